// The dataset provider: rows out as data packets, deltas back as SQL.
#include "platform/data/Provider.h"
#include <QSqlError>
#include <QSqlQuery>

namespace {

bool IsBlobType(TFieldType t)
{
    return t == ftBlob || t == ftMemo || t == ftGraphic || t == ftFmtMemo || t == ftWideMemo
        || t == ftParadoxOle || t == ftDBaseOle || t == ftTypedBinary || t == ftOraBlob
        || t == ftOraClob || t == ftDataSet;
}

bool SameValue(const QVariant &a, const QVariant &b)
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
        if (p && p->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return p;
    }
    return nullptr;
}

QString TDataSetProvider::ResolveTableName()
{
    QString table = m_dataSet ? m_dataSet->TableName() : QString();
    if (OnGetTableName)
        OnGetTableName(this, m_dataSet, table);
    return table.trimmed();
}

DataPacket TDataSetProvider::GetRecords(const QString &commandText, const TParams *params)
{
    if (!m_dataSet)
        DatabaseError(QStringLiteral("Missing DataSet property"), this);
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
        ds->Close();
        ds->Params().Assign(*params);
    }
    DataPacket packet;
    ds->Open();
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
    const QVector<TField *> fields = AddPacketFields(ds->Fields(), packet);
    const int count = ds->RecordCount();
    packet.Rows.reserve(count);
    for (int r = 0; r < count; ++r) {
        TPacketRow row;
        // The row shares the dataset's value list (nothing is copied).
        row.Values = ds->ValuesAt(r, fields);
        packet.Rows.push_back(std::move(row));
    }
    packet.TableName = ResolveTableName();
    if (AfterGetRecords)
        AfterGetRecords(this, owner);
    return packet;
}

TParams TDataSetProvider::GetParams() const
{
    return m_dataSet ? m_dataSet->Params() : TParams();
}

void TDataSetProvider::Execute(const QString &commandText, const TParams *params)
{
    if (!m_dataSet)
        DatabaseError(QStringLiteral("Missing DataSet property"), this);
    QVariant owner;
    if (BeforeExecute)
        BeforeExecute(this, owner);
    if (!commandText.isEmpty()) {
        if (!m_options.testFlag(poAllowCommandText))
            DatabaseError(QStringLiteral("CommandText changes are not allowed"), this);
        m_dataSet->SetCommandText(commandText);
    }
    if (params && params->Count() > 0)
        m_dataSet->Params().Assign(*params);
    m_dataSet->ExecSQL(false);
    if (AfterExecute)
        AfterExecute(this, owner);
}

QVector<QVariant> TDataSetProvider::ReadCurrentRow(const DataPacket &meta,
                                                   const QVector<QVariant> &keyValues)
{
    QVector<QVariant> out;
    if (!m_dataSet || !m_dataSet->SQLConnection())
        return out;
    const QString table = ResolveTableName();
    if (table.isEmpty())
        return out;
    const bool quote = m_options.testFlag(poUseQuoteChar);
    auto col = [&](const TPacketField &f) {
        const QString n = f.Origin.isEmpty() ? f.Name : f.Origin;
        return quote ? QStringLiteral("\"%1\"").arg(n) : n;
    };
    QList<int> keys;
    for (int i = 0; i < meta.Fields.size(); ++i)
        if (meta.Fields[i].ProviderFlags.testFlag(pfInKey))
            keys << i;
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
    try {
        probe.Open();
    } catch (const std::exception &) {
        return out;
    }
    if (probe.RecordCount() == 0)
        return out;
    out = QVector<QVariant>(meta.Fields.size(), UnassignedValue());
    for (int s = 0; s < selected.size(); ++s)
        out[selected[s]] = Normalized(meta.Fields[selected[s]], probe.ValueAt(0, s));
    return out;
}

TApplyResult TDataSetProvider::ApplyUpdates(const DataPacket &delta, int maxErrors)
{
    TApplyResult res;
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
    const QString table = ResolveTableName();
    if (table.isEmpty())
        DatabaseError(QStringLiteral("Unable to resolve record.  Table name not found."), this);
    if (!conn->Connected())
        conn->Open();
    const bool quote = m_options.testFlag(poUseQuoteChar);
    auto col = [&](const TPacketField &f) {
        const QString n = f.Origin.isEmpty() ? f.Name : f.Origin;
        return quote ? QStringLiteral("\"%1\"").arg(n) : n;
    };
    const bool firebird = conn->IsFirebird();
    const bool ownTransaction = !conn->InTransaction();
    TDBXTransaction *tx = ownTransaction ? conn->BeginTransaction() : nullptr;

    const auto &fields = delta.Fields;
    for (int r = 0; r < delta.Rows.size(); ++r) {
        const TPacketRow &row = delta.Rows[r];
        TUpdateKind kind = row.Status == usInserted ? ukInsert
                         : row.Status == usDeleted ? ukDelete
                                                   : ukModify;
        TUpdateError err;
        err.RowIndex = r;
        err.UpdateKind = kind;
        bool failed = false;
        try {
            if (kind == ukInsert && m_options.testFlag(poDisableInserts))
                throw EDatabaseError(QStringLiteral("Record insertion not allowed"));
            if (kind == ukModify && m_options.testFlag(poDisableEdits))
                throw EDatabaseError(QStringLiteral("Record modification not allowed"));
            if (kind == ukDelete && m_options.testFlag(poDisableDeletes))
                throw EDatabaseError(QStringLiteral("Record deletion not allowed"));
            if (m_options.testFlag(poReadOnly))
                throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));

            TParams params;
            int pn = 0;
            auto addParam = [&](const TPacketField &f, const QVariant &v) {
                const QString name = QStringLiteral("P%1").arg(++pn);
                TParam &p = params.CreateParam(f.DataType, name);
                p.SetValue(v);
                return QStringLiteral(":") + name;
            };
            auto changed = [&](int i) {
                const QVariant nv = row.Values.value(i, UnassignedValue());
                return !IsUnassigned(nv) && !SameValue(nv, row.OldValues.value(i));
            };
            auto whereClause = [&]() {
                QList<int> idx;
                bool anyKey = false;
                for (int i = 0; i < fields.size(); ++i)
                    anyKey = anyKey || fields[i].ProviderFlags.testFlag(pfInKey);
                for (int i = 0; i < fields.size(); ++i) {
                    const auto &f = fields[i];
                    if (IsBlobType(f.DataType))
                        continue;
                    const bool key = f.ProviderFlags.testFlag(pfInKey);
                    const bool inWhere = f.ProviderFlags.testFlag(pfInWhere);
                    bool use = false;
                    switch (m_updateMode) {
                    case upWhereAll:
                        use = inWhere || key;
                        break;
                    case upWhereChanged:
                        use = key || (inWhere && kind == ukModify && changed(i))
                           || (!anyKey && kind == ukDelete && inWhere);
                        break;
                    case upWhereKeyOnly:
                        use = key;
                        break;
                    }
                    if (use)
                        idx << i;
                }
                if (idx.isEmpty())
                    throw EDatabaseError(QStringLiteral("Unable to find record. No key specified."));
                QStringList parts;
                for (int i : idx) {
                    const QVariant old = row.OldValues.value(i);
                    if (IsNullValue(old))
                        parts << col(fields[i]) + QStringLiteral(" IS NULL");
                    else
                        parts << col(fields[i]) + QStringLiteral(" = ") + addParam(fields[i], old);
                }
                return parts.join(QStringLiteral(" and "));
            };

            QString sql;
            if (kind == ukModify) {
                QStringList sets;
                for (int i = 0; i < fields.size(); ++i)
                    if (fields[i].ProviderFlags.testFlag(pfInUpdate) && fields[i].DataType != ftDataSet
                        && changed(i))
                        sets << col(fields[i]) + QStringLiteral(" = ") + addParam(fields[i], row.Values[i]);
                if (!sets.isEmpty())
                    sql = QStringLiteral("update %1 set %2 where %3")
                              .arg(table, sets.join(QStringLiteral(", ")), whereClause());
            } else if (kind == ukInsert) {
                QStringList names, values;
                for (int i = 0; i < fields.size(); ++i) {
                    const QVariant v = row.Values.value(i);
                    if (!fields[i].ProviderFlags.testFlag(pfInUpdate) || fields[i].DataType == ftDataSet
                        || IsUnassigned(v) || IsNullValue(v))
                        continue;
                    names << col(fields[i]);
                    values << addParam(fields[i], v);
                }
                if (names.isEmpty())
                    throw EDatabaseError(QStringLiteral("No fields to insert"));
                sql = QStringLiteral("insert into %1 (%2) values (%3)")
                          .arg(table, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
            } else {
                sql = QStringLiteral("delete from %1 where %2").arg(table, whereClause());
            }
            if (sql.isEmpty()) {
                res.AppliedRows << r;  // nothing changed
                continue;
            }
            // A savepoint lets a statement that touched several rows be undone
            // on its own.
            const bool savepoint = firebird && kind != ukInsert
                && !m_options.testFlag(poAllowMultiRecordUpdates);
            if (savepoint)
                Savepoint(conn, QStringLiteral("SAVEPOINT DMS_PROVIDER_ROW"));
            const int rows = conn->Execute(sql, &params);
            if (kind != ukInsert && rows == 0) {
                err.Message = QStringLiteral("Record not found or changed by another user");
                err.CurValues = QVector<QVariant>(fields.size(), UnassignedValue());
                const QVector<QVariant> current = ReadCurrentRow(delta, row.OldValues);
                for (int i = 0; i < current.size(); ++i) {
                    if (IsUnassigned(current[i]) || IsBlobType(fields[i].DataType))
                        continue;
                    if (!SameValue(current[i], Normalized(fields[i], row.OldValues.value(i))))
                        err.CurValues[i] = current[i];
                }
                failed = true;
            } else if (kind != ukInsert && rows > 1 && !m_options.testFlag(poAllowMultiRecordUpdates)) {
                if (savepoint)
                    Savepoint(conn, QStringLiteral("ROLLBACK TO SAVEPOINT DMS_PROVIDER_ROW"));
                err.Message = QStringLiteral("Too many records found");
                failed = true;
            }
            if (savepoint && !failed)
                Savepoint(conn, QStringLiteral("RELEASE SAVEPOINT DMS_PROVIDER_ROW ONLY"));
        } catch (const rtl::Exception &e) {
            err.Message = e.Message();
            failed = true;
        } catch (const std::exception &e) {
            err.Message = QString::fromUtf8(e.what());
            failed = true;
        }
        if (failed) {
            if (err.CurValues.isEmpty())
                err.CurValues = QVector<QVariant>(fields.size(), UnassignedValue());
            res.Errors << err;
            ++res.ErrorCount;
            if (maxErrors >= 0 && res.ErrorCount > maxErrors)
                break;
        } else {
            res.AppliedRows << r;
        }
    }

    const bool tooMany = maxErrors >= 0 && res.ErrorCount > maxErrors;
    if (ownTransaction) {
        if (tooMany) {
            conn->RollbackIncompleteFreeAndNil(tx);
            res.RolledBack = true;
        } else {
            try {
                conn->CommitFreeAndNil(tx);
            } catch (...) {
                conn->RollbackIncompleteFreeAndNil(tx);
                throw;
            }
        }
    }
    if (AfterApplyUpdates)
        AfterApplyUpdates(this, owner);
    return res;
}
