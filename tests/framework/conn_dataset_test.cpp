// Queries into client datasets (RetornaDataset with its immediate apply and
// its one retry), ApplyUpdatesMem and PovoaColunaDataset on Firebird.
#include "conn_fixture.h"

#include <QTimer>

namespace {

// Ordered by REVENDA, so First() lands on revenda 1 ('Matriz') and the Locate calls below find
// revenda 2.
const QString SelRevendas =
    QStringLiteral("select EMPRESA, REVENDA, NOME_FANTASIA from GER_REVENDA order by REVENDA");

// Seeds two rows of company 1. Revenda 1 also has QDT_HORAS_DIF_SERVIDOR = 3, so a test can check
// that an edit leaves the columns it did not touch unchanged.
class ConnDataset : public ConexaoFirebird
{
protected:
    void SetUp() override
    {
        ConexaoFirebird::SetUp();
        db.exec("insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, QDT_HORAS_DIF_SERVIDOR) "
                "values (1, 1, 'Matriz', 3)");
        db.exec("insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (1, 2, 'Filial')");
    }

    // Reads through db directly rather than the connection module, so it shows what actually
    // reached the database.
    QString Nome(int revenda)
    {
        return db.scalar(QStringLiteral("select NOME_FANTASIA from GER_REVENDA where EMPRESA = 1 "
                                        "and REVENDA = %1").arg(revenda)).toString();
    }
};

} // namespace

// Given a table name and the key fields, every Post and Delete is applied to the database at once.
// A ChangeCount of 0 after each operation shows the change log was sent and cleared.
TEST_F(ConnDataset, ComTabelaEChaveCadaPostEGravadoNaHora)
{
    std::unique_ptr<TClientDataSet> cds;
    ASSERT_TRUE(conexao->RetornaDataset(cds, SelRevendas, "GER_REVENDA", "EMPRESA;REVENDA"))
        << conexao->GetMensagemErro().toStdString();
    ASSERT_TRUE(cds);
    EXPECT_EQ(cds->RecordCount(), 2);

    cds->First();
    cds->Edit();
    cds->FieldByName("NOME_FANTASIA")->SetAsString(QStringLiteral("Matriz Nova"));
    cds->Post();
    EXPECT_EQ(Nome(1), QStringLiteral("Matriz Nova"));
    EXPECT_EQ(cds->ChangeCount(), 0);
    // Only the edited column changes in the row.
    EXPECT_EQ(Conta("select QDT_HORAS_DIF_SERVIDOR from GER_REVENDA where REVENDA = 1"), 3);

    cds->Append();
    cds->FieldByName("EMPRESA")->SetAsInteger(1);
    cds->FieldByName("REVENDA")->SetAsInteger(3);
    cds->FieldByName("NOME_FANTASIA")->SetAsString(QStringLiteral("Ação"));
    cds->Post();
    EXPECT_EQ(Nome(3), QStringLiteral("Ação"));

    ASSERT_TRUE(cds->Locate("REVENDA", 2));
    cds->Delete();
    EXPECT_EQ(Conta("select count(*) from GER_REVENDA"), 2);
    EXPECT_EQ(Conta("select count(*) from GER_REVENDA where REVENDA = 2"), 0);
    // A successful apply shows no dialog at all.
    EXPECT_TRUE(dialogs->Calls().empty());
}

// After the rows vanish underneath, the update matches nothing and is refused. The record then
// stays in dsEdit so the user can fix it or Cancel. A refused delete is undone: the record count
// is unchanged and no pending change is left.
TEST_F(ConnDataset, ApplyRecusadoVoltaAEdicaoEExclusaoRecusadaEDesfeita)
{
    std::unique_ptr<TClientDataSet> cds;
    ASSERT_TRUE(conexao->RetornaDataset(cds, SelRevendas, "GER_REVENDA", "EMPRESA;REVENDA"));
    // Someone else removes both rows meanwhile.
    db.exec("delete from GER_REVENDA");

    cds->First();
    cds->Edit();
    cds->FieldByName("NOME_FANTASIA")->SetAsString(QStringLiteral("Outra"));
    cds->Post();
    EXPECT_EQ(cds->State(), dsEdit);
    cds->Cancel();

    ASSERT_TRUE(cds->Locate("REVENDA", 2));
    const int antes = cds->RecordCount();
    cds->Delete();
    EXPECT_EQ(cds->RecordCount(), antes);
    EXPECT_EQ(cds->ChangeCount(), 0);
}

// Without a table name, Post only changes memory: the database keeps 'Matriz' and the edit waits
// in the change log. The dataset also comes with no aggregates.
TEST_F(ConnDataset, SemTabelaNadaEGravado)
{
    std::unique_ptr<TClientDataSet> cds;
    ASSERT_TRUE(conexao->RetornaDataset(cds, SelRevendas));
    cds->First();
    cds->Edit();
    cds->FieldByName("NOME_FANTASIA")->SetAsString(QStringLiteral("Só na memória"));
    cds->Post();
    EXPECT_EQ(Nome(1), QStringLiteral("Matriz"));
    EXPECT_EQ(cds->ChangeCount(), 1);
    EXPECT_EQ(cds->Aggregates().Count(), 0);
}

// A failed query leaves the caller's dataset pointer untouched and cdsConsulta closed, so the
// previous result stays usable.
TEST_F(ConnDataset, ConsultaQueFalhaDeixaODatasetDoChamador)
{
    std::unique_ptr<TClientDataSet> cds;
    ASSERT_TRUE(conexao->RetornaDataset(cds, SelRevendas));
    TClientDataSet *anterior = cds.get();
    EXPECT_FALSE(conexao->RetornaDataset(cds, QStringLiteral("select X from NAO_EXISTE")));
    EXPECT_EQ(cds.get(), anterior);
    EXPECT_FALSE(conexao->GetMensagemErro().isEmpty());
    EXPECT_FALSE(conexao->cdsConsulta->Active());
    // RetornaDataset keeps the message only; it writes no error row.
    EXPECT_EQ(LinhasLogErro(), 0);

    // A new query replaces (and frees) what the caller held.
    ASSERT_TRUE(conexao->RetornaDataset(cds, QStringLiteral("select count(*) from GER_REVENDA")));
    EXPECT_EQ(cds->Fields()[0]->AsInteger(), 2);
}

// The hook makes the first `falhas` openings throw. An "open dataset" error, with or without the
// sdsConsulta prefix, earns exactly one retry: one failure then success means 2 openings, and two
// failures means the second message is returned after 2 openings. Any other error returns at once
// after 1 opening.
TEST_F(ConnDataset, UmaNovaTentativaQuandoODatasetFicouAberto)
{
    struct Caso
    {
        const char *nome;
        int falhas;
        const char *mensagem;
        bool resultado;
        int aberturas;
    };
    const Caso casos[] = {
        {"abertoUmaVez", 1, "Cannot perform this operation on an open dataset", true, 2},
        {"abertoDuasVezes", 2, "sdsConsulta: Cannot perform this operation on an open dataset", false, 2},
        {"outroErroNaoRepete", 1, "Arithmetic overflow", false, 1},
    };
    TSQLDataSet *sds = conexao->Servidor()->sdsConsulta;
    // The original hook is kept so the fake can chain to it and so it can be restored at the end;
    // later tests reuse this module.
    const TDataSetNotifyEvent gancho = sds->BeforeOpen;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        int aberturas = 0;
        int falhas = c.falhas;
        sds->BeforeOpen = [&](TDataSet *ds) {
            ++aberturas;
            // Post-decrement: with falhas = 1 the first call sees 1 > 0 and throws, and the second
            // sees 0 and goes on.
            if (falhas-- > 0)
                throw EDatabaseError(QString::fromLatin1(c.mensagem));
            if (gancho)
                gancho(ds);
        };
        std::unique_ptr<TClientDataSet> cds;
        conexao->SetMensagemErro(QString());
        EXPECT_EQ(conexao->RetornaDataset(cds, SelRevendas, "GER_REVENDA", "EMPRESA;REVENDA"),
                  c.resultado);
        EXPECT_EQ(aberturas, c.aberturas);
        if (c.resultado) {
            ASSERT_TRUE(cds);
            EXPECT_EQ(cds->RecordCount(), 2);
        } else {
            EXPECT_FALSE(cds);
            EXPECT_EQ(conexao->GetMensagemErro(), QString::fromLatin1(c.mensagem));
        }
        // Success and failure alike must leave sdsConsulta closed, otherwise the next case's
        // opening would itself hit the open-dataset error.
        EXPECT_FALSE(sds->Active());
    }
    sds->BeforeOpen = gancho;
}

// With an empty change log, ApplyUpdatesMem returns true without reaching the server, even for a
// table that does not exist. With one pending change, the bad table fails and keeps the change.
// GER_REVENDA, with 0 and an empty string for the last two arguments, applies it.
TEST_F(ConnDataset, ApplyUpdatesMemSemMudancasNaoVaiAoServidor)
{
    std::unique_ptr<TClientDataSet> cds;
    ASSERT_TRUE(conexao->RetornaDataset(cds, SelRevendas));
    // A table that does not exist would fail on the server.
    EXPECT_TRUE(conexao->ApplyUpdatesMem(cds.get(), QStringLiteral("NAO_EXISTE"), 0, QString()));

    cds->First();
    cds->Edit();
    cds->FieldByName("NOME_FANTASIA")->SetAsString(QStringLiteral("X"));
    cds->Post();
    EXPECT_FALSE(conexao->ApplyUpdatesMem(cds.get(), QStringLiteral("NAO_EXISTE"), 0, QString()));
    EXPECT_EQ(cds->ChangeCount(), 1);
    // Without a key every column identifies the row.
    EXPECT_TRUE(conexao->ApplyUpdatesMem(cds.get(), QStringLiteral("GER_REVENDA"), 0, QString()));
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_EQ(Nome(1), QStringLiteral("X"));
}

// For each row, the query is run with :EMPRESA and :REVENDA taken from that row, and the results
// are joined with the separator into the named column. Revenda 1 gets "10, 11"; revenda 2 has no
// users and gets an empty string.
TEST_F(ConnDataset, PovoaColunaComOsResultadosDeCadaLinha)
{
    db.exec("insert into GER_EMPRESA (EMPRESA, APPLICATION_ID) values (1, 'A')");
    db.exec("insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (10, 1, 1)");
    db.exec("insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (11, 1, 1)");
    std::unique_ptr<TClientDataSet> cds;
    ASSERT_TRUE(conexao->RetornaDataset(cds, SelRevendas));
    ASSERT_TRUE(conexao->PovoaColunaDataset(
        cds.get(), QStringLiteral("NOME_FANTASIA"),
        QStringLiteral("select USUARIO from GER_USUARIO_REVENDA where EMPRESA = :EMPRESA and "
                       "REVENDA = :REVENDA order by USUARIO"),
        QStringLiteral(", ")))
        << conexao->GetMensagemErro().toStdString();
    cds->First();
    EXPECT_EQ(cds->FieldByName("NOME_FANTASIA")->AsString(), QStringLiteral("10, 11"));
    cds->Next();
    EXPECT_EQ(cds->FieldByName("NOME_FANTASIA")->AsString(), QString());

    // A query that fails makes the call return false and leaves its message in GetMensagemErro.
    EXPECT_FALSE(conexao->PovoaColunaDataset(cds.get(), QStringLiteral("NOME_FANTASIA"),
                                             QStringLiteral("select X from NAO_EXISTE"),
                                             QStringLiteral(",")));
    EXPECT_FALSE(conexao->GetMensagemErro().isEmpty());
}

// SetChaveSdsConsulta marks the listed fields as update, where and key fields only for the next
// opening. The second Open shows the marking is not kept.
TEST_F(ConnDataset, ChaveMarcadaSoNaProximaAberturaDoSdsConsulta)
{
    TdmConexaoServer *servidor = conexao->Servidor();
    TSQLDataSet *sds = servidor->sdsConsulta;
    const TProviderFlags chave = TProviderFlags(pfInUpdate) | pfInWhere | pfInKey;

    servidor->SetChaveSdsConsulta(QStringLiteral("EMPRESA;REVENDA"));
    sds->SetCommandText(SelRevendas);
    sds->Open();
    EXPECT_EQ(sds->FieldByName("EMPRESA")->ProviderFlags(), chave);
    EXPECT_EQ(sds->FieldByName("REVENDA")->ProviderFlags(), chave);
    EXPECT_FALSE(sds->FieldByName("NOME_FANTASIA")->ProviderFlags().testFlag(pfInKey));
    sds->Close();

    sds->Open();
    EXPECT_FALSE(sds->FieldByName("EMPRESA")->ProviderFlags().testFlag(pfInKey));
    // FechaSds closes a dataset of the module by name; other names do nothing.
    conexao->FechaSds(QStringLiteral("sdsNaoExiste"));
    EXPECT_TRUE(sds->Active());
    conexao->FechaSds(QStringLiteral("sdsConsulta"));
    EXPECT_FALSE(sds->Active());
}

// The interval is 150000 ms (150 s). Running the handler by hand must leave the timer active with
// the same interval, so it keeps firing.
TEST_F(ConnDataset, TemporizadorDeMemoriaContinuaArmado)
{
    EXPECT_EQ(conexao->tmrMemoria->interval(), 150000);
    conexao->tmrMemoriaTimer();
    EXPECT_TRUE(conexao->tmrMemoria->isActive());
    EXPECT_EQ(conexao->tmrMemoria->interval(), 150000);
}
