// Binding of client datasets to the providers of the server twin by name.
#include "frame_apoio.h"

namespace {

// The server twin has four providers and a TSQLDataSet named dspSql, all children of it, so a
// look-up by name can find a component that is not a provider.
class Servidor : public QObject
{
public:
    Servidor()
    {
        for (const char *n : {"dspEmpresa", "dspAux", "dspRevenda", "meudspX"}) {
            auto *p = new TDataSetProvider(this);
            p->setObjectName(QString::fromLatin1(n));
        }
        auto *sds = new TSQLDataSet(this);  // a component of that name that is no provider
        sds->setObjectName(QStringLiteral("dspSql"));
    }
};

// ServidorAtual and ConexaoCompartilhada return the public fields, so a test can swap the twin
// after binding.
class Cliente : public TModuloCliente
{
public:
    Cliente(Qt::CaseSensitivity cs, QObject *servidor, TSQLConnection *conexao)
        : TModuloCliente(nullptr, cs), m_servidor(servidor), m_conexao(conexao)
    {
    }
    QObject *ServidorAtual() const override { return m_servidor; }
    TSQLConnection *ConexaoCompartilhada() const override { return m_conexao; }
    QObject *m_servidor;
    TSQLConnection *m_conexao;
};

} // namespace

// The first match of the prefix, anywhere in the name, becomes "dsp", with matching that follows
// cs. For example, "cdsAcds" gives "dspAcds" and "meucdsX" gives "meudspX". A name without the
// prefix is returned unchanged.
TEST(FrameVinculo, ProviderNameReplacesTheFirstPrefix)
{
    struct Case
    {
        const char *nome;
        const char *prefixo;
        Qt::CaseSensitivity cs;
        const char *esperado;
    };
    const Case cases[] = {
        {"cdsEmpresa", "cds", Qt::CaseSensitive, "dspEmpresa"},
        {"CDSEmpresa", "cds", Qt::CaseSensitive, "CDSEmpresa"},
        {"CDSEmpresa", "cds", Qt::CaseInsensitive, "dspEmpresa"},
        {"cdsAcds", "cds", Qt::CaseSensitive, "dspAcds"},
        {"meucdsX", "cds", Qt::CaseSensitive, "meudspX"},
        {"sdsAux", "sds", Qt::CaseSensitive, "dspAux"},
        {"SdsAux", "sds", Qt::CaseInsensitive, "dspAux"},
        {"tabela", "cds", Qt::CaseInsensitive, "tabela"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NomeProvedorPadrao(QString::fromLatin1(c.nome), QString::fromLatin1(c.prefixo), c.cs),
                  QString::fromLatin1(c.esperado))
            << c.nome;
}

// Under the case-sensitive rule, "CDSEmpresa" keeps its name, so it finds no provider.
// "cdsEMPRESA" becomes "dspEMPRESA" and still finds dspEmpresa, because the look-up by name
// ignores case.
TEST(FrameVinculo, ClientDatasetsFindTheirProvidersByTheModulesCaseRule)
{
    struct Case
    {
        const char *nome;
        bool kovra;
        const char *sensivel;    // provider found with the case-sensitive rule
        const char *insensivel;  // ... and with the rule that ignores case
    };
    const Case cases[] = {
        {"cdsEmpresa", false, "dspEmpresa", "dspEmpresa"},
        {"CDSEmpresa", false, "", "dspEmpresa"},
        {"cdsEMPRESA", false, "dspEmpresa", "dspEmpresa"},  // the look-up itself ignores case
        {"cdsAux", false, "dspAux", "dspAux"},
        {"sdsAux", true, "dspAux", "dspAux"},
        {"SDSAux", true, "", "dspAux"},
        {"meucdsX", false, "meudspX", "meudspX"},
        {"cdsSemProvedor", false, "", ""},
        {"cdsSql", false, "", ""},  // "dspSql" is not a provider
    };
    Servidor servidor;
    TSQLConnection conexao;
    for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        Cliente cliente(cs, &servidor, &conexao);
        std::vector<TCustomClientDataSet *> dss;
        for (const Case &c : cases) {
            // Kovra datasets start as DataSnap so the test can see VinculaClientes switch them to
            // tClientServer and give them the shared connection.
            TCustomClientDataSet *ds = c.kovra ? new TSQLDataSetKovra(&cliente) : new TClientDataSet(&cliente);
            ds->setObjectName(QString::fromLatin1(c.nome));
            if (auto *k = qobject_cast<TSQLDataSetKovra *>(ds))
                k->SetTecnologia(tDataSnap);
            dss.push_back(ds);
        }
        cliente.VinculaClientes();
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case &c = cases[i];
            const QString esperado = QString::fromLatin1(cs == Qt::CaseSensitive ? c.sensivel : c.insensivel);
            SCOPED_TRACE(std::string(c.nome) + (cs == Qt::CaseSensitive ? " sensitive" : " insensitive"));
            TDataSetProvider *p = dss[i]->Provider();
            EXPECT_EQ(p ? p->objectName() : QString(), esperado);
            // Every dataset gets a BeforeOpen, including those left without a provider.
            EXPECT_TRUE(bool(dss[i]->BeforeOpen));
            if (auto *k = qobject_cast<TSQLDataSetKovra *>(dss[i])) {
                EXPECT_EQ(k->Tecnologia(), tClientServer);
                EXPECT_EQ(k->SQLConnection(), &conexao);
            }
        }
    }
}

// A BeforeOpen set before binding is kept, and the default BeforeOpen looks the provider up again
// in whichever twin ServidorAtual returns at that call.
TEST(FrameVinculo, OwnBeforeOpenIsKeptAndTheDefaultFollowsTheCurrentTwin)
{
    Servidor primeiro, segundo;
    TSQLConnection conexao;
    Cliente cliente(Qt::CaseSensitive, &primeiro, &conexao);
    auto *proprio = new TClientDataSet(&cliente);
    proprio->setObjectName(QStringLiteral("cdsRevenda"));
    int chamadas = 0;
    proprio->BeforeOpen = [&](TDataSet *) { ++chamadas; };
    auto *padrao = new TClientDataSet(&cliente);
    padrao->setObjectName(QStringLiteral("cdsEmpresa"));
    cliente.VinculaClientes();
    proprio->BeforeOpen(proprio);
    EXPECT_EQ(chamadas, 1);
    EXPECT_EQ(padrao->Provider()->parent(), &primeiro);

    // The twin is replaced: the next open looks the provider up again.
    cliente.m_servidor = &segundo;
    padrao->BeforeOpen(padrao);
    EXPECT_EQ(padrao->Provider()->parent(), &segundo);
}

// With the case-sensitive rule, the upper-case prefix is not replaced, so no provider is found and
// Open raises EDatabaseError.
TEST(FrameVinculo, ADatasetWithoutProviderFailsToOpen)
{
    Servidor servidor;
    TSQLConnection conexao;
    Cliente cliente(Qt::CaseSensitive, &servidor, &conexao);
    auto *ds = new TClientDataSet(&cliente);
    ds->setObjectName(QStringLiteral("CDSEmpresa"));
    cliente.VinculaClientes();
    EXPECT_FALSE(ds->HasProvider());
    EXPECT_THROW(ds->Open(), EDatabaseError);
}
