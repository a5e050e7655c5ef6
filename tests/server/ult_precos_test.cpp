// Parts cost and price on a Firebird copy: the cost price by transaction
// type, the price with the type's increase, the FORD loyalty cost of one
// part and of a packet (with its cache), the mark-up switch and the
// replacement cost from the general companion library.
#include "servidor_apoio.h"

#include "platform/companion/TaviraGeral01.h"
#include "platform/data/DBClient.h"
#include "platform/data/SqlExpr.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a server module over a Firebird copy holding these rows. Item 100 has exit code
// 10 (operation '1') and entry code 20, item 101 the reverse with BASE_COFINS 0, and item 102 a
// zero book quantity, so each cost case below differs from the next in one column.
class UltPrecos : public ServidorGeralFirebird<>
{
protected:
    void SetUp() override
    {
        ServidorGeralFirebird::SetUp();
        db.load({
            // Stock value 100.00 over 3 units; one item without book quantity.
            "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, VAL_ESTOQUE, QTD_CONTABIL) values (1, 1, 100, 100, 3)",
            "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, VAL_ESTOQUE, QTD_CONTABIL) values (1, 1, 101, 100, 3)",
            "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, VAL_ESTOQUE, QTD_CONTABIL) values (1, 1, 102, 100, 0)",
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_E, CODIGO_TRIBUTACAO_S, BASE_PIS, BASE_COFINS)"
            " values (1, 100, 20, 10, 100, 100)",
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_E, CODIGO_TRIBUTACAO_S, BASE_PIS, BASE_COFINS)"
            " values (1, 101, 10, 20, 100, 0)",
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL) values (1, 10, '1')",
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL) values (1, 20, '2')",
            "insert into FAT_CLIENTE (CLIENTE, FISJUR, EH_ZONA_FRANCA_MANAUS) values (1, 'J', 'N')",
            "insert into FAT_CLIENTE (CLIENTE, FISJUR, EH_ZONA_FRANCA_MANAUS) values (2, 'F', 'S')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, VALORIZACAO, PCT_ACRESC_CUSTO_MED, TIPO) values ('V01', 'N', 10, 'S')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, VALORIZACAO, PCT_ACRESC_CUSTO_MED, TIPO, APLICA_PCT_ACRESC_CUSTOMED)"
            " values ('V02', 'M', 10, 'S', 'N')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, VALORIZACAO, PCT_ACRESC_CUSTO_MED, TIPO, APLICA_PCT_ACRESC_CUSTOMED)"
            " values ('V03', 'M', 10, 'S', 'S')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, VALORIZACAO, PCT_ACRESC_CUSTO_MED, TIPO, APLICA_PCT_ACRESC_CUSTOMED)"
            " values ('V04', 'M', 10, 'E', 'S')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, VALORIZACAO, PCT_ACRE_CUSMED_PISCOF, TIPO, CALCULA_PIS_COFINS,"
            " APLICA_ACRESC_CUSTMED_PISCOF, ISENTO_CALCULA_PIS_COFINS_ZFM) values ('V05', 'M', 9.25, 'S', 'S', 'S', 'S')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, USA_PCT_ACRESC_DESC_TRAN, PCT_ACRESC_CUSTO_MED) values ('A01', 'S', 10)",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, USA_PCT_ACRESC_DESC_TRAN, PCT_ACRESC_CUSTO_MED) values ('A02', 'N', 10)",
        });
    }
    // The replacement-cost test installs a library object that lives on its own stack. Clearing
    // the installed library here, before the base teardown, keeps later code from reaching that
    // object after it is gone.
    void TearDown() override
    {
        InstalaTaviraGeral01(nullptr);
        ServidorGeralFirebird::TearDown();
    }
};

TEST_F(UltPrecos, PrecoCustoPorTipoDeTransacao)
{
    // One row per case; porque labels a failing case through SCOPED_TRACE.
    const struct
    {
        int item;
        const char *tipo;
        int cliente;
        // Worked numbers: 100.00 / 3 = 33.33 after two-place rounding. The 10 % increase applies
        // to that rounded value: 33.33 × 1.10 = 36.663 → 36.66. The 9.25 % PIS/COFINS increase
        // gives 33.33 × 0.0925 = 3.083 → 3.08, so 36.41.
        double custo;
        const char *porque;
    } casos[] = {
        {100, "", 1, 33.33, "no type: the average cost"},
        {100, "V01", 1, 33.33, "type not valued M"},
        {100, "V02", 1, 36.66, "valued M, increase always"},
        {100, "V03", 1, 36.66, "increase only for a taxed operation: exit code 10 is"},
        {101, "V03", 1, 33.33, "exit code 20 is not taxed"},
        {101, "V04", 1, 36.66, "an entry type reads the entry code (10)"},
        {100, "V05", 1, 36.41, "PIS/COFINS increase with both bases: 33.33 + 3.08"},
        {101, "V05", 1, 33.33, "one base missing: no PIS/COFINS increase"},
        {100, "V05", 2, 33.33, "person in the Free Trade Zone with the exemption"},
        {102, "V02", 1, 0, "no book quantity"},
        {103, "V02", 1, 0, "unknown item"},
        {100, "ZZZ", 1, 33.33, "unknown type"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.porque);
        // An empty type comes in as an empty QString. Like a type not valued 'M', an unknown type
        // ("ZZZ") falls back to the plain average cost.
        EXPECT_DOUBLE_EQ(servidor->CalculaPrecoCusto(1, 1, c.item, QString::fromLatin1(c.tipo), c.cliente), c.custo);
    }
    // Called again with client 2 so that the flags read next come from this call. Client 2 is in
    // the Free Trade Zone and V05 carries the exemption, and both stay set on the server after the
    // call.
    servidor->CalculaPrecoCusto(1, 1, 100, QStringLiteral("V05"), 2);
    EXPECT_TRUE(servidor->bPvEhZonaFrancaManaus);
    EXPECT_TRUE(servidor->bPvIsentoCalculaPisCofinsZFM);
}

TEST_F(UltPrecos, CustoMedioPorTipoDeBanco)
{
    // InterBase casts the quotient to NUMERIC(13,2), while the other three engines round with
    // ROUND(..., 2). The QTD_CONTABIL > 0 filter is why item 102 yields no row and a cost of 0
    // above.
    EXPECT_EQ(TdmGeralServer::SqlPrecoCusto(QStringLiteral("INTERBASE"), 1, 2, 3),
              QStringLiteral("select CAST((VAL_ESTOQUE / QTD_CONTABIL) AS NUMERIC(13,2)) as PRECO_CUSTO from "
                             "PEC_ITEM_REVENDA where EMPRESA = 1 and REVENDA = 2 and ITEM_ESTOQUE = 3 and QTD_CONTABIL > 0"));
    // The `<< banco` part names the engine in a failing message.
    for (const char *banco : {"SQLSERVER", "ORACLE", "DB2"})
        EXPECT_EQ(TdmGeralServer::SqlPrecoCusto(QString::fromLatin1(banco), 1, 2, 3),
                  QStringLiteral("select ROUND((VAL_ESTOQUE / QTD_CONTABIL), 2) as PRECO_CUSTO from "
                                 "PEC_ITEM_REVENDA where EMPRESA = 1 and REVENDA = 2 and ITEM_ESTOQUE = 3 and QTD_CONTABIL > 0"))
            << banco;
}

TEST_F(UltPrecos, PrecoComAcrescimoSoQuandoOTipoDiz)
{
    // A01 applies its own percentage: 100 × 1.10 = 110. A02 has the switch off, so the price comes
    // back unchanged, as it does for an empty type.
    EXPECT_DOUBLE_EQ(servidor->CalculaPrecoAcrescimo(1, 1, 100, QStringLiteral("A01"), 100), 110);
    EXPECT_DOUBLE_EQ(servidor->CalculaPrecoAcrescimo(1, 1, 100, QStringLiteral("A02"), 100), 100);
    EXPECT_DOUBLE_EQ(servidor->CalculaPrecoAcrescimo(1, 1, 100, QString(), 100), 100);
    // A type holding a quote matches no type row, so the price comes back unchanged and no
    // exception escapes.
    EXPECT_DOUBLE_EQ(servidor->CalculaPrecoAcrescimo(1, 1, 100, QStringLiteral("ZZ'Z"), 100), 100);
}

// Writes down the replacement-cost calls.
class GeralReposicao : public TTaviraGeral01Padrao
{
public:
    // Each override appends one line, so the list shows both which calls the server made and in
    // what order.
    QStringList chamadas;
    // Records whether a connection was handed over and which session id the library's context
    // received.
    void AtualizaTAplicacaoGeral01(const TContextoTavira &, TSQLConnection *Conexao, int IDSessao) override
    {
        chamadas << QStringLiteral("contexto %1 %2").arg(Conexao ? "conexao" : "nada").arg(IDSessao);
    }
    double CalculaCustoReposicao(int Empresa, int Revenda, int Codigo_Interno, int IDSessao) override
    {
        chamadas << QStringLiteral("reposicao %1 %2 %3 %4").arg(Empresa).arg(Revenda).arg(Codigo_Interno).arg(IDSessao);
        // A fixed value lets the test see that the server returns what the library computed.
        return 12.34;
    }
};

TEST_F(UltPrecos, CustoReposicaoDaBibliotecaGeral)
{
    GeralReposicao geral;
    // The object lives on this test's stack; TearDown uninstalls it.
    InstalaTaviraGeral01(&geral);
    servidor->iPvIDSessao = 3;
    EXPECT_DOUBLE_EQ(servidor->CalculaCustoReposicao(1, 2, 55), 12.34);
    // The context is set first, with the connection and session 3. The cost call itself receives
    // session 0, and the company, dealership and item pass through as given.
    EXPECT_EQ(geral.chamadas, (QStringList{"contexto conexao 3", "reposicao 1 2 55 0"}));
}

// Group 7 takes 10 % off, or 20 % for an item with neither a PIS nor a COFINS base. The parameters
// give 5 % loyalty and state factors 0.5 and 0.9, and option 'S' selects 0.9. Item 500 also
// carries 5 % IPI, item 503 has no group and item 501 is of another brand.
class UltFidelidade : public ServidorGeralFirebird<>
{
protected:
    // The loyalty cost depends on the session brand being FORD; ForaDaFordOValorUnitarioFica
    // switches it to GM.
    void PreparaSessao() override { aplicacao.SetMarca(QStringLiteral("FORD")); }
    void SetUp() override
    {
        ServidorGeralFirebird::SetUp();
        db.load({
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, MARCA, GRUPO_DESCONTO, BASE_PIS, BASE_COFINS,"
            " PRECO_A_VISTA, ALIQUOTA_IPI) values (1, 500, 'FORD', 7, 1, 0, 100, 5)",
            // Monophasic: no PIS/COFINS base, the group's second discount.
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, MARCA, GRUPO_DESCONTO, BASE_PIS, BASE_COFINS,"
            " PRECO_A_VISTA, ALIQUOTA_IPI) values (1, 502, 'FORD', 7, 0, 0, 100, 0)",
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, MARCA, GRUPO_DESCONTO, PRECO_A_VISTA)"
            " values (1, 503, 'FORD', null, 100)",
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, MARCA, GRUPO_DESCONTO, PRECO_A_VISTA)"
            " values (1, 501, 'GM', 7, 100)",
            "insert into PEC_GRUPO_DESCONTO (EMPRESA, GRUPO_DESCONTO, PCT_DESCONTO, PCT_DESC_MONOFASICAS) values (1, 7, 10, 20)",
            "insert into FOR_PARAMETRO (EMPRESA, REVENDA, PERC_FIDELIDADE, FAT_AJUSTE_BA, FAT_AJUSTE_SP, OPC_CALC_REPOS)"
            " values (1, 1, 5, 0.5, 0.9, 'S')",
        });
    }

    // A packet of the rows (item, five discounts), every computed column 99.
    DataPacket Pacote(const QList<std::pair<int, QList<double>>> &linhas)
    {
        TClientDataSet cds;
        cds.FieldDefs().Add(QStringLiteral("ITEM_ESTOQUE"), ftInteger);
        for (const char *n : {"DESCONTO_1", "DESCONTO_2", "DESCONTO_3", "DESCONTO_4", "DESCONTO_5", "VAL_UNITARIO",
                              "CUSTO_MEDIO_CALC", "CUSTO_TOTAL", "PUBLICO", "CUSTO_REPOSICAO", "LUCRO"})
            cds.FieldDefs().Add(QString::fromLatin1(n), ftFloat);
        cds.CreateDataSet();
        for (const auto &[item, descontos] : linhas) {
            cds.Append();
            cds.FieldByName(QStringLiteral("ITEM_ESTOQUE"))->SetAsInteger(item);
            // QList::value returns 0 past the end, so a shorter discount list leaves the remaining
            // discounts at 0, and {} gives five zeros.
            for (int i = 0; i < 5; ++i)
                cds.FieldByName(QStringLiteral("DESCONTO_%1").arg(i + 1))->SetAsFloat(descontos.value(i));
            // A value of 99 in each computed column lets a test tell a column written with 0 from
            // one left untouched.
            for (const char *n : {"VAL_UNITARIO", "CUSTO_MEDIO_CALC", "CUSTO_TOTAL", "PUBLICO", "CUSTO_REPOSICAO", "LUCRO"})
                cds.FieldByName(QString::fromLatin1(n))->SetAsFloat(99);
            cds.Post();
        }
        // Merging the change log makes the rows plain data. A ChangeCount of 0 after the
        // calculation then shows that the method merged its own edits too.
        cds.MergeChangeLog();
        return cds.Data();
    }
    static QList<double> Calculados(TClientDataSet &cds)
    {
        QList<double> v;
        // Reads the current record in the same column order that Pacote uses.
        for (const char *n : {"VAL_UNITARIO", "CUSTO_MEDIO_CALC", "CUSTO_TOTAL", "PUBLICO", "CUSTO_REPOSICAO", "LUCRO"})
            v << cds.FieldByName(QString::fromLatin1(n))->AsFloat();
        return v;
    }
};

TEST_F(UltFidelidade, CustoFidelidadeComESemCache)
{
    // The false pass computes with queries and the true pass with the cached tables; both must
    // give the same numbers. Item 500 with discount 2: 100 × 0.9 = 90, × 0.9 = 81, × 0.95 = 76.95,
    // × 0.98 = 75.411, / 1.05 = 71.82.
    for (bool geral : {false, true}) {
        SCOPED_TRACE(geral ? "cache" : "queries");
        // 100 x 0.9 x 0.9 x 0.95 x 0.98 / 1.05
        EXPECT_NEAR(servidor->CalculaCustoFidelidade(1, 1, 500, 2, geral), 71.82, 1e-9);
        // 100 x 0.8 x 0.9 x 0.95
        EXPECT_NEAR(servidor->CalculaCustoFidelidade(1, 1, 502, 0, geral), 68.4, 1e-9);
        // No group: no group discount. 100 x 0.9 x 0.95
        EXPECT_NEAR(servidor->CalculaCustoFidelidade(1, 1, 503, 0, geral), 85.5, 1e-9);
        // An item of another brand and an unknown item both yield 0 on either path.
        EXPECT_EQ(servidor->CalculaCustoFidelidade(1, 1, 501, 2, geral), 0);
        EXPECT_EQ(servidor->CalculaCustoFidelidade(1, 1, 999, 2, geral), 0);
    }
    // "B" takes the other state factor.
    db.exec("update FOR_PARAMETRO set OPC_CALC_REPOS = 'B'");
    // Without the cache the new option is read at once: 71.82 / 0.9 × 0.5 = 39.9.
    EXPECT_NEAR(servidor->CalculaCustoFidelidade(1, 1, 500, 2, false), 71.82 / 0.9 * 0.5, 1e-9);
    // The cache was loaded before the change, for this dealership.
    EXPECT_NEAR(servidor->CalculaCustoFidelidade(1, 1, 500, 2, true), 71.82, 1e-9);
    // The cache remembers the company and dealership it was loaded for, and only a different pair
    // rebuilds it.
    EXPECT_EQ(servidor->EmpresaA, 1);
    EXPECT_EQ(servidor->RevendaA, 1);
    ASSERT_NE(servidor->cdsPvItemEstoque, nullptr);
    // Both cached tables are searched through the IDX_CHAVE index.
    EXPECT_EQ(servidor->cdsPvItemEstoque->IndexName(), QStringLiteral("IDX_CHAVE"));
    EXPECT_EQ(servidor->cdsPvGrupoDesconto->IndexName(), QStringLiteral("IDX_CHAVE"));
    // Another dealership rebuilds it: no FORD parameters there.
    EXPECT_EQ(servidor->CalculaCustoFidelidade(1, 2, 500, 2, true), 0);
    // Dealership 2 has no FOR_PARAMETRO row, so the rebuilt cache gives 0 and the remembered
    // dealership moves to 2.
    EXPECT_EQ(servidor->RevendaA, 2);
}

TEST_F(UltFidelidade, PacoteComColunasArredondadasSemComandoPorLinha)
{
    // Item 500 gets a different discount in each column, item 501 is of another brand and item 999
    // is unknown.
    DataPacket p = Pacote({{500, {2, 0, 10, 0.5, 1}}, {501, {2, 2, 2, 2, 2}}, {999, {}}});
    servidor->CalculaCustoFidelidadeDataset(p);
    TClientDataSet cds;
    cds.SetData(p);
    EXPECT_EQ(cds.ChangeCount(), 0);
    ASSERT_EQ(cds.RecordCount(), 3);
    // 76.95 / 1.05 = 73.2857 is VAL_UNITARIO with no discount. Each later column applies the
    // discount in the same position: 10 gives 76.95 × 0.9 / 1.05 = 65.957 → 65.96, and 0.5 gives
    // 72.919 → 72.92.
    cds.First();
    // 73.2857..., 71.82, 73.2857..., 65.957..., 72.919..., 72.552...
    EXPECT_EQ(Calculados(cds), (QList<double>{73.29, 71.82, 73.29, 65.96, 72.92, 72.55}));
    cds.Next();
    // For an item outside the brand and for an unknown item, every column is overwritten with 0,
    // VAL_UNITARIO included.
    EXPECT_EQ(Calculados(cds), (QList<double>{0, 0, 0, 0, 0, 0}));
    cds.Next();
    EXPECT_EQ(Calculados(cds), (QList<double>{0, 0, 0, 0, 0, 0}));

    // With the cache loaded, no statement runs per row.
    TSQLMonitor monitor;
    monitor.SetSQLConnection(conexao->SQLConnection);
    monitor.SetActive(true);
    // Items 502 and 503 were not in the first packet yet still need no statement. The cache loaded
    // by the first call therefore covers the dealership's items, not only those already seen.
    DataPacket outro = Pacote({{500, {2}}, {501, {}}, {502, {}}, {503, {}}});
    servidor->CalculaCustoFidelidadeDataset(outro);
    int comandos = 0;
    // Counts traced lines containing "select" in any case; the whole trace is printed on failure.
    for (const QString &l : monitor.TraceList())
        if (l.contains(QStringLiteral("select"), Qt::CaseInsensitive))
            ++comandos;
    EXPECT_EQ(comandos, 0) << monitor.TraceList().join(u'\n').toStdString();
}

TEST_F(UltFidelidade, ForaDaFordOValorUnitarioFica)
{
    aplicacao.SetMarca(QStringLiteral("GM"));
    DataPacket p = Pacote({{500, {2, 2, 2, 2, 2}}});
    servidor->CalculaCustoFidelidadeDataset(p);
    TClientDataSet cds;
    cds.SetData(p);
    // Under another session brand only VAL_UNITARIO keeps its 99. The other five columns still get
    // item 500's loyalty cost with its 2 % discount.
    EXPECT_EQ(Calculados(cds), (QList<double>{99, 71.82, 71.82, 71.82, 71.82, 71.82}));
}

// Markup is on for dealership 1/1 with the list '3, x, 4', whose middle entry is no number.
// Departments 3, 4 and 5 exist, and user 7 holds function 566.
class UltMarkup : public ServidorGeralFirebird<>
{
protected:
    void SetUp() override
    {
        ServidorGeralFirebird::SetUp();
        db.load({"insert into PEC_PARAMETRO (EMPRESA, REVENDA, USA_PRECO_MARKUP, DEPTOS_USAM_PRECO_MARCKUP)"
                 " values (1, 1, 'S', '3, x, 4')",
                 "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO) values (1, 1, 3)",
                 "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO) values (1, 1, 4)",
                 "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO) values (1, 1, 5)",
                 "insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (7, 566)"});
    }
    bool Markup(int usuario, int departamento)
    {
        aplicacao.SetUsuario(usuario);
        // The flag is flipped before the call, so every check proves the call wrote the flag
        // rather than left it as it was.
        servidor->bpvUsaPrecoMarkUp = !servidor->bpvUsaPrecoMarkUp;
        servidor->DefinirUtilizaPrecoMarkup(departamento);
        return servidor->bpvUsaPrecoMarkUp;
    }
};

TEST_F(UltMarkup, FuncaoOuListaDeDepartamentos)
{
    EXPECT_TRUE(Markup(7, 5));   // function 566
    EXPECT_TRUE(Markup(0, 5));   // user 0 holds every function
    // User 8 lacks the function, so the department list decides.
    EXPECT_TRUE(Markup(8, 3));
    EXPECT_TRUE(Markup(8, 4));   // the item after the one that is no number
    EXPECT_FALSE(Markup(8, 5));  // not in the list
    EXPECT_FALSE(Markup(8, 6));  // no such department

    // A list whose text reads like SQL does not widen the match: department 5 still gets no
    // markup.
    db.exec("update PEC_PARAMETRO set DEPTOS_USAM_PRECO_MARCKUP = 'x) or (1 = 1'");
    EXPECT_FALSE(Markup(8, 5));
    db.exec("update PEC_PARAMETRO set DEPTOS_USAM_PRECO_MARCKUP = null");
    EXPECT_TRUE(Markup(8, 5));   // no list: the switch alone
    // With the switch off, even the user holding function 566 gets no markup; with no parameter
    // row at all the result is also false.
    db.exec("update PEC_PARAMETRO set USA_PRECO_MARKUP = 'N'");
    EXPECT_FALSE(Markup(7, 5));
    db.exec("delete from PEC_PARAMETRO");
    EXPECT_FALSE(Markup(7, 5));
}

} // namespace
