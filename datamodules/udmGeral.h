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
#include "datamodules/uGerLogLgpdClasses.h"
#include "framework/LayoutGrade.h"
#include "framework/ModuloDados.h"
#include "framework/PreparaCampos.h"
#include "framework/UVariaveis.h"
#include "platform/data/DialetoBanco.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/SkinController.h"
#include "server/udmGeralServer.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

#include <atomic>
#include <functional>
#include <map>

class QTimer;
class TDataSource;
class TDBGrid;
class TDlgFrontend;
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

    // ---- Client wrappers of the general server operations (udmGeralOperacoes*.cpp;
    // ValidaItensNotaEntrada, which reads data sources, in udmGeralOperacoesNota.cpp).
    // Each wrapper calls the operation of the same name (unless its comment
    // names another) through OperacoesGerais() on the caller's thread, with
    // the arguments in the operation's order, and answers its result
    // unchanged; by-reference arguments pass through. Dates go as text under
    // the process's format settings (rtl::DateTimeToStr) and text results
    // come back parsed with the same settings. Only the wrappers whose
    // operation takes a message callback pass one. Exceptions of the
    // operation reach the caller (ValidaItensNotaEntrada excepted).
    //
    // The operations: the twin's, unless a test installed others (not owned;
    // nullptr puts the twin back).
    void InstalaOperacoesGerais(IOperacoesGeraisServer *Operacoes) { FOperacoesInstaladas = Operacoes; }
    IOperacoesGeraisServer &OperacoesGerais() const;

    // Parts pricing, cost, promotion and stock movement. The six- and
    // seven-argument MovimentaItem (declared above) move on the shared
    // connection, the six-argument one inside a transaction.
    double MovimentaItem(TSQLConnection *PConexao, int PEmpresa, int PRevenda, int Codigo_Interno,
                         const QString &PCampo, const QString &Opcao, double Quantidade,
                         bool UsaTransacao);
    // Without the part's value and policy: both 0.
    int Desconto_Individual(int Item_Estoque, double Pct_Desconto, bool VerificarPermissaoItem,
                            int Nro_cliente, const QString &OrigemContato);
    int Desconto_Individual(int Item_Estoque, double Pct_Desconto, double Vlr_Peca,
                            bool VerificarPermissaoItem, int Nro_cliente, int Politica,
                            const QString &OrigemContato);
    double CalculaCustoReposicao(int PEmpresa, int PRevenda, int Codigo_Interno);
    double CalculaCustoFidelidade(int PEmpresa, int PRevenda, int Codigo_Interno, double Perc_Lote,
                                  bool pGeral);
    void CalculaCustoFidelidadeDataset(DataPacket &pCds);
    double CalculaPrecoAcrescimo(int PEmpresa, int PRevenda, int PItemEstoque,
                                 const QString &PTipoTransacao, double PValor);
    double CalculaPrecoCusto(int Empresa, int Revenda, int ItemEstoque, const QString &TipoTransacao,
                             int pCliente);
    // Without a date: the session's processing date (not the clock); the
    // three-argument one drops the promotion price.
    int ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno);
    int ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double &PrecoPromocao);
    int ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double &PrecoPromocao,
                       rtl::TDateTime PData);
    int ItemSubstituido(int codempresa, int coditem);
    int ImpressoraRomaneio(int Item_Estoque);
    bool LancaEncerramentoItem(int PEmpresa, int PRevenda, int Codigo_Interno,
                               rtl::TDateTime pDataInicialMovimento, bool pEncerramento);
    // The date passes as a date (the operation takes one).
    DataPacket BuscaUltimaNotaCompra(int PEmpresa, int PRevenda, const QString &PCodigoProduto,
                                     const QString &PTipoProduto, rtl::TDateTime PDataEntSai);

    // Incoming invoices and invoice taxes.
    // Validates the current row of dtsNota's dataset (and the import
    // declaration's NCM rows of dtsNCMsDaDI's) through the operation and
    // writes the recalculated row back into it, keys left as they are.
    // Reports on MsgFront, never in a box: a consolidated note ("F"/"C"), an
    // unreadable one, or the step that failed. dtsItens is not read.
    bool ValidaItensNotaEntrada(TDataSource *dtsNota, TDataSource *dtsItens, TDataSource *dtsNCMsDaDI,
                                bool GravarDados, bool ImprimeNota, bool EstPecas_ST,
                                bool Soma_FretePF_ICMRet, bool PedeCodTributacao, int Tipo_Desconto,
                                double Margem_Lucro, bool Nota_Devolvida, bool Conferencia,
                                double TotMercadoria_devol, bool UsarEstesVlrsICMSRet,
                                bool CalculaICMSRetARessarcir, bool UsarEstesVlrsICMSNormal,
                                bool UsarEstesVlrsPisCofins, bool UsarEsteVlrFreteRateio,
                                bool UsarEstesVlrsICMSOutros, bool UsarBasePisCofinsInformada,
                                bool UsarEstesVlrsICMSRetRecol, bool bPbUsarCustoMedio,
                                bool PAjustarDiferencas, double AliqICMSDiferRev,
                                TDlgFrontend &MsgFront);
    // False when no supplier with the same CPF/CNPJ has a consolidated entry
    // invoice of that number and series. Otherwise says so in a box: with
    // function 456 a question (Yes: false, the caller goes on; No, the
    // default: true), without it a warning and true.
    bool ExisteNFMesmaNumeracaoSerieFornecedor(const QString &pNroNotaDigitada,
                                               const QString &pSerieNotaDigitada,
                                               const QString &pClienteNotaDigitada,
                                               QString &pNroNotaExistente, QString &pSerieExistente,
                                               QString &pCodFornecNotaExistente);
    bool BloqueiaCondicaoZerada(int pContato);
    void AtualizaTotalOutros(const QString &PNrContato, const QString &PNrNota,
                             const QString &PTransacao, const QString &PSerie,
                             const QString &PBaseICMS, const QString &PValorICMS,
                             const QString &PIsento, const QString &POutros,
                             const QString &PBaseICMSRet, const QString &PValorICMSRet,
                             const QString &PBaseICMS_Outros, const QString &PValorICMS_Outros,
                             const QString &PBasePis, const QString &PValorPis,
                             const QString &PBaseCofins, const QString &PValorCofins,
                             const QString &PCustoComICMSRet, const QString &PCustoSemICMSRet,
                             const QString &PBaseICMSRetARecol, const QString &PValorICMSRetARecol);
    // TipoItem goes as a one-character text.
    int RetornaCFO(int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao,
                   int Cliente, int Tributacao, QChar TipoItem, const QString &UFForaMunicipio,
                   const QString &NCM, int PIndicadorPresenca, double EndClienteEmissaoNF);
    // With the fiscal benefit code: RetornaCodTributacaoBenef.
    int RetornaCodTributacao(int Empresa, int Revenda, const QString &TipoTransacao,
                             int CodTributacao, QString &vCodBeneficioFiscal, int pCodCliente,
                             const QString &NCM, int PIndicadorPresenca);
    int RetornaCodTributacao(int Empresa, int Revenda, const QString &TipoTransacao,
                             int CodTributacao, int pCodCliente, const QString &NCM,
                             int PIndicadorPresenca);
    QString RetornaCodigoCST(int PEmpresa, int PCodTributacao);
    QString RetornaSubstituicao(int PEmpresa, int PCodTributacao);
    void RetornaPctPisPctCofins(int Empresa, int Revenda, const QString &UF,
                                const QString &TipoTransacao, int Cliente, int Tributacao,
                                const QString &TipoItem, const QString &UFForaMunicipio,
                                const QString &NCM, double &PctPISRefNCM, double &PctCOFINSRefNCM,
                                double &PBasePISNCM, double &PBaseCOFINSNCM);
    double ArredondamentoISSQN(const QString &PArredondaISSQN, double PBaseISSQN,
                               double PAliquotaISSQN);
    int PegaCodTributacaoPeca(const QString &ItemEstoque, const QString &EntradaSaida,
                              double &PBasePis, double &PBaseCofins);
    void CalculaImpostoNFAjuste(int PCodTributacao, int PCodFiscalOperacao, double PMargemLucro,
                                double PValor_Item, bool PEstPecas_St, const QString &PEntradaSaida,
                                const QString &PCalculaPisCofins, double PPctPis, double PPctCofins,
                                double PPercentPis, double PPercentCofins, double &PBaseICMS,
                                double &PAliqICMS, double &PValorICMS, double &PIsento,
                                double &POutros, double &PBaseICMSRet, double &PValorICMSRet,
                                double &PBaseICMS_Outros, double &PAliqICMS_Outros,
                                double &PValorICMS_Outros, double &PBasePis, double &PValorPis,
                                double &PBaseCofins, double &PValorCofins);
    bool ItemTributaIPI(int PEmpresa, int CodigoInterno);
    double BuscaAliquotaICMS(int PCfop, int pEmpresa, int pRevenda);
    bool ExisteIndicadorPresenca(int PEmpresa, int PRevenda, int PContato);
    void RetornaIndPresEConsFinal(int PEmpresa, int PRevenda, int PContato, int &PIndPres,
                                  QString &PConsFinal, const QString &PUFRevenda,
                                  bool &PEhZonaFrancaManaus);
    QString RetornaCodBenefFiscalRBC(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                     const QString &pTipoTransacao, const QString &pUF,
                                     const QString &PNCM, int PIndicadorPresenca);
    QString RetornaCodBenefCredPresumido(int pEmpresa, int pRevenda, int pCliente,
                                         int PCodTributacao, const QString &pTipoTransacao,
                                         const QString &pUF, const QString &PNCM,
                                         int PIndicadorPresenca);
    void CalculaValorCredPresumido(double pBaseICMS, double pAliqICMS, double pValICMS,
                                   int PCodFiscal, double &pAliqICMSEFetiva,
                                   double &pValCredPresumido);
    bool UtilizaNovaRefCTCFOP();

    // Customer credit. VerificaCreditoCliente: VerificaCreditoClienteA, and
    // with the amounts due and overdue VerificaCreditoClienteB.
    int VerificaCreditoCliente(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS,
                               int Cliente, int Status, const QString &Tipo_Servico_OS,
                               rtl::TDateTime DataProcessamento, const QString &BancoDados,
                               const QString &pParcelas);
    int VerificaCreditoCliente(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS,
                               int Cliente, int Status, const QString &Tipo_Servico_OS,
                               rtl::TDateTime DataProcessamento, const QString &BancoDados,
                               double &dPfTotPrazo, double &dPfTotVencido,
                               const QString &pParcelas, bool pConsideraContatoAtual);
    int ValidaClienteFaturamento(int Empresa, int Revenda, int Contato, int Nro_os, int ClienteFat,
                                 const QString &Tipo_Servico_os);
    // pDatset receives, before the call, a new client dataset owned by this
    // module, opened on the rows that come back. The caller may free it.
    bool ValorTitulosAbertoMensal(TClientDataSet *&pDatset, int pCliente, int pGrupo);
    double BuscaValoresNaoFaturados(int pCliente, int pGrupo, int pcontato,
                                    bool pConsideraContatoAtual);
    bool ConsultarAnaliseCreditoDeps(int piEmpresa, int piRevenda, int piCliente,
                                     double pdLimiteRequisitado, QString &psRetorno,
                                     bool pbVerificarUtilizaIntegracao);
    void GravaLimiteCredito(int piEmpresa, int piRevenda, int piCliente,
                            bool pbVerificaUtilizaIntegracao);

    // Business-day calendar: DiasUteis by month (DiasUteisA), by period
    // (DiasUteisB) or of one day (DiasUteisC).
    double DiasUteis(int Mes, int Ano);
    double DiasUteisEmpRev(int Empresa, int Revenda, int Mes, int Ano);
    double DiasUteis(rtl::TDateTime DataIni, rtl::TDateTime DataFim);
    double DiasUteis(rtl::TDateTime DataRef);
    int NroFeriados(rtl::TDateTime DataIni, rtl::TDateTime DataFim);
    rtl::TDateTime CalculaDataValidade(int Empresa, int Revenda, int NroDias,
                                       rtl::TDateTime DataBase);

    // Contacts, campaigns and customers.
    // pDataInicialContato goes as a date-only text, empty when zero or
    // negative; the two enumerations as their ordinals.
    void DistribuiContatos(const DataPacket &pClientes, const DataPacket &pcdsVenCliente,
                           const DataPacket &pVeiculos, const QString &psLcOrigem,
                           const QString &psLcChassi, const QString &pedtSelCampanha,
                           const QString &plstVendedorCampanha, const QString &psLcDescricao,
                           const QString &pDestino, const QString &pedtSelVendedorCampanha,
                           const QString &pedtDescricaoContatoGerado, int piLcTipoRevisaoServico,
                           int piLcTipoContato, int piLcSubTipoContato, int piLcFormaContato,
                           int piLcOrigemTrafego, int piLcAno, int piLcMes, int pCampanha,
                           bool pckbVerificarContatoAberto, bool pckbEncaminharUltimoUsuario,
                           rtl::TDateTime pDataInicialContato,
                           TTipoEncaminhamento TipoEncaminhamento,
                           TPrioridadeEncaminhamento PrioridadeEncaminhamento,
                           const QString &ListaDepartamentos);
    int GravaContatoCampanha(int Empresa, int Revenda, int Cliente, int Campanha, int Vendedor,
                             const QString &Descricao, const QString &Origem,
                             int pTipoRevisaoServico, const QString &pChassi, int pTipoContato,
                             int pSubTipoContato, int Ano_Agenda, int Mes_Agenda,
                             int pFormaContato, int pOrigemTrafego, int pPeriodoRespostaQues,
                             const QString &pQuestionarioResp, const QString &pDataInicialContato,
                             int pContatoReparoPendente, int pEmpresaReparoPendente,
                             int pRevendaReparoPendente);
    // Without a connection: the shared one.
    void GravaContatoPosVenda(int Empresa, int Revenda, int Cliente, int Contato, int Usuario,
                              const QString &Tipo, const QString &Banco,
                              const QString &TipoServicoOS, const QString &TipoVeiculo,
                              const QString &pChassi);
    void GravaContatoPosVenda(TSQLConnection *Conexao, int Empresa, int Revenda, int Cliente,
                              int Contato, int Usuario, const QString &Tipo, const QString &Banco,
                              const QString &TipoServicoOS, const QString &TipoVeiculo,
                              const QString &pChassi);
    void FechaContatoPosVenda(int Empresa, int Revenda, int Contato, const QString &Banco,
                              int TipoPesquisa);
    void FechaContatoPosVenda(TSQLConnection *Conexao, int Empresa, int Revenda, int Contato,
                              const QString &Banco, int TipoPesquisa);
    void FechaContatoLigacaoTel(int Empresa, int Revenda, int Cliente, int Contato, int DDD,
                                int Telefone, const QString &Origem);
    // The four dates go as texts and come back parsed.
    void AtualizaParametros(int &pClienteOSGarantiaFabrica, int &iDiasLembrar,
                            int &iDiasPreAgendado, int &iDiasToleranciaPre,
                            int &iDiasToleranciaLem, bool &pBuscarDados,
                            rtl::TDateTime &pDataLembrar, rtl::TDateTime &pDataPreAgendado,
                            rtl::TDateTime &pDataToleranciaPre, rtl::TDateTime &pDataToleranciaLem);
    bool PossuiAtendimentoAberto(int Empresa, int Revenda, int Vendedor, const QString &Tipo,
                                 QString &contatos, int Cliente);
    int BuscaStatusLeads(int Status, rtl::TDateTime DtaContato);
    bool MostrarCampanhas();
    bool UtilizaIntegracaoCentralTelefonica();
    QString Procura_Email(const QString &email_casa, const QString &email_trabalho, int CodCli);
    QString Procura_Telefones(const QString &ddd, const QString &telefone,
                              const QString &dddcelular, const QString &celular, int CodCli);
    QString BuscaNomeCliente(int Cliente);
    int BuscaUsuarioResgate(int iPfEmpresa, int iPfRevenda, int iPfUsuario);

    // Users, approvals and internal messages.
    void IntervaloMsgTimer(int pUsuario, bool &pAbreMensagem, bool &pAbreAutoriza,
                           bool &pAbreSolicita);
    bool ValidaSenhaUsuario(int PUsuario, const QString &PSenha);
    // Then applies the user's skin (VerificaSkin).
    void AtualizaVarLogin(int pUsuario, int pEmpresa, int pRevenda, const QString &pIP,
                          QString &pRamalUsuario, QString &pModalidade, QString &pTipoMarca,
                          int &pVendedorUsuario, int &pDepartamentoUsuario,
                          int &pMecanicoUsuario);
    int BuscaVendedorPorUsuario(int Empresa, int Revenda, int Usuario, int &Departamento);
    int BuscaUsuarioPorVendedor(int Empresa, int Revenda, int Vendedor);
    int BuscaGerenteUsuario(int PUsuario);
    int BuscaSituacaoAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int &Aprovacao,
                               int Condicao, double Valor_aprovacao);
    bool PermiteAlterarPorTipoDocumento(const QString &psTipoDocumento,
                                        const QString &psPagarReceber, bool pbBotaoHabilitado,
                                        bool pbManutencaoTitulo, bool pbManutencaoOutra,
                                        int piUsuario, bool &pbExistemFuncoesComplementares,
                                        QString &psMsge);
    void GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString &Assunto,
                       const QString &Mensagem);

    // Workshop parts and dual-taxation balances.
    bool GravaPecaPendenteOS(int Empresa, int Revenda, int Contato, int Nro_Solicitacao,
                             int Nro_Lancamento, int Nro_OS);
    bool DevolveItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao,
                       int NroLancamento, double Quantidade);
    bool ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao,
                        int NroLancamento);
    void SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                 const QString &SerieNotaFiscal,
                                                 const QString &TipoTransacao, int Contador,
                                                 int ItemEstoque, int OrdemItemNf,
                                                 double quantidadeUtilizada);
    void SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                              const QString &SerieNotaFiscal,
                                              const QString &TipoTransacao, int Contador,
                                              int ItemEstoque, int OrdemItemNf,
                                              double quantidadeDevolvida);
    bool Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato,
                                              int NroOrcamento, int NroSolicitacao,
                                              int NroLancamento, int ItemEstoque,
                                              const QString &TipoOperacao);
    bool VeiculoPossuiOSInternaAberta(const QString &psTipoTransacao, const QString &psChassi,
                                      QString &sPfMsge);
    bool EncerrarOSPorSolicitacaoScania();

    // Web API log and e-mail (the SQL trace: RegistraMonitor and MonitorAtivo, above).
    void GravaSisLogAsync(int PEmpresa, int PRevenda, int PUsuario, int PProcesso, int POperacao,
                          int PSeveridade, const QString &PDescricao);
    void EnviaEmail(const QString &pAssunto, const QString &pMensagem, const QString &pDestinatario,
                    const QString &pAnexo, const QString &pEmailResposta,
                    const QString &pEmailCopia, const QString &pNomeConsultor);
    QString RetornaLogoCorpoEmail(int pEmpresa, int pRevenda, const QString &pConteudo);

    // Set by the incoming-invoice validation (ValidaItensNotaEntrada).
    bool bPbNotaEntradaERRO = false;

private:
    IOperacoesGeraisServer *FOperacoesInstaladas = nullptr;

public:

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
    // work on controls of the component set (a grid, the image resizer, a
    // date picker), in components/udmGeralTela.cpp).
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
    // ---- Payments, business checks and the LGPD sharing log -------------------------
    // Checks that screens run before a document goes on (udmGeralPagamento.cpp).
    // The attendance kind "B" reads the attendance's payment rows, "O" those
    // of its service order; any other kind answers without a query. A failed
    // query of the two totals raises with the connection's message.
    double ValorCondicoesNaoSaoCondicoesConnect(int pEmpresa, int pRevenda, int pContato,
                                                const QString &pTipoAtendimento,
                                                const QString &pTiposervicoOS);
    double ValorCondicoesPosConnect(int pEmpresa, int pRevenda, int pContato, double pValTorTotal,
                                    const QString &pTipoAtendimento, int pNroOS,
                                    const QString &pTipoServicoOS);
    bool CondicoesPosConnectPagamentoCompleto(int pEmpresa, int pRevenda, int pContato,
                                              const QString &pTipoAtendimento,
                                              const QString &pTipoServicoOS);
    bool CondicaoReferenciaPagtoCartao(int pEmpresa, int pRevenda, int pCondicao);
    QString RetornaTipoTransacao(int pfEmpresa, int pfRevendaOrigem, int pfRevendaDestino,
                                 const QString &pfTipoTransacaoOrigem);
    // The statement (not run) of the item's open storage lines in the
    // session's company and dealership.
    QString VerificaArmazem(int Contato, int item, const QString &tipo);
    // Empty, or the message that the warranty service has not reached its
    // minimum share of the standard time (shown first when pPfMsg).
    QString VerificaTempoServicoGarantia(int iPfEmpresa, int iPfRevenda, int iPfNroOS, int iPfServico,
                                         double dPfTPR, double dPfTempoAtual, const QString &sPfTipoServ,
                                         bool pPfMsg, const QString &sPfModelo, const QString &sPfMo);
    // Days a reconditioned part may stay with the customer; 999 when the
    // document holds none.
    int VerificaRecon(int Empresa, int Revenda, int Cliente, int Contato, const QString &tipo);
    bool ValidaClienteBloqueadoParaDesconto(int Cliente);
    void ValidaClienteBloqueadoParaDescontoAviso(int Cliente);
    bool UtilizaServicoAutomatico(int AEmpresa, int ARevenda, bool AVeiculoNovo);

    // Opens the payment page of the web front end logged in, for the
    // attendance `contato`, keeps the screen blocked (painted, hourglass, no
    // input) while the browser runs and answers from the database whether
    // the payment was completed (udmGeralPagamentoOnline.cpp). Needs no
    // module instance; pFrenteCaixa asks dmGeral.
    static bool PagamentOnline(int empresa, int revenda, int contato, int cliente,
                               const QString &TipoAtendimento, const QString &TipoServicoOS,
                               double valorTotal, double valorCond, QString sPfSolicitacoesOs,
                               bool pFrenteCaixa);

    // LGPD batches by the screens' keys (udmGeralLgpd.cpp): null until the
    // first CriaLogLgpd and again once the last batch is sent.
    using TLogContainerLgpd = std::map<int, std::unique_ptr<TGerLogLgpdContainer>>;
    std::unique_ptr<TLogContainerLgpd> LogContainer;
    void CriaLogLgpd(int Key);
    void AdicionaLogLgpd(int Key, int PEmpresa, int PRevenda, int PUsuario, int PCliente,
                         const QString &PProcesso, const QString &PTipoDeInformacao,
                         const QString &PInstituicao, const QString &PCnpj,
                         const QString &PJSONDadosEnviados);
    QString MontaDadosEnviadosLgpd(const QString &PNome, const QString &PEndereco, const QString &PCidade,
                                   const QString &PBairro, const QString &PUF, const QString &PCep,
                                   const QString &PTelefone);
    // True when the batch went to the web API (and is gone). A batch that
    // could not be sent is kept for a later call: the law requires the record.
    bool EnviaLogLgpd(int Key);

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

// The payment watch of TdmGeral::PagamentOnline. TokenPagamentoObservado is
// the token of the page being paid (without line breaks), set before the
// watcher starts and cleared when the watch ends; the watcher follows the
// browser's process, so nothing reads it. JanelaPagamentoEncontrada, written
// by the watcher thread and read by the user-interface thread, holds the
// process id of the payment page's browser (0 before it runs).
extern QString TokenPagamentoObservado;
extern std::atomic<qint64> JanelaPagamentoEncontrada;
// The watcher thread's routine (its argument is not used; ends with 0): marks
// the browser that PagamentOnline started in JanelaPagamentoEncontrada once
// its process runs, and ends when PagamentOnline tells it to, which waits for it.
int ObservaJanelaPagamento(void *Parametro);
// Copies the parameter columns of dealership Revenda of EmpresaOrigem to the
// same dealership of EmpresaDestino (one statement; nothing when the
// destination has no such dealership). ComandoCopiaParametrosRevenda is its
// text for a database kind; ColunasParametrosRevenda the columns, in order.
void CopiaParametrosRevenda(int EmpresaOrigem, int Revenda, int EmpresaDestino);
QString ComandoCopiaParametrosRevenda(TTipoBanco Tipo, int EmpresaOrigem, int Revenda, int EmpresaDestino);
const QStringList &ColunasParametrosRevenda();
