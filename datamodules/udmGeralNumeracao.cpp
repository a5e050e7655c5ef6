// The general client module's wrappers of numbering and invoice forms.
#include "datamodules/udmGeral.h"
#include "datamodules/udmGeralCallback.h"

int TdmGeral::BuscaProximoNumero(int PEmpresa, int PRevenda, const QString &PTabela,
                                 const QString &PCampo, int PIncremento)
{
    // The general message callback goes in before the increment, so the callee's argument order
    // differs from this wrapper's.
    return FServidor->BuscaProximoNumero(PEmpresa, PRevenda, PTabela, PCampo,
                                         CallbackMensagemGeral.get(), PIncremento);
}

int TdmGeral::BuscaProximoNumeroTran(TSQLConnection *PConexao, int PEmpresa, int PRevenda,
                                     const QString &PTabela, const QString &PCampo,
                                     int PIncremento)
{
    // The transactional variant takes the caller's connection and passes no callback.
    return FServidor->BuscaProximoNumeroTran(PConexao, PEmpresa, PRevenda, PTabela, PCampo,
                                             PIncremento);
}

int TdmGeral::BuscaNumeroNF(int PCodFormulario, const QString &PScan)
{
    return FServidor->BuscaNumeroNF(PCodFormulario, PScan);
}

int TdmGeral::BuscaFormularioNotas(const QString &PSaidaEntrada, const QString &POrigem)
{
    // Uses CallbackMensagemBrevik rather than the general callback, as BuscaSerieNota does.
    return FServidor->BuscaFormularioNotas(PSaidaEntrada, POrigem, CallbackMensagemBrevik.get());
}

QString TdmGeral::BuscaSerieNota(int CodFormulario)
{
    return FServidor->BuscaSerieNota(CodFormulario, CallbackMensagemBrevik.get());
}

bool TdmGeral::AchouDirNFe(QString &pPasta)
{
    // pPasta is passed by reference, so the callee can write the folder into the caller's string.
    return FServidor->AchouDirNFe(pPasta);
}

bool TdmGeral::AchouSchemaNfe()
{
    return FServidor->AchouSchemaNfe();
}
