// TEditNumero: edit for a number typed on the DMS forms.
//
// The display mask (MascaraEdicao) is a number-format mask ("#,##0.00"): keys
// the mask does not allow are refused while typing (by one Backspace, as the
// user would), the number is shown formatted by the mask when the focus
// leaves, and Ctrl pressed twice in a row opens a small calculator whose result
// goes into the edit when the mask can show it.
//
// The mask rules are shared with TDBEditNumero (DBEditNumero.h).
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QString>

class QLabel;

namespace editnumero {

// ",0.##" and "0" stand for "############0" (thirteen digits, no decimals).
QString NormalizaMascara(const QString &mascara);

// Digit places of a mask before and after its decimal point.
struct Limites
{
    int inteiros = 0;
    int decimais = 0;
};
Limites LimitesMascara(const QString &mascara);

// After removing every "," and ".", only "-" and digits remain (and something does).
bool TextoNumerico(const QString &texto);

// The largest number a mask can show, as text ("#,##0.00" -> "9999,99").
QString MaximoMascara(const QString &mascara);

} // namespace editnumero

// Pop-up calculator of the numeric edits: a display, digit and operator
// buttons; OK gives the value shown. Shown through the dialog service.
class TCalculadoraPopup : public QDialog
{
    Q_OBJECT
public:
    explicit TCalculadoraPopup(QWidget *owner);
    double Valor() const { return m_valor; }
    void SetValor(double v);
    // Keys "0".."9", ",", "+", "-", "*", "/", "=", "C" as the buttons give them.
    void Tecla(const QString &tecla);

private:
    void Mostra();
    void Calcula();

    QLabel *m_visor = nullptr;
    QString m_entrada;
    double m_valor = 0;
    double m_acumulado = 0;
    QChar m_operacao;
};

class TKovraTabelaORM;

class TEditNumero : public QLineEdit
{
    Q_OBJECT
public:
    explicit TEditNumero(QWidget *owner = nullptr);
    ~TEditNumero() override;

    Qt::Alignment Alignment() const { return alignment(); }
    void SetAlignment(Qt::Alignment a) { setAlignment(a); }
    // Read: the text trimmed.
    QString Text() const;
    void SetText(const QString &value);
    QString MascaraEdicao() const { return m_mascara; }
    void SetMascaraEdicao(const QString &m) { m_mascara = m; }
    double Value() const { return m_value; }
    void SetValue(double value);
    // The text read as a number ("." dropped, "," as the decimal point); 0 when
    // empty or not a number.
    double ValorFloat() const;

    // Binding of the table-object form binding.
    TKovraTabelaORM *TabelaORM() const { return m_tabelaORM; }
    void SetTabelaORM(TKovraTabelaORM *t) { m_tabelaORM = t; }
    QString NomeCampo() const { return m_nomeCampo; }
    void SetNomeCampo(const QString &n) { m_nomeCampo = n; }

    // Kept for the form descriptions; no behaviour.
    unsigned DecimalPlaces = 2;
    bool DecimalPlacesAlwaysShown = false;
    QString DisplayFormat;
    double MaxValue = 0;
    bool ShowButton = true;

    // Hook to build the calculator (tests may replace it); the edit owns it
    // while it is open.
    static TCalculadoraPopup *CriaCalculadora(QWidget *owner) { return new TCalculadoraPopup(owner); }

signals:
    // OnChange: the text changed (not while the edit rewrites it itself).
    void OnChange();

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

public:
    // The platform's handlers, callable directly.
    void DoEnter();
    void DoExit();
    void Change();
    void KeyDown(int key, Qt::KeyboardModifiers mods);

private:
    void AbreCalculadora();
    void Recusa();
    void DefineSemEventos(const QString &texto);

    QString m_mascara;
    double m_value = 0;
    TKovraTabelaORM *m_tabelaORM = nullptr;
    QString m_nomeCampo;
    bool saindo = false;
    bool editando = false;
    bool naopassou = false;
    int m_ctrl = 0;
};
