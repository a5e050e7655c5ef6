// SMS rules and SMS contacts on a Firebird copy: the switches per event and
// kind of work order, the composition from the letter templates, the
// confirmation, the scheduled time of delivery and appointment messages, the
// contact row that waits in the outbox, and the refusals.
#include "framework/BrevikUtilsLog.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "server/udmFuncoesGeraisServer.h"
#include "support/SessaoFirebird.h"

#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The caller's message callback: writes down every text and answers the
// confirmations as told.
struct CallbackSms
{
    // Every text the server sends, warnings and errors included, lands here in order.
    QStringList textos;
    // The answer returned for every message; false refuses the confirmation the server asks before
    // writing.
    bool resposta = true;
    TMessageCallback cb{[this](const TJSONValue &v) {
        textos << QString::fromStdString(v.get<std::string>());
        return TJSONValue(resposta);
    }};
};

// Fixture with a session for company 1, dealership 1 on a Firebird copy, SMS parameters, letter
// templates, customers and a salesperson loaded, and a fresh TdmFuncoesGeraisServer for each test.
class SMS : public SessaoFirebird
{
protected:
    void SetUp() override
    {
        // The session starts before the connection is opened and the rows loaded; the module is
        // built last, once its data exists.
        IniciaSessao(db.path(), 1, 1);
        aplicacao.SetUsuario(7);
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 3, 13));
        conexao->SQLConnection->Open();
        // Row 1/1 turns SMS on, with opening, start, conclusion and internal on, warranty 'N',
        // letter 10 for opening and conclusion, 99 for budget (no such letter), 11 for delivery at
        // 09:30, 12 for appointments 24 hours ahead, country 55 and contact types 3 to 6. Row 2/3
        // has warranty 'S', internal 'N', letter 20, country 351 and type 8. Customer 500 accepts
        // SMS with country 0, 501 refuses, and salesperson 70 ties user 7 to department 40 in 1/1
        // only.
        db.load({
            QStringLiteral("insert into CAC_PARAMETRO (EMPRESA, REVENDA, ENVIAR_MENSAGEM_SMS, SMS_ABERTURA_OS,"
                           " SMS_INICIO_OS, SMS_CONCLUSAO_OS, SMS_OS_INTERNA, SMS_OS_GARANTIA, SMS_OS_EXTERNA,"
                           " SMS_ABERTURA_OS_CARTA, SMS_CONCLUSAO_OS_CARTA, SMS_ORCAMENTO, SMS_ORCAMENTO_CARTA,"
                           " SMS_REVISAO, SMS_ENTREGA_VEI, SMS_ENTREGA_VEI_CARTA, SMS_ENTREGA_HORA, SMS_AGENDA,"
                           " SMS_AGENDA_CARTA, SMS_AGENDA_TEMPO, PAIS_CELULAR_PADRAO, TIPO_CONTATO_SMS,"
                           " SUB_TIPO_CONTATO_SMS, FORMA_CONTATO_SMS, ORIGEM_TRAFEGO_SMS, SMS_PECA_REQ)"
                           " values (1, 1, 'S', 'S', 'S', 'S', 'S', 'N', 'S', 10, 10, 'S', 99, 'S', 'S', 11,"
                           " '2000-01-01 09:30:00', 'S', 12, 24, 55, 3, 4, 5, 6, 'N')"),
            QStringLiteral("insert into CAC_PARAMETRO (EMPRESA, REVENDA, ENVIAR_MENSAGEM_SMS, SMS_CONCLUSAO_OS,"
                           " SMS_OS_GARANTIA, SMS_OS_INTERNA, SMS_ABERTURA_OS_CARTA, SMS_CONCLUSAO_OS_CARTA,"
                           " PAIS_CELULAR_PADRAO, TIPO_CONTATO_SMS)"
                           " values (2, 3, 'S', 'S', 'S', 'N', 20, 20, 351, 8)"),
            QStringLiteral("insert into CAC_TEXTO_CARTA (EMPRESA, TEXTO_CARTA, TEXTO) values"
                           " (1, 10, 'Olá <PRIMEIRO NOME CLIENTE>, OS <NRO OS> aberta.')"),
            QStringLiteral("insert into CAC_TEXTO_CARTA (EMPRESA, TEXTO_CARTA, TEXTO) values"
                           " (1, 11, '<NOME CLIENTE>, seu <MODELO> chega amanhã com <NOME CONSULTOR>.')"),
            QStringLiteral("insert into CAC_TEXTO_CARTA (EMPRESA, TEXTO_CARTA, TEXTO) values"
                           " (1, 12, 'Agendado para <DTA AGENDAMENTO>.')"),
            QStringLiteral("insert into CAC_TEXTO_CARTA (EMPRESA, TEXTO_CARTA, TEXTO) values"
                           " (2, 20, 'Filial: OS <NRO OS>.')"),
            QStringLiteral("insert into FAT_CLIENTE (CLIENTE, NOME, ACEITA_SMS, PAIS_CELULAR, DDD_CELULAR, CELULAR)"
                           " values (500, 'AUTOPECAS D''ÁGUA SUL', 'S', 0, 11, 987654321)"),
            QStringLiteral("insert into FAT_CLIENTE (CLIENTE, NOME, ACEITA_SMS) values (501, 'MARIA', 'N')"),
            QStringLiteral("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO)"
                           " values (1, 1, 70, 7, 40)"),
        });
        modulo = std::make_unique<TdmFuncoesGeraisServer>(nullptr);
    }
    void TearDown() override
    {
        // The module is destroyed before the session ends, the reverse of the order SetUp built
        // them.
        modulo.reset();
        EncerraSessao();
    }

    // Always sends for customer 500, country 0, DDD 11, mobile 987654321 in company 1, dealership
    // 1, with the fixture's callback; tests vary only event, value, confirmation, OS kinds, OS
    // number, source contact and proposal.
    bool Gera(const QString &tipo, const QString &valor, bool confirmar, const QString &tiposOS = {},
              int nroOS = 0, int contato = 0, int proposta = 0)
    {
        return modulo->GeraMensagemSMS(500, 0, 11, 987654321, tipo, valor, confirmar, &roteiro.cb, tiposOS,
                                       nroOS, contato, 1, 1, proposta, 0, QString(), QString());
    }
    // Counts only ORIGEM 'A', the origin generated SMS contacts carry, so rows loaded with other
    // origins are left out.
    int Contatos() { return db.scalar(QStringLiteral("select count(*) from CAC_CONTATO where ORIGEM = 'A'")).toInt(); }

    CallbackSms roteiro;
    std::unique_ptr<TdmFuncoesGeraisServer> modulo;
};

TEST_F(SMS, EventoPermitidoPelasChavesDoEventoEDoTipoDeOS)
{
    // Turns SMS_PECA_REQ on for company 1 so event P is allowed below.
    db.exec(QStringLiteral("update CAC_PARAMETRO set SMS_PECA_REQ = 'S' where EMPRESA = 1"));
    const struct
    {
        int revenda;
        const char *marca, *evento, *tipos;
        bool esperado;
    } casos[] = {
        {1, "FORD", "M", "", false},    // direct mail is never an event of its own
        {1, "FORD", "A", "IG", false},  // the warranty letter, checked after internal, decides
        {1, "FORD", "I", "IG", false},
        {1, "FORD", "C", "IG", false},
        {1, "FORD", "A", "GI", false},  // the order of the kinds in the text does not matter
        {1, "FORD", "A", "I", true},
        {1, "FORD", "A", "", false},    // no kind: not allowed
        {1, "FORD", "P", "", true},
        {1, "FORD", "X", "", false},
        {3, "SCA", "C", "C", true},     // service contract follows the warranty switch for SCA
        {3, "FORD", "C", "C", false},   // and means nothing for other brands
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 [%3]").arg(QLatin1String(c.marca), QLatin1String(c.evento), QLatin1String(c.tipos)).toStdString());
        // The brand is set in the session for each case, since the service contract kind depends
        // on it.
        aplicacao.SetMarca(QLatin1String(c.marca));
        // Dealership 1 belongs to company 1 and dealership 3 to company 2, matching the two
        // parameter rows.
        const int empresa = c.revenda == 1 ? 1 : 2;
        EXPECT_EQ(modulo->PermiteSMSEvento(empresa, c.revenda, QLatin1String(c.evento), QLatin1String(c.tipos)), c.esperado);
    }
    EXPECT_FALSE(modulo->PermiteSMSEvento(9, 9, QStringLiteral("A"), QStringLiteral("I")));  // no parameters
}

TEST_F(SMS, ClienteAceitaSomenteComSMSLigadoNaRevenda)
{
    // Outputs start at -1 so a refusal that leaves them untouched can be seen.
    int pais = -1, ddd = -1, celular = -1;
    EXPECT_TRUE(modulo->UtilizaMensagemSMS(1, 1));
    // No parameter row exists for 1/2, so SMS counts as off there.
    EXPECT_FALSE(modulo->UtilizaMensagemSMS(1, 2));
    // Customer 500 accepts, and its country 0, DDD 11 and mobile come back through the references.
    EXPECT_TRUE(modulo->ClienteAceitaSMS(500, pais, ddd, celular));
    EXPECT_EQ(QList<int>({pais, ddd, celular}), QList<int>({0, 11, 987654321}));

    pais = ddd = celular = -1;
    EXPECT_FALSE(modulo->ClienteAceitaSMS(501, pais, ddd, celular));
    EXPECT_EQ(celular, -1);
    db.exec(QStringLiteral("update CAC_PARAMETRO set ENVIAR_MENSAGEM_SMS = 'N' where EMPRESA = 1"));
    // Switching ENVIAR_MENSAGEM_SMS off for the session's company makes even customer 500 refused.
    EXPECT_FALSE(modulo->ClienteAceitaSMS(500, pais, ddd, celular));
}

TEST_F(SMS, AberturaConfirmadaGravaOContatoNaCaixaDeSaida)
{
    roteiro.resposta = false;
    EXPECT_FALSE(Gera(QStringLiteral("A"), QStringLiteral("4711"), true, QStringLiteral("IG"), 4711));
    ASSERT_EQ(roteiro.textos.size(), 1);
    EXPECT_EQ(roteiro.textos[0], QStringLiteral("mtConfirmation#$#Enviar mensagem SMS [Abertura de O.S. - Interna] ao cliente?"));
    EXPECT_EQ(Contatos(), 0);

    roteiro.resposta = true;
    // Accepted, one contact is written: <PRIMEIRO NOME CLIENTE> becomes AUTOPECAS, the first word
    // of the name, and <NRO OS> becomes 4711.
    EXPECT_TRUE(Gera(QStringLiteral("A"), QStringLiteral("4711"), true, QStringLiteral("IG"), 4711));
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.exec(QStringLiteral(
        "select DES_CONTATO, SITUACAO, ATIVO_PASSIVO, ORIGEM, FORMA_CADASTRO, TIPO_SMS, PAIS_CELULAR_SMS,"
        " DDD_CELULAR_SMS, CELULAR_SMS, NRO_OS, DEPARTAMENTO, TIPO_CONTATO, SUB_TIPO_CONTATO, FORMA_CONTATO,"
        " ORIGEM_TRAFEGO, USUARIO_ABRIU, USUARIO_ENCAMINHADO, CLIENTE, STATUS_SMS, CONTATO_ORIGEM_SMS"
        " from CAC_CONTATO")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Olá AUTOPECAS, OS 4711 aberta."));
    // SITUACAO, ORIGEM, FORMA_CADASTRO and TIPO_SMS all hold 'A'.
    for (int i : {1, 3, 4, 5})
        EXPECT_EQ(q.value(i).toString().trimmed(), QStringLiteral("A")) << i;
    EXPECT_EQ(q.value(2).toString().trimmed(), QStringLiteral("P"));
    EXPECT_EQ(q.value(6).toInt(), 55);  // country 0 takes the dealership's default
    EXPECT_EQ(q.value(7).toInt(), 11);
    EXPECT_EQ(q.value(8).toInt(), 987654321);
    EXPECT_EQ(q.value(9).toInt(), 4711);
    EXPECT_EQ(q.value(10).toInt(), 40);  // the session user's salesperson
    // Type, subtype, form and traffic origin come from TIPO_CONTATO_SMS, SUB_TIPO_CONTATO_SMS,
    // FORMA_CONTATO_SMS and ORIGEM_TRAFEGO_SMS, 3 to 6.
    EXPECT_EQ(QList<int>({q.value(11).toInt(), q.value(12).toInt(), q.value(13).toInt(), q.value(14).toInt()}),
              QList<int>({3, 4, 5, 6}));
    // User 7 both opened and received the contact.
    EXPECT_EQ(q.value(15).toInt(), 7);
    EXPECT_EQ(q.value(16).toInt(), 7);
    EXPECT_EQ(q.value(17).toInt(), 500);
    // No delivery status yet, and no source contact, since the helper passed 0.
    EXPECT_TRUE(q.value(18).isNull());
    EXPECT_TRUE(q.value(19).isNull());
    EXPECT_FALSE(q.next());

    // The outbox lists it with the joined number.
    modulo->sdsEnviaSMS->ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
    modulo->sdsEnviaSMS->ParamByName(QStringLiteral("Revenda")).SetAsInteger(1);
    modulo->sdsEnviaSMS->Open();
    ASSERT_FALSE(modulo->sdsEnviaSMS->IsEmpty());
    // The destination joins country, DDD and mobile: 55 + 11 + 987654321.
    EXPECT_EQ(modulo->sdsEnviaSMS->FieldByName(QStringLiteral("DESTINO_SMS"))->AsString(), QStringLiteral("5511987654321"));
    EXPECT_EQ(modulo->sdsEnviaSMS->FieldByName(QStringLiteral("ORIGEM_SMS"))->AsString(), QStringLiteral("C"));
    // The full name comes back as stored, apostrophe and accent included.
    EXPECT_EQ(modulo->sdsEnviaSMS->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("AUTOPECAS D'ÁGUA SUL"));
    modulo->sdsEnviaSMS->Close();
}

TEST_F(SMS, SegundaConclusaoDaMesmaOSNaoGeraNada)
{
    // The first conclusion of OS 88, without confirmation, writes one contact; the second for the
    // same OS returns false without asking anything, though confirmation is requested.
    EXPECT_TRUE(Gera(QStringLiteral("C"), QStringLiteral("88"), false, QStringLiteral("'I'"), 88));
    EXPECT_FALSE(Gera(QStringLiteral("C"), QStringLiteral("88"), true, QStringLiteral("'I'"), 88));
    EXPECT_TRUE(roteiro.textos.isEmpty());
    EXPECT_EQ(Contatos(), 1);
    // Another OS is written again, and the kinds work both quoted as 'I' and bare as I.
    EXPECT_TRUE(Gera(QStringLiteral("C"), QStringLiteral("89"), false, QStringLiteral("I"), 89));
    EXPECT_EQ(Contatos(), 2);
}

TEST_F(SMS, SemCartaOuSemParametroAvisaENaoGrava)
{
    // Clears the review letter so R lacks its parameter, while O points to letter 99, which does
    // not exist.
    db.exec(QStringLiteral("update CAC_PARAMETRO set SMS_REVISAO_CARTA = null where EMPRESA = 1"));
    const struct
    {
        const char *evento, *aviso;
    } casos[] = {
        {"O", "mtWarning#$#Carta não cadastrada para o tipo de mensagem SMS selecionado [Orçamento]."},
        {"R", "mtWarning#$#Parâmetros não informados para o tipo de mensagem SMS selecionado [Revisão] (Parâmetros Relacora)."},
    };
    for (const auto &c : casos) {
        roteiro.textos.clear();
        // The warning is the only text sent: it comes before any confirmation, though confirmation
        // is requested.
        EXPECT_FALSE(Gera(QLatin1String(c.evento), QStringLiteral("x"), true));
        EXPECT_EQ(roteiro.textos, QStringList{QString::fromUtf8(c.aviso)});
    }
    // An empty template is no template either.
    db.exec(QStringLiteral("update CAC_TEXTO_CARTA set TEXTO = '   ' where TEXTO_CARTA = 10"));
    roteiro.textos.clear();
    // Letter 10 holding only spaces gives the same missing-letter warning as an absent letter.
    EXPECT_FALSE(Gera(QStringLiteral("A"), QStringLiteral("1"), true, QStringLiteral("I")));
    EXPECT_EQ(roteiro.textos, QStringList{QStringLiteral("mtWarning#$#Carta não cadastrada para o tipo de mensagem SMS selecionado [Abertura de O.S.].")});
    // None of the refusals wrote a contact.
    EXPECT_EQ(Contatos(), 0);
}

TEST_F(SMS, EntregaDoVeiculoSaiNoDiaSeguinteNaHoraConfigurada)
{
    // The vehicle of the delivery is the proposal's. No column of the
    // delivery names the user who delivers: the consultant's name stays empty
    // and the log says why.
    db.load({
        QStringLiteral("insert into GER_USUARIO (USUARIO, NOME) values (30, ' PEDRO ALVES')"),
        QStringLiteral("insert into VEI_MODELO (MODELO, DES_MODELO) values (900, 'ONIX PLUS 1.0')"),
        QStringLiteral("insert into VEI_VEICULO (EMPRESA, VEICULO, MODELO) values (1, 77, 900)"),
        QStringLiteral("insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, VEICULO) values (1, 1, 321, 77)"),
        QStringLiteral("insert into VEI_AGENDA_ENTREGA (EMPRESA, REVENDA, PROPOSTA) values (1, 1, 321)"),
    });
    // With proposal 321 the delivery event asks a generic confirmation and writes one contact from
    // letter 11.
    EXPECT_TRUE(Gera(QStringLiteral("T"), QString(), true, {}, 0, 0, 321));
    EXPECT_EQ(roteiro.textos, QStringList{QStringLiteral("mtConfirmation#$#Confirma geração da mensagem SMS?")});
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.exec(QStringLiteral("select DES_CONTATO, DTA_CONTATO from CAC_CONTATO")) && q.next());
    // <NOME CLIENTE> gives AUTOPECAS and <MODELO> gives ONIX, each the first word of its value;
    // <NOME CONSULTOR> stays empty.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("AUTOPECAS, seu ONIX chega amanhã com ."));
    // Dated the day after the processing date at the hour of SMS_ENTREGA_HORA, 09:30; the
    // 2000-01-01 date part of that column does not count.
    EXPECT_EQ(q.value(1).toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")), QStringLiteral("14/03/2025 09:30"));
    // The reason is read back from Log.txt in the session's log folder.
    QFile log(PastaLog() + QStringLiteral("/Log.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(log.readAll())
                    .contains(QStringLiteral("entrega da proposta 321: <NOME CONSULTOR> fica vazio")));

    // A delivery without its proposal: no model either, and still a message.
    db.load({QStringLiteral("delete from CAC_CONTATO"), QStringLiteral("delete from VEI_PROPOSTA")});
    roteiro.textos.clear();
    // Without the proposal <MODELO> becomes empty, leaving two spaces, and the message is still
    // written.
    EXPECT_TRUE(Gera(QStringLiteral("T"), QString(), false, {}, 0, 0, 321));
    ASSERT_TRUE(q.exec(QStringLiteral("select DES_CONTATO from CAC_CONTATO")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("AUTOPECAS, seu  chega amanhã com ."));
}

TEST_F(SMS, AgendamentoGanhaLembreteSoQuandoHaTempo)
{
    // The appointment event asks its own confirmation and writes two contacts.
    EXPECT_TRUE(Gera(QStringLiteral("G"), QStringLiteral("20/03/2025 14:00"), true));
    EXPECT_EQ(roteiro.textos, QStringList{QStringLiteral("mtConfirmation#$#Enviar mensagem SMS [Agendamento da Oficina] ao cliente?")});
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.exec(QStringLiteral("select DES_CONTATO, DTA_CONTATO from CAC_CONTATO order by CONTATO")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Agendado para 20/03/2025 14:00."));
    // The message itself is dated with the processing date, 13/03.
    EXPECT_EQ(q.value(1).toDate(), QDate(2025, 3, 13));
    ASSERT_TRUE(q.next());
    // The reminder repeats the text after "Lembrete: " and is dated SMS_AGENDA_TEMPO hours
    // earlier: 20/03 14:00 less 24 hours is 19/03 14:00.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Lembrete: Agendado para 20/03/2025 14:00."));
    EXPECT_EQ(q.value(1).toDateTime(), QDateTime(QDate(2025, 3, 19), QTime(14, 0)));
    EXPECT_FALSE(q.next());

    db.exec(QStringLiteral("delete from CAC_CONTATO"));
    EXPECT_TRUE(Gera(QStringLiteral("G"), QStringLiteral("13/03/2025 18:00"), false));
    EXPECT_EQ(Contatos(), 1);  // the appointment is nearer than 24 hours

    db.exec(QStringLiteral("delete from CAC_CONTATO"));
    // A value that does not parse as a date raises an exception carrying that text, and no contact
    // is left behind.
    try {
        Gera(QStringLiteral("G"), QStringLiteral("amanhã cedo"), false);
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("amanhã cedo")));
    }
    EXPECT_EQ(Contatos(), 0);
}

TEST_F(SMS, ContatoDeOutraRevendaLevaAMensagemParaLa)
{
    // Source contact 650 lives in company 2, dealership 3 with department 12.
    db.exec(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, DTA_CONTATO, DEPARTAMENTO)"
                           " values (2, 3, 650, 500, '2025-03-01 08:00:00', 12)"));
    aplicacao.SetMarca(QStringLiteral("FORD"));
    // Company and dealership go as 0 with source contact 650, and the row is written in 2/3, the
    // source's place, with its letter 20, country 351 and type 8; the 2 after the proposal ends up
    // in TIPO_REVISAO_SERVICO and the last two texts in CHASSI and CAMPANHA_RECALL.
    EXPECT_TRUE(modulo->GeraMensagemSMS(500, 0, 11, 912345678, QStringLiteral("C"), QStringLiteral("31"), false,
                                        &roteiro.cb, QStringLiteral("G"), 31, 650, 0, 0, 0, 2,
                                        QStringLiteral("9BWZZZ"), QStringLiteral("RC-7 D'OESTE")));
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.exec(QStringLiteral(
        "select EMPRESA, REVENDA, DES_CONTATO, PAIS_CELULAR_SMS, TIPO_CONTATO, DEPARTAMENTO, CONTATO_ORIGEM_SMS,"
        " TIPO_REVISAO_SERVICO, CHASSI, CAMPANHA_RECALL from CAC_CONTATO where ORIGEM = 'A'")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_EQ(q.value(1).toInt(), 3);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("Filial: OS 31."));
    EXPECT_EQ(q.value(3).toInt(), 351);
    EXPECT_EQ(q.value(4).toInt(), 8);
    EXPECT_EQ(q.value(5).toInt(), 12);  // no salesperson of the user there: the source contact's
    EXPECT_EQ(q.value(6).toInt(), 650);
    EXPECT_EQ(q.value(7).toInt(), 2);
    EXPECT_EQ(q.value(8).toString(), QStringLiteral("9BWZZZ"));
    // The apostrophe in the campaign text is stored unchanged.
    EXPECT_EQ(q.value(9).toString(), QStringLiteral("RC-7 D'OESTE"));
}

TEST_F(SMS, InsercaoQueFalhaAvisaERespondeFalso)
{
    // The counter hands out a number that is already taken.
    db.load({
        QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 1, 900, 'V')"),
        QStringLiteral("insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
                       " values (1, 1, 'CONTATO', 'CAC_CONTATO', 900)"),
    });
    // The insert fails on the taken number: the call returns false after a single error message
    // and writes no 'A' contact.
    EXPECT_FALSE(Gera(QStringLiteral("A"), QStringLiteral("5"), false, QStringLiteral("I"), 5));
    ASSERT_EQ(roteiro.textos.size(), 1);
    EXPECT_TRUE(roteiro.textos[0].startsWith(
        QStringLiteral("mtError#$#Erro ao gravar o contato de SMS\r\nErro ocorrido: \r\n")))
        << roteiro.textos[0].toStdString();
    // Over 60 characters means the engine's text follows the fixed prefix.
    EXPECT_GT(roteiro.textos[0].size(), 60);  // the engine's message follows
    EXPECT_EQ(Contatos(), 0);
}

} // namespace
