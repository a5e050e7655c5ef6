#pragma once
// The dialog queue of server routines that may run for the web front end.
// Such a routine cannot open a dialog, so it queues what it has to say
// (warnings, abort notices, yes/no questions, each with its text, icon,
// status code and buttons) in the TDlgFrontend the caller passes in, and
// records how it asks the caller to stop (the interruption). The caller hands
// the queue to the front end as JSON; the front end's answers to questions
// come back into the same queue, each under the name of its answer variable.
//
// Filled by the incoming-invoice validation of the general client module.
// The queue owns its dialogs and answers, and a dialog its buttons; the
// complementary-information objects belong to whoever made them.
#include "framework/superobject.h"

#include <QChar>
#include <QString>

#include <memory>
#include <vector>

// How the routine asks the caller to go on (ordinals as written in JSON).
enum TDlgFrontInterruptType { itSemInterrupcao, itExit, itAbort };

class TDlgBotao
{
public:
    static void DescreveJson(TDescricaoJson<TDlgBotao> &d);
    DMS_METODOS_JSON(TDlgBotao)

    // 'V' for "Ok", 'U' for "Sim", 'D' for "Não".
    QChar IdentificadorIcone;
    QChar PosicaoDoIcone;
    QString TextoDoBotao;
    // Not set by the queue; not owned.
    TObjetoJson *Valor = nullptr;
};

using TListaBotoes = std::vector<std::unique_ptr<TDlgBotao>>;

class TDlgMensagem
{
public:
    static void DescreveJson(TDescricaoJson<TDlgMensagem> &d);
    DMS_METODOS_JSON(TDlgMensagem)

    // Appends the button, which the dialog then owns; answers its index.
    int AddBotao(std::unique_ptr<TDlgBotao> NovoBotao);
    void LimparBotoes();
    // Empties the text, sets FFuncao and UsuarioAprovador to -1 and the icon
    // to a blank, and frees the buttons; the status, the answer variable and
    // the complementary information stay.
    void Limpar();
    // The dialog's JSON text, keys as the field names below.
    QString ToJsonString() const;

    QString TextoDeConfirmacao;
    // User function (permission number) tied to the dialog; -1 when none.
    int FFuncao = 0;
    // '!' warning or abort, '?' question, blank after Limpar.
    QChar IdentificadorIcone;
    // The user the dialog concerns; -1 when none.
    int UsuarioAprovador = 0;
    TListaBotoes ListaDeBotoes;
    // Not owned.
    TObjetoJson *InformacoesComplementares = nullptr;
    // 412 warning, 413 abort, 208 question.
    int StatusCode = 0;
    // Name of the answer variable of a question.
    QString VarResposta;
};

class TRespostaFront
{
public:
    static void DescreveJson(TDescricaoJson<TRespostaFront> &d);
    DMS_METODOS_JSON(TRespostaFront)

    QString Variavel;
    QChar Resposta;
};

using TListaDlgMsg = std::vector<std::unique_ptr<TDlgMensagem>>;
using TListaRespFront = std::vector<std::unique_ptr<TRespostaFront>>;

class TDlgFrontend
{
public:
    TDlgFrontend() = default;
    TDlgFrontend(const TDlgFrontend &) = delete;
    TDlgFrontend &operator=(const TDlgFrontend &) = delete;

    static void DescreveJson(TDescricaoJson<TDlgFrontend> &d);
    DMS_METODOS_JSON(TDlgFrontend)

    // Queue a warning ('!', 412) or an abort notice ('!', 413) with one
    // "Ok" button, after recording the interruption.
    void DialogoAviso(const QString &sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao,
                      int iPfFuncao, TObjetoJson *oPfInformacoesComplementares);
    void DialogoAbortar(const QString &sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao,
                        int iPfFuncao, TObjetoJson *oPfInformacoesComplementares);
    // Queue a question ('?', 208) with "Sim" and "Não", answered under
    // sPfVarResposta, after recording the interruption.
    void DialogoConfirmacao(const QString &sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao,
                            int iPfFuncao, const QString &sPfVarResposta);

    // Append, take ownership, answer the new index.
    int AddDlgMensagem(std::unique_ptr<TDlgMensagem> NovoDlgMsg);
    int AddRespostaFront(std::unique_ptr<TRespostaFront> NovaResposta);

    // The first interruption other than itSemInterrupcao since the last
    // Limpar wins; ErroProcesso becomes true with it.
    void AtualizarInterrupcao(TDlgFrontInterruptType NovaInterrupcao);
    bool SemInterrupcao() const { return Interrupcao == itSemInterrupcao; }
    bool InterrupcaoExit() const { return Interrupcao == itExit; }
    bool InterrupcaoAbort() const { return Interrupcao == itAbort; }

    bool TemMensagem() const { return !ListaDlgMsg.empty(); }
    int TotalMsgs() const { return static_cast<int>(ListaDlgMsg.size()); }
    // The text of the dialog at iPfInd (from 0); an index outside the queue
    // raises rtl::Exception "Índice de mensagem inválido: ...".
    QString BuscarMensagem(int iPfInd) const;
    // The last answer given to the variable (exact name), or empty.
    QString BuscarResposta(const QString &Variavel) const;

    // Clears the interruption and ErroProcesso and frees the dialogs; the
    // answers stay.
    void Limpar();
    void LimparListaDlgMsg() { ListaDlgMsg.clear(); }
    void LimparRespFront() { ListaRespFront.clear(); }

    TDlgFrontInterruptType Interrupcao = itSemInterrupcao;
    TListaDlgMsg ListaDlgMsg;
    bool ErroProcesso = false;
    TListaRespFront ListaRespFront;
    // Not owned.
    TObjetoJson *InformacoesComplementares = nullptr;

private:
    void EnfileiraAviso(const QString &sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao,
                        int iPfFuncao, TObjetoJson *oPfInformacoesComplementares, int StatusCode);
};
