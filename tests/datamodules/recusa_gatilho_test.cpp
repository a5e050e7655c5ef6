// A trigger of the dealership's own that refuses one write and lets the next
// one pass (it counts the writes of a table with a generator and refuses the
// n-th): each posting stops at the refusal with the engine's message and its
// caller's own error, leaves every row of every table as it was, and runs the
// refused write once, whether its statements run as their prepared shapes
// (the default) or as their texts.
#include "finance/udmIntegracaoFinanceiraServer.h"
#include "framework/BrevikUtilsLog.h"
#include "platform/data/CacheComandos.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Windows1252.h"
#include "postagens_apoio.h"
#include "stock/oficina_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

const char *const kRecusa = "escrita recusada pelo gatilho do teste";
const char *const kErroTransacionaNota = "mtError#$#[Erro 2113] Erro na Chamada à Transaciona Nota.";

// The n-th write of one kind ("insert", "update", "delete") on a table.
struct TRecusa
{
    const char *tabela;
    const char *evento;
    int n;
};

// How a posting ended: whether it said it was done, and the texts its caller
// receives, in order (the caller's own error last).
struct TFim
{
    bool feito = false;
    QStringList mensagens;
};

class RecusaGatilho : public PostagensInstaladas
{
protected:
    using PostagensInstaladas::PostagensInstaladas;

    void SetUp() override
    {
        PostagensInstaladas::SetUp();
        db.load({QStringLiteral("create sequence G_RECUSA_TESTE"),
                 QStringLiteral("create exception E_RECUSA_TESTE '") + QString::fromUtf8(kRecusa)
                     + QStringLiteral("'")});
    }

    // The refusal `r` in place, its counter at 0.
    void Recusa(const TRecusa &r)
    {
        db.load({QStringLiteral("recreate trigger T_RECUSA_TESTE for %1 before %2 as begin"
                                " if (gen_id(G_RECUSA_TESTE, 1) = %3) then exception E_RECUSA_TESTE; end")
                     .arg(QLatin1String(r.tabela), QLatin1String(r.evento), QString::number(r.n)),
                 QStringLiteral("alter sequence G_RECUSA_TESTE restart with 0")});
    }
    int Contagem() { return Coluna(QStringLiteral("select gen_id(G_RECUSA_TESTE, 0) from RDB$DATABASE")).toInt(); }

    // Runs `posta` under each refusal of `recusas`, with the shapes on and
    // off: each time the posting fails with the engine's message among its
    // texts and `erroDoChamador` as the last one, every table is as
    // before and the refused write ran once. The database is then the same
    // for the next case.
    void ConfereRecusas(std::initializer_list<TRecusa> recusas, const QString &erroDoChamador,
                        const std::function<TFim()> &posta)
    {
        TSQLConnection &c = *conexao->SQLConnection;
        for (const TRecusa &r : recusas) {
            for (const bool formas : {true, false}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 n.º %3, %4")
                                 .arg(QLatin1String(r.evento), QLatin1String(r.tabela), QString::number(r.n),
                                      QLatin1String(formas ? "formas preparadas" : "textos"))
                                 .toStdString());
                SetFormasPreparadas(c, formas);
                Recusa(r);
                const QMap<QString, QStringList> antes = Banco();
                callback.Recebidas.clear();
                const TFim fim = posta();
                EXPECT_FALSE(fim.feito);
                EXPECT_EQ(Contagem(), r.n);
                ASSERT_FALSE(fim.mensagens.isEmpty());
                EXPECT_EQ(fim.mensagens.filter(QString::fromUtf8(kRecusa)).size(), 1)
                    << fim.mensagens.join('|').toStdString();
                EXPECT_TRUE(fim.mensagens.last().startsWith(erroDoChamador)) << fim.mensagens.join('|').toStdString();
                EXPECT_FALSE(conexao->EmTransacao());
                const QMap<QString, QStringList> depois = Banco();
                for (auto t = antes.cbegin(); t != antes.cend(); ++t)
                    EXPECT_EQ(depois.value(t.key()).join('\n').toStdString(), t.value().join('\n').toStdString())
                        << t.key().toStdString();
            }
        }
        SetFormasPreparadas(c, qEnvironmentVariable("DMS_FORMAS_PREPARADAS") != QLatin1String("0"));
        db.exec(QStringLiteral("drop trigger T_RECUSA_TESTE"));
    }

    // The consolidation of the validation's invoice, the validation's last
    // step (the earlier ones write the invoice's computed values in a
    // transaction of their own): done when the invoice's status is 'F'; the
    // messages of kind error it sent.
    // A refusal of the consolidation's guard (the status statement) reaches
    // the validation's caller as the engine's error, after the validation
    // rolled the transaction back.
    TFim Consolida()
    {
        callback.Recebidas.clear();
        TFim fim;
        try {
            Configurada()->ConsolidaNota();
        } catch (const EDatabaseError &e) {
            if (conexao->EmTransacao())
                conexao->RollbackTransacao();
            fim.mensagens << e.Message();
        }
        fim.feito = Status() == QLatin1String("F");
        fim.mensagens = Erros() + fim.mensagens;
        return fim;
    }

    // `passos` inside a transaction of the connection, committed when they
    // say they are done and rolled back otherwise, as the consolidation does.
    template <class F>
    bool NaTransacao(F &&passos)
    {
        EXPECT_TRUE(conexao->IniciaTransacao());
        const bool feito = passos();
        if (feito)
            EXPECT_TRUE(conexao->ComitaTransacao());
        else
            EXPECT_TRUE(conexao->RollbackTransacao());
        return feito;
    }

    // The stock posting of invoice 1001 with action `acao`, as the
    // consolidation calls it; its own error is its answer, 3.
    TFim TransacionaNota(const char *acao)
    {
        TFim fim;
        int resultado = -1;
        fim.feito = NaTransacao([&] {
            resultado = postagens->TransacionaNota(conexao->SQLConnection, 1, 1, 1001, "1", "E01", 1, "INTERBASE",
                                                   QLatin1String(acao), "02/03/2026 10:00:00", &callback, "null",
                                                   true);
            return resultado == 0;
        });
        fim.mensagens << postagens->MensagemErroEstoque() << QString::number(resultado);
        return fim;
    }
};

// The entry of invoice 1001 from supplier 500: item 101 (five in stock) for
// 1000.00 on term condition 10, two payables of 30 and 60 days.
class RecusaEntrada : public RecusaGatilho
{
protected:
    // The parts module's data sets bound to the connection, as the program
    // makes them: the stock posting is also called on its own.
    RecusaEntrada() : RecusaGatilho({.aposConexao = true}) {}

    void SetUp() override
    {
        RecusaGatilho::SetUp();
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 3, 10));
        nota.Cabecalho["CONTATO"] = "70";
        nota.Cabecalho["DEPARTAMENTO"] = "4";
        nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt("2025-03-10");
        nota.Cabecalho["DTA_DOCUMENTO"] = Txt("2025-03-06");
        nota.AdicionaItem(1000);
        nota.Extras << "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (500, 'FORNECEDOR', 'J')"
                    << "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO)"
                       " values (1, 1, 4, 'P')"
                    << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
                       " values (1, 10, 'F', 'A PRAZO')"
                    << "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA)"
                       " values (1, 10, 30, 50)"
                    << "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA)"
                       " values (1, 10, 60, 50)"
                    << "insert into FIN_PARAMETRO (EMPRESA, REVENDA, TITPAGAR_CONSIDERA_CALENDARIO,"
                       " NAOGERAR_TITPAGAR_MENOR_DTPROC) values (1, 1, 'N', 'N')"
                    << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR,"
                       " CONDICAO, VAL_OPERACAO_CONDICAO) values (1, 1, 88, 1, 10, 1000.00)"
                    << "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL,"
                       " VAL_ESTOQUE) values (1, 1, 101, 5, 50.00)";
        nota.Grava(db);
    }
};

// The field attendance's return invoice of oficina_fixture.h (attendance
// 80, items 101 and 102) as the validation's invoice, its titles from the
// manufacturer's billing: the consolidation runs the workshop posting and
// no financial integration.
class RecusaOficina : public RecusaGatilho
{
protected:
    // The general server module stays the process's own.
    RecusaOficina() : RecusaGatilho({.geralDoProcesso = false}) {}

    void SetUp() override
    {
        RecusaGatilho::SetUp();
        pastaLogAnterior = PastaLog();
        DefinePastaLog(pastaLog.path());
        aplicacao.SetUsuario(5);
        nota.Cabecalho["CONTATO"] = "80";
        Linha(101, "2", "20.00", "18.00");
        Linha(102, "3", "31.50", "30.00");
        nota.Extras << oficina::Ambiente()
                    << "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, "
                       "OPERACAO, SITUACAO_FAT_FABRICA) values (1, 1, 9, '1', 500, 'PG', 77, 'A')";
        nota.Grava(db);
    }
    void TearDown() override
    {
        DefinePastaLog(pastaLogAnterior);
        RecusaGatilho::TearDown();
    }
    void Linha(int item, const char *quantidade, const char *custo, const char *custoSemST)
    {
        auto &l = nota.AdicionaItem(50, item);
        l["QUANTIDADE"] = QLatin1String(quantidade);
        l["VAL_CUSTO_MEDIO"] = QLatin1String(custo);
        l["VAL_CUSTO_MEDIO_SEM_ICMSRET"] = QLatin1String(custoSemST);
    }
    // The consolidation; the workshop posting writes the engine's refusal to
    // its log (Log.txt of the log folder), and the consolidation shows its
    // own error only.
    TFim ConsolidaOficina()
    {
        QFile::remove(pastaLog.filePath(QStringLiteral("Log.txt")));
        TFim fim = Consolida();
        QFile log(pastaLog.filePath(QStringLiteral("Log.txt")));
        if (log.open(QIODevice::ReadOnly))
            fim.mensagens = rtl::DeWindows1252(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                            + fim.mensagens;
        return fim;
    }

    QTemporaryDir pastaLog;
    QString pastaLogAnterior;
};

// Client 500's return NF 1001 of 250.00 of the sale NF 4711, whose three
// receivables of 100.00 its automatic return offsets (postagens_apoio.h).
class RecusaDevolucao : public RecusaGatilho
{
protected:
    void SetUp() override
    {
        RecusaGatilho::SetUp();
        nota.Cabecalho["CONTATO"] = "5";
        nota.AdicionaItem(1000);
        DevolucaoDoCliente();
        VendaDevolvida(250.00);
        nota.Grava(db);
    }
};

} // namespace

// The consolidation of the entry: the stock posting (the item's stock row),
// the invoice's lines and header, and its payables.
TEST_F(RecusaEntrada, ConsolidacaoParaNaRecusaDoEstoque)
{
    ConfereRecusas({{"PEC_ITEM_REVENDA", "update", 1}}, QString::fromUtf8(kErroTransacionaNota), [&] { return Consolida(); });
    EXPECT_TRUE(Consolida().feito) << callback.Recebidas.join('|').toStdString();
}

TEST_F(RecusaEntrada, ConsolidacaoParaNaRecusaDosTitulos)
{
    ConfereRecusas({{"FIN_TITULO", "insert", 2}}, QString::fromUtf8(kErro2114),
                   [&] { return Consolida(); });
    EXPECT_TRUE(Consolida().feito) << callback.Recebidas.join('|').toStdString();
    EXPECT_EQ(Coluna(QStringLiteral("select count(*) from FIN_TITULO")).toInt(), 2);
}

TEST_F(RecusaEntrada, ConsolidacaoParaNaRecusaDaNota)
{
    ConfereRecusas({{"FAT_MOVIMENTO_ITEM", "update", 1}}, QString::fromUtf8(kErroTransacionaNota), [&] { return Consolida(); });
    // The header's status is the consolidation's guard: its refusal reaches
    // the validation's caller as it is.
    ConfereRecusas({{"FAT_MOVIMENTO_CAPA", "update", 1}}, QStringLiteral("exception 1 - E_RECUSA_TESTE - "),
                   [&] { return Consolida(); });
    EXPECT_TRUE(Consolida().feito) << callback.Recebidas.join('|').toStdString();
}

// The stock posting called as the consolidation calls it: the entry ("N"),
// then its cancellation ("C") once the entry is committed.
TEST_F(RecusaEntrada, TransacaoDoEstoqueParaNaRecusa)
{
    ConfereRecusas({{"PEC_ITEM_REVENDA", "update", 1}}, QStringLiteral("3"), [&] { return TransacionaNota("N"); });
    ASSERT_TRUE(TransacionaNota("N").feito) << postagens->MensagemErroEstoque().toStdString();
    ConfereRecusas({{"PEC_ITEM_REVENDA", "update", 1}}, QStringLiteral("3"), [&] { return TransacionaNota("C"); });
    EXPECT_TRUE(TransacionaNota("C").feito) << postagens->MensagemErroEstoque().toStdString();
}

// The cancellation of the consolidated entry's integration ("C"): its
// payables cannot all be deleted.
TEST_F(RecusaEntrada, CancelamentoDosTitulosParaNaRecusa)
{
    ASSERT_TRUE(Consolida().feito) << callback.Recebidas.join('|').toStdString();
    ASSERT_EQ(Coluna(QStringLiteral("select count(*) from FIN_TITULO")).toInt(), 2);
    auto cancela = [&] {
        TFim fim;
        fim.feito = NaTransacao([&] {
            return postagens->FinanceiroServer()->IntegraFinanceiro(conexao->SQLConnection, 1, 1, 88, "INTERBASE",
                                                                    "S", "C", "10/03/2025", &callback, 7,
                                                                    QString(), QString(), -1);
        });
        fim.mensagens = Erros();
        return fim;
    };
    ConfereRecusas({{"FIN_TITULO", "delete", 1}, {"FIN_TITULO", "delete", 2}},
                   QString::fromUtf8("mtError#$#Cancelamento da integração financeira da operação [88] não efetuado: "
                                     "delete from FIN_TITULO: "),
                   cancela);
    EXPECT_TRUE(cancela().feito) << callback.Recebidas.join('|').toStdString();
    EXPECT_EQ(Coluna(QStringLiteral("select count(*) from FIN_TITULO")).toInt(), 0);
}

// The workshop posting of the consolidation: the stock rows of the items
// coming back, the OS parts and their requests, the CRM contact and the
// attendance it closes.
TEST_F(RecusaOficina, PostagemDaOficinaParaNaRecusa)
{
    ConfereRecusas({{"PEC_ITEM_REVENDA", "update", 4},
                    {"OFI_PECA_OS", "update", 1},
                    {"OFI_PECA_SOLICITADA", "update", 1},
                    {"CAC_CONTATO", "update", 1},
                    {"OFI_ATENDIMENTO", "update", 1}},
                   QString::fromUtf8(kErroTransacionaNota), [&] { return ConsolidaOficina(); });
    EXPECT_TRUE(ConsolidaOficina().feito);
}

// The return run of the consolidation: its return rows and the sale's
// receivables it offsets.
TEST_F(RecusaDevolucao, DevolucaoParaNaRecusa)
{
    ConfereRecusas({{"FIN_DEVOLUCAO", "insert", 3}, {"FIN_TITULO", "update", 3}},
                   QString::fromUtf8(kErro2114), [&] { return Consolida(); });
    EXPECT_TRUE(Consolida().feito) << callback.Recebidas.join('|').toStdString();
    EXPECT_EQ(Linhas("select STATUS from FIN_TITULO order by DUPLICATA"), QStringList({"DE", "DE", "PP"}));
}
