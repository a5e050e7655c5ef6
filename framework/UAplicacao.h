#pragma once
// Session context of the process: who is working (user), where (company and
// dealership), on which database, on which day, for which vehicle brand, with
// which folders, web addresses and parameters. One instance, created by the
// program's start-up and kept in `Aplicacao`; every module reads it there.
//
// The class is spread over several units so that each group of behaviour
// stays apart:
//   UAplicacao.cpp          construction, property writers with rules, brand
//                           functions
//   UAplicacaoArquivos.cpp  meridan.ini, conexao.dat, senhabd.dat, memoria.txt
//   UAplicacaoTextos.cpp    installation of the components' Portuguese texts
//   UAplicacaoWeb.cpp       the web question channel (UAplicacaoWeb.h)
//   further units           parameter cache, dealership and user look-ups,
//                           brand checks
//
// Secrets (database and user passwords, certificate and EIS passwords, keys)
// are held here in clear because the connection and the companion modules
// need them; they are never logged, traced, shown or serialized, and the
// object is never written out whole.
//
// Used on the user-interface thread only, except the four properties of the
// web question channel, which have a lock of their own.

#include "platform/data/DialetoBanco.h"
#include "platform/rtl/DateTime.h"

#include <QObject>
#include <nlohmann/json_fwd.hpp>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <utility>

class TIntList;
class TMensagemWebPergunta;
class TMensagemWebConfirmacao;
class TObjetoJson;

// Vehicle brand of the dealership (ordinals 0 to 15 in this order).
enum TMarca {
    tmNone,
    tmFiat,
    tmMercedes,
    tmGM,
    tmHyundai,
    tmNissan,
    tmToyota,
    tmAudi,
    tmJeep,
    tmChrysler,
    tmVolkswagen,
    tmBYD,
    tmCHER,
    tmCH,
    tmCAOA,
    tmCHE
};

// Kind of dealership.
enum TTipoMarca { ttmNone, ttmMaquinas, ttmAutomoveis, ttmCaminhoes, ttmMotos, ttmTratores, ttmPostos };

// AGCO tables that depend on the brand (TabelaAGCO).
enum TTipoTabela { tttTabelaDIn, tttTabelaParametro, tttTabelaXML };

// User found by e-mail for the federated authentication. Passwd is a secret.
struct TUsuarioAutenticacaoFederada
{
    int Usuario = -1;
    QString Login;
    QString Passwd;
};

// Built-in defaults that installations may replace without a new program:
// the database password used until senhabd.dat gives one, and the database
// user of Oracle, DB2 and SQL Server until conexao.dat's "[USUARIO_ORACLE]"
// gives one. Read from the environment variables DMS_SENHA_BANCO and
// DMS_USUARIO_BANCO; when unset, the values the DMS has always used.
QString SenhaBancoPadrao();
QString UsuarioBancoPadrao();

// The plain properties of the session context: type, name, value after
// construction. Each becomes a private field f<Name>, a reader <Name>() and a
// writer Set<Name>(value). The properties whose reading or writing does more
// than the field are declared by hand in the class and marked here. The order
// is the order in which the constructor assigns the defaults.
#define DMS_APLICACAO_PROPRIEDADES(X) \
    X(QString, LocalServidor, QString()) \
    X(QString, BancoDados, QString()) \
    X(QString, DataBase, QString()) \
    X(QString, Espelhado, QString()) \
    X(QString, Porta, QString()) \
    X(QString, UsuarioOracle, UsuarioBancoPadrao()) \
    X(QString, SenhadoBanco, QString()) \
    X(bool, UsuarioPadraoFirebird, false) \
    X(QString, DriverBanco, QString()) \
    X(QString, DirAtualizacao, QString()) \
    X(QString, DirAtualizacaoScript, QString()) \
    X(QString, Redirecionador, QStringLiteral("N")) \
    X(int, TempoLock, -1) \
    X(QString, LoginPadrao, QString()) \
    X(QString, SenhaPadrao, QString()) \
    X(QString, EditorPadrao, QString()) \
    X(QString, NavegadorPadrao, QString()) \
    X(int, Idioma, 1) \
    X(int, PctMaxMemoriaUsada, 85) \
    X(QString, ModuloDanfe, QString()) \
    X(bool, MonitorSQLNaAbertura, false) \
    X(bool, AbrirMenusWebNoDesktop, false) \
    X(bool, LancamentosContabeis, false) \
    X(QString, Desenvolvimento, QString()) \
    X(QString, URLAzure, QString()) \
    X(bool, AutenticaKovraDMS, false) \
    X(QString, URL_API_KOVRA, QString()) \
    X(QString, Conexao, QString()) \
    X(QString, VersaoBD, QString()) \
    X(QString, ReleaseBD, QStringLiteral("0")) \
    X(int, VersaoSQLServer, 0) \
    X(double, VersaoOracle, 12.0) \
    X(QString, IP, QString()) \
    X(int, Usuario, 0) \
    X(QString, NomeUsuario, QString()) \
    X(QString, LoginUsuario, QString()) \
    X(QString, sPbSenhaUsuario, QString()) \
    X(QString, StatusUsuario, QString()) \
    X(int, GrupoUsu, 0) \
    X(int, Gerente, 0) \
    X(QString, RamalUsuario, QString()) \
    X(int, VendedorUsuario, 0) \
    X(int, DepartamentoUsuario, 0) \
    X(QString, Modalidade, QString()) \
    X(int, MecanicoUsuario, 0) \
    X(int, CaixaUsuarioRevenda, -1) \
    X(int, ImpressoraUsuarioRomaneio, -1) \
    X(double, Pct_Usuario, 0.0) \
    X(double, Pct_Usuario_MO, 0.0) \
    X(double, Limite_Credito_Usu, 0.0) \
    X(int, UltimoMenuChamado, 0) \
    X(TDateTime, DtaUltTrocaSenha, TDateTime()) \
    X(bool, UsuarioTrocaSenha, false) \
    X(bool, UsuarioSenhaExpirada, false) \
    X(int, LogMinutos, 0) \
    X(int, TempoMaximo, 0) \
    X(bool, ELoginAutomatico, false) \
    X(QString, MenuLoginAutomatico, QString()) \
    X(QString, ProcessoLoginAutomatico, QString()) \
    X(bool, UtilizaAutenticacaoFederada, false) \
    X(QString, scopo, QString()) \
    X(QString, Url_Callback_Desktop, QString()) \
    X(QString, Url_Callback_Web, QString()) \
    X(QString, Tenand_id, QString()) \
    X(QString, Application_id, QString()) \
    X(TUsuarioAutenticacaoFederada, UsuarioAutenticacaoFederada, (TUsuarioAutenticacaoFederada{-1, QString(), QString()})) \
    X(int, Empresa, 0) \
    X(int, Revenda, 0) \
    X(QString, NomeEmpresa, QString()) \
    X(QString, RazaoSocial, QString()) \
    X(QString, NomeFantasia, QString()) \
    X(QString, RevendaRodape, QString()) \
    X(QString, CNPJ, QString()) \
    X(int, ClienteRevenda, 0) \
    X(QString, RevendaMontadora, QStringLiteral("N")) \
    X(QString, UFRevenda, QString()) \
    X(int, QtdHorasDifServidor, 0) \
    X(TDateTime, DataProcessamento, HojeSemHora()) \
    X(TDateTime, DataEncerramento, TDateTime()) \
    X(bool, Bitributacao, false) \
    X(QString, Sistema, QString()) \
    X(QString, sPbMsgMeridanWeb, QString()) \
    X(int, Codigo_do_Cliente, 0) \
    X(QString, UF_do_Cliente, QString()) \
    X(int, Nr_Contato, 0) \
    /* Marca: accessors of its own, below */ \
    X(QString, TipoMarca, QString()) \
    /* MeridanVW: accessors of its own, below */ \
    /* MarcaCherry: accessors of its own, below */ \
    /* MarcaHyundai: accessors of its own, below */ \
    X(bool, MostrarAGCO, false) \
    X(bool, Usa_FordSEIS, false) \
    X(bool, MostrarParametrosVW, false) \
    X(bool, MostrarParametrosOrvane, false) \
    X(bool, MostrarParametrosToyota, false) \
    X(bool, MostrarParametrosStellan, false) \
    X(int, SinalizadorGM, 0) \
    X(QString, UsuarioGWM, QString()) \
    X(QString, SenhaGWM, QString()) \
    X(QString, DirArquivos, QString()) \
    X(QString, DirArquivosWeb, QString()) \
    X(QString, DirArquivosWebPadrao, QStringLiteral("DocumentosWeb\\")) \
    /* DirArquivosExportacao: accessors of its own, below */ \
    X(QString, Extensao_agendaProc, QString()) \
    X(QString, URLKovraDMS, QString()) \
    /* APIKovraDMS: accessors of its own, below */ \
    X(QString, UrlMidClient, QString()) \
    X(bool, IntegraICarros, false) \
    X(bool, DownloadDocCnpjRevenda, false) \
    X(int, PctMemoriaUsada, 0) \
    X(QString, StrMensagem, QString()) \
    X(QString, NomeArquivoLog, QString()) \
    X(double, MemoriaUtilizada, 0.0) \
    X(int, MemoriaPrograma, 0) \
    X(int, ProcessID, 0) \
    /* PosicaoForm: accessors of its own, below */ \
    X(bool, PodeAtualizarIcone, false) \
    X(TDateTime, DataDB, TDateTime()) \
    X(bool, OcultoEIS, false) \
    X(QString, MensagemWebService, QString()) \
    X(bool, AguardandoCallback, false) \
    /* RetornoCallback, PilhaCallback, MensagemPergunta, MensagemWebConfirmacao: */ \
    /* the web question channel, under its lock, below */ \
    X(bool, Usa_Politica_Preco, false) \
    X(double, Politica_1, 0.0) \
    X(double, Politica_2, 0.0) \
    X(double, Politica_3, 0.0) \
    X(double, Politica_4, 0.0) \
    X(QString, Des_Politica_1, QString()) \
    X(QString, Des_Politica_2, QString()) \
    X(QString, Des_Politica_3, QString()) \
    X(QString, Des_Politica_4, QString()) \
    X(int, Politica_Atual, 0) \
    X(QString, Politica_Unica, QString()) \
    X(bool, Usa_Preco_Pacote, false) \
    X(bool, Usa_Preco_Edicao, false) \
    X(int, ClienteOSGarantiaFabrica, 0) \
    X(TDateTime, DataLembrar, TDateTime()) \
    X(TDateTime, DataPreAgendado, TDateTime()) \
    X(TDateTime, DataToleranciaPre, TDateTime()) \
    X(TDateTime, DataToleranciaLem, TDateTime()) \
    X(QString, AgendDest, QString()) \
    X(QString, AgendCamin, QString()) \
    X(int, ProcessoAgenda, 0) \
    X(bool, Interesse_Obrigatorio, false) \
    X(bool, Interesse_Gravado, false) \
    X(bool, UsaPPSoJSON, false) \
    X(QString, NomeLogXMLPPSo, QString()) \
    X(bool, Regime_Pecas_ST, false) \
    X(bool, Tributa_IPI_Pecas, false) \
    X(bool, Homologacao, false) \
    X(bool, UsaPAFECF, false) \
    X(bool, UsaNFCe, false) \
    X(int, SistemaSAT, 0) \
    X(int, NfeAmbiente, 0) \
    X(QString, Calcula_ICMRet_Venda_DE, QString()) \
    X(bool, Servico_ICMS, false) \
    X(QString, sPbUsaPISCOFINSVeicUsados, QString()) \
    X(QString, SepararNotasPecasST, QString()) \
    X(QString, TextoNFiscal, QString()) \
    X(bool, LojaDPK, false) \
    X(bool, ConsGerencialPecas, false) \
    X(bool, VisualizarOrdemCompra, false) \
    /* remaining groups */ \
    X(int, NfeCodigoUf, 0) \
    X(QString, NfeTipoUtilizacao, QString()) \
    X(QString, WsIntegracaoNfe, QString()) \
    X(QString, PathSchemaNfe, QString()) \
    X(QString, NfeCertificado, QString()) \
    X(QString, WsRecepcaoDpec, QString()) \
    X(QString, WsNfeRecepcao, QString()) \
    X(QString, WsNfeRetRecepcao, QString()) \
    X(QString, WsNfeCancelamento, QString()) \
    X(QString, WsNfeInutilizacao, QString()) \
    X(QString, WsNfeConsultaProtocolo, QString()) \
    X(QString, WsNfeStatusServico, QString()) \
    X(QString, WsNfeEvento, QString()) \
    X(QString, WsNfeCartaCorrecao, QString()) \
    X(QString, WsNfeManifestoDest, QString()) \
    X(QString, WsNfeDistribuicaoDFe, QString()) \
    X(QString, WsNfeDistribuicaoCTe, QString()) \
    X(QString, TipoContingenciaNFe, QString()) \
    X(QString, TipoContingenciaSVC, QString()) \
    X(QString, WsNfeRecepcaoSVC, QString()) \
    X(QString, WsNfeRetRecepcaoSVC, QString()) \
    X(QString, WsNfeCancelamentoSVC, QString()) \
    X(QString, WsNfeInutilizacaoSVC, QString()) \
    X(QString, WsNfeConsultaProtocoloSVC, QString()) \
    X(QString, WsNfeStatusServicoSVC, QString()) \
    X(QString, WsNfeEventoSVC, QString()) \
    X(QString, WsNfeCartaCorrecaoSVC, QString()) \
    X(QString, VersaoNfeOrigem, QString()) \
    X(QString, VersaoNfeSVC, QString()) \
    X(QString, SincroniaNfeOrigem, QString()) \
    X(QString, SincroniaNfeSVC, QString()) \
    X(QString, PathNfeEmitida, QString()) \
    X(QString, PathCertificado, QString()) \
    X(QString, PasswordCertificado, QString()) \
    X(QString, DiretorioTxtContigencia, QString()) \
    X(QString, PastaArquivosBlocoX, QString()) \
    X(QString, PastaArquivosBlocoXEstoq, QString()) \
    X(QString, PastaArquivosBlocoXLog, QString()) \
    X(bool, bPbEmiteNFCeContingencia, false) \
    X(QString, Caixa, QString()) \
    X(QString, ControlaECF_SC, QString()) \
    X(QString, BancoPadrao, QString()) \
    X(QString, Mensagem_Cupom, QString()) \
    X(QString, DiretorioCupomRemoto, QString()) \
    X(QString, DiretorioRetornoTxt, QString()) \
    X(QString, DiretorioReqHiperCard, QString()) \
    X(QString, DiretorioRespHiperCard, QString()) \
    X(QString, DiretorioReqGP, QString()) \
    X(QString, DiretorioRespGP, QString()) \
    X(QString, DiretorioReqTB, QString()) \
    X(QString, DiretorioRespTB, QString()) \
    X(QString, DiretorioReqSW, QString()) \
    X(QString, DiretorioRespSW, QString()) \
    X(QString, DiretorioBKP, QString()) \
    X(QString, sPbDirCupons, QString()) \
    X(QString, sPbNroLaudoPAFECF, QString()) \
    X(QString, sPbCodigoMD5, QString()) \
    X(QString, DiretorioXMLCupom, QString()) \
    X(QString, sPbContatoUltimoCupom, QString()) \
    X(QString, sPbNroUltimoCupom, QString()) \
    X(QString, sPbTipoTranUltimoCupom, QString()) \
    X(QString, sPbTipoOSUltimoCupom, QString()) \
    X(QString, sPbOrigemUltimoCupom, QString()) \
    X(QString, sPbFatOperacaoUltimoCupom, QString()) \
    X(QString, sPbTipoNFOSUltimoCupom, QString()) \
    X(QString, sPbOperacaoUltimoCupom, QString()) \
    X(QString, sPbGerarCupomFiscal, QString()) \
    X(QString, sPbCupomEmitidoOK, QString()) \
    X(QString, sPbNroImpressoraFiscal, QString()) \
    X(QString, sPbNroSerieImpressoraFiscal, QString()) \
    X(QString, sPbModeloImpressoraFiscal, QString()) \
    X(QString, spbNomeArqReq9Anexo10, QString()) \
    X(QString, sPbNomeArqCriptografado, QString()) \
    X(QString, sPbContatoPV, QString()) \
    X(QString, sPbNumeroOrcamentoPV, QString()) \
    X(QString, sPbNomeArquivoCupom, QString()) \
    X(QString, sPbMensagemRegEsp, QString()) \
    X(QString, spbChavePublica, QString()) \
    X(QString, sPbChavePrivada, QString()) \
    X(bool, bPbEhPafECF, false) \
    X(bool, bPbUsaTEF, false) \
    X(bool, bPbUsouUsaComprovanteNaoFiscalVinculado, false) \
    X(bool, HomologTEF, false) \
    X(bool, EntraFrenteCaixa, false) \
    X(bool, EmiteCupomConcomitante, false) \
    X(bool, EhEmissaoPreVendaRedZ, false) \
    X(bool, ehCupomConcomitante, false) \
    X(bool, CondFinanc, false) \
    X(bool, CondFatur, false) \
    X(bool, CondChequePre, false) \
    X(bool, CondCartao, false) \
    X(bool, Cod_Item, false) \
    X(bool, Chama_Bloqueto, false) \
    X(bool, Hiper_Card, false) \
    X(bool, Rede_Padrao, false) \
    X(bool, Tec_Ban, false) \
    X(bool, Usa_ECF, false) \
    X(bool, Emitir_2Via_Cupom, false) \
    X(bool, bPbInformaMotivoRenegociacao, false) \
    X(bool, bPbInformalOTE, false) \
    X(bool, bPbDedicado, false) \
    X(bool, bPbDedicadoSW, false) \
    X(bool, bPbDiscado, false) \
    X(bool, bPbConsultaCheque, false) \
    X(int, Impressora, 0) \
    X(bool, ImprimirDireto, false) \
    X(int, PortaECF, 0) \
    X(int, Qtd_cupons_TEF, 0) \
    X(int, Tempo_Atualizacao, 0) \
    X(int, Tempo_Nota, 0) \
    X(int, Tempo_Espera_NFe, 0) \
    X(int, iPbCodPdv, 0) \
    X(int, iPbUltTEFVinc, 0) \
    X(double, dPbUltimoVlrNaoFiscal, 0.0) \
    X(QString, Host, QString()) \
    X(int, PosicaoPorta, 0) \
    X(bool, UsaKovraTef, false) \
    X(QString, KovraTefPastaReq, QString()) \
    X(QString, KovraTefPasta, QString()) \
    X(int, CodigoPDVQRKovra, 0) \
    X(bool, EhPreVenda, false) \
    X(bool, EhNFJaEmitida, false) \
    X(int, NroPreVenda, 0) \
    X(bool, FecharAposExecucao, false) \
    X(QString, ArquivoEIS, QString()) \
    X(QString, SenhaEIS, QString()) \
    X(QString, AnoMesEIS, QString()) \
    X(QString, EmpresaUsuEIS, QString()) \
    X(QString, RevendaUsuEIS, QString()) \
    X(QString, ModuloEIS, QString()) \
    X(QString, ModulosEIS, QString()) \
    X(QString, VersaoEIS, QStringLiteral("7.0")) \
    X(QString, EmpRevAutoEIS, QString()) \
    X(bool, LogadoEIS, false) \
    X(bool, ModificadoEIS, false) \
    X(bool, AtualizacaoDiretaEIS, false) \
    X(int, EmpresaEIS, 0) \
    X(int, RevendaEIS, 0) \
    X(int, MesEIS, 0) \
    X(int, AnoEIS, 0) \
    X(bool, ConsideraMovCCustoEIS, false)

class TAplicacao : public QObject
{
public:
    // The owner is not registered: the session context is not destroyed with
    // the application, so the modules' own shutdown can still read it.
    explicit TAplicacao(QObject *AOwner = nullptr);
    ~TAplicacao() override;

    TAplicacao(const TAplicacao &) = delete;
    TAplicacao &operator=(const TAplicacao &) = delete;

    // ---- plain properties ------------------------------------------------
#define DMS_APLICACAO_ACESSO(Tipo, Nome, Padrao) \
    Tipo Nome() const { return f##Nome; } \
    void Set##Nome(Tipo valor) { f##Nome = std::move(valor); }
    DMS_APLICACAO_PROPRIEDADES(DMS_APLICACAO_ACESSO)
#undef DMS_APLICACAO_ACESSO

    // The database kind of the text in BancoDados ("[BANCODADOS]"): every
    // per-kind choice compares this, never the text.
    TTipoBanco TipoBanco() const { return TipoBancoDeTexto(fBancoDados); }

    // ---- properties with rules -------------------------------------------
    // Brand code of the dealership ("LX" is stored as "TOYO" by the look-up).
    // Writing it recomputes MeridanVW.
    QString Marca() const { return fMarca; }
    void SetMarca(const QString &valor);
    // True for "AUDI", or "VW" with TipoMarca "A". False is refused (stored as
    // True) while Marca is "AUDI".
    bool MeridanVW() const { return fMeridanVW; }
    void SetMeridanVW(bool valor);
    // Export folder of the dealership; kept equal to DiretorioExportacaoPadrao.
    QString DirArquivosExportacao() const { return fDirArquivosExportacao; }
    void SetDirArquivosExportacao(const QString &valor);
    // Base address of the web API: URL_API_KOVRA when set, else the stored one.
    QString APIKovraDMS() const;
    void SetAPIKovraDMS(const QString &valor) { fAPIKovraDMS = valor; }
    // Always reads 20; a write is accepted and changes nothing that is read.
    int PosicaoForm() const { return 20; }
    void SetPosicaoForm(int valor) { fPosicaoForm = valor; }
    // Brand codes of the Cherry and Hyundai families (read-only).
    const QStringList &MarcaCherry() const { return fMarcaCherry; }
    const QStringList &MarcaHyundai() const { return fMarcaHyundai; }

    // ---- web question channel (UAplicacaoWeb.cpp) --------------------------
    // The host that embeds the modules reads and writes these four from its
    // own thread, so they share one lock; the question and the answer are
    // shared objects, kept alive by whoever still holds them.
    // The JSON text of the pending question (the host empties it once taken).
    QString RetornoCallback() const;
    void SetRetornoCallback(const QString &valor);
    // Count of pending host callbacks.
    int PilhaCallback() const;
    void SetPilhaCallback(int valor);
    // Sets PilhaCallback to 0 and answers how many it held (0 for a value of
    // 0 or less).
    int ZeraPilhaCallback();
    // The pending question; replacing it lets the earlier one go.
    std::shared_ptr<TMensagemWebPergunta> MensagemPergunta() const;
    void SetMensagemPergunta(std::shared_ptr<TMensagemWebPergunta> valor);
    // The host's answer.
    std::shared_ptr<TMensagemWebConfirmacao> MensagemWebConfirmacao() const;
    void SetMensagemWebConfirmacao(std::shared_ptr<TMensagemWebConfirmacao> valor);
    // Clears MensagemWebConfirmacao when it still holds `lida`: an answer the
    // host placed meanwhile is kept. True when it was cleared.
    bool RetiraMensagemWebConfirmacao(const TMensagemWebConfirmacao *lida);

    // Asks the host to let the user select records with these parameters
    // (a TPropriedadesSelResgistro of components/) and answers the JSON text
    // of the selection result. Waits without a time-out.
    QString ExecutaSelRegistro(TObjetoJson *pParametrosSelRegistro);
    // Sleeps a second at a time until RetornoCallback is empty, at most 30
    // sleeps; the caller reads RetornoCallback itself afterwards.
    void VerificaCallBack();

    // ---- public fields -----------------------------------------------------
    // Menu codes every user may open (sorted).
    std::unique_ptr<TIntList> LstMenuSempreVisivel;
    // Value of every "[DATABASE]=" line of conexao.dat, in file order.
    QStringList lstServers;
    bool FRealizouResposta = false;

    // ---- brand functions ---------------------------------------------------
    TMarca Get_Marca() const;
    // tmNone / ttmNone stand for any brand / any kind.
    bool Get_Marca(TMarca AMarca, TTipoMarca ATipoMarca) const;
    TTipoMarca Get_TipoMarca() const;
    bool Get_TipoMarca(TTipoMarca ATipoMarca) const;
    QString TabelaAGCO(TTipoTabela ATipoTabela) const;

    // ---- configuration files (UAplicacaoArquivos.cpp) ----------------------
    // LocalServidor from meridan.ini beside the program, asking for the
    // server folder (and writing the file) when it is missing.
    bool AbriArqIni();
    // conexao.dat of the server folder, then senhabd.dat and memoria.txt of
    // the update folder; true when conexao.dat was read.
    bool AbriArqDat();
    // Root (first 8 digits) of a CNPJ: trimmed, without its last 6 characters;
    // empty for fewer than 7 characters.
    QString BuscaCnpjBase(const QString &PCNPJ) const;
    bool VersaoOk() const;
    // Loads the federated-authentication settings and answers true.
    bool VersaoBDValida();

    // Folder where meridan.ini is looked for: the program's folder unless
    // set (tests point it to a temporary folder).
    QString DiretorioPrograma() const;
    void SetDiretorioPrograma(const QString &valor) { sPvDiretorioPrograma = valor; }

    // ---- parameter cache and feature projects (own unit) -------------------
    bool ProjetoAtivo_GerProjeto(const QString &AProjeto, const QString &AProcName,
                                 bool AConsideraTodasMarcas, bool ALiberado, const QString &ATipo,
                                 bool ForcaValidacao);
    bool ProjetoAtivo_GerProjetos(const QString &AProjeto);
    bool ProjetoAtivo_StatusGerProjetos(const QString &AProjeto);
    bool ParOfi_UtilizaGarRecall();
    bool NaoUsaContabilidade();
    void RelerParametros_GERProjeto();

    // ---- dealership, user and policy look-ups (own unit) --------------------
    bool BuscaRevendaPadraoUsuario(const QString &EmpresaAutomatico, const QString &RevendaAutomatico,
                                   bool bLcExibeMsg);
    bool BuscaRevendaPadraoUsuarioWeb(const QString &EmpresaAutomatico,
                                      const QString &RevendaAutomatico, bool bLcExibeMsg,
                                      bool pKovraDMS, QString &pMensagem);
    bool BuscaUsuarioAutenticacaoFederada(const QString &email);
    bool BuscaDadosRevenda(bool bLcExibeMsg);
    bool BuscaDadosRevendaWeb(bool bLcExibeMsg, bool pKovraDMS, QString &pMensagem);
    TDateTime DataHora(bool DataBanco, bool FusoHorario);
    bool VerificaDataEncerramento();
    bool VerificaPolitica();
    bool VerificaUsaPPSoJSON();
    bool VerificaParametrosVeiculos();
    bool UtilizaAgendaOnline();
    bool UtilizaGarantiaRemessaPertencenteTerceiro();
    bool UtilizaGrupoEconomico();
    bool UtilizaLeadsNok();
    bool UtilizaServiceBoxPSA();
    bool UtilizaReagendamentoRenault();
    bool IsHyundai();
    bool AtualizaAplicacaoServer();
    bool AtualizaMemoriaUsada(bool compheap);
    QString VerificaDiretorioWeb();
    bool VerificaTrocaSenha();

    // ---- brand-specific checks (own unit) ----------------------------------
    bool VeiculoValidaRevisaoSerieVW(const QString &pChassi);
    bool PeriodoValidoRevisaoSerieVW(const QString &pChassi, int pPeriodo, TDateTime pdtSolicitacao);
    QString RetornaMsgPeriodoInvalidoRevisaoSerieVW(const QString &pChassi, int pPeriodo);
    int RetornaFaixaSolicitacaoRevisaoVW(int pContato, int pSolicitacao);
    bool VerificaFordSEIS();

    // ---- call form -------------------------------------------------------------
    // Whether saving a call (cdsRealizaChamada) also writes the called number
    // into the customer's person record. Off unless the call flow turns it on.
    bool AtualizaTelefoneChamada() const { return bPvAtualizaTelefoneChamada; }
    void SetAtualizaTelefoneChamada(bool v) { bPvAtualizaTelefoneChamada = v; }

private:
    // One line of conexao.dat (UAplicacaoArquivos.cpp).
    void TrataLinhaConexao(const QString &Linha);
    // "[Erro 2001] ..." and the like: to logeis.txt in hidden mode, else an
    // error box.
    void ReportaErroConfiguracao(const QString &Mensagem);

    // Portuguese texts of the components (UAplicacaoTextos.cpp).
    void TraduzTextosFiltro();
    void TraduzTextosImpressao();

    // Look-up helpers (own units).
    bool CriaParametroCache(const QString &ANome);
    void CarregaAutenticacaoFederada();
    TDateTime DataServidor();
    // Base date of a vehicle for the serial-revision checks.
    TDateTime DataBaseRevisaoSerieVW(const QString &pChassi);

#define DMS_APLICACAO_CAMPO(Tipo, Nome, Padrao) Tipo f##Nome{};
    DMS_APLICACAO_PROPRIEDADES(DMS_APLICACAO_CAMPO)
#undef DMS_APLICACAO_CAMPO

    QString fMarca;
    bool fMeridanVW = false;
    QString fDirArquivosExportacao;
    QString fAPIKovraDMS;
    int fPosicaoForm = 0;
    QStringList fMarcaCherry;
    QStringList fMarcaHyundai;

    // NaoUsaContabilidade is read once per process.
    bool bPvPovoouNaoUsaContabilidade = false;
    bool bPvNaoUsaContabilidade = false;

    QString sPvDiretorioPrograma;
    bool bPvAtualizaTelefoneChamada = false;

    // The web question channel.
    mutable std::mutex mPvCanalWeb;
    QString fRetornoCallback;
    int fPilhaCallback = 0;
    std::shared_ptr<TMensagemWebPergunta> fMensagemPergunta;
    std::shared_ptr<TMensagemWebConfirmacao> fMensagemWebConfirmacao;
};

// Small helpers of the unit.
class TSuperRttiContext;
template <class D> class TDescricaoJson;

class TUtils
{
public:
    // The first value when the condition holds, else the second.
    template <typename T>
    static T Escolhe(bool ACondicao, T AVerdadeiro, T AFalso)
    {
        return ACondicao ? AVerdadeiro : AFalso;
    }

    // The object serializer (framework/superobject.h); no fields, so an
    // empty object.
    static void DescreveJson(TDescricaoJson<TUtils> &d);
    nlohmann::ordered_json ToJson(TSuperRttiContext *ctx = nullptr, bool SomenteLinhaDataSet = false) const;
    bool FromJson(const nlohmann::ordered_json &obj, TSuperRttiContext *ctx = nullptr);
    bool FromJson(const QString &Texto, TSuperRttiContext *ctx = nullptr);
};

// The session context of the process (set by the program's start-up).
extern TAplicacao *Aplicacao;
