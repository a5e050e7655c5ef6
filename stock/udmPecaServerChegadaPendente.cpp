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
#include "stock/RegistroChegada.h"

#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// The trace of one call: lines separated by CR LF, made only of the rules,
// blocks and SQL blocks below. The traced statements run through it: each
// one's SQL block is written just before it runs, so the trace follows the
// statements in the order they ran.
class TRastroPendente
{
public:
    // sdsTrNF03 runs the traced statements.
    explicit TRastroPendente(TSQLDataSet *AExecutor) : FExecutor(AExecutor) {}

    // "INICIO ..." and the header rule.
    void Inicio(int ItemEstoque)
    {
        FTexto += QStringLiteral("INICIO AtualizaItemPendente DO ITEM: [") + QString::number(ItemEstoque)
                  + QLatin1Char(']') + kCRLF + QString(42, QLatin1Char('=')) + QLatin1Char(' ') + kCRLF;
    }
    // The title and the separator.
    void Bloco(const QString &Titulo) { FTexto += Titulo + kCRLF + Separador() + kCRLF; }
    // Lines of a block's body, each ended by CR LF.
    void Linha(const QString &Texto) { FTexto += Texto + kCRLF; }
    void Separa() { Linha(Separador()); }
    void Fim(int ItemEstoque)
    {
        FTexto += QStringLiteral("FIM AtualizaItemPendente DO ITEM: [") + QString::number(ItemEstoque)
                  + QLatin1Char(']');
    }
    const QString &Texto() const { return FTexto; }

    // ---- the traced statements: the SQL block, then the statement
    // An update, insert or delete, on the statement runner.
    // The rows it changed.
    int Executa(const QString &Titulo, const QString &Comando)
    {
        BlocoSQL(Titulo, Comando);
        return ExecutaComandoEstoque(FExecutor, Comando);
    }
    // A look-up on `sds`: `le` gets its first row; whether there was one.
    template <class F>
    bool LePrimeira(const QString &Titulo, TSQLDataSet *sds, const QString &Comando, F le)
    {
        BlocoSQL(Titulo, Comando);
        return LePrimeiraLinha(sds, Comando, le);
    }
    // A query on `sds`: `le` gets every row.
    template <class F>
    void LeTodas(const QString &Titulo, TSQLDataSet *sds, const QString &Comando, F le)
    {
        BlocoSQL(Titulo, Comando);
        TConsultaAberta q(sds, Comando);
        for (sds->First(); !sds->Eof(); sds->Next())
            le(q);
    }

private:
    static QString Separador() { return QString(56, QLatin1Char('=')); }
    // The title, the separator, the statement with its runs of blanks made
    // one, the separator.
    void BlocoSQL(const QString &Titulo, const QString &Comando)
    {
        Bloco(Titulo);
        FTexto += QStringLiteral("SQL: ") + RemoveEspacosDuplos(Comando, true) + kCRLF + Separador() + kCRLF;
    }

    TSQLDataSet *FExecutor;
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

// The contact of a request: closed, and its origin ("O" workshop, "P"
// counter; empty without a row).
struct TContatoPendente
{
    bool Fechado = false;
    QString Origem;
};

// The requested part of a workshop request: zeros, empty texts and INDTOT 1
// when it is not found.
struct TSolicitada
{
    bool Encontrada = false;
    double ValDesconto = 0;
    double PerDesconto = 0;
    double ValUnitario = 0;
    QString TipoDesconto;
    QString TipoServico;
    int Vendedor = 0;
    double Quantidade = 0;  // requested
    double Alocada = 0;     // already allocated
    int IndTot = 1;
};

// The counter line of a counter request: zeros when it is not found.
struct TLinhaBalcao
{
    bool Encontrada = false;
    double Quantidade = 0;
    double Comprometida = 0;
};

// A number as the statements and the trace carry it ("2.5").
QString Num(double Valor)
{
    return movimento::NumeroCalculado(Valor);
}

using pendentes::Iguais;
using pendentes::Maior;

// One call of TdmPecaServer::AtualizaItemPendente, one member per step, in
// the order they run.
class TChegadaPendente
{
public:
    TChegadaPendente(TdmPecaServer &AModulo, int AEmpresa, int ARevendaPedido, int AItemEstoque,
                     const QString &APedido, double AQtdNota, bool AComprometeItemPendente,
                     TRegistroChegada *ARegistro, int AOrdem)
        : m(AModulo), apl(SessaoEstoque()), Empresa(AEmpresa), RevendaPedido(ARevendaPedido),
          ItemEstoque(AItemEstoque), Pedido(APedido), QtdNota(AQtdNota),
          ComprometeItemPendente(AComprometeItemPendente), empresa(QString::number(AEmpresa)),
          revenda(QString::number(ARevendaPedido)), item(QString::number(AItemEstoque)),
          pedido(rtl::QuotedStr(APedido)), qtdNota(Num(AQtdNota)),
          hoje(DataPSql(apl.BancoDados(), apl.DataProcessamento())),
          filtroItem(movimento::FiltroItem(AEmpresa, ARevendaPedido, AItemEstoque)), rastro(AModulo.sdsTrNF03),
          restante(AQtdNota), registro(ARegistro), ordem(AOrdem)
    {
    }

    // The whole call: the requests in turn while some of the invoice's
    // quantity is left, then the trace to the log.
    bool Executa();

private:
    QVector<TPendente> LePendentes();                                       // 2.
    bool AtendePendente(const TPendente &p);                                // 3.
    void RastreiaPendente(const TPendente &p, bool pedidoMaior);            // 3.1
    bool AtendimentoAgendado(const TPendente &p) const;                     // 3.2
    TContatoPendente LeContato(const TPendente &p) const;                   // 3.3
    void AtendeOficina(const TPendente &p, bool contatoFechado, double qtdOferecida);  // 4.
    TSolicitada LeSolicitada(const TPendente &p);                           // 4.1
    void DevolveComprometida(const TPendente &p, double qtdOferecida);      // 4.4
    void AlocaOficina(const TPendente &p, const TSolicitada &s, double qtdOferecida);  // 4.5
    void AlocaParcial(const TPendente &p, const QString &usada);
    void AlocaNormal(const TPendente &p, const TSolicitada &s, const QString &usada);
    void MovimentaReservasOficina(const TPendente &p, const TSolicitada &s, double qtdUsada,
                                  const QString &usada, bool parcial);
    void AtendeBalcao(const TPendente &p, bool contatoFechado, double qtdOferecida);   // 5.
    void EncerraBalcaoFechado(const TPendente &p, double qtdOferecida);     // 5.1
    void ComprometeBalcao(const TPendente &p, double qtdOferecida);         // 5.2
    TLinhaBalcao LeLinhaBalcao(const QString &filtroBalcao);
    void GravaRastro();                                                     // 7.

    // The quantity a request takes, in the trace before the statements that
    // move it; the rest stays for the requests after it. Its number text.
    QString Usa(double quantidade);
    // The commitment of `quantidade` back to free stock.
    void DiminuiComprometida(double quantidade);
    // Concludes the request with `status`: only a request still in 5
    // changes; one in 6 keeps it.
    void Conclui(const TPendente &p, int status, const QString &maisColunas);
    // "  where" company, dealership, contact and item.
    QString FiltroContatoItem(const TPendente &p) const;

    TdmPecaServer &m;
    TAplicacao &apl;
    const int Empresa;
    const int RevendaPedido;
    const int ItemEstoque;
    const QString Pedido;
    const double QtdNota;
    const bool ComprometeItemPendente;
    // The arguments as the statements carry them.
    const QString empresa;
    const QString revenda;
    const QString item;
    const QString pedido;
    const QString qtdNota;
    const QString hoje;  // the processing date
    const QString filtroItem;

    TRastroPendente rastro;
    // The requests share the invoice's quantity: each takes from what the
    // requests before it left, so together they never get more than arrived.
    double restante;
    // The invoice's record, when it keeps one: what was written for the
    // request being served.
    TRegistroChegada *const registro;
    const int ordem;
    // The request being served, its row in the record and what was written.
    TChavePendente chave;
    int sequencia = 0;
    TPassoChegada passo;
};

bool TChegadaPendente::Executa()
{
    rastro.Inicio(ItemEstoque);
    const QVector<TPendente> pendentes = LePendentes();
    if (pendentes.isEmpty())
        return false;
    for (const TPendente &p : pendentes) {
        // Nothing left to hand out: the remaining requests wait as they are.
        if (!Maior(restante, 0))
            break;
        if (!AtendePendente(p))
            return false;
    }
    GravaRastro();
    return true;
}

// 2. The requests waiting for this order and item, oldest contact first:
// the order in which the entry's own arrival step told them that their
// parts came, so the arrived quantity goes to the same requests.
QVector<TPendente> TChegadaPendente::LePendentes()
{
    const QString consulta =
        QStringLiteral("select OPP.CONTATO,        OPP.NRO_OS,        OPP.CONTADOR,        OPP.NRO_SOLICITACAO,"
                       "        OPP.NRO_LANCAMENTO,        OPP.STATUS_PROVIDENCIA,        OPP.QUANTIDADE"
                       "   from OFI_PECA_PENDENTE OPP")
        + pendentes::JuncaoContatoPendente() + QStringLiteral("  where OPP.EMPRESA      = ") + empresa + QStringLiteral("    and OPP.REVENDA      = ") + revenda
        + QStringLiteral("    and OPP.PEDIDO       = ") + pedido
        + QStringLiteral("    and OPP.ITEM_ESTOQUE = ") + item
        + QStringLiteral("   and OPP.STATUS_PROVIDENCIA in (5, 6)") + pendentes::OrdemDeChegada();
    QVector<TPendente> pendentes;
    rastro.LeTodas(QStringLiteral("CONSULTA OFI_PECA_PENDENTE: "), m.sdsAuxA, consulta,
                   [&pendentes](const TConsultaAberta &q) {
                       TPendente p;
                       p.Contato = q.Campo("CONTATO")->AsInteger();
                       p.NroOS = q.Campo("NRO_OS")->AsInteger();
                       p.Contador = q.Campo("CONTADOR")->AsInteger();
                       p.NroSolicitacao = q.Campo("NRO_SOLICITACAO")->AsInteger();
                       p.NroLancamento = q.Campo("NRO_LANCAMENTO")->AsInteger();
                       p.Status = q.Texto("STATUS_PROVIDENCIA");
                       p.Quantidade = q.Valor("QUANTIDADE");
                       pendentes.push_back(p);
                   });
    return pendentes;
}

// 3. One request; false when a scheduled Toyota attendance stops the pass.
bool TChegadaPendente::AtendePendente(const TPendente &p)
{
    // What the request may take: what is left of the invoice, at most its
    // pending quantity.
    const bool pedidoMaior = p.Quantidade > restante;
    const double qtdOferecida = pedidoMaior ? restante : p.Quantidade;
    RastreiaPendente(p, pedidoMaior);
    if (AtendimentoAgendado(p))
        return false;
    chave = TChavePendente{RevendaPedido, p.Contato, ItemEstoque, p.Contador};
    sequencia = registro ? registro->Inicia(chave, ordem) : 0;
    passo = TPassoChegada();
    const TContatoPendente contato = LeContato(p);
    if (contato.Origem == QLatin1String("O"))
        AtendeOficina(p, contato.Fechado, qtdOferecida);
    else if (contato.Origem == QLatin1String("P"))
        AtendeBalcao(p, contato.Fechado, qtdOferecida);
    if (registro)
        registro->Completa(sequencia, chave, passo);
    // 6. The Cummins back-order tables and the attendance.
    if (apl.Marca() == QLatin1String("CUMI"))
        m.AtualizaPendenteCummins(Empresa, RevendaPedido, ItemEstoque, Pedido, QtdNota, p.Contato);
    return true;
}

// 3.1 The request as read, and whose quantity it takes.
void TChegadaPendente::RastreiaPendente(const TPendente &p, bool pedidoMaior)
{
    rastro.Bloco(QStringLiteral("CONSULTA OFI_PECA_PENDENTE RESULTADOS: "));
    rastro.Linha(QStringLiteral("CONTATO: [") + QString::number(p.Contato) + QLatin1Char(']'));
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
}

// 3.2 A Toyota request without OS whose attendance is a scheduled workshop
// visit stops the pass.
bool TChegadaPendente::AtendimentoAgendado(const TPendente &p) const
{
    if (apl.Marca() != QLatin1String("TOYO") || p.NroOS != 0)
        return false;
    int agendado = 0;
    LePrimeiraLinha(m.sdsAuxMensagem,
                    QStringLiteral("select CONTATO   from OFI_ATENDIMENTO  where EMPRESA = ")
                        + QString::number(apl.Empresa()) + QStringLiteral("    and REVENDA = ")
                        + QString::number(apl.Revenda()) + QStringLiteral("    and CONTATO = ")
                        + QString::number(p.Contato)
                        + QStringLiteral("    and ORIGEM  = 'O'    and DTA_AGENDAMENTO is not null"
                                         "    and DTA_AGENDAMENTO > ")
                        + DataPSql(apl.BancoDados(), rtl::EncodeDate(1899, 12, 31)),
                    [&agendado](TSQLDataSet *q) {
                        agendado = q->FieldByName(QStringLiteral("CONTATO"))->AsInteger();
                    });
    return agendado > 0;
}

// 3.3 The contact.
TContatoPendente TChegadaPendente::LeContato(const TPendente &p) const
{
    QString situacao;
    TContatoPendente contato;
    LePrimeiraLinha(m.sdsAuxMensagem,
                    QStringLiteral("select SITUACAO,        ORIGEM   from CAC_CONTATO  where EMPRESA = ") + empresa
                        + QStringLiteral("    and REVENDA = ") + revenda + QStringLiteral("    and CONTATO = ")
                        + QString::number(p.Contato),
                    [&](TSQLDataSet *q) {
                        situacao = q->FieldByName(QStringLiteral("SITUACAO"))->AsString().trimmed();
                        contato.Origem = q->FieldByName(QStringLiteral("ORIGEM"))->AsString().trimmed();
                    });
    contato.Fechado = situacao == QLatin1String("F");
    return contato;
}

// 4. A workshop request.
void TChegadaPendente::AtendeOficina(const TPendente &p, bool contatoFechado, double qtdOferecida)
{
    const TSolicitada s = LeSolicitada(p);
    // 4.2-4.3 The OS, and the service the request belongs to.
    const bool osFechada = pendentes::OSFechada(m.sdsAuxMensagem, empresa, revenda, QString::number(p.Contato),
                                                p.NroOS, p.NroSolicitacao, apl.Marca(), !contatoFechado);
    if (osFechada || contatoFechado)
        DevolveComprometida(p, qtdOferecida);
    else
        AlocaOficina(p, s, qtdOferecida);
}

// 4.1 The requested part.
TSolicitada TChegadaPendente::LeSolicitada(const TPendente &p)
{
    const QString solicitacao =
        QStringLiteral("select OPS.SEM_ESTOQUE,        OPS.VAL_DESCONTO,        OPS.PER_DESCONTO,"
                       "        OPS.VAL_UNITARIO,        OPS.TIPO_DESCONTO,        OSO.TIPO_SERVICO,"
                       "        OAT.VENDEDOR,        OPS.QUANTIDADE,        OPS.QTD_ALOCADA,"
                       "        coalesce(OPS.INDTOT, 1) INDTOT")
        + pendentes::DeSolicitada(empresa, revenda, QString::number(p.Contato), p.NroSolicitacao, p.NroLancamento);
    rastro.Bloco(QStringLiteral("É PEDIDO DE OFICINA? [S]"));
    TSolicitada s;
    s.Encontrada = rastro.LePrimeira(
        QStringLiteral("BUSCA QUANTIDADES NA O.S "), m.sdsConsultaLoc, solicitacao, [&s](TSQLDataSet *q) {
            const auto campo = [q](const char *nome) { return q->FieldByName(QString::fromLatin1(nome)); };
            s.ValDesconto = campo("VAL_DESCONTO")->AsFloat();
            s.PerDesconto = campo("PER_DESCONTO")->AsFloat();
            s.ValUnitario = campo("VAL_UNITARIO")->AsFloat();
            s.TipoDesconto = campo("TIPO_DESCONTO")->AsString().trimmed();
            s.TipoServico = campo("TIPO_SERVICO")->AsString().trimmed();
            s.Vendedor = campo("VENDEDOR")->AsInteger();
            s.Quantidade = campo("QUANTIDADE")->AsFloat();
            s.Alocada = campo("QTD_ALOCADA")->AsFloat();
            s.IndTot = campo("INDTOT")->AsInteger();
        });
    rastro.Bloco(QStringLiteral("CONSULTA QUANTIDADES NA O.S RESULTADOS: "));
    rastro.Linha(QStringLiteral("QUANTIDADE SOLICITADA: [") + rtl::FloatToStr(s.Quantidade) + QLatin1Char(']'));
    rastro.Linha(QStringLiteral("QUANTIDADE ALOCADA: [") + rtl::FloatToStr(s.Alocada) + QLatin1Char(']'));
    rastro.Separa();
    return s;
}

// 4.4 Closed: the commitment goes back to free stock.
void TChegadaPendente::DevolveComprometida(const TPendente &p, double qtdOferecida)
{
    rastro.Bloco(QStringLiteral("O.S ESTÁ FECHADA? [S] "));
    Usa(qtdOferecida);
    if (ComprometeItemPendente)
        DiminuiComprometida(qtdOferecida);
    Conclui(p, 8, QString());
}

// 4.5 Open: the part is allocated to the OS.
void TChegadaPendente::AlocaOficina(const TPendente &p, const TSolicitada &s, double qtdOferecida)
{
    rastro.Bloco(QStringLiteral("O.S ESTÁ FECHADA? [") + BooleanoParaTexto(false) + QLatin1Char(']'));
    const bool parcial = Maior(s.Alocada, 0) && Maior(s.Quantidade, s.Alocada);
    // At most what the requested part still lacks: one allocated in full
    // takes nothing (no OS line, no reservation).
    const double falta = s.Encontrada ? std::max(0.0, s.Quantidade - s.Alocada) : qtdOferecida;
    const double qtdUsada = std::min(qtdOferecida, falta);
    const QString usada = Usa(qtdUsada);
    if (Maior(qtdUsada, 0)) {
        if (parcial)
            AlocaParcial(p, usada);
        else
            AlocaNormal(p, s, usada);
        MovimentaReservasOficina(p, s, qtdUsada, usada, parcial);
    }
    Conclui(p, 7, QString());
}

// The request's own requested line: another line of the item in the same
// attendance is no part of this order.
QString TChegadaPendente::FiltroContatoItem(const TPendente &p) const
{
    return QStringLiteral("  where EMPRESA      = ") + empresa + QStringLiteral("    and REVENDA      = ") + revenda
           + QStringLiteral("    and CONTATO      = ") + QString::number(p.Contato)
           + QStringLiteral("    and ITEM_ESTOQUE = ") + item;
}

// A partial arrival: added to what the requested part, its OS line and its
// picking-list line already hold.
void TChegadaPendente::AlocaParcial(const TPendente &p, const QString &usada)
{
    const QString filtroContatoItem = FiltroContatoItem(p);
    rastro.Bloco(QStringLiteral("O.S JÁ POSSUI QUANTIDADE ALOCADA E A QUANTIDADE ALOCADA É MENOR QUE A "
                                "QUANTIDADE SOLICITADA, ")
                 + QStringLiteral("ENTÃO É ENTRADA PARCIAL! "));
    if (rastro.Executa(QStringLiteral("ATUALIZA O ITEM NA OFI_PECA_SOLICITADA DE FORMA PARCIAL "),
                   QStringLiteral("update OFI_PECA_SOLICITADA    set QTD_ALOCADA = coalesce(QTD_ALOCADA, 0) + ")
                       + usada + filtroContatoItem + QStringLiteral("    and NRO_SOLICITACAO = ")
                       + QString::number(p.NroSolicitacao) + QStringLiteral("    and NRO_LANCAMENTO  = ")
                       + QString::number(p.NroLancamento) + QStringLiteral("   and SITUACAO in (2, 9)"))
        > 0)
        passo.AlocadaSolicitada += usada.toDouble();
    if (p.NroOS <= 0)
        return;
    const QString filtroLinhaOS = filtroContatoItem + QStringLiteral("    and NRO_SOLICITACAO    = ")
                                  + QString::number(p.NroSolicitacao)
                                  + QStringLiteral("    and NRO_LANCAMENTO_SOL = ") + QString::number(p.NroLancamento);
    const bool linhaOS =
        rastro.Executa(QStringLiteral("ATUALIZA O ITEM NA OFI_PECA_OS DE FORMA PARCIAL "),
                       QStringLiteral("update OFI_PECA_OS    set QUANTIDADE = coalesce(QUANTIDADE, 0) + ") + usada
                           + filtroLinhaOS)
        > 0;
    int lancamentoOS = 0;
    LePrimeiraLinha(m.sdsAuxMensagem, QStringLiteral("select NRO_LANCAMENTO   from OFI_PECA_OS") + filtroLinhaOS,
                    [&lancamentoOS](TSQLDataSet *q) {
                        lancamentoOS = q->FieldByName(QStringLiteral("NRO_LANCAMENTO"))->AsInteger();
                    });
    passo.LancamentoOS = lancamentoOS;
    if (linhaOS)
        passo.QuantidadeOS += usada.toDouble();
    if (lancamentoOS > 0
        && rastro.Executa(QStringLiteral("ATUALIZA O ITEM NA PEC_ROMANEIO DE FORMA PARCIAL "),
                          QStringLiteral("update PEC_ROMANEIO    set QUANTIDADE = coalesce(QUANTIDADE, 0) + ")
                              + usada + filtroContatoItem + QStringLiteral("    and NRO_LANCAMENTO = ")
                              + QString::number(lancamentoOS))
               > 0)
        passo.QuantidadeRomaneio += usada.toDouble();
}

// A normal arrival: the requested part allocated, and its OS line written.
void TChegadaPendente::AlocaNormal(const TPendente &p, const TSolicitada &s, const QString &usada)
{
    rastro.Bloco(QStringLiteral("O.S NÃO POSSUI QUANTIDADE ALOCADA, ENTÃO É ENTRADA NORMAL! "));
    if (rastro.Executa(QStringLiteral("ATUALIZA O ITEM NA OFI_PECA_SOLICITADA DE FORMA NORMAL "),
                   QStringLiteral("update OFI_PECA_SOLICITADA    set SITUACAO    = 2,"
                                  "        QTD_ALOCADA = coalesce(QTD_ALOCADA, 0) + ")
                       + usada + FiltroContatoItem(p) + QStringLiteral("    and NRO_SOLICITACAO = ")
                       + QString::number(p.NroSolicitacao) + QStringLiteral("    and NRO_LANCAMENTO  = ")
                       + QString::number(p.NroLancamento) + QStringLiteral("   and SITUACAO     = 4"))
        > 0) {
        passo.SituacaoSolicitadaAnterior = QStringLiteral("4");
        passo.AlocadaSolicitada += usada.toDouble();
    }
    if (p.NroOS <= 0)
        return;
    // Numbered at the dealership the line is written for: the OS numbers of
    // each dealership are its own.
    const int lancamento = ModuloGeralEstoque().BuscaProximoNumeroTran(
        m.sdsAuxB->SQLConnection(), Empresa, RevendaPedido, QStringLiteral("OFI_PECA_OS"), QString::number(p.NroOS), 1);
    if (lancamento < 1)
        throw rtl::Exception(QStringLiteral("Não foi possível obter o número do lançamento da O.S [")
                             + QString::number(p.NroOS) + QStringLiteral("]."));
    rastro.Executa(QStringLiteral("INSERE O ITEM NA OFI_PECA_OS "),
                   QStringLiteral("insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO,"
                                  " NRO_SOLICITACAO, NRO_LANCAMENTO_SOL, ITEM_ESTOQUE, VENDEDOR, TIPO_SERVICO,"
                                  " QUANTIDADE, VAL_DESCONTO, PER_DESCONTO, VAL_UNITARIO, TIPO_LANCAMENTO,"
                                  " TIPO_DESCONTO, SITUACAO, INDTOT) values (")
                       + empresa + QStringLiteral(", ") + revenda + QStringLiteral(", ") + QString::number(p.NroOS)
                       + QStringLiteral(", ") + QString::number(lancamento) + QStringLiteral(", ")
                       + QString::number(p.Contato) + QStringLiteral(", ") + QString::number(p.NroSolicitacao)
                       + QStringLiteral(", ") + QString::number(p.NroLancamento) + QStringLiteral(", ") + item
                       + QStringLiteral(", ") + QString::number(s.Vendedor) + QStringLiteral(", ")
                       + rtl::QuotedStr(s.TipoServico) + QStringLiteral(", ") + usada + QStringLiteral(", ")
                       + Num(s.ValDesconto) + QStringLiteral(", ") + Num(s.PerDesconto) + QStringLiteral(", ")
                       + Num(s.ValUnitario) + QStringLiteral(", 1, ") + rtl::QuotedStr(s.TipoDesconto)
                       + QStringLiteral(", 'A', ") + QString::number(s.IndTot) + QLatin1Char(')'));
    passo.LancamentoOS = lancamento;
    passo.QuantidadeOS += usada.toDouble();
}

// The stock counters of a workshop arrival in one statement.
void TChegadaPendente::MovimentaReservasOficina(const TPendente &p, const TSolicitada &s, double qtdUsada,
                                                const QString &usada, bool parcial)
{
    QStringList clausulas;
    // Whether what this request takes completes it.
    const double atendida = ArredondaValor(-2, s.Alocada + qtdUsada);
    if (ComprometeItemPendente
        && (Iguais(atendida, s.Quantidade) || (Maior(atendida, s.Quantidade) && p.Status == QLatin1String("5")))) {
        clausulas << QStringLiteral("QTD_COMPROMETIDA = QTD_COMPROMETIDA - ") + Num(p.Quantidade);
        passo.Comprometida -= p.Quantidade;
    }
    if (parcial) {
        rastro.Bloco(QStringLiteral("É ENTRADA PARCIAL? [S]: ")
                     + QStringLiteral("ATUALIZA A QTD_ALOCADA DA PEC_ITEM_REVENDA "));
        clausulas << QStringLiteral("QTD_ALOCADA = QTD_ALOCADA + ") + usada;
        passo.Alocada += qtdUsada;
    } else {
        rastro.Bloco(QStringLiteral("É ENTRADA PARCIAL? [N]: ")
                     + QStringLiteral("ATUALIZA A QTD_ORCADA DA PEC_ITEM_REVENDA "));
        clausulas << QStringLiteral("QTD_ORCADA = QTD_ORCADA + ") + usada;
        passo.Orcada += qtdUsada;
    }
    rastro.Executa(QStringLiteral("ATUALIZA O ITEM NA PEC_ITEM_REVENDA "),
                   movimento::AtualizaItemRevenda(clausulas.join(QStringLiteral(", ")), filtroItem));
}

// 5. A counter request.
void TChegadaPendente::AtendeBalcao(const TPendente &p, bool contatoFechado, double qtdOferecida)
{
    if (contatoFechado)
        EncerraBalcaoFechado(p, qtdOferecida);
    else
        ComprometeBalcao(p, qtdOferecida);
}

// 5.1 Closed counter attendance.
void TChegadaPendente::EncerraBalcaoFechado(const TPendente &p, double qtdOferecida)
{
    rastro.Bloco(QStringLiteral("ATENDIMENTO BALCÃO ESTÁ FECHADO? [S] "));
    // The request keeps the quantity that came for it.
    const QString usada = Usa(qtdOferecida);
    if (ComprometeItemPendente)
        DiminuiComprometida(qtdOferecida);
    Conclui(p, 8, QStringLiteral(",        QUANTIDADE         = ") + usada);
}

// 5.2 Committed to the counter line.
void TChegadaPendente::ComprometeBalcao(const TPendente &p, double qtdOferecida)
{
    rastro.Bloco(QStringLiteral("ATENDIMENTO BALCÃO ESTÁ FECHADO? [N] "));
    const QString filtroBalcao = QStringLiteral("  where EMPRESA       = ") + empresa
                                 + QStringLiteral("    and REVENDA       = ") + revenda
                                 + QStringLiteral("    and ATENDE_BALCAO = ") + QString::number(p.Contato)
                                 + QStringLiteral("    and ITEM_ESTOQUE  = ") + item
                                 + QStringLiteral("    and ORDEM         = ") + QString::number(p.NroLancamento);
    const TLinhaBalcao linha = LeLinhaBalcao(filtroBalcao);
    // At most what the counter line still lacks: one committed in full
    // takes nothing.
    const double falta = linha.Encontrada ? std::max(0.0, linha.Quantidade - linha.Comprometida) : qtdOferecida;
    const double qtdUsada = std::min(qtdOferecida, falta);
    const QString usada = Usa(qtdUsada);
    if (!Maior(qtdUsada, 0)) {
        Conclui(p, 7, QString());
        return;
    }
    const double atendida = ArredondaValor(-2, linha.Comprometida + qtdUsada);
    if (ComprometeItemPendente
        && (Iguais(atendida, linha.Quantidade)
            || (Maior(atendida, linha.Quantidade) && p.Status == QLatin1String("5")))) {
        rastro.Executa(QStringLiteral("ATUALIZA QTD_COMPROMETIDA NA PEC_ITEM_REVENDA"),
                       movimento::AtualizaItemRevenda(
                           QStringLiteral("QTD_COMPROMETIDA = QTD_COMPROMETIDA - ") + Num(p.Quantidade), filtroItem));
        passo.Comprometida -= p.Quantidade;
    }
    // The line's state before the arrival changes it, for the reversal.
    if (registro)
        registro->GuardaBalcao(sequencia, chave, filtroBalcao);
    if (rastro.Executa(QStringLiteral("ATUALIZA QTDE_COMPROMETIDA NA PEC_PECA_BALCAO"),
                   QStringLiteral("update PEC_PECA_BALCAO    set COMPROMETIDO      = 'S',"
                                  "        QTDE_COMPROMETIDA = coalesce(QTDE_COMPROMETIDA, 0) + ")
                       + usada + filtroBalcao)
        > 0) {
        passo.ComprometidaBalcao += qtdUsada;
    }
    const double disponivel =
        ModuloGeralEstoque().MovimentaItem(m.sdsAuxB->SQLConnection(), Empresa, RevendaPedido, ItemEstoque,
                                           QStringLiteral("DISPONIVEL"), QStringLiteral("BALCAO"), 0, true);
    rastro.Executa(QStringLiteral("ATUALIZA QTDE_DISPONIVEL NA PEC_PECA_BALCAO"),
                   QStringLiteral("update PEC_PECA_BALCAO    set QTDE_DISPONIVEL = ") + Num(disponivel)
                       + QStringLiteral(",       VAL_TOTAL = VAL_UNITARIO * QUANTIDADE") + filtroBalcao);
    Conclui(p, 7, QString());
    rastro.Executa(QStringLiteral("ATUALIZA QTD_NEGOCIACAO NA PEC_ITEM_REVENDA"),
                   movimento::AtualizaItemRevenda(QStringLiteral("QTD_NEGOCIACAO = QTD_NEGOCIACAO + ") + usada,
                                                  filtroItem));
    passo.Negociacao += qtdUsada;
}

// The counter line's quantity and commitment.
TLinhaBalcao TChegadaPendente::LeLinhaBalcao(const QString &filtroBalcao)
{
    rastro.Bloco(QStringLiteral("É PEDIDO DE BALCÃO? [S]"));
    TLinhaBalcao linha;
    linha.Encontrada = rastro.LePrimeira(
        QStringLiteral("BUSCA QUANTIDADES NO ATENDIMENTO "), m.sdsConsultaLoc,
        QStringLiteral("select QUANTIDADE,        QTDE_COMPROMETIDA   from PEC_PECA_BALCAO") + filtroBalcao,
        [&linha](TSQLDataSet *q) {
            linha.Quantidade = q->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat();
            linha.Comprometida = q->FieldByName(QStringLiteral("QTDE_COMPROMETIDA"))->AsFloat();
        });
    return linha;
}

// 7. The trace goes to the application log.
void TChegadaPendente::GravaRastro()
{
    rastro.Fim(ItemEstoque);
    ModuloGeralEstoque().GravaSisLogAsync(Empresa, RevendaPedido, apl.Usuario(), 7, 5, 6, rastro.Texto());
}

QString TChegadaPendente::Usa(double quantidade)
{
    rastro.Linha(QStringLiteral("QUANTIDADE USADA: [") + Num(quantidade) + QLatin1Char(']'));
    rastro.Separa();
    restante -= quantidade;
    return Num(quantidade);
}

void TChegadaPendente::DiminuiComprometida(double quantidade)
{
    passo.Comprometida -= quantidade;
    rastro.Executa(QStringLiteral("DIMINUI A QUANTIDADE COMPROMETIDA, POIS O ITEM VOLTARÁ PARA O ESTOQUE"),
                   movimento::AtualizaItemRevenda(QStringLiteral("QTD_COMPROMETIDA = QTD_COMPROMETIDA - ")
                                                      + Num(quantidade),
                                                  filtroItem));
}

void TChegadaPendente::Conclui(const TPendente &p, int status, const QString &maisColunas)
{
    ExecutaComandoEstoque(m.sdsTrNF04, QStringLiteral("update OFI_PECA_PENDENTE    set DTA_ULT_ALT        = ") + hoje
                                           + QStringLiteral(",        DTA_CONCLUSAO      = ") + hoje
                                           + QStringLiteral(",        STATUS_PROVIDENCIA = ") + QString::number(status)
                                           + maisColunas + QStringLiteral("  where EMPRESA      = ") + empresa
                                           + QStringLiteral("    and REVENDA      = ") + revenda
                                           + QStringLiteral("    and ITEM_ESTOQUE = ") + item
                                           + QStringLiteral("    and CONTATO      = ") + QString::number(p.Contato)
                                           + QStringLiteral("    and CONTADOR     = ") + QString::number(p.Contador)
                                           + QStringLiteral("    and STATUS_PROVIDENCIA = 5"));
}

} // namespace

bool TdmPecaServer::AtualizaItemPendente(int Empresa, int RevendaPedido, int ItemEstoque,
                                         const QString &Pedido, double QtdNota,
                                         bool ComprometeItemPendente, TRegistroChegada *Registro, int Ordem)
{
    return TChegadaPendente(*this, Empresa, RevendaPedido, ItemEstoque, Pedido, QtdNota, ComprometeItemPendente,
                            Registro, Ordem)
        .Executa();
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
