#pragma once
// The one request routine of the DMS web API for the general modules: the
// server module's RequisicaoJSON (and through it GravaSisLogAsync and the
// credit analysis) and the client module's RequisicaoJSON both call it, so
// the trace, the authenticated road and the plain road behave alike.
//
// The trace goes through `Rastro` (MonitorAtivo asked once per call,
// RegistraMonitor for each line): the method and address, "Request: " and the
// body when there is one, "Response: " and the reply when it is not empty.
// The password and the token never reach it: only BrevikUtilsREST handles
// them.
//
// Authenticated road: the base is the session context's APIKovraDMS and must
// be an https address (checked before anything is read or sent); every
// occurrence of base + "/" is cut from the address and what remains is the
// path behind base + "/". The user's password comes from the session
// context; when the session has none it is read once from GER_USUARIO through
// `ConsultaValor` (a one-value query) and kept there.
//
// PMemoryRetorno (authenticated road only) receives a GET or POST reply in
// place of the returned text.
//
// Nothing is caught: an HTTP error, a refused connection, a time-out or a
// failed token request reach the caller, with the request lines traced and
// no "Response: " line.
#include "server/IOperacoesGeraisServer.h"

#include <QByteArray>
#include <QString>

#include <functional>

using TConsultaValor = std::function<QString(const QString &Comando)>;

QString RequisicaoJSONKovraDMS(IOperacoesGeraisServer &Rastro, const TConsultaValor &ConsultaValor,
                               const QString &PUrl, const QString &PTipo, const QString &PCorpo,
                               bool PAjustaCodificacao, bool PAutenticaKovraDMS,
                               QByteArray *PMemoryRetorno = nullptr);

// The path of an address on the authenticated road: every base + "/" removed
// (plain, case-sensitive replacement of all occurrences).
QString RecursoKovraDMS(const QString &Base, const QString &PUrl);
