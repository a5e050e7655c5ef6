/*
 * Registers each field of the selection parameters with the JSON describer under its member name,
 * giving ToJson its member list.
 */
#include "components/SelRegistro.h"

void TPropriedadesSelResgistro::DescreveJson(TDescricaoJson<TPropriedadesSelResgistro> &d)
{
    d.Classe(QStringLiteral("SelRegistro"), QStringLiteral("TPropriedadesSelResgistro"));
    // These calls follow the member declarations, which the header gives as the JSON member order,
    // so a new member needs a matching call here in the same place.
    d.Campo("fIndice", &TPropriedadesSelResgistro::fIndice);
    d.Campo("fCommandText", &TPropriedadesSelResgistro::fCommandText);
    d.Campo("fSeparadorRegistro", &TPropriedadesSelResgistro::fSeparadorRegistro);
    d.Campo("fCampoChave", &TPropriedadesSelResgistro::fCampoChave);
    d.Campo("fCaption", &TPropriedadesSelResgistro::fCaption);
    d.Campo("fMultiplaEscolha", &TPropriedadesSelResgistro::fMultiplaEscolha);
    d.Campo("fChaveTipoString", &TPropriedadesSelResgistro::fChaveTipoString);
    d.Campo("fCampoDescricao", &TPropriedadesSelResgistro::fCampoDescricao);
    d.Campo("fSeparadorCampo", &TPropriedadesSelResgistro::fSeparadorCampo);
    d.Campo("fSelecionados", &TPropriedadesSelResgistro::fSelecionados);
    d.Campo("FTClientDataSet", &TPropriedadesSelResgistro::FTClientDataSet);
    d.Campo("FListaColunas", &TPropriedadesSelResgistro::FListaColunas);
}
