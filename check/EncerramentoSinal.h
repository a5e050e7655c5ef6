#pragma once
// Ends the program in order when the system asks it to stop (SIGTERM, or
// SIGINT from the terminal that started it).
//
// The embedded Firebird engine installs its own handlers for these signals
// when the first database is attached; they only shut the engine down and
// leave the process running, so a desktop session's logout or a Ctrl+C in
// the terminal would hang it. Installed once the main form has connected,
// this routine takes the two signals back and turns them into a normal quit
// of the event loop, which closes the form and frees the modules (and with
// them the connection) as a user's close would.

#include <functional>

// Installs the handlers. `aoSinal` runs on the user-interface thread, from
// the event loop, after a signal arrived; by default it quits the
// application. Calling it again replaces the action.
void InstalaEncerramentoPorSinal(std::function<void()> aoSinal = {});
