// The transfer of a new vehicle's purchase payable by commercial policy when
// the vehicle is sold: the condition of the days in stock, the old payable
// kept in FIN_TITULO_ORIGEM and replaced by the condition's installments, and
// the messages to the users of function 286 about the payables that are no
// longer open.
//
// Dealership 1/1. New vehicle 55 (type 4: days by policy 5) bought from
// supplier 800 on entry 1001 (FATOPERACAO 88, OPERACAO 77, entry and document
// 20/02/2026); its payables of operation 77: '01' 1000.00 origin 40, bank
// null, open, and '02' paid. Sold on exit 2001 (FATOPERACAO 95) on 02/03/2026,
// the processing date: 10 days in stock. Policy 5: 0 to 90 days, condition
// 300 (30 and 60 days, 50 % each); origin 40. Users 21 and 22 hold function
// 286. The clock stands at 02/03/2026 10:00:00.
#include "fin_veiculo_apoio.h"
#include "platform/rtl/Clock.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Exposes the two protected steps of the policy transfer through using declarations so that tests
// can call them without a full integration run. It adds no state, so the downcast in Politica()
// reads the same object.
class ModuloPolitica : public ModuloTitulos
{
public:
    using TdmIntegracaoFinanceiraServer::BuscaCondicaoPolitica;
    using TdmIntegracaoFinanceiraServer::TransfereTituloPolitica;
};

// The body expected in every message to function 286. It names payable 1001-02, the paid one
// ('PT'), whose issue and booking dates can't change because its status is not EM.
const QString kAviso = QString::fromUtf8(
    "O título a pagar: <1001-02> do fornecedor: <800> não pode ser alterado a data de emissão e data "
    "contábil, por estar com a situação diferente de EM-Emitida.");

// Fixture for one vehicle sale under a commercial policy. It holds a fixed clock so that the
// message times and the slept time can be checked exactly.
class PoliticaComercial : public SessaoVeiculo
{
protected:
    void SetUp() override
    {
        SessaoVeiculo::SetUp();
        // From the entry on 20/02/2026 to this date is 8 days left in February 2026 plus 2 in
        // March, which gives the 10 days in stock that fall in policy 5's range of 0 to 90.
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2026, 3, 2));
        // User 23 holds function 285, not 286, so it must get no message. Condition 10 (30 days,
        // 100 %) pays the sale's own receivable.
        db.load(Cadastros() + QStringList{
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
            " values (1, 300, 'F', 'POLITICA')",
            "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA) values (1, 300, 30, 50)",
            "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA) values (1, 300, 60, 50)",
            "insert into VEI_TIPO_COMERCIALIZACAO (EMPRESA, TIPO_COMERCIALIZACAO, TIPO_DIAS_VENCIMENTO,"
            " POLITICA_COMERCIALIZACAO) values (1, 4, 'P', 5)",
            "insert into FIN_POLITICA_DIAS (EMPRESA, REVENDA, POLITICA_COMERCIALIZACAO, DIAS_INICIO, DIAS_FIM,"
            " CONDICAO_PAGAMENTO) values (1, 1, 5, 0, 90, 300)",
            "insert into FIN_POLITICA_ORIGEM (EMPRESA, REVENDA, ORIGEM, POLITICA_COMERCIALIZACAO) values (1, 1, 40, 5)",
            "insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (21, 286)",
            "insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (22, 286)",
            "insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (23, 285)",
            // The sale.
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
            " TIPO_TRANSACAO, CONTADOR, FATOPERACAO, OPERACAO, CLIENTE, DEPARTAMENTO, DTA_ENTRADA_SAIDA,"
            " DTA_DOCUMENTO, USUARIO, TOT_NOTA_FISCAL)"
            " values (1, 1, 2001, '1', 'S01', 1, 95, 78, 900, 4, '2026-03-02', '2026-03-02', 3, 90000.00)",
            "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
            " VAL_OPERACAO_CONDICAO) values (1, 1, 95, 1, 10, 90000.00)",
            "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA) values (1, 10, 30, 100)",
            "insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
            " TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO) values (1, 1, 2001, '1', 'S01', 1, 1, 55)",
        });
        // The purchase is written before its payables. Compra also deletes any earlier purchase,
        // so it can be called again for another dealership.
        Compra(1);
        // The open payable that the policy should replace. '02' below is paid, so it stays as it
        // is.
        Titulo(1, "01", 77, "EM", 40);
        Titulo(1, "02", 77, "PT", 40);
        // Created only after the data is loaded. Politica() relies on this object being a
        // ModuloPolitica.
        modulo = std::make_unique<ModuloPolitica>();
    }

    // The purchase of vehicle 55 by the dealership (operation 77 there).
    void Compra(int revenda)
    {
        // Both deletes let a test run Compra a second time with another dealership without a
        // duplicate purchase or vehicle.
        db.exec("delete from FAT_MOVIMENTO_CAPA where FATOPERACAO = 88");
        db.exec("delete from VEI_VEICULO");
        db.exec(QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL,"
                               " SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, FATOPERACAO, OPERACAO, CLIENTE,"
                               " DEPARTAMENTO, DTA_ENTRADA_SAIDA, DTA_DOCUMENTO, USUARIO, TOT_NOTA_FISCAL)"
                               " values (1, %1, 1001, '1', 'E01', 1, 88, 77, 800, 4, '2026-02-20', '2026-02-20',"
                               " 3, 1000.00)")
                    .arg(revenda));
        // The vehicle's entry keys point at purchase 1001 of the given dealership.
        // Commercialization type 4 leads to policy 5.
        db.exec(QStringLiteral("insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, NOVO_USADO,"
                               " TIPO_COMERCIALIZACAO, EMPRESA_NFENTRADA, REVENDA_NFENTRADA,"
                               " NUMERO_NOTA_NFENTRADA, SERIE_NOTA_NFENTRADA, TIPO_TRANSACAO_NFENTRADA,"
                               " CONTADOR_NFENTRADA) values (1, 55, 'CHASSI55', 'N', 4, 1, %1, 1001, '1',"
                               " 'E01', 1)")
                    .arg(revenda));
    }
    // A payable 1001 of supplier 800, 1000.00, issued and booked 20/02/2026.
    void Titulo(int revenda, const char *duplicata, int operacao, const char *status, int origem)
    {
        // Every payable is 1000.00 and due on 22/03/2026, with bank and PREVISAO left unset. The
        // doubled quote stores the history as COMPRA D'ÁVILA.
        db.exec(QStringLiteral("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                               " STATUS, OPERACAO, VAL_TITULO, ORIGEM, DTA_EMISSAO, DTA_CONTABIL,"
                               " DTA_VENCIMENTO, PAGAR_RECEBER, AUTORIZACAO, USUARIO, DEPARTAMENTO, FATOPERACAO,"
                               " HISTORICO, TIPO_COBRANCA, BASE_PCC) values (1, ") +
                QString::number(revenda) + QStringLiteral(", 1001, '") + QString::fromLatin1(duplicata) +
                QStringLiteral("', 800, 'CP', '") + QString::fromLatin1(status) + QStringLiteral("', ") +
                QString::number(operacao) + QStringLiteral(", 1000.00, ") + QString::number(origem) +
                QStringLiteral(", '2026-02-20', '2026-02-20', '2026-03-22', 'P', 'S', 7, 4, 88,"
                               " 'COMPRA D''ÁVILA', 'S', 0)"));
    }

    // The sale through IntegraFinanceiro as the consolidation calls it, in a
    // transaction this test opens and commits (or rolls back on false). A
    // vehicle sale also runs the bonus titles, which may still refuse: that
    // one refusal alone does not count against the run here.
    bool IntegraVenda()
    {
        // The transaction wraps the whole integration, so a refusal anywhere rolls back titles,
        // archive rows and messages together.
        EXPECT_TRUE(conexao->IniciaTransacao());
        // Counts the failures before the run, so that only the ones this run adds are compared.
        const int falhas = modulo->FalhasRegistradas();
        // Runs posting mode "N" for FATOPERACAO 95 on dealership 1. The callback gathers the run's
        // messages into mensagens.
        bool ok = modulo->IntegraFinanceiro(Compartilhada(), 1, 1, 95, "INTERBASE", "S", "N",
                                            "02/03/2026 00:00:00", &callback, -1, QString(), QString(), -1);
        const QString bonus =
            QString::fromUtf8("mtError#$#Integração financeira ainda não disponível para os títulos de bônus.");
        // Failure is excused only when the bonus refusal appears and exactly one new failure was
        // recorded. Any second failure keeps ok false.
        if (!ok && mensagens.contains(bonus) && modulo->FalhasRegistradas() - falhas == 1)
            ok = true;
        // Commits on success so that later queries see the result, and rolls back otherwise.
        if (ok)
            EXPECT_TRUE(conexao->ComitaTransacao());
        else
            EXPECT_TRUE(conexao->RollbackTransacao());
        return ok;
    }
    // "<REVENDA>/<DUPLICATA> <STATUS> <VAL_TITULO> <DTA_VENCIMENTO>" of the payables to 800.
    QStringList Pagar()
    {
        // The cast prints values with two decimals, as 500.00. Rows are ordered by dealership and
        // then by duplicata.
        return Linhas("select REVENDA || '/' || DUPLICATA || ' ' || STATUS || ' ' || cast(VAL_TITULO as varchar(20))"
                      " || ' ' || DTA_VENCIMENTO from FIN_TITULO where CLIENTE = 800 and TIPO = 'CP'"
                      " order by REVENDA, DUPLICATA");
    }
    ModuloPolitica *Politica() { return static_cast<ModuloPolitica *>(modulo.get()); }

    // Stands still at 10:00:00 and moves only when code sleeps, which is why the message times can
    // be checked exactly.
    std::shared_ptr<rtl::FixedClock> relogio =
        std::make_shared<rtl::FixedClock>(rtl::EncodeDateTime(2026, 3, 2, 10, 0, 0, 0));
    // Declared after relogio, so the clock already exists when it is installed. The clock is
    // installed for the fixture's whole life.
    rtl::ScopedClock relogioDoTeste{relogio};
};

TEST_F(PoliticaComercial, VendaTransfereOTituloPelaCondicaoDaPolitica)
{
    ASSERT_TRUE(IntegraVenda()) << mensagens.join('|').toStdString();
    // '01' is gone. Condition 300 splits its 1000.00 into 500.00 and 500.00, due 30 and 60 days
    // after 02/03/2026, that is 01/04 and 01/05. They are numbered after the highest duplicata,
    // '02'.
    EXPECT_EQ(Pagar(), QStringList({"1/02 PT 1000.00 2026-03-22", "1/03 EM 500.00 2026-04-01",
                                    "1/04 EM 500.00 2026-05-01"}));
    // Both new installments copy the old payable's purchase fields and dates. They differ in
    // PREVISAO 'N', a null bank and a last-change date equal to the processing date.
    EXPECT_EQ(Linhas("select distinct FATOPERACAO || ' ' || TIPO_COBRANCA || ' ' || AUTORIZACAO || ' ' ||"
                     " TITULO || ' ' || OPERACAO || ' ' || DEPARTAMENTO || ' ' || USUARIO || ' ' ||"
                     " DTA_EMISSAO || ' ' || DTA_CONTABIL || ' ' || PAGAR_RECEBER || ' ' || PREVISAO || ' ' ||"
                     " ORIGEM || ' ' || coalesce(BANCO, -1) || ' ' || cast(BASE_PCC as varchar(20)) || ' ' ||"
                     " DTA_ULTIMA_ALTERACAO || ' ' || HISTORICO from FIN_TITULO"
                     " where CLIENTE = 800 and DUPLICATA in ('03', '04')"),
              QStringList({QString::fromUtf8("88 S S 1001 77 4 7 2026-02-20 2026-02-20 P N 40 -1 0.00 2026-03-02"
                                             " COMPRA D'ÁVILA")}));
    // The replaced '01' is kept whole, with its old due date and status EM.
    EXPECT_EQ(Linhas("select EMPRESA || ' ' || REVENDA || ' ' || TITULO || ' ' || DUPLICATA || ' ' || CLIENTE"
                     " || ' ' || TIPO || ' ' || TIPO_COBRANCA || ' ' || DEPARTAMENTO || ' ' ||"
                     " coalesce(BANCO, -1) || ' ' || USUARIO || ' ' || OPERACAO || ' ' || ORIGEM || ' ' ||"
                     " DTA_EMISSAO || ' ' || DTA_VENCIMENTO || ' ' || DTA_CONTABIL || ' ' ||"
                     " cast(VAL_TITULO as varchar(20)) || ' ' || PAGAR_RECEBER || ' ' || AUTORIZACAO || ' ' ||"
                     " STATUS || ' ' || FATOPERACAO || ' ' || USUARIO_PREVISAO || ' ' || HISTORICO"
                     " from FIN_TITULO_ORIGEM"),
              QStringList({QString::fromUtf8("1 1 1001 01 800 CP S 4 -1 7 77 40 2026-02-20 2026-03-22 2026-02-20"
                                             " 1000.00 P N EM 88 7 COMPRA D'ÁVILA")}));
    // One message per holder of function 286, sent from user 0. They are one second apart because
    // the clock advances only by sleeps.
    EXPECT_EQ(Linhas("select USUARIO_ORIGEM || ' ' || USUARIO_DESTINO || ' ' || DTA_MENSAGEM || ' ' || SITUACAO"
                     " || ' ' || ASSUNTO from GER_MENSAGEM order by USUARIO_DESTINO"),
              QStringList({QString::fromUtf8("0 21 2026-03-02 10:00:00.0000 N AVISO DE TRANSF. TÍTULO A PAGAR"),
                           QString::fromUtf8("0 22 2026-03-02 10:00:01.0000 N AVISO DE TRANSF. TÍTULO A PAGAR")}));
    EXPECT_EQ(Linhas("select distinct MENSAGEM from GER_MENSAGEM"), QStringList({kAviso}));
    // Two sleeps of 1000 ms in all, which matches the one-second gap between the message times.
    EXPECT_EQ(relogio->SleptMilliseconds(), 2000);
}

TEST_F(PoliticaComercial, ParcelasArredondadasEAUltimaComOResto)
{
    db.load({"delete from FAT_CONDICAO_DIAS where CONDICAO = 300",
             "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA) values (1, 300, 30, 33.33)",
             "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA) values (1, 300, 60, 33.33)",
             "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA) values (1, 300, 90, 33.33)"});
    // Set by hand because no integration run sets it before the steps are called directly.
    modulo->DataAtual = rtl::EncodeDate(2026, 3, 2);
    // 10 days falls in the 0 to 90 range of policy 5 on dealership 1.
    ASSERT_TRUE(Politica()->BuscaCondicaoPolitica(1, 1, 10, 5));
    EXPECT_EQ(modulo->iPvCondicaoPolitica, 300);
    Politica()->TransfereTituloPolitica(1, 1, 77, 5);
    EXPECT_FALSE(modulo->Erro);
    // Filtering on 'EM' leaves out the paid '02'. The replaced '01' is no longer in FIN_TITULO.
    EXPECT_EQ(Linhas("select cast(VAL_TITULO as varchar(20)) from FIN_TITULO where CLIENTE = 800 and STATUS = 'EM'"
                     " order by DUPLICATA"),
              QStringList({"333.30", "333.30", "333.40"}));
}

TEST_F(PoliticaComercial, NadaTransferido)
{
    struct Caso
    {
        const char *nome;
        QStringList preparo;
        QStringList pagar;
        int mensagens;
    };
    const QStringList intocados{"1/01 EM 1000.00 2026-03-22", "1/02 PT 1000.00 2026-03-22"};
    // Two messages go out in every case where the 10 days fall in the range, even when no payable
    // moves. The 30 to 90 range finds no condition and sends none.
    const Caso casos[] = {
        {"dois títulos em aberto da política",
         {"insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS, OPERACAO,"
          " VAL_TITULO, ORIGEM, DTA_VENCIMENTO) values (1, 1, 1001, '05', 800, 'CP', 'EM', 77, 10.00, 40,"
          " '2026-03-22')"},
         QStringList(intocados) << "1/05 EM 10.00 2026-03-22",
         2},
        {"faixa de 30 a 90 dias", {"update FIN_POLITICA_DIAS set DIAS_INICIO = 30"}, intocados, 0},
        {"condição sem parcelas", {"delete from FAT_CONDICAO_DIAS where CONDICAO = 300"}, intocados, 2},
        {"origem fora da política", {"update FIN_POLITICA_ORIGEM set ORIGEM = 41"}, intocados, 2},
    };
    for (const Caso &c : casos) {
        // Tags each failure with the case name, because all cases share one loop.
        SCOPED_TRACE(c.nome);
        db.load(c.preparo);
        // Cleared so the failure text shows only this case's run.
        mensagens.clear();
        EXPECT_TRUE(IntegraVenda()) << mensagens.join('|').toStdString();
        EXPECT_EQ(Pagar(), c.pagar);
        // No case archives a payable, because none was replaced.
        EXPECT_EQ(Linhas("select count(*) from FIN_TITULO_ORIGEM"), QStringList({"0"}));
        EXPECT_EQ(Linhas("select count(*) from GER_MENSAGEM"), QStringList({QString::number(c.mensagens)}));
        // Back to the fixture: the sale's receivables go too, or the next
        // case would post the same sale again (refused).
        db.load({"delete from FIN_TITULO where DUPLICATA = '05'", "delete from GER_MENSAGEM",
                 "delete from FIN_TITULO where TIPO = 'CR' and FATOPERACAO = 95", "delete from GER_PORTARIA",
                 "update FIN_POLITICA_DIAS set DIAS_INICIO = 0", "update FIN_POLITICA_ORIGEM set ORIGEM = 40",
                 "delete from FAT_CONDICAO_DIAS where CONDICAO = 300",
                 "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA)"
                 " values (1, 300, 30, 50)",
                 "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA)"
                 " values (1, 300, 60, 50)"});
    }
}

// Only the payables of the dealership that bought the vehicle are transferred, even though the
// sale is at dealership 1.
TEST_F(PoliticaComercial, CompraDeOutraRevendaTransfereOTituloDela)
{
    // Bought by dealership 2 (its operation 77); dealership 1's own operation
    // 77 holds an unrelated open payable of origin 40.
    Compra(2);
    // Moves the purchase's '01' and '02' to dealership 2 and gives that dealership origin 40 under
    // policy 5.
    db.load({"update FIN_TITULO set REVENDA = 2",
             "insert into FIN_POLITICA_ORIGEM (EMPRESA, REVENDA, ORIGEM, POLITICA_COMERCIALIZACAO)"
             " values (1, 2, 40, 5)"});
    // Written after the update so that it stays on dealership 1 and must come out untouched.
    Titulo(1, "07", 77, "EM", 40);
    ASSERT_TRUE(IntegraVenda()) << mensagens.join('|').toStdString();
    // The new installments are numbered after dealership 2's '02', with the same split and due
    // dates as on dealership 1.
    EXPECT_EQ(Pagar(), QStringList({"1/07 EM 1000.00 2026-03-22", "2/02 PT 1000.00 2026-03-22",
                                    "2/03 EM 500.00 2026-04-01", "2/04 EM 500.00 2026-05-01"}));
    EXPECT_EQ(Linhas("select REVENDA || '/' || DUPLICATA from FIN_TITULO_ORIGEM"), QStringList({"2/01"}));
}

// A failed insert of one new installment must undo the whole transfer.
TEST_F(PoliticaComercial, ParcelaQueNaoEntraDesfazTudo)
{
    // Another operation's 1001 '03' to 800 takes the first new installment.
    Titulo(1, "03", 60, "EM", 41);
    EXPECT_FALSE(IntegraVenda());
    EXPECT_TRUE(modulo->Erro);
    // After the rollback, '01' is still open, and no archive row or message is left.
    EXPECT_EQ(Pagar(), QStringList({"1/01 EM 1000.00 2026-03-22", "1/02 PT 1000.00 2026-03-22",
                                    "1/03 EM 1000.00 2026-03-22"}));
    EXPECT_EQ(Linhas("select count(*) from FIN_TITULO_ORIGEM"), QStringList({"0"}));
    EXPECT_EQ(Linhas("select count(*) from GER_MENSAGEM"), QStringList({"0"}));
}

// Checks that both range ends are inclusive and that a lookup which finds nothing keeps the
// previous condition.
TEST_F(PoliticaComercial, FaixaDeDias)
{
    struct Caso
    {
        int dias;
        bool achou;
    };
    // A second range, 91 to 120, with condition 301, directly after the fixture's 0 to 90.
    db.exec("insert into FIN_POLITICA_DIAS (EMPRESA, REVENDA, POLITICA_COMERCIALIZACAO, DIAS_INICIO, DIAS_FIM,"
            " CONDICAO_PAGAMENTO) values (1, 1, 5, 91, 120, 301)");
    for (const Caso &c : {Caso{0, true}, Caso{90, true}, Caso{91, true}, Caso{121, false}}) {
        SCOPED_TRACE(c.dias);
        // A value of 7 that matches no condition, which shows whether a lookup that fails leaves
        // the condition unchanged.
        modulo->iPvCondicaoPolitica = 7;
        EXPECT_EQ(Politica()->BuscaCondicaoPolitica(1, 1, c.dias, 5), c.achou);
        // Examples: 90 days gives 300, 91 gives 301, and 121 is beyond 120, so the lookup fails
        // and 7 stays.
        EXPECT_EQ(modulo->iPvCondicaoPolitica, !c.achou ? 7 : c.dias <= 90 ? 300 : 301);
    }
    // Finds nothing for dealership 2 or policy 6, since the ranges exist only for dealership 1 and
    // policy 5.
    EXPECT_FALSE(Politica()->BuscaCondicaoPolitica(1, 2, 10, 5));
    EXPECT_FALSE(Politica()->BuscaCondicaoPolitica(1, 1, 10, 6));
}

} // namespace
