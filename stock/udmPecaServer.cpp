/*
 * Builds the parts server module: its data sets are created, bound to the shared connection, and
 * the module is published as the process's instance. The origin-policy look-up reads PEC_PARAMETRO
 * on sdsAuxA, and TFechaAoSair closes sdsAuxA on every exit, including a raised read.
 */
#include "stock/udmPecaServer.h"

#include "framework/udmConexao.h"
#include "platform/data/DBClient.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Strings.h"
#include "stock/ComandoEstoque.h"

TdmPecaServer *dmPecaServer = nullptr;

TdmPecaServer::TdmPecaServer(QObject *AOwner) : TModuloServidor(AOwner, RegrasConexaoServer())
{
    setObjectName(QStringLiteral("dmPecaServer"));
    sdsAuxA = new TSQLDataSet(this);
    sdsAuxA->setObjectName(QStringLiteral("sdsAuxA"));
    // Literal statements: a ":" inside a quoted order is no parameter.
    sdsAuxA->SetParamCheck(false);
    sdsAuxB = new TSQLDataSet(this);
    sdsAuxB->setObjectName(QStringLiteral("sdsAuxB"));
    sdsAuxB->SetParamCheck(false);
    cdsTrNF03 = new TClientDataSet(this);
    cdsTrNF03->setObjectName(QStringLiteral("cdsTrNF03"));
    sdsFCI = new TSQLDataSet(this);
    sdsFCI->setObjectName(QStringLiteral("sdsFCI"));
    // The transaction data sets must exist before SetaConexao so that the binding reaches them
    // too.
    CriaDataSetsTransacao();
    SetaConexao();
    dmPecaServer = this;
}

TdmPecaServer::~TdmPecaServer()
{
    // Clear the global only while it still points here, so destroying an older module never unsets
    // a newer one.
    if (dmPecaServer == this)
        dmPecaServer = nullptr;
}

void TdmPecaServer::SetaConexao()
{
    // Without a connection module the data sets are bound to a null connection.
    VinculaDataSets(dmConexao ? dmConexao->SQLConnection : nullptr);
}

bool TdmPecaServer::BuscaPercentualPoliticaOrigem(int Empresa, int Revenda, const QString &Origem,
                                                  double &Percentual)
{
    // Zeroed first, so both false returns leave Percentual at 0.
    Percentual = 0;
    TFechaAoSair fecha{sdsAuxA};
    sdsAuxA->Close();
    sdsAuxA->SetCommandText(rtl::Preenche(QStringLiteral("select UTILIZA_POLITICA_ORIGEM_PC_IT,\r"
                                                         "       PER_ORIGEM_NACIONAL_PC_IT,\r"
                                                         "       PER_ORIGEM_IMPORTADO_PC_IT\r"
                                                         "  from PEC_PARAMETRO\r"
                                                         " where EMPRESA = %1\r"
                                                         "   and REVENDA = %2"),
                                          Empresa, Revenda));
    sdsAuxA->Open();
    if (sdsAuxA->IsEmpty()
        || sdsAuxA->FieldByName(QStringLiteral("UTILIZA_POLITICA_ORIGEM_PC_IT"))->AsString() != QLatin1String("S"))
        return false;
    // Only origin "I" selects the imported percentage; "N", "" or any other text takes the
    // national one.
    Percentual = sdsAuxA
                     ->FieldByName(Origem == QLatin1String("I") ? QStringLiteral("PER_ORIGEM_IMPORTADO_PC_IT")
                                                                : QStringLiteral("PER_ORIGEM_NACIONAL_PC_IT"))
                     ->AsFloat();
    return true;
}
