#pragma once
// Unscrambling the database password kept scrambled in a file (UAplicacao
// reads that file while it loads its settings).

#include <QString>

#include <array>

// Tables of the scrambled password file. The writer of that file uses the
// same tables: the last character's position in Alfabeto1 (1-based) is the
// password length k (at most 40); Posicoes are the 40 marked positions (1 to
// 254, listed ascending), read from the highest down with a counter 40, 39,
// ... 1, a position contributing when k >= its counter; the character there
// has a rank r (1..94) in Alfabeto2 and stands for Caracteres[r - 1].
namespace EmbaralhamentoSenha {
extern const QString Alfabeto1;
extern const QString Alfabeto2;
extern const QString Caracteres;
extern const std::array<int, 40> Posicoes;
}
QString DesembaralhaTexto(const QString &Texto);
