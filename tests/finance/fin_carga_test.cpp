// The financial integration's loaders (invoice header, payment conditions,
// installment days) and its shared look-ups and date routines, on the small
// exit invoice of fin_titulos_apoio.h.
#include "fin_titulos_apoio.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

using rtl::EncodeDate;

// Fixture for the loaders. It adds invoice items and condition rows on top of the invoice from
// NotaFinanceira and reads back the module's client datasets.
class CargaNota : public NotaFinanceira
{
protected:
    // Inserts an item of invoice 1001, series '1', transaction S01, CONTADOR 1. tipoPedido fills
    // TIPO_PEDIDO_RENAULT and tributacao fills CODTRIBUTACAO_ITEM; both are consulted by the type
    // filter in CabecalhoRestritoPelaPrimeiraLetraDoTipo.
    void Item(int ordem, int tipoPedido, int tributacao = 0)
    {
        db.exec(QStringLiteral("insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL,"
                               " SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM,"
                               " TIPO_PEDIDO_RENAULT, CODTRIBUTACAO_ITEM) values (1, 1, 1001, '1',"
                               " 'S01', 1, ") +
                QString::number(ordem) + QStringLiteral(", ") + QString::number(tipoPedido) +
                QStringLiteral(", ") + QString::number(tributacao) + QStringLiteral(")"));
    }

    // 'F' condition 10 in two rows alike but for CONTADOR, 'AD' condition 20
    // in two rows; operation types 'N' but for the last advance ('T').
    void CondicoesComAdiantamento()
    {
        // Condition 20 gets the payment type 'AD'.
        db.exec("insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO) values (1, 20, 'AD')");
        // The extra columns appended to every Condicao call below.
        const QString c = QStringLiteral(", FAT_NUMCONDICAO, TIPO_OPERACAO");
        // Rows 1 and 2 differ only in value (300.00 and 200.00). When grouped, they read as one
        // row of 500.00 with CONTADOR 1.
        Condicao(1, 10, 300.00, c, ", 1, 'N'");
        Condicao(2, 10, 200.00, c, ", 1, 'N'");
        Condicao(3, 20, 50.00, c, ", 2, 'N'");
        // The only row with operation type 'T'. The "B" filter drops it.
        Condicao(4, 20, 70.00, c, ", 3, 'T'");
    }

    // CONDICAO / VAL_OPERACAO_CONDICAO / CONTADOR / REINTEGRACAO_SEPARADA of
    // every condition row, in order.
    QStringList Condicoes()
    {
        // Walks cdsCondicoesNota from First to Eof, so the cursor ends past the last row. A null
        // CONTADOR is shown as "null", e.g. "20/50.00/null/S".
        QStringList linhas;
        TClientDataSet *cds = modulo->cdsCondicoesNota;
        for (cds->First(); !cds->Eof(); cds->Next())
            linhas << Campo(cds, "CONDICAO") + "/" + QString::number(Valor(cds, "VAL_OPERACAO_CONDICAO"), 'f', 2)
                          + "/" + (cds->FieldByName("CONTADOR")->IsNull() ? "null" : Campo(cds, "CONTADOR"))
                          + "/" + Campo(cds, "REINTEGRACAO_SEPARADA");
        return linhas;
    }
};

TEST_F(CargaNota, CabecalhoTotalLiquidoELinhasDaNota)
{
    // Discounts of 50.00 and 10.00. The loader's net total is expected to be 940.00.
    db.exec("update FAT_MOVIMENTO_CAPA set VALDESCONTO = 50.00, VALDESCONTO_MO = 10.00");
    // A single item with order type 0 is enough for NOTA_PECAS 'S'. There is no service or vehicle
    // line.
    Item(1, 0);
    ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, QString()));
    TClientDataSet *nota = modulo->cdsInformacaoNota;
    EXPECT_EQ(nota->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(Valor(nota, "TOT_NOTA_FISCAL"), 940.00);
    EXPECT_EQ(Campo(nota, "NOTA_PECAS"), "S");
    EXPECT_EQ(Campo(nota, "NOTA_SERVICOS"), "N");
    EXPECT_EQ(Campo(nota, "NOTA_VEICULO"), "N");
    EXPECT_EQ(Campo(nota, "IDENTIFICACAO"), "O");
    EXPECT_EQ(Campo(nota, "TIPO"), "S");
    EXPECT_EQ(Campo(nota, "NOME"), "OFICINA D'ÁVILA");
    EXPECT_TRUE(nota->FieldByName("NRO_OS")->IsNull());
    // The columns come in the loader's order.
    EXPECT_EQ(nota->Fields()[0]->FieldName(), "OPERACAO");
    EXPECT_EQ(nota->Fields()[nota->Fields().Count() - 1]->FieldName(), "NUMERO_DAV");
    // A legal person without a FAT_PESSOA_JURIDICA row has no incidence.
    EXPECT_EQ(modulo->incide_pis_st, "N");
    EXPECT_EQ(modulo->incide_cofins_st, "N");
    EXPECT_EQ(modulo->incide_csll, "N");
    // No invoice exists under operation 8, so the loader reports false.
    EXPECT_FALSE(modulo->CarregaInformacaoNota(1, 1, 8, QString()));  // another operation
}

TEST_F(CargaNota, CabecalhoIncidenciaDaPessoaJuridicaEOrdemDeServicoMaisBaixa)
{
    // The incidence flags come from the client's legal-person row. Of the service orders of
    // CONTATO 70, order 3 belongs to dealership 2 and is ignored; 7 is the lowest of dealership 1.
    db.load({"insert into FAT_PESSOA_JURIDICA (CLIENTE, INCIDE_PIS_ST, INCIDE_COFINS_ST, INCIDE_CSLL)"
             " values (500, 'S', 'N', 'S')",
             "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, CONTATO, NRO_OS) values (1, 1, 70, 9)",
             "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, CONTATO, NRO_OS) values (1, 1, 70, 7)",
             "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, CONTATO, NRO_OS) values (1, 2, 70, 3)"});
    ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, QString()));
    EXPECT_EQ(modulo->cdsInformacaoNota->RecordCount(), 1);
    EXPECT_EQ(Campo(modulo->cdsInformacaoNota, "NRO_OS"), "7");
    EXPECT_EQ(modulo->incide_pis_st, "S");
    EXPECT_EQ(modulo->incide_cofins_st, "N");
    EXPECT_EQ(modulo->incide_csll, "S");

    // A natural person has none, whatever a stray row says.
    db.exec("update FAT_CLIENTE set FISJUR = 'F'");
    ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, QString()));
    EXPECT_EQ(modulo->incide_pis_st + modulo->incide_cofins_st + modulo->incide_csll, "NNN");
}

TEST_F(CargaNota, CabecalhoRestritoPelaPrimeiraLetraDoTipo)
{
    // With only a parts item: "P" finds the invoice, while "B", "V", "S" and "X" each need a line
    // or item that is still missing.
    Item(1, 0);
    EXPECT_FALSE(modulo->CarregaInformacaoNota(1, 1, 9, "B"));
    EXPECT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, "P"));
    EXPECT_FALSE(modulo->CarregaInformacaoNota(1, 1, 9, "V"));   // no vehicle line
    EXPECT_FALSE(modulo->CarregaInformacaoNota(1, 1, 9, "S"));   // no service line
    EXPECT_FALSE(modulo->CarregaInformacaoNota(1, 1, 9, "X"));   // no substitution item
    // An item of order type 490 with taxation code 60. With it, the padded " B " is accepted,
    // while "D" still needs code 60 to be marked as substitution.
    Item(2, 490, 60);
    EXPECT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, " B "));
    EXPECT_FALSE(modulo->CarregaInformacaoNota(1, 1, 9, "D"));
    // Code 60 becomes a substitution code, which satisfies both "D" and "X".
    db.exec("insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, SUBSTITUICAO) values (1, 60, 'S')");
    EXPECT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, "D"));
    EXPECT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, "X"));
    // A quote stays text.
    EXPECT_FALSE(modulo->CarregaInformacaoNota(1, 1, 9, "V' or '1'='1"));
    db.exec("insert into FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
            " TIPO_TRANSACAO, CONTADOR) values (1, 1, 1001, '1', 'S01', 1)");
    // Once a service line exists, "Z" finds the invoice and NOTA_SERVICOS turns 'S'.
    EXPECT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, "Z"));
    EXPECT_EQ(Campo(modulo->cdsInformacaoNota, "NOTA_SERVICOS"), "S");
}

// How the loaded conditions depend on the separation parameters, the service-order type and the
// type filter. Each case expects rows written as CONDICAO/value/CONTADOR/REINTEGRACAO_SEPARADA.
TEST_F(CargaNota, CondicoesAgrupadasSeparadasOuFiltradas)
{
    CondicoesComAdiantamento();
    struct Caso
    {
        const char *nome;
        // Two SQL literals separated by ", ", for TITULO_PECA_SERVICO_SEPARADO and
        // TITULO_UNICO_OS_GARANTIA.
        const char *parametros;  // FIN_PARAMETRO: separado, único em garantia
        const char *tipoOS;
        const char *tipo;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"agrupadas", "null, null", "null", "",
         {"10/500.00/1/S", "20/50.00/null/S", "20/70.00/null/S"}},
        {"títulos separados", "'S', null", "null", "",
         {"10/300.00/1/N", "10/200.00/2/N", "20/50.00/3/N", "20/70.00/4/N"}},
        {"separados, mas título único da garantia", "'S', 'S'", "'G'", "",
         {"10/500.00/1/S", "20/50.00/null/S", "20/70.00/null/S"}},
        {"tipo B: só as de operação N", "null, null", "null", "B",
         {"10/300.00/1/N", "10/200.00/2/N", "20/50.00/3/N"}},
        {"tipo V: sem filtro, todas", "null, null", "null", "V",
         {"10/500.00/1/S", "20/50.00/null/S", "20/70.00/null/S"}},
    };
    // An item of order type 490 and a vehicle line, so the header loads for both the "B" and the
    // "V" case.
    Item(1, 490);
    db.exec("insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
            " TIPO_TRANSACAO, CONTADOR, VEICULO) values (1, 1, 1001, '1', 'S01', 1, 77)");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // p[0] and p[1] are pasted unquoted, so 'S' keeps its quotes and null stays SQL null.
        const QStringList p = QString::fromUtf8(c.parametros).split(", ");
        db.exec("update FIN_PARAMETRO set TITULO_PECA_SERVICO_SEPARADO = " + p[0] +
                ", TITULO_UNICO_OS_GARANTIA = " + p[1]);
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set TIPO_OS = ") + c.tipoOS);
        // The header is loaded first, in every case, before the conditions.
        ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, c.tipo));
        ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 9, c.tipo));
        // The loader leaves the cursor on the first row.
        EXPECT_EQ(modulo->cdsCondicoesNota->RecNo(), 1);
        EXPECT_EQ(Condicoes(), c.esperado);
        // The card-only columns are in the plain form alone.
        EXPECT_EQ(modulo->cdsCondicoesNota->FindField("TIPO_CARTAO") != nullptr,
                  c.esperado.first().endsWith("/N"));
    }
}

TEST_F(CargaNota, CondicoesSeparadasPeloClienteDeFaturamentoDaToyota)
{
    CondicoesComAdiantamento();
    // Billing client 600 asks for separate titles (SEPARA_TITULO 'S') on a 'G' service order.
    db.load({"insert into FAT_CLIENTE (CLIENTE, NOME, SEPARA_TITULO) values (600, 'SEGURADORA', 'S')",
             "update FAT_MOVIMENTO_CAPA set TIPO_OS = 'G', CLIENTE_FATURAMENTO = 600"});
    ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, QString()));
    ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 9, QString()));
    // With the default brand, the billing client does not decide, so the rows stay grouped (3).
    EXPECT_EQ(modulo->sPvTituloSeparado, "N");  // the invoice's client decides
    EXPECT_EQ(modulo->cdsCondicoesNota->RecordCount(), 3);

    // After the brand changes, the billing client's 'S' applies and the four rows come out
    // separated.
    aplicacao.SetMarca("TOYO");
    ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 9, QString()));
    EXPECT_EQ(modulo->sPvTituloSeparado, "S");
    EXPECT_EQ(Condicoes().size(), 4);

    // Nothing of the operation: false.
    db.exec("delete from FAT_OPERACAO_CONDICAO");
    // Without condition rows for the operation, the loader returns false.
    EXPECT_FALSE(modulo->CarregaCondicoesNota(1, 1, 9, QString()));
}

TEST_F(CargaNota, DiasDaCondicaoSimplesOuDoClienteEspecial)
{
    // The days are inserted as 90, 30, 60 and expected back sorted ascending.
    Condicao(1, 10, 1000.00);
    Dias(10, 90, 40);
    Dias(10, 30, 30);
    Dias(10, 60, 30);
    Carrega();
    QStringList dias;
    TClientDataSet *cds = modulo->cdsCondicaoDias;
    for (cds->First(); !cds->Eof(); cds->Next())
        dias << Campo(cds, "QUANTIDADE_DIAS");
    EXPECT_EQ(dias, QStringList({"30", "60", "90"}));

    // With INTERV_DIAS_ESPECIAL 30 and the special installments inserted out of order, each
    // installment's days are (PARCELA - 1) * 30. Installment 3, for example, gets 60.
    db.load({"update FAT_CONDICAO_PAGAMENTO set INTERV_DIAS_ESPECIAL = 30",
             "insert into FAT_PARCELAS_PAGTO_ESPECIAL values (1, 10, 3, 40)",
             "insert into FAT_PARCELAS_PAGTO_ESPECIAL values (1, 10, 1, 30)",
             "insert into FAT_PARCELAS_PAGTO_ESPECIAL values (1, 10, 2, 30)"});
    // bClienteEspecial routes CarregaCondicaoDias to the special installments.
    modulo->bClienteEspecial = true;
    modulo->CarregaCondicaoDias(1);
    dias.clear();
    for (cds->First(); !cds->Eof(); cds->Next())
        dias << Campo(cds, "PARCELA") + ":" + Campo(cds, "QUANTIDADE_DIAS");
    EXPECT_EQ(dias, QStringList({"1:0", "2:30", "3:60"}));

    db.exec("delete from FAT_PARCELAS_PAGTO_ESPECIAL");
    // With no special installments, a single installment 1 is produced, with interval 0, days 0
    // and 100 percent of the amortization.
    modulo->CarregaCondicaoDias(1);
    ASSERT_EQ(cds->RecordCount(), 1);
    cds->First();
    EXPECT_EQ(Campo(cds, "PARCELA"), "1");
    EXPECT_EQ(Campo(cds, "INTERV_DIAS_ESPECIAL"), "0");
    EXPECT_EQ(Campo(cds, "QUANTIDADE_DIAS"), "0");
    EXPECT_DOUBLE_EQ(Valor(cds, "PERAMORTIZA"), 100);

    // The policy loader uses iPvCondicaoPolitica. Condition 10 gives its three day rows, the first
    // being 30.
    modulo->iPvCondicaoPolitica = 10;
    modulo->CarregaCondicaoDiasPolitica(1);
    EXPECT_EQ(modulo->cdsCondicaoDiasPolitica->RecordCount(), 3);
    EXPECT_EQ(Campo(modulo->cdsCondicaoDiasPolitica, "QUANTIDADE_DIAS"), "30");
}

TEST_F(CargaNota, ConsultasEDatas)
{
    const double sabado = EncodeDate(2025, 2, 15);
    const double sexta = EncodeDate(2025, 2, 14);
    const double terca = EncodeDate(2025, 2, 18);
    struct Mes
    {
        double de, para;
    };
    // Each pair fixes SomaMesNaData's result, including month ends that the next month lacks
    // (31/03 gives 30/04) and the turn of the year (15/12/2025 gives 15/01/2026).
    for (const Mes m : {Mes{EncodeDate(2025, 1, 31), EncodeDate(2025, 2, 1)},
                        Mes{EncodeDate(2025, 1, 15), EncodeDate(2025, 2, 1)},
                        Mes{EncodeDate(2025, 12, 15), EncodeDate(2026, 1, 15)},
                        Mes{EncodeDate(2025, 4, 30), EncodeDate(2025, 5, 30)},
                        Mes{EncodeDate(2025, 3, 31), EncodeDate(2025, 4, 30)},
                        Mes{EncodeDate(2025, 8, 31), EncodeDate(2025, 9, 30)}})
        EXPECT_EQ(modulo->SomaMesNaData(m.de), m.para) << rtl::FormatDateTime("dd/mm/yyyy", m.de).toStdString();

    const QString banco = "INTERBASE";
    // A Saturday is not a working day and a Friday is. The calendar row 'N' makes the Saturday a
    // working day, and the row '1' makes Tuesday 18/02 a holiday, only for dealership 1.
    EXPECT_FALSE(modulo->EhDiaUtil(1, 1, banco, sabado));
    EXPECT_TRUE(modulo->EhDiaUtil(1, 1, banco, sexta));
    db.exec("insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '2025-02-15', 'N')");
    db.exec("insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '2025-02-18', '1')");
    EXPECT_TRUE(modulo->EhDiaUtil(1, 1, banco, sabado));
    EXPECT_FALSE(modulo->EhDiaUtil(1, 1, banco, terca));
    EXPECT_FALSE(modulo->EhDiaUtil(1, 2, banco, sabado));  // another dealership's calendar

    // The fee of bank 341 is 3.50, and both the department and the client charge fees.
    db.load({"insert into FIN_BANCO (EMPRESA, REVENDA, BANCO, TAXA_COBRANCA) values (1, 1, 341, 3.50)",
             "update GER_DEPARTAMENTO set COBRA_TAXA = 'S'",
             "update FAT_CLIENTE set COBRA_TAXA = 'S'"});
    // The fee is 0 when the bank is 0, when the bank has no row, when the client does not charge,
    // or when the department's flag is null.
    EXPECT_EQ(modulo->BuscaTaxaCobranca(1, 1, 4, 500, 0), 0);
    EXPECT_DOUBLE_EQ(modulo->BuscaTaxaCobranca(1, 1, 4, 500, 341), 3.50);
    EXPECT_EQ(modulo->BuscaTaxaCobranca(1, 1, 4, 500, 237), 0);  // no bank row
    db.exec("update FAT_CLIENTE set COBRA_TAXA = 'N'");
    EXPECT_EQ(modulo->BuscaTaxaCobranca(1, 1, 4, 500, 341), 0);
    db.exec("update FAT_CLIENTE set COBRA_TAXA = 'S'");
    db.exec("update GER_DEPARTAMENTO set COBRA_TAXA = null");
    EXPECT_EQ(modulo->BuscaTaxaCobranca(1, 1, 4, 500, 341), 0);

    // Pads with zeros to the width given. A longer number is returned whole.
    EXPECT_EQ(CompletaZeros(7, 2), "07");
    EXPECT_EQ(CompletaZeros(123, 2), "123");

    Condicao(1, 10, 1000.00);
    Dias(10, 30, 100);
    Carrega();
    // From Friday 14/02/2025, the condition's 30 days lead to 16/03/2025. With the first argument
    // true, the date given is returned as it is.
    EXPECT_EQ(modulo->RetornaDataSePrimeiraParcela(false, sexta, 0), EncodeDate(2025, 3, 16));
    EXPECT_EQ(modulo->RetornaDataSePrimeiraParcela(true, sexta, 30), sexta);

    // Origin 5 exists only in dealership 1. VerificaOrigem writes the origin back when found, and
    // "null" when it is unknown, belongs to another dealership, or is empty. Text that is not a
    // number throws EConvertError.
    db.exec("insert into FIN_ORIGEM (EMPRESA, REVENDA, ORIGEM, GERAR_PREVISAO_PAGAR) values (1, 1, 5, 'S')");
    QString origem;
    modulo->VerificaOrigem(1, 1, origem, "5");
    EXPECT_EQ(origem, "5");
    modulo->VerificaOrigem(1, 1, origem, "6");
    EXPECT_EQ(origem, "null");
    modulo->VerificaOrigem(1, 2, origem, "5");
    EXPECT_EQ(origem, "null");
    modulo->VerificaOrigem(1, 1, origem, "");
    EXPECT_EQ(origem, "null");
    EXPECT_THROW(modulo->VerificaOrigem(1, 1, origem, "5 or 1=1"), rtl::EConvertError);

    QString previsao;
    // Origin 5 has GERAR_PREVISAO_PAGAR 'S'. An empty origin gives "N".
    modulo->BuscaGerarPrevisaoPagar(1, 1, previsao, "5");
    EXPECT_EQ(previsao, "S");
    modulo->BuscaGerarPrevisaoPagar(1, 1, previsao, "");
    EXPECT_EQ(previsao, "N");
    db.exec("update FAT_CLIENTE set TITULO_PREVISAO = 'S'");
    // The client's TITULO_PREVISAO is read. An empty or unknown client gives "N".
    modulo->BuscaTituloPrevisao("500", previsao);
    EXPECT_EQ(previsao, "S");
    modulo->BuscaTituloPrevisao("", previsao);
    EXPECT_EQ(previsao, "N");
    modulo->BuscaTituloPrevisao("501", previsao);
    EXPECT_EQ(previsao, "N");
    // Text that is not a number throws EConvertError, and the message contains the text given.
    try {
        modulo->BuscaTituloPrevisao("500; delete", previsao);
        ADD_FAILURE() << "sem exceção";
    } catch (const rtl::EConvertError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("500; delete"));
    }

    // A client row alone is not enough; the condition must also be flagged CONDICAO_ESPECIAL 'S'.
    // Another client or another company then gives false.
    db.exec("insert into FAT_CLIENTE_PAGTO_ESPECIAL (EMPRESA, CLIENTE, CONDICAO) values (1, 500, 10)");
    EXPECT_FALSE(modulo->VerificaSeClienteEspecial(1, 500, 10));
    db.exec("update FAT_CONDICAO_PAGAMENTO set CONDICAO_ESPECIAL = 'S'");
    EXPECT_TRUE(modulo->VerificaSeClienteEspecial(1, 500, 10));
    EXPECT_FALSE(modulo->VerificaSeClienteEspecial(1, 501, 10));
    EXPECT_FALSE(modulo->VerificaSeClienteEspecial(2, 500, 10));

    // Without a vehicle line, MontaTextoVeiculo returns false and leaves sPvVeiculo empty. With
    // one, the text carries the vehicle code and the chassis.
    EXPECT_FALSE(modulo->MontaTextoVeiculo(1, 1, 9));
    EXPECT_TRUE(modulo->sPvVeiculo.isEmpty());
    db.load({"insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
             " TIPO_TRANSACAO, CONTADOR, VEICULO) values (1, 1, 1001, '1', 'S01', 1, 77)",
             "insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI) values (1, 77, '9BWZZZ377VT004251')"});
    EXPECT_TRUE(modulo->MontaTextoVeiculo(1, 1, 9));
    EXPECT_EQ(modulo->sPvVeiculo, "  COD. VEICULO: 77  CHASSI: 9BWZZZ377VT004251");

    // None of these look-ups touches the run's flag.
    EXPECT_FALSE(modulo->Erro);
    EXPECT_EQ(modulo->FalhasRegistradas(), 0);
}

TEST_F(CargaNota, CarregadorLevantaAFalhaSemMarcarErro)
{
    // With the condition table gone, the header still loads.
    db.exec("drop table FAT_OPERACAO_CONDICAO");
    ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, QString()));
    // The conditions loader throws rather than returning false. It neither sets Erro nor records a
    // failure.
    EXPECT_ANY_THROW(modulo->CarregaCondicoesNota(1, 1, 9, QString()));
    EXPECT_FALSE(modulo->Erro);
    EXPECT_EQ(modulo->FalhasRegistradas(), 0);
}

} // namespace
