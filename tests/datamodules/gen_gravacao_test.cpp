// The general module's datasets write through their providers: a post or a
// delete is applied at once, by the key fields of the key-only providers.
#include "gen_fixture.h"

#include "datamodules/udmGeralCallback.h"

TEST_F(GenInicio, EmpresaGravadaEExcluidaPelaChave)
{
    db.exec(QStringLiteral("insert into GER_EMPRESA (EMPRESA, EMPRESAS_DESTINO) values (1, 'A')"));
    ASSERT_TRUE(Inicia());
    TClientDataSet *cds = geral->ClientDataSet(QStringLiteral("cdsEmpresa"));
    cds->Open();
    ASSERT_EQ(cds->RecordCount(), 1);

    // Changed in the database meanwhile: a key-only update still finds the row.
    db.exec(QStringLiteral("update GER_EMPRESA set TENANT_ID = 'outro' where EMPRESA = 1"));
    cds->Edit();
    cds->FieldByName(QStringLiteral("EMPRESAS_DESTINO"))->SetAsString(QStringLiteral("B"));
    cds->Post();
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("select EMPRESAS_DESTINO from GER_EMPRESA where EMPRESA = 1")).toString(),
              QStringLiteral("B"));

    cds->Append();
    cds->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(2);
    cds->Post();
    cds->Delete();
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from GER_EMPRESA")).toInt(), 1);
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST_F(GenInicio, ConexaoOKDeNovoRecriaOsCallbacks)
{
    ASSERT_TRUE(Inicia());
    const TMessageCallback *antes = CallbackMensagemGeral.get();
    const TMessageCallback *brevikAntes = CallbackMensagemBrevik.get();
    EXPECT_TRUE(geral->ConexaoOK());
    EXPECT_TRUE(conexao->SQLConnection->Connected());
    EXPECT_NE(CallbackMensagemGeral.get(), antes);
    EXPECT_NE(CallbackMensagemBrevik.get(), brevikAntes);
    EXPECT_TRUE(dialogs->Calls().empty());
    // The module's callback goes with the module.
    geralBD.reset();
    geral.reset();
    EXPECT_EQ(CallbackMensagemGeral, nullptr);
}
