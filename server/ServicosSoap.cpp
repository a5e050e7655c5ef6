/*
 * Calls each of the four SOAP units' own registration functions in turn, one line per unit.
 */
#include "server/ServicosSoap.h"

#include "server/FiStatus.h"
#include "server/FiVenda.h"
#include "server/Human_Sms.h"
#include "server/uIKovraOssGM.h"

void RegistraServicosSoap()
{
    Human_Sms::RegistraHuman_Sms();
    FiStatus::RegistraFiStatus();
    FiVenda::RegistraFiVenda();
    uIKovraOssGM::RegistrauIKovraOssGM();
}
