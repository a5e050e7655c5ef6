// TDBGridBrevik: the data grid of the component set, for forms that show a
// client dataset in a plain grid (TcxDBGridBrevik is the configurable one).
// On top of TDBGrid (DBGrids.h) it adds:
// - a check-box selection column, the column of field "SEL" (GridSelecao and
//   ImageListSelecao set): a click toggles the record, MarcarTodos and
//   DesMarcarTodos set every record;
// - sorting by the clicked title (the sort switches on at the first title
//   click; the sorted title ends in "[*]"), led by CamposOrdenacaoFixa;
// - zebra rows (even record numbers in $00FFEFDF), frozen leading columns
//   (Ctrl + right click on a title), titles renamed by the user (right click);
// - the per-user column layout in GER_USUARIO_GRID (order, widths, titles,
//   frozen columns), read at the first painting and written at every
//   mouse-up; Shift+R deletes it;
// - ExportToTxt (Shift+E): the rows as a ";"-separated windows-1252 file.
//
// Layout statements are built as text, every text value through
// rtl::QuotedStr. A save deletes and inserts in one transaction of the grid's
// own, so that a failure leaves the previous layout whole; while the
// connection is inside a transaction someone else began, the save is skipped
// (the next mouse-up saves), so the grid never commits or rolls back work
// that is not its own.
//
// The "DATASNAP" technology would send the layout through a remote provider
// and the DataSnap client; this program has no remote server, so that route
// is not built: with "DATASNAP" and no remote server the layout is read over
// SQLConnection, as with any other technology text, and it is never written.
#pragma once

#include "components/DBGrids.h"

#include <QPointer>
#include <QString>

class TClientDataSet;
class TSQLConnection;
class TSQLDataSet;
class TdmConexaoServerClient;

class TDBGridBrevik : public TDBGrid
{
    Q_OBJECT
public:
    explicit TDBGridBrevik(QWidget *owner = nullptr);
    ~TDBGridBrevik() override;

    // --- Published properties
    bool GridSelecao() const { return fGridSelecao; }
    void SetGridSelecao(bool v) { fGridSelecao = v; viewport()->update(); }
    bool Ordenar() const { return fOrdenar; }
    void SetOrdenar(bool v) { fOrdenar = v; }
    bool Zebrar() const { return fZebrar; }
    void SetZebrar(bool v) { fZebrar = v; viewport()->update(); }
    bool GravarEstado() const { return fGravarEstado; }
    void SetGravarEstado(bool v) { fGravarEstado = v; }
    TSQLConnection *SQLConnection() const { return fSQLConnection; }
    void SetSQLConnection(TSQLConnection *c);
    TImageList *ImageListSelecao() const { return fImageListSelecao; }
    void SetImageListSelecao(TImageList *v) { fImageListSelecao = v; viewport()->update(); }
    QString NomeFormPai() const { return fNomeFormPai; }
    void SetNomeFormPai(const QString &v) { fNomeFormPai = v; }
    QString Tecnologia() const { return fTecnologia; }
    void SetTecnologia(const QString &v) { fTecnologia = v; }
    QObject *RemoteServer() const { return fRemoteServer; }
    void SetRemoteServer(QObject *v) { fRemoteServer = v; }
    TdmConexaoServerClient *ConexaoServerClient() const { return fConexaoServerClient; }
    void SetConexaoServerClient(TdmConexaoServerClient *v) { fConexaoServerClient = v; }
    QString CamposOrdenacaoFixa() const { return fCamposOrdenacaoFixa; }
    void SetCamposOrdenacaoFixa(const QString &v) { fCamposOrdenacaoFixa = v; }
    int Idioma() const { return fIdioma; }
    void SetIdioma(int v) { fIdioma = v; }

    // --- Public fields
    int Usuario = 0;             // the user whose layout is read and written
    bool estado_gravado = false; // the saved layout has been applied

    void MarcarTodos();
    void DesMarcarTodos();
    // Writes the layout (when GravarEstado).
    void GravaEstado();
    // Reads and applies the layout (when GravarEstado); sets estado_gravado.
    void LeEstado();
    void ExportToTxt();
    // NomeFormPai when set, else the name of the form the grid stands on.
    QString NomeFormDono() const;
    void OrdenaColuna(TColumn *Column);
    void RestauraColunas();
    void SalvaColunas();
    void ExcluiEstado();

    static constexpr unsigned kCorZebra = 0x00FFEFDF;  // Delphi TColor: $00BBGGRR

protected:
    void DrawCell(int ACol, int ARow, const QRect &ARect, TGridDrawState AState) override;
    void DrawColumnCell(const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) override;
    void TitleClick(TColumn *Column) override;
    void CellClick(TColumn *Column) override;
    void ColWidthsChanged() override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift) override;
    void KeyUp(int &Key, Qt::KeyboardModifiers Shift) override;
    void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) override;
    void AntesDePintar() override;
    void EscreveTitulo(const QRect &Rect, TColumn *Column);

private:
    QString Msg(const char *pt, const char *es) const;
    bool ColunaSelecao(const TColumn *Column) const;
    bool CaminhoRemoto() const;
    void MarcaTodos(bool valor);
    void ExecutaComando(const QString &sql);
    QString ComandoInsere(int i, const QString &nomeForm) const;
    int TamanhoTitulo();
    void EscreveArquivo(const QString &arquivo);

    bool fGridSelecao = false;
    bool fOrdenar = true;
    bool fZebrar = true;
    bool fGravarEstado = true;
    QPointer<TSQLConnection> fSQLConnection;
    QPointer<TImageList> fImageListSelecao;
    QString fNomeFormPai;
    QString fTecnologia;
    QObject *fRemoteServer = nullptr;
    TdmConexaoServerClient *fConexaoServerClient = nullptr;
    QString fCamposOrdenacaoFixa;
    int fIdioma = 1;

    TSQLDataSet *sdsAAux;
    TClientDataSet *fcdsDBGridBrevik;  // remote read through "dspDBGridBrevik" (route not built)
    QPointer<TDataSource> DataSourceAux;  // the grid's source while detached
    bool fTeclaShiftPressionada = false;
    bool bPvOrdenacaoAtiva = false;
    int m_tamanhoTitulo = 0;           // characters TITULO_CAMPO holds (0 = not read yet)
};
