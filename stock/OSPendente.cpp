/*
 * Holds the SQL pieces and the closing test that the pending-part passes share. DeSolicitada,
 * JuncaoContatoPendente and OrdemDeChegada are plain text that callers splice into their own
 * SELECTs, and they read nothing. OSFechada runs up to two reads, one after the other, on the data
 * set it is given. It stops after the first read when the OS is already closed or the service
 * check is off.
 */
#include "stock/OSPendente.h"

#include "platform/data/SqlExpr.h"
#include "server/ConsultaAberta.h"

namespace pendentes {

QString DeSolicitada(const QString &empresa, const QString &revenda, const QString &contato, int solicitacao,
                     int lancamento)
{
    // OAT is joined by company, dealership and contact alone. The request and launch numbers go
    // into the text as digits.
    return QStringLiteral("   from OFI_PECA_SOLICITADA OPS"
                          "  inner join OFI_SOLICITACAO OSO on OSO.EMPRESA         = OPS.EMPRESA"
                          "                              and OSO.REVENDA         = OPS.REVENDA"
                          "                              and OSO.CONTATO         = OPS.CONTATO"
                          "                              and OSO.NRO_SOLICITACAO = OPS.NRO_SOLICITACAO"
                          "  inner join OFI_ATENDIMENTO OAT on OAT.EMPRESA = OPS.EMPRESA"
                          "                              and OAT.REVENDA = OPS.REVENDA"
                          "                              and OAT.CONTATO = OPS.CONTATO"
                          "  where OPS.EMPRESA         = ")
           + empresa + QStringLiteral("    and OPS.REVENDA         = ") + revenda
           + QStringLiteral("    and OPS.CONTATO         = ") + contato
           + QStringLiteral("    and OPS.NRO_SOLICITACAO = ") + QString::number(solicitacao)
           + QStringLiteral("    and OPS.NRO_LANCAMENTO  = ") + QString::number(lancamento);
}

QString JuncaoContatoPendente()
{
    // A left outer join, so a request whose contact row is missing still comes back, with a null
    // DTA_CONTATO.
    return QStringLiteral("   left outer join CAC_CONTATO CC on CC.EMPRESA = OPP.EMPRESA"
                          "                                 and CC.REVENDA = OPP.REVENDA"
                          "                                 and CC.CONTATO = OPP.CONTATO");
}

QString OrdemDeChegada()
{
    // Contacts of the same date are ordered by contact and then by CONTADOR, so the serving order
    // is fixed even when dates tie.
    return QStringLiteral("  order by CC.DTA_CONTATO, OPP.CONTATO, OPP.CONTADOR");
}

int Codigo(const QString &Texto)
{
    bool ok = false;
    // Blanks around the text are dropped before reading. " 2" gives 2, while "", "A" or "2A" fail
    // to read and give 0.
    const int v = Texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

bool OSFechada(TSQLDataSet *sds, const QString &empresa, const QString &revenda, const QString &contato, int os,
               int solicitacao, const QString &marca, bool confereServico)
{
    // Starts false and is only set inside the callback, so a read that hands over no row leaves
    // the OS open.
    bool osFechada = false;
    LePrimeiraLinha(sds,
                    QStringLiteral("select SITUACAO_OS   from OFI_ORDEM_SERVICO  where EMPRESA = ") + empresa
                        + QStringLiteral("    and REVENDA = ") + revenda + QStringLiteral("    and NRO_OS  = ")
                        + QString::number(os),
                    [&osFechada](TSQLDataSet *q) {
                        // A code past 1 counts as closed: "2" closes, while "1", "" and a null do
                        // not.
                        osFechada = Codigo(q->FieldByName(QStringLiteral("SITUACAO_OS"))->AsString()) > 1;
                    });
    // A closed OS needs no service check, and with confereServico false the OS state alone
    // decides.
    if (osFechada || !confereServico)
        return osFechada;
    LePrimeiraLinha(
        sds,
        QStringLiteral("select OSO.TIPO_SERVICO_OS,        OOS.SERVICO_EXTERNO,        OOS.SERVICO_INTERNO,"
                       "        OOS.SERVICO_REVISAO,        OOS.SERVICO_GARANTIA,        OOS.SERVICO_PMS_SCANIA"
                       "   from OFI_SOLICITACAO OSO"
                       "  inner join OFI_ORDEM_SERVICO OOS on OOS.EMPRESA = OSO.EMPRESA"
                       "                                and OOS.REVENDA = OSO.REVENDA"
                       "                                and OOS.CONTATO = OSO.CONTATO"
                       "  where OSO.EMPRESA         = ")
            + empresa + QStringLiteral("    and OSO.REVENDA         = ") + revenda
            + QStringLiteral("    and OSO.CONTATO         = ") + contato
            + QStringLiteral("    and OSO.NRO_SOLICITACAO = ") + QString::number(solicitacao),
        [&](TSQLDataSet *q) {
            const auto estado = [q](const char *nome) {
                return Codigo(q->FieldByName(QString::fromLatin1(nome))->AsString());
            };
            const QString servico = q->FieldByName(QStringLiteral("TIPO_SERVICO_OS"))->AsString().trimmed();
            // Only the state column of the service's own kind counts. Kind "I" with
            // SERVICO_INTERNO "2" is closed even if SERVICO_EXTERNO reads "0". Any other kind, or
            // "C" without marca "SCA", leaves the flag false.
            osFechada = (servico == QLatin1String("E") && estado("SERVICO_EXTERNO") > 1)
                        || (servico == QLatin1String("I") && estado("SERVICO_INTERNO") > 1)
                        || (servico == QLatin1String("R") && estado("SERVICO_REVISAO") > 1)
                        || (servico == QLatin1String("G") && estado("SERVICO_GARANTIA") > 1)
                        || (marca == QLatin1String("SCA") && servico == QLatin1String("C")
                            && estado("SERVICO_PMS_SCANIA") > 1);
        });
    // When the second read hands over no row, the flag keeps the false it had after the first
    // read.
    return osFechada;
}

} // namespace pendentes
