// Configuration files of the session context: meridan.ini (and the dialog
// that asks for the server folder), conexao.dat, senhabd.dat, memoria.txt.
#include "framework/BrevikUtilsTexto.h"
#include "framework/LocalServidor.h"
#include "framework/UAplicacao.h"
#include "platform/ui/ScriptedDialogService.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// Writes raw bytes, truncating any previous file, so each test controls encoding and line endings
// exactly; a failed ASSERT here returns only from this helper, so the caller continues.
void GravaArquivo(const QString &nome, const QByteArray &conteudo)
{
    QFile arquivo(nome);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) << nome.toStdString();
    arquivo.write(conteudo);
}

// A missing file reads as an empty array, the same as an empty file.
QByteArray LeArquivo(const QString &nome)
{
    QFile arquivo(nome);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return arquivo.readAll();
}

// Each test gets a new temporary folder with "servidor" (where conexao.dat is looked for) and
// "atualizacao" subfolders; the program folder is the temporary root, where meridan.ini is read
// and written.
class AppArquivosConfiguracao : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        servidor = pasta.path() + "/servidor";
        atualizacao = pasta.path() + "/atualizacao";
        QDir().mkpath(servidor);
        QDir().mkpath(atualizacao);
        app = std::make_unique<TAplicacao>();
        app->SetDiretorioPrograma(pasta.path());
        app->SetLocalServidor(servidor);
    }

    // Replaces conexao.dat in the server folder; tests call it again to change the file between
    // reads.
    void Conexao(const QByteArray &conteudo) { GravaArquivo(servidor + "/conexao.dat", conteudo); }

    QTemporaryDir pasta;
    QString servidor;
    QString atualizacao;
    std::unique_ptr<TAplicacao> app;
    // Members are initialized in declaration order, so the recording dialog service exists before
    // usaDialogos installs it for the fixture's lifetime; every dialog is recorded and answered
    // from its queue.
    std::shared_ptr<ui::ScriptedDialogService> dialogos = std::make_shared<ui::ScriptedDialogService>();
    ui::ScopedDialogService usaDialogos{dialogos};
};

}  // namespace

TEST_F(AppArquivosConfiguracao, ConexaoComTodasAsChaves)
{
    // Each line has the form "[KEY]=value", here with CR LF endings; [DIRATUALIZACAO] points at
    // the real update folder so the files in it are looked for.
    Conexao("[BANCODADOS]=INTERBASE\r\n"
            "[DATABASE]=127.0.0.1:/dados/dms.fdb\r\n"
            "[ESPELHADO]=espelho\r\n"
            "[DESENVOLVIMENTO]=dev\r\n"
            "[AutenticaKovraDMS]=True\r\n"
            "[URL_API_KOVRA]=https://api.kovra\r\n"
            "[URL_AZURE]=https://azure.kovra\r\n"
            "[REDIRECIONADOR]=S\r\n"
            "[USUARIO_ORACLE]=ORAUSER\r\n"
            "[TEMPO_LOCK]=30\r\n"
            "[LOGINPADRAO]=admin\r\n"
            "[SENHAPADRAO]=segredo\r\n"
            "[DIRATUALIZACAO]=" + atualizacao.toUtf8() + "\r\n"
            "[DIRATUALIZACAOSCRIPT]=/scripts\r\n"
            "[EDITOR]=notepad.exe\r\n"
            "[USUARIOPADRAOFIREBIRD]=NAO\r\n"
            "[MODULO_DANFE]=danfe\r\n"
            "[MEMORIA]=90\r\n"
            "[IDIOMA]= 2 \r\n"
            "[NAVEGADOR]=firefox\r\n"
            "[MONITORSQL]= S \r\n"
            "[ABRIR_MENUSWEB_NODESKTOP]=S\r\n");
    // On success the read returns true and shows no dialog.
    ASSERT_TRUE(app->AbriArqDat());
    EXPECT_TRUE(dialogos->Calls().empty());

    EXPECT_EQ(app->BancoDados(), "INTERBASE");
    EXPECT_EQ(app->DataBase(), "127.0.0.1:/dados/dms.fdb");
    // Every [DATABASE] value is also appended to lstServers.
    EXPECT_EQ(app->lstServers, QStringList{"127.0.0.1:/dados/dms.fdb"});
    EXPECT_EQ(app->Espelhado(), "espelho");
    EXPECT_EQ(app->Desenvolvimento(), "dev");
    EXPECT_TRUE(app->AutenticaKovraDMS());
    EXPECT_EQ(app->URL_API_KOVRA(), "https://api.kovra");
    EXPECT_EQ(app->URLAzure(), "https://azure.kovra");
    EXPECT_EQ(app->Redirecionador(), "S");
    EXPECT_EQ(app->UsuarioOracle(), "ORAUSER");
    EXPECT_EQ(app->TempoLock(), 30);
    EXPECT_EQ(app->LoginPadrao(), "admin");
    EXPECT_EQ(app->SenhaPadrao(), "segredo");
    EXPECT_EQ(app->DirAtualizacao(), atualizacao);
    EXPECT_EQ(app->DirAtualizacaoScript(), "/scripts");
    EXPECT_EQ(app->EditorPadrao(), "notepad.exe");
    EXPECT_FALSE(app->UsuarioPadraoFirebird());
    EXPECT_EQ(app->ModuloDanfe(), "danfe");
    EXPECT_EQ(app->PctMaxMemoriaUsada(), 90);
    // Numeric and flag values here are trimmed (" 2 " gives 2 and " S " gives true), unlike text
    // values such as [BANCODADOS].
    EXPECT_EQ(app->Idioma(), 2);
    EXPECT_EQ(app->NavegadorPadrao(), "firefox");
    EXPECT_TRUE(app->MonitorSQLNaAbertura());
    EXPECT_TRUE(app->AbrirMenusWebNoDesktop());
    EXPECT_EQ(app->Porta(), "211") << "no key fills the port";
    // No senhabd.dat in the update folder: the password keeps its default.
    EXPECT_EQ(app->SenhadoBanco(), SenhaBancoPadrao());
}

TEST_F(AppArquivosConfiguracao, RegrasDasLinhas)
{
    struct Caso
    {
        const char *nome;
        QByteArray conteudo;
        std::function<void(const TAplicacao &)> confere;
    };
    // Worked cases: a value is cut to 20 characters without trimming (the 30-character " INTERBASE
    // INTERBASE INTERBASE" keeps " INTERBASE INTERBASE"); the two web keys count only before the
    // first [URL_AZURE]; [USUARIOPADRAOFIREBIRD] is false only when its first three letters read
    // "nao" in any case; [MEMORIA] under 10 or non-numeric leaves 85; bytes that are not valid
    // UTF-8 are read as Latin-1.
    const Caso casos[] = {
        {"two [DATABASE]= lines: the first wins, the list keeps both",
         "[DATABASE]=srv1:/a.fdb\n[DATABASE]=srv2:/b.fdb\n",
         [](const TAplicacao &a) {
             EXPECT_EQ(a.DataBase(), "srv1:/a.fdb");
             EXPECT_EQ(a.lstServers, (QStringList{"srv1:/a.fdb", "srv2:/b.fdb"}));
         }},
        {"[DATABASE] without '=' takes the whole line, not the list",
         "[DATABASE] x\n",
         [](const TAplicacao &a) {
             EXPECT_EQ(a.DataBase(), "[DATABASE] x");
             EXPECT_TRUE(a.lstServers.isEmpty());
         }},
        {"later [BANCODADOS] wins", "[BANCODADOS]=ORACLE\n[BANCODADOS]=SQLSERVER\n",
         [](const TAplicacao &a) { EXPECT_EQ(a.BancoDados(), "SQLSERVER"); }},
        {"values are cut and not trimmed", "[BANCODADOS]= INTERBASE INTERBASE INTERBASE\n",
         [](const TAplicacao &a) { EXPECT_EQ(a.BancoDados(), " INTERBASE INTERBASE"); }},
        {"a comment line changes nothing", "//[BANCODADOS]=ORACLE\n",
         [](const TAplicacao &a) { EXPECT_EQ(a.BancoDados(), ""); }},
        {"'//' further on is an ordinary line", " //[BANCODADOS]=ORACLE\n",
         [](const TAplicacao &a) { EXPECT_EQ(a.BancoDados(), "ORACLE"); }},
        {"keys are case-sensitive", "[bancodados]=ORACLE\n",
         [](const TAplicacao &a) { EXPECT_EQ(a.BancoDados(), ""); }},
        {"one line may hold several keys", "[REDIRECIONADOR][EDITOR]=vi\n",
         [](const TAplicacao &a) {
             EXPECT_EQ(a.Redirecionador(), "vi");
             EXPECT_EQ(a.EditorPadrao(), "vi");
         }},
        {"[URL_AZURE] first: web API keys ignored",
         "[URL_AZURE]=https://az\n[URL_API_KOVRA]=https://api\n[AutenticaKovraDMS]=True\n",
         [](const TAplicacao &a) {
             EXPECT_EQ(a.URLAzure(), "https://az");
             EXPECT_EQ(a.URL_API_KOVRA(), "");
             EXPECT_FALSE(a.AutenticaKovraDMS());
         }},
        {"[URL_AZURE] last: all three taken; first [URL_AZURE] wins",
         "[URL_API_KOVRA]=https://api\n[AutenticaKovraDMS]=True\n[URL_AZURE]=https://az\n"
         "[URL_AZURE]=https://outra\n",
         [](const TAplicacao &a) {
             EXPECT_EQ(a.URLAzure(), "https://az");
             EXPECT_EQ(a.URL_API_KOVRA(), "https://api");
             EXPECT_TRUE(a.AutenticaKovraDMS());
         }},
        {"[AutenticaKovraDMS] only for exactly True", "[AutenticaKovraDMS]=true\n",
         [](const TAplicacao &a) { EXPECT_FALSE(a.AutenticaKovraDMS()); }},
        {"[USUARIOPADRAOFIREBIRD] lower-case nao", "[USUARIOPADRAOFIREBIRD]=nao\n",
         [](const TAplicacao &a) { EXPECT_FALSE(a.UsuarioPadraoFirebird()); }},
        {"[USUARIOPADRAOFIREBIRD] reads 3 characters", "[USUARIOPADRAOFIREBIRD]=naotenho\n",
         [](const TAplicacao &a) { EXPECT_FALSE(a.UsuarioPadraoFirebird()); }},
        {"[USUARIOPADRAOFIREBIRD] other value", "[USUARIOPADRAOFIREBIRD]=SIM\n",
         [](const TAplicacao &a) { EXPECT_TRUE(a.UsuarioPadraoFirebird()); }},
        {"[USUARIOPADRAOFIREBIRD] absent", "[BANCODADOS]=INTERBASE\n",
         [](const TAplicacao &a) { EXPECT_TRUE(a.UsuarioPadraoFirebird()); }},
        {"[MONITORSQL] lower-case s", "[MONITORSQL]=s\n",
         [](const TAplicacao &a) { EXPECT_FALSE(a.MonitorSQLNaAbertura()); }},
        // The accounting library posts to the dealership's ledger only when told.
        {"[LANCAMENTOS_CONTABEIS] absent", "[BANCODADOS]=INTERBASE\n",
         [](const TAplicacao &a) { EXPECT_FALSE(a.LancamentosContabeis()); }},
        {"[LANCAMENTOS_CONTABEIS] S", "[LANCAMENTOS_CONTABEIS]= S \n",
         [](const TAplicacao &a) { EXPECT_TRUE(a.LancamentosContabeis()); }},
        {"[LANCAMENTOS_CONTABEIS] other value", "[LANCAMENTOS_CONTABEIS]=SIM\n",
         [](const TAplicacao &a) { EXPECT_FALSE(a.LancamentosContabeis()); }},
        {"[MEMORIA] below 10", "[MEMORIA]=5\n",
         [](const TAplicacao &a) { EXPECT_EQ(a.PctMaxMemoriaUsada(), 85); }},
        {"[MEMORIA] letters", "[MEMORIA]=muita\n",
         [](const TAplicacao &a) { EXPECT_EQ(a.PctMaxMemoriaUsada(), 85); }},
        {"[MEMORIA] 10", "[MEMORIA]=10\n",
         [](const TAplicacao &a) { EXPECT_EQ(a.PctMaxMemoriaUsada(), 10); }},
        {"[TEMPO_LOCK] not a number", "[TEMPO_LOCK]=30s\n",
         [](const TAplicacao &a) { EXPECT_EQ(a.TempoLock(), -1); }},
        {"last line without a line break", "[EDITOR]=vi\r\n[NAVEGADOR]=chrome",
         [](const TAplicacao &a) {
             EXPECT_EQ(a.EditorPadrao(), "vi");
             EXPECT_EQ(a.NavegadorPadrao(), "chrome");
         }},
        {"UTF-8 file", "[DATABASE]=C:\\Dados\\Revendão.fdb\n",
         [](const TAplicacao &a) { EXPECT_EQ(a.DataBase(), QStringLiteral("C:\\Dados\\Revendão.fdb")); }},
        {"Latin-1 file", "[DATABASE]=C:\\Dados\\Revend\xe3o.fdb\r\n",
         [](const TAplicacao &a) { EXPECT_EQ(a.DataBase(), QStringLiteral("C:\\Dados\\Revendão.fdb")); }},
    };
    // A fresh instance per case keeps values from an earlier case out of the next; it has the
    // server folder but no program folder, and Conexao overwrites the same file every time.
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        TAplicacao novo;
        novo.SetLocalServidor(servidor);
        Conexao(caso.conteudo);
        ASSERT_TRUE(novo.AbriArqDat());
        caso.confere(novo);
    }
}

TEST_F(AppArquivosConfiguracao, ConexaoRecomecaPortaBancoEEspelho)
{
    // These values are set first to show that reading conexao.dat resets port, database, mirror
    // and the Firebird-user flag before applying the file.
    app->SetPorta("3050");
    app->SetDataBase("antigo");
    app->SetEspelhado("antigo");
    app->SetUsuarioPadraoFirebird(false);
    Conexao("[DATABASE]=novo\n");
    ASSERT_TRUE(app->AbriArqDat());
    EXPECT_EQ(app->DataBase(), "novo");
    EXPECT_EQ(app->Espelhado(), "");
    EXPECT_EQ(app->Porta(), "211");
    EXPECT_TRUE(app->UsuarioPadraoFirebird());
}

// Backslashes in the server folder are turned into '/' so that the file is found.
TEST_F(AppArquivosConfiguracao, PastaComSeparadorDoWindows)
{
    QDir().mkpath(pasta.path() + "/srv/dms");
    GravaArquivo(pasta.path() + "/srv/dms/conexao.dat", "[BANCODADOS]=INTERBASE\r\n");
    app->SetLocalServidor(pasta.path() + "\\srv\\dms");
    ASSERT_TRUE(app->AbriArqDat());
    EXPECT_EQ(app->BancoDados(), "INTERBASE");
}

TEST_F(AppArquivosConfiguracao, ConexaoAusenteMostraErro)
{
    // With no conexao.dat, the read fails and shows exactly one error dialog with only an OK
    // button; its path is the server folder followed by "/conexao.dat".
    EXPECT_FALSE(app->AbriArqDat());
    ASSERT_EQ(dialogos->Calls().size(), 1u);
    const ui::DialogCall &chamada = dialogos->Calls()[0];
    EXPECT_EQ(chamada.type, ui::mtError);
    EXPECT_EQ(chamada.buttons, ui::TMsgDlgButtons(ui::mbOK));
    EXPECT_EQ(chamada.text,
              QStringLiteral("[Erro 2001] Não foi possível abrir o arquivo [%1/conexao.dat].").arg(servidor));
}

TEST_F(AppArquivosConfiguracao, ConexaoAusenteEmModoOcultoVaiParaOLog)
{
    // In hidden mode the log file is written in the current directory, so the test moves there and
    // restores the previous directory before any ASSERT could return early.
    const QString anterior = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(pasta.path()));
    app->SetOcultoEIS(true);
    const bool lido = app->AbriArqDat();
    QDir::setCurrent(anterior);

    EXPECT_FALSE(lido);
    EXPECT_TRUE(dialogos->Calls().empty());
    const QByteArray log = LeArquivo(pasta.path() + "/logeis.txt");
    // The match starts at "] : ", so whatever precedes it on the log line is not compared; the
    // text is encoded as Latin-1, the encoding the log holds.
    EXPECT_TRUE(log.contains(
        QStringLiteral("] : [Erro 2001] Não foi possível abrir o arquivo [%1/conexao.dat].\r\n")
            .arg(servidor)
            .toLatin1()))
        << log.toStdString();
}

// A non-numeric [IDIOMA] stops the read: earlier lines stay applied, later ones ([EDITOR],
// [DIRATUALIZACAO]) are not, so memoria.txt is never found and memory stays 85; the error names
// the key.
TEST_F(AppArquivosConfiguracao, IdiomaInvalidoParaALeituraEResponde)
{
    Conexao("[BANCODADOS]=ORACLE\n[IDIOMA]=pt\n[EDITOR]=vi\n[DIRATUALIZACAO]=" + atualizacao.toUtf8() + "\n");
    GravaArquivo(atualizacao + "/memoria.txt", "[MEMORIA]=70\n");
    EXPECT_FALSE(app->AbriArqDat());
    EXPECT_EQ(app->BancoDados(), "ORACLE") << "lines before the bad one stay applied";
    EXPECT_EQ(app->EditorPadrao(), "");
    EXPECT_EQ(app->Idioma(), 1);
    EXPECT_EQ(app->PctMaxMemoriaUsada(), 85);
    ASSERT_EQ(dialogos->Calls().size(), 1u);
    EXPECT_EQ(dialogos->Calls()[0].type, ui::mtError);
    EXPECT_TRUE(dialogos->Calls()[0].text.startsWith("[Erro 2001] ")) << dialogos->Calls()[0].text.toStdString();
    EXPECT_TRUE(dialogos->Calls()[0].text.contains("[IDIOMA]"));
}

// Whether the update folder ends in nothing, '/' or '\', both files in it are found; only the
// first line of senhabd.dat is used.
TEST_F(AppArquivosConfiguracao, SenhaEMemoriaDaPastaDeAtualizacao)
{
    // The password file holds the scrambled form; whatever it holds goes
    // through the descrambler.
    const QByteArray embaralhada = "K3v9!aQ7zT";
    struct Caso
    {
        const char *nome;
        QString dirAtualizacao;
    };
    const Caso casos[] = {
        {"folder without separator", atualizacao},
        {"folder ending in /", atualizacao + "/"},
        {"folder ending in \\", atualizacao + "\\"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        TAplicacao novo;
        novo.SetLocalServidor(servidor);
        Conexao("[MEMORIA]=90\n[DIRATUALIZACAO]=" + caso.dirAtualizacao.toUtf8() + "\n");
        GravaArquivo(atualizacao + "/senhabd.dat", embaralhada + "\r\nsegunda linha\r\n");
        // Only the first line of memoria.txt counts: 70 is taken, 20 is never applied, and either
        // replaces conexao.dat's 90.
        GravaArquivo(atualizacao + "/memoria.txt", "[MEMORIA]=70\r\n[MEMORIA]=20\r\n");
        ASSERT_TRUE(novo.AbriArqDat());
        EXPECT_EQ(novo.SenhadoBanco(), DesembaralhaTexto(QString::fromLatin1(embaralhada)));
        EXPECT_EQ(novo.PctMaxMemoriaUsada(), 70) << "memoria.txt overrides conexao.dat";
    }
}

TEST_F(AppArquivosConfiguracao, MemoriaSemChaveNaoMudaNada)
{
    Conexao("[MEMORIA]=90\n[DIRATUALIZACAO]=" + atualizacao.toUtf8() + "\n");
    // The first line has no key, so memoria.txt changes nothing and the later [MEMORIA] line is
    // not reached; conexao.dat's 90 stands.
    GravaArquivo(atualizacao + "/memoria.txt", "70\n[MEMORIA]=50\n");
    ASSERT_TRUE(app->AbriArqDat());
    EXPECT_EQ(app->PctMaxMemoriaUsada(), 90);
    EXPECT_EQ(app->SenhadoBanco(), SenhaBancoPadrao());

    // An out-of-range value in memoria.txt sets the default 85 instead of keeping conexao.dat's
    // 90.
    GravaArquivo(atualizacao + "/memoria.txt", "[MEMORIA]=3\n");
    ASSERT_TRUE(app->AbriArqDat());
    EXPECT_EQ(app->PctMaxMemoriaUsada(), 85);
}

TEST_F(AppArquivosConfiguracao, ArquivosDaAtualizacaoLidosMesmoSemConexao)
{
    // The update folder is set directly because no conexao.dat exists to supply it; memoria.txt is
    // still read although the call returns false.
    app->SetDirAtualizacao(atualizacao);
    GravaArquivo(atualizacao + "/memoria.txt", "[MEMORIA]=60\n");
    EXPECT_FALSE(app->AbriArqDat());
    EXPECT_EQ(app->PctMaxMemoriaUsada(), 60);
}

TEST_F(AppArquivosConfiguracao, MeridanIniExistente)
{
    // Only the first line matters, and its trailing spaces are kept in the server folder.
    GravaArquivo(pasta.path() + "/meridan.ini", "\\\\servidor\\dms  \r\noutra linha\r\n");
    ASSERT_TRUE(app->AbriArqIni());
    EXPECT_EQ(app->LocalServidor(), "\\\\servidor\\dms  ") << "the first line, untrimmed";
    EXPECT_TRUE(dialogos->Calls().empty());
}

TEST_F(AppArquivosConfiguracao, MeridanIniAusentePerguntaEGrava)
{
    // This folder exists but holds no conexao.dat, which makes the form's first OK click fail.
    const QString semConexao = pasta.path() + "/vazia";
    QDir().mkpath(semConexao);
    Conexao("[BANCODADOS]=INTERBASE\n");

    // The callback runs inside AbriArqIni while the modal form is open, so it records the button's
    // state in these flags for checking afterwards.
    bool okNoInicio = true, okComBrancos = true, okComPasta = false, abertoAposAviso = false;
    dialogos->Enqueue(ui::DialogAnswer::Form([&](QDialog &dialogo) {
        auto *edt = dialogo.findChild<QLineEdit *>("edtLocalServidor");
        auto *ok = dialogo.findChild<QPushButton *>("btnOk");
        if (!edt || !ok)
            return int(ui::mrNone);
        // OK starts disabled and stays disabled for blank text; any non-blank folder enables it.
        okNoInicio = ok->isEnabled();
        edt->setText("   ");
        okComBrancos = ok->isEnabled();
        edt->setText(semConexao);
        okComPasta = ok->isEnabled();
        ok->click();  // no conexao.dat there: a warning, and the dialog stays
        abertoAposAviso = dialogo.result() == 0;
        edt->setText(servidor);
        ok->click();
        return dialogo.result();
    }));
    // Answers are consumed in queue order: the form first, then this warning raised by the first
    // OK click.
    dialogos->Enqueue(ui::DialogAnswer::Result(ui::mrOk));  // the warning

    // With the server folder cleared, it can only come back from the dialog.
    app->SetLocalServidor(QString());
    ASSERT_TRUE(app->AbriArqIni());
    EXPECT_FALSE(okNoInicio);
    EXPECT_FALSE(okComBrancos);
    EXPECT_TRUE(okComPasta);
    EXPECT_TRUE(abertoAposAviso);
    EXPECT_EQ(app->LocalServidor(), servidor);
    EXPECT_TRUE(dialogos->UnexpectedCalls().empty());

    ASSERT_EQ(dialogos->Calls().size(), 2u);
    EXPECT_EQ(dialogos->Calls()[0].kind, ui::DialogCallKind::Modal);
    EXPECT_EQ(dialogos->Calls()[0].value, "frmLocalServidor");
    EXPECT_EQ(dialogos->Calls()[1].type, ui::mtWarning);
    EXPECT_EQ(dialogos->Calls()[1].text, "Caminho inválido. Arquivo [conexao.dat] não foi encontrado.");

    // The chosen folder is saved alone, followed by CR LF.
    EXPECT_EQ(LeArquivo(pasta.path() + "/meridan.ini"), servidor.toUtf8() + "\r\n");

    // The next start reads the file without asking.
    dialogos->Clear();
    // A new instance with the same program folder finds meridan.ini and opens no dialog.
    TAplicacao proximo;
    proximo.SetDiretorioPrograma(pasta.path());
    ASSERT_TRUE(proximo.AbriArqIni());
    EXPECT_EQ(proximo.LocalServidor(), servidor);
    EXPECT_TRUE(dialogos->Calls().empty());
}

// meridan.ini is written in the single-byte page (CR LF) whenever the folder
// name fits it, and read back unchanged by the next start.
TEST_F(AppArquivosConfiguracao, MeridanIniGravadoEmAnsi)
{
    struct Caso
    {
        const char *nome;
        QString pasta;
        QByteArray bytes;  // what the file must hold
    };
    const QString latina = pasta.path() + QStringLiteral("/Revendão Ações");
    const QString fora = pasta.path() + QStringLiteral("/servidor \u20ac \u670d");
    const Caso casos[] = {
        {"accented folder: single-byte page", latina, latina.toLatin1() + "\r\n"},
        {"character outside the page: kept whole", fora, fora.toUtf8() + "\r\n"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        QDir().mkpath(caso.pasta);
        GravaArquivo(caso.pasta + "/conexao.dat", "[BANCODADOS]=INTERBASE\r\n");
        // Removing meridan.ini and clearing the recorded calls makes each case go through the
        // dialog again from the start.
        QFile::remove(pasta.path() + "/meridan.ini");
        dialogos->Clear();
        // Captured by reference, which works because the callback runs inside AbriArqIni during
        // this iteration.
        dialogos->Enqueue(ui::DialogAnswer::Form([&caso](QDialog &dialogo) {
            auto *edt = dialogo.findChild<QLineEdit *>("edtLocalServidor");
            auto *ok = dialogo.findChild<QPushButton *>("btnOk");
            if (!edt || !ok)
                return int(ui::mrNone);
            edt->setText(caso.pasta);
            ok->click();
            return dialogo.result();
        }));
        app->SetLocalServidor(QString());
        ASSERT_TRUE(app->AbriArqIni());
        EXPECT_TRUE(dialogos->UnexpectedCalls().empty());
        EXPECT_EQ(LeArquivo(pasta.path() + "/meridan.ini"), caso.bytes);

        TAplicacao proximo;
        proximo.SetDiretorioPrograma(pasta.path());
        ASSERT_TRUE(proximo.AbriArqIni());
        EXPECT_EQ(proximo.LocalServidor(), caso.pasta);
        // A full round trip: the folder read back from the file must also find its conexao.dat.
        ASSERT_TRUE(proximo.AbriArqDat());
        EXPECT_EQ(proximo.BancoDados(), "INTERBASE");
    }
}

TEST_F(AppArquivosConfiguracao, MeridanIniAusenteCancelado)
{
    // Cancel closes the form without a folder; the read fails, nothing is saved, and an error
    // naming the program folder's meridan.ini follows the form's call.
    dialogos->Enqueue(ui::DialogAnswer::Form([](QDialog &dialogo) {
        if (auto *cancelar = dialogo.findChild<QPushButton *>("btnCancelar"))
            cancelar->click();
        return dialogo.result();
    }));
    EXPECT_FALSE(app->AbriArqIni());
    EXPECT_FALSE(QFile::exists(pasta.path() + "/meridan.ini"));
    ASSERT_EQ(dialogos->Calls().size(), 2u);
    EXPECT_EQ(dialogos->Calls()[1].type, ui::mtError);
    EXPECT_EQ(dialogos->Calls()[1].text,
              QStringLiteral("[Erro 2001] Não foi possível abrir o arquivo [%1/meridan.ini].").arg(pasta.path()));
}

TEST(AppLocalServidor, FormularioComoODesenhado)
{
    TfrmLocalServidor frm;
    // The object name is what the dialog service records for the modal call; the OK button is the
    // default button and starts disabled until the folder text is non-blank, even with surrounding
    // spaces.
    EXPECT_EQ(frm.objectName(), "frmLocalServidor");
    EXPECT_EQ(frm.windowTitle(), "Local Servidor");
    EXPECT_EQ(frm.btnOk->text(), "OK");
    EXPECT_TRUE(frm.btnOk->isDefault());
    EXPECT_FALSE(frm.btnOk->isEnabled());
    EXPECT_EQ(frm.btnCancelar->text(), "Cancelar");
    frm.edtLocalServidor->setText(" x ");
    EXPECT_TRUE(frm.btnOk->isEnabled());
}
