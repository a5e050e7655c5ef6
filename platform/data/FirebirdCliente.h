#pragma once
// Functions of the Firebird client library that the Qt driver loaded.
//
// The driver plug-in loads the client library privately, so its functions
// are looked up in that library (already loaded, never loaded here); when it
// is not found by name, the next definition after the program's own is used.
// Null when the function is nowhere (no Firebird driver in the process).

// The client library's `nome` as a function of type F.
void *FuncaoClienteFirebird(const char *nome);

template <class F>
F FuncaoClienteFirebird(const char *nome)
{
    return reinterpret_cast<F>(FuncaoClienteFirebird(nome));
}
