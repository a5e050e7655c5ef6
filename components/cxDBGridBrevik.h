// TcxDBGridBrevik: the configurable data grid of the DMS forms.
//
// A grid holds levels, each showing one view (a table view over a client
// dataset or a chart view); the active view is the one of the level in front.
// Seven named styles colour every view; odd rows can be zebra-striped. Per-user
// layouts of a view are saved to and restored from GER_GRID_USUARIO: the row's
// blob is the view's layout stream (our own format, recognised by its marker)
// followed by a tag block with the adjustable colours and the chart
// value-caption setting. Layout number 0 is the user's default configuration,
// which the grid applies by itself the first time a view is painted, right after
// keeping that view's designed layout so that LimpaConfiguracao can bring it
// back.
//
// Database access goes through the grid's own SQL dataset (sdsAux) over
// SQLConnection; every value written into a statement is an integer or a quoted
// text, the blob is a bound parameter. Operations that fail throw std::runtime_error whose text
// is the operation's fixed first line, a line feed and the caught message.
#pragma once

#include "components/cxCores.h"
#include "components/cxGridChartView.h"
#include "components/cxGridViews.h"
#include "platform/data/SqlExpr.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QTabWidget;

class TcxDBGridBrevik : public QWidget
{
    Q_OBJECT
public:
    explicit TcxDBGridBrevik(QWidget *owner = nullptr, const QString &name = QString());
    ~TcxDBGridBrevik() override;

    // --- Published properties
    int Usuario() const { return fUsuario; }
    void SetUsuario(int v) { fUsuario = v; }
    int Contador() const { return fContador; }
    void SetContador(int v) { fContador = v; }
    int Idioma() const { return fIdioma; }
    void SetIdioma(int v) { fIdioma = v; }
    // Connection for the layout records; none = no saving or restoring.
    TSQLConnection *SQLConnection() const { return fSQLConnection; }
    void SetSQLConnection(TSQLConnection *connection) { fSQLConnection = connection; }
    QString ArqExcelExporta() const { return fsPvNomeArquivoExcel; }
    void SetArqExcelExporta(const QString &v) { fsPvNomeArquivoExcel = v; }
    QString ArqHTMLExporta() const { return fsPvNomeArquivoHTML; }
    void SetArqHTMLExporta(const QString &v) { fsPvNomeArquivoHTML = v; }
    // Fired after every completed restore.
    std::function<void(QObject *sender)> AfterRestore;
    bool Zebrar() const { return fZebrar; }
    void SetZebrar(bool v) { AjustaZebra(v); }
    // "DATASNAP" would send the layouts through a remote provider; this program
    // always works over SQLConnection (the session's technology text is empty).
    QString Tecnologia() const { return fTecnologia; }
    void SetTecnologia(const QString &v) { fTecnologia = v; }
    QObject *RemoteServer() const { return fRemoteServer; }
    void SetRemoteServer(QObject *v) { fRemoteServer = v; }
    // Help keyword: the button bar shows it as hint and grid-menu caption.
    QString HelpKeyword() const { return fHelpKeyword; }
    void SetHelpKeyword(const QString &v) { fHelpKeyword = v; }

    // --- Public fields
    TcxStyle *cxEstiloTitulo;
    TcxStyle *cxEstiloGrupo;
    TcxStyle *cxEstiloLinha;
    TcxStyle *cxEstiloTotalTitulo;
    TcxStyle *cxEstiloGraficoLegenda;
    TcxStyle *cxEstiloZebrado;
    TcxStyle *cxEstiloNormal;
    QString NomeFormPai;
    QPointer<QWidget> FormPai;
    // The form name the layouts are kept under: NomeFormPai when a caller set
    // it, else the name of the form that holds the grid now (both fields are
    // brought up to date).
    QString NomeFormLayout();
    bool RestauraConfig = true;

    // --- Levels and views
    TcxGridDBTableView *CreateTableView(const QString &name);
    TcxGridDBChartView *CreateChartView(const QString &name);
    TcxGridLevel *CreateLevel(const QString &name, TcxCustomGridView *view);
    int LevelCount() const { return m_levels.size(); }
    TcxGridLevel *Levels(int i) const { return m_levels.value(i); }
    TcxCustomGridView *FindView(const QString &name) const;
    TcxGridLevel *LevelOf(const TcxCustomGridView *view) const;
    TcxGridLevel *ActiveLevel() const;
    void SetActiveLevel(TcxGridLevel *level);
    TcxCustomGridView *ActiveView() const;
    // RootLevelOptions.DetailTabsPosition: tabs at the top (true) or none.
    bool DetailTabsTop() const { return m_tabsTopo; }
    void SetDetailTabsTop(bool v);

    // --- Layout records (GER_GRID_USUARIO)
    bool RestauraPadraoGrid();
    bool GravaPadraoGrid(bool bLcSomenteUpdate);
    QString StringConfigAuxiliar() const;
    static QString ObtemTagConfiguracao(const QString &StrStream, const QString &sLcTagIni);
    void AfterRestoreConf(QObject *sender);

    // --- Layout operations
    void RestauraConfiguracaoPadrao();
    void LimpaConfiguracao();
    void SetarVariaveisPadrao();
    void AjustaPropriedadesDefault(bool bLcReiniciaCores);
    void AjustaZebra(bool Value);
    void SetarPadraoGraficoBrevik(TcxGridDBChartView *grafico);

    // Chart value-caption setting (0 to 4), kept in the tag of cxEstiloGraficoLegenda.
    int LegendaValor() const { return cxEstiloGraficoLegenda->Tag(); }
    void SetLegendaValor(int v) { cxEstiloGraficoLegenda->SetTag(v); }

    // Positions of the value captions of the column, bar, pie, line and area
    // diagrams for a legend setting; false for settings outside 0 to 4.
    static bool PosicoesLegenda(int setting, TcxGridChartValueCaptionPosition (&pos)[5]);

    // The active view's layout stream alone (what the layout storage writes).
    QByteArray StreamLayout() const;
    QByteArray StreamLayout(const TcxCustomGridView *view) const;
    // The whole blob of a saved row: layout stream and tag block.
    QByteArray BlobConfiguracao() const;
    // True when the blob starts with a layout stream of ours.
    static bool StreamReconhecido(const QByteArray &blob);
    // Applies the layout stream at the start of `blob` to `view` (children
    // created, none deleted); false, with nothing changed, when the blob does
    // not start with a layout stream of ours.
    static bool AplicaStreamLayout(TcxCustomGridView *view, const QByteArray &blob);

    // Views whose designed layout has been kept ("<name>" each).
    QString ListaAbasCriadas() const { return sPvListaAbasCriadas; }

signals:
    void ActiveViewChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString BuscaNomeFormPai() const;
    QString m_nomeFormEncontrado; // the name last found by BuscaNomeFormPai
    QWidget *BuscaFormPai() const;
    void AplicaConfiguracaoAuxiliar(const QByteArray &stream);
    QString Msg(const char *pt, const char *es) const;
    QString CondicaoComum(const QString &view) const;
    void AtualizaAbas();
    void InstalaGanchoPintura(TcxCustomGridView *view);

    TSQLDataSet *sdsAux = nullptr;
    QPointer<TSQLConnection> fSQLConnection;
    int fIdioma = 1;
    int fUsuario = 0;
    int fContador = 0;
    QString fTecnologia;
    QString sPvListaAbasCriadas;
    QString fsPvNomeArquivoExcel;
    QString fsPvNomeArquivoHTML;
    QString sPvConfiguracoes;
    bool fZebrar = false;
    QObject *fRemoteServer = nullptr;
    QString fHelpKeyword;

    QList<TcxGridLevel *> m_levels;
    QTabWidget *m_tabs = nullptr;
    bool m_tabsTopo = false;
    bool m_restaurandoPadrao = false;
};
