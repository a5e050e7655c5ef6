#pragma once
// What the consolidation tests with the postings the general modules install
// share (postagens_*_test.cpp): the validation's invoice 1001 (status 'A',
// operation 77, financial operation 88) recorded on a private Firebird
// database, the stock, workshop and financial postings installed on the
// validation's server module, and the readings the tests compare.
#include "datamodules/PostagensNotaEntradaModulos.h"
#include "framework/BrevikUtilsREST.h"
#include "server/val_fixture.h"
#include "stock/udmPecaServer.h"
#include "support/PeerHTTPS.h"

#include "platform/rtl/DateTime.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Condition 10 is a term condition without installment days: the title
// generation refuses it.
inline const char *const kGeracao =
    "mtError#$#Condição de pagamento [10] sem dias de parcelamento: títulos não gerados.";
inline const char *const kErro2114 = "mtError#$#[Erro 2114] Erro na Chamada à Integração Financeira.";

// How a test's postings are made.
struct TMontagemPostagens
{
    // Made in SetUp, as the program makes them, once the connection exists:
    // the parts module's own data sets are bound to it. Otherwise made with
    // the fixture, before the connection.
    bool aposConexao = false;
    // The validation's server module stands as the process's general server
    // module, as TdmGeral makes it: the stock posting reads the database
    // date and draws numbers through it.
    bool geralDoProcesso = true;
};

class PostagensInstaladas : public ValidacaoNotaFirebird
{
protected:
    explicit PostagensInstaladas(TMontagemPostagens montagem = {})
        : m_montagem(montagem)
    {
        if (!m_montagem.aposConexao)
            postagens = std::make_shared<TPostagensNotaEntradaModulos>();
    }

    void SetUp() override
    {
        ValidacaoNotaFirebird::SetUp();
        conexao->CriaServidor();
        if (m_montagem.geralDoProcesso) {
            geralAnterior = dmGeralServer;
            dmGeralServer = servidor.get();
        }
        if (m_montagem.aposConexao)
            postagens = std::make_shared<TPostagensNotaEntradaModulos>();
        postagens->PecaServer()->sPbPastaIntegraPecas = pasta.path();
        servidor->SetPostagensNotaEntrada(postagens);
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2026, 3, 2));
        args.GravarDados = true;
        nota.Cabecalho["STATUS"] = Txt("A");
        nota.Cabecalho["OPERACAO"] = "77";
        nota.Cabecalho["FATOPERACAO"] = "88";
    }
    void TearDown() override
    {
        if (m_montagem.geralDoProcesso)
            dmGeralServer = geralAnterior;
        ValidacaoNotaFirebird::TearDown();
    }

    // A return of client 500's, entered on 02/03/2026 by user 7 in
    // department 4, of part of the sale of FATOPERACAO 900: the client, the
    // department, the finance parameters and the term condition 20 (one
    // installment of 30 days) with automatic return.
    void DevolucaoDoCliente()
    {
        nota.TipoTransacao["SUBTIPO_TRANSACAO"] = Txt("D");
        nota.TipoTransacao["CALCULA_PIS_COFINS"] = Txt("N");
        nota.Cabecalho["FATOPERACAO_ORIGINAL"] = "900";
        nota.Cabecalho["DEPARTAMENTO"] = "4";
        nota.Cabecalho["USUARIO"] = "7";
        nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt("2026-03-02");
        nota.Extras
            << "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (500, 'CLIENTE', 'F')"
            << "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 4, 'P')"
            << "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)"
            << "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO,"
               " DEVOLUCAO_AUTOMATICA) values (1, 20, 'F', 'A PRAZO', 'S')"
            << "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA)"
               " values (1, 20, 30, 100)";
    }

    // The sale the return of DevolucaoDoCliente gives back part of: NF 4711
    // (operation 9000, FATOPERACAO 900) of client 500 and its three
    // receivables of 100.00 under condition 20; and the return's own
    // condition 20 (operation 88) of `valor`.
    void VendaDevolvida(double valor)
    {
        nota.Extras
            << "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S51', 'S', 'N')"
            << "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
               " TIPO_TRANSACAO, CONTADOR, FATOPERACAO, OPERACAO, CLIENTE, STATUS)"
               " values (1, 1, 4711, '1', 'S51', 1, 900, 9000, 500, 'F')"
            << "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
               " TIPO_TRANSACAO, CONTADOR, ORDEM) values (1, 1, 4711, '1', 'S51', 1, 1)"
            << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
               " VAL_OPERACAO_CONDICAO) values (1, 1, 900, 1, 20, 300.00)"
            << "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO, STATUS,"
               " OPERACAO, CONDICAO) values (1, 1, 4711, '01', 500, 'CR', 100.00, 'EM', 9000, 20)"
            << "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO, STATUS,"
               " OPERACAO, CONDICAO) values (1, 1, 4711, '02', 500, 'CR', 100.00, 'EM', 9000, 20)"
            << "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO, STATUS,"
               " OPERACAO, CONDICAO) values (1, 1, 4711, '03', 500, 'CR', 100.00, 'EM', 9000, 20)"
            << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
               " VAL_OPERACAO_CONDICAO) values (1, 1, 88, 1, 20, " + QString::number(valor, 'f', 2) + ")";
    }

    // The messages of kind error the consolidation sent.
    QStringList Erros() const
    {
        QStringList e;
        for (const QString &m : callback.Recebidas)
            if (m.startsWith(QLatin1String("mtError")))
                e << m;
        return e;
    }
    QString Status()
    {
        return Coluna(QStringLiteral("select STATUS from FAT_MOVIMENTO_CAPA")).toString().trimmed();
    }
    double Valor(const char *sql) { return Coluna(QString::fromLatin1(sql)).toDouble(); }
    QString Texto(const char *sql) { return Coluna(QString::fromLatin1(sql)).toString().trimmed(); }
    // The rows of `sql`, each its columns trimmed and joined by '|'.
    QStringList Linhas(const QString &sql) { return LeLinhas(sql, true); }
    // The stock rows, every column, as text.
    QStringList Estoque()
    {
        return LeLinhas(QStringLiteral("select * from PEC_ITEM_REVENDA order by ITEM_ESTOQUE"), false);
    }

    // Every row of every table of the database, as text, each table's rows
    // sorted: what a refusal must leave as it found.
    QMap<QString, QStringList> Banco()
    {
        QMap<QString, QStringList> banco;
        for (const QString &tabela : LeLinhas(QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS"
                                                             " where coalesce(RDB$SYSTEM_FLAG, 0) = 0"
                                                             " and RDB$VIEW_BLR is null"),
                                              true)) {
            QStringList linhas = LeLinhas(QStringLiteral("select * from ") + tabela, false);
            linhas.sort();
            banco.insert(tabela, linhas);
        }
        return banco;
    }

    QTemporaryDir pasta;
    TdmGeralServer *geralAnterior = nullptr;
    std::shared_ptr<TPostagensNotaEntradaModulos> postagens;

private:
    QStringList LeLinhas(const QString &sql, bool apara)
    {
        QStringList linhas;
        QSqlQuery q(db.database());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        // Each record() call asks the engine again, one statement per
        // column: the columns are counted once, at the first row.
        int colunas = -1;
        while (q.next()) {
            if (colunas < 0)
                colunas = q.record().count();
            QStringList valores;
            for (int i = 0; i < colunas; ++i)
                valores << (apara ? q.value(i).toString().trimmed() : q.value(i).toString());
            linhas << valores.join(QLatin1Char('|'));
        }
        return linhas;
    }

    TMontagemPostagens m_montagem;
};

// The postings made once the connection exists, for user 5 ("joao"), with
// the pending-item arrival's trace going to a loopback web API that answers
// two token and log exchanges.
class PostagensComAPI : public PostagensInstaladas
{
protected:
    PostagensComAPI() : PostagensInstaladas({.aposConexao = true}) {}

    void SetUp() override
    {
        PostagensInstaladas::SetUp();
        aplicacao.SetUsuario(5);
        aplicacao.SetLoginUsuario(QStringLiteral("joao"));
        aplicacao.SetsPbSenhaUsuario(QStringLiteral("segredo"));
        net::TCustomIdHTTP::DefineCertificadosConfiaveis(PeerHTTPS::CertificadosConfiaveis());
        aplicacao.SetAPIKovraDMS(peer.Base());
    }
    void TearDown() override
    {
        net::TCustomIdHTTP::DefineCertificadosConfiaveis(QString());
        PostagensInstaladas::TearDown();
    }

    static TRespostaRoteiro Token()
    {
        return Resposta(200, R"({"access_token":"tk","expires_in":3600,"token_type":"bearer"})");
    }

    PeerHTTPS peer{{Token(), Resposta(200, ""), Token(), Resposta(200, "")}};
};
