// Parameter cache of the session context on Firebird: the cache cell and its
// 900-second trust window on an injected clock, the feature-project switch
// (statement per database kind, row matching against the session), the cached
// workshop parameter and the once-per-process accounting flag.
#include "conn_fixture.h"

#include "framework/UAplicacaoCache.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"

#include <memory>

namespace {

// Fixed start instant for the injected clocks, so the elapsed time in each test is exact.
const TDateTime Inicio = rtl::EncodeDateTime(2026, 3, 10, 8, 0, 0, 0);

// ---------------------------------------------------------------------------
// The cell
// ---------------------------------------------------------------------------

TEST(CacheCelula, NasceVencidaEGuardaTextoOuBooleano)
{
    // FixedClock stays at Inicio until advanced. ScopedClock installs it as the clock for this
    // test's scope.
    auto relogio = std::make_shared<rtl::FixedClock>(Inicio);
    rtl::ScopedClock uso(relogio);

    // Novo returns a fresh cell through a shared_ptr.
    auto celula = TDataStore::Novo();
    EXPECT_EQ(celula->GetDataAsString(), QString());
    EXPECT_FALSE(celula->GetDataAsBoolean());
    // A new cell is stamped 480 hours (1,728,000,000 ms) before now, far outside the trust window,
    // so it is stale from the start.
    EXPECT_EQ(rtl::MilliSecondsBetween(celula->LastChange(), Inicio), qint64(480) * 3600 * 1000);
    EXPECT_FALSE(CelulaValida(*celula));

    relogio->Advance(5000);
    // SetData returns the same cell as an IDataStore pointer, not a copy.
    std::shared_ptr<IDataStore> mesma = celula->SetData(true);
    EXPECT_EQ(mesma.get(), static_cast<IDataStore *>(celula.get()));
    // A boolean is stored as the text "T" or "F".
    EXPECT_EQ(celula->GetDataAsString(), QStringLiteral("T"));
    EXPECT_TRUE(celula->GetDataAsBoolean());
    // Storing a value stamps LastChange with the current clock time, which makes the cell valid
    // again.
    EXPECT_DOUBLE_EQ(celula->LastChange(), relogio->Now());
    EXPECT_TRUE(CelulaValida(*celula));

    celula->SetData(false);
    EXPECT_EQ(celula->GetDataAsString(), QStringLiteral("F"));
    EXPECT_FALSE(celula->GetDataAsBoolean());

    // Only the text "T" reads as true.
    celula->SetData(QStringLiteral("S"));
    // "S" is not "T", so it reads as False.
    EXPECT_FALSE(celula->GetDataAsBoolean());
    celula->SetData(QStringLiteral("T"));
    EXPECT_TRUE(celula->GetDataAsBoolean());
}

// Milliseconds elapsed after a value is stored, and whether the cell must still be valid.
struct CasoJanela
{
    const char *nome;
    int milissegundos;
    bool valida;
};

// The window is inclusive: exactly 900,000 ms is still valid, and one millisecond more is not.
const CasoJanela casosJanela[] = {
    {"Imediata", 0, true},
    {"Segundos899", 899000, true},
    {"ExatosNovecentos", 900000, true},
    {"UmMilissegundoDepois", 900001, false},
    {"Segundos901", 901000, false},
};

// Runs CelulaConfiavelPorNovecentosSegundos once per casosJanela row.
class CacheJanela : public ::testing::TestWithParam<CasoJanela>
{
};

TEST_P(CacheJanela, CelulaConfiavelPorNovecentosSegundos)
{
    auto relogio = std::make_shared<rtl::FixedClock>(Inicio);
    rtl::ScopedClock uso(relogio);
    auto celula = TDataStore::Novo();
    // Storing a value restarts the window at the clock's current time.
    celula->SetData(true);
    relogio->Advance(GetParam().milissegundos);
    EXPECT_EQ(CelulaValida(*celula), GetParam().valida);
}

// Each case is named after its nome field.
INSTANTIATE_TEST_SUITE_P(Casos, CacheJanela, ::testing::ValuesIn(casosJanela),
                         [](const auto &i) { return std::string(i.param.nome); });

// ---------------------------------------------------------------------------
// Statement of the switch
// ---------------------------------------------------------------------------

struct CasoSQL
{
    // Name of the case, used as the test name.
    const char *nome;
    // Database kind: INTERBASE, ORACLE or SQLSERVER in the cases.
    const char *banco;
    const char *projeto;
    const char *marca;
    // When true, the statement has no brand condition.
    bool todasMarcas;
    // When true, only situation 'L' is accepted; otherwise 'H' and 'L' are.
    bool liberado;
    // When true, the short form is built, with only PROJETO and ATIVO.
    bool forca;
    const char *esperado;
};

// The brand is trimmed and compared wrapped in commas against the column, also wrapped in commas,
// using POSITION, INSTR or CHARINDEX depending on the database kind. For example, ",VW," is found
// in ",FORD,VW," but not in ",VWC,". Apostrophes in the project and the brand are doubled: P'1
// becomes 'P''1'.
const CasoSQL casosSQL[] = {
    {"ForcaValidacaoParaNoPrimeiroPasso", "INTERBASE", "P417", "VW", false, false, true,
     "SELECT USUARIO, EMPRESA_REVENDA, TIPO_MARCA, MARCA, SITUACAO, DESCRICAO FROM GER_PROJETOS WHERE"
     "      PROJETO = 'P417' AND ATIVO   = 'S' "},
    {"FirebirdPosition", "INTERBASE", "P639", " VW ", false, false, false,
     "SELECT USUARIO, EMPRESA_REVENDA, TIPO_MARCA, MARCA, SITUACAO, DESCRICAO FROM GER_PROJETOS WHERE"
     "      PROJETO = 'P639' AND ATIVO   = 'S'  AND TIPO = 'P'  AND (POSITION(',VW,' IN ',' || MARCA || "
     "',') > 0) AND SITUACAO IN('H','L')"},
    {"OracleInstr", "ORACLE", "P639", "VW", false, true, false,
     "SELECT USUARIO, EMPRESA_REVENDA, TIPO_MARCA, MARCA, SITUACAO, DESCRICAO FROM GER_PROJETOS WHERE"
     "      PROJETO = 'P639' AND ATIVO   = 'S'  AND TIPO = 'P'  AND (INSTR(',' || MARCA || ',', ',VW,') "
     "> 0) AND SITUACAO IN('L')"},
    {"SqlServerCharindex", "SQLSERVER", "P639", "VW", false, false, false,
     "SELECT USUARIO, EMPRESA_REVENDA, TIPO_MARCA, MARCA, SITUACAO, DESCRICAO FROM GER_PROJETOS WHERE"
     "      PROJETO = 'P639' AND ATIVO   = 'S'  AND TIPO = 'P'  AND (CHARINDEX(',VW,', ',' + MARCA + ',') "
     "> 0) AND SITUACAO IN('H','L')"},
    {"TodasAsMarcasSemCondicao", "INTERBASE", "P639", "VW", true, false, false,
     "SELECT USUARIO, EMPRESA_REVENDA, TIPO_MARCA, MARCA, SITUACAO, DESCRICAO FROM GER_PROJETOS WHERE"
     "      PROJETO = 'P639' AND ATIVO   = 'S'  AND TIPO = 'P'  AND SITUACAO IN('H','L')"},
    {"AspasDobradas", "INTERBASE", "P'1", "O'B", false, false, false,
     "SELECT USUARIO, EMPRESA_REVENDA, TIPO_MARCA, MARCA, SITUACAO, DESCRICAO FROM GER_PROJETOS WHERE"
     "      PROJETO = 'P''1' AND ATIVO   = 'S'  AND TIPO = 'P'  AND (POSITION(',O''B,' IN ',' || MARCA || "
     "',') > 0) AND SITUACAO IN('H','L')"},
};

// Runs TextoPorBanco once per casosSQL row.
class CacheSQLProjeto : public ::testing::TestWithParam<CasoSQL>
{
};

TEST_P(CacheSQLProjeto, TextoPorBanco)
{
    const CasoSQL &c = GetParam();
    // Arguments are passed in this order: project, all-brands flag, liberado, type "P", forca,
    // database kind, brand.
    EXPECT_EQ(MontaSQLProjeto(QString::fromUtf8(c.projeto), c.todasMarcas, c.liberado, QStringLiteral("P"),
                              c.forca, QString::fromLatin1(c.banco), QString::fromUtf8(c.marca)),
              QString::fromUtf8(c.esperado));
}

// Each case is named after its nome field.
INSTANTIATE_TEST_SUITE_P(Casos, CacheSQLProjeto, ::testing::ValuesIn(casosSQL),
                         [](const auto &i) { return std::string(i.param.nome); });

// ---------------------------------------------------------------------------
// The switch on Firebird
// ---------------------------------------------------------------------------

class CacheProjeto : public ConexaoFirebird
{
protected:
    // Same session as CacheMarca: brand "VW", brand kind "A", on top of the base set-up.
    void SetUp() override
    {
        ConexaoFirebird::SetUp();
        aplicacao.SetMarca(QStringLiteral("VW"));
        aplicacao.SetTipoMarca(QStringLiteral("A"));
    }

    // Inserts one GER_PROJETOS row. By default it is released ('L'), of type 'P' and active ('S'),
    // so each test only names the columns it varies.
    void Projeto(const QString &projeto, const QString &usuario, const QString &empRev,
                 const QString &tipoMarca, const QString &marca, const QString &situacao = QStringLiteral("L"),
                 const QString &tipo = QStringLiteral("P"), const QString &ativo = QStringLiteral("S"))
    {
        auto texto = [](const QString &v) {
            // Unlike Ficha, apostrophes are doubled here, so "O'B" is stored as O'B.
            return v.isNull() ? QStringLiteral("null") : QLatin1Char('\'') + QString(v).replace(u'\'', QStringLiteral("''")) + QLatin1Char('\'');
        };
        db.exec(QStringLiteral("insert into GER_PROJETOS (PROJETO, ATIVO, SITUACAO, TIPO, USUARIO, "
                               "EMPRESA_REVENDA, TIPO_MARCA, MARCA) values (%1, %2, %3, %4, %5, %6, %7, %8)")
                    .arg(texto(projeto), texto(ativo), texto(situacao), texto(tipo), texto(usuario),
                         texto(empRev), texto(tipoMarca), texto(marca)));
    }
};

// One project row, the session it is checked against, and the call to make. A nullptr in the row
// fields becomes a null column.
struct CasoProjeto
{
    const char *nome;
    // the row (nullptr = null column)
    const char *usuario;
    const char *empRev;
    const char *tipoMarca;
    const char *marca;
    const char *situacao;
    const char *tipo;
    const char *ativo;
    // the session
    int usuarioSessao;
    // The session company and dealership are matched against "company.dealership" items in the
    // row, such as 1.2.
    int empresa;
    int revenda;
    const char *tipoMarcaSessao;
    const char *marcaSessao;
    // the call
    bool forca;
    bool liberado;
    bool esperado;
};

// Session default: user 5, company 1, dealership 2, kind "A", brand "VW".
const CasoProjeto casosProjeto[] = {
    {"TudoVazioAtivoParaTodos", nullptr, nullptr, nullptr, "VW", "L", "P", "S", 5, 1, 2, "A", "VW", false, false, true},
    {"ColunasEmBrancoNaoFiltram", " ", "  ", " ", "VW", "H", "P", "S", 5, 1, 2, "A", "VW", false, false, true},
    {"UsuarioNaLista", "12,15", nullptr, nullptr, "VW", "L", "P", "S", 15, 1, 2, "A", "VW", false, false, true},
    {"UsuarioComoTrechoDaLista", "12,15", nullptr, nullptr, "VW", "L", "P", "S", 5, 1, 2, "A", "VW", false, false, true},
    {"UsuarioForaDaLista", "12,15", nullptr, nullptr, "VW", "L", "P", "S", 3, 1, 2, "A", "VW", false, false, false},
    {"UsuarioZeroSemDigitoZero", "12,15", nullptr, nullptr, "VW", "L", "P", "S", 0, 1, 2, "A", "VW", false, false, false},
    {"UsuarioZeroComDigitoZero", "10", nullptr, nullptr, "VW", "L", "P", "S", 0, 1, 2, "A", "VW", false, false, true},
    {"EmpresaRevendaNaLista", nullptr, "1.1,1.2", nullptr, "VW", "L", "P", "S", 5, 1, 2, "A", "VW", false, false, true},
    {"EmpresaRevendaEntreAspas", nullptr, "\"1.2\"", nullptr, "VW", "L", "P", "S", 5, 1, 2, "A", "VW", false, false, true},
    {"EmpresaRevendaForaDaLista", nullptr, "1.1,1.3", nullptr, "VW", "L", "P", "S", 5, 1, 2, "A", "VW", false, false, false},
    {"PontoLiteralNaoCuringa", nullptr, "1x2", nullptr, "VW", "L", "P", "S", 5, 1, 2, "A", "VW", false, false, false},
    {"TipoMarcaIgual", nullptr, nullptr, "A", "VW", "L", "P", "S", 5, 1, 2, "A", "VW", false, false, true},
    {"TipoMarcaDiferente", nullptr, nullptr, "C", "VW", "L", "P", "S", 5, 1, 2, "A", "VW", false, false, false},
    {"TipoMarcaXQualquerTipo", nullptr, nullptr, "X", "VW", "L", "P", "S", 5, 1, 2, "C", "VW", false, false, true},
    {"TipoMarcaVaziaNaSessaoPassa", nullptr, nullptr, "C", "VW", "L", "P", "S", 5, 1, 2, "", "VW", false, false, true},
    {"TipoMarcaDaSessaoSemCuringa", nullptr, nullptr, "C", nullptr, "L", "P", "S", 5, 1, 2, ".", "VW", true, false, false},
    {"MarcaNaLista", nullptr, nullptr, nullptr, "FORD,VW", "L", "P", "S", 5, 1, 2, "A", "VW", false, false, true},
    {"MarcaForaDaLista", nullptr, nullptr, nullptr, "FORD,VW", "L", "P", "S", 5, 1, 2, "A", "FIAT", false, false, false},
    {"MarcaTrechoNaoPassaNoFiltro", nullptr, nullptr, nullptr, "VWC", "L", "P", "S", 5, 1, 2, "A", "VW", false, false, false},
    {"MarcaDaSessaoSemCuringa", nullptr, nullptr, nullptr, "VXW", "L", "P", "S", 5, 1, 2, "A", "V.W", true, false, false},
    {"MarcaComAspa", nullptr, nullptr, nullptr, "O'B", "L", "P", "S", 5, 1, 2, "A", "O'B", false, false, true},
    {"SituacaoHomologacaoSoSemLiberado", nullptr, nullptr, nullptr, "VW", "H", "P", "S", 5, 1, 2, "A", "VW", false, true, false},
    {"SituacaoLiberadaComLiberado", nullptr, nullptr, nullptr, "VW", "L", "P", "S", 5, 1, 2, "A", "VW", false, true, true},
    {"OutroTipo", nullptr, nullptr, nullptr, "VW", "L", "O", "S", 5, 1, 2, "A", "VW", false, false, false},
    {"Inativo", nullptr, nullptr, nullptr, "VW", "L", "P", "N", 5, 1, 2, "A", "VW", false, false, false},
    // The short form leaves TIPO, MARCA and SITUACAO out of the statement but
    // the row matcher still checks the brand of the row.
    {"FormaCurtaIgnoraTipoESituacao", nullptr, nullptr, nullptr, "VW", "X", "O", "S", 5, 1, 2, "A", "VW", true, false, true},
    {"FormaCurtaConfereMarca", nullptr, nullptr, nullptr, "FORD", "L", "P", "S", 5, 1, 2, "A", "VW", true, false, false},
};

// Runs RegistroConfereComSessao once per casosProjeto row. As the cases show, the user list
// matches as text (user 5 passes "12,15", and user 0 passes "10" but not "12,15"), a dot is
// literal, a row kind "X" or an empty session kind passes, and blank columns do not filter.
class CacheProjetoCaso : public CacheProjeto, public ::testing::WithParamInterface<CasoProjeto>
{
};

// Turns nullptr into a null QString, which Projeto writes as SQL null.
QString Texto(const char *v) { return v ? QString::fromUtf8(v) : QString(); }

TEST_P(CacheProjetoCaso, RegistroConfereComSessao)
{
    const CasoProjeto &c = GetParam();
    Projeto(QStringLiteral("P100"), Texto(c.usuario), Texto(c.empRev), Texto(c.tipoMarca), Texto(c.marca),
            Texto(c.situacao), Texto(c.tipo), Texto(c.ativo));
    aplicacao.SetUsuario(c.usuarioSessao);
    aplicacao.SetEmpresa(c.empresa);
    aplicacao.SetRevenda(c.revenda);
    aplicacao.SetTipoMarca(QString::fromUtf8(c.tipoMarcaSessao));
    aplicacao.SetMarca(QString::fromUtf8(c.marcaSessao));

    // The plain call passes an empty procedure name and the case's liberado flag.
    const bool resposta = c.forca ? aplicacao.ProjetoAtivo_GerProjetos(QStringLiteral("P100"))
                                  : aplicacao.ProjetoAtivo_GerProjeto(QStringLiteral("P100"), QString(), false,
                                                                      c.liberado, QStringLiteral("P"), false);
    EXPECT_EQ(resposta, c.esperado);
    // A failing statement would have logged a row: every case runs on Firebird.
    EXPECT_EQ(LinhasLogErro(), 0);
}

INSTANTIATE_TEST_SUITE_P(Casos, CacheProjetoCaso, ::testing::ValuesIn(casosProjeto),
                         [](const auto &i) { return std::string(i.param.nome); });

TEST_F(CacheProjeto, PrimeiraChamadaLeEConfiaNovecentosSegundos)
{
    auto relogio = std::make_shared<rtl::FixedClock>(Inicio);
    rtl::ScopedClock uso(relogio);

    // A new cell is stale: the first call reads the database at once.
    Projeto(QStringLiteral("P639"), {}, {}, {}, QStringLiteral("VW"));
    // A fresh cell is stale, so this first call queries the table, finds the VW row and stores
    // True under P639 and this procedure name.
    EXPECT_TRUE(aplicacao.ProjetoAtivo_GerProjeto(QStringLiteral("P639"), QStringLiteral("ProjetoGarRecallAtivo"),
                                                  false, false, QStringLiteral("P"), false));

    // Within the window the answer comes from the cache, whatever changed in
    // the table or the session.
    db.exec(QStringLiteral("delete from GER_PROJETOS"));
    aplicacao.SetEmpresa(7);
    aplicacao.SetMarca(QStringLiteral("FIAT"));
    relogio->Advance(899000);
    // The row is gone, the session has changed and the flags differ, yet the stored True is
    // returned, because only 899 s have passed.
    EXPECT_TRUE(aplicacao.ProjetoAtivo_GerProjeto(QStringLiteral("P639"), QStringLiteral("ProjetoGarRecallAtivo"),
                                                  true, true, QStringLiteral("Q"), false));

    // Another procedure name is another cell: read now.
    EXPECT_FALSE(aplicacao.ProjetoAtivo_GerProjeto(QStringLiteral("P639"), QString(), false, false,
                                                   QStringLiteral("P"), false));

    // 901 seconds after the stored answer it is read again.
    relogio->Advance(2000);
    // 899 + 2 = 901 s after the stored answer, just past the 900 s window, so the table is queried
    // again and, being empty, gives False.
    EXPECT_FALSE(aplicacao.ProjetoAtivo_GerProjeto(QStringLiteral("P639"), QStringLiteral("ProjetoGarRecallAtivo"),
                                                   false, false, QStringLiteral("P"), false));

    // Emptying the cache makes the next call read again at once.
    Projeto(QStringLiteral("P639"), {}, {}, {}, QStringLiteral("FIAT"));
    // The FIAT row now matches the session brand, but the False stored 2 s earlier is still
    // trusted.
    EXPECT_FALSE(aplicacao.ProjetoAtivo_GerProjeto(QStringLiteral("P639"), QString(), false, false,
                                                   QStringLiteral("P"), false));
    aplicacao.RelerParametros_GERProjeto();
    // Rereading the parameters leaves the cache empty, so the call below queries the table, finds
    // the FIAT row and returns True.
    EXPECT_TRUE(CacheParametros().isEmpty());
    EXPECT_TRUE(aplicacao.ProjetoAtivo_GerProjeto(QStringLiteral("P639"), QString(), false, false,
                                                  QStringLiteral("P"), false));
}

TEST_F(CacheProjeto, ConsultaQueFalhaRespondeFalsoSemGuardar)
{
    // INSTR does not exist on Firebird: the statement of the Oracle kind fails
    // on this engine, the connection module records it and the switch answers
    // False without storing it, so that the next call asks again.
    Projeto(QStringLiteral("P649"), {}, {}, {}, QStringLiteral("VW"));
    // With the ORACLE kind the statement uses INSTR, which fails on Firebird. The error is
    // recorded on the connection and the switch answers False.
    aplicacao.SetBancoDados(QStringLiteral("ORACLE"));
    EXPECT_FALSE(aplicacao.UtilizaGrupoEconomico());
    EXPECT_FALSE(conexao->GetMensagemErro().isEmpty());

    aplicacao.SetBancoDados(QStringLiteral("INTERBASE"));
    // The failed answer was not stored, so the INTERBASE statement now runs and finds the P649
    // row.
    EXPECT_TRUE(aplicacao.UtilizaGrupoEconomico());
}

TEST_F(CacheProjeto, SomenteOPrimeiroRegistroConta)
{
    // Two active rows: the first one returned decides. The engine returns
    // the rows of a small unindexed table in insertion order.
    Projeto(QStringLiteral("P027"), QStringLiteral("99"), {}, {}, QStringLiteral("VW"));
    // The first row lists only user 99, which excludes session user 5. The second row would pass,
    // but it is never considered.
    Projeto(QStringLiteral("P027"), {}, {}, {}, QStringLiteral("VW"));
    EXPECT_FALSE(aplicacao.UtilizaServiceBoxPSA());
}

// A project to check, whether to create its row, and the XML log name expected afterwards.
struct CasoStatus
{
    const char *nome;
    const char *projeto;
    bool ativo;
    const char *log;
};

// Only an active P537 gives the _RWIL name. Every other case gives the plain name.
const CasoStatus casosStatus[] = {
    {"P537Ativo", "P537", true, "ILS_PPSVW_XML_RWIL"},
    {"P537Inativo", "P537", false, "ILS_PPSVW_XML"},
    {"OutroProjetoAtivo", "P538", true, "ILS_PPSVW_XML"},
};

class CacheStatus : public CacheProjeto, public ::testing::WithParamInterface<CasoStatus>
{
};

TEST_P(CacheStatus, NomeDoLogPPSo)
{
    const CasoStatus &c = GetParam();
    // An inactive case simply gets no row.
    if (c.ativo)
        Projeto(QString::fromLatin1(c.projeto), {}, {}, {}, {});
    // The earlier name is set so that each case shows the call overwriting it, even when the
    // project is inactive.
    aplicacao.SetNomeLogXMLPPSo(QStringLiteral("anterior"));
    EXPECT_EQ(aplicacao.ProjetoAtivo_StatusGerProjetos(QString::fromLatin1(c.projeto)), c.ativo);
    EXPECT_EQ(aplicacao.NomeLogXMLPPSo(), QString::fromLatin1(c.log));
}

INSTANTIATE_TEST_SUITE_P(Casos, CacheStatus, ::testing::ValuesIn(casosStatus),
                         [](const auto &i) { return std::string(i.param.nome); });

// ---------------------------------------------------------------------------
// Single parameters
// ---------------------------------------------------------------------------

TEST_F(CacheProjeto, ParametroDaOficinaNoGrupoPGER)
{
    auto relogio = std::make_shared<rtl::FixedClock>(Inicio);
    rtl::ScopedClock uso(relogio);

    // No row: False, stored like any answer.
    EXPECT_FALSE(aplicacao.ParOfi_UtilizaGarRecall());
    // The answer is stored under the PGER group, with the method name as its key.
    ASSERT_TRUE(CacheParametros().contains(QStringLiteral("PGER")));
    EXPECT_TRUE(CacheParametros()[QStringLiteral("PGER")].contains(QStringLiteral("ParOfi_UtilizaGarRecall")));

    db.exec(QStringLiteral("insert into OFI_PARAMETRO (EMPRESA, REVENDA, UTILIZA_GAR_RECALL) values (1, 2, 'S')"));
    relogio->Advance(600000);
    // 600 s after the stored False the new row is not yet seen.
    EXPECT_FALSE(aplicacao.ParOfi_UtilizaGarRecall());
    relogio->Advance(301000);
    // 600 + 301 = 901 s is past the window, so the table is read again and the row gives True.
    EXPECT_TRUE(aplicacao.ParOfi_UtilizaGarRecall());
}

TEST_F(CacheProjeto, GarantiaRemessaPedeProjetoEParametro)
{
    // No project row and no parameter row: False.
    EXPECT_FALSE(aplicacao.UtilizaGarantiaRemessaPertencenteTerceiro());

    // Emptying the cache between steps keeps the False stored by the previous call from hiding the
    // new rows.
    aplicacao.RelerParametros_GERProjeto();
    Projeto(QStringLiteral("P639"), {}, {}, {}, QStringLiteral("VW"));
    // The P639 project alone is not enough: the workshop parameter is still missing.
    EXPECT_FALSE(aplicacao.UtilizaGarantiaRemessaPertencenteTerceiro());

    aplicacao.RelerParametros_GERProjeto();
    db.exec(QStringLiteral("insert into OFI_PARAMETRO (EMPRESA, REVENDA, UTILIZA_GAR_RECALL) values (1, 2, 'S')"));
    // With both the P639 row and UTILIZA_GAR_RECALL = 'S', the answer is True.
    EXPECT_TRUE(aplicacao.UtilizaGarantiaRemessaPertencenteTerceiro());
    // Cached under the procedure name the callers use.
    EXPECT_TRUE(CacheParametros()[QStringLiteral("P639")].contains(QStringLiteral("ProjetoGarRecallAtivo")));
}

TEST_F(CacheProjeto, NaoUsaContabilidadeLidoUmaVez)
{
    db.exec(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, NAO_USA_CONTABILIDADE) values (1, 2, 'S')"));
    db.exec(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, NAO_USA_CONTABILIDADE) values (1, 3, 'N')"));

    // Without a row the answer is False and the next call asks again.
    aplicacao.SetRevenda(9);
    // Dealership 9 has no row, so the answer is False and nothing is kept.
    EXPECT_FALSE(aplicacao.NaoUsaContabilidade());
    aplicacao.SetRevenda(2);
    // Dealership 2's 'S' is read and kept from now on.
    EXPECT_TRUE(aplicacao.NaoUsaContabilidade());

    // Once read it holds for the process: neither another dealership nor
    // emptying the cache changes it.
    aplicacao.SetRevenda(3);
    aplicacao.RelerParametros_GERProjeto();
    // The value kept from dealership 2 still answers, although dealership 3's row says 'N' and the
    // cache was emptied.
    EXPECT_TRUE(aplicacao.NaoUsaContabilidade());
}

} // namespace
