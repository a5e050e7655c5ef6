// Connection set-up: the driver and parameter lists per database kind (as
// data), and the real opening of a Firebird database file.
#include "conn_fixture.h"

#include "platform/data/FirebirdTempoConexao.h"
#include "platform/data/SqlExpr.h"
#include "support/VariavelLocal.h"

#include <QSqlError>
#include <QThread>

namespace {

struct CasoDriver
{
    const char *nome;
    TDadosConexao dados;
    const char *driver;
    const char *conexao;
    const char *funcao;
    const char *biblioteca;
    const char *fornecedor;
    QStringList parametros;
};

// A session context of the test's own, in force until the end of its scope
// (also when an assertion leaves the test early).
struct SessaoLocal
{
    TAplicacao aplicacao;
    TAplicacao *anterior = Aplicacao;
    SessaoLocal() { Aplicacao = &aplicacao; }
    ~SessaoLocal() { Aplicacao = anterior; }
    SessaoLocal(const SessaoLocal &) = delete;
    SessaoLocal &operator=(const SessaoLocal &) = delete;
};

TDadosConexao Dados(const char *banco, const char *driverBanco, const char *base,
                    const char *espelhado = "", bool usuarioPadraoFirebird = false)
{
    TDadosConexao d;
    d.BancoDados = QString::fromLatin1(banco);
    d.DriverBanco = QString::fromLatin1(driverBanco);
    d.DataBase = QString::fromLatin1(base);
    d.UsuarioOracle = QStringLiteral("UORA");
    d.SenhadoBanco = QStringLiteral("s3nha");
    d.Espelhado = QString::fromLatin1(espelhado);
    d.UsuarioPadraoFirebird = usuarioPadraoFirebird;
    return d;
}

const QStringList parametrosOracle = {
    "EnableBCD=False", "BlobSize=-1", "Oracle TransIsolation=ReadCommited", "DataBase=orcl",
    "User_Name=UORA", "Password=s3nha", "UseUnicode=True", "CharLength=1", "TrimFixedChar=True"};
QStringList ParametrosFirebird(const char *senha)
{
    return {"EnableBCD=False", "BlobSize=-1", "CommitRetain=False", "LocaleCode=0000",
            "RoleName=RoleName", "IsolationLevel=ReadCommited", "WaitOnLocks=True", "SQLDialect=3",
            "VendorLib=fbclient.dll", "DataBase=srv:/dados/dms.fdb", "User_Name=sysdba",
            QStringLiteral("Password=") + QString::fromLatin1(senha)};
}

const CasoDriver casosDriver[] = {
    {"OraclePadrao", Dados("ORACLE", "", "orcl"), "ORACLE", "ORACLE", "getSQLDriverORACLE",
     "dbxora.dll", "OCI.DLL", parametrosOracle},
    {"OracleDevart", Dados("ORACLE", "dbexpoda40.dll", "orcl"), "DevartOracle", "Devart Oracle",
     "getSQLDriverORA", "dbexpoda40.dll", "oci.dll", parametrosOracle},
    {"FirebirdUsuarioPadrao", Dados("INTERBASE", "dbexpida40.dll", "srv:/dados/dms.fdb", "", true),
     "Firebird", "FBConnection", "getSQLDriverINTERBASE", "dbxfb.dll", "fbclient.dll",
     ParametrosFirebird("pinheiral")},
    {"FirebirdOutroUsuario", Dados("INTERBASE", "", "srv:/dados/dms.fdb", "", false), "Firebird",
     "FBConnection", "getSQLDriverINTERBASE", "dbxfb.dll", "fbclient.dll",
     ParametrosFirebird("vurzel")},
    {"DB2", Dados("DB2", "", "DMSDB"), "DB2", "DB2", "getSQLDriverDB2", "dbexpdb2.dll", "db2cli.DLL",
     {"EnableBCD=False", "BlobSize=-1", "LocaleCode=0000", "DB2 TransIsolation=ReadCommited",
      "DataBase=DMSDB", "User_Name=Brevik", "Password=s3nha"}},
    {"SQLServerComEspelho", Dados("SQLSERVER", "", "srv01:DMS", "srv02"), "MSSQL",
     "MSSQLConnection", "getSQLDriverMSSQL", "dbxmss.dll", "sqlncli10.dll",
     {"EnableBCD=False", "BlobSize=-1", "HostName=srv01", "DataBase=DMS",
      "Custom String=FailoverPartner=srv02", "User_Name=Brevik", "Password=s3nha",
      "ErrorResourceFile=", "LocaleCode=0000", "MSSQL TransIsolation=ReadCommited",
      "OS Authentication=False"}},
    {"SQLServerDevartSemHostNemEspelho", Dados("SQLSERVER", "dbexpsda40.dll", "DMS"),
     "DevartSQLServer", "Devart SQL Server", "getSQLDriverSQLServer", "dbexpsda40.dll",
     "sqloledb.dll",
     {"EnableBCD=False", "BlobSize=-1", "HostName=", "DataBase=DMS", "User_Name=Brevik",
      "Password=s3nha", "ErrorResourceFile=", "LocaleCode=0000",
      "MSSQL TransIsolation=ReadCommited", "OS Authentication=False"}},
};

class ConnDriver : public ::testing::TestWithParam<CasoDriver>
{
};

} // namespace

TEST_P(ConnDriver, ParametrosDoTipoDeBanco)
{
    const CasoDriver &c = GetParam();
    const auto configuracoes = ConfiguracoesDriver(c.dados);
    ASSERT_EQ(configuracoes.size(), 1u);
    const TConfiguracaoDriver &cfg = configuracoes.front();
    EXPECT_EQ(cfg.DriverName, QString::fromLatin1(c.driver));
    EXPECT_EQ(cfg.ConnectionName, QString::fromLatin1(c.conexao));
    EXPECT_EQ(cfg.GetDriverFunc, QString::fromLatin1(c.funcao));
    EXPECT_EQ(cfg.LibraryName, QString::fromLatin1(c.biblioteca));
    EXPECT_EQ(cfg.VendorLib, QString::fromLatin1(c.fornecedor));
    EXPECT_EQ(cfg.Params, c.parametros);
}

INSTANTIATE_TEST_SUITE_P(Tipos, ConnDriver, ::testing::ValuesIn(casosDriver),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST(ConnDriverOutros, TipoDesconhecidoNaoConfiguraNada)
{
    EXPECT_TRUE(ConfiguracoesDriver(Dados("MYSQL", "", "x")).empty());
    // The kind is compared exactly: the caller trims it first.
    EXPECT_TRUE(ConfiguracoesDriver(Dados(" ORACLE", "", "x")).empty());
}

TEST(ConnDriverOutros, SenhasFirebirdVemDoAmbienteQuandoDefinidas)
{
    qputenv("DMS_SENHA_FIREBIRD", "trocada");
    const auto cfg = ConfiguracoesDriver(Dados("INTERBASE", "", "f.fdb", "", true));
    qunsetenv("DMS_SENHA_FIREBIRD");
    ASSERT_EQ(cfg.size(), 1u);
    EXPECT_EQ(cfg.front().Params.last(), QStringLiteral("Password=trocada"));
    EXPECT_EQ(SenhaFirebirdPadrao(), QStringLiteral("pinheiral"));
}

// AtribuiConexao trims the kind, writes the set-up into the connection
// (SQL Server through ODBC) and creates a server module, without connecting.
TEST(ConnAtribuiConexao, SqlServerComBrancosEConfiguradoSemAbrir)
{
    SessaoLocal sessao;
    TAplicacao &aplicacao = sessao.aplicacao;
    aplicacao.SetBancoDados(QStringLiteral("  SQLSERVER "));
    aplicacao.SetDataBase(QStringLiteral("srv01:DMS"));
    {
        TdmConexao conexao;
        EXPECT_EQ(conexao.Servidor(), nullptr);
        conexao.AtribuiConexao();
        EXPECT_EQ(aplicacao.BancoDados(), QStringLiteral("SQLSERVER"));
        EXPECT_EQ(conexao.SQLConnection->DriverName(), QStringLiteral("MSSQL"));
        EXPECT_EQ(conexao.SQLConnection->QtDriver(), QStringLiteral("QODBC"));
        EXPECT_EQ(conexao.SQLConnection->ParamValue(QStringLiteral("HostName")), QStringLiteral("srv01"));
        EXPECT_FALSE(conexao.SQLConnection->Connected());
        ASSERT_NE(conexao.Servidor(), nullptr);
        EXPECT_EQ(conexao.Servidor()->sqlCon, conexao.SQLConnection);
        // The client datasets follow the current server module.
        EXPECT_EQ(conexao.cdsConsulta->Provider(), conexao.Servidor()->dspConsulta);
        EXPECT_EQ(conexao.cdsAux->Provider(), conexao.Servidor()->dspAux);
        EXPECT_EQ(conexao.cdsServidores->Provider(), nullptr);

        // A second call (the connection check's) makes a new current module.
        TdmConexaoServer *primeiro = conexao.Servidor();
        conexao.AtribuiConexao();
        EXPECT_NE(conexao.Servidor(), primeiro);
        EXPECT_EQ(conexao.cdsConsulta->Provider(), conexao.Servidor()->dspConsulta);
    }
}

using ConnConexaoFirebird = ConexaoFirebird;

TEST_F(ConnConexaoFirebird, AbreOArquivoDoBancoPeloQIBASE)
{
    ASSERT_TRUE(conexao->SQLConnection->Connected());
    EXPECT_EQ(conexao->SQLConnection->QtDriver(), QStringLiteral("QIBASE"));
    EXPECT_EQ(conexao->SQLConnection->Database().databaseName(), db.path());
    EXPECT_EQ(conexao->ExecutaSQLString(QStringLiteral("select VERSAO from GER_DBVERSAO")),
              QStringLiteral("1.0"));
}

TEST_F(ConnConexaoFirebird, ConexaoAbertaNaoEhTocadaPorNovaAtribuicao)
{
    TdmConexaoServer *servidor = conexao->Servidor();
    const QStringList parametros = conexao->SQLConnection->Params();
    aplicacao.SetBancoDados(QStringLiteral("ORACLE"));
    conexao->AtribuiConexao();
    EXPECT_EQ(conexao->Servidor(), servidor);
    EXPECT_EQ(conexao->SQLConnection->Params(), parametros);
    EXPECT_EQ(conexao->SQLConnection->DriverName(), QStringLiteral("Firebird"));
}

TEST(ConnAtribuiConexao, CaminhoErradoFalhaSemConectar)
{
    SessaoLocal sessao;
    TAplicacao &aplicacao = sessao.aplicacao;
    aplicacao.SetBancoDados(QStringLiteral("INTERBASE"));
    aplicacao.SetDataBase(QStringLiteral("/nao/existe/dms.fdb"));
    {
        TdmConexao conexao;
        conexao.AtribuiConexao();
        EXPECT_THROW(conexao.SQLConnection->Open(), EDatabaseError);
        EXPECT_FALSE(conexao.SQLConnection->Connected());
        // Value queries then fail softly instead of raising.
        EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select 1 from RDB$DATABASE")), -1);
        EXPECT_FALSE(conexao.GetMensagemErro().isEmpty());
    }
}

TEST(ConnAtribuiConexao, DestruicaoComVariosServidores)
{
    // A failed connection check leaves more than two server modules behind;
    // the connection module must free them all on the way out.
    SessaoLocal sessao;
    TAplicacao &aplicacao = sessao.aplicacao;
    aplicacao.SetBancoDados(QStringLiteral("INTERBASE"));
    aplicacao.SetDataBase(QStringLiteral("/nao/existe/dms.fdb"));
    {
        auto conexao = std::make_unique<TdmConexao>();
        for (int i = 0; i < 4; ++i)
            conexao->CriaServidor();
        int servidores = 0;
        for (QObject *c : conexao->children())
            if (qobject_cast<TdmConexaoServer *>(c))
                ++servidores;
        EXPECT_GE(servidores, 4);
        conexao.reset();
    }
}

// The time limit of one connection attempt: each attachment is given what is
// left of it rounded up to whole seconds, so a server that never answers is
// waited for the whole limit the user was told. Rounded down, an attempt a
// moment old (always, by the time it attaches) would give 1 s of a 2 s limit.
TEST(ConnPrazoConexao, WhatIsLeftOfTheLimitIsRoundedUp)
{
    const VariavelLocal tempo("DMS_TEMPO_CONEXAO_BANCO", "2");
    EXPECT_EQ(TempoConexaoBancoRestante(), 2) << "no attempt: the whole limit";
    const PrazoConexaoBanco prazo;
    QThread::msleep(20);
    EXPECT_EQ(TempoConexaoBancoRestante(), 2);
    EXPECT_EQ(prazo.SegundosRestantes(), 1);
    EXPECT_FALSE(prazo.Esgotado());
}
