// The front-end dialog queue: interruptions (the first one wins), queued
// dialogs with their icons, statuses and buttons, answers by variable, the
// clearing operations, an index outside the queue, and the JSON the front
// end receives.
#include "framework/DlgFrontend.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds one front-end answer with a one-character Resposta. It is returned as a unique_ptr, which
// AddRespostaFront takes over.
std::unique_ptr<TRespostaFront> RespostaDe(const char *variavel, char resposta)
{
    auto r = std::make_unique<TRespostaFront>();
    r->Variavel = QString::fromLatin1(variavel);
    r->Resposta = QLatin1Char(resposta);
    return r;
}

// Extra data for the front end, known to the queue only by its base.
class TInfoTeste : public TObjetoJson
{
public:
    int Nota = 0;
    static void DescreveJson(TDescricaoJson<TInfoTeste> &d)
    {
        d.Classe("uTeste", "TInfoTeste");
        d.Campo("Nota", &TInfoTeste::Nota);
    }
    DMS_OBJETO_JSON(TInfoTeste)
};

} // namespace

// The traced rules: the first dialog with an interruption other than itSemInterrupcao sets
// Interrupcao, and later ones never overwrite it. Any such interruption sets ErroProcesso. Limpar
// resets the dialogs, the interruption and the flag, so the dialog after it counts as first again.
TEST(DlgFila, InterruptionsAndErrorFlagOverASequenceOfDialogs)
{
    using Passo = std::function<void(TDlgFrontend &)>;
    // Each step wraps one call on the queue, so a case lists its calls in the order they run.
    const Passo avisoExit = [](TDlgFrontend &f) { f.DialogoAviso("NF já consolidada", 0, itExit, 0, nullptr); };
    const Passo perguntaAbort = [](TDlgFrontend &f) { f.DialogoConfirmacao("Continua?", 0, itAbort, 0, "R1"); };
    const Passo avisoSem = [](TDlgFrontend &f) { f.DialogoAviso("Atenção", 0, itSemInterrupcao, 0, nullptr); };
    const Passo abortaAbort = [](TDlgFrontend &f) { f.DialogoAbortar("Falhou", 0, itAbort, 0, nullptr); };
    const Passo limpa = [](TDlgFrontend &f) { f.Limpar(); };
    struct Caso
    {
        const char *nome;
        std::vector<Passo> passos;
        TDlgFrontInterruptType interrupcao;
        bool erro;
        int dialogos;
    };
    const Caso casos[] = {
        {"exit warning then abort question", {avisoExit, perguntaAbort}, itExit, true, 2},
        {"warning without interruption", {avisoSem}, itSemInterrupcao, false, 1},
        {"no interruption, then abort", {avisoSem, abortaAbort}, itAbort, true, 2},
        {"abort notice then exit warning", {abortaAbort, avisoExit}, itAbort, true, 2},
        {"cleared, then a new first one", {avisoExit, limpa, abortaAbort}, itAbort, true, 1},
        {"fresh queue", {}, itSemInterrupcao, false, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // A new queue for each case keeps the interruption and error flag of one case out of the
        // next.
        TDlgFrontend fila;
        for (const Passo &p : c.passos)
            p(fila);
        EXPECT_EQ(fila.Interrupcao, c.interrupcao);
        // The three predicates must each agree with Interrupcao, so exactly one of them holds for
        // any case.
        EXPECT_EQ(fila.SemInterrupcao(), c.interrupcao == itSemInterrupcao);
        EXPECT_EQ(fila.InterrupcaoExit(), c.interrupcao == itExit);
        EXPECT_EQ(fila.InterrupcaoAbort(), c.interrupcao == itAbort);
        EXPECT_EQ(fila.ErroProcesso, c.erro);
        EXPECT_EQ(fila.TotalMsgs(), c.dialogos);
        EXPECT_EQ(fila.TemMensagem(), c.dialogos > 0);
    }
}

TEST(DlgFila, EachKindOfDialogIsQueuedWithItsIconStatusAndButtons)
{
    TInfoTeste info;
    TDlgFrontend fila;
    // Arguments are text, approving user, interruption, function and a last slot. That slot is
    // extra data for a warning or abort notice and the answer variable for a question.
    fila.DialogoAviso("Aviso 1", 12, itSemInterrupcao, 339, &info);
    fila.DialogoAbortar("Aborta 2", 13, itSemInterrupcao, 340, nullptr);
    fila.DialogoConfirmacao("Pergunta 3", 14, itSemInterrupcao, -1, "ConfirmaPreco");

    struct Esperado
    {
        const char *texto;
        char icone;
        int status;
        int usuario;
        int funcao;
        TObjetoJson *info;
        const char *variavel;
        // Each button is condensed into its icon character, its position character and its
        // caption. For example, icon U, position L and caption Sim give "ULSim".
        std::vector<std::string> botoes;  // icon, position and caption
    };
    const Esperado esperados[] = {
        {"Aviso 1", '!', 412, 12, 339, &info, "", {"VLOk"}},
        {"Aborta 2", '!', 413, 13, 340, nullptr, "", {"VLOk"}},
        {"Pergunta 3", '?', 208, 14, -1, nullptr, "ConfirmaPreco", {"ULSim", "DLNão"}},
    };
    ASSERT_EQ(fila.TotalMsgs(), 3);
    for (int i = 0; i < 3; ++i) {
        const Esperado &e = esperados[i];
        SCOPED_TRACE(e.texto);
        // The queue stores owned pointers to its dialogs in insertion order, so index i is the
        // i-th call above.
        const TDlgMensagem &d = *fila.ListaDlgMsg[i];
        EXPECT_EQ(fila.BuscarMensagem(i), QString::fromUtf8(e.texto));
        EXPECT_EQ(d.IdentificadorIcone, QLatin1Char(e.icone));
        EXPECT_EQ(d.StatusCode, e.status);
        EXPECT_EQ(d.UsuarioAprovador, e.usuario);
        EXPECT_EQ(d.FFuncao, e.funcao);
        // The extra data is compared by address: the queue keeps the caller's pointer and does not
        // own or copy the object.
        EXPECT_EQ(d.InformacoesComplementares, e.info);
        EXPECT_EQ(d.VarResposta, QString::fromUtf8(e.variavel));
        std::vector<std::string> botoes;
        for (const auto &b : d.ListaDeBotoes) {
            // None of the buttons these calls create carries a Valor.
            EXPECT_EQ(b->Valor, nullptr);
            botoes.push_back(QString(b->IdentificadorIcone).toStdString() + QString(b->PosicaoDoIcone).toStdString()
                             + b->TextoDoBotao.toStdString());
        }
        EXPECT_EQ(botoes, e.botoes);
    }
}

// Valid indices run from 0 to TotalMsgs() - 1. Index 2 of two messages is already outside, and so
// is -1. The message names the index and the count, and an empty queue rejects index 0.
TEST(DlgFila, AnIndexOutsideTheQueueIsAClearError)
{
    TDlgFrontend fila;
    fila.DialogoAviso("a", 0, itSemInterrupcao, 0, nullptr);
    fila.DialogoAviso("b", 0, itSemInterrupcao, 0, nullptr);
    const struct
    {
        int indice;
        const char *mensagem;
    } casos[] = {
        {5, "Índice de mensagem inválido: 5 (2 mensagens)."},
        {2, "Índice de mensagem inválido: 2 (2 mensagens)."},
        {-1, "Índice de mensagem inválido: -1 (2 mensagens)."},
    };
    for (const auto &c : casos) {
        try {
            fila.BuscarMensagem(c.indice);
            // Reached only if BuscarMensagem returned instead of throwing.
            ADD_FAILURE() << "index " << c.indice << " was read";
        } catch (const rtl::Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.mensagem));
        }
    }
    EXPECT_EQ(fila.BuscarMensagem(1), "b");

    TDlgFrontend vazia;
    EXPECT_THROW(vazia.BuscarMensagem(0), rtl::Exception);
}

// For one variable, the answer added last wins, and lookups are case-sensitive. A missing variable
// gives a null QString.
TEST(DlgFila, AnswersAreFoundByVariableAndSurviveClearing)
{
    struct Caso
    {
        const char *nome;
        std::vector<std::pair<const char *, char>> respostas;
        const char *variavel;
        QString esperada;
    };
    const Caso casos[] = {
        {"two answers to one variable: the later", {{"R1", 'S'}, {"R2", 'N'}, {"R1", 'N'}}, "R1", "N"},
        {"a variable without answer", {{"R1", 'S'}}, "R2", QString()},
        {"names are case-sensitive", {{"r1", 'S'}}, "R1", QString()},
        {"no answers at all", {}, "R1", QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TDlgFrontend fila;
        for (const auto &[v, r] : c.respostas)
            fila.AddRespostaFront(RespostaDe(v, r));
        EXPECT_EQ(fila.BuscarResposta(QString::fromLatin1(c.variavel)), c.esperada);
    }

    TDlgFrontend fila;
    fila.DialogoConfirmacao("Continua?", 0, itExit, 0, "R1");
    // AddRespostaFront returns 0, then 1, counting up with each answer added.
    EXPECT_EQ(fila.AddRespostaFront(RespostaDe("R1", 'S')), 0);
    EXPECT_EQ(fila.AddRespostaFront(RespostaDe("R2", 'N')), 1);
    // Limpar empties the dialogs, interruption and error flag but keeps the answers; only
    // LimparRespFront below drops them.
    fila.Limpar();
    EXPECT_FALSE(fila.TemMensagem());
    EXPECT_TRUE(fila.SemInterrupcao());
    EXPECT_FALSE(fila.ErroProcesso);
    EXPECT_EQ(fila.BuscarResposta("R1"), "S");
    fila.LimparRespFront();
    EXPECT_EQ(fila.BuscarResposta("R1"), QString());
}

TEST(DlgFila, ClearingADialogKeepsStatusVariableAndInformation)
{
    TInfoTeste info;
    TDlgFrontend fila;
    fila.DialogoConfirmacao("Pergunta", 7, itSemInterrupcao, 339, "R1");
    TDlgMensagem &d = *fila.ListaDlgMsg[0];
    d.InformacoesComplementares = &info;
    // The question already holds Sim and Não, so the added button gets index 2.
    EXPECT_EQ(d.AddBotao(std::make_unique<TDlgBotao>()), 2);
    // Limpar on one dialog resets its text, function, user, icon and buttons. StatusCode,
    // VarResposta and the extra data pointer keep their values.
    d.Limpar();
    EXPECT_EQ(d.TextoDeConfirmacao, QString());
    EXPECT_EQ(d.FFuncao, -1);
    EXPECT_EQ(d.UsuarioAprovador, -1);
    EXPECT_EQ(d.IdentificadorIcone, QLatin1Char(' '));
    EXPECT_TRUE(d.ListaDeBotoes.empty());
    EXPECT_EQ(d.StatusCode, 208);
    EXPECT_EQ(d.VarResposta, "R1");
    EXPECT_EQ(d.InformacoesComplementares, &info);
}

TEST(DlgFila, AQuestionsJsonListsItsButtonsInOrder)
{
    TDlgFrontend fila;
    fila.DialogoConfirmacao("Confirma o preço?", 5, itAbort, 339, "ConfirmaPreco");
    // The dialog's JSON text is parsed back, so the comparison below is by value and not by
    // spacing.
    const ISuperObject d = ISuperObject::parse(fila.ListaDlgMsg[0]->ToJsonString().toStdString());
    const ISuperObject esperado = ISuperObject::parse(R"({
        "TextoDeConfirmacao": "Confirma o preço?", "FFuncao": 339, "IdentificadorIcone": "?",
        "UsuarioAprovador": 5,
        "ListaDeBotoes": [
            {"IdentificadorIcone": "U", "PosicaoDoIcone": "L", "TextoDoBotao": "Sim", "Valor": null},
            {"IdentificadorIcone": "D", "PosicaoDoIcone": "L", "TextoDoBotao": "Não", "Valor": null}],
        "InformacoesComplementares": null, "StatusCode": 208, "VarResposta": "ConfirmaPreco"})");
    EXPECT_EQ(d, esperado);
    std::vector<std::string> chaves;
    // The key walk pins the order of the fields, which the value comparison above does not check.
    for (auto it = d.begin(); it != d.end(); ++it)
        chaves.push_back(it.key());
    EXPECT_EQ(chaves, (std::vector<std::string>{"TextoDeConfirmacao", "FFuncao", "IdentificadorIcone",
                                                "UsuarioAprovador", "ListaDeBotoes", "InformacoesComplementares",
                                                "StatusCode", "VarResposta"}));

    // The whole queue: the interruption as its ordinal, answers with their
    // one-character texts, and extra data written through its own class.
    TInfoTeste info;
    info.Nota = 4711;
    // The question queued first set itAbort, so this later itExit warning leaves Interrupcao as
    // itAbort. The 2 expected below is that value written as an ordinal.
    fila.DialogoAviso("Aviso", 5, itExit, 0, &info);
    fila.AddRespostaFront(RespostaDe("ConfirmaPreco", 'S'));
    const ISuperObject todo = fila.ToJson();
    EXPECT_EQ(todo["Interrupcao"], 2);
    EXPECT_EQ(todo["ErroProcesso"], true);
    ASSERT_EQ(todo["ListaDlgMsg"].size(), 2u);
    // Index 1 is the warning just added; its extra data is written through TInfoTeste's own
    // description, giving only Nota.
    EXPECT_EQ(todo["ListaDlgMsg"][1]["InformacoesComplementares"], ISuperObject::parse(R"({"Nota":4711})"));
    EXPECT_EQ(todo["ListaRespFront"], ISuperObject::parse(R"([{"Variavel":"ConfirmaPreco","Resposta":"S"}])"));
}
