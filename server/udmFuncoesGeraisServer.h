#pragma once
// The general-functions server module. It holds the SMS rules of the CRM,
// which the general-functions client module (datamodules/udmFuncoesGerais.h)
// forwards to through IFuncoesGeraisServer, and the moving weighted average
// of the stock's ICMS values that the stock posting calls after adjusting an
// item (CalculaMediaMovelPonderada).
//
// IFuncoesGeraisServer is the order of the SMS routines' arguments; the module
// in use is the process's TdmFuncoesGeraisServer unless a test installs
// another (InstalaFuncoesGeraisServer). The SMS routines live in
// udmFuncoesGeraisServerSMS.cpp.
#include "framework/BrevikUtilsCallback.h"
#include "framework/ModuloDados.h"
#include "platform/rtl/DateTime.h"

#include <QString>

// One SMS event letter with its caption, switch, template column and value
// placeholder (the table lives in udmFuncoesGeraisServerSMS.cpp).
struct TEventoSMS;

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

// Bound to the shared connection (dmConexao) when made and again at each
// call, so that it follows the connection module in force. Every statement
// runs in the caller's transaction: the module neither commits nor rolls back.
class TdmFuncoesGeraisServer : public TModuloServidor, public IFuncoesGeraisServer
{
    Q_OBJECT
public:
    explicit TdmFuncoesGeraisServer(QObject *AOwner = nullptr);
    ~TdmFuncoesGeraisServer() override;

    void SetaConexao();

    // Recomputes whole months (DataIni's month to DataFim's month) of the
    // moving weighted averages of own ICMS, ICMS-ST, ICMS-ST base and FCP-ST
    // per stock item and day in EFD_MEDIA_MOVEL_PONDERADA, for the states
    // that use them (GER_ESTADO.USA_MEDIA_MOVEL_PONDERADA = 'S'; otherwise
    // nothing is touched). Item 0 or less: every item that moved.
    //
    // CaminhoLog: the log folder (a prefix of the file names, so it ends with
    // "/"), optionally preceded by "/*text*/": a non-empty text recomputes
    // each item's opening averages from the purchases before the period and
    // stores them as a row on the day before it, with that text as history.
    // An empty folder writes no log.
    //
    // Raises (logs closed) when a log cannot be created (before anything is
    // deleted), or with the engine's message when a statement fails: the
    // caller owns the transaction and rolls it back.
    void CalculaMediaMovelPonderada(int Empresa, int Revenda, int Item, rtl::TDateTime DataIni,
                                    rtl::TDateTime DataFim, const QString &CaminhoLog);

    // Runs one statement on sdsDML bound to Conexao. False on failure, with
    // the engine's message kept in UltimoErro().
    bool ExecutaComandoDML(TSQLConnection *Conexao, const QString &SQL);
    QString UltimoErro() const { return FUltimoErro; }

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

    TSQLDataSet *sdsDML = nullptr;          // statements of ExecutaComandoDML
    TSQLDataSet *sdsConsulta = nullptr;     // one-off queries (state, last average)
    TSQLDataSet *sdsMovimentos = nullptr;   // the period's movements
    TSQLDataSet *sdsHistorico = nullptr;    // purchases before the period
    // The SMS outbox (parameters Empresa, Revenda): contacts of origin 'A'
    // and their follow-ups not yet sent (STATUS_SMS null) to a complete
    // mobile number, with the text in SMS and the number in DESTINO_SMS.
    TSQLDataSet *sdsEnviaSMS = nullptr;
    static QString ComandoEnviaSMS();

    // The text up to its first blank (the whole trimmed text without one).
    static QString PrimeiraPalavra(const QString &Texto);
    // Working table of the moving average: one row per item and day, in the
    // order of IDX_TIPO (EMPRESA;REVENDA;ITEM_ESTOQUE;DTA_OPERACAO).
    TClientDataSet *cdsImpostos = nullptr;

private:
    QString FUltimoErro;
    void CriaCdsImpostos();

    // ---- SMS (udmFuncoesGeraisServerSMS.cpp)
    struct TDadosMensagemSMS
    {
        QString Evento;
        const TEventoSMS *Definicao = nullptr;
        QString Valor;
        int Cliente = 0, Contato = 0;
        int EmpresaProposta = 0, RevendaProposta = 0, Proposta = 0;
        int Empresa = 0, Revenda = 0;
    };
    struct TParametrosSMS
    {
        int Carta = 0;
        int TipoContato = 0, SubTipoContato = 0, FormaContato = 0, OrigemTrafego = 0;
        int AgendaTempo = 0;
        rtl::TDateTime EntregaHora = 0;
    };
    // The kind rule of events A, I and C over the open CAC_PARAMETRO row.
    bool PermiteSMSTipoOS(const QString &TiposOS, TDataSet *Parametros);
    // A source contact of the customer that is not in Empresa/Revenda moves
    // both to the company and dealership of its newest row.
    void EmpresaDoContato(int Contato, int Cliente, int &Empresa, int &Revenda);
    QString NomeCliente(int Cliente);
    void SubstituiMarcadores(TDadosMensagemSMS &Dados, QString &Texto);
    // Writes one SMS contact row; false (after "mtError") when the insert
    // fails. The contact number is drawn on the shared connection, inside
    // the caller's transaction.
    bool GravaContatoSMS(const QString &Mensagem, const QString &TipoSMS,
                         rtl::TDateTime DataHoraContato, int TipoContato, int SubTipoContato,
                         int FormaContato, int OrigemTrafego, int PaisCelular, int DDDCelular,
                         int Celular, int Cliente, int NroOS, TDBXCallback *cbPfMensagem,
                         int Contato, int TipoRevisaoServico, const QString &Chassi,
                         const QString &CampanhaRecall);
};

extern TdmFuncoesGeraisServer *dmFuncoesGeraisServer;

// The process's TdmFuncoesGeraisServer, made on first use (owned by the
// application object when there is one).
TdmFuncoesGeraisServer &FuncoesGeraisServerModulo();

// The SMS routines in use: the installed module, else the process's
// TdmFuncoesGeraisServer.
IFuncoesGeraisServer &FuncoesGeraisServer();
// Installs a module (not owned); nullptr puts the process's own back.
void InstalaFuncoesGeraisServer(IFuncoesGeraisServer *Modulo);
