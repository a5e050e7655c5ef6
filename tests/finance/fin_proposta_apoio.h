#pragma once
// The ground of the vehicle-proposal tests: a session on 02/03/2026 with the
// sale transaction 'S01' (exit, subtype 'N'), the buyer 700, department 4
// ('V') and the dealership's FIN_PARAMETRO, the log written to a private
// folder, the general server module of the process and the financial module.
#include "fin_titulos_apoio.h"
#include "server/udmGeralServer.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class PropostaFinanceira : public SessaoFinanceira
{
protected:
    // Opens the session with the common rows, then `cadastros`, before the
    // modules are made.
    void IniciaProposta(const QStringList &cadastros)
    {
        SessaoFinanceira::SetUp();
        pastaAnterior = PastaLog();
        DefinePastaLog(pasta.path());
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2026, 3, 2));
        const QStringList comuns{
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S01', 'S', 'N')",
            "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (700, 'COMPRADOR', 'F')",
            "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 4, 'V')",
            "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)",
        };
        db.load(comuns + cadastros);
        geral = std::make_unique<TdmGeralServer>(nullptr);
        dmGeralServer = geral.get();
        modulo = std::make_unique<ModuloTitulos>();
    }
    void TearDown() override
    {
        modulo.reset();
        dmGeralServer = nullptr;
        geral.reset();
        DefinePastaLog(pastaAnterior);
        SessaoFinanceira::TearDown();
    }

    QTemporaryDir pasta;
    QString pastaAnterior;
    std::unique_ptr<TdmGeralServer> geral;
    std::unique_ptr<ModuloTitulos> modulo;
};
