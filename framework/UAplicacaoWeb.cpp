#include "framework/UAplicacaoWeb.h"

#include "framework/BrevikUtilsLog.h"
#include "framework/BrevikUtilsMensagem.h"
#include "framework/UAplicacao.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"

#include <QObject>
#include <QMetaObject>
#include <QTimer>  // complete for the serializer, which asks what a member points to

namespace {

// The wait for the host sleeps this long between looks at the answer.
constexpr int kIntervaloEspera = 1000;
// VerificaCallBack gives the host this many intervals to take a question.
constexpr int kEsperasCallBack = 30;
// The time the question that shows a form and the record selection carry;
// the front end may read it, nothing here enforces it.
constexpr int kTempoForm = 90000;
constexpr int kTempoSelRegistro = 900000;

// A failure while looking at the answer must not end the wait (the host may
// still answer); it goes to the diagnostic log instead.
void RegistraFalhaLeitura(const std::exception_ptr &e)
{
    try {
        GravaLinhaArquivo(QStringLiteral("logeis.txt"),
                          QStringLiteral("Falha ao ler a resposta da web: ") + MensagemExcecao(e));
    } catch (...) {
        // The log itself failed: the wait goes on all the same.
    }
}

} // namespace

// ---- record of the classes ----------------------------------------------------

void TResultadoSelRegistro::DescreveJson(TDescricaoJson<TResultadoSelRegistro> &d)
{
    d.Classe(QStringLiteral("UAplicacao"), QStringLiteral("TResultadoSelRegistro"));
    d.Campo("FlistaSelecionados", &TResultadoSelRegistro::FlistaSelecionados);
    d.Campo("FRetorno", &TResultadoSelRegistro::FRetorno);
    d.Campo("FdescSelecionados", &TResultadoSelRegistro::FdescSelecionados);
    d.Campo("FSelecionados", &TResultadoSelRegistro::FSelecionados);
}

void TMensagemWebConfirmacao::DescreveJson(TDescricaoJson<TMensagemWebConfirmacao> &d)
{
    d.Classe(QStringLiteral("UAplicacao"), QStringLiteral("TMensagemWebConfirmacao"));
    d.Campo("FResposta", &TMensagemWebConfirmacao::FResposta);
    d.Campo("Fid", &TMensagemWebConfirmacao::Fid);
    d.Campo("FObservacao", &TMensagemWebConfirmacao::FObservacao);
    d.Campo("FTipo", &TMensagemWebConfirmacao::FTipo);
    d.Campo("FResultadoSelRegistro", &TMensagemWebConfirmacao::FResultadoSelRegistro);
}

void TMensagemWebPergunta::DescreveJson(TDescricaoJson<TMensagemWebPergunta> &d)
{
    d.Classe(QStringLiteral("UAplicacao"), QStringLiteral("TMensagemWebPergunta"));
    d.Campo("Timer", &TMensagemWebPergunta::Timer);
    d.Campo("WebRespondeu", &TMensagemWebPergunta::WebRespondeu);
    d.Campo("id", &TMensagemWebPergunta::id);
    d.Campo("tipo", &TMensagemWebPergunta::tipo);
    d.Campo("mensagem", &TMensagemWebPergunta::mensagem);
    d.Campo("nomeComponente", &TMensagemWebPergunta::nomeComponente);
    d.Campo("tempoEmSegundo", &TMensagemWebPergunta::tempoEmSegundo);
    d.Campo("dadosSelRegistro", &TMensagemWebPergunta::dadosSelRegistro);
}

// ---- question -----------------------------------------------------------------

TMensagemWebPergunta::TMensagemWebPergunta(int pTempoMilissegundo, TTiposMensagemPerguntas ptipo)
    : id(rtl::Random(99999)), tipo(ptipo)
{
    WebRespondeu = false;
    CriaTimer(pTempoMilissegundo);
}

TMensagemWebPergunta::~TMensagemWebPergunta() = default;

void TMensagemWebPergunta::CriaTimer(int) {}

void TMensagemWebPergunta::VerificaResposta(QObject *)
{
    WebRespondeu = false;
}

int TMensagemWebPergunta::Resposta()
{
    int resultado = 1;
    while (!WebRespondeu) {
        try {
            // A copy of the shared answer: the host may replace it meanwhile,
            // and this one stays alive while it is read.
            const std::shared_ptr<TMensagemWebConfirmacao> resposta =
                Aplicacao ? Aplicacao->MensagemWebConfirmacao() : nullptr;
            if (resposta && resposta->id() == id) {
                WebRespondeu = true;
                resultado = resposta->Resposta();
                // A record selection's answer stays for the caller to read
                // its result.
                if (resposta->Tipo() != TipoRespostaSelRegistro)
                    Aplicacao->RetiraMensagemWebConfirmacao(resposta.get());
            }
        } catch (...) {
            RegistraFalhaLeitura(std::current_exception());
        }
        rtl::Sleep(kIntervaloEspera);
    }
    return resultado;
}

// ---- questions of the modules ----------------------------------------------------

int ShowModalWeb(const QObject *pDataModule)
{
    auto pergunta = std::make_shared<TMensagemWebPergunta>(kTempoForm, ttForm);
    if (pDataModule)
        pergunta->nomeComponente = QString::fromLatin1(pDataModule->metaObject()->className());
    Aplicacao->SetMensagemPergunta(pergunta);
    Aplicacao->SetRetornoCallback(QString::fromStdString(pergunta->ToJson().dump()));

    const int pilha = Aplicacao->ZeraPilhaCallback();
    const int resultado = pergunta->Resposta();
    Aplicacao->SetPilhaCallback(pilha);
    return resultado;
}

QString TAplicacao::ExecutaSelRegistro(TObjetoJson *pParametrosSelRegistro)
{
    auto pergunta = std::make_shared<TMensagemWebPergunta>(kTempoSelRegistro, ttSelecionaRegistro);
    pergunta->dadosSelRegistro = pParametrosSelRegistro;
    SetMensagemPergunta(pergunta);
    SetRetornoCallback(QString::fromStdString(pergunta->ToJson().dump()));

    pergunta->Resposta();

    // An answer without a result (or one taken away meanwhile) reads as a
    // selection the user did not confirm.
    const std::shared_ptr<TMensagemWebConfirmacao> resposta = MensagemWebConfirmacao();
    const TResultadoSelRegistro vazio;
    const TResultadoSelRegistro *resultado =
        resposta && resposta->id() == pergunta->id && resposta->ResultadoSelRegistro()
            ? resposta->ResultadoSelRegistro()
            : &vazio;
    const QString texto = QString::fromStdString(resultado->ToJson().dump());

    if (resposta)
        RetiraMensagemWebConfirmacao(resposta.get());
    {
        // Only this question is let go; one placed meanwhile by another
        // caller stays.
        const std::lock_guard guarda(mPvCanalWeb);
        if (fMensagemPergunta == pergunta)
            fMensagemPergunta.reset();
    }
    return texto;
}

void TAplicacao::VerificaCallBack()
{
    for (int esperas = 0; esperas < kEsperasCallBack; ++esperas) {
        rtl::Sleep(kIntervaloEspera);
        if (RetornoCallback().isEmpty())
            return;
    }
}

// ---- the channel's properties ---------------------------------------------------

QString TAplicacao::RetornoCallback() const
{
    const std::lock_guard guarda(mPvCanalWeb);
    return fRetornoCallback;
}

void TAplicacao::SetRetornoCallback(const QString &valor)
{
    const std::lock_guard guarda(mPvCanalWeb);
    fRetornoCallback = valor;
}

int TAplicacao::PilhaCallback() const
{
    const std::lock_guard guarda(mPvCanalWeb);
    return fPilhaCallback;
}

void TAplicacao::SetPilhaCallback(int valor)
{
    const std::lock_guard guarda(mPvCanalWeb);
    fPilhaCallback = valor;
}

int TAplicacao::ZeraPilhaCallback()
{
    const std::lock_guard guarda(mPvCanalWeb);
    const int contados = fPilhaCallback > 0 ? fPilhaCallback : 0;
    fPilhaCallback = 0;
    return contados;
}

std::shared_ptr<TMensagemWebPergunta> TAplicacao::MensagemPergunta() const
{
    const std::lock_guard guarda(mPvCanalWeb);
    return fMensagemPergunta;
}

void TAplicacao::SetMensagemPergunta(std::shared_ptr<TMensagemWebPergunta> valor)
{
    std::shared_ptr<TMensagemWebPergunta> anterior;
    {
        const std::lock_guard guarda(mPvCanalWeb);
        anterior = std::exchange(fMensagemPergunta, std::move(valor));
    }
    // The replaced question is let go outside the lock.
}

std::shared_ptr<TMensagemWebConfirmacao> TAplicacao::MensagemWebConfirmacao() const
{
    const std::lock_guard guarda(mPvCanalWeb);
    return fMensagemWebConfirmacao;
}

void TAplicacao::SetMensagemWebConfirmacao(std::shared_ptr<TMensagemWebConfirmacao> valor)
{
    std::shared_ptr<TMensagemWebConfirmacao> anterior;
    {
        const std::lock_guard guarda(mPvCanalWeb);
        anterior = std::exchange(fMensagemWebConfirmacao, std::move(valor));
    }
}

bool TAplicacao::RetiraMensagemWebConfirmacao(const TMensagemWebConfirmacao *lida)
{
    std::shared_ptr<TMensagemWebConfirmacao> anterior;
    const std::lock_guard guarda(mPvCanalWeb);
    if (!lida || fMensagemWebConfirmacao.get() != lida)
        return false;
    anterior = std::move(fMensagemWebConfirmacao);
    return true;
}

// ---- message dialog -----------------------------------------------------------------

int ExibeMensagem(const QString &Msg, ui::TMsgDlgType DlgType, ui::TMsgDlgButtons Buttons, int)
{
    const int resultado = MensagemTraduzida(Msg, DlgType, Buttons);
    if (Aplicacao)
        Aplicacao->SetMensagemWebService(Msg);
    return resultado;
}
