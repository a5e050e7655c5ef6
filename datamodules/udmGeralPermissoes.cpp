// Rights of the session user as the other modules ask for them: menu entries
// and numbered functions through small caches of the client module, filled
// from the data packets of the server twin; the allowed invoice transactions;
// the menu-access log and the minimum profit margins of a user.
#include "datamodules/udmGeral.h"

#include "framework/BrevikUtilsListas.h"
#include "framework/BrevikUtilsLog.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"

#include <QScopeGuard>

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

// ---- allowed invoice transactions ----------------------------------------------

namespace {

// The user's own list and his group's, one row only when at least one is set.
std::unique_ptr<TClientDataSet> LeListasTransacoes(int usuario)
{
    const QString sql = QStringLiteral(
        "select GU.TRANSACOES_EMITIR_NOTA trn_perm_usu, GG.TRANSACOES_EMITIR_NOTA trn_perm_grp"
        "  from GER_USUARIO GU left join GER_GRUPO GG on (GG.GRUPO = GU.GRUPO)"
        " where GU.USUARIO = %1"
        "   and (GU.TRANSACOES_EMITIR_NOTA is not null or GG.TRANSACOES_EMITIR_NOTA is not null)")
                            .arg(usuario);
    std::unique_ptr<TClientDataSet> cds;
    if (!dmConexao->RetornaDataset(cds, sql))
        throw rtl::Exception(dmConexao->GetMensagemErro());
    return cds;
}

// The user's list, or his group's when his own is empty.
QString ListaPermitida(const TClientDataSet &cds)
{
    const QString usuario = rtl::Trim(cds.FieldByName(QStringLiteral("trn_perm_usu"))->AsString());
    if (!usuario.isEmpty())
        return usuario;
    return rtl::Trim(cds.FieldByName(QStringLiteral("trn_perm_grp"))->AsString());
}

// The codes of a stored list: blank-separated, a run of blanks separating
// like one.
QStringList CodigosLista(QString lista)
{
    QStringList codigos;
    lista = rtl::Trim(lista);
    while (!lista.isEmpty()) {
        const int branco = lista.indexOf(QLatin1Char(' '));
        if (branco < 0) {
            codigos << lista;
            break;
        }
        codigos << lista.left(branco);
        lista = rtl::Trim(lista.mid(branco + 1));
    }
    return codigos;
}

// The code as the refusal names it: quoted, with its description when the
// transaction type exists.
QString CodigoDescrito(const QString &codigo)
{
    std::unique_ptr<TClientDataSet> cds;
    if (!dmConexao->RetornaDataset(cds, QStringLiteral("select DES_TIPO_TRANSACAO from FAT_TIPO_TRANSACAO where TIPO_TRANSACAO = ")
                                            + rtl::QuotedStr(codigo)))
        throw rtl::Exception(dmConexao->GetMensagemErro());
    if (!cds->IsEmpty())
        return rtl::QuotedStr(codigo + QStringLiteral(" - ") + cds->FieldByName(QStringLiteral("DES_TIPO_TRANSACAO"))->AsString());
    return rtl::QuotedStr(codigo);
}

} // namespace

QString TdmGeral::TransacoesPermitidasGrupoUsuario(int piUsuario, const QString &psCampoTransacao,
                                                   bool pbIncluirAndNoWhere)
{
    if (piUsuario <= 0)
        return {};
    const std::unique_ptr<TClientDataSet> cds = LeListasTransacoes(piUsuario);
    if (cds->IsEmpty())
        return {};
    QStringList literais;
    for (const QString &codigo : CodigosLista(ListaPermitida(*cds)))
        literais << rtl::QuotedStr(codigo);
    if (literais.isEmpty())
        return {};
    const QString condicao = QStringLiteral(" ") + psCampoTransacao + QStringLiteral(" in (")
                             + literais.join(QLatin1Char(',')) + QStringLiteral(")");
    return pbIncluirAndNoWhere ? QStringLiteral(" and") + condicao : condicao;
}

bool TdmGeral::ValidaTransacaoGrupoUsuario(int piUsuario, const QString &psTransacoes, bool pbMostratrMensagem,
                                           const QString &psComplementoMsg)
{
    QString resto = rtl::Trim(psTransacoes);
    if (piUsuario <= 0 || resto.isEmpty())
        return true;
    const std::unique_ptr<TClientDataSet> cds = LeListasTransacoes(piUsuario);
    if (cds->IsEmpty())
        return true;
    // Only a whole code of the list is allowed: "S2" is not "S21".
    const QStringList permitidos = CodigosLista(ListaPermitida(*cds));
    // The asked codes are cut at each blank, so two blanks in a row give an
    // empty code, which no list allows.
    for (bool ultimo = false; !ultimo;) {
        const int branco = resto.indexOf(QLatin1Char(' '));
        ultimo = branco < 0;
        const QString codigo = ultimo ? resto : resto.left(branco);
        resto = ultimo ? QString() : resto.mid(branco + 1);
        if (!codigo.isEmpty() && permitidos.contains(codigo))
            continue;
        if (pbMostratrMensagem) {
            QString texto = QStringLiteral("Usuário não possui permissão para utilização da transação ")
                            + CodigoDescrito(codigo) + QStringLiteral("!");
            if (!psComplementoMsg.isEmpty())
                texto += QStringLiteral("\n\n") + psComplementoMsg;
            ui::MessageDlg(texto, ui::mtError, ui::mbOK);
        }
        return false;
    }
    return true;
}

// ---- menu-access log and minimum margins --------------------------------------

void TdmGeral::GravaLogAcessoMenu(int Menu)
{
    TClientDataSet *sds = ClientDataSet(QStringLiteral("sdsLogMenu"));
    const auto fecha = qScopeGuard([sds] {
        try {
            sds->Close();
        } catch (...) {
        }
    });
    try {
        sds->Close();
        const QString sql = QStringLiteral(
            "insert into GER_LOG_ACESSO_MENU (USUARIO, EMPRESA, REVENDA, MENU, DATAHORA_ACESSO)"
            " values (:Usuario, :Empresa, :Revenda, :Menu, :DatahoraAcesso)");
        sds->SetCommandText(sql);
        sds->Params().Clear();
        sds->Params().ParseSQL(sql, true);
        sds->ParamByName(QStringLiteral("Usuario")).SetAsInteger(Aplicacao->Usuario());
        sds->ParamByName(QStringLiteral("Empresa")).SetAsInteger(Aplicacao->Empresa());
        sds->ParamByName(QStringLiteral("Revenda")).SetAsInteger(Aplicacao->Revenda());
        sds->ParamByName(QStringLiteral("Menu")).SetAsInteger(Menu);
        sds->ParamByName(QStringLiteral("DatahoraAcesso")).SetAsDateTime(Aplicacao->DataHora(false, true));
        sds->Execute();
    } catch (...) {
        // The access log never stops the menu that was opened.
        GravaLog(PastaLog() + QStringLiteral("/Log.txt"), QStringLiteral("GravaLogAcessoMenu: "),
                 MensagemExcecao(std::current_exception()));
    }
}

namespace {

// The value of a margin column: null or not above 0 counts as 0.
double MargemPositiva(const TField *campo)
{
    if (campo->IsNull())
        return 0;
    const double valor = campo->AsFloat();
    return valor > 0 ? valor : 0;
}

} // namespace

void TdmGeral::RentabilidadeMinAtacVarejPorUsuario(int iPfUsuario, double &dPfPerMargemMinRentAtacadoUsuario,
                                                   double &dPfPerMargemMinRentVarejoUsuario)
{
    dPfPerMargemMinRentAtacadoUsuario = 0;
    dPfPerMargemMinRentVarejoUsuario = 0;
    TClientDataSet *sds = ClientDataSet(QStringLiteral("sdsAAux"));
    sds->Close();
    sds->SetCommandText(QStringLiteral("select PER_MARGEM_MIN_RENT_ATACADO, PER_MARGEM_MIN_RENT_VAREJO"
                                       "  from GER_USUARIO where USUARIO = %1")
                            .arg(iPfUsuario));
    const auto fecha = qScopeGuard([sds] { sds->Close(); });
    sds->Open();
    if (sds->IsEmpty())
        return;
    dPfPerMargemMinRentAtacadoUsuario = MargemPositiva(sds->FieldByName(QStringLiteral("PER_MARGEM_MIN_RENT_ATACADO")));
    dPfPerMargemMinRentVarejoUsuario = MargemPositiva(sds->FieldByName(QStringLiteral("PER_MARGEM_MIN_RENT_VAREJO")));
}

double TdmGeral::RentabilidadeMinUsuarioDepartamento(int iPfUsuario, int iPfDepartamento)
{
    double atacado = 0;
    double varejo = 0;
    RentabilidadeMinAtacVarejPorUsuario(iPfUsuario, atacado, varejo);
    TClientDataSet *sds = ClientDataSet(QStringLiteral("sdsAAux"));
    sds->Close();
    sds->SetCommandText(rtl::Preenche(QStringLiteral("select MODALIDADE from GER_DEPARTAMENTO"
                                                     " where EMPRESA = %1 and REVENDA = %2 and DEPARTAMENTO = %3"),
                                      Aplicacao->Empresa(), Aplicacao->Revenda(), iPfDepartamento));
    const auto fecha = qScopeGuard([sds] { sds->Close(); });
    sds->Open();
    const bool atacadista = !sds->IsEmpty() && sds->FieldByName(QStringLiteral("MODALIDADE"))->AsString() == QStringLiteral("A");
    return atacadista ? atacado : varejo;
}
