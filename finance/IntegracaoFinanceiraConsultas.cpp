// Small look-ups and date routines the title writers share: zero padding,
// the forecast flags, the business-day test, the bank collection fee, the
// special-client test, one month ahead, an installment's date, the origin
// test and the vehicle text of the histories.
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/BrevikUtilsCadeias.h"
#include "framework/BrevikUtilsDatas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"

namespace {

// A code written unquoted into a statement must be a whole number; anything
// else could change the statement.
QString NumeroInteiro(const QString &Texto, const QString &Nome)
{
    // Trims the text and parses it in base 10, so " 0042 " comes back as "42". The number is
    // rebuilt from the parsed value rather than passing the caller's text through. On failure it
    // throws EConvertError, which names the field and quotes the untrimmed text.
    const QString t = Texto.trimmed();
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok)
        throw rtl::EConvertError(Nome + QStringLiteral(" não é um número: '") + Texto +
                                 QStringLiteral("'"));
    return QString::number(v);
}

} // namespace

// Left-pads the decimal text with zeros up to Tamanho and never cuts it. For example, (3, 2) gives
// "03" and (123, 2) stays "123". The title writers use it to form DUPLICATA from the installment
// counter.
QString CompletaZeros(int Valor, int Tamanho)
{
    QString texto = QString::number(Valor);
    while (texto.size() < Tamanho)
        texto.prepend(QLatin1Char('0'));
    return texto;
}

void TdmIntegracaoFinanceiraServer::BuscaTituloPrevisao(const QString &Cliente, QString &Resultado) const
{
    // "N" is the answer when Cliente is blank or FAT_CLIENTE has no row for it. A non-numeric
    // Cliente throws in NumeroInteiro before any query runs.
    Resultado = QStringLiteral("N");
    if (Cliente.trimmed().isEmpty())
        return;
    TConsultaAberta c(sdsAuxiliar,
                      QStringLiteral("select TITULO_PREVISAO from FAT_CLIENTE where CLIENTE = ") +
                          NumeroInteiro(Cliente, QStringLiteral("Cliente")));
    if (!c.Vazia())
        Resultado = c.Texto("TITULO_PREVISAO");
}

void TdmIntegracaoFinanceiraServer::BuscaGerarPrevisaoPagar(int Empresa, int Revenda,
                                                            QString &Resultado, const QString &Origem) const
{
    // Same default as BuscaTituloPrevisao: "N" for a blank origin or a missing FIN_ORIGEM row. A
    // non-numeric origin throws rather than answering.
    Resultado = QStringLiteral("N");
    if (Origem.trimmed().isEmpty())
        return;
    TConsultaAberta c(sdsAuxiliar,
                      QStringLiteral("select GERAR_PREVISAO_PAGAR from FIN_ORIGEM where EMPRESA = ") +
                          rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                          QStringLiteral(" and ORIGEM = ") + NumeroInteiro(Origem, QStringLiteral("Origem")));
    if (!c.Vazia())
        Resultado = c.Texto("GERAR_PREVISAO_PAGAR");
}

bool TdmIntegracaoFinanceiraServer::EhDiaUtil(int Empresa, int Revenda, const QString &BancoDados,
                                              rtl::TDateTime Data) const
{
    // A GER_CALENDARIO row for the date decides on its own. Only without a row does the weekday
    // count. The card due-date search calls this once for each day it steps forward, so each step
    // is a query.
    TConsultaAberta c(sdsAuxiliar,
                      QStringLiteral("select TIPO_DA_DATA from GER_CALENDARIO where EMPRESA = ") +
                          rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                          QStringLiteral(" and DTA_CALENDARIO = ") + DataPSql(BancoDados, Data));
    if (!c.Vazia())
        // '1' and '2' (half shifts) are not business days either.
        return c.Texto("TIPO_DA_DATA") == QLatin1String("N");
    // Without a calendar row, every weekday from Monday to Friday counts as a business day,
    // holidays included. The day name from NomeDiaSemana(1, ...) is compared with the Portuguese
    // names.
    const QString dia = NomeDiaSemana(1, Data);
    return dia != QStringLiteral("Sábado") && dia != QLatin1String("Domingo");
}

double TdmIntegracaoFinanceiraServer::BuscaTaxaCobranca(int Empresa, int Revenda, int Departamento,
                                                        int Cliente, int Banco) const
{
    // A fee applies only when four things hold: a bank is given, the department's COBRA_TAXA is
    // 'S', the client's COBRA_TAXA is 'S', and FIN_BANCO has the bank. Any missing row or other
    // flag returns 0.
    if (Banco == 0)
        return 0;
    {
        // Each block ends its query before the next one opens on the same sdsAuxiliar.
        TConsultaAberta d(sdsAuxiliar,
                          QStringLiteral("select COBRA_TAXA from GER_DEPARTAMENTO where EMPRESA = ") +
                              rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                              QStringLiteral(" and DEPARTAMENTO = ") + rtl::IntToStr(Departamento));
        if (d.Vazia() || d.Texto("COBRA_TAXA") != QLatin1String("S"))
            return 0;
    }
    {
        TConsultaAberta c(sdsAuxiliar,
                          QStringLiteral("select COBRA_TAXA from FAT_CLIENTE where CLIENTE = ") + rtl::IntToStr(Cliente));
        if (c.Vazia() || c.Texto("COBRA_TAXA") != QLatin1String("S"))
            return 0;
    }
    TConsultaAberta b(sdsAuxiliar,
                      QStringLiteral("select TAXA_COBRANCA from FIN_BANCO where EMPRESA = ") + rtl::IntToStr(Empresa) +
                          QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                          QStringLiteral(" and BANCO = ") + rtl::IntToStr(Banco));
    return b.Vazia() ? 0 : b.Valor("TAXA_COBRANCA");
}

bool TdmIntegracaoFinanceiraServer::VerificaSeClienteEspecial(int Empresa, int Cliente, int Condicao) const
{
    // The join keeps only client conditions whose FAT_CONDICAO_PAGAMENTO row is marked
    // CONDICAO_ESPECIAL = 'S'. The count is therefore 0 when the client has the condition but it
    // is not flagged.
    TConsultaAberta c(sdsAuxiliar,
                      QStringLiteral("select count(*) as QTDE from FAT_CLIENTE_PAGTO_ESPECIAL PE"
                                     " join FAT_CONDICAO_PAGAMENTO CP on CP.EMPRESA = PE.EMPRESA"
                                     " and CP.CONDICAO = PE.CONDICAO"
                                     " where PE.EMPRESA = ") +
                          rtl::IntToStr(Empresa) + QStringLiteral(" and PE.CLIENTE = ") + rtl::IntToStr(Cliente) +
                          QStringLiteral(" and PE.CONDICAO = ") + rtl::IntToStr(Condicao) +
                          QStringLiteral(" and CP.CONDICAO_ESPECIAL = 'S'"));
    return c.Valor("QTDE") > 0;
}

rtl::TDateTime TdmIntegracaoFinanceiraServer::SomaMesNaData(rtl::TDateTime pData) const
{
    // The result keeps the day where the next month has it. For example, 15 June gives 15 July and
    // 31 May gives 30 June.
    int ano = 0, mes = 0, dia = 0;
    rtl::DecodeDate(pData, ano, mes, dia);
    // December rolls into January of the next year with the same day, which January always has.
    if (mes == 12)
        return rtl::EncodeDate(ano + 1, 1, dia);
    if (mes == 1)
        return rtl::EncodeDate(ano, 2, 1);
    // 31 March has no 31 April: the month's last day stands for it.
    return rtl::EncodeDate(ano, mes + 1, std::min(dia, rtl::DaysInAMonth(ano, mes + 1)));
}

rtl::TDateTime TdmIntegracaoFinanceiraServer::RetornaDataSePrimeiraParcela(
    bool bPrimeiraParcela, rtl::TDateTime DtaEntradaSaida, int) const
{
    // The first installment falls due on the entry date itself. Later ones add QUANTIDADE_DIAS
    // from whichever cdsCondicaoDias record is current, so the caller must position that dataset
    // first.
    if (bPrimeiraParcela)
        return DtaEntradaSaida;
    return DtaEntradaSaida +
           cdsCondicaoDias->FieldByName(QStringLiteral("QUANTIDADE_DIAS"))->AsInteger();
}

void TdmIntegracaoFinanceiraServer::VerificaOrigem(int Empresa, int Revenda, QString &Resultado,
                                                   const QString &Origem) const
{
    // The text "null" is what DadosCondicaoChequeCartao tests for to write ORIGEM as SQL null. It
    // covers a blank origin and one FIN_ORIGEM does not hold.
    Resultado = QStringLiteral("null");
    if (Origem.trimmed().isEmpty())
        return;
    const QString origem = NumeroInteiro(Origem, QStringLiteral("Origem"));
    TConsultaAberta c(sdsAuxiliar,
                      QStringLiteral("select count(*) as QTDE from FIN_ORIGEM where EMPRESA = ") +
                          rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                          QStringLiteral(" and ORIGEM = ") + origem);
    // The normalized number, not the caller's text, is returned. DadosCondicaoChequeCartao can
    // then convert it with toLongLong.
    if (c.Valor("QTDE") > 0)
        Resultado = origem;
}

bool TdmIntegracaoFinanceiraServer::MontaTextoVeiculo(int Empresa, int Revenda, int FatOperacao)
{
    // Cleared first so that a vehicle text from an earlier operation is never appended to this
    // one's history when no vehicle is found.
    sPvVeiculo.clear();
    TConsultaAberta c(sdsAuxiliar,
                      QStringLiteral("select VV.VEICULO, VV.CHASSI"
                                     " from FAT_MOVIMENTO_CAPA MC"
                                     " join FAT_MOVIMENTO_VEICULO MV on MV.EMPRESA = MC.EMPRESA"
                                     " and MV.REVENDA = MC.REVENDA"
                                     " and MV.NUMERO_NOTA_FISCAL = MC.NUMERO_NOTA_FISCAL"
                                     " and MV.SERIE_NOTA_FISCAL = MC.SERIE_NOTA_FISCAL"
                                     " and MV.TIPO_TRANSACAO = MC.TIPO_TRANSACAO"
                                     " and MV.CONTADOR = MC.CONTADOR"
                                     " join VEI_VEICULO VV on VV.EMPRESA = MV.EMPRESA and VV.VEICULO = MV.VEICULO"
                                     " where MC.EMPRESA = ") +
                          rtl::IntToStr(Empresa) + QStringLiteral(" and MC.REVENDA = ") + rtl::IntToStr(Revenda) +
                          QStringLiteral(" and MC.FATOPERACAO = ") + rtl::IntToStr(FatOperacao) +
                          // The first vehicle is that of the invoice's first line.
                          QStringLiteral(" order by MV.ORDEM, MV.VEICULO"));
    if (c.Vazia())
        return false;
    // Only the first row is read. The two-space separators keep the text apart from the "OPERACAO:
    // <op>" that HistoricoNotasFiscais writes before it.
    sPvVeiculo = QStringLiteral("  COD. VEICULO: ") + c.Texto("VEICULO") + QStringLiteral("  CHASSI: ") +
                 c.Texto("CHASSI");
    return true;
}
