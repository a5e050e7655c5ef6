#pragma once
// TdmConexaoServer: the in-process server side of the connection module.
//
// Created by TdmConexao::CriaServidor (owned by it) and called directly. It
// runs every SQL call of the connection module on the process's single
// connection, keeps the text of the last error, writes a GER_LOG_ERRO row for
// each failed value query or ExecutaDML, owns the database transaction
// (read-committed), applies the pending changes of client datasets, writes
// rows described by a JSON text and offers named providers (dspXxx serving
// sdsXxx) that the interface components and the connection module's client
// datasets bind to.
//
// Failures: the operations answer '' / -1 / false and keep the message
// (GetMensagemErro) instead of raising; GravaBanco raises. A value query with
// no row answers '' / -1 without touching the last error; a null first column
// answers '' / 0.
#include "framework/ModuloDados.h"
#include "framework/MonitorSQL.h"
#include "platform/data/SqlMonitor.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

class QTimer;
class TAplicacao;

// The id of a session row: the database session's id, the digits "000" and
// the random number (0 to 9999, no leading zeros), read as one 64-bit number.
// False when the session id is not plain digits or the number does not fit.
bool MontaIDSessao(const QString &IDBanco, int Aleatorio, qint64 &ID);

// A JSON write request of GravaBanco, read from the text (UTF-8):
//   {"tabela": "T", "where": "K1,K2", "acao": "E", "dataset": [{...}, ...]}
// "where" (optional) names the key columns; "acao" "E" writes each row (edit
// the matching record or insert one), any other value or none deletes the
// matching record of each row; "dataset" holds one object per row, one member
// per column.
struct TGravacaoJSON
{
    QString Tabela;
    QString Where;
    QString Acao;
    // Member names in the order first seen over all rows.
    QStringList Campos;
    // Each row: its members in order (name, value; null as an invalid QVariant).
    std::vector<std::vector<std::pair<QString, QVariant>>> Linhas;
};
// Raises rtl::Exception when the text is not a JSON object or lacks "tabela".
TGravacaoJSON LeGravacaoJSON(const QString &pJson);
// The key list read as a comma text (commas and blanks separate), trimmed and
// upper-cased, without empty entries.
QStringList ListaChavesGravacao(const QString &Chaves);
// A row value as a date-time, when its text reads as one in the form
// "yyyy-mm-dd[ hh:nn[:ss]]" (or ISO 8601 with "T") and lies after 10/01/1900;
// the run time's process settings are not touched.
bool ValorDataHoraGravacao(const QVariant &Valor, TDateTime &DataHora);
// Catalogue spelling of a JSON member or key among the table's columns;
// raises when it is not one of them.
QString NomeColunaCatalogo(const QStringList &Colunas, const QString &Nome, const QString &Tabela);
// The key parameters of one row of the request: each key column takes the
// row's member of that name (null when the row lacks it), a date-time text
// as a date-time.
void AtribuiChavesGravacao(TClientDataSet *DataSet, const QStringList &CamposChave,
                           const std::vector<std::pair<QString, QVariant>> &Linha);

class TdmConexaoServer : public TModuloServidor
{
    Q_OBJECT
public:
    // Creation (DSServerModuleCreate): binds the module to the shared
    // connection with the session context (SetaConexao).
    TdmConexaoServer(QObject *AOwner, TSQLConnection *Conexao);
    // Destruction (DSServerModuleDestroy): removes the registered session,
    // then closes every open SQL dataset of the module.
    ~TdmConexaoServer() override;

    // Asks the web front end to show the form of this module (its class
    // name goes in the question) and answers the front end's result; waits
    // without a time-out (ShowModalWeb).
    int ShowModalKovra();

    // ---- value queries: first column of the first row ------------------------
    QString ExecutaSQLString(const QString &sPfComando);
    int ExecutaSQLInteger(const QString &sPfComando);
    double ExecutaSQLFloat(const QString &sPfComando);

    // ---- statements -----------------------------------------------------------
    // Runs a statement that returns no rows, unchanged (not adapted to the
    // database kind); with pClonaConexao on a clone of the connection that is
    // opened for it and freed afterwards (outside any open transaction).
    bool ExecutaDML(const QString &sPfComando, bool pClonaConexao = false);
    // Runs a caller's prepared SQL dataset on the shared connection. No row.
    bool ExecutaDMLParam(TSQLDataSet *sdsPfDataset);
    // Runs the text directly on the connection (no dataset). No row.
    bool ExecutaDireto(const QString &sPfComando);

    // ---- transaction (one per module, read-committed) -------------------------
    // Beginning again while a transaction is open is refused (false and a
    // message): the open one is never left behind.
    bool IniciaTransacao();
    // A failed commit rolls back and answers false with the commit's message.
    bool ComitaTransacao();
    bool RollbackTransacao();
    bool EmTransacao() const;

    // ---- changes of client datasets -------------------------------------------
    // Applies a delta to pTabela through dspGravaRegistro (key fields only
    // when pChave is given). False when the errors exceed pMaxErro (any error
    // when pMaxErro is negative, the "no limit" of the original) or on an
    // exception (message kept).
    bool ApplyUpdatesMem(const DataPacket &pDelta, const QString &pTabela, int pMaxErro,
                         const QString &pChave);
    // Writes the rows of a JSON request (see TGravacaoJSON) through cdsAux1.
    // The table, the key columns and every member name must be columns of the
    // database catalogue, else nothing is written and EDatabaseError is raised;
    // members are copied to the columns of the same name. Exceptions reach
    // the caller.
    void GravaBanco(const QString &pJson);

    // ---- catalogue ----------------------------------------------------------------
    // Primary-key columns of a table in key order, joined by ",".
    QString RetornaChavePrimaria(const QString &Tabela);
    // Columns of a table in the catalogue (their catalogue spelling); empty
    // when the table does not exist. Raises on a database error.
    QStringList RetornaColunasTabela(const QString &Tabela);

    // ---- misc -----------------------------------------------------------------
    // Closes this module's SQL dataset of that name; other names do nothing.
    void FechaSds(const QString &pNomeSds);
    // Key field list ("A;B") for the next open of sdsConsulta.
    void SetChaveSdsConsulta(const QString &pChave);
    QString GetMensagemErro() const { return sPvMensagemErro; }
    void SetMensagemErro(const QString &sPfMensagemErro) { sPvMensagemErro = sPfMensagemErro; }
    // The database session's id: "SID" of V$MYSTAT on Oracle, CURRENT_CONNECTION
    // on Firebird, @@SPID on the others. Virtual so that a test can stand for
    // a long-running server's large ids.
    virtual QString RetornaIDBD();
    double RetornaIDGeralBD();
    // Binding at creation.
    void SetaConexao(TAplicacao *apl);

    // ---- registered user session ----------------------------------------------
    // Registers the user's session as a GER_SESSAO_USUARIO row valid for 30
    // minutes by the database clock (a session registered before is removed
    // first) and switches tmrSessoes on. Without a database session id
    // nothing is registered and the timer stays off. Failed statements write
    // their error rows and the steps go on.
    void IncluiSessaoUsuario(int Usuario, const QString &pExeName);
    // Removes the own GER_SESSAO_USUARIO row (and, when it is the user's only
    // session outside the main application, the user's main-application rows).
    // Nothing when no session is registered or a transaction is open.
    void RemoveSessaoAtiva();
    // The id of the own row (-1 when none). Ids beyond 2^53 lose their last
    // digits as a Double; the module keeps and writes the exact number.
    double RetornaIDSessaoUsuario() const { return double(idSessaoAtiva); }

    // ---- handlers -------------------------------------------------------------
    void sdsConsultaAfterOpen(TDataSet *DataSet);
    void sdsAgendaAfterOpen(TDataSet *DataSet);
    void dspGravaRegistroGetTableName(QObject *Sender, TDataSet *DataSet, QString &TableName);
    void dspExecutaDMLParamDSAfterExecute(QObject *Sender, QVariant &OwnerData);
    void tmrMemoriaTimer() {}
    // Every 300 s while a session is registered, outside transactions: purges
    // the expired sessions of every process when the purge stamp of company 1
    // is missing or older than 20 minutes by the local clock, then extends
    // the own row by 30 minutes. Errors raise (the timer reports them).
    void tmrSessoesTimer();
    // Saves this module's trace to "Monitor0.txt" (the in-process server
    // session's id is 0) in PastaMonitor().
    void SQLMonitor1LogTrace(QObject *Sender, const TDBXTraceInfo &TraceInfo);

    // ---- public fields ----------------------------------------------------------
    TDBXTransaction *tPbTD = nullptr;
    TSQLConnection *sqlCon = nullptr;

    // ---- designed components (objectName = member name) ---------------------------
    TSQLDataSet *sdsSelRegistro, *sdsEditSelRegistro, *sdsBuscaUmRegistro, *sdsBuscaInativo,
        *sdsTipoTela, *sdsDBGridBrevik, *sdsDBGridPanelBrevik, *sdsConfigGrade,
        *sdsConfigGradeAux, *sdsFileTextCam, *sdsTransacao, *sdsGravaRegistro, *sdsAux1;
    TDataSetProvider *dspSelRegistro, *dspEditSelRegistro, *dspBuscaUmRegistro, *dspBuscaInativo,
        *dspTipoTela, *dspDBGridBrevik, *dspDBGridPanelBrevik, *dspConfigGrade,
        *dspConfigGradeAux, *dspFileTextCam, *dspTransacao, *dspGravaRegistro, *dspAux1;
    TSQLDataSet *sdsAux, *sdsConsulta, *sdsFileTextReg, *sdsExecutaDMLParamDS, *sdsAgenda,
        *sdsAgendaProc, *sdsEmailSMS, *sdsRevendaAtual;
    TDataSetProvider *dspAux, *dspConsulta, *dspFileTextReg, *dspExecutaDMLParamDS, *dspAgenda,
        *dspAgendaProc, *dspEmailSMS, *dspRevendaAtual;
    TSQLDataSet *sdsExecutaSQL, *sdsExecutaDML, *sdsConsultaLoc, *sdsConsultaExt;
    TClientDataSet *cdsAux1;
    TSQLMonitor *SQLMonitor1;  // never switched on by this program
    QTimer *tmrSessoes;
    QTimer *tmrMemoria;

private:
    enum class TResultadoValor { Valor, SemLinha, Falha };
    // Steps of the value queries on sdsExecutaSQL; `ler` reads the first field.
    TResultadoValor ConsultaValor(const QString &sPfComando, const QString &Rotina,
                                  const std::function<void(TField *)> &ler);
    // The GER_LOG_ERRO row of a failed statement, on the same dataset and
    // connection (so inside the caller's transaction); its own failure is ignored.
    void GravaLogErroExecucao(TSQLDataSet *DataSet, TSQLConnection *Conexao,
                              const QString &Comando, const QString &Rotina,
                              const QString &Mensagem);
    // First column of the first row on a temporary dataset ('' when no row;
    // on an exception '' and the message kept, no error row).
    QString ConsultaValorLocal(const QString &Comando);

    // tmrSessoes on while a session is registered, off otherwise.
    void AtualizaTimerSessoes();
    // Deletes the expired session rows of every process (not inside a transaction).
    void RemoveSessoesExpiradas();

    TSQLDataSet *CriaSds(const QString &Nome, const QString &Comando = {});
    TDataSetProvider *CriaDsp(const QString &Nome, TSQLDataSet *DataSet, TProviderOptions Opcoes,
                              TUpdateMode Modo = upWhereAll);

    QString sPvMensagemErro;
    QString sPvTabela;
    QString sPvChave;
    int idUsuario = -1;
    qint64 idSessaoAtiva = -1;
    TArquivoMonitor FArquivoMonitor;
};
