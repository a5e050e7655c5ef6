// The price computation of the parts selection on TdmGeralBDServer: the
// part's replacement class and turnover, its price after the price policies,
// promotions and the average-cost fallback, its availability and cost price
// (AtualizaSelPeca), and the interstate sharing surcharge of a fiscal
// operation (RetornaPercAcrePartilha). The client module calls both once per
// row of cdsSelPeca (datamodules/udmGeralBD.cpp).
#include "server/udmGeralBDServer.h"

#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"

#include <optional>

namespace {

// The menus whose screens sell to the workshop: availability is read for it.
QString OpcaoDisponivel()
{
    // The last menu the session called picks the stock column: three menus read the workshop's
    // availability, and every other menu reads the counter's.
    const int menu = Aplicacao->UltimoMenuChamado();
    return menu == 70200 || menu == 70730 || menu == 70780 ? QStringLiteral("OFICINA")
                                                           : QStringLiteral("BALCAO");
}

// The promotion codes of the screen's text, one per line. The codes are
// written into a statement: a line that is not a whole number is left out.
QList<int> CodigosPromocao(const QString &pPromocoes)
{
    QList<int> codigos;
    for (const QString &linha : pPromocoes.split(QLatin1Char('\n'))) {
        int codigo = 0;
        // Surrounding whitespace is trimmed before the conversion, so a line " 7 " gives 7 and a
        // line that does not convert is dropped.
        if (rtl::TryStrToInt(rtl::Trim(linha), codigo))
            codigos << codigo;
    }
    return codigos;
}

// The increment of a policy percentage: the warranty valuation rounds it to
// the cent (halves away from zero), the others keep it whole.
double Acrescimo(double Preco, double Percentual, bool Garantia)
{
    // Example with warranty: 33.33 at 10% gives 3.333, rounded to 3.33. Without warranty the
    // increment stays 3.333.
    return Garantia ? rtl::SimpleRoundTo(Preco * Percentual / 100, -2) : Percentual / 100 * Preco;
}

} // namespace

// ---------------------------------------------------------------------------
// AtualizaSelPeca, one step per member
// ---------------------------------------------------------------------------
namespace {

// Shared state of one AtualizaSelPeca call. The company and dealership codes are read from the
// session once, when the object is built. ClasseABC is filled by Classifica and reused by
// PoliticaDepartamento, so Classifica must run first for the department policy to see a curve.
struct TSelecaoPeca
{
    explicit TSelecaoPeca(TdmGeralBDServer *modulo) : Modulo(modulo) {}

    TdmGeralBDServer *Modulo;
    QString Empresa = QString::number(Aplicacao->Empresa());
    QString Revenda = QString::number(Aplicacao->Revenda());
    QString ClasseABC;

    void Classifica(int Item, double &GiroIdeal, int &PrazoEntrega, QString &ClABC123)
    {
        QString xyz;
        // Reads the item's ABC and XYZ classes. When the item has no row, the outputs keep the
        // values the caller reset, ClasseABC stays empty and the model lookup is skipped.
        const bool achou = LePrimeiraLinha(
            Modulo->sdsConsultaLoc,
            QStringLiteral("SELECT CLASS_ABC, CLASS_XYZ FROM PEC_ITEM_REVENDA  WHERE EMPRESA = ") + Empresa
                + QStringLiteral("   AND REVENDA = ") + Revenda + QStringLiteral("   AND ITEM_ESTOQUE = ")
                + QString::number(Item),
            [&](TSQLDataSet *sds) {
                ClasseABC = sds->FieldByName(QStringLiteral("CLASS_ABC"))->AsString();
                xyz = sds->FieldByName(QStringLiteral("CLASS_XYZ"))->AsString();
            });
        if (!achou)
            return;
        // For example, classes A and Y give "AY".
        ClABC123 = ClasseABC + xyz;
        // The replacement model is found by the class pair. With no model, GiroIdeal and
        // PrazoEntrega stay at the values they came with.
        LePrimeiraLinha(Modulo->sdsConsultaLoc,
                        QStringLiteral("SELECT GIRO_IDEAL, PRAZO_ENTREGA   FROM PEC_MODELO_REPOSICAO  WHERE EMPRESA = ")
                            + Empresa + QStringLiteral("   AND CLASS_ABC = ") + rtl::QuotedStr(ClasseABC)
                            + QStringLiteral(" ") + QStringLiteral("   AND CLASS_XYZ = ") + rtl::QuotedStr(xyz)
                            + QStringLiteral(" "),
                        [&](TSQLDataSet *sds) {
                            GiroIdeal = sds->FieldByName(QStringLiteral("GIRO_IDEAL"))->AsFloat();
                            PrazoEntrega = sds->FieldByName(QStringLiteral("PRAZO_ENTREGA"))->AsInteger();
                        });
    }

    bool UsaPoliticas()
    {
        // The session's flag wins. Otherwise the dealership's parameter must be exactly "S", and a
        // missing parameter row means no policies.
        if (Aplicacao->Usa_Politica_Preco())
            return true;
        bool usa = false;
        LePrimeiraLinha(Modulo->sdsConsultaLoc,
                        QStringLiteral("SELECT UTILIZA_POLT_DEPTO_ABC FROM PEC_PARAMETRO WHERE EMPRESA = ") + Empresa
                            + QStringLiteral(" AND REVENDA = ") + Revenda,
                        [&](TSQLDataSet *sds) { usa = sds->FieldByName(QStringLiteral("UTILIZA_POLT_DEPTO_ABC"))->AsString() == QLatin1String("S"); });
        return usa;
    }

    // The policy of the department and ABC curve, when one is set (not 0).
    // A failing query counts as none: the price then follows the next rule.
    std::optional<int> PoliticaDepartamento(int Departamento, const QString &Valorizacao)
    {
        const QString comando =
            QStringLiteral("SELECT POLITICA FROM \r\n PEC_POLT_DEPTO_ABC \r\nWHERE EMPRESA = ") + Empresa
            + QStringLiteral("\r\n") + QStringLiteral("      AND REVENDA = ") + Revenda + QStringLiteral("\r\n")
            + QStringLiteral("      AND DEPTO = ") + QString::number(Departamento) + QStringLiteral("\r\n")
            + QStringLiteral("      AND CURVA = ") + rtl::QuotedStr(ClasseABC) + QStringLiteral("\r\n")
            + QStringLiteral("      AND VALORIZACAO = ") + rtl::QuotedStr(Valorizacao);
        int politica = 0;
        // Only std::exception is caught here; anything else thrown by the lookup still reaches the
        // caller.
        try {
            LePrimeiraLinha(Modulo->sdsConsultaLoc, comando, [&](TSQLDataSet *sds) {
                politica = sds->FieldByName(QStringLiteral("POLITICA"))->AsInteger();
            });
        } catch (const std::exception &) {
            return std::nullopt;
        }
        if (politica == 0)
            return std::nullopt;
        return politica;
    }

    // The first promotion of the list that holds the item sets the price.
    bool PrecoPromocao(const QList<int> &Codigos, int Item, double &Preco)
    {
        // Codes are tried in list order on the second consultation data set. The first row found
        // stops the search, and later promotions are never read.
        for (int codigo : Codigos) {
            double promocao = 0;
            if (LePrimeiraLinha(Modulo->sdsConsultaLoc1,
                                QStringLiteral("select PRECO_PROMOCAO from PEC_ITEM_PROMOCAO  where EMPRESA = ") + Empresa
                                    + QStringLiteral("   and REVENDA = ") + Revenda
                                    + QStringLiteral("   and PROMOCAO = ") + QString::number(codigo)
                                    + QStringLiteral("   and ITEM_ESTOQUE = ") + QString::number(Item),
                                [&](TSQLDataSet *sds) {
                                    promocao = sds->FieldByName(QStringLiteral("PRECO_PROMOCAO"))->AsFloat();
                                })) {
                // The promotion price replaces the policy price outright, even when it is lower or
                // zero; a zero then leads to the average-cost fallback below.
                Preco = promocao;
                return true;
            }
        }
        return false;
    }

    void CustoMedio(int Item, double &Preco)
    {
        // Average cost is the stock value over the accounting quantity, so 500.00 over 4 gives
        // 125.00. With no row, or a quantity of 0 or less, the price is left unchanged, which
        // keeps the division away from zero.
        LePrimeiraLinha(Modulo->sdsConsultaLoc,
                        QStringLiteral("select VAL_ESTOQUE, QTD_CONTABIL   from PEC_ITEM_REVENDA  where EMPRESA = ")
                            + Empresa + QStringLiteral("   and REVENDA = ") + Revenda
                            + QStringLiteral("   and ITEM_ESTOQUE = ") + QString::number(Item),
                        [&](TSQLDataSet *sds) {
                            TField *quantidade = sds->FieldByName(QStringLiteral("QTD_CONTABIL"));
                            if (quantidade->AsInteger() > 0)
                                Preco = sds->FieldByName(QStringLiteral("VAL_ESTOQUE"))->AsFloat()
                                      / quantidade->AsFloat();
                        });
    }
};

} // namespace

void TdmGeralBDServer::AtualizaSelPeca(double &pGiroIdeal, double &pPrecoReal, double &pPrecoCusto,
                                       double &pDisponivel, int &pPrazoEntrega, QString &pClABC123,
                                       QString &pTemPromocao, int pItemEstoque, int pItemEstoqueSubstituto,
                                       bool pPreco, const QString &pValorizacao, const QString &pPromocoes,
                                       double pPctPolitica1Gar, double pPctPolitica2Gar,
                                       double pPctPolitica3Gar, double pPctPolitica4Gar, double pValPreco,
                                       bool pUtilizaPoliticaItem, int pDepartamento,
                                       double dLcPctPoliticaOrigem)
{
    const QList<int> promocoes = CodigosPromocao(pPromocoes);
    // The classification outputs are reset first. An item that is not found, or has no model,
    // therefore returns 0, 0, an empty class and "N".
    pGiroIdeal = 0;
    pPrazoEntrega = 0;
    pClABC123.clear();
    pTemPromocao = QStringLiteral("N");

    TSelecaoPeca selecao{this};
    // An item of 0 or less skips the classification. That leaves ClasseABC empty, so the
    // department policy below is skipped as well.
    if (pItemEstoque > 0)
        selecao.Classifica(pItemEstoqueSubstituto > 0 ? pItemEstoqueSubstituto : pItemEstoque, pGiroIdeal,
                           pPrazoEntrega, pClABC123);
    if (pPreco)
        return;

    // The base price is rounded to the cent before any increment, so 10.456 becomes 10.46.
    double preco = rtl::SimpleRoundTo(pValPreco, -2);
    if (selecao.UsaPoliticas()) {
        std::optional<int> politicaDepto;
        // The department policy is looked up only when the item asks for it and has a curve.
        if (pUtilizaPoliticaItem && !selecao.ClasseABC.isEmpty())
            politicaDepto = selecao.PoliticaDepartamento(pDepartamento, pValorizacao);
        const bool garantia = pValorizacao == QLatin1String("G");
        const int atual = Aplicacao->Politica_Atual();
        double percentual = 0;
        // The percentage comes from the first source that applies: an origin value above -1 (0
        // included), then the department policy, then the warranty percentage of the current
        // policy. An origin of 0 therefore suppresses every increment. A current policy outside 1
        // to 4 adds nothing.
        if (dLcPctPoliticaOrigem > -1)
            percentual = dLcPctPoliticaOrigem;
        else if (politicaDepto)
            percentual = *politicaDepto;
        else if (garantia) {
            const double garantias[] = {pPctPolitica1Gar, pPctPolitica2Gar, pPctPolitica3Gar, pPctPolitica4Gar};
            if (atual >= 1 && atual <= 4)
                percentual = garantias[atual - 1];
        } else {
            const double fracoes[] = {Aplicacao->Politica_1(), Aplicacao->Politica_2(), Aplicacao->Politica_3(),
                                      Aplicacao->Politica_4()};
            // The session keeps these as fractions: the increment is the
            // fraction of the price, not a percentage of it.
            if (atual >= 1 && atual <= 4)
                preco += fracoes[atual - 1] * preco;
        }
        // Reached only with a non-zero percentage from the first three sources. The
        // session-fraction branch leaves the percentage at 0, so the price is raised at most once.
        if (percentual != 0)
            preco += Acrescimo(preco, percentual, garantia);
    }

    // The promotion is searched with the original item, even when a substitute supplied the
    // classification.
    if (selecao.PrecoPromocao(promocoes, pItemEstoque, preco))
        pTemPromocao = QStringLiteral("S");

    const int menu = Aplicacao->UltimoMenuChamado();
    // A price under a tenth of a cent falls back to the average cost, except under two menus that
    // keep the zero.
    if (preco < 0.001 && menu != 83100 && menu != 81000)
        selecao.CustoMedio(pItemEstoque, preco);
    pPrecoReal = preco;

    // The price is already stored in pPrecoReal. If no operations are available, the exception
    // leaves the price written but availability and cost untouched.
    IOperacoesGeraisServer *operacoes = OperacoesGerais ? OperacoesGerais() : nullptr;
    if (!operacoes)
        throw rtl::Exception(QStringLiteral("Operações gerais não disponíveis para a seleção de peças."));
    // Availability comes from the stock movement call for the menu's column (OFICINA or BALCAO).
    // The connection passed is null when there is no connection module.
    pDisponivel = operacoes->MovimentaItem(dmConexao ? dmConexao->SQLConnection : nullptr, Aplicacao->Empresa(),
                                           Aplicacao->Revenda(), pItemEstoque, QStringLiteral("DISPONIVEL"),
                                           OpcaoDisponivel(), 0, true);
    pPrecoCusto = operacoes->CalculaPrecoCusto(Aplicacao->Empresa(), Aplicacao->Revenda(), pItemEstoque,
                                               QString(), 0);
}

void TdmGeralBDServer::RetornaPercAcrePartilha(int pCFOP, const QString &pUFCliente, double &pPercAcrescimoPartilha)
{
    // The query keeps only rows whose two rates differ, for dealerships that use the surcharge.
    // The customer's state and the positive rates are checked row by row below.
    const QString comando =
        QStringLiteral(" select FCU.CODFISCAL_OPERACAO, FCU.UF, FCU.ALIQ_ICMS_UF_DESTINO, FCU.ALIQ_ICMS_UF_ENVOLVI, "
                       "FCU.PER_ACRESCIMO_PARTILHA    from FAT_CODFISCAL_OPERACAO FCO  inner join FAT_CFOP_UF FCU on "
                       "(FCO.EMPRESA = FCU.EMPRESA                           and  FCO.REVENDA = FCU.REVENDA          "
                       "                  and  FCO.CODFISCAL_OPERACAO = FCU.CODFISCAL_OPERACAO)   inner join "
                       "GER_REVENDA REV on (REV.EMPRESA = FCO.EMPRESA                            and   REV.REVENDA = "
                       "FCO.REVENDA)   where FCO.EMPRESA = ")
        + QString::number(Aplicacao->Empresa()) + QStringLiteral("    and FCO.REVENDA = ")
        + QString::number(Aplicacao->Revenda())
        + QStringLiteral("    and FCU.ALIQ_ICMS_UF_DESTINO <> FCU.ALIQ_ICMS_UF_ENVOLVI ")
        + QStringLiteral("    and FCO.CODFISCAL_OPERACAO = ") + QString::number(pCFOP)
        + QStringLiteral("    and REV.USAR_PER_ACRESCIMO_PARTILHA = 'S'");
    // The command is opened on sdsConsultaLoc, and the loop walks that same data set.
    TConsultaAberta consulta(sdsConsultaLoc, comando);
    for (; !sdsConsultaLoc->Eof(); sdsConsultaLoc->Next()) {
        // The state comparison is exact and case-sensitive, so "sp" never matches "SP".
        if (consulta.Texto("UF") == pUFCliente && consulta.Valor("ALIQ_ICMS_UF_DESTINO") > 0
            && consulta.Valor("ALIQ_ICMS_UF_ENVOLVI") > 0) {
            pPercAcrescimoPartilha = consulta.Valor("PER_ACRESCIMO_PARTILHA");
            return;
        }
    }
}
