// Dealership, user and policy look-ups of the session context on Firebird:
// the user's default dealership, the company and dealership data with the
// processing-date checks, the single place where their failures are reported
// (logeis.txt, the message parameter or a box), price policies, federated
// authentication, cached switches, the web folder, the memory report and the
// password-change reminder.
#include "conn_fixture.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/UAplicacaoCache.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

// Tests TAplicacao look-ups against a real database provided by the ConexaoFirebird fixture, which
// supplies db, aplicacao, conexao and dialogs. SetUp moves the working directory into a temporary
// folder, so files the session writes by relative name, such as logeis.txt, land there and LogEIS
// can read them. It also reads the server's current date into hoje, which makes every month and
// day in the tests relative to the server and not to the local clock. CadastroBasico seeds one
// company with two dealerships and a closing date that keeps today's processing date valid.
// Parameterised suites cross failure cases with reporting destinations and cover tables of months,
// price policies and password reminders.
class CacheBuscas : public ConexaoFirebird
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that db is open before the server date is queried.
        ConexaoFirebird::SetUp();
        // Stops the test before the working directory is changed if the temporary folder could not
        // be created.
        ASSERT_TRUE(pasta.isValid());
        pastaAnterior = QDir::currentPath();
        QDir::setCurrent(pasta.path());
        // Taking the date from current_date on the server keeps the month arithmetic consistent
        // with the checks the look-ups make against the database date, even when the local clock
        // differs.
        hoje = rtl::QDateToDateTime(db.scalar(QStringLiteral("select current_date from rdb$database")).toDate());
    }

    void TearDown() override
    {
        // The working directory must leave pasta before the QTemporaryDir member removes the
        // folder when the fixture is destroyed.
        QDir::setCurrent(pastaAnterior);
        ConexaoFirebird::TearDown();
    }

    QString LogEIS() const
    {
        QFile f(pasta.filePath(QStringLiteral("logeis.txt")));
        // Returns an empty string when the file was never created; callers take an empty result to
        // mean that nothing was logged.
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromLatin1(f.readAll());
    }

    static QString Data(TDateTime d)
    {
        // Wraps the date as a quoted year-month-day literal so it can be spliced straight into SQL
        // text.
        return QStringLiteral("'") + rtl::FormatDateTime(QStringLiteral("yyyy-mm-dd"), d) + QStringLiteral("'");
    }

public:
    // Company 1 with dealerships 1 and 2; the closing date in the month
    // before the server's, so that today's processing date is accepted.
    void CadastroBasico()
    {
        // Dealership 2 carries every column the data look-up reads. Dealership 1 has only its
        // corporate name, which the data test expects to see as NomeEmpresa.
        db.load({
            QStringLiteral("insert into GER_EMPRESA (EMPRESA) values (1)"),
            QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL) values (1, 1, 'MATRIZ LTDA')"),
            QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL, NOME_FANTASIA, "
                           "USA_NOME_FANTASIA_RODAPE, QDT_HORAS_DIF_SERVIDOR, MARCA, TIPO_MARCA, CNPJ, CLIENTE, "
                           "EXTENSAO_RELATORIO, UF, ESTPECAS_ST, ID_NO_ICARROS, URL_KOVRA_DMS, SISTEMA_SAT, "
                           "DOWNLOAD_DOC_CNPJ_REVENDA) values (1, 2, 'FILIAL LTDA', 'FILIAL', 'S', 0, 'LX', 'A', "
                           "'12345678000199', 77, 1, 'SP', 'S', 'X1', 'https://h/KovraDMSPrincipal/api', 3, 'N')"),
        });
        // Closing falls at the end of the previous month, so the server's month is the month after
        // closing, which the month checks accept.
        db.exec(QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, DATA_ENCERRAMENTO, "
                               "PECA_MAIS_DE_UMA_TRIBUTACAO) values (1, 2, %1, 'S')")
                    .arg(Data(rtl::EndOfTheMonth(rtl::IncMonth(hoje, -1)))));
        // User 0 needs no permission question to use the processing date, and the date is set to
        // the server's day.
        aplicacao.SetUsuario(0);
        aplicacao.SetDataProcessamento(hoje);
    }

protected:
    QTemporaryDir pasta;
    QString pastaAnterior;
    TDateTime hoje = 0;
};

// ---------------------------------------------------------------------------
// Default dealership of the user
// ---------------------------------------------------------------------------

TEST_F(CacheBuscas, RevendaPadraoPrimeiraOuMarcadaComoPadrao)
{
    // User 5 has two rows, and the second is marked with a lower-case 's'; user 6 has one row with
    // a null mark.
    db.load({
        QStringLiteral("insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, CAIXA, IMPRESSORA, PADRAO) "
                       "values (5, 1, 1, 10, 20, 'N')"),
        QStringLiteral("insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, CAIXA, IMPRESSORA, PADRAO) "
                       "values (5, 1, 3, 11, 21, 's')"),
        QStringLiteral("insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, CAIXA, IMPRESSORA, PADRAO) "
                       "values (6, 2, 4, 12, 22, null)"),
    });

    // 's' counts as the default mark.
    EXPECT_TRUE(aplicacao.BuscaRevendaPadraoUsuario(QString(), QString(), true));
    // The marked row supplies the company, dealership, cash register and printer together.
    EXPECT_EQ(aplicacao.Empresa(), 1);
    EXPECT_EQ(aplicacao.Revenda(), 3);
    EXPECT_EQ(aplicacao.CaixaUsuarioRevenda(), 11);
    EXPECT_EQ(aplicacao.ImpressoraUsuarioRomaneio(), 21);

    // Without a default mark the first row is taken.
    aplicacao.SetUsuario(6);
    EXPECT_TRUE(aplicacao.BuscaRevendaPadraoUsuario(QString(), QString(), true));
    EXPECT_EQ(aplicacao.Empresa(), 2);
    EXPECT_EQ(aplicacao.Revenda(), 4);
    EXPECT_EQ(aplicacao.CaixaUsuarioRevenda(), 12);

    // An automatic pair among the user's rows is taken with its cash register.
    aplicacao.SetUsuario(5);
    // Passing the pair "1","1" selects that row ahead of the marked default, because the user has
    // it.
    EXPECT_TRUE(aplicacao.BuscaRevendaPadraoUsuario(QStringLiteral("1"), QStringLiteral("1"), true));
    EXPECT_EQ(aplicacao.Empresa(), 1);
    EXPECT_EQ(aplicacao.Revenda(), 1);
    EXPECT_EQ(aplicacao.CaixaUsuarioRevenda(), 10);
    EXPECT_EQ(aplicacao.ImpressoraUsuarioRomaneio(), 20);
    // Success shows no dialog and leaves the auxiliary dataset closed.
    EXPECT_TRUE(dialogs->Calls().empty());
    EXPECT_FALSE(conexao->cdsAux->Active());
}

TEST_F(CacheBuscas, RevendaAutomaticaForaDasDoUsuarioRecusada)
{
    db.exec(QStringLiteral("insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, CAIXA, IMPRESSORA, PADRAO) "
                           "values (5, 1, 1, 10, 20, 'S')"));
    // -1 works as a sentinel that shows the cash register is left untouched when the pair is
    // refused.
    aplicacao.SetCaixaUsuarioRevenda(-1);
    QString mensagem;
    EXPECT_FALSE(aplicacao.BuscaRevendaPadraoUsuarioWeb(QStringLiteral("1"), QStringLiteral("9"), true, true,
                                                         mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("[Erro 2009] Revenda [1.9] não vinculada a este usuário. Comunique o "
                                       "administrador do sistema."));
    // The company and dealership keep their previous values, 1 and 2, after the refusal.
    EXPECT_EQ(aplicacao.Empresa(), 1);
    EXPECT_EQ(aplicacao.Revenda(), 2);
    EXPECT_EQ(aplicacao.CaixaUsuarioRevenda(), -1);

    // A company that is not a number is a conversion error.
    EXPECT_THROW(aplicacao.BuscaRevendaPadraoUsuario(QStringLiteral("A"), QStringLiteral("1"), true),
                 rtl::EConvertError);
    // The auxiliary dataset is closed even when the look-up ends in an exception.
    EXPECT_FALSE(conexao->cdsAux->Active());
}

// ---------------------------------------------------------------------------
// The single reporting place of the "Web" look-ups
// ---------------------------------------------------------------------------

enum class Destino { LogEIS, Parametro, Caixa, Nenhum };

// One failure scenario. prepara seeds the database and the session and returns the exact message
// expected; tipo is the dialog type expected when the message goes to a box.
struct CasoFalha
{
    const char *nome;
    // prepares the database and the session; the expected message
    std::function<QString(CacheBuscas &, TestDatabase &, TAplicacao &, TDateTime)> prepara;
    bool dadosRevenda;  // BuscaDadosRevendaWeb, else BuscaRevendaPadraoUsuarioWeb
    ui::TMsgDlgType tipo;
};

// Pairs the session flags exibe, oculto and kovra with the only place where the message may end
// up.
struct CasoDestino
{
    const char *nome;
    bool exibe;
    bool oculto;
    bool kovra;
    Destino destino;
};

// With exibe set, oculto sends the message to logeis.txt, otherwise kovra sends it to the
// parameter, otherwise it goes to a box. With exibe false nothing receives it, even when oculto is
// set.
const CasoDestino destinos[] = {
    {"LogEIS", true, true, true, Destino::LogEIS},
    {"Parametro", true, false, true, Destino::Parametro},
    {"Caixa", true, false, false, Destino::Caixa},
    {"SemExibir", false, true, true, Destino::Nenhum},
};

QString Insere(TestDatabase &db, const QStringList &sql)
{
    db.load(sql);
    return QString();
}

// The warning expected when the processing month is too far past closing; %1 is filled with the
// month after closing in mm/yyyy form.
const QString FechamentoTexto = QStringLiteral(
    "Mês/Ano da Data de processamento não pode ser superior a dois meses que a data de encerramento. \r\n\r\n"
    "Altere o login para Mês/Ano [%1] e execute a classificação em: [Peças - Gerenciamento do Estoque - "
    "Planejamento - Classificação por frequência e valor] selecione as empresas e clique em [Executar].");

// Cases with dadosRevenda false go through the user-dealership look-up and the rest through
// BuscaDadosRevendaWeb; the first two run on an empty database.
const CasoFalha falhas[] = {
    {"Erro2009",
     [](CacheBuscas &, TestDatabase &, TAplicacao &, TDateTime) {
         return QStringLiteral("[Erro 2009] Nenhuma Revenda vinculada a este usuário. Comunique o administrador "
                               "do sistema.");
     },
     false, ui::mtError},
    {"Erro2005", [](CacheBuscas &, TestDatabase &, TAplicacao &, TDateTime) {
         return QStringLiteral("[Erro 2005] Nenhuma empresa cadastrada.");
     },
     true, ui::mtError},
    {"Erro2006",
     [](CacheBuscas &, TestDatabase &db, TAplicacao &app, TDateTime) {
         // Company 1 exists but the session points at company 3, so 2006 is raised with that code
         // in brackets.
         Insere(db, {QStringLiteral("insert into GER_EMPRESA (EMPRESA) values (1)")});
         app.SetEmpresa(3);
         return QStringLiteral("[Erro 2006] Empresa não encontrada. Código [3]");
     },
     true, ui::mtError},
    {"Erro2007",
     [](CacheBuscas &, TestDatabase &db, TAplicacao &, TDateTime) {
         // The only dealership belongs to company 2, so the session's company 1 has none, giving
         // 2007.
         Insere(db, {QStringLiteral("insert into GER_EMPRESA (EMPRESA) values (1)"),
                     QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA) values (2, 2)")});
         return QStringLiteral("[Erro 2007] Nenhuma revenda cadastrada.");
     },
     true, ui::mtError},
    {"Erro2008",
     [](CacheBuscas &, TestDatabase &db, TAplicacao &, TDateTime) {
         // Company 1 has only dealership 1 while the session points at dealership 2, giving 2008
         // with code 2.
         Insere(db, {QStringLiteral("insert into GER_EMPRESA (EMPRESA) values (1)"),
                     QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA) values (1, 1)")});
         return QStringLiteral("[Erro 2008] Revenda não encontrada. Código [2]");
     },
     true, ui::mtError},
    {"Erro2454",
     [](CacheBuscas &c, TestDatabase &, TAplicacao &app, TDateTime hoje) {
         // User 5 has no function 247, and the date is one day before the server's, so the date
         // change is refused with 2454.
         c.CadastroBasico();
         app.SetUsuario(5);
         app.SetDataProcessamento(hoje - 1);
         return QStringLiteral("[Erro 2454] Usuário não possui permissão para alterar a Data de "
                               "Processamento.(Função 247)");
     },
     true, ui::mtError},
    {"AvisoFechamento",
     [](CacheBuscas &c, TestDatabase &db, TAplicacao &, TDateTime hoje) {
         c.CadastroBasico();
         // Closing three months back: the processing month is beyond the
         // month after the closing.
         const TDateTime fechamento = rtl::EndOfTheMonth(rtl::IncMonth(hoje, -3));
         db.exec(QStringLiteral("update PEC_PARAMETRO set DATA_ENCERRAMENTO = '%1'")
                     .arg(rtl::FormatDateTime(QStringLiteral("yyyy-mm-dd"), fechamento)));
         // For server month M, closing falls at the end of M-3 and the expected text names month
         // M-2.
         return FechamentoTexto.arg(rtl::FormatDateTime(QStringLiteral("mm/yyyy"), rtl::IncMonth(fechamento, 1)));
     },
     true, ui::mtWarning},
};

// Combine runs each of the 7 failure cases against each of the 4 destinations, 28 instances in
// all.
class CacheBuscasFalha : public CacheBuscas,
                         public ::testing::WithParamInterface<std::tuple<CasoFalha, CasoDestino>>
{
};

TEST_P(CacheBuscasFalha, MensagemChegaAUmLugarSo)
{
    const CasoFalha &f = std::get<0>(GetParam());
    const CasoDestino &d = std::get<1>(GetParam());
    // The case seeds its data first; the expected message can depend on hoje.
    const QString esperado = f.prepara(*this, db, aplicacao, hoje);
    aplicacao.SetOcultoEIS(d.oculto);

    // The sentinel shows whether the look-up wrote to the parameter at all.
    QString mensagem = QStringLiteral("intocada");
    const bool ok = f.dadosRevenda
                        ? aplicacao.BuscaDadosRevendaWeb(d.exibe, d.kovra, mensagem)
                        : aplicacao.BuscaRevendaPadraoUsuarioWeb(QString(), QString(), d.exibe, d.kovra, mensagem);
    EXPECT_FALSE(ok);

    const QString log = LogEIS();
    if (d.destino == Destino::LogEIS) {
        // The line count must be the message's own CRLF count plus one, so the message is written
        // once with a single line break after it; for example, FechamentoTexto holds 2 CRLFs and
        // must give 3.
        EXPECT_TRUE(log.contains(QStringLiteral("] : ") + esperado)) << log.toStdString();
        EXPECT_EQ(log.count(QStringLiteral("\r\n")), esperado.count(QStringLiteral("\r\n")) + 1);
    } else {
        EXPECT_TRUE(log.isEmpty());
    }
    EXPECT_EQ(mensagem, d.destino == Destino::Parametro ? esperado : QStringLiteral("intocada"));
    if (d.destino == Destino::Caixa) {
        // Exactly one box, and it offers only OK.
        ASSERT_EQ(dialogs->Calls().size(), 1u);
        EXPECT_EQ(dialogs->Calls()[0].text, esperado);
        EXPECT_EQ(dialogs->Calls()[0].type, f.tipo);
        EXPECT_EQ(dialogs->Calls()[0].buttons, ui::TMsgDlgButtons(ui::mbOK));
    } else {
        EXPECT_TRUE(dialogs->Calls().empty());
    }
    // The dealership look-up keeps its message even when nothing is shown.
    if (f.dadosRevenda) {
        EXPECT_EQ(aplicacao.sPbMsgMeridanWeb(), esperado);
    }
    // The auxiliary dataset is closed on every failure path as well.
    EXPECT_FALSE(conexao->cdsAux->Active());
}

INSTANTIATE_TEST_SUITE_P(Casos, CacheBuscasFalha,
                         ::testing::Combine(::testing::ValuesIn(falhas), ::testing::ValuesIn(destinos)),
                         [](const auto &i) {
                             // Instance names join the case and the destination, for example
                             // Erro2006_Caixa.
                             return std::string(std::get<0>(i.param).nome) + "_" + std::get<1>(i.param).nome;
                         });

// ---------------------------------------------------------------------------
// Company and dealership data
// ---------------------------------------------------------------------------

TEST_F(CacheBuscas, DadosDaRevendaPreenchemOContexto)
{
    CadastroBasico();
    // Adds user 0 with a null policy and the vehicle and PPS parameters of dealership 2.
    db.load({
        QStringLiteral("insert into GER_USUARIO (USUARIO, POLITICA_VENDAPC) values (0, null)"),
        QStringLiteral("insert into VEI_PARAMETRO (EMPRESA, REVENDA, UTILIZA_PRECO_PACOTE, UTILIZA_PRECO_EDICAO) "
                       "values (1, 2, 'S', 'N')"),
        QStringLiteral("insert into GER_PARAMETRO_PPS (EMPRESA, REVENDA, USA_PPSO_JSON) values (1, 2, 'S')"),
    });
    aplicacao.SetUsa_FordSEIS(true);

    QString mensagem;
    // On failure the streamed sPbMsgMeridanWeb shows the reason.
    ASSERT_TRUE(aplicacao.BuscaDadosRevendaWeb(true, false, mensagem)) << aplicacao.sPbMsgMeridanWeb().toStdString();
    EXPECT_TRUE(dialogs->Calls().empty());
    // NomeEmpresa is expected to come from dealership 1's name, and the remaining name fields from
    // dealership 2.
    EXPECT_EQ(aplicacao.NomeEmpresa(), QStringLiteral("MATRIZ LTDA"));
    EXPECT_EQ(aplicacao.RazaoSocial(), QStringLiteral("FILIAL LTDA"));
    EXPECT_EQ(aplicacao.NomeFantasia(), QStringLiteral("FILIAL"));
    // USA_NOME_FANTASIA_RODAPE 'S' makes the footer use the trade name; the next test sets 'N' and
    // gets the corporate name instead.
    EXPECT_EQ(aplicacao.RevendaRodape(), QStringLiteral("FILIAL"));
    EXPECT_EQ(aplicacao.CNPJ(), QStringLiteral("12345678000199"));
    EXPECT_EQ(aplicacao.ClienteRevenda(), 77);
    // The brand code stored in the row is expected to be translated, not copied, into Marca.
    EXPECT_EQ(aplicacao.Marca(), QStringLiteral("TOYO"));
    EXPECT_EQ(aplicacao.TipoMarca(), QStringLiteral("A"));
    EXPECT_FALSE(aplicacao.MeridanVW());
    // EXTENSAO_RELATORIO 1 is expected to give ".pdf".
    EXPECT_EQ(aplicacao.Extensao_agendaProc(), QStringLiteral(".pdf"));
    EXPECT_EQ(aplicacao.UFRevenda(), QStringLiteral("SP"));
    EXPECT_TRUE(aplicacao.Regime_Pecas_ST());
    EXPECT_FALSE(aplicacao.Tributa_IPI_Pecas());
    EXPECT_TRUE(aplicacao.IntegraICarros());
    EXPECT_EQ(aplicacao.URLKovraDMS(), QStringLiteral("https://h/KovraDMSPrincipal/api"));
    // The API address is the stored address with "Principal" removed from its path segment, so
    // ".../KovraDMSPrincipal/api" becomes ".../KovraDMS/api".
    EXPECT_EQ(aplicacao.APIKovraDMS(), QStringLiteral("https://h/KovraDMS/api"));
    EXPECT_EQ(aplicacao.SistemaSAT(), 3);
    EXPECT_FALSE(aplicacao.DownloadDocCnpjRevenda());
    // Follows PECA_MAIS_DE_UMA_TRIBUTACAO 'S', which CadastroBasico seeds.
    EXPECT_TRUE(aplicacao.Bitributacao());
    EXPECT_TRUE(aplicacao.Usa_Preco_Pacote());
    EXPECT_FALSE(aplicacao.Usa_Preco_Edicao());
    EXPECT_TRUE(aplicacao.UsaPPSoJSON());
    // Not a Ford dealership: the flag keeps its value.
    EXPECT_TRUE(aplicacao.Usa_FordSEIS());
    EXPECT_TRUE(rtl::SameDate(aplicacao.DataDB(), hoje));
    EXPECT_TRUE(mensagem.isEmpty());
    EXPECT_FALSE(conexao->cdsAux->Active());
}

TEST_F(CacheBuscas, RevendaFordConsultaSEISEAzureTemPrecedencia)
{
    CadastroBasico();
    // The brand change makes the look-up read UTILIZA_FORDSEIS, and the footer flag 'N' switches
    // the footer to the corporate name.
    db.exec(QStringLiteral("update GER_REVENDA set MARCA = 'FORD', USA_NOME_FANTASIA_RODAPE = 'N' where REVENDA = 2"));
    db.exec(QStringLiteral("insert into FOR_PARAMETRO (EMPRESA, REVENDA, UTILIZA_FORDSEIS) values (1, 2, 'S')"));
    // An address already set in the session takes precedence over the stored one, and the API
    // address is derived from it by the same removal of "Principal".
    aplicacao.SetURLAzure(QStringLiteral("https://azure/KovraDMSPrincipal"));

    QString mensagem;
    ASSERT_TRUE(aplicacao.BuscaDadosRevendaWeb(true, true, mensagem)) << mensagem.toStdString();
    EXPECT_TRUE(aplicacao.Usa_FordSEIS());
    EXPECT_EQ(aplicacao.RevendaRodape(), QStringLiteral("FILIAL LTDA"));
    EXPECT_EQ(aplicacao.URLKovraDMS(), QStringLiteral("https://azure/KovraDMSPrincipal"));
    EXPECT_EQ(aplicacao.APIKovraDMS(), QStringLiteral("https://azure/KovraDMS"));
}

// Processing month (P) and closing month (E) around the server's month, for
// user 0 (no permission question).
struct CasoMes
{
    const char *nome;
    int processamento;  // months from the server's month
    int fechamento;     // months from the server's month
    // An empty value applies the month checks; the "AFX" and "GMA" rows are accepted with month
    // layouts that are refused without them.
    const char *sistema;
    bool aceito;
};

// Only processing in the server's month, with closing in that month or the month before, is
// accepted. Closing two months back, processing one month behind or ahead of the server, and
// processing before closing are all refused.
const CasoMes casosMes[] = {
    {"MesDoFechamentoNoMesDoServidor", 0, 0, "", true},
    {"MesSeguinteAoFechamento", 0, -1, "", true},
    {"DoisMesesAposFechamento", 0, -2, "", false},
    {"ServidorJaNoMesSeguinte", -1, -1, "", false},
    {"ProcessamentoAlemDoServidor", 1, 1, "", false},
    {"ProcessamentoAntesDoFechamento", -1, 0, "", false},
    {"SistemaAFXNaoConfere", -1, -1, "AFX", true},
    {"SistemaGMANaoConfere", 0, -3, "GMA", true},
};

class CacheBuscasMes : public CacheBuscas, public ::testing::WithParamInterface<CasoMes>
{
};

TEST_P(CacheBuscasMes, MesDeProcessamentoContraFechamentoEServidor)
{
    const CasoMes &c = GetParam();
    CadastroBasico();
    db.exec(QStringLiteral("update PEC_PARAMETRO set DATA_ENCERRAMENTO = %1")
                .arg(Data(rtl::StartOfTheMonth(rtl::IncMonth(hoje, c.fechamento)))));
    aplicacao.SetDataProcessamento(rtl::IncMonth(hoje, c.processamento));
    aplicacao.SetSistema(QString::fromLatin1(c.sistema));

    QString mensagem;
    EXPECT_EQ(aplicacao.BuscaDadosRevendaWeb(true, true, mensagem), c.aceito);
    // A refusal writes the month warning into the parameter, so the presence of its prefix must
    // match the negation of aceito.
    EXPECT_EQ(mensagem.startsWith(QStringLiteral("Mês/Ano da Data de processamento")), !c.aceito)
        << mensagem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Casos, CacheBuscasMes, ::testing::ValuesIn(casosMes),
                         [](const auto &i) { return std::string(i.param.nome); });

TEST_F(CacheBuscas, FuncaoDuzentosEQuarentaESeteLiberaOutraData)
{
    CadastroBasico();
    // Unlike user 0, user 5 needs permission for any date other than the server's.
    aplicacao.SetUsuario(5);

    // Same day as the server: no permission needed.
    QString mensagem;
    EXPECT_TRUE(aplicacao.BuscaDadosRevendaWeb(true, true, mensagem)) << mensagem.toStdString();

    // Another day of an open month with function 247.
    db.exec(QStringLiteral("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (5, 247)"));
    // Shifts by one day without leaving the month: forward on the first day of the month, backward
    // otherwise. Only the day differs, so the month checks still pass.
    aplicacao.SetDataProcessamento(rtl::StartOfTheMonth(hoje) == hoje ? hoje + 1 : hoje - 1);
    EXPECT_TRUE(aplicacao.BuscaDadosRevendaWeb(true, true, mensagem)) << mensagem.toStdString();
}

// ---------------------------------------------------------------------------
// Policies
// ---------------------------------------------------------------------------

struct CasoPolitica
{
    const char *nome;
    const char *pecParametro;  // values of PCT 1..4 and GAR 1..4, or nullptr for no row
    // POLITICA_VENDAPC of user 5, or nullptr to store null.
    const char *politicaUsuario;
    // Politica_Atual set before VerificaPolitica runs.
    int politicaAtualAntes;
    bool usa;
    int politicaAtual;
    double politica1;
};

// Rates are stored as percentages and read back as fractions, so 10 gives 0.10. A guarantee rate
// alone turns policies on and keeps a current value of 2. A current value of 7 becomes 0. The
// user's single policy sets Politica_Atual only when some rate is non-zero. With no row, or with
// all rates zero, policies are off and the current value is 0.
const CasoPolitica casosPolitica[] = {
    {"SemLinha", nullptr, nullptr, 3, false, 0, 0.0},
    {"GarantiaContaComTaxaZero", "0, 0, 0, 0, 5, 0, 0, 0", nullptr, 2, true, 2, 0.0},
    {"GarantiaNaoContaComTaxa", "0, 0, 0, 0, 0, 0, 0, 0", nullptr, 2, false, 0, 0.0},
    {"TaxaEmFracao", "10, 0, 0, 0, 0, 0, 0, 0", nullptr, 7, true, 0, 0.10},
    {"PoliticaUnicaComTaxa", "10, 0, 0, 0, 0, 0, 0, 0", "3", 1, true, 3, 0.10},
    {"PoliticaUnicaSemTaxas", "0, 0, 0, 0, 0, 0, 0, 0", "2", 0, false, 0, 0.0},
};

class CacheBuscasPolitica : public CacheBuscas, public ::testing::WithParamInterface<CasoPolitica>
{
};

TEST_P(CacheBuscasPolitica, PoliticasDePreco)
{
    const CasoPolitica &c = GetParam();
    // With nullptr no PEC_PARAMETRO row is inserted, which is the SemLinha case.
    if (c.pecParametro)
        db.exec(QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, PCT_POLITICA_1, PCT_POLITICA_2, "
                               "PCT_POLITICA_3, PCT_POLITICA_4, PCT_POLITICA1_GAR, PCT_POLITICA2_GAR, "
                               "PCT_POLITICA3_GAR, PCT_POLITICA4_GAR, DES_POLITICA_1) values (1, 2, %1, 'VAREJO')")
                    .arg(QString::fromLatin1(c.pecParametro)));
    db.exec(QStringLiteral("insert into GER_USUARIO (USUARIO, POLITICA_VENDAPC) values (5, %1)")
                .arg(c.politicaUsuario ? QStringLiteral("'%1'").arg(QString::fromLatin1(c.politicaUsuario))
                                       : QStringLiteral("null")));
    aplicacao.SetPolitica_Atual(c.politicaAtualAntes);
    // Politica_1 is preset to 9 so the test can see it overwritten, down to 0.0 when there is no
    // row.
    aplicacao.SetPolitica_1(9);

    aplicacao.VerificaPolitica();
    EXPECT_EQ(aplicacao.Usa_Politica_Preco(), c.usa);
    EXPECT_EQ(aplicacao.Politica_Atual(), c.politicaAtual);
    EXPECT_DOUBLE_EQ(aplicacao.Politica_1(), c.politica1);
    EXPECT_EQ(aplicacao.Des_Politica_1(), c.pecParametro ? QStringLiteral("VAREJO") : QString());
    EXPECT_EQ(aplicacao.Politica_Unica(), c.politicaUsuario ? QString::fromLatin1(c.politicaUsuario) : QString());
}

INSTANTIATE_TEST_SUITE_P(Casos, CacheBuscasPolitica, ::testing::ValuesIn(casosPolitica),
                         [](const auto &i) { return std::string(i.param.nome); });

TEST_F(CacheBuscas, PoliticaUnicaNaoNumericaErroDeConversao)
{
    db.exec(QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, PCT_POLITICA_1) values (1, 2, 10)"));
    db.exec(QStringLiteral("insert into GER_USUARIO (USUARIO, POLITICA_VENDAPC) values (5, 'A')"));
    // A single policy that is not a number raises a conversion error; it is not ignored.
    EXPECT_THROW(aplicacao.VerificaPolitica(), rtl::EConvertError);
}

// ---------------------------------------------------------------------------
// Federated authentication
// ---------------------------------------------------------------------------

TEST_F(CacheBuscas, UsuarioPorEmailSemDiferencaDeCaixa)
{
    // The password is stored through Cript, and the look-up is expected to return it decoded.
    db.exec(QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN, SENHA, EMAIL) values (8, 'joao', '%1', "
                           "'Joao.Silva@Revenda.com.br')")
                .arg(Cript(QStringLiteral("segredo"))));
    // The address matches regardless of case, in both the local part and the domain.
    EXPECT_TRUE(aplicacao.BuscaUsuarioAutenticacaoFederada(QStringLiteral("joao.silva@revenda.COM.br")));
    EXPECT_EQ(aplicacao.UsuarioAutenticacaoFederada().Usuario, 8);
    EXPECT_EQ(aplicacao.UsuarioAutenticacaoFederada().Login, QStringLiteral("joao"));
    EXPECT_EQ(aplicacao.UsuarioAutenticacaoFederada().Passwd, QStringLiteral("segredo"));

    // Not found resets the record; a quote in the address stays inside the literal.
    EXPECT_FALSE(aplicacao.BuscaUsuarioAutenticacaoFederada(QStringLiteral("x' or '1'='1")));
    // Usuario -1 with an empty login and password mark "not found".
    EXPECT_EQ(aplicacao.UsuarioAutenticacaoFederada().Usuario, -1);
    EXPECT_TRUE(aplicacao.UsuarioAutenticacaoFederada().Login.isEmpty());
    EXPECT_TRUE(aplicacao.UsuarioAutenticacaoFederada().Passwd.isEmpty());
    // No error-log lines were written either, so the quote did not break the SQL statement.
    EXPECT_EQ(LinhasLogErro(), 0);
}

TEST_F(CacheBuscas, ConfiguracaoFederadaDaEmpresaUm)
{
    db.exec(QStringLiteral("insert into GER_EMPRESA (EMPRESA, AUTENTICACAO_FEDERADA, TENANT_ID, APPLICATION_ID, "
                           "URL_CALLBACK_WEB, URL_CALLBACK_DESKTOP, ESCOPO_AUTH_FEDERADA) values (1, 'S', 't1', "
                           "'a1', 'https://web', 'http://127.0.0.1:9', 'openid')"));
    // VersaoBDValida is the call that loads the federated settings of company 1.
    EXPECT_TRUE(aplicacao.VersaoBDValida());
    EXPECT_TRUE(aplicacao.UtilizaAutenticacaoFederada());
    EXPECT_EQ(aplicacao.Tenand_id(), QStringLiteral("t1"));
    EXPECT_EQ(aplicacao.Application_id(), QStringLiteral("a1"));
    EXPECT_EQ(aplicacao.Url_Callback_Web(), QStringLiteral("https://web"));
    EXPECT_EQ(aplicacao.Url_Callback_Desktop(), QStringLiteral("http://127.0.0.1:9"));
    EXPECT_EQ(aplicacao.scopo(), QStringLiteral("openid"));

    // Without the connection the settings are cleared, nothing raises.
    TdmConexao *atual = dmConexao;
    // dmConexao is global; it is restored right after the call so the rest of the test and
    // TearDown have the connection again.
    dmConexao = nullptr;
    EXPECT_TRUE(aplicacao.VersaoBDValida());
    dmConexao = atual;
    EXPECT_FALSE(aplicacao.UtilizaAutenticacaoFederada());
    EXPECT_TRUE(aplicacao.Tenand_id().isEmpty());
    EXPECT_TRUE(aplicacao.scopo().isEmpty());

    // No row for company 1: off.
    db.exec(QStringLiteral("delete from GER_EMPRESA"));
    EXPECT_TRUE(aplicacao.VersaoBDValida());
    EXPECT_FALSE(aplicacao.UtilizaAutenticacaoFederada());
    EXPECT_TRUE(aplicacao.Application_id().isEmpty());
}

// ---------------------------------------------------------------------------
// Cached switches, brand list
// ---------------------------------------------------------------------------

TEST_F(CacheBuscas, AgendaOnlineEmCacheEReagendamentoRenault)
{
    // A fixed clock lets the test step past the cache lifetime exactly.
    auto relogio = std::make_shared<rtl::FixedClock>(rtl::EncodeDateTime(2026, 5, 4, 9, 0, 0, 0));
    rtl::ScopedClock uso(relogio);
    aplicacao.SetMarca(QStringLiteral("REN"));

    db.exec(QStringLiteral("insert into REN_PARAMETRO (EMPRESA, REVENDA, UTILIZA_AGENDA_ONLINE) values (1, 2, 'S')"));
    // The project is off: the online scheduling is not even asked.
    EXPECT_FALSE(aplicacao.UtilizaReagendamentoRenault());
    // The key must be missing from the "PGER" cache entirely, not just false.
    EXPECT_FALSE(CacheParametros().value(QStringLiteral("PGER")).contains(QStringLiteral("UtilizaAgendaOnline")));

    db.exec(QStringLiteral("insert into GER_PROJETOS (PROJETO, ATIVO, TIPO, SITUACAO, MARCA) values "
                           "('P519', 'S', 'P', 'H', 'REN')"));
    // Reloads the project parameters so the newly active project row takes effect immediately.
    aplicacao.RelerParametros_GERProjeto();
    EXPECT_TRUE(aplicacao.UtilizaReagendamentoRenault());

    db.exec(QStringLiteral("update REN_PARAMETRO set UTILIZA_AGENDA_ONLINE = 'N'"));
    // The switch is cached: after the first advance the old true is still returned, and the
    // further 2000 crosses the expiry, so the 'N' written above is read. The cache lifetime
    // therefore lies between the two totals.
    relogio->Advance(899000);
    EXPECT_TRUE(aplicacao.UtilizaAgendaOnline());
    relogio->Advance(2000);
    EXPECT_FALSE(aplicacao.UtilizaAgendaOnline());
}

TEST_F(CacheBuscas, MarcasHyundai)
{
    // Codes match regardless of case and include four-letter "HYUN"; a two-letter prefix, the full
    // name, an empty string and another brand are rejected.
    for (const char *marca : {"HYU", "hmb", "Hyd", "HYUN"}) {
        aplicacao.SetMarca(QString::fromLatin1(marca));
        EXPECT_TRUE(aplicacao.IsHyundai()) << marca;
    }
    for (const char *marca : {"HY", "HYUNDAI", "", "VW"}) {
        aplicacao.SetMarca(QString::fromLatin1(marca));
        EXPECT_FALSE(aplicacao.IsHyundai()) << marca;
    }
}

// ---------------------------------------------------------------------------
// Web folder, memory report
// ---------------------------------------------------------------------------

TEST_F(CacheBuscas, PastaWebDaEmpresaERevenda)
{
    // The base folder ends in a slash. The returned path is relative and uses backslashes, while
    // the folder itself is created on disk under the base.
    aplicacao.SetDirArquivosWeb(pasta.path() + QStringLiteral("/web/docs/"));
    aplicacao.SetEmpresa(1);
    aplicacao.SetRevenda(2);
    EXPECT_EQ(aplicacao.VerificaDiretorioWeb(), QStringLiteral("DocumentosWeb\\1.2\\"));
    EXPECT_TRUE(QDir(pasta.path() + QStringLiteral("/web/docs/DocumentosWeb/1.2")).exists());
    // A second call finds everything in place.
    EXPECT_EQ(aplicacao.VerificaDiretorioWeb(), QStringLiteral("DocumentosWeb\\1.2\\"));
}

TEST_F(CacheBuscas, RelatorioDeMemoria)
{
    aplicacao.SetNomeArquivoLog(QStringLiteral("/var/log/meu.txt"));
    // With a name already set, writing the report keeps that name.
    EXPECT_TRUE(aplicacao.AtualizaMemoriaUsada(true));
    EXPECT_EQ(aplicacao.NomeArquivoLog(), QStringLiteral("/var/log/meu.txt"));
    // Seven lines: the load percentage first, then six byte counts, from total physical memory to
    // total available virtual memory.
    const QStringList linhas = aplicacao.StrMensagem().split(u'\n');
    ASSERT_EQ(linhas.size(), 7);
    EXPECT_EQ(linhas[0], QStringLiteral("Current memory load: %1%").arg(aplicacao.PctMemoriaUsada()));
    EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("Total physical memory: ")));
    EXPECT_TRUE(linhas[6].startsWith(QStringLiteral("Total available virtual memory: ")));
    for (const QString &l : linhas.mid(1))
        EXPECT_TRUE(l.endsWith(QStringLiteral(" bytes"))) << l.toStdString();
    EXPECT_GE(aplicacao.PctMemoriaUsada(), 0);
    EXPECT_LE(aplicacao.PctMemoriaUsada(), 100);

    aplicacao.SetNomeArquivoLog(QString());
    // An empty name is replaced by a default file named logmemo.txt.
    aplicacao.AtualizaMemoriaUsada(false);
    EXPECT_TRUE(aplicacao.NomeArquivoLog().endsWith(QStringLiteral("/logmemo.txt")));
}

// ---------------------------------------------------------------------------
// Password-change reminder
// ---------------------------------------------------------------------------

struct CasoSenha
{
    const char *nome;
    const char *periodica;
    int diasDesdeTroca;  // -1: no change recorded (0)
    // Expected result of VerificaTrocaSenha.
    bool resposta;
    const char *pergunta;  // nullptr: no question
    ui::TMsgDlgType tipo;
    // Expected UsuarioSenhaExpirada after the call.
    bool expirada;
};

// With a 30-day period and a 5-day warning: 20 days since the change leaves 10, so nothing is
// asked; 25 leaves 5 and 27 leaves 3, so a confirmation is shown; at 30 a warning says the
// password has expired. A zero date or 'N' asks nothing.
const CasoSenha casosSenha[] = {
    {"SemTrocaRegistrada", "S", -1, false, nullptr, ui::mtWarning, false},
    {"NaoPeriodica", "N", 40, false, nullptr, ui::mtWarning, false},
    {"AindaLonge", "S", 20, false, nullptr, ui::mtWarning, false},
    {"FaltamTresDias", "S", 27, true, "Sua Senha expira em [3] dias.\r\nDeseja alterá-la agora?", ui::mtConfirmation,
     false},
    {"FaltamCincoDias", "S", 25, true, "Sua Senha expira em [5] dias.\r\nDeseja alterá-la agora?", ui::mtConfirmation,
     false},
    {"Expirou", "S", 30, true, "Sua Senha expirou.\r\nDeseja alterá-la agora?", ui::mtWarning, true},
};

class CacheBuscasSenha : public CacheBuscas, public ::testing::WithParamInterface<CasoSenha>
{
};

TEST_P(CacheBuscasSenha, AvisoDeTrocaDeSenha)
{
    const CasoSenha &c = GetParam();
    db.exec(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, TROCA_SENHA_PERIODICA, QTDE_DIAS_TROCA_SENHA, "
                           "QTDE_DIAS_AVISA_TROCA) values (1, 1, '%1', 30, 5)")
                .arg(QString::fromLatin1(c.periodica)));
    // A date of 0 stands for "no change recorded".
    aplicacao.SetDtaUltTrocaSenha(c.diasDesdeTroca < 0 ? 0 : hoje - c.diasDesdeTroca);
    // Preset to true so the cases that are not expired show it being cleared.
    aplicacao.SetUsuarioSenhaExpirada(true);
    // Any question is answered Yes; the cases without a question leave the queued answer unused.
    dialogs->Enqueue(ui::mrYes);

    EXPECT_EQ(aplicacao.VerificaTrocaSenha(), c.resposta);
    EXPECT_EQ(aplicacao.UsuarioSenhaExpirada(), c.expirada);
    if (c.pergunta) {
        ASSERT_EQ(dialogs->Calls().size(), 1u);
        EXPECT_EQ(dialogs->Calls()[0].text, QString::fromUtf8(c.pergunta));
        EXPECT_EQ(dialogs->Calls()[0].type, c.tipo);
        EXPECT_EQ(dialogs->Calls()[0].buttons, ui::mbYesNo);
        // A Yes answer sets UsuarioTrocaSenha.
        EXPECT_TRUE(aplicacao.UsuarioTrocaSenha());
    } else {
        EXPECT_TRUE(dialogs->Calls().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, CacheBuscasSenha, ::testing::ValuesIn(casosSenha),
                         [](const auto &i) { return std::string(i.param.nome); });

TEST_F(CacheBuscas, SenhaRespostaNaoNaoPedeTroca)
{
    db.exec(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, TROCA_SENHA_PERIODICA, QTDE_DIAS_TROCA_SENHA, "
                           "QTDE_DIAS_AVISA_TROCA) values (1, 1, 'S', 30, 5)"));
    // 45 days is past the 30-day period. Answering No still returns true but clears
    // UsuarioTrocaSenha, which was preset to true.
    aplicacao.SetDtaUltTrocaSenha(hoje - 45);
    aplicacao.SetUsuarioTrocaSenha(true);
    dialogs->Enqueue(ui::mrNo);
    EXPECT_TRUE(aplicacao.VerificaTrocaSenha());
    EXPECT_FALSE(aplicacao.UsuarioTrocaSenha());
}

} // namespace
