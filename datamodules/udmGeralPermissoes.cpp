// Rights of the session user as the other modules ask for them: menu entries
// and numbered functions through small caches of the client module, filled
// from the data packets of the server twin; the allowed invoice transactions;
// the menu-access log and the minimum profit margins of a user.
#include "datamodules/udmGeral.h"

#include "framework/BrevikUtilsListas.h"
#include "framework/UAplicacao.h"

namespace {

// Replaces the index definitions of a cache by the one key index IDX_CHAVE
// and makes it current.
void IndexaCache(TClientDataSet *cds, const QString &campos, TIndexOptions opcoes)
{
    QStringList nomes;
    for (const TIndexDef &d : cds->IndexDefs())
        nomes << d.Name;
    for (const QString &n : nomes)
        cds->DeleteIndex(n);
    cds->AddIndex(QStringLiteral("IDX_CHAVE"), campos, opcoes);
    cds->SetIndexName(QStringLiteral("IDX_CHAVE"));
}

bool CacheVazio(const TClientDataSet *cds)
{
    return !cds->Active() || cds->IsEmpty();
}

// The menu cache asked (`alvo`) is reloaded when closed or empty, or kept
// for another user. The other menu cache, when it holds the same user, lends
// its rows; otherwise they come from the twin, and the other cache is closed:
// both share the remembered user, so left open it would answer the next
// question with the rights of the previous user.
void CarregaCacheMenu(TdmGeral &m, TClientDataSet *alvo, TClientDataSet *outro, const QString &campos,
                      TIndexOptions opcoes)
{
    const int usuario = Aplicacao->Usuario();
    if (!CacheVazio(alvo) && usuario == m.iPvUsuarioMenu)
        return;
    if (outro->Active() && usuario == m.iPvUsuarioMenu) {
        alvo->SetData(outro->Data());
    } else {
        m.iPvUsuarioMenu = usuario;
        alvo->SetData(m.Servidor()->PermissaoMenuA(usuario));
        outro->Close();
    }
    IndexaCache(alvo, campos, opcoes);
}

bool MenuSempreVisivel(int TagMenu)
{
    int posicao = 0;
    return Aplicacao->LstMenuSempreVisivel && Aplicacao->LstMenuSempreVisivel->Find(TagMenu, posicao);
}

} // namespace

bool TdmGeral::PermissaoMenu(int TagMenu)
{
    TClientDataSet *a = ClientDataSet(QStringLiteral("cdsPermissaoMenuA"));
    TClientDataSet *b = ClientDataSet(QStringLiteral("cdsPermissaoMenuB"));
    CarregaCacheMenu(*this, a, b, QStringLiteral("MENU"), {});
    if (Aplicacao->GrupoUsu() == 0)
        return true;
    if (MenuSempreVisivel(TagMenu))
        return true;
    return a->FindKey({TagMenu});
}

bool TdmGeral::PermissaoMenu(int TagMenu, int empresa, int revenda)
{
    TClientDataSet *a = ClientDataSet(QStringLiteral("cdsPermissaoMenuA"));
    TClientDataSet *b = ClientDataSet(QStringLiteral("cdsPermissaoMenuB"));
    CarregaCacheMenu(*this, b, a, QStringLiteral("MENU;EMPRESA;REVENDA"), ixPrimary | ixUnique);
    if (Aplicacao->GrupoUsu() == 0)
        return true;
    if (MenuSempreVisivel(TagMenu))
        return true;
    return b->FindKey({TagMenu, empresa, revenda});
}

bool TdmGeral::PermissaoFuncao(int PUsuario, int PFuncao)
{
    TClientDataSet *cds = ClientDataSet(QStringLiteral("cdsPermissaoFuncao"));
    if (CacheVazio(cds) || PUsuario != iPvUsuarioFuncao) {
        iPvUsuarioFuncao = PUsuario;
        cds->SetData(FServidor->PermissaoFuncaoA(PUsuario));
        IndexaCache(cds, QStringLiteral("FUNCAO"), {});
    }
    if (PUsuario == 0)
        return true;
    return cds->FindKey({PFuncao});
}

bool TdmGeral::ValidaFuncao(int piEmpresa, int piRevenda, int piUsuario, int piFuncao)
{
    return FServidor->ValidaFuncao(piEmpresa, piRevenda, piUsuario, piFuncao);
}
