// The general client module's wrappers of the general server operations that
// convert on the way (dates as text, a client dataset around a data packet,
// enumerations as ordinals), supply a message callback, fill in defaults for
// a shorter overload, or add a step of their own (datamodules/udmGeral.h).
#include "datamodules/udmGeral.h"

#include "datamodules/udmGeralCallback.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/data/DBClient.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"

namespace {

// The date and the moment as the operations read them: the process's format
// settings, the time left out at midnight ("15/01/2024", "15/01/2024 10:30:00").
QString TextoData(rtl::TDateTime valor)
{
    // Turns the date into text with the process's format settings, so the text the server
    // operations receive depends on the format settings of the process that calls them.
    return rtl::DateTimeToStr(valor);
}

rtl::TDateTime DataDoTexto(const QString &texto)
{
    // Reads text back with the same process format settings, so a value only makes the round trip
    // through TextoData when both run under the same settings.
    return rtl::StrToDateTime(texto);
}

} // namespace

// Every wrapper in this module goes through here. Installed operations win over the created server
// module. When neither exists, the call throws before any argument reaches a server.
IOperacoesGeraisServer &TdmGeral::OperacoesGerais() const
{
    if (FOperacoesInstaladas)
        return *FOperacoesInstaladas;
    if (!FServidor)
        throw rtl::Exception(QStringLiteral("O módulo servidor geral não está criado."));
    return *FServidor;
}

// ---- Parts pricing, cost, promotion and stock movement

double TdmGeral::MovimentaItem(int PEmpresa, int PRevenda, int Codigo_Interno,
                               const QString &PCampo, const QString &Opcao, double Quantidade)
{
    // The shorter overload always runs the movement with UsaTransacao set to true.
    return MovimentaItem(PEmpresa, PRevenda, Codigo_Interno, PCampo, Opcao, Quantidade, true);
}

double TdmGeral::MovimentaItem(int PEmpresa, int PRevenda, int Codigo_Interno,
                               const QString &PCampo, const QString &Opcao, double Quantidade,
                               bool UsaTransacao)
{
    // Runs the movement on the module's shared connection. The overload that takes a connection
    // does the work.
    return MovimentaItem(ConexaoCompartilhada(), PEmpresa, PRevenda, Codigo_Interno, PCampo, Opcao,
                         Quantidade, UsaTransacao);
}

int TdmGeral::Desconto_Individual(int Item_Estoque, double Pct_Desconto,
                                  bool VerificarPermissaoItem, int Nro_cliente,
                                  const QString &OrigemContato)
{
    // Passes 0 as the third and sixth arguments of the full overload. The caller's arguments fill
    // the remaining positions in order.
    return Desconto_Individual(Item_Estoque, Pct_Desconto, 0, VerificarPermissaoItem, Nro_cliente,
                               0, OrigemContato);
}

int TdmGeral::ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno)
{
    // Receives the promotion price that the full overload writes. Callers of this overload never
    // see it.
    double precoPromocao = 0;
    return ItemEmPromocao(PEmpresa, PRevenda, CodigoInterno, precoPromocao);
}

int TdmGeral::ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double &PrecoPromocao)
{
    // When no date is given, the application's processing date is used. So a promotion is judged
    // on the business day, not on the clock.
    return ItemEmPromocao(PEmpresa, PRevenda, CodigoInterno, PrecoPromocao,
                          Aplicacao->DataProcessamento());
}

int TdmGeral::ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double &PrecoPromocao,
                             rtl::TDateTime PData)
{
    // The date goes over as text (see TextoData). The promotion price still comes back through the
    // reference.
    return OperacoesGerais().ItemEmPromocao(PEmpresa, PRevenda, CodigoInterno, PrecoPromocao,
                                            TextoData(PData));
}

bool TdmGeral::LancaEncerramentoItem(int PEmpresa, int PRevenda, int Codigo_Interno,
                                     rtl::TDateTime pDataInicialMovimento, bool pEncerramento)
{
    // The initial movement date is sent as text. The closing flag is passed through unchanged.
    return OperacoesGerais().LancaEncerramentoItem(PEmpresa, PRevenda, Codigo_Interno,
                                                   TextoData(pDataInicialMovimento), pEncerramento);
}

// ---- Incoming invoices and invoice taxes

int TdmGeral::RetornaCFO(int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao,
                         int Cliente, int Tributacao, QChar TipoItem, const QString &UFForaMunicipio,
                         const QString &NCM, int PIndicadorPresenca, double EndClienteEmissaoNF)
{
    // The item type character is sent as a one-character string, because the server call takes
    // text in that position.
    return OperacoesGerais().RetornaCFO(Empresa, Revenda, UF, TipoTransacao, Cliente, Tributacao,
                                        QString(TipoItem), UFForaMunicipio, NCM,
                                        PIndicadorPresenca, EndClienteEmissaoNF);
}

int TdmGeral::RetornaCodTributacao(int Empresa, int Revenda, const QString &TipoTransacao,
                                   int CodTributacao, QString &vCodBeneficioFiscal,
                                   int pCodCliente, const QString &NCM, int PIndicadorPresenca)
{
    // Calls the server's RetornaCodTributacaoBenef. vCodBeneficioFiscal is handed on as the same
    // reference the caller gave.
    return OperacoesGerais().RetornaCodTributacaoBenef(Empresa, Revenda, TipoTransacao,
                                                       CodTributacao, vCodBeneficioFiscal,
                                                       pCodCliente, NCM, PIndicadorPresenca);
}

// ---- Customer credit

int TdmGeral::VerificaCreditoCliente(int Empresa, int Revenda, int Contato, int Contador,
                                     int Nro_OS, int Cliente, int Status,
                                     const QString &Tipo_Servico_OS,
                                     rtl::TDateTime DataProcessamento, const QString &BancoDados,
                                     const QString &pParcelas)
{
    // The overload without totals calls the A variant. The date is sent as text.
    return OperacoesGerais().VerificaCreditoClienteA(Empresa, Revenda, Contato, Contador, Nro_OS,
                                                     Cliente, Status, Tipo_Servico_OS,
                                                     TextoData(DataProcessamento), BancoDados,
                                                     pParcelas);
}

int TdmGeral::VerificaCreditoCliente(int Empresa, int Revenda, int Contato, int Contador,
                                     int Nro_OS, int Cliente, int Status,
                                     const QString &Tipo_Servico_OS,
                                     rtl::TDateTime DataProcessamento, const QString &BancoDados,
                                     double &dPfTotPrazo, double &dPfTotVencido,
                                     const QString &pParcelas, bool pConsideraContatoAtual)
{
    // The overload with totals calls the B variant. It hands on the two total references and the
    // flag for considering the current contact.
    return OperacoesGerais().VerificaCreditoClienteB(
        Empresa, Revenda, Contato, Contador, Nro_OS, Cliente, Status, Tipo_Servico_OS,
        TextoData(DataProcessamento), BancoDados, dPfTotPrazo, dPfTotVencido, pParcelas,
        pConsideraContatoAtual);
}

bool TdmGeral::ValorTitulosAbertoMensal(TClientDataSet *&pDatset, int pCliente, int pGrupo)
{
    // Handed to the caller before the call: should the operation fail, the
    // dataset still belongs to this module, which frees it.
    pDatset = new TClientDataSet(this);
    // Takes the packet of the new, empty dataset. The operation receives it as a packet, not as a
    // dataset.
    DataPacket pacote = pDatset->Data();
    const bool resultado = OperacoesGerais().ValorTitulosAbertoMensal(pacote, pCliente, pGrupo);
    // The packet is moved into the dataset after the call, so whatever the operation left in it
    // becomes the dataset's data.
    pDatset->SetData(std::move(pacote));
    // Opened only when the operation returns. If it throws, the caller holds an unopened dataset.
    pDatset->Open();
    return resultado;
}

// ---- Business-day calendar

double TdmGeral::DiasUteis(int Mes, int Ano)
{
    // The message callback is lent by raw pointer. CallbackMensagemBrevik keeps ownership and must
    // outlive the call.
    return OperacoesGerais().DiasUteisA(Mes, Ano, CallbackMensagemBrevik.get());
}

double TdmGeral::DiasUteisEmpRev(int Empresa, int Revenda, int Mes, int Ano)
{
    // Same as DiasUteis(Mes, Ano), with company and dealer added, and it uses the same message
    // callback.
    return OperacoesGerais().DiasUteisEmpRev(Empresa, Revenda, Mes, Ano,
                                             CallbackMensagemBrevik.get());
}

double TdmGeral::DiasUteis(rtl::TDateTime DataIni, rtl::TDateTime DataFim)
{
    // Both ends of the range are sent as text. Only the server decides whether each end is
    // counted.
    return OperacoesGerais().DiasUteisB(TextoData(DataIni), TextoData(DataFim));
}

double TdmGeral::DiasUteis(rtl::TDateTime DataRef)
{
    // The single-date overload calls a separate server variant, C, not the range one.
    return OperacoesGerais().DiasUteisC(TextoData(DataRef));
}

int TdmGeral::NroFeriados(rtl::TDateTime DataIni, rtl::TDateTime DataFim)
{
    // Sends both dates as text and returns the server's count unchanged.
    return OperacoesGerais().NroFeriados(TextoData(DataIni), TextoData(DataFim));
}

rtl::TDateTime TdmGeral::CalculaDataValidade(int Empresa, int Revenda, int NroDias,
                                             rtl::TDateTime DataBase)
{
    // The base date goes as text and the result comes back as text. DataDoTexto parses it with the
    // process settings, so a reply in another format would not parse as meant.
    return DataDoTexto(
        OperacoesGerais().CalculaDataValidade(Empresa, Revenda, NroDias, TextoData(DataBase)));
}

// ---- Contacts, campaigns and customers

void TdmGeral::DistribuiContatos(
    const DataPacket &pClientes, const DataPacket &pcdsVenCliente, const DataPacket &pVeiculos,
    const QString &psLcOrigem, const QString &psLcChassi, const QString &pedtSelCampanha,
    const QString &plstVendedorCampanha, const QString &psLcDescricao, const QString &pDestino,
    const QString &pedtSelVendedorCampanha, const QString &pedtDescricaoContatoGerado,
    int piLcTipoRevisaoServico, int piLcTipoContato, int piLcSubTipoContato, int piLcFormaContato,
    int piLcOrigemTrafego, int piLcAno, int piLcMes, int pCampanha,
    bool pckbVerificarContatoAberto, bool pckbEncaminharUltimoUsuario,
    rtl::TDateTime pDataInicialContato, TTipoEncaminhamento TipoEncaminhamento,
    TPrioridadeEncaminhamento PrioridadeEncaminhamento, const QString &ListaDepartamentos)
{
    // The operation gets packets of its own, whatever it does with them.
    const DataPacket clientes = pClientes;
    // The vendor and vehicle packets are copied like the customer packet, so the caller's packets
    // are never the ones handed over.
    const DataPacket vendedores = pcdsVenCliente;
    const DataPacket veiculos = pVeiculos;
    // A date at or below zero is sent as empty text. Any other date is sent as date only, with no
    // time.
    const QString dataInicial =
        pDataInicialContato <= 0 ? QString() : rtl::DateToStr(pDataInicialContato);
    // The two enumerations are sent as their ordinals. Reordering TTipoEncaminhamento or
    // TPrioridadeEncaminhamento changes what the server receives. The general message callback
    // goes last.
    OperacoesGerais().DistribuiContatos(
        clientes, vendedores, veiculos, psLcOrigem, psLcChassi, pedtSelCampanha,
        plstVendedorCampanha, psLcDescricao, pDestino, pedtSelVendedorCampanha,
        pedtDescricaoContatoGerado, piLcTipoRevisaoServico, piLcTipoContato, piLcSubTipoContato,
        piLcFormaContato, piLcOrigemTrafego, piLcAno, piLcMes, pCampanha,
        pckbVerificarContatoAberto, pckbEncaminharUltimoUsuario, dataInicial,
        static_cast<int>(TipoEncaminhamento), static_cast<int>(PrioridadeEncaminhamento),
        ListaDepartamentos, CallbackMensagemGeral.get());
}

int TdmGeral::GravaContatoCampanha(int Empresa, int Revenda, int Cliente, int Campanha,
                                   int Vendedor, const QString &Descricao, const QString &Origem,
                                   int pTipoRevisaoServico, const QString &pChassi,
                                   int pTipoContato, int pSubTipoContato, int Ano_Agenda,
                                   int Mes_Agenda, int pFormaContato, int pOrigemTrafego,
                                   int pPeriodoRespostaQues, const QString &pQuestionarioResp,
                                   const QString &pDataInicialContato, int pContatoReparoPendente,
                                   int pEmpresaReparoPendente, int pRevendaReparoPendente)
{
    // The general callback is inserted as the sixth argument, between Vendedor and Descricao.
    // pDataInicialContato is already text and goes through without conversion.
    return OperacoesGerais().GravaContatoCampanha(
        Empresa, Revenda, Cliente, Campanha, Vendedor, CallbackMensagemGeral.get(), Descricao,
        Origem, pTipoRevisaoServico, pChassi, pTipoContato, pSubTipoContato, Ano_Agenda,
        Mes_Agenda, pFormaContato, pOrigemTrafego, pPeriodoRespostaQues, pQuestionarioResp,
        pDataInicialContato, pContatoReparoPendente, pEmpresaReparoPendente,
        pRevendaReparoPendente);
}

void TdmGeral::GravaContatoPosVenda(int Empresa, int Revenda, int Cliente, int Contato,
                                    int Usuario, const QString &Tipo, const QString &Banco,
                                    const QString &TipoServicoOS, const QString &TipoVeiculo,
                                    const QString &pChassi)
{
    // Records the after-sales contact on the shared connection through the overload that takes a
    // connection.
    GravaContatoPosVenda(ConexaoCompartilhada(), Empresa, Revenda, Cliente, Contato, Usuario, Tipo,
                         Banco, TipoServicoOS, TipoVeiculo, pChassi);
}

void TdmGeral::FechaContatoPosVenda(int Empresa, int Revenda, int Contato, const QString &Banco,
                                    int TipoPesquisa)
{
    // Closes the contact on the shared connection through the overload that takes a connection.
    FechaContatoPosVenda(ConexaoCompartilhada(), Empresa, Revenda, Contato, Banco, TipoPesquisa);
}

void TdmGeral::AtualizaParametros(int &pClienteOSGarantiaFabrica, int &iDiasLembrar,
                                  int &iDiasPreAgendado, int &iDiasToleranciaPre,
                                  int &iDiasToleranciaLem, bool &pBuscarDados,
                                  rtl::TDateTime &pDataLembrar, rtl::TDateTime &pDataPreAgendado,
                                  rtl::TDateTime &pDataToleranciaPre,
                                  rtl::TDateTime &pDataToleranciaLem)
{
    // The four dates are in/out values. Each is turned into text so the operation can read it and
    // replace it.
    QString dataLembrar = TextoData(pDataLembrar);
    QString dataPreAgendado = TextoData(pDataPreAgendado);
    QString dataToleranciaPre = TextoData(pDataToleranciaPre);
    QString dataToleranciaLem = TextoData(pDataToleranciaLem);
    // The integer and flag references go straight through. Only the four date texts need
    // converting back afterwards.
    OperacoesGerais().AtualizaParametros(pClienteOSGarantiaFabrica, iDiasLembrar,
                                         iDiasPreAgendado, iDiasToleranciaPre, iDiasToleranciaLem,
                                         pBuscarDados, dataLembrar, dataPreAgendado,
                                         dataToleranciaPre, dataToleranciaLem,
                                         CallbackMensagemGeral.get());
    // Each text the operation left is parsed back into the caller's date. If the operation throws,
    // none of the four dates is updated.
    pDataLembrar = DataDoTexto(dataLembrar);
    pDataPreAgendado = DataDoTexto(dataPreAgendado);
    pDataToleranciaPre = DataDoTexto(dataToleranciaPre);
    pDataToleranciaLem = DataDoTexto(dataToleranciaLem);
}

int TdmGeral::BuscaStatusLeads(int Status, rtl::TDateTime DtaContato)
{
    // The contact date goes as text. The status is passed through unchanged.
    return OperacoesGerais().BuscaStatusLeads(Status, TextoData(DtaContato));
}

// ---- Users, approvals and internal messages

void TdmGeral::AtualizaVarLogin(int pUsuario, int pEmpresa, int pRevenda, const QString &pIP,
                                QString &pRamalUsuario, QString &pModalidade, QString &pTipoMarca,
                                int &pVendedorUsuario, int &pDepartamentoUsuario,
                                int &pMecanicoUsuario)
{
    // The ramal, modality, brand and the three user codes come back through the references passed
    // on.
    OperacoesGerais().AtualizaVarLogin(pUsuario, pEmpresa, pRevenda, pIP, pRamalUsuario,
                                       pModalidade, pTipoMarca, pVendedorUsuario,
                                       pDepartamentoUsuario, pMecanicoUsuario);
    // Runs only after the login values are refreshed. If the server call throws, the skin check is
    // skipped.
    VerificaSkin();
}

// ---- Workshop parts

bool TdmGeral::GravaPecaPendenteOS(int Empresa, int Revenda, int Contato, int Nro_Solicitacao,
                                   int Nro_Lancamento, int Nro_OS)
{
    // The general message callback is lent for the duration of the call.
    return OperacoesGerais().GravaPecaPendenteOS(Empresa, Revenda, Contato, Nro_Solicitacao,
                                                 Nro_Lancamento, Nro_OS,
                                                 CallbackMensagemGeral.get());
}

// ---- SQL trace

bool TdmGeral::MonitorAtivo()
{
    // Asks the server whether its SQL trace is on.
    return OperacoesGerais().MonitorAtivo();
}
