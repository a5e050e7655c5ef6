#include "finance/ChaveTitulo.h"

#include "platform/rtl/Strings.h"

QString CondicaoTitulo(int Empresa, int Revenda, double Titulo, const QString &Duplicata, int Cliente,
                       const QString &Tipo, const QString &Prefixo, const QString &Sufixo)
{
    const auto coluna = [&](const char *Nome) { return Prefixo + QLatin1String(Nome) + Sufixo; };
    return coluna("EMPRESA") + QStringLiteral(" = ") + rtl::IntToStr(Empresa) + QStringLiteral(" and ") +
           coluna("REVENDA") + QStringLiteral(" = ") + rtl::IntToStr(Revenda) + QStringLiteral(" and ") +
           coluna("TITULO") + QStringLiteral(" = ") + QString::number(Titulo, 'f', 0) + QStringLiteral(" and ") +
           coluna("DUPLICATA") + QStringLiteral(" = ") + rtl::QuotedStr(Duplicata) + QStringLiteral(" and ") +
           coluna("CLIENTE") + QStringLiteral(" = ") + rtl::IntToStr(Cliente) + QStringLiteral(" and ") +
           coluna("TIPO") + QStringLiteral(" = ") + rtl::QuotedStr(Tipo);
}

QString ChaveTitulo(int Empresa, int Revenda, double Titulo, const QString &Duplicata, int Cliente,
                    const QString &Tipo)
{
    return QStringLiteral(" where ") + CondicaoTitulo(Empresa, Revenda, Titulo, Duplicata, Cliente, Tipo);
}
