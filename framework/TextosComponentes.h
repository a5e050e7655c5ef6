#pragma once
// Texts of the interface components (grid, filter builder, date editors,
// printing and export, editors' pop-up menu).
//
// Every text a component shows of its own is a "resource text": it has a
// fixed identifier and an English default, and the components ask for it at
// the moment they show it. The session context replaces the defaults by the
// Portuguese texts of TabelaTextosComponentes() while it is constructed, so a
// component never holds a text of its own.
//
// Identifier of a resource text: the group letter, ":" and the English default
// (line breaks as "\r\n"), e.g. "C:<No data to display>". Several resource
// texts of one group share their English default (the printing system has
// three "Center"); the second and later of them get "#2", "#3"... after the
// default, in table order: "E:Center#2".
//
// Groups: A filter operators and values, B filter builder dialog, C grid,
// D report file commands, E printing system, F and G check values, H chart
// view, I words of the typed-date input, J date editor buttons and messages,
// K editors' pop-up menu.
//
// Everything here is used on the user-interface thread only.

#include <QString>
#include <QStringView>

#include <functional>
#include <span>

struct TTextoComponente
{
    char Grupo;           // 'A' to 'K'
    const char *Padrao;   // English default (UTF-8), also the key within the group
    const char *Portugues;  // text that replaces it (UTF-8; may be empty)
};

// The Portuguese table, in installation order (976 rows).
std::span<const TTextoComponente> TabelaTextosComponentes();

// Identifier of row `indice` of the table (see above).
QString IdTextoComponente(std::size_t indice);
// Identifier built from its parts; `ocorrencia` counts from 1 within the group.
QString IdTextoComponente(char grupo, QStringView padrao, int ocorrencia = 1);

namespace TextosComponentes {

// Text in force for a resource text: the replacement installed last, else its
// English default. An identifier that is no resource text gives an empty text.
QString Texto(QStringView id);
QString Texto(char grupo, QStringView padrao, int ocorrencia = 1);

// Replaces the text of a resource text; a later replacement of the same one
// overwrites an earlier one. Returns false for an unknown identifier.
bool DefineTexto(QStringView id, const QString &texto);

// Installs every row of one group of the table (what the session context does
// while it is constructed).
void InstalaGrupo(char grupo);

// Goes back to the English defaults (for tests).
void RestauraPadroes();

// Date editors already created re-read their words when the formats change:
// they register here, and NotificaFormatos() (called once the date words are
// installed) tells each of them.
int RegistraOuvinteFormatos(std::function<void()> ouvinte);
void RemoveOuvinteFormatos(int id);
void NotificaFormatos();

}  // namespace TextosComponentes
