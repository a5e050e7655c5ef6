#pragma once
// The record of what the stock posting of an entry wrote per pending request
// (PEC_CHEGADA_PENDENTE, a table of this program's own): the order receipt's
// and the arrival's changes, one row per request and step, each with the
// request's state before that step and what the step added to each counter.
// The reversal of that entry reads its own rows and undoes each, newest
// first, then removes them: it takes off what each step added, and puts a
// row's state before back only when no later step of an entry still standing
// changed that same row (otherwise that step's row takes it over).
//
// A database without the table has no record: the posting writes none and
// the reversal walks the requests (TransacaoNotaPassadasPendentes.cpp).
#include <QString>

class TSQLDataSet;

// What the arrival wrote for one request, beyond its own row.
struct TPassoChegada
{
    // PEC_ITEM_REVENDA of the order's dealership: what was added to each
    // counter (negative when taken off).
    double Orcada = 0;
    double Alocada = 0;
    double Comprometida = 0;
    double Negociacao = 0;
    // The request's requested part (its key is the request's own, kept with
    // its state): its status before when the arrival changed it (empty
    // otherwise) and what was added to its allocation.
    int Solicitacao = 0;
    int LancamentoSolicitada = 0;
    QString SituacaoSolicitadaAnterior;
    double AlocadaSolicitada = 0;
    // The OS line (created or added to) and its picking-list line.
    int LancamentoOS = 0;
    double QuantidadeOS = 0;
    double QuantidadeRomaneio = 0;
    // The counter line (ORDEM is the request's launch): what was added to its
    // commitment. A step that added to it changed the line, and its state
    // before is in the record (TRegistroChegada::GuardaBalcao).
    int OrdemBalcao = 0;
    double ComprometidaBalcao = 0;
};

// The key of one pending request (OFI_PECA_PENDENTE) of the invoice's company.
struct TChavePendente
{
    int Revenda = 0;
    int Contato = 0;
    int Item = 0;
    int Contador = 0;
};

class TRegistroChegada
{
public:
    // The table's name, asked of the catalogue before a record is made.
    static const QString &Tabela();

    // `Empresa` is the invoice's company; `ValoresNota` its key's values in
    // the table's column order ("1, 1, 123, 'A', 'E1', 1") and `FiltroNota`
    // the same key as a condition on the table's columns. Statements run on
    // `Executor`, reads on `Leitor`.
    TRegistroChegada(int Empresa, const QString &ValoresNota, const QString &FiltroNota, TSQLDataSet *Executor,
                     TSQLDataSet *Leitor);

    // The mark that the entry was posted with the record: its reversal then
    // reads the record and nothing else, even when it holds no request.
    void Marca();
    // Before a statement changes the pending rows `FiltroPendente` (a
    // " where ..." on OFI_PECA_PENDENTE) selects: their state, one row each.
    void RegistraPendentes(const QString &FiltroPendente, int Ordem);
    // Before the arrival handles one request: its state. The number of the
    // row, for GuardaBalcao and Completa.
    int Inicia(const TChavePendente &Chave, int Ordem);
    // Before the arrival changes the request's counter line `FiltroBalcao`
    // (a " where ..." on PEC_PECA_BALCAO): the line's state, copied as it is
    // (a null stays null).
    void GuardaBalcao(int Sequencia, const TChavePendente &Chave, const QString &FiltroBalcao);
    // What the arrival wrote for the request of row `Sequencia`. The row is
    // numbered again here, after every row the step changed is locked by
    // this transaction: a posting that waited on one of them numbers its
    // step after the one it waited for.
    void Completa(int Sequencia, const TChavePendente &Chave, const TPassoChegada &Passo);

    // The reversal of the invoice: false when it has no record (posted
    // without the table), with nothing done.
    bool Estorna();

    // ---- for the walk of an entry posted without the record: the record of
    // the entries still standing, on rows that entry also changed. Its steps
    // all came after the walked entry's (the record began after it).
    // The state before the first recorded step of the request (its
    // STATUS_ANTERIOR as text, "-" when that was null); empty when no step
    // of the request is recorded.
    QString StatusAntesDoRegistro(const TChavePendente &Chave);
    // What recorded steps added to the allocation of the request's requested
    // part (`Solicitacao`, `Lancamento`), and to the commitment of its
    // counter line (`Ordem`).
    double AlocadaRegistrada(const TChavePendente &Chave, int Solicitacao, int Lancamento);
    double ComprometidaRegistrada(const TChavePendente &Chave, int Ordem);
    // The state the walk gives back, written as the state before the first
    // recorded step that changed the same row instead of onto the row: the
    // request waiting again ('3', no conclusion date), its requested part in
    // 4, its counter line not committed with availability `Disponivel`.
    void ReabreNoRegistro(const TChavePendente &Chave);
    void SolicitadaNoRegistro(const TChavePendente &Chave, int Solicitacao, int Lancamento);
    void BalcaoNoRegistro(const TChavePendente &Chave, int Ordem, double Disponivel);

private:
    int ProximaSequencia();
    QString FiltroPendente(const TChavePendente &c) const;
    // " where ..." of the row of step `Sequencia` of request `c`.
    QString LinhaDoPasso(int Sequencia, const TChavePendente &c) const;

    const int Empresa;
    const QString empresa;
    const QString ValoresNota;
    const QString FiltroNota;
    TSQLDataSet *const Executor;
    TSQLDataSet *const Leitor;
    int Sequencia = 0;  // the last number given
};
