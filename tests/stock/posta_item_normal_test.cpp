// The ordinary posting of an invoice row (subtypes A, D, I, N, T): the one
// counter statement and its values, the stock sufficiency check and its
// refusals, the order release, the commitment of pending parts, the warranty
// parts (manufacturing orders, parts ordered without stock for a workshop
// order), the internal movements and the owned-by-others remittances. The
// call is the whole posting, with a row valuation of the test's own that
// sets the row values from the invoice row as the loop head does.
#include "estoque_fixture.h"

#include "platform/data/DBClient.h"
#include "stock/MovimentoEstoque.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <utility>

namespace {

// Test double of the transaction: its valuation builds each row's Linha straight from the current
// invoice row of cdsTrNF02, with Peca as the starting point. The reservation recomputation,
// reservation release and subtype steps are emptied, so the stock row shows only what the ordinary
// posting wrote.
class TransacaoValorizada : public TTransacaoNota
{
public:
    using TTransacaoNota::TTransacaoNota;

    // Copied as the base of every row's Linha, so order fields set by a test (TipoPedidoRenault,
    // ContatoPedido, SemEstoque, the request numbers) reach the posting unchanged. Chamada fills
    // it from the fixture's peca.
    TLinhaTransacao Peca;  // the Renault order data of every row
    // Copied into each row's PecaPendenteEncontrada. Only when true can an entry produce a
    // committed quantity.
    bool PendenteEncontrada = false;

    // The counters and costs are read as the row's posting leaves them: the
    // recomputation after the loop (recalculo_reservas_test.cpp) sets the
    // reservations again and zeroes an owned-by-others remittance's costs.
    void RecalculaReservasItens() override {}

    // Reads the cdsTrNF02 row the loop currently stands on. The quantity, conference, commitment,
    // cost and retained-ICMS texts are derived from its columns, and the result replaces Linha.
    void ValorizaItem() override
    {
        TClientDataSet *cds = Modulo.cdsTrNF02;
        const auto campo = [cds](const char *nome) { return cds->FieldByName(QString::fromLatin1(nome)); };
        const QString zero = QStringLiteral("0");
        // Only an entry ('E') can carry conference or commitment quantities. On an exit both texts
        // stay "0".
        const bool entrada = Tipo == QLatin1Char('E');
        TLinhaTransacao l = Peca;
        l.ItemEstoque = campo("ITEM_ESTOQUE")->AsInteger();
        l.Quantidade = campo("QUANTIDADE")->AsFloat();
        l.TextoQuantidadeOriginal = campo("QUANTIDADE")->AsString();
        l.TextoQuantidade = movimento::NumeroCampo(campo("QUANTIDADE"));
        // The conference text is the row's quantity only on an entry whose CONFERENCIA is 'S'
        // after trimming. An entry of 3 under conference gives "3"; otherwise it is "0".
        l.TextoQuantidadeConferencia =
            entrada && campo("CONFERENCIA")->AsString().trimmed() == QLatin1String("S") ? l.TextoQuantidade : zero;
        // Cleared before the commitment text is computed, so a row under conference commits
        // nothing. The flag stays false on this transaction object afterwards; the owned-by-others
        // test relies on this when it expects QTD_COMPROMETIDA to stay at 1.
        if (l.TextoQuantidadeConferencia != zero)
            ComprometeItemPendente = false;
        l.PecaPendenteEncontrada = PendenteEncontrada;
        // Example: an entry of 3, with the pending-parts parameter on and a pending part found,
        // gives "3". A missing condition, or an exit, gives "0".
        l.TextoQuantidadeComprometida =
            entrada && ComprometeItemPendente && PendenteEncontrada ? l.TextoQuantidade : zero;
        // A cost at or below 0.001, including zero or a negative value, is posted as "0.01" rather
        // than its own value.
        const auto custo = [&](const char *nome) {
            return campo(nome)->AsFloat() <= 0.001 ? QStringLiteral("0.01") : movimento::NumeroCampo(campo(nome));
        };
        l.TextoCusto = custo("VAL_CUSTO_MEDIO");
        l.TextoCustoSemICMSRetido = custo("VAL_CUSTO_MEDIO_SEM_ICMSRET");
        // Retained ICMS is taken only off an exit, and only when both base and value are positive.
        // Base 50 with value 9 posts both; base 50 with value 0 posts "0" for both.
        const bool retido = !(Tipo == QLatin1Char('S')) && campo("VAL_BASE_ICM_RETIDO")->AsFloat() > 0
                            && campo("VAL_ICMS_RETIDO")->AsFloat() > 0;
        l.TextoBaseICMSRetido = retido ? movimento::NumeroCampo(campo("VAL_BASE_ICM_RETIDO")) : zero;
        l.TextoValorICMSRetido = retido ? movimento::NumeroCampo(campo("VAL_ICMS_RETIDO")) : zero;
        // The whole line is replaced. Nothing from the previous row survives except what Peca
        // carries.
        Linha = l;
    }
    // The reservation step prices a purchase, and the subtype step records
    // the last entry's cost, from valuation texts (the net unit price, the
    // unit cost) this double does not set; these tests are about the
    // ordinary posting.
    void LiberaReservasItem() override {}
    void PostaSubtiposItem() override {}
};

using ColunasEstoque = std::initializer_list<std::pair<const char *, const char *>>;

// Fixture for one-row invoices of item 101. Estoque rewrites the stock row before each run, and
// Tipo switches type E01 between entry and exit. Chamada turns the fields peca, pendente, serie
// and atualizaPertenceTerceiros into a transaction object; Executa runs it and copies back its
// owned-by-others flag.
class PostaItemNormal : public EstoqueFirebird
{
protected:
    // The invoice's one row: item 101 (public code "P101") of that quantity.
    NotaEntradaFixture::Colunas &Linha101(const char *quantidade)
    {
        // The reference is returned so callers can set more columns before nota.Grava writes the
        // invoice.
        NotaEntradaFixture::Colunas &i = nota.AdicionaItem(10, 101);
        i["QUANTIDADE"] = QString::fromLatin1(quantidade);
        return i;
    }
    // Item 101's stock row at that dealership, anew, with those columns.
    void Estoque(ColunasEstoque colunas, int revenda = 1)
    {
        // Values are pasted into the SQL without quoting, so callers pass numbers or literal SQL
        // text.
        QStringList nomes{"EMPRESA", "REVENDA", "ITEM_ESTOQUE"};
        QStringList valores{"1", QString::number(revenda), "101"};
        for (const auto &c : colunas) {
            nomes << QString::fromLatin1(c.first);
            valores << QString::fromLatin1(c.second);
        }
        // Every row of that dealership is deleted, not only item 101's. Each call therefore leaves
        // exactly one stock row there, and columns not named are left unset.
        db.exec(QStringLiteral("delete from PEC_ITEM_REVENDA where REVENDA = %1").arg(revenda));
        db.exec(QStringLiteral("insert into PEC_ITEM_REVENDA (") + nomes.join(QStringLiteral(", "))
                + QStringLiteral(") values (") + valores.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    // The raw QVariant lets a test tell an unset column (null) from zero.
    QVariant Coluna(const char *coluna, int revenda = 1)
    {
        return db.scalar(QStringLiteral("select %1 from PEC_ITEM_REVENDA where EMPRESA = 1 and REVENDA = %2 "
                                        "and ITEM_ESTOQUE = 101")
                             .arg(QLatin1String(coluna))
                             .arg(revenda));
    }
    // A null column, or a missing row, reads as 0.
    double Valor(const char *coluna, int revenda = 1) { return Coluna(coluna, revenda).toDouble(); }

    // Retypes E01 in place so one stored invoice can be posted as entry or exit, with any subtype,
    // without writing it again.
    void Tipo(const char *tipo, const char *subtipo)
    {
        db.exec(QStringLiteral("update FAT_TIPO_TRANSACAO set TIPO = '%1', SUBTIPO_TRANSACAO = '%2' "
                               "where TIPO_TRANSACAO = 'E01'")
                    .arg(QLatin1String(tipo), QLatin1String(subtipo)));
    }

    // A new transaction object per call. The invoice series and the right to post owned-by-others
    // quantities come from the fixture's fields, and the double receives peca and pendente before
    // it runs.
    std::unique_ptr<TransacaoValorizada> Chamada(const QString &acao = QStringLiteral("N"))
    {
        TArgumentosTransacaoNota a = Argumentos(acao);
        a.SerieNotaFiscal = serie;
        a.AtualizaPertenceTerceiros = atualizaPertenceTerceiros;
        auto t = std::make_unique<TransacaoValorizada>(*modulo, a);
        t->Peca = peca;
        t->PendenteEncontrada = pendente;
        return t;
    }
    int Executa(const QString &acao = QStringLiteral("N"))
    {
        // Every case on the invoice as posted: a cancelled one moves nothing.
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set STATUS = 'F'"));
        auto t = Chamada(acao);
        const int r = t->Executa();
        // Copied out before t is destroyed at the end of this function.
        pertenceTerceiros = t->PertenceTerceiros;
        return r;
    }
    // Phases 1 to 7, then the first row's valuation and posting: the
    // statement runner holds the counter statement.
    QString ComandoContadores(const QString &acao = QStringLiteral("N"))
    {
        // These calls follow the phase order the posting needs. ValorizaItem must come before
        // PostaItemNormal, which reads the Linha it sets.
        auto t = Chamada(acao);
        t->Prepara();
        t->LeParametros();
        t->LeCabecalho();
        t->LeOperacaoDevolvida();
        t->LeAtendimento();
        t->CopiaVendedoresDevolucao();
        t->LeItens();
        t->ValorizaItem();
        t->PostaItemNormal();
        return modulo->sdsTrNF03->CommandText();
    }
    // Warranty remittances of parts owned by others handled by the session.
    void GarantiaRemessaTerceiros()
    {
        // Brand FIAT, project P639 active and the workshop parameter UTILIZA_GAR_RECALL 'S'
        // together turn the handling on. RegrasDoFlagPertenceTerceiros turns it off by setting
        // ATIVO of P639 to 'N'.
        aplicacao.SetMarca(QStringLiteral("FIAT"));
        nota.Extras << "insert into GER_PROJETOS (PROJETO, ATIVO, SITUACAO, TIPO, MARCA) "
                       "values ('P639', 'S', 'L', 'P', 'FIAT')"
                    << "insert into OFI_PARAMETRO (EMPRESA, REVENDA, UTILIZA_GAR_RECALL) values (1, 1, 'S')";
    }

    // Default-constructed, so TipoPedidoRenault and ContatoPedido are 0 unless a test sets them.
    TLinhaTransacao peca;
    bool pendente = false;
    // Must match the series written on the header and row. MovimentoInternoEBoutique switches all
    // three to AJMI together.
    QString serie = QStringLiteral("1");
    // Passed as AtualizaPertenceTerceiros: with it false, a remittance leaves
    // QTD_PERTENCE_TERCEIROS untouched.
    bool atualizaPertenceTerceiros = true;
    bool pertenceTerceiros = false;
};

} // namespace

// Traced: stock 4, value 40 and 36 without retained ICMS, plus an entry of 10 at cost 100 and 90,
// gives 14, 140 and 126. The row's cost is added whole, not multiplied by the quantity.
// ORDEM_TRANSACAO goes from 7 to 8.
TEST_F(PostaItemNormal, EntradaMoveQuantidadeValoresRetidoEOrdem)
{
    auto &linha = Linha101("10");
    linha["VAL_CUSTO_MEDIO"] = "100";
    linha["VAL_CUSTO_MEDIO_SEM_ICMSRET"] = "90";
    linha["VAL_BASE_ICM_RETIDO"] = "50";
    linha["VAL_ICMS_RETIDO"] = "9";
    nota.Grava(db);
    Estoque({{"QTD_CONTABIL", "4"}, {"VAL_ESTOQUE", "40"}, {"VAL_ESTOQUE_SEM_ICMSRET", "36"},
             {"ORDEM_TRANSACAO", "7"}});
    EXPECT_EQ(Executa(), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_DOUBLE_EQ(Valor("QTD_CONTABIL"), 14);
    EXPECT_DOUBLE_EQ(Valor("VAL_ESTOQUE"), 140);
    EXPECT_DOUBLE_EQ(Valor("VAL_ESTOQUE_SEM_ICMSRET"), 126);
    EXPECT_DOUBLE_EQ(Valor("BASE_ICMS_RETIDO"), 50);
    EXPECT_DOUBLE_EQ(Valor("VAL_ICMS_RETIDO"), 9);
    EXPECT_EQ(Coluna("ORDEM_TRANSACAO").toInt(), 8);

    // One statement, its clauses in this order.
    const QString comando = ComandoContadores();
    const QStringList ordem{"UPDATE PEC_ITEM_REVENDA ", "QTD_CONTABIL =", "VAL_ESTOQUE =",
                            "VAL_ESTOQUE_SEM_ICMSRET =", "QTD_CONFERENCIA =", "QTD_COMPROMETIDA =",
                            "BASE_ICMS_RETIDO =", "VAL_ICMS_RETIDO =", "ORDEM_TRANSACAO =", " WHERE EMPRESA = 1"};
    // Starting at -1 requires the UPDATE at index 0 or later. A missing clause has index -1, which
    // is never above its predecessor, so the check fails.
    qsizetype antes = -1;
    for (const QString &parte : ordem) {
        const qsizetype aqui = comando.indexOf(parte);
        EXPECT_GT(aqui, antes) << parte.toStdString() << " in " << comando.toStdString();
        antes = aqui;
    }
}

TEST_F(PostaItemNormal, VerificacaoDeEstoqueAoTirarEstoqueDeNovo)
{
    struct Caso
    {
        const char *nome;
        const char *acao;
        const char *tipo;
        const char *subtipo;
        const char *quantidade;
        ColunasEstoque estoque;
        int resultado;
        // The members from here on have defaults, so the case initializers may leave them out.
        const char *conferencia = "N";
        bool recompraGM = false;
        int tipoPedidoRenault = 0;
        int contatoPeca = 0;
        bool linhasBalcao = false;
    };
    const Caso casos[] = {
        {"livre 14", "C", "E", "N", "10", {{"QTD_CONTABIL", "14"}}, 0},
        {"livre 10", "C", "E", "N", "10", {{"QTD_CONTABIL", "10"}}, 0},
        {"livre 9.9995", "C", "E", "N", "10", {{"QTD_CONTABIL", "9.9995"}}, 0},
        {"livre 9.998", "C", "E", "N", "10", {{"QTD_CONTABIL", "9.998"}}, 1},
        // The row's own quantity is not free a second time.
        {"livre 4", "C", "E", "N", "10", {{"QTD_CONTABIL", "14"}, {"QTD_NEGOCIACAO", "10"}}, 1},
        {"exclusão livre 4", "E", "E", "N", "10", {{"QTD_CONTABIL", "14"}, {"QTD_NEGOCIACAO", "10"}}, 1},
        // Under conference the quantity is held in QTD_CONFERENCIA.
        {"conferência", "C", "E", "N", "10", {{"QTD_CONTABIL", "10"}, {"QTD_CONFERENCIA", "10"}}, 0, "S"},
        {"devolução livre 3", "N", "S", "D", "5", {{"QTD_CONTABIL", "3"}}, 1},
        {"devolução de recompra GM", "N", "S", "D", "5", {{"QTD_CONTABIL", "3"}}, 0, "N", true},
        {"saída normal não verificada", "N", "S", "N", "5", {{"QTD_CONTABIL", "3"}}, 0},
        {"peça de garantia 450", "C", "E", "N", "10", {{"QTD_CONTABIL", "4"}}, 0, "N", false, 450},
        {"peça de garantia 490", "C", "E", "N", "10", {{"QTD_CONTABIL", "4"}}, 0, "N", false, 490},
        {"peça de garantia sem balcão", "C", "E", "N", "10", {{"QTD_CONTABIL", "4"}}, 1, "N", false, 0, 9},
        {"peça de garantia com balcão", "C", "E", "N", "10", {{"QTD_CONTABIL", "4"}}, 0, "N", false, 0, 9, true},
        {"reserva negativa", "C", "E", "N", "10", {{"QTD_CONTABIL", "14"}, {"QTD_ALOCADA", "-1"}}, 2},
        {"negativa e garantia 480", "C", "E", "N", "10", {{"QTD_ALOCADA", "-1"}}, 2, "N", false, 480},
        {"sem linha de estoque", "C", "E", "N", "10", {}, 1},
    };
    // The header's contact 5 is also the ATENDE_BALCAO of the counter row inserted for "peça de
    // garantia com balcão".
    nota.Cabecalho["CONTATO"] = "5";
    Linha101("10");
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Tipo(c.tipo, c.subtipo);
        db.exec(QStringLiteral("update FAT_MOVIMENTO_ITEM set QUANTIDADE = %1, CONFERENCIA = '%2'")
                    .arg(QLatin1String(c.quantidade), QLatin1String(c.conferencia)));
        // Both tables are emptied on every case, so a row inserted for one case cannot excuse the
        // next.
        db.exec(QStringLiteral("delete from GMC_RECOMPRA"));
        if (c.recompraGM)
            db.exec(QStringLiteral("insert into GMC_RECOMPRA (EMPRESA, REVENDA, NUMERO_NOTA_SAIDA, SERIE_NOTA_SAIDA, "
                                   "TIPO_TRANSACAO_SAIDA, CONTADOR_SAIDA, NUMERO_ORDEM_RETORNO) "
                                   "values (1, 1, 1001, '1', 'E01', 1, 3)"));
        db.exec(QStringLiteral("delete from PEC_PECA_BALCAO"));
        if (c.linhasBalcao)
            db.exec(QStringLiteral("insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM) "
                                   "values (1, 1, 5, 101, 1)"));
        // Reset on every case so an order kind or contact from an earlier case does not carry
        // over.
        peca = TLinhaTransacao();
        peca.TipoPedidoRenault = c.tipoPedidoRenault;
        peca.ContatoPedido = c.contatoPeca;
        Estoque(c.estoque);
        // Estoque always inserts the key row, so this delete is what leaves the item with no stock
        // row for "sem linha de estoque".
        if (c.estoque.size() == 0)
            db.exec(QStringLiteral("delete from PEC_ITEM_REVENDA"));
        // With no stock row this reads 0, and stays 0 after a refusal.
        const double antes = Valor("QTD_CONTABIL");
        // Removing the file first means the null check below reflects only this case's run.
        QFile::remove(CaminhoIntegraPecas());

        EXPECT_EQ(Executa(QLatin1String(c.acao)), c.resultado) << modulo->sPbMensagemErro.toStdString();
        if (c.resultado == 0) {
            EXPECT_EQ(modulo->sPbMensagemErro, QString());
            continue;
        }
        EXPECT_EQ(modulo->sPbMensagemErro,
                  c.resultado == 1
                      ? QStringLiteral("Quantidade em Estoque do Item [P101] não permite Cancelamento/Exclusão.")
                      : QStringLiteral("Item [P101] possui quantidade negativa. Verificar!"));
        // Nothing of the item moved, and no failure file.
        EXPECT_DOUBLE_EQ(Valor("QTD_CONTABIL"), antes);
        EXPECT_TRUE(IntegraPecas().isNull());
        // After a refusal the row dataset is left closed.
        EXPECT_FALSE(modulo->cdsTrNF02->Active());
    }
}

// Only an entry releases the quantity on order. It lowers QTD_PEDIDA by the row's 3 without going
// below 0, so 2 becomes 0 and 5 becomes 2. The release happens at REVENDA_PEDIDO when set
// (dealership 2's 9 becomes 6), otherwise at the invoice's dealership. Exits leave both
// dealerships alone.
TEST_F(PostaItemNormal, PedidoLiberadoSoPorEntrada)
{
    struct Caso
    {
        const char *nome;
        const char *tipo;
        const char *acao;
        const char *revendaPedido;
        const char *pedida;
        double revenda1;
        double revenda2;
    };
    const Caso casos[] = {
        {"2 liberado por 3", "E", "N", "null", "2", 0, 9},
        {"5 liberado por 3", "E", "N", "null", "5", 2, 9},
        {"pedido de outra revenda", "E", "N", "2", "5", 5, 6},
        // The ordinary posting leaves it; the receipt's reversal puts the 3
        // back at the order's dealership.
        {"entrada cancelada", "E", "C", "null", "5", 8, 9},
        // The sale never raised the quantity on order.
        {"saída cancelada", "S", "C", "null", "5", 5, 9},
        {"saída excluída", "S", "E", "null", "5", 5, 9},
    };
    auto &linha = Linha101("3");
    linha["PEDIDO"] = "7";
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Tipo(c.tipo, "N");
        // The text "null" goes in as SQL null, not as a string.
        db.exec(QStringLiteral("update FAT_MOVIMENTO_ITEM set REVENDA_PEDIDO = %1").arg(QLatin1String(c.revendaPedido)));
        Estoque({{"QTD_CONTABIL", "20"}, {"QTD_PEDIDA", c.pedida}});
        // Only dealership 2's row is replaced, since Estoque deletes by dealership.
        Estoque({{"QTD_PEDIDA", "9"}}, 2);
        EXPECT_EQ(Executa(QLatin1String(c.acao)), 0) << modulo->sPbMensagemErro.toStdString();
        EXPECT_DOUBLE_EQ(Valor("QTD_PEDIDA"), c.revenda1);
        EXPECT_DOUBLE_EQ(Valor("QTD_PEDIDA", 2), c.revenda2);
    }
}

// Commitment starts at 5. An arrival of 3 gives 8 and its cancellation gives 2. An exit, or the
// parameter off in PEC_PARAMETRO, leaves 5. The parameter is updated before each run, so each
// posting reads it afresh.
TEST_F(PostaItemNormal, ComprometidaMoveComAsPecasPendentes)
{
    struct Caso
    {
        const char *nome;
        const char *tipo;
        const char *acao;
        bool chave;
        double esperado;
    };
    const Caso casos[] = {
        {"chegada de 3", "E", "N", true, 8},
        {"chegada cancelada", "E", "C", true, 2},
        {"saída com peça pendente", "S", "N", true, 5},
        {"sem o parâmetro", "E", "N", false, 5},
    };
    Linha101("3");
    nota.ParametroPecas["COMPROMETE_ITEM_PENDENTE"] = Txt("S");
    nota.Grava(db);
    // Every row counts as having a pending part, so only type, action and parameter decide.
    pendente = true;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Tipo(c.tipo, "N");
        db.exec(QStringLiteral("update PEC_PARAMETRO set COMPROMETE_ITEM_PENDENTE = '%1'")
                    .arg(QLatin1String(c.chave ? "S" : "N")));
        Estoque({{"QTD_CONTABIL", "20"}, {"QTD_COMPROMETIDA", "5"}});
        EXPECT_EQ(Executa(QLatin1String(c.acao)), 0) << modulo->sPbMensagemErro.toStdString();
        EXPECT_DOUBLE_EQ(Valor("QTD_COMPROMETIDA"), c.esperado);
    }
    // An arrival of 3 and its cancellation give the commitment back.
    Tipo("E", "N");
    // The round trip must restore both counters: 5 committed and 20 in stock.
    Estoque({{"QTD_CONTABIL", "20"}, {"QTD_COMPROMETIDA", "5"}});
    EXPECT_EQ(Executa(), 0);
    EXPECT_EQ(Executa(QStringLiteral("C")), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_DOUBLE_EQ(Valor("QTD_COMPROMETIDA"), 5);
    EXPECT_DOUBLE_EQ(Valor("QTD_CONTABIL"), 20);
}

// With Renault order kind 480 and SemEstoque 'N', the posting moves QTD_FABRICACAO and leaves
// QTD_CONTABIL at 10. For example, an exit of 2 raises a fabrication of 3 to 5, and an entry of 2
// lowers it to 1.
TEST_F(PostaItemNormal, PecaDeFabricacaoMoveSoAFabricacao)
{
    struct Caso
    {
        const char *nome;
        const char *tipo;
        const char *fabricacao;
        double esperado;
    };
    const Caso casos[] = {
        {"saindo", "S", "3", 5},
        {"chegando com 3 em fabricação", "E", "3", 1},
        {"chegando sem fabricação", "E", "0", 2},
    };
    Linha101("2");
    nota.Grava(db);
    peca.TipoPedidoRenault = 480;
    peca.SemEstoque = QStringLiteral("N");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Tipo(c.tipo, "N");
        Estoque({{"QTD_CONTABIL", "10"}, {"QTD_FABRICACAO", c.fabricacao}, {"VAL_ESTOQUE", "100"}});
        EXPECT_EQ(Executa(), 0) << modulo->sPbMensagemErro.toStdString();
        EXPECT_DOUBLE_EQ(Valor("QTD_FABRICACAO"), c.esperado);
        EXPECT_DOUBLE_EQ(Valor("QTD_CONTABIL"), 10);
    }
}

// Closing the internal movement (an exit with NF_FECHA_MOV_INT 'S') moves QTD_MOV_INTERNA and
// keeps QTD_CONTABIL at 10. An AJMI entry raises both. A boutique attendance entry raises
// QTD_BOUTIQUE from 1 to 3. VAL_ESTOQUE moves by the row's 30 in every case.
TEST_F(PostaItemNormal, MovimentoInternoEBoutique)
{
    struct Caso
    {
        const char *nome;
        const char *tipo;
        bool fechamento;
        bool ajuste;
        bool boutique;
        double contabil;
        double movInterna;
        double boutiqueEsperada;
    };
    const Caso casos[] = {
        {"fechamento do movimento interno", "S", true, false, false, 10, 2, 1},
        {"entrada AJMI", "E", false, true, false, 12, 2, 1},
        {"fechamento com AJMI", "S", true, true, false, 10, 2, 1},
        {"atendimento de boutique", "E", false, false, true, 12, 0, 3},
    };
    auto &linha = Linha101("2");
    linha["VAL_CUSTO_MEDIO"] = "30";
    nota.Cabecalho["CONTATO"] = "5";
    nota.Extras << "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CONTATO_BOUTIQUE) values (1, 1, 5, 'N')";
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Tipo(c.tipo, "N");
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set NF_FECHA_MOV_INT = '%1'")
                    .arg(QLatin1String(c.fechamento ? "S" : "N")));
        db.exec(QStringLiteral("update OFI_ATENDIMENTO set CONTATO_BOUTIQUE = '%1'")
                    .arg(QLatin1String(c.boutique ? "S" : "N")));
        // The header, the row and the call arguments must all carry the same series.
        const QString serie = QLatin1String(c.ajuste ? "AJMI" : "1");
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set SERIE_NOTA_FISCAL = '%1'").arg(serie));
        db.exec(QStringLiteral("update FAT_MOVIMENTO_ITEM set SERIE_NOTA_FISCAL = '%1'").arg(serie));
        // The local serie hides the member, hence this->.
        this->serie = serie;
        Estoque({{"QTD_CONTABIL", "10"}, {"VAL_ESTOQUE", "100"}, {"QTD_BOUTIQUE", "1"}});

        EXPECT_EQ(Executa(), 0) << modulo->sPbMensagemErro.toStdString();
        EXPECT_DOUBLE_EQ(Valor("QTD_CONTABIL"), c.contabil);
        EXPECT_DOUBLE_EQ(Valor("QTD_MOV_INTERNA"), c.movInterna);
        EXPECT_DOUBLE_EQ(Valor("QTD_BOUTIQUE"), c.boutiqueEsperada);
        // The stock value moves with the invoice whatever counter moves.
        EXPECT_DOUBLE_EQ(Valor("VAL_ESTOQUE"), QLatin1String(c.tipo) == QLatin1String("S") ? 70 : 130);
        // A column named twice in one SET is refused by the engine.
        if (c.fechamento && c.ajuste) {
            // With both closing and AJMI set, each could add a QTD_MOV_INTERNA clause; the
            // statement must carry exactly one.
            EXPECT_EQ(ComandoContadores().count(QStringLiteral("QTD_MOV_INTERNA =")), 1);
        }
    }
}

// With the right to post, the remittance of 3 goes to QTD_PERTENCE_TERCEIROS and QTD_CONTABIL
// stays at 10. Without it, the flag is still raised but only value, conference and commitment are
// posted. ORDEM_TRANSACAO goes from unset to 1.
TEST_F(PostaItemNormal, PertencenteATerceirosMoveSoOQueOParametroPermite)
{
    Linha101("3")["VAL_CUSTO_MEDIO"] = "30";
    nota.CFOP["SIMPLES_REMESSA_FCA"] = Txt("S");
    GarantiaRemessaTerceiros();
    nota.ParametroPecas["COMPROMETE_ITEM_PENDENTE"] = Txt("S");
    nota.Grava(db);
    pendente = true;

    Estoque({{"QTD_CONTABIL", "10"}, {"VAL_ESTOQUE", "100"}, {"QTD_COMPROMETIDA", "1"}});
    EXPECT_EQ(Executa(), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_TRUE(pertenceTerceiros);
    EXPECT_DOUBLE_EQ(Valor("QTD_PERTENCE_TERCEIROS"), 3);
    EXPECT_DOUBLE_EQ(Valor("QTD_CONTABIL"), 10);

    // Without the right to post it: values, conference and commitment only.
    Estoque({{"QTD_CONTABIL", "10"}, {"VAL_ESTOQUE", "100"}, {"QTD_COMPROMETIDA", "1"}});
    // The header is still 'F' from the Executa above, so calling the transaction directly posts it
    // as well.
    db.exec(QStringLiteral("update FAT_MOVIMENTO_ITEM set CONFERENCIA = 'S'"));
    atualizaPertenceTerceiros = false;
    auto t = Chamada();
    EXPECT_EQ(t->Executa(), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_TRUE(t->PertenceTerceiros);
    EXPECT_TRUE(Coluna("QTD_PERTENCE_TERCEIROS").isNull());
    EXPECT_DOUBLE_EQ(Valor("QTD_CONTABIL"), 10);
    EXPECT_DOUBLE_EQ(Valor("VAL_ESTOQUE"), 130);
    EXPECT_DOUBLE_EQ(Valor("QTD_CONFERENCIA"), 3);
    // The conference row turned the commitment of pending parts off.
    EXPECT_DOUBLE_EQ(Valor("QTD_COMPROMETIDA"), 1);
    EXPECT_EQ(Coluna("ORDEM_TRANSACAO").toInt(), 1);
}

// Each case sets this invoice's CFOP, the recall type, and the returned exit S09 (reached through
// FATOPERACAO_ORIGINAL 77) with its line's CFOP 5949. An exit is flagged only when its type E01 is
// the recall type. A return is flagged when the returned operation's subtype is 'P' (on an entry)
// or its line's CFOP is a remittance (on an exit).
TEST_F(PostaItemNormal, RegrasDoFlagPertenceTerceiros)
{
    struct Caso
    {
        const char *nome;
        const char *tipo;
        const char *subtipo;
        bool chave;
        const char *remessaNota;        // SIMPLES_REMESSA_FCA of this invoice's CFOP
        const char *recall;             // FCA_PARAMETRO.TIPO_TRANSACAO_RECALL
        const char *subtipoDevolvida;   // of the returned operation, of type S
        const char *remessaDevolvida;   // SIMPLES_REMESSA_FCA of its line's CFOP
        bool esperado;
    };
    const Caso casos[] = {
        {"entrada de remessa", "E", "N", true, "S", "X", "N", "N", true},
        {"entrada comum", "E", "N", true, "N", "X", "N", "N", false},
        {"sem o recurso", "E", "N", false, "S", "X", "N", "N", false},
        {"devolução de 'P'", "E", "D", true, "N", "X", "P", "N", true},
        {"saída do tipo de recall", "S", "N", true, "S", "E01", "N", "S", true},
        {"saída comum", "S", "N", true, "S", "X", "N", "S", false},
        {"devolução de remessa", "S", "D", true, "N", "X", "N", "S", true},
        {"devolução comum", "S", "D", true, "N", "X", "N", "N", false},
    };
    Linha101("1");
    nota.Cabecalho["FATOPERACAO_ORIGINAL"] = "77";
    GarantiaRemessaTerceiros();
    nota.Extras
        << "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S09', 'S', 'N')"
        << "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO) values (1, 1, 5949)"
        << "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
           "TIPO_TRANSACAO, CONTADOR, FATOPERACAO) values (1, 1, 900, '1', 'S09', 1, 77)"
        << "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
           "TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, CODFISCAL_OPERACAO) "
           "values (1, 1, 900, '1', 'S09', 1, 1, 101, 5949)"
        << "insert into FCA_PARAMETRO (EMPRESA, REVENDA, TIPO_TRANSACAO_RECALL) values (1, 1, 'X')";
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Tipo(c.tipo, c.subtipo);
        db.exec(QStringLiteral("update GER_PROJETOS set ATIVO = '%1' where PROJETO = 'P639'")
                    .arg(QLatin1String(c.chave ? "S" : "N")));
        db.exec(QStringLiteral("update FAT_CODFISCAL_OPERACAO set SIMPLES_REMESSA_FCA = '%1' "
                               "where CODFISCAL_OPERACAO = %2")
                    .arg(QLatin1String(c.remessaNota))
                    .arg(NotaEntradaFixture::kCFOP));
        db.exec(QStringLiteral("update FAT_CODFISCAL_OPERACAO set SIMPLES_REMESSA_FCA = '%1' "
                               "where CODFISCAL_OPERACAO = 5949")
                    .arg(QLatin1String(c.remessaDevolvida)));
        db.exec(QStringLiteral("update FCA_PARAMETRO set TIPO_TRANSACAO_RECALL = '%1'").arg(QLatin1String(c.recall)));
        db.exec(QStringLiteral("update FAT_TIPO_TRANSACAO set SUBTIPO_TRANSACAO = '%1' where TIPO_TRANSACAO = 'S09'")
                    .arg(QLatin1String(c.subtipoDevolvida)));
        // Rewritten each case so every run starts from the same stock row.
        Estoque({{"QTD_CONTABIL", "10"}});
        // The switch is cached by the session: read afresh.
        aplicacao.RelerParametros_GERProjeto();
        EXPECT_EQ(Executa(), 0) << modulo->sPbMensagemErro.toStdString();
        EXPECT_EQ(pertenceTerceiros, c.esperado);
    }
}

// A warranty part without stock, ordered for contact 9's request 1: the entry allocates it to that
// request, adds a line to OS 300, raises QTD_CONTABIL and QTD_ORCADA by 2, and leaves the
// commitment at 1. Cancelling undoes only that request and its line, so request 3 and its OS 400
// line remain.
TEST_F(PostaItemNormal, PecaDeGarantiaSemEstoqueAlocadaNaOS)
{
    Linha101("2");
    nota.Extras
        << "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
           "ITEM_ESTOQUE, SITUACAO, QTD_ALOCADA) values (1, 1, 9, 1, 2, 101, 4, 0)"
        // Another request of the same item in the attendance, and its line.
        << "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
           "ITEM_ESTOQUE, SITUACAO, QTD_ALOCADA) values (1, 1, 9, 3, 2, 101, 4, 0)"
        << "insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, NRO_SOLICITACAO, "
           "NRO_LANCAMENTO_SOL, ITEM_ESTOQUE) values (1, 1, 400, 1, 9, 3, 2, 101)";
    nota.Grava(db);
    Estoque({{"QTD_CONTABIL", "10"}, {"QTD_COMPROMETIDA", "1"}});
    peca.SemEstoque = QStringLiteral("S");
    peca.ContatoPedido = 9;
    peca.NroSolicitacao = 1;
    peca.NroLancamento = 2;
    peca.NroOSPedido = 300;
    peca.QuantidadeSolicitada = 2;
    peca.ValDescontoSolicitado = 1.5;
    peca.PerDescontoSolicitado = 2.5;
    peca.ValUnitarioSolicitado = 30.1;
    peca.TipoDesconto = QStringLiteral("V");
    peca.IndTot = 1;
    peca.VendedorAtendimento = 44;
    peca.TipoServico = QStringLiteral("GF");  // the request without a service kind
    // Columns are concatenated in SQL so one string compares them all. Numbers keep the column's
    // scale, for example "2.0000".
    const auto solicitada = [this](int solicitacao) {
        return db.scalar(QStringLiteral("select SITUACAO || '/' || QTD_ALOCADA from OFI_PECA_SOLICITADA "
                                        "where NRO_SOLICITACAO = %1").arg(solicitacao)).toString();
    };
    const auto linhaOS = [this] {
        return db.scalar(QStringLiteral(
                             "select NRO_LANCAMENTO || '|' || CONTATO || '|' || NRO_SOLICITACAO || '|' || "
                             "NRO_LANCAMENTO_SOL || '|' || ITEM_ESTOQUE || '|' || VENDEDOR || '|' || TIPO_SERVICO "
                             "|| '|' || QUANTIDADE || '|' || VAL_DESCONTO || '|' || PER_DESCONTO || '|' || "
                             "VAL_UNITARIO || '|' || TIPO_LANCAMENTO || '|' || TIPO_DESCONTO || '|' || SITUACAO "
                             "|| '|' || INDTOT from OFI_PECA_OS where NRO_OS = 300"))
            .toString();
    };

    EXPECT_EQ(Executa(), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_EQ(solicitada(1), QStringLiteral("2/2.0000"));
    EXPECT_EQ(solicitada(3), QStringLiteral("4/0.0000"));
    // Each field comes from peca, apart from the line number 1, TIPO_LANCAMENTO 1 and situation A.
    // For example, QuantidadeSolicitada 2 appears as QUANTIDADE 2.0000 and ValUnitarioSolicitado
    // 30.1 as 30.10.
    EXPECT_EQ(linhaOS(), QStringLiteral("1|9|1|2|101|44|GF|2.0000|1.50|2.5000|30.10|1|V|A|1"));
    EXPECT_DOUBLE_EQ(Valor("QTD_CONTABIL"), 12);
    EXPECT_DOUBLE_EQ(Valor("QTD_ORCADA"), 2);
    EXPECT_DOUBLE_EQ(Valor("QTD_COMPROMETIDA"), 1);

    // Leaving again: the reverse, and only its own line goes.
    EXPECT_EQ(Executa(QStringLiteral("C")), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_EQ(solicitada(1), QStringLiteral("4/0.0000"));
    EXPECT_EQ(solicitada(3), QStringLiteral("4/0.0000"));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from OFI_PECA_OS where NRO_OS = 300")), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from OFI_PECA_OS where NRO_OS = 400")), 1);
    EXPECT_DOUBLE_EQ(Valor("QTD_CONTABIL"), 10);
    EXPECT_DOUBLE_EQ(Valor("QTD_ORCADA"), 0);
}

// A return whose returned exit S09 has subtype 'S' moves neither the counters, the value nor
// ORDEM_TRANSACAO. Once S09 is made subtype 'N', the same return adds 2 to stock (10 becomes 12)
// and ORDEM_TRANSACAO goes from 4 to 5.
TEST_F(PostaItemNormal, RetornoDeRemessaNaoMoveContadores)
{
    Linha101("2");
    nota.TipoTransacao["SUBTIPO_TRANSACAO"] = Txt("D");
    nota.Cabecalho["FATOPERACAO_ORIGINAL"] = "77";
    nota.Extras
        << "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S09', 'S', 'S')"
        << "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
           "TIPO_TRANSACAO, CONTADOR, FATOPERACAO) values (1, 1, 900, '1', 'S09', 1, 77)";
    nota.Grava(db);
    Estoque({{"QTD_CONTABIL", "10"}, {"VAL_ESTOQUE", "100"}, {"ORDEM_TRANSACAO", "4"}});
    EXPECT_EQ(Executa(), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_DOUBLE_EQ(Valor("QTD_CONTABIL"), 10);
    EXPECT_DOUBLE_EQ(Valor("VAL_ESTOQUE"), 100);
    EXPECT_EQ(Coluna("ORDEM_TRANSACAO").toInt(), 4);
    // A return of an ordinary exit moves them.
    db.exec(QStringLiteral("update FAT_TIPO_TRANSACAO set SUBTIPO_TRANSACAO = 'N' where TIPO_TRANSACAO = 'S09'"));
    EXPECT_EQ(Executa(), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_DOUBLE_EQ(Valor("QTD_CONTABIL"), 12);
    EXPECT_EQ(Coluna("ORDEM_TRANSACAO").toInt(), 5);
}
