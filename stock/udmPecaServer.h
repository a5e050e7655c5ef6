#pragma once
// TdmPecaServer: the parts server module, on which the stock posting of an
// invoice's parts builds. Here it holds the look-ups of the dealership's parts
// parameters that the parts selection asks for (the origin policy); it is
// owned by a client module and bound to the shared connection like the other
// server twins. Its data sets keep the frame's hooks of the connection
// module (no statement store).
#include "framework/ModuloDados.h"

#include <QString>

class TDBXCallback;
class TRegistroChegada;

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
    // On the shared connection: the connection handed to the numbering and
    // to the stock movement of the pending-item arrival.
    TSQLDataSet *sdsAuxB = nullptr;

    // ---- pending-item arrival (udmPecaServerChegadaPendente.cpp) -------------------
    // Hands QtdNota units of the item that arrived on order Pedido of
    // dealership RevendaPedido to the pending workshop and counter requests
    // waiting for them (OFI_PECA_PENDENTE in 5 or 6, by contact and counter):
    // allocated to the OS, committed to the counter line, or released when
    // the OS or contact is already closed; each row in 5 concluded with 7 or
    // 8. For the Cummins brand it settles the back-order tables too. The
    // decisions go as one trace to the web API's application log. False when
    // no request waits, or when a Toyota scheduled attendance stops the pass
    // (nothing posted then); True otherwise. Nothing is caught: a failing
    // statement reaches the stock posting, inside whose transaction this runs.
    // With `Registro`, what it wrote for each request goes to the record of
    // the invoice whose row `Ordem` holds the item and order.
    bool AtualizaItemPendente(int Empresa, int RevendaPedido, int ItemEstoque,
                              const QString &Pedido, double QtdNota, bool ComprometeItemPendente,
                              TRegistroChegada *Registro = nullptr, int Ordem = 0);
    // The Cummins step of one pending row (brand "CUMI"): the attendance's
    // back-order line of the item settled by the arrival, the counter
    // reservations moved, the contact's counter lines of the item archived
    // and deleted, and the attendance closed (SITUACAO 9) once nothing of the
    // order waits for the item. Statements on sdsAAux; not traced.
    void AtualizaPendenteCummins(int Empresa, int RevendaPedido, int ItemEstoque,
                                 const QString &Pedido, double QtdNota, int Contato);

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

    // ---- invoice stock transaction (TransacaoNota.h/.cpp) --------------------
    // Posts one invoice to the parts stock (Acao "N"), cancels it ("C") or
    // deletes it ("E"), inside the caller's transaction: 0 done; 1 or 2 an
    // item refused by the stock sufficiency check; 3 an exception. The
    // reason of a failure is left in sPbMensagemErro (emptied at the start).
    int TransacionaNota(TSQLConnection *Conexao, int Empresa, int Revenda,
                        double NumeroNotaFiscal, const QString &SerieNotaFiscal,
                        const QString &TipoTransacao, int Contador, const QString &BancoDados,
                        const QString &Acao, const QString &DataHoraOperacao,
                        TDBXCallback *cbPfMensagem, const QString &Origem,
                        bool AtualizaPertenceTerceiros);

    // Writes Texto and CR LF as the whole of "integrapecas.txt" (windows-1252)
    // in sPbPastaIntegraPecas, or the current folder when that is empty;
    // raises when the file cannot be written.
    void GravaArquivoIntegraPecas(const QString &Texto);
    // ---- record writers and look-ups of the transaction
    // (udmPecaServerVinculos.cpp). Texts go into the statements quoted;
    // texts that stand for numbers must read as numbers (integers where
    // named so), else rtl::EConvertError names the value before anything is
    // written. Errors reach the caller, except where said.

    // Whether the invoice belongs to the Cummins VOVOZO ordering process: a
    // FAT_MOVIMENTO_CAPA row of that company, dealership and number (integer
    // texts; series, type and counter are not compared) with
    // PROCESSO_CUMMINS 'C'. Reads on sdsAux2Mensagem.
    bool NotaProcessoVovozo(const QString &Empresa, const QString &Revenda,
                            const QString &NumeroNotaFiscal);
    // Stamps CUM_VOVOZO_ORDER.DTA_ATUALIZACAO_ERP of the order Id with the
    // session clock (processing date, server time of day, hour difference),
    // on sdsTrNF03.
    void AtualizaDataVovozoOrder(int Empresa, int Revenda, const QString &Id);
    // The boutique stock document mirroring an invoice of a boutique
    // attendance, for the session's company and dealership, run on Dataset:
    // its header (processing date, session user, TIPO 'A'; Documento an
    // integer) and one line (Documento, Sequencia and ItemEstoque integers;
    // Quantidade a number, which may follow the movement's sign text:
    // " - 2" stores -2).
    void GravaBoutiqueCapa(const QString &Observacao, TSQLDataSet *Dataset,
                           const QString &Documento, const QString &EntradaSaida);
    void GravaBoutiqueItem(TSQLDataSet *Dataset, const QString &Documento,
                           const QString &ItemEstoque, const QString &Quantidade,
                           const QString &Sequencia);
    // Links the session dealership's pending workshop requests of the item
    // that have no order yet (state '3' or '6', with a PEC_PECA_ORDEM_COMPRA
    // row of their contact and item) to the order Pedido, oldest DTA_INCLUSAO
    // first, while Quantidade minus the requests already reached is above 0;
    // every such request of a reached contact is linked. A link the database
    // refuses is skipped and written to the text log. Reads on sdsTrNF03,
    // links on sdsTrNF04.
    void VinculaPendenciasPedido(int ItemEstoque, const QString &Pedido, double Quantidade);

    // ---- counter-sale archive (udmPecaServerBalcao.cpp) ---------------------
    // Copies the counter lines (PEC_PECA_BALCAO) of attendance AtendeBalcao
    // into PEC_PECA_BALCAO_NFEMITIDA, only those of ItemEstoque unless it is
    // -1, when PermiteArquivarBalcao allows it; then purges the archived
    // lines of the dealership whose attendance has an uncancelled invoice
    // dated more than 1440 days before the session's processing date. An
    // attendance text that is not an integer archives and purges nothing.
    // Statements run on Dataset; nothing is caught: a failure reaches the
    // caller, inside whose transaction this runs.
    void ArquivaPecasBalcaoNFEmitida(TSQLDataSet *Dataset, int Empresa, int Revenda,
                                     const QString &AtendeBalcao, int ItemEstoque);
    // Whether the dealership archives its counter lines
    // (PEC_PARAMETRO.CANCEL_NF_RET_PECAS_E_CONTATO 'S') and the attendance
    // has a counter line to archive.
    bool PermiteArquivarBalcao(TSQLDataSet *Dataset, int Empresa, int Revenda, int AtendeBalcao);

    TSQLDataSet *sdsTrNF01 = nullptr;       // invoice header
    TSQLDataSet *sdsTrNF02 = nullptr;       // item query, then header-level statements
    TSQLDataSet *sdsTrNF03 = nullptr;       // statement runner and single-row look-ups
    TSQLDataSet *sdsTrNF04 = nullptr;       // second statement runner
    TSQLDataSet *sdsAuxMensagem = nullptr;  // scratch look-ups
    TSQLDataSet *sdsAux2Mensagem = nullptr;
    TSQLDataSet *sdsConsultaLoc = nullptr;  // on the module's own connection
    TSQLDataSet *sdsAAux = nullptr;         // attendance contact look-ups
    TSQLDataSet *sdsBAux = nullptr;
    TClientDataSet *cdsTrNF02 = nullptr;    // the items the loop walks
    // The arrival notices of an entry row, read whole before the inserts
    // reuse sdsTrNF03 (TransacaoNotaAvisos.cpp).
    TClientDataSet *cdsTrNF03 = nullptr;
    // The message of the last call's failure; empty after a success.
    QString sPbMensagemErro;
    // Folder of "integrapecas.txt"; empty: the current folder.
    QString sPbPastaIntegraPecas;

private:
    // The data sets above, made by the constructor before the binding.
    void CriaDataSetsTransacao();
};

// The process's module, while one exists.
extern TdmPecaServer *dmPecaServer;
