// What a cancellation ("C") or a deletion ("E") may take back depends on the
// invoice's STATUS: a posted invoice ('F') is reversed; one already cancelled
// ('C') was reversed by its cancellation, and one never posted moved nothing,
// so neither moves a counter again. A second cancellation is refused before
// anything is written, as is a reversal of an invoice that does not exist.
//
// The invoice: item 101 holds 20 units worth 200.00 (March opens at the
// same), and the invoice sells (or, as an entry, buys) 3 costed 30.00, moved
// 02/03/2026.
#include "estoque_fixture.h"

#include "platform/data/SqlExpr.h"
#include "platform/data/SqlMonitor.h"
#include "framework/udmConexao.h"

#include <QDate>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class EstornoPorStatus : public EstoqueFirebird
{
protected:
    void GravaNota(const char *status, const char *tipo = "S")
    {
        nota.TipoTransacao["TIPO"] = Txt(QLatin1String(tipo));
        nota.Cabecalho["STATUS"] = Txt(QLatin1String(status));
        nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt("2026-03-02 09:00:00");
        auto &l = nota.AdicionaItem(45, 101);
        l["QUANTIDADE"] = "3";
        l["VAL_CUSTO_MEDIO"] = "30.00";
        l["VAL_CUSTO_MEDIO_SEM_ICMSRET"] = "30.00";
        nota.Extras << "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE, "
                       "VAL_ESTOQUE_SEM_ICMSRET) values (1, 1, 101, 20, 200.00, 200.00)"
                    << "insert into PEC_ESTOQUEINICIAL (EMPRESA, REVENDA, ANO, MES, ITEM_ESTOQUE, QTD_CONTABIL, "
                       "VAL_ESTOQUE) values (1, 1, 2026, 3, 101, 20, 200.00)";
        nota.Grava(db);
    }

    // QTD_CONTABIL, VAL_ESTOQUE and VAL_ESTOQUE_SEM_ICMSRET of item 101.
    std::vector<double> Contadores()
    {
        std::vector<double> v;
        for (const char *c : {"QTD_CONTABIL", "VAL_ESTOQUE", "VAL_ESTOQUE_SEM_ICMSRET"})
            v.push_back(db.scalar(QStringLiteral("select %1 from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 101")
                                      .arg(QLatin1String(c)))
                            .toDouble());
        return v;
    }
    // April's opening of item 101 (quantity, value); empty without a row.
    std::vector<double> Abril()
    {
        const QString onde = QStringLiteral(" from PEC_ESTOQUEINICIAL where ANO = 2026 and MES = 4 and ITEM_ESTOQUE = 101");
        if (Conta(QStringLiteral("select count(*)") + onde) == 0)
            return {};
        return {db.scalar(QStringLiteral("select QTD_CONTABIL") + onde).toDouble(),
                db.scalar(QStringLiteral("select VAL_ESTOQUE") + onde).toDouble()};
    }
    // The invoice's header status; "-" without a header.
    QString Status()
    {
        const QVariant v = db.scalar(QStringLiteral("select STATUS from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 1001"));
        return v.isValid() ? v.toString().trimmed() : QStringLiteral("-");
    }

    // The statements a call runs, as the SQL monitor traces them.
    QStringList Rastreia(const std::function<void()> &chamada)
    {
        TSQLMonitor *monitor = conexao->SQLMonitor1;
        monitor->OnLogTrace = nullptr;
        monitor->SetSQLConnection(conexao->SQLConnection);
        monitor->TraceList().clear();
        monitor->SetActive(true);
        chamada();
        monitor->SetActive(false);
        return monitor->TraceList();
    }
    static QStringList Escritas(const QStringList &rastro)
    {
        QStringList e;
        for (const QString &linha : rastro) {
            const QString l = linha.toUpper();
            if (l.contains(QLatin1String("UPDATE ")) || l.contains(QLatin1String("INSERT "))
                || l.contains(QLatin1String("DELETE ")))
                e << linha;
        }
        return e;
    }
};

struct CasoStatus
{
    const char *nome;
    const char *status;             // as written, before the actions
    std::vector<const char *> acoes;
    std::vector<double> contadores; // item 101 at the end
    std::vector<double> abril;      // April's opening at the end
    const char *statusFinal;        // "-": the invoice is gone
};

void PrintTo(const CasoStatus &c, std::ostream *os)
{
    *os << c.nome;
}

class EstornoPorStatusCasos : public EstornoPorStatus, public testing::WithParamInterface<CasoStatus>
{
};

const std::vector<double> kAntes = {20, 200, 200};

} // namespace

// Each sequence of actions on the sale, the results, and where the item and
// the invoice end. The posted sale's deletion is the control.
TEST_P(EstornoPorStatusCasos, SoANotaPostadaMoveOEstoqueDeVolta)
{
    const CasoStatus &c = GetParam();
    GravaNota(c.status);
    for (const char *acao : c.acoes)
        ASSERT_EQ(Transaciona(QLatin1String(acao)), 0) << acao << ": " << modulo->sPbMensagemErro.toStdString();
    EXPECT_EQ(Contadores(), c.contadores);
    EXPECT_EQ(Abril(), c.abril);
    EXPECT_EQ(Status(), QLatin1String(c.statusFinal));
    if (QLatin1String(c.statusFinal) == QLatin1String("-")) {
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_MOVIMENTO_ITEM")), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Acoes, EstornoPorStatusCasos,
    testing::Values(CasoStatus{"postada_cancelada_e_excluida", "A", {"N", "C", "E"}, kAntes, {20, 200}, "-"},
                    CasoStatus{"postada_e_excluida", "A", {"N", "E"}, kAntes, {20, 200}, "-"},
                    CasoStatus{"postada_e_cancelada", "A", {"N", "C"}, kAntes, {20, 200}, "C"},
                    CasoStatus{"so_postada", "A", {"N"}, {17, 170, 170}, {17, 170}, "F"},
                    CasoStatus{"nunca_postada_excluida", "A", {"E"}, kAntes, {}, "-"},
                    CasoStatus{"nunca_postada_cancelada", "A", {"C"}, kAntes, {}, "C"},
                    CasoStatus{"cancelada_antes_excluida", "C", {"E"}, kAntes, {}, "-"}),
    [](const testing::TestParamInfo<CasoStatus> &i) { return std::string(i.param.nome); });

// A second cancellation is refused with a message naming the invoice, and
// runs no statement that writes.
TEST_F(EstornoPorStatus, SegundoCancelamentoRecusadoSemEscrever)
{
    GravaNota("A");
    ASSERT_EQ(Transaciona(QStringLiteral("N")), 0) << modulo->sPbMensagemErro.toStdString();
    ASSERT_EQ(Transaciona(QStringLiteral("C")), 0) << modulo->sPbMensagemErro.toStdString();
    const QVariant cancelamento = db.scalar(QStringLiteral("select DTA_CANCELAMENTO_NOTA from FAT_MOVIMENTO_CAPA"));

    int resultado = -1;
    const QStringList rastro = Rastreia([&] {
        TArgumentosTransacaoNota a = Argumentos(QStringLiteral("C"));
        a.DataHoraOperacao = QStringLiteral("03/03/2026 08:00:00");
        resultado = Transaciona(a);
    });
    EXPECT_EQ(resultado, 3);
    EXPECT_EQ(modulo->sPbMensagemErro,
              QStringLiteral("Nota fiscal 1001/1/E01/1 já está cancelada: não há movimento de estoque a estornar."));
    EXPECT_EQ(Escritas(rastro), QStringList());
    EXPECT_FALSE(rastro.isEmpty());
    EXPECT_TRUE(IntegraPecas().isNull());
    EXPECT_EQ(Contadores(), (std::vector<double>{20, 200, 200}));
    EXPECT_EQ(Status(), QStringLiteral("C"));
    EXPECT_EQ(db.scalar(QStringLiteral("select DTA_CANCELAMENTO_NOTA from FAT_MOVIMENTO_CAPA")), cancelamento);
}

// A reversal of an invoice that is not there names it and writes nothing.
TEST_F(EstornoPorStatus, NotaInexistenteRecusadaPeloNome)
{
    GravaNota("F");
    for (const char *acao : {"C", "E"}) {
        SCOPED_TRACE(acao);
        int resultado = -1;
        const QStringList rastro = Rastreia([&] {
            resultado = Transaciona(Argumentos(QLatin1String(acao), 1002));
        });
        EXPECT_EQ(resultado, 3);
        EXPECT_EQ(modulo->sPbMensagemErro,
                  QStringLiteral("Nota fiscal 1002/1/E01/1 não encontrada para a transação de estoque."));
        EXPECT_EQ(Escritas(rastro), QStringList());
        EXPECT_EQ(Contadores(), (std::vector<double>{20, 200, 200}));
        EXPECT_EQ(Status(), QStringLiteral("F"));
    }
}

// The negative-quantity check of a cancellation reads on the posting's
// connection, inside its transaction: with a module made before any
// connection existed, and with the posting handed a second connection whose
// transaction holds a negative reservation the module's own connection cannot
// see.
TEST_F(EstornoPorStatus, VerificacaoNegativaNaConexaoDaPostagem)
{
    GravaNota("A", "E");
    ASSERT_EQ(Transaciona(QStringLiteral("N")), 0) << modulo->sPbMensagemErro.toStdString();

    // Made before the connection: no data set of its own is bound.
    TdmConexao *anterior = dmConexao;
    dmConexao = nullptr;
    auto semConexao = std::make_unique<TdmPecaServer>(nullptr);
    dmConexao = anterior;
    semConexao->sPbPastaIntegraPecas = pasta.path();
    std::swap(modulo, semConexao);
    ASSERT_TRUE(conexao->IniciaTransacao());
    // Outside the database's month: the month-demand look-up, on the module's
    // own connection, does not run.
    TArgumentosTransacaoNota foraDoMes = Argumentos(QStringLiteral("C"));
    if (QDate::currentDate().month() == 3)
        foraDoMes.DataHoraOperacao = QStringLiteral("01/04/2026 10:00:00");
    const int r = Transaciona(foraDoMes);
    EXPECT_EQ(r, 0) << modulo->sPbMensagemErro.toStdString();
    conexao->RollbackTransacao();
    std::swap(modulo, semConexao);
    EXPECT_EQ(Contadores(), (std::vector<double>{23, 230, 230}));

    // A second connection, its transaction holding QTD_ALOCADA -1.
    {
        TSQLConnection outra;
        outra.SetDriverName(QStringLiteral("Firebird"));
        outra.Params() << QStringLiteral("DataBase=") + db.path()
                       << QStringLiteral("User_Name=") + TestDatabase::userName()
                       << QStringLiteral("Password=") + TestDatabase::password();
        outra.Open();
        TDBXTransaction *tx = outra.BeginTransaction(ReadCommitted);
        outra.ExecuteDirect(QStringLiteral("update PEC_ITEM_REVENDA set QTD_ALOCADA = -1 where ITEM_ESTOQUE = 101"));
        TArgumentosTransacaoNota a = Argumentos(QStringLiteral("C"));
        a.Conexao = &outra;
        EXPECT_EQ(Transaciona(a), 2);
        EXPECT_EQ(modulo->sPbMensagemErro, QStringLiteral("Item [P101] possui quantidade negativa. Verificar!"));
        outra.RollbackFreeAndNil(tx);
        outra.Close();
    }
    // The module's own look-up on sdsAuxA is back on the module's connection.
    db.exec(QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, UTILIZA_POLITICA_ORIGEM_PC_IT, "
                           "PER_ORIGEM_NACIONAL_PC_IT) values (1, 1, 'S', 12.5)"));
    double percentual = 0;
    EXPECT_TRUE(modulo->BuscaPercentualPoliticaOrigem(1, 1, QStringLiteral("N"), percentual));
    EXPECT_DOUBLE_EQ(percentual, 12.5);
    EXPECT_EQ(Status(), QStringLiteral("F"));
    EXPECT_EQ(Contadores(), (std::vector<double>{23, 230, 230}));
}
