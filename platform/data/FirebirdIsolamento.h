#pragma once
// Isolation of the transactions begun on a Firebird connection.
//
// The Qt driver starts every transaction with the engine's default parameters
// (snapshot). A transaction asked for as read committed must see what other
// connections commit while it is open, so the start of the transaction is
// given the parameters of the asked isolation: while an IsolamentoFirebird
// object lives on a thread, the next transaction the driver starts there gets
// them. The driver's own per-statement transactions are left as they are.
//
// This works by providing isc_start_transaction in the program, ahead of the
// client library's (the program exports it; see CMakeLists.txt). A program
// that does not export it keeps the driver's default.
#include "platform/data/DBTypes.h"

class IsolamentoFirebird
{
public:
    explicit IsolamentoFirebird(TDBXIsolation isolation);
    ~IsolamentoFirebird();
    IsolamentoFirebird(const IsolamentoFirebird &) = delete;
    IsolamentoFirebird &operator=(const IsolamentoFirebird &) = delete;

    // How many transactions were started with asked parameters (tests).
    static int TransacoesAjustadas();
};
