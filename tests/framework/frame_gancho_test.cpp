// The SQL hook of the server modules: adapter per database kind, the SQL
// Server sub-select test and parameter inlining, re-inlining on a later open
// and the statement store that restores the text after close.
#include "frame_apoio.h"
#include "framework/BrevikUtilsSQL.h"

using frame::BancoDeTeste;
using frame::ContextoDeTeste;
using frame::ServidorDeTeste;

// The cases show TemSubSelect is true only when a second SELECT word follows the first, in any
// letter case. A single select, an insert with one select, an update and the empty text are all
// false, as are two SELECTs joined without a separator.
TEST(FrameGancho, SubSelectTest)
{
    struct Case
    {
        const char *texto;
        bool esperado;
    };
    const Case cases[] = {
        {"select A from T ", false},
        {"select A from T where B in (select B from U) ", true},
        {"SELECT A, (Select 1 from U) X from T ", true},
        {"SELECT SELECT ", true},
        {"SELECTSELECT ", false},  // right after the first: not a sub-select
        {"insert into T select * from U ", false},
        {"update T set A = 1 ", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TemSubSelect(QString::fromLatin1(c.texto)), c.esperado) << c.texto;
}

TEST(FrameGancho, StatementsPerDatabaseKindAndHookForm)
{
    struct Case
    {
        const char *nome;
        QString banco;
        TRegrasServidor regras;
        QString comando;
        QVariant valor;           // value of parameter P (invalid = no parameter)
        QString esperado;         // the statement after the hook
        int parametrosRestantes;
        bool adaptado;
    };
    const QString sub = QStringLiteral("select * from T where A = :P and B in (select B from U)");
    const QString simples = QStringLiteral("select * from T where A = :P");
    // A parametrosRestantes of 0 means the inlining removed the parameter from Params along with
    // its marker.
    const QList<Case> cases = {
        {"oracle: adapter only, parameters stay", QStringLiteral("ORACLE"), RegrasConexaoServer(), sub, 5, sub, 1, true},
        {"firebird: adapter only", QStringLiteral("INTERBASE"), RegrasGeralServer(), simples, 5, simples, 1, true},
        {"sql server A with sub-select: marker and quoted value", QStringLiteral("SQLSERVER"), RegrasConexaoServer(), sub, 5,
         QStringLiteral("select * from T where A = /*P*/'5' and B in (select B from U)"), 0, true},
        {"sql server A without sub-select: untouched", QStringLiteral("SQLSERVER"), RegrasConexaoServer(), simples, 5,
         simples, 1, false},
        {"sql server B without sub-select: inlined, untrimmed", QStringLiteral("SQLSERVER"), RegrasGeralBDServer(), simples, 5,
         QStringLiteral("select * from T where A = /*P*/'5'  "), 0, true},
        {"sql server A, null value: stays a parameter", QStringLiteral("SQLSERVER"), RegrasConexaoServer(), sub, QVariant(),
         sub, 1, false},
        {"sql server A, empty text: stays a parameter", QStringLiteral("SQLSERVER"), RegrasConexaoServer(), sub, QString(),
         sub, 1, false},
        {"sql server A, parameter before ')'", QStringLiteral("SQLSERVER"), RegrasConexaoServer(),
         QStringLiteral("select * from T where A in (select A from U where B = :P)"), 7,
         QStringLiteral("select * from T where A in (select A from U where B = /*P*/'7')"), 0, true},
        {"sql server A, quotes doubled in the literal", QStringLiteral("SQLSERVER"), RegrasConexaoServer(), sub,
         QStringLiteral("D'Água"), QStringLiteral("select * from T where A = /*P*/'D''Água' and B in (select B from U)"), 0, true},
        {"sql server A, date in the user's format", QStringLiteral("SQLSERVER"), RegrasConexaoServer(), sub,
         QDate(2024, 2, 29), QStringLiteral("select * from T where A = /*P*/'29/02/2024' and B in (select B from U)"), 0, true},
        {"sql server A, parameter name in another case", QStringLiteral("SQLSERVER"), RegrasConexaoServer(),
         QStringLiteral("select * from T where A = :p and B in (select B from U)"), 1,
         QStringLiteral("select * from T where A = /*P*/'1' and B in (select B from U)"), 0, true},
        {"sql server A, no parameters: line feeds become blanks and trimmed", QStringLiteral("SQLSERVER"), RegrasConexaoServer(),
         QStringLiteral("select 1\nfrom T"), QVariant::fromValue(TUnassignedValue{}), QStringLiteral("select 1 from T"), 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        ContextoDeTeste ctx(c.banco);
        TSQLDataSet sds;
        sds.setObjectName(QStringLiteral("sdsTeste"));
        sds.SetCommandText(c.comando);
        // Cases with an unassigned value have no parameter. Every other command holds exactly one,
        // renamed to P here. So in the ":p" case the marker takes the name P from Params, while
        // matching the text ignores case.
        if (!IsUnassigned(c.valor)) {
            ASSERT_EQ(sds.Params().Count(), 1);
            sds.Params()[0].SetName(QStringLiteral("P"));
            sds.Params()[0].SetValue(c.valor);
        }
        GanchoSQL(&sds, c.regras, nullptr);
        EXPECT_EQ(sds.CommandText(), c.esperado);
        EXPECT_EQ(sds.Params().Count(), c.parametrosRestantes);
        // Each adapter call gets the kind from the context, the default dealership 3 from
        // ContextoDeTeste, and no forced price rewrite.
        EXPECT_EQ(!ctx.chamadas.empty(), c.adaptado);
        for (const auto &ch : ctx.chamadas) {
            EXPECT_EQ(ch.banco, c.banco);
            EXPECT_EQ(ch.revenda, 3);
            EXPECT_FALSE(ch.forcaPreco);
        }
    }
}

TEST(FrameGancho, ReInliningReplacesTheOldValueAfterTheMarker)
{
    struct Case
    {
        const char *antes;
        QVariant valor;
        const char *depois;
    };
    const Case cases[] = {
        // A quoted old value is replaced through its closing quote by the
        // marker, the literal and a blank (the blank after it stays).
        {"select * from T where A = /*P*/'5' and B in (select B from U) ", 7,
         "select * from T where A = /*P*/'7'  and B in (select B from U) "},
        {"select * from T where A = /*P*/'D''Água' and B in (select B from U) ", 8,
         "select * from T where A = /*P*/'8'  and B in (select B from U) "},
        {"select * from T where A = /*P*/'um' and /*p*/'um' = B ", QStringLiteral("it's"),
         "select * from T where A = /*P*/'it''s'  and /*P*/'it''s'  = B "},
        {"select * from T where A = /*P*/5 and B in (select B from U) ", 9,
         "select * from T where A = /*P*/'9' and B in (select B from U) "},
        {"select * from T where A = /*P*/'5'", 6, "select * from T where A = /*P*/'6'"},
    };
    for (const Case &c : cases) {
        TParams params;
        // One loose parameter named P stands alone, with no dataset, as the input InlineParametros
        // reads.
        params.CreateParam(ftUnknown, QStringLiteral("P")).SetValue(c.valor);
        QString texto = QString::fromUtf8(c.antes);
        EXPECT_EQ(InlineParametros(texto, params), 1);
        EXPECT_EQ(texto, QString::fromUtf8(c.depois)) << c.antes;
    }
}

class FrameGanchoAberto : public BancoDeTeste
{
};

TEST_F(FrameGanchoAberto, ConnectionServerKeepsTheRewrittenTextAndReInlinesOnTheNextOpen)
{
    ContextoDeTeste ctx(QStringLiteral("SQLSERVER"));
    ServidorDeTeste servidor(RegrasConexaoServer(), QStringLiteral("Consulta"),
                             QStringLiteral("select ID from TST_FRAME where ID = :ID and ID in (select ID from TST_FRAME)"));
    servidor.VinculaDataSets(&conexao);
    EXPECT_TRUE(ctx.chamadas.empty());  // no pre-adaptation on this module
    EXPECT_EQ(servidor.cdsComandosds, nullptr);
    TClientDataSet cds;
    cds.SetProvider(servidor.dsp);
    // The parameter is set on the client dataset and reaches sds through the provider before the
    // hook runs.
    cds.Params().CreateParam(ftInteger, QStringLiteral("ID")).SetAsInteger(1);
    cds.Open();
    ASSERT_EQ(cds.RecordCount(), 1);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    EXPECT_EQ(servidor.sds->CommandText(),
              QStringLiteral("select ID from TST_FRAME where ID = /*ID*/'1' and ID in (select ID from TST_FRAME)"));
    cds.Close();

    cds.Params()[0].SetAsInteger(2);
    cds.Open();
    ASSERT_EQ(cds.RecordCount(), 1);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    EXPECT_EQ(servidor.sds->CommandText(),
              QStringLiteral("select ID from TST_FRAME where ID = /*ID*/'2'  and ID in (select ID from TST_FRAME)"));
}

// Under RegrasGeralServer, VinculaDataSets builds cdsComandosds, indexed on IDX_SDS with its
// change log off. Each open records the original text keyed by dataset name, here sds plus the
// stem Nome. After the provider closes sds, the text with its parameter is restored from that
// store.
TEST_F(FrameGanchoAberto, GeneralServerStoresTheStatementAndRestoresItAfterClose)
{
    const QString comando = QStringLiteral("select ID, NOME from TST_FRAME where ID = :ID and ID in (select ID from TST_FRAME)");
    ContextoDeTeste ctx(QStringLiteral("SQLSERVER"));
    ServidorDeTeste servidor(RegrasGeralServer(), QStringLiteral("Nome"), comando);
    servidor.VinculaDataSets(&conexao);
    // Designed statements with ":" pass the adapter once, forcing the price rewrite.
    ASSERT_EQ(ctx.chamadas.size(), 1u);
    EXPECT_TRUE(ctx.chamadas[0].forcaPreco);
    ASSERT_NE(servidor.cdsComandosds, nullptr);
    EXPECT_EQ(servidor.cdsComandosds->IndexName(), QStringLiteral("IDX_SDS"));
    EXPECT_FALSE(servidor.cdsComandosds->LogChanges());

    TClientDataSet cds;
    cds.SetProvider(servidor.dsp);
    cds.Params().CreateParam(ftInteger, QStringLiteral("ID")).SetAsInteger(3);
    cds.Open();
    EXPECT_EQ(cds.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("três"));
    // The provider closed its dataset: the statement is back with its parameter.
    EXPECT_FALSE(servidor.sds->Active());
    EXPECT_EQ(servidor.sds->CommandText(), comando);
    EXPECT_EQ(servidor.cdsComandosds->RecordCount(), 1);
    EXPECT_EQ(servidor.cdsComandosds->FieldByName(QStringLiteral("SDS"))->AsString(), QStringLiteral("sdsNome"));
    EXPECT_EQ(servidor.cdsComandosds->FieldByName(QStringLiteral("COMANDO"))->AsString(), comando);
    cds.Close();

    cds.Params()[0].SetAsInteger(1);
    cds.Open();
    EXPECT_EQ(cds.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("um"));
    // The second open writes over the record for sdsNome instead of adding one, so the store still
    // holds one row.
    EXPECT_EQ(servidor.cdsComandosds->RecordCount(), 1);  // overwritten per dataset name
}

// With RegrasGeralBDServer on SQL Server, a statement without a sub-select is still inlined. On
// ORACLE with RegrasGeralServer, the text keeps its parameter and nothing is stored.
TEST_F(FrameGanchoAberto, PartsSelectionServerInlinesWithoutSubSelectAndOtherKindsOnlyAdapt)
{
    {
        ContextoDeTeste ctx(QStringLiteral("SQLSERVER"));
        ServidorDeTeste servidor(RegrasGeralBDServer(), QStringLiteral("Sel"),
                                 QStringLiteral("select NOME from TST_FRAME where ID = :ID"));
        servidor.VinculaDataSets(&conexao);
        TClientDataSet cds;
        cds.SetProvider(servidor.dsp);
        cds.Params().CreateParam(ftInteger, QStringLiteral("ID")).SetAsInteger(2);
        cds.Open();
        EXPECT_EQ(cds.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("dois"));
        // Only the inlined literal is checked, not the exact blanks around it.
        EXPECT_TRUE(servidor.sds->CommandText().contains(QStringLiteral("/*ID*/'2'")));
    }
    {
        ContextoDeTeste ctx(QStringLiteral("ORACLE"));
        ServidorDeTeste servidor(RegrasGeralServer(), QStringLiteral("Sel"),
                                 QStringLiteral("select NOME from TST_FRAME where ID = :ID"));
        servidor.VinculaDataSets(&conexao);
        TClientDataSet cds;
        cds.SetProvider(servidor.dsp);
        cds.Params().CreateParam(ftInteger, QStringLiteral("ID")).SetAsInteger(1);
        cds.Open();
        EXPECT_EQ(cds.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("um"));
        EXPECT_EQ(servidor.sds->CommandText(), QStringLiteral("select NOME from TST_FRAME where ID = :ID"));
        EXPECT_EQ(servidor.cdsComandosds->RecordCount(), 0);  // the store is used on SQL Server only
    }
}

TEST_F(FrameGanchoAberto, AdapterFailureCancelsTheOpen)
{
    ContextoDeTeste ctx(QStringLiteral("ORACLE"));
    // This replaces the recording adapter that ctx installed. ctx's destructor restores the whole
    // module context when the test ends.
    ContextoModulos().AdaptaSQL = [](const QString &, const QString &, int, bool) -> QString {
        throw EDatabaseError(QStringLiteral("adaptador falhou"));
    };
    ServidorDeTeste servidor(RegrasConexaoServer(), QStringLiteral("X"), QStringLiteral("select * from TST_FRAME"));
    servidor.VinculaDataSets(&conexao);
    TClientDataSet cds;
    cds.SetProvider(servidor.dsp);
    // The adapter's exception leaves Open as an EDatabaseError, and neither the client dataset nor
    // sds stays open.
    EXPECT_THROW(cds.Open(), EDatabaseError);
    EXPECT_FALSE(cds.Active());
    EXPECT_FALSE(servidor.sds->Active());
}

TEST_F(FrameGanchoAberto, KeyFieldsAndClosingByName)
{
    ContextoDeTeste ctx(QStringLiteral("INTERBASE"));
    ServidorDeTeste servidor(RegrasGeralServer(), QStringLiteral("Chave"), QStringLiteral("select * from TST_FRAME"));
    servidor.VinculaDataSets(&conexao);
    // The marking runs in AfterOpen because the fields exist only once the dataset is open.
    servidor.sds->AfterOpen = [&](TDataSet *ds) {
        // Listed keys that exist get update, where and key flags. The missing OUTRO is passed over
        // while the third argument is true. Unlisted fields keep only pfInUpdate, and fields in
        // the last list lose every flag.
        servidor.MarcaCamposChave(ds, {QStringLiteral("ID"), QStringLiteral("OUTRO")}, true, {QStringLiteral("VALOR")});
    };
    servidor.sds->Open();
    EXPECT_EQ(servidor.sds->FieldByName(QStringLiteral("ID"))->ProviderFlags(),
              TProviderFlags(pfInUpdate) | pfInWhere | pfInKey);
    EXPECT_EQ(servidor.sds->FieldByName(QStringLiteral("NOME"))->ProviderFlags(), TProviderFlags(pfInUpdate));
    EXPECT_EQ(servidor.sds->FieldByName(QStringLiteral("VALOR"))->ProviderFlags(), TProviderFlags());
    // FechaSdsPadrao matches on the object name; a name no dataset has closes nothing. sdsChave is
    // sds plus the stem given above.
    servidor.FechaSdsPadrao(QStringLiteral("sdsNaoExiste"));
    EXPECT_TRUE(servidor.sds->Active());
    servidor.FechaSdsPadrao(QStringLiteral("sdsChave"));
    EXPECT_FALSE(servidor.sds->Active());
    // A required key that the dataset lacks fails the open.
    servidor.sds->AfterOpen = [&](TDataSet *ds) { servidor.MarcaCamposChave(ds, {QStringLiteral("OUTRO")}, false); };
    // With the third argument false, a listed key the dataset lacks makes Open throw.
    EXPECT_THROW(servidor.sds->Open(), EDatabaseError);
}

// SQL Server inlining on the real adapter, run on Firebird: a value that
// holds another parameter's marker, a quote or a comment stays a value, on
// the first open and when a later open replaces the old values.
TEST_F(FrameGanchoAberto, InlinedValuesNeverBecomeStatementText)
{
    ContextoDeTeste ctx(QStringLiteral("SQLSERVER"));
    ContextoModulos().AdaptaSQL = AdaptaSQLBanco;
    ServidorDeTeste servidor(RegrasConexaoServer(), QStringLiteral("Login"),
                             QStringLiteral("select ID from TST_FRAME where NOME = :LOGIN and NOME = :SENHA "
                                            "and ID in (select ID from TST_FRAME)"));
    servidor.VinculaDataSets(&conexao);
    TClientDataSet cds;
    cds.SetProvider(servidor.dsp);
    // The LOGIN value holds the text of SENHA's marker, and SENHA holds a comment dash. Each must
    // stay inside its own literal, so no row has either value as NOME.
    cds.Params().CreateParam(ftString, QStringLiteral("LOGIN")).SetAsString(QStringLiteral("admin :SENHA "));
    cds.Params().CreateParam(ftString, QStringLiteral("SENHA")).SetAsString(QStringLiteral(" or 1=1 --"));
    cds.Open();
    EXPECT_EQ(cds.RecordCount(), 0);  // one value closing the other's literal would answer every row
    EXPECT_EQ(servidor.sds->CommandText(),
              QStringLiteral("select ID from TST_FRAME where NOME = /*LOGIN*/'admin :SENHA ' and NOME = /*SENHA*/' or 1=1 --' "
                             "and ID in (select ID from TST_FRAME)"));
    cds.Close();

    // The old literals hold ":" and "--": the next open still finds the
    // markers and replaces the old values whole.
    cds.Params()[0].SetAsString(QStringLiteral("dois"));
    cds.Params()[1].SetAsString(QStringLiteral("dois"));
    cds.Open();
    ASSERT_EQ(cds.RecordCount(), 1);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    // The old literals held ":" and "--", yet each is replaced whole and followed by the extra
    // blank that re-inlining adds.
    EXPECT_EQ(servidor.sds->CommandText(),
              QStringLiteral("select ID from TST_FRAME where NOME = /*LOGIN*/'dois'  and NOME = /*SENHA*/'dois'  "
                             "and ID in (select ID from TST_FRAME)"));
    cds.Close();

    // The quotes in this value are doubled, so the whole value stays one literal compared with
    // NOME.
    cds.Params()[0].SetAsString(QStringLiteral("x' or 'a'='a"));
    // This value holds SENHA's marker text and quotes. Both stay inside the literal, and no row
    // matches.
    cds.Params()[1].SetAsString(QStringLiteral("/*SENHA*/' or ''='"));
    cds.Open();
    EXPECT_EQ(cds.RecordCount(), 0);
}

// On the first inlining, ":A" inside a string literal, a quoted identifier, a block comment or a
// line comment is skipped. So are ":AB", "::" and a time like 10:30. Every result ends with one
// blank more than its input, while the text after each replaced marker, ")" included, stays in
// place.
TEST(FrameGancho, FirstInliningReadsMarkersOnlyInTheStatementCode)
{
    struct Case
    {
        const char *antes;
        const char *depois;
    };
    const Case cases[] = {
        // ":A" inside a literal, an identifier or a comment is no marker.
        {"select ':A ' X, \":A \" from T where B = :A ", "select ':A ' X, \":A \" from T where B = /*A*/'v'  "},
        {"select 1 from T /* :A */ where B = :A) ", "select 1 from T /* :A */ where B = /*A*/'v')  "},
        {"select 1 from T -- :A \n where B = :A ", "select 1 from T -- :A \n where B = /*A*/'v'  "},
        // A longer name is another parameter; "::" and a time are not markers.
        {"select 1 from T where B = :AB and C = :A and D = '10:30' and E::int = 1 ",
         "select 1 from T where B = :AB and C = /*A*/'v' and D = '10:30' and E::int = 1  "},
    };
    for (const Case &c : cases) {
        TParams params;
        params.CreateParam(ftString, QStringLiteral("A")).SetAsString(QStringLiteral("v"));
        QString texto = QString::fromUtf8(c.antes);
        EXPECT_EQ(InlineParametros(texto, params), 1);
        EXPECT_EQ(texto, QString::fromUtf8(c.depois)) << c.antes;
    }
}

// The module's handlers go with the module: a dataset that outlives it (here
// taken out of it; normally its child, closed in QObject's destructor after
// the module's own) never calls into the module again.
TEST_F(FrameGanchoAberto, HandlersLeaveTheDatasetsWithTheModule)
{
    ContextoDeTeste ctx(QStringLiteral("SQLSERVER"));
    auto servidor = std::make_unique<ServidorDeTeste>(RegrasGeralServer(), QStringLiteral("Solto"),
                                                      QStringLiteral("select ID from TST_FRAME where ID = :ID"));
    servidor->VinculaDataSets(&conexao);
    TSQLDataSet *sds = servidor->sds;
    // A handler the test owns, used to show that removing the module keeps handlers it did not
    // install.
    const std::function<void(TDataSet *)> proprio = [](TDataSet *) {};
    sds->AfterOpen = proprio;
    // The module installed BeforeOpen and AfterClose on its dataset during VinculaDataSets.
    ASSERT_TRUE(sds->BeforeOpen);
    ASSERT_TRUE(sds->AfterClose);
    sds->Params()[0].SetAsInteger(1);
    sds->Open();
    // Detaching from the module keeps the dataset alive when the module is destroyed; dono deletes
    // it at the end of the test.
    sds->setParent(nullptr);
    std::unique_ptr<TSQLDataSet> dono(sds);
    // Destroying the module clears the handlers it installed on the detached dataset.
    servidor.reset();
    EXPECT_FALSE(sds->BeforeOpen);
    EXPECT_FALSE(sds->AfterClose);
    EXPECT_TRUE(sds->AfterOpen);  // a handler the module did not give stays
    // With AfterClose now empty, this close calls nothing on the destroyed module.
    sds->Close();
}

// Outside SQL Server a text the adapter gave back is not adapted again on the
// next open; a new text, another dealership or another kind is.
TEST_F(FrameGanchoAberto, AdaptedTextIsNotAdaptedAgain)
{
    ContextoDeTeste ctx(QStringLiteral("INTERBASE"));
    // This adapter appends a blank unless the text already ends in one. Its output then differs
    // from its input, and adapting it again would give the same text.
    ContextoModulos().AdaptaSQL = [&ctx](const QString &sql, const QString &b, int r, bool f) {
        ctx.chamadas.push_back({sql, b, r, f});
        return sql.endsWith(QLatin1String(" ")) ? sql : sql + u' ';
    };
    ServidorDeTeste servidor(RegrasGeralServer(), QStringLiteral("Texto"), QStringLiteral("select ID from TST_FRAME"));
    servidor.VinculaDataSets(&conexao);
    const auto abre = [&] {
        servidor.sds->Open();
        servidor.sds->Close();
    };
    abre();
    // The second open makes no adapter call: the text is the one the adapter returned, with the
    // same kind and dealership.
    abre();
    ASSERT_EQ(ctx.chamadas.size(), 1u);
    EXPECT_EQ(servidor.sds->CommandText(), QStringLiteral("select ID from TST_FRAME "));

    // A new text is adapted again, as the second call below shows.
    servidor.sds->SetCommandText(QStringLiteral("select NOME from TST_FRAME"));
    abre();
    EXPECT_EQ(ctx.chamadas.size(), 2u);
    // A change of dealership alone is enough to send the same text through the adapter again.
    ContextoModulos().Revenda = [] { return 9; };
    abre();
    ASSERT_EQ(ctx.chamadas.size(), 3u);
    EXPECT_EQ(ctx.chamadas[2].revenda, 9);
}
