// Maintenance of the menu tree (cdsMenu) and of the menus granted to a user
// group (cdsGrupo, cdsGrupoMenu) in the general client module. An entry that
// other rows still depend on (active sub-entries, groups, users) is neither
// deactivated nor deleted; accepted posts and deletes are audited.
#include "datamodules/udmGeral.h"

#include "datamodules/udmFuncoesGerais.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

namespace {

const QString kTabelaMenu = QStringLiteral("GER_MENU");

// First column of a count, through the module's work dataset cdsAux.
int Conta(TdmGeral &m, const QString &sql)
{
    TClientDataSet *aux = m.ClientDataSet(QStringLiteral("cdsAux"));
    aux->Close();
    aux->SetCommandText(sql);
    const auto fecha = qScopeGuard([aux] { aux->Close(); });
    aux->Open();
    return aux->IsEmpty() ? 0 : aux->Fields()[0]->AsInteger();
}

// Shows the refusal with the count and abandons the post or delete.
[[noreturn]] void RecusaExclusaoMenu(const QString &mensagem, int quantidade)
{
    ui::MessageDlg(mensagem.arg(quantidade), ui::mtWarning, ui::mbOK);
    rtl::Abort();
}

} // namespace

void TdmGeral::LigaEventosPermissoes()
{
    if (TClientDataSet *menu = ClientDataSet(QStringLiteral("cdsMenu"))) {
        menu->BeforePost = [this](TDataSet *ds) { cdsMenuBeforePost(ds); };
        menu->BeforeDelete = [this](TDataSet *ds) { cdsMenuBeforeDelete(ds); };
        menu->AfterDelete = [this](TDataSet *ds) { cdsMenuAfterDelete(ds); };
    }
    if (TClientDataSet *grupo = ClientDataSet(QStringLiteral("cdsGrupo")))
        grupo->AfterScroll = [this](TDataSet *ds) { cdsGrupoAfterScroll(ds); };
    if (cdsGrupoMenu) {
        cdsGrupoMenu->BeforeOpen = [this](TDataSet *ds) { cdsGrupoMenuBeforeOpen(ds); };
        cdsGrupoMenu->AfterInsert = [this](TDataSet *ds) { cdsGrupoMenuAfterInsert(ds); };
    }
}

void TdmGeral::cdsMenuBeforePost(TDataSet *DataSet)
{
    const QString menu = QString::number(DataSet->FieldByName(QStringLiteral("MENU"))->AsInteger());
    const TField *ativo = DataSet->FindField(QStringLiteral("ATIVO"));
    if (ativo && ativo->AsString() == QStringLiteral("N")) {
        const int filhos = Conta(*this, QStringLiteral("select count(distinct MENU) from GER_MENU"
                                                       " where MENU_PAI = %1 and ATIVO = 'S'")
                                            .arg(menu));
        if (filhos > 0) {
            ui::MessageDlg(QStringLiteral("Este item de menu possui [%1] sub-menus. Impossível Desativá-lo").arg(filhos),
                           ui::mtWarning, ui::mbOK);
            DataSet->Cancel();
            rtl::Abort();
        }
    }
    AuditaAntesGravar(DataSet, kTabelaMenu, {QStringLiteral("MENU")});
}

void TdmGeral::cdsMenuBeforeDelete(TDataSet *DataSet)
{
    const QString menu = QString::number(DataSet->FieldByName(QStringLiteral("MENU"))->AsInteger());
    if (const int n = Conta(*this, QStringLiteral("select count(distinct MENU) from GER_MENU where MENU_PAI = %1").arg(menu)))
        RecusaExclusaoMenu(QStringLiteral("Este item de menu possui [%1] sub-menus. Impossível excluir."), n);
    if (const int n = Conta(*this, QStringLiteral("select count(distinct GRUPO) from GER_GRUPO_MENU where MENU = %1").arg(menu)))
        RecusaExclusaoMenu(QStringLiteral("Este item de menu está liberado para [%1] Grupos de Usuários. Impossível excluir."), n);
    if (const int n = Conta(*this, QStringLiteral("select count(distinct USUARIO) from GER_USUARIO_MENU where MENU = %1").arg(menu)))
        RecusaExclusaoMenu(QStringLiteral("Este item de menu está liberado para [%1] Usuários. Impossível excluir."), n);
    // The copy of the record to be deleted, audited once the delete is applied.
    CopiaAntesExcluir(DataSet, {QStringLiteral("MENU")});
}

void TdmGeral::cdsMenuAfterDelete(TDataSet *DataSet)
{
    // The database kept the entry: it comes back, and nothing is audited.
    AuditaAposExcluir(DataSet, kTabelaMenu, {QStringLiteral("MENU")});
}

void TdmGeral::cdsGrupoAfterScroll(TDataSet *DataSet)
{
    // Opening cdsGrupo from cdsGrupoMenuBeforeOpen: that open goes on and
    // takes the group itself.
    if (bPvAbrindoGrupoMenu)
        return;
    cdsGrupoMenu->Close();
    cdsGrupoMenu->ParamByName(QStringLiteral("GRUPO")).SetValue(DataSet->FieldByName(QStringLiteral("GRUPO"))->Value());
    cdsGrupoMenu->Open();
}

void TdmGeral::cdsGrupoMenuBeforeOpen(TDataSet *)
{
    VinculaProvedor(cdsGrupoMenu, ServidorAtual(), Sensibilidade(), ConexaoCompartilhada());
    TClientDataSet *grupo = ClientDataSet(QStringLiteral("cdsGrupo"));
    if (!grupo->Active()) {
        const QScopedValueRollback guarda(bPvAbrindoGrupoMenu, true);
        grupo->Open();
    }
    cdsGrupoMenu->ParamByName(QStringLiteral("GRUPO")).SetValue(grupo->FieldByName(QStringLiteral("GRUPO"))->Value());
}

void TdmGeral::cdsGrupoMenuAfterInsert(TDataSet *DataSet)
{
    TClientDataSet *grupo = ClientDataSet(QStringLiteral("cdsGrupo"));
    DataSet->FieldByName(QStringLiteral("GRUPO"))->SetValue(grupo->FieldByName(QStringLiteral("GRUPO"))->Value());
}
