#pragma once
// How many statements this process had the Firebird engine prepare and run,
// counted where the Qt driver hands them to the client library: the program
// provides isc_dsql_prepare and the isc_dsql_execute family ahead of the
// library (it exports them, platform/data/exporta.list), counts and passes
// each call on. What a test counts between two readings is every statement
// the engine saw, whoever sent it (the driver's own catalogue queries too).
struct TContagemFirebird
{
    long Preparados = 0;
    long Executados = 0;
};

// The counts so far (all threads).
TContagemFirebird ContagemFirebird();
