#pragma once
// The utility unit shared by every layer: each group of routines lives in a
// header of its own and is gathered here.
#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsListas.h"
#include "framework/BrevikUtilsTexto.h"
#include "framework/BrevikUtilsLog.h"
#include "framework/BrevikUtilsSQL.h"
#include "framework/BrevikUtilsCallback.h"
#include "framework/BrevikUtilsREST.h"
