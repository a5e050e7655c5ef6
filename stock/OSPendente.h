#pragma once
// What the pending-part passes of the invoice stock transaction
// (TTransacaoNota, TransacaoNotaPassadasPendentes.cpp) and the pending-item
// arrival (TdmPecaServer::AtualizaItemPendente,
// udmPecaServerChegadaPendente.cpp) decide and read alike, in one place:
// when two quantities are the same, where a request's requested part is read
// from, and whether the OS a pending workshop request waits on is closed.
#include <QString>

#include <cmath>

class TSQLDataSet;

namespace pendentes {

// Quantities closer than this are the same quantity.
inline constexpr double kTolerancia = 0.002;
inline bool Iguais(double A, double B)
{
    return std::fabs(A - B) <= kTolerancia;
}
// A above B by more than the tolerance.
inline bool Maior(double A, double B)
{
    return A - B > kTolerancia;
}

// "   from OFI_PECA_SOLICITADA OPS" with its request (OSO) and attendance
// (OAT), for the requested part of launch `lancamento` of request
// `solicitacao` of contact `contato`: the FROM and WHERE of the reads of a
// request's requested and allocated quantities. The texts are numbers the
// caller checked.
QString DeSolicitada(const QString &empresa, const QString &revenda, const QString &contato, int solicitacao,
                     int lancamento);

// The requests (OFI_PECA_PENDENTE OPP) of one order and item in the order the
// arrival serves them, oldest contact first: the join of each one's contact,
// to follow "   from OFI_PECA_PENDENTE OPP", and the ordering, to follow the
// WHERE.
QString JuncaoContatoPendente();
QString OrdemDeChegada();

// The state columns that hold a digit code ("2") compare as numbers; empty,
// null or no digit counts 0.
int Codigo(const QString &Texto);

// Whether OS `os` of company `empresa` and dealership `revenda` is closed
// (its SITUACAO_OS past 1); when it is not and `confereServico`, whether the
// service of request `solicitacao` of contact `contato` is: the state column
// of its kind (E external, I internal, R revision, G warranty, and C the PMS
// when the session's `marca` is "SCA") past 1. The rows are read on `sds`;
// the texts are numbers the caller checked.
bool OSFechada(TSQLDataSet *sds, const QString &empresa, const QString &revenda, const QString &contato, int os,
               int solicitacao, const QString &marca, bool confereServico = true);

} // namespace pendentes
