#pragma once
// The parameters of a record selection: what the record picker and the
// record search dialog are asked to show (caption, key and description
// columns, separators, single or multiple choice, the keys already chosen,
// the rows and the column list) when the selection is handed to the web front
// end through TAplicacao::ExecutaSelRegistro. The class has no behaviour of
// its own: each setter stores its value, and ToJson writes every field under
// its declared name (the two datasets as the JSON text of their rows).
//
// It derives from the serializer's TObjetoJson so that the session context,
// which sits below components/, can hold it in a web question and still
// write it whole.
#include "framework/superobject.h"
#include "platform/data/DBClient.h"

#include <QString>

class TPropriedadesSelResgistro : public TObjetoJson
{
public:
    TPropriedadesSelResgistro() = default;
    TPropriedadesSelResgistro(const TPropriedadesSelResgistro &) = default;
    TPropriedadesSelResgistro &operator=(const TPropriedadesSelResgistro &) = default;

    static void DescreveJson(TDescricaoJson<TPropriedadesSelResgistro> &d);
    DMS_METODOS_JSON(TPropriedadesSelResgistro)
    DMS_OBJETO_JSON(TPropriedadesSelResgistro)

    QString Caption() const { return fCaption; }
    void SetCaption(const QString &Value) { fCaption = Value; }
    bool MultiplaEscolha() const { return fMultiplaEscolha; }
    void SetMultiplaEscolha(bool Value) { fMultiplaEscolha = Value; }
    bool ChaveTipoString() const { return fChaveTipoString; }
    void SetChaveTipoString(bool Value) { fChaveTipoString = Value; }
    QString SeparadorCampos() const { return fSeparadorCampo; }
    void SetSeparadorCampos(const QString &Value) { fSeparadorCampo = Value; }
    QString SeparadorRegistros() const { return fSeparadorRegistro; }
    void SetSeparadorRegistros(const QString &Value) { fSeparadorRegistro = Value; }
    int Indice() const { return fIndice; }
    void SetIndice(int Value) { fIndice = Value; }
    QString CampoChave() const { return fCampoChave; }
    void SetCampoChave(const QString &Value) { fCampoChave = Value; }
    QString CampoDescricao() const { return fCampoDescricao; }
    void SetCampoDescricao(const QString &Value) { fCampoDescricao = Value; }
    QString Selecionados() const { return fSelecionados; }
    void SetSelecionados(const QString &Value) { fSelecionados = Value; }

    // The rows to choose from and the columns to show. Referenced, not
    // owned: the caller keeps both datasets alive while this object is used.
    TClientDataSet *ListaSelecao() const { return FTClientDataSet; }
    void SetListaSelecao(TClientDataSet *Value) { FTClientDataSet = Value; }
    TClientDataSet *ListaColunas() const { return FListaColunas; }
    void SetListaColunas(TClientDataSet *Value) { FListaColunas = Value; }

private:
    // Declaration order is the order of the JSON members.
    int fIndice = 0;
    // Written as a member for the front end; no property sets it.
    QString fCommandText;
    QString fSeparadorRegistro;
    QString fCampoChave;
    QString fCaption;
    bool fMultiplaEscolha = false;
    bool fChaveTipoString = false;
    QString fCampoDescricao;
    QString fSeparadorCampo;
    QString fSelecionados;
    TClientDataSet *FTClientDataSet = nullptr;
    TClientDataSet *FListaColunas = nullptr;
};
