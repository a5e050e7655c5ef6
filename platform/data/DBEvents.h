/*
 * Declares the callback types that datasets and fields keep as std::function members (events such
 * as BeforeOpen or OnFilterRecord); a handler writes its answer back through the reference
 * parameters, as Accept, Text or Action.
 */
#pragma once
// The event types of datasets and fields, named and shaped like the VCL ones.

#include "platform/data/DBErrors.h"
#include "platform/data/DBTypes.h"

#include <QString>

#include <functional>

// Forward declarations suffice, since these aliases only name pointers to the classes.
class TDataSet;
class TField;
class TCustomClientDataSet;

using TDataSetNotifyEvent = std::function<void(TDataSet *DataSet)>;
using TFilterRecordEvent = std::function<void(TDataSet *DataSet, bool &Accept)>;
using TFieldNotifyEvent = std::function<void(TField *Sender)>;
using TFieldGetTextEvent = std::function<void(TField *Sender, QString &Text, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField *Sender, const QString &Text)>;
using TReconcileErrorEvent = std::function<void(TCustomClientDataSet *DataSet, EReconcileError &E,
                                                TUpdateKind UpdateKind, TReconcileAction &Action)>;
