// The parts selection of the parts-selection modules on a private database,
// with a recording double answering the general server operations
// (availability, cost price, fiscal operation): class, price after policies,
// promotions and average cost, the interstate surcharge, the origin policy,
// the availability texts and the display set-up.
#include "gen_fixture.h"
#include "ops_gravador.h"

#include "framework/UAplicacao.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "server/CatalogoGeral.h"

namespace {

class Selecao : public GenInicio
{
protected:
    void SetUp() override
    {
        GenInicio::SetUp();
        // A fixed processing day lets the promotion windows be judged against it: promotion 3 is
        // valid only on this day, and promotion 9 ends the day before, so 9 drops out.
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2026, 3, 10));
        // The dealership's state. The interstate test expects no surcharge when the client's state
        // equals this one.
        aplicacao.SetUFRevenda(QStringLiteral("SP"));
        // Menu 70000 is the one under which a part with no price falls back to average cost (see
        // CustoMedioQuandoNaoHaPreco). It is also the menu under which the availability text
        // reuses the computed value.
        aplicacao.SetUltimoMenuChamado(70000);
        // ASSERT stops the test here if the modules fail to start, so `geral` is known to be set
        // before the recorder is installed on it.
        ASSERT_TRUE(Inicia());
        geral->InstalaOperacoesGerais(&gravador);
        // Default answers of the recorder: availability 1234.5, cost price 42 and fiscal operation
        // 6102. Single tests overwrite these entries to drive a case.
        gravador.Respostas[QStringLiteral("MovimentaItem")] = 1234.5;
        gravador.Respostas[QStringLiteral("CalculaPrecoCusto")] = 42;
        gravador.Respostas[QStringLiteral("RetornaCFO")] = 6102;
    }

    void TearDown() override
    {
        // The guard covers a SetUp that stopped before `geral` was set. The recorder is detached
        // before the base tear-down shuts the modules down.
        if (geral)
            geral->InstalaOperacoesGerais(nullptr);
        GenInicio::TearDown();
    }

    // A part of company 1 with its row in dealership 1.
    void Item(int item, double preco, int substituto = 0, const QString &classe = QStringLiteral("C"),
              const QString &xyz = QStringLiteral("Z"), const QString &origem = QStringLiteral("N"))
    {
        // The item goes in as a number, its public code is 'P' plus the number, and the tax code
        // is fixed at 7. That 7 is one of the arguments the fiscal-operation call is expected to
        // receive in AcrescimoDePartilhaInterestadual.
        db.exec(QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, "
                               "DES_ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL, ITEM_ESTOQUE_SUBSTITUTO, ORIGEM_PECA, "
                               "CODIGO_TRIBUTACAO_S) values (1, %1, 'P%1', 'Peça %1', %2, %3, '%4', 7)")
                    .arg(item)
                    .arg(preco)
                    .arg(substituto)
                    .arg(origem));
        // Stock value 250 over accounting quantity 4 gives the 62.5 that
        // CustoMedioQuandoNaoHaPreco expects. The class is quoted with QuotedStr, so a class
        // holding a quote, such as B', is stored literally. The XYZ class is placed raw between
        // quotes.
        db.exec(QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, CLASS_ABC, CLASS_XYZ, "
                               "VAL_ESTOQUE, QTD_CONTABIL) values (1, 1, %1, %2, '%3', 250, 4)")
                    .arg(item)
                    .arg(rtl::QuotedStr(classe), xyz));
    }

    void Promocao(int promocao, const QString &departamentos, const QString &inicio, const QString &fim)
    {
        // The departments argument is a text of already-quoted codes, such as "'1', '2'".
        // QuotedStr stores it as one string value. The dates go in as ISO text.
        db.exec(QStringLiteral("insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DEPARTAMENTOS_VALIDADE, "
                               "DTA_INICIO, DTA_FIM) values (1, 1, %1, %2, '%3', '%4')")
                    .arg(promocao)
                    .arg(rtl::QuotedStr(departamentos), inicio, fim));
    }

    void ItemPromocao(int promocao, int item, double preco)
    {
        db.exec(QStringLiteral("insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, "
                               "PRECO_PROMOCAO) values (1, 1, %1, %2, %3)")
                    .arg(promocao)
                    .arg(item)
                    .arg(preco));
    }

    // Every call reuses the module's one selection dataset, so a pointer from an earlier call now
    // sees the new item's row. The dataset is closed first so that the new command text takes
    // effect on Open.
    TClientDataSet *AbreSelecao(int item)
    {
        TClientDataSet *cds = geralBD->cdsSelPeca;
        cds->Close();
        // The selection command is narrowed to one item by rewriting its placeholder condition. If
        // the command did not contain that exact text, replace would leave it unchanged.
        cds->SetCommandText(ComandoSelecaoPecas().replace(QStringLiteral("PIE.ITEM_ESTOQUE = -1"),
                                                          QStringLiteral("PIE.ITEM_ESTOQUE = %1").arg(item)));
        cds->Open();
        return cds;
    }

    double Campo(TDataSet *ds, const char *nome) { return ds->FieldByName(QString::fromLatin1(nome))->AsFloat(); }
    QString Texto(TDataSet *ds, const char *nome) { return ds->FieldByName(QString::fromLatin1(nome))->AsString(); }

    // Counts the recorded calls of one operation. The bool comparison adds 0 or 1 per call.
    int Chamadas(const char *operacao)
    {
        int n = 0;
        for (const TChamadaOperacao &c : gravador.Chamadas)
            n += c.Operacao == QLatin1String(operacao);
        return n;
    }
    // Searches from the end, so the most recent call of the operation wins. It yields nullptr when
    // there was none, which is why most callers ASSERT_NE before dereferencing.
    const TChamadaOperacao *UltimaChamada(const char *operacao)
    {
        for (auto it = gravador.Chamadas.rbegin(); it != gravador.Chamadas.rend(); ++it)
            if (it->Operacao == QLatin1String(operacao))
                return &*it;
        return nullptr;
    }

    // The price of AtualizaSelPeca for a part with no class (item 0), no
    // promotions, with the given valuation, warranty percentage of policy 2
    // and origin percentage.
    double PrecoSemItem(const QString &valorizacao, double preco, double gar2, double origem)
    {
        double giro = 0, precoReal = 0, custo = 0, disponivel = 0;
        int prazo = 0;
        QString classe, promocao;
        // Arguments in order: the seven outputs, then item 0, a zero, false, the valuation, no
        // promotion list, a zero, the policy-2 warranty percentage, two zeros, the price, false
        // for the item's own department policy, department 0, and the origin percentage, where -1
        // means none.
        geralBD->Servidor()->AtualizaSelPeca(giro, precoReal, custo, disponivel, prazo, classe, promocao, 0, 0,
                                             false, valorizacao, QString(), 0, gar2, 0, 0, preco, false, 0, origem);
        return precoReal;
    }

    // Answers each general operation from Respostas by its name and appends every call with its
    // arguments to Chamadas.
    TOperacoesGeraisGravador gravador;
};

} // namespace

TEST_F(Selecao, SubstitutoDaClasseEPromocaoDoProprioItem)
{
    // Item 10 (class C/Z) names item 20 (class A/X) as its substitute. The class, ideal turnover
    // and lead time are expected from the substitute's replenishment model (6 and 3), not from
    // C/Z's 1 and 9.
    Item(10, 100, 20, QStringLiteral("C"), QStringLiteral("Z"));
    Item(20, 100, 0, QStringLiteral("A"), QStringLiteral("X"));
    db.exec(QStringLiteral("insert into PEC_MODELO_REPOSICAO (EMPRESA, CLASS_ABC, CLASS_XYZ, GIRO_IDEAL, PRAZO_ENTREGA) "
                           "values (1, 'A', 'X', 6, 3)"));
    db.exec(QStringLiteral("insert into PEC_MODELO_REPOSICAO (EMPRESA, CLASS_ABC, CLASS_XYZ, GIRO_IDEAL, PRAZO_ENTREGA) "
                           "values (1, 'C', 'Z', 1, 9)"));
    // Read in this order: 5 and 3 hold the item and take part for
    // department 2; 7 does not take part; 9 has ended.
    Promocao(5, QStringLiteral("'1', '2'"), QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"));
    Promocao(3, QStringLiteral("'2'"), QStringLiteral("2026-03-10"), QStringLiteral("2026-03-10"));
    Promocao(7, QStringLiteral("'3'"), QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"));
    Promocao(9, QStringLiteral("'2'"), QStringLiteral("2026-02-01"), QStringLiteral("2026-03-09"));
    // Item 10 has a price in promotions 3, 5, 7 and 9, and the substitute has one in 3. Only 5 and
    // 3 are eligible for item 10.
    ItemPromocao(3, 10, 70);
    ItemPromocao(5, 10, 80);
    ItemPromocao(3, 20, 50);
    ItemPromocao(7, 10, 10);
    ItemPromocao(9, 10, 5);
    // Selects department 2 as the one the promotions must name.
    geralBD->sPbDeptoPromo = QStringLiteral("2");

    TClientDataSet *cds = AbreSelecao(10);
    // The eligible promotions are kept in reading order, 5 before 3. The three validity flags
    // match 5, 3 and 7, with 'N' for 7, whose departments omit 2.
    EXPECT_EQ(geralBD->Promocoes, (QStringList{QStringLiteral("5"), QStringLiteral("3")}));
    EXPECT_EQ(geralBD->Validades, (QStringList{QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("N")}));

    EXPECT_EQ(Texto(cds, "CL_ABC123"), QStringLiteral("AX"));
    EXPECT_DOUBLE_EQ(Campo(cds, "GIRO_IDEAL"), 6);
    EXPECT_DOUBLE_EQ(Campo(cds, "PRAZO_ENTREGA"), 3);
    // The price of the first eligible promotion (5, at 80) is taken, even though 3 offers 70 and
    // the substitute has 50 in 3.
    EXPECT_DOUBLE_EQ(Campo(cds, "PRECO_REAL"), 80);
    EXPECT_EQ(Texto(cds, "TEM_PROMOCAO"), QStringLiteral("S"));
    // Availability and cost come straight from the recorder's preset answers.
    EXPECT_DOUBLE_EQ(Campo(cds, "DISPONIVEL"), 1234.5);
    EXPECT_DOUBLE_EQ(Campo(cds, "PRC_CUSTO"), 42);
    // Availability and cost are the item's own, on the shared connection.
    const TChamadaOperacao *movimento = UltimaChamada("MovimentaItem");
    ASSERT_NE(movimento, nullptr);
    // The arguments after the connection: company, dealership, item 10 itself (not the substitute
    // 20), the quantity kind, the location "BALCAO", 0.0 and true.
    EXPECT_EQ(movimento->Argumentos.mid(1),
              (QVariantList{1, 1, 10, QStringLiteral("DISPONIVEL"), QStringLiteral("BALCAO"), 0.0, true}));
    // The first argument is the address of the fixture's SQL connection, so the operation runs on
    // the shared connection.
    EXPECT_EQ(movimento->Argumentos.at(0), Endereco(conexao->SQLConnection));
    const TChamadaOperacao *custo = UltimaChamada("CalculaPrecoCusto");
    ASSERT_NE(custo, nullptr);
    EXPECT_EQ(custo->Argumentos, (QVariantList{1, 1, 10, QString(), 0}));
}

TEST_F(Selecao, PoliticasDePreco)
{
    struct TCaso
    {
        const char *Nome;
        bool UsaPolitica;
        const char *PoltDeptoAbc;   // PEC_PARAMETRO.UTILIZA_POLT_DEPTO_ABC, nullptr for no row
        int PoliticaAtual;
        const char *Valorizacao;
        // Gar2 is the warranty percentage of policy 2. Origem is the origin percentage, with -1
        // meaning none. Preco is the input price and Esperado the expected real price.
        double Gar2, Origem, Preco, Esperado;
    };
    const TCaso casos[] = {
        {"garantia, política 2 de 10%: acréscimo arredondado", true, nullptr, 2, "G", 10, -1, 99.99, 109.99},
        {"outra valorização, fração 0,10 da política 2", true, nullptr, 2, "V", 10, -1, 99.99, 109.989},
        {"garantia sem percentual da política em vigor", true, nullptr, 2, "G", 0, -1, 99.99, 99.99},
        {"nenhuma política em vigor", true, nullptr, 0, "V", 10, -1, 99.99, 99.99},
        {"políticas fora de uso", false, nullptr, 2, "V", 10, -1, 99.99, 99.99},
        {"políticas pelo parâmetro de departamento e curva", false, "S", 2, "V", 10, -1, 99.99, 109.989},
        {"parâmetro de departamento desligado", false, "N", 2, "G", 10, -1, 99.99, 99.99},
        {"origem antes da política em vigor (garantia)", true, nullptr, 2, "G", 10, 25, 100, 125},
        {"origem antes da política em vigor (outra)", true, nullptr, 2, "V", 10, 25, 100, 125},
        {"origem 10% com garantia, arredondada", true, nullptr, 2, "G", 0, 10, 99.99, 109.99},
        {"preço arredondado ao centavo antes das políticas", false, nullptr, 0, "V", 0, -1, 10.006, 10.01},
    };
    // Fraction 0.10 for policy 2, used when the valuation is not warranty ("V").
    aplicacao.SetPolitica_2(0.10);
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.Nome);
        // The parameter table is emptied in every case, so a row from one case cannot switch the
        // department policy on for the next.
        db.exec(QStringLiteral("delete from PEC_PARAMETRO"));
        if (c.PoltDeptoAbc)
            db.exec(QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, UTILIZA_POLT_DEPTO_ABC) values (1, 1, '%1')")
                        .arg(QLatin1String(c.PoltDeptoAbc)));
        aplicacao.SetUsa_Politica_Preco(c.UsaPolitica);
        aplicacao.SetPolitica_Atual(c.PoliticaAtual);
        // Worked values. Warranty "G" at 10% gives 99.99 × 1.10 = 109.989, rounded to 109.99.
        // Valuation "V" at 0.10 keeps 109.989. An origin of 25 on 100 gives 125 with no policy on
        // top. A price of 10.006 is rounded to 10.01 first. The 1e-9 tolerance tells 109.99 from
        // 109.989.
        EXPECT_NEAR(PrecoSemItem(QString::fromLatin1(c.Valorizacao), c.Preco, c.Gar2, c.Origem), c.Esperado, 1e-9);
    }
}

TEST_F(Selecao, PoliticaDoDepartamentoPelaCurvaABC)
{
    // A class with a quote reaches the statements as a value.
    Item(30, 100, 0, QStringLiteral("B'"));
    // 'B''' is SQL for B', matching the quoted class of item 30. Department 4, curve B', valuation
    // V carries policy 20%.
    db.exec(QStringLiteral("insert into PEC_POLT_DEPTO_ABC (EMPRESA, REVENDA, DEPTO, CURVA, VALORIZACAO, POLITICA) "
                           "values (1, 1, 4, 'B''', 'V', 20)"));
    aplicacao.SetUsa_Politica_Preco(true);
    aplicacao.SetPolitica_Atual(2);
    aplicacao.SetPolitica_2(0.10);
    auto preco = [&](bool usaPoliticaItem, int depto) {
        double giro = 0, precoReal = 0, custo = 0, disponivel = 0;
        int prazo = 0;
        QString classe, promocao;
        geralBD->Servidor()->AtualizaSelPeca(giro, precoReal, custo, disponivel, prazo, classe, promocao, 30, 0, false,
                                             QStringLiteral("V"), QString(), 0, 0, 0, 0, 100, usaPoliticaItem, depto, -1);
        return precoReal;
    };
    // With the item's department policy on and department 4, the price is 100 × 1.20 = 120.
    // Without the flag, or in department 5 (no row), policy 2 at 0.10 gives 110.
    EXPECT_NEAR(preco(true, 4), 120, 1e-9);
    EXPECT_NEAR(preco(false, 4), 110, 1e-9);
    EXPECT_NEAR(preco(true, 5), 110, 1e-9);
    // A failing query counts as no department policy.
    db.exec(QStringLiteral("drop table PEC_POLT_DEPTO_ABC"));
    EXPECT_NEAR(preco(true, 4), 110, 1e-9);
}

TEST_F(Selecao, CustoMedioQuandoNaoHaPreco)
{
    struct TCaso
    {
        int Menu;
        const char *Quantidade;
        double Esperado;
    };
    const TCaso casos[] = {
        {70000, "4", 62.5}, {83100, "4", 0}, {81000, "4", 0}, {70000, "0", 0}, {70000, "null", 0},
    };
    Item(40, 0);
    for (const TCaso &c : casos) {
        SCOPED_TRACE(QStringLiteral("menu %1, quantidade %2").arg(c.Menu).arg(QLatin1String(c.Quantidade)).toStdString());
        // The quantity is placed raw in the SQL, so the text "null" stores SQL NULL rather than a
        // string.
        db.exec(QStringLiteral("update PEC_ITEM_REVENDA set QTD_CONTABIL = %1 where ITEM_ESTOQUE = 40")
                    .arg(QLatin1String(c.Quantidade)));
        aplicacao.SetUltimoMenuChamado(c.Menu);
        EXPECT_NEAR(Campo(AbreSelecao(40), "PRECO_REAL"), c.Esperado, 1e-9);
    }
}

TEST_F(Selecao, CodigoDePromocaoQueNaoENumeroFicaDeFora)
{
    Item(40, 100);
    // No PEC_PROMOCAO rows exist here. The promotion codes reach AtualizaSelPeca only through its
    // promotion-list argument.
    ItemPromocao(8, 40, 11);
    ItemPromocao(6, 40, 33);
    auto promocao = [&](const QString &promocoes, double &preco) {
        double giro = 0, custo = 0, disponivel = 0;
        int prazo = 0;
        QString classe, tem;
        geralBD->Servidor()->AtualizaSelPeca(giro, preco, custo, disponivel, prazo, classe, tem, 40, 0, false,
                                             QStringLiteral("V"), promocoes, 0, 0, 0, 0, 100, false, 0, -1);
        return tem;
    };
    double preco = 0;
    // A text that is not a whole number is ignored, so no promotion applies: the flag is 'N' and
    // the price stays 100.
    EXPECT_EQ(promocao(QStringLiteral("1 or 1=1"), preco), QStringLiteral("N"));
    EXPECT_DOUBLE_EQ(preco, 100);
    // The list is split on CR LF and each piece is trimmed. "x" is dropped, and " 6 " and "8" are
    // kept. Promotion 6 is first, so its 33 wins over 8's 11.
    EXPECT_EQ(promocao(QStringLiteral("x\r\n 6 \r\n8"), preco), QStringLiteral("S"));
    EXPECT_DOUBLE_EQ(preco, 33);
}

TEST_F(Selecao, AcrescimoDePartilhaInterestadual)
{
    // The dealership switch for the sharing surcharge. Each case rewrites it.
    db.exec(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, USAR_PER_ACRESCIMO_PARTILHA) values (1, 1, 'S')"));
    db.exec(QStringLiteral("insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, IDENT_DESTINO) "
                           "values (1, 1, 6102, '2')"));
    db.exec(QStringLiteral("insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, IDENT_DESTINO) "
                           "values (1, 1, 5102, '1')"));
    // Both operations get an RJ row with different rates (12 and 18) and a 10% surcharge.
    // Operation 6102's destination '2' marks it as interstate, and 5102's '1' marks it as
    // internal.
    for (int cfop : {6102, 5102})
        db.exec(QStringLiteral("insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_ICMS_UF_DESTINO, "
                               "ALIQ_ICMS_UF_ENVOLVI, PER_ACRESCIMO_PARTILHA) values (1, 1, %1, 'RJ', 12, 18, 10)")
                    .arg(cfop));
    // Equal rates: not a sharing row.
    db.exec(QStringLiteral("insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_ICMS_UF_DESTINO, "
                           "ALIQ_ICMS_UF_ENVOLVI, PER_ACRESCIMO_PARTILHA) values (1, 1, 6102, 'MG', 12, 12, 10)"));
    Item(50, 100);

    struct TCaso
    {
        const char *Nome;
        const char *UF;
        int Presenca;
        int Operacao;
        const char *Chave;
        double Preco;
    };
    // The surcharge (100 → 110) is expected only with a client from another state, presence 2 or
    // 9, the switch on, a registered interstate operation and unequal rates. Each case breaks one
    // of these conditions.
    const TCaso casos[] = {
        {"cliente no estado da revenda", "SP", 2, 6102, "S", 100},
        {"outro estado, presença 2", "RJ", 2, 6102, "S", 110},
        {"outro estado, presença 9", "RJ", 9, 6102, "S", 110},
        {"presença 1 (presencial)", "RJ", 1, 6102, "S", 100},
        {"revenda sem o acréscimo", "RJ", 2, 6102, "N", 100},
        {"operação sem cadastro", "RJ", 2, 6999, "S", 100},
        {"operação interna (destino 1)", "RJ", 2, 5102, "S", 100},
        {"sem operação", "RJ", 2, -1, "S", 100},
        {"estado com alíquotas iguais", "MG", 2, 6102, "S", 100},
    };
    // The transaction type and client code appear among the fiscal-operation call's arguments
    // checked at the end.
    geralBD->sPbTipoTransacao = QStringLiteral("P21");
    aplicacao.SetCodigo_do_Cliente(77);
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.Nome);
        db.exec(QStringLiteral("update GER_REVENDA set USAR_PER_ACRESCIMO_PARTILHA = '%1'").arg(QLatin1String(c.Chave)));
        geralBD->sPbUFCLiente = QString::fromLatin1(c.UF);
        geralBD->iPbIndicadorPresenca = c.Presenca;
        // The fiscal operation returned for this case. 6999 has no registration, and -1 stands for
        // no operation.
        gravador.Respostas[QStringLiteral("RetornaCFO")] = c.Operacao;
        TClientDataSet *cds = AbreSelecao(50);
        EXPECT_NEAR(Campo(cds, "PRECO_REAL"), c.Preco, 1e-9);
        // The surcharged-price column holds the price only when the surcharge applied, and 0
        // otherwise.
        EXPECT_NEAR(Campo(cds, "PRECO_ACRESCIMO_PARTILHA"), c.Preco == 100 ? 0 : c.Preco, 1e-9);
    }
    const TChamadaOperacao *cfo = UltimaChamada("RetornaCFO");
    ASSERT_NE(cfo, nullptr);
    // The last call comes from the MG case. It carries company, dealership, the client's state,
    // P21, client 77, the item's tax code 7, "P", two empty texts, 0 and 0.0.
    EXPECT_EQ(cfo->Argumentos, (QVariantList{1, 1, QStringLiteral("MG"), QStringLiteral("P21"), 77, 7,
                                             QStringLiteral("P"), QString(), QString(), 0, 0.0}));
}

TEST_F(Selecao, PoliticaDeOrigemDaPeca)
{
    Item(60, 100, 0, QStringLiteral("C"), QStringLiteral("Z"), QStringLiteral("I"));
    Item(61, 100, 0, QStringLiteral("C"), QStringLiteral("Z"), QStringLiteral("N"));
    db.exec(QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, UTILIZA_POLITICA_ORIGEM_PC_IT, "
                           "PER_ORIGEM_NACIONAL_PC_IT, PER_ORIGEM_IMPORTADO_PC_IT) values (1, 1, 'S', 10, 25)"));
    aplicacao.SetUsa_Politica_Preco(true);
    aplicacao.SetPolitica_Atual(1);
    aplicacao.SetPolitica_1(0.05);
    // With the origin policy on, the origin percentage replaces policy 1's 5%: imported 'I' gives
    // 100 × 1.25 = 125, and national 'N' gives 110.
    EXPECT_NEAR(Campo(AbreSelecao(60), "PRECO_REAL"), 125, 1e-9);
    EXPECT_NEAR(Campo(AbreSelecao(61), "PRECO_REAL"), 110, 1e-9);
    // Policy off: the policy in force applies.
    db.exec(QStringLiteral("update PEC_PARAMETRO set UTILIZA_POLITICA_ORIGEM_PC_IT = 'N'"));
    // With the origin policy off, policy 1 applies: 100 × 1.05 = 105.
    EXPECT_NEAR(Campo(AbreSelecao(60), "PRECO_REAL"), 105, 1e-9);
    // The preset -7 shows that the lookup resets its output to 0 when it returns false.
    double percentual = -7;
    EXPECT_FALSE(geralBD->BuscaPercentualPoliticaOrigem(1, 1, QStringLiteral("I"), percentual));
    EXPECT_DOUBLE_EQ(percentual, 0);
}

TEST_F(Selecao, TextosDeDisponibilidade)
{
    Item(70, 100);
    // A second dealership row for item 70. After Last, the expected call carries dealership 2.
    db.exec(QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE) values (1, 2, 70)"));
    TClientDataSet *revenda = geralBD->cdsRevenda;
    revenda->ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
    revenda->ParamByName(QStringLiteral("Item_Estoque")).SetAsInteger(70);
    revenda->Open();
    revenda->Last();
    // The display text is recomputed from the recorder's answer on every read. A negative
    // availability is shown as zero, and values get three decimals with comma decimals and dot
    // thousands.
    for (auto [disponivel, texto] : {std::pair{-3.0, "0,000"}, std::pair{1234.5, "1.234,500"}, std::pair{0.0, "0,000"}}) {
        gravador.Respostas[QStringLiteral("MovimentaItem")] = disponivel;
        EXPECT_EQ(revenda->FieldByName(QStringLiteral("DISPONIVEL"))->DisplayText(), QLatin1String(texto));
    }
    EXPECT_EQ(UltimaChamada("MovimentaItem")->Argumentos.mid(1),
              (QVariantList{1, 2, 70, QStringLiteral("DISPONIVEL"), QStringLiteral("BALCAO"), 0.0, true}));

    // The selection's text: the value of the row's calculation serves once.
    gravador.Respostas[QStringLiteral("MovimentaItem")] = 5;
    TClientDataSet *selecao = AbreSelecao(70);
    TField *campo = selecao->FieldByName(QStringLiteral("DISPONIVEL"));
    EXPECT_DOUBLE_EQ(Campo(selecao, "PRECO_REAL"), 100);
    const int calculo = Chamadas("MovimentaItem");
    gravador.Respostas[QStringLiteral("MovimentaItem")] = -3;
    QString texto;
    // Under menu 70000 the text reuses the value computed when the row was opened (5). No new
    // MovimentaItem call is made, although the recorder now answers -3.
    geralBD->cdsSelPecaDISPONIVELGetText(campo, texto, true);
    EXPECT_EQ(texto, QStringLiteral("5,000"));
    EXPECT_EQ(Chamadas("MovimentaItem"), calculo);
    // Under menu 70730 the text asks again, this time with the "OFICINA" location, and shows the
    // negative value as it is.
    aplicacao.SetUltimoMenuChamado(70730);
    geralBD->cdsSelPecaDISPONIVELGetText(campo, texto, true);
    EXPECT_EQ(texto, QStringLiteral("-3,000"));
    EXPECT_EQ(Chamadas("MovimentaItem"), calculo + 1);
    EXPECT_EQ(UltimaChamada("MovimentaItem")->Argumentos.at(5), QStringLiteral("OFICINA"));
}

TEST_F(Selecao, ApresentacaoDaSelecao)
{
    Item(80, 100);
    TClientDataSet *cds = AbreSelecao(80);
    struct TCaso
    {
        const char *Campo, *Rotulo;
        int Largura;
        const char *Formato;
    };
    // A width of 0 in a case means the width is not checked. The label and format are always
    // compared, and an empty format means none is set.
    const TCaso casos[] = {
        {"ITEM_ESTOQUE_PUB", "Item Estoque", 22, ""},
        {"DES_ITEM_ESTOQUE", "Descrição", 40, ""},
        {"UNIDADE_MEDIDA", "UM", 3, ""},
        {"PRECO", "Preço", 15, "###,###,##0.00"},
        {"PRECO_REAL", "Preço", 15, "###,###,##0.00"},
        {"ITEM_ESTOQUE_SUBSTITUTO", "Substituto", 10, ""},
        {"ITEM_PUB_REFERENCIADO", "Item Alternativo", 22, ""},
        {"DISPONIVEL", "DISPONIVEL", 0, "###,###,##0.00"},
        {"PRECO_A_VISTA", "PRECO_A_VISTA", 0, "###,###,##0.00"},
        {"PCT_DESCONTO", "PCT_DESCONTO", 0, "###,##0.00"},
        {"PRECO_ACRESCIMO_PARTILHA", "PRECO_ACRESCIMO_PARTILHA", 0, "###,##0.00"},
        {"GIRO_IDEAL", "Giro", 0, "###,##0.00"},
        {"CL_ABC123", "CL", 0, ""},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.Campo);
        TField *f = cds->FieldByName(QString::fromLatin1(c.Campo));
        EXPECT_EQ(f->DisplayLabel(), QString::fromUtf8(c.Rotulo));
        if (c.Largura) {
            EXPECT_EQ(f->DisplayWidth(), c.Largura);
        }
        EXPECT_EQ(f->DisplayFormat(), QString::fromLatin1(c.Formato));
    }
}
