// Tax payable titles: the writer every family of tax titles shares
// (GravaTituloTributo and its steps) and the drivers of the families DIFAL,
// FCP/FECOP, anticipated ICMS, retained ICMS to collect and FUNRURAL.
//
// A family is one TFamiliaTributo record: its own columns, texts and guard.
// The writer records its failures through MarcaErro and never clears Erro: a
// driver learns whether a title or a question of its own failed from a
// TEtapa taken before it. Reads that fail raise to the caller
// (the integration's caller rolls back); only the insert is guarded.
#include "finance/InsercaoTitulo.h"
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"
#include "server/ConsultaAberta.h"
#include "finance/ApoioIntegracao.h"

#include <cmath>

namespace {

using integracao::Campo;
using integracao::MesmoValor;

// Sums of money compared within a tenth of a cent.
const QString kPerguntaICMSST = QStringLiteral(
    "O Fornecedor para Faturamento de ICMS ST (campo \"Fornecedor Faturamento ICMS ST\") não está "
    "definido no Cadastro de Estados para a UF \"%1\" e não será possível gerar o título a pagar."
    "\r\n\r\nDeseja continuar?");

// Sent through EnviaMensagem by DefinePrevisaoDuplicata when a forecast title's invoice has no
// PREVISAO. The DIFAL, FCP and FUNRURAL families share this text.
const QString kErroPrevisaoICMSST = QStringLiteral(
    "mtError#$#É necessário informar uma origem no campo [Origem ICMS ST / NF Saída], da aba "
    "[Geração de Títulos de ICMS ST] nos parâmetros do Financeiro");

// A code column of the row that may be null: a family without the column
// (empty name) has none either.
std::optional<int> InteiroOpcional(TClientDataSet *Linha, const QString &Coluna)
{
    // The empty-name test comes first, so no field lookup happens for a column the family lacks. A
    // null value also gives empty, which lets callers fall back, as for bank and origin, or write
    // NULL.
    if (Coluna.isEmpty())
        return std::nullopt;
    TField *f = Linha->FieldByName(Coluna);
    if (f->IsNull())
        return std::nullopt;
    return f->AsInteger();
}

// Trimmed, so blank flags compare as empty.
QString TextoDoCampo(TField *f) { return f->AsString().trimmed(); }

// A whole number of an origin text ("null" or anything else that is no
// number: -1).
int OrigemNumero(const QString &Origem)
{
    // Example: "12" gives 12, while "null" and "" give -1. BuscaRefCruzada receives this value,
    // and the ORIGEM column uses it for any text other than "null".
    bool ok = false;
    const int v = Origem.toInt(&ok);
    return ok ? v : -1;
}

} // namespace

// Each family is built once, by the lambda on the first call, and the same record is returned
// afterwards. Valores pairs an SQL expression with the alias the row is read by, and Chave is
// pasted into the query's where clause. A Historicos entry with an empty Campo is the default text
// pair. Of the five families here, only DIFAL has PadraoDuplicado, so only its titles pass the
// duplicate guard.
const TdmIntegracaoFinanceiraServer::TFamiliaTributo &TdmIntegracaoFinanceiraServer::FamiliaDIFAL()
{
    static const TFamiliaTributo familia = [] {
        TFamiliaTributo f;
        f.Nome = QStringLiteral("DIFAL");
        f.Chave = QStringLiteral("FIN.GERA_TITULO_PAGAR_DIFAL = 'S'");
        // Two values, the sender's and the destination's share; GeraTitulosDIFAL writes each
        // positive share as its own title.
        f.Valores = {{QStringLiteral("coalesce(CAPA.VAL_ICMS_PARTIL_UF_REM, 0)"), QStringLiteral("VAL_ICMS_PARTIL_UF_REM")},
                     {QStringLiteral("coalesce(CAPA.VAL_ICMS_PARTIL_UF_DEST, 0)"), QStringLiteral("VAL_ICMS_PARTIL_UF_DEST")}};
        f.ColunaOrigem = QStringLiteral("ORIGEM_DIFAL");
        f.ColunaBanco = QStringLiteral("BANCO_DIFAL");
        f.ColunaTransacao = QStringLiteral("TRANSACAO_DIFAL");
        f.ColunaGrupo = QStringLiteral("GRUPO_DIFAL");
        f.Historicos = {{QString(),
                         QStringLiteral("LANCAMENTO REF. AO VALOR DE DIFAL DA(S) NOTA(S) FISCAL(IS): "),
                         QStringLiteral("LANCAMENTO REF. A DIF. DE VALOR DE DIFAL DA(S) NOTA(S) FISCAL(IS): ")}};
        // A LIKE pattern against HISTORICO that matches both DIFAL history texts above, so titles
        // written with either text count as earlier DIFAL titles.
        f.PadraoDuplicado = QStringLiteral("%VALOR DE DIFAL DA(S) NOTA(S) FISCAL(IS)%");
        f.ErroPrevisao = kErroPrevisaoICMSST;
        f.PerguntaFornecedor = kPerguntaICMSST;
        return f;
    }();
    return familia;
}

const TdmIntegracaoFinanceiraServer::TFamiliaTributo &TdmIntegracaoFinanceiraServer::FamiliaFCP()
{
    static const TFamiliaTributo familia = [] {
        TFamiliaTributo f;
        f.Nome = QStringLiteral("FCP");
        f.Chave = QStringLiteral("FIN.GERA_TITULO_PAGAR_FCP = 'S'");
        // Each positive value gets its own title and history text. The third value is written only
        // when GERA_TIT_PAGAR_FCPST_ARECOLHER is 'S'.
        f.Valores = {{QStringLiteral("coalesce(CAPA.VAL_FCP_ST, 0)"), QStringLiteral("VAL_FCP_ST")},
                     {QStringLiteral("coalesce(CAPA.VAL_ICMS_COMB_POBREZA, 0)"), QStringLiteral("VAL_ICMS_COMB_POBREZA")},
                     {QStringLiteral("coalesce(CAPA.VAL_FCP_ST_ARECOLHER, 0)"), QStringLiteral("VAL_FCP_ST_ARECOLHER")}};
        f.ColunaOrigem = QStringLiteral("ORIGEM_FCP");
        f.ColunaBanco = QStringLiteral("BANCO_FCP");
        f.ColunaTransacao = QStringLiteral("TRANSACAO_FCP");
        f.ColunaGrupo = QStringLiteral("GRUPO_FCP");
        // AbreTributo selects these FIN_PARAMETRO columns, so the driver can read the switch from
        // the row itself.
        f.ColunasParametro = {QStringLiteral("GERA_TIT_PAGAR_FCPST_ARECOLHER")};
        // Keyed by the value column: InsercaoTituloTributo picks the entry whose Campo equals the
        // column being written.
        f.Historicos = {
            {QStringLiteral("VAL_FCP_ST"),
             QStringLiteral("LANCAMENTO REF. AO VALOR FCP ST/FECOP DA(S) NOTA(S) FISCAL(IS): "),
             QStringLiteral("LANCAMENTO REF. AO FCP ST/FECOP DA(S) NOTA(S) FISCAL(IS): ")},
            {QStringLiteral("VAL_ICMS_COMB_POBREZA"),
             QStringLiteral("LANCAMENTO REF. AO VALOR FCP/FECOP DA(S) NOTA(S) FISCAL(IS): "),
             QStringLiteral("LANCAMENTO REF. AO FCP/FECOP DA(S) NOTA(S) FISCAL(IS): ")},
            {QStringLiteral("VAL_FCP_ST_ARECOLHER"),
             QStringLiteral("LANCAMENTO REF. AO VALOR FCP ST A RECOLHER DA(S) NOTA(S) FISCAL(IS): "),
             QStringLiteral("LANCAMENTO REF. AO FCP ST A RECOLHER DA(S) NOTA(S) FISCAL(IS): ")}};
        f.ErroPrevisao = kErroPrevisaoICMSST;
        f.PerguntaFornecedor = QStringLiteral(
            "O Fornecedor para Faturamento de FCP (campo \"Fornecedor Faturamento FCP\") não está "
            "definido no Cadastro de Estados para a UF \"%1\" e não será possível gerar o título a pagar."
            "\r\n\r\nDeseja continuar?");
        return f;
    }();
    return familia;
}

const TdmIntegracaoFinanceiraServer::TFamiliaTributo &TdmIntegracaoFinanceiraServer::FamiliaICMSAntecipado()
{
    static const TFamiliaTributo familia = [] {
        TFamiliaTributo f;
        f.Nome = QStringLiteral("ICMS antecipado");
        f.Chave = QStringLiteral("FIN.GERA_TITULO_PAGAR_ICMS_ANTEC = 'S'");
        f.Valores = {{QStringLiteral("coalesce(CAPA.VAL_ICMS_ANTECIPADO, 0)"), QStringLiteral("VAL_ICMS_ANTECIPADO")}};
        f.ColunaOrigem = QStringLiteral("ORIGEM_ICMS_ANTEC");
        f.ColunaBanco = QStringLiteral("BANCO_ICMS_ANTEC");
        f.ColunaTransacao = QStringLiteral("TRANSACAO_ICMS_ANTEC");
        f.ColunaGrupo = QStringLiteral("GRUPO_ICMS_ANTEC");
        f.Historicos = {{QString(),
                         QStringLiteral("LANCAMENTO REF. AO VALOR ICMS ANTECIPADO DA(S) NOTA(S) FISCAL(IS): "),
                         QStringLiteral("LANCAMENTO REF. AO ICMS ANTECIPADO DA(S) NOTA(S) FISCAL(IS): ")}};
        // Two blanks between "Origem" and the slash, as the parameters' tab
        // shows it.
        f.ErroPrevisao = QStringLiteral(
            "mtError#$#É necessário informar uma origem no campo [Origem  / NF Entrada], da aba "
            "[Geração de Títulos ANTECIPAÇÃO] nos parâmetros do Financeiro");
        f.PerguntaFornecedor = kPerguntaICMSST;
        return f;
    }();
    return familia;
}

const TdmIntegracaoFinanceiraServer::TFamiliaTributo &TdmIntegracaoFinanceiraServer::FamiliaICMSRetido()
{
    static const TFamiliaTributo familia = [] {
        TFamiliaTributo f;
        f.Nome = QStringLiteral("ICMS retido a recolher");
        // Both parameter switches must be 'S' for any row to come back.
        f.Chave = QStringLiteral(
            "FIN.CALCGERA_TIT_ICMSST_NAO_DESTAC = 'S' and FIN.GERA_TITULO_PAGAR_ICMS_RAR = 'S'");
        f.Valores = {{QStringLiteral("coalesce(CAPA.VALOR_ICMSRET_ARECOLHER, 0)"),
                      QStringLiteral("VALOR_ICMSRET_ARECOLHER")}};
        // No columns of its own: no GRUPO or TRANSACAO, the condition's bank.
        f.SempreCondicaoEntrada = true;
        // SempreCondicaoEntrada makes AbreTributo use the entry condition and origin parameters
        // even for exits. InterestadualSoSaida applies the other-state filter to exits only, so an
        // entry is taken whatever the client's state.
        f.InterestadualSoSaida = true;
        f.Historicos = {{QString(),
                         QStringLiteral("LANCAMENTO REF. AO VALOR ICMS RETIDO A RECOLHER DA(S) NOTA(S) FISCAL(IS): "),
                         QStringLiteral("LANCAMENTO REF. AO ICMS RETIDO A RECOLHER DA(S) NOTA(S) FISCAL(IS): ")}};
        f.ErroPrevisao = QStringLiteral(
            "mtError#$#É necessário informar uma origem no campo [Origem / NF Entrada], da aba "
            "[Geração de Títulos Retido a Recolher] nos parâmetros do Financeiro");
        f.PerguntaFornecedor = QStringLiteral(
            "O Fornecedor para Faturamento de ICMS Retido a Recolher não está definido no Cadastro de "
            "Estados para a UF \"%1\" e não será possível gerar o título a pagar.\r\n\r\nDeseja continuar?");
        // Only this family has AvisoSemBanco; with it, a bank of 0 stops the title with a warning.
        f.AvisoSemBanco = QStringLiteral(
            "Não foi encontrado o banco para realizar o lançamento do ICMS Retido a Recolher. \r\n\r\n"
            "Informe um banco para a condição de pagamento em [Faturamento - Cadastros - Condições "
            "Pagamento] \r\n\r\nÉ possível consultar a condição de pagamento selecionada para geração "
            "do ICMS Retido a Recolher em: [Financeiro - Parâmetros - Aba Geração de Títulos de ICMS ST] "
            "campo [Condição de Pagamento dos títulos de Tributos Estaduais]. ");
        return f;
    }();
    return familia;
}

const TdmIntegracaoFinanceiraServer::TFamiliaTributo &TdmIntegracaoFinanceiraServer::FamiliaFunrural()
{
    static const TFamiliaTributo familia = [] {
        TFamiliaTributo f;
        f.Nome = QStringLiteral("FUNRURAL");
        f.Chave = QStringLiteral("FIN.GERA_TITULO_PAGAR_FUNRURAL = 'S'");
        // The three FUNRURAL parts are summed in SQL into one value, so one title carries them
        // all.
        f.Valores = {{QStringLiteral("(coalesce(CAPA.VAL_INSS_FUNRURAL, 0) + coalesce(CAPA.VAL_RAT_FUNRURAL, 0)"
                                     " + coalesce(CAPA.VAL_SENAR_FUNRURAL, 0))"),
                      QStringLiteral("FUNRURAL")}};
        f.ColunaOrigem = QStringLiteral("ORIGEM_FUNRURAL");
        f.ColunaBanco = QStringLiteral("BANCO_FUNRURAL");
        f.ColunaTransacao = QStringLiteral("TRANSACAO_FUNRURAL");
        f.ColunaGrupo = QStringLiteral("GRUPO_FUNRURAL");
        f.Historicos = {{QString(),
                         QStringLiteral("LANCAMENTO REF. AO VALOR DE FUNRURAL DA(S) NOTA(S) FISCAL(IS): "),
                         QStringLiteral("LANCAMENTO REF. A DIF. DE VALOR DE FUNRURAL DA(S) NOTA(S) FISCAL(IS): ")}};
        f.ErroPrevisao = kErroPrevisaoICMSST;
        f.PerguntaFornecedor = QStringLiteral(
            "O Fornecedor para Faturamento de FUNRURAL (campo \"Fornecedor Faturamento ICMS ST\") não está "
            "definido no Cadastro de Estados para a UF \"%1\" e não será possível gerar o título a pagar."
            "\r\n\r\nDeseja continuar?");
        return f;
    }();
    return familia;
}

// ---- the family's rows ------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::AbreTributo(const TFamiliaTributo &Familia, TSQLDataSet *sds,
                                                TClientDataSet *cds, int Empresa, int Revenda,
                                                int FatOperacao, const QString &TipoNota)
{
    // Example: an exit in the retained ICMS family still reads COND_PAGTO_ICMSST_DF_GNRE and
    // ORIGEM_ICMSST_DF_GNRE, because SempreCondicaoEntrada is set.
    const bool entrada = TipoNota == QLatin1String("E") || Familia.SempreCondicaoEntrada;
    const QString condicao = entrada ? QStringLiteral("COND_PAGTO_ICMSST_DF_GNRE")
                                     : QStringLiteral("COND_PAGTO_ICMSST_ND_GNRE");
    const QString origem = entrada ? QStringLiteral("ORIGEM_ICMSST_DF_GNRE")
                                   : QStringLiteral("ORIGEM_PAGTO_ICMSST_ND_GNRE");
    QString valores, algumValor;
    // Example for FCP: the where clause gets "(coalesce(CAPA.VAL_FCP_ST, 0) > 0 or ... > 0 or ...
    // > 0)", so a row exists only when at least one value is positive.
    for (const TValorTributo &v : Familia.Valores) {
        valores += QStringLiteral("       ") + v.Expressao + QStringLiteral(" as ") + v.Nome + QStringLiteral(",\n");
        algumValor += (algumValor.isEmpty() ? QString() : QStringLiteral(" or ")) + v.Expressao +
                      QStringLiteral(" > 0");
    }
    QStringList colunasFamilia;
    // Empty names are skipped, so the retained ICMS family selects none of these four columns.
    for (const QString &c : {Familia.ColunaOrigem, Familia.ColunaBanco, Familia.ColunaTransacao,
                             Familia.ColunaGrupo})
        if (!c.isEmpty())
            colunasFamilia << QStringLiteral("FIN.") + c;
    for (const QString &c : Familia.ColunasParametro)
        colunasFamilia << QStringLiteral("FIN.") + c;

    // The chosen condition and origin parameters are aliased CONDICAO and ORIGEM, so later steps
    // read the same names whichever pair was chosen. CLIENTE_REVENDA and CLIENTE are the
    // registered bodies of the dealership's state and of the client's state.
    QString sql = QStringLiteral(
                      "select CAPA.DTA_ENTRADA_SAIDA, CAPA.USUARIO, CAPA.OPERACAO, CAPA.NUMERO_NOTA_FISCAL,"
                      " CAPA.DEPARTAMENTO,\n") +
                  valores + QStringLiteral("       FIN.") + condicao + QStringLiteral(" as CONDICAO, FIN.") +
                  origem +
                  QStringLiteral(
                      " as ORIGEM,\n"
                      "       EST_REV.FORNEC_TIT_ICMSST_NAO_DECLAR as CLIENTE_REVENDA,\n"
                      "       EST_CLI.FORNEC_TIT_ICMSST_NAO_DECLAR as CLIENTE,\n"
                      "       REV.UF as UF_REVENDA, CAPA.UF_CLIENTE, PAG.TIPO_PAGTO, PAG.DTA_BASE_PAGAMENTO");
    if (!colunasFamilia.isEmpty())
        sql += QStringLiteral(",\n       ") + colunasFamilia.join(QStringLiteral(", "));
    // The inner join on the chosen condition drops every row when that parameter names no existing
    // condition.
    sql += QStringLiteral(
               "\n  from FIN_PARAMETRO FIN\n"
               "  join FAT_MOVIMENTO_CAPA CAPA on CAPA.EMPRESA = FIN.EMPRESA and CAPA.REVENDA = FIN.REVENDA\n"
               "  join FAT_CONDICAO_PAGAMENTO PAG on PAG.EMPRESA = FIN.EMPRESA and PAG.CONDICAO = FIN.") +
           condicao +
           QStringLiteral(
               "\n  left join GER_REVENDA REV on REV.EMPRESA = CAPA.EMPRESA and REV.REVENDA = CAPA.REVENDA\n"
               "  left join GER_ESTADO EST_REV on EST_REV.UF = REV.UF\n"
               "  left join GER_ESTADO EST_CLI on EST_CLI.UF = CAPA.UF_CLIENTE\n"
               " where CAPA.EMPRESA = ") +
           rtl::IntToStr(Empresa) + QStringLiteral("\n   and CAPA.REVENDA = ") + rtl::IntToStr(Revenda) +
           QStringLiteral("\n   and CAPA.FATOPERACAO = ") + rtl::IntToStr(FatOperacao) +
           QStringLiteral("\n   and ") + Familia.Chave + QStringLiteral("\n   and (") + algumValor +
           QLatin1Char(')');
    // Example: with the dealership in one state, a note whose UF_CLIENTE is that same state yields
    // no row. Without Aplicacao, the comparison is against an empty text.
    if (!Familia.InterestadualSoSaida || TipoNota == QLatin1String("S"))
        sql += QStringLiteral("\n   and CAPA.UF_CLIENTE <> ") +
               rtl::QuotedStr(Aplicacao ? Aplicacao->UFRevenda() : QString());
    // Closed first so the new command text is in place before the rows are copied into cds.
    sds->Close();
    sds->SetCommandText(sql);
    CopiaParaClientDataSet(sds, cds);
}

// ---- the DIFAL driver -----------------------------------------------------------------

bool TdmIntegracaoFinanceiraServer::GeraTitulosDIFAL(int Empresa, int Revenda, int FatOperacao,
                                                     const QString &BancoDados, TSQLConnection *,
                                                     TDBXCallback *cbPfMensagem)
{
    // 1. The kind.
    const QString tipo = TextoDoCampo(cdsInformacaoNota->FieldByName(QStringLiteral("TIPO")));
    const QString subtipo = TextoDoCampo(cdsInformacaoNota->FieldByName(QStringLiteral("SUBTIPO_TRANSACAO")));
    QString tipoNota;
    // Only normal ('N' subtype) entries and exits produce DIFAL titles. Any other note returns
    // true with nothing written.
    if (tipo == QLatin1String("E") && subtipo == QLatin1String("N"))
        tipoNota = QStringLiteral("E");
    else if (tipo == QLatin1String("S") && subtipo == QLatin1String("N"))
        tipoNota = QStringLiteral("S");
    else
        return true;

    // 2. The switch, a positive share and another state are conditions of
    // the query.
    const TFamiliaTributo &familia = FamiliaDIFAL();
    AbreTributo(familia, sdsIcmsSTDif, cdsInformacaoSTDif, Empresa, Revenda, FatOperacao, tipoNota);

    // 3. The rows. The stop tests read this driver's own failures only.
    TClientDataSet *linha = cdsInformacaoSTDif;
    // Taken before the rows, so Falhou reports only failures from here on, declined questions
    // included.
    const TEtapa etapa(*this);
    // Reset for each driver call. DuplicadoTributo subtracts it from the stored sum, so shares
    // written in this call are not counted as earlier ones.
    dPvTributoGravadoChamada = 0;
    for (linha->First(); !linha->Eof(); linha->Next()) {
        const int clienteRevenda = Campo(linha, "CLIENTE_REVENDA")->AsInteger();
        const int cliente = Campo(linha, "CLIENTE")->AsInteger();
        // 4. The same collecting body for both shares. A body that is not
        // registered is asked about, never written as client 0.
        const int fornecedor = tipoNota == QLatin1String("E") && clienteRevenda > 0 ? clienteRevenda
                                                                                   : cliente;
        // Both shares of a row go to the same body. On entries, the dealership state's body is
        // used when registered; otherwise it is the client state's body. Example: an entry with
        // CLIENTE_REVENDA 500 and CLIENTE 700 sends both titles to 500.
        const auto titulo = [&](double valor) {
            if (fornecedor > 0)
                GravaTituloTributo(familia, linha, Empresa, Revenda, FatOperacao, BancoDados, valor,
                                   cbPfMensagem, tipoNota, fornecedor);
            else
                PerguntaFornecedorTributo(familia, TextoDoCampo(Campo(linha, "UF_CLIENTE")), cbPfMensagem);
        };

        // The sender's share needs a dealership-state body; without one, the question names
        // UF_REVENDA.
        const double remetente = Campo(linha, "VAL_ICMS_PARTIL_UF_REM")->AsFloat();
        if (remetente > 0) {
            if (clienteRevenda != 0)
                titulo(remetente);
            else
                PerguntaFornecedorTributo(familia, TextoDoCampo(Campo(linha, "UF_REVENDA")), cbPfMensagem);
        }
        const double destino = Campo(linha, "VAL_ICMS_PARTIL_UF_DEST")->AsFloat();
        // The destination share is skipped once the sender's share failed or its question was
        // declined.
        if (!etapa.Falhou() && destino > 0) {
            if (cliente != 0)
                titulo(destino);
            else
                PerguntaFornecedorTributo(familia, TextoDoCampo(Campo(linha, "UF_CLIENTE")), cbPfMensagem);
        }
        // The first failure stops the remaining rows.
        if (etapa.Falhou())
            break;
    }
    // Always returns true; failures reach the caller only through MarcaErro.
    return true;
}

// ---- the drivers of the other families ------------------------------------------------

QString TdmIntegracaoFinanceiraServer::TipoNotaTributo(int Empresa, int Revenda,
                                                      const QString &ChaveTransferencia)
{
    // Example: a normal entry returns "E". A transfer exit returns "S" only when the family's
    // transfer switch is 'S'. A transfer with an empty key, or any other kind, returns empty, and
    // the driver writes nothing.
    const QString tipo = TextoNota("TIPO");
    const QString subtipo = TextoNota("SUBTIPO_TRANSACAO");
    if (subtipo == QLatin1String("N") && (tipo == QLatin1String("E") || tipo == QLatin1String("S")))
        return tipo;
    if (ChaveTransferencia.isEmpty() || tipo != QLatin1String("S") || subtipo != QLatin1String("T"))
        return QString();
    // A transfer is an exit when the family takes transfers.
    TConsultaAberta c(sdsAuxiliar, QStringLiteral("select coalesce(") + ChaveTransferencia +
                                       QStringLiteral(", 'N') as CHAVE from FIN_PARAMETRO where EMPRESA = ") +
                                       rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda));
    // A null switch counts as 'N' through coalesce. ChaveTransferencia is a column name pasted
    // into the SQL, and a missing parameter row also gives empty.
    return !c.Vazia() && c.Texto("CHAVE") == QLatin1String("S") ? QStringLiteral("S") : QString();
}

bool TdmIntegracaoFinanceiraServer::GeraTitulosFCP(int Empresa, int Revenda, int FatOperacao,
                                                   const QString &BancoDados, TSQLConnection *,
                                                   TDBXCallback *cbPfMensagem)
{
    // The FCP driver takes transfer exits through GERA_TITULO_TRANSF_FCP. Entries are then dropped
    // when NOTA_VEICULO is anything other than 'N', a blank value included.
    const QString tipoNota = TipoNotaTributo(Empresa, Revenda, QStringLiteral("GERA_TITULO_TRANSF_FCP"));
    if (tipoNota.isEmpty())
        return true;
    // An entry with vehicle lines owes no FCP title.
    if (tipoNota == QLatin1String("E") && TextoNota("NOTA_VEICULO") != QLatin1String("N"))
        return true;

    const TFamiliaTributo &familia = FamiliaFCP();
    AbreTributo(familia, sdsFCP, cdsInformacaoFCP, Empresa, Revenda, FatOperacao, tipoNota);

    TClientDataSet *linha = cdsInformacaoFCP;
    const TEtapa etapa(*this);
    dPvTributoGravadoChamada = 0;
    for (linha->First(); !linha->Eof(); linha->Next()) {
        const double fcpST = Campo(linha, "VAL_FCP_ST")->AsFloat();
        const double pobreza = Campo(linha, "VAL_ICMS_COMB_POBREZA")->AsFloat();
        const double aRecolher = Campo(linha, "VAL_FCP_ST_ARECOLHER")->AsFloat();
        // A row with no positive value is skipped without a question.
        if (fcpST <= 0 && pobreza <= 0 && aRecolher <= 0)
            continue;
        // The body that is checked follows the kind: the dealership state's body for entries and
        // the client state's body for exits. The question names the matching state.
        const int clienteRevenda = Campo(linha, "CLIENTE_REVENDA")->AsInteger();
        const int cliente = Campo(linha, "CLIENTE")->AsInteger();
        // The body the kind needs, once for the row's titles: an accepted
        // question skips them, never writes them to client 0.
        if (tipoNota == QLatin1String("E") ? clienteRevenda <= 0 : cliente <= 0) {
            PerguntaFornecedorTributo(familia,
                                      TextoDoCampo(Campo(linha, tipoNota == QLatin1String("E") ? "UF_REVENDA"
                                                                                        : "UF_CLIENTE")),
                                      cbPfMensagem);
            // A declined question stops the rows; an accepted one only skips this row.
            if (etapa.Falhou())
                break;
            continue;
        }
        const int fornecedor = tipoNota == QLatin1String("E") ? clienteRevenda : cliente;
        // Shares that are not positive are skipped, and the column name picks the history text.
        const auto titulo = [&](double valor, const QString &coluna) {
            if (valor > 0)
                GravaTituloTributo(familia, linha, Empresa, Revenda, FatOperacao, BancoDados, valor,
                                   cbPfMensagem, tipoNota, fornecedor, coluna);
        };
        titulo(fcpST, QStringLiteral("VAL_FCP_ST"));
        titulo(pobreza, QStringLiteral("VAL_ICMS_COMB_POBREZA"));
        // The third share needs the parameter switch that AbreTributo selected through
        // ColunasParametro.
        if (TextoDoCampo(Campo(linha, "GERA_TIT_PAGAR_FCPST_ARECOLHER")) == QLatin1String("S"))
            titulo(aRecolher, QStringLiteral("VAL_FCP_ST_ARECOLHER"));
        if (etapa.Falhou())
            break;
    }
    return true;
}

bool TdmIntegracaoFinanceiraServer::GeraTitulosICMSAntecipado(int Empresa, int Revenda,
                                                              int FatOperacao,
                                                              const QString &BancoDados,
                                                              TSQLConnection *,
                                                              TDBXCallback *cbPfMensagem)
{
    // No transfer key is passed, so transfers never produce anticipated ICMS titles; FUNRURAL
    // below behaves the same way.
    const QString tipoNota = TipoNotaTributo(Empresa, Revenda, QString());
    if (!tipoNota.isEmpty())
        GeraTitulosTributoUnico(FamiliaICMSAntecipado(), sdsICMSANTEC, cdsInformacaoICMSANTEC, Empresa,
                                Revenda, FatOperacao, BancoDados, cbPfMensagem, tipoNota);
    return true;
}

bool TdmIntegracaoFinanceiraServer::GeraTitulosICMSRetido(int Empresa, int Revenda, int FatOperacao,
                                                          const QString &BancoDados, TSQLConnection *,
                                                          TDBXCallback *cbPfMensagem)
{
    // Retained ICMS accepts transfer exits when GERA_TITULO_TRANSF_ICMS_ST is 'S'.
    const QString tipoNota = TipoNotaTributo(Empresa, Revenda, QStringLiteral("GERA_TITULO_TRANSF_ICMS_ST"));
    if (!tipoNota.isEmpty())
        GeraTitulosTributoUnico(FamiliaICMSRetido(), sdsICMSRAR, cdsInformacaoICMSRAR, Empresa, Revenda,
                                FatOperacao, BancoDados, cbPfMensagem, tipoNota);
    return true;
}

bool TdmIntegracaoFinanceiraServer::GeraTitulosFunrural(int Empresa, int Revenda, int FatOperacao,
                                                        const QString &BancoDados, TSQLConnection *,
                                                        TDBXCallback *cbPfMensagem)
{
    const QString tipoNota = TipoNotaTributo(Empresa, Revenda, QString());
    if (!tipoNota.isEmpty())
        GeraTitulosTributoUnico(FamiliaFunrural(), sdsFunrural, cdsInformacaoFunrural, Empresa, Revenda,
                                FatOperacao, BancoDados, cbPfMensagem, tipoNota);
    return true;
}

void TdmIntegracaoFinanceiraServer::GeraTitulosTributoUnico(const TFamiliaTributo &Familia,
                                                            TSQLDataSet *sds, TClientDataSet *cds,
                                                            int Empresa, int Revenda, int FatOperacao,
                                                            const QString &BancoDados,
                                                            TDBXCallback *cbPfMensagem,
                                                            const QString &TipoNota)
{
    // Used by the single-value families: the first Valores alias is both the amount read and the
    // history key. The query's positive-value condition means every row's amount is above 0.
    AbreTributo(Familia, sds, cds, Empresa, Revenda, FatOperacao, TipoNota);
    const QString coluna = Familia.Valores.first().Nome;
    const TEtapa etapa(*this);
    dPvTributoGravadoChamada = 0;
    for (cds->First(); !cds->Eof(); cds->Next()) {
        // These families always charge the dealership state's body, whatever the kind; a missing
        // body triggers the question with UF_REVENDA.
        const int fornecedor = Campo(cds, "CLIENTE_REVENDA")->AsInteger();
        if (fornecedor > 0)
            GravaTituloTributo(Familia, cds, Empresa, Revenda, FatOperacao, BancoDados,
                               Campo(cds, coluna)->AsFloat(), cbPfMensagem, TipoNota, fornecedor,
                               coluna);
        else
            PerguntaFornecedorTributo(Familia, TextoDoCampo(Campo(cds, "UF_REVENDA")), cbPfMensagem);
        if (etapa.Falhou())
            break;
    }
}

bool TdmIntegracaoFinanceiraServer::PerguntaFornecedorTributo(const TFamiliaTributo &Familia,
                                                              const QString &UF,
                                                              TDBXCallback *cbPfMensagem)
{
    // %1 takes the state. Only an explicit boolean false marks the error; any other answer, a
    // non-boolean one included, continues. The drivers ignore the return value and read their
    // TEtapa instead.
    const TJSONValue resposta = EnviaMensagem(
        cbPfMensagem, QStringLiteral("mtConfirmation#$#") + QString(Familia.PerguntaFornecedor).arg(UF));
    if (resposta.is_boolean() && !resposta.get<bool>()) {
        MarcaErro();
        return false;
    }
    return true;
}

// ---- the writer -----------------------------------------------------------------------

bool TdmIntegracaoFinanceiraServer::GravaTituloTributo(const TFamiliaTributo &Familia,
                                                       TClientDataSet *Linha, int Empresa,
                                                       int Revenda, int FatOperacao,
                                                       const QString &BancoDados, double Valor,
                                                       TDBXCallback *cbPfMensagem,
                                                       const QString &TipoNota, int Fornecedor,
                                                       const QString &CampoValor)
{
    // Taken at entry, so the final result also covers the accounting step, which fails without
    // returning early. A duplicate found by the guard below returns true without writing, so the
    // driver carries on.
    const TEtapa etapa(*this);

    // 2. Duplicate guard.
    if (!Familia.PadraoDuplicado.isEmpty()
        && DuplicadoTributo(Familia, Linha, Empresa, Revenda, FatOperacao, Valor))
        return true;

    // 3. Free installment.
    const double titulo = Campo(Linha, "NUMERO_NOTA_FISCAL")->AsFloat();
    // The invoice number becomes the title number. A false result stops this title before anything
    // is written.
    if (!ParcelaLivreTributo(Empresa, Revenda, titulo, Fornecedor, Linha, cbPfMensagem))
        return false;

    // 4. and 5.
    const QString origem = DefineOrigemTributo(Familia, Linha);
    QString previsao, duplicata;
    if (!DefinePrevisaoDuplicata(Familia, Empresa, Revenda, origem, Fornecedor, titulo, cbPfMensagem,
                                 previsao, duplicata))
        return false;

    // 6. Bank.
    const std::optional<int> bancoFamilia = InteiroOpcional(Linha, Familia.ColunaBanco);
    // The family's own bank column wins. A family without one, or a null value in it, falls back
    // to the condition's bank.
    const int banco = bancoFamilia ? *bancoFamilia : BuscaBancoCondicaoTributo(Linha);
    // Only a family with AvisoSemBanco stops on bank 0. Others carry on with 0 into the
    // cross-reference lookup; the row itself has no bank column.
    if (!Familia.AvisoSemBanco.isEmpty() && banco == 0) {
        ui::MessageDlg(Familia.AvisoSemBanco, ui::mtWarning, ui::mbOK);
        MarcaErro();
        return false;
    }

    // 7. Cross reference.
    int revendaRef = 0;
    QString textoRef;
    // An origin of "null" is passed as -1. A negative result stops the title before the insert.
    const int ref = BuscaRefCruzada(Empresa, Revenda, -1, banco, OrigemNumero(origem),
                                    QStringLiteral("CP"), QStringLiteral("LC"), QStringLiteral("S"),
                                    revendaRef, textoRef, cbPfMensagem, true, QStringLiteral("P"));
    // Example: title 4512 with duplicata "01" gives "4512-01" in the log texts.
    const QString nomeTitulo = QString::number(titulo, 'f', 0) + QLatin1Char('-') + duplicata;
    if (ref < 0) {
        RegistraLogIntegracao(QStringLiteral("GravaTituloTributo: "),
                              Familia.Nome + QStringLiteral(": referência cruzada não obtida para o título ") +
                                  nomeTitulo);
        MarcaErro();
        return false;
    }

    // 8. The row.
    TInsercaoTitulo ins = InsercaoTituloTributo(Familia, Linha, Empresa, Revenda, FatOperacao,
                                                BancoDados, Valor, TipoNota, Fornecedor, CampoValor,
                                                titulo, duplicata, previsao, origem);
    // Read before the insert; it gives the accounting date below.
    TField *emissao = Campo(Linha, "DTA_ENTRADA_SAIDA");

    // 9. Insert; a title that was not written is not posted.
    if (!ExecutaProtegido(PreencheRefCruzada(ins.ComIntegracao().Comando(), revendaRef, ref)))
        return false;
    // Reached only after the insert, with its cross-reference placeholders filled from revendaRef
    // and ref, has succeeded. The amount is counted only for families with the duplicate guard, so
    // the next share of this call is compared with earlier titles only.
    if (!Familia.PadraoDuplicado.isEmpty())
        dPvTributoGravadoChamada += Valor;

    // 10. Accounting.
    TField *operacao = Campo(Linha, "OPERACAO");
    // A null issue date is passed as "0".
    const QString data = emissao->IsNull() ? QStringLiteral("0") : rtl::DateTimeToStr(emissao->AsDateTime());
    // A refused posting logs and marks the error but keeps the written title; the return value
    // then reports the failure through etapa.
    if (!LancaContabilidade(QStringLiteral("L"), sdsInformacaoNota->SQLConnection(), Empresa, Revenda,
                            operacao->AsInteger(), operacao->AsInteger(),
                            Campo(Linha, "USUARIO")->AsInteger(), cbPfMensagem, QStringLiteral("null"),
                            data, 0, duplicata, 0, QString::number(titulo, 'f', 0))) {
        RegistraLogIntegracao(QStringLiteral("GravaTituloTributo: "),
                              Familia.Nome + QStringLiteral(": lançamento contábil recusado para o título ") +
                                  nomeTitulo);
        MarcaErro();
    }
    return !etapa.Falhou();
}

// Step 8: the title row of the Data model, with the cross-reference
// placeholders; the due date is computed here.
TInsercaoTitulo TdmIntegracaoFinanceiraServer::InsercaoTituloTributo(
    const TFamiliaTributo &Familia, TClientDataSet *Linha, int Empresa, int Revenda, int FatOperacao,
    const QString &BancoDados, double Valor, const QString &TipoNota, int Fornecedor,
    const QString &CampoValor, double Titulo, const QString &Duplicata, const QString &Previsao,
    const QString &Origem)
{
    // value(0) gives a default-constructed pair when the list is empty. Entries with an empty
    // Campo never match, so the first entry stays unless a keyed one matches. Example: FCP with
    // CampoValor "VAL_ICMS_COMB_POBREZA" picks the second entry.
    THistoricoTributo historico = Familia.Historicos.value(0);
    for (const THistoricoTributo &h : Familia.Historicos)
        if (!h.Campo.isEmpty() && h.Campo.compare(CampoValor, Qt::CaseInsensitive) == 0)
            historico = h;
    // Exits use the first text and every other note the second. Example: an exit for title 4512 in
    // operation 77 ends "...FISCAL(IS): 4512 OPERACAO: 77".
    const QString textoHistorico = (TipoNota == QLatin1String("S") ? historico.Saida : historico.Outro) +
                                   QString::number(Titulo, 'f', 0) + QStringLiteral(" OPERACAO: ") +
                                   rtl::IntToStr(FatOperacao);

    TInsercaoTitulo ins(QStringLiteral("FIN_TITULO"), BancoDados);
    // Empty values become NULL columns.
    const auto inteiro = [&ins](const QString &Coluna, std::optional<int> v) {
        if (v)
            ins.Inteiro(Coluna, *v);
        else
            ins.Nulo(Coluna);
    };
    TField *emissao = Campo(Linha, "DTA_ENTRADA_SAIDA");
    ins.Inteiro(QStringLiteral("EMPRESA"), Empresa)
        .Inteiro(QStringLiteral("REVENDA"), Revenda)
        .Numero(QStringLiteral("TITULO"), Titulo)
        .Texto(QStringLiteral("DUPLICATA"), Duplicata)
        .Inteiro(QStringLiteral("CLIENTE"), Fornecedor)
        .Texto(QStringLiteral("TIPO"), QStringLiteral("CP"))
        .Texto(QStringLiteral("TIPO_COBRANCA"), QStringLiteral("S"));
    inteiro(QStringLiteral("DEPARTAMENTO"), InteiroOpcional(Linha, QStringLiteral("DEPARTAMENTO")));
    inteiro(QStringLiteral("USUARIO"), InteiroOpcional(Linha, QStringLiteral("USUARIO")));
    inteiro(QStringLiteral("OPERACAO"), InteiroOpcional(Linha, QStringLiteral("OPERACAO")));
    // Families without these columns leave GRUPO and TRANSACAO out of the statement entirely,
    // rather than writing NULL.
    if (!Familia.ColunaGrupo.isEmpty())
        inteiro(QStringLiteral("GRUPO"), InteiroOpcional(Linha, Familia.ColunaGrupo));
    if (!Familia.ColunaTransacao.isEmpty())
        inteiro(QStringLiteral("TRANSACAO"), InteiroOpcional(Linha, Familia.ColunaTransacao));
    if (Origem == QLatin1String("null"))
        ins.Nulo(QStringLiteral("ORIGEM"));
    else
        ins.Inteiro(QStringLiteral("ORIGEM"), OrigemNumero(Origem));
    // The due date is computed here, which also reloads sdsCondicaoDias and cdsCondicaoDias for
    // the row's condition.
    ins.Data(QStringLiteral("DTA_EMISSAO"), emissao->AsDateTime())
        .Data(QStringLiteral("DTA_CONTABIL"), emissao->AsDateTime())
        .Data(QStringLiteral("DTA_VENCIMENTO"), CalculaVencimentoTributo(Empresa, Linha))
        .Texto(QStringLiteral("HISTORICO"), textoHistorico)
        .Dinheiro(QStringLiteral("VAL_TITULO"), Valor)
        .Texto(QStringLiteral("PAGAR_RECEBER"), QStringLiteral("P"))
        .Texto(QStringLiteral("AUTORIZACAO"), QStringLiteral("S"))
        .Texto(QStringLiteral("PREVISAO"), Previsao)
        .Texto(QStringLiteral("STATUS"), QStringLiteral("EM"))
        .Data(QStringLiteral("DTA_ULTIMA_ALTERACAO"), DataAtual)
        .Inteiro(QStringLiteral("FATOPERACAO"), FatOperacao)
        .Texto(QStringLiteral("EXCLUI_TITULO_NA_DEVOLUCAO"), QStringLiteral("S"));
    // Taken from the invoice, not from the tax row.
    inteiro(QStringLiteral("REVENDA_COMPROMISSO"),
            InteiroOpcional(cdsInformacaoNota, QStringLiteral("REVENDA_COMPROMISSO")));

    return ins;
}

// Step 2: the family's titles of the invoice not cancelled, less those this
// driver call has just written, against the share and against the row's
// whole amount: a first run writes equal shares both, a repeated run none.
bool TdmIntegracaoFinanceiraServer::DuplicadoTributo(const TFamiliaTributo &Familia,
                                                     TClientDataSet *Linha, int Empresa, int Revenda,
                                                     int FatOperacao, double Valor)
{
    // A missing connection throws, which propagates out of the driver to its caller.
    if (!dmConexao || !dmConexao->Servidor())
        throw rtl::Exception(QStringLiteral("GravaTituloTributo: sem conexão com o banco de dados"));
    // Sums the operation's titles that are not cancelled ('CA') and whose history matches the
    // family pattern.
    const double soma = dmConexao->Servidor()->ExecutaSQLFloat(
        QStringLiteral("select sum(VAL_TITULO) from FIN_TITULO where EMPRESA = ") + rtl::IntToStr(Empresa) +
        QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) + QStringLiteral(" and FATOPERACAO = ") +
        rtl::IntToStr(FatOperacao) + QStringLiteral(" and STATUS <> 'CA' and HISTORICO like ") +
        rtl::QuotedStr(Familia.PadraoDuplicado));
    if (soma < 0)  // the look-up failed (logged): nothing to compare
        return false;
    // Example with a DIFAL row of 100 (sender) and 50 (destination). On a first run the sum is 0,
    // so 100 is written and counted; for 50, the sum of 100 less the 100 written gives 0, so 50 is
    // written too. On a second run the sum of 150 equals the row's whole 150, so both shares are
    // skipped.
    const double anteriores = soma - dPvTributoGravadoChamada;
    double linha = 0;
    for (const TValorTributo &v : Familia.Valores)
        linha += Linha->FieldByName(v.Nome)->AsFloat();
    // A match against either the share or the row total counts as already written.
    return MesmoValor(anteriores, Valor) || MesmoValor(anteriores, linha);
}

// Step 3: past the installments of this invoice number and body already
// taken; the raised number stays in the module.
bool TdmIntegracaoFinanceiraServer::ParcelaLivreTributo(int Empresa, int Revenda, double Titulo,
                                                        int Fornecedor, TClientDataSet *Linha,
                                                        TDBXCallback *cbPfMensagem)
{
    // Searches under type "CP" with the invoice number and the body. The text argument names the
    // row's condition.
    return ProcuraParcelaLivre(ParcelasProcessadas, Empresa, Revenda, Titulo, QStringLiteral("CP"),
                               Fornecedor,
                               QStringLiteral("Condição de pagamento ") +
                                   Linha->FieldByName(QStringLiteral("CONDICAO"))->AsString().trimmed(),
                               cbPfMensagem);
}

QString TdmIntegracaoFinanceiraServer::DefineOrigemTributo(const TFamiliaTributo &Familia,
                                                          TClientDataSet *Linha)
{
    // Order of precedence: the family's own origin column, then the parameter origin selected as
    // ORIGEM, then the invoice's ORIGEM, and finally the text "null".
    if (const auto propria = InteiroOpcional(Linha, Familia.ColunaOrigem))
        return rtl::IntToStr(*propria);
    if (const auto parametro = InteiroOpcional(Linha, QStringLiteral("ORIGEM")))
        return rtl::IntToStr(*parametro);
    if (const auto nota = InteiroOpcional(cdsInformacaoNota, QStringLiteral("ORIGEM")))
        return rtl::IntToStr(*nota);
    return QStringLiteral("null");
}

bool TdmIntegracaoFinanceiraServer::DefinePrevisaoDuplicata(const TFamiliaTributo &Familia,
                                                            int Empresa, int Revenda,
                                                            const QString &Origem, int Fornecedor,
                                                            double Titulo,
                                                            TDBXCallback *cbPfMensagem,
                                                            QString &Previsao, QString &Duplicata)
{
    // A forecast applies when there is no origin at all, or when the supplier's forecast flag and
    // the origin's forecast switch are both 'S'.
    Previsao = QStringLiteral("N");
    bool previsto = Origem == QLatin1String("null");
    if (!previsto) {
        QString tituloPrevisao, gerar;
        BuscaTituloPrevisao(rtl::IntToStr(Fornecedor), tituloPrevisao);
        BuscaGerarPrevisaoPagar(Empresa, Revenda, gerar, Origem);
        previsto = tituloPrevisao == QLatin1String("S") && gerar == QLatin1String("S");
    }
    // The default installment comes from ParcelasProcessadas. It stays unless the forecast
    // installment is taken below.
    Duplicata = CompletaZeros(ParcelasProcessadas, 2);
    if (!previsto)
        return true;

    // No parameter row, or no forecast installment set, counts as "NN": an
    // empty DUPLICATA would stand for no installment.
    QString duplicataPrevisao = QStringLiteral("NN");
    {
        // The enclosing block ends p before the invoice's PREVISAO is read.
        TConsultaAberta p(sdsParametro,
                          QStringLiteral("select DUPLICATA_PREVISAO from FIN_PARAMETRO where EMPRESA = ") +
                              rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda));
        if (!p.Vazia() && !p.Texto("DUPLICATA_PREVISAO").isEmpty())
            duplicataPrevisao = p.Campo("DUPLICATA_PREVISAO")->AsString();
    }
    TField *previsaoNota = cdsInformacaoNota->FieldByName(QStringLiteral("PREVISAO"));
    // A forecast title needs the invoice's PREVISAO. Without it, the family's message is sent, the
    // case is logged and the title stops.
    if (previsaoNota->IsNull()) {
        EnviaMensagem(cbPfMensagem, Familia.ErroPrevisao);
        RegistraLogIntegracao(QStringLiteral("GravaTituloTributo: "),
                              Familia.Nome + QStringLiteral(": nota sem previsão para o título ") +
                                  QString::number(Titulo, 'f', 0));
        MarcaErro();
        return false;
    }
    // Only the first character is kept.
    Previsao = previsaoNota->AsString().left(1);
    // The forecast installment is considered only on the first installment and only when one is
    // configured.
    if (ParcelasProcessadas > 1 || duplicataPrevisao.trimmed().toUpper() == QLatin1String("NN"))
        return true;
    TConsultaAberta existe(sdsAuxiliar,
                           QStringLiteral("select count(*) as QUANTIDADE from FIN_TITULO where EMPRESA = ") +
                               rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                               QStringLiteral(" and TITULO = ") + QString::number(Titulo, 'f', 0) +
                               QStringLiteral(" and DUPLICATA = ") + rtl::QuotedStr(duplicataPrevisao) +
                               QStringLiteral(" and TIPO = 'CP'"));
    // It is taken only when no CP title with this number already carries it. A second forecast
    // title with the same number keeps the ordinary installment.
    if (existe.Valor("QUANTIDADE") <= 0)
        Duplicata = duplicataPrevisao;
    return true;
}

int TdmIntegracaoFinanceiraServer::BuscaBancoCondicaoTributo(TClientDataSet *Linha)
{
    // A null condition gives bank 0.
    const auto condicao = InteiroOpcional(Linha, QStringLiteral("CONDICAO"));
    if (!condicao)
        return 0;
    // Keyed by the application's company and dealership, which are both 0 without Aplicacao. No
    // matching row gives 0.
    const int empresa = Aplicacao ? Aplicacao->Empresa() : 0;
    const int revenda = Aplicacao ? Aplicacao->Revenda() : 0;
    TConsultaAberta c(sdsAuxiliar,
                      QStringLiteral("select coalesce(BANCO, 0) as BANCO from FAT_REF_CONDICAO_BANCO"
                                     " where EMPRESA = ") +
                          rtl::IntToStr(empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(revenda) +
                          QStringLiteral(" and CONDICAO = ") + rtl::IntToStr(*condicao));
    return c.Vazia() ? 0 : c.Campo("BANCO")->AsInteger();
}

void TdmIntegracaoFinanceiraServer::CarregaDiasCondicaoTributo(int Empresa, TClientDataSet *Linha)
{
    const auto condicao = InteiroOpcional(Linha, QStringLiteral("CONDICAO"));
    // Without a condition, "1 = 0" yields an empty set, and CalculaVencimentoTributo uses 0 days.
    // Rows are ordered so that the first has the fewest days.
    sdsCondicaoDias->Close();
    sdsCondicaoDias->SetCommandText(
        QStringLiteral("select QUANTIDADE_DIAS, PERAMORTIZA from FAT_CONDICAO_DIAS where EMPRESA = ") +
        rtl::IntToStr(Empresa) +
        // No condition has no days.
        (condicao ? QStringLiteral(" and CONDICAO = ") + rtl::IntToStr(*condicao) : QStringLiteral(" and 1 = 0")) +
        QStringLiteral(" order by QUANTIDADE_DIAS"));
    // Replaces the contents of cdsCondicaoDias, so any cursor on it starts over.
    CopiaParaClientDataSet(sdsCondicaoDias, cdsCondicaoDias);
}

rtl::TDateTime TdmIntegracaoFinanceiraServer::CalculaVencimentoTributo(int Empresa,
                                                                      TClientDataSet *Linha)
{
    CarregaDiasCondicaoTributo(Empresa, Linha);
    // Only the first, shortest term is used; an empty set gives 0 days.
    const int dias = cdsCondicaoDias->IsEmpty()
                         ? 0
                         : cdsCondicaoDias->FieldByName(QStringLiteral("QUANTIDADE_DIAS"))->AsInteger();
    const QString base = TextoDoCampo(Campo(Linha, "DTA_BASE_PAGAMENTO"));
    rtl::TDateTime data;
    // 'P' takes the processing date, with floor dropping its time part, and anything else takes
    // the invoice's document date. Example: base 'E', issued 5 March with 30 days, gives 4 April.
    if (base == QLatin1String("P"))
        data = std::floor(Aplicacao ? Aplicacao->DataProcessamento() : DataAtual);
    else if (base == QLatin1String("E"))
        data = Campo(Linha, "DTA_ENTRADA_SAIDA")->AsDateTime();
    else
        data = cdsInformacaoNota->FieldByName(QStringLiteral("DTA_DOCUMENTO"))->AsDateTime();
    return data + dias;
}
