// The dataset catalogue of the general modules on the test schema: every
// dataset binds to the provider of its stem, and every fixed statement opens.
#include "gen_fixture.h"

#include "server/CatalogoGeral.h"

namespace {

// Turns the catalogue entry's C text into a QString by UTF-8. The test uses it for the data set
// name, the provider and the option letters, and treats an empty provider as "no provider".
QString Nome(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

// Walks every catalogue entry and finds it on the module its Modulo names. It checks the provider
// binding, the default-name rule and the option letters, then opens each entry that has a fixed
// statement.
TEST_F(GenInicio, CatalogoInteiroLigaEAbre)
{
    ASSERT_TRUE(Inicia());
    // Counts the entries whose statement opened; the last check needs more than 80.
    int abertos = 0;
    for (const TEntradaCatalogo &e : CatalogoGeral()) {
        const QString nome = Nome(e.DataSet);
        SCOPED_TRACE(nome.toStdString());
        TClientDataSet *cds = nullptr;
        // Case rule used below to derive the default provider name. Only the mcGeralBD module
        // replaces the prefix case-sensitively.
        Qt::CaseSensitivity cs = Qt::CaseInsensitive;
        switch (e.Modulo) {
        case TModuloCatalogo::mcGeral:
            cds = geral->ClientDataSet(nome);
            break;
        case TModuloCatalogo::mcGeralBD:
            cds = geralBD->ClientDataSet(nome);
            cs = Qt::CaseSensitive;
            break;
        case TModuloCatalogo::mcGeralServer:
            // On the general server module, names starting with "sds" are SQL data sets. The test
            // only checks that they exist, then moves to the next entry.
            if (nome.startsWith(QStringLiteral("sds"))) {
                EXPECT_NE(geral->Servidor()->SqlDataSet(nome), nullptr);
                continue;
            }
            cds = geral->Servidor()->ClientDataSet(nome);
            break;
        case TModuloCatalogo::mcGeralBDServer:
            // Every entry of the BD server module is an SQL data set, checked only for existence.
            EXPECT_NE(geralBD->Servidor()->SqlDataSet(nome), nullptr);
            continue;
        }
        ASSERT_NE(cds, nullptr);
        EXPECT_EQ(cds->objectName(), nome);
        const QString provedor = Nome(e.Provedor);
        // An entry with no provider must have none bound, and opening it must throw.
        if (provedor.isEmpty()) {
            EXPECT_EQ(cds->Provider(), nullptr);
            EXPECT_ANY_THROW(cds->Open());
            continue;
        }
        ASSERT_NE(cds->Provider(), nullptr);
        EXPECT_EQ(cds->Provider()->objectName().compare(provedor, Qt::CaseInsensitive), 0);
        // Client data sets of the general server module are exempt from the naming rule checked
        // here.
        if (e.Modulo != TModuloCatalogo::mcGeralServer) {
            // The name rule: first "sds" (maker's data set) or "cds" made "dsp".
            const bool kovra = qobject_cast<TSQLDataSetKovra *>(cds) != nullptr;
            EXPECT_EQ(kovra, nome.startsWith(QStringLiteral("sds")));
            // The default provider name comes from the stem. For example, "cdsEmpresa" with prefix
            // "cds" gives "dspEmpresa". The result must match the catalogue's provider, ignoring
            // case.
            EXPECT_EQ(NomeProvedorPadrao(nome, kovra ? QStringLiteral("sds") : QStringLiteral("cds"), cs)
                          .compare(provedor, Qt::CaseInsensitive),
                      0);
        }
        // Each provider reads through the data set of its stem, with its options.
        TDataSetProvider *dsp = cds->Provider();
        ASSERT_NE(dsp->DataSet(), nullptr);
        // The provider's data set is named "sds" plus the provider name without its first three
        // characters, so "dspEmpresa" reads through "sdsEmpresa".
        EXPECT_EQ(dsp->DataSet()->objectName(), QStringLiteral("sds") + provedor.mid(3));
        const QString opcoes = Nome(e.Opcoes);
        // Each option letter must match exactly: T means poAllowCommandText, Q means
        // poUseQuoteChar, and K means update mode upWhereKeyOnly.
        EXPECT_EQ(dsp->Options().testFlag(poAllowCommandText), opcoes.contains(QLatin1Char('T')));
        EXPECT_EQ(dsp->Options().testFlag(poUseQuoteChar), opcoes.contains(QLatin1Char('Q')));
        EXPECT_EQ(dsp->UpdateMode() == upWhereKeyOnly, opcoes.contains(QLatin1Char('K')));
        // Entries with no fixed statement stop after the binding checks.
        if (!e.Comando)
            continue;
        // The fixed statement opens on the schema, with a value in each
        // parameter ("0", which the engine reads as a number or a text, or a
        // date for the date parameters).
        for (int i = 0; i < cds->Params().Count(); ++i) {
            // Parameters whose name contains "Data" (any case) get a date, BCD parameters get
            // zero, and every other parameter gets the text "0".
            TParam &p = cds->Params()[i];
            if (p.Name().contains(QStringLiteral("Data"), Qt::CaseInsensitive))
                p.SetValue(QDate(2024, 1, 31));
            else if (p.DataType() == ftBCD)
                p.SetAsBCD(0);
            else
                p.SetAsString(QStringLiteral("0"));
        }
        // Close comes before Open so the query reruns with the values just set. A failed open is
        // recorded, and the loop goes on to the next entry.
        try {
            cds->Close();
            cds->Open();
            ++abertos;
        } catch (const std::exception &ex) {
            ADD_FAILURE() << "open failed: " << ex.what();
        }
        // Closed again so no entry is left open for the rest of the test.
        cds->Close();
    }
    EXPECT_GT(abertos, 80);
}

// Calls VinculaProvedor directly on new client data sets named with an upper-case or mixed prefix.
// Each case expects a provider named "dsp" plus the stem.
TEST_F(GenInicio, ProvedorAchadoMesmoComPrefixoEmMaiusculas)
{
    CriaModulos();
    struct Caso { const char *nome; bool geral; const char *esperado; };
    const Caso casos[] = {
        // Case ignored in the general module; only the first "cds" replaced.
        {"CDSEmpresa", true, "dspEmpresa"},
        {"cdsConEstado", true, "dspConEstado"},
        // Case-sensitive replacement in the parts module, look-up ignoring case.
        {"cdscustoRentabilidade", false, "dspCustoRentabilidade"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The owner decides which server module and which case rule the binding uses.
        QObject *modulo = c.geral ? static_cast<QObject *>(geral.get()) : geralBD.get();
        auto *cds = new TClientDataSet(modulo);
        cds->setObjectName(Nome(c.nome));
        TDataSetProvider *p = c.geral ? VinculaProvedor(cds, geral->Servidor(), Qt::CaseInsensitive,
                                                        conexao->SQLConnection)
                                      : VinculaProvedor(cds, geralBD->Servidor(), Qt::CaseSensitive,
                                                        conexao->SQLConnection);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->objectName(), Nome(c.esperado));
        // Deletes each data set once its provider name has been checked.
        delete cds;
    }
}

// Seeds three users, two holders of function 339 and three sessions of user 1. It then checks the
// manager query and the function-holder query against those rows.
TEST_F(GenInicio, ConsultasDescritasDevolvemAsLinhasCertas)
{
    db.load({
        QStringLiteral("insert into GER_USUARIO (USUARIO, NOME, LOGIN, STATUS, ATIVO) values (1, 'Bia', 'BIA', 'G', 'S')"),
        QStringLiteral("insert into GER_USUARIO (USUARIO, NOME, LOGIN, STATUS, ATIVO) values (2, 'Ana', 'ANA', 'G', 'N')"),
        QStringLiteral("insert into GER_USUARIO (USUARIO, NOME, LOGIN, STATUS, ATIVO) values (3, 'Caio', 'CAIO', 'U', 'S')"),
        QStringLiteral("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (1, 339)"),
        QStringLiteral("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (2, 339)"),
        QStringLiteral("insert into GER_SESSAO_USUARIO (ID, USUARIO, NOME_APLICATIVO) values (1, 1, 'meridan.exe')"),
        QStringLiteral("insert into GER_SESSAO_USUARIO (ID, USUARIO, NOME_APLICATIVO) values (2, 1, 'KovraStellan')"),
        QStringLiteral("insert into GER_SESSAO_USUARIO (ID, USUARIO, NOME_APLICATIVO) values (3, 1, 'outro')"),
    });
    ASSERT_TRUE(Inicia());

    TClientDataSet *gerente = geral->ClientDataSet(QStringLiteral("cdsGerente"));
    gerente->Open();
    // Bia and Ana both have status G, but Ana is inactive, so only user 1 is expected.
    ASSERT_EQ(gerente->RecordCount(), 1);
    EXPECT_EQ(gerente->FieldByName(QStringLiteral("USUARIO"))->AsInteger(), 1);

    // Holders of the function who are active, plus the given user when
    // active, each once, by name; sessions of the five applications only.
    TClientDataSet *func = geral->ClientDataSet(QStringLiteral("cdsUsuarioConFunc"));
    struct Caso { int usuario; QStringList nomes; };
    // Function 339 is held by users 1 and 2, and user 2 is inactive. Passing user 3 (active, no
    // function) adds Caio, giving Bia then Caio by name. Passing user 1 gives Bia once. Passing
    // inactive user 2 adds nobody.
    const Caso casos[] = {
        {3, {QStringLiteral("Bia"), QStringLiteral("Caio")}},
        {1, {QStringLiteral("Bia")}},
        {2, {QStringLiteral("Bia")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.usuario);
        func->Close();
        func->ParamByName(QStringLiteral("FUNCAO")).SetAsInteger(339);
        func->ParamByName(QStringLiteral("Usuario")).SetAsInteger(c.usuario);
        func->Open();
        QStringList nomes;
        for (func->First(); !func->Eof(); func->Next()) {
            // Names are trimmed so padding on the stored column does not affect the comparison.
            nomes << func->FieldByName(QStringLiteral("NOME"))->AsString().trimmed();
            if (func->FieldByName(QStringLiteral("USUARIO"))->AsInteger() == 1) {
                // User 1 has three sessions, but the one named "outro" is not among the counted
                // applications, hence 2.
                EXPECT_EQ(func->FieldByName(QStringLiteral("SESSOES_ATIVAS"))->AsInteger(), 2);
            }
        }
        EXPECT_EQ(nomes, c.nomes);
    }
}
