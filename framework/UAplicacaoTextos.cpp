// The components show their own texts (grid, filter builder, date editors,
// printing, pop-up menus) in Portuguese: the session context installs the
// table of TextosComponentes while it is constructed, once per process.
#include "framework/UAplicacao.h"

#include "framework/TextosComponentes.h"

void TAplicacao::TraduzTextosFiltro()
{
    TextosComponentes::InstalaGrupo('A');  // filter operators and values
    TextosComponentes::InstalaGrupo('B');  // filter builder dialog
    TextosComponentes::InstalaGrupo('C');  // grid
    TraduzTextosImpressao();
    TextosComponentes::InstalaGrupo('I');  // words of the typed-date input
    TextosComponentes::InstalaGrupo('J');  // date editor buttons and messages
    // Date editors already created re-read their words and formats.
    TextosComponentes::NotificaFormatos();
    TextosComponentes::InstalaGrupo('K');  // editors' pop-up menu
}

void TAplicacao::TraduzTextosImpressao()
{
    TextosComponentes::InstalaGrupo('D');  // report file commands
    TextosComponentes::InstalaGrupo('E');  // printing system
    TextosComponentes::InstalaGrupo('F');  // check values
    TextosComponentes::InstalaGrupo('G');
    TextosComponentes::InstalaGrupo('H');  // chart view
}
