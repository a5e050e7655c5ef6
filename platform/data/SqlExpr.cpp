// The connection and the SQL dataset over Qt SQL.
#include "platform/data/SqlExpr.h"
#include "platform/data/CacheComandos.h"
#include "platform/data/ColunasFirebird.h"
#include "platform/data/DialetoBanco.h"
#include "platform/data/FirebirdIsolamento.h"
#include "platform/data/FirebirdTempoConexao.h"
#include "platform/rtl/Windows1252.h"
#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlDriver>
#include <QStringConverter>
#include <QThread>
#include <cmath>

namespace {

QAtomicInt g_connectionCounter;

QString ErrorText(const QSqlError &e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    if (t.isEmpty())
        t = QStringLiteral("Database error");
    return t;
}

[[noreturn]] void RaiseSqlError(const QSqlError &e)
{
    throw EDatabaseError(ErrorText(e));
}

// Prepares `sql` with its ":Name" markers turned into positional ones and binds
// each marker to the parameter of that name. Without markers the text runs as
// it is (no preparing), so texts the engine cannot prepare still run.
bool ExecWithParams(QSqlQuery &q, const QString &sql, const TParams *params)
{
    const auto markers = FindSqlParamMarkers(sql);
    if (markers.isEmpty())
        return q.exec(sql);
    QString text;
    int last = 0;
    QVariantList values;
    for (const auto &m : markers) {
        text += sql.mid(last, m.Position - last);
        text += u'?';
        last = m.Position + m.Length;
        TParam *p = params ? params->FindParam(m.Name) : nullptr;
        if (!p || (p->DataType() == ftUnknown && !p->Value().isValid()))
            throw EDatabaseError(QStringLiteral("No value for parameter '%1'").arg(m.Name));
        values << p->BindValue();
    }
    text += sql.mid(last);
    if (!q.prepare(text))
        return false;
    for (const auto &v : values)
        q.addBindValue(v);
    return q.exec();
}

// What a connection keeps for its prepared shapes (CacheComandos.h): a
// child object, so that the connection's own layout stays as it is.
class TEstadoFormas : public QObject
{
public:
    explicit TEstadoFormas(TSQLConnection *c) : QObject(c)
    {
        setObjectName(Nome());
        Ligadas = qEnvironmentVariable("DMS_FORMAS_PREPARADAS") != QLatin1String("0");
    }
    static QString Nome() { return QStringLiteral("dms_formas_preparadas"); }

    TCacheComandos Cache;
    quint64 Transacao = 0;  // changes whenever a transaction begins or ends
    bool Ligadas = true;
};

TEstadoFormas *EstadoFormas(const TSQLConnection &c)
{
    for (QObject *o : c.children())
        if (o->objectName() == TEstadoFormas::Nome())
            return static_cast<TEstadoFormas *>(o);
    return nullptr;
}

TEstadoFormas &CriaEstadoFormas(TSQLConnection &c)
{
    TEstadoFormas *e = EstadoFormas(c);
    return e ? *e : *new TEstadoFormas(&c);
}

// A transaction began or ended: the shapes it prepared go.
void MudaTransacao(TSQLConnection &c)
{
    if (TEstadoFormas *e = EstadoFormas(c)) {
        ++e->Transacao;
        e->Cache.FimDaTransacao();
    }
}

// Runs `sql`, a statement without ":Name" markers, as its prepared shape
// where the connection keeps shapes, and answers the query that holds its
// result; null when nothing ran and it has to run as its text (no shape, a
// shape the engine would not prepare or describe, a value that would not
// reach the engine as its literal). A shape the engine refused when it ran
// raises the engine's error, as its text would have, and runs no more: not
// as its text, not prepared anew. What the refused run did outside the
// statement stays done (a trigger drew from a generator, which no rollback
// returns), so a second run is a different statement, one that may pass
// where the first was refused: a lock conflict that has cleared, the n-th
// write a trigger refuses becomes the (n+1)-th.
std::shared_ptr<QSqlQuery> ComoForma(TSQLConnection &c, const QString &sql)
{
    TCacheComandos *comandos = ComandosDaConexao(c);
    if (!comandos)
        return nullptr;
    std::shared_ptr<QSqlQuery> q;
    QSqlError erro;
    switch (comandos->Executa(c.Database(), sql, GeracaoTransacao(c), c.InTransaction(), q, erro)) {
    case TCacheComandos::TResultado::Executado:
        return q;
    case TCacheComandos::TResultado::Falhou:
        RaiseSqlError(erro);
    case TCacheComandos::TResultado::Literal:
        break;
    }
    return nullptr;
}

// Runs `sql` on `c` and answers the query that holds its result; raises the
// engine's error. A statement with ":Name" markers is prepared and bound
// (ExecWithParams); one written with literals runs as its shape
// (ComoForma), or as its text.
std::shared_ptr<QSqlQuery> RodaComando(TSQLConnection &c, const QString &sql, const TParams *params,
                                       bool apenasAvante)
{
    if (AlteraMetadados(sql))
        LiberaComandos(c);
    QSqlDatabase db = c.Database();
    if (FindSqlParamMarkers(sql).isEmpty())
        if (std::shared_ptr<QSqlQuery> forma = ComoForma(c, sql))
            return forma;
    auto q = std::make_shared<QSqlQuery>(db);
    q->setForwardOnly(apenasAvante);
    if (!ExecWithParams(*q, sql, params))
        RaiseSqlError(q->lastError());
    return q;
}

// Numeric columns with decimals: the precision and scale of the column.
struct NumericInfo
{
    bool numeric = false;
    int precision = 0;
    int scale = 0;
};

} // namespace

// ---------------------------------------------------------------------------
// TSQLConnection
// ---------------------------------------------------------------------------
TSQLConnection::TSQLConnection(QObject *owner) : QObject(owner)
{
    m_qtName = QStringLiteral("dms_sqlconnection_%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
}

TSQLConnection::~TSQLConnection()
{
    // The prepared shapes go before the Qt connection.
    delete EstadoFormas(*this);
    ApagaColunas(*this);
    if (!m_ownsQt)
        return;
    try {
        if (Connected())
            SetConnected(false);
    } catch (...) {
    }
    if (QSqlDatabase::contains(m_qtName))
        QSqlDatabase::removeDatabase(m_qtName);
}

QString TSQLConnection::ParamValue(const QString &name) const
{
    for (const QString &line : m_params) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        if (QStringView(line).left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

QString ConexaoODBCFreeTDS(const QString &Servidor, const QString &Banco)
{
    // An ODBC value between braces may hold ';', '=' and blanks; a '}' in
    // it is written twice. So no setting can end its attribute and add
    // another one (a second DRIVER, a different server).
    auto valor = [](QString v) { return u'{' + v.replace(u'}', QStringLiteral("}}")) + u'}'; };
    return QStringLiteral("DRIVER={FreeTDS};SERVER=") + valor(Servidor) + QStringLiteral(";DATABASE=")
           + valor(Banco) + u';';
}

QString TSQLConnection::QtDriver() const
{
    if (!m_qtDriver.isEmpty())
        return m_qtDriver;
    const QString d = m_driverName.toUpper();
    // dbExpress names its Firebird drivers "Firebird..." or after the kind's
    // setting text, INTERBASE.
    if (d.contains(QStringLiteral("FIREBIRD")) || d.contains(TextoTipoBanco(TTipoBanco::Firebird))
        || d.isEmpty())
        return QStringLiteral("QIBASE");
    return QStringLiteral("QODBC");
}

bool TSQLConnection::IsFirebird() const
{
    if (m_external)
        return Database().driverName() == QStringLiteral("QIBASE");
    return QtDriver() == QStringLiteral("QIBASE");
}

bool TSQLConnection::EnableBCD() const
{
    const QString v = ParamValue(QStringLiteral("EnableBCD")).trimmed();
    return v.isEmpty() || v.compare(QStringLiteral("False"), Qt::CaseInsensitive) != 0;
}

bool FormasPreparadas(const TSQLConnection &c)
{
    const TEstadoFormas *e = EstadoFormas(c);
    return e ? e->Ligadas : qEnvironmentVariable("DMS_FORMAS_PREPARADAS") != QLatin1String("0");
}

void SetFormasPreparadas(TSQLConnection &c, bool v)
{
    TEstadoFormas &e = CriaEstadoFormas(c);
    e.Ligadas = v;
    if (!v)
        e.Cache.Limpa();
}

TCacheComandos *ComandosDaConexao(TSQLConnection &c)
{
    if (c.Emprestada() || !c.IsFirebird())
        return nullptr;
    TEstadoFormas &e = CriaEstadoFormas(c);
    return e.Ligadas ? &e.Cache : nullptr;
}

void LiberaComandos(TSQLConnection &c)
{
    if (TEstadoFormas *e = EstadoFormas(c))
        e->Cache.Limpa();
}

quint64 GeracaoTransacao(const TSQLConnection &c)
{
    const TEstadoFormas *e = EstadoFormas(c);
    return e ? e->Transacao : 0;
}

void TSQLConnection::UseDatabase(const QSqlDatabase &db)
{
    LiberaComandos(*this);
    if (m_ownsQt && QSqlDatabase::contains(m_qtName)) {
        QSqlDatabase::database(m_qtName, false).close();
        QSqlDatabase::removeDatabase(m_qtName);
    }
    m_external = true;
    m_ownsQt = false;
    m_qtName = db.connectionName();
    EsqueceColunas(*this);
}

QSqlDatabase TSQLConnection::Database() const
{
    return QSqlDatabase::database(m_qtName, false);
}

void TSQLConnection::EmprestaPara(QThread *thread)
{
    QSqlDatabase db = Database();
    if (!db.isValid() || !db.isOpen())
        throw EDatabaseError(QStringLiteral("A conexão não está aberta nesta thread."));
    if (m_emprestada.exchange(true, std::memory_order_acq_rel))
        throw EDatabaseError(QStringLiteral("A conexão já está em uso em outra thread."));
    // The prepared shapes belong to this thread's use of the driver.
    LiberaComandos(*this);
    db.driver()->moveToThread(thread);
}

void TSQLConnection::Devolve(QThread *dono)
{
    {
        QSqlDatabase db = Database();
        if (db.isValid())
            db.driver()->moveToThread(dono);
    }
    m_emprestada.store(false, std::memory_order_release);
}

bool TSQLConnection::Connected() const
{
    if (!QSqlDatabase::contains(m_qtName))
        return false;
    return Database().isOpen();
}

void TSQLConnection::SetConnected(bool connected)
{
    // Lent to another thread, the connection looks closed here (Database()
    // answers nothing on this thread): opening it again would remove the Qt
    // connection the other thread is running on.
    if (Emprestada() && !Database().isValid())
        throw EDatabaseError(QStringLiteral("A conexão está em uso por outra thread."));
    if (connected == Connected())
        return;
    LiberaComandos(*this);
    MudaTransacao(*this);
    EsqueceColunas(*this);
    if (connected) {
        if (BeforeConnect)
            BeforeConnect(this);
        if (m_external) {
            QSqlDatabase db = Database();
            if (!db.open())
                RaiseSqlError(db.lastError());
        } else {
            if (QSqlDatabase::contains(m_qtName))
                QSqlDatabase::removeDatabase(m_qtName);
            QSqlDatabase db = QSqlDatabase::addDatabase(QtDriver(), m_qtName);
            if (!db.isValid())
                throw EDatabaseError(QStringLiteral("Unable to load the database driver %1").arg(QtDriver()));
            if (OnConfigure) {
                OnConfigure(*this, db);
            } else if (QtDriver() == QStringLiteral("QIBASE")) {
                // "host:path" names a server; a drive letter ("C:\...") or a
                // plain path is a local file on the embedded engine.
                // "host/port:path" (a server on another port) matches no
                // host here and goes to the client library whole, which
                // reads host and port from it.
                const QString database = ParamValue(QStringLiteral("DataBase"));
                static const QRegularExpression server(QStringLiteral("^([^:/\\\\]{2,}):(.+)$"));
                const auto m = server.match(database);
                if (m.hasMatch()) {
                    db.setHostName(m.captured(1));
                    db.setDatabaseName(m.captured(2));
                } else {
                    db.setDatabaseName(database);
                }
                db.setUserName(ParamValue(QStringLiteral("User_Name")));
                db.setPassword(ParamValue(QStringLiteral("Password")));
                QString options = QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");
                if (!m_connectOptions.isEmpty())
                    options += u';' + m_connectOptions;
                db.setConnectOptions(options);
            } else {
                const QString host = ParamValue(QStringLiteral("HostName"));
                const QString database = ParamValue(QStringLiteral("DataBase"));
                if (!host.isEmpty())
                    db.setDatabaseName(ConexaoODBCFreeTDS(host, database));
                else
                    db.setDatabaseName(database);
                db.setUserName(ParamValue(QStringLiteral("User_Name")));
                db.setPassword(ParamValue(QStringLiteral("Password")));
                if (!m_connectOptions.isEmpty())
                    db.setConnectOptions(m_connectOptions);
            }
            bool aberta = false;
            if (QtDriver() == QStringLiteral("QIBASE")) {
                // A server that does not answer ends the attempt after the
                // time-out instead of the engine's three minutes (what is
                // left of it, when the attempt is one of several).
                TempoConexaoFirebird limite(TempoConexaoBancoRestante());
                aberta = db.open();
            } else {
                aberta = db.open();
            }
            if (!aberta) {
                const QSqlError err = db.lastError();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(m_qtName);
                RaiseSqlError(err);
            }
        }
        m_inTransaction = false;
        if (AfterConnect)
            AfterConnect(this);
    } else {
        if (BeforeDisconnect)
            BeforeDisconnect(this);
        QSqlDatabase db = Database();
        if (m_inTransaction)
            db.rollback();
        m_inTransaction = false;
        db.close();
        if (AfterDisconnect)
            AfterDisconnect(this);
    }
}

TDBXTransaction *TSQLConnection::BeginTransaction(TDBXIsolation isolation)
{
    if (!Connected())
        Open();
    if (m_inTransaction)
        throw EDatabaseError(QStringLiteral("A transaction is already active on this connection"));
    QSqlDatabase db = Database();
    bool started = false;
    if (IsFirebird()) {
        IsolamentoFirebird asked(isolation);
        started = db.transaction();
    } else {
        started = db.transaction();
    }
    if (!started)
        RaiseSqlError(db.lastError());
    m_inTransaction = true;
    MudaTransacao(*this);
    return new TDBXTransaction(this);
}

void TSQLConnection::CommitFreeAndNil(TDBXTransaction *&transaction)
{
    if (!transaction)
        return;
    delete transaction;
    transaction = nullptr;
    if (!m_inTransaction)
        return;
    // The prepared shapes of a transaction go with it.
    MudaTransacao(*this);
    QSqlDatabase db = Database();
    if (!db.commit()) {
        const QSqlError err = db.lastError();
        // The transaction is still open after a failed commit; the caller
        // decides (usually a rollback).
        transaction = new TDBXTransaction(this);
        RaiseSqlError(err);
    }
    m_inTransaction = false;
}

void TSQLConnection::RollbackFreeAndNil(TDBXTransaction *&transaction)
{
    if (!transaction)
        return;
    delete transaction;
    transaction = nullptr;
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    MudaTransacao(*this);
    QSqlDatabase db = Database();
    if (!db.rollback())
        RaiseSqlError(db.lastError());
}

void TSQLConnection::RollbackIncompleteFreeAndNil(TDBXTransaction *&transaction)
{
    try {
        RollbackFreeAndNil(transaction);
    } catch (...) {
    }
}

void TSQLConnection::AddMonitor(TSQLMonitor *monitor)
{
    if (monitor && !m_monitors.contains(monitor))
        m_monitors << monitor;
}

void TSQLConnection::RemoveMonitor(TSQLMonitor *monitor)
{
    m_monitors.removeAll(monitor);
    m_monitors.removeAll(nullptr);
}

void TSQLConnection::TraceCommand(const QString &sql, bool abertura)
{
    // Every statement passes here before it runs: one that changes the
    // structure may change the columns described.
    if (ComandoDeEstrutura(sql))
        EsqueceColunas(*this);
    if (m_monitors.isEmpty())
        return;
    TDBXTraceInfo info;
    info.Message = sql;
    info.TraceFlag = abertura ? TDBXTraceInfo::Abertura : TDBXTraceInfo::Execute;
    // A handler may unbind a monitor: walk a copy.
    const QList<QPointer<TSQLMonitor>> monitores = m_monitors;
    for (const QPointer<TSQLMonitor> &m : monitores)
        if (m && m->Active() && m->SQLConnection() == this)
            m->Rastreia(info);
}

int TSQLConnection::ExecuteDirect(const QString &sql)
{
    if (!Connected())
        Open();
    TraceCommand(sql, false);
    if (AlteraMetadados(sql))
        LiberaComandos(*this);
    // The text goes to the engine as it is, never read for ":Name"
    // parameters; the shape reader takes no text with a ":" in its code.
    if (std::shared_ptr<QSqlQuery> forma = ComoForma(*this, sql))
        return forma->numRowsAffected();
    QSqlQuery q(Database());
    if (!q.exec(sql))
        RaiseSqlError(q.lastError());
    return q.numRowsAffected();
}

int TSQLConnection::Execute(const QString &sql, const TParams *params)
{
    if (!Connected())
        Open();
    TraceCommand(sql, false);
    return RodaComando(*this, sql, params, false)->numRowsAffected();
}

TSQLConnection *TSQLConnection::CloneConnection(QObject *owner) const
{
    auto *c = new TSQLConnection(owner);
    c->m_driverName = m_driverName;
    c->m_connectionName = m_connectionName;
    c->m_getDriverFunc = m_getDriverFunc;
    c->m_libraryName = m_libraryName;
    c->m_vendorLib = m_vendorLib;
    c->m_loginPrompt = m_loginPrompt;
    c->m_loadParamsOnConnect = m_loadParamsOnConnect;
    c->m_params = m_params;
    c->m_qtDriver = m_qtDriver;
    c->m_connectOptions = m_connectOptions;
    c->OnConfigure = OnConfigure;
    if (m_external) {
        // A connection handed over by UseDatabase: clone the Qt connection
        // (settings only; the clone connects on its own).
        QSqlDatabase::cloneDatabase(m_qtName, c->m_qtName);
        c->m_qtDriver = Database().driverName();
        c->m_external = true;
        c->m_ownsQt = true;
    }
    return c;
}

// ---------------------------------------------------------------------------
// Columns and values of a query result
// ---------------------------------------------------------------------------
namespace {

// What the connection says about the columns of its results.
struct TLeituraColunas
{
    bool Firebird = false;
    // Sizes come in bytes of the connection's character set (UTF8: up to 4
    // per character) and text blobs in its encoding.
    bool Utf8 = false;
    int CharBytes = 1;
    bool EnableBcd = false;
    bool operator==(const TLeituraColunas &) const = default;
};

// Whether the connect options `opcoes` ask for UTF8; the last options read
// are remembered, as a connection's rarely change.
bool OpcoesUtf8(const QString &opcoes)
{
    static const QRegularExpression utf8(QStringLiteral("LC_CTYPE\\s*=\\s*UTF-?8"),
                                         QRegularExpression::CaseInsensitiveOption);
    thread_local QString lidas;
    thread_local bool utf8Lidas = false;
    if (opcoes.isEmpty())
        return false;
    if (opcoes != lidas) {
        utf8Lidas = opcoes.contains(utf8);
        lidas = opcoes;
    }
    return utf8Lidas;
}

TLeituraColunas LeituraDaConexao(const QSqlDatabase &db, bool enableBcd)
{
    TLeituraColunas l;
    l.Firebird = db.driverName() == QLatin1String("QIBASE");
    l.Utf8 = l.Firebird && OpcoesUtf8(db.connectOptions());
    l.CharBytes = l.Utf8 ? 4 : 1;
    l.EnableBcd = enableBcd;
    return l;
}

// A NUMERIC/DECIMAL column: Firebird keeps them in integer columns with a
// scale, other drivers hand them as doubles with a precision.
NumericInfo LeNumerico(const QSqlField &f, int typeId, bool firebird)
{
    NumericInfo num;
    if (firebird && (typeId == 496 || typeId == 500 || typeId == 580) && f.precision() > 0) {
        num.numeric = true;
        num.scale = f.precision();
        num.precision = f.length();
        // Computed columns carry the byte size instead of the digits.
        if (f.tableName().isEmpty()) {
            if (typeId == 580 && num.precision == 8)
                num.precision = 18;
            else if (typeId == 496 && num.precision == 4)
                num.precision = 9;
            else if (typeId == 500 && num.precision == 2)
                num.precision = 4;
        }
    } else if (!firebird && f.metaType().id() == QMetaType::Double && f.precision() > 0) {
        num.numeric = true;
        num.scale = f.precision();
        num.precision = f.length() > 0 ? f.length() : 18;
    }
    return num;
}

// Float without BCD; BCD up to 18 digits and 4 decimals; FMTBcd beyond.
void DefineTipoNumerico(TSqlColumnInfo &c, const NumericInfo &num, bool enableBcd)
{
    TFieldDef &d = c.Def;
    c.Scale = num.scale;
    if (!enableBcd) {
        d.DataType = ftFloat;
        d.Precision = 15;
    } else if (num.precision <= 18 && num.scale <= 4) {
        d.DataType = ftBCD;
        d.Size = num.scale;
        d.Precision = num.precision;
    } else {
        d.DataType = ftFMTBcd;
        d.Size = num.scale;
        d.Precision = num.precision;
    }
}

// The type from Firebird's own column type (SQL type code without the
// nullable bit); types it does not name stay ftUnknown.
void DefineTipoFirebird(TSqlColumnInfo &c, const QSqlField &f, int typeId, int charBytes)
{
    TFieldDef &d = c.Def;
    switch (typeId) {
    case 448:  // VARCHAR
        d.DataType = ftString;
        d.Size = qMax(1, f.length() / charBytes);
        break;
    case 452:  // CHAR
        d.DataType = ftFixedChar;
        d.FixedChar = true;
        d.Size = qMax(1, f.length() / charBytes);
        break;
    case 496:
        d.DataType = ftInteger;
        break;
    case 500:
        d.DataType = ftSmallint;
        break;
    case 580:
        d.DataType = ftLargeint;
        break;
    case 480:
    case 482:
        d.DataType = ftFloat;
        d.Precision = 15;
        break;
    case 510:
        d.DataType = ftTimeStamp;
        break;
    case 570:
        d.DataType = ftDate;
        break;
    case 560:
        d.DataType = ftTime;
        break;
    case 520:
        // Text blobs carry the connection's character set (non-zero);
        // binary blobs none.
        c.TextBlob = f.precision() != 0;
        d.DataType = c.TextBlob ? ftMemo : ftBlob;
        break;
    case 32764:
        d.DataType = ftBoolean;
        break;
    default:
        break;
    }
}

// The type from the Qt value type, for the other drivers and for what
// Firebird's code did not settle.
void DefineTipoQt(TFieldDef &d, const QSqlField &f)
{
    switch (f.metaType().id()) {
    case QMetaType::QString:
        d.DataType = ftString;
        d.Size = f.length() > 0 ? f.length() : 255;
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
        d.DataType = ftInteger;
        break;
    case QMetaType::Short:
    case QMetaType::UShort:
        d.DataType = ftSmallint;
        break;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        d.DataType = ftLargeint;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        d.DataType = ftFloat;
        d.Precision = 15;
        break;
    case QMetaType::Bool:
        d.DataType = ftBoolean;
        break;
    case QMetaType::QDate:
        d.DataType = ftDate;
        break;
    case QMetaType::QTime:
        d.DataType = ftTime;
        break;
    case QMetaType::QDateTime:
        d.DataType = ftTimeStamp;
        break;
    case QMetaType::QByteArray:
        d.DataType = ftBlob;
        break;
    default:
        d.DataType = ftString;
        d.Size = 255;
        break;
    }
}

TSqlColumnInfo DescreveColuna(const QSqlField &f, const TLeituraColunas &leitura)
{
    TSqlColumnInfo c;
    c.CharBytes = leitura.CharBytes;
    c.Def.Name = f.name();
    c.Def.Required = f.requiredStatus() == QSqlField::Required;
    const int typeId = leitura.Firebird ? (f.typeID() & ~1) : -1;
    const NumericInfo num = LeNumerico(f, typeId, leitura.Firebird);
    if (num.numeric)
        DefineTipoNumerico(c, num, leitura.EnableBcd);
    else if (leitura.Firebird)
        DefineTipoFirebird(c, f, typeId, leitura.CharBytes);
    if (c.Def.DataType == ftUnknown)
        DefineTipoQt(c.Def, f);
    return c;
}

// One column description per result column; the field definitions are
// rebuilt from them and the table is the first column's.
QVector<TSqlColumnInfo> DescreveColunas(const QSqlRecord &record, const TLeituraColunas &leitura,
                                        TFieldDefs &defs, QString &tableName)
{
    QVector<TSqlColumnInfo> cols;
    defs.Clear();
    tableName.clear();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        if (tableName.isEmpty())
            tableName = f.tableName();
        TSqlColumnInfo c = DescreveColuna(f, leitura);
        defs.Add(c.Def.Name, c.Def.DataType) = c.Def;
        cols << c;
    }
    return cols;
}

} // namespace

// The description of a prepared query's columns, kept with it by the
// connection's cache.
struct TDescricaoConsulta
{
    TLeituraColunas Leitura;  // how the connection read them
    QVector<TSqlColumnInfo> Colunas;
    QString Tabela;
};

namespace {

// The columns of the result `consulta` holds, with the field definitions
// `defs` and the table `tabela` as DescreveColunas gives them. A result has
// the columns its prepare described: for a query the connection keeps
// prepared (CacheComandos.h) they are described once and kept with it, and
// go when it goes.
QVector<TSqlColumnInfo> ColunasDoResultado(TSQLConnection &conexao, const std::shared_ptr<QSqlQuery> &consulta,
                                           const TLeituraColunas &leitura, TFieldDefs &defs, QString &tabela)
{
    TCacheComandos *comandos = ComandosDaConexao(conexao);
    std::shared_ptr<TDescricaoConsulta> *guardada = comandos ? comandos->Descricao(consulta.get()) : nullptr;
    if (guardada && *guardada && (*guardada)->Leitura == leitura) {
        const TDescricaoConsulta &d = **guardada;
        defs.Clear();
        for (const TSqlColumnInfo &c : d.Colunas)
            defs.Add(c.Def.Name, c.Def.DataType) = c.Def;
        tabela = d.Tabela;
        return d.Colunas;
    }
    QVector<TSqlColumnInfo> colunas = DescreveColunas(RegistroDoResultado(conexao, *consulta), leitura, defs, tabela);
    if (guardada)
        *guardada = std::make_shared<TDescricaoConsulta>(TDescricaoConsulta{leitura, colunas, tabela});
    return colunas;
}

// A non-null value of a column as its field keeps it. scaleFactor is 10^scale.
QVariant ValorDaColuna(QVariant v, const TSqlColumnInfo &c, double scaleFactor, bool utf8)
{
    switch (c.Def.DataType) {
    case ftFixedChar:
        // The engine pads CHAR to its byte length in UTF8: keep the declared
        // number of characters.
        return v.toString().left(c.Def.Size);
    case ftMemo:
        return utf8 ? QString::fromUtf8(v.toByteArray()) : rtl::DeWindows1252(v.toByteArray());
    case ftFloat:
    case ftBCD:
    case ftFMTBcd:
        if (c.Scale > 0) {
            const double d = v.metaType().id() == QMetaType::QString ? v.toString().toDouble() : v.toDouble();
            return std::round(d * scaleFactor) / scaleFactor;
        }
        return v.toDouble();
    default:
        return v;
    }
}

// Every row of the result, values converted column by column.
// Reads every row, handing each to `guarda` in one list that is used again
// for the next row (the dataset keeps its own copy).
template <typename Guarda>
void LeLinhas(QSqlQuery &q, const QVector<TSqlColumnInfo> &cols, const TLeituraColunas &leitura, Guarda &&guarda)
{
    // 10^scale of each column, taken once rather than for every value.
    QVector<double> scaleFactor(cols.size(), 1.0);
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].Scale > 0)
            scaleFactor[i] = std::pow(10.0, cols[i].Scale);

    QVector<QVariant> values(cols.size());
    while (q.next()) {
        for (int i = 0; i < cols.size(); ++i) {
            QVariant v = q.value(i);
            values[i] = IsNullValue(v) ? QVariant() : ValorDaColuna(std::move(v), cols[i], scaleFactor[i], leitura.Utf8);
        }
        guarda(std::as_const(values));
    }
    // The engine may fail while the rows are fetched (an overflow in a sum,
    // a lock): next() then answers false like at the end of the rows.
    if (q.lastError().type() != QSqlError::NoError)
        RaiseSqlError(q.lastError());
}

} // namespace

// ---------------------------------------------------------------------------
// TSQLDataSet
// ---------------------------------------------------------------------------
TSQLDataSet::TSQLDataSet(QObject *owner) : TDataSet(owner) {}

TSQLDataSet::~TSQLDataSet()
{
    try {
        Close();
    } catch (...) {
    }
}

void TSQLDataSet::SetCommandText(const QString &sql)
{
    if (sql == m_commandText)
        return;
    if (Active())
        Close();
    m_commandText = sql;
    if (m_paramCheck)
        m_params.ParseSQL(sql, true);
}

QString TSQLDataSet::TableName() const
{
    static const QRegularExpression rx(QStringLiteral("\\bfrom\\s+(\"[^\"]+\"|[A-Za-z0-9_$.]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = rx.match(m_commandText);
    if (!m.hasMatch())
        return m_tableName;
    QString t = m.captured(1);
    if (t.startsWith(u'"'))
        return t.mid(1, t.size() - 2);
    return t;
}

int TSQLDataSet::ExecSQL(bool ExecDirect)
{
    if (!m_connection)
        DatabaseError(QStringLiteral("SQLConnection property required for this operation"), this);
    if (!m_connection->Connected())
        m_connection->Open();
    if (ExecDirect)
        return m_connection->ExecuteDirect(m_commandText);
    m_connection->TraceCommand(m_commandText, false);
    return RodaComando(*m_connection, m_commandText, &m_params, false)->numRowsAffected();
}

void TSQLDataSet::InternalOpen()
{
    if (!m_connection)
        DatabaseError(QStringLiteral("SQLConnection property required for this operation"), this);
    if (m_commandText.trimmed().isEmpty())
        DatabaseError(QStringLiteral("No SQL statement available"), this);
    if (!m_connection->Connected())
        m_connection->Open();
    m_connection->TraceCommand(m_commandText, true);
    QSqlDatabase db = m_connection->Database();
    const std::shared_ptr<QSqlQuery> consulta = RodaComando(*m_connection, m_commandText, &m_params, true);
    QSqlQuery &q = *consulta;
    if (!q.isSelect())
        DatabaseError(QStringLiteral("Cursor not returned from Query"), this);

    const TLeituraColunas leitura = LeituraDaConexao(db, m_connection->EnableBCD());
    const QVector<TSqlColumnInfo> cols = ColunasDoResultado(*m_connection, consulta, leitura, FieldDefs(), m_tableName);
    CreateFieldsFromDefs();
    LeLinhas(q, cols, leitura, [this](const QVector<QVariant> &values) { AddLoadedRecord(values); });
}

// ---- SQL monitor

TSQLMonitor::~TSQLMonitor()
{
    if (FSQLConnection)
        FSQLConnection->RemoveMonitor(this);
}

void TSQLMonitor::SetSQLConnection(TSQLConnection *c)
{
    if (FSQLConnection == c)
        return;
    if (FSQLConnection)
        FSQLConnection->RemoveMonitor(this);
    FSQLConnection = c;
    if (c)
        c->AddMonitor(this);
}

void TSQLMonitor::Rastreia(const TDBXTraceInfo &TraceInfo)
{
    FTraceList << TraceInfo.Message;
    if (OnLogTrace)
        OnLogTrace(this, TraceInfo);
}
