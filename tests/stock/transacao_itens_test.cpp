// The invoice stock transaction from the item loop on: the order of the
// steps of each row by kind and subtype, the phases after the loop and their
// conditions, the boutique document's number, and how a step that raises or
// refuses an item ends the call. A test double of the call records the steps
// it reaches.
#include "estoque_fixture.h"

#include "platform/companion/TaviraGeral01.h"
#include "platform/data/DBClient.h"

#include <gtest/gtest.h>

namespace {

// Each overridable step of TTransacaoNota is replaced by a recorder. Note-level steps are recorded
// by name alone. Row steps are recorded as name, ':' and the ITEM_ESTOQUE of the current cdsTrNF02
// record, so the suffix shows which row the loop was on when the step ran.
class TransacaoGravada : public TTransacaoNota
{
public:
    using TTransacaoNota::TTransacaoNota;

    // Every step reached, in call order, including the one that raises, because Registra appends
    // before it decides whether to throw.
    QStringList Passos;
    QString LancaEm;  // the step (as recorded) that raises
    // Zero makes the matching step raise a plain rtl::Exception; any other value raises
    // ERecusaItem carrying this value as the call's result.
    int Recusa = 0;   // with LancaEm: refuse the item with this result instead

    void EstornaPecasPendentes() override { Registra("EstornaPecasPendentes"); }
    void EncerraNota() override { Registra("EncerraNota"); }
    void RecalculaReservasItens() override { Registra("RecalculaReservasItens"); }
    void ChegadaPecasPendentes() override { Registra("ChegadaPecasPendentes"); }
    void EstornaDemandaSemanal() override { Registra("EstornaDemandaSemanal"); }
    void ValorizaItem() override { RegistraLinha("ValorizaItem"); }
    void PostaItemNormal() override { RegistraLinha("PostaItemNormal"); }
    void PostaTransferenciaRecompraItem() override { RegistraLinha("PostaTransferenciaRecompraItem"); }
    void LiberaReservasItem() override { RegistraLinha("LiberaReservasItem"); }
    void PostaSubtiposItem() override { RegistraLinha("PostaSubtiposItem"); }
    void PostaEntradaItem() override { RegistraLinha("PostaEntradaItem"); }
    void AcertaResiduoItem() override { RegistraLinha("AcertaResiduoItem"); }

    // The steps of the rows only, without the item suffix, for one item.
    QStringList PassosDoItem(int item) const
    {
        QStringList p;
        // For item 101 the suffix is ":101", so "ValorizaItem:101" is chopped by four characters
        // to "ValorizaItem". The colon keeps item 1 from matching ":101".
        const QString sufixo = QLatin1Char(':') + QString::number(item);
        for (const QString &s : Passos)
            if (s.endsWith(sufixo))
                p << s.chopped(sufixo.size());
        return p;
    }
    // Note-level steps are exactly the recorded entries without a colon, since only RegistraLinha
    // adds one.
    QStringList PassosDaNota() const
    {
        QStringList p;
        for (const QString &s : Passos)
            if (!s.contains(QLatin1Char(':')))
                p << s;
        return p;
    }

private:
    void Registra(const QString &passo)
    {
        Passos << passo;
        // The comparison is on the whole recorded text, so a row step only raises on one item when
        // LancaEm carries the suffix, e.g. "PostaItemNormal:102".
        if (passo != LancaEm)
            return;
        if (Recusa)
            throw ERecusaItem(Recusa, QStringLiteral("Estoque insuficiente para o item."));
        throw rtl::Exception(QStringLiteral("falha em ") + passo);
    }
    void RegistraLinha(const char *passo)
    {
        // The item is read from the current record of Modulo.cdsTrNF02 at the moment the step
        // runs, not from a counter kept by the double.
        Registra(QLatin1String(passo) + QLatin1Char(':')
                 + Modulo.cdsTrNF02->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsString());
    }
};

// Every test here starts from three items: 101 with order "5", 102 with no order and 103 with
// order "7". Tests that check the last row read rely on these values.
class TransacaoItens : public EstoqueFirebird
{
protected:
    void SetUp() override
    {
        EstoqueFirebird::SetUp();
        nota.AdicionaItem(10, 101)["PEDIDO"] = "5";
        nota.AdicionaItem(20, 102);
        nota.AdicionaItem(30, 103)["PEDIDO"] = "7";
    }
    // A fresh double per call, so Passos, LancaEm and Recusa start empty for each case; the action
    // defaults to "N".
    std::unique_ptr<TransacaoGravada> Gravada(const QString &acao = QStringLiteral("N"))
    {
        return std::make_unique<TransacaoGravada>(*modulo, Argumentos(acao));
    }
    void Tipo(const char *tipo, const char *subtipo)
    {
        // There is no where clause, so every transaction type, including the invoice's, takes this
        // TIPO and SUBTIPO_TRANSACAO.
        db.exec(QStringLiteral("update FAT_TIPO_TRANSACAO set TIPO = '%1', SUBTIPO_TRANSACAO = '%2'")
                    .arg(QLatin1String(tipo), QLatin1String(subtipo)));
    }
    void AtualizaItemPendente(const char *valor)
    {
        // The table is emptied first so exactly one parameter row for company 1, dealership 1
        // decides the case.
        db.exec(QStringLiteral("delete from OFI_PARAMETRO"));
        db.exec(QStringLiteral("insert into OFI_PARAMETRO (EMPRESA, REVENDA, ATUALIZAR_ITEM_PENDENTE) "
                               "values (1, 1, '%1')").arg(QLatin1String(valor)));
    }
    void AtendimentoBoutique(const char *boutique)
    {
        // Points the invoice header at attendance 5, whose CONTATO_BOUTIQUE flag is the argument.
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set CONTATO = 5"));
        db.exec(QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CONTATO_BOUTIQUE) "
                               "values (1, 1, 5, '%1')").arg(QLatin1String(boutique)));
    }

    // The seven row steps in the order expected when every one runs, as for entry subtypes N and
    // T.
    const QStringList kTodos = {"ValorizaItem", "PostaItemNormal", "PostaTransferenciaRecompraItem",
                                "LiberaReservasItem", "PostaSubtiposItem", "PostaEntradaItem",
                                "AcertaResiduoItem"};
};

// A numbering that cannot draw.
class NumeracaoRecusada : public TTaviraGeral01Padrao
{
public:
    int BuscaProximoNumeroTran(TSQLConnection *, int, int, const QString &Tabela, const QString &,
                               int, const QString &, int, int) override
    {
        // Raises whatever the arguments, naming the table it was asked for, so the test can see
        // which numerator the call tried to draw.
        throw rtl::Exception(QStringLiteral("Numerador ") + Tabela + QStringLiteral(" bloqueado."));
    }
};

} // namespace

TEST_F(TransacaoItens, PassosDeCadaLinhaNaOrdemPorTipoESubtipo)
{
    struct Caso
    {
        const char *tipo;
        const char *subtipo;
        QStringList passos;
    };
    // Exits of subtype D or A run every row step except PostaEntradaItem.
    const QStringList semEntrada = {"ValorizaItem", "PostaItemNormal", "PostaTransferenciaRecompraItem",
                                    "LiberaReservasItem", "PostaSubtiposItem", "AcertaResiduoItem"};
    // Subtype S keeps only valuation, subtypes, residue and, for an entry, the entry step. An exit
    // of subtype P behaves like S/S.
    const Caso casos[] = {
        {"E", "N", kTodos},
        {"E", "T", kTodos},
        {"S", "D", semEntrada},
        {"S", "A", semEntrada},
        {"E", "S", {"ValorizaItem", "PostaSubtiposItem", "PostaEntradaItem", "AcertaResiduoItem"}},
        {"S", "S", {"ValorizaItem", "PostaSubtiposItem", "AcertaResiduoItem"}},
        {"S", "P", {"ValorizaItem", "PostaSubtiposItem", "AcertaResiduoItem"}},
    };
    // The invoice is written once; each case only rewrites the type row and builds a new double.
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + c.subtipo);
        Tipo(c.tipo, c.subtipo);
        auto t = Gravada();
        // 0 is the success result; the error message is streamed so a failing case shows why.
        EXPECT_EQ(t->Executa(), 0) << modulo->sPbMensagemErro.toStdString();
        // Each of the three rows must show the same step list for the case.
        for (int item : {101, 102, 103})
            EXPECT_EQ(t->PassosDoItem(item), c.passos) << item;
        // The rows one after the other, each whole before the next.
        EXPECT_TRUE(t->Passos.first().endsWith(QLatin1String(":101")));
        // Row 101's last step sits right before row 102's first, so no step of one row is
        // interleaved with another's.
        EXPECT_EQ(t->Passos.indexOf(QStringLiteral("AcertaResiduoItem:101")) + 1,
                  t->Passos.indexOf(QStringLiteral("ValorizaItem:102")));
        // The last row's item and order, as read.
        EXPECT_EQ(t->ItemAnterior, 103);
        // After the loop the last row read is item 103, whose order is "7".
        EXPECT_EQ(t->PedidoAnterior, QStringLiteral("7"));
    }
}

TEST_F(TransacaoItens, FasesDepoisDoLacoPorAcaoTipoEParametro)
{
    struct Caso
    {
        const char *acao;
        const char *tipo;
        const char *atualiza;  // OFI_PARAMETRO.ATUALIZAR_ITEM_PENDENTE
        QStringList fases;
    };
    // These three note-level phases appear in every case, in this order.
    const QStringList sempre = {"EncerraNota", "RecalculaReservasItens", "EstornaDemandaSemanal"};
    // EstornaPecasPendentes runs for a deletion with the parameter 'S' of either type, and for a
    // cancellation only of an entry. ChegadaPecasPendentes runs only for a new entry with 'S',
    // between the reservation recalculation and EstornaDemandaSemanal. With the parameter 'N'
    // neither runs.
    const Caso casos[] = {
        {"E", "E", "S", QStringList{"EstornaPecasPendentes"} + sempre},
        {"E", "S", "S", QStringList{"EstornaPecasPendentes"} + sempre},
        {"E", "E", "N", sempre},
        {"N", "E", "S", {"EncerraNota", "RecalculaReservasItens", "ChegadaPecasPendentes", "EstornaDemandaSemanal"}},
        {"N", "E", "N", sempre},
        {"N", "S", "S", sempre},
        // A cancelled entry gives its requests back as a deletion does; a
        // cancelled exit served none.
        {"C", "E", "S", QStringList{"EstornaPecasPendentes"} + sempre},
        {"C", "S", "S", sempre},
        {"C", "E", "N", sempre},
    };
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.acao) + "/" + c.tipo + "/" + c.atualiza);
        // Subtype N makes every row step run, so the first row step is always ValorizaItem:101.
        Tipo(c.tipo, "N");
        AtualizaItemPendente(c.atualiza);
        auto t = Gravada(QLatin1String(c.acao));
        EXPECT_EQ(t->Executa(), 0) << modulo->sPbMensagemErro.toStdString();
        EXPECT_EQ(t->PassosDaNota(), c.fases);
        // Phase 8 comes before the loop, the others after it.
        const qsizetype primeiraLinha = t->Passos.indexOf(QStringLiteral("ValorizaItem:101"));
        if (t->Passos.contains(QStringLiteral("EstornaPecasPendentes"))) {
            EXPECT_LT(t->Passos.indexOf(QStringLiteral("EstornaPecasPendentes")), primeiraLinha);
        }
        // Every case posts rows, so EncerraNota must come after the first of them.
        EXPECT_GT(t->Passos.indexOf(QStringLiteral("EncerraNota")), primeiraLinha);
    }
}

TEST_F(TransacaoItens, PassoQueLancaEncerraAChamadaPeloCaminhoDeFalha)
{
    nota.Grava(db);
    auto t = Gravada();
    // The second step of the second row raises, so the first row is complete and the third is
    // never reached.
    t->LancaEm = QStringLiteral("PostaItemNormal:102");
    // An exception from a step gives result 3, with the exception text as the message.
    EXPECT_EQ(t->Executa(), 3);
    EXPECT_EQ(modulo->sPbMensagemErro, QStringLiteral("falha em PostaItemNormal:102"));
    EXPECT_EQ(t->Passos.last(), QStringLiteral("PostaItemNormal:102"));
    EXPECT_TRUE(t->PassosDoItem(103).isEmpty());
    EXPECT_FALSE(t->Passos.contains(QStringLiteral("EncerraNota")));
    // The failure path writes the statement texts to the integration file, here including the item
    // query.
    EXPECT_TRUE(IntegraPecas().contains(QStringLiteral("sdsTrNF02: select ATUALIZA_DEMANDA")));
    // The item copy is closed and the pending copy released even when a step raises.
    EXPECT_FALSE(modulo->cdsTrNF02->Active());
    EXPECT_FALSE(t->cdsTrNF02Pendentes);
}

TEST_F(TransacaoItens, RecusaDeItemGuardaResultadoSemArquivo)
{
    nota.Grava(db);
    // Result 1 is tried with a cancellation and 2 with a new invoice; in both the call answers the
    // refusal's own result rather than 3.
    for (int resultado : {1, 2}) {
        SCOPED_TRACE(resultado);
        auto t = Gravada(resultado == 1 ? QStringLiteral("C") : QStringLiteral("N"));
        t->LancaEm = QStringLiteral("PostaItemNormal:101");
        t->Recusa = resultado;
        EXPECT_EQ(t->Executa(), resultado);
        EXPECT_EQ(modulo->sPbMensagemErro, QStringLiteral("Estoque insuficiente para o item."));
        EXPECT_EQ(t->Passos, QStringList({"ValorizaItem:101", "PostaItemNormal:101"}));
        // Unlike a raised step, a refusal writes no integration file, yet still closes the data
        // sets and releases the pending copy.
        EXPECT_TRUE(IntegraPecas().isNull());
        EXPECT_FALSE(modulo->cdsTrNF02->Active());
        EXPECT_FALSE(modulo->sdsTrNF01->Active());
        EXPECT_FALSE(t->cdsTrNF02Pendentes);
    }
}

TEST_F(TransacaoItens, AtendimentoBoutiqueNumeraODocumentoNaTransacao)
{
    nota.Grava(db);
    AtendimentoBoutique("S");
    // Each call runs inside a transaction begun on the caller's connection, which the lambda then
    // commits or rolls back, and yields the boutique document number.
    auto numero = [this](const QString &acao, bool comita) {
        EXPECT_TRUE(conexao->IniciaTransacao());
        auto t = Gravada(acao);
        EXPECT_EQ(t->Executa(), 0) << modulo->sPbMensagemErro.toStdString();
        if (comita)
            EXPECT_TRUE(conexao->ComitaTransacao());
        else
            EXPECT_TRUE(conexao->RollbackTransacao());
        return t->DocumentoBoutique;
    };
    // Numbers are drawn in sequence, and a cancellation ("C") draws one too.
    EXPECT_EQ(numero(QStringLiteral("N"), true), QStringLiteral("1"));
    EXPECT_EQ(numero(QStringLiteral("C"), true), QStringLiteral("2"));
    // A rolled-back call gives its number back.
    EXPECT_EQ(numero(QStringLiteral("N"), false), QStringLiteral("3"));
    // The number of the rolled-back call is drawn again, so the numerator update belongs to the
    // caller's transaction.
    EXPECT_EQ(numero(QStringLiteral("N"), true), QStringLiteral("3"));
}

TEST_F(TransacaoItens, OutroAtendimentoNaoNumera)
{
    nota.Grava(db);
    AtendimentoBoutique("N");
    auto t = Gravada();
    EXPECT_EQ(t->Executa(), 0);
    // An attendance whose CONTATO_BOUTIQUE is 'N' draws no number and leaves GER_NUMERADOR without
    // rows.
    EXPECT_EQ(t->DocumentoBoutique, QString());
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_NUMERADOR")), 0);
}

TEST_F(TransacaoItens, NumeroDaBoutiqueQueNaoSaiEncerraComONumerador)
{
    nota.Grava(db);
    AtendimentoBoutique("S");
    NumeracaoRecusada recusada;
    // The local refusing numerator is removed right after Executa, before any assertion, so it is
    // never left installed past this test.
    InstalaTaviraGeral01(&recusada);
    auto t = Gravada();
    const int resultado = t->Executa();
    InstalaTaviraGeral01(nullptr);
    // The numerator's exception ends the call with result 3 and its text as the message.
    EXPECT_EQ(resultado, 3);
    EXPECT_EQ(modulo->sPbMensagemErro, QStringLiteral("Numerador PEC_BOUTIQUE_CAPA bloqueado."));
    // The number is drawn before the item loop, so no row step runs when it fails.
    EXPECT_TRUE(t->PassosDoItem(101).isEmpty());
    EXPECT_EQ(t->DocumentoBoutique, QString());
}
