#pragma once
// What every step of the stock posting shares to run its statements and to
// reach the session: a literal text set as the command of one of the parts
// module's data sets and executed there, so that the text stays on the data
// set for the failure file ("integrapecas.txt"); a movement with its floor
// as its two statements in order; a data set closed on every way out; a
// column's text and its first letter as the steps compare them; the session
// context, the connection module and the general server module, which the
// process creates before any posting. A failing statement raises; the
// caller's failure frame handles it.
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Exceptions.h"
#include "server/udmGeralServer.h"
#include "stock/MovimentoEstoque.h"

#include <QChar>
#include <QString>

// The rows the statement changed.
inline int ExecutaComandoEstoque(TSQLDataSet *sds, const QString &comando)
{
    sds->Close();
    sds->SetCommandText(comando);
    return sds->ExecSQL(true);
}

inline void ExecutaComandoEstoque(TSQLDataSet *sds, const movimento::TComandosPiso &comandos)
{
    ExecutaComandoEstoque(sds, comandos.Primeiro);
    ExecutaComandoEstoque(sds, comandos.Segundo);
}

// Closes the data set on every way out, the failing open included.
struct TFechaAoSair
{
    TSQLDataSet *sds;
    ~TFechaAoSair() { sds->Close(); }
};

// A column of the current row as text: CHAR columns may come back padded
// with blanks, so the text is trimmed; a null reads as "".
inline QString Texto(TDataSet *ds, const char *campo)
{
    return ds->FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
}

// The first letter of a code column ("E", "S", "N"): blanks around the text
// do not count; an empty or blank text gives ' '.
inline QChar PrimeiraLetra(const QString &texto)
{
    const QString t = texto.trimmed();
    return t.isEmpty() ? QLatin1Char(' ') : t.at(0);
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

inline TdmConexao &ConexaoEstoque()
{
    if (!dmConexao)
        throw rtl::Exception(QStringLiteral("Módulo de conexão não criado."));
    return *dmConexao;
}
