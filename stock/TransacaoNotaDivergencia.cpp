// The price check of an entry row (TTransacaoNota::VerificaDivergenciaPrecos)
// and the time stamp of the posting's notices (TTransacaoNota::CarimboMensagem).
//
// A dealership of brand FORD or GM expects to pay a known price for what it
// orders: FORD the item's loyalty cost, GM its alternative price, both less
// the batch discount of the order line. When a purchased row of an order
// costs more than that (the row's whole units at the expected unit price)
// plus the brand's tolerance, the user the brand's parameters name gets a
// notice in GER_MENSAGEM from the invoice's user. The check runs for every
// Acao; a divergence never fails the posting.
#include "stock/TransacaoNota.h"

#include "framework/BrevikUtilsDatas.h"
#include "platform/data/DBClient.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "server/udmGeralServer.h"
#include "stock/ComandoEstoque.h"
#include "stock/udmPecaServer.h"

namespace {

const QString kFord = QStringLiteral("FORD");
const QString kGM = QStringLiteral("GM");

// A user code of the brand's parameters as the statements carry it: a whole
// number, or the call ends naming the value (the column is free text).
int UsuarioDestino(const QString &valor)
{
    bool ok = false;
    const int usuario = valor.toInt(&ok);
    if (!ok)
        throw rtl::EConvertError(QStringLiteral("Usuário destinatário do aviso de divergência de valores '")
                                 + valor + QStringLiteral("' não é um número inteiro válido"));
    return usuario;
}

// The brand's parameters for the check.
struct TParametroMarca
{
    bool Encontrado = false;
    double Tolerancia = 0;
    QString Destino;  // USU_EMAIL_*, trimmed
};

// One row's check, one member per step.
class TDivergenciaPrecos
{
public:
    explicit TDivergenciaPrecos(TTransacaoNota &ATransacao)
        : t(ATransacao), m(ATransacao.Modulo), cds(ATransacao.Modulo.cdsTrNF02)
    {
    }

    void Executa()
    {
        const QString pedido = Texto(cds, "PEDIDO");
        if (pedido.isEmpty())
            return;
        marca = LeMarca();
        if (marca != kFord && marca != kGM)
            return;
        const TParametroMarca parametro = LeParametro();
        const QString origem = LeUsuarioNota();
        const double valorNota = cds->FieldByName(QStringLiteral("VAL_TOTAL_NOTA_ITEM"))->AsFloat();
        double percentual = 0;
        const bool linhaPedido = LeDescontoLote(pedido, percentual);
        const double unitario = PrecoEsperado(linhaPedido, percentual);
        // The quantity as a whole number: the field's integer reading.
        const int quantidade = cds->FieldByName(QStringLiteral("QUANTIDADE"))->AsInteger();
        const double calculado = rtl::SimpleRoundTo(quantidade * unitario, -2);
        // In cents, as the tolerance is kept: a difference equal to the
        // tolerance must not pass for one a hair above it.
        const double diferenca = rtl::SimpleRoundTo(valorNota - calculado, -2);
        if (!(diferenca > parametro.Tolerancia))
            return;
        // Without a sender or a recipient there is nobody to tell.
        if (!parametro.Encontrado || parametro.Destino.isEmpty() || origem.isEmpty())
            return;
        GravaAviso(origem.toInt(), UsuarioDestino(parametro.Destino), valorNota, calculado, diferenca,
                   parametro.Tolerancia);
    }

private:
    QString Empresa() const { return QString::number(t.Args.Empresa); }
    QString Revenda() const { return QString::number(t.Args.Revenda); }
    // The row's own item, as read.
    int ItemProprio() const { return cds->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger(); }

    QString LeMarca()
    {
        QString valor;
        LePrimeiraLinha(m.sdsAuxMensagem,
                        QStringLiteral("SELECT MARCA   FROM GER_REVENDA  WHERE EMPRESA = ") + Empresa()
                            + QStringLiteral("   AND REVENDA = ") + Revenda(),
                        [&valor](TSQLDataSet *q) { valor = Texto(q, "MARCA"); });
        return valor;
    }

    TParametroMarca LeParametro()
    {
        const bool ford = marca == kFord;
        const QString tolerancia = ford ? QStringLiteral("TOLERANCIA_FP9") : QStringLiteral("TOLERANCIA_NP");
        const QString destino = ford ? QStringLiteral("USU_EMAIL_FP9") : QStringLiteral("USU_EMAIL_NP");
        TParametroMarca p;
        p.Encontrado = LePrimeiraLinha(
            m.sdsAuxMensagem,
            QStringLiteral("SELECT ") + tolerancia + QStringLiteral(", ") + destino + QStringLiteral("   FROM ")
                + (ford ? QStringLiteral("FOR_PARAMETRO") : QStringLiteral("GMC_PARAMETRO"))
                + QStringLiteral("  WHERE EMPRESA = ") + Empresa() + QStringLiteral("   AND REVENDA = ")
                + Revenda(),
            [&](TSQLDataSet *q) {
                p.Tolerancia = q->FieldByName(tolerancia)->AsFloat();
                p.Destino = q->FieldByName(destino)->AsString().trimmed();
            });
        return p;
    }

    QString LeUsuarioNota()
    {
        QString usuario;
        LePrimeiraLinha(m.sdsAuxMensagem,
                        QStringLiteral("SELECT USUARIO   FROM FAT_MOVIMENTO_CAPA  WHERE ") + t.ChaveNota(),
                        [&usuario](TSQLDataSet *q) { usuario = Texto(q, "USUARIO"); });
        return usuario;
    }

    // PERC_DESC_LOTE_ECONOMICO of the order line in the order's dealership
    // (the row's REVENDA_PEDIDO, else its REVENDA); whether the line exists.
    bool LeDescontoLote(const QString &pedido, double &percentual)
    {
        const QString revendaPedidoLinha = Texto(cds, "REVENDA_PEDIDO");
        const int revendaPedido = revendaPedidoLinha.isEmpty()
                                      ? cds->FieldByName(QStringLiteral("REVENDA"))->AsInteger()
                                      : cds->FieldByName(QStringLiteral("REVENDA_PEDIDO"))->AsInteger();
        percentual = 0;
        return LePrimeiraLinha(m.sdsAuxMensagem,
                               QStringLiteral(" select PERC_DESC_LOTE_ECONOMICO    from PEC_ITEM_PEDIDO"
                                              "  where EMPRESA      = ")
                                   + Empresa() + QStringLiteral("    and REVENDA      = ")
                                   + QString::number(revendaPedido)
                                   + QStringLiteral("    and PEDIDO       = ") + rtl::QuotedStr(pedido)
                                   + QStringLiteral("    and ITEM_ESTOQUE = ")
                                   + QString::number(t.Linha.ItemEstoque),
                               [&percentual](TSQLDataSet *q) {
                                   percentual = q->FieldByName(QStringLiteral("PERC_DESC_LOTE_ECONOMICO"))->AsFloat();
                               });
    }

    // The unit price the dealership expects, in cents (halves away from zero).
    double PrecoEsperado(bool linhaPedido, double percentual)
    {
        if (marca == kFord) {
            // The loyalty cost applies the batch discount itself.
            return rtl::SimpleRoundTo(
                ModuloGeralEstoque().CalculaCustoFidelidade(t.Args.Empresa, t.Args.Revenda, ItemProprio(),
                                                            percentual, false),
                -2);
        }
        double preco = 0;
        LePrimeiraLinha(m.sdsAuxMensagem,
                        QStringLiteral("SELECT PRECO_ALTERNATIVO   FROM PEC_ITEM_ESTOQUE WHERE EMPRESA      = ")
                            + Empresa() + QStringLiteral("   AND ITEM_ESTOQUE = ")
                            + QString::number(ItemProprio()),
                        [&preco](TSQLDataSet *q) {
                            preco = q->FieldByName(QStringLiteral("PRECO_ALTERNATIVO"))->AsFloat();
                        });
        preco = rtl::SimpleRoundTo(preco, -2);
        if (linhaPedido)
            preco = preco - preco * percentual / 100;
        return preco;
    }

    void GravaAviso(int origem, int destino, double valorNota, double calculado, double diferenca,
                    double tolerancia)
    {
        QString edicao, descricao;
        LePrimeiraLinha(m.sdsAuxMensagem,
                        QStringLiteral(" SELECT ITEM_EDICAO,         DES_ITEM_ESTOQUE   FROM   PEC_ITEM_ESTOQUE"
                                       "   WHERE  EMPRESA = ")
                            + Empresa() + QStringLiteral(" AND    ITEM_ESTOQUE = ")
                            + QString::number(t.Linha.ItemEstoque),
                        [&](TSQLDataSet *q) {
                            edicao = Texto(q, "ITEM_EDICAO");
                            descricao = Texto(q, "DES_ITEM_ESTOQUE");
                        });
        descricao.remove(QLatin1Char('\''));

        const QString carimbo = t.CarimboMensagem(origem, destino);
        const QString paragrafo = QStringLiteral("\n\n");
        const QString mensagem =
            QStringLiteral("DIVERGÊNCIA DE VALORES NA NOTA FISCAL ") + rtl::FloatToStr(t.Args.NumeroNotaFiscal)
            + QStringLiteral(" - ") + t.Args.SerieNotaFiscal + paragrafo + QStringLiteral("ITEM ") + edicao
            + QStringLiteral(" - ") + descricao + paragrafo + QStringLiteral("VALOR DA NOTA FISCAL ")
            + rtl::FormatFloat(QStringLiteral("###,###,##0.00"), valorNota) + paragrafo
            + QStringLiteral("VALOR CALCULADO PELO SISTEMA ")
            + rtl::FormatFloat(QStringLiteral("###,###,##0.00"), calculado) + paragrafo
            + QStringLiteral("VALOR DA DIFERENÇA ") + rtl::FormatFloat(QStringLiteral("#,###,##0.00"), diferenca)
            + paragrafo + QStringLiteral("VALOR DE TOLERÂNCIA ")
            + rtl::FormatFloat(QStringLiteral("##0.00"), tolerancia);
        const QString assunto = QStringLiteral("DIVERGÊNCIA DE VALORES ENTR. PEÇAS ") + marca;

        TSQLDataSet *sds = m.sdsTrNF03;
        sds->Close();
        sds->SetCommandText(QStringLiteral("INSERT INTO GER_MENSAGEM  (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO,"
                                           "   ASSUNTO, MENSAGEM, SITUACAO)  VALUES (")
                            + carimbo + QStringLiteral(", ") + QString::number(origem) + QStringLiteral(", ")
                            + QString::number(destino) + QStringLiteral(", ") + rtl::QuotedStr(assunto)
                            + QStringLiteral(", ") + rtl::QuotedStr(mensagem) + QStringLiteral(", 'N')"));
        sds->ExecSQL(true);
    }

    TTransacaoNota &t;
    TdmPecaServer &m;
    TClientDataSet *cds;
    QString marca;
};

} // namespace

void TTransacaoNota::VerificaDivergenciaPrecos()
{
    TDivergenciaPrecos(*this).Executa();
}

QString TTransacaoNota::CarimboMensagem(int UsuarioOrigem, int UsuarioDestino)
{
    for (;;) {
        DataHoraMensagem = rtl::IncSecond(DataHoraMensagem, -1);
        const QString carimbo = DataHoraPSql(Args.BancoDados, DataHoraMensagem);
        const bool ocupado = LePrimeiraLinha(
            Modulo.sdsAuxMensagem,
            QStringLiteral("SELECT USUARIO_ORIGEM   FROM GER_MENSAGEM  WHERE DTA_MENSAGEM = ") + carimbo
                + QStringLiteral("   AND USUARIO_ORIGEM = ") + QString::number(UsuarioOrigem)
                + QStringLiteral("   AND USUARIO_DESTINO = ") + QString::number(UsuarioDestino),
            [](TSQLDataSet *) {});
        if (!ocupado)
            return carimbo;
    }
}
