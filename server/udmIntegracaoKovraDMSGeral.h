#pragma once
// TdmIntegracaoKovraDMSGeral: the customer credit check asked before a counter
// sale or a workshop order is billed on term. VerificaCreditoClienteA reads the
// customer's (or the client group's) credit record, the dealership's finance
// and workshop parameters and the customer's receivables, and answers one
// verdict code; it writes nothing and shows nothing, the wording is the
// caller's. TdmGeralServer::VerificaCreditoClienteA creates one module per call
// (udmGeralServerCredito.cpp); the balance check there asks it too.
#include "platform/data/Provider.h"
#include "platform/data/SqlExpr.h"

#include <QObject>
#include <QString>

class TdmIntegracaoKovraDMSGeral : public QObject
{
    Q_OBJECT
public:
    // Verdict codes of VerificaCreditoClienteA. A later rule replaces the code
    // of an earlier one, so a customer blocked with "3" but over his limit
    // answers LimiteExcedido, and an overdue workshop visit always wins.
    enum TCodigoCredito {
        Liberado = 0,            // passes (also: the attendance's approval was granted)
        SituacaoBloqueada = 1,   // credit situation "0" and a term payment
        SituacaoRestrita = 2,    // situation "1", block not "0"/"1", term payment
        LimiteExcedido = 3,      // open receivables over the limit (term payment only)
        TituloVencido = 4,       // a receivable overdue for the dealership's blocking days
        TituloDevolvido = 8,     // a receivable in status 'CD'
        SemPassagem = 9,         // workshop customer without a visit for too long
        Bloqueio2 = 10,          // block "2" .. "5" of the customer (or group)
        Bloqueio3 = 11,
        Bloqueio4 = 12,
        Bloqueio5 = 13,
    };

    explicit TdmIntegracaoKovraDMSGeral(QObject *AOwner = nullptr);

    // The check (see TCodigoCredito). Conexao: where it runs. Contador selects
    // the attendance's payment forms (OFI_FORMA_PAGAMENTO.CONTADOR); Nro_OS and
    // Tipo_Servico_OS are 0 and empty for a counter sale. Status is the
    // caller's step, 1 to 4. DataProcessamento is a date (or date and time)
    // text in the process's format; pParcelas holds one line per installment,
    // "<days from the processing date>||<value>". A text that is not a date or
    // installment days that are not an integer raise, naming the text; so does
    // any database error. sdsAux is closed on every way out.
    int VerificaCreditoClienteA(TSQLConnection *Conexao, int Empresa, int Revenda, int Contato,
                                int Contador, int Nro_OS, int Cliente, int Status,
                                const QString &Tipo_Servico_OS, const QString &DataProcessamento,
                                const QString &BancoDados, const QString &pParcelas);

    // The SQL hook of sdsAux: adapts the text for sPbBanco and iPbRevenda
    // (not the session's), inlining parameters on SQL Server only under a
    // sub-select; it keeps no copy of the text.
    void sdsPadraoBeforeOpen(TDataSet *DataSet);

    TSQLDataSet *sdsAux = nullptr;
    TDataSetProvider *dspAux = nullptr;

    // Database kind and dealership of the current check (set by it).
    QString sPbBanco;
    int iPbRevenda = 0;
};

// The module of the latest forwarded check while it runs (null between calls).
extern TdmIntegracaoKovraDMSGeral *dmIntegracaoKovraDMSGeral;
