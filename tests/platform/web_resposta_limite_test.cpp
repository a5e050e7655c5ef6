// The reply cap of the HTTP client against a peer on 127.0.0.1 that sends
// 100 MB: the request fails with the cap in its message, whether the length
// was announced or not, and the process never holds much more than the cap.
#include "platform/net/CustomIdHTTP.h"

#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

constexpr qint64 kMega = qint64(1024) * 1024;

// A plain HTTP peer that answers one request with `Total` bytes of body, with
// a Content-Length or without one (the body then ends when the connection
// closes). It stops once the client goes away, everything is sent, or this
// object dies.
class PeerVolumoso
{
public:
    PeerVolumoso(qint64 Total, bool Anuncia) : FTotal(Total), FAnuncia(Anuncia)
    {
        FEscuta = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tamanho = sizeof endereco;
        if (FEscuta < 0 || ::bind(FEscuta, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco) != 0 ||
            ::listen(FEscuta, 1) != 0 ||
            ::getsockname(FEscuta, reinterpret_cast<sockaddr *>(&endereco), &tamanho) != 0)
            throw std::runtime_error("the HTTP peer cannot listen");
        FPorta = ntohs(endereco.sin_port);
        FLinha = std::thread([this] { Atende(); });
    }
    ~PeerVolumoso()
    {
        FParar = true;
        FLinha.join();
        ::close(FEscuta);
    }

    QString Endereco(const char *caminho) const
    {
        return QStringLiteral("http://127.0.0.1:") + QString::number(FPorta) + QLatin1String(caminho);
    }
    qint64 Enviados() const { return FEnviados; }

private:
    // Waits for `fd` to be ready, giving up when the object is dying.
    bool Espera(int fd, short eventos)
    {
        while (!FParar) {
            pollfd p{fd, eventos, 0};
            const int r = ::poll(&p, 1, 100);
            if (r > 0)
                return (p.revents & eventos) != 0;
            if (r < 0)
                return false;
        }
        return false;
    }

    void Atende()
    {
        if (!Espera(FEscuta, POLLIN))
            return;
        const int cliente = ::accept(FEscuta, nullptr, nullptr);
        if (cliente < 0)
            return;
        QByteArray pedido;
        char buffer[4096];
        while (!pedido.contains("\r\n\r\n") && Espera(cliente, POLLIN)) {
            const ssize_t n = ::recv(cliente, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            pedido.append(buffer, n);
        }
        QByteArray resposta = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
        if (FAnuncia)
            resposta += "Content-Length: " + QByteArray::number(FTotal) + "\r\n";
        resposta += "\r\n";
        const QByteArray pedaco(64 * 1024, 'z');
        bool ok = ::send(cliente, resposta.constData(), size_t(resposta.size()), MSG_NOSIGNAL) == resposta.size();
        while (ok && FEnviados < FTotal && Espera(cliente, POLLOUT)) {
            const size_t parte = size_t(std::min<qint64>(pedaco.size(), FTotal - FEnviados));
            const ssize_t n = ::send(cliente, pedaco.constData(), parte, MSG_NOSIGNAL);
            ok = n > 0;
            if (ok)
                FEnviados += n;
        }
        ::close(cliente);
    }

    qint64 FTotal;
    bool FAnuncia;
    int FEscuta = -1;
    quint16 FPorta = 0;
    std::atomic<bool> FParar{false};
    std::atomic<qint64> FEnviados{0};
    std::thread FLinha;
};

// A field of /proc/self/status, in kB; -1 when it cannot be read.
qint64 StatusKb(const char *campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linha : f.readAll().split('\n'))
        if (linha.startsWith(campo))
            return linha.mid(qstrlen(campo)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts the peak resident size (VmHWM) again from the current size.
bool ZeraPico()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

class WebRespostaLimite : public ::testing::Test
{
protected:
    void TearDown() override { net::TCustomIdHTTP::DefineTamanhoMaximoResposta(0); }
};

} // namespace

TEST_F(WebRespostaLimite, PadraoDe64MB)
{
    EXPECT_EQ(net::TCustomIdHTTP::TamanhoMaximoResposta(), 64 * kMega);
    net::TCustomIdHTTP::DefineTamanhoMaximoResposta(5);
    EXPECT_EQ(net::TCustomIdHTTP::TamanhoMaximoResposta(), 5);
    net::TCustomIdHTTP::DefineTamanhoMaximoResposta(-1);
    EXPECT_EQ(net::TCustomIdHTTP::TamanhoMaximoResposta(), 64 * kMega);
}

TEST_F(WebRespostaLimite, RespostaDe100MBFalhaEAMemoriaFicaPertoDoLimite)
{
    struct Caso { qint64 limite; bool anuncia; const char *texto; };
    const Caso casos[] = {
        {4 * kMega, true, "4 MB"},
        {4 * kMega, false, "4 MB"},
        {net::TCustomIdHTTP::TamanhoMaximoRespostaPadrao, false, "64 MB"},
        {3 * kMega + 1, false, "3145729 bytes"},
    };
    const bool mede = ZeraPico();
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.texto) + (c.anuncia ? ", anunciada" : ", sem tamanho"));
        net::TCustomIdHTTP::DefineTamanhoMaximoResposta(c.limite);
        PeerVolumoso peer(100 * kMega, c.anuncia);
        ZeraPico();
        const qint64 antes = StatusKb("VmRSS:");
        net::TCustomIdHTTP http;
        try {
            http.Get(peer.Endereco("/grande?x=1"));
            ADD_FAILURE() << "a reply past the cap was read";
        } catch (const net::EFalhaHTTP &e) {
            EXPECT_EQ(e.Message(), peer.Endereco("/grande").prepend("A resposta de ") +
                                       QStringLiteral(" excede o tamanho máximo de ") + QLatin1String(c.texto) +
                                       QLatin1Char('.'));
        }
        EXPECT_LT(peer.Enviados(), 100 * kMega);
        if (mede) {
            const qint64 crescimento = (StatusKb("VmHWM:") - antes) * 1024;
            EXPECT_LT(crescimento, 4 * c.limite + 16 * kMega) << crescimento / kMega << " MB";
        }
    }
}

TEST_F(WebRespostaLimite, RespostaDentroDoLimiteChegaInteira)
{
    net::TCustomIdHTTP::DefineTamanhoMaximoResposta(4 * kMega);
    for (const bool anuncia : {true, false}) {
        PeerVolumoso peer(4 * kMega, anuncia);
        net::TCustomIdHTTP http;
        EXPECT_EQ(http.Get(peer.Endereco("/exato")).Corpo.size(), 4 * kMega) << anuncia;
    }
}
