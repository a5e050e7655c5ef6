#pragma once
// The frame every pair of data modules shares: a client module (TdmConexao,
// TdmGeral, TdmGeralBD) holds client datasets; its server twin
// (TdmConexaoServer, TdmGeralServer, TdmGeralBDServer) holds the SQL datasets
// and providers on the one shared connection.
//
// Server side: derive the server module from TModuloServidor, create its
// TSQLDataSet/TDataSetProvider children (named sdsX / dspX), then call
// VinculaDataSets from its SetaConexao. The module's rules (hook form, statement
// store...) come from one of the Regras... presets.
//
// Client side: derive the client module from TModuloCliente, create its client
// datasets (cdsX, or TSQLDataSetKovra sdsX), create the twin and call
// VinculaClientes; cdsPadraoBeforeOpen repeats the look-up before each open so
// that a dataset follows the current twin (ServidorAtual).
#include "framework/SQLDataSetKovra.h"
#include "platform/data/DBClient.h"
#include "platform/data/Provider.h"
#include "platform/data/SqlExpr.h"
#include <QObject>
#include <QPointer>
#include <functional>

// ---------------------------------------------------------------------------
// Session values the frame reads (database kind, dealership) and the SQL
// adapter. They default to the session context (TAplicacao) and to
// AdaptaSQLBanco; tests may replace them.
// ---------------------------------------------------------------------------
struct TContextoModulos
{
    std::function<QString()> BancoDados;
    std::function<int()> Revenda;
    // AdaptaSQLBanco(statement, kind, dealership, forcePrice).
    std::function<QString(const QString &, const QString &, int, bool)> AdaptaSQL;
};
TContextoModulos &ContextoModulos();
// Restores the defaults (session context and AdaptaSQLBanco).
void RestauraContextoModulos();

// ---------------------------------------------------------------------------
// Client binding rule
// ---------------------------------------------------------------------------
// The provider name of a dataset: the first occurrence of `prefixo` ("cds",
// or "sds" for a TSQLDataSetKovra) replaced by "dsp"; case-sensitive or not
// per module. The name is unchanged when the prefix does not occur.
QString NomeProvedorPadrao(const QString &nomeDataSet, const QString &prefixo,
                           Qt::CaseSensitivity cs);
// Binds one client dataset to the twin: no remote server; a TSQLDataSetKovra
// gets the connection, the "sds" look-up and tClientServer; any other client
// dataset the "cds" look-up. A name that finds no provider leaves it without.
// Answers the provider found (or nullptr).
TDataSetProvider *VinculaProvedor(TCustomClientDataSet *ds, QObject *servidor,
                                  Qt::CaseSensitivity cs, TSQLConnection *conexao);

// ---------------------------------------------------------------------------
// Standard handlers of client datasets (server and client modules alike)
// ---------------------------------------------------------------------------
// Applies the pending changes (no error limit); errors put the dataset back
// into edit state.
void PadraoAfterPost(TDataSet *DataSet);
// Applies the pending changes; errors cancel them (the deleted row returns).
void PadraoAfterDelete(TDataSet *DataSet);
// Cancels pending changes when there are any.
void PadraoAfterCancel(TDataSet *DataSet);
// Shows the reconcile-error dialog and answers its action.
void PadraoReconcileError(TCustomClientDataSet *DataSet, EReconcileError &E,
                          TUpdateKind UpdateKind, TReconcileAction &Action);
// Gives a maintained client dataset the handlers above: AfterPost,
// AfterDelete and AfterCancel (unless `gravacao` is false) and
// OnReconcileError.
void LigaEventosPadrao(TCustomClientDataSet *DataSet, bool gravacao = true);

// ---------------------------------------------------------------------------
// SQL hook
// ---------------------------------------------------------------------------
// How a module's hook treats a SQL Server statement (other kinds are only
// adapted). SQL Server cannot prepare parameters inside a sub-select:
enum class TFormaGancho
{
    // parameters are written into the text only when it has a sub-select; a
    // text that still holds parameters goes to the driver as it was.
    InlineEmSubSelect,
    // every parameter with a value is written into the text, and the text is
    // always adapted.
    InlineSempre,
};

// What differs between the server modules' copies of the frame.
struct TRegrasServidor
{
    TFormaGancho Forma = TFormaGancho::InlineEmSubSelect;
    // Statement store cdsComandosds and sdsPadraoAfterClose restore.
    bool ArmazenaComandos = false;
    // Designed statements with ":" are adapted once at binding.
    bool PreAdaptaComandos = false;
};
TRegrasServidor RegrasConexaoServer();   // inline under sub-selects, no store, no pre-adaptation
TRegrasServidor RegrasGeralServer();     // inline under sub-selects, store, pre-adaptation
TRegrasServidor RegrasGeralBDServer();   // inline always, pre-adaptation
TRegrasServidor RegrasConexaoCliente();  // inline always (the copy on TdmConexao)

// Sub-select test on the work text: a second "SELECT" (any case) at or after
// the position 6 characters past the first one's, not at its very start.
bool TemSubSelect(const QString &textoTrabalho);
// The SQL Server literal of a parameter text: between single quotes, embedded
// quotes doubled.
QString LiteralParametro(const QString &texto);
// Inlines the parameters with a non-empty text into the work text as
// "/*Name*/'value'" (first open: replaces ":Name " and ":Name)"; later opens,
// when the code has no ":" any more, replaces the old value after the marker,
// skipping doubled quotes). One pass over the text as it came: only code is
// rewritten, never a literal or a comment, so a value holding ":Other" or a
// quote stays a value. Answers how many parameters were inlined.
int InlineParametros(QString &textoTrabalho, const TParams &params);
// The hook itself on a dataset (TFormaGancho per rules). `armazem` is the statement
// store (only with ArmazenaComandos).
void GanchoSQL(TSQLDataSet *DataSet, const TRegrasServidor &regras, TClientDataSet *armazem);

// The standard client-dataset handlers as members of the modules, the server
// and the client ones alike.
class TManipuladoresPadrao
{
public:
    void cdsPadraoAfterPost(TDataSet *DataSet) { PadraoAfterPost(DataSet); }
    void cdsPadraoAfterDelete(TDataSet *DataSet) { PadraoAfterDelete(DataSet); }
    void cdsPadraoAfterCancel(TDataSet *DataSet) { PadraoAfterCancel(DataSet); }
    void cdsPadraoReconcileError(TCustomClientDataSet *DataSet, EReconcileError &E,
                                 TUpdateKind UpdateKind, TReconcileAction &Action)
    {
        PadraoReconcileError(DataSet, E, UpdateKind, Action);
    }
};

// ---------------------------------------------------------------------------
// Server module frame
// ---------------------------------------------------------------------------
class TModuloServidor : public QObject, public TManipuladoresPadrao
{
    Q_OBJECT
public:
    TModuloServidor(QObject *AOwner, const TRegrasServidor &regras);
    ~TModuloServidor() override;

    const TRegrasServidor &Regras() const { return FRegras; }
    TSQLConnection *Conexao() const { return FConexao; }

    // Server binding: creates the statement store when the rules ask for it,
    // then for every TSQLDataSet child in component order: default BeforeOpen
    // (and AfterClose with the store), metadata off, the shared connection,
    // and the pre-adaptation of designed ":" statements when the rules ask.
    void VinculaDataSets(TSQLConnection *conexao);

    void sdsPadraoBeforeOpen(TDataSet *DataSet);
    void sdsPadraoAfterClose(TDataSet *DataSet);
    // Every field gets pfInUpdate only.
    void sdsPadraoAfterOpen(TDataSet *DataSet);
    // AfterOpen helper: sdsPadraoAfterOpen, then the key fields get
    // pfInUpdate+pfInWhere+pfInKey and the never-written fields no flag.
    // Required keys must exist (FieldByName raises); optional ones only when
    // the dataset has them.
    void MarcaCamposChave(TDataSet *DataSet, const QStringList &chaves, bool chavesOpcionais,
                          const QStringList &naoGravados = {});

    // Statement store (fields SDS and COMANDO, index IDX_SDS); null unless the
    // rules ask for it.
    TClientDataSet *cdsComandosds = nullptr;

    // Closes the module's TSQLDataSet of that name; other names do nothing.
    void FechaSdsPadrao(const QString &pNomeSds);

protected:
    TRegrasServidor FRegras;
    QPointer<TSQLConnection> FConexao;

private:
    void CriaArmazemComandos();

    // The datasets given this module's handlers, and which: the destructor
    // takes them back, since the datasets are children that close (and call
    // AfterClose) in QObject's destructor, after this module is gone.
    struct TGancho
    {
        QPointer<TSQLDataSet> DataSet;
        bool BeforeOpen = false;
        bool AfterClose = false;
    };
    QList<TGancho> FGanchos;
};

// ---------------------------------------------------------------------------
// Client module frame
// ---------------------------------------------------------------------------
class TModuloCliente : public QObject, public TManipuladoresPadrao
{
    Q_OBJECT
public:
    TModuloCliente(QObject *AOwner, Qt::CaseSensitivity sensibilidade);

    // The twin the datasets bind to now.
    virtual QObject *ServidorAtual() const = 0;
    // The shared connection given to TSQLDataSetKovra datasets.
    virtual TSQLConnection *ConexaoCompartilhada() const = 0;

    // Binds every client dataset child (component order) to the current twin
    // and gives the ones without BeforeOpen cdsPadraoBeforeOpen.
    void VinculaClientes();
    // The provider look-up again, before an open.
    void cdsPadraoBeforeOpen(TDataSet *DataSet);

    Qt::CaseSensitivity Sensibilidade() const { return FSensibilidade; }

protected:
    Qt::CaseSensitivity FSensibilidade;
};
