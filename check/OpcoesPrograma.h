#pragma once
// The program's own command line, read by main() before the application
// object exists, so that nothing here needs a display: "--help" (or "-h")
// prints the usage and ends; an argument that is neither the program's nor
// one of Qt's own options (-platform offscreen, -style fusion...) is refused
// with the usage and status 2, also where no display could be opened. The
// program's settings come from its configuration files and the environment,
// not from the command line.

#include <cstdio>
#include <string>

struct TLeituraArgumentos
{
    enum class TAcao { Seguir, Ajuda, Recusar };
    TAcao Acao = TAcao::Seguir;
    // Refused: the argument, and whether it is a Qt option given without its
    // value (the last argument).
    std::string Recusado;
    bool FaltaValor = false;
};

// Reads argv[1..argc-1] without changing it. Qt's options are known with
// their values (a value is never read as an option: "-style --help" names a
// style), written with one or two dashes as Qt takes them. A request for the
// usage anywhere wins over a refusal; otherwise the first argument that is
// not understood is refused.
TLeituraArgumentos LeArgumentos(int argc, char *argv[]);

// Writes the usage to `saida`: what the program reads (meridan.ini beside
// the executable, named with its full path) and the settings of the
// environment a user meets first.
void EscreveUso(std::FILE *saida);

// Says on standard error what was refused, then the usage.
void EscreveRecusa(const TLeituraArgumentos &leitura);

// Once the application has taken Qt's own options out of argv: with anything
// left (an option of another platform than the one in use, such as -display
// off X11), says what was not understood and writes the usage to standard
// error, and answers false (the program then ends with status 2).
bool ArgumentosAceitos(int argc, char *argv[]);
