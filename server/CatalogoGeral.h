#pragma once
// The designed datasets of the general modules, in one table: which module
// holds each dataset, the provider it reads through, the provider's options,
// the design statement of the server data set, its key fields and the
// AfterOpen handler that marks them.
//
// The modules build their components from this table:
//   - TdmGeral (client): one client dataset per row of mcGeral; a name that
//     begins with "sds" is a TSQLDataSetKovra, any other a TClientDataSet.
//   - TdmGeralServer: one TSQLDataSet "sdsX" and one TDataSetProvider "dspX"
//     per distinct provider of the rows of mcGeral and mcGeralServer; its own
//     client datasets are the "cds" rows of mcGeralServer, its server-only
//     data sets the "sds" rows of mcGeralServer.
//   - TdmGeralBD and TdmGeralBDServer likewise with mcGeralBD and
//     mcGeralBDServer.
// A provider's statement, options, keys and handler are taken from the first
// row that names it with them.
#include <QString>
#include <QStringList>

#include <vector>

enum class TModuloCatalogo { mcGeral, mcGeralServer, mcGeralBD, mcGeralBDServer };

struct TEntradaCatalogo
{
    TModuloCatalogo Modulo;
    const char *DataSet;     // client dataset, or server-only data set
    const char *Provedor;    // "" when it has none
    const char *Opcoes;      // T: command text allowed, Q: quoted names, K: key-only updates
    const char *Comando;     // design statement; nullptr when set at run time
    const char *Chaves;      // key fields "A;B"; a name ending in '*' only when present
    const char *NaoGravados; // fields never written ("A;B", '*' as above)
    const char *AoAbrir;     // AfterOpen handler of the server data set ("" = none)
};

// The whole catalogue, in design order.
const std::vector<TEntradaCatalogo> &CatalogoGeral();

// The design statement of the parts selection for item -1 (no row): the
// statement of sdsSelPeca and of the field preparation of cdsSelPeca.
QString ComandoSelecaoPecas();

// One provider of a server module, merged over the rows that name it.
struct TProvedorCatalogo
{
    QString Provedor;     // dspX
    QString DataSet;      // sdsX
    QString Opcoes;
    QString Comando;      // empty when set at run time
    bool TemComando = false;
    QString Chaves;
    QString NaoGravados;
    QString AoAbrir;
};
// The providers of the server module serving `cliente` (mcGeral or
// mcGeralBD), in order of first appearance, plus those of the server's own
// rows (mcGeralServer / mcGeralBDServer).
std::vector<TProvedorCatalogo> ProvedoresServidor(TModuloCatalogo cliente);
// The server-only data sets without a provider (sdsConsultaLoc...).
QStringList DataSetsSemProvedor(TModuloCatalogo servidor);

// Key list "A;B*" split into names (without '*') and whether they are all
// optional.
QStringList NomesCampos(const QString &lista, bool *opcionais = nullptr);
