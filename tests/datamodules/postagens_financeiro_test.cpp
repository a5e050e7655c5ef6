// The consolidation's whole road for a term condition: the invoice validated
// and consolidated with the real stock posting and financial integration
// installed, its titles written, and a refusal anywhere leaving nothing of
// the consolidation behind.
#include "finance/udmIntegracaoFinanceiraServer.h"
#include "framework/udmConexao.h"
#include "postagens_apoio.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <ostream>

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
            // Each record() call asks the engine again (a transaction of
            // its own): the columns are read once.
            const QSqlRecord registro = q.record();
            QStringList colunas, valores;
            for (int i = 0; i < registro.count(); ++i) {
                const QString c = registro.fieldName(i);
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
    // The engine's refusal reaches the user before the consolidation's error.
    ASSERT_EQ(Erros().size(), 2) << Erros().join('|').toStdString();
    EXPECT_TRUE(Erros()[0].startsWith(QStringLiteral("mtError#$#insert into FIN_TITULO: "))) << Erros()[0].toStdString();
    EXPECT_TRUE(Erros()[0].contains(QStringLiteral("parcela recusada pelo teste"))) << Erros()[0].toStdString();
    EXPECT_EQ(Erros()[1], QString::fromUtf8(kErro2114));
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

// A cancellation of the consolidated purchase that the database refuses
// (its payables cannot be deleted) fails and tells why.
TEST_F(PostagensFinanceiroEntrada, CancelamentoRecusadoDizPorque)
{
    nota.Grava(db);
    ASSERT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    ASSERT_EQ(Status(), QStringLiteral("F"));
    db.load({QStringLiteral("create exception E_EXCLUSAO_TESTE 'exclusão recusada pelo teste'"),
             QStringLiteral("create trigger T_EXCLUSAO_TESTE for FIN_TITULO before delete as begin"
                            " exception E_EXCLUSAO_TESTE; end")});
    TSQLConnection *c = conexao->SQLConnection;
    TDBXTransaction *t = c->BeginTransaction();
    callback.Recebidas.clear();
    const bool cancelado = postagens->FinanceiroServer()->IntegraFinanceiro(
        c, 1, 1, 88, "INTERBASE", "S", "C", "10/03/2025", &callback, 7, QString(), QString(), -1);
    c->RollbackFreeAndNil(t);
    EXPECT_FALSE(cancelado);
    ASSERT_EQ(Erros().size(), 1) << callback.Recebidas.join('|').toStdString();
    EXPECT_TRUE(Erros()[0].startsWith(QString::fromUtf8("mtError#$#Cancelamento da integração financeira da "
                                                        "operação [88] não efetuado: delete from FIN_TITULO: ")))
        << Erros()[0].toStdString();
    EXPECT_TRUE(Erros()[0].contains(QString::fromUtf8("exclusão recusada pelo teste"))) << Erros()[0].toStdString();
    EXPECT_EQ(TitulosPagar(), esperados);
}

// Lines, conditions and stock rows the postings would take as they come are
// refused before anything is written: every row of every table stays as it
// was, and the same database serves the next case.
TEST_F(PostagensFinanceiroEntrada, EntradaInconsistenteRecusadaSemNadaGravar)
{
    struct Caso
    {
        const char *nome;
        QStringList faz;
        QStringList desfaz;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"linha de quantidade negativa",
         {"update FAT_MOVIMENTO_ITEM set QUANTIDADE = -3"},
         {"update FAT_MOVIMENTO_ITEM set QUANTIDADE = 1"},
         "mtError#$#O item [101] da linha 1 tem quantidade negativa [-3].\r\nConsolidação não será executada!"},
        {"item sem estoque na revenda",
         {"delete from PEC_ITEM_REVENDA"},
         {"insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE)"
          " values (1, 1, 101, 5, 50.00)"},
         "mtError#$#O item [P101] não possui estoque cadastrado na revenda [1]: a entrada do item não seria "
         "movimentada.\r\nConsolidação não será executada!"},
        {"estoque só em outra revenda",
         {"update PEC_ITEM_REVENDA set REVENDA = 2"},
         {"update PEC_ITEM_REVENDA set REVENDA = 1"},
         "mtError#$#O item [P101] não possui estoque cadastrado na revenda [1]: a entrada do item não seria "
         "movimentada.\r\nConsolidação não será executada!"},
        {"condição de valor negativo",
         {"update FAT_OPERACAO_CONDICAO set VAL_OPERACAO_CONDICAO = -1000.00"},
         {"update FAT_OPERACAO_CONDICAO set VAL_OPERACAO_CONDICAO = 1000.00"},
         "mtError#$#Condição de pagamento [10] com valor negativo [-1.000,00]: os títulos seriam gravados com "
         "valor negativo.\r\nConsolidação não será executada!"},
        {"nota sem itens com total de mercadorias",
         {"delete from FAT_MOVIMENTO_ITEM"},
         {},
         "mtError#$#Nota fiscal sem itens: o total das mercadorias informado [1.000,00] não tem itens que o "
         "componham.\r\nConsolidação não será executada!"},
    };
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.load(c.faz);
        const QMap<QString, QStringList> antes = Banco();
        ASSERT_FALSE(antes.value(QStringLiteral("FAT_MOVIMENTO_CAPA")).isEmpty());
        callback.Recebidas.clear();
        erro = false;
        EXPECT_FALSE(Valida());
        EXPECT_TRUE(erro);
        EXPECT_EQ(Erros(), QStringList({QString::fromUtf8(c.mensagem)})) << Erros().join('|').toStdString();
        const QMap<QString, QStringList> depois = Banco();
        for (auto t = antes.cbegin(); t != antes.cend(); ++t)
            EXPECT_EQ(depois.value(t.key()), t.value()) << t.key().toStdString();
        EXPECT_EQ(Coluna(QStringLiteral("select count(*) from FIN_TITULO")).toInt(), 0);
        EXPECT_FALSE(conexao->EmTransacao());
        db.load(c.desfaz);
    }
}

// A series stored with blanks around it is the invoice's own: the invoice
// is found, posted and integrated under it.
TEST_F(PostagensFinanceiroEntrada, SerieComBrancosConsolida)
{
    nota.Serie = QStringLiteral(" A ");
    nota.Grava(db);
    EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
    EXPECT_FALSE(erro);
    EXPECT_TRUE(Erros().isEmpty()) << Erros().join('|').toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("select '[' || SERIE_NOTA_FISCAL || ']', STATUS from FAT_MOVIMENTO_CAPA")),
              QStringList({"[ A ]|F"}));
    EXPECT_EQ(Linhas(QStringLiteral("select distinct CALCULADO from FAT_MOVIMENTO_ITEM")), QStringList({"F"}));
    EXPECT_EQ(Coluna(QStringLiteral("select QTD_CONTABIL from PEC_ITEM_REVENDA")).toDouble(), 6.0);
    EXPECT_EQ(TitulosPagar(), esperados);
}

namespace {

// The purchase of PostagensFinanceiroEntrada, changed by `prepara` once it is
// recorded: a refusal (`mensagem`) leaves every table as it found it; an
// invoice the postings handle consolidates with the customer-warehouse rows
// and titles given.
struct CasoEntradaPostada
{
    const char *nome;
    QStringList prepara;
    const char *mensagem;  // empty: it consolidates
    QStringList armazem;   // PEC_ITEM_ARMAZEM: item, year, month, customer, quantity
    QStringList titulos;   // FIN_TITULO: type, installment, amount, side, collection kind
    // When given, the invoice's lines instead of its one line of item 101:
    // each of item 101, its quantity and CLIENTE_ARMAZEM (0: none), the
    // value of 1,000.00 split evenly.
    QVector<std::pair<double, int>> linhas = {};
};

void PrintTo(const CasoEntradaPostada &c, std::ostream *os) { *os << c.nome; }

class PostagensEntradaPostada : public PostagensFinanceiroEntrada,
                                public ::testing::WithParamInterface<CasoEntradaPostada>
{
};

const char *const kArmazem = "update FAT_TIPO_TRANSACAO set SUBTIPO_TRANSACAO = 'Z'";
const char *const kSemEstoque = "delete from PEC_ITEM_REVENDA";
const char *const kQuantidadeNegativa = "update FAT_MOVIMENTO_ITEM set QUANTIDADE = -3";
// The month row of PEC_ITEM_ARMAZEM of an item and customer in 2025 (the
// invoice enters on 10/03/2025).
QString LinhaArmazem(int item, int cliente, int mes, const char *quantidade)
{
    return QStringLiteral("insert into PEC_ITEM_ARMAZEM (EMPRESA, REVENDA, ITEM_ESTOQUE, CLIENTE_ARMAZEM, ANO, MES,"
                          " QUANTIDADE) values (1, 1, %1, %2, 2025, %3, %4)")
        .arg(item)
        .arg(cliente)
        .arg(mes)
        .arg(QLatin1String(quantidade));
}
// Public code 101 stands for stock item 201.
const QStringList kCodigoPublico{"insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB)"
                                 " values (1, 201, 'P201')",
                                 "insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) values (1, 201, 201)",
                                 "update PEC_ITEM_RELACAO set ITEM_ESTOQUE = 201 where ITEM_PUBLICO = 101"};
QStringList ComCodigoPublico(QStringList prepara)
{
    return prepara << kCodigoPublico;
}
const char *const kLinha1Negativa =
    "mtError#$#O item [101] da linha 1 tem quantidade negativa [-3].\r\nConsolidação não será executada!";
const char *const kLinha2Negativa =
    "mtError#$#O item [101] da linha 2 tem quantidade negativa [-3].\r\nConsolidação não será executada!";
// The purchase paid 1,400.00 by term and -400.00 by condition 14 of the
// payment type given.
QStringList CondicaoNegativa(const char *tipoPagto)
{
    return {"update FAT_OPERACAO_CONDICAO set VAL_OPERACAO_CONDICAO = 1400.00",
            QStringLiteral("insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
                           " values (1, 14, '%1', 'CONDICAO 14')")
                .arg(QLatin1String(tipoPagto)),
            "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
            " VAL_OPERACAO_CONDICAO) values (1, 1, 88, 2, 14, -400.00)"};
}
const QStringList kParcelas{"CP|01|500|P|S", "CP|02|500|P|S"};
const QStringList kParcelasComAdiantamento{"AD|00|400|P|P", "CP|01|700|P|S", "CP|02|700|P|S"};

} // namespace

TEST_P(PostagensEntradaPostada, ConsolidaOuRecusaSemNadaGravar)
{
    const CasoEntradaPostada &c = GetParam();
    if (!c.linhas.isEmpty()) {
        nota.Itens.clear();
        for (const auto &[quantidade, cliente] : c.linhas) {
            auto &linha = nota.AdicionaItem(1000.0 / c.linhas.size(), 101);
            linha["QUANTIDADE"] = Num(quantidade);
            if (cliente > 0)
                linha["CLIENTE_ARMAZEM"] = QString::number(cliente);
        }
    }
    nota.Grava(db);
    db.load(c.prepara);
    const QMap<QString, QStringList> antes = Banco();
    const bool ok = Valida();
    const QString mensagem = QString::fromUtf8(c.mensagem);
    if (mensagem.isEmpty()) {
        EXPECT_TRUE(ok) << callback.Recebidas.join('|').toStdString();
        EXPECT_FALSE(erro);
        EXPECT_TRUE(Erros().isEmpty()) << Erros().join('|').toStdString();
        EXPECT_EQ(Status(), QStringLiteral("F"));
        EXPECT_EQ(Linhas(QStringLiteral("select ITEM_ESTOQUE, ANO, MES, CLIENTE_ARMAZEM, QUANTIDADE"
                                        " from PEC_ITEM_ARMAZEM order by ITEM_ESTOQUE, CLIENTE_ARMAZEM, ANO, MES")),
                  c.armazem);
        EXPECT_EQ(Linhas(QStringLiteral("select TIPO, DUPLICATA, VAL_TITULO, PAGAR_RECEBER, TIPO_COBRANCA"
                                        " from FIN_TITULO order by TIPO, DUPLICATA")),
                  c.titulos);
    } else {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(erro);
        EXPECT_EQ(Erros(), QStringList({mensagem})) << Erros().join('|').toStdString();
        const QMap<QString, QStringList> depois = Banco();
        for (auto t = antes.cbegin(); t != antes.cend(); ++t)
            EXPECT_EQ(depois.value(t.key()), t.value()) << t.key().toStdString();
    }
    EXPECT_FALSE(conexao->EmTransacao());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, PostagensEntradaPostada,
    ::testing::Values(
        // The customer-warehouse entry moves no counter of the stock row:
        // the customer's month row is inserted, with the quantity's sign.
        CasoEntradaPostada{"ArmazemSemEstoqueNaRevenda", {kArmazem, kSemEstoque}, "",
                           {"101|2025|3|500|1"}, kParcelas},
        CasoEntradaPostada{"ArmazemDeQuantidadeNegativa", {kArmazem, kSemEstoque, kQuantidadeNegativa}, "",
                           {"101|2025|3|500|-3"}, kParcelas},
        // A negative line moves the customer's month row when there is one,
        // and the posting sets a row below 0.01 to 0: a line that would take
        // the row below zero is refused, one that leaves it at or above zero
        // consolidates. The row is that of the month of the entry, of the
        // line's customer (else the invoice's) and of the stock item a
        // public code stands for; without one the line is inserted as it is.
        CasoEntradaPostada{"ArmazemAbaixoDeZero", {kArmazem, LinhaArmazem(101, 500, 3, "1"), kQuantidadeNegativa},
                           kLinha1Negativa, {}, {}},
        CasoEntradaPostada{"ArmazemQueFicaEmZero", {kArmazem, LinhaArmazem(101, 500, 3, "3"), kQuantidadeNegativa},
                           "", {"101|2025|3|500|0"}, kParcelas},
        CasoEntradaPostada{"ArmazemQueFicaAcimaDeZero",
                           {kArmazem, LinhaArmazem(101, 500, 3, "5"), kQuantidadeNegativa}, "",
                           {"101|2025|3|500|2"}, kParcelas},
        CasoEntradaPostada{"ArmazemDeOutroMes", {kArmazem, LinhaArmazem(101, 500, 2, "1"), kQuantidadeNegativa}, "",
                           {"101|2025|2|500|1", "101|2025|3|500|-3"}, kParcelas},
        CasoEntradaPostada{"ArmazemDoClienteDaLinhaAbaixoDeZero", {kArmazem, LinhaArmazem(101, 15, 3, "1")},
                           kLinha1Negativa, {}, {}, {{-3, 15}}},
        CasoEntradaPostada{"ArmazemDeOutroCliente", {kArmazem, LinhaArmazem(101, 500, 3, "1")}, "",
                           {"101|2025|3|15|-3", "101|2025|3|500|1"}, kParcelas, {{-3, 15}}},
        CasoEntradaPostada{"ArmazemDoItemDeEstoqueAbaixoDeZero",
                           ComCodigoPublico({kArmazem, LinhaArmazem(201, 500, 3, "1"), kQuantidadeNegativa}),
                           kLinha1Negativa, {}, {}},
        CasoEntradaPostada{"ArmazemDoItemDeEstoqueAcimaDeZero",
                           ComCodigoPublico({kArmazem, LinhaArmazem(201, 500, 3, "5"), kQuantidadeNegativa}), "",
                           {"201|2025|3|500|2"}, kParcelas},
        // Lines of one item and customer move the row one after the other,
        // in an order the posting does not fix: refused when some order
        // would take the row below zero. Without a row the first line
        // posted inserts it.
        CasoEntradaPostada{"ArmazemDuasLinhasQueFicamAcimaDeZero", {kArmazem, LinhaArmazem(101, 500, 3, "4")}, "",
                           {"101|2025|3|500|2"}, kParcelas, {{-3, 0}, {1, 0}}},
        CasoEntradaPostada{"ArmazemDuasLinhasAbaixoDeZeroNumaOrdem", {kArmazem, LinhaArmazem(101, 500, 3, "1")},
                           kLinha2Negativa, {}, {}, {{5, 0}, {-3, 0}}},
        CasoEntradaPostada{"ArmazemSemLinhaDoMesDuasLinhasAcimaDeZero", {kArmazem}, "", {"101|2025|3|500|2"},
                           kParcelas, {{5, 0}, {-3, 0}}},
        CasoEntradaPostada{"ArmazemSemLinhaDoMesDuasLinhasAbaixoDeZero", {kArmazem}, kLinha1Negativa, {}, {},
                           {{-3, 0}, {1, 0}}},
        CasoEntradaPostada{"ArmazemSemLinhaDoMesDuasLinhasNegativas", {kArmazem}, kLinha1Negativa, {}, {},
                           {{-3, 0}, {-2, 0}}},
        // A negative advance becomes a payable advance, whichever of its
        // two spellings the condition's type has.
        CasoEntradaPostada{"AdiantamentoNegativoAD", CondicaoNegativa("AD"), "", {}, kParcelasComAdiantamento},
        CasoEntradaPostada{"AdiantamentoNegativoA", CondicaoNegativa("A"), "", {}, kParcelasComAdiantamento},
        CasoEntradaPostada{"CondicaoNegativaAPrazo", CondicaoNegativa("F"),
                           "mtError#$#Condição de pagamento [14] com valor negativo [-400,00]: os títulos seriam "
                           "gravados com valor negativo.\r\nConsolidação não será executada!",
                           {}, {}},
        CasoEntradaPostada{"CompraDeQuantidadeNegativa", {kQuantidadeNegativa},
                           "mtError#$#O item [101] da linha 1 tem quantidade negativa [-3].\r\nConsolidação não "
                           "será executada!",
                           {}, {}},
        CasoEntradaPostada{"CompraSemEstoqueNaRevenda", {kSemEstoque},
                           "mtError#$#O item [P101] não possui estoque cadastrado na revenda [1]: a entrada do item "
                           "não seria movimentada.\r\nConsolidação não será executada!",
                           {}, {}},
        // An invoice of a field attendance is posted by the workshop
        // transaction, which moves the stock row whatever the subtype.
        CasoEntradaPostada{"ArmazemDeAtendimentoDeCampoSemEstoque",
                           {kArmazem, kSemEstoque,
                            "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, TIPO_ATENDIMENTO)"
                            " values (1, 1, 70, 'R')"},
                           "mtError#$#O item [P101] não possui estoque cadastrado na revenda [1]: a entrada do item "
                           "não seria movimentada.\r\nConsolidação não será executada!",
                           {}, {}}),
    [](const ::testing::TestParamInfo<CasoEntradaPostada> &i) { return std::string(i.param.nome); });

// A check (nothing recorded) of a line of negative quantity is warned of
// what consolidating it would do and runs to its end, as the item passes
// let it; a customer-warehouse line is not warned, unless the customer's
// month row holds less than the line takes away.
TEST_F(PostagensFinanceiroEntrada, ConferenciaDeQuantidadeNegativaAvisaESegue)
{
    const QString aviso = QString::fromUtf8("mtWarning#$#O item [101] da linha 1 tem quantidade negativa [-3].\r\n"
                                            "Consolidação não será executada!");
    struct Passo
    {
        const char *nome;
        QStringList prepara;  // on top of the steps before
        bool avisa;
    };
    const Passo passos[] = {
        {"compra", {kQuantidadeNegativa}, true},
        {"armazém sem linha do mês", {kArmazem}, false},
        {"armazém com linha do mês de 1", {LinhaArmazem(101, 500, 3, "1")}, true},
    };
    args.GravarDados = false;
    nota.Grava(db);
    for (const Passo &p : passos) {
        SCOPED_TRACE(p.nome);
        db.load(p.prepara);
        callback.Recebidas.clear();
        EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
        EXPECT_FALSE(erro);
        EXPECT_EQ(callback.Recebidas, p.avisa ? QStringList({aviso}) : QStringList())
            << callback.Recebidas.join('|').toStdString();
        EXPECT_EQ(Status(), QStringLiteral("A"));
    }
    EXPECT_EQ(Linhas(QStringLiteral("select QUANTIDADE from PEC_ITEM_ARMAZEM")), QStringList({"1"}));
}
