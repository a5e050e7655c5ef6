// The financial integration's loaders: the invoice header, its payment
// conditions, the installment days of a condition and of a transfer policy's
// condition, each copied into its client dataset. They raise on a failing
// statement and never touch Erro: IntegraFinanceiro stops the run on their
// Boolean results.
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/UAplicacao.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"

#include <QMap>

namespace {

// The six columns that tie a line table (alias A) to the invoice MC.
QString ChaveNota(const QString &A)
{
    // The alias fills each %1. The leading and trailing spaces let the text follow "where" and be
    // followed by further "and" terms; A = "DL" gives " DL.EMPRESA = MC.EMPRESA and ... and
    // DL.CONTADOR = MC.CONTADOR ".
    return QStringLiteral(" %1.EMPRESA = MC.EMPRESA and %1.REVENDA = MC.REVENDA"
                          " and %1.NUMERO_NOTA_FISCAL = MC.NUMERO_NOTA_FISCAL"
                          " and %1.SERIE_NOTA_FISCAL = MC.SERIE_NOTA_FISCAL"
                          " and %1.TIPO_TRANSACAO = MC.TIPO_TRANSACAO"
                          " and %1.CONTADOR = MC.CONTADOR ")
        .arg(A);
}

// Builds "exists (select 1 from Tabela A where <key to MC> Restricao)". Restricao is appended as
// it is, so it must start with " and".
QString ExisteLinha(const QString &Tabela, const QString &A, const QString &Restricao = QString())
{
    return QStringLiteral("exists (select 1 from ") + Tabela + QLatin1Char(' ') + A +
           QStringLiteral(" where") + ChaveNota(A) + Restricao + QLatin1Char(')');
}

// A select-list item that is 'S' when the invoice has a row in Tabela and 'N' otherwise. It ends
// with a comma and a newline, so another column must follow it.
QString MarcaLinha(const QString &Tabela, const QString &A, const QString &Coluna)
{
    return QStringLiteral("       case when ") + ExisteLinha(Tabela, A) +
           QStringLiteral(" then 'S' else 'N' end as ") + Coluna + QStringLiteral(",\n");
}

// Keeps only items whose tax code is marked SUBSTITUICAO = 'S'. It names alias MI, so it fits only
// restrictions on FAT_MOVIMENTO_ITEM MI.
const QString kItemSubstituicao = QStringLiteral(
    " and exists (select 1 from GER_CODIGO_TRIBUTACAO GCT"
    " where GCT.EMPRESA = MI.EMPRESA and GCT.CODIGO_TRIBUTACAO = MI.CODTRIBUTACAO_ITEM"
    " and GCT.SUBSTITUICAO = 'S')");

// The line-kind restriction of the header by the first letter of Tipo.
QString RestricaoTipo(const QString &Tipo)
{
    // Only the first character after trimming counts, so "PX" acts as "P"; a blank Tipo adds no
    // restriction.
    const QString t = Tipo.trimmed();
    if (t.isEmpty())
        return QString();
    const QString item = QStringLiteral("FAT_MOVIMENTO_ITEM");
    QString condicao;
    // B selects items with TIPO_PEDIDO_RENAULT 490, and D the same items under tax substitution. S
    // and Z select any service line; P, N and T any item; V any vehicle line. Any other character,
    // lowercase letters included, falls to items under tax substitution.
    switch (t.at(0).toLatin1()) {
    case 'B':
        condicao = ExisteLinha(item, QStringLiteral("MI"), QStringLiteral(" and MI.TIPO_PEDIDO_RENAULT = 490"));
        break;
    case 'D':
        condicao = ExisteLinha(item, QStringLiteral("MI"),
                               QStringLiteral(" and MI.TIPO_PEDIDO_RENAULT = 490") + kItemSubstituicao);
        break;
    case 'S':
    case 'Z':
        condicao = ExisteLinha(QStringLiteral("FAT_MOVIMENTO_SERVICO"), QStringLiteral("MS"));
        break;
    case 'P':
    case 'N':
    case 'T':
        condicao = ExisteLinha(item, QStringLiteral("MI"));
        break;
    case 'V':
        condicao = ExisteLinha(QStringLiteral("FAT_MOVIMENTO_VEICULO"), QStringLiteral("MV"));
        break;
    default:
        condicao = ExisteLinha(item, QStringLiteral("MI"), kItemSubstituicao);
        break;
    }
    // Starts with "and" and ends with a newline because it is appended after the FATOPERACAO
    // condition of the header query.
    return QStringLiteral("   and ") + condicao + QLatin1Char('\n');
}

// The inner joins to client, transaction type and department mean a header missing any of them
// returns no row. The Tipo restriction likewise drops an invoice without lines of that kind.
QString SqlInformacaoNota(int Empresa, int Revenda, int FatOperacao, const QString &Tipo)
{
    // TOT_NOTA_FISCAL is the net total, with null parts taken as 0: 1000.00 with a 50.00 discount
    // and a null labour discount gives 950.00.
    QString sql = QStringLiteral(
        "select MC.OPERACAO, MC.DEPARTAMENTO, MC.CLIENTE, MC.CLIENTE_FATURAMENTO,\n"
        "       FC.NOME, FC.TIPO_COBRANCA, FC.FISJUR,\n"
        "       TT.TIPO, TT.SUBTIPO_TRANSACAO,\n"
        "       MC.DTA_ENTRADA_SAIDA, MC.DTA_DOCUMENTO, MC.USUARIO, MC.NUMERO_NOTA_FISCAL, MC.MODALIDADE,\n"
        "       GD.IDENTIFICACAO,\n"
        "       coalesce(MC.TOT_NOTA_FISCAL, 0) - coalesce(MC.VALDESCONTO, 0)"
        " - coalesce(MC.VALDESCONTO_MO, 0) as TOT_NOTA_FISCAL,\n"
        "       MC.DTA_CANCELAMENTO_NOTA, MC.FATOPERACAO_ORIGINAL, MC.CONTATO, MC.TIPO_OS, MC.PREVISAO,\n"
        "       MC.TOT_SERVICOS, MC.VAL_BASE_PCC, MC.VAL_CSLL, MC.VAL_ICMS_RETIDO,\n"
        "       MC.VAL_BASE_PIS_SUBTRIBUTA, MC.VAL_PIS_SUBST_TRIBUTARIA, MC.VAL_IMPOSTO_RENDA, MC.ORIGEM,\n"
        "       MC.VAL_BASE_COFINS_SUBTRIBUTA, MC.VAL_COFINS_SUBST_TRIBUTA,\n"
        "       MC.USADO_CR_EMPRESA, MC.USADO_CR_REVENDA, MC.USADO_CR_TITULO, MC.USADO_CR_DUPLICATA,\n"
        "       MC.USADO_CR_CLIENTE, MC.USADO_CR_TIPO,\n"
        "       MC.FATOPERACAO, MC.REVENDA_COMPROMISSO, MC.VAL_ICMS_PARTIL_UF_REM,"
        " MC.VAL_ICMS_PARTIL_UF_DEST, MC.VAL_FCP_ST, MC.VAL_FCP_ST_ARECOLHER,\n"
        "       MC.VEIPAGTO_EMPRESA, MC.VEIPAGTO_REVENDA, MC.VEIPAGTO_PROPOSTA,"
        " MC.VEIPAGTO_NEGOCIACAO, MC.VEIPAGTO_NUMERO_PAGAMENTO,\n"
        // An attendance may hold several workshop orders: the lowest stands
        // for them, where a plain sub-select would fail on the second row.
        "       (select min(OS.NRO_OS) from OFI_ORDEM_SERVICO OS where OS.EMPRESA = MC.EMPRESA"
        " and OS.REVENDA = MC.REVENDA and OS.CONTATO = MC.CONTATO) as NRO_OS,\n");
    // Three 'S'/'N' columns telling whether the invoice has part, service and vehicle lines. Each
    // uses its own alias, so it does not clash with MC.
    sql += MarcaLinha(QStringLiteral("FAT_MOVIMENTO_ITEM"), QStringLiteral("XI"), QStringLiteral("NOTA_PECAS"));
    sql += MarcaLinha(QStringLiteral("FAT_MOVIMENTO_SERVICO"), QStringLiteral("XS"), QStringLiteral("NOTA_SERVICOS"));
    sql += MarcaLinha(QStringLiteral("FAT_MOVIMENTO_VEICULO"), QStringLiteral("XV"), QStringLiteral("NOTA_VEICULO"));
    // max() keeps each sub-select to one value when several rows match, as the lowest-order
    // sub-select above does with min().
    sql += QStringLiteral(
        "       (select max(DA.SOLICITACAO_SERVICO) from FAT_DADO_ADICIONAL DA where DA.EMPRESA = MC.EMPRESA"
        " and DA.REVENDA = MC.REVENDA and DA.CONTATO = MC.CONTATO) as SOLICITACAO_SERVICO,\n"
        "       (select max(DL.DESCRICAO) from FAT_MOVIMENTO_DESC_LIVRE DL where") +
           ChaveNota(QStringLiteral("DL")) + QStringLiteral(") as DESCRICAO_DESPESA,\n"
        "       (select max(DL.HISTORICO_FATURA) from FAT_MOVIMENTO_DESC_LIVRE DL where") +
           ChaveNota(QStringLiteral("DL")) + QStringLiteral(") as HISTORICO_FATURA,\n"
        "       MC.CHASSI, MC.NUMERO_DAV\n"
        "  from FAT_MOVIMENTO_CAPA MC\n"
        "  join FAT_CLIENTE FC on FC.CLIENTE = MC.CLIENTE\n"
        "  join FAT_TIPO_TRANSACAO TT on TT.TIPO_TRANSACAO = MC.TIPO_TRANSACAO\n"
        "  join GER_DEPARTAMENTO GD on GD.EMPRESA = MC.EMPRESA and GD.REVENDA = MC.REVENDA"
        " and GD.DEPARTAMENTO = MC.DEPARTAMENTO\n"
        " where MC.EMPRESA = ") + rtl::IntToStr(Empresa) +
           QStringLiteral("\n   and MC.REVENDA = ") + rtl::IntToStr(Revenda) +
           QStringLiteral("\n   and MC.FATOPERACAO = ") + rtl::IntToStr(FatOperacao) + QLatin1Char('\n');
    // The kind restriction comes last, after the FATOPERACAO line it extends.
    sql += RestricaoTipo(Tipo);
    return sql;
}

// The selected columns of the conditions query, in their order. Grouped:
// the amounts summed, the lowest counter, and neither TIPO_CARTAO nor
// DEVOLUCAO_AUTOMATICA_CARTAO.
struct TColunaCondicao
{
    const char *Expressao;
    const char *Nome;
    // Set only for the two card columns. Both UNION halves skip them, so the grouped and advance
    // blocks keep the same number of columns.
    bool SoSimples;
};
// The order here is the select order. The grouped query's ORDER BY numbers are derived from it, so
// inserting a column shifts them without further edits.
constexpr TColunaCondicao kColunasCondicao[] = {
    {"OC.CONDICAO", "CONDICAO", false},
    {"OC.VAL_OPERACAO_CONDICAO", "VAL_OPERACAO_CONDICAO", false},
    {"OC.VAL_ISS_RETIDO", "VAL_ISS_RETIDO", false},
    {"OC.CONTADOR", "CONTADOR", false},
    {"CP.TIPO_PAGTO", "TIPO_PAGTO", false},
    {"CP.TIPO_CARTAO", "TIPO_CARTAO", true},
    {"OC.BANCO", "BANCO", false},
    {"OC.NUMERO_PARCELAS_CARTAO", "NUMERO_PARCELAS_CARTAO", false},
    {"OC.NUMERO_LOTE_CARTAO", "NUMERO_LOTE_CARTAO", false},
    {"OC.NUMERO_NSU", "NUMERO_NSU", false},
    {"OC.NUMERO_AUTORIZACAO_CARTAO", "NUMERO_AUTORIZACAO_CARTAO", false},
    {"OC.TAXA_ADMINISTRADORA", "TAXA_ADMINISTRADORA", false},
    {"OC.DTA_VENCIMENTO_CHEQUE", "DTA_VENCIMENTO_CHEQUE", false},
    {"OC.NUMERO_CHEQUE", "NUMERO_CHEQUE", false},
    {"OC.NRO_BANCO_CHEQUE", "NRO_BANCO_CHEQUE", false},
    {"OC.AGENCIA_CHEQUE", "AGENCIA_CHEQUE", false},
    {"OC.PROPRIETARIO_CHEQUE", "PROPRIETARIO_CHEQUE", false},
    {"OC.CONTA_CORRENTE_CHEQUE", "CONTA_CORRENTE_CHEQUE", false},
    {"OC.CODIGO_CMC7_CHEQUE", "CODIGO_CMC7_CHEQUE", false},
    {"OC.UF_COMPENSACAO", "UF_COMPENSACAO", false},
    {"OC.PRACA_COMPENSACAO", "PRACA_COMPENSACAO", false},
    {"OC.CAIXA", "CAIXA", false},
    {"OC.REVENDA_ORIGEM", "REVENDA_ORIGEM", false},
    {"OC.ORIGEM", "ORIGEM", false},
    {"OC.CONTRA_APRESENTACAO", "CONTRA_APRESENTACAO", false},
    {"OC.IDENTIFICACAO", "IDENTIFICACAO", false},
    {"OC.DES_PAGAMENTO", "DES_PAGAMENTO", false},
    {"OC.NRO_PAC", "NRO_PAC", false},
    {"OC.CLIENTE_TITULO", "CLIENTE_TITULO", false},
    {"OC.SIGLA_IDENTIFICADORA", "SIGLA_IDENTIFICADORA", false},
    {"OC.NUMERO_PAGAMENTO", "NUMERO_PAGAMENTO", false},
    {"OC.EMPRESA", "EMPRESA", false},
    {"OC.REVENDA", "REVENDA", false},
    {"OC.OPERACAO", "OPERACAO", false},
    {"OC.FAT_NUMCONDICAO", "FAT_NUMCONDICAO", false},
    {"PA.DESCONTAR_TAXA_ADMIN_PAGTO", "DESCONTAR_TAXA_ADMIN_PAGTO", false},
    {"PA.DESCONTAR_TAXA_ADMIN_PAGTO_TR", "DESCONTAR_TAXA_ADMIN_PAGTO_TR", false},
    {"PA.INT_CONTABIL_DEV", "INT_CONTABIL_DEV", false},
    {"PA.DESCONTA_ISS_1A_PARCELA", "DESCONTA_ISS_1A_PARCELA", false},
    {"CP.DEVOLUCAO_AUTOMATICA", "DEVOLUCAO_AUTOMATICA", false},
    {"CP.DEVOLUCAO_AUTOMATICA_CARTAO", "DEVOLUCAO_AUTOMATICA_CARTAO", true},
    {"CP.DES_CONDICAO", "DES_CONDICAO", false},
    {"CP.DTA_BASE_PAGAMENTO", "DTA_BASE_PAGAMENTO", false},
    {"CP.UTILIZA_TAXA_ACESSORIOS", "UTILIZA_TAXA_ACESSORIOS", false},
    {"CP.FINAME", "FINAME", false},
    {"CP.NRO_DIAS_CONDICAO_FINAME", "NRO_DIAS_CONDICAO_FINAME", false},
    {"CP.CONDICAO_ESPECIAL", "CONDICAO_ESPECIAL", false},
    {"CP.QTDE_PARCELAS_ESPECIAL", "QTDE_PARCELAS_ESPECIAL", false},
    {"CP.DIA_ESPECIFICO_ESPEC", "DIA_ESPECIFICO_ESPEC", false},
    {"CP.INTERV_DIAS_ESPECIAL", "INTERV_DIAS_ESPECIAL", false},
    {"CP.DIA_SEMANA_ESPECIAL", "DIA_SEMANA_ESPECIAL", false},
    {"CP.CARENCIA_ESPECIAL", "CARENCIA_ESPECIAL", false},
    {"CP.DESCONSIDERA_VENCTO_FERFIMSEM", "DESCONSIDERA_VENCTO_FERFIMSEM", false},
};

// Simples is the plain list; Agrupado and Adiantamento are the two halves of the grouped UNION.
enum class TBlocoCondicoes { Simples, Agrupado, Adiantamento };

// One SELECT of the conditions: its columns, REINTEGRACAO_SEPARADA last.
// Agrupamento receives the grouped block's GROUP BY columns, Posicoes the
// position (from 1) of each column by name.
QString SelecaoCondicoes(TBlocoCondicoes Bloco, QStringList *Agrupamento,
                         QMap<QString, int> *Posicoes)
{
    QStringList colunas;
    for (const TColunaCondicao &c : kColunasCondicao) {
        if (c.SoSimples && Bloco != TBlocoCondicoes::Simples)
            continue;
        const QString nome = QString::fromLatin1(c.Nome);
        const QString expr = QString::fromLatin1(c.Expressao);
        QString coluna = expr;
        // In the grouped block, the two amounts are summed, CONTADOR takes its minimum, and every
        // other column is grouped on by its bare expression.
        if (Bloco == TBlocoCondicoes::Agrupado) {
            if (nome == QLatin1String("VAL_OPERACAO_CONDICAO") || nome == QLatin1String("VAL_ISS_RETIDO"))
                coluna = QStringLiteral("sum(") + expr + QStringLiteral(") as ") + nome;
            else if (nome == QLatin1String("CONTADOR"))
                coluna = QStringLiteral("min(") + expr + QStringLiteral(") as ") + nome;
            else if (Agrupamento)
                *Agrupamento << expr;
        } else if (Bloco == TBlocoCondicoes::Adiantamento && nome == QLatin1String("CONTADOR")) {
            // Advance rows are not grouped and carry a null CONTADOR, cast so the column's type
            // lines up with min(CONTADOR) in the other half.
            coluna = QStringLiteral("cast(null as integer) as CONTADOR");
        }
        colunas << coluna;
        // The position is the list size after the append, counted from 1: CONDICAO is 1 and
        // VAL_OPERACAO_CONDICAO is 2.
        if (Posicoes)
            Posicoes->insert(nome, colunas.size());
    }
    // Not recorded in Posicoes. Only the plain form gives 'N'; both halves of the grouped form
    // give 'S'.
    colunas << (Bloco == TBlocoCondicoes::Simples ? QStringLiteral("'N' as REINTEGRACAO_SEPARADA")
                                                  : QStringLiteral("'S' as REINTEGRACAO_SEPARADA"));
    return QStringLiteral("select ") + colunas.join(QStringLiteral(",\n       "));
}

QString OrigemCondicoes(int Empresa, int Revenda, int FatOperacao)
{
    // Because of the inner joins, a condition without its payment-condition row, or without
    // finance parameters for the company and dealership, is not loaded. The text ends without a
    // newline; callers add "\n   and ..." terms.
    return QStringLiteral("\n  from FAT_OPERACAO_CONDICAO OC\n"
                          "  join FAT_CONDICAO_PAGAMENTO CP on CP.EMPRESA = OC.EMPRESA and CP.CONDICAO = OC.CONDICAO\n"
                          "  join FIN_PARAMETRO PA on PA.EMPRESA = OC.EMPRESA and PA.REVENDA = OC.REVENDA\n"
                          " where OC.EMPRESA = ") +
           rtl::IntToStr(Empresa) + QStringLiteral("\n   and OC.REVENDA = ") + rtl::IntToStr(Revenda) +
           QStringLiteral("\n   and OC.OPERACAO = ") + rtl::IntToStr(FatOperacao);
}

// Grouped form: the summed non-advance conditions, then the advances one by
// one, in the plain form's order (DTA_VENCIMENTO_CHEQUE, FAT_NUMCONDICAO,
// CONDICAO, CONTADOR) given by column position, the only order a UNION
// takes. The order decides the installment numbers of the titles.
QString SqlCondicoesAgrupadas(int Empresa, int Revenda, int FatOperacao)
{
    QStringList agrupamento;
    QMap<QString, int> posicoes;
    const QString origem = OrigemCondicoes(Empresa, Revenda, FatOperacao);
    // The selection fills the GROUP BY list: built first, on its own.
    QString sql = SelecaoCondicoes(TBlocoCondicoes::Agrupado, &agrupamento, &posicoes);
    // coalesce lets a condition with a null TIPO_PAGTO into the summed half, while the advance
    // half's plain equality leaves it out, so no row falls into both.
    sql += origem + QStringLiteral("\n   and coalesce(CP.TIPO_PAGTO, ' ') <> 'AD'\n group by ") +
           agrupamento.join(QStringLiteral(", "));
    sql += QStringLiteral("\nunion all\n") + SelecaoCondicoes(TBlocoCondicoes::Adiantamento, nullptr, nullptr) +
           origem + QStringLiteral("\n   and CP.TIPO_PAGTO = 'AD'");
    QStringList ordem;
    // With the card column skipped, these are positions 12, 34, 1 and 4 of the grouped block,
    // giving "order by 12, 34, 1, 4".
    for (const char *nome : {"DTA_VENCIMENTO_CHEQUE", "FAT_NUMCONDICAO", "CONDICAO", "CONTADOR"})
        ordem << QString::number(posicoes.value(QString::fromLatin1(nome)));
    return sql + QStringLiteral("\n order by ") + ordem.join(QStringLiteral(", "));
}

// Plain form: one row per condition, optionally limited to one OC.TIPO_OPERACAO, which is quoted
// through QuotedStr.
QString SqlCondicoesSimples(int Empresa, int Revenda, int FatOperacao, const QString &Filtro)
{
    QString sql = SelecaoCondicoes(TBlocoCondicoes::Simples, nullptr, nullptr) +
                  OrigemCondicoes(Empresa, Revenda, FatOperacao);
    if (!Filtro.isEmpty())
        sql += QStringLiteral("\n   and OC.TIPO_OPERACAO = ") + rtl::QuotedStr(Filtro);
    return sql + QStringLiteral(
                     "\n order by OC.DTA_VENCIMENTO_CHEQUE, OC.FAT_NUMCONDICAO, OC.CONDICAO, OC.CONTADOR");
}

// A non-null text of a look-up row replaces the value it stands for.
void Substitui(TConsultaAberta &c, const char *Coluna, QString &Valor)
{
    // A null column leaves the default already in Valor, such as the 'N' the callers set.
    if (!c.Campo(Coluna)->IsNull())
        Valor = c.Texto(Coluna);
}

} // namespace

// Loads the header into cdsInformacaoNota, sets the three tax-incidence flags, and returns whether
// a header row was found.
bool TdmIntegracaoFinanceiraServer::CarregaInformacaoNota(int Empresa, int Revenda, int FatOperacao,
                                                          const QString &Tipo)
{
    sdsInformacaoNota->Close();
    sdsInformacaoNota->SetCommandText(SqlInformacaoNota(Empresa, Revenda, FatOperacao, Tipo));
    CopiaParaClientDataSet(sdsInformacaoNota, cdsInformacaoNota);
    const bool achou = !cdsInformacaoNota->IsEmpty();

    // Reset on every call, even when no header is found, so flags from a previous invoice never
    // carry over. Only a juridical client with a FAT_PESSOA_JURIDICA row can change them, column
    // by column.
    incide_pis_st = QStringLiteral("N");
    incide_cofins_st = QStringLiteral("N");
    incide_csll = QStringLiteral("N");
    if (achou && cdsInformacaoNota->FieldByName(QStringLiteral("FISJUR"))->AsString().trimmed()
                     == QLatin1String("J")) {
        TConsultaAberta pj(sdsAuxiliar,
                           QStringLiteral("select INCIDE_PIS_ST, INCIDE_COFINS_ST, INCIDE_CSLL"
                                          " from FAT_PESSOA_JURIDICA where CLIENTE = ") +
                               rtl::IntToStr(cdsInformacaoNota->FieldByName(QStringLiteral("CLIENTE"))->AsInteger()));
        if (!pj.Vazia()) {
            Substitui(pj, "INCIDE_PIS_ST", incide_pis_st);
            Substitui(pj, "INCIDE_COFINS_ST", incide_cofins_st);
            Substitui(pj, "INCIDE_CSLL", incide_csll);
        }
    }
    return achou;
}

// Loads cdsCondicoesNota in grouped or plain form, stores the title-separation choice in
// sPvTituloSeparado, and returns whether any condition row came back. It reads header fields from
// cdsInformacaoNota, so CarregaInformacaoNota must have loaded it first.
bool TdmIntegracaoFinanceiraServer::CarregaCondicoesNota(int Empresa, int Revenda, int FatOperacao,
                                                         const QString &Tipo)
{
    const QString tipo = Tipo.trimmed();
    // 1. Operation-type filter.
    QString filtro;
    // B filters on N, D on T, and V on nothing; any other value filters on itself, untrimmed. So
    // "S" filters on "S", and a blank Tipo gives a blank filter.
    if (tipo == QLatin1String("B"))
        filtro = QStringLiteral("N");
    else if (tipo == QLatin1String("D"))
        filtro = QStringLiteral("T");
    else if (tipo != QLatin1String("V"))
        filtro = Tipo;

    TField *tipoOSCampo = cdsInformacaoNota->FieldByName(QStringLiteral("TIPO_OS"));
    // A trimmed TIPO_OS of "G" marks a warranty order, which the single-title rules below check.
    const bool garantia = tipoOSCampo->AsString().trimmed() == QLatin1String("G");

    // 2. Separate titles for parts and services: the finance parameters,
    // then, unless they separate, the client (the billing client of a
    // Toyota dealer's warranty order).
    QString separado = QStringLiteral("N");
    QString unicoGarantia = QStringLiteral("N");
    {
        TConsultaAberta p(sdsAuxiliar,
                          QStringLiteral("select TITULO_PECA_SERVICO_SEPARADO, TITULO_UNICO_OS_GARANTIA"
                                         " from FIN_PARAMETRO where EMPRESA = ") +
                              rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda));
        if (!p.Vazia()) {
            Substitui(p, "TITULO_PECA_SERVICO_SEPARADO", separado);
            Substitui(p, "TITULO_UNICO_OS_GARANTIA", unicoGarantia);
        }
    }
    // The single-title rule for warranty orders overrides separation: both flags at 'S' on a "G"
    // order give 'N'.
    if (separado == QLatin1String("S") && unicoGarantia == QLatin1String("S") && garantia)
        separado = QStringLiteral("N");
    if (separado == QLatin1String("N")) {
        TField *faturamento = cdsInformacaoNota->FieldByName(QStringLiteral("CLIENTE_FATURAMENTO"));
        int cliente = cdsInformacaoNota->FieldByName(QStringLiteral("CLIENTE"))->AsInteger();
        if (Aplicacao && Aplicacao->Marca() == QLatin1String("TOYO") && garantia
            && !faturamento->IsNull() && !faturamento->AsString().trimmed().isEmpty())
            cliente = faturamento->AsInteger();
        TConsultaAberta c(sdsAuxiliar,
                          QStringLiteral("select SEPARA_TITULO, TITULO_UNICO_OS_GARANTIA"
                                         " from FAT_CLIENTE where CLIENTE = ") +
                              rtl::IntToStr(cliente));
        if (!c.Vazia()) {
            Substitui(c, "SEPARA_TITULO", separado);
            Substitui(c, "TITULO_UNICO_OS_GARANTIA", unicoGarantia);
        }
        // unicoGarantia may still hold the parameters' value here when the client's column is
        // null.
        if (separado == QLatin1String("S") && unicoGarantia == QLatin1String("S") && garantia)
            separado = QStringLiteral("N");
    }
    // Stored on every call, whichever source decided it.
    sPvTituloSeparado = separado;

    // 3. Operation types present.
    QStringList tiposOperacao;
    {
        // The query has no ORDER BY, so which type comes first (the only one used below) depends
        // on the order the database returns. Duplicates are kept.
        TConsultaAberta t(sdsAuxiliar,
                          QStringLiteral("select TIPO_OPERACAO from FAT_OPERACAO_CONDICAO where EMPRESA = ") +
                              rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                              QStringLiteral(" and OPERACAO = ") + rtl::IntToStr(FatOperacao) +
                              QStringLiteral(" and TIPO_OPERACAO is not null"));
        for (sdsAuxiliar->First(); !sdsAuxiliar->Eof(); sdsAuxiliar->Next())
            tiposOperacao << t.Texto("TIPO_OPERACAO");
    }
    const bool saida = cdsInformacaoNota->FieldByName(QStringLiteral("TIPO"))->AsString().trimmed()
                       == QLatin1String("S");

    // 4./5. Grouped or plain form.
    QString sql;
    // Grouped only for an outgoing invoice outside the front of till, with no filter, no
    // separation and at least one operation type. Tipo "V" can group; Tipo "P" cannot, since it
    // filters on "P".
    if (!bPvEhFrenteCaixa && filtro.trimmed().isEmpty() && separado == QLatin1String("N")
        && !tiposOperacao.isEmpty() && saida) {
        sql = SqlCondicoesAgrupadas(Empresa, Revenda, FatOperacao);
    } else {
        // On an outgoing "N" invoice, the filter "N" gives way to the first operation type when
        // that type is neither blank nor "N"; a first type of "T" filters on "T".
        if (!bPvEhFrenteCaixa && !tiposOperacao.isEmpty() && saida && tipo == QLatin1String("N")
            && !tiposOperacao.first().isEmpty() && tiposOperacao.first() != QLatin1String("N"))
            filtro = tiposOperacao.first();
        // The filter applies only when both the trimmed Tipo and the filter are non-blank.
        const bool filtra = !tipo.isEmpty() && !filtro.trimmed().isEmpty();
        sql = SqlCondicoesSimples(Empresa, Revenda, FatOperacao, filtra ? filtro : QString());
    }
    sdsCondicoesNota->Close();
    sdsCondicoesNota->SetCommandText(sql);
    CopiaParaClientDataSet(sdsCondicoesNota, cdsCondicoesNota);
    return !cdsCondicoesNota->IsEmpty();
}

// Loads the installment days of the condition in the current cdsCondicoesNota row, so the caller
// must position that row first. The source depends on bClienteEspecial.
void TdmIntegracaoFinanceiraServer::CarregaCondicaoDias(int Empresa)
{
    const QString condicao = rtl::IntToStr(cdsCondicoesNota->FieldByName(QStringLiteral("CONDICAO"))->AsInteger());
    QString sql;
    // For a special client, the days grow by the condition's interval from the first installment:
    // an interval of 30 gives 0, 30 and 60 days for installments 1, 2 and 3.
    if (bClienteEspecial) {
        // Installments written in PARCELA order: the order decides which
        // title is the first and which takes the remainder.
        sql = QStringLiteral("select PE.PARCELA, CP.INTERV_DIAS_ESPECIAL,"
                             " CP.INTERV_DIAS_ESPECIAL * (PE.PARCELA - 1) as QUANTIDADE_DIAS,"
                             " PE.PER_AMORT_ESPECIAL as PERAMORTIZA"
                             " from FAT_PARCELAS_PAGTO_ESPECIAL PE"
                             " join FAT_CONDICAO_PAGAMENTO CP on CP.EMPRESA = PE.EMPRESA"
                             " and CP.CONDICAO = PE.CONDICAO"
                             " where PE.EMPRESA = ") +
              rtl::IntToStr(Empresa) + QStringLiteral(" and PE.CONDICAO = ") + condicao +
              QStringLiteral(" order by PE.PARCELA");
    } else {
        // Ordinary conditions are read in day order.
        sql = QStringLiteral("select QUANTIDADE_DIAS, PERAMORTIZA from FAT_CONDICAO_DIAS where EMPRESA = ") +
              rtl::IntToStr(Empresa) + QStringLiteral(" and CONDICAO = ") + condicao +
              QStringLiteral(" order by QUANTIDADE_DIAS");
    }
    sdsCondicaoDias->Close();
    sdsCondicaoDias->SetCommandText(sql);
    CopiaParaClientDataSet(sdsCondicaoDias, cdsCondicaoDias);
    // The one-installment fallback is only for special clients; an ordinary condition without days
    // leaves the dataset empty.
    if (bClienteEspecial && cdsCondicaoDias->IsEmpty()) {
        // One installment, due at the base date, for the whole amount.
        cdsCondicaoDias->Append();
        // Values are written as strings and converted by each field.
        cdsCondicaoDias->FieldByName(QStringLiteral("PARCELA"))->SetAsString(QStringLiteral("1"));
        cdsCondicaoDias->FieldByName(QStringLiteral("INTERV_DIAS_ESPECIAL"))->SetAsString(QStringLiteral("0"));
        cdsCondicaoDias->FieldByName(QStringLiteral("QUANTIDADE_DIAS"))->SetAsString(QStringLiteral("0"));
        cdsCondicaoDias->FieldByName(QStringLiteral("PERAMORTIZA"))->SetAsString(QStringLiteral("100"));
        cdsCondicaoDias->Post();
        // Repositioned on the first, and only, record after the Post.
        cdsCondicaoDias->First();
    }
}

// The same days query for the transfer policy's condition iPvCondicaoPolitica, which must be set
// before the call. There is no fallback when that condition has no rows.
void TdmIntegracaoFinanceiraServer::CarregaCondicaoDiasPolitica(int Empresa)
{
    sdsCondicaoDiasPolitica->Close();
    sdsCondicaoDiasPolitica->SetCommandText(
        QStringLiteral("select QUANTIDADE_DIAS, PERAMORTIZA from FAT_CONDICAO_DIAS where EMPRESA = ") +
        rtl::IntToStr(Empresa) + QStringLiteral(" and CONDICAO = ") + rtl::IntToStr(iPvCondicaoPolitica) +
        QStringLiteral(" order by QUANTIDADE_DIAS"));
    CopiaParaClientDataSet(sdsCondicaoDiasPolitica, cdsCondicaoDiasPolitica);
}
