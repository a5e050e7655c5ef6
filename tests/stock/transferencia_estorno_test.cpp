// The reversal of a transfer between two dealerships, by whole calls of the
// module, each posted as the consolidation of its own dealership calls it.
//
// Dealership 1 (client code 801) sends 4 units of item 101 to dealership 2
// (client code 802): the exit 1001 / '1' / 'E01' / 1 (here of kind 'S',
// subtype 'T', OPERACAO 900) and the entry the billing leaves open at
// dealership 2, 1001 / '1' / 'E5T' / 1, whose transfer source is that exit.
// Item 101 holds 10 units worth 100.00 at dealership 1 and 3 worth 30.00 at
// dealership 2, where 1 more unit is in transit from another transfer.
//
// What is seen: the exit's reversal refused while its entry stands received,
// with nothing written anywhere; the exit reversed once the entry is, both
// dealerships back where they began; the exit's cancellation and its
// deletion alike take the entry not yet received with them.
#include "estoque_fixture.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

namespace estorno_transferencia {

const char *const kContadores[] = {"QTD_CONTABIL",  "VAL_ESTOQUE", "VAL_ESTOQUE_SEM_ICMSRET",
                                   "QTD_TRANSITO",  "QTD_PEDIDA",  "QTD_NEGOCIACAO",
                                   "QTD_ALOCADA",   "QTD_ORCADA",  "QTD_CONFERENCIA",
                                   "QTD_COMPROMETIDA"};

class EstornoTransferencia : public EstoqueFirebird
{
protected:
    void SetUp() override
    {
        EstoqueFirebird::SetUp();
        nota.Revenda["CLIENTE"] = "801";
        nota.TipoTransacao["TIPO"] = Txt("S");
        nota.TipoTransacao["SUBTIPO_TRANSACAO"] = Txt("T");
        nota.Cabecalho["CLIENTE"] = "802";
        nota.Cabecalho["OPERACAO"] = "900";
        nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt("2026-03-02 09:00:00");
        auto &l = nota.AdicionaItem(40, 101);
        l["QUANTIDADE"] = "4";
        l["VAL_CUSTO_MEDIO"] = "40";
        l["VAL_CUSTO_MEDIO_SEM_ICMSRET"] = "36";
        nota.Extras
            << "insert into GER_REVENDA (EMPRESA, REVENDA, CLIENTE) values (1, 2, 802)"
            << "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E5T', 'E', 'T')"
            << "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE, "
               "VAL_ESTOQUE_SEM_ICMSRET) values (1, 1, 101, 10, 100.00, 90.00)"
            << "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE, "
               "VAL_ESTOQUE_SEM_ICMSRET, QTD_TRANSITO) values (1, 2, 101, 3, 30.00, 27.00, 1)"
            << "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
               "TIPO_TRANSACAO, CONTADOR, STATUS, CONTATO, CLIENTE, DTA_ENTRADA_SAIDA, DTA_DOCUMENTO, OPERACAO, "
               "NF_ORIGINAL_TRANS, EMPRESA_ORIGINAL_TRANS, REVENDA_ORIGINAL_TRANS, OPERACAO_ORIGINAL_TRANS) "
               "values (1, 2, 1001, '1', 'E5T', 1, 'A', 0, 801, '2026-03-02 09:00:00', '2026-03-02', 901, "
               "1001, 1, 1, 900)"
            << "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
               "TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_TOTAL_NOTA_ITEM, VAL_CUSTO_MEDIO, "
               "VAL_CUSTO_MEDIO_SEM_ICMSRET, CALCULADO) values (1, 2, 1001, '1', 'E5T', 1, 1, 101, 4, 40, 40, "
               "36, 'N')";
        nota.Grava(db);
        inicio = Contadores();
    }

    // The call at the invoice's own dealership, its session's client code
    // that dealership's.
    int Chama(int revenda, const char *tipo, const char *acao)
    {
        aplicacao.SetRevenda(revenda);
        aplicacao.SetClienteRevenda(800 + revenda);
        TArgumentosTransacaoNota a = Argumentos(QLatin1String(acao));
        a.Revenda = revenda;
        a.TipoTransacao = QLatin1String(tipo);
        return Transaciona(a);
    }
    int Saida(const char *acao) { return Chama(1, "E01", acao); }
    int Entrada(const char *acao) { return Chama(2, "E5T", acao); }
    // The entry received: closed by its consolidation, then posted.
    int RecebeEntrada()
    {
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set STATUS = 'F' where REVENDA = 2"));
        return Entrada("N");
    }

    // Item 101's counters at both dealerships, "revenda: c1 c2 ..." each.
    std::string Contadores()
    {
        QStringList colunas;
        for (const char *c : kContadores)
            colunas << QStringLiteral("coalesce(%1, 0)").arg(QLatin1String(c));
        return Linhas(QStringLiteral("select REVENDA, %1 from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 101 "
                                     "order by REVENDA")
                          .arg(colunas.join(QStringLiteral(", "))));
    }
    double Contador(int revenda, const char *coluna)
    {
        return db.scalar(QStringLiteral("select %1 from PEC_ITEM_REVENDA where REVENDA = %2 and ITEM_ESTOQUE = 101")
                             .arg(QLatin1String(coluna))
                             .arg(revenda))
            .toDouble();
    }
    // STATUS and row count of the invoice 1001 of that type; "-" when gone.
    std::string Nota(int revenda, const char *tipo)
    {
        const QString onde = QStringLiteral(" where REVENDA = %1 and NUMERO_NOTA_FISCAL = 1001 and "
                                            "TIPO_TRANSACAO = '%2'")
                                 .arg(revenda)
                                 .arg(QLatin1String(tipo));
        const QVariant capa = db.scalar(QStringLiteral("select STATUS from FAT_MOVIMENTO_CAPA") + onde);
        const std::string itens = Linhas(QStringLiteral("select count(*) from FAT_MOVIMENTO_ITEM") + onde);
        return (capa.isValid() ? capa.toString().trimmed().toStdString() : std::string("-")) + "," + itens;
    }

    // Every row of every table of the database, each table's rows sorted.
    std::map<QString, QStringList> Banco()
    {
        std::map<QString, QStringList> banco;
        QSqlQuery tabelas(db.database());
        EXPECT_TRUE(tabelas.exec(QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS where "
                                                "coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null")));
        while (tabelas.next()) {
            const QString tabela = tabelas.value(0).toString().trimmed();
            QStringList linhas;
            QSqlQuery q(db.database());
            EXPECT_TRUE(q.exec(QStringLiteral("select * from ") + tabela)) << tabela.toStdString();
            const int colunas = q.record().count();
            while (q.next()) {
                QStringList v;
                for (int i = 0; i < colunas; ++i)
                    v << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
                linhas << v.join(QLatin1Char('|'));
            }
            linhas.sort();
            banco[tabela] = linhas;
        }
        return banco;
    }

    std::string inicio;

private:
    // The rows of a query, columns joined by blanks, rows by "; ".
    std::string Linhas(const QString &sql)
    {
        QSqlQuery q(db.database());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        QStringList linhas;
        const int colunas = q.record().count();
        while (q.next()) {
            QStringList v;
            for (int i = 0; i < colunas; ++i)
                v << QString::number(q.value(i).toDouble());
            linhas << v.join(QLatin1Char(' '));
        }
        return linhas.join(QStringLiteral("; ")).toStdString();
    }
};

const QString kRecusa = QStringLiteral("Nota fiscal 1001/1/E01/1: transferência já recebida pela revenda 2 na nota "
                                       "fiscal de entrada 1001/1/E5T/1; cancele ou exclua antes essa entrada.");

class EstornoTransferenciaAcao : public EstornoTransferencia, public testing::WithParamInterface<const char *>
{
};

class EstornoTransferenciaOrdem : public EstornoTransferencia,
                                  public testing::WithParamInterface<std::tuple<const char *, const char *>>
{
};

} // namespace estorno_transferencia

using namespace estorno_transferencia;

// Received, the goods are the destination's: reversing the exit would give
// them back to the sender as well. Refused with the entry named, and nothing
// written at either dealership.
TEST_P(EstornoTransferenciaAcao, SaidaRecebidaRecusadaSemNadaGravar)
{
    const char *acao = GetParam();
    ASSERT_EQ(Saida("N"), 0) << modulo->sPbMensagemErro.toStdString();
    ASSERT_EQ(RecebeEntrada(), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_EQ(Contadores(), "1 6 60 54 0 0 0 0 0 0 0; 2 7 70 63 1 0 0 0 0 0 0");
    const std::map<QString, QStringList> antes = Banco();

    EXPECT_EQ(Saida(acao), 3);
    EXPECT_EQ(modulo->sPbMensagemErro, kRecusa);
    EXPECT_TRUE(IntegraPecas().isNull());
    EXPECT_TRUE(Banco() == antes);
    EXPECT_EQ(Nota(1, "E01"), "F,1");
    EXPECT_EQ(Nota(2, "E5T"), "F,1");
}

// Once the entry is reversed the exit goes through: the goods went back into
// transit with the entry's reversal and leave it with the exit's.
TEST_P(EstornoTransferenciaOrdem, SaidaEstornadaDepoisDaEntradaVoltaAoInicio)
{
    const auto [acaoEntrada, acaoSaida] = GetParam();
    ASSERT_EQ(Saida("N"), 0) << modulo->sPbMensagemErro.toStdString();
    ASSERT_EQ(RecebeEntrada(), 0) << modulo->sPbMensagemErro.toStdString();

    ASSERT_EQ(Entrada(acaoEntrada), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_EQ(Contador(2, "QTD_CONTABIL"), 3);
    EXPECT_EQ(Contador(2, "QTD_TRANSITO"), 5);

    ASSERT_EQ(Saida(acaoSaida), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_EQ(modulo->sPbMensagemErro, QString());
    EXPECT_EQ(Contadores(), inicio);
    EXPECT_EQ(Nota(1, "E01"), *acaoSaida == 'C' ? "C,1" : "-,0");
    EXPECT_EQ(Nota(2, "E5T"), *acaoEntrada == 'C' ? "C,1" : "-,0");
}

// Not received yet: the exit's cancellation and its deletion both take the
// open entry with them, so none is left to bring the goods in twice.
TEST_P(EstornoTransferenciaAcao, SaidaEstornadaLevaAEntradaAberta)
{
    const char *acao = GetParam();
    ASSERT_EQ(Saida("N"), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_EQ(Contadores(), "1 6 60 54 0 0 0 0 0 0 0; 2 3 30 27 5 0 0 0 0 0 0");

    ASSERT_EQ(Saida(acao), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_EQ(Nota(2, "E5T"), "-,0");
    EXPECT_EQ(Nota(1, "E01"), *acao == 'C' ? "C,1" : "-,0");
    EXPECT_EQ(Contadores(), inicio);
}

INSTANTIATE_TEST_SUITE_P(Transferencia, EstornoTransferenciaAcao, testing::Values("C", "E"),
                         [](const testing::TestParamInfo<const char *> &i) { return std::string(i.param); });

INSTANTIATE_TEST_SUITE_P(Transferencia, EstornoTransferenciaOrdem,
                         testing::Combine(testing::Values("C", "E"), testing::Values("C", "E")),
                         [](const testing::TestParamInfo<std::tuple<const char *, const char *>> &i) {
                             return std::string("entrada") + std::get<0>(i.param) + "_saida" + std::get<1>(i.param);
                         });
