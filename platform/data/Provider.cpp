// The dataset provider: rows out as data packets, deltas back as SQL.
#include "platform/data/Provider.h"
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Blob, memo, OLE and nested-dataset types. Fields of these types are kept out of WHERE clauses
// and out of conflict comparisons, because their values are not matched for equality.
bool IsBlobType(TFieldType t)
{
    return t == ftBlob || t == ftMemo || t == ftGraphic || t == ftFmtMemo || t == ftWideMemo
        || t == ftParadoxOle || t == ftDBaseOle || t == ftTypedBinary || t == ftOraBlob
        || t == ftOraClob || t == ftDataSet;
}

bool MesmoValorCampo(const QVariant &a, const QVariant &b)
{
    const bool na = IsNullValue(a), nb = IsNullValue(b);
    if (na || nb)
        return na == nb;
    if (a.metaType().id() == QMetaType::Double || b.metaType().id() == QMetaType::Double)
        return a.toDouble() == b.toDouble();
    return a == b;
}

// Converts a value of the packet to the field's type for comparisons.
QVariant Normalized(const TPacketField &pf, const QVariant &v)
{
    // A temporary field built with the packet field's type, size and precision does the
    // conversion. If Normalize throws, the raw value is returned, so the comparison still runs on
    // something.
    std::unique_ptr<TField> f = CreateFieldOfType(pf.DataType);
    f->SetSize(pf.Size);
    f->SetPrecision(pf.Precision);
    try {
        return f->Normalize(v);
    } catch (...) {
        return v;
    }
}

// Savepoint statements (no rows to count).
void Savepoint(TSQLConnection *conn, const QString &sql)
{
    // Traced as a plain statement (not an opening) and run without parameters. The error text
    // prefers the engine's own message and falls back to Qt's generic one.
    conn->TraceCommand(sql, false);
    QSqlQuery q(conn->Database());
    if (!q.exec(sql))
        throw EDatabaseError(q.lastError().databaseText().isEmpty() ? q.lastError().text()
                                                                    : q.lastError().databaseText());
}

} // namespace

TDataSetProvider::TDataSetProvider(QObject *owner) : QObject(owner) {}

TDataSetProvider::~TDataSetProvider() = default;

TDataSetProvider *FindProvider(const QObject *module, const QString &name)
{
    if (!module || name.isEmpty())
        return nullptr;
    for (QObject *child : module->children()) {
        auto *p = qobject_cast<TDataSetProvider *>(child);
        // Only direct children that are providers are checked. With duplicate names, the earliest
        // child wins.
        if (p && p->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return p;
    }
    return nullptr;
}

QString TDataSetProvider::ResolveTableName()
{
    // The dataset's TableName comes from the FROM clause of its text, or else from the table the
    // last open described. OnGetTableName may replace it. Trimming makes a blank name count as
    // empty, which callers treat as "no table".
    QString table = m_dataSet ? m_dataSet->TableName() : QString();
    if (OnGetTableName)
        OnGetTableName(this, m_dataSet, table);
    return table.trimmed();
}

void TDataSetProvider::LeRegistros(const QString &commandText, const TParams *params,
                                   const std::function<void(TSQLDataSet *, bool)> &le)
{
    if (!m_dataSet)
        DatabaseError(QStringLiteral("Missing DataSet property"), this);
    // The same QVariant is passed to the Before and After handlers, so a Before handler can leave
    // data for the After one.
    QVariant owner;
    if (BeforeGetRecords)
        BeforeGetRecords(this, owner);
    TSQLDataSet *ds = m_dataSet;
    const bool wasActive = ds->Active();
    if (!commandText.isEmpty()) {
        if (!m_options.testFlag(poAllowCommandText))
            DatabaseError(QStringLiteral("CommandText changes are not allowed"), this);
        if (wasActive)
            ds->Close();
        // Always re-assigned, so that the dataset's parameters follow the text.
        ds->SetCommandText(QString());
        ds->SetCommandText(commandText);
    }
    if (params && params->Count() > 0) {
        // Parameter values only take effect on the next open, so the dataset is closed first.
        ds->Close();
        ds->Params().Assign(*params);
    }
    ds->Open();
    // Closer runs on every exit, including an exception from `le` or from AfterGetRecords. An
    // error from Close is swallowed so it cannot replace the one already in flight.
    struct Closer
    {
        TSQLDataSet *ds;
        bool keep;
        ~Closer()
        {
            if (!keep && ds) {
                try {
                    ds->Close();
                } catch (...) {
                }
            }
        }
    } closer{ds, wasActive && commandText.isEmpty() && !(params && params->Count() > 0)};
    // The flag is true only when the dataset closes right after `le` and no AfterGetRecords
    // handler will still read it.
    le(ds, !closer.keep && !AfterGetRecords);
    // Runs while the dataset is still open; Closer closes it afterwards, when the function's scope
    // ends.
    if (AfterGetRecords)
        AfterGetRecords(this, owner);
}

DataPacket TDataSetProvider::GetRecords(const QString &commandText, const TParams *params)
{
    DataPacket packet;
    LeRegistros(commandText, params, [&](TSQLDataSet *ds, bool) {
        // The packet's columns are defined from the dataset's fields. The returned fields give the
        // order in which ValuesAt reads each row.
        const QVector<TField *> fields = AddPacketFields(ds->Fields(), packet);
        const int count = ds->RecordCount();
        packet.Rows.reserve(count);
        for (int r = 0; r < count; ++r) {
            TPacketRow row;
            row.Values = ds->ValuesAt(r, fields);
            packet.Rows.push_back(std::move(row));
        }
        // Resolved inside the frame, while the dataset is still open.
        packet.TableName = ResolveTableName();
    });
    return packet;
}

TParams TDataSetProvider::GetParams() const
{
    // Returns a copy of the dataset's parameters, or an empty set when no dataset is set.
    return m_dataSet ? m_dataSet->Params() : TParams();
}

void TDataSetProvider::Execute(const QString &commandText, const TParams *params)
{
    if (!m_dataSet)
        DatabaseError(QStringLiteral("Missing DataSet property"), this);
    QVariant owner;
    if (BeforeExecute)
        BeforeExecute(this, owner);
    // Unlike LeRegistros, the dataset is neither closed nor re-parsed here: the text and the
    // parameter values are simply assigned before the statement runs.
    if (!commandText.isEmpty()) {
        if (!m_options.testFlag(poAllowCommandText))
            DatabaseError(QStringLiteral("CommandText changes are not allowed"), this);
        m_dataSet->SetCommandText(commandText);
    }
    if (params && params->Count() > 0)
        m_dataSet->Params().Assign(*params);
    // false sends the text through the parameter-binding path, so ":Name" markers are bound from
    // the dataset's parameters rather than the text running as it is.
    m_dataSet->ExecSQL(false);
    if (AfterExecute)
        AfterExecute(this, owner);
}

QVector<QVariant> TDataSetProvider::ReadCurrentRow(const DataPacket &meta,
                                                   const QVector<QVariant> &keyValues)
{
    QVector<QVariant> out;
    // An empty result also means "not found" to callers, so a missing connection or table reads as
    // a row that could not be re-read.
    if (!m_dataSet || !m_dataSet->SQLConnection())
        return out;
    const QString table = ResolveTableName();
    if (table.isEmpty())
        return out;
    const bool quote = m_options.testFlag(poUseQuoteChar);
    auto col = [&](const TPacketField &f) {
        // The origin column is preferred over the packet name, and it is double-quoted when
        // poUseQuoteChar is set.
        const QString n = f.Origin.isEmpty() ? f.Name : f.Origin;
        return quote ? QStringLiteral("\"%1\"").arg(n) : n;
    };
    QList<int> keys;
    for (int i = 0; i < meta.Fields.size(); ++i)
        if (meta.Fields[i].ProviderFlags.testFlag(pfInKey))
            keys << i;
    // With no pfInKey field, every non-blob pfInWhere field identifies the row.
    if (keys.isEmpty())
        for (int i = 0; i < meta.Fields.size(); ++i)
            if (meta.Fields[i].ProviderFlags.testFlag(pfInWhere) && !IsBlobType(meta.Fields[i].DataType))
                keys << i;
    if (keys.isEmpty())
        return out;
    QStringList select;
    QList<int> selected;
    for (int i = 0; i < meta.Fields.size(); ++i) {
        const auto &f = meta.Fields[i];
        // Any field carrying one of the three flags is read back. selected maps each select
        // position to its field index, so probe column 0 may be field 3.
        if (f.ProviderFlags & (TProviderFlags(pfInUpdate) | pfInWhere | pfInKey)) {
            select << col(f);
            selected << i;
        }
    }
    TParams params;
    QStringList where;
    for (int k : keys) {
        const QVariant v = keyValues.value(k);
        if (IsNullValue(v)) {
            where << col(meta.Fields[k]) + QStringLiteral(" IS NULL");
        } else {
            // Parameters are named after the field index; key field 2 becomes ":K2", so names
            // never collide.
            const QString name = QStringLiteral("K%1").arg(k);
            where << col(meta.Fields[k]) + QStringLiteral(" = :") + name;
            params.CreateParam(meta.Fields[k].DataType, name).SetValue(v);
        }
    }
    TSQLDataSet probe;
    probe.SetSQLConnection(m_dataSet->SQLConnection());
    probe.SetCommandText(QStringLiteral("select %1 from %2 where %3")
                             .arg(select.join(QStringLiteral(", ")), table,
                                  where.join(QStringLiteral(" and "))));
    for (const auto &p : params)
        probe.ParamByName(p->Name()) = *p;
    // A failed open gives the same empty result as a missing row.
    try {
        probe.Open();
    } catch (const std::exception &) {
        return out;
    }
    if (probe.RecordCount() == 0)
        return out;
    // Fields that were not selected stay unassigned. Read values are normalized to the packet
    // field types, so they compare with MesmoValorCampo against normalized old values.
    out = QVector<QVariant>(meta.Fields.size(), UnassignedValue());
    for (int s = 0; s < selected.size(); ++s)
        out[selected[s]] = Normalized(meta.Fields[selected[s]], probe.ValueAt(0, s));
    return out;
}

// ---------------------------------------------------------------------------
// Applying a delta, row by row
// ---------------------------------------------------------------------------
namespace {

// What every row of one apply shares.
struct TAplicacaoDelta
{
    TDataSetProvider &Provider;
    TSQLConnection *Conn;
    QString Table;
    TProviderOptions Options;
    TUpdateMode UpdateMode;
    // Set from the connection's driver; it decides whether each update or delete gets a savepoint.
    bool Firebird;
};

TUpdateKind TipoDaLinha(const TPacketRow &row)
{
    // Any status other than inserted or deleted is applied as a modification.
    return row.Status == usInserted ? ukInsert : row.Status == usDeleted ? ukDelete : ukModify;
}

// Refuses a row of a kind the provider's options forbid.
void VerificaPermissao(TProviderOptions options, TUpdateKind kind)
{
    if (kind == ukInsert && options.testFlag(poDisableInserts))
        throw EDatabaseError(QStringLiteral("Record insertion not allowed"));
    if (kind == ukModify && options.testFlag(poDisableEdits))
        throw EDatabaseError(QStringLiteral("Record modification not allowed"));
    if (kind == ukDelete && options.testFlag(poDisableDeletes))
        throw EDatabaseError(QStringLiteral("Record deletion not allowed"));
    // Checked after the per-kind flags, so read-only refuses every kind of row.
    if (options.testFlag(poReadOnly))
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

// The statement of one delta row. Every value is a parameter, named P1, P2...
// in the order it appears in the text.
class TComandoLinha
{
public:
    // Holds references to the delta's fields and row, which must outlive the command. m_params
    // fills up as the text is built.
    TComandoLinha(const QVector<TPacketField> &fields, const TPacketRow &row, TUpdateKind kind,
                  TUpdateMode mode, bool quote)
        : m_fields(fields), m_row(row), m_kind(kind), m_mode(mode), m_quote(quote) {}

    // Empty when an update changes no column.
    QString Monta(const QString &table)
    {
        if (m_kind == ukModify)
            return MontaUpdate(table);
        if (m_kind == ukInsert)
            return MontaInsert(table);
        // A delete uses only the WHERE built from the old values.
        return QStringLiteral("delete from %1 where %2").arg(table, MontaWhere());
    }
    TParams &Params() { return m_params; }

private:
    QString Coluna(int i) const
    {
        const TPacketField &f = m_fields[i];
        const QString n = f.Origin.isEmpty() ? f.Name : f.Origin;
        return m_quote ? QStringLiteral("\"%1\"").arg(n) : n;
    }

    QString Parametro(int i, const QVariant &v)
    {
        // The counter is incremented before use, so the first value is P1. For an update of two
        // changed columns with one key, the SET gets P1 and P2 and the WHERE gets P3.
        const QString name = QStringLiteral("P%1").arg(++m_numero);
        m_params.CreateParam(m_fields[i].DataType, name).SetValue(v);
        return QStringLiteral(":") + name;
    }

    bool Mudou(int i) const
    {
        // An unassigned new value means the client did not touch the field. Otherwise the field
        // counts as changed only if the new value differs from the old one, so 10 against 10.0 is
        // unchanged.
        const QVariant nv = m_row.Values.value(i, UnassignedValue());
        return !IsUnassigned(nv) && !MesmoValorCampo(nv, m_row.OldValues.value(i));
    }

    // Whether field i identifies the row, by the update mode. With no key
    // field at all, a delete in upWhereChanged goes by every pfInWhere field.
    bool IdentificaLinha(int i, bool algumaChave) const
    {
        const TPacketField &f = m_fields[i];
        if (IsBlobType(f.DataType))
            return false;
        const bool key = f.ProviderFlags.testFlag(pfInKey);
        const bool inWhere = f.ProviderFlags.testFlag(pfInWhere);
        switch (m_mode) {
        case upWhereAll:
            return inWhere || key;
        case upWhereChanged:
            return key || (inWhere && m_kind == ukModify && Mudou(i))
                || (!algumaChave && m_kind == ukDelete && inWhere);
        case upWhereKeyOnly:
            return key;
        }
        // Reached only for a mode outside the three above. No field then identifies the row, and
        // MontaWhere refuses it.
        return false;
    }

    // The row by its old values; a null old value is compared with IS NULL.
    QString MontaWhere()
    {
        // Looks at every field, not only the candidates, so a single key field anywhere disables
        // the delete fallback.
        bool algumaChave = false;
        for (const TPacketField &f : m_fields)
            algumaChave = algumaChave || f.ProviderFlags.testFlag(pfInKey);
        QList<int> idx;
        for (int i = 0; i < m_fields.size(); ++i)
            if (IdentificaLinha(i, algumaChave))
                idx << i;
        // A statement with no WHERE is never built, so an update or delete cannot touch the whole
        // table.
        if (idx.isEmpty())
            throw EDatabaseError(QStringLiteral("Unable to find record. No key specified."));
        QStringList parts;
        for (int i : idx) {
            const QVariant old = m_row.OldValues.value(i);
            if (IsNullValue(old))
                parts << Coluna(i) + QStringLiteral(" IS NULL");
            else
                parts << Coluna(i) + QStringLiteral(" = ") + Parametro(i, old);
        }
        return parts.join(QStringLiteral(" and "));
    }

    // The changed pfInUpdate columns.
    QString MontaUpdate(const QString &table)
    {
        QStringList sets;
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].ProviderFlags.testFlag(pfInUpdate) && m_fields[i].DataType != ftDataSet && Mudou(i))
                sets << Coluna(i) + QStringLiteral(" = ") + Parametro(i, m_row.Values[i]);
        if (sets.isEmpty())
            return QString();
        const QString where = MontaWhere();  // after the SET values: parameters number in text order
        return QStringLiteral("update %1 set %2 where %3").arg(table, sets.join(QStringLiteral(", ")), where);
    }

    // The non-null pfInUpdate columns.
    QString MontaInsert(const QString &table)
    {
        QStringList names, values;
        for (int i = 0; i < m_fields.size(); ++i) {
            const QVariant v = m_row.Values.value(i);
            // Null and unassigned values are left out of the column list altogether rather than
            // written as NULL.
            if (!m_fields[i].ProviderFlags.testFlag(pfInUpdate) || m_fields[i].DataType == ftDataSet
                || IsUnassigned(v) || IsNullValue(v))
                continue;
            names << Coluna(i);
            values << Parametro(i, v);
        }
        if (names.isEmpty())
            throw EDatabaseError(QStringLiteral("No fields to insert"));
        return QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(table, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    }

    const QVector<TPacketField> &m_fields;
    const TPacketRow &m_row;
    TUpdateKind m_kind;
    TUpdateMode m_mode;
    bool m_quote;
    TParams m_params;
    // Shared by the SET, VALUES and WHERE builders, so the numbering runs across the whole
    // statement.
    int m_numero = 0;
};

// For a row not found as it was read: the row re-read by its old values, each
// field whose database value differs from the old one carrying that value,
// the others unassigned.
QVector<QVariant> ValoresEmConflito(TDataSetProvider &provider, const DataPacket &delta, const TPacketRow &row)
{
    const auto &fields = delta.Fields;
    QVector<QVariant> conflito(fields.size(), UnassignedValue());
    // The row is re-read by its old values. If nothing is found, `current` is empty, the loop does
    // not run and every field stays unassigned.
    const QVector<QVariant> current = provider.ReadCurrentRow(delta, row.OldValues);
    for (int i = 0; i < current.size(); ++i) {
        if (IsUnassigned(current[i]) || IsBlobType(fields[i].DataType))
            continue;
        // The old value is normalized to the field's type, as the current one already is, so a
        // string "1.50" and a double 1.5 from the database can match.
        if (!MesmoValorCampo(current[i], Normalized(fields[i], row.OldValues.value(i))))
            conflito[i] = current[i];
    }
    return conflito;
}

// Runs a row's statement: an update or delete must touch exactly one row
// (more only with poAllowMultiRecordUpdates). On Firebird a savepoint lets a
// statement that touched several rows be undone on its own.
bool ExecutaLinha(const TAplicacaoDelta &a, const DataPacket &delta, const TPacketRow &row,
                  const QString &sql, TParams &params, TUpdateError &err)
{
    const bool multiplas = a.Options.testFlag(poAllowMultiRecordUpdates);
    // A savepoint is used only on Firebird, only for updates and deletes, and only when multi-row
    // updates are not allowed.
    const bool savepoint = a.Firebird && err.UpdateKind != ukInsert && !multiplas;
    if (savepoint)
        Savepoint(a.Conn, QStringLiteral("SAVEPOINT DMS_PROVIDER_ROW"));
    const int rows = a.Conn->Execute(sql, &params);
    // No row touched: the row was deleted or its old values no longer match. The database values
    // are collected so the client can reconcile.
    if (err.UpdateKind != ukInsert && rows == 0) {
        err.Message = QStringLiteral("Record not found or changed by another user");
        err.CurValues = ValoresEmConflito(a.Provider, delta, row);
        return false;
    }
    // For example, a WHERE that matched 3 rows is undone back to the savepoint, while rows applied
    // earlier in this apply stay.
    if (err.UpdateKind != ukInsert && rows > 1 && !multiplas) {
        if (savepoint)
            Savepoint(a.Conn, QStringLiteral("ROLLBACK TO SAVEPOINT DMS_PROVIDER_ROW"));
        err.Message = QStringLiteral("Too many records found");
        return false;
    }
    if (savepoint)
        Savepoint(a.Conn, QStringLiteral("RELEASE SAVEPOINT DMS_PROVIDER_ROW ONLY"));
    return true;
}

// Applies delta row r; a failure of the row fills err and answers false.
bool AplicaLinha(const TAplicacaoDelta &a, const DataPacket &delta, int r, TUpdateError &err)
{
    const TPacketRow &row = delta.Rows[r];
    try {
        // Checked first, so a forbidden row never builds or runs a statement.
        VerificaPermissao(a.Options, err.UpdateKind);
        TComandoLinha comando(delta.Fields, row, err.UpdateKind, a.UpdateMode,
                              a.Options.testFlag(poUseQuoteChar));
        const QString sql = comando.Monta(a.Table);
        if (sql.isEmpty())
            return true;  // nothing changed
        return ExecutaLinha(a, delta, row, sql, comando.Params(), err);
    } catch (const rtl::Exception &e) {
        err.Message = e.Message();
    } catch (const std::exception &e) {
        err.Message = QString::fromUtf8(e.what());
    }
    return false;
}

// Every row in order, stopping once the errors exceed maxErrors (-1: never).
void AplicaLinhas(const TAplicacaoDelta &a, const DataPacket &delta, int maxErrors, TApplyResult &res)
{
    for (int r = 0; r < delta.Rows.size(); ++r) {
        TUpdateError err;
        err.RowIndex = r;
        err.UpdateKind = TipoDaLinha(delta.Rows[r]);
        if (AplicaLinha(a, delta, r, err)) {
            res.AppliedRows << r;
            continue;
        }
        // Every error carries one CurValues entry per field, even when the failure was not a
        // conflict.
        if (err.CurValues.isEmpty())
            err.CurValues = QVector<QVariant>(delta.Fields.size(), UnassignedValue());
        res.Errors << err;
        ++res.ErrorCount;
        // maxErrors 0 stops at the first error, maxErrors 2 stops at the third, and -1 never
        // stops.
        if (maxErrors >= 0 && res.ErrorCount > maxErrors)
            break;
    }
}

// The apply's own transaction: rolled back when the errors were too many,
// else committed (and rolled back if the commit fails).
void EncerraTransacao(TSQLConnection *conn, TDBXTransaction *&tx, bool desfaz, TApplyResult &res)
{
    if (desfaz) {
        conn->RollbackIncompleteFreeAndNil(tx);
        res.RolledBack = true;
        return;
    }
    try {
        // After a failed commit, CommitFreeAndNil hands back a new transaction object, so the
        // rollback has something to free. The commit's error is then re-raised.
        conn->CommitFreeAndNil(tx);
    } catch (...) {
        conn->RollbackIncompleteFreeAndNil(tx);
        throw;
    }
}

} // namespace

TApplyResult TDataSetProvider::ApplyUpdates(const DataPacket &delta, int maxErrors)
{
    TApplyResult res;
    // An empty delta returns before any check or event runs.
    if (delta.Rows.isEmpty())
        return res;
    if (!m_dataSet)
        DatabaseError(QStringLiteral("Missing DataSet property"), this);
    TSQLConnection *conn = m_dataSet->SQLConnection();
    if (!conn)
        DatabaseError(QStringLiteral("SQLConnection property required for this operation"), m_dataSet);
    QVariant owner;
    if (BeforeApplyUpdates)
        BeforeApplyUpdates(this, owner);
    // Resolved after BeforeApplyUpdates, so that handler can still affect the table chosen.
    const QString table = ResolveTableName();
    if (table.isEmpty())
        DatabaseError(QStringLiteral("Unable to resolve record.  Table name not found."), this);
    if (!conn->Connected())
        conn->Open();
    const TAplicacaoDelta aplicacao{*this, conn, table, m_options, m_updateMode, conn->IsFirebird()};
    // A transaction opened by the caller is left to the caller: it is neither committed nor rolled
    // back here, and RolledBack stays false even when the errors exceed maxErrors.
    const bool ownTransaction = !conn->InTransaction();
    TDBXTransaction *tx = ownTransaction ? conn->BeginTransaction() : nullptr;
    AplicaLinhas(aplicacao, delta, maxErrors, res);
    if (ownTransaction)
        EncerraTransacao(conn, tx, maxErrors >= 0 && res.ErrorCount > maxErrors, res);
    // Not reached when the commit throws, because EncerraTransacao re-raises the error.
    if (AfterApplyUpdates)
        AfterApplyUpdates(this, owner);
    return res;
}
