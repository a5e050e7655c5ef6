/*
 * Qt widgets that keep what the screens read and write. TRadioGroup ties a QButtonGroup, whose
 * button ids are item indexes, to a vertical layout. TDBLookupComboBox holds its key apart from
 * the shown row, so the key survives list changes.
 */
#include "platform/ui/ControlesVcl.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

// The button group and the layout are children of the box, which owns them.
TRadioGroup::TRadioGroup(QWidget *parent)
    : QGroupBox(parent), m_grupo(new QButtonGroup(this)), m_layout(new QVBoxLayout(this))
{
    m_grupo->setExclusive(true);
    m_layout->setContentsMargins(8, 4, 8, 4);
    m_layout->setSpacing(2);
}

TRadioGroup::TRadioGroup(const QString &titulo, const QStringList &itens, QWidget *parent)
    : TRadioGroup(parent)
{
    setTitle(titulo);
    SetItems(itens);
}

QRadioButton *TRadioGroup::Botao(int indice) const
{
    // Button ids equal item indexes because SetItems adds button i with id i.
    return qobject_cast<QRadioButton *>(m_grupo->button(indice));
}

void TRadioGroup::SetItems(const QStringList &itens)
{
    // Old buttons are removed and deleted first, so a new list also drops the selection.
    for (QAbstractButton *b : m_grupo->buttons()) {
        m_grupo->removeButton(b);
        delete b;
    }
    m_itens = itens;
    for (int i = 0; i < itens.size(); ++i) {
        auto *botao = new QRadioButton(itens.at(i), this);
        m_grupo->addButton(botao, i);
        m_layout->addWidget(botao);
    }
}

int TRadioGroup::ItemIndex() const
{
    // checkedId gives -1 when no button is checked.
    return m_grupo->checkedId();
}

void TRadioGroup::SetItemIndex(int indice)
{
    if (QAbstractButton *b = m_grupo->button(indice)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked: lift exclusivity to clear.
    m_grupo->setExclusive(false);
    for (QAbstractButton *b : m_grupo->buttons())
        b->setChecked(false);
    m_grupo->setExclusive(true);
}

TCheckListBox::TCheckListBox(QWidget *parent) : QListWidget(parent) {}

void TCheckListBox::SetItems(const QStringList &itens)
{
    clear();
    for (const QString &texto : itens) {
        auto *item = new QListWidgetItem(texto, this);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

QString TCheckListBox::Item(int indice) const
{
    const QListWidgetItem *i = item(indice);
    return i ? i->text() : QString();
}

bool TCheckListBox::Checked(int indice) const
{
    const QListWidgetItem *i = item(indice);
    return i && i->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int indice, bool marcado)
{
    if (QListWidgetItem *i = item(indice))
        i->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
}

TDBLookupComboBox::TDBLookupComboBox(QWidget *parent) : QComboBox(parent) {}

void TDBLookupComboBox::SetLista(const QStringList &chaves, const QStringList &rotulos)
{
    clear();
    // The keys decide the item count; when rotulos is shorter, value(i) shows an empty label.
    for (int i = 0; i < chaves.size(); ++i)
        addItem(rotulos.value(i), chaves.at(i));
    // The kept key is applied again, so the selection survives a reload of the list.
    SetKeyValue(m_chave);
}

void TDBLookupComboBox::SetKeyValue(const QVariant &chave)
{
    m_chave = chave;
    // Keys are matched as strings; a key not found shows row -1 but stays in m_chave.
    setCurrentIndex(chave.isNull() ? -1 : findData(chave.toString()));
}

TJvDBLookupEdit::TJvDBLookupEdit(QWidget *parent) : QWidget(parent), m_edit(new QLineEdit(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    m_edit->setReadOnly(true);
}

void TJvDBLookupEdit::SetLookupValue(const QString &valor)
{
    m_valor = valor;
    m_edit->setText(valor);
}
