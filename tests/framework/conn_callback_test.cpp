// The BrevikUtils receiver of the server-to-user message channel: each kind of
// text gives the right box and the right answer.
#include "framework/BrevikUtilsCallback.h"
#include "platform/ui/ScriptedDialogService.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// One row of the parameter table: the text the server sends, the answer scripted for a question
// box, and the dialog call and JSON reply that text must produce. Text has the form
// kind#$#message, or InputBox#$#caption#$#prompt#$#default for input boxes.
struct CasoCallback
{
    const char *nome;
    const char *texto;
    std::optional<ui::DialogAnswer> resposta;  // scripted answer (questions only)
    ui::DialogCallKind chamada;
    ui::TMsgDlgType tipo;                      // message boxes
    const char *mostrado;                      // text shown (prompt for input boxes)
    // Built from false or true for plain and confirmation boxes, and from a string for the DLL
    // confirmations ("SIM"/"NAO") and input boxes (typed text or the default), so the reply's JSON
    // type is checked along with its value.
    TJSONValue esperado;
};

// Rows without a separator or with an unknown kind fall back to a warning showing the whole
// remaining text. The last row shows a kind name inside the text (mtInformation in the caption
// slot) winning over InputBox: it becomes an information box showing everything after the first
// separator.
const CasoCallback casosCallback[] = {
    {"SemSeparadorAvisoComTextoInteiro", "Sem separador", {}, ui::DialogCallKind::Message,
     ui::mtWarning, "Sem separador", false},
    {"Informacao", "mtInformation#$#Tudo certo", {}, ui::DialogCallKind::Message,
     ui::mtInformation, "Tudo certo", false},
    {"Erro", "mtError#$#[Erro 2050] Falhou", {}, ui::DialogCallKind::Message, ui::mtError,
     "[Erro 2050] Falhou", false},
    {"Aviso", "mtWarning#$#Cuidado", {}, ui::DialogCallKind::Message, ui::mtWarning, "Cuidado",
     false},
    {"Personalizada", "mtCustom#$#Nota", {}, ui::DialogCallKind::Message, ui::mtCustom, "Nota",
     false},
    {"TipoDesconhecidoViraAviso", "mtOutro#$#Mensagem", {}, ui::DialogCallKind::Message,
     ui::mtWarning, "Mensagem", false},
    {"ConfirmacaoSim", "mtConfirmation#$#Continua?", ui::DialogAnswer::Result(ui::mrYes),
     ui::DialogCallKind::Message, ui::mtConfirmation, "Continua?", true},
    {"ConfirmacaoNao", "mtConfirmation#$#Continua?", ui::DialogAnswer::Result(ui::mrNo),
     ui::DialogCallKind::Message, ui::mtConfirmation, "Continua?", false},
    {"ConfirmacaoFechada", "mtConfirmation#$#Continua?", ui::DialogAnswer::Cancel(),
     ui::DialogCallKind::Message, ui::mtConfirmation, "Continua?", false},
    {"ConfirmacaoDLLSim", "mtConfirmationDLL#$#Grava?", ui::DialogAnswer::Result(ui::mrYes),
     ui::DialogCallKind::Message, ui::mtConfirmation, "Grava?", "SIM"},
    {"ConfirmacaoDLLNao", "mtConfirmationDLL#$#Grava?", ui::DialogAnswer::Result(ui::mrNo),
     ui::DialogCallKind::Message, ui::mtConfirmation, "Grava?", "NAO"},
    // The kind is searched over the whole text in a fixed order.
    {"AvisoQueCitaErroViraErro", "mtWarning#$#o texto cita mtError", {},
     ui::DialogCallKind::Message, ui::mtError, "o texto cita mtError", false},
    {"SoOPrimeiroSeparadorECortado", "mtWarning#$#a#$#b", {}, ui::DialogCallKind::Message,
     ui::mtWarning, "a#$#b", false},
    {"InputBoxDigitado", "InputBox#$#Título#$#Informe o código#$#10",
     ui::DialogAnswer::Text("25"), ui::DialogCallKind::Input, ui::mtCustom, "Informe o código",
     "25"},
    {"InputBoxCanceladoDevolvePadrao", "InputBox#$#Título#$#Informe o código#$#10",
     ui::DialogAnswer::Cancel(), ui::DialogCallKind::Input, ui::mtCustom, "Informe o código",
     "10"},
    {"InputBoxComTituloInformacaoViraInformacao", "InputBox#$#mtInformation#$#p#$#d", {},
     ui::DialogCallKind::Message, ui::mtInformation, "mtInformation#$#p#$#d", false},
};

// Empty on purpose: each table row becomes one named instance of the single parameterised test
// below.
class ConnCallbackBrevik : public ::testing::TestWithParam<CasoCallback>
{
};

} // namespace

TEST_P(ConnCallbackBrevik, MostraCaixaERespondeConformeTipo)
{
    const CasoCallback &c = GetParam();
    // The scripted service stays installed until uso is destroyed, so the callback's box is
    // recorded in Calls() instead of being shown.
    auto dialogs = std::make_shared<ui::ScriptedDialogService>();
    ui::ScopedDialogService uso(dialogs);
    // Only question and input rows queue an answer. Plain message boxes run with an empty queue,
    // and the UnexpectedCalls check at the end confirms the callback asked for nothing that was
    // not scripted.
    if (c.resposta)
        dialogs->Enqueue(*c.resposta);

    // CreateCallback fills the global CallbackMensagemBrevik; the assertion stops the test before
    // a null instance would be dereferenced.
    CreateCallback();
    ASSERT_TRUE(CallbackMensagemBrevik);
    const TJSONValue resposta = CallbackMensagemBrevik->Execute(TJSONValue(c.texto));

    EXPECT_EQ(resposta, c.esperado);
    // Every text, whatever its kind, must open exactly one dialog.
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    const ui::DialogCall &chamada = dialogs->Calls()[0];
    EXPECT_EQ(chamada.kind, c.chamada);
    EXPECT_EQ(chamada.text, QString::fromUtf8(c.mostrado));
    // Only message boxes carry a box type. Input boxes take their caption and default value from
    // the text instead.
    if (c.chamada == ui::DialogCallKind::Message) {
        EXPECT_EQ(chamada.type, c.tipo);
        // Standard boxes: the run time's own captions.
        EXPECT_EQ(chamada.caption, ui::DefaultCaption(c.tipo));
    } else {
        // Both InputBox rows send the caption "Título" and the default "10". A cancelled box
        // replies with that default rather than an empty string.
        EXPECT_EQ(chamada.caption, QStringLiteral("Título"));
        EXPECT_EQ(chamada.value, QStringLiteral("10"));
    }
    EXPECT_TRUE(dialogs->UnexpectedCalls().empty());
}

// gtest requires parameter names to be non-empty and unique, using letters, digits and
// underscores, so each nome in the table must obey that.
INSTANTIATE_TEST_SUITE_P(Tipos, ConnCallbackBrevik, ::testing::ValuesIn(casosCallback),
                         [](const auto &info) { return std::string(info.param.nome); });

// A value that is not text is still shown, as a warning: the number 5 shows "5", an object shows
// an empty text, and both reply false.
TEST(ConnCallbackBrevikValores, ValorNaoTextoEMostradoComoAviso)
{
    auto dialogs = std::make_shared<ui::ScriptedDialogService>();
    ui::ScopedDialogService uso(dialogs);
    CreateCallback();

    EXPECT_EQ(CallbackMensagemBrevik->Execute(TJSONValue(5)), TJSONValue(false));
    EXPECT_EQ(CallbackMensagemBrevik->Execute(TJSONValue::object({{"PMens", "x"}})),
              TJSONValue(false));
    ASSERT_EQ(dialogs->Calls().size(), 2u);
    EXPECT_EQ(dialogs->Calls()[0].type, ui::mtWarning);
    EXPECT_EQ(dialogs->Calls()[0].text, QStringLiteral("5"));
    EXPECT_EQ(dialogs->Calls()[1].text, QString());
}

// Each CreateCallback call installs a new instance in the global. The copy taken in primeira
// before the second call must remain usable; an information box on it replies false.
TEST(ConnCallbackBrevikValores, CreateCallbackSubstituiAInstancia)
{
    CreateCallback();
    const auto primeira = CallbackMensagemBrevik;
    CreateCallback();
    EXPECT_NE(primeira, CallbackMensagemBrevik);
    ASSERT_TRUE(primeira);
    // The replaced callback still works for whoever holds it.
    auto dialogs = std::make_shared<ui::ScriptedDialogService>();
    ui::ScopedDialogService uso(dialogs);
    EXPECT_EQ(primeira->Execute(TJSONValue("mtInformation#$#ok")), TJSONValue(false));
}
