// Password rules and approval checks of the general client module on a
// Firebird copy: the daily count of wrong passwords and the block, the
// password history, and the latest approval request.
#include "gen_fixture.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Fixture for the password and approval tests. It sets a fixed processing date and IP, and adds
// users 7 and 9 with screen kind 'L' and user 8 with 'C'.
class DirSenhas : public GenInicio
{
protected:
    void SetUp() override
    {
        GenInicio::SetUp();
        ASSERT_TRUE(Inicia());
        // The daily count of wrong passwords compares its stored date with this processing date.
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2026, 12, 14));
        aplicacao.SetIP(QStringLiteral("10.0.0.7"));
        db.exec(QStringLiteral("insert into GER_USUARIO (USUARIO, NOME, TIPO_TELA_SOLICITACAO) values (7, 'VENDEDOR', 'L')"));
        db.exec(QStringLiteral("insert into GER_USUARIO (USUARIO, NOME, TIPO_TELA_SOLICITACAO) values (9, 'APROVADOR', 'L')"));
        // User 8's screen kind 'C' is what the approval check refuses when verificaTela is true.
        db.exec(QStringLiteral("insert into GER_USUARIO (USUARIO, NOME, TIPO_TELA_SOLICITACAO) values (8, 'BALCAO', 'C')"));
    }
    // Returns the first column of user 7's row as text. colunas is spliced into the select, so
    // callers may pass expressions such as trim(BLOQUEADO) or a cast.
    QString Usuario7(const char *colunas)
    {
        return db.scalar(QStringLiteral("select %1 from GER_USUARIO where USUARIO = 7").arg(QString::fromUtf8(colunas))).toString();
    }
    // aprovado and valor are spliced raw, so callers pass SQL literals such as "'S'" or "null".
    // The value fills both VAL_SOLICITADO and VAL_APROVADO. The requester is always 7, the
    // approver 9, the function 339 and the percent 5.
    void Pedido(int aprovacao, int contato, const char *aprovado, const char *valor, int condicao = 3)
    {
        db.exec(QStringLiteral("insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, FUNCAO, CONDICAO, USUARIO_SOLIC,"
                               " USUARIO_APROV, VAL_SOLICITADO, PER_SOLICITADO, VAL_APROVADO, APROVADO)"
                               " values (1, 1, %1, %2, 339, %3, 7, 9, %4, 5, %4, %5)")
                    .arg(aprovacao)
                    .arg(contato)
                    .arg(condicao)
                    .arg(QString::fromUtf8(valor), QString::fromUtf8(aprovado)));
    }
};

// The bare warning that is shown when no count is kept.
const QString kInvalida = QStringLiteral("Usuário ou senha inválida.");

// With limit 3, the remaining tries shown are the limit minus the stored count: 3-1=2, then 1. The
// third try reaches the limit, returns false and sets BLOQUEADO to 'S'.
TEST_F(DirSenhas, WrongPasswordsCountUpToTheBlock)
{
    const struct
    {
        bool resposta;
        const char *aviso;
    } tentativas[] = {
        {true, "Usuário ou senha inválida.\nUsuário ainda possui [2] tentativas antes do bloqueio do sistema."},
        {true, "Usuário ou senha inválida.\nUsuário ainda possui [1] tentativas antes do bloqueio do sistema."},
        {false, "Usuário ou senha inválida.\nUsuário ultrapassou o limite diário de [3] senhas erradas e será bloqueado. \n"
                "Favor entrar em contato com o Administrador do Sistema para desbloqueio."},
    };
    int n = 0;
    for (const auto &t : tentativas) {
        ++n;
        // Cleared before each try, so each call must show exactly one warning.
        dialogs->Clear();
        EXPECT_EQ(geral->GravaSenhaErrada(7, 3, QStringLiteral("S")), t.resposta) << n;
        ASSERT_EQ(dialogs->Messages().size(), 1) << n;
        EXPECT_EQ(dialogs->Messages()[0], QString::fromUtf8(t.aviso));
        EXPECT_EQ(dialogs->Calls()[0].type, ui::mtWarning);
        EXPECT_EQ(Usuario7("NRO_DIGITACAO_SENHA_ERRADA").toInt(), n);
        EXPECT_EQ(Usuario7("trim(BLOQUEADO)"), n < 3 ? QString() : QStringLiteral("S"));
    }
    EXPECT_EQ(Usuario7("IP_BLOQUEIO"), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(Usuario7("cast(DTA_DIGITACAO_SENHA_ERRADA as varchar(10))"), QStringLiteral("2026-12-14"));
    // The helper dataset cdsAux is left closed after the call.
    EXPECT_FALSE(geral->ClientDataSet(QStringLiteral("cdsAux"))->Active());

    // Unblocking is the administrator's: the count restarts, the block stays.
    geral->InicializaContagemSenha(7);
    // InicializaContagemSenha nulls both the count and its date.
    EXPECT_TRUE(db.scalar(QStringLiteral("select NRO_DIGITACAO_SENHA_ERRADA from GER_USUARIO where USUARIO = 7")).isNull());
    EXPECT_TRUE(db.scalar(QStringLiteral("select DTA_DIGITACAO_SENHA_ERRADA from GER_USUARIO where USUARIO = 7")).isNull());
    EXPECT_EQ(Usuario7("trim(BLOQUEADO)"), QStringLiteral("S"));
}

// The stored count 2 belongs to the previous day, so this try counts as 1, not 3. Two tries remain
// and the user is not blocked.
TEST_F(DirSenhas, CountRestartsOnANewProcessingDay)
{
    db.exec(QStringLiteral("update GER_USUARIO set DTA_DIGITACAO_SENHA_ERRADA = '2026-12-13', NRO_DIGITACAO_SENHA_ERRADA = 2 where USUARIO = 7"));
    EXPECT_TRUE(geral->GravaSenhaErrada(7, 3, QStringLiteral("S")));
    EXPECT_EQ(Usuario7("NRO_DIGITACAO_SENHA_ERRADA").toInt(), 1);
    EXPECT_TRUE(dialogs->Messages()[0].endsWith(QStringLiteral("[2] tentativas antes do bloqueio do sistema.")));
}

// Counting happens only with control exactly "S" and a limit above 0. "N", empty, lowercase "s",
// limit 0 and limit -1 each return true with the bare warning and leave the count null.
TEST_F(DirSenhas, WithoutTheControlNothingIsCounted)
{
    const struct
    {
        int limite;
        const char *controle;
    } casos[] = {{3, "N"}, {3, ""}, {3, "s"}, {0, "S"}, {-1, "S"}};
    for (const auto &c : casos) {
        dialogs->Clear();
        EXPECT_TRUE(geral->GravaSenhaErrada(7, c.limite, QString::fromUtf8(c.controle))) << c.controle << c.limite;
        EXPECT_EQ(dialogs->Messages(), QStringList{kInvalida});
    }
    EXPECT_TRUE(db.scalar(QStringLiteral("select NRO_DIGITACAO_SENHA_ERRADA from GER_USUARIO where USUARIO = 7")).isNull());
}

TEST_F(DirSenhas, HistoryRefusesTheLastPasswords)
{
    const char *senhas[] = {"Segredo1", "Segredo2", "Segredo3", "Segredo4"};  // oldest first
    int minuto = 0;
    // minuto++ places the rows on days 10 to 13, so Segredo4 is the newest. User 8's row checks
    // that only user 7's history is read.
    for (const char *s : senhas)
        db.exec(QStringLiteral("insert into GER_USUARIO_HISTORICO (USUARIO, DTA_SENHA, SENHA) values (7, '2026-12-%1 10:00:00', '%2')")
                    .arg(10 + minuto++)
                    .arg(QString::fromUtf8(s)));
    db.exec(QStringLiteral("insert into GER_USUARIO_HISTORICO (USUARIO, DTA_SENHA, SENHA) values (8, '2026-12-13 10:00:00', 'Outro1')"));
    const struct
    {
        int quantas;
        const char *nova;
        bool aceita;
    } casos[] = {
        {3, "Segredo4", false}, {3, "Segredo2", false}, {3, "Segredo1", true},
        {4, "Segredo1", false}, {3, "segredo4", true},  {3, "Outro1", true},
        {0, "Segredo4", true},  {-1, "Segredo4", true}, {9, "Novo", true},
    };
    // quantas n refuses a password among user 7's n newest: with 3, Segredo2 to Segredo4 are
    // refused and Segredo1 is accepted, while with 4 Segredo1 is refused too. The match is
    // case-sensitive, and quantas 0 or negative accepts anything.
    for (const auto &c : casos)
        EXPECT_EQ(geral->VerificaUltimasSenhas(7, c.quantas, QString::fromUtf8(c.nova)), c.aceita) << c.quantas << " " << c.nova;
}

TEST_F(DirSenhas, HistoryStoresTheTextAsGiven)
{
    // The quote inside the text reaches the column intact, and DTA_SENHA is filled.
    geral->GravaHistoricoSenha(7, QStringLiteral("x'Y z"));
    EXPECT_EQ(db.scalar(QStringLiteral("select SENHA from GER_USUARIO_HISTORICO where USUARIO = 7")).toString(), QStringLiteral("x'Y z"));
    EXPECT_FALSE(db.scalar(QStringLiteral("select DTA_SENHA from GER_USUARIO_HISTORICO where USUARIO = 7")).isNull());
    EXPECT_FALSE(geral->VerificaUltimasSenhas(7, 1, QStringLiteral("x'Y z")));
}

// Requests 1 and 2 both belong to contact 50, and the test expects request 2 to decide, not 1.
TEST_F(DirSenhas, LatestRequestDecides)
{
    Pedido(1, 50, "'S'", "999");   // older request of the same contact
    Pedido(2, 50, "'S'", "100.00");
    Pedido(3, 60, "null", "100");  // waiting
    Pedido(4, 70, "'N'", "100");   // refused
    const struct
    {
        int contato, usuario;
        double valor;
        bool verificaTela, esperado, aguardando;
    } casos[] = {
        {50, 7, 100.0009, true, true, false},
        {50, 7, 100.002, true, false, false},   // another value: a new request
        {50, 7, 999, true, false, false},       // the older request does not count
        {50, 7, 0, true, true, false},          // only values above 0 are compared
        {50, 8, 100, true, false, false},       // screen kind other than 'L'
        {50, 8, 100, false, true, false},
        {60, 7, 100, false, false, false},      // waiting, not told
        {70, 7, 100, true, false, false},
        {80, 7, 100, true, false, false},       // no request
        {80, 7, 0, true, false, false},
    };
    for (const auto &c : casos) {
        // aguardando starts opposite to the expected value, so the check below proves the call
        // writes it.
        bool aguardando = !c.aguardando;
        // The stored 100.00 matches 100.0009 but not 100.002. Value 0 skips the value comparison.
        // User 8 passes only with verificaTela false. A waiting request (60) or a refused one (70)
        // answers false.
        EXPECT_EQ(geral->SolicitacaoAprovada(1, 1, c.contato, 339, c.usuario, aguardando, c.valor, 0, 0, 0, c.verificaTela),
                  c.esperado)
            << c.contato << " " << c.valor;
        EXPECT_EQ(aguardando, c.aguardando) << c.contato << " " << c.valor;
    }
    // No dialog appears in the whole table; the waiting case 60 ran with verificaTela false.
    EXPECT_TRUE(dialogs->Calls().empty());

    // The percent is compared as the value is.
    bool aguardando = false;
    // With value 0, the percent 5.0005 matches the stored 5 while 5.01 does not.
    EXPECT_TRUE(geral->SolicitacaoAprovada(1, 1, 50, 339, 7, aguardando, 0, 0, 5.0005, 0, true));
    EXPECT_FALSE(geral->SolicitacaoAprovada(1, 1, 50, 339, 7, aguardando, 0, 0, 5.01, 0, true));
}

TEST_F(DirSenhas, WaitingRequestIsToldWithTheScreenCheck)
{
    Pedido(3, 60, "null", "100");
    bool aguardando = false;
    // With the screen check on, a waiting request sets aguardando and shows one message naming the
    // approver by NOME.
    EXPECT_FALSE(geral->SolicitacaoAprovada(1, 1, 60, 339, 7, aguardando, 100, 0, 0, 0, true));
    EXPECT_TRUE(aguardando);
    ASSERT_EQ(dialogs->Messages().size(), 1);
    EXPECT_EQ(dialogs->Messages()[0], QStringLiteral("Solicitação já enviada para o usuário:\n[APROVADOR].\nAguarde aprovação."));
}

TEST_F(DirSenhas, ApprovedValueMustCoverTheSelectedOne)
{
    db.exec(QStringLiteral("insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, DES_CONDICAO) values (1, 3, '30 DIAS')"));
    Pedido(2, 50, "'S'", "100");
    // Condition 4 has no row in FAT_CONDICAO_PAGAMENTO, yet a value within the approved one still
    // passes without a dialog.
    Pedido(5, 50, "'S'", "100.10", 4);  // a condition without its register
    EXPECT_TRUE(geral->AutorizacaoLiberada(1, 1, 2, 99, 100));
    EXPECT_TRUE(geral->AutorizacaoLiberada(1, 1, 2, 99, 99.99));
    EXPECT_TRUE(geral->AutorizacaoLiberada(1, 1, 5, 99, 100.1));
    EXPECT_TRUE(dialogs->Calls().empty());
    // Refused when the selected value is above the approved one. For example, 100.01 > 100 is
    // shown as "100,01", with a decimal comma, in the message below.
    EXPECT_FALSE(geral->AutorizacaoLiberada(1, 1, 2, 99, 150));
    EXPECT_FALSE(geral->AutorizacaoLiberada(1, 1, 2, 99, 100.01));
    EXPECT_FALSE(geral->AutorizacaoLiberada(1, 1, 9, 99, 10));  // no request
    // Only the three refusals show a message, in call order. When there is no request, the
    // approved value and the condition are shown empty.
    EXPECT_EQ(dialogs->Messages(),
              (QStringList{QStringLiteral("Valor selecionado [150] é maior que o último valor aprovado [100] para a condição [3 - 30 DIAS]."),
                           QStringLiteral("Valor selecionado [100,01] é maior que o último valor aprovado [100] para a condição [3 - 30 DIAS]."),
                           QStringLiteral("Valor selecionado [10] é maior que o último valor aprovado [] para a condição [].")}));
}

TEST_F(DirSenhas, ApprovingUserOfARequest)
{
    Pedido(2, 50, "'S'", "100");
    // Returns USUARIO_APROV of the request; asking for a request that does not exist raises
    // EConvertError.
    EXPECT_EQ(geral->BuscaUsuarioAprovacao(1, 1, 50, 339, 2), 9);
    EXPECT_THROW(geral->BuscaUsuarioAprovacao(1, 1, 50, 339, 3), rtl::EConvertError);
}

} // namespace
