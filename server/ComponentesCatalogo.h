#pragma once
// Building the general modules' components from the dataset catalogue. The
// client modules (TdmGeral, TdmGeralBD) and their server twins
// (TdmGeralServer, TdmGeralBDServer) create their children the same way; the
// modules keep only what differs between them (handlers, key marking).
#include "framework/SQLDataSetKovra.h"
#include "platform/data/DBClient.h"
#include "platform/data/Provider.h"
#include "platform/data/SqlExpr.h"
#include "server/CatalogoGeral.h"

#include <QObject>
#include <QString>

// The child of `dono` of class T named `nome` (names compared without case),
// or nullptr.
template <class T>
T *FilhoPorNome(const QObject *dono, const QString &nome)
{
    for (QObject *o : dono->children())
        if (auto *c = qobject_cast<T *>(o))
            if (c->objectName().compare(nome, Qt::CaseInsensitive) == 0)
                return c;
    return nullptr;
}

// The client dataset of one catalogue row, created under `dono`: a name that
// begins with "sds" is a TSQLDataSetKovra, any other a TClientDataSet. Its
// parameters come from the row's design statement, when it has one.
TClientDataSet *CriaClienteCatalogo(QObject *dono, const TEntradaCatalogo &e);

// One provider of a server module, created under `dono`: the server data set
// with its design statement and the provider over it, with the options the
// row's letters give (T: command text, Q: quoted names, K: key-only
// updates). Returns the data set.
TSQLDataSet *CriaProvedorCatalogo(QObject *dono, const TProvedorCatalogo &p);

// The server-only data sets without a provider of `servidor`, created under
// `dono`.
void CriaDataSetsSemProvedor(QObject *dono, TModuloCatalogo servidor);
