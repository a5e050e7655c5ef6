// The receivable title writer, called as the title generation calls it after
// the loaders: invoice 1001 of client 500 (fin_titulos_apoio.h), TIPO_COBRANCA
// null, issued 14/02/2025, CONTATO 70, TOT_NOTA_FISCAL 1000.00, department 'O'.
#include "fin_titulos_apoio.h"
#include "platform/rtl/Conversions.h"
#include "server/udmGeralServer.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

using rtl::EncodeDate;

// Fixture that configures the module for a receivable run: invoice number as title ('S'), today
// 20/02/2025, and the current condition treated as the last one, so it takes any remainder of the
// shared taxes.
class TituloReceber : public NotaFinanceira
{
protected:
    void SetUp() override
    {
        NotaFinanceira::SetUp();
        modulo->NotaFiscalFatura = QLatin1Char('S');
        // DataAtual is what DTA_ULTIMA_ALTERACAO receives, so 2025-02-20 is expected there rather
        // than the issue date.
        modulo->DataAtual = EncodeDate(2025, 2, 20);
        // With this set, the run's condition is the last one; the two-condition case clears it for
        // the first condition so the remainder lands on the second.
        modulo->bPvUltimaCondicaoReceber = true;
    }

    // 'F' condition 10 of 1000.00 (or `valor`) in 30/30 %, 60/30 %, 90/40 %.
    void CondicaoPrazo(double valor = 1000.00)
    {
        // The three percentages sum to 100, so 1000.00 splits 300.00, 300.00, 400.00, and from
        // issue 14/02/2025 the days give 16/03, 15/04 and 15/05.
        Condicao(1, 10, valor);
        Dias(10, 30, 30);
        Dias(10, 60, 30);
        Dias(10, 90, 40);
    }

    // What the generation does for a term ('F') condition: the installment
    // counters, then the writer once per installment day.
    void GeraPrazo(double valor = 0)
    {
        // ValorTotal and ParcelasProcessadasCR restart per condition, but ParcelasProcessadas does
        // not: it keeps counting across conditions and must be preset or cleared by Limpa.
        modulo->ValorTotal = 0;
        modulo->ParcelasProcessadasCR = 0;
        TClientDataSet *dias = modulo->cdsCondicaoDias;
        for (dias->First(); !dias->Eof(); dias->Next()) {
            ++modulo->ParcelasProcessadas;
            ++modulo->ParcelasProcessadasCR;
            // A valor of 0 lets the writer take each installment's amount from the condition; a
            // non-zero value, as in the "valor informado" case, becomes the title amount.
            modulo->GravaTituloReceber(1, 1, 9, "INTERBASE", valor, &callback);
        }
    }

    // One column per title, in installment order.
    QStringList Coluna(const QString &expressao, const QString &onde = "1 = 1")
    {
        QStringList valores;
        QSqlQuery q(db.database());
        // The where text is pasted in unescaped, so callers pass literal SQL; ordering by title
        // then duplicate keeps rows in installment order.
        q.exec("select " + expressao + " from FIN_TITULO where " + onde +
               " order by TITULO, DUPLICATA");
        while (q.next())
            valores << (q.value(0).isNull() ? "null" : q.value(0).toString().trimmed());
        return valores;
    }
    // Casting to varchar keeps the stored scale and ISO dates, so 300 reads "300.00" and dates
    // read like "2025-03-16".
    QStringList Valores(const QString &coluna) { return Coluna("cast(" + coluna + " as varchar(20))"); }

    void Limpa()
    {
        // Only titles, release rows and condition rows go; the client, invoice and parameter rows
        // stay for the next scenario.
        db.load({"delete from FIN_TITULO", "delete from GER_PORTARIA", "delete from FAT_OPERACAO_CONDICAO",
                 "delete from FAT_CONDICAO_DIAS"});
        modulo->ParcelasProcessadas = 0;
        // Counters and tax totals are cleared so one scenario's state does not carry into the
        // next.
        modulo->tot_pis = modulo->tot_cofins = modulo->tot_csll = 0;
        modulo->Taxa = 0;
    }
};

TEST_F(TituloReceber, TresParcelasDaCondicaoAPrazo)
{
    CondicaoPrazo();
    Carrega();
    GeraPrazo();
    EXPECT_EQ(Coluna("TITULO || '/' || DUPLICATA || '/' || CLIENTE || '/' || TIPO"),
              QStringList({"1001/01/500/CR", "1001/02/500/CR", "1001/03/500/CR"}));
    EXPECT_EQ(Valores("VAL_TITULO"), QStringList({"300.00", "300.00", "400.00"}));
    EXPECT_EQ(Valores("DTA_VENCIMENTO"), QStringList({"2025-03-16", "2025-04-15", "2025-05-15"}));
    // The five flags are joined into one string so a single comparison checks them all on the
    // first title.
    EXPECT_EQ(Coluna("TIPO_COBRANCA || STATUS || PAGAR_RECEBER || AUTORIZACAO || IMPRESSAO").first(), "SEMRSN");
    EXPECT_EQ(Coluna("HISTORICO").first(), "LANCAMENTO REF. PEDIDO: 70");
    EXPECT_EQ(Coluna("CONDICAO || '/' || OPERACAO || '/' || DEPARTAMENTO || '/' || USUARIO || '/' || FATOPERACAO"
                     " || '/' || CONTADOR_OPERACAO_CONDICAO").first(),
              "10/300/4/3/9/1");
    EXPECT_EQ(Valores("DTA_EMISSAO").first(), "2025-02-14");
    EXPECT_EQ(Valores("DTA_CONTABIL").first(), "2025-02-14");
    EXPECT_EQ(Valores("DTA_ULTIMA_ALTERACAO").first(), "2025-02-20");
    // coalesce returns the first non-null argument, so "null" on every row means all ten columns
    // are null on all three titles.
    EXPECT_EQ(Coluna("coalesce(VAL_PIS, VAL_COFINS, VAL_CSLL, ORIGEM, BANCO, RG_GARANTIA,"
                     " DTA_VENCIMENTO_REAGENDADO, CATEGORIA, TIPO_ITEM, CONTATO_SERVIU_BASE_PCC)"),
              QStringList({"null", "null", "null"}));
    EXPECT_EQ(Valores("TAXA_COBRANCA + BASE_PCC + VAL_PECAS + VAL_SERVICOS").first(), "0.00");
    EXPECT_EQ(Valores("TAXA_ADMINISTRADORA").first(), "0.0000");
    EXPECT_DOUBLE_EQ(modulo->ValorTotal, 1000.00);
    EXPECT_EQ(modulo->ParcelasProcessadas, 3);

    QSqlQuery q(db.database());
    // list joins every release row into one string; the ordered subquery fixes that order by
    // CONTADOR, one row per installment with its amount.
    q.exec("select list(TIPO || ' ' || TITULO || '-' || DUPLICATA || ' ' || cast(VAL_PAGAMENTO as varchar(20)), '; ')"
           " from (select * from GER_PORTARIA order by CONTADOR)");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "CR 1001-01 300.00; CR 1001-02 300.00; CR 1001-03 400.00");
    EXPECT_FALSE(modulo->Erro);
    EXPECT_TRUE(mensagens.isEmpty());
}

TEST_F(TituloReceber, ValorPelasRegrasDaCondicao)
{
    struct Caso
    {
        const char *nome;
        QStringList preparo;
        QList<std::pair<int, double>> dias;  // days, percentage
        double valor;                        // argument of the writer
        double taxa;
        QStringList esperado;
    };
    const QList<std::pair<int, double>> tres = {{30, 30}, {60, 30}, {90, 40}};
    const Caso casos[] = {
        {"30/30/40", {}, tres, 0, 0, {"30.00", "30.00", "40.00"}},
        {"ISS na primeira parcela",
         {"update FIN_PARAMETRO set DESCONTA_ISS_1A_PARCELA = 'S'",
          "update FAT_OPERACAO_CONDICAO set VAL_ISS_RETIDO = 5.00"},
         tres, 0, 0, {"26.50", "31.50", "42.00"}},
        {"uma parcela não desconta o ISS",
         {"update FIN_PARAMETRO set DESCONTA_ISS_1A_PARCELA = 'S'",
          "update FAT_OPERACAO_CONDICAO set VAL_ISS_RETIDO = 5.00"},
         {{30, 100}}, 0, 0, {"100.00"}},
        {"taxa administrativa descontada",
         {"update FIN_PARAMETRO set DESCONTAR_TAXA_ADMIN_PAGTO_TR = 'S', DESCONTA_ISS_1A_PARCELA = 'N'"},
         tres, 0, 2.5, {"29.25", "29.25", "39.00"}},
        {"valor informado", {"update FIN_PARAMETRO set DESCONTAR_TAXA_ADMIN_PAGTO_TR = 'N'"},
         {{30, 100}}, 60.00, 0, {"60.00"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Limpa();
        Condicao(1, 10, 100.00);
        for (const auto &d : c.dias)
            Dias(10, d.first, d.second);
        db.load(c.preparo);
        Carrega();
        modulo->Taxa = c.taxa;
        GeraPrazo(c.valor);
        EXPECT_EQ(Valores("VAL_TITULO"), c.esperado);
        // The fee given in Taxa is stored with four decimals on each title, so 2.5 reads "2.5000"
        // and 0 reads "0.0000".
        EXPECT_EQ(Valores("TAXA_ADMINISTRADORA").first(), QString::number(c.taxa, 'f', 4));
    }

    // Kind 'N': one title, the whole amount, due on the cheque date.
    Limpa();
    // A kind-'N' condition has no day rows, so the counters are set by hand and the writer is
    // called once, just as GeraPrazo would for one installment.
    db.exec("insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO) values (1, 11, 'N')");
    Condicao(1, 11, 100.00, ", DTA_VENCIMENTO_CHEQUE", ", '2025-03-03'");
    Carrega();
    ++modulo->ParcelasProcessadas;
    modulo->ValorTotal = 0;
    modulo->ParcelasProcessadasCR = 1;
    modulo->GravaTituloReceber(1, 1, 9, "INTERBASE", 0, &callback);
    EXPECT_EQ(Valores("VAL_TITULO"), QStringList({"100.00"}));
    EXPECT_EQ(Valores("DTA_VENCIMENTO"), QStringList({"2025-03-03"}));
    EXPECT_FALSE(modulo->Erro);
}

TEST_F(TituloReceber, PisCofinsCsllRateadosPelaNotaInteira)
{
    db.exec("update FAT_MOVIMENTO_CAPA set VAL_PIS_SUBST_TRIBUTARIA = 6.50, VAL_COFINS_SUBST_TRIBUTA = 30.00,"
            " VAL_CSLL = 10.00, VAL_BASE_PCC = 800.00");
    // INCIDE_PIS_ST on the client lets the invoice's substituted PIS reach the titles.
    db.exec("insert into FAT_PESSOA_JURIDICA (CLIENTE, INCIDE_PIS_ST) values (500, 'S')");
    CondicaoPrazo();
    Carrega();
    GeraPrazo();
    // Each tax follows the installment percentage of the invoice totals: PIS 6.50 gives 1.95,
    // 1.95, 2.60 and the 800.00 base gives 240, 240, 320.
    EXPECT_EQ(Valores("VAL_PIS"), QStringList({"1.95", "1.95", "2.60"}));
    EXPECT_EQ(Valores("VAL_COFINS"), QStringList({"9.00", "9.00", "12.00"}));
    EXPECT_EQ(Valores("VAL_CSLL"), QStringList({"3.00", "3.00", "4.00"}));
    EXPECT_EQ(Valores("BASE_PCC"), QStringList({"240.00", "240.00", "320.00"}));

    // Two conditions of one installment each: the taxes are withheld once
    // over the invoice, the last condition taking the remainder.
    Limpa();
    db.exec("insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO) values (1, 12, 'F')");
    Condicao(1, 10, 600.00, ", FAT_NUMCONDICAO", ", 1");
    Condicao(2, 12, 400.00, ", FAT_NUMCONDICAO", ", 2");
    Dias(10, 30, 100);
    Dias(12, 60, 100);
    Carrega();
    // The first condition is not the last, so it takes only its share, 600/1000 of 6.50 = 3.90;
    // the second, marked last, gets the remaining 2.60.
    modulo->bPvUltimaCondicaoReceber = false;
    GeraPrazo();
    // The writer does not advance conditions itself; the test moves to the second condition and
    // loads its days before calling it again.
    modulo->cdsCondicoesNota->Next();
    modulo->CarregaCondicaoDias(1);
    modulo->bPvUltimaCondicaoReceber = true;
    GeraPrazo();
    EXPECT_EQ(Valores("VAL_TITULO"), QStringList({"600.00", "400.00"}));
    EXPECT_EQ(Valores("VAL_PIS"), QStringList({"3.90", "2.60"}));
    EXPECT_EQ(Valores("VAL_COFINS"), QStringList({"18.00", "12.00"}));
    EXPECT_EQ(Valores("VAL_CSLL"), QStringList({"6.00", "4.00"}));

    // An invoice total of 0: no share and no base.
    Limpa();
    db.exec("update FAT_MOVIMENTO_CAPA set TOT_NOTA_FISCAL = 0");
    CondicaoPrazo(100.00);
    Carrega();
    GeraPrazo();
    EXPECT_EQ(Valores("BASE_PCC"), QStringList({"0.00", "0.00", "0.00"}));
    // With a zero total the shares are zero, and the last installment, as the last of the last
    // condition, takes the whole 6.50 left over.
    EXPECT_EQ(Valores("VAL_PIS"), QStringList({"0.00", "0.00", "6.50"}));
    EXPECT_FALSE(modulo->Erro);
}

TEST_F(TituloReceber, ParcelaPassaAsJaExistentesDoTituloEDoPagador)
{
    // Duplicates 01 and 02 of invoice 1001 already exist for the client, so new installments must
    // skip past them.
    for (const char *d : {"'01'", "'02'"})
        db.exec(QStringLiteral("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO)"
                               " values (1, 1, 1001, ") + d + ", 500, 'CR')");
    CondicaoPrazo();
    Carrega();
    GeraPrazo();
    EXPECT_EQ(Coluna("DUPLICATA", "VAL_TITULO is not null"), QStringList({"03", "04", "05"}));
    // Three new titles plus the two found push the processed count to 5.
    EXPECT_EQ(modulo->ParcelasProcessadas, 5);

    // A leasing payer: its own installments are the ones that count.
    Limpa();
    // The leasing parameter and the final negotiation make payer 900 the titles' client, so only
    // its duplicate 01 counts, and numbering starts at 02.
    db.load({"insert into FAT_CLIENTE (CLIENTE, NOME) values (900, 'ARRENDADORA')",
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO)"
             " values (1, 1, 1001, '01', 900, 'CR')",
             "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, 70, 500)",
             "insert into VEI_PARAMETRO (EMPRESA, REVENDA, FATURAMENTO_LEASING) values (1, 1, 'C')",
             "insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO, NEGOCIACAO_FINAL,"
             " FATURAMENTO_LEASING) values (1, 1, 44, 70, 1, 'C')",
             "insert into VEI_NEGOCIACAO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, FINANCEIRA)"
             " values (1, 1, 44, 1, 900)"});
    CondicaoPrazo();
    Carrega();
    GeraPrazo();
    EXPECT_EQ(Coluna("DUPLICATA || '/' || CLIENTE", "VAL_TITULO is not null"),
              QStringList({"02/900", "03/900", "04/900"}));
}

TEST_F(TituloReceber, FaturaUnicaSorteadaParaOPrimeiroTitulo)
{
    // The general client module's server twin, as the program has it.
    auto servidor = std::make_unique<TdmGeralServer>(nullptr);
    dmGeralServer = servidor.get();
    // With 'N' the invoice number is not reused as the title; a number is drawn from the server
    // module for the first title and kept for the others.
    modulo->NotaFiscalFatura = QLatin1Char('N');
    CondicaoPrazo();
    Carrega();
    // Preset to 2 so the three installments become duplicates 03, 04 and 05 under the drawn title.
    modulo->ParcelasProcessadas = 2;  // an installment raised before the first title
    GeraPrazo();
    const QStringList titulos = Coluna("TITULO");
    ASSERT_EQ(titulos.size(), 3);
    EXPECT_EQ(titulos.count(titulos.first()), 3);
    EXPECT_NE(titulos.first(), "1001");
    // The drawn number is kept in sPvFatura, which the later installments reuse instead of drawing
    // again.
    EXPECT_EQ(modulo->sPvFatura, titulos.first());
    EXPECT_EQ(Coluna("DUPLICATA"), QStringList({"03", "04", "05"}));
    EXPECT_FALSE(modulo->Erro);

    // Without the general server module no number can be drawn: the run fails.
    servidor.reset();
    dmGeralServer = nullptr;
    // Clearing sPvFatura forces a new draw, which cannot happen with no server module, so Erro is
    // set and no fourth title is written.
    modulo->sPvFatura.clear();
    modulo->GravaTituloReceber(1, 1, 9, "INTERBASE", 0, &callback);
    EXPECT_TRUE(modulo->Erro);
    EXPECT_EQ(Coluna("TITULO").size(), 3);
}

TEST_F(TituloReceber, VencimentoDoClienteEspecial)
{
    // Every case shares these condition rows and its updates add up: after the first weekday case
    // DIA_ESPECIFICO_ESPEC stays null and DIA_SEMANA_ESPECIAL stays 6, so case order matters.
    db.exec("update FAT_CONDICAO_PAGAMENTO set CONDICAO_ESPECIAL = 'S', INTERV_DIAS_ESPECIAL = 30");
    db.exec("insert into FAT_PARCELAS_PAGTO_ESPECIAL values (1, 10, 1, 100)");
    db.exec("insert into FAT_CLIENTE_PAGTO_ESPECIAL (EMPRESA, CLIENTE, CONDICAO) values (1, 500, 10)");
    Condicao(1, 10, 100.00);
    struct Caso
    {
        const char *nome;
        const char *ajustes;
        rtl::TDateTime emissao, vencimento;
    };
    const Caso casos[] = {
        {"dia 10, emitida no dia 15: mês seguinte", "DIA_ESPECIFICO_ESPEC = 10", EncodeDate(2025, 3, 15),
         EncodeDate(2025, 4, 10)},
        {"dia 10, emitida no dia 5: mesmo mês", "DIA_ESPECIFICO_ESPEC = 10", EncodeDate(2025, 3, 5),
         EncodeDate(2025, 3, 10)},
        {"dia 31 em abril: último dia", "DIA_ESPECIFICO_ESPEC = 31", EncodeDate(2025, 4, 15),
         EncodeDate(2025, 4, 30)},
        {"sexta a partir de um sábado", "DIA_ESPECIFICO_ESPEC = null, DIA_SEMANA_ESPECIAL = 6",
         EncodeDate(2025, 3, 15), EncodeDate(2025, 3, 21)},
        {"sexta a partir de uma quarta", "DIA_SEMANA_ESPECIAL = 6", EncodeDate(2025, 3, 12),
         EncodeDate(2025, 3, 14)},
        {"carência antes do dia da semana", "CARENCIA_ESPECIAL = 5, DIA_SEMANA_ESPECIAL = 6",
         EncodeDate(2025, 3, 12), EncodeDate(2025, 3, 21)},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.exec("delete from FIN_TITULO");
        db.exec(QStringLiteral("update FAT_CONDICAO_PAGAMENTO set ") + c.ajustes);
        db.exec("update FAT_MOVIMENTO_CAPA set DTA_ENTRADA_SAIDA = '" +
                rtl::FormatDateTime("yyyy-mm-dd", c.emissao) + "'");
        // The loaders are called one by one so bClienteEspecial is known before the days are
        // loaded and the titles written.
        ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, QString()));
        ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 9, QString()));
        modulo->bClienteEspecial = modulo->VerificaSeClienteEspecial(1, 500, 10);
        ASSERT_TRUE(modulo->bClienteEspecial);
        modulo->CarregaCondicaoDias(1);
        // No Limpa runs between cases, so the count is cleared here to keep each title as
        // duplicate 01.
        modulo->ParcelasProcessadas = 0;
        GeraPrazo();
        EXPECT_EQ(Valores("DTA_VENCIMENTO"),
                  QStringList({rtl::FormatDateTime("yyyy-mm-dd", c.vencimento)}));
    }
}

TEST_F(TituloReceber, TaxaDeCobrancaFinameEOrigem)
{
    db.load({"insert into FIN_BANCO (EMPRESA, REVENDA, BANCO, TAXA_COBRANCA) values (1, 1, 341, 3.50)",
             "update GER_DEPARTAMENTO set COBRA_TAXA = 'S'",
             "update FAT_CLIENTE set COBRA_TAXA = 'S'",
             "update FAT_CONDICAO_PAGAMENTO set FINAME = 'S', NRO_DIAS_CONDICAO_FINAME = 10",
             "insert into FIN_ORIGEM (EMPRESA, REVENDA, ORIGEM) values (1, 1, 5)"});
    // The doubled quote is SQL escaping; the title must keep the apostrophe and the literal %1
    // untouched.
    Condicao(1, 10, 100.00, ", BANCO, ORIGEM, IDENTIFICACAO, NRO_PAC", ", 341, 5, 'D''Ávila %1', 'P-1'");
    Dias(10, 30, 100);
    Carrega();
    GeraPrazo();
    EXPECT_EQ(Valores("TAXA_COBRANCA"), QStringList({"3.50"}));
    // FINAME moves the 16/03/2025 due date forward by NRO_DIAS_CONDICAO_FINAME, 10 days, giving
    // 26/03.
    EXPECT_EQ(Valores("DTA_VENCIMENTO_REAGENDADO"), QStringList({"2025-03-26"}));
    EXPECT_EQ(Coluna("BANCO || '/' || ORIGEM || '/' || IDENTIFICACAO || '/' || NRO_PAC"),
              QStringList({"341/5/D'Ávila %1/P-1"}));

    Limpa();
    db.exec("update FAT_CONDICAO_PAGAMENTO set UTILIZA_TAXA_ACESSORIOS = 'S'");
    Condicao(1, 10, 100.00, ", BANCO, ORIGEM", ", 341, 6");
    Dias(10, 30, 100);
    Carrega();
    GeraPrazo();
    // With UTILIZA_TAXA_ACESSORIOS set, the bank's 3.50 fee is not charged even though department
    // and client still allow it.
    EXPECT_EQ(Valores("TAXA_COBRANCA"), QStringList({"0.00"}));
    EXPECT_EQ(Coluna("ORIGEM"), QStringList({"null"}));  // not registered
    EXPECT_FALSE(modulo->Erro);
}

TEST_F(TituloReceber, ReferenciaDoRegimeDeCaixa)
{
    db.load({"insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO)"
             " values (1, 1, 900, '01', 500, 'CR')",
             "insert into FIN_REF_REGIME_CAIXA (EMPRESA, REVENDA, CONTATO, CLIENTE, NRO_OS, TIPO, COND_PAGTO,"
             " PARCELA, TITULOS_SOMADOS, VAL_BASE_PISCOFINS_ST, VAL_PIS_ST, VAL_COFINS_ST, VAL_BASE_CSLL,"
             " VAL_PECAS, VAL_SERVICOS, VAL_CSLL) values (1, 1, 70, 500, null, null, 10, 1, 'x#900-01;a',"
             " 1000.00, 6.50, 30.00, 1000.00, 100.00, 0.00, 7.00)"});
    // PCC_REGIME_CAIXA on the branch makes the writer take the base and taxes from the
    // FIN_REF_REGIME_CAIXA row of contact 70 and condition 10.
    db.exec("insert into GER_REVENDA (EMPRESA, REVENDA, PCC_REGIME_CAIXA) values (1, 1, 'S')");
    Condicao(1, 10, 1000.00);
    Dias(10, 30, 100);
    Carrega();
    GeraPrazo();
    const QString nova = "TITULO = 1001";
    EXPECT_EQ(Coluna("cast(VAL_BASE_PISCOFINS_ST as varchar(20)) || '/' || cast(VAL_PIS_ST as varchar(20))"
                     " || '/' || cast(VAL_COFINS_ST as varchar(20)) || '/' || cast(VAL_CSLL as varchar(20))"
                     " || '/' || CONTATO_SERVIU_BASE_PCC", nova),
              QStringList({"1000.00/6.50/30.00/7.00/70"}));
    // The title already listed in the reference is marked with contact 70 as well as the new one.
    EXPECT_EQ(Coluna("CONTATO_SERVIU_BASE_PCC", "TITULO = 900"), QStringList({"70"}));
    EXPECT_TRUE(modulo->bPvPCCRegimeCaixa);

    // Separate titles on a services invoice whose reference has no services.
    Limpa();
    // A services invoice with separate titles and a reference lacking services leaves the new
    // title without contact, pieces value or CSLL, and title 900 unmarked.
    db.load({"update FIN_TITULO set CONTATO_SERVIU_BASE_PCC = null",
             "update FIN_PARAMETRO set TITULO_PECA_SERVICO_SEPARADO = 'S'",
             "insert into FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
             " TIPO_TRANSACAO, CONTADOR) values (1, 1, 1001, '1', 'S01', 1)",
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO)"
             " values (1, 1, 900, '01', 500, 'CR')"});
    Condicao(1, 10, 1000.00);
    Dias(10, 30, 100);
    Carrega();
    ASSERT_EQ(modulo->sPvTituloSeparado, "S");
    ASSERT_EQ(Campo(modulo->cdsInformacaoNota, "NOTA_SERVICOS"), "S");
    GeraPrazo();
    EXPECT_EQ(Coluna("coalesce(CONTATO_SERVIU_BASE_PCC, 0) || '/' || cast(VAL_PECAS as varchar(20))"
                     " || '/' || coalesce(cast(VAL_CSLL as varchar(20)), 'null')", nova),
              QStringList({"0/0.00/null"}));
    EXPECT_EQ(Coluna("CONTATO_SERVIU_BASE_PCC", "TITULO = 900"), QStringList({"null"}));
}

TEST_F(TituloReceber, PropostaDoContatoEInsercaoQuebrada)
{
    // The contact's proposal exists but holds no payment of this title, so no link is made and the
    // run counts as clean.
    db.exec("insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO) values (1, 1, 44, 70)");
    Condicao(1, 10, 100.00);
    Dias(10, 30, 100);
    Carrega();
    GeraPrazo();
    // The contact's proposal has no payment of this title: nothing is
    // linked, the title and its release row stand.
    EXPECT_EQ(Valores("VAL_TITULO"), QStringList({"100.00"}));
    EXPECT_FALSE(modulo->Erro);
    EXPECT_EQ(modulo->FalhasRegistradas(), 0);
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_EQ(db.scalar("select count(*) from GER_PORTARIA").toInt(), 1);

    // An insert that fails: Erro only (no link, no release row, no message).
    Limpa();
    mensagens.clear();
    modulo->Erro = false;
    db.exec("delete from VEI_PROPOSTA");
    // The check constraint makes every positive title fail on insert, so the writer records one
    // failure and writes no release row.
    db.exec("alter table FIN_TITULO add constraint CK_TESTE_RECEBER check (VAL_TITULO < 0)");
    Condicao(1, 10, 100.00);
    Dias(10, 30, 100);
    Carrega();
    // The insert failure must be caught inside the writer; it only sets Erro and registers the
    // failure.
    EXPECT_NO_THROW(GeraPrazo());
    EXPECT_TRUE(modulo->Erro);
    EXPECT_EQ(modulo->FalhasRegistradas(), 1);
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_EQ(db.scalar("select count(*) from GER_PORTARIA").toInt(), 0);
}

TEST_F(TituloReceber, VencimentoForaDeFeriadoEFimDeSemana)
{
    // Issued 04/02/2026: 30 days fall on Friday 06/03, a holiday; Saturday
    // has a calendar row, Monday none.
    db.load({"update FAT_CONDICAO_PAGAMENTO set DESCONSIDERA_VENCTO_FERFIMSEM = 'S'",
             "update FAT_MOVIMENTO_CAPA set DTA_ENTRADA_SAIDA = '2026-02-04'",
             "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA)"
             " values (1, 1, '2026-03-06', 'F')",
             "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA)"
             " values (1, 1, '2026-03-07', 'N')"});
    Condicao(1, 10, 100.00);
    Dias(10, 30, 100);
    Carrega();
    GeraPrazo();
    EXPECT_FALSE(modulo->Erro);
    EXPECT_TRUE(mensagens.isEmpty());
    // From Friday 06/03/2026, a holiday, Saturday 07/03 has a non-working row and Sunday follows,
    // so Monday 09/03, with no row, becomes the due date.
    EXPECT_EQ(Valores("DTA_VENCIMENTO"), QStringList({"2026-03-09"}));

    // Without the switch the holiday stands.
    Limpa();
    db.exec("update FAT_CONDICAO_PAGAMENTO set DESCONSIDERA_VENCTO_FERFIMSEM = 'N'");
    Condicao(1, 10, 100.00);
    Dias(10, 30, 100);
    Carrega();
    GeraPrazo();
    EXPECT_EQ(Valores("DTA_VENCIMENTO"), QStringList({"2026-03-06"}));
}

} // namespace
