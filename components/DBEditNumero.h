// TDBEditNumero: numeric edit bound to a field of a dataset.
//
// Shows the field (its display text while the edit has no focus; the numeric
// field's display format follows the mask), puts the dataset into edit mode
// when the user starts typing and writes the text back into the field as it
// is typed and when the focus leaves. The mask rules are those of TEditNumero;
// typing a number over the whole selected value of a record being browsed
// replaces the value.
#pragma once

#include "components/EditNumero.h"
#include "platform/data/DB.h"

#include <QLineEdit>
#include <QPointer>

class TDBEditNumero : public QLineEdit
{
    Q_OBJECT
public:
    explicit TDBEditNumero(QWidget *owner = nullptr);
    ~TDBEditNumero() override;

    // DataSource / DataField
    TDataSet *DataSource() const { return m_dataSet; }
    void SetDataSource(TDataSet *ds);
    QString DataField() const { return m_dataField; }
    void SetDataField(const QString &f);
    TField *Field() const;
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool v) { setReadOnly(v); }

    QString MascaraEdicao() const { return m_mascara; }
    void SetMascaraEdicao(const QString &m) { m_mascara = m; }

    // Kept for the form descriptions; no behaviour.
    double Value = 0;
    double MaxValue = 0;
    unsigned DecimalPlaces = 2;
    bool DecimalPlacesAlwaysShown = false;
    QString DisplayFormat;
    bool ShowButton = true;

    // The platform's handlers, callable directly.
    void DoEnter();
    void DoExit();
    void Change();
    // True when the key was taken over (the platform's handling must not run).
    bool KeyDown(int key, Qt::KeyboardModifiers mods);

signals:
    void OnChange();

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool EmEdicao() const;
    void Carrega();
    void GravaCampo(bool final);
    void DefineSemEventos(const QString &texto);
    void Recusa();
    void AbreCalculadora();

    QPointer<TDataSet> m_dataSet;
    QList<QMetaObject::Connection> m_conexoes;
    QString m_dataField;
    QString m_mascara;
    bool sem_eventos = false;
    bool limpar = false;
    QString val_entrada;
    QString ult_texto;
    int m_ctrl = 0;
    bool m_modificado = false;
    bool m_gravando = false;
};
