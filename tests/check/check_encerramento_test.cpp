// A month of stock posted by the real postings and then checked through the
// main form: company 1, dealership 1, March 2025. Item 2001 opens the month
// with 2 units worth 20.00, item 2002 with nothing (a stock row at 0 / 0.00
// and no opening balance), and no April opening
// exists until the postings close the items. An entry (by default the return of part of a February sale) brings
// 3 units of 2001 and 4 of 2002, costed 30.00 and 40.00 by the validation and
// consolidated through the postings the general modules install; then a
// March sale takes 5 units of 2001 (row cost 49.98: the exit empties the
// stock, so it costs the whole 50.00) and 4 of 2002 at 40.00 through the
// invoice stock transaction, in a transaction the test commits. What the
// postings moved the stock by must be what the check counts.
#include "check_form_apoio.h"

#include "datamodules/PostagensNotaEntradaModulos.h"
#include "server/val_fixture.h"
#include "stock/udmPecaServer.h"

#include "platform/data/DBClient.h"
#include "platform/rtl/DateTime.h"
#include "check_mensagens.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

// The postings' ground, run by the test around its own steps: the session on
// a private database, the general server module as the process's, the
// postings installed on it, and a parts server module of its own for the
// sale.
class MesPostado : public ValidacaoNotaFirebird
{
public:
    void TestBody() override {}
    using ValidacaoNotaFirebird::db;

    // The session, the invoices and the opening balance written. `subtipo`
    // is the entry's transaction subtype ("D" a return, "N" a purchase).
    void Inicia(const char *subtipo)
    {
        SetUp();
        ativo = true;
        conexao->CriaServidor();
        geralAnterior = dmGeralServer;
        dmGeralServer = servidor.get();
        postagens->PecaServer()->sPbPastaIntegraPecas = pasta.path();
        servidor->SetPostagensNotaEntrada(postagens);
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 3, 20));
        aplicacao.SetUsuario(7);
        args.GravarDados = true;

        // The entry, operation 77 (its factory-billing title skips the
        // financial step), returning part of the February sale 600. No
        // taxes: the cost of each row is its value.
        nota.TipoTransacao["SUBTIPO_TRANSACAO"] = Txt(QLatin1String(subtipo));
        nota.TipoTransacao["CALCULA_PIS_COFINS"] = Txt("N");
        nota.Revenda["PCT_PIS"] = "0";
        nota.Revenda["PCT_COFINS"] = "0";
        nota.CFOP["ALIQUOTA_ICMS"] = "0";
        nota.Cabecalho["STATUS"] = Txt("A");
        nota.Cabecalho["OPERACAO"] = "77";
        nota.Cabecalho["FATOPERACAO"] = "88";
        nota.Cabecalho["FATOPERACAO_ORIGINAL"] = "600";
        nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt("2025-03-10 09:00:00");
        nota.AdicionaItem(30, 2001)["QUANTIDADE"] = "3";
        nota.AdicionaItem(40, 2002)["QUANTIDADE"] = "4";
        nota.Extras
            << "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, OPERACAO, "
               "SITUACAO_FAT_FABRICA) values (1, 1, 9, '1', 500, 'PG', 77, 'A')"
            << "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S51', 'S', 'N')"
            // The February sale the entry returns part of.
            << "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
               "TIPO_TRANSACAO, CONTADOR, DTA_ENTRADA_SAIDA, FATOPERACAO, STATUS) "
               "values (1, 1, 500, '1', 'S51', 1, '2025-02-10 10:00:00', 600, 'F')"
            // The March sale, open.
            << "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
               "TIPO_TRANSACAO, CONTADOR, DTA_ENTRADA_SAIDA, FATOPERACAO, STATUS, CONTATO, CLIENTE) "
               "values (1, 1, 2, '1', 'S51', 1, '2025-03-20 10:00:00', 601, 'A', 0, 500)"
            << "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
               "TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_CUSTO_MEDIO, "
               "VAL_CUSTO_MEDIO_SEM_ICMSRET, CALCULADO) values (1, 1, 2, '1', 'S51', 1, 1, 2001, 5, 49.98, 49.98, 'N')"
            << "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
               "TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_CUSTO_MEDIO, "
               "VAL_CUSTO_MEDIO_SEM_ICMSRET, CALCULADO) values (1, 1, 2, '1', 'S51', 1, 2, 2002, 4, 40, 40, 'N')"
            // Item 2001 opens March with 2 units worth 20.00; item 2002 has
            // its stock row (the posting only updates rows) and nothing in it.
            << "insert into PEC_ESTOQUEINICIAL (EMPRESA, REVENDA, ANO, MES, ITEM_ESTOQUE, QTD_CONTABIL, "
               "VAL_ESTOQUE) values (1, 1, 2025, 3, 2001, 2, 20.00)"
            << "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE) "
               "values (1, 1, 2001, 2, 20.00)"
            << "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE) "
               "values (1, 1, 2002, 0, 0)";
        nota.Grava(db);
    }

    // The entry validated and consolidated through the installed postings.
    void ConsolidaEntrada()
    {
        EXPECT_TRUE(Valida()) << callback.Recebidas.join('|').toStdString();
        EXPECT_FALSE(erro) << callback.Recebidas.join('|').toStdString();
        EXPECT_EQ(postagens->MensagemErroEstoque(), QString());
    }

    // The sale through the invoice stock transaction ("N" posts it, "C"
    // cancels it), committed.
    int TransacionaVenda(const QString &acao)
    {
        if (!modulo) {
            modulo = std::make_unique<TdmPecaServer>(nullptr);
            modulo->sPbPastaIntegraPecas = pasta.path();
        }
        EXPECT_TRUE(conexao->IniciaTransacao());
        const int r = modulo->TransacionaNota(conexao->SQLConnection, 1, 1, 2, QStringLiteral("1"),
                                              QStringLiteral("S51"), 1, QStringLiteral("INTERBASE"),
                                              acao, QStringLiteral("20/03/2025 10:00:00"),
                                              &callback, QStringLiteral("null"), true);
        EXPECT_EQ(modulo->sPbMensagemErro, QString());
        if (r == 0)
            EXPECT_TRUE(conexao->ComitaTransacao());
        else
            conexao->RollbackTransacao();
        return r;
    }

    // The session ended and the process's modules put back.
    void Encerra()
    {
        if (!ativo)
            return;
        ativo = false;
        modulo.reset();
        servidor->SetPostagensNotaEntrada(nullptr);
        postagens.reset();
        dmGeralServer = geralAnterior;
        TearDown();
    }

    QVariant Valor(const QString &sql) { return db.scalar(sql); }
    QString Texto(const QString &sql) { return Valor(sql).toString().trimmed(); }

    std::unique_ptr<TdmPecaServer> modulo;
    std::shared_ptr<TPostagensNotaEntradaModulos> postagens = std::make_shared<TPostagensNotaEntradaModulos>();
    QTemporaryDir pasta;
    TdmGeralServer *geralAnterior = nullptr;
    bool ativo = false;
};

// The form started as the program starts it (TesteFormCenario), its
// connection file pointed at the posted month's database instead of the
// hand-built history.
class CheckMesPostado : public TesteFormCenario
{
protected:
    void TearDown() override
    {
        TesteFormCenario::TearDown();
        mes.Encerra();
    }

    // The month posted, the sale cancelled afterwards when asked; the form
    // then points at its database.
    void Posta(const char *subtipo, bool cancelaVenda = false)
    {
        mes.Inicia(subtipo);
        mes.ConsolidaEntrada();
        EXPECT_EQ(mes.TransacionaVenda(QStringLiteral("N")), 0) << mes.modulo->sPbMensagemErro.toStdString();
        if (cancelaVenda) {
            EXPECT_EQ(mes.TransacionaVenda(QStringLiteral("C")), 0) << mes.modulo->sPbMensagemErro.toStdString();
        }
        mes.Encerra();
        EscreveConexao(mes.db.path());
    }

    // The rows of the last check, keyed by item: the statement's numeric
    // columns after ITEM_ESTOQUE.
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

    // April's opening balances that the postings' item closings wrote:
    // one row per item, 0 / 0.00.
    void ExpectAbrilVazio()
    {
        for (int item : {2001, 2002}) {
            SCOPED_TRACE(item);
            const QString onde = QStringLiteral(" from PEC_ESTOQUEINICIAL where EMPRESA = 1 and REVENDA = 1 "
                                                "and ANO = 2025 and MES = 4 and ITEM_ESTOQUE = ")
                                 + QString::number(item);
            EXPECT_EQ(mes.Valor(QStringLiteral("select count(*)") + onde).toInt(), 1);
            EXPECT_DOUBLE_EQ(mes.Valor(QStringLiteral("select QTD_CONTABIL") + onde).toDouble(), 0.0);
            EXPECT_DOUBLE_EQ(mes.Valor(QStringLiteral("select VAL_ESTOQUE") + onde).toDouble(), 0.0);
        }
    }

    MesPostado mes;
    // The form's boxes answered by the fixture's script, not the postings'.
    ui::ScopedDialogService dialogosForm{dialogs};
};

} // namespace

TEST_F(CheckMesPostado, DevolucaoEVendaPostadasNaoDeixamDivergencias)
{
    Posta("D");

    // The entry: closed, its rows costed by the validation.
    EXPECT_EQ(mes.Texto("select STATUS from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 1001"), QStringLiteral("F"));
    EXPECT_DOUBLE_EQ(mes.Valor("select VAL_CUSTO_MEDIO from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = 1001 "
                               "and ITEM_ESTOQUE = 2001").toDouble(), 30.0);
    EXPECT_DOUBLE_EQ(mes.Valor("select VAL_CUSTO_MEDIO from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = 1001 "
                               "and ITEM_ESTOQUE = 2002").toDouble(), 40.0);
    // The sale: closed, the exit that emptied 2001 costs the whole 50.00.
    EXPECT_EQ(mes.Texto("select STATUS from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 2"), QStringLiteral("F"));
    EXPECT_DOUBLE_EQ(mes.Valor("select VAL_CUSTO_MEDIO from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = 2 "
                               "and ITEM_ESTOQUE = 2001").toDouble(), 50.0);
    EXPECT_DOUBLE_EQ(mes.Valor("select TOT_CUSTO_MEDIO from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 2")
                         .toDouble(), 90.0);
    // Every row of both invoices counted by the check.
    EXPECT_EQ(mes.Valor("select count(*) from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL in (1001, 2)").toInt(), 4);
    EXPECT_EQ(mes.Valor("select count(*) from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL in (1001, 2) "
                        "and CALCULADO = 'F'").toInt(), 4);
    // Both items emptied.
    for (int item : {2001, 2002}) {
        SCOPED_TRACE(item);
        const QString onde = QStringLiteral(" from PEC_ITEM_REVENDA where EMPRESA = 1 and REVENDA = 1 and ITEM_ESTOQUE = ")
                             + QString::number(item);
        EXPECT_EQ(mes.Valor(QStringLiteral("select count(*)") + onde).toInt(), 1);
        EXPECT_DOUBLE_EQ(mes.Valor(QStringLiteral("select QTD_CONTABIL") + onde).toDouble(), 0.0);
        EXPECT_DOUBLE_EQ(mes.Valor(QStringLiteral("select VAL_ESTOQUE") + onde).toDouble(), 0.0);
    }
    // Each posting closed its items up to March: April opens empty.
    ExpectAbrilVazio();

    Abre();
    for (int tipo : {0, 1}) {
        SCOPED_TRACE(tipo);
        dialogs->Clear();
        Executa(QStringLiteral("1"), QStringLiteral("1"), QDate(2025, 3, 1), tipo);
        EXPECT_EQ(dialogs->Messages(), QStringList{kSemDivergencias});
        EXPECT_TRUE(Linhas(tipo == 0 ? cenario::ColunasQuantidades() : cenario::ColunasCusto()).empty());
    }

    // What the check would show had the posting kept the row's cost, or left
    // a row uncalculated.
    const struct
    {
        const char *nome;
        const char *sql;
        cenario::Linhas custo;
    } falhas[] = {
        {"custo 49.98 mantido",
         "update FAT_MOVIMENTO_ITEM set VAL_CUSTO_MEDIO = 49.98 where NUMERO_NOTA_FISCAL = 2 and ITEM_ESTOQUE = 2001",
         {{2001, {0, 0, 0, 0, 0.02, -0.02}}}},
        {"saída de 2002 sem 'F'",
         "update FAT_MOVIMENTO_ITEM set CALCULADO = 'N' where NUMERO_NOTA_FISCAL = 2 and ITEM_ESTOQUE = 2002",
         {{2001, {0, 0, 0, 0, 0.02, -0.02}}, {2002, {4, 0, -4, 0, 40, -40}}}},
    };
    for (const auto &f : falhas) {
        SCOPED_TRACE(f.nome);
        mes.db.exec(QString::fromUtf8(f.sql));
        dialogs->Clear();
        Executa(QStringLiteral("1"), QStringLiteral("1"), QDate(2025, 3, 1), 1);
        EXPECT_TRUE(dialogs->Calls().empty()) << dialogs->Messages().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Linhas(cenario::ColunasCusto()), f.custo);
    }
}

// The cost check counts only returns among the entries: with a purchase in
// place of the return it closes March at -3 / -30.00 and -4 / -40.00 against
// April's 0 / 0.00, while the quantity check, which counts every entry,
// still finds nothing.
TEST_F(CheckMesPostado, CompraEmLugarDaDevolucaoSoApareceNoCusto)
{
    Posta("N");
    EXPECT_EQ(mes.Texto("select STATUS from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 2"), QStringLiteral("F"));
    // The closing counts every entry, as the quantity check does.
    ExpectAbrilVazio();

    Abre();
    Executa(QStringLiteral("1"), QStringLiteral("1"), QDate(2025, 3, 1), 0);
    EXPECT_EQ(dialogs->Messages(), QStringList{kSemDivergencias});

    dialogs->Clear();
    Executa(QStringLiteral("1"), QStringLiteral("1"), QDate(2025, 3, 1), 1);
    EXPECT_TRUE(dialogs->Calls().empty()) << dialogs->Messages().join(QLatin1Char('|')).toStdString();
    const cenario::Linhas esperadas = {
        {2001, {-3, 0, 3, 0, -30, 30}},
        {2002, {-4, 0, 4, 0, -40, 40}},
    };
    EXPECT_EQ(Linhas(cenario::ColunasCusto()), esperadas);
}

// The sale cancelled after its posting: its units and their cost back in
// stock, and the check counts the month without it. The month then ends at
// 5 / 50.00 and 4 / 40.00, which the quantity check finds sound; the
// cancellation's item closing leaves the cancelled sale out of April's
// opening, which is 5 / 50.00 and 4 / 40.00 too: the cost check lists
// nothing.
TEST_F(CheckMesPostado, VendaCanceladaVoltaAoEstoqueESaiDoMes)
{
    Posta("D", true);

    EXPECT_EQ(mes.Texto("select STATUS from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 2"), QStringLiteral("C"));
    const struct
    {
        int item;
        double quantidade;
        double valor;
    } estoques[] = {{2001, 5, 50.0}, {2002, 4, 40.0}};
    for (const auto &e : estoques) {
        SCOPED_TRACE(e.item);
        const QString onde = QStringLiteral(" from PEC_ITEM_REVENDA where EMPRESA = 1 and REVENDA = 1 and ITEM_ESTOQUE = ")
                             + QString::number(e.item);
        EXPECT_DOUBLE_EQ(mes.Valor(QStringLiteral("select QTD_CONTABIL") + onde).toDouble(), e.quantidade);
        EXPECT_DOUBLE_EQ(mes.Valor(QStringLiteral("select VAL_ESTOQUE") + onde).toDouble(), e.valor);
        const QString abril = QStringLiteral(" from PEC_ESTOQUEINICIAL where EMPRESA = 1 and REVENDA = 1 "
                                             "and ANO = 2025 and MES = 4 and ITEM_ESTOQUE = ")
                              + QString::number(e.item);
        EXPECT_EQ(mes.Valor(QStringLiteral("select count(*)") + abril).toInt(), 1);
        EXPECT_DOUBLE_EQ(mes.Valor(QStringLiteral("select QTD_CONTABIL") + abril).toDouble(), e.quantidade);
        EXPECT_DOUBLE_EQ(mes.Valor(QStringLiteral("select VAL_ESTOQUE") + abril).toDouble(), e.valor);
    }

    Abre();
    Executa(QStringLiteral("1"), QStringLiteral("1"), QDate(2025, 3, 1), 0);
    EXPECT_EQ(dialogs->Messages(), QStringList{kSemDivergencias});

    dialogs->Clear();
    Executa(QStringLiteral("1"), QStringLiteral("1"), QDate(2025, 3, 1), 1);
    EXPECT_EQ(dialogs->Messages(), QStringList{kSemDivergencias});
    EXPECT_TRUE(Linhas(cenario::ColunasCusto()).empty());
}
