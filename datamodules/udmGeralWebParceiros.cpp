// TdmGeral: pages and services of the dealership's partners and of the DMS
// web front end and API: the Avonale F&I portal, the Itaú lead-capture page
// and its cross-selling dashboard, the front end's Microsoft OAuth2 e-mail
// account page, the customer code of a CPF and the notice of a cancelled
// incoming invoice. Failures come back as results, never as dialogs.
//
// Values written into addresses are percent-encoded: a name holding "&" adds
// no parameter and a CPF holding "/" reaches no other endpoint.
#include "datamodules/udmGeral.h"

#include "framework/BrevikUtilsLog.h"
#include "framework/TokenExternalLogin.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "framework/uJson.h"
#include "platform/data/DBClient.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Lancador.h"

#include <QUrl>

namespace {

// Percent-encodes every byte except letters, digits and "-._~", so a value cannot add a query pair
// or a path step: "A&B/1" becomes "A%26B%2F1". The result is plain ASCII, hence the Latin-1
// conversion.
QString Codifica(const QString &valor)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(valor));
}

// The CPF is held as a number and so loses its leading zeros; the eleven-zero mask puts them back,
// so 1234567890 becomes "01234567890".
QString Cpf11(double cpf)
{
    return rtl::FormatFloat(QStringLiteral("00000000000"), cpf);
}

// Both values are integers, so the text needs no quoting; (1, 2) gives " where EMPRESA = 1 and
// REVENDA = 2".
QString FiltroEmpresaRevenda(int empresa, int revenda)
{
    return QStringLiteral(" where EMPRESA = ") + QString::number(empresa) + QStringLiteral(" and REVENDA = ") +
           QString::number(revenda);
}

// The first row of a query; null when it fails or brings none.
std::unique_ptr<TClientDataSet> PrimeiraLinha(const QString &sql)
{
    std::unique_ptr<TClientDataSet> cds;
    // All three ways of coming up empty fold into null: the query fails, no dataset comes back, or
    // it has no rows. Callers therefore test only the pointer.
    if (!dmConexao->RetornaDataset(cds, sql) || !cds || cds->IsEmpty())
        return nullptr;
    return cds;
}

} // namespace

bool TdmGeral::IntegracaoFIAvonale(const QString &pfTipo, const QString &pfCnpjLoja, int pfVendedor, int pfEmpresa,
                                   int pfRevenda, int pfProposta, bool pfMonitoracao, QString &pfMensagem)
{
    // Cleared first so that a successful call never carries an earlier message back to the caller.
    pfMensagem.clear();
    const QString base = BuscaURLAvonale(pfEmpresa, pfRevenda);
    // The address goes to the browser as its own argument: one that is no
    // web address ("--user-data-dir=...", a local file) counts as missing.
    if (base.isEmpty() || !ui::EnderecoWeb(QUrl(base))) {
        pfMensagem = QStringLiteral("URL não informada. Verifique os parâmetros de veículos aba <F&&I Avonale>.");
        return false;
    }
    // Zero means the salesman has no CPF on record. It is fetched before the type is checked
    // because every page type needs it.
    const double cpf = BuscaCpfVendedor(pfEmpresa, pfRevenda, pfVendedor);
    // Every page's address shares this prefix and suffix, with the pairs after the return page
    // joined by commas: proposal 123, CPF 1234567890 and CNPJ 12345678000195 give
    // ...IntegracaoDMSInciarIntegracaoForm.aspx?Proposta=123,cpf=01234567890,CnpjLoja=12345678000195.
    const QString inicio = base + QStringLiteral("/IntegracaoDMS.aspx?ReturnUrl=IntegracaoDMSInciarIntegracaoForm.aspx?");
    const QString fim = QStringLiteral(",cpf=") + Cpf11(cpf) + QStringLiteral(",CnpjLoja=") + pfCnpjLoja;
    QString endereco;
    if (pfTipo == QLatin1String("I")) {
        if (pfProposta == 0 || cpf == 0 || pfCnpjLoja.isEmpty()) {
            pfMensagem = QStringLiteral("Proposta, Cnpj da loja ou Cpf do vendedor não informado.");
            return false;
        }
        endereco = inicio + QStringLiteral("Proposta=") + QString::number(pfProposta) + fim;
    } else {
        QString pagina;
        if (pfTipo == QLatin1String("S"))
            pagina = QStringLiteral("Proposta=0");
        else if (pfTipo == QLatin1String("M"))
            pagina = QStringLiteral("monitoracao=true");
        else if (pfTipo == QLatin1String("OD"))
            pagina = QStringLiteral("novodespachante=true");
        else if (pfTipo == QLatin1String("MD"))
            pagina = QStringLiteral("despachantemonitoracao=true");
        // An unknown type leaves pagina empty, builds no address and falls through to success with
        // no message.
        if (!pagina.isEmpty()) {
            if (cpf == 0 || pfCnpjLoja.isEmpty()) {
                pfMensagem = QStringLiteral("Cnpj da loja ou Cpf do vendedor não informado.");
                return false;
            }
            endereco = inicio + pagina + fim;
        }
    }
    // A normal browser window; a type that builds no address opens nothing.
    if (!endereco.isEmpty())
        ui::IniciaPrograma(ui::ProgramaNavegador(), {endereco});
    return true;
}

// Returns the URL only when the dealership's integration flag is "S". A disabled integration
// therefore reads as an empty URL, and the caller reports both cases with the same missing-URL
// message.
QString TdmGeral::BuscaURLAvonale(int pfEmpresa, int pfRevenda)
{
    const auto cds = PrimeiraLinha(QStringLiteral("select USA_INTEGRACAO_AVONALE, URL_AVONALE from VEI_PARAMETRO") +
                                   FiltroEmpresaRevenda(pfEmpresa, pfRevenda));
    if (!cds || cds->FieldByName(QStringLiteral("USA_INTEGRACAO_AVONALE"))->AsString() != QLatin1String("S"))
        return QString();
    return cds->FieldByName(QStringLiteral("URL_AVONALE"))->AsString();
}

double TdmGeral::BuscaCpfVendedor(int pfEmpresa, int pfRevenda, int pfVendedor)
{
    const auto cds = PrimeiraLinha(QStringLiteral("select CPF from FAT_VENDEDOR") +
                                   FiltroEmpresaRevenda(pfEmpresa, pfRevenda) +
                                   QStringLiteral(" and VENDEDOR = ") + QString::number(pfVendedor));
    if (!cds)
        return 0;
    const QString cpf = cds->FieldByName(QStringLiteral("CPF"))->AsString().trimmed();
    return cpf.isEmpty() ? 0 : rtl::StrToFloat(cpf);
}

// Opens the cross-selling dashboard, derived from the lead-capture URL. The application's CNPJ
// fills both CNPJ parameters, and the user is sent as GERENTE when pfUsuario is non-zero and as
// MASTER when it is zero.
bool TdmGeral::IntegracaoItauPainelDeControle(int pfEmpresa, int pfRevenda, int pfUsuario, QString &pfMensagem)
{
    pfMensagem.clear();
    QString endereco = BuscaURLCrossSellItau(pfEmpresa, pfRevenda);
    if (endereco.isEmpty()) {
        pfMensagem = QStringLiteral("URL não informada. Verifique no cadastro de empresas/revendas aba <iCarros/Itaú> "
                                    "campo \"URL Captura de Leads\".");
        return false;
    }
    const QString cnpj = Codifica(Aplicacao->CNPJ());
    // The whole address is lower-cased before the page name is swapped, so "Captura-Lead.html"
    // matches too. The query then starts with "?&", as in
    // .../dashboard-cross.html?&CNPJPDV=...&CNPJCORBAN=...&Usuario=MASTER.
    endereco = endereco.toLower().replace(QStringLiteral("captura-lead.html"), QStringLiteral("dashboard-cross.html")) +
               QStringLiteral("?") + QStringLiteral("&CNPJPDV=") + cnpj + QStringLiteral("&CNPJCORBAN=") + cnpj +
               QStringLiteral("&Usuario=") + (pfUsuario != 0 ? QStringLiteral("GERENTE") : QStringLiteral("MASTER"));
    ExecutaShell(endereco);
    return true;
}

// The dashboard has no column of its own: its address is the lead-capture URL, which
// IntegracaoItauPainelDeControle rewrites.
QString TdmGeral::BuscaURLCrossSellItau(int pfEmpresa, int pfRevenda)
{
    return BuscaURLLeadsItau(pfEmpresa, pfRevenda);
}

QString TdmGeral::BuscaURLLeadsItau(int pfEmpresa, int pfRevenda)
{
    const auto cds = PrimeiraLinha(QStringLiteral("select WS_CAPTURA_LEADS_ITAU from GER_REVENDA") +
                                   FiltroEmpresaRevenda(pfEmpresa, pfRevenda));
    return cds ? cds->FieldByName(QStringLiteral("WS_CAPTURA_LEADS_ITAU"))->AsString() : QString();
}

// Sends one lead by opening the lead-capture page with the data as query pairs. With no URL
// configured it returns silently. Empty texts and a zero or negative CPF, date or year are left
// out of the address.
void TdmGeral::IndiqueItau(int pfEmpresa, int pfRevenda, const QString &pfDMS, const QString &pfIndicadorVenda,
                           const QString &pfMomentoAtendimento, const QString &pfCNPJPDV,
                           const QString &pfCNPJCORBAN, const QString &pfRazaoSocial, const QString &pfFantasia,
                           const QString &pfMunicipio, const QString &pfUF, double pfCPF, const QString &pfNome,
                           const QString &pfTelefone, const QString &pfEmail, rtl::TDateTime pfDataNascimento,
                           rtl::TDateTime pfDataRenovacaoSeguro, const QString &pfPossuiSeguro, int pfAno,
                           const QString &pfMarca, const QString &pfModelo, const QString &pfChassi,
                           const QString &pfPlaca)
{
    QString endereco = BuscaURLLeadsItau(pfEmpresa, pfRevenda);
    if (endereco.isEmpty())
        return;
    // The first pair given opens the query with "?" (DMS, as a rule); the
    // others follow with "&".
    bool primeiro = true;
    // Empty values are skipped, so the first non-empty pair, whichever it is, gets the "?".
    const auto Junta = [&](const char *chave, const QString &valor) {
        if (valor.isEmpty())
            return;
        endereco += (primeiro ? QLatin1Char('?') : QLatin1Char('&')) + QLatin1String(chave) + QLatin1Char('=') +
                    Codifica(valor);
        primeiro = false;
    };
    Junta("DMS", pfDMS);
    Junta("IndicadorVenda", pfIndicadorVenda);
    Junta("MomentoAtendimento", pfMomentoAtendimento);
    Junta("CNPJPDV", pfCNPJPDV);
    Junta("CNPJCORBAN", pfCNPJCORBAN);
    Junta("RazaoSocial", pfRazaoSocial);
    Junta("Fantasia", pfFantasia);
    Junta("Municipio", pfMunicipio);
    Junta("UF", pfUF);
    // CPF 98765432100 gives "CPF=98765432100"; a zero CPF adds nothing.
    Junta("CPF", pfCPF > 0 ? Cpf11(pfCPF) : QString());
    Junta("Nome", pfNome);
    Junta("Telefone", pfTelefone);
    Junta("Email", pfEmail);
    Junta("DataNascimento", pfDataNascimento > 0 ? rtl::DateToStr(pfDataNascimento) : QString());
    Junta("DataRenovacaoSeguro", pfDataRenovacaoSeguro > 0 ? rtl::DateToStr(pfDataRenovacaoSeguro) : QString());
    Junta("Chassi", pfChassi);
    Junta("Placa", pfPlaca);
    Junta("Marca", pfMarca);
    Junta("Modelo", pfModelo);
    // The year is padded to four digits: 2024 stays "2024" and 99 becomes "0099".
    Junta("Ano", pfAno > 0 ? rtl::FormatFloat(QStringLiteral("0000"), pfAno) : QString());
    ExecutaShell(endereco);
}

// Opens the front end's e-mail OAuth2 account screen in a browser window started with --app=. It
// logs in through a token passed in the route's query.
void TdmGeral::ConfiguracaoMicrosoftOAuth2()
{
    ui::IniciaPrograma(ui::ProgramaNavegador(),
                       {QStringLiteral("--app=") + Aplicacao->URLKovraDMS() + QStringLiteral("/#/externallogin?token=") +
                        TokenExternalLogin(QStringLiteral("mnt-email-microsoft-oauth2"))});
}

// Asks the web API for the customer code of a CPF. Returns 0 when the answer is not an integer or
// the request throws; an exception is also logged to Log.txt in the log folder.
int TdmGeral::BuscaCodCliente(const QString &CPF)
{
    // "." and ".." would be read as path steps, not as a CPF.
    if (CPF == QLatin1String(".") || CPF == QLatin1String(".."))
        return 0;
    try {
        const QString resposta =
            RequisicaoJSON(Aplicacao->APIKovraDMS() + QStringLiteral("/GerLogLgpd/BuscaCodCliente") +
                               QLatin1Char('/') + Codifica(CPF),
                           QStringLiteral("GET"), QString(), true, true);
        // Whitespace around the number, such as a trailing newline, is trimmed; any other text
        // yields the default 0.
        return rtl::StrToIntDef(resposta.trimmed(), 0);
    } catch (const std::exception &e) {
        GravaLog(PastaLog() + QStringLiteral("/Log.txt"), QStringLiteral("BuscaCodCliente: "), MensagemExcecao(e));
        return 0;
    }
}

// Posts the invoice model as JSON. Success is a substring test: any response containing "true"
// counts, with no JSON parsing. An exception is logged and reported as false.
bool TdmGeral::CancelaNotaEntradaLoteXml(const NotaFiscalModel &request)
{
    try {
        const QString resposta = RequisicaoJSON(
            Aplicacao->APIKovraDMS() + QStringLiteral("/Pecas/Transacoes/Entradas/EntradaLoteXmlNfe/NotaCanceladaExcluidaSistema"),
            QStringLiteral("POST"), TextoJSON(request.ToJson()), true, true);
        return resposta.contains(QLatin1String("true"));
    } catch (const std::exception &e) {
        GravaLog(PastaLog() + QStringLiteral("/Log.txt"), QStringLiteral("CancelaNotaEntradaLoteXml: "),
                 MensagemExcecao(e));
        return false;
    }
}

// Every address the partner pages open passes through here, converted to a QUrl and handed to
// ui::AbreEndereco.
void TdmGeral::ExecutaShell(const QString &pfComando)
{
    ui::AbreEndereco(QUrl(pfComando));
}
