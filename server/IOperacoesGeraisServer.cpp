/*
 * Defines each member of IOperacoesGeraisServer shown here as a stub whose whole body is one call
 * to OperacaoNaoDisponivel with the member's own name, grouped by business area. No stub reads an
 * argument, assigns a reference out-parameter, uses a connection or invokes a callback, so the
 * stubs share no state and need no call order. Every stub with a return type has no return
 * statement, so each relies on OperacaoNaoDisponivel not handing control back; giving a stub real
 * logic means adding a return value too.
 */
#include "server/IOperacoesGeraisServer.h"

#include "server/OperacaoNaoDisponivel.h"

// ---- Parts pricing, cost, promotion and stock movement

double IOperacoesGeraisServer::MovimentaItem(TSQLConnection *, int, int, int, const QString &,
                                             const QString &, double, bool)
{
    // The TSQLConnection pointer is unnamed, so any transaction the caller has open is not
    // touched, and no stock quantity is moved.
    OperacaoNaoDisponivel("MovimentaItem");
}

// None of the seven arguments is named, so the discount inputs are ignored whatever their values.
int IOperacoesGeraisServer::Desconto_Individual(int, double, double, bool, int, int,
                                                const QString &)
{
    OperacaoNaoDisponivel("Desconto_Individual");
}

double IOperacoesGeraisServer::CalculaCustoReposicao(int, int, int)
{
    // The string passed is the method's own name; keep the two in step if the method is renamed.
    OperacaoNaoDisponivel("CalculaCustoReposicao");
}

double IOperacoesGeraisServer::CalculaCustoFidelidade(int, int, int, double, bool)
{
    OperacaoNaoDisponivel("CalculaCustoFidelidade");
}

// The DataPacket arrives by non-const reference but is left exactly as the caller passed it.
void IOperacoesGeraisServer::CalculaCustoFidelidadeDataset(DataPacket &)
{
    OperacaoNaoDisponivel("CalculaCustoFidelidadeDataset");
}

double IOperacoesGeraisServer::CalculaPrecoAcrescimo(int, int, int, const QString &, double)
{
    // Neither the text argument nor the double is read, so the same call is made for any input.
    OperacaoNaoDisponivel("CalculaPrecoAcrescimo");
}

double IOperacoesGeraisServer::CalculaPrecoCusto(int, int, int, const QString &, int)
{
    OperacaoNaoDisponivel("CalculaPrecoCusto");
}

// The double reference meant for the promotion result is never assigned here.
int IOperacoesGeraisServer::ItemEmPromocao(int, int, int, double &, const QString &)
{
    OperacaoNaoDisponivel("ItemEmPromocao");
}

int IOperacoesGeraisServer::ItemSubstituido(int, int)
{
    OperacaoNaoDisponivel("ItemSubstituido");
}

int IOperacoesGeraisServer::ImpressoraRomaneio(int)
{
    // Whatever value is passed is ignored; no printer is looked up.
    OperacaoNaoDisponivel("ImpressoraRomaneio");
}

bool IOperacoesGeraisServer::LancaEncerramentoItem(int, int, int, const QString &, bool)
{
    OperacaoNaoDisponivel("LancaEncerramentoItem");
}

// Returns a DataPacket by value with no return statement; the date argument is ignored.
DataPacket IOperacoesGeraisServer::BuscaUltimaNotaCompra(int, int, const QString &, const QString &,
                                                         rtl::TDateTime)
{
    OperacaoNaoDisponivel("BuscaUltimaNotaCompra");
}

// ---- Incoming invoices and invoice taxes

bool IOperacoesGeraisServer::ValidaItensNotaEntrada(DataPacket &, DataPacket &, bool, bool, bool,
                                                    bool, bool, int, double, bool, bool, double,
                                                    bool, bool, bool, bool, bool, bool, bool, bool,
                                                    bool &, TDBXCallback *, bool, bool, double)
{
    // Both DataPackets are untouched, the bool reference among the trailing arguments is never
    // set, and the TDBXCallback pointer is never called, so a caller waiting on progress gets
    // none.
    OperacaoNaoDisponivel("ValidaItensNotaEntrada");
}

bool IOperacoesGeraisServer::BloqueiaCondicaoZerada(int)
{
    OperacaoNaoDisponivel("BloqueiaCondicaoZerada");
}

void IOperacoesGeraisServer::AtualizaTotalOutros(const QString &, const QString &, const QString &,
                                                 const QString &, const QString &, const QString &,
                                                 const QString &, const QString &, const QString &,
                                                 const QString &, const QString &, const QString &,
                                                 const QString &, const QString &, const QString &,
                                                 const QString &, const QString &, const QString &,
                                                 const QString &, const QString &)
{
    // All twenty string arguments are ignored; nothing is totalled or written.
    OperacaoNaoDisponivel("AtualizaTotalOutros");
}

bool IOperacoesGeraisServer::ExisteNFMesmaNumeracaoSerieFornecedor(const QString &, const QString &,
                                                                   const QString &, QString &,
                                                                   QString &, QString &, QString &)
{
    // The four QString references after the three inputs are never filled.
    OperacaoNaoDisponivel("ExisteNFMesmaNumeracaoSerieFornecedor");
}

int IOperacoesGeraisServer::RetornaCFO(int, int, const QString &, const QString &, int, int,
                                       const QString &, const QString &, const QString &, int,
                                       double)
{
    // Eleven inputs, including the trailing double, are ignored and no integer is produced.
    OperacaoNaoDisponivel("RetornaCFO");
}

int IOperacoesGeraisServer::RetornaCodTributacaoBenef(int, int, const QString &, int, QString &,
                                                      int, const QString &, int)
{
    // The QString reference in fifth position is not assigned.
    OperacaoNaoDisponivel("RetornaCodTributacaoBenef");
}

int IOperacoesGeraisServer::RetornaCodTributacao(int, int, const QString &, int, int,
                                                 const QString &, int)
{
    OperacaoNaoDisponivel("RetornaCodTributacao");
}

QString IOperacoesGeraisServer::RetornaCodigoCST(int, int)
{
    // Returns QString with no return statement, like the other QString stubs in this file.
    OperacaoNaoDisponivel("RetornaCodigoCST");
}

QString IOperacoesGeraisServer::RetornaSubstituicao(int, int)
{
    OperacaoNaoDisponivel("RetornaSubstituicao");
}

void IOperacoesGeraisServer::RetornaPctPisPctCofins(int, int, const QString &, const QString &, int,
                                                    int, const QString &, const QString &,
                                                    const QString &, double &, double &, double &,
                                                    double &)
{
    // The four double references at the end are left with whatever the caller stored in them.
    OperacaoNaoDisponivel("RetornaPctPisPctCofins");
}

double IOperacoesGeraisServer::ArredondamentoISSQN(const QString &, double, double)
{
    // Neither amount is rounded; both doubles and the text argument are unread.
    OperacaoNaoDisponivel("ArredondamentoISSQN");
}

int IOperacoesGeraisServer::PegaCodTributacaoPeca(const QString &, const QString &, double &,
                                                  double &)
{
    // Both double references are left unassigned.
    OperacaoNaoDisponivel("PegaCodTributacaoPeca");
}

void IOperacoesGeraisServer::CalculaImpostoNFAjuste(int, int, double, double, bool, const QString &,
                                                    const QString &, double, double, double, double,
                                                    double &, double &, double &, double &,
                                                    double &, double &, double &, double &,
                                                    double &, double &, double &, double &,
                                                    double &, double &)
{
    // Fourteen double references follow the inputs and none is written.
    OperacaoNaoDisponivel("CalculaImpostoNFAjuste");
}

bool IOperacoesGeraisServer::ItemTributaIPI(int, int)
{
    OperacaoNaoDisponivel("ItemTributaIPI");
}

double IOperacoesGeraisServer::BuscaAliquotaICMS(int, int, int)
{
    OperacaoNaoDisponivel("BuscaAliquotaICMS");
}

bool IOperacoesGeraisServer::ExisteIndicadorPresenca(int, int, int)
{
    // No lookup is made; all three integers are ignored.
    OperacaoNaoDisponivel("ExisteIndicadorPresenca");
}

void IOperacoesGeraisServer::RetornaIndPresEConsFinal(int, int, int, int &, QString &,
                                                      const QString &, bool &)
{
    // The int, QString and bool references are all left as passed in.
    OperacaoNaoDisponivel("RetornaIndPresEConsFinal");
}

QString IOperacoesGeraisServer::RetornaCodBenefFiscalRBC(int, int, int, int, const QString &,
                                                         const QString &, const QString &, int)
{
    // This stub and RetornaCodBenefCredPresumido have the same parameter list and differ only in
    // the name passed.
    OperacaoNaoDisponivel("RetornaCodBenefFiscalRBC");
}

QString IOperacoesGeraisServer::RetornaCodBenefCredPresumido(int, int, int, int, const QString &,
                                                             const QString &, const QString &, int)
{
    OperacaoNaoDisponivel("RetornaCodBenefCredPresumido");
}

void IOperacoesGeraisServer::CalculaValorCredPresumido(double, double, double, int, double &,
                                                       double &)
{
    // The two trailing double references are not written.
    OperacaoNaoDisponivel("CalculaValorCredPresumido");
}

bool IOperacoesGeraisServer::UtilizaNovaRefCTCFOP()
{
    // Takes no arguments, so every call reaches the same single line.
    OperacaoNaoDisponivel("UtilizaNovaRefCTCFOP");
}

// ---- Customer credit

int IOperacoesGeraisServer::VerificaCreditoClienteA(int, int, int, int, int, int, int,
                                                    const QString &, const QString &,
                                                    const QString &, const QString &)
{
    // Eleven inputs, none read, and no integer result.
    OperacaoNaoDisponivel("VerificaCreditoClienteA");
}

int IOperacoesGeraisServer::VerificaCreditoClienteB(int, int, int, int, int, int, int,
                                                    const QString &, const QString &,
                                                    const QString &, double &, double &,
                                                    const QString &, bool)
{
    // The two double references in the middle of the list are left untouched, and the final bool
    // is ignored.
    OperacaoNaoDisponivel("VerificaCreditoClienteB");
}

int IOperacoesGeraisServer::ValidaClienteFaturamento(int, int, int, int, int, const QString &)
{
    OperacaoNaoDisponivel("ValidaClienteFaturamento");
}

bool IOperacoesGeraisServer::ValorTitulosAbertoMensal(DataPacket &, int, int)
{
    // The DataPacket reference is not filled with any rows.
    OperacaoNaoDisponivel("ValorTitulosAbertoMensal");
}

double IOperacoesGeraisServer::BuscaValoresNaoFaturados(int, int, int, bool)
{
    OperacaoNaoDisponivel("BuscaValoresNaoFaturados");
}

bool IOperacoesGeraisServer::ConsultarAnaliseCreditoDeps(int, int, int, double, QString &, bool)
{
    // The QString reference is never assigned.
    OperacaoNaoDisponivel("ConsultarAnaliseCreditoDeps");
}

void IOperacoesGeraisServer::GravaLimiteCredito(int, int, int, bool)
{
    // Returns void, so no value is missing here; the limit arguments are simply unread.
    OperacaoNaoDisponivel("GravaLimiteCredito");
}

// ---- Business-day calendar

double IOperacoesGeraisServer::DiasUteisA(int, int, TDBXCallback *)
{
    // The TDBXCallback pointer is ignored, as in DiasUteisEmpRev below.
    OperacaoNaoDisponivel("DiasUteisA");
}

double IOperacoesGeraisServer::DiasUteisEmpRev(int, int, int, int, TDBXCallback *)
{
    OperacaoNaoDisponivel("DiasUteisEmpRev");
}

double IOperacoesGeraisServer::DiasUteisB(const QString &, const QString &)
{
    // Both string arguments are ignored; no day count is computed.
    OperacaoNaoDisponivel("DiasUteisB");
}

double IOperacoesGeraisServer::DiasUteisC(const QString &)
{
    OperacaoNaoDisponivel("DiasUteisC");
}

int IOperacoesGeraisServer::NroFeriados(const QString &, const QString &)
{
    // No holidays are counted; both strings are unread.
    OperacaoNaoDisponivel("NroFeriados");
}

QString IOperacoesGeraisServer::CalculaDataValidade(int, int, int, const QString &)
{
    // No date is computed from the three integers and the string.
    OperacaoNaoDisponivel("CalculaDataValidade");
}

// ---- Contacts, campaigns and customers

void IOperacoesGeraisServer::DistribuiContatos(const DataPacket &, const DataPacket &,
                                               const DataPacket &, const QString &, const QString &,
                                               const QString &, const QString &, const QString &,
                                               const QString &, const QString &, const QString &,
                                               int, int, int, int, int, int, int, int, bool, bool,
                                               const QString &, int, int, const QString &,
                                               TDBXCallback *)
{
    // Three DataPackets taken by const reference, together with the later strings, integers, flags
    // and callback, are all ignored.
    OperacaoNaoDisponivel("DistribuiContatos");
}

int IOperacoesGeraisServer::GravaContatoCampanha(int, int, int, int, int, TDBXCallback *,
                                                 const QString &, const QString &, int,
                                                 const QString &, int, int, int, int, int, int, int,
                                                 const QString &, const QString &, int, int, int)
{
    // The callback in sixth position is never called and no contact number is produced.
    OperacaoNaoDisponivel("GravaContatoCampanha");
}

void IOperacoesGeraisServer::GravaContatoPosVenda(TSQLConnection *, int, int, int, int, int,
                                                  const QString &, const QString &, const QString &,
                                                  const QString &, const QString &)
{
    // As in MovimentaItem, the unnamed connection pointer is not used.
    OperacaoNaoDisponivel("GravaContatoPosVenda");
}

void IOperacoesGeraisServer::FechaContatoPosVenda(TSQLConnection *, int, int, int, const QString &,
                                                  int)
{
    // The connection pointer and the trailing integer are unread.
    OperacaoNaoDisponivel("FechaContatoPosVenda");
}

void IOperacoesGeraisServer::FechaContatoLigacaoTel(int, int, int, int, int, int, const QString &)
{
    OperacaoNaoDisponivel("FechaContatoLigacaoTel");
}

void IOperacoesGeraisServer::AtualizaParametros(int &, int &, int &, int &, int &, bool &,
                                                QString &, QString &, QString &, QString &,
                                                TDBXCallback *)
{
    // Every reference argument is left unassigned and the callback is not called.
    OperacaoNaoDisponivel("AtualizaParametros");
}

bool IOperacoesGeraisServer::PossuiAtendimentoAberto(int, int, int, const QString &, QString &, int)
{
    // The QString reference is not filled.
    OperacaoNaoDisponivel("PossuiAtendimentoAberto");
}

int IOperacoesGeraisServer::BuscaStatusLeads(int, const QString &)
{
    OperacaoNaoDisponivel("BuscaStatusLeads");
}

bool IOperacoesGeraisServer::MostrarCampanhas()
{
    // Takes no arguments and produces no bool.
    OperacaoNaoDisponivel("MostrarCampanhas");
}

bool IOperacoesGeraisServer::UtilizaIntegracaoCentralTelefonica()
{
    OperacaoNaoDisponivel("UtilizaIntegracaoCentralTelefonica");
}

QString IOperacoesGeraisServer::Procura_Email(const QString &, const QString &, int)
{
    // Neither search string nor the integer is used.
    OperacaoNaoDisponivel("Procura_Email");
}

QString IOperacoesGeraisServer::Procura_Telefones(const QString &, const QString &, const QString &,
                                                  const QString &, int)
{
    OperacaoNaoDisponivel("Procura_Telefones");
}

QString IOperacoesGeraisServer::BuscaNomeCliente(int)
{
    // No name is returned for any customer number passed.
    OperacaoNaoDisponivel("BuscaNomeCliente");
}

int IOperacoesGeraisServer::BuscaUsuarioResgate(int, int, int)
{
    OperacaoNaoDisponivel("BuscaUsuarioResgate");
}

// ---- Users, approvals and internal messages

void IOperacoesGeraisServer::IntervaloMsgTimer(int, bool &, bool &, bool &)
{
    // The three bool references are left untouched.
    OperacaoNaoDisponivel("IntervaloMsgTimer");
}

bool IOperacoesGeraisServer::ValidaSenhaUsuario(int, const QString &)
{
    // The password text is never read or compared.
    OperacaoNaoDisponivel("ValidaSenhaUsuario");
}

void IOperacoesGeraisServer::AtualizaVarLogin(int, int, int, const QString &, QString &, QString &,
                                              QString &, int &, int &, int &)
{
    // The three QString and three int references are not assigned.
    OperacaoNaoDisponivel("AtualizaVarLogin");
}

int IOperacoesGeraisServer::BuscaVendedorPorUsuario(int, int, int, int &)
{
    // The int reference in last position is never written.
    OperacaoNaoDisponivel("BuscaVendedorPorUsuario");
}

int IOperacoesGeraisServer::BuscaUsuarioPorVendedor(int, int, int)
{
    OperacaoNaoDisponivel("BuscaUsuarioPorVendedor");
}

int IOperacoesGeraisServer::BuscaGerenteUsuario(int)
{
    OperacaoNaoDisponivel("BuscaGerenteUsuario");
}

int IOperacoesGeraisServer::BuscaSituacaoAprovacao(int, int, int, int, int &, int, double)
{
    // The int reference is never written and the trailing double is ignored.
    OperacaoNaoDisponivel("BuscaSituacaoAprovacao");
}

bool IOperacoesGeraisServer::PermiteAlterarPorTipoDocumento(const QString &, const QString &, bool,
                                                            bool, bool, int, bool &, QString &)
{
    // Both the bool reference and the QString reference are left as passed.
    OperacaoNaoDisponivel("PermiteAlterarPorTipoDocumento");
}

void IOperacoesGeraisServer::GravaMensagem(int, int, const QString &, const QString &)
{
    OperacaoNaoDisponivel("GravaMensagem");
}

// ---- Workshop parts and dual-taxation balances

bool IOperacoesGeraisServer::GravaPecaPendenteOS(int, int, int, int, int, int, TDBXCallback *)
{
    // The callback pointer is not invoked and no bool is produced.
    OperacaoNaoDisponivel("GravaPecaPendenteOS");
}

bool IOperacoesGeraisServer::DevolveItemOS(int, int, int, int, int, double)
{
    OperacaoNaoDisponivel("DevolveItemOS");
}

bool IOperacoesGeraisServer::ExclusaoItemOS(int, int, int, int, int)
{
    OperacaoNaoDisponivel("ExclusaoItemOS");
}

void IOperacoesGeraisServer::SubtraiQuantidadePecPecaDuasTributacoes(int, int, int, const QString &,
                                                                     const QString &, int, int, int,
                                                                     double)
{
    // This stub and SomaQuantidadePecPecaDuasTributacoes share one parameter list and differ only
    // in the name passed.
    OperacaoNaoDisponivel("SubtraiQuantidadePecPecaDuasTributacoes");
}

void IOperacoesGeraisServer::SomaQuantidadePecPecaDuasTributacoes(int, int, int, const QString &,
                                                                  const QString &, int, int, int,
                                                                  double)
{
    OperacaoNaoDisponivel("SomaQuantidadePecPecaDuasTributacoes");
}

bool IOperacoesGeraisServer::Orcamento_OperacoesNaPecPecaDuasTrib(int, int, int, int, int, int, int,
                                                                  const QString &)
{
    OperacaoNaoDisponivel("Orcamento_OperacoesNaPecPecaDuasTrib");
}

bool IOperacoesGeraisServer::VeiculoPossuiOSInternaAberta(const QString &, const QString &,
                                                          QString &)
{
    // The QString reference is left unassigned.
    OperacaoNaoDisponivel("VeiculoPossuiOSInternaAberta");
}

bool IOperacoesGeraisServer::EncerrarOSPorSolicitacaoScania()
{
    OperacaoNaoDisponivel("EncerrarOSPorSolicitacaoScania");
}

// ---- Web API log, SQL trace and e-mail

void IOperacoesGeraisServer::GravaSisLogAsync(int, int, int, int, int, int, const QString &)
{
    // All seven arguments are ignored and nothing is logged.
    OperacaoNaoDisponivel("GravaSisLogAsync");
}

void IOperacoesGeraisServer::RegistraMonitor(const QString &)
{
    OperacaoNaoDisponivel("RegistraMonitor");
}

bool IOperacoesGeraisServer::MonitorAtivo() const
{
    // The only const member here; it still just calls OperacaoNaoDisponivel and returns no bool.
    OperacaoNaoDisponivel("MonitorAtivo");
}

void IOperacoesGeraisServer::EnviaEmail(const QString &, const QString &, const QString &,
                                        const QString &, const QString &, const QString &,
                                        const QString &)
{
    // None of the seven string arguments is read, so no message is built or sent.
    OperacaoNaoDisponivel("EnviaEmail");
}

QString IOperacoesGeraisServer::RetornaLogoCorpoEmail(int, int, const QString &)
{
    // Returns QString with no return statement; the two integers and the string are ignored.
    OperacaoNaoDisponivel("RetornaLogoCorpoEmail");
}
