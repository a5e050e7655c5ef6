// The one-pass filling of SQL text (rtl::Preenche) with the shapes of the
// server's statements: numbers and quoted texts in any order, placeholders
// repeated and past %9. The input is up to three texts separated by NUL
// bytes. Oracle: the statement's literals are exactly the quoted values, in
// the order their placeholders stand, and nothing outside them changes: no
// "%N" inside a value is ever replaced and no value leaves its literal.
#include "FuzzApoio.h"
#include "platform/data/SqlTrechos.h"
#include "platform/rtl/Strings.h"

namespace {

// The closed literals of `sql`, in order, and the code between them.
void Separa(const QString &sql, QStringList &literais, QString &codigo)
{
    for (const TTrechoSQL &t : TrechosSQL(sql)) {
        if (t.Tipo == TTipoTrecho::Literal && t.Fechado)
            literais << sql.mid(t.Inicio, t.Tamanho);
        else
            codigo += sql.mid(t.Inicio, t.Tamanho);
    }
}

void Confere(const QString &sql, const QStringList &esperados, const QString &codigo)
{
    QStringList literais;
    QString resto;
    Separa(sql, literais, resto);
    if (literais != esperados)
        fuzz::Falha("a value did not reach its literal whole");
    if (resto != codigo)
        fuzz::Falha("the text outside the values changed");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QStringList partes = fuzz::Partes(data, size);
    const QString a = partes.value(0), b = partes.value(1), c = partes.value(2);
    const QString qa = rtl::QuotedStr(a), qb = rtl::QuotedStr(b), qc = rtl::QuotedStr(c);

    // The dual-taxation balance: ten placeholders, texts at %6 and %7.
    Confere(rtl::Preenche(QStringLiteral("update T set Q = Q %1 %2 where E = %3 and R = %4 and N = %5"
                                         " and S = %6 and T = %7 and C = %8 and I = %9 and O = %10"),
                          QStringLiteral("+"), QStringLiteral("2.00"), 1, 2, 900, qa, qb, 3, 55, 1),
            {qa, qb},
            QStringLiteral("update T set Q = Q + 2.00 where E = 1 and R = 2 and N = 900"
                           " and S =  and T =  and C = 3 and I = 55 and O = 1"));
    // A text between numbers (attendance origin, log-in address).
    Confere(rtl::Preenche(QStringLiteral("select C from A where E = %1 and R = %2 and O = %3 and V = %4"), 1, 2,
                          qa, 15),
            {qa}, QStringLiteral("select C from A where E = 1 and R = 2 and O =  and V = 15"));
    // An IN list of literals and two more values after it.
    const QString lista = QStringLiteral("'V', ") + qb;
    Confere(rtl::Preenche(QStringLiteral("select count(*) from K where O in (%1) and U = %2 and D = %3"), lista, 7,
                          qc),
            {QStringLiteral("'V'"), qb, qc}, QStringLiteral("select count(*) from K where O in (, ) and U = 7 and D = "));
    // A placeholder used twice, the values in reverse order of their texts.
    Confere(rtl::Preenche(QStringLiteral("select 1 from X where A = %2 and B = %1 or A2 = %2"), qa, qb),
            {qb, qa, qb}, QStringLiteral("select 1 from X where A =  and B =  or A2 = "));
    return 0;
}
