// Brand checks of the session context on Firebird: the Volkswagen
// serial-revision programme (membership, valid period of each revision and
// the refusal message), the revision a workshop request stands for, and the
// Ford SEIS flag.
#include "conn_fixture.h"

#include "platform/rtl/DateTime.h"

namespace {

// Fixture for every brand test here: each test gets the Firebird connection of ConexaoFirebird
// with the session set to brand "VW" and brand kind "A", and Ficha adds follow-up records for it.
class CacheMarca : public ConexaoFirebird
{
protected:
    // The base set-up runs first, so the brand values below are set on the session it prepares.
    void SetUp() override
    {
        ConexaoFirebird::SetUp();
        aplicacao.SetMarca(QStringLiteral("VW"));
        aplicacao.SetTipoMarca(QStringLiteral("A"));
    }

    // Inserts one OFI_FICHA_SEGUIMENTO row with model year 2024 and edition 1. A null argument
    // becomes SQL null, so callers pass {} for an absent date or flag. Any other value is wrapped
    // in quotes as it stands, so the values passed here hold no apostrophe.
    void Ficha(const QString &chassi, int empresa, const QString &primeiraVenda, const QString &venda,
               const QString &flag, int modelo = 1)
    {
        // For example, "S" becomes 'S', and a default-constructed QString becomes the unquoted
        // word null.
        auto valor = [](const QString &v) { return v.isNull() ? QStringLiteral("null") : "'" + v + "'"; };
        // The chassis and the numbers are filled first. The last arg call then fills %4, %5 and %6
        // with the flag, the first-sale date and the sale date, in that order.
        db.exec(QStringLiteral("insert into OFI_FICHA_SEGUIMENTO (CHASSI, EMPRESA, MODELO, ANO_MODELO, EDICAO, "
                               "PROG_REVISAO_SERIE, DTA_PRIMEIRA_VENDA, DTA_VENDA) values ('%1', %2, %3, 2024, 1, "
                               "%4, %5, %6)")
                    .arg(chassi)
                    .arg(empresa)
                    .arg(modelo)
                    .arg(valor(flag), valor(primeiraVenda), valor(venda)));
    }
};

// ---------------------------------------------------------------------------
// Programme membership
// ---------------------------------------------------------------------------

TEST_F(CacheMarca, VeiculoNoProgramaDeRevisaoSeriada)
{
    // Four vehicles cover the ways into the programme: its own flag, the flag of its model
    // edition, neither of these, and a record of company 4 while the session company is 1.
    Ficha(QStringLiteral("CHASSIPROPRIO"), 1, {}, {}, QStringLiteral("S"), 1);
    Ficha(QStringLiteral("CHASSIEDICAO"), 1, {}, {}, QStringLiteral("N"), 2);
    Ficha(QStringLiteral("CHASSIFORA"), 1, {}, {}, QStringLiteral("N"), 3);
    Ficha(QStringLiteral("CHASSIOUTRAEMP"), 4, {}, {}, QStringLiteral("S"), 1);
    // Model 2 of company 1 is flagged through its edition, so CHASSIEDICAO counts even though its
    // own flag is N. Model 3's edition stays N.
    db.exec(QStringLiteral("insert into VEI_MODELO_EDICAO (EMPRESA, MODELO, ANO_MODELO, EDICAO, PROG_REVISAO_SERIE) "
                           "values (1, 2, 2024, 1, 'S')"));
    db.exec(QStringLiteral("insert into VEI_MODELO_EDICAO (EMPRESA, MODELO, ANO_MODELO, EDICAO, PROG_REVISAO_SERIE) "
                           "values (1, 3, 2024, 1, 'N')"));

    // Project P417 off: not even a flagged vehicle is in the programme.
    EXPECT_FALSE(aplicacao.VeiculoValidaRevisaoSerieVW(QStringLiteral("CHASSIPROPRIO")));

    // Turning on project P417 alone is not enough: RelerParametros_GERProjeto empties the
    // parameter cache, so the next call reads the new row instead of a stored answer.
    db.exec(QStringLiteral("insert into GER_PROJETOS (PROJETO, ATIVO) values ('P417', 'S')"));
    aplicacao.RelerParametros_GERProjeto();
    // Chassis and expected membership. The last chassis carries quotes so the statement has to
    // treat it as a plain value.
    struct
    {
        const char *chassi;
        bool esperado;
    } casos[] = {
        {"CHASSIPROPRIO", true},
        {"CHASSIEDICAO", true},    // flagged through its model edition
        {"CHASSIFORA", false},
        {"CHASSIOUTRAEMP", true},  // the record is not restricted to the company
        {"NAOEXISTE", false},
        {"X' OR '1'='1", false},   // the chassis stays inside its literal
    };
    // A failing case reports its chassis through the streamed message.
    for (const auto &c : casos)
        EXPECT_EQ(aplicacao.VeiculoValidaRevisaoSerieVW(QString::fromLatin1(c.chassi)), c.esperado) << c.chassi;
    // No error-log rows means every statement ran, including the one for the quoted chassis.
    EXPECT_EQ(LinhasLogErro(), 0);
    // The auxiliary dataset is expected to be closed again after the lookups.
    EXPECT_FALSE(conexao->cdsAux->Active());
}

// ---------------------------------------------------------------------------
// Valid period of each revision
// ---------------------------------------------------------------------------

const double DiasPorMes = 30.4375;
// TDateTime counts days, so one millisecond is 1/86400000 of a day. DiasPorMes above is 365.25 /
// 12, the length of an average month.
const double UmMs = 1.0 / 86400000.0;

// One request date, given as a day offset from the base date, with the revision asked for and
// whether it should fall inside its window.
struct CasoPeriodo
{
    const char *nome;
    double dias;  // request date minus base date
    int periodo;
    bool valido;
};

// The expectations set the windows in months after the base: revision 1 from 0 to 15 (15.5 still
// passes), revision 2 from 16 to 30, and revision 3 from 31 to 45. A date one millisecond short of
// 16 months still fails revision 2. A date before the base passes revision 1. Revisions 0 and 4
// never pass.
const CasoPeriodo casosPeriodo[] = {
    {"MesmoDiaPrimeira", 0, 1, true},
    {"QuinzeMesesPrimeira", 15 * DiasPorMes, 1, true},
    {"QuinzeMesesSegunda", 15 * DiasPorMes, 2, false},
    {"QuinzeMesesEMeioAindaQuinze", 15.5 * DiasPorMes, 2, false},
    {"QuinzeMesesEMeioPrimeira", 15.5 * DiasPorMes, 1, true},
    {"DezesseisMesesMenosUmMs", 16 * DiasPorMes - UmMs, 2, false},
    {"DezesseisMesesSegunda", 16 * DiasPorMes, 2, true},
    {"DezesseisMesesPrimeira", 16 * DiasPorMes, 1, false},
    {"TrintaMesesSegunda", 30 * DiasPorMes, 2, true},
    {"TrintaMesesTerceira", 30 * DiasPorMes, 3, false},
    {"TrintaEUmMesesTerceira", 31 * DiasPorMes, 3, true},
    {"QuarentaECincoMesesTerceira", 45 * DiasPorMes, 3, true},
    {"QuarentaESeisMesesTerceira", 46 * DiasPorMes, 3, false},
    {"AntesDaVendaContaAoContrario", -5 * DiasPorMes, 1, true},
    {"PeriodoQuatro", 40 * DiasPorMes, 4, false},
    {"PeriodoZero", 0, 0, false},
};

// Runs JanelaDaRevisao once per casosPeriodo row, on the CacheMarca set-up.
class CacheMarcaPeriodo : public CacheMarca, public ::testing::WithParamInterface<CasoPeriodo>
{
};

TEST_P(CacheMarcaPeriodo, JanelaDaRevisao)
{
    const CasoPeriodo &c = GetParam();
    // The base equals the first-sale date given to Ficha. The earlier sale date is ignored when a
    // first-sale date is present.
    const TDateTime base = rtl::EncodeDate(2024, 1, 10);
    Ficha(QStringLiteral("9BW0001"), 1, QStringLiteral("2024-01-10"), QStringLiteral("2023-12-01"),
          QStringLiteral("S"));
    // For example, QuinzeMesesEMeioPrimeira asks about revision 1 at base + 15.5 × 30.4375 ≈ 471.8
    // days, which must still be valid.
    EXPECT_EQ(aplicacao.PeriodoValidoRevisaoSerieVW(QStringLiteral("9BW0001"), c.periodo, base + c.dias), c.valido);
}

// Each case is named after its nome field, so the names must be unique and usable as test names.
INSTANTIATE_TEST_SUITE_P(Casos, CacheMarcaPeriodo, ::testing::ValuesIn(casosPeriodo),
                         [](const auto &i) { return std::string(i.param.nome); });

TEST_F(CacheMarca, DataBaseEDataDaSolicitacao)
{
    // Without a first-sale date the sale date is the base.
    Ficha(QStringLiteral("SOVENDA"), 1, {}, QStringLiteral("2024-01-10"), QStringLiteral("S"));
    // With only a sale date, that date is the base: 16 months later is revision 2, not revision 1.
    const TDateTime base = rtl::EncodeDate(2024, 1, 10);
    EXPECT_TRUE(aplicacao.PeriodoValidoRevisaoSerieVW(QStringLiteral("SOVENDA"), 2, base + 16 * DiasPorMes));
    EXPECT_FALSE(aplicacao.PeriodoValidoRevisaoSerieVW(QStringLiteral("SOVENDA"), 1, base + 16 * DiasPorMes));

    // A request date of zero takes the processing date.
    aplicacao.SetDataProcessamento(base + 16 * DiasPorMes);
    // A request date of 0 is taken from the processing date set just above.
    EXPECT_TRUE(aplicacao.PeriodoValidoRevisaoSerieVW(QStringLiteral("SOVENDA"), 2, 0));
    aplicacao.SetDataProcessamento(base + 3);
    EXPECT_TRUE(aplicacao.PeriodoValidoRevisaoSerieVW(QStringLiteral("SOVENDA"), 1, 0));

    // The follow-up record of another company is not the current one's: the
    // base is day zero, far more than 45 months away.
    aplicacao.SetEmpresa(4);
    // Company 4 has no follow-up record for this chassis, so even 3 days after the real base,
    // revision 3 fails.
    EXPECT_FALSE(aplicacao.PeriodoValidoRevisaoSerieVW(QStringLiteral("SOVENDA"), 3, base + 3));
    // The auxiliary dataset is closed after each lookup.
    EXPECT_FALSE(conexao->cdsAux->Active());
}

// A revision number and the refusal text expected for it. The text is empty for revisions outside
// 1 to 3.
struct CasoMensagem
{
    const char *nome;
    int periodo;
    const char *esperado;
};

// Base 31/01/2024: calendar months clip the day to the end of shorter months.
const CasoMensagem casosMensagem[] = {
    {"Primeira", 1, "Data da 1º revisão não está dentro do período valido de 31/01/2024 a 30/04/2025"},
    {"Segunda", 2, "Data da 2º revisão não está dentro do período valido de 30/04/2025 a 31/07/2026"},
    {"Terceira", 3, "Data da 3º revisão não está dentro do período valido de 31/07/2026 a 31/10/2027"},
    {"Quarta", 4, ""},
    {"Zero", 0, ""},
};

// Runs MensagemDePeriodoInvalido once per casosMensagem row. The expected periods end 15, 30 and
// 45 months after the base, clipped to the last day of the month.
class CacheMarcaMensagem : public CacheMarca, public ::testing::WithParamInterface<CasoMensagem>
{
};

TEST_P(CacheMarcaMensagem, MensagemDePeriodoInvalido)
{
    const CasoMensagem &c = GetParam();
    // The first-sale date is the base of the messages. The earlier sale date plays no part.
    Ficha(QStringLiteral("9BW0002"), 1, QStringLiteral("2024-01-31"), QStringLiteral("2023-05-05"),
          QStringLiteral("S"));
    // The expected text is read as UTF-8 because it holds º and accented letters.
    EXPECT_EQ(aplicacao.RetornaMsgPeriodoInvalidoRevisaoSerieVW(QStringLiteral("9BW0002"), c.periodo),
              QString::fromUtf8(c.esperado));
}

INSTANTIATE_TEST_SUITE_P(Casos, CacheMarcaMensagem, ::testing::ValuesIn(casosMensagem),
                         [](const auto &i) { return std::string(i.param.nome); });

// ---------------------------------------------------------------------------
// Revision of a workshop request
// ---------------------------------------------------------------------------

TEST_F(CacheMarca, RevisaoDaSolicitacao)
{
    // Requests of contact 100 in company 1, dealership 2. The numbers are spaced so that "previous
    // request" means the number just below.
    const struct
    {
        int numero;
        const char *descricao;
    } linhas[] = {
        {10, "PRIMEIRA REVISAO"},  {11, "SEGUNDA REVISAO"},        {12, "COMPONENTES DA REVISAO"},
        {13, "Primeira Revisao"},  {14, "TERCEIRA REVISAO"},       {15, "COMPONENTES DA REVISAO"},
        {16, "COMPONENTES DA REVISAO"}, {20, "COMPONENTES DA REVISAO"}, {30, "LAVAGEM"},
    };
    // None of the descriptions holds an apostrophe, so quoting them by hand is enough.
    for (const auto &l : linhas)
        db.exec(QStringLiteral("insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, "
                               "DES_SOLICITACAO) values (1, 2, 100, %1, '%2')")
                    .arg(l.numero)
                    .arg(QString::fromLatin1(l.descricao)));
    // The same request of another dealership is not read.
    db.exec(QStringLiteral("insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, "
                           "DES_SOLICITACAO) values (1, 3, 100, 99, 'PRIMEIRA REVISAO')"));

    // Only upper-case revision names count. "COMPONENTES DA REVISAO" takes the revision of the
    // request numbered one below it: 12 takes 11's revision 2, and 15 takes 14's revision 3. It
    // gets 0 when that request is itself components (16) or does not exist (20, since 19 is
    // absent).
    const struct
    {
        int solicitacao;
        int revisao;
    } casos[] = {
        {10, 1}, {11, 2}, {14, 3},
        {12, 2},  // components: the revision of request 11
        {15, 3},  // components: the revision of request 14
        {16, 0},  // components after components
        {20, 0},  // components without a previous request
        {13, 0},  // mixed case is not a revision name
        {30, 0}, {99, 0},
    };
    // Request 99 exists only for dealership 3, so the session's dealership 2 finds nothing and
    // gets 0.
    for (const auto &c : casos)
        EXPECT_EQ(aplicacao.RetornaFaixaSolicitacaoRevisaoVW(100, c.solicitacao), c.revisao) << c.solicitacao;
    // Contact 101 has no requests at all.
    EXPECT_EQ(aplicacao.RetornaFaixaSolicitacaoRevisaoVW(101, 10), 0);
    EXPECT_EQ(LinhasLogErro(), 0);
}

// ---------------------------------------------------------------------------
// Ford SEIS
// ---------------------------------------------------------------------------

TEST_F(CacheMarca, FordSEIS)
{
    // No row.
    EXPECT_FALSE(aplicacao.VerificaFordSEIS());

    // UTILIZA_FORDSEIS values written straight into the statement: null and 'N' read as off, while
    // 'S' and any other value such as 'X' read as on.
    const struct
    {
        const char *valor;
        bool esperado;
    } casos[] = {{"null", false}, {"'N'", false}, {"'S'", true}, {"'X'", true}};
    for (const auto &c : casos) {
        // Emptying the table first leaves exactly one row for the call that follows.
        db.exec(QStringLiteral("delete from FOR_PARAMETRO"));
        db.exec(QStringLiteral("insert into FOR_PARAMETRO (EMPRESA, REVENDA, UTILIZA_FORDSEIS) values (1, 2, %1)")
                    .arg(QString::fromLatin1(c.valor)));
        EXPECT_EQ(aplicacao.VerificaFordSEIS(), c.esperado) << c.valor;
    }
    // Another dealership's row does not count.
    aplicacao.SetRevenda(3);
    // The 'X' row of dealership 2 is still there, but the session's dealership 3 has no row, so
    // the answer is False.
    EXPECT_FALSE(aplicacao.VerificaFordSEIS());
    EXPECT_FALSE(conexao->cdsAux->Active());
}

} // namespace
