#pragma once
// Memory of the process: the resident set and giving freed heap back (the
// connection module calls them around opening a database).

#include <QtGlobal>

// Resident set of the process in KiB (from /proc); 0 when it cannot be read.
qint64 MemoriaUsadaKB();
// Gives freed heap memory back to the system (malloc_trim), ignoring errors.
// Runs no pending events.
void LiberaMemoria();
