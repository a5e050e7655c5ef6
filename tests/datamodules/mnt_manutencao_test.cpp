// The handlers of the general registers on the general client module: the
// change audit around posts and deletes (and what a refused delete leaves),
// the numerator check, department and approval defaults, the tax-code
// reconcile message and the call form's phone update.
#include "gen_fixture.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"

#include <QSqlQuery>

namespace {

// Starts the general module for each test. Its helpers reach the module's client datasets by
// component name and count rows through SQL.
class Manutencao : public GenInicio
{
protected:
    void SetUp() override
    {
        GenInicio::SetUp();
        ASSERT_TRUE(Inicia());
    }

    TClientDataSet *Cds(const char *nome) { return geral->ClientDataSet(QString::fromLatin1(nome)); }
    // Reads the first column of the first row as an integer, which is meant for count queries.
    int Conta(const QString &sql) { return db.scalar(sql).toInt(); }
    // Counts the audit headers; each audited post or delete is expected to add one.
    int Cabecalhos() { return Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS")); }

    // A trigger that refuses every delete of the table.
    void RecusaExclusoes(const QString &tabela)
    {
        // E_RECUSA and T_RECUSA have fixed names, so this helper can run only once per test
        // database. It makes every delete of the given table fail inside the database.
        db.exec(QStringLiteral("create exception E_RECUSA 'recusado pelo banco'"));
        db.exec(QStringLiteral("create trigger T_RECUSA for %1 before delete as begin exception E_RECUSA; end")
                    .arg(tabela));
    }
};

} // namespace

// Three steps on one dataset: an edit that changes nothing, a delete that is audited, and a delete
// the database refuses.
TEST_F(Manutencao, EstadoEditadoSemMudancaExcluidoERecusado)
{
    db.exec(QStringLiteral("insert into GER_ESTADO (UF, PCT_ICMS_ESTADUAL) values ('SP', 18)"));
    db.exec(QStringLiteral("insert into GER_ESTADO (UF, PCT_ICMS_ESTADUAL) values ('RJ', 20)"));
    TClientDataSet *cds = Cds("cdsEstado");
    cds->Open();

    // Edited without a change: applied, nothing audited.
    ASSERT_TRUE(cds->Locate(QStringLiteral("UF"), QStringLiteral("SP")));
    cds->Edit();
    // Setting 18 on a row that already holds 18 counts as no change, so the post must write no
    // audit header.
    cds->FieldByName(QStringLiteral("PCT_ICMS_ESTADUAL"))->SetAsFloat(18);
    cds->Post();
    EXPECT_EQ(Cabecalhos(), 0);

    // Deleted: one 'E' header keyed by the state.
    cds->Delete();
    // The row is gone from the table right after Delete, so the dataset applies deletes
    // immediately.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_ESTADO where UF = 'SP'")), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS where TIPO_ALTERACAO = 'E' "
                                   "and TABELA = 'GER_ESTADO'")),
              1);
    // The delete's items keep the old values with an empty current value; here the item is
    // PCT_ICMS_ESTADUAL of SP.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS_ITENS where CONTEUDO_CHAVE = 'SP' "
                                   "and CAMPO = 'PCT_ICMS_ESTADUAL' and coalesce(VALOR_ATUAL, '') = ''")),
              1);
    // Only SP's key appears, so RJ, which was loaded alongside it, is not audited.
    EXPECT_EQ(Conta(QStringLiteral("select count(distinct CONTEUDO_CHAVE) from GER_LOG_CADASTROS_ITENS")), 1);
    // After a delete the module holds a non-null LcDelete.
    ASSERT_NE(geral->LcDelete(), nullptr);

    // Refused by the database: the row comes back, no audit.
    RecusaExclusoes(QStringLiteral("GER_ESTADO"));
    ASSERT_TRUE(cds->Locate(QStringLiteral("UF"), QStringLiteral("RJ")));
    cds->Delete();
    // The count is still the one header from SP, so the refused delete wrote no audit.
    EXPECT_EQ(Cabecalhos(), 1);
    // Nothing is left pending in the dataset: the refused row is back in it and still in the
    // table.
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_TRUE(cds->Locate(QStringLiteral("UF"), QStringLiteral("RJ")));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_ESTADO where UF = 'RJ'")), 1);
}

// With a filter showing only SP, the delete must audit SP's row and not whichever row sits first
// in the unfiltered data.
TEST_F(Manutencao, ExclusaoSobFiltroAuditaALinhaExcluida)
{
    for (const char *uf : {"MG", "RJ", "SP"})
        db.exec(QStringLiteral("insert into GER_ESTADO (UF, PCT_ICMS_ESTADUAL) values ('%1', 18)").arg(QLatin1String(uf)));
    TClientDataSet *cds = Cds("cdsEstado");
    cds->Open();
    cds->SetFilter(QStringLiteral("UF = 'SP'"));
    cds->SetFiltered(true);
    ASSERT_EQ(cds->RecordCount(), 1);
    cds->Delete();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_ESTADO where UF = 'SP'")), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS_ITENS where CONTEUDO_CHAVE <> 'SP'")), 0);
    // SP's delete yields two item rows, and no item carries any other key.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS_ITENS where CONTEUDO_CHAVE = 'SP'")), 2);
}

// The header takes company 1 and dealership 1, not the record's 3 and 2. The item's key is built
// from the record's own EMPRESA, REVENDA and OBSERVACAO_PADRAO joined by hyphens, which gives
// '3-2-9'.
TEST_F(Manutencao, NovoRegistroAuditadoPelaChaveDoRegistro)
{
    TClientDataSet *cds = Cds("cdsObservacaoPadrao");
    cds->Params().ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(3);
    cds->Params().ParamByName(QStringLiteral("REVENDA")).SetAsInteger(2);
    cds->Open();
    cds->Append();
    cds->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(3);
    cds->FieldByName(QStringLiteral("REVENDA"))->SetAsInteger(2);
    cds->FieldByName(QStringLiteral("OBSERVACAO_PADRAO"))->SetAsInteger(9);
    cds->Post();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_OBSERVACAO_PADRAO")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS where TIPO_ALTERACAO = 'I' "
                                   "and TABELA = 'GER_OBSERVACAO_PADRAO' and EMPRESA = 1 and REVENDA = 1")),
              1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS_ITENS where CONTEUDO_CHAVE = '3-2-9'")), 1);
}

TEST_F(Manutencao, VerificacaoDoNumerador)
{
    // Users up to 57; documents of two companies; invoices of several kinds.
    for (int u : {3, 57, 12})
        db.exec(QStringLiteral("insert into GER_USUARIO (USUARIO) values (%1)").arg(u));
    db.exec(QStringLiteral("insert into GER_DOCUMENTO (EMPRESA, DOCUMENTO) values (1, 10)"));
    db.exec(QStringLiteral("insert into GER_DOCUMENTO (EMPRESA, DOCUMENTO) values (2, 50)"));
    db.exec(QStringLiteral("create table CUPOM_TESTE (NUMERO_CUPOM integer)"));
    db.exec(QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO) values ('S1', 'S')"));
    db.exec(QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO) values ('E1', 'E')"));
    // Each string gives EMPRESA, REVENDA, number, series and transaction type. Only 30 matches on
    // every count: 90 is an entry type, 80 has another series, 95 belongs to company 2 and 96 to
    // dealership 2. So the highest valid coupon is 30.
    const char *notas[] = {"1, 1, 30, 'ECF', 'S1'", "1, 1, 90, 'ECF', 'E1'", "1, 1, 80, '1', 'S1'",
                           "2, 1, 95, 'ECF', 'S1'", "1, 2, 96, 'ECF', 'S1'"};
    for (const char *n : notas)
        db.exec(QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                               "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR) values (%1, 1)")
                    .arg(QString::fromLatin1(n)));

    struct Caso
    {
        const char *tabela, *numerador;
        int proximo;
        const char *recusa;  // null when the post passes
    };
    // The current highest number is refused and one above it passes: users give 57 and 58, company
    // 1's documents 10 and 11, coupons 30 and 31. A missing table, a missing column or a text that
    // is not a table name lets the post through with no message.
    const Caso casos[] = {
        {"GER_USUARIO", "USUARIO", 57, "Número menor que o mínimo [57] aceitável para esta tabela"},
        {"GER_USUARIO", "USUARIO", 58, nullptr},
        // Only the session company's documents count.
        {"GER_DOCUMENTO", "DOCUMENTO", 10, "Número menor que o mínimo [10] aceitável para esta tabela"},
        {"GER_DOCUMENTO", "DOCUMENTO", 11, nullptr},
        // Only 'ECF' invoices of exit types of the session's company and dealership.
        {"CUPOM_TESTE", "NUMERO_CUPOM", 30, "Número menor que o mínimo [30] aceitável para esta tabela"},
        {"CUPOM_TESTE", "NUMERO_CUPOM", 31, nullptr},
        // A table the database does not have, or a column it does not have.
        {"NAO_EXISTE", "USUARIO", 1, nullptr},
        // A text that is no table name never reaches a statement.
        {"(select 999 USUARIO from RDB$DATABASE)", "USUARIO", 58, nullptr},
        {"GER_USUARIO", "NAO_EXISTE", 1, nullptr},
    };
    TClientDataSet *cds = Cds("cdsMntNumerador");
    // Company 1 and dealership 1 are the keys the document and coupon cases count against.
    cds->Params().ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
    cds->Params().ParamByName(QStringLiteral("Revenda")).SetAsInteger(1);
    cds->Open();
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.tabela) + " " + std::to_string(c.proximo));
        dialogs->Clear();
        // Every numerator row except GER_LOG_CADASTROS's is removed, so each case inserts its own
        // row without meeting the previous case's row.
        db.exec(QStringLiteral("delete from GER_NUMERADOR where TABELA <> 'GER_LOG_CADASTROS'"));
        // Reopens the dataset so it drops the rows removed by the direct delete.
        cds->Close();
        cds->Open();
        cds->Append();
        cds->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(1);
        cds->FieldByName(QStringLiteral("REVENDA"))->SetAsInteger(1);
        cds->FieldByName(QStringLiteral("TABELA"))->SetAsString(QString::fromLatin1(c.tabela));
        cds->FieldByName(QStringLiteral("NUMERADOR"))->SetAsString(QString::fromLatin1(c.numerador));
        cds->FieldByName(QStringLiteral("PROXIMO_NUMERO"))->SetAsInteger(c.proximo);
        if (c.recusa) {
            // A refusal raises EAbort after exactly one message and leaves the dataset in insert
            // mode, which is why Cancel must run before the next Append.
            EXPECT_THROW(cds->Post(), rtl::EAbort);
            EXPECT_EQ(dialogs->Messages(), QStringList{QString::fromUtf8(c.recusa)});
            EXPECT_EQ(cds->State(), dsInsert);
            cds->Cancel();
        } else {
            cds->Post();
            EXPECT_TRUE(dialogs->Messages().isEmpty()) << dialogs->Messages().join(QLatin1Char('|')).toStdString();
            // A passing post leaves exactly one numerator row holding the posted next number.
            EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_NUMERADOR where PROXIMO_NUMERO = %1")
                                .arg(c.proximo)),
                      1);
        }
    }
}

// On Append, COBRA_TAXA defaults to N and NFE_ENVIA_PDF copies the dealership's NFE_ENVIA_PDF. It
// falls back to N when company 1 has no dealership 1 row.
TEST_F(Manutencao, NovoDepartamento)
{
    struct Caso
    {
        const char *enviaPdfRevenda;  // null: no GER_REVENDA row
        const char *esperado;
    };
    const Caso casos[] = {{nullptr, "N"}, {"S", "S"}, {"N", "N"}};
    TClientDataSet *cds = Cds("cdsDepartamento");
    cds->Params().ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
    cds->Params().ParamByName(QStringLiteral("REVENDA")).SetAsInteger(1);
    cds->Open();
    for (const Caso &c : casos) {
        // The dealership row is reset on each case, so the default can only come from this case's
        // row.
        db.exec(QStringLiteral("delete from GER_REVENDA"));
        if (c.enviaPdfRevenda)
            db.exec(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, NFE_ENVIA_PDF) values (1, 1, '%1')")
                        .arg(QString::fromLatin1(c.enviaPdfRevenda)));
        cds->Append();
        EXPECT_EQ(cds->FieldByName(QStringLiteral("COBRA_TAXA"))->AsString(), QStringLiteral("N"));
        EXPECT_EQ(cds->FieldByName(QStringLiteral("NFE_ENVIA_PDF"))->AsString(), QString::fromLatin1(c.esperado));
        cds->Cancel();
    }

    // The register form's dataset stores 'V' for a missing modality and
    // keeps a given one.
    TClientDataSet *cad = Cds("cdsCadDepartamento");
    cad->Params().ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
    cad->Params().ParamByName(QStringLiteral("REVENDA")).SetAsInteger(1);
    cad->Open();
    // Department 1 is posted without a modality and department 2 with "P".
    for (const auto &[departamento, modalidade] : {std::pair{1, ""}, std::pair{2, "P"}}) {
        cad->Append();
        cad->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(1);
        cad->FieldByName(QStringLiteral("REVENDA"))->SetAsInteger(1);
        cad->FieldByName(QStringLiteral("DEPARTAMENTO"))->SetAsInteger(departamento);
        if (*modalidade)
            cad->FieldByName(QStringLiteral("MODALIDADE"))->SetAsString(QString::fromLatin1(modalidade));
        cad->Post();
    }
    EXPECT_EQ(db.scalar(QStringLiteral("select trim(MODALIDADE) from GER_DEPARTAMENTO where DEPARTAMENTO = 1")).toString(),
              QStringLiteral("V"));
    EXPECT_EQ(db.scalar(QStringLiteral("select trim(MODALIDADE) from GER_DEPARTAMENTO where DEPARTAMENTO = 2")).toString(),
              QStringLiteral("P"));
    // Posts through the register dataset write no audit headers.
    EXPECT_EQ(Cabecalhos(), 0);
}

TEST_F(Manutencao, AprovacoesPreenchemOProprioRegistro)
{
    // The clock is fixed so that DTA_INCLUSAO can be compared with a literal date.
    rtl::ScopedClock relogio(std::make_shared<rtl::FixedClock>(rtl::EncodeDate(2026, 3, 9)));
    TClientDataSet *cds = Cds("cdsAprovacoes");
    cds->Params().ParamByName(QStringLiteral("Empresa")).SetAsInteger(4);
    cds->Params().ParamByName(QStringLiteral("Revenda")).SetAsInteger(2);
    cds->Params().ParamByName(QStringLiteral("UsuarioAprovador")).SetAsInteger(7);
    cds->Params().ParamByName(QStringLiteral("Status")).SetAsString(QStringLiteral("N"));
    cds->Open();
    cds->Append();
    cds->FieldByName(QStringLiteral("APROVACAO"))->SetAsInteger(33);
    // Only APROVACAO is set by hand, yet the stored row has EMPRESA 4 and REVENDA 2, so the
    // dataset fills them from its own parameters.
    cds->Post();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_APROVACAO where EMPRESA = 4 and REVENDA = 2 "
                                   "and APROVACAO = 33 and DTA_INCLUSAO = '2026-03-09'")),
              1);
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST_F(Manutencao, CodigoTributacaoRecusadoPorCheck)
{
    // The check makes a negative BASE_ICM fail inside the database.
    db.exec(QStringLiteral("alter table GER_CODIGO_TRIBUTACAO add constraint CK_TESTE_BASE check (BASE_ICM >= 0)"));
    TClientDataSet *cds = Cds("cdsCodigoTributacaoSai");
    cds->Params().ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
    cds->Open();
    cds->Append();
    cds->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(1);
    cds->FieldByName(QStringLiteral("CODIGO_TRIBUTACAO"))->SetAsInteger(5);
    cds->FieldByName(QStringLiteral("BASE_ICM"))->SetAsFloat(-1);
    // The post does not raise even though the database refuses it. The module shows a single
    // message instead and stores no row.
    cds->Post();
    EXPECT_EQ(dialogs->Messages(), QStringList{QStringLiteral("Execute o scrip complementar da versão 2.07.")});
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_CODIGO_TRIBUTACAO")), 0);
    // Audited as the tax-code table, whatever the dataset.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS where TABELA = 'GER_CODIGO_TRIBUTACAO'")), 1);
}

TEST_F(Manutencao, MarcaVovozoSemProvedorFalhaAoAbrir)
{
    // Opening this dataset must raise EDatabaseError with a text that names the dataset. The
    // dataset must also stay inactive.
    TClientDataSet *cds = Cds("cdsMarcaVovozo");
    try {
        cds->Open();
        // Reached only if Open did not throw.
        ADD_FAILURE() << "opened without a provider";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("cdsMarcaVovozo"))) << e.what();
    }
    EXPECT_FALSE(cds->Active());
}

TEST_F(Manutencao, TelefoneDaChamada)
{
    // A table shaped like the call form's data. Its CLIENTE matches the person rows that the post
    // is expected to update.
    db.exec(QStringLiteral("create table CHAMADA_TESTE (CLIENTE integer not null primary key, FISJUR char(1), "
                           "DDD_PESSOA integer, FONE_PESSOA varchar(60))"));
    struct Caso
    {
        bool chave;
        const char *fisjur;  // "" for null
        const char *fone;    // null for a null number
        const char *fisica, *juridica;  // "DDD|fone" of each table afterwards
    };
    // With the switch on, FISJUR F writes the DDD and phone into FAT_PESSOA_FISICA's commercial
    // fields. J or null writes into FAT_PESSOA_JURIDICA's locator fields. A null phone is copied
    // as well, and shows as "11|". With the switch off, neither table changes.
    const Caso casos[] = {
        {true, "F", "3333-4444", "11|3333-4444", "0|antigo"},
        {true, "J", "3333-4444", "0|antigo", "11|3333-4444"},
        {true, "", "3333-4444", "0|antigo", "11|3333-4444"},
        {true, "F", nullptr, "11|", "0|antigo"},
        {false, "F", "3333-4444", "0|antigo", "0|antigo"},
    };
    TClientDataSet *cds = Cds("cdsRealizaChamada");
    // Points the dataset at the test table, so each reopen reads the single row inserted below.
    cds->SetCommandText(QStringLiteral("select * from CHAMADA_TESTE"));
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.fisjur) + (c.chave ? " ligada" : " desligada"));
        db.exec(QStringLiteral("delete from CHAMADA_TESTE"));
        db.exec(QStringLiteral("delete from FAT_PESSOA_FISICA"));
        db.exec(QStringLiteral("delete from FAT_PESSOA_JURIDICA"));
        // An empty fisjur is stored as SQL null rather than as an empty text.
        db.exec(QStringLiteral("insert into CHAMADA_TESTE (CLIENTE, FISJUR) values (8, %1)")
                    .arg(*c.fisjur ? QStringLiteral("'%1'").arg(QString::fromLatin1(c.fisjur)) : QStringLiteral("null")));
        db.exec(QStringLiteral("insert into FAT_PESSOA_FISICA (CLIENTE, DDD_COMERCIAL, TELEFONE_COMERCIAL) "
                               "values (8, 0, 'antigo')"));
        db.exec(QStringLiteral("insert into FAT_PESSOA_JURIDICA (CLIENTE, DDD_LOCADOR, TELEFONE_LOCADOR) "
                               "values (8, 0, 'antigo')"));
        aplicacao.SetAtualizaTelefoneChamada(c.chave);
        cds->Close();
        cds->Open();
        cds->Edit();
        cds->FieldByName(QStringLiteral("DDD_PESSOA"))->SetAsInteger(11);
        if (c.fone)
            cds->FieldByName(QStringLiteral("FONE_PESSOA"))->SetAsString(QString::fromLatin1(c.fone));
        cds->Post();
        // The edit is applied at post, leaving nothing pending.
        EXPECT_EQ(cds->ChangeCount(), 0);
        auto linha = [&](const QString &sql) {
            QSqlQuery q(db.database());
            q.exec(sql);
            // Returns "DDD|phone" of the first row, or an empty string when there is no row. A
            // null phone yields nothing after the bar.
            return q.next() ? q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() : QString();
        };
        EXPECT_EQ(linha(QStringLiteral("select DDD_COMERCIAL, TELEFONE_COMERCIAL from FAT_PESSOA_FISICA")),
                  QString::fromLatin1(c.fisica));
        EXPECT_EQ(linha(QStringLiteral("select DDD_LOCADOR, TELEFONE_LOCADOR from FAT_PESSOA_JURIDICA")),
                  QString::fromLatin1(c.juridica));
    }
}
