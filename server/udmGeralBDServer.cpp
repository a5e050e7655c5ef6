/*
 * Builds the module from the catalogue: one SQL data set per mcGeralBD provider, then the data
 * sets of mcGeralBDServer that have no provider, and finally binds them all to the shared
 * connection. Providers that name an AoAbrir get their key fields recorded under the upper-cased
 * data set name. Their open hook then looks those keys up in MarcaChaves and marks them. The
 * global pointer is cleared only by the instance it points to.
 */
#include "server/udmGeralBDServer.h"
#include "framework/UAplicacaoWeb.h"

#include "framework/udmConexao.h"
#include "server/CatalogoGeral.h"
#include "server/ComponentesCatalogo.h"

TdmGeralBDServer *dmGeralBDServer = nullptr;

TdmGeralBDServer::TdmGeralBDServer(QObject *AOwner)
    : TModuloServidor(AOwner, RegrasGeralBDServer())
{
    setObjectName(QStringLiteral("dmGeralBDServer"));
    for (const TProvedorCatalogo &p : ProvedoresServidor(TModuloCatalogo::mcGeralBD)) {
        TSQLDataSet *sds = CriaProvedorCatalogo(this, p);
        if (!p.AoAbrir.isEmpty()) {
            TChaves c;
            c.Chaves = NomesCampos(p.Chaves, &c.Opcionais);
            // Upper-cased so the lookup in MarcaChaves matches the object name whatever its case.
            FChaves.insert(p.DataSet.toUpper(), c);
            sds->AfterOpen = [this](TDataSet *ds) { MarcaChaves(ds); };
        }
    }
    CriaDataSetsSemProvedor(this, TModuloCatalogo::mcGeralBDServer);
    sdsConsultaLoc = SqlDataSet(QStringLiteral("sdsConsultaLoc"));
    sdsConsultaLoc1 = SqlDataSet(QStringLiteral("sdsConsultaLoc1"));
    // DataModuleCreate
    SetaConexao();
}

TdmGeralBDServer::~TdmGeralBDServer()
{
    if (dmGeralBDServer == this)
        dmGeralBDServer = nullptr;
}

void TdmGeralBDServer::SetaConexao()
{
    // Without a connection module the data sets are bound to null.
    VinculaDataSets(dmConexao ? dmConexao->SQLConnection : nullptr);
}

TSQLDataSet *TdmGeralBDServer::SqlDataSet(const QString &nome) const
{
    return FilhoPorNome<TSQLDataSet>(this, nome);
}

void TdmGeralBDServer::MarcaChaves(TDataSet *DataSet)
{
    const auto it = FChaves.constFind(DataSet->objectName().toUpper());
    if (it == FChaves.constEnd()) {
        // Data sets with no recorded keys fall back to the frame's default open handling.
        sdsPadraoAfterOpen(DataSet);
        return;
    }
    MarcaCamposChave(DataSet, it->Chaves, it->Opcionais);
}

int TdmGeralBDServer::ShowModalKovra()
{
    return ShowModalWeb(this);
}
