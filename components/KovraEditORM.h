// TKovraEditORM: a plain edit bound to a property of a table object through
// TabelaORM and NomeCampo (see KovraTabelaORM.h).
#pragma once

#include <QLineEdit>
#include <QString>

class TKovraTabelaORM;

class TKovraEditORM : public QLineEdit
{
    Q_OBJECT
public:
    explicit TKovraEditORM(QWidget *owner = nullptr)
        : QLineEdit(owner)
    {
    }

    TKovraTabelaORM *TabelaORM() const { return m_tabelaORM; }
    void SetTabelaORM(TKovraTabelaORM *t) { m_tabelaORM = t; }
    QString NomeCampo() const { return m_nomeCampo; }
    void SetNomeCampo(const QString &n) { m_nomeCampo = n; }

private:
    TKovraTabelaORM *m_tabelaORM = nullptr;
    QString m_nomeCampo;
};
