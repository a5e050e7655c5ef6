// What the title writers share around the FIN_TITULO row: the gatehouse
// release row, the payer of a leasing or CDC-financed vehicle sale, the
// title's share of the invoice's PIS/COFINS/CSLL, the marking of cash-regime
// reference titles, and the refusal of a step not yet available.
#include "finance/InsercaoTitulo.h"
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"

namespace {

// Digits only (a title number written unquoted).
bool SoDigitos(const QString &Texto)
{
    // An empty text is not a title number, so an empty part before the "-" is logged and skipped
    // rather than written into the update.
    if (Texto.isEmpty())
        return false;
    // Every character must be an ASCII digit 0 to 9: the title goes into the update unquoted, and
    // isDigit alone would also accept digits of other scripts, which the unicode() > 127 test
    // turns away.
    for (QChar c : Texto)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    return true;
}

} // namespace

// Writes one GER_PORTARIA release row for a title, but only when the department is identified as
// "O" or "V". Any other department, or a missing one, returns without writing anything.
void TdmIntegracaoFinanceiraServer::GravaPortaria(int Empresa, int Revenda, int RevendaTitulo,
                                                  double Valor, const QString &Situacao,
                                                  const QString &TipoTitulo,
                                                  const QString &NroAprovacao,
                                                  const QString &Duplicata, int Departamento,
                                                  int Cliente, int Operacao, double Titulo)
{
    // A release row that cannot be written fails the run like any statement.
    try {
        {
            TConsultaAberta d(sdsAuxiliar,
                              QStringLiteral("select IDENTIFICACAO from GER_DEPARTAMENTO where EMPRESA = ") +
                                  rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                                  QStringLiteral(" and DEPARTAMENTO = ") + rtl::IntToStr(Departamento));
            // A department with no row reads as an empty identification, which the next test turns
            // into a silent return.
            const QString identificacao = d.Vazia() ? QString() : d.Texto("IDENTIFICACAO");
            if (identificacao != QLatin1String("O") && identificacao != QLatin1String("V"))
                return;
        }
        // The row's CONTADOR is one past the highest already written for this company, dealership
        // and operation.
        int contador = 1;
        {
            TConsultaAberta c(sdsAuxiliar,
                              QStringLiteral("select max(CONTADOR) as CONTADOR from GER_PORTARIA"
                                             " where EMPRESA = ") +
                                  rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                                  QStringLiteral(" and OPERACAO = ") + rtl::IntToStr(Operacao));
            // For example, a highest counter of 7 gives 8 to the new row.
            contador = c.Campo("CONTADOR")->AsInteger() + 1;
        }
        TInsercaoTitulo ins(QStringLiteral("GER_PORTARIA"), QString());
        ins.Inteiro(QStringLiteral("EMPRESA"), Empresa)
            .Inteiro(QStringLiteral("REVENDA"), Revenda)
            .Inteiro(QStringLiteral("OPERACAO"), Operacao)
            .Inteiro(QStringLiteral("CONTADOR"), contador)
            .Numero(QStringLiteral("TITULO"), Titulo)
            .Texto(QStringLiteral("DUPLICATA"), Duplicata)
            .Inteiro(QStringLiteral("CLIENTE"), Cliente)
            .Texto(QStringLiteral("TIPO"), TipoTitulo)
            .Dinheiro(QStringLiteral("VAL_PAGAMENTO"), std::fabs(Valor));
        bool ok = false;
        // The approval number is written only when its trimmed text parses as an integer. An empty
        // text or "12A" leaves NRO_APROVACAO null.
        const qlonglong aprovacao = NroAprovacao.trimmed().toLongLong(&ok);
        if (ok)
            ins.Inteiro(QStringLiteral("NRO_APROVACAO"), aprovacao);
        else
            ins.Nulo(QStringLiteral("NRO_APROVACAO"));
        ins.Texto(QStringLiteral("SITUACAO"), Situacao)
            .Nulo(QStringLiteral("OBSERVACAO"))
            .Nulo(QStringLiteral("USUARIO"))
            .Nulo(QStringLiteral("DTA_APROVACAO"))
            .Inteiro(QStringLiteral("REVENDA_TITULO"), RevendaTitulo > 0 ? RevendaTitulo : Revenda);
        ExecutaProtegido(ins.Comando());
    } catch (...) {
        // Any failure while reading or writing marks the run's error under this method's name and
        // is not raised to the caller.
        MarcaErroExcecao(QStringLiteral("GravaPortaria"));
    }
}

namespace {

// The payer of the attendance's vehicle proposal in the company and
// dealership: Chave "LEASING" or "CDC" names the parameter switch and the
// proposal's flag.
int BuscaClienteFinanciado(TSQLDataSet *sds, TClientDataSet *Condicoes, int Empresa, int Revenda,
                           int Contato, const QString &Chave)
{
    // The switch column and the proposal flag share one name, for example FATURAMENTO_LEASING. It
    // is built into the SQL, and the two wrappers below pass only fixed words for it.
    const QString faturamento = QStringLiteral("FATURAMENTO_") + Chave;
    QString chave;
    int condicaoFinanciamento = 0;
    bool temCondicao = false;
    {
        TConsultaAberta p(sds, QStringLiteral("select ") + faturamento +
                                   QStringLiteral(" as FATURAMENTO, CONDICAO_FINANCIAMENTO"
                                                  " from VEI_PARAMETRO where EMPRESA = ") +
                                   rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda));
        // With no parameter row, the switch stays empty and there is no financing condition, so
        // the test below falls to the finance company.
        if (!p.Vazia()) {
            chave = p.Texto("FATURAMENTO");
            // Nullness is read apart from the value, because a null condition would otherwise look
            // like condition 0 and could match a condition row 0.
            temCondicao = !p.Campo("CONDICAO_FINANCIAMENTO")->IsNull();
            condicaoFinanciamento = p.Campo("CONDICAO_FINANCIAMENTO")->AsInteger();
        }
    }
    // Restricted to the invoice's company and dealership: the same contact
    // number in another dealership is another attendance.
    QString sql = QStringLiteral(
        "select CC.CLIENTE, VN.FINANCEIRA"
        " from VEI_PROPOSTA VP"
        " join CAC_CONTATO CC on CC.EMPRESA = VP.EMPRESA and CC.REVENDA = VP.REVENDA"
        " and CC.CONTATO = VP.CONTATO"
        " join VEI_NEGOCIACAO VN on VN.EMPRESA = VP.EMPRESA and VN.REVENDA = VP.REVENDA"
        " and VN.PROPOSTA = VP.PROPOSTA and VN.NEGOCIACAO = VP.NEGOCIACAO_FINAL"
        " join VEI_PARAMETRO VPA on VPA.EMPRESA = VN.EMPRESA and VPA.REVENDA = VN.REVENDA"
        " where VP.EMPRESA = ") +
                  rtl::IntToStr(Empresa) + QStringLiteral(" and VP.REVENDA = ") + rtl::IntToStr(Revenda) +
                  QStringLiteral(" and VP.CONTATO = ") + rtl::IntToStr(Contato);
    // Only a "C" switch restricts the search to proposals flagged 'C' themselves. Any other switch
    // takes the contact's proposal whatever its flag.
    if (chave == QLatin1String("C"))
        sql += QStringLiteral(" and VP.") + faturamento + QStringLiteral(" = 'C'");
    TConsultaAberta c(sds, sql);
    // A contact with no proposal in this dealership gives 0 as the payer.
    if (c.Vazia())
        return 0;
    // The payer is the customer when the current row of the invoice's conditions is the
    // dealership's financing condition. An inactive or empty conditions dataset never matches.
    const bool condicaoAtual = temCondicao && Condicoes->Active() && !Condicoes->IsEmpty()
                               && Condicoes->FieldByName(QStringLiteral("CONDICAO"))->AsInteger()
                                      == condicaoFinanciamento;
    // Either a matching condition or an "F" switch bills the attendance's client. Otherwise the
    // finance company of the proposal's final negotiation pays; for example, switch "C" with
    // condition 5 and a parameter condition of 9 returns FINANCEIRA.
    if (condicaoAtual || chave == QLatin1String("F"))
        return c.Campo("CLIENTE")->AsInteger();
    return c.Campo("FINANCEIRA")->AsInteger();
}

} // namespace

int TdmIntegracaoFinanceiraServer::BuscaClienteLeasing(int Empresa, int Revenda, int Contato) const
{
    // Leasing payer: the FATURAMENTO_LEASING switch and the proposal flag of the same name.
    return BuscaClienteFinanciado(sdsAuxiliar, cdsCondicoesNota, Empresa, Revenda, Contato,
                                  QStringLiteral("LEASING"));
}

int TdmIntegracaoFinanceiraServer::BuscaClienteCDC(int Empresa, int Revenda, int Contato) const
{
    // CDC payer: the FATURAMENTO_CDC switch and the proposal flag of the same name.
    return BuscaClienteFinanciado(sdsAuxiliar, cdsCondicoesNota, Empresa, Revenda, Contato,
                                  QStringLiteral("CDC"));
}

void TdmIntegracaoFinanceiraServer::RateiaPCCTitulo(double TotalNota, double ValorTitulo,
                                                    double ValorCSLL, double ValorPIS,
                                                    double ValorCOFINS, double &TituloCSLL,
                                                    double &TituloPIS, double &TituloCOFINS)
{
    // The outputs are zeroed first, so the early return below hands back three zeros.
    TituloCSLL = TituloPIS = TituloCOFINS = 0;
    // An invoice of total 0 has no share to give (no division into a statement).
    if (TotalNota == 0)
        return;
    // The factor is the title's share of the invoice, because the *100 and /100 cancel. With a
    // total of 1000 and a title of 250 it is 0.25, so a CSLL of 10.00 gives 2.50, and a PIS of
    // 6.50 gives 1.625 rounded to two decimals.
    const long double fator = static_cast<long double>(ValorTitulo) * 100 / TotalNota / 100;
    TituloCSLL = rtl::SimpleRoundTo(static_cast<double>(ValorCSLL * fator), -2);
    TituloPIS = rtl::SimpleRoundTo(static_cast<double>(ValorPIS * fator), -2);
    TituloCOFINS = rtl::SimpleRoundTo(static_cast<double>(ValorCOFINS * fator), -2);
}

bool TdmIntegracaoFinanceiraServer::IncidePCC() const
{
    // The invoice carries PCC when any one of PIS-ST, COFINS-ST or CSLL is flagged "S".
    return incide_pis_st == QLatin1String("S") || incide_cofins_st == QLatin1String("S")
           || incide_csll == QLatin1String("S");
}

double TdmIntegracaoFinanceiraServer::BasePCCNotaFiscal() const
{
    // The base is read from the current row of the invoice data. It is the PIS substitution base
    // if positive, else the COFINS base if positive, else 0, and always 0 when no tax applies.
    if (!IncidePCC())
        return 0;
    const double pis = cdsInformacaoNota->FieldByName(QStringLiteral("VAL_BASE_PIS_SUBTRIBUTA"))->AsFloat();
    if (pis > 0)
        return pis;
    const double cofins = cdsInformacaoNota->FieldByName(QStringLiteral("VAL_BASE_COFINS_SUBTRIBUTA"))->AsFloat();
    return cofins > 0 ? cofins : 0;
}

double TdmIntegracaoFinanceiraServer::BasePCCTitulo(double Valor, double TotalNota, double BaseNota)
{
    // A zero base or a zero invoice total gives no title base and no division.
    if (BaseNota <= 0 || TotalNota == 0)
        return 0;
    // The base is proportional to the title's part of the invoice: a title of 300 on a total of
    // 1200 with a base of 1000 gives 250.00.
    return rtl::SimpleRoundTo(Valor / TotalNota * BaseNota, -2);
}

void TdmIntegracaoFinanceiraServer::MarcaContatoBasePCC(int Empresa, int Revenda, int Contato,
                                                        int Cliente, const QString &TitulosSomados)
{
    // Parts come after each "#" in the form title-installment;. For "#123-01;#456-02;" the loop
    // marks 123/"01" and 456/"02", and the text before the first "#" is never read.
    const QStringList partes = TitulosSomados.split(QLatin1Char('#'));
    for (int i = 1; i < partes.size(); ++i) {
        const QString &parte = partes.at(i);
        const int traco = parte.indexOf(QLatin1Char('-'));
        // left(-1) returns the whole part, so a part with no "-" is caught by the traco < 0 test,
        // not by the digit test.
        const QString titulo = parte.left(traco).trimmed();
        if (traco < 0 || !SoDigitos(titulo)) {
            RegistraLogIntegracao(QStringLiteral("MarcaContatoBasePCC: título ignorado - "), parte);
            continue;
        }
        // The installment stands between the "-" and the ";" that follows it.
        const int fim = parte.indexOf(QLatin1Char(';'), traco + 1);
        // Without a ";" the installment runs to the end of the part, so "#123-01" still gives
        // "01".
        const QString duplicata = parte.mid(traco + 1, fim < 0 ? -1 : fim - traco - 1).trimmed();
        const QString comando =
            QStringLiteral("update FIN_TITULO set CONTATO_SERVIU_BASE_PCC = ") + rtl::IntToStr(Contato) +
            QStringLiteral(" where EMPRESA = ") + rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") +
            rtl::IntToStr(Revenda) + QStringLiteral(" and CLIENTE = ") + rtl::IntToStr(Cliente) +
            QStringLiteral(" and TITULO = ") + titulo + QStringLiteral(" and DUPLICATA = ") +
            rtl::QuotedStr(duplicata) + QStringLiteral(" and TIPO = 'CR'");
        // Its own guard: a title that cannot be marked does not fail the run.
        try {
            // The shared dataset is closed before it takes the update text, and this is done again
            // for each title.
            sdsIntegraFinanceiro->Close();
            sdsIntegraFinanceiro->SetCommandText(comando);
            sdsIntegraFinanceiro->ExecSQL();
        } catch (...) {
            RegistraLogIntegracao(QStringLiteral("MarcaContatoBasePCC: ") + comando +
                                      QStringLiteral(" - "),
                                  MensagemExcecao(std::current_exception()));
        }
    }
}

// ---- the free installment of a title --------------------------------------------------

bool TdmIntegracaoFinanceiraServer::ParcelaOcupada(int Empresa, int Revenda, double Titulo,
                                                   const QString &Duplicata, const QString &Tipo,
                                                   int Cliente) const
{
    // The installment is taken when any FIN_TITULO row has this company, dealership, title,
    // installment, type and client. The title is written without decimals, so 12345.0 becomes
    // 12345.
    TConsultaAberta c(sdsAuxiliar,
                      QStringLiteral("select count(*) as QTDE from FIN_TITULO where EMPRESA = ") +
                          rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                          QStringLiteral(" and TITULO = ") + QString::number(Titulo, 'f', 0) +
                          QStringLiteral(" and DUPLICATA = ") + rtl::QuotedStr(Duplicata) +
                          QStringLiteral(" and TIPO = ") + rtl::QuotedStr(Tipo) +
                          QStringLiteral(" and CLIENTE = ") + rtl::IntToStr(Cliente));
    return c.Valor("QTDE") > 0;
}

bool TdmIntegracaoFinanceiraServer::ProcuraParcelaLivre(int &Parcela, int Empresa, int Revenda,
                                                        double Titulo, const QString &Tipo,
                                                        int Cliente, const QString &Origem,
                                                        TDBXCallback *cbPfMensagem)
{
    // Parcela is raised in place and the caller keeps the raised value. Each number is tried as
    // two digits, "03" for 3, and a start above kLimiteParcelas fails at once.
    while (Parcela <= kLimiteParcelas) {
        if (!ParcelaOcupada(Empresa, Revenda, Titulo, CompletaZeros(Parcela, 2), Tipo, Cliente))
            return true;
        ++Parcela;
    }
    const QString titulo = QString::number(Titulo, 'f', 0);
    RegistraLogIntegracao(QStringLiteral("ProcuraParcelaLivre: "),
                          QStringLiteral("nenhuma parcela livre para o título ") + titulo +
                              QLatin1Char(' ') + Tipo + QStringLiteral(" do cliente ") + rtl::IntToStr(Cliente));
    // When no free installment is found, the failure is logged, the error is marked and the caller
    // gets an mtError message that starts with the given origin.
    MarcaErro();
    EnviaMensagem(cbPfMensagem, QStringLiteral("mtError#$#") + Origem + QStringLiteral(": o título ") +
                                    titulo + QStringLiteral(" não tem parcela livre até a ") +
                                    rtl::IntToStr(kLimiteParcelas) +
                                    QStringLiteral(", o limite de parcelas de um título. Título não gerado."));
    return false;
}

QString TdmIntegracaoFinanceiraServer::OrigemCondicao() const
{
    // The label comes from the CONDICAO of the current condition row and is used as the origin of
    // the messages about free installments.
    return QStringLiteral("Condição de pagamento ") +
           cdsCondicoesNota->FieldByName(QStringLiteral("CONDICAO"))->AsString().trimmed();
}
