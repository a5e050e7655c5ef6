#pragma once
// The tables of the companion libraries' default implementations on a
// dealership's database, which need not have them: some are this program's
// own (CTB_REFCRUZADA, VEI_BONUS_VEICULO, FIN_LANCA_CAIXA_BANCOS and two
// columns of CTB_LANCAMENTO, created by kScriptTabelasProprias), the others
// the DMS's. A library asks here, before it reads or writes, whether the
// connection's catalogue has what it needs (ColunasDoCatalogo: read once per
// connection and table, forgotten on reconnection and on a change of
// structure), and refuses with a text that names what is missing instead of
// letting a statement fail on an unknown table or column.
//
// Used by TaviraIntegracaoContabil01, TaviraFinanceiro01 and
// TaviraVeiculoCompartilhado01.
#include <QString>
#include <QStringList>

class TSQLConnection;

namespace biblioteca {

// The idempotent script that adds the libraries' own tables and columns to a
// dealership's database (the tests' and the demo's databases get them from
// db/schema).
inline const QString kScriptTabelasProprias = QStringLiteral("db/upgrade/bibliotecas.sql");

// A table a library reads or writes: the columns it names that the DMS's
// table has, and those that are this program's own. A table of this program's
// own has only own columns.
struct TTabelaExigida
{
    QString Tabela;
    bool Propria = false;
    QStringList Colunas;
    QStringList ColunasProprias;
};

// Empty when the catalogue of `Conexao` has the table with every column;
// otherwise what is missing, for a message: "a tabela X não existe neste
// banco", "a tabela X não tem a coluna A neste banco" or "... as colunas A, B
// ...", followed by " (" kScriptTabelasProprias ")" when the script creates
// what is missing. Raises EDatabaseError when the catalogue cannot be read.
QString FaltaNoBanco(TSQLConnection &Conexao, const TTabelaExigida &Exigida);

// Whether a library's refusal with this text should reach the user now: the
// first time in the connection's open transaction (a posting's writers go on
// after a refusal, and each would be refused again for the same reason), and
// always outside a transaction or when the transaction cannot be told apart.
bool PrimeiraRecusaNaTransacao(TSQLConnection &Conexao, const QString &Texto);

} // namespace biblioteca
