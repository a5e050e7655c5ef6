#pragma once
// Shared pieces of the JSON tests: a time zone set for one test, and a
// client dataset built in memory from field definitions.
#include "platform/data/DBClient.h"

#include <QByteArray>
#include <ctime>
#include <cstdlib>
#include <memory>

// Sets TZ for the lifetime of the object and restores the previous value.
class FusoHorario
{
public:
    explicit FusoHorario(const char *tz)
    {
        m_tinha = qEnvironmentVariableIsSet("TZ");
        m_anterior = qgetenv("TZ");
        qputenv("TZ", tz);
        tzset();
    }
    ~FusoHorario()
    {
        if (m_tinha)
            qputenv("TZ", m_anterior);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_tinha = false;
    QByteArray m_anterior;
};

struct DefCampo
{
    const char *nome;
    TFieldType tipo;
    int tamanho = 0;
};

// An empty, open client dataset with these fields.
inline std::unique_ptr<TClientDataSet> DataSetMemoria(std::initializer_list<DefCampo> campos)
{
    auto cds = std::make_unique<TClientDataSet>();
    for (const DefCampo &c : campos)
        cds->FieldDefs().Add(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
    cds->CreateDataSet();
    return cds;
}
