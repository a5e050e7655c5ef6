// Collection of the original invoice's titles by kind of payment: trade-in
// change advances ("ADT"), costing-formula bonus titles ("FC"), card titles
// ("T") and post-dated cheques ("P"). Each collector reads its titles of the
// original invoice, lets its decision (devolucao::Decide...) say what each
// one returns or pays, and appends the records and difference titles to the
// holder's lists. Nothing is written to the database here.
#include "finance/NotaFiscalDevolucaoColeta.h"

#include "finance/udmIntegracaoFinanceiraServer.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"

namespace devolucao {

namespace {

// FindField gives a null pointer when the query has no such column, so these helpers read a
// missing column the same as a null one: empty text or 0. This lets one row reader serve queries
// that select different column lists.
const TField *Coluna(const TDataSet *Linha, const char *Nome)
{
    return Linha->FindField(QString::fromLatin1(Nome));
}
QString Texto(const TDataSet *Linha, const char *Nome)
{
    const TField *f = Coluna(Linha, Nome);
    // Text is trimmed, so a padded value such as "S " still compares equal to "S".
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}
int Inteiro(const TDataSet *Linha, const char *Nome)
{
    const TField *f = Coluna(Linha, Nome);
    return f && !f->IsNull() ? f->AsInteger() : 0;
}
double Valor(const TDataSet *Linha, const char *Nome)
{
    const TField *f = Coluna(Linha, Nome);
    return f && !f->IsNull() ? f->AsFloat() : 0;
}

// The record of a row: the title's key and the columns every collector
// takes from it.
TTituloOrigem TituloDaLinha(const TLinhaOrigem &l)
{
    TTituloOrigem t;
    t.Empresa = l.Empresa;
    t.Revenda = l.Revenda;
    t.Titulo = l.Titulo;
    t.Duplicata = l.Duplicata;
    t.Cliente = l.Cliente;
    t.Tipo = l.Tipo;
    t.Status = l.Status;
    t.Caixa = l.Caixa;
    t.Banco = l.Banco;
    t.Origem = l.Origem;
    t.TipoCobranca = l.TipoCobranca;
    return t;
}

// Only "EM" maps to "DE"; every other status, including an empty one, maps to "PT". It is used
// only when a title's whole open value is returned; a partly returned card keeps its own status.
QString StatusDevolvido(const QString &Status)
{
    return Status == QLatin1String("EM") ? QStringLiteral("DE") : QStringLiteral("PT");
}

} // namespace

// Each collector's query selects only some of these columns, and the rest come back as 0 or empty.
// For example, the advance query has no VALOR_TITULO, so ValorTitulo is 0 there.
TLinhaOrigem LeLinhaOrigem(const TDataSet *Linha)
{
    TLinhaOrigem l;
    l.Empresa = Inteiro(Linha, "EMPRESA");
    l.Revenda = Inteiro(Linha, "REVENDA");
    l.Titulo = Inteiro(Linha, "TITULO");
    l.Duplicata = Texto(Linha, "DUPLICATA");
    l.Cliente = Inteiro(Linha, "CLIENTE");
    l.Tipo = Texto(Linha, "TIPO");
    l.TipoCobranca = Texto(Linha, "TIPO_COBRANCA");
    l.Condicao = Inteiro(Linha, "CONDICAO");
    l.DescricaoCondicao = Texto(Linha, "DESCRICAO_CONDICAO");
    l.DevolucaoAutomatica = Texto(Linha, "DEVOLUCAO_AUTOMATICA");
    l.Status = Texto(Linha, "STATUS");
    l.Departamento = Inteiro(Linha, "DEPARTAMENTO");
    l.Banco = Texto(Linha, "BANCO");
    l.Caixa = Texto(Linha, "CAIXA");
    l.Origem = Texto(Linha, "ORIGEM");
    l.Operacao = Inteiro(Linha, "OPERACAO");
    l.ValorDevolver = Valor(Linha, "VALOR_DEVOLVER");
    l.ValorTitulo = Valor(Linha, "VALOR_TITULO");
    l.ValorCondicao = Valor(Linha, "VALOR_CONDICAO");
    return l;
}

// Reads from the first row up to Eof and leaves the cursor at Eof. The rows are copied into the
// vector, so the decisions work without the dataset.
std::vector<TLinhaOrigem> LeLinhasOrigem(TDataSet *Consulta)
{
    std::vector<TLinhaOrigem> linhas;
    for (Consulta->First(); !Consulta->Eof(); Consulta->Next())
        linhas.push_back(LeLinhaOrigem(Consulta));
    return linhas;
}

// Reads whichever row of the conditions dataset is current. Each flag is true only for the exact
// trimmed text: "S" for automatic return and "T" for integration by title.
TCondicaoDevolucao LeCondicaoDevolucao(const TDataSet *Condicoes)
{
    TCondicaoDevolucao c;
    c.Condicao = Inteiro(Condicoes, "CONDICAO");
    c.Descricao = Texto(Condicoes, "DES_CONDICAO");
    c.Valor = Valor(Condicoes, "VAL_OPERACAO_CONDICAO");
    c.DevolucaoAutomatica = Texto(Condicoes, "DEVOLUCAO_AUTOMATICA") == QLatin1String("S");
    c.IntegraPeloTitulo = Texto(Condicoes, "INT_CONTABIL_DEV") == QLatin1String("T");
    return c;
}

QString HistoricoDevolucaoAutomatica()
{
    return QStringLiteral("Devolução efetuada no processo de devolução automática.");
}

// Spends the condition's value over the cards in query order (FT.TIPO, then DUPLICATA). Trace:
// with restante.Valor() at 300 and cards that have 200 and 150 open, the first card returns 200
// with StatusDevolvido and Reduz(200) is called. If restante.Valor() is then 100, Menor(100, 150)
// holds, so the second card returns 100 with its own status and Esgota is called. Any later card
// is kept with Devolver false.
TColetaCartao DecideCartoes(const std::vector<TLinhaOrigem> &Linhas,
                            const TCondicaoDevolucao &Condicao)
{
    TColetaCartao coleta;
    // Returns before the remainder is built, so with no cards no Diferenca is taken from the
    // condition's value and no difference title follows.
    if (Linhas.empty())
        return coleta;
    TValorRestante restante(Condicao.Valor);
    for (const TLinhaOrigem &l : Linhas) {
        // A record of its own per card: one that returns nothing carries
        // nothing of the card before it.
        TTituloOrigem t = TituloDaLinha(l);
        t.Operacao = l.Operacao;
        t.Condicao = Condicao.Condicao;
        t.DescricaoCondicao = Condicao.Descricao;
        t.DevolucaoAutomatica = true;
        // A card with 0 or a negative amount to return is still recorded, with Devolver false, so
        // it still reaches TitulosCartao.
        if (restante.Esgotado() || !Maior(l.ValorDevolver, 0)) {
            t.Devolver = false;
        } else if (Menor(restante.Valor(), l.ValorDevolver)) {
            t.Devolver = true;
            t.ValorDevolucao = restante.Valor();
            t.StatusDevolucao = l.Status;
            t.HistoricoDevolucao = HistoricoDevolucaoAutomatica();
            restante.Esgota();
        } else {
            t.Devolver = true;
            t.ValorDevolucao = l.ValorDevolver;
            t.StatusDevolucao = StatusDevolvido(l.Status);
            t.HistoricoDevolucao = HistoricoDevolucaoAutomatica();
            restante.Reduz(l.ValorDevolver);
        }
        coleta.Titulos.push_back(t);
    }
    coleta.Diferenca = restante.Diferenca();
    return coleta;
}

// Only rows whose DEVOLUCAO_AUTOMATICA is "S" are kept; the query fills that column from
// EXCLUI_TITULO_NA_DEVOLUCAO. The value and status of the return are set even when nothing is left
// open, but Devolver and the history are set only when ValorDevolver is above 0.
std::vector<TColetaFormula> DecideFormulaCusteio(const std::vector<TLinhaOrigem> &Linhas)
{
    std::vector<TColetaFormula> coleta;
    for (const TLinhaOrigem &l : Linhas) {
        if (l.DevolucaoAutomatica != QLatin1String("S"))
            continue;
        TColetaFormula c{TituloDaLinha(l), std::nullopt};
        TTituloOrigem &t = c.Titulo;
        t.Operacao = l.Operacao;
        t.DevolucaoAutomatica = true;
        t.ValorDevolucao = l.ValorDevolver;
        t.StatusDevolucao = StatusDevolvido(l.Status);
        if (Maior(l.ValorDevolver, 0)) {
            t.Devolver = true;
            t.HistoricoDevolucao = QStringLiteral(
                "Devolução efetuada devido ao fato de ter sido gerado pela fórmula de custeio e a "
                "linha da fórmula que gerou o mesmo, estava com a opção <Devolver título na "
                "devolução do veículo> marcada.");
        }
        // What was already paid or returned on the title.
        const double jaQuitado = l.ValorTitulo - l.ValorDevolver;
        // Trace: a title of 1000 with 600 still to return gives jaQuitado 400, which becomes the
        // record's Diferenca. A title with nothing open gives the full 1000. A ValorDevolver that
        // is not below ValorTitulo gives no Diferenca.
        if (Maior(jaQuitado, 0))
            c.Diferenca = jaQuitado;
        coleta.push_back(c);
    }
    return coleta;
}

// Adds to ValorAdTroco and never resets it. The caller passes Modulo().ValorAdTroco, so the sum
// builds on whatever that member already holds. Each record carries its open value as
// ValorPagamento with ValorDevolucao 0. Condition and description come from the row, while
// IntegraPeloTitulo comes from the note's current condition.
std::vector<TTituloOrigem> DecideAdiantamentosTroco(const std::vector<TLinhaOrigem> &Linhas,
                                                    const TCondicaoDevolucao &Condicao,
                                                    double &ValorAdTroco)
{
    std::vector<TTituloOrigem> titulos;
    for (const TLinhaOrigem &l : Linhas) {
        TTituloOrigem t = TituloDaLinha(l);
        t.Condicao = l.Condicao;
        t.DescricaoCondicao = l.DescricaoCondicao;
        t.Departamento = l.Departamento;
        t.DevolucaoAutomatica = l.DevolucaoAutomatica == QLatin1String("S");
        t.ValorDevolucao = 0;
        t.ValorPagamento = l.ValorDevolver;
        t.IntegraPeloTitulo = Condicao.IntegraPeloTitulo;
        // Automatic or not, the advance's open value is change to spend.
        ValorAdTroco += l.ValorDevolver;
        titulos.push_back(t);
    }
    return titulos;
}

} // namespace devolucao

// ---- the collectors ---------------------------------------------------------------------

namespace {

// The sum of a column of the title FT's rows in Tabela, 0 when there are
// none.
QString SomaDoTitulo(const char *Tabela, const char *Coluna)
{
    // coalesce turns the sum of no rows into 0, so VALOR_DEVOLVER is never null merely because a
    // title has no payments or returns. The six equalities tie X to the outer FT title's full key.
    // Tabela and Coluna are pasted into the SQL as they are, and are given only as literals here.
    return QStringLiteral("coalesce((select sum(X.") + QLatin1String(Coluna) +
           QStringLiteral(") from ") + QLatin1String(Tabela) +
           QStringLiteral(" X where X.EMPRESA = FT.EMPRESA and X.REVENDA = FT.REVENDA"
                          " and X.TITULO = FT.TITULO and X.DUPLICATA = FT.DUPLICATA"
                          " and X.CLIENTE = FT.CLIENTE and X.TIPO = FT.TIPO), 0)");
}

// The original invoice (alias FMC) of the company and dealership: the billed
// invoice of billing operation FatOperacaoOriginal.
QString NotaOriginal(int Empresa, int Revenda, int FatOperacaoOriginal)
{
    return QStringLiteral("FMC.EMPRESA = ") + rtl::IntToStr(Empresa) + QStringLiteral(" and FMC.REVENDA = ") +
           rtl::IntToStr(Revenda) + QStringLiteral(" and FMC.FATOPERACAO = ") + rtl::IntToStr(FatOperacaoOriginal) +
           QStringLiteral(" and FMC.STATUS = 'F'");
}

// Ties each title to the invoice of its own operation; NotaOriginal then narrows that invoice to
// the original billed one.
const QString kJuncaoNotaOriginal = QStringLiteral(
    " join FAT_MOVIMENTO_CAPA FMC on FMC.EMPRESA = FT.EMPRESA and FMC.REVENDA = FT.REVENDA"
    " and FMC.OPERACAO = FT.OPERACAO");

} // namespace

// Every query and every condition read goes through this call, so a collector run without the
// module raises an exception before any list is touched.
TdmIntegracaoFinanceiraServer &TNotaFiscalDevolucao::Modulo() const
{
    if (!dmIntegracaoFinanceiraServer)
        throw rtl::Exception(
            QStringLiteral("Devolução automática sem o módulo da integração financeira."));
    return *dmIntegracaoFinanceiraServer;
}

// Depends on where the cursor of cdsCondicoesNota stands, because LeCondicaoDevolucao reads only
// the current row.
devolucao::TCondicaoDevolucao TNotaFiscalDevolucao::CondicaoAtual() const
{
    return devolucao::LeCondicaoDevolucao(Modulo().cdsCondicoesNota);
}

// The rows are copied out while c is still alive, before it leaves scope at the return.
std::vector<devolucao::TLinhaOrigem> TNotaFiscalDevolucao::LeTitulos(const QString &Comando)
{
    TConsultaAberta c(Modulo().sdsIntegraFinanceiro, Comando);
    return devolucao::LeLinhasOrigem(Modulo().sdsIntegraFinanceiro);
}

// Tipo is trimmed before the comparison, and an unknown type does nothing. "P" ignores
// FatOperacaoOriginal and reads no titles.
void TNotaFiscalDevolucao::BuscaTitulosOrigem(const QString &Tipo, int FatOperacaoOriginal,
                                              TDBXCallback *cbPfMensagem)
{
    const QString tipo = Tipo.trimmed();
    if (tipo == QLatin1String("ADT"))
        BuscaAdiantamentosTroco(FatOperacaoOriginal);
    else if (tipo == QLatin1String("F") || tipo == QLatin1String("N"))
        BuscaTitulosFatDupFinanADCR(FatOperacaoOriginal, cbPfMensagem);
    else if (tipo == QLatin1String("P"))
        GeraDiferencaCheque(cbPfMensagem);
    else if (tipo == QLatin1String("T"))
        BuscaTitulosCartao(FatOperacaoOriginal, cbPfMensagem);
    else if (tipo == QLatin1String("FC"))
        BuscaTitulosFormulaCusteio(FatOperacaoOriginal, cbPfMensagem);
}

// Collects AD titles of the original invoice whose value is the negated amount of a negative
// condition of payment type 'A'. Titles with a proposal, cancelled titles and titles that have a
// CR title under the same key are left out. Unlike the card and formula queries, the open value
// subtracts payments only, not FIN_DEVOLUCAO.
void TNotaFiscalDevolucao::BuscaAdiantamentosTroco(int FatOperacaoOriginal)
{
    const int empresa = EmpresaSessao();
    const int revenda = RevendaSessao();
    // The original invoice's advance conditions, one row per amount with the
    // highest condition.
    const QString condicoes = QStringLiteral(
        "(select EMPRESA, REVENDA, OPERACAO, VAL_OPERACAO_CONDICAO, TIPO_OPERACAO,"
        " max(CONDICAO) as CONDICAO from FAT_OPERACAO_CONDICAO"
        " group by EMPRESA, REVENDA, OPERACAO, VAL_OPERACAO_CONDICAO, TIPO_OPERACAO)");
    const QString comando =
        QStringLiteral("select distinct FT.EMPRESA, FT.REVENDA, FT.TITULO, FT.DUPLICATA,"
                       " FT.CLIENTE, FT.TIPO, FT.TIPO_COBRANCA, OC.CONDICAO,"
                       " CP.DES_CONDICAO as DESCRICAO_CONDICAO, CP.DEVOLUCAO_AUTOMATICA,"
                       " FT.STATUS, FT.DEPARTAMENTO, FT.BANCO, FT.CAIXA, FT.ORIGEM,"
                       " FT.VAL_TITULO - ") +
        SomaDoTitulo("FIN_TITULO_PAGAMENTO", "VAL_PAGAMENTO") +
        QStringLiteral(" as VALOR_DEVOLVER from FIN_TITULO FT") + kJuncaoNotaOriginal +
        QStringLiteral(" join ") + condicoes +
        QStringLiteral(" OC on OC.EMPRESA = FMC.EMPRESA and OC.REVENDA = FMC.REVENDA"
                       " and OC.OPERACAO = FMC.FATOPERACAO and OC.VAL_OPERACAO_CONDICAO < 0"
                       " and OC.VAL_OPERACAO_CONDICAO = FT.VAL_TITULO * -1"
                       " and (OC.TIPO_OPERACAO <> 'S' or OC.TIPO_OPERACAO is null)"
                       " join FAT_CONDICAO_PAGAMENTO CP on CP.EMPRESA = OC.EMPRESA"
                       " and CP.CONDICAO = OC.CONDICAO and CP.TIPO_PAGTO = 'A'"
                       " where ") +
        NotaOriginal(empresa, revenda, FatOperacaoOriginal) +
        QStringLiteral(" and FT.TIPO = 'AD' and FT.STATUS <> 'CA' and FT.PROPOSTA is null"
                       " and not exists (select 1 from FIN_TITULO CR"
                       " where CR.EMPRESA = FT.EMPRESA and CR.REVENDA = FT.REVENDA"
                       " and CR.TITULO = FT.TITULO and CR.DUPLICATA = FT.DUPLICATA"
                       " and CR.CLIENTE = FT.CLIENTE and CR.TIPO = 'CR')"
                       " order by FT.TIPO");
    // The ADT pass must run before anything reads Modulo().ValorAdTroco, since
    // DecideAdiantamentosTroco adds into that member.
    const std::vector<devolucao::TLinhaOrigem> linhas = LeTitulos(comando);
    for (const TTituloOrigem &t :
         devolucao::DecideAdiantamentosTroco(linhas, CondicaoAtual(), Modulo().ValorAdTroco))
        AdiantamentosTrocoNaTroca.Add(t);
}

// Collects CT titles that did not come from a costing formula and whose own FT.CONDICAO is a card
// condition (type T or Q, card type C) of the original invoice. The open value is the title value
// minus returns minus payments.
void TNotaFiscalDevolucao::BuscaTitulosCartao(int FatOperacaoOriginal,
                                              TDBXCallback *cbPfMensagem)
{
    const QString comando =
        QStringLiteral("select distinct FT.EMPRESA, FT.REVENDA, FT.TITULO, FT.DUPLICATA,"
                       " FT.CLIENTE, FT.TIPO, OC.CONDICAO, CP.DES_CONDICAO as DESCRICAO_CONDICAO,"
                       " OC.VAL_OPERACAO_CONDICAO as VALOR_CONDICAO, FT.STATUS, FT.CAIXA,"
                       " FT.BANCO, FT.ORIGEM, FT.TIPO_COBRANCA, FT.OPERACAO,"
                       " FT.VAL_TITULO - ") +
        SomaDoTitulo("FIN_DEVOLUCAO", "VAL_DEVOLUCAO") + QStringLiteral(" - ") +
        SomaDoTitulo("FIN_TITULO_PAGAMENTO", "VAL_PAGAMENTO") +
        QStringLiteral(" as VALOR_DEVOLVER from FIN_TITULO FT") + kJuncaoNotaOriginal +
        QStringLiteral(" join FAT_OPERACAO_CONDICAO OC on OC.EMPRESA = FMC.EMPRESA"
                       " and OC.REVENDA = FMC.REVENDA and OC.OPERACAO = FMC.FATOPERACAO"
                       " and OC.CONDICAO = FT.CONDICAO"
                       " and (OC.TIPO_OPERACAO <> 'S' or OC.TIPO_OPERACAO is null)"
                       " join FAT_CONDICAO_PAGAMENTO CP on CP.EMPRESA = OC.EMPRESA"
                       " and CP.CONDICAO = OC.CONDICAO and CP.TIPO_PAGTO in ('T', 'Q')"
                       " and CP.TIPO_CARTAO = 'C'"
                       " where ") +
        NotaOriginal(EmpresaSessao(), RevendaSessao(), FatOperacaoOriginal) +
        QStringLiteral(" and FT.TIPO = 'CT' and FT.STATUS <> 'CA'"
                       " and FT.ORIGEM_FORMULA_CUSTEIO is null"
                       " order by FT.TIPO, FT.DUPLICATA");
    const devolucao::TColetaCartao coleta =
        devolucao::DecideCartoes(LeTitulos(comando), CondicaoAtual());
    for (const TTituloOrigem &t : coleta.Titulos)
        TitulosCartao.Add(t);
    // A difference title is added only when DecideCartoes set a Diferenca.
    if (coleta.Diferenca)
        AdicionaTituloDiferenca(TConstrutorDiferenca::Cartao, *coleta.Diferenca, cbPfMensagem);
}

// Filters on FT.FATOPERACAO directly, without the join to FMC, so the 'F' status of the invoice is
// not checked here. VALOR_TITULO is selected because DecideFormulaCusteio needs it to work out
// what was already settled.
void TNotaFiscalDevolucao::BuscaTitulosFormulaCusteio(int FatOperacaoOriginal,
                                                      TDBXCallback *cbPfMensagem)
{
    const QString comando =
        QStringLiteral("select FT.EMPRESA, FT.REVENDA, FT.TITULO, FT.DUPLICATA, FT.CLIENTE,"
                       " FT.TIPO, FT.EXCLUI_TITULO_NA_DEVOLUCAO as DEVOLUCAO_AUTOMATICA,"
                       " FT.VAL_TITULO - ") +
        SomaDoTitulo("FIN_DEVOLUCAO", "VAL_DEVOLUCAO") + QStringLiteral(" - ") +
        SomaDoTitulo("FIN_TITULO_PAGAMENTO", "VAL_PAGAMENTO") +
        QStringLiteral(" as VALOR_DEVOLVER, FT.VAL_TITULO as VALOR_TITULO, FT.STATUS, FT.CAIXA,"
                       " FT.BANCO, FT.ORIGEM, FT.TIPO_COBRANCA, FT.OPERACAO"
                       " from FIN_TITULO FT where FT.EMPRESA = ") +
        rtl::IntToStr(EmpresaSessao()) + QStringLiteral(" and FT.REVENDA = ") + rtl::IntToStr(RevendaSessao()) +
        QStringLiteral(" and FT.FATOPERACAO = ") + rtl::IntToStr(FatOperacaoOriginal) +
        QStringLiteral(" and FT.STATUS <> 'CA' and FT.ORIGEM_FORMULA_CUSTEIO is not null");
    for (const devolucao::TColetaFormula &c :
         devolucao::DecideFormulaCusteio(LeTitulos(comando))) {
        TitulosFormulaCusteio.Add(c.Titulo);
        // Each difference title is passed the address of its own formula record, so it is built
        // from that title.
        if (c.Diferenca)
            AdicionaTituloDiferenca(TConstrutorDiferenca::Formula, *c.Diferenca, cbPfMensagem,
                                    &c.Titulo);
    }
}

// Uses the condition's whole value as the difference and reads no cheque titles.
void TNotaFiscalDevolucao::GeraDiferencaCheque(TDBXCallback *cbPfMensagem)
{
    AdicionaTituloDiferenca(TConstrutorDiferenca::Cheque, CondicaoAtual().Valor, cbPfMensagem);
}

// ---- the return run of the title generation ----------------------------------------------

namespace {

QString TextoCondicao(const TClientDataSet *Condicoes, const char *Nome)
{
    // The grouped conditions carry no DEVOLUCAO_AUTOMATICA_CARTAO: read as
    // not set.
    const TField *f = Condicoes->FindField(QString::fromLatin1(Nome));
    // Unlike Texto, this does not test IsNull, so a null field yields whatever AsString gives,
    // trimmed.
    return f ? f->AsString().trimmed() : QString();
}

TNotaFiscalDevolucao &NotaAtual()
{
    // The collectors write into this note's lists, so a return run started without a current note
    // stops here with an exception.
    if (!NotaFiscalDevolucaoAtual)
        throw rtl::Exception(QStringLiteral("Devolução automática fora de uma execução de "
                                            "nota de devolução."));
    return *NotaFiscalDevolucaoAtual;
}

} // namespace

bool TdmIntegracaoFinanceiraServer::ExecucaoDevolucao(QChar TipoIntegracao) const
{
    // True only when the integration type is 'D' and the note's SUBTIPO_TRANSACAO is also "D".
    return TipoIntegracao == QLatin1Char('D') && TextoNota("SUBTIPO_TRANSACAO") == QLatin1String("D");
}

// Runs in a fixed order: ADT first, since it adds to ValorAdTroco, then FC, then cards, the last
// only when both automatic flags are "S". Any exception stops the steps that remain and is
// recorded through MarcaErroExcecao rather than passed to the caller, so lists already filled stay
// filled.
void TdmIntegracaoFinanceiraServer::ColetaDevolucaoInicial(TDBXCallback *cbPfMensagem)
{
    try {
        TNotaFiscalDevolucao &nota = NotaAtual();
        const int original = InteiroNota("FATOPERACAO_ORIGINAL");
        nota.BuscaTitulosOrigem(QStringLiteral("ADT"), original, cbPfMensagem);
        nota.BuscaTitulosOrigem(QStringLiteral("FC"), original, cbPfMensagem);
        if (TextoCondicao(cdsCondicoesNota, "DEVOLUCAO_AUTOMATICA") == QLatin1String("S")
            && TextoCondicao(cdsCondicoesNota, "DEVOLUCAO_AUTOMATICA_CARTAO") == QLatin1String("S"))
            nota.BuscaTitulosOrigem(QStringLiteral("T"), original, cbPfMensagem);
    } catch (...) {
        MarcaErroExcecao(QStringLiteral("GeraTitulos: devolução automática"));
    }
}

bool TdmIntegracaoFinanceiraServer::CondicaoDaDevolucaoAutomatica() const
{
    const QString tipoPagto = TextoCondicao(cdsCondicoesNota, "TIPO_PAGTO");
    // An empty TIPO_PAGTO gives a null QChar, which passes both the 'D' and 'C' tests.
    const QChar tipo = tipoPagto.isEmpty() ? QChar() : tipoPagto.at(0);
    return tipo != QLatin1Char('D') && tipo != QLatin1Char('C')
           && TextoCondicao(cdsCondicoesNota, "DEVOLUCAO_AUTOMATICA") == QLatin1String("S")
           && !cdsInformacaoNota->FieldByName(QStringLiteral("FATOPERACAO_ORIGINAL"))->IsNull();
}

// Returns false without collecting when the condition is not automatic. Otherwise it returns true
// even if no search runs.
bool TdmIntegracaoFinanceiraServer::ColetaDevolucaoCondicao(int Empresa,
                                                            TDBXCallback *cbPfMensagem)
{
    if (!CondicaoDaDevolucaoAutomatica())
        return false;
    const QString tipoPagto = TextoCondicao(cdsCondicoesNota, "TIPO_PAGTO");
    CarregaCondicaoDias(Empresa);
    // When the card flag is "S", CondicaoDaDevolucaoAutomatica has already required
    // DEVOLUCAO_AUTOMATICA "S", so ColetaDevolucaoInicial collected the cards and this search is
    // skipped. Without that skip the card titles would be added twice.
    if (TextoCondicao(cdsCondicoesNota, "DEVOLUCAO_AUTOMATICA_CARTAO") != QLatin1String("S"))
        NotaAtual().BuscaTitulosOrigem(tipoPagto, InteiroNota("FATOPERACAO_ORIGINAL"),
                                       cbPfMensagem);
    return true;
}
