#include "platform/data/SqlTrechos.h"

namespace {

// The end (exclusive) of a quoted stretch opened at `inicio` by `aspa`;
// -1 when it never closes.
int FimCitacao(const QString &sql, int inicio, QChar aspa)
{
    const int n = int(sql.size());
    int i = inicio + 1;
    while (i < n) {
        if (sql[i] == aspa) {
            // A doubled quote is an escaped quote, not the end. For 'it''s' starting at 0, the
            // pair at 3 and 4 is skipped and 7 is returned.
            if (i + 1 < n && sql[i + 1] == aspa) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return -1;
}

} // namespace

QVector<TTrechoSQL> TrechosSQL(const QString &sql)
{
    QVector<TTrechoSQL> trechos;
    const int n = int(sql.size());
    int codigo = 0;  // start of the code stretch being read
    auto fecha = [&](TTipoTrecho tipo, int inicio, int fim, bool fechado) {
        if (inicio > codigo)
            trechos.push_back({TTipoTrecho::Codigo, codigo, inicio - codigo, true});
        trechos.push_back({tipo, inicio, fim - inicio, fechado});
        // The next code stretch starts right after this one, so no two stretches overlap or leave
        // a gap.
        codigo = fim;
    };
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const QChar prox = i + 1 < n ? sql[i + 1] : QChar();
        int fim = -1;
        bool fechado = true;
        TTipoTrecho tipo = TTipoTrecho::Codigo;
        if (c == u'\'' || c == u'"') {
            fim = FimCitacao(sql, i, c);
            fechado = fim >= 0;
            fim = fechado ? fim : n;
            tipo = c == u'\'' ? TTipoTrecho::Literal : TTipoTrecho::Identificador;
        } else if (c == u'/' && prox == u'*') {
            const int f = int(sql.indexOf(QLatin1String("*/"), i + 2));
            fechado = f >= 0;
            fim = fechado ? f + 2 : n;
            tipo = TTipoTrecho::Comentario;
        } else if (c == u'-' && prox == u'-') {
            const int f = int(sql.indexOf(u'\n', i + 2));
            // A line comment stops before its line feed, which falls into the next code stretch;
            // QuebrasParaBrancos relies on that position.
            fim = f < 0 ? n : f;
            tipo = TTipoTrecho::Comentario;
        }
        // Any other character belongs to code and is only stepped over. The pending code stretch
        // is emitted at the next non-code stretch or after the loop.
        if (fim < 0) {
            ++i;
            continue;
        }
        fecha(tipo, i, fim, fechado);
        i = fim;
    }
    if (n > codigo)
        trechos.push_back({TTipoTrecho::Codigo, codigo, n - codigo, true});
    return trechos;
}

bool TemDoisPontosNoCodigo(const QString &sql)
{
    for (const TTrechoSQL &t : TrechosSQL(sql))
        if (t.Tipo == TTipoTrecho::Codigo && QStringView(sql).mid(t.Inicio, t.Tamanho).contains(u':'))
            return true;
    return false;
}

QString QuebrasParaBrancos(const QString &sql)
{
    QString r = sql;
    int depoisDeComentario = -1;  // the line feed that ends a line comment
    for (const TTrechoSQL &t : TrechosSQL(sql)) {
        // In "a--x\nb" the comment covers 1 to 3, so the line feed at 4 is remembered and kept in
        // the code stretch that starts there.
        if (t.Tipo == TTipoTrecho::Comentario && sql[t.Inicio] == u'-')
            depoisDeComentario = t.Inicio + t.Tamanho;
        if (t.Tipo != TTipoTrecho::Codigo)
            continue;
        for (int i = t.Inicio; i < t.Inicio + t.Tamanho; ++i)
            if (r[i] == u'\n' && i != depoisDeComentario)
                r[i] = u' ';
    }
    return r;
}
