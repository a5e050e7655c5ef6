// Parts cost and price: the cost price (average stock cost raised by the
// transaction type's percentages), the price raised by the transaction type,
// the replacement cost (TaviraGeral01), the FORD loyalty cost of one part or
// of every row of a packet, and the switch that makes discounts start from
// the mark-up price.
#include "framework/UAplicacao.h"
#include "platform/companion/TaviraGeral01.h"
#include "platform/data/DBClient.h"
#include "platform/data/DialetoBanco.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Strings.h"
#include "server/ArredondamentoFiscal.h"
#include "server/ConsultaAberta.h"
#include "server/udmGeralServer.h"
#include "server/SessaoServidor.h"

#include <QRegularExpression>

namespace {

// Flag columns are compared with this value, most of them after trimming. Zona Franca and partilha
// flags in the other file use their own literal.
const QString kSim = QStringLiteral("S");

// What the loyalty cost reads of a part, its discount group and the FORD
// parameters of the dealership.
struct TDadosFidelidade
{
    QString Marca;
    // BasePis and BaseCofins only choose the discount in CustoFidelidade. If either is nonzero,
    // the group's PctDesconto applies; if both are zero, PctDescMonofasicas applies.
    double BasePis = 0, BaseCofins = 0, PrecoAVista = 0, AliquotaIPI = 0;
    double PctDesconto = 0, PctDescMonofasicas = 0;
    // These three come from the dealership's parameter row. They stay 0 when no row was read, and
    // the zero factor then makes the whole cost 0.
    double PercFidelidade = 0, FatAjusteBA = 0, FatAjusteSP = 0;
    // "B" selects FatAjusteBA. Any other value, including an empty one, selects FatAjusteSP.
    QString OpcCalcRepos;
};

// The group code goes out separately because it is only the key for the next look-up, not an input
// of the formula. Both the cache path and the direct query path use this reader.
void LeItem(TDataSet *ds, TDadosFidelidade &d, QString &grupo)
{
    // The brand is trimmed because callers compare it with an exact literal.
    d.Marca = ds->FieldByName(QStringLiteral("MARCA"))->AsString().trimmed();
    d.BasePis = ds->FieldByName(QStringLiteral("BASE_PIS"))->AsFloat();
    d.BaseCofins = ds->FieldByName(QStringLiteral("BASE_COFINS"))->AsFloat();
    d.PrecoAVista = ds->FieldByName(QStringLiteral("PRECO_A_VISTA"))->AsFloat();
    d.AliquotaIPI = ds->FieldByName(QStringLiteral("ALIQUOTA_IPI"))->AsFloat();
    grupo = ds->FieldByName(QStringLiteral("GRUPO_DESCONTO"))->AsString();
}

// When this is never called, both percentages stay 0, so the part gets no group discount.
void LeGrupo(TDataSet *ds, TDadosFidelidade &d)
{
    d.PctDesconto = ds->FieldByName(QStringLiteral("PCT_DESCONTO"))->AsFloat();
    d.PctDescMonofasicas = ds->FieldByName(QStringLiteral("PCT_DESC_MONOFASICAS"))->AsFloat();
}

void LeParametroFord(TDataSet *ds, TDadosFidelidade &d)
{
    d.PercFidelidade = ds->FieldByName(QStringLiteral("PERC_FIDELIDADE"))->AsFloat();
    d.FatAjusteBA = ds->FieldByName(QStringLiteral("FAT_AJUSTE_BA"))->AsFloat();
    d.FatAjusteSP = ds->FieldByName(QStringLiteral("FAT_AJUSTE_SP"))->AsFloat();
    // Trimmed so that a padded "B" still selects the BA factor in CustoFidelidade.
    d.OpcCalcRepos = ds->FieldByName(QStringLiteral("OPC_CALC_REPOS"))->AsString().trimmed();
}

// The factors are applied in a chain with no rounding; the callers round or not as they choose.
// Example: price 100, discount 20, factor 1.1, loyalty 5, lot 10, IPI 10 gives 100 × 0.8 = 80,
// then 88, then 83.6, then 75.24, then 75.24 / 1.1 = 68.4.
double CustoFidelidade(const TDadosFidelidade &d, double Perc_Lote)
{
    const double pct = (d.BasePis != 0 || d.BaseCofins != 0) ? d.PctDesconto : d.PctDescMonofasicas;
    const double fator = d.OpcCalcRepos == QLatin1String("B") ? d.FatAjusteBA : d.FatAjusteSP;
    double c = d.PrecoAVista * (1 - pct / 100);
    c = c * fator;
    c = c * (1 - d.PercFidelidade / 100);
    c = c * (1 - Perc_Lote / 100);
    // Dividing by 1 + rate takes the IPI share out of the result, turning 75.24 into 68.4 when the
    // rate is 10.
    return c / (1 + d.AliquotaIPI / 100);
}

// %1 is the company. The cache loads every part of the company, while the single-part path appends
// a filter on PIE.ITEM_ESTOQUE.
const QString kColunasItem = QStringLiteral(
    "select PIE.ITEM_ESTOQUE, PIE.MARCA, PIE.GRUPO_DESCONTO, PIE.BASE_PIS, PIE.BASE_COFINS, "
    "PIE.PRECO_A_VISTA, PIE.ALIQUOTA_IPI from PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = %1");
const QString kColunasGrupo = QStringLiteral(
    "select GRUPO_DESCONTO, PCT_DESCONTO, PCT_DESC_MONOFASICAS from PEC_GRUPO_DESCONTO where EMPRESA = %1");
// Filled by position with the company and then the dealership.
const QString kColunasFord = QStringLiteral(
    "select PERC_FIDELIDADE, FAT_AJUSTE_BA, FAT_AJUSTE_SP, OPC_CALC_REPOS from FOR_PARAMETRO "
    "where EMPRESA = %1 and REVENDA = %2");

// One cache table: a fresh in-memory copy of the query's rows owned by the
// module, indexed "IDX_CHAVE" on `chave` when one is given.
TClientDataSet *CarregaTabela(QObject *dono, TSQLDataSet *sds, TClientDataSet *anterior,
                              const QString &nome, const QString &sql, const QString &chave)
{
    // The previous copy is freed first, so the caller must store the returned pointer in place of
    // the old one.
    delete anterior;
    // Closing first lets the shared query object take a new command text for each table loaded in
    // turn.
    sds->Close();
    sds->SetCommandText(sql);
    sds->Open();
    // The module is set as owner, so a copy that is never replaced is freed with the module.
    auto *cds = new TClientDataSet(dono);
    cds->setObjectName(nome);
    try {
        // The rows are copied before the query is closed, so the copy stays usable after the
        // shared dataset moves on to the next statement.
        cds->SetDataFrom(*sds);
        sds->Close();
        // The index is built only when a key is named and the copy is open. FindKey in the cache
        // reader depends on this index.
        if (!chave.isEmpty() && cds->Active()) {
            cds->AddIndex(QStringLiteral("IDX_CHAVE"), chave);
            cds->SetIndexName(QStringLiteral("IDX_CHAVE"));
        }
    } catch (...) {
        sds->Close();
        throw;
    }
    return cds;
}

// The whole numbers of a comma list, as the statement writes them; any
// other item is left out.
QStringList NumerosDaLista(const QString &lista)
{
    // Up to 18 digits with an optional sign, which always fits in a long long.
    static const QRegularExpression inteiro(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    QStringList numeros;
    // An empty list splits into one empty item, which fails the match, so the result is empty.
    // Example: " 3, +012 ,abc,-4" gives "3", "12", "-4".
    for (const QString &item : lista.split(u',')) {
        const QString t = item.trimmed();
        if (inteiro.match(t).hasMatch())
            numeros << QString::number(t.toLongLong());
    }
    return numeros;
}

} // namespace

QString TdmGeralServer::SqlPrecoCusto(const QString &BancoDados, int Empresa, int Revenda,
                                      int ItemEstoque)
{
    // Both forms give the average cost with two decimals: Firebird gets a CAST to NUMERIC, other
    // databases get ROUND.
    const QString media = TipoBancoDeTexto(BancoDados) == TTipoBanco::Firebird
                              ? QStringLiteral("CAST((VAL_ESTOQUE / QTD_CONTABIL) AS NUMERIC(13,2))")
                              : QStringLiteral("ROUND((VAL_ESTOQUE / QTD_CONTABIL), 2)");
    // The QTD_CONTABIL > 0 filter returns no row for a part with no accounted stock, and callers
    // read that as "no cost".
    return rtl::Preenche(QStringLiteral("select %1 as PRECO_CUSTO from PEC_ITEM_REVENDA where EMPRESA = %2 "
                                        "and REVENDA = %3 and ITEM_ESTOQUE = %4 and QTD_CONTABIL > 0"),
                         media, Empresa, Revenda, ItemEstoque);
}

// The result is the average cost with two decimals. A valorization "M" transaction type can add
// its percentage. The PIS/COFINS percentage is added only when the part has both bases and the
// type and client allow it.
double TdmGeralServer::CalculaPrecoCusto(int Empresa, int Revenda, int ItemEstoque,
                                         const QString &TipoTransacao, int pCliente)
{
    // These defaults give the plain average cost: no mark-up flag, no PIS/COFINS addition, and
    // tributada "S".
    QString aplicaAcrescimo = QStringLiteral("N"), aplicaAcrescimoPisCofins, tributada = kSim;
    QString tipo;
    double pctAcrescimo = 0, pctPisCofins = 0;

    // With an empty transaction type, the client is not read and the member flags are not touched.
    if (!TipoTransacao.isEmpty()) {
        QString fisjur;
        // This member flag is reset, so a client with no row leaves it false. The other zone flag
        // is set only on the "M" branch below.
        bPvEhZonaFrancaManaus = false;
        LePrimeiraLinha(sdsConsulta,
                        QStringLiteral("select EH_ZONA_FRANCA_MANAUS, FISJUR from FAT_CLIENTE where CLIENTE = %1")
                            .arg(pCliente),
                        [&](TSQLDataSet *c) {
                            bPvEhZonaFrancaManaus =
                                c->FieldByName(QStringLiteral("EH_ZONA_FRANCA_MANAUS"))->AsString().trimmed() == kSim;
                            fisjur = c->FieldByName(QStringLiteral("FISJUR"))->AsString().trimmed();
                        });
        TConsultaAberta t(sdsConsulta,
                          QStringLiteral("select VALORIZACAO, PCT_ACRESC_CUSTO_MED, PCT_ACRE_CUSMED_PISCOF, TIPO, "
                                         "APLICA_PCT_ACRESC_CUSTOMED, ISENTO_CALCULA_PIS_COFINS_ZFM, "
                                         "CALCULA_PIS_COFINS, APLICA_ACRESC_CUSTMED_PISCOF "
                                         "from FAT_TIPO_TRANSACAO where TIPO_TRANSACAO = ")
                              + rtl::QuotedStr(TipoTransacao));
        // Only a type valued by "M" brings percentages. A missing row or any other valorization
        // leaves pctAcrescimo at 0, so the cost stays the average.
        if (!t.Vazia() && t.Texto("VALORIZACAO") == QLatin1String("M")) {
            pctAcrescimo = t.Valor("PCT_ACRESC_CUSTO_MED");
            pctPisCofins = t.Valor("PCT_ACRE_CUSMED_PISCOF");
            tipo = t.Texto("TIPO");
            // A null apply flag counts as "N", as if the type did not ask for the mark-up.
            aplicaAcrescimo = t.Campo("APLICA_PCT_ACRESC_CUSTOMED")->IsNull()
                                  ? QStringLiteral("N")
                                  : t.Texto("APLICA_PCT_ACRESC_CUSTOMED");
            bPvIsentoCalculaPisCofinsZFM = t.Texto("ISENTO_CALCULA_PIS_COFINS_ZFM") == kSim;
            QString calculaPisCofins = t.Texto("CALCULA_PIS_COFINS");
            // A client whose FISJUR is not "J", in the zone, with a type exempt there, has
            // PIS/COFINS switched off here. This turns the PIS/COFINS addition off too.
            if (fisjur != QLatin1String("J") && bPvEhZonaFrancaManaus && bPvIsentoCalculaPisCofinsZFM)
                calculaPisCofins = QStringLiteral("N");
            aplicaAcrescimoPisCofins =
                t.Texto("APLICA_ACRESC_CUSTMED_PISCOF") == kSim && calculaPisCofins == kSim
                    ? kSim
                    : QStringLiteral("N");
        }
    }

    double precoCusto = 0;
    // No average-cost row means no stock to value, and the method returns 0 before any percentage
    // is applied.
    if (!LePrimeiraLinha(sdsConsulta,
                         SqlPrecoCusto(Aplicacao ? Aplicacao->BancoDados() : QString(), Empresa,
                                       Revenda, ItemEstoque),
                         [&](TSQLDataSet *c) {
                             precoCusto = c->FieldByName(QStringLiteral("PRECO_CUSTO"))->AsFloat();
                         }))
        return 0;

    bool ambasBases = false;
    // The part's tax data and the operation's tax code are read only when one of the two additions
    // may apply.
    if (aplicaAcrescimo == kSim || aplicaAcrescimoPisCofins == kSim) {
        int codigo = 0;
        LePrimeiraLinha(sdsConsulta,
                        rtl::Preenche(QStringLiteral("select CODIGO_TRIBUTACAO_E, CODIGO_TRIBUTACAO_S, BASE_PIS, BASE_COFINS "
                                                     "from PEC_ITEM_ESTOQUE where EMPRESA = %1 and ITEM_ESTOQUE = %2"),
                                      Empresa, ItemEstoque),
                        [&](TSQLDataSet *c) {
                            // Type "E" reads the entry tax code; any other type reads the exit
                            // code.
                            codigo = c->FieldByName(tipo == QLatin1String("E")
                                                        ? QStringLiteral("CODIGO_TRIBUTACAO_E")
                                                        : QStringLiteral("CODIGO_TRIBUTACAO_S"))
                                         ->AsInteger();
                            // Both bases must be positive. A part with only one base gets no
                            // PIS/COFINS addition.
                            ambasBases = c->FieldByName(QStringLiteral("BASE_PIS"))->AsFloat() > 0
                                         && c->FieldByName(QStringLiteral("BASE_COFINS"))->AsFloat() > 0;
                        });
        // This goes through the library forwarder with no NCM and presence 0, so the code it
        // returns depends only on the type, the part's code and the client.
        const int codOperacao =
            RetornaCodTributacao(Empresa, Revenda, TipoTransacao, codigo, pCliente, QString(), 0);
        if (aplicaAcrescimo == kSim) {
            QString operacaoFiscal;
            LePrimeiraLinha(sdsConsulta,
                            rtl::Preenche(QStringLiteral("select OPERACAO_FISCAL from GER_CODIGO_TRIBUTACAO "
                                                         "where EMPRESA = %1 and CODIGO_TRIBUTACAO = %2"),
                                          Empresa, codOperacao),
                            [&](TSQLDataSet *c) {
                                operacaoFiscal = c->FieldByName(QStringLiteral("OPERACAO_FISCAL"))->AsString().trimmed();
                            });
            // Only OPERACAO_FISCAL "1" keeps tributada at "S". Any other value, or no row, sets it
            // to "N" and drops the mark-up.
            tributada = operacaoFiscal == QLatin1String("1") ? kSim : QStringLiteral("N");
        }
    }

    // tributada changes only when the apply flag is "S", so an "M" type's pctAcrescimo raises the
    // cost here whatever that flag says. Example: 50 with 10% gives 55.
    double custo = tributada == QLatin1String("N") ? precoCusto : precoCusto * (1 + pctAcrescimo / 100);
    if (aplicaAcrescimoPisCofins == kSim && ambasBases)
        custo += E2(pctPisCofins / 100 * precoCusto);
    return E2(custo);
}

// The first three arguments are not used. Only the transaction type and the value decide the
// result.
double TdmGeralServer::CalculaPrecoAcrescimo(int, int, int, const QString &PTipoTransacao,
                                             double PValor)
{
    if (PTipoTransacao.isEmpty())
        return PValor;
    TConsultaAberta t(sdsConsulta,
                      QStringLiteral("select USA_PCT_ACRESC_DESC_TRAN, PCT_ACRESC_CUSTO_MED "
                                     "from FAT_TIPO_TRANSACAO where TIPO_TRANSACAO = ")
                          + rtl::QuotedStr(PTipoTransacao));
    // A missing type row, or a USA_PCT_ACRESC_DESC_TRAN value other than "S", returns the value
    // unchanged.
    if (t.Vazia() || t.Texto("USA_PCT_ACRESC_DESC_TRAN") != kSim)
        return PValor;
    // No rounding is applied here. Example: 200 with PCT_ACRESC_CUSTO_MED 5 gives 210.
    return PValor * (1 + t.Valor("PCT_ACRESC_CUSTO_MED") / 100);
}

double TdmGeralServer::CalculaCustoReposicao(int PEmpresa, int PRevenda, int Codigo_Interno)
{
    // The library context must be switched before each call into it, as every forwarder in this
    // module does.
    AtualizaContextoDLL(TBibliotecaTavira::Geral01);
    return DLL_CalculaCustoReposicao(PEmpresa, PRevenda, Codigo_Interno, 0);
}

void TdmGeralServer::CarregaCacheFidelidade(int PEmpresa, int PRevenda)
{
    // The cache is keyed by company and dealership. It reloads only when either changes or the
    // parts table was never built.
    if (PEmpresa == EmpresaA && PRevenda == RevendaA && cdsPvItemEstoque)
        return;
    EmpresaA = PEmpresa;
    RevendaA = PRevenda;
    // All three tables go through the same query object one after another, which works because
    // CarregaTabela closes it each time.
    TSQLDataSet *sds = SqlDataSet(QStringLiteral("sdsAux"));
    cdsPvItemEstoque = CarregaTabela(this, sds, cdsPvItemEstoque, QStringLiteral("cdsPvItemEstoque"),
                                     kColunasItem.arg(PEmpresa), QStringLiteral("ITEM_ESTOQUE"));
    // No key is given because this table is only read from its first row.
    cdsPvForParametro = CarregaTabela(this, sds, cdsPvForParametro, QStringLiteral("cdsPvForParametro"),
                                      rtl::Preenche(kColunasFord, PEmpresa, PRevenda), QString());
    cdsPvGrupoDesconto = CarregaTabela(this, sds, cdsPvGrupoDesconto, QStringLiteral("cdsPvGrupoDesconto"),
                                       kColunasGrupo.arg(PEmpresa), QStringLiteral("GRUPO_DESCONTO"));
}

namespace {

// The part, its group (by key) and the FORD parameters (first row) from the
// loaded cache; false for a part that is unknown or not of brand FORD.
bool LeCacheFidelidade(TClientDataSet *itens, TClientDataSet *grupos, TClientDataSet *ford,
                       int Codigo_Interno, TDadosFidelidade &d)
{
    QString grupo;
    // A closed table, or a part missing from the company's index, gives false, and the caller's
    // cost becomes 0.
    if (!itens->Active() || !itens->FindKey({Codigo_Interno}))
        return false;
    LeItem(itens, d, grupo);
    // A part of any other brand gives false, just like an unknown one.
    if (d.Marca != QLatin1String("FORD"))
        return false;
    // The text code is converted to match the numeric index. Text that is not a number converts to
    // 0 and looks up group 0.
    if (grupos->Active() && !grupo.isEmpty() && grupos->FindKey({grupo.toInt()}))
        LeGrupo(grupos, d);
    // Only the first parameter row is used. An empty table leaves the factors at 0, and the cost
    // comes out as 0.
    if (ford->Active() && !ford->IsEmpty()) {
        ford->First();
        LeParametroFord(ford, d);
    }
    return true;
}

} // namespace

// pGeral chooses between the module's cache and three direct queries. Both paths feed the same
// formula, and both return 0 for unknown parts and other brands.
double TdmGeralServer::CalculaCustoFidelidade(int PEmpresa, int PRevenda, int Codigo_Interno,
                                              double Perc_Lote, bool pGeral)
{
    TDadosFidelidade d;
    if (pGeral) {
        // Repeated calls for the same company and dealership reuse the tables, so the cache path
        // suits many parts in a row.
        CarregaCacheFidelidade(PEmpresa, PRevenda);
        if (!LeCacheFidelidade(cdsPvItemEstoque, cdsPvGrupoDesconto, cdsPvForParametro, Codigo_Interno, d))
            return 0;
        return CustoFidelidade(d, Perc_Lote);
    }

    QString grupo;
    // The single-part path filters the item query by the part. It reads only the first row of each
    // look-up.
    if (!LePrimeiraLinha(sdsConsulta,
                         kColunasItem.arg(PEmpresa) + QStringLiteral(" and PIE.ITEM_ESTOQUE = %1").arg(Codigo_Interno),
                         [&](TSQLDataSet *c) { LeItem(c, d, grupo); })
        || d.Marca != QLatin1String("FORD"))
        return 0;
    // A part without a group has no group discount (an empty quoted key would
    // not convert to the column's number).
    if (!grupo.isEmpty())
        LePrimeiraLinha(sdsConsulta, kColunasGrupo.arg(PEmpresa) + QStringLiteral(" and GRUPO_DESCONTO = ")
                                         + rtl::QuotedStr(grupo),
                        [&](TSQLDataSet *c) { LeGrupo(c, d); });
    // Without a parameter row the adjustment factor stays 0, and the result is 0.
    LePrimeiraLinha(sdsConsulta, rtl::Preenche(kColunasFord, PEmpresa, PRevenda),
                    [&](TSQLDataSet *c) { LeParametroFord(c, d); });
    // The result is not rounded, unlike the dataset path, which rounds each cost with A2.
    return CustoFidelidade(d, Perc_Lote);
}

void TdmGeralServer::CalculaCustoFidelidadeDataset(DataPacket &pCds)
{
    // The work happens on a local copy, and the packet is replaced only after every row has been
    // written.
    TClientDataSet cds;
    cds.SetData(pCds);
    // With the change log off, the edits go into the rows themselves, so the packet returned at
    // the end carries the new values.
    cds.SetLogChanges(false);
    const int empresa = EmpresaSessao(), revenda = RevendaSessao();
    // VAL_UNITARIO is written only when the application's brand matches the brand the cache
    // accepts. Otherwise that column is left as it came.
    const bool ford = Aplicacao && Aplicacao->Marca() == QLatin1String("FORD");

    TField *item = cds.FieldByName(QStringLiteral("ITEM_ESTOQUE"));
    TField *unitario = ford ? cds.FieldByName(QStringLiteral("VAL_UNITARIO")) : nullptr;
    // Each computed column with the discount that serves as its lot percentage.
    const std::pair<TField *, TField *> colunas[] = {
        {cds.FieldByName(QStringLiteral("CUSTO_MEDIO_CALC")), cds.FieldByName(QStringLiteral("DESCONTO_1"))},
        {cds.FieldByName(QStringLiteral("CUSTO_TOTAL")), cds.FieldByName(QStringLiteral("DESCONTO_2"))},
        {cds.FieldByName(QStringLiteral("PUBLICO")), cds.FieldByName(QStringLiteral("DESCONTO_3"))},
        {cds.FieldByName(QStringLiteral("CUSTO_REPOSICAO")), cds.FieldByName(QStringLiteral("DESCONTO_4"))},
        {cds.FieldByName(QStringLiteral("LUCRO")), cds.FieldByName(QStringLiteral("DESCONTO_5"))},
    };
    // The six costs of a row are those of CalculaCustoFidelidade with the
    // cache, on one look-up of the row's part.
    CarregaCacheFidelidade(empresa, revenda);
    cds.First();
    while (!cds.Eof()) {
        TDadosFidelidade d;
        // Each row looks up its own part. Unknown parts and other brands get 0 in every computed
        // column of that row.
        const bool ehFord =
            LeCacheFidelidade(cdsPvItemEstoque, cdsPvGrupoDesconto, cdsPvForParametro, item->AsInteger(), d);
        // The unit value uses lot 0. Each other column uses its paired discount as the lot.
        auto custo = [&](double lote) { return ehFord ? A2(CustoFidelidade(d, lote)) : 0.0; };
        cds.Edit();
        if (unitario)
            unitario->SetAsFloat(custo(0));
        for (const auto &[coluna, lote] : colunas)
            coluna->SetAsFloat(custo(lote->AsFloat()));
        cds.Post();
        cds.Next();
    }
    // The caller's packet is replaced with the edited rows.
    pCds = cds.Data();
}

// The outcome lives only in bpvUsaPrecoMarkUp, which is set on every path through the method.
void TdmGeralServer::DefinirUtilizaPrecoMarkup(int Departamento)
{
    const int empresa = EmpresaSessao(), revenda = RevendaSessao();
    QString usa, departamentos;
    LePrimeiraLinha(sdsConsulta,
                    rtl::Preenche(QStringLiteral("select USA_PRECO_MARKUP, DEPTOS_USAM_PRECO_MARCKUP from PEC_PARAMETRO "
                                                 "where EMPRESA = %1 and REVENDA = %2"),
                                  empresa, revenda),
                    [&](TSQLDataSet *c) {
                        usa = c->FieldByName(QStringLiteral("USA_PRECO_MARKUP"))->AsString().trimmed();
                        departamentos = c->FieldByName(QStringLiteral("DEPTOS_USAM_PRECO_MARCKUP"))->AsString().trimmed();
                    });
    // A missing parameter row leaves usa empty, so the mark-up is off.
    bpvUsaPrecoMarkUp = usa == kSim;
    // The parameter's value stands without any department check when the user holds function 566
    // or the department list is empty.
    if (!bpvUsaPrecoMarkUp || PermissaoFuncao(Aplicacao ? Aplicacao->Usuario() : 0, 566)
        || departamentos.isEmpty())
        return;
    // The list is typed by the dealership: only its whole numbers reach the
    // statement. A list without any leaves no department using the mark-up.
    const QStringList numeros = NumerosDaLista(departamentos);
    if (numeros.isEmpty()) {
        bpvUsaPrecoMarkUp = false;
        return;
    }
    // The mark-up stays on only when Departamento is one of the listed numbers and exists for this
    // company and dealership. Example: list "1, 4,x" gives "1, 4"; department 4 passes if its row
    // exists, and department 2 fails.
    TConsultaAberta c(sdsConsulta,
                      rtl::Preenche(QStringLiteral("select DEPARTAMENTO from GER_DEPARTAMENTO where EMPRESA = %1 and REVENDA = %2 "
                                                   "and DEPARTAMENTO = %3 and DEPARTAMENTO in (%4)"),
                                    empresa, revenda, Departamento, numeros.join(QStringLiteral(", "))));
    bpvUsaPrecoMarkUp = !c.Vazia();
}
