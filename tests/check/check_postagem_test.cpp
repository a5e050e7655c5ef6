// The stock posting end to end, as the program reaches it: an entry of
// company 1, dealership 1 consolidated by the incoming-invoice validation
// through the postings the general modules install (the real parts module,
// the default companion libraries), later cancelled or deleted through the
// parts module's TransacionaNota inside a transaction the test opens, and
// then March 2025 checked through the main form.
//
// The entry E01 1001 / '1' / 1 (kind 'E', subtype 'N'), moved 10/03/2025,
// attendance 5 without attendance row, operation 77: item 101, 10 units
// costed 100.00 (90.00 without ICMS-retained), and item 102, 2.5 units costed
// 5.00 (0). Item 101 holds 4 units worth 40.00 (36.00), ORDEM_TRANSACAO 7, and
// opens March at 4 / 40.00; item 102 holds nothing. The consolidation runs on
// the stored row costs (ConsolidaNota alone, not the validation's
// recomputation).
#include "check_form_apoio.h"

#include "datamodules/PostagensNotaEntradaModulos.h"
#include "server/val_fixture.h"
#include "stock/udmPecaServer.h"

#include "platform/data/DBClient.h"
#include "platform/rtl/DateTime.h"
#include "check_mensagens.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class EntradaPostada : public ValidacaoNotaFirebird
{
public:
    void TestBody() override {}
    using ValidacaoNotaFirebird::db;
    using ValidacaoNotaFirebird::callback;

    // The session and the invoice written. `devolucao`: E01 returns part of
    // the February sale 500 (operation 600, S/N) instead of a purchase.
    // `titulo`: the factory-billing title of operation 77 that makes the
    // consolidation skip the financial step.
    void Inicia(bool devolucao = false, bool titulo = true)
    {
        SetUp();
        ativo = true;
        conexao->CriaServidor();
        // Made as the general modules make it, once the connection exists:
        // the parts module binds its own data sets to it.
        postagens = std::make_shared<TPostagensNotaEntradaModulos>();
        geralAnterior = dmGeralServer;
        dmGeralServer = servidor.get();
        postagens->PecaServer()->sPbPastaIntegraPecas = pasta.path();
        servidor->SetPostagensNotaEntrada(postagens);
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 3, 20));
        aplicacao.SetUsuario(7);
        args.GravarDados = true;

        nota.TipoTransacao["SUBTIPO_TRANSACAO"] = Txt(devolucao ? "D" : "N");
        nota.Cabecalho["STATUS"] = Txt("A");
        nota.Cabecalho["OPERACAO"] = "77";
        nota.Cabecalho["FATOPERACAO"] = "88";
        nota.Cabecalho["CONTATO"] = "5";
        nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt("2025-03-10 09:00:00");
        NotaEntradaFixture::Colunas &i101 = nota.AdicionaItem(100, 101);
        i101["QUANTIDADE"] = "10";
        i101["VAL_CUSTO_MEDIO"] = "100.00";
        i101["VAL_CUSTO_MEDIO_SEM_ICMSRET"] = "90.00";
        NotaEntradaFixture::Colunas &i102 = nota.AdicionaItem(5, 102);
        i102["QUANTIDADE"] = "2.5";
        i102["VAL_CUSTO_MEDIO"] = "5.00";
        i102["VAL_CUSTO_MEDIO_SEM_ICMSRET"] = "0";
        if (devolucao) {
            nota.Cabecalho["FATOPERACAO_ORIGINAL"] = "600";
            nota.Extras << "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S51', 'S', 'N')"
                        << "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                           "TIPO_TRANSACAO, CONTADOR, DTA_ENTRADA_SAIDA, FATOPERACAO, STATUS) "
                           "values (1, 1, 500, '1', 'S51', 1, '2025-02-10 10:00:00', 600, 'F')";
        }
        if (titulo)
            nota.Extras << "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, OPERACAO, "
                           "SITUACAO_FAT_FABRICA) values (1, 1, 9, '1', 500, 'PG', 77, 'A')";
        nota.Extras << "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE, "
                       "VAL_ESTOQUE_SEM_ICMSRET, ORDEM_TRANSACAO) values (1, 1, 101, 4, 40.00, 36.00, 7)"
                    << "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE, "
                       "VAL_ESTOQUE_SEM_ICMSRET, ORDEM_TRANSACAO) values (1, 1, 102, 0, 0, 0, 0)"
                    << "insert into PEC_ESTOQUEINICIAL (EMPRESA, REVENDA, ANO, MES, ITEM_ESTOQUE, QTD_CONTABIL, "
                       "VAL_ESTOQUE) values (1, 1, 2025, 3, 101, 4, 40.00)";
        nota.Grava(db);
    }

    // The invoice of series `serie` consolidated as the validation ends.
    void Consolida(const QString &serie = QStringLiteral("1"))
    {
        callback.Recebidas.clear();
        nota.Serie = serie;
        auto v = Configurada();
        v->ConsolidaNota();
    }

    // The stock posting's call on the consolidated invoice, inside a
    // transaction the test opens; committed when it succeeds.
    int Transaciona(const QString &acao)
    {
        EXPECT_TRUE(conexao->IniciaTransacao());
        TdmPecaServer *modulo = postagens->PecaServer();
        const int r = modulo->TransacionaNota(conexao->SQLConnection, 1, 1, 1001, QStringLiteral("1"),
                                              QStringLiteral("E01"), 1, QStringLiteral("INTERBASE"), acao,
                                              QStringLiteral("20/03/2025 10:00:00"), &callback,
                                              QStringLiteral("null"), true);
        if (r == 0)
            EXPECT_TRUE(conexao->ComitaTransacao());
        else
            conexao->RollbackTransacao();
        return r;
    }
    QString MensagemEstoque() const { return postagens->PecaServer()->sPbMensagemErro; }

    void Encerra()
    {
        if (!ativo)
            return;
        ativo = false;
        servidor->SetPostagensNotaEntrada(nullptr);
        postagens.reset();
        dmGeralServer = geralAnterior;
        TearDown();
    }

    QVariant Valor(const QString &sql) { return db.scalar(sql); }
    QString Texto(const QString &sql) { return Valor(sql).toString().trimmed(); }
    // QTD_CONTABIL, VAL_ESTOQUE, VAL_ESTOQUE_SEM_ICMSRET and ORDEM_TRANSACAO.
    std::vector<double> Contadores(int item)
    {
        std::vector<double> v;
        for (const char *c : {"QTD_CONTABIL", "VAL_ESTOQUE", "VAL_ESTOQUE_SEM_ICMSRET", "ORDEM_TRANSACAO"})
            v.push_back(Valor(QStringLiteral("select %1 from PEC_ITEM_REVENDA where EMPRESA = 1 and REVENDA = 1 "
                                             "and ITEM_ESTOQUE = %2")
                                  .arg(QLatin1String(c), QString::number(item)))
                            .toDouble());
        return v;
    }
    // April's opening of an item as quantity and value; empty without a row.
    std::vector<double> Abril(int item)
    {
        const QString onde = QStringLiteral(" from PEC_ESTOQUEINICIAL where EMPRESA = 1 and REVENDA = 1 and ANO = 2025 "
                                            "and MES = 4 and ITEM_ESTOQUE = ")
                             + QString::number(item);
        if (Valor(QStringLiteral("select count(*)") + onde).toInt() == 0)
            return {};
        return {Valor(QStringLiteral("select QTD_CONTABIL") + onde).toDouble(),
                Valor(QStringLiteral("select VAL_ESTOQUE") + onde).toDouble()};
    }
    QString Status() { return Texto("select STATUS from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 1001"); }
    QString Calculados()
    {
        QStringList c;
        for (int ordem : {1, 2})
            c << Texto(QStringLiteral("select CALCULADO from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = 1001 "
                                      "and SERIE_NOTA_FISCAL = '1' and ORDEM = %1")
                           .arg(ordem));
        return c.join(QLatin1Char(' '));
    }
    QString IntegraPecas() const
    {
        QFile f(pasta.filePath(QStringLiteral("integrapecas.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    std::shared_ptr<TPostagensNotaEntradaModulos> postagens;
    QTemporaryDir pasta;
    TdmGeralServer *geralAnterior = nullptr;
    bool ativo = false;
};

// The form started as the program starts it, pointed at the posted database.
class CheckPostagem : public TesteFormCenario
{
protected:
    // The postings' session goes first: the form's modules are the
    // process's once it has ended.
    void TearDown() override
    {
        entrada.Encerra();
        TesteFormCenario::TearDown();
    }

    // The session ended and both checks of March run; the rows of each,
    // keyed by item (an empty map with the no-divergence message).
    void Verifica(cenario::Linhas &quantidades, cenario::Linhas &custo)
    {
        entrada.Encerra();
        EscreveConexao(entrada.db.path());
        Abre();
        for (int tipo : {0, 1}) {
            SCOPED_TRACE(tipo);
            dialogs->Clear();
            Executa(QStringLiteral("1"), QStringLiteral("1"), QDate(2025, 3, 1), tipo);
            cenario::Linhas l = Linhas(tipo == 0 ? cenario::ColunasQuantidades() : cenario::ColunasCusto());
            if (l.empty()) {
                EXPECT_EQ(dialogs->Messages(), QStringList{kSemDivergencias});
            } else {
                EXPECT_TRUE(dialogs->Calls().empty()) << dialogs->Messages().join(QLatin1Char('|')).toStdString();
            }
            (tipo == 0 ? quantidades : custo) = l;
        }
    }
    cenario::Linhas Linhas(const QStringList &colunas)
    {
        cenario::Linhas l;
        TClientDataSet *cds = frm->ResultadoConsulta();
        if (!cds)
            return l;
        for (cds->First(); !cds->Eof(); cds->Next()) {
            std::vector<double> v;
            for (int i = colunas.indexOf(QStringLiteral("ITEM_ESTOQUE")) + 1; i < colunas.size(); ++i)
                v.push_back(cds->FieldByName(colunas[i])->AsFloat());
            l[cds->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger()] = v;
        }
        return l;
    }
    void ConsolidadaSemErro()
    {
        entrada.Consolida();
        EXPECT_TRUE(entrada.callback.Recebidas.filter(QStringLiteral("mtError")).isEmpty())
            << entrada.callback.Recebidas.join('|').toStdString();
    }

    EntradaPostada entrada;
    ui::ScopedDialogService dialogosForm{dialogs};
};

const std::vector<double> kAntes101 = {4, 40, 36, 7};
const std::vector<double> kAntes102 = {0, 0, 0, 0};

} // namespace

TEST_F(CheckPostagem, CompraConsolidadaMoveOsContadoresEFechaAbril)
{
    entrada.Inicia();
    ConsolidadaSemErro();
    EXPECT_EQ(entrada.Status(), QStringLiteral("F"));
    EXPECT_EQ(entrada.Calculados(), QStringLiteral("F F"));
    EXPECT_DOUBLE_EQ(entrada.Valor("select TOT_CUSTO_MEDIO from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 1001")
                         .toDouble(), 105.0);
    EXPECT_EQ(entrada.Contadores(101), (std::vector<double>{14, 140, 126, 8}));
    EXPECT_EQ(entrada.Contadores(102), (std::vector<double>{2.5, 5, 0.01, 1}));
    EXPECT_EQ(entrada.Abril(101), (std::vector<double>{14, 140}));
    EXPECT_EQ(entrada.Abril(102), (std::vector<double>{2.5, 5}));

    // The cost check counts only returns among the entries: the purchase
    // shows as exactly its own quantity and cost.
    cenario::Linhas quantidades, custo;
    Verifica(quantidades, custo);
    EXPECT_TRUE(quantidades.empty());
    const cenario::Linhas esperado = {{101, {4, 14, 10, 140, 40, 100}}, {102, {0, 2.5, 2.5, 5, 0, 5}}};
    EXPECT_EQ(custo, esperado);
}

TEST_F(CheckPostagem, DevolucaoConsolidadaNaoDeixaDivergencias)
{
    entrada.Inicia(true);
    ConsolidadaSemErro();
    EXPECT_EQ(entrada.Status(), QStringLiteral("F"));
    cenario::Linhas quantidades, custo;
    Verifica(quantidades, custo);
    EXPECT_TRUE(quantidades.empty());
    EXPECT_TRUE(custo.empty());
}

// Without the factory-billing title the financial integration runs: an
// entry without payment conditions has no title to write and is consolidated
// as with it; one whose conditions point to a payment condition that is not
// registered is refused, and then nothing of the invoice stays written: no
// invoice is left consolidated without its counters moved, nor counters
// moved without it.
TEST_F(CheckPostagem, SemTituloDeFaturamentoAIntegracaoFinanceiraDecide)
{
    entrada.Inicia(false, false);
    entrada.db.exec(QStringLiteral("insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO) values (1, 1, 88)"));
    entrada.Consolida();
    const QStringList erros = entrada.callback.Recebidas.filter(QStringLiteral("mtError"));
    ASSERT_EQ(erros.size(), 2) << entrada.callback.Recebidas.join('|').toStdString();
    EXPECT_TRUE(erros[0].startsWith(QStringLiteral("mtError#$#Nota fiscal da operação [88]"))) << erros[0].toStdString();
    EXPECT_EQ(erros[1], QStringLiteral("mtError#$#[Erro 2114] Erro na Chamada à Integração Financeira."));
    EXPECT_EQ(entrada.Status(), QStringLiteral("A"));
    EXPECT_EQ(entrada.Calculados(), QStringLiteral("N N"));
    EXPECT_EQ(entrada.Contadores(101), kAntes101);
    EXPECT_EQ(entrada.Contadores(102), kAntes102);
    EXPECT_TRUE(entrada.Abril(101).empty());

    entrada.db.exec(QStringLiteral("delete from FAT_OPERACAO_CONDICAO"));
    ConsolidadaSemErro();
    EXPECT_EQ(entrada.Status(), QStringLiteral("F"));
    EXPECT_EQ(entrada.Contadores(101), (std::vector<double>{14, 140, 126, 8}));
}

TEST_F(CheckPostagem, ItemRecusadoPeloBancoDesfazTudo)
{
    entrada.Inicia();
    entrada.db.load({QStringLiteral("create exception E_ITEM_TESTE 'item 102 recusado pelo teste'"),
                     QStringLiteral("create trigger T_ITEM_TESTE for PEC_ITEM_REVENDA before update as "
                                    "begin if (new.ITEM_ESTOQUE = 102) then exception E_ITEM_TESTE; end")});
    entrada.Consolida();
    const QStringList erros = entrada.callback.Recebidas.filter(QStringLiteral("mtError"));
    ASSERT_EQ(erros.size(), 2) << entrada.callback.Recebidas.join('|').toStdString();
    EXPECT_TRUE(erros[0].startsWith(QStringLiteral("mtError#$#"))) << erros[0].toStdString();
    EXPECT_TRUE(erros[0].contains(QStringLiteral("item 102 recusado pelo teste"))) << erros[0].toStdString();
    EXPECT_EQ(erros[1], QStringLiteral("mtError#$#[Erro 2113] Erro na Chamada à Transaciona Nota."));
    EXPECT_EQ(entrada.Status(), QStringLiteral("A"));
    EXPECT_EQ(entrada.Calculados(), QStringLiteral("N N"));
    EXPECT_EQ(entrada.Contadores(101), kAntes101);
    // The failure file ends with the refused statement.
    const QString ultima = entrada.IntegraPecas().trimmed().split(QStringLiteral("\r\n")).last();
    EXPECT_TRUE(ultima.startsWith(QStringLiteral("sdsTrNF03: UPDATE PEC_ITEM_REVENDA"))) << ultima.toStdString();
    EXPECT_TRUE(ultima.endsWith(QStringLiteral("AND ITEM_ESTOQUE = 102"))) << ultima.toStdString();
}

TEST_F(CheckPostagem, CancelamentoDevolveOsContadoresEFechaAbrilSemANota)
{
    entrada.Inicia();
    ConsolidadaSemErro();
    EXPECT_EQ(entrada.Transaciona(QStringLiteral("C")), 0) << entrada.MensagemEstoque().toStdString();
    EXPECT_EQ(entrada.Status(), QStringLiteral("C"));
    EXPECT_EQ(entrada.Contadores(101), (std::vector<double>{4, 40, 36, 9}));
    EXPECT_EQ(entrada.Contadores(102), (std::vector<double>{0, 0, 0, 2}));
    EXPECT_EQ(entrada.Abril(101), (std::vector<double>{4, 40}));
    EXPECT_EQ(entrada.Abril(102), (std::vector<double>{0, 0}));

    cenario::Linhas quantidades, custo;
    Verifica(quantidades, custo);
    EXPECT_TRUE(quantidades.empty());
    EXPECT_TRUE(custo.empty());
}

TEST_F(CheckPostagem, CancelamentoRecusadoPeloEstoqueNadaMuda)
{
    entrada.Inicia();
    ConsolidadaSemErro();
    entrada.db.exec(QStringLiteral("update PEC_ITEM_REVENDA set QTD_NEGOCIACAO = 10 where ITEM_ESTOQUE = 101"));
    EXPECT_EQ(entrada.Transaciona(QStringLiteral("C")), 1);
    EXPECT_EQ(entrada.MensagemEstoque(),
              QStringLiteral("Quantidade em Estoque do Item [P101] não permite Cancelamento/Exclusão."));
    EXPECT_EQ(entrada.Status(), QStringLiteral("F"));
    EXPECT_EQ(entrada.Contadores(101), (std::vector<double>{14, 140, 126, 8}));
    EXPECT_EQ(entrada.Abril(101), (std::vector<double>{14, 140}));
}

// A deletion closes its items again, as a posting or a cancellation does:
// April opens without the deleted entry, and neither check finds anything in
// March.
TEST_F(CheckPostagem, ExclusaoDevolveOsContadoresEApagaANota)
{
    entrada.Inicia();
    ConsolidadaSemErro();
    EXPECT_EQ(entrada.Transaciona(QStringLiteral("E")), 0) << entrada.MensagemEstoque().toStdString();
    EXPECT_EQ(entrada.Valor("select count(*) from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 1001").toInt(), 0);
    EXPECT_EQ(entrada.Valor("select count(*) from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = 1001").toInt(), 0);
    EXPECT_EQ(entrada.Contadores(101), (std::vector<double>{4, 40, 36, 9}));
    EXPECT_EQ(entrada.Contadores(102), (std::vector<double>{0, 0, 0, 2}));
    EXPECT_EQ(entrada.Abril(101), (std::vector<double>{4, 40}));
    EXPECT_EQ(entrada.Abril(102), (std::vector<double>{0, 0}));

    cenario::Linhas quantidades, custo;
    Verifica(quantidades, custo);
    EXPECT_TRUE(quantidades.empty());
    EXPECT_TRUE(custo.empty());
}

TEST_F(CheckPostagem, SegundaNotaSomaAosContadores)
{
    entrada.Inicia();
    ConsolidadaSemErro();
    // The same entry again under series '2'.
    QStringList sql{QStringLiteral(
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, STATUS, OPERACAO, FATOPERACAO, CONTATO, CLIENTE, UF_CLIENTE, CALCULAR_IPI, TOT_IPI, TOT_MERCADORIA, "
        "DTA_ENTRADA_SAIDA) values (1, 1, 1001, '2', 'E01', 1, 'A', 77, 89, 5, 500, 'SP', 'N', 0, 105, "
        "'2025-03-10 09:00:00')")};
    for (const char *linha : {"1, 101, 10, 100.00, 90.00", "2, 102, 2.5, 5.00, 0"})
        sql << QStringLiteral("insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                              "TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_CUSTO_MEDIO, "
                              "VAL_CUSTO_MEDIO_SEM_ICMSRET, CALCULADO) values (1, 1, 1001, '2', 'E01', 1, ")
                   + QLatin1String(linha) + QStringLiteral(", 'N')");
    entrada.db.load(sql);
    entrada.Consolida(QStringLiteral("2"));
    EXPECT_TRUE(entrada.callback.Recebidas.filter(QStringLiteral("mtError")).isEmpty())
        << entrada.callback.Recebidas.join('|').toStdString();
    EXPECT_EQ(entrada.Contadores(101)[0], 24);
    EXPECT_EQ(entrada.Contadores(101)[1], 240);
    EXPECT_EQ(entrada.Abril(101), (std::vector<double>{24, 240}));
    EXPECT_EQ(entrada.Abril(102), (std::vector<double>{5, 10}));
}
