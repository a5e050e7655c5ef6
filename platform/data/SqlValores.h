#pragma once
// A statement with "?" markers and the values bound to them, written as one
// text with the values in place, the way the connection's trace shows it: the
// SQL monitor shows what was run with what, and the text runs by itself (the
// benchmarks replay it). Literals in Firebird's syntax: numbers with a point,
// texts quoted with their quotes doubled, dates 'yyyy-mm-dd', moments
// 'yyyy-mm-dd hh:mm:ss.zzz', bytes x'..', null. A "?" inside a literal, a
// quoted name or a comment is text and stays; markers without a value stay.
#include <QString>
#include <QVariantList>

QString TextoComValores(const QString &Comando, const QVariantList &Valores);

// One value as a literal of that syntax.
QString LiteralSql(const QVariant &Valor);
