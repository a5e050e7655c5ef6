/*
 * Registers the JSON description of the two QR-payment request classes: each DescreveJson names
 * its unit and class, then lists its fields in the order their keys take.
 */
#include "datamodules/uPagamentoQRKovraClasses.h"

void TPagamentoQRKovraCapa::DescreveJson(TDescricaoJson<TPagamentoQRKovraCapa> &d)
{
    using C = TPagamentoQRKovraCapa;
    d.Classe(QStringLiteral("uPagamentoQRKovraClasses"), QStringLiteral("TPagamentoQRKovraCapa"));
    d.Campo("Empresa", &C::Empresa);
    d.Campo("Revenda", &C::Revenda);
    d.Campo("Contato", &C::Contato);
    d.Campo("Cliente", &C::Cliente);
    d.Campo("TipoAtendimento", &C::TipoAtendimento);
    d.Campo("TipoServicoOS", &C::TipoServicoOS);
    d.Campo("SolicitacoesOs", &C::SolicitacoesOs);
}

void TInicializaPagamentoQRKovra::DescreveJson(TDescricaoJson<TInicializaPagamentoQRKovra> &d)
{
    using C = TInicializaPagamentoQRKovra;
    d.Classe(QStringLiteral("uPagamentoQRKovraClasses"), QStringLiteral("TInicializaPagamentoQRKovra"));
    // Pulled in before this class's own fields, so the attendance keys come ahead of Tipo through
    // ValorTotal in the serialized request.
    d.Herda<TPagamentoQRKovraCapa>();
    d.Campo("Tipo", &C::Tipo);
    d.Campo("Subtipo", &C::Subtipo);
    d.Campo("Valor", &C::Valor);
    d.Campo("Departamento", &C::Departamento);
    d.Campo("Usuario", &C::Usuario);
    d.Campo("ValorTotal", &C::ValorTotal);
}
