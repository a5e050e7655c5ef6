#pragma once
// Application.Terminate of the program: asks the event loop to end and
// returns at once. Start-up code that asks for it goes on to its end; the
// quit takes effect once the event loop runs (an event queued now), so the
// program ends without the main form ever being used.
//
// Terminated() tells whether a quit was asked (Application.Terminated); tests
// read it, and may replace the action that quits (SetAcaoTerminar) so that a
// quit asked inside a test never ends the test program's own event loops.
#include <functional>

void ApplicationTerminate();
bool ApplicationTerminated();
// Forgets an earlier request (tests).
void ReiniciaTerminacao();
// Replaces the action run once the event loop runs; an empty function puts
// the default (QCoreApplication::quit) back.
void SetAcaoTerminar(std::function<void()> acao);
