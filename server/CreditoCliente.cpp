/*
 * Builds the SQL pieces and small conversions used by the credit checks: the customer-or-group
 * filter (the group is read once from FAT_CLIENTE), the vehicle-sale exclusions that tie titles to
 * invoices and attendances, and the parsing of installment text into day counts. Numbers and
 * aliases are spliced into the statement text.
 */
#include "server/CreditoCliente.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

QString TClienteCredito::Filtro(const QString &alias) const
{
    // With alias "FTI" the column is FTI.CLIENTE. With an empty alias it is the bare CLIENTE.
    const QString coluna = alias.isEmpty() ? QStringLiteral("CLIENTE") : alias + QStringLiteral(".CLIENTE");
    if (UsaGrupo)
        return rtl::Preenche(QStringLiteral("%1 in (Select CLIENTE from FAT_CLIENTE where GRUPO_CLIENTE = %2)"),
                             coluna, Grupo);
    return rtl::Preenche(QStringLiteral("%1 = %2"), coluna, Cliente);
}

TClienteCredito LeClienteCredito(TSQLDataSet *sds, int cliente, bool usaGrupo)
{
    TClienteCredito c;
    c.Cliente = cliente;
    // Without the group option no query runs, and Grupo stays 0.
    if (!usaGrupo)
        return c;
    LePrimeiraLinha(sds, QStringLiteral("select GRUPO_CLIENTE from FAT_CLIENTE where CLIENTE = %1").arg(cliente),
                    [&](TSQLDataSet *q) { c.Grupo = q->FieldByName(QStringLiteral("GRUPO_CLIENTE"))->AsInteger(); });
    // With no row, or with GRUPO_CLIENTE of 0 or less, the customer is judged alone, so Filtro
    // never asks for group 0.
    c.UsaGrupo = c.Grupo > 0;
    return c;
}

QString SemVendaVeiculo(const QString &alias)
{
    return QStringLiteral("not exists (select FMC.OPERACAO from FAT_MOVIMENTO_CAPA FMC, CAC_CONTATO CCO"
                          " where FMC.EMPRESA = %1.EMPRESA and FMC.REVENDA = %1.REVENDA"
                          " and FMC.OPERACAO = %1.OPERACAO and CCO.EMPRESA = FMC.EMPRESA"
                          " and CCO.REVENDA = FMC.REVENDA and CCO.CONTATO = FMC.CONTATO and CCO.ORIGEM = 'V')")
        .arg(alias);
}

QString JuncaoTitulo(const QString &a, const QString &titulo)
{
    return QStringLiteral("%1.EMPRESA = %2.EMPRESA and %1.REVENDA = %2.REVENDA and %1.TITULO = %2.TITULO"
                          " and %1.DUPLICATA = %2.DUPLICATA and %1.CLIENTE = %2.CLIENTE and %1.TIPO = %2.TIPO")
        .arg(a, titulo);
}

QString TitulosVendaVeiculo(const QString &alias)
{
    return QStringLiteral("select FTI.TITULO from FIN_TITULO FTI"
                          " inner join FAT_MOVIMENTO_CAPA FMC on (FMC.EMPRESA = FTI.EMPRESA"
                          " and FMC.REVENDA = FTI.REVENDA and FMC.OPERACAO = FTI.OPERACAO)"
                          " inner join CAC_CONTATO CCO on (CCO.EMPRESA = FMC.EMPRESA"
                          " and CCO.REVENDA = FMC.REVENDA and CCO.CONTATO = FMC.CONTATO)"
                          " where %1 and CCO.ORIGEM = 'V'")
        .arg(JuncaoTitulo(QStringLiteral("FTI"), alias));
}

int DiasEntre(rtl::TDateTime a, rtl::TDateTime b)
{
    // A hair over the difference, so that a whole day held as 0.99999...
    // still counts as one.
    const double dias = std::floor(std::fabs(a - b) + 1e-9);
    // Example: 2.99999999995 days plus the nudge floors to 3. Spans beyond the int range are
    // capped at its maximum instead of overflowing the conversion.
    return dias > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(dias);
}

QStringList LinhasParcelas(const QString &pParcelas)
{
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    QStringList linhas = pParcelas.split(quebra);
    // "30\n60\n" splits into "30", "60" and "", and keeps "30" and "60". Only one trailing empty
    // piece is dropped.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

int DiasParcela(const QString &linha)
{
    const int separador = linha.indexOf(QStringLiteral("||"));
    // For "30||x" the left part "30" gives 30. A line without "||" is converted whole.
    return rtl::StrToInt(separador < 0 ? linha : linha.left(separador));
}
