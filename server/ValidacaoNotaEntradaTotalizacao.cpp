// Invoice totals of the incoming-invoice validation: the header is rebuilt
// from the stored item rows (one summing statement) and the run's ICMS sums,
// the invoice total TOT_NOTA_FISCAL is recomputed, the retained ICMS on
// natural-person freight and the PIS/COFINS of tax substitution are spread
// over the rows, and each row gets its rate-difference ICMS when the invoice
// asks for it. Every row and the header are posted (and so stored) here; the
// consolidation follows (ValidacaoNotaEntradaConsolidacao.cpp).
#include "server/ValidacaoNotaEntrada.h"

#include "platform/data/DBClient.h"
#include "platform/rtl/Strings.h"
#include "server/ArredondamentoFiscal.h"
#include "server/udmGeralServer.h"
#include "server/udmGeralServerFiscalApoio.h"

#include <QScopeGuard>
#include <QStringList>

#include <cmath>

using namespace fiscal;

namespace {

using validacao::EhS;

// The item columns summed under their own names, in the statement's order
// (after the four PIS/COFINS sums, which carry short aliases).
const char *const kColunasSomadas[] = {
    "VAL_BASE_MAJORACAO_COFINS", "VAL_MAJORACAO_COFINS", "VAL_BC_FCP",
    "VAL_ICMS_COMB_POBREZA", "VAL_ICMS_PARTIL_UF_REM", "VAL_ICMS_PARTIL_UF_DEST",
    "VAL_BCICMS_UF_DEST", "VAL_BCFCP_ST", "VAL_FCP_ST", "BASE_ICMS_ANTECIPADO",
    "VAL_ICMS_ANTECIPADO", "VAL_BC_FCP_OUTROS", "VAL_FCP_OUTROS", "BASE_PIS_FPF",
    "VAL_PIS_FPF", "BASE_COFINS_FPF", "VAL_COFINS_FPF", "VAL_BCFCP_ST_ARECOLHER",
    "VAL_FCP_ST_ARECOLHER", "BASEST_NAO_DESTACADO", "VALORST_NAO_DESTACADO",
    "VAL_CUSTO_MEDIO", "VAL_CUSTO_MEDIO_SEM_ICMSRET", "VAL_BASE_ICM_RETIDO",
    "VAL_ICMS_RETIDO", "BASE_ICMSRET_ARECOLHER", "VALOR_ICMSRET_ARECOLHER"};

// Header columns copied from the sums of the same name, in the order they
// are set.
const char *const kColunasCopiadas[] = {
    "VAL_BC_FCP", "VAL_ICMS_COMB_POBREZA", "VAL_BCFCP_ST", "VAL_FCP_ST",
    "VAL_BCFCP_ST_ARECOLHER", "VAL_FCP_ST_ARECOLHER", "VAL_ICMS_PARTIL_UF_REM",
    "VAL_ICMS_PARTIL_UF_DEST", "VAL_BCICMS_UF_DEST", "BASE_ICMS_ANTECIPADO",
    "VAL_ICMS_ANTECIPADO", "VAL_BC_FCP_OUTROS", "VAL_FCP_OUTROS", "BASE_PIS_FPF",
    "VAL_PIS_FPF", "BASE_COFINS_FPF", "VAL_COFINS_FPF", "BASEST_NAO_DESTACADO",
    "VALORST_NAO_DESTACADO"};

} // namespace

// The invoice key as written into the statements of the totals and the
// consolidation: company and dealership of the session, the rest from the
// header. The number and the counter go without quotes, so they must read
// as numbers; texts are quoted.
QString TValidacaoNotaEntrada::FiltroNotaSessao() const
{
    // The clauses begin with WHERE, so the result is appended right after a table name, as
    // MontaSQLSomaItens does with FAT_MOVIMENTO_ITEM.
    return rtl::Preenche(QStringLiteral(" WHERE EMPRESA = %1   AND REVENDA = %2   AND TIPO_TRANSACAO = %3"
                                        "   AND NUMERO_NOTA_FISCAL = %4   AND SERIE_NOTA_FISCAL = %5"
                                        "   AND CONTADOR = %6"),
                         EmpresaSessao(), RevendaSessao(), rtl::QuotedStr(CabChave("TIPO_TRANSACAO")),
                         DigitosSQL(CabTexto("NUMERO_NOTA_FISCAL")),
                         rtl::QuotedStr(CabChave("SERIE_NOTA_FISCAL")), DigitosSQL(CabTexto("CONTADOR")));
}

// Builds one aggregate row with no grouping. The four PIS/COFINS sums carry the short aliases that
// TotalizaNota asks for, and each column of kColunasSomadas is aliased to its own name, so soma
// reads it by that name.
QString TValidacaoNotaEntrada::MontaSQLSomaItens() const
{
    QStringList somas{QStringLiteral("SUM(BASE_PIS) BASEPIS"),
                      QStringLiteral("SUM(VAL_PIS) VALPIS"),
                      QStringLiteral("SUM(BASE_COFINS) BASECOFINS"),
                      QStringLiteral("SUM(VAL_COFINS) VALCOFINS")};
    for (const char *c : kColunasSomadas)
        somas << QStringLiteral("SUM(%1) %1").arg(QLatin1String(c));
    return QStringLiteral("SELECT ") + somas.join(QStringLiteral(", "))
           + QStringLiteral(" FROM FAT_MOVIMENTO_ITEM ") + FiltroNotaSessao();
}

// Sums the stored item rows and writes them, with the run's ICMS and retention totals, to the
// header. It then recomputes TOT_NOTA_FISCAL, spreads the freight ST and PIS/COFINS ST over the
// rows, and posts the header. Only after that does it compute the rate-difference ICMS, which
// edits and posts rows and the header again.
void TValidacaoNotaEntrada::TotalizaNota()
{
    TClientDataSet *cdsNota = Modulo.cdsNota;
    TSQLDataSet *sdsAAux = Modulo.SqlDataSet(QStringLiteral("sdsAAux"));
    sdsAAux->Close();
    sdsAAux->SetCommandText(MontaSQLSomaItens());
    sdsAAux->Open();
    // The sum statement stays open to the end because soma is still read after the spreads; the
    // guard closes it on any exit, including an exception.
    const auto fecha = qScopeGuard([sdsAAux] { sdsAAux->Close(); });
    auto soma = [sdsAAux](const char *nome) {
        return sdsAAux->FieldByName(QString::fromLatin1(nome))->AsFloat();
    };
    auto poe = [cdsNota](const char *nome, double valor) {
        cdsNota->FieldByName(QString::fromLatin1(nome))->SetAsFloat(valor);
    };
    // "Informed" means what the header held before this phase.
    const double baseIPIInformada = Cab("VAL_BASE_IPI");

    cdsNota->Edit();
    // A spread that fails halfway must not leave the header in edit with
    // half its totals for the next post of the module to store.
    const auto desfaz = qScopeGuard([cdsNota] {
        // Cancels only an edit still open, so a header that has already been posted is left alone.
        if (cdsNota->State() == dsEdit)
            cdsNota->Cancel();
    });
    poe("VAL_BASE_PIS", soma("BASEPIS"));
    poe("VAL_PIS", soma("VALPIS"));
    poe("VAL_BASE_COFINS", soma("BASECOFINS"));
    poe("VAL_COFINS", soma("VALCOFINS"));
    poe("VAL_BASE_MAJORACAO_COFINS", soma("VAL_BASE_MAJORACAO_COFINS"));
    poe("VAL_RETENCAO_PIS", dLcTotRetencaoPis);
    poe("VAL_RETENCAO_COFINS", dLcTotRetencaoCofins);
    // The ICMS header fields come from the run's totals, not from the item sums.
    TotalizaICMSCabecalho();
    for (const char *c : kColunasCopiadas)
        poe(c, soma(c));
    poe("TOT_CUSTO_MEDIO", soma("VAL_CUSTO_MEDIO"));
    poe("TOT_CUSTO_MEDIO_SEM_ICMSRET", soma("VAL_CUSTO_MEDIO_SEM_ICMSRET"));
    poe("VAL_BASE_ICM_RETIDO", soma("VAL_BASE_ICM_RETIDO"));
    poe("VAL_ICMS_RETIDO", soma("VAL_ICMS_RETIDO"));
    // Under the special ST regime, the retained ICMS sum is also written as DESCONTO_ICMS_RETIDO.
    if (EhS(CabTexto("REGIME_ESPECIAL_ST")))
        poe("DESCONTO_ICMS_RETIDO", soma("VAL_ICMS_RETIDO"));
    poe("BASE_ICMSRET_ARECOLHER", soma("BASE_ICMSRET_ARECOLHER"));
    poe("VALOR_ICMSRET_ARECOLHER", soma("VALOR_ICMSRET_ARECOLHER"));

    // TotalNotaFiscal reads through Cab after the sums above are in place, and both spreads work
    // from this same total.
    const double total = TotalNotaFiscal();
    RateiaFretePFEPisCofinsST(total);

    // Example: merchandise 1000 less a discount of 50 gives 950, and the recorded total adds the
    // discount back to 1000. The COFINS increase is added only when there is no net weight.
    double totalNota = total;
    if (Cab("VAL_PESO_LIQUIDO") <= 0)
        totalNota += soma("VAL_MAJORACAO_COFINS");
    const bool desoneradoDescontado = EhS(CabTexto("ICMSDESONERADO_DESCONTADONOTA"));
    if (desoneradoDescontado)
        totalNota -= Cab("VAL_ICMS_COMO_DESCONTO");
    if (EhS(CabTexto("SOMA_PIS_COFINS")))
        totalNota += Cab("VAL_PIS_SUBST_TRIBUTARIA") + Cab("VAL_COFINS_SUBST_TRIBUTA");
    // The recorded total keeps the discount (and the relieved ICMS given as
    // discount); the printed one shows the net amount.
    if (Args.GravarDados) {
        totalNota += Cab("VALDESCONTO");
        if (desoneradoDescontado)
            totalNota += Cab("VAL_ICMS_COMO_DESCONTO");
    }
    poe("TOT_NOTA_FISCAL", totalNota);

    const bool importacao = EhS(CabTexto("NOTA_PRODUTO_IMPORTADO"));
    // An informed IPI base is kept on a non-import invoice; otherwise dLcTotBaseIPI replaces it.
    if (!(baseIPIInformada > 0 && !importacao))
        poe("VAL_BASE_IPI", dLcTotBaseIPI);
    poe("BASE_ICMSRET_ARESSARCIR", dLcTotBaseICMSRetARessarcir);
    poe("VALOR_ICMSRET_ARESSARCIR", dLcTotICMSRetARessarcir);
    Grava(cdsNota);

    // Runs after the header post because it edits and posts the header itself.
    if (EhS(CabTexto("DIFERENCIAL_ICMS")))
        CalculaDiferencaAliquotaItens();
}

void TValidacaoNotaEntrada::TotalizaICMSCabecalho()
{
    TClientDataSet *cdsNota = Modulo.cdsNota;
    auto poe = [cdsNota](const char *nome, double valor) {
        cdsNota->FieldByName(QString::fromLatin1(nome))->SetAsFloat(valor);
    };
    // When ICMS is written to the invoice, when printing, or when informed normal values are used,
    // there are three cases. The own-operation case folds the auxiliary amounts into VAL_BASE_ICMS
    // and VAL_ICMS and zeroes them. A Simples credit writes base, ICMS and others. Any other case
    // writes nothing.
    if (!bLcICMSNaoGravaNaNF || Args.ImprimeNota || Args.UsarEstesVlrsICMSNormal) {
        if (bLcGravaICMSOperPropria) {
            poe("BASE_ICMS_AUX_OUTROS", 0);
            poe("VALOR_ICMS_AUX_OUTROS", 0);
            poe("VAL_BASE_ICMS", A2(dLcTotBaseICMS) + dLcTotBaseICMSAuxOutros);
            poe("VAL_ICMS", A2(dLcTotICMS) + A2(dLcTotICMSAuxOutros));
        } else if (Cab("VAL_CREDITO_ICMS_SIMPLES_NAC") > 0) {
            poe("VAL_BASE_ICMS", A2(dLcTotBaseICMS));
            poe("VAL_ICMS", A2(dLcTotICMS));
            poe("VAL_OUTROS_ICMS", A2(dLcTotOutros));
        }
        return;
    }
    // Otherwise all five fields are written separately.
    poe("BASE_ICMS_AUX_OUTROS", dLcTotBaseICMSAuxOutros);
    poe("VALOR_ICMS_AUX_OUTROS", A2(dLcTotICMSAuxOutros));
    poe("VAL_BASE_ICMS", A2(dLcTotBaseICMS));
    poe("VAL_ICMS", A2(dLcTotICMS));
    poe("VAL_OUTROS_ICMS", A2(dLcTotOutros));
}

double TValidacaoNotaEntrada::TotalNotaFiscal() const
{
    // Example: merchandise 1000, IPI 50, freight 30 and discount 20 give 1060, and an FCP ST of 5
    // makes 1065. Retained ICMS enters only when SOMA_ICMS_RETIDO is set and the special ST regime
    // is not.
    double t = Cab("TOT_MERCADORIA") + Cab("TOT_IPI") + Cab("VAL_FRETE") + Cab("VAL_SEGURO")
               + Cab("VAL_EMBALAGEM") + Cab("VAL_ENCARGOS_FINANCEIROS") - Cab("VALDESCONTO");
    if (EhS(CabTexto("SOMA_ICMS_RETIDO")) && !EhS(CabTexto("REGIME_ESPECIAL_ST")))
        t += Cab("VAL_ICMS_RETIDO");
    t += Cab("VAL_FCP_ST");
    if (!EhS(CabTexto("NOTA_PRODUTO_IMPORTADO")))
        return t;
    // On import invoices, the header ICMS is added with its freight/insurance part when positive,
    // else the auxiliary amount. PIS and COFINS always enter; customs, AFRMM and Siscomex costs
    // enter only when positive.
    if (EhS(CabTexto("SOMA_ICMS_NORMAL"))) {
        if (Cab("VAL_ICMS") > 0)
            t += Cab("VAL_ICMS") + Cab("VAL_ICM_FRETE_SEGURO");
        else if (Cab("VALOR_ICMS_AUX_OUTROS") > 0)
            t += Cab("VALOR_ICMS_AUX_OUTROS");
    }
    t += Cab("VAL_PIS") + Cab("VAL_COFINS");
    for (const char *c : {"VAL_DESP_ADUANEIRA", "VAL_AFRMM", "VAL_TXSISCOMEX"})
        if (Cab(c) > 0)
            t += Cab(c);
    if (EhS(CabTexto("SOMAR_II_TOTAL_NF")) && Cab("IMPOSTO_IMPORTACAO") > 0)
        t += Cab("IMPOSTO_IMPORTACAO");
    return t;
}

void TValidacaoNotaEntrada::RateiaFretePFEPisCofinsST(double TotalNota)
{
    TClientDataSet *cdsNota = Modulo.cdsNota;
    auto poe = [cdsNota](const char *nome, double valor) {
        cdsNota->FieldByName(QString::fromLatin1(nome))->SetAsFloat(valor);
    };
    const double mva = Cab("PCT_MVA_ICMSRET_PF");
    const double aliquota = Cab("PCT_ALIQICMS_ICMSRET_PF");
    // Needs both a positive MVA and a positive rate; otherwise the header's natural-person freight
    // ST is zeroed. On an import invoice the header base is rebuilt from the total: an MVA of 40
    // on 1000 gives 1400, and 12 percent of that gives 168.
    if (mva > 0 && aliquota > 0) {
        if (EhS(CabTexto("NOTA_PRODUTO_IMPORTADO"))) {
            poe("BASE_ICMS_RETIDO_PF", R2((mva / 100 + 1) * TotalNota));
            poe("VAL_ICMS_RETIDO_PF", R2(Cab("BASE_ICMS_RETIDO_PF") * aliquota / 100));
        }
        // The rows get their shares against TOT_MERCADORIA, and ConfereGravacao then runs on the
        // item dataset.
        Modulo.RateiaICMSRetidoFretePF(cdsNota, Modulo.cdsItens, Cab("TOT_MERCADORIA"));
        ConfereGravacao(Modulo.cdsItens);
    } else {
        poe("BASE_ICMS_RETIDO_PF", 0);
        poe("VAL_ICMS_RETIDO_PF", 0);
    }

    const double pisST = Cab("VAL_PIS_SUBST_TRIBUTARIA");
    const double cofinsST = Cab("VAL_COFINS_SUBST_TRIBUTA");
    // Spread only when the header asks to add PIS/COFINS ST and some exists. The dLcTotBasePis
    // summed per item in CalculaPisCofinsItem goes in with the header's bases and values.
    if (EhS(CabTexto("SOMA_PIS_COFINS")) && cofinsST + pisST > 0) {
        Modulo.RateioPisCofinsST(Cab("NUMERO_NOTA_FISCAL"), CabChave("SERIE_NOTA_FISCAL"),
                                 CabChave("TIPO_TRANSACAO"), int(Cab("CONTADOR")), dLcTotBasePis,
                                 Cab("VAL_BASE_PIS_SUBTRIBUTA"), pisST,
                                 Cab("VAL_BASE_COFINS_SUBTRIBUTA"), cofinsST);
        ConfereGravacao(Modulo.cdsItens);
    }
}

void TValidacaoNotaEntrada::CalculaDiferencaAliquotaItens()
{
    TClientDataSet *cdsItens = Modulo.cdsItens;
    // Origin 1 marks an import invoice for the state rate lookup.
    const int origem = EhS(CabTexto("NOTA_PRODUTO_IMPORTADO")) ? 1 : 0;
    const QString uf = CabTexto("UF_CLIENTE");
    const QString diferMGSP = CabTexto("TIPO_DIFER_ICMS_MG_SP");
    double soma = 0;
    ReabreItens();
    for (cdsItens->First(); !cdsItens->Eof(); cdsItens->Next()) {
        cdsItens->Edit();
        // The rate comes back as text ("12,00") and is stored through the
        // field's text form.
        cdsItens->FieldByName(QStringLiteral("ALIQUOTA_DIFERENCA_ICMS"))
            ->SetAsString(Modulo.RetornaAliqICMSEstadual(uf, origem));
        // Each row's difference uses its value net of discount, the rate just stored,
        // Args.AliqICMSDiferRev, its accessory amounts and its ST value.
        const double diferenca = Modulo.CalculaDiferICMSReduzido(
            Item("VAL_TOTAL_NOTA_ITEM") - Item("VAL_DESCONTO"), Item("ALIQUOTA_DIFERENCA_ICMS"),
            Args.AliqICMSDiferRev,
            Item("VAL_FRETE") + Item("VAL_SEGURO") + Item("VAL_EMBALAGEM")
                + Item("VAL_ENCARGOS_FINANCEIROS"),
            Item("VAL_ICMS_RETIDO"), diferMGSP);
        cdsItens->FieldByName(QStringLiteral("DIFERENCA_ICMS_REDUZIDO"))->SetAsFloat(diferenca);
        soma += diferenca;
        Grava(cdsItens);
    }
    // A sum that is practically zero leaves the header untouched.
    if (std::fabs(soma) > 0.00001) {
        Modulo.cdsNota->Edit();
        Modulo.cdsNota->FieldByName(QStringLiteral("DIFERENCA_ICMS_REDUZIDO"))->SetAsFloat(soma);
        Grava(Modulo.cdsNota);
    }
}

// ---------------------------------------------------------------------------
// TdmGeralServer: the spread of the retained ICMS on natural-person freight
// ---------------------------------------------------------------------------
void TdmGeralServer::RateiaICMSRetidoFretePF(TClientDataSet *Nota, TClientDataSet *Itens,
                                             double TotalMercadoria)
{
    // Each row's share is its value over the merchandise total: without a
    // total a share would be infinite and be stored as the row's value.
    if (!(TotalMercadoria > 0))
        throw rtl::Exception(QStringLiteral(
            "Total de mercadorias zerado: rateio do ICMS retido do frete PF não efetuado."));
    auto nota = [Nota](const char *c) {
        return Nota->FieldByName(QString::fromLatin1(c))->AsFloat();
    };
    auto campo = [Itens](const char *c) { return Itens->FieldByName(QString::fromLatin1(c)); };
    // Reopens this invoice's rows by session company and dealership and the header key. It is
    // called before the spread and again before the remainder is placed.
    auto reabre = [&] {
        Itens->Close();
        Itens->ParamByName(QStringLiteral("Empresa")).SetAsInteger(EmpresaSessao());
        Itens->ParamByName(QStringLiteral("Revenda")).SetAsInteger(RevendaSessao());
        Itens->ParamByName(QStringLiteral("NumeroNota")).SetAsFloat(nota("NUMERO_NOTA_FISCAL"));
        Itens->ParamByName(QStringLiteral("SerieNota"))
            .SetAsString(Nota->FieldByName(QStringLiteral("SERIE_NOTA_FISCAL"))->AsString());
        Itens->ParamByName(QStringLiteral("TipoTransacao"))
            .SetAsString(Nota->FieldByName(QStringLiteral("TIPO_TRANSACAO"))->AsString());
        Itens->ParamByName(QStringLiteral("Contador"))
            .SetAsInteger(Nota->FieldByName(QStringLiteral("CONTADOR"))->AsInteger());
        Itens->Open();
    };
    // The header amounts are read once, before any row changes.
    const double baseNota = nota("BASE_ICMS_RETIDO_PF");
    const double valorNota = nota("VAL_ICMS_RETIDO_PF");
    double somaBase = 0;
    double somaValor = 0;
    reabre();
    for (Itens->First(); !Itens->Eof(); Itens->Next()) {
        // Example: a row of 300 against a total of 1000 gives 0.3, so a base of 1400 and a value
        // of 168 put 420 and 50.40 on the row. The value is also added to the row's
        // VAL_CUSTO_MEDIO.
        const double parte = campo("VAL_TOTAL_NOTA_ITEM")->AsFloat() * 100 / TotalMercadoria / 100;
        const double base = E2(parte * baseNota);
        const double valor = E2(parte * valorNota);
        Itens->Edit();
        campo("BASE_ICMS_RETIDO_PF")->SetAsFloat(base);
        campo("VAL_ICMS_RETIDO_PF")->SetAsFloat(valor);
        campo("VAL_CUSTO_MEDIO")->SetAsFloat(campo("VAL_CUSTO_MEDIO")->AsFloat() + valor);
        Itens->Post();
        somaBase += base;
        somaValor += valor;
    }

    // A remainder is placed only when something was spread. If three equal rows sum to 99.99 of a
    // header value of 100, the 0.01 goes to the first row's value and also to its average cost.
    const double restoBase = somaBase > 0 ? R2(baseNota - somaBase) : 0;
    const double restoValor = somaValor > 0 ? R2(valorNota - somaValor) : 0;
    if (restoBase == 0 && restoValor == 0)
        return;
    reabre();
    Itens->First();
    // With no rows, there is nowhere to put the remainder.
    if (Itens->Eof())
        return;
    Itens->Edit();
    campo("BASE_ICMS_RETIDO_PF")->SetAsFloat(campo("BASE_ICMS_RETIDO_PF")->AsFloat() + restoBase);
    campo("VAL_ICMS_RETIDO_PF")->SetAsFloat(campo("VAL_ICMS_RETIDO_PF")->AsFloat() + restoValor);
    campo("VAL_CUSTO_MEDIO")->SetAsFloat(campo("VAL_CUSTO_MEDIO")->AsFloat() + restoValor);
    Itens->Post();
}
