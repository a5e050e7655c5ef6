#pragma once
// A session of company 1, dealership 1 on a private Firebird copy, its
// connection open, the processing date 05/12/2024 and a message callback that
// writes down what it is sent: the ground of the financial integration's
// tests.
#include "framework/BrevikUtilsCallback.h"
#include "platform/rtl/DateTime.h"
#include "support/SessaoFirebird.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

class SessaoFinanceira : public SessaoFirebird
{
protected:
    void SetUp() override
    {
        IniciaSessao(db.path(), 1, 1);
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2024, 12, 5));
        conexao->SQLConnection->Open();
    }
    void TearDown() override { EncerraSessao(); }

    TSQLConnection *Compartilhada() const { return conexao->SQLConnection; }

    // How many rows a query counts.
    int Conta(const QString &sql) { return db.scalar(sql).toInt(); }
    // The first column of every row of `sql`, trimmed; "null" for a null.
    QStringList Linhas(const QString &sql)
    {
        QStringList linhas;
        QSqlQuery q(db.database());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next())
            linhas << (q.value(0).isNull() ? QStringLiteral("null") : q.value(0).toString().trimmed());
        return linhas;
    }

    QStringList mensagens;
    TMessageCallback callback{[this](const TJSONValue &v) {
        mensagens << TextoValorJSON(v);
        return TJSONValue(true);
    }};
};
