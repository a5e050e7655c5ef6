#pragma once
// Whether the OS a pending workshop request waits on is closed, decided in
// one place for the two passes that ask it: the pending-part passes of the
// invoice stock transaction (TTransacaoNota, TransacaoNotaPendentes.cpp) and
// the pending-item arrival (TdmPecaServer::AtualizaItemPendente).
#include <QString>

class TSQLDataSet;

namespace pendentes {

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
