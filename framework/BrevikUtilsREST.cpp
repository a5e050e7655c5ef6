#include "framework/BrevikUtilsREST.h"

#include "framework/BrevikUtilsLog.h"
#include "platform/rtl/Windows1252.h"

#include <QStringDecoder>
#include <QUrl>

#include <stdexcept>

thread_local QList<QPair<QString, QString>> ListaCabecalhos;
thread_local int StatusRequisicaoREST = 200;

namespace {

QString DeUtf8(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

// A POST or PUT answer: its declared charset, UTF-8 when none (or one this
// program cannot read).
QString TextoPelaResposta(const net::TRespostaHTTP &r)
{
    const QString charset = r.Charset();
    if (charset.isEmpty() || charset == QLatin1String("utf-8") || charset == QLatin1String("utf8"))
        return DeUtf8(r.Corpo);
    if (charset == QLatin1String("windows-1252") || charset == QLatin1String("cp1252"))
        return rtl::DeWindows1252(r.Corpo);
    QStringDecoder decodificador(charset.toLatin1().constData());
    return decodificador.isValid() ? QString(decodificador.decode(r.Corpo)) : DeUtf8(r.Corpo);
}

bool MesmaOrigemHttps(const QUrl &origem, const QUrl &destino)
{
    return destino.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           destino.host().compare(origem.host(), Qt::CaseInsensitive) == 0 &&
           destino.port(443) == origem.port(443);
}

using TCabecalhos = QList<QPair<QString, QString>>;

// The client every request of this unit starts from (steps 2 and 3 of a
// request: the request's own extra headers, 10 s to connect, redirects
// followed).
void PreparaCliente(net::TCustomIdHTTP &http, const TCabecalhos &Cabecalhos, bool SomenteHttps)
{
    http.CustomHeaders = Cabecalhos;
    http.ConnectTimeout = 10000;
    http.HandleRedirects = true;
    if (SomenteHttps)
        http.AceitaRedirecionamento = MesmaOrigemHttps;
}

// The status kept for StatusRequisicaoREST from a request that raised.
void GuardaStatusFalha(const net::TCustomIdHTTP &http)
{
    StatusRequisicaoREST = http.ResponseCode();
}

// Any other method would send nothing and answer "", as if it had worked.
void ValidaMetodo(const QString &Metodo)
{
    const bool conhecido = Metodo == QLatin1String("GET") || Metodo == QLatin1String("POST") ||
                           Metodo == QLatin1String("PUT") || Metodo == QLatin1String("DELETE");
    if (!conhecido)
        throw rtl::Exception(QStringLiteral("Método HTTP não suportado: ") + Metodo + QLatin1Char('.'));
}

QString Requisicao(const QString &Url, const QString &Metodo, const QString &Corpo, bool AjustaCodificacao,
                   const QString &TipoConteudo, QByteArray *StreamRetorno, const TCabecalhos &Cabecalhos,
                   bool SomenteHttps)
{
    ValidaMetodo(Metodo);
    net::TCustomIdHTTP http;
    PreparaCliente(http, Cabecalhos, SomenteHttps);
    http.ContentType = TipoConteudo;
    http.Accept = QStringLiteral("application/json");
    const QByteArray corpo = AjustaCodificacao ? Corpo.toUtf8() : TextoWindows1252(Corpo);
    QString resultado;
    try {
        if (Metodo == QLatin1String("GET")) {
            const net::TRespostaHTTP r = http.Get(Url);
            if (StreamRetorno)
                StreamRetorno->append(r.Corpo);
            else
                resultado = AjustaCodificacao ? DeUtf8(r.Corpo) : rtl::DeWindows1252(r.Corpo);
        } else if (Metodo == QLatin1String("POST")) {
            const net::TRespostaHTTP r = http.Post(Url, corpo);
            if (StreamRetorno)
                StreamRetorno->append(r.Corpo);
            else
                resultado = TextoPelaResposta(r);
        } else if (Metodo == QLatin1String("PUT")) {
            resultado = TextoPelaResposta(http.Put(Url, corpo));
        } else {
            http.Delete(Url);
        }
    } catch (...) {
        GuardaStatusFalha(http);
        throw;
    }
    StatusRequisicaoREST = http.ResponseCode();
    return resultado;
}

QString PostaFormulario(const QString &Url, const net::TFormularioMultipart &Formulario,
                        const TCabecalhos &Cabecalhos, bool SomenteHttps)
{
    net::TCustomIdHTTP http;
    PreparaCliente(http, Cabecalhos, SomenteHttps);
    net::TRespostaHTTP r;
    try {
        r = http.Post(Url, Formulario);
    } catch (...) {
        GuardaStatusFalha(http);
        throw;
    }
    StatusRequisicaoREST = http.ResponseCode();
    return TextoPelaResposta(r);
}

bool TemControle(const QString &texto)
{
    for (const QChar c : texto)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

// Empties the thread's header list on every way out of an authenticated
// request, as callers of that request expect.
struct TLimpaCabecalhos
{
    ~TLimpaCabecalhos() { ListaCabecalhos.clear(); }
};

// The token from a form post to Base + "/token" with these extra headers.
QString Token(const QString &Base, const QString &Usuario, const QString &Senha, const TCabecalhos &Cabecalhos)
{
    ValidaEnderecoAutenticado(Base);
    net::TFormularioMultipart formulario;
    formulario.AdicionaCampo(QStringLiteral("username"), Usuario);
    formulario.AdicionaCampo(QStringLiteral("password"), Senha, QStringLiteral("application/json"),
                             QStringLiteral("utf-8"), QStringLiteral("8bit"));
    formulario.AdicionaCampo(QStringLiteral("grant_type"), QStringLiteral("client_credentials"));
    QString resposta;
    try {
        resposta = PostaFormulario(Base + QStringLiteral("/token"), formulario, Cabecalhos, true);
    } catch (const net::EIdHTTPProtocolException &e) {
        // The body of a refusal may echo the form: only the status goes on.
        throw net::EIdHTTPProtocolException(e.ErrorCode(), e.Message(), QByteArray());
    }

    // The answer holds the token: it is read here and named in no message.
    TRetornoAutenticacaoKovraDMS retorno;
    bool objeto = false;
    try {
        ISuperObject json = LeTextoJSON(resposta);
        // expires_in is not used: an answer without it still carries a token.
        if (json.is_object() && (!json.contains("expires_in") || json["expires_in"].is_null()))
            json["expires_in"] = 0;
        objeto = json.is_object() && retorno.FromJson(json);
    } catch (const std::exception &) {
        objeto = false;
    }
    if (!objeto)
        throw rtl::Exception(QStringLiteral("Resposta inválida do serviço de autenticação do DMS."));
    if (retorno.access_token.isEmpty())
        throw rtl::Exception(QStringLiteral("O serviço de autenticação do DMS não devolveu o token de acesso."));
    // The value goes into a header line: a line break would add headers of
    // the server's choosing.
    if (TemControle(retorno.access_token) || TemControle(retorno.token_type))
        throw rtl::Exception(
            QStringLiteral("O token devolvido pelo serviço de autenticação do DMS tem caracteres inválidos."));
    return retorno.token_type + QLatin1Char(' ') + retorno.access_token;
}

} // namespace

void ValidaEnderecoAutenticado(const QString &Base)
{
    if (Base.trimmed().isEmpty())
        throw rtl::Exception(QStringLiteral("Endereço da API do DMS não configurado."));
    const QUrl url(Base);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty())
        throw rtl::Exception(QStringLiteral("O endereço deve usar https: ") + Base);
}

QString RequisicaoREST(const QString &Url, const QString &Metodo, const QString &Corpo, bool AjustaCodificacao,
                       const QString &TipoConteudo, QByteArray *StreamRetorno)
{
    return Requisicao(Url, Metodo, Corpo, AjustaCodificacao, TipoConteudo, StreamRetorno, ListaCabecalhos, false);
}

QString RequisicaoRESTMultipart(const QString &Url, const net::TFormularioMultipart &Formulario)
{
    return PostaFormulario(Url, Formulario, ListaCabecalhos, false);
}

QString ObtemToken(const QString &Base, const QString &Usuario, const QString &Senha)
{
    return Token(Base, Usuario, Senha, ListaCabecalhos);
}

QString RequisicaoRESTAutenticada(const QString &Base, const QString &Recurso, const QString &Metodo,
                                  const QString &Corpo, const QString &Usuario, const QString &Senha, int CodUser,
                                  QByteArray *StreamRetorno)
{
    const TLimpaCabecalhos limpa;
    ValidaEnderecoAutenticado(Base);
    ValidaMetodo(Metodo);  // before the password goes out for a token
    // The token request carries no extra header; the token and the user's
    // code travel only with this request, never through ListaCabecalhos.
    const QString token = Token(Base, Usuario, Senha, {});
    const TCabecalhos cabecalhos{{QStringLiteral("Authorization"), token},
                                 {QStringLiteral("CodUser"), QString::number(CodUser)}};
    return Requisicao(Base + QLatin1Char('/') + Recurso, Metodo, Corpo, true, QStringLiteral("application/json"),
                      StreamRetorno, cabecalhos, true);
}

QString TrataRetornoKovraDMS(const QString &PRetorno)
{
    QString texto = PRetorno;
    if (!texto.isEmpty() && texto.front() == QLatin1Char('"') && texto.back() == QLatin1Char('"'))
        texto = texto.mid(1, texto.size() - 2);
    texto.replace(QStringLiteral("\\r\\n"), QStringLiteral("\r\n"));
    return texto;
}
