#pragma once
// A session of company 1, dealership 1 on a private Firebird copy, its
// connection open, the processing date 05/12/2024 and a message callback that
// writes down what it is sent: the ground of the financial integration's
// tests.
#include "framework/BrevikUtilsCallback.h"
#include "platform/rtl/DateTime.h"
#include "support/SessaoFirebird.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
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

    // Every row of the tables a posting and its cancellation write, as
    // "COLUMN=value|..." texts, each table's rows sorted: what a round trip
    // must give back. The columns in `fora` are left out (the date of the
    // last change moves with every step).
    QMap<QString, QStringList> Retrato(const QStringList &fora = {QStringLiteral("DTA_ULTIMA_ALTERACAO")})
    {
        QMap<QString, QStringList> retrato;
        for (const char *tabela : {"FIN_TITULO", "FIN_TITULO_PAGAMENTO", "FIN_DEVOLUCAO", "FIN_RECIBO",
                                   "GER_PORTARIA", "FIN_TITULO_ORIGEM", "FIN_SALDO_CAIXA"}) {
            QSqlQuery q(db.database());
            EXPECT_TRUE(q.exec(QStringLiteral("select * from ") + QString::fromLatin1(tabela))) << tabela;
            QStringList linhas;
            while (q.next()) {
                const QSqlRecord r = q.record();
                QStringList valores;
                for (int i = 0; i < r.count(); ++i)
                    if (!fora.contains(r.fieldName(i)))
                        valores << r.fieldName(i) + QLatin1Char('=') +
                                       (q.value(i).isNull() ? QStringLiteral("null") : q.value(i).toString());
                linhas << valores.join(QLatin1Char('|'));
            }
            linhas.sort();
            retrato.insert(QString::fromLatin1(tabela), linhas);
        }
        return retrato;
    }

    QStringList mensagens;
    TMessageCallback callback{[this](const TJSONValue &v) {
        mensagens << TextoValorJSON(v);
        return TJSONValue(true);
    }};
};
