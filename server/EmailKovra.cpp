/*
 * Sends e-mail either over SMTP or through an HTTP relay that handles OAuth2 mail for an Empresa
 * and Revenda pair. Each send path catches any exception, stores a prefixed text in MensagemErro
 * and returns false. Enviar reuses the object's SMTP client across calls. Enviar365 first asks the
 * relay whether the pair uses OAuth2, and otherwise sends over a fresh SMTP client that always
 * demands TLS.
 */
#include "server/EmailKovra.h"

#include "framework/BrevikUtilsREST.h"
#include "framework/uJson.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"

namespace {

const QString kErroEnvio = QStringLiteral("Erro ao enviar e-mail: ");
const QString kErroParametro = QStringLiteral("Erro ao buscar parâmetro: ");

QString PostaRelay(const QString &Url, const QString &Corpo)
{
    return RequisicaoREST(Url, QStringLiteral("POST"), Corpo, true, QStringLiteral("application/json"));
}

} // namespace

TEmailKovraObject::TEmailKovraObject() : SMTP(std::make_unique<net::TClienteSMTP>()) {}

TEmailKovraObject::~TEmailKovraObject() = default;

bool TEmailKovraObject::Falha(const QString &Prefixo, const QString &Senha)
{
    // This must run inside a catch block, since it reads the exception in flight through
    // std::current_exception.
    QString texto = MensagemExcecao(std::current_exception());
    // No transport names the password; this keeps it so whatever a server
    // echoes back.
    if (!Senha.isEmpty())
        texto.replace(Senha, QStringLiteral("***"));
    // MensagemErro holds only the latest failure. A success leaves it untouched.
    MensagemErro = Prefixo + texto;
    return false;
}

bool TEmailKovraObject::Enviar(const QString &ServidorSmtp, const QString &Usuario, const QString &Senha, int Porta,
                               bool UtilizaSSL, const net::TMensagemEmail &Mensagem, int iLcTimeOut, bool RequerTLS)
{
    try {
        SMTP->Host = ServidorSmtp;
        SMTP->Port = Porta;
        // Login needs both values to be non-blank. Otherwise they are cleared, so a previous
        // call's credentials are not reused by the shared client.
        if (!Usuario.trimmed().isEmpty() && !Senha.trimmed().isEmpty()) {
            SMTP->Username = Usuario;
            SMTP->Password = Senha;
        } else {
            SMTP->Username.clear();
            SMTP->Password.clear();
        }
        // The timeout is given in seconds and stored in milliseconds: 30 becomes 30000.
        SMTP->ReadTimeout = iLcTimeOut * 1000;
        // UtilizaSSL decides whether TLS is used at all. RequerTLS then picks ExigeTLS over
        // implicit TLS.
        if (UtilizaSSL)
            SSLIOHandler.Modo = RequerTLS ? net::TModoTLS::ExigeTLS : net::TModoTLS::Implicito;
        else
            SSLIOHandler.Modo = net::TModoTLS::Nenhum;
        SMTP->ModoTLS = SSLIOHandler.Modo;
        // Each send waits one fixed second before sending.
        rtl::Clock().Sleep(1000);
        SMTP->Envia(Mensagem);
        return true;
    } catch (...) {
        return Falha(kErroEnvio, Senha);
    }
}

bool TEmailKovraObject::Enviar365(const QString &ServidorSmtp, const QString &Usuario, const QString &Senha,
                                  int Porta, const net::TMensagemEmail &Mensagem, int iLcTimeOut, int Empresa,
                                  int Revenda, const QString &ApiKovraDMS)
{
    // The relay is asked only with positive Empresa and Revenda and a non-empty base address. If
    // the question fails, it answers false and the mail goes over SMTP, with MensagemErro already
    // holding the parameter error even if that send succeeds.
    if (Empresa > 0 && Revenda > 0 && !ApiKovraDMS.isEmpty() && RevendaUsaMicrosoftOAuth2(Empresa, Revenda, ApiKovraDMS)) {
        QStringList destinos;
        for (const net::TEnderecoEmail &e : Mensagem.Recipients)
            destinos << e.Endereco;
        // Recipient addresses are joined with ", " into one string. The body lines and attachment
        // paths travel as JSON arrays.
        return EnviarMicrosoftOAuth2(Empresa, Revenda, destinos.join(QStringLiteral(", ")), Mensagem.Subject,
                                     ObterCaminhoDosAnexosArray(Mensagem), Mensagem.Body, ApiKovraDMS);
    }
    try {
        net::TClienteSMTP cliente;
        cliente.ModoTLS = net::TModoTLS::ExigeTLS;
        cliente.Host = ServidorSmtp;
        cliente.Port = Porta;
        cliente.Username = Usuario;
        cliente.Password = Senha;
        cliente.ReadTimeout = iLcTimeOut * 1000;
        cliente.Envia(Mensagem);
        return true;
    } catch (...) {
        return Falha(kErroEnvio, Senha);
    }
}

bool TEmailKovraObject::EnviarMicrosoftOAuth2(int Empresa, int Revenda, const QString &Destinatario,
                                              const QString &Assunto, const QStringList &Anexos,
                                              const QStringList &Mensagem, const QString &ApiKovraDMS)
{
    try {
        TEmailMicrosoft2 pedido;
        pedido.Empresa = Empresa;
        pedido.Revenda = Revenda;
        pedido.Destinatario = Destinatario;
        pedido.Assunto = Assunto;
        const QStringList linhas = StringListToArray(Mensagem);
        pedido.Mensagem.assign(linhas.begin(), linhas.end());
        pedido.Anexos.assign(Anexos.begin(), Anexos.end());
        PostaRelay(ApiKovraDMS + QStringLiteral("/Geral/EmailNFeOAuth2/EnviarEmail"), TextoJSON(pedido.ToJson()));
        return true;
    } catch (...) {
        // No password is involved here, so nothing is masked.
        return Falha(kErroEnvio, QString());
    }
}

bool TEmailKovraObject::RevendaUsaMicrosoftOAuth2(int Empresa, int Revenda, const QString &ApiKovraDMS)
{
    try {
        TRevenda pedido;
        pedido.Empresa = Empresa;
        pedido.Revenda = Revenda;
        // Any reply text containing "true" counts as yes, whatever its JSON shape.
        return PostaRelay(ApiKovraDMS + QStringLiteral("/Geral/EmailNFeOAuth2/NFeUsaMicrosoftOAuth2"),
                          TextoJSON(pedido.ToJson()))
            .contains(QLatin1String("true"));
    } catch (...) {
        return Falha(kErroParametro, QString());
    }
}

QStringList TEmailKovraObject::ObterCaminhoDosAnexosArray(const net::TMensagemEmail &Mensagem)
{
    QStringList caminhos;
    // Parts of any other type are skipped.
    for (const net::TParteEmail &p : Mensagem.Parts)
        if (p.Tipo == net::TParteEmail::TTipo::Anexo)
            caminhos << p.CaminhoArquivo;
    return caminhos;
}

QStringList TEmailKovraObject::StringListToArray(const QStringList &List)
{
    // The list is returned unchanged.
    return List;
}
