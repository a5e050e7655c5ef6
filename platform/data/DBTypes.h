#pragma once
// The enumerations of the dataset layer (names and order of the Delphi DB
// unit) and the "unassigned" value: what fields, parameters, providers and
// datasets share before any class is declared.

#include <QFlags>
#include <QMetaType>
#include <QString>
#include <QVariant>

enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
    ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
    ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
    ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant,
    ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo
};

// Integer, floating and decimal kinds: the values that read and write as numbers.
inline bool EhCampoNumerico(TFieldType t)
{
    switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
        return true;
    default:
        return false;
    }
}

// "ftString", "ftFMTBcd"... (the enumeration's own name).
QString FieldTypeName(TFieldType type);

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

enum TDataSetState {
    dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue,
    dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening
};

enum TProviderFlag { pfInUpdate = 0x1, pfInWhere = 0x2, pfInKey = 0x4, pfHidden = 0x8 };
Q_DECLARE_FLAGS(TProviderFlags, TProviderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TProviderFlags)

enum TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };
enum TUpdateKind { ukModify, ukInsert, ukDelete };
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum TReconcileAction { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };

enum TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

enum TFilterOption { foCaseInsensitive = 0x1, foNoPartialCompare = 0x2 };
Q_DECLARE_FLAGS(TFilterOptions, TFilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFilterOptions)

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

// Isolation of a transaction (dbExpress names); the connection and the
// Firebird isolation guard both take it.
enum TDBXIsolation { ReadCommitted, RepeatableRead, DirtyRead, Serializable, Snapshot };

struct TUnassignedValue
{
    bool operator==(const TUnassignedValue &) const { return true; }
};
Q_DECLARE_METATYPE(TUnassignedValue)

QVariant UnassignedValue();
bool IsUnassigned(const QVariant &v);
// Null: invalid QVariant, or a typed null (QVariant(QMetaType)).
bool IsNullValue(const QVariant &v);
