// The filter parser of the client dataset, on a small dataset: any text
// filters or raises EDatabaseError (deep nesting included).
#include "FuzzApoio.h"
#include "platform/data/DBClient.h"

#include <memory>

namespace {

// Builds three rows whose names differ only in case or accent and whose values are positive,
// negative and zero, so case and number comparisons have rows to tell apart.
std::unique_ptr<TClientDataSet> Dados()
{
    auto cds = std::make_unique<TClientDataSet>();
    cds->FieldDefs().Add(QStringLiteral("CODIGO"), ftInteger);
    cds->FieldDefs().Add(QStringLiteral("NOME"), ftString, 20);
    cds->FieldDefs().Add(QStringLiteral("VALOR"), ftFloat);
    cds->FieldDefs().Add(QStringLiteral("DATA"), ftDate);
    cds->CreateDataSet();
    const struct
    {
        int codigo;
        const char *nome;
        double valor;
    } linhas[] = {{1, "Óleo", 10.5}, {2, "filtro", -3}, {3, "Filtro", 0}};
    for (const auto &l : linhas) {
        cds->Append();
        cds->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(l.codigo);
        cds->FieldByName(QStringLiteral("NOME"))->SetAsString(QString::fromUtf8(l.nome));
        cds->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(l.valor);
        // DATA is a day serial: code 1 stores 45001.
        cds->FieldByName(QStringLiteral("DATA"))->SetAsDateTime(45000 + l.codigo);
        cds->Post();
    }
    return cds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Aplicacao();
    // One dataset serves the whole run, so each input first clears the previous filter state.
    static std::unique_ptr<TClientDataSet> cds = Dados();
    try {
        cds->SetFiltered(false);
        // An odd input length turns on case-insensitive matching: 5 bytes sets it, 4 bytes leaves
        // no options.
        cds->SetFilterOptions(size % 2 ? TFilterOptions(foCaseInsensitive) : TFilterOptions());
        cds->SetFilter(fuzz::Texto(data, size));
        cds->SetFiltered(true);
        // Every passing row is visited and read, so matching runs as well as the SetFilter call.
        for (cds->First(); !cds->Eof(); cds->Next())
            (void)cds->FieldByName(QStringLiteral("CODIGO"))->AsInteger();
    } catch (const rtl::Exception &) {
    }
    return 0;
}
