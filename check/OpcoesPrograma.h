#pragma once
// The program's own command line, read by main(): "--help" (or "-h") prints
// the usage and ends before anything is built, so it needs no display; any
// argument Qt did not take as its own (-platform, -style...) is refused with
// the usage instead of opening the window. The program's settings come from
// its configuration files and the environment, not from the command line.

#include <cstdio>

// True when one of the arguments asks for the usage.
bool PedeAjuda(int argc, char *argv[]);

// Writes the usage to `saida`: what the program reads (meridan.ini beside
// the executable, named with its full path) and the settings of the
// environment a user meets first.
void EscreveUso(std::FILE *saida);

// Once the application has taken Qt's own options out of argv: with anything
// left, says what was not understood and writes the usage to standard error,
// and answers false (the program then ends with a failure status).
bool ArgumentosAceitos(int argc, char *argv[]);
