#include "framework/SQLDataSetKovra.h"
#include "platform/rtl/Exceptions.h"

TSQLDataSetKovra::TSQLDataSetKovra(QObject *AOwner) : TClientDataSet(AOwner)
{
    FTecnologia = tClientServer;
}

bool TSQLDataSetKovra::ExecSQL(bool ExecDirect)
{
    if (FTecnologia == tDataSnap) {
        // The remote path needs a DataSnap server session; the server modules
        // of this program run inside the process, so there is none to call.
        throw rtl::Exception(QStringLiteral(
            "%1: a tecnologia DataSnap não está disponível neste programa; use tClientServer.")
                                 .arg(objectName()));
    }
    if (!FSQLConnection)
        DatabaseError(QStringLiteral("SQLConnection property required for this operation"), this);
    // A temporary dataset runs the text as it is: this dataset's own
    // parameters are not passed on.
    auto *sdsExecutaDML = new TSQLDataSet(this);
    struct Free
    {
        TSQLDataSet *ds;
        ~Free() { delete ds; }
    } free{sdsExecutaDML};
    sdsExecutaDML->SetSQLConnection(FSQLConnection);
    sdsExecutaDML->SetGetMetadata(false);
    sdsExecutaDML->SetCommandText(CommandText());
    sdsExecutaDML->ExecSQL(ExecDirect);
    return true;
}

void TSQLDataSetKovra::InternalRefresh()
{
    if (FTecnologia == tDataSnap) {
        Close();
        Open();
        return;
    }
    TClientDataSet::InternalRefresh();
}
