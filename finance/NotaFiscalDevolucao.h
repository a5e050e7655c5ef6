#pragma once
// The return processing's working state: a return invoice (mode 'D' of
// IntegraFinanceiro) first collects, in memory, the titles of the invoice it
// returns and the amounts to return or pay on each, plus the new titles for
// what no original title absorbs (difference titles); a second phase writes
// all of it. The records, their owning lists and the holder of one run live
// here; the difference titles' construction and insertion live in
// NotaFiscalDevolucaoDiferenca.cpp.
//
// The collectors and writers reach the holder of the running integration
// through NotaFiscalDevolucaoAtual, which TGuardaNotaFiscalDevolucao sets for
// the length of a return run and clears on every way out.
#include "framework/BrevikUtilsListas.h"
#include "platform/rtl/DateTime.h"

#include <QString>

#include <memory>
#include <vector>

class TAplicacao;
class TDBXCallback;
class TdmIntegracaoFinanceiraServer;

namespace devolucao {
struct TCondicaoDevolucao;
struct TLinhaOrigem;
struct TParametrosCompensacao;
} // namespace devolucao

// Counts the live instances of a record class: copies count, assignments do
// not (they change no instance's life).
template <class T>
class TContadorInstancias
{
public:
    TContadorInstancias() { ++FVivos; }
    TContadorInstancias(const TContadorInstancias &) { ++FVivos; }
    TContadorInstancias &operator=(const TContadorInstancias &) { return *this; }
    ~TContadorInstancias() { --FVivos; }
    static int Vivos() { return FVivos; }

private:
    static inline int FVivos = 0;
};

// ---- records ------------------------------------------------------------------------
// Every number starts at 0, every text empty, every flag false.

// One title of the original invoice considered by the return.
class TTituloOrigem : public TContadorInstancias<TTituloOrigem>
{
public:
    int Empresa = 0;
    int Revenda = 0;
    int Operacao = 0;  // FIN_TITULO.OPERACAO
    int Titulo = 0;
    QString Duplicata;
    int Cliente = 0;
    QString Tipo;    // "AD", "CR", "CT", ...
    QString Status;  // as collected
    int Condicao = 0;
    QString DescricaoCondicao;
    QString TipoCobranca;
    QString Autorizacao;  // not filled by the return processing
    int Departamento = 0;
    QString Banco;
    QString Caixa;
    QString Previsao;  // not filled by the return processing
    QString Origem;
    double BasePCC = 0;  // not filled by the return processing
    bool DevolucaoAutomatica = false;
    bool Devolver = false;        // a return row is due (card and bonus titles)
    double ValorDevolucao = 0;    // FIN_DEVOLUCAO amount
    double ValorPagamento = 0;    // FIN_TITULO_PAGAMENTO amount
    QString StatusDevolucao;      // STATUS once the return or payment is written
    QString HistoricoDevolucao;
    bool IntegraPeloTitulo = false;  // the condition's INT_CONTABIL_DEV is "T"

    void CopiaTitulo(const TTituloOrigem &ATituloOrigem) { *this = ATituloOrigem; }

    // ---- writers of the return run (NotaFiscalDevolucaoGravacao.cpp). Each is
    // called on a list element with that element as ATituloOrigem, inside a
    // return run (NotaFiscalDevolucaoAtual). A statement's failure sets Erro;
    // the reads of the next number raise.
    // The return row (FIN_DEVOLUCAO) of ValorDevolucao, the title's STATUS and
    // the removal of the return invoice's origin link. With PorTitulo or
    // IntegraPeloTitulo first the cross reference "DV" (-1, a cash box, bank or
    // origin that is no number, or an earlier failure: nothing written) and
    // afterwards the posting ("D" under a new financial operation when
    // OperacaoDevolucao is -1, "DN" under OperacaoDevolucao otherwise); without
    // them OPERACAO is OperacaoDevolucao, or null for -1, and nothing is posted.
    void GravaDevolucaoTitulo(TTituloOrigem &ATituloOrigem, const QString &BancoDados,
                              TDBXCallback *cbPfMensagem, bool PorTitulo, int OperacaoDevolucao);
    // The payment row of ValorPagamento (trade-in change spent on the title)
    // and the title's STATUS; with IntegraPeloTitulo under a new financial
    // operation, with the cross reference "PG" and the posting "P".
    void GravaPagamentoTitulo(TTituloOrigem &ATituloOrigem, const QString &BancoDados,
                              TDBXCallback *cbPfMensagem);
    // Pays off a trade-in change advance (its open value ValorPagamento, under
    // a new financial operation; status "PT"); at the Ultimo one the unspent
    // change ValorAdTroco becomes a difference title.
    void QuitaAdiantamentoTroco(TTituloOrigem &ATituloOrigem, const QString &BancoDados,
                                TDBXCallback *cbPfMensagem, bool Ultimo);
};

// One new title of the return invoice for a returned amount no original
// title absorbs. Banco, Caixa, Origem and Condicao are ready for a
// statement: a whole number or the word "null".
class TTituloDiferenca : public TContadorInstancias<TTituloDiferenca>
{
public:
    int Empresa = 0;
    int Revenda = 0;
    int FatOperacao = 0;
    QString Tipo;          // "CP", "AD" or "CR"
    QString PagarReceber;  // "P" or "R"
    int Titulo = 0;
    QString Duplicata;
    double ValorTitulo = 0;
    // For the cross reference; the row is written with "P".
    QString TipoCobranca;
    QString Autorizacao;
    QString Status;
    int Cliente = 0;
    int Operacao = 0;
    int Departamento = 0;
    int Usuario = 0;
    rtl::TDateTime DataEmissao = 0;
    rtl::TDateTime DataContabil = 0;
    rtl::TDateTime DataVencimento = 0;
    QString Historico;
    QString Banco;  // cross reference only: the row gets null
    QString Caixa;  // likewise
    QString Origem;
    QString Condicao;
    QString Previsao;
    double BasePCC = 0;
    rtl::TDateTime DataUltimaAtualizacao = 0;
    QString RefCruzada;  // the reference's number, or "null"
    int RevendaRefCruzada = 0;
    bool IntegraPeloTitulo = false;

    void CopiaTitulo(const TTituloDiferenca &ATituloDiferenca) { *this = ATituloDiferenca; }
};

// What the offsetting already assigned to one original title in this run,
// so a title met again is not offset twice.
class TTituloPagoOuDevolvido : public TContadorInstancias<TTituloPagoOuDevolvido>
{
public:
    int Empresa = 0;
    int Revenda = 0;
    QString Tipo;
    int Titulo = 0;
    QString Duplicata;
    double ValorDevolvido = 0;
    double ValorPago = 0;
    int Cliente = 0;

    void CopiaTitulo(const TTituloPagoOuDevolvido &ATituloPagoOuDevolvido)
    {
        *this = ATituloPagoOuDevolvido;
    }
};

// ---- owning lists -----------------------------------------------------------------------
// A list owns its elements and keeps them in the order they were added. A
// position outside 0 .. Count() - 1 raises EListError "Índice de lista fora
// dos limites (<n>)".
template <class T>
class TListaTitulos
{
public:
    // A new element holding a copy of the argument, appended; its position.
    // The argument stays the caller's.
    int Add(const T &ATitulo)
    {
        auto elemento = std::make_unique<T>();
        elemento->CopiaTitulo(ATitulo);
        FItens.push_back(std::move(elemento));
        return Count() - 1;
    }
    T *Items(int Index) const
    {
        VerificaIndice(Index);
        return FItens[static_cast<std::size_t>(Index)].get();
    }
    // Stores the element itself at Index; the one it replaces is freed. An
    // element refused (bad position, no element) is freed with the refusal.
    void SetItems(int Index, std::unique_ptr<T> ATitulo)
    {
        VerificaIndice(Index);
        if (!ATitulo)
            throw EListError(QStringLiteral("Elemento nulo na lista de títulos"));
        FItens[static_cast<std::size_t>(Index)] = std::move(ATitulo);
    }
    int Count() const { return static_cast<int>(FItens.size()); }

private:
    void VerificaIndice(int Index) const
    {
        if (Index < 0 || Index >= Count())
            throw EListError(QStringLiteral("Índice de lista fora dos limites (") +
                             QString::number(Index) + QLatin1Char(')'));
    }
    std::vector<std::unique_ptr<T>> FItens;
};

class TListaTitulosOrigem : public TListaTitulos<TTituloOrigem>
{
public:
    TTituloOrigem *GetTituloOrigem(int Index) const { return Items(Index); }
    void SetTituloOrigem(int Index, std::unique_ptr<TTituloOrigem> ATituloOrigem)
    {
        SetItems(Index, std::move(ATituloOrigem));
    }
};

class TListaTitulosDiferenca : public TListaTitulos<TTituloDiferenca>
{
public:
    TTituloDiferenca *GetTituloDiferenca(int Index) const { return Items(Index); }
    void SetTituloDiferenca(int Index, std::unique_ptr<TTituloDiferenca> ATituloDiferenca)
    {
        SetItems(Index, std::move(ATituloDiferenca));
    }
};

class TListaTitulosPagoOuDevolvido : public TListaTitulos<TTituloPagoOuDevolvido>
{
public:
    TTituloPagoOuDevolvido *GetTituloPagoOuDevolvido(int Index) const { return Items(Index); }
    void SetTituloPagoOuDevolvido(int Index,
                                  std::unique_ptr<TTituloPagoOuDevolvido> ATituloPagoOuDevolvido)
    {
        SetItems(Index, std::move(ATituloPagoOuDevolvido));
    }
};

// ---- the holder of one return run ---------------------------------------------------------

// The five builders of a difference title. They share one construction and
// differ in what the table in NotaFiscalDevolucaoDiferenca.cpp says.
enum class TConstrutorDiferenca {
    Cartao,    // the amount left after the card titles
    Cheque,    // a post-dated cheque condition, its whole amount
    Faturado,  // the amount left after the invoiced and financed titles
    Troco,     // the unspent trade-in change, at the last change advance
    Formula,   // what was paid or returned on a costing-formula bonus title
};

class TNotaFiscalDevolucao
{
public:
    TNotaFiscalDevolucao() = default;
    TNotaFiscalDevolucao(const TNotaFiscalDevolucao &) = delete;
    TNotaFiscalDevolucao &operator=(const TNotaFiscalDevolucao &) = delete;

    TListaTitulosOrigem AdiantamentosTrocoNaTroca;  // kind "ADT"
    TListaTitulosOrigem TitulosFormulaCusteio;      // kind "FC"
    TListaTitulosOrigem TitulosFatDupFinanADCR;     // kinds "F" and "N"
    TListaTitulosOrigem TitulosCartao;              // kind "T"
    TListaTitulosDiferenca TitulosDiferenca;
    TListaTitulosPagoOuDevolvido TitulosPagoOuDevolvido;
    // Not owned: the module running the integration and the session context.
    TdmIntegracaoFinanceiraServer *dmIntegracaoFinanceiraServer = nullptr;
    TAplicacao *Aplicacao = nullptr;

    // ---- difference titles (NotaFiscalDevolucaoDiferenca.cpp) ----------------------
    // Builds the difference title of Valor for the invoice in cdsInformacaoNota
    // and the current rows of cdsCondicoesNota and cdsCondicaoDias, by the
    // builder's rules. Referencia is the trade-in change advance (Troco: its
    // Titulo and Duplicata) or the bonus title (Formula: its Cliente and
    // Origem); the other builders do not read it. A failing FIN_PARAMETRO or
    // numbering read raises. A cross reference of -1 is kept in RefCruzada
    // and sets Erro: GravaTituloDiferenca will not write the title.
    TTituloDiferenca MontaTituloDiferenca(TConstrutorDiferenca Construtor, double Valor,
                                          TDBXCallback *cbPfMensagem,
                                          const TTituloOrigem *Referencia = nullptr);
    // MontaTituloDiferenca appended to TitulosDiferenca; its position.
    int AdicionaTituloDiferenca(TConstrutorDiferenca Construtor, double Valor,
                                TDBXCallback *cbPfMensagem,
                                const TTituloOrigem *Referencia = nullptr);
    // The first installment ("01", "02", ... "100") that FIN_TITULO does not
    // hold for the invoice's number and client under Tipo. Titles built
    // earlier in the run are not in FIN_TITULO yet: see
    // RenumeraTituloDiferenca.
    QString PrimeiraDuplicataLivre(const TTituloDiferenca &ATituloDiferenca, const QString &Tipo);
    // The difference at Indice takes the installment after the one before it
    // when both share company, dealership, title, client and type.
    void RenumeraTituloDiferenca(int Indice);
    // Inserts one difference title under the installment after the highest
    // FIN_TITULO holds for its key, then posts it when it carries a cross
    // reference (kind "A" for an advance, "L" otherwise), naming the
    // installment written. A failing insert raises; a refused posting sets
    // Erro; a title whose cross reference failed (-1) is not written and
    // sets Erro. Banco, Caixa, Origem, Condicao or RefCruzada that is
    // neither a whole number nor "null" raises naming the value.
    void GravaTituloDiferenca(TTituloDiferenca &ATituloDiferenca, const QString &BancoDados,
                              TDBXCallback *cbPfMensagem);
    // Every difference, in list order, renumbered against the one before it
    // and inserted. The first exception ends it.
    void GravaTitulosDiferenca(const QString &BancoDados, TDBXCallback *cbPfMensagem);

    // ---- collection of the original titles (NotaFiscalDevolucaoColeta.cpp) -----------
    // The collector of the kind: "ADT" trade-in change advances, "F" or "N"
    // invoiced and financed titles, "P" post-dated cheques, "T" card titles,
    // "FC" costing-formula bonus titles; any other kind collects nothing.
    // The collectors read the original invoice (the billed invoice of
    // FatOperacaoOriginal) on the module's sdsIntegraFinanceiro and the
    // current rows of cdsInformacaoNota and cdsCondicoesNota, and only append
    // to the lists (and, for "ADT", to the module's ValorAdTroco). A failing
    // query or conversion raises to the caller.
    void BuscaTitulosOrigem(const QString &Tipo, int FatOperacaoOriginal,
                            TDBXCallback *cbPfMensagem);
    void BuscaAdiantamentosTroco(int FatOperacaoOriginal);
    void BuscaTitulosCartao(int FatOperacaoOriginal, TDBXCallback *cbPfMensagem);
    void BuscaTitulosFormulaCusteio(int FatOperacaoOriginal, TDBXCallback *cbPfMensagem);
    void GeraDiferencaCheque(TDBXCallback *cbPfMensagem);
    // ---- offsetting against the invoiced and financed titles
    // (NotaFiscalDevolucaoCompensacao.cpp) -------------------------------------------------
    // The condition's amount taken off the original invoice's term and
    // financed installments and the receivables its proposal advances paid,
    // in the order the client's COMO_ABATER_TITULOS_DEVOLUCAO chooses ("C" or
    // null: first installments first, "D": last first, anything else:
    // nothing collected); the amount left becomes a difference title.
    void BuscaTitulosFatDupFinanADCR(int FatOperacaoOriginal, TDBXCallback *cbPfMensagem);
    // Open balance of a title: VAL_TITULO less its payments and returns (a
    // cheque's returned cheques given back) for "CR", "CP", "CH", "AD" and
    // "CT"; what was paid and returned for any other type.
    double SaldoTitulo(int Empresa, int Revenda, const QString &Tipo, const QString &Duplicata,
                       int Cliente, const QString &Titulo);
    // Reverses the payments of a paid ("PT") or part-paid ("PP")
    // aggregated-discount title with one negative payment row and puts it
    // back to "EM"; answers the sum reversed (0 for any other title). A
    // failing statement raises.
    double EstornaPagamentos(int Empresa, int Revenda, const QString &Tipo, const QString &Titulo,
                             const QString &Duplicata, int Cliente, TDBXCallback *cbPfMensagem);

private:
    TdmIntegracaoFinanceiraServer &Modulo() const;
    devolucao::TCondicaoDevolucao CondicaoAtual() const;
    std::vector<devolucao::TLinhaOrigem> LeTitulos(const QString &Comando);
    devolucao::TParametrosCompensacao ParametrosCompensacao();
    int EmpresaSessao() const;
    int RevendaSessao() const;
    void TipoDiferenca(TTituloDiferenca &t, bool SempreCP, bool PelaNota, bool LeOrigens);
    void NumeroDiferenca(TTituloDiferenca &t);
    double BasePCCDiferenca(double Valor) const;
    void RefCruzadaDiferenca(TTituloDiferenca &t, int Caixa, int Banco,
                             const QString &TipoCobranca, const QString &PagarReceber,
                             TDBXCallback *cbPfMensagem);
};

// The holder of the running return integration; null outside one.
extern TNotaFiscalDevolucao *NotaFiscalDevolucaoAtual;

// Creates the holder of a return run in NotaFiscalDevolucaoAtual, with the
// module and the session context, and frees it on every way out of the
// scope, an exception included, putting back what the variable held before
// (null outside a run).
class TGuardaNotaFiscalDevolucao
{
public:
    TGuardaNotaFiscalDevolucao(TdmIntegracaoFinanceiraServer *Modulo, TAplicacao *Contexto);
    ~TGuardaNotaFiscalDevolucao();
    TGuardaNotaFiscalDevolucao(const TGuardaNotaFiscalDevolucao &) = delete;
    TGuardaNotaFiscalDevolucao &operator=(const TGuardaNotaFiscalDevolucao &) = delete;

private:
    std::unique_ptr<TNotaFiscalDevolucao> FNota;
    TNotaFiscalDevolucao *FAnterior = nullptr;
};
