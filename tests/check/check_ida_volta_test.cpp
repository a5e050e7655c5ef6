// A seeded random round trip of the stock posting, checked after every
// action by both checks of the program. Three items of company 1 in
// dealerships 1 and 2, each with stock, March's opening balance and April's
// (the month closed) at the same figures, and at dealership 1 an open
// purchase order; a sequence of 5 to 12 actions, all moved on 02/03/2026:
// purchases with and without the order, sales, returns of a sale and to the
// supplier (decimal quantities, costs that do not divide evenly, costs
// without retained ICMS of 0), transfer exits from either dealership to the
// other (each leaves at the destination the open entry the billing writes
// for it, at the exit's cost) and their entries received, cancellations and
// deletions of any invoice, a second cancellation, a cancellation or deletion
// of an entry never received. A transfer exit cancelled or deleted takes its
// entry not yet received with it (none is left to be received), and one
// whose entry is received is refused until that entry is reversed. After
// every action:
// - no counter of an item is below zero;
// - each dealership's quantity in transit of an item is what its standing
//   transfer exits sent it and it has not received yet;
// - no transfer creates or loses goods: an item's stock summed over both
//   dealerships, plus what is in transit, is its start plus the purchases
//   and returns of sales standing, less the sales and returns to the
//   supplier standing;
// - the quantity check of March lists an item only when its counters differ
//   from its April opening (the closing of its rows), with the closing's
//   figures, and it lists every item whose counters so differ for the first
//   time: the counters part from the rows only where the residue rule set
//   them (a reversal that would leave stock or value below zero), which the
//   check must show;
// - the cost check lists exactly the items with purchases and transfer
//   entries standing in the month (it counts only returns among the
//   entries, and a return only while its sale is there), each by their
//   quantity and cost;
// - a refused call changes nothing.
// Both checks run for each dealership. At the end every invoice still
// standing is reversed, the last first (a transfer entry before its exit):
// every item the quantity check never listed is back where it began
// (counters, transit, the order, April's opening). A reversal the stock no
// longer allows (one out of order earlier took its goods) is refused and
// changes nothing; its item is left out of that comparison, and so is the
// item of a transfer exit whose received entry was so refused (the exit is
// refused in turn). Now and then a received entry's exit is tried before
// it, out of turn: refused, nothing changed.
//
// DMS_IDA_VOLTA_SEMENTES sets how many seeds run (24 by default, 1 to n);
// DMS_IDA_VOLTA_SEMENTE runs one seed alone. A failure names its seed and
// the actions so far.
#include "check/ComandosVerificacao.h"
#include "check_cenario.h"
#include "stock/estoque_fixture.h"

#include "platform/rtl/DateTime.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace idavolta {

const int kItens[] = {101, 102, 103};
const int kRevendas[] = {1, 2};

// An item of a dealership: the key of the maps below.
int Chave(int revenda, int item)
{
    return revenda * 1000 + item;
}

// The client code under which each dealership is billed by the other.
int ClienteDaRevenda(int revenda)
{
    return 800 + revenda;
}

int SementesDaExecucao()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("DMS_IDA_VOLTA_SEMENTES", &ok);
    return ok && n > 0 ? n : 24;
}

std::vector<int> Sementes()
{
    bool ok = false;
    const int uma = qEnvironmentVariableIntValue("DMS_IDA_VOLTA_SEMENTE", &ok);
    if (ok)
        return {uma};
    std::vector<int> s;
    for (int i = 1; i <= SementesDaExecucao(); ++i)
        s.push_back(i);
    return s;
}

double Centavos(double v)
{
    return std::round(v * 100) / 100;
}

QString Num2(double v)
{
    return QString::number(v, 'f', 2);
}
QString Num4(double v)
{
    return QString::number(v, 'f', 4);
}

struct LinhaNota
{
    int item;
    double qtd, custo, custoSem;
};

struct Nota
{
    int numero;
    // E10 purchase, S51 sale, E21 return of a sale, S21 return to the
    // supplier, S5T transfer exit, E5T transfer entry
    QString tipo;
    int revenda = 1;
    bool pedido = false; // a purchase on order 900
    int original = 0;    // the sale or purchase (number) a return returns
    int destino = 0;     // the dealership a transfer exit goes to
    int entrada = -1;    // a transfer exit's entry (index among the invoices)
    int saida = -1;      // a transfer entry's exit (index)
    std::vector<LinhaNota> linhas;
    QString status;      // "A" open (an entry not received yet), "F" standing, "C" cancelled, "-" deleted
    int operacao() const { return 5000 + numero * 10 + revenda; }
    bool compra() const { return tipo == QLatin1String("E10"); }
    bool saidaTransf() const { return tipo == QLatin1String("S5T"); }
    bool entradaTransf() const { return tipo == QLatin1String("E5T"); }
};

// The counters of an item, the order line, April's opening.
struct Foto
{
    std::map<QString, double> valores;
    bool operator==(const Foto &o) const { return valores == o.valores; }
};

std::string Descreve(const Foto &f)
{
    std::string s;
    for (const auto &[k, v] : f.valores)
        s += k.toStdString() + "=" + std::to_string(v) + " ";
    return s;
}

const char *const kContadores[] = {"QTD_CONTABIL", "VAL_ESTOQUE", "VAL_ESTOQUE_SEM_ICMSRET", "QTD_PEDIDA",
                                   "QTD_NEGOCIACAO", "QTD_ALOCADA", "QTD_ORCADA", "QTD_LITIGIO",
                                   "QTD_TRANSITO", "QTD_TERCEIROS", "QTD_BOUTIQUE", "QTD_NEGOCIACAO_BOUTIQUE",
                                   "QTD_CONFERENCIA", "QTD_COMPROMETIDA"};

class IdaVoltaEstoque : public EstoqueFirebird, public testing::WithParamInterface<int>
{
protected:
    void Prepara()
    {
        QStringList sql;
        for (const char *t : {"('E10', 'E', 'N')", "('S51', 'S', 'N')", "('E21', 'E', 'D')", "('S21', 'S', 'D')",
                              "('S5T', 'S', 'T')", "('E5T', 'E', 'T')"})
            sql << QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ")
                       + QLatin1String(t);
        const double inicial[2][3][2] = {{{20, 200.00}, {3.5, 43.21}, {1, 7.77}},
                                         {{8, 80.00}, {2, 24.68}, {0.5, 3.33}}};
        for (int r = 0; r < 2; ++r)
            for (int i = 0; i < 3; ++i) {
                const QString item = QString::number(kItens[i]);
                const QString revenda = QString::number(kRevendas[r]);
                const double q = inicial[r][i][0], v = inicial[r][i][1];
                if (r == 0)
                    sql << QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) "
                                          "values (1, %1, 'P%1')")
                               .arg(item)
                        << QStringLiteral("insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE, "
                                          "QTDE_PEDIDA, QTDE_BAIXADA, SITUACAO) values (1, 1, 900, %1, 100, 0, '2')")
                               .arg(item);
                sql << QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, "
                                      "VAL_ESTOQUE, VAL_ESTOQUE_SEM_ICMSRET, QTD_PEDIDA) values (1, %1, %2, %3, %4, %5, %6)")
                           .arg(revenda, item, Num4(q), Num2(v), Num2(Centavos(v * 0.9)),
                                r == 0 ? QStringLiteral("100") : QStringLiteral("0"));
                for (int mes : {3, 4})
                    sql << QStringLiteral("insert into PEC_ESTOQUEINICIAL (EMPRESA, REVENDA, ANO, MES, ITEM_ESTOQUE, "
                                          "QTD_CONTABIL, VAL_ESTOQUE) values (1, %1, 2026, %2, %3, %4, %5)")
                               .arg(revenda, QString::number(mes), item, Num4(q), Num2(v));
            }
        for (int r : kRevendas)
            sql << QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, CLIENTE) values (1, %1, %2)")
                       .arg(r)
                       .arg(ClienteDaRevenda(r));
        db.load(sql);
    }

    double Escalar(const QString &sql) { return db.scalar(sql).toDouble(); }
    double Contador(int revenda, int item, const char *coluna)
    {
        return Escalar(QStringLiteral("select coalesce(%1, 0) from PEC_ITEM_REVENDA where EMPRESA = 1 and REVENDA = %2 "
                                      "and ITEM_ESTOQUE = %3")
                           .arg(QLatin1String(coluna))
                           .arg(revenda)
                           .arg(item));
    }
    // April's opening (quantity, value); March's when April has none yet.
    std::pair<double, double> Fechamento(int revenda, int item)
    {
        for (int mes : {4, 3}) {
            const QString onde = QStringLiteral(" from PEC_ESTOQUEINICIAL where EMPRESA = 1 and REVENDA = %1 and "
                                                "ANO = 2026 and MES = %2 and ITEM_ESTOQUE = %3")
                                     .arg(revenda)
                                     .arg(mes)
                                     .arg(item);
            if (db.scalar(QStringLiteral("select count(*)") + onde).toInt() > 0)
                return {Escalar(QStringLiteral("select QTD_CONTABIL") + onde),
                        Escalar(QStringLiteral("select VAL_ESTOQUE") + onde)};
        }
        return {0, 0};
    }
    Foto Fotografa(int revenda, int item)
    {
        Foto f;
        QStringList colunas;
        for (const char *c : kContadores)
            colunas << QStringLiteral("coalesce(%1, 0)").arg(QLatin1String(c));
        QSqlQuery linha(db.database());
        if (!linha.exec(QStringLiteral("select %1 from PEC_ITEM_REVENDA where EMPRESA = 1 and REVENDA = %2 and "
                                   "ITEM_ESTOQUE = %3")
                        .arg(colunas.join(QStringLiteral(", ")))
                        .arg(revenda)
                        .arg(item))
            || !linha.next())
            ADD_FAILURE() << "item " << revenda << "/" << item << ": " << linha.lastError().text().toStdString();
        int i = 0;
        for (const char *c : kContadores)
            f.valores[QLatin1String(c)] = linha.isValid() ? linha.value(i++).toDouble() : 0;
        if (revenda == 1)
            f.valores[QStringLiteral("PEDIDO_BAIXADA")] =
                Escalar(QStringLiteral("select QTDE_BAIXADA from PEC_ITEM_PEDIDO where ITEM_ESTOQUE = %1").arg(item));
        const auto [q, v] = Fechamento(revenda, item);
        f.valores[QStringLiteral("ABRIL_QTD")] = q;
        f.valores[QStringLiteral("ABRIL_VALOR")] = v;
        return f;
    }
    std::map<int, Foto> FotografaTudo()
    {
        std::map<int, Foto> t;
        for (int revenda : kRevendas)
            for (int item : kItens)
                t[Chave(revenda, item)] = Fotografa(revenda, item);
        return t;
    }
    QString StatusNaBase(const Nota &n)
    {
        const QVariant v = db.scalar(QStringLiteral("select STATUS from FAT_MOVIMENTO_CAPA where REVENDA = %1 and "
                                                    "NUMERO_NOTA_FISCAL = %2 and TIPO_TRANSACAO = '%3'")
                                         .arg(n.revenda)
                                         .arg(n.numero)
                                         .arg(n.tipo));
        return v.isValid() ? v.toString().trimmed() : QStringLiteral("-");
    }

    void Grava(const Nota &n)
    {
        // A transfer exit is billed to the destination's client; its entry
        // to the client of the dealership that sent it, with the exit's number
        // as its own and as the original transfer number.
        int cliente = 500;
        QString origemTransf = QStringLiteral("null, null, null, null");
        if (n.saidaTransf())
            cliente = ClienteDaRevenda(n.destino);
        if (n.entradaTransf()) {
            const Nota &s = notas[n.saida];
            cliente = ClienteDaRevenda(s.revenda);
            origemTransf = QStringLiteral("1, %1, %2, %3").arg(s.revenda).arg(s.operacao()).arg(s.numero);
        }
        QStringList sql;
        sql << QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                              "TIPO_TRANSACAO, CONTADOR, STATUS, CONTATO, CLIENTE, DTA_ENTRADA_SAIDA, DTA_DOCUMENTO, "
                              "OPERACAO, FATOPERACAO, FATOPERACAO_ORIGINAL, EMPRESA_ORIGINAL_TRANS, "
                              "REVENDA_ORIGINAL_TRANS, OPERACAO_ORIGINAL_TRANS, NF_ORIGINAL_TRANS) values (1, %1, %2, "
                              "'1', '%3', 1, '%4', 0, %5, '2026-03-02 09:00:00', '2026-03-02', %6, %6, %7, %8)")
                   .arg(n.revenda)
                   .arg(n.numero)
                   .arg(n.tipo, n.status)
                   .arg(cliente)
                   .arg(n.operacao())
                   .arg(n.original ? QString::number(5000 + n.original * 10 + 1) : QStringLiteral("null"),
                        origemTransf);
        int ordem = 0;
        for (const LinhaNota &l : n.linhas)
            sql << QStringLiteral("insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                                  "TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_TOTAL_NOTA_ITEM, "
                                  "VAL_CUSTO_MEDIO, VAL_CUSTO_MEDIO_SEM_ICMSRET, CALCULADO, PEDIDO, REVENDA_PEDIDO) "
                                  "values (1, %1, %2, '1', '%3', 1, %4, %5, %6, %7, %7, %8, 'N', %9, %10)")
                       .arg(n.revenda)
                       .arg(n.numero)
                       .arg(n.tipo)
                       .arg(++ordem)
                       .arg(l.item)
                       .arg(Num4(l.qtd), Num2(l.custo), Num2(l.custoSem),
                            n.pedido ? QStringLiteral("'900'") : QStringLiteral("null"),
                            n.pedido ? QStringLiteral("1") : QStringLiteral("null"));
        db.load(sql);
    }

    // The posting as the consolidation of the invoice's dealership calls it.
    int Chama(const Nota &n, const QString &acao)
    {
        aplicacao.SetRevenda(n.revenda);
        aplicacao.SetClienteRevenda(ClienteDaRevenda(n.revenda));
        TArgumentosTransacaoNota a = Argumentos(acao, n.numero);
        a.Revenda = n.revenda;
        a.TipoTransacao = n.tipo;
        return Transaciona(a);
    }

    // Rows of a check statement of a dealership keyed by item.
    cenario::Linhas Verifica(bool custo, int revenda)
    {
        const TValoresVerificacao v = MontaValoresVerificacao(
            QStringLiteral("1"), QString::number(revenda), QStringLiteral("INTERBASE"), rtl::EncodeDate(2026, 3, 15),
            rtl::EncodeDate(2026, 4, 15));
        QSqlQuery q(db.database());
        q.setForwardOnly(true);
        cenario::Linhas l;
        if (!q.exec(custo ? MontaSQLCusto(v) : MontaSQLQuantidades(v))) {
            ADD_FAILURE() << q.lastError().text().toStdString();
            return l;
        }
        const int item = q.record().indexOf(QStringLiteral("ITEM_ESTOQUE"));
        while (q.next()) {
            std::vector<double> valores;
            for (int i = item + 1; i < q.record().count(); ++i)
                valores.push_back(q.value(i).toDouble());
            l[q.value(item).toInt()] = valores;
        }
        return l;
    }

    // The invariants after an action; items the quantity check lists are
    // added to `mostrados`.
    void ConfereInvariantes(std::set<int> &mostrados)
    {
        std::map<int, Foto> agora = FotografaTudo();
        const auto contador = [&agora](int revenda, int item, const char *coluna) {
            return agora[Chave(revenda, item)].valores[QLatin1String(coluna)];
        };
        for (int revenda : kRevendas)
            for (int item : kItens)
                for (const char *c : kContadores)
                    EXPECT_GE(contador(revenda, item, c), -1e-9) << "item " << revenda << "/" << item << ' ' << c;

        // In transit: what the standing transfer exits sent and their
        // destination has not received.
        std::map<int, double> transito;
        for (const Nota &n : notas)
            if (n.saidaTransf() && n.status == QLatin1String("F") && notas[n.entrada].status != QLatin1String("F"))
                for (const LinhaNota &l : n.linhas)
                    transito[Chave(n.destino, l.item)] += l.qtd;
        for (int revenda : kRevendas)
            for (int item : kItens)
                EXPECT_NEAR(contador(revenda, item, "QTD_TRANSITO"), transito[Chave(revenda, item)], 1e-6)
                    << "in transit at " << revenda << "/" << item;

        for (int revenda : kRevendas) {
            const cenario::Linhas quantidades = Verifica(false, revenda);
            for (int item : kItens) {
                const double q = contador(revenda, item, "ABRIL_QTD");
                const double v = contador(revenda, item, "ABRIL_VALOR");
                const bool iguais = std::abs(contador(revenda, item, "QTD_CONTABIL") - q) < 1e-6
                                    && std::abs(contador(revenda, item, "VAL_ESTOQUE") - v) < 0.005;
                // Once the residue rule has set an item's counters apart from
                // its rows (and the check showed it), later movements can
                // bring the closing back to figures that look sound while the
                // counters stay apart: from then on only what the check shows
                // is compared.
                const auto it = quantidades.find(item);
                const bool listado = it != quantidades.end();
                EXPECT_TRUE(listado ? !iguais : iguais || mostrados.count(Chave(revenda, item)))
                    << "item " << revenda << "/" << item << (listado ? " listed" : " not listed") << ": counters "
                    << contador(revenda, item, "QTD_CONTABIL") << " / " << contador(revenda, item, "VAL_ESTOQUE")
                    << ", closing " << q << " / " << v;
                if (listado) {
                    mostrados.insert(Chave(revenda, item));
                    EXPECT_NEAR(it->second.at(0), q, 1e-6) << "item " << revenda << "/" << item;
                    EXPECT_NEAR(it->second.at(1), v, 0.005) << "item " << revenda << "/" << item;
                }
            }
        }

        // No transfer creates or loses goods: both dealerships' stock of an
        // item plus what is in transit is what purchases and sales (returns
        // each with its own sign) made of the start. An item the residue rule
        // set apart at either dealership is left out (the check showed it).
        std::map<int, double> esperado;
        for (int item : kItens)
            for (int revenda : kRevendas)
                esperado[item] += inicio.at(Chave(revenda, item)).valores.at(QStringLiteral("QTD_CONTABIL"))
                                  + inicio.at(Chave(revenda, item)).valores.at(QStringLiteral("QTD_TRANSITO"));
        for (const Nota &n : notas) {
            if (n.status != QLatin1String("F") || n.saidaTransf() || n.entradaTransf())
                continue;
            const double sinal = n.tipo.startsWith(QLatin1Char('E')) ? 1 : -1;
            for (const LinhaNota &l : n.linhas)
                esperado[l.item] += sinal * l.qtd;
        }
        for (int item : kItens) {
            if (mostrados.count(Chave(1, item)) || mostrados.count(Chave(2, item)))
                continue;
            double total = 0;
            for (int revenda : kRevendas)
                total += contador(revenda, item, "QTD_CONTABIL") + contador(revenda, item, "QTD_TRANSITO");
            EXPECT_NEAR(total, esperado[item], 1e-6) << "goods of item " << item << " over both dealerships";
        }

        // What the cost check must show: the entries standing that it leaves
        // out, purchases, transfer entries and returns whose sale was deleted
        // since (it counts a return by its original operation).
        const auto vendaExcluida = [this](const Nota &n) {
            for (const Nota &v : notas)
                if (v.tipo == QLatin1String("S51") && v.numero == n.original)
                    return v.status == QLatin1String("-");
            return false;
        };
        const auto deixaDeFora = [&](const Nota &n) {
            return n.compra() || n.entradaTransf() || (n.tipo == QLatin1String("E21") && vendaExcluida(n));
        };
        std::map<int, std::pair<double, double>> compras;
        for (const Nota &n : notas)
            if (n.status == QLatin1String("F") && deixaDeFora(n))
                for (const LinhaNota &l : n.linhas) {
                    compras[Chave(n.revenda, l.item)].first += l.qtd;
                    compras[Chave(n.revenda, l.item)].second += l.custo;
                }
        for (int revenda : kRevendas) {
            const cenario::Linhas custo = Verifica(true, revenda);
            for (int item : kItens) {
                const auto c = compras.find(Chave(revenda, item));
                const bool deve = c != compras.end()
                                  && (std::abs(c->second.first) > 1e-6 || std::abs(c->second.second) > 0.005);
                const auto it = custo.find(item);
                ASSERT_EQ(it != custo.end(), deve) << "item " << revenda << "/" << item;
                if (!deve)
                    continue;
                // QUANTIDADE_FINAL_MES, QTD_INICIAL_PROX, DIF_QTD, VALOR_INICIAL_PROX, VALOR_FINAL_MES, DIF_VALOR
                const double q = contador(revenda, item, "ABRIL_QTD");
                const double v = contador(revenda, item, "ABRIL_VALOR");
                EXPECT_NEAR(it->second.at(1), q, 1e-6) << "item " << revenda << "/" << item;
                EXPECT_NEAR(it->second.at(2), c->second.first, 1e-6) << "item " << revenda << "/" << item;
                EXPECT_NEAR(it->second.at(3), v, 0.005) << "item " << revenda << "/" << item;
                EXPECT_NEAR(it->second.at(5), c->second.second, 0.005) << "item " << revenda << "/" << item;
            }
        }
    }

    // A transfer exit whose entry stands received at its destination.
    bool Recebida(const Nota &n) const
    {
        return n.saidaTransf() && notas[n.entrada].status == QLatin1String("F");
    }
    // The refusal of its cancellation or deletion.
    static QString MensagemRecebida(const Nota &n)
    {
        return QStringLiteral("Nota fiscal %1/1/S5T/1: transferência já recebida pela revenda %2 na nota fiscal "
                              "de entrada %1/1/E5T/1; cancele ou exclua antes essa entrada.")
            .arg(n.numero)
            .arg(n.destino);
    }
    // The model after a cancellation or deletion went through: a transfer
    // exit takes its entry not yet received with it, either way.
    void Estornada(Nota &n, const QString &acao)
    {
        n.status = acao == QLatin1String("C") ? QStringLiteral("C") : QStringLiteral("-");
        if (n.saidaTransf() && notas[n.entrada].status == QLatin1String("A"))
            notas[n.entrada].status = QStringLiteral("-");
    }

    std::vector<Nota> notas;
    // Every item's snapshot before the first action.
    std::map<int, Foto> inicio;
};

std::string NomeNota(const Nota &n)
{
    return std::to_string(n.numero) + (n.entradaTransf() ? "e" : "") + "@" + std::to_string(n.revenda);
}

} // namespace idavolta

using idavolta::IdaVoltaEstoque;
using namespace idavolta;

TEST_P(IdaVoltaEstoque, ChecagensConcordamComAsPostagensEAVoltaDevolveTudo)
{
    const int semente = GetParam();
    SCOPED_TRACE("semente " + std::to_string(semente) + " (DMS_IDA_VOLTA_SEMENTE=" + std::to_string(semente) + ")");
    Prepara();
    std::mt19937 rng(static_cast<unsigned>(semente));
    const auto sorteia = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const double quantidades[] = {1, 2, 3, 0.5, 1.25, 0.0797};
    const double unitarios[] = {10.00, 33.33, 7.77, 12.34};
    const double fatoresSem[] = {0.9, 0.5, 0};

    inicio = FotografaTudo();
    std::set<int> mostrados;
    std::string historico;
    int numero = 0;
    const int acoes = 5 + sorteia(8);
    for (int passo = 0; passo < acoes; ++passo) {
        SCOPED_TRACE("ações: " + historico);
        const int tipoAcao = sorteia(10);
        std::vector<int> vivas, paradas, abertas;
        for (int i = 0; i < int(notas.size()); ++i) {
            if (notas[i].status == QLatin1String("F"))
                vivas.push_back(i);
            else if (notas[i].status == QLatin1String("C") || notas[i].status == QLatin1String("A"))
                paradas.push_back(i);
            if (notas[i].status == QLatin1String("A"))
                abertas.push_back(i);
        }
        if (tipoAcao >= 7 && !vivas.empty()) {
            // Cancel or delete an invoice standing; a refusal changes nothing.
            Nota &n = notas[vivas[sorteia(int(vivas.size()))]];
            const QString acao = sorteia(2) ? QStringLiteral("C") : QStringLiteral("E");
            historico += acao.toStdString() + NomeNota(n) + " ";
            const std::map<int, Foto> antes = FotografaTudo();
            const int r = Chama(n, acao);
            if (Recebida(n)) {
                // Its destination holds the goods: the entry is reversed
                // first.
                EXPECT_EQ(r, 3);
                EXPECT_EQ(modulo->sPbMensagemErro, MensagemRecebida(n));
                EXPECT_TRUE(FotografaTudo() == antes);
                historico += "(recebida) ";
            } else if (r == 0) {
                Estornada(n, acao);
            } else {
                EXPECT_TRUE(r == 1 || r == 2) << r << ": " << modulo->sPbMensagemErro.toStdString();
                EXPECT_TRUE(FotografaTudo() == antes);
                historico += "(recusada) ";
            }
            EXPECT_EQ(StatusNaBase(n), n.status);
            if (n.saidaTransf()) {
                EXPECT_EQ(StatusNaBase(notas[n.entrada]), notas[n.entrada].status);
            }
        } else if (tipoAcao == 6 && !paradas.empty()) {
            // A cancelled invoice cancelled again (refused) or deleted, or an
            // entry never received cancelled or deleted: nothing moves.
            Nota &n = notas[paradas[sorteia(int(paradas.size()))]];
            const bool exclui = sorteia(2);
            const bool aberta = n.status == QLatin1String("A");
            historico += (exclui ? "E" : "C") + NomeNota(n) + (aberta ? "(aberta) " : "* ");
            const std::map<int, Foto> antes = FotografaTudo();
            EXPECT_EQ(Chama(n, exclui ? QStringLiteral("E") : QStringLiteral("C")), exclui || aberta ? 0 : 3)
                << modulo->sPbMensagemErro.toStdString();
            EXPECT_TRUE(FotografaTudo() == antes);
            if (exclui)
                n.status = QStringLiteral("-");
            else if (aberta)
                n.status = QStringLiteral("C");
            EXPECT_EQ(StatusNaBase(n), n.status);
        } else if (tipoAcao == 5 && !abertas.empty()) {
            // A transfer entry received: closed by the consolidation, posted.
            // Only an entry whose exit stands is still open.
            Nota &n = notas[abertas[sorteia(int(abertas.size()))]];
            historico += "N" + NomeNota(n) + " ";
            EXPECT_EQ(notas[n.saida].status, QStringLiteral("F")) << "entry of an exit reversed left open";
            db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set STATUS = 'F' where REVENDA = %1 and "
                                   "NUMERO_NOTA_FISCAL = %2 and TIPO_TRANSACAO = 'E5T'")
                        .arg(n.revenda)
                        .arg(n.numero));
            ASSERT_EQ(Chama(n, QStringLiteral("N")), 0) << modulo->sPbMensagemErro.toStdString();
            n.status = QStringLiteral("F");
        } else {
            // A new invoice, posted.
            Nota n;
            n.numero = ++numero;
            const int item = kItens[sorteia(3)];
            const double q = quantidades[sorteia(6)];
            const int tipoNota = sorteia(6);
            // A transfer leaves either dealership; everything else is
            // dealership 1's.
            n.revenda = tipoNota == 5 ? kRevendas[sorteia(2)] : 1;
            const double estoque = Contador(n.revenda, item, "QTD_CONTABIL");
            const double media = estoque > 0 ? Contador(n.revenda, item, "VAL_ESTOQUE") / estoque : 0;
            const double mediaSem = estoque > 0 ? Contador(n.revenda, item, "VAL_ESTOQUE_SEM_ICMSRET") / estoque : 0;
            std::vector<int> vendas, compras;
            for (int i = 0; i < int(notas.size()); ++i)
                if (notas[i].status == QLatin1String("F") && notas[i].revenda == 1 && notas[i].linhas[0].item == item) {
                    if (notas[i].tipo == QLatin1String("S51"))
                        vendas.push_back(i);
                    if (notas[i].compra())
                        compras.push_back(i);
                }
            if ((tipoNota == 2 || tipoNota == 5) && estoque >= 0.0797) {
                // A sale, or a transfer to the other dealership, of what there
                // is, at the average cost.
                n.tipo = tipoNota == 2 ? QStringLiteral("S51") : QStringLiteral("S5T");
                if (tipoNota == 5)
                    n.destino = n.revenda == 1 ? 2 : 1;
                const double qv = std::min(q, estoque);
                n.linhas.push_back({item, qv, Centavos(media * qv), Centavos(mediaSem * qv)});
            } else if (tipoNota == 3 && !vendas.empty()) {
                // Part or all of a sale comes back, at the sale's cost.
                const Nota &v = notas[vendas[sorteia(int(vendas.size()))]];
                const LinhaNota &l = v.linhas[0];
                const double qd = std::min(q, l.qtd);
                n.tipo = QStringLiteral("E21");
                n.original = v.numero;
                n.linhas.push_back({item, qd, Centavos(l.custo * qd / l.qtd), Centavos(l.custoSem * qd / l.qtd)});
            } else if (tipoNota == 4 && !compras.empty() && estoque >= 0.0797) {
                // Goods back to their supplier, at the average cost.
                const Nota &c = notas[compras[sorteia(int(compras.size()))]];
                const double qd = std::min({q, c.linhas[0].qtd, estoque});
                n.tipo = QStringLiteral("S21");
                n.original = c.numero;
                n.linhas.push_back({item, qd, Centavos(media * qd), Centavos(mediaSem * qd)});
            } else {
                // A purchase, on the order or not.
                n.revenda = 1;
                n.tipo = QStringLiteral("E10");
                n.pedido = sorteia(2);
                const double custo = Centavos(q * unitarios[sorteia(4)]);
                n.linhas.push_back({item, q, custo, Centavos(custo * fatoresSem[sorteia(3)])});
            }
            n.status = QStringLiteral("F");
            Grava(n);
            historico += "N" + NomeNota(n) + ":" + n.tipo.toStdString() + "/" + std::to_string(item) + "x"
                         + Num4(n.linhas[0].qtd).toStdString() + " ";
            ASSERT_EQ(Chama(n, QStringLiteral("N")), 0) << modulo->sPbMensagemErro.toStdString();
            // The exit that empties the stock carries the stock value.
            n.linhas[0].custo = Escalar(QStringLiteral("select VAL_CUSTO_MEDIO from FAT_MOVIMENTO_ITEM where "
                                                       "REVENDA = %1 and NUMERO_NOTA_FISCAL = %2")
                                            .arg(n.revenda)
                                            .arg(n.numero));
            notas.push_back(n);
            if (n.saidaTransf()) {
                // The entry the billing leaves open at the destination, at
                // the cost the exit took out.
                Nota e;
                e.numero = n.numero;
                e.tipo = QStringLiteral("E5T");
                e.revenda = n.destino;
                e.saida = int(notas.size()) - 1;
                e.linhas = n.linhas;
                e.status = QStringLiteral("A");
                notas.back().entrada = int(notas.size());
                Grava(e);
                notas.push_back(e);
            }
        }
        SCOPED_TRACE("ações com esta: " + historico);
        ConfereInvariantes(mostrados);
        if (HasFatalFailure() || HasFailure())
            return;
    }

    // Every invoice standing reversed, the last first.
    SCOPED_TRACE("ações: " + historico + "| volta");
    std::set<int> naoDevolvidos;
    for (auto it = notas.rbegin(); it != notas.rend(); ++it) {
        if (it->status != QLatin1String("F"))
            continue;
        if (it->entradaTransf() && sorteia(2)) {
            // Its exit out of turn: refused while this entry stands received.
            Nota &s = notas[it->saida];
            const QString acaoSaida = sorteia(2) ? QStringLiteral("C") : QStringLiteral("E");
            const std::map<int, Foto> antes = FotografaTudo();
            EXPECT_TRUE(Recebida(s)) << NomeNota(s);
            EXPECT_EQ(Chama(s, acaoSaida), 3) << acaoSaida.toStdString() << NomeNota(s);
            EXPECT_EQ(modulo->sPbMensagemErro, MensagemRecebida(s));
            EXPECT_TRUE(FotografaTudo() == antes);
            EXPECT_EQ(StatusNaBase(s), s.status);
            EXPECT_EQ(StatusNaBase(*it), it->status);
        }
        const QString acao = sorteia(2) ? QStringLiteral("C") : QStringLiteral("E");
        const std::map<int, Foto> antes = FotografaTudo();
        const int r = Chama(*it, acao);
        if (r != 0) {
            // The stock no longer allows it: a reversal out of order earlier
            // (a purchase cancelled after goods of it went back to the
            // supplier) took what this one would take. Refused, nothing moves,
            // and its item cannot be back where it began. A transfer exit
            // whose entry was so refused stays refused in turn.
            if (Recebida(*it)) {
                EXPECT_EQ(r, 3) << acao.toStdString() << NomeNota(*it);
                EXPECT_EQ(modulo->sPbMensagemErro, MensagemRecebida(*it));
            } else {
                EXPECT_TRUE(r == 1 || r == 2) << acao.toStdString() << NomeNota(*it) << ": " << r << " "
                                              << modulo->sPbMensagemErro.toStdString();
            }
            EXPECT_TRUE(FotografaTudo() == antes);
            for (const LinhaNota &l : it->linhas)
                naoDevolvidos.insert(Chave(it->revenda, l.item));
            continue;
        }
        EXPECT_FALSE(Recebida(*it)) << acao.toStdString() << NomeNota(*it) << " reversed while its entry stands";
        Estornada(*it, acao);
        ConfereInvariantes(mostrados);
    }
    for (int revenda : kRevendas)
        for (int item : kItens) {
            const int chave = Chave(revenda, item);
            if (mostrados.count(chave) || naoDevolvidos.count(chave))
                continue;
            const Foto agora = Fotografa(revenda, item);
            EXPECT_TRUE(agora == inicio.at(chave)) << "item " << revenda << "/" << item << "\n  now   "
                                                   << Descreve(agora) << "\n  began " << Descreve(inicio.at(chave));
        }
}

INSTANTIATE_TEST_SUITE_P(Sementes, IdaVoltaEstoque, testing::ValuesIn(Sementes()));
