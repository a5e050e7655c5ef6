/*
 * Builds the interface description that both the status and the sales bindings register. Each
 * operation starts with only the nillable header parameter and the nillable "return". A binding
 * that needs more parameters appends them to the result afterwards, as RegistraFiVenda does.
 */
#include "server/FiRegistro.h"

soap::TInfoInterface InterfaceFi(const QString &Nome, const QStringList &Operacoes,
                                 const TConfiguracaoServicosSoap &Configuracao)
{
    soap::TInfoInterface itf;
    itf.Nome = Nome;
    itf.Namespace = Configuracao.NamespaceFi;
    itf.CodificacaoWsdl = QStringLiteral("UTF-8");
    itf.AcaoSoap = QStringLiteral("urn:%operationName%");
    itf.Opcoes = soap::ioDocument;
    for (const QString &nome : Operacoes) {
        soap::TInfoOperacao op;
        op.Nome = nome;
        // This is the only parameter entry made here. Text and object parameters beyond the header
        // get entries only when the caller appends them.
        op.Parametros.append({QStringLiteral("header"), Configuracao.NamespaceFiHeader, true});
        op.Retorno = QStringLiteral("return");
        op.NamespaceRetorno = Configuracao.NamespaceFiResult;
        op.RetornoAnulavel = true;
        itf.Operacoes.append(op);
    }
    return itf;
}
