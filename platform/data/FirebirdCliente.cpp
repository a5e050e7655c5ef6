/*
 * Finds a Firebird client function in an already loaded libfbclient, otherwise the next definition
 * after the program's own.
 */
#include "platform/data/FirebirdCliente.h"

#include <dlfcn.h>

void *FuncaoClienteFirebird(const char *nome)
{
    void *lib = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!lib)
        lib = dlopen("libfbclient.so", RTLD_NOW | RTLD_NOLOAD);
    void *sym = lib ? dlsym(lib, nome) : nullptr;
    if (!sym)
        sym = dlsym(RTLD_NEXT, nome);
    return sym;
}
