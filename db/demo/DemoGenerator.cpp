/*
 * Builds a demonstration parts-stock database and fills it with a seeded, reproducible history of
 * invoices whose effect on two stock checks, Quantidades and Custo, is known in advance.
 * createDatabase runs the schema scripts through isql. Generator::run then writes master data and
 * the catalogue and, inside one transaction, walks month by month through every dealership,
 * simulating ordinary trade, scripted anomalies and transfers. Stock moved by invoices goes
 * through post() and must be matched by a line that book() counts the way the checks do, so
 * listMonth can work out, at each month change, exactly which rows each check lists and why. Those
 * rows and their causes accumulate in m_listed; a row without a cause, or a planted row the checks
 * would miss, stops the run with an exception.
 */
#include "DemoGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>

namespace demo {

namespace {

// Builds the exception rather than throwing it, so callers write throw failure(...). The Qt text
// is converted to the std::string that std::runtime_error takes.
std::runtime_error failure(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

// Amounts are held in integer cents throughout the generator and turned into reais only here;
// 12345 becomes 123.45.
QVariant money(qint64 cents)
{
    return QVariant(static_cast<double>(cents) / 100.0);
}

QVariant qty(qint64 units)
{
    return QVariant(static_cast<double>(units));
}

// Doubles each single quote and wraps the text, so a path like C:\x'y.fdb becomes 'C:\x''y.fdb'
// inside the CREATE DATABASE statement.
QString sqlQuote(const QString &text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// Transaction types: every kind ('E' entry, 'S' exit) with every subtype the
// check tells apart ('N' normal, 'D' return, 'T' transfer, 'A' adjustment,
// 'P' parts of others, 'S' simple remittance, 'R' warranty remittance).
struct TipoTransacao {
    const char *codigo;
    const char *descricao;
    char tipo;
    char subtipo;
};
const TipoTransacao kTipos[] = {
    {"E01", "Compra de peças", 'E', 'N'},
    {"E02", "Devolução de venda de peças", 'E', 'D'},
    {"E03", "Entrada por transferência", 'E', 'T'},
    {"E04", "Entrada por ajuste de estoque", 'E', 'A'},
    {"E05", "Entrada de peças de terceiros", 'E', 'P'},
    {"E06", "Entrada em simples remessa", 'E', 'S'},
    {"E07", "Retorno de remessa em garantia", 'E', 'R'},
    {"S01", "Venda de peças", 'S', 'N'},
    {"S02", "Devolução de compra de peças", 'S', 'D'},
    {"S03", "Saída por transferência", 'S', 'T'},
    {"S04", "Saída por ajuste de estoque", 'S', 'A'},
    {"S05", "Remessa de peças de terceiros", 'S', 'P'},
    {"S06", "Simples remessa", 'S', 'S'},
    {"S07", "Remessa em garantia", 'S', 'R'},
};

const char *const kPecas[] = {
    "FILTRO DE ÓLEO", "FILTRO DE AR", "FILTRO DE COMBUSTÍVEL", "FILTRO DE CABINE", "PASTILHA DE FREIO DIANT.",
    "PASTILHA DE FREIO TRAS.", "DISCO DE FREIO", "TAMBOR DE FREIO", "AMORTECEDOR DIANTEIRO", "AMORTECEDOR TRASEIRO",
    "VELA DE IGNIÇÃO", "BOBINA DE IGNIÇÃO", "CORREIA DENTADA", "CORREIA DO ALTERNADOR", "TENSOR DA CORREIA",
    "BOMBA D'ÁGUA", "RADIADOR", "VÁLVULA TERMOSTÁTICA", "JUNTA DO CABEÇOTE", "RETENTOR DO VIRABREQUIM",
    "KIT EMBREAGEM", "ROLAMENTO DA RODA", "PIVÔ DA SUSPENSÃO", "BIELETA", "BUCHA DA BANDEJA",
    "TERMINAL DE DIREÇÃO", "PALHETA DO LIMPADOR", "LÂMPADA DO FAROL", "SENSOR DE OXIGÊNIO", "SENSOR DE ROTAÇÃO",
    "BATERIA 60AH", "ÓLEO DE MOTOR 5W30 1L", "FLUIDO DE FREIO DOT4", "ADITIVO DO RADIADOR", "COXIM DO MOTOR",
    "RETROVISOR EXTERNO", "MAÇANETA EXTERNA", "PARA-CHOQUE DIANTEIRO", "GRADE DO RADIADOR", "FAROL DE NEBLINA",
};
const char *const kModelos[] = {"ONIX", "TRACKER", "S10", "SPIN", "CRUZE", "MONTANA", "EQUINOX", "COBALT"};
const char *const kUnidades[] = {"PC", "PC", "PC", "JG", "LT", "KIT"};
const char *const kClientes[] = {
    "ANA PAULA FERREIRA", "BRUNO CARVALHO", "CARLA MENDES", "DANIEL SOUZA", "EDUARDO LIMA", "FERNANDA ROCHA",
    "GUSTAVO ARAÚJO", "HELENA MARTINS", "IGOR BARBOSA", "JULIANA COSTA", "LUCAS PEREIRA", "MARIANA GOMES",
    "NELSON RIBEIRO", "OLÍVIA CASTRO", "PAULO ALMEIDA", "RENATA DIAS", "SÉRGIO MOREIRA", "TATIANA NUNES",
    "VINÍCIUS TEIXEIRA", "OFICINA DO ZÉ LTDA", "AUTO CENTER SÃO JORGE", "MECÂNICA IPIRANGA", "TRANSPORTES ÁGUIA",
    "LOCADORA BOA VIAGEM",
};
// Customers take codes 1 to this count; invoice() draws a random one from that range when no
// customer is given.
const int kClientesCount = int(sizeof(kClientes) / sizeof(kClientes[0]));
const char *const kFornecedores[] = {
    "GENERAL MOTORS DO BRASIL", "DISTRIBUIDORA AUTOPEÇAS SUL", "ROLAMENTOS PAULISTA", "FREIOS BRASIL S.A.",
    "ELÉTRICA AUTOMOTIVA NORTE", "LUBRIFICANTES CENTRAL",
};
const int kFornecedoresCount = int(sizeof(kFornecedores) / sizeof(kFornecedores[0]));
// Supplier codes start here, after the customer codes and below the dealerships' own customer
// codes.
const int kPrimeiroFornecedor = 100;

// Months (index from the first month of the history) that carry scripted events.
const int kMesQuantidades = 14;          // 03/2025: one item of each suspicious kind
const int kMesCorrecao = 16;             // 05/2025: the adjustments that clear them
const int kMesCusto = 17;                // 06/2025: next month's opening differs
const int kMesCasosLimite = 20;          // 09/2025: movements the checks must leave out
const int kMesesQuantidadeExtra[] = {2, 6, 10, 18, 22};
const int kMesesCustoExtra[] = {3, 8, 12, 21};
// The first 60 codes of each dealership's shuffled catalogue are kept out of random trade for the
// scripted events, which use indexes 0 to 4, 10 to 12, 20 to 24, 30 to 33 and 40 to 46.
const int kReservados = 60;
// The code lies outside the catalogue, so item() must not be called with it. exitLine prices it at
// a fixed 5000 cents instead, and listMonth filters it out by range.
const int kItemOrfao = 900001;           // in the dealership's stock, missing from the catalogue

// Linear lookup in kTipos. An unknown code throws, so a mistyped transaction code stops the run
// instead of being booked with no rules.
const TipoTransacao &tipoDe(const QString &codigo)
{
    for (const TipoTransacao &t : kTipos)
        if (codigo == QLatin1String(t.codigo))
            return t;
    throw failure(QStringLiteral("Tipo de transação desconhecido: %1").arg(codigo));
}

// These are the check names written into planted and listed rows; listMonth matches rows to plants
// by this text.
const char kQuantidades[] = "Quantidades";
const char kCusto[] = "Custo";

} // namespace

// Creates an empty database at path by writing one script and running it through isql. The script
// is CREATE DATABASE followed by every *.sql file of schemaDir in name order, each closed by
// COMMIT. Throws if there is no schema file, a file cannot be read or isql fails.
void createDatabase(const QString &path, const QString &schemaDir, const QString &isql)
{
    QDir dir(schemaDir);
    const QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        throw failure(QStringLiteral("Nenhum arquivo de esquema em %1").arg(schemaDir));
    // SET BAIL ON stops the script at the first failing statement, so later schema files never run
    // against a half-built schema.
    QByteArray script = "SET BAIL ON;\nSET SQL DIALECT 3;\nCREATE DATABASE " + sqlQuote(path).toUtf8()
                        + " USER 'SYSDBA' PASSWORD 'masterkey' PAGE_SIZE 16384 DEFAULT CHARACTER SET WIN1252;\n";
    for (const QString &n : names) {
        QFile f(dir.filePath(n));
        if (!f.open(QIODevice::ReadOnly))
            throw failure(QStringLiteral("Não foi possível ler %1").arg(f.fileName()));
        script += f.readAll() + "\nCOMMIT;\n";
    }
    // The script is written next to the database file and removed once isql ends, whether it
    // succeeded or not.
    const QString scriptName = path + QStringLiteral(".sql");
    {
        // Scoped so the file is flushed and closed before isql reads it.
        QFile out(scriptName);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(script) != script.size())
            throw failure(QStringLiteral("Não foi possível gravar %1").arg(scriptName));
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(isql, {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                   QStringLiteral("-i"), scriptName});
    // Waits up to 30 seconds for isql to start and five minutes for it to finish; a timeout counts
    // as a failure.
    const bool ok = p.waitForStarted(30000) && p.waitForFinished(300000);
    const QString out = QString::fromUtf8(p.readAll());
    QFile::remove(scriptName);
    // A zero exit code is not enough: the database file must also exist. The error text is isql's
    // merged output, or the process error when isql printed nothing.
    if (!ok || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !QFileInfo::exists(path))
        throw failure(QStringLiteral("Falha ao criar o banco com %1: %2").arg(isql, out.isEmpty() ? p.errorString() : out));
}

// The random engine is seeded from options.seed, so the same options yield the same database. Any
// rnd() call added, removed or moved changes every value drawn after it.
Generator::Generator(QSqlDatabase db, const Options &options)
    : m_db(std::move(db)), m_opt(options), m_rng(options.seed)
{
}

// Both bounds are inclusive, so rnd(0, 9) >= 3 holds for 7 of the 10 values.
int Generator::rnd(int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(m_rng);
}

// Month m counts from firstMonth(). The day is drawn over the month's real length, so a 28-day
// month gives offsets 0 to 27.
QDate Generator::randomDay(int m)
{
    const QDate first = firstMonth().addMonths(m);
    return first.addDays(rnd(0, first.daysInMonth() - 1));
}

// Runs one-off statements. The failing SQL is appended to the error so that a broken insert can be
// found.
void Generator::exec(const QString &sql)
{
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        throw failure(q.lastError().text() + QStringLiteral("\n-- em: ") + sql);
}

// Runs a bound statement and counts one row for its table in m_counts.
void Generator::execPrepared(QSqlQuery &q, const char *table)
{
    if (!q.exec())
        throw failure(QStringLiteral("%1: %2").arg(QLatin1String(table), q.lastError().text()));
    ++m_counts[QLatin1String(table)];
}

// Items are stored per company in code order from 1, so code 1 is index 0; at() throws for a code
// outside the catalogue.
const Generator::Item &Generator::item(const Dealer &d, int code) const
{
    return m_items.at(d.empresa).at(static_cast<size_t>(code - 1));
}

// Records a discrepancy that a check must list for month m of this dealership. listMonth throws
// when a planted row is not listed, and uses the planted description instead of the recorded
// causes.
void Generator::plant(const Dealer &d, int m, const char *verificacao, int code, const QString &descricao)
{
    const QDate month = firstMonth().addMonths(m);
    Planted p;
    p.empresa = d.empresa;
    p.revenda = d.revenda;
    p.ano = month.year();
    p.mes = month.month();
    p.verificacao = QLatin1String(verificacao);
    p.itemEstoque = code;
    p.itemPublico = item(d, code).pub;
    p.descricao = descricao;
    m_planted.push_back(p);
}

// Generates the whole history inside one transaction. The three prepared inserts live on this
// stack frame, and invoice() and writeOpenings() reach them through member pointers; that is why
// those pointers are cleared before the function returns.
void Generator::run()
{
    if (!m_db.transaction())
        throw failure(m_db.lastError().text());
    QSqlQuery insCapa(m_db), insItem(m_db), insInicial(m_db);
    insCapa.prepare(QStringLiteral(
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, FATOPERACAO, FATOPERACAO_ORIGINAL, STATUS, DTA_ENTRADA_SAIDA, DTA_DOCUMENTO, DTA_PROCESSAMENTO, "
        "DTA_CANCELAMENTO_NOTA, CLIENTE, TOT_MERCADORIA, TOT_NOTA_FISCAL, TOT_CUSTO_MEDIO, USUARIO) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    insItem.prepare(QStringLiteral(
        "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_CUSTO_MEDIO, VAL_TOTAL_NOTA_ITEM, CALCULADO, DTA_MOVIMENTO) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    insInicial.prepare(QStringLiteral(
        "insert into PEC_ESTOQUEINICIAL (EMPRESA, REVENDA, ITEM_ESTOQUE, ANO, MES, QTD_CONTABIL, VAL_ESTOQUE) "
        "values (?, ?, ?, ?, ?, ?, ?)"));
    m_insCapa = &insCapa;
    m_insItem = &insItem;
    m_insInicial = &insInicial;

    writeMasterData();
    writeItems();
    setUpDealers();
    // Order matters for each month and dealership. closingAdjustments alters the stock that
    // writeOpenings then lists as the closing of month m - 1 and stores as the opening of m; only
    // after that does the month's trade run. Transfers come after every dealership has simulated
    // the month, because they move stock between two of them.
    for (int m = 0; m < months(); ++m) {
        for (Dealer &d : m_dealers) {
            closingAdjustments(d, m);
            writeOpenings(d, m);
            simulateMonth(d, m);
            scriptedEvents(d, m);
        }
        transfers(m);
    }
    // One more closing after the last month, so the final month is listed as well and gets its
    // opening rows.
    for (Dealer &d : m_dealers) {
        closingAdjustments(d, months());
        writeOpenings(d, months());
    }
    finish();

    m_insCapa = m_insItem = m_insInicial = nullptr;
    if (!m_db.commit())
        throw failure(m_db.lastError().text());

    // The indexes were created on empty tables; recompute their selectivity so
    // the optimizer plans the check's joins on the real volumes.
    QStringList indexes;
    {
        QSqlQuery q(m_db);
        // The user index names are read into a list first; the SET STATISTICS statements run only
        // after this reading query has gone out of scope.
        if (!q.exec(QStringLiteral("select trim(RDB$INDEX_NAME) from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0")))
            throw failure(q.lastError().text());
        while (q.next())
            indexes << q.value(0).toString();
    }
    for (const QString &index : indexes)
        exec(QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(index));
}

// Writes the fixed rows: two companies, three dealerships (which also become m_dealers, in this
// order), two users, the parameters of each dealership, the transaction types of kTipos, the
// customers, the suppliers, and twelve part groups per company.
void Generator::writeMasterData()
{
    exec(QStringLiteral("insert into GER_DBVERSAO (VERSAO) values ('2025.12.01')"));
    exec(QStringLiteral("insert into GER_EMPRESA (EMPRESA, EMPRESA_MASTER) values (1, 'S')"));
    exec(QStringLiteral("insert into GER_EMPRESA (EMPRESA, EMPRESA_MASTER) values (2, 'N')"));
    struct Rev {
        int empresa, revenda, cliente;
        const char *fantasia, *razao, *cnpj, *uf;
    };
    const Rev revs[] = {
        {1, 1, 901, "Meridan Veículos Centro", "Meridan Veículos Ltda", "12345678000195", "SP"},
        {1, 2, 902, "Meridan Veículos Zona Sul", "Meridan Veículos Ltda", "12345678000276", "SP"},
        {2, 1, 903, "Pinheiral Automóveis", "Pinheiral Comércio de Automóveis S.A.", "98765432000110", "MG"},
    };
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, RAZAO_SOCIAL, CNPJ, UF, "
                             "MARCA, TIPO_MARCA, CLIENTE) values (?, ?, ?, ?, ?, ?, 'GM', 'A', ?)"));
    for (const Rev &r : revs) {
        q.bindValue(0, r.empresa);
        q.bindValue(1, r.revenda);
        q.bindValue(2, QString::fromUtf8(r.fantasia));
        q.bindValue(3, QString::fromUtf8(r.razao));
        q.bindValue(4, QString::fromLatin1(r.cnpj));
        q.bindValue(5, QString::fromLatin1(r.uf));
        q.bindValue(6, r.cliente);
        execPrepared(q, "GER_REVENDA");
        Dealer d;
        d.empresa = r.empresa;
        d.revenda = r.revenda;
        d.cliente = r.cliente;
        d.nome = QString::fromUtf8(r.fantasia);
        m_dealers.push_back(d);
    }

    exec(QStringLiteral("insert into GER_USUARIO (USUARIO, NOME, LOGIN, ATIVO, STATUS, BLOQUEADO) "
                        "values (0, 'ADMINISTRADOR', 'ADMIN', 'S', 'G', 'N')"));
    exec(QStringLiteral("insert into GER_USUARIO (USUARIO, NOME, LOGIN, ATIVO, STATUS, BLOQUEADO) "
                        "values (1, 'ESTOQUISTA', 'ESTOQUE', 'S', 'U', 'N')"));
    for (int funcao : {339, 340})
        exec(QStringLiteral("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (0, %1)").arg(funcao));

    for (const Dealer &d : m_dealers)
        exec(QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, PRECO_PUBLICO_ATUAL, PRECO_A_VISTA) "
                            "values (%1, %2, 1, 2)")
                 .arg(QString::number(d.empresa), QString::number(d.revenda)));

    QSqlQuery tt(m_db);
    tt.prepare(QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO, "
                              "SUBTIPO_TRANSACAO, ATUALIZA_DEMANDA) values (?, ?, ?, ?, ?)"));
    for (const TipoTransacao &t : kTipos) {
        tt.bindValue(0, QString::fromLatin1(t.codigo));
        tt.bindValue(1, QString::fromUtf8(t.descricao));
        tt.bindValue(2, QString(QLatin1Char(t.tipo)));
        tt.bindValue(3, QString(QLatin1Char(t.subtipo)));
        // Only the normal subtype ('N') is marked to update demand.
        tt.bindValue(4, QString(QLatin1Char(t.subtipo == 'N' ? 'S' : 'N')));
        execPrepared(tt, "FAT_TIPO_TRANSACAO");
    }

    QSqlQuery cli(m_db);
    cli.prepare(QStringLiteral("insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (?, ?, ?)"));
    auto addCliente = [&](int code, const QString &nome, const char *fisjur) {
        cli.bindValue(0, code);
        cli.bindValue(1, nome);
        cli.bindValue(2, QString::fromLatin1(fisjur));
        execPrepared(cli, "FAT_CLIENTE");
    };
    // The first 19 names are people (F) and the last five are firms (J).
    for (int i = 0; i < kClientesCount; ++i)
        addCliente(i + 1, QString::fromUtf8(kClientes[i]), i < 19 ? "F" : "J");
    for (int i = 0; i < kFornecedoresCount; ++i)
        addCliente(kPrimeiroFornecedor + i, QString::fromUtf8(kFornecedores[i]), "J");
    // Each dealership is also a customer under its own code, so transfers and inventory
    // adjustments can name it as the counterpart.
    for (const Dealer &d : m_dealers)
        addCliente(d.cliente, d.nome, "J");

    for (int empresa : {1, 2})
        for (int g = 1; g <= 12; ++g)
            exec(QStringLiteral("insert into PEC_GRUPO (EMPRESA, GRUPO, MARCA, GRUPO_DA_MONTADORA) values (%1, %2, 'GM', '%3')")
                     .arg(QString::number(empresa), QString::number(g),
                          QStringLiteral("G%1").arg(g, 2, 10, QLatin1Char('0'))));
}

// Writes each company's catalogue of itemsPerCompany items, with codes 1 to itemsPerCompany, and
// keeps them in m_items for the later costs and prices.
void Generator::writeItems()
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE, GRUPO, MARCA, "
        "UNIDADE_MEDIDA, PRECO_PUBLICO_ATUAL, SITUACAO, DTA_DO_CADASTRO) values (?, ?, ?, ?, ?, 'GM', ?, ?, 'A', ?)"));
    const int nPecas = int(sizeof(kPecas) / sizeof(kPecas[0]));
    const int nModelos = int(sizeof(kModelos) / sizeof(kModelos[0]));
    const int nUnidades = int(sizeof(kUnidades) / sizeof(kUnidades[0]));
    for (int empresa : {1, 2}) {
        std::vector<Item> &items = m_items[empresa];
        items.reserve(static_cast<size_t>(m_opt.itemsPerCompany));
        for (int code = 1; code <= m_opt.itemsPerCompany; ++code) {
            Item it;
            // 7919 shares no factor with 10^7, so code × 7919 mod 10^7 differs for every code
            // below 10^7. For example, code 2 gives 15838, which makes the public code 520015838
            // in company 1.
            it.code = code;
            // A scrambled but unique manufacturer code per company.
            it.pub = (empresa == 1 ? QStringLiteral("52") : QStringLiteral("94"))
                     + QString::number((static_cast<qint64>(code) * 7919) % 10000000).rightJustified(7, u'0');
            const int peca = rnd(0, nPecas - 1);
            it.desc = QString::fromUtf8(kPecas[peca]) + QLatin1Char(' ') + QLatin1String(kModelos[rnd(0, nModelos - 1)]);
            // The group follows the part name, so every kind of part lands in one of the 12 groups
            // that writeMasterData creates.
            it.grupo = peca % 12 + 1;
            // Costs are in cents, 5 to 600 reais. The price is 40 to 90 percent above cost, with
            // integer division: cost 1000 at 150 gives 1500.
            it.baseCost = rnd(500, 60000);
            it.price = it.baseCost * rnd(140, 190) / 100;
            items.push_back(it);
            q.bindValue(0, empresa);
            q.bindValue(1, code);
            q.bindValue(2, it.pub);
            q.bindValue(3, it.desc);
            q.bindValue(4, it.grupo);
            q.bindValue(5, QLatin1String(kUnidades[rnd(0, nUnidades - 1)]));
            q.bindValue(6, money(it.price));
            q.bindValue(7, QDate(2019, 1, 2).addDays(rnd(0, 1500)));
            execPrepared(q, "PEC_ITEM_ESTOQUE");
        }
    }
}

// Gives each dealership its own shuffled split of the catalogue: 60 reserved items for the
// scripted events, then up to activeItems items for random trade; the remaining items never move.
// At least 50 active items must be left, so itemsPerCompany must be at least 110.
void Generator::setUpDealers()
{
    for (Dealer &d : m_dealers) {
        std::vector<int> codes(static_cast<size_t>(m_opt.itemsPerCompany));
        for (int i = 0; i < m_opt.itemsPerCompany; ++i)
            codes[static_cast<size_t>(i)] = i + 1;
        std::shuffle(codes.begin(), codes.end(), m_rng);
        const int active = std::min(m_opt.activeItems, m_opt.itemsPerCompany - kReservados);
        if (active < 50)
            throw failure(QStringLiteral("Catálogo pequeno demais para a demonstração"));
        d.reserved.assign(codes.begin(), codes.begin() + kReservados);
        d.active.assign(codes.begin() + kReservados, codes.begin() + kReservados + active);
        for (int code : d.active) {
            const Item &it = item(d, code);
            Stock s;
            // Seven in ten active items start with 1 to 12 units, valued within 5 percent of base
            // cost; the others start at zero and are bought once purchases find them low.
            if (rnd(0, 9) >= 3) {
                s.q = rnd(1, 12);
                s.v = s.q * it.baseCost * rnd(95, 105) / 100;
            }
            d.stock[code] = s;
        }
        // Scripted items start with five units at their base cost; the kind
        // "quantity without value" starts from an empty position.
        for (int i = 0; i < kReservados; ++i) {
            const int code = d.reserved[static_cast<size_t>(i)];
            // The unit is at least 2000 cents so that kind 3's s.v - 2500 stays positive: five
            // units at 2000 make 10000.
            const qint64 unit = std::max<qint64>(item(d, code).baseCost, 2000);
            Stock s;
            // Indexes 2 and 22 are the quantity-without-value items of anomaly kind 2, which
            // returns two units at zero cost. Starting from zero makes their position exactly 2
            // units with 0 value.
            const bool startsEmpty = (i == 2) || (i >= 20 && i < 25 && (i - 20) % 5 == 2);
            if (!startsEmpty) {
                s.q = 5;
                s.v = 5 * unit;
            }
            d.stock[code] = s;
        }
        // The orphan starts at -5 units and -1000 reais and only moves down, through the sales in
        // scriptedEvents.
        d.stock[kItemOrfao] = Stock{-5, -100000};
    }
}

// Gives the average cost in cents of qty units. It is zero for an empty or negative position,
// exact integer arithmetic when qty covers the whole position, and rounded otherwise. For example,
// 3 units worth 1000 give 333 for one unit and 1000 for three.
qint64 Generator::avgCost(const Stock &s, qint64 qty) const
{
    if (s.q <= 0)
        return 0;
    if (qty >= s.q)
        return s.v * qty / s.q;
    return static_cast<qint64>(std::llround(static_cast<double>(s.v) * static_cast<double>(qty) / static_cast<double>(s.q)));
}

// Builds an exit line at the item's sale price. When the line takes the whole position, its cost
// is the whole value, so rounding leaves no cents behind. Reading d.stock[code] creates a zero
// position for a code that had none.
Generator::Line Generator::exitLine(Dealer &d, int code, qint64 quantity)
{
    const Stock &s = d.stock[code];
    Line l;
    l.item = code;
    l.qty = quantity;
    l.cost = (quantity == s.q) ? s.v : avgCost(s, quantity);
    // The orphan has no catalogue entry, so it takes a fixed price of 5000 cents instead of going
    // through item().
    l.total = quantity * (code == kItemOrfao ? 5000 : item(d, code).price);
    return l;
}

// Moves the stock by the line (sign +1 in, -1 out) and queues the posting. The invoice that
// follows must book an identical line with the same sign, or listMonth throws.
void Generator::post(Dealer &d, const Line &l, int sign)
{
    Stock &s = d.stock[l.item];
    s.q += sign * l.qty;
    s.v += sign * l.cost;
    d.posted.emplace_back(l, sign);
}

// Books the lines of an invoice as each check's statement counts them:
// uncancelled, not calculated, and
// - quantity check: neither parts of others ('P') nor simple remittances
//   ('S'), nor any invoice whose original operation is a simple remittance;
// - cost check: exits but 'P' and 'S'; entries only when they are returns
//   ('D') whose original operation exists and is no simple remittance.
// A line the cost check counts otherwise than the stock posting did (its
// post() just before) leaves its cause on the item.
void Generator::book(Dealer &d, int op, const QString &tipoTransacao, const std::vector<Line> &lines, int originalOp,
                     bool cancelled)
{
    const TipoTransacao &t = tipoDe(tipoTransacao);
    // Registering the subtype under the new op lets later invoices that cite it as original, such
    // as returns and sales of remitted goods, see whether it was a simple remittance.
    d.subtypeOfOp[op] = t.subtipo;
    const auto original = d.subtypeOfOp.find(originalOp);
    const bool existe = original != d.subtypeOfOp.end();
    // An original op that was never registered, such as 0, does not exist here. That keeps an
    // entry out of the cost check but does not exclude it from the quantity check.
    const bool deRemessa = existe && original->second == 'S';
    const bool proprio = t.subtipo != 'P' && t.subtipo != 'S';
    const bool contaQuantidade = proprio && !deRemessa;
    const bool contaCusto = t.tipo == 'E' ? (t.subtipo == 'D' && existe && !deRemessa) : proprio;
    const int sign = t.tipo == 'E' ? +1 : -1;
    for (const Line &l : lines) {
        bool lancada = false;
        // Consumes the first queued posting with the same sign, item, quantity and cost; lancada
        // tells whether this line really moved the stock.
        for (auto it = d.posted.begin(); it != d.posted.end(); ++it) {
            if (it->second == sign && it->first.item == l.item && it->first.qty == l.qty && it->first.cost == l.cost) {
                d.posted.erase(it);
                lancada = true;
                break;
            }
        }
        // Cancelled and calculated lines belong to neither check. Posting one would be a
        // simulation error, so it throws.
        if (cancelled || l.calculated) {
            if (lancada)
                throw failure(QStringLiteral("Linha cancelada ou calculada lançada no estoque: item %1").arg(l.item));
            continue;
        }
        if (contaQuantidade) {
            Stock &s = d.quantityMoves[l.item];
            s.q += sign * l.qty;
            s.v += sign * l.cost;
        }
        if (contaCusto) {
            Stock &s = d.costMoves[l.item];
            s.q += sign * l.qty;
            s.v += sign * l.cost;
        }
        // A cause is recorded only when the stock posting and the cost check disagree. For
        // example, a purchase (E01) is posted but not summed, and a sale citing a remittance is
        // subtracted but never posted.
        if (lancada == contaCusto)
            continue;
        const QString tipo = QStringLiteral("%1 (%2)").arg(QString::fromUtf8(t.descricao), tipoTransacao);
        QString causa;
        if (lancada)
            causa = tipo + (t.tipo == 'E' ? QStringLiteral(": entrada que a verificação de custo não soma")
                                          : QStringLiteral(": saída que a verificação de custo não subtrai"));
        else if (deRemessa)
            causa = tipo + QStringLiteral(" de mercadoria em simples remessa: saída que a verificação de custo "
                                          "subtrai sem ter saído do estoque");
        else
            causa = tipo + QStringLiteral(": movimento que a verificação de custo conta sem ter mexido no estoque");
        // Causes collect per item over the month in a set, so repeated purchases of one item give
        // a single cause; listMonth clears them.
        d.costCauses[l.item].insert(causa);
    }
}

// What the two checks of month m list for the dealership: at this point the
// stock is next month's opening balance, closing adjustments included.
void Generator::listMonth(Dealer &d, int m)
{
    // By now every posting must have been consumed by a booked line; a leftover means stock moved
    // without an invoice.
    if (!d.posted.empty())
        throw failure(
            QStringLiteral("Lançamento de estoque sem nota fiscal: item %1").arg(d.posted.front().first.item));
    const QDate month = firstMonth().addMonths(m);
    auto at = [](const std::map<int, Stock> &books, int code) {
        const auto it = books.find(code);
        return it == books.end() ? Stock{} : it->second;
    };
    // Items of the dealership's stock that are in the catalogue.
    std::set<int> codes;
    // Codes outside 1 to itemsPerCompany, such as the orphan, are left out.
    for (const std::map<int, Stock> *books : {&d.opening, &d.stock, &d.quantityMoves, &d.costMoves})
        for (const auto &[code, s] : *books)
            if (code >= 1 && code <= m_opt.itemsPerCompany)
                codes.insert(code);

    auto row = [&](const char *verificacao, int code, const Stock &s) {
        Listed r;
        r.empresa = d.empresa;
        r.revenda = d.revenda;
        r.ano = month.year();
        r.mes = month.month();
        r.verificacao = QLatin1String(verificacao);
        r.itemEstoque = code;
        r.itemPublico = item(d, code).pub;
        r.quantidade = s.q;
        r.valor = s.v;
        return r;
    };
    std::vector<Listed> quantidades, custo;
    for (int code : codes) {
        const Stock o = at(d.opening, code), prox = at(d.stock, code);
        const Stock qm = at(d.quantityMoves, code), cm = at(d.costMoves, code);
        // The quantity check is the opening plus the lines it counts. Kind 0, for instance, sells
        // 7 of 5 units with all the value, leaving -2 units and 0 value, which is listed because
        // the quantity is negative.
        const Stock q{o.q + qm.q, o.v + qm.v};
        if ((q.q > 0 && q.v <= 0) || (q.v > 0 && q.q <= 0) || q.v < 0 || q.q < 0)
            quantidades.push_back(row(kQuantidades, code, q));
        const Stock c{o.q + cm.q, o.v + cm.v};
        // The cost check compares the next opening with the opening plus the counted moves, and
        // the row holds the difference. A purchase of 10 units at 5000 cents moves the stock but
        // not the count, so on its own it gives 10 units and 5000.
        if (prox.q != c.q || prox.v != c.v)
            custo.push_back(row(kCusto, code, Stock{prox.q - c.q, prox.v - c.v}));
    }

    for (std::vector<Listed> *rows : {&quantidades, &custo}) {
        for (Listed &r : *rows) {
            QStringList motivos;
            for (const Planted &p : m_planted)
                if (p.empresa == d.empresa && p.revenda == d.revenda && p.ano == r.ano && p.mes == r.mes
                    && p.verificacao == r.verificacao && p.itemEstoque == r.itemEstoque)
                    motivos << p.descricao;
            // Planted rows take only their scripted descriptions; other cost rows take the causes
            // book() recorded. An unexplained row in either check stops the run.
            r.plantada = !motivos.isEmpty();
            if (!r.plantada && r.verificacao == QLatin1String(kCusto)) {
                const auto causas = d.costCauses.find(r.itemEstoque);
                if (causas != d.costCauses.end())
                    for (const QString &c : causas->second)
                        motivos << c;
            }
            if (motivos.isEmpty())
                throw failure(QStringLiteral("Divergência sem causa: %1.%2 %3 %4 item %5")
                                  .arg(QString::number(d.empresa), QString::number(d.revenda),
                                       month.toString(QStringLiteral("MM/yyyy")), r.verificacao,
                                       QString::number(r.itemEstoque)));
            r.descricao = motivos.join(QStringLiteral(" / "));
        }
        // Within each check, planted rows come first, then rows by item code.
        std::stable_sort(rows->begin(), rows->end(), [](const Listed &a, const Listed &b) {
            return a.plantada != b.plantada ? a.plantada : a.itemEstoque < b.itemEstoque;
        });
        m_listed.insert(m_listed.end(), rows->begin(), rows->end());
    }
    // The reverse test: a planted discrepancy that the checks would not list also stops the run.
    for (const Planted &p : m_planted) {
        if (p.empresa != d.empresa || p.revenda != d.revenda || p.ano != month.year() || p.mes != month.month())
            continue;
        const std::vector<Listed> &rows = p.verificacao == QLatin1String(kCusto) ? custo : quantidades;
        if (std::none_of(rows.begin(), rows.end(), [&](const Listed &r) { return r.itemEstoque == p.itemEstoque; }))
            throw failure(QStringLiteral("Divergência plantada que a verificação não lista: %1.%2 %3 %4 item %5")
                              .arg(QString::number(d.empresa), QString::number(d.revenda),
                                   month.toString(QStringLiteral("MM/yyyy")), p.verificacao,
                                   QString::number(p.itemEstoque)));
    }
    // Causes are per month; clearing them keeps this month's causes from explaining next month's
    // rows.
    d.costCauses.clear();
}

// The note's key, the first six columns of the header and of each item:
// company, dealership, number, series "1", transaction type, counter 1.
void Generator::bindNoteKey(QSqlQuery &q, const Dealer &d, int nota, const QString &tipoTransacao)
{
    // Series and counter are fixed, so within a dealership notes differ by number alone.
    q.bindValue(0, d.empresa);
    q.bindValue(1, d.revenda);
    q.bindValue(2, static_cast<double>(nota));
    q.bindValue(3, QStringLiteral("1"));
    q.bindValue(4, tipoTransacao);
    q.bindValue(5, 1);
}

// Writes one note with its items and returns its new op, so later notes can cite it as original.
// book() runs first, so a line mismatch throws before anything is written.
int Generator::invoice(Dealer &d, const QString &tipoTransacao, const QDate &date, const std::vector<Line> &lines,
                       int originalOp, bool cancelled, int cliente)
{
    const int op = d.nextOp++;
    const int nota = d.nextNota++;
    book(d, op, tipoTransacao, lines, originalOp, cancelled);
    // The note's total includes calculated lines, but its cost leaves them out, just as the stock
    // posting did.
    qint64 total = 0, custo = 0;
    for (const Line &l : lines) {
        total += l.total;
        if (!l.calculated)
            custo += l.cost;
    }
    QSqlQuery &c = *m_insCapa;
    bindNoteKey(c, d, nota, tipoTransacao);
    c.bindValue(6, op);
    c.bindValue(7, originalOp);
    c.bindValue(8, cancelled ? QStringLiteral("C") : QStringLiteral("F"));
    c.bindValue(9, QDateTime(date, QTime(0, 0)));
    c.bindValue(10, date);
    c.bindValue(11, date);
    // A cancelled note gets a cancellation date one day after its own; others get a null date.
    c.bindValue(12, cancelled ? QVariant(date.addDays(1)) : QVariant(QMetaType(QMetaType::QDate)));
    // Zero picks a random customer from 1 to kClientesCount.
    c.bindValue(13, cliente != 0 ? cliente : rnd(1, kClientesCount));
    c.bindValue(14, money(total));
    c.bindValue(15, money(total));
    c.bindValue(16, money(custo));
    c.bindValue(17, 1);
    execPrepared(c, "FAT_MOVIMENTO_CAPA");

    QSqlQuery &i = *m_insItem;
    int ordem = 0;
    for (const Line &l : lines) {
        bindNoteKey(i, d, nota, tipoTransacao);
        i.bindValue(6, ++ordem);
        i.bindValue(7, l.item);
        i.bindValue(8, qty(l.qty));
        i.bindValue(9, money(l.cost));
        i.bindValue(10, money(l.total));
        i.bindValue(11, l.calculated ? QStringLiteral("T") : QStringLiteral("F"));
        i.bindValue(12, date);
        execPrepared(i, "FAT_MOVIMENTO_ITEM");
    }
    return op;
}

// Month m - 1 is listed before d.opening is overwritten, because the check needs the old opening
// and the new stock together. Positions with zero quantity and value write no opening row, and
// listMonth reads a missing one as zero as well.
void Generator::writeOpenings(Dealer &d, int m)
{
    if (m > 0)
        listMonth(d, m - 1);
    d.opening = d.stock;
    d.quantityMoves.clear();
    d.costMoves.clear();
    const QDate month = firstMonth().addMonths(m);
    QSqlQuery &q = *m_insInicial;
    for (const auto &[code, s] : d.stock) {
        if (s.q == 0 && s.v == 0)
            continue;
        q.bindValue(0, d.empresa);
        q.bindValue(1, d.revenda);
        q.bindValue(2, code);
        q.bindValue(3, month.year());
        q.bindValue(4, month.month());
        q.bindValue(5, qty(s.q));
        q.bindValue(6, money(s.v));
        execPrepared(q, "PEC_ESTOQUEINICIAL");
    }
}

// The opening balance of month m differs from the closing of month m - 1 for a
// few scripted items: a count or a revaluation booked outside the invoices.
void Generator::closingAdjustments(Dealer &d, int m)
{
    // Changes a scripted item's stock between closing and opening. Variant 0 adds a unit, 1 adds
    // 1234 cents, and 2 removes two units at average cost (five units at 3000 lose 6000). The
    // change shows in the cost check of month m - 1, which is where it is planted.
    auto differ = [&](int index, int variant) {
        const int code = reservedItem(d, index);
        Stock &s = d.stock[code];
        QString why;
        switch (variant) {
        case 0:
            s.q += 1;
            why = QStringLiteral("saldo inicial do mês seguinte com uma unidade a mais");
            break;
        case 1:
            s.v += 1234;
            why = QStringLiteral("saldo inicial do mês seguinte com R$ 12,34 a mais");
            break;
        default: {
            const qint64 c = avgCost(s, 2);
            s.q -= 2;
            s.v -= c;
            why = QStringLiteral("saldo inicial do mês seguinte com duas unidades (e seu custo) a menos");
        }
        }
        plant(d, m - 1, "Custo", code, why);
    };
    // Items 10 to 12 get one variant each; the extra months use items 30 to 33 with variants 0, 1,
    // 2 and 0. Every such m is at least 1, so m - 1 is a real month.
    if (m == kMesCusto + 1) {
        differ(10, 0);
        differ(11, 1);
        differ(12, 2);
    }
    for (int i = 0; i < int(sizeof(kMesesCustoExtra) / sizeof(int)); ++i)
        if (m == kMesesCustoExtra[i] + 1)
            differ(30 + i, i % 3);
}

// Runs one month of random trade on a dealership's active items. Each block posts every stock
// movement before invoicing it. Movements that must not touch the stock (cancelled, calculated,
// third-party and remittance lines) are invoiced without a posting.
void Generator::simulateMonth(Dealer &d, int m)
{
    // Last month's sales and purchases become the pool for this month's returns, and the current
    // lists start empty.
    d.salesPrev.swap(d.salesCur);
    d.salesCur.clear();
    d.purchasesPrev.swap(d.purchasesCur);
    d.purchasesCur.clear();
    const int nActive = int(d.active.size());
    auto randomActive = [&]() { return d.active[static_cast<size_t>(rnd(0, nActive - 1))]; };
    // Makes up to 30 random draws for an active item with at least minQty units. A result of 0
    // means none was found, and the caller skips its movement.
    auto withStock = [&](qint64 minQty) {
        for (int tries = 0; tries < 30; ++tries) {
            const int code = randomActive();
            if (d.stock[code].q >= minQty)
                return code;
        }
        return 0;
    };

    // Warranty parts sent last month come back.
    if (!d.warrantyOut.empty()) {
        // The same lines come back as an entry, returning the parts at the cost they left with.
        for (const Line &l : d.warrantyOut)
            post(d, l, +1);
        invoice(d, QStringLiteral("E07"), randomDay(m), d.warrantyOut, 0, false, kPrimeiroFornecedor);
        d.warrantyOut.clear();
    }

    // Purchases replenish the items that are running out.
    std::vector<int> low;
    // Items with 2 units or fewer are bought, at most 100 a month. Random draws top the list up to
    // 10, and sorting with unique drops duplicates, so fewer than 10 may remain.
    for (int code : d.active)
        if (d.stock[code].q <= 2)
            low.push_back(code);
    std::shuffle(low.begin(), low.end(), m_rng);
    if (low.size() > 100)
        low.resize(100);
    while (low.size() < 10)
        low.push_back(randomActive());
    std::sort(low.begin(), low.end());
    low.erase(std::unique(low.begin(), low.end()), low.end());
    // Purchases are split into notes of up to 20 lines.
    for (size_t start = 0; start < low.size(); start += 20) {
        std::vector<Line> lines;
        for (size_t k = start; k < std::min(low.size(), start + 20); ++k) {
            const Item &it = item(d, low[k]);
            Line l;
            l.item = low[k];
            l.qty = rnd(6, 24);
            // The unit cost is a whole number of cents, so cost / qty recovers it exactly for next
            // month's supplier return.
            l.cost = l.qty * (it.baseCost * rnd(95, 110) / 100);
            l.total = l.cost;
            lines.push_back(l);
        }
        for (const Line &l : lines)
            post(d, l, +1);
        const int op = invoice(d, QStringLiteral("E01"), randomDay(m), lines, 0, false,
                               kPrimeiroFornecedor + rnd(0, kFornecedoresCount - 1));
        for (const Line &l : lines)
            d.purchasesCur.push_back(SaleRef{op, l.item, l.cost / l.qty});
    }

    // Counter and workshop sales, a few with a calculated line that moves no stock.
    for (int n = 0; n < m_opt.salesPerMonth; ++n) {
        std::vector<Line> lines;
        std::set<int> used;
        const int nLines = rnd(1, 5);
        for (int k = 0; k < nLines; ++k) {
            const int code = withStock(1);
            if (code == 0 || !used.insert(code).second)
                continue;
            // A sale takes at most 3 units and never more than the stock, so random sales never
            // make a quantity negative.
            Line l = exitLine(d, code, rnd(1, int(std::min<qint64>(d.stock[code].q, 3))));
            post(d, l, -1);
            lines.push_back(l);
        }
        if (lines.empty())
            continue;
        // One sale in twenty gets a calculated line, which is invoiced but never posted.
        if (rnd(0, 19) == 0) {
            Line calc;
            calc.item = randomActive();
            calc.qty = 1;
            calc.cost = item(d, calc.item).baseCost;
            calc.total = item(d, calc.item).price;
            calc.calculated = true;
            lines.push_back(calc);
        }
        const int op = invoice(d, QStringLiteral("S01"), randomDay(m), lines);
        // Kept for anomaly kind 2, whose return must cite an existing sale.
        d.anySaleOp = op;
        for (const Line &l : lines)
            if (!l.calculated)
                d.salesCur.push_back(SaleRef{op, l.item, l.cost / l.qty});
    }

    // Cancelled sales: their items never left the stock.
    for (int n = 0; n < 3; ++n) {
        // Cancelled sales are not posted; book() would throw if they were.
        const int code = withStock(1);
        if (code != 0)
            invoice(d, QStringLiteral("S01"), randomDay(m), {exitLine(d, code, 1)}, 0, true);
    }

    // Customers return parts bought last month.
    for (int n = 0; n < 5 && !d.salesPrev.empty(); ++n) {
        const SaleRef &ref = d.salesPrev[static_cast<size_t>(rnd(0, int(d.salesPrev.size()) - 1))];
        Line l;
        l.item = ref.item;
        l.qty = 1;
        // The return brings the unit back at its recorded unit cost, which the integer division
        // has already truncated: 1001 cents over 2 units gives 500.
        l.cost = ref.unitCost;
        l.total = item(d, ref.item).price;
        post(d, l, +1);
        invoice(d, QStringLiteral("E02"), randomDay(m), {l}, ref.op);
    }

    // A part goes back to the supplier.
    for (int tries = 0; tries < 10 && !d.purchasesPrev.empty(); ++tries) {
        const SaleRef &ref = d.purchasesPrev[static_cast<size_t>(rnd(0, int(d.purchasesPrev.size()) - 1))];
        // The item needs at least 2 units so the stock stays positive after the return, and only
        // one return is made a month.
        if (d.stock[ref.item].q < 2)
            continue;
        Line l = exitLine(d, ref.item, 1);
        l.total = ref.unitCost;
        post(d, l, -1);
        invoice(d, QStringLiteral("S02"), randomDay(m), {l}, ref.op, false, kPrimeiroFornecedor);
        break;
    }

    // Inventory adjustments, one up and one down.
    {
        const int code = randomActive();
        const Stock &s = d.stock[code];
        Line l;
        l.item = code;
        l.qty = 1;
        // An empty position takes the base cost instead of an average.
        l.cost = s.q > 0 ? avgCost(s, 1) : item(d, code).baseCost;
        l.total = l.cost;
        post(d, l, +1);
        invoice(d, QStringLiteral("E04"), randomDay(m), {l}, 0, false, d.cliente);
    }
    if (const int code = withStock(1)) {
        Line l = exitLine(d, code, 1);
        l.total = l.cost;
        post(d, l, -1);
        invoice(d, QStringLiteral("S04"), randomDay(m), {l}, 0, false, d.cliente);
    }

    // A part sent to the manufacturer under warranty.
    if (const int code = withStock(1)) {
        Line l = exitLine(d, code, 1);
        post(d, l, -1);
        d.warrantyOut.push_back(l);
        invoice(d, QStringLiteral("S07"), randomDay(m), {l}, 0, false, kPrimeiroFornecedor);
    }

    // Movements that do not touch the dealership's own stock: parts of others
    // (no cost) and simple remittances, with a sale and a return that refer to
    // a remittance.
    {
        // Parts of others carry no cost and are never posted; the same line goes in and out.
        Line p;
        p.item = randomActive();
        p.qty = rnd(1, 5);
        p.total = p.qty * item(d, p.item).price;
        invoice(d, QStringLiteral("E05"), randomDay(m), {p});
        invoice(d, QStringLiteral("S05"), randomDay(m), {p});
    }
    {
        Line s;
        s.item = randomActive();
        s.qty = 2;
        s.cost = 2 * item(d, s.item).baseCost;
        s.total = 2 * item(d, s.item).price;
        invoice(d, QStringLiteral("E06"), randomDay(m), {s});
    }
    if (const int code = withStock(1)) {
        const Line l = exitLine(d, code, 1);
        // The sale of remitted goods cites the remittance as original, so the quantity check skips
        // it while the cost check subtracts it and records a cause. On odd months a return also
        // cites it, and both checks skip that return.
        const int remessa = invoice(d, QStringLiteral("S06"), randomDay(m), {l});
        invoice(d, QStringLiteral("S01"), randomDay(m), {l}, remessa);
        if (m % 2 == 1)
            invoice(d, QStringLiteral("E02"), randomDay(m), {l}, remessa);
    }
}

// Scripted events on the reserved items: discrepancies that the quantity check
// must find, their correction, and movements that both checks must ignore.
void Generator::scriptedEvents(Dealer &d, int m)
{
    const QDate month = firstMonth().addMonths(m);
    // Scripted notes fall mid-month: a 30-day month gives day 16.
    const QDate day = month.addDays(month.daysInMonth() / 2);

    // Drives a scripted item into one of five unsound positions with a single note, starting from
    // its usual 5 units at unit cost u. Kind 0 ends at -2 units and 0, kind 1 at 0 units and
    // -3500, kind 2 at 2 units and 0 (from an empty start), kind 3 at 0 units and 2500, and kind 4
    // at -3 units and -3u.
    auto anomaly = [&](int index, int kind) {
        const int code = reservedItem(d, index);
        const Stock s = d.stock[code];
        Line l;
        l.item = code;
        l.total = item(d, code).price;
        QString why;
        switch (kind) {
        case 0:  // more units sold than in stock, all the value gone: quantity negative
            l.qty = s.q + 2;
            l.cost = s.v;
            why = QStringLiteral("quantidade negativa (venda acima do estoque)");
            break;
        case 1:  // every unit sold at more than the stock value: value negative, quantity zero
            l.qty = s.q;
            l.cost = s.v + 3500;
            why = QStringLiteral("valor negativo com quantidade zero");
            break;
        case 2:  // units returned at no cost: quantity without value
            l.qty = 2;
            l.cost = 0;
            post(d, l, +1);
            // Kind 2 is an entry, a return citing the last regular sale, so it is booked and
            // planted here and returns early.
            invoice(d, QStringLiteral("E02"), day, {l}, d.anySaleOp);
            plant(d, m, "Quantidades", code, QStringLiteral("quantidade positiva com valor zero"));
            return;
        case 3:  // every unit sold below the stock value: value left without quantity
            l.qty = s.q;
            l.cost = s.v - 2500;
            why = QStringLiteral("valor positivo com quantidade zero");
            break;
        default:  // oversold at the average cost: both negative
            l.qty = s.q + 3;
            // Scales the average cost of all 5 units to 8 units: 5u × 8 / 5 = 8u, so both quantity
            // and value go below zero.
            l.cost = avgCost(s, s.q) * (s.q + 3) / std::max<qint64>(s.q, 1);
            why = QStringLiteral("quantidade e valor negativos");
        }
        // Replaces the single-unit price set above with the price of the whole quantity.
        l.total = l.qty * item(d, code).price;
        post(d, l, -1);
        invoice(d, QStringLiteral("S01"), day, {l});
        plant(d, m, "Quantidades", code, why);
    };
    // An inventory adjustment brings the item back to a sound position.
    auto fix = [&](int index) {
        const int code = reservedItem(d, index);
        const Stock s = d.stock[code];
        const qint64 unit = std::max<qint64>(item(d, code).baseCost, 2000);
        // The target is the same quantity at u per unit when positive, and an empty position
        // otherwise. Kind 4 at -3 and -3u needs 3 units and 3u in, an E04; kind 3 at 0 and 2500
        // needs 2500 out, an S04 with zero quantity.
        const Stock target = s.q > 0 ? Stock{s.q, s.q * unit} : Stock{0, 0};
        Line l;
        l.item = code;
        l.qty = target.q - s.q;
        l.cost = target.v - s.v;
        // An entry needs both parts to be non-negative; otherwise both are negated and the line
        // goes out.
        if (l.qty >= 0 && l.cost >= 0) {
            l.total = l.cost;
            post(d, l, +1);
            invoice(d, QStringLiteral("E04"), day, {l}, 0, false, d.cliente);
        } else {
            l.qty = -l.qty;
            l.cost = -l.cost;
            l.total = l.cost;
            post(d, l, -1);
            invoice(d, QStringLiteral("S04"), day, {l}, 0, false, d.cliente);
        }
    };

    // The main anomalies on items 0 to 4 are listed this month and, replanted below, the next
    // month as well; the correction comes the month after that.
    if (m == kMesQuantidades)
        for (int kind = 0; kind < 5; ++kind)
            anomaly(kind, kind);
    // Not corrected before the month after next: the next month's check finds them too.
    if (m == kMesQuantidades + 1)
        for (int kind = 0; kind < 5; ++kind)
            plant(d, m, "Quantidades", reservedItem(d, kind), QStringLiteral("continua do mês anterior"));
    if (m == kMesCorrecao)
        for (int kind = 0; kind < 5; ++kind)
            fix(kind);
    // The extra anomalies on items 20 to 24 are corrected the following month, so each one is
    // listed in a single month.
    for (int i = 0; i < 5; ++i) {
        if (m == kMesesQuantidadeExtra[i])
            anomaly(20 + i, i);
        if (m == kMesesQuantidadeExtra[i] + 1)
            fix(20 + i);
    }

    // Edge cases on items 40 to 46, none posted except the real line of item 46. None of them may
    // show in the quantity check, and only the sale of remitted goods shows in the cost check.
    if (m == kMesCasosLimite) {
        // A cancelled sale far beyond the stock.
        {
            // exitLine only supplies item and price here; quantity and cost are replaced so they
            // exceed the stock.
            Line l = exitLine(d, reservedItem(d, 40), 1);
            l.qty = 50;
            l.cost = 50 * item(d, l.item).baseCost;
            invoice(d, QStringLiteral("S01"), day, {l}, 0, true);
        }
        // A calculated line beside a real one.
        {
            const int real = reservedItem(d, 46);
            Line sold = exitLine(d, real, 1);
            post(d, sold, -1);
            Line calc = exitLine(d, reservedItem(d, 41), 1);
            calc.qty = 50;
            calc.cost = 50 * item(d, calc.item).baseCost;
            calc.calculated = true;
            invoice(d, QStringLiteral("S01"), day, {sold, calc});
        }
        // Parts of others and a simple remittance, both larger than the stock.
        {
            Line p = exitLine(d, reservedItem(d, 42), 1);
            p.qty = 40;
            p.cost = 0;
            invoice(d, QStringLiteral("S05"), day, {p});
        }
        Line rem = exitLine(d, reservedItem(d, 43), 1);
        rem.qty = 40;
        rem.cost = 40 * item(d, rem.item).baseCost;
        const int remessa = invoice(d, QStringLiteral("S06"), day, {rem});
        // A sale of remitted goods: the quantity check leaves it out, the cost
        // check counts the exit and so finds next month's opening 30 units higher.
        {
            Line s = exitLine(d, reservedItem(d, 44), 1);
            s.qty = 30;
            s.cost = 30 * item(d, s.item).baseCost;
            s.total = 30 * item(d, s.item).price;
            invoice(d, QStringLiteral("S01"), day, {s}, remessa);
            plant(d, m, "Custo", s.item, QStringLiteral("venda referente a simples remessa (saída que só a verificação de custo considera)"));
        }
        // A return that refers to the remittance: left out of both checks.
        {
            Line r = exitLine(d, reservedItem(d, 45), 1);
            r.qty = 3;
            r.cost = 3 * item(d, r.item).baseCost;
            invoice(d, QStringLiteral("E02"), day, {r}, remessa);
        }
    }

    // The stock row of an item that is missing from the catalogue moves too;
    // no check lists it.
    if (m % 6 == 0) {
        // The orphan is sold every sixth month, month 0 included, at 20000 cents a unit, so its
        // row keeps falling while both checks filter it out.
        Line l;
        l.item = kItemOrfao;
        l.qty = 1;
        l.cost = 20000;
        l.total = 5000;
        post(d, l, -1);
        invoice(d, QStringLiteral("S01"), day, {l});
    }
}

// Moves stock both ways between dealerships 1.1 and 1.2, which share company 1's catalogue, using
// only items active in both.
void Generator::transfers(int m)
{
    Dealer *a = nullptr, *b = nullptr;
    for (Dealer &d : m_dealers) {
        if (d.empresa == 1 && d.revenda == 1)
            a = &d;
        if (d.empresa == 1 && d.revenda == 2)
            b = &d;
    }
    // Without both dealerships, or with no common active item, there are no transfers that month.
    if (!a || !b)
        return;
    const std::set<int> inA(a->active.begin(), a->active.end());
    std::vector<int> common;
    for (int code : b->active)
        if (inA.count(code))
            common.push_back(code);
    if (common.empty())
        return;
    for (int dir = 0; dir < 2; ++dir) {
        Dealer &from = dir == 0 ? *a : *b;
        Dealer &to = dir == 0 ? *b : *a;
        for (int n = 0; n < 2; ++n) {
            std::vector<Line> lines;
            std::set<int> used;
            for (int tries = 0; tries < 30 && lines.size() < 3; ++tries) {
                const int code = common[static_cast<size_t>(rnd(0, int(common.size()) - 1))];
                // The source always keeps at least one unit: quantities go up to 3 but never
                // beyond its stock minus one.
                if (from.stock[code].q < 2 || !used.insert(code).second)
                    continue;
                Line l = exitLine(from, code, rnd(1, int(std::min<qint64>(from.stock[code].q - 1, 3))));
                l.total = l.cost;
                post(from, l, -1);
                lines.push_back(l);
            }
            if (lines.empty())
                continue;
            const QDate date = randomDay(m);
            // Both notes carry the same lines and date, and the destination takes the units at the
            // source's average cost. Each dealership books only its own side.
            invoice(from, QStringLiteral("S03"), date, lines, 0, false, to.cliente);
            for (const Line &l : lines)
                post(to, l, +1);
            invoice(to, QStringLiteral("E03"), date, lines, 0, false, from.cliente);
        }
    }
}

// Writes each dealership's final stock for every catalogue code and the orphan, zero rows
// included. The location comes from the code: zone A, street code % 20 + 1, shelf unit code % 7 +
// 1 and shelf A to E.
void Generator::finish()
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE, LOCACAO_ZONA, "
        "LOCACAO_RUA, LOCACAO_ESTANTE, LOCACAO_PRATELEIRA) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (Dealer &d : m_dealers) {
        std::vector<int> codes;
        for (int code = 1; code <= m_opt.itemsPerCompany; ++code)
            codes.push_back(code);
        codes.push_back(kItemOrfao);
        for (int code : codes) {
            const auto it = d.stock.find(code);
            const Stock s = it == d.stock.end() ? Stock{} : it->second;
            q.bindValue(0, d.empresa);
            q.bindValue(1, d.revenda);
            q.bindValue(2, code);
            q.bindValue(3, qty(s.q));
            q.bindValue(4, money(s.v));
            q.bindValue(5, QStringLiteral("A"));
            q.bindValue(6, code % 20 + 1);
            q.bindValue(7, code % 7 + 1);
            q.bindValue(8, QString(QLatin1Char(char('A' + code % 5))));
            execPrepared(q, "PEC_ITEM_REVENDA");
        }
    }
}

} // namespace demo
