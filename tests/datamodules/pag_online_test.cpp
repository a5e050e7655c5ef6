// TdmGeral::PagamentOnline with a stand-in browser: a script that records its
// arguments, stays up for a second (its window is open) and leaves a mark when
// it closes. The result comes from the QR-code payment items of the contact.
#include "gen_fixture.h"

#include "platform/ui/Lancador.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// Tests TdmGeral::PagamentOnline, which launches the configured browser with an "--app=" argument
// whose token query is base64 JSON, waits while the browser runs, and answers from the statuses of
// the contact's rows in FAT_PAGTO_QRKOVRA_ITEM. Navegador writes a shell script as the browser: it
// logs its arguments to args.txt, notes whether its --user-data-dir exists while running, sleeps
// one second and writes fim.txt on exit. Argumentos and Token read that log back and decode the
// token. Later tests create a ui::TLancadorGravador, after which launches are recorded in
// Lancamentos and read from there. kEndereco is set as the application's URL, and the prefix below
// is built from it.
const QString kEndereco = QStringLiteral("https://dms.exemplo/KovraDMSPrincipal");
// What Token looks for; everything after it up to the end of the argument is the base64 token.
const QString kPrefixo = QStringLiteral("--app=https://dms.exemplo/KovraDMSPrincipal/#/externallogin?token=");

class PagOnline : public GenInicio
{
protected:
    void SetUp() override
    {
        GenInicio::SetUp();
        aplicacao.SetDiretorioPrograma(pasta.path());
        // User 0 shows up in the token's data as Usuario.
        aplicacao.SetUsuario(0);
        aplicacao.SetLoginUsuario(QStringLiteral("joao"));
        aplicacao.SetsPbSenhaUsuario(QStringLiteral("segredo"));
        aplicacao.SetURLKovraDMS(kEndereco);
        // Contact 7 sits in department 4, which the token reports as Departamento.
        db.exec("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DEPARTAMENTO) values (1, 1, 7, 4)");
        ASSERT_TRUE(Inicia());
    }

    // The stand-in browser: arguments one per line into args.txt, a second
    // up, then "fechado" into fim.txt.
    QString Navegador()
    {
        const QString script = pasta.filePath(QStringLiteral("navegador.sh"));
        QFile f(script);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The second loop runs while the browser is up, so a "perfil" line proves the
        // --user-data-dir folder existed then; ${a#*=} strips everything through the first '='.
        f.write(QStringLiteral("#!/bin/sh\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1/args.txt'\n"
                               "for a in \"$@\"; do case \"$a\" in --user-data-dir=*) test -d \"${a#*=}\" && "
                               "echo perfil >> '%1/args.txt';; esac; done\n"
                               "sleep 1\n"
                               "echo fechado > '%1/fim.txt'\n")
                    .arg(pasta.path())
                    .toUtf8());
        f.close();
        // PagamentOnline starts this path as a program, so it must be executable.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return script;
    }

    QStringList Argumentos() const
    {
        QFile f(pasta.filePath(QStringLiteral("args.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Empty when args.txt was never written, meaning the script never ran; SkipEmptyParts
        // drops the empty piece after the last newline.
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The JSON the token of the "--app=" argument carries.
    static Json Token(const QStringList &argumentos)
    {
        for (const QString &a : argumentos)
            if (a.startsWith(kPrefixo))
                return Json::parse(QByteArray::fromBase64(a.mid(kPrefixo.size()).toLatin1()).toStdString());
        ADD_FAILURE() << "no --app= argument";
        return {};
    }

    void ItemQR(int contato, int sequencia, int status)
    {
        db.exec(QStringLiteral("insert into FAT_PAGTO_QRKOVRA_ITEM (EMPRESA, REVENDA, CONTATO, SEQUENCIA, STATUS) "
                               "values (1, 1, %1, %2, %3)")
                    .arg(contato).arg(sequencia).arg(status));
    }

    QTemporaryDir pasta;
};

} // namespace

TEST_F(PagOnline, AbreAPaginaDePagamentoEEsperaONavegadorFechar)
{
    ItemQR(7, 1, 2);
    ItemQR(7, 2, 5);
    aplicacao.SetNavegadorPadrao(Navegador());

    // ValorTotal is 150.5 and Valor 100.25 in the token, the last text is SolicitacoesOs; contact
    // 7 has an item in status 5, which makes the answer true.
    EXPECT_TRUE(TdmGeral::PagamentOnline(1, 1, 7, 9, "B", "C", 150.5, 100.25, "1,2", false));

    // Waited for the browser to close, with the watcher ended and the profile gone.
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("fim.txt"))));
    EXPECT_GT(JanelaPagamentoEncontrada.load(), 0);
    EXPECT_TRUE(TokenPagamentoObservado.isEmpty());
    const QStringList argumentos = Argumentos();
    ASSERT_TRUE(argumentos.contains(QStringLiteral("perfil"))) << argumentos.join(' ').toStdString();
    for (const QString &a : argumentos)
        if (a.startsWith(QStringLiteral("--user-data-dir="))) {
            // 16 is the length of "--user-data-dir=", leaving the folder path; the folder must be
            // gone once the call returns.
            EXPECT_FALSE(QDir(a.mid(16)).exists());
        }

    const Json token = Token(argumentos);
    EXPECT_EQ(token["pathFrontend"], "meios-de-pagamento");
    EXPECT_EQ(token["empresa"], 1);
    EXPECT_EQ(token["user"]["login"], "joao");
    // ordered_json keeps insertion order, so the dump checks the field order too; Tipo and Subtipo
    // are always "Q" here and Departamento comes from CAC_CONTATO.
    EXPECT_EQ(token["data"].dump(),
              R"({"Empresa":1,"Revenda":1,"Contato":7,"Cliente":9,"TipoAtendimento":"B","TipoServicoOS":"C",)"
              R"("SolicitacoesOs":"1,2","Tipo":"Q","Subtipo":"Q","Valor":100.25,"Departamento":4,"Usuario":0,)"
              R"("ValorTotal":150.5})");
    // A normal run shows no dialog.
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST_F(PagOnline, ResultadoPeloStatusDosItensQR)
{
    // Contact 7 has items in statuses 2 and 4 only; contact 8 one in status 3.
    ItemQR(7, 1, 2);
    ItemQR(7, 2, 4);
    ItemQR(8, 1, 3);
    aplicacao.SetNavegadorPadrao(Navegador());
    // Items only in statuses 2 and 4 answer false, after still waiting for the browser.
    EXPECT_FALSE(TdmGeral::PagamentOnline(1, 1, 7, 9, "B", "", 10, 0, "", false));
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("fim.txt"))));

    // A browser that cannot start: the answer comes from the database at once.
    aplicacao.SetNavegadorPadrao(pasta.filePath(QStringLiteral("nao-existe")));
    // A launch that fails returns at once with the database's answer: contact 8's status-3 item
    // gives true, contact 7 false.
    EXPECT_TRUE(TdmGeral::PagamentOnline(1, 1, 8, 9, "B", "", 10, 0, "", false));
    EXPECT_FALSE(TdmGeral::PagamentOnline(1, 1, 7, 9, "B", "", 10, 0, "", false));
}

TEST_F(PagOnline, FrenteDeCaixaPerguntaPelasCondicoesConectadas)
{
    // The card-reference payment of contact 7 reaches QR item 1 (status 2);
    // item 2, in status 5, belongs to no title.
    db.exec("insert into GER_REVENDA (EMPRESA, REVENDA, USA_POSCONECT) values (1, 1, 'N')");
    db.exec("insert into FIN_REF_PAGTO_CARTAO (EMPRESA, REVENDA, CONDICAO) values (1, 1, 20)");
    db.exec("insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, CONDICAO, NRO_DIAS, ORDEM, CONTADOR, "
            "VALOR) values (1, 1, 7, 'P', 20, 0, 1, 1, 50)");
    db.exec("insert into FAT_MEIOSPAGAMENTO_TITULO (EMP_FORMPAG, REV_FORMPAG, CONTATO_FORMPAG, CONTADOR_FORMPAG, "
            "CONDICAO_FORMPAG, NRO_DIAS_FORMPAG, EMP_QRKOVRA, REV_QRKOVRA, CONTATO_QRKOVRA, SEQUENCIA_QRKOVRA) "
            "values (1, 1, 7, 1, 20, 0, 1, 1, 7, 1)");
    ItemQR(7, 1, 2);
    ItemQR(7, 2, 5);
    ui::TLancadorGravador lancador;
    // Every later PagamentOnline call is recorded by lancador.
    lancador.DefineResultado(false);

    // Outside the front of register the answer follows the contact's items, and item 2 in status 5
    // gives true.
    EXPECT_TRUE(TdmGeral::PagamentOnline(1, 1, 7, 9, "B", "", 10, 0, "", false));
    // With the last argument true, only the QR item tied by FAT_MEIOSPAGAMENTO_TITULO to the
    // card-reference payment counts, and item 1 in status 2 gives false.
    EXPECT_FALSE(TdmGeral::PagamentOnline(1, 1, 7, 9, "B", "", 10, 0, "", true));
    ASSERT_TRUE(conexao->ExecutaDML("update FAT_PAGTO_QRKOVRA_ITEM set STATUS = 5 where SEQUENCIA = 1"));
    // Moving the tied item to status 5 turns the answer true.
    EXPECT_TRUE(TdmGeral::PagamentOnline(1, 1, 7, 9, "B", "", 10, 0, "", true));
}

TEST_F(PagOnline, PedidoDePagamentoPorContato)
{
    ui::TLancadorGravador lancador;
    lancador.DefineResultado(false);
    struct Caso
    {
        int contato;
        const char *tipoAtendimento;
        int departamento;
        const char *tipoNoPedido;
    } casos[] = {{7, "O", 4, "O"}, {0, "  ", 0, "\u0000"}, {99, "", -1, "\u0000"}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.contato);
        lancador.Limpa();
        EXPECT_FALSE(TdmGeral::PagamentOnline(1, 1, caso.contato, 9, caso.tipoAtendimento, "", 10, 0, "", false));
        // Each case launches the browser once, and the program is ui::ProgramaNavegador() though
        // no browser was set.
        ASSERT_EQ(lancador.Lancamentos().size(), 1);
        EXPECT_EQ(lancador.Lancamentos()[0].Programa, ui::ProgramaNavegador());
        const Json data = Token(lancador.Lancamentos()[0].Argumentos)["data"];
        EXPECT_EQ(data["Departamento"], caso.departamento);
        // Building a one-character string makes the comparison include a NUL byte instead of
        // stopping before it.
        EXPECT_EQ(data["TipoAtendimento"].get<std::string>(), std::string(caso.tipoNoPedido, 1));
    }
}

TEST_F(PagOnline, ValorNegativoAvisaSemNavegador)
{
    ui::TLancadorGravador lancador;
    dialogs->Enqueue(ui::mrOk);
    // A negative value, even -0.01, shows one warning, answered by the queued mrOk, and launches
    // nothing.
    EXPECT_FALSE(TdmGeral::PagamentOnline(1, 1, 7, 9, "B", "", 10, -0.01, "", false));
    EXPECT_EQ(dialogs->Messages(), QStringList{QStringLiteral("Valor inválido! Verifique os valores da condição do tipo Q.")});
    EXPECT_EQ(dialogs->Last().type, ui::mtWarning);
    EXPECT_TRUE(lancador.Lancamentos().isEmpty());

    // Zero goes on.
    lancador.DefineResultado(false);
    TdmGeral::PagamentOnline(1, 1, 7, 9, "B", "", 10, 0, "", false);
    // Zero passes the value check and reaches the launch.
    EXPECT_EQ(lancador.Lancamentos().size(), 1);
}
