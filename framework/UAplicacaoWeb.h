#pragma once
// The question-and-answer channel between the shared modules and the host
// that embeds them for the DMS web front end, and the Portuguese message
// dialog whose text the channel also keeps.
//
// A module that needs the user (a form to show, records to pick) writes a
// question as JSON into the session context (RetornoCallback, with the
// object in MensagemPergunta) and waits, one sleep of a second at a time,
// until the host places the answer with the question's id into
// MensagemWebConfirmacao. The wait has no time-out: the front end may keep
// the user as long as it likes. The host works on its own thread; the four
// channel properties of TAplicacao are read and written under one lock, and
// the question and the answer are shared objects, so neither side frees what
// the other still reads.
//
// Callers: the ShowModalKovra of the data modules (TdmConexaoServer, TdmGeral,
// TdmGeralServer, TdmGeralBD, TdmGeralBDServer), the record selection of the
// record picker, and the message callbacks (ExibeMensagem).
#include "framework/superobject.h"
#include "platform/ui/Dialogs.h"

#include <QString>

#include <memory>

class QObject;
class QTimer;

// Question kinds (ordinals 0 to 9); this program asks ttSelecionaRegistro and
// ttForm only.
enum TTiposMensagemPerguntas {
    ttPergunta,
    ttInformacao,
    ttAlerta,
    ttErro,
    ttInputBox,
    ttSelecionaRegistro,
    ttPanelForm,
    ttRelatorio,
    ttForm,
    ttDocumentoWord
};

// The answer kind that leaves the answer in place for the caller to read its
// record-selection result.
inline constexpr int TipoRespostaSelRegistro = ttSelecionaRegistro;

// The outcome of a record selection, as the front end writes it.
class TResultadoSelRegistro
{
public:
    static void DescreveJson(TDescricaoJson<TResultadoSelRegistro> &d);
    DMS_METODOS_JSON(TResultadoSelRegistro)

    QString listaSelecionados() const { return FlistaSelecionados; }
    void SetlistaSelecionados(const QString &Value) { FlistaSelecionados = Value; }
    bool retorno() const { return FRetorno; }
    void Setretorno(bool Value) { FRetorno = Value; }
    QString descSelecionados() const { return FdescSelecionados; }
    void SetdescSelecionados(const QString &Value) { FdescSelecionados = Value; }
    QString selecionados() const { return FSelecionados; }
    void Setselecionados(const QString &Value) { FSelecionados = Value; }

protected:
    QString FlistaSelecionados;
    bool FRetorno = false;
    QString FdescSelecionados;
    QString FSelecionados;
};

// The host's answer to a question. The host fills it (also from JSON with
// FromJson) before placing it; once placed it is only read.
class TMensagemWebConfirmacao
{
public:
    static void DescreveJson(TDescricaoJson<TMensagemWebConfirmacao> &d);
    DMS_METODOS_JSON(TMensagemWebConfirmacao)

    int Resposta() const { return FResposta; }
    void SetResposta(int Value) { FResposta = Value; }
    double id() const { return Fid; }
    void Setid(double Value) { Fid = Value; }
    QString Observacao() const { return FObservacao; }
    void SetObservacao(const QString &Value) { FObservacao = Value; }
    int Tipo() const { return FTipo; }
    void SetTipo(int Value) { FTipo = Value; }
    // Owned by the answer; null when the host sent none.
    TResultadoSelRegistro *ResultadoSelRegistro() const { return FResultadoSelRegistro.get(); }
    void SetResultadoSelRegistro(std::unique_ptr<TResultadoSelRegistro> Value)
    {
        FResultadoSelRegistro = std::move(Value);
    }

private:
    int FResposta = 0;
    double Fid = 0;
    QString FObservacao;
    int FTipo = 0;
    std::unique_ptr<TResultadoSelRegistro> FResultadoSelRegistro;
};

// A question to the host. Its JSON is the text the host reads from
// RetornoCallback: every field below in this order, Timer as null. The host
// reads that text, not the object: the waiting thread writes WebRespondeu.
class TMensagemWebPergunta
{
public:
    // A new question of the kind; id is drawn from the process's random
    // source (a whole number 0 to 99998).
    TMensagemWebPergunta(int pTempoMilissegundo, TTiposMensagemPerguntas ptipo);
    ~TMensagemWebPergunta();
    TMensagemWebPergunta(const TMensagemWebPergunta &) = delete;
    TMensagemWebPergunta &operator=(const TMensagemWebPergunta &) = delete;

    static void DescreveJson(TDescricaoJson<TMensagemWebPergunta> &d);
    DMS_METODOS_JSON(TMensagemWebPergunta)

    // Kept for the shape of the class: the time given at creation is not
    // enforced, so nothing is created.
    void CriaTimer(int pTempoMilissegundo);
    // Waits for the host's answer to this question and answers its Resposta.
    // Looks at MensagemWebConfirmacao, then sleeps a second, until an answer
    // with this question's id is seen (so the answer returns one sleep after
    // it was seen). Answers to other ids are left where they are. The answer
    // is then cleared from the session context unless its Tipo is a record
    // selection's (5), which the caller still reads. A failure while looking
    // is written to logeis.txt and the wait goes on. No time-out.
    int Resposta();
    // Timer-event shape: marks the question unanswered. Nothing attaches it.
    void VerificaResposta(QObject *Sender);

    double id = 0;
    TTiposMensagemPerguntas tipo = ttPergunta;
    // Not filled by this program.
    QString mensagem;
    // For a form question: the class name of the data module that asks.
    QString nomeComponente;
    // Not filled by this program.
    int tempoEmSegundo = 0;
    // The record-selection parameters (TPropriedadesSelResgistro of
    // components/), known here by their serializer base; referenced, not
    // owned.
    TObjetoJson *dadosSelRegistro = nullptr;

private:
    QTimer *Timer = nullptr;
    bool WebRespondeu = false;
};

// Asks the host to show the form of the data module that asks (its class
// name goes in nomeComponente) and answers the answer's Resposta. The
// question stays in MensagemPergunta; PilhaCallback reads 0 during the wait
// and gets its earlier count (0 for a negative one) back afterwards.
int ShowModalWeb(const QObject *pDataModule);

// The message box with Portuguese captions ("Confirmação", "Aviso", "Erro",
// "Informação"; "&Sim" to "A&juda"), through the dialog service; the text is
// then kept in the session context's MensagemWebService. HelpCtx is not used.
int ExibeMensagem(const QString &Msg, ui::TMsgDlgType DlgType, ui::TMsgDlgButtons Buttons, int HelpCtx = 0);
