#pragma once
// The key of one FIN_TITULO row as every statement of the financial
// integration writes it: company, dealership, number, installment, client and
// kind, in that order, the texts quoted. The writers, the cancellation, the
// advances and the return processing all build their WHERE here.

#include <QString>

// "EMPRESA = 1 and REVENDA = 2 and TITULO = 300 and DUPLICATA = '01' and
// CLIENTE = 4 and TIPO = 'CR'"; each column named Prefixo + name + Sufixo
// ("FT." or "_HISTORICO"). The title number is a whole number held as a
// floating value, written as its digits.
QString CondicaoTitulo(int Empresa, int Revenda, double Titulo, const QString &Duplicata, int Cliente,
                       const QString &Tipo, const QString &Prefixo = QString(),
                       const QString &Sufixo = QString());

// The same behind " where ".
QString ChaveTitulo(int Empresa, int Revenda, double Titulo, const QString &Duplicata, int Cliente,
                    const QString &Tipo);
