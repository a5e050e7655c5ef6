#pragma once
// Shared pieces of the JSON tests: a time zone set for one test, and a
// client dataset built in memory from field definitions.
#include "platform/data/DBClient.h"
#include "platform/data/Provider.h"
#include "platform/data/SqlExpr.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <ctime>
#include <cstdlib>
#include <memory>

// A Firebird table of the test's own read through a provider into a client
// dataset, as the modules read theirs.
class DataSetFirebirdJson : public ::testing::Test
{
protected:
    void Prepara(const QStringList &carga, const QString &comando)
    {
        db.load(carga);
        conn.UseDatabase(db.database());
        sds = new TSQLDataSet(&servidor);
        sds->SetSQLConnection(&conn);
        sds->SetCommandText(comando);
        dsp = new TDataSetProvider(&servidor);
        dsp->SetDataSet(sds);
        dsp->SetOptions(poAllowCommandText);
        cds = new TClientDataSet(&cliente);
        cds->SetProvider(dsp);
    }

    TClientDataSet &Abre(const QString &sql = {})
    {
        if (!sql.isEmpty())
            cds->SetCommandText(sql);
        cds->Open();
        return *cds;
    }

    TestDatabase db;
    TSQLConnection conn;
    QObject servidor, cliente;
    TSQLDataSet *sds = nullptr;
    TDataSetProvider *dsp = nullptr;
    TClientDataSet *cds = nullptr;
};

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
