// The cheque and card title writers: one CH title for the post-dated cheque
// of the current condition, and one CT title per card installment with the
// card's fee written back on the invoice's condition row. Both end with the
// gatehouse release row; neither posts to the accounting. Failures go
// through MarcaErro: nothing is raised to the title generation.
#include "finance/InsercaoTitulo.h"
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/BrevikUtilsDatas.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"

#include <QScopedValueRollback>

#include <optional>

namespace {

// A title number or bank code as the statements write it unquoted: ASCII
// digits only (blanks around ignored), at most 15 of them (FIN_TITULO.TITULO
// is NUMERIC(15,0)). None for anything else, an empty text included.
std::optional<qint64> NumeroInteiro(const QString &Texto)
{
    const QString t = Texto.trimmed();
    if (t.isEmpty() || t.size() > 15)
        return std::nullopt;
    for (QChar c : t)
        if (c.unicode() < '0' || c.unicode() > '9')
            return std::nullopt;
    return t.toLongLong();
}

// The SQL builders' refusal of a value that cannot stand unquoted.
QString NumeroInvalido(const QString &Valor)
{
    return QStringLiteral("'") + Valor + QStringLiteral("' não é um número válido para o comando SQL");
}

// Days the due-date search walks before it gives up on a calendar without
// business days.
constexpr int kLimiteDiasUteis = 366;

// The columns a cheque and a card title open with: the invoice's keys, the
// kind, how it is collected, authorised and issued.
void InicioChequeCartao(TInsercaoTitulo &ins, int Empresa, int Revenda, int FatOperacao, const QString &Tipo,
                        const QString &TipoCobranca)
{
    ins.Inteiro(QStringLiteral("EMPRESA"), Empresa)
        .Inteiro(QStringLiteral("REVENDA"), Revenda)
        .Inteiro(QStringLiteral("FATOPERACAO"), FatOperacao)
        .Texto(QStringLiteral("TIPO"), Tipo)
        .Texto(QStringLiteral("TIPO_COBRANCA"), TipoCobranca)
        .Texto(QStringLiteral("AUTORIZACAO"), QStringLiteral("S"))
        .Texto(QStringLiteral("STATUS"), QStringLiteral("EM"));
}

// The current invoice's operation, department and user, and its entry date
// as issue and accounting date.
void DadosNotaChequeCartao(TInsercaoTitulo &ins, TClientDataSet *Nota)
{
    const rtl::TDateTime emissao = Nota->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->AsDateTime();
    ins.InteiroDoCampo(QStringLiteral("OPERACAO"), Nota->FieldByName(QStringLiteral("OPERACAO")))
        .InteiroDoCampo(QStringLiteral("DEPARTAMENTO"), Nota->FieldByName(QStringLiteral("DEPARTAMENTO")))
        .InteiroDoCampo(QStringLiteral("USUARIO"), Nota->FieldByName(QStringLiteral("USUARIO")))
        .Data(QStringLiteral("DTA_EMISSAO"), emissao)
        .Data(QStringLiteral("DTA_CONTABIL"), emissao);
}

} // namespace

// ---- shared parts -------------------------------------------------------------------

// "LANCAMENTO REF. NOTA(S) FISCAL(IS) : <each invoice number> OPERACAO: <op>"
// and the vehicle text of the invoice when it has one.
QString TdmIntegracaoFinanceiraServer::HistoricoNotasFiscais(int Empresa, int Revenda,
                                                             int FatOperacao)
{
    QString historico = QStringLiteral("LANCAMENTO REF. NOTA(S) FISCAL(IS) : ");
    const int atual = cdsInformacaoNota->RecNo();
    for (cdsInformacaoNota->First(); !cdsInformacaoNota->Eof(); cdsInformacaoNota->Next())
        historico += QString::number(
                         cdsInformacaoNota->FieldByName(QStringLiteral("NUMERO_NOTA_FISCAL"))->AsFloat(), 'f', 0) +
                     QLatin1Char(' ');
    cdsInformacaoNota->SetRecNo(atual);
    historico += QStringLiteral("OPERACAO: ") + rtl::IntToStr(FatOperacao);
    if (MontaTextoVeiculo(Empresa, Revenda, FatOperacao))
        historico += sPvVeiculo;
    return historico;
}

// The title's share of the invoice's PIS/COFINS/CSLL base (Base_PCC_NF and
// Base_PCC_Titulo set); 0 when the client has no incidence or the invoice no
// base. An invoice total of 0 shares nothing.
double TdmIntegracaoFinanceiraServer::BasePCCChequeCartao(double Valor)
{
    Base_PCC_NF = BasePCCNotaFiscal();
    Base_PCC_Titulo = BasePCCTitulo(
        Valor, cdsInformacaoNota->FieldByName(QStringLiteral("TOT_NOTA_FISCAL"))->AsFloat(), Base_PCC_NF);
    return Base_PCC_Titulo;
}

// The payer of a cheque or card: the leasing payer of the attendance, else
// the invoice's client.
int TdmIntegracaoFinanceiraServer::ClienteChequeCartao(int Empresa, int Revenda)
{
    const int leasing = BuscaClienteLeasing(Empresa, Revenda, InteiroNota("CONTATO"));
    return leasing != 0 ? leasing : InteiroNota("CLIENTE");
}

// CONDICAO, IDENTIFICACAO, DES_PAGAMENTO, CONTADOR_OPERACAO_CONDICAO of the
// condition and its ORIGEM when FIN_ORIGEM knows it.
void TdmIntegracaoFinanceiraServer::DadosCondicaoChequeCartao(TInsercaoTitulo &Ins, int Empresa,
                                                              int Revenda)
{
    const auto campo = [this](const char *nome) {
        return cdsCondicoesNota->FieldByName(QString::fromLatin1(nome));
    };
    Ins.InteiroDoCampo(QStringLiteral("CONDICAO"), campo("CONDICAO"))
        .TextoDoCampo(QStringLiteral("IDENTIFICACAO"), campo("IDENTIFICACAO"))
        .TextoDoCampo(QStringLiteral("DES_PAGAMENTO"), campo("DES_PAGAMENTO"))
        .InteiroDoCampo(QStringLiteral("CONTADOR_OPERACAO_CONDICAO"), campo("CONTADOR"));
    QString origem;
    VerificaOrigem(Empresa, Revenda, origem,
                   campo("ORIGEM")->IsNull() ? QString() : campo("ORIGEM")->AsString());
    if (origem == QLatin1String("null"))
        Ins.Nulo(QStringLiteral("ORIGEM"));
    else
        Ins.Inteiro(QStringLiteral("ORIGEM"), origem.toLongLong());
}

// ---- cheque ('P') -------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::GravaTituloCheque(int Empresa, int Revenda, int FatOperacao,
                                                      const QString &BancoDados)
{
    const auto campo = [this](const char *nome) {
        return cdsCondicoesNota->FieldByName(QString::fromLatin1(nome));
    };
    const TEtapa etapa(*this);
    try {
        // The cheque number becomes the title number and the bank and agency
        // are written as numbers: each must be a whole number before any
        // statement is run (a null or 0 bank or agency is written as null).
        const QString textoCheque = campo("NUMERO_CHEQUE")->AsString();
        const std::optional<qint64> cheque = NumeroInteiro(textoCheque);
        std::optional<qint64> banco, agencia;
        std::optional<QString> invalido;
        if (!cheque)
            invalido = textoCheque;
        for (const auto &[coluna, destino] :
             {std::pair{"NRO_BANCO_CHEQUE", &banco}, std::pair{"AGENCIA_CHEQUE", &agencia}}) {
            TField *f = campo(coluna);
            const QString texto = f->IsNull() ? QString() : f->AsString();
            if (texto.trimmed().isEmpty())
                continue;
            *destino = NumeroInteiro(texto);
            if (!*destino && !invalido)
                invalido = texto;
        }
        if (invalido) {
            MarcaErro();
            EnviaMensagem(FcbEtapa, QStringLiteral("mtError#$#") + NumeroInvalido(*invalido));
            return;
        }

        const int cliente = ClienteChequeCartao(Empresa, Revenda);
        const QString titulo = QString::number(*cheque);
        // Step 1: the first free installment of this cheque number ('00' first).
        if (!ProcuraParcelaLivre(ParcelasProcessadasChequePre, Empresa, Revenda, *cheque,
                                 QStringLiteral("CH"), cliente, OrigemCondicao(), FcbEtapa))
            return;
        const QString duplicata = CompletaZeros(ParcelasProcessadasChequePre, 2);
        const double valor = campo("VAL_OPERACAO_CONDICAO")->AsFloat();

        // Steps 2 to 6.
        TInsercaoTitulo ins(QStringLiteral("FIN_TITULO"), BancoDados);
        InicioChequeCartao(ins, Empresa, Revenda, FatOperacao, QStringLiteral("CH"), QStringLiteral("C"));
        ins.Inteiro(QStringLiteral("ENVIADO_CUSTODIA"), 0)
            .InteiroDoCampo(QStringLiteral("REVENDA_COMPROMISSO"),
                            cdsInformacaoNota->FieldByName(QStringLiteral("REVENDA_COMPROMISSO")))
            .Inteiro(QStringLiteral("CLIENTE"), cliente);
        DadosNotaChequeCartao(ins, cdsInformacaoNota);
        ins.Texto(QStringLiteral("PAGAR_RECEBER"), QStringLiteral("R"))
            .Texto(QStringLiteral("HISTORICO"), HistoricoNotasFiscais(Empresa, Revenda, FatOperacao))
            .Dinheiro(QStringLiteral("VAL_TITULO"), valor)
            .InteiroDoCampo(QStringLiteral("BANCO"), campo("BANCO"))
            .Inteiro(QStringLiteral("TITULO"), *cheque)
            .Texto(QStringLiteral("DUPLICATA"), duplicata);
        if (campo("DTA_VENCIMENTO_CHEQUE")->IsNull())
            ins.Nulo(QStringLiteral("DTA_VENCIMENTO"));
        else
            ins.Data(QStringLiteral("DTA_VENCIMENTO"), campo("DTA_VENCIMENTO_CHEQUE")->AsDateTime());
        ins.TextoDoCampo(QStringLiteral("PROPRIETARIO_CHEQUE"), campo("PROPRIETARIO_CHEQUE"));
        for (const auto &[coluna, numero] :
             {std::pair{"BANCO_FAVORECIDO", banco}, std::pair{"AGENCIA_FAVORECIDO", agencia}}) {
            if (numero && *numero != 0)
                ins.Inteiro(QString::fromLatin1(coluna), *numero);
            else
                ins.Nulo(QString::fromLatin1(coluna));
        }
        for (const auto &[coluna, origem] : {std::pair{"CONTA_FAVORECIDO", "CONTA_CORRENTE_CHEQUE"},
                                             std::pair{"CODIGO_CMC7_CHEQUE", "CODIGO_CMC7_CHEQUE"}}) {
            TField *f = campo(origem);
            if (f->IsNull() || f->AsString().isEmpty())
                ins.Nulo(QString::fromLatin1(coluna));
            else
                ins.Texto(QString::fromLatin1(coluna), f->AsString());
        }
        ins.TextoDoCampo(QStringLiteral("UF_COMPENSACAO"), campo("UF_COMPENSACAO"))
            .TextoDoCampo(QStringLiteral("PRACA_COMPENSACAO"), campo("PRACA_COMPENSACAO"));
        DadosCondicaoChequeCartao(ins, Empresa, Revenda);
        ins.Dinheiro(QStringLiteral("BASE_PCC"), BasePCCChequeCartao(valor))
            .Data(QStringLiteral("DTA_ULTIMA_ALTERACAO"), DataAtual);

        // Step 7.
        if (!ExecutaProtegido(ins.Comando()))
            return;
        if (!etapa.Falhou())
            GravaPortaria(Empresa, Revenda, 0, valor, QStringLiteral("N"), QStringLiteral("CH"),
                          QStringLiteral("null"), duplicata, InteiroNota("DEPARTAMENTO"), cliente,
                          FatOperacao, static_cast<double>(*cheque));
    } catch (...) {
        MarcaErroExcecao(QStringLiteral("GravaTituloCheque"));
    }
}

// ---- card ('Q', 'T') ----------------------------------------------------------------

// Step 3: the due date of installment ParcelasProcessadasCartao; none when
// the calendar holds no business day within a year of the fixed date.
std::optional<rtl::TDateTime> TdmIntegracaoFinanceiraServer::VencimentoCartao(int Empresa, int Revenda,
                                                                           const QString &BancoDados)
{
    if (NumeroDiasCartao == 0)
        NumeroDiasCartao = 30;
    const rtl::TDateTime entrada =
        cdsInformacaoNota->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->AsDateTime();
    if (sPvVencFixo != QLatin1String("S"))
        return entrada + static_cast<double>(NumeroDiasCartao) * ParcelasProcessadasCartao;
    rtl::TDateTime data = SomaMes(entrada, ParcelasProcessadasCartao);
    int ano = 0, mes = 0, dia = 0, diaEntrada = 0;
    rtl::DecodeDate(data, ano, mes, dia);
    rtl::DecodeDate(entrada, ano, mes, diaEntrada);
    // The month lacked the entry's day: the day after its last.
    if (dia < diaEntrada)
        data += 1;
    for (int passos = 0; !EhDiaUtil(Empresa, Revenda, BancoDados, data); ++passos) {
        if (passos == kLimiteDiasUteis)
            return std::nullopt;
        data += 1;
    }
    return data;
}

void TdmIntegracaoFinanceiraServer::GravaTituloCartao(int Empresa, int Revenda, int FatOperacao,
                                                      const QString &BancoDados)
{
    const auto campo = [this](const char *nome) {
        return cdsCondicoesNota->FieldByName(QString::fromLatin1(nome));
    };
    const TEtapa etapa(*this);
    try {
        const int cliente = ClienteChequeCartao(Empresa, Revenda);
        // Step 1: one title number for all installments of the condition.
        if (ParcelasProcessadasCartao == 1) {
            TConsultaAberta c(sdsAuxiliar,
                              QStringLiteral("select max(TITULO) as TITULO from FIN_TITULO where EMPRESA = ") +
                                  rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                                  QStringLiteral(" and TIPO = 'CT' and CLIENTE = ") + rtl::IntToStr(cliente));
            NumeroTituloCT = c.Valor("TITULO") + 1;
        }
        const QString duplicata = CompletaZeros(ParcelasProcessadasCartao, 2);
        const double valorCondicao = campo("VAL_OPERACAO_CONDICAO")->AsFloat();

        // Step 2: the QR payment item of the attendance for this amount.
        std::optional<int> bancoQR, condicaoQR;
        double taxaQR = 0;
        {
            TConsultaAberta q(sdsAuxiliar,
                              QStringLiteral("select BANCO, CONDICAO, TAXA_ADMINISTRADORA"
                                             " from FAT_PAGTO_QRKOVRA_ITEM where EMPRESA = ") +
                                  rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                                  QStringLiteral(" and CONTATO = ") + rtl::IntToStr(InteiroNota("CONTATO")) +
                                  QStringLiteral(" and VALOR = ") +
                                  TInsercaoTitulo::TextoDinheiro(valorCondicao, QStringLiteral("VALOR")) +
                                  QStringLiteral(" order by SEQUENCIA"));
            if (!q.Vazia()) {
                if (!q.Campo("BANCO")->IsNull())
                    bancoQR = q.Campo("BANCO")->AsInteger();
                if (!q.Campo("CONDICAO")->IsNull())
                    condicaoQR = q.Campo("CONDICAO")->AsInteger();
                taxaQR = q.Valor("TAXA_ADMINISTRADORA");
            }
        }

        // Step 3.
        const std::optional<rtl::TDateTime> vencimento = VencimentoCartao(Empresa, Revenda, BancoDados);
        if (!vencimento) {
            RegistraLogIntegracao(QStringLiteral("GravaTituloCartao: "),
                                  QStringLiteral("nenhum dia útil no calendário para o vencimento da parcela ") +
                                      duplicata);
            MarcaErro();
            return;
        }

        // Step 4: the amounts the card generation settled (GeraTitulosCartao);
        // for a writer called alone, the installment that takes the remainders.
        const bool resto = ParcelasProcessadasCartao == iPvParcelaResto;
        const auto parcela = static_cast<std::size_t>(ParcelasProcessadasCartao - 1);
        const bool acertada = ParcelasProcessadasCartao >= 1 && parcela < ValoresParcelasCartao.size()
                              && parcela < TaxasParcelasCartao.size();
        const double valor = acertada ? ValoresParcelasCartao[parcela]
                                      : (resto ? dPvValorParcela + dPvAjusteValorTitulo : dPvValorParcela);
        const double taxaAdm = acertada ? TaxasParcelasCartao[parcela]
                                        : (resto ? dPvParcelaTaxaAdm + dPvAjusteTaxaAdm : dPvParcelaTaxaAdm);
        ValorTotal += valor;
        if (taxaQR > 0)
            Taxa = taxaQR;

        // Step 5.
        TInsercaoTitulo ins(QStringLiteral("FIN_TITULO"), BancoDados);
        InicioChequeCartao(ins, Empresa, Revenda, FatOperacao, QStringLiteral("CT"), QStringLiteral("S"));
        ins.InteiroDoCampo(QStringLiteral("REVENDA_COMPROMISSO"),
                           cdsInformacaoNota->FieldByName(QStringLiteral("REVENDA_COMPROMISSO")))
            .Numero(QStringLiteral("TITULO"), NumeroTituloCT)
            .Texto(QStringLiteral("DUPLICATA"), duplicata)
            .Inteiro(QStringLiteral("CLIENTE"), cliente);
        DadosNotaChequeCartao(ins, cdsInformacaoNota);
        ins.Data(QStringLiteral("DTA_VENCIMENTO"), *vencimento)
            .Texto(QStringLiteral("PAGAR_RECEBER"), QStringLiteral("R"))
            .Texto(QStringLiteral("HISTORICO"), HistoricoNotasFiscais(Empresa, Revenda, FatOperacao))
            .Dinheiro(QStringLiteral("VAL_TITULO"), valor);
        if (bancoQR)
            ins.Inteiro(QStringLiteral("BANCO"), *bancoQR);
        else
            ins.InteiroDoCampo(QStringLiteral("BANCO"), campo("BANCO"));
        ins.TextoDoCampo(QStringLiteral("NUMERO_LOTE_CARTAO"), campo("NUMERO_LOTE_CARTAO"))
            .TextoDoCampo(QStringLiteral("NSU"), campo("NUMERO_NSU"))
            .TextoDoCampo(QStringLiteral("NUMERO_AUTORIZACAO_CARTAO"), campo("NUMERO_AUTORIZACAO_CARTAO"));
        DadosCondicaoChequeCartao(ins, Empresa, Revenda);
        ins.Dinheiro(QStringLiteral("BASE_PCC"), BasePCCChequeCartao(valor))
            .Percentual(QStringLiteral("TAXA_ADMINISTRADORA"), Taxa);
        if (TInsercaoTitulo::TextoDinheiro(taxaAdm, QStringLiteral("VAL_TAXA_ADMINISTRATIVA"))
            == QLatin1String("0.00"))
            ins.Nulo(QStringLiteral("VAL_TAXA_ADMINISTRATIVA"));
        else
            ins.Dinheiro(QStringLiteral("VAL_TAXA_ADMINISTRATIVA"), taxaAdm);
        ins.Data(QStringLiteral("DTA_ULTIMA_ALTERACAO"), DataAtual);
        if (condicaoQR)
            ins.Inteiro(QStringLiteral("CONDICAO_PAGAMENTO"), *condicaoQR);

        // Step 6: the fee goes back to the condition row even when the title
        // could not be written.
        ExecutaProtegido(ins.Comando());
        TField *contador = campo("CONTADOR");
        ExecutaProtegido(
            QStringLiteral("update FAT_OPERACAO_CONDICAO set TAXA_ADMINISTRADORA = ") +
            TInsercaoTitulo::TextoPercentual(Taxa, QStringLiteral("TAXA_ADMINISTRADORA")) +
            QStringLiteral(" where EMPRESA = ") + rtl::IntToStr(campo("EMPRESA")->AsInteger()) +
            QStringLiteral(" and REVENDA = ") + rtl::IntToStr(campo("REVENDA")->AsInteger()) +
            QStringLiteral(" and OPERACAO = ") + rtl::IntToStr(campo("OPERACAO")->AsInteger()) +
            QStringLiteral(" and CONDICAO = ") + rtl::IntToStr(campo("CONDICAO")->AsInteger()) +
            QStringLiteral(" and CONTADOR") +
            (contador->IsNull() ? QStringLiteral(" is null") : QStringLiteral(" = ") + rtl::IntToStr(contador->AsInteger())));

        // Step 7.
        if (!etapa.Falhou())
            GravaPortaria(Empresa, Revenda, 0, valor, QStringLiteral("N"), QStringLiteral("CT"),
                          QStringLiteral("null"), duplicata, InteiroNota("DEPARTAMENTO"), cliente,
                          FatOperacao, NumeroTituloCT);
    } catch (...) {
        MarcaErroExcecao(QStringLiteral("GravaTituloCartao"));
    }
}
