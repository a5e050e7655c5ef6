#pragma once
// TInsercaoTitulo: the one builder of the INSERT statements of the financial
// integration (FIN_TITULO, GER_PORTARIA, FIN_TITULO_PAGAMENTO). Every writer
// adds its columns and values in order; each value is written one way:
// integers as digits, codes and texts quoted (inner quotes doubled), money
// "########0.00" and percentages "#####0.0000" with "." as decimal point,
// dates as the database kind's literal, a missing value as null. A text with
// a maximum length is cut to it before it is quoted; FIN_TITULO.HISTORICO is
// always cut to its 200 characters. An amount that is not finite raises
// naming its column: it never reaches a statement.
//
// On request the statement carries "@CAMPO_INTEGRACAO@" behind the last
// column and "@VALOR_INTEGRACAO@" behind the last value, for the
// cross-reference step (PreencheRefCruzada / RemoveRefCruzada).
#include "platform/rtl/DateTime.h"

#include <QString>
#include <QStringList>

class TField;

class TInsercaoTitulo
{
public:
    TInsercaoTitulo(const QString &Tabela, const QString &BancoDados);

    TInsercaoTitulo &Inteiro(const QString &Coluna, qint64 Valor);
    // A whole number held as a floating value (a title number): its digits.
    TInsercaoTitulo &Numero(const QString &Coluna, double Valor);
    // Quoted; Maximo > 0 cuts the text to that many characters first.
    TInsercaoTitulo &Texto(const QString &Coluna, const QString &Valor, int Maximo = 0);
    // The installment: CompletaZeros(Parcela, 2), quoted.
    TInsercaoTitulo &Duplicata(const QString &Coluna, int Parcela);
    TInsercaoTitulo &Dinheiro(const QString &Coluna, double Valor);
    TInsercaoTitulo &Percentual(const QString &Coluna, double Valor);
    TInsercaoTitulo &Data(const QString &Coluna, rtl::TDateTime Valor);
    TInsercaoTitulo &Nulo(const QString &Coluna);
    // A field's value, or NULL when the field is null.
    TInsercaoTitulo &InteiroDoCampo(const QString &Coluna, const TField *Campo);
    TInsercaoTitulo &TextoDoCampo(const QString &Coluna, const TField *Campo);

    // The cross-reference placeholders behind the last column and value.
    TInsercaoTitulo &ComIntegracao(bool Sim = true)
    {
        FIntegracao = Sim;
        return *this;
    }

    QString Comando() const;

    // The money and percentage literals on their own.
    static QString TextoDinheiro(double Valor, const QString &Coluna);
    static QString TextoPercentual(double Valor, const QString &Coluna);

private:
    TInsercaoTitulo &Adiciona(const QString &Coluna, const QString &Valor);

    QString FTabela;
    QString FBancoDados;
    QStringList FColunas;
    QStringList FValores;
    bool FIntegracao = false;
};
