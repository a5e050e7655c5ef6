// The general server module's calls into the companion libraries (context
// first, then the call), the default library's writes on a Firebird copy
// (internal messages, post-sale contacts, a part's tax code), and the
// desktop's notice poll.
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/companion/TaviraCRM01.h"
#include "platform/companion/TaviraGeral01.h"
#include "platform/data/DBErrors.h"
#include "server/udmGeralServer.h"
#include "servidor_apoio.h"

#include <QDateTime>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Sets user 5 for the session and gives the general and CRM libraries different session ids (7 and
// 8). Every library is uninstalled before the base teardown, so no test leaves a local object
// installed.
class LibServidor : public ServidorGeralFirebird<>
{
protected:
    // User 5 is what the watching libraries later see as Aplicacao.Usuario.
    void PreparaSessao() override { aplicacao.SetUsuario(5); }
    void SetUp() override
    {
        ServidorGeralFirebird::SetUp();
        // Set after the base SetUp, which creates servidor. The distinct values show which session
        // id reaches which library.
        servidor->iPvIDSessao = 7;
        servidor->iPvIDSessaoCRM = 8;
    }
    void TearDown() override
    {
        InstalaTaviraGeral01(nullptr);
        InstalaTaviraCRM01(nullptr);
        ServidorGeralFirebird::TearDown();
    }
};

// Writes down the context handed over and the message asked for.
class GeralVigia : public TTaviraGeral01Padrao
{
public:
    // Records calls in order, so the test can see the context arrive before the message.
    QStringList chamadas;
    // The connection handed over with the last context, compared with the session's connection.
    TSQLConnection *conexao = nullptr;
    // Makes GravaMensagem throw EDatabaseError before anything is recorded.
    bool falha = false;
    void AtualizaTAplicacaoGeral01(const TContextoTavira &Aplicacao, TSQLConnection *Conexao,
                                   int IDSessao) override
    {
        conexao = Conexao;
        // Recorded as "contexto empresa/revenda usuario U sessao S".
        chamadas << QStringLiteral("contexto %1/%2 usuario %3 sessao %4")
                        .arg(Aplicacao.Empresa)
                        .arg(Aplicacao.Revenda)
                        .arg(Aplicacao.Usuario)
                        .arg(IDSessao);
    }
    void GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString &Assunto,
                       const QString &Mensagem, int IDSessao) override
    {
        if (falha)
            throw EDatabaseError(QStringLiteral("tabela travada"));
        // .arg(Assunto, Mensagem) fills %3 and %4 in one call, and the last .arg fills %5 with the
        // session id.
        chamadas << QStringLiteral("mensagem %1 %2 %3 %4 %5")
                        .arg(UsuarioOrigem)
                        .arg(UsuarioDestino)
                        .arg(Assunto, Mensagem)
                        .arg(IDSessao);
    }
};

class CRMVigia : public TTaviraCRM01Padrao
{
public:
    QStringList chamadas;
    void AtualizaTAplicacaoCRM01(const TContextoTavira &Aplicacao, TSQLConnection *,
                                 int IDSessao) override
    {
        chamadas << QStringLiteral("contexto usuario %1 sessao %2").arg(Aplicacao.Usuario).arg(IDSessao);
    }
    int BuscaUsuarioResgateCRM01(int Empresa, int Revenda, int Usuario, int IDSessao) override
    {
        chamadas << QStringLiteral("resgate %1 %2 %3 %4").arg(Empresa).arg(Revenda).arg(Usuario).arg(IDSessao);
        // A fixed answer, so the test can see the server return the library's value unchanged.
        return 33;
    }
};

} // namespace

TEST_F(LibServidor, GravaMensagemEntregaContextoAntesDaChamada)
{
    GeralVigia geral;
    InstalaTaviraGeral01(&geral);
    // Origin user 0, destination user 5.
    servidor->GravaMensagem(0, 5, QStringLiteral("Assunto"), QStringLiteral("Texto"));
    EXPECT_EQ(geral.chamadas, (QStringList{"contexto 1/1 usuario 5 sessao 7",
                                           "mensagem 0 5 Assunto Texto 7"}));
    // The library gets the session's own connection, not a new one.
    EXPECT_EQ(geral.conexao, conexao->SQLConnection);

    // The library's exception reaches the caller unchanged.
    geral.falha = true;
    try {
        // FAIL() is reached only if the library's exception was swallowed.
        servidor->GravaMensagem(0, 5, QStringLiteral("A"), QStringLiteral("T"));
        FAIL() << "a falha da biblioteca sumiu";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("tabela travada"));
    }
}

TEST_F(LibServidor, BuscaUsuarioResgateEntregaContextoDoCRM)
{
    CRMVigia crm;
    InstalaTaviraCRM01(&crm);
    // Only the CRM library is installed, so this call needs nothing from the general one.
    EXPECT_EQ(servidor->BuscaUsuarioResgate(1, 2, 5), 33);
    // The CRM gets session 8, not the general library's 7, both with its context and in the call
    // itself.
    EXPECT_EQ(crm.chamadas,
              (QStringList{"contexto usuario 5 sessao 8", "resgate 1 2 5 8"}));
}

TEST_F(LibServidor, DuasMensagensNoMesmoSegundoFicamAsDuas)
{
    // Uses the default library's GravaMensagem against the database, since nothing is installed.
    servidor->GravaMensagem(0, 5, QStringLiteral("Primeira"), QStringLiteral("um"));
    servidor->GravaMensagem(0, 5, QStringLiteral("Segunda"), QStringLiteral("dois"));

    QSqlQuery q(db.database());
    // Newest first, so momentos[0] is the later moment.
    ASSERT_TRUE(q.exec("select DTA_MENSAGEM, ASSUNTO, SITUACAO from GER_MENSAGEM"
                       " where USUARIO_ORIGEM = 0 and USUARIO_DESTINO = 5"
                       " order by DTA_MENSAGEM desc"));
    QList<QDateTime> momentos;
    QStringList assuntos;
    while (q.next()) {
        momentos << q.value(0).toDateTime();
        assuntos << q.value(1).toString();
        // Every new message is stored with SITUACAO 'N'.
        EXPECT_EQ(q.value(2).toString().trimmed(), QStringLiteral("N"));
    }
    ASSERT_EQ(momentos.size(), 2);
    // The second call met the first one's second and moved back, or the
    // clock turned between them: one second apart either way.
    EXPECT_EQ(momentos[1].secsTo(momentos[0]), 1);
    // The later moment has no milliseconds, so moments are stored in whole seconds.
    EXPECT_EQ(momentos[0].time().msec(), 0);
    EXPECT_TRUE(assuntos.contains(QStringLiteral("Primeira")));
    EXPECT_TRUE(assuntos.contains(QStringLiteral("Segunda")));
}

TEST_F(LibServidor, AssuntoETextoLongosSaoCortadosNaColuna)
{
    // 80 characters, longer than the 60 the column keeps.
    const QString assunto = QString(80, QLatin1Char('a'));
    const QString texto = QString(450, QChar(0x00E7));  // "ç": one byte in the database
    servidor->GravaMensagem(3, 5, assunto, texto);

    QSqlQuery q(db.database());
    ASSERT_TRUE(q.exec("select ASSUNTO, MENSAGEM from GER_MENSAGEM where USUARIO_ORIGEM = 3"));
    ASSERT_TRUE(q.next());
    // The cut is by characters: the first 60 of the subject and the first 400 of the text.
    EXPECT_EQ(q.value(0).toString(), assunto.left(60));
    EXPECT_EQ(q.value(1).toString(), texto.left(400));
}

TEST_F(LibServidor, ContatoPosVendaNovoEVinculado)
{
    // Source contact 50 of customer 10, still without CONTATO_POSVENDA.
    db.exec("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, SITUACAO)"
            " values (1, 1, 50, 10, 'F')");
    // The counter for CAC_CONTATO will hand out 900.
    db.exec("insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
            " values (1, 1, 'CONTATO', 'CAC_CONTATO', 900)");
    // The server hands its context to the library before the direct call, as it does before its
    // own calls.
    servidor->AtualizaContextoDLL(TdmGeralServer::TBibliotecaTavira::Geral01);
    // Company 1, dealership 1, customer 10, source contact 50, user 4, then the chassis and
    // session 7.
    DLL_GravaContatoPosVenda(1, 1, 10, 50, 4, "V", "INTERBASE", "R", "N", "9BWZZZ377VT004251", 7);

    // The source contact is linked to the new number taken from the counter.
    EXPECT_EQ(db.scalar("select CONTATO_POSVENDA from CAC_CONTATO where CONTATO = 50").toInt(),
              900);
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.exec("select CLIENTE, SITUACAO, USUARIO_ABRIU, CHASSI, DTA_CONTATO"
                       " from CAC_CONTATO where EMPRESA = 1 and REVENDA = 1 and CONTATO = 900"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 10);
    EXPECT_EQ(q.value(1).toString().trimmed(), QStringLiteral("A"));
    EXPECT_EQ(q.value(2).toInt(), 4);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("9BWZZZ377VT004251"));
    // The new contact opens in situation A, with the user and chassis given and a contact date
    // set.
    EXPECT_FALSE(q.value(4).isNull());
}

TEST_F(LibServidor, ContatoPosVendaQueFalhaNaoDeixaMetade)
{
    // The counter hands out a number already in use: the insert fails, and
    // neither the counter nor the source contact keeps a trace of the try.
    db.exec("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, SITUACAO)"
            " values (1, 1, 50, 10, 'F')");
    db.exec("insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
            " values (1, 1, 'CONTATO', 'CAC_CONTATO', 50)");
    servidor->AtualizaContextoDLL(TdmGeralServer::TBibliotecaTavira::Geral01);
    EXPECT_THROW(DLL_GravaContatoPosVenda(1, 1, 10, 50, 4, "V", "INTERBASE", "R", "N", "", 7),
                 EDatabaseError);
    EXPECT_EQ(db.scalar("select PROXIMO_NUMERO from GER_NUMERADOR"
                        " where TABELA = 'CAC_CONTATO'").toInt(), 50);
    EXPECT_TRUE(db.scalar("select CONTATO_POSVENDA from CAC_CONTATO where CONTATO = 50").isNull());
    // No transaction is left open on the session's connection after the failure.
    EXPECT_FALSE(conexao->SQLConnection->InTransaction());
}

TEST_F(LibServidor, CodigoDeTributacaoDaPecaPorEntradaOuSaida)
{
    // Company 1's part 123 has entry code 10, exit code 60 and bases 90/80.
    db.exec("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_E,"
            " CODIGO_TRIBUTACAO_S, BASE_PIS, BASE_COFINS) values (1, 123, 10, 60, 90, 80)");
    db.exec("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_E,"
            " CODIGO_TRIBUTACAO_S, BASE_PIS, BASE_COFINS) values (2, 124, 11, 61, 70, 70)");
    servidor->AtualizaContextoDLL(TdmGeralServer::TBibliotecaTavira::Geral01);
    struct Caso
    {
        const char *item, *entradaSaida;
        int codigo;
        double pis, cofins;
    } casos[] = {
        {"123", "E", 10, 90, 80},
        {" 123 ", "S", 60, 90, 80},
        {"124", "E", 0, -1, -1},  // another company's part: not found, bases kept
        {"999", "S", 0, -1, -1},
    };
    for (const Caso &c : casos) {
        // The -1 values show whether the call writes the bases. It writes them only when the part
        // is found.
        double pis = -1, cofins = -1;
        // E reads the entry code and S the exit code. " 123 " is found as 123, and another
        // company's part answers 0.
        EXPECT_EQ(DLL_PegaCodTributacaoPeca(c.item, c.entradaSaida, pis, cofins, 7), c.codigo)
            << c.item << c.entradaSaida;
        EXPECT_EQ(pis, c.pis) << c.item;
        EXPECT_EQ(cofins, c.cofins) << c.item;
    }
}

// ---- the notice poll ----------------------------------------------------------

namespace {

// The three in/out flags of IntervaloMsgTimer, compared as one value.
struct Flags
{
    bool mensagem, autoriza, solicita;
    bool operator==(const Flags &) const = default;
};

// Printed as three digits, such as 010, in failure messages.
std::ostream &operator<<(std::ostream &os, const Flags &f)
{
    return os << f.mensagem << f.autoriza << f.solicita;
}

} // namespace

TEST_F(LibServidor, IntervaloMsgTimerPorCaso)
{
    struct Caso
    {
        const char *nome;
        QStringList linhas;
        QString loginAutomatico;
        Flags entrada, saida;
    };
    const QString funcoes =
        QStringLiteral("insert into GER_FUNCAO (FUNCAO, TRATAMENTO) values (%1, '%2')");
    // Function 10 has TRATAMENTO A and function 20 has N. Both are loaded in every case.
    const QStringList baseFuncoes{funcoes.arg(10).arg("A"), funcoes.arg(20).arg("N")};
    const QString aprovacao = QStringLiteral(
        "insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, FUNCAO, USUARIO_APROV,"
        " USUARIO_SOLIC, APROVADO, ITEM_PARTNET) values (1, 1, %1, %2, %3, %4, %5, %6)");
    // Pending: approver 5 (the session user), requester 9, APROVADO null.
    const QString pendente = aprovacao.arg(1).arg(10).arg(5).arg(9).arg("null").arg("null");
    // Answered: 5 asked and 9 approved with 'B', for function 10 (treatment A). respondidaN is the
    // same for function 20.
    const QString respondidaA = aprovacao.arg(2).arg(10).arg(9).arg(5).arg("'B'").arg("null");
    const QString respondidaN = aprovacao.arg(3).arg(20).arg(9).arg(5).arg("'B'").arg("null");
    // A message to user 5; the case picks its SITUACAO.
    const QString naoLida = QStringLiteral(
        "insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, SITUACAO)"
        " values ('2026-01-02 10:00:00', 0, 5, '%1')");
    const QString depto = QStringLiteral(
        "insert into OFI_DEPARTAMENTO_USUARIO_APROV (EMPRESA, REVENDA, DEPARTAMENTO, USUARIO)"
        " values (1, 1, 3, 5)");
    const QString oficina = QStringLiteral(
        "insert into OFI_APROVACAO (EMPRESA, REVENDA, DEPARTAMENTO, APROVADO, USUARIO_APROV)"
        " values (1, 1, %1, null, %2)");
    const QString tela =
        QStringLiteral("insert into GER_USUARIO (USUARIO, TIPO_TELA_AUTORIZACAO) values (5, '%1')");

    // With no matching rows, flags the caller passed as true stay true, as in the second case.
    // Login AUTO still clears autoriza, and a TIPO_TELA_AUTORIZACAO of M clears both autoriza and
    // solicita.
    const Caso casos[] = {
        {"só mensagens não lidas", {naoLida.arg("N")}, "", {false, false, false}, {true, false, false}},
        {"não lidas mantêm os pedidos do chamador", {naoLida.arg("N")}, "", {false, true, true}, {true, true, true}},
        {"mensagem lida não conta", {naoLida.arg("S")}, "", {false, false, false}, {false, false, false}},
        {"pedido pendente", {pendente}, "", {false, false, false}, {false, true, false}},
        {"pedido de item PartNet não conta",
         {aprovacao.arg(4).arg(10).arg(5).arg(9).arg("null").arg(77)}, "", {false, false, false},
         {false, false, false}},
        {"oficina do departamento com aprovador", {depto, oficina.arg(3).arg(5)}, "",
         {false, false, false}, {false, true, false}},
        {"oficina sem aprovador primeiro na união", {depto, oficina.arg(3).arg("null")}, "",
         {false, false, false}, {false, false, false}},
        {"oficina de outro departamento", {depto, oficina.arg(4).arg(5)}, "",
         {false, false, false}, {false, false, false}},
        {"login automático limpa a autorização", {pendente}, "AUTO", {false, true, false},
         {false, false, false}},
        {"resposta de função com tratamento A", {respondidaA}, "", {false, false, false},
         {false, false, true}},
        {"resposta de função sem tratamento A", {respondidaN}, "", {false, false, false},
         {false, false, false}},
        {"tela M nunca abre autorização nem solicitação", {pendente, respondidaA, tela.arg("M")},
         "", {false, true, true}, {false, false, false}},
        {"outra tela abre as duas", {pendente, respondidaA, tela.arg("J")}, "",
         {false, false, false}, {false, true, true}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Every table the poll reads is emptied first, so no case sees rows from an earlier one.
        for (const char *t : {"GER_MENSAGEM", "GER_APROVACAO", "GER_FUNCAO", "GER_USUARIO",
                              "OFI_APROVACAO", "OFI_DEPARTAMENTO_USUARIO_APROV"})
            db.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        db.load(baseFuncoes + c.linhas);
        // Most cases pass an empty string; only AUTO changes the result.
        aplicacao.SetProcessoLoginAutomatico(c.loginAutomatico);

        Flags f = c.entrada;
        servidor->IntervaloMsgTimer(999, f.mensagem, f.autoriza, f.solicita);
        EXPECT_EQ(f, c.saida);
        // The poll closes both datasets it used.
        EXPECT_FALSE(servidor->SqlDataSet(QStringLiteral("sdsMensagemRec"))->Active());
        EXPECT_FALSE(servidor->SqlDataSet(QStringLiteral("sdsVerAprovacoes"))->Active());
    }
}
