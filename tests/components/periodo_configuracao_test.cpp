// Screen configuration applied from a period or a file: LeValor, the
// generic ConfiguraComponente, the configuration file written and read back.
#include "periodo_apoio.h"

#include <QFile>

TEST_F(Periodo, LeValorDeUmaEntrada)
{
    // Entries are separated by ;; with || between name and value.
    const QString texto = QStringLiteral("edtBairro||Centro;;ckbAtivo||True;;");
    struct Caso { const char *nome, *valor; };
    for (const Caso &c : {Caso{"edtBairro", "Centro"}, Caso{"edtIdade", ""}, Caso{"ckbAtivo", "True"},
                          Caso{"Bairro", ""}}) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(geral->LeValor(QString::fromLatin1(c.nome), texto), QString::fromLatin1(c.valor));
    }
}

TEST_F(Periodo, ConfiguraComponenteValorVazioOuInvalido)
{
    TelaTeste tela;
    tela.Preenche();
    // estado renders the control's current state as text, so every kind of control is checked by
    // the same EXPECT_EQ.
    struct Caso { QObject *controle; const char *valor; std::function<QString()> estado; const char *esperado; };
    // The cases run in order on one screen, so each starts from the state the one before left; the
    // radio case with x starts from the 0 that the empty value produced.
    const std::vector<Caso> casos{
        {tela.edtBairro, "", [&] { return tela.edtBairro->text(); }, ""},
        {tela.rgTipo, "", [&] { return QString::number(tela.rgTipo->ItemIndex()); }, "0"},
        {tela.rgTipo, "x", [&] { return QString::number(tela.rgTipo->ItemIndex()); }, "0"},
        {tela.cbxUF, "", [&] { return QString::number(tela.cbxUF->currentIndex()); }, "2"},
        {tela.cbxUF, "9", [&] { return QString::number(tela.cbxUF->currentIndex()); }, "2"},
        {tela.cbxUF, "1", [&] { return QString::number(tela.cbxUF->currentIndex()); }, "1"},
        {tela.speIdade, "", [&] { return QString::number(tela.speIdade->value()); }, "42"},
        {tela.speIdade, "abc", [&] { return QString::number(tela.speIdade->value()); }, "42"},
        {tela.speIdade, "7", [&] { return QString::number(tela.speIdade->value()); }, "7"},
        {tela.lcbCidade, "", [&] { return tela.lcbCidade->KeyValue().isNull() ? QStringLiteral("null") : QString(); }, "null"},
        {tela.dtpInicio, "", [&] { return rtl::DateToStr(tela.dtpInicio->GetDate()); }, "15/03/2024"},
        {tela.dtpInicio, "31/02/2024", [&] { return rtl::DateToStr(tela.dtpInicio->GetDate()); }, "15/03/2024"},
        {tela.dtpInicio, "01/04/2024", [&] { return rtl::DateToStr(tela.dtpInicio->GetDate()); }, "01/04/2024"},
        {tela.ckbAtivo, "", [&] { return QString::number(tela.ckbAtivo->isChecked()); }, "0"},
        {tela.lbxNomes, "", [&] { return QString::number(tela.lbxNomes->count()); }, "0"},
        {tela.cdsItens, "nao e json", [&] { return QString::number(tela.cdsItens->RecordCount()); }, "2"},
    };
    // Empty or unreadable values keep the combo, spin box, date and dataset as they were, with
    // out-of-range index 9 and the date 31/02 counting as unreadable. The same empty value clears
    // the edit, check box and list box, makes the lookup key null and sets the radio group to
    // index 0.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.controle->objectName().toStdString() + " <- '" + c.valor + "'");
        // The whole configuration text is passed empty here; the check-list call below does the
        // reverse, value empty and text given.
        geral->ConfiguraComponente(c.controle, QString::fromLatin1(c.valor), QString());
        EXPECT_EQ(c.estado(), QString::fromLatin1(c.esperado));
    }
    // Check-list items come from the whole text; absent items are unchecked.
    geral->ConfiguraComponente(tela.clbItens, QString(), QStringLiteral("clbItens[1]||True;;"));
    // Preenche had checked items 0 and 2, yet both end unchecked because only clbItens[1] is in
    // the text.
    EXPECT_FALSE(tela.clbItens->Checked(0));
    EXPECT_TRUE(tela.clbItens->Checked(1));
    EXPECT_FALSE(tela.clbItens->Checked(2));
}

// The Ext restore also resets controls that are missing from the stored text: the memo, the check
// box, check-list item 0 and esrCliente lose their Preenche values and the radio group falls to
// index 0, while the spin box keeps 42.
TEST_F(Periodo, RestauracaoExtEsvaziaControlesAusentes)
{
    TelaTeste tela;
    tela.Preenche();
    Salva("G", tela.form.get());
    // Only the text row, TIPO T, is rewritten; the grid row, TIPO C, saved with it is untouched.
    db.exec(QStringLiteral("update GER_PERIODO_MOV_CONFTELA set CONFIGURACAO = 'edtBairro||Sul;;clbItens[2]||True;;' "
                           "where TIPO = 'T'"));
    tela.Preenche();
    // Emptied so that the final count of 2 can come only from the stored grid row.
    tela.cdsItens->EmptyDataSet();
    geral->CarregaConfTelaPeriodoExt(5, 1, 300, inicio, fim, tela.form.get());
    EXPECT_EQ(tela.edtBairro->text(), QStringLiteral("Sul"));
    EXPECT_EQ(tela.mmoObs->toPlainText(), QString());
    EXPECT_EQ(tela.rgTipo->ItemIndex(), 0);
    EXPECT_FALSE(tela.ckbAtivo->isChecked());
    EXPECT_EQ(tela.speIdade->value(), 42);
    EXPECT_FALSE(tela.clbItens->Checked(0));
    EXPECT_TRUE(tela.clbItens->Checked(2));
    EXPECT_EQ(tela.esrCliente->Text(), QString());
    EXPECT_EQ(tela.cdsItens->RecordCount(), 2);
}

TEST_F(Periodo, ArquivoDeConfiguracaoIdaEVolta)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("tela.cfg"));
    TelaTeste tela;
    // Nothing recorded: no file and no message.
    geral->GravaConfig(arquivo, 5, 1, 300, inicio, fim, tela.form.get(), false, false);
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_TRUE(dialogs->Calls().empty());

    tela.Preenche();
    tela.edtBairro->setText(QStringLiteral("São José"));
    Salva("G", tela.form.get());
    // Menu 301 is a separate period, so its two rows survive the deletion and give the total of 2
    // below.
    Salva("G", tela.form.get(), {}, 301);  // another period, kept by the clean-up
    geral->GravaConfig(arquivo, 5, 1, 300, inicio, fim, tela.form.get(), false, true);
    EXPECT_TRUE(dialogs->Calls().empty());

    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    // The section is named after the form; either key may come first, so both orders are accepted.
    EXPECT_TRUE(bytes.startsWith("[frmTeste]\r\ncdsItens=") || bytes.startsWith("[frmTeste]\r\nComponents="));
    // Text is written in a single-byte encoding (ã and é one byte each), and the memo's line break
    // becomes $|# so the entry stays on one line.
    EXPECT_TRUE(bytes.contains("Components=edtBairro||S\xe3o Jos\xe9;;mmoObs||linha 1$|#linha 2;;"));
    EXPECT_TRUE(bytes.contains("\r\ncdsItens=["));
    // No rows remain for the menu-300 period after the write.
    EXPECT_EQ(Conta(QStringLiteral("GER_PERIODO_MOV_CONFTELA where ID_PERIODO_MOVIMENTACAO in (select ID from "
                                   "GER_PERIODO_MOVIMENTACAO where ID_PERIODO = (select ID from GER_PERIODO where MENU = 300))")),
              0);
    EXPECT_EQ(Conta(QStringLiteral("GER_PERIODO_MOV_CONFTELA")), 2);

    tela.Limpa();
    // Loaded from the file alone after Limpa; the memo's $|# comes back as a newline and the two
    // dataset rows return.
    geral->CarregaConfig(arquivo, tela.form.get(), false);
    EXPECT_EQ(tela.edtBairro->text(), QStringLiteral("São José"));
    EXPECT_EQ(tela.mmoObs->toPlainText(), QStringLiteral("linha 1\nlinha 2"));
    EXPECT_TRUE(tela.clbItens->Checked(2));
    EXPECT_EQ(tela.speIdade->value(), 42);
    EXPECT_EQ(tela.cdsItens->RecordCount(), 2);

    // The same file saved as UTF-8 reads the same.
    QFile u(arquivo);
    ASSERT_TRUE(u.open(QIODevice::WriteOnly));
    // A lower-case key and UTF-8 text are both accepted.
    u.write(QStringLiteral("[frmTeste]\r\ncomponents=edtBairro||Ação;;\r\n").toUtf8());
    u.close();
    geral->CarregaConfig(arquivo, tela.form.get(), false);
    EXPECT_EQ(tela.edtBairro->text(), QStringLiteral("Ação"));

    // An unreadable file stops the load without harm.
    tela.edtBairro->setText(QStringLiteral("fica"));
    geral->CarregaConfig(pasta.filePath(QStringLiteral("nao-existe.cfg")), tela.form.get(), false);
    EXPECT_EQ(tela.edtBairro->text(), QStringLiteral("fica"));
}

TEST_F(Periodo, GravaConfigMostraFalhaDeEscrita)
{
    TelaTeste tela;
    Salva("G", tela.form.get());
    // The folder does not exist, so the write fails.
    geral->GravaConfig(QStringLiteral("/nao-existe/pasta/tela.cfg"), 5, 1, 300, inicio, fim, tela.form.get(), false,
                       true);
    // Exactly one dialog call reports the failure.
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    // The clean-up did not run after the failed write.
    EXPECT_EQ(Conta(QStringLiteral("GER_PERIODO_MOV_CONFTELA")), 2);
}
