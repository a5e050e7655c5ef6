// Post-sale and telephone contacts, the lead status by business hours, the
// workshop agenda dates of the session and the duplicate look-ups of
// customers, on a Firebird copy.
#include "framework/UAplicacao.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "server/udmGeralServer.h"
#include "servidor_apoio.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Test double for the server's message callback: each text it receives is appended to textos and
// the answer is always true, so any confirmation the server asks for is accepted.
struct CallbackPosVenda
{
    QStringList textos;
    // The lambda captures this, so it appends to this object's own list; the object is a fixture
    // member and lives through every call that receives &roteiro.cb.
    TMessageCallback cb{[this](const TJSONValue &v) {
        // Each message arrives as a JSON string such as "mtInformation#$#...", with the message
        // kind before the #$# separator.
        textos << QString::fromStdString(v.get<std::string>());
        return TJSONValue(true);
    }};
};

// Fixture on ServidorGeralFirebird whose members db, aplicacao and servidor give the tests the
// database copy, the session and the server under test.
class PosVenda : public ServidorGeralFirebird<>
{
protected:
    // Sets user 7 and processing date 13/03/2025 for the session; the call-contact test checks
    // USUARIO, USUARIO_ENCAMINHADO and DTA_PROVIDENCIA against exactly these values.
    void PreparaSessao() override
    {
        aplicacao.SetUsuario(7);
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 3, 13));
    }
    // Reads one contact's SITUACAO, trimmed because a fixed-width CHAR column comes back padded
    // with spaces in Firebird.
    QString Situacao(int contato)
    {
        return db.scalar(QStringLiteral("select SITUACAO from CAC_CONTATO where CONTATO = %1").arg(contato)).toString().trimmed();
    }
    // Only the agenda-dates test hands this callback to the server.
    CallbackPosVenda roteiro;
};

TEST_F(PosVenda, FechaOContatoPosVendaDaPesquisaPedida)
{
    db.load({
        QStringLiteral("insert into CAC_AGENDA_PESQUISA (EMPRESA, REVENDA, AGENDA_PESQUISA, TIPO_PESQUISA) values (1, 1, 3, 1)"),
        QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CONTATO_POSVENDA, SITUACAO) values (1, 1, 50, 51, 'A')"),
        QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, AGENDA_PESQUISA, SITUACAO) values (1, 1, 51, 3, 'A')"),
        QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, SITUACAO) values (1, 1, 52, 'A')"),
    });
    TSQLConnection *conexao = ConexaoCompartilhada();
    // Contact 52 has no CONTATO_POSVENDA, so closing it must leave every row, 52 included, at 'A'.
    servidor->FechaContatoPosVenda(conexao, 1, 1, 52, QStringLiteral("INTERBASE"), 0);  // no post-sale contact
    // Contact 50 points to 51, whose agenda 3 has TIPO_PESQUISA 1; asking for 2 must leave 51 at
    // 'A', as checked next.
    servidor->FechaContatoPosVenda(conexao, 1, 1, 50, QStringLiteral("INTERBASE"), 2);  // another survey
    EXPECT_EQ(Situacao(51), QStringLiteral("A"));
    EXPECT_EQ(Situacao(52), QStringLiteral("A"));

    // With the matching type 1 the linked contact 51 goes to 'F', while the contact passed in, 50,
    // keeps 'A': only the post-sale row is closed.
    servidor->FechaContatoPosVenda(conexao, 1, 1, 50, QStringLiteral("INTERBASE"), 1);
    EXPECT_EQ(Situacao(51), QStringLiteral("F"));
    EXPECT_EQ(Situacao(50), QStringLiteral("A"));
    const QDateTime fechamento = db.scalar(QStringLiteral("select DTA_FECHAMENTO from CAC_CONTATO where CONTATO = 51")).toDateTime();
    EXPECT_EQ(fechamento.date(), QDate::currentDate());  // the database's day, not the processing date
    // The time part is midnight: the closing stamp holds a date only, so a comparison of whole
    // date-times against now would fail.
    EXPECT_EQ(fechamento.time(), QTime(0, 0));
}

TEST_F(PosVenda, LigacaoFechaSoOContatoMaisNovoDoNumero)
{
    // Contacts 60 and 61 share customer 500, phone 11 55551234, origin 'T' and contact form 4; 62
    // differs in origin 'V', which keeps it out of the call search.
    db.load({
        QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, SITUACAO, DDD_1, TELEFONE_1,"
                       " FORMA_CONTATO) values (1, 1, 60, 500, 'T', 'A', 11, 55551234, 4)"),
        QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, SITUACAO, DDD_1, TELEFONE_1,"
                       " FORMA_CONTATO) values (1, 1, 61, 500, 'T', 'A', 11, 55551234, 4)"),
        QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, SITUACAO, DDD_1, TELEFONE_1)"
                       " values (1, 1, 62, 500, 'V', 'A', 11, 55551234)"),
    });
    // The flag is set first so the check after the call shows that FechaContatoLigacaoTel clears
    // it.
    servidor->SetAtendeLigacao(true);
    // Of the two matching 'T' contacts only the higher number, 61, is closed; 60 stays 'A' and the
    // 'V' contact 62 is untouched. The same call also writes follow-up 1 on 61, checked in the
    // loop below.
    servidor->FechaContatoLigacaoTel(1, 1, 500, 88, 11, 55551234, QStringLiteral("O"));
    EXPECT_FALSE(servidor->GetAtendeLigacao());
    EXPECT_EQ(Situacao(60), QStringLiteral("A"));
    EXPECT_EQ(Situacao(61), QStringLiteral("F"));
    EXPECT_EQ(Situacao(62), QStringLiteral("A"));

    // Each further call adds the next follow-up, worded by the origin.
    servidor->FechaContatoLigacaoTel(1, 1, 500, 89, 0, 55551234, QStringLiteral("Peças"));
    // The call before passed DDD 0 and still reached contact 61, and its origin "Peças" gave the
    // parts wording; "V" gives the vehicles one.
    servidor->FechaContatoLigacaoTel(1, 1, 500, 90, 11, 55551234, QStringLiteral("V"));
    // An empty origin still adds a follow-up, with a null DES_PROVIDENCIA, the QString() at the
    // end of descricoes.
    servidor->FechaContatoLigacaoTel(1, 1, 500, 91, 11, 55551234, QString());
    servidor->FechaContatoLigacaoTel(1, 1, 500, 92, 11, 99999999, QStringLiteral("O"));  // no call contact
    // Follow-ups are read in PROVIDENCIA order, so row i belongs to the i-th call above.
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.exec(QStringLiteral(
        "select CONTATO, PROVIDENCIA, USUARIO, FORMA_CONTATO, TIPO_PROVIDENCIA, SUB_TIPO_PROVIDENCIA, DTA_PROVIDENCIA,"
        " DES_PROVIDENCIA, ATIVO_PASSIVO, USUARIO_ENCAMINHADO from CAC_PROVIDENCIA order by PROVIDENCIA")));
    const QStringList descricoes = {QStringLiteral("Aberto contato nro. 88 na oficina."),
                                    QStringLiteral("Aberto contato nro. 89 em peças."),
                                    QStringLiteral("Aberto contato nro. 90 em veículos."), QString()};
    // Every follow-up lands on contact 61, even after it was closed, numbered 1 to 4 in call
    // order, written by and forwarded to user 7, with form 4 like the contact's, type 'F', subtype
    // 'R', the session's processing date and 'P'.
    for (int i = 0; i < descricoes.size(); ++i) {
        ASSERT_TRUE(q.next()) << i;
        EXPECT_EQ(q.value(0).toInt(), 61);
        EXPECT_EQ(q.value(1).toInt(), i + 1);
        EXPECT_EQ(q.value(2).toInt(), 7);
        EXPECT_EQ(q.value(3).toInt(), 4);
        EXPECT_EQ(q.value(4).toString().trimmed(), QStringLiteral("F"));
        EXPECT_EQ(q.value(5).toString().trimmed(), QStringLiteral("R"));
        EXPECT_EQ(q.value(6).toDate(), QDate(2025, 3, 13));
        EXPECT_EQ(q.value(7).toString(), descricoes[i]);
        EXPECT_EQ(q.value(8).toString().trimmed(), QStringLiteral("P"));
        EXPECT_EQ(q.value(9).toInt(), 7);
    }
    // The fifth call, for 99999999, found no contact and wrote no follow-up.
    EXPECT_FALSE(q.next());
}

TEST_F(PosVenda, StatusDoLeadPelasHorasUteis)
{
    // Fixes now at 13/03/2025 18:00 so the lead ages below count from that instant and not from
    // when the test runs.
    rtl::ScopedClock relogio(std::make_shared<rtl::FixedClock>(rtl::EncodeDateTime(2025, 3, 13, 18, 0, 0, 0)));
    // The cases sit around HORA_ALERTA_INI 8 and HORA_ALERTA_FIM 24; 12/03 is marked 'F' and its
    // hours are left out of the count.
    db.load({
        QStringLiteral("insert into CAC_PARAMETRO (EMPRESA, REVENDA, HORA_ALERTA_INI, HORA_ALERTA_FIM) values (1, 1, 8, 24)"),
        QStringLiteral("insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '2025-03-12', 'F')"),
        QStringLiteral("insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '2025-03-11', 'N')"),
    });
    // Worked from 18:00 on 13/03: 6 and 8 hours keep status 1, 10 hours raise it to 2, a status
    // already 2 at 10 hours stays 2, 11/03 18:00 is 48 hours less 24 for the holiday, 24, still 2,
    // and 10/03 08:00 is 82 less 24, 58, reaching 3. Statuses 4 and 0 come back unchanged.
    const struct
    {
        int status;
        const char *data;
        int esperado;
    } casos[] = {
        {1, "13/03/2025 12:00:00", 1},  // 6 hours
        {1, "13/03/2025 10:00:00", 1},  // exactly the first alert
        {1, "13/03/2025 08:00:00", 2},  // 10 hours
        {2, "13/03/2025 08:00:00", 2},
        {1, "11/03/2025 18:00:00", 2},  // 48 hours less the holiday of 12/03
        {1, "10/03/2025 08:00:00", 3},
        {4, "13/03/2025 08:00:00", 4},
        {0, "01/01/2020 00:00:00", 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(servidor->BuscaStatusLeads(c.status, QLatin1String(c.data)), c.esperado);
    }
    // Text that does not parse as a dd/MM/yyyy date-time raises an exception instead of returning
    // a status.
    EXPECT_THROW(servidor->BuscaStatusLeads(1, QStringLiteral("ontem")), std::exception);
}

TEST_F(PosVenda, DatasDaAgendaPeloCalendario)
{
    // Gives FABRICANTE 900 and day counts 3, 0, 5 and 30, which AtualizaParametros returns through
    // cliente, lembrar, pre, tolPre and tolLem.
    db.exec(QStringLiteral("insert into OFI_PARAMETRO (EMPRESA, REVENDA, FABRICANTE, OS_GARANTIA_FABRICA, AGENDA_DIAS_LEMBRAR,"
                           " AGENDA_DIAS_PREAGENDA, AGENDA_DIAS_TOLER_PRE, AGENDA_DIAS_TOLER_LEM) values (1, 1, 900, 'S', 3, 0, 5, 30)"));
    // Business days from 14/03 on, skipping weekends, and a holiday on the
    // processing date that must not count.
    QList<QDate> uteis;
    QStringList dados = {QStringLiteral("insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '2025-03-13', 'N')")};
    // Walks forward from 14/03, storing weekends as 'S' and weekdays as 'N', until 14 weekdays
    // exist; the last is 02/04/2025.
    for (QDate d(2025, 3, 14); uteis.size() < 14; d = d.addDays(1)) {
        const bool util = d.dayOfWeek() < 6;
        dados << QStringLiteral("insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '%1', '%2')")
                     .arg(d.toString(Qt::ISODate), util ? QStringLiteral("N") : QStringLiteral("S"));
        if (util)
            uteis << d;
    }
    db.load(dados);

    // An old date set beforehand shows whether the call overwrites it; with the short calendar it
    // must not.
    const rtl::TDateTime antes = rtl::EncodeDate(2024, 1, 2);
    aplicacao.SetDataLembrar(antes);
    int cliente = 0, lembrar = 0, pre = 0, tolPre = 0, tolLem = 0;
    bool buscar = true;
    QString dLembrar, dPre, dTolPre, dTolLem;
    // With only 14 business days loaded the call sends the missing-calendar warning, turns buscar
    // off and keeps the session's DataLembrar, returning its text in dLembrar; the manufacturer
    // and day counts still come back.
    servidor->AtualizaParametros(cliente, lembrar, pre, tolPre, tolLem, buscar, dLembrar, dPre, dTolPre, dTolLem, &roteiro.cb);
    EXPECT_FALSE(buscar);
    EXPECT_EQ(roteiro.textos, QStringList{QStringLiteral(
                                  "mtInformation#$#O calendário para o próximo mês não está cadastrado.\r"
                                  "Acesse o menu: Configuração > Cadastros > Calendário, e inclua os dados solicitados.")});
    EXPECT_EQ(cliente, 900);
    EXPECT_EQ(QList<int>({lembrar, pre, tolPre, tolLem}), QList<int>({3, 0, 5, 30}));
    EXPECT_EQ(aplicacao.DataLembrar(), antes);
    EXPECT_EQ(dLembrar, rtl::DateTimeToStr(antes));

    // Six more business days: twenty in all.
    QDate d = uteis.last().addDays(1);
    dados.clear();
    // Adds six more weekdays, 03/04 to 10/04, skipping weekends without rows for them, so twenty
    // business days follow 13/03.
    for (; uteis.size() < 20; d = d.addDays(1)) {
        if (d.dayOfWeek() >= 6)
            continue;
        dados << QStringLiteral("insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '%1', 'N')")
                     .arg(d.toString(Qt::ISODate));
        uteis << d;
    }
    db.load(dados);
    roteiro.textos.clear();
    buscar = true;
    // buscar is reset because the previous call cleared it; with twenty business days it stays
    // true and no message is sent.
    servidor->AtualizaParametros(cliente, lembrar, pre, tolPre, tolLem, buscar, dLembrar, dPre, dTolPre, dTolLem, &roteiro.cb);
    EXPECT_TRUE(buscar);
    EXPECT_TRUE(roteiro.textos.isEmpty());
    // Dates are compared as text, through DateTimeToStr of the day at midnight.
    auto texto = [](const QDate &dia) { return rtl::DateTimeToStr(rtl::QDateToDateTime(dia)); };
    // Counts map to business days after the processing date: 3 gives uteis[2], 18/03; 0 for
    // pre-scheduling gives the same 18/03; 5 gives uteis[4], 20/03; 30 gives uteis[19], 10/04, the
    // last business day loaded.
    EXPECT_EQ(QStringList({dLembrar, dPre, dTolPre, dTolLem}),
              QStringList({texto(uteis[2]), texto(uteis[2]), texto(uteis[4]), texto(uteis[19])}));
    // The session's tolerance date moves to the same 10/04.
    EXPECT_EQ(rtl::DateTimeToQDateTime(aplicacao.DataToleranciaLem()).date(), uteis[19]);
}

TEST_F(PosVenda, ProcuraDuplicadosSoEntreTitularesEOutrosClientes)
{
    // 500 and 503 are 'T', 501 is a dependent 'D' and 502 has no TIPO_DEPENDENTE; the doubled
    // quote in the SQL stores the e-mail as d'agua.
    db.load({
        QStringLiteral("insert into FAT_CLIENTE (CLIENTE, NOME, TIPO_DEPENDENTE, E_MAIL_CASA, DDD_TELEFONE, TELEFONE, DDD_CELULAR, CELULAR)"
                       " values (500, 'EDITADO', 'T', 'd''agua@x.com.br', 11, '55551234', 11, 988887777)"),
        QStringLiteral("insert into FAT_CLIENTE (CLIENTE, NOME, TIPO_DEPENDENTE, E_MAIL_CASA, DDD_TELEFONE, TELEFONE)"
                       " values (501, 'DEPENDENTE', 'D', 'd''agua@x.com.br', 11, '55551234')"),
        QStringLiteral("insert into FAT_CLIENTE (CLIENTE, NOME, E_MAIL_TRABALHO, DDD_CELULAR, CELULAR)"
                       " values (502, 'TITULAR SEM TIPO', 'd''agua@x.com.br', 11, 988887777)"),
        QStringLiteral("insert into FAT_CLIENTE (CLIENTE, NOME, TIPO_DEPENDENTE, E_MAIL_TRABALHO, DDD_TELEFONE, TELEFONE)"
                       " values (503, 'TITULAR', 'T', 'loja@x.com.br', 11, '55551234')"),
    });
    // Searches another customer by home or work e-mail, leaving out the one being edited: home
    // d'agua finds 502 through its work e-mail, editing 502 finds 500, dependent 501 is never
    // returned, and when the only match is the edited 503 the answer is empty.
    const struct
    {
        const char *casa, *trabalho;
        int editado;
        const char *esperado;
    } emails[] = {
        {"d'agua@x.com.br", "", 500, "TITULAR SEM TIPO"},
        {"d'agua@x.com.br", "", 502, "EDITADO"},
        {"", "loja@x.com.br", 500, "TITULAR"},
        {"nada@x.com.br", "loja@x.com.br", 503, ""},
        {"", "", 0, ""},
    };
    for (const auto &c : emails) {
        SCOPED_TRACE(c.casa);
        EXPECT_EQ(servidor->Procura_Email(QString::fromUtf8(c.casa), QString::fromUtf8(c.trabalho), c.editado),
                  QString::fromUtf8(c.esperado));
    }

    // Phone cases: 11 55551234 while editing 500 finds 503 and not dependent 501; a phone text
    // that is not a number finds nobody; editing 503 finds 500; with no DDD the mobile alone finds
    // 502; a mobile written with a dash matches nothing.
    const struct
    {
        const char *ddd, *telefone, *dddCel, *celular;
        int editado;
        const char *esperado;
    } telefones[] = {
        {"11", "55551234", "", "", 500, "TITULAR"},
        {"11", "5555 or 1=1", "", "", 0, ""},
        {"11", "55551234", "11", "988887777", 503, "EDITADO"},
        {"", "55551234", "11", "988887777", 500, "TITULAR SEM TIPO"},
        {"11", "", "11", "9888-7777", 0, ""},
    };
    for (const auto &c : telefones) {
        SCOPED_TRACE(c.telefone);
        EXPECT_EQ(servidor->Procura_Telefones(QLatin1String(c.ddd), QLatin1String(c.telefone), QLatin1String(c.dddCel),
                                              QLatin1String(c.celular), c.editado),
                  QString::fromUtf8(c.esperado));
    }

    EXPECT_EQ(servidor->BuscaNomeCliente(503), QStringLiteral("TITULAR"));
    // An unknown customer gives an empty name rather than an error.
    EXPECT_EQ(servidor->BuscaNomeCliente(9), QString());
}

} // namespace
