/*
 * Implements VendaPortType as a proxy over one SOAP invoker, and registers the binding. Each
 * interface method packs its arguments into an ordered parameter list: the header first, the rest
 * in the method's argument order. It hands that list and the operation's name to Chama, whose
 * template argument names the result class the answer is decoded into. GetVendaPortType chooses
 * the address. RegistraFiVenda describes the ten operations and their text and object parameters,
 * then registers all 26 remotable classes and all 13 list types in the shared registry.
 */
#include "server/FiVenda.h"

#include "platform/net/SoapInvocador.h"
#include "server/FiRegistro.h"
#include "server/ConfiguracaoServicosSoap.h"

namespace FiVenda {

namespace {

const QString kInterface = QStringLiteral("VendaPortType");

using P = soap::TParametroSoap;

// Holds one invoker bound to one address. Every method is a single round trip that builds its
// parameters fresh on each call and keeps no state between calls.
class TVendaPortTypeProxy : public VendaPortType
{
public:
    explicit TVendaPortTypeProxy(const QString &endereco) : FInvocador(kInterface, endereco)
    {
        FInvocador.ExigeHttps = true;  // the header carries the access keys
    }

    std::unique_ptr<FIResult> reabrirVenda(const FIHeader *header, qint32 propostaID) override
    {
        // reabrirVenda identifies the sale by propostaID. All other single-sale operations here
        // send numeroPedidoDMS instead.
        return Chama<FIResult>("reabrirVenda", {Cabecalho(header), {QStringLiteral("propostaID"), propostaID}});
    }
    std::unique_ptr<FIResult> faturaPedido(const FIHeader *header, qint32 numeroPedidoDMS, qint32 numeroNotaFiscal,
                                           const QString &dataFaturamento) override
    {
        // The parameters go in this list's order: header, numeroPedidoDMS, numeroNotaFiscal,
        // dataFaturamento. Only dataFaturamento gets a parameter entry in RegistraFiVenda.
        return Chama<FIResult>("faturaPedido", {Cabecalho(header), Pedido(numeroPedidoDMS),
                                                {QStringLiteral("numeroNotaFiscal"), numeroNotaFiscal},
                                                {QStringLiteral("dataFaturamento"), dataFaturamento}});
    }
    std::unique_ptr<StatusVendaResult> statusVenda(const FIHeader *header, qint32 numeroPedidoDMS) override
    {
        // statusVenda and fechaVenda differ from the FIResult calls only in their template
        // argument. It selects StatusVendaResult or FechamentoVendaResult, each registered in the
        // result namespace.
        return Chama<StatusVendaResult>("statusVenda", {Cabecalho(header), Pedido(numeroPedidoDMS)});
    }
    std::unique_ptr<FechamentoVendaResult> fechaVenda(const FIHeader *header, qint32 numeroPedidoDMS) override
    {
        return Chama<FechamentoVendaResult>("fechaVenda", {Cabecalho(header), Pedido(numeroPedidoDMS)});
    }
    std::unique_ptr<FIResult> fechaVendaConfirma(const FIHeader *header, qint32 status, const QString &mensagem,
                                                 qint32 propostaID, qint32 numeroPedidoDMS,
                                                 const QString &chassi) override
    {
        // The order matches the interface's argument order: status, mensagem, propostaID,
        // numeroPedidoDMS, chassi. Swapping two same-typed entries here would still compile but
        // would send the values under the other element names.
        return Chama<FIResult>("fechaVendaConfirma",
                               {Cabecalho(header), {QStringLiteral("status"), status},
                                {QStringLiteral("mensagem"), mensagem}, {QStringLiteral("propostaID"), propostaID},
                                Pedido(numeroPedidoDMS), {QStringLiteral("chassi"), chassi}});
    }
    std::unique_ptr<FIResult> cancelaPedido(const FIHeader *header, qint32 numeroPedidoDMS) override
    {
        return Chama<FIResult>("cancelaPedido", {Cabecalho(header), Pedido(numeroPedidoDMS)});
    }
    std::unique_ptr<FIResult> iniciaVenda(const FIHeader *header, const VeiculoIn *veiculo,
                                          const FichaCadastralPFIn *fichaPF,
                                          const FichaCadastralPJIn *fichaPJ) override
    {
        // All three object parameters are always listed, in this order, whether or not a pointer
        // is null. A null pointer goes through Objeto unchanged.
        return Chama<FIResult>("iniciaVenda",
                               {Cabecalho(header), {QStringLiteral("veiculo"), Objeto(veiculo)},
                                {QStringLiteral("fichaPF"), Objeto(fichaPF)},
                                {QStringLiteral("fichaPJ"), Objeto(fichaPJ)}});
    }
    std::unique_ptr<VendasAbertasResult> vendasEmAndamento(const FIHeader *header) override
    {
        // The header is the only parameter. The answer's sales arrive in
        // VendasAbertasResult.vendas.
        return Chama<VendasAbertasResult>("vendasEmAndamento", {Cabecalho(header)});
    }
    std::unique_ptr<FIResult> cancelaVenda(const FIHeader *header, qint32 numeroPedidoDMS) override
    {
        return Chama<FIResult>("cancelaVenda", {Cabecalho(header), Pedido(numeroPedidoDMS)});
    }
    std::unique_ptr<FIResult> cancelaFaturamento(const FIHeader *header, qint32 numeroPedidoDMS,
                                                 qint32 numeroNotaFiscal) override
    {
        // cancelaFaturamento carries numeroNotaFiscal as faturaPedido does, but has no date.
        return Chama<FIResult>("cancelaFaturamento", {Cabecalho(header), Pedido(numeroPedidoDMS),
                                                      {QStringLiteral("numeroNotaFiscal"), numeroNotaFiscal}});
    }

private:
    // T must be a class registered in RegistraFiVenda. The invoker decodes the answer's "return"
    // element into T, so a wrong T here compiles but reads the wrong fields.
    template <class T>
    std::unique_ptr<T> Chama(const char *operacao, const std::vector<P> &parametros)
    {
        return FInvocador.ChamaDocumento<T>(QString::fromLatin1(operacao), parametros);
    }
    // An identity upcast: it makes the braced pair {name, Objeto(x)} pick the object form of
    // TParametroSoap for any remotable pointer type, null included.
    static const soap::TRemotable *Objeto(const soap::TRemotable *o) { return o; }
    // These helpers keep the element names "header" and "numeroPedidoDMS" identical across every
    // operation. The header name must equal the one InterfaceFi registers.
    static P Cabecalho(const FIHeader *header) { return {QStringLiteral("header"), Objeto(header)}; }
    static P Pedido(qint32 numero) { return {QStringLiteral("numeroPedidoDMS"), numero}; }

    soap::TInvocadorSoap FInvocador;
};

} // namespace

std::unique_ptr<VendaPortType> GetVendaPortType(const QString &Endereco)
{
    // The address is fixed when the proxy is built; the setting is read here and nowhere else in
    // the proxy.
    return std::make_unique<TVendaPortTypeProxy>(Endereco.isEmpty() ? ConfiguracaoServicosSoap().EnderecoFiVenda
                                                                     : Endereco);
}

void RegistraFiVenda()
{
    const TConfiguracaoServicosSoap c = ConfiguracaoServicosSoap();
    // These names must equal the strings the proxy passes to Chama. The loop below matches on
    // them, and InterfaceFi derives each SOAP action as "urn:" plus the name.
    soap::TInfoInterface itf = InterfaceFi(
        kInterface,
        {QStringLiteral("reabrirVenda"), QStringLiteral("faturaPedido"), QStringLiteral("statusVenda"),
         QStringLiteral("fechaVenda"), QStringLiteral("fechaVendaConfirma"), QStringLiteral("cancelaPedido"),
         QStringLiteral("iniciaVenda"), QStringLiteral("vendasEmAndamento"), QStringLiteral("cancelaVenda"),
         QStringLiteral("cancelaFaturamento")},
        c);
    // InterfaceFi gave each operation only its header entry; this loop appends the nillable text
    // and object parameters. Integer parameters get no entry. For example, fechaVendaConfirma ends
    // with header, mensagem, chassi, and iniciaVenda ends with header, veiculo, fichaPF, fichaPJ.
    for (soap::TInfoOperacao &op : itf.Operacoes) {
        // The comparisons are exact. A misspelled name here matches nothing and silently adds no
        // parameter, and an operation missing from the list above is skipped the same way.
        if (op.Nome == QLatin1String("faturaPedido"))
            op.Parametros.append({QStringLiteral("dataFaturamento"), QString(), true});
        else if (op.Nome == QLatin1String("fechaVendaConfirma"))
            for (const char *p : {"mensagem", "chassi"})
                op.Parametros.append({QString::fromLatin1(p), QString(), true});
        else if (op.Nome == QLatin1String("iniciaVenda"))
            for (const char *p : {"veiculo", "fichaPF", "fichaPJ"})
                op.Parametros.append({QString::fromLatin1(p), c.NamespaceFiInput, true});
    }
    // The interface is registered only after the loop, so the extra parameter entries are part of
    // what the registry receives.
    soap::TRegistroSoap &r = soap::RegistroSoap();
    r.RegistraInterface(itf);

    // Classes are registered in the header's declaration order. The namespace follows the group:
    // FIHeader uses the header namespace, FIResult and its three subclasses the result namespace,
    // Out classes the output namespace, and In classes the input namespace. A new type in
    // FiVenda.h needs a line here in its group's namespace.
    r.RegistraClasse<FIHeader>(c.NamespaceFiHeader, QStringLiteral("FIHeader"), soap::xoQualificado);
    r.RegistraClasse<FIResult>(c.NamespaceFiResult, QStringLiteral("FIResult"), soap::xoQualificado);
    r.RegistraClasse<StatusVendaResult>(c.NamespaceFiResult, QStringLiteral("StatusVendaResult"), soap::xoQualificado);
    r.RegistraClasse<VeiculoOut>(c.NamespaceFiOutput, QStringLiteral("VeiculoOut"), soap::xoQualificado);
    r.RegistraClasse<VendasAbertasResult>(c.NamespaceFiResult, QStringLiteral("VendasAbertasResult"), soap::xoQualificado);
    r.RegistraClasse<EnderecoOut>(c.NamespaceFiOutput, QStringLiteral("EnderecoOut"), soap::xoQualificado);
    r.RegistraClasse<ConjugeOut>(c.NamespaceFiOutput, QStringLiteral("ConjugeOut"), soap::xoQualificado);
    r.RegistraClasse<ReferenciaBancariaOut>(c.NamespaceFiOutput, QStringLiteral("ReferenciaBancariaOut"), soap::xoQualificado);
    r.RegistraClasse<ReferenciaPessoalOut>(c.NamespaceFiOutput, QStringLiteral("ReferenciaPessoalOut"), soap::xoQualificado);
    r.RegistraClasse<FichaCadastralPFOut>(c.NamespaceFiOutput, QStringLiteral("FichaCadastralPFOut"), soap::xoQualificado);
    r.RegistraClasse<FornecedorOut>(c.NamespaceFiOutput, QStringLiteral("FornecedorOut"), soap::xoQualificado);
    r.RegistraClasse<FichaCadastralPJOut>(c.NamespaceFiOutput, QStringLiteral("FichaCadastralPJOut"), soap::xoQualificado);
    r.RegistraClasse<PropostaCreditoOut>(c.NamespaceFiOutput, QStringLiteral("PropostaCreditoOut"), soap::xoQualificado);
    r.RegistraClasse<ItemAgregadoOut>(c.NamespaceFiOutput, QStringLiteral("ItemAgregadoOut"), soap::xoQualificado);
    r.RegistraClasse<ReceitaFinanceiraOut>(c.NamespaceFiOutput, QStringLiteral("ReceitaFinanceiraOut"), soap::xoQualificado);
    r.RegistraClasse<SisDiaIncidenciaOut>(c.NamespaceFiOutput, QStringLiteral("SisDiaIncidenciaOut"), soap::xoQualificado);
    r.RegistraClasse<VendaCompletaOut>(c.NamespaceFiOutput, QStringLiteral("VendaCompletaOut"), soap::xoQualificado);
    r.RegistraClasse<FechamentoVendaResult>(c.NamespaceFiResult, QStringLiteral("FechamentoVendaResult"), soap::xoQualificado);
    r.RegistraClasse<VeiculoIn>(c.NamespaceFiInput, QStringLiteral("VeiculoIn"), soap::xoQualificado);
    r.RegistraClasse<EnderecoIn>(c.NamespaceFiInput, QStringLiteral("EnderecoIn"), soap::xoQualificado);
    r.RegistraClasse<ConjugeIn>(c.NamespaceFiInput, QStringLiteral("ConjugeIn"), soap::xoQualificado);
    r.RegistraClasse<ReferenciaBancariaIn>(c.NamespaceFiInput, QStringLiteral("ReferenciaBancariaIn"), soap::xoQualificado);
    r.RegistraClasse<ReferenciaPessoalIn>(c.NamespaceFiInput, QStringLiteral("ReferenciaPessoalIn"), soap::xoQualificado);
    r.RegistraClasse<FichaCadastralPFIn>(c.NamespaceFiInput, QStringLiteral("FichaCadastralPFIn"), soap::xoQualificado);
    r.RegistraClasse<FornecedorIn>(c.NamespaceFiInput, QStringLiteral("FornecedorIn"), soap::xoQualificado);
    r.RegistraClasse<FichaCadastralPJIn>(c.NamespaceFiInput, QStringLiteral("FichaCadastralPJIn"), soap::xoQualificado);

    // The lists follow the namespace of their element classes. The names equal the Array_Of_
    // aliases in FiVenda.h.
    const QString out = c.NamespaceFiOutput;
    const QString in = c.NamespaceFiInput;
    // One list is registered per element type held by some SOAP_LISTA field: nine in the output
    // namespace, then four in the input namespace. A new list field of a new element type needs
    // its own line.
    r.RegistraLista<VeiculoOut>(out, QStringLiteral("Array_Of_VeiculoOut"));
    r.RegistraLista<VendaCompletaOut>(out, QStringLiteral("Array_Of_VendaCompletaOut"));
    r.RegistraLista<EnderecoOut>(out, QStringLiteral("Array_Of_EnderecoOut"));
    r.RegistraLista<ReferenciaBancariaOut>(out, QStringLiteral("Array_Of_ReferenciaBancariaOut"));
    r.RegistraLista<ReferenciaPessoalOut>(out, QStringLiteral("Array_Of_ReferenciaPessoalOut"));
    r.RegistraLista<FornecedorOut>(out, QStringLiteral("Array_Of_FornecedorOut"));
    r.RegistraLista<ItemAgregadoOut>(out, QStringLiteral("Array_Of_ItemAgregadoOut"));
    r.RegistraLista<ReceitaFinanceiraOut>(out, QStringLiteral("Array_Of_ReceitaFinanceiraOut"));
    r.RegistraLista<SisDiaIncidenciaOut>(out, QStringLiteral("Array_Of_SisDiaIncidenciaOut"));
    r.RegistraLista<EnderecoIn>(in, QStringLiteral("Array_Of_EnderecoIn"));
    r.RegistraLista<ReferenciaBancariaIn>(in, QStringLiteral("Array_Of_ReferenciaBancariaIn"));
    r.RegistraLista<ReferenciaPessoalIn>(in, QStringLiteral("Array_Of_ReferenciaPessoalIn"));
    r.RegistraLista<FornecedorIn>(in, QStringLiteral("Array_Of_FornecedorIn"));
}

} // namespace FiVenda
