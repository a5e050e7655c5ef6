#include "platform/data/FirebirdIsolamento.h"
#include "platform/data/FirebirdCliente.h"
#include <atomic>
#include <cstdarg>
#include <ibase.h>
#include <vector>

namespace {

thread_local const char *t_tpb = nullptr;
thread_local long t_tpbLength = 0;
std::atomic<int> g_isolamentoAjustado{0};

const char kReadCommitted[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                               isc_tpb_rec_version, isc_tpb_wait};
const char kSnapshot[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait};
const char kSerializable[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_consistency, isc_tpb_wait};

// The transaction existence block of isc_start_multiple: one per database.
struct Teb
{
    isc_db_handle *database;
    int tpbLength;
    const char *tpb;
};

using StartMultiple = ISC_STATUS (*)(ISC_STATUS *, isc_tr_handle *, short, void *);

StartMultiple RealStartMultiple()
{
    static const StartMultiple real = FuncaoClienteFirebird<StartMultiple>("isc_start_multiple");
    return real;
}

} // namespace

IsolamentoFirebird::IsolamentoFirebird(TDBXIsolation isolation)
{
    switch (isolation) {
    case ReadCommitted:
    case DirtyRead:  // the engine has no dirty read
        t_tpb = kReadCommitted;
        t_tpbLength = sizeof kReadCommitted;
        break;
    case RepeatableRead:
    case Snapshot:
        t_tpb = kSnapshot;
        t_tpbLength = sizeof kSnapshot;
        break;
    case Serializable:
        t_tpb = kSerializable;
        t_tpbLength = sizeof kSerializable;
        break;
    }
}

IsolamentoFirebird::~IsolamentoFirebird()
{
    t_tpb = nullptr;
    t_tpbLength = 0;
}

int IsolamentoFirebird::TransacoesAjustadas()
{
    return g_isolamentoAjustado.load();
}

// The client library's entry, seen first by the Qt driver. Only a start for
// one database without parameters of its own, asked while an
// IsolamentoFirebird lives, is changed; everything else passes unchanged.
extern "C" ISC_STATUS ISC_EXPORT_VARARG isc_start_transaction(ISC_STATUS *status, isc_tr_handle *transaction,
                                                              short count, ...)
{
    std::vector<Teb> blocks(size_t(count > 0 ? count : 0));
    va_list args;
    // The last named parameter is the client library's `short`; GCC and
    // clang read the variable arguments from the registers and the stack
    // whatever its type, which clang's -Wvarargs does not know.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
    va_start(args, count);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    for (Teb &b : blocks) {
        b.database = va_arg(args, isc_db_handle *);
        b.tpbLength = va_arg(args, int);
        b.tpb = va_arg(args, const char *);
    }
    va_end(args);
    if (t_tpb && blocks.size() == 1 && (blocks[0].tpbLength == 0 || !blocks[0].tpb)) {
        blocks[0].tpb = t_tpb;
        blocks[0].tpbLength = int(t_tpbLength);
        t_tpb = nullptr;  // the next start only
        t_tpbLength = 0;
        ++g_isolamentoAjustado;
    }
    const StartMultiple real = RealStartMultiple();
    if (!real) {
        status[0] = isc_arg_gds;
        status[1] = isc_unavailable;
        status[2] = isc_arg_end;
        return status[1];
    }
    return real(status, transaction, count, blocks.data());
}
