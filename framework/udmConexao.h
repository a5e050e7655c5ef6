#pragma once
// TdmConexao: the connection module, the door through which every module runs
// SQL. It holds the process's single database connection (SQLConnection),
// configures it for the database kind of the session context (AtribuiConexao),
// creates its in-process server module TdmConexaoServer (CriaServidor) and
// forwards its SQL operations to the current one. It also trims the process's
// memory on a timer and sets the session language of SQL Server after each
// connect.
//
// The connection is a dbExpress-style TSQLConnection: INTERBASE is Firebird
// through the Qt driver QIBASE (DataBase is a database file for the embedded
// engine, or "host:/path" for a server); ORACLE, SQLSERVER and DB2 go through
// QODBC.
//
// Failures follow the server module: value queries answer '' / -1, the other
// operations false, with the message in GetMensagemErro; GravaBanco raises.
#include "framework/ModuloDados.h"
#include "framework/udmConexaoServer.h"
#include "platform/data/DialetoBanco.h"
#include "platform/data/SqlMonitor.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTimer;
class TAplicacao;

// The set-up of each kind that matches (a kind other than the four gives
// none). Pure: the caller applies it.
std::vector<TConfiguracaoDriver> ConfiguracoesDriver(const TDadosConexao &Dados);

// The Firebird passwords (SenhaFirebirdPadrao, SenhaFirebirdAlternativa) live
// with the driver set-up in platform/data/DialetoBanco.h.

class TdmConexao : public TModuloCliente
{
    Q_OBJECT
public:
    explicit TdmConexao(QObject *AOwner = nullptr);
    ~TdmConexao() override;

    // ---- designed components (objectName = member name) -----------------------
    TSQLConnection *SQLConnection = nullptr;
    TSQLMonitor *SQLMonitor1 = nullptr;
    TClientDataSet *cdsAux = nullptr;        // provider "dspAux"
    TClientDataSet *cdsConsulta = nullptr;   // provider "dspConsulta" (RetornaDataset)
    // Kept for callers; nothing in this program reads it (no provider).
    TClientDataSet *cdsServidores = nullptr;
    TSQLDataSetKovra *sdsTransacao = nullptr;
    TClientDataSet *cdsTransacao = nullptr;
    QTimer *tmrMemoria = nullptr;            // 150 s
    // Kept for callers; never started, nothing in this program reads it.
    QTimer *tmrDatasnap = nullptr;

    // The current server module (the one CriaServidor made last); null before.
    TdmConexaoServer *Servidor() const { return FServidor; }
    QObject *ServidorAtual() const override { return FServidor; }
    TSQLConnection *ConexaoCompartilhada() const override { return SQLConnection; }

    // ---- set-up ---------------------------------------------------------------
    // Nothing at all while SQLConnection is connected. Otherwise trims the
    // session context's BancoDados, sets driver and parameters for the kind
    // (QIBASE for INTERBASE, QODBC for the others) and creates a new current
    // server module. The connection is not opened here.
    void AtribuiConexao();
    // Creates a server module, makes it current and binds the client datasets.
    void CriaServidor();

    // ---- forwarded to the current server module ----------------------------------
    QString ExecutaSQLString(const QString &sPfComando);
    int ExecutaSQLInteger(const QString &sPfComando);
    double ExecutaSQLFloat(const QString &sPfComando);
    bool ExecutaDML(const QString &sPfComando, bool pClonaConexao = false);
    bool ExecutaDMLParam(TSQLDataSet *sdsPfDataset);
    bool ExecutaDireto(const QString &sPfComando);
    bool IniciaTransacao();
    bool ComitaTransacao();
    bool RollbackTransacao();
    void FechaSds(const QString &pNomeSds);
    void GravaBanco(const QString &pJson);
    QString GetMensagemErro() const;
    void SetMensagemErro(const QString &sPfMensagemErro);
    void RemoveSessaoAtiva();
    double RetornaIDSessaoUsuario() const;
    // Registers the user's session under the executable's file name (no folder).
    void IncluiSessaoUsuario(int Usuario);

    // ---- own operations ---------------------------------------------------------
    // Whether SQLConnection is inside a transaction.
    bool EmTransacao() const;
    // Runs a query into a new client dataset handed to the caller, who owns it
    // (the previous content of PfcdsTemp is freed). With pTabela a post or a
    // delete is applied to that table at once (key fields pChave, ";"-separated,
    // when given). Retries once when the failure says "open dataset". On
    // failure answers false, keeps the message and leaves PfcdsTemp untouched.
    bool RetornaDataset(std::unique_ptr<TClientDataSet> &PfcdsTemp, const QString &sPfComando,
                        const QString &pTabela = {}, const QString &pChave = {});
    // Applies the pending changes of pCds to pTabela through the server; true
    // without calling it when there is nothing pending; merges the change log
    // on success.
    bool ApplyUpdatesMem(TClientDataSet *pCds, const QString &pTabela, int pMaxErro,
                         const QString &pChave);
    // The JSON write of the server module done through the caller's client
    // dataset (which must reach a provider accepting its statement); the same
    // catalogue checks; members copied to the fields of the same name.
    void GravaBanco(const QString &pJson, TClientDataSet *pDataset);
    // Primary-key columns of a table, in key order, joined by ",".
    QString RetornaChavePrimaria(const QString &Tabela);
    // Fills the text column pColuna of every row of pCds with the first column
    // of pSQL's rows joined by pSeparador (parameters of pSQL take the pCds
    // fields of the same name). False with the message on an exception (rows
    // already posted stay posted).
    bool PovoaColunaDataset(TClientDataSet *pCds, const QString &pColuna, const QString &pSQL,
                            const QString &pSeparador);
    // "I" begins, "C" commits, "R" rolls back, unless PEmTransacao (the caller
    // runs inside a transaction it does not own). A failed commit is reported
    // in an error box with the server's message.
    void TratarTransacao(const QString &PTipo, bool PEmTransacao);
    // Kept for callers; nothing in this program calls it.
    // Binds and activates the SQL monitor, or deactivates and unbinds it; the
    // trace list is cleared in both cases, and the first save after switching
    // on starts "monitor.txt" afresh.
    void HabilitaMonitor(bool pAtivar);

    // ---- handlers -------------------------------------------------------------
    // Trims the process memory; on SQL Server sets the Brazilian session
    // language (day-first dates).
    void SQLConnectionAfterConnect();
    // Trims the process memory when the resident set passes 120000 KiB.
    void tmrMemoriaTimer();
    // Saves the trace to "monitor.txt" in PastaMonitor() (framework/MonitorSQL.h).
    void SQLMonitor1LogTrace(QObject *Sender, const TDBXTraceInfo &TraceInfo);
    // The client-side copy of the frame's SQL hook (always inlining, see
    // TFormaGancho). Kept for callers; no dataset of this program uses it.
    void sdsPadraoBeforeOpen(TDataSet *DataSet);
    void cdsTempAfterPost(TDataSet *DataSet);
    void cdsTempAfterDelete(TDataSet *DataSet);

private:
    // The query run into cdsConsulta and handed back as a new client dataset
    // (with the table and key as its first two aggregates when given);
    // RetornaDataset wraps it with the retry and the error message.
    std::unique_ptr<TClientDataSet> ConsultaParaDataset(const QString &sPfComando,
                                                        const QString &pTabela,
                                                        const QString &pChave);
    TdmConexaoServer *ServidorObrigatorio() const;

    QPointer<TdmConexaoServer> FServidor;
    TArquivoMonitor FArquivoMonitor;
};

// The connection module of the process (created first at start-up).
extern TdmConexao *dmConexao;
