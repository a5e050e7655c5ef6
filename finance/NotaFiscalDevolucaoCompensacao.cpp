// Offsetting of a returned amount against the invoiced and financed titles
// of the original invoice (kinds "F" and "N"): its term and financed
// installments and the receivables a proposal advance paid. The condition's
// amount is taken off title by title, in the order the client chose; the
// trade-in change pool pays first. Aggregated-discount titles have their
// payments reversed at once (EstornaPagamentos), the only write of the
// collection.
#include "finance/NotaFiscalDevolucaoColeta.h"

#include "finance/ChaveTitulo.h"
#include "finance/ChaveTitulo.h"
#include "finance/InsercaoTitulo.h"
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/UAplicacao.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"

#include <algorithm>
#include <optional>

namespace devolucao {

namespace {

// Compares only the six-part title key (company, resale, title, duplicate, client, kind).
// Condition and amounts play no part, so rows of one title under two conditions of the original
// invoice count as the same title.
bool MesmaChave(const TLinhaOrigem &l, int Empresa, int Revenda, int Titulo,
                const QString &Duplicata, int Cliente, const QString &Tipo)
{
    return l.Empresa == Empresa && l.Revenda == Revenda && l.Titulo == Titulo
           && l.Duplicata == Duplicata && l.Cliente == Cliente && l.Tipo == Tipo;
}

// The key of b checked against a; Decide uses it to spot a row that repeats the row handled just
// before.
bool MesmaChave(const TLinhaOrigem &a, const TLinhaOrigem &b)
{
    return MesmaChave(a, b.Empresa, b.Revenda, b.Titulo, b.Duplicata, b.Cliente, b.Tipo);
}

// Copies the title's key and routing columns and stamps the return condition on them. Amounts,
// Status, StatusDevolucao and history stay empty for the caller to set. DevolucaoAutomatica is
// always set true here.
TTituloOrigem RegistroDaLinha(const TLinhaOrigem &l, const TCondicaoDevolucao &c)
{
    TTituloOrigem t;
    t.Empresa = l.Empresa;
    t.Revenda = l.Revenda;
    t.Titulo = l.Titulo;
    t.Duplicata = l.Duplicata;
    t.Cliente = l.Cliente;
    t.Departamento = l.Departamento;
    t.Tipo = l.Tipo;
    t.Caixa = l.Caixa;
    t.Banco = l.Banco;
    t.Origem = l.Origem;
    t.TipoCobranca = l.TipoCobranca;
    t.Operacao = l.Operacao;
    t.Condicao = c.Condicao;
    t.DescricaoCondicao = c.Descricao;
    t.DevolucaoAutomatica = true;
    t.IntegraPeloTitulo = c.IntegraPeloTitulo;
    return t;
}

// The entry of the title in the run's assignments; null when it has none.
TTituloPagoOuDevolvido *Entrada(TListaTitulosPagoOuDevolvido &Lista, const TLinhaOrigem &l)
{
    // A linear search by key over the run's whole list, so each lookup costs one pass over every
    // title assigned by any condition so far.
    for (int i = 0; i < Lista.Count(); ++i) {
        TTituloPagoOuDevolvido *e = Lista.Items(i);
        if (MesmaChave(l, e->Empresa, e->Revenda, e->Titulo, e->Duplicata, e->Cliente, e->Tipo))
            return e;
    }
    return nullptr;
}

// Adds an assignment to the title's entry, making it when there is none.
TTituloPagoOuDevolvido &Atribui(TListaTitulosPagoOuDevolvido &Lista, const TLinhaOrigem &l,
                                double Devolvido, double Pago)
{
    // Reuses the title's entry when one exists, so a title met again under a later condition adds
    // to its earlier totals.
    TTituloPagoOuDevolvido *e = Entrada(Lista, l);
    if (!e) {
        TTituloPagoOuDevolvido novo;
        novo.Empresa = l.Empresa;
        novo.Revenda = l.Revenda;
        novo.Tipo = l.Tipo;
        novo.Titulo = l.Titulo;
        novo.Duplicata = l.Duplicata;
        novo.Cliente = l.Cliente;
        // e is taken from the list at the index Add answers, so the increments below go to the
        // list's item for this title.
        e = Lista.Items(Lista.Add(novo));
    }
    // Amounts accumulate across the run. A title given 30 returned by one condition and 20 paid by
    // another ends with ValorDevolvido 30 and ValorPago 20, and CompensaTitulo later compares that
    // 50 with the open value.
    e->ValorDevolvido += Devolvido;
    e->ValorPago += Pago;
    return *e;
}

// The pool pays first: all of Base when it is larger, else what it holds.
void DivideComFundo(double Base, double &ValorAdTroco, TTituloOrigem &t)
{
    // With Base 100 and a pool of 150, the pool pays everything: return 0, payment 100, pool left
    // 50. With a pool of 30, the split is return 70 and payment 30, leaving the pool at 0. A pool
    // within tolerance of Base takes the else branch.
    if (Maior(ValorAdTroco, Base)) {
        t.ValorDevolucao = 0;
        t.ValorPagamento = Base;
    } else {
        t.ValorDevolucao = Base - ValorAdTroco;
        t.ValorPagamento = ValorAdTroco;
    }
    // The pool drops only by what this record was paid from it.
    ValorAdTroco -= t.ValorPagamento;
}

// One condition's offsetting, one member per step in the order they run:
// the aggregated-discount titles, then each other title (skipped when
// settled, else returned whole, the rest of a title met before, or a part
// of it), and for a condition of amount zero every open title whole.
class TCompensacao
{
public:
    TCompensacao(const TParametrosCompensacao &Parametros, const TCondicaoDevolucao &Condicao,
                 double &ValorAdTroco, TListaTitulosPagoOuDevolvido &Anteriores,
                 const TEstornaPagamentos &EstornaPagamentos, const TSaldoTitulo &SaldoTitulo)
        : FParametros(Parametros), FCondicao(Condicao), FValorAdTroco(ValorAdTroco), FAnteriores(Anteriores),
          FEstornaPagamentos(EstornaPagamentos), FSaldoTitulo(SaldoTitulo), FRestante(Condicao.Valor)
    {
    }

    // Makes one pass over the aggregated titles, then one over the others, then reads the
    // difference from what is left of the condition's amount.
    TColetaCompensacao Decide(const std::vector<TLinhaOrigem> &Linhas)
    {
        // Aggregated titles go first so their reversed payments are taken off FRestante before any
        // other title draws on it.
        EstornaAgregados(Linhas);
        // Skips aggregated rows and any row whose key repeats the row handled just before. A
        // repeat that is not adjacent is handled again, and its entry in FAnteriores then limits
        // what it can get.
        for (const TLinhaOrigem &l : Linhas)
            if (!Agregado(l) && !(FUltimo && MesmaChave(l, *FUltimo)))
                CompensaTitulo(l);
        // None when the amount was used up or is not above 0. Otherwise whatever was not offset
        // becomes the difference title.
        FColeta.Diferenca = FRestante.Diferenca();
        return FColeta;
    }

private:
    bool Agregado(const TLinhaOrigem &l) const
    {
        // Condition 12 matches a parameter text of "12 " after trimming. A title matches when its
        // original condition equals either the new-vehicle or the used-vehicle parameter.
        const QString condicao = QString::number(l.Condicao);
        return condicao == FParametros.DescAgregadoNovos.trimmed()
               || condicao == FParametros.DescAgregadoUsados.trimmed();
    }

    // Aggregated-discount titles: their payments reversed, the condition's
    // amount returned.
    void EstornaAgregados(const std::vector<TLinhaOrigem> &Linhas)
    {
        for (const TLinhaOrigem &l : Linhas) {
            if (!Agregado(l))
                continue;
            // Desconta rather than Reduz: taking off the reversed sum never marks the amount used
            // up, even when it reaches 0.
            FRestante.Desconta(FEstornaPagamentos(l));
            TTituloOrigem t = RegistroDaLinha(l, FCondicao);
            t.Status = QStringLiteral("EM");
            t.StatusDevolucao = QStringLiteral("DE");
            // The returned value is the original invoice's condition amount, not the title's open
            // value, and nothing comes from the pool.
            t.ValorDevolucao = l.ValorCondicao;
            t.ValorPagamento = 0;
            FColeta.Titulos.push_back(t);
            // FUltimo is left on the last aggregated row, so a following non-aggregated row with
            // the same key is skipped by Decide.
            FUltimo = &l;
        }
    }

    // One of the other titles.
    void CompensaTitulo(const TLinhaOrigem &l)
    {
        // What earlier conditions of the run gave the title.
        const TTituloPagoOuDevolvido *anterior = Entrada(FAnteriores, l);
        bool casado = false;
        double descoberto = 0;
        if (anterior) {
            // With an open value of 100 and earlier assignments of 30 paid and 50 returned,
            // descoberto is 20 and the title counts as met before. At 0 or below it returns with
            // no record and leaves FUltimo unchanged.
            descoberto = l.ValorDevolver - (anterior->ValorPago + anterior->ValorDevolvido);
            // Settled (or, by the zero-amount step, more than settled).
            if (Igual(descoberto, 0) || descoberto < 0)
                return;
            casado = true;
        }

        // Every row from an empty record: nothing of the title before it.
        TTituloOrigem t = RegistroDaLinha(l, FCondicao);
        t.Status = l.Status;
        FUltimo = &l;

        // Skipped when the amount is used up, when the title has nothing open, or for a "CR" title
        // when the parameters say type 2 with open titles. A skipped title still gives a record,
        // with zero amounts.
        const bool pula = FRestante.Esgotado() || !Maior(l.ValorDevolver, 0)
                          || (FParametros.TipoDevolucaoAutomatica == 2 && FParametros.DevolucaoAutomaticaAbertos
                              && l.Tipo == QLatin1String("CR"));
        if (!pula) {
            // This compares against the full open value even for a title met before. With 50
            // remaining, an open value of 100 and descoberto 20, it goes to DevolveRestoCasado,
            // which gives min(20, 50) = 20.
            if (!Menor(FRestante.Valor(), l.ValorDevolver))
                DevolveTituloInteiro(l, t, casado, descoberto);
            else if (casado)
                DevolveRestoCasado(l, t, descoberto);
            else
                DevolveParte(l, t);
            t.HistoricoDevolucao = HistoricoDevolucaoAutomatica();
            // Only the returned part takes from the condition's amount; the pool's part does not.
            // With 100 remaining, a title of 80 and a pool of 30, the return is 50 and the payment
            // 30, leaving 50.
            FRestante.Reduz(t.ValorDevolucao);
        } else {
            t.ValorDevolucao = 0;
            t.ValorPagamento = 0;
        }
        // Runs after the normal decision and overwrites its amounts, but only for a zero-amount
        // condition when the automatic-return type is 1.
        if (FCondicao.Valor == 0 && FParametros.TipoDevolucaoAutomatica == 1)
            DevolveCondicaoZero(l, t);
        // Every title not already settled gives a record, in query order.
        FColeta.Titulos.push_back(t);
    }

    // The whole title (what is left of it).
    void DevolveTituloInteiro(const TLinhaOrigem &l, TTituloOrigem &t, bool Casado, double Descoberto)
    {
        // For a title met before, the base is only its uncovered part; the pool still pays first.
        DivideComFundo(Casado ? Descoberto : l.ValorDevolver, FValorAdTroco, t);
        if (Casado) {
            const TTituloPagoOuDevolvido &e = Atribui(FAnteriores, l, t.ValorDevolucao, t.ValorPagamento);
            // DE when this assignment brings the run's total for the title to its open value,
            // otherwise PP.
            t.StatusDevolucao = Igual(e.ValorDevolvido + e.ValorPago, l.ValorDevolver) ? QStringLiteral("DE")
                                                                                      : QStringLiteral("PP");
            return;
        }
        Atribui(FAnteriores, l, t.ValorDevolucao, t.ValorPagamento);
        // For a title not met before, the status is PT only when the pool paid and nothing was
        // returned. Every other split, including both parts zero, is DE.
        if (Maior(t.ValorDevolucao, 0) && Maior(t.ValorPagamento, 0))
            t.StatusDevolucao = QStringLiteral("DE");
        else if (Maior(t.ValorPagamento, 0))
            t.StatusDevolucao = QStringLiteral("PT");
        else
            t.StatusDevolucao = QStringLiteral("DE");
    }

    // Part of what is left of a title met before: never more than the
    // remaining amount.
    void DevolveRestoCasado(const TLinhaOrigem &l, TTituloOrigem &t, double Descoberto)
    {
        // With descoberto 20 and 50 remaining, the base is 20, split with the pool as in
        // DivideComFundo.
        DivideComFundo(std::min(Descoberto, FRestante.Valor()), FValorAdTroco, t);
        const TTituloPagoOuDevolvido &e = Atribui(FAnteriores, l, t.ValorDevolucao, t.ValorPagamento);
        t.StatusDevolucao = Igual(e.ValorDevolvido + e.ValorPago, l.ValorDevolver) ? QStringLiteral("DE")
                                                                                  : QStringLiteral("PP");
    }

    // Part of the title: all that remains, the pool paying too, but never
    // more than the title's open value.
    void DevolveParte(const TLinhaOrigem &l, TTituloOrigem &t)
    {
        // With 50 remaining and a pool of 70, the pool pays the whole 50 and nothing is returned.
        // With a pool of 20 and a title of 80, the payment is 20 and the return min(50, 60) = 50.
        if (Maior(FValorAdTroco, FRestante.Valor())) {
            t.ValorDevolucao = 0;
            t.ValorPagamento = FRestante.Valor();
        } else {
            t.ValorPagamento = FValorAdTroco;
            t.ValorDevolucao = std::min(FRestante.Valor(), l.ValorDevolver - FValorAdTroco);
        }
        FValorAdTroco -= t.ValorPagamento;
        Atribui(FAnteriores, l, t.ValorDevolucao, t.ValorPagamento);
        // In the second example above, 70 is short of 80, so the status is PP. With a pool of 0 it
        // is EM when the return equals the balance SaldoTitulo reads from the database, otherwise
        // PP.
        if (Igual(l.ValorDevolver, t.ValorDevolucao + t.ValorPagamento))
            t.StatusDevolucao = QStringLiteral("DE");
        else if (Maior(t.ValorPagamento, 0))
            t.StatusDevolucao = QStringLiteral("PP");
        else
            t.StatusDevolucao =
                Igual(t.ValorDevolucao, FSaldoTitulo(l)) ? QStringLiteral("EM") : QStringLiteral("PP");
    }

    // A condition of amount zero returns every open title whole, the first
    // with the pool.
    void DevolveCondicaoZero(const TLinhaOrigem &l, TTituloOrigem &t)
    {
        // Only for a condition marked automatic and a title still EM or PP; any other title is
        // zeroed.
        if (FCondicao.DevolucaoAutomatica && (t.Status == QLatin1String("EM") || t.Status == QLatin1String("PP"))) {
            // The pool is added to the first such title: an open value of 80 with a pool of 20
            // returns 100.
            t.ValorDevolucao = l.ValorDevolver + FValorAdTroco;
            t.StatusDevolucao = QStringLiteral("DE");
            t.HistoricoDevolucao = HistoricoDevolucaoAutomatica();
            Atribui(FAnteriores, l, t.ValorDevolucao, 0);
        } else {
            t.ValorDevolucao = 0;
        }
        t.ValorPagamento = 0;
        // The pool is emptied after every row, so only the first row can absorb it.
        FValorAdTroco = 0;
    }

    // All of these refer to the caller's objects, so changes to the pool and to the run's
    // assignments reach the caller and later conditions. The object must not outlive the arguments
    // it was built from.
    const TParametrosCompensacao &FParametros;
    const TCondicaoDevolucao &FCondicao;
    double &FValorAdTroco;
    TListaTitulosPagoOuDevolvido &FAnteriores;
    const TEstornaPagamentos &FEstornaPagamentos;
    const TSaldoTitulo &FSaldoTitulo;
    // Starts at the condition's amount and shrinks as titles take from it.
    TValorRestante FRestante;
    TColetaCompensacao FColeta;
    // Points into Linhas, so it is only valid during Decide.
    const TLinhaOrigem *FUltimo = nullptr;  // the row handled last
};

} // namespace

TColetaCompensacao DecideCompensacao(const std::vector<TLinhaOrigem> &Linhas,
                                     const TParametrosCompensacao &Parametros,
                                     const TCondicaoDevolucao &Condicao, double &ValorAdTroco,
                                     TListaTitulosPagoOuDevolvido &Anteriores,
                                     const TEstornaPagamentos &EstornaPagamentos,
                                     const TSaldoTitulo &SaldoTitulo)
{
    // A temporary used within one expression, so every referenced argument outlives it.
    return TCompensacao(Parametros, Condicao, ValorAdTroco, Anteriores, EstornaPagamentos, SaldoTitulo)
        .Decide(Linhas);
}

} // namespace devolucao

// ---- the collector ------------------------------------------------------------------------

namespace {

// The sum of a column of the title Alias's rows in Tabela, 0 when none.
QString SomaDoTitulo(const QString &Alias, const char *Tabela, const char *Coluna)
{
    // For alias FT this builds a correlated subquery: the sum of the column over rows of Tabela
    // whose six-part key equals FT's. The coalesce makes a title with no rows yield 0 instead of
    // null.
    const QString a = Alias;
    return QStringLiteral("coalesce((select sum(X.") + QLatin1String(Coluna) +
           QStringLiteral(") from ") + QLatin1String(Tabela) + QStringLiteral(" X where X.EMPRESA = ") +
           a + QStringLiteral(".EMPRESA and X.REVENDA = ") + a + QStringLiteral(".REVENDA and X.TITULO = ") +
           a + QStringLiteral(".TITULO and X.DUPLICATA = ") + a +
           QStringLiteral(".DUPLICATA and X.CLIENTE = ") + a + QStringLiteral(".CLIENTE and X.TIPO = ") + a +
           QStringLiteral(".TIPO), 0)");
}

// The highest invoice number of the original invoice's vehicle or item
// lines (grouped by the invoice's key), left-joined to FMC.
QString LinhasDaNota(const char *Tabela, const char *Alias)
{
    // Grouping includes NUMERO_NOTA_FISCAL, so NUMERO is the invoice's own number, with one row
    // per invoice however many lines it has. The left join keeps invoices that have only vehicle
    // lines or only item lines.
    const QString a = QLatin1String(Alias);
    return QStringLiteral(" left join (select EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                          " TIPO_TRANSACAO, CONTADOR, max(NUMERO_NOTA_FISCAL) as NUMERO from ") +
           QLatin1String(Tabela) +
           QStringLiteral(" group by EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                          " TIPO_TRANSACAO, CONTADOR) ") +
           a + QStringLiteral(" on ") + a + QStringLiteral(".EMPRESA = FMC.EMPRESA and ") + a +
           QStringLiteral(".REVENDA = FMC.REVENDA and ") + a +
           QStringLiteral(".NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL and ") + a +
           QStringLiteral(".SERIE_NOTA_FISCAL = FMC.SERIE_NOTA_FISCAL and ") + a +
           QStringLiteral(".TIPO_TRANSACAO = FMC.TIPO_TRANSACAO and ") + a +
           QStringLiteral(".CONTADOR = FMC.CONTADOR");
}

// One part of the titles query: the columns of the title FT under the
// original invoice's condition OC of payment types TiposPagto, from
// Origem (which joins FT to FMC).
QString ParteTitulos(int Empresa, int Revenda, int FatOperacaoOriginal, const QString &Origem,
                     const QString &TiposPagto)
{
    // VALOR_DEVOLVER is the title's value minus its returns and its payments. Only invoiced
    // headers ("F") count, and canceled titles are left out. The title number must equal the
    // invoice number, the vehicle lines' number taking precedence.
    return QStringLiteral("select distinct FT.EMPRESA, FT.REVENDA, FT.TITULO, FT.DUPLICATA, FT.TIPO,"
                          " FT.CLIENTE, FT.DEPARTAMENTO, FT.TIPO_COBRANCA, OC.CONDICAO,"
                          " CP.DES_CONDICAO as DESCRICAO_CONDICAO,"
                          " OC.VAL_OPERACAO_CONDICAO as VALOR_CONDICAO, FT.VAL_TITULO - ") +
           SomaDoTitulo(QStringLiteral("FT"), "FIN_DEVOLUCAO", "VAL_DEVOLUCAO") + QStringLiteral(" - ") +
           SomaDoTitulo(QStringLiteral("FT"), "FIN_TITULO_PAGAMENTO", "VAL_PAGAMENTO") +
           QStringLiteral(" as VALOR_DEVOLVER, FT.STATUS, FT.CAIXA, FT.BANCO, FT.ORIGEM, FT.OPERACAO"
                          " from FAT_MOVIMENTO_CAPA FMC") +
           LinhasDaNota("FAT_MOVIMENTO_VEICULO", "VEIC") + LinhasDaNota("FAT_MOVIMENTO_ITEM", "ITEM") +
           Origem +
           QStringLiteral(" join FAT_OPERACAO_CONDICAO OC on OC.EMPRESA = FMC.EMPRESA"
                          " and OC.REVENDA = FMC.REVENDA and OC.OPERACAO = FMC.FATOPERACAO"
                          " and (OC.TIPO_OPERACAO <> 'S' or OC.TIPO_OPERACAO is null)"
                          " join FAT_CONDICAO_PAGAMENTO CP on CP.EMPRESA = OC.EMPRESA"
                          " and CP.CONDICAO = OC.CONDICAO and CP.TIPO_PAGTO in (") +
           TiposPagto +
           QStringLiteral(") where FMC.EMPRESA = ") + rtl::IntToStr(Empresa) + QStringLiteral(" and FMC.REVENDA = ") +
           rtl::IntToStr(Revenda) + QStringLiteral(" and FMC.FATOPERACAO = ") + rtl::IntToStr(FatOperacaoOriginal) +
           QStringLiteral(" and FMC.STATUS = 'F'"
                          " and FT.TITULO = coalesce(VEIC.NUMERO, ITEM.NUMERO)"
                          " and FT.STATUS <> 'CA'");
}

} // namespace

// Reads both parameter tables for the session's company and resale. A missing row leaves the
// defaults: false and 0, or empty texts.
devolucao::TParametrosCompensacao TNotaFiscalDevolucao::ParametrosCompensacao()
{
    TdmIntegracaoFinanceiraServer &m = Modulo();
    const QString chave = QStringLiteral(" where EMPRESA = ") + rtl::IntToStr(EmpresaSessao()) +
                          QStringLiteral(" and REVENDA = ") + rtl::IntToStr(RevendaSessao());
    devolucao::TParametrosCompensacao p;
    {
        // This query's block ends before the second query is built on the same sdsAuxiliar.
        TConsultaAberta c(m.sdsAuxiliar,
                          QStringLiteral("select DEVOLUCAO_AUTOMATICA_ABERTOS,"
                                         " coalesce(TIPO_DEVOLUCAO_AUTOMATICA, 1) as TIPO"
                                         " from FIN_PARAMETRO") +
                              chave);
        if (!c.Vazia()) {
            p.DevolucaoAutomaticaAbertos = c.Texto("DEVOLUCAO_AUTOMATICA_ABERTOS") == QLatin1String("S");
            // The coalesce in the query turns a null type into 1; only a missing row leaves 0.
            p.TipoDevolucaoAutomatica = c.Campo("TIPO")->AsInteger();
        }
    }
    TConsultaAberta v(m.sdsAuxiliar, QStringLiteral("select DESC_AGREGADO_CON_PAG_NOVOS,"
                                                    " DESC_AGREGADO_CON_PAG_USADOS from VEI_PARAMETRO") +
                                         chave);
    if (!v.Vazia()) {
        p.DescAgregadoNovos = v.Texto("DESC_AGREGADO_CON_PAG_NOVOS");
        p.DescAgregadoUsados = v.Texto("DESC_AGREGADO_CON_PAG_USADOS");
    }
    return p;
}

// Reads the parameters, the client's order and the titles, then lets DecideCompensacao offset the
// current condition. Its records and any difference title are appended here.
void TNotaFiscalDevolucao::BuscaTitulosFatDupFinanADCR(int FatOperacaoOriginal,
                                                        TDBXCallback *cbPfMensagem)
{
    TdmIntegracaoFinanceiraServer &m = Modulo();
    const devolucao::TParametrosCompensacao parametros = ParametrosCompensacao();

    // The client's order: "C" (or null) the first installments first, "D"
    // the last; any other answer, or no client row, collects nothing.
    QString ordem;
    {
        // The client comes from the return invoice's CLIENTE. A null answer reads as "C".
        TConsultaAberta c(m.sdsAuxiliar,
                          QStringLiteral("select coalesce(COMO_ABATER_TITULOS_DEVOLUCAO, 'C')"
                                         " as COMO from FAT_CLIENTE where CLIENTE = ") +
                              rtl::IntToStr(m.cdsInformacaoNota->FieldByName(QStringLiteral("CLIENTE"))->AsInteger()));
        // No client row gives an empty text, which falls to the final else and ends the collection
        // with nothing appended.
        const QString como = c.Vazia() ? QString() : c.Texto("COMO");
        if (como == QLatin1String("C"))
            ordem = QStringLiteral(" order by TIPO, TITULO, DUPLICATA");
        else if (como == QLatin1String("D"))
            ordem = QStringLiteral(" order by TIPO, TITULO, DUPLICATA DESC");
        else
            return;
    }

    const int empresa = EmpresaSessao();
    const int revenda = RevendaSessao();
    // Term and financed titles of the original invoice's operation, and the
    // receivables a proposal advance of that operation paid.
    const QString faturados = ParteTitulos(
        empresa, revenda, FatOperacaoOriginal,
        QStringLiteral(" join FIN_TITULO FT on FT.EMPRESA = FMC.EMPRESA and FT.REVENDA = FMC.REVENDA"
                       " and FT.OPERACAO = FMC.OPERACAO and FT.ORIGEM_FORMULA_CUSTEIO is null"),
        QStringLiteral("'F', 'N'")) +
        QStringLiteral(" and OC.CONDICAO = FT.CONDICAO");
    // Receivables of the proposal paid by an advance of the original operation. Unlike the first
    // part there is no match to the title's own condition, so a receivable appears once for each
    // of the invoice's "B" conditions.
    const QString adiantados = ParteTitulos(
        empresa, revenda, FatOperacaoOriginal,
        QStringLiteral(" join FIN_TITULO AD on AD.EMPRESA = FMC.EMPRESA and AD.REVENDA = FMC.REVENDA"
                       " and AD.OPERACAO = FMC.OPERACAO and AD.TIPO = 'AD' and AD.STATUS <> 'CA'"
                       " join FIN_TITULO FT on FT.EMPRESA = AD.EMPRESA and FT.REVENDA = AD.REVENDA"
                       " and FT.CLIENTE = AD.CLIENTE and FT.PROPOSTA = AD.PROPOSTA and FT.TIPO = 'CR'"),
        QStringLiteral("'B'"));
    // The union drops rows repeated between the two parts. The client's ordering applies to the
    // merged set T.
    const QString comando = QStringLiteral("select * from (") + faturados + QStringLiteral(" union ") +
                            adiantados + QStringLiteral(") T") + ordem;
    // Column names of these rows follow the query's aliases (VALOR_DEVOLVER, VALOR_CONDICAO,
    // DESCRICAO_CONDICAO).
    const std::vector<devolucao::TLinhaOrigem> linhas = LeTitulos(comando);

    // The pool and the run's assignment list are passed by reference, so what this condition uses
    // or assigns carries over to the conditions processed after it.
    const devolucao::TCondicaoDevolucao condicao = CondicaoAtual();
    const devolucao::TColetaCompensacao coleta = devolucao::DecideCompensacao(
        linhas, parametros, condicao, m.ValorAdTroco, TitulosPagoOuDevolvido,
        [this, cbPfMensagem](const devolucao::TLinhaOrigem &l) {
            // The title number is passed as text, and NumeroTitulo parses it back.
            return EstornaPagamentos(l.Empresa, l.Revenda, l.Tipo, QString::number(l.Titulo),
                                     l.Duplicata, l.Cliente, cbPfMensagem);
        },
        [this](const devolucao::TLinhaOrigem &l) {
            return SaldoTitulo(l.Empresa, l.Revenda, l.Tipo, l.Duplicata, l.Cliente,
                               QString::number(l.Titulo));
        });
    // The order is the one DecideCompensacao made: aggregated titles first, then the others in the
    // client's order.
    for (const TTituloOrigem &t : coleta.Titulos)
        TitulosFatDupFinanADCR.Add(t);
    // A difference exists only when part of the condition's amount was not offset.
    if (coleta.Diferenca)
        AdicionaTituloDiferenca(TConstrutorDiferenca::Faturado, *coleta.Diferenca, cbPfMensagem);
}

namespace {

// A title number given as text: its value, or an error naming it.
qint64 NumeroTitulo(const QString &Titulo)
{
    bool ok = false;
    // " 123 " gives 123. An empty or non-numeric text sets ok false and throws instead of yielding
    // 0.
    const qint64 n = Titulo.trimmed().toLongLong(&ok);
    if (!ok)
        throw rtl::EConvertError(QStringLiteral("Número de título inválido: '") + Titulo +
                                 QLatin1Char('\''));
    return n;
}

} // namespace

// Reads the title's value and sums its payments and returns by key; a title not found has value 0.
double TNotaFiscalDevolucao::SaldoTitulo(int Empresa, int Revenda, const QString &Tipo,
                                         const QString &Duplicata, int Cliente,
                                         const QString &Titulo)
{
    TdmIntegracaoFinanceiraServer &m = Modulo();
    const QString chave =
        ChaveTitulo(Empresa, Revenda, static_cast<double>(NumeroTitulo(Titulo)), Duplicata, Cliente, Tipo);
    const auto soma = [&m, &chave](const char *Tabela, const char *Coluna) {
        TConsultaAberta c(m.sdsAux, QStringLiteral("select coalesce(sum(") + QLatin1String(Coluna) +
                                        QStringLiteral("), 0) as SOMA from ") +
                                        QLatin1String(Tabela) + chave);
        // The coalesce already yields 0 for a title with no rows; an empty result also answers 0.
        return c.Vazia() ? 0.0 : c.Valor("SOMA");
    };
    double valorTitulo = 0;
    {
        TConsultaAberta c(m.sdsAux, QStringLiteral("select VAL_TITULO from FIN_TITULO") + chave);
        if (!c.Vazia())
            valorTitulo = c.Valor("VAL_TITULO");
    }
    // Payments and returns both count as settled. For a cheque ("CH"), returned cheques are taken
    // back off that total.
    double pago = soma("FIN_TITULO_PAGAMENTO", "VAL_PAGAMENTO") + soma("FIN_DEVOLUCAO", "VAL_DEVOLUCAO");
    if (Tipo.trimmed() == QLatin1String("CH"))
        pago -= soma("FIN_DEVOLUCAO_CHEQUE", "VAL_DEVOLUCAO");
    static const QStringList comSaldo = {QStringLiteral("CR"), QStringLiteral("CP"), QStringLiteral("CH"),
                                         QStringLiteral("AD"), QStringLiteral("CT")};
    // For CR, CP, CH, AD and CT the answer is the open balance: a 1000 title with 300 paid and 200
    // returned gives 500. For any other kind it is the settled sum itself.
    return comSaldo.contains(Tipo.trimmed()) ? valorTitulo - pago : pago;
}

// Reverses all payments of a paid or part-paid title with one negative payment row, reopens the
// title and posts the reversal. It answers the sum reversed, which the caller takes off the
// condition's amount.
double TNotaFiscalDevolucao::EstornaPagamentos(int Empresa, int Revenda, const QString &Tipo,
                                               const QString &Titulo, const QString &Duplicata,
                                               int Cliente, TDBXCallback *cbPfMensagem)
{
    TdmIntegracaoFinanceiraServer &m = Modulo();
    const QString chave =
        ChaveTitulo(Empresa, Revenda, static_cast<double>(NumeroTitulo(Titulo)), Duplicata, Cliente, Tipo);
    // Runs a statement that returns no rows on sdsIntegraFinanceiro, closing any earlier use
    // first.
    const auto executa = [&m](const QString &Comando) {
        m.sdsIntegraFinanceiro->Close();
        m.sdsIntegraFinanceiro->SetCommandText(Comando);
        m.sdsIntegraFinanceiro->ExecSQL();
    };

    // 1. Only a paid or part-paid title has payments to reverse.
    QString status;
    int operacaoTitulo = 0;
    QString origem;
    {
        TConsultaAberta c(m.sdsAux, QStringLiteral("select STATUS, OPERACAO, ORIGEM from FIN_TITULO") + chave);
        if (!c.Vazia()) {
            status = c.Texto("STATUS");
            operacaoTitulo = c.Campo("OPERACAO")->AsInteger();
            origem = c.Texto("ORIGEM");
        }
    }
    // A title not found has an empty status and also returns 0 with nothing written.
    if (status != QLatin1String("PT") && status != QLatin1String("PP"))
        return 0;

    // 2. What was paid, the next payment number, the department.
    double soma = 0;
    // The coalesce makes the first payment number 1 when the title has no payments.
    int numero = 1;
    std::optional<int> departamento;
    {
        TConsultaAberta c(m.sdsAux, QStringLiteral("select coalesce(sum(VAL_PAGAMENTO), 0) as SOMA,"
                                                   " coalesce(max(NRO_PAGAMENTO), 0) + 1 as PROXIMO,"
                                                   " max(DEPARTAMENTO) as DEPARTAMENTO"
                                                   " from FIN_TITULO_PAGAMENTO") +
                                        chave);
        // Payments totalling 300 lead to a reversal row of -300, bringing the title's payment sum
        // to 0.
        soma = c.Valor("SOMA");
        numero = c.Campo("PROXIMO")->AsInteger();
        // No department: null, never a broken statement.
        if (!c.Campo("DEPARTAMENTO")->IsNull())
            departamento = c.Campo("DEPARTAMENTO")->AsInteger();
    }

    // 3. The reversal's financial operation.
    const QString bancoDados = Aplicacao ? Aplicacao->BancoDados() : QString();
    // Without an application object the bank name is empty, the date is the module's current date
    // and the user is 0.
    const rtl::TDateTime data = Aplicacao ? Aplicacao->DataProcessamento() : m.DataAtual;
    const int usuario = Aplicacao ? Aplicacao->Usuario() : 0;
    // This is called before the cross reference is looked up, so a failure at step 4 happens after
    // it.
    const int operacao = m.GravaOperacaoFinanceira(Empresa, Revenda, cbPfMensagem, data, usuario, bancoDados);

    // 4. Its cross reference; none (-1) fails the run and writes nothing more.
    int revendaReferencia = 0;
    QString textoReferencia;
    bool origemNumero = false;
    // A non-numeric origin gives -1 for the title's origin.
    const int origemTitulo = origem.toInt(&origemNumero);
    const int referencia = BuscaRefCruzada(Empresa, Revenda, -1, -1, origemNumero ? origemTitulo : -1,
                                           QStringLiteral("CR"), QStringLiteral("ES"), QStringLiteral("P"),
                                           revendaReferencia, textoReferencia, cbPfMensagem, true, QString());
    if (referencia == -1) {
        RegistraLogIntegracao(QStringLiteral("EstornaPagamentos: "),
                              QStringLiteral("referência cruzada não obtida para o título ") + Tipo +
                                  QLatin1Char(' ') + Titulo + QLatin1Char('-') + Duplicata);
        m.MarcaErro();
        // Even on failure the sum is answered, so DecideCompensacao still subtracts it from the
        // condition's amount.
        return soma;
    }

    // 5. The negative payment row, 6. the title open again.
    TdmIntegracaoFinanceiraServer::TPagamentoTitulo p;
    p.Empresa = Empresa;
    p.Revenda = Revenda;
    p.Tipo = Tipo;
    p.Titulo = static_cast<double>(NumeroTitulo(Titulo));
    p.Duplicata = Duplicata;
    p.Cliente = Cliente;
    p.NroPagamento = numero;
    p.Departamento = departamento;
    p.Data = data;
    p.Valor = -soma;
    p.RevendaPagamento = Revenda;
    p.Operacao = operacao;
    p.Usuario = usuario;
    TInsercaoTitulo insercao = TdmIntegracaoFinanceiraServer::MontaInsercaoPagamento(p, bancoDados);
    // The row is marked as a reversal and linked to the cross reference just obtained.
    insercao.Texto(QStringLiteral("TIPO_TRANSACAO"), QStringLiteral("EN"))
        .Inteiro(QStringLiteral("REVENDA_REFCRUZADA"), revendaReferencia)
        .Inteiro(QStringLiteral("REFCRUZADA"), referencia)
        .Texto(QStringLiteral("LCTO_ESTORNO"), QStringLiteral("1"));
    executa(insercao.Comando());
    // The title goes back to EM after its payments were cancelled.
    executa(QStringLiteral("update FIN_TITULO set STATUS = 'EM'") + chave);

    // 7. The reversal's posting; a refused one fails the run.
    if (!LancaContabilidade(QStringLiteral("EP"), m.sdsIntegraFinanceiro->SQLConnection(), Empresa, Revenda,
                            operacao, operacaoTitulo, usuario, cbPfMensagem, QStringLiteral("null"),
                            QStringLiteral("0"), 0, QString(), 0, QString())) {
        // A refused posting is logged and marks the error, but the payment row and status update
        // already run here stay as executed.
        RegistraLogIntegracao(QStringLiteral("EstornaPagamentos: "),
                              QStringLiteral("lançamento contábil recusado para o título ") + Tipo +
                                  QLatin1Char(' ') + Titulo + QLatin1Char('-') + Duplicata);
        m.MarcaErro();
    }
    // The sum read at step 2, whether or not the posting was accepted.
    return soma;
}
