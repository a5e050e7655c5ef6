// A whole stock posting seen by the connection's SQL monitor: every
// statement the engine ran during the call, the library's item closing and
// the column descriptions included, is a line of the trace (counted where the
// driver hands statements to the engine, not read from the code).
#include "estoque_fixture.h"

#include "ContaComandosFirebird.h"
#include "platform/data/ColunasFirebird.h"
#include "platform/data/SqlMonitor.h"

#include <gtest/gtest.h>

namespace {

class RastreioPostagem : public EstoqueFirebird
{
protected:
    void SetUp() override
    {
        EstoqueFirebird::SetUp();
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 3, 20));
        nota.AdicionaItem(10, 101)["VAL_CUSTO_MEDIO"] = QStringLiteral("10.00");
        nota.AdicionaItem(5, 102)["VAL_CUSTO_MEDIO"] = QStringLiteral("4.00");
        nota.Grava(db);
    }

    // The call with the monitor on: the statements the engine ran and the
    // trace's lines.
    std::pair<long, QStringList> Rastreia(const QString &acao)
    {
        TSQLMonitor monitor;
        monitor.SetSQLConnection(conexao->SQLConnection);
        monitor.SetActive(true);
        const long antes = ContagemFirebird().Executados;
        EXPECT_EQ(Transaciona(acao), 0) << modulo->sPbMensagemErro.toStdString();
        const long executados = ContagemFirebird().Executados - antes;
        return {executados, monitor.TraceList()};
    }
};

} // namespace

TEST_F(RastreioPostagem, TodoComandoDaPostagemEstaNoRastreio)
{
    // On a fresh catalogue: the column descriptions' one catalogue read is
    // traced too.
    EsqueceColunas(*conexao->SQLConnection);
    const auto [executados, trace] = Rastreia(QStringLiteral("N"));
    EXPECT_GT(executados, 10);
    EXPECT_EQ(executados, trace.size()) << trace.join(u'\n').toStdString();
    EXPECT_EQ(trace.count(ComandoColunasDecimais()), 1);
}
