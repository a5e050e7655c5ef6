// The purchase payables of vehicles after the title generation of a normal
// invoice: the due dates that depend on when a new vehicle is sold, the due
// date of a used vehicle's bank-guarantee payable, the price index of a new
// vehicle's purchase payable, and the claim text of an invoice's history.
//
// A purchase payable belongs to the vehicle's entry invoice, which may be of
// another dealership than the sale: the titles are reached through the
// vehicle (VEI_VEICULO.*_NFENTRADA) and updated under their own REVENDA.
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsMontaSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "finance/ApoioIntegracao.h"

#include <cmath>

namespace {

using integracao::Digitos;
using integracao::kDiasBuscaDiaUtil;

// The origin lists of a commercialisation type go into IN lists of at most
// this many values.
constexpr int kGrupoListaIn = 900;

// The invoice of the dealership and its new vehicles: the sale (TIPO 'S') or
// the purchase (TIPO 'E'). The dealership is part of the key: a billing
// operation is numbered per company and dealership.
QString JuncaoVeiculosNota(int Empresa, int Revenda, int FatOperacao, const char *TipoNota)
{
    // The text opens with " from" so callers put their select list in front, and ends inside the
    // where clause so callers can append " and ..." filters and an order by. It yields one row per
    // vehicle line of the invoice, and only for new vehicles (NOVO_USADO 'N'). Inner joins drop
    // lines whose vehicle or commercialisation type is missing.
    return QStringLiteral(" from FAT_MOVIMENTO_CAPA FMC"
                          " join FAT_TIPO_TRANSACAO TT on TT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO"
                          " join FAT_MOVIMENTO_VEICULO FMV on FMV.EMPRESA = FMC.EMPRESA"
                          " and FMV.REVENDA = FMC.REVENDA"
                          " and FMV.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL"
                          " and FMV.SERIE_NOTA_FISCAL = FMC.SERIE_NOTA_FISCAL"
                          " and FMV.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO"
                          " and FMV.CONTADOR = FMC.CONTADOR"
                          " join VEI_VEICULO VEI on VEI.EMPRESA = FMV.EMPRESA"
                          " and VEI.VEICULO = FMV.VEICULO"
                          " join VEI_TIPO_COMERCIALIZACAO VTC on VTC.EMPRESA = VEI.EMPRESA"
                          " and VTC.TIPO_COMERCIALIZACAO = VEI.TIPO_COMERCIALIZACAO") +
           QStringLiteral(" where FMC.EMPRESA = ") + rtl::IntToStr(Empresa) +
           QStringLiteral(" and FMC.REVENDA = ") + rtl::IntToStr(Revenda) +
           QStringLiteral(" and FMC.FATOPERACAO = ") + rtl::IntToStr(FatOperacao) +
           QStringLiteral(" and TT.TIPO = '") + QLatin1String(TipoNota) +
           QStringLiteral("' and VEI.NOVO_USADO = 'N'");
}

// The vehicle's entry invoice and the payables of its operation.
const QString kJuncaoTitulosCompra =
    QStringLiteral(" join FAT_MOVIMENTO_CAPA FMNE on FMNE.EMPRESA = VEI.EMPRESA_NFENTRADA"
                   " and FMNE.REVENDA = VEI.REVENDA_NFENTRADA"
                   " and FMNE.NUMERO_NOTA_FISCAL = VEI.NUMERO_NOTA_NFENTRADA"
                   " and FMNE.SERIE_NOTA_FISCAL = VEI.SERIE_NOTA_NFENTRADA"
                   " and FMNE.TIPO_TRANSACAO = VEI.TIPO_TRANSACAO_NFENTRADA"
                   " and FMNE.CONTADOR = VEI.CONTADOR_NFENTRADA"
                   " join FIN_TITULO FTI on FTI.EMPRESA = FMNE.EMPRESA"
                   " and FTI.REVENDA = FMNE.REVENDA and FTI.OPERACAO = FMNE.OPERACAO");

// Inserting the join of the purchase titles after the vehicle joins and
// before the filter of JuncaoVeiculosNota.
QString ComTitulosCompra(const QString &Juncao, const QString &JuncoesExtras = QString())
{
    // This takes the first " where " in the text. In JuncaoVeiculosNota's text that is the filter,
    // so the purchase joins land after the VTC join and before the conditions on FMC, TT and VEI.
    const qsizetype onde = Juncao.indexOf(QLatin1String(" where "));
    // JuncoesExtras goes after FTI so it can refer to FTI, as the bank-guarantee left join does.
    // The title join is inner, so a vehicle without an entry invoice, or whose entry operation has
    // no titles, yields no row at all.
    return Juncao.left(onde) + kJuncaoTitulosCompra + JuncoesExtras + Juncao.mid(onde);
}

} // namespace

// The due-date rule in force for one title.
struct TdmIntegracaoFinanceiraServer::TRegraVencimento
{
    // False means no rule was found; a title whose rule is absent gets no new due date.
    bool Presente = false;
    // The days added to the sale date. A bank's DIAS_VENCTO_APOS_VENDA may replace it for one
    // title.
    int Dias = 0;
    // "U" counts business days, "P" hands the payable to the commercial policy, and any other
    // value counts calendar days.
    QString Tipo;
    // The commercial policy number. The "P" rule acts only when it is not 0.
    int Politica = 0;
    // Grace days counted from the purchase document date. The due date is never set earlier than
    // that document date plus these days.
    int Carencia = 0;
};

// One purchase title of a sold vehicle, as step 3 reads it.
struct TdmIntegracaoFinanceiraServer::TTituloVeiculo
{
    // Kept as a number and passed through Digitos into the update's key.
    double Titulo = 0;
    QString Duplicata;
    int Cliente = 0;
    // This is the title's own dealership, which may differ from the sale's. The update is keyed by
    // it.
    int Revenda = 0;
    int Operacao = 0;
    // The sale date with the time of day dropped by floor.
    rtl::TDateTime Venda = 0;
    // The entry invoice's document date. It is absent when null, and then there is neither a grace
    // floor nor a stock age.
    std::optional<rtl::TDateTime> Documento;
    // Filled only when the vehicle's purchase operation has a bank-guarantee row (a left join).
    std::optional<int> Banco;
    // The commercialisation type's rule, when it sets days or a policy.
    std::optional<TRegraVencimento> RegraTipo;
};

// ---- due dates after the sale --------------------------------------------------------

TdmIntegracaoFinanceiraServer::TRegraVencimento
TdmIntegracaoFinanceiraServer::RegraParametroVencimento(int Empresa, int Revenda)
{
    // The default rule has Presente false and is returned for no row or an empty parameter.
    TRegraVencimento regra;
    TConsultaAberta c(sdsAuxiliar,
                      QStringLiteral("select DIAS_VENCIMENTO_VEICULO, TIPO_DIAS_VENCIMENTO,"
                                     " POLITICA_COMERCIALIZACAO, DIAS_CARENCIA"
                                     " from FIN_PARAMETRO where EMPRESA = ") +
                          rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda));
    // A row whose days and policy are both null counts the same as no row.
    if (c.Vazia()
        || (c.Campo("DIAS_VENCIMENTO_VEICULO")->IsNull()
            && c.Campo("POLITICA_COMERCIALIZACAO")->IsNull()))
        return regra;
    regra.Presente = true;
    regra.Dias = c.Campo("DIAS_VENCIMENTO_VEICULO")->AsInteger();
    regra.Tipo = c.Texto("TIPO_DIAS_VENCIMENTO");
    regra.Politica = c.Campo("POLITICA_COMERCIALIZACAO")->AsInteger();
    regra.Carencia = c.Campo("DIAS_CARENCIA")->AsInteger();
    return regra;
}

// Returns the ORIGEM of the commercialisation type on the sold invoice's first vehicle line, but
// only if that type sets days or a policy; otherwise it returns an empty text. The answer filters
// the titles and also decides whether every title is dated or only the largest.
QString TdmIntegracaoFinanceiraServer::OrigensVencimentoVeiculo(int Empresa, int Revenda,
                                                                int FatOperacao)
{
    TConsultaAberta c(sdsAuxiliar,
                      QStringLiteral("select VTC.ORIGEM, VTC.DIAS_VENCIMENTO_VEICULO,"
                                     " VTC.POLITICA_COMERCIALIZACAO") +
                          JuncaoVeiculosNota(Empresa, Revenda, FatOperacao, "S") +
                          // With several vehicles sold, the type of the
                          // invoice's first line decides.
                          QStringLiteral(" order by FMV.ORDEM, FMV.VEICULO"));
    // Only the first row is tested. A later vehicle whose type sets a rule does not count when the
    // first line's type sets none.
    if (c.Vazia()
        || (c.Campo("DIAS_VENCIMENTO_VEICULO")->IsNull()
            && c.Campo("POLITICA_COMERCIALIZACAO")->IsNull()))
        return QString();
    return c.Texto("ORIGEM");
}

// Reads every open (STATUS 'EM') purchase payable of type CP or AD of the new vehicles on the sold
// invoice, reached through each vehicle's entry invoice. Each entry carries its bank guarantee and
// its type's rule.
QList<TdmIntegracaoFinanceiraServer::TTituloVeiculo>
TdmIntegracaoFinanceiraServer::TitulosVeiculoVendido(int Empresa, int Revenda, int FatOperacao,
                                                     const QString &Origens)
{
    QString comando =
        QStringLiteral("select FTI.TITULO, FTI.DUPLICATA, FTI.CLIENTE, FTI.TIPO,"
                       " FMC.DTA_ENTRADA_SAIDA, VTC.DIAS_VENCIMENTO_VEICULO,"
                       " VTC.TIPO_DIAS_VENCIMENTO, VTC.POLITICA_COMERCIALIZACAO,"
                       " VTC.DIAS_CARENCIA, FMNE.DTA_ENTRADA_SAIDA as DTA_ENTRADA,"
                       " FMNE.DTA_DOCUMENTO as DTA_DOCUMENTO, FTI.OPERACAO, VGB.BANCO,"
                       " FTI.REVENDA, VEI.DTA_FAT_FABRICA") +
        ComTitulosCompra(JuncaoVeiculosNota(Empresa, Revenda, FatOperacao, "S"),
                         QStringLiteral(" left join VEI_GARANTIA_BANCARIA VGB"
                                        " on VGB.EMPRESA = FTI.EMPRESA"
                                        " and VGB.REVENDA = FTI.REVENDA"
                                        " and VGB.OPERACAO = FTI.OPERACAO")) +
        QStringLiteral(" and FTI.TIPO in ('CP', 'AD') and FTI.STATUS = 'EM'");
    // With no origins there is no origin filter, so all CP and AD titles of the purchase
    // operations are read.
    if (!Origens.isEmpty())
        // Unquoted: every origin must read as a number, else this raises
        // naming it.
        comando += QStringLiteral(" and ") +
                   MontaListaIn(QStringLiteral("FTI.ORIGEM"), Origens, kGrupoListaIn, false);
    // Largest value first: when only one title is dated, it is this first one.
    comando += QStringLiteral(" order by FTI.VAL_TITULO desc");

    QList<TTituloVeiculo> titulos;
    // Read whole before anything is written: the business-day test, the bank
    // and the updates use other datasets.
    TConsultaAberta c(sdsAuxiliarA, comando);
    // The loop moves sdsAuxiliarA itself, the dataset c reads from. Nothing else may use
    // sdsAuxiliarA until the list is built.
    for (; !sdsAuxiliarA->Eof(); sdsAuxiliarA->Next()) {
        TTituloVeiculo t;
        t.Titulo = c.Valor("TITULO");
        t.Duplicata = c.Texto("DUPLICATA");
        t.Cliente = c.Campo("CLIENTE")->AsInteger();
        t.Revenda = c.Campo("REVENDA")->AsInteger();
        t.Operacao = c.Campo("OPERACAO")->AsInteger();
        // Example: 45000.75 becomes 45000, so added days land on whole dates.
        t.Venda = std::floor(c.Campo("DTA_ENTRADA_SAIDA")->AsDateTime());
        if (!c.Campo("DTA_DOCUMENTO")->IsNull())
            t.Documento = std::floor(c.Campo("DTA_DOCUMENTO")->AsDateTime());
        if (!c.Campo("BANCO")->IsNull())
            t.Banco = c.Campo("BANCO")->AsInteger();
        // Either field set makes the type's rule replace the parameter's in full: days, day type,
        // policy and grace together.
        if (!c.Campo("DIAS_VENCIMENTO_VEICULO")->IsNull()
            || !c.Campo("POLITICA_COMERCIALIZACAO")->IsNull()) {
            TRegraVencimento tipo;
            tipo.Presente = true;
            tipo.Dias = c.Campo("DIAS_VENCIMENTO_VEICULO")->AsInteger();
            tipo.Tipo = c.Texto("TIPO_DIAS_VENCIMENTO");
            tipo.Politica = c.Campo("POLITICA_COMERCIALIZACAO")->AsInteger();
            tipo.Carencia = c.Campo("DIAS_CARENCIA")->AsInteger();
            t.RegraTipo = tipo;
        }
        titulos << t;
    }
    return titulos;
}

void TdmIntegracaoFinanceiraServer::AtualizaVencimentoVeiculo(int Empresa, int Revenda,
                                                              int FatOperacao,
                                                              const QString &BancoDados)
{
    // The order of calls matters: the parameter, then the origins that filter the read, then the
    // whole title list, and only then the writes. A failure in these reads raises to the caller;
    // only the updates are logged instead.
    const TRegraVencimento parametro = RegraParametroVencimento(Empresa, Revenda);
    const QString origens = OrigensVencimentoVeiculo(Empresa, Revenda, FatOperacao);
    const QList<TTituloVeiculo> titulos =
        TitulosVeiculoVendido(Empresa, Revenda, FatOperacao, origens);

    for (const TTituloVeiculo &t : titulos) {
        // Each title starts from the parameter's rule: the type and the bank
        // of one vehicle never date the payable of the next.
        TRegraVencimento regra = t.RegraTipo ? *t.RegraTipo : parametro;
        // The bank changes only Dias. Tipo, policy and grace stay, and a bank alone does not make
        // an absent rule present.
        if (t.Banco) {
            // The bank is looked up under the sale's company and dealership, not under the title's
            // dealership.
            TConsultaAberta b(sdsAuxiliar,
                              QStringLiteral("select DIAS_VENCTO_APOS_VENDA from FIN_BANCO"
                                             " where EMPRESA = ") +
                                  rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                                  QStringLiteral(" and BANCO = ") + rtl::IntToStr(*t.Banco));
            if (!b.Vazia() && !b.Campo("DIAS_VENCTO_APOS_VENDA")->IsNull())
                regra.Dias = b.Campo("DIAS_VENCTO_APOS_VENDA")->AsInteger();
        }

        if (regra.Presente) {
            std::optional<rtl::TDateTime> vencimento;
            if (regra.Tipo == QLatin1String("U")) {
                // If no business day is found within the search limit, vencimento is empty and
                // this title keeps its date.
                vencimento = SomaDiasUteis(Empresa, Revenda, BancoDados, t.Venda, regra.Dias);
            } else if (regra.Tipo == QLatin1String("P") && regra.Politica != 0) {
                // The payable goes to the transfer by commercial policy when
                // the policy has a condition for the whole days in stock
                // (none without a purchase document date); this step writes
                // no date, for this title or any other. The payables are the
                // purchase's, under the dealership that bought the vehicle.
                const int estoque =
                    t.Documento ? static_cast<int>(std::fabs(t.Venda - *t.Documento)) : 0;
                if (BuscaCondicaoPolitica(Empresa, Revenda, estoque, regra.Politica))
                    TransfereTituloPolitica(Empresa, t.Revenda, t.Operacao, regra.Politica);
                return;
            } else {
                // Calendar days. Example: Venda 45000 with Dias 30 gives 45030.
                vencimento = t.Venda + regra.Dias;
            }
            if (vencimento) {
                // Example: Documento 44990 with Carencia 15 sets a floor of 45005, so a computed
                // 45000 becomes 45005 while 45010 stays.
                if (t.Documento && *vencimento < *t.Documento + regra.Carencia)
                    vencimento = *t.Documento + regra.Carencia;
                // The key mixes the sale's company with the title's own dealership. A failing
                // update is logged and the next title is still processed.
                ExecutaSemFalha(
                    QStringLiteral("AtualizaVencimentoVeiculo"),
                    QStringLiteral("update FIN_TITULO set DTA_VENCIMENTO = ") +
                        DataPSql(BancoDados, *vencimento) +
                        QStringLiteral(" where EMPRESA = ") + rtl::IntToStr(Empresa) +
                        QStringLiteral(" and REVENDA = ") + rtl::IntToStr(t.Revenda) +
                        QStringLiteral(" and CLIENTE = ") + rtl::IntToStr(t.Cliente) +
                        QStringLiteral(" and TITULO = ") + Digitos(t.Titulo) +
                        QStringLiteral(" and DUPLICATA = ") + rtl::QuotedStr(t.Duplicata) +
                        QStringLiteral(" and TIPO in ('CP', 'AD')"));
            }
        }
        // Without a list of origins only the largest title is dated.
        if (origens.isEmpty())
            return;
    }
}

// Adds Dias business days after Data; Data itself is never counted. Each counted day moves forward
// one day at a time until EhDiaUtil accepts a day. Example: a Friday with Dias 1, and a weekend
// that is not business days, gives the Monday. Dias of 0 or less returns Data unchanged.
std::optional<rtl::TDateTime> TdmIntegracaoFinanceiraServer::SomaDiasUteis(
    int Empresa, int Revenda, const QString &BancoDados, rtl::TDateTime Data, int Dias)
{
    rtl::TDateTime vencimento = Data;
    for (int contados = 0; contados < Dias; ++contados) {
        // This resets for each counted day, so kDiasBuscaDiaUtil limits the gap between two
        // business days, not the total length.
        int passos = 0;
        do {
            // When the limit is passed, the failure is logged and nothing is returned. Callers
            // then write no date.
            if (++passos > kDiasBuscaDiaUtil) {
                RegistraLogIntegracao(QStringLiteral("Vencimento do veículo: "),
                                      QStringLiteral("nenhum dia útil no calendário em ") +
                                          rtl::IntToStr(kDiasBuscaDiaUtil) + QStringLiteral(" dias."));
                return std::nullopt;
            }
            vencimento += 1;
        } while (!EhDiaUtil(Empresa, Revenda, BancoDados, vencimento));
    }
    return vencimento;
}

// ---- the bank guarantee of a used vehicle ------------------------------------------------

void TdmIntegracaoFinanceiraServer::AtualizaVencimentoGarantia(int Empresa, int Revenda,
                                                               int Contato,
                                                               const QString &BancoDados)
{
    // No parameter row or a null day count means no update. Here there is no calendar-day or grace
    // alternative.
    int dias = 0;
    {
        TConsultaAberta p(sdsAuxiliar,
                          QStringLiteral("select DIAS_VENCTO_VEICULO_GARANTIA from FIN_PARAMETRO"
                                         " where EMPRESA = ") +
                              rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda));
        if (p.Vazia() || p.Campo("DIAS_VENCTO_VEICULO_GARANTIA")->IsNull())
            return;
        dias = p.Campo("DIAS_VENCTO_VEICULO_GARANTIA")->AsInteger();
    }
    double titulo = 0;
    QString duplicata;
    int cliente = 0;
    {
        // Finds the open CP payable of the bank guarantee on the proposal's used vehicle. Only the
        // first row found is updated.
        TConsultaAberta c(sdsAuxiliar,
                          QStringLiteral("select FTI.TITULO, FTI.DUPLICATA, FTI.CLIENTE"
                                         " from VEI_PROPOSTA VPR"
                                         " join VEI_GARANTIA_BANCARIA VGB on VGB.EMPRESA = VPR.EMPRESA"
                                         " and VGB.REVENDA = VPR.REVENDA and VGB.VEICULO = VPR.VEICULO"
                                         " join VEI_VEICULO VVE on VVE.EMPRESA = VGB.EMPRESA"
                                         " and VVE.VEICULO = VGB.VEICULO and VVE.NOVO_USADO = 'U'"
                                         " join FIN_TITULO FTI on FTI.EMPRESA = VGB.EMPRESA"
                                         " and FTI.REVENDA = VGB.REVENDA and FTI.OPERACAO = VGB.OPERACAO"
                                         " and FTI.TIPO = 'CP' and FTI.STATUS = 'EM'"
                                         " where VPR.EMPRESA = ") +
                              rtl::IntToStr(Empresa) + QStringLiteral(" and VPR.REVENDA = ") + rtl::IntToStr(Revenda) +
                              QStringLiteral(" and VPR.CONTATO = ") + rtl::IntToStr(Contato));
        if (c.Vazia())
            return;
        titulo = c.Valor("TITULO");
        duplicata = c.Texto("DUPLICATA");
        cliente = c.Campo("CLIENTE")->AsInteger();
    }
    // The sale date is read from cdsInformacaoNota's current row, so the invoice being integrated
    // must be positioned there. The time of day is dropped.
    const rtl::TDateTime venda =
        std::floor(cdsInformacaoNota->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->AsDateTime());
    const std::optional<rtl::TDateTime> vencimento =
        SomaDiasUteis(Empresa, Revenda, BancoDados, venda, dias);
    if (!vencimento)
        return;
    // The VGB and FTI joins keep the title under the proposal's dealership, so Revenda is the
    // title's dealership here.
    ExecutaSemFalha(QStringLiteral("AtualizaVencimentoGarantia"),
                    QStringLiteral("update FIN_TITULO set DTA_VENCIMENTO = ") +
                        DataPSql(BancoDados, *vencimento) + QStringLiteral(" where EMPRESA = ") +
                        rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                        QStringLiteral(" and CLIENTE = ") + rtl::IntToStr(cliente) +
                        QStringLiteral(" and TITULO = ") + Digitos(titulo) +
                        QStringLiteral(" and DUPLICATA = ") + rtl::QuotedStr(duplicata) +
                        QStringLiteral(" and TIPO = 'CP'"));
}

// ---- the price index of a purchase --------------------------------------------------------

void TdmIntegracaoFinanceiraServer::AtualizaIndiceCompra(int Empresa, int Revenda,
                                                         int FatOperacao, const QString &)
{
    // Set by any non-null index field read. The sentinel -1 marks INDICE as not read.
    bool presente = false;
    int indice = -1;
    QString tipoIndice;
    // Only non-null fields overwrite, so the type's values applied after the parameter's replace
    // them one by one. Example: parameter INDICE 3 with TIPO_INDICE 'M', and type INDICE 7 with a
    // null TIPO_INDICE, give 7 and 'M'.
    const auto aplica = [&](const TConsultaAberta &c) {
        if (!c.Campo("INDICE")->IsNull()) {
            indice = c.Campo("INDICE")->AsInteger();
            presente = true;
        }
        if (!c.Campo("TIPO_INDICE")->IsNull()) {
            tipoIndice = c.Texto("TIPO_INDICE");
            presente = true;
        }
    };
    {
        TConsultaAberta p(sdsAuxiliar,
                          QStringLiteral("select INDICE, TIPO_INDICE from FIN_PARAMETRO"
                                         " where EMPRESA = ") +
                              rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda));
        if (!p.Vazia())
            aplica(p);
    }
    double titulo = 0;
    QString duplicata;
    int cliente = 0;
    int revendaTitulo = 0;
    {
        // This reads the purchase ("E") invoice of the operation, for new vehicles only. Only the
        // first CP title read is updated.
        TConsultaAberta c(sdsAuxiliar,
                          QStringLiteral("select FTI.TITULO, FTI.DUPLICATA, FTI.CLIENTE, FTI.TIPO,"
                                         " VTC.INDICE, VTC.TIPO_INDICE, FTI.OPERACAO,"
                                         " FTI.REVENDA, VEI.DTA_FAT_FABRICA") +
                              ComTitulosCompra(JuncaoVeiculosNota(Empresa, Revenda, FatOperacao, "E")) +
                              QStringLiteral(" and FTI.TIPO = 'CP' and FTI.STATUS = 'EM'"));
        // With no title there is no update, whatever the parameter holds.
        if (c.Vazia())
            return;
        aplica(c);
        titulo = c.Valor("TITULO");
        duplicata = c.Texto("DUPLICATA");
        cliente = c.Campo("CLIENTE")->AsInteger();
        revendaTitulo = c.Campo("REVENDA")->AsInteger();
    }
    QStringList atribuicoes;
    if (indice != -1)
        atribuicoes << QStringLiteral("INDICE = ") + rtl::IntToStr(indice);
    if (!tipoIndice.isEmpty())
        atribuicoes << QStringLiteral("TIPO_INDICE = ") + rtl::QuotedStr(tipoIndice);
    // An index of nothing sets nothing: no statement.
    if (!presente || atribuicoes.isEmpty())
        return;
    // Keyed by the title's own dealership. A failure is logged, not raised.
    ExecutaSemFalha(QStringLiteral("AtualizaIndiceCompra"),
                    QStringLiteral("update FIN_TITULO set ") + atribuicoes.join(QStringLiteral(", ")) +
                        QStringLiteral(" where EMPRESA = ") + rtl::IntToStr(Empresa) +
                        QStringLiteral(" and REVENDA = ") + rtl::IntToStr(revendaTitulo) +
                        QStringLiteral(" and CLIENTE = ") + rtl::IntToStr(cliente) +
                        QStringLiteral(" and TITULO = ") + Digitos(titulo) +
                        QStringLiteral(" and DUPLICATA = ") + rtl::QuotedStr(duplicata) +
                        QStringLiteral(" and TIPO = 'CP'"));
}

// ---- texts of the histories ----------------------------------------------------------------

bool TdmIntegracaoFinanceiraServer::MontaTextoSinistro(int Empresa, int Revenda, int FatOperacao)
{
    // Cleared first, so an invoice without claim data never keeps the text of an earlier one.
    sPvVeiculo.clear();
    TConsultaAberta c(sdsAuxiliar,
                      QStringLiteral("select SINISTRO, PLACA_SINISTRO from FAT_MOVIMENTO_CAPA"
                                     " where EMPRESA = ") +
                          rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                          QStringLiteral(" and FATOPERACAO = ") + rtl::IntToStr(FatOperacao));
    // False only when the operation has no invoice row. Empty claim fields still answer true, with
    // an empty text.
    if (c.Vazia())
        return false;
    const QString sinistro = c.Texto("SINISTRO");
    const QString placa = c.Texto("PLACA_SINISTRO");
    // Each part is appended with two leading spaces. Example: plate only gives "  PLACA SINISTRO:
    // " followed by the plate.
    if (!sinistro.isEmpty())
        sPvVeiculo = QStringLiteral("  SINISTRO: ") + sinistro;
    if (!placa.isEmpty())
        sPvVeiculo += QStringLiteral("  PLACA SINISTRO: ") + placa;
    return true;
}

// ---- shared ------------------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::ExecutaSemFalha(const QString &Rotina, const QString &Comando)
{
    // Every exception from the statement is caught and logged with the routine's name and the full
    // statement, so the caller goes on as if it had succeeded.
    try {
        // The dataset is closed before its command text is replaced, so the statement runs on a
        // closed dataset.
        sdsIntegraFinanceiro->Close();
        sdsIntegraFinanceiro->SetCommandText(Comando);
        sdsIntegraFinanceiro->ExecSQL();
    } catch (...) {
        RegistraLogIntegracao(Rotina + QStringLiteral(": ") + Comando + QStringLiteral(" - "),
                              MensagemExcecao(std::current_exception()));
    }
}
