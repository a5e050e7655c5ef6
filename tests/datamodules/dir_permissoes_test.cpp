// Rights of the session user on a Firebird copy: menu entries and numbered
// functions through the client module's caches, and the origin test of the
// server twin.
#include "gen_fixture.h"

namespace {

// Fixture for the rights tests: every test starts from a successful Inicia. The helpers write
// grant rows straight into the copy with db, so the client module sees them only when it next
// loads its caches.
class DirPermissoes : public GenInicio
{
protected:
    void SetUp() override
    {
        GenInicio::SetUp();
        // A fatal assertion in SetUp skips the test body, so no test runs against a module that
        // failed to start.
        ASSERT_TRUE(Inicia());
    }
    // Sets the session user and group on aplicacao; group 0 is the case the menu check treats
    // apart.
    void Sessao(int usuario, int grupo)
    {
        aplicacao.SetUsuario(usuario);
        aplicacao.SetGrupoUsu(grupo);
    }
    void MenuUsuario(int usuario, int menu, int empresa, int revenda)
    {
        // Only integers are spliced into the statement, so no quoting is needed.
        db.exec(QStringLiteral("insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (%1, %2, %3, %4)")
                    .arg(usuario)
                    .arg(menu)
                    .arg(empresa)
                    .arg(revenda));
    }
    void FuncaoUsuario(int usuario, int funcao)
    {
        db.exec(QStringLiteral("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (%1, %2)").arg(usuario).arg(funcao));
    }
};

// In group 0 any menu is allowed, with or without company and dealership, yet the question still
// loads cdsPermissaoMenuA for user 3: one row, and iPvUsuarioMenu records the user it was loaded
// for.
TEST_F(DirPermissoes, GroupZeroOpensEveryMenuButStillLoadsTheCache)
{
    Sessao(3, 0);
    MenuUsuario(3, 55100, 1, 1);
    EXPECT_TRUE(geral->PermissaoMenu(123456));
    EXPECT_TRUE(geral->PermissaoMenu(123456, 9, 9));
    TClientDataSet *a = geral->ClientDataSet(QStringLiteral("cdsPermissaoMenuA"));
    ASSERT_TRUE(a->Active());
    EXPECT_EQ(a->RecordCount(), 1);
    EXPECT_EQ(geral->iPvUsuarioMenu, 3);
}

TEST_F(DirPermissoes, MenuOfAUserOutsideGroupZero)
{
    Sessao(5, 5);
    MenuUsuario(5, 55100, 1, 1);
    MenuUsuario(6, 55200, 1, 1);  // another user's entry
    // Example: 55100 at 1/2 is refused because user 5 was granted it only at 1/1, and 55200 is
    // refused because only user 6 holds it.
    const struct
    {
        int menu, empresa, revenda;  // empresa -1: the question without company
        bool esperado;
    } casos[] = {
        {55100, -1, -1, true},  {55100, 1, 1, true}, {55100, 1, 2, false},
        {55200, -1, -1, false}, {55200, 1, 1, false},
        {990000, -1, -1, true}, {990000, 7, 7, true},  // open to every user
        {10000, -1, -1, true},  {985000, -1, -1, false},
    };
    for (const auto &c : casos) {
        // A negative empresa picks the one-argument overload, which asks without company and
        // dealership.
        const bool r = c.empresa < 0 ? geral->PermissaoMenu(c.menu) : geral->PermissaoMenu(c.menu, c.empresa, c.revenda);
        EXPECT_EQ(r, c.esperado) << c.menu << " " << c.empresa << "/" << c.revenda;
    }
}

TEST_F(DirPermissoes, UserWithoutMenuRowsStillOpensTheAlwaysVisibleEntries)
{
    Sessao(8, 5);
    EXPECT_TRUE(geral->PermissaoMenu(990000));
    EXPECT_FALSE(geral->PermissaoMenu(55100));
    // Without rows the cache is empty, so a grant is seen at the next question.
    MenuUsuario(8, 55100, 1, 1);
    // A cache loaded empty is reloaded on the next question, so this grant is seen without
    // changing the session.
    EXPECT_TRUE(geral->PermissaoMenu(55100));
}

TEST_F(DirPermissoes, MenuCacheFollowsTheSessionUser)
{
    MenuUsuario(5, 55100, 1, 1);
    MenuUsuario(6, 55200, 1, 1);
    Sessao(5, 5);
    EXPECT_TRUE(geral->PermissaoMenu(55100));
    EXPECT_TRUE(geral->PermissaoMenu(55100, 1, 1));  // B borrows A's rows
    // Changing the session user makes the next question load the rows of user 6, so 55100 is no
    // longer allowed.
    Sessao(6, 5);
    EXPECT_FALSE(geral->PermissaoMenu(55100, 1, 1));
    EXPECT_TRUE(geral->PermissaoMenu(55200, 1, 1));
    EXPECT_FALSE(geral->PermissaoMenu(55100));
    EXPECT_TRUE(geral->PermissaoMenu(55200));
}

// Client and server twin must agree in every case. User 0 is allowed even an ungranted number, and
// user 12 has no rows. {7, 339} comes back after user 9 to check that the client cache reloads
// when the user changes.
TEST_F(DirPermissoes, FunctionRights)
{
    FuncaoUsuario(7, 339);
    FuncaoUsuario(9, 340);
    const struct
    {
        int usuario, funcao;
        bool esperado;
    } casos[] = {
        {0, 339, true}, {0, 123456, true}, {7, 339, true}, {7, 340, false},
        {9, 340, true}, {9, 339, false},   {7, 339, true}, {12, 339, false},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(geral->PermissaoFuncao(c.usuario, c.funcao), c.esperado) << c.usuario << " " << c.funcao;
        // The server answer is checked next to the client one.
        EXPECT_EQ(geral->Servidor()->PermissaoFuncao(c.usuario, c.funcao), c.esperado) << c.usuario << " " << c.funcao;
    }
}

// The client cache keeps the rows it loaded for a user until a different user is asked, while the
// server twin reads the table on each call.
TEST_F(DirPermissoes, FunctionCacheKeepsTheRowsOfItsUser)
{
    FuncaoUsuario(7, 339);
    EXPECT_FALSE(geral->PermissaoFuncao(7, 340));
    // Granted after the load: the cache answers as loaded until another user is asked.
    FuncaoUsuario(7, 340);
    EXPECT_FALSE(geral->PermissaoFuncao(7, 340));
    EXPECT_TRUE(geral->Servidor()->PermissaoFuncao(7, 340));
    // Asking for user 9 replaces the cache, so the next question for user 7 reloads and sees the
    // late grant.
    EXPECT_FALSE(geral->PermissaoFuncao(9, 340));
    EXPECT_TRUE(geral->PermissaoFuncao(7, 340));
    // Both ends were last asked about user 7, so each keeps 7 as its loaded user.
    EXPECT_EQ(geral->iPvUsuarioFuncao, 7);
    EXPECT_EQ(geral->Servidor()->iPvUsuarioFuncao, 7);
}

// PermissaoMenuA and PermissaoFuncaoA return data packets that a bare TClientDataSet opens with
// SetData. The menu packet holds 2 records: 1/1 and 1/2.
TEST_F(DirPermissoes, PacketsOfTheTwin)
{
    MenuUsuario(5, 55100, 1, 1);
    MenuUsuario(5, 55100, 1, 1);  // a repeated grant counts once
    MenuUsuario(5, 55100, 1, 2);
    FuncaoUsuario(5, 339);
    TClientDataSet menus;
    menus.SetData(geral->Servidor()->PermissaoMenuA(5));
    EXPECT_EQ(menus.RecordCount(), 2);
    TClientDataSet funcoes;
    funcoes.SetData(geral->Servidor()->PermissaoFuncaoA(5));
    ASSERT_EQ(funcoes.RecordCount(), 1);
    EXPECT_EQ(funcoes.FieldByName(QStringLiteral("FUNCAO"))->AsInteger(), 339);
    EXPECT_EQ(funcoes.FieldByName(QStringLiteral("USUARIO"))->AsInteger(), 5);
}

// ValidaFuncao answers true only when the user lacks the function and has at least one non-null
// origin in FIN_USUARIO_ORIGEM.
TEST_F(DirPermissoes, ValidaFuncaoTellsWhetherAUserWithoutTheFunctionHasOrigins)
{
    FuncaoUsuario(7, 339);
    db.exec(QStringLiteral("insert into FIN_USUARIO_ORIGEM (USUARIO, ORIGEM) values (7, 1)"));
    db.exec(QStringLiteral("insert into FIN_USUARIO_ORIGEM (USUARIO, ORIGEM) values (8, 2)"));
    db.exec(QStringLiteral("insert into FIN_USUARIO_ORIGEM (USUARIO, ORIGEM) values (10, null)"));
    const struct
    {
        int usuario, funcao;
        bool esperado;
    } casos[] = {
        {0, 339, false},   // user 0 holds every function
        {7, 339, false},   // holds it
        {7, 340, true},    // lacks it, has an origin
        {8, 339, true},
        {9, 339, false},   // lacks it, no origin
        {10, 339, false},  // only a null origin
    };
    for (const auto &c : casos)
        EXPECT_EQ(geral->ValidaFuncao(1, 1, c.usuario, c.funcao), c.esperado) << c.usuario << " " << c.funcao;
}

} // namespace
