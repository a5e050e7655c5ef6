/*
 * Builds the queued dialogs of TDlgFrontend and describes its four classes to the JSON layer. Each
 * Dialogo method first records the interruption through AtualizarInterrupcao, then fills a new
 * TDlgMensagem and appends it with AddDlgMensagem. Warnings and abort notices share EnfileiraAviso
 * and differ only in status code. Answers enter through AddRespostaFront and are read back by
 * BuscarResposta, which scans the whole list. Limpar resets the interruption and the dialogs but
 * keeps the answers.
 */
#include "framework/DlgFrontend.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

namespace {

// Both warnings and abort notices carry the '!' icon, so this status code is the only field that
// tells them apart.
constexpr int kStatusAviso = 412;
constexpr int kStatusAbortar = 413;
constexpr int kStatusPergunta = 208;

// Every button built here has its icon on the left ('L') and leaves Valor null.
std::unique_ptr<TDlgBotao> NovoBotao(QChar icone, const QString &texto)
{
    auto botao = std::make_unique<TDlgBotao>();
    botao->IdentificadorIcone = icone;
    botao->PosicaoDoIcone = QLatin1Char('L');
    botao->TextoDoBotao = texto;
    return botao;
}

} // namespace

// ---- JSON descriptions ----------------------------------------------------------

void TDlgBotao::DescreveJson(TDescricaoJson<TDlgBotao> &d)
{
    // The strings given to Classe and Campo are the names under which each member is written; they
    // are spelled exactly as the members.
    d.Classe(QStringLiteral("DlgFrontend"), QStringLiteral("TDlgBotao"));
    d.Campo("IdentificadorIcone", &TDlgBotao::IdentificadorIcone);
    d.Campo("PosicaoDoIcone", &TDlgBotao::PosicaoDoIcone);
    d.Campo("TextoDoBotao", &TDlgBotao::TextoDoBotao);
    d.Campo("Valor", &TDlgBotao::Valor);
}

void TDlgMensagem::DescreveJson(TDescricaoJson<TDlgMensagem> &d)
{
    d.Classe(QStringLiteral("DlgFrontend"), QStringLiteral("TDlgMensagem"));
    d.Campo("TextoDeConfirmacao", &TDlgMensagem::TextoDeConfirmacao);
    d.Campo("FFuncao", &TDlgMensagem::FFuncao);
    d.Campo("IdentificadorIcone", &TDlgMensagem::IdentificadorIcone);
    d.Campo("UsuarioAprovador", &TDlgMensagem::UsuarioAprovador);
    d.Campo("ListaDeBotoes", &TDlgMensagem::ListaDeBotoes);
    d.Campo("InformacoesComplementares", &TDlgMensagem::InformacoesComplementares);
    d.Campo("StatusCode", &TDlgMensagem::StatusCode);
    d.Campo("VarResposta", &TDlgMensagem::VarResposta);
}

void TRespostaFront::DescreveJson(TDescricaoJson<TRespostaFront> &d)
{
    d.Classe(QStringLiteral("DlgFrontend"), QStringLiteral("TRespostaFront"));
    d.Campo("Variavel", &TRespostaFront::Variavel);
    d.Campo("Resposta", &TRespostaFront::Resposta);
}

void TDlgFrontend::DescreveJson(TDescricaoJson<TDlgFrontend> &d)
{
    d.Classe(QStringLiteral("DlgFrontend"), QStringLiteral("TDlgFrontend"));
    d.Campo("Interrupcao", &TDlgFrontend::Interrupcao);
    d.Campo("ListaDlgMsg", &TDlgFrontend::ListaDlgMsg);
    d.Campo("ErroProcesso", &TDlgFrontend::ErroProcesso);
    d.Campo("ListaRespFront", &TDlgFrontend::ListaRespFront);
    d.Campo("InformacoesComplementares", &TDlgFrontend::InformacoesComplementares);
}

// ---- dialog -------------------------------------------------------------------------

int TDlgMensagem::AddBotao(std::unique_ptr<TDlgBotao> NovoBotao)
{
    ListaDeBotoes.push_back(std::move(NovoBotao));
    // The index is the size after the append minus one, so a question's "Sim" gets 0 and its "Não"
    // gets 1.
    return static_cast<int>(ListaDeBotoes.size()) - 1;
}

void TDlgMensagem::LimparBotoes()
{
    ListaDeBotoes.clear();
}

void TDlgMensagem::Limpar()
{
    TextoDeConfirmacao.clear();
    // A new TDlgMensagem starts with FFuncao and UsuarioAprovador at 0, so a cleared dialog (-1)
    // is not the same as a fresh one.
    FFuncao = -1;
    UsuarioAprovador = -1;
    IdentificadorIcone = QLatin1Char(' ');
    LimparBotoes();
}

QString TDlgMensagem::ToJsonString() const
{
    // fromStdString reads the dumped text as UTF-8, which keeps accented texts such as "Não"
    // intact.
    return QString::fromStdString(ToJson().dump());
}

// ---- queue --------------------------------------------------------------------------

void TDlgFrontend::EnfileiraAviso(const QString &sPfMensagem, int iPfUsuario,
                                  TDlgFrontInterruptType oPfInterrupcao, int iPfFuncao,
                                  TObjetoJson *oPfInformacoesComplementares, int StatusCode)
{
    // The interruption is recorded before the dialog exists. Only the first one other than
    // itSemInterrupcao counts, so a later call cannot change it.
    AtualizarInterrupcao(oPfInterrupcao);
    auto dlg = std::make_unique<TDlgMensagem>();
    dlg->IdentificadorIcone = QLatin1Char('!');
    dlg->StatusCode = StatusCode;
    dlg->TextoDeConfirmacao = sPfMensagem;
    dlg->FFuncao = iPfFuncao;
    dlg->UsuarioAprovador = iPfUsuario;
    dlg->InformacoesComplementares = oPfInformacoesComplementares;
    // Warnings and abort notices get a single "Ok" button with icon 'V' and no answer variable.
    dlg->AddBotao(NovoBotao(QLatin1Char('V'), QStringLiteral("Ok")));
    AddDlgMensagem(std::move(dlg));
}

void TDlgFrontend::DialogoAviso(const QString &sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao,
                                int iPfFuncao, TObjetoJson *oPfInformacoesComplementares)
{
    EnfileiraAviso(sPfMensagem, iPfUsuario, oPfInterrupcao, iPfFuncao, oPfInformacoesComplementares, kStatusAviso);
}

void TDlgFrontend::DialogoAbortar(const QString &sPfMensagem, int iPfUsuario,
                                  TDlgFrontInterruptType oPfInterrupcao, int iPfFuncao,
                                  TObjetoJson *oPfInformacoesComplementares)
{
    EnfileiraAviso(sPfMensagem, iPfUsuario, oPfInterrupcao, iPfFuncao, oPfInformacoesComplementares,
                   kStatusAbortar);
}

void TDlgFrontend::DialogoConfirmacao(const QString &sPfMensagem, int iPfUsuario,
                                      TDlgFrontInterruptType oPfInterrupcao, int iPfFuncao,
                                      const QString &sPfVarResposta)
{
    AtualizarInterrupcao(oPfInterrupcao);
    auto dlg = std::make_unique<TDlgMensagem>();
    dlg->IdentificadorIcone = QLatin1Char('?');
    dlg->StatusCode = kStatusPergunta;
    dlg->TextoDeConfirmacao = sPfMensagem;
    dlg->FFuncao = iPfFuncao;
    dlg->UsuarioAprovador = iPfUsuario;
    dlg->VarResposta = sPfVarResposta;
    // The question's answer does not come back in these buttons: it arrives as a TRespostaFront
    // whose Variavel equals sPfVarResposta.
    dlg->AddBotao(NovoBotao(QLatin1Char('U'), QStringLiteral("Sim")));
    dlg->AddBotao(NovoBotao(QLatin1Char('D'), QStringLiteral("Não")));
    AddDlgMensagem(std::move(dlg));
}

int TDlgFrontend::AddDlgMensagem(std::unique_ptr<TDlgMensagem> NovoDlgMsg)
{
    ListaDlgMsg.push_back(std::move(NovoDlgMsg));
    return static_cast<int>(ListaDlgMsg.size()) - 1;
}

int TDlgFrontend::AddRespostaFront(std::unique_ptr<TRespostaFront> NovaResposta)
{
    ListaRespFront.push_back(std::move(NovaResposta));
    return static_cast<int>(ListaRespFront.size()) - 1;
}

void TDlgFrontend::AtualizarInterrupcao(TDlgFrontInterruptType NovaInterrupcao)
{
    // Worked case: itExit followed by itAbort leaves itExit with ErroProcesso true. Passing
    // itSemInterrupcao while none is recorded keeps ErroProcesso false.
    if (Interrupcao != itSemInterrupcao)
        return;
    Interrupcao = NovaInterrupcao;
    ErroProcesso = NovaInterrupcao != itSemInterrupcao;
}

QString TDlgFrontend::BuscarMensagem(int iPfInd) const
{
    // A null slot is refused as well, because AddDlgMensagem accepts an empty pointer. Index 3
    // with 2 messages raises an exception whose text includes both numbers.
    if (iPfInd < 0 || iPfInd >= TotalMsgs() || !ListaDlgMsg[iPfInd])
        throw rtl::Exception(rtl::Preenche(QStringLiteral("Índice de mensagem inválido: %1 (%2 mensagens)."),
                                           iPfInd, TotalMsgs()));
    return ListaDlgMsg[iPfInd]->TextoDeConfirmacao;
}

QString TDlgFrontend::BuscarResposta(const QString &Variavel) const
{
    QString resposta;
    // The loop does not stop at a match, so the last answer wins: 'S' then 'N' for the same
    // variable gives "N". Null entries are skipped, and a variable with no answer gives an empty
    // string.
    for (const auto &r : ListaRespFront)
        if (r && r->Variavel == Variavel)
            resposta = QString(r->Resposta);
    return resposta;
}

void TDlgFrontend::Limpar()
{
    // ListaRespFront and InformacoesComplementares are left untouched.
    Interrupcao = itSemInterrupcao;
    ErroProcesso = false;
    LimparListaDlgMsg();
}
