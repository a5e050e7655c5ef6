// Shared pieces of the data-module frame tests: a Firebird table, a server
// module built on the frame, and a recording stand-in for the SQL adapter.
#pragma once

#include "TestDatabase.h"
#include "framework/ModuloDados.h"
#include <gtest/gtest.h>

namespace frame {

struct ChamadaAdaptador
{
    QString sql;
    QString banco;
    int revenda = 0;
    bool forcaPreco = false;
};

// Installs a session context (database kind, dealership) and an adapter that
// records its calls and answers the text unchanged, for one test.
class ContextoDeTeste
{
public:
    explicit ContextoDeTeste(const QString &banco, int revenda = 3)
    {
        auto &ctx = ContextoModulos();
        ctx.BancoDados = [banco] { return banco; };
        ctx.Revenda = [revenda] { return revenda; };
        ctx.AdaptaSQL = [this](const QString &sql, const QString &b, int r, bool f) {
            chamadas.push_back({sql, b, r, f});
            return sql;
        };
    }
    ~ContextoDeTeste() { RestauraContextoModulos(); }
    ContextoDeTeste(const ContextoDeTeste &) = delete;
    ContextoDeTeste &operator=(const ContextoDeTeste &) = delete;

    std::vector<ChamadaAdaptador> chamadas;
};

// A server module of the frame with one SQL dataset and its provider.
class ServidorDeTeste : public TModuloServidor
{
public:
    ServidorDeTeste(const TRegrasServidor &regras, const QString &stem, const QString &comando)
        : TModuloServidor(nullptr, regras)
    {
        sds = new TSQLDataSet(this);
        sds->setObjectName(QStringLiteral("sds") + stem);
        sds->SetCommandText(comando);
        dsp = new TDataSetProvider(this);
        dsp->setObjectName(QStringLiteral("dsp") + stem);
        dsp->SetDataSet(sds);
        dsp->SetOptions(poAllowCommandText);
    }
    TSQLDataSet *sds;
    TDataSetProvider *dsp;
};

// A keyed table with three rows on a private Firebird database.
class BancoDeTeste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.load({QStringLiteral("create table TST_FRAME (ID integer not null primary key, NOME varchar(30),"
                                " VALOR numeric(15,2))"),
                 QStringLiteral("insert into TST_FRAME values (1, 'um', 10)"),
                 QStringLiteral("insert into TST_FRAME values (2, 'dois', 20)"),
                 QStringLiteral("insert into TST_FRAME values (3, 'três', 30)")});
        conexao.UseDatabase(db.database());
    }

    TestDatabase db;
    TSQLConnection conexao;
};

} // namespace frame
