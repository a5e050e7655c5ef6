/*
 * Declares the sales service's interface and the tree of data it exchanges. FIHeader goes with
 * every call. FIResult holds message and statusCode, and three classes extend it:
 * StatusVendaResult with a sale status, VendasAbertasResult with open sales as VeiculoOut items,
 * and FechamentoVendaResult with complete sales as VendaCompletaOut trees. The Out classes nest
 * from VendaCompletaOut down through the forms, spouse, references and addresses. The In classes
 * are what iniciaVenda sends; apart from EnderecoIn and VeiculoIn, they copy their Out
 * counterparts field for field. Field macros give each member its element and flags, and the
 * Array_Of_ aliases name the list types.
 */
#pragma once
// Binding of the finance-and-insurance provider's sales service: the
// interface VendaPortType, which carries the life of a vehicle sale's
// financing between this system and the provider (start a sale with the
// vehicle and the buyer's registration form, list the sales in progress,
// close a sale and read back the financed sale, confirm or reopen it, bill or
// cancel the order), and its remotable types. Nothing in this program calls
// the service; a caller obtains the interface from GetVendaPortType.
// RegistraFiVenda registers the interface and every type (see
// server/ServicosSoap.h for when).
//
// Document style: each call is one element named after the operation that
// holds the parameters, the header first; the result is the answer's
// "return" element. The SOAP action is "urn:" followed by the operation's
// name. Types live in four namespaces (header, result, input and output, all
// settings) and name their child elements in their own namespace. Every
// field is optional and nillable except `statusCode`, which is never nil.
//
// The header's `dmsKey` and `key` are access keys: the calls only go to an
// https address, and nothing in the SOAP layer writes a request to any log.
// Amounts, rates and dates travel as the provider's texts.
#include "platform/net/SoapRegistro.h"

#include <QString>

#include <memory>

namespace FiVenda {

// These flags are shared by every field except statusCode. Opcional lets the element be absent,
// and Anulavel lets it be present as nil. A new field that must never be nil takes Opcional alone,
// as statusCode does.
inline constexpr unsigned kCampo = soap::Opcional | soap::Anulavel;

// Sent as the first parameter of every operation, under the element name "header". FiStatus
// declares an identical FIHeader in its own namespace, so a header built for one binding is a
// different C++ type from the other's.
class FIHeader : public soap::TRemotable
{
public:
    // idLoja travels beside the two access keys in the same header element.
    SOAP_TEXTO(dmsKey, kCampo)
    SOAP_TEXTO(idLoja, kCampo)
    SOAP_TEXTO(key, kCampo)
};

// Base of every answer class. Each operation's result is either this class or one of its three
// subclasses below.
class FIResult : public soap::TRemotable
{
public:
    // The C++ member is message_, while the element stays "message". SOAP_TEXTO_COMO takes the
    // element name separately from the member name, so code reading the provider's text uses
    // message_.
    SOAP_TEXTO_COMO(message_, "message", kCampo)
    SOAP_INTEIRO(statusCode, soap::Opcional)
};

// Answer of statusVenda, decoded into this class rather than FIResult. It holds the inherited
// message and statusCode plus statusVenda.
class StatusVendaResult : public FIResult
{
public:
    // Unlike the inherited statusCode, this integer may arrive nil.
    SOAP_INTEIRO(statusVenda, kCampo)
};

// One item of the sales in progress. propostaId and numeroPropostaDMS arrive as texts here, while
// VendaCompletaOut carries codigoProposta and codigoPropostaDMS as integers and reabrirVenda takes
// propostaID as an integer. Matching them needs a conversion.
class VeiculoOut : public soap::TRemotable
{
public:
    SOAP_TEXTO(chassi, kCampo)
    SOAP_TEXTO(cpfVendedor, kCampo)
    SOAP_TEXTO(dataInicioVenda, kCampo)
    SOAP_TEXTO(numeroPropostaDMS, kCampo)
    SOAP_TEXTO(propostaId, kCampo)
};

// Answer of vendasEmAndamento. Its vendas list holds VeiculoOut items, registered as
// Array_Of_VeiculoOut.
class VendasAbertasResult : public FIResult
{
public:
    SOAP_LISTA(VeiculoOut, vendas, kCampo)
};

// Address as the provider returns it. Unlike EnderecoIn it has atual, municipio, tipo and uf, and
// it lacks cidade and rua, so an address read back cannot be copied field for field into one that
// is sent.
class EnderecoOut : public soap::TRemotable
{
public:
    SOAP_TEXTO(atual, kCampo)
    SOAP_TEXTO(bairro, kCampo)
    SOAP_TEXTO(cep, kCampo)
    SOAP_TEXTO(complemento, kCampo)
    SOAP_TEXTO(logradouro, kCampo)
    SOAP_TEXTO(municipio, kCampo)
    SOAP_TEXTO(numero, kCampo)
    SOAP_TEXTO(tipo, kCampo)
    SOAP_TEXTO(uf, kCampo)
};

// Spouse data, reached through FichaCadastralPFOut.conjuge. Its enderecoComercial is a nested
// EnderecoOut. nacionalidade and the years and months of service are integers, while renda is
// text.
class ConjugeOut : public soap::TRemotable
{
public:
    SOAP_TEXTO(cpf, kCampo)
    SOAP_TEXTO(dataNascimento, kCampo)
    SOAP_TEXTO(empresaCNPJ, kCampo)
    SOAP_TEXTO(empresaNome, kCampo)
    SOAP_TEXTO(empresaTelefone, kCampo)
    SOAP_OBJETO(EnderecoOut, enderecoComercial, kCampo)
    SOAP_INTEIRO(nacionalidade, kCampo)
    SOAP_TEXTO(naturalidadeMunicipio, kCampo)
    SOAP_TEXTO(naturalidadeUF, kCampo)
    SOAP_TEXTO(nome, kCampo)
    SOAP_TEXTO(ocupacao, kCampo)
    SOAP_TEXTO(renda, kCampo)
    SOAP_TEXTO(rg, kCampo)
    SOAP_TEXTO(rgDataEmissao, kCampo)
    SOAP_TEXTO(rgOrgaoEmissor, kCampo)
    SOAP_TEXTO(rgOrgaoEmissorUF, kCampo)
    SOAP_INTEIRO(tempoServicoAnos, kCampo)
    SOAP_INTEIRO(tempoServicoMeses, kCampo)
};

// Bank reference. The client-since date is split into an integer year and an integer month, while
// limiteChequeEspecial stays text like every other amount.
class ReferenciaBancariaOut : public soap::TRemotable
{
public:
    SOAP_TEXTO(agencia, kCampo)
    SOAP_TEXTO(banco, kCampo)
    SOAP_INTEIRO(clienteDesdeAno, kCampo)
    SOAP_INTEIRO(clienteDesdeMes, kCampo)
    SOAP_TEXTO(contatoAgencia, kCampo)
    SOAP_TEXTO(limiteChequeEspecial, kCampo)
    SOAP_TEXTO(numeroConta, kCampo)
    SOAP_TEXTO(telefoneAgencia, kCampo)
    SOAP_TEXTO(tipoConta, kCampo)
};

class ReferenciaPessoalOut : public soap::TRemotable
{
public:
    SOAP_TEXTO(nome, kCampo)
    SOAP_TEXTO(ramal, kCampo)
    SOAP_TEXTO(telefone, kCampo)
    SOAP_TEXTO(tipoRelacao, kCampo)
};

// An individual's registration form as read back, reached through VendaCompletaOut.fichaPF. It
// holds a spouse object and three lists: addresses, bank references and personal references. Only
// estadoCivil, grauInstrucao, nacionalidade, quantidadeDependentes and tipoTelefonePrincipal are
// integers.
class FichaCadastralPFOut : public soap::TRemotable
{
public:
    SOAP_TEXTO(CNH, kCampo)
    SOAP_OBJETO(ConjugeOut, conjuge, kCampo)
    SOAP_TEXTO(cpf, kCampo)
    SOAP_TEXTO(dataEmissaoCNH, kCampo)
    SOAP_TEXTO(dataNascimento, kCampo)
    SOAP_TEXTO(email, kCampo)
    SOAP_LISTA(EnderecoOut, enderecos, kCampo)
    SOAP_INTEIRO(estadoCivil, kCampo)
    SOAP_TEXTO(fax, kCampo)
    SOAP_INTEIRO(grauInstrucao, kCampo)
    SOAP_INTEIRO(nacionalidade, kCampo)
    SOAP_TEXTO(naturalidadeMunicipio, kCampo)
    SOAP_TEXTO(naturalidadeUF, kCampo)
    SOAP_TEXTO(nome, kCampo)
    SOAP_TEXTO(nomeMae, kCampo)
    SOAP_TEXTO(nomePai, kCampo)
    SOAP_TEXTO(observacao, kCampo)
    SOAP_INTEIRO(quantidadeDependentes, kCampo)
    SOAP_LISTA(ReferenciaBancariaOut, referenciasBancarias, kCampo)
    SOAP_LISTA(ReferenciaPessoalOut, referenciasPessoais, kCampo)
    SOAP_TEXTO(rg, kCampo)
    SOAP_TEXTO(rgDataEmissao, kCampo)
    SOAP_TEXTO(rgOrgaoEmissor, kCampo)
    SOAP_TEXTO(rgOrgaoEmissorUF, kCampo)
    SOAP_TEXTO(sexo, kCampo)
    SOAP_TEXTO(telefoneCelular, kCampo)
    SOAP_TEXTO(telefoneResidencial, kCampo)
    SOAP_INTEIRO(tipoTelefonePrincipal, kCampo)
};

// Supplier entry, the element of FichaCadastralPJOut.fornecedores.
class FornecedorOut : public soap::TRemotable
{
public:
    SOAP_TEXTO(contato, kCampo)
    SOAP_TEXTO(nome, kCampo)
    SOAP_TEXTO(ramal, kCampo)
    SOAP_TEXTO(telefone, kCampo)
};

// A company's registration form, reached through VendaCompletaOut.fichaPJ. Unlike the individual's
// form, it has a single endereco object rather than a list, plus lists of suppliers and bank
// references.
class FichaCadastralPJOut : public soap::TRemotable
{
public:
    SOAP_TEXTO(capitalSocial, kCampo)
    SOAP_TEXTO(cnpj, kCampo)
    SOAP_TEXTO(dataFundacao, kCampo)
    SOAP_TEXTO(email, kCampo)
    SOAP_OBJETO(EnderecoOut, endereco, kCampo)
    SOAP_INTEIRO(formaConstituicao, kCampo)
    SOAP_LISTA(FornecedorOut, fornecedores, kCampo)
    SOAP_TEXTO(nomeContador, kCampo)
    SOAP_TEXTO(observacao, kCampo)
    SOAP_INTEIRO(origemCapital, kCampo)
    SOAP_INTEIRO(quantidadeEmpregados, kCampo)
    SOAP_TEXTO(ramoAtividade, kCampo)
    SOAP_TEXTO(razaoSocial, kCampo)
    SOAP_LISTA(ReferenciaBancariaOut, referenciasBancarias, kCampo)
    SOAP_TEXTO(registroJuntaComercial, kCampo)
    SOAP_TEXTO(telefone, kCampo)
    SOAP_TEXTO(telefoneContador, kCampo)
};

// Credit proposal held in VendaCompletaOut.ultimaPropostaCredito. Counters and codes such as
// codigo, numeroParcelas, status and tipoFinanciamento are integers. Rates, percentages, fees,
// amounts and dates are texts, so any arithmetic on them starts by parsing the provider's text.
class PropostaCreditoOut : public soap::TRemotable
{
public:
    SOAP_INTEIRO(calco, kCampo)
    SOAP_INTEIRO(codigo, kCampo)
    SOAP_TEXTO(codigoBanco, kCampo)
    SOAP_TEXTO(codigoPlano, kCampo)
    SOAP_TEXTO(coeficiente, kCampo)
    SOAP_TEXTO(dataEnvio, kCampo)
    SOAP_TEXTO(dataPagamento, kCampo)
    SOAP_TEXTO(dataPrevisaoPagamento, kCampo)
    SOAP_TEXTO(dataRetorno, kCampo)
    SOAP_TEXTO(velquorCodigoParcela, kCampo)
    SOAP_TEXTO(velquorCodigoPlano, kCampo)
    SOAP_INTEIRO(fator, kCampo)
    SOAP_TEXTO(megaData, kCampo)
    SOAP_INTEIRO(numeroParcelas, kCampo)
    SOAP_TEXTO(observacao, kCampo)
    SOAP_TEXTO(percentualComissaoCalco, kCampo)
    SOAP_TEXTO(percentualComissaoFator, kCampo)
    SOAP_TEXTO(plus, kCampo)
    SOAP_INTEIRO(status, kCampo)
    SOAP_TEXTO(tab, kCampo)
    SOAP_TEXTO(tacRetorno, kCampo)
    SOAP_TEXTO(tacVenda, kCampo)
    SOAP_TEXTO(taxaMes, kCampo)
    SOAP_TEXTO(taxaRegistroCartorio, kCampo)
    SOAP_INTEIRO(tipoFinanciamento, kCampo)
    SOAP_TEXTO(valorBonusFixo, kCampo)
    SOAP_TEXTO(valorEntrada, kCampo)
    SOAP_TEXTO(valorFinanciado, kCampo)
    SOAP_TEXTO(valorReceberBanco, kCampo)
};

// Add-on item of a sale. cortesia and embutidoFinanciamento are texts, not booleans, and only
// quantidade and tipo are integers.
class ItemAgregadoOut : public soap::TRemotable
{
public:
    SOAP_TEXTO(codigo, kCampo)
    SOAP_TEXTO(codigoFornecedor, kCampo)
    SOAP_TEXTO(cortesia, kCampo)
    SOAP_TEXTO(descricao, kCampo)
    SOAP_TEXTO(embutidoFinanciamento, kCampo)
    SOAP_INTEIRO(quantidade, kCampo)
    SOAP_INTEIRO(tipo, kCampo)
    SOAP_TEXTO(valorRepasse, kCampo)
    SOAP_TEXTO(valorUnitario, kCampo)
};

// Revenue entry of a sale. tipo is its only integer, and the withholding amounts and dates are
// texts.
class ReceitaFinanceiraOut : public soap::TRemotable
{
public:
    SOAP_TEXTO(dataPrevisaoRecebimento, kCampo)
    SOAP_TEXTO(dataRecebimento, kCampo)
    SOAP_INTEIRO(tipo, kCampo)
    SOAP_TEXTO(valor, kCampo)
    SOAP_TEXTO(valorDescontosGerais, kCampo)
    SOAP_TEXTO(valorRetencaoCSSL, kCampo)
    SOAP_TEXTO(valorRetencaoIR, kCampo)
    SOAP_TEXTO(valorRetencaoPISCOFINS, kCampo)
};

// Incidence entry of a sale. Every field is text, including brinde and embutidoFinanciamento.
class SisDiaIncidenciaOut : public soap::TRemotable
{
public:
    SOAP_TEXTO(brinde, kCampo)
    SOAP_TEXTO(embutidoFinanciamento, kCampo)
    SOAP_TEXTO(incidencia, kCampo)
    SOAP_TEXTO(tipoRetorno, kCampo)
    SOAP_TEXTO(valorRepasse, kCampo)
    SOAP_TEXTO(valorVenda, kCampo)
};

// One complete sale: the element of FechamentoVendaResult.vendas and the root of the deepest tree.
// It runs from the sale to the forms, the spouse and the addresses, and adds the incidence, add-on
// and revenue lists and the last credit proposal. fichaPF and fichaPJ are separate fields, and
// either may be absent or nil.
class VendaCompletaOut : public soap::TRemotable
{
public:
    // The manufacturing and model years are integers, while the vehicle's value and the invoice
    // amounts further down are texts.
    SOAP_INTEIRO(anoFabricacao, kCampo)
    SOAP_INTEIRO(anoModelo, kCampo)
    SOAP_TEXTO(chassi, kCampo)
    SOAP_TEXTO(codigoCor, kCampo)
    SOAP_TEXTO(codigoLojaDMS, kCampo)
    SOAP_TEXTO(codigoModelo, kCampo)
    SOAP_INTEIRO(codigoProposta, kCampo)
    SOAP_INTEIRO(codigoPropostaDMS, kCampo)
    SOAP_TEXTO(cpfCNPJ, kCampo)
    SOAP_TEXTO(cpfVendedor, kCampo)
    SOAP_TEXTO(dataAutorizacaoFaturamento, kCampo)
    SOAP_TEXTO(dataCancelamento, kCampo)
    SOAP_TEXTO(dataFechamento, kCampo)
    SOAP_TEXTO(dataNotaVendaDMS, kCampo)
    SOAP_TEXTO(dataVenda, kCampo)
    SOAP_TEXTO(descricaoCor, kCampo)
    SOAP_TEXTO(descricaoModelo, kCampo)
    SOAP_OBJETO(FichaCadastralPFOut, fichaPF, kCampo)
    SOAP_OBJETO(FichaCadastralPJOut, fichaPJ, kCampo)
    SOAP_INTEIRO(fonteFinanciamento, kCampo)
    SOAP_LISTA(SisDiaIncidenciaOut, incidencias, kCampo)
    SOAP_LISTA(ItemAgregadoOut, itensAgregados, kCampo)
    SOAP_TEXTO(nomeCliente, kCampo)
    SOAP_TEXTO(observacao, kCampo)
    SOAP_INTEIRO(origemVeiculo, kCampo)
    SOAP_TEXTO(pacoteBasico, kCampo)
    SOAP_TEXTO(pacoteOpcionais, kCampo)
    SOAP_TEXTO(placa, kCampo)
    SOAP_INTEIRO(quantidadePortas, kCampo)
    SOAP_LISTA(ReceitaFinanceiraOut, receitasFinanceiras, kCampo)
    SOAP_TEXTO(telefoneCliente, kCampo)
    SOAP_TEXTO(tipoPessoa, kCampo)
    SOAP_TEXTO(tipoVeiculo, kCampo)
    SOAP_OBJETO(PropostaCreditoOut, ultimaPropostaCredito, kCampo)
    SOAP_TEXTO(valorEntradaEspecie, kCampo)
    SOAP_TEXTO(valorEntradaVU, kCampo)
    SOAP_TEXTO(valorNotaFiscal, kCampo)
    SOAP_TEXTO(valorTroco, kCampo)
    SOAP_TEXTO(valorVeiculo, kCampo)
};

// Answer of fechaVenda. vendas is a list of VendaCompletaOut rather than a single sale.
class FechamentoVendaResult : public FIResult
{
public:
    SOAP_LISTA(VendaCompletaOut, vendas, kCampo)
};

// The vehicle sent to iniciaVenda. Besides fields it shares with VendaCompletaOut, it carries
// codigoFIPE, combustivel, renavam and numeroPropostaDMS, and it has tipo where VendaCompletaOut
// has tipoVeiculo.
class VeiculoIn : public soap::TRemotable
{
public:
    SOAP_INTEIRO(anoFabricacao, kCampo)
    SOAP_INTEIRO(anoModelo, kCampo)
    SOAP_TEXTO(chassi, kCampo)
    SOAP_TEXTO(codigoCor, kCampo)
    SOAP_TEXTO(codigoFIPE, kCampo)
    SOAP_TEXTO(codigoModelo, kCampo)
    SOAP_TEXTO(combustivel, kCampo)
    SOAP_TEXTO(cpfVendedor, kCampo)
    SOAP_TEXTO(descricaoCor, kCampo)
    SOAP_TEXTO(descricaoModelo, kCampo)
    SOAP_TEXTO(numeroPropostaDMS, kCampo)
    SOAP_INTEIRO(origemVeiculo, kCampo)
    SOAP_TEXTO(pacoteBasico, kCampo)
    SOAP_TEXTO(pacoteOpcionais, kCampo)
    SOAP_TEXTO(placa, kCampo)
    SOAP_INTEIRO(quantidadePortas, kCampo)
    SOAP_TEXTO(renavam, kCampo)
    SOAP_TEXTO(tipo, kCampo)
    SOAP_TEXTO(valorVeiculo, kCampo)
};

// Address sent inside the In forms. Its fields differ from EnderecoOut's as noted there.
class EnderecoIn : public soap::TRemotable
{
public:
    SOAP_TEXTO(bairro, kCampo)
    SOAP_TEXTO(cep, kCampo)
    SOAP_TEXTO(cidade, kCampo)
    SOAP_TEXTO(complemento, kCampo)
    SOAP_TEXTO(logradouro, kCampo)
    SOAP_TEXTO(numero, kCampo)
    SOAP_TEXTO(rua, kCampo)
};

// Same fields as ConjugeOut, with the commercial address as an EnderecoIn.
class ConjugeIn : public soap::TRemotable
{
public:
    SOAP_TEXTO(cpf, kCampo)
    SOAP_TEXTO(dataNascimento, kCampo)
    SOAP_TEXTO(empresaCNPJ, kCampo)
    SOAP_TEXTO(empresaNome, kCampo)
    SOAP_TEXTO(empresaTelefone, kCampo)
    SOAP_OBJETO(EnderecoIn, enderecoComercial, kCampo)
    SOAP_INTEIRO(nacionalidade, kCampo)
    SOAP_TEXTO(naturalidadeMunicipio, kCampo)
    SOAP_TEXTO(naturalidadeUF, kCampo)
    SOAP_TEXTO(nome, kCampo)
    SOAP_TEXTO(ocupacao, kCampo)
    SOAP_TEXTO(renda, kCampo)
    SOAP_TEXTO(rg, kCampo)
    SOAP_TEXTO(rgDataEmissao, kCampo)
    SOAP_TEXTO(rgOrgaoEmissor, kCampo)
    SOAP_TEXTO(rgOrgaoEmissorUF, kCampo)
    SOAP_INTEIRO(tempoServicoAnos, kCampo)
    SOAP_INTEIRO(tempoServicoMeses, kCampo)
};

// Same fields as ReferenciaBancariaOut.
class ReferenciaBancariaIn : public soap::TRemotable
{
public:
    SOAP_TEXTO(agencia, kCampo)
    SOAP_TEXTO(banco, kCampo)
    SOAP_INTEIRO(clienteDesdeAno, kCampo)
    SOAP_INTEIRO(clienteDesdeMes, kCampo)
    SOAP_TEXTO(contatoAgencia, kCampo)
    SOAP_TEXTO(limiteChequeEspecial, kCampo)
    SOAP_TEXTO(numeroConta, kCampo)
    SOAP_TEXTO(telefoneAgencia, kCampo)
    SOAP_TEXTO(tipoConta, kCampo)
};

// Same fields as ReferenciaPessoalOut.
class ReferenciaPessoalIn : public soap::TRemotable
{
public:
    SOAP_TEXTO(nome, kCampo)
    SOAP_TEXTO(ramal, kCampo)
    SOAP_TEXTO(telefone, kCampo)
    SOAP_TEXTO(tipoRelacao, kCampo)
};

// Same fields as FichaCadastralPFOut, with each nested type swapped for its In form. iniciaVenda
// sends it as fichaPF.
class FichaCadastralPFIn : public soap::TRemotable
{
public:
    SOAP_TEXTO(CNH, kCampo)
    SOAP_OBJETO(ConjugeIn, conjuge, kCampo)
    SOAP_TEXTO(cpf, kCampo)
    SOAP_TEXTO(dataEmissaoCNH, kCampo)
    SOAP_TEXTO(dataNascimento, kCampo)
    SOAP_TEXTO(email, kCampo)
    SOAP_LISTA(EnderecoIn, enderecos, kCampo)
    SOAP_INTEIRO(estadoCivil, kCampo)
    SOAP_TEXTO(fax, kCampo)
    SOAP_INTEIRO(grauInstrucao, kCampo)
    SOAP_INTEIRO(nacionalidade, kCampo)
    SOAP_TEXTO(naturalidadeMunicipio, kCampo)
    SOAP_TEXTO(naturalidadeUF, kCampo)
    SOAP_TEXTO(nome, kCampo)
    SOAP_TEXTO(nomeMae, kCampo)
    SOAP_TEXTO(nomePai, kCampo)
    SOAP_TEXTO(observacao, kCampo)
    SOAP_INTEIRO(quantidadeDependentes, kCampo)
    SOAP_LISTA(ReferenciaBancariaIn, referenciasBancarias, kCampo)
    SOAP_LISTA(ReferenciaPessoalIn, referenciasPessoais, kCampo)
    SOAP_TEXTO(rg, kCampo)
    SOAP_TEXTO(rgDataEmissao, kCampo)
    SOAP_TEXTO(rgOrgaoEmissor, kCampo)
    SOAP_TEXTO(rgOrgaoEmissorUF, kCampo)
    SOAP_TEXTO(sexo, kCampo)
    SOAP_TEXTO(telefoneCelular, kCampo)
    SOAP_TEXTO(telefoneResidencial, kCampo)
    SOAP_INTEIRO(tipoTelefonePrincipal, kCampo)
};

// Same fields as FornecedorOut.
class FornecedorIn : public soap::TRemotable
{
public:
    SOAP_TEXTO(contato, kCampo)
    SOAP_TEXTO(nome, kCampo)
    SOAP_TEXTO(ramal, kCampo)
    SOAP_TEXTO(telefone, kCampo)
};

// Same fields as FichaCadastralPJOut, with each nested type swapped for its In form. iniciaVenda
// sends it as fichaPJ.
class FichaCadastralPJIn : public soap::TRemotable
{
public:
    SOAP_TEXTO(capitalSocial, kCampo)
    SOAP_TEXTO(cnpj, kCampo)
    SOAP_TEXTO(dataFundacao, kCampo)
    SOAP_TEXTO(email, kCampo)
    SOAP_OBJETO(EnderecoIn, endereco, kCampo)
    SOAP_INTEIRO(formaConstituicao, kCampo)
    SOAP_LISTA(FornecedorIn, fornecedores, kCampo)
    SOAP_TEXTO(nomeContador, kCampo)
    SOAP_TEXTO(observacao, kCampo)
    SOAP_INTEIRO(origemCapital, kCampo)
    SOAP_INTEIRO(quantidadeEmpregados, kCampo)
    SOAP_TEXTO(ramoAtividade, kCampo)
    SOAP_TEXTO(razaoSocial, kCampo)
    SOAP_LISTA(ReferenciaBancariaIn, referenciasBancarias, kCampo)
    SOAP_TEXTO(registroJuntaComercial, kCampo)
    SOAP_TEXTO(telefone, kCampo)
    SOAP_TEXTO(telefoneContador, kCampo)
};
using Array_Of_VeiculoOut = soap::TLista<VeiculoOut>;
using Array_Of_VendaCompletaOut = soap::TLista<VendaCompletaOut>;
using Array_Of_EnderecoOut = soap::TLista<EnderecoOut>;
using Array_Of_ReferenciaBancariaOut = soap::TLista<ReferenciaBancariaOut>;
using Array_Of_ReferenciaPessoalOut = soap::TLista<ReferenciaPessoalOut>;
using Array_Of_FornecedorOut = soap::TLista<FornecedorOut>;
using Array_Of_ItemAgregadoOut = soap::TLista<ItemAgregadoOut>;
using Array_Of_ReceitaFinanceiraOut = soap::TLista<ReceitaFinanceiraOut>;
using Array_Of_SisDiaIncidenciaOut = soap::TLista<SisDiaIncidenciaOut>;
using Array_Of_EnderecoIn = soap::TLista<EnderecoIn>;
using Array_Of_ReferenciaBancariaIn = soap::TLista<ReferenciaBancariaIn>;
using Array_Of_ReferenciaPessoalIn = soap::TLista<ReferenciaPessoalIn>;
using Array_Of_FornecedorIn = soap::TLista<FornecedorIn>;

// A null object parameter travels as nil. A null result: the answer had no
// "return" element, or a nil one.
class VendaPortType
{
public:
    // Virtual, so that the proxy GetVendaPortType returns as a unique_ptr of this base is
    // destroyed through the base.
    virtual ~VendaPortType() = default;
    // Identifies the sale by propostaID. The other single-sale operations use numeroPedidoDMS.
    virtual std::unique_ptr<FIResult> reabrirVenda(const FIHeader *header, qint32 propostaID) = 0;
    // numeroNotaFiscal is an integer, and the billing date is a text in the provider's format.
    virtual std::unique_ptr<FIResult> faturaPedido(const FIHeader *header, qint32 numeroPedidoDMS,
                                                   qint32 numeroNotaFiscal, const QString &dataFaturamento) = 0;
    // Answers with StatusVendaResult, whose statusVenda sits beside the call's own statusCode.
    virtual std::unique_ptr<StatusVendaResult> statusVenda(const FIHeader *header, qint32 numeroPedidoDMS) = 0;
    // Answers with FechamentoVendaResult, whose list holds the complete sales.
    virtual std::unique_ptr<FechamentoVendaResult> fechaVenda(const FIHeader *header, qint32 numeroPedidoDMS) = 0;
    // Carries both sale keys, propostaID and numeroPedidoDMS, along with the chassis and a status
    // with its message. Arguments are sent in this order.
    virtual std::unique_ptr<FIResult> fechaVendaConfirma(const FIHeader *header, qint32 status,
                                                         const QString &mensagem, qint32 propostaID,
                                                         qint32 numeroPedidoDMS, const QString &chassi) = 0;
    // Shares its signature with cancelaVenda; the two differ only in the operation name sent.
    virtual std::unique_ptr<FIResult> cancelaPedido(const FIHeader *header, qint32 numeroPedidoDMS) = 0;
    // The header plus three object pointers sent in this order. Each pointer may be null.
    virtual std::unique_ptr<FIResult> iniciaVenda(const FIHeader *header, const VeiculoIn *veiculo,
                                                  const FichaCadastralPFIn *fichaPF,
                                                  const FichaCadastralPJIn *fichaPJ) = 0;
    // The only operation that takes no sale key; its answer lists the open sales.
    virtual std::unique_ptr<VendasAbertasResult> vendasEmAndamento(const FIHeader *header) = 0;
    virtual std::unique_ptr<FIResult> cancelaVenda(const FIHeader *header, qint32 numeroPedidoDMS) = 0;
    // Takes the same pair of numbers that faturaPedido sends, without the date.
    virtual std::unique_ptr<FIResult> cancelaFaturamento(const FIHeader *header, qint32 numeroPedidoDMS,
                                                         qint32 numeroNotaFiscal) = 0;
};

// The service at `Endereco` (empty: the address setting, ConfiguracaoServicosSoap.h).
std::unique_ptr<VendaPortType> GetVendaPortType(const QString &Endereco = QString());

// Registers the interface, every class and every list type of this header in the shared SOAP
// registry.
void RegistraFiVenda();

} // namespace FiVenda
