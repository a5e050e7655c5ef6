// The small record writers and look-ups the invoice stock transaction calls
// at fixed points of its work: the links of pending workshop requests to the
// order an entry brings in, the boutique stock document of a boutique
// attendance, the Cummins VOVOZO records, and the contacts and OS numbers
// behind an attendance.
//
// Nothing here catches an error, except a refused link of a pending request
// (skipped and written to the text log): the failure reaches the transaction,
// whose caller rolls back. Values arriving as text are checked before they
// are written into a statement: codes and texts are quoted, numbers must read
// as numbers, else rtl::EConvertError names the value and nothing is written.
#include "stock/udmPecaServer.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsLog.h"
#include "framework/BrevikUtilsMontaSQL.h"
#include "framework/UAplicacao.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "stock/ComandoEstoque.h"
#include "stock/TransacaoNota.h"

#include <QDir>
#include <QList>
#include <QRegularExpression>

namespace {

// A whole number written without quotes (document, line, item, company,
// invoice number): optional sign, digits, blanks around.
const QString &ExigeInteiroSQL(const QString &Valor)
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral(" *[+-]?[0-9]+ *")));
    if (!re.match(Valor).hasMatch())
        throw rtl::EConvertError(QStringLiteral("'") + Valor
                                 + QStringLiteral("' não é um número inteiro válido para o comando SQL"));
    return Valor;
}

// A quantity as the transaction hands it to a boutique line: the movement's
// sign text (" - ", " + ") followed directly by the quantity text, or a
// plain number. The sign must be followed by a blank when the number carries
// a sign of its own: "--2" would open an SQL comment.
const QString &ExigeQuantidadeComSinal(const QString &Valor)
{
    static const QRegularExpression sinal(QStringLiteral("^ *[+-] +"));
    const QRegularExpressionMatch m = sinal.match(Valor);
    const QString numero = m.hasMatch() ? Valor.mid(m.capturedLength()) : Valor;
    try {
        ExigeNumeroSQL(numero);
    } catch (const rtl::EConvertError &) {
        throw rtl::EConvertError(QStringLiteral("'") + Valor
                                 + QStringLiteral("' não é um número válido para o comando SQL"));
    }
    return Valor;
}

// One request the link may reach, as the look-up read it.
struct TPendencia
{
    int Contato = 0;
    double Quantidade = 0;
};

} // namespace

// ---------------------------------------------------------------------------
// Pending requests linked to an order
// ---------------------------------------------------------------------------
void TdmPecaServer::VinculaPendenciasPedido(int ItemEstoque, const QString &Pedido,
                                            double Quantidade)
{
    TAplicacao &apl = SessaoEstoque();
    const QString empresa = QString::number(apl.Empresa());
    const QString revenda = QString::number(apl.Revenda());
    const QString item = QString::number(ItemEstoque);
    // What makes a request linkable; the link itself repeats it, so that a
    // request of the same contact that already has its order, has arrived or
    // is closed keeps its own order.
    const QString vinculavel = QStringLiteral("   and coalesce(PEDIDO,'NULL') = 'NULL' "
                                              "   and STATUS_PROVIDENCIA IN ('3','6') ");

    // Read whole before the first link: the links change the rows the look-up
    // selects.
    QList<TPendencia> pendencias;
    {
        TConsultaAberta consulta(
            sdsTrNF03,
            QStringLiteral("select OPP.EMPRESA,        OPP.REVENDA,        OPP.CONTATO,"
                           "        OPP.ITEM_ESTOQUE,        OPP.DTA_INCLUSAO,        OPP.QUANTIDADE"
                           "   from OFI_PECA_PENDENTE OPP"
                           "  where OPP.EMPRESA = ")
                + empresa + QStringLiteral("    and OPP.REVENDA = ") + revenda
                + QStringLiteral("    and OPP.ITEM_ESTOQUE = ") + item + vinculavel
                + QStringLiteral("   and exists (select 1 from PEC_PECA_ORDEM_COMPRA PPOC"
                                 "                where PPOC.EMPRESA = OPP.EMPRESA"
                                 "                  and PPOC.REVENDA = OPP.REVENDA"
                                 "                  and PPOC.CONTATO = OPP.CONTATO"
                                 "                  and PPOC.ITEM_ESTOQUE = OPP.ITEM_ESTOQUE)"
                                 " order by DTA_INCLUSAO"));
        for (sdsTrNF03->First(); !sdsTrNF03->Eof(); sdsTrNF03->Next())
            pendencias.append(TPendencia{consulta.Campo("CONTATO")->AsInteger(), consulta.Valor("QUANTIDADE")});
    }

    double restante = Quantidade;
    for (const TPendencia &p : pendencias) {
        // Written so that a quantity that is not a number links nothing.
        if (!(restante > 0))
            break;
        const QString comando =
            QStringLiteral("update OFI_PECA_PENDENTE    set PEDIDO = ") + rtl::QuotedStr(Pedido)
            + QStringLiteral(",        REVENDA_PEDIDO = ") + revenda
            + QStringLiteral("  where EMPRESA = ") + empresa + QStringLiteral("    and REVENDA = ")
            + revenda + QStringLiteral("    and CONTATO = ") + QString::number(p.Contato)
            + QStringLiteral("    and ITEM_ESTOQUE = ") + item + vinculavel;
        // A request the database refuses to link stays without its order; the
        // others are still linked.
        try {
            ExecutaComandoEstoque(sdsTrNF04, comando);
        } catch (const std::exception &e) {
            GravaLog(QDir(PastaLog()).filePath(QStringLiteral("Log.txt")),
                     QStringLiteral("VinculaPendenciasPedido: "),
                     MensagemExcecao(e) + QStringLiteral(" - ") + comando);
        }
        restante -= p.Quantidade;
    }
}

// ---------------------------------------------------------------------------
// Boutique stock document
// ---------------------------------------------------------------------------
void TdmPecaServer::GravaBoutiqueCapa(const QString &Observacao, TSQLDataSet *Dataset,
                                      const QString &Documento, const QString &EntradaSaida)
{
    TAplicacao &apl = SessaoEstoque();
    ExecutaComandoEstoque(Dataset,
                   QStringLiteral("insert into PEC_BOUTIQUE_CAPA (EMPRESA, REVENDA, DOCUMENTO, "
                                  "DATA_EMISSAO, USUARIO, TIPO, ENTRADA_SAIDA, OBSERVACAO) values (")
                       + QString::number(apl.Empresa()) + QStringLiteral(", ")
                       + QString::number(apl.Revenda()) + QStringLiteral(", ")
                       + ExigeInteiroSQL(Documento) + QStringLiteral(", ")
                       + DataPSql(apl.BancoDados(), apl.DataProcessamento()) + QStringLiteral(", ")
                       + QString::number(apl.Usuario()) + QStringLiteral(", 'A', ")
                       + rtl::QuotedStr(EntradaSaida) + QStringLiteral(", ")
                       + rtl::QuotedStr(Observacao) + QLatin1Char(')'));
}

void TdmPecaServer::GravaBoutiqueItem(TSQLDataSet *Dataset, const QString &Documento,
                                      const QString &ItemEstoque, const QString &Quantidade,
                                      const QString &Sequencia)
{
    TAplicacao &apl = SessaoEstoque();
    ExecutaComandoEstoque(Dataset,
                   QStringLiteral("insert into PEC_BOUTIQUE_ITEM (EMPRESA, REVENDA, DOCUMENTO, "
                                  "SEQUENCIA, ITEM_ESTOQUE, QUANTIDADE) values (")
                       + QString::number(apl.Empresa()) + QStringLiteral(", ")
                       + QString::number(apl.Revenda()) + QStringLiteral(", ")
                       + ExigeInteiroSQL(Documento) + QStringLiteral(", ")
                       + ExigeInteiroSQL(Sequencia) + QStringLiteral(", ")
                       + ExigeInteiroSQL(ItemEstoque) + QStringLiteral(", ")
                       + ExigeQuantidadeComSinal(Quantidade) + QLatin1Char(')'));
}

// ---------------------------------------------------------------------------
// Cummins VOVOZO process
// ---------------------------------------------------------------------------
bool TdmPecaServer::NotaProcessoVovozo(const QString &Empresa, const QString &Revenda,
                                       const QString &NumeroNotaFiscal)
{
    bool vovozo = false;
    LePrimeiraLinha(sdsAux2Mensagem,
                    QStringLiteral("select PROCESSO_CUMMINS   from FAT_MOVIMENTO_CAPA"
                                   "  where EMPRESA = ")
                        + ExigeInteiroSQL(Empresa) + QStringLiteral("    and REVENDA = ")
                        + ExigeInteiroSQL(Revenda) + QStringLiteral("    and NUMERO_NOTA_FISCAL = ")
                        + ExigeInteiroSQL(NumeroNotaFiscal)
                        + QStringLiteral("    and PROCESSO_CUMMINS = 'C'"),
                    [&vovozo](TSQLDataSet *q) {
                        vovozo = q->FieldByName(QStringLiteral("PROCESSO_CUMMINS"))->AsString().trimmed()
                                 == QLatin1String("C");
                    });
    return vovozo;
}

void TdmPecaServer::AtualizaDataVovozoOrder(int Empresa, int Revenda, const QString &Id)
{
    TAplicacao &apl = SessaoEstoque();
    // The processing date with the database server's time of day, corrected
    // by the configured hour difference.
    const QString agora = DataHoraPSql(apl.BancoDados(), apl.DataHora(false, true));
    ExecutaComandoEstoque(sdsTrNF03, QStringLiteral("update CUM_VOVOZO_ORDER    set DTA_ATUALIZACAO_ERP = ")
                                  + agora + QStringLiteral("  where EMPRESA = ")
                                  + QString::number(Empresa) + QStringLiteral("    and REVENDA = ")
                                  + QString::number(Revenda) + QStringLiteral("    and ID = ")
                                  + rtl::QuotedStr(Id));
}

// ---------------------------------------------------------------------------
// Contacts and OS numbers behind an attendance
// ---------------------------------------------------------------------------
void TTransacaoNota::BuscaContatosOS(int Empresa, int Revenda, int Contato, QString &Contatos,
                                     QString &NrosOS) const
{
    Contatos.clear();
    NrosOS.clear();
    // These look-ups stay on the module's own connection; a module made
    // before the shared connection existed has none, and the call's
    // connection is that same shared one.
    for (TSQLDataSet *sds : {Modulo.sdsAAux, Modulo.sdsBAux})
        if (!sds->SQLConnection())
            sds->SetSQLConnection(Args.Conexao);
    const QString filtro = QStringLiteral("  where EMPRESA = ") + QString::number(Empresa)
                           + QStringLiteral("    and REVENDA = ") + QString::number(Revenda);
    const QString contato = QString::number(Contato);
    // The OS of a Honda revision invoice's attendance belong to other
    // contacts that point to it: those take the place of its own.
    const bool revisao = LePrimeiraLinha(
        Modulo.sdsAAux,
        QStringLiteral("select CONTATO   from OFI_ORDEM_SERVICO") + filtro
            + QStringLiteral("    and CONTATO_NFREVISAO_HONDA = ") + contato,
        [](TSQLDataSet *) {});
    const QString coluna = revisao ? QStringLiteral("CONTATO_NFREVISAO_HONDA") : QStringLiteral("CONTATO");

    TSQLDataSet *sds = Modulo.sdsBAux;
    TConsultaAberta consulta(sds, QStringLiteral("select DISTINCT CONTATO, NRO_OS   from OFI_ORDEM_SERVICO")
                                      + filtro + QStringLiteral("    and ") + coluna
                                      + QStringLiteral(" = ") + contato);
    const QString separador = QStringLiteral(", ");
    for (sds->First(); !sds->Eof(); sds->Next()) {
        if (!Contatos.isEmpty()) {
            Contatos += separador;
            NrosOS += separador;
        }
        // A null reads as 0: the contact list goes into an IN condition.
        Contatos += QString::number(consulta.Campo("CONTATO")->AsInteger());
        NrosOS += QString::number(consulta.Campo("NRO_OS")->AsInteger());
    }
}
