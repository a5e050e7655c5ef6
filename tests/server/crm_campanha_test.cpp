// Campaign contacts on a Firebird copy: the contact day by the campaign's
// validity and the salesperson's daily quota over the business-day calendar,
// the defaults of the origin, the refusals (silent aborts after their
// message) and the CRM switches of the dealership.
#include "framework/UAplicacao.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "server/udmGeralServer.h"
#include "servidor_apoio.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Records each text the server sends through the callback and answers true, so tests can compare
// the messages in order.
struct CallbackRoteiro
{
    QStringList textos;
    TMessageCallback cb{[this](const TJSONValue &v) {
        textos << QString::fromStdString(v.get<std::string>());
        return TJSONValue(true);
    }};
};

// The arguments of one call, with the values of a plain contact.
struct Pedido
{
    // Salesperson 70 belongs to the session user 7 and has a daily quota of 3.
    int empresa = 1, revenda = 1, cliente = 500, campanha = 0, vendedor = 70;
    QString descricao = QStringLiteral("AUTOPECAS D'ÁGUA");
    QString origem = QStringLiteral("C");
    int revisao = 0;
    QString chassi;
    // Year and month are the scheduling month, which the plain origin 'C' does not keep.
    int tipo = 2, subTipo = 3, ano = 2025, mes = 4, forma = 5, trafego = 6, periodo = 0;
    QString questionarios;
    // A Monday. The fixture's processing date is the Saturday before it.
    QString dataInicial = QStringLiteral("17/03/2025");
};

class Campanha : public ServidorGeralFirebird<>
{
protected:
    void PreparaSessao() override
    {
        // User 7 owns salesperson 70. The processing date 15/03/2025 is what campaign validity is
        // checked against.
        aplicacao.SetUsuario(7);
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 3, 15));
    }
    void SetUp() override
    {
        ServidorGeralFirebird::SetUp();
        // Salesperson 80 (user 8, department 41) has a quota of 0. PEC_PARAMETRO holds the
        // defaults 9, 11, 12 and 13 for form, type, sub-type and traffic. Campaign 8 runs from
        // 20/03 to 30/04, and campaign 9 ended on 10/03.
        QStringList dados = {
            QStringLiteral("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO, NRO_CONTATOS)"
                           " values (1, 1, 70, 7, 40, 3)"),
            QStringLiteral("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO, NRO_CONTATOS)"
                           " values (1, 1, 80, 8, 41, 0)"),
            QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN) values (7, 'USUARIO7')"),
            QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, FORMA_CONTATO, TIPO_CONTATO, SUB_TIPO_CONTATO,"
                           " ORIGEM_TRAFEGO) values (1, 1, 9, 11, 12, 13)"),
            QStringLiteral("insert into CAC_CAMPANHA (EMPRESA, CAMPANHA, TIPO, DES_CAMPANHA, DTA_VALIDADE_INI,"
                           " DTA_VALIDADE_FIM, DESTINO) values (1, 8, 'V', 'Revisão de março', '2025-03-20', '2025-04-30', 'M')"),
            QStringLiteral("insert into CAC_CAMPANHA (EMPRESA, CAMPANHA, TIPO, DES_CAMPANHA, DTA_VALIDADE_INI,"
                           " DTA_VALIDADE_FIM) values (1, 9, 'V', 'Verão', '2025-01-01', '2025-03-10')"),
        };
        // Only 17/03 to 21/03 are business days, so the calendar has no day after 21/03.
        for (int dia = 17; dia <= 21; ++dia)
            dados << QStringLiteral("insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA)"
                                    " values (1, 1, '2025-03-%1', 'N')").arg(dia);
        db.load(dados);
    }

    int Grava(const Pedido &p)
    {
        return servidor->GravaContatoCampanha(p.empresa, p.revenda, p.cliente, p.campanha, p.vendedor, &roteiro.cb,
                                              p.descricao, p.origem, p.revisao, p.chassi, p.tipo, p.subTipo,
                                              p.ano, p.mes, p.forma, p.trafego, p.periodo, p.questionarios,
                                              p.dataInicial, -1, -1, -1);
    }
    // Refused: a silent abort, no row.
    void EsperaRecusa(const Pedido &p)
    {
        // Counts rows before the call so a refusal is shown to write nothing.
        const int antes = Linhas();
        EXPECT_THROW(Grava(p), rtl::EAbort);
        EXPECT_EQ(Linhas(), antes);
    }
    int Linhas() { return db.scalar(QStringLiteral("select count(*) from CAC_CONTATO")).toInt(); }
    QVariant Coluna(int contato, const QString &coluna)
    {
        return db.scalar(QStringLiteral("select %1 from CAC_CONTATO where CONTATO = %2").arg(coluna).arg(contato));
    }
    QDate Dia(int contato) { return Coluna(contato, QStringLiteral("DTA_CONTATO")).toDate(); }
    void Abertos(const QString &dia, int quantos, const QString &origem, const QString &situacao = QStringLiteral("A"),
                 int usuario = 7)
    {
        // Each contact takes the next number from 5001 upward and is set at 10:00 on the given
        // day, so several calls can share a day.
        for (int i = 0; i < quantos; ++i)
            db.exec(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO,"
                                   " USUARIO_ENCAMINHADO, DTA_CONTATO) values (1, 1, %1, '%2', '%3', %4, '%5 10:00:00')")
                        .arg(++proximoFixo).arg(origem, situacao).arg(usuario).arg(dia));
    }

    CallbackRoteiro roteiro;
    int proximoFixo = 5000;
};

TEST_F(Campanha, ContatoSimplesGuardaOsValoresDados)
{
    // Salesperson 70 has no contacts yet, so the day stays at the given 17/03.
    const int n = Grava(Pedido{});
    EXPECT_GT(n, 0);
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.exec(QStringLiteral(
        "select DES_CONTATO, SITUACAO, ATIVO_PASSIVO, DEPARTAMENTO, USUARIO_ENCAMINHADO, TIPO_CONTATO,"
        " SUB_TIPO_CONTATO, FORMA_CONTATO, ORIGEM_TRAFEGO, ANO_AGENDAMENTO, MES_AGENDAMENTO, ORIGEM,"
        " CAMPANHA, CONTATO_REPARO_PEND, DTA_CONTATO from CAC_CONTATO where CONTATO = %1").arg(n)));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("AUTOPECAS D'ÁGUA"));
    EXPECT_EQ(q.value(1).toString().trimmed(), QStringLiteral("A"));
    EXPECT_EQ(q.value(2).toString().trimmed(), QStringLiteral("A"));
    // Department 40 and user 7 come from salesperson 70's row.
    EXPECT_EQ(q.value(3).toInt(), 40);
    EXPECT_EQ(q.value(4).toInt(), 7);
    // The type, sub-type, form and traffic given in the call are kept over the origin's defaults.
    EXPECT_EQ(QList<int>({q.value(5).toInt(), q.value(6).toInt(), q.value(7).toInt(), q.value(8).toInt()}),
              QList<int>({2, 3, 5, 6}));
    EXPECT_EQ(q.value(9).toInt(), 0);  // only workshop origins keep the scheduling month
    EXPECT_EQ(q.value(10).toInt(), 0);
    EXPECT_EQ(q.value(11).toString().trimmed(), QStringLiteral("C"));
    // There is no campaign and no pending repair contact, so both columns stay null.
    EXPECT_TRUE(q.value(12).isNull());
    EXPECT_TRUE(q.value(13).isNull());
    EXPECT_EQ(q.value(14).toDate(), QDate(2025, 3, 17));
}

TEST_F(Campanha, ValidadeDaCampanhaDataOuRecusaOContato)
{
    Pedido p;
    // Starting from 15/03, the contact cannot come before the campaign's start, so its day becomes
    // 20/03. Salesperson 80's zero quota leaves that day as it is.
    p.campanha = 8;
    p.dataInicial = QStringLiteral("15/03/2025");
    p.vendedor = 80;
    const int n = Grava(p);
    EXPECT_EQ(Dia(n), QDate(2025, 3, 20));
    // The campaign's name replaces the given description, and the origin becomes 'V'.
    EXPECT_EQ(Coluna(n, QStringLiteral("DES_CONTATO")).toString(), QStringLiteral("Revisão de março"));
    EXPECT_EQ(Coluna(n, QStringLiteral("ORIGEM")).toString().trimmed(), QStringLiteral("V"));
    EXPECT_EQ(Coluna(n, QStringLiteral("CAMPANHA")).toInt(), 8);

    // Campaign 9 ended on 10/03, before the processing date 15/03, so the contact is refused with
    // its message.
    p.campanha = 9;
    EsperaRecusa(p);
    EXPECT_EQ(roteiro.textos, QStringList{QStringLiteral(
                                  "mtError#$#Data de processamento menor que a data final da campanha. Não é possível gravar o contato.")});
}

TEST_F(Campanha, CotaDiariaEmpurraParaOProximoDiaUtil)
{
    // 17/03 is full with three 'V' contacts and 18/03 with three 'K' contacts, so both origins
    // count towards the quota of 3.
    Abertos(QStringLiteral("2025-03-17"), 3, QStringLiteral("V"));
    Abertos(QStringLiteral("2025-03-18"), 3, QStringLiteral("K"));
    // 19/03: two that count, and three that do not.
    Abertos(QStringLiteral("2025-03-19"), 2, QStringLiteral("R"));
    // A closed ('F') contact, a 'P' origin and user 8's contact do not count, so 19/03 holds two
    // of three.
    Abertos(QStringLiteral("2025-03-19"), 1, QStringLiteral("V"), QStringLiteral("F"));
    Abertos(QStringLiteral("2025-03-19"), 1, QStringLiteral("P"));
    Abertos(QStringLiteral("2025-03-19"), 1, QStringLiteral("V"), QStringLiteral("A"), 8);
    Abertos(QStringLiteral("2025-03-17"), 5, QStringLiteral("V"), QStringLiteral("A"), 8);

    // 17/03 and 18/03 are full and 19/03 has one place left, so the contact lands there.
    const int primeiro = Grava(Pedido{});
    EXPECT_EQ(Dia(primeiro), QDate(2025, 3, 19));
    // The contact's own origin counts: 19/03 is full now.
    EXPECT_EQ(Dia(Grava(Pedido{})), QDate(2025, 3, 20));

    // Without a quota the day never moves.
    Pedido semCota;
    // Salesperson 80's quota is 0.
    semCota.vendedor = 80;  // user 8 has five open contacts on 17/03
    EXPECT_EQ(Dia(Grava(semCota)), QDate(2025, 3, 17));
}

TEST_F(Campanha, CalendarioSemProximoDiaUtilRecusa)
{
    // From 19/03 every day up to 21/03 is full and the calendar ends, so no day exists for the
    // contact.
    for (const char *dia : {"2025-03-19", "2025-03-20", "2025-03-21"})
        Abertos(QLatin1String(dia), 3, QStringLiteral("V"));
    Pedido p;
    p.dataInicial = QStringLiteral("19/03/2025");
    EsperaRecusa(p);
    // This refusal sends no message.
    EXPECT_TRUE(roteiro.textos.isEmpty());
}

TEST_F(Campanha, PadroesDaOrigemSoParaOQueNaoVeio)
{
    const struct
    {
        int forma, tipo;
        int formaGravada, tipoGravado;
    } casos[] = {{0, -1, 9, 11}, {5, 2, 5, 2}, {0, 2, 9, 2}};
    for (const auto &c : casos) {
        Pedido p;
        p.origem = QStringLiteral("P");
        p.vendedor = 80;
        p.forma = c.forma;
        p.tipo = c.tipo;
        p.subTipo = -1;
        p.trafego = 0;
        const int n = Grava(p);
        EXPECT_EQ(Coluna(n, QStringLiteral("FORMA_CONTATO")).toInt(), c.formaGravada);
        EXPECT_EQ(Coluna(n, QStringLiteral("TIPO_CONTATO")).toInt(), c.tipoGravado);
        EXPECT_EQ(Coluna(n, QStringLiteral("SUB_TIPO_CONTATO")).toInt(), 12);
        EXPECT_EQ(Coluna(n, QStringLiteral("ORIGEM_TRAFEGO")).toInt(), 13);
    }
}

TEST_F(Campanha, QuestionarioRespondidoNoPeriodoNaoGeraContato)
{
    // An answer to questionnaire 4 on 12/03, three days before the processing date.
    db.exec(QStringLiteral("insert into CAC_RESPOSTA (CLIENTE, QUESTIONARIO, DTA_RESPOSTA, RESPOSTA)"
                           " values (500, 4, '2025-03-12 09:00:00', 'S')"));
    Pedido p;
    p.vendedor = 80;
    // A questionnaire in the list answered within the last 30 days refuses the contact silently.
    p.periodo = 30;
    p.questionarios = QStringLiteral("3, 4");
    EsperaRecusa(p);
    EXPECT_TRUE(roteiro.textos.isEmpty());

    // An answer with a reason does not count.
    db.exec(QStringLiteral("update CAC_RESPOSTA set MOTIVO = 2"));
    // Once a reason is set, the answer no longer counts and the contact is written.
    EXPECT_GT(Grava(p), 0);
}

TEST_F(Campanha, ListaDeQuestionariosSoDeNumeros)
{
    Pedido p;
    p.vendedor = 80;
    p.periodo = 30;
    // Brackets, an empty list, an empty item and a semicolon are all refused, while "3, 4" above
    // passes. Each message quotes the list as given.
    for (const char *lista : {"3) or (1=1", "", "3,,4", "4;delete from CAC_CONTATO"}) {
        roteiro.textos.clear();
        p.questionarios = QLatin1String(lista);
        EsperaRecusa(p);
        EXPECT_EQ(roteiro.textos, QStringList{QStringLiteral("mtError#$#Lista de questionários inválida: ") + QLatin1String(lista)});
    }
}

TEST_F(Campanha, RevisaoExigeVendedorDoUsuarioNaRevendaDoContato)
{
    Pedido p;
    // Dealership 2 with origin 'R': user 7 has a salesperson only in dealership 1, so the refusal
    // names login USUARIO7 and 1.2.
    p.revenda = 2;
    p.revisao = 3;
    p.origem = QStringLiteral("R");
    EsperaRecusa(p);
    EXPECT_EQ(roteiro.textos,
              QStringList{QStringLiteral("mtError#$#O vendedor vinculado ao usuário USUARIO7 não está cadastrado na revenda 1.2!\r"
                                         "Inclua o cadastro de um vendedor para este usuário para continuar o encaminhamento.")});

    // With salesperson 71 in dealership 2, the contact takes its department 44.
    db.exec(QStringLiteral("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO) values (1, 2, 71, 7, 44)"));
    p.chassi = QStringLiteral("9BWZZZ377VT004251");
    const int n = Grava(p);
    EXPECT_EQ(Coluna(n, QStringLiteral("DEPARTAMENTO")).toInt(), 44);
    EXPECT_EQ(Coluna(n, QStringLiteral("TIPO_REVISAO_SERVICO")).toInt(), 3);
    // Origin 'R' keeps the scheduling month 4, unlike 'C'.
    EXPECT_EQ(Coluna(n, QStringLiteral("MES_AGENDAMENTO")).toInt(), 4);
    EXPECT_EQ(Coluna(n, QStringLiteral("CHASSI")).toString(), p.chassi);
}

TEST_F(Campanha, DataInicialQueNaoEDataEUmErroComOTexto)
{
    Pedido p;
    // Day 32 and month 13 must raise an ordinary exception quoting the text, not a silent abort,
    // and nothing may be written.
    p.dataInicial = QStringLiteral("32/13/2025");
    try {
        Grava(p);
        ADD_FAILURE() << "no error";
    } catch (const rtl::EAbort &) {
        ADD_FAILURE() << "silent abort";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("32/13/2025")));
    }
    EXPECT_EQ(Linhas(), 0);
}

TEST_F(Campanha, ChavesDoCRMECampanhaEmMaos)
{
    // Without a CAC_PARAMETRO row, both switches read false.
    EXPECT_FALSE(servidor->MostrarCampanhas());  // no parameter row
    EXPECT_FALSE(servidor->UtilizaIntegracaoCentralTelefonica());
    db.exec(QStringLiteral("insert into CAC_PARAMETRO (EMPRESA, REVENDA, MOSTRAR_CAMPANHAS, INTEGRACAO_CENTRAL_TELEFONICA)"
                           " values (1, 1, 'S', 'N')"));
    EXPECT_TRUE(servidor->MostrarCampanhas());
    EXPECT_FALSE(servidor->UtilizaIntegracaoCentralTelefonica());

    QString tipo = QStringLiteral("x");
    // Before any campaign is set, the number is 0 and the type comes back empty, overwriting the
    // "x".
    EXPECT_EQ(servidor->BuscaNroCampanha(tipo), 0);
    EXPECT_EQ(tipo, QString());
    servidor->SetaNroCampanha(8, QStringLiteral("V"));
    EXPECT_EQ(servidor->BuscaNroCampanha(tipo), 8);
    EXPECT_EQ(tipo, QStringLiteral("V"));
}

TEST_F(Campanha, ContatosDeCampanhaGravamSoOContato)
{
    TSQLDataSet *sds = servidor->SqlDataSet(QStringLiteral("sdsConCampanha"));
    ASSERT_NE(sds, nullptr);
    // Every parameter is set to 0 only so the query opens and its fields exist.
    for (int i = 0; i < sds->Params().Count(); ++i)
        sds->Params()[i].SetAsInteger(0);
    sds->Open();
    // The three key fields take part in the update, its where clause and the key.
    for (const char *chave : {"EMPRESA", "REVENDA", "CONTATO"})
        EXPECT_EQ(sds->FieldByName(QLatin1String(chave))->ProviderFlags(), TProviderFlags(pfInUpdate) | pfInWhere | pfInKey)
            << chave;
    // These fields carry no provider flags, so an applied update leaves them out.
    for (const char *campo : {"RETORNO_CAMPANHA2", "DES_CAMPANHA", "DTA_VALIDADE_INI", "DTA_VALIDADE_FIM", "TIPO"})
        EXPECT_EQ(sds->FieldByName(QLatin1String(campo))->ProviderFlags(), TProviderFlags()) << campo;
    sds->Close();
}

} // namespace
