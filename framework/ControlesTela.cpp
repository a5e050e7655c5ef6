/*
 * Classifies the objects of a form for the screen-component routines, using one registry of
 * control classes (each with a recognizer, getter and setter) and of grid and data-source
 * recognizers keyed by Qt class name. ComponentesTela walks the form's object tree depth-first and
 * offers each named child to control classes in Ordem order, then grids, then client data sets,
 * then data sources. A recognized child is reported and its own children are not visited. The
 * registry is one function-local static behind a single mutex, held by the registering and
 * classifying routines. Registering again under the same class or name replaces the earlier entry.
 */
#include "framework/ControlesTela.h"

#include "platform/rtl/Conversions.h"
#include "platform/ui/ControlesVcl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMutex>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <algorithm>
#include <vector>

namespace {

// Serves as a Reconhece test: true for a T or any subclass of it, false for null or other types.
template <class T>
bool Eh(const QObject *o)
{
    return qobject_cast<const T *>(o) != nullptr;
}

// Lines joined by CR LF, as the platform's memo and list texts are.
QString LinhasCRLF(QString texto)
{
    // CR LF is first collapsed to LF so that existing pairs are not doubled into CR CR LF;
    // "a\r\nb\nc" becomes "a\r\nb\r\nc".
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return texto.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// Empty text yields an empty list, because the single empty piece from split is dropped as a
// trailing empty line; a lone CR stays inside its line.
QStringList LinhasDeTexto(const QString &texto)
{
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList linhas = t.split(QLatin1Char('\n'));
    // "a\r\nb\r\n" is two items, as the platform's Items.Text reads it.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

// Each item is followed by CR LF, so items a, b give "a\r\nb\r\n" and an empty list gives an empty
// string, which LinhasDeTexto reads back as the same items.
QString TextoItens(const QListWidget *l)
{
    QString texto;
    for (int i = 0; i < l->count(); ++i)
        texto += l->item(i)->text() + QStringLiteral("\r\n");
    return texto;
}

// Ordem rises in steps of 10, so the vector starts sorted as RegistraClasseControleTela's
// upper_bound needs; a class registered with Ordem 15 is tried between TEdit and TMemo. The first
// recognizer that matches wins.
std::vector<TClasseControleTela> ClassesBasicas()
{
    std::vector<TClasseControleTela> c;
    // TJvDBLookupEdit and the pickers are QWidgets, not line edits, so TEdit
    // never takes them.
    c.push_back({QStringLiteral("TEdit"), 10, Eh<QLineEdit>,
                 [](const QObject *o) { return qobject_cast<const QLineEdit *>(o)->text(); },
                 [](QObject *o, const QString &v) { qobject_cast<QLineEdit *>(o)->setText(v); }});
    c.push_back({QStringLiteral("TMemo"), 20, Eh<QPlainTextEdit>,
                 [](const QObject *o) {
                     return LinhasCRLF(qobject_cast<const QPlainTextEdit *>(o)->toPlainText());
                 },
                 [](QObject *o, const QString &v) {
                     // Reverses the getter's conversion, turning CR LF back into LF before the
                     // text reaches the editor.
                     QString t = v;
                     qobject_cast<QPlainTextEdit *>(o)->setPlainText(t.replace(QStringLiteral("\r\n"),
                                                                               QStringLiteral("\n")));
                 }});
    c.push_back({QStringLiteral("TRadioGroup"), 30, Eh<TRadioGroup>,
                 [](const QObject *o) {
                     return QString::number(qobject_cast<const TRadioGroup *>(o)->ItemIndex());
                 },
                 [](QObject *o, const QString &v) {
                     qobject_cast<TRadioGroup *>(o)->SetItemIndex(rtl::StrToInt(v));
                 }});
    c.push_back({QStringLiteral("TDBLookupComboBox"), 40, Eh<TDBLookupComboBox>,
                 [](const QObject *o) {
                     // A null key reads as an empty string, and the setter maps an empty string
                     // back to a null key, so the pair round-trips.
                     const QVariant k = qobject_cast<const TDBLookupComboBox *>(o)->KeyValue();
                     return k.isNull() ? QString() : k.toString();
                 },
                 [](QObject *o, const QString &v) {
                     qobject_cast<TDBLookupComboBox *>(o)->SetKeyValue(v.isEmpty() ? QVariant()
                                                                                   : QVariant(v));
                 }});
    c.push_back({QStringLiteral("TJvDBLookupEdit"), 50, Eh<TJvDBLookupEdit>,
                 [](const QObject *o) { return qobject_cast<const TJvDBLookupEdit *>(o)->LookupValue(); },
                 [](QObject *o, const QString &v) { qobject_cast<TJvDBLookupEdit *>(o)->SetLookupValue(v); }});
    c.push_back({QStringLiteral("TComboBox"), 60, Eh<QComboBox>,
                 [](const QObject *o) {
                     return QString::number(qobject_cast<const QComboBox *>(o)->currentIndex());
                 },
                 [](QObject *o, const QString &v) {
                     auto *cb = qobject_cast<QComboBox *>(o);
                     const int i = rtl::StrToInt(v);
                     // -1 is accepted and means no current item; any other index outside
                     // 0..count-1 raises EConvertError.
                     if (i < -1 || i >= cb->count())
                         throw rtl::EConvertError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(i));
                     cb->setCurrentIndex(i);
                 }});
    c.push_back({QStringLiteral("TCheckBox"), 70, Eh<QCheckBox>,
                 [](const QObject *o) {
                     // The setter checks only on the exact string "True"; "true", "1" or anything
                     // else unchecks.
                     return qobject_cast<const QCheckBox *>(o)->isChecked() ? QStringLiteral("True")
                                                                            : QStringLiteral("False");
                 },
                 [](QObject *o, const QString &v) {
                     qobject_cast<QCheckBox *>(o)->setChecked(v == QLatin1String("True"));
                 }});
    c.push_back({QStringLiteral("TSpinEdit"), 80, Eh<QSpinBox>,
                 [](const QObject *o) { return QString::number(qobject_cast<const QSpinBox *>(o)->value()); },
                 [](QObject *o, const QString &v) { qobject_cast<QSpinBox *>(o)->setValue(rtl::StrToInt(v)); }});
    // Records one entry per item; read and set by the callers item by item.
    c.push_back({QStringLiteral("TCheckListBox"), 90, Eh<TCheckListBox>, {}, {}});
    c.push_back({QStringLiteral("TListBox"), 110, Eh<QListWidget>,
                 [](const QObject *o) { return TextoItens(qobject_cast<const QListWidget *>(o)); },
                 [](QObject *o, const QString &v) {
                     auto *l = qobject_cast<QListWidget *>(o);
                     l->clear();
                     l->addItems(LinhasDeTexto(v));
                 }});
    return c;
}

// classes stays sorted by Ordem; grades and fontes are tried in registration order.
struct TRegistro
{
    QMutex trava;
    std::vector<TClasseControleTela> classes = ClassesBasicas();
    std::vector<std::pair<QString, TDataSetDeObjeto>> grades;
    std::vector<std::pair<QString, TDataSetDeObjeto>> fontes;
};

TRegistro &RegistroControles()
{
    // Built on first use, which is when the basic classes are loaded; C++ makes this
    // initialization thread-safe.
    static TRegistro r;
    return r;
}

// An existing name keeps its place in the list and only gets the new function; a new name goes to
// the end.
void Substitui(std::vector<std::pair<QString, TDataSetDeObjeto>> &lista, const QString &nome,
               const TDataSetDeObjeto &f)
{
    for (auto &p : lista)
        if (p.first == nome) {
            p.second = f;
            return;
        }
    lista.emplace_back(nome, f);
}

bool ComponenteDe(QObject *o, TRegistro &r, TComponenteTela &c)
{
    // Cleared first so fields from an earlier classification never carry over into c.
    c = {};
    c.Objeto = o;
    for (const TClasseControleTela &k : r.classes)
        if (k.Reconhece(o)) {
            c.Tipo = TTipoComponenteTela::Controle;
            // Points at the element inside r.classes, so it stays valid only until a later
            // registration changes that vector.
            c.Classe = &k;
            return true;
        }
    for (const auto &[nome, f] : r.grades)
        if (o->inherits(nome.toLatin1().constData())) {
            c.Tipo = TTipoComponenteTela::Grade;
            c.DataSet = f(o);
            return true;
        }
    if (auto *cds = qobject_cast<TClientDataSet *>(o)) {
        c.Tipo = TTipoComponenteTela::ClientDataSet;
        c.DataSet = cds;
        return true;
    }
    for (const auto &[nome, f] : r.fontes)
        if (o->inherits(nome.toLatin1().constData())) {
            c.Tipo = TTipoComponenteTela::FonteDados;
            c.DataSet = f(o);
            return true;
        }
    return false;
}

void Percorre(QObject *pai, TRegistro &r, QList<TComponenteTela> &saida)
{
    for (QObject *filho : pai->children()) {
        const QString nome = filho->objectName();
        // Unnamed and qt_-prefixed children are never classified but are still searched, as are
        // named children no recognizer takes; a recognized child ends the descent, so a grid's
        // inner widgets are not reported separately.
        if (!nome.isEmpty() && !nome.startsWith(QLatin1String("qt_"))) {
            TComponenteTela c;
            if (ComponenteDe(filho, r, c)) {
                saida.append(c);
                continue;
            }
        }
        Percorre(filho, r, saida);
    }
}

} // namespace

void RegistraClasseControleTela(const TClasseControleTela &classe)
{
    TRegistro &r = RegistroControles();
    const QMutexLocker guarda(&r.trava);
    // Erasing then inserting replaces an earlier registration of the same Classe; upper_bound puts
    // the new entry after any with equal Ordem, so those are tried before it.
    std::erase_if(r.classes, [&](const TClasseControleTela &k) { return k.Classe == classe.Classe; });
    const auto pos = std::upper_bound(r.classes.begin(), r.classes.end(), classe.Ordem,
                                      [](int ordem, const TClasseControleTela &k) { return ordem < k.Ordem; });
    r.classes.insert(pos, classe);
}

void RegistraGradeTela(const QString &nome, const TDataSetDeObjeto &dataSet)
{
    TRegistro &r = RegistroControles();
    const QMutexLocker guarda(&r.trava);
    Substitui(r.grades, nome, dataSet);
}

void RegistraFonteDadosTela(const QString &nome, const TDataSetDeObjeto &dataSet)
{
    TRegistro &r = RegistroControles();
    const QMutexLocker guarda(&r.trava);
    Substitui(r.fontes, nome, dataSet);
}

QList<TComponenteTela> ComponentesTela(QObject *form)
{
    QList<TComponenteTela> saida;
    if (!form)
        return saida;
    TRegistro &r = RegistroControles();
    // The lock is held through the whole walk, including the grid and source functions it calls,
    // so those functions must not call back into these registry routines or the non-recursive
    // mutex deadlocks.
    const QMutexLocker guarda(&r.trava);
    Percorre(form, r, saida);
    return saida;
}

// Classifies one object with no name filter and no descent into children.
bool ComponenteTelaDe(QObject *objeto, TComponenteTela &componente)
{
    if (!objeto)
        return false;
    TRegistro &r = RegistroControles();
    const QMutexLocker guarda(&r.trava);
    return ComponenteDe(objeto, r, componente);
}

QString HelpKeyword(const QObject *controle)
{
    // A missing property, like a null control, gives an empty string.
    return controle ? controle->property("HelpKeyword").toString() : QString();
}

// Radio groups and combo boxes give the item text at indice; a negative index or any other control
// gives an empty string.
QString TextoItemControle(const QObject *controle, int indice)
{
    if (indice < 0)
        return QString();
    if (auto *rg = qobject_cast<const TRadioGroup *>(controle))
        return rg->Items().value(indice);
    if (auto *cb = qobject_cast<const QComboBox *>(controle))
        return indice < cb->count() ? cb->itemText(indice) : QString();
    return QString();
}
