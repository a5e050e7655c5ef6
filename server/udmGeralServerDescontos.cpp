// Selling and moving parts: the check of a discount given on one item (an
// integer verdict), the promotional price of an item on a day, the item that
// replaces a public code, the item-closing posting (TaviraPecas01) and the
// printer of an item's picking list.
#include "framework/BrevikUtilsArredondamento.h"
#include "framework/BrevikUtilsDatas.h"
#include "framework/UAplicacao.h"
#include "platform/companion/TaviraPecas01.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "server/udmGeralServer.h"
#include "server/SessaoServidor.h"

#include <cmath>

namespace {

// Prices and limits that the discount check reads of the item.
struct TPrecosItem
{
    // Prices and discount limit read for the item. The stock value and quantity stay zero when the
    // query does not carry them, and with zeros the average-cost check below never fires.
    double Publico = 0, Markup = 0, Maximo = 0, ValEstoque = 0, QtdContabil = 0;
};

// Only the query that joins the item's dealership row selects VAL_ESTOQUE and QTD_CONTABIL, so
// comEstoque must be false for the lot query and the fallback query, or FieldByName would be asked
// for a column they lack.
void LePrecos(TSQLDataSet *c, TPrecosItem &p, bool comEstoque)
{
    p.Publico = c->FieldByName(QStringLiteral("PRECO_PUBLICO_ATUAL"))->AsFloat();
    p.Markup = c->FieldByName(QStringLiteral("PRECO_MARKUP"))->AsFloat();
    p.Maximo = c->FieldByName(QStringLiteral("MAXIMO"))->AsFloat();
    if (comEstoque) {
        p.ValEstoque = c->FieldByName(QStringLiteral("VAL_ESTOQUE"))->AsFloat();
        p.QtdContabil = c->FieldByName(QStringLiteral("QTD_CONTABIL"))->AsFloat();
    }
}

// Where the item lies in the dealership's stock room.
struct TLocacao
{
    QString Zona, Prateleira;
    int Rua = 0, Numero = 0, Estante = 0;
};

// The bounds are trimmed, and the caller passes an already trimmed value. The order is a plain
// character comparison, so "10" sorts before "9". Both ends are inclusive.
bool TextoEntre(const QString &v, TField *ini, TField *fim)
{
    return QString::compare(v, ini->AsString().trimmed()) >= 0
           && QString::compare(v, fim->AsString().trimmed()) <= 0;
}

// Inclusive on both ends: a range of 3 to 3 accepts only 3.
bool InteiroEntre(int v, TField *ini, TField *fim)
{
    return v >= ini->AsInteger() && v <= fim->AsInteger();
}

} // namespace

// Returns a code for the first condition the checks reach, and later checks overwrite earlier
// ones. 0 means passed. 1 means over the item's maximum. 2 means over the user's percentage. 3
// means the net price is under average cost. 5 to 7 come from the item's ACRESCIMO_DESCONTO rule.
// 8 is over the customer's maximum and 9 is over the segment's maximum. 4 stays only for a
// non-positive item, or for a surcharge that no later step changes.
int TdmGeralServer::Desconto_Individual(int Item_Estoque, double Pct_Desconto, double Vlr_Peca,
                                        bool VerificarPermissaoItem, int Nro_cliente, int Politica,
                                        const QString &OrigemContato)
{
    int resultado = 4;
    const int empresa = EmpresaSessao(), revenda = RevendaSessao();
    bool consisteLote = false;
    // The column is looked up with FindField, so a database without CONSISTE_DESC_LOTE behaves as
    // if the flag were off.
    LePrimeiraLinha(sdsConsulta,
                    rtl::Preenche(QStringLiteral("select * from PEC_PARAMETRO where EMPRESA = %1 and REVENDA = %2"),
                                  empresa, revenda),
                    [&](TSQLDataSet *c) {
                        TField *f = c->FindField(QStringLiteral("CONSISTE_DESC_LOTE"));
                        consisteLote = f && f->AsString().trimmed() == QLatin1String("S");
                    });
    // This runs before the early return, so the markup choice is set even for a non-positive item
    // code.
    DefinirUtilizaPrecoMarkup(Aplicacao ? Aplicacao->DepartamentoUsuario() : 0);
    if (Item_Estoque <= 0)
        return resultado;

    TPrecosItem p;
    // With lot checking on, the maximum comes from the item's economic lot. Otherwise it comes
    // from the discount group, together with the dealership's stock value and quantity. The inner
    // join to PEC_ITEM_REVENDA yields no row when the item has no row for this dealership.
    const QString sqlPrecos =
        consisteLote
            ? rtl::Preenche(QStringLiteral("select PIE.PRECO_PUBLICO_ATUAL, PIE.PRECO_MARKUP, PLE.DESCONTO_MAXIMO as MAXIMO "
                                           "from PEC_ITEM_ESTOQUE PIE inner join PEC_LOTE_ECONOMICO PLE on "
                                           "(PLE.EMPRESA = PIE.EMPRESA and PLE.COD_LOTE = PIE.LOTE_ECONOMICO) "
                                           "where PIE.EMPRESA = %1 and PIE.ITEM_ESTOQUE = %2"),
                            empresa, Item_Estoque)
            : rtl::Preenche(QStringLiteral("select PIR.VAL_ESTOQUE, PIR.QTD_CONTABIL, PIE.PRECO_PUBLICO_ATUAL, PIE.PRECO_MARKUP, "
                                           "PGD.PCT_DESCONTO_VENDA as MAXIMO from PEC_ITEM_ESTOQUE PIE "
                                           "inner join PEC_ITEM_REVENDA PIR on (PIR.EMPRESA = PIE.EMPRESA "
                                           "and PIR.REVENDA = %2 and PIR.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE) "
                                           "left join PEC_GRUPO_DESCONTO PGD on (PGD.EMPRESA = PIE.EMPRESA "
                                           "and PGD.GRUPO_DESCONTO = PIE.GRUPO_DESCONTO) "
                                           "where PIE.EMPRESA = %1 and PIE.ITEM_ESTOQUE = %3"),
                            empresa, revenda, Item_Estoque);
    // When the first query finds nothing, this query takes prices and the group maximum from the
    // item alone. No stock values are read, so the cost check cannot fire. If both queries find
    // nothing, every price stays zero.
    if (!LePrimeiraLinha(sdsConsulta, sqlPrecos, [&](TSQLDataSet *c) { LePrecos(c, p, !consisteLote); }))
        LePrimeiraLinha(sdsConsulta,
                        rtl::Preenche(QStringLiteral("select PIE.PRECO_PUBLICO_ATUAL, PIE.PRECO_MARKUP, PGD.PCT_DESCONTO_VENDA as MAXIMO "
                                                     "from PEC_ITEM_ESTOQUE PIE left join PEC_GRUPO_DESCONTO PGD on "
                                                     "(PGD.EMPRESA = PIE.EMPRESA and PGD.GRUPO_DESCONTO = PIE.GRUPO_DESCONTO) "
                                                     "where PIE.EMPRESA = %1 and PIE.ITEM_ESTOQUE = %2"),
                                      empresa, Item_Estoque),
                        [&](TSQLDataSet *c) { LePrecos(c, p, false); });

    // A given part value wins. Otherwise the markup price is used when markup pricing is on and
    // positive, else the public price. Example: Vlr_Peca 0, Markup 80, Publico 100 with markup on
    // gives a base of 80.
    const double base = Vlr_Peca > 0 ? Vlr_Peca : (bpvUsaPrecoMarkUp && p.Markup > 0 ? p.Markup : p.Publico);
    // A percentage above 100 is read as a surcharge, the new price as a percentage of the base.
    // For a base of 200, 110 gives 220, while 10 gives a discount to 180.
    const bool acrescimo = Pct_Desconto > 100;
    const double liquido = acrescimo ? base * Pct_Desconto / 100 : base * (1 - Pct_Desconto / 100);

    if (!acrescimo) {
        // A maximum of 0.009 or less counts as no limit. The user's percentage is compared with a
        // small tolerance, so 10.000001 against 10 still passes.
        if (p.Maximo > 0.009 && p.Maximo < Pct_Desconto)
            resultado = 1;
        else if (Pct_Desconto - (Aplicacao ? Aplicacao->Pct_Usuario() : 0) > 0.00001)
            resultado = 2;
        else
            resultado = 0;
    }
    // Average cost is stock value over accounting quantity. Example: 1000 over 8 gives 125. A net
    // price of 120 then sets 3, overriding 0, 1 or 2.
    const double custoMedio =
        p.ValEstoque > 0 && p.QtdContabil > 0 ? ArredondaValor(-2, p.ValEstoque / p.QtdContabil) : 0;
    if (custoMedio - liquido > 0.001)
        resultado = 3;

    // The item's rule is checked against a reference price. That is the given part value under a
    // non-zero policy, otherwise the public price. The promotional price replaces it when the item
    // is on promotion on the processing date.
    if (VerificarPermissaoItem) {
        QString regra;
        LePrimeiraLinha(sdsConsulta,
                        rtl::Preenche(QStringLiteral("select ACRESCIMO_DESCONTO from PEC_ITEM_ESTOQUE where EMPRESA = %1 "
                                                     "and ITEM_ESTOQUE = %2"),
                                      empresa, Item_Estoque),
                        [&](TSQLDataSet *c) {
                            regra = c->FieldByName(QStringLiteral("ACRESCIMO_DESCONTO"))->AsString().trimmed();
                        });
        if (!regra.isEmpty()) {
            double referencia = Politica != 0 ? Vlr_Peca : p.Publico;
            double promocao = 0;
            const QString dia = rtl::DateToStr(Aplicacao ? Aplicacao->DataProcessamento() : 0);
            if (ItemEmPromocao(empresa, revenda, Item_Estoque, promocao, dia) > 0)
                referencia = promocao;
            // "N" always sets 5. "D" sets 6 only above the reference and "A" sets 7 only below it.
            // Any other case keeps the earlier code, except that a surcharge's 4 becomes 0.
            if (regra == QLatin1String("N"))
                resultado = 5;
            else if (regra == QLatin1String("D") && liquido > referencia)
                resultado = 6;
            else if (regra == QLatin1String("A") && liquido < referencia)
                resultado = 7;
            else if (resultado == 4)
                resultado = 0;
        } else if (resultado == 4) {
            resultado = 0;
        }
        // The customer's own maximum is checked only when item permission is checked, and only for
        // discounts. A positive maximum below the requested percentage sets 8.
        if (Nro_cliente > 0 && !acrescimo) {
            LePrimeiraLinha(sdsConsulta,
                            QStringLiteral("select PCT_DESCONTO from FAT_CLIENTE where CLIENTE = %1").arg(Nro_cliente),
                            [&](TSQLDataSet *c) {
                                const double maximo = c->FieldByName(QStringLiteral("PCT_DESCONTO"))->AsFloat();
                                if (maximo > 0 && maximo < Pct_Desconto)
                                    resultado = 8;
                            });
        }
    }

    // The segment limit applies only to origin "P". It is skipped once 8 is set, so a
    // customer-limit verdict is never replaced by 9.
    if (Nro_cliente > 0 && !acrescimo && OrigemContato == QLatin1String("P") && resultado != 8) {
        LePrimeiraLinha(sdsConsulta,
                        QStringLiteral("select FS.PCTO_DESC_PERMITIDO from FAT_CLIENTE FC inner join FAT_SEGMENTO FS "
                                       "on (FS.SEGMENTO = FC.SEGMENTO_PADRAO) where FC.CLIENTE = %1")
                            .arg(Nro_cliente),
                        [&](TSQLDataSet *c) {
                            const double maximo = c->FieldByName(QStringLiteral("PCTO_DESC_PERMITIDO"))->AsFloat();
                            if (maximo > 0 && maximo < Pct_Desconto)
                                resultado = 9;
                        });
    }
    return resultado;
}

// Returns the first promotion containing the item, with its price in PrecoPromocao, or 0 with
// PrecoPromocao untouched. The list of valid promotion codes is kept in members and rebuilt only
// when the company, dealership, department or day differs from the last call.
int TdmGeralServer::ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno,
                                   double &PrecoPromocao, const QString &PData)
{
    // The time of day is dropped, so two calls on the same date with different times reuse the
    // cached list.
    const rtl::TDateTime dia = std::floor(rtl::StrToDateTime(PData));
    const QString departamento = GetsPbDepartamentoPromocao();
    if (PEmpresa != iPvEmpresaPromocaoAnt || PRevenda != iPvRevendaPromocaoAnt
        || departamento != sPvDepartamentoPromocaoAnt || dia != tLcDataPromocaoAnt) {
        iPvEmpresaPromocaoAnt = PEmpresa;
        iPvRevendaPromocaoAnt = PRevenda;
        sPvDepartamentoPromocaoAnt = departamento;
        tLcDataPromocaoAnt = dia;
        // The old list is emptied before refilling, so no code from another key survives.
        sPvPromocoes.clear();
        const QString literal = DataPSql(Aplicacao ? Aplicacao->BancoDados() : QString(), dia);
        TConsultaAberta c(sdsConsulta,
                          rtl::Preenche(QStringLiteral("select PROMOCAO, DEPARTAMENTOS_VALIDADE from PEC_PROMOCAO "
                                                       "where EMPRESA = %1 and REVENDA = %2 and DTA_INICIO <= %3 "
                                                       "and DTA_FIM >= %3 order by PROMOCAO"),
                                        PEmpresa, PRevenda, literal));
        TSQLDataSet *sds = sdsConsulta;
        for (sds->First(); !sds->Eof(); sds->Next()) {
            // With no department set, every promotion valid on the day counts. Otherwise its
            // DEPARTAMENTOS_VALIDADE must contain the department.
            if (!departamento.isEmpty() && !EncontrouCampo(c.Texto("DEPARTAMENTOS_VALIDADE"), departamento))
                continue;
            sPvPromocoes << c.Texto("PROMOCAO");
        }
    }
    for (const QString &codigo : sPvPromocoes) {
        // Written unquoted into the statement: only a number may go there.
        bool numero = false;
        const qlonglong promocao = codigo.toLongLong(&numero);
        if (!numero)
            continue;
        bool achou = false;
        LePrimeiraLinha(sdsConsulta,
                        rtl::Preenche(QStringLiteral("select PRECO_PROMOCAO from PEC_ITEM_PROMOCAO where EMPRESA = %1 "
                                                     "and REVENDA = %2 and PROMOCAO = %3 and ITEM_ESTOQUE = %4"),
                                      PEmpresa, PRevenda, promocao, CodigoInterno),
                        [&](TSQLDataSet *c) {
                            PrecoPromocao = c->FieldByName(QStringLiteral("PRECO_PROMOCAO"))->AsFloat();
                            achou = true;
                        });
        // Promotions are tried in PROMOCAO order, so the first one listing the item decides the
        // price, even if a later one is cheaper.
        if (achou)
            return int(promocao);
    }
    return 0;
}

// Finds the stock item linked to a public code. Returns it only when it differs from the public
// code. Example: public 500 linked to 731 gives 731, while 500 linked to 500, or no link, gives 0.
int TdmGeralServer::ItemSubstituido(int codempresa, int coditem)
{
    int publico = 0, estoque = 0;
    if (!LePrimeiraLinha(sdsConsulta,
                         rtl::Preenche(QStringLiteral("select ITEM_PUBLICO, ITEM_ESTOQUE from PEC_ITEM_RELACAO "
                                                      "where EMPRESA = %1 and ITEM_PUBLICO = %2"),
                                       codempresa, coditem),
                         [&](TSQLDataSet *c) {
                             publico = c->FieldByName(QStringLiteral("ITEM_PUBLICO"))->AsInteger();
                             estoque = c->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
                         }))
        return 0;
    return estoque != publico ? estoque : 0;
}

// The date text is converted first, and the companion library context is switched to Pecas01
// before the posting call that depends on it.
bool TdmGeralServer::LancaEncerramentoItem(int PEmpresa, int PRevenda, int Codigo_Interno,
                                           const QString &pDataInicialMovimento, bool pEncerramento)
{
    const rtl::TDateTime inicio = rtl::StrToDateTime(pDataInicialMovimento);
    AtualizaContextoDLL(TBibliotecaTavira::Pecas01);
    return DLL_LancaEncerramentoItem(PEmpresa, PRevenda, Codigo_Interno, inicio, 0, pEncerramento);
}

// Starts from the user's picking-list printer, or -1 with no application object. That value is
// returned when the item has no location row for the session's dealership.
int TdmGeralServer::ImpressoraRomaneio(int Item_Estoque)
{
    const int doUsuario = Aplicacao ? Aplicacao->ImpressoraUsuarioRomaneio() : -1;
    int resultado = doUsuario;
    TLocacao l;
    bool temLocacao = false;
    LePrimeiraLinha(sdsConsulta,
                    rtl::Preenche(QStringLiteral("select LOCACAO_ZONA, LOCACAO_PRATELEIRA, LOCACAO_RUA, LOCACAO_NUMERO, "
                                                 "LOCACAO_ESTANTE from PEC_ITEM_REVENDA where EMPRESA = %1 and REVENDA = %2 "
                                                 "and ITEM_ESTOQUE = %3"),
                                  EmpresaSessao(), RevendaSessao(), Item_Estoque),
                    [&](TSQLDataSet *c) {
                        temLocacao = true;
                        l.Zona = c->FieldByName(QStringLiteral("LOCACAO_ZONA"))->AsString().trimmed();
                        l.Prateleira = c->FieldByName(QStringLiteral("LOCACAO_PRATELEIRA"))->AsString().trimmed();
                        l.Rua = c->FieldByName(QStringLiteral("LOCACAO_RUA"))->AsInteger();
                        l.Numero = c->FieldByName(QStringLiteral("LOCACAO_NUMERO"))->AsInteger();
                        l.Estante = c->FieldByName(QStringLiteral("LOCACAO_ESTANTE"))->AsInteger();
                    });
    if (!temLocacao)
        return resultado;

    TConsultaAberta c(sdsConsulta,
                      rtl::Preenche(QStringLiteral("select * from PEC_CONFIG_IMP where EMPRESA = %1 and REVENDA = %2 "
                                                   "order by CONFIGURACAO"),
                                    EmpresaSessao(), RevendaSessao()));
    TSQLDataSet *sds = sdsConsulta;
    // Configurations are scanned in CONFIGURACAO order. A match naming the user's printer returns
    // at once; otherwise the last match wins. Example: user printer 3 and matching rows for 5 then
    // 7 give 7; rows for 5 then 3 give 3.
    for (sds->First(); !sds->Eof(); sds->Next()) {
        // A configuration applies only when all five location parts fall in its inclusive ranges.
        // Zone and shelf are compared as text; street, number and bay are compared as integers.
        const bool dentro = TextoEntre(l.Zona, c.Campo("ZONA_INI"), c.Campo("ZONA_FIM"))
                            && TextoEntre(l.Prateleira, c.Campo("PRATELEIRA_INI"), c.Campo("PRATELEIRA_FIM"))
                            && InteiroEntre(l.Rua, c.Campo("RUA_INI"), c.Campo("RUA_FIM"))
                            && InteiroEntre(l.Numero, c.Campo("NUMERO_INI"), c.Campo("NUMERO_FIM"))
                            && InteiroEntre(l.Estante, c.Campo("ESTANTE_INI"), c.Campo("ESTANTE_FIM"));
        if (!dentro)
            continue;
        const int impressora = c.Campo("IMPRESSORA")->AsInteger();
        if (impressora == doUsuario)
            return impressora;
        resultado = impressora;
    }
    return resultado;
}
