/*
 * Replaces the Firebird client's statement entry points with counting pass-throughs. Each one
 * looks up the library's own entry once, raises a process-wide counter only for the outermost call
 * on the calling thread, and hands every argument on unchanged. It returns the library's status as
 * it is. ContagemFirebird reads the two counters.
 */
#include "ContaComandosFirebird.h"

#include "platform/data/FirebirdCliente.h"

#include <ibase.h>

#include <atomic>

namespace {

// Process-wide totals raised with relaxed increments, because no other data is published through
// them and only the totals are read.
std::atomic<long> g_preparados{0};
std::atomic<long> g_executados{0};

// The library may call one entry from another: count the outer call only.
thread_local int t_profundidade = 0;

// Scope guard around one forwarded call. For example, an outer execute that reaches prepare takes
// the depth from 0 to 1, which is counted. The inner call takes it from 1 to 2, which is skipped.
// Both destructors bring it back to 0.
struct Contando
{
    explicit Contando(std::atomic<long> &contador)
    {
        if (t_profundidade++ == 0)
            contador.fetch_add(1, std::memory_order_relaxed);
    }
    ~Contando() { --t_profundidade; }
};

template <class F>
F Real(const char *nome)
{
    return FuncaoClienteFirebird<F>(nome);
}

} // namespace

TContagemFirebird ContagemFirebird()
{
    // The two loads are separate, so while statements run on other threads the pair is not one
    // joint snapshot.
    return {g_preparados.load(), g_executados.load()};
}

extern "C" {

ISC_STATUS ISC_EXPORT isc_dsql_prepare(ISC_STATUS *status, isc_tr_handle *tr, isc_stmt_handle *stmt,
                                       unsigned short tamanho, const ISC_SCHAR *sql, unsigned short dialeto,
                                       XSQLDA *da)
{
    using F = decltype(&isc_dsql_prepare);
    // Function-local static: the lookup runs once, on the first call, and C++ makes that first
    // initialisation thread-safe. The counting guard is built only after it.
    static const F real = Real<F>("isc_dsql_prepare");
    Contando c(g_preparados);
    return real(status, tr, stmt, tamanho, sql, dialeto, da);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS *status, isc_tr_handle *tr, isc_stmt_handle *stmt,
                                       unsigned short versao, const XSQLDA *da)
{
    using F = decltype(&isc_dsql_execute);
    static const F real = Real<F>("isc_dsql_execute");
    Contando c(g_executados);
    return real(status, tr, stmt, versao, da);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute2(ISC_STATUS *status, isc_tr_handle *tr, isc_stmt_handle *stmt,
                                        unsigned short versao, const XSQLDA *entrada, const XSQLDA *saida)
{
    using F = decltype(&isc_dsql_execute2);
    static const F real = Real<F>("isc_dsql_execute2");
    Contando c(g_executados);
    return real(status, tr, stmt, versao, entrada, saida);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute_immediate(ISC_STATUS *status, isc_db_handle *db, isc_tr_handle *tr,
                                                 unsigned short tamanho, const ISC_SCHAR *sql,
                                                 unsigned short dialeto, const XSQLDA *da)
{
    using F = decltype(&isc_dsql_execute_immediate);
    static const F real = Real<F>("isc_dsql_execute_immediate");
    Contando c(g_executados);
    return real(status, db, tr, tamanho, sql, dialeto, da);
}

} // extern "C"
