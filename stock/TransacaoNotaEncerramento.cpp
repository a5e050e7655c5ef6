// Phase 11 of the invoice stock transaction: after the item loop the invoice
// itself is settled according to Acao. Every call marks the invoice's rows
// calculated, which is what the stock-composition check counts; a posting
// ("N") closes the invoice with the cost totals the loop summed and, for a
// counter sale, archives and deletes the attendance's counter lines and
// closes its sales contact and attendance. A cancellation ("C") and a
// deletion ("E") are settled in TransacaoNotaCancelamento.cpp.
#include "stock/ComandoEstoque.h"
#include "stock/TransacaoNota.h"

#include "platform/data/DBClient.h"
#include "platform/data/SqlExpr.h"
#include "server/ConsultaAberta.h"
#include "stock/MovimentoEstoque.h"
#include "stock/udmPecaServer.h"

namespace {

// "  WHERE EMPRESA = 1   AND REVENDA = 1   AND CONTATO = 40"
QString FiltroContato(int Empresa, int Revenda, int Contato)
{
    return QStringLiteral("  WHERE EMPRESA = ") + QString::number(Empresa)
           + QStringLiteral("   AND REVENDA = ") + QString::number(Revenda)
           + QStringLiteral("   AND CONTATO = ") + QString::number(Contato);
}

} // namespace

void TTransacaoNota::EncerraNota()
{
    MarcaItensCalculados();
    if (Args.Acao == QLatin1String("N")) {
        FechaNota();
        if (OrigemEncerraBalcao())
            EncerraBalcaoEContato();
    } else if (Args.Acao == QLatin1String("C")) {
        CancelaNota();
    } else if (Args.Acao == QLatin1String("E")) {
        ExcluiNota();
    }
}

void TTransacaoNota::MarcaItensCalculados()
{
    Modulo.sdsTrNF03->Close();
    Modulo.cdsTrNF02->Close();
    Modulo.sdsTrNF02->Close();
    ExecutaComandoEstoque(Modulo.sdsTrNF02,
                          QStringLiteral("UPDATE FAT_MOVIMENTO_ITEM   SET CALCULADO = 'F'  WHERE ")
                              + ChaveNota());
}

void TTransacaoNota::FechaNota()
{
    ExecutaComandoEstoque(Modulo.sdsTrNF02,
                          QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA   SET STATUS = 'F',  TOT_CUSTO_MEDIO = ")
                              + movimento::NumeroCalculado(TotalCusto)
                              + QStringLiteral(", TOT_CUSTO_MEDIO_SEM_ICMSRET = ")
                              + movimento::NumeroCalculado(TotalCustoSemICMSRetido)
                              + QStringLiteral("  WHERE ") + ChaveNota());
}

bool TTransacaoNota::OrigemEncerraBalcao() const
{
    for (const char *origem : {"null", "", "ST", "ATENDIMENTOBALCAO"})
        if (Args.Origem == QLatin1String(origem))
            return true;
    return false;
}

void TTransacaoNota::EncerraBalcaoEContato()
{
    // A header without CONTATO (a supplier's invoice) reads 0: it has no
    // counter lines, contact or attendance of its own, and those numbered 0
    // are not this invoice's to delete or close.
    if (Contato == 0)
        return;
    const QString contato = QString::number(Contato);
    const QString filtro = FiltroContato(Args.Empresa, Args.Revenda, Contato);

    // With more than one taxation per part (or no parameters) the counter
    // lines stay for the attendance's other invoices.
    if (DuplaTributacao == QLatin1String("N")) {
        Modulo.ArquivaPecasBalcaoNFEmitida(Modulo.sdsTrNF03, Args.Empresa, Args.Revenda, contato, -1);
        ExecutaComandoEstoque(Modulo.sdsTrNF02,
                              QStringLiteral("DELETE FROM PEC_PECA_BALCAO WHERE EMPRESA = ")
                                  + QString::number(Args.Empresa) + QStringLiteral("   AND REVENDA = ")
                                  + QString::number(Args.Revenda)
                                  + QStringLiteral("   AND ATENDE_BALCAO = ") + contato);
    }

    ExecutaComandoEstoque(Modulo.sdsTrNF03,
                          QStringLiteral("UPDATE CAC_CONTATO   SET SITUACAO = 'F',       RESULTADO = 'R',"
                                         "  DTA_FECHAMENTO = ")
                              + DataOperacaoSQL + filtro + QStringLiteral("   AND ORIGEM = 'P'"));
    ExecutaComandoEstoque(Modulo.sdsTrNF03, QStringLiteral("UPDATE OFI_ATENDIMENTO   SET SITUACAO = 9")
                                                + filtro + QStringLiteral("   AND ORIGEM = 'P'"));

    int usuarioAbriu = 0;
    int formaContato = 0;
    LePrimeiraLinha(Modulo.sdsTrNF02,
                    QStringLiteral(" select USUARIO_ABRIU,         FORMA_CONTATO"
                                   "     from CAC_CONTATO      where EMPRESA = ")
                        + QString::number(Args.Empresa) + QStringLiteral("    and REVENDA = ")
                        + QString::number(Args.Revenda) + QStringLiteral("    and CONTATO = ") + contato
                        + QStringLiteral("    and ORIGEM = 'P' "),
                    [&](TSQLDataSet *q) {
                        usuarioAbriu = q->FieldByName(QStringLiteral("USUARIO_ABRIU"))->AsInteger();
                        formaContato = q->FieldByName(QStringLiteral("FORMA_CONTATO"))->AsInteger();
                    });
    if (usuarioAbriu <= 0 || formaContato <= 0)
        return;

    int providencia = 1;
    LePrimeiraLinha(Modulo.sdsTrNF02,
                    QStringLiteral("SELECT MAX(PROVIDENCIA) PROVIDENCIA   FROM CAC_PROVIDENCIA") + filtro,
                    [&providencia](TSQLDataSet *q) {
                        providencia = q->FieldByName(QStringLiteral("PROVIDENCIA"))->AsInteger() + 1;
                    });
    const QString usuario = QString::number(usuarioAbriu);
    ExecutaComandoEstoque(
        Modulo.sdsTrNF03,
        QStringLiteral("INSERT INTO CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, USUARIO, "
                       "FORMA_CONTATO, TIPO_PROVIDENCIA, SUB_TIPO_PROVIDENCIA, DTA_PROVIDENCIA, "
                       "DES_PROVIDENCIA, ATIVO_PASSIVO, USUARIO_ENCAMINHADO) VALUES (")
            + QString::number(Args.Empresa) + QStringLiteral(", ") + QString::number(Args.Revenda)
            + QStringLiteral(", ") + contato + QStringLiteral(", ") + QString::number(providencia)
            + QStringLiteral(", ") + usuario + QStringLiteral(", ") + QString::number(formaContato)
            + QStringLiteral(", 'F', 'N', ") + DataOperacaoSQL
            + QStringLiteral(", 'VENDA EXECUTADA', 'P', ") + usuario + QStringLiteral(")"));
}
