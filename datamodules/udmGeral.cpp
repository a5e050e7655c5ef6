#include "datamodules/udmGeral.h"
#include "framework/UAplicacaoWeb.h"

#include "datamodules/PostagensNotaEntradaModulos.h"
#include "datamodules/udmGeralCallback.h"
#include "framework/BrevikUtilsCallback.h"
#include "framework/BrevikUtilsLog.h"
#include "framework/BrevikUtilsMensagem.h"
#include "framework/MsgErro.h"
#include "framework/TerminaAplicacao.h"
#include "framework/UAplicacao.h"
#include "framework/UVariaveis.h"
#include "framework/udmConexao.h"
#include "platform/data/FirebirdTempoConexao.h"
#include "platform/rtl/Conversions.h"
#include "platform/ui/Dialogs.h"
#include "server/CatalogoGeral.h"
#include "server/ComponentesCatalogo.h"

#include <QTimer>

TdmGeral *dmGeral = nullptr;

TdmGeral::TdmGeral(QObject *AOwner) : TModuloCliente(AOwner, Qt::CaseInsensitive)
{
    setObjectName(QStringLiteral("dmGeral"));
    CriaComponentes();
    LigaEventosManutencao();
    // DataModuleCreate
    SetaConexao(Aplicacao);
    iPvUsuarioAnt = -1;
}

TdmGeral::~TdmGeral()
{
    // The callback writes into this module's fields: it must not outlive it.
    if (FCallbackGeral && CallbackMensagemGeral.get() == FCallbackGeral)
        CallbackMensagemGeral.reset();
    if (dmGeral == this)
        dmGeral = nullptr;
}

TSQLConnection *TdmGeral::ConexaoCompartilhada() const
{
    return dmConexao ? dmConexao->SQLConnection : nullptr;
}

void TdmGeral::CriaComponentes()
{
    tmrMensagemErro = new QTimer(this);
    tmrMensagemErro->setObjectName(QStringLiteral("tmrMensagemErro"));
    tmrMensagemErro->setInterval(1000);
    tmrMensagemErro->setSingleShot(true);
    connect(tmrMensagemErro, &QTimer::timeout, this, [this] { ui::ReportExceptions([this] { tmrMensagemErroTimer(); }); });

    for (const TEntradaCatalogo &e : CatalogoGeral()) {
        if (e.Modulo != TModuloCatalogo::mcGeral)
            continue;
        LigaEventosPadrao(CriaClienteCatalogo(this, e));
    }
    cdsDBVersao = ClientDataSet(QStringLiteral("cdsDBVersao"));
    cdsPreparaCampos = ClientDataSet(QStringLiteral("cdsPreparaCampos"));
    cdsDefault = ClientDataSet(QStringLiteral("cdsDefault"));
    cdsLogErro = ClientDataSet(QStringLiteral("cdsLogErro"));
    cdsUsuarioCon = ClientDataSet(QStringLiteral("cdsUsuarioCon"));
    cdsRevenda = ClientDataSet(QStringLiteral("cdsRevenda"));
    cdsGrupoMenu = ClientDataSet(QStringLiteral("cdsGrupoMenu"));
    LigaEventosPermissoes();
}

TClientDataSet *TdmGeral::ClientDataSet(const QString &nome) const
{
    return FilhoPorNome<TClientDataSet>(this, nome);
}

void TdmGeral::SetaConexao(QObject *)
{
    // 1. The twin; its own creation binds its data sets.
    FServidor = new TdmGeralServer(this);
    dmGeralServer = FServidor;
    // The postings the twin's invoice consolidation hands an invoice to.
    FServidor->SetPostagensNotaEntrada(std::make_shared<TPostagensNotaEntradaModulos>());
    // 2-3. Providers by the "cds"/"sds" rule, and the default BeforeOpen.
    VinculaClientes();
    // 4. Companion libraries.
    QString versaoDll;
    if (!FServidor->CriadmServer(versaoDll)) {
        const QString versaoBD = Aplicacao ? Aplicacao->VersaoBD() : QString();
        MensagemTraduzida(QStringLiteral("Versão da DLL TaviraGeral01.dll ") + versaoDll
                              + QStringLiteral(" incompatível com banco versão ") + versaoBD,
                          ui::mtError, ui::mbOK);
        // Only asks the event loop to end: creation and start-up go on.
        ApplicationTerminate();
    }
    // 5. Presets.
    iPvUsuarioMenu = -1;
    iPvUsuarioFuncao = -1;
    if (cdsDefault)
        if (TParam *p = cdsDefault->Params().FindParam(QStringLiteral("CONTADOR1")))
            p->SetDataType(ftBCD);
    sPvNomeUnitAnt.clear();
    bPbNaoMostraTela = false;
}

void TdmGeral::CriaCallbacks()
{
    CreateCallback();
    CreateCallbackGeral({sPtForm, sPtMens, sPtSQL, sPtEmesage, iPtUsuario, iPtEmpresa, iPtRevenda,
                         [this] { tmrMensagemErro->start(); }});
    FCallbackGeral = CallbackMensagemGeral.get();
}

namespace {

// The server's major version, where the kind has a query for it.
void LeVersaoServidor(TAplicacao *apl, const TDialetoBanco &dialeto)
{
    if (dialeto.ComandoVersao.isEmpty())
        return;
    if (dialeto.Tipo == TTipoBanco::SqlServer) {
        const QString versao = dmConexao->ExecutaSQLString(dialeto.ComandoVersao);
        const int ponto = versao.indexOf(QLatin1Char('.'));
        if (ponto >= 0)
            apl->SetVersaoSQLServer(rtl::StrToInt(versao.left(ponto)));
    } else if (dialeto.Tipo == TTipoBanco::Oracle) {
        const double versao = dmConexao->ExecutaSQLFloat(dialeto.ComandoVersao);
        if (versao > 0.005)
            apl->SetVersaoOracle(versao);
    }
}

} // namespace

bool TdmGeral::ConexaoOK()
{
    TAplicacao *apl = Aplicacao;
    const QString banco = apl->BancoDados();
    const TDialetoBanco &dialeto = DialetoBanco(apl->TipoBanco());
    // The kind's first driver library, with the session language and the
    // server version; then its second one, plainly connected. The user sees
    // one message; the causes go to the text log. Both tries share one time
    // limit (DMS_TEMPO_CONEXAO_BANCO): a server that does not answer is given
    // up once, after the limit, not once per driver.
    QStringList causas;
    const PrazoConexaoBanco prazo;
    // A try that ends with the limit spent met a server that did not answer
    // in time. The engine words that as "connection rejected by remote
    // interface", as if the server had refused the login, so the log says
    // what happened instead.
    const auto anotaCausa = [&causas, &prazo] {
        causas << (prazo.Esgotado() ? QStringLiteral("o servidor do banco de dados não respondeu dentro do limite de %1 s "
                                                     "(DMS_TEMPO_CONEXAO_BANCO).")
                                          .arg(prazo.Limite())
                                    : MensagemExcecao(std::current_exception()));
    };
    try {
        if (!dialeto.DriverBancoPrincipal.isEmpty())
            apl->SetDriverBanco(dialeto.DriverBancoPrincipal);
        dmConexao->AtribuiConexao();
        dmConexao->SQLConnection->Open();
        cdsDBVersao->Open();
        CriaCallbacks();
        if (!dialeto.ComandoIdioma.isEmpty())
            dmConexao->ExecutaDML(dialeto.ComandoIdioma);
        LeVersaoServidor(apl, dialeto);
        TecnologiaPadrao.clear();
        BancoDadosPadrao = banco;
        return true;
    } catch (...) {
        anotaCausa();
    }
    if (!prazo.Esgotado()) {
        try {
            if (!dialeto.DriverBancoAlternativo.isEmpty())
                apl->SetDriverBanco(dialeto.DriverBancoAlternativo);
            dmConexao->AtribuiConexao();
            dmConexao->SQLConnection->Open();
            cdsDBVersao->Open();
            CriaCallbacks();
            BancoDadosPadrao = banco;
            return true;
        } catch (...) {
            anotaCausa();
        }
    }
    GravaLog(PastaLog() + QStringLiteral("/Log.txt"),
             QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados: "), causas.join(QStringLiteral(" | ")));
    if (!bPbNaoMostraTela)
        ui::MessageDlg(QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados."),
                       ui::mtError, ui::mbOK);
    return false;
}

void TdmGeral::MensagemErro(const QString &PForm, const QString &PMens, const QString &PSQL,
                            const QString &PEmesage, int PUsuario, int PEmpresa, int PRevenda,
                            rtl::TDateTime PDataHora)
{
    MostraMsgErro(cdsLogErro, PForm, PMens, PSQL, PEmesage, PUsuario, PEmpresa, PRevenda,
                  PDataHora);
}

void TdmGeral::tmrMensagemErroTimer()
{
    tmrMensagemErro->stop();
    // The connection lent to a worker (a long check runs on it): the error
    // row is written once it is back.
    if (dmConexao && dmConexao->SQLConnection->Emprestada()) {
        tmrMensagemErro->start();
        return;
    }
    MensagemErro(sPtForm, sPtMens, sPtSQL, sPtEmesage, iPtUsuario, iPtEmpresa, iPtRevenda,
                 Aplicacao->DataHora(false, true));
}

rtl::TDateTime TdmGeral::DataBD()
{
    return rtl::StrToDateTime(FServidor->DataBD());
}

rtl::TDateTime TdmGeral::DataHoraBD(bool DataBanco, bool FusoHorario)
{
    return rtl::StrToDateTime(FServidor->DataHoraBD(DataBanco, FusoHorario));
}

QString TdmGeral::SelQueryStr(const QString &pCmd)
{
    return FServidor->SelQueryStr(pCmd);
}

int TdmGeral::SelQueryInt(const QString &pCmd)
{
    return FServidor->SelQueryInt(pCmd);
}

QString TdmGeral::ListaDLL()
{
    return FServidor->ListaDLL();
}

void TdmGeral::FinalizaGeral01()
{
    FServidor->FinalizaGeral01();
}

void TdmGeral::SetsdsMenuAfterOpen(bool pbNulo)
{
    FServidor->SetsdsMenuAfterOpen(pbNulo);
}

void TdmGeral::PreparaCamposSds(const QString &sPfComando, TDataSet *MDataSet, bool pJaAberto)
{
    ::PreparaCamposSds(cdsPreparaCampos, sPfComando, MDataSet, pJaAberto);
}

int TdmGeral::ShowModalKovra()
{
    return ShowModalWeb(this);
}
