#pragma once
// Display masks and the company (CNPJ) and person (CPF) registration numbers:
// formatting, normalising and the CNPJ check digits. They keep no state.

#include <QString>

QString AplicaMascara(const QString &Texto, const QString &Mascara);
QString AplicaMascaraDireita(const QString &Texto, const QString &Mascara);
QString SomenteDigitos(const QString &Texto);     // removes ".", "-" and "/"
QString NormalizaCNPJ(const QString &Texto);
QString FormataCNPJ(const QString &Texto);
QString FormataCPF(const QString &Texto);
// Check digits of a CNPJ (after left padding with zeros to 14). The empty
// text and a text of one repeated character are refused.
bool ValidaCNPJ(const QString &Texto);
