// The return processing's records, lists and holder, and its difference
// titles: construction by the five builders, numbering and insertion.
#include "finance/NotaFiscalDevolucao.h"
#include "finance/udmIntegracaoFinanceiraServer.h"
#include "fin_devolucao_apoio.h"
#include "framework/BrevikUtilsLog.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Conversions.h"
#include "support/FakesFinanceiro.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using rtl::EncodeDate;

// ---- records, lists and holder ------------------------------------------------------

TEST(NotaFiscalDevolucaoListas, AddCopiaIndiceETroca)
{
    // Vivos is read here as a count of live TTituloOrigem objects, and every later check is
    // relative to this snapshot so objects left by other tests don't matter.
    const int antes = TTituloOrigem::Vivos();
    {
        // The inner scope ends before the last check, so destroying the list and the local record
        // is what brings the count back to the snapshot.
        TListaTitulosOrigem lista;
        TTituloOrigem trabalho;
        trabalho.Titulo = 4711;
        trabalho.Duplicata = "01";
        // Add returns the index of the new element, so two Adds of the same record give 0 and then
        // 1.
        EXPECT_EQ(lista.Add(trabalho), 0);
        EXPECT_EQ(lista.Add(trabalho), 1);
        // Changing the local record after adding it shows that the list stored copies: both
        // elements still read "01" and 0 below.
        trabalho.Duplicata = "99";
        trabalho.ValorDevolucao = 10;
        ASSERT_EQ(lista.Count(), 2);
        EXPECT_NE(lista.Items(0), lista.Items(1));
        EXPECT_NE(lista.Items(0), &trabalho);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(lista.GetTituloOrigem(i)->Duplicata, "01");
            EXPECT_EQ(lista.GetTituloOrigem(i)->ValorDevolucao, 0);
        }
        // Three live objects: the two copies in the list plus the local record itself.
        EXPECT_EQ(TTituloOrigem::Vivos(), antes + 3);

        // A third copy makes Count 3, so the valid indices are 0 to 2, and both 3 and -1 must be
        // refused.
        lista.Add(trabalho);
        struct Caso { int indice; const char *texto; };
        // The message of EListError carries the rejected index in parentheses, negative values
        // included.
        for (const Caso c : {Caso{3, "Índice de lista fora dos limites (3)"},
                             Caso{-1, "Índice de lista fora dos limites (-1)"}}) {
            SCOPED_TRACE(c.indice);
            try {
                lista.Items(c.indice);
                ADD_FAILURE() << "sem erro";
            } catch (const EListError &e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.texto));
            }
        }

        // The element given is kept itself; the one replaced is freed.
        auto novo = std::make_unique<TTituloOrigem>();
        // The raw pointer is taken before the move so the test can check the identity of the
        // element once the list owns it.
        TTituloOrigem *guardado = novo.get();
        lista.SetTituloOrigem(1, std::move(novo));
        EXPECT_EQ(lista.Items(1), guardado);
        // Before the call there were four objects: the local record and three copies. The new
        // element adds one and the replaced copy is freed, so the count is still antes + 4.
        EXPECT_EQ(TTituloOrigem::Vivos(), antes + 4);
        // Refused at a bad position: the element goes with the refusal.
        EXPECT_THROW(lista.SetTituloOrigem(5, std::make_unique<TTituloOrigem>()), EListError);
        // The temporary created for the refused call is destroyed with the exception, so the count
        // does not move.
        EXPECT_EQ(TTituloOrigem::Vivos(), antes + 4);
    }
    // With the list and the local record out of scope, every object counted above has been freed.
    EXPECT_EQ(TTituloOrigem::Vivos(), antes);
}

TEST(NotaFiscalDevolucaoListas, NotaLiberaCadaElementoUmaVezEGuardaLimpaNaExcecao)
{
    // Snapshots of all three record types, so each kind of element held by the invoice can be
    // checked for leaks separately.
    const int origem = TTituloOrigem::Vivos();
    const int diferenca = TTituloDiferenca::Vivos();
    const int pago = TTituloPagoOuDevolvido::Vivos();
    // Precondition: no holder is active, because the guard is expected to publish the invoice in
    // this global.
    ASSERT_EQ(NotaFiscalDevolucaoAtual, nullptr);
    // The body throws inside EXPECT_THROW, so the guard's destructor runs during stack unwinding
    // and not on a normal exit.
    EXPECT_THROW(
        {
            TGuardaNotaFiscalDevolucao guarda(nullptr, nullptr);
            TNotaFiscalDevolucao *nota = NotaFiscalDevolucaoAtual;
            if (!nota)
                throw std::logic_error("sem nota");
            TTituloOrigem o;
            for (TListaTitulosOrigem *l : {&nota->AdiantamentosTrocoNaTroca,
                                           &nota->TitulosFormulaCusteio,
                                           &nota->TitulosFatDupFinanADCR, &nota->TitulosCartao})
                for (int i = 0; i < 3; ++i)
                    l->Add(o);
            nota->TitulosDiferenca.Add(TTituloDiferenca());
            nota->TitulosPagoOuDevolvido.Add(TTituloPagoOuDevolvido());
            EXPECT_EQ(TTituloOrigem::Vivos(), origem + 13);
            throw std::runtime_error("falha no meio da devolução");
        },
        std::runtime_error);
    // Unwinding through the guard must clear the global again.
    EXPECT_EQ(NotaFiscalDevolucaoAtual, nullptr);
    // Four lists of three copies each, plus the local o, made 13. All of them must be gone after
    // the unwind.
    EXPECT_EQ(TTituloOrigem::Vivos(), origem);
    EXPECT_EQ(TTituloDiferenca::Vivos(), diferenca);
    EXPECT_EQ(TTituloPagoOuDevolvido::Vivos(), pago);

    { TGuardaNotaFiscalDevolucao vazia(nullptr, nullptr); }
    // A guard that is built and destroyed with nothing added also leaves the global null.
    EXPECT_EQ(NotaFiscalDevolucaoAtual, nullptr);
}

// ---- difference titles ------------------------------------------------------------------

namespace {
// The using declarations make the protected loaders public, so the fixture can load an invoice
// step by step without running the whole integration.
class ModuloDevolucao : public TdmIntegracaoFinanceiraServer
{
public:
    using TdmIntegracaoFinanceiraServer::CarregaCondicaoDias;
    using TdmIntegracaoFinanceiraServer::CarregaCondicoesNota;
    using TdmIntegracaoFinanceiraServer::CarregaInformacaoNota;
};
} // namespace

// Return invoice NF 4321 series '1' (entry 'E01', subtype 'D'), FATOPERACAO
// 910, OPERACAO 9100, client 10, department 4, user 7, entered 12/05/2025,
// issued 10/05/2025, one condition 20 ('F', 30 days) of 25.00.
class TituloDiferenca : public SessaoDevolucao<ModuloDevolucao>
{
protected:
    // The fixture seeds exactly one return invoice with one payment condition, then creates the
    // module. The FIN_PARAMETRO row holds only its keys, so every parameter starts out null.
    void SetUp() override
    {
        SessaoDevolucao::SetUp();
        // The application user 5 differs from the invoice's USUARIO 7, so a stored row shows which
        // of the two it took. The insert test below expects 7.
        aplicacao.SetUsuario(5);
        db.load({
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO)"
            " values ('E01', 'E', 'D')",
            "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (10, 'JOÃO D''ÁVILA', 'F')",
            "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO)"
            " values (1, 1, 4, 'O')",
            "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
            " values (1, 20, 'F', 'A PRAZO')",
            "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA)"
            " values (1, 20, 30, 100)",
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL,"
            " SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, FATOPERACAO, OPERACAO, CLIENTE,"
            " DEPARTAMENTO, DTA_ENTRADA_SAIDA, DTA_DOCUMENTO, USUARIO, TOT_NOTA_FISCAL,"
            " FATOPERACAO_ORIGINAL)"
            " values (1, 1, 4321, '1', 'E01', 1, 910, 9100, 10, 4, '2025-05-12', '2025-05-10',"
            " 7, 100.00, 900)",
            "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
            " VAL_OPERACAO_CONDICAO, DTA_VENCIMENTO_CHEQUE) values (1, 1, 910, 1, 20, 25.00,"
            " '2025-06-30')",
        });
        CriaModulo();
    }

    void Carrega()
    {
        // Both loaders report success, and the build needs their data, so a failed load stops the
        // test instead of producing misleading values later. The arguments match EMPRESA 1,
        // REVENDA 1 and FATOPERACAO 910 of the seeded rows.
        ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 910, QString()));
        ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 910, QString()));
        modulo->CarregaCondicaoDias(1);
    }
    TTituloDiferenca Monta(TConstrutorDiferenca c, double valor = 25.00,
                           const TTituloOrigem *referencia = nullptr)
    {
        // nota and callback come from the session fixture; the reference record is optional and
        // defaults to none.
        return nota->MontaTituloDiferenca(c, valor, &callback, referencia);
    }
    void Titulo(const QString &tipo, int titulo, const QString &duplicata, int cliente = 10)
    {
        // Rows made here leave FATOPERACAO unset, so Coluna, which filters on FATOPERACAO = 910,
        // never lists them and sees only rows written by the code under test.
        db.exec("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                " VAL_TITULO, STATUS) values (1, 1, " + QString::number(titulo) + ", '" + duplicata +
                "', " + QString::number(cliente) + ", '" + tipo + "', 10.00, 'EM')");
    }
    // One column of the return invoice's titles (FATOPERACAO 910), in key order.
    QStringList Coluna(const QString &expressao)
    {
        QStringList valores;
        QSqlQuery q(db.database());
        q.exec("select " + expressao + " from FIN_TITULO where FATOPERACAO = 910"
               " order by TIPO, TITULO, DUPLICATA");
        while (q.next())
            valores << (q.value(0).isNull() ? "null" : q.value(0).toString().trimmed());
        return valores;
    }

};

TEST_F(TituloDiferenca, TipoOrigemECobrancaPelaNotaEPeloParametro)
{
    db.exec("update FIN_PARAMETRO set ORIGEM_CP = 5, ORIGEM_AD = 6");
    struct Caso
    {
        const char *nome;
        const char *tipoNota;
        const char *tipoDevolucao;  // FIN_PARAMETRO.TIPO_DEVOLUCAO_AUTOMATICA; "sem" no row
        const char *tipo, *pagarReceber, *origem, *cobranca;
        // Cases that don't name a builder use Faturado.
        TConstrutorDiferenca construtor = TConstrutorDiferenca::Faturado;
    };
    // Worked case "entrada, 2": an entry invoice with TIPO_DEVOLUCAO_AUTOMATICA 2 gives an AD
    // title to pay, with origin 6 taken from ORIGEM_AD and collection type C. The values 0, 1, 3
    // and null all give CP with origin 5 from ORIGEM_CP.
    const Caso casos[] = {
        {"saída, parâmetro AD", "S", "2", "CR", "R", "null", "S"},
        {"entrada, nulo", "E", "null", "CP", "P", "5", "S"},
        {"entrada, 0", "E", "0", "CP", "P", "5", "S"},
        {"entrada, 1", "E", "1", "CP", "P", "5", "S"},
        {"entrada, 3", "E", "3", "CP", "P", "5", "S"},
        {"entrada, 2", "E", "2", "AD", "P", "6", "C"},
        {"entrada, sem parâmetro", "E", "sem", "CP", "P", "null", "S"},
        // The change title follows FIN_PARAMETRO whatever the invoice.
        {"saída, troco, parâmetro AD", "S", "2", "AD", "P", "6", "C", TConstrutorDiferenca::Troco},
        // The cheque title reads no origin of FIN_PARAMETRO.
        {"entrada, cheque", "E", "1", "CP", "P", "null", "S", TConstrutorDiferenca::Cheque},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // FAT_TIPO_TRANSACAO holds only E01, so this switches the invoice between entry and exit.
        db.exec(QStringLiteral("update FAT_TIPO_TRANSACAO set TIPO = '") + c.tipoNota + "'");
        // The parameter row is rebuilt for each case, so no value carries over from the previous
        // case.
        db.exec("delete from FIN_PARAMETRO");
        db.exec(QStringLiteral("insert into FIN_PARAMETRO (EMPRESA, REVENDA, ORIGEM_CP, ORIGEM_AD,"
                               " TIPO_DEVOLUCAO_AUTOMATICA) values (1, 1, 5, 6, ") +
                (QString(c.tipoDevolucao) == "sem" ? "null" : c.tipoDevolucao) + ")");
        Carrega();
        // Deleting the row after loading shows that the builder reads FIN_PARAMETRO itself at
        // build time. With no row, the origin comes out null.
        if (QString(c.tipoDevolucao) == "sem")
            db.exec("delete from FIN_PARAMETRO");
        const TTituloDiferenca t = Monta(c.construtor);
        EXPECT_EQ(t.Tipo, c.tipo);
        EXPECT_EQ(t.PagarReceber, c.pagarReceber);
        EXPECT_EQ(t.Origem, c.origem);
        EXPECT_EQ(t.TipoCobranca, c.cobranca);
        // Neither bank nor cash box on the condition.
        EXPECT_EQ(t.Banco, "null");
        EXPECT_EQ(t.Caixa, "null");
        EXPECT_EQ(t.RefCruzada, "null");
    }
}

TEST_F(TituloDiferenca, LeituraDoParametroQueFalhaChegaAoChamador)
{
    Carrega();
    // Dropping a column after the load makes only the builder's own parameter query fail.
    db.exec("alter table FIN_PARAMETRO drop ORIGEM_AD");
    EXPECT_ANY_THROW(Monta(TConstrutorDiferenca::Faturado));
    // A failed build leaves the difference list unchanged, both when called directly and through
    // AdicionaTituloDiferenca.
    EXPECT_EQ(nota->TitulosDiferenca.Count(), 0);
    EXPECT_ANY_THROW(nota->AdicionaTituloDiferenca(TConstrutorDiferenca::Cartao, 5.00, &callback));
    EXPECT_EQ(nota->TitulosDiferenca.Count(), 0);
}

TEST_F(TituloDiferenca, NumeracaoLivreRenumeracaoEAdiantamento)
{
    {
        SCOPED_TRACE("CP 01 e 03 gravados: 02 em memória, 04 na linha");
        // The title number is the invoice number 4321. Client 10 already has installments 01 and
        // 03, so in memory the first gap, 02, is chosen.
        Titulo("CP", 4321, "01");
        Titulo("CP", 4321, "03");
        Titulo("CP", 4321, "02", 11);  // another client's installment is not in the way
        Carrega();
        TTituloDiferenca t = Monta(TConstrutorDiferenca::Faturado);
        EXPECT_EQ(t.Titulo, 4321);
        EXPECT_EQ(t.Duplicata, "02");
        nota->GravaTituloDiferenca(t, "INTERBASE", &callback);
        // The stored row is numbered 04, one past the highest installment 03, not the in-memory
        // 02.
        EXPECT_EQ(Coluna("DUPLICATA"), QStringList({"04"}));
        EXPECT_FALSE(modulo->Erro);
    }
    {
        SCOPED_TRACE("duas diferenças do mesmo título numa execução");
        db.exec("delete from FIN_TITULO");
        Carrega();
        // Nothing is written between these two calls, so both builds see the same free
        // installment, 01.
        nota->AdicionaTituloDiferenca(TConstrutorDiferenca::Faturado, 25.00, &callback);
        nota->AdicionaTituloDiferenca(TConstrutorDiferenca::Cartao, 5.00, &callback);
        EXPECT_EQ(nota->TitulosDiferenca.Items(0)->Duplicata, "01");
        EXPECT_EQ(nota->TitulosDiferenca.Items(1)->Duplicata, "01");
        nota->GravaTitulosDiferenca("INTERBASE", &callback);
        // GravaTitulosDiferenca renumbers during the insert and writes the new number back into
        // the list element: the second title becomes 02.
        EXPECT_EQ(nota->TitulosDiferenca.Items(1)->Duplicata, "02");
        EXPECT_EQ(Coluna("DUPLICATA || '/' || VAL_TITULO"), QStringList({"01/25.00", "02/5.00"}));
    }
    {
        SCOPED_TRACE("adiantamento: número seguinte do cliente, 00 em memória, 01 na linha");
        db.exec("delete from FIN_TITULO");
        // Parameter 2 makes the title an AD, which is numbered per client instead of by invoice.
        db.exec("update FIN_PARAMETRO set TIPO_DEVOLUCAO_AUTOMATICA = 2");
        // Client 10 has advances 1 to 7, so the next number is 8. Client 11's title 50 is ignored.
        for (int i = 1; i <= 7; ++i)
            Titulo("AD", i, "00");
        Titulo("AD", 50, "00", 11);  // another client's advances do not count
        fakes::ContabilFake contabil;
        fakes::InstalaFake instala(contabil);
        // INT_CONTABIL_DEV 'T' turns on the accounting posting that the fake records.
        db.exec("update FIN_PARAMETRO set INT_CONTABIL_DEV = 'T'");
        Carrega();
        TTituloDiferenca t = Monta(TConstrutorDiferenca::Faturado);
        EXPECT_EQ(t.Titulo, 8);
        EXPECT_EQ(t.Duplicata, "00");
        nota->GravaTituloDiferenca(t, "INTERBASE", &callback);
        EXPECT_EQ(Coluna("TIPO || '/' || TITULO || '/' || DUPLICATA"), QStringList({"AD/8/01"}));
        ASSERT_FALSE(contabil.chamadas.isEmpty());
        EXPECT_TRUE(contabil.chamadas.last().startsWith("LancaContabilidade(A,con,1,1,9100,9100,5,cb,null,"))
            << contabil.chamadas.last().toStdString();
        EXPECT_TRUE(contabil.chamadas.last().contains(",0,01,0,,0)")) << contabil.chamadas.last().toStdString();
        // The single-title write leaves the caller's record at "00", even though the row was
        // stored as 01.
        EXPECT_EQ(t.Duplicata, "00");
        EXPECT_FALSE(modulo->Erro);
    }
}

TEST_F(TituloDiferenca, BasePCCPelaParteDoTotal)
{
    // BasePCC is the substitution base's share of the invoice total applied to the title value.
    // For example, 80.00 / 100.00 × 25.00 = 20.00 and 60.00 / 100.00 × 25.00 = 15.00. With incide
    // "N", or with a total of 0, the base is 0.
    struct Caso { double total, basePis, baseCofins; const char *incide; double esperado; };
    const Caso casos[] = {
        {100.00, 80.00, 0, "S", 20.00},
        {100.00, 0, 60.00, "S", 15.00},
        {100.00, 80.00, 60.00, "N", 0},
        {0, 80.00, 0, "S", 0},  // no infinite base from an invoice of total 0
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.total);
        db.exec("update FAT_MOVIMENTO_CAPA set TOT_NOTA_FISCAL = " + QString::number(c.total, 'f', 2) +
                ", VAL_BASE_PIS_SUBTRIBUTA = " + QString::number(c.basePis, 'f', 2) +
                ", VAL_BASE_COFINS_SUBTRIBUTA = " + QString::number(c.baseCofins, 'f', 2));
        Carrega();
        modulo->incide_pis_st = c.incide;
        TTituloDiferenca t = Monta(TConstrutorDiferenca::Cartao);
        EXPECT_DOUBLE_EQ(t.BasePCC, c.esperado);
        // Clearing the table keeps Coluna at exactly one row per case.
        db.exec("delete from FIN_TITULO");
        nota->GravaTituloDiferenca(t, "INTERBASE", &callback);
        // The cast makes the stored base comparable as two-decimal text.
        EXPECT_EQ(Coluna("cast(BASE_PCC as varchar(20))"),
                  QStringList({QString::number(c.esperado, 'f', 2)}));
    }
}

TEST_F(TituloDiferenca, OsConstrutoresEOQueOsDiferencia)
{
    db.exec("update FAT_MOVIMENTO_CAPA set PREVISAO = 'S'");
    db.exec("update FIN_PARAMETRO set INT_CONTABIL_DEV = 'T', ORIGEM_CP = 5");
    db.exec("insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (44, 'BÔNUS', 'J')");
    // The fixed clock, 20/05/2025 at noon, is the due date only the Formula builder uses.
    const rtl::TDateTime agora = EncodeDate(2025, 5, 20) + 0.5;
    rtl::ScopedClock relogio(std::make_shared<rtl::FixedClock>(agora));
    TTituloOrigem troca;
    troca.Titulo = 12;
    troca.Duplicata = "00";
    TTituloOrigem bonus;
    bonus.Cliente = 44;
    bonus.Origem = "8";

    struct Caso
    {
        TConstrutorDiferenca construtor;
        const TTituloOrigem *referencia;
        rtl::TDateTime vencimento;
        QString historico, cobranca, condicao, previsao, origem;
        int cliente;
        QStringList referencias;  // the cross-reference calls made
    };
    const QString rc = "BuscaRefCruzada(1,1,-1,-1,5,CP,LC,S,cb,T,P,0)";
    // Due dates traced from the seed: Faturado and Troco take the issue date 10/05 plus the
    // condition's 30 days, which is 09/06. Cartao takes the entry date 12/05, Cheque takes
    // DTA_VENCIMENTO_CHEQUE 30/06, and Formula takes the clock.
    const Caso casos[] = {
        {TConstrutorDiferenca::Faturado, nullptr, EncodeDate(2025, 6, 9),
         "Título gerado no processo de devolução automática da Nota Fiscal 4321 operação 910. ",
         "S", "20", "S", "5", 10, {rc}},
        {TConstrutorDiferenca::Cartao, nullptr, EncodeDate(2025, 5, 12),
         "Título gerado no processo de devolução automática.", "S", "20", "S", "5", 10, {}},
        {TConstrutorDiferenca::Cheque, nullptr, EncodeDate(2025, 6, 30),
         "Título gerado no processo de devolução automática.", "D", "20", "S", "null", 10, {}},
        {TConstrutorDiferenca::Troco, &troca, EncodeDate(2025, 6, 9),
         "Título gerado no processo de devolução automática referente ao adiantamento de troco "
         "na troca 12 - 00",
         "S", "20", "S", "5", 10, {rc}},
        {TConstrutorDiferenca::Formula, &bonus, agora,
         "Título gerado porque na nota fiscal de venda tiveram títulos de bônus e a linha da "
         "fórmula que gerou o título estava com a opção <Devolver título na devolução do "
         "veículo> marcada.",
         "S", "null", "N", "8", 44, {"BuscaRefCruzada(1,1,-1,-1,8,CP,LC,S,cb,T,P,0)"}},
    };
    // Client 10's collection type D shows up only in the cheque case; the other builders still
    // give S.
    db.exec("update FAT_CLIENTE set TIPO_COBRANCA = 'D' where CLIENTE = 10");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.historico.toStdString());
        fakes::ContabilFake contabil;
        fakes::InstalaFake instala(contabil);
        Carrega();
        const TTituloDiferenca t = Monta(c.construtor, 25.00, c.referencia);
        EXPECT_EQ(t.Tipo, "CP");
        EXPECT_EQ(t.DataVencimento, c.vencimento);
        EXPECT_EQ(t.Historico, c.historico);
        EXPECT_EQ(t.TipoCobranca, c.cobranca);
        EXPECT_EQ(t.Condicao, c.condicao);
        EXPECT_EQ(t.Previsao, c.previsao);
        EXPECT_EQ(t.Origem, c.origem);
        EXPECT_EQ(t.Cliente, c.cliente);
        EXPECT_EQ(t.DataEmissao, EncodeDate(2025, 5, 12));
        QStringList referencias;
        for (const QString &ch : contabil.chamadas)
            if (ch.startsWith("BuscaRefCruzada"))
                referencias << ch;
        EXPECT_EQ(referencias, c.referencias);
        // RefCruzada is "42" whenever a lookup was made, and that is the value the fake returns by
        // default.
        EXPECT_EQ(t.RefCruzada, c.referencias.isEmpty() ? "null" : "42");
        EXPECT_EQ(t.IntegraPeloTitulo, c.construtor == TConstrutorDiferenca::Faturado
                                           || c.construtor == TConstrutorDiferenca::Troco);
    }
}

TEST_F(TituloDiferenca, OInsertDaDiferenca)
{
    {
        SCOPED_TRACE("sem referência: sem REFCRUZADA nem lançamento");
        fakes::ContabilFake contabil;
        fakes::InstalaFake instala(contabil);
        Carrega();
        TTituloDiferenca t = Monta(TConstrutorDiferenca::Faturado);
        t.Historico = "Devolução d'Ávila 100%";  // a quote is stored as typed
        nota->GravaTituloDiferenca(t, "INTERBASE", &callback);
        // The row stores TIPO_COBRANCA 'P' even though the built title had S. DTA_VENCIMENTO is
        // issue date plus 30 days, OPERACAO is 9100, and USUARIO is the invoice's 7, not the
        // application's 5.
        EXPECT_EQ(Coluna("VAL_TITULO || '/' || TIPO_COBRANCA || '/' || STATUS || '/' || PREVISAO || '/' ||"
                         " PAGAR_RECEBER || '/' || AUTORIZACAO || '/' || coalesce(BANCO, 'null') || '/' ||"
                         " coalesce(CAIXA, 'null') || '/' || coalesce(REFCRUZADA, 'null') || '/' ||"
                         " CONDICAO || '/' || DTA_VENCIMENTO || '/' || OPERACAO || '/' || USUARIO"),
                  QStringList({"25.00/P/EM/N/P/S/null/null/null/20/2025-06-09/9100/7"}));
        EXPECT_EQ(Coluna("HISTORICO"), QStringList({"Devolução d'Ávila 100%"}));
        // With INT_CONTABIL_DEV null, no cross-reference lookup and no posting reach the
        // accounting fake.
        EXPECT_TRUE(contabil.chamadas.isEmpty());
        EXPECT_FALSE(modulo->Erro);
    }
    {
        SCOPED_TRACE("com referência: REFCRUZADA e lançamento L");
        db.exec("delete from FIN_TITULO");
        db.exec("update FIN_PARAMETRO set INT_CONTABIL_DEV = 'T'");
        // A cash box on the condition turns the title's collection type into C and appears as the
        // lookup's third argument. The stored CAIXA and TIPO_COBRANCA remain null and P.
        db.exec("update FAT_OPERACAO_CONDICAO set CAIXA = 3");
        fakes::ContabilFake contabil;
        // The fake's revenue 2 is written to REVENDA_REFCRUZADA next to the reference 42.
        contabil.revendaRefCruzada = 2;
        fakes::InstalaFake instala(contabil);
        Carrega();
        TTituloDiferenca t = Monta(TConstrutorDiferenca::Faturado);
        EXPECT_EQ(t.TipoCobranca, "C");
        nota->GravaTituloDiferenca(t, "INTERBASE", &callback);
        EXPECT_EQ(Coluna("REFCRUZADA || '/' || REVENDA_REFCRUZADA || '/' || TIPO_COBRANCA || '/' ||"
                         " coalesce(CAIXA, 'null')"),
                  QStringList({"42/2/P/null"}));
        EXPECT_TRUE(contabil.chamadas.contains("BuscaRefCruzada(1,1,3,-1,-1,CP,LC,C,cb,T,P,0)"))
            << contabil.chamadas.join("\n").toStdString();
        EXPECT_TRUE(contabil.chamadas.last().startsWith("LancaContabilidade(L,con,1,1,9100,9100,5,"));
        EXPECT_FALSE(modulo->Erro);
    }
    {
        SCOPED_TRACE("referência -1: Erro e nenhuma linha");
        db.exec("delete from FIN_TITULO");
        fakes::ContabilFake contabil;
        // A reference of -1 sets Erro during the build and again on the write, which then inserts
        // no row and makes no posting.
        contabil.refCruzada = -1;
        fakes::InstalaFake instala(contabil);
        // Erro is reset before each stage so every assertion sees only the flag set by that stage.
        modulo->Erro = false;
        Carrega();
        TTituloDiferenca t = Monta(TConstrutorDiferenca::Faturado);
        EXPECT_EQ(t.RefCruzada, "-1");
        EXPECT_TRUE(modulo->Erro);
        modulo->Erro = false;
        nota->GravaTituloDiferenca(t, "INTERBASE", &callback);
        EXPECT_TRUE(modulo->Erro);
        EXPECT_EQ(Conta("select count(*) from FIN_TITULO"), 0);
        EXPECT_FALSE(contabil.chamadas.last().startsWith("LancaContabilidade"));
    }
    {
        SCOPED_TRACE("lançamento recusado: Erro, a linha fica para o rollback");
        db.exec("delete from FIN_TITULO");
        fakes::ContabilFake contabil;
        // A refused posting sets Erro, but the row already inserted stays and is left to the
        // caller's rollback.
        contabil.resultado = false;
        fakes::InstalaFake instala(contabil);
        modulo->Erro = false;
        Carrega();
        TTituloDiferenca t = Monta(TConstrutorDiferenca::Faturado);
        nota->GravaTituloDiferenca(t, "INTERBASE", &callback);
        EXPECT_TRUE(modulo->Erro);
        EXPECT_EQ(Conta("select count(*) from FIN_TITULO"), 1);
    }
    {
        SCOPED_TRACE("origem que não é número: erro que a nomeia, nada gravado");
        db.exec("delete from FIN_TITULO");
        // Accounting is turned off, so only the check on the origin can stop the insert.
        db.exec("update FIN_PARAMETRO set INT_CONTABIL_DEV = null");
        Carrega();
        TTituloDiferenca t = Monta(TConstrutorDiferenca::Cartao);
        // A non-numeric origin is refused with an exception whose text names it, before any row is
        // written.
        t.Origem = "5 or 1=1";
        try {
            nota->GravaTituloDiferenca(t, "INTERBASE", &callback);
            ADD_FAILURE() << "sem erro";
        } catch (const rtl::Exception &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("5 or 1=1"));
        }
        EXPECT_EQ(Conta("select count(*) from FIN_TITULO"), 0);
    }
    {
        SCOPED_TRACE("inserção que falha chega ao chamador");
        // The check constraint rejects any positive VAL_TITULO, so the 25.00 insert fails in the
        // database and the error must propagate.
        db.exec("alter table FIN_TITULO add constraint CK_TESTE_DIFERENCA check (VAL_TITULO < 0)");
        Carrega();
        TTituloDiferenca t = Monta(TConstrutorDiferenca::Cartao);
        EXPECT_ANY_THROW(nota->GravaTituloDiferenca(t, "INTERBASE", &callback));
    }
}
