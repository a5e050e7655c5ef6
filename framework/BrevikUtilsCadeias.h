#pragma once
// Plain text routines of BrevikUtils: trimming, replacing, splitting, fields
// between separators, accents, week-day names, booleans as text. They keep no
// state.

#include "platform/rtl/DateTime.h"

#include <QChar>
#include <QString>
#include <QStringList>

// Trims; drops a leading and a trailing ","; trims again.
QString RemoveVirgulasExtremas(const QString &Texto);
// Replaces every non-overlapping occurrence (case-sensitive, left to right).
void SubstituiTexto(const QString &Procurado, const QString &Novo, QString &Texto);
QString BooleanoParaTexto(bool Valor);            // "True" / "False"
bool TextoParaBooleano(const QString &Texto);     // true only for "True"
QString ValorOuMenosUm(const QString &Texto);     // "-1" for a blank text
// Parts between separators; a trailing separator adds no empty part. The
// second argument is not used (kept for the callers' signature).
QStringList QuebraTexto(const QString &Texto, const QString &Texto2, const QString &Separador);
// The Posicao-th field (from 1) between separator characters; "" when none.
QString ExtraiCampo(const QString &Texto, int Posicao, QChar Separador);
int QuantidadeCampos(const QString &Texto, const QString &Caractere);
QString RemoveEspacosDuplos(const QString &Texto, bool Trim);
QString RemoveAcentos(const QString &Texto);
// Idioma 1: Portuguese names, 2: Spanish names, other: "".
QString NomeDiaSemana(int Idioma, TDateTime Data);
bool MarcaConfere(const QString &Marca, bool ConsideraFiat);
