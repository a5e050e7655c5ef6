// Small services of the general module on a Firebird copy: the e-mail
// cleaner, the production-database mark, the folder look-ups and the values
// kept between screens.
#include "gen_fixture.h"

#include "framework/BrevikUtilsMontaSQL.h"

namespace {

class GenServicos : public GenInicio
{
protected:
    void SetUp() override
    {
        GenInicio::SetUp();
        ASSERT_TRUE(Inicia());
    }
    // Reads the production mark stored for company 1.
    QString Marca() { return db.scalar(QStringLiteral("select BASE_PRODUCAO from GER_EMPRESA where EMPRESA = 1")).toString(); }
};

TEST(GenEmail, RemoveCaracterEspecialEmailKeepsOnlyAddressCharacters)
{
    // Letters, digits, underscore, dot, at sign and hyphen are kept with their case. Spaces, tabs,
    // brackets, semicolons, commas and letters such as ç are removed, and empty input gives empty
    // output.
    const struct
    {
        const char *entrada, *saida;
    } casos[] = {
        {"peça nova@ex-1.com.br", "peanova@ex-1.com.br"},
        {"Joao_Silva.99@Kovra.COM", "Joao_Silva.99@Kovra.COM"},
        {" a b\t<c>;d,e@x.com ", "abcde@x.com"},
        // Letters outside ASCII whose upper case is in the set: dotless i, long s, Kelvin sign.
        {"\xC4\xB1\xC5\xBF\xE2\x84\xAA@x", "@x"},
        {"", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TdmGeral::RemoveCaracterEspecialEmail(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.saida))
            << c.entrada;
}

TEST_F(GenServicos, ProductionMarkIsStoredOnceAndComparedAfterwards)
{
    db.exec(QStringLiteral("insert into GER_EMPRESA (EMPRESA) values (1)"));
    // With no mark stored, the first call writes one and answers true. The stored mark does not
    // hold the database name in clear.
    EXPECT_TRUE(geral->EhBaseDeProducao());
    const QString marca = Marca();
    EXPECT_FALSE(marca.isEmpty());
    EXPECT_FALSE(marca.contains(aplicacao.DataBase(), Qt::CaseInsensitive)) << "stored scrambled";
    EXPECT_TRUE(geral->EhBaseDeProducao());
    // Later calls only compare, so the stored mark stays the same.
    EXPECT_EQ(Marca(), marca);

    // A copy of the production database opened under another name.
    aplicacao.SetDataBase(aplicacao.DataBase() + QStringLiteral(".copia"));
    // The same mark under another database name answers false and is not rewritten.
    EXPECT_FALSE(geral->EhBaseDeProducao());
    EXPECT_EQ(Marca(), marca);

    // A mark written by another program (not our scrambled form) is another database.
    db.exec(QStringLiteral("update GER_EMPRESA set BASE_PRODUCAO = 'PRODUCAO' where EMPRESA = 1"));
    // A mark not in the module's own scrambled form also answers false.
    EXPECT_FALSE(geral->EhBaseDeProducao());
}

TEST_F(GenServicos, ProductionMarkWithoutCompanyOneRaises)
{
    db.exec(QStringLiteral("insert into GER_EMPRESA (EMPRESA) values (2)"));
    // Without company 1 the call throws, and no row gets a mark.
    EXPECT_THROW(geral->EhBaseDeProducao(), std::exception);
    EXPECT_TRUE(db.scalar(QStringLiteral("select BASE_PRODUCAO from GER_EMPRESA")).isNull());
}

TEST_F(GenServicos, UsaListagAnswersFalseOutsideOracle)
{
    // The test database is Firebird, so false is expected.
    EXPECT_FALSE(geral->UsaListag());
}

TEST_F(GenServicos, FolderLookUps)
{
    aplicacao.SetDiretorioPrograma(QStringLiteral("/opt/dms"));
    // Backslash paths, as typed on Windows, come back with forward slashes.
    db.exec(QStringLiteral("insert into GER_EMPRESA (EMPRESA, DIR_FOTO_VEI) values (1, 'F:\\Fotos\\Veiculos\\')"));
    db.exec(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, DIR_ARQUIVOS) values (1, 1, 'C:\\Dms\\Arq\\')"));
    db.exec(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, DIR_ARQUIVOS) values (1, 2, null)"));
    db.exec(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, DIR_ARQUIVOS) values (1, 3, '  ')"));
    const struct
    {
        int empresa, revenda;
        const char *pasta;
    } casos[] = {
        {1, 1, "C:/Dms/Arq/"},
        {1, 2, "/opt/dms/"},
        {1, 3, "/opt/dms/"},
        {1, 9, ""},
    };
    // A set folder is returned converted. A null or blank one falls back to the program folder
    // with a trailing slash added, and an unknown dealership gives an empty string.
    for (const auto &c : casos)
        EXPECT_EQ(geral->BuscaDirArquivo(c.empresa, c.revenda), QString::fromLatin1(c.pasta)) << c.revenda;
    EXPECT_EQ(geral->ObterDirFotoVei(1), QStringLiteral("F:/Fotos/Veiculos/"));
    // An unknown company gives no photo folder.
    EXPECT_EQ(geral->ObterDirFotoVei(5), QString());
}

TEST_F(GenServicos, ValuesKeptBetweenScreens)
{
    QString tipo = QStringLiteral("antes");
    // With nothing stored, 0 is returned and the type is emptied.
    EXPECT_EQ(geral->BuscaNroCampanha(tipo), 0);
    EXPECT_EQ(tipo, QString());
    geral->SetaNroCampanha(42, QStringLiteral("R"));
    EXPECT_EQ(geral->BuscaNroCampanha(tipo), 42);
    EXPECT_EQ(tipo, QStringLiteral("R"));

    geral->SetaLigacaoTelefonica(11, 987654321);
    EXPECT_EQ(geral->DDDLigacaoTelefonica(), 11);
    EXPECT_EQ(geral->NroLigacaoTelefonica(), 987654321);

    aplicacao.SetCNPJ(QStringLiteral("12345678000199"));
    EXPECT_EQ(geral->RetornaCNPJAPlicacao(), QStringLiteral("12345678000199"));
    // SQLEmpresaRevenda gives the same filter text as MontaFiltroEmpresaRevenda for the same
    // arguments.
    EXPECT_EQ(geral->SQLEmpresaRevenda(QStringLiteral("1.2"), QStringLiteral("E"), QStringLiteral("R"), 0),
              MontaFiltroEmpresaRevenda(QStringLiteral("1.2"), QStringLiteral("E"), QStringLiteral("R"), 0));
}

} // namespace
