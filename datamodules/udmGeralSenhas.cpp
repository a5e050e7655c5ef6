// Password rules and approval checks of the general client module, for the
// DMS screens that check a password or ask for an authorization: the daily
// count of wrong passwords with the block at a limit, the password history,
// and the state of the latest approval request (GER_APROVACAO).
#include "datamodules/udmGeral.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"

#include <QScopeGuard>

#include <cmath>

namespace {

// First line of every message that GravaSenhaErrada shows, whether or not the wrong-password count
// applies.
const QString kSenhaInvalida = QStringLiteral("Usuário ou senha inválida.");

// The user's GER_USUARIO row in the module's work dataset cdsAux, in edit
// state; null when the user has no row.
TClientDataSet *EditaUsuario(TdmGeral &m, int usuario)
{
    TClientDataSet *aux = m.ClientDataSet(QStringLiteral("cdsAux"));
    // cdsAux is shared with AbrirWebControleMenus and MenuAtivo, so it is closed before its
    // command text changes. A caller that keeps the returned pointer must finish with it before
    // any of those methods runs.
    aux->Close();
    aux->SetCommandText(QStringLiteral("select * from GER_USUARIO where USUARIO = %1").arg(usuario));
    aux->Open();
    if (aux->IsEmpty()) {
        aux->Close();
        return nullptr;
    }
    aux->Edit();
    return aux;
}

// Runs a read through the connection module and gives the caller ownership of the result. A failed
// read raises rtl::Exception with the connection's error text, so callers never get a null
// dataset.
std::unique_ptr<TClientDataSet> ConsultaSenhas(const QString &sql)
{
    std::unique_ptr<TClientDataSet> cds;
    if (!dmConexao->RetornaDataset(cds, sql))
        throw rtl::Exception(dmConexao->GetMensagemErro());
    return cds;
}

} // namespace

// Returns true while the user may still try again, and false once this wrong password reaches
// pfLimiteSenhas and the user is marked blocked. "S" is the only value that turns the control on.
// With the control off, a limit below 1 or no user row, it only shows the plain message and
// returns true, so nothing is counted. Example with limit 3: a count of 1 dated today goes to 2,
// and 2 < 3, so the message says [1] and true is returned. The next miss makes 3, sets BLOQUEADO =
// "S" and returns false.
bool TdmGeral::GravaSenhaErrada(int pfUsuario, int pfLimiteSenhas, const QString &pfUsaControleSenhas)
{
    if (pfUsaControleSenhas != QStringLiteral("S") || pfLimiteSenhas < 1) {
        ui::MessageDlg(kSenhaInvalida, ui::mtWarning, ui::mbOK);
        return true;
    }
    TClientDataSet *aux = EditaUsuario(*this, pfUsuario);
    if (!aux) {  // an unknown user has nothing to count or block
        ui::MessageDlg(kSenhaInvalida, ui::mtWarning, ui::mbOK);
        return true;
    }
    // Closes cdsAux on every exit, including when a field write or Post throws. After the explicit
    // Close that follows Post, the guard's call is a second close.
    const auto fecha = qScopeGuard([aux] { aux->Close(); });
    TField *data = aux->FieldByName(QStringLiteral("DTA_DIGITACAO_SENHA_ERRADA"));
    TField *numero = aux->FieldByName(QStringLiteral("NRO_DIGITACAO_SENHA_ERRADA"));
    // The day comes from the application's processing date, not the machine clock, and only its
    // date part is stored and compared.
    const rtl::TDateTime hoje = rtl::DateOf(Aplicacao->DataProcessamento());
    // The count restarts on every processing day.
    if (data->IsNull() || rtl::DateOf(data->AsDateTime()) != hoje) {
        data->Clear();
        numero->Clear();
    }
    data->SetAsDateTime(hoje);
    // A null count is taken as 0, so the first miss of a day stores 1.
    const int tentativas = (numero->IsNull() ? 0 : numero->AsInteger()) + 1;
    numero->SetAsInteger(tentativas);
    const bool liberado = tentativas < pfLimiteSenhas;
    if (!liberado) {
        aux->FieldByName(QStringLiteral("BLOQUEADO"))->SetAsString(QStringLiteral("S"));
        // The block stores the IP that Aplicacao reports together with the flag; nothing in this
        // method clears either one.
        aux->FieldByName(QStringLiteral("IP_BLOQUEIO"))->SetAsString(Aplicacao->IP());
    }
    aux->Post();
    aux->Close();
    const QString aviso =
        liberado ? QStringLiteral("Usuário ainda possui [%1] tentativas antes do bloqueio do sistema.").arg(pfLimiteSenhas - tentativas)
                 : QStringLiteral("Usuário ultrapassou o limite diário de [%1] senhas erradas e será bloqueado. ").arg(pfLimiteSenhas)
                       + QStringLiteral("\nFavor entrar em contato com o Administrador do Sistema para desbloqueio.");
    ui::MessageDlg(kSenhaInvalida + QStringLiteral("\n") + aviso, ui::mtWarning, ui::mbOK);
    return liberado;
}

// Clears the stored date and count of wrong passwords, so the next GravaSenhaErrada starts again
// at 1. An unknown user is ignored.
void TdmGeral::InicializaContagemSenha(int pfUsuario)
{
    TClientDataSet *aux = EditaUsuario(*this, pfUsuario);
    if (!aux)
        return;
    const auto fecha = qScopeGuard([aux] { aux->Close(); });
    aux->FieldByName(QStringLiteral("DTA_DIGITACAO_SENHA_ERRADA"))->Clear();
    aux->FieldByName(QStringLiteral("NRO_DIGITACAO_SENHA_ERRADA"))->Clear();
    aux->Post();
}

// Adds a history row stamped with the database's current date and time. VerificaUltimasSenhas
// reads these rows newest first by DTA_SENHA. The password goes in as quoted text.
void TdmGeral::GravaHistoricoSenha(int pfUsuario, const QString &pfSenha)
{
    // A failed insert is written to GER_LOG_ERRO by the connection module.
    dmConexao->ExecutaDML(rtl::Preenche(QStringLiteral("insert into GER_USUARIO_HISTORICO (USUARIO, DTA_SENHA, SENHA) values (%1, %2, %3)"),
                                        pfUsuario,
                                        DataHoraPSql(Aplicacao->BancoDados(), DataHoraBD(false, true)),
                                        rtl::QuotedStr(pfSenha)));
}

// Returns false when pfNovaSenha equals any of the pfNroSenhas newest history rows, and true
// otherwise. A value of 0 or less turns the check off without running a query. With pfNroSenhas =
// 3 the loop stops after three rows, so a password that matches only the fourth newest row is
// allowed. The comparison is exact and case-sensitive.
bool TdmGeral::VerificaUltimasSenhas(int pfUsuario, int pfNroSenhas, const QString &pfNovaSenha)
{
    if (pfNroSenhas <= 0)
        return true;
    const auto cds = ConsultaSenhas(QStringLiteral("select SENHA from GER_USUARIO_HISTORICO where USUARIO = %1 order by DTA_SENHA desc")
                                  .arg(pfUsuario));
    TField *senha = cds->FieldByName(QStringLiteral("SENHA"));
    int lidas = 0;
    for (cds->First(); !cds->Eof() && lidas < pfNroSenhas; cds->Next(), ++lidas)
        if (senha->AsString() == pfNovaSenha)
            return false;
    return true;
}

namespace {

// A requested value above 0 that the request does not hold (within 0.001).
bool Difere(double solicitado, const TField *campo)
{
    // A requested value of zero or less is never checked against the request.
    if (solicitado <= 0)
        return false;
    // A missing row or a null column counts as 0, so any requested value above 0 differs from it.
    // With 50 requested, a stored 50.0004 counts as the same value and 50.01 does not.
    const double pedido = campo && !campo->IsNull() ? campo->AsFloat() : 0;
    return std::fabs(solicitado - pedido) > 0.001;
}

} // namespace

// Tells whether the latest approval request for this company, dealership, contact and function is
// approved for the values now asked. With bPfVerificaTipoTela set, the user's
// TIPO_TELA_SOLICITACAO must be "L", otherwise the answer is false. If the latest request still
// has APROVADO null, it shows who holds it, sets bPfAguardandoAprovacao and returns false. Any
// requested value above 0 that the request does not hold also gives false. Otherwise only APROVADO
// = "S" gives true, so with no request at all the answer is false.
bool TdmGeral::SolicitacaoAprovada(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfFuncao, int iPfUsuario,
                                   bool &bPfAguardandoAprovacao, double dPfVlrSolicitado, double dPfVlrSolicitadoMO,
                                   double dPfPerSolicitado, double dPfPerSolicitadoMO, bool bPfVerificaTipoTela)
{
    bPfAguardandoAprovacao = false;
    if (bPfVerificaTipoTela) {
        const auto tela = ConsultaSenhas(QStringLiteral("select TIPO_TELA_SOLICITACAO from GER_USUARIO where USUARIO = %1").arg(iPfUsuario));
        if (tela->IsEmpty() || tela->FieldByName(QStringLiteral("TIPO_TELA_SOLICITACAO"))->AsString() != QStringLiteral("L"))
            return false;
    }
    // The request's company, dealership, contact and function, columns of `a`.
    const auto filtro = [&](const QString &a) {
        return rtl::Preenche(QStringLiteral("%1EMPRESA = %2 and %1REVENDA = %3 and %1CONTATO = %4 and %1FUNCAO = %5"),
                             a, iPfEmpresa, iPfRevenda, iPfContato, iPfFuncao);
    };
    // The same filter is built twice: with the "GA." prefix for the outer query, and without a
    // prefix for the subquery, whose max(APROVACAO) picks the latest request. For example, the
    // outer query gets GA.EMPRESA = 1 while the subquery gets EMPRESA = 1.
    const auto pedido = ConsultaSenhas(
        QStringLiteral("select GA.APROVADO, GA.VAL_SOLICITADO, GA.VAL_SOLICITADO_MO, GA.PER_SOLICITADO,"
                       " GA.PER_SOLICITADO_MO, GU.NOME"
                       " from GER_APROVACAO GA left join GER_USUARIO GU on (GU.USUARIO = GA.USUARIO_APROV)"
                       " where %1 and GA.APROVACAO = (select max(APROVACAO) from GER_APROVACAO where %2)")
            .arg(filtro(QStringLiteral("GA.")), filtro(QString())));
    const bool existe = !pedido->IsEmpty();
    const TField *aprovado = pedido->FieldByName(QStringLiteral("APROVADO"));
    // A pending request is reported only when the screen check was asked for. Without it, a
    // pending request falls through and, since its APROVADO is not "S", ends in false.
    if (bPfVerificaTipoTela && existe && aprovado->IsNull()) {
        ui::MessageDlg(QStringLiteral("Solicitação já enviada para o usuário:\n[") + pedido->FieldByName(QStringLiteral("NOME"))->AsString()
                           + QStringLiteral("].\nAguarde aprovação."),
                       ui::mtWarning, ui::mbOK);
        bPfAguardandoAprovacao = true;
        return false;
    }
    // With no request row, every field here is null, which Difere treats as 0.
    auto campo = [&](const char *nome) { return existe ? pedido->FieldByName(QString::fromLatin1(nome)) : nullptr; };
    if (Difere(dPfVlrSolicitado, campo("VAL_SOLICITADO")) || Difere(dPfVlrSolicitadoMO, campo("VAL_SOLICITADO_MO"))
        || Difere(dPfPerSolicitado, campo("PER_SOLICITADO")) || Difere(dPfPerSolicitadoMO, campo("PER_SOLICITADO_MO")))
        return false;  // a new request is needed
    return existe && aprovado->AsString() == QStringLiteral("S");
}

// Returns true when pValor is not above VAL_APROVADO of request pAprovacao. Otherwise it shows the
// approved value and the payment condition as "code - description", and returns false. The fourth
// argument is not used. With no row or a null value the approved value is 0, so only a pValor of 0
// or less passes. For example, an approved 100.00 lets 100.00 through and stops 100.01.
bool TdmGeral::AutorizacaoLiberada(int pEmpresa, int pRevenda, int pAprovacao, int, double pValor)
{
    const auto pedido = ConsultaSenhas(
        rtl::Preenche(QStringLiteral("select GA.VAL_APROVADO, CP.CONDICAO, CP.DES_CONDICAO"
                                     " from GER_APROVACAO GA left join FAT_CONDICAO_PAGAMENTO CP"
                                     " on (CP.EMPRESA = GA.EMPRESA and CP.CONDICAO = GA.CONDICAO)"
                                     " where GA.EMPRESA = %1 and GA.REVENDA = %2 and GA.APROVACAO = %3"),
                      pEmpresa, pRevenda, pAprovacao));
    QString aprovadoTexto;
    QString condicao;
    double aprovado = 0;
    if (!pedido->IsEmpty()) {
        const TField *valor = pedido->FieldByName(QStringLiteral("VAL_APROVADO"));
        if (!valor->IsNull()) {
            aprovado = valor->AsFloat();
            aprovadoTexto = rtl::FloatToStr(aprovado);
        }
        const TField *codigo = pedido->FieldByName(QStringLiteral("CONDICAO"));
        if (!codigo->IsNull())
            condicao = codigo->AsString() + QStringLiteral(" - ") + pedido->FieldByName(QStringLiteral("DES_CONDICAO"))->AsString();
    }
    // Money read back from NUMERIC(15,2): equal values may differ in the last bit.
    if (aprovado + 1e-9 >= pValor)
        return true;
    ui::MessageDlg(QStringLiteral("Valor selecionado [%1] é maior que o último valor aprovado [%2] para a condição [%3].")
                       .arg(rtl::FloatToStr(pValor), aprovadoTexto, condicao),
                   ui::mtWarning, ui::mbOK);
    return false;
}

// Reads USUARIO_APROV of the request with this full key and converts that text with rtl::StrToInt.
int TdmGeral::BuscaUsuarioAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int Aprovacao)
{
    const QString aprovador = dmConexao->ExecutaSQLString(
        rtl::Preenche(QStringLiteral("select USUARIO_APROV from GER_APROVACAO where EMPRESA = %1 and REVENDA = %2"
                                     " and CONTATO = %3 and FUNCAO = %4 and APROVACAO = %5"),
                      Empresa, Revenda, Contato, Funcao, Aprovacao));
    return rtl::StrToInt(aprovador);
}
