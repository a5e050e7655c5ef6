// The companion-library functions the general server module calls reach the
// installed implementation with their arguments in the library's order, and
// the defaults that need no database answer what their headers say.
#include "platform/companion/TaviraCRM01.h"
#include "platform/companion/TaviraGeral01.h"
#include "platform/companion/TaviraPecas01.h"
#include "platform/data/DBErrors.h"
#include "platform/data/SqlExpr.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each overload turns one argument type into the text the recorders write down; the compiler picks
// the overload from the parameter's declared type, so a QString parameter given a string literal
// is still written as plain text.
QString Texto(const QString &s) { return s; }
QString Texto(int v) { return QString::number(v); }
// Doubles keep up to 15 significant digits with no trailing zeros, so 1.5 is written "1.5", 7.6 is
// written "7.6" and 46000.25 keeps its fraction.
QString Texto(double v) { return QString::number(v, 'g', 15); }
// A bool is written as T or F, so an Encerramento of true shows up as "T" in the recorded line.
QString Texto(bool v) { return v ? QStringLiteral("T") : QStringLiteral("F"); }

// Builds "name(a,b,c)": the fold appends each argument's text in parameter order. Junta("X", 1,
// true) gives "X(1,T)", and a call with no arguments gives "X()".
template <class... A>
QString Junta(const char *nome, const A &...a)
{
    QStringList partes;
    (partes << ... << Texto(a));
    return QString::fromLatin1(nome) + QLatin1Char('(') + partes.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Writes down every call with its arguments and answers fixed values.
class GeralGravador : public TTaviraGeral01Padrao
{
public:
    // Holds one entry per intercepted call; the test clears it before each case so it can check
    // that exactly one call arrived.
    QStringList chamadas;
    int RetornaCFO(int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao,
                   int Cliente, int Tributacao, const QString &TipoItem,
                   const QString &UFForaMunicipio, const QString &NCM, int IndicadorPresenca,
                   double EndClienteEmissaoNF, int IDSessao) override
    {
        // Records all twelve arguments before returning the fixed 5102, which the test expects
        // after the recorded line.
        chamadas << Junta("RetornaCFO", Empresa, Revenda, UF, TipoTransacao, Cliente, Tributacao,
                          TipoItem, UFForaMunicipio, NCM, IndicadorPresenca, EndClienteEmissaoNF,
                          IDSessao);
        return 5102;
    }
    int RetornaCodTributacao(int Empresa, int Revenda, const QString &TipoTransacao,
                             int CodTributacao, QString &CodigoBeneficioFiscal, int CodCliente,
                             const QString &NCM, int IndicadorPresenca, int IDSessao) override
    {
        // CodigoBeneficioFiscal is recorded before it is overwritten, so the line shows the value
        // the caller passed in ("antes") and the result shows the one written back.
        chamadas << Junta("RetornaCodTributacao", Empresa, Revenda, TipoTransacao, CodTributacao,
                          CodigoBeneficioFiscal, CodCliente, NCM, IndicadorPresenca, IDSessao);
        CodigoBeneficioFiscal = QStringLiteral("SP123456");
        return 20;
    }
    int PegaCodTributacaoPeca(const QString &ItemEstoque, const QString &EntradaSaida,
                              double &BasePis, double &BaseCofins, int IDSessao) override
    {
        // The incoming bases are recorded first and then replaced with 90 and 80, so both
        // directions of the reference parameters are checked.
        chamadas << Junta("PegaCodTributacaoPeca", ItemEstoque, EntradaSaida, BasePis, BaseCofins,
                          IDSessao);
        BasePis = 90;
        BaseCofins = 80;
        return 60;
    }
    void CalculaImpostoNFAjuste(int CodTributacao, int CodFiscalOperacao, double MargemLucro,
                                double Valor_Item, bool EstPecas_St, const QString &EntradaSaida,
                                const QString &CalculaPisCofins, double PctPis, double PctCofins,
                                double PercentPis, double PercentCofins, double &BaseICMS,
                                double &AliqICMS, double &ValorICMS, double &Isento,
                                double &Outros, double &BaseICMSRet, double &ValorICMSRet,
                                double &BaseICMS_Outros, double &AliqICMS_Outros,
                                double &ValorICMS_Outros, double &BasePis, double &ValorPis,
                                double &BaseCofins, double &ValorCofins, int IDSessao) override
    {
        // Only the inputs and IDSessao are recorded; the fourteen output references are not.
        chamadas << Junta("CalculaImpostoNFAjuste", CodTributacao, CodFiscalOperacao, MargemLucro,
                          Valor_Item, EstPecas_St, EntradaSaida, CalculaPisCofins, PctPis,
                          PctCofins, PercentPis, PercentCofins, IDSessao);
        // Fills the outputs with 101 through 114 in declaration order, so o[0] must be 101 and
        // o[13] must be 114 in the test.
        double v = 101;
        for (double *p : {&BaseICMS, &AliqICMS, &ValorICMS, &Isento, &Outros, &BaseICMSRet,
                          &ValorICMSRet, &BaseICMS_Outros, &AliqICMS_Outros, &ValorICMS_Outros,
                          &BasePis, &ValorPis, &BaseCofins, &ValorCofins})
            *p = v++;
    }
    double CalculaCustoReposicao(int Empresa, int Revenda, int Codigo_Interno,
                                 int IDSessao) override
    {
        chamadas << Junta("CalculaCustoReposicao", Empresa, Revenda, Codigo_Interno, IDSessao);
        return 12.5;
    }
    void GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString &Assunto,
                       const QString &Mensagem, int IDSessao) override
    {
        chamadas << Junta("GravaMensagem", UsuarioOrigem, UsuarioDestino, Assunto, Mensagem,
                          IDSessao);
    }
    void GravaContatoPosVenda(int Empresa, int Revenda, int Cliente, int Contato, int Usuario,
                              const QString &Tipo, const QString &Banco,
                              const QString &TipoServicoOS, const QString &TipoVeiculo,
                              const QString &Chassi, int IDSessao) override
    {
        chamadas << Junta("GravaContatoPosVenda", Empresa, Revenda, Cliente, Contato, Usuario,
                          Tipo, Banco, TipoServicoOS, TipoVeiculo, Chassi, IDSessao);
    }
};

// Returns false, so a false result from the DLL_ wrapper carries no information; the recorded line
// is what shows the call arrived.
class PecasGravador : public TTaviraPecas01Padrao
{
public:
    QStringList chamadas;
    bool LancaEncerramentoItem(int Empresa, int Revenda, int Codigo_Interno,
                               rtl::TDateTime DataInicial, int IDSessao,
                               bool Encerramento) override
    {
        chamadas << Junta("LancaEncerramentoItem", Empresa, Revenda, Codigo_Interno, DataInicial,
                          IDSessao, Encerramento);
        return false;
    }
};

// Implements the interface directly rather than deriving from a default, so only these two methods
// have behaviour.
class CRMGravador : public ITaviraCRM01
{
public:
    QStringList chamadas;
    void AtualizaTAplicacaoCRM01(const TContextoTavira &Aplicacao, TSQLConnection *,
                                 int IDSessao) override
    {
        // From the context only Usuario is written down, together with IDSessao.
        chamadas << Junta("AtualizaTAplicacaoCRM01", Aplicacao.Usuario, IDSessao);
    }
    int BuscaUsuarioResgateCRM01(int Empresa, int Revenda, int Usuario, int IDSessao) override
    {
        chamadas << Junta("BuscaUsuarioResgateCRM01", Empresa, Revenda, Usuario, IDSessao);
        // 77 differs from the Usuario argument (9), so the result shows the call reached this
        // override and not an implementation that hands back the user.
        return 77;
    }
};

// SetUp installs the three recorders as the current implementations. TearDown installs nullptr for
// each, so no installed pointer outlives the fixture's members.
class LibTavira : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstalaTaviraGeral01(&geral);
        InstalaTaviraPecas01(&pecas);
        InstalaTaviraCRM01(&crm);
    }
    void TearDown() override
    {
        InstalaTaviraGeral01(nullptr);
        InstalaTaviraPecas01(nullptr);
        InstalaTaviraCRM01(nullptr);
    }
    GeralGravador geral;
    PecasGravador pecas;
    CRMGravador crm;
};

} // namespace

TEST_F(LibTavira, CadaFuncaoChegaComOsArgumentosNaOrdem)
{
    // Pairs a call through a DLL_ function with the text expected: the recorded line, a space,
    // then the result the call returned.
    struct Caso
    {
        std::function<QString()> chama;  // the call, with the result it saw
        const char *esperado;            // what the fake wrote down, then the result
    };
    const Caso casos[] = {
        {[] {
             return QString::number(DLL_RetornaCFO(1, 2, "SP", "S21", 3, 4, "P", "N", "8708", 9,
                                                   1.5, 7));
         },
         "RetornaCFO(1,2,SP,S21,3,4,P,N,8708,9,1.5,7) 5102"},
        {[] {
             // Starts with "antes" so that the recorded line proves the input value reached the
             // implementation before it was overwritten.
             QString benef = QStringLiteral("antes");
             const int r = DLL_RetornaCodTributacao(1, 2, "S21", 10, benef, 3, "8708", 9, 7);
             return QString::number(r) + QLatin1Char('/') + benef;
         },
         "RetornaCodTributacao(1,2,S21,10,antes,3,8708,9,7) 20/SP123456"},
        {[] {
             double pis = 1, cofins = 2;
             const int r = DLL_PegaCodTributacaoPeca("123", "E", pis, cofins, 7);
             return QStringLiteral("%1/%2/%3").arg(r).arg(pis).arg(cofins);
         },
         "PegaCodTributacaoPeca(123,E,1,2,7) 60/90/80"},
        {[] {
             // The outputs start at zero, so 101..114 can only come from the recorder writing
             // through the references.
             double o[14] = {};
             DLL_CalculaImpostoNFAjuste(10, 5102, 30, 100, true, "S", "N", 1.65, 7.6, 90, 80,
                                        o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8],
                                        o[9], o[10], o[11], o[12], o[13], 7);
             return QStringLiteral("%1..%2").arg(o[0]).arg(o[13]);
         },
         "CalculaImpostoNFAjuste(10,5102,30,100,T,S,N,1.65,7.6,90,80,7) 101..114"},
        {[] { return QString::number(DLL_CalculaCustoReposicao(1, 2, 300, 0)); },
         "CalculaCustoReposicao(1,2,300,0) 12.5"},
        {[] {
             DLL_GravaMensagem(0, 5, "Assunto", "Texto", 7);
             // Void calls return an empty result, which is why the expected text ends with a space
             // after the recorded line.
             return QString();
         },
         "GravaMensagem(0,5,Assunto,Texto,7) "},
        {[] {
             DLL_GravaContatoPosVenda(1, 2, 10, 50, 4, "V", "INTERBASE", "R", "N", "9BW", 7);
             return QString();
         },
         "GravaContatoPosVenda(1,2,10,50,4,V,INTERBASE,R,N,9BW,7) "},
    };
    // Each DLL_ function must produce exactly one recorded call on the general recorder; ASSERT
    // stops the case before first() can be read on an empty list.
    for (const Caso &c : casos) {
        geral.chamadas.clear();
        const QString resultado = c.chama();
        ASSERT_EQ(geral.chamadas.size(), 1) << c.esperado;
        EXPECT_EQ(geral.chamadas.first() + QLatin1Char(' ') + resultado,
                  QString::fromLatin1(c.esperado));
    }
}

TEST_F(LibTavira, EncerramentoEResgateChegamNaOrdem)
{
    // 46000.25 is passed as the date, and the recorded line shows it unchanged with the true flag
    // written as T.
    EXPECT_FALSE(DLL_LancaEncerramentoItem(1, 2, 300, 46000.25, 0, true));
    EXPECT_EQ(pecas.chamadas, QStringList{"LancaEncerramentoItem(1,2,300,46000.25,0,T)"});

    TContextoTavira ctx;
    ctx.Usuario = 9;
    // A null connection is passed; the recorder never uses it.
    DLL_AtualizaTAplicacaoCRM01(ctx, nullptr, 3);
    EXPECT_EQ(DLL_BuscaUsuarioResgateCRM01(1, 2, 9, 3), 77);
    // Both calls are checked in the order they were made.
    EXPECT_EQ(crm.chamadas, (QStringList{"AtualizaTAplicacaoCRM01(9,3)",
                                         "BuscaUsuarioResgateCRM01(1,2,9,3)"}));
}

// The defaults that answer without the database.
TEST(LibTaviraPadrao, RespostasSemRegraPropria)
{
    // A default object that is not installed, called directly.
    TTaviraGeral01Padrao geral;
    // With no rule of its own, the default answers -1.
    EXPECT_EQ(geral.RetornaCFO(1, 1, "SP", "S21", 3, 10, "P", "N", "8708", 1, 0, 0), -1);

    QString benef = QStringLiteral("SP999");
    // Hands back the incoming code 40 and empties the benefit code that was passed in.
    EXPECT_EQ(geral.RetornaCodTributacao(1, 1, "S21", 40, benef, 3, "8708", 1, 0), 40);
    EXPECT_TRUE(benef.isEmpty());

    // Every output is preset to 9, so the loop proves that the default zeroes all fourteen of
    // them.
    double o[14];
    std::fill(std::begin(o), std::end(o), 9.0);
    geral.CalculaImpostoNFAjuste(10, 5102, 30, 100, true, "S", "S", 1.65, 7.6, 90, 80, o[0],
                                 o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9], o[10],
                                 o[11], o[12], o[13], 0);
    for (double v : o)
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(geral.CalculaCustoReposicao(1, 1, 300, 0), 0.0);

    // A key that is not a number reaches no statement and leaves the bases.
    double pis = 3, cofins = 4;
    EXPECT_EQ(geral.PegaCodTributacaoPeca("1 or 1=1", "E", pis, cofins, 0), 0);
    EXPECT_EQ(pis, 3.0);
    EXPECT_EQ(cofins, 4.0);

    // Without a connection the writes fail loudly instead of losing the row.
    EXPECT_THROW(geral.GravaMensagem(0, 5, "A", "T", 0), EDatabaseError);

    // The item closing writes the library's balances: without a connection
    // it fails (lib_pecas01_encerramento_test.cpp has the rest).
    TTaviraPecas01Padrao pecas;
    EXPECT_FALSE(pecas.LancaEncerramentoItem(1, 1, 300, 46000, 0, false));
    TTaviraCRM01Padrao crm;
    // The default answers with the user it was given, here 42.
    EXPECT_EQ(crm.BuscaUsuarioResgateCRM01(1, 1, 42, 0), 42);
}
