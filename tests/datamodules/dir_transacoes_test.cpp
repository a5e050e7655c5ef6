// Allowed invoice transactions, the menu-access log and the minimum margins
// of a user, on a Firebird copy.
#include "gen_fixture.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

namespace {

// Fixture: group 5 allows S21 and S22, and transaction X99 has a description for the refusal
// message.
class DirTransacoes : public GenInicio
{
protected:
    void SetUp() override
    {
        GenInicio::SetUp();
        ASSERT_TRUE(Inicia());
        db.exec(QStringLiteral("insert into GER_GRUPO (GRUPO, TRANSACOES_EMITIR_NOTA) values (5, 'S21 S22')"));
        db.exec(QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO) values ('X99', 'VENDA TESTE')"));
    }
    // A null lista is stored as SQL null; any other text goes through QuotedStr, so a quote inside
    // it is stored literally.
    void Usuario(int usuario, int grupo, const QString &lista)
    {
        db.exec(QStringLiteral("insert into GER_USUARIO (USUARIO, GRUPO, TRANSACOES_EMITIR_NOTA) values (%1, %2, %3)")
                    .arg(usuario)
                    .arg(grupo)
                    .arg(lista.isNull() ? QStringLiteral("null") : rtl::QuotedStr(lista)));
    }
};

// The user's own list wins when it is not blank, otherwise the group's. Codes split on blanks
// become a quoted, comma-joined in-list with inner quotes doubled. comAnd prefixes " and". Without
// a list or a user the result is empty.
TEST_F(DirTransacoes, ConditionOfTheAllowedTransactions)
{
    Usuario(7, 5, QString());                  // the group's list
    Usuario(8, 5, QStringLiteral("  "));       // empty own list: the group's
    Usuario(9, 5, QStringLiteral(" V10   V11 "));  // own list wins
    Usuario(10, 6, QString());                 // neither list
    Usuario(11, 6, QStringLiteral("O'1"));     // a stored code with a quote
    const struct
    {
        int usuario;
        bool comAnd;
        const char *esperado;
    } casos[] = {
        {7, true, " and FMC.TIPO_TRANSACAO in ('S21','S22')"},
        {7, false, " FMC.TIPO_TRANSACAO in ('S21','S22')"},
        {8, true, " and FMC.TIPO_TRANSACAO in ('S21','S22')"},
        {9, true, " and FMC.TIPO_TRANSACAO in ('V10','V11')"},
        {10, true, ""},
        {11, false, " FMC.TIPO_TRANSACAO in ('O''1')"},
        {0, true, ""},
        {-1, true, ""},
        {99, true, ""},  // no such user
    };
    for (const auto &c : casos)
        EXPECT_EQ(geral->TransacoesPermitidasGrupoUsuario(c.usuario, QStringLiteral("FMC.TIPO_TRANSACAO"), c.comAnd),
                  QString::fromUtf8(c.esperado))
            << c.usuario;
}

// Each blank-separated requested code must equal a whole listed code, case-sensitive. Blanks at
// the ends are ignored, but a double blank inside leaves an empty code that is refused. An empty
// or blank request, or a user without any list, is accepted.
TEST_F(DirTransacoes, OnlyWholeCodesOfTheListAreAllowed)
{
    Usuario(7, 5, QString());
    Usuario(10, 6, QString());
    const struct
    {
        int usuario;
        const char *pedidos;
        bool esperado;
    } casos[] = {
        {7, "S21", true},       {7, " S21 S22 ", true}, {7, "S22 S21", true},
        {7, "S21 X99", false},  {7, "S2", false},       {7, "1", false},
        {7, "S21  S22", false},  // two blanks: an empty code between them
        {7, "s21", false},      {7, "", true},          {7, "   ", true},
        {10, "X99", true},      // neither list: no restriction
        {0, "X99", true},       {99, "X99", true},
    };
    for (const auto &c : casos)
        EXPECT_EQ(geral->ValidaTransacaoGrupoUsuario(c.usuario, QString::fromUtf8(c.pedidos), false, QString()), c.esperado)
            << c.usuario << " [" << c.pedidos << "]";
    // With the third argument false, refusals show no dialog.
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST_F(DirTransacoes, RefusalNamesTheFirstCodeNotAllowed)
{
    Usuario(7, 5, QString());
    // The error names the first refused code, X99, with its description from FAT_TIPO_TRANSACAO.
    // The extra text follows after a blank line.
    EXPECT_FALSE(geral->ValidaTransacaoGrupoUsuario(7, QStringLiteral("S21 X99 S2"), true, QStringLiteral("Nota 12")));
    // S2 has no description, so the bare code is shown; an empty extra text adds nothing.
    EXPECT_FALSE(geral->ValidaTransacaoGrupoUsuario(7, QStringLiteral("S2"), true, QString()));
    ASSERT_EQ(dialogs->Calls().size(), 2u);
    EXPECT_EQ(dialogs->Calls()[0].type, ui::mtError);
    EXPECT_EQ(dialogs->Calls()[0].text,
              QStringLiteral("Usuário não possui permissão para utilização da transação 'X99 - VENDA TESTE'!\n\nNota 12"));
    EXPECT_EQ(dialogs->Calls()[1].text, QStringLiteral("Usuário não possui permissão para utilização da transação 'S2'!"));
}

TEST_F(DirTransacoes, FailedLookUpRaises)
{
    Usuario(7, 5, QString());
    // Without GER_GRUPO the lookup fails, and both calls raise instead of answering.
    db.exec(QStringLiteral("drop table GER_GRUPO"));
    EXPECT_THROW(geral->TransacoesPermitidasGrupoUsuario(7, QStringLiteral("T"), true), std::exception);
    EXPECT_THROW(geral->ValidaTransacaoGrupoUsuario(7, QStringLiteral("S21"), false, QString()), std::exception);
}

TEST_F(DirTransacoes, MenuAccessLogWritesOneRowAndNeverRaises)
{
    aplicacao.SetUsuario(7);
    geral->GravaLogAcessoMenu(55100);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from GER_LOG_ACESSO_MENU")).toInt(), 1);
    // The row carries the session user, company and dealership 1/1 as set by the fixture start,
    // and the menu number.
    EXPECT_EQ(db.scalar(QStringLiteral("select USUARIO || '/' || EMPRESA || '/' || REVENDA || '/' || MENU from GER_LOG_ACESSO_MENU"))
                  .toString(),
              QStringLiteral("7/1/1/55100"));
    EXPECT_FALSE(db.scalar(QStringLiteral("select DATAHORA_ACESSO from GER_LOG_ACESSO_MENU")).isNull());

    db.exec(QStringLiteral("drop table GER_LOG_ACESSO_MENU"));
    // Once the table is gone the failure is swallowed: no exception, no dialog, and sdsLogMenu is
    // left closed.
    EXPECT_NO_THROW(geral->GravaLogAcessoMenu(55100));
    EXPECT_TRUE(dialogs->Calls().empty());
    EXPECT_FALSE(geral->ClientDataSet(QStringLiteral("sdsLogMenu"))->Active());
}

// A department of modality 'A' of the session company and dealership takes the wholesale margin.
// Any other case takes retail, including a missing department or one of another dealership.
// Negative or null margins count as 0, as does an unknown user.
TEST_F(DirTransacoes, MinimumMarginsByDepartment)
{
    db.exec(QStringLiteral("insert into GER_USUARIO (USUARIO, PER_MARGEM_MIN_RENT_ATACADO, PER_MARGEM_MIN_RENT_VAREJO) values (7, 12.5, 20)"));
    db.exec(QStringLiteral("insert into GER_USUARIO (USUARIO, PER_MARGEM_MIN_RENT_ATACADO, PER_MARGEM_MIN_RENT_VAREJO) values (8, -3, null)"));
    db.exec(QStringLiteral("insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, MODALIDADE) values (1, 1, 1, 'A')"));
    db.exec(QStringLiteral("insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, MODALIDADE) values (1, 1, 2, 'V')"));
    db.exec(QStringLiteral("insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, MODALIDADE) values (1, 2, 3, 'A')"));
    const struct
    {
        int usuario, departamento;
        double esperado;
    } casos[] = {
        {7, 1, 12.5}, {7, 2, 20}, {7, 3, 20},  // department 3 is of another dealership
        {7, 9, 20},                            // missing department: retail
        {8, 1, 0},    {8, 2, 0},               // negative and null count as 0
        {99, 1, 0},
    };
    for (const auto &c : casos)
        EXPECT_DOUBLE_EQ(geral->RentabilidadeMinUsuarioDepartamento(c.usuario, c.departamento), c.esperado)
            << c.usuario << " " << c.departamento;
    // Preset to -1, so the checks prove both outputs are written.
    double atacado = -1, varejo = -1;
    geral->RentabilidadeMinAtacVarejPorUsuario(8, atacado, varejo);
    EXPECT_EQ(atacado, 0);
    EXPECT_EQ(varejo, 0);
}

} // namespace
