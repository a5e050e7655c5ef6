#pragma once
// The SQL monitor lives with the connection that feeds it (platform/data/SqlExpr.h).
#include "platform/data/SqlExpr.h"
