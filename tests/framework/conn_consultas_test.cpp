// Value queries of the connection module on a real Firebird database: values,
// null and no-row answers, failures with their GER_LOG_ERRO row.
#include "conn_fixture.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"

#include <QSqlQuery>

namespace {

class ConnConsultas : public ConexaoFirebird
{
protected:
    void SetUp() override
    {
        ConexaoFirebird::SetUp();
        db.exec(QStringLiteral("insert into GER_EMPRESA (EMPRESA, APPLICATION_ID) "
                               "values (1, 'app-1')"));
        db.exec(QStringLiteral("insert into GER_EMPRESA (EMPRESA) values (2)"));
    }
};

struct CasoValor
{
    const char *nome;
    const char *sql;
    const char *texto;  // ExecutaSQLString
    int inteiro;        // ExecutaSQLInteger
    double real;        // ExecutaSQLFloat
    bool falha;
};

// Every statement runs through the three value queries; a failure answers the
// failure value and writes one log row per call.
const CasoValor casosValor[] = {
    {"Inteiro", "select EMPRESA from GER_EMPRESA where EMPRESA = 2", "2", 2, 2.0, false},
    {"DecimalComVirgulaNoTexto", "select cast(1234.25 as numeric(15,2)) from GER_EMPRESA where EMPRESA = 1",
     "1234,25", 1234, 1234.25, false},
    {"PrimeiraLinhaPrimeiraColuna",
     "select EMPRESA, APPLICATION_ID from GER_EMPRESA order by EMPRESA", "1", 1, 1.0, false},
    {"NuloDaVazioOuZero", "select APPLICATION_ID from GER_EMPRESA where EMPRESA = 2", "", 0, 0.0,
     false},
    {"SemLinhaDaVazioOuMenosUm", "select EMPRESA from GER_EMPRESA where EMPRESA = 99", "", -1,
     -1.0, false},
    {"FalhaDaVazioOuMenosUm", "select EMPRESA from TABELA_QUE_NAO_EXISTE", "", -1, -1.0, true},
};

class ConnValor : public ConnConsultas, public ::testing::WithParamInterface<CasoValor>
{
};

} // namespace

TEST_P(ConnValor, RespostasDasTresConsultas)
{
    const CasoValor &c = GetParam();
    const QString sql = QString::fromLatin1(c.sql);
    conexao->SetMensagemErro(QStringLiteral("anterior"));

    EXPECT_EQ(conexao->ExecutaSQLString(sql), QString::fromUtf8(c.texto));
    EXPECT_EQ(conexao->ExecutaSQLInteger(sql), c.inteiro);
    EXPECT_DOUBLE_EQ(conexao->ExecutaSQLFloat(sql), c.real);

    if (c.falha) {
        EXPECT_NE(conexao->GetMensagemErro(), QStringLiteral("anterior"));
        EXPECT_EQ(LinhasLogErro(), 3);
        QSqlQuery q(db.database());
        ASSERT_TRUE(q.exec(QStringLiteral("select MENSAGEM from GER_LOG_ERRO order by MENSAGEM")));
        QStringList rotinas;
        while (q.next())
            rotinas << q.value(0).toString();
        EXPECT_EQ(rotinas, (QStringList{"Erro ao executar a rotina [ExecutaSQLFloat]",
                                        "Erro ao executar a rotina [ExecutaSQLInteger]",
                                        "Erro ao executar a rotina [ExecutaSQLString]"}));
    } else {
        // No row and null are not failures: the last error stays as it was.
        EXPECT_EQ(conexao->GetMensagemErro(), QStringLiteral("anterior"));
        EXPECT_EQ(LinhasLogErro(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, ConnValor, ::testing::ValuesIn(casosValor),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(ConnConsultas, LinhaDeErroComAsColunasDoRegistro)
{
    aplicacao.SetDataProcessamento(rtl::EncodeDate(2024, 3, 15));
    const QString sql = QStringLiteral("select   'it''s'  ,\n   EMPRESA   from   TABELA_INEXISTENTE  ");
    EXPECT_EQ(conexao->ExecutaSQLString(sql), QString());
    const QString mensagem = conexao->GetMensagemErro();
    ASSERT_FALSE(mensagem.isEmpty());

    ASSERT_EQ(LinhasLogErro(), 1);
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.exec(QStringLiteral(
        "select USUARIO, DTA_ERRO, FORMULARIO, EMESSAGE, SQL, MENSAGEM, EMPRESA, REVENDA, KOVRA_DMS "
        "from GER_LOG_ERRO")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 5);
    // Stamped with the processing date and the server's time of day.
    EXPECT_EQ(q.value(1).toDateTime().date(), QDate(2024, 3, 15));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("udmConexaoServer"));
    EXPECT_EQ(q.value(3).toString(), mensagem.left(4000));
    // Runs of blanks reduced to one, ends trimmed, the quote kept intact.
    EXPECT_EQ(q.value(4).toString(),
              QStringLiteral("select 'it''s' ,\n EMPRESA from TABELA_INEXISTENTE"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("Erro ao executar a rotina [ExecutaSQLString]"));
    EXPECT_EQ(q.value(6).toInt(), 1);
    EXPECT_EQ(q.value(7).toInt(), 2);
    // CHAR(1) comes back blank-padded through the raw Qt driver.
    EXPECT_EQ(q.value(8).toString().trimmed(), QStringLiteral("N"));
}

TEST_F(ConnConsultas, MensagemEComandoLongosSaoCortadosEm4000)
{
    const QString longo = QStringLiteral("select EMPRESA from GER_EMPRESA where ")
                        + QString(4100, QLatin1Char('x')) + QStringLiteral(" = 1");
    EXPECT_EQ(conexao->ExecutaSQLInteger(longo), -1);
    ASSERT_EQ(LinhasLogErro(), 1);
    EXPECT_EQ(Conta(QStringLiteral("select char_length(SQL) from GER_LOG_ERRO")), 4000);
}

TEST_F(ConnConsultas, FalhaDaPropriaLinhaDeLogESilenciosa)
{
    // Without the log table the row cannot be written: the query still just
    // answers its failure value.
    db.exec(QStringLiteral("drop table GER_LOG_ERRO"));
    EXPECT_EQ(conexao->ExecutaSQLFloat(QStringLiteral("select X from NADA")), -1.0);
    EXPECT_FALSE(conexao->GetMensagemErro().isEmpty());
}

TEST_F(ConnConsultas, IdDaSessaoDoBancoNoFirebird)
{
    const QString id = conexao->Servidor()->RetornaIDBD();
    EXPECT_FALSE(id.isEmpty());
    EXPECT_GT(conexao->Servidor()->RetornaIDGeralBD(), 0.0);
    EXPECT_EQ(id, rtl::FloatToStr(conexao->Servidor()->RetornaIDGeralBD()));
    EXPECT_EQ(LinhasLogErro(), 0);
}

TEST_F(ConnConsultas, RelogioDoBancoNaDataDeProcessamento)
{
    aplicacao.SetDataProcessamento(rtl::EncodeDate(2023, 12, 31));
    aplicacao.SetQtdHorasDifServidor(0);
    const double servidor = aplicacao.DataHora(true, false);
    const double sessao = aplicacao.DataHora(false, true);
    EXPECT_EQ(rtl::DateOf(sessao), rtl::EncodeDate(2023, 12, 31));
    EXPECT_GT(servidor, rtl::EncodeDate(2020, 1, 1));

    // The hour difference shifts the time of day; the date stays the
    // processing date even when the shift wraps past midnight.
    aplicacao.SetQtdHorasDifServidor(23);
    const double deslocado = aplicacao.DataHora(false, true);
    EXPECT_EQ(rtl::DateOf(deslocado), rtl::EncodeDate(2023, 12, 31));
}
