#include "platform/data/FirebirdTempoConexao.h"
#include "platform/data/FirebirdCliente.h"

#include <QDeadlineTimer>
#include <QtGlobal>

#include <atomic>
#include <ibase.h>
#include <vector>

namespace {

thread_local int t_segundos = 0;
thread_local PrazoConexaoBanco *t_prazo = nullptr;
std::atomic<int> g_tempoAjustado{0};

using Attach = ISC_STATUS (*)(ISC_STATUS *, short, const ISC_SCHAR *, isc_db_handle *, short,
                              const ISC_SCHAR *);

Attach RealAttach()
{
    static const Attach real = FuncaoClienteFirebird<Attach>("isc_attach_database");
    return real;
}

// Whether a version-1 parameter block names `etiqueta` (every item of that
// version is a tag, a length byte and the value).
bool TemItem(const ISC_SCHAR *dpb, short tamanho, unsigned char etiqueta)
{
    for (short i = 1; i + 1 < tamanho;) {
        if (static_cast<unsigned char>(dpb[i]) == etiqueta)
            return true;
        i += short(2 + static_cast<unsigned char>(dpb[i + 1]));
    }
    return false;
}

} // namespace

TempoConexaoFirebird::TempoConexaoFirebird(int segundos)
{
    t_segundos = segundos > 0 ? segundos : 0;
}

TempoConexaoFirebird::~TempoConexaoFirebird()
{
    t_segundos = 0;
}

int TempoConexaoFirebird::ConexoesAjustadas()
{
    return g_tempoAjustado.load();
}

int TempoLimiteConexaoBanco()
{
    bool ok = false;
    const int segundos = qEnvironmentVariableIntValue("DMS_TEMPO_CONEXAO_BANCO", &ok);
    return ok && segundos > 0 ? segundos : 10;
}

PrazoConexaoBanco::PrazoConexaoBanco()
    : m_anterior(t_prazo)
    , m_limite(TempoLimiteConexaoBanco())
    , m_fimMs(QDeadlineTimer::current().deadline() + 1000LL * m_limite)
{
    t_prazo = this;
}

PrazoConexaoBanco::~PrazoConexaoBanco()
{
    t_prazo = m_anterior;
}

long long PrazoConexaoBanco::MilissegundosRestantes() const
{
    return qMax(0LL, m_fimMs - QDeadlineTimer::current().deadline());
}

int PrazoConexaoBanco::SegundosRestantes() const
{
    return int(MilissegundosRestantes() / 1000);
}

int TempoConexaoBancoRestante()
{
    if (!t_prazo)
        return TempoLimiteConexaoBanco();
    // Rounded up: the engine counts whole seconds, and what is left is
    // always a little less than a whole number of them (the attempt began a
    // moment ago); rounded down, a server that never answers would be given
    // up a second before the limit the user was told. Never 0, which would
    // leave the engine's own three minutes.
    const long long restam = t_prazo->MilissegundosRestantes();
    return qMax(1, int((restam + 999) / 1000));
}

// The client library's entry, seen first by the Qt driver. Only an attach
// with a version-1 parameter block that names no time-out of its own, made
// while a TempoConexaoFirebird lives on this thread, is changed.
extern "C" ISC_STATUS ISC_EXPORT isc_attach_database(ISC_STATUS *status, short tamanhoNome,
                                                     const ISC_SCHAR *nome, isc_db_handle *banco,
                                                     short tamanhoDpb, const ISC_SCHAR *dpb)
{
    const Attach real = RealAttach();
    if (!real) {
        status[0] = isc_arg_gds;
        status[1] = isc_unavailable;
        status[2] = isc_arg_end;
        return status[1];
    }
    if (t_segundos <= 0 || !dpb || tamanhoDpb < 1 || dpb[0] != isc_dpb_version1
        || TemItem(dpb, tamanhoDpb, isc_dpb_connect_timeout) || tamanhoDpb > 32000)
        return real(status, tamanhoNome, nome, banco, tamanhoDpb, dpb);
    std::vector<ISC_SCHAR> novo(dpb, dpb + tamanhoDpb);
    novo.push_back(ISC_SCHAR(isc_dpb_connect_timeout));
    novo.push_back(4);
    // Integers of a parameter block are little-endian.
    for (int b = 0; b < 4; ++b)
        novo.push_back(ISC_SCHAR((t_segundos >> (8 * b)) & 0xff));
    ++g_tempoAjustado;
    return real(status, tamanhoNome, nome, banco, short(novo.size()), novo.data());
}
