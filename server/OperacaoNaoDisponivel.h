#pragma once
// The refusal of a server operation whose business routine is not written
// yet: every such operation raises rtl::Exception
// "Operação <nome> não disponível nesta versão." through this one routine,
// so callers see which operation they reached and nothing is reported as
// done. Used by the general server operations (IOperacoesGeraisServer.h) and
// the general-functions server routines (udmFuncoesGeraisServer.h).
[[noreturn]] void OperacaoNaoDisponivel(const char *nome);
