#pragma once
// TdmPecaServer: the parts server module, on which the stock posting of an
// invoice's parts builds. Here it holds the look-ups of the dealership's parts
// parameters that the parts selection asks for (the origin policy); it is
// owned by a client module and bound to the shared connection like the other
// server twins. Its data sets keep the frame's hooks of the connection
// module (no statement store).
#include "framework/ModuloDados.h"

#include <QString>

class TdmPecaServer : public TModuloServidor
{
    Q_OBJECT
public:
    explicit TdmPecaServer(QObject *AOwner);
    ~TdmPecaServer() override;

    // Binds the module's SQL data sets to the shared connection.
    void SetaConexao();

    // Origin policy of the dealership's parts parameters (PEC_PARAMETRO):
    // Percentual := 0; when UTILIZA_POLITICA_ORIGEM_PC_IT is exactly "S",
    // Percentual := PER_ORIGEM_IMPORTADO_PC_IT for the origin "I" (exactly)
    // and PER_ORIGEM_NACIONAL_PC_IT for any other origin, and true. Without
    // a row, or with the policy off, false and 0. A failing read reaches the
    // caller, with sdsAuxA closed.
    bool BuscaPercentualPoliticaOrigem(int Empresa, int Revenda, const QString &Origem,
                                       double &Percentual);

    TSQLDataSet *sdsAuxA = nullptr;

    // ---- Stock correction, negative-reservation check and FCI batches
    // (udmPecaServerAjuste.cpp). None of them catches an error: it reaches
    // the stock posting, whose caller rolls back.

    // Hands TaviraPecas02 the session context and the shared connection
    // (session 0), asks it to correct the item's stock from the date on, then
    // recomputes the item's moving weighted average of ICMS values for the
    // date's month. Data is a date in the short date format ("17/03/2026"); a
    // text that is not one raises rtl::EConvertError before anything runs.
    // Indicador goes to the library as it is.
    void AcertaEstoqueItem(int Empresa, int Revenda, int ItemEstoque, const QString &Data,
                           bool Indicador);
    // Whether any of the item's fourteen reservation counters is below 0
    // (exactly; QTD_CONTABIL is not one of them). False without a row.
    bool VerificaQuantidadeNegativa(int Empresa, int Revenda, int ItemEstoque);
    // Moves the item's FCI batches (PEC_ITEM_REVENDA_FCI) for one invoice
    // line, on sdsFCI bound to Conexao: CodigosFCI holds one or more codes
    // separated by ",", PrecosImportacao and Quantidades the prices and
    // quantities of each code separated by ";" (decimal comma). Company,
    // dealership and item are integer texts; DataEntrada is the SQL date-time
    // literal new batches are stamped with. Quantidade (the line's whole
    // quantity) is not used: each batch moves by its own quantity.
    void AtualizaLotesFCI(TSQLConnection *Conexao, const QString &Acao, const QString &Empresa,
                          const QString &Revenda, const QString &Tipo, const QString &Subtipo,
                          const QString &ItemEstoque, const QString &CodigosFCI,
                          const QString &PrecosImportacao, const QString &Quantidades,
                          const QString &DataEntrada, double Quantidade);
    // One batch movement of one code, with its quantity and price texts as
    // the line carries them.
    void GravaLoteFCI(const QString &Acao, const QString &Empresa, const QString &Revenda,
                      const QString &Tipo, const QString &Subtipo, const QString &ItemEstoque,
                      const QString &CodigoFCI, const QString &PrecoImportacao,
                      const QString &QuantidadeFCI, const QString &DataEntrada);

    TSQLDataSet *sdsFCI = nullptr;  // statements of the FCI batches
};

// The process's module, while one exists.
extern TdmPecaServer *dmPecaServer;
