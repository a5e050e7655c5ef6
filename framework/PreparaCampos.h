#pragma once
// Persistent, calculated and lookup fields made by code, for client datasets
// whose structure is known only at run time. The general client and server
// modules expose these routines under the same names; the parts-selection
// module builds its fields with them before the datasets first open.
//
// A field made here belongs to MDataSet (which must be closed), is appended at
// the end of its field list and gets the component name MDataSet's name +
// field name ("cdsSelPeca" + "DISPONIVEL" = "cdsSelPecaDISPONIVEL"). Component
// names are unique within the dataset: making the same field twice raises
// EDatabaseError ("A component named ... already exists.").
#include "platform/data/DBClient.h"

#include <QString>

// Clones the field structure of the statement into persistent data fields of
// MDataSet. Unless pJaAberto, cdsPreparaCampos is closed, given the statement
// and opened (statements that return no rows carry the structure only). A
// field of a class not foreseen shows "Campo do tipo [%s] encontrado e não
// previsto!" (error, OK) and stops there, leaving the fields made so far.
void PreparaCamposSds(TClientDataSet *cdsPreparaCampos, const QString &sPfComando,
                      TDataSet *MDataSet, bool pJaAberto);

void IncluiCampoInteiroCalculado(TDataSet *MDataSet, const QString &Nome, const QString &Rotulo);
void IncluiCampoLargeIntCalculado(TDataSet *MDataSet, const QString &Nome, const QString &Rotulo);
void IncluiCampoDataCalculado(TDataSet *MDataSet, const QString &Nome, const QString &Rotulo);
void IncluiCampoFloatCalculado(TDataSet *MDataSet, const QString &Nome, const QString &Mascara,
                               const QString &Rotulo, int Precisao);
void IncluiCampoStringCalculado(TDataSet *MDataSet, const QString &Nome, const QString &Rotulo,
                                int Tamanho);
void IncluiCampoStringLookUp(TDataSet *MDataSet, TDataSet *LkMDataSet, const QString &Nome,
                             const QString &Rotulo, const QString &CampoChave,
                             const QString &LkCampoChave, const QString &LkCampoResultado,
                             int Tamanho);
void IncluiCampoDataSet(TDataSet *MDataSet, const QString &Nome, const QString &Rotulo);

// True when Campo is one element of the list: elements separated by a comma
// and one blank, each optionally between single quotes ("'10', '20'" or
// "10, 20"). The character after each comma is skipped unread, so "10,20"
// holds 10 only.
bool EncontrouCampo(const QString &lista, const QString &Campo);

// Mixin with the routines as members, for the modules that expose them.
class TPreparacaoCampos
{
public:
    void IncluiCampoInteiroCalculado(TDataSet *MDataSet, const QString &Nome, const QString &Rotulo)
    { ::IncluiCampoInteiroCalculado(MDataSet, Nome, Rotulo); }
    void IncluiCampoLargeIntCalculado(TDataSet *MDataSet, const QString &Nome, const QString &Rotulo)
    { ::IncluiCampoLargeIntCalculado(MDataSet, Nome, Rotulo); }
    void IncluiCampoDataCalculado(TDataSet *MDataSet, const QString &Nome, const QString &Rotulo)
    { ::IncluiCampoDataCalculado(MDataSet, Nome, Rotulo); }
    void IncluiCampoFloatCalculado(TDataSet *MDataSet, const QString &Nome, const QString &Mascara,
                                   const QString &Rotulo, int Precisao)
    { ::IncluiCampoFloatCalculado(MDataSet, Nome, Mascara, Rotulo, Precisao); }
    void IncluiCampoStringCalculado(TDataSet *MDataSet, const QString &Nome, const QString &Rotulo,
                                    int Tamanho)
    { ::IncluiCampoStringCalculado(MDataSet, Nome, Rotulo, Tamanho); }
    void IncluiCampoStringLookUp(TDataSet *MDataSet, TDataSet *LkMDataSet, const QString &Nome,
                                 const QString &Rotulo, const QString &CampoChave,
                                 const QString &LkCampoChave, const QString &LkCampoResultado,
                                 int Tamanho)
    {
        ::IncluiCampoStringLookUp(MDataSet, LkMDataSet, Nome, Rotulo, CampoChave, LkCampoChave,
                                  LkCampoResultado, Tamanho);
    }
    void IncluiCampoDataSet(TDataSet *MDataSet, const QString &Nome, const QString &Rotulo)
    { ::IncluiCampoDataSet(MDataSet, Nome, Rotulo); }
    bool EncontrouCampo(const QString &lista, const QString &Campo)
    { return ::EncontrouCampo(lista, Campo); }
};
