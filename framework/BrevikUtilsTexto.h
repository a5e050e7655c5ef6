#pragma once
// The routines once gathered in this unit, now one unit per concern; this
// header includes them all so that existing callers keep compiling. New code
// includes the unit it needs.

#include "framework/BrevikUtilsCadeias.h"
#include "framework/BrevikUtilsMascaras.h"
#include "framework/BrevikUtilsArredondamento.h"
#include "framework/BrevikUtilsMontaSQL.h"
#include "framework/BrevikUtilsDataSetJSON.h"
#include "framework/BrevikUtilsMensagem.h"
#include "framework/BrevikUtilsMemoria.h"
#include "framework/BrevikUtilsSenha.h"
