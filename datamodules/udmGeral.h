#pragma once
// TdmGeral: the general client data module. One instance, owned by the
// application and kept in `dmGeral`. Its creation creates the server twin
// TdmGeralServer, binds every client dataset to the twin's provider of the
// same stem and initialises the companion libraries (a refusal is reported
// and the application asked to end). ConexaoOK is the connection check of
// the start-up. Error records sent by server operations are parked by the
// module's message callback and shown by the one-shot timer tmrMensagemErro,
// which writes the GER_LOG_ERRO row and opens the error notice.
#include "framework/LayoutGrade.h"
#include "framework/ModuloDados.h"
#include "framework/PreparaCampos.h"
#include "platform/data/DialetoBanco.h"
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

    // ---- Register maintenance and dealership parameters (udmGeralManutencao.cpp,
    // udmGeralRevenda.cpp) ---------------------------------------------------------
    // Gives the maintained datasets their handlers (defaults, checks, the change
    // audit before a post and after a delete); run once at creation.
    void LigaEventosManutencao();
    // The audit pattern: BeforePost audits 'A'/'I' under the key fields joined
    // with "-"; BeforeDelete keeps a copy of the data in cdsLcDelete;
    // AfterDelete applies and audits 'E' from the copy, or brings the row back.
    void AuditaAntesGravar(TDataSet *DataSet, const QString &Tabela, const QStringList &Chaves);
    void CopiaAntesExcluir(TDataSet *DataSet, const QStringList &Chaves);
    void AuditaAposExcluir(TDataSet *DataSet, const QString &Tabela, const QStringList &Chaves);
    void cdsDepartamentoAfterInsert(TDataSet *DataSet);
    void cdsCadDepartamentoBeforePost(TDataSet *DataSet);
    void cdsCodigoTributacaoReconcileError(TCustomClientDataSet *DataSet, EReconcileError &E,
                                           TUpdateKind UpdateKind, TReconcileAction &Action);
    void cdsMntNumeradorBeforePost(TDataSet *DataSet);
    void cdsDocumentoAfterInsert(TDataSet *DataSet);
    void cdsMotivoAfterInsert(TDataSet *DataSet);
    void cdsServidorNFeAfterInsert(TDataSet *DataSet);
    void cdsRomaneioUsuarioBeforePost(TDataSet *DataSet);
    void cdsAprovacaoBeforePost(TDataSet *DataSet);
    void cdsMntAprovacaoBeforePost(TDataSet *DataSet);
    void cdsRealizaChamadaAfterPost(TDataSet *DataSet);
    void cdsBuscaClienteAfterOpen(TDataSet *DataSet);
    void cdsUsuarioConAfterOpen(TDataSet *DataSet);
    // Dealerships of the current company (cdsRevenda, master cdsEmpresa) and
    // one dealership (cdsRevendaAtual).
    void cdsRevendaBeforeOpen(TDataSet *DataSet);
    void cdsRevendaAfterOpen(TDataSet *DataSet);
    void cdsRevendaAfterInsert(TDataSet *DataSet);
    void cdsRevendaBeforePost(TDataSet *DataSet);
    void cdsRevendaAfterPost(TDataSet *DataSet);
    void cdsRevendaBeforeDelete(TDataSet *DataSet);
    void cdsRevendaAfterDelete(TDataSet *DataSet);
    void cdsRevendaAtualBeforePost(TDataSet *DataSet);
    void cdsRevendaAtualBeforeDelete(TDataSet *DataSet);
    void cdsRevendaAtualAfterDelete(TDataSet *DataSet);
    void cdsEmpresaAfterScroll(TDataSet *DataSet);
    // The EIS codes of the dealership being edited, as the dealership screen
    // fills them ("Código Empresa EIS", "Código Revenda EIS"). Until a screen
    // gives them, a saved dealership keeps its EIS mapping as it is.
    struct TCodigosEIS
    {
        bool Informados = false;
        int Empresa = 0;
        int Revenda = 0;
    };
    void InformaCodigosEIS(int Empresa, int Revenda) { FCodigosEIS = {true, Empresa, Revenda}; }
    void LimpaCodigosEIS() { FCodigosEIS = {}; }
    const TCodigosEIS &CodigosEIS() const { return FCodigosEIS; }
    // Detaches the edited dealership (current row of cdsRevenda) from its EIS
    // row and maps it to the given codes; nothing when no codes were given.
    void DesvinculaRevendaEIS();
    void GravaRevendaEIS();
    // The copy of the deleted record, kept from BeforeDelete to AfterDelete.
    TClientDataSet *LcDelete() const { return cdsLcDelete.get(); }
    // ---- end of register maintenance -------------------------------------------------

    // Any client dataset of the module by name (ignoring case); null when none.
    TClientDataSet *ClientDataSet(const QString &nome) const;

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
    // Register maintenance and dealership parameters.
    std::unique_ptr<TClientDataSet> cdsLcDelete;
    TCodigosEIS FCodigosEIS;
    bool bPvAbrindoEmpresa = false;
    QString BuscaNFeEnviaPDF();
    void MarcaAlteracaoECommerce();
    void LigaEventosRevenda();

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
};

// The module of the process (assigned after its construction returns).
extern TdmGeral *dmGeral;

// Copies the parameter columns of dealership Revenda of EmpresaOrigem to the
// same dealership of EmpresaDestino (one statement; nothing when the
// destination has no such dealership). ComandoCopiaParametrosRevenda is its
// text for a database kind; ColunasParametrosRevenda the columns, in order.
void CopiaParametrosRevenda(int EmpresaOrigem, int Revenda, int EmpresaDestino);
QString ComandoCopiaParametrosRevenda(TTipoBanco Tipo, int EmpresaOrigem, int Revenda, int EmpresaDestino);
const QStringList &ColunasParametrosRevenda();
