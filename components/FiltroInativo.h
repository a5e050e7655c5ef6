// The inactive filter of lookup statements: records flagged as inactive for
// consultation (column INATIVO_CONSULTAS = 'S') are left out of the lists of
// the record search dialog (FindRegistro.h) and of the record picker
// (EditSelRegistro.h). Both rewrite the statement through AdicionaFiltroInativo;
// their differences are options. Whether the current screen asks for the
// filter is each caller's own check.
//
// The statement is split at its first WHERE (else before its GROUP or ORDER
// clause), each table of its FROM list is probed for the column, and every
// table that has it adds "coalesce(<alias>.INATIVO_CONSULTAS,'N') <> 'S')".
// The rewritten statement is in upper case outside its single-quoted literals
// (literals keep their case, so "where TIPO = 'a'" still finds 'a'); a WHERE
// condition with an OR outside parentheses is put in parentheses before the
// filter is joined to it, so the filter holds for every branch.
//
// Statements with JOIN, and a probe for a kind with no catalogue query (DB2,
// or a text naming no kind): no term is added for such tables.
#pragma once

#include "platform/data/DialetoBanco.h"

#include <QString>
#include <QVector>
#include <functional>

struct TOpcoesFiltroInativo
{
    // Tables probed at most (0 = every table of the list).
    int MaximoTabelas = 20;
    // A UNION in the table list: the list goes on after the next FROM.
    bool UnionContinuaNoFrom = true;
};

// One table of the FROM list and its alias (empty when none).
struct TTabelaComando
{
    QString Tabela;
    QString Apelido;
    bool operator==(const TTabelaComando &) const = default;
};

// Runs a probe statement; true when it returned a row. Database errors are
// thrown to the caller of AdicionaFiltroInativo.
using TSondaColuna = std::function<bool(const QString &Comando)>;

namespace filtroinativo {

// The text in upper case outside its single-quoted literals ('' inside a
// literal is a quote of the literal).
QString MaiusculasForaDeLiterais(const QString &Texto);
// Position of the first `Palavra` outside single-quoted literals; -1 when none.
int PosicaoForaDeLiterais(const QString &Texto, const QString &Palavra, int Inicio = 0);
// The tables of a FROM list (the text between FROM and WHERE, GROUP or ORDER).
QVector<TTabelaComando> TabelasDaLista(const QString &Lista, const TOpcoesFiltroInativo &Opcoes);
// The database kind a kind text or a driver name stands for: "Firebird",
// "DevartInterBase" and "INTERBASE" are Firebird; "ORACLE" and "DevartOracle"
// Oracle; "MSSQL", "SQLSERVER" and "DevartSQLServer" SQL Server; "DB2" DB2.
TTipoBanco TipoBancoDaSonda(const QString &BancoDados);

} // namespace filtroinativo

// The statement with the inactive filter added (see above). `BancoDados` is a
// kind text or a driver name; the probes run through `Sonda`.
QString AdicionaFiltroInativo(const QString &Comando, const QString &BancoDados,
                              const TOpcoesFiltroInativo &Opcoes, const TSondaColuna &Sonda);
