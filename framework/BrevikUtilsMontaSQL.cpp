#include "framework/BrevikUtilsMontaSQL.h"

#include "framework/BrevikUtilsCadeias.h"
#include "framework/BrevikUtilsDatas.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

#include <QRegularExpression>

namespace {

// A number as SQL reads it: optional sign, ASCII digits, optional "."
// decimals, an optional exponent ("1E-5", which FloatToStr gives for tiny
// values), blanks around. The text is checked as it will be written: no
// trimming first, so a NUL or another control character (which would cut or
// change the statement in the driver) never passes.
bool EhNumeroSQL(const QString &valor)
{
    // Anchored as a whole: "$" would also match before a final line feed.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(
        QStringLiteral(R"( *[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)? *)")));
    return re.match(valor).hasMatch();
}

} // namespace

const QString &ExigeNumeroSQL(const QString &Valor)
{
    if (!EhNumeroSQL(Valor))
        throw rtl::EConvertError(
            QStringLiteral("'%1' não é um número válido para o comando SQL").arg(Valor));
    return Valor;
}

namespace {

// The run time's comma text: items separated by commas or blanks, double
// quotes group (a doubled quote inside stands for one), consecutive commas
// give empty items and a trailing comma an empty last item.
QStringList LeTextoVirgula(const QString &texto)
{
    QStringList itens;
    const qsizetype n = texto.size();
    qsizetype p = 0;
    // Every character up to the blank is a separator, NUL included: a
    // character that were neither separator nor item would stop the scan
    // without advancing it.
    auto branco = [&](qsizetype i) { return i < n && texto[i].unicode() <= 32; };
    while (branco(p))
        ++p;
    while (p < n) {
        QString item;
        if (texto[p] == QLatin1Char('"')) {
            ++p;
            while (p < n) {
                if (texto[p] == QLatin1Char('"')) {
                    if (p + 1 < n && texto[p + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += texto[p++];
            }
        } else {
            const qsizetype inicio = p;
            while (p < n && texto[p].unicode() > 32 && texto[p] != QLatin1Char(','))
                ++p;
            item = texto.mid(inicio, p - inicio);
        }
        itens << item;
        while (branco(p))
            ++p;
        if (p < n && texto[p] == QLatin1Char(',')) {
            if (p + 1 == n)
                itens << QString();
            do
                ++p;
            while (branco(p));
        }
    }
    return itens;
}

} // namespace

QString ValorParaSQL(const QString &Valor, const QString &Tipo, const QString &BancoDados)
{
    if (Valor.isEmpty())
        return QStringLiteral("NULL,");
    const QChar tipo = Tipo.isEmpty() ? QChar() : Tipo[0];
    if (tipo == QLatin1Char('A'))
        return rtl::QuotedStr(Valor) + QLatin1Char(',');
    if (tipo == QLatin1Char('D'))
        return DataPSql(BancoDados, rtl::StrToDate(Valor)) + QLatin1Char(',');
    if (tipo == QLatin1Char('F')) {
        QString v = Valor;
        v.remove(QLatin1Char('.'));
        const qsizetype virgula = v.indexOf(QLatin1Char(','));
        if (virgula >= 0)
            v[virgula] = QLatin1Char('.');
        return ExigeNumeroSQL(v) + QLatin1Char(',');
    }
    if (tipo == QLatin1Char('N'))
        return ExigeNumeroSQL(Valor) + QLatin1Char(',');
    return QString();
}

QString MontaListaIn(const QString &Campo, const QString &Lista, int Grupo, bool Aspas)
{
    if (Lista.isEmpty())
        return QString();
    QStringList valores;
    if (Aspas) {
        QString l = Lista;
        l.replace(QLatin1String(", "), QLatin1String(","));
        for (const QString &v : l.split(QLatin1Char(',')))
            valores << rtl::QuotedStr(v);
    } else {
        valores = Lista.split(QLatin1Char(','));
        for (const QString &v : valores)
            ExigeNumeroSQL(v);
    }
    if (valores.size() == 1)
        return QStringLiteral("( ") + QStringLiteral(" (") + Campo + QStringLiteral(" = ") + valores[0]
               + QStringLiteral(") ") + QStringLiteral(" )");
    if (Grupo < 1)
        throw rtl::EConvertError(QStringLiteral("Tamanho de grupo inválido para a lista IN: %1").arg(Grupo));
    const QString abre = QStringLiteral(" (") + Campo + QStringLiteral(" in (");
    QString texto = abre;
    for (qsizetype k = 1; k < valores.size(); ++k) {
        texto += valores[k - 1] + QStringLiteral(", ");
        if (k % Grupo == 0)
            texto = RemoveVirgulasExtremas(texto) + QStringLiteral(")) ") + QLatin1Char('\n')
                    + QStringLiteral("or (") + Campo + QStringLiteral(" in (");
    }
    texto += valores.last() + QStringLiteral(")) ");
    return QStringLiteral("( ") + texto + QStringLiteral(" )");
}

QString MontaFiltroEmpresaRevenda(const QString &Lista, const QString &CampoEmpresa,
                                  const QString &CampoRevenda, int Opcao)
{
    QString lista = rtl::Trim(Lista);
    if (lista.isEmpty())
        lista = QStringLiteral("0.0");
    if (lista.count(QLatin1Char('.')) <= 1 && Opcao == 2)
        Opcao = 0;

    struct Par { QString empresa, revenda; };
    QList<Par> pares;
    for (const QString &item : lista.split(QLatin1Char(','))) {
        const qsizetype ponto = item.indexOf(QLatin1Char('.'));
        QString empresa = ponto < 0 ? item : item.left(ponto);
        QString revenda = ponto < 0 ? QString() : item.mid(ponto + 1);
        if (empresa.isEmpty())
            empresa = QStringLiteral("-1");
        if (revenda.isEmpty())
            revenda = QStringLiteral("-1");
        ExigeNumeroSQL(empresa);
        if (revenda.contains(QLatin1Char('\''))) {
            // A dealership given quoted is written quoted: the surrounding
            // quotes go, inner ones are doubled.
            QString interno = revenda;
            if (interno.startsWith(QLatin1Char('\'')))
                interno.remove(0, 1);
            if (interno.endsWith(QLatin1Char('\'')))
                interno.chop(1);
            revenda = rtl::QuotedStr(interno);
        } else {
            ExigeNumeroSQL(revenda);
        }
        pares << Par{empresa, revenda};
    }

    if (Opcao == 0) {
        QStringList condicoes;
        for (const Par &p : pares)
            condicoes << QStringLiteral("(") + CampoEmpresa + QStringLiteral(" = ") + p.empresa
                             + QStringLiteral(" and ") + CampoRevenda + QStringLiteral(" = ") + p.revenda
                             + QStringLiteral(")");
        return condicoes.join(QStringLiteral(" or "));
    }
    if (Opcao == 1) {
        QStringList empresas;
        for (const Par &p : pares)
            empresas << p.empresa;
        return CampoEmpresa + QStringLiteral(" in (") + empresas.join(QLatin1Char(',')) + QStringLiteral(")");
    }
    if (Opcao != 2)
        return QString();

    // One IN list of dealerships per run of the same company; every 900
    // items a new list starts even for the same company, so that no list
    // passes the engines' limit.
    QString texto = QStringLiteral("(");
    QString anterior;
    QStringList revendas;
    for (qsizetype i = 0; i < pares.size(); ++i) {
        const bool quebra = i > 0 && i % 900 == 0;
        if (i == 0 || quebra || rtl::Trim(pares[i].empresa) != rtl::Trim(anterior)) {
            if (i > 0)
                texto += revendas.join(QLatin1Char(',')) + QStringLiteral(")) or ");
            texto += QStringLiteral("(") + CampoEmpresa + QStringLiteral(" = ") + pares[i].empresa
                     + QStringLiteral(" and ") + CampoRevenda + QStringLiteral(" in (");
            revendas.clear();
        }
        revendas << pares[i].revenda;
        anterior = pares[i].empresa;
    }
    texto += revendas.join(QLatin1Char(',')) + QStringLiteral(")))");
    return texto;
}

QString MontaFiltroChaves(const QStringList &Campos, const QString &Lista)
{
    const QStringList itens = LeTextoVirgula(Lista);
    QString texto = QStringLiteral("((");
    for (qsizetype i = 0; i < itens.size(); ++i) {
        if (i > 0)
            texto += QStringLiteral(" ) or ( ");
        QString item = itens[i];
        QStringList condicoes;
        for (const QString &campo : Campos) {
            const qsizetype ponto = item.indexOf(QLatin1Char('.'));
            const QString valor = ponto < 0 ? item : item.left(ponto);
            item = ponto < 0 ? QString() : item.mid(ponto + 1);
            condicoes << campo + QStringLiteral(" = ") + ExigeNumeroSQL(valor);
        }
        texto += condicoes.join(QStringLiteral(" and "));
    }
    if (!itens.isEmpty())
        texto += QStringLiteral(")");
    return texto + QStringLiteral(")");
}
