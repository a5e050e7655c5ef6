#pragma once
// The host side of the web question channel, for tests: a session context of
// the test's own, a clock whose one-second sleeps are instantaneous and
// counted (with an action at each, so the host can answer at a chosen
// sleep), a fixed question id, answers built like the host builds them, and
// a host on its own thread that answers the question it finds and stops.
#include "framework/UAplicacao.h"
#include "framework/UAplicacaoWeb.h"
#include "platform/rtl/Clock.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace hostweb {

class RelogioHost : public rtl::IClock
{
public:
    // Run at every sleep with its number (1 for the first).
    std::function<void(int sono)> AoDormir;
    // Sleeps also yield the processor briefly (a host on another thread).
    bool cede = false;

    int Sonos() const { return m_sonos.load(); }
    int MilissegundosDormidos() const { return m_ms.load(); }

    TDateTime Now() override { return 45000.0; }
    void Sleep(int milliseconds) override
    {
        const int n = ++m_sonos;
        m_ms += milliseconds;
        if (AoDormir)
            AoDormir(n);
        if (cede)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    quint64 TickCount() override { return quint64(m_ms.load()); }

private:
    std::atomic<int> m_sonos{0};
    std::atomic<int> m_ms{0};
};

// The session context, the clock and the id of the next question, for one
// test; everything in force before is put back.
class CanalWeb
{
public:
    explicit CanalWeb(int idSorteado = 4711)
        : relogio(std::make_shared<RelogioHost>()), m_uso(relogio), m_anterior(Aplicacao)
    {
        Aplicacao = &aplicacao;
        SorteiaId(idSorteado);
    }
    ~CanalWeb()
    {
        rtl::SetRandomGenerator(nullptr);
        Aplicacao = m_anterior;
    }
    CanalWeb(const CanalWeb &) = delete;
    CanalWeb &operator=(const CanalWeb &) = delete;

    // The next questions draw this id.
    static void SorteiaId(int id)
    {
        rtl::SetRandomGenerator(std::make_shared<rtl::SequenceRandom>(std::vector<double>{(id + 0.5) / 99999.0}));
    }

    TAplicacao aplicacao;
    std::shared_ptr<RelogioHost> relogio;

private:
    rtl::ScopedClock m_uso;
    TAplicacao *m_anterior;
};

inline std::shared_ptr<TMensagemWebConfirmacao> Resposta(double id, int tipo, int resposta)
{
    auto r = std::make_shared<TMensagemWebConfirmacao>();
    r->Setid(id);
    r->SetTipo(tipo);
    r->SetResposta(resposta);
    return r;
}

// A host on its own thread: waits for a question in RetornoCallback, takes
// it (empties RetornoCallback), and places the answer `responde` builds from
// the question's JSON. Gives up by itself after about ten seconds.
class HostEmThread
{
public:
    using TResponde = std::function<std::shared_ptr<TMensagemWebConfirmacao>(const ISuperObject &pergunta)>;

    HostEmThread(TAplicacao &app, TResponde responde)
        : m_thread([&app, responde = std::move(responde), this] {
              for (int i = 0; i < 10000 && !respondeu; ++i) {
                  const QString texto = app.RetornoCallback();
                  if (!texto.isEmpty()) {
                      app.SetRetornoCallback(QString());
                      app.SetMensagemWebConfirmacao(responde(ISuperObject::parse(texto.toStdString())));
                      respondeu = true;
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~HostEmThread()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    void Espera()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    std::atomic<bool> respondeu{false};

private:
    std::thread m_thread;
};

} // namespace hostweb
