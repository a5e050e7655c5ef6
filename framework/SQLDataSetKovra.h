#pragma once
// TSQLDataSetKovra: the client dataset the data modules place where they want
// a dataset that both shows data through a provider and executes statements
// of its own on the connection.
#include "platform/data/DBClient.h"
#include "platform/data/SqlExpr.h"
#include <QPointer>

// How a component reaches the database: through a remote server session
// (tDataSnap, never used in this program: the server modules run in-process)
// or directly over the connection (tClientServer).
enum TTecnologia { tDataSnap = 0, tClientServer = 1 };

class TSQLDataSetKovra : public TClientDataSet
{
    Q_OBJECT
public:
    explicit TSQLDataSetKovra(QObject *AOwner = nullptr);

    TTecnologia Tecnologia() const { return FTecnologia; }
    void SetTecnologia(TTecnologia t) { FTecnologia = t; }
    TSQLConnection *SQLConnection() const { return FSQLConnection; }
    void SetSQLConnection(TSQLConnection *c) { FSQLConnection = c; }

    // Executes the command text as a statement that returns no rows, unchanged
    // (the dataset's parameters are not bound). ExecDirect runs it without
    // preparing. Answers true; every failure raises. In tDataSnap it raises
    // at once: there is no remote server session in this program.
    bool ExecSQL(bool ExecDirect = false);

protected:
    // tDataSnap closes and reopens; tClientServer re-reads through the provider.
    void InternalRefresh() override;

private:
    TTecnologia FTecnologia = tClientServer;
    QPointer<TSQLConnection> FSQLConnection;
};
