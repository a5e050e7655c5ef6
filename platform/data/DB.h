#pragma once
// The dataset layer every module keeps its data in: fields with the Delphi
// field kinds and class names, parameters, and the dataset base with its
// records, state, navigation, editing, filters and events. Each class family
// has a header of its own; this one gathers them for the units that use the
// whole layer.
#include "platform/data/DBAggregates.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/DBErrors.h"
#include "platform/data/DBEvents.h"
#include "platform/data/DBFields.h"
#include "platform/data/DBParams.h"
#include "platform/data/DBTypes.h"
