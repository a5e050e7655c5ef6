// Generator of the demo dealership database.
//
// Two companies and three dealerships, a parts catalogue per company, two years
// of parts invoices (purchases, sales, returns, transfers, adjustments,
// remittances, cancelled invoices, calculated lines) and the monthly opening
// balances that the stock postings of those invoices produce. On top of the
// consistent history a few scripted events plant discrepancies of every kind
// the stock-composition check looks for. The generator also keeps the books
// both checks read, line by line as their statements count them, so that it
// can say per month what each check will list: the planted rows, and the rows
// the cost check shows because it does not count every entry (see Listed).
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <vector>

class QSqlQuery;

namespace demo {

struct Options {
    int itemsPerCompany = 12000;   // catalogue size per company
    int activeItems = 3000;        // items with stock and movements per dealership
    int salesPerMonth = 110;       // sale invoices per dealership and month
    quint32 seed = 20240101;
};

// One planted discrepancy: what the check should list, and why.
struct Planted {
    int empresa = 0;
    int revenda = 0;
    int ano = 0;
    int mes = 0;
    QString verificacao;   // "Quantidades" or "Custo"
    int itemEstoque = 0;
    QString itemPublico;
    QString descricao;
};

// One row a check will list for a month, from the generator's own books.
// The cost check counts, among a month's entries, only customer returns of a
// sale (subtype 'D' pointing to an original operation that is no simple
// remittance): a purchase, a transfer in, an adjustment up or a warranty
// return moves the stock and next month's opening without being added, and a
// sale of remitted goods is subtracted without having left the stock.
struct Listed {
    int empresa = 0;
    int revenda = 0;
    int ano = 0;
    int mes = 0;
    QString verificacao;   // "Quantidades" or "Custo"
    int itemEstoque = 0;
    QString itemPublico;
    qint64 quantidade = 0; // units: QUANTIDADE (Quantidades) or DIF_QTD (Custo)
    qint64 valor = 0;      // cents: VALOR (Quantidades) or DIF_VALOR (Custo)
    bool plantada = false;
    QString descricao;     // why it is listed
};

class Generator
{
public:
    Generator(QSqlDatabase db, const Options &options);

    // Fills an empty database built from the schema. Throws std::runtime_error
    // on any failed statement.
    void run();

    const std::vector<Planted> &planted() const { return m_planted; }
    // What the checks list, per dealership, month (of the history) and check:
    // the planted rows first, then the others, each group by item. Throws
    // std::runtime_error from run() when a planted row would not be listed or
    // a listed row has no cause in the books.
    const std::vector<Listed> &listed() const { return m_listed; }
    // Rows written per table, for the summary.
    const std::map<QString, int> &counts() const { return m_counts; }

    // First month of the history and number of months with invoices; opening
    // balances exist for one month more (the balance that closes the last month).
    static QDate firstMonth() { return QDate(2024, 1, 1); }
    static int months() { return 24; }

private:
    struct Item {
        int code = 0;
        QString pub;
        QString desc;
        int grupo = 0;
        qint64 price = 0;     // cents
        qint64 baseCost = 0;  // cents per unit
    };
    struct Stock {
        qint64 q = 0;  // units
        qint64 v = 0;  // cents
    };
    struct Line {
        int item = 0;
        qint64 qty = 0;
        qint64 cost = 0;   // cents, the line's total average cost
        qint64 total = 0;  // cents, the line's value on the invoice
        bool calculated = false;
    };
    struct SaleRef {
        int op = 0;
        int item = 0;
        qint64 unitCost = 0;
    };
    struct Dealer {
        int empresa = 0;
        int revenda = 0;
        int cliente = 0;   // customer code of the dealership itself (transfers)
        QString nome;
        std::vector<int> active;     // items moved by the random history
        std::vector<int> reserved;   // items kept for scripted events
        std::map<int, Stock> stock;  // current book position per item
        int nextNota = 1;
        int nextOp = 1;
        std::vector<SaleRef> salesPrev, salesCur;      // sale lines of the last and current month
        std::vector<SaleRef> purchasesPrev, purchasesCur;
        std::vector<Line> warrantyOut;                 // sent for warranty, back next month
        int anySaleOp = 0;

        // The books of the checks for the current month.
        std::map<int, char> subtypeOfOp;               // transaction subtype of each operation
        std::vector<std::pair<Line, int>> posted;      // posted lines waiting for their invoice (and sign)
        std::map<int, Stock> opening;                  // this month's opening balance
        std::map<int, Stock> quantityMoves, costMoves; // the month's lines as each check counts them
        std::map<int, std::set<QString>> costCauses;   // lines the cost check counts otherwise than the stock
    };

    void exec(const QString &sql);
    void execPrepared(QSqlQuery &q, const char *table);
    void writeMasterData();
    void writeItems();
    void setUpDealers();
    void simulateMonth(Dealer &d, int m);
    void scriptedEvents(Dealer &d, int m);
    void transfers(int m);
    void writeOpenings(Dealer &d, int m);
    void book(Dealer &d, int op, const QString &tipoTransacao, const std::vector<Line> &lines, int originalOp,
              bool cancelled);
    void listMonth(Dealer &d, int m);
    void closingAdjustments(Dealer &d, int m);
    void finish();

    static void bindNoteKey(QSqlQuery &q, const Dealer &d, int nota, const QString &tipoTransacao);
    int invoice(Dealer &d, const QString &tipoTransacao, const QDate &date, const std::vector<Line> &lines,
                int originalOp = 0, bool cancelled = false, int cliente = 0);
    // Applies a movement that the stock posting would post (entry > 0, exit < 0).
    void post(Dealer &d, const Line &l, int sign);
    Line exitLine(Dealer &d, int item, qint64 qty);
    qint64 avgCost(const Stock &s, qint64 qty) const;
    QDate randomDay(int m);
    int rnd(int lo, int hi);
    int reservedItem(Dealer &d, int index) const { return d.reserved.at(static_cast<size_t>(index)); }
    void plant(const Dealer &d, int m, const char *verificacao, int item, const QString &descricao);
    const Item &item(const Dealer &d, int code) const;

    QSqlDatabase m_db;
    Options m_opt;
    std::mt19937 m_rng;
    std::map<int, std::vector<Item>> m_items;  // per company, index = code - 1
    std::vector<Dealer> m_dealers;
    std::vector<Planted> m_planted;
    std::vector<Listed> m_listed;
    std::map<QString, int> m_counts;
    QSqlQuery *m_insCapa = nullptr;
    QSqlQuery *m_insItem = nullptr;
    QSqlQuery *m_insInicial = nullptr;
};

// Builds an empty database from the schema files with isql-fb (the Qt driver
// cannot create databases).
void createDatabase(const QString &path, const QString &schemaDir, const QString &isql);

} // namespace demo
