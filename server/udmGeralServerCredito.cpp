// Customer credit on the general server module: the forwarder to the credit
// check of TdmIntegracaoKovraDMSGeral, the check with balances (term and
// overdue totals), the value of sales not billed yet and the open receivables
// month by month. The client module TdmGeral forwards its wrappers here.
#include "server/udmGeralServer.h"

#include "framework/BrevikUtilsArredondamento.h"
#include "framework/BrevikUtilsCadeias.h"
#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsLog.h"
#include "framework/UAplicacao.h"
#include "platform/data/DBClient.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/CursorEspera.h"
#include "server/ConsultaAberta.h"
#include "server/CreditoCliente.h"
#include "server/udmIntegracaoKovraDMSGeral.h"

#include <QScopeGuard>

#include <memory>

// Passes every argument through unchanged, adding only the connection of this module's sdsAux
// dataset, and returns whatever code the integration module's check gives. VerificaCreditoClienteB
// calls it as its second step, after its own limit test.
int TdmGeralServer::VerificaCreditoClienteA(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS,
                                            int Cliente, int Status, const QString &Tipo_Servico_OS,
                                            const QString &DataProcessamento, const QString &BancoDados,
                                            const QString &pParcelas)
{
    // The module lives for this call only; the unit variable names it while
    // the check runs.
    auto modulo = std::make_unique<TdmIntegracaoKovraDMSGeral>(nullptr);
    dmIntegracaoKovraDMSGeral = modulo.get();
    // The guard resets the unit variable on a normal return and on an exception alike. Being
    // declared after `modulo`, it is destroyed first, so the variable is cleared before the
    // unique_ptr deletes the module.
    const auto solta = qScopeGuard([] { dmIntegracaoKovraDMSGeral = nullptr; });
    return modulo->VerificaCreditoClienteA(SqlDataSet(QStringLiteral("sdsAux"))->SQLConnection(), Empresa,
                                           Revenda, Contato, Contador, Nro_OS, Cliente, Status,
                                           Tipo_Servico_OS, DataProcessamento, BancoDados, pParcelas);
}

namespace {

// The due-date condition of a statement of the balance check.
struct TVencimento
{
    // Qualquer adds no date condition. Entre uses De and Ate as an SQL `between`, so both ends are
    // included. APartir (>=) and Antes (<) read only De and ignore Ate.
    enum TTipo { Qualquer, Entre, APartir, Antes } Tipo = Qualquer;
    // Zero by default; these are read only when Tipo calls for them.
    rtl::TDateTime De = 0, Ate = 0;
};

// The statements of the balance check on one customer (or group), each sum
// read on sdsConsultaLoc1.
struct TSaldosCredito
{
    // Borrowed dataset that every Soma opens in turn; the caller sets it and closes it when done.
    TSQLDataSet *sds = nullptr;
    // Database name handed to DataPSql so that date literals are written in that database's
    // syntax.
    QString Banco;
    // Customer, or group, whose titles are summed; its Filtro writes the matching condition for
    // the alias it is given.
    TClienteCredito Quem;
    // Filled by TVerificacaoB::LeParametros only when at least one finance switch is on; left
    // empty, the titles are not narrowed by type beyond the BC and CX exclusions.
    QString FiltroTipo;   // " IN ('CF', 'CP', ...)" or empty

    // Opens the statement on sds and reads the named column of its row; every caller passes a
    // single SUM, so one row is expected.
    double Soma(const QString &sql, const char *campo)
    {
        return TConsultaAberta(sds, sql).Valor(campo);
    }

    // The title conditions of every family on the title alias `t` ("" or "X.").
    QString Condicoes(const QString &t, const QStringList &status, const TVencimento &v) const
    {
        // Each clause starts with " and " so it can follow Quem.Filtro directly. For example,
        // {"PP"} becomes `STATUS = 'PP'`, and {"EM", "CD"} becomes `STATUS IN ('EM', 'CD')`.
        QString s = QStringLiteral(" and %1PAGAR_RECEBER = 'R' and %1STATUS ").arg(t);
        if (status.size() == 1)
            s += QStringLiteral("= '%1'").arg(status.first());
        else
            s += QStringLiteral("IN ('%1')").arg(status.join(QStringLiteral("', '")));
        s += QStringLiteral(" and %1TIPO <> 'BC' and %1TIPO <> 'CX'").arg(t);
        // With t = "TIT." this names TIT.DTA_VENCIMENTO; with an empty t it is the bare column of
        // the unaliased FIN_TITULO.
        const QString venc = t + QStringLiteral("DTA_VENCIMENTO");
        switch (v.Tipo) {
        case TVencimento::Entre:
            s += QStringLiteral(" and %1 between %2 and %3").arg(venc, DataPSql(Banco, v.De), DataPSql(Banco, v.Ate));
            break;
        case TVencimento::APartir:
            s += QStringLiteral(" and %1 >= %2").arg(venc, DataPSql(Banco, v.De));
            break;
        case TVencimento::Antes:
            s += QStringLiteral(" and %1 < %2").arg(venc, DataPSql(Banco, v.De));
            break;
        case TVencimento::Qualquer:
            break;
        }
        // Only titles with positive company, dealer and title keys are counted, whatever the
        // status and date.
        s += QStringLiteral(" and %1EMPRESA > 0 and %1REVENDA > 0 and %1TITULO  > 0").arg(t);
        // FiltroTipo already begins with " IN (", so this appends, for example, ` and TIPO   IN
        // ('CF', 'CP', 'CT')`.
        if (!FiltroTipo.trimmed().isEmpty())
            s += QStringLiteral(" and %1TIPO  ").arg(t) + FiltroTipo;
        return s;
    }
    // Links a title to the billing header of its operation and to that header's contact. Callers
    // then keep CCO.ORIGEM = 'V' to pick out the titles of vehicle sales.
    static QString VendaVeiculo(const QString &titulo)
    {
        return QStringLiteral(" inner join FAT_MOVIMENTO_CAPA FMC on (FMC.EMPRESA = %1.EMPRESA"
                              " and FMC.REVENDA = %1.REVENDA and FMC.OPERACAO = %1.OPERACAO)"
                              " inner join CAC_CONTATO CCO on (CCO.EMPRESA = FMC.EMPRESA"
                              " and CCO.REVENDA = FMC.REVENDA and CCO.CONTATO = FMC.CONTATO)")
            .arg(titulo);
    }

    // Total value of the customer's titles with the given statuses and due window, read straight
    // from FIN_TITULO without an alias.
    double T(const QStringList &status, const TVencimento &v)
    {
        return Soma(QStringLiteral("SELECT SUM(VAL_TITULO) TOT_CREDITO FROM FIN_TITULO WHERE ") + Quem.Filtro("")
                        + Condicoes(QString(), status, v),
                    "TOT_CREDITO");
    }
    // The vehicle-sale share of T: the same conditions, kept to titles whose billing contact has
    // ORIGEM 'V' and the same client as the title. Callers subtract it from T.
    double V(const QStringList &status, const TVencimento &v)
    {
        QString sql = QStringLiteral("SELECT SUM(TIT.VAL_TITULO) TOT_ABATER FROM FIN_TITULO TIT")
                      + VendaVeiculo(QStringLiteral("TIT")) + QStringLiteral(" WHERE CCO.ORIGEM = 'V' and ")
                      + Quem.Filtro("CCO") + QStringLiteral(" and TIT.CLIENTE = CCO.CLIENTE");
        // Only for the plain {"EM"} list must the billing header's client also match; the PP and
        // EM/CD sums skip this test.
        if (status == QStringList{QStringLiteral("EM")})
            sql += QStringLiteral(" and FMC.CLIENTE = CCO.CLIENTE");
        return Soma(sql + Condicoes(QStringLiteral("TIT."), status, v), "TOT_ABATER");
    }
    // Returns recorded against the customer's EM titles in the window. JuncaoTitulo ties each
    // FIN_DEVOLUCAO row to its title.
    double R(const TVencimento &v)
    {
        return Soma(QStringLiteral("SELECT SUM(FD.VAL_DEVOLUCAO) TOT_DEVOLUCAO FROM FIN_DEVOLUCAO FD, FIN_TITULO FT"
                                   " WHERE ")
                        + Quem.Filtro("FT") + QStringLiteral(" and ")
                        + JuncaoTitulo(QStringLiteral("FD"), QStringLiteral("FT"))
                        + Condicoes(QStringLiteral("FT."), {QStringLiteral("EM")}, v),
                    "TOT_DEVOLUCAO");
    }
    // Payments made on the customer's PP titles in the window.
    double P(const TVencimento &v)
    {
        return Soma(QStringLiteral("SELECT SUM(FP.VAL_PAGAMENTO) TOT_PAGTO FROM FIN_TITULO_PAGAMENTO FP, FIN_TITULO FT"
                                   " WHERE ")
                        + Quem.Filtro("FT") + QStringLiteral(" and ")
                        + JuncaoTitulo(QStringLiteral("FP"), QStringLiteral("FT"))
                        + Condicoes(QStringLiteral("FT."), {QStringLiteral("PP")}, v),
                    "TOT_PAGTO");
    }
    // The vehicle-sale share of P, found through the same contact join as V, so that P - VP leaves
    // the payments of the other titles.
    double VP(const TVencimento &v)
    {
        return Soma(QStringLiteral("SELECT SUM(FP.VAL_PAGAMENTO) TOT_ABATER FROM FIN_TITULO TIT"
                                   " inner join FIN_TITULO_PAGAMENTO FP on (")
                        + JuncaoTitulo(QStringLiteral("FP"), QStringLiteral("TIT")) + QLatin1Char(')')
                        + VendaVeiculo(QStringLiteral("TIT")) + QStringLiteral(" WHERE CCO.ORIGEM = 'V' and ")
                        + Quem.Filtro("CCO") + QStringLiteral(" and TIT.CLIENTE = CCO.CLIENTE")
                        + Condicoes(QStringLiteral("TIT."), {QStringLiteral("PP")}, v),
                    "TOT_ABATER");
    }

    // What is left of the partly paid titles: their value less their
    // payments, unless the payments exceed it (then the whole value).
    double ParcialmentePagos(const TVencimento &v, double &vencidoExtra)
    {
        // Worked case: T = 1000, V = 200, P = 500, VP = 100. Then vencidoExtra grows by 100, pp =
        // 800 and pago = 400, so 400 is returned. With P = 1000 instead, pago = 900 > 800 and the
        // full 800 is returned.
        const double vPP = V({QStringLiteral("PP")}, v);
        const double vVP = VP(v);
        // The vehicle-sale PP titles, less their payments, are kept out of the term total and
        // collected in vencidoExtra instead.
        vencidoExtra += vPP - vVP;
        double pp = T({QStringLiteral("PP")}, v) - vPP;
        const double pago = P(v) - vVP;
        if (pp >= pago)
            pp -= pago;
        return pp;
    }
};

// Reads a switch column: a null becomes "N", anything else is trimmed. A test against "S"
// therefore treats null as off.
QString Chave(TSQLDataSet *q, const char *campo)
{
    TField *f = q->FieldByName(QLatin1String(campo));
    return f->IsNull() ? QStringLiteral("N") : f->AsString().trimmed();
}

// The customer's side of the balance check: the finance switches, the credit
// record and the term total (per installment month or from the processing
// date on).
struct TVerificacaoB
{
    // Statements shared by the monthly total and by VerificaCreditoClienteB's own sums.
    TSaldosCredito s;
    // Processing date of the application; both the term and the overdue windows are measured from
    // it.
    rtl::TDateTime Hoje = 0;
    // LIMITE_CREDITO_MENSAL; TotalMensal is used only when this is on and the installment text is
    // not blank.
    bool Mensal = false;
    bool SomaNaoFaturados = false;
    // LIMITE_CREDITO of the group when the group is judged, otherwise of the client.
    double Limite = 0;
    // Trimmed BLOQUEIO_CREDITO text, compared in VerificaCreditoClienteB only against "0".
    QString Bloqueio;

    // The three reads must keep this order. The parameters decide usaGrupo, the client row
    // supplies Grupo, and only then can the third statement choose between the group's limit and
    // the client's.
    void LeParametros(int empresa, int revenda, int cliente)
    {
        bool usaGrupo = false;
        LePrimeiraLinha(
            s.sds,
            rtl::Preenche(QStringLiteral("SELECT CONS_LIMITECRED_CARTAO, CONS_LIMITECRED_CHEQUE, CONS_LIMITECRED_CTARECEBER,"
                                         " UTILIZAR_LIMITE_GRUPO, LIMITE_CREDITO_MENSAL, SOMAR_VENDAS_NAOREALIZADAS,"
                                         " SOMAR_VENDAS_BALCAO, SOMAR_VENDAS_OFICINA, SOMAR_VENDAS_ORCAMENTOS,"
                                         " SOMAR_TODO_ATENDIMENTO, CONS_AD_RECEB_COMPRA_PRAZO FROM FIN_PARAMETRO"
                                         " WHERE EMPRESA = %1 AND REVENDA = %2"),
                          empresa, revenda),
            [&](TSQLDataSet *q) {
                QString lista;
                // Each switch set to "S" adds its type with a trailing comma. With CARTAO and
                // CTARECEBER on, lista is "'CT','CR'," and, after chop, FiltroTipo is " IN ('CF',
                // 'CP', 'CT','CR')". CF and CP enter only together with at least one switch.
                const char *const tipos[][2] = {{"CONS_LIMITECRED_CARTAO", "'CT',"},
                                                {"CONS_LIMITECRED_CHEQUE", "'CH',"},
                                                {"CONS_LIMITECRED_CTARECEBER", "'CR',"},
                                                {"CONS_AD_RECEB_COMPRA_PRAZO", "'AD',"}};
                for (const auto &t : tipos)
                    if (Chave(q, t[0]) == u"S")
                        lista += QLatin1String(t[1]);
                if (!lista.isEmpty()) {
                    lista.chop(1);
                    s.FiltroTipo = QStringLiteral(" IN ('CF', 'CP', ") + lista + QLatin1Char(')');
                }
                usaGrupo = Chave(q, "UTILIZAR_LIMITE_GRUPO") == u"S";
                Mensal = Chave(q, "LIMITE_CREDITO_MENSAL") == u"S";
                SomaNaoFaturados = Chave(q, "SOMAR_VENDAS_NAOREALIZADAS") == u"S";
            });
        // Set before the group read, because Quem.Filtro relies on Cliente whether or not the
        // group is used.
        s.Quem.Cliente = cliente;
        LePrimeiraLinha(s.sds,
                        QStringLiteral("SELECT GRUPO_CLIENTE, LIMITE_CREDITO FROM FAT_CLIENTE WHERE CLIENTE = %1").arg(cliente),
                        [&](TSQLDataSet *q) { s.Quem.Grupo = q->FieldByName(QStringLiteral("GRUPO_CLIENTE"))->AsInteger(); });
        // The group is judged only when the switch is on and the client has a positive group. A
        // client without a group falls back to its own limit even when the switch is on.
        s.Quem.UsaGrupo = usaGrupo && s.Quem.Grupo > 0;
        LePrimeiraLinha(s.sds,
                        s.Quem.UsaGrupo ? QStringLiteral("SELECT LIMITE_CREDITO, BLOQUEIO_CREDITO FROM FAT_GRUPO_CLIENTE"
                                                         " WHERE GRUPO_CLIENTE = %1").arg(s.Quem.Grupo)
                                        : QStringLiteral("SELECT LIMITE_CREDITO, BLOQUEIO_CREDITO FROM FAT_CLIENTE"
                                                         " WHERE CLIENTE = %1").arg(cliente),
                        [&](TSQLDataSet *q) {
                            Limite = q->FieldByName(QStringLiteral("LIMITE_CREDITO"))->AsFloat();
                            Bloqueio = q->FieldByName(QStringLiteral("BLOQUEIO_CREDITO"))->AsString().trimmed();
                        });
    }

    // Term total of the installment months in order, up to the first month
    // over the limit; the overdue total and its vehicle-sale part come from
    // that same month. `naoFaturados` is asked once per month.
    template <class F>
    void TotalMensal(const QString &pParcelas, F naoFaturados, double &prazo, double &vencido, double &vencidoExtra)
    {
        const QStringList em{QStringLiteral("EM")};
        const QStringList emCd{QStringLiteral("EM"), QStringLiteral("CD")};
        // Each line of pParcelas gives a day offset through DiasParcela. With Hoje on 10 March and
        // 30 days, the reference is 9 April, and the month window runs from 1 to 30 April.
        for (const QString &linha : LinhasParcelas(pParcelas)) {
            const rtl::TDateTime referencia = Hoje + DiasParcela(linha);
            const TVencimento mes{TVencimento::Entre, PrimeiroDiaTdt(referencia), UltimoDiaTdt(referencia)};
            // prazo is reassigned on every month, not added up. It ends as the total of the month
            // where the loop stopped: the first one over Limite, or else the last line.
            prazo = s.T(em, mes) + naoFaturados();
            prazo -= s.V(em, mes) + s.R(mes);
            double semEfeito = 0;   // the month's partly paid titles add nothing to the overdue extra
            prazo += s.ParcialmentePagos(mes, semEfeito);
            // The overdue window runs from the first day of the reference month up to Hoje; its V
            // part is set aside in vencidoExtra.
            const TVencimento atraso{TVencimento::Entre, PrimeiroDiaTdt(referencia), Hoje};
            const double vAtraso = s.V(emCd, atraso);
            vencido = s.T(emCd, atraso) - vAtraso;
            // Unlike prazo and vencido, vencidoExtra accumulates over every month visited.
            vencidoExtra += vAtraso;
            // Breaking here leaves the over-limit month's values in the caller's variables for its
            // limit test.
            if (prazo > Limite)
                break;
        }
    }
};

} // namespace

// Computes the term total and the overdue total, judges the term total against the limit, then
// lets VerificaCreditoClienteA decide or refine the code. The two unnamed string parameters are
// not read; the application's own date and database are used in their place.
int TdmGeralServer::VerificaCreditoClienteB(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS,
                                            int Cliente, int Status, const QString &Tipo_Servico_OS,
                                            const QString & /*DataProcessamento*/,
                                            const QString & /*BancoDados*/, double &dPfTotPrazo,
                                            double &dPfTotVencido, const QString &pParcelas,
                                            bool pConsideraContatoAtual)
{
    const ui::TCursorEspera espera;
    // Closes sdsConsultaLoc1 on every exit, including exceptions thrown by any statement.
    const auto fecha = qScopeGuard([this] { sdsConsultaLoc1->Close(); });
    TVerificacaoB b;
    b.s.sds = sdsConsultaLoc1;
    b.s.Banco = Aplicacao->BancoDados();
    b.Hoje = Aplicacao->DataProcessamento();
    // Reads the parameters of the application's company and dealer, not those of the Empresa and
    // Revenda arguments. Those arguments reach only check A.
    b.LeParametros(Aplicacao->Empresa(), Aplicacao->Revenda(), Cliente);
    TSaldosCredito &s = b.s;

    // Sales not billed yet count for the customer's group only when the
    // group is judged: otherwise the other clients' sales would weigh on
    // this customer's own limit.
    const auto naoFaturados = [&] {
        // The lambda runs BuscaValoresNaoFaturados again on each call: once in the plain branch,
        // and once per visited month in TotalMensal.
        return b.SomaNaoFaturados ? BuscaValoresNaoFaturados(Cliente, s.Quem.UsaGrupo ? s.Quem.Grupo : 0, Contato,
                                                             pConsideraContatoAtual)
                                  : 0.0;
    };
    const QStringList em{QStringLiteral("EM")};
    const QStringList emCd{QStringLiteral("EM"), QStringLiteral("CD")};
    double vencidoExtra = 0;
    // The monthly way needs both the switch and some installment text; otherwise titles due from
    // Hoje onward form the total.
    if (b.Mensal && !pParcelas.trimmed().isEmpty()) {
        b.TotalMensal(pParcelas, naoFaturados, dPfTotPrazo, dPfTotVencido, vencidoExtra);
    } else {
        const TVencimento aVencer{TVencimento::APartir, b.Hoje, 0};
        dPfTotPrazo = s.T(em, aVencer) + naoFaturados();
        // R({}) has no date condition, so the returns on EM titles of any due date are subtracted,
        // while T and V count only from Hoje.
        dPfTotPrazo -= s.V(em, aVencer) + s.R({});
    }
    // Both ways end with the partly paid titles and the overdue total of
    // every date.
    dPfTotPrazo += s.ParcialmentePagos({}, vencidoExtra);
    // Due strictly before Hoje. The assignment below replaces whatever overdue value TotalMensal
    // left behind.
    const TVencimento vencidos{TVencimento::Antes, b.Hoje, 0};
    const double vVencidos = s.V(emCd, vencidos);
    dPfTotVencido = s.T(emCd, vencidos) - vVencidos;
    vencidoExtra += vVencidos;

    // An empty block is not "0": the customer is under control.
    int codigo = b.Bloqueio != u"0" && dPfTotPrazo > b.Limite ? 14 : 0;
    // Check A runs when the limit test passed, or when Status is 4 despite a failed test. Traces:
    // Status 4, code 14 and a = 4 give 4; code 0 and a = 3 give 3; code 14 with Status 1 skips A
    // and stays 14.
    if (codigo != 14 || Status == 4) {
        // Receives the application's processing date as text and its database, not the unnamed
        // parameters.
        const int a = VerificaCreditoClienteA(Empresa, Revenda, Contato, Contador, Nro_OS, Cliente, Status,
                                              Tipo_Servico_OS, rtl::DateTimeToStr(b.Hoje), s.Banco, pParcelas);
        if ((Status == 4 && a == 4) || (codigo == 0 && a > 0))
            codigo = a;
    }
    // The vehicle-sale titles left out of the totals count as overdue only
    // for an overdue verdict at the last step.
    if (!(codigo == 4 && Status == 4))
        vencidoExtra = 0;
    dPfTotVencido += vencidoExtra;
    return codigo;
}

namespace {

// The statements of the sales not billed yet; every one carries the customer
// condition on OFI_ATENDIMENTO OA and, when asked, leaves one attendance out.
struct TNaoFaturados
{
    QString Cliente;      // "WHERE ..." on OA.CLIENTE_FATURAMENTO
    QString SemContato;   // " and OA.CONTATO <> n" or empty
    QString Validade;     // the processing date as an SQL literal

    // Juncao("OFP", "OA", "EMPRESA,CONTATO") gives " (OFP.EMPRESA = OA.EMPRESA and OFP.CONTATO =
    // OA.CONTATO)". The list is split on commas only, so it must contain no spaces.
    static QString Juncao(const char *a, const char *b, const char *colunas)
    {
        QStringList partes;
        for (const QString &c : QString::fromLatin1(colunas).split(QLatin1Char(',')))
            partes << QStringLiteral("%1.%3 = %2.%3").arg(QLatin1String(a), QLatin1String(b), c);
        return QStringLiteral(" (") + partes.join(QStringLiteral(" and ")) + QLatin1Char(')');
    }
    // Cliente starts with WHERE, so every condition passed here must start with " and ". The
    // attendance exclusion always comes last.
    QString Onde(const QString &condicoes) const { return Cliente + condicoes + SemContato; }

    // Value of the requests (parts and services asked, each unit value x
    // quantity - discount) of OFI_SOLICITACAO OS.
    static QString ValorSolicitado(const char *tabela, const char *alias)
    {
        // Summing per request before the join keeps a request with several parts from multiplying
        // rows. The left join leaves VALOR null for a request without items, which the callers
        // coalesce to 0.
        return QStringLiteral(" left join (select EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO,"
                              " SUM(coalesce(VAL_UNITARIO,0) * coalesce(QUANTIDADE,0) - coalesce(VAL_DESCONTO,0)) VALOR"
                              " from %1 group by EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO) %2 on")
                   .arg(QLatin1String(tabela), QLatin1String(alias))
               + Juncao(alias, "OS", "EMPRESA,REVENDA,CONTATO,NRO_SOLICITACAO");
    }
    // The keyword is inserted as given; callers pass "exists" or "not exists" to pick requests
    // with or without a quote.
    static QString Orcamento(const char *existe)
    {
        return QStringLiteral(" and %1 (select ORC.NRO_ORCAMENTO from OFI_ORCAMENTO ORC where")
                   .arg(QLatin1String(existe))
               + Juncao("ORC", "OS", "EMPRESA,REVENDA,CONTATO,NRO_ORCAMENTO") + QLatin1Char(')');
    }
    // Keeps attendances that have no workshop order, so quotes already turned into orders are not
    // counted twice.
    static QString SemOrdemServico()
    {
        return QStringLiteral(" and not exists (select OOS.NRO_OS from OFI_ORDEM_SERVICO OOS where")
               + Juncao("OOS", "OA", "EMPRESA,REVENDA,CONTATO") + QLatin1Char(')');
    }
    static QString TresChaves() { return QStringLiteral(" and OA.EMPRESA > 0 and OA.REVENDA > 0 and OA.CONTATO > 0"); }

    // Without the whole-attendance switch, this sums the credit-blocking payment forms of
    // attendances in situations 0 and 1. With it, it sums the parts total of attendances in
    // situation 0. In both cases the auto-busca joins admit attendances with no linked order, or
    // orders paid with the dealer-credit codes.
    QString Balcao(bool todoAtendimento, bool autoBusca) const
    {
        QString juncoes, condicoes;
        if (autoBusca) {
            juncoes = QStringLiteral(" left join CAC_CONTATO CC on") + Juncao("CC", "OA", "EMPRESA,REVENDA,CONTATO")
                      + QStringLiteral(" left join FOR_AUTO_BUSCA_PEDIDO FABP on (FABP.EMPRESA = CC.EMPRESA"
                                       " and FABP.REVENDA = CC.REVENDA and FABP.ORDER_ID = CC.ORDER_ID_AUTO_BUSCA)");
            condicoes = QStringLiteral(" and ((FABP.ORDER_ID > 0 and FABP.PAYMENT_CODE IN ('DEALERCREDIT', 'DEALER_CREDIT'))"
                                       " or FABP.ORDER_ID IS NULL)");
        }
        if (!todoAtendimento)
            return QStringLiteral("select SUM(OFP.VALOR) VALOR from OFI_ATENDIMENTO OA"
                                  " inner join ofi_forma_pagamento OFP on")
                   + Juncao("OFP", "OA", "EMPRESA,REVENDA,CONTATO")
                   + QStringLiteral(" inner join fat_condicao_pagamento FCP on") + Juncao("FCP", "OFP", "EMPRESA,CONDICAO")
                   + juncoes
                   + Onde(QStringLiteral(" and OA.ORIGEM = 'P' and OA.SITUACAO in (0, 1) and FCP.BLOQUEIA_CREDITO = 'S'"
                                         " and OFP.ORIGEM = 'P'")
                          + TresChaves() + condicoes);
        return QStringLiteral("select SUM(PPB.VAL_TOTAL) VALOR from OFI_ATENDIMENTO OA"
                              " inner join PEC_PECA_BALCAO PPB on (PPB.EMPRESA = OA.EMPRESA"
                              " and PPB.REVENDA = OA.REVENDA and PPB.ATENDE_BALCAO = OA.CONTATO)")
               + juncoes
               + Onde(QStringLiteral(" and OA.ORIGEM = 'P' and OA.SITUACAO in (0)") + TresChaves() + condicoes);
    }

    // Payment forms of the workshop orders whose attendance has a request
    // meeting `solicitacoes` (without a quote, or with one). Tested with
    // "exists": joined to the requests, each form would count once per
    // service kind of the attendance's requests.
    QString FormasPagamentoOS(const QString &solicitacoes) const
    {
        // A form counts only when its TIPO_SERVICO_OS matches a service column of the order that
        // is filled and not '9'.
        return QStringLiteral("select SUM(OFP.VALOR) VALOR from OFI_ATENDIMENTO OA"
                              " inner join OFI_ORDEM_SERVICO OOS on (OOS.REVENDA = OA.REVENDA"
                              " and OOS.EMPRESA = OA.EMPRESA and OOS.CONTATO = OA.CONTATO)")
               + QStringLiteral(" inner join ofi_forma_pagamento_os OFP on (OFP.EMPRESA = OOS.EMPRESA"
                                " and OFP.REVENDA = OOS.REVENDA and OFP.NRO_OS = OOS.NRO_OS"
                                " and ((OFP.TIPO_SERVICO_OS = 'E' and OOS.SERVICO_EXTERNO is not null and OOS.SERVICO_EXTERNO <> '9')"
                                " or (OFP.TIPO_SERVICO_OS = 'R' and OOS.SERVICO_REVISAO is not null and OOS.SERVICO_REVISAO <> '9')"
                                " or (OFP.TIPO_SERVICO_OS = 'F' and OOS.SITUACAO_FRANQUIA is not null and OOS.SITUACAO_FRANQUIA <> '9')))"
                                " inner join fat_condicao_pagamento FCP on")
               + Juncao("FCP", "OFP", "EMPRESA,CONDICAO")
               + Onde(QStringLiteral(" and OA.ORIGEM = 'O' and OFP.ORIGEM = 'P' and OA.SITUACAO in (0, 1)"
                                     " and FCP.BLOQUEIA_CREDITO = 'S'")
                      + TresChaves()
                      + QStringLiteral(" and exists (select S.NRO_SOLICITACAO from OFI_SOLICITACAO S where")
                      + Juncao("S", "OOS", "EMPRESA,REVENDA,CONTATO") + QStringLiteral(" and %1)").arg(solicitacoes));
    }
    // Requested value of the workshop orders' requests, with or without a quote.
    QString SolicitadoOS(const char *orcamento) const
    {
        // Sums requested parts and services of E and R requests on workshop orders still in
        // situations 0 or 1. "not exists" keeps requests without a quote; "exists" keeps quoted
        // ones.
        return QStringLiteral("select SUM(coalesce(PECA.VALOR,0) +coalesce(SERVICO.VALOR,0)) VALOR"
                              " from OFI_ATENDIMENTO OA inner join OFI_ORDEM_SERVICO OOS on")
               + Juncao("OOS", "OA", "EMPRESA,REVENDA,CONTATO")
               + QStringLiteral(" inner join OFI_SOLICITACAO OS on") + Juncao("OS", "OA", "EMPRESA,REVENDA,CONTATO")
               + ValorSolicitado("OFI_PECA_SOLICITADA", "PECA") + ValorSolicitado("OFI_SERVICO_SOLICITADO", "SERVICO")
               + Onde(QStringLiteral(" and OA.ORIGEM = 'O' and OA.SITUACAO in (0, 1) and OS.TIPO_SERVICO_OS in ('E', 'R')")
                      + Orcamento(orcamento));
    }

    // Payment forms of quotes still valid on the processing date whose attendance has no workshop
    // order yet.
    QString OrcamentoFormasPagamento() const
    {
        return QStringLiteral("select SUM(OFP.VALOR) VALOR from OFI_ATENDIMENTO OA"
                              " inner join OFI_FORMA_PAGAMENTO OFP on")
               + Juncao("OFP", "OA", "EMPRESA,REVENDA,CONTATO")
               + QStringLiteral(" inner join fat_condicao_pagamento FCP on") + Juncao("FCP", "OFP", "EMPRESA,CONDICAO")
               + Onde(QStringLiteral(" and FCP.BLOQUEIA_CREDITO = 'S' and OFP.ORIGEM = 'P' and OA.ORIGEM = 'O'"
                                     " and exists (select OO.NRO_ORCAMENTO from ofi_orcamento OO where")
                      + Juncao("OO", "OA", "EMPRESA,REVENDA,CONTATO")
                      + QStringLiteral(" and OO.DTA_VALIDADE >= %1)").arg(Validade) + SemOrdemServico());
    }
    // GROUP BY yields one row per request; soma adds every row, not just the first.
    QString OrcamentoSolicitado() const
    {
        return QStringLiteral("select SUM(coalesce(PECA.VALOR,0) +coalesce(SERVICO.VALOR,0)) VALOR"
                              " from OFI_ATENDIMENTO OA inner join ofi_orcamento OO on")
               + Juncao("OO", "OA", "EMPRESA,REVENDA,CONTATO")
               + QStringLiteral(" inner join OFI_SOLICITACAO OS on") + Juncao("OS", "OO", "EMPRESA,REVENDA,CONTATO,NRO_ORCAMENTO")
               + ValorSolicitado("OFI_PECA_SOLICITADA", "PECA") + ValorSolicitado("OFI_SERVICO_SOLICITADO", "SERVICO")
               + Onde(QStringLiteral(" and OA.ORIGEM = 'O' and OS.TIPO_SERVICO_OS in ('E', 'R')") + SemOrdemServico()
                      + QStringLiteral(" and OO.DTA_VALIDADE >= %1").arg(Validade))
               + QStringLiteral(" GROUP BY OS.NRO_SOLICITACAO");
    }
};

} // namespace

// Reads the four sum switches and, for one brand, the auto-busca flag. It then builds the customer
// condition and adds up the chosen statements on sdsAux, which is closed on every exit.
double TdmGeralServer::BuscaValoresNaoFaturados(int pCliente, int pGrupo, int pcontato, bool pConsideraContatoAtual)
{
    TSQLDataSet *sdsAux = SqlDataSet(QStringLiteral("sdsAux"));
    const auto fecha = qScopeGuard([sdsAux] { sdsAux->Close(); });
    const int empresa = Aplicacao->Empresa();
    const int revenda = Aplicacao->Revenda();

    // Each switch starts at "N", the same value Chave gives a null column.
    QString balcao = QStringLiteral("N"), oficina = balcao, orcamentos = balcao, todo = balcao;
    LePrimeiraLinha(sdsAux,
                    rtl::Preenche(QStringLiteral("select SOMAR_VENDAS_BALCAO, SOMAR_VENDAS_OFICINA, SOMAR_VENDAS_ORCAMENTOS,"
                                                 " SOMAR_TODO_ATENDIMENTO from FIN_PARAMETRO where EMPRESA = %1 and REVENDA = %2"),
                                  empresa, revenda),
                    [&](TSQLDataSet *q) {
                        balcao = Chave(q, "SOMAR_VENDAS_BALCAO");
                        oficina = Chave(q, "SOMAR_VENDAS_OFICINA");
                        orcamentos = Chave(q, "SOMAR_VENDAS_ORCAMENTOS");
                        todo = Chave(q, "SOMAR_TODO_ATENDIMENTO");
                    });
    bool autoBusca = false;
    // The auto-busca parameter is read only for this brand; for any other, autoBusca stays false.
    if (Aplicacao->Marca() == u"FORD")
        LePrimeiraLinha(sdsAux,
                        rtl::Preenche(QStringLiteral("select INTEGRA_AUTO_BUSCA from FOR_PARAMETRO where EMPRESA = %1 and REVENDA = %2"),
                                      empresa, revenda),
                        [&](TSQLDataSet *q) { autoBusca = Chave(q, "INTEGRA_AUTO_BUSCA") == u"S"; });

    TNaoFaturados n;
    // For a group, counts attendances billed to any client of that group; otherwise only those
    // billed to pCliente.
    n.Cliente = pGrupo > 0 ? QStringLiteral(" WHERE EXISTS ( Select CLIENTE from FAT_CLIENTE FCL WHERE"
                                            " OA.CLIENTE_FATURAMENTO = FCL.CLIENTE and FCL.GRUPO_CLIENTE = %1)")
                                 .arg(pGrupo)
                           : QStringLiteral(" WHERE OA.CLIENTE_FATURAMENTO = %1").arg(pCliente);
    // The given attendance is left out only when its number is positive and the caller did not ask
    // to count it.
    if (pcontato > 0 && !pConsideraContatoAtual)
        n.SemContato = QStringLiteral(" and OA.CONTATO <> %1").arg(pcontato);
    // Quotes count only while DTA_VALIDADE is on or after the processing date.
    n.Validade = DataPSql(Aplicacao->BancoDados(), Aplicacao->DataProcessamento());
    // Any value other than "N" selects whole-attendance values, not just "S".
    const bool todoAtendimento = todo != u"N";

    // Every row of a statement adds its value (the grouped quotes give one
    // row per request).
    double total = 0;
    // Runs the statement and adds VALOR from every row it returns.
    const auto soma = [&](const QString &sql) {
        TConsultaAberta consulta(sdsAux, sql);
        for (; !sdsAux->Eof(); sdsAux->Next())
            total += consulta.Valor("VALOR");
    };
    // The auto-busca flag alone is enough to run the counter statement, even with
    // SOMAR_VENDAS_BALCAO off.
    if (balcao == u"S" || autoBusca)
        soma(n.Balcao(todoAtendimento, autoBusca));
    // Workshop sales without a quote: the requested value in whole-attendance mode, otherwise the
    // credit-blocking payment forms.
    if (oficina == u"S")
        soma(todoAtendimento ? n.SolicitadoOS("not exists")
                             : n.FormasPagamentoOS(QStringLiteral("S.NRO_ORCAMENTO is null")));
    if (orcamentos == u"S") {
        if (todoAtendimento) {
            soma(n.OrcamentoSolicitado());
            soma(n.SolicitadoOS("exists"));
        } else {
            soma(n.OrcamentoFormasPagamento());
            // Payment forms of orders whose request carries a quote; the exists clause ties
            // OFI_ORCAMENTO to request S.
            soma(n.FormasPagamentoOS(QStringLiteral("exists (select ORC.NRO_ORCAMENTO from OFI_ORCAMENTO ORC where")
                                     + TNaoFaturados::Juncao("ORC", "S", "EMPRESA,REVENDA,CONTATO,NRO_ORCAMENTO")
                                     + QLatin1Char(')')));
        }
    }
    return total;
}

// Returns a packet of MES, VALOR and SALDO rows, one per due month of the open CR titles of a
// client or group. The result is true only when at least one month was written.
bool TdmGeralServer::ValorTitulosAbertoMensal(DataPacket &pDatset, int pCliente, int pGrupo)
{
    TSQLDataSet *sdsAux = SqlDataSet(QStringLiteral("sdsAux"));
    const auto fecha = qScopeGuard([sdsAux] { sdsAux->Close(); });
    try {
        // Built for this call and freed with it: its packet is what leaves.
        TClientDataSet meses;
        meses.FieldDefs().Add(QStringLiteral("MES"), ftString, 10);
        meses.FieldDefs().Add(QStringLiteral("VALOR"), ftFloat);
        meses.FieldDefs().Add(QStringLiteral("SALDO"), ftFloat);
        meses.CreateDataSet();

        QString lista;
        double limite = 0;
        const auto leLimite = [&](TSQLDataSet *q) { limite = q->FieldByName(QStringLiteral("LIMITE_CREDITO"))->AsFloat(); };
        // A group number below 1 means the client alone, read with its own limit.
        if (pGrupo < 1) {
            lista = QString::number(pCliente);
            LePrimeiraLinha(sdsAux, QStringLiteral("select LIMITE_CREDITO from FAT_CLIENTE where CLIENTE = %1").arg(pCliente),
                            leLimite);
        } else {
            {
                TConsultaAberta clientes(sdsAux, QStringLiteral("select CLIENTE from FAT_CLIENTE where GRUPO_CLIENTE = %1")
                                                     .arg(pGrupo));
                // For clients 5 and 7 this builds ",5,7", which RemoveVirgulasExtremas then trims
                // for the IN list.
                for (; !sdsAux->Eof(); sdsAux->Next())
                    lista += QLatin1Char(',') + clientes.Campo("CLIENTE")->AsString();
            }
            lista = RemoveVirgulasExtremas(lista);
            // A group without clients has nothing to list (and "in ()" is no
            // SQL): an empty packet, false.
            if (lista.isEmpty()) {
                pDatset = meses.Data();
                return false;
            }
            LePrimeiraLinha(sdsAux,
                            QStringLiteral("select LIMITE_CREDITO from FAT_GRUPO_CLIENTE where GRUPO_CLIENTE = %1").arg(pGrupo),
                            leLimite);
        }

        bool resultado = false;
        const auto grava = [&](const QString &mes, double valor) {
            meses.Append();
            meses.FieldByName(QStringLiteral("MES"))->SetAsString(mes);
            meses.FieldByName(QStringLiteral("VALOR"))->SetAsFloat(valor);
            // SALDO is the limit less that month's value alone. For example, a limit of 10000 and
            // a month of 2500 give 7500. Earlier months do not reduce it.
            meses.FieldByName(QStringLiteral("SALDO"))->SetAsFloat(ArredondaValor(-2, limite - valor));
            meses.Post();
            resultado = true;
        };
        {
            // Each CR title with status EM or PP, valued as its amount less its payments.
            // Vehicle-sale titles are excluded, and the newest due date comes first.
            TConsultaAberta titulos(
                sdsAux,
                QStringLiteral("select FTI.DTA_VENCIMENTO, FTI.VAL_TITULO - COALESCE((select SUM(FTP.VAL_PAGAMENTO)"
                               " from FIN_TITULO_PAGAMENTO FTP where %1), 0) VALOR from FIN_TITULO FTI"
                               " where FTI.CLIENTE in (%2) and FTI.TIPO = 'CR' and FTI.STATUS in ('EM', 'PP') and %3"
                               " order by FTI.DTA_VENCIMENTO desc")
                    .arg(JuncaoTitulo(QStringLiteral("FTP"), QStringLiteral("FTI")), lista,
                         SemVendaVeiculo(QStringLiteral("FTI"))));
            const auto chave = [&] {
                return AmPMesAno(QString::number(DmaPAmd(rtl::DateToStr(titulos.Campo("DTA_VENCIMENTO")->AsDateTime()))));
            };
            // The rows are counted first because the loop must recognize the last row to write the
            // final month; First then rewinds the dataset.
            int n = 0;
            for (; !sdsAux->Eof(); sdsAux->Next())
                ++n;
            sdsAux->First();
            // When there are no rows, the loop below never runs, no month is written and the
            // result stays false.
            QString atual = n > 0 ? chave() : QString();
            double soma = 0;
            // Trace with months Mar, Mar, Feb (n = 3): rows 1 and 2 build soma = v1 + v2. Row 3
            // differs and is last, so Mar gets v1 + v2 and Feb gets v3. With a single row, j = n
            // and the month matches, so it writes v1.
            for (int j = 1; !sdsAux->Eof(); sdsAux->Next(), ++j) {
                const QString mes = chave();
                const double valor = titulos.Valor("VALOR");
                if (mes == atual && j < n) {
                    soma += valor;
                } else if (j == n && mes == atual) {
                    grava(atual, soma + valor);
                } else if (j == n) {
                    grava(atual, soma);
                    grava(mes, valor);
                } else {
                    grava(atual, soma);
                    atual = mes;
                    soma = valor;
                }
            }
        }
        pDatset = meses.Data();
        return resultado;
    } catch (...) {
        GravaLog(PastaLog() + QStringLiteral("/Log.txt"), QStringLiteral("ValorTitulosAbertoMensal: "),
                 MensagemExcecao(std::current_exception()));
        return false;
    }
}
