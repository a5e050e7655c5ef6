#pragma once
// What every step of the stock posting shares to run its statements and to
// reach the session: a literal text set as the command of one of the parts
// module's data sets and executed there, so that the text stays on the data
// set for the failure file ("integrapecas.txt"); a movement with its floor
// as its two statements in order; the session context and the general
// server module, which the process creates before any posting. A failing
// statement raises; the caller's failure frame handles it.
#include "framework/UAplicacao.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Exceptions.h"
#include "server/udmGeralServer.h"
#include "stock/MovimentoEstoque.h"

#include <QString>

inline void ExecutaComandoEstoque(TSQLDataSet *sds, const QString &comando)
{
    sds->Close();
    sds->SetCommandText(comando);
    sds->ExecSQL(true);
}

inline void ExecutaComandoEstoque(TSQLDataSet *sds, const movimento::TComandosPiso &comandos)
{
    ExecutaComandoEstoque(sds, comandos.Primeiro);
    ExecutaComandoEstoque(sds, comandos.Segundo);
}

inline TAplicacao &SessaoEstoque()
{
    if (!Aplicacao)
        throw rtl::Exception(QStringLiteral("Contexto da aplicação não criado."));
    return *Aplicacao;
}

inline TdmGeralServer &ModuloGeralEstoque()
{
    if (!dmGeralServer)
        throw rtl::Exception(QStringLiteral("Módulo geral do servidor não criado."));
    return *dmGeralServer;
}
