#pragma once
// Ground of the stock posting tests: the incoming-invoice fixture's invoice
// (company 1, dealership 1, 1001 / '1' / 'E01' / 1, an entry of subtype 'N')
// on a private Firebird database with the session's connection module and
// its server twin, the general server module, and a parts server module
// whose failure file goes to a private folder. Transaciona runs a whole
// call; Transacao gives one whose phases the test runs one by one. The
// general server module is the process's (dmGeralServer) for the numbering.
#include "server/val_fixture.h"

#include "platform/rtl/DateTime.h"
#include "stock/TransacaoNota.h"
#include "stock/udmPecaServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

class EstoqueFirebird : public ValidacaoNotaFirebird
{
protected:
    void SetUp() override
    {
        ValidacaoNotaFirebird::SetUp();
        conexao->CriaServidor();
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2026, 3, 2));
        aplicacao.SetUsuario(7);
        // The general server module the postings draw their numbers from.
        geralAnterior = dmGeralServer;
        dmGeralServer = servidor.get();
        modulo = std::make_unique<TdmPecaServer>(nullptr);
        modulo->sPbPastaIntegraPecas = pasta.path();
        // Posted, as the consolidation leaves an invoice before (and after)
        // its posting: a cancellation or deletion of it moves the stock back.
        nota.Cabecalho["STATUS"] = Txt("F");
    }
    void TearDown() override
    {
        modulo.reset();
        dmGeralServer = geralAnterior;
        ValidacaoNotaFirebird::TearDown();
    }

    static constexpr const char *kDataHora = "02/03/2026 10:30:00";

    TArgumentosTransacaoNota Argumentos(const QString &acao = QStringLiteral("N"),
                                        double numero = NotaEntradaFixture::kNumero) const
    {
        TArgumentosTransacaoNota a;
        a.Conexao = conexao->SQLConnection;
        a.Empresa = 1;
        a.Revenda = 1;
        a.NumeroNotaFiscal = numero;
        a.SerieNotaFiscal = QStringLiteral("1");
        a.TipoTransacao = QStringLiteral("E01");
        a.Contador = 1;
        a.BancoDados = QStringLiteral("INTERBASE");
        a.Acao = acao;
        a.DataHoraOperacao = QString::fromLatin1(kDataHora);
        a.cbPfMensagem = const_cast<CallbackRoteirizado *>(&callback);
        a.Origem = QStringLiteral("null");
        a.AtualizaPertenceTerceiros = true;
        return a;
    }

    // The module's whole call with those arguments.
    int Transaciona(const TArgumentosTransacaoNota &a)
    {
        return modulo->TransacionaNota(a.Conexao, a.Empresa, a.Revenda, a.NumeroNotaFiscal,
                                       a.SerieNotaFiscal, a.TipoTransacao, a.Contador,
                                       a.BancoDados, a.Acao, a.DataHoraOperacao,
                                       a.cbPfMensagem, a.Origem, a.AtualizaPertenceTerceiros);
    }
    int Transaciona(const QString &acao = QStringLiteral("N")) { return Transaciona(Argumentos(acao)); }

    // A call of the test's own, its arguments checked (the operation time
    // converted) and no phase run.
    std::unique_ptr<TTransacaoNota> Transacao(const QString &acao = QStringLiteral("N"))
    {
        auto t = std::make_unique<TTransacaoNota>(*modulo, Argumentos(acao));
        t->ValidaArgumentos();
        return t;
    }
    // Phases 1 to 3 run.
    std::unique_ptr<TTransacaoNota> ComCabecalho(const QString &acao = QStringLiteral("N"))
    {
        auto t = Transacao(acao);
        t->Prepara();
        t->LeParametros();
        t->LeCabecalho();
        return t;
    }

    int Conta(const QString &sql) { return db.scalar(sql).toInt(); }

    // Whether FAT_MOVIMENTO_ITEM has this program's QTD_BAIXA_PEDIDO and
    // QTD_LIBERADA_PEDIDA: a database built with DMS_TEST_SEM_COLUNAS naming
    // them (support/TestDatabase.h), or one they were dropped from, has not.
    bool ColunasEstornoPedido()
    {
        return Conta(QStringLiteral("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = "
                                    "'FAT_MOVIMENTO_ITEM' and RDB$FIELD_NAME in ('QTD_BAIXA_PEDIDO', "
                                    "'QTD_LIBERADA_PEDIDA')"))
               == 2;
    }
    // Makes this test's database one without them, as a dealership's is
    // before db/upgrade/fat_movimento_item_estorno_pedido.sql ran. Call it
    // before the posting first reads the catalogue.
    void RemoveColunasEstornoPedido()
    {
        for (const char *coluna : {"QTD_BAIXA_PEDIDO", "QTD_LIBERADA_PEDIDA"})
            if (Conta(QStringLiteral("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = "
                                     "'FAT_MOVIMENTO_ITEM' and RDB$FIELD_NAME = '%1'")
                          .arg(QLatin1String(coluna)))
                > 0)
                db.exec(QStringLiteral("alter table FAT_MOVIMENTO_ITEM drop %1").arg(QLatin1String(coluna)));
    }
    QString CaminhoIntegraPecas() const { return pasta.filePath(QStringLiteral("integrapecas.txt")); }
    // The failure file's content; a null text when there is none.
    QString IntegraPecas() const
    {
        QFile f(CaminhoIntegraPecas());
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromLatin1(f.readAll());
    }

    QTemporaryDir pasta;
    std::unique_ptr<TdmPecaServer> modulo;

private:
    TdmGeralServer *geralAnterior = nullptr;
};
