// The automatic return of origin amounts on a cancellation (IntegraFinanceiro
// in mode "C"): invoice 4711 of client 500 (fin_titulos_apoio.h), FATOPERACAO
// 9, OPERACAO 300, CONTATO 70, dated 14/02/2025, cancelled on 20/05/2025 at
// 10:15:30 in a transaction the test commits. Its titles stand under
// operation 300; the origin amount is a FIN_TITULO_ORIGEM row under (9, 300).
#include "fin_titulos_apoio.h"
#include "platform/rtl/Clock.h"
#include "server/udmGeralServer.h"
#include "support/ImprimeQString.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

// Fixture for cancelling invoice 4711. SetUp fixes the processing date and the clock to 20/05/2025
// 10:15:30, sets the invoice number, turns on automatic return for every payment condition and
// adds users 1 to 3. The helpers write titles and origin rows, and read tables back as joined
// strings so a whole table compares in one expectation.
class DevolucaoValor : public NotaFinanceira
{
protected:
    void SetUp() override
    {
        NotaFinanceira::SetUp();
        geral.Instala();
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 5, 20));
        // The fixed clock is the moment stamped on alerts, seen as "2025-05-20 10:15:30.0000" in
        // the expected GER_MESSAGEM rows.
        relogio.emplace(std::make_shared<rtl::FixedClock>(rtl::EncodeDate(2025, 5, 20) +
                                                          rtl::EncodeTime(10, 15, 30, 0)));
        // The number 4711 has to match the TITULO of the invoice's titles and the "NF: 4711" in
        // the return history text.
        db.load({"update FAT_MOVIMENTO_CAPA set NUMERO_NOTA_FISCAL = 4711",
                 "update FAT_CONDICAO_PAGAMENTO set DEVOLUCAO_AUTOMATICA = 'S'",
                 "insert into GER_USUARIO (USUARIO) values (1)", "insert into GER_USUARIO (USUARIO) values (2)",
                 "insert into GER_USUARIO (USUARIO) values (3)"});
        Condicao(1, 10, 1000.00);
        Dias(10, 30, 100);
    }
    void TearDown() override
    {
        // The module goes first, then what SetUp installed, in reverse order, and the base
        // fixture's teardown comes last.
        modulo.reset();
        geral.Restaura();
        relogio.reset();
        NotaFinanceira::TearDown();
    }

    // A title of the invoice's operation; `exclui` titles take returns.
    void Titulo(const char *tipo, double titulo, const char *duplicata, double valor, bool exclui = false,
                const char *pagarReceber = "R")
    {
        // Each title gets client 500, operation 300, condition 10 and status 'EM'. The number is
        // written with no decimals and the amount with two, so 58.01 goes in as "58.01". A false
        // `exclui` writes null, not 'N'.
        db.exec(QStringLiteral("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                               " VAL_TITULO, STATUS, PAGAR_RECEBER, OPERACAO, CONDICAO, EXCLUI_TITULO_NA_DEVOLUCAO)"
                               " values (1, 1, ") +
                QString::number(titulo, 'f', 0) + ", '" + duplicata + "', 500, '" + tipo + "', " +
                QString::number(valor, 'f', 2) + ", 'EM', '" + pagarReceber + "', 300, 10, " +
                (exclui ? "'S'" : "null") + ")");
    }
    void Origem(double valor, int titulo = 10)
    {
        // One origin row per call, always installment '01', kind 'CR' and key (9, 300). Only the
        // title number and the amount vary.
        db.exec(QStringLiteral("insert into FIN_TITULO_ORIGEM (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                               " FATOPERACAO, OPERACAO, VAL_TITULO) values (1, 1, ") +
                QString::number(titulo) + ", '01', 500, 'CR', 9, 300, " + QString::number(valor, 'f', 2) + ")");
    }
    bool Cancela()
    {
        // The transaction is committed whatever the result, so a false answer still leaves its
        // writes for the checks that follow.
        TDBXTransaction *t = Compartilhada()->BeginTransaction();
        const bool ok = modulo->IntegraFinanceiro(Compartilhada(), 1, 1, 9, "INTERBASE", "S", "C", "20/05/2025",
                                                  &callback, -1, QString(), QString(), -1);
        Compartilhada()->CommitFreeAndNil(t);
        return ok;
    }
    // Kind, number, installment, amount and status of every title.
    QStringList Titulos()
    {
        // Rows look like "CR/4711/02/200.00/DE". The ordering makes the comparison independent of
        // insertion order.
        return Linhas("select TIPO || '/' || TITULO || '/' || DUPLICATA || '/' || cast(VAL_TITULO as varchar(20))"
                      " || '/' || STATUS from FIN_TITULO order by TIPO, TITULO, DUPLICATA");
    }
    QStringList Devolucoes()
    {
        // Each row is installment, return number, amount, return date, user (or the text 'null')
        // and history.
        return Linhas("select DUPLICATA || '/' || NRO_DEVOLUCAO || '/' || cast(VAL_DEVOLUCAO as varchar(20)) || '/'"
                      " || cast(DTA_DEVOLUCAO as varchar(10)) || '/' || coalesce(USUARIO, 'null') || '/' || HISTORICO"
                      " from FIN_DEVOLUCAO order by DUPLICATA, NRO_DEVOLUCAO");
    }
    QStringList Alertas()
    {
        // The 24-character cast keeps the fraction, as in "2025-05-20 10:15:30.0000". Rows are
        // ordered by recipient, then moment.
        return Linhas("select cast(DTA_MENSAGEM as varchar(24)) || '/' || USUARIO_ORIGEM || '/' || USUARIO_DESTINO"
                      " || '/' || ASSUNTO || '/' || MENSAGEM || '/' || SITUACAO from GER_MENSAGEM"
                      " order by USUARIO_DESTINO, DTA_MENSAGEM");
    }

    GeralInstalado geral;
    // Optional so the scoped clock is built in SetUp and ends in TearDown through reset().
    std::optional<rtl::ScopedClock> relogio;
};

TEST_F(DevolucaoValor, TitulosAbertosAbsorvemOValor)
{
    Titulo("CR", 4711, "01", 400.00);
    Titulo("CR", 4711, "02", 200.00, true);
    Titulo("CR", 4711, "03", 200.00, true);
    // Worked split: the 300.00 covers all 200.00 of "02", and the remaining 100.00 goes to "03".
    // Title "01" has no `exclui` flag and takes nothing.
    Origem(300.00);
    EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
    // "01" started the return; "02" returned in full keeps "DE"; "03",
    // returned in part, is cancelled with the invoice.
    EXPECT_EQ(Titulos(), QStringList({"CR/4711/01/400.00/EM", "CR/4711/02/200.00/DE", "CR/4711/03/200.00/CA"}));
    EXPECT_EQ(Devolucoes(), QStringList({"02/1/200.00/2025-02-14/3/VALOR REFERENTE DEVOLUCAO CONF NF: 4711",
                                         "03/1/100.00/2025-02-14/3/VALOR REFERENTE DEVOLUCAO CONF NF: 4711"}));
    // Once the amount is placed, the origin row is consumed.
    EXPECT_EQ(Conta("select count(*) from FIN_TITULO_ORIGEM"), 0);
    EXPECT_TRUE(Alertas().isEmpty());
}

TEST_F(DevolucaoValor, NadaAbsorveReceberDoResto)
{
    // The alert list is filled so that the empty alert check shows the invoice kind decides, not a
    // missing list.
    db.exec("update FIN_PARAMETRO set USU_ALERTA_DEVOLUCAO = '1,2'");
    Titulo("CR", 4711, "01", 1000.00);
    Origem(300.00);
    EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
    // "01" takes nothing, so the 300.00 becomes a new receivable "02" of the same amount.
    EXPECT_EQ(Titulos(), QStringList({"CR/4711/01/1000.00/EM", "CR/4711/02/300.00/EM"}));
    // 30 days after the invoice's 14/02/2025: 14 days to the end of February, then 16 into March.
    EXPECT_EQ(Linhas("select cast(DTA_VENCIMENTO as varchar(10)) from FIN_TITULO where DUPLICATA = '02'"),
              QStringList({"2025-03-16"}));
    EXPECT_TRUE(Devolucoes().isEmpty());
    // An exit invoice alerts nobody; the origin rows stay (nothing placed).
    EXPECT_TRUE(Alertas().isEmpty());
    EXPECT_EQ(Conta("select count(*) from FIN_TITULO_ORIGEM"), 1);
}

TEST_F(DevolucaoValor, SemValorAMaisNadaDevolvido)
{
    struct Caso
    {
        double origem;
        double titulo;
    };
    // One case has no origin row at all. The other has an origin equal to the 1000.00 title, which
    // leaves no excess. Both end with every title cancelled and no return row.
    for (const Caso &c : {Caso{0, 1000.00}, Caso{1000.00, 1000.00}}) {
        SCOPED_TRACE(c.origem);
        // Cancela committed the previous case, so each case first clears titles and origin rows.
        db.load({"delete from FIN_TITULO", "delete from FIN_TITULO_ORIGEM"});
        Titulo("CR", 4711, "01", c.titulo);
        Titulo("CR", 4711, "02", 200.00, true);
        if (c.origem > 0)
            Origem(c.origem);
        EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
        EXPECT_EQ(Titulos(), QStringList({"CR/4711/01/1000.00/CA", "CR/4711/02/200.00/CA"}));
        EXPECT_TRUE(Devolucoes().isEmpty());
    }
}

// 10.00 + 58.01 + 31.99 leaves a float's last digit short of 100.00: that
// is nothing left, not a return row of 0.00 on the next title.
TEST_F(DevolucaoValor, ComparadoEmCentavos)
{
    Titulo("CR", 4711, "01", 500.00);
    Titulo("CR", 4711, "02", 10.00, true);
    Titulo("CR", 4711, "03", 58.01, true);
    Titulo("CR", 4711, "04", 31.99, true);
    Titulo("CR", 4711, "05", 50.00, true);
    Origem(100.00);
    EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
    // Worked: "02" takes 10.00 (90.00 left), "03" takes 58.01 (31.99 left), "04" takes 31.99
    // (nothing left). So "05" gets no row and is cancelled ("CA").
    EXPECT_EQ(Linhas("select DUPLICATA || '/' || cast(VAL_DEVOLUCAO as varchar(20)) from FIN_DEVOLUCAO"
                     " order by DUPLICATA"),
              QStringList({"02/10.00", "03/58.01", "04/31.99"}));
    EXPECT_EQ(Titulos(), QStringList({"CR/4711/01/500.00/EM", "CR/4711/02/10.00/DE", "CR/4711/03/58.01/DE",
                                       "CR/4711/04/31.99/DE", "CR/4711/05/50.00/CA"}));
}

// The proposal's advance was used up by its receivable, which stands for it
// in the second pass; the first pass's remainder already returned it all.
TEST_F(DevolucaoValor, PropostaNaoRecebeODevolvidoDeNovo)
{
    // Proposal 77 belongs to contact 70, the invoice's attendance. Its advance of 1000.00 (status
    // 'PT') and the receivable standing for it are under operation 250, not 300.
    db.load({"insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO) values (1, 1, 77, 70)",
             "insert into VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, NUMERO_PAGAMENTO, TIPO, TITULO,"
             " DUPLICATA, CLIENTE, REVENDA_TITULO) values (1, 1, 77, 1, 1, 'AD', 900, '00', 500, 1)",
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO, STATUS,"
             " PAGAR_RECEBER, OPERACAO, PROPOSTA, TIPO_COBRANCA) values (1, 1, 900, '00', 500, 'AD', 1000.00, 'PT',"
             " 'R', 250, 77, 'P')",
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO, STATUS,"
             " PAGAR_RECEBER, OPERACAO, PROPOSTA, EXCLUI_TITULO_NA_DEVOLUCAO) values (1, 1, 900, '00', 500, 'CR',"
             " 1000.00, 'EM', 'R', 250, 77, 'S')"});
    Titulo("CR", 4711, "01", 1000.00);
    Origem(300.00);
    EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
    EXPECT_TRUE(Devolucoes().isEmpty());
    // The 300.00 goes to a new receivable "02". The proposal's receivable 900 keeps its 1000.00
    // and stays 'EM'.
    EXPECT_EQ(Titulos(), QStringList({"AD/900/00/1000.00/PT", "CR/900/00/1000.00/EM", "CR/4711/01/1000.00/EM",
                                      "CR/4711/02/300.00/EM"}));
}

// An entry invoice: its advance of 300.00 started the return of 100.00,
// which no title takes.
class DevolucaoValorEntrada : public DevolucaoValor
{
protected:
    void SetUp() override
    {
        DevolucaoValor::SetUp();
        db.load({"update FAT_TIPO_TRANSACAO set TIPO = 'E'",
                 "update FIN_PARAMETRO set USU_ALERTA_DEVOLUCAO = '1,2'"});
        // Payable titles ("P"): the advance that started the return and two payables of the
        // invoice. None of them is flagged to take returns.
        Titulo("AD", 1, "00", 300.00, false, "P");
        Titulo("CP", 4711, "01", 500.00, false, "P");
        Titulo("CP", 4711, "02", 500.00, false, "P");
        Origem(100.00);
    }
};

TEST_F(DevolucaoValorEntrada, PagarOuAdiantamentoDoResto)
{
    // %1 is the recipient user and %2 the kind of title created. The sender is 0 and the status
    // 'N'.
    const QString alerta = QStringLiteral("2025-05-20 10:15:30.0000/0/%1/AVISO CRÉDITO REF. DEVOLUÇÃO/FOI LANÇADO UM %2"
                                          " PARA O CLIENTE: OFICINA D'ÁVILA/N");
    struct Caso
    {
        const char *tipo;
        QStringList titulos;
        const char *texto;
    };
    // Setting 1 creates a payable "03" of 100.00; setting 2 creates advance 2 of 100.00. In both
    // cases the invoice's payables "01" and "02" are no longer listed after the run.
    const Caso casos[] = {
        {"1", {"AD/1/00/300.00/EM", "CP/4711/03/100.00/EM"}, "TÍTULO A PAGAR"},
        {"2", {"AD/1/00/300.00/EM", "AD/2/00/100.00/EM"}, "ADIANTAMENTO"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tipo);
        // The value is spliced as a bare number, so each case's key must be numeric text.
        db.exec(QStringLiteral("update FIN_PARAMETRO set TIPO_DEVOLUCAO_AUTOMATICA = ") + c.tipo);
        EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
        // The payables of the invoice go after the advance that started the
        // return.
        EXPECT_EQ(Titulos(), c.titulos);
        EXPECT_EQ(Alertas(), QStringList({alerta.arg("1", c.texto), alerta.arg("2", c.texto)}));
        // Restores the state for the next case: only advance 1 is kept, messages are cleared and
        // the two payables are written again.
        db.load({"delete from FIN_TITULO where TIPO <> 'AD' or TITULO <> 1", "delete from GER_MENSAGEM"});
        Titulo("CP", 4711, "01", 500.00, false, "P");
        Titulo("CP", 4711, "02", 500.00, false, "P");
    }
}

TEST_F(DevolucaoValorEntrada, AlertaSemListaOuNoSegundoOcupado)
{
    // With no alert list no message is written, but the 100.00 payable is still created.
    db.load({"update FIN_PARAMETRO set USU_ALERTA_DEVOLUCAO = null"});
    EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
    EXPECT_TRUE(Alertas().isEmpty());
    EXPECT_EQ(Titulos(), QStringList({"AD/1/00/300.00/EM", "CP/4711/03/100.00/EM"}));

    // User 1 already has an alert at 10:15:30: the new one goes a second
    // earlier; user 2's moment is free.
    db.load({"delete from FIN_TITULO where TIPO = 'CP'", "update FIN_PARAMETRO set USU_ALERTA_DEVOLUCAO = '1, 2'",
             "insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, MENSAGEM, SITUACAO)"
             " values ('2025-05-20 10:15:30', 0, 1, 'OUTRO', 'OUTRA DEVOLUCAO', 'S')"});
    Titulo("CP", 4711, "01", 500.00, false, "P");
    EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Linhas("select USUARIO_DESTINO || '/' || cast(DTA_MENSAGEM as varchar(24)) || '/' || SITUACAO"
                     " from GER_MENSAGEM order by USUARIO_DESTINO, DTA_MENSAGEM"),
              QStringList({"1/2025-05-20 10:15:29.0000/N", "1/2025-05-20 10:15:30.0000/S",
                           "2/2025-05-20 10:15:30.0000/N"}));
}

// The origin delete and the alert have no guard: their failure leaves the
// run as an exception and the caller's rollback leaves nothing written.
TEST_F(DevolucaoValorEntrada, AlertaQueFalhaDesfazTudo)
{
    // The second entry is not a user number. The alert write throws and the run never returns a
    // value.
    db.exec("update FIN_PARAMETRO set USU_ALERTA_DEVOLUCAO = '1,x'");
    // A snapshot taken before the run, so the check after rollback compares against the real prior
    // state, not a fixed list.
    const QStringList antes = Titulos();
    TDBXTransaction *t = Compartilhada()->BeginTransaction();
    EXPECT_ANY_THROW(modulo->IntegraFinanceiro(Compartilhada(), 1, 1, 9, "INTERBASE", "S", "C", "20/05/2025",
                                               &callback, -1, QString(), QString(), -1));
    // Rolling back the test's own transaction is what undoes the titles already changed before the
    // throw.
    Compartilhada()->RollbackFreeAndNil(t);
    EXPECT_EQ(Titulos(), antes);
    EXPECT_TRUE(Alertas().isEmpty());
}

TEST_F(DevolucaoValor, ExclusaoDaOrigemQueFalhaDesfazTudo)
{
    Titulo("CR", 4711, "01", 400.00);
    Titulo("CR", 4711, "02", 200.00, true);
    Origem(300.00);
    // A trigger that raises on every delete of an origin row makes the origin delete throw after
    // the returns are worked out.
    db.load({"create exception E_ORIGEM_TESTE 'origem presa pelo teste'",
             "create trigger T_ORIGEM_TESTE for FIN_TITULO_ORIGEM before delete as begin"
             " exception E_ORIGEM_TESTE; end"});
    const QStringList antes = Titulos();
    TDBXTransaction *t = Compartilhada()->BeginTransaction();
    EXPECT_ANY_THROW(modulo->IntegraFinanceiro(Compartilhada(), 1, 1, 9, "INTERBASE", "S", "C", "20/05/2025",
                                               &callback, -1, QString(), QString(), -1));
    Compartilhada()->RollbackFreeAndNil(t);
    EXPECT_EQ(Titulos(), antes);
    // No return row survives, because the rollback also undoes the returns written before the
    // failing delete.
    EXPECT_TRUE(Devolucoes().isEmpty());
}

} // namespace
