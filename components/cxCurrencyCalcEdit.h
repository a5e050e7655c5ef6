// TcxMoedaEdit: the money editor of the component set. Typing works like a
// cash register: digits enter from the right with two fixed decimals, and
// Backspace takes the last one back; "." turns the sign when negative values
// are accepted; "*", "+", "-" and "/" open the numeric edits' calculator
// (TCalculadoraPopup) with that operation. The amount is shown with or
// without "R$" and, when asked, negative amounts are painted red.
//
// TcxCurrencyCalcProperties holds the display rules of the edit (formats,
// precision, the text of an empty edit) and turns values into the text shown.
//
// Bound to table objects through TabelaORM and NomeCampo (KovraTabelaORM.h).
#pragma once

#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QVariant>

class TKovraTabelaORM;
class TcxMoedaEdit;

class TcxCurrencyCalcProperties : public QObject
{
    Q_OBJECT
public:
    explicit TcxCurrencyCalcProperties(QObject *owner = nullptr);

    // The currency format of the regional settings ("R$ ,0.00;-R$ ,0.00" for
    // the Brazilian ones), with the currency symbol quoted.
    static QString DefaultDisplayFormat();

    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &f);
    bool DisplayFormatAssigned() const { return m_displayFormatAssigned; }
    QString EditFormat;
    // The display format is used while the edit has the focus, too.
    bool UseDisplayFormatWhenEditing = false;
    // Every change reaches the value at once (no separate posting step).
    bool ImmediatePost = false;
    // Shown when the value is null.
    QString Nullstring;
    // Digits of the general and scientific texts; 0 means 15.
    int Precision = 0;
    bool UseThousandSeparator = false;
    bool ScientificFormat = false;
    // After the calculator closes, the whole text is selected (else the caret
    // goes to the end).
    bool AutoSelect = true;

    // The text shown for a value: empty for null; by the display format when
    // there is one; else general (or scientific) text at the precision.
    void PrepareDisplayValue(const QVariant &AEditValue, QString &DisplayValue, bool AEditFocused) const;
    // A text of the edit read back into a value. Error and AErrorText report
    // a text that is no amount; ADisplayValue then stays as it was.
    void ValidateDisplayValue(QVariant &ADisplayValue, QString &AErrorText, bool &Error, TcxMoedaEdit *AEdit) const;

private:
    QString m_displayFormat;
    bool m_displayFormatAssigned = false;
};

class TcxMoedaEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE SetValue)
    Q_PROPERTY(bool MostrarSimboloMoeda READ MostrarSimboloMoeda WRITE SetSimboloMoeda)

public:
    explicit TcxMoedaEdit(QWidget *owner = nullptr);
    ~TcxMoedaEdit() override;

    TcxCurrencyCalcProperties *Properties() const { return m_properties; }

    bool MostrarSimboloMoeda() const { return m_simbolo; }
    void SetSimboloMoeda(bool mostrar);
    bool NegativoVermelho = false;
    bool AceitaNegativo = false;

    TKovraTabelaORM *TabelaORM() const { return m_tabelaORM; }
    void SetTabelaORM(TKovraTabelaORM *t) { m_tabelaORM = t; }
    QString NomeCampo() const { return m_nomeCampo; }
    void SetNomeCampo(const QString &n) { m_nomeCampo = n; }

    // The amount; 0 while the edit is empty (null).
    double Value() const;
    void SetValue(double value);
    // Null or a double.
    QVariant EditValue() const { return m_editValue; }
    void SetEditValue(const QVariant &value);

    // Applies the display and edit formats of MostrarSimboloMoeda.
    void FormataParametros();

    // The edit's key rules, callable directly (keyPressEvent routes to them).
    void KeyPress(QChar key);
    void KeyDown(int key, Qt::KeyboardModifiers mods);
    // The calculator closed: `aceito` when its value was taken.
    void PopupFechado(bool aceito, double valor);

signals:
    // The value changed (typed, calculated or written).
    void OnEditValueChanged();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void EditValueChanged();
    void Mostra();
    void DefineValorDigitado(double valor);
    void AbreCalculadora(QChar operacao);
    void CaretNoFim();

    TcxCurrencyCalcProperties *m_properties = nullptr;
    QVariant m_editValue;
    bool m_simbolo = false;
    TKovraTabelaORM *m_tabelaORM = nullptr;
    QString m_nomeCampo;
};
