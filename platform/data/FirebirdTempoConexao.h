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

// One connection attempt that may try more than one driver (the general
// module's check tries the main driver, then the alternative one): while a
// PrazoConexaoBanco lives on a thread, the attachments made there share its
// limit (TempoLimiteConexaoBanco() when it was created). Each is given what is
// left of it, rounded up to whole seconds, so a server that never answers is
// waited for the whole limit (and less than a second more); once less than a
// second is left, Esgotado() says so and no further try should be made.
class PrazoConexaoBanco
{
public:
    PrazoConexaoBanco();
    ~PrazoConexaoBanco();
    PrazoConexaoBanco(const PrazoConexaoBanco &) = delete;
    PrazoConexaoBanco &operator=(const PrazoConexaoBanco &) = delete;

    int Limite() const { return m_limite; }
    long long MilissegundosRestantes() const;
    // Whole seconds left, rounded down (0 once spent).
    int SegundosRestantes() const;
    bool Esgotado() const { return SegundosRestantes() <= 0; }

private:
    PrazoConexaoBanco *m_anterior;
    int m_limite;
    long long m_fimMs;
};

// The connect time-out of the next attachment on this thread: what is left
// of the living PrazoConexaoBanco rounded up (at least a second), otherwise
// TempoLimiteConexaoBanco().
int TempoConexaoBancoRestante();
