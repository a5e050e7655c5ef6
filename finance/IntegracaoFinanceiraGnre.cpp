// ICMS ST payable titles paid apart by GNRE: on an entry the ICMS ST the
// supplier did not highlight, on an exit (and on a transfer when the
// parameters ask for it) the retained ICMS ST, each to the collecting body of
// a state.
//
// The driver and its writer follow the tax families (IntegracaoFinanceiraTributo
// .cpp) and use their steps for the free installment, the origin, the forecast
// and installment, the condition's days and bank and the due date. They differ
// in what they leave: the driver asks no question and goes on after a failed
// title; a state without collecting body gives the dealership state's body,
// and a title with no body at all is refused (the run fails). The writer records its failures through MarcaErro and never
// clears Erro; reads that fail raise to the caller, only the insert is
// guarded.
#include "finance/InsercaoTitulo.h"
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/UAplicacao.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"
#include "finance/ApoioIntegracao.h"

namespace {

using integracao::Campo;

// What the steps shared with the tax families read of the family: its name
// for the text log and the error of a forecast without PREVISAO. It has no
// columns of its own (origin, bank, group, transaction) and no guard.
const TdmIntegracaoFinanceiraServer::TFamiliaTributo &FamiliaICMSST()
{
    static const TdmIntegracaoFinanceiraServer::TFamiliaTributo familia = [] {
        TdmIntegracaoFinanceiraServer::TFamiliaTributo f;
        f.Nome = QStringLiteral("ICMS ST");
        f.ErroPrevisao = QStringLiteral(
            "mtError#$#É necessário informar uma origem no campo [Origem ICMS ST / NF Saída], da aba "
            "[Geração de Títulos de ICMS ST] nos parâmetros do Financeiro");
        return f;
    }();
    return familia;
}

// The refusal of a title nobody is registered to receive.
const QString kErroSemFornecedor = QStringLiteral(
    "mtError#$#O Fornecedor para Faturamento de ICMS ST (campo \"Fornecedor Faturamento ICMS ST\") não está "
    "definido no Cadastro de Estados para a UF \"%1\": informe-o no Cadastro de Estados para gerar o "
    "título a pagar de ICMS ST (GNRE).");

} // namespace

bool TdmIntegracaoFinanceiraServer::GeraTitulosICMSST(int Empresa, int Revenda, int FatOperacao,
                                                      const QString &BancoDados, TSQLConnection *,
                                                      TDBXCallback *cbPfMensagem)
{
    // 1. The kind: a normal entry or exit, a transfer under its switch.
    const QString tipoNota =
        TipoNotaTributo(Empresa, Revenda, QStringLiteral("GERA_TITULO_TRANSF_ICMS_ST"));
    if (tipoNota.isEmpty())
        return true;
    const bool entrada = tipoNota == QLatin1String("E");
    const QString condicao = entrada ? QStringLiteral("COND_PAGTO_ICMSST_DF_GNRE")
                                     : QStringLiteral("COND_PAGTO_ICMSST_ND_GNRE");
    const QString origem = entrada ? QStringLiteral("ORIGEM_ICMSST_DF_GNRE")
                                   : QStringLiteral("ORIGEM_PAGTO_ICMSST_ND_GNRE");
    const QString valor = entrada ? QStringLiteral("coalesce(CAPA.VALORST_NAO_DESTACADO, 0)")
                                  : QStringLiteral("coalesce(CAPA.VAL_ICMS_RETIDO, 0)");

    // 2. The switch and a positive amount are conditions of the query; the
    // partner may be of any state. NOME, CPF and CGC are those of the
    // partner state's body, or of the dealership's own client.
    const QString clienteRevenda = rtl::IntToStr(Aplicacao ? Aplicacao->ClienteRevenda() : 0);
    const QString sql =
        QStringLiteral(
            "select FIN.CALCGERA_TIT_ICMSST_NAO_DESTAC, CAPA.DTA_ENTRADA_SAIDA, CAPA.USUARIO,"
            " CAPA.OPERACAO, CAPA.NUMERO_NOTA_FISCAL, CAPA.DEPARTAMENTO,\n"
            "       FIN.") +
        condicao + QStringLiteral(" as CONDICAO, FIN.") + origem +
        QStringLiteral(" as ORIGEM, ") + valor +
        QStringLiteral(
            " as VAL_ICMSST,\n"
            "       EST_REV.FORNEC_TIT_ICMSST_NAO_DECLAR as CLIENTE_REVENDA,\n"
            "       coalesce(EST_CLI.FORNEC_TIT_ICMSST_NAO_DECLAR, 0) as CLIENTE,\n"
            "       CLI.NOME, PF.CPF, PJ.CGC, PAG.TIPO_PAGTO, PAG.DTA_BASE_PAGAMENTO, CAPA.UF_CLIENTE\n"
            "  from FIN_PARAMETRO FIN\n"
            "  join FAT_MOVIMENTO_CAPA CAPA on CAPA.EMPRESA = FIN.EMPRESA and CAPA.REVENDA = FIN.REVENDA\n"
            "  left join GER_ESTADO EST_REV on EST_REV.UF = ") +
        rtl::QuotedStr(Aplicacao ? Aplicacao->UFRevenda() : QString()) +
        QStringLiteral(
            "\n  left join GER_ESTADO EST_CLI on EST_CLI.UF = CAPA.UF_CLIENTE\n"
            "  join FAT_CONDICAO_PAGAMENTO PAG on PAG.EMPRESA = FIN.EMPRESA and PAG.CONDICAO = FIN.") +
        condicao +
        QStringLiteral(
            "\n  left join FAT_CLIENTE CLI on CLI.CLIENTE = case when coalesce(EST_CLI.FORNEC_TIT_ICMSST_NAO_DECLAR, 0) > 0"
            " then EST_CLI.FORNEC_TIT_ICMSST_NAO_DECLAR else ") +
        clienteRevenda +
        QStringLiteral(
            " end\n"
            "  left join FAT_PESSOA_FISICA PF on PF.CLIENTE = CLI.CLIENTE\n"
            "  left join FAT_PESSOA_JURIDICA PJ on PJ.CLIENTE = CLI.CLIENTE\n"
            " where FIN.CALCGERA_TIT_ICMSST_NAO_DESTAC = 'S'\n"
            "   and CAPA.EMPRESA = ") +
        rtl::IntToStr(Empresa) + QStringLiteral("\n   and CAPA.REVENDA = ") + rtl::IntToStr(Revenda) +
        QStringLiteral("\n   and CAPA.FATOPERACAO = ") + rtl::IntToStr(FatOperacao) +
        QStringLiteral("\n   and ") + valor + QStringLiteral(" > 0");
    sdsIcmsSTDif->Close();
    sdsIcmsSTDif->SetCommandText(sql);
    CopiaParaClientDataSet(sdsIcmsSTDif, cdsInformacaoSTDif);

    // 3. One title per row; a failed title does not stop the others.
    TClientDataSet *linha = cdsInformacaoSTDif;
    for (linha->First(); !linha->Eof(); linha->Next()) {
        const double icmsST = Campo(linha, "VAL_ICMSST")->AsFloat();
        if (icmsST > 0)
            GravaTituloICMSST(Empresa, Revenda, FatOperacao, BancoDados, icmsST, cbPfMensagem,
                              QStringLiteral("N"), tipoNota);
    }
    return true;
}

bool TdmIntegracaoFinanceiraServer::GravaTituloICMSST(int Empresa, int Revenda, int FatOperacao,
                                                      const QString &BancoDados, double Valor,
                                                      TDBXCallback *cbPfMensagem, const QString &,
                                                      const QString &TipoNota)
{
    const TFamiliaTributo &familia = FamiliaICMSST();
    TClientDataSet *linha = cdsInformacaoSTDif;

    // 1. The body: the partner state's for an exit when it has one, else the
    // dealership state's. Nobody is asked. Without either there is nobody to
    // pay: a title to client 0 would be a debt to no one, so the title is
    // refused, naming the state whose body the exit (the partner's) or the
    // entry (the dealership's) needs.
    const int cliente = Campo(linha, "CLIENTE")->AsInteger();
    const bool saida = TipoNota == QLatin1String("S");
    const int fornecedor = cliente > 0 && saida ? cliente : Campo(linha, "CLIENTE_REVENDA")->AsInteger();
    if (fornecedor <= 0) {
        const QString uf = saida ? Campo(linha, "UF_CLIENTE")->AsString().trimmed()
                                 : (Aplicacao ? Aplicacao->UFRevenda() : QString());
        RegistraLogIntegracao(QStringLiteral("GravaTituloICMSST: "),
                              QStringLiteral("sem órgão arrecadador para a UF ") + uf);
        MarcaErro();
        EnviaMensagem(cbPfMensagem, kErroSemFornecedor.arg(uf));
        return false;
    }

    // 2. Free installment.
    const double titulo = Campo(linha, "NUMERO_NOTA_FISCAL")->AsFloat();
    if (!ParcelaLivreTributo(Empresa, Revenda, titulo, fornecedor, linha, cbPfMensagem))
        return false;

    // 3. and 4. Origin (the row's, the invoice's, or none), forecast and
    // installment.
    const QString origem = DefineOrigemTributo(familia, linha);
    QString previsao, duplicata;
    if (!DefinePrevisaoDuplicata(familia, Empresa, Revenda, origem, fornecedor, titulo,
                                 cbPfMensagem, previsao, duplicata))
        return false;

    // 5. Due date.
    const rtl::TDateTime vencimento = CalculaVencimentoTributo(Empresa, linha);

    // 6. History.
    const QString numero = QString::number(titulo, 'f', 0);
    const QString historico =
        (TipoNota == QLatin1String("S")
             ? QStringLiteral("LANCAMENTO REF. AO VALOR DE ICMS ST DA(S) NOTA(S) FISCAL(IS) : ")
             : QStringLiteral("LANCAMENTO REF. A DIF. DE VALOR DE ICMS ST DA(S) NOTA(S) FISCAL(IS) : ")) +
        numero + QStringLiteral(" OPERACAO: ") + rtl::IntToStr(FatOperacao);

    // 7. The condition's bank; none (0) is written as null.
    const int banco = BuscaBancoCondicaoTributo(linha);

    // 8. Cross reference.
    int revendaRef = 0;
    QString textoRef;
    bool origemNumero = false;
    const int origemRef = origem.toInt(&origemNumero);
    const int ref = BuscaRefCruzada(Empresa, Revenda, -1, banco != 0 ? banco : -1,
                                    origemNumero ? origemRef : -1, QStringLiteral("CP"),
                                    QStringLiteral("LC"), QStringLiteral("S"), revendaRef,
                                    textoRef, cbPfMensagem, true, QStringLiteral("P"));
    if (ref < 0) {
        RegistraLogIntegracao(QStringLiteral("GravaTituloICMSST: "),
                              QStringLiteral("referência cruzada não obtida para o título ") +
                                  numero + QLatin1Char('-') + duplicata);
        MarcaErro();
        return false;
    }

    // 9. The row.
    TField *emissao = Campo(linha, "DTA_ENTRADA_SAIDA");
    TInsercaoTitulo ins(QStringLiteral("FIN_TITULO"), BancoDados);
    ins.Inteiro(QStringLiteral("EMPRESA"), Empresa)
        .Inteiro(QStringLiteral("REVENDA"), Revenda)
        .Inteiro(QStringLiteral("FATOPERACAO"), FatOperacao)
        .Texto(QStringLiteral("TIPO"), QStringLiteral("CP"))
        .Texto(QStringLiteral("TIPO_COBRANCA"), QStringLiteral("S"))
        .Texto(QStringLiteral("AUTORIZACAO"), QStringLiteral("S"))
        .Texto(QStringLiteral("STATUS"), QStringLiteral("EM"))
        .InteiroDoCampo(QStringLiteral("REVENDA_COMPROMISSO"),
                        cdsInformacaoNota->FieldByName(QStringLiteral("REVENDA_COMPROMISSO")))
        .Numero(QStringLiteral("TITULO"), titulo)
        .Texto(QStringLiteral("DUPLICATA"), duplicata)
        .Inteiro(QStringLiteral("CLIENTE"), fornecedor)
        .InteiroDoCampo(QStringLiteral("OPERACAO"), Campo(linha, "OPERACAO"))
        .InteiroDoCampo(QStringLiteral("DEPARTAMENTO"), Campo(linha, "DEPARTAMENTO"))
        .InteiroDoCampo(QStringLiteral("USUARIO"), Campo(linha, "USUARIO"))
        .Data(QStringLiteral("DTA_EMISSAO"), emissao->AsDateTime())
        .Data(QStringLiteral("DTA_CONTABIL"), emissao->AsDateTime())
        .Data(QStringLiteral("DTA_VENCIMENTO"), vencimento)
        .Texto(QStringLiteral("PAGAR_RECEBER"), QStringLiteral("P"))
        .Texto(QStringLiteral("HISTORICO"), historico)
        .Dinheiro(QStringLiteral("VAL_TITULO"), Valor);
    if (banco != 0)
        ins.Inteiro(QStringLiteral("BANCO"), banco);
    else
        ins.Nulo(QStringLiteral("BANCO"));
    ins.Texto(QStringLiteral("PREVISAO"), previsao);
    if (origemNumero)
        ins.Inteiro(QStringLiteral("ORIGEM"), origemRef);
    else
        ins.Nulo(QStringLiteral("ORIGEM"));
    ins.Inteiro(QStringLiteral("REVENDA_REFCRUZADA"), revendaRef)
        .Inteiro(QStringLiteral("REFCRUZADA"), ref)
        .Data(QStringLiteral("DTA_ULTIMA_ALTERACAO"), DataAtual);
    if (!ExecutaProtegido(ins.Comando()))
        return false;

    // 10. Accounting; a refusal leaves the row to the caller's rollback.
    TField *operacao = Campo(linha, "OPERACAO");
    const QString data =
        emissao->IsNull() ? QStringLiteral("0") : rtl::DateTimeToStr(emissao->AsDateTime());
    if (!LancaContabilidade(QStringLiteral("L"), sdsInformacaoNota->SQLConnection(), Empresa,
                            Revenda, operacao->AsInteger(), operacao->AsInteger(),
                            Campo(linha, "USUARIO")->AsInteger(), cbPfMensagem,
                            QStringLiteral("null"), data, 0, duplicata, 0, numero)) {
        RegistraLogIntegracao(QStringLiteral("GravaTituloICMSST: "),
                              QStringLiteral("lançamento contábil recusado para o título ") +
                                  numero + QLatin1Char('-') + duplicata);
        MarcaErro();
    }
    return false;
}
