// The subtype postings of the item loop of the invoice stock transaction
// (TTransacaoNota::PostaSubtiposItem), run for every row after the ordinary
// posting and the reservation release: the stock held by others
// (QTD_TERCEIROS) or held here but owned by others (QTD_PERTENCE_TERCEIROS),
// the customer warehouse (PEC_ITEM_ARMAZEM), the stock in dispute, the item's
// entry and exit dates, the availability written back onto the invoice rows
// and the month's demand. Every statement runs on sdsTrNF03, so the failure
// file shows the last one.
#include "stock/TransacaoNota.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsMontaSQL.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/data/DBClient.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "server/udmGeralServer.h"
#include "stock/ComandoEstoque.h"
#include "stock/MovimentoEstoque.h"
#include "stock/udmPecaServer.h"

#include <QStringList>

#include <utility>

namespace {

using transacao::kS;
const QString kOrdemTransacao = QStringLiteral("   ORDEM_TRANSACAO = ORDEM_TRANSACAO + 1 ");

class TPostagemSubtipos
{
public:
    explicit TPostagemSubtipos(TTransacaoNota &ATransacao)
        : t(ATransacao), l(ATransacao.Linha), sds(ATransacao.Modulo.sdsTrNF03),
          item(ATransacao.Modulo.cdsTrNF02), q(movimento::NumeroCampo(ATransacao.Linha.TextoQuantidade)),
          filtro(movimento::FiltroItem(ATransacao.Args.Empresa, ATransacao.Args.Revenda,
                                       ATransacao.Linha.ItemEstoque)),
          entrada(ATransacao.Tipo == QLatin1Char('E')), saida(ATransacao.Tipo == QLatin1Char('S')),
          posta(ATransacao.Args.Acao == QLatin1String("N"))
    {
    }

    void Executa()
    {
        if (entrada && t.Subtipo == QLatin1Char('D') && t.TipoDevolvida == kS && t.SubtipoDevolvida == kS)
            RetornoRemessa();
        if (t.Subtipo == QLatin1Char('S'))
            RemessaTerceiros();
        if (t.Subtipo == QLatin1Char('P') || t.Subtipo == QLatin1Char('R'))
            PertenceTerceiros();
        const int clienteArmazem = CampoLinha("CLIENTE_ARMAZEM").toInt();
        if (clienteArmazem > 0
            && (t.Subtipo == QLatin1Char('D') || (saida && t.Subtipo == QLatin1Char('N'))))
            MovimentaArmazem(clienteArmazem);
        if (t.Subtipo == QLatin1Char('Z'))
            EntradaArmazem(clienteArmazem > 0 ? clienteArmazem : t.Cliente);
        if (t.Subtipo == QLatin1Char('L'))
            Litigio();
        if (entrada && posta)
            UltimaEntrada();
        if (entrada && QStringLiteral("ANT").contains(t.Subtipo))
            PrimeiraEntrada();
        if (saida)
            UltimaSaida();
        if (posta)
            DisponivelNaNota();
        DemandaMes();
    }

private:
    TTransacaoNota &t;
    const TLinhaTransacao &l;
    TSQLDataSet *sds;
    TClientDataSet *item;
    const QString q;       // the quantity text, checked
    const QString filtro;  // the posting item's PEC_ITEM_REVENDA row
    const bool entrada;    // kind 'E'
    const bool saida;      // kind 'S'
    const bool posta;      // Acao "N"

    QString CampoLinha(const char *nome) const
    {
        return item->FieldByName(QString::fromLatin1(nome))->AsString().trimmed();
    }
    // A counter moved by the sign with the transaction counter, then its floor.
    void MovimentaComOrdem(const QString &coluna, const QString &sinal)
    {
        ExecutaComandoEstoque(sds, movimento::MovimentaComPiso(movimento::Movimento(coluna, sinal, q)
                                                         + QLatin1Char(',') + kOrdemTransacao,
                                                     coluna, movimento::TPiso::Centavo, filtro));
    }
    QString FiltroArmazem(int cliente) const;

    void RetornoRemessa();
    void RemessaTerceiros();
    void PertenceTerceiros();
    void MovimentaArmazem(int cliente);
    void EntradaArmazem(int cliente);
    void MoveQuantidadeArmazem(int cliente);
    void Litigio();
    void UltimaEntrada();
    void PrimeiraEntrada();
    void UltimaSaida();
    void DisponivelNaNota();
    void DemandaMes();
};

// 1. The goods of a simple remittance come back: they are no longer held by
// others. The counter never goes below zero, or a return of more than was
// out would leave it negative for every later check of the item.
void TPostagemSubtipos::RetornoRemessa()
{
    MovimentaComOrdem(QStringLiteral("QTD_TERCEIROS"), t.SinalContador);
}

// 2. A remittance to others: the counter-sale reservations released for every
// Acao, and the goods, still in QTD_CONTABIL, counted as held by others.
void TPostagemSubtipos::RemessaTerceiros()
{
    t.LiberaNegociacaoBalcao();
    MovimentaComOrdem(QStringLiteral("QTD_TERCEIROS"), t.SinalContador);
}

// 3. Parts owned by others: the row is marked so; with the caller's
// leave, QTD_PERTENCE_TERCEIROS moves on an entry, or on an exit of a counter
// attendance; any other exit only counts the transaction.
void TPostagemSubtipos::PertenceTerceiros()
{
    t.MarcaPertenceTerceiros();
    const QString coluna = QStringLiteral("QTD_PERTENCE_TERCEIROS");
    if (t.Args.AtualizaPertenceTerceiros) {
        const QChar tipo = PrimeiraLetra(ConexaoEstoque().ExecutaSQLString(
            QStringLiteral(" select TIPO  from FAT_TIPO_TRANSACAO  where TIPO_TRANSACAO = ")
            + rtl::QuotedStr(t.Args.TipoTransacao)));
        const bool move = tipo == QLatin1Char('E')
                          || (tipo == QLatin1Char('S') && t.Args.Origem == QLatin1String("ATENDIMENTOBALCAO"));
        const QString clausula = move ? movimento::MovimentoNulo(coluna, t.SinalMovimento, q)
                                      : coluna + QStringLiteral(" = ") + movimento::ExpressaoNula(coluna);
        ExecutaComandoEstoque(sds, movimento::AtualizaItemRevenda(clausula + QLatin1Char(',') + kOrdemTransacao, filtro));
    }
    ExecutaComandoEstoque(sds, movimento::AtualizaItemRevenda(coluna + QStringLiteral(" = 0 "),
                                                       filtro + QStringLiteral("   AND ") + coluna
                                                           + QStringLiteral(" < 0.01")));
}

// The customer's row of the month of the movement.
QString TPostagemSubtipos::FiltroArmazem(int cliente) const
{
    return filtro + QStringLiteral("   AND CLIENTE_ARMAZEM = ") + QString::number(cliente)
           + QStringLiteral("   AND ANO = ") + QString::number(Ano(t.DataMovimento))
           + QStringLiteral("   AND MES = ") + QString::number(Mes(t.DataMovimento));
}

void TPostagemSubtipos::MoveQuantidadeArmazem(int cliente)
{
    ExecutaComandoEstoque(sds, movimento::MovimentaComPiso(
                         movimento::MovimentoNulo(QStringLiteral("QUANTIDADE"), t.SinalMovimento, q),
                         QStringLiteral("QUANTIDADE"), movimento::TPiso::Centavo, FiltroArmazem(cliente),
                         QStringLiteral("PEC_ITEM_ARMAZEM")));
}

// 4. Goods the dealership stores for a customer go out or come back; only a
// month that holds some of them moves.
void TPostagemSubtipos::MovimentaArmazem(int cliente)
{
    if (LePrimeiraLinha(sds,
                        QStringLiteral("SELECT ITEM_ESTOQUE, ANO, MES  FROM  PEC_ITEM_ARMAZEM  ")
                            + FiltroArmazem(cliente) + QStringLiteral("   AND QUANTIDADE > 0"),
                        [](TSQLDataSet *) {}))
        MoveQuantidadeArmazem(cliente);
}

// 5. Goods received to be stored for a customer (the row's, else the
// invoice's client): the month's row moved, or created by what arrives. A
// reversal whose row is gone has nothing to take off: it creates none.
void TPostagemSubtipos::EntradaArmazem(int cliente)
{
    if (LePrimeiraLinha(sds,
                        QStringLiteral("SELECT QUANTIDADE, ITEM_ESTOQUE  FROM  PEC_ITEM_ARMAZEM  ")
                            + FiltroArmazem(cliente),
                        [](TSQLDataSet *) {})) {
        MoveQuantidadeArmazem(cliente);
        return;
    }
    if (t.SinalMovimento != movimento::kSinalMais)
        return;
    ExecutaComandoEstoque(sds, QStringLiteral("INSERT INTO  PEC_ITEM_ARMAZEM  ( EMPRESA, REVENDA, ITEM_ESTOQUE, ANO, MES,"
                                       " CLIENTE_ARMAZEM, QUANTIDADE)  VALUES ( ")
                            + QStringList{QString::number(t.Args.Empresa), QString::number(t.Args.Revenda),
                                          QString::number(l.ItemEstoque), QString::number(Ano(t.DataMovimento)),
                                          QString::number(Mes(t.DataMovimento)), QString::number(cliente), q}
                                  .join(QStringLiteral(", "))
                            + QLatin1Char(')'));
}

// 6. Goods in dispute: on the books and in dispute alike.
void TPostagemSubtipos::Litigio()
{
    ExecutaComandoEstoque(sds, movimento::AtualizaItemRevenda(
                            movimento::Movimento(QStringLiteral("QTD_CONTABIL"), t.SinalMovimento, q)
                                + QLatin1Char(',') + kOrdemTransacao,
                            filtro));
    MovimentaComOrdem(QStringLiteral("QTD_LITIGIO"), t.SinalMovimento);
}

// 7. The last entry, stamped with the moment of the posting.
void TPostagemSubtipos::UltimaEntrada()
{
    ExecutaComandoEstoque(sds, movimento::AtualizaItemRevenda(
                            QStringLiteral("DTA_ULT_ENTRADA = ") + t.DataMovimentoSQL
                                + QStringLiteral(",     QTD_ULT_ENTRADA = ") + q
                                + QStringLiteral(",     DTA_ESTOQUE_ALTERADO = ")
                                + DataHoraPSql(t.Args.BancoDados, rtl::Now())
                                + QStringLiteral(",     CUS_ULT_ENTRADA = ") + ExigeNumeroSQL(l.TextoCustoUnitario),
                            filtro));
}

// 8. The first entry: only an item still carrying the 01/01/1900 sentinel.
void TPostagemSubtipos::PrimeiraEntrada()
{
    ExecutaComandoEstoque(sds, movimento::AtualizaItemRevenda(
                            QStringLiteral("DTA_PRIM_ENTRADA = ") + t.DataMovimentoSQL,
                            filtro + QStringLiteral("   AND DTA_PRIM_ENTRADA = ")
                                + DataPSql(t.Args.BancoDados, rtl::StrToDate(QStringLiteral("01/01/1900")))));
}

// 9. The last exit; an SCA dealership's correction message is pending again.
void TPostagemSubtipos::UltimaSaida()
{
    ExecutaComandoEstoque(sds, movimento::AtualizaItemRevenda(QStringLiteral("DTA_SAIDA = ") + t.DataMovimentoSQL, filtro));
    if (SessaoEstoque().Marca() == QLatin1String("SCA"))
        ExecutaComandoEstoque(sds, movimento::AtualizaItemRevenda(QStringLiteral("DSM_ENVIO_CORRECAO = 'N'"), filtro));
}

// 10. The item's transaction counter and availability onto every line of the
// invoice with the item. An item without a stock row has nothing to write; a
// null counter or availability is written as NULL.
void TPostagemSubtipos::DisponivelNaNota()
{
    QString ordem;
    QString disponivel;
    const bool achou = LePrimeiraLinha(
        sds,
        QStringLiteral("SELECT ORDEM_TRANSACAO, ") + movimento::FormulaDisponivel(false)
            + QStringLiteral(" DISPONIVEL   FROM PEC_ITEM_REVENDA ") + filtro,
        [&](TSQLDataSet *c) {
            TField *o = c->FieldByName(QStringLiteral("ORDEM_TRANSACAO"));
            TField *d = c->FieldByName(QStringLiteral("DISPONIVEL"));
            ordem = o->IsNull() ? QStringLiteral("NULL") : QString::number(o->AsInteger());
            disponivel = d->IsNull() ? QStringLiteral("NULL") : movimento::NumeroCampo(d);
        });
    if (!achou)
        return;
    ExecutaComandoEstoque(sds, QStringLiteral("UPDATE FAT_MOVIMENTO_ITEM   SET ORDEM_TRANSACAO = ") + ordem
                            + QStringLiteral(" , QTD_DISPONIVEL = QUANTIDADE + ") + disponivel
                            + QStringLiteral("  WHERE ") + t.ChaveNota() + QStringLiteral("   AND ITEM_ESTOQUE = ")
                            + QString::number(l.ItemEstoque));
}

// 11. The month's demand counts exits of the current month (the year is not
// compared) whose transaction updates demand; a transfer only when its type
// says so. The channel follows the department.
void TPostagemSubtipos::DemandaMes()
{
    if (CampoLinha("ATUALIZA_DEMANDA") != kS || !saida)
        return;
    if (t.Subtipo == QLatin1Char('T') && CampoLinha("ATUALIZA_DEMANDA_TRANSF") != kS)
        return;
    if (Mes(t.DataMovimento) != Mes(rtl::StrToDate(ModuloGeralEstoque().DataBD())))
        return;
    QString canal = QStringLiteral("DEMANDA_BALCAO");
    if (t.IdentificacaoDepartamento == QLatin1String("T"))
        canal = QStringLiteral("DEMANDA_TELEMARK");
    else if (t.IdentificacaoDepartamento == QLatin1String("O"))
        canal = QStringLiteral("DEMANDA_OFICINA");
    const QString &sinal = t.SinalContador;
    if (sinal == movimento::kSinalMenos) {
        // A cancelled or deleted sale comes off the month's demand, never
        // below 0: when it was the item's only closed sale of the month, the
        // month reset at the head of the row has already cleared the demand.
        for (const auto &[coluna, quantidade] :
             {std::pair{QStringLiteral("DEMANDA_MES"), q},
              std::pair{QStringLiteral("OCORRENCIA_VENDAS"), QStringLiteral("1")}, std::pair{canal, q}})
            ExecutaComandoEstoque(sds, movimento::LiberaReserva(coluna, quantidade, filtro));
        return;
    }
    ExecutaComandoEstoque(sds, movimento::AtualizaItemRevenda(
                            movimento::Movimento(QStringLiteral("DEMANDA_MES"), sinal, q)
                                + QStringLiteral(",     ")
                                + movimento::Movimento(QStringLiteral("OCORRENCIA_VENDAS"), sinal,
                                                       QStringLiteral("1")),
                            filtro));
    ExecutaComandoEstoque(sds, movimento::AtualizaItemRevenda(movimento::Movimento(canal, sinal, q), filtro));
}

} // namespace

void TTransacaoNota::PostaSubtiposItem()
{
    TPostagemSubtipos(*this).Executa();
}
