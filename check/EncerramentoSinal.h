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

// Holds the two signals back (blocked) until InstalaEncerramentoPorSinal
// runs. Called first thing in main: a signal sent while the program starts
// (the client library puts its own handler in place on the first attachment,
// and a server may take seconds to answer) then waits and ends the program
// once its event loop runs, instead of reaching the library's handler, which
// would only shut the connection down. Threads started meanwhile (the
// library's, Qt's) keep the signals blocked, so they are delivered to the
// user-interface thread.
void RetemSinaisDeEncerramento();

// Installs the handlers and lets held signals through. `aoSinal` runs on the
// user-interface thread, from the event loop, after a signal arrived; by
// default it quits the application. Calling it again replaces the action.
void InstalaEncerramentoPorSinal(std::function<void()> aoSinal = {});
