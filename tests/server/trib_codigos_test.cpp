// Tax classification of the general server module on a Firebird copy: the
// forwarders to the general companion library (a fake that writes down each
// call), the CST, substitution and IPI look-ups, the presence indicator and
// final-consumer flag of an invoice contact, the fiscal-benefit codes and the
// presumed credit.
#include "fisc_apoio.h"

#include "platform/companion/TaviraGeral01.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Writes down the context handed over and every fiscal call.
class GeralFiscalGravador : public TTaviraGeral01Padrao
{
public:
    // Tests the general server module's tax functions on a database copy that the ServidorFiscal
    // fixture prepares. GeralFiscalGravador stands in for the companion library once
    // InstalaTaviraGeral01 installs it. It appends to chamadas one line per context update and per
    // fiscal call, returns fixed values, and overwrites its output arguments, so the forwarder
    // test can compare exact call lines and results. The other tests load rows with db.load, call
    // one server method and compare its outputs. Cenario assembles the rows of one invoice contact
    // for the presence-indicator cases, and a ScopedClock fixes the current time for the
    // benefit-code cases.
    QStringList chamadas;
    // Records the company, the dealership, whether a connection was passed, and the session id.
    // The forwarder test expects this line before each fiscal call.
    void AtualizaTAplicacaoGeral01(const TContextoTavira &Aplicacao, TSQLConnection *Conexao,
                                   int IDSessao) override
    {
        chamadas << QStringLiteral("contexto %1/%2 %3 %4")
                        .arg(Aplicacao.Empresa)
                        .arg(Aplicacao.Revenda)
                        .arg(Conexao ? "conexao" : "sem conexao")
                        .arg(IDSessao);
    }
    int RetornaCFO(int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao,
                   int Cliente, int Tributacao, const QString &TipoItem,
                   const QString &UFForaMunicipio, const QString &NCM, int IndicadorPresenca,
                   double EndClienteEmissaoNF, int IDSessao) override
    {
        // The twelve values go through two format strings, nine in the first and three in the
        // second, joined by a space.
        chamadas << QStringLiteral("CFO %1 %2 %3 %4 %5 %6 %7 %8 %9")
                        .arg(Empresa)
                        .arg(Revenda)
                        .arg(UF, TipoTransacao)
                        .arg(Cliente)
                        .arg(Tributacao)
                        .arg(TipoItem, UFForaMunicipio, NCM)
                    + QStringLiteral(" %1 %2 %3").arg(IndicadorPresenca).arg(EndClienteEmissaoNF).arg(IDSessao);
        // A fixed result that the forwarder test expects to get back unchanged.
        return 5405;
    }
    int RetornaCodTributacao(int Empresa, int Revenda, const QString &TipoTransacao,
                             int CodTributacao, QString &CodigoBeneficioFiscal, int CodCliente,
                             const QString &NCM, int IndicadorPresenca, int IDSessao) override
    {
        // The incoming benefit code is shown in brackets, so the test can tell the empty one of
        // RetornaCodTributacao from the caller's value passed by RetornaCodTributacaoBenef.
        chamadas << QStringLiteral("CodTrib %1 %2 %3 %4 [%5] %6 %7 %8 %9")
                        .arg(Empresa)
                        .arg(Revenda)
                        .arg(TipoTransacao)
                        .arg(CodTributacao)
                        .arg(CodigoBeneficioFiscal)
                        .arg(CodCliente)
                        .arg(NCM)
                        .arg(IndicadorPresenca)
                        .arg(IDSessao);
        // Overwrites the in/out code; RetornaCodTributacaoBenef must hand this value back to its
        // caller.
        CodigoBeneficioFiscal = QStringLiteral("SP810001");
        return 41;
    }
    int PegaCodTributacaoPeca(const QString &ItemEstoque, const QString &EntradaSaida,
                              double &BasePis, double &BaseCofins, int IDSessao) override
    {
        // Logs the bases as received and then replaces them. So the forwarder must pass the
        // caller's variables through: 1 and 2 go in, and 90 and 80 must come back.
        chamadas << QStringLiteral("Peca %1 %2 %3 %4 %5")
                        .arg(ItemEstoque, EntradaSaida)
                        .arg(BasePis)
                        .arg(BaseCofins)
                        .arg(IDSessao);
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
        chamadas << QStringLiteral("Ajuste %1 %2 %3 %4 %5 %6 %7 %8 %9")
                        .arg(CodTributacao)
                        .arg(CodFiscalOperacao)
                        .arg(MargemLucro)
                        .arg(Valor_Item)
                        .arg(EstPecas_St ? "T" : "F")
                        .arg(EntradaSaida, CalculaPisCofins)
                        .arg(PctPis)
                        .arg(PctCofins)
                    + QStringLiteral(" %1 %2 %3").arg(PercentPis).arg(PercentCofins).arg(IDSessao);
        // Fills the fourteen outputs with 1 to 14 in parameter order, so the first reads 1 and the
        // last 14 when they reach the caller in that order.
        double v = 1;
        for (double *p : {&BaseICMS, &AliqICMS, &ValorICMS, &Isento, &Outros, &BaseICMSRet,
                          &ValorICMSRet, &BaseICMS_Outros, &AliqICMS_Outros, &ValorICMS_Outros,
                          &BasePis, &ValorPis, &BaseCofins, &ValorCofins})
            *p = v++;
    }
};

class TribCodigos : public ServidorFiscal
{
protected:
    void SetUp() override
    {
        ServidorFiscal::SetUp();
        // Session 7 appears as the last field of every recorded line, including the context line.
        servidor->iPvIDSessao = 7;
    }
    void TearDown() override
    {
        // Uninstalls the recorder, which lives on a test's stack, so nothing keeps pointing at it
        // after the test ends.
        InstalaTaviraGeral01(nullptr);
        ServidorFiscal::TearDown();
    }
    // Empties the given tables, so that each case of a loop sees only the rows it loads.
    void Limpa(std::initializer_list<const char *> tabelas)
    {
        for (const char *t : tabelas)
            db.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
    }
};

rtl::TDateTime Momento(const char *iso)
{
    // Qt::ISODate text with no offset is read as local time.
    return rtl::QDateTimeToDateTime(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate));
}

} // namespace

TEST_F(TribCodigos, EncaminhadoresEntregamContextoEArgumentosNaOrdem)
{
    GeralFiscalGravador geral;
    InstalaTaviraGeral01(&geral);
    // The context line every forwarder is expected to send before its own call: company 1/1, a
    // connection, session 7.
    const QString contexto = QStringLiteral("contexto 1/1 conexao 7");
    struct Caso
    {
        std::function<QString()> chama;
        QString chamada, resultado;
    };
    const Caso casos[] = {
        {[&] {
             // RetornaCFO takes no session argument. The library call receives iPvIDSessao, which
             // shows as the trailing 7.
             return QString::number(servidor->RetornaCFO(1, 2, "SP", "S21", 3, 4, "P", "N",
                                                         "87089990", 9, 1.5));
         },
         "CFO 1 2 SP S21 3 4 P N 87089990 9 1.5 7", "5405"},
        {[&] {
             // This variant has no benefit-code argument, so the library sees an empty code, shown
             // as "[]".
             return QString::number(
                 servidor->RetornaCodTributacao(1, 2, "S21", 10, 3, "87089990", 9));
         },
         "CodTrib 1 2 S21 10 [] 3 87089990 9 7", "41"},
        {[&] {
             // The caller's "velho" reaches the library, and the library's code replaces it on
             // return.
             QString benef = QStringLiteral("velho");
             const int r =
                 servidor->RetornaCodTributacaoBenef(1, 2, "S21", 10, benef, 3, "87089990", 9);
             return QStringLiteral("%1 %2").arg(r).arg(benef);
         },
         "CodTrib 1 2 S21 10 [velho] 3 87089990 9 7", "41 SP810001"},
        {[&] {
             double pis = 1, cofins = 2;
             const int r = servidor->PegaCodTributacaoPeca("123", "S", pis, cofins);
             return QStringLiteral("%1 %2 %3").arg(r).arg(pis).arg(cofins);
         },
         "Peca 123 S 1 2 7", "60 90 80"},
        {[&] {
             // Zeroed outputs; the recorder overwrites all fourteen.
             double o[14] = {};
             servidor->CalculaImpostoNFAjuste(10, 5102, 30, 100, true, "S", "N", 1.65, 7.6, 90,
                                              80, o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7],
                                              o[8], o[9], o[10], o[11], o[12], o[13]);
             return QStringLiteral("%1..%2").arg(o[0]).arg(o[13]);
         },
         "Ajuste 10 5102 30 100 T S N 1.65 7.6 90 80 7", "1..14"},
    };
    for (const Caso &c : casos) {
        geral.chamadas.clear();
        const QString r = c.chama();
        // Each call must produce exactly the context update followed by its one fiscal call, with
        // nothing else recorded.
        EXPECT_EQ(geral.chamadas, (QStringList{contexto, c.chamada}));
        EXPECT_EQ(r, c.resultado) << c.chamada.toStdString();
    }
}

TEST_F(TribCodigos, ConsultasDeUmaLinha)
{
    db.load({"insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, CODIGO_CST,"
             " SUBSTITUICAO) values (1, 10, '60', 'S')",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, IPI_VENDA) values (1, 1, 'S')",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, IPI_VENDA) values (1, 2, 'N')",
             "insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, INDICADOR_PRESENCA)"
             " values (1, 1, 50, 2)",
             "insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, INDICADOR_PRESENCA)"
             " values (1, 1, 51, null)"});
    EXPECT_EQ(servidor->RetornaCodigoCST(1, 10), QStringLiteral("60"));
    EXPECT_EQ(servidor->RetornaSubstituicao(1, 10), QStringLiteral("S"));
    // A missing tax-code row, or a row for another company, gives an empty text.
    EXPECT_EQ(servidor->RetornaCodigoCST(1, 11), QString());
    EXPECT_EQ(servidor->RetornaSubstituicao(2, 10), QString());
    EXPECT_TRUE(servidor->ItemTributaIPI(1, 1));
    EXPECT_FALSE(servidor->ItemTributaIPI(1, 2));
    // An item with no stock row counts as not paying IPI.
    EXPECT_FALSE(servidor->ItemTributaIPI(1, 3));
    EXPECT_TRUE(servidor->ExisteIndicadorPresenca(1, 1, 50));
    // A null indicator counts as absent, the same as a contact with no row.
    EXPECT_FALSE(servidor->ExisteIndicadorPresenca(1, 1, 51));
    EXPECT_FALSE(servidor->ExisteIndicadorPresenca(1, 1, 52));
}

// ---- presence indicator and final consumer -----------------------------------------

namespace {

// Bundles the three in/out values of RetornaIndPresEConsFinal, so each case compares them in one
// expectation.
struct Saida
{
    int indPres;
    QString consFinal;
    bool zfm;
    bool operator==(const Saida &) const = default;
};

// Lets gtest print a mismatch as indPres/consFinal/zfm.
std::ostream &operator<<(std::ostream &os, const Saida &s)
{
    return os << s.indPres << '/' << s.consFinal.toStdString() << '/' << s.zfm;
}

// The statements of one contact (company 1, dealership 1, contact 50 of
// customer 10, department 3, form of contact 6).
struct Cenario
{
    // Written into the dealership's sharing flag, which the server also copies into
    // bPvUsarPctAcrescPartilha.
    QString partilha = "N";
    QString departamento;           // IDENTIFICACAO; empty: no department row
    bool dadoAdicional = true;
    // These fields are pasted unquoted into the statements, so they hold SQL literals such as
    // "null", a number or "'N'".
    QString indicador = "null", consumidorNota = "null";
    QString ufEntrega = "RJ", fisjur = "F", zfm = "N";
    QString categoria = "'N'";      // category flag; "sem": the client has no category
    QString indicadorForma = "null";// the contact's own form of contact

    // Always inserts the dealership, the contact, the contact's own form and the customer. The
    // category, department and additional-data rows depend on the fields. With categoria "sem",
    // the customer's CATEGORIA is null and no category row exists; otherwise the customer points
    // to category 1.
    QStringList Comandos() const
    {
        QStringList c{
            QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, USAR_PER_ACRESCIMO_PARTILHA)"
                           " values (1, 1, '%1')").arg(partilha),
            QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE,"
                           " DEPARTAMENTO, FORMA_CONTATO) values (1, 1, 50, 10, 3, 6)"),
            QStringLiteral("insert into CAC_FORMA_CONTATO (EMPRESA, FORMA_CONTATO,"
                           " INDICADOR_PRESENCA) values (1, 6, %1)").arg(indicadorForma),
            QStringLiteral("insert into FAT_CLIENTE (CLIENTE, CATEGORIA, EH_ZONA_FRANCA_MANAUS,"
                           " FISJUR, UF_ENTREGA) values (10, %1, '%2', '%3', '%4')")
                .arg(categoria == "sem" ? "null" : "1", zfm, fisjur, ufEntrega),
        };
        if (categoria != "sem")
            c << QStringLiteral("insert into FAT_CATEGORIA_CLIENTE (CATEGORIA, CONSUMIDOR_FINAL)"
                                " values (1, %1)").arg(categoria);
        if (!departamento.isEmpty())
            c << QStringLiteral("insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO,"
                                " IDENTIFICACAO) values (1, 1, 3, '%1')").arg(departamento);
        if (dadoAdicional)
            c << QStringLiteral("insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO,"
                                " INDICADOR_PRESENCA, CONSUMIDOR_FINAL) values (1, 1, 50, %1, %2)")
                     .arg(indicador, consumidorNota);
        return c;
    }
};

// Default forms of contact by module: vehicles 2, workshop 4, parts 5.
const QStringList kFormasPadrao{
    "insert into CAC_FORMA_CONTATO (EMPRESA, FORMA_CONTATO, INDICADOR_PRESENCA) values (1, 1, 2)",
    "insert into CAC_FORMA_CONTATO (EMPRESA, FORMA_CONTATO, INDICADOR_PRESENCA) values (1, 2, 4)",
    "insert into CAC_FORMA_CONTATO (EMPRESA, FORMA_CONTATO, INDICADOR_PRESENCA) values (1, 3, 5)",
    "insert into VEI_PARAMETRO (EMPRESA, REVENDA, FORMA_CONTATO) values (1, 1, 1)",
    "insert into OFI_PARAMETRO (EMPRESA, REVENDA, FORMA_CONTATO) values (1, 1, 2)",
    "insert into PEC_PARAMETRO (EMPRESA, REVENDA, FORMA_CONTATO) values (1, 1, 3)",
};

} // namespace

TEST_F(TribCodigos, IndicadorDePresencaEConsumidorFinal)
{
    struct Caso
    {
        const char *nome;
        Cenario cenario;
        bool comPadrao;  // the modules' default forms of contact exist
        Saida saida;
    };
    auto com = [](std::function<void(Cenario &)> muda) {
        Cenario c;
        muda(c);
        return c;
    };
    // Every case starts from these caller values, so a 9 or an "X" in an expected output means
    // that value was left untouched.
    const Saida entrada{9, QStringLiteral("X"), false};
    // With sharing on, the indicator is 3 when the delivery state differs from the "SP" passed in,
    // and 1 when it matches. With sharing off it is 1, unless the module defaults exist; then the
    // department picks 2 for V, 4 for O and 5 otherwise. Sharing beats the defaults, and an
    // indicator on the invoice row beats both. Without the additional-data row, the contact's own
    // form decides.
    const Caso casos[] = {
        {"partilha, outro estado", com([](Cenario &c) { c.partilha = "S"; }), false,
         {3, "N", false}},
        {"partilha, mesmo estado", com([](Cenario &c) { c.partilha = "S"; c.ufEntrega = "SP"; }),
         false, {1, "N", false}},
        {"sem partilha nem padrão", com([](Cenario &) {}), false, {1, "N", false}},
        {"sem partilha, padrão das peças", com([](Cenario &) {}), true, {5, "N", false}},
        {"padrão dos veículos", com([](Cenario &c) { c.departamento = "V"; }), true,
         {2, "N", false}},
        {"padrão da oficina", com([](Cenario &c) { c.departamento = "O"; }), true,
         {4, "N", false}},
        {"outro departamento: peças", com([](Cenario &c) { c.departamento = "X"; }), true,
         {5, "N", false}},
        {"partilha vence o padrão", com([](Cenario &c) { c.partilha = "S"; }), true,
         {3, "N", false}},
        {"indicador da nota vence", com([](Cenario &c) { c.indicador = "2"; c.partilha = "S"; }),
         true, {2, "N", false}},
        {"pessoa física N com categoria S",
         com([](Cenario &c) { c.consumidorNota = "'N'"; c.categoria = "'S'"; }), false,
         {1, "S", false}},
        {"pessoa jurídica mantém N",
         com([](Cenario &c) { c.consumidorNota = "'N'"; c.categoria = "'S'"; c.fisjur = "J"; }),
         false, {1, "N", false}},
        {"categoria quando a nota não diz", com([](Cenario &c) { c.categoria = "'S'"; }), false,
         {1, "S", false}},
        {"sem flag nenhum mantém o do chamador", com([](Cenario &c) { c.categoria = "null"; }),
         false, {1, "X", false}},
        {"zona franca", com([](Cenario &c) { c.zfm = "S"; }), false, {1, "N", true}},
        {"cliente sem categoria mantém o que a nota diz",
         com([](Cenario &c) { c.categoria = "sem"; c.indicador = "2"; c.consumidorNota = "'S'"; }),
         true, {2, "S", false}},
        {"sem dado adicional: forma do contato",
         com([](Cenario &c) { c.dadoAdicional = false; c.indicadorForma = "4"; c.categoria = "'S'"; }),
         true, {4, "S", false}},
        {"sem dado adicional nem categoria: padrão",
         com([](Cenario &c) { c.dadoAdicional = false; c.categoria = "sem"; }), true,
         {5, "X", false}},
        {"sem dado adicional nem categoria, partilha: nada muda",
         com([](Cenario &c) { c.dadoAdicional = false; c.categoria = "sem"; c.partilha = "S"; }),
         true, entrada},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Limpa({"GER_REVENDA", "CAC_CONTATO", "CAC_FORMA_CONTATO", "FAT_CLIENTE",
               "FAT_CATEGORIA_CLIENTE", "GER_DEPARTAMENTO", "FAT_DADO_ADICIONAL", "VEI_PARAMETRO",
               "OFI_PARAMETRO", "PEC_PARAMETRO"});
        // The module defaults are appended only for cases that ask for them.
        db.load(c.cenario.Comandos() + (c.comPadrao ? kFormasPadrao : QStringList()));
        Saida s = entrada;
        // Final consumer: an invoice 'N' becomes the category's 'S' for an individual (F) but
        // stays 'N' for a company (J). With no invoice flag the category's flag is taken, and with
        // neither the caller's "X" survives. The Manaus free-zone flag comes from the customer.
        servidor->RetornaIndPresEConsFinal(1, 1, 50, s.indPres, s.consFinal, "SP", s.zfm);
        EXPECT_EQ(s, c.saida);
        // Every case also copies the dealership's sharing flag onto the server object.
        EXPECT_EQ(servidor->bPvUsarPctAcrescPartilha, c.cenario.partilha == "S");
    }
}

TEST_F(TribCodigos, ContatoZeroOuNegativoNaoLeNemMuda)
{
    db.load(Cenario().Comandos());
    servidor->bPvUsarPctAcrescPartilha = true;  // GER_REVENDA says 'N': a read would clear it
    // Both a zero and a negative contact skip the reads: the outputs and the sharing flag keep
    // their values.
    for (int contato : {0, -50}) {
        Saida s{9, QStringLiteral("X"), true};
        servidor->RetornaIndPresEConsFinal(1, 1, contato, s.indPres, s.consFinal, "SP", s.zfm);
        EXPECT_EQ(s, (Saida{9, "X", true}));
        EXPECT_TRUE(servidor->bPvUsarPctAcrescPartilha);
    }
}

// ---- benefit codes and presumed credit ------------------------------------------------

TEST_F(TribCodigos, CodigoDeBeneficioDaBaseReduzida)
{
    // The two parameter rows give, per environment, the moment from which the reduced-base code
    // applies: environment 1 reads the _PROD_ row and environment 2 the _HOM_ row. Customer 11 has
    // a null category; customer 12 has no row.
    db.load({
        "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, CODIGO_CST)"
        " values (1, 51, '51')",
        "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, CODIGO_CST)"
        " values (1, 20, '20')",
        "insert into GER_PARAM_CORINGA (PARAMETRO, VALOR)"
        " values ('NT2019.001_PROD_CBENEFRBC', '2026-01-01 00:00:00')",
        "insert into GER_PARAM_CORINGA (PARAMETRO, VALOR)"
        " values ('NT2019.001_HOM_CBENEFRBC', '2027-01-01 00:00:00')",
        "insert into FAT_CLIENTE (CLIENTE, CATEGORIA, UF_ENTREGA) values (10, 2, 'RJ')",
        "insert into FAT_CLIENTE (CLIENTE, CATEGORIA, UF_ENTREGA) values (11, null, 'RJ')",
    });
    // Placeholders in order: category, tax code, state, then the reduced-base and presumed-credit
    // codes, as SQL literals (quoted text or null).
    const QString ref = QStringLiteral(
        "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, CATEGORIA, CODIGO_TRIBUTACAO,"
        " TIPO_TRANSACAO, UF, COD_BENEF_FISCAL_RBC, COD_BENEF_CREDPRESUMIDO)"
        " values (1, 1, %1, %2, 'S21', '%3', %4, %5)");
    // Covers NCMs 87080000 to 87089999, with origin tax code 1. Placeholders: state, category,
    // destination tax code, then the two codes as SQL literals.
    const QString ncm = QStringLiteral(
        "insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL,"
        " TIPO_TRANSACAO, UF, CATEGORIA, COD_TRIBUTACAO_ORI, COD_TRIBUTACAO_DEST,"
        " COD_BENEF_FISCAL_RBC, COD_BENEF_CREDPRESUMIDO)"
        " values (1, 1, '87080000', '87089999', 'S21', '%1', %2, 1, %3, %4, %5)");
    // Category 2 in SP has codes for tax codes 51 and 20. The RJ row for 51 has null codes, so an
    // RJ lookup falls through to the NCM row for RJ.
    db.load({
        ref.arg(2).arg(51).arg("SP").arg("'SP-RBC'").arg("'SP-CP'"),
        ref.arg(2).arg(51).arg("RJ").arg("null").arg("null"),
        ref.arg(2).arg(20).arg("SP").arg("'SP-RBC20'").arg("'SP-CP20'"),
        ncm.arg("RJ").arg(2).arg(51).arg("'NCM-RBC'").arg("'NCM-CP'"),
        ncm.arg("SP").arg(0).arg(51).arg("'NCM0-RBC'").arg("'NCM0-CP'"),
    });

    struct Caso
    {
        const char *nome;
        int ambiente;
        const char *agora;
        int cliente, tributacao;
        QString ncmItem;
        int indicador;
        QString rbc, credPresumido;
    };
    // The reduced-base code is empty before the environment's start moment and for CST 20, while
    // the presumed credit still comes from the SP row. Indicator 2 looks in the customer's
    // delivery state RJ, and its null codes fall to the NCM row when the item's NCM is in range.
    // An NCM out of range or empty finds nothing. A null category matches category 0, and a
    // customer with no row finds nothing.
    const Caso casos[] = {
        {"CST 20: nada", 1, "2026-06-01T00:00:00", 10, 20, "87081000", 1, "", "SP-CP20"},
        {"data ainda por vir", 1, "2025-12-31T23:59:59", 10, 51, "87081000", 1, "", "SP-CP"},
        {"data passada: referência fiscal", 1, "2026-06-01T00:00:00", 10, 51, "87081000", 1,
         "SP-RBC", "SP-CP"},
        {"homologação lê o seu parâmetro", 2, "2026-06-01T00:00:00", 10, 51, "87081000", 1, "",
         "SP-CP"},
        {"indicador 2: estado de entrega, código nulo cai no NCM", 1, "2026-06-01T00:00:00", 10,
         51, "87081000", 2, "NCM-RBC", "NCM-CP"},
        {"NCM fora da faixa", 1, "2026-06-01T00:00:00", 10, 51, "99999999", 2, "", ""},
        {"sem NCM", 1, "2026-06-01T00:00:00", 10, 51, "", 2, "", ""},
        {"categoria nula é 0", 1, "2026-06-01T00:00:00", 11, 51, "87081000", 0, "NCM0-RBC",
         "NCM0-CP"},
        {"sem cliente: estado vazio", 1, "2026-06-01T00:00:00", 12, 51, "87081000", 0, "", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Selects which of the two parameter rows the reduced-base lookup reads.
        aplicacao.SetNfeAmbiente(c.ambiente);
        // Fixes the time for this iteration only; the previous clock returns when relogio leaves
        // scope.
        rtl::ScopedClock relogio(std::make_shared<rtl::FixedClock>(Momento(c.agora)));
        EXPECT_EQ(servidor->RetornaCodBenefFiscalRBC(1, 1, c.cliente, c.tributacao, "S21", "SP",
                                                     c.ncmItem, c.indicador),
                  c.rbc);
        EXPECT_EQ(servidor->RetornaCodBenefCredPresumido(1, 1, c.cliente, c.tributacao, "S21",
                                                         "SP", c.ncmItem, c.indicador),
                  c.credPresumido);
    }

    // The NCM goes into the statement unquoted: only digits may.
    EXPECT_THROW(servidor->RetornaCodBenefCredPresumido(1, 1, 10, 51, "S21", "SP",
                                                        "8708' or '1'='1", 2),
                 rtl::EConvertError);
    // Texts are quoted: a quote in the transaction type finds nothing.
    EXPECT_EQ(servidor->RetornaCodBenefCredPresumido(1, 1, 10, 51, "S2'1", "SP", "", 1), "");
}

TEST_F(TribCodigos, CreditoPresumido)
{
    db.exec("insert into FAT_ALIQ_EFETIVA (CODFISCAL_OPERACAO, ALIQ_ICMS_EF) values (5102, 7)");
    db.exec("insert into FAT_ALIQ_EFETIVA (CODFISCAL_OPERACAO, ALIQ_ICMS_EF) values (5405, 0)");
    // The credit is the ICMS minus base × effective rate, with the product rounded to cents. For
    // example 1000 × 7 % = 70, so 120 − 70 = 50; and 40 − 23.33 = 16.67. A zero effective rate, a
    // CFOP with no row, a zero base, a zero rate or a negative ICMS give 0 for both outputs.
    struct Caso
    {
        double base, aliquota, icms;
        int cfop;
        double efetiva, credito;
    } casos[] = {
        {1000.00, 12, 120.00, 5102, 7, 50.00},
        {333.33, 12, 40.00, 5102, 7, 16.67},  // 333.33 x 7 % = 23.3331 -> 23.33
        {1000.00, 12, 120.00, 5405, 0, 0},
        {1000.00, 12, 120.00, 6102, 0, 0},
        {0, 12, 120.00, 5102, 0, 0},
        {1000.00, 0, 120.00, 5102, 0, 0},
        {1000.00, 12, -1, 5102, 0, 0},
    };
    for (const Caso &c : casos) {
        // The 99 sentinels show that both outputs are written even when the result is zero.
        double efetiva = 99, credito = 99;
        servidor->CalculaValorCredPresumido(c.base, c.aliquota, c.icms, c.cfop, efetiva, credito);
        EXPECT_DOUBLE_EQ(efetiva, c.efetiva) << c.base << " " << c.cfop;
        // A tolerance, because cent values such as 16.67 are not exact in binary floating point.
        EXPECT_NEAR(credito, c.credito, 1e-9) << c.base << " " << c.cfop;
    }
}
