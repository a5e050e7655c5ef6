// TdmPecaServer::AtualizaItemPendente: the arrival itself of an ordered part
// at the workshop and counter requests waiting for it, with the trace of its
// decisions that goes to the web API's application log. The invoice's
// arrival pass (TransacaoNotaPassadasPendentes.cpp) calls it once per item
// and order.
#include "stock/udmPecaServer.h"

#include "framework/BrevikUtilsArredondamento.h"
#include "framework/BrevikUtilsCadeias.h"
#include "framework/BrevikUtilsDatas.h"
#include "framework/UAplicacao.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "stock/ComandoEstoque.h"
#include "stock/MovimentoEstoque.h"
#include "stock/OSPendente.h"

#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// The trace of one call: lines separated by CR LF, made only of the rules,
// blocks and SQL blocks below.
class TRastroPendente
{
public:
    // "INICIO ..." and the header rule.
    void Inicio(int ItemEstoque)
    {
        FTexto += QStringLiteral("INICIO AtualizaItemPendente DO ITEM: [") + QString::number(ItemEstoque)
                  + QLatin1Char(']') + kCRLF + QString(42, QLatin1Char('=')) + QLatin1Char(' ') + kCRLF;
    }
    // The title and the separator.
    void Bloco(const QString &Titulo) { FTexto += Titulo + kCRLF + Separador() + kCRLF; }
    // The title, the separator, the statement with its runs of blanks made
    // one, the separator.
    void BlocoSQL(const QString &Titulo, const QString &Comando)
    {
        Bloco(Titulo);
        FTexto += QStringLiteral("SQL: ") + RemoveEspacosDuplos(Comando, true) + kCRLF + Separador() + kCRLF;
    }
    // Lines of a block's body, each ended by CR LF.
    void Linha(const QString &Texto) { FTexto += Texto + kCRLF; }
    void Separa() { Linha(Separador()); }
    void Fim(int ItemEstoque)
    {
        FTexto += QStringLiteral("FIM AtualizaItemPendente DO ITEM: [") + QString::number(ItemEstoque)
                  + QLatin1Char(']');
    }
    const QString &Texto() const { return FTexto; }

private:
    static QString Separador() { return QString(56, QLatin1Char('=')); }
    QString FTexto;
};

// One pending request as the query gave it.
struct TPendente
{
    int Contato = 0;
    int NroOS = 0;
    int Contador = 0;
    int NroSolicitacao = 0;
    int NroLancamento = 0;
    QString Status;
    double Quantidade = 0;
};

// A number as the statements and the trace carry it ("2.5").
QString Num(double Valor)
{
    return movimento::NumeroCalculado(Valor);
}

using pendentes::Iguais;
using pendentes::Maior;

} // namespace

bool TdmPecaServer::AtualizaItemPendente(int Empresa, int RevendaPedido, int ItemEstoque,
                                         const QString &Pedido, double QtdNota,
                                         bool ComprometeItemPendente)
{
    TAplicacao &apl = SessaoEstoque();
    const QString empresa = QString::number(Empresa);
    const QString revenda = QString::number(RevendaPedido);
    const QString item = QString::number(ItemEstoque);
    const QString pedido = rtl::QuotedStr(Pedido);
    const QString qtdNota = Num(QtdNota);
    const QString hoje = DataPSql(apl.BancoDados(), apl.DataProcessamento());
    const QString filtroItem = movimento::FiltroItem(Empresa, RevendaPedido, ItemEstoque);

    TRastroPendente rastro;
    rastro.Inicio(ItemEstoque);

    // 2. The requests waiting for this order and item, oldest contact first:
    // the order in which the entry's own arrival step told them that their
    // parts came, so the arrived quantity goes to the same requests.
    const QString consulta =
        QStringLiteral("select OPP.CONTATO,        OPP.NRO_OS,        OPP.CONTADOR,        OPP.NRO_SOLICITACAO,"
                       "        OPP.NRO_LANCAMENTO,        OPP.STATUS_PROVIDENCIA,        OPP.QUANTIDADE"
                       "   from OFI_PECA_PENDENTE OPP"
                       "   left outer join CAC_CONTATO CC on CC.EMPRESA = OPP.EMPRESA"
                       "                                 and CC.REVENDA = OPP.REVENDA"
                       "                                 and CC.CONTATO = OPP.CONTATO"
                       "  where OPP.EMPRESA      = ")
        + empresa + QStringLiteral("    and OPP.REVENDA      = ") + revenda
        + QStringLiteral("    and OPP.PEDIDO       = ") + pedido
        + QStringLiteral("    and OPP.ITEM_ESTOQUE = ") + item
        + QStringLiteral("   and OPP.STATUS_PROVIDENCIA in (5, 6)"
                         "  order by CC.DTA_CONTATO, OPP.CONTATO, OPP.CONTADOR");
    rastro.BlocoSQL(QStringLiteral("CONSULTA OFI_PECA_PENDENTE: "), consulta);
    QVector<TPendente> pendentes;
    {
        TConsultaAberta q(sdsAuxA, consulta);
        for (sdsAuxA->First(); !sdsAuxA->Eof(); sdsAuxA->Next()) {
            TPendente p;
            p.Contato = q.Campo("CONTATO")->AsInteger();
            p.NroOS = q.Campo("NRO_OS")->AsInteger();
            p.Contador = q.Campo("CONTADOR")->AsInteger();
            p.NroSolicitacao = q.Campo("NRO_SOLICITACAO")->AsInteger();
            p.NroLancamento = q.Campo("NRO_LANCAMENTO")->AsInteger();
            p.Status = q.Texto("STATUS_PROVIDENCIA");
            p.Quantidade = q.Valor("QUANTIDADE");
            pendentes.push_back(p);
        }
    }
    if (pendentes.isEmpty())
        return false;

    // Statements of the pass, each on its data set.
    const auto executa = [](TSQLDataSet *sds, const QString &comando) { ExecutaComandoEstoque(sds, comando); };
    const auto tracaEExecuta = [&](const QString &titulo, const QString &comando) {
        rastro.BlocoSQL(titulo, comando);
        executa(sdsTrNF03, comando);
    };
    const auto diminuiComprometida = [&](double quantidade) {
        tracaEExecuta(QStringLiteral("DIMINUI A QUANTIDADE COMPROMETIDA, POIS O ITEM VOLTARÁ PARA O ESTOQUE"),
                      movimento::AtualizaItemRevenda(
                          QStringLiteral("QTD_COMPROMETIDA = QTD_COMPROMETIDA - ") + Num(quantidade),
                          filtroItem));
    };
    // Only a request still in 5 changes its status; one in 6 keeps it.
    const auto conclui = [&](const TPendente &p, int status, const QString &maisColunas) {
        executa(sdsTrNF04, QStringLiteral("update OFI_PECA_PENDENTE    set DTA_ULT_ALT        = ") + hoje
                               + QStringLiteral(",        DTA_CONCLUSAO      = ") + hoje
                               + QStringLiteral(",        STATUS_PROVIDENCIA = ") + QString::number(status)
                               + maisColunas + QStringLiteral("  where EMPRESA      = ") + empresa
                               + QStringLiteral("    and REVENDA      = ") + revenda
                               + QStringLiteral("    and ITEM_ESTOQUE = ") + item
                               + QStringLiteral("    and CONTATO      = ") + QString::number(p.Contato)
                               + QStringLiteral("    and CONTADOR     = ") + QString::number(p.Contador)
                               + QStringLiteral("    and STATUS_PROVIDENCIA = 5"));
    };

    // The requests share the invoice's quantity: each takes from what the
    // requests before it left, so together they never get more than arrived.
    double restante = QtdNota;
    // The quantity a request takes, in the trace before the statements that
    // move it; the rest stays for the requests after it.
    const auto usa = [&](double quantidade) {
        rastro.Linha(QStringLiteral("QUANTIDADE USADA: [") + Num(quantidade) + QLatin1Char(']'));
        rastro.Separa();
        restante -= quantidade;
        return Num(quantidade);
    };

    for (const TPendente &p : pendentes) {
        // Nothing left to hand out: the remaining requests wait as they are.
        if (!Maior(restante, 0))
            break;
        const QString contato = QString::number(p.Contato);
        // 3.1 What the request may take: what is left of the invoice, at
        // most its pending quantity.
        const bool pedidoMaior = p.Quantidade > restante;
        const double qtdOferecida = pedidoMaior ? restante : p.Quantidade;
        rastro.Bloco(QStringLiteral("CONSULTA OFI_PECA_PENDENTE RESULTADOS: "));
        rastro.Linha(QStringLiteral("CONTATO: [") + contato + QLatin1Char(']'));
        rastro.Linha(QStringLiteral("NRO_OS: [") + QString::number(p.NroOS) + QLatin1Char(']'));
        rastro.Linha(QStringLiteral("CONTADOR: [") + QString::number(p.Contador) + QLatin1Char(']'));
        rastro.Linha(QStringLiteral("NRO_SOLICITACAO: [") + QString::number(p.NroSolicitacao) + QLatin1Char(']'));
        rastro.Linha(QStringLiteral("NRO_LANCAMENTO: [") + QString::number(p.NroLancamento) + QLatin1Char(']'));
        rastro.Linha(QStringLiteral("STATUS_PROVIDENCIA: [") + p.Status + QLatin1Char(']'));
        rastro.Linha(QStringLiteral("QUANTIDADE PEDIDA: [") + Num(p.Quantidade) + QLatin1Char(']'));
        rastro.Linha(QStringLiteral("QUANTIDADE DA NOTA: [") + qtdNota + QLatin1Char(']'));
        rastro.Linha(QStringLiteral("QUANTIDADE RESTANTE DA NOTA: [") + Num(restante) + QLatin1Char(']'));
        rastro.Separa();
        rastro.Linha(QStringLiteral("QUANTIDADE PEDIDA É MAIOR QUE A QUANTIDADE DA NOTA ? [")
                     + BooleanoParaTexto(pedidoMaior) + QLatin1Char(']'));
        rastro.Separa();
        rastro.Linha(QStringLiteral("VERDADEIRO: A QUANTIDADE DA NOTA VAI SER USADA PARA ATUALIZAR AS TABELAS"));
        rastro.Linha(QStringLiteral("FALSO: A QUANTIDADE PEDIDA VAI SER USADA PARA ATUALIZAR AS TABELAS "));
        rastro.Separa();

        // 3.2 A Toyota request without OS whose attendance is a scheduled
        // workshop visit stops the pass.
        if (apl.Marca() == QLatin1String("TOYO") && p.NroOS == 0) {
            int agendado = 0;
            LePrimeiraLinha(sdsAuxMensagem,
                            QStringLiteral("select CONTATO   from OFI_ATENDIMENTO  where EMPRESA = ")
                                + QString::number(apl.Empresa()) + QStringLiteral("    and REVENDA = ")
                                + QString::number(apl.Revenda()) + QStringLiteral("    and CONTATO = ")
                                + contato
                                + QStringLiteral("    and ORIGEM  = 'O'    and DTA_AGENDAMENTO is not null"
                                                 "    and DTA_AGENDAMENTO > ")
                                + DataPSql(apl.BancoDados(), rtl::EncodeDate(1899, 12, 31)),
                            [&agendado](TSQLDataSet *q) {
                                agendado = q->FieldByName(QStringLiteral("CONTATO"))->AsInteger();
                            });
            if (agendado > 0)
                return false;
        }

        // 3.3 The contact.
        QString situacaoContato, origem;
        LePrimeiraLinha(sdsAuxMensagem,
                        QStringLiteral("select SITUACAO,        ORIGEM   from CAC_CONTATO  where EMPRESA = ")
                            + empresa + QStringLiteral("    and REVENDA = ") + revenda
                            + QStringLiteral("    and CONTATO = ") + contato,
                        [&](TSQLDataSet *q) {
                            situacaoContato = q->FieldByName(QStringLiteral("SITUACAO"))->AsString().trimmed();
                            origem = q->FieldByName(QStringLiteral("ORIGEM"))->AsString().trimmed();
                        });
        const bool contatoFechado = situacaoContato == QLatin1String("F");

        if (origem == QLatin1String("O")) {
            // 4.1 The requested part.
            double valDesconto = 0, perDesconto = 0, valUnitario = 0, solicitada = 0, alocada = 0;
            QString tipoDesconto, tipoServico;
            int vendedor = 0, indTot = 1;
            const QString solicitacao =
                QStringLiteral("select OPS.SEM_ESTOQUE,        OPS.VAL_DESCONTO,        OPS.PER_DESCONTO,"
                               "        OPS.VAL_UNITARIO,        OPS.TIPO_DESCONTO,        OSO.TIPO_SERVICO,"
                               "        OAT.VENDEDOR,        OPS.QUANTIDADE,        OPS.QTD_ALOCADA,"
                               "        coalesce(OPS.INDTOT, 1) INDTOT")
                + pendentes::DeSolicitada(empresa, revenda, contato, p.NroSolicitacao, p.NroLancamento);
            rastro.Bloco(QStringLiteral("É PEDIDO DE OFICINA? [S]"));
            rastro.BlocoSQL(QStringLiteral("BUSCA QUANTIDADES NA O.S "), solicitacao);
            const bool achouSolicitada = LePrimeiraLinha(sdsConsultaLoc, solicitacao, [&](TSQLDataSet *q) {
                const auto campo = [q](const char *nome) { return q->FieldByName(QString::fromLatin1(nome)); };
                valDesconto = campo("VAL_DESCONTO")->AsFloat();
                perDesconto = campo("PER_DESCONTO")->AsFloat();
                valUnitario = campo("VAL_UNITARIO")->AsFloat();
                tipoDesconto = campo("TIPO_DESCONTO")->AsString().trimmed();
                tipoServico = campo("TIPO_SERVICO")->AsString().trimmed();
                vendedor = campo("VENDEDOR")->AsInteger();
                solicitada = campo("QUANTIDADE")->AsFloat();
                alocada = campo("QTD_ALOCADA")->AsFloat();
                indTot = campo("INDTOT")->AsInteger();
            });
            rastro.Bloco(QStringLiteral("CONSULTA QUANTIDADES NA O.S RESULTADOS: "));
            rastro.Linha(QStringLiteral("QUANTIDADE SOLICITADA: [") + rtl::FloatToStr(solicitada) + QLatin1Char(']'));
            rastro.Linha(QStringLiteral("QUANTIDADE ALOCADA: [") + rtl::FloatToStr(alocada) + QLatin1Char(']'));
            rastro.Separa();

            // 4.2-4.3 The OS, and the service the request belongs to.
            const bool osFechada = pendentes::OSFechada(sdsAuxMensagem, empresa, revenda, contato, p.NroOS,
                                                        p.NroSolicitacao, apl.Marca(), !contatoFechado);

            if (osFechada || contatoFechado) {
                // 4.4 Closed: the commitment goes back to free stock.
                rastro.Bloco(QStringLiteral("O.S ESTÁ FECHADA? [S] "));
                usa(qtdOferecida);
                if (ComprometeItemPendente)
                    diminuiComprometida(qtdOferecida);
                conclui(p, 8, QString());
            } else {
                // 4.5 Open: the part is allocated to the OS.
                rastro.Bloco(QStringLiteral("O.S ESTÁ FECHADA? [") + BooleanoParaTexto(false) + QLatin1Char(']'));
                const bool parcial = Maior(alocada, 0) && Maior(solicitada, alocada);
                // At most what the requested part still lacks: one allocated
                // in full takes nothing (no OS line, no reservation).
                const double falta = achouSolicitada ? std::max(0.0, solicitada - alocada) : qtdOferecida;
                const double qtdUsada = std::min(qtdOferecida, falta);
                const QString usada = usa(qtdUsada);
                const QString filtroContatoItem = QStringLiteral("  where EMPRESA      = ") + empresa
                                                  + QStringLiteral("    and REVENDA      = ") + revenda
                                                  + QStringLiteral("    and CONTATO      = ") + contato
                                                  + QStringLiteral("    and ITEM_ESTOQUE = ") + item;
                // The request's own line: another line of the item in the
                // same attendance is no part of this order.
                const QString filtroSolicitada = filtroContatoItem
                                                 + QStringLiteral("    and NRO_SOLICITACAO = ")
                                                 + QString::number(p.NroSolicitacao)
                                                 + QStringLiteral("    and NRO_LANCAMENTO  = ")
                                                 + QString::number(p.NroLancamento);
                if (!Maior(qtdUsada, 0)) {
                    conclui(p, 7, QString());
                } else {
                    if (parcial) {
                        rastro.Bloco(QStringLiteral("O.S JÁ POSSUI QUANTIDADE ALOCADA E A QUANTIDADE ALOCADA É MENOR QUE A "
                                                    "QUANTIDADE SOLICITADA, ")
                                     + QStringLiteral("ENTÃO É ENTRADA PARCIAL! "));
                        tracaEExecuta(QStringLiteral("ATUALIZA O ITEM NA OFI_PECA_SOLICITADA DE FORMA PARCIAL "),
                                      QStringLiteral("update OFI_PECA_SOLICITADA    set QTD_ALOCADA = coalesce(QTD_ALOCADA, 0) + ")
                                          + usada + filtroSolicitada + QStringLiteral("   and SITUACAO in (2, 9)"));
                        if (p.NroOS > 0) {
                            const QString filtroLinhaOS =
                                filtroContatoItem + QStringLiteral("    and NRO_SOLICITACAO    = ")
                                + QString::number(p.NroSolicitacao) + QStringLiteral("    and NRO_LANCAMENTO_SOL = ")
                                + QString::number(p.NroLancamento);
                            tracaEExecuta(QStringLiteral("ATUALIZA O ITEM NA OFI_PECA_OS DE FORMA PARCIAL "),
                                          QStringLiteral("update OFI_PECA_OS    set QUANTIDADE = coalesce(QUANTIDADE, 0) + ")
                                              + usada + filtroLinhaOS);
                            int lancamentoOS = 0;
                            LePrimeiraLinha(sdsAuxMensagem,
                                            QStringLiteral("select NRO_LANCAMENTO   from OFI_PECA_OS") + filtroLinhaOS,
                                            [&lancamentoOS](TSQLDataSet *q) {
                                                lancamentoOS = q->FieldByName(QStringLiteral("NRO_LANCAMENTO"))->AsInteger();
                                            });
                            if (lancamentoOS > 0)
                                tracaEExecuta(QStringLiteral("ATUALIZA O ITEM NA PEC_ROMANEIO DE FORMA PARCIAL "),
                                              QStringLiteral("update PEC_ROMANEIO    set QUANTIDADE = coalesce(QUANTIDADE, 0) + ")
                                                  + usada + filtroContatoItem
                                                  + QStringLiteral("    and NRO_LANCAMENTO = ")
                                                  + QString::number(lancamentoOS));
                        }
                    } else {
                        rastro.Bloco(QStringLiteral("O.S NÃO POSSUI QUANTIDADE ALOCADA, ENTÃO É ENTRADA NORMAL! "));
                        tracaEExecuta(QStringLiteral("ATUALIZA O ITEM NA OFI_PECA_SOLICITADA DE FORMA NORMAL "),
                                      QStringLiteral("update OFI_PECA_SOLICITADA    set SITUACAO    = 2,"
                                                     "        QTD_ALOCADA = coalesce(QTD_ALOCADA, 0) + ")
                                          + usada + filtroSolicitada + QStringLiteral("   and SITUACAO     = 4"));
                        if (p.NroOS > 0) {
                            // Numbered at the dealership the line is written
                            // for: the OS numbers of each dealership are its own.
                            const int lancamento = ModuloGeralEstoque().BuscaProximoNumeroTran(
                                sdsAuxB->SQLConnection(), Empresa, RevendaPedido, QStringLiteral("OFI_PECA_OS"),
                                QString::number(p.NroOS), 1);
                            if (lancamento < 1)
                                throw rtl::Exception(QStringLiteral("Não foi possível obter o número do lançamento da O.S [")
                                                     + QString::number(p.NroOS) + QStringLiteral("]."));
                            tracaEExecuta(
                                QStringLiteral("INSERE O ITEM NA OFI_PECA_OS "),
                                QStringLiteral("insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO,"
                                               " NRO_SOLICITACAO, NRO_LANCAMENTO_SOL, ITEM_ESTOQUE, VENDEDOR, TIPO_SERVICO,"
                                               " QUANTIDADE, VAL_DESCONTO, PER_DESCONTO, VAL_UNITARIO, TIPO_LANCAMENTO,"
                                               " TIPO_DESCONTO, SITUACAO, INDTOT) values (")
                                    + empresa + QStringLiteral(", ") + revenda + QStringLiteral(", ")
                                    + QString::number(p.NroOS) + QStringLiteral(", ") + QString::number(lancamento)
                                    + QStringLiteral(", ") + contato + QStringLiteral(", ")
                                    + QString::number(p.NroSolicitacao) + QStringLiteral(", ")
                                    + QString::number(p.NroLancamento) + QStringLiteral(", ") + item
                                    + QStringLiteral(", ") + QString::number(vendedor) + QStringLiteral(", ")
                                    + rtl::QuotedStr(tipoServico) + QStringLiteral(", ") + usada
                                    + QStringLiteral(", ") + Num(valDesconto) + QStringLiteral(", ")
                                    + Num(perDesconto) + QStringLiteral(", ") + Num(valUnitario)
                                    + QStringLiteral(", 1, ") + rtl::QuotedStr(tipoDesconto)
                                    + QStringLiteral(", 'A', ") + QString::number(indTot) + QLatin1Char(')'));
                        }
                    }
                    // The stock counters in one statement.
                    QStringList clausulas;
                    // Whether what this request takes completes it.
                    const double atendida = ArredondaValor(-2, alocada + qtdUsada);
                    if (ComprometeItemPendente
                        && (Iguais(atendida, solicitada)
                            || (Maior(atendida, solicitada) && p.Status == QLatin1String("5"))))
                        clausulas << QStringLiteral("QTD_COMPROMETIDA = QTD_COMPROMETIDA - ") + Num(p.Quantidade);
                    if (parcial) {
                        rastro.Bloco(QStringLiteral("É ENTRADA PARCIAL? [S]: ")
                                     + QStringLiteral("ATUALIZA A QTD_ALOCADA DA PEC_ITEM_REVENDA "));
                        clausulas << QStringLiteral("QTD_ALOCADA = QTD_ALOCADA + ") + usada;
                    } else {
                        rastro.Bloco(QStringLiteral("É ENTRADA PARCIAL? [N]: ")
                                     + QStringLiteral("ATUALIZA A QTD_ORCADA DA PEC_ITEM_REVENDA "));
                        clausulas << QStringLiteral("QTD_ORCADA = QTD_ORCADA + ") + usada;
                    }
                    tracaEExecuta(QStringLiteral("ATUALIZA O ITEM NA PEC_ITEM_REVENDA "),
                                  movimento::AtualizaItemRevenda(clausulas.join(QStringLiteral(", ")), filtroItem));
                    conclui(p, 7, QString());
                }
            }
        } else if (origem == QLatin1String("P")) {
            if (contatoFechado) {
                // 5.1 Closed counter attendance.
                rastro.Bloco(QStringLiteral("ATENDIMENTO BALCÃO ESTÁ FECHADO? [S] "));
                // The request keeps the quantity that came for it.
                const QString usada = usa(qtdOferecida);
                if (ComprometeItemPendente)
                    diminuiComprometida(qtdOferecida);
                conclui(p, 8, QStringLiteral(",        QUANTIDADE         = ") + usada);
            } else {
                // 5.2 Committed to the counter line.
                rastro.Bloco(QStringLiteral("ATENDIMENTO BALCÃO ESTÁ FECHADO? [N] "));
                const QString filtroBalcao = QStringLiteral("  where EMPRESA       = ") + empresa
                                             + QStringLiteral("    and REVENDA       = ") + revenda
                                             + QStringLiteral("    and ATENDE_BALCAO = ") + contato
                                             + QStringLiteral("    and ITEM_ESTOQUE  = ") + item
                                             + QStringLiteral("    and ORDEM         = ")
                                             + QString::number(p.NroLancamento);
                const QString linhaBalcao =
                    QStringLiteral("select QUANTIDADE,        QTDE_COMPROMETIDA   from PEC_PECA_BALCAO") + filtroBalcao;
                rastro.Bloco(QStringLiteral("É PEDIDO DE BALCÃO? [S]"));
                rastro.BlocoSQL(QStringLiteral("BUSCA QUANTIDADES NO ATENDIMENTO "), linhaBalcao);
                double quantidadeLinha = 0, comprometidaLinha = 0;
                const bool achouLinha = LePrimeiraLinha(sdsConsultaLoc, linhaBalcao, [&](TSQLDataSet *q) {
                    quantidadeLinha = q->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat();
                    comprometidaLinha = q->FieldByName(QStringLiteral("QTDE_COMPROMETIDA"))->AsFloat();
                });
                // At most what the counter line still lacks: one committed in
                // full takes nothing.
                const double falta =
                    achouLinha ? std::max(0.0, quantidadeLinha - comprometidaLinha) : qtdOferecida;
                const double qtdUsada = std::min(qtdOferecida, falta);
                const QString usada = usa(qtdUsada);
                if (!Maior(qtdUsada, 0)) {
                    conclui(p, 7, QString());
                } else {
                    const double atendida = ArredondaValor(-2, comprometidaLinha + qtdUsada);
                    if (ComprometeItemPendente
                        && (Iguais(atendida, quantidadeLinha)
                            || (Maior(atendida, quantidadeLinha) && p.Status == QLatin1String("5"))))
                        tracaEExecuta(QStringLiteral("ATUALIZA QTD_COMPROMETIDA NA PEC_ITEM_REVENDA"),
                                      movimento::AtualizaItemRevenda(
                                          QStringLiteral("QTD_COMPROMETIDA = QTD_COMPROMETIDA - ") + Num(p.Quantidade),
                                          filtroItem));
                    tracaEExecuta(QStringLiteral("ATUALIZA QTDE_COMPROMETIDA NA PEC_PECA_BALCAO"),
                                  QStringLiteral("update PEC_PECA_BALCAO    set COMPROMETIDO      = 'S',"
                                                 "        QTDE_COMPROMETIDA = coalesce(QTDE_COMPROMETIDA, 0) + ")
                                      + usada + filtroBalcao);
                    const double disponivel = ModuloGeralEstoque().MovimentaItem(
                        sdsAuxB->SQLConnection(), Empresa, RevendaPedido, ItemEstoque, QStringLiteral("DISPONIVEL"),
                        QStringLiteral("BALCAO"), 0, true);
                    tracaEExecuta(QStringLiteral("ATUALIZA QTDE_DISPONIVEL NA PEC_PECA_BALCAO"),
                                  QStringLiteral("update PEC_PECA_BALCAO    set QTDE_DISPONIVEL = ") + Num(disponivel)
                                      + QStringLiteral(",       VAL_TOTAL = VAL_UNITARIO * QUANTIDADE") + filtroBalcao);
                    conclui(p, 7, QString());
                    tracaEExecuta(QStringLiteral("ATUALIZA QTD_NEGOCIACAO NA PEC_ITEM_REVENDA"),
                                  movimento::AtualizaItemRevenda(QStringLiteral("QTD_NEGOCIACAO = QTD_NEGOCIACAO + ") + usada,
                                                                 filtroItem));
                }
            }
        }

        // 6. The Cummins back-order tables and the attendance.
        if (apl.Marca() == QLatin1String("CUMI"))
            AtualizaPendenteCummins(Empresa, RevendaPedido, ItemEstoque, Pedido, QtdNota, p.Contato);
    }

    // 7. The trace goes to the application log.
    rastro.Fim(ItemEstoque);
    ModuloGeralEstoque().GravaSisLogAsync(Empresa, RevendaPedido, apl.Usuario(), 7, 5, 6, rastro.Texto());
    return true;
}

void TdmPecaServer::AtualizaPendenteCummins(int Empresa, int RevendaPedido, int ItemEstoque,
                                            const QString &Pedido, double QtdNota, int Contato)
{
    const QString empresa = QString::number(Empresa);
    const QString revenda = QString::number(RevendaPedido);
    const QString item = QString::number(ItemEstoque);
    const QString contato = QString::number(Contato);
    const QString filtroContato = QStringLiteral("  where EMPRESA = ") + empresa
                                  + QStringLiteral("    and REVENDA = ") + revenda
                                  + QStringLiteral("    and CONTATO = ") + contato;

    // 6.1 The brand order of the attendance.
    QString tabela, pedidoCummins;
    LePrimeiraLinha(sdsAuxMensagem,
                    QStringLiteral("select PEDIDO_PARTNET,        PEDIDO_VOVOZO   from OFI_ATENDIMENTO") + filtroContato,
                    [&](TSQLDataSet *q) {
                        const QString partnet = q->FieldByName(QStringLiteral("PEDIDO_PARTNET"))->AsString().trimmed();
                        const QString vovozo = q->FieldByName(QStringLiteral("PEDIDO_VOVOZO"))->AsString().trimmed();
                        if (!partnet.isEmpty()) {
                            tabela = QStringLiteral("CUM_PARTNET");
                            pedidoCummins = partnet;
                        }
                        if (!vovozo.isEmpty()) {
                            tabela = QStringLiteral("CUM_VOVOZO_PEDIDO_ITENS");
                            pedidoCummins = vovozo;
                        }
                    });
    if (tabela.isEmpty())
        return;

    // 6.2 Its line of the item.
    const QString filtroPedido = QStringLiteral("  where EMPRESA              = ") + empresa
                                 + QStringLiteral("    and REVENDA              = ") + revenda
                                 + QStringLiteral("    and PEDIDO               = ") + rtl::QuotedStr(pedidoCummins)
                                 + QStringLiteral("    and ITEM_ESTOQUE_CUMMINS = ") + item;
    double backOrder = 0;
    if (!LePrimeiraLinha(sdsAAux, QStringLiteral("select QUANTIDADE_BO   from ") + tabela + filtroPedido,
                         [&backOrder](TSQLDataSet *q) {
                             backOrder = q->FieldByName(QStringLiteral("QUANTIDADE_BO"))->AsFloat();
                         }))
        return;

    // 6.3 What the arrival leaves on back order.
    const double saldo = backOrder - QtdNota;
    QString saldoClausulas;
    if (saldo <= 0)
        saldoClausulas = QStringLiteral(",        QTD_SELECAO          = QTD_SELECAO + ") + Num(backOrder)
                         + QStringLiteral(" - QTD_ATENDIDA,        QUANTIDADE_BO        = 0,"
                                          "        SITUACAO_ITEM        = 'S'");
    else
        saldoClausulas = QStringLiteral(",        QTD_SELECAO          = QTD_SELECAO + ") + Num(QtdNota)
                         + QStringLiteral(" - QTD_ATENDIDA,        QUANTIDADE_BO        = ") + Num(saldo)
                         + QStringLiteral(",        SITUACAO_ITEM        = 'B'");
    ExecutaComandoEstoque(sdsAAux, QStringLiteral("update ") + tabela
                                       + QStringLiteral("    set NUMERO_NOTA_SAIDA    = null,"
                                                        "        SERIE_NOTA_SAIDA     = null,"
                                                        "        TIPO_TRANSACAO_SAIDA = null,"
                                                        "        CONTADOR_SAIDA       = null,"
                                                        "        ORDEM_NOTA_SAIDA     = null,"
                                                        "        ROMANEIO_AUTO_GERADO = null,"
                                                        "        CONTATO_ROMANEIO     = null,"
                                                        "        ROMANEIO             = null")
                                       + saldoClausulas + filtroPedido);
    ExecutaComandoEstoque(sdsAAux, QStringLiteral("update ") + tabela
                                       + QStringLiteral("    set QTD_SELECAO = 0") + filtroPedido
                                       + QStringLiteral("    and QTD_SELECAO < 0"));

    // 6.4 The counter reservations of the item.
    const QString filtroItem = movimento::FiltroItem(Empresa, RevendaPedido, ItemEstoque);
    const QString qtdNota = Num(QtdNota);
    ExecutaComandoEstoque(sdsAAux, movimento::AtualizaItemRevenda(
                                       QStringLiteral("QTD_NEGOCIACAO = QTD_NEGOCIACAO - ") + qtdNota, filtroItem)
                                       + QStringLiteral("   and QTD_NEGOCIACAO > 0"));
    ExecutaComandoEstoque(sdsAAux, movimento::AtualizaItemRevenda(QStringLiteral("QTD_NEGOCIACAO = 0"), filtroItem)
                                       + QStringLiteral("   and QTD_NEGOCIACAO < 0"));
    ExecutaComandoEstoque(sdsAAux, movimento::AtualizaItemRevenda(
                                       QStringLiteral("QTD_COMPROMETIDA = QTD_COMPROMETIDA + ") + qtdNota, filtroItem));
    ExecutaComandoEstoque(sdsAAux, movimento::AtualizaItemRevenda(QStringLiteral("QTD_COMPROMETIDA = 0"), filtroItem)
                                       + QStringLiteral("   and QTD_COMPROMETIDA < 0"));

    // 6.5 The counter lines of the contact for the item, archived and gone.
    ArquivaPecasBalcaoNFEmitida(sdsAAux, Empresa, RevendaPedido, contato, ItemEstoque);
    ExecutaComandoEstoque(sdsAAux, QStringLiteral("delete from PEC_PECA_BALCAO  where EMPRESA       = ") + empresa
                                       + QStringLiteral("    and REVENDA       = ") + revenda
                                       + QStringLiteral("    and ATENDE_BALCAO = ") + contato
                                       + QStringLiteral("    and ITEM_ESTOQUE  = ") + item);

    // 6.6 Nothing of the order left pending for the item: the attendance ends.
    const bool pendente = LePrimeiraLinha(
        sdsAAux,
        QStringLiteral("select PP.ITEM_ESTOQUE,        IP.QTDE_PEDIDA,        PP.QUANTIDADE"
                       "   from PEC_ITEM_PEDIDO IP"
                       "  inner join OFI_PECA_PENDENTE PP on PP.EMPRESA      = IP.EMPRESA"
                       "                                 and PP.REVENDA      = IP.REVENDA"
                       "                                 and PP.PEDIDO       = IP.PEDIDO"
                       "                                 and PP.ITEM_ESTOQUE = IP.ITEM_ESTOQUE"
                       "  where IP.EMPRESA      = ")
            + empresa + QStringLiteral("    and IP.REVENDA      = ") + revenda
            + QStringLiteral("    and IP.PEDIDO       = ") + rtl::QuotedStr(Pedido)
            + QStringLiteral("    and IP.ITEM_ESTOQUE = ") + item
            + QStringLiteral("    and PP.STATUS_PROVIDENCIA IN ('0','2','3', '5')"),
        [](TSQLDataSet *) {});
    if (!pendente)
        ExecutaComandoEstoque(sdsAAux, QStringLiteral("update OFI_ATENDIMENTO    set SITUACAO = 9") + filtroContato);
}
