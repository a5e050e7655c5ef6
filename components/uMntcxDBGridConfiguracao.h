// TfrmMntcxDBGridConfiguracao, "Configurações da Grade": the saved layouts of
// one grid view for the current user (rows of GER_GRID_USUARIO). The user adds,
// describes, deletes and applies them, imports the grid's current layout into a
// row, brings back the designed layout, and adjusts the grid's colours, group
// footers and chart value captions ("Outras Configurações").
//
// The button bar opens it modally for its bound grid (TcxDBGridPanelBrevik::
// AbreManutencao): it hands over the connection, the grid and itself, and
// opens the rows with AbreConfiguracoes.
#pragma once

#include "components/DBEditNumero.h"
#include "components/cxCores.h"
#include "platform/data/DBClient.h"
#include "platform/data/SqlExpr.h"

#include <QDialog>
#include <QFrame>
#include <QPointer>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeView;
class TcxDBGridBrevik;
class TcxDBGridPanelBrevik;
class TcxGridDBTableView;

// A clickable colour square.
class TPainelCor : public QFrame
{
    Q_OBJECT
public:
    explicit TPainelCor(QWidget *parent);
    cx::TColor Color() const { return m_cor; }
    void SetColor(cx::TColor cor);
signals:
    void Clicado();

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    cx::TColor m_cor = cx::clDefault;
};

// Record navigator: first, prior, next, last, insert, delete, edit, post,
// cancel and refresh buttons over a dataset.
class TDBNavegador : public QWidget
{
    Q_OBJECT
public:
    TDBNavegador(QWidget *parent, const QString &name);
    void SetDataSet(TDataSet *ds);
    QToolButton *Botao(const QString &nome) const;   // "nbFirst" ... "nbRefresh"
    // Runs after the navigator inserted a record.
    std::function<void()> AposInserir;

private:
    void Atualiza();
    void Acao(const QString &nome);

    QPointer<TDataSet> m_ds;
    QList<QMetaObject::Connection> m_conexoes;
    QList<QToolButton *> m_botoes;
};

class TfrmMntcxDBGridConfiguracao : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMntcxDBGridConfiguracao(QWidget *owner = nullptr);
    ~TfrmMntcxDBGridConfiguracao() override;

    // Public fields
    QPointer<TcxDBGridBrevik> cxGridConfiguracao;
    // Set by the bar that opens the form; nothing here reads it.
    QPointer<TcxDBGridPanelBrevik> cxGridPanelConfiguracao;
    QDialog *mform = nullptr;

    // Controls
    TcxGridDBTableView *grdGeralView = nullptr;
    QTreeView *grdGeral = nullptr;
    QWidget *pnlManutencao = nullptr;
    QLabel *lblCodConfiguracao = nullptr;
    QLabel *lblDesConfiguracao = nullptr;
    QLabel *lblObservacao = nullptr;
    TDBEditNumero *edtCodConfiguracao = nullptr;
    QLineEdit *edtDesConfiguracao = nullptr;
    QPlainTextEdit *memObservacao = nullptr;
    QPushButton *btnImpGrid = nullptr;
    QPushButton *btnAbrirConfiguracao = nullptr;
    QPushButton *btnLimparConfiguracao = nullptr;
    QPushButton *btnOutrasConfiguracoes = nullptr;
    QPlainTextEdit *memObsPadrao = nullptr;
    TDBNavegador *navGeral = nullptr;
    QWidget *pnlConfiguracoes = nullptr;
    QGroupBox *grpCores = nullptr;
    QGroupBox *grpGrafico = nullptr;
    QGroupBox *grpSumarizacao = nullptr;
    TPainelCor *pnlCorCabecalho = nullptr;
    TPainelCor *pnlCorGrupo = nullptr;
    TPainelCor *pnlCorLinhaDetalhe = nullptr;
    TPainelCor *pnlCorTotais = nullptr;
    QComboBox *cbxGrafPosValLegenda = nullptr;
    QComboBox *cbxExibirSumarizaGrupo = nullptr;
    QPushButton *btnAplicar = nullptr;
    QPushButton *btnCancelar = nullptr;

    // Data
    TSQLDataSet *sdsConfiguracao = nullptr;
    TDataSetProvider *dspConfiguracao = nullptr;
    TClientDataSet *cdsConfiguracao = nullptr;

    // Gives the SQL dataset the grid's connection.
    void AtribuiConexao(TSQLConnection *conexao);
    // Opens the layout rows with the given statement.
    void AbreConfiguracoes(const QString &sql);

    // Handlers
    void FormShow();
    void dtsCadastroDataChange();
    void cdsConfiguracaoBeforePost();
    void cdsConfiguracaoAfterPost();
    void cdsConfiguracaoAfterDelete();
    void cdsConfiguracaoAfterCancel();
    void sdsConfiguracaoAfterOpen();
    void NavegadorInseriu();
    void btnImpGridClick();
    void btnAbrirConfiguracaoClick();
    void btnLimparConfiguracaoClick();
    void btnOutrasConfiguracoesClick();
    void btnAplicarClick();
    void btnCancelarClick();
    void PainelCorClick(TPainelCor *painel);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void LigaTexto(QLineEdit *edit, const QString &campo);
    void LigaMemo(QPlainTextEdit *memo, const QString &campo);
    void CarregaCampos();
    bool EmEdicao() const;

    bool m_carregando = false;
};

// The open maintenance form (null when none).
extern QPointer<TfrmMntcxDBGridConfiguracao> frmMntcxDBGridConfiguracao;
