// Field preparation of the parts-selection module and the routines behind it.
#include "gen_fixture.h"

#include "framework/PreparaCampos.h"
#include "platform/companion/TaviraPecas01.h"

// Inicia builds the persistent fields. antes keeps cdsSelPeca's field count to show that later
// calls add nothing.
TEST_F(GenInicio, PreparaCamposConstroiOsCamposUmaVez)
{
    ASSERT_TRUE(Inicia());
    const int antes = geralBD->cdsSelPeca->FieldCount();

    // A case with null classe checks only the name and kind of a data field.
    struct Caso { const char *dataset; const char *campo; TFieldKind tipo; const char *classe;
                  const char *rotulo; const char *formato; int tamanho; };
    const Caso casos[] = {
        {"cdsAlternativa", "DISPONIVEL", fkCalculated, "TFloatField", "Disponível", "###,###,##0.00", 0},
        {"cdsSelPeca", "PRECO_REAL", fkCalculated, "TFloatField", "Preço Real", "###,###,##0.00", 0},
        {"cdsSelPeca", "PRC_CUSTO", fkCalculated, "TFloatField", "Preço Custo", "###,###,##0.00", 0},
        {"cdsSelPeca", "GIRO_IDEAL", fkCalculated, "TFloatField", "Giro", "###,##0.00", 0},
        {"cdsSelPeca", "PRAZO_ENTREGA", fkCalculated, "TFloatField", "Prazo", "#####0", 0},
        {"cdsSelPeca", "CL_ABC123", fkCalculated, "TStringField", "CL", "", 2},
        {"cdsMensagemRec", "LIDA", fkCalculated, "TStringField", "Lida", "", 1},
        {"cdsMensagemRec", "ENVIADOPOR", fkLookup, "TStringField", "De", "", 15},
        {"cdsMensagemEnv", "LIDA", fkCalculated, "TStringField", "Lida", "", 1},
        {"cdsMensagemEnv", "ENVIADOPARA", fkLookup, "TStringField", "Para", "", 15},
        // Persistent data fields cloned from the statements.
        {"cdsSelPeca", "DRT_MBB", fkData, nullptr, nullptr, nullptr, 0},
        {"cdsSelPeca", "ITEM_PUB_REFERENCIADO", fkData, nullptr, nullptr, nullptr, 0},
        {"cdsSelPeca", "ORIGEM_PECA", fkData, nullptr, nullptr, nullptr, 0},
        {"cdsAlternativa", "PRECO_ALTERNATIVO", fkData, nullptr, nullptr, nullptr, 0},
        {"cdsMensagemEnv", "USUARIO_DESTINO", fkData, nullptr, nullptr, nullptr, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.dataset) + "." + c.campo);
        TClientDataSet *ds = geralBD->ClientDataSet(QString::fromUtf8(c.dataset));
        ASSERT_NE(ds, nullptr);
        // False here means the dataset uses the prepared persistent fields.
        EXPECT_FALSE(ds->DefaultFields());
        TField *f = ds->FindField(QString::fromUtf8(c.campo));
        ASSERT_NE(f, nullptr);
        // Each field component is named after its dataset followed by the field name.
        EXPECT_EQ(f->Name(), QString::fromUtf8(c.dataset) + QString::fromUtf8(c.campo));
        EXPECT_EQ(f->FieldKind(), c.tipo);
        if (!c.classe)
            continue;
        EXPECT_EQ(f->ClassName(), QString::fromUtf8(c.classe));
        EXPECT_EQ(f->DisplayLabel(), QString::fromUtf8(c.rotulo));
        EXPECT_EQ(f->DisplayFormat(), QString::fromUtf8(c.formato));
        if (c.tamanho) {
            EXPECT_EQ(f->Size(), c.tamanho);
        }
        if (c.tipo == fkLookup) {
            // The lookup fields turn USUARIO into LOGIN through geral's cdsUsuarioCon.
            EXPECT_EQ(f->LookupDataSet(), geral->cdsUsuarioCon);
            EXPECT_EQ(f->LookupKeyFields(), QStringLiteral("USUARIO"));
            EXPECT_EQ(f->LookupResultField(), QStringLiteral("LOGIN"));
        }
    }
    // The parts-selection statement's columns come first, in order, then the
    // calculated ones.
    EXPECT_EQ(geralBD->cdsSelPeca->Fields()[0]->FieldName(), QStringLiteral("DRT_MBB"));
    // antes - 1 is the last field, the calculated CL_ABC123.
    EXPECT_EQ(geralBD->cdsSelPeca->Fields()[antes - 1]->FieldName(), QStringLiteral("CL_ABC123"));

    // Once: a second call, and the first open of a dataset, change nothing.
    geralBD->PreparaCampos();
    // cdsAlternativa needs both parameters set before Open.
    geralBD->cdsAlternativa->ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
    geralBD->cdsAlternativa->ParamByName(QStringLiteral("Item_Estoque")).SetAsInteger(1);
    geralBD->cdsAlternativa->Open();
    EXPECT_EQ(geralBD->cdsSelPeca->FieldCount(), antes);
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST_F(GenInicio, PrimeiraAberturaPreparaOsCamposEMostraODisponivel)
{
    // Item 10 has item 20 as alternative, and item 20 holds 1234.5 at company 1, dealership 1.
    db.load({
        QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (1, 10, 'A-10')"),
        QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (1, 20, 'B-20')"),
        QStringLiteral("insert into PEC_ITEM_ALTERNATIVO (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_REFERENCIADO) values (1, 10, 20)"),
        QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL) values (1, 1, 20, 1234.5)"),
    });
    // Start-up without step 8: the first open prepares the fields.
    CriaModulos();
    ASSERT_TRUE(geral->ConexaoOK());
    // CriaModulos alone leaves the fields unprepared until a dataset is opened.
    EXPECT_FALSE(geralBD->dtsspreparados);
    TClientDataSet *alt = geralBD->cdsAlternativa;
    alt->ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
    alt->ParamByName(QStringLiteral("Item_Estoque")).SetAsInteger(10);
    alt->Open();
    EXPECT_TRUE(geralBD->dtsspreparados);
    ASSERT_EQ(alt->RecordCount(), 1);
    // The available quantity of the referenced item, from the parts library.
    EXPECT_EQ(alt->FieldByName(QStringLiteral("DISPONIVEL"))->DisplayText(), QStringLiteral("1.234,500"));
}

TEST_F(GenInicio, CampoDeTipoNaoPrevistoParaAPreparacao)
{
    ASSERT_TRUE(Inicia());
    TClientDataSet alvo(geral.get());
    alvo.setObjectName(QStringLiteral("cdsAlvo"));
    // Queues the answer for the error dialog the unexpected boolean column raises.
    dialogs->Enqueue(ui::mrOk);
    geral->PreparaCamposSds(QStringLiteral("select EMPRESA, cast(null as boolean) ATIVO, REVENDA "
                                           "from GER_REVENDA where EMPRESA = -1"),
                            &alvo, false);
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].type, ui::mtError);
    EXPECT_EQ(dialogs->Calls()[0].text,
              QStringLiteral("Campo do tipo [TBooleanField] encontrado e não previsto!"));
    // The field before stays; none after it is made.
    ASSERT_EQ(alvo.FieldCount(), 1);
    EXPECT_EQ(alvo.Fields()[0]->Name(), QStringLiteral("cdsAlvoEMPRESA"));

    // Preparing the same dataset again is a caller error.
    EXPECT_THROW(geral->PreparaCamposSds(QStringLiteral("select EMPRESA from GER_REVENDA where EMPRESA = -1"),
                                         &alvo, false),
                 EDatabaseError);
}

TEST_F(GenInicio, NumericoPreparadoGuardaPrecisaoEEscala)
{
    ASSERT_TRUE(Inicia());
    TClientDataSet alvo(geral.get());
    alvo.setObjectName(QStringLiteral("cdsNum"));
    const QString sql = QStringLiteral("select cast(0 as numeric(12,2)) V, cast(0 as numeric(15,4)) Q, "
                                       "cast('' as varchar(30)) T from GER_DBVERSAO where VERSAO is null");
    // The cloned fields must match cdsPreparaCampos in class and size, and in precision for BCD
    // classes.
    geral->PreparaCamposSds(sql, &alvo, false);
    TClientDataSet &origem = *geral->cdsPreparaCampos;
    ASSERT_EQ(alvo.FieldCount(), origem.FieldCount());
    for (int i = 0; i < alvo.FieldCount(); ++i) {
        SCOPED_TRACE(origem.Fields()[i]->FieldName().toStdString());
        EXPECT_EQ(alvo.Fields()[i]->ClassName(), origem.Fields()[i]->ClassName());
        EXPECT_EQ(alvo.Fields()[i]->Size(), origem.Fields()[i]->Size());
        if (origem.Fields()[i]->ClassName().endsWith(QStringLiteral("BCDField"))) {
            EXPECT_EQ(alvo.Fields()[i]->Precision(), origem.Fields()[i]->Precision());
        }
    }
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST(GenEncontrouCampo, ListasComESemAspas)
{
    struct Caso { const char *lista; const char *campo; bool achou; };
    // In a quoted list, only a whole item without quotes matches. In an unquoted list, the
    // character after each comma is skipped, so "10,20" misses 20 while "10, 20" finds it.
    const Caso casos[] = {
        {"'10', '20'", "10", true},
        {"'10', '20'", "20", true},
        {"'10', '20'", "'20'", false},
        {"'10', '20'", "2", false},
        {"10,20", "10", true},
        {"10,20", "20", false},  // the character after the comma is skipped
        {"10, 20", "20", true},
        {"", "10", false},
        {"7", "7", true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.lista) + " / " + c.campo);
        EXPECT_EQ(EncontrouCampo(QString::fromUtf8(c.lista), QString::fromUtf8(c.campo)), c.achou);
    }
}
