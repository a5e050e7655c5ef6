// The last purchase of a part or vehicle (BuscaUltimaNotaCompra): the ICMS and
// retained ICMS it was bought with, per unit, for a sale under tax
// substitution. A transfer received from another dealership of the group that
// carries no retained ICMS of its own is followed back to the purchase at the
// dealership it came from.
#include "framework/BrevikUtilsArredondamento.h"
#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsLog.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/data/DBClient.h"
#include "platform/data/DialetoBanco.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "server/udmGeralServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>

namespace {

// Most chains of transfers are one or two links long; a longer one is a loop
// of transfers between the same dealerships, which this bound stops.
constexpr int kMaximoRodadas = 50;

// One amount of the purchase line: its column in FAT_MOVIMENTO_ITEM, in
// FAT_MOVIMENTO_VEICULO and its name in the result.
struct TColunaValor
{
    const char *Peca;
    const char *Veiculo;
    // Nome is the alias that both subselects give the amount, so MontaSql and RecalculaValores
    // read one name whatever the product. For example, VALOR_ICMS comes from VAL_ICMS in either
    // table.
    const char *Nome;
};

// Both the PRD subselect and MontaSql's outer select list walk this array in the same order, so an
// entry added here shows up in both. Only some entries differ by table: a part's base of ICMS
// comes from BASE_ICMS and a vehicle's from VAL_BASE_ICMS, and both are exposed as BASE_ICMS.
constexpr TColunaValor kValores[] = {
    {"BASE_ICMS_ULT_COMPRA", "BASE_ICMS_ULT_COMPRA", "BASE_ICMS_ULT_COMPRA"},
    {"VAL_ICMS_ULT_COMPRA", "VAL_ICMS_ULT_COMPRA", "VAL_ICMS_ULT_COMPRA"},
    {"ALIQ_ICMS_ULT_COMPRA", "ALIQ_ICMS_ULT_COMPRA", "ALIQ_ICMS_ULT_COMPRA"},
    {"BASE_ICMS_RET_ULT_COMPRA", "BASE_ICMS_RET_ULT_COMPRA", "BASE_ICMS_RET_ULT_COMPRA"},
    {"VAL_ICMS_RET_ULT_COMPRA", "VAL_ICMS_RET_ULT_COMPRA", "VAL_ICMS_RET_ULT_COMPRA"},
    {"ALIQ_ICMS_RET_ULT_COMPRA", "ALIQ_ICMS_RET_ULT_COMPRA", "ALIQ_ICMS_RET_ULT_COMPRA"},
    {"BASE_ICMS", "VAL_BASE_ICMS", "BASE_ICMS"},
    {"VAL_ICMS", "VAL_ICMS", "VALOR_ICMS"},
    {"ALIQUOTA_ICMS", "ALIQUOTA_ICMS", "ALIQ_ICMS"},
    {"VAL_BASE_ICM_RETIDO", "VAL_BASE_ICMS_RETIDO", "BASE_ICMS_RETIDO"},
    {"VAL_ICMS_RETIDO", "VAL_ICMS_RETIDO", "VAL_ICMS_RETIDO"},
    {"ALIQ_ICMS_RETIDO", "ALIQ_ICMS_RETIDO", "ALIQ_ICMS_RETIDO"},
    {"BASE_ICMSRET_ARECOLHER", "BASE_ICMSRET_ARECOLHER", "BASE_ICMSRET_ARECOLHER"},
    {"VALOR_ICMSRET_ARECOLHER", "VALOR_ICMSRET_ARECOLHER", "VALOR_ICMSRET_ARECOLHER"},
    {"BASE_ICMS_AUX_OUTROS", "BASE_ICMS_AUX_OUTROS", "BASE_ICMS_AUX_OUTROS"},
    {"VALOR_ICMS_AUX_OUTROS", "VALOR_ICMS_AUX_OUTROS", "VALOR_ICMS_AUX_OUTROS"},
    {"ALIQ_ICMS_AUX_OUTROS", "ALIQ_ICMS_AUX_OUTROS", "ALIQ_ICMS_AUX_OUTROS"},
    {"BASE_PIS", "VAL_BASE_PIS", "BASE_PIS"},
    {"VAL_PIS", "VAL_PIS", "VALOR_PIS"},
    {"PCT_PIS", "PCT_PIS", "ALIQ_PIS"},
    {"BASE_COFINS", "VAL_BASE_COFINS", "BASE_COFINS"},
    {"VAL_COFINS", "VAL_COFINS", "VALOR_COFINS"},
    {"PCT_COFINS", "PCT_COFINS", "ALIQ_COFINS"},
};

// PRD: the lines of the product on the invoices, every amount with null read
// as 0. A vehicle line is always one unit.
QString SubSelectLinhas(bool Peca)
{
    QString sql = QStringLiteral("(select distinct I.EMPRESA, I.REVENDA, I.NUMERO_NOTA_FISCAL, "
                                 "I.SERIE_NOTA_FISCAL, I.TIPO_TRANSACAO, I.CONTADOR, ");
    // The vehicle table's ORDEM is renamed ORDEM_TRANSACAO, so the ROW_NUMBER and ORDER BY in
    // MontaSql use one column name for both kinds of product.
    sql += Peca ? QStringLiteral("I.ITEM_ESTOQUE, I.ORDEM_TRANSACAO")
                : QStringLiteral("I.VEICULO, I.ORDEM as ORDEM_TRANSACAO");
    // Each amount becomes "coalesce(I.column, 0) as Nome". For a vehicle, the base of PIS yields
    // "coalesce(I.VAL_BASE_PIS, 0) as BASE_PIS".
    for (const TColunaValor &c : kValores)
        sql += QStringLiteral(", coalesce(I.%1, 0) as %2")
                   .arg(QLatin1String(Peca ? c.Peca : c.Veiculo), QLatin1String(c.Nome));
    // QUANTIDADE is the divisor in RecalculaValores. A part line with a null quantity reads as 0,
    // which makes RecalculaValores leave its amounts as they are.
    sql += Peca ? QStringLiteral(", coalesce(I.QUANTIDADE, 0) as QUANTIDADE from FAT_MOVIMENTO_ITEM I)")
                : QStringLiteral(", 1 as QUANTIDADE from FAT_MOVIMENTO_VEICULO I)");
    return sql;
}

double ValorDoCampo(TDataSet *ds, const char *campo)
{
    return ds->FieldByName(QString::fromLatin1(campo))->AsFloat();
}

// A transfer carries its own retained ICMS of last purchase only when both
// the base and the value are filled.
bool TemRetidoProprio(TDataSet *ds)
{
    // A zero in either amount counts as none. So a transfer that has a base but a zero value is
    // still followed back to its origin.
    return ValorDoCampo(ds, "BASE_ICMS_RET_ULT_COMPRA") != 0 && ValorDoCampo(ds, "VAL_ICMS_RET_ULT_COMPRA") != 0;
}

QString Subtipo(TDataSet *ds)
{
    // The subtype is trimmed, so padding around 'T' or 'N' does not break the comparisons made by
    // the callers.
    return ds->FieldByName(QStringLiteral("SUBTIPO_TRANSACAO"))->AsString().trimmed();
}

} // namespace

// Control runs in this order: prepare the trace, run the first query ("N") for the dealership up
// to the given date, follow the origin through FazRecursividade when the newest line is a transfer
// without its own retained ICMS, and then turn the amounts into per-unit values on whatever
// dataset is current.
DataPacket TdmGeralServer::BuscaUltimaNotaCompra(int PEmpresa, int PRevenda,
                                                 const QString &PCodigoProduto,
                                                 const QString &PTipoProduto,
                                                 rtl::TDateTime PDataEntSai)
{
    // Trace files go to DiretorioRastro, or beside the executable when it is empty. Tracing is on
    // only while DEBUGANDO.TXT exists there.
    const QString pasta =
        DiretorioRastro.isEmpty() ? QCoreApplication::applicationDirPath() : DiretorioRastro;
    try {
        bPvDebugando = QFile::exists(pasta + QStringLiteral("/DEBUGANDO.TXT"));
    } catch (...) {
        bPvDebugando = false;
    }
    // The trace file is named after the user's session id, so each session writes its own file.
    sPvArquivoLog = pasta + u'/'
                    + rtl::FloatToStr(dmConexao ? dmConexao->RetornaIDSessaoUsuario() : 0)
                    + QStringLiteral("_SQL_Recursividade.txt");
    // The old trace is removed at the start of each search, so the file holds only this call's
    // queries.
    if (bPvDebugando && QFile::exists(sPvArquivoLog))
        QFile::remove(sPvArquivoLog);

    // The guard runs after the return expression cdsNotaEntrada->Data() has been evaluated. The
    // packet is therefore taken before the dataset is deleted and the member reset to null for the
    // next call.
    const auto libera = qScopeGuard([this] {
        delete cdsNotaEntrada;
        cdsNotaEntrada = nullptr;
    });
    MontaSql(PEmpresa, PRevenda, PCodigoProduto, PTipoProduto, QStringLiteral("N"), PDataEntSai, 0);
    // When the query finds no purchase, the empty dataset's packet is returned without
    // recalculating or following any transfer.
    if (cdsNotaEntrada->Active() && !cdsNotaEntrada->IsEmpty()) {
        cdsNotaEntrada->First();
        // Only the first row decides. It is the newest entry by DTA_ENTRADA_SAIDA, then by
        // ORDEM_TRANSACAO.
        if (Subtipo(cdsNotaEntrada) == QLatin1String("T") && !TemRetidoProprio(cdsNotaEntrada)) {
            TDataSet *d = cdsNotaEntrada;
            // The search moves to the dealership the transfer came from. It is bounded by the day
            // the transfer entered here and by the processing date of the outgoing invoice at the
            // origin.
            FazRecursividade(d->FieldByName(QStringLiteral("EMPRESA_ORIGINAL_TRANS"))->AsInteger(),
                             d->FieldByName(QStringLiteral("REVENDA_ORIGINAL_TRANS"))->AsInteger(),
                             PCodigoProduto, PTipoProduto,
                             d->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->AsDateTime(),
                             d->FieldByName(QStringLiteral("DTA_PROCESSAMENTO_SAIDA"))->AsDateTime());
        }
        // This runs on whichever dataset is current after the chain. That is the origin's row
        // where the chain stopped, an empty dataset (which is skipped), or the last transfer if
        // the round limit was reached.
        RecalculaValores();
    }
    return cdsNotaEntrada->Data();
}

// MontaSql builds the query, runs it on the shared sdsAuxiliar and replaces cdsNotaEntrada with
// its rows. PTipoSql "R" adds the processing-date bound used by follow-up rounds.
void TdmGeralServer::MontaSql(int PEmpresa, int PRevenda, const QString &PCodigoProduto,
                              const QString &PTipoProduto, const QString &PTipoSql,
                              rtl::TDateTime PDataEntSai, rtl::TDateTime PDataProcessamento)
{
    // Any product type other than "P" is read from the vehicle table.
    const bool peca = PTipoProduto == QLatin1String("P");
    const QString banco = Aplicacao ? Aplicacao->BancoDados() : QString();

    // DTA_PROCESSAMENTO_SAIDA is the processing date of the finished ('F') invoice with the same
    // number under the original dealership and operation. FazRecursividade passes it on as the
    // next round's bound.
    QString sql = QStringLiteral(
        "select FMC.EMPRESA, FMC.REVENDA, FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL, "
        "FMC.TIPO_TRANSACAO, FMC.CONTADOR, FMC.DTA_ENTRADA_SAIDA, FMC.DTA_PROCESSAMENTO, "
        "(select FMCS.DTA_PROCESSAMENTO from FAT_MOVIMENTO_CAPA FMCS "
        "where FMCS.EMPRESA = FMC.EMPRESA_ORIGINAL_TRANS and FMCS.REVENDA = FMC.REVENDA_ORIGINAL_TRANS "
        "and FMCS.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL "
        "and FMCS.OPERACAO = FMC.OPERACAO_ORIGINAL_TRANS and FMCS.STATUS = 'F') as DTA_PROCESSAMENTO_SAIDA, "
        "FMC.NFE_CHAVE_ACESSO");
    for (const TColunaValor &c : kValores)
        sql += QStringLiteral(", PRD.") + QLatin1String(c.Nome);
    // ROW_NUMBER uses the same ordering as the final ORDER BY, so ORDEM 1 is the row that First()
    // reads.
    sql += QStringLiteral(
        ", PRD.QUANTIDADE, FMC.EMPRESA_ORIGINAL_TRANS, FMC.REVENDA_ORIGINAL_TRANS, "
        "FMC.NF_ORIGINAL_TRANS, FMC.OPERACAO_ORIGINAL_TRANS, FTT.SUBTIPO_TRANSACAO, "
        "ROW_NUMBER() over (order by FMC.DTA_ENTRADA_SAIDA desc, PRD.ORDEM_TRANSACAO desc) as ORDEM "
        "from FAT_MOVIMENTO_CAPA FMC inner join ");
    sql += SubSelectLinhas(peca);
    sql += QStringLiteral(
        " PRD on (PRD.EMPRESA = FMC.EMPRESA and PRD.REVENDA = FMC.REVENDA "
        "and PRD.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL and PRD.SERIE_NOTA_FISCAL = FMC.SERIE_NOTA_FISCAL "
        "and PRD.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO and PRD.CONTADOR = FMC.CONTADOR and PRD.");
    sql += peca ? QStringLiteral("ITEM_ESTOQUE") : QStringLiteral("VEICULO");
    sql += QStringLiteral(" = ") + rtl::QuotedStr(PCodigoProduto) + QStringLiteral(") ");
    // Only entries (TIPO 'E') qualify: normal purchases, or transfers that name their original
    // operation.
    sql += QStringLiteral(
        "inner join FAT_TIPO_TRANSACAO FTT on (FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO and FTT.TIPO = 'E' "
        "and (FTT.SUBTIPO_TRANSACAO = 'N' or (FTT.SUBTIPO_TRANSACAO = 'T' "
        "and FMC.OPERACAO_ORIGINAL_TRANS is not null))) ");
    // DTA_ENTRADA_SAIDA holds the time of entry: the bound is the last moment
    // of the day, so a purchase entered later on that day still counts.
    sql += rtl::Preenche(QStringLiteral("where FMC.EMPRESA = %1 and FMC.REVENDA = %2 and FMC.STATUS = 'F' "
                                        "and FMC.DTA_ENTRADA_SAIDA <= "),
                         PEmpresa, PRevenda)
           + DialetoBanco(banco).FimDoDiaPSql(rtl::DateTimeToQDate(PDataEntSai));
    // In a follow-up round the purchase must have been processed strictly before the transfer's
    // outgoing invoice at the origin.
    if (PTipoSql == QLatin1String("R"))
        sql += QStringLiteral(" and FMC.DTA_PROCESSAMENTO < ") + DataHoraPSql(banco, PDataProcessamento);
    sql += QStringLiteral(" order by FMC.DTA_ENTRADA_SAIDA desc, PRD.ORDEM_TRANSACAO desc");

    if (bPvDebugando) {
        // The trace is diagnostics: a file that cannot be written never stops
        // the search.
        try {
            // The prefix "01 - " marks the first query and "02 - " marks each follow-up round.
            GravaLinhaArquivo(sPvArquivoLog,
                              (PTipoSql == QLatin1String("N") ? QStringLiteral("01 - ") : QStringLiteral("02 - ")) + sql);
        } catch (const std::exception &e) {
            GravaLog(QStringLiteral("logeis.txt"), QStringLiteral("Rastro da última compra: "),
                     MensagemExcecao(e));
        }
    }

    // sdsAuxiliar is shared with other work. It is closed before its command is replaced and
    // closed again by the guard once its rows have gone into cdsNotaEntrada.
    TSQLDataSet *sds = SqlDataSet(QStringLiteral("sdsAuxiliar"));
    sds->Close();
    sds->SetCommandText(sql);
    sds->Open();
    const auto fecha = qScopeGuard([sds] { sds->Close(); });
    // The fields follow the query of each round: a fresh dataset, owned by
    // the module like the first one.
    delete cdsNotaEntrada;
    cdsNotaEntrada = new TClientDataSet(this);
    cdsNotaEntrada->setObjectName(QStringLiteral("cdsNotaEntrada"));
    cdsNotaEntrada->SetDataFrom(*sds);
}

// The chain is followed in a loop rather than by real recursion. Each round queries one dealership
// and stops on no row, on a normal purchase, or on a transfer with its own retained ICMS;
// otherwise it moves to that transfer's origin. After kMaximoRodadas rounds the last transfer
// found stays in cdsNotaEntrada.
void TdmGeralServer::FazRecursividade(int PEmpresa, int PRevenda, const QString &PCodigoProduto,
                                      const QString &PTipoProduto, rtl::TDateTime PDataEntSai,
                                      rtl::TDateTime PDataProcessamento)
{
    int empresa = PEmpresa, revenda = PRevenda;
    rtl::TDateTime entrada = PDataEntSai, processamento = PDataProcessamento;
    for (int rodada = 0; rodada < kMaximoRodadas; ++rodada) {
        MontaSql(empresa, revenda, PCodigoProduto, PTipoProduto, QStringLiteral("R"), entrada,
                 processamento);
        TDataSet *d = cdsNotaEntrada;
        if (!d->Active() || d->IsEmpty())
            return;
        d->First();
        // A transfer with its own retained ICMS ends the chain, and RecalculaValores uses those
        // amounts.
        if (Subtipo(d) == QLatin1String("N") || TemRetidoProprio(d))
            return;
        empresa = d->FieldByName(QStringLiteral("EMPRESA_ORIGINAL_TRANS"))->AsInteger();
        revenda = d->FieldByName(QStringLiteral("REVENDA_ORIGINAL_TRANS"))->AsInteger();
        entrada = d->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->AsDateTime();
        processamento = d->FieldByName(QStringLiteral("DTA_PROCESSAMENTO_SAIDA"))->AsDateTime();
    }
}

// RecalculaValores fills the columns of last purchase on the first row with per-unit amounts, each
// the line total divided by QUANTIDADE and passed through ArredondaValor(-2, …). For example, a
// quantity of 4 with a retained ICMS of 30 gives 7.5 before rounding.
void TdmGeralServer::RecalculaValores()
{
    TDataSet *d = cdsNotaEntrada;
    if (!d || !d->Active() || d->IsEmpty())
        return;
    d->First();
    const double quantidade = ValorDoCampo(d, "QUANTIDADE");
    // A quantity of 0.001 or less, including a null read as 0, leaves the row unchanged and avoids
    // the division.
    if (quantidade <= 0.001)
        return;
    auto porUnidade = [&](const char *campo) { return ArredondaValor(-2, ValorDoCampo(d, campo) / quantidade); };
    auto grava = [&](const char *campo, double v) {
        d->FieldByName(QString::fromLatin1(campo))->SetAsFloat(v);
    };

    d->Edit();
    // Own retained amounts are divided in place and keep their rate. Otherwise the line's own
    // retained ICMS is used, and its rate is copied as well.
    if (TemRetidoProprio(d)) {
        const double base = porUnidade("BASE_ICMS_RET_ULT_COMPRA");
        const double valor = porUnidade("VAL_ICMS_RET_ULT_COMPRA");
        grava("BASE_ICMS_RET_ULT_COMPRA", base);
        grava("VAL_ICMS_RET_ULT_COMPRA", valor);
    } else {
        const double base = porUnidade("BASE_ICMS_RETIDO");
        const double valor = porUnidade("VAL_ICMS_RETIDO");
        grava("BASE_ICMS_RET_ULT_COMPRA", base);
        grava("VAL_ICMS_RET_ULT_COMPRA", valor);
        grava("ALIQ_ICMS_RET_ULT_COMPRA", ValorDoCampo(d, "ALIQ_ICMS_RETIDO"));
    }

    // The ICMS of last purchase follows three cases. Its own amounts are used when both are
    // filled. Otherwise, if the line's ICMS base or value is not positive, the AUX_OUTROS amounts
    // are used. Otherwise the line's own ICMS is used.
    if (ValorDoCampo(d, "BASE_ICMS_ULT_COMPRA") != 0 && ValorDoCampo(d, "VAL_ICMS_ULT_COMPRA") != 0) {
        const double base = porUnidade("BASE_ICMS_ULT_COMPRA");
        const double valor = porUnidade("VAL_ICMS_ULT_COMPRA");
        grava("BASE_ICMS_ULT_COMPRA", base);
        grava("VAL_ICMS_ULT_COMPRA", valor);
    } else if (ValorDoCampo(d, "BASE_ICMS") <= 0 || ValorDoCampo(d, "VALOR_ICMS") <= 0) {
        const double base = porUnidade("BASE_ICMS_AUX_OUTROS");
        const double valor = porUnidade("VALOR_ICMS_AUX_OUTROS");
        grava("BASE_ICMS_ULT_COMPRA", base);
        grava("VAL_ICMS_ULT_COMPRA", valor);
        grava("ALIQ_ICMS_ULT_COMPRA", ValorDoCampo(d, "ALIQ_ICMS_AUX_OUTROS"));
    } else {
        const double base = porUnidade("BASE_ICMS");
        const double valor = porUnidade("VALOR_ICMS");
        grava("BASE_ICMS_ULT_COMPRA", base);
        grava("VAL_ICMS_ULT_COMPRA", valor);
        grava("ALIQ_ICMS_ULT_COMPRA", ValorDoCampo(d, "ALIQ_ICMS"));
    }
    d->Post();
}
