// A small stock history built for the two checks: each stock item of company
// 1, dealership 1 is there to exercise one rule of the statements, and the
// rows each check must return were worked out by hand (tables below).
//
// Transaction types: E10 purchase (E/N), E12 (E/P), E19 (E/S), E21 return of
// a sale (E/D), S51 sale (S/N), S52 (S/P), S59 consignment (S/S).
// Original operations (February, no lines): 900 of subtype S, 800 of subtype N,
// 700 with two headers of subtypes N and D; dealership 2 holds an operation
// 800 of subtype S that must not be confused with dealership 1's.
//
// Items of dealership 1 and what each one shows in March 2025 (next month
// April 2025):
//   1001 only a cancelled exit                        -> listed nowhere
//   1002 only a calculated exit line                  -> listed nowhere
//   1003 entry and exit of subtype P                  -> listed nowhere
//   1004 entry and exit of subtype S                  -> listed nowhere
//   1005 exit whose original operation is of subtype S: left out of the
//        quantity check, counted in the cost check    -> cost
//   1006 entry D whose original is N (dealership 2 has an S of the same
//        number)                                      -> listed nowhere
//   1007 exit, and an entry D whose original is S     -> quantity
//   1008 entry D with no original operation           -> cost
//   1009 entry of subtype N (not D)                   -> cost
//   1010 entry D whose original has headers of two subtypes -> nowhere
//   1011 exit in dealership 2 only                    -> listed nowhere
//   1012 entry at 01/03 00:00, exit at 31/03 23:30, an entry at 01/04
//        00:00 and an exit at 28/02 23:59             -> quantity
//   1013 exit, no opening balance                     -> both
//   1014 exit, item missing in PEC_ITEM_ESTOQUE of company 1 -> nowhere
//   1015 no movement, next month's opening 5          -> cost
//   1016 nothing at all                               -> nowhere
//   1017 quantity without value, 1018 value without quantity, 1019 negative
//        value (opening balances)                     -> quantity
//   1020, 1021 December 2024: 1020 closes as January opens; 1021 has only a
//        January 2025 opening (and a January 2024 one that must not count)
// Company 2 moves item 1001 in its dealership 1; dealership 2 and company 2
// have opening balances of their own that must not count for dealership 1.
#pragma once

#include "support/TestDatabase.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace cenario {

inline QStringList Comandos()
{
    QStringList s;
    s << "insert into GER_EMPRESA (EMPRESA) values (1)"
      << "insert into GER_EMPRESA (EMPRESA) values (2)"
      << "insert into GER_REVENDA (EMPRESA, REVENDA) values (1, 1)"
      << "insert into GER_REVENDA (EMPRESA, REVENDA) values (1, 2)"
      << "insert into GER_REVENDA (EMPRESA, REVENDA) values (2, 1)";

    const char *tipos[][3] = {{"E10", "E", "N"}, {"E12", "E", "P"}, {"E19", "E", "S"}, {"E21", "E", "D"},
                              {"S51", "S", "N"}, {"S52", "S", "P"}, {"S59", "S", "S"}};
    for (const auto &t : tipos)
        s << QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('%1', '%2', '%3')")
                 .arg(QLatin1String(t[0]), QLatin1String(t[1]), QLatin1String(t[2]));

    const char *nomes[] = {"CANCELADA", "CALCULADA", "SUBTIPO-P", "SUBTIPO-S", "SAIDA-ORIG-S", "DEV-ORIG-N",
                           "DEV-ORIG-S", "DEV-SEM-ORIG", "COMPRA", "DEV-ORIG-DUPLA", "OUTRA-REVENDA",
                           "LIMITES-MES", "SEM-SALDO", "SEM-ITEM-EMPRESA", "PARADO-PROX", "PARADO",
                           "QTD-SEM-VALOR", "VALOR-SEM-QTD", "VALOR-NEGATIVO", "DEZEMBRO", "JANEIRO"};
    for (int i = 0; i < 21; ++i) {
        const int item = 1001 + i;
        if (item != 1014)
            s << QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (1, %1, '%2')")
                     .arg(item)
                     .arg(QLatin1String(nomes[i]));
        s << QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL) values (1, 1, %1, 0)")
                 .arg(item);
    }
    for (int item : {1001, 1002, 1014})
        s << QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (2, %1, 'EMPRESA-2')")
                 .arg(item);
    for (int item : {1001, 1002})
        s << QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE) values (2, 1, %1)").arg(item);
    for (int item : {1011, 1015, 1016})
        s << QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE) values (1, 2, %1)").arg(item);

    // Invoices: company, dealership, number, type, moment, operation,
    // original operation (0 = none), status, then the lines (item, quantity,
    // cost, calculated flag).
    struct Linha { int item; double qtd; double custo; const char *calculado; };
    struct Nota {
        int empresa, revenda, numero;
        const char *tipo, *momento;
        int operacao, original;
        const char *status;
        std::vector<Linha> linhas;
    };
    const std::vector<Nota> notas = {
        // original operations, February
        {1, 1, 500, "S59", "2025-02-10 10:00", 900, 0, "F", {}},
        {1, 1, 501, "S51", "2025-02-10 10:00", 800, 0, "F", {}},
        {1, 1, 502, "S51", "2025-02-11 10:00", 700, 0, "F", {}},
        {1, 1, 503, "E21", "2025-02-12 10:00", 700, 0, "F", {}},
        {1, 2, 504, "S59", "2025-02-12 10:00", 800, 0, "F", {}},
        // March
        {1, 1, 1, "S51", "2025-03-05 09:00", 1001, 0, "C", {{1001, 2, 20, "F"}}},
        {1, 1, 2, "S51", "2025-03-05 09:00", 1002, 0, "F", {{1002, 5, 50, "T"}}},
        {1, 1, 3, "S52", "2025-03-06 09:00", 1003, 0, "F", {{1003, 5, 50, "F"}}},
        {1, 1, 4, "E12", "2025-03-06 09:00", 1004, 0, "F", {{1003, 7, 70, "F"}}},
        {1, 1, 5, "S59", "2025-03-07 09:00", 1005, 0, "F", {{1004, 5, 50, "F"}}},
        {1, 1, 6, "E19", "2025-03-07 09:00", 1006, 0, "F", {{1004, 1, 10, "F"}}},
        {1, 1, 7, "S51", "2025-03-10 09:00", 1007, 900, "F", {{1005, 5, 50, "F"}}},
        {1, 1, 8, "E21", "2025-03-11 09:00", 1008, 800, "F", {{1006, 4, 40, "F"}}},
        {1, 1, 9, "S51", "2025-03-12 09:00", 1009, 0, "F", {{1007, 2, 20, "F"}}},
        {1, 1, 10, "E21", "2025-03-12 10:00", 1010, 900, "F", {{1007, 2, 20, "F"}}},
        {1, 1, 11, "E21", "2025-03-13 09:00", 1011, 0, "F", {{1008, 3, 30, "F"}}},
        {1, 1, 12, "E10", "2025-03-14 09:00", 1012, 0, "F", {{1009, 2, 20, "F"}}},
        {1, 1, 13, "E21", "2025-03-15 09:00", 1013, 700, "F", {{1010, 2, 20, "F"}}},
        {1, 2, 14, "S51", "2025-03-15 09:00", 1014, 0, "F", {{1011, 5, 50, "F"}}},
        {1, 1, 15, "E10", "2025-03-01 00:00", 1015, 0, "F", {{1012, 1, 10, "F"}}},
        {1, 1, 16, "S51", "2025-03-31 23:30", 1016, 0, "F", {{1012, 2, 20, "F"}}},
        {1, 1, 17, "E10", "2025-04-01 00:00", 1017, 0, "F", {{1012, 50, 500, "F"}}},
        {1, 1, 18, "S51", "2025-02-28 23:59", 1018, 0, "F", {{1012, 50, 500, "F"}}},
        {1, 1, 19, "S51", "2025-03-20 09:00", 1019, 0, "F", {{1013, 1, 10, "F"}}},
        {1, 1, 20, "S51", "2025-03-20 09:00", 1020, 0, "F", {{1014, 1, 10, "F"}}},
        {2, 1, 21, "S51", "2025-03-20 09:00", 1021, 0, "F", {{1001, 10, 100, "F"}}},
        {1, 1, 22, "S51", "2024-12-10 09:00", 1022, 0, "F", {{1020, 1, 10, "F"}}},
    };
    for (const Nota &n : notas) {
        s << QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                            "TIPO_TRANSACAO, CONTADOR, DTA_ENTRADA_SAIDA, FATOPERACAO, FATOPERACAO_ORIGINAL, STATUS) "
                            "values (%1, %2, %3, '1', '%4', 1, '%5', %6, %7, '%8')")
                 .arg(n.empresa)
                 .arg(n.revenda)
                 .arg(n.numero)
                 .arg(QLatin1String(n.tipo), QLatin1String(n.momento))
                 .arg(n.operacao)
                 .arg(n.original ? QString::number(n.original) : QStringLiteral("null"))
                 .arg(QLatin1String(n.status));
        int ordem = 0;
        for (const Linha &l : n.linhas)
            s << QStringLiteral("insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                                "TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_CUSTO_MEDIO, CALCULADO) "
                                "values (%1, %2, %3, '1', '%4', 1, %5, %6, %7, %8, '%9')")
                     .arg(n.empresa)
                     .arg(n.revenda)
                     .arg(n.numero)
                     .arg(QLatin1String(n.tipo))
                     .arg(++ordem)
                     .arg(l.item)
                     .arg(l.qtd)
                     .arg(l.custo)
                     .arg(QLatin1String(l.calculado));
    }

    // Opening balances: company, dealership, year, month, item, quantity, value.
    struct Saldo { int empresa, revenda, ano, mes, item; double qtd, valor; };
    const std::vector<Saldo> saldos = {
        {1, 1, 2025, 3, 1002, 1, 10}, {1, 1, 2025, 3, 1003, 2, 20}, {1, 1, 2025, 3, 1004, 2, 20},
        {1, 1, 2025, 3, 1005, 3, 30}, {1, 1, 2025, 3, 1009, 1, 10}, {1, 1, 2025, 3, 1011, 1, 10},
        {1, 1, 2025, 3, 1017, 2, 0},  {1, 1, 2025, 3, 1018, 0, 15}, {1, 1, 2025, 3, 1019, 1, -5},
        {1, 1, 2025, 4, 1002, 1, 10}, {1, 1, 2025, 4, 1003, 2, 20}, {1, 1, 2025, 4, 1004, 2, 20},
        {1, 1, 2025, 4, 1006, 4, 40}, {1, 1, 2025, 4, 1007, -2, -20}, {1, 1, 2025, 4, 1008, 3, 30},
        {1, 1, 2025, 4, 1009, 3, 30}, {1, 1, 2025, 4, 1010, 2, 20}, {1, 1, 2025, 4, 1011, 1, 10},
        {1, 1, 2025, 4, 1012, -2, -20}, {1, 1, 2025, 4, 1015, 5, 50}, {1, 1, 2025, 4, 1017, 2, 0},
        {1, 1, 2025, 4, 1018, 0, 15}, {1, 1, 2025, 4, 1019, 1, -5},
        // other dealership and company
        {1, 2, 2025, 3, 1011, 100, 1000}, {1, 2, 2025, 4, 1015, 9, 90}, {2, 1, 2025, 3, 1002, 50, 500},
        // December 2024 and the following January; January 2024 is a decoy
        {1, 1, 2024, 12, 1020, 3, 30}, {1, 1, 2025, 1, 1020, 2, 20}, {1, 1, 2025, 1, 1021, 4, 40},
        {1, 1, 2024, 1, 1021, 7, 70},
    };
    for (const Saldo &e : saldos)
        s << QStringLiteral("insert into PEC_ESTOQUEINICIAL (EMPRESA, REVENDA, ANO, MES, ITEM_ESTOQUE, QTD_CONTABIL, "
                            "VAL_ESTOQUE) values (%1, %2, %3, %4, %5, %6, %7)")
                 .arg(e.empresa)
                 .arg(e.revenda)
                 .arg(e.ano)
                 .arg(e.mes)
                 .arg(e.item)
                 .arg(e.qtd)
                 .arg(e.valor);
    return s;
}

inline void Carrega(TestDatabase &db)
{
    db.load(Comandos());
}

// The rows a check must return, keyed by ITEM_ESTOQUE; the values are the
// statement's numeric columns after ITEM_ESTOQUE, in order.
using Linhas = std::map<int, std::vector<double>>;

// Quantity check: QUANTIDADE, VALOR.
inline const Linhas &QuantidadesMarco2025()
{
    static const Linhas l = {
        {1007, {-2, -20}}, {1012, {-1, -10}}, {1013, {-1, -10}},
        {1017, {2, 0}},    {1018, {0, 15}},   {1019, {1, -5}},
    };
    return l;
}

// Cost check: QUANTIDADE_FINAL_MES, QTD_INICIAL_PROX, DIF_QTD,
// VALOR_INICIAL_PROX, VALOR_FINAL_MES, DIF_VALOR.
inline const Linhas &CustoMarco2025()
{
    static const Linhas l = {
        {1005, {-2, 0, 2, 0, -20, 20}},
        {1008, {0, 3, 3, 30, 0, 30}},
        {1009, {1, 3, 2, 30, 10, 20}},
        {1013, {-1, 0, 1, 0, -10, 10}},
        {1015, {0, 5, 5, 50, 0, 50}},
    };
    return l;
}

inline const Linhas &CustoDezembro2024()
{
    static const Linhas l = {{1021, {0, 4, 4, 40, 0, 40}}};
    return l;
}

// Dealership 2 in March 2025: its own opening balances and movements only.
inline const Linhas &CustoMarco2025Revenda2()
{
    static const Linhas l = {{1011, {95, 0, -95, 0, 950, -950}}, {1015, {0, 9, 9, 90, 0, 90}}};
    return l;
}

inline const QStringList &ColunasQuantidades()
{
    static const QStringList c = {"EMPRESA", "REVENDA", "ITEM_ESTOQUE_PUB", "ITEM_ESTOQUE", "QUANTIDADE", "VALOR"};
    return c;
}

inline const QStringList &ColunasCusto()
{
    static const QStringList c = {"EMPRESA",         "REVENDA",          "ITEM_ESTOQUE_PUB", "ITEM_ESTOQUE",
                                  "QUANTIDADE_FINAL_MES", "QTD_INICIAL_PROX", "DIF_QTD",      "VALOR_INICIAL_PROX",
                                  "VALOR_FINAL_MES", "DIF_VALOR"};
    return c;
}

} // namespace cenario
