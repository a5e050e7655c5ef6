// TdmGeral: the web front end's menus and its external login. A menu of the
// DMS menu tree is the web front end's when the user's web-menu list (from the
// DMS web API) holds it or the user holds privilege 'L' on it; it then opens in
// a browser window in application mode, already logged in through the token
// of framework/TokenExternalLogin.h.
//
// The command line carries the user's password (inside the token): it goes to
// the launcher only, never to a log, a trace or a message.
#include "datamodules/udmGeral.h"

#include "datamodules/udmFuncoesGerais.h"
#include "framework/BrevikUtilsLog.h"
#include "framework/TokenExternalLogin.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/data/DBClient.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Lancador.h"

#include <algorithm>
#include <nlohmann/json.hpp>

// Menus for which VerificaMenuWebEAbreNavegador shows the web-only error when the web menus do not
// offer them. The list is searched linearly.
const std::vector<int> MenusSomenteWeb = {
    15020, 15030, 15040, 15060, 15065, 15080, 15104, 15115, 15120, 15151, 15152, 15160,
    15165, 15170, 15175, 15180, 15185, 15192, 15200, 15210, 15215, 15231, 15232, 15233,
    15351, 15352, 15353, 15371, 15380, 15400, 15401, 18350, 18421, 18422, 18423, 18424,
    18430, 18431, 18432, 18435, 18440, 18441, 18500, 20300, 20822, 20823, 20852, 20910,
    20915, 20916, 20917, 20918, 20920, 20924, 20925, 20930, 20942, 20946, 20950, 20960,
    20965, 20971, 20973, 20975, 20980, 20987, 20988, 20995, 20996, 30805, 30810, 30820,
    30830, 30840, 30845, 30860, 30865, 30920, 52300, 52315, 55990, 58050, 58100, 58177,
    58200, 58240, 58250, 58257, 58258, 58259, 58300, 58349, 58400, 58454, 58500, 58535,
    58540, 58545, 58546, 58900, 60196, 60199, 60250, 60430, 60491, 60710, 60720, 60740,
    60750, 60753, 60755, 60756, 60785, 60790, 60795, 60799, 60811, 60812, 60813, 60822,
    60823, 60824, 60826, 60827, 60829, 60830, 60832, 60841, 60842, 60850, 60851, 60852,
    60901, 60902, 60911, 60912, 60915, 60916, 60917, 60918, 70241, 70250, 70410, 70422,
    70562, 70563, 70790, 70822, 70905, 71015, 71215, 71403, 71407, 71408, 71409, 71411,
    71412, 71415, 71416, 71417, 71420, 71430, 71436, 71437, 71438, 71443, 71445, 71450,
    71455, 71457, 71460, 71463, 71465, 71468, 71472, 71474, 71475, 71479, 71510, 71611,
    82201, 82202, 82203, 82204, 82205, 82206, 82207, 82208, 82209, 82210, 82212, 82213,
    82214, 82218, 82219, 82316, 82318, 82336, 82344, 82364, 82530, 83095, 84110, 84140,
    84160, 84210, 84230, 84250, 84260, 84345, 84346, 85310, 85320, 85325, 86210, 86220,
    89010, 89015, 89020, 89030, 89040, 89045, 89050, 89051, 89070, 89090, 89095, 89100,
    89104, 89105, 89106, 89107, 89125, 89130, 89140, 89150, 89155, 89157, 89160, 89170,
    89180, 89190, 89200, 89210, 89220, 89230, 89240, 89250, 89260, 89310, 89903, 89904,
    89950, 91130, 91141, 91310, 91320, 91340, 91350, 91370, 91380, 91610, 91620, 91900,
    92300, 93500, 93930, 96130, 96245, 99005, 99010, 99020, 99022, 99025, 99026, 99027,
    99030, 99031, 99032, 99040, 99050, 99055, 99061, 99062, 99063, 99064, 99066, 99067,
    99068, 99069, 99070, 99073, 99078, 99085, 99090, 99092, 99095, 99100, 99110, 99112,
    99115, 99116, 99121, 99211, 99215, 99217, 111010, 113010, 113020,
};

namespace {

// AbreMenuWeb replaces this name inside URLKovraDMS with the menu's application name, so the base
// address must contain it for any other application to be reached.
const QString kAplicacaoPrincipal = QStringLiteral("KovraDMSPrincipal");
// Only this application name sets the second argument of TokenExternalLogin to true.
const QString kAplicacaoFabrica = QStringLiteral("KovraDMSFabrica");

// The application name comes from the web API and goes into the address that
// receives the token: a name with "/", ":", "@" or "." could send the login
// elsewhere, so only a plain name is used.
bool NomeAplicacaoSimples(const QString &nome)
{
    // For example, "Oficina_2" passes, while "a.b", "x/y" or a name with a non-ASCII letter fails;
    // an empty name fails too.
    return !nome.isEmpty() && std::all_of(nome.begin(), nome.end(), [](QChar c) {
        return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-'));
    });
}

// One parameter goes as it stands ([1234]); several go as JSON strings,
// empty ones left out (["a","c"]).
QString TextoParametros(const ListaParametros &parametros)
{
    // A lone parameter is not quoted, so a list of one "1234" gives [1234] and a list of one empty
    // item gives [].
    if (parametros.size() == 1)
        return parametros.first();
    QStringList itens;
    // The nlohmann::json dump quotes and escapes each value, so a value that holds a quote or a
    // comma stays a single item.
    for (const QString &p : parametros)
        if (!p.isEmpty())
            itens << QString::fromStdString(nlohmann::json(p.toStdString()).dump());
    return itens.join(QLatin1Char(','));
}

} // namespace

// Builds the browser command line for sPfMenu using sPvAplicacaoWeb, as the last call to
// MenuDisponivelWEB or AbrirWebControleMenus left it. An empty application name keeps the main
// address. An unsafe name makes it return without opening anything and without a message.
void TdmGeral::AbreMenuWeb(const QString &sPfMenu, const ListaParametros &sPfParametros)
{
    if (!sPvAplicacaoWeb.isEmpty() && !NomeAplicacaoSimples(sPvAplicacaoWeb))
        return;
    // The user's configured browser is used first; the platform default is used only when none is
    // set.
    const QString navegador =
        Aplicacao->NavegadorPadrao().isEmpty() ? ui::ProgramaNavegador() : Aplicacao->NavegadorPadrao();
    QString endereco = Aplicacao->URLKovraDMS();
    if (!sPvAplicacaoWeb.isEmpty() && sPvAplicacaoWeb != kAplicacaoPrincipal)
        endereco.replace(kAplicacaoPrincipal, sPvAplicacaoWeb, Qt::CaseSensitive);
    QString linha = QStringLiteral("--app=") + endereco + QStringLiteral("/#/externallogin?token=") +
                    TokenExternalLogin(sPfMenu, sPvAplicacaoWeb == kAplicacaoFabrica);
    // The bracketed list is Base64 (MIME) encoded before it joins the address, so its quotes and
    // commas cannot break the query string.
    if (!sPfParametros.isEmpty())
        linha += QStringLiteral("&urlParams=") +
                 CodificaBase64MIME(QLatin1Char('[') + TextoParametros(sPfParametros) + QLatin1Char(']'));
    // A browser that does not start gives no message.
    ui::IniciaPrograma(navegador, {linha});
}

// Always uses the platform browser, not NavegadorPadrao, and puts pParametros directly after pURL
// with no separator added.
void TdmGeral::AbrirNavegador(const QString &pURL, const QString &pParametros)
{
    ui::IniciaPrograma(ui::ProgramaNavegador(), {QStringLiteral("--app=") + pURL + pParametros});
}

// Maps the current system (FO, VEP or FAA) to a root menu code and a web application; any other
// system returns false. It opens that application's start page only when GER_CONTROLE_MENU holds
// the root menu for the current company and dealership. A std::exception raised along the way is
// written to Log.txt in PastaLog and gives false.
bool TdmGeral::AbrirWebControleMenus()
{
    try {
        int menu = 0;
        QString aplicacao;
        const QString sistema = Aplicacao->Sistema();
        if (sistema == QLatin1String("FO")) {
            menu = 70000;
            aplicacao = QStringLiteral("KovraDMSOficina");
        } else if (sistema == QLatin1String("VEP")) {
            menu = 80000;
            aplicacao = QStringLiteral("KovraDMSVendasPecas");
        } else if (sistema == QLatin1String("FAA")) {
            menu = 90000;
            aplicacao = QStringLiteral("KovraDMSVeiculos");
        } else {
            return false;
        }
        const auto ExisteControleMenu = [this](int codigo) {
            // Closed before and after the query, so the other users of cdsAux never see this
            // query's rows.
            TClientDataSet *cdsAux = ClientDataSet(QStringLiteral("cdsAux"));
            cdsAux->Close();
            cdsAux->SetCommandText(QStringLiteral("select MENU from GER_CONTROLE_MENU "
                                                  "where MENU = :Menu and EMPRESA = :Empresa and REVENDA = :Revenda"));
            cdsAux->Params().Clear();
            cdsAux->Params().CreateParam(ftInteger, QStringLiteral("Menu")).SetAsInteger(codigo);
            cdsAux->Params().CreateParam(ftInteger, QStringLiteral("Empresa")).SetAsInteger(Aplicacao->Empresa());
            cdsAux->Params().CreateParam(ftInteger, QStringLiteral("Revenda")).SetAsInteger(Aplicacao->Revenda());
            cdsAux->Open();
            const bool existe = !cdsAux->IsEmpty();
            cdsAux->Close();
            return existe;
        };
        if (!ExisteControleMenu(menu))
            return false;
        // Set before AbreMenuWeb, which reads this member; it stays set until MenuDisponivelWEB
        // clears it.
        sPvAplicacaoWeb = aplicacao;
        AbreMenuWeb(QString());
        return true;
    } catch (const std::exception &e) {
        GravaLog(PastaLog() + QStringLiteral("/Log.txt"),
                 QStringLiteral("AbrirWebControleMenus: "), MensagemExcecao(e));
        return false;
    }
}

// Returns true when the web build reported by InfoAplicacao is more than ten days older than
// today's date. Any rtl::Exception from the request, the parse or the version check is logged
// through InsereLogErro, and the answer stays false.
bool TdmGeral::KovraDMSWebDesatualizado()
{
    bool desatualizado = false;
    try {
        TInfoAplicacaoKovraDMSWeb info;
        const QString resposta =
            RequisicaoJSON(Aplicacao->APIKovraDMS() + QStringLiteral("/Geral/InfoAplicacao/Obter"),
                           QStringLiteral("GET"), QString(), true, true);
        if (!info.FromJson(resposta))
            throw rtl::EConvertError(QStringLiteral("Informação da aplicação inválida: ") + resposta);
        const QString versao = info.versaoBuildAplicacao;
        // Eight digits: StrToInt alone would take "2024013" (day "3") or a
        // hexadecimal "$1".
        const bool oitoDigitos = versao.size() >= 8 && std::all_of(versao.begin(), versao.begin() + 8, [](QChar c) {
                                     return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                                 });
        if (!oitoDigitos)
            throw rtl::EConvertError(QStringLiteral("Versão do Kovra DMS Web inválida: ") + versao);
        // rtl::Copy is 1-based: characters 1 to 4 are the year, 5 and 6 the month, and 7 and 8 the
        // day. Anything after the eighth character is ignored.
        const rtl::TDateTime build = rtl::EncodeDate(rtl::StrToInt(rtl::Copy(versao, 1, 4)),
                                                     rtl::StrToInt(rtl::Copy(versao, 5, 2)),
                                                     rtl::StrToInt(rtl::Copy(versao, 7, 2)));
        const rtl::TDateTime limite = build + 10;  // 240 hours
        const rtl::TDateTime hoje = rtl::DateOf(Aplicacao->DataHora(false, true));
        // With build day D the limit is D + 10, so D + 10 itself still counts as current and D +
        // 11 is outdated.
        desatualizado = limite < hoje;
    } catch (const rtl::Exception &e) {
        FuncoesGerais()->InsereLogErro(
            Aplicacao->Usuario(), QStringLiteral("udmGeral"), e.Message(), QString(),
            QStringLiteral("Não foi possível verificar a versão do Kovra DMS Web na abertura do programa."),
            Aplicacao->Empresa(), Aplicacao->Revenda(), QStringLiteral("N"));
    }
    return desatualizado;
}

// Returns true when the menu belongs to the web: offered by the web menu list, forced by privilege
// 'L', or listed in MenusSomenteWeb, where an error message takes the place of the browser. The
// browser opens only in the first two cases, and only with bPfAbreNavegador. A menu forced by
// privilege opens with sPvAplicacaoWeb empty, since MenuDisponivelWEB cleared it, so it goes to
// the main address.
bool TdmGeral::VerificaMenuWebEAbreNavegador(int iPfMenu, bool bPfAbreNavegador, int iPfMenuPai)
{
    bool web = MenuDisponivelWEB(iPfMenu, iPfMenuPai);
    if (!web)
        web = ForcarAberturaMenuWEB(iPfMenu);
    if (web) {
        if (bPfAbreNavegador)
            AbreMenuWeb(QString::number(iPfMenu));
        return true;
    }
    if (std::find(MenusSomenteWeb.begin(), MenusSomenteWeb.end(), iPfMenu) != MenusSomenteWeb.end()) {
        ui::MessageDlg(QStringLiteral("Este menu só pode ser acessado através do Kovra DMS (Web).\r\n"
                                      "Contate o administrador do sistema solicitando a instalação/atualização."),
                       ui::mtError, ui::mbOK);
        return true;
    }
    return false;
}

bool TdmGeral::MenuDisponivelWEB(int iPfMenu, int iPfMenuPai)
{
    // Cleared first so that an application name from an earlier menu never carries over to this
    // one in AbreMenuWeb.
    sPvAplicacaoWeb.clear();
    if (Aplicacao->URLKovraDMS().isEmpty())
        return false;
    CarregaMenusWeb(iPfMenuPai);
    if (!ListaMenusKovraDMS)
        return false;
    for (const auto &menu : ListaMenusKovraDMS->Menus) {
        // A menu code that is not a whole number raises to the caller.
        if (menu && rtl::StrToInt(menu->menu) == iPfMenu) {
            // The matching entry's application is the name that AbreMenuWeb later puts into the
            // address.
            sPvAplicacaoWeb = menu->aplicacao;
            return true;
        }
    }
    return false;
}

// Keeps one menu list per user, company and dealership, and drops it when any of them changes.
// iPfMenuPai only shapes the request that fills the list, so a list already held is reused
// whatever parent a later call passes.
void TdmGeral::CarregaMenusWeb(int iPfMenuPai)
{
    if (Aplicacao->Empresa() != iPvEmpresaAnt || Aplicacao->Revenda() != iPvRevendaAnt ||
        Aplicacao->Usuario() != iPvUsuarioAnt)
        ListaMenusKovraDMS.reset();
    // The keys are updated on every call, so the next change is seen at once; whether a request is
    // made depends only on whether a list is held.
    iPvUsuarioAnt = Aplicacao->Usuario();
    iPvEmpresaAnt = Aplicacao->Empresa();
    iPvRevendaAnt = Aplicacao->Revenda();
    if (ListaMenusKovraDMS)
        return;
    try {
        auto lista = std::make_unique<TListaMenus>();
        QString url = Aplicacao->APIKovraDMS() + QStringLiteral("/Geral/Cadastros/Usuarios/MenusLiberadosWEB/?") +
                      QStringLiteral("empresa=") + QString::number(Aplicacao->Empresa()) +
                      QStringLiteral("&revenda=") + QString::number(Aplicacao->Revenda()) +
                      QStringLiteral("&usuario=") + QString::number(Aplicacao->Usuario());
        if (iPfMenuPai > 0)
            url += QStringLiteral("&menupai=") + QString::number(iPfMenuPai);
        const QString resposta = RequisicaoJSON(url, QStringLiteral("GET"), QString(), true, true);
        // The reply is a bare array; wrapping it as {"Menus": ...} lets TListaMenus read it into
        // its Menus member.
        if (!lista->FromJson(QStringLiteral("{\"Menus\":") + resposta + QLatin1Char('}')))
            throw rtl::EConvertError(QStringLiteral("Lista de menus inválida."));
        ListaMenusKovraDMS = std::move(lista);
    } catch (const std::exception &e) {
        // No list is kept: the next call asks again.
        ui::ShowMessage(QStringLiteral("Falha ao carregar os menus Web.") + MensagemExcecao(e));
    }
}

bool TdmGeral::ForcarAberturaMenuWEB(int iPfMenu)
{
    if (Aplicacao->URLKovraDMS().isEmpty())
        return false;
    // Loads the GER_USUARIO_MENU rows with privilege 'L' and returns true only when one of them
    // has MENU = iPfMenu.
    CarregaPrivilegiosMenuWeb();
    return cdsPvMenuWeb && cdsPvMenuWeb->FindKey({iPfMenu});
}

void TdmGeral::CarregaPrivilegiosMenuWeb()
{
    // Uses its own cache keys, separate from those of CarregaMenusWeb, so each cache follows
    // changes of user, company and dealership independently.
    if (Aplicacao->Usuario() != iPvUsuarioMenuWeb || Aplicacao->Empresa() != iPvEmpresaMenuWeb ||
        Aplicacao->Revenda() != iPvRevendaMenuWeb)
        cdsPvMenuWeb.reset();
    if (cdsPvMenuWeb)
        return;
    const QString sql = QStringLiteral("select MENU, PRIVILEGIO from GER_USUARIO_MENU where EMPRESA = ") +
                        QString::number(Aplicacao->Empresa()) + QStringLiteral(" and   REVENDA = ") +
                        QString::number(Aplicacao->Revenda()) + QStringLiteral(" and   USUARIO = ") +
                        QString::number(Aplicacao->Usuario()) + QStringLiteral(" and   PRIVILEGIO = 'L' ") +
                        QStringLiteral(" order by MENU");
    std::unique_ptr<TClientDataSet> cds;
    if (!dmConexao->RetornaDataset(cds, sql))
        return;  // read again on the next call
    // FindKey in ForcarAberturaMenuWEB searches the active index, so MENU must be indexed and
    // active before the dataset is kept.
    cds->AddIndex(QStringLiteral("IDX_CHAVE"), QStringLiteral("MENU"));
    cds->SetIndexName(QStringLiteral("IDX_CHAVE"));
    cdsPvMenuWeb = std::move(cds);
    // The keys are recorded only after a successful read, so a failed read leaves the cache empty.
    iPvUsuarioMenuWeb = Aplicacao->Usuario();
    iPvEmpresaMenuWeb = Aplicacao->Empresa();
    iPvRevendaMenuWeb = Aplicacao->Revenda();
}

// The count query always returns one row, so the answer is whether GER_MENU has at least one row
// with that code. cdsAux is left open, and the next method that uses it closes it first.
bool TdmGeral::MenuAtivo()
{
    TClientDataSet *cdsAux = ClientDataSet(QStringLiteral("cdsAux"));
    cdsAux->Close();
    cdsAux->SetCommandText(QStringLiteral("  select count(MENU)  from GER_MENU    where MENU = 56950"));
    cdsAux->Params().Clear();
    cdsAux->Open();
    return !cdsAux->IsEmpty() && cdsAux->Fields()[0]->AsInteger() > 0;
}
