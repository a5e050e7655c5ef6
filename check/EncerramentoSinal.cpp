/*
 * Turns SIGTERM and SIGINT into an action run by the event loop through a pipe. The handler writes
 * one byte, and a socket notifier on the read end drains the pipe and runs the stored action. The
 * signals stay blocked until the handlers are in place.
 */
#include "check/EncerramentoSinal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
std::function<void()> g_acao;

// Only async-signal-safe work here: one byte into the pipe.
void AoReceberSinal(int)
{
    const char b = 1;
    if (g_pipe[1] >= 0) {
        const ssize_t r = ::write(g_pipe[1], &b, 1);
        (void)r;
    }
}

sigset_t SinaisDeEncerramento()
{
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGTERM);
    sigaddset(&s, SIGINT);
    return s;
}

} // namespace

void RetemSinaisDeEncerramento()
{
    const sigset_t s = SinaisDeEncerramento();
    pthread_sigmask(SIG_BLOCK, &s, nullptr);
}

void InstalaEncerramentoPorSinal(std::function<void()> aoSinal)
{
    g_acao = aoSinal ? std::move(aoSinal) : [] { QCoreApplication::quit(); };
    // The pipe and the notifier are made only once; a later call only replaces the action and
    // reinstalls the handlers. If pipe2 fails, the function returns early, leaving the signals
    // blocked and no handler installed.
    if (g_pipe[0] < 0) {
        if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        auto *notificador = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notificador, &QSocketNotifier::activated, notificador, [] {
            char buf[16];
            // The read end is non-blocking, so this loop empties the pipe and stops. Several
            // signals queued together run the action once.
            while (::read(g_pipe[0], buf, sizeof buf) > 0) {
            }
            if (g_acao)
                g_acao();
        });
    }
    struct sigaction sa = {};
    sa.sa_handler = AoReceberSinal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // A signal held back during start-up is delivered now, to the handler
    // just installed.
    const sigset_t s = SinaisDeEncerramento();
    pthread_sigmask(SIG_UNBLOCK, &s, nullptr);
}
