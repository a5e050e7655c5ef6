#pragma once
// SQL dialect adapter and the parts price-column rewrite.
//
// Every statement of the DMS is written once, in the Oracle/Firebird dialect.
// Before a server dataset opens it, the statement passes through
// AdaptaSQLBanco: the four price columns of PEC_ITEM_ESTOQUE are replaced by
// the dealership's price-table price (every database kind), and for SQL Server
// the dialect is translated by plain text rewriting. The routines never parse
// the statement as a grammar and never touch the database: they are pure
// functions of their arguments, safe on any thread.

#include <QString>

// The statement to run for the database kind PBancoDados ("ORACLE",
// "SQLSERVER", "INTERBASE" or "DB2", any case). PRevenda is the dealership
// whose price tables the price rewrite reads; PForcaPreco lets the price
// rewrite run on a statement that holds ":" parameters.
QString AdaptaSQLBanco(const QString &PSQL, const QString &PBancoDados, int PRevenda, bool PForcaPreco);

// Replaces each reference to PRECO_PUBLICO_ATUAL, PRECO_GARANTIA,
// PRECO_ALTERNATIVO and PRECO_A_VISTA of PEC_ITEM_ESTOQUE by a sub-select that
// reads the price of the dealership's price table and falls back to the
// column itself. Returns PSQL unchanged when the rewrite does not apply.
QString SubstituiColunasPreco(const QString &PSQL, int PRevenda, bool PForcaPreco);

// The replacement expression for one price column: PColuna is the column,
// PAlias the alias of PEC_ITEM_ESTOQUE in the statement (empty: the table
// name qualifies the columns).
QString MontaSubSelectPreco(const QString &PColuna, const QString &PAlias, int PRevenda);
