// TTabela: base of the table objects of the DMS forms. A table object carries
// one record as Qt properties (Q_PROPERTY stands for the run-time type
// information of the desktop platform); the binding component
// TKovraTabelaORM (KovraTabelaORM.h) copies those properties into the bound
// controls of a form and back again.
//
// Table-field marker: a property is a field of the table when its class (or a
// base class) declares a class info named "CampoTabela" whose value is the
// property's name, one entry per field:
//
//   class TOficina : public TTabela
//   {
//       Q_OBJECT
//       Q_PROPERTY(QString NOME MEMBER NOME)
//       Q_CLASSINFO("CampoTabela", "NOME")
//       ...
//   };
//
// Properties without the marker (OperacaoOrm, objectName...) are not fields.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class TTabela : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString OperacaoOrm READ OperacaoOrm WRITE SetOperacaoOrm)

public:
    // Name of the class info that marks a property as a table field.
    static constexpr const char *kMarcadorCampo = "CampoTabela";

    explicit TTabela(QObject *owner = nullptr);
    ~TTabela() override;

    // The marked properties, in the order the meta-object lists them (base
    // classes first); rebuilt on every read.
    const QStringList &Fields() const;

    // The previous state of the record, kept by derived classes; not owned.
    TTabela *Old() const { return m_old; }

    // "C" after creation.
    QString OperacaoOrm() const { return m_operacaoOrm; }
    void SetOperacaoOrm(const QString &operacao) { m_operacaoOrm = operacao; }

    // Each table class fills itself from its source.
    virtual void MoveToObj() = 0;

protected:
    void SetOld(TTabela *old) { m_old = old; }

private:
    mutable QStringList m_fields;
    TTabela *m_old = nullptr;
    QString m_operacaoOrm = QStringLiteral("C");
};
