// The reservation recomputation after the invoice is settled: the four
// reservation counters of each item set to the totals of the workshop and
// counter tables, the item's closing through the parts library, the stock
// correction through TaviraPecas02, the costs of a remittance of parts owned
// by others, and the correction of a deleted invoice's items. Company 1,
// dealership 1, movement date 17/03/2025, attendance 40 with OS 10.
#include "estoque_fixture.h"

#include "TaviraPecas01Falsa.h"
#include "TaviraPecas02Falsa.h"

#include "platform/data/DBClient.h"

#include <gtest/gtest.h>

namespace {

class RecalculoReservas : public EstoqueFirebird
{
protected:
    void SetUp() override
    {
        EstoqueFirebird::SetUp();
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 3, 20));
        nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt("2025-03-17");
        nota.Cabecalho["DTA_DOCUMENTO"] = Txt("2025-03-17");
        nota.Cabecalho["STATUS"] = Txt("A");
    }

    // Attendance 40 of the invoice, with a vehicle and its OS 10, OS type
    // `tipoOS`.
    void Atendimento(const char *tipoOS = "E")
    {
        nota.Cabecalho["CONTATO"] = "40";
        nota.Cabecalho["TIPO_OS"] = Txt(QLatin1String(tipoOS));
        nota.Extras << "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI, CONTATO_BOUTIQUE) "
                       "values (1, 1, 40, '9BWZZZ', 'N')"
                    << "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, CONTATO, NRO_OS) values (1, 1, 40, 10)";
    }
    // The stock row of an item with every reservation counter at 9.
    void EstoqueItem(int item, double contabil = 100)
    {
        nota.Extras << QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, "
                                      "VAL_ESTOQUE, QTD_ORCADA, QTD_ALOCADA, QTD_NEGOCIACAO, "
                                      "QTD_NEGOCIACAO_BOUTIQUE) values (1, 1, %1, %2, 0, 9, 9, 9, 9)")
                           .arg(QString::number(item), QString::number(contabil));
    }
    void Solicitacao(int contato, int numero, const QString &recall, const char *servicoOS)
    {
        nota.Extras << QStringLiteral("insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, "
                                      "GAR_RECALL_FCA, TIPO_SERVICO_OS) values (1, 1, %1, %2, %3, %4)")
                           .arg(QString::number(contato), QString::number(numero), recall,
                                Txt(QLatin1String(servicoOS)));
    }
    void PecaSolicitada(int contato, int solicitacao, int lancamento, double alocada, int situacao,
                        const char *semEstoque = "N", int item = 101)
    {
        nota.Extras << QStringLiteral("insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, "
                                      "NRO_LANCAMENTO, ITEM_ESTOQUE, QTD_ALOCADA, SITUACAO, SEM_ESTOQUE) "
                                      "values (1, 1, %1, %2, %3, %4, %5, %6, %7)")
                           .arg(QString::number(contato), QString::number(solicitacao),
                                QString::number(lancamento), QString::number(item), QString::number(alocada),
                                QString::number(situacao), Txt(QLatin1String(semEstoque)));
    }
    void PecaOS(int contato, int os, int lancamento, int solicitacao, double quantidade,
                const char *situacao, int tipoLancamento = 1)
    {
        nota.Extras << QStringLiteral("insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, "
                                      "NRO_SOLICITACAO, ITEM_ESTOQUE, QUANTIDADE, SITUACAO, TIPO_LANCAMENTO) "
                                      "values (1, 1, %1, %2, %3, %4, 101, %5, %6, %7)")
                           .arg(QString::number(os), QString::number(lancamento), QString::number(contato),
                                QString::number(solicitacao), QString::number(quantidade),
                                Txt(QLatin1String(situacao)), QString::number(tipoLancamento));
    }
    void LinhaBalcao(int atendimento, double comprometida, const char *boutique)
    {
        nota.Extras << QStringLiteral("insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, "
                                      "ORDEM, QTDE_COMPROMETIDA, COMPROMETIDO, CONTATO_BOUTIQUE) "
                                      "values (1, 1, %1, 101, 1, %2, 'S', %3)")
                           .arg(QString::number(atendimento), QString::number(comprometida),
                                Txt(QLatin1String(boutique)));
    }

    double Contador(const char *coluna, int item = 101)
    {
        return db.scalar(QStringLiteral("select %1 from PEC_ITEM_REVENDA where EMPRESA = 1 and REVENDA = 1 "
                                        "and ITEM_ESTOQUE = %2")
                             .arg(QLatin1String(coluna), QString::number(item)))
            .toDouble();
    }
    QString Status()
    {
        return db.scalar(QStringLiteral("select STATUS from FAT_MOVIMENTO_CAPA")).toString().trimmed();
    }
    QStringList Acertos() const
    {
        QStringList r;
        for (const auto &a : pecas02.Acertos)
            r << QStringLiteral("%1 %2").arg(a.ItemEstoque).arg(rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), a.Data));
        return r;
    }

    TTaviraPecas01Falsa pecas01;
    TTaviraPecas02Falsa pecas02;
};

} // namespace

// Workshop allocations (QTD_ORCADA) and parts on OSs (QTD_ALOCADA): recall
// requests and other states left out; this attendance's OS parts count only
// when requested for another kind of service than the invoice's OS type.
namespace {
struct CasoOficinaRecalculo
{
    const char *servicoPropria;
    double alocada;
};
} // namespace
class RecalculoOficina : public RecalculoReservas, public testing::WithParamInterface<CasoOficinaRecalculo>
{
};

TEST_P(RecalculoOficina, ContadoresDaOficina)
{
    const CasoOficinaRecalculo c = GetParam();
    Atendimento("E");
    nota.AdicionaItem(10, 101);
    EstoqueItem(101);
    Solicitacao(30, 1, QStringLiteral("NULL"), "I");
    Solicitacao(30, 2, Txt("S"), "I");
    Solicitacao(40, 1, Txt("N"), c.servicoPropria);
    PecaSolicitada(30, 1, 1, 2, 2);
    PecaSolicitada(30, 1, 2, 1, 4);
    PecaSolicitada(30, 2, 1, 5, 2);             // recall request
    PecaSolicitada(30, 1, 3, 4, 1);             // not allocated
    PecaSolicitada(30, 1, 4, 6, 2, "N", 102);   // another item
    PecaOS(30, 20, 1, 1, 2, "R");
    PecaOS(30, 20, 2, 1, 7, "A");
    PecaOS(30, 20, 3, 2, 8, "R");               // recall request
    PecaOS(30, 20, 4, 1, 5, "R", 3);            // another kind of line
    PecaOS(40, 10, 1, 1, 1, "R");
    nota.Grava(db);

    EXPECT_EQ(Transaciona(), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_DOUBLE_EQ(Contador("QTD_ORCADA"), 3);
    EXPECT_DOUBLE_EQ(Contador("QTD_ALOCADA"), c.alocada);
    EXPECT_DOUBLE_EQ(Contador("QTD_NEGOCIACAO"), 0);
    EXPECT_DOUBLE_EQ(Contador("QTD_NEGOCIACAO_BOUTIQUE"), 0);
}

INSTANTIATE_TEST_SUITE_P(ServicoDaPropriaOS, RecalculoOficina,
                         testing::Values(CasoOficinaRecalculo{"I", 3}, CasoOficinaRecalculo{"E", 2}));

// The attendance's own commitments end with the invoice; the others'
// counter and boutique lines make the two negotiation counters.
TEST_F(RecalculoReservas, CompromissosDeBalcao)
{
    Atendimento();
    nota.AdicionaItem(10, 101);
    EstoqueItem(101);
    LinhaBalcao(40, 2, "N");
    LinhaBalcao(41, 3, "N");
    LinhaBalcao(42, 1, "S");
    nota.Grava(db);

    EXPECT_EQ(Transaciona(), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_DOUBLE_EQ(Contador("QTD_NEGOCIACAO"), 3);
    EXPECT_DOUBLE_EQ(Contador("QTD_NEGOCIACAO_BOUTIQUE"), 1);
    EXPECT_DOUBLE_EQ(db.scalar("select QTDE_COMPROMETIDA from PEC_PECA_BALCAO where ATENDE_BALCAO = 40").toDouble(), 0);
    EXPECT_DOUBLE_EQ(db.scalar("select QTDE_COMPROMETIDA from PEC_PECA_BALCAO where ATENDE_BALCAO = 41").toDouble(), 3);
    // Nothing to count: the counters are set to 0, whatever they held.
    EXPECT_DOUBLE_EQ(Contador("QTD_ORCADA"), 0);
    EXPECT_DOUBLE_EQ(Contador("QTD_ALOCADA"), 0);
}

// Renault new warranty: an entry of a warranty order ('G') keeps the
// workshop counter its requested part does not hold; an exit has no order
// and sets all four.
struct CasoGarantia
{
    const char *nome;
    const char *tipo;
    const char *tipoPedido;
    const char *semEstoque;
    double orcada, alocada;
};
class RecalculoGarantia : public RecalculoReservas, public testing::WithParamInterface<CasoGarantia>
{
};

TEST_P(RecalculoGarantia, NovaGarantiaRenault)
{
    const CasoGarantia c = GetParam();
    SCOPED_TRACE(c.nome);
    aplicacao.SetMarca(QStringLiteral("RENA"));
    nota.TipoTransacao["TIPO"] = Txt(QLatin1String(c.tipo));
    nota.AdicionaItem(10, 101)["PEDIDO"] = "900";
    EstoqueItem(101);
    Solicitacao(30, 1, Txt("N"), "I");
    PecaSolicitada(30, 1, 1, 1, 2, c.semEstoque);
    PecaOS(30, 20, 1, 1, 2, "R");
    LinhaBalcao(41, 3, "N");
    nota.Extras << "insert into REN_PARAMETRO (EMPRESA, REVENDA, NOVA_GARANTIA) values (1, 1, 'S')"
                << QStringLiteral("insert into PEC_PEDIDO (EMPRESA, REVENDA, PEDIDO, TIPO) values (1, 1, 900, %1)")
                       .arg(Txt(QLatin1String(c.tipoPedido)))
                << "insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE, CONTATO, QTDE_PEDIDA) "
                   "values (1, 1, 900, 101, 30, 10)";
    nota.Grava(db);

    EXPECT_EQ(Transaciona(), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_DOUBLE_EQ(Contador("QTD_ORCADA"), c.orcada);
    EXPECT_DOUBLE_EQ(Contador("QTD_ALOCADA"), c.alocada);
    EXPECT_DOUBLE_EQ(Contador("QTD_NEGOCIACAO"), 3);
    EXPECT_DOUBLE_EQ(Contador("QTD_NEGOCIACAO_BOUTIQUE"), 0);
}

INSTANTIATE_TEST_SUITE_P(Casos, RecalculoGarantia,
                         testing::Values(CasoGarantia{"G sem estoque", "E", "G", "S", 9, 2},
                                         CasoGarantia{"G com estoque", "E", "G", "N", 1, 9},
                                         CasoGarantia{"pedido comum", "E", "N", "S", 1, 2},
                                         CasoGarantia{"saída", "S", "G", "S", 1, 2}));

// Closings and corrections per item, by the invoice's flags and subtype.
struct CasoAcerto
{
    const char *nome;
    const char *subtipo;
    const char *fechaMovInterno;
    bool acerta;
};
class RecalculoAcerto : public RecalculoReservas, public testing::WithParamInterface<CasoAcerto>
{
};

TEST_P(RecalculoAcerto, EncerramentoEAcertoPorItem)
{
    const CasoAcerto c = GetParam();
    SCOPED_TRACE(c.nome);
    nota.TipoTransacao["SUBTIPO_TRANSACAO"] = Txt(QLatin1String(c.subtipo));
    nota.Cabecalho["NF_FECHA_MOV_INT"] = Txt(QLatin1String(c.fechaMovInterno));
    nota.AdicionaItem(10, 101);
    nota.AdicionaItem(20, 102);
    EstoqueItem(101);
    EstoqueItem(102);
    nota.Grava(db);

    EXPECT_EQ(Transaciona(), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_EQ(pecas01.Encerramentos,
              (QStringList{"LancaEncerramentoItem(1, 1, 101, 17/03/2025 00:00, 0, false)",
                           "LancaEncerramentoItem(1, 1, 102, 17/03/2025 00:00, 0, false)"}));
    const QStringList ambos = {"101 17/03/2025 00:00", "102 17/03/2025 00:00"};
    EXPECT_EQ(Acertos(), c.acerta ? ambos : QStringList());
}

// The owned-by-others posting of 'P' leaves only the correction every 'P'
// and 'R' item gets, with or without the internal-movement closing.
INSTANTIATE_TEST_SUITE_P(Casos, RecalculoAcerto,
                         testing::Values(CasoAcerto{"normal", "N", "N", true},
                                         CasoAcerto{"fecha movimento interno", "N", "S", false},
                                         CasoAcerto{"subtipo P", "P", "N", true},
                                         CasoAcerto{"subtipo P, movimento interno", "P", "S", true}));

// A public code on the invoice: the stock item it maps to is recomputed,
// closed and corrected.
TEST_F(RecalculoReservas, CodigoPublicoMapeado)
{
    nota.SemRelacao << 900;
    nota.Estoque[901] = {};
    nota.AdicionaItem(10, 900);
    nota.Extras << "insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) values (1, 900, 901)";
    EstoqueItem(901);
    nota.Grava(db);

    EXPECT_EQ(Transaciona(), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_EQ(pecas01.Encerramentos,
              QStringList{"LancaEncerramentoItem(1, 1, 901, 17/03/2025 00:00, 0, false)"});
    EXPECT_EQ(Acertos(), QStringList{"901 17/03/2025 00:00"});
    EXPECT_DOUBLE_EQ(Contador("QTD_ORCADA", 901), 0);
}

// A closing the library refuses ends the call with 3 and the connection
// module's text, or a text of its own when that is empty; the caller's
// rollback leaves the invoice open.
TEST_F(RecalculoReservas, EncerramentoRecusadoDesfazNota)
{
    nota.AdicionaItem(10, 101);
    EstoqueItem(101);
    nota.Grava(db);
    pecas01.Resposta = false;

    ASSERT_TRUE(conexao->IniciaTransacao());
    EXPECT_EQ(Transaciona(), 3);
    EXPECT_EQ(modulo->sPbMensagemErro, QStringLiteral("Erro ao lançar o encerramento do item [101]."));
    EXPECT_EQ(Acertos(), QStringList());
    conexao->RollbackTransacao();
    EXPECT_EQ(Status(), QStringLiteral("A"));

    // A failed statement before it left its text on the connection module.
    EXPECT_EQ(conexao->ExecutaSQLString(QStringLiteral("select x from TABELA_QUE_NAO_EXISTE")), QString());
    const QString erro = conexao->GetMensagemErro().trimmed();
    ASSERT_FALSE(erro.isEmpty());
    ASSERT_TRUE(conexao->IniciaTransacao());
    EXPECT_EQ(Transaciona(), 3);
    EXPECT_EQ(modulo->sPbMensagemErro, erro);
    conexao->RollbackTransacao();
    EXPECT_EQ(Status(), QStringLiteral("A"));
}

// A remittance of parts owned by others: no cost on its rows or header, and
// no correction (its subtype is neither 'P' nor 'R'). Only the rows so
// posted: another row keeps its cost, which the header then totals, and its
// item its correction.
TEST_F(RecalculoReservas, PertenceTerceirosSemCusto)
{
    nota.AdicionaItem(10, 101)["VAL_CUSTO_MEDIO"] = "10";
    nota.AdicionaItem(20, 102)["VAL_CUSTO_MEDIO"] = "20";
    nota.Cabecalho["TOT_CUSTO_MEDIO"] = "30";
    EstoqueItem(101);
    EstoqueItem(102);
    nota.Grava(db);

    auto t = ComCabecalho();
    t->LeAtendimento();
    t->LinhasPertenceTerceiros = {2};
    t->ItensPertenceTerceiros = {102};
    t->RecalculaReservasItens();
    EXPECT_EQ(db.scalar("select count(*) from FAT_MOVIMENTO_ITEM where VAL_CUSTO_MEDIO = 0").toInt(), 1);
    EXPECT_DOUBLE_EQ(db.scalar("select VAL_CUSTO_MEDIO from FAT_MOVIMENTO_ITEM where ORDEM = 1").toDouble(), 10);
    EXPECT_DOUBLE_EQ(db.scalar("select TOT_CUSTO_MEDIO from FAT_MOVIMENTO_CAPA").toDouble(), 10);
    EXPECT_EQ(Acertos(), QStringList{"101 17/03/2025 00:00"});

    pecas01.Encerramentos.clear();
    pecas02.Acertos.clear();
    t->LinhasPertenceTerceiros = {1, 2};
    t->ItensPertenceTerceiros = {101, 102};
    t->RecalculaReservasItens();
    EXPECT_EQ(db.scalar("select count(*) from FAT_MOVIMENTO_ITEM where VAL_CUSTO_MEDIO = 0").toInt(), 2);
    EXPECT_DOUBLE_EQ(db.scalar("select TOT_CUSTO_MEDIO from FAT_MOVIMENTO_CAPA").toDouble(), 0);
    EXPECT_EQ(pecas01.Encerramentos.size(), 2);
    EXPECT_EQ(Acertos(), QStringList());

    // A header without rows keeps its total.
    db.exec("update FAT_MOVIMENTO_CAPA set TOT_CUSTO_MEDIO = 30");
    db.exec("delete from FAT_MOVIMENTO_ITEM");
    t->RecalculaReservasItens();
    EXPECT_DOUBLE_EQ(db.scalar("select TOT_CUSTO_MEDIO from FAT_MOVIMENTO_CAPA").toDouble(), 30);
}

// After a deletion the invoice has no rows: the items its loop read are
// recomputed, closed and corrected like those of any invoice, each listed
// code as the stock item a public code maps to, duplicates included.
TEST_F(RecalculoReservas, ExclusaoRecalculaEEncerraItensListados)
{
    nota.SemRelacao << 900;
    nota.Estoque[901] = {};
    nota.AdicionaItem(10, 900);
    nota.AdicionaItem(10, 900);
    nota.Extras << "insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) values (1, 900, 901)";
    EstoqueItem(901);
    nota.Grava(db);

    auto t = ComCabecalho(QStringLiteral("E"));
    t->LeAtendimento();
    t->ItensExclusao = {900, 900};
    db.exec("delete from FAT_MOVIMENTO_ITEM");
    t->RecalculaReservasItens();
    const QString encerramento = QStringLiteral("LancaEncerramentoItem(1, 1, 901, 17/03/2025 00:00, 0, false)");
    EXPECT_EQ(pecas01.Encerramentos, (QStringList{encerramento, encerramento}));
    EXPECT_EQ(Acertos(), (QStringList{"901 17/03/2025 00:00", "901 17/03/2025 00:00"}));
    EXPECT_DOUBLE_EQ(Contador("QTD_ORCADA", 901), 0);

    // Owned by others, the items still get the correction every deleted item
    // gets, once.
    pecas01.Encerramentos.clear();
    pecas02.Acertos.clear();
    t->ItensPertenceTerceiros = {901};
    t->RecalculaReservasItens();
    EXPECT_EQ(pecas01.Encerramentos.size(), 2);
    EXPECT_EQ(Acertos(), (QStringList{"901 17/03/2025 00:00", "901 17/03/2025 00:00"}));
}

// The same through the whole call: the deletion removes the rows, and the
// items the loop read are closed and corrected.
TEST_F(RecalculoReservas, ExclusaoPelaTransacao)
{
    nota.SemRelacao << 900;
    nota.Estoque[901] = {};
    nota.AdicionaItem(10, 900);
    nota.AdicionaItem(10, 900);
    nota.Extras << "insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) values (1, 900, 901)";
    EstoqueItem(901);
    nota.Cabecalho["STATUS"] = Txt("F");  // posted
    nota.Grava(db);

    ASSERT_EQ(Transaciona(QStringLiteral("E")), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_MOVIMENTO_ITEM")), 0);
    EXPECT_EQ(pecas01.Encerramentos.size(), 2);
    EXPECT_EQ(Acertos(), (QStringList{"901 17/03/2025 00:00", "901 17/03/2025 00:00"}));
}
