/*
 * Builds the QSqlRecord of a Firebird query's result from the engine's own description of its
 * columns, and keeps per connection two catalogues read from the RDB$ system tables: the
 * precision, scale and NOT NULL of every column with decimals, and the column names of each table
 * asked about. RegistroDoResultado reads the decimal catalogue on its first need and lets
 * RegistroFirebird take a column's digits from it; when either step fails it returns the driver's
 * own record. Both catalogues live in one process-wide store keyed by the connection's address and
 * guarded by a mutex; EsqueceColunas makes them be read again and ApagaColunas drops them.
 * ComandoDeEstrutura recognises a structure-changing statement by its first word.
 */
#include "platform/data/ColunasFirebird.h"
#include "platform/data/DBErrors.h"
#include "platform/data/FirebirdCliente.h"
#include "platform/data/SqlExpr.h"

#include <QMutex>
#include <QSqlDriver>

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

#include <ibase.h>
#include <memory>
#include <vector>

namespace {

using Descreve = ISC_STATUS (*)(ISC_STATUS *, isc_stmt_handle *, unsigned short, XSQLDA *);

Descreve FuncaoDescreve()
{
    // Looked up once per process; a null function makes RegistroFirebird give up.
    static const Descreve f = FuncaoClienteFirebird<Descreve>("isc_dsql_describe");
    return f;
}

// The Qt type the driver gives a column of SQL type `tipo`.
QMetaType TipoQt(int tipo, bool comEscala)
{
    // The low bit only marks a nullable column, so it is cleared before the type is matched; an
    // integer with a scale is read as a double.
    switch (tipo & ~1) {
    case SQL_VARYING:
    case SQL_TEXT:
        return QMetaType(QMetaType::QString);
    case SQL_LONG:
    case SQL_SHORT:
        return QMetaType(comEscala ? QMetaType::Double : QMetaType::Int);
    case SQL_INT64:
        return QMetaType(comEscala ? QMetaType::Double : QMetaType::LongLong);
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return QMetaType(QMetaType::Double);
    case SQL_TIMESTAMP:
        return QMetaType(QMetaType::QDateTime);
    case SQL_TYPE_TIME:
        return QMetaType(QMetaType::QTime);
    case SQL_TYPE_DATE:
        return QMetaType(QMetaType::QDate);
    case SQL_ARRAY:
        return QMetaType(QMetaType::QVariantList);
    case SQL_BLOB:
        return QMetaType(QMetaType::QByteArray);
    case SQL_BOOLEAN:
        return QMetaType(QMetaType::Bool);
    default:
        return QMetaType();
    }
}

// The catalogue each connection read, by connection. Kept apart from the
// connection's own state; a connection lent to a worker thread is used there
// alone, but two connections may live on two threads.
struct TColunasPorConexao
{
    QMutex trava;
    QHash<const TSQLConnection *, std::shared_ptr<TColunasDecimais>> colunas;
    // The columns of each table asked for, by connection and table name.
    QHash<const TSQLConnection *, QHash<QString, QSet<QString>>> tabelas;
};

TColunasPorConexao &ColunasPorConexao()
{
    static auto *c = new TColunasPorConexao;  // outlives every connection
    return *c;
}

std::shared_ptr<TColunasDecimais> ColunasDa(const TSQLConnection &Conexao)
{
    TColunasPorConexao &c = ColunasPorConexao();
    QMutexLocker trava(&c.trava);
    // operator[] creates the slot on the first ask, so every connection that asks gets an object,
    // kept until ApagaColunas.
    std::shared_ptr<TColunasDecimais> &colunas = c.colunas[&Conexao];
    if (!colunas)
        colunas = std::make_shared<TColunasDecimais>();
    // The caller holds a shared pointer, so the object stays alive even if ApagaColunas removes it
    // meanwhile.
    return colunas;
}

QString Chave(const QString &Tabela, const QString &Coluna)
{
    // Table T and column C give the key "T.C".
    return Tabela + u'.' + Coluna;
}

} // namespace

void TColunasDecimais::Le(QSqlQuery &q)
{
    m_colunas.clear();
    while (q.next()) {
        TColunaDecimal c;
        c.Precisao = q.value(2).toInt();
        // The catalogue stores a scale as a negative number; the field precision wants the count
        // of decimals.
        c.Escala = qAbs(q.value(3).toInt());
        c.NaoNula = q.value(4).toBool();
        // Names in the RDB$ tables come padded with blanks, so they are trimmed before they form a
        // key.
        m_colunas.insert(Chave(q.value(0).toString().trimmed(), q.value(1).toString().trimmed()), c);
    }
    // Marked read even when no row came, so a database without decimal columns is not asked again.
    m_lidas = true;
}

const TColunaDecimal *TColunasDecimais::Procura(const QString &Tabela, const QString &Coluna) const
{
    const auto it = m_colunas.constFind(Chave(Tabela, Coluna));
    return it == m_colunas.constEnd() ? nullptr : &it.value();
}

void TColunasDecimais::Esquece()
{
    m_colunas.clear();
    m_lidas = false;
}

QString ComandoColunasDecimais()
{
    // Only domains with a negative scale, that is columns with decimals, are listed; Le reads the
    // five columns in this order.
    return QStringLiteral("select a.RDB$RELATION_NAME, a.RDB$FIELD_NAME, b.RDB$FIELD_PRECISION, b.RDB$FIELD_SCALE,"
                          " a.RDB$NULL_FLAG from RDB$RELATION_FIELDS a"
                          " join RDB$FIELDS b on b.RDB$FIELD_NAME = a.RDB$FIELD_SOURCE"
                          " where b.RDB$FIELD_SCALE < 0");
}

bool RegistroFirebird(const QSqlQuery &q, const TCatalogoDecimais &catalogo, QSqlRecord &registro)
{
    const Descreve descreve = FuncaoDescreve();
    const QSqlResult *resultado = q.result();
    if (!descreve || !resultado || !q.isActive())
        return false;
    const QVariant h = resultado->handle();
    // The handle must hold exactly an isc_stmt_handle for value() to give the statement.
    if (h.metaType() != QMetaType::fromType<isc_stmt_handle>())
        return false;
    isc_stmt_handle comando = h.value<isc_stmt_handle>();
    if (!comando)
        return false;

    // The description of up to `n` columns; again with room for all when
    // the statement has more.
    std::vector<char> memoria;
    XSQLDA *da = nullptr;
    // 32 columns are tried first; a statement with more reports its real count in sqld and is
    // described again with that much room.
    short n = 32;
    for (;;) {
        memoria.assign(XSQLDA_LENGTH(n), 0);
        da = reinterpret_cast<XSQLDA *>(memoria.data());
        da->version = SQLDA_VERSION1;
        da->sqln = n;
        ISC_STATUS status[20] = {};
        descreve(status, &comando, SQLDA_VERSION1, da);
        if (status[0] == 1 && status[1] != 0)
            return false;
        if (da->sqld <= da->sqln)
            break;
        n = da->sqld;
    }

    registro.clear();
    for (int i = 0; i < da->sqld; ++i) {
        const XSQLVAR &v = da->sqlvar[i];
        // relname is empty for a computed column, which then gets no catalogue look-up.
        const QString tabela = QString::fromLatin1(v.relname, v.relname_length);
        QSqlField f(QString::fromLatin1(v.aliasname, v.aliasname_length).simplified(),
                    TipoQt(v.sqltype, v.sqlscale < 0), tabela);
        f.setLength(v.sqllen);
        f.setPrecision(qAbs(v.sqlscale));
        // An odd sqltype means the column may be null.
        f.setRequiredStatus((v.sqltype & 1) == 0 ? QSqlField::Required : QSqlField::Optional);
        // A column with decimals takes the digits and NOT NULL of its
        // table's column; a computed one keeps its byte size.
        const TColunaDecimal *c = v.sqlscale < 0 && !tabela.isEmpty()
                                      ? catalogo(tabela, QString::fromLatin1(v.sqlname, v.sqlname_length))
                                      : nullptr;
        // For a NUMERIC(15,2) column the description gives length 8 (bytes) and precision 2; the
        // catalogue sets length 15, precision 2 and the column's NOT NULL.
        if (c) {
            f.setLength(c->Precisao);
            f.setPrecision(c->Escala);
            f.setRequiredStatus(c->NaoNula ? QSqlField::Required : QSqlField::Optional);
        }
        f.setSqlType(v.sqltype);
        registro.append(f);
    }
    return true;
}

bool ComandoDeEstrutura(const QString &sql)
{
    const QStringView texto(sql);
    qsizetype i = 0;
    const qsizetype n = texto.size();
    // Blanks and comments before the first word.
    for (;;) {
        while (i < n && texto.at(i).isSpace())
            ++i;
        if (texto.mid(i, 2) == u"--") {
            const qsizetype fim = texto.indexOf(u'\n', i);
            i = fim < 0 ? n : fim + 1;
        } else if (texto.mid(i, 2) == u"/*") {
            const qsizetype fim = texto.indexOf(u"*/", i + 2);
            i = fim < 0 ? n : fim + 2;
        } else {
            break;
        }
    }
    qsizetype fim = i;
    while (fim < n && texto.at(fim).isLetter())
        ++fim;
    const QStringView palavra = texto.mid(i, fim - i);
    for (const char *p : {"create", "alter", "drop", "recreate"})
        if (palavra.compare(QLatin1String(p), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QSqlRecord RegistroDoResultado(TSQLConnection &Conexao, const QSqlQuery &q)
{
    if (q.driver() && q.driver()->dbmsType() == QSqlDriver::Interbase) {
        const std::shared_ptr<TColunasDecimais> colunas = ColunasDa(Conexao);
        bool semCatalogo = false;
        const auto catalogo = [&](const QString &tabela, const QString &coluna) -> const TColunaDecimal * {
            // The catalogue is read only when a column with decimals from a table needs it, and
            // then once per connection until it is forgotten.
            if (!colunas->Lidas()) {
                const QString sql = ComandoColunasDecimais();
                Conexao.TraceCommand(sql, true);
                QSqlQuery c(Conexao.Database());
                c.setForwardOnly(true);
                if (!c.exec(sql)) {
                    // Lidas stays false, so the next result tries the read again; this result
                    // falls back to the driver's record.
                    semCatalogo = true;
                    return nullptr;
                }
                colunas->Le(c);
            }
            return colunas->Procura(tabela, coluna);
        };
        QSqlRecord r;
        // A record built while the catalogue could not be read is dropped, so no decimal column
        // goes without its table's digits.
        if (RegistroFirebird(q, catalogo, r) && !semCatalogo)
            return r;
    }
    return q.record();
}

namespace {

QSet<QString> LeColunasDaTabela(TSQLConnection &Conexao, const QString &Tabela)
{
    QSet<QString> nomes;
    const QSqlDatabase db = Conexao.Database();
    if (db.driver() && db.driver()->dbmsType() == QSqlDriver::Interbase) {
        // Single quotes in the name are doubled so the name stays one string literal.
        const QString sql = QStringLiteral("select RDB$FIELD_NAME from RDB$RELATION_FIELDS"
                                           " where RDB$RELATION_NAME = '")
                            + QString(Tabela).replace(u'\'', QStringLiteral("''"))
                            + QStringLiteral("'");
        Conexao.TraceCommand(sql, true);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // A failed read goes to DatabaseError with the driver's message, and nothing is cached.
        if (!q.exec(sql))
            DatabaseError(q.lastError().text());
        while (q.next())
            nomes.insert(q.value(0).toString().trimmed().toUpper());
        return nomes;
    }
    // Other drivers answer through QSqlDatabase::record.
    const QSqlRecord r = db.record(Tabela);
    for (int i = 0; i < r.count(); ++i)
        nomes.insert(r.fieldName(i).trimmed().toUpper());
    return nomes;
}

} // namespace

QSet<QString> ColunasDoCatalogo(TSQLConnection &Conexao, const QString &Tabela)
{
    // Names are kept trimmed and upper-case, as Firebird stores unquoted names.
    const QString nome = Tabela.trimmed().toUpper();
    TColunasPorConexao &c = ColunasPorConexao();
    {
        QMutexLocker trava(&c.trava);
        const auto porConexao = c.tabelas.constFind(&Conexao);
        if (porConexao != c.tabelas.constEnd()) {
            const auto it = porConexao->constFind(nome);
            if (it != porConexao->constEnd())
                return it.value();
        }
    }
    // The read runs with the mutex released, so a slow query holds up no other connection.
    QSet<QString> nomes = LeColunasDaTabela(Conexao, nome);
    QMutexLocker trava(&c.trava);
    // An empty set is cached too, so a missing table is asked for once per connection.
    c.tabelas[&Conexao].insert(nome, nomes);
    return nomes;
}

bool TabelaNoCatalogo(TSQLConnection &Conexao, const QString &Tabela)
{
    // A table the catalogue does not know, or one whose read found no columns, counts as absent.
    return !ColunasDoCatalogo(Conexao, Tabela).isEmpty();
}

bool ColunaNoCatalogo(TSQLConnection &Conexao, const QString &Tabela, const QString &Coluna)
{
    return ColunasDoCatalogo(Conexao, Tabela).contains(Coluna.trimmed().toUpper());
}

void EsqueceColunas(const TSQLConnection &Conexao)
{
    TColunasPorConexao &c = ColunasPorConexao();
    QMutexLocker trava(&c.trava);
    const auto it = c.colunas.constFind(&Conexao);
    // The decimal catalogue object stays, emptied and marked unread, so holders of it see the
    // change; the table names are dropped.
    if (it != c.colunas.constEnd())
        it.value()->Esquece();
    c.tabelas.remove(&Conexao);
}

void ApagaColunas(const TSQLConnection &Conexao)
{
    TColunasPorConexao &c = ColunasPorConexao();
    QMutexLocker trava(&c.trava);
    // Both entries go, so a later connection at the same address starts with nothing read.
    c.colunas.remove(&Conexao);
    c.tabelas.remove(&Conexao);
}
