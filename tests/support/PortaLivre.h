#pragma once
// A loopback TCP port that was free a moment ago: bound on 127.0.0.1 with
// port 0, read back and closed. Peers started by tests listen on it; tests
// of a peer that is not there use it as an address where nothing listens.
// PortaMuda is the other kind of absent peer: a port that accepts
// connections (the kernel completes them) on which nothing ever answers, a
// host that is there with a server that hangs.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

inline std::uint16_t PortaLivre()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        throw std::runtime_error("no socket for a free port");
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    endereco.sin_port = 0;
    socklen_t tamanho = sizeof endereco;
    const bool ok = ::bind(s, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco) == 0 &&
                    ::getsockname(s, reinterpret_cast<sockaddr *>(&endereco), &tamanho) == 0;
    ::close(s);
    if (!ok)
        throw std::runtime_error("no free loopback port");
    return ntohs(endereco.sin_port);
}

struct PortaMuda
{
    PortaMuda()
    {
        s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t t = sizeof a;
        if (s < 0 || ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(s, 8) != 0
            || ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &t) != 0)
            throw std::runtime_error("no mute loopback port");
        porta = ntohs(a.sin_port);
    }
    ~PortaMuda() { ::close(s); }
    PortaMuda(const PortaMuda &) = delete;
    PortaMuda &operator=(const PortaMuda &) = delete;
    int s = -1;
    int porta = 0;
};
