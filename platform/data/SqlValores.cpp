/*
 * Inlines bound values into a statement. TrechosSQL splits the command, and non-code stretches are
 * copied as they are. Each "?" in code takes the next value, rendered by LiteralSql.
 */
#include "platform/data/SqlValores.h"
#include "platform/data/SqlTrechos.h"
#include "platform/rtl/Strings.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <QVariant>

QString LiteralSql(const QVariant &Valor)
{
    // Invalid and null variants are checked before the type switch, so a null value of any type
    // becomes null.
    if (!Valor.isValid() || Valor.isNull())
        return QStringLiteral("null");
    switch (Valor.metaType().id()) {
    case QMetaType::Bool:
        return Valor.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return Valor.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        // Writes the shortest digits that read back to the same double, with a point whatever the
        // locale; for example, 0.1 gives "0.1".
        return QString::number(Valor.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        return u'\'' + Valor.toDate().toString(QStringLiteral("yyyy-MM-dd")) + u'\'';
    case QMetaType::QTime:
        return u'\'' + Valor.toTime().toString(QStringLiteral("HH:mm:ss.zzz")) + u'\'';
    case QMetaType::QDateTime:
        return u'\'' + Valor.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + u'\'';
    case QMetaType::QByteArray:
        return QStringLiteral("x'") + QString::fromLatin1(Valor.toByteArray().toHex()) + u'\'';
    default:
        return rtl::QuotedStr(Valor.toString());
    }
}

QString TextoComValores(const QString &Comando, const QVariantList &Valores)
{
    QString texto;
    // Reserves room for the command plus about 16 characters per value, to limit reallocation
    // while appending.
    texto.reserve(Comando.size() + 16 * Valores.size());
    qsizetype proximo = 0;
    for (const TTrechoSQL &t : TrechosSQL(Comando)) {
        const QStringView trecho = QStringView(Comando).mid(t.Inicio, t.Tamanho);
        if (t.Tipo != TTipoTrecho::Codigo) {
            texto += trecho;
            continue;
        }
        for (const QChar c : trecho) {
            // Values are used in order. Once they run out, each further "?" is copied unchanged,
            // and any extra values are ignored.
            if (c == u'?' && proximo < Valores.size())
                texto += LiteralSql(Valores.at(proximo++));
            else
                texto += c;
        }
    }
    return texto;
}
