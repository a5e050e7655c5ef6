// The business checks of TdmGeral on a small dealership: the totals of an
// attendance's payments by card-terminal condition and card reference, the
// settlement through QR-code payment items, the storage lines still to be
// delivered, the warranty work-time check, the recon days and the discount bar.
#include "gen_fixture.h"

#include "platform/data/DBClient.h"
#include "platform/rtl/Exceptions.h"

#include <QTemporaryDir>

#include <tuple>

namespace {

// Tests TdmGeral's payment, storage, warranty, recon and discount checks against a seeded database
// whose dealership 1/1 has terminal credit condition 10, debit 11 and card reference 20.
// PagamentoB adds attendance payments (origin 'P') per contact, PagamentoO adds service-order
// payments (origin 'G') per order, and OrdemServico ties an order to a contact; ItemQR adds QR
// payment items whose status decides settlement. SetUp does not call Inicia, so each test seeds
// its rows first and starts afterwards; rows changed after that go through conexao->ExecutaDML.
// Consultas counts the statements the connection traces while a lambda runs, which lets tests
// prove a path answers without touching the database.
class PagVerificacoes : public GenInicio
{
protected:
    void SetUp() override
    {
        GenInicio::SetUp();
        aplicacao.SetDiretorioPrograma(pasta.path());
        // Dealership 1/1: terminal credit 10, debit 11; condition 20 is a card reference.
        db.exec("insert into GER_REVENDA (EMPRESA, REVENDA, USA_POSCONECT, CONDICAO_PAGCRE_POSCONECT, "
                "CONDICAO_PAGDEB_POSCONECT) values (1, 1, 'S', 10, 11)");
        db.exec("insert into FIN_REF_PAGTO_CARTAO (EMPRESA, REVENDA, CONDICAO) values (1, 1, 20)");
    }

    // An attendance payment row ('P') of contact c.
    void PagamentoB(int c, int condicao, double valor, int contador = 1, int dias = 0)
    {
        // The counter fills both ORDEM and CONTADOR, so rows of one contact stay distinct by
        // passing different counters.
        db.exec(QStringLiteral("insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, CONDICAO, NRO_DIAS, "
                               "ORDEM, CONTADOR, VALOR) values (1, 1, %1, 'P', %2, %3, %4, %4, %5)")
                    .arg(c).arg(condicao).arg(dias).arg(contador).arg(valor));
    }
    // A service-order payment row ('G').
    void PagamentoO(int os, const char *tipo, int condicao, double valor)
    {
        db.exec(QStringLiteral("insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, TIPO_SERVICO_OS, ORIGEM, "
                               "CONDICAO, NRO_DIAS, VALOR) values (1, 1, %1, '%2', 'G', %3, 0, %4)")
                    .arg(os).arg(QLatin1String(tipo)).arg(condicao).arg(valor));
    }
    void OrdemServico(int os, int contato)
    {
        db.exec(QStringLiteral("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) values (1, 1, %1, %2)")
                    .arg(os).arg(contato));
    }
    void ItemQR(int contato, int sequencia, int status)
    {
        db.exec(QStringLiteral("insert into FAT_PAGTO_QRKOVRA_ITEM (EMPRESA, REVENDA, CONTATO, SEQUENCIA, STATUS) "
                               "values (1, 1, %1, %2, %3)")
                    .arg(contato).arg(sequencia).arg(status));
    }

    // The statements run while f runs (the connection's trace).
    int Consultas(const std::function<void()> &f)
    {
        // The trace is on only around f, so the difference counts just f's statements.
        conexao->HabilitaMonitor(true);
        const auto antes = conexao->SQLMonitor1->TraceList().size();
        f();
        const auto depois = conexao->SQLMonitor1->TraceList().size();
        conexao->HabilitaMonitor(false);
        return int(depois - antes);
    }

    QTemporaryDir pasta;
};

} // namespace

TEST_F(PagVerificacoes, OutrosTiposDeAtendimentoRespondemSemConsulta)
{
    ASSERT_TRUE(Inicia());
    PagamentoB(7, 30, 40);
    // Type "B" does query, so the zero counts below show the other types are turned away before
    // any query.
    ASSERT_GT(Consultas([&] { geral->ValorCondicoesPosConnect(1, 1, 7, 0, "B", 0, ""); }), 0);
    // Only "B" and "O" are handled; the empty text, other letters, a lowercase "b" and "BO" all
    // fall outside.
    for (const char *tipo : {"", "X", "b", "BO"}) {
        SCOPED_TRACE(tipo);
        EXPECT_EQ(Consultas([&] {
                      EXPECT_EQ(geral->ValorCondicoesNaoSaoCondicoesConnect(1, 1, 7, tipo, ""), 0);
                      // Outside those types the first total is 0, the second returns the value
                      // passed in unchanged (123.45), and the completeness check is false.
                      EXPECT_EQ(geral->ValorCondicoesPosConnect(1, 1, 7, 123.45, tipo, 5, "C"), 123.45);
                      EXPECT_FALSE(geral->CondicoesPosConnectPagamentoCompleto(1, 1, 7, tipo, "C"));
                  }),
                  0);
    }
}

TEST_F(PagVerificacoes, TotaisDoAtendimentoPorCondicao)
{
    // Terminal credit and debit, a card reference and a plain condition.
    PagamentoB(7, 10, 100, 1);
    PagamentoB(7, 11, 50, 2);
    PagamentoB(7, 20, 30, 3);
    PagamentoB(7, 30, 40, 4);
    // Contact 8's 1000 never appears in either total, so both totals are limited to the contact
    // asked for.
    PagamentoB(8, 30, 1000, 1);  // another contact
    ASSERT_TRUE(Inicia());

    struct Caso
    {
        const char *ajuste;
        double naoConnect, connect;
    } casos[] = {
        {"", 40, 180},
        // The switch off: card references still count; terminal conditions count in neither total.
        {"update GER_REVENDA set USA_POSCONECT = 'N'", 40, 30},
        {"update GER_REVENDA set USA_POSCONECT = null", 40, 30},
        // A null terminal condition: no row passes the comparison of the first total.
        {"update GER_REVENDA set USA_POSCONECT = 'S', CONDICAO_PAGDEB_POSCONECT = null", 0, 130},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.ajuste);
        if (*caso.ajuste) {
            ASSERT_TRUE(conexao->ExecutaDML(QString::fromLatin1(caso.ajuste)));
        }
        EXPECT_DOUBLE_EQ(geral->ValorCondicoesNaoSaoCondicoesConnect(1, 1, 7, "B", ""), caso.naoConnect);
        // The 999 passed in never appears, so for "B" the total comes from the rows alone.
        EXPECT_DOUBLE_EQ(geral->ValorCondicoesPosConnect(1, 1, 7, 999, "B", 0, ""), caso.connect);
    }
    // A contact without rows gives 0 in both totals.
    EXPECT_EQ(geral->ValorCondicoesNaoSaoCondicoesConnect(1, 1, 99, "B", ""), 0);
    EXPECT_EQ(geral->ValorCondicoesPosConnect(1, 1, 99, 999, "B", 0, ""), 0);
}

TEST_F(PagVerificacoes, TotaisDaOrdemDeServico)
{
    // Contact 7 holds two orders: the first total covers both.
    OrdemServico(500, 7);
    OrdemServico(501, 7);
    OrdemServico(502, 8);
    PagamentoO(500, "C", 30, 25);
    PagamentoO(501, "C", 30, 5);
    PagamentoO(502, "C", 30, 700);
    PagamentoO(500, "C", 10, 70);
    PagamentoO(500, "I", 10, 9);
    PagamentoO(501, "C", 20, 3);
    ASSERT_TRUE(Inicia());

    // The first total adds condition 30 over all orders of contact 7: 25 + 5 = 30, without order
    // 502 of contact 8.
    EXPECT_DOUBLE_EQ(geral->ValorCondicoesNaoSaoCondicoesConnect(1, 1, 7, "O", ""), 30);
    // The second total reads the order given and its service kind.
    EXPECT_DOUBLE_EQ(geral->ValorCondicoesPosConnect(1, 1, 7, 0, "O", 500, "C"), 70);
    EXPECT_DOUBLE_EQ(geral->ValorCondicoesPosConnect(1, 1, 7, 0, "O", 500, "I"), 9);
    // Order 501 reaches 3 through the card reference 20, while its 5 in condition 30 is left out.
    EXPECT_DOUBLE_EQ(geral->ValorCondicoesPosConnect(1, 1, 7, 0, "O", 501, "C"), 3);
}

TEST_F(PagVerificacoes, ConsultaQueFalhaNaoViraValor)
{
    // Without the card-reference table every total query fails.
    db.exec("drop table FIN_REF_PAGTO_CARTAO");
    PagamentoB(7, 30, 40);
    ASSERT_TRUE(Inicia());
    for (const char *tipo : {"B", "O"}) {
        SCOPED_TRACE(tipo);
        // Failures reach the caller as rtl::Exception rather than a value of 0.
        EXPECT_THROW(geral->ValorCondicoesNaoSaoCondicoesConnect(1, 1, 7, tipo, ""), rtl::Exception);
        EXPECT_THROW(geral->ValorCondicoesPosConnect(1, 1, 7, 50, tipo, 1, "C"), rtl::Exception);
        // The completeness check does not throw; it answers false.
        EXPECT_FALSE(geral->CondicoesPosConnectPagamentoCompleto(1, 1, 7, tipo, "C"));
    }
    try {
        geral->ValorCondicoesNaoSaoCondicoesConnect(1, 1, 7, "B", "");
    } catch (const rtl::Exception &e) {
        // The message carries the database error, which names the missing table.
        EXPECT_TRUE(e.Message().contains("FIN_REF_PAGTO_CARTAO", Qt::CaseInsensitive)) << e.Message().toStdString();
    }
}

TEST_F(PagVerificacoes, PagamentoCompletoPeloStatusDoItemQR)
{
    // Attendance: contact 7 pays with the card reference (counter 3, 30 days).
    PagamentoB(7, 20, 30, 3, 30);
    PagamentoB(7, 40, 12, 4);  // a plain condition needs no QR payment
    // Service order 500 of contact 7, kind 'C', terminal credit.
    OrdemServico(500, 7);
    PagamentoO(500, "C", 10, 70);
    ASSERT_TRUE(Inicia());

    // Nothing settled yet: no title.
    EXPECT_FALSE(geral->CondicoesPosConnectPagamentoCompleto(1, 1, 7, "B", ""));
    // Qualifying payments without a linked title are not complete.
    EXPECT_FALSE(geral->CondicoesPosConnectPagamentoCompleto(1, 1, 7, "O", "C"));
    // Contacts and kinds without a qualifying payment are complete.
    EXPECT_TRUE(geral->CondicoesPosConnectPagamentoCompleto(1, 1, 8, "B", ""));
    EXPECT_TRUE(geral->CondicoesPosConnectPagamentoCompleto(1, 1, 7, "O", "I"));

    ASSERT_TRUE(conexao->ExecutaDML(
        "insert into FAT_MEIOSPAGAMENTO_TITULO (EMP_FORMPAG, REV_FORMPAG, CONTATO_FORMPAG, CONTADOR_FORMPAG, "
        "CONDICAO_FORMPAG, NRO_DIAS_FORMPAG, EMP_QRKOVRA, REV_QRKOVRA, CONTATO_QRKOVRA, SEQUENCIA_QRKOVRA) "
        "values (1, 1, 7, 3, 20, 30, 1, 1, 7, 1)"));
    ASSERT_TRUE(conexao->ExecutaDML(
        "insert into FAT_MEIOSPAGAMENTO_TITULO (EMP_FORMPAG_OS, REV_FORMPAG_OS, NRO_OS, TIPO_SERVICO_OS, "
        "CONDICAO_FORMPAG_OS, ORIGEM_OS, NRO_DIAS_FORMPAG_OS, EMP_QRKOVRA, REV_QRKOVRA, CONTATO_QRKOVRA, "
        "SEQUENCIA_QRKOVRA) values (1, 1, 500, 'C', 10, 'G', 0, 1, 1, 7, 2)"));
    // A title without its QR item is not settled.
    EXPECT_FALSE(geral->CondicoesPosConnectPagamentoCompleto(1, 1, 7, "B", ""));

    struct Caso
    {
        int status;
        bool completo;
    } casos[] = {{2, false}, {3, true}, {5, true}, {4, false}};
    bool primeiro = true;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.status);
        if (primeiro) {
            // The first case creates both items; later cases move every item to the new status
            // with one update.
            ItemQR(7, 1, caso.status);
            ItemQR(7, 2, caso.status);
            primeiro = false;
        } else {
            ASSERT_TRUE(conexao->ExecutaDML(QStringLiteral("update FAT_PAGTO_QRKOVRA_ITEM set STATUS = %1").arg(caso.status)));
        }
        EXPECT_EQ(geral->CondicoesPosConnectPagamentoCompleto(1, 1, 7, "B", ""), caso.completo);
        EXPECT_EQ(geral->CondicoesPosConnectPagamentoCompleto(1, 1, 7, "O", "C"), caso.completo);
    }
}

TEST_F(PagVerificacoes, ReferenciaDeCartaoETipoDeTransacao)
{
    db.exec("insert into FAT_MAPA_TIPO_TRANSACAO (EMPRESA, REVENDA, REVENDA_ORIGEM, TIPO_TRANSACAO_ORIGEM, "
            "TIPO_TRANSACAO_DESTINO) values (1, 2, 1, 'S''1', 'E21')");
    // Inicia runs before any query, as the checks read the database it opens.
    ASSERT_TRUE(Inicia());
    EXPECT_TRUE(geral->CondicaoReferenciaPagtoCartao(1, 1, 20));
    // Condition 10 has no card-reference row, and dealership 2 has none for condition 20.
    EXPECT_FALSE(geral->CondicaoReferenciaPagtoCartao(1, 1, 10));
    EXPECT_FALSE(geral->CondicaoReferenciaPagtoCartao(1, 2, 20));
    // Destination dealership 2 from origin 1; the quote in the code is doubled.
    EXPECT_EQ(geral->RetornaTipoTransacao(1, 1, 2, "S'1"), "E21");
    // Swapping the origin and destination dealerships finds no mapping and answers with an empty
    // text.
    EXPECT_EQ(geral->RetornaTipoTransacao(1, 2, 1, "S'1"), "");
}

TEST_F(PagVerificacoes, ArmazemListaOSaldoAEntregar)
{
    db.exec("insert into FAT_CLIENTE (CLIENTE) values (9)");
    db.exec("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, ARMAZENAGEM) values ('S21', 'S')");
    db.exec("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, ARMAZENAGEM) values ('S22', 'N')");
    const auto armazenagem = [&](int nota, const char *transacao, double qtde) {
        db.exec(QStringLiteral("insert into PEC_ARMAZENAGEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                               "TIPO_TRANSACAO, CONTADOR, ITEM_ESTOQUE, CLIENTE, DTA_VENDA, QTDE_VENDIDA) "
                               "values (1, 1, %1, 'U', '%2', 1, 55, 9, '2024-03-01', %3)")
                    .arg(nota).arg(QLatin1String(transacao)).arg(qtde));
    };
    // The key of a PEC_ARMAZENAGEM row (company, dealership, note, series 'U', transaction 'S21',
    // counter 1), pasted into the rows that deliver against it.
    const QString ref = QStringLiteral("1, 1, %1, 'U', 'S21', 1");
    armazenagem(100, "S21", 10);
    // Workshop item 2 below, in situation 'T', takes all 4, so this note drops out of the list.
    armazenagem(101, "S21", 4);   // fully delivered below
    // S22 has ARMAZENAGEM 'N', so this row is never listed.
    armazenagem(102, "S22", 6);   // transaction without storage
    // Nota 100: 3 at the counter, 2 on a billed invoice; an open invoice and
    // a workshop item in another situation do not deliver.
    db.exec("insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM, QUANTIDADE, "
            "EMPRESA_REFERENCIAL_ARMAZ, REVENDA_REFERENCIAL_ARMAZ, NOTA_FISCAL_REFERENCIAL_ARMAZ, "
            "SERIE_REFERENCIAL_ARMAZ, TRANSACAO_REFERENCIAL_ARMAZ, CONTADOR_REFERENCIAL_ARMAZ) values (1, 1, 1, 55, 1, 3, " +
            ref.arg(100) + ")");
    // Invoice 900 in status 'F' delivers its 2; invoice 901 in status 'A' delivers nothing.
    for (auto [nota, status, qtde] : {std::tuple{900, "F", 2.0}, {901, "A", 4.0}}) {
        db.exec(QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                               "TIPO_TRANSACAO, CONTADOR, STATUS) values (1, 1, %1, '1', 'S10', 1, '%2')")
                    .arg(nota).arg(QLatin1String(status)));
        db.exec(QStringLiteral("insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                               "TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, EMPRESA_REFERENCIAL_ARMAZ, "
                               "REVENDA_REFERENCIAL_ARMAZ, NOTA_FISCAL_REFERENCIAL_ARMAZ, SERIE_REFERENCIAL_ARMAZ, "
                               "TRANSACAO_REFERENCIAL_ARMAZ, CONTADOR_REFERENCIAL_ARMAZ) values (1, 1, %1, '1', 'S10', 1, 1, 55, %2, ")
                        .arg(nota)
                        .arg(qtde) +
                    ref.arg(100) + ")");
    }
    db.exec("insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, ITEM_ESTOQUE, QUANTIDADE, "
            "TIPO_LANCAMENTO, SITUACAO, EMPRESA_REFERENCIAL_ARMAZ, REVENDA_REFERENCIAL_ARMAZ, "
            "NOTA_FISCAL_REFERENCIAL_ARMAZ, SERIE_REFERENCIAL_ARMAZ, TRANSACAO_REFERENCIAL_ARMAZ, "
            "CONTADOR_REFERENCIAL_ARMAZ) values (1, 1, 1, 1, 55, 1, 1, 'A', " +
            ref.arg(100) + ")");
    db.exec("insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, ITEM_ESTOQUE, QUANTIDADE, "
            "TIPO_LANCAMENTO, SITUACAO, EMPRESA_REFERENCIAL_ARMAZ, REVENDA_REFERENCIAL_ARMAZ, "
            "NOTA_FISCAL_REFERENCIAL_ARMAZ, SERIE_REFERENCIAL_ARMAZ, TRANSACAO_REFERENCIAL_ARMAZ, "
            "CONTADOR_REFERENCIAL_ARMAZ) values (1, 1, 1, 2, 55, 4, 1, 'T', " +
            ref.arg(101) + ")");
    ASSERT_TRUE(Inicia());

    std::unique_ptr<TClientDataSet> cds;
    // VerificaArmazem returns the query text, which RetornaDataset runs.
    ASSERT_TRUE(conexao->RetornaDataset(cds, geral->VerificaArmazem(0, 55, "")));
    ASSERT_EQ(cds->RecordCount(), 1);
    EXPECT_EQ(cds->FieldByName("NUMERO_NOTA_FISCAL")->AsInteger(), 100);
    EXPECT_DOUBLE_EQ(cds->FieldByName("QUANTIDADE")->AsFloat(), 10);
    // Available 10 - 3 at the counter - 2 on the billed invoice = 5.
    EXPECT_DOUBLE_EQ(cds->FieldByName("QUANTIDADE_DISP")->AsFloat(), 5);

    // The session's dealership, not an argument, chooses the rows.
    aplicacao.SetRevenda(2);
    ASSERT_TRUE(conexao->RetornaDataset(cds, geral->VerificaArmazem(0, 55, "")));
    // With the session on dealership 2 the same call lists nothing.
    EXPECT_TRUE(cds->IsEmpty());
}

TEST_F(PagVerificacoes, TempoMinimoDoServicoEmGarantia)
{
    db.exec("insert into OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) values (1, 1, 'W', 'G')");
    db.exec("insert into OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) values (1, 1, 'K', 'C')");
    db.exec("insert into OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) values (1, 1, 'N', 'I')");
    // Minimum 80% of work for warranty services in dealership 1.
    db.exec("insert into OFI_PARAMETRO_CDT (EMPRESA, REVENDA, PERC_MIN_TRAB_OS_GAR) values (1, 1, 80)");
    // Order 1, service 1: 0.5 + 0.3 hours worked.
    db.exec("insert into OFI_CDT (EMPRESA, REVENDA, NRO_OS, SERVICO, HORA_REAL) values (1, 1, 1, 1, 0.5)");
    db.exec("insert into OFI_CDT (EMPRESA, REVENDA, NRO_OS, SERVICO, HORA_REAL) values (1, 1, 1, 1, 0.3)");
    ASSERT_TRUE(Inicia());

    // The expected failure text: percentages shown with two decimals and a comma, and the two
    // sentences joined by a space when no dialog is shown.
    const QString falta7999 = QStringLiteral(
        "Percentual mínimo de conclusão do serviço em garantia não foi atingido. "
        "Parametrizado [80,00] - Concluído [79,99].\r\nApontamento não pode ser encerrado.");
    struct Caso
    {
        const char *nome;
        int revenda, servico;
        double tpr, atual;
        const char *tipoServ, *marca;
        QString esperado;
    } casos[] = {
        {"concluído dentro da tolerância", 1, 2, 100, 79.9995, "W", "", ""},
        {"abaixo do mínimo", 1, 2, 100, 79.99, "W", "", falta7999},
        {"horas apontadas somam", 1, 1, 1, -0.0001, "W", "", falta7999},
        {"mínimo atingido", 1, 1, 1, 0, "W", "", ""},
        {"tipo C fora da SCA", 1, 2, 100, 10, "K", "VW", ""},
        {"tipo C na SCA", 1, 2, 100, 79.99, "K", "SCA", falta7999},
        {"serviço interno", 1, 2, 100, 10, "N", "SCA", ""},
        {"sem parâmetro", 2, 2, 100, 10, "W", "", ""},
        {"tempo padrão zero", 1, 2, 0, 10, "W", "", ""},
        {"tempo padrão negativo", 1, 2, -5, 10, "W", "", ""},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        aplicacao.SetMarca(QString::fromLatin1(caso.marca));
        if (caso.revenda == 2)
            db.exec("insert into OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) values (1, 2, 'W', 'G')");
        EXPECT_EQ(geral->VerificaTempoServicoGarantia(1, caso.revenda, 1, caso.servico, caso.tpr, caso.atual,
                                                      caso.tipoServ, false, "", ""),
                  caso.esperado);
    }
    // With the show flag false no case opens a dialog, even when it fails.
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST_F(PagVerificacoes, TempoMinimoMostraOAvisoComModelo)
{
    db.exec("insert into OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) values (1, 1, 'W', 'G')");
    db.exec("insert into OFI_PARAMETRO_CDT (EMPRESA, REVENDA, PERC_MIN_TRAB_OS_GAR) values (1, 1, 80)");
    ASSERT_TRUE(Inicia());
    dialogs->Enqueue(ui::mrOk);
    dialogs->Enqueue(ui::mrOk);
    // tpr 2 and atual 1 give 50%; the labor text with a quote passes through unchanged.
    geral->VerificaTempoServicoGarantia(1, 1, 1, 1, 2, 1, "W", true, "GOL 1.0", "TROCA'OLEO");
    geral->VerificaTempoServicoGarantia(1, 1, 1, 1, 2, 1, "W", true, "", "X");
    const QString msg = QStringLiteral(
        "Percentual mínimo de conclusão do serviço em garantia não foi atingido.\r\n"
        "Parametrizado [80,00] - Concluído [50,00].\r\nApontamento não pode ser encerrado.");
    ASSERT_EQ(dialogs->Calls().size(), 2u);
    // A non-empty model adds a model and labor line and a blank line before the message.
    EXPECT_EQ(dialogs->Calls()[0].text, "Modelo [GOL 1.0] Mão-de-obra [TROCA'OLEO]\r\n\r\n" + msg);
    EXPECT_EQ(dialogs->Calls()[0].type, ui::mtWarning);
    // An empty model leaves out the whole line, the labor text included.
    EXPECT_EQ(dialogs->Calls()[1].text, msg);
}

TEST_F(PagVerificacoes, DiasDaPecaRecondicionada)
{
    // Client 8 has 0 days of its own, so the parameter's 30 applies to it.
    db.exec("insert into FAT_CLIENTE (CLIENTE, DIASFAT_RECON) values (9, 15)");
    db.exec("insert into FAT_CLIENTE (CLIENTE, DIASFAT_RECON) values (8, 0)");
    db.exec("insert into PEC_PARAMETRO (EMPRESA, REVENDA, DIASFAT_RECON, DIASAVISO_RECON) values (1, 1, 30, 7)");
    // Counter attendance 40 holds a recon item, 41 none; order contact 60 one; Cummins order 70 one.
    db.exec("insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM, ITEM_RECON) values (1, 1, 40, 5, 1, 'S')");
    db.exec("insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM, ITEM_RECON) values (1, 1, 41, 5, 1, 'N')");
    db.exec("insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, ITEM_ESTOQUE, ITEM_RECON) values (1, 1, 3, 1, 60, 5, 'S')");
    db.exec("insert into CUM_PARTNET (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE_CUMMINS, ITEM_RECON) values (1, 1, 70, 5, 'S')");
    ASSERT_TRUE(Inicia());

    struct Caso
    {
        int revenda, cliente, contato;
        const char *tipo;
        int dias;
    } casos[] = {
        {1, 9, 41, "B", 999}, {1, 9, 40, "B", 15}, {1, 8, 40, "B", 30}, {1, 77, 40, "B", 30},
        {1, 9, 60, "O", 15},  {1, 9, 61, "O", 999}, {1, 9, 70, "P", 15}, {1, 9, 70, "C", 999},
        {1, 8, 41, "A", 7},   {1, 9, 41, "A", 15},  {1, 8, 41, "F", 30}, {2, 8, 41, "A", 0},
        {1, 8, 0, "Z", 30},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(caso.tipo).arg(caso.cliente).arg(caso.contato).toStdString());
        EXPECT_EQ(geral->VerificaRecon(1, caso.revenda, caso.cliente, caso.contato, caso.tipo), caso.dias);
    }
}

TEST_F(PagVerificacoes, ClienteBloqueadoEServicoConectado)
{
    db.exec("insert into FAT_CLIENTE (CLIENTE, BLOQUEADO_PARA_DESCONTO) values (9, 'S')");
    db.exec("insert into FAT_CLIENTE (CLIENTE, BLOQUEADO_PARA_DESCONTO) values (8, 'N')");
    db.exec("insert into VEI_PARAMETRO (EMPRESA, REVENDA, SN_UTILIZA_SERVICO_CONECTADO) values (1, 1, 'S')");
    db.exec("insert into VEI_PARAMETRO (EMPRESA, REVENDA) values (1, 2)");
    ASSERT_TRUE(Inicia());

    // Client 0 is answered false without any query.
    EXPECT_EQ(Consultas([&] { EXPECT_FALSE(geral->ValidaClienteBloqueadoParaDesconto(0)); }), 0);
    EXPECT_TRUE(geral->ValidaClienteBloqueadoParaDesconto(9));
    EXPECT_FALSE(geral->ValidaClienteBloqueadoParaDesconto(8));
    // A client without a FAT_CLIENTE row is not blocked.
    EXPECT_FALSE(geral->ValidaClienteBloqueadoParaDesconto(5));

    // One queued answer, as only the blocked client 9 shows the warning.
    dialogs->Enqueue(ui::mrOk);
    geral->ValidaClienteBloqueadoParaDescontoAviso(8);
    geral->ValidaClienteBloqueadoParaDescontoAviso(9);
    EXPECT_EQ(dialogs->Messages(),
              QStringList{QStringLiteral("Cliente Bloqueado Para Desconto!\r"
                                         "Faturamento > Manutenção de Clientes > Cadastro de Clientes, aba Crédito")});
    EXPECT_EQ(dialogs->Last().type, ui::mtWarning);

    struct Caso
    {
        const char *marca;
        int revenda;
        bool novo, esperado;
    } casos[] = {{"RENA", 1, true, true}, {"RENA", 1, false, false}, {"FIAT", 1, true, false}, {"RENA", 2, true, false},
                 {"RENA", 3, true, false}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.marca);
        aplicacao.SetMarca(QString::fromLatin1(caso.marca));
        EXPECT_EQ(geral->UtilizaServicoAutomatico(1, caso.revenda, caso.novo), caso.esperado);
    }
}
