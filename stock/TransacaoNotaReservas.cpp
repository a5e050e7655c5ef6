// The reservation step of the item loop of the invoice stock transaction
// (TTransacaoNota::LiberaReservasItem), run after the ordinary posting of a
// row of subtype D, I, N or T when the invoice is posted: it releases what
// the workshop order (QTD_ALOCADA) or the counter sale (QTD_NEGOCIACAO,
// QTD_NEGOCIACAO_BOUTIQUE) had reserved for the row's item, closes the
// attendance's workshop quotes, and for a purchase (E/N) recalculates the
// item's sale prices from the purchase and records it as the last purchase.
// Every statement runs on sdsTrNF03, so the failure file shows the last one.
#include "stock/ComandoEstoque.h"
#include "stock/TransacaoNota.h"

#include "framework/BrevikUtilsMontaSQL.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/data/DialetoBanco.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "stock/MovimentoEstoque.h"
#include "stock/udmPecaServer.h"

#include <optional>

namespace {

using transacao::kS;

// The sale prices of a purchased item (kind 'E', subtype 'N'), one member
// per step.
class TPrecificacaoItem
{
public:
    explicit TPrecificacaoItem(TTransacaoNota &ATransacao)
        : t(ATransacao), sds(ATransacao.Modulo.sdsTrNF03), l(ATransacao.Linha)
    {
    }

    void Executa()
    {
        if (!LeGrupo() || PrecoAutomatico != kS)
            return;
        const QString preco = ExpressaoPreco();
        const TAplicacao &apl = SessaoEstoque();
        if (apl.Revenda() == 1 || PrecoRevenda != kS)
            GravaPrecoEmpresa(preco);
        else
            GravaPrecoTabelas(preco, apl.Empresa(), apl.Revenda());
    }

private:
    QString Empresa() const { return QString::number(t.Args.Empresa); }
    QString Item() const { return QString::number(l.ItemEstoque); }

    bool LeGrupo();
    QString ExpressaoPreco() const;
    void GravaPrecoEmpresa(const QString &preco);
    void GravaPrecoTabelas(const QString &preco, int empresaSessao, int revendaSessao);
    int CriaTabela(const QString &coluna, const QString &prefixo, int empresaSessao,
                   int revendaSessao);
    void GravaItemTabela(int tabela, const QString &preco);

    TTransacaoNota &t;
    TSQLDataSet *sds;
    const TLinhaTransacao &l;

    QString PrecoAutomatico;
    QString CalculoPrecoAutomatico;
    double PctLucroGrupo = 0;
    QString PrecoRevenda;
    double PctLucroItem = 0;
};

// The item's group of its company: PEC_GRUPO holds one row per company for
// the same GRUPO and MARCA, and another company's markup and switches are
// not this item's.
bool TPrecificacaoItem::LeGrupo()
{
    return LePrimeiraLinha(
        sds,
        QStringLiteral("SELECT PGR.PRECO_AUTOMATICO, PGR.CALCULO_PRECO_AUTOMATICO,        PGR.PCT_LUCRO , "
                       "PGR.PRECO_REVENDA , PIE.PCT_LUCRO_ITEM  FROM  PEC_GRUPO PGR,        PEC_ITEM_ESTOQUE PIE "
                       " WHERE PIE.EMPRESA = ")
            + Empresa() + QStringLiteral("   AND PIE.ITEM_ESTOQUE = ") + Item()
            + QStringLiteral("   AND PIE.GRUPO = PGR.GRUPO    AND PIE.MARCA = PGR.MARCA "
                             "   AND PGR.EMPRESA = PIE.EMPRESA "),
        [this](TSQLDataSet *q) {
            const auto texto = [q](const char *campo) {
                return q->FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
            };
            PrecoAutomatico = texto("PRECO_AUTOMATICO");
            CalculoPrecoAutomatico = texto("CALCULO_PRECO_AUTOMATICO");
            PctLucroGrupo = q->FieldByName(QStringLiteral("PCT_LUCRO"))->AsFloat();
            PrecoRevenda = texto("PRECO_REVENDA");
            PctLucroItem = q->FieldByName(QStringLiteral("PCT_LUCRO_ITEM"))->AsFloat();
        });
}

// base + (base * markup /100), for the database to compute. The base is the
// unit cost ('C'), the acquisition value ('U' with the last-acquisition
// switch) or the net unit price; an item's own markup above 0 wins over the
// group's.
QString TPrecificacaoItem::ExpressaoPreco() const
{
    const double pct = PctLucroItem > 0 ? PctLucroItem : PctLucroGrupo;
    const QString markup =
        ExigeNumeroSQL(rtl::FormatFloat(QStringLiteral("###0.00"), pct).replace(QLatin1Char(','),
                                                                                QLatin1Char('.')));
    QString base;
    if (CalculoPrecoAutomatico == QLatin1String("C"))
        base = l.TextoCustoUnitario;
    else if (CalculoPrecoAutomatico == QLatin1String("U") && t.ValorUltimaAquisicao == kS)
        base = l.TextoValorAquisicao;
    else
        base = l.TextoPrecoUnitarioLiquido;
    base = DialetoBanco(t.Args.BancoDados).NumeroFlutuantePSql(ExigeNumeroSQL(base));
    return base + QStringLiteral(" + (") + base + QStringLiteral(" * ") + markup + QStringLiteral("/100)");
}

// The company-wide price, the current one kept as the previous.
void TPrecificacaoItem::GravaPrecoEmpresa(const QString &preco)
{
    ExecutaComandoEstoque(sds, QStringLiteral("UPDATE PEC_ITEM_ESTOQUE  SET DTA_PRECO_ANTER = DTA_PRECO_ATUAL,"
                                       "      PRECO_PUBLICO_ANTER = PRECO_PUBLICO_ATUAL,"
                                       "      DTA_PRECO_ATUAL = ")
                            + t.DataDocumentoSQL + QStringLiteral(",     PRECO_A_VISTA = ") + preco
                            + QStringLiteral(",     PRECO_PUBLICO_ATUAL = ") + preco
                            + QStringLiteral(" WHERE EMPRESA = ") + Empresa()
                            + QStringLiteral("   AND ITEM_ESTOQUE = ") + Item());
}

// The session dealership's public-price and cash-price tables, each created
// when PEC_PARAMETRO names none; the public-price table first.
void TPrecificacaoItem::GravaPrecoTabelas(const QString &preco, int empresaSessao, int revendaSessao)
{
    std::optional<int> publico;
    std::optional<int> aVista;
    LePrimeiraLinha(sds,
                    QStringLiteral(" SELECT PRECO_PUBLICO_ATUAL,         PRECO_A_VISTA  FROM PEC_PARAMETRO "
                                   " WHERE EMPRESA = ")
                        + QString::number(empresaSessao) + QStringLiteral("   AND REVENDA = ")
                        + QString::number(revendaSessao),
                    [&](TSQLDataSet *q) {
                        const auto numero = [q](const char *campo) -> std::optional<int> {
                            TField *f = q->FieldByName(QString::fromLatin1(campo));
                            if (f->IsNull())
                                return std::nullopt;
                            return f->AsInteger();
                        };
                        publico = numero("PRECO_PUBLICO_ATUAL");
                        aVista = numero("PRECO_A_VISTA");
                    });
    if (!publico)
        publico = CriaTabela(QStringLiteral("PRECO_PUBLICO_ATUAL"), QStringLiteral("PRECO_PUBLICO_"),
                             empresaSessao, revendaSessao);
    if (!aVista)
        aVista = CriaTabela(QStringLiteral("PRECO_A_VISTA"), QStringLiteral("PRECO_A_VISTA_"),
                            empresaSessao, revendaSessao);
    GravaItemTabela(*publico, preco);
    GravaItemTabela(*aVista, preco);
}

// A new price table of the session's company, numbered one above its highest,
// and the dealership's parameter pointed to it.
int TPrecificacaoItem::CriaTabela(const QString &coluna, const QString &prefixo, int empresaSessao,
                                  int revendaSessao)
{
    TdmConexao &conexao = ConexaoEstoque();
    const QString empresa = QString::number(empresaSessao);
    const QString revenda = QString::number(revendaSessao);
    const int tabela = conexao.ExecutaSQLInteger(
        QStringLiteral(" SELECT COALESCE(MAX(TABELA),0) + 1  FROM PEC_TABELA_PRECO  WHERE EMPRESA = ")
        + empresa);
    // -1: the look-up failed; a table numbered from it would be written as
    // if the price had been stored.
    if (tabela < 1)
        throw rtl::Exception(QStringLiteral("Não foi possível numerar a tabela de preço ") + prefixo
                             + empresa + QLatin1Char('.') + revenda + QStringLiteral(": ")
                             + conexao.GetMensagemErro());
    const QString numero = QString::number(tabela);
    ExecutaComandoEstoque(sds, QStringLiteral(" INSERT INTO PEC_TABELA_PRECO (EMPRESA, TABELA, DESCRICAO) values ( ")
                            + empresa + QStringLiteral(", ") + numero + QStringLiteral(", ")
                            + rtl::QuotedStr(prefixo + empresa + QLatin1Char('.') + revenda)
                            + QStringLiteral(")"));
    ExecutaComandoEstoque(sds, QStringLiteral(" UPDATE PEC_PARAMETRO SET  ") + coluna + QStringLiteral(" = ")
                            + numero + QStringLiteral("  WHERE EMPRESA = ") + empresa
                            + QStringLiteral("   AND REVENDA = ") + revenda);
    return tabela;
}

void TPrecificacaoItem::GravaItemTabela(int tabela, const QString &preco)
{
    const QString filtro = QStringLiteral("  WHERE EMPRESA = ") + Empresa()
                           + QStringLiteral("   AND TABELA = ") + QString::number(tabela)
                           + QStringLiteral("   AND ITEM_ESTOQUE = ") + Item();
    if (LePrimeiraLinha(sds, QStringLiteral(" SELECT ITEM_ESTOQUE  FROM PEC_TABELA_PRECO_ITEM") + filtro,
                        [](TSQLDataSet *) {}))
        ExecutaComandoEstoque(sds, QStringLiteral(" UPDATE PEC_TABELA_PRECO_ITEM SET  PRECO = ") + preco
                                + QStringLiteral(" , DTA_PRECO_ATUAL = ") + t.DataDocumentoSQL + filtro);
    else
        ExecutaComandoEstoque(sds, QStringLiteral(" INSERT INTO PEC_TABELA_PRECO_ITEM (EMPRESA, TABELA, ITEM_ESTOQUE, "
                                           "PRECO, DTA_PRECO_ATUAL) values ( ")
                                + Empresa() + QStringLiteral(", ") + QString::number(tabela)
                                + QStringLiteral(", ") + Item() + QStringLiteral(", ") + preco
                                + QStringLiteral(", ") + t.DataDocumentoSQL + QStringLiteral(")"));
}

} // namespace

void TTransacaoNota::LiberaReservasItem()
{
    if (Args.Acao != QLatin1String("N") || !QStringLiteral("DINT").contains(Subtipo))
        return;
    TSQLDataSet *sds = Modulo.sdsTrNF03;

    // A workshop attendance had allocated the item to its order; a counter
    // sale holds it in negotiation.
    if (OrigemContato == QLatin1String("O"))
        ExecutaComandoEstoque(sds, movimento::LiberaReserva(
                             QStringLiteral("QTD_ALOCADA"), Linha.TextoQuantidade,
                             movimento::FiltroItem(Args.Empresa, Args.Revenda, Linha.ItemEstoque)));
    else
        LiberaNegociacaoBalcao();

    // Every quote of the attendance not in situation 8 is closed (9); run
    // for each row, the later rows find nothing left to change. An invoice
    // without an attendance (a supplier's) has no quotes: those of
    // attendance 0 are not its to close.
    if (Contato != 0)
        ExecutaComandoEstoque(sds, QStringLiteral("UPDATE OFI_ORCAMENTO  SET SITUACAO = 9  WHERE EMPRESA = ")
                                + QString::number(Args.Empresa) + QStringLiteral("   AND REVENDA = ")
                                + QString::number(Args.Revenda) + QStringLiteral("   AND CONTATO = ")
                                + QString::number(Contato) + QStringLiteral("   AND SITUACAO <> 8 "));

    if (Tipo != QLatin1Char('E') || Subtipo != QLatin1Char('N'))
        return;
    TPrecificacaoItem(*this).Executa();
    // The last purchase, priced or not.
    ExecutaComandoEstoque(sds, movimento::AtualizaItemRevenda(
                            QStringLiteral("DTA_ULT_COMPRA = ") + DataDocumentoSQL
                                + QStringLiteral(",     QTD_ULT_COMPRA = ")
                                + ExigeNumeroSQL(Linha.TextoQuantidade)
                                + QStringLiteral(",     CUS_ULT_COMPRA = ")
                                + ExigeNumeroSQL(Linha.TextoPrecoUnitarioLiquido),
                            movimento::FiltroItem(Args.Empresa, Args.Revenda, Linha.ItemEstoque)));
}

void TTransacaoNota::LiberaNegociacaoBalcao()
{
    // Without an attendance there are no counter lines of its own to hold
    // the item; those of attendance 0 are not this invoice's.
    if (Contato == 0)
        return;
    // Only an item that one of the attendance's committed counter lines of
    // that kind (boutique or not) holds.
    const auto filtro = [this](const char *boutique) {
        return movimento::FiltroItem(Args.Empresa, Args.Revenda, Linha.ItemEstoque)
               + QStringLiteral("   AND ITEM_ESTOQUE IN ( SELECT ITEM_ESTOQUE FROM PEC_PECA_BALCAO"
                                "  WHERE EMPRESA = ")
               + QString::number(Args.Empresa) + QStringLiteral("    AND REVENDA = ")
               + QString::number(Args.Revenda) + QStringLiteral("    AND ATENDE_BALCAO = ")
               + QString::number(Contato) + QStringLiteral("    AND CONTATO_BOUTIQUE = '")
               + QLatin1String(boutique) + QStringLiteral("'     AND COMPROMETIDO = 'S')");
    };
    const movimento::TComandosPiso negociacao =
        movimento::LiberaReserva(QStringLiteral("QTD_NEGOCIACAO"), Linha.TextoQuantidade, filtro("N"));
    const movimento::TComandosPiso boutique = movimento::LiberaReserva(
        QStringLiteral("QTD_NEGOCIACAO_BOUTIQUE"), Linha.TextoQuantidade, filtro("S"));
    TSQLDataSet *sds = Modulo.sdsTrNF03;
    ExecutaComandoEstoque(sds, negociacao.Primeiro);
    ExecutaComandoEstoque(sds, boutique.Primeiro);
    ExecutaComandoEstoque(sds, negociacao.Segundo);
    ExecutaComandoEstoque(sds, boutique.Segundo);
}
