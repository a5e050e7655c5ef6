#include "server/udmGeralBDServer.h"

#include "framework/udmConexao.h"
#include "server/CatalogoGeral.h"

TdmGeralBDServer *dmGeralBDServer = nullptr;

TdmGeralBDServer::TdmGeralBDServer(QObject *AOwner)
    : TModuloServidor(AOwner, RegrasGeralBDServer())
{
    setObjectName(QStringLiteral("dmGeralBDServer"));
    for (const TProvedorCatalogo &p : ProvedoresServidor(TModuloCatalogo::mcGeralBD)) {
        auto *sds = new TSQLDataSet(this);
        sds->setObjectName(p.DataSet);
        if (p.TemComando)
            sds->SetCommandText(p.Comando);
        auto *dsp = new TDataSetProvider(this);
        dsp->setObjectName(p.Provedor);
        dsp->SetDataSet(sds);
        TProviderOptions o;
        if (p.Opcoes.contains(QLatin1Char('T')))
            o |= poAllowCommandText;
        if (p.Opcoes.contains(QLatin1Char('Q')))
            o |= poUseQuoteChar;
        dsp->SetOptions(o);
        if (p.Opcoes.contains(QLatin1Char('K')))
            dsp->SetUpdateMode(upWhereKeyOnly);
        if (!p.AoAbrir.isEmpty()) {
            TChaves c;
            c.Chaves = NomesCampos(p.Chaves, &c.Opcionais);
            FChaves.insert(p.DataSet.toUpper(), c);
            sds->AfterOpen = [this](TDataSet *ds) { MarcaChaves(ds); };
        }
    }
    for (const QString &nome : DataSetsSemProvedor(TModuloCatalogo::mcGeralBDServer)) {
        auto *sds = new TSQLDataSet(this);
        sds->setObjectName(nome);
    }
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
    VinculaDataSets(dmConexao ? dmConexao->SQLConnection : nullptr);
}

TSQLDataSet *TdmGeralBDServer::SqlDataSet(const QString &nome) const
{
    for (QObject *o : children())
        if (auto *ds = qobject_cast<TSQLDataSet *>(o))
            if (ds->objectName().compare(nome, Qt::CaseInsensitive) == 0)
                return ds;
    return nullptr;
}

void TdmGeralBDServer::MarcaChaves(TDataSet *DataSet)
{
    const auto it = FChaves.constFind(DataSet->objectName().toUpper());
    if (it == FChaves.constEnd()) {
        sdsPadraoAfterOpen(DataSet);
        return;
    }
    MarcaCamposChave(DataSet, it->Chaves, it->Opcionais);
}
