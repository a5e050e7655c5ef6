// The frame of the general server module on a Firebird database: one-value
// queries, companion-library set-up and finalisation, database date, the list
// of libraries, the error record and the key-field handlers.
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/companion/TaviraGeral01.h"
#include "platform/companion/TaviraPecas01.h"
#include "platform/rtl/Conversions.h"
#include "platform/ui/ScriptedDialogService.h"
#include "server/udmGeralServer.h"
#include "servidor_apoio.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using GenServidor = ServidorGeralFirebird<>;

// Records the argument of Execute.
class CallbackGravador : public TDBXCallback
{
public:
    // Holds the last argument given to Execute, so the test can compare its dump after
    // MensagemErro.
    TJSONValue recebido;
    // Keeps Arg as it came and answers true; the answer is not inspected here.
    TJSONValue Execute(const TJSONValue &Arg) override
    {
        recebido = Arg;
        return TJSONValue(true);
    }
};

// An ITaviraGeral01 whose initialisation result and finalisation failure are set per case, and
// which counts its finalisations.
class GeralFake : public ITaviraGeral01
{
public:
    // The value InicializaGeral01 returns; false makes CriadmServer report failure.
    bool aceita = true;
    // Makes FinalizaGeral01 throw after counting, to check what the server's destructor does with
    // the exception.
    bool falhaAoFinalizar = false;
    // Counts every finalisation, including one that throws, because the increment comes before the
    // throw.
    int finalizacoes = 0;
    bool InicializaGeral01(const QString &, int) override { return aceita; }
    // G1 is the text CriadmServer puts in its output argument, replacing what the caller passed.
    void VersaoGeral01(QString &Versao) override { Versao = QStringLiteral("G1"); }
    void FinalizaGeral01(int) override
    {
        ++finalizacoes;
        if (falhaAoFinalizar)
            throw std::runtime_error("falhou");
    }
    void AtualizaTAplicacaoGeral01(const TContextoTavira &, TSQLConnection *, int) override {}
    // Whatever DataHoraBD returns is what the server formats; the test expects this value to come
    // out as 29/02/2024 12:00:00.
    rtl::TDateTime DataHoraBD(bool, bool, int) override { return 45351.5; }
};

// Built on the default pieces library so the members not overridden keep its behaviour. It counts
// initialisations and finalisations.
class PecasFake : public TTaviraPecas01Padrao
{
public:
    bool aceita = true;
    int inicializacoes = 0;
    int finalizacoes = 0;
    bool InicializaPecas01(const QString &, int) override
    {
        // The count comes before the answer, so a refused initialisation is counted too.
        ++inicializacoes;
        return aceita;
    }
    // P2 reaches the version text only when the pieces library refuses to start, as in the third
    // case.
    void VersaoPecas01(QString &Versao) override { Versao = QStringLiteral("P2"); }
    void FinalizaPecas01(int) override { ++finalizacoes; }
};

} // namespace

// Each command is either run as a one-value query or not run at all. Leading blanks, upper case
// and a WITH clause still count as queries, while "selected" and updates holding a subselect do
// not. An answer of only blanks gives empty text, but " x " comes back untrimmed. A command that
// is not run, or a query with no row, gives "" and -1.
TEST_F(GenServidor, ConsultasDeUmValorSoExecutamConsultas)
{
    // An inteiro of -2 marks rows whose text is not an integer, so SelQueryInt is skipped for
    // them. Otherwise inteiro is the value SelQueryInt must return, with -1 for the empty cases.
    struct Caso { const char *comando; const char *texto; int inteiro; };
    const Caso casos[] = {
        {"select VERSAO from GER_DBVERSAO", "1.0", -2},
        {"select count(*) from GER_DBVERSAO", "1", 1},  // lower case accepted
        {"  SELECT 42 from RDB$DATABASE", "42", 42},
        {"with X as (select 3 N from RDB$DATABASE) select N from X", "3", 3},
        {"select '   ' from RDB$DATABASE", "", -1},      // blanks only: empty
        {"select ' x ' from RDB$DATABASE", " x ", -2},   // untrimmed answer
        {"select VERSAO from GER_DBVERSAO where 1 = 0", "", -1},
        {"update GER_DBVERSAO set VERSAO = '9'", "", -1},
        // Contains SELECT but is not a query: never run.
        {"update GER_DBVERSAO set VERSAO = (select '9' from RDB$DATABASE)", "", -1},
        {"delete from GER_DBVERSAO where VERSAO in (select VERSAO from GER_DBVERSAO)", "", -1},
        {"selected", "", -1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.comando);
        const QString cmd = QString::fromUtf8(c.comando);
        EXPECT_EQ(servidor->SelQueryStr(cmd), QString::fromUtf8(c.texto));
        if (c.inteiro != -2) {
            EXPECT_EQ(servidor->SelQueryInt(cmd), c.inteiro);
        }
    }
    // VERSAO is still '1.0', which shows that none of the updates in the table ran.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from GER_DBVERSAO where VERSAO = '1.0'")).toInt(), 1);
    // A query the engine refuses reaches the caller.
    EXPECT_ANY_THROW(servidor->SelQueryStr(QStringLiteral("select NAO_EXISTE from GER_DBVERSAO")));
}

TEST_F(GenServidor, IniciaEFinalizaAsBibliotecas)
{
    // If geral refuses, CriadmServer stops before starting the pieces library: 0 initialisations
    // and the version is only G1. If pecas refuses, the version text also names its library and
    // version.
    struct Caso { bool geral; bool pecas; bool ok; const char *versao; int inicializacoesPecas; };
    const Caso casos[] = {
        {true, true, true, "G1", 1},
        {false, true, false, "G1", 0},
        {true, false, false, "G1 e TaviraPecas01.dll P2", 1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.versao);
        GeralFake geral;
        PecasFake pecas;
        geral.aceita = c.geral;
        pecas.aceita = c.pecas;
        // Installed before CriadmServer so the server calls these objects and not any earlier
        // ones.
        InstalaTaviraGeral01(&geral);
        InstalaTaviraPecas01(&pecas);
        // Filled with "lixo" so the test shows the output argument is always overwritten.
        QString versao = QStringLiteral("lixo");
        EXPECT_EQ(servidor->CriadmServer(versao), c.ok);
        EXPECT_EQ(versao, QString::fromUtf8(c.versao));
        EXPECT_EQ(pecas.inicializacoes, c.inicializacoesPecas);
        // The session id stays 0 whatever the initialisation gave.
        EXPECT_EQ(servidor->iPvIDSessao, 0);
        // Finalised on destruction whatever the initialisation gave.
        servidor.reset();
        EXPECT_EQ(geral.finalizacoes, 1);
        EXPECT_EQ(pecas.finalizacoes, 1);
        // A fresh server, so the next case and the block after the loop have one to destroy.
        servidor = std::make_unique<TdmGeralServer>(nullptr);
        // Uninstalled before geral and pecas go out of scope at the end of the iteration.
        InstalaTaviraGeral01(nullptr);
        InstalaTaviraPecas01(nullptr);
    }

    // A failing first finalisation skips the second, silently.
    GeralFake geral;
    PecasFake pecas;
    geral.falhaAoFinalizar = true;
    InstalaTaviraGeral01(&geral);
    InstalaTaviraPecas01(&pecas);
    // Destroying the server calls the throwing general finalisation. No exception escapes, and the
    // pieces library is never finalised (0 below).
    EXPECT_NO_THROW(servidor.reset());
    EXPECT_EQ(geral.finalizacoes, 1);
    EXPECT_EQ(pecas.finalizacoes, 0);
    // Cleared before the local objects die.
    InstalaTaviraGeral01(nullptr);
    InstalaTaviraPecas01(nullptr);
}

TEST_F(GenServidor, DataEDataHoraDoBanco)
{
    // Today is read from the database, not the local clock, so the comparison holds whatever the
    // machine's time.
    const QDate hoje = db.scalar(QStringLiteral("select cast(current_timestamp as date) from RDB$DATABASE")).toDate();
    EXPECT_EQ(servidor->DataBD(), hoje.toString(QStringLiteral("dd/MM/yyyy")));
    // DataBD leaves its query dataset closed.
    EXPECT_FALSE(servidor->sdsConsultaLoc1->Active());

    GeralFake geral;
    InstalaTaviraGeral01(&geral);
    // The date and time come from the installed general library's DataHoraBD, not from the
    // database.
    EXPECT_EQ(servidor->DataHoraBD(false, true), QStringLiteral("29/02/2024 12:00:00"));
    InstalaTaviraGeral01(nullptr);
}

// Only .dll and .BPL files are listed, whatever the case of the extension. Neither leia.txt nor
// the dot file .oculta.dll is listed.
TEST_F(GenServidor, ListaSoDLLEBPLDaPasta)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    for (const char *nome : {"TaviraGeral01.dll", "pacote.BPL", "leia.txt", ".oculta.dll"}) {
        // Empty files are enough: ListaDLL reads only names and dates.
        QFile f(QDir(pasta.path()).filePath(QString::fromUtf8(nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    servidor->DiretorioDLL = pasta.path();
    const QStringList linhas = servidor->ListaDLL().split(QLatin1Char('\n'));
    // The text ends in "\n", so split leaves an empty last element.
    ASSERT_EQ(linhas.size(), 4);  // header, two entries, and the final line feed
    EXPECT_EQ(linhas[0], QStringLiteral("DLL pasta Client ") + pasta.path() + QLatin1Char('/'));
    // Each entry is name|dd/MM/yyyy hh:mm:ss. The listing order is not checked, so either name is
    // accepted on both lines.
    const QRegularExpression forma(
        QStringLiteral("^(TaviraGeral01\\.dll|pacote\\.BPL)\\|\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"));
    EXPECT_TRUE(forma.match(linhas[1]).hasMatch()) << linhas[1].toStdString();
    EXPECT_TRUE(forma.match(linhas[2]).hasMatch()) << linhas[2].toStdString();
    EXPECT_EQ(linhas[3], QString());

    // A missing folder gives only the header line, still ending in '/' and a line feed.
    servidor->DiretorioDLL = pasta.path() + QStringLiteral("/nao-existe");
    EXPECT_EQ(servidor->ListaDLL(), QStringLiteral("DLL pasta Client ") + pasta.path()
                                        + QStringLiteral("/nao-existe/\n"));
}

TEST_F(GenServidor, RegistroDeErroTemSeteTextos)
{
    CallbackGravador cb;
    servidor->MensagemErro(QStringLiteral("frmX"), QStringLiteral("Não gravou"), QStringLiteral("select 1"),
                           QStringLiteral("erro"), 7, 1, 2, QStringLiteral("01/01/2024"), &cb);
    // The three numbers arrive as strings in the fixed key order. The date argument does not
    // appear in the object.
    EXPECT_EQ(cb.recebido.dump(),
              R"({"PForm":"frmX","PMens":"Não gravou","PSQL":"select 1","PEmesage":"erro","PUsuario":"7","PEmpresa":"1","PRevenda":"2"})");
    // Empty texts, zeros and a null callback still do not throw.
    EXPECT_NO_THROW(servidor->MensagemErro(QString(), QString(), QString(), QString(), 0, 0, 0, QString(), nullptr));
}

TEST_F(GenServidor, CamposChaveDosDataSets)
{
    // Gives sdsMenu a row whose ICONE is null.
    db.exec(QStringLiteral("insert into GER_MENU (MENU, ICONE) values (1, null)"));
    struct Caso { const char *dataset; const char *chave; const char *naoGravado; const char *outro; };
    const Caso casos[] = {
        {"sdsEmpresa", "EMPRESA", nullptr, nullptr},
        {"sdsMenu", "MENU", "ICONE", nullptr},
        {"sdsUsuarioCon", "USUARIO", nullptr, "NOME"},
        {"sdsMntAprovacao", "APROVACAO", nullptr, nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.dataset);
        // Datasets are found by name, so each case needs only the name and its field names.
        TSQLDataSet *sds = servidor->SqlDataSet(QString::fromUtf8(c.dataset));
        ASSERT_NE(sds, nullptr);
        // Every parameter gets 0 so each statement can be opened whatever parameters it declares.
        for (int i = 0; i < sds->Params().Count(); ++i)
            sds->Params()[i].SetAsInteger(0);
        sds->Open();
        // The key field must carry exactly update, where and key flags. ICONE must carry none, and
        // NOME only pfInUpdate.
        EXPECT_EQ(sds->FieldByName(QString::fromUtf8(c.chave))->ProviderFlags(),
                  TProviderFlags(pfInUpdate) | pfInWhere | pfInKey);
        if (c.naoGravado) {
            EXPECT_EQ(sds->FieldByName(QString::fromUtf8(c.naoGravado))->ProviderFlags(), TProviderFlags());
        }
        if (c.outro) {
            EXPECT_EQ(sds->FieldByName(QString::fromUtf8(c.outro))->ProviderFlags(), TProviderFlags(pfInUpdate));
        }
        // FechaSds closes the dataset found by the same name.
        servidor->FechaSds(QString::fromUtf8(c.dataset));
        EXPECT_FALSE(sds->Active());
    }

    // Without its handler sdsMenu keeps the flags its fields are made with.
    servidor->SetsdsMenuAfterOpen(true);
    servidor->sdsMenu->Open();
    EXPECT_EQ(servidor->sdsMenu->FieldByName(QStringLiteral("ICONE"))->ProviderFlags(),
              TProviderFlags(pfInUpdate) | pfInWhere);
    servidor->sdsMenu->Close();
    servidor->SetsdsMenuAfterOpen(false);
    servidor->sdsMenu->Open();
    EXPECT_EQ(servidor->sdsMenu->FieldByName(QStringLiteral("ICONE"))->ProviderFlags(), TProviderFlags());
    servidor->sdsMenu->Close();

    // A required key the statement lacks makes the open fail.
    TSQLDataSet *grupo = servidor->SqlDataSet(QStringLiteral("sdsGrupo"));
    // The statement leaves out the key field GRUPO, which sdsGrupo's fields require.
    grupo->SetCommandText(QStringLiteral("select DES_GRUPO from GER_GRUPO"));
    EXPECT_ANY_THROW(grupo->Open());
}

TEST_F(GenServidor, DisponivelDaBibliotecaDePecas)
{
    db.exec(QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL) "
                           "values (1, 1, 10, 7.5)"));
    db.exec(QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL) "
                           "values (1, 1, 11, null)"));
    // Uses the session's own connection, so the rows inserted above are visible to MovimentaItem.
    TSQLConnection *con = conexao->SQLConnection;
    struct Caso { int item; const char *campo; const char *opcao; double quantidade; double esperado; };
    // With quantity 0, DISPONIVEL answers QTD_CONTABIL for either option. A null stock, a missing
    // row, another field or any nonzero quantity answers 0.
    const Caso casos[] = {
        {10, "DISPONIVEL", "BALCAO", 0, 7.5},
        {10, "DISPONIVEL", "OFICINA", 0, 7.5},
        {11, "DISPONIVEL", "BALCAO", 0, 0},   // null stock
        {99, "DISPONIVEL", "BALCAO", 0, 0},   // no row in the dealership
        {10, "QTD_PEDIDA", "BALCAO", 0, 0},   // not answered
        {10, "DISPONIVEL", "BALCAO", 2, 0},   // a real movement is refused
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + std::to_string(c.item));
        EXPECT_DOUBLE_EQ(servidor->MovimentaItem(con, 1, 1, c.item, QString::fromUtf8(c.campo),
                                                 QString::fromUtf8(c.opcao), c.quantidade, true),
                         c.esperado);
    }
    // None of the calls changed the stored stock of item 10.
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("select QTD_CONTABIL from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 10"))
                         .toDouble(),
                     7.5);
}
