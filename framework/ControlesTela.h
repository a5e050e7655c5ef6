#pragma once
// The controls a screen records and restores with its reporting period or a
// configuration file (TdmGeral's period and screen-configuration routines),
// mapped once: which objects of a form count, in which order, under which
// class, and how a value is read from and set into each.
//
// Classes, tested in this order (the first match decides):
//   TEdit (QLineEdit), TMemo (QPlainTextEdit), TRadioGroup, TDBLookupComboBox,
//   TJvDBLookupEdit, TComboBox (QComboBox), TCheckBox (QCheckBox),
//   TSpinEdit (QSpinBox), TCheckListBox, TDatePicker, TListBox (QListWidget),
//   TEditSelRegistro.
// TDatePicker and TEditSelRegistro and the grids (TDBGrid, TcxGridDBTableView)
// live in components/, above this layer: that layer hands them down, with
// TDataSource (platform/data/DataSource.h), once with InstalaControlesTela()
// (components/ControlesTelaComponentes.h) before a screen is recorded or
// restored.
//
// A form's components are its named descendants in creation order; a
// recognised control or grid is one component (a picker's own edit is not
// met again), other widgets are walked into. Objects without a name and
// Qt's internal parts ("qt_" names) are not components.
#include "platform/data/DBClient.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// One class of recorded control.
struct TClasseControleTela
{
    QString Classe;  // "TEdit", "TDatePicker"...
    int Ordem = 0;   // position among the classes (see above)
    std::function<bool(const QObject *)> Reconhece;
    // The recorded value (not used for TCheckListBox, which records items).
    std::function<QString(const QObject *)> Le;
    // Sets the value; an invalid number raises rtl::EConvertError.
    std::function<void(QObject *, const QString &)> Aplica;
};

// The client dataset a grid or data source shows; null when none (or when
// the object is not one).
using TDataSetDeObjeto = std::function<TClientDataSet *(const QObject *)>;

// Hands down a class of a higher layer (kept in Ordem among the others; a
// class already known by that name is replaced).
void RegistraClasseControleTela(const TClasseControleTela &classe);
// Hands down the grids (recorded as their dataset's rows) and the data
// sources (restored by their own name).
void RegistraGradeTela(const QString &nome, const TDataSetDeObjeto &dataSet);
void RegistraFonteDadosTela(const QString &nome, const TDataSetDeObjeto &dataSet);

enum class TTipoComponenteTela { Controle, Grade, ClientDataSet, FonteDados };

struct TComponenteTela
{
    QObject *Objeto = nullptr;
    TTipoComponenteTela Tipo = TTipoComponenteTela::Controle;
    const TClasseControleTela *Classe = nullptr;  // for Controle
    // For Grade and FonteDados: the dataset shown (may be null).
    TClientDataSet *DataSet = nullptr;

    QString Nome() const { return Objeto->objectName(); }
    bool EhClasse(const char *nome) const { return Classe && Classe->Classe == QLatin1String(nome); }
};

// The components of a form, as described above.
QList<TComponenteTela> ComponentesTela(QObject *form);

// The one object as a component; false when it is none of the above.
bool ComponenteTelaDe(QObject *objeto, TComponenteTela &componente);

// The control's HelpKeyword (a dynamic property of that name), empty when
// not set.
QString HelpKeyword(const QObject *controle);

// Item text at `indice` of a radio group or combo box; empty when the index
// is out of range or the control has no items.
QString TextoItemControle(const QObject *controle, int indice);
