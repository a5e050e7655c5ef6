// The JSON readers: the dataset JSON (JSONParaDataSet, PreencheDataSetJSON,
// with and without field definitions) and the JSON request of GravaBanco.
// Any text is read or refused with our own exception.
#include "FuzzApoio.h"
#include "framework/BrevikUtilsDataSetJSON.h"
#include "framework/udmConexaoServer.h"
#include "platform/rtl/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Aplicacao();
    const QString texto = fuzz::Texto(data, size);
    try {
        std::unique_ptr<TClientDataSet> linhas;
        QString tabela, where, acao;
        JSONParaDataSet(texto, linhas, tabela, where, acao);
    } catch (const rtl::Exception &) {
    }
    try {
        TClientDataSet ds;
        PreencheDataSetJSON(&ds, texto);
    } catch (const rtl::Exception &) {
    }
    try {
        TFieldDefs defs;
        defs.Add(QStringLiteral("ID"), ftInteger);
        defs.Add(QStringLiteral("GRANDE"), ftLargeint);
        defs.Add(QStringLiteral("VALOR"), ftFloat);
        defs.Add(QStringLiteral("DTA"), ftDate);
        defs.Add(QStringLiteral("NOME"), ftString, 10);
        TClientDataSet ds;
        PreencheDataSetJSON(&ds, texto, &defs);
    } catch (const rtl::Exception &) {
    }
    try {
        (void)LeGravacaoJSON(texto);
    } catch (const rtl::Exception &) {
    }
    return 0;
}
