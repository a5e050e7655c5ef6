#pragma once
// TdmGeral: the general client data module. One instance, owned by the
// application and kept in `dmGeral`. Its creation creates the server twin
// TdmGeralServer, binds every client dataset to the twin's provider of the
// same stem and initialises the companion libraries (a refusal is reported
// and the application asked to end). ConexaoOK is the connection check of
// the start-up. Error records sent by server operations are parked by the
// module's message callback and shown by the one-shot timer tmrMensagemErro,
// which writes the GER_LOG_ERRO row and opens the error notice.
#include "datamodules/udmGeralWebModelos.h"
#include "framework/LayoutGrade.h"
#include "framework/ModuloDados.h"
#include "framework/PreparaCampos.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/SkinController.h"
#include "server/udmGeralServer.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

#include <functional>

class QTimer;
class TDBGrid;
class TDatePicker;

class TdmGeral : public TModuloCliente, public TPreparacaoCampos
{
    Q_OBJECT
public:
    // Creation (DataModuleCreate): SetaConexao, then iPvUsuarioAnt := -1.
    explicit TdmGeral(QObject *AOwner = nullptr);
    ~TdmGeral() override;

    // Asks the web front end to show the form of this module (its class
    // name goes in the question) and answers the front end's result; waits
    // without a time-out (ShowModalWeb).
    int ShowModalKovra();

    QObject *ServidorAtual() const override { return FServidor; }
    TSQLConnection *ConexaoCompartilhada() const override;
    TdmGeralServer *Servidor() const { return FServidor; }

    // Creates and binds the twin and checks the companion libraries; `apl`
    // is not used.
    void SetaConexao(QObject *apl = nullptr);
    // The connection check of the start-up (first attempt, then the standard
    // drivers); false after "[Erro 2004] ..." (unless bPbNaoMostraTela).
    bool ConexaoOK();
    // Writes the GER_LOG_ERRO row and shows the error notice.
    void MensagemErro(const QString &PForm, const QString &PMens, const QString &PSQL,
                      const QString &PEmesage, int PUsuario, int PEmpresa, int PRevenda,
                      rtl::TDateTime PDataHora);
    // Shows the pending error record (stamped with the session's clock).
    void tmrMensagemErroTimer();

    // Forwarders to the twin.
    rtl::TDateTime DataBD();
    rtl::TDateTime DataHoraBD(bool DataBanco, bool FusoHorario);
    QString SelQueryStr(const QString &pCmd);
    int SelQueryInt(const QString &pCmd);
    QString ListaDLL();
    void FinalizaGeral01();
    void SetsdsMenuAfterOpen(bool pbNulo);
    double MovimentaItem(int PEmpresa, int PRevenda, int Codigo_Interno, const QString &PCampo,
                         const QString &Opcao, double Quantidade);
    double MovimentaItem(int PEmpresa, int PRevenda, int Codigo_Interno, const QString &PCampo,
                         const QString &Opcao, double Quantidade, bool UsaTransacao);
    // Numbering and invoice forms, through the twin (udmGeralNumeracao.cpp):
    // BuscaProximoNumero passes CallbackMensagemGeral, BuscaFormularioNotas
    // and BuscaSerieNota CallbackMensagemBrevik; the others their arguments.
    int BuscaProximoNumero(int PEmpresa, int PRevenda, const QString &PTabela,
                           const QString &PCampo, int PIncremento);
    int BuscaProximoNumeroTran(TSQLConnection *PConexao, int PEmpresa, int PRevenda,
                               const QString &PTabela, const QString &PCampo, int PIncremento);
    int BuscaNumeroNF(int PCodFormulario, const QString &PScan);
    int BuscaFormularioNotas(const QString &PSaidaEntrada, const QString &POrigem);
    QString BuscaSerieNota(int CodFormulario);
    bool AchouDirNFe(QString &pPasta);
    bool AchouSchemaNfe();
    // The connection module's SQL trace, through the twin.
    void RegistraMonitor(const QString &sPfRegistro);
    bool MonitorAtivo();

    // The client modules' request to the DMS web API (udmGeralREST.cpp).
    QString RequisicaoJSON(const QString &PUrl, const QString &PTipo, const QString &PCorpo,
                           bool PAjustaCodificacao, bool PAutenticaKovraDMS,
                           QByteArray *PMemoryRetorno = nullptr);
    QString TrataRetornoKovraDMS(const QString &PRetorno);

    // Field preparation through cdsPreparaCampos.
    void PreparaCamposSds(const QString &sPfComando, TDataSet *MDataSet, bool pJaAberto);

    // Properties kept by the twin.
    bool AtendeLigacao() const { return FServidor->GetAtendeLigacao(); }
    void SetAtendeLigacao(bool v) { FServidor->SetAtendeLigacao(v); }
    int DDDLigacaoTelefonica() const { return FServidor->GetDDDLigacaoTelefonica(); }
    void SetDDDLigacaoTelefonica(int v) { FServidor->SetDDDLigacaoTelefonica(v); }
    int NroLigacaoTelefonica() const { return FServidor->GetNroLigacaoTelefonica(); }
    void SetNroLigacaoTelefonica(int v) { FServidor->SetNroLigacaoTelefonica(v); }
    bool bPbFormularioEhNFe() const { return FServidor->GetbPbFormularioEhNFe(); }
    void SetbPbFormularioEhNFe(bool v) { FServidor->SetbPbFormularioEhNFe(v); }
    QString sPbSerieNFe() const { return FServidor->GetsPbSerieNFe(); }
    void SetsPbSerieNFe(const QString &v) { FServidor->SetsPbSerieNFe(v); }
    QString sPbSerieNFeContingencia() const { return FServidor->GetsPbSerieNFeContingencia(); }
    void SetsPbSerieNFeContingencia(const QString &v) { FServidor->SetsPbSerieNFeContingencia(v); }
    QString sPbDepartamentoPromocao() const { return FServidor->GetsPbDepartamentoPromocao(); }
    void SetsPbDepartamentoPromocao(const QString &v) { FServidor->SetsPbDepartamentoPromocao(v); }

    // Saved grid layouts of the session's user (udmGeralGrid.cpp). LeGrid
    // applies the layout of XGrid in NomeUnit, SalvaGrid replaces it with the
    // grid's current one, RemoveGrid deletes it; names compare in upper case.
    void LeGrid(const QString &NomeUnit, ILayoutGrade &XGrid);
    void SalvaGrid(const QString &NomeUnit, ILayoutGrade &XGrid);
    void RemoveGrid(const QString &NomeUnit, ILayoutGrade &XGrid);

    // Small services for the screens (udmGeralServicos.cpp; the three that
    // work on controls of the component set, in components/udmGeralTela.cpp).
    void GeraTexto(TDBGrid *grdAux, const QString &PArquivo, const QString &PDiretorio, const QString &pExtensao);
    void GeraTexto(TDBGrid *grdAux, const QString &PArquivo);
    void GeraTexto(const QString &PExtensao, TDBGrid *grdAux, const QString &PArquivo);
    void ReduzImagemJPG(const QString &CaminhoArquivo, int altura, int largura, TClientDataSet *cds,
                        const QString &NomeCampo);
    bool PeriodoOK(TDatePicker *DatePicker);
    // Only the characters "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_.@-" (either case) are kept.
    static QString RemoveCaracterEspecialEmail(const QString &Email);
    // The first database that asks marks company 1 as the production one.
    bool EhBaseDeProducao();
    bool UsaListag();
    QString SQLEmpresaRevenda(const QString &PListaEmpresas, const QString &PCampoEmpresa,
                              const QString &PCampoRevenda, int Opcao);
    QString ObterDirFotoVei(int pEmpresa);
    QString BuscaDirArquivo(int pfEmpresa, int pfRevenda);
    QString RetornaCNPJAPlicacao();
    void SetaNroCampanha(int NroCampanha, const QString &TipoCampanha);
    int BuscaNroCampanha(QString &TipoCampanha);
    void SetaLigacaoTelefonica(int DDD, int Numero);

    // Skins (udmGeralSkins.cpp). VerificaSkin reloads the list of skins and
    // applies the session user's (GER_USUARIO.SKIN; empty or "Padrão" = none);
    // TrocaSkin applies one by name; RetornaListaSkins is the module's own
    // list (lines name "=" resource name; null before VerificaSkin; replaced
    // at the next one, so callers keep no pointer to it).
    void VerificaSkin();
    void TrocaSkin(const QString &pSkin);
    const QStringList *RetornaListaSkins() const { return sPvSkinList.get(); }

    // Reporting periods and saved screen configurations (udmGeralPeriodo.cpp).
    void SalvaPeriodo(int piEmpresa, int piRevenda, int piMenu, rtl::TDateTime pdDataInicio,
                      rtl::TDateTime pdDataFim, const QString &psStatus, QObject *PForm,
                      const QString &pArquivo, bool pExibeTela);
    QString BaixaArquivoPeriodo(int piEmpresa, int piRevenda, int piMenu, rtl::TDateTime pdDataInicio,
                                rtl::TDateTime pdDataFim, const QString &pCaminhoArquivo);
    QString BaixaArquivoPeriodo(double pdID_PERIODO_MOVIMENTACAO, const QString &pCaminhoArquivo);
    QString BuscaSituacaoPeriodo(int piEmpresa, int piRevenda, int piMenu, rtl::TDateTime pdDataInicio,
                                 rtl::TDateTime pdDataFim);
    QString CarregaConfTelaPeriodo(int piEmpresa, int piRevenda, int piMenu, rtl::TDateTime pdDataInicio,
                                   rtl::TDateTime pdDataFim, QObject *PForm);
    QString BloqueiaRelPecas(rtl::TDateTime PDataFim, const QString &PRevendaRel, const QString &PTipoRel);
    QString LeValor(const QString &ComponentName, const QString &Config);
    void ConfiguraComponente(QObject *Component, const QString &ValorComp, const QString &Config);
    void CarregaConfTelaPeriodoExt(int piEmpresa, int piRevenda, int piMenu, rtl::TDateTime pdDataIni,
                                   rtl::TDateTime pdDataFim, QObject *PForm);
    void GravaConfig(const QString &Arquivo, int piEmpresa, int piRevenda, int piMenu,
                     rtl::TDateTime pdDataIni, rtl::TDateTime pdDataFim, QObject *PForm, bool pExibeTela,
                     bool pLimpaTabelas);
    void CarregaConfig(const QString &Arquivo, QObject *PForm, bool pExibeTela);
    // Called by SalvaPeriodo between drawing a new ID and inserting it (table, ID).
    std::function<void(const QString &, int)> GanchoNovoIDPeriodo;

    // Any client dataset of the module by name (ignoring case); null when none.
    TClientDataSet *ClientDataSet(const QString &nome) const;

    // ---- rights, allowed transactions and menu log (udmGeralPermissoes.cpp) -------
    // Menu rights of the session user, from the caches cdsPermissaoMenuA (by
    // MENU) and cdsPermissaoMenuB (by MENU;EMPRESA;REVENDA), which share the
    // remembered user iPvUsuarioMenu. Session group 0 opens every entry, and
    // every user the entries of LstMenuSempreVisivel.
    bool PermissaoMenu(int TagMenu);
    bool PermissaoMenu(int TagMenu, int empresa, int revenda);
    // Function rights from the cache cdsPermissaoFuncao (iPvUsuarioFuncao);
    // user 0 holds every function. A user without rows reloads at each call.
    bool PermissaoFuncao(int PUsuario, int PFuncao);
    // The twin's origin test (false when the user holds the function).
    bool ValidaFuncao(int piEmpresa, int piRevenda, int piUsuario, int piFuncao);
    // The SQL condition restricting psCampoTransacao to the invoice transaction
    // types the user may use (his own list, else his group's; codes separated
    // by blanks): " [and] <campo> in ('S21','S22')", or "" when neither list is
    // set or the user is 0 or less. A failed look-up raises with the
    // connection module's message.
    QString TransacoesPermitidasGrupoUsuario(int piUsuario, const QString &psCampoTransacao,
                                             bool pbIncluirAndNoWhere);
    // True when every blank-separated code of psTransacoes is a whole code of
    // the user's (or group's) list; at the first code refused, shows the
    // refusal when asked and answers false.
    bool ValidaTransacaoGrupoUsuario(int piUsuario, const QString &psTransacoes, bool pbMostratrMensagem,
                                     const QString &psComplementoMsg);
    // One GER_LOG_ACESSO_MENU row for the session user; never reports a failure.
    void GravaLogAcessoMenu(int Menu);
    // The user's minimum margins (wholesale, retail); null or not above 0 gives 0.
    void RentabilidadeMinAtacVarejPorUsuario(int iPfUsuario, double &dPfPerMargemMinRentAtacadoUsuario,
                                             double &dPfPerMargemMinRentVarejoUsuario);
    // The wholesale margin for a department of MODALIDADE 'A' of the session
    // dealership, the retail margin for any other or a missing department.
    double RentabilidadeMinUsuarioDepartamento(int iPfUsuario, int iPfDepartamento);
    // Menu tree (cdsMenu): an entry with active sub-entries is not
    // deactivated, one with sub-entries, groups or users is not deleted;
    // posts and deletes are audited as GER_MENU by MENU.
    void cdsMenuBeforePost(TDataSet *DataSet);
    void cdsMenuBeforeDelete(TDataSet *DataSet);
    void cdsMenuAfterDelete(TDataSet *DataSet);
    // Group menus: cdsGrupoMenu follows the current row of cdsGrupo.
    void cdsGrupoAfterScroll(TDataSet *DataSet);
    void cdsGrupoMenuBeforeOpen(TDataSet *DataSet);
    void cdsGrupoMenuAfterInsert(TDataSet *DataSet);
    // Gives cdsMenu, cdsGrupo and cdsGrupoMenu the handlers above (creation).
    void LigaEventosPermissoes();
    // The copy of cdsMenu taken before a delete, audited after it.
    std::unique_ptr<TClientDataSet> cdsLcDeleteMenu;
    // Set while cdsGrupoMenu opens cdsGrupo, whose first scroll would reopen it.
    bool bPvAbrindoGrupoMenu = false;

    // ---- password rules and approvals (udmGeralSenhas.cpp) --------------------------
    // Counts a wrong password of the processing day (the count restarts each
    // day) and blocks the user at the limit (BLOQUEADO 'S', IP_BLOQUEIO the
    // session's address), telling the user the tries left; false when the
    // user has just been blocked. Control other than "S" or a limit below 1:
    // only "Usuário ou senha inválida.", nothing stored.
    bool GravaSenhaErrada(int pfUsuario, int pfLimiteSenhas, const QString &pfUsaControleSenhas);
    // Clears the day's count of wrong passwords (a block stays).
    void InicializaContagemSenha(int pfUsuario);
    // Password history: the text is stored and compared exactly as the caller
    // gives it; callers are to pass it enciphered, never in clear.
    void GravaHistoricoSenha(int pfUsuario, const QString &pfSenha);
    // False when pfNovaSenha equals one of the user's last pfNroSenhas
    // passwords (none for 0 or less). A failed look-up raises.
    bool VerificaUltimasSenhas(int pfUsuario, int pfNroSenhas, const QString &pfNovaSenha);
    // Whether the latest approval request for the contact and function is
    // approved for these values (a requested value above 0 matches within
    // 0.001); with the screen check, a request still waiting is told to the
    // user and sets bPfAguardandoAprovacao.
    bool SolicitacaoAprovada(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfFuncao, int iPfUsuario,
                             bool &bPfAguardandoAprovacao, double dPfVlrSolicitado, double dPfVlrSolicitadoMO,
                             double dPfPerSolicitado, double dPfPerSolicitadoMO, bool bPfVerificaTipoTela);
    // Whether the approved value of the request covers pValor (else a warning
    // naming the request's condition); pCondicao is not used.
    bool AutorizacaoLiberada(int pEmpresa, int pRevenda, int pAprovacao, int pCondicao, double pValor);
    // The approving user of the request; no such request raises a conversion error.
    int BuscaUsuarioAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int Aprovacao);

    // ---- fields -----------------------------------------------------------------
    bool bPbNaoMostraTela = false;
    int iPvUsuarioAnt = -1;
    int iPvUsuarioMenu = -1;
    int iPvUsuarioFuncao = -1;
    QString sPvNomeUnitAnt;
    // Pending error record.
    QString sPtForm, sPtMens, sPtSQL, sPtEmesage;
    int iPtUsuario = 0, iPtEmpresa = 0, iPtRevenda = 0;

    // ---- designed components used by name in code ------------------------------------
    QTimer *tmrMensagemErro = nullptr;  // 1000 ms, one-shot, disabled at design
    TClientDataSet *cdsDBVersao = nullptr;
    TClientDataSet *cdsPreparaCampos = nullptr;
    TClientDataSet *cdsDefault = nullptr;
    TClientDataSet *cdsLogErro = nullptr;
    TClientDataSet *cdsUsuarioCon = nullptr;
    TClientDataSet *cdsRevenda = nullptr;
    TClientDataSet *cdsGrupoMenu = nullptr;
    TdxSkinController *dxSkinController1 = CriaControladorSkin();

private:
    // Grid layouts: the cached rows of one user and unit (iPvUsuarioLeGrid,
    // sPvNomeUnitAnt), and the dataset that runs the writes.
    std::unique_ptr<QStringList> sPvSkinList;
    TdxSkinController *CriaControladorSkin();
    void CarregaSkinRecurso(const QString &sPfSkin, const QString &sPfRecurso);

    std::unique_ptr<TClientDataSet> cdsPvLeGrid;
    // The campaign chosen on one screen for another.
    int Nro_Campanha = 0;
    QString Tipo_Campanha;
    int iPvUsuarioLeGrid = -1;
    TSQLDataSet *SdsAAux();
    TSQLDataSet *sdsAAux = nullptr;
    void LiberaLeGrid();

    void CriaComponentes();
    void CriaCallbacks();
    QPointer<TdmGeralServer> FServidor;
    const void *FCallbackGeral = nullptr;  // the callback this module made last

    // ---- Web front end: menus, external login and partner pages --------------------
    // (udmGeralWeb.cpp, udmGeralWebParceiros.cpp). Programs and addresses start
    // through platform/ui/Lancador.h; the browser is [NAVEGADOR] when set, else
    // the browser setting. Command lines carry the login token: never logged.
public:
    // Opens the front end on path sPfMenu (a menu code; empty: the start page)
    // logged in, in the web application of sPvAplicacaoWeb; nothing opens when
    // that name is not a plain one (letters, digits, "_", "-").
    void AbreMenuWeb(const QString &sPfMenu, const ListaParametros &sPfParametros = {});
    // The browser setting in application mode on pURL + pParametros.
    void AbrirNavegador(const QString &pURL, const QString &pParametros);
    // The running system's web application, when its control menu is
    // registered for the session's company and dealership.
    bool AbrirWebControleMenus();
    // The front end's build date plus ten days lies before the processing date.
    bool KovraDMSWebDesatualizado();
    // True: the menu is the web front end's (opened when bPfAbreNavegador, or
    // refused with an error box when it exists only there); False: the caller
    // opens its desktop screen.
    bool VerificaMenuWebEAbreNavegador(int iPfMenu, bool bPfAbreNavegador, int iPfMenuPai);
    bool MenuDisponivelWEB(int iPfMenu, int iPfMenuPai);
    bool ForcarAberturaMenuWEB(int iPfMenu);
    bool MenuAtivo();

    // Partner pages and web API calls; failures come back in pfMensagem, False or 0.
    bool IntegracaoFIAvonale(const QString &pfTipo, const QString &pfCnpjLoja, int pfVendedor, int pfEmpresa,
                             int pfRevenda, int pfProposta, bool pfMonitoracao, QString &pfMensagem);
    QString BuscaURLAvonale(int pfEmpresa, int pfRevenda);
    double BuscaCpfVendedor(int pfEmpresa, int pfRevenda, int pfVendedor);
    bool IntegracaoItauPainelDeControle(int pfEmpresa, int pfRevenda, int pfUsuario, QString &pfMensagem);
    QString BuscaURLCrossSellItau(int pfEmpresa, int pfRevenda);
    QString BuscaURLLeadsItau(int pfEmpresa, int pfRevenda);
    void IndiqueItau(int pfEmpresa, int pfRevenda, const QString &pfDMS, const QString &pfIndicadorVenda,
                     const QString &pfMomentoAtendimento, const QString &pfCNPJPDV, const QString &pfCNPJCORBAN,
                     const QString &pfRazaoSocial, const QString &pfFantasia, const QString &pfMunicipio,
                     const QString &pfUF, double pfCPF, const QString &pfNome, const QString &pfTelefone,
                     const QString &pfEmail, rtl::TDateTime pfDataNascimento, rtl::TDateTime pfDataRenovacaoSeguro,
                     const QString &pfPossuiSeguro, int pfAno, const QString &pfMarca, const QString &pfModelo,
                     const QString &pfChassi, const QString &pfPlaca);
    void ConfiguracaoMicrosoftOAuth2();
    int BuscaCodCliente(const QString &CPF);
    bool CancelaNotaEntradaLoteXml(const NotaFiscalModel &request);
    // An http or https address to the desktop's default browser; anything
    // else opens nothing.
    void ExecutaShell(const QString &pfComando);

    // The web application of the next opening: set by MenuDisponivelWEB and
    // AbrirWebControleMenus, read by AbreMenuWeb.
    QString sPvAplicacaoWeb;

private:
    // The user's web-menu list, for iPvUsuarioAnt, iPvEmpresaAnt, iPvRevendaAnt.
    std::unique_ptr<TListaMenus> ListaMenusKovraDMS;
    int iPvEmpresaAnt = 0;
    int iPvRevendaAnt = 0;
    // Menus on which the user holds privilege 'L', for the user, company and
    // dealership of the three fields after it.
    std::unique_ptr<TClientDataSet> cdsPvMenuWeb;
    int iPvUsuarioMenuWeb = -1;
    int iPvEmpresaMenuWeb = -1;
    int iPvRevendaMenuWeb = -1;
    void CarregaMenusWeb(int iPfMenuPai);
    void CarregaPrivilegiosMenuWeb();
};

// The module of the process (assigned after its construction returns).
extern TdmGeral *dmGeral;
