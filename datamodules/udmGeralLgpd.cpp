// TdmGeral: the LGPD data-sharing log. Screens open a batch under a key of
// their own (CriaLogLgpd), add one entry per sharing of a customer's personal
// data (AdicionaLogLgpd) and send the batch to the DMS web API (EnviaLogLgpd,
// POST APIKovraDMS + "/GerLogLgpd/Gravar", authenticated). The batches live in
// LogContainer, which exists only while some batch is open.
#include "datamodules/udmGeral.h"

#include "framework/BrevikUtilsLog.h"
#include "framework/UAplicacao.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"

namespace {

const QString kRecursoGravar = QStringLiteral("/GerLogLgpd/Gravar");

// "2024-03-05 14:07:09": the run time's date-time text with the date as
// year-month-day; the time is left out at exactly midnight.
QString DataEnvioLgpd()
{
    rtl::FormatSettings fs = rtl::DefaultFormatSettings();
    fs.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    fs.TimeSeparator = QLatin1Char(':');
    return rtl::DateTimeToStr(rtl::Now(), fs);
}

// The personal data read from its JSON text; null when the text is not a
// model of it (the entry is then recorded without data).
std::unique_ptr<TGerLogLgpdDadosEnviadosModel> LeDadosEnviados(const QString &Texto)
{
    auto dados = std::make_unique<TGerLogLgpdDadosEnviadosModel>();
    try {
        if (dados->FromJson(Texto))
            return dados;
    } catch (const std::exception &) {
        // Not JSON at all: dropped like a text of the wrong shape.
    }
    return nullptr;
}

} // namespace

void TdmGeral::CriaLogLgpd(int Key)
{
    if (!LogContainer)
        LogContainer = std::make_unique<TLogContainerLgpd>();
    auto &lote = (*LogContainer)[Key];
    if (!lote)
        lote = std::make_unique<TGerLogLgpdContainer>();
}

void TdmGeral::AdicionaLogLgpd(int Key, int PEmpresa, int PRevenda, int PUsuario, int PCliente,
                               const QString &PProcesso, const QString &PTipoDeInformacao,
                               const QString &PInstituicao, const QString &PCnpj,
                               const QString &PJSONDadosEnviados)
{
    if (!LogContainer)
        return;
    CriaLogLgpd(Key);

    auto capa = std::make_unique<TGerLogLgpdCapaModel>();
    capa->Empresa = PEmpresa;
    capa->Revenda = PRevenda;
    capa->Usuario = PUsuario;
    capa->Cliente = PCliente;
    capa->Processo = PProcesso;
    capa->DataEnvio = DataEnvioLgpd();

    auto info = std::make_unique<TGerLogInformacaoModel>();
    info->Instituicao = PInstituicao;
    info->Cnpj = PCnpj;
    info->TipoDeInformacao = PTipoDeInformacao;
    if (!PJSONDadosEnviados.isEmpty()) {
        if (auto dados = LeDadosEnviados(PJSONDadosEnviados))
            info->AdicionaDadosEnviados(std::move(dados));
    }
    LogContainer->at(Key)->AdicionaLog(std::move(capa), std::move(info));
}

QString TdmGeral::MontaDadosEnviadosLgpd(const QString &PNome, const QString &PEndereco, const QString &PCidade,
                                         const QString &PBairro, const QString &PUF, const QString &PCep,
                                         const QString &PTelefone)
{
    TGerLogLgpdDadosEnviadosModel dados;
    dados.Nome = PNome;
    dados.Endereco = PEndereco;
    dados.Cidade = PCidade;
    dados.Bairro = PBairro;
    dados.UF = PUF;
    dados.Cep = PCep;
    dados.Telefone = PTelefone;
    return TextoJSON(dados.ToJson());
}

bool TdmGeral::EnviaLogLgpd(int Key)
{
    if (!LogContainer)
        return false;
    const auto lote = LogContainer->find(Key);
    if (lote == LogContainer->end())
        return false;

    bool enviado = false;
    bool descarta = true;
    if (!lote->second->Filtro.empty()) {
        try {
            RequisicaoJSON(Aplicacao->APIKovraDMS() + kRecursoGravar, QStringLiteral("POST"),
                           TextoJSON(lote->second->ToJson()), true, true);
            enviado = true;
        } catch (const std::exception &e) {
            // The law requires the record: the batch stays for a later send.
            descarta = false;
            GravaLog(PastaLog() + QStringLiteral("/Log.txt"),
                     QStringLiteral("Falha ao enviar o log LGPD: "), MensagemExcecao(e));
        }
    }
    if (descarta) {
        LogContainer->erase(lote);
        if (LogContainer->empty())
            LogContainer.reset();
    }
    return enviado;
}
