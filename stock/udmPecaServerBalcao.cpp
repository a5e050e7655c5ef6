// The counter-sale archive of the parts server module: the counter lines of
// an attendance whose invoice was issued are copied to
// PEC_PECA_BALCAO_NFEMITIDA before the stock transaction deletes them, and
// archived lines of old invoices are purged. The pending-item arrival calls
// it for one item.
#include "stock/ComandoEstoque.h"
#include "stock/udmPecaServer.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/UAplicacao.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Conversions.h"
#include "server/ConsultaAberta.h"

namespace {

// The columns the archive copies, by name, in this order; both tables have
// every one of them with the same type.
const QString kColunasBalcao = QStringLiteral(
    "EMPRESA, REVENDA, USUARIO, ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM, QTDE_DISPONIVEL, "
    "QUANTIDADE, QTDE_ROMANEIO, VAL_DESCONTO, VAL_UNITARIO, BASE_ICMS_RETIDO, VAL_TOTAL, "
    "VALOR_ICMS_RETIDO, AUTORIZADO, SOMA_ICMS_RETIDO, COMPROMETIDO, ROMANEIO, SITUACAO, "
    "TIPO_VENDA, QTDE_COMPROMETIDA, CALCULA_IPI, VAL_IPI, BASE_IPI, TIPO_TRANSACAO, "
    "NRO_SOLICITA_CREDITO, VAL_CUSTO, VAL_DESPESAS, RENTABILIDADE, OPERACAO_ORIGINAL, "
    "SOLICITACAO, POLITICA, ALIQUOTA_IPI, VAL_ICMS_OPER_PROPRIA, PER_DESCONTO, VAL_FRETE, "
    "VAL_TAXA, USUARIO_EXPEDICAO, USUARIO_EXP_AUTO, QTD_EXPEDICAO, DTA_EXPEDICAO, MOTIVO, "
    "DTA_VALIDADE_ATENDIMENTO, NRO_ROMANEIO, VAL_UNITARIO_4CASAS, VAL_ICMS_COMO_DESCONTO, "
    "VAL_SEGURO, VAL_EMBALAGEM, VAL_ENCARGOS_FINANCEIROS, VAL_TOTAL_ORIGINAL, MOTIVO_VENDA, "
    "CALC_ICMS_RETIDO_SEM_SOMARNF, ORDEM_COMPRA_CLIENTE, VAL_DESCONTO_IRRF, VAL_BASE_PCC, "
    "VAL_PIS_ST, VAL_COFINS_ST, VAL_CSLL, CLIENTE_ATENDIMENTO, ITEM_ESTOQUE_PUB_PAF, "
    "COD_ITEM_PEDIDO_COMPRA, CONTATO_BOUTIQUE, VAL_RETENCAO_PIS, VAL_RETENCAO_COFINS, "
    "PEDIDO, CLIENTE_ARMAZEM, VAL_BASE_PIS_ST, VAL_BASE_COFINS_ST, DTA_EXPEDICAO_FIM, "
    "ICMS_DA_NF_ENTRADA, BASE_ICMS, VALOR_ICMS, ALIQUOTA_ICMS, VAL_ISENTO, VAL_OUTROS, "
    "BASE_ICMS_FSEE, VAL_ICMS_FRETE_SEGURO, VAL_ISENTO_FSEE, VAL_OUTROS_FSEE, "
    "ENCOMENDA_VENDA_FUTURA, CONTATO_NFSIMPLES_FAT_SAI, ATUALIZAR_PRECO, "
    "PRIORIDADE_ITEM_ORDEM, VAL_BC_FCP, ALIQ_ICMS_COMB_POBRE, VAL_ICMS_COMB_POBREZA, "
    "ORDEM_DEVOLUCAO, CUSTO_FIN, PERC_CUSTO_FIN, VAL_BCFCP_ST, ALIQ_FCP_ST, VAL_FCP_ST, "
    "VAL_CUSTO_MEDIO_TERCEIROS, PCT_MARGEM_LUCRO_ITEM, CODIGO_TRIBUTACAO, ALIQ_ICMS_RETIDO, "
    "CODFISCAL_OPERACAO, DEMANDA_CRIADA, RENTABILIDADE_GRUPO, ITEM_RECON, "
    "DTA_ENTREGA_PEDIDO_WMS, ESTRATEGIA_ENTREGA_WMS, TRANSPORTADORA_WMS, "
    "EMPRESA_REFERENCIAL_ARMAZ, REVENDA_REFERENCIAL_ARMAZ, NOTA_FISCAL_REFERENCIAL_ARMAZ, "
    "SERIE_REFERENCIAL_ARMAZ, TRANSACAO_REFERENCIAL_ARMAZ, CONTADOR_REFERENCIAL_ARMAZ, "
    "BASE_ICMS_ANTECIPADO, ALIQ_ICMS_ANTECIPADO_NF_ORIGEM, ALIQ_ICMS_ANTECIPADO_INTERNA, "
    "VAL_ICMS_ANTECIPADO, COND_BLOQUEIO_DESC, PERDESC_COND_BLOQUEADO, "
    "BASE_ICMSRET_ARECOLHER, VALOR_ICMSRET_ARECOLHER, DESCRICAO, EMPRESA_NOTA_FISCAL_E, "
    "REVENDA_NOTA_FISCAL_E, NUMERO_NOTA_FISCAL_E, SERIE_NOTA_FISCAL_E, TIPO_TRANSACAO_E, "
    "CONTADOR_E, ORDEM_ITEM_NF_E, NFE_CHAVE_ACESSO, CODTRIBUTACAO_ITEM_E, "
    "CODFISCAL_OPERACAO_E, BASE_DESCONTO_IRRF, PCT_IRRF, DESC_CATEGORIA_IRRF, INDTOT, "
    "BASE_CBSIBS, ALIQ_CBS, VAL_CBS, ALIQ_IBS_MUN, VAL_IBS_MUN, ALIQ_IBS_EST, VAL_IBS_EST, "
    "VAL_IBS_ISENTO, VAL_CBS_ISENTO, BASE_IS, ALIQ_IS, VAL_IS, CST_CBSIBS, CST_IS, "
    "COD_CLASSIF_CBSIBS, COD_CLASSIF_IS, REDALIQ_CBS, REDALIQ_IBS_MUN, REDALIQ_IBS_EST, "
    "MOTIVO_BLOQUEIO");

// Archived lines live this many days after their attendance's invoice.
constexpr int kDiasArquivoBalcao = 1440;

// Builds the shared where clause from integers, so the check and the copy select the same lines
// and need no quoting; for (1, 2, 40) it gives " where EMPRESA = 1   and REVENDA = 2   and
// ATENDE_BALCAO = 40", and callers append further "and" conditions after it.
QString FiltroBalcao(int Empresa, int Revenda, int AtendeBalcao)
{
    return QStringLiteral(" where EMPRESA = ") + QString::number(Empresa)
           + QStringLiteral("   and REVENDA = ") + QString::number(Revenda)
           + QStringLiteral("   and ATENDE_BALCAO = ") + QString::number(AtendeBalcao);
}

} // namespace

// Allows archiving only when the dealership's PEC_PARAMETRO row has CANCEL_NF_RET_PECAS_E_CONTATO
// set to "S" and the attendance still has at least one counter line; both look-ups run on the
// caller's dataset, one after the other.
bool TdmPecaServer::PermiteArquivarBalcao(TSQLDataSet *Dataset, int Empresa, int Revenda,
                                          int AtendeBalcao)
{
    // Stays false when the dealership has no parameter row, so a missing row means no archive.
    bool arquiva = false;
    LePrimeiraLinha(Dataset,
                    QStringLiteral("select CANCEL_NF_RET_PECAS_E_CONTATO   from PEC_PARAMETRO"
                                   "  where EMPRESA = ")
                        + QString::number(Empresa) + QStringLiteral("    and REVENDA = ")
                        + QString::number(Revenda),
                    [&arquiva](TSQLDataSet *q) {
                        // Trimmed first, so a padded "S " still turns archiving on.
                        arquiva = q->FieldByName(QStringLiteral("CANCEL_NF_RET_PECAS_E_CONTATO"))
                                      ->AsString()
                                      .trimmed()
                                  == QLatin1String("S");
                    });
    // With the parameter off, the counter lines are never read.
    if (!arquiva)
        return false;
    // The reader does nothing: only whether a first row exists matters, and that is the value
    // returned.
    return LePrimeiraLinha(Dataset,
                           QStringLiteral("select ITEM_ESTOQUE   from PEC_PECA_BALCAO")
                               + FiltroBalcao(Empresa, Revenda, AtendeBalcao),
                           [](TSQLDataSet *) {});
}

// Copies the attendance's counter lines to the archive table, then purges old archived lines; the
// caller deletes the counter lines afterwards, so this must run before that delete or there is
// nothing left to copy.
void TdmPecaServer::ArquivaPecasBalcaoNFEmitida(TSQLDataSet *Dataset, int Empresa, int Revenda,
                                                const QString &AtendeBalcao, int ItemEstoque)
{
    // The attendance is written as the integer it was read as: a text such as
    // "40 or 1=1" would otherwise archive the lines of every attendance.
    int atendimento = 0;
    // Text that is not an integer archives nothing and purges nothing, and the call returns
    // silently.
    if (!rtl::TryStrToInt(AtendeBalcao, atendimento))
        return;
    // Permission off or no counter lines: neither the copy nor the purge runs.
    if (!PermiteArquivarBalcao(Dataset, Empresa, Revenda, atendimento))
        return;

    // The same column list on both sides, so each selected value lands in the column of the same
    // name and position.
    QString comando = QStringLiteral("insert into PEC_PECA_BALCAO_NFEMITIDA (") + kColunasBalcao
                      + QStringLiteral(") select ") + kColunasBalcao
                      + QStringLiteral("   from PEC_PECA_BALCAO")
                      + FiltroBalcao(Empresa, Revenda, atendimento);
    // -1 copies every item of the attendance; any other value copies only that item's lines.
    if (ItemEstoque != -1)
        comando += QStringLiteral("   and ITEM_ESTOQUE = ") + QString::number(ItemEstoque);
    // Lines already archived for the same attendance are not checked for, so a second call with
    // the same lines inserts them again.
    ExecutaComandoEstoque(Dataset, comando);

    const TAplicacao &apl = SessaoEstoque();
    // The limit is the processing date less 1440 days; because the purge compares with a strict
    // "<", an invoice dated 1441 days back is purged and one dated exactly 1440 days back is kept.
    const QString limite = DataPSql(apl.BancoDados(), apl.DataProcessamento() - kDiasArquivoBalcao);
    // The purge covers every archived line of the company and dealership, not only this
    // attendance. A line goes when its attendance has a non-null contact invoice that is not
    // cancelled (STATUS <> 'C') and is older than the limit, so lines whose only invoice is
    // cancelled stay.
    ExecutaComandoEstoque(Dataset,
            QStringLiteral("delete from PEC_PECA_BALCAO_NFEMITIDA  where EMPRESA = ")
                + QString::number(Empresa) + QStringLiteral("    and REVENDA = ")
                + QString::number(Revenda)
                + QStringLiteral("    and exists (select 1 from FAT_MOVIMENTO_CAPA FMC"
                                 "                 where FMC.EMPRESA = PEC_PECA_BALCAO_NFEMITIDA.EMPRESA"
                                 "                   and FMC.REVENDA = PEC_PECA_BALCAO_NFEMITIDA.REVENDA"
                                 "                   and FMC.CONTATO = PEC_PECA_BALCAO_NFEMITIDA.ATENDE_BALCAO"
                                 "                   and FMC.CONTATO is not null"
                                 "                   and FMC.STATUS <> 'C'"
                                 "                   and FMC.DTA_DOCUMENTO < ")
                + limite + QStringLiteral(")"));
}
