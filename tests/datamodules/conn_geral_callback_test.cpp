// The general module's receiver of the message channel: Portuguese boxes for
// texts, error records parked for the module's timer.
#include "datamodules/udmGeralCallback.h"
#include "framework/UAplicacao.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ScriptedDialogService.h"

#include <gtest/gtest.h>

namespace {

// The global Aplicacao is swapped for a local one and restored in TearDown. The callback writes
// into the fixture's own fields, which the record tests read back, and the lambda counts how many
// times the timer is armed.
class ConnCallbackGeral : public ::testing::Test
{
protected:
    void SetUp() override
    {
        anterior = Aplicacao;
        Aplicacao = &aplicacao;
        CreateCallbackGeral({sPtForm, sPtMens, sPtSQL, sPtEmesage, iPtUsuario, iPtEmpresa,
                             iPtRevenda, [this] { ++timerArmado; }});
    }
    void TearDown() override { Aplicacao = anterior; }

    TJSONValue Executa(const TJSONValue &arg) { return CallbackMensagemGeral->Execute(arg); }

    TAplicacao aplicacao;
    TAplicacao *anterior = nullptr;
    std::shared_ptr<ui::ScriptedDialogService> dialogs =
        std::make_shared<ui::ScriptedDialogService>();
    ui::ScopedDialogService uso{dialogs};

    // The preset values show which fields an incoming record leaves untouched.
    QString sPtForm = QStringLiteral("antes"), sPtMens, sPtSQL = QStringLiteral("sql anterior"),
            sPtEmesage;
    int iPtUsuario = -7, iPtEmpresa = -7, iPtRevenda = -7;
    int timerArmado = 0;
};

} // namespace

TEST_F(ConnCallbackGeral, ConfirmacaoEmPortuguesRespondeVerdadeiroOuFalso)
{
    // The texts have the form "type#$#message". Both confirmation kinds show Sim/Não, and only Yes
    // gives true.
    struct Caso { const char *texto; int botao; bool esperado; };
    const Caso casos[] = {
        {"mtConfirmation#$#Confirma a gravação?", ui::mrYes, true},
        {"mtConfirmation#$#Confirma a gravação?", ui::mrNo, false},
        // No "SIM"/"NAO" here: the DLL kind is just a confirmation.
        {"mtConfirmationDLL#$#Confirma a gravação?", ui::mrYes, true},
        {"mtConfirmationDLL#$#Confirma a gravação?", ui::mrNo, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        dialogs->Clear();
        dialogs->Enqueue(c.botao);
        EXPECT_EQ(Executa(TJSONValue(c.texto)), TJSONValue(c.esperado));
        ASSERT_EQ(dialogs->Calls().size(), 1u);
        const ui::DialogCall &chamada = dialogs->Calls()[0];
        EXPECT_EQ(chamada.type, ui::mtConfirmation);
        EXPECT_EQ(chamada.caption, QStringLiteral("Confirmação"));
        EXPECT_EQ(chamada.buttonCaptions, (QStringList{QStringLiteral("&Sim"), QStringLiteral("&Não")}));
        EXPECT_EQ(chamada.text, QStringLiteral("Confirma a gravação?"));
        // The shown text is also kept as the application's MensagemWebService.
        EXPECT_EQ(aplicacao.MensagemWebService(), QStringLiteral("Confirma a gravação?"));
    }
}

TEST_F(ConnCallbackGeral, TiposDeAvisoComLegendaPortuguesa)
{
    struct Caso { const char *texto; ui::TMsgDlgType tipo; const char *legenda; const char *mostrado; };
    // A missing separator or an unknown type falls back to a warning captioned "Aviso". Every
    // notice returns false and never arms the timer.
    const Caso casos[] = {
        {"mtInformation#$#Feito", ui::mtInformation, "Informação", "Feito"},
        {"mtError#$#Falhou", ui::mtError, "Erro", "Falhou"},
        {"mtWarning#$#Atenção", ui::mtWarning, "Aviso", "Atenção"},
        {"Sem separador", ui::mtWarning, "Aviso", "Sem separador"},
        {"mtQualquer#$#Outro tipo", ui::mtWarning, "Aviso", "Outro tipo"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        dialogs->Clear();
        EXPECT_EQ(Executa(TJSONValue(c.texto)), TJSONValue(false));
        ASSERT_EQ(dialogs->Calls().size(), 1u);
        EXPECT_EQ(dialogs->Calls()[0].type, c.tipo);
        EXPECT_EQ(dialogs->Calls()[0].caption, QString::fromUtf8(c.legenda));
        EXPECT_EQ(dialogs->Calls()[0].text, QString::fromUtf8(c.mostrado));
    }
    EXPECT_EQ(timerArmado, 0);
}

TEST_F(ConnCallbackGeral, InputBoxDevolveOTextoDigitado)
{
    dialogs->Enqueue(ui::DialogAnswer::Text(QStringLiteral("ABC")));
    // The parts are caption, prompt and default value, and the typed text is returned as is.
    EXPECT_EQ(Executa(TJSONValue("InputBox#$#Placa#$#Informe a placa#$#XYZ")), TJSONValue("ABC"));
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].kind, ui::DialogCallKind::Input);
    EXPECT_EQ(dialogs->Calls()[0].caption, QStringLiteral("Placa"));
    EXPECT_EQ(dialogs->Calls()[0].value, QStringLiteral("XYZ"));
}

TEST_F(ConnCallbackGeral, RegistroDeErroEstacionadoParaOTimer)
{
    // An object is stored rather than shown. The double quotes are stripped from PMens, and the
    // numeric members arrive as strings that are converted to int.
    const TJSONValue registro = TJSONValue::object({
        {"PForm", "dmGeralServer"},
        {"PMens", "Falha ao \"gravar\" a nota"},
        {"PSQL", "select 1 from X"},
        {"PEmesage", "violation of PRIMARY KEY"},
        {"PUsuario", "12"},
        {"PEmpresa", "3"},
        {"PRevenda", "4"},
    });
    EXPECT_EQ(Executa(registro), TJSONValue(false));
    EXPECT_TRUE(dialogs->Calls().empty()) << "the record is shown later, by the timer";
    EXPECT_EQ(timerArmado, 1);
    EXPECT_EQ(sPtForm, QStringLiteral("dmGeralServer"));
    EXPECT_EQ(sPtMens, QStringLiteral("Falha ao gravar a nota"));
    EXPECT_EQ(sPtSQL, QStringLiteral("select 1 from X"));
    EXPECT_EQ(sPtEmesage, QStringLiteral("violation of PRIMARY KEY"));
    EXPECT_EQ(iPtUsuario, 12);
    EXPECT_EQ(iPtEmpresa, 3);
    EXPECT_EQ(iPtRevenda, 4);

    // A second record before the timer fires overwrites the first, member by
    // member; missing members keep what was there.
    EXPECT_EQ(Executa(TJSONValue::object({{"PMens", "segunda"}, {"Outro", "ignorado"}})),
              TJSONValue(false));
    EXPECT_EQ(sPtMens, QStringLiteral("segunda"));
    EXPECT_EQ(sPtSQL, QStringLiteral("select 1 from X"));
    EXPECT_EQ(timerArmado, 2);
}

TEST_F(ConnCallbackGeral, RegistroVazioArmaOTimerMesmoAssim)
{
    EXPECT_EQ(Executa(TJSONValue::object()), TJSONValue(false));
    EXPECT_EQ(timerArmado, 1);
    EXPECT_EQ(sPtForm, QStringLiteral("antes"));
    EXPECT_EQ(iPtUsuario, -7);
}

TEST_F(ConnCallbackGeral, InteiroNaoNumericoSobeErroDeConversao)
{
    // A non-numeric integer member raises EConvertError out of Execute.
    EXPECT_THROW(Executa(TJSONValue::object({{"PUsuario", "doze"}})), rtl::EConvertError);
}

TEST_F(ConnCallbackGeral, OutrosValoresNaoMostramNada)
{
    // Numbers and arrays show nothing, even an array that holds a valid message text.
    EXPECT_EQ(Executa(TJSONValue(42)), TJSONValue(false));
    EXPECT_EQ(Executa(TJSONValue::array({"mtError#$#x"})), TJSONValue(false));
    EXPECT_TRUE(dialogs->Calls().empty());
    EXPECT_EQ(timerArmado, 0);
}
