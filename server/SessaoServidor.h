#pragma once
// The session the server's modules run for: its company, dealership, user and
// database, or 0 (an empty name) before the application object exists.
#include "framework/UAplicacao.h"

#include <QString>

inline int EmpresaSessao() { return Aplicacao ? Aplicacao->Empresa() : 0; }
inline int RevendaSessao() { return Aplicacao ? Aplicacao->Revenda() : 0; }
inline int UsuarioSessao() { return Aplicacao ? Aplicacao->Usuario() : 0; }
inline QString BancoSessao() { return Aplicacao ? Aplicacao->BancoDados() : QString(); }
