// The record picker on a Firebird copy: the key typed and checked against the
// rows of its lookup statement (inactive records left out), the search
// dialog's answer, when the rows are loaded again, the screen-type check kept
// per menu, a failed load, the layout and its JSON form.
#include "selreg_apoio.h"

#include "components/FindRegistro.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace selregteste;

namespace {

// The lookup statement behind every picker the fixture builds: rows of company 1, ordered by the
// second column. The copy test compares CommandText against this exact text, so any change here
// shows up there too.
const QString kMotivos =
    QStringLiteral("select m.motivo, m.tipo_motivo from GER_MOTIVO m where m.empresa = 1 order by 2");

// Fixture for the picker tests. It gives each test one picker on a form, bound to the motive
// statement, and a SQL monitor on the same connection. The monitor's trace lets a test count how
// many times a statement actually ran.
class Seletor : public ComMenuManutencao
{
protected:
    void SetUp() override
    {
        ComMenuManutencao::SetUp();
        // Seeds the motive rows. The expectations below depend on them: key 1 (label "A"), key 3
        // (label "a"), key 2 inactive and key 4 of another company.
        InsereMotivos();
        form = std::make_unique<QWidget>();
        form->setObjectName(QStringLiteral("frmCadastro"));
        // The picker is created with form as its parent, and the fixture never deletes it on its
        // own. The raw edt pointer is only good until form is reset in TearDown.
        edt = Novo(QStringLiteral("edtMotivo"));
        // The monitor is attached after seeding, so the seed statements stay out of its trace.
        // Consultas then counts only what the test body runs.
        monitor.SetSQLConnection(Conexao());
        monitor.SetActive(true);
    }
    void TearDown() override
    {
        // The order matters: the monitor lets go of the connection first, then the pickers go with
        // form, and the base teardown runs last. That way nothing built here outlives the
        // connection it was handed.
        monitor.SetSQLConnection(nullptr);
        form.reset();
        ComMenuManutencao::TearDown();
    }
    // Builds a picker keyed on MOTIVO whose label shows TIPO_MOTIVO. Column Motivo is the key
    // column with width 50 (the dialog test checks that width). Column Tipo has width 0 and is not
    // a key.
    TEditSelRegistro *Novo(const QString &nome)
    {
        auto *e = new TEditSelRegistro(form.get(), nome);
        e->SetConnection(Conexao());
        e->SetCommandText(kMotivos);
        e->SetFieldIndex(QStringLiteral("MOTIVO"));
        e->SetFieldLabel(QStringLiteral("TIPO_MOTIVO"));
        e->Columns().Add(QStringLiteral("Motivo"), 50, true, QString());
        e->Columns().Add(QStringLiteral("Tipo"), 0, false, QString());
        return e;
    }
    // The user enters the edit, or leaves it.
    void Entra(TEditSelRegistro *e)
    {
        // The event goes straight to the inner line edit through sendEvent. The picker's focus
        // handling therefore runs synchronously, with no real focus change and no shown window
        // needed.
        QFocusEvent ev(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(e->EditCampo(), &ev);
    }
    void Sai(TEditSelRegistro *e)
    {
        QFocusEvent ev(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e->EditCampo(), &ev);
    }
    // Statements run so far that read `tabela`.
    int Consultas(const QString &tabela) const
    {
        int n = 0;
        for (const QString &l : monitor.TraceList())
            if (l.contains(tabela, Qt::CaseInsensitive))
                ++n;
        return n;
    }

    std::unique_ptr<QWidget> form;
    TEditSelRegistro *edt = nullptr;
    TSQLMonitor monitor;
};

TEST_F(Seletor, LayoutAndDefaults)
{
    // The form is shown first so that the geometries below are the laid-out ones.
    form->show();
    // The default width is 299. The edit sits at x 1 with width 42, the button at 1+42+2 = 45 with
    // width 23, and the label at 45+23+2 = 70, filling the rest: 299-70 = 229.
    EXPECT_EQ(edt->size(), QSize(299, 23));
    EXPECT_EQ(edt->EditCampo()->geometry(), QRect(1, 0, 42, 22));
    EXPECT_EQ(edt->Botao()->geometry(), QRect(45, 0, 23, 22));
    EXPECT_EQ(edt->LabelTexto()->geometry(), QRect(70, 0, 229, 21));
    EXPECT_FALSE(edt->Botao()->icon().isNull());
    EXPECT_EQ(edt->LabelTexto()->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(edt->Caption(), QStringLiteral("Selecione um Registro"));
    EXPECT_EQ(edt->MensagemInvalido(), QStringLiteral("Registro não encontrado!"));
    EXPECT_EQ(edt->EditWidth(), 42);
    EXPECT_EQ(edt->EditMaxLength(), -1);
    EXPECT_TRUE(edt->LabelVisible());
    EXPECT_TRUE(edt->Enabled());
    EXPECT_FALSE(edt->SomenteMaiusculas());
    EXPECT_TRUE(edt->BancoDados().isEmpty());

    // A wider edit pushes the button and the label right, the label narrower.
    edt->SetEditWidth(60);
    EXPECT_EQ(edt->EditCampo()->width(), 60);
    EXPECT_EQ(edt->Botao()->x(), 63);
    EXPECT_EQ(edt->LabelTexto()->geometry(), QRect(88, 0, 211, 21));
    // On resize the label keeps its left edge at 88 and stretches to the new right edge.
    edt->resize(400, 23);
    EXPECT_EQ(edt->LabelTexto()->width(), 400 - 88);
    edt->SetEnabled(false);
    EXPECT_FALSE(edt->EditCampo()->isEnabled());
    EXPECT_FALSE(edt->Botao()->isEnabled());
    // The key field name is stored without its accent: "Código" reads back as "Codigo".
    edt->SetCampoChave(QStringLiteral("Código"));
    EXPECT_EQ(edt->CampoChave(), QStringLiteral("Codigo"));
}

// Each case pairs what is typed with what stays in the edit. Letters are dropped, while digits,
// '.' and ',' are kept.
TEST_F(Seletor, TypingInANumericKeyKeepsDigitsAndSeparators)
{
    const struct
    {
        const char *digitado, *fica;
    } casos[] = {
        {"1a", "1"}, {"1.234", "1.234"}, {"12,5", "12,5"}, {"a", ""}, {"3", "3"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        edt->EditCampo()->clear();
        gridteste::Digita(edt->EditCampo(), QString::fromLatin1(c.digitado));
        EXPECT_EQ(edt->EditCampo()->text(), QString::fromLatin1(c.fica));
    }
    // A known key shows its description while typing.
    edt->EditCampo()->clear();
    gridteste::Digita(edt->EditCampo(), QStringLiteral("3"));
    EXPECT_EQ(edt->LabelTexto()->text(), QStringLiteral("a"));
    // A successful lookup while typing never opens a dialog.
    EXPECT_TRUE(dialogos->Calls().empty());
}

TEST_F(Seletor, LeavingTheEditChecksTheKey)
{
    // A case gives the key and the LiberaInvalidos setting, then the expected Text, label and
    // whether the error box appears.
    struct Caso
    {
        const char *chave;
        bool liberaInvalidos;
        const char *texto;     // Text afterwards
        const char *rotulo;    // label afterwards
        bool caixa;            // the error box was shown
    };
    const Caso casos[] = {
        {"1", false, "1", "A", false},
        // Motive 2 is inactive for consultation, motive 4 of another company.
        {"2", false, "", "", true},
        {"4", false, "", "", true},
        {"99", true, "99", "", false},
        {"", false, "", "", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.chave);
        dialogos->Clear();
        edt->LiberaInvalidos = c.liberaInvalidos;
        int achados = 0;
        // OnAfterFind must fire exactly once when the key is found, that is, when the expected
        // label is non-empty.
        edt->OnAfterFind = [&](QObject *) { ++achados; };
        Entra(edt);
        {
            // Blocking the edit's signals stops the typing lookup, so only the check made on
            // leaving the edit is tested.
            const QSignalBlocker semDigitacao(edt->EditCampo());
            edt->EditCampo()->setText(QString::fromLatin1(c.chave));
        }
        // An answer is queued only in the cases where the error box is expected.
        if (c.caixa)
            dialogos->Enqueue(ui::mrOk);
        Sai(edt);
        EXPECT_EQ(edt->Text(), QString::fromLatin1(c.texto));
        EXPECT_EQ(edt->LabelTexto()->text(), QString::fromLatin1(c.rotulo));
        EXPECT_EQ(edt->LabelCaption(), QString::fromLatin1(c.rotulo));
        // A rejected key empties the edit. Otherwise the edit keeps what was typed.
        EXPECT_EQ(edt->EditCampo()->text(), QString::fromLatin1(c.caixa ? "" : c.chave));
        EXPECT_EQ(achados, *c.rotulo ? 1 : 0);
        ASSERT_EQ(dialogos->Calls().size(), c.caixa ? 1u : 0u);
        if (c.caixa) {
            EXPECT_EQ(dialogos->Calls()[0].text, QStringLiteral("Registro não encontrado!"));
            EXPECT_EQ(dialogos->Calls()[0].type, ui::mtError);
        }
    }
}

TEST_F(Seletor, WritingTextLooksTheDescriptionUpWithoutMessages)
{
    edt->SetText(QStringLiteral("1"));
    EXPECT_EQ(edt->LabelTexto()->text(), QString());  // rows not loaded yet
    Entra(edt);
    // Once the picker has been entered, SetText looks the key up. An unknown key "2" is still kept
    // as Text, but the label goes blank and, unlike leaving the edit, no box is shown.
    edt->SetText(QStringLiteral("3"));
    EXPECT_EQ(edt->EditCampo()->text(), QStringLiteral("3"));
    EXPECT_EQ(edt->LabelTexto()->text(), QStringLiteral("a"));
    edt->SetText(QStringLiteral("2"));
    EXPECT_EQ(edt->Text(), QStringLiteral("2"));
    EXPECT_EQ(edt->LabelTexto()->text(), QString());
    EXPECT_TRUE(dialogos->Calls().empty());
}

// The second column, UF, tells the two similar keys apart. The trailing part of the test reuses
// the motive picker edt.
TEST_F(Seletor, AKeyChosenInTheDialogLandsInTheEditAsRead)
{
    Db().load({
        QStringLiteral("create table TST_CIDADE (NOME varchar(30), UF char(2))"),
        QStringLiteral("insert into TST_CIDADE values ('D''ÁGUA', 'SP')"),
        QStringLiteral("insert into TST_CIDADE values ('D''ÁVILA', 'MG')"),
        QStringLiteral("insert into TST_CIDADE values ('ITU', 'SP')"),
    });
    auto *cidade = new TEditSelRegistro(form.get(), QStringLiteral("edtCidade"));
    cidade->SetConnection(Conexao());
    cidade->SetCaption(QStringLiteral("Cidades"));
    cidade->SetCommandText(QStringLiteral("select nome, uf from TST_CIDADE"));
    cidade->SetFieldIndex(QStringLiteral("NOME"));
    cidade->SetFieldLabel(QStringLiteral("UF"));
    cidade->Columns().Add(QStringLiteral("Nome"), 0, true, QString());
    cidade->Columns().Add(QStringLiteral("UF"), 0, false, QString());
    for (const char *escolhida : {"D'ÁGUA", "D'ÁVILA"}) {
        SCOPED_TRACE(escolhida);
        dialogos->Clear();
        QString titulo;
        // The answer runs against the live dialog. It records the title set through SetCaption,
        // checks that all 3 cities are listed and moves to the chosen one before confirming.
        dialogos->Enqueue(ui::DialogAnswer::Form([&](QDialog &d) {
            auto &dlg = static_cast<TfrmFindRegistro &>(d);
            titulo = dlg.windowTitle();
            EXPECT_EQ(dlg.cdsConsRegistro->RecordCount(), 3);
            EXPECT_TRUE(dlg.cdsConsRegistro->Locate(QStringLiteral("Nome"), QString::fromUtf8(escolhida)));
            return int(ui::mrOk);
        }));
        cidade->Botao()->click();
        EXPECT_EQ(titulo, QStringLiteral("Cidades"));
        const QString chave = QString::fromUtf8(escolhida);
        EXPECT_EQ(cidade->EditCampo()->text(), chave);
        EXPECT_EQ(cidade->Text(), chave);
        // Selecionados holds the key as a quoted SQL literal with its apostrophe doubled: D'ÁGUA
        // becomes 'D''ÁGUA'.
        EXPECT_EQ(cidade->Selecionados, u'\'' + QString(chave).replace(u'\'', QStringLiteral("''")) + u'\'');
        // Character 3 is 'G' in D'ÁGUA (D, ', Á, G), whose UF is SP. D'ÁVILA has 'V' there and UF
        // MG.
        EXPECT_EQ(cidade->LabelCaption(), QString::fromUtf8(escolhida)[3] == u'G' ? QStringLiteral("SP")
                                                                                 : QStringLiteral("MG"));
        EXPECT_EQ(dialogos->Calls().size(), 1u);
    }
    // After the loop, Selecionados holds only the last choice, not the first one as well.
    EXPECT_EQ(cidade->Selecionados, QStringLiteral("'D''ÁVILA'"));

    // A numeric key comes back bare; Cancel changes nothing.
    dialogos->Enqueue(ui::DialogAnswer::Form([](QDialog &d) {
        auto &dlg = static_cast<TfrmFindRegistro &>(d);
        dlg.cdsConsRegistro->Locate(QStringLiteral("Motivo"), 3);
        return int(ui::mrOk);
    }));
    edt->Botao()->click();
    // The numeric motive key comes back without quotes.
    EXPECT_EQ(edt->Selecionados, QStringLiteral("3"));
    EXPECT_EQ(edt->Text(), QStringLiteral("3"));
    dialogos->Enqueue(ui::DialogAnswer::Cancel());
    edt->Botao()->click();
    EXPECT_EQ(edt->Text(), QStringLiteral("3"));
}

// Only motives 1 and 3 reach the dialog, because 2 is inactive and 4 belongs to company 2. The
// Motivo column carries the width of 50 given in Novo, and the mark-all button stays hidden for
// this picker.
TEST_F(Seletor, TheDialogListsTheActiveRowsOrderedByTheKey)
{
    QStringList motivos;
    dialogos->Enqueue(ui::DialogAnswer::Form([&](QDialog &d) {
        auto &dlg = static_cast<TfrmFindRegistro &>(d);
        TClientDataSet *cds = dlg.cdsConsRegistro;
        for (cds->First(); !cds->Eof(); cds->Next())
            motivos << cds->FieldByName(QStringLiteral("Motivo"))->AsString();
        EXPECT_EQ(cds->FieldByName(QStringLiteral("Motivo"))->DisplayWidth(), 50);
        EXPECT_FALSE(dlg.btnMarcaTodos->isVisible());
        return int(ui::mrCancel);
    }));
    Entra(edt);
    gridteste::Digita(edt->EditCampo(), QStringLiteral("3"));
    edt->Botao()->click();
    EXPECT_EQ(motivos, (QStringList{"1", "3"}));
}

// The first entry loads the rows once. Leaving, entering again and typing all reuse those rows.
TEST_F(Seletor, RowsAreLoadedOncePerStatement)
{
    Entra(edt);
    EXPECT_TRUE(edt->Aberto());
    EXPECT_EQ(Consultas(QStringLiteral("from GER_MOTIVO m")), 1);
    Sai(edt);
    Entra(edt);
    gridteste::Digita(edt->EditCampo(), QStringLiteral("1"));
    EXPECT_EQ(Consultas(QStringLiteral("from GER_MOTIVO m")), 1);

    // A new statement is loaded at the next entry, not before.
    edt->SetCommandText(QStringLiteral("select m.motivo, m.tipo_motivo from GER_MOTIVO m where m.empresa = 2"));
    EXPECT_EQ(Consultas(QStringLiteral("from GER_MOTIVO m")), 1);
    Entra(edt);
    EXPECT_EQ(Consultas(QStringLiteral("from GER_MOTIVO m")), 2);
    // Company 2 holds a single motive.
    EXPECT_EQ(edt->DadosAuxiliares()->RecordCount(), 1);
    // Close drops the loaded rows, so the next entry queries again.
    edt->Close();
    EXPECT_FALSE(edt->Aberto());
    Entra(edt);
    EXPECT_EQ(Consultas(QStringLiteral("from GER_MOTIVO m")), 3);
}

// A second picker on the same menu reuses the screen type already read, so GER_MENU is queried
// once for both pickers.
TEST_F(Seletor, TheScreenTypeIsAskedOncePerMenu)
{
    TEditSelRegistro *outro = Novo(QStringLiteral("edtOutro"));
    outro->SetCommandText(QStringLiteral("select motivo, tipo_motivo from GER_MOTIVO"));
    Entra(edt);
    Entra(outro);
    EXPECT_EQ(Consultas(QStringLiteral("GER_MENU")), 1);
    // Without a company filter, the statement still returns 3 rows under the current menu's screen
    // type.
    EXPECT_EQ(outro->DadosAuxiliares()->RecordCount(), 3);  // the inactive one left out

    // Another menu asks again; a screen of another type takes no filter.
    Db().exec(QStringLiteral("insert into GER_MENU (MENU, TIPO_TELA) values (11, 'C')"));
    MenuAtual = 11;
    // outro has to be closed, or it would keep its old rows. Under menu 11, of type 'C', all 4
    // motives are loaded, the inactive one included.
    outro->Close();
    Entra(outro);
    EXPECT_EQ(Consultas(QStringLiteral("GER_MENU")), 2);
    EXPECT_EQ(outro->DadosAuxiliares()->RecordCount(), 4);
}

// Copying from a picker that has no statement leaves the destination's statement, key, connection
// and columns as they were.
TEST_F(Seletor, CopyingFromAPickerWithoutStatementChangesNothing)
{
    TEditSelRegistro *vazio = new TEditSelRegistro(form.get(), QStringLiteral("edtVazio"));
    vazio->SetFieldIndex(QStringLiteral("OUTRO"));
    vazio->Columns().Add(QStringLiteral("Outro"), 10, true, QString());
    edt->CopiaPropriedades(vazio);
    EXPECT_EQ(edt->CommandText(), kMotivos);
    EXPECT_EQ(edt->FieldIndex(), QStringLiteral("MOTIVO"));
    EXPECT_EQ(edt->Connection(), Conexao());
    ASSERT_EQ(edt->Columns().Count(), 2);
    EXPECT_EQ(edt->Columns().Items(0).Titulo, QStringLiteral("Motivo"));

    // From a picker with a statement: everything but the masks.
    edt->Columns().Items(1).Mascara = QStringLiteral("0.00");
    vazio->CopiaPropriedades(edt);
    EXPECT_EQ(vazio->CommandText(), kMotivos);
    EXPECT_EQ(vazio->FieldIndex(), QStringLiteral("MOTIVO"));
    EXPECT_EQ(vazio->FieldLabel(), QStringLiteral("TIPO_MOTIVO"));
    EXPECT_EQ(vazio->Connection(), Conexao());
    ASSERT_EQ(vazio->Columns().Count(), 2);
    EXPECT_EQ(vazio->Columns().Items(0).Tamanho, 50);
    EXPECT_TRUE(vazio->Columns().Items(0).CampoChave);
    EXPECT_TRUE(vazio->Columns().Items(1).Mascara.isEmpty());
}

TEST_F(Seletor, AFailedLoadIsReportedAndTriedAgainAtTheNextEntry)
{
    // Two ways a load can fail: a table that does not exist yet, and a key field that is not in
    // the result. conserto is the SQL that creates the missing table. When it is null, the key
    // field is corrected instead.
    struct Caso
    {
        const char *comando;
        const char *campoChave;
        const char *conserto;  // what makes the next entry succeed
    };
    const Caso casos[] = {
        {"select codigo, nome from TST_TARDIA", "CODIGO",
         "create table TST_TARDIA (CODIGO integer, NOME varchar(10))"},
        {"select motivo, tipo_motivo from GER_MOTIVO", "NAO_EXISTE", nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.comando);
        dialogos->Clear();
        // edt is closed before each case, because the previous case left it loaded.
        edt->Close();
        edt->SetCommandText(QString::fromLatin1(c.comando));
        edt->SetFieldIndex(QString::fromLatin1(c.campoChave));
        Entra(edt);
        // A failed load leaves the picker closed and shows exactly one message.
        EXPECT_FALSE(edt->Aberto());
        ASSERT_EQ(dialogos->Messages().size(), 1);
        // This count already includes the failed attempt, and the later checks compare against it.
        const int tentativas = Consultas(QString::fromLatin1(c.comando));
        // Typing does not try again.
        gridteste::Digita(edt->EditCampo(), QStringLiteral("12"));
        EXPECT_EQ(Consultas(QString::fromLatin1(c.comando)), tentativas);
        EXPECT_EQ(dialogos->Messages().size(), 1);
        if (c.conserto)
            Db().exec(QString::fromLatin1(c.conserto));
        else
            edt->SetFieldIndex(QStringLiteral("MOTIVO"));
        Entra(edt);
        EXPECT_TRUE(edt->Aberto());
        // After the fix, one more query runs and no new message appears.
        EXPECT_EQ(Consultas(QString::fromLatin1(c.comando)), tentativas + 1);
        EXPECT_EQ(dialogos->Messages().size(), 1);
    }
}

TEST_F(Seletor, UpperCaseKeys)
{
    edt->SetSomenteMaiusculas(true);
    // The statement is changed after Open, so the new statement and key take effect at the entry
    // below.
    edt->Open();
    edt->SetCommandText(QStringLiteral("select tipo_motivo, motivo from GER_MOTIVO where empresa = 1"));
    edt->SetFieldIndex(QStringLiteral("TIPO_MOTIVO"));
    edt->SetFieldLabel(QStringLiteral("MOTIVO"));
    Entra(edt);
    gridteste::Digita(edt->EditCampo(), QStringLiteral("a"));
    // Typed text is uppercased, and the uppercase key "A" is found, showing motive 1.
    EXPECT_EQ(edt->EditCampo()->text(), QStringLiteral("A"));
    EXPECT_EQ(edt->LabelTexto()->text(), QStringLiteral("1"));
}

TEST_F(Seletor, JsonOfAPickerHasExactlyItsFourKeys)
{
    edt->SetCaption(QStringLiteral("Motivos"));
    const ISuperObject json = edt->ToJson();
    // The key names and their order are part of the format, and dump() is compared as text, so a
    // reordering fails the second check. fListaRegsitros is null because no list was set.
    EXPECT_EQ(json, ISuperObject::parse(R"({"fListaRegsitros":null,"fCaption":"Motivos",
        "fFieldIndex":"MOTIVO","fFieldLabel":"TIPO_MOTIVO"})"));
    EXPECT_EQ(json.dump(), R"({"fListaRegsitros":null,"fCaption":"Motivos","fFieldIndex":"MOTIVO","fFieldLabel":"TIPO_MOTIVO"})");
}

} // namespace
