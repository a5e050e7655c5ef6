// Cached function rights, the finance-title rule by document type and the
// situation of the latest approval request, on a Firebird copy.
#include "apr_fixture.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using AprPermissoes = AprServidor;

// User 0 passes both permission checks for any function number, yet ValidaFuncao answers false for
// each of them.
TEST_F(AprPermissoes, UserZeroHoldsEveryFunctionButHasNoOriginToValidate)
{
    for (int funcao : {1, 50, 123456}) {
        EXPECT_TRUE(servidor->PermissaoFuncao(0, funcao)) << funcao;
        EXPECT_TRUE(servidor->PermissaoFuncaoServer(0, funcao)) << funcao;
        EXPECT_FALSE(servidor->ValidaFuncao(1, 1, 0, funcao)) << funcao;
    }
}

TEST_F(AprPermissoes, ValidaFuncaoOfAUserLackingTheFunctionFollowsHisOrigins)
{
    // User 7 holds only function 10, so ValidaFuncao for 50 is false until a FIN_USUARIO_ORIGEM
    // row gives him origin 3, and it stays false for 10, which he holds outright.
    FuncaoUsuario(7, 10);
    EXPECT_FALSE(servidor->ValidaFuncao(1, 1, 7, 50));
    db.exec(QStringLiteral("insert into FIN_USUARIO_ORIGEM (USUARIO, ORIGEM) values (7, 3)"));
    EXPECT_TRUE(servidor->ValidaFuncao(1, 1, 7, 50));
    EXPECT_FALSE(servidor->ValidaFuncao(1, 1, 7, 10));  // holds it
}

// The permission table caches one user at a time: 7, then 5, then 7 again. Function 20, granted to
// user 7 after the first load, is unseen until the cache moves to user 5 and back, which rereads
// user 7's rows.
TEST_F(AprPermissoes, CacheIsReloadedOnlyForAnotherUser)
{
    FuncaoUsuario(7, 10);
    FuncaoUsuario(5, 30);
    EXPECT_TRUE(servidor->PermissaoFuncaoServer(7, 10));
    FuncaoUsuario(7, 20);  // granted after the load
    EXPECT_FALSE(servidor->PermissaoFuncaoServer(7, 20));
    EXPECT_TRUE(servidor->PermissaoFuncaoServer(7, 10));
    EXPECT_FALSE(servidor->PermissaoFuncaoServer(5, 10));
    EXPECT_TRUE(servidor->PermissaoFuncaoServer(5, 30));
    EXPECT_TRUE(servidor->PermissaoFuncaoServer(7, 20));
    // The last reload was for user 7, so the cache keeps his number, its IDX_CHAVE index and the
    // cursor on function 20.
    EXPECT_EQ(servidor->iPvUsuarioFuncao, 7);
    EXPECT_EQ(servidor->cdsPermissaoFuncao->IndexName(), "IDX_CHAVE");
    // The cursor stays on the row found.
    EXPECT_EQ(servidor->cdsPermissaoFuncao->FieldByName(QStringLiteral("FUNCAO"))->AsInteger(), 20);
}

// No user is cached at the start; user 8's refusal while he has no rows does not hide the grant
// made right after it, unlike the stale grant to user 7 above.
TEST_F(AprPermissoes, UserWithoutFunctionsIsReadAgainAtEveryCall)
{
    EXPECT_EQ(servidor->iPvUsuarioFuncao, 0);
    EXPECT_FALSE(servidor->PermissaoFuncaoServer(8, 10));
    FuncaoUsuario(8, 10);
    EXPECT_TRUE(servidor->PermissaoFuncaoServer(8, 10));
}

TEST_F(AprPermissoes, PacketOfTheClientReloadsTheCacheForItsUser)
{
    FuncaoUsuario(7, 10);
    FuncaoUsuario(5, 30);
    EXPECT_TRUE(servidor->PermissaoFuncaoServer(7, 10));
    // PermissaoFuncaoA loads user 5's rows, so the next server checks for user 5 answer from that
    // load, refusing 10 and allowing 30.
    servidor->PermissaoFuncaoA(5);
    EXPECT_TRUE(servidor->PermissaoFuncaoServer(5, 30));
    EXPECT_FALSE(servidor->PermissaoFuncaoServer(5, 10));
}

// ---- finance titles by document type --------------------------------------------

const QString kCabecalho =
    QStringLiteral("Não é possível prosseguir! Alteração do Título depende de permissão da função: \r\n");
// The expected message is kCabecalho, then the texts joined with no separator, then kRodape; for
// "ch" with user 23 that is header + k1002 + k0996 + footer.
const QString kRodape =
    QStringLiteral("\r\n\r\nCaso o Título tenha sido criado de forma indesejada, cancele este Título e refaça o processo.");
const QString k1002 = QStringLiteral("[1002] MANUTENÇÃO DE TÍTULOS DO TIPO CH -> CHEQUE PRÉ-DATADO");
const QString k1004 = QStringLiteral("[1004] MANUTENÇÃO DE TÍTULOS DO TIPO AD -> ADIANTAMENTO (A PAGAR)");
const QString k1005 = QStringLiteral("[1005] MANUTENÇÃO DE TÍTULOS DO TIPO CR -> CONTAS A RECEBER");
const QString k0996 = QStringLiteral("[0996] MANUTENÇÃO EM OUTRA REVENDA DE TÍTULOS DO TIPO CH -> CHEQUE PRÉ-DATADO");
const QString k1001 = QStringLiteral("[1001] MANUTENÇÃO EM OUTRA REVENDA DE TÍTULOS DO TIPO CT -> CARTÃO DE CRÉDITO");

class AprTitulos : public AprServidor
{
protected:
    void SetUp() override
    {
        AprServidor::SetUp();
        // User 20 holds 1003; 22 holds 1005 and 999; 23 holds 1003 and 997; 24 holds 1007 and 999;
        // user 21 holds none.
        FuncaoUsuario(20, 1003);
        FuncaoUsuario(22, 1005);
        FuncaoUsuario(22, 999);
        FuncaoUsuario(23, 1003);
        FuncaoUsuario(23, 997);
        FuncaoUsuario(24, 1007);
        FuncaoUsuario(24, 999);
    }
};

TEST_F(AprTitulos, DocumentTypesAndFunctions)
{
    // The document type is matched without regard to case ("cr" and "CR" behave alike);
    // semMensagem marks types that clear the message instead of building one.
    const struct
    {
        const char *tipo, *pagarReceber;
        bool botao, titulo, outra;
        int usuario;
        bool esperado, complementares;
        QStringList textos;  // appended texts; absent: the message is empty
        bool semMensagem;
    } casos[] = {
        {"cr", "", true, true, false, 20, false, true, {k1005}, false},
        {"CR", "", true, true, false, 21, true, false, {}, false},    // none of 1002-1007
        {"CR", "", false, true, false, 21, false, false, {}, false},
        {"XX", "", true, true, true, 20, true, false, {}, true},      // not a finance type
        {"xx", "", false, true, true, 22, false, false, {}, true},
        {"ad", "X", true, true, false, 20, false, true, {}, false},   // AD neither R nor P
        {"AD", "R", false, true, false, 20, true, true, {}, false},
        {"AD", "P", true, true, false, 20, false, true, {k1004}, false},
        {"CR", "", true, false, false, 22, false, false, {}, false},  // neither maintenance flag
        {"CR", "", false, true, true, 22, true, true, {}, false},
        // The other-dealership step replaces the title step's answer: user 20
        // holds none of 996-1001, so the button state wins after the refusal.
        {"CR", "", true, true, true, 20, true, true, {k1005}, false},
        {"ch", "", true, true, true, 23, false, true, {k1002, k0996}, false},
        {"CT", "", true, true, true, 24, false, true, {k1001}, false},
    };
    for (const auto &c : casos) {
        // complementares starts as the opposite of the expected value and msg as "anterior", so
        // each check proves the method wrote them. First row: "cr", user 20, both flags set, other
        // dealership off; 20 lacks 1005, so the result is false with k1005 appended.
        bool complementares = !c.complementares;
        QString msg = QStringLiteral("anterior");
        const bool r = servidor->PermiteAlterarPorTipoDocumento(QString::fromUtf8(c.tipo), QString::fromUtf8(c.pagarReceber),
                                                                c.botao, c.titulo, c.outra, c.usuario, complementares, msg);
        const QString rotulo = QStringLiteral("%1/%2 user %3 %4%5").arg(c.tipo, c.pagarReceber).arg(c.usuario).arg(c.titulo).arg(c.outra);
        EXPECT_EQ(r, c.esperado) << rotulo.toStdString();
        EXPECT_EQ(complementares, c.complementares) << rotulo.toStdString();
        // Except for non-finance types, the message always carries the header and footer, even
        // when no text is appended and the answer is true.
        EXPECT_EQ(msg, c.semMensagem ? QString() : kCabecalho + c.textos.join(QString()) + kRodape) << rotulo.toStdString();
    }
}

// Same inputs as the first table row, written out literally so that a change in the shared
// constants cannot hide a change in what the user reads.
TEST_F(AprTitulos, RefusalTextAsTheUserReadsIt)
{
    bool complementares = false;
    QString msg;
    EXPECT_FALSE(servidor->PermiteAlterarPorTipoDocumento(QStringLiteral("cr"), QString(), true, true, false, 20,
                                                          complementares, msg));
    EXPECT_EQ(msg, QStringLiteral("Não é possível prosseguir! Alteração do Título depende de permissão da função: \r\n"
                                  "[1005] MANUTENÇÃO DE TÍTULOS DO TIPO CR -> CONTAS A RECEBER\r\n\r\n"
                                  "Caso o Título tenha sido criado de forma indesejada, cancele este Título e refaça o processo."));
}

// ---- approvals -------------------------------------------------------------------

class AprAprovacoes : public AprServidor
{
protected:
    void SetUp() override
    {
        // Contact 100 has approvals 1 ('S') and 2 ('B'); the rows of dealership 2 and of function
        // 369 must be ignored by the look-ups for dealership 1 and function 368.
        AprServidor::SetUp();
        // (revenda, aprovacao, aprovado, condicao, contato, funcao, valor)
        const char *linhas[] = {
            "1, 1, 'S', null, 100, 368, null",  "1, 2, 'B', null, 100, 368, null",
            "2, 50, 'N', null, 100, 368, null",  // another dealership
            "1, 51, 'N', null, 100, 369, null",  // another function
            "1, 3, 'B', null, 101, 368, null",  "1, 4, null, null, 101, 368, null",
            "1, 5, 'C', null, 102, 368, null",  "1, 6, 'N', null, 103, 368, null",
            "1, 7, 'X', null, 104, 368, null",
            "1, 8, 'S', 1, 105, 368, null",     "1, 9, null, 2, 105, 368, null",
            "1, 10, 'S', null, 106, 368, 1234.5",
            "1, 11, 'S', null, 107, 368, 100",  "1, 12, null, null, 107, 368, 200",
        };
        // Every row gets company 1 in front of the listed values through %1.
        for (const char *l : linhas)
            db.exec(QStringLiteral("insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, APROVADO, CONDICAO, CONTATO, "
                                   "FUNCAO, VAL_SOLICITADO) values (1, %1)")
                        .arg(QString::fromUtf8(l)));
    }
};

TEST_F(AprAprovacoes, SituationOfTheLatestRequest)
{
    // condicao -1 means any condition and a non-positive valor any value; 'S' and 'B' give
    // situation 3, null gives 1, 'C' and 'N' give 2, any other mark or no request gives 0 and
    // leaves aprovacao as it was.
    const struct
    {
        int contato, condicao;
        double valor;
        int situacao, aprovacao;  // aprovacao -5: untouched
    } casos[] = {
        {100, -1, 0, 3, 2},     // latest 'B' counts as granted
        {101, -1, 0, 1, 4},     // latest pending
        {102, -1, 0, 2, 5},     // cancelled
        {103, -1, 0, 2, 6},     // refused
        {104, -1, 0, 0, -5},    // unknown situation
        {999, -1, 0, 0, -5},    // no request
        {105, -1, 0, 1, 9},     // latest of any condition
        {105, 1, 0, 3, 8},      // latest of condition 1
        {105, 3, 0, 0, -5},
        {106, -1, 1234.5, 3, 10},
        {106, -1, 1234.4, 0, -5},
        {107, -1, 100, 0, -5},  // the value must be that of the latest request
        {107, -1, 200, 1, 12},
        {107, -1, -3, 1, 12},   // not positive: any value
    };
    for (const auto &c : casos) {
        // -5 is not a real approval number, so an untouched output is easy to tell apart. For
        // contact 107 and value 100, the latest request (12) asks for 200, so the result is 0 even
        // though request 11 matches.
        int aprovacao = -5;
        EXPECT_EQ(servidor->BuscaSituacaoAprovacao(1, 1, c.contato, 368, aprovacao, c.condicao, c.valor), c.situacao)
            << c.contato << " " << c.condicao << " " << c.valor;
        EXPECT_EQ(aprovacao, c.aprovacao) << c.contato << " " << c.condicao << " " << c.valor;
    }
}

TEST_F(AprAprovacoes, RequestedValueIsWrittenWithAPoint)
{
    int aprovacao = 0;
    // The value has to reach the statement written with a point, as in "GA.VAL_SOLICITADO = 1234.5
    // ".
    servidor->BuscaSituacaoAprovacao(1, 1, 106, 368, aprovacao, -1, 1234.5);
    EXPECT_TRUE(servidor->SqlDataSet(QStringLiteral("sdsAux"))->CommandText().contains(
        QStringLiteral("GA.VAL_SOLICITADO = 1234.5 ")));
}

TEST_F(AprAprovacoes, AnInfiniteValueIsRefusedBeforeReachingTheStatement)
{
    // With an infinite value the call throws before any result is written, so aprovacao keeps its
    // -5.
    int aprovacao = -5;
    EXPECT_THROW(servidor->BuscaSituacaoAprovacao(1, 1, 106, 368, aprovacao, -1,
                                                  std::numeric_limits<double>::infinity()),
                 rtl::Exception);
    EXPECT_EQ(aprovacao, -5);
}

}  // namespace
