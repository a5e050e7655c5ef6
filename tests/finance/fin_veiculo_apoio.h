#pragma once
// The ground of the vehicle tests of the financial integration: the session
// with its log written to a private folder, the rows every one of them
// stands on and the financial module a test makes.
#include "fin_titulos_apoio.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class SessaoVeiculo : public SessaoFinanceira
{
protected:
    void SetUp() override
    {
        SessaoFinanceira::SetUp();
        pastaAnterior = PastaLog();
        DefinePastaLog(pasta.path());
    }
    void TearDown() override
    {
        if (conexao->EmTransacao())
            conexao->RollbackTransacao();
        modulo.reset();
        DefinePastaLog(pastaAnterior);
        SessaoFinanceira::TearDown();
    }

    // The entry 'E01' and exit 'S01' transactions, the manufacturer 800, the
    // buyer 900, department 4 ('V'), the dealership's FIN_PARAMETRO and the
    // term condition 10.
    static QStringList Cadastros()
    {
        return {
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E01', 'E', 'N')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S01', 'S', 'N')",
            "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (800, 'MONTADORA', 'J')",
            "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (900, 'COMPRADOR', 'F')",
            "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 4, 'V')",
            "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
            " values (1, 10, 'F', 'A PRAZO')",
        };
    }

    QTemporaryDir pasta;
    QString pastaAnterior;
    std::unique_ptr<TdmIntegracaoFinanceiraServer> modulo;
};
