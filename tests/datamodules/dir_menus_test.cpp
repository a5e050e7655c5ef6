// Maintenance of the menu tree and of the group menus through the general
// client module's datasets, on a Firebird copy.
#include "gen_fixture.h"

#include "platform/rtl/Exceptions.h"

namespace {

class DirMenus : public GenInicio
{
protected:
    // Inicia must succeed. Every test works on the module's cdsMenu dataset.
    void SetUp() override
    {
        GenInicio::SetUp();
        ASSERT_TRUE(Inicia());
        menu = geral->ClientDataSet(QStringLiteral("cdsMenu"));
    }
    void Menu(int codigo, int pai, const char *ativo)
    {
        db.exec(QStringLiteral("insert into GER_MENU (MENU, MENU_PAI, ATIVO) values (%1, %2, '%3')")
                    .arg(codigo)
                    .arg(pai)
                    .arg(QString::fromUtf8(ativo)));
    }
    // Counts audit rows of one change type: "A" after an edit and "E" after a deletion, as the
    // tests below use them.
    int Auditorias(const char *tipo)
    {
        return db.scalar(QStringLiteral("select count(*) from GER_LOG_CADASTROS where TIPO_ALTERACAO = '%1'").arg(QString::fromUtf8(tipo)))
            .toInt();
    }
    QString Ativo(int codigo)
    {
        // ATIVO is trimmed before it is compared with "S" or "N".
        return db.scalar(QStringLiteral("select trim(ATIVO) from GER_MENU where MENU = %1").arg(codigo)).toString();
    }
    TClientDataSet *menu = nullptr;
};

TEST_F(DirMenus, EntryWithAnActiveSubEntryStaysActive)
{
    // Entry 100 has one active child (110) and one inactive child (120). The warning counts [1],
    // so only active children block deactivation.
    Menu(100, 0, "S");
    Menu(110, 100, "S");
    Menu(120, 100, "N");
    menu->Open();
    ASSERT_TRUE(menu->Locate(QStringLiteral("MENU"), 100));
    menu->Edit();
    menu->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("N"));
    // The refused Post raises EAbort after a warning. The dataset returns to browse mode with the
    // old value, and nothing is saved or audited.
    EXPECT_THROW(menu->Post(), rtl::EAbort);
    ASSERT_EQ(dialogs->Messages().size(), 1);
    EXPECT_EQ(dialogs->Messages()[0], QStringLiteral("Este item de menu possui [1] sub-menus. Impossível Desativá-lo"));
    EXPECT_EQ(dialogs->Calls()[0].type, ui::mtWarning);
    EXPECT_EQ(menu->State(), dsBrowse);
    EXPECT_EQ(menu->FieldByName(QStringLiteral("ATIVO"))->AsString(), QStringLiteral("S"));
    EXPECT_EQ(Ativo(100), QStringLiteral("S"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from GER_LOG_CADASTROS")).toInt(), 0);

    // An entry whose sub-entries are all inactive is deactivated and audited.
    ASSERT_TRUE(menu->Locate(QStringLiteral("MENU"), 110));
    menu->Edit();
    menu->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("N"));
    menu->Post();
    EXPECT_EQ(Ativo(110), QStringLiteral("N"));
    EXPECT_EQ(Auditorias("A"), 1);
}

TEST_F(DirMenus, DeleteRefusedWhileOthersDependOnTheEntry)
{
    // There are three kinds of dependents. Entry 100 has a child that is inactive, and that still
    // blocks deletion. Entry 200 has one group and one user, and the message names the groups.
    // Entry 300 has four user rows for three different users, and the message says [3].
    Menu(100, 0, "S");
    Menu(110, 100, "N");
    Menu(200, 0, "S");
    Menu(300, 0, "S");
    for (int usuario : {7, 8, 9})
        db.exec(QStringLiteral("insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (%1, 300, 1, 1)").arg(usuario));
    db.exec(QStringLiteral("insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (7, 300, 1, 2)"));
    db.exec(QStringLiteral("insert into GER_GRUPO_MENU (GRUPO, MENU, EMPRESA, REVENDA) values (5, 200, 1, 1)"));
    db.exec(QStringLiteral("insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (7, 200, 1, 1)"));
    menu->Open();
    const struct
    {
        int codigo;
        const char *aviso;
    } casos[] = {
        {100, "Este item de menu possui [1] sub-menus. Impossível excluir."},
        {200, "Este item de menu está liberado para [1] Grupos de Usuários. Impossível excluir."},
        {300, "Este item de menu está liberado para [3] Usuários. Impossível excluir."},
    };
    for (const auto &c : casos) {
        dialogs->Clear();
        ASSERT_TRUE(menu->Locate(QStringLiteral("MENU"), c.codigo));
        EXPECT_THROW(menu->Delete(), rtl::EAbort) << c.codigo;
        ASSERT_EQ(dialogs->Messages().size(), 1) << c.codigo;
        EXPECT_EQ(dialogs->Messages()[0], QString::fromUtf8(c.aviso));
        // Each refused delete leaves the row in the database and in the dataset.
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from GER_MENU where MENU = %1").arg(c.codigo)).toInt(), 1);
        EXPECT_TRUE(menu->Locate(QStringLiteral("MENU"), c.codigo));
    }
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from GER_LOG_CADASTROS")).toInt(), 0);
}

TEST_F(DirMenus, AcceptedDeleteIsAuditedWithTheDeletedEntry)
{
    Menu(100, 0, "S");
    Menu(400, 100, "N");
    menu->Open();
    // Entry 400 has no dependents. Its delete shows no dialog, removes the row and writes one "E"
    // audit whose item key content is "400".
    ASSERT_TRUE(menu->Locate(QStringLiteral("MENU"), 400));
    menu->Delete();
    EXPECT_TRUE(dialogs->Calls().empty());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from GER_MENU where MENU = 400")).toInt(), 0);
    EXPECT_EQ(Auditorias("E"), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("select first 1 I.CONTEUDO_CHAVE from GER_LOG_CADASTROS_ITENS I join GER_LOG_CADASTROS C on C.LOG_CADASTROS = I.LOG_CADASTROS where C.TIPO_ALTERACAO = 'E'")).toString(),
              QStringLiteral("400"));
}

TEST_F(DirMenus, GroupMenusFollowTheCurrentGroup)
{
    db.exec(QStringLiteral("insert into GER_GRUPO (GRUPO) values (5)"));
    db.exec(QStringLiteral("insert into GER_GRUPO (GRUPO) values (6)"));
    db.exec(QStringLiteral("insert into GER_GRUPO_MENU (GRUPO, EMPRESA, REVENDA, MENU) values (5, 1, 1, 100)"));
    db.exec(QStringLiteral("insert into GER_GRUPO_MENU (GRUPO, EMPRESA, REVENDA, MENU) values (6, 1, 1, 200)"));
    db.exec(QStringLiteral("insert into GER_GRUPO_MENU (GRUPO, EMPRESA, REVENDA, MENU) values (6, 1, 2, 200)"));
    TClientDataSet *grupo = geral->ClientDataSet(QStringLiteral("cdsGrupo"));
    TClientDataSet *grupoMenu = geral->cdsGrupoMenu;

    // Opening the group menus opens the groups, on the first group.
    grupoMenu->Open();
    ASSERT_TRUE(grupo->Active());
    EXPECT_EQ(grupoMenu->RecordCount(), 1);
    EXPECT_EQ(grupoMenu->FieldByName(QStringLiteral("MENU"))->AsInteger(), 100);

    // Moving to group 6 shows its two rows.
    grupo->Next();
    EXPECT_EQ(grupoMenu->RecordCount(), 2);
    EXPECT_EQ(grupoMenu->FieldByName(QStringLiteral("GRUPO"))->AsInteger(), 6);

    // A new row takes GRUPO 6 from the current group, and after Post, group 6 has 3 rows in the
    // database.
    grupoMenu->Append();
    EXPECT_EQ(grupoMenu->FieldByName(QStringLiteral("GRUPO"))->AsInteger(), 6);
    grupoMenu->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(1);
    grupoMenu->FieldByName(QStringLiteral("REVENDA"))->SetAsInteger(3);
    grupoMenu->FieldByName(QStringLiteral("MENU"))->SetAsInteger(300);
    grupoMenu->Post();
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from GER_GRUPO_MENU where GRUPO = 6")).toInt(), 3);
}

} // namespace
