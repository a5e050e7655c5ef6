// Three services of the parts server module around the item postings of an
// invoice: the stock correction of an item through TaviraPecas02 followed by
// the month's moving weighted average of ICMS values, the check that none of
// an item's reservation counters went negative, and the item's FCI batches
// (the import-content sheet of imported goods: a batch per entry with its
// code and import price) in PEC_ITEM_REVENDA_FCI.
#include "stock/udmPecaServer.h"

#include "framework/BrevikUtilsCadeias.h"
#include "framework/BrevikUtilsMontaSQL.h"
#include "framework/udmConexao.h"
#include "platform/companion/TaviraGeral01.h"
#include "platform/companion/TaviraPecas02.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"
#include "server/udmFuncoesGeraisServer.h"
#include "server/udmGeralServer.h"
#include "stock/ComandoEstoque.h"
#include "stock/MovimentoEstoque.h"

#include <QStringList>

// ---- Stock correction

void TdmPecaServer::AcertaEstoqueItem(int Empresa, int Revenda, int ItemEstoque,
                                      const QString &Data, bool Indicador)
{
    const rtl::TDateTime data = rtl::StrToDate(Data);
    // This process runs no server sessions: the library gets session 0.
    DLL_AtualizaTAplicacaoPecas02(ContextoTavira(), ConexaoCompartilhada(), 0);
    DLL_AcertaEstoque(Empresa, Revenda, ItemEstoque, data, Indicador, 0);
    // The movement's whole month; no log, no extra item selection.
    FuncoesGeraisServerModulo().CalculaMediaMovelPonderada(Empresa, Revenda, ItemEstoque, data,
                                                           data, QString());
}

// ---- Negative reservation counters

namespace {

// Counters a null of which reads as 0 in the check, and the others.
const char *const kContadoresNulos[] = {"QTD_PERTENCE_TERCEIROS", "QTD_ENTREGA_FUTURA",
                                        "QTD_VENDA_FUTURA", "QTD_ORDEM"};
const char *const kContadores[] = {"QTD_NEGOCIACAO",  "QTD_ALOCADA",           "QTD_ORCADA",
                                   "QTD_LITIGIO",     "QTD_TRANSITO",          "QTD_TERCEIROS",
                                   "QTD_BOUTIQUE",    "QTD_NEGOCIACAO_BOUTIQUE", "QTD_CONFERENCIA",
                                   "QTD_COMPROMETIDA"};

QString ComandoContadoresReserva(int Empresa, int Revenda, int ItemEstoque)
{
    QStringList colunas;
    for (const char *c : kContadores)
        colunas << QString::fromLatin1(c);
    for (const char *c : kContadoresNulos)
        colunas << QStringLiteral("COALESCE(%1,0) %1").arg(QString::fromLatin1(c));
    return QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", "))
           + QStringLiteral("  FROM PEC_ITEM_REVENDA ")
           + movimento::FiltroItem(Empresa, Revenda, ItemEstoque);
}

} // namespace

bool TdmPecaServer::VerificaQuantidadeNegativa(int Empresa, int Revenda, int ItemEstoque)
{
    TFechaAoSair fecha{sdsAuxA};
    sdsAuxA->Close();
    sdsAuxA->SetCommandText(ComandoContadoresReserva(Empresa, Revenda, ItemEstoque));
    sdsAuxA->Open();
    if (sdsAuxA->IsEmpty())
        return false;
    const TFields &campos = sdsAuxA->Fields();
    for (int i = 0; i < campos.Count(); ++i) {
        const TField *campo = campos[i];
        if (!campo->IsNull() && campo->AsFloat() < 0)
            return true;
    }
    return false;
}

// ---- FCI batches

namespace {

// A quantity of the line's text ("1.234,5"): its first "." dropped and its
// first "," made "."; it must then read as a number.
QString ConverteQuantidadeFCI(QString texto)
{
    const qsizetype ponto = texto.indexOf(QLatin1Char('.'));
    if (ponto >= 0)
        texto.remove(ponto, 1);
    return movimento::NumeroCampo(texto);
}

// A price of the line's text: its first "," made "."; an empty price is 0.
QString ConvertePrecoFCI(const QString &texto)
{
    return texto.isEmpty() ? QStringLiteral("0") : movimento::NumeroCampo(texto);
}

// An integer text written back as its digits (anything else raises).
QString InteiroFCI(const QString &texto)
{
    return QString::number(rtl::StrToInt(texto));
}

} // namespace

void TdmPecaServer::AtualizaLotesFCI(TSQLConnection *Conexao, const QString &Acao,
                                     const QString &Empresa, const QString &Revenda,
                                     const QString &Tipo, const QString &Subtipo,
                                     const QString &ItemEstoque, const QString &CodigosFCI,
                                     const QString &PrecosImportacao, const QString &Quantidades,
                                     const QString &DataEntrada, double)
{
    sdsFCI->Close();
    sdsFCI->SetSQLConnection(Conexao);
    const int codigos = QuantidadeCampos(CodigosFCI, QStringLiteral(","));
    const int precos = QuantidadeCampos(PrecosImportacao, QStringLiteral(";"));
    if (codigos == 1) {
        GravaLoteFCI(Acao, Empresa, Revenda, Tipo, Subtipo, ItemEstoque, CodigosFCI,
                     PrecosImportacao, Quantidades, DataEntrada);
        return;
    }
    for (int i = 1; i <= codigos; ++i) {
        // More prices than codes: which price is whose cannot be told.
        const QString preco = codigos >= precos ? ExtraiCampo(PrecosImportacao, i, u';')
                                                : QStringLiteral("0,00");
        GravaLoteFCI(Acao, Empresa, Revenda, Tipo, Subtipo, ItemEstoque,
                     ExtraiCampo(CodigosFCI, i, u','), preco, ExtraiCampo(Quantidades, i, u';'),
                     DataEntrada);
    }
}

void TdmPecaServer::GravaLoteFCI(const QString &Acao, const QString &Empresa,
                                 const QString &Revenda, const QString &Tipo,
                                 const QString &Subtipo, const QString &ItemEstoque,
                                 const QString &CodigoFCI, const QString &PrecoImportacao,
                                 const QString &QuantidadeFCI, const QString &DataEntrada)
{
    const QString q = ConverteQuantidadeFCI(QuantidadeFCI);
    const QString p = ConvertePrecoFCI(PrecoImportacao);
    const QString empresa = InteiroFCI(Empresa);
    const QString revenda = InteiroFCI(Revenda);
    const QString item = InteiroFCI(ItemEstoque);
    const QString codigo = rtl::QuotedStr(CodigoFCI);
    // The batches of the item and code.
    const QString filtroCodigo = QStringLiteral(" where EMPRESA = ") + empresa
                                 + QStringLiteral("   and REVENDA = ") + revenda
                                 + QStringLiteral("   and ITEM_ESTOQUE = ") + item
                                 + QStringLiteral("   and CODIGO_FCI = ") + codigo;
    auto executa = [this](const QString &sql) {
        sdsFCI->SetCommandText(sql);
        sdsFCI->ExecSQL();
    };
    const bool reverte = Acao == QLatin1String("C") || Acao == QLatin1String("E");
    const bool devolucao = Subtipo == QLatin1String("D");
    const bool entrada = Tipo == QLatin1String("E");
    const bool saida = Tipo == QLatin1String("S");

    if (entrada && !devolucao && !reverte) {
        // The entry's own batch: its stamp and its code (one batch per code
        // of a line with several).
        const QString filtroEntrada =
            filtroCodigo + QStringLiteral("   and DTA_ENTRADA = ") + DataEntrada;
        if (ConexaoEstoque().ExecutaSQLInteger(QStringLiteral("select EMPRESA from PEC_ITEM_REVENDA_FCI")
                                               + filtroEntrada)
            > 0)
            executa(QStringLiteral("update PEC_ITEM_REVENDA_FCI set QTD_ENTRADA = coalesce(QTD_ENTRADA,0) + ")
                    + q + filtroEntrada);
        else
            executa(QStringLiteral("insert into PEC_ITEM_REVENDA_FCI (EMPRESA, REVENDA, ITEM_ESTOQUE, "
                                   "DTA_ENTRADA, QTD_ENTRADA, CODIGO_FCI, PRC_IMPORTACAO_CI) values (")
                    + empresa + QStringLiteral(", ") + revenda + QStringLiteral(", ") + item
                    + QStringLiteral(", ") + DataEntrada + QStringLiteral(", ") + q
                    + QStringLiteral(", ") + codigo + QStringLiteral(", ") + p + QStringLiteral(")"));
    } else {
        const QString entradaMais = QStringLiteral("QTD_ENTRADA = coalesce(QTD_ENTRADA,0) + ") + q;
        const QString entradaMenos = QStringLiteral("QTD_ENTRADA = coalesce(QTD_ENTRADA,0) - ") + q;
        QString alteracao;
        if (reverte && devolucao)
            // Undoes only what the return's posting moved: its entry.
            alteracao = entrada ? entradaMenos : entradaMais;
        else if (reverte && entrada)
            executa(QStringLiteral("delete from PEC_ITEM_REVENDA_FCI") + filtroCodigo);
        else if (reverte)
            alteracao = QStringLiteral("QTD_SAIDA = coalesce(QTD_SAIDA,0) - ") + q;
        else if (devolucao && entrada)
            alteracao = entradaMais;
        else if (devolucao && saida)
            alteracao = entradaMenos;
        else if (saida)
            alteracao = QStringLiteral("QTD_SAIDA = coalesce(QTD_SAIDA,0) + ") + q;
        // Any other kind in a posting moves nothing.
        if (!alteracao.isEmpty())
            executa(QStringLiteral("update PEC_ITEM_REVENDA_FCI set ") + alteracao + filtroCodigo);
    }
    executa(QStringLiteral("update PEC_ITEM_REVENDA_FCI set QTD_SAIDA = 0") + filtroCodigo
            + QStringLiteral("   and coalesce(QTD_SAIDA,0) < 0"));
    executa(QStringLiteral("update PEC_ITEM_REVENDA_FCI set QTD_ENTRADA = 0") + filtroCodigo
            + QStringLiteral("   and coalesce(QTD_ENTRADA,0) < 0"));
}
