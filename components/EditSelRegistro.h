// TEditSelRegistro: the record picker. A small edit for the key of a record,
// a search button that opens the record search dialog (FindRegistro.h) over
// the rows of a lookup statement, and a label with the description of the
// record whose key is typed. A typed key is checked against the rows (an
// unknown key gives MensagemInvalido unless LiberaInvalidos), the chosen key
// is kept in Text and Selecionados, and records flagged as inactive are left
// out of the lookup by the inactive filter (FiltroInativo.h).
//
// The rows are loaded once per statement, on entering the edit, before a
// search and on typing. A load that fails (the statement, a probe, a
// FieldIndex that names no field of the result) is reported and leaves the
// rows unloaded; entering the edit or searching tries again, typing does not.
//
// The general client module sets Text of pickers on its forms; no form of this
// program places one. This program has no remote server: Tecnologia and
// RemoteServer are kept for callers, and every query runs on Connection.
#pragma once

#include "framework/superobject.h"
#include "platform/data/DBClient.h"
#include "platform/data/SqlExpr.h"

#include <QFont>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QToolButton;
class TEditSelRegistro;

// One column of the search dialog.
class TCamposColumn
{
public:
    // Column title; through RemoveAcentos, the field name in the dialog.
    QString Titulo;
    // Display width (0 = the field's own).
    int Tamanho = 0;
    // Display format; a column with a mask is a floating-point field.
    QString Mascara;
    // The column is the key of the dialog.
    bool CampoChave = false;
};

// The columns of the search dialog, in the order of the statement's fields.
class TCamposColumns
{
public:
    explicit TCamposColumns(TEditSelRegistro *owner)
        : m_owner(owner)
    {
    }
    TCamposColumns(const TCamposColumns &) = delete;
    TCamposColumns &operator=(const TCamposColumns &outra)
    {
        Assign(outra);
        return *this;
    }

    TEditSelRegistro *Owner() const { return m_owner; }
    int Count() const { return int(m_itens.size()); }
    TCamposColumn &Items(int i) { return m_itens[i]; }
    const TCamposColumn &Items(int i) const { return m_itens[i]; }
    TCamposColumn &Add();
    // Appends one item (inside a begin-update/end-update pair).
    TCamposColumn &Add(const QString &Title, int Width, bool CampoChave, const QString &Mask);
    void Clear() { m_itens.clear(); }
    void Assign(const TCamposColumns &origem) { m_itens = origem.m_itens; }
    void BeginUpdate() { ++m_atualizando; }
    void EndUpdate() { --m_atualizando; }

private:
    TEditSelRegistro *m_owner;
    QList<TCamposColumn> m_itens;
    int m_atualizando = 0;
};

class TEditSelRegistro : public QWidget
{
    Q_OBJECT
public:
    explicit TEditSelRegistro(QWidget *owner = nullptr, const QString &name = QString());
    ~TEditSelRegistro() override;

    // --- Published properties
    TSQLConnection *Connection() const { return fConnection; }
    void SetConnection(TSQLConnection *v) { fConnection = v; }
    QString Caption() const { return fCaption; }
    void SetCaption(const QString &v) { fCaption = v; }
    QString CommandText() const { return fCommandText; }
    void SetCommandText(const QString &v) { fCommandText = v; }
    TCamposColumns &Columns() { return fColumns; }
    const TCamposColumns &Columns() const { return fColumns; }
    void SetColumns(const TCamposColumns &v) { fColumns.Assign(v); }
    int EditWidth() const { return fEditWidth; }
    void SetEditWidth(int v);
    int EditMaxLength() const { return fEditMaxLength; }
    void SetEditMaxLength(int v);
    QString Text() const { return fTextEdit; }
    void SetText(const QString &v);
    bool LabelVisible() const { return fLabelVisible; }
    void SetLabelVisible(bool v);
    QString LabelCaption() const { return fCaptionTexto; }
    QFont LabelFont() const { return fCaptionFont; }
    void SetLabelFont(const QFont &v);
    QString MensagemInvalido() const { return fMensagemInvalido; }
    void SetMensagemInvalido(const QString &v) { fMensagemInvalido = v; }
    QString FieldIndex() const { return fFieldIndex; }
    void SetFieldIndex(const QString &v) { fFieldIndex = v; }
    QString FieldLabel() const { return fFieldLabel; }
    void SetFieldLabel(const QString &v) { fFieldLabel = v; }
    bool Enabled() const { return fEnabled; }
    void SetEnabled(bool v);
    // Border of the label (sunken by default).
    QFrame::Shadow LabelBorderStyle() const { return fLabelBorderStyle; }
    void SetLabelBorderStyle(QFrame::Shadow v);
    QString Tecnologia() const { return fTecnologia; }
    void SetTecnologia(const QString &v) { fTecnologia = v; }
    // Database kind for the column probes; empty = the process-wide kind.
    QString BancoDados() const { return fBancoDados; }
    void SetBancoDados(const QString &v) { fBancoDados = v; }
    bool SomenteMaiusculas() const { return fSomenteMaiusculas; }
    void SetSomenteMaiusculas(bool v) { fSomenteMaiusculas = v; }
    QObject *RemoteServer() const { return fRemoteServer; }
    void SetRemoteServer(QObject *v) { fRemoteServer = v; }
    // Before the rows are needed; after a typed key was found.
    std::function<void(QObject *Sender)> OnBeforeFind;
    std::function<void(QObject *Sender)> OnAfterFind;
    // Key field of the search dialog (rebuilt by every search).
    QString CampoChave() const { return fCampoChave; }
    void SetCampoChave(const QString &v);

    // --- Public properties
    // The chosen key as the last search returned it: a text key between
    // single quotes, an inner quote doubled ("'D''ÁVILA'"), ready for SQL.
    QString Selecionados;
    QString DescSelecionados;
    bool LiberaInvalidos = false;

    // --- Operations
    void Open();
    void Close();
    void CopiaPropriedades(TEditSelRegistro *pOrigem);
    // True once the rows of the current statement are loaded.
    bool Aberto() const { return fOpen && fCommandTextAnt == fCommandText; }
    // The rows of the lookup statement.
    TClientDataSet *DadosAuxiliares() const { return fcdsAux; }

    // --- Children
    QLineEdit *EditCampo() const { return fEditCampo; }
    QToolButton *Botao() const { return fButton; }
    QLabel *LabelTexto() const { return fLabelTexto; }

    // --- Handlers
    void Pesquisa();
    void EditCampoExit();
    void EditCampoChange();
    void EditCampoEnter();

    // The screen-type answer is kept for the last menu code checked, for the
    // whole process; a test or a change of database starts it afresh.
    static void EsqueceTipoTela();

    static void DescreveJson(TDescricaoJson<TEditSelRegistro> &d);
    DMS_METODOS_JSON(TEditSelRegistro)

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void Resize();

private:
    // `repete`: try again a statement whose load failed (entry and search do,
    // typing does not).
    void CarregaDados(bool repete);
    QString AplicaFiltroInativo(const QString &Comando);
    bool VerificaTipoTela();
    // Runs a statement on a dataset of the picker; the dataset is the caller's.
    std::unique_ptr<TSQLDataSet> Consulta(const QString &Comando);
    // Puts the rows on the one whose FieldIndex equals `chave`; false when none.
    bool LocalizaChave(const QString &chave);
    QString TextoRotulo() const;
    void AjustaRotulo();
    void CarregaGlifo();
    void MostraRotulo(const QString &texto);

    QLineEdit *fEditCampo;
    QToolButton *fButton;
    QLabel *fLabelTexto;
    TClientDataSet *fcdsAux;

    QPointer<TSQLConnection> fConnection;
    QString fCaption = QStringLiteral("Selecione um Registro");
    QString fCommandText;
    TCamposColumns fColumns{this};
    int fEditWidth = 42;
    int fEditMaxLength = -1;
    bool fLabelVisible = true;
    QString fMensagemInvalido = QStringLiteral("Registro não encontrado!");
    QString fFieldIndex;
    QString fFieldLabel;
    bool fEnabled = true;
    QFrame::Shadow fLabelBorderStyle = QFrame::Sunken;
    QString fTecnologia;
    QString fBancoDados;
    bool fSomenteMaiusculas = false;
    QObject *fRemoteServer = nullptr;
    QString fCampoChave;

    bool fOpen = false;
    QString fCommandTextAnt;
    // The statement whose last load failed (typing does not try it again).
    QString fCommandTextFalhou;
    bool fFalhou = false;
    bool fChaveTipoString = false;
    bool fMaiusculas = false;
    QString fSeparadorCampo = QStringLiteral(";");
    QString fSeparadorRegistro = QStringLiteral(",");
    QString fTextEdit;
    QString fCaptionTexto;
    QFont fCaptionFont;
};
