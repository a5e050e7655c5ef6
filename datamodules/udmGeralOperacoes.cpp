// The general client module's wrappers of the general server operations
// that hand their arguments through as they are (datamodules/udmGeral.h);
// the wrappers that convert or add logic are in udmGeralOperacoesConversoes.cpp.
#include "datamodules/udmGeral.h"

// ---- Parts pricing, cost, promotion and stock movement

double TdmGeral::MovimentaItem(TSQLConnection *PConexao, int PEmpresa, int PRevenda,
                               int Codigo_Interno, const QString &PCampo, const QString &Opcao,
                               double Quantidade, bool UsaTransacao)
{
    // PConexao goes on as the same pointer, with UsaTransacao beside it; this wrapper opens,
    // commits and closes nothing itself.
    return OperacoesGerais().MovimentaItem(PConexao, PEmpresa, PRevenda, Codigo_Interno, PCampo,
                                           Opcao, Quantidade, UsaTransacao);
}

int TdmGeral::Desconto_Individual(int Item_Estoque, double Pct_Desconto, double Vlr_Peca,
                                  bool VerificarPermissaoItem, int Nro_cliente, int Politica,
                                  const QString &OrigemContato)
{
    // Seven inputs go through in declared order, from Item_Estoque to OrigemContato; the int that
    // comes back is the callee's, unchanged.
    return OperacoesGerais().Desconto_Individual(Item_Estoque, Pct_Desconto, Vlr_Peca,
                                                 VerificarPermissaoItem, Nro_cliente, Politica,
                                                 OrigemContato);
}

double TdmGeral::CalculaCustoReposicao(int PEmpresa, int PRevenda, int Codigo_Interno)
{
    // Company, dealership and internal code go in that order; the cost is the callee's double.
    return OperacoesGerais().CalculaCustoReposicao(PEmpresa, PRevenda, Codigo_Interno);
}

double TdmGeral::CalculaCustoFidelidade(int PEmpresa, int PRevenda, int Codigo_Interno,
                                        double Perc_Lote, bool pGeral)
{
    // Perc_Lote and pGeral follow the three identifying arguments, in the order the callee takes
    // them.
    return OperacoesGerais().CalculaCustoFidelidade(PEmpresa, PRevenda, Codigo_Interno, Perc_Lote,
                                                    pGeral);
}

void TdmGeral::CalculaCustoFidelidadeDataset(DataPacket &pCds)
{
    // pCds is a non-const reference, so any change the callee makes to the packet reaches the
    // caller's own DataPacket.
    OperacoesGerais().CalculaCustoFidelidadeDataset(pCds);
}

double TdmGeral::CalculaPrecoAcrescimo(int PEmpresa, int PRevenda, int PItemEstoque,
                                       const QString &PTipoTransacao, double PValor)
{
    // The transaction type goes as text and PValor as a double; no rounding happens in this
    // wrapper.
    return OperacoesGerais().CalculaPrecoAcrescimo(PEmpresa, PRevenda, PItemEstoque, PTipoTransacao,
                                                   PValor);
}

double TdmGeral::CalculaPrecoCusto(int Empresa, int Revenda, int ItemEstoque,
                                   const QString &TipoTransacao, int pCliente)
{
    // ItemEstoque and pCliente are both int, so a swap would still compile; only the written order
    // keeps them right.
    return OperacoesGerais().CalculaPrecoCusto(Empresa, Revenda, ItemEstoque, TipoTransacao,
                                               pCliente);
}

int TdmGeral::ItemSubstituido(int codempresa, int coditem)
{
    // Company first, then item; the int that comes back is the callee's.
    return OperacoesGerais().ItemSubstituido(codempresa, coditem);
}

int TdmGeral::ImpressoraRomaneio(int Item_Estoque)
{
    // Only the stock item is passed; this wrapper adds no company or dealership.
    return OperacoesGerais().ImpressoraRomaneio(Item_Estoque);
}

DataPacket TdmGeral::BuscaUltimaNotaCompra(int PEmpresa, int PRevenda,
                                           const QString &PCodigoProduto,
                                           const QString &PTipoProduto, rtl::TDateTime PDataEntSai)
{
    // PDataEntSai goes as an rtl::TDateTime, and the DataPacket comes back by value.
    return OperacoesGerais().BuscaUltimaNotaCompra(PEmpresa, PRevenda, PCodigoProduto, PTipoProduto,
                                                   PDataEntSai);
}

// ---- Incoming invoices and invoice taxes

bool TdmGeral::BloqueiaCondicaoZerada(int pContato)
{
    // The contact is the only argument the callee gets for this answer.
    return OperacoesGerais().BloqueiaCondicaoZerada(pContato);
}

void TdmGeral::AtualizaTotalOutros(
    const QString &PNrContato, const QString &PNrNota, const QString &PTransacao,
    const QString &PSerie, const QString &PBaseICMS, const QString &PValorICMS,
    const QString &PIsento, const QString &POutros, const QString &PBaseICMSRet,
    const QString &PValorICMSRet, const QString &PBaseICMS_Outros, const QString &PValorICMS_Outros,
    const QString &PBasePis, const QString &PValorPis, const QString &PBaseCofins,
    const QString &PValorCofins, const QString &PCustoComICMSRet, const QString &PCustoSemICMSRet,
    const QString &PBaseICMSRetARecol, const QString &PValorICMSRetARecol)
{
    // All twenty values go as text, in this order; nothing is parsed or formatted here, so the
    // caller's text reaches the callee as it is.
    OperacoesGerais().AtualizaTotalOutros(
        PNrContato, PNrNota, PTransacao, PSerie, PBaseICMS, PValorICMS, PIsento, POutros,
        PBaseICMSRet, PValorICMSRet, PBaseICMS_Outros, PValorICMS_Outros, PBasePis, PValorPis,
        PBaseCofins, PValorCofins, PCustoComICMSRet, PCustoSemICMSRet, PBaseICMSRetARecol,
        PValorICMSRetARecol);
}

int TdmGeral::RetornaCodTributacao(int Empresa, int Revenda, const QString &TipoTransacao,
                                   int CodTributacao, int pCodCliente, const QString &NCM,
                                   int PIndicadorPresenca)
{
    // Seven arguments; CodTributacao and pCodCliente are adjacent ints, so their order is kept
    // only by hand.
    return OperacoesGerais().RetornaCodTributacao(Empresa, Revenda, TipoTransacao, CodTributacao,
                                                  pCodCliente, NCM, PIndicadorPresenca);
}

QString TdmGeral::RetornaCodigoCST(int PEmpresa, int PCodTributacao)
{
    // Company, then tax code; the CST comes back as text.
    return OperacoesGerais().RetornaCodigoCST(PEmpresa, PCodTributacao);
}

QString TdmGeral::RetornaSubstituicao(int PEmpresa, int PCodTributacao)
{
    // Takes the same two arguments as RetornaCodigoCST, in the same order.
    return OperacoesGerais().RetornaSubstituicao(PEmpresa, PCodTributacao);
}

void TdmGeral::RetornaPctPisPctCofins(int Empresa, int Revenda, const QString &UF,
                                      const QString &TipoTransacao, int Cliente, int Tributacao,
                                      const QString &TipoItem, const QString &UFForaMunicipio,
                                      const QString &NCM, double &PctPISRefNCM,
                                      double &PctCOFINSRefNCM, double &PBasePISNCM,
                                      double &PBaseCOFINSNCM)
{
    // Nine inputs, then four doubles by reference that the callee may fill: PctPISRefNCM,
    // PctCOFINSRefNCM, PBasePISNCM and PBaseCOFINSNCM, in that order.
    OperacoesGerais().RetornaPctPisPctCofins(
        Empresa, Revenda, UF, TipoTransacao, Cliente, Tributacao, TipoItem, UFForaMunicipio, NCM,
        PctPISRefNCM, PctCOFINSRefNCM, PBasePISNCM, PBaseCOFINSNCM);
}

double TdmGeral::ArredondamentoISSQN(const QString &PArredondaISSQN, double PBaseISSQN,
                                     double PAliquotaISSQN)
{
    // The rounding choice goes as text, with the base and the rate; the result is the callee's
    // double.
    return OperacoesGerais().ArredondamentoISSQN(PArredondaISSQN, PBaseISSQN, PAliquotaISSQN);
}

int TdmGeral::PegaCodTributacaoPeca(const QString &ItemEstoque, const QString &EntradaSaida,
                                    double &PBasePis, double &PBaseCofins)
{
    // ItemEstoque goes as text; PBasePis and PBaseCofins are references the callee may write.
    return OperacoesGerais().PegaCodTributacaoPeca(ItemEstoque, EntradaSaida, PBasePis,
                                                   PBaseCofins);
}

void TdmGeral::CalculaImpostoNFAjuste(
    int PCodTributacao, int PCodFiscalOperacao, double PMargemLucro, double PValor_Item,
    bool PEstPecas_St, const QString &PEntradaSaida, const QString &PCalculaPisCofins,
    double PPctPis, double PPctCofins, double PPercentPis, double PPercentCofins, double &PBaseICMS,
    double &PAliqICMS, double &PValorICMS, double &PIsento, double &POutros, double &PBaseICMSRet,
    double &PValorICMSRet, double &PBaseICMS_Outros, double &PAliqICMS_Outros,
    double &PValorICMS_Outros, double &PBasePis, double &PValorPis, double &PBaseCofins,
    double &PValorCofins)
{
    // Eleven inputs, PCodTributacao to PPercentCofins, then fourteen doubles by reference,
    // PBaseICMS to PValorCofins, whose results come back through the caller's variables.
    OperacoesGerais().CalculaImpostoNFAjuste(
        PCodTributacao, PCodFiscalOperacao, PMargemLucro, PValor_Item, PEstPecas_St, PEntradaSaida,
        PCalculaPisCofins, PPctPis, PPctCofins, PPercentPis, PPercentCofins, PBaseICMS, PAliqICMS,
        PValorICMS, PIsento, POutros, PBaseICMSRet, PValorICMSRet, PBaseICMS_Outros,
        PAliqICMS_Outros, PValorICMS_Outros, PBasePis, PValorPis, PBaseCofins, PValorCofins);
}

bool TdmGeral::ItemTributaIPI(int PEmpresa, int CodigoInterno)
{
    // Company, then internal code; the bool is the callee's answer.
    return OperacoesGerais().ItemTributaIPI(PEmpresa, CodigoInterno);
}

double TdmGeral::BuscaAliquotaICMS(int PCfop, int pEmpresa, int pRevenda)
{
    // PCfop comes first here, before company and dealership.
    return OperacoesGerais().BuscaAliquotaICMS(PCfop, pEmpresa, pRevenda);
}

bool TdmGeral::ExisteIndicadorPresenca(int PEmpresa, int PRevenda, int PContato)
{
    // The contact is given by company, dealership and contact, in that order.
    return OperacoesGerais().ExisteIndicadorPresenca(PEmpresa, PRevenda, PContato);
}

void TdmGeral::RetornaIndPresEConsFinal(int PEmpresa, int PRevenda, int PContato, int &PIndPres,
                                        QString &PConsFinal, const QString &PUFRevenda,
                                        bool &PEhZonaFrancaManaus)
{
    // PIndPres, PConsFinal and PEhZonaFrancaManaus are references the callee may write; PUFRevenda
    // is an input that sits between them.
    OperacoesGerais().RetornaIndPresEConsFinal(PEmpresa, PRevenda, PContato, PIndPres, PConsFinal,
                                               PUFRevenda, PEhZonaFrancaManaus);
}

QString TdmGeral::RetornaCodBenefFiscalRBC(int pEmpresa, int pRevenda, int pCliente,
                                           int PCodTributacao, const QString &pTipoTransacao,
                                           const QString &pUF, const QString &PNCM,
                                           int PIndicadorPresenca)
{
    // Eight inputs; PCodTributacao comes after the client, and PIndicadorPresenca is last.
    return OperacoesGerais().RetornaCodBenefFiscalRBC(pEmpresa, pRevenda, pCliente, PCodTributacao,
                                                      pTipoTransacao, pUF, PNCM,
                                                      PIndicadorPresenca);
}

QString TdmGeral::RetornaCodBenefCredPresumido(int pEmpresa, int pRevenda, int pCliente,
                                               int PCodTributacao, const QString &pTipoTransacao,
                                               const QString &pUF, const QString &PNCM,
                                               int PIndicadorPresenca)
{
    // Takes the same eight arguments as RetornaCodBenefFiscalRBC, in the same order.
    return OperacoesGerais().RetornaCodBenefCredPresumido(pEmpresa, pRevenda, pCliente,
                                                          PCodTributacao, pTipoTransacao, pUF, PNCM,
                                                          PIndicadorPresenca);
}

void TdmGeral::CalculaValorCredPresumido(double pBaseICMS, double pAliqICMS, double pValICMS,
                                         int PCodFiscal, double &pAliqICMSEFetiva,
                                         double &pValCredPresumido)
{
    // Four inputs, then pAliqICMSEFetiva and pValCredPresumido by reference for the callee to
    // fill.
    OperacoesGerais().CalculaValorCredPresumido(pBaseICMS, pAliqICMS, pValICMS, PCodFiscal,
                                                pAliqICMSEFetiva, pValCredPresumido);
}

bool TdmGeral::UtilizaNovaRefCTCFOP()
{
    // Takes no arguments; the answer is the callee's.
    return OperacoesGerais().UtilizaNovaRefCTCFOP();
}

// ---- Customer credit

int TdmGeral::ValidaClienteFaturamento(int Empresa, int Revenda, int Contato, int Nro_os,
                                       int ClienteFat, const QString &Tipo_Servico_os)
{
    // Six arguments, ending with the order's service type as text.
    return OperacoesGerais().ValidaClienteFaturamento(Empresa, Revenda, Contato, Nro_os, ClienteFat,
                                                      Tipo_Servico_os);
}

double TdmGeral::BuscaValoresNaoFaturados(int pCliente, int pGrupo, int pcontato,
                                          bool pConsideraContatoAtual)
{
    // pConsideraContatoAtual goes last, after client, group and contact.
    return OperacoesGerais().BuscaValoresNaoFaturados(pCliente, pGrupo, pcontato,
                                                      pConsideraContatoAtual);
}

bool TdmGeral::ConsultarAnaliseCreditoDeps(int iPfEmpresa, int iPfRevenda, int iPfCliente,
                                           double dPfLimiteRequisitado, QString &sPfRetorno,
                                           bool bPfVerificarUtilizaIntegracao)
{
    // sPfRetorno is a reference the callee can write, while the bool result comes back on its own.
    return OperacoesGerais().ConsultarAnaliseCreditoDeps(iPfEmpresa, iPfRevenda, iPfCliente,
                                                         dPfLimiteRequisitado, sPfRetorno,
                                                         bPfVerificarUtilizaIntegracao);
}

void TdmGeral::GravaLimiteCredito(int piEmpresa, int piRevenda, int piCliente,
                                  bool pbVerificaUtilizaIntegracao)
{
    // Nothing comes back; the integration flag goes last.
    OperacoesGerais().GravaLimiteCredito(piEmpresa, piRevenda, piCliente,
                                         pbVerificaUtilizaIntegracao);
}

// ---- Contacts, campaigns and customers

void TdmGeral::GravaContatoPosVenda(TSQLConnection *Conexao, int Empresa, int Revenda, int Cliente,
                                    int Contato, int Usuario, const QString &Tipo,
                                    const QString &Banco, const QString &TipoServicoOS,
                                    const QString &TipoVeiculo, const QString &pChassi)
{
    // The connection pointer goes first, as the callee takes it, followed by ten values ending
    // with pChassi.
    OperacoesGerais().GravaContatoPosVenda(Conexao, Empresa, Revenda, Cliente, Contato, Usuario,
                                           Tipo, Banco, TipoServicoOS, TipoVeiculo, pChassi);
}

void TdmGeral::FechaContatoPosVenda(TSQLConnection *Conexao, int Empresa, int Revenda, int Contato,
                                    const QString &Banco, int TipoPesquisa)
{
    // Same connection pointer as GravaContatoPosVenda; TipoPesquisa goes last, as an int.
    OperacoesGerais().FechaContatoPosVenda(Conexao, Empresa, Revenda, Contato, Banco, TipoPesquisa);
}

void TdmGeral::FechaContatoLigacaoTel(int Empresa, int Revenda, int Cliente, int Contato, int DDD,
                                      int Telefone, const QString &Origem)
{
    // DDD and Telefone go as ints, not as text.
    OperacoesGerais().FechaContatoLigacaoTel(Empresa, Revenda, Cliente, Contato, DDD, Telefone,
                                             Origem);
}

bool TdmGeral::PossuiAtendimentoAberto(int Empresa, int Revenda, int Vendedor, const QString &Tipo,
                                       QString &contatos, int Cliente)
{
    // contatos is a reference the callee may fill; Cliente comes after it.
    return OperacoesGerais().PossuiAtendimentoAberto(Empresa, Revenda, Vendedor, Tipo, contatos,
                                                     Cliente);
}

bool TdmGeral::MostrarCampanhas()
{
    // Takes no arguments; the bool is the callee's.
    return OperacoesGerais().MostrarCampanhas();
}

bool TdmGeral::UtilizaIntegracaoCentralTelefonica()
{
    // Takes no arguments; the bool is the callee's.
    return OperacoesGerais().UtilizaIntegracaoCentralTelefonica();
}

QString TdmGeral::Procura_Email(const QString &email_casa, const QString &email_trabalho,
                                int CodCli)
{
    // Both addresses go as text, with the client code last.
    return OperacoesGerais().Procura_Email(email_casa, email_trabalho, CodCli);
}

QString TdmGeral::Procura_Telefones(const QString &ddd, const QString &telefone,
                                    const QString &dddcelular, const QString &celular, int CodCli)
{
    // Four text values, then the client code.
    return OperacoesGerais().Procura_Telefones(ddd, telefone, dddcelular, celular, CodCli);
}

QString TdmGeral::BuscaNomeCliente(int Cliente)
{
    // Client code in, name text out.
    return OperacoesGerais().BuscaNomeCliente(Cliente);
}

int TdmGeral::BuscaUsuarioResgate(int iPfEmpresa, int iPfRevenda, int iPfUsuario)
{
    // Three int codes, in the order company, dealership, user.
    return OperacoesGerais().BuscaUsuarioResgate(iPfEmpresa, iPfRevenda, iPfUsuario);
}

// ---- Users, approvals and internal messages

void TdmGeral::IntervaloMsgTimer(int pUsuario, bool &pAbreMensagem, bool &pAbreAutoriza,
                                 bool &pAbreSolicita)
{
    // pUsuario is the only input; the three bools are references the callee may set.
    OperacoesGerais().IntervaloMsgTimer(pUsuario, pAbreMensagem, pAbreAutoriza, pAbreSolicita);
}

bool TdmGeral::ValidaSenhaUsuario(int PUsuario, const QString &PSenha)
{
    // The password text goes on as received; this wrapper neither checks nor changes it.
    return OperacoesGerais().ValidaSenhaUsuario(PUsuario, PSenha);
}

int TdmGeral::BuscaVendedorPorUsuario(int Empresa, int Revenda, int Usuario, int &Departamento)
{
    // Departamento is a reference the callee can write, next to the int it returns.
    return OperacoesGerais().BuscaVendedorPorUsuario(Empresa, Revenda, Usuario, Departamento);
}

int TdmGeral::BuscaUsuarioPorVendedor(int Empresa, int Revenda, int Vendedor)
{
    // Company, dealership and seller, in that order.
    return OperacoesGerais().BuscaUsuarioPorVendedor(Empresa, Revenda, Vendedor);
}

int TdmGeral::BuscaGerenteUsuario(int PUsuario)
{
    // Takes only the user code.
    return OperacoesGerais().BuscaGerenteUsuario(PUsuario);
}

int TdmGeral::BuscaSituacaoAprovacao(int Empresa, int Revenda, int Contato, int Funcao,
                                     int &Aprovacao, int Condicao, double Valor_aprovacao)
{
    // Aprovacao is a reference placed between the inputs Funcao and Condicao; Valor_aprovacao
    // comes last.
    return OperacoesGerais().BuscaSituacaoAprovacao(Empresa, Revenda, Contato, Funcao, Aprovacao,
                                                    Condicao, Valor_aprovacao);
}

bool TdmGeral::PermiteAlterarPorTipoDocumento(const QString &sPfTipoDocumento,
                                              const QString &sPfPagarReceber,
                                              bool bPfBotaoHabilitado, bool bPfManutencaoTitulo,
                                              bool bPfManutencaoOutra, int iPfUsuario,
                                              bool &bPfExistemFuncoesComplementares,
                                              QString &sPfMsge)
{
    // The six arguments before bPfExistemFuncoesComplementares are inputs; that flag and sPfMsge
    // are references the callee may write.
    return OperacoesGerais().PermiteAlterarPorTipoDocumento(
        sPfTipoDocumento, sPfPagarReceber, bPfBotaoHabilitado, bPfManutencaoTitulo,
        bPfManutencaoOutra, iPfUsuario, bPfExistemFuncoesComplementares, sPfMsge);
}

void TdmGeral::GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString &Assunto,
                             const QString &Mensagem)
{
    // Origin user, destination user, subject and message, in that order; nothing comes back.
    OperacoesGerais().GravaMensagem(UsuarioOrigem, UsuarioDestino, Assunto, Mensagem);
}

// ---- Workshop parts and dual-taxation balances

bool TdmGeral::DevolveItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao,
                             int NroLancamento, double Quantidade)
{
    // Quantidade goes last, as a double, after the five identifying ints.
    return OperacoesGerais().DevolveItemOS(Empresa, Revenda, Contato, NroSolicitacao, NroLancamento,
                                           Quantidade);
}

bool TdmGeral::ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao,
                              int NroLancamento)
{
    // Takes the same five identifying ints as DevolveItemOS, without a quantity.
    return OperacoesGerais().ExclusaoItemOS(Empresa, Revenda, Contato, NroSolicitacao,
                                            NroLancamento);
}

void TdmGeral::SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda,
                                                       int NumeroNotaFiscal,
                                                       const QString &SerieNotaFiscal,
                                                       const QString &TipoTransacao, int Contador,
                                                       int ItemEstoque, int OrdemItemNf,
                                                       double quantidadeUtilizada)
{
    // Nine arguments, with quantidadeUtilizada last.
    OperacoesGerais().SubtraiQuantidadePecPecaDuasTributacoes(
        Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal, TipoTransacao, Contador, ItemEstoque,
        OrdemItemNf, quantidadeUtilizada);
}

void TdmGeral::SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                    const QString &SerieNotaFiscal,
                                                    const QString &TipoTransacao, int Contador,
                                                    int ItemEstoque, int OrdemItemNf,
                                                    double quantidadeDevolvida)
{
    // Takes the same arguments as SubtraiQuantidadePecPecaDuasTributacoes, with
    // quantidadeDevolvida in place of quantidadeUtilizada.
    OperacoesGerais().SomaQuantidadePecPecaDuasTributacoes(
        Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal, TipoTransacao, Contador, ItemEstoque,
        OrdemItemNf, quantidadeDevolvida);
}

bool TdmGeral::Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato,
                                                    int NroOrcamento, int NroSolicitacao,
                                                    int NroLancamento, int ItemEstoque,
                                                    const QString &TipoOperacao)
{
    // TipoOperacao goes as text, last, after seven ints.
    return OperacoesGerais().Orcamento_OperacoesNaPecPecaDuasTrib(
        Empresa, Revenda, Contato, NroOrcamento, NroSolicitacao, NroLancamento, ItemEstoque,
        TipoOperacao);
}

bool TdmGeral::VeiculoPossuiOSInternaAberta(const QString &psTipoTransacao, const QString &psChassi,
                                            QString &sPfMsge)
{
    // sPfMsge is a reference the callee may write beside its bool answer.
    return OperacoesGerais().VeiculoPossuiOSInternaAberta(psTipoTransacao, psChassi, sPfMsge);
}

bool TdmGeral::EncerrarOSPorSolicitacaoScania()
{
    // Takes no arguments; the bool is the callee's.
    return OperacoesGerais().EncerrarOSPorSolicitacaoScania();
}

// ---- Web API log, SQL trace and e-mail

void TdmGeral::GravaSisLogAsync(int PEmpresa, int PRevenda, int PUsuario, int PProcesso,
                                int POperacao, int PSeveridade, const QString &PDescricao)
{
    // Six int codes, from PEmpresa to PSeveridade, then the description text.
    OperacoesGerais().GravaSisLogAsync(PEmpresa, PRevenda, PUsuario, PProcesso, POperacao,
                                       PSeveridade, PDescricao);
}

void TdmGeral::RegistraMonitor(const QString &sPfRegistro)
{
    // A single text goes on as given.
    OperacoesGerais().RegistraMonitor(sPfRegistro);
}

void TdmGeral::EnviaEmail(const QString &pAssunto, const QString &pMensagem,
                          const QString &pDestinatario, const QString &pAnexo,
                          const QString &pEmailResposta, const QString &pEmailCopia,
                          const QString &pNomeConsultor)
{
    // Seven text values, from subject to consultant name, go on as given.
    OperacoesGerais().EnviaEmail(pAssunto, pMensagem, pDestinatario, pAnexo, pEmailResposta,
                                 pEmailCopia, pNomeConsultor);
}

QString TdmGeral::RetornaLogoCorpoEmail(int pEmpresa, int pRevenda, const QString &pConteudo)
{
    // Company and dealership codes go with the text content; the text that comes back is the
    // callee's.
    return OperacoesGerais().RetornaLogoCorpoEmail(pEmpresa, pRevenda, pConteudo);
}
