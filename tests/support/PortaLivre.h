#pragma once
// A loopback TCP port that was free a moment ago: bound on 127.0.0.1 with
// port 0, read back and closed. Peers started by tests listen on it; tests
// of a peer that is not there use it as an address where nothing listens.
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
