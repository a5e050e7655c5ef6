/*
 * Supplies the default parts service: session bookkeeping, a read of an item's accounting
 * quantity, and a month-by-month rebuild of an item's opening stock. It uses the same
 * installable-replacement switch as the DLL_ entry points. AtualizaTAplicacaoPecas01 stores the
 * connection and clock that MovimentaItemCon falls back to and that LancaEncerramentoItem
 * requires. The closing walks each month from the start date through the processing month inside
 * one transaction. For each month, TEncerramentoItem reads the opening balance, adds the entries,
 * subtracts the exits, and writes the result as the next month's opening.
 */
#include "platform/companion/TaviraPecas01.h"

#include "platform/companion/ComandosBiblioteca.h"
#include "platform/companion/TaviraGeral01.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Strings.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <optional>

#include <QSqlQuery>
#include <QVariant>

namespace {
// Null until InstalaTaviraPecas01 sets it. The pointed-to object is not owned here and must
// outlive its installation.
ITaviraPecas01 *gInstaladaPecas01 = nullptr;
}

bool TTaviraPecas01Padrao::InicializaPecas01(const QString &, int IDSessao)
{
    // Records the session id. The version text is ignored and the answer is always true.
    sPvSessoes.insert(IDSessao);
    return true;
}

void TTaviraPecas01Padrao::VersaoPecas01(QString &Versao)
{
    // A fixed version text, whatever the database holds.
    Versao = QStringLiteral("1.0.0.0");
}

void TTaviraPecas01Padrao::FinalizaPecas01(int IDSessao)
{
    sPvSessoes.remove(IDSessao);
}

void TTaviraPecas01Padrao::AtualizaTAplicacaoPecas01(const TContextoTavira &Aplicacao,
                                                     TSQLConnection *Conexao, int)
{
    // Only the connection and the clock are kept from the context.
    FConexao = Conexao;
    FDataHora = Aplicacao.DataHora;
}

// Only reads. It answers the stored QTD_CONTABIL when the trimmed field, in any case, is
// DISPONIVEL and the quantity is exactly 0. Any other field or a non-zero quantity answers 0
// without touching the database. The option text and the transaction flag are ignored.
double TTaviraPecas01Padrao::MovimentaItemCon(TSQLConnection *Conexao, int Empresa, int Revenda,
                                              int ItemEstoque, const QString &Campo,
                                              const QString &, double Quantidade, bool)
{
    TSQLConnection *con = Conexao ? Conexao : FConexao.data();
    if (!con || Quantidade != 0.0 || Campo.trimmed().toUpper() != QStringLiteral("DISPONIVEL"))
        return 0.0;
    // A closed connection, a missing row, a null column or any exception all read as 0. The caller
    // therefore cannot tell zero stock apart from a failure.
    try {
        if (!con->Connected())
            return 0.0;
        biblioteca::TConsulta q;
        // Integers only: the statement is written with digits.
        const QString sql = rtl::Preenche(QStringLiteral("select QTD_CONTABIL from PEC_ITEM_REVENDA"
                                                         " where EMPRESA = %1 and REVENDA = %2"
                                                         " and ITEM_ESTOQUE = %3"),
                                          Empresa, Revenda, ItemEstoque);
        if (!biblioteca::Roda(*con, q, sql) || !q.next())
            return 0.0;
        return q.value(0).isNull() ? 0.0 : q.value(0).toDouble();
    } catch (...) {
        return 0.0;
    }
}

namespace {

// The month's movements of the item, summed by kind ('E', 'S'), as the
// stock-composition quantity check selects them.
const char *const kMovimentosMes =
    "select TT.TIPO, sum(MI.QUANTIDADE), sum(MI.VAL_CUSTO_MEDIO)"
    "  from FAT_MOVIMENTO_ITEM MI"
    "  join FAT_MOVIMENTO_CAPA MC on MC.EMPRESA = MI.EMPRESA and MC.REVENDA = MI.REVENDA"
    "   and MC.NUMERO_NOTA_FISCAL = MI.NUMERO_NOTA_FISCAL and MC.SERIE_NOTA_FISCAL = MI.SERIE_NOTA_FISCAL"
    "   and MC.TIPO_TRANSACAO = MI.TIPO_TRANSACAO and MC.CONTADOR = MI.CONTADOR"
    "  join FAT_TIPO_TRANSACAO TT on TT.TIPO_TRANSACAO = MI.TIPO_TRANSACAO"
    " where MI.EMPRESA = ? and MI.REVENDA = ? and MI.ITEM_ESTOQUE = ? and MI.CALCULADO = 'F'"
    "   and MC.STATUS <> 'C' and MC.DTA_ENTRADA_SAIDA >= ? and MC.DTA_ENTRADA_SAIDA < ?"
    "   and TT.TIPO in ('E', 'S') and TT.SUBTIPO_TRANSACAO <> 'P' and TT.SUBTIPO_TRANSACAO <> 'S'"
    "   and not exists (select 1 from FAT_MOVIMENTO_CAPA FMC2"
    "                     join FAT_TIPO_TRANSACAO FTT2 on FTT2.TIPO_TRANSACAO = FMC2.TIPO_TRANSACAO"
    "                    where FMC2.EMPRESA = MC.EMPRESA and FMC2.REVENDA = MC.REVENDA"
    "                      and FMC2.FATOPERACAO = MC.FATOPERACAO_ORIGINAL"
    "                      and FTT2.SUBTIPO_TRANSACAO = 'S')"
    " group by TT.TIPO";

// The WHERE clause shared by the read and the update of one item's month row. Its five
// placeholders match the order of Chave.
const char *const kFiltroSaldo =
    " where EMPRESA = ? and REVENDA = ? and ITEM_ESTOQUE = ? and ANO = ? and MES = ?";

// A month's opening balance. It stays at zero when no row exists.
struct TSaldo
{
    double Quantidade = 0;
    double Valor = 0;
};

// Quantities keep the column's four decimals, values its two: the sums of
// doubles must not leave a binary tail in the row.
double Arredonda(double Valor, int Casas)
{
    // Example: Arredonda(2.34567, 2) scales to 234.567, rounds to 235, and gives 2.35.
    const double p = std::pow(10.0, Casas);
    return std::round(Valor * p) / p;
}

// Works on one item of one company and dealership over a borrowed connection, which must outlive
// it. It opens no transaction of its own.
class TEncerramentoItem
{
public:
    TEncerramentoItem(TSQLConnection &Conexao, int Empresa, int Revenda, int Item)
        : con(Conexao), empresa(Empresa), revenda(Revenda), item(Item)
    {
    }

    // One month: its opening read, its movements added, the next month's
    // opening written.
    void EncerraMes(int Ano, int Mes)
    {
        // A month without an opening row starts from zero quantity and zero value.
        TSaldo saldo = LeSaldo(Ano, Mes).value_or(TSaldo{});
        const QDate inicio(Ano, Mes, 1);
        const QDate seguinte = inicio.addMonths(1);
        // The interval is half-open, from midnight on the month's first day up to midnight on the
        // next month's first day, so that day is excluded.
        biblioteca::TConsulta q = biblioteca::Executa(con, QString::fromLatin1(kMovimentosMes),
                                          {empresa, revenda, item, QDateTime(inicio, QTime(0, 0)),
                                           QDateTime(seguinte, QTime(0, 0))});
        while (q.next()) {
            // Rows of kind S subtract and rows of kind E add. Example: an opening of 10 with
            // entries of 5 and exits of 3 gives 12.
            const double sinal = q.value(0).toString().trimmed() == QLatin1String("S") ? -1 : 1;
            saldo.Quantidade += sinal * q.value(1).toDouble();
            saldo.Valor += sinal * q.value(2).toDouble();
        }
        saldo.Quantidade = Arredonda(saldo.Quantidade, 4);
        saldo.Valor = Arredonda(saldo.Valor, 2);
        // Because addMonths carries the year, the result for month 12 is written as month 1 of the
        // following year.
        GravaSaldo(seguinte.year(), seguinte.month(), saldo);
    }

private:
    QVariantList Chave(int Ano, int Mes) const { return {empresa, revenda, item, Ano, Mes}; }

    std::optional<TSaldo> LeSaldo(int Ano, int Mes)
    {
        biblioteca::TConsulta q = biblioteca::Executa(
            con, QStringLiteral("select QTD_CONTABIL, VAL_ESTOQUE from PEC_ESTOQUEINICIAL")
                     + QString::fromLatin1(kFiltroSaldo),
            Chave(Ano, Mes));
        if (!q.next())
            return std::nullopt;
        return TSaldo{q.value(0).toDouble(), q.value(1).toDouble()};
    }

    void GravaSaldo(int Ano, int Mes, const TSaldo &Saldo)
    {
        // Updates when the target month already has a row and inserts otherwise, so a rerun
        // overwrites instead of adding a second row.
        if (LeSaldo(Ano, Mes)) {
            biblioteca::Executa(con,
                                QStringLiteral("update PEC_ESTOQUEINICIAL set QTD_CONTABIL = ?, VAL_ESTOQUE = ?")
                                    + QString::fromLatin1(kFiltroSaldo),
                                QVariantList{Saldo.Quantidade, Saldo.Valor} + Chave(Ano, Mes));
            return;
        }
        biblioteca::Executa(con,
                            QStringLiteral("insert into PEC_ESTOQUEINICIAL (EMPRESA, REVENDA, ITEM_ESTOQUE, ANO,"
                                           " MES, QTD_CONTABIL, VAL_ESTOQUE) values (?, ?, ?, ?, ?, ?, ?)"),
                            Chave(Ano, Mes) + QVariantList{Saldo.Quantidade, Saldo.Valor});
    }

    TSQLConnection &con;
    const int empresa;
    const int revenda;
    const int item;
};

} // namespace

// Months are indexed as year * 12 + month - 1 so that the loop can step across years. Example:
// year Y, month 12 is Y * 12 + 11, and mes / 12 and mes % 12 + 1 recover Y and 12.
bool TTaviraPecas01Padrao::LancaEncerramentoItem(int Empresa, int Revenda, int Codigo_Interno,
                                                 rtl::TDateTime DataInicial, int, bool)
{
    TSQLConnection *con = FConexao.data();
    if (!con)
        return false;
    // The processing date comes from the context clock, or from rtl::Now() when no clock was
    // given.
    const rtl::TDateTime processamento = FDataHora ? FDataHora(false, true) : rtl::Now();
    const int ultimoMes = rtl::YearOf(processamento) * 12 + rtl::MonthOf(processamento) - 1;
    int mes = rtl::YearOf(DataInicial) * 12 + rtl::MonthOf(DataInicial) - 1;
    // A start after the processing month leaves nothing to close and still answers true.
    if (mes > ultimoMes)
        return true;
    TEncerramentoItem encerramento(*con, Empresa, Revenda, Codigo_Interno);
    // All months are written in one transaction. The processing month is included, so its
    // following month gets an opening row. No exception is caught here.
    biblioteca::NumaTransacao(*con, [&] {
        for (; mes <= ultimoMes; ++mes)
            encerramento.EncerraMes(mes / 12, mes % 12 + 1);
    });
    return true;
}

bool ITaviraPecas01::LancaEncerramentoItem(int Empresa, int Revenda, int Codigo_Interno,
                                           rtl::TDateTime DataInicial, int IDSessao,
                                           bool Encerramento)
{
    // This body of the interface forwards to the default object. A replacement that does not
    // override it therefore closes with the default's connection and clock.
    return TaviraPecas01Padrao().LancaEncerramentoItem(Empresa, Revenda, Codigo_Interno,
                                                       DataInicial, IDSessao, Encerramento);
}

TTaviraPecas01Padrao &TaviraPecas01Padrao()
{
    static TTaviraPecas01Padrao padrao;
    return padrao;
}

ITaviraPecas01 &TaviraPecas01()
{
    // Read on every call, so an installation takes effect at the very next DLL_ call.
    return gInstaladaPecas01 ? *gInstaladaPecas01 : TaviraPecas01Padrao();
}

void InstalaTaviraPecas01(ITaviraPecas01 *Implementacao)
{
    // Passing null returns to the default. The previous pointer is never deleted here.
    gInstaladaPecas01 = Implementacao;
}

bool DLL_InicializaPecas01(const QString &VersaoBD, int IDSessao)
{
    return TaviraPecas01().InicializaPecas01(VersaoBD, IDSessao);
}

void DLL_VersaoPecas01(QString &Versao)
{
    TaviraPecas01().VersaoPecas01(Versao);
}

void DLL_FinalizaPecas01(int IDSessao)
{
    TaviraPecas01().FinalizaPecas01(IDSessao);
}

void DLL_AtualizaTAplicacaoPecas01(const TContextoTavira &Aplicacao, TSQLConnection *Conexao,
                                   int IDSessao)
{
    // The context reaches only the implementation that is current now. A later replacement must
    // receive its own context call.
    TaviraPecas01().AtualizaTAplicacaoPecas01(Aplicacao, Conexao, IDSessao);
}

double DLL_MovimentaItemCon(TSQLConnection *Conexao, int Empresa, int Revenda, int ItemEstoque,
                            const QString &Campo, const QString &Opcao, double Quantidade,
                            bool UsaTransacao)
{
    return TaviraPecas01().MovimentaItemCon(Conexao, Empresa, Revenda, ItemEstoque, Campo, Opcao,
                                            Quantidade, UsaTransacao);
}

bool DLL_LancaEncerramentoItem(int Empresa, int Revenda, int Codigo_Interno,
                               rtl::TDateTime DataInicial, int IDSessao, bool Encerramento)
{
    return TaviraPecas01().LancaEncerramentoItem(Empresa, Revenda, Codigo_Interno, DataInicial,
                                                 IDSessao, Encerramento);
}
