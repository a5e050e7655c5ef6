// Offsetting of a returned amount against the invoiced and financed titles
// of the original invoice (kinds "F" and "N").
#include "finance/NotaFiscalDevolucao.h"

// Not carried yet: these kinds collect nothing, and a return run stays
// refused as a whole (IntegraNotaDevolucao), so nothing passes as returned.
void TNotaFiscalDevolucao::BuscaTitulosFatDupFinanADCR(int, TDBXCallback *) {}
