#pragma once
// An environment variable set for the scope of a test, and put back as it
// was (unset when it was unset) when the scope ends.
#include <QByteArray>
#include <QtGlobal>

struct VariavelLocal
{
    VariavelLocal(const char *nome, const QByteArray &valor)
        : nome(nome), tinha(qEnvironmentVariableIsSet(nome)), anterior(qgetenv(nome))
    {
        qputenv(nome, valor);
    }
    ~VariavelLocal()
    {
        if (tinha)
            qputenv(nome, anterior);
        else
            qunsetenv(nome);
    }
    VariavelLocal(const VariavelLocal &) = delete;
    VariavelLocal &operator=(const VariavelLocal &) = delete;
    const char *nome;
    bool tinha;
    QByteArray anterior;
};
