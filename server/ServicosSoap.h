#pragma once
// The one start-up call that registers every SOAP service binding of this
// program (Human_Sms, FiStatus, FiVenda, uIKovraOssGM) with the SOAP layer.
// main() calls it before the main form is built; the tests call it (or a
// unit's own Registra... function) themselves. Each unit has an explicit
// registration function because this folder is a static library: an object
// that only registers itself would be dropped at link time. Settings:
// ConfiguracaoServicosSoap.h.
#include "server/ConfiguracaoServicosSoap.h"

void RegistraServicosSoap();
