#pragma once
// The ground of the loader and title-writer tests: the financial module with
// its steps within reach, and one small exit invoice that each test varies.
//
// Invoice: company 1, dealership 1, number 1001 series '1' transaction 'S01'
// (exit, subtype 'N'), FATOPERACAO 9, OPERACAO 300, client 500 (legal person,
// TIPO_COBRANCA null), department 4 ('O', workshop), CONTATO 70, issued
// 14/02/2025, TOT_NOTA_FISCAL 1000.00; FIN_PARAMETRO of the dealership, and
// the payment condition 10 ('F') with no installment days yet.
#include "finance/udmIntegracaoFinanceiraServer.h"
#include "fin_apoio.h"
#include "framework/BrevikUtilsLog.h"
#include "server/udmGeralServer.h"

#include <QTemporaryDir>

#include <memory>

// Opens the module's protected steps to the tests.
class ModuloTitulos : public TdmIntegracaoFinanceiraServer
{
public:
    using TdmIntegracaoFinanceiraServer::BuscaClienteCDC;
    using TdmIntegracaoFinanceiraServer::BuscaClienteLeasing;
    using TdmIntegracaoFinanceiraServer::BuscaGerarPrevisaoPagar;
    using TdmIntegracaoFinanceiraServer::BuscaTaxaCobranca;
    using TdmIntegracaoFinanceiraServer::BuscaTituloPrevisao;
    using TdmIntegracaoFinanceiraServer::CarregaCondicaoDias;
    using TdmIntegracaoFinanceiraServer::CarregaCondicaoDiasPolitica;
    using TdmIntegracaoFinanceiraServer::CarregaCondicoesNota;
    using TdmIntegracaoFinanceiraServer::CarregaInformacaoNota;
    using TdmIntegracaoFinanceiraServer::DiasAjusteVencimento;
    using TdmIntegracaoFinanceiraServer::EhDiaUtil;
    using TdmIntegracaoFinanceiraServer::GravaPortaria;
    using TdmIntegracaoFinanceiraServer::GravaTituloReceber;
    using TdmIntegracaoFinanceiraServer::MarcaContatoBasePCC;
    using TdmIntegracaoFinanceiraServer::MontaTextoVeiculo;
    using TdmIntegracaoFinanceiraServer::RateiaPCCTitulo;
    using TdmIntegracaoFinanceiraServer::VerificaOrigem;
    using TdmIntegracaoFinanceiraServer::VinculaPagamentoProposta;
};

// The process's general server module during a test: made once the session
// is open (it binds to the session's connection), the former one put back by
// Restaura.
struct GeralInstalado
{
    void Instala()
    {
        servidor = std::make_unique<TdmGeralServer>(nullptr);
        anterior = dmGeralServer;
        dmGeralServer = servidor.get();
    }
    void Restaura()
    {
        dmGeralServer = anterior;
        servidor.reset();
    }

    std::unique_ptr<TdmGeralServer> servidor;
    TdmGeralServer *anterior = nullptr;
};

class NotaFinanceira : public SessaoFinanceira
{
protected:
    void SetUp() override
    {
        SessaoFinanceira::SetUp();
        pastaAnterior = PastaLog();
        DefinePastaLog(pasta.path());
        db.load({
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO)"
            " values ('S01', 'S', 'N')",
            "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (500, 'OFICINA D''ÁVILA', 'J')",
            "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO)"
            " values (1, 1, 4, 'O')",
            "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
            " values (1, 10, 'F', 'A PRAZO')",
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL,"
            " SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, FATOPERACAO, OPERACAO, CLIENTE,"
            " DEPARTAMENTO, CONTATO, DTA_ENTRADA_SAIDA, DTA_DOCUMENTO, USUARIO, TOT_NOTA_FISCAL)"
            " values (1, 1, 1001, '1', 'S01', 1, 9, 300, 500, 4, 70, '2025-02-14', '2025-02-14',"
            " 3, 1000.00)",
        });
        modulo = std::make_unique<ModuloTitulos>();
    }
    void TearDown() override
    {
        modulo.reset();
        DefinePastaLog(pastaAnterior);
        SessaoFinanceira::TearDown();
    }

    // A FAT_OPERACAO_CONDICAO row of the invoice (operation 9).
    void Condicao(int contador, int condicao, double valor, const QString &extraColunas = QString(),
                  const QString &extraValores = QString())
    {
        db.exec(QStringLiteral("insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO,"
                               " CONTADOR, CONDICAO, VAL_OPERACAO_CONDICAO") +
                extraColunas + QStringLiteral(") values (1, 1, 9, ") + QString::number(contador) +
                QStringLiteral(", ") + QString::number(condicao) + QStringLiteral(", ") +
                QString::number(valor, 'f', 2) + extraValores + QStringLiteral(")"));
    }
    void Dias(int condicao, int dias, double percentual)
    {
        db.exec(QStringLiteral("insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS,"
                               " PERAMORTIZA) values (1, ") +
                QString::number(condicao) + QStringLiteral(", ") + QString::number(dias) +
                QStringLiteral(", ") + QString::number(percentual, 'f', 4) + QStringLiteral(")"));
    }

    // Header and conditions of the invoice, then the days of the first one.
    void Carrega(const QString &tipo = QString())
    {
        ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, tipo));
        ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 9, tipo));
        modulo->CarregaCondicaoDias(1);
    }

    QString Campo(TDataSet *ds, const char *nome) const
    {
        return ds->FieldByName(QString::fromLatin1(nome))->AsString().trimmed();
    }
    double Valor(TDataSet *ds, const char *nome) const
    {
        return ds->FieldByName(QString::fromLatin1(nome))->AsFloat();
    }

    QTemporaryDir pasta;
    QString pastaAnterior;
    std::unique_ptr<ModuloTitulos> modulo;
};
