// TKovraTabelaORM: non-visual component that copies the properties of a table
// object (TTabela, KovraORMBase.h) into the controls of a form bound to it and
// back again. A control is bound by its TabelaORM (this component) and its
// NomeCampo (the property's name, matched without regard to case, as the
// desktop platform's type information does). Four control kinds take part:
// TKovraEditORM, TDatePicker, TEditNumero and TcxMoedaEdit.
//
// Called by the DMS forms with their own table objects; nothing in this
// program calls it.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class TTabela;

class TKovraTabelaORM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString NomeVariavel MEMBER NomeVariavel)

public:
    explicit TKovraTabelaORM(QObject *owner = nullptr);

    // Kept for the form descriptions; no behaviour.
    QString NomeVariavel;

    // Record to controls: every bound control of FormAtivo (all its
    // descendants, in creation order) shows its property of Tabela.
    void Abrir(QObject *FormAtivo, TTabela *Tabela);
    // Controls to record: each bound control's text goes into its property,
    // converted by the Brazilian rules when the property is not text.
    void Salvar(QObject *FormAtivo, TTabela *Tabela);
};

namespace kovraorm {

// Property values as the controls show them: dates "dd/mm/yyyy" (a time of
// day other than 00:00 follows), numbers in the regional form ("1234,5"),
// an unset value as empty text.
QString ValorComoTexto(const QVariant &valor);

// Number written in the Brazilian way: blanks and a leading "R$" ignored,
// "." thousands separators dropped, "," the decimal point; empty gives 0.
bool TextoParaNumero(const QString &texto, double &valor);

// A control's text turned into a value of the property's type: text as it
// stands; numbers by TextoParaNumero (whole numbers must be whole); dates
// "dd/mm/yyyy" (empty: no date); "True"/"False". False when it does not convert.
bool TextoParaValor(const QString &texto, QMetaType tipo, QVariant &valor);

} // namespace kovraorm
