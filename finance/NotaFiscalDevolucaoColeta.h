#pragma once
// The decisions of the return run's collectors, apart from their queries:
// which original title gets which amount, flag, status and history, what
// the remaining amount and the trade-in change pool become, and when a
// difference title is due. Each decision works on the rows its query read
// and the current condition of the return invoice, so it runs without a
// database; the collectors in NotaFiscalDevolucaoColeta.cpp read the rows,
// call it and append what it decided.
#include "finance/NotaFiscalDevolucao.h"

#include <QString>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

class TDataSet;

namespace devolucao {

// Amounts compare with a tolerance of 0.001: equal when they differ by at
// most that, greater or less beyond it.
inline constexpr double kTolerancia = 0.001;
inline bool Igual(double a, double b) { return std::fabs(a - b) <= kTolerancia; }
inline bool Maior(double a, double b) { return a - b > kTolerancia; }
inline bool Menor(double a, double b) { return b - a > kTolerancia; }

// The part of a condition's amount not yet offset. Once used up it absorbs
// nothing more and leaves no difference title, whatever value it keeps.
class TValorRestante
{
public:
    explicit TValorRestante(double Valor) : FValor(Valor) {}
    double Valor() const { return FValor; }
    bool Esgotado() const { return FEsgotado; }
    // Used up whatever value is left.
    void Esgota() { FEsgotado = true; }
    // Decreases by Parte; used up when it then equals 0.
    void Reduz(double Parte)
    {
        FValor -= Parte;
        if (Igual(FValor, 0))
            FEsgotado = true;
    }
    // Decreases by Parte without looking at what is left.
    void Desconta(double Parte) { FValor -= Parte; }
    // What is left for a difference title: none when used up or not above 0.
    std::optional<double> Diferenca() const
    {
        if (FEsgotado || !Maior(FValor, 0))
            return std::nullopt;
        return FValor;
    }

private:
    double FValor;
    bool FEsgotado = false;
};

// One row of a collector's query (a column the query does not select stays
// empty or 0).
struct TLinhaOrigem
{
    int Empresa = 0;
    int Revenda = 0;
    int Titulo = 0;
    QString Duplicata;
    int Cliente = 0;
    QString Tipo;
    QString TipoCobranca;
    int Condicao = 0;
    QString DescricaoCondicao;
    QString DevolucaoAutomatica;  // "S" or not
    QString Status;
    int Departamento = 0;
    QString Banco;
    QString Caixa;
    QString Origem;
    int Operacao = 0;
    double ValorDevolver = 0;  // the title's open value
    double ValorTitulo = 0;
    double ValorCondicao = 0;  // the original invoice's condition amount
};

// The current row of a query as a TLinhaOrigem, by column name (case
// ignored); columns it does not hold are left empty.
TLinhaOrigem LeLinhaOrigem(const TDataSet *Linha);
// Every row from the first, in query order.
std::vector<TLinhaOrigem> LeLinhasOrigem(TDataSet *Consulta);

// The return invoice's condition being processed.
struct TCondicaoDevolucao
{
    int Condicao = 0;
    QString Descricao;
    double Valor = 0;                  // VAL_OPERACAO_CONDICAO
    bool DevolucaoAutomatica = false;  // its DEVOLUCAO_AUTOMATICA is "S"
    bool IntegraPeloTitulo = false;    // INT_CONTABIL_DEV is "T"
};

// The current row of cdsCondicoesNota.
TCondicaoDevolucao LeCondicaoDevolucao(const TDataSet *Condicoes);

// The history of a title returned by the automatic return.
QString HistoricoDevolucaoAutomatica();

// Card titles ("T"): the condition's amount offset card by card in query
// order. Every row gives a record; the amount left, unless used up, is the
// difference (the card builder's).
struct TColetaCartao
{
    std::vector<TTituloOrigem> Titulos;
    std::optional<double> Diferenca;
};
TColetaCartao DecideCartoes(const std::vector<TLinhaOrigem> &Linhas,
                            const TCondicaoDevolucao &Condicao);

// Costing-formula bonus titles ("FC"): only rows whose DEVOLUCAO_AUTOMATICA
// is "S"; each with what was already paid or returned on it as its
// difference (the formula builder's, right after it).
struct TColetaFormula
{
    TTituloOrigem Titulo;
    std::optional<double> Diferenca;
};
std::vector<TColetaFormula> DecideFormulaCusteio(const std::vector<TLinhaOrigem> &Linhas);

// Trade-in change advances ("ADT"): every row gives a record to pay its open
// value, and the open value of every row, automatic or not, goes to the
// pool ValorAdTroco.
std::vector<TTituloOrigem> DecideAdiantamentosTroco(const std::vector<TLinhaOrigem> &Linhas,
                                                    const TCondicaoDevolucao &Condicao,
                                                    double &ValorAdTroco);

// ---- offsetting against the invoiced and financed titles ("F", "N") -----------------

// What the offsetting reads before it starts.
struct TParametrosCompensacao
{
    // FIN_PARAMETRO.DEVOLUCAO_AUTOMATICA_ABERTOS is "S".
    bool DevolucaoAutomaticaAbertos = false;
    // FIN_PARAMETRO.TIPO_DEVOLUCAO_AUTOMATICA, null read as 1 (payables) and
    // 0 without a parameter row.
    int TipoDevolucaoAutomatica = 0;
    // VEI_PARAMETRO's aggregated-discount conditions (texts).
    QString DescAgregadoNovos;
    QString DescAgregadoUsados;
};

struct TColetaCompensacao
{
    std::vector<TTituloOrigem> Titulos;
    std::optional<double> Diferenca;
};

// Reverses the payments of an aggregated-discount title; answers the sum
// reversed (0 when nothing was).
using TEstornaPagamentos = std::function<double(const TLinhaOrigem &)>;
// The open balance of a title.
using TSaldoTitulo = std::function<double(const TLinhaOrigem &)>;

// The condition's amount offset against the rows in query order: first the
// aggregated-discount titles (their payments reversed, their condition
// amount returned), then the others, each returned and paid from the pool
// ValorAdTroco as far as the remaining amount reaches. Anteriores holds what
// earlier conditions of the run assigned, one entry per title; each
// assignment is added to its title's entry, so a title is never given more
// than its open value over the run. A title whose key equals the row before
// is handled once.
TColetaCompensacao DecideCompensacao(const std::vector<TLinhaOrigem> &Linhas,
                                     const TParametrosCompensacao &Parametros,
                                     const TCondicaoDevolucao &Condicao, double &ValorAdTroco,
                                     TListaTitulosPagoOuDevolvido &Anteriores,
                                     const TEstornaPagamentos &EstornaPagamentos,
                                     const TSaldoTitulo &SaldoTitulo);

} // namespace devolucao
