// Companion-library context of the general server module, internal messages
// and the desktop's notice poll.
#include "server/udmGeralServer.h"

#include "framework/UAplicacao.h"
#include "platform/companion/TaviraCRM01.h"
#include "platform/companion/TaviraGeral01.h"
#include "platform/companion/TaviraPecas01.h"
#include "platform/data/SqlExpr.h"

namespace {

// Opens `sds` on a statement and closes it on every way out of the scope.
class TLeituraAberta
{
public:
    TLeituraAberta(TSQLDataSet *sds, const QString &comando) : m_sds(sds)
    {
        m_sds->Close();
        m_sds->SetCommandText(comando);
        m_sds->Open();
    }
    ~TLeituraAberta() { m_sds->Close(); }
    TLeituraAberta(const TLeituraAberta &) = delete;
    TLeituraAberta &operator=(const TLeituraAberta &) = delete;

    bool Vazia() const { return m_sds->IsEmpty(); }
    TField *Campo(int i) const { return m_sds->Fields()[i]; }

private:
    TSQLDataSet *m_sds;
};

// The two sets of requests waiting for the user's decision: general
// approvals addressed to the user, and workshop approvals of a department the
// user approves for.
QString ComandoAprovacoesPendentes(const QString &usuario)
{
    return QStringLiteral(
               "select USUARIO_APROV, APROVADO from GER_APROVACAO"
               " where USUARIO_APROV = %1 and APROVADO is null"
               " and (ITEM_PARTNET IS NULL and ITEM_VOVOZO IS NULL)"
               " union"
               " select OA.USUARIO_APROV, OA.APROVADO from OFI_APROVACAO OA"
               " inner join OFI_DEPARTAMENTO_USUARIO_APROV OAD on OAD.EMPRESA = OA.EMPRESA"
               " and OAD.REVENDA = OA.REVENDA and OAD.DEPARTAMENTO = OA.DEPARTAMENTO"
               " and OAD.USUARIO = %1"
               " where OA.APROVADO is null")
        .arg(usuario);
}

} // namespace

void TdmGeralServer::AtualizaContextoDLL(TBibliotecaTavira Biblioteca)
{
    switch (Biblioteca) {
    case TBibliotecaTavira::Geral01:
        DLL_AtualizaTAplicacaoGeral01(ContextoTavira(), ConexaoCompartilhada(), iPvIDSessao);
        break;
    case TBibliotecaTavira::Pecas01:
        DLL_AtualizaTAplicacaoPecas01(ContextoTavira(), ConexaoCompartilhada(), iPvIDSessao);
        break;
    case TBibliotecaTavira::CRM01:
        DLL_AtualizaTAplicacaoCRM01(ContextoTavira(), ConexaoCompartilhada(), iPvIDSessaoCRM);
        break;
    }
}

void TdmGeralServer::GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString &Assunto,
                                   const QString &Mensagem)
{
    AtualizaContextoDLL(TBibliotecaTavira::Geral01);
    DLL_GravaMensagem(UsuarioOrigem, UsuarioDestino, Assunto, Mensagem, iPvIDSessao);
}

int TdmGeralServer::BuscaUsuarioResgate(int iPfEmpresa, int iPfRevenda, int iPfUsuario)
{
    AtualizaContextoDLL(TBibliotecaTavira::CRM01);
    return DLL_BuscaUsuarioResgateCRM01(iPfEmpresa, iPfRevenda, iPfUsuario, iPvIDSessaoCRM);
}

void TdmGeralServer::IntervaloMsgTimer(int, bool &pAbreMensagem, bool &pAbreAutoriza,
                                       bool &pAbreSolicita)
{
    // The poll always concerns the logged-in user, whatever the caller sent.
    const QString usuario = QString::number(Aplicacao ? Aplicacao->Usuario() : 0);
    TSQLDataSet *sdsMensagemRec = SqlDataSet(QStringLiteral("sdsMensagemRec"));
    TSQLDataSet *sdsVerAprovacoes = SqlDataSet(QStringLiteral("sdsVerAprovacoes"));

    {
        TLeituraAberta l(sdsMensagemRec,
                         QStringLiteral("select distinct SITUACAO from GER_MENSAGEM"
                                        " where USUARIO_DESTINO = %1 and SITUACAO = 'N'")
                             .arg(usuario));
        if (!l.Vazia())
            pAbreMensagem = true;
    }

    if (Aplicacao && !Aplicacao->ProcessoLoginAutomatico().isEmpty()) {
        // An automatic log-in runs unattended: no one would answer the screen.
        pAbreAutoriza = false;
    } else {
        TLeituraAberta l(sdsVerAprovacoes, ComandoAprovacoesPendentes(usuario));
        // A workshop request not yet taken by anyone has no approving user;
        // when it comes first, the screen is not opened.
        if (!l.Vazia() && !l.Campo(0)->AsString().isEmpty())
            pAbreAutoriza = true;
    }

    {
        TLeituraAberta l(sdsVerAprovacoes,
                         QStringLiteral("select APROVADO from GER_APROVACAO"
                                        " where USUARIO_SOLIC = %1 and APROVADO in ('B','C')"
                                        " and (ITEM_PARTNET IS NULL and ITEM_VOVOZO IS NULL)"
                                        " and FUNCAO in (select FUNCAO from GER_FUNCAO"
                                        " where TRATAMENTO = 'A')")
                             .arg(usuario));
        if (!l.Vazia())
            pAbreSolicita = true;
    }

    if (pAbreAutoriza || pAbreSolicita) {
        TLeituraAberta l(sdsVerAprovacoes,
                         QStringLiteral("Select TIPO_TELA_AUTORIZACAO from GER_USUARIO"
                                        " where USUARIO = %1")
                             .arg(usuario));
        if (!l.Vazia() && l.Campo(0)->AsString().trimmed() == QLatin1String("M")) {
            pAbreAutoriza = false;
            pAbreSolicita = false;
        }
    }
}
