/*
 * Checks a customer's credit and returns a single verdict code. The module owns one SQL dataset
 * whose BeforeOpen hook adapts each command for the check's database kind and dealership.
 * VerificaCreditoClienteA loads the call's keys into a TVerificacaoA and calls its steps in a
 * fixed order. Each step runs its queries through that shared dataset and keeps what it read in
 * members that later steps use. LeDepartamento must come before the overdue and visit checks,
 * LeChaves before LeRegistroCredito, and LeFiltrosTipo before any sum. Codigo starts at Liberado,
 * and each rule that fires overwrites it, so the last rule to fire decides the answer.
 */
#include "server/udmIntegracaoKovraDMSGeral.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/ModuloDados.h"
#include "platform/data/DialetoBanco.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"
#include "server/CreditoCliente.h"
#include "server/ConsultaAberta.h"

#include <QScopeGuard>

TdmIntegracaoKovraDMSGeral *dmIntegracaoKovraDMSGeral = nullptr;

// The dataset and the provider are Qt children of this module, so they are destroyed with it.
// poAllowCommandText lets the provider take SQL text from its client.
TdmIntegracaoKovraDMSGeral::TdmIntegracaoKovraDMSGeral(QObject *AOwner) : QObject(AOwner)
{
    setObjectName(QStringLiteral("dmIntegracaoKovraDMSGeral"));
    sdsAux = new TSQLDataSet(this);
    sdsAux->setObjectName(QStringLiteral("sdsAux"));
    sdsAux->SetMaxBlobSize(-1);
    dspAux = new TDataSetProvider(this);
    dspAux->SetName(QStringLiteral("dspAux"));
    dspAux->SetDataSet(sdsAux);
    dspAux->SetOptions(poAllowCommandText);
}

// Datasets that are not TSQLDataSet pass through untouched. On any server other than SQL Server,
// the whole text is adapted and the parameters are kept.
void TdmIntegracaoKovraDMSGeral::sdsPadraoBeforeOpen(TDataSet *DataSet)
{
    auto *sds = qobject_cast<TSQLDataSet *>(DataSet);
    if (!sds)
        return;
    const auto &adapta = ContextoModulos().AdaptaSQL;
    const QString comando = sds->CommandText();
    if (TipoBancoDeTexto(sPbBanco) != TTipoBanco::SqlServer) {
        sds->SetCommandText(adapta(comando, sPbBanco, iPbRevenda, false));
        return;
    }
    // SQL Server path: newlines become spaces and one trailing space is added before adapting.
    QString trabalho = comando;
    trabalho.replace(QLatin1Char('\n'), QLatin1Char(' '));
    trabalho += QLatin1Char(' ');
    const bool tinhaParametros = sds->Params().Count() > 0;
    int inline_ = 0;
    // Parameters are inlined only when the text has a sub-select. Example: a parameterised command
    // with no sub-select keeps its parameters, and its text is not adapted at all.
    if (tinhaParametros && TemSubSelect(trabalho))
        inline_ = InlineParametros(trabalho, sds->Params());
    // Once the values are in the text, the parameter list is cleared so the dataset does not bind
    // them a second time.
    if (inline_ > 0)
        sds->Params().Clear();
    if (inline_ > 0 || !tinhaParametros)
        sds->SetCommandText(adapta(trabalho, sPbBanco, iPbRevenda, false).trimmed());
}

namespace {

using Codigo = TdmIntegracaoKovraDMSGeral::TCodigoCredito;

// One check: the values read so far and one member per step.
struct TVerificacaoA
{
    // Shared by every step. Each query closes and reopens this dataset, so only one result can be
    // open at a time.
    TSQLDataSet *sds = nullptr;
    QString Banco;
    int Empresa = 0, Revenda = 0, Contato = 0, Contador = 0, Nro_OS = 0, Cliente = 0;
    // Quoted once at setup, so the queries can drop it straight into their SQL.
    QString TipoServicoOS;   // already quoted
    rtl::TDateTime Processamento = 0;

    QString Departamento;
    TClienteCredito Quem;
    bool Mensal = false;
    QString TiposTitulo, TiposCheque;
    QString SituacaoCredito, BloqueioCredito;
    double LimiteCredito = 0;
    bool Prazo = false;
    // Each rule that fires assigns this. Steps that find nothing leave it unchanged.
    int Codigo = TdmIntegracaoKovraDMSGeral::Liberado;

    // The alias must include its own dot. Example: Chave("F.") with company 1 and dealership 2
    // gives "F.EMPRESA = 1 and F.REVENDA = 2". The default gives the same text with no prefix.
    QString Chave(const char *alias = "") const
    {
        const QString a = QLatin1String(alias);
        return rtl::Preenche(QStringLiteral("%1EMPRESA = %2 and %1REVENDA = %3"), a, Empresa, Revenda);
    }
    bool Existe(const QString &sql) { return !TConsultaAberta(sds, sql).Vazia(); }
    // The query must name its sum VALOR.
    double Soma(const QString &sql) { return TConsultaAberta(sds, sql).Valor("VALOR"); }

    void LeDepartamento();
    bool AprovacaoConcedida();
    void LeChaves();
    void LeFiltrosTipo();
    void LeRegistroCredito();
    void LePrazo();
    bool ExcedeLimiteMensal(const QString &pParcelas);
    bool ExcedeLimiteTotal();
    void VerificaVencidos();
    void VerificaPassagem();
};

// If the attendance has no row, Departamento stays empty, and the workshop-only rules ("O") do not
// apply.
void TVerificacaoA::LeDepartamento()
{
    LePrimeiraLinha(sds,
                    rtl::Preenche(QStringLiteral("select D.IDENTIFICACAO from GER_DEPARTAMENTO D, OFI_ATENDIMENTO O"
                                                 " where O.EMPRESA = %1 and O.REVENDA = %2 and O.CONTATO = %3"
                                                 " and D.EMPRESA = O.EMPRESA and D.REVENDA = O.REVENDA"
                                                 " and D.DEPARTAMENTO = O.DEPARTAMENTO"),
                                  Empresa, Revenda, Contato),
                    [&](TSQLDataSet *q) {
                        Departamento = q->FieldByName(QStringLiteral("IDENTIFICACAO"))->AsString().trimmed();
                    });
}

// Reads the contact's latest approval (highest APROVACAO). With an OS number, the contact is taken
// from the OS rather than from Contato. It is true only when APROVADO trims to "S". No row gives
// false.
bool TVerificacaoA::AprovacaoConcedida()
{
    QString sql;
    if (Nro_OS > 0)
        sql = rtl::Preenche(QStringLiteral("Select APR.APROVADO from GER_APROVACAO APR, OFI_ORDEM_SERVICO OS"
                                           " where OS.EMPRESA = %1 and OS.REVENDA = %2 and OS.NRO_OS = %3"
                                           " and APR.EMPRESA = OS.EMPRESA and APR.REVENDA = OS.REVENDA"
                                           " and APR.CONTATO = OS.CONTATO"
                                           " and APR.APROVACAO = (select MAX(APROVACAO) from GER_APROVACAO"
                                           " where EMPRESA = %1 and REVENDA = %2 and CONTATO = OS.CONTATO)"),
                            Empresa, Revenda, Nro_OS);
    else
        sql = rtl::Preenche(QStringLiteral("Select APROVADO from GER_APROVACAO where EMPRESA = %1 and REVENDA = %2"
                                           " and APROVACAO = (select MAX(APROVACAO) from GER_APROVACAO"
                                           " where EMPRESA = %1 and REVENDA = %2 and CONTATO = %3)"),
                            Empresa, Revenda, Contato);
    bool concedida = false;
    LePrimeiraLinha(sds, sql, [&](TSQLDataSet *q) {
        concedida = q->FieldByName(QStringLiteral("APROVADO"))->AsString().trimmed() == u"S";
    });
    return concedida;
}

// If FIN_PARAMETRO has no row, both the group limit and the monthly limit stay off. Quem, which
// every receivable filter uses, is set here.
void TVerificacaoA::LeChaves()
{
    bool usaGrupo = false;
    LePrimeiraLinha(sds,
                    QStringLiteral("select UTILIZAR_LIMITE_GRUPO, LIMITE_CREDITO_MENSAL from FIN_PARAMETRO where ")
                        + Chave(),
                    [&](TSQLDataSet *q) {
                        usaGrupo = q->FieldByName(QStringLiteral("UTILIZAR_LIMITE_GRUPO"))->AsString().trimmed() == u"S";
                        Mensal = q->FieldByName(QStringLiteral("LIMITE_CREDITO_MENSAL"))->AsString().trimmed() == u"S";
                    });
    Quem = LeClienteCredito(sds, Cliente, usaGrupo);
}

// Each switch adds its types with a trailing comma.
void TVerificacaoA::LeFiltrosTipo()
{
    QString titulos, cheques;
    LePrimeiraLinha(
        sds,
        QStringLiteral("SELECT CONS_LIMITECRED_CARTAO, CONS_LIMITECRED_CHEQUE, CONS_LIMITECRED_CTARECEBER"
                       " FROM FIN_PARAMETRO WHERE ")
            + Chave(),
        [&](TSQLDataSet *q) {
            const auto liga = [q](const char *campo) {
                return q->FieldByName(QLatin1String(campo))->AsString().trimmed() == u"S";
            };
            if (liga("CONS_LIMITECRED_CARTAO"))
                titulos += QStringLiteral("'CT',");
            if (liga("CONS_LIMITECRED_CHEQUE")) {
                titulos += QStringLiteral("'CH',");
                cheques += QStringLiteral("'CH',");
            }
            if (liga("CONS_LIMITECRED_CTARECEBER")) {
                titulos += QStringLiteral("'CR',");
                cheques += QStringLiteral("'CR',");
            }
        });
    // With no switch on, every title type but these seven counts.
    const auto filtro = [](QString lista) {
        if (lista.trimmed().isEmpty())
            return QStringLiteral("NOT IN ('CR', 'CT', 'CH','AD','BC','CX','CP')");
        // Removes the trailing comma. Example: card and cheque switched on give titles "IN (
        // 'CT','CH')" and cheques "IN ( 'CH')". With card alone, the cheque list is empty and
        // falls back to the NOT IN list.
        lista.chop(1);
        return QStringLiteral("IN ( ") + lista + QLatin1Char(')');
    };
    TiposTitulo = filtro(titulos);
    TiposCheque = filtro(cheques);
}

// Reads from the group's record when Quem uses the group, otherwise from the customer's. With no
// row, the situation and block stay empty and the limit stays 0.
void TVerificacaoA::LeRegistroCredito()
{
    const QString sql = Quem.UsaGrupo
                            ? QStringLiteral("select SITUACAO_CREDITO, BLOQUEIO_CREDITO, LIMITE_CREDITO"
                                             " from FAT_GRUPO_CLIENTE where GRUPO_CLIENTE = %1").arg(Quem.Grupo)
                            : QStringLiteral("select SITUACAO_CREDITO, BLOQUEIO_CREDITO, LIMITE_CREDITO"
                                             " from FAT_CLIENTE where CLIENTE = %1").arg(Cliente);
    LePrimeiraLinha(sds, sql, [&](TSQLDataSet *q) {
        SituacaoCredito = q->FieldByName(QStringLiteral("SITUACAO_CREDITO"))->AsString().trimmed();
        BloqueioCredito = q->FieldByName(QStringLiteral("BLOQUEIO_CREDITO"))->AsString().trimmed();
        LimiteCredito = q->FieldByName(QStringLiteral("LIMITE_CREDITO"))->AsFloat();
    });
}

// True when the attendance's or the OS's payment forms use a condition of type P, F or N. The OS
// query runs only when the first finds nothing.
void TVerificacaoA::LePrazo()
{
    Prazo = Existe(rtl::Preenche(QStringLiteral("Select FP.CONDICAO, CP.TIPO_PAGTO from OFI_FORMA_PAGAMENTO FP,"
                                                " FAT_CONDICAO_PAGAMENTO CP where FP.EMPRESA = %1 and FP.REVENDA = %2"
                                                " and FP.CONTATO = %3 and FP.CONTADOR = %4 and CP.EMPRESA = FP.EMPRESA"
                                                " and CP.CONDICAO = FP.CONDICAO and CP.TIPO_PAGTO in ('P', 'F', 'N')"),
                                 Empresa, Revenda, Contato, Contador))
            || Existe(rtl::Preenche(QStringLiteral("Select FP.CONDICAO, CP.TIPO_PAGTO from OFI_FORMA_PAGAMENTO_OS FP,"
                                                   " FAT_CONDICAO_PAGAMENTO CP where FP.EMPRESA = %1 and FP.REVENDA = %2"
                                                   " and FP.NRO_OS = %3 and FP.TIPO_SERVICO_OS = %4"
                                                   " and CP.EMPRESA = FP.EMPRESA and CP.CONDICAO = FP.CONDICAO"
                                                   " and CP.TIPO_PAGTO in ('P', 'F', 'N')"),
                                    Empresa, Revenda, Nro_OS, TipoServicoOS));
}

// Each installment is checked against the calendar month it falls in. Example: day 10 of a 31-day
// month plus 30 days lands on day 9 of the next month, so the window is that whole next month. The
// first month whose balance is over the limit answers true.
bool TVerificacaoA::ExcedeLimiteMensal(const QString &pParcelas)
{
    for (const QString &linha : LinhasParcelas(pParcelas)) {
        const int dias = DiasParcela(linha);
        const rtl::TDateTime referencia = Processamento + dias;
        const QString entre = QStringLiteral(" between %1 and %2")
                                  .arg(DataPSql(Banco, PrimeiroDiaTdt(referencia)),
                                       DataPSql(Banco, UltimoDiaTdt(referencia)));
        const double vTitulos = Soma(
            QStringLiteral("select SUM(FTI.VAL_TITULO) VALOR from FIN_TITULO FTI where %1"
                           " and FTI.DTA_VENCIMENTO%2 and FTI.STATUS <> 'CA' and FTI.TIPO %3 and %4")
                .arg(Quem.Filtro("FTI"), entre, TiposTitulo, SemVendaVeiculo(QStringLiteral("FTI"))));
        // The payments that lower this month's titles: those of the titles
        // summed above.
        const double vPagamentos = Soma(
            QStringLiteral("select SUM(FTP.VAL_PAGAMENTO) VALOR from FIN_TITULO_PAGAMENTO FTP, FIN_TITULO FTI"
                           " where %1 and %2 and FTI.DTA_VENCIMENTO%3 and FTP.TIPO %4 and %5")
                .arg(Quem.Filtro("FTI"), JuncaoTitulo(QStringLiteral("FTP"), QStringLiteral("FTI")), entre, TiposTitulo,
                     SemVendaVeiculo(QStringLiteral("FTI"))));
        const double vDevolucoes = Soma(
            QStringLiteral("select SUM(FDE.VAL_DEVOLUCAO) VALOR from FIN_DEVOLUCAO FDE, FIN_TITULO FTI"
                           " where %1 and %2 and FTI.DTA_VENCIMENTO%3 and FDE.TIPO %4 and %5")
                .arg(Quem.Filtro("FTI"), JuncaoTitulo(QStringLiteral("FDE"), QStringLiteral("FTI")), entre, TiposTitulo,
                     SemVendaVeiculo(QStringLiteral("FTI"))));
        const double vCheques = Soma(
            QStringLiteral("select SUM(FDC.VAL_DEVOLUCAO) VALOR from FIN_DEVOLUCAO_CHEQUE FDC, FIN_TITULO FTI"
                           " where %1 and %2 and FTI.DTA_VENCIMENTO%3 and FDC.TIPO %4 and %5")
                .arg(Quem.Filtro("FTI"), JuncaoTitulo(QStringLiteral("FDC"), QStringLiteral("FTI")), entre, TiposCheque,
                     SemVendaVeiculo(QStringLiteral("FTI"))));
        // Balance is titles, less payments and returns, plus returned cheques. A balance exactly
        // equal to the limit does not exceed it.
        if (vTitulos - (vPagamentos + vDevolucoes) + vCheques > LimiteCredito)
            return true;
    }
    return false;
}

// The amounts already pending on the attendance (origin P) and on the OS (origin G) count on top
// of the receivables. Example: titles 1500, payments 700, cheques 100 and pending 150 give 1050,
// which exceeds a limit of 1000.
bool TVerificacaoA::ExcedeLimiteTotal()
{
    const double pendente =
        Soma(rtl::Preenche(QStringLiteral("select SUM(VALOR) VALOR from OFI_FORMA_PAGAMENTO where %1 and CONTATO = %2"
                                          " and CONTADOR = %3 and ORIGEM = 'P'"),
                           Chave(), Contato, Contador))
        + Soma(rtl::Preenche(QStringLiteral("select SUM(VALOR) VALOR from OFI_FORMA_PAGAMENTO_OS where %1 and NRO_OS = %2"
                                            " and TIPO_SERVICO_OS = %3 and ORIGEM = 'G'"),
                             Chave(), Nro_OS, TipoServicoOS));
    const double vTitulos =
        Soma(QStringLiteral("select SUM(FTI.VAL_TITULO) VALOR from FIN_TITULO FTI where %1"
                            " and FTI.STATUS <> 'CA' and FTI.TIPO %2 and %3")
                 .arg(Quem.Filtro("FTI"), TiposTitulo, SemVendaVeiculo(QStringLiteral("FTI"))));
    // The deductions leave out titles that belong to vehicle sales, matching the title sum above,
    // and filter by no status or date.
    const auto foraVendaVeiculo = [&](const char *tabela, const char *alias, const char *campo,
                                      const QString &tipos) {
        const QString a = QLatin1String(alias);
        return Soma(QStringLiteral("select SUM(%1.%2) VALOR from %3 %1 where %4 and %1.TIPO %5"
                                   " and %1.TITULO not in (%6)")
                        .arg(a, QLatin1String(campo), QLatin1String(tabela), Quem.Filtro(alias), tipos,
                             TitulosVendaVeiculo(a)));
    };
    const double vPagamentos = foraVendaVeiculo("FIN_TITULO_PAGAMENTO", "FTP", "VAL_PAGAMENTO", TiposTitulo);
    const double vDevolucoes = foraVendaVeiculo("FIN_DEVOLUCAO", "FDE", "VAL_DEVOLUCAO", TiposTitulo);
    const double vCheques = foraVendaVeiculo("FIN_DEVOLUCAO_CHEQUE", "FDC", "VAL_DEVOLUCAO", TiposCheque);
    return vTitulos - (vPagamentos + vDevolucoes) + vCheques + pendente > LimiteCredito;
}

// limiteDias stays -1 in two cases: the blocking days are null, or the switch for the department
// is off. Department "O" uses the workshop switch, and any other department uses the counter
// switch. At -1 the overdue rule is skipped.
void TVerificacaoA::VerificaVencidos()
{
    int limiteDias = -1;
    LePrimeiraLinha(sds,
                    QStringLiteral("select DIAS_BLOQUEIO_CREDITO, DIAS_BLOQUEIO_CREDITO_BALCAO,"
                                   " DIAS_BLOQUEIO_CREDITO_OFICINA from FIN_PARAMETRO where ")
                        + Chave(),
                    [&](TSQLDataSet *q) {
                        TField *dias = q->FieldByName(QStringLiteral("DIAS_BLOQUEIO_CREDITO"));
                        if (dias->IsNull())
                            return;
                        const char *chave = Departamento == u"O" ? "DIAS_BLOQUEIO_CREDITO_OFICINA"
                                                                  : "DIAS_BLOQUEIO_CREDITO_BALCAO";
                        if (q->FieldByName(QLatin1String(chave))->AsString().trimmed() == u"S")
                            limiteDias = dias->AsInteger();
                    });
    {
        // The braces end vencidos's scope before Existe reuses the same sds for its own query.
        TConsultaAberta vencidos(
            sds, QStringLiteral("select FIN_TITULO.DTA_VENCIMENTO from FIN_TITULO where %1"
                                " and FIN_TITULO.STATUS in ('EM', 'PP', 'CD') and FIN_TITULO.TIPO %2"
                                " and FIN_TITULO.DTA_VENCIMENTO < %3")
                     .arg(Quem.Filtro("FIN_TITULO"), TiposCheque, DataPSql(Banco, Processamento)));
        if (!vencidos.Vazia() && limiteDias >= 0) {
            int maior = 0;
            // Walks every overdue row and keeps the largest day count. Example: a limit of 30 with
            // titles 12 and 45 days overdue gives 45, which sets TituloVencido.
            for (; !sds->Eof(); sds->Next())
                maior = std::max(maior, DiasEntre(Processamento,
                                                  sds->FieldByName(QStringLiteral("DTA_VENCIMENTO"))->AsDateTime()));
            if (maior >= limiteDias)
                Codigo = TdmIntegracaoKovraDMSGeral::TituloVencido;
        }
    }
    // Any title in status 'CD' sets TituloDevolvido, even with the overdue rule off, but never
    // replaces TituloVencido.
    if (Codigo != TdmIntegracaoKovraDMSGeral::TituloVencido
        && Existe(QStringLiteral("select FIN_TITULO.TITULO from FIN_TITULO where %1"
                                 " and FIN_TITULO.STATUS = 'CD' and FIN_TITULO.TIPO %2")
                      .arg(Quem.Filtro("FIN_TITULO"), TiposCheque)))
        Codigo = TdmIntegracaoKovraDMSGeral::TituloDevolvido;
}

void TVerificacaoA::VerificaPassagem()
{
    bool bloqueia = false;
    int limitePF = 0, limitePJ = 0;
    LePrimeiraLinha(sds,
                    QStringLiteral("select BLOQUEAR_CLIENTE_SEM_CREDITO, BLOQUEAR_PF_SEM_PASSAGEM,"
                                   " BLOQUEAR_PJ_SEM_PASSAGEM, BLOQUEAR_SEM_ORCAMENTO from OFI_PARAMETRO where ")
                        + Chave(),
                    [&](TSQLDataSet *q) {
                        const auto campo = [q](const char *n) { return q->FieldByName(QLatin1String(n)); };
                        bloqueia = campo("BLOQUEAR_CLIENTE_SEM_CREDITO")->AsString().trimmed() == u"S"
                                   || campo("BLOQUEAR_SEM_ORCAMENTO")->AsString().trimmed() == u"S";
                        limitePF = campo("BLOQUEAR_PF_SEM_PASSAGEM")->AsInteger();
                        limitePJ = campo("BLOQUEAR_PJ_SEM_PASSAGEM")->AsInteger();
                    });
    // Applies only to workshop attendances, and only when either blocking switch is on. A missing
    // OFI_PARAMETRO row leaves both switches off.
    if (!bloqueia || Departamento != u"O")
        return;
    LePrimeiraLinha(sds,
                    QStringLiteral("select DTA_ULTIMO_MOVIMENTO, FISJUR from FAT_CLIENTE where CLIENTE = %1")
                        .arg(Cliente),
                    [&](TSQLDataSet *q) {
                        // A customer never seen counts from the zero date, as
                        // the null date reads: far beyond any limit.
                        TField *ultimo = q->FieldByName(QStringLiteral("DTA_ULTIMO_MOVIMENTO"));
                        const int dias = DiasEntre(Processamento, ultimo->IsNull() ? 0.0 : ultimo->AsDateTime());
                        const QString fisJur = q->FieldByName(QStringLiteral("FISJUR"))->AsString().trimmed();
                        // A limit of 0 turns the rule off for that kind of person. Any FISJUR
                        // other than "F" or "J" never triggers it.
                        if ((fisJur == u"F" && limitePF > 0 && dias > limitePF)
                            || (fisJur == u"J" && limitePJ > 0 && dias > limitePJ))
                            Codigo = TdmIntegracaoKovraDMSGeral::SemPassagem;
                    });
}

} // namespace

// sPbBanco and iPbRevenda are set before any query because the BeforeOpen hook reads them. The
// hook and the connection are set again on every call.
int TdmIntegracaoKovraDMSGeral::VerificaCreditoClienteA(TSQLConnection *Conexao, int Empresa, int Revenda,
                                                        int Contato, int Contador, int Nro_OS, int Cliente,
                                                        int Status, const QString &Tipo_Servico_OS,
                                                        const QString &DataProcessamento,
                                                        const QString &BancoDados, const QString &pParcelas)
{
    sPbBanco = BancoDados;
    iPbRevenda = Revenda;
    sdsAux->SetGetMetadata(false);
    sdsAux->BeforeOpen = [this](TDataSet *d) { sdsPadraoBeforeOpen(d); };
    sdsAux->SetSQLConnection(Conexao);
    const auto fecha = qScopeGuard([this] { sdsAux->Close(); });

    TVerificacaoA v;
    v.sds = sdsAux;
    v.Banco = BancoDados;
    v.Empresa = Empresa;
    v.Revenda = Revenda;
    v.Contato = Contato;
    v.Contador = Contador;
    v.Nro_OS = Nro_OS;
    v.Cliente = Cliente;
    v.TipoServicoOS = rtl::QuotedStr(Tipo_Servico_OS);
    v.Processamento = rtl::StrToDateTime(DataProcessamento);

    v.LeDepartamento();
    // Only in step 3 does a granted approval pass the customer without reading any credit data.
    if (Status == 3 && v.AprovacaoConcedida())
        return Liberado;
    v.LeChaves();
    v.LeFiltrosTipo();
    v.LeRegistroCredito();
    // An empty or "0" block skips the block, situation, limit and overdue rules and goes straight
    // to the visit check. Block "1", or any value not listed below, sets no code itself but still
    // runs those rules.
    if (!v.BloqueioCredito.isEmpty() && v.BloqueioCredito != u"0") {
        switch (v.BloqueioCredito.at(0).unicode()) {
        case '2': v.Codigo = Bloqueio2; break;
        case '3': v.Codigo = Bloqueio3; break;
        case '4': v.Codigo = Bloqueio4; break;
        case '5': v.Codigo = Bloqueio5; break;
        default: break;
        }
        v.LePrazo();
        if (v.SituacaoCredito == u"0" && v.Prazo)
            v.Codigo = SituacaoBloqueada;
        // Block "1" keeps situation "1" from becoming SituacaoRestrita.
        if (v.SituacaoCredito == u"1" && v.Prazo && v.BloqueioCredito != u"1")
            v.Codigo = SituacaoRestrita;
        if (v.Prazo) {
            // The monthly rule needs the monthly switch and at least one installment line.
            // Otherwise the total balance is checked.
            const bool excede = v.Mensal && !pParcelas.trimmed().isEmpty() ? v.ExcedeLimiteMensal(pParcelas)
                                                                          : v.ExcedeLimiteTotal();
            if (excede)
                v.Codigo = LimiteExcedido;
        }
        // Steps 1 and 4 always check overdue titles. Steps 2 and 3 check them only on term. Any
        // other Status never does.
        if (Status == 1 || Status == 4 || ((Status == 2 || Status == 3) && v.Prazo))
            v.VerificaVencidos();
    }
    // The visit check runs last, so SemPassagem overrides every earlier code.
    v.VerificaPassagem();
    return v.Codigo;
}
