#pragma once
// The payment type of a condition (FAT_CONDICAO_PAGAMENTO.TIPO_PAGTO) as the
// title generation dispatches on it (finance/IntegracaoFinanceiraGeraTitulos.cpp)
// and as the incoming-invoice consolidation judges a condition before it
// writes anything (server/ValidacaoNotaEntradaConfig.cpp). The column holds
// two characters and only the first one tells the type: an advance condition
// is stored as "AD" as often as "A".
#include <QChar>
#include <QString>

// The first character of TIPO_PAGTO, blanks around it not counting; a null
// QChar for an empty or null type (a condition of no type writes nothing).
inline QChar RetornaTipoPagamento(const QString &TipoPagto)
{
    const QString t = TipoPagto.trimmed();
    return t.isEmpty() ? QChar() : t.at(0);
}

// 'A' (an advance of the client or supplier) and 'B' (an advance of a
// vehicle proposal): the advance steps of the title generation, where a
// negative amount gives a new payable advance instead of titles.
inline bool EhAdiantamento(QChar Tipo)
{
    return Tipo == QLatin1Char('A') || Tipo == QLatin1Char('B');
}
