// Retained ICMS to be refunded: when the caller keeps the informed retained
// ICMS and asks for the refund, each taxed item gets a refund base and value
// in place of its retained-ICMS fields. Also the matching of a cdsItens row
// to its working record, shared with the item write-back.
#include "server/ValidacaoNotaEntrada.h"

#include "platform/data/DBClient.h"
#include "server/ArredondamentoFiscal.h"
#include "server/udmGeralServer.h"
#include "server/udmGeralServerFiscalApoio.h"

using namespace fiscal;

void TValidacaoNotaEntrada::ReabreItens()
{
    TClientDataSet *cdsItens = Modulo.cdsItens;
    cdsItens->Close();
    cdsItens->ParamByName(QStringLiteral("Empresa")).SetAsInteger(EmpresaSessao());
    cdsItens->ParamByName(QStringLiteral("Revenda")).SetAsInteger(RevendaSessao());
    cdsItens->ParamByName(QStringLiteral("NumeroNota")).SetAsFloat(Cab("NUMERO_NOTA_FISCAL"));
    cdsItens->ParamByName(QStringLiteral("SerieNota")).SetAsString(CabChave("SERIE_NOTA_FISCAL"));
    cdsItens->ParamByName(QStringLiteral("TipoTransacao")).SetAsString(CabChave("TIPO_TRANSACAO"));
    cdsItens->ParamByName(QStringLiteral("Contador")).SetAsInteger(int(Cab("CONTADOR")));
    cdsItens->Open();
}

RItemLista *TValidacaoNotaEntrada::ItemDaLinha()
{
    const int codigo = int(Item("ITEM_ESTOQUE"));
    const int ordem = int(Item("ORDEM"));
    for (RItemLista &r : Itens)
        if (r.CodigoItem == codigo && r.OrdemItem == ordem)
            return &r;
    return nullptr;
}

void TValidacaoNotaEntrada::CalculaICMSRetidoARessarcir()
{
    // The two sums are read by the totals step whether or not the refund runs.
    dLcTotBaseICMSRetARessarcir = 0;
    dLcTotICMSRetARessarcir = 0;
    if (!(Args.UsarEstesVlrsICMSRet && Args.CalculaICMSRetARessarcir))
        return;

    const bool baseBruta = CabTexto("BASE_ICMS_RETIDO_BRUTO") == QLatin1String("S");
    const bool regimeEspecial = CabTexto("REGIME_ESPECIAL_ST") == QLatin1String("S");
    const double informadoICMS = Cab("VAL_ICMS_RETIDO");
    const double informadoBase = Cab("VAL_BASE_ICM_RETIDO");

    ReabreItens();
    TClientDataSet *cdsItens = Modulo.cdsItens;
    TField *fBase = cdsItens->FieldByName(QStringLiteral("BASE_ICMSRET_ARESSARCIR"));
    TField *fValor = cdsItens->FieldByName(QStringLiteral("VALOR_ICMSRET_ARESSARCIR"));
    for (cdsItens->First(); !cdsItens->Eof(); cdsItens->Next()) {
        const RItemLista *r = ItemDaLinha();
        if (!r)
            continue;
        cdsItens->Edit();
        if (informadoICMS > 0 && r->Tributado) {
            double b = r->BaseICMS / 100 * r->Vlr_Total;
            if (!(baseBruta || r->CalcularICMSSTBruto))
                b -= r->Vlr_Desc / 100;
            b += (r->Vlr_Frete + r->Vlr_Embalagem + r->Vlr_Seguro + r->Vlr_Encargos) / 100;
            if (Args.Soma_FretePF_ICMRet)
                b += r->Vlr_ICMS_FretePF / 100;
            if (r->PctBaseICMSRetido > 0)
                b = E2(b * r->PctBaseICMSRetido / 100);
            b += r->Vlr_IPI;
            if (r->PctMargemLucroItem > 0)
                b = E2(b + b * r->PctMargemLucroItem / 100);
            fBase->SetAsFloat(b);
            dLcTotBaseICMSRetARessarcir += b;
        }
        if (informadoBase > 0 && r->Tributado) {
            // The base as just written, or as stored when it was not computed.
            const double b = fBase->AsFloat();
            double v = E2(b * r->PctICMSRet / 100 - r->Vlr_ICMS / 100) - r->Vlr_ICMFreteSeg / 100;
            if (bLcNaoTiraICMSFretePF && Args.Soma_FretePF_ICMRet)
                v -= r->Vlr_ICMS_FretePF / 100;
            fValor->SetAsFloat(v);
            dLcTotICMSRetARessarcir += v;
        }
        cdsItens->FieldByName(QStringLiteral("VAL_BASE_ICM_RETIDO"))->SetAsFloat(0);
        cdsItens->FieldByName(QStringLiteral("VAL_ICMS_RETIDO"))->SetAsFloat(0);
        cdsItens->FieldByName(QStringLiteral("ALIQ_ICMS_RETIDO"))->SetAsFloat(0);
        if (regimeEspecial)
            cdsItens->FieldByName(QStringLiteral("DESCONTO_ICMS_RETIDO"))->SetAsFloat(fValor->AsFloat());
        Grava(cdsItens);
    }
}
