// Stand-ins for two steps of the session context whose units are not in the
// program yet: the parameter cache (emptied while the context is constructed)
// and the federated-authentication settings (loaded by VersaoBDValida).
//
// The cache starts empty anyway, so emptying it here changes nothing; the
// settings keep their defaults (no federated authentication). Remove this file
// when the units that define these two methods are added: the linker then
// reports the duplicate definitions.
#include "framework/UAplicacao.h"

void TAplicacao::RelerParametros_GERProjeto() {}

void TAplicacao::CarregaAutenticacaoFederada() {}
