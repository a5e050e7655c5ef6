#pragma once
// One draw of a counter row: the number handed out and the advance of the
// row happen in one statement (UPDATE ... RETURNING on Firebird, OUTPUT on
// SQL Server, RETURNING INTO on Oracle, OLD TABLE on DB2), so two connections
// never take the same number; the statement of each kind is a member of its
// dialect (TDialetoBanco::AvancaContador). Used by the default TaviraGeral01 counters
// (GER_NUMERADOR by table and field) and by the invoice counters of the
// general server module.
//
// A missing row is created by the caller's insert; when a concurrent insert of
// the same key wins, the insert fails on the key and the draw goes back to the
// update. An update that meets a concurrent change (Firebird's update
// conflict, a lock conflict) is run again; a transaction the connection has
// open stays open, so the draw belongs to it.
#include "platform/data/DialetoBanco.h"

#include <QString>

#include <functional>

class TSQLConnection;

// The statement that advances a counter column by `Incremento` on the rows of
// `Condicao` (a text starting with " where") and answers the value it had
// before (the statement of the kind's dialect, DialetoBanco.h).
QString SQLAvancaContador(TTipoBanco Tipo, const QString &Tabela, const QString &Coluna,
                          qint64 Incremento, const QString &Condicao);

// The first row of a counter: the insert statement and the number it hands out.
struct TPrimeiroNumero
{
    QString Insercao;
    qint64 Numero = 0;
};

// Draws one number (see the unit comment). `Primeiro` is asked only when the
// counter has no row. Raises EDatabaseError on any other failure, and after
// 1000 conflicts in a row.
qint64 SorteiaContador(TSQLConnection &Conexao, TTipoBanco Tipo, const QString &Tabela,
                       const QString &Coluna, qint64 Incremento, const QString &Condicao,
                       const std::function<TPrimeiroNumero()> &Primeiro);
