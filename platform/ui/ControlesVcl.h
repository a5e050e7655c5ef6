#pragma once
// Small stand-ins for the VCL and JEDI controls that screens of the DMS
// record and restore (framework/ControlesTela.h maps them): a radio group, a
// check-list box, a data-aware lookup combo box and a lookup edit. Each keeps
// only what the screens read and write; binding to a lookup dataset is left
// to the screen that fills the items.
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class QButtonGroup;
class QLineEdit;
class QRadioButton;
class QVBoxLayout;

// A group of radio buttons, one per item; ItemIndex -1 selects none.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget *parent = nullptr);
    // A titled group with its items.
    TRadioGroup(const QString &titulo, const QStringList &itens, QWidget *parent = nullptr);
    QStringList Items() const { return m_itens; }
    int Count() const { return int(m_itens.size()); }
    // The button of an item; null out of range.
    QRadioButton *Botao(int indice) const;
    void SetItems(const QStringList &itens);
    int ItemIndex() const;
    // An index out of range selects none.
    void SetItemIndex(int indice);

private:
    QStringList m_itens;
    QButtonGroup *m_grupo = nullptr;
    QVBoxLayout *m_layout = nullptr;
};

// A list of items each with a check box.
class TCheckListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TCheckListBox(QWidget *parent = nullptr);
    void SetItems(const QStringList &itens);
    int Count() const { return count(); }
    QString Item(int indice) const;
    bool Checked(int indice) const;
    void SetChecked(int indice, bool marcado);
};

// A combo box whose selected row is known by its key (KeyValue); a null
// KeyValue selects no row. The keys are given with the items.
class TDBLookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget *parent = nullptr);
    // One item per key; rotulos[i] is shown for chaves[i].
    void SetLista(const QStringList &chaves, const QStringList &rotulos);
    QVariant KeyValue() const { return m_chave; }
    // A key not in the list is kept (as the lookup keeps a key it cannot
    // show) and no row is shown.
    void SetKeyValue(const QVariant &chave);

private:
    QVariant m_chave;
};

// An edit that looks a value up: LookupValue is the key kept, the edit
// shows it.
class TJvDBLookupEdit : public QWidget
{
    Q_OBJECT
public:
    explicit TJvDBLookupEdit(QWidget *parent = nullptr);
    QString LookupValue() const { return m_valor; }
    void SetLookupValue(const QString &valor);

private:
    QString m_valor;
    QLineEdit *m_edit = nullptr;
};
