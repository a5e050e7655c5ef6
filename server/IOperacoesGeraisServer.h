/*
 * Declares the seam between the general client wrappers and the server business code, so
 * TdmGeralServer and a test double can stand in for each other behind a reference to this
 * interface. Arguments an operation fills for its caller are non-const references. Read-only text
 * is passed as const QString &, and datasets travel as DataPacket values or references. Operations
 * that may report progress take a TDBXCallback pointer, and a few take a TSQLConnection pointer so
 * the caller chooses the connection the work runs on. MonitorAtivo and RegistraMonitor also serve
 * as the trace sink that RequisicaoJSONKovraDMS writes through.
 */
#pragma once
// IOperacoesGeraisServer: the business operations of the general server
// module that the general client module's wrappers call (datamodules/
// udmGeral.h, udmGeralOperacoes*.cpp), one virtual per operation, under the
// operation's own name with its arguments in the operation's order. A data
// packet (what the client datasets exchange) stands where the operation takes
// or answers a packet; by-reference arguments are references.
//
// TdmGeralServer implements it and overrides the operations that exist. Every
// operation not overridden refuses the call through OperacaoNaoDisponivel
// ("Operação <nome> não disponível nesta versão."): an operation whose business
// routine is not written yet never answers a made-up value. A routine that
// gets written becomes an override on TdmGeralServer; the defaults here stay.
//
// Tests install a recording double in its place (TdmGeral::InstalaOperacoesGerais).
#include "framework/BrevikUtilsCallback.h"
#include "platform/data/DataPacket.h"
#include "platform/rtl/DateTime.h"

#include <QString>

// Only pointers to TSQLConnection appear here, so a forward declaration is enough; TDBXCallback is
// used the same way but is not declared here, so it must reach this header through its includes.
class TSQLConnection;

// Every member is virtual and none is pure, so a derived class can override only the operations it
// has and keep the rest.
class IOperacoesGeraisServer
{
public:
    // Virtual so that deleting a TdmGeralServer or a test double through an interface pointer runs
    // the derived destructor.
    virtual ~IOperacoesGeraisServer() = default;

    // ---- Parts pricing, cost, promotion and stock movement
    virtual double MovimentaItem(TSQLConnection *PConexao, int PEmpresa, int PRevenda,
                                 int Codigo_Interno, const QString &PCampo, const QString &Opcao,
                                 double Quantidade, bool UsaTransacao);
    // Every argument is an input, so the int result is the whole answer; OrigemContato is the only
    // text argument.
    virtual int Desconto_Individual(int Item_Estoque, double Pct_Desconto, double Vlr_Peca,
                                    bool VerificarPermissaoItem, int Nro_cliente, int Politica,
                                    const QString &OrigemContato);
    // Takes only the three identifying integers; unlike MovimentaItem, the caller cannot choose
    // the connection.
    virtual double CalculaCustoReposicao(int PEmpresa, int PRevenda, int Codigo_Interno);
    // Perc_Lote and pGeral are passed by value; the cost comes back only as the returned double.
    virtual double CalculaCustoFidelidade(int PEmpresa, int PRevenda, int Codigo_Interno,
                                          double Perc_Lote, bool pGeral);
    // Works on the packet in place: pCds is a non-const reference and nothing is returned, so
    // results come back in the caller's packet.
    virtual void CalculaCustoFidelidadeDataset(DataPacket &pCds);
    // PValor comes in by value and the result is returned, so the caller's own value is left
    // unchanged.
    virtual double CalculaPrecoAcrescimo(int PEmpresa, int PRevenda, int PItemEstoque,
                                         const QString &PTipoTransacao, double PValor);
    // Unlike CalculaPrecoAcrescimo it receives the customer code pCliente and no base value.
    virtual double CalculaPrecoCusto(int Empresa, int Revenda, int ItemEstoque,
                                     const QString &TipoTransacao, int pCliente);
    // Answers twice: the int result, and PrecoPromocao written through the reference; PData is
    // text, not an rtl::TDateTime.
    virtual int ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double &PrecoPromocao,
                               const QString &PData);
    // Only the company and item code go in; an int comes back.
    virtual int ItemSubstituido(int codempresa, int coditem);
    // Takes only the stock item, with no company or dealer argument.
    virtual int ImpressoraRomaneio(int Item_Estoque);
    // pDataInicialMovimento is text, and pEncerramento is a by-value switch; the outcome is the
    // bool result.
    virtual bool LancaEncerramentoItem(int PEmpresa, int PRevenda, int Codigo_Interno,
                                       const QString &pDataInicialMovimento, bool pEncerramento);
    // Returns a whole packet by value; here the date arrives as rtl::TDateTime, whereas the other
    // dated operations take text.
    virtual DataPacket BuscaUltimaNotaCompra(int PEmpresa, int PRevenda,
                                             const QString &PCodigoProduto,
                                             const QString &PTipoProduto,
                                             rtl::TDateTime PDataEntSai);

    // ---- Incoming invoices and invoice taxes
    virtual bool ValidaItensNotaEntrada(
        DataPacket &poNota, DataPacket &poNCMsDaDI, bool GravarDados, bool ImprimeNota,
        bool EstPecas_ST, bool Soma_FretePF_ICMRet, bool PedeCodTributacao, int Tipo_Desconto,
        double Margem_Lucro, bool Nota_Devolvida, bool Conferencia, double TotMercadoria_devol,
        bool UsarEstesVlrsICMSRet, bool CalculaICMSRetARessarcir, bool UsarEstesVlrsICMSNormal,
        bool UsarEstesVlrsPisCofins, bool UsarEsteVlrFreteRateio, bool UsarEstesVlrsICMSOutros,
        bool UsarBasePisCofinsInformada, bool UsarEstesVlrsICMSRetRecol, bool &pNotaEntradaErro,
        TDBXCallback *cbPfMensagem, bool UsarCustoMedio, bool PAjustarDiferencas,
        double AliqICMSDiferRev);
    // Only the contact number goes in; the bool is the whole answer.
    virtual bool BloqueiaCondicaoZerada(int pContato);
    // Every value, numeric or not, arrives as const QString, so the caller formats the numbers and
    // parsing is left to the implementation; nothing is returned.
    virtual void
    AtualizaTotalOutros(const QString &PNrContato, const QString &PNrNota,
                        const QString &PTransacao, const QString &PSerie, const QString &PBaseICMS,
                        const QString &PValorICMS, const QString &PIsento, const QString &POutros,
                        const QString &PBaseICMSRet, const QString &PValorICMSRet,
                        const QString &PBaseICMS_Outros, const QString &PValorICMS_Outros,
                        const QString &PBasePis, const QString &PValorPis,
                        const QString &PBaseCofins, const QString &PValorCofins,
                        const QString &PCustoComICMSRet, const QString &PCustoSemICMSRet,
                        const QString &PBaseICMSRetARecol, const QString &PValorICMSRetARecol);
    // The first three texts are inputs; the last four are non-const references that the operation
    // fills alongside the bool answer.
    virtual bool ExisteNFMesmaNumeracaoSerieFornecedor(
        const QString &pNroNotaDigitada, const QString &pSerieNotaDigitada,
        const QString &pClienteNotaDigitada, QString &pNroNotaExistente, QString &pSerieExistente,
        QString &pCodFornecNotaExistente, QString &pEmpRevenda);
    // Eleven inputs, all by value or const reference; the answer comes back only as the int
    // result.
    virtual int RetornaCFO(int Empresa, int Revenda, const QString &UF,
                           const QString &TipoTransacao, int Cliente, int Tributacao,
                           const QString &TipoItem, const QString &UFForaMunicipio,
                           const QString &NCM, int PIndicadorPresenca, double EndClienteEmissaoNF);
    // Like RetornaCodTributacao, but with vCodigoBeneficioFiscal as a second, text output filled
    // through the reference.
    virtual int RetornaCodTributacaoBenef(int Empresa, int Revenda, const QString &TipoTransacao,
                                          int CodTributacao, QString &vCodigoBeneficioFiscal,
                                          int pCodCliente, const QString &NCM,
                                          int PIndicadorPresenca);
    // Receives a CodTributacao and returns an int code; nothing is written back to the caller.
    virtual int RetornaCodTributacao(int Empresa, int Revenda, const QString &TipoTransacao,
                                     int CodTributacao, int pCodCliente, const QString &NCM,
                                     int PIndicadorPresenca);
    // Takes only a company and a tax code, and answers with text.
    virtual QString RetornaCodigoCST(int PEmpresa, int PCodTributacao);
    // Same inputs as RetornaCodigoCST, also answered as text.
    virtual QString RetornaSubstituicao(int PEmpresa, int PCodTributacao);
    // Shares RetornaCFO's leading arguments up to NCM; the four trailing doubles are outputs
    // written through references, and nothing is returned.
    virtual void RetornaPctPisPctCofins(int Empresa, int Revenda, const QString &UF,
                                        const QString &TipoTransacao, int Cliente, int Tributacao,
                                        const QString &TipoItem, const QString &UFForaMunicipio,
                                        const QString &NCM, double &PctPISRefNCM,
                                        double &PctCOFINSRefNCM, double &PBasePISNCM,
                                        double &PBaseCOFINSNCM);
    // PArredondaISSQN is a text flag, not a bool; base and rate come by value, and the result is
    // the returned double.
    virtual double ArredondamentoISSQN(const QString &PArredondaISSQN, double PBaseISSQN,
                                       double PAliquotaISSQN);
    // ItemEstoque arrives as text here, though other operations take the item as an int; PBasePis
    // and PBaseCofins are outputs beside the int result.
    virtual int PegaCodTributacaoPeca(const QString &ItemEstoque, const QString &EntradaSaida,
                                      double &PBasePis, double &PBaseCofins);
    // Inputs run up to PPercentCofins; every argument from PBaseICMS on is a non-const reference
    // the operation fills, and nothing is returned.
    virtual void
    CalculaImpostoNFAjuste(int PCodTributacao, int PCodFiscalOperacao, double PMargemLucro,
                           double PValor_Item, bool PEstPecas_St, const QString &PEntradaSaida,
                           const QString &PCalculaPisCofins, double PPctPis, double PPctCofins,
                           double PPercentPis, double PPercentCofins, double &PBaseICMS,
                           double &PAliqICMS, double &PValorICMS, double &PIsento, double &POutros,
                           double &PBaseICMSRet, double &PValorICMSRet, double &PBaseICMS_Outros,
                           double &PAliqICMS_Outros, double &PValorICMS_Outros, double &PBasePis,
                           double &PValorPis, double &PBaseCofins, double &PValorCofins);
    // Company and internal code only; the bool result is the answer.
    virtual bool ItemTributaIPI(int PEmpresa, int CodigoInterno);
    // The CFOP comes first, before company and dealer, unlike the operations around it.
    virtual double BuscaAliquotaICMS(int PCfop, int pEmpresa, int pRevenda);
    virtual bool ExisteIndicadorPresenca(int PEmpresa, int PRevenda, int PContato);
    // Mixed directions: PIndPres, PConsFinal and PEhZonaFrancaManaus are filled through
    // references, while PUFRevenda, placed between them, is read-only.
    virtual void RetornaIndPresEConsFinal(int PEmpresa, int PRevenda, int PContato, int &PIndPres,
                                          QString &PConsFinal, const QString &PUFRevenda,
                                          bool &PEhZonaFrancaManaus);
    // Same argument list and order as RetornaCodBenefCredPresumido; the code comes back as text.
    virtual QString RetornaCodBenefFiscalRBC(int pEmpresa, int pRevenda, int pCliente,
                                             int PCodTributacao, const QString &pTipoTransacao,
                                             const QString &pUF, const QString &PNCM,
                                             int PIndicadorPresenca);
    virtual QString RetornaCodBenefCredPresumido(int pEmpresa, int pRevenda, int pCliente,
                                                 int PCodTributacao, const QString &pTipoTransacao,
                                                 const QString &pUF, const QString &PNCM,
                                                 int PIndicadorPresenca);
    // The first four arguments are inputs; pAliqICMSEFetiva and pValCredPresumido receive the
    // results through references.
    virtual void CalculaValorCredPresumido(double pBaseICMS, double pAliqICMS, double pValICMS,
                                           int PCodFiscal, double &pAliqICMSEFetiva,
                                           double &pValCredPresumido);
    // No arguments; the bool is all the caller gets.
    virtual bool UtilizaNovaRefCTCFOP();

    // ---- Customer credit
    virtual int VerificaCreditoClienteA(int Empresa, int Revenda, int Contato, int Contador,
                                        int Nro_OS, int Cliente, int Status,
                                        const QString &Tipo_Servico_OS,
                                        const QString &DataProcessamento, const QString &BancoDados,
                                        const QString &pParcelas);
    // Extends VerificaCreditoClienteA with the outputs dPfTotPrazo and dPfTotVencido and the
    // pConsideraContatoAtual switch; pParcelas moves to after the outputs, so positional calls
    // must not reuse the A order.
    virtual int VerificaCreditoClienteB(int Empresa, int Revenda, int Contato, int Contador,
                                        int Nro_OS, int Cliente, int Status,
                                        const QString &Tipo_Servico_OS,
                                        const QString &DataProcessamento, const QString &BancoDados,
                                        double &dPfTotPrazo, double &dPfTotVencido,
                                        const QString &pParcelas, bool pConsideraContatoAtual);
    // All arguments are inputs; the int result is the only answer.
    virtual int ValidaClienteFaturamento(int Empresa, int Revenda, int Contato, int Nro_os,
                                         int ClienteFat, const QString &Tipo_Servico_os);
    // pDatset is a non-const packet reference, so the caller's packet may be filled besides the
    // bool result.
    virtual bool ValorTitulosAbertoMensal(DataPacket &pDatset, int pCliente, int pGrupo);
    // pConsideraContatoAtual has the same name and type as in VerificaCreditoClienteB; the total
    // is returned as a double.
    virtual double BuscaValoresNaoFaturados(int pCliente, int pGrupo, int pcontato,
                                            bool pConsideraContatoAtual);
    // sPfRetorno is the text output; bPfVerificarUtilizaIntegracao is a by-value switch.
    virtual bool ConsultarAnaliseCreditoDeps(int iPfEmpresa, int iPfRevenda, int iPfCliente,
                                             double dPfLimiteRequisitado, QString &sPfRetorno,
                                             bool bPfVerificarUtilizaIntegracao);
    // Returns nothing and has no output arguments.
    virtual void GravaLimiteCredito(int piEmpresa, int piRevenda, int piCliente,
                                    bool pbVerificaUtilizaIntegracao);

    // ---- Business-day calendar
    virtual double DiasUteisA(int Mes, int Ano, TDBXCallback *cbPfMensagem);
    // DiasUteisA with company and dealer added; both receive cbPfMensagem for messages.
    virtual double DiasUteisEmpRev(int Empresa, int Revenda, int Mes, int Ano,
                                   TDBXCallback *cbPfMensagem);
    // Dates arrive as text and the answer is a double, whereas NroFeriados answers with an int.
    virtual double DiasUteisB(const QString &pDataIni, const QString &pDataFim);
    virtual double DiasUteisC(const QString &DataRef);
    virtual int NroFeriados(const QString &DataIni, const QString &DataFim);
    // NroDias is an int and DataBase is text; the resulting date is returned as text as well.
    virtual QString CalculaDataValidade(int Empresa, int Revenda, int NroDias,
                                        const QString &DataBase);

    // ---- Contacts, campaigns and customers
    virtual void DistribuiContatos(
        const DataPacket &pClientes, const DataPacket &pcdsVenCliente, const DataPacket &pVeiculos,
        const QString &psLcOrigem, const QString &psLcChassi, const QString &pedtSelCampanha,
        const QString &plstVendedorCampanha, const QString &psLcDescricao, const QString &pDestino,
        const QString &pedtSelVendedorCampanha, const QString &pedtDescricaoContatoGerado,
        int piLcTipoRevisaoServico, int piLcTipoContato, int piLcSubTipoContato,
        int piLcFormaContato, int piLcOrigemTrafego, int piLcAno, int piLcMes, int pCampanha,
        bool pckbVerificarContatoAberto, bool pckbEncaminharUltimoUsuario,
        const QString &pDataInicialContato, int pTipoEncaminhamento, int pPrioridadeEncaminhamento,
        const QString &ListaDepartamentos, TDBXCallback *cbPfMensagem);
    // Takes many by-value settings plus cbPfMensagem; its int result is the only answer.
    virtual int GravaContatoCampanha(int Empresa, int Revenda, int Cliente, int Campanha,
                                     int Vendedor, TDBXCallback *cbPfMensagem,
                                     const QString &Descricao, const QString &Origem,
                                     int pTipoRevisaoServico, const QString &pChassi,
                                     int pTipoContato, int pSubTipoContato, int Ano_Agenda,
                                     int Mes_Agenda, int pFormaContato, int pOrigemTrafego,
                                     int pPeriodoRespostaQues, const QString &pQuestionarioResp,
                                     const QString &pDataInicialContato, int pContatoReparoPendente,
                                     int pEmpresaReparoPendente, int pRevendaReparoPendente);
    // The caller-supplied Conexao comes first, so the caller picks the connection the write uses;
    // nothing is returned.
    virtual void GravaContatoPosVenda(TSQLConnection *Conexao, int Empresa, int Revenda,
                                      int Cliente, int Contato, int Usuario, const QString &Tipo,
                                      const QString &Banco, const QString &TipoServicoOS,
                                      const QString &TipoVeiculo, const QString &pChassi);
    // Takes a caller-supplied connection like GravaContatoPosVenda; TipoPesquisa is an int.
    virtual void FechaContatoPosVenda(TSQLConnection *Conexao, int Empresa, int Revenda,
                                      int Contato, const QString &Banco, int TipoPesquisa);
    // DDD and Telefone are ints here, whereas Procura_Telefones takes them as text.
    virtual void FechaContatoLigacaoTel(int Empresa, int Revenda, int Cliente, int Contato, int DDD,
                                        int Telefone, const QString &Origem);
    // Every argument except cbPfMensagem is a non-const reference, so the operation fills the
    // caller's variables and returns nothing.
    virtual void AtualizaParametros(int &pClienteOSGarantiaFabrica, int &iDiasLembrar,
                                    int &iDiasPreAgendado, int &iDiasToleranciaPre,
                                    int &iDiasToleranciaLem, bool &pBuscarDados,
                                    QString &pDataLembrar, QString &pDataPreAgendado,
                                    QString &pDataToleranciaPre, QString &pDataToleranciaLem,
                                    TDBXCallback *cbPfMensagem);
    // contatos is a text output filled through the reference; Cliente comes last, after it.
    virtual bool PossuiAtendimentoAberto(int Empresa, int Revenda, int Vendedor,
                                         const QString &Tipo, QString &contatos, int Cliente);
    virtual int BuscaStatusLeads(int Status, const QString &DtaContato);
    // No arguments; the bool is the whole answer.
    virtual bool MostrarCampanhas();
    // Same shape as MostrarCampanhas.
    virtual bool UtilizaIntegracaoCentralTelefonica();
    virtual QString Procura_Email(const QString &email_casa, const QString &email_trabalho,
                                  int CodCli);
    // Phone parts arrive as text, unlike the ints that FechaContatoLigacaoTel takes.
    virtual QString Procura_Telefones(const QString &ddd, const QString &telefone,
                                      const QString &dddcelular, const QString &celular,
                                      int CodCli);
    virtual QString BuscaNomeCliente(int Cliente);
    virtual int BuscaUsuarioResgate(int iPfEmpresa, int iPfRevenda, int iPfUsuario);

    // ---- Users, approvals and internal messages
    virtual void IntervaloMsgTimer(int pUsuario, bool &pAbreMensagem, bool &pAbreAutoriza,
                                   bool &pAbreSolicita);
    // The password arrives as a QString; the bool result is the answer.
    virtual bool ValidaSenhaUsuario(int PUsuario, const QString &PSenha);
    // pIP is the last input; every argument after it is a reference that the operation fills.
    virtual void AtualizaVarLogin(int pUsuario, int pEmpresa, int pRevenda, const QString &pIP,
                                  QString &pRamalUsuario, QString &pModalidade, QString &pTipoMarca,
                                  int &pVendedorUsuario, int &pDepartamentoUsuario,
                                  int &pMecanicoUsuario);
    // Departamento is filled through the reference besides the int result.
    virtual int BuscaVendedorPorUsuario(int Empresa, int Revenda, int Usuario, int &Departamento);
    // The reverse lookup of BuscaVendedorPorUsuario, without a department output.
    virtual int BuscaUsuarioPorVendedor(int Empresa, int Revenda, int Vendedor);
    virtual int BuscaGerenteUsuario(int PUsuario);
    // Aprovacao is an output placed between inputs; Condicao and Valor_aprovacao follow it.
    virtual int BuscaSituacaoAprovacao(int Empresa, int Revenda, int Contato, int Funcao,
                                       int &Aprovacao, int Condicao, double Valor_aprovacao);
    // bPfExistemFuncoesComplementares and sPfMsge are outputs; the rest are inputs, three of them
    // bool switches.
    virtual bool PermiteAlterarPorTipoDocumento(const QString &sPfTipoDocumento,
                                                const QString &sPfPagarReceber,
                                                bool bPfBotaoHabilitado, bool bPfManutencaoTitulo,
                                                bool bPfManutencaoOutra, int iPfUsuario,
                                                bool &bPfExistemFuncoesComplementares,
                                                QString &sPfMsge);
    virtual void GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString &Assunto,
                               const QString &Mensagem);

    // ---- Workshop parts and dual-taxation balances
    virtual bool GravaPecaPendenteOS(int Empresa, int Revenda, int Contato, int Nro_Solicitacao,
                                     int Nro_Lancamento, int Nro_OS, TDBXCallback *cbPfMensagem);
    // Quantidade is a double; the bool result is the answer.
    virtual bool DevolveItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao,
                               int NroLancamento, double Quantidade);
    // Same keys as DevolveItemOS, without a quantity.
    virtual bool ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao,
                                int NroLancamento);
    // Identifies the invoice line by number, series, transaction, Contador, item and OrdemItemNf;
    // returns nothing.
    virtual void SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda,
                                                         int NumeroNotaFiscal,
                                                         const QString &SerieNotaFiscal,
                                                         const QString &TipoTransacao, int Contador,
                                                         int ItemEstoque, int OrdemItemNf,
                                                         double quantidadeUtilizada);
    // Same keys as SubtraiQuantidadePecPecaDuasTributacoes, with quantidadeDevolvida in place of
    // quantidadeUtilizada.
    virtual void SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda,
                                                      int NumeroNotaFiscal,
                                                      const QString &SerieNotaFiscal,
                                                      const QString &TipoTransacao, int Contador,
                                                      int ItemEstoque, int OrdemItemNf,
                                                      double quantidadeDevolvida);
    // TipoOperacao arrives as text; the bool is the answer.
    virtual bool Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato,
                                                      int NroOrcamento, int NroSolicitacao,
                                                      int NroLancamento, int ItemEstoque,
                                                      const QString &TipoOperacao);
    // sPfMsge is filled through the reference beside the bool result.
    virtual bool VeiculoPossuiOSInternaAberta(const QString &psTipoTransacao,
                                              const QString &psChassi, QString &sPfMsge);
    virtual bool EncerrarOSPorSolicitacaoScania();

    // ---- Web API log, SQL trace and e-mail
    virtual void GravaSisLogAsync(int PEmpresa, int PRevenda, int PUsuario, int PProcesso,
                                  int POperacao, int PSeveridade, const QString &PDescricao);
    // RequisicaoJSONKovraDMS calls this once for each trace line: the method and address, the
    // request body when there is one, and a non-empty reply.
    virtual void RegistraMonitor(const QString &sPfRegistro);
    // The only const member; RequisicaoJSONKovraDMS asks it once per request, so switching the
    // trace on in the middle of a request traces nothing of that request.
    virtual bool MonitorAtivo() const;
    // Seven text arguments; nothing is returned.
    virtual void EnviaEmail(const QString &pAssunto, const QString &pMensagem,
                            const QString &pDestinatario, const QString &pAnexo,
                            const QString &pEmailResposta, const QString &pEmailCopia,
                            const QString &pNomeConsultor);
    // Takes the content as text and returns text for the given company and dealer.
    virtual QString RetornaLogoCorpoEmail(int pEmpresa, int pRevenda, const QString &pConteudo);
};
