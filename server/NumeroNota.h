#pragma once
// The invoice counters of GER_NUMERADOR (TABELA 'FAT_MOVIMENTO_CAPA',
// NUMERADOR 'NUMERO_NOTA_' or 'NUMERO_NOTA_SCAN_' and the form code), drawn
// on any connection: TdmGeralServer::BuscaNumeroNF draws on the shared one.
#include "platform/data/DialetoBanco.h"

#include <QString>

class TSQLConnection;

// "NUMERO_NOTA_SCAN_<form>" when PScan is exactly "S", else "NUMERO_NOTA_<form>".
QString NomeContadorNF(int PCodFormulario, const QString &PScan);
// The condition that picks the counter row (its blanks are part of the text
// the system has always written).
QString CondicaoNumeroNF(int Empresa, int Revenda, const QString &Contador);
// The positional insert of a new counter, which hands out 1 and keeps 2.
QString InsercaoNumeroNF(int Empresa, int Revenda, const QString &Contador);
// One atomic draw: the number handed out (the value before the increment).
int SorteiaNumeroNF(TSQLConnection &Conexao, TTipoBanco Tipo, int Empresa, int Revenda,
                    int PCodFormulario, const QString &PScan);
