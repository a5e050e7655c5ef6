// TdmGeral's web menus: which menus belong to the web front end (the user's
// web-menu list from the API, the 'L' privilege, the web-only codes), the
// browser command line with its token and parameters, the control menus of
// the desktop systems and the front end's build check.
#include "web_apoio.h"

#include "framework/BrevikUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

// The login fragment every decoded token is expected to carry, with the fixture's user and
// password.
const QString kLogin = QStringLiteral(R"("user":{"login":"joao","senha":"s3gr&do"})");

// Builds the API's menu-list JSON, each entry under parent 15000. A comma goes before every entry
// after the first, since only "[" has been written before it. An empty list gives "[]".
QByteArray ListaMenus(const QList<std::pair<QString, QString>> &menus)
{
    QByteArray r = "[";
    for (const auto &[menu, aplicacao] : menus) {
        if (r.size() > 1)
            r += ',';
        r += QStringLiteral(R"({"menu":"%1","menuPai":"15000","desMenu":"Menu %1","rota":"r%1","aplicacao":"%2"})")
                 .arg(menu, aplicacao)
                 .toUtf8();
    }
    return r + "]";
}

class WebMenus : public WebFixture
{
protected:
    // Every file of the program's folder and every GER_LOG_ERRO row, as text.
    QString TudoGravado()
    {
        QString tudo;
        QDirIterator it(pasta.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                tudo += QString::fromUtf8(f.readAll()) + QLatin1Char('\n');
        }
        QSqlQuery q(db.database());
        EXPECT_TRUE(q.exec(QStringLiteral("select EMESSAGE, MENSAGEM, SQL from GER_LOG_ERRO")));
        while (q.next())
            tudo += q.value(0).toString() + q.value(1).toString() + q.value(2).toString();
        return tudo;
    }

    // The GER_LOG_ERRO rows as "USUARIO|FORMULARIO|MENSAGEM|EMPRESA|REVENDA|KOVRA_DMS".
    QStringList LinhasLogErro()
    {
        QStringList r;
        QSqlQuery q(db.database());
        EXPECT_TRUE(q.exec(QStringLiteral("select USUARIO, FORMULARIO, MENSAGEM, EMPRESA, REVENDA, KOVRA_DMS, "
                                          "EMESSAGE from GER_LOG_ERRO")));
        while (q.next()) {
            EXPECT_FALSE(q.value(6).toString().isEmpty());
            QStringList c;
            for (int i = 0; i < 6; ++i)
                c << q.value(i).toString().trimmed();
            r << c.join(QLatin1Char('|'));
        }
        return r;
    }
};

} // namespace

TEST_F(WebMenus, TheApplicationNameReplacesTheMainOneOnlyWhenPlain)
{
    struct Caso
    {
        QString aplicacao;
        QString inicio;  // empty: nothing is opened
    };
    // A plain name of letters, digits, '_' or '-' replaces the main application in the URL, and an
    // empty one keeps the main. Names with '@', '/', '..', '?', '=' or a non-ASCII letter open
    // nothing.
    const Caso casos[] = {
        {"KovraDMSOficina", "--app=https://dms.example/KovraDMSOficina/#/externallogin?token="},
        {"KovraDMSPrincipal", "--app=https://dms.example/KovraDMSPrincipal/#/externallogin?token="},
        {"", "--app=https://dms.example/KovraDMSPrincipal/#/externallogin?token="},
        {"Kovra_DMS-2", "--app=https://dms.example/Kovra_DMS-2/#/externallogin?token="},
        // Names from the API that would move the token to another place.
        {"x@evil.example", ""},
        {"../../evil", ""},
        {"evil.example/KovraDMS", ""},
        {"Oficina?token=", ""},
        {"Ofícina", ""},
    };
    for (const Caso &c : casos) {
        lancador.Limpa();
        geral->sPvAplicacaoWeb = c.aplicacao;
        geral->AbreMenuWeb(QStringLiteral("15020"));
        if (c.inicio.isEmpty()) {
            EXPECT_TRUE(lancador.Lancamentos().isEmpty()) << c.aplicacao.toStdString();
            continue;
        }
        ASSERT_EQ(lancador.Lancamentos().size(), 1) << c.aplicacao.toStdString();
        // The default program name, used when no browser is configured.
        EXPECT_EQ(lancador.Lancamentos()[0].Programa, "chrome");
        EXPECT_TRUE(ArgumentoUnico().startsWith(c.inicio)) << ArgumentoUnico().toStdString();
    }
}

TEST_F(WebMenus, AConfiguredBrowserStartsAsItStands)
{
    struct Caso
    {
        QString configurado;
        QString ajuste;
        QString programa;
    };
    // The configured default browser wins over the set-up program, which wins over the default
    // name. A path with a space is kept as one program name, not split.
    const Caso casos[] = {
        {"", "", "chrome"},
        {"", "/usr/bin/chromium", "/usr/bin/chromium"},
        {"/opt/Google Chrome/chrome", "/usr/bin/chromium", "/opt/Google Chrome/chrome"},
    };
    for (const Caso &c : casos) {
        lancador.Limpa();
        aplicacao.SetNavegadorPadrao(c.configurado);
        ui::DefineProgramaNavegador(c.ajuste);
        geral->AbreMenuWeb(QString());
        ASSERT_EQ(lancador.Lancamentos().size(), 1);
        EXPECT_EQ(lancador.Lancamentos()[0].Programa, c.programa);
    }
    // Restores the fixture's default so later tests start with no set-up browser.
    ui::DefineProgramaNavegador(QString());
}

TEST_F(WebMenus, ParametersTravelAsAnEncodedList)
{
    struct Caso
    {
        ListaParametros parametros;
        QString fim;       // end of the command line
        QString decodificado;
    };
    // Empty elements are dropped and a numeric text goes as a bare number. In the last case only
    // the decoded list is compared.
    const Caso casos[] = {
        {{"1234"}, "&urlParams=WzEyMzRd", "[1234]"},
        {{"a", "", "c"}, "&urlParams=WyJhIiwiYyJd", R"(["a","c"])"},
        {{"", "b"}, "&urlParams=WyJiIl0=", R"(["b"])"},
        // Quotes and backslashes cannot close an element early.
        {{"a\"b", "c\\"}, "", R"(["a\"b","c\\"])"},
    };
    for (const Caso &c : casos) {
        lancador.Limpa();
        geral->AbreMenuWeb(QStringLiteral("15020"), c.parametros);
        const QString arg = ArgumentoUnico();
        if (!c.fim.isEmpty()) {
            EXPECT_TRUE(arg.endsWith(c.fim)) << arg.toStdString();
        }
        // 11 is the length of "&urlParams=".
        const QString lista = arg.mid(arg.indexOf(QStringLiteral("&urlParams=")) + 11);
        EXPECT_EQ(Decodifica(lista), c.decodificado);
    }
    lancador.Limpa();
    // An empty parameter list adds no urlParams part at all.
    geral->AbreMenuWeb(QStringLiteral("15020"), {});
    EXPECT_FALSE(ArgumentoUnico().contains(QStringLiteral("urlParams")));
}

TEST_F(WebMenus, TheTokenCarriesTheLoginInOrderInLinesOf76)
{
    // A long path makes a token of several lines.
    const QString caminho = QStringLiteral("relatorios/") + QString(90, QLatin1Char('p'));
    const QString esperado = QStringLiteral(R"({"empresa":1,"revenda":1,)") + kLogin +
                             QStringLiteral(R"(,"pathFrontend":")") + caminho + QStringLiteral(R"(","data":null})");
    QStringList tokens;
    for (const QString &aplicacao : {QStringLiteral("KovraDMSPrincipal"), QStringLiteral("KovraDMSFabrica")}) {
        lancador.Limpa();
        geral->sPvAplicacaoWeb = aplicacao;
        geral->AbreMenuWeb(caminho);
        const QString token = TokenDe(ArgumentoUnico());
        EXPECT_EQ(Decodifica(token), esperado) << aplicacao.toStdString();
        const QStringList linhas = token.split(QStringLiteral("\r\n"));
        ASSERT_GE(linhas.size(), 3);
        // Every line but the last has exactly 76 characters. The lines are joined by CR LF.
        for (int i = 0; i + 1 < linhas.size(); ++i)
            EXPECT_EQ(linhas[i].size(), 76);
        tokens << token;
    }
    // The two application names give identical tokens; the name changes only the URL.
    EXPECT_EQ(tokens[0], tokens[1]);
}

TEST_F(WebMenus, BuildOlderThanTenDaysIsOutdated)
{
    struct Caso
    {
        QByteArray resposta;
        rtl::TDateTime processamento;
        bool desatualizado;
        bool logado;
    };
    // The first eight digits of the build version are read as a year-month-day date, and a suffix
    // after a dot is accepted. Ten days before processing is still current, and eleven days is
    // outdated. Malformed or missing versions return false and write one log row.
    const Caso casos[] = {
        {R"({"versaoBuildAplicacao":"20240105.3"})", rtl::EncodeDate(2024, 1, 15), false, false},
        {R"({"versaoBuildAplicacao":"20240105"})", rtl::EncodeDate(2024, 1, 16), true, false},
        {R"({"versaoBuildAplicacao":"2024x"})", rtl::EncodeDate(2024, 1, 16), false, true},
        {R"({"versaoBuildAplicacao":"2024013"})", rtl::EncodeDate(2024, 1, 16), false, true},
        {R"({"versaoBuildAplicacao":"20241340"})", rtl::EncodeDate(2024, 1, 16), false, true},
        {R"({})", rtl::EncodeDate(2024, 1, 16), false, true},
    };
    aplicacao.SetUsuario(7);
    for (const Caso &c : casos) {
        Executa(QStringLiteral("delete from GER_LOG_ERRO"));
        // The peer serves its responses in order: the token first, then the build information.
        // Request 1 is the information request.
        PeerHTTPS peer({RespostaToken(), Resposta(200, c.resposta)});
        aplicacao.SetAPIKovraDMS(peer.Base());
        aplicacao.SetDataProcessamento(c.processamento);
        EXPECT_EQ(geral->KovraDMSWebDesatualizado(), c.desatualizado) << c.resposta.constData();
        EXPECT_EQ(peer.Pedidos().value(1).Caminho, "/Geral/InfoAplicacao/Obter");
        const QStringList esperado =
            c.logado ? QStringList{"7|udmGeral|Não foi possível verificar a versão do Kovra DMS Web na abertura do "
                                   "programa.|1|1|N"}
                     : QStringList{};
        EXPECT_EQ(LinhasLogErro(), esperado) << c.resposta.constData();
    }
    // No case opens a dialog; problems only go to the log.
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST_F(WebMenus, AnApiFailureOnTheBuildCheckIsLoggedNotShown)
{
    PeerHTTPS peer({RespostaToken(), Resposta(500, "{}")});
    aplicacao.SetAPIKovraDMS(peer.Base());
    // An HTTP 500 on the information request gives false and one log row, with no dialog.
    EXPECT_FALSE(geral->KovraDMSWebDesatualizado());
    EXPECT_EQ(LinhasLogErro().size(), 1);
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST_F(WebMenus, WhoseMenuItIs)
{
    Executa(QStringLiteral("insert into GER_USUARIO_MENU (EMPRESA, REVENDA, USUARIO, MENU, PRIVILEGIO) "
                           "values (1, 1, 0, 20300, 'L')"));
    Executa(QStringLiteral("insert into GER_USUARIO_MENU (EMPRESA, REVENDA, USUARIO, MENU, PRIVILEGIO) "
                           "values (1, 1, 0, 30000, 'C')"));
    // Menu 5100 names the workshop application, and 5200 has an empty name, so it opens the main
    // application.
    PeerHTTPS peer({RespostaToken(), Resposta(200, ListaMenus({{"5100", "KovraDMSOficina"}, {"5200", ""}}))});
    aplicacao.SetAPIKovraDMS(peer.Base());
    struct Caso
    {
        int menu;
        bool abre;
        bool resultado;
        QString inicio;  // command line; empty: nothing launched
        bool caixa;      // the web-only error box
    };
    const Caso casos[] = {
        {5100, true, true, "--app=https://dms.example/KovraDMSOficina/#/externallogin?token=", false},
        {5200, true, true, "--app=https://dms.example/KovraDMSPrincipal/#/externallogin?token=", false},
        {5100, false, true, "", false},
        // Privilege 'L' only; the web-only code is then opened, not refused.
        {20300, true, true, "--app=https://dms.example/KovraDMSPrincipal/#/externallogin?token=", false},
        {30000, true, false, "", false},
        {15020, true, true, "", true},
        {12345, true, false, "", false},
    };
    for (const Caso &c : casos) {
        lancador.Limpa();
        dialogs->Clear();
        // Answers the error box in the one case that shows it.
        dialogs->Enqueue(ui::mrOk);
        EXPECT_EQ(geral->VerificaMenuWebEAbreNavegador(c.menu, c.abre, 15000), c.resultado) << c.menu;
        if (c.inicio.isEmpty()) {
            EXPECT_TRUE(lancador.Lancamentos().isEmpty()) << c.menu;
        } else {
            EXPECT_TRUE(ArgumentoUnico().startsWith(c.inicio)) << c.menu;
            // The token's path is the menu number.
            EXPECT_EQ(Decodifica(TokenDe(ArgumentoUnico())),
                      QStringLiteral(R"({"empresa":1,"revenda":1,)") + kLogin +
                          QStringLiteral(R"(,"pathFrontend":"%1","data":null})").arg(c.menu));
        }
        const int caixas = int(dialogs->Calls().size());
        ASSERT_EQ(caixas, c.caixa ? 1 : 0) << c.menu;
        if (c.caixa) {
            EXPECT_EQ(dialogs->Calls()[0].type, ui::mtError);
            EXPECT_EQ(dialogs->Calls()[0].text,
                      "Este menu só pode ser acessado através do Kovra DMS (Web).\r\nContate o administrador do "
                      "sistema solicitando a instalação/atualização.");
        }
    }
    // The list was asked for once, with the parent menu, and served every call after.
    const auto pedidos = peer.Pedidos();
    // Two requests only, the token and the list, so the list fetched with parent 15000 served
    // every later case.
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[1].Caminho, "/Geral/Cadastros/Usuarios/MenusLiberadosWEB/?empresa=1&revenda=1&usuario=0&menupai=15000");
}

TEST_F(WebMenus, WithoutAFrontEndAddressNothingIsAskedAndWebOnlyMenusAreRefused)
{
    aplicacao.SetURLKovraDMS(QString());
    // A loopback port that would fail if contacted. Without a front-end address nothing is asked,
    // and the web-only menu gets only the box.
    aplicacao.SetAPIKovraDMS(QStringLiteral("https://127.0.0.1:9"));
    dialogs->Enqueue(ui::mrOk);
    EXPECT_FALSE(geral->MenuDisponivelWEB(15020, 0));
    EXPECT_FALSE(geral->ForcarAberturaMenuWEB(15020));
    EXPECT_TRUE(geral->VerificaMenuWebEAbreNavegador(15020, true, 0));
    EXPECT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_TRUE(lancador.Lancamentos().isEmpty());
}

TEST_F(WebMenus, TheListFollowsTheDealershipAndAFailedLoadIsNotKept)
{
    PeerHTTPS peer({RespostaToken(), Resposta(500, "{}"),                                        // fails
                    RespostaToken(), Resposta(200, ListaMenus({{"5100", "KovraDMSOficina"}})),  // asked again
                    RespostaToken(), Resposta(200, ListaMenus({}))});                           // dealership 2
    aplicacao.SetAPIKovraDMS(peer.Base());
    dialogs->Enqueue(ui::mrOk);
    // The failed load shows a message, returns false and is not kept, so the next call asks again.
    EXPECT_FALSE(geral->MenuDisponivelWEB(5100, 0));
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].kind, ui::DialogCallKind::ShowMessage);
    EXPECT_TRUE(dialogs->Calls()[0].text.startsWith(QStringLiteral("Falha ao carregar os menus Web.")));

    EXPECT_TRUE(geral->MenuDisponivelWEB(5100, 0));
    // The application name is taken from the matching list entry.
    EXPECT_EQ(geral->sPvAplicacaoWeb, "KovraDMSOficina");
    EXPECT_TRUE(geral->MenuDisponivelWEB(5100, 0));  // cached
    aplicacao.SetRevenda(2);
    // Changing the dealership fetches a new list. Its empty answer gives false and clears the
    // application name.
    EXPECT_FALSE(geral->MenuDisponivelWEB(5100, 0));
    EXPECT_TRUE(geral->sPvAplicacaoWeb.isEmpty());

    const auto pedidos = peer.Pedidos();
    // Three token-and-list pairs. The third call, from the cache, made no request, and the paths
    // carry no parent menu when it is 0.
    ASSERT_EQ(pedidos.size(), 6);
    EXPECT_EQ(pedidos[3].Caminho, "/Geral/Cadastros/Usuarios/MenusLiberadosWEB/?empresa=1&revenda=1&usuario=0");
    EXPECT_EQ(pedidos[5].Caminho, "/Geral/Cadastros/Usuarios/MenusLiberadosWEB/?empresa=1&revenda=2&usuario=0");
}

TEST_F(WebMenus, AMenuCodeThatIsNoNumberReachesTheCaller)
{
    PeerHTTPS peer({RespostaToken(), Resposta(200, ListaMenus({{"51x", ""}}))});
    aplicacao.SetAPIKovraDMS(peer.Base());
    // A menu code in the list that is not a number throws a conversion error to the caller.
    EXPECT_THROW(geral->MenuDisponivelWEB(5100, 0), rtl::EConvertError);
}

TEST_F(WebMenus, PrivilegesAreThoseOfTheCurrentDealership)
{
    Executa(QStringLiteral("insert into GER_USUARIO_MENU (EMPRESA, REVENDA, USUARIO, MENU, PRIVILEGIO) "
                           "values (1, 1, 0, 20300, 'L')"));
    Executa(QStringLiteral("insert into GER_USUARIO_MENU (EMPRESA, REVENDA, USUARIO, MENU, PRIVILEGIO) "
                           "values (1, 2, 0, 20400, 'L')"));
    struct Caso
    {
        int revenda;
        int usuario;
        int menu;
        bool libera;
    };
    // The 'L' privilege counts only for its own dealership and user. The last case returns to the
    // first, to show the switch back.
    const Caso casos[] = {
        {1, 0, 20300, true}, {1, 0, 20400, false}, {2, 0, 20300, false},
        {2, 0, 20400, true}, {2, 5, 20400, false}, {1, 0, 20300, true},
    };
    for (const Caso &c : casos) {
        aplicacao.SetRevenda(c.revenda);
        aplicacao.SetUsuario(c.usuario);
        EXPECT_EQ(geral->ForcarAberturaMenuWEB(c.menu), c.libera) << c.revenda << "/" << c.usuario << "/" << c.menu;
    }
}

TEST_F(WebMenus, ControlMenusOpenTheSystemsWebApplication)
{
    Executa(QStringLiteral("insert into GER_CONTROLE_MENU (MENU, EMPRESA, REVENDA) values (70000, 1, 1)"));
    Executa(QStringLiteral("insert into GER_CONTROLE_MENU (MENU, EMPRESA, REVENDA) values (80000, 1, 2)"));
    struct Caso
    {
        QString sistema;
        int revenda;
        QString aplicacao;  // empty: False, nothing opened
    };
    // System codes are matched case by case against a control-menu row for the current dealership,
    // as these cases pair them. Lowercase "fo" opens nothing.
    const Caso casos[] = {
        {"FO", 1, "KovraDMSOficina"}, {"FO", 2, ""},  {"VEP", 2, "KovraDMSVendasPecas"},
        {"FAA", 1, ""},               {"XX", 1, ""},  {"fo", 1, ""},
    };
    for (const Caso &c : casos) {
        lancador.Limpa();
        aplicacao.SetSistema(c.sistema);
        aplicacao.SetRevenda(c.revenda);
        EXPECT_EQ(geral->AbrirWebControleMenus(), !c.aplicacao.isEmpty()) << c.sistema.toStdString() << c.revenda;
        if (c.aplicacao.isEmpty()) {
            EXPECT_TRUE(lancador.Lancamentos().isEmpty());
            continue;
        }
        const QString arg = ArgumentoUnico();
        EXPECT_TRUE(arg.startsWith("--app=https://dms.example/" + c.aplicacao + "/#/externallogin?token="))
            << arg.toStdString();
        // Control menus open the application with an empty front-end path.
        EXPECT_TRUE(Decodifica(TokenDe(arg)).contains(QStringLiteral(R"("pathFrontend":"")")));
    }
}

TEST_F(WebMenus, MenuAtivoAsksForMenu56950)
{
    EXPECT_FALSE(geral->MenuAtivo());
    Executa(QStringLiteral("insert into GER_MENU (MENU) values (56950)"));
    EXPECT_TRUE(geral->MenuAtivo());
}

TEST_F(WebMenus, TheCommandLineReachesNoLogNorTrace)
{
    // The build check with version "x" writes a log row, so the gathered text is not empty and the
    // checks are not vacuous.
    PeerHTTPS peer({RespostaToken(), Resposta(200, ListaMenus({{"5100", ""}})), RespostaToken(),
                    Resposta(200, R"({"versaoBuildAplicacao":"x"})")});
    aplicacao.SetAPIKovraDMS(peer.Base());
    // The connection monitor traces the SQL of both calls, so any trace that lands in the program
    // folder is searched too.
    conexao->HabilitaMonitor(true);
    EXPECT_TRUE(geral->VerificaMenuWebEAbreNavegador(5100, true, 0));
    geral->KovraDMSWebDesatualizado();
    conexao->HabilitaMonitor(false);
    // Line breaks are removed from the token, so its first 40 characters can be searched for as
    // one run.
    const QString token = TokenSemQuebras(TokenDe(ArgumentoUnico()));
    const QString gravado = TudoGravado();
    EXPECT_FALSE(gravado.isEmpty());
    EXPECT_FALSE(gravado.contains(QStringLiteral("s3gr&do")));
    EXPECT_FALSE(gravado.contains(token.left(40)));
    EXPECT_FALSE(gravado.contains(QStringLiteral("externallogin")));
}
