// The consolidation's whole road for a term condition: the invoice validated
// and consolidated with the real stock posting and financial integration
// installed, its titles written, and a refusal anywhere leaving nothing of
// the consolidation behind.
#include "framework/udmConexao.h"
#include "postagens_apoio.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Invoice 1001 of client (or supplier) 500 with one item of 1000.00 without
// taxes and condition 10 of 1000.00 under its financial operation 88; the
// condition's days and shares are each test's.
class PostagensFinanceiro : public PostagensInstaladas
{
protected:
    void SetUp() override
    {
        PostagensInstaladas::SetUp();
        nota.Cabecalho["CONTATO"] = "70";
        nota.Cabecalho["DEPARTAMENTO"] = "4";
        nota.AdicionaItem(1000);
        nota.Extras << "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (500, 'CLIENTE', 'J')"
                    << "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO)"
                       " values (1, 1, 4, 'P')"
                    << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
                       " values (1, 10, 'F', 'A PRAZO')"
                    << "insert into FIN_PARAMETRO (EMPRESA, REVENDA, TITPAGAR_CONSIDERA_CALENDARIO,"
                       " NAOGERAR_TITPAGAR_MENOR_DTPROC) values (1, 1, 'N', 'N')"
                    << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR,"
                       " CONDICAO, VAL_OPERACAO_CONDICAO) values (1, 1, 88, 1, 10, 1000.00)"
                    << "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL,"
                       " VAL_ESTOQUE) values (1, 1, 101, 5, 50.00)";
    }
    // The condition's installments: days and share of each.
    void Parcelas(std::initializer_list<std::pair<int, double>> parcelas)
    {
        for (const auto &[dias, percentual] : parcelas)
            nota.Extras << QStringLiteral("insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS,"
                                          " PERAMORTIZA) values (1, 10, %1, %2)")
                               .arg(QString::number(dias), Num(percentual));
    }
    // The titles: type, number, installment, client, amount, due date,
    // operations and status.
    QStringList Titulos()
    {
        return Linhas(QStringLiteral("select TIPO, TITULO, DUPLICATA, CLIENTE, VAL_TITULO, DTA_VENCIMENTO,"
                                     " OPERACAO, FATOPERACAO, STATUS from FIN_TITULO"
                                     " order by TITULO, DUPLICATA"));
    }
    // Copies invoice 1001 (header and items) as another number, with the
    // columns given replaced.
    void CopiaNota(int numero, const QMap<QString, QString> &trocas)
    {
        QMap<QString, QString> t = trocas;
        t.insert(QStringLiteral("NUMERO_NOTA_FISCAL"), QString::number(numero));
        for (const char *tabela : {"FAT_MOVIMENTO_CAPA", "FAT_MOVIMENTO_ITEM"}) {
            QSqlQuery q(db.database());
            ASSERT_TRUE(q.exec(QStringLiteral("select * from %1").arg(QLatin1String(tabela))));
            QStringList colunas, valores;
            for (int i = 0; i < q.record().count(); ++i) {
                const QString c = q.record().fieldName(i);
                colunas << c;
                valores << t.value(c, c);
            }
            db.exec(QStringLiteral("insert into %1 (%2) select %3 from %1 where NUMERO_NOTA_FISCAL = 1001")
                        .arg(QLatin1String(tabela), colunas.join(QLatin1Char(',')),
                             valores.join(QLatin1Char(','))));
        }
    }
};

class PostagensFinanceiroVenda : public PostagensFinanceiro
{
protected:
    void SetUp() override
    {
        PostagensFinanceiro::SetUp();
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 2, 14));
        nota.TipoTransacao["TIPO"] = Txt("S");
        nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt("2025-02-14");
        nota.Cabecalho["DTA_DOCUMENTO"] = Txt("2025-02-14");
        Parcelas({{30, 30}, {60, 30}, {90, 40}});
    }
};

} // namespace

TEST_F(PostagensFinanceiroVenda, VendaAPrazoViraTresTitulos)
{
    nota.Grava(db);
    const bool ok = Valida();
    EXPECT_TRUE(ok) << callback.Recebidas.join('|').toStdString();
    EXPECT_TRUE(Erros().isEmpty()) << Erros().join('|').toStdString();
    EXPECT_EQ(Status(), QStringLiteral("F"));
    EXPECT_FALSE(conexao->EmTransacao());
    EXPECT_EQ(Titulos(), QStringList({"CR|1001|01|500|300|2025-03-16|77|88|EM",
                                      "CR|1001|02|500|300|2025-04-15|77|88|EM",
                                      "CR|1001|03|500|400|2025-05-15|77|88|EM"}));
    EXPECT_EQ(Coluna(QStringLiteral("select QTD_CONTABIL from PEC_ITEM_REVENDA")).toDouble(), 4.0);
}

// A second sale of the same client after the first: titles of its own
// number, the first's untouched.
TEST_F(PostagensFinanceiroVenda, SegundaNotaNaoMexeNosTitulosDaPrimeira)
{
    nota.Grava(db);
    ASSERT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    const QStringList primeira = Titulos();
    ASSERT_EQ(primeira.size(), 3);
    CopiaNota(1002, {{"STATUS", "'A'"}, {"CALCULADO", "'N'"}, {"OPERACAO", "78"}, {"FATOPERACAO", "89"}});
    db.exec(QStringLiteral("insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
                           " VAL_OPERACAO_CONDICAO) values (1, 1, 89, 1, 10, 1000.00)"));
    DataPacket chave = NotaEntradaFixture::PacoteChave(1002);
    EXPECT_TRUE(Valida(&chave)) << callback.Recebidas.join('|').toStdString();
    EXPECT_TRUE(Erros().isEmpty()) << Erros().join('|').toStdString();
    EXPECT_EQ(Titulos(), primeira + QStringList({"CR|1002|01|500|300|2025-03-16|78|89|EM",
                                                 "CR|1002|02|500|300|2025-04-15|78|89|EM",
                                                 "CR|1002|03|500|400|2025-05-15|78|89|EM"}));
    EXPECT_EQ(Coluna(QStringLiteral("select QTD_CONTABIL from PEC_ITEM_REVENDA")).toDouble(), 3.0);
}

// A cash condition beside the term one, on no open box: the cash posting's
// refusal, then the integration's error, and nothing of the consolidation
// left (the term titles written before it included).
TEST_F(PostagensFinanceiroVenda, CondicaoAVistaRecusadaNadaFica)
{
    nota.Extras << "update FAT_OPERACAO_CONDICAO set VAL_OPERACAO_CONDICAO = 700.00"
                << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
                   " values (1, 11, 'C', 'A VISTA')"
                << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR,"
                   " CONDICAO, VAL_OPERACAO_CONDICAO) values (1, 1, 88, 2, 11, 300.00)";
    nota.Grava(db);
    const QStringList estoque = Estoque();
    Valida();
    EXPECT_TRUE(erro);
    EXPECT_EQ(Erros(), QStringList({QStringLiteral("mtError#$#[Erro 2069] Operação que envolve Caixa. Caixa [] "
                                                   "tem que estar aberto."),
                                    QString::fromUtf8(kErro2114)}))
        << Erros().join('|').toStdString();
    EXPECT_EQ(Status(), QStringLiteral("A"));
    EXPECT_EQ(Estoque(), estoque);
    EXPECT_EQ(Coluna(QStringLiteral("select count(*) from FIN_TITULO")).toInt(), 0);
    EXPECT_FALSE(conexao->EmTransacao());
}

// The same sale with its cash condition on box 1, a non-operational box whose
// day of 14/02/2025 is open: it commits with its cash posting.
TEST_F(PostagensFinanceiroVenda, CondicaoAVistaNoCaixaAbertoGravaOLancamento)
{
    nota.Extras << "update FAT_OPERACAO_CONDICAO set VAL_OPERACAO_CONDICAO = 700.00"
                << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
                   " values (1, 11, 'C', 'A VISTA')"
                << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR,"
                   " CONDICAO, VAL_OPERACAO_CONDICAO, CAIXA) values (1, 1, 88, 2, 11, 300.00, 1)"
                << "insert into FIN_CAIXA (EMPRESA, REVENDA, CAIXA, DES_CAIXA, OPERACIONAL)"
                   " values (1, 1, 1, 'CAIXA', 'N')"
                << "insert into FIN_SALDO_CAIXA (EMPRESA, REVENDA, CAIXA, DTA_SALDO, VAL_SALDO, DIA_ENCERRADO)"
                   " values (1, 1, 1, '2025-02-14', 0, 'N')";
    nota.Grava(db);
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_TRUE(Erros().isEmpty()) << Erros().join('|').toStdString();
    EXPECT_EQ(Status(), QStringLiteral("F"));
    EXPECT_EQ(Linhas(QStringLiteral("select TIPO, DUPLICATA, CLIENTE, VAL_TITULO, DTA_EMISSAO, PAGAR_RECEBER, STATUS,"
                                    " CAIXA, CONDICAO, OPERACAO from FIN_TITULO where TIPO = 'CX'")),
              QStringList({"CX|00|500|300|2025-02-14|R|PT|1|11|77"}));
    EXPECT_EQ(Coluna(QStringLiteral("select count(*) from FIN_TITULO where TIPO = 'CR'")).toInt(), 3);
    EXPECT_FALSE(conexao->EmTransacao());
}

// A title of the operation from the manufacturer's billing: the invoice is
// consolidated without being integrated.
TEST_F(PostagensFinanceiroVenda, TituloDoFaturamentoDaFabricaDispensaAIntegracao)
{
    nota.Extras << "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, "
                   "OPERACAO, SITUACAO_FAT_FABRICA) values (1, 1, 9, '1', 500, 'PG', 77, 'A')";
    nota.Grava(db);
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_TRUE(Erros().isEmpty()) << Erros().join('|').toStdString();
    EXPECT_EQ(Status(), QStringLiteral("F"));
    EXPECT_EQ(Coluna(QStringLiteral("select count(*) from FIN_TITULO")).toInt(), 1);
}

class PostagensFinanceiroEntrada : public PostagensFinanceiro
{
protected:
    void SetUp() override
    {
        PostagensFinanceiro::SetUp();
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 3, 10));
        nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt("2025-03-10");
        nota.Cabecalho["DTA_DOCUMENTO"] = Txt("2025-03-06");
        Parcelas({{30, 50}, {60, 50}});
    }
    QStringList TitulosPagar()
    {
        return Linhas(QStringLiteral("select TIPO, TITULO, DUPLICATA, CLIENTE, VAL_TITULO, DTA_VENCIMENTO,"
                                     " PAGAR_RECEBER, HISTORICO from FIN_TITULO order by TITULO, DUPLICATA"));
    }
    const QStringList esperados{
        "CP|1001|01|500|500|2025-04-05|P|LANCAMENTO REF. NOTA(S) FISCAL(IS) : 1001 OPERACAO: 88",
        "CP|1001|02|500|500|2025-05-05|P|LANCAMENTO REF. NOTA(S) FISCAL(IS) : 1001 OPERACAO: 88"};
};

TEST_F(PostagensFinanceiroEntrada, CompraAPrazoViraDoisTitulosAPagar)
{
    nota.Grava(db);
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_TRUE(Erros().isEmpty()) << Erros().join('|').toStdString();
    EXPECT_EQ(Status(), QStringLiteral("F"));
    EXPECT_EQ(TitulosPagar(), esperados);
    EXPECT_EQ(Coluna(QStringLiteral("select QTD_CONTABIL from PEC_ITEM_REVENDA")).toDouble(), 6.0);
}

// The database refuses the second installment: nothing of the consolidation
// is left, and once the refusal is gone the same invoice consolidates.
TEST_F(PostagensFinanceiroEntrada, ParcelaRecusadaDesfazTudo)
{
    nota.Grava(db);
    db.load({QStringLiteral("create exception E_PARCELA_TESTE 'parcela recusada pelo teste'"),
             QStringLiteral("create trigger T_PARCELA_TESTE for FIN_TITULO before insert as begin"
                            " if (new.DUPLICATA = '02') then exception E_PARCELA_TESTE; end")});
    const QStringList estoque = Estoque();
    Valida();
    EXPECT_TRUE(erro);
    EXPECT_EQ(Erros(), QStringList({QString::fromUtf8(kErro2114)})) << Erros().join('|').toStdString();
    EXPECT_EQ(Status(), QStringLiteral("A"));
    EXPECT_EQ(Estoque(), estoque);
    EXPECT_EQ(Coluna(QStringLiteral("select count(*) from FIN_TITULO")).toInt(), 0);
    EXPECT_FALSE(conexao->EmTransacao());

    db.exec(QStringLiteral("drop trigger T_PARCELA_TESTE"));
    callback.Recebidas.clear();
    erro = false;
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_EQ(Status(), QStringLiteral("F"));
    EXPECT_EQ(TitulosPagar(), esperados);
}
