#pragma once
// The general-functions server routines that the general-functions client
// module (datamodules/udmFuncoesGerais.h) forwards to: the SMS rules of the
// CRM. IFuncoesGeraisServer is the order of their arguments; the module in
// use is TdmFuncoesGeraisServer unless a test installs another
// (InstalaFuncoesGeraisServer). Until the SMS business routines are written,
// TdmFuncoesGeraisServer refuses each call with
// "Operação <nome> não disponível nesta versão." (rtl::Exception).
#include "framework/BrevikUtilsCallback.h"

#include <QString>

class IFuncoesGeraisServer
{
public:
    virtual ~IFuncoesGeraisServer() = default;
    // True with the customer's mobile number when SMS is switched on and the
    // customer accepts it; the numbers are left as they are otherwise.
    virtual bool ClienteAceitaSMS(int Cliente, int &PaisCelular, int &DDDCelular,
                                  int &Celular) = 0;
    virtual bool PermiteSMSEvento(int Empresa, int Revenda, const QString &Evento,
                                  const QString &TiposOS) = 0;
    virtual bool UtilizaMensagemSMS(int Empresa, int Revenda) = 0;
    virtual bool GeraMensagemSMS(int Cliente, int PaisCelular, int DDDCelular, int Celular,
                                 const QString &TipoSMS, const QString &Valor, bool Confirmar,
                                 TDBXCallback *cbPfMensagem, const QString &TiposOS, int NroOS,
                                 int Contato, int EmpresaProposta, int RevendaProposta,
                                 int Proposta, int TipoRevisaoServico, const QString &Chassi,
                                 const QString &CampanhaRecall) = 0;
};

class TdmFuncoesGeraisServer : public IFuncoesGeraisServer
{
public:
    bool ClienteAceitaSMS(int Cliente, int &PaisCelular, int &DDDCelular, int &Celular) override;
    bool PermiteSMSEvento(int Empresa, int Revenda, const QString &Evento,
                          const QString &TiposOS) override;
    bool UtilizaMensagemSMS(int Empresa, int Revenda) override;
    bool GeraMensagemSMS(int Cliente, int PaisCelular, int DDDCelular, int Celular,
                         const QString &TipoSMS, const QString &Valor, bool Confirmar,
                         TDBXCallback *cbPfMensagem, const QString &TiposOS, int NroOS,
                         int Contato, int EmpresaProposta, int RevendaProposta, int Proposta,
                         int TipoRevisaoServico, const QString &Chassi,
                         const QString &CampanhaRecall) override;
};

// The module in use: the installed one, else the process's single
// TdmFuncoesGeraisServer (made on first use).
IFuncoesGeraisServer &FuncoesGeraisServer();
// Installs a module (not owned); nullptr puts the process's own back.
void InstalaFuncoesGeraisServer(IFuncoesGeraisServer *Modulo);
