// Text values that look like placeholders ("%1".."%9"), quotes and "%" reach
// the database whole through each statement of the server modules that
// writes such a value into its SQL text: the statement runs on Firebird and
// finds, counts or changes the row that holds exactly that value. A value
// filled in before another placeholder once had its "%N" replaced by the
// next argument (a series "%6" read the XML import row of no invoice).
#include "val_fixture.h"

#include "framework/BrevikUtilsLog.h"
#include "platform/rtl/DateTime.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every value fits a VARCHAR(5) key column.
const QStringList &Valores()
{
    static const QStringList valores = {
        QStringLiteral("%1"), QStringLiteral("%2"), QStringLiteral("%3"), QStringLiteral("%4"),
        QStringLiteral("%5"), QStringLiteral("%6"), QStringLiteral("%7"), QStringLiteral("%8"),
        QStringLiteral("%9"), QStringLiteral("'"),  QStringLiteral("%"),  QStringLiteral("%%1"),
        QStringLiteral("'%5'"), QStringLiteral("a%1b"), QStringLiteral("%10"),
    };
    return valores;
}

// Runs `sql` with its "?" bound to `valores`: the test's own rows never pass
// through the text builders under test.
void Executa(TestDatabase &db, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (const QVariant &v : valores)
        q.addBindValue(v);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString() << " " << sql.toStdString();
}

QVariant Consulta(TestDatabase &db, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(db.database());
    q.prepare(sql);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}

class SqlValoresServidor : public ServidorGeralFirebird<>
{
protected:
    void SetUp() override
    {
        ServidorGeralFirebird<>::SetUp();
        pastaAnterior = PastaLog();
        DefinePastaLog(pasta.path());
    }
    void TearDown() override
    {
        DefinePastaLog(pastaAnterior);
        ServidorGeralFirebird<>::TearDown();
    }
    // The one-letter origin columns widened, so that every value of the table
    // can be stored and found again (the statements compare them as texts).
    void AlargaColuna(const char *tabela, const char *coluna)
    {
        db.exec(QStringLiteral("alter table %1 alter %2 type varchar(5)")
                    .arg(QLatin1String(tabela), QLatin1String(coluna)));
    }

    QTemporaryDir pasta;
    QString pastaAnterior;
};

class SqlValoresValidacao : public ValidacaoNotaFirebird
{
};

} // namespace

// The XML import parameters are read by the invoice's series, and the totals
// and the consolidation filter the invoice by it.
TEST_F(SqlValoresValidacao, InvoiceSeriesReadsItsXmlRowAndFiltersItsInvoice)
{
    nota.AdicionaItem(100);
    nota.ParametroPecas = {{"DIFERENCA_INFORMADO_CALCULADO", "null"}, {"IMPORTAR_SOMENTE_VALOR_XML", Txt("S")}};
    nota.Cabecalho["CONSIDERA_ICMS_ST_XML"] = Txt("N");
    nota.Cabecalho["VAL_BASE_ICMS"] = "90";
    nota.Cabecalho["VAL_ICMS"] = "16.2";
    nota.Grava(db);
    db.exec(QStringLiteral("insert into FAT_PARAMETROS_IMPORTACAO_XML (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                           "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, TOTAL_BASE_ICMS_XML, TOTAL_VALOR_ICMS_XML, "
                           "TEM_BASE_ICMS_REDUZIDO, IMPORTA_MVA, IMPORTA_CST) "
                           "values (1, 1, 1001, '1', 'E01', 1, 80, 5, 'N', 'R', 'T')"));

    for (const QString &serie : Valores()) {
        SCOPED_TRACE(serie.toStdString());
        for (const char *tabela : {"FAT_MOVIMENTO_CAPA", "FAT_MOVIMENTO_ITEM", "FAT_PARAMETROS_IMPORTACAO_XML"})
            Executa(db, QStringLiteral("update %1 set SERIE_NOTA_FISCAL = ?").arg(QLatin1String(tabela)), {serie});
        nota.Serie = serie;

        auto v = Configurada();
        EXPECT_DOUBLE_EQ(v->dLcBaseICMSInformada, 80);  // the XML row's base, not the header's 90
        EXPECT_DOUBLE_EQ(v->dLcValorICMSInformado, 5);
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from FAT_MOVIMENTO_CAPA") + v->FiltroNotaSessao()).toInt(),
                  1);
    }
}

// The dual-taxation balance of an entry item is kept by its invoice's series
// and transaction type.
TEST_F(SqlValoresServidor, DualTaxationBalanceKeepsTheSeriesAndTransaction)
{
    aplicacao.SetBitributacao(true);
    const QString insere = QStringLiteral(
        "insert into PEC_PECA_DUAS_TRIBUTACOES (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
        "TIPO_TRANSACAO, CONTADOR, ITEM_ESTOQUE, ORDEM_ITEM_NF, QTDE_SALDO) values (1, 1, 900, ?, ?, 1, 55, 1, ?)");
    Executa(db, insere, {QStringLiteral("1"), QStringLiteral("E21"), 7});  // another invoice, untouched
    const auto saldo = [this](const QString &serie) {
        return Consulta(db, QStringLiteral("select QTDE_SALDO from PEC_PECA_DUAS_TRIBUTACOES "
                                           "where SERIE_NOTA_FISCAL = ? and TIPO_TRANSACAO = ?"),
                        {serie, serie})
            .toDouble();
    };

    for (const QString &valor : Valores()) {
        SCOPED_TRACE(valor.toStdString());
        Executa(db, insere, {valor, valor, 3});
        servidor->SomaQuantidadePecPecaDuasTributacoes(1, 1, 900, valor, valor, 1, 55, 1, 2);
        EXPECT_DOUBLE_EQ(saldo(valor), 5);
        servidor->SubtraiQuantidadePecPecaDuasTributacoes(1, 1, 900, valor, valor, 1, 55, 1, 4.5);
        EXPECT_DOUBLE_EQ(saldo(valor), 0.5);
    }
    EXPECT_DOUBLE_EQ(Consulta(db, QStringLiteral("select QTDE_SALDO from PEC_PECA_DUAS_TRIBUTACOES "
                                                 "where SERIE_NOTA_FISCAL = '1'"), {}).toDouble(),
                     7);
}

// Open workshop attendances of a salesperson, by the attendance's origin.
TEST_F(SqlValoresServidor, OpenAttendanceIsFoundByItsOrigin)
{
    AlargaColuna("OFI_ATENDIMENTO", "ORIGEM");
    aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 6, 15));
    int contato = 100;
    for (const QString &origem : Valores()) {
        SCOPED_TRACE(origem.toStdString());
        ++contato;
        Executa(db, QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, VENDEDOR, "
                                   "CLIENTE_EMISSAO_NF, DTA_VALIDADE) values (1, 1, ?, ?, 0, 15, 200, "
                                   "'2025-06-01 10:00:00')"),
                {contato, origem});
        QString contatos;
        EXPECT_TRUE(servidor->PossuiAtendimentoAberto(1, 1, 15, origem, contatos, 200));
        EXPECT_EQ(contatos, QString::number(contato));
    }
}

// Contacts a user has open on a day, counted with one more origin.
TEST_F(SqlValoresServidor, OpenContactsOfTheDayCountTheOrigin)
{
    AlargaColuna("CAC_CONTATO", "ORIGEM");
    const rtl::TDateTime dia = rtl::EncodeDate(2025, 6, 16);
    int contato = 100;
    for (const QString &origem : Valores()) {
        SCOPED_TRACE(origem.toStdString());
        ++contato;
        Executa(db, QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM, USUARIO_ENCAMINHADO, "
                                   "DTA_CONTATO, SITUACAO) values (1, 1, ?, ?, ?, '2025-06-16 09:30:00', 'A')"),
                {contato, origem, contato});
        EXPECT_EQ(servidor->ContatosAbertosUsuarioDia(contato, origem, dia + rtl::EncodeTime(14, 0, 0, 0)), 1);
        EXPECT_EQ(servidor->ContatosAbertosUsuarioDia(contato, QStringLiteral("X"), dia), 0);
    }
}

// The log-in stores the station's address on the user.
TEST_F(SqlValoresServidor, LoginStoresTheAddressAsTyped)
{
    db.exec(QStringLiteral("insert into GER_USUARIO (USUARIO, IP) values (7, '10.0.0.1')"));
    db.exec(QStringLiteral("insert into GER_USUARIO (USUARIO, IP) values (8, '10.0.0.2')"));
    for (const QString &ip : Valores()) {
        SCOPED_TRACE(ip.toStdString());
        QString ramal, modalidade, tipoMarca;
        int vendedor = 0, departamento = 0, mecanico = 0;
        servidor->AtualizaVarLogin(7, 1, 1, ip, ramal, modalidade, tipoMarca, vendedor, departamento, mecanico);
        EXPECT_EQ(db.scalar(QStringLiteral("select IP from GER_USUARIO where USUARIO = 7")).toString(), ip);
    }
    EXPECT_EQ(db.scalar(QStringLiteral("select IP from GER_USUARIO where USUARIO = 8")).toString(), "10.0.0.2");
}

// Billing another customer: the order's cash payment form is found by its
// service type.
TEST_F(SqlValoresServidor, BillingAnotherCustomerFindsTheServiceTypeOfThePayment)
{
    AlargaColuna("OFI_FORMA_PAGAMENTO_OS", "TIPO_SERVICO_OS");
    db.exec("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, 7, 10)");
    db.exec("insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO) values (1, 1, 'A')");
    int os = 50;
    for (const QString &tipo : Valores()) {
        SCOPED_TRACE(tipo.toStdString());
        ++os;
        Executa(db, QStringLiteral("insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, CONDICAO, "
                                   "TIPO_SERVICO_OS) values (1, 1, ?, 1, ?)"),
                {os, tipo});
        // A cash payment to customer 20 with no approval asked yet: 1.
        EXPECT_EQ(servidor->ValidaClienteFaturamento(1, 1, 7, os, 20, tipo), 1);
        EXPECT_EQ(servidor->ValidaClienteFaturamento(1, 1, 7, os, 20, QStringLiteral("Z")), 0);
    }
}
