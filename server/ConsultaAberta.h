#pragma once
// One-shot look-ups of the server modules on one of their SQL datasets: the
// dataset is opened on a statement and closed on every way out of the scope,
// so no look-up leaves a cursor open on the shared connection.
#include "platform/data/SqlExpr.h"

#include <QString>

class TConsultaAberta
{
public:
    TConsultaAberta(TSQLDataSet *sds, const QString &comando) : m_sds(sds)
    {
        m_sds->Close();
        m_sds->SetCommandText(comando);
        m_sds->Open();
    }
    ~TConsultaAberta() { m_sds->Close(); }
    TConsultaAberta(const TConsultaAberta &) = delete;
    TConsultaAberta &operator=(const TConsultaAberta &) = delete;

    bool Vazia() const { return m_sds->IsEmpty(); }
    TField *Campo(const char *nome) const { return m_sds->FieldByName(QString::fromLatin1(nome)); }
    double Valor(const char *nome) const { return Campo(nome)->AsFloat(); }
    // CHAR columns come back padded with blanks.
    QString Texto(const char *nome) const { return Campo(nome)->AsString().trimmed(); }

private:
    TSQLDataSet *m_sds;
};

// Opens `sds` on `comando`, hands it to `le` when a row came back, and closes
// it on every exit. Answers whether there was a row.
template <class F>
bool LePrimeiraLinha(TSQLDataSet *sds, const QString &comando, F le)
{
    TConsultaAberta consulta(sds, comando);
    if (consulta.Vazia())
        return false;
    le(sds);
    return true;
}
