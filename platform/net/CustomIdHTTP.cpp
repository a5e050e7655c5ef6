#include "platform/net/CustomIdHTTP.h"

#include "platform/net/Curl.h"

#include <curl/curl.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QUuid>

#include <memory>
#include <mutex>

namespace net {

namespace {

QMutex gMutexAjustes;
bool gAjustesLidos = false;
QString gArquivoCertificados;
int gTempoLimiteTotal = TCustomIdHTTP::TempoLimiteTotalPadrao;
qint64 gTamanhoMaximoResposta = TCustomIdHTTP::TamanhoMaximoRespostaPadrao;
// The system store plus the extra file, built once per setting.
QByteArray gPacoteCertificados;
bool gPacoteMontado = false;

// The settings start from the environment (DMS_CERTIFICADOS_CONFIAVEIS,
// DMS_TEMPO_LIMITE_HTTP in milliseconds) until the program sets them. Called
// with gMutexAjustes held.
void LeAjustesDoAmbiente()
{
    if (gAjustesLidos)
        return;
    gAjustesLidos = true;
    gArquivoCertificados = qEnvironmentVariable("DMS_CERTIFICADOS_CONFIAVEIS");
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("DMS_TEMPO_LIMITE_HTTP", &ok);
    gTempoLimiteTotal = ok && ms > 0 ? ms : TCustomIdHTTP::TempoLimiteTotalPadrao;
    const qint64 bytes = qEnvironmentVariable("DMS_TAMANHO_MAXIMO_RESPOSTA_HTTP").toLongLong(&ok);
    gTamanhoMaximoResposta = ok && bytes > 0 ? bytes : TCustomIdHTTP::TamanhoMaximoRespostaPadrao;
}

// The certificates to trust when an extra file is set: libcurl replaces its
// default bundle by whatever it is given, so the default bundle goes first.
// Empty when no file is set (libcurl then uses the system store itself).
QByteArray PacoteCertificados()
{
    QMutexLocker trava(&gMutexAjustes);
    LeAjustesDoAmbiente();
    if (gPacoteMontado)
        return gPacoteCertificados;
    gPacoteCertificados.clear();
    if (!gArquivoCertificados.isEmpty()) {
        QFile extra(gArquivoCertificados);
        if (!extra.open(QIODevice::ReadOnly))
            throw EFalhaHTTP(QStringLiteral("Não foi possível ler os certificados confiáveis: ") +
                             gArquivoCertificados);
        const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
        if (info && info->cainfo) {
            QFile sistema(QString::fromLocal8Bit(info->cainfo));
            if (sistema.open(QIODevice::ReadOnly))
                gPacoteCertificados = sistema.readAll() + '\n';
        }
        gPacoteCertificados += extra.readAll();
    }
    gPacoteMontado = true;
    return gPacoteCertificados;
}

bool TemControle(const QString &texto)
{
    for (const QChar c : texto)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

// What one exchange collects from libcurl's callbacks.
struct TColeta
{
    TRespostaHTTP Resposta;
    qint64 Limite = 0;       // the reply cap, in bytes
    bool Excedeu = false;    // the body went past it
};

// A body past the cap is dropped whole and the transfer stopped (a write
// callback that takes less than it is given makes libcurl give up).
size_t RecebeCorpo(char *dados, size_t tamanho, size_t n, void *usuario)
{
    auto *coleta = static_cast<TColeta *>(usuario);
    const size_t bytes = tamanho * n;
    if (coleta->Excedeu || qint64(bytes) > coleta->Limite - coleta->Resposta.Corpo.size()) {
        coleta->Excedeu = true;
        coleta->Resposta.Corpo = QByteArray();
        return 0;
    }
    coleta->Resposta.Corpo.append(dados, qsizetype(bytes));
    return bytes;
}

// "64 MB" for a whole number of megabytes, else the bytes.
QString TextoTamanho(qint64 bytes)
{
    constexpr qint64 mega = qint64(1024) * 1024;
    return bytes % mega == 0 ? QString::number(bytes / mega) + QStringLiteral(" MB")
                             : QString::number(bytes) + QStringLiteral(" bytes");
}

size_t RecebeCabecalho(char *dados, size_t tamanho, size_t n, void *usuario)
{
    auto &r = static_cast<TColeta *>(usuario)->Resposta;
    const QString linha = QString::fromLatin1(dados, qsizetype(tamanho * n)).trimmed();
    if (linha.startsWith(QLatin1String("HTTP/"))) {
        // A new answer (after an interim 100 Continue): forget the earlier one.
        r.LinhaStatus = linha;
        r.TipoConteudo.clear();
    } else if (linha.startsWith(QLatin1String("content-type:"), Qt::CaseInsensitive)) {
        r.TipoConteudo = linha.mid(13).trimmed();
    }
    return tamanho * n;
}

using TListaCabecalhos = std::unique_ptr<curl_slist, TLiberaLista>;

// The header lines of one exchange: Accept, the body's content type and the
// extra headers (those with an empty name or value left out).
TListaCabecalhos MontaCabecalhos(const TCustomIdHTTP &cliente, bool comCorpo, const QString &tipoCorpo)
{
    TListaCabecalhos lista;
    auto adiciona = [&lista](const QString &linha) {
        curl_slist *nova = curl_slist_append(lista.get(), linha.toUtf8().constData());
        if (!nova)
            throw EFalhaHTTP(QStringLiteral("Memória insuficiente para o pedido HTTP."));
        (void)lista.release();  // the same list, now longer
        lista.reset(nova);
    };
    // libcurl would send "Expect: 100-continue" before a large body and wait
    // for the interim answer; the body goes at once.
    adiciona(QStringLiteral("Expect:"));
    if (!cliente.Accept.isEmpty())
        adiciona(QStringLiteral("Accept: ") + cliente.Accept);
    if (comCorpo && !tipoCorpo.isEmpty())
        adiciona(QStringLiteral("Content-Type: ") + tipoCorpo);
    for (const auto &[nome, valor] : cliente.CustomHeaders) {
        if (nome.isEmpty() || valor.isEmpty())
            continue;
        // A line break would end the header early and start one of the
        // value's choosing.
        if (TemControle(nome) || TemControle(valor) || nome.contains(QLatin1Char(':')))
            throw EFalhaHTTP(QStringLiteral("Cabeçalho HTTP inválido: ") +
                             QString(nome).remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]"))));
        adiciona(nome + QStringLiteral(": ") + valor);
    }
    return lista;
}

// Transport and TLS options of one exchange.
void AjustaTransporte(CURL *c, const TCustomIdHTTP &cliente, long restanteMs, const QByteArray &pacote)
{
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(cliente.ConnectTimeout));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, restanteMs);
    if (!pacote.isEmpty()) {
        curl_blob blob{const_cast<char *>(pacote.constData()), size_t(pacote.size()), CURL_BLOB_COPY};
        curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
    }
}

// The single exchange of one hop; no redirect followed. `redireciona` gets the
// Location target (resolved) when the answer is a redirect.
TRespostaHTTP UmaTroca(const QString &metodo, const QUrl &url, const QByteArray &corpo, bool comCorpo,
                       const QString &tipoCorpo, const TCustomIdHTTP &cliente, long restanteMs,
                       QUrl &redireciona)
{
    IniciaCurl();
    std::unique_ptr<CURL, TLiberaCurl> curl(curl_easy_init());
    if (!curl)
        throw EFalhaHTTP(QStringLiteral("Não foi possível iniciar o cliente HTTP."));
    CURL *c = curl.get();
    const QByteArray endereco = url.toEncoded();
    char erro[CURL_ERROR_SIZE] = {};
    TColeta coleta;
    coleta.Limite = TCustomIdHTTP::TamanhoMaximoResposta();
    const TListaCabecalhos cabecalhos = MontaCabecalhos(cliente, comCorpo, tipoCorpo);

    curl_easy_setopt(c, CURLOPT_URL, endereco.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    AjustaTransporte(c, cliente, restanteMs, PacoteCertificados());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, RecebeCorpo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &coleta);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, RecebeCabecalho);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &coleta);
    // A reply that announces a longer body is refused before it is read.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(coleta.Limite));

    const QByteArray verbo = metodo.toLatin1();
    if (comCorpo) {
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(corpo.size()));
        curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, corpo.constData());
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    // A body makes libcurl send POST and no body GET; any other verb is named.
    if (metodo != QLatin1String(comCorpo ? "POST" : "GET"))
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, verbo.constData());

    const CURLcode rc = curl_easy_perform(c);
    if (coleta.Excedeu || rc == CURLE_FILESIZE_EXCEEDED)
        throw EFalhaHTTP(QStringLiteral("A resposta de ") + EnderecoVisivel(url) +
                         QStringLiteral(" excede o tamanho máximo de ") + TextoTamanho(coleta.Limite) +
                         QLatin1Char('.'));
    if (rc != CURLE_OK) {
        const QString detalhe = erro[0] ? QString::fromUtf8(erro) : QString::fromUtf8(curl_easy_strerror(rc));
        throw EFalhaHTTP(QStringLiteral("Falha na requisição HTTP a ") + EnderecoVisivel(url) +
                         QStringLiteral(": ") + detalhe);
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    coleta.Resposta.Status = int(status);
    char *destino = nullptr;
    curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &destino);
    redireciona = destino ? QUrl::fromEncoded(QByteArray(destino)) : QUrl();
    return coleta.Resposta;
}

bool EhRedirecionamento(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

QString EnderecoVisivel(const QUrl &Url)
{
    return Url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toDisplayString();
}

EIdHTTPProtocolException::EIdHTTPProtocolException(int Status, const QString &LinhaStatus, QByteArray Corpo)
    : EFalhaHTTP(LinhaStatus.isEmpty() ? QStringLiteral("HTTP ") + QString::number(Status) : LinhaStatus),
      FStatus(Status), FCorpo(std::move(Corpo))
{
}

void TFormularioMultipart::AdicionaCampo(const QString &Nome, const QString &Valor, const QString &TipoConteudo,
                                         const QString &Charset, const QString &TransferenciaConteudo)
{
    FPartes.append({Nome, Valor.toUtf8(), TipoConteudo, Charset, TransferenciaConteudo});
}

QByteArray TFormularioMultipart::Codifica(QString &TipoConteudo) const
{
    // Header texts of a part come from our own callers; a line break in one
    // would still end the part's headers early, so it is refused.
    for (const TParteFormulario &p : FPartes)
        if (TemControle(p.Nome) || TemControle(p.TipoConteudo) || TemControle(p.Charset) ||
            TemControle(p.TransferenciaConteudo))
            throw EFalhaHTTP(QStringLiteral("Campo de formulário inválido: ") + p.Nome.simplified());
    QByteArray limite;
    for (bool livre = false; !livre;) {
        limite = "----" + QUuid::createUuid().toByteArray(QUuid::Id128);
        livre = true;
        for (const TParteFormulario &p : FPartes)
            if (p.Valor.contains(limite) || p.Nome.toUtf8().contains(limite))
                livre = false;
    }
    QByteArray corpo;
    for (const TParteFormulario &p : FPartes) {
        QByteArray nome = p.Nome.toUtf8();
        nome.replace('\\', "\\\\").replace('"', "\\\"");
        corpo += "--" + limite + "\r\n";
        corpo += "Content-Disposition: form-data; name=\"" + nome + "\"\r\n";
        if (!p.TipoConteudo.isEmpty()) {
            corpo += "Content-Type: " + p.TipoConteudo.toUtf8();
            if (!p.Charset.isEmpty())
                corpo += "; charset=" + p.Charset.toUtf8();
            corpo += "\r\n";
        }
        if (!p.TransferenciaConteudo.isEmpty())
            corpo += "Content-Transfer-Encoding: " + p.TransferenciaConteudo.toUtf8() + "\r\n";
        corpo += "\r\n" + p.Valor + "\r\n";
    }
    corpo += "--" + limite + "--\r\n";
    TipoConteudo = QStringLiteral("multipart/form-data; boundary=") + QString::fromLatin1(limite);
    return corpo;
}

QString TRespostaHTTP::Charset() const
{
    static const QRegularExpression re(QStringLiteral("(?:^|;)\\s*charset\\s*=\\s*\"?([^\";\\s]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(TipoConteudo);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

void TCustomIdHTTP::DefineCertificadosConfiaveis(const QString &Arquivo)
{
    QMutexLocker trava(&gMutexAjustes);
    LeAjustesDoAmbiente();
    gArquivoCertificados = Arquivo;
    gPacoteMontado = false;
}

QString TCustomIdHTTP::CertificadosConfiaveis()
{
    QMutexLocker trava(&gMutexAjustes);
    LeAjustesDoAmbiente();
    return gArquivoCertificados;
}

void TCustomIdHTTP::DefineTempoLimiteTotal(int Milissegundos)
{
    QMutexLocker trava(&gMutexAjustes);
    LeAjustesDoAmbiente();
    gTempoLimiteTotal = Milissegundos > 0 ? Milissegundos : TempoLimiteTotalPadrao;
}

int TCustomIdHTTP::TempoLimiteTotal()
{
    QMutexLocker trava(&gMutexAjustes);
    LeAjustesDoAmbiente();
    return gTempoLimiteTotal;
}

void TCustomIdHTTP::DefineTamanhoMaximoResposta(qint64 Bytes)
{
    QMutexLocker trava(&gMutexAjustes);
    LeAjustesDoAmbiente();
    gTamanhoMaximoResposta = Bytes > 0 ? Bytes : TamanhoMaximoRespostaPadrao;
}

qint64 TCustomIdHTTP::TamanhoMaximoResposta()
{
    QMutexLocker trava(&gMutexAjustes);
    LeAjustesDoAmbiente();
    return gTamanhoMaximoResposta;
}

TRespostaHTTP TCustomIdHTTP::Get(const QString &Url)
{
    return Executa(QStringLiteral("GET"), Url, {}, false, {});
}

TRespostaHTTP TCustomIdHTTP::Post(const QString &Url, const QByteArray &Corpo)
{
    return Executa(QStringLiteral("POST"), Url, Corpo, true, ContentType);
}

TRespostaHTTP TCustomIdHTTP::Post(const QString &Url, const TFormularioMultipart &Formulario)
{
    QString tipo;
    const QByteArray corpo = Formulario.Codifica(tipo);
    return Executa(QStringLiteral("POST"), Url, corpo, true, tipo);
}

TRespostaHTTP TCustomIdHTTP::Put(const QString &Url, const QByteArray &Corpo)
{
    return Executa(QStringLiteral("PUT"), Url, Corpo, true, ContentType);
}

TRespostaHTTP TCustomIdHTTP::Delete(const QString &Url)
{
    return Executa(QStringLiteral("DELETE"), Url, {}, false, {});
}

TRespostaHTTP TCustomIdHTTP::Executa(QString Metodo, const QString &Url, QByteArray Corpo, bool ComCorpo,
                                     const QString &TipoCorpo)
{
    FStatus = -1;
    const long total = TempoLimiteTotal();
    QElapsedTimer relogio;
    relogio.start();
    QUrl atual(Url);  // tolerant: a blank or an accented letter is percent-encoded
    if (!atual.isValid() || atual.host().isEmpty())
        throw EFalhaHTTP(QStringLiteral("Endereço inválido: ") + EnderecoVisivel(QUrl(Url)));
    for (int saltos = 0;; ++saltos) {
        const long restante = total - long(relogio.elapsed());
        if (restante <= 0)
            throw EFalhaHTTP(QStringLiteral("Tempo esgotado na requisição HTTP a ") + EnderecoVisivel(atual));
        QUrl destino;
        TRespostaHTTP r = UmaTroca(Metodo, atual, Corpo, ComCorpo, TipoCorpo, *this, restante, destino);
        FStatus = r.Status;
        if (HandleRedirects && EhRedirecionamento(r.Status) && destino.isValid()) {
            if (saltos >= RedirectMaximum)
                throw EFalhaHTTP(QStringLiteral("Redirecionamentos demais a partir de ") + EnderecoVisivel(QUrl(Url)));
            if (AceitaRedirecionamento && !AceitaRedirecionamento(atual, destino))
                throw EFalhaHTTP(QStringLiteral("Redirecionamento recusado para ") + EnderecoVisivel(destino));
            if (r.Status == 303 || ((r.Status == 301 || r.Status == 302) && Metodo == QLatin1String("POST"))) {
                Metodo = QStringLiteral("GET");
                Corpo.clear();
                ComCorpo = false;
            }
            atual = destino;
            continue;
        }
        if (r.Status >= 400)
            throw EIdHTTPProtocolException(r.Status, r.LinhaStatus, r.Corpo);
        return r;
    }
}

} // namespace net
