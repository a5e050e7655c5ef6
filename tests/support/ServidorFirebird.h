// A private Firebird server for one test program: the road of several
// workstations on one database, tested without any system service.
//
// The server gets a root folder of its own (a copy of the engine's
// configuration, with RemoteServicePort on a free loopback port,
// RemoteBindAddress = 127.0.0.1, a security database of its own holding the
// SYSDBA password senha(), and a lock folder of its own) and runs as a child
// process (/usr/sbin/firebird, FIREBIRD and FIREBIRD_LOCK pointing at the
// root). It is started on first use and waited for until its port answers;
// it stops when the test program ends, also when a test fails, and dies with
// the test program if that one is killed (the child is bound to its parent).
//
//     ServidorFirebird &s = ServidorFirebird::Compartilhado();
//     TestDatabase db(s);                 // a copy served by it
//     db.databaseName();                  // "127.0.0.1/<porta>:<arquivo>"
//
// The binary can be changed with DMS_FIREBIRD_SERVIDOR, the engine's own
// configuration folder with DMS_FIREBIRD_RAIZ. A server that cannot be
// started throws std::runtime_error with the reason and its output.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <sys/types.h>

class ServidorFirebird
{
public:
    // The server of this test program, started on first call (one per
    // program: starting one takes a second or two).
    static ServidorFirebird &Compartilhado();

    ServidorFirebird();
    ~ServidorFirebird();
    ServidorFirebird(const ServidorFirebird &) = delete;
    ServidorFirebird &operator=(const ServidorFirebird &) = delete;

    int porta() const { return m_porta; }
    static QString usuario() { return QStringLiteral("SYSDBA"); }
    // The SYSDBA password of this server (not one the program has built in:
    // programs under test are told it through DMS_SENHA_FIREBIRD).
    static QString senha() { return QStringLiteral("servidor-de-teste"); }
    // What a client names to reach `arquivo` on this server.
    QString nomeRemoto(const QString &arquivo) const;
    bool ativo() const;

    // A loopback port on which nothing listens at the time of the call.
    static int portaLivre();

private:
    void preparaRaiz();
    void criaSeguranca();
    void inicia();
    void para();

    std::unique_ptr<QTemporaryDir> m_raiz;
    int m_porta = 0;
    pid_t m_pid = -1;
};
