// Tax payable titles: the DIFAL driver and the writer all tax families share,
// run as the integration runs them after the title generation (the invoice
// loaded, the processing date in DataAtual, the installment counter at 1).
// The invoice and parameters: fin_tributo_apoio.h.
#include "fin_tributo_apoio.h"
#include "platform/rtl/Conversions.h"
#include "platform/ui/ScriptedDialogService.h"
#include "support/FakesFinanceiro.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

using rtl::EncodeDate;

// This is the confirmation text expected through the callback, with the kind before "#$#". %1
// takes the state whose collecting body is missing.
const QString kPergunta = QStringLiteral(
    "mtConfirmation#$#O Fornecedor para Faturamento de ICMS ST (campo \"Fornecedor Faturamento ICMS "
    "ST\") não está definido no Cadastro de Estados para a UF \"%1\" e não será possível gerar o "
    "título a pagar.\r\n\r\nDeseja continuar?");
// Entries use the "A DIF. DE VALOR" wording and exits "AO VALOR". Both end with invoice 1001 and
// operation 88.
const QString kHistoricoEntrada = QStringLiteral(
    "LANCAMENTO REF. A DIF. DE VALOR DE DIFAL DA(S) NOTA(S) FISCAL(IS): 1001 OPERACAO: 88");
const QString kHistoricoSaida = QStringLiteral(
    "LANCAMENTO REF. AO VALOR DE DIFAL DA(S) NOTA(S) FISCAL(IS): 1001 OPERACAO: 88");
// This is the error for a forecast title on an invoice with no forecast letter. FCP and FUNRURAL
// report this same text, while ICMS antecipado and retained ICMS have texts of their own.
const QString kErroPrevisao = QStringLiteral(
    "mtError#$#É necessário informar uma origem no campo [Origem ICMS ST / NF Saída], da aba "
    "[Geração de Títulos de ICMS ST] nos parâmetros do Financeiro");

TEST_F(TitulosTributo, TituloDoDestinoDeUmaEntrada)
{
    // Only the destination share is set. On an entry it goes to SP's body 7001, the dealership's
    // state, as installment 01.
    Partilha(0, 80.00);
    Gera();
    EXPECT_EQ(Titulos(), QStringList({"01/7001/80.00"}));
    // The flag columns are concatenated into one string and compared whole.
    // EXCLUI_TITULO_NA_DEVOLUCAO is filled here, unlike in the ICMS ST title, where it stays null.
    EXPECT_EQ(Coluna("TITULO || TIPO || TIPO_COBRANCA || PAGAR_RECEBER || AUTORIZACAO || PREVISAO || STATUS"
                     " || EXCLUI_TITULO_NA_DEVOLUCAO"),
              QStringList({"1001CPSPSNEMS"}));
    EXPECT_EQ(Coluna("HISTORICO"), QStringList({kHistoricoEntrada}));
    // Issue and accounting dates are the entry date. The due date is the entry date plus condition
    // 900's 20 days under base 'E', and the last change is the processing date put in DataAtual.
    EXPECT_EQ(Coluna("DTA_EMISSAO || ' ' || DTA_CONTABIL || ' ' || DTA_VENCIMENTO || ' ' || DTA_ULTIMA_ALTERACAO"),
              QStringList({"2026-03-02 2026-03-02 2026-03-22 2026-03-04"}));
    EXPECT_EQ(Coluna("ORIGEM || '/' || FATOPERACAO || '/' || OPERACAO || '/' || DEPARTAMENTO || '/' || USUARIO"),
              QStringList({"40/88/77/4/5"}));
    // 42 is the cross-reference number that contabil hands back; FalhasDoTitulo puts it back to 42
    // after refusing with -1.
    EXPECT_EQ(Coluna("REVENDA_REFCRUZADA || '/' || REFCRUZADA"), QStringList({"1/42"}));
    // Without family group, transaction or commitment: null; no BANCO.
    EXPECT_EQ(Coluna("coalesce(GRUPO, TRANSACAO, REVENDA_COMPROMISSO, BANCO)"), QStringList({"null"}));
    ASSERT_EQ(RefCruzadas().size(), 1);
    // Bank 341 comes from condition 900's FAT_REF_CONDICAO_BANCO row and 40 from the entry-side
    // origin. The call is made once for the single title.
    EXPECT_TRUE(RefCruzadas()[0].startsWith("BuscaRefCruzada(1,1,-1,341,40,CP,LC,S,")) << RefCruzadas()[0].toStdString();
    ASSERT_EQ(Lancamentos().size(), 1);
    // The accounting entry carries installment 01, then 0, then title 1001 among its arguments.
    EXPECT_TRUE(Lancamentos()[0].contains(",01,0,1001,")) << Lancamentos()[0].toStdString();
    EXPECT_TRUE(Lancamentos()[0].startsWith("LancaContabilidade(L,")) << Lancamentos()[0].toStdString();
    EXPECT_EQ(contabil.datas, QList<rtl::TDateTime>({EncodeDate(2026, 3, 2)}));
    EXPECT_FALSE(m->Erro);
    EXPECT_TRUE(mensagens.isEmpty());
}

TEST_F(TitulosTributo, GrupoTransacaoEOrigemDaFamilia)
{
    // The family's own columns replace the defaults: origin 44 instead of 40, and group 7 and
    // transaction 9 are now written. REVENDA_COMPROMISSO is copied from the invoice header.
    db.exec("update FIN_PARAMETRO set ORIGEM_DIFAL = 44, GRUPO_DIFAL = 7, TRANSACAO_DIFAL = 9");
    db.exec("update FAT_MOVIMENTO_CAPA set REVENDA_COMPROMISSO = 3");
    Partilha(0, 80.00);
    Gera();
    EXPECT_EQ(Coluna("ORIGEM || '/' || GRUPO || '/' || TRANSACAO || '/' || REVENDA_COMPROMISSO"),
              QStringList({"44/7/9/3"}));
    ASSERT_EQ(RefCruzadas().size(), 1);
    // The bank stays 341 because BANCO_DIFAL is unset.
    EXPECT_TRUE(RefCruzadas()[0].startsWith("BuscaRefCruzada(1,1,-1,341,44,")) << RefCruzadas()[0].toStdString();
}

// Traced with the 20-day row, not the 40-day one. Base 'E' counts from the entry date, 'P' from
// the processing date, and any other letter from the document date. With no day rows the title
// falls due on the entry date itself. BANCO_DIFAL 104 wins over the condition's 341, and a
// BANCO_DIFAL of 0 is passed as 0 rather than falling back to 341.
TEST_F(TitulosTributo, VencimentoPelaBaseDaCondicaoEBanco)
{
    struct Caso
    {
        const char *ajuste;
        const char *vencimento;
        const char *banco;
    } casos[] = {
        {"update FAT_CONDICAO_PAGAMENTO set DTA_BASE_PAGAMENTO = 'E' where CONDICAO = 900", "2026-03-22", "341"},
        {"update FAT_CONDICAO_PAGAMENTO set DTA_BASE_PAGAMENTO = 'P' where CONDICAO = 900", "2026-03-24", "341"},
        {"update FAT_CONDICAO_PAGAMENTO set DTA_BASE_PAGAMENTO = 'X' where CONDICAO = 900", "2026-03-19", "341"},
        {"delete from FAT_CONDICAO_DIAS where CONDICAO = 900", "2026-03-02", "341"},
        {"update FIN_PARAMETRO set BANCO_DIFAL = 104", "2026-03-22", "104"},
        // No bank for the condition: 0 goes to the cross reference as found.
        {"delete from FAT_REF_CONDICAO_BANCO", "2026-03-22", "0"},
        {"update FIN_PARAMETRO set BANCO_DIFAL = 0", "2026-03-22", "0"},
    };
    Partilha(0, 80.00);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.ajuste);
        // Each round restores condition 900 (base 'E', days 40 and 20, bank 341) and a null
        // BANCO_DIFAL before its own change, so the cases do not stack.
        db.load({"delete from FIN_TITULO", "update FIN_PARAMETRO set BANCO_DIFAL = null",
                 "update FAT_CONDICAO_PAGAMENTO set DTA_BASE_PAGAMENTO = 'E' where CONDICAO = 900",
                 "delete from FAT_CONDICAO_DIAS where CONDICAO = 900",
                 "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS) values (1, 900, 40)",
                 "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS) values (1, 900, 20)",
                 "delete from FAT_REF_CONDICAO_BANCO where CONDICAO = 900",
                 "insert into FAT_REF_CONDICAO_BANCO (EMPRESA, REVENDA, CONDICAO, BANCO) values (1, 1, 900, 341)"});
        db.exec(c.ajuste);
        // Cleared so that RefCruzadas sees only this round's call.
        contabil.chamadas.clear();
        Gera();
        EXPECT_EQ(Coluna("DTA_VENCIMENTO"), QStringList({c.vencimento}));
        ASSERT_EQ(RefCruzadas().size(), 1);
        EXPECT_TRUE(RefCruzadas()[0].startsWith(QStringLiteral("BuscaRefCruzada(1,1,-1,") + c.banco + ",40,"))
            << RefCruzadas()[0].toStdString();
    }
}

TEST_F(TitulosTributo, PrevisaoEDuplicataDaPrevisao)
{
    // The body and the origin both make forecasts.
    db.load({"insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, TITULO_PREVISAO) values (7001, 'SEFAZ SP', 'J', 'S')",
             "update FIN_ORIGEM set GERAR_PREVISAO_PAGAR = 'S' where ORIGEM = 40"});
    struct Caso
    {
        const char *previsaoNota;       // null: none
        const char *duplicataPrevisao;  // null: none
        bool existeAA;
        const char *esperado;           // "duplicata/previsao", "" for no title
    } casos[] = {
        {nullptr, "AA", false, ""},
        {"S", "AA", false, "AA/S"},
        {"S", "AA", true, "01/S"},
        {"S", "nn", false, "01/S"},
        {"S", nullptr, false, "01/S"},
        {"S", "  ", false, "01/S"},
        {"X", "AA", false, "AA/X"},
    };
    Partilha(0, 80.00);
    // With no forecast letter on the invoice, the title is refused with kErroPrevisao. With a
    // letter, the letter is copied as is (even 'X'), and the installment is DUPLICATA_PREVISAO
    // 'AA' unless a payable of this title already uses it. 'nn', a null and a blank value fall
    // back to the counter's 01.
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.previsaoNota ? c.previsaoNota : "null") + " " +
                     (c.duplicataPrevisao ? c.duplicataPrevisao : "null") + (c.existeAA ? " AA" : ""));
        db.exec("delete from FIN_TITULO");
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set PREVISAO = ") +
                (c.previsaoNota ? QStringLiteral("'%1'").arg(c.previsaoNota) : QStringLiteral("null")));
        db.exec(QStringLiteral("update FIN_PARAMETRO set DUPLICATA_PREVISAO = ") +
                (c.duplicataPrevisao ? QStringLiteral("'%1'").arg(c.duplicataPrevisao) : QStringLiteral("null")));
        if (c.existeAA)
            // Any client's payable with that installment keeps it taken.
            db.exec("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO)"
                    " values (1, 1, 1001, 'AA', 500, 'CP', 1.00)");
        // Per-round reset. The failure count is read before the run so that only this round's
        // failure is compared.
        mensagens.clear();
        m->Erro = false;
        const int falhas = m->FalhasRegistradas();
        Gera();
        const QStringList titulos = Coluna("DUPLICATA || '/' || PREVISAO || '/' || CLIENTE");
        // Filtering on "/7001" keeps client 500's AA row out of the check.
        if (QString(c.esperado).isEmpty()) {
            EXPECT_TRUE(titulos.filter("/7001").isEmpty()) << titulos.join(' ').toStdString();
            EXPECT_EQ(mensagens, QStringList({kErroPrevisao}));
            EXPECT_TRUE(m->Erro);
            EXPECT_EQ(m->FalhasRegistradas(), falhas + 1);
        } else {
            EXPECT_TRUE(titulos.contains(QString(c.esperado) + "/7001")) << titulos.join(' ').toStdString();
            EXPECT_TRUE(mensagens.isEmpty());
            EXPECT_FALSE(m->Erro);
        }
    }
}

// Traced from an interstate entry to RJ with the switch on. An entry sends both shares to SP's
// body 7001, the sender's share first as 01 and the destination's as 02. An exit sends both to
// RJ's body 7002 with the exit wording, and equal shares still make two titles. 1234.5 is written
// as 1234.50. The same state, the switch off, transfer 'T01' and zero shares write nothing.
TEST_F(TitulosTributo, PartilhasPorTipoDeNota)
{
    struct Caso
    {
        const char *nome;
        const char *ajuste;
        double remetente, destino;
        QStringList titulos;
        const char *historico;
    } casos[] = {
        {"entrada do mesmo estado", "update FAT_MOVIMENTO_CAPA set UF_CLIENTE = 'SP'", 30.00, 70.00, {}, ""},
        {"entrada, duas partilhas ao estado da revenda", "", 30.00, 70.00,
         {"01/7001/30.00", "02/7001/70.00"}, "E"},
        {"saída, duas partilhas ao estado do cliente", "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'S01'",
         30.00, 70.00, {"01/7002/30.00", "02/7002/70.00"}, "S"},
        {"partilhas iguais", "", 50.00, 50.00, {"01/7001/50.00", "02/7001/50.00"}, "E"},
        {"valor com uma casa", "", 0, 1234.5, {"01/7001/1234.50"}, "E"},
        {"chave desligada", "update FIN_PARAMETRO set GERA_TITULO_PAGAR_DIFAL = 'N'", 30.00, 70.00, {}, ""},
        {"transferência", "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'T01'", 30.00, 70.00, {}, ""},
        {"sem partilha", "", 0, 0, {}, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Every round starts from the same entry, partner state and switch, whatever the previous
        // case changed.
        db.load({"delete from FIN_TITULO",
                 "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'E01', UF_CLIENTE = 'RJ'",
                 "update FIN_PARAMETRO set GERA_TITULO_PAGAR_DIFAL = 'S'"});
        if (*c.ajuste)
            db.exec(c.ajuste);
        Partilha(c.remetente, c.destino);
        Gera();
        EXPECT_EQ(Titulos(), c.titulos);
        if (!c.titulos.isEmpty()) {
            // The history follows the note kind: 'S' cases expect the exit wording.
            EXPECT_EQ(Coluna("HISTORICO").first(), QString(*c.historico == 'S' ? kHistoricoSaida : kHistoricoEntrada));
        }
        // Run again: the titles already written stand for both shares.
        Gera();
        // The second Gera must add nothing.
        EXPECT_EQ(Titulos(), c.titulos);
        EXPECT_FALSE(m->Erro);
        EXPECT_TRUE(mensagens.isEmpty());
    }
}

TEST_F(TitulosTributo, SaidaUsaCondicaoEOrigemDaSaida)
{
    // An exit takes condition 901, which gives the entry date plus 10 days and bank 237, and exit
    // origin 41, and it pays RJ's body 7002.
    db.exec("update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'S01'");
    Partilha(0, 25.00);
    Gera();
    EXPECT_EQ(Coluna("DUPLICATA || '/' || CLIENTE || '/' || ORIGEM || '/' || DTA_VENCIMENTO"),
              QStringList({"01/7002/41/2026-03-12"}));
    ASSERT_EQ(RefCruzadas().size(), 1);
    EXPECT_TRUE(RefCruzadas()[0].startsWith("BuscaRefCruzada(1,1,-1,237,41,")) << RefCruzadas()[0].toStdString();
}

TEST_F(TitulosTributo, ParcelaAvancaAlemDasJaUsadas)
{
    db.load({"insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO)"
             " values (1, 1, 1001, '01', 7001, 'CP', 1.00)",
             // Another client's installment does not count.
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO)"
             " values (1, 1, 1001, '02', 500, 'CP', 1.00)"});
    Partilha(30.00, 70.00);
    Gera();
    // Body 7001's installment 01 is taken, so the sender's share goes to 02 and the destination's
    // to 03. Client 500's 02 does not count.
    EXPECT_EQ(Titulos(), QStringList({"01/7001/1.00", "02/500/1.00", "02/7001/30.00", "03/7001/70.00"}));
    // The counter ends on the last installment written.
    EXPECT_EQ(m->ParcelasProcessadas, 3);
}

// A declined question ends the run with Erro and one registered failure, and nothing further is
// written. An accepted one skips the share without error. A body of 0 is treated like a null one.
TEST_F(TitulosTributo, EstadoSemOrgaoArrecadador)
{
    struct Caso
    {
        const char *nome;
        const char *ajuste;
        double remetente, destino;
        bool resposta;
        QStringList perguntas;
        QStringList titulos;
        bool falha;
    } casos[] = {
        {"RJ sem órgão, recusado", "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = null where UF = 'RJ'",
         0, 80.00, false, {kPergunta.arg("RJ")}, {}, true},
        {"RJ sem órgão, aceito", "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = 0 where UF = 'RJ'",
         0, 80.00, true, {kPergunta.arg("RJ")}, {}, false},
        // The sender's question declined: the destination share is not written.
        {"SP sem órgão, recusado", "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = null where UF = 'SP'",
         30.00, 70.00, false, {kPergunta.arg("SP")}, {}, true},
        // Accepted: only that share is skipped; the destination goes to RJ.
        {"SP sem órgão, aceito", "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = null where UF = 'SP'",
         30.00, 70.00, true, {kPergunta.arg("SP")}, {"01/7002/70.00"}, false},
        // An exit whose sender share has its body but the partner's state
        // none: asked for RJ, never a payable to client 0.
        {"saída, RJ sem órgão", "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = null where UF = 'RJ'",
         20.00, 0, true, {kPergunta.arg("RJ")}, {}, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Bodies are reset to 7001 and 7002, and the transaction follows the case name, with
        // "saída" cases being exits.
        db.load({"delete from FIN_TITULO", "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = 7001 where UF = 'SP'",
                 "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = 7002 where UF = 'RJ'",
                 QStringLiteral("update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = '") +
                     (QString(c.nome).startsWith("saída") ? "S01" : "E01") + "'"});
        db.exec(c.ajuste);
        Partilha(c.remetente, c.destino);
        mensagens.clear();
        m->Erro = false;
        const int falhas = m->FalhasRegistradas();
        // Records each question and returns the case's answer as the confirmation result.
        TMessageCallback responde([&](const TJSONValue &v) {
            mensagens << TextoValorJSON(v);
            return TJSONValue(c.resposta);
        });
        // Gera's steps are spelled out here so that this callback is passed instead of the
        // fixture's.
        ASSERT_TRUE(m->CarregaInformacaoNota(1, 1, 88, QString()));
        m->DataAtual = EncodeDate(2026, 3, 4);
        m->ParcelasProcessadas = 1;
        m->GeraTitulosDIFAL(1, 1, 88, "INTERBASE", Compartilhada(), &responde);
        EXPECT_EQ(mensagens, c.perguntas);
        EXPECT_EQ(Titulos(), c.titulos);
        EXPECT_EQ(m->Erro, c.falha);
        EXPECT_EQ(m->FalhasRegistradas(), falhas + (c.falha ? 1 : 0));
    }
}

TEST_F(TitulosTributo, FalhaAnteriorNaoApagadaNemImpedeOTitulo)
{
    Partilha(30.00, 70.00);
    // Both shares are still written and Erro is not cleared, so the driver neither stops on an
    // earlier failure nor hides it.
    m->Erro = true;  // an earlier step of the run failed
    Gera();
    EXPECT_EQ(Titulos(), QStringList({"01/7001/30.00", "02/7001/70.00"}));
    EXPECT_TRUE(m->Erro);
}

TEST_F(TitulosTributo, FalhasDoTitulo)
{
    Partilha(30.00, 70.00);
    {
        SCOPED_TRACE("referência cruzada recusada: nenhuma linha, a segunda partilha não é tentada");
        // The cross reference is asked before any insert, so refusing it leaves no row and no
        // accounting entry. The single BuscaRefCruzada call shows that the destination share is
        // never tried.
        contabil.refCruzada = -1;
        Gera();
        EXPECT_TRUE(Titulos().isEmpty());
        EXPECT_EQ(RefCruzadas().size(), 1);
        EXPECT_TRUE(Lancamentos().isEmpty());
        EXPECT_TRUE(m->Erro);
    }
    {
        SCOPED_TRACE("lançamento contábil recusado: o título fica, a segunda partilha não é tentada");
        contabil.refCruzada = 42;
        // The insert comes before the accounting call, so its row remains and removing it is left
        // to the caller's rollback.
        contabil.resultado = false;
        contabil.chamadas.clear();
        m->Erro = false;
        Gera();
        EXPECT_EQ(Titulos(), QStringList({"01/7001/30.00"}));
        EXPECT_EQ(Lancamentos().size(), 1);
        EXPECT_TRUE(m->Erro);
    }
    {
        SCOPED_TRACE("inserção recusada: sem lançamento contábil");
        // A before-insert trigger raising an exception makes the insert fail after the cross
        // reference was obtained, so the accounting entry is never asked for.
        db.load({"delete from FIN_TITULO", "create exception E_TITULO_RECUSADO 'titulo recusado'",
                 "create trigger T_RECUSA_TITULO for FIN_TITULO before insert as begin"
                 " exception E_TITULO_RECUSADO; end"});
        contabil.resultado = true;
        contabil.chamadas.clear();
        m->Erro = false;
        Gera();
        EXPECT_TRUE(Titulos().isEmpty());
        EXPECT_EQ(RefCruzadas().size(), 1);
        EXPECT_TRUE(Lancamentos().isEmpty());
        EXPECT_TRUE(m->Erro);
    }
}

// The query's options for the families that take the entry-side condition
// whatever the kind and ask for another state only on exits.
TEST_F(TitulosTributo, ConsultaDaFamiliaPelasSuasOpcoes)
{
    // A copy of the DIFAL family. Its value is 1 while the shares are zero, so a row exists. It
    // has no family origin or bank column, so the side's own origin applies, and
    // DUPLICATA_PREVISAO is added to the parameters read.
    ModuloTributo::TFamiliaTributo familia = ModuloTributo::FamiliaDIFAL();
    familia.Valores = {{"coalesce(CAPA.VAL_ICMS_PARTIL_UF_DEST, 0) + 1", "VALOR"}};
    familia.ColunaOrigem.clear();
    familia.ColunaBanco.clear();
    familia.ColunasParametro = {"DUPLICATA_PREVISAO"};
    TClientDataSet linhas;
    // Reopens the family's query into linhas for the given note kind and flattens each row. The
    // kind passed, not the invoice's transaction, chooses between condition 900 and 901.
    const auto abre = [&](const QString &tipoNota) {
        m->AbreTributo(familia, m->sdsAux, &linhas, 1, 1, 88, tipoNota);
        QStringList r;
        for (linhas.First(); !linhas.Eof(); linhas.Next())
            r << Campo(&linhas, "CONDICAO") + "/" + Campo(&linhas, "ORIGEM") + "/" + Campo(&linhas, "VALOR") + "/" +
                     Campo(&linhas, "CLIENTE_REVENDA") + "/" + Campo(&linhas, "CLIENTE") + "/" +
                     Campo(&linhas, "UF_REVENDA") + "/" + Campo(&linhas, "UF_CLIENTE") + "/" +
                     Campo(&linhas, "DTA_BASE_PAGAMENTO");
        return r;
    };
    Partilha(0, 0);
    EXPECT_EQ(abre("E"), QStringList({"900/40/1/7001/7002/SP/RJ/E"}));
    EXPECT_EQ(abre("S"), QStringList({"901/41/1/7001/7002/SP/RJ/E"}));
    // Only the requested parameter column comes along; the cleared ORIGEM_DIFAL does not.
    EXPECT_NE(linhas.FindField("DUPLICATA_PREVISAO"), nullptr);
    EXPECT_EQ(linhas.FindField("ORIGEM_DIFAL"), nullptr);
    // Within one state no row comes back while the interstate rule applies to both kinds.
    db.exec("update FAT_MOVIMENTO_CAPA set UF_CLIENTE = 'SP'");
    EXPECT_TRUE(abre("E").isEmpty());
    // SempreCondicaoEntrada keeps condition 900 and origin 40 for exits. InterestadualSoSaida lets
    // the SP entry through but still drops the SP exit.
    familia.SempreCondicaoEntrada = true;
    familia.InterestadualSoSaida = true;
    EXPECT_EQ(abre("E"), QStringList({"900/40/1/7001/7001/SP/SP/E"}));
    EXPECT_TRUE(abre("S").isEmpty());
    db.exec("update FAT_MOVIMENTO_CAPA set UF_CLIENTE = 'RJ'");
    EXPECT_EQ(abre("S"), QStringList({"900/40/1/7001/7002/SP/RJ/E"}));
    // The DIFAL switch still gates the query.
    db.exec("update FIN_PARAMETRO set GERA_TITULO_PAGAR_DIFAL = 'N'");
    EXPECT_TRUE(abre("S").isEmpty());
}

// The frame's bank guard, which a family that needs the condition's bank
// turns on: a warning with OK only, no cross reference, no row.
TEST_F(TitulosTributo, FamiliaQueExigeBancoSemBanco)
{
    auto dialogos = std::make_shared<ui::ScriptedDialogService>();
    ui::ScopedDialogService usaDialogos(dialogos);
    dialogos->Enqueue(ui::mrOk);
    // Every column the family could take its bank, origin, group or transaction from is cleared,
    // so the condition's bank is the only source. AvisoSemBanco becomes the warning.
    ModuloTributo::TFamiliaTributo familia = ModuloTributo::FamiliaDIFAL();
    familia.ColunaOrigem.clear();
    familia.ColunaBanco.clear();
    familia.ColunaGrupo.clear();
    familia.ColunaTransacao.clear();
    familia.PadraoDuplicado.clear();
    familia.AvisoSemBanco = QStringLiteral("Sem banco para a condição. ");

    ASSERT_TRUE(m->CarregaInformacaoNota(1, 1, 88, QString()));
    m->DataAtual = EncodeDate(2026, 3, 4);
    m->ParcelasProcessadas = 1;
    TClientDataSet linha;
    m->sdsAux->Close();
    // A one-row select from RDB$DATABASE supplies the row's columns, and CopiaParaClientDataSet
    // turns it into linha.
    m->sdsAux->SetCommandText("select cast('2026-03-02' as date) as DTA_ENTRADA_SAIDA, 5 as USUARIO,"
                              " 77 as OPERACAO, 1001 as NUMERO_NOTA_FISCAL, 4 as DEPARTAMENTO,"
                              " 900 as CONDICAO, 40 as ORIGEM, 'E' as DTA_BASE_PAGAMENTO from RDB$DATABASE");
    m->CopiaParaClientDataSet(m->sdsAux, &linha);

    db.exec("delete from FAT_REF_CONDICAO_BANCO");
    // Without a bank the writer returns false and shows AvisoSemBanco as a warning with OK only.
    // It never asks for the cross reference.
    EXPECT_FALSE(m->GravaTituloTributo(familia, &linha, 1, 1, 88, "INTERBASE", 33.30, &callback, "E", 7001));
    ASSERT_EQ(dialogos->Calls().size(), 1u);
    EXPECT_EQ(dialogos->Last().text, familia.AvisoSemBanco);
    EXPECT_EQ(dialogos->Last().type, ui::mtWarning);
    EXPECT_EQ(dialogos->Last().buttons, ui::TMsgDlgButtons(ui::mbOK));
    EXPECT_TRUE(RefCruzadas().isEmpty());
    EXPECT_TRUE(Titulos().isEmpty());
    EXPECT_TRUE(m->Erro);

    // With the condition's bank the title is written, without GRUPO or
    // TRANSACAO columns of its own.
    db.exec("insert into FAT_REF_CONDICAO_BANCO (EMPRESA, REVENDA, CONDICAO, BANCO) values (1, 1, 900, 341)");
    // Same row with bank 341 now present: 33.30 is written to body 7001 as installment 01, and no
    // second dialog appears.
    EXPECT_TRUE(m->GravaTituloTributo(familia, &linha, 1, 1, 88, "INTERBASE", 33.30, &callback, "E", 7001));
    EXPECT_EQ(Titulos(), QStringList({"01/7001/33.30"}));
    EXPECT_EQ(dialogos->Calls().size(), 1u);
}

// ---- FCP/FECOP, anticipated ICMS, retained ICMS to collect, FUNRURAL ---------------

const QString kFim = QStringLiteral("DA(S) NOTA(S) FISCAL(IS): 1001 OPERACAO: 88");
// Prefix, the family's own words, a space, then the invoice ending.
QString Historico(const char *texto) { return QStringLiteral("LANCAMENTO REF. ") + QString::fromUtf8(texto) + ' ' + kFim; }

// Traced from an interstate entry to RJ. FCP ST and the poverty value each make their own title,
// 01 and 02, and the a-recolher value makes 03 only with its own switch. An entry with a vehicle
// row, a same-state note or the switch off make none. An exit pays RJ's body with "AO VALOR"
// wording, and a transfer needs GERA_TITULO_TRANSF_FCP and then pays RJ as well.
TEST_F(TitulosTributo, FCPPorNotaEValor)
{
    struct Caso
    {
        const char *nome;
        const char *ajuste;
        double fcpST, pobreza, aRecolher;
        QStringList titulos;
        QStringList historicos;
    } casos[] = {
        {"entrada: FCP ST e pobreza", "", 10.00, 5.00, 0, {"01/7001/10.00", "02/7001/5.00"},
         {Historico("AO FCP ST/FECOP"), Historico("AO FCP/FECOP")}},
        {"a recolher sem a sua chave", "", 0, 0, 7.00, {}, {}},
        {"a recolher com a sua chave", "update FIN_PARAMETRO set GERA_TIT_PAGAR_FCPST_ARECOLHER = 'S'", 10.00, 5.00,
         7.00, {"01/7001/10.00", "02/7001/5.00", "03/7001/7.00"},
         {Historico("AO FCP ST/FECOP"), Historico("AO FCP/FECOP"), Historico("AO FCP ST A RECOLHER")}},
        {"entrada com veículo",
         "insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
         " TIPO_TRANSACAO, CONTADOR) values (1, 1, 1001, '1', 'E01', 1)",
         10.00, 5.00, 0, {}, {}},
        {"saída para RJ", "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'S01'", 10.00, 5.00, 0,
         {"01/7002/10.00", "02/7002/5.00"}, {Historico("AO VALOR FCP ST/FECOP"), Historico("AO VALOR FCP/FECOP")}},
        {"mesmo estado", "update FAT_MOVIMENTO_CAPA set UF_CLIENTE = 'SP'", 10.00, 5.00, 0, {}, {}},
        {"chave desligada", "update FIN_PARAMETRO set GERA_TITULO_PAGAR_FCP = 'N'", 10.00, 5.00, 0, {}, {}},
        {"transferência sem a sua chave", "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'T01'", 10.00, 0, 0, {}, {}},
        {"transferência com a sua chave",
         "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'T01';update FIN_PARAMETRO set GERA_TITULO_TRANSF_FCP = 'S'",
         10.00, 0, 0, {"01/7002/10.00"}, {Historico("AO VALOR FCP ST/FECOP")}},
        // No body for SP either: nothing is asked for a row with nothing to pay.
        {"nenhum valor positivo", "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = null", -1.00, 0, 0, {}, {}},
    };
    // Each round resets the entry, both bodies and FCP on, with the a-recolher and transfer
    // switches null.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.load({"delete from FIN_TITULO", "delete from FAT_MOVIMENTO_VEICULO",
                 "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'E01', UF_CLIENTE = 'RJ'",
                 "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = 7001 where UF = 'SP'",
                 "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = 7002 where UF = 'RJ'",
                 "update FIN_PARAMETRO set GERA_TITULO_PAGAR_FCP = 'S', GERA_TIT_PAGAR_FCPST_ARECOLHER = null,"
                 " GERA_TITULO_TRANSF_FCP = null"});
        // Several statements in one ajuste are split on ";" and run one by one.
        for (const QString &ajuste : QString::fromUtf8(c.ajuste).split(';', Qt::SkipEmptyParts))
            db.exec(ajuste);
        // All three FCP values are written every round, zero where a case does not use them.
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set VAL_FCP_ST = ") + QString::number(c.fcpST, 'f', 2) +
                ", VAL_ICMS_COMB_POBREZA = " + QString::number(c.pobreza, 'f', 2) +
                ", VAL_FCP_ST_ARECOLHER = " + QString::number(c.aRecolher, 'f', 2));
        mensagens.clear();
        m->Erro = false;
        GeraFamilia(&ModuloTributo::GeraTitulosFCP);
        EXPECT_EQ(Titulos(), c.titulos);
        EXPECT_EQ(Coluna("HISTORICO"), c.historicos);
        EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
        EXPECT_FALSE(m->Erro);
    }
}

// ICMS antecipado pays SP's body 7001 on entries and exits alike; an exit only switches to
// condition 901's 10 days and origin 41. FUNRURAL adds INSS, RAT and SENAR, 1.00 + 0.10 + 0.20 =
// 1.30, counting nulls as zero. Retained ICMS is written for an SP entry but not for an SP exit,
// and it keeps the entry condition and origin on exits. It needs CALCGERA_TIT_ICMSST_NAO_DESTAC,
// plus GERA_TITULO_TRANSF_ICMS_ST for a transfer.
TEST_F(TitulosTributo, TituloUnicoPorFamilia)
{
    struct Caso
    {
        const char *nome;
        Driver driver;
        const char *ajuste;
        QStringList titulos;
        QStringList historicos;
        const char *condicaoOrigem;  // "vencimento/origem/grupo/transacao" of the title
    } casos[] = {
        {"ICMS antecipado", &ModuloTributo::GeraTitulosICMSAntecipado,
         "update FAT_MOVIMENTO_CAPA set VAL_ICMS_ANTECIPADO = 12.00", {"01/7001/12.00"},
         {Historico("AO ICMS ANTECIPADO")}, "2026-03-22/40/null/null"},
        {"ICMS antecipado de uma saída", &ModuloTributo::GeraTitulosICMSAntecipado,
         "update FAT_MOVIMENTO_CAPA set VAL_ICMS_ANTECIPADO = 12.00, TIPO_TRANSACAO = 'S01'", {"01/7001/12.00"},
         {Historico("AO VALOR ICMS ANTECIPADO")}, "2026-03-12/41/null/null"},
        {"ICMS antecipado no mesmo estado", &ModuloTributo::GeraTitulosICMSAntecipado,
         "update FAT_MOVIMENTO_CAPA set VAL_ICMS_ANTECIPADO = 12.00, UF_CLIENTE = 'SP'", {}, {}, ""},
        {"FUNRURAL somado", &ModuloTributo::GeraTitulosFunrural,
         "update FAT_MOVIMENTO_CAPA set VAL_INSS_FUNRURAL = 1.00, VAL_RAT_FUNRURAL = 0.10, VAL_SENAR_FUNRURAL = 0.20",
         {"01/7001/1.30"}, {Historico("A DIF. DE VALOR DE FUNRURAL")}, "2026-03-22/40/null/null"},
        {"FUNRURAL com nulos", &ModuloTributo::GeraTitulosFunrural,
         "update FAT_MOVIMENTO_CAPA set VAL_RAT_FUNRURAL = 0.10", {"01/7001/0.10"},
         {Historico("A DIF. DE VALOR DE FUNRURAL")}, "2026-03-22/40/null/null"},
        {"FUNRURAL no mesmo estado", &ModuloTributo::GeraTitulosFunrural,
         "update FAT_MOVIMENTO_CAPA set VAL_INSS_FUNRURAL = 1.00, UF_CLIENTE = 'SP'", {}, {}, ""},
        {"retido numa entrada do próprio estado", &ModuloTributo::GeraTitulosICMSRetido,
         "update FAT_MOVIMENTO_CAPA set VALOR_ICMSRET_ARECOLHER = 33.30, UF_CLIENTE = 'SP'", {"01/7001/33.30"},
         {Historico("AO ICMS RETIDO A RECOLHER")}, "2026-03-22/40/null/null"},
        // The entry-side condition and origin on an exit as well.
        {"retido numa saída a RJ", &ModuloTributo::GeraTitulosICMSRetido,
         "update FAT_MOVIMENTO_CAPA set VALOR_ICMSRET_ARECOLHER = 33.30, TIPO_TRANSACAO = 'S01'", {"01/7001/33.30"},
         {Historico("AO VALOR ICMS RETIDO A RECOLHER")}, "2026-03-22/40/null/null"},
        {"retido numa saída a SP", &ModuloTributo::GeraTitulosICMSRetido,
         "update FAT_MOVIMENTO_CAPA set VALOR_ICMSRET_ARECOLHER = 33.30, TIPO_TRANSACAO = 'S01', UF_CLIENTE = 'SP'",
         {}, {}, ""},
        {"retido sem a chave do ICMS ST", &ModuloTributo::GeraTitulosICMSRetido,
         "update FAT_MOVIMENTO_CAPA set VALOR_ICMSRET_ARECOLHER = 33.30;"
         "update FIN_PARAMETRO set CALCGERA_TIT_ICMSST_NAO_DESTAC = 'N'", {}, {}, ""},
        {"retido numa transferência sem a sua chave", &ModuloTributo::GeraTitulosICMSRetido,
         "update FAT_MOVIMENTO_CAPA set VALOR_ICMSRET_ARECOLHER = 33.30, TIPO_TRANSACAO = 'T01'", {}, {}, ""},
        {"retido numa transferência com a sua chave", &ModuloTributo::GeraTitulosICMSRetido,
         "update FAT_MOVIMENTO_CAPA set VALOR_ICMSRET_ARECOLHER = 33.30, TIPO_TRANSACAO = 'T01';"
         "update FIN_PARAMETRO set GERA_TITULO_TRANSF_ICMS_ST = 'S'", {"01/7001/33.30"},
         {Historico("AO VALOR ICMS RETIDO A RECOLHER")}, "2026-03-22/40/null/null"},
        // A transfer is no kind of the other families.
        {"antecipado numa transferência", &ModuloTributo::GeraTitulosICMSAntecipado,
         "update FAT_MOVIMENTO_CAPA set VAL_ICMS_ANTECIPADO = 12.00, TIPO_TRANSACAO = 'T01';"
         "update FIN_PARAMETRO set GERA_TITULO_TRANSF_ICMS_ST = 'S', GERA_TITULO_TRANSF_FCP = 'S'", {}, {}, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Every family value is nulled, each family switch is on and the transfer switches off, so
        // only a case's own change produces a title.
        db.load({"delete from FIN_TITULO",
                 "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'E01', UF_CLIENTE = 'RJ', VAL_ICMS_ANTECIPADO = null,"
                 " VAL_INSS_FUNRURAL = null, VAL_RAT_FUNRURAL = null, VAL_SENAR_FUNRURAL = null,"
                 " VALOR_ICMSRET_ARECOLHER = null",
                 "update FIN_PARAMETRO set GERA_TITULO_PAGAR_ICMS_ANTEC = 'S', GERA_TITULO_PAGAR_FUNRURAL = 'S',"
                 " CALCGERA_TIT_ICMSST_NAO_DESTAC = 'S', GERA_TITULO_PAGAR_ICMS_RAR = 'S',"
                 " GERA_TITULO_TRANSF_ICMS_ST = null, GERA_TITULO_TRANSF_FCP = null"});
        for (const QString &ajuste : QString::fromUtf8(c.ajuste).split(';', Qt::SkipEmptyParts))
            db.exec(ajuste);
        mensagens.clear();
        m->Erro = false;
        contabil.chamadas.clear();
        GeraFamilia(c.driver);
        EXPECT_EQ(Titulos(), c.titulos);
        EXPECT_EQ(Coluna("HISTORICO"), c.historicos);
        if (!c.titulos.isEmpty()) {
            // The casts and coalesce keep a null ORIGEM, GRUPO or TRANSACAO from nulling the whole
            // concatenation.
            EXPECT_EQ(Coluna("DTA_VENCIMENTO || '/' || coalesce(cast(ORIGEM as varchar(10)), 'null') || '/' || coalesce(cast(GRUPO as varchar(10)), 'null')"
                             " || '/' || coalesce(cast(TRANSACAO as varchar(10)), 'null')"),
                      QStringList({c.condicaoOrigem}));
            // One accounting entry for the one title.
            EXPECT_EQ(Lancamentos().size(), 1);
        }
        EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
        EXPECT_FALSE(m->Erro);
    }
}

// A family's own origin, bank, group and transaction; the retained ICMS has
// none and writes neither GRUPO nor TRANSACAO.
TEST_F(TitulosTributo, ColunasDaFamilia)
{
    struct Caso
    {
        const char *nome;
        Driver driver;
        const char *parametros;
        const char *esperado;  // "origem/grupo/transacao"
        const char *refCruzada;
    } casos[] = {
        {"FCP", &ModuloTributo::GeraTitulosFCP,
         "ORIGEM_FCP = 44, BANCO_FCP = 104, GRUPO_FCP = 7, TRANSACAO_FCP = 9", "44/7/9", "BuscaRefCruzada(1,1,-1,104,44,"},
        {"ICMS antecipado", &ModuloTributo::GeraTitulosICMSAntecipado,
         "ORIGEM_ICMS_ANTEC = 45, BANCO_ICMS_ANTEC = 105, GRUPO_ICMS_ANTEC = 8, TRANSACAO_ICMS_ANTEC = 10", "45/8/10",
         "BuscaRefCruzada(1,1,-1,105,45,"},
        {"FUNRURAL", &ModuloTributo::GeraTitulosFunrural,
         "ORIGEM_FUNRURAL = 46, BANCO_FUNRURAL = 106, GRUPO_FUNRURAL = 11, TRANSACAO_FUNRURAL = 12", "46/11/12",
         "BuscaRefCruzada(1,1,-1,106,46,"},
        // The other families' columns are not its own.
        {"retido", &ModuloTributo::GeraTitulosICMSRetido,
         "ORIGEM_FCP = 44, BANCO_FCP = 104, GRUPO_FCP = 7, TRANSACAO_FCP = 9, ORIGEM_DIFAL = 47, BANCO_DIFAL = 107",
         "40/null/null", "BuscaRefCruzada(1,1,-1,341,40,"},
    };
    // Every family has a value and its switch on, and REVENDA_COMPROMISSO 3 is expected in each
    // title.
    db.load({"update FAT_MOVIMENTO_CAPA set VAL_FCP_ST = 10.00, VAL_ICMS_ANTECIPADO = 12.00, VAL_INSS_FUNRURAL = 1.00,"
             " VALOR_ICMSRET_ARECOLHER = 33.30",
             "update FIN_PARAMETRO set GERA_TITULO_PAGAR_FCP = 'S', GERA_TITULO_PAGAR_ICMS_ANTEC = 'S',"
             " GERA_TITULO_PAGAR_FUNRURAL = 'S', CALCGERA_TIT_ICMSST_NAO_DESTAC = 'S', GERA_TITULO_PAGAR_ICMS_RAR = 'S'",
             "update FAT_MOVIMENTO_CAPA set REVENDA_COMPROMISSO = 3"});
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.exec("delete from FIN_TITULO");
        db.exec(QStringLiteral("update FIN_PARAMETRO set ") + c.parametros);
        contabil.chamadas.clear();
        GeraFamilia(c.driver);
        EXPECT_EQ(Coluna("coalesce(cast(ORIGEM as varchar(10)), 'null') || '/' || coalesce(cast(GRUPO as varchar(10)), 'null') || '/' ||"
                         " coalesce(cast(TRANSACAO as varchar(10)), 'null') || '/' || REVENDA_COMPROMISSO"),
                  QStringList({QString(c.esperado) + "/3"}));
        // The cross reference gets the family's own bank and origin. Retained ICMS falls back to
        // condition 900's bank 341 and origin 40, despite the FCP and DIFAL columns being set.
        ASSERT_EQ(RefCruzadas().size(), 1);
        EXPECT_TRUE(RefCruzadas()[0].startsWith(c.refCruzada)) << RefCruzadas()[0].toStdString();
        // Clears every family column so that the next round starts with only its own set.
        db.exec("update FIN_PARAMETRO set ORIGEM_FCP = null, BANCO_FCP = null, GRUPO_FCP = null,"
                " TRANSACAO_FCP = null, ORIGEM_ICMS_ANTEC = null, BANCO_ICMS_ANTEC = null, GRUPO_ICMS_ANTEC = null,"
                " TRANSACAO_ICMS_ANTEC = null, ORIGEM_FUNRURAL = null, BANCO_FUNRURAL = null,"
                " GRUPO_FUNRURAL = null, TRANSACAO_FUNRURAL = null, ORIGEM_DIFAL = null, BANCO_DIFAL = null");
    }
}

TEST_F(TitulosTributo, PerguntaDeCadaFamiliaSemOrgao)
{
    // Builds a family's question for SP: the family name, then its field in parentheses, which
    // retained ICMS leaves out.
    const auto pergunta = [](const char *familia, const char *campo) {
        return QStringLiteral("mtConfirmation#$#O Fornecedor para Faturamento de ") + QString::fromUtf8(familia) +
               QString::fromUtf8(campo) +
               QStringLiteral(" não está definido no Cadastro de Estados para a UF \"SP\" e não será possível gerar"
                              " o título a pagar.\r\n\r\nDeseja continuar?");
    };
    struct Caso
    {
        const char *nome;
        Driver driver;
        QString pergunta;
    } casos[] = {
        {"FCP", &ModuloTributo::GeraTitulosFCP, pergunta("FCP", " (campo \"Fornecedor Faturamento FCP\")")},
        {"ICMS antecipado", &ModuloTributo::GeraTitulosICMSAntecipado, kPergunta.arg("SP")},
        {"retido", &ModuloTributo::GeraTitulosICMSRetido, pergunta("ICMS Retido a Recolher", "")},
        {"FUNRURAL", &ModuloTributo::GeraTitulosFunrural,
         pergunta("FUNRURAL", " (campo \"Fornecedor Faturamento ICMS ST\")")},
    };
    // All values and switches are on and SP's body is removed. The note is an entry, so SP is the
    // state asked about.
    db.load({"update FAT_MOVIMENTO_CAPA set VAL_FCP_ST = 10.00, VAL_ICMS_COMB_POBREZA = 5.00,"
             " VAL_ICMS_ANTECIPADO = 12.00, VAL_INSS_FUNRURAL = 1.00, VALOR_ICMSRET_ARECOLHER = 33.30",
             "update FIN_PARAMETRO set GERA_TITULO_PAGAR_FCP = 'S', GERA_TITULO_PAGAR_ICMS_ANTEC = 'S',"
             " GERA_TITULO_PAGAR_FUNRURAL = 'S', CALCGERA_TIT_ICMSST_NAO_DESTAC = 'S', GERA_TITULO_PAGAR_ICMS_RAR = 'S'",
             "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = null where UF = 'SP'"});
    for (const Caso &c : casos) {
        // Both answers leave no title; only a declined one sets Erro and adds a failure.
        for (const bool resposta : {true, false}) {
            SCOPED_TRACE(std::string(c.nome) + (resposta ? " aceito" : " recusado"));
            mensagens.clear();
            m->Erro = false;
            const int falhas = m->FalhasRegistradas();
            TMessageCallback responde([&](const TJSONValue &v) {
                mensagens << TextoValorJSON(v);
                return TJSONValue(resposta);
            });
            GeraFamilia(c.driver, &responde);
            // Asked once for the row (FCP too, before its two titles).
            EXPECT_EQ(mensagens, QStringList({c.pergunta}));
            EXPECT_TRUE(Titulos().isEmpty());
            EXPECT_EQ(m->Erro, !resposta);
            EXPECT_EQ(m->FalhasRegistradas(), falhas + (resposta ? 0 : 1));
        }
    }
    // An exit's FCP asks for the partner's state.
    db.exec("update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'S01'");
    // With RJ's body also gone, an exit's FCP question names RJ.
    db.exec("update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = null where UF = 'RJ'");
    mensagens.clear();
    GeraFamilia(&ModuloTributo::GeraTitulosFCP);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].contains("UF \"RJ\"")) << mensagens[0].toStdString();
}

TEST_F(TitulosTributo, ErroDePrevisaoDeCadaFamilia)
{
    struct Caso
    {
        const char *nome;
        Driver driver;
        QString erro;
    } casos[] = {
        {"FCP", &ModuloTributo::GeraTitulosFCP, kErroPrevisao},
        {"ICMS antecipado", &ModuloTributo::GeraTitulosICMSAntecipado,
         QStringLiteral("mtError#$#É necessário informar uma origem no campo [Origem  / NF Entrada], da aba "
                        "[Geração de Títulos ANTECIPAÇÃO] nos parâmetros do Financeiro")},
        {"retido", &ModuloTributo::GeraTitulosICMSRetido,
         QStringLiteral("mtError#$#É necessário informar uma origem no campo [Origem / NF Entrada], da aba "
                        "[Geração de Títulos Retido a Recolher] nos parâmetros do Financeiro")},
        {"FUNRURAL", &ModuloTributo::GeraTitulosFunrural, kErroPrevisao},
    };
    // Body 7001 and origin 40 make the titles forecasts while the invoice's PREVISAO is null, so
    // each family refuses with its error text.
    db.load({"insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, TITULO_PREVISAO) values (7001, 'SEFAZ SP', 'J', 'S')",
             "update FIN_ORIGEM set GERAR_PREVISAO_PAGAR = 'S' where ORIGEM = 40",
             "update FAT_MOVIMENTO_CAPA set PREVISAO = null, VAL_FCP_ST = 10.00, VAL_ICMS_COMB_POBREZA = 5.00,"
             " VAL_ICMS_ANTECIPADO = 12.00, VAL_INSS_FUNRURAL = 1.00, VALOR_ICMSRET_ARECOLHER = 33.30",
             "update FIN_PARAMETRO set GERA_TITULO_PAGAR_FCP = 'S', GERA_TITULO_PAGAR_ICMS_ANTEC = 'S',"
             " GERA_TITULO_PAGAR_FUNRURAL = 'S', CALCGERA_TIT_ICMSST_NAO_DESTAC = 'S', GERA_TITULO_PAGAR_ICMS_RAR = 'S'"});
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        mensagens.clear();
        m->Erro = false;
        GeraFamilia(c.driver);
        // FCP tests its failures after the row: both its titles say so.
        const qsizetype vezes = c.driver == &ModuloTributo::GeraTitulosFCP ? 2 : 1;
        // QList(vezes, erro) repeats the expected text once, or twice for FCP.
        EXPECT_EQ(mensagens, QStringList(QList<QString>(vezes, c.erro)));
        EXPECT_TRUE(Titulos().isEmpty());
        EXPECT_TRUE(m->Erro);
    }
}

TEST_F(TitulosTributo, RetidoSemBancoAvisaEFalha)
{
    auto dialogos = std::make_shared<ui::ScriptedDialogService>();
    ui::ScopedDialogService usaDialogos(dialogos);
    dialogos->Enqueue(ui::mrOk);
    // Condition 900 loses its bank. Retained ICMS then stops with this warning, OK only, before
    // any cross reference or row, whereas DIFAL and ICMS ST go on without a bank.
    db.load({"update FAT_MOVIMENTO_CAPA set VALOR_ICMSRET_ARECOLHER = 33.30",
             "update FIN_PARAMETRO set CALCGERA_TIT_ICMSST_NAO_DESTAC = 'S', GERA_TITULO_PAGAR_ICMS_RAR = 'S'",
             "delete from FAT_REF_CONDICAO_BANCO where CONDICAO = 900"});
    GeraFamilia(&ModuloTributo::GeraTitulosICMSRetido);
    ASSERT_EQ(dialogos->Calls().size(), 1u);
    EXPECT_EQ(dialogos->Last().text,
              QStringLiteral("Não foi encontrado o banco para realizar o lançamento do ICMS Retido a Recolher. "
                             "\r\n\r\nInforme um banco para a condição de pagamento em [Faturamento - Cadastros - "
                             "Condições Pagamento] \r\n\r\nÉ possível consultar a condição de pagamento selecionada "
                             "para geração do ICMS Retido a Recolher em: [Financeiro - Parâmetros - Aba Geração de "
                             "Títulos de ICMS ST] campo [Condição de Pagamento dos títulos de Tributos Estaduais]. "));
    EXPECT_EQ(dialogos->Last().type, ui::mtWarning);
    EXPECT_EQ(dialogos->Last().buttons, ui::TMsgDlgButtons(ui::mbOK));
    EXPECT_TRUE(RefCruzadas().isEmpty());
    EXPECT_TRUE(Titulos().isEmpty());
    EXPECT_TRUE(m->Erro);
}

TEST_F(TitulosTributo, ParcelaSegueDeFamiliaEmFamilia)
{
    db.exec("update FIN_PARAMETRO set GERA_TITULO_PAGAR_ICMS_ANTEC = 'S', GERA_TITULO_PAGAR_FUNRURAL = 'S'");
    db.exec("update FAT_MOVIMENTO_CAPA set VAL_ICMS_ANTECIPADO = 12.00, VAL_INSS_FUNRURAL = 1.00");
    Partilha(0, 80.00);
    Gera();
    // zeraParcela false keeps the counter that Gera left, so antecipado writes 02 and FUNRURAL 03
    // to body 7001.
    GeraFamilia(&ModuloTributo::GeraTitulosICMSAntecipado, nullptr, false);
    GeraFamilia(&ModuloTributo::GeraTitulosFunrural, nullptr, false);
    EXPECT_EQ(Titulos(), QStringList({"01/7001/80.00", "02/7001/12.00", "03/7001/1.00"}));
    EXPECT_EQ(m->ParcelasProcessadas, 3);
}

// A DIFAL share refused, the FCP titles written after it: the failure stays.
TEST_F(TitulosTributo, FalhaDeOutraFamiliaPermanece)
{
    db.exec("update FIN_PARAMETRO set GERA_TITULO_PAGAR_FCP = 'S'");
    db.exec("update FAT_MOVIMENTO_CAPA set VAL_FCP_ST = 10.00, VAL_ICMS_COMB_POBREZA = 5.00");
    // RJ has no body, so the DIFAL run asks, and recusa declines, setting Erro with one failure.
    // FCP on this entry pays SP's body, writes both titles, keeps Erro and adds no failure.
    db.exec("update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = null where UF = 'RJ'");
    Partilha(0, 80.00);
    TMessageCallback recusa([&](const TJSONValue &v) {
        mensagens << TextoValorJSON(v);
        return TJSONValue(false);
    });
    ASSERT_TRUE(m->CarregaInformacaoNota(1, 1, 88, QString()));
    m->DataAtual = EncodeDate(2026, 3, 4);
    m->ParcelasProcessadas = 1;
    m->GeraTitulosDIFAL(1, 1, 88, "INTERBASE", Compartilhada(), &recusa);
    ASSERT_TRUE(m->Erro);
    GeraFamilia(&ModuloTributo::GeraTitulosFCP, &recusa, false);
    EXPECT_EQ(Titulos(), QStringList({"01/7001/10.00", "02/7001/5.00"}));
    EXPECT_TRUE(m->Erro);
    EXPECT_EQ(m->FalhasRegistradas(), 1);
}

// ---- ICMS ST (GNRE) ---------------------------------------------------------------------
// The switch on; exits take condition 910 (base 'E', 10 days, bank 237) and
// origin 41.
class TitulosICMSST : public TitulosTributo
{
protected:
    void SetUp() override
    {
        TitulosTributo::SetUp();
        // Condition 910 replaces 901 as the exit condition. 'D01' is an entry of another subtype,
        // which writes nothing.
        db.load({
            "update FIN_PARAMETRO set CALCGERA_TIT_ICMSST_NAO_DESTAC = 'S', COND_PAGTO_ICMSST_ND_GNRE = 910",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DTA_BASE_PAGAMENTO)"
            " values (1, 910, 'F', 'E')",
            "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS) values (1, 910, 10)",
            "insert into FAT_REF_CONDICAO_BANCO (EMPRESA, REVENDA, CONDICAO, BANCO) values (1, 1, 910, 237)",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('D01', 'E', 'D')",
        });
    }
    // GeraFamilia with zeraParcela left at true, so the counter restarts at 1.
    void GeraICMSST(TDBXCallback *cb = nullptr) { GeraFamilia(&ModuloTributo::GeraTitulosICMSST, cb); }
    // "duplicata/cliente/valor/vencimento/origem/banco" per title.
    QStringList TitulosST()
    {
        // The casts and coalesce print a null ORIGEM or BANCO as the word null instead of nulling
        // the whole line.
        return Coluna("DUPLICATA || '/' || CLIENTE || '/' || cast(VAL_TITULO as varchar(20)) || '/' ||"
                      " DTA_VENCIMENTO || '/' || coalesce(cast(ORIGEM as varchar(10)), 'null') || '/' ||"
                      " coalesce(cast(BANCO as varchar(10)), 'null')");
    }
};

// The ICMS ST histories put a space before the colon, unlike the other families' texts, so they
// keep constants of their own.
const QString kHistoricoSTEntrada = QStringLiteral(
    "LANCAMENTO REF. A DIF. DE VALOR DE ICMS ST DA(S) NOTA(S) FISCAL(IS) : 1001 OPERACAO: 88");
const QString kHistoricoSTSaida = QStringLiteral(
    "LANCAMENTO REF. AO VALOR DE ICMS ST DA(S) NOTA(S) FISCAL(IS) : 1001 OPERACAO: 88");

TEST_F(TitulosICMSST, TituloDoICMSSTNaoDestacadoDeUmaEntrada)
{
    // On an entry the undeclared ST value 25.00 is paid and the retained 99.00 is ignored.
    // Condition 900 gives the entry date plus 20 days and bank 341.
    db.exec("update FAT_MOVIMENTO_CAPA set VALORST_NAO_DESTACADO = 25.00, VAL_ICMS_RETIDO = 99.00");
    GeraICMSST();
    EXPECT_EQ(TitulosST(), QStringList({"01/7001/25.00/2026-03-22/40/341"}));
    EXPECT_EQ(Coluna("HISTORICO"), QStringList({kHistoricoSTEntrada}));
    // This has the same flags as DIFAL's but without the return switch at the end.
    EXPECT_EQ(Coluna("TITULO || TIPO || TIPO_COBRANCA || PAGAR_RECEBER || AUTORIZACAO || PREVISAO || STATUS"),
              QStringList({"1001CPSPSNEM"}));
    EXPECT_EQ(Coluna("DTA_EMISSAO || ' ' || DTA_CONTABIL || ' ' || DTA_ULTIMA_ALTERACAO"),
              QStringList({"2026-03-02 2026-03-02 2026-03-04"}));
    EXPECT_EQ(Coluna("FATOPERACAO || '/' || OPERACAO || '/' || DEPARTAMENTO || '/' || USUARIO || '/' ||"
                     " REVENDA_REFCRUZADA || '/' || REFCRUZADA"),
              QStringList({"88/77/4/5/1/42"}));
    // Neither group, transaction nor the return's switch.
    EXPECT_EQ(Coluna("coalesce(GRUPO, TRANSACAO, EXCLUI_TITULO_NA_DEVOLUCAO, REVENDA_COMPROMISSO)"),
              QStringList({"null"}));
    ASSERT_EQ(RefCruzadas().size(), 1);
    EXPECT_TRUE(RefCruzadas()[0].startsWith("BuscaRefCruzada(1,1,-1,341,40,CP,LC,S,")) << RefCruzadas()[0].toStdString();
    ASSERT_EQ(Lancamentos().size(), 1);
    EXPECT_TRUE(Lancamentos()[0].contains(",01,0,1001")) << Lancamentos()[0].toStdString();
    EXPECT_FALSE(m->Erro);
    EXPECT_TRUE(mensagens.isEmpty());
}

// An entry needs VALORST_NAO_DESTACADO and an exit needs VAL_ICMS_RETIDO. An exit pays RJ's body
// 7002 on condition 910 (10 days, bank 237) and origin 41, falling back to SP's 7001 without a
// question when RJ has no body or the sale stays in SP. A transfer is paid like an exit once
// GERA_TITULO_TRANSF_ICMS_ST is on. A missing bank leaves BANCO null and passes -1, and a missing
// origin does the same for ORIGEM.
TEST_F(TitulosICMSST, TitulosPorTipoDeNotaEOrgao)
{
    struct Caso
    {
        const char *nome;
        const char *ajuste;  // statements separated by ';'
        QStringList titulos;
        const char *historico;  // 'E', 'S' or none
        const char *refCruzada;
    } casos[] = {
        {"entrada sem valor não destacado", "update FAT_MOVIMENTO_CAPA set VAL_ICMS_RETIDO = 18.00", {}, "", ""},
        {"saída sem ICMS retido",
         "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'S01', VALORST_NAO_DESTACADO = 25.00", {}, "", ""},
        {"chave desligada",
         "update FAT_MOVIMENTO_CAPA set VALORST_NAO_DESTACADO = 25.00;"
         "update FIN_PARAMETRO set CALCGERA_TIT_ICMSST_NAO_DESTAC = 'N'", {}, "", ""},
        {"entrada de outro subtipo",
         "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'D01', VALORST_NAO_DESTACADO = 25.00", {}, "", ""},
        {"transferência sem a sua chave",
         "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'T01', VAL_ICMS_RETIDO = 18.00", {}, "", ""},
        {"transferência com a sua chave",
         "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'T01', VAL_ICMS_RETIDO = 18.00;"
         "update FIN_PARAMETRO set GERA_TITULO_TRANSF_ICMS_ST = 'S'",
         {"01/7002/18.00/2026-03-12/41/237"}, "S", "BuscaRefCruzada(1,1,-1,237,41,CP,LC,S,"},
        {"saída a RJ", "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'S01', VAL_ICMS_RETIDO = 18.00",
         {"01/7002/18.00/2026-03-12/41/237"}, "S", "BuscaRefCruzada(1,1,-1,237,41,CP,LC,S,"},
        // Nobody is asked: the dealership state's body (none at all:
        // TitulosICMSST.SemOrgaoNenhumTitulo).
        {"saída a RJ sem órgão",
         "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'S01', VAL_ICMS_RETIDO = 18.00;"
         "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = null where UF = 'RJ'",
         {"01/7001/18.00/2026-03-12/41/237"}, "S", "BuscaRefCruzada(1,1,-1,237,41,"},
        // No interstate condition.
        {"venda dentro de SP",
         "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'S01', VAL_ICMS_RETIDO = 18.00, UF_CLIENTE = 'SP'",
         {"01/7001/18.00/2026-03-12/41/237"}, "S", "BuscaRefCruzada(1,1,-1,237,41,"},
        {"condição sem banco",
         "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'S01', VAL_ICMS_RETIDO = 18.00;"
         "delete from FAT_REF_CONDICAO_BANCO where CONDICAO = 910",
         {"01/7002/18.00/2026-03-12/41/null"}, "S", "BuscaRefCruzada(1,1,-1,-1,41,CP,LC,S,"},
        // No origin makes a forecast: the invoice's letter, 'N' here.
        {"sem origem em parte alguma",
         "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'S01', VAL_ICMS_RETIDO = 18.00, PREVISAO = 'N';"
         "update FIN_PARAMETRO set ORIGEM_PAGTO_ICMSST_ND_GNRE = null",
         {"01/7002/18.00/2026-03-12/null/237"}, "S", "BuscaRefCruzada(1,1,-1,237,-1,CP,LC,S,"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Resets the values, switches, bodies, exit origin 41 and condition 910's bank 237 each
        // round.
        db.load({"delete from FIN_TITULO",
                 "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'E01', UF_CLIENTE = 'RJ',"
                 " VALORST_NAO_DESTACADO = null, VAL_ICMS_RETIDO = null, PREVISAO = null",
                 "update FIN_PARAMETRO set CALCGERA_TIT_ICMSST_NAO_DESTAC = 'S', GERA_TITULO_TRANSF_ICMS_ST = null,"
                 " ORIGEM_PAGTO_ICMSST_ND_GNRE = 41",
                 "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = 7001 where UF = 'SP'",
                 "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = 7002 where UF = 'RJ'",
                 "delete from FAT_REF_CONDICAO_BANCO where CONDICAO = 910",
                 "insert into FAT_REF_CONDICAO_BANCO (EMPRESA, REVENDA, CONDICAO, BANCO) values (1, 1, 910, 237)"});
        for (const QString &ajuste : QString::fromUtf8(c.ajuste).split(';', Qt::SkipEmptyParts))
            db.exec(ajuste);
        contabil.chamadas.clear();
        mensagens.clear();
        GeraICMSST();
        EXPECT_EQ(TitulosST(), c.titulos);
        if (!c.titulos.isEmpty()) {
            EXPECT_EQ(Coluna("HISTORICO"),
                      QStringList({*c.historico == 'S' ? kHistoricoSTSaida : kHistoricoSTEntrada}));
            ASSERT_EQ(RefCruzadas().size(), 1);
            EXPECT_TRUE(RefCruzadas()[0].startsWith(c.refCruzada)) << RefCruzadas()[0].toStdString();
            EXPECT_EQ(Lancamentos().size(), 1);
        } else {
            // No title means contabil was not called at all, not even for the cross reference.
            EXPECT_TRUE(contabil.chamadas.isEmpty()) << contabil.chamadas.join('|').toStdString();
        }
        EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
        EXPECT_FALSE(m->Erro);
    }
}

// A title nobody is registered to receive is refused, naming the state
// whose body is missing: the exit's partner state, the entry's dealership
// state (SP).
TEST_F(TitulosICMSST, SemOrgaoNenhumTitulo)
{
    struct Caso
    {
        const char *nome;
        const char *ajuste;
        const char *uf;
    } casos[] = {
        {"saída sem órgão em estado algum",
         "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'S01', VAL_ICMS_RETIDO = 18.00;"
         "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = null",
         "RJ"},
        {"entrada com órgão só no estado do parceiro",
         "update FAT_MOVIMENTO_CAPA set VALORST_NAO_DESTACADO = 25.00;"
         "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = null where UF = 'SP'",
         "SP"},
    };
    // An mtError, not a confirmation, names the state whose body was looked up: RJ for the exit
    // with no body anywhere, and SP for the entry even though RJ has one. Nothing is written,
    // contabil is not called and one failure is registered.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.load({"delete from FIN_TITULO",
                 "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'E01', UF_CLIENTE = 'RJ',"
                 " VALORST_NAO_DESTACADO = null, VAL_ICMS_RETIDO = null",
                 "update FIN_PARAMETRO set CALCGERA_TIT_ICMSST_NAO_DESTAC = 'S'",
                 "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = 7001 where UF = 'SP'",
                 "update GER_ESTADO set FORNEC_TIT_ICMSST_NAO_DECLAR = 7002 where UF = 'RJ'"});
        for (const QString &ajuste : QString::fromUtf8(c.ajuste).split(';', Qt::SkipEmptyParts))
            db.exec(ajuste);
        contabil.chamadas.clear();
        mensagens.clear();
        m->Erro = false;
        const int falhas = m->FalhasRegistradas();
        GeraICMSST();
        EXPECT_TRUE(Titulos().isEmpty());
        EXPECT_TRUE(contabil.chamadas.isEmpty()) << contabil.chamadas.join('|').toStdString();
        EXPECT_EQ(mensagens,
                  QStringList({QStringLiteral("mtError#$#O Fornecedor para Faturamento de ICMS ST (campo "
                                              "\"Fornecedor Faturamento ICMS ST\") não está definido no Cadastro "
                                              "de Estados para a UF \"") +
                               QString::fromLatin1(c.uf) +
                               QStringLiteral("\": informe-o no Cadastro de Estados para gerar o título a pagar "
                                              "de ICMS ST (GNRE).")}));
        EXPECT_TRUE(m->Erro);
        EXPECT_EQ(m->FalhasRegistradas(), falhas + 1);
    }
}

TEST_F(TitulosICMSST, PrevisaoDaSaida)
{
    // The partner state's body and the exit origin both make forecasts.
    db.load({"insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, TITULO_PREVISAO) values (7002, 'SEFAZ RJ', 'J', 'S')",
             "update FIN_ORIGEM set GERAR_PREVISAO_PAGAR = 'S' where ORIGEM = 41",
             "update FIN_PARAMETRO set DUPLICATA_PREVISAO = 'AA'",
             "update FAT_MOVIMENTO_CAPA set TIPO_TRANSACAO = 'S01', VAL_ICMS_RETIDO = 18.00, PREVISAO = null"});
    const int falhas = m->FalhasRegistradas();
    // RJ's body and origin 41 make the exit's title a forecast, and with PREVISAO null it is
    // refused before the cross reference.
    GeraICMSST();
    EXPECT_TRUE(Titulos().isEmpty());
    EXPECT_EQ(mensagens, QStringList({kErroPrevisao}));
    EXPECT_TRUE(m->Erro);
    EXPECT_EQ(m->FalhasRegistradas(), falhas + 1);
    EXPECT_TRUE(RefCruzadas().isEmpty());

    db.exec("update FAT_MOVIMENTO_CAPA set PREVISAO = 'S'");
    mensagens.clear();
    m->Erro = false;
    GeraICMSST();
    // With the invoice's letter the title is written, taking DUPLICATA_PREVISAO 'AA' as its
    // installment.
    EXPECT_EQ(Coluna("DUPLICATA || '/' || PREVISAO || '/' || CLIENTE"), QStringList({"AA/S/7002"}));
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_FALSE(m->Erro);
}

// The installment goes on from where the title generation left the counter
// and skips the body's installments already taken.
TEST_F(TitulosICMSST, ParcelaDoContadorDaGeracao)
{
    db.load({"update FAT_MOVIMENTO_CAPA set VALORST_NAO_DESTACADO = 25.00",
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO)"
             " values (1, 1, 1001, '03', 7001, 'CP', 1.00)"});
    ASSERT_TRUE(m->CarregaInformacaoNota(1, 1, 88, QString()));
    m->DataAtual = EncodeDate(2026, 3, 4);
    // The counter is the first installment tried. Body 7001 already holds 03, so the title takes
    // 04 and the counter follows to 4.
    m->ParcelasProcessadas = 3;
    m->GeraTitulosICMSST(1, 1, 88, "INTERBASE", Compartilhada(), &callback);
    EXPECT_EQ(Titulos(), QStringList({"03/7001/1.00", "04/7001/25.00"}));
    EXPECT_EQ(m->ParcelasProcessadas, 4);
}

TEST_F(TitulosICMSST, FalhasFicamParaAsFamiliasSeguintes)
{
    db.exec("update FAT_MOVIMENTO_CAPA set VALORST_NAO_DESTACADO = 25.00");
    Partilha(0, 80.00);
    {
        SCOPED_TRACE("falha anterior: o título é escrito e a falha fica");
        m->Erro = true;
        GeraICMSST();
        EXPECT_EQ(Titulos(), QStringList({"01/7001/25.00"}));
        EXPECT_TRUE(m->Erro);
    }
    {
        SCOPED_TRACE("referência cruzada recusada: sem título, e o DIFAL depois não a apaga");
        db.exec("delete from FIN_TITULO");
        m->Erro = false;
        contabil.chamadas.clear();
        // contabil refuses the cross reference for origin 40, the entry-side origin that ICMS ST
        // uses here.
        contabil.origemRecusada = 40;
        const int falhas = m->FalhasRegistradas();
        GeraICMSST();
        EXPECT_TRUE(Titulos().isEmpty());
        EXPECT_TRUE(Lancamentos().isEmpty());
        EXPECT_TRUE(m->Erro);
        // -2 matches no origin, so DIFAL's cross reference goes through.
        contabil.origemRecusada = -2;
        GeraFamilia(&ModuloTributo::GeraTitulosDIFAL);
        // DIFAL writes its title yet leaves Erro set and registers nothing of its own: the count
        // rose by one for the whole block.
        EXPECT_EQ(Titulos(), QStringList({"01/7001/80.00"}));
        EXPECT_TRUE(m->Erro);
        EXPECT_EQ(m->FalhasRegistradas(), falhas + 1);
    }
    {
        SCOPED_TRACE("lançamento contábil recusado: o título fica para o rollback do chamador");
        db.exec("delete from FIN_TITULO");
        m->Erro = false;
        // The accounting call is refused after the insert, so the row stays.
        contabil.resultado = false;
        GeraICMSST();
        EXPECT_EQ(Titulos(), QStringList({"01/7001/25.00"}));
        EXPECT_TRUE(m->Erro);
    }
    {
        SCOPED_TRACE("inserção recusada");
        // The trigger makes the insert fail, so the accounting entry is never asked for.
        db.load({"delete from FIN_TITULO", "create exception E_TITULO_RECUSADO 'titulo recusado'",
                 "create trigger T_RECUSA_TITULO for FIN_TITULO before insert as begin"
                 " exception E_TITULO_RECUSADO; end"});
        m->Erro = false;
        contabil.resultado = true;
        contabil.chamadas.clear();
        GeraICMSST();
        EXPECT_TRUE(Titulos().isEmpty());
        EXPECT_TRUE(Lancamentos().isEmpty());
        EXPECT_TRUE(m->Erro);
    }
}

} // namespace
