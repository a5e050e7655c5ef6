/*
 * Recovers the database password from its scrambled text, using the tables declared in the header.
 * The result depends only on the argument and the constant tables, so the function keeps no state
 * between calls.
 */
#include "framework/BrevikUtilsSenha.h"


namespace EmbaralhamentoSenha {
const QString Alfabeto1 = QStringLiteral("6wrezTIsKC2W9xY7JtNSbOVQognlkZy3uq0iPEdU");
const QString Alfabeto2 = QStringLiteral(
    ",\"1@d*q5?e$_`0rhJFj|m:KXz~B]A82lN}u+iZo/ERnTf6{(M4HUIDOv!7-y3xSPQ&[CGp.>w^s<\\t'Y;gbV9=c)kW%#aL");
const QString Caracteres = QStringLiteral(
    "4qKth^Z#TQ9N[,yvj|2-X8!`FMBLUJHWbu;7Elf~5w+}D%Ix.@A&/P'V\\=_\"<>?dmz6oi3*$:sCear0g1]nOpGR(Sck{)Y");
const std::array<int, 40> Posicoes = {4,   8,   9,   11,  18,  34,  41,  48,  51,  53,
                                      54,  72,  75,  85,  89,  97,  98,  105, 108, 116,
                                      119, 124, 127, 131, 148, 151, 163, 178, 189, 190,
                                      196, 207, 215, 224, 226, 227, 228, 235, 241, 247};
} // namespace EmbaralhamentoSenha

QString DesembaralhaTexto(const QString &Texto)
{
    using namespace EmbaralhamentoSenha;
    if (Texto.isEmpty())
        return QString();
    // A last character missing from Alfabeto1 makes indexOf return -1, so k is 0, no position
    // passes and the result is empty.
    const qsizetype k = Alfabeto1.indexOf(Texto.back()) + 1;
    QString senha;
    int contador = static_cast<int>(Posicoes.size());
    for (auto it = Posicoes.rbegin(); it != Posicoes.rend(); ++it, --contador) {
        // A marked position past the end of a short text is skipped, and the counter still moves
        // on.
        if (k < contador || *it > Texto.size())
            continue;
        const qsizetype r = Alfabeto2.indexOf(Texto[*it - 1]);
        // A character missing from Alfabeto2 adds nothing, so the password comes out one character
        // shorter.
        if (r >= 0)
            senha += Caracteres[r];
    }
    return senha;
}
