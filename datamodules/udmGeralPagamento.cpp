// TdmGeral: the checks that screens run before they let a document go on:
// how much of an attendance is paid through the card-terminal conditions and
// whether those payments are settled through QR-code payment items, card
// references, the transaction map between dealerships, open storage lines of
// an item, the minimum work time of a warranty service, the days a
// reconditioned part may stay with the customer, the discount bar of a
// customer and the connected-vehicle service. None writes to the database.
//
// Integers are written into the statements as digits and texts through
// rtl::QuotedStr.
#include "datamodules/udmGeral.h"

#include "framework/UAplicacao.h"
#include "framework/UAplicacaoWeb.h"
#include "framework/udmConexao.h"
#include "platform/data/DBClient.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"

#include <cmath>

namespace {

// The payment rows of the attendance ("B", origin 'P') that are card-terminal
// conditions of a dealership using the terminal, or card references. With
// comContador the row's counter is selected too (to reach its titles).
QString CondicoesConnectAtendimento(int e, int r, int c, bool comContador)
{
    // Builds a sub-select that sums nothing itself. A payment row passes when its dealership uses
    // the terminal and its condition is that dealership's credit or debit terminal condition, or
    // when its condition has a card reference. The distinct keeps a payment row once when the
    // card-reference join matches it several times. Two payment rows equal in every selected
    // column also fold into one. The multi-argument arg fills %1 to %4 in a single pass.
    return QStringLiteral(
               "select distinct OFP.EMPRESA, OFP.REVENDA, OFP.CONTATO, OFP.ORIGEM, OFP.CONDICAO, OFP.NRO_DIAS, "
               "OFP.ORDEM, OFP.VALOR%1 "
               "  from OFI_FORMA_PAGAMENTO OFP "
               "  left join GER_REVENDA GR on GR.EMPRESA = OFP.EMPRESA and GR.REVENDA = OFP.REVENDA "
               "        and COALESCE(GR.USA_POSCONECT, 'N') = 'S' "
               "        and (OFP.CONDICAO = GR.CONDICAO_PAGCRE_POSCONECT or OFP.CONDICAO = GR.CONDICAO_PAGDEB_POSCONECT) "
               "  left join FIN_REF_PAGTO_CARTAO FRPC on FRPC.EMPRESA = OFP.EMPRESA and FRPC.REVENDA = OFP.REVENDA "
               "        and FRPC.CONDICAO = OFP.CONDICAO "
               " where OFP.EMPRESA = %2 and OFP.REVENDA = %3 and OFP.CONTATO = %4 and OFP.ORIGEM = 'P' "
               "   and (GR.EMPRESA is not null or FRPC.EMPRESA is not null)")
        .arg(comContador ? QStringLiteral(", OFP.CONTADOR") : QString(), rtl::IntToStr(e), rtl::IntToStr(r), rtl::IntToStr(c));
}

// The same for the service order's payment rows ("O", origin 'G'); filtroOS
// selects the order.
QString CondicoesConnectOS(int e, int r, const QString &filtroOS, const QString &tipoServicoOS)
{
    // Same test as the attendance variant, on the order's payment table. filtroOS goes in unquoted
    // as a ready SQL condition, so the callers shown pass either "OFPO.NRO_OS = n" or the IN
    // sub-select from OSDoContato. The service-order type is quoted.
    return QStringLiteral(
               "select distinct OFPO.EMPRESA, OFPO.REVENDA, OFPO.NRO_OS, OFPO.TIPO_SERVICO_OS, OFPO.ORIGEM, "
               "OFPO.CONDICAO, OFPO.NRO_DIAS, OFPO.VALOR "
               "  from OFI_FORMA_PAGAMENTO_OS OFPO "
               "  left join GER_REVENDA GR on GR.EMPRESA = OFPO.EMPRESA and GR.REVENDA = OFPO.REVENDA "
               "        and COALESCE(GR.USA_POSCONECT, 'N') = 'S' "
               "        and (OFPO.CONDICAO = GR.CONDICAO_PAGCRE_POSCONECT or OFPO.CONDICAO = GR.CONDICAO_PAGDEB_POSCONECT) "
               "  left join FIN_REF_PAGTO_CARTAO FRPC on FRPC.EMPRESA = OFPO.EMPRESA and FRPC.REVENDA = OFPO.REVENDA "
               "        and FRPC.CONDICAO = OFPO.CONDICAO "
               " where OFPO.EMPRESA = %1 and OFPO.REVENDA = %2 and %3 and OFPO.ORIGEM = 'G' "
               "   and OFPO.TIPO_SERVICO_OS = %4 "
               "   and (GR.EMPRESA is not null or FRPC.EMPRESA is not null)")
        .arg(rtl::IntToStr(e), rtl::IntToStr(r), filtroOS, rtl::QuotedStr(tipoServicoOS));
}

// The orders of the attendance. A contact may hold more than one order, so
// the orders are matched with IN (an "=" with a sub-select fails then).
QString OSDoContato(const QString &alias, int c)
{
    // Every %1 becomes the alias, so with "OFPO" the sub-select ties the order's company and
    // dealership to the outer row and only the contact is a literal.
    return QStringLiteral("%1.NRO_OS in (select OOS.NRO_OS from OFI_ORDEM_SERVICO OOS "
                          "where OOS.EMPRESA = %1.EMPRESA and OOS.REVENDA = %1.REVENDA and OOS.CONTATO = %2)")
        .arg(alias, rtl::IntToStr(c));
}

// The first column of the first row as a number; a failed query raises with
// the connection's message (a failure is never an amount).
double ValorConsulta(const QString &sql)
{
    // Holds the dataset RetornaDataset hands back; it is freed when the function returns or
    // throws.
    std::unique_ptr<TClientDataSet> cds;
    // Turning a failure into an exception keeps callers from reading a failed sum as zero.
    if (!dmConexao->RetornaDataset(cds, sql))
        throw rtl::Exception(dmConexao->GetMensagemErro());
    // A sum over no rows comes back as one row holding null, so both the empty case and the null
    // case give 0.
    if (cds->IsEmpty() || cds->Fields().Fields(0)->IsNull())
        return 0;
    return cds->Fields().Fields(0)->AsFloat();
}

// Appended after the joins in CondicoesPosConnectPagamentoCompleto, so this where filters the
// joined rows. A terminal or card payment row survives when it has no title, no QR payment item,
// or an item whose status is not 3 or 5. Those two statuses are the only ones treated as settled
// here.
const QString kQrLiquidado = QStringLiteral(
    "  left join FAT_PAGTO_QRKOVRA_ITEM FPI on FPI.EMPRESA = FMT.EMP_QRKOVRA and FPI.REVENDA = FMT.REV_QRKOVRA "
    "        and FPI.CONTATO = FMT.CONTATO_QRKOVRA and FPI.SEQUENCIA = FMT.SEQUENCIA_QRKOVRA "
    " where FPI.STATUS is null or FPI.STATUS not in (3, 5)");

} // namespace

// Sums the payment rows that are neither terminal conditions nor card references. Unlike
// CondicoesConnectAtendimento, it ignores USA_POSCONECT, and the inner join drops rows whose
// dealership has no GER_REVENDA row. A null in either terminal condition column makes the <>
// unknown, so that dealership's rows add nothing. The last parameter is unused.
double TdmGeral::ValorCondicoesNaoSaoCondicoesConnect(int pEmpresa, int pRevenda, int pContato,
                                                      const QString &pTipoAtendimento,
                                                      const QString & /*pTiposervicoOS*/)
{
    QString sql;
    // "B": the payment rows of the attendance itself, keyed by contact.
    if (pTipoAtendimento == QLatin1String("B")) {
        sql = QStringLiteral(
                  "select sum(OFP.VALOR) VALOR "
                  "  from OFI_FORMA_PAGAMENTO OFP "
                  " inner join GER_REVENDA GR on GR.EMPRESA = OFP.EMPRESA and GR.REVENDA = OFP.REVENDA "
                  " where OFP.EMPRESA = %1 and OFP.REVENDA = %2 and OFP.CONTATO = %3 and OFP.ORIGEM = 'P' "
                  "   and OFP.CONDICAO <> GR.CONDICAO_PAGCRE_POSCONECT "
                  "   and OFP.CONDICAO <> GR.CONDICAO_PAGDEB_POSCONECT "
                  "   and not exists (select 1 from FIN_REF_PAGTO_CARTAO FRPC where FRPC.EMPRESA = OFP.EMPRESA "
                  "                   and FRPC.REVENDA = OFP.REVENDA and FRPC.CONDICAO = OFP.CONDICAO)")
                  .arg(rtl::IntToStr(pEmpresa), rtl::IntToStr(pRevenda), rtl::IntToStr(pContato));
    } else if (pTipoAtendimento == QLatin1String("O")) {
        // "O": the payment rows of every order of the contact, through the IN sub-select, with no
        // filter on service-order type.
        sql = QStringLiteral(
                  "select sum(OFPO.VALOR) VALOR "
                  "  from OFI_FORMA_PAGAMENTO_OS OFPO "
                  " inner join GER_REVENDA GR on GR.EMPRESA = OFPO.EMPRESA and GR.REVENDA = OFPO.REVENDA "
                  " where OFPO.EMPRESA = %1 and OFPO.REVENDA = %2 and OFPO.ORIGEM = 'G' and %3 "
                  "   and OFPO.CONDICAO <> GR.CONDICAO_PAGCRE_POSCONECT "
                  "   and OFPO.CONDICAO <> GR.CONDICAO_PAGDEB_POSCONECT "
                  "   and not exists (select 1 from FIN_REF_PAGTO_CARTAO FRPC where FRPC.EMPRESA = OFPO.EMPRESA "
                  "                   and FRPC.REVENDA = OFPO.REVENDA and FRPC.CONDICAO = OFPO.CONDICAO)")
                  .arg(rtl::IntToStr(pEmpresa), rtl::IntToStr(pRevenda), OSDoContato(QStringLiteral("OFPO"), pContato));
    } else {
        // Any other attendance type has nothing to count.
        return 0;
    }
    // A failed query throws out of here through ValorConsulta instead of returning 0.
    const double valor = ValorConsulta(sql);
    // A negative sum, e.g. -15.0, is reported as 0.
    return valor > 0 ? valor : 0;
}

// Total of the terminal and card-reference rows. For "B" it covers all rows of the contact; for
// "O" only order pNroOS with service type pTipoServicoOS. Any other type returns pValTorTotal
// unchanged, as if all of it were paid that way; e.g. type "X" with a total of 250.0 returns
// 250.0.
double TdmGeral::ValorCondicoesPosConnect(int pEmpresa, int pRevenda, int pContato, double pValTorTotal,
                                          const QString &pTipoAtendimento, int pNroOS,
                                          const QString &pTipoServicoOS)
{
    QString condicoes;
    if (pTipoAtendimento == QLatin1String("B"))
        condicoes = CondicoesConnectAtendimento(pEmpresa, pRevenda, pContato, false);
    else if (pTipoAtendimento == QLatin1String("O"))
        condicoes = CondicoesConnectOS(pEmpresa, pRevenda, QStringLiteral("OFPO.NRO_OS = ") + rtl::IntToStr(pNroOS),
                                       pTipoServicoOS);
    else
        return pValTorTotal;
    // Summing over the sub-select applies its distinct first, and COALESCE turns "no such rows"
    // into 0 instead of null.
    return ValorConsulta(QStringLiteral("select COALESCE(sum(TOTAL.VALOR), 0) as VALOR from (") + condicoes +
                         QStringLiteral(") TOTAL"));
}

// True only when the statement runs and finds no terminal or card row left unsettled, so an
// attendance with no such rows at all also gives true. For "O" it checks every order of the
// contact, while ValorCondicoesPosConnect looks at a single order.
bool TdmGeral::CondicoesPosConnectPagamentoCompleto(int pEmpresa, int pRevenda, int pContato,
                                                    const QString &pTipoAtendimento,
                                                    const QString &pTipoServicoOS)
{
    QString sql;
    // comContador is true here because a "B" payment's title is matched through the row's counter.
    if (pTipoAtendimento == QLatin1String("B")) {
        sql = QStringLiteral("select CONDCONNECT.*, FPI.STATUS from (") +
              CondicoesConnectAtendimento(pEmpresa, pRevenda, pContato, true) +
              QStringLiteral(
                  ") CONDCONNECT "
                  "  left join FAT_MEIOSPAGAMENTO_TITULO FMT on FMT.EMP_FORMPAG = CONDCONNECT.EMPRESA "
                  "        and FMT.REV_FORMPAG = CONDCONNECT.REVENDA and FMT.CONTATO_FORMPAG = CONDCONNECT.CONTATO "
                  "        and FMT.CONTADOR_FORMPAG = CONDCONNECT.CONTADOR and FMT.CONDICAO_FORMPAG = CONDCONNECT.CONDICAO "
                  "        and FMT.NRO_DIAS_FORMPAG = CONDCONNECT.NRO_DIAS ") +
              kQrLiquidado;
    } else if (pTipoAtendimento == QLatin1String("O")) {
        sql = QStringLiteral("select CONDCONNECT.*, FPI.STATUS from (") +
              CondicoesConnectOS(pEmpresa, pRevenda, OSDoContato(QStringLiteral("OFPO"), pContato), pTipoServicoOS) +
              QStringLiteral(
                  ") CONDCONNECT "
                  "  left join FAT_MEIOSPAGAMENTO_TITULO FMT on FMT.EMP_FORMPAG_OS = CONDCONNECT.EMPRESA "
                  "        and FMT.REV_FORMPAG_OS = CONDCONNECT.REVENDA and FMT.NRO_OS = CONDCONNECT.NRO_OS "
                  "        and FMT.TIPO_SERVICO_OS = CONDCONNECT.TIPO_SERVICO_OS "
                  "        and FMT.CONDICAO_FORMPAG_OS = CONDCONNECT.CONDICAO and FMT.ORIGEM_OS = CONDCONNECT.ORIGEM "
                  "        and FMT.NRO_DIAS_FORMPAG_OS = CONDCONNECT.NRO_DIAS ") +
              kQrLiquidado;
    } else {
        // An unknown type counts as unsettled.
        return false;
    }
    try {
        std::unique_ptr<TClientDataSet> cds;
        // A query that fails without throwing also counts as unsettled.
        if (!dmConexao->RetornaDataset(cds, sql))
            return false;
        // Empty means every terminal or card row reached a QR item with status 3 or 5.
        return cds->IsEmpty();
    } catch (const std::exception &) {
        // An unsettled answer: the caller does not let the document go on.
        return false;
    }
}

// The query selects the condition itself, so a found row yields pCondicao. The answer is true for
// any number of zero or more that ExecutaSQLInteger gives back.
bool TdmGeral::CondicaoReferenciaPagtoCartao(int pEmpresa, int pRevenda, int pCondicao)
{
    return dmConexao->ExecutaSQLInteger(QStringLiteral("select CONDICAO   from FIN_REF_PAGTO_CARTAO  where EMPRESA = ") +
                                        rtl::IntToStr(pEmpresa) + QStringLiteral("   and REVENDA = ") + rtl::IntToStr(pRevenda) +
                                        QStringLiteral("   and CONDICAO = ") + rtl::IntToStr(pCondicao)) >= 0;
}

QString TdmGeral::RetornaTipoTransacao(int pfEmpresa, int pfRevendaOrigem, int pfRevendaDestino,
                                       const QString &pfTipoTransacaoOrigem)
{
    // Maps the origin dealership's transaction type to the one the destination dealership uses.
    // The key is company, destination dealership, origin dealership and the quoted origin type.
    // Without a mapping row, the result is whatever ExecutaSQLString returns for no row.
    return dmConexao->ExecutaSQLString(
        QStringLiteral("select TIPO_TRANSACAO_DESTINO  from FAT_MAPA_TIPO_TRANSACAO where EMPRESA = ") + rtl::IntToStr(pfEmpresa) +
        QStringLiteral("   and REVENDA = ") + rtl::IntToStr(pfRevendaDestino) + QStringLiteral("   and REVENDA_ORIGEM = ") +
        rtl::IntToStr(pfRevendaOrigem) + QStringLiteral("   and TIPO_TRANSACAO_ORIGEM = ") + rtl::QuotedStr(pfTipoTransacaoOrigem));
}

// Returns SQL text for the caller to run and runs nothing itself. The contact and type parameters
// are unused.
QString TdmGeral::VerificaArmazem(int /*Contato*/, int item, const QString & /*tipo*/)
{
    // Company and dealership come from the application's current values, not from the arguments.
    const QString e = rtl::IntToStr(Aplicacao->Empresa());
    const QString r = rtl::IntToStr(Aplicacao->Revenda());
    // A delivery line belongs to a storage line when all six reference columns and the item match
    // FMC's key. Only the alias changes between the three sources.
    const auto referencia = [](const QString &alias) {
        return QStringLiteral("%1.EMPRESA_REFERENCIAL_ARMAZ = FMC.EMPRESA and %1.REVENDA_REFERENCIAL_ARMAZ = FMC.REVENDA "
                              "and %1.NOTA_FISCAL_REFERENCIAL_ARMAZ = FMC.NUMERO_NOTA_FISCAL "
                              "and %1.SERIE_REFERENCIAL_ARMAZ = FMC.SERIE_NOTA_FISCAL "
                              "and %1.TRANSACAO_REFERENCIAL_ARMAZ = FMC.TIPO_TRANSACAO "
                              "and %1.CONTADOR_REFERENCIAL_ARMAZ = FMC.CONTADOR "
                              "and %1.ITEM_ESTOQUE = FMC.ITEM_ESTOQUE")
            .arg(alias);
    };
    // Quantity already delivered from the storage line: counter lines, items of invoices with
    // status 'F', and order parts with launch type 1 in situation R or T. Each sum is wrapped in
    // COALESCE, so a source with no lines adds 0 instead of making the whole total null. %1 and %2
    // recur, and every occurrence is filled.
    const QString entregue =
        QStringLiteral("(COALESCE((select sum(PPB.QUANTIDADE) from pec_peca_balcao PPB "
                       "where PPB.EMPRESA = %1 and PPB.REVENDA = %2 and %3), 0) + "
                       "COALESCE((select sum(FMI.QUANTIDADE) from FAT_MOVIMENTO_ITEM FMI "
                       "inner join Fat_Movimento_Capa FMCA on FMCA.EMPRESA = FMI.EMPRESA and FMCA.REVENDA = FMI.REVENDA "
                       "and FMCA.NUMERO_NOTA_FISCAL = FMI.NUMERO_NOTA_FISCAL and FMCA.SERIE_NOTA_FISCAL = FMI.SERIE_NOTA_FISCAL "
                       "and FMCA.TIPO_TRANSACAO = FMI.TIPO_TRANSACAO and FMCA.CONTADOR = FMI.CONTADOR "
                       "where FMI.REVENDA = %2 and FMCA.STATUS = 'F' and %4), 0) + "
                       "COALESCE((select sum(OPO.QUANTIDADE) from OFI_PECA_OS OPO "
                       "where OPO.EMPRESA = %1 and OPO.REVENDA = %2 and OPO.TIPO_LANCAMENTO = 1 "
                       "and OPO.SITUACAO in ('R', 'T') and %5), 0))")
            .arg(e, r, referencia(QStringLiteral("PPB")), referencia(QStringLiteral("FMI")),
                 referencia(QStringLiteral("OPO")));
    // Available is sold minus delivered, and entregue is placed in both spots through %1. E.g. 10
    // sold, with 4 at the counter and 3 on orders, gives QUANTIDADE_DISP 3 and the line is listed;
    // 10 delivered drops it. Sold quantities of 0.009 or less are left out.
    return QStringLiteral("select distinct FMC.EMPRESA, FMC.REVENDA, FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL, "
                          "FMC.TIPO_TRANSACAO, FMC.CONTADOR, FMC.DTA_VENDA as DTA_ENTRADA_SAIDA, "
                          "FMC.QTDE_VENDIDA as QUANTIDADE, FMC.QTDE_VENDIDA - %1 as QUANTIDADE_DISP "
                          "  from PEC_ARMAZENAGEM FMC, FAT_CLIENTE FC, FAT_TIPO_TRANSACAO TT "
                          " where FMC.TIPO_TRANSACAO = TT.TIPO_TRANSACAO and FC.CLIENTE = FMC.CLIENTE "
                          "   and FMC.EMPRESA = %2 and FMC.REVENDA = %3 and FMC.ITEM_ESTOQUE = %4 "
                          "   and TT.ARMAZENAGEM = 'S' and FMC.QTDE_VENDIDA > 0.009 "
                          "   and FMC.QTDE_VENDIDA - %1 > 0")
        .arg(entregue, e, r, rtl::IntToStr(item));
}

// Returns an empty string when the rule does not apply or is met. Otherwise it returns the warning
// text with its first line break turned into a space. The dialog is shown only when pPfMsg is set.
QString TdmGeral::VerificaTempoServicoGarantia(int iPfEmpresa, int iPfRevenda, int iPfNroOS, int iPfServico,
                                               double dPfTPR, double dPfTempoAtual, const QString &sPfTipoServ,
                                               bool pPfMsg, const QString &sPfModelo, const QString &sPfMo)
{
    const QString e = rtl::IntToStr(iPfEmpresa);
    const QString r = rtl::IntToStr(iPfRevenda);
    // The order type of the service type decides whether the minimum applies.
    const QString tipo = dmConexao->ExecutaSQLString(
        QStringLiteral("select TIPO_SERVICO_OS   from OFI_TIPO_SERVICO  where EMPRESA = ") + e +
        QStringLiteral("   and REVENDA = ") + r + QStringLiteral("   and TIPO_SERVICO = ") + rtl::QuotedStr(sPfTipoServ));
    // Only order type "G", or "C" when the application's brand is "SCA", is checked; every other
    // type passes.
    if (tipo != QLatin1String("G") && !(tipo == QLatin1String("C") && Aplicacao->Marca() == QLatin1String("SCA")))
        return QString();
    // Minimum share, in percent, of the standard time that must be worked.
    const double minimo = dmConexao->ExecutaSQLFloat(
        QStringLiteral("select PERC_MIN_TRAB_OS_GAR   from OFI_PARAMETRO_CDT  where EMPRESA = ") + e +
        QStringLiteral("   and REVENDA = ") + r);
    // Without a standard time there is no share to compare.
    if (minimo <= 0 || !(dPfTPR > 0))
        return QString();
    // Hours already booked on this order and service.
    const double trabalhado = dmConexao->ExecutaSQLFloat(
        QStringLiteral("select sum(HORA_REAL) TOTAL   from OFI_CDT  where EMPRESA = ") + e +
        QStringLiteral("   and REVENDA = ") + r + QStringLiteral("   and NRO_OS  = ") + rtl::IntToStr(iPfNroOS) +
        QStringLiteral("   and SERVICO = ") + rtl::IntToStr(iPfServico));
    // Percent of the standard time reached, including the time being closed now. E.g. 1.5 booked
    // plus 0.5 now, over a standard of 4.0, gives 50.
    const double concluido = (trabalhado + dPfTempoAtual) * 100 / dPfTPR;
    // Equal within 0.001 counts as reached.
    if (!(minimo - concluido > 0.001))
        return QString();

    const QString crlf = QStringLiteral("\r\n");
    // Continuing the example, a minimum of 60 gives "Parametrizado [60.00] - Concluído [50.00]."
    // between the heading and the closing sentence.
    const QString mensagem =
        QStringLiteral("Percentual mínimo de conclusão do serviço em garantia não foi atingido.") + crlf +
        QStringLiteral("Parametrizado [%1] - Concluído [%2].")
            .arg(rtl::FormatFloat(QStringLiteral("0.00"), minimo), rtl::FormatFloat(QStringLiteral("0.00"), concluido)) +
        crlf + QStringLiteral("Apontamento não pode ser encerrado.");
    if (pPfMsg) {
        QString texto = mensagem;
        // The model and labour prefix goes only into the dialog, never into the returned text.
        if (!sPfModelo.isEmpty())
            texto = QStringLiteral("Modelo [") + sPfModelo + QStringLiteral("] Mão-de-obra [") + sPfMo +
                    QStringLiteral("]") + crlf + crlf + mensagem;
        ui::MessageDlg(texto, ui::mtWarning, ui::mbOK);
    }
    QString resultado = mensagem;
    // Only the first CRLF, after the heading, becomes a space; the one before the last sentence
    // stays in the returned text.
    resultado.replace(resultado.indexOf(crlf), crlf.size(), QStringLiteral(" "));
    return resultado;
}

// Days a reconditioned part may stay out. It returns 999 when a counted source has no
// reconditioned item. Otherwise it returns the customer's own days or, when those are 0, the
// dealership parameter. Contato serves as the order number for "P" and "C", the counter attendance
// for "B" and the contact for "O".
int TdmGeral::VerificaRecon(int Empresa, int Revenda, int Cliente, int Contato, const QString &tipo)
{
    const QString e = rtl::IntToStr(Empresa);
    const QString r = rtl::IntToStr(Revenda);
    // The module's auxiliary dataset; its failures reach the caller.
    TClientDataSet *sds = ClientDataSet(QStringLiteral("sdsAux"));
    // The first column of the statement's first row; 0 without a row or with a null.
    const auto inteiro = [sds](const QString &sql) {
        // Closing before setting the text and again after reading keeps the shared dataset closed
        // between statements, so each statement starts from a closed dataset.
        sds->Close();
        sds->SetCommandText(sql);
        sds->Open();
        // A missing row or a null reads as 0, which later means no days are set.
        const int valor = sds->IsEmpty() || sds->Fields().Fields(0)->IsNull() ? 0 : sds->Fields().Fields(0)->AsInteger();
        sds->Close();
        return valor;
    };

    QString contagem;
    // "P" and "C" count the same way, in order tables chosen by tipo.
    if (tipo == QLatin1String("P") || tipo == QLatin1String("C"))
        contagem = QStringLiteral("select COUNT(ITEM_ESTOQUE_CUMMINS) as Qtde from %1 where EMPRESA = %2 and REVENDA = %3 "
                                  "and PEDIDO = %4 and ITEM_RECON = 'S'")
                       .arg(tipo == QLatin1String("P") ? QStringLiteral("CUM_PARTNET")
                                                       : QStringLiteral("CUM_VOVOZO_PEDIDO_ITENS"),
                            e, r, rtl::IntToStr(Contato));
    else if (tipo == QLatin1String("B"))
        contagem = QStringLiteral("select COUNT(ITEM_ESTOQUE) as Qtde from pec_peca_balcao where EMPRESA = %1 "
                                  "and REVENDA = %2 and atende_balcao = %3 and ITEM_RECON = 'S'")
                       .arg(e, r, rtl::IntToStr(Contato));
    else if (tipo == QLatin1String("O"))
        contagem = QStringLiteral("select COUNT(ITEM_ESTOQUE) as Qtde from ofi_peca_os where EMPRESA = %1 "
                                  "and REVENDA = %2 and contato = %3 and ITEM_RECON = 'S'")
                       .arg(e, r, rtl::IntToStr(Contato));
    // Types with no count, such as "A" and "F", are treated as marked and go straight to the days.
    const bool marcado = contagem.isEmpty() || inteiro(contagem) > 0;
    // So 999 is returned only for "P", "C", "B" or "O" with no reconditioned item.
    if (!marcado && tipo != QLatin1String("A") && tipo != QLatin1String("F"))
        return 999;

    // The customer's value wins; 0, null or a missing customer falls back to the dealership
    // parameter.
    int dias = inteiro(QStringLiteral("select DIASFAT_RECON from FAT_CLIENTE where CLIENTE = ") + rtl::IntToStr(Cliente));
    // "A" reads DIASAVISO_RECON; every other type reads DIASFAT_RECON.
    if (dias == 0)
        dias = inteiro(QStringLiteral("select %1 from PEC_PARAMETRO where EMPRESA = %2 and REVENDA = %3")
                           .arg(tipo == QLatin1String("A") ? QStringLiteral("DIASAVISO_RECON")
                                                           : QStringLiteral("DIASFAT_RECON"),
                                e, r));
    // May still be 0 when neither the customer nor the parameter holds a value.
    return dias;
}

bool TdmGeral::ValidaClienteBloqueadoParaDesconto(int Cliente)
{
    // Zero or negative codes answer false without a query.
    if (Cliente <= 0)
        return false;
    // Only the exact value "S" blocks; null or any other text does not.
    return dmConexao->ExecutaSQLString(QStringLiteral("SELECT BLOQUEADO_PARA_DESCONTO   FROM FAT_CLIENTE  WHERE CLIENTE =   ") +
                                       rtl::IntToStr(Cliente)) == QLatin1String("S");
}

void TdmGeral::ValidaClienteBloqueadoParaDescontoAviso(int Cliente)
{
    // The message uses a lone \r as its line break.
    if (ValidaClienteBloqueadoParaDesconto(Cliente))
        ExibeMensagem(QStringLiteral("Cliente Bloqueado Para Desconto!\r"
                                     "Faturamento > Manutenção de Clientes > Cadastro de Clientes, aba Crédito"),
                      ui::mtWarning, ui::mbOK);
}

bool TdmGeral::UtilizaServicoAutomatico(int AEmpresa, int ARevenda, bool AVeiculoNovo)
{
    // The parameter query always runs, even when the brand or new-vehicle test would already fail.
    // COALESCE makes a null flag read as "N".
    const bool conectado =
        dmConexao->ExecutaSQLString(QStringLiteral("SELECT  COALESCE(SN_UTILIZA_SERVICO_CONECTADO,'N')   FROM VEI_PARAMETRO  "
                                                   "WHERE EMPRESA =     ") +
                                    rtl::IntToStr(AEmpresa) + QStringLiteral("   AND REVENDA =     ") + rtl::IntToStr(ARevenda)) ==
        QLatin1String("S");
    // All three must hold: brand "RENA", a new vehicle and the dealership's flag "S".
    return Aplicacao->Marca() == QLatin1String("RENA") && AVeiculoNovo && conectado;
}
