#pragma once
// TdmFuncoesGerais: the general-functions client module, a handful of small
// shared operations: the change audit of the maintained registers
// (GravaLogCadastros, called by the maintenance handlers before a post and
// after a delete), the error-log insert from plain arguments, the destination
// companies of a master company, and the SMS routines forwarded to the
// general-functions server module (server/udmFuncoesGeraisServer.h).
//
// One instance for the process, owned by the application and made on first
// use (FuncoesGerais()). It keeps no state: it works through the connection
// module, the session context and the general client module (numbering and
// database clock), on the caller's thread.
#include <QList>
#include <QObject>
#include <QString>

class TDataSet;

class TdmFuncoesGerais : public QObject
{
    Q_OBJECT
public:
    explicit TdmFuncoesGerais(QObject *AOwner = nullptr);
    ~TdmFuncoesGerais() override;

    // Audits the current record of DataSet: one GER_LOG_CADASTROS header and
    // one GER_LOG_CADASTROS_ITENS row per logged data field ('A' changed
    // fields, 'I' the first filled field, 'E' every filled field). Empresa or
    // Revenda -1: the session's. Nothing is written, and no number drawn, when
    // no field is logged. Stored passwords are never copied: a non-empty value
    // of a password column is logged as "********".
    void GravaLogCadastros(TDataSet *DataSet, const QString &Tabela, const QString &ConteudoChave,
                           const QString &TipoAlteracao, int Empresa, int Revenda);
    // A GER_LOG_ERRO row from plain arguments (framework/MsgErro.h).
    bool InsereLogErro(int Usuario, const QString &Formulario, const QString &EMessage,
                       const QString &SQL, const QString &Mensagem, int Empresa, int Revenda,
                       const QString &KovraDMS);
    // EMPRESAS_DESTINO of the master company PEmpresa, one integer per
    // comma-separated piece (0 for a piece that is not a number); empty when
    // the session is not in store mode or nothing is found.
    void BuscaEmpresasDestino(int PEmpresa, QList<int> &Lista);

    // Forwarders to the general-functions server module, arguments in order.
    bool ClienteAceitaSMS(int Cliente, int &PaisCelular, int &DDDCelular, int &Celular);
    bool PermiteSMSEvento(int Empresa, int Revenda, const QString &Evento, const QString &TiposOS);
    bool UtilizaMensagemSMS(int Empresa, int Revenda);
    // Passes the general client module's message callback as the server
    // routine's eighth argument.
    bool GeraMensagemSMS(int Cliente, int PaisCelular, int DDDCelular, int Celular,
                         const QString &TipoSMS, const QString &Valor, bool Confirmar,
                         const QString &TiposOS, int NroOS, int Contato, int EmpresaProposta,
                         int RevendaProposta, int Proposta, int TipoRevisaoServico,
                         const QString &Chassi, const QString &CampanhaRecall);
};

// The process's module (null until FuncoesGerais() first runs).
extern TdmFuncoesGerais *dmFuncoesGerais;
// The module, made on first use and owned by the application object (or
// living until the process ends when there is none).
TdmFuncoesGerais *FuncoesGerais();

// The text a field value is audited with: the variant-to-text form in the
// Brazilian settings ("" for null, "," decimals, dd/mm/yyyy dates).
QString TextoValorAuditoria(const QVariant &Valor);
