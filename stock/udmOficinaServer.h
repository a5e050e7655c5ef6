#pragma once
// TdmOficinaServer: the workshop server module. Here it holds the stock and
// workshop posting of an invoice of a field attendance (an attendance of type
// "R"), which the incoming-invoice consolidation calls instead of the parts
// stock posting (TdmPecaServer::TransacionaNota). It is owned by whoever posts
// invoices (the postings the general modules install) and bound to the shared
// connection like the other server twins; each posting rebinds its data sets
// to the connection it is given.
#include "framework/ModuloDados.h"

#include <QString>

class TSQLConnection;

class TdmOficinaServer : public TModuloServidor
{
    Q_OBJECT
public:
    explicit TdmOficinaServer(QObject *AOwner);
    ~TdmOficinaServer() override;

    // Binds the module's SQL data sets to the shared connection.
    void SetaConexao();

    // Posts an invoice of a field attendance, inside the caller's transaction
    // on Conexao (it neither commits nor rolls back). Acao:
    //   "D" return invoice: each line's quantity leaves QTD_TERCEIROS and
    //       comes back to QTD_ALOCADA; item order stamps; the attendance's OS
    //       parts sent out are marked returned ('R', return contact Contato)
    //       and their requested parts done (9); closing (below);
    //   "S" remittance invoice: order stamps and closing, no counter moves;
    //   "C" cancellation / "E" deletion of a return: the counters move back,
    //       the header is cancelled (or the lines and header deleted), the OS
    //       parts returned on it go back to 'T' and their requested parts to 5;
    //   any other letter: the closing only.
    // The closing (every action but "C" and "E"): lines CALCULADO 'F', the
    // header's cost totals ("D" and "S"), the counter lines of the attendance
    // (Origem empty or "ST"), the CRM contact of origin "E" ("D") or "P" ("S")
    // closed with a measure "VENDA EXECUTADA", and the attendance of origin
    // 'P' closed (9).
    //
    // Every INSERT, UPDATE and DELETE runs in its own guard: a database error
    // makes the answer false and the posting goes on with the next statement,
    // so one call reports all its failures at once and the caller rolls back.
    // Reads are not guarded: their errors reach the caller. MensagemErro is
    // emptied on entry and filled only when reopening a requested part fails.
    //
    // DataHora is the operation's date and time in the short date-time format
    // ("02/03/2026 10:00:00"; only its date is written); a text that is not
    // one, a missing connection or session context, or an invoice number that
    // is not a whole number raises before any statement runs.
    bool TransacionaNotaOficina(TSQLConnection *Conexao, int Empresa, int Revenda, int Contato,
                                double NumeroNotaFiscal, int Contador,
                                const QString &SerieNotaFiscal, const QString &TipoTransacao,
                                const QString &Acao, const QString &BancoDados,
                                const QString &DataHora, QString &MensagemErro,
                                const QString &Origem);

    // No designed statements; every text is set by the posting.
    TSQLDataSet *sdsAuxFechaNF = nullptr;        // invoice reads; header, OS part and contact statements
    TSQLDataSet *sdsGravaItemAlocado = nullptr;  // item statements and the item order read
    TSQLDataSet *sdsAux = nullptr;               // attendance, OS, contact and CRM reads
    TSQLDataSet *sdsGravaOS = nullptr;           // bound and closed with the others; nothing runs on it
};

// The process's module, while one exists.
extern TdmOficinaServer *dmOficinaServer;
