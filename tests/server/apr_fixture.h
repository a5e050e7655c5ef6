#pragma once
// The general server module on a private Firebird database of company 1,
// dealership 1, for the tests of rights, approvals and user look-ups.
#include "servidor_apoio.h"

class AprServidor : public ServidorGeralFirebird<>
{
protected:
    void FuncaoUsuario(int usuario, int funcao)
    {
        db.exec(QStringLiteral("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (%1, %2)").arg(usuario).arg(funcao));
    }
};
