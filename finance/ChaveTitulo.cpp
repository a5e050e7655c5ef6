/*
 * Builds the text that identifies one title row: CondicaoTitulo joins six column equalities with "
 * and ", and ChaveTitulo puts " where " before it to make a whole clause.
 */
#include "finance/ChaveTitulo.h"

#include "platform/rtl/Strings.h"

QString CondicaoTitulo(int Empresa, int Revenda, double Titulo, const QString &Duplicata, int Cliente,
                       const QString &Tipo, const QString &Prefixo, const QString &Sufixo)
{
    // Written into one text: every statement on a title builds it.
    QString c;
    c.reserve(128 + 6 * (Prefixo.size() + Sufixo.size()) + Duplicata.size() + Tipo.size());
    // Each call appends one equality, with " and " before all but the first, so the columns appear
    // in the order of the calls below.
    const auto condicao = [&](const char *Nome, const QString &Valor) {
        if (!c.isEmpty())
            c += QLatin1String(" and ");
        c += Prefixo;
        c += QLatin1String(Nome);
        c += Sufixo;
        c += QLatin1String(" = ");
        c += Valor;
    };
    condicao("EMPRESA", rtl::IntToStr(Empresa));
    condicao("REVENDA", rtl::IntToStr(Revenda));
    // A title of 300.0 is written "300"; with the 'f' format and no decimals, a fractional value
    // is rounded rather than cut.
    condicao("TITULO", QString::number(Titulo, 'f', 0));
    condicao("DUPLICATA", rtl::QuotedStr(Duplicata));
    condicao("CLIENTE", rtl::IntToStr(Cliente));
    condicao("TIPO", rtl::QuotedStr(Tipo));
    return c;
}

QString ChaveTitulo(int Empresa, int Revenda, double Titulo, const QString &Duplicata, int Cliente,
                    const QString &Tipo)
{
    return QStringLiteral(" where ") + CondicaoTitulo(Empresa, Revenda, Titulo, Duplicata, Cliente, Tipo);
}
