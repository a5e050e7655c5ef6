/*
 * Moves one record between a table object's Qt properties and the form's bound controls, in both
 * directions through text. ParaCadaControle finds each descendant of the form that is one of the
 * four control kinds and is bound to this component, then looks up its property by name and hands
 * both to the action. Abrir reads the property and shows it through ValorComoTexto, except that
 * the currency edit takes a number. Salvar reads the control's text and converts it with
 * TextoParaValor before writing it. Bad field names and bad values each raise an error box and are
 * skipped, so the rest of the controls are still handled.
 */
#include "components/KovraTabelaORM.h"

#include "components/DatePicker.h"
#include "components/EditNumero.h"
#include "components/KovraEditORM.h"
#include "components/KovraORMBase.h"
#include "components/cxCurrencyCalcEdit.h"

#include "platform/rtl/Conversions.h"
#include "platform/ui/Dialogs.h"

#include <QMetaProperty>
#include <cmath>
#include <limits>

namespace kovraorm {

QString ValorComoTexto(const QVariant &valor)
{
    // Invalid and null variants both give empty text, so an unset date or number shows as a blank
    // control.
    if (!valor.isValid() || valor.isNull())
        return QString();
    switch (valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return rtl::FloatToStr(valor.toDouble());
    case QMetaType::QDate:
        return rtl::DateToStr(rtl::QDateToDateTime(valor.toDate()));
    case QMetaType::QDateTime:
        return rtl::DateTimeToStr(rtl::QDateTimeToDateTime(valor.toDateTime()));
    case QMetaType::Bool:
        // Fixed English words, the same ones TextoParaValor accepts back.
        return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return valor.toString();
    }
}

bool TextoParaNumero(const QString &texto, double &valor)
{
    // Example: "R$ 1.234,50" loses the prefix, then the dot, leaving "1234,50" for the regional
    // conversion. Every dot is dropped, so "1.5" becomes "15".
    QString s = texto.trimmed();
    if (s.startsWith(QLatin1String("R$")))
        s = s.mid(2).trimmed();
    s.remove(QLatin1Char('.'));
    if (s.isEmpty()) {
        valor = 0;
        return true;
    }
    // NaN and infinite results are refused even when the text parses.
    return rtl::TryStrToFloat(s, valor) && std::isfinite(valor);
}

namespace {

bool TextoParaInteiro(const QString &texto, double minimo, double maximo, qint64 &inteiro)
{
    double v = 0;
    // Whole numbers only: "2,5" gives 2.5, which differs from its truncation and is refused, as is
    // any value outside the given range.
    if (!TextoParaNumero(texto, v) || v != std::trunc(v) || v < minimo || v > maximo)
        return false;
    inteiro = qint64(v);
    return true;
}

} // namespace

bool TextoParaValor(const QString &texto, QMetaType tipo, QVariant &valor)
{
    const QString t = texto.trimmed();
    qint64 inteiro = 0;
    double numero = 0;
    TDateTime data = 0;
    switch (tipo.id()) {
    case QMetaType::QString:
        // A text property takes the untrimmed text, so surrounding blanks are kept.
        valor = texto;
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        if (!TextoParaNumero(t, numero))
            return false;
        valor = numero;
        // Converting to the property's type lets a Float property receive the double.
        return valor.convert(tipo);
    case QMetaType::Int:
        // The int bounds are checked on the double before the cast, so an out-of-range number is
        // refused rather than wrapped.
        if (!TextoParaInteiro(t, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), inteiro))
            return false;
        valor = int(inteiro);
        return true;
    case QMetaType::LongLong:
        // 2^53: beyond it a double no longer holds every whole number.
        if (!TextoParaInteiro(t, -9007199254740992.0, 9007199254740992.0, inteiro))
            return false;
        valor = inteiro;
        return true;
    case QMetaType::QDate:
        // Empty text stands for no date: a null QDate, not a failure.
        if (t.isEmpty()) {
            valor = QDate();
            return true;
        }
        if (!rtl::TryStrToDate(t, data))
            return false;
        valor = rtl::DateTimeToQDate(data);
        return true;
    case QMetaType::QDateTime:
        if (t.isEmpty()) {
            valor = QDateTime();
            return true;
        }
        if (!rtl::TryStrToDateTime(t, data))
            return false;
        valor = rtl::DateTimeToQDateTime(data);
        return true;
    case QMetaType::Bool:
        // Case is ignored, so "true" and "TRUE" both pass; anything else, including empty text,
        // fails.
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            valor = true;
        else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            valor = false;
        else
            return false;
        return true;
    default:
        // Any other type is left to QVariant's own conversion from the raw text.
        valor = texto;
        return valor.convert(tipo);
    }
}

} // namespace kovraorm

namespace {

// The property of `objeto` named `nome` (case ignored); invalid when none.
QMetaProperty Propriedade(const QObject *objeto, const QString &nome)
{
    // Linear search over all properties, base classes included; the first name that matches
    // without regard to case wins.
    const QMetaObject *meta = objeto->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (QString::fromLatin1(p.name()).compare(nome, Qt::CaseInsensitive) == 0)
            return p;
    }
    return QMetaProperty();
}

void CampoInvalido(const QString &nomeCampo)
{
    ui::MessageDlg(QStringLiteral("Campo ") + nomeCampo + QStringLiteral(" da integração ORM inválido."),
                   ui::mtError, ui::mbOK);
}

void ValorInvalido(const QString &texto, const QString &nomeCampo)
{
    ui::MessageDlg(QStringLiteral("Valor [") + texto + QStringLiteral("] inválido para o campo ") + nomeCampo
                       + QStringLiteral(" da integração ORM."),
                   ui::mtError, ui::mbOK);
}

// A bound control as the walk sees it: its binding, and how its value is
// read and written as text.
struct ControleLigado
{
    TKovraTabelaORM *tabelaORM = nullptr;
    QString nomeCampo;
    TDatePicker *picker = nullptr;
    TcxMoedaEdit *moeda = nullptr;
    TEditNumero *numero = nullptr;
    TKovraEditORM *edit = nullptr;
};

bool Identifica(QObject *o, ControleLigado &c)
{
    // Because the casts sit inside the conditions, a matched control leaves exactly one of the
    // four pointers set. The actions test that pointer to choose how to read or write.
    if ((c.picker = qobject_cast<TDatePicker *>(o))) {
        c.tabelaORM = c.picker->TabelaORM();
        c.nomeCampo = c.picker->NomeCampo();
    } else if ((c.moeda = qobject_cast<TcxMoedaEdit *>(o))) {
        c.tabelaORM = c.moeda->TabelaORM();
        c.nomeCampo = c.moeda->NomeCampo();
    } else if ((c.numero = qobject_cast<TEditNumero *>(o))) {
        c.tabelaORM = c.numero->TabelaORM();
        c.nomeCampo = c.numero->NomeCampo();
    } else if ((c.edit = qobject_cast<TKovraEditORM *>(o))) {
        c.tabelaORM = c.edit->TabelaORM();
        c.nomeCampo = c.edit->NomeCampo();
    } else {
        return false;
    }
    return true;
}

bool EhData(const QMetaProperty &p)
{
    return p.metaType().id() == QMetaType::QDate || p.metaType().id() == QMetaType::QDateTime;
}

// Calls acao for every control of the form bound to this component whose
// NomeCampo names a property of the table; a name that does not is reported
// once for its control and the walk goes on.
template <typename Acao>
void ParaCadaControle(TKovraTabelaORM *tabelaORM, QObject *FormAtivo, TTabela *Tabela, Acao acao)
{
    // findChildren is recursive, so controls inside panels and other containers are found too.
    const auto componentes = FormAtivo->findChildren<QObject *>();
    for (QObject *o : componentes) {
        ControleLigado c;
        // A control bound to another component, or to none (null), is skipped without a message.
        if (!Identifica(o, c) || c.tabelaORM != tabelaORM)
            continue;
        const QMetaProperty p = Propriedade(Tabela, c.nomeCampo);
        if (!p.isValid()) {
            CampoInvalido(c.nomeCampo);
            continue;
        }
        acao(c, p);
    }
}

} // namespace

TKovraTabelaORM::TKovraTabelaORM(QObject *owner)
    : QObject(owner)
{
}

void TKovraTabelaORM::Abrir(QObject *FormAtivo, TTabela *Tabela)
{
    // A null form or a null table does nothing and shows no message.
    if (!FormAtivo || !Tabela)
        return;
    ParaCadaControle(this, FormAtivo, Tabela, [&](const ControleLigado &c, const QMetaProperty &p) {
        const QVariant valor = p.read(Tabela);
        if (c.moeda) {
            double v = 0;
            bool ok = false;
            // A text property is parsed as a Brazilian number. Any other type goes through
            // QVariant conversion, where a null value counts as valid and shows 0.
            if (valor.typeId() == QMetaType::QString) {
                ok = kovraorm::TextoParaNumero(valor.toString(), v);
            } else {
                v = valor.toDouble(&ok);
                ok = ok || valor.isNull();
            }
            if (ok)
                c.moeda->SetValue(v);
            else
                ValorInvalido(kovraorm::ValorComoTexto(valor), c.nomeCampo);
        } else if (c.picker) {
            // The picker holds whole days: a date property hands over its day.
            if (EhData(p) && !valor.isNull())
                c.picker->SetText(rtl::DateToStr(rtl::QDateTimeToDateTime(valor.toDateTime())));
            else
                c.picker->SetText(kovraorm::ValorComoTexto(valor));
        } else if (c.numero) {
            c.numero->SetText(kovraorm::ValorComoTexto(valor));
        } else {
            c.edit->setText(kovraorm::ValorComoTexto(valor));
        }
    });
}

void TKovraTabelaORM::Salvar(QObject *FormAtivo, TTabela *Tabela)
{
    if (!FormAtivo || !Tabela)
        return;
    ParaCadaControle(this, FormAtivo, Tabela, [&](const ControleLigado &c, const QMetaProperty &p) {
        QString texto;
        // The currency edit's thousands dots are removed here, so a text property bound to it
        // receives the text without them.
        if (c.moeda)
            texto = c.moeda->text().remove(QLatin1Char('.'));
        else if (c.picker)
            texto = c.picker->Text();
        else if (c.numero)
            texto = c.numero->Text();
        else
            texto = c.edit->text();
        QVariant valor;
        // A failed conversion skips the write and leaves the property unchanged; a failed
        // conversion and a refused write both raise the same box.
        if (!kovraorm::TextoParaValor(texto, p.metaType(), valor) || !p.write(Tabela, valor))
            ValorInvalido(texto, c.nomeCampo);
    });
}
