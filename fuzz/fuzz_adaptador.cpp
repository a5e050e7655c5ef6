// The SQL Server parameter inlining and the dialect adapter (with the price
// rewrite). The input is a statement and, after NUL bytes, the values of its
// parameters in order. Oracle: no literal's content ever changes. Every
// literal of the statement comes out of the inlining and of the adapter
// (for every database kind) as it went in; the only new literals are the
// values, quoted.
#include "FuzzApoio.h"
#include "framework/BrevikUtilsSQL.h"
#include "framework/ModuloDados.h"
#include "platform/data/SqlTrechos.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

namespace {

// The closed literals of a statement, sorted. A quote that never closes
// makes the statement invalid whatever is done to it (the database refuses
// it), so what runs into it is no change of a value.
QStringList Literais(const QString &sql)
{
    QStringList r;
    for (const TTrechoSQL &t : TrechosSQL(sql))
        if (t.Tipo == TTipoTrecho::Literal && t.Fechado)
            r << sql.mid(t.Inicio, t.Tamanho);
    r.sort();
    return r;
}

// Every literal of `antes` is in `depois` and every other literal of
// `depois` is one of `novos`.
bool SoNovosLiterais(const QString &antes, const QString &depois, const QStringList &novos)
{
    QStringList sobra = Literais(depois);
    for (const QString &l : Literais(antes)) {
        const qsizetype i = sobra.indexOf(l);
        if (i < 0)
            return false;
        sobra.removeAt(i);
    }
    return std::all_of(sobra.begin(), sobra.end(), [&](const QString &l) { return novos.contains(l); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;  // the rules are quadratic; long texts only slow the search
    const QStringList partes = fuzz::Partes(data, size);
    const QString comando = partes.first();

    TParams params;
    params.ParseSQL(comando, true);
    QStringList novos;
    for (int i = 0; i < params.Count(); ++i) {
        const QString valor = i + 1 < partes.size() ? partes[i + 1] : QStringLiteral("v");
        params[i].SetAsString(valor);
        novos << rtl::QuotedStr(valor);
    }
    QString trabalho = QuebrasParaBrancos(comando) + u' ';
    const QString antes = trabalho;
    InlineParametros(trabalho, params);
    if (!SoNovosLiterais(antes, trabalho, novos))
        fuzz::Falha("the inlining changed a literal");

    for (const char *banco : {"SQLSERVER", "INTERBASE"}) {
        for (const bool forca : {false, true}) {
            const QString saida = AdaptaSQLBanco(trabalho, QString::fromLatin1(banco), 2, forca);
            if (Literais(saida) != Literais(trabalho))
                fuzz::Falha("the adapter changed a literal");
        }
    }
    return 0;
}
