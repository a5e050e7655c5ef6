#pragma once
// How long a connection to a Firebird server may take to be made.
//
// The Qt driver attaches with the engine's default connect time-out (180 s
// in firebird.conf), so a workstation pointed at a server that does not
// answer would look frozen for minutes at start-up. While a
// TempoConexaoFirebird object lives on a thread, the attachments made there
// carry the connect time-out asked for (isc_dpb_connect_timeout): the
// connection gives up with the engine's network error after that many
// seconds, both when the host does not answer and when the port accepts but
// no server speaks. The embedded engine (a database file, no host) ignores
// it.
//
// Like IsolamentoFirebird, this works by providing isc_attach_database in
// the program, ahead of the client library's (exported; see CMakeLists.txt).

class TempoConexaoFirebird
{
public:
    explicit TempoConexaoFirebird(int segundos);
    ~TempoConexaoFirebird();
    TempoConexaoFirebird(const TempoConexaoFirebird &) = delete;
    TempoConexaoFirebird &operator=(const TempoConexaoFirebird &) = delete;

    // How many attachments were given the time-out (tests).
    static int ConexoesAjustadas();
};

// The connect time-out of the program's database connections, in seconds:
// the DMS_TEMPO_CONEXAO_BANCO setting (environment) when it is a positive
// whole number, otherwise 10 (the connect time-out of the HTTP clients,
// platform/net).
int TempoLimiteConexaoBanco();
