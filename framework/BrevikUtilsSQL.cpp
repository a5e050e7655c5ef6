#include "framework/BrevikUtilsSQL.h"

#include "framework/BrevikUtilsDatas.h"
#include "platform/data/DialetoBanco.h"
#include "platform/data/SqlTrechos.h"
#include "platform/rtl/Strings.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <climits>

// The rules below are written the way the statements were always adapted,
// with the run time's string routines: positions count from 1, "upper" only
// changes the letters a..z (so positions found in it hold in the text
// itself), replacements ignore case and never rescan what they inserted, and
// "trim" drops every character whose code is at most 32. Keywords are
// searched in the upper-cased text; blanks, punctuation and aliases in the
// text itself.

namespace {

constexpr int kTudo = INT_MAX / 2;

QString Upper(const QString &s) { return rtl::UpperCase(s); }
int Pos(const QString &sub, const QString &s) { return rtl::Pos(sub, s); }
int PosU(const QString &keyword, const QString &s) { return Pos(Upper(keyword), Upper(s)); }
bool Has(const QString &s, const QString &sub) { return Pos(sub, s) > 0; }
bool HasU(const QString &s, const QString &keyword) { return PosU(keyword, s) > 0; }
QString Copy(const QString &s, int index, int count) { return rtl::Copy(s, index, count); }
QString From(const QString &s, int index) { return Copy(s, index, kTudo); }
QString Trim(const QString &s) { return rtl::Trim(s); }

QString ReplaceAll(const QString &s, const QString &velho, const QString &novo)
{
    return rtl::StringReplace(s, velho, novo, rtl::rfReplaceAll | rtl::rfIgnoreCase);
}

QString ReplaceFirst(const QString &s, const QString &velho, const QString &novo)
{
    return rtl::StringReplace(s, velho, novo, rtl::rfIgnoreCase);
}

// The text from its first character up to and including the first character
// after which "(" and ")" read so far are equal and not zero; all of the text
// when that never happens (fechou tells which).
QString BalancedPrefix(const QString &t, bool *fechou = nullptr)
{
    int abre = 0;
    int fecha = 0;
    for (int i = 0; i < t.size(); ++i) {
        if (t.at(i) == u'(')
            ++abre;
        else if (t.at(i) == u')')
            ++fecha;
        if (abre != 0 && abre == fecha) {
            if (fechou)
                *fechou = true;
            return t.left(i + 1);
        }
    }
    if (fechou)
        *fechou = false;
    return t;
}

bool StartsWithU(const QString &s, const QString &keyword) { return Upper(s).startsWith(Upper(keyword)); }

// ---------------------------------------------------------------- Literals and comments

// The rules read the statement as plain text, so what stands inside a quoted
// literal or a comment would be read as SQL (" ON ", "||", a price column, a
// ")" closing an aggregate) and rewritten: a value could become statement
// text. Before the rules run, the content of each literal and comment is
// hidden: every character but the blank becomes one private-use character of
// its own for that stretch. Delimiters and blanks stay, so the rules that
// count quotes or split words at blanks read the same shape as before and the
// statements keep their output. Afterwards every stretch gets its text back.
class TTextoProtegido
{
public:
    explicit TTextoProtegido(const QString &sql) : m_original(sql), m_texto(sql)
    {
        for (const TTrechoSQL &t : TrechosSQL(sql)) {
            // A quote or comment that never closes makes the statement
            // invalid whatever the rules do, and text they add at the end
            // would run into it: such a statement is not rewritten.
            if (!t.Fechado) {
                m_valido = false;
                return;
            }
            if (t.Tipo != TTipoTrecho::Literal && t.Tipo != TTipoTrecho::Comentario)
                continue;
            if (m_trechos.size() >= kMascaras) {
                m_valido = false;
                return;
            }
            const QChar mascara(char16_t(kPrimeiraMascara + m_trechos.size()));
            const int abre = t.Tipo == TTipoTrecho::Literal ? 1 : 2;
            const int fecha = !t.Fechado ? 0 : t.Tipo == TTipoTrecho::Literal ? 1 : TrechoFechaLinha(sql, t) ? 0 : 2;
            bool oculta = false;
            for (int i = t.Inicio + abre; i < t.Inicio + t.Tamanho - fecha; ++i) {
                if (sql[i] != u' ') {
                    m_texto[i] = mascara;
                    oculta = true;
                }
            }
            const bool linha = t.Tipo == TTipoTrecho::Comentario && TrechoFechaLinha(sql, t) && t.Inicio + t.Tamanho < sql.size();
            m_trechos.push_back(
                {oculta ? m_texto.mid(t.Inicio, t.Tamanho) : QString(), sql.mid(t.Inicio, t.Tamanho), linha});
        }
    }

    // False when the statement holds more literals and comments than there
    // are private-use characters, or one of them never closes: it is then
    // not rewritten at all.
    bool Valido() const { return m_valido; }
    const QString &Texto() const { return m_texto; }

    // The rewritten text with every literal and comment back. False when a
    // rule cut or copied one of them: the rewritten text must then not run.
    bool Restaura(QString &reescrito) const
    {
        for (const TTrecho &t : m_trechos) {
            // A line comment must still end at its line feed, or it would
            // swallow the statement after it.
            if (t.fimDeLinha && !reescrito.contains((t.oculto.isEmpty() ? t.original : t.oculto) + u'\n'))
                return false;
            if (t.oculto.isEmpty())
                continue;
            if (!reescrito.contains(t.oculto))
                return false;
            reescrito.replace(t.oculto, t.original);
        }
        return ContaMascaras(reescrito) == ContaMascaras(m_original) && MesmosTrechos(reescrito);
    }

private:
    static constexpr int kPrimeiraMascara = 0xE000;
    static constexpr int kMascaras = 0xF900 - 0xE000;  // the private-use area of the first plane

    static bool TrechoFechaLinha(const QString &sql, const TTrechoSQL &t) { return sql[t.Inicio] == u'-'; }

    // The literals and comments of `sql`, sorted; a comment without the
    // blanks that end it (the adapter trims the statement, and a line comment
    // may be its last words). False when one of them never closes.
    static bool TrechosProtegidos(const QString &sql, QStringList &trechos)
    {
        for (const TTrechoSQL &t : TrechosSQL(sql)) {
            if (!t.Fechado)
                return false;
            if (t.Tipo == TTipoTrecho::Literal)
                trechos << sql.mid(t.Inicio, t.Tamanho);
            else if (t.Tipo == TTipoTrecho::Comentario)
                trechos << rtl::TrimRight(sql.mid(t.Inicio, t.Tamanho));
        }
        trechos.sort();
        return true;
    }

    // A literal or comment that holds nothing but blanks has nothing hidden,
    // so the checks above cannot see a rule split it at one of its blanks
    // ("x || o' '" becomes "cast(o' as varchar(1000))'"): the quotes then
    // pair up differently and a literal changes. The rewritten text must
    // hold exactly the literals and comments of the original.
    bool MesmosTrechos(const QString &reescrito) const
    {
        QStringList antes;
        QStringList depois;
        return TrechosProtegidos(m_original, antes) && TrechosProtegidos(reescrito, depois) && antes == depois;
    }

    int ContaMascaras(const QString &s) const
    {
        int n = 0;
        for (const QChar c : s)
            n += c.unicode() >= kPrimeiraMascara && c.unicode() < kPrimeiraMascara + int(m_trechos.size());
        return n;
    }

    const QString m_original;
    QString m_texto;
    struct TTrecho
    {
        QString oculto;  // hidden form (empty: nothing hidden)
        QString original;
        bool fimDeLinha;  // a line comment followed by its line feed
    };
    QList<TTrecho> m_trechos;
    bool m_valido = true;
};

// ---------------------------------------------------------------- SQL Server

// Aggregates: "SUM (" and the like lose the blank before the parenthesis.
QString EspacamentoAgregados(QString sql)
{
    static const std::array<const char *, 10> comBranco = {" SUM (", ",SUM (", " COUNT (", ",COUNT (", " MIN (", ",MIN (",
                                                          " MAX (", ",MAX (", " AVG (", ",AVG ("};
    static const std::array<const char *, 10> semBranco = {" SUM(", ",SUM(", " COUNT(", ",COUNT(", " MIN(", ",MIN(",
                                                          " MAX(", ",MAX(", " AVG(", ",AVG("};
    auto algum = [&sql]() {
        for (const char *p : comBranco)
            if (HasU(sql, QString::fromLatin1(p)))
                return true;
        return false;
    };
    while (algum()) {
        for (size_t i = 0; i < comBranco.size(); ++i)
            sql = ReplaceAll(sql, QString::fromLatin1(comBranco[i]), QString::fromLatin1(semBranco[i]));
    }
    return sql;
}

// ON conditions: the condition of each ON goes between parentheses, up to the next
// join keyword, WHERE or comma.
QString ParentesesOn(QString sql)
{
    QString saida;
    while (HasU(sql, QStringLiteral(" ON "))) {
        const int p = PosU(QStringLiteral(" ON "), sql);
        saida += Trim(Copy(sql, 1, p + 3));
        sql = From(sql, p + 3);
        if (Trim(sql).startsWith(u'('))
            continue;
        if (!HasU(sql, QStringLiteral("LEFT ")) && !HasU(sql, QStringLiteral("RIGHT ")) && !HasU(sql, QStringLiteral("INNER ")) &&
            !HasU(sql, QStringLiteral("FULL ")) && !HasU(sql, QStringLiteral("WHERE ")))
            continue;
        sql = QStringLiteral(" (") + Trim(sql);
        int e = 0;
        for (const QString &k : {QStringLiteral("LEFT"), QStringLiteral("RIGHT"), QStringLiteral("INNER"), QStringLiteral("FULL"),
                                 QStringLiteral("WHERE")}) {
            const int q = PosU(k, sql);
            if (q > 0 && (e == 0 || q < e))
                e = q;
        }
        const int virgula = Pos(QStringLiteral(","), sql);
        if (virgula > 0 && (e == 0 || virgula < e))
            e = virgula;
        if (e == 0) {
            sql += QStringLiteral(") ");
        } else {
            saida += QStringLiteral(" ") + Trim(Copy(sql, 1, e - 1)) + QStringLiteral(") ");
            sql = Trim(From(sql, e));
        }
    }
    return saida + sql;
}

const QStringList &NomesAgregados()
{
    static const QStringList nomes = {QStringLiteral("MAX"), QStringLiteral("SUM"), QStringLiteral("AVG"), QStringLiteral("MIN"),
                                      QStringLiteral("COUNT")};
    return nomes;
}

QString Oculto(const QString &agregado) { return QStringLiteral("SUBSTITUI") + agregado.left(2); }

// The text after the first occurrence of the aggregate name, trimmed; empty
// when the name does not occur.
QString DepoisDoNome(const QString &work, const QString &nome, bool *ocorre)
{
    const int p = PosU(nome, work);
    *ocorre = p > 0;
    return p > 0 ? Trim(From(work, p + int(nome.size()))) : QString();
}

bool SeguidoDeParentese(const QString &work)
{
    for (const QString &n : NomesAgregados()) {
        bool ocorre = false;
        const QString depois = DepoisDoNome(work, n, &ocorre);
        if (ocorre && depois.startsWith(u'('))
            return true;
    }
    return false;
}

bool TemAgregadoNaExpressao(const QString &expr)
{
    static const QStringList marcas = {
        QStringLiteral(" MAX"),          QStringLiteral(" MIN"),          QStringLiteral(" SUM"),          QStringLiteral(" AVG"),
        QStringLiteral(" COUNT"),        QStringLiteral("(MAX"),          QStringLiteral("(MIN"),          QStringLiteral("(SUM"),
        QStringLiteral("(AVG"),          QStringLiteral("(COUNT"),        QStringLiteral(" SUBSTITUIMA"),  QStringLiteral(" SUBSTITUIMI"),
        QStringLiteral(" SUBSTITUISU"),  QStringLiteral(" SUBSTITUIAV"),  QStringLiteral(" SUBSTITUICO"),  QStringLiteral("(SUBSTITUIMA"),
        QStringLiteral("(SUBSTITUIMI"),  QStringLiteral("(SUBSTITUISU"),  QStringLiteral("(SUBSTITUIAV"),  QStringLiteral("(SUBSTITUICO")};
    const QString texto = QStringLiteral(" ") + expr;
    for (const QString &m : marcas)
        if (HasU(texto, m))
            return true;
    return false;
}

// Removes every word AND or WHERE that stands right before the word GROUP;
// the blanks around it stay. Moving the last term out of a WHERE can leave
// more than one blank between the two words (the term goes, its blanks stay),
// so any run of blanks counts: "AND GROUP BY" is never valid SQL.
QString RetiraAntesDoGroup(const QString &sub)
{
    QString r = sub;
    for (const QString &palavra : {QStringLiteral("AND"), QStringLiteral("WHERE")}) {
        int de = 0;
        for (;;) {
            const QString ur = Upper(r);
            const int achou = int(ur.indexOf(palavra, de));
            if (achou < 0)
                break;
            int depois = achou + int(palavra.size());
            const bool inicioPalavra = achou == 0 || r.at(achou - 1) == u' ';
            int brancos = 0;
            while (depois + brancos < r.size() && r.at(depois + brancos) == u' ')
                ++brancos;
            const int g = depois + brancos;
            const bool seguidoDeGroup = brancos > 0 && ur.mid(g, 5) == QLatin1String("GROUP") &&
                                        (g + 5 >= r.size() || r.at(g + 5).unicode() <= 32);
            if (inicioPalavra && seguidoDeGroup) {
                r.remove(achou, int(palavra.size()));
                de = achou;
            } else {
                de = achou + 1;
            }
        }
    }
    return r;
}

QString UltimaPalavra(const QString &s)
{
    const int b = int(s.lastIndexOf(u' '));
    return b < 0 ? s : s.mid(b + 1);
}

// One rewrite of an aggregate over a correlated sub-select: the sub-select under the aggregate becomes a
// derived table T<n> joined with "left outer join" after the outer alias.
// Each member runs one step; a step that cannot go on answers false and the
// work text is left alone (no outer alias, no term naming it, or no place for
// the join).
class TSubSelectParaJoin
{
public:
    TSubSelectParaJoin(const QString &work, const QString &agregado, int n)
        : m_work(work), m_agregado(agregado), m_tn(QStringLiteral("T") + QString::number(n))
    {
    }

    bool Executa(QString &work)
    {
        if (!ExtraiSubSelect())
            return false;
        MarcaColunaValor();
        LeAliases();
        if (!AchaAliasExterno() || !MoveTermos())
            return false;
        ArrumaSubSelect();
        return ColocaJoin(work);
    }

private:
    // 3. The sub-select itself, up to the ")" that closes the aggregate.
    bool ExtraiSubSelect()
    {
        const QString b = Trim(From(m_work, PosU(m_agregado, m_work) + int(m_agregado.size())));
        const int ps = PosU(QStringLiteral("SELECT"), b);
        if (ps == 0)
            return false;
        int abre = 0;
        int fecha = 0;
        int fim = 0;
        for (int i = ps; i <= b.size() && fim == 0; ++i) {
            const QChar c = b.at(i - 1);
            if (c == u'(')
                ++abre;
            else if (c == u')' && ++fecha > abre)
                fim = i;
        }
        m_sub = fim > 0 ? Copy(b, ps, fim - ps) : From(b, ps);
        m_w = ReplaceFirst(m_work, m_sub, QStringLiteral(" PONTO_DE_SUBSTITUICAO "));
        return true;
    }

    // 4. The value column.
    void MarcaColunaValor()
    {
        const QString rest = Trim(From(m_sub, 7));
        QString expr = Copy(rest, 1, PosU(QStringLiteral(" FROM"), rest));
        if (Has(expr, QStringLiteral("(")))
            expr = BalancedPrefix(rest);
        m_sub = ReplaceFirst(m_sub, expr, expr + QStringLiteral(" VALOR "));
        m_agrupa = TemAgregadoNaExpressao(expr);
    }

    // 5. Aliases of the FROM list (the first 20 tables; a longer list is
    // read no further).
    void LeAliases()
    {
        const int pf = PosU(QStringLiteral(" FROM "), m_sub);
        const int pw = PosU(QStringLiteral(" WHERE "), m_sub);
        QString from = (pf > 0 ? Trim(Copy(m_sub, pf + 5, pw - (pf + 5) + 1)) : QString()) + QStringLiteral(" ");
        for (size_t i = 0; i < m_aliases.size() && !Trim(from).isEmpty(); ++i)
            m_aliases[i] = ProximoAlias(from);
    }

    static QString ProximoAlias(QString &from)
    {
        const int bl = Pos(QStringLiteral(" "), from);
        const QString primeira = Upper(bl > 0 ? Copy(from, 1, bl - 1) : from);
        if (primeira == QLatin1String("LEFT") || primeira == QLatin1String("RIGHT") || primeira == QLatin1String("INNER") ||
            primeira == QLatin1String("FULL")) {
            const int pj = PosU(QStringLiteral("JOIN "), from);
            if (pj > 0)
                from = Trim(From(from, pj + 4));
            from = ReplaceFirst(from, QStringLiteral(" ON "), QStringLiteral(" "));
            from = ReplaceFirst(from, QStringLiteral(" ON("), QStringLiteral("("));
            const int pa = Pos(QStringLiteral("("), from);
            if (pa > 0)
                from = ReplaceFirst(from, BalancedPrefix(From(from, pa)), QStringLiteral(" "));
        }
        const int branco = Pos(QStringLiteral(" "), from);
        QString entrada = branco > 0 ? Copy(from, 1, branco) : QString();
        from = Trim(From(from, branco)) + QStringLiteral(" ");
        const int virgula = Pos(QStringLiteral(","), from);
        if (virgula > 0) {
            entrada = Trim(Copy(from, 1, virgula - 1));
            from = Trim(From(from, virgula + 1)) + QStringLiteral(" ");
            return entrada;
        }
        const int b2 = Pos(QStringLiteral(" "), from);
        entrada = Trim(Copy(from, 1, b2));
        from = Trim(From(from, b2 + 1));
        const int fp = Pos(QStringLiteral(")"), from);
        const int fv = Pos(QStringLiteral(","), from);
        if (fp > 0 && fv > 0 && fp < fv)
            from = Trim(From(from, fp + 1));
        else if (fp > 0 && fv > 0 && fv < fp)
            from = Trim(From(from + QStringLiteral(" "), fv + 1));
        return entrada;
    }

    bool EhAliasInterno(const QString &t) const
    {
        return std::find(m_aliases.begin(), m_aliases.end(), t) != m_aliases.end();
    }

    // 6. The outer alias: the first qualifier of a WHERE term that is not an
    // alias of the sub-select's own FROM list.
    bool AchaAliasExterno()
    {
        const int pw = PosU(QStringLiteral(" WHERE "), m_sub);
        QString where = pw > 0 ? ReplaceAll(Trim(From(m_sub, pw + 6)) + QStringLiteral(" "), QStringLiteral(" AND "),
                                            QStringLiteral(" "))
                               : QString();
        while (m_externo.isEmpty() && !Trim(where).isEmpty()) {
            const int ig = Pos(QStringLiteral("="), where);
            QString termo = Copy(where, 1, ig);
            where = Trim(From(where, ig + 1)) + QStringLiteral(" ");
            const int bl = Pos(QStringLiteral(" "), where);
            termo += Copy(where, 1, bl);
            where = Trim(From(where, bl + 1)) + QStringLiteral(" ");
            m_externo = QualificadorExterno(termo);
        }
        return !m_externo.isEmpty();
    }

    QString QualificadorExterno(const QString &termo) const
    {
        QString token;
        for (const QChar c : termo) {
            if (c == u' ' || c == u'=') {
                token.clear();
            } else if (c == u'.') {
                const QString t = Trim(token);
                if (EhAliasInterno(t))
                    token.clear();
                else if (!token.isEmpty())
                    return t;
            } else {
                token += c;
            }
        }
        return QString();
    }

    bool NomeiaExterno(const QString &termo) const
    {
        return Has(termo, QStringLiteral(" ") + m_externo + QStringLiteral(".")) ||
               Has(termo, QStringLiteral("=") + m_externo + QStringLiteral("."));
    }

    // 7. Terms naming the outer alias move to the join condition.
    bool MoveTermos()
    {
        const int pw = PosU(QStringLiteral(" WHERE "), m_sub);
        QString where = pw > 0 ? Trim(From(m_sub, pw + 7)) + QStringLiteral(" ") : QString();
        while (!Trim(where).isEmpty()) {
            const int pa = PosU(QStringLiteral("AND "), where);
            if (pa == 0) {
                const QString termo = QStringLiteral(" ") + Trim(where);
                where.clear();
                if (!HasU(termo, QStringLiteral("SELECT")) && NomeiaExterno(termo)) {
                    m_sub = ReplaceFirst(m_sub, termo, QStringLiteral(" "));
                    MoveTermo(termo, QStringLiteral(", "));
                }
                continue;
            }
            const QString termo = QStringLiteral(" ") + Trim(Copy(where, 1, pa - 1)) + QStringLiteral(" ");
            if (HasU(termo, QStringLiteral("SELECT"))) {
                where = Trim(From(where, int(BalancedPrefix(where).size()) + 1)) + QStringLiteral(" ");
                continue;
            }
            if (NomeiaExterno(termo)) {
                m_sub = ReplaceFirst(m_sub, Copy(where, 1, pa + 2), QStringLiteral(" "));
                MoveTermo(termo, QStringLiteral(","));
            }
            where = Trim(From(where, pa + 3)) + QStringLiteral(" ");
        }
        return !m_join.isEmpty();
    }

    // 8. One term: its inner column is qualified with the derived table's
    // name and joins the select list (and the grouping when the value is an
    // aggregate).
    void MoveTermo(QString termo, const QString &separador)
    {
        const int pe = Pos(QStringLiteral("="), termo);
        const int po = Pos(m_externo + QStringLiteral("."), termo);
        const QString coluna = pe < po ? Trim(Copy(termo, 1, pe - 1)) : Trim(From(termo, pe + 1));
        const QString qualificada = m_tn + QStringLiteral(".") + coluna;
        if (Has(coluna, QStringLiteral(".")))
            termo = ReplaceFirst(termo, coluna, m_tn + From(coluna, Pos(QStringLiteral("."), coluna)));
        else if (Has(termo, QStringLiteral("=") + coluna))
            termo = ReplaceFirst(termo, QStringLiteral("=") + coluna, QStringLiteral("=") + qualificada);
        else
            termo = ReplaceFirst(termo, QStringLiteral(" ") + coluna, QStringLiteral(" ") + qualificada);
        m_join = m_join.isEmpty() ? termo : m_join + QStringLiteral(" and ") + termo;
        const int pd = PosU(QStringLiteral("DISTINCT"), m_sub);
        if (pd >= 1 && pd <= 11)
            m_sub = QStringLiteral("select distinct ") + coluna + QStringLiteral(",") + From(m_sub, pd + 8);
        else
            m_sub = QStringLiteral("select ") + coluna + separador + From(m_sub, 7);
        if (!m_agrupa)
            return;
        if (HasU(m_sub, QStringLiteral("GROUP")) && HasU(m_sub, QStringLiteral("BY")))
            m_sub = m_sub + QStringLiteral(", ") + coluna;
        else
            m_sub = Trim(m_sub) + QStringLiteral(" Group by ") + coluna;
    }

    // 9. Tidying: a WHERE or AND left without terms goes.
    void ArrumaSubSelect()
    {
        m_sub = Trim(m_sub);
        if (Upper(UltimaPalavra(m_sub)) == QLatin1String("WHERE"))
            m_sub = Trim(Copy(m_sub, 1, int(m_sub.size()) - 5));
        if (Upper(UltimaPalavra(m_sub)) == QLatin1String("AND"))
            m_sub = Trim(Copy(m_sub, 1, int(m_sub.size()) - 3));
        if (HasU(m_sub, QStringLiteral("GROUP")))
            m_sub = RetiraAntesDoGroup(m_sub);
    }

    // 10 to 13. The join text goes after the outer alias (after its ON
    // condition when the alias names a joined table), and the value takes
    // the sub-select's place. The alias is looked for in any case, so an
    // alias written in lower case still finds its ON condition.
    bool ColocaJoin(QString &work)
    {
        const QString textoJoin = QStringLiteral(" left outer join (") + m_sub + QStringLiteral(") ") + m_tn +
                                  QStringLiteral(" on (") + m_join + QStringLiteral(")");
        const int p = PosU(QStringLiteral(" PONTO_DE_SUBSTITUICAO "), m_w);
        m_w = ReplaceFirst(m_w, QStringLiteral(" PONTO_DE_SUBSTITUICAO "), m_tn + QStringLiteral(".VALOR"));
        QString tail = From(m_w, p);
        const QString ex = m_externo;
        const int q = Pos(QStringLiteral(" ") + Upper(ex) + QStringLiteral(" "), Upper(tail));
        const QString depois = q > 0 ? From(tail, q + int(ex.size()) + 2) : QString();
        if (q > 0 && Upper(Copy(Trim(depois), 1, 2)) == QLatin1String("ON")) {
            const QString on = BalancedPrefix(depois);
            tail = ReplaceFirst(tail, on, on + textoJoin);
        } else {
            const QString antes = tail;
            tail = ReplaceFirst(tail, QStringLiteral(" ") + ex + QStringLiteral(" "), QStringLiteral(" ") + ex + QStringLiteral(" ") + textoJoin);
            tail = ReplaceFirst(tail, QStringLiteral(" ") + ex + QStringLiteral("\r"),
                                QStringLiteral(" ") + ex + QStringLiteral("\r") + textoJoin);
            tail = ReplaceFirst(tail, QStringLiteral(" ") + ex + QStringLiteral(","), QStringLiteral(" ") + ex + textoJoin + QStringLiteral(","));
            if (tail == antes)
                return false;
        }
        work = Copy(m_w, 1, p - 1) + tail;
        return true;
    }

    const QString m_work;
    const QString m_agregado;
    const QString m_tn;
    QString m_sub;  // the sub-select being turned into the derived table
    QString m_w;    // the work text with the sub-select's place marked
    bool m_agrupa = false;
    std::array<QString, 20> m_aliases;
    QString m_externo;
    QString m_join;
};

bool TransformaSubSelect(QString &work, const QString &agregado, int n)
{
    return TSubSelectParaJoin(work, agregado, n).Executa(work);
}

// Aggregates whose argument is a correlated sub-select become derived
// tables, which SQL Server accepts (it refuses an aggregate over a sub-query).
QString AgregadosSobreSubSelect(QString sql)
{
    int n = 0;
    bool reescreveu = true;
    // The guards only stop a text the rules cannot settle; no statement of the
    // system comes near them.
    for (int passe = 0; reescreveu && passe < 100; ++passe) {
        reescreveu = false;
        QString work = sql;
        for (int volta = 0; volta < 2000 && SeguidoDeParentese(work); ++volta) {
            QString agregado;
            for (const QString &nome : NomesAgregados()) {
                bool ocorre = false;
                const QString depois = DepoisDoNome(work, nome, &ocorre);
                if (!ocorre || !depois.startsWith(u'('))
                    continue;
                const QString ud = Upper(depois);
                bool temSub = false;
                const int psel = Pos(QStringLiteral("SELECT"), ud);
                if (psel > 0) {
                    if (psel < Pos(QStringLiteral(")"), depois)) {
                        temSub = true;
                    } else {
                        const QString cabeca = Trim(Copy(depois, 1, psel));
                        temSub = NumStr(cabeca, u')') + 1 < NumStr(cabeca, u'(') && !HasU(cabeca, QStringLiteral("FROM"));
                    }
                }
                if (temSub)
                    agregado = nome;
                else
                    work = ReplaceFirst(work, nome, Oculto(nome));
            }
            if (agregado.isEmpty())
                continue;
            if (TransformaSubSelect(work, agregado, n + 1)) {
                ++n;
                reescreveu = true;
            }
            // Rewritten or not, this occurrence is settled for the pass.
            work = ReplaceFirst(work, agregado, Oculto(agregado));
        }
        for (const QString &nome : NomesAgregados())
            work = ReplaceAll(work, Oculto(nome), nome);
        sql = work;
    }
    return sql;
}

// Concatenation: the words of an operand before its last one; a word right after
// "||" is cast unless it is a literal, a CAST or a CASE.
void PalavrasDoOperando(QString &left, QString &saida)
{
    const QString comoVarchar = QStringLiteral(" as varchar(1000))");
    bool marca = false;

    while (Has(left, QStringLiteral(" "))) {
        const int branco = Pos(QStringLiteral(" "), left);
        const QString rest = Trim(From(left, branco));
        if (NumStr(rest, u'(') < NumStr(rest, u')') && left.endsWith(u')') && !Has(left, QStringLiteral(",")) &&
            !HasU(left, QStringLiteral("UNION")) && NumStr(rest, u')') > 1 && !marca) {
            // A parenthesised expression that closes at the end of the
            // operand: keep reading words only while a balanced blank
            // remains before it.
            marca = true;
            int abre = 0;
            int fecha = 0;
            int achou = 0;
            for (int i = int(left.size()); i >= 1; --i) {
                const QChar c = left.at(i - 1);
                if (c == u'(')
                    ++abre;
                else if (c == u')')
                    ++fecha;
                else if (c == u' ' && abre == fecha && abre != 0) {
                    achou = i;
                    break;
                }
            }
            if (achou >= 2)
                continue;
            break;
        }
        marca = false;
        const QString tl = Trim(left);
        const bool coalesce = StartsWithU(tl, QStringLiteral("COALESCE"));
        if (coalesce) {
            bool fechou = false;
            const QString prefixo = BalancedPrefix(left, &fechou);
            if (fechou) {
                saida += prefixo;
                left = Trim(ReplaceFirst(left, prefixo, QString()));
                continue;
            }
        }
        const QString palavraTl = Copy(tl, 1, Pos(QStringLiteral(" "), tl));
        const bool converte = Has(tl, QStringLiteral(" ")) && !HasU(palavraTl, QStringLiteral("CAST")) &&
                              !HasU(palavraTl, QStringLiteral("CASE")) && saida.endsWith(QLatin1String("||")) &&
                              (coalesce ? NumStr(tl, u'\'') != 1 : !Has(palavraTl, QStringLiteral("'")));
        if (converte) {
            if (branco >= 2 && left.at(branco - 2) == u')')
                saida += QStringLiteral(" cast(") + Copy(left, 1, branco - 2) + comoVarchar + QStringLiteral(") ");
            else
                saida += QStringLiteral(" cast(") + Copy(left, 1, branco) + comoVarchar + QStringLiteral(" ");
        } else {
            saida += Copy(left, 1, branco);
        }
        left = From(left, branco + 1);
    }
}

// Concatenation: the last word of the operand, right before "||".
void UltimaPalavraDoOperando(const QString &left, QString &saida)
{
    const QString comoVarchar = QStringLiteral(" as varchar(1000))");
    const QString tl = Trim(left);
    const QString utl = Upper(tl);
    if (tl.isEmpty() || Has(utl, QStringLiteral("CAST")) || Has(QStringLiteral(" ") + utl, QStringLiteral(" CHAR")) ||
        Has(QStringLiteral(" ") + utl, QStringLiteral(" VARCHAR"))) {
        saida += left + QStringLiteral("||");
    } else if (Has(left, QStringLiteral("("))) {
        const int pa = Pos(QStringLiteral("("), left);
        saida += Copy(left, 1, pa) + QStringLiteral("cast(") + From(left, pa + 1) + comoVarchar + QStringLiteral("||");
    } else if (NumStr(tl, u'\'') == 1) {
        saida += left + QStringLiteral("||");
    } else {
        saida += QStringLiteral("cast(") + left + comoVarchar + QStringLiteral("||");
    }
}

// Concatenation, end: the last operand stands at the start of what is left.
QString UltimoOperando(QString sql, QString &saida)
{
    const QString comoVarchar = QStringLiteral(" as varchar(1000))");
    const int virgula = Pos(QStringLiteral(","), sql);
    const QString antesVirgula = virgula > 0 ? Copy(sql, 1, virgula - 1) : sql;
    const int fecha = Pos(QStringLiteral(")"), sql);
    int branco = Pos(QStringLiteral(" "), sql);
    if (branco == 0)
        branco = int(sql.size()) + 1;
    if (StartsWithU(Trim(sql), QStringLiteral("COALESCE")) || sql.startsWith(u'(')) {
        const QString prefixo = BalancedPrefix(sql);
        saida += QStringLiteral("cast (") + prefixo + QStringLiteral(" as varchar(1000)) ");
        sql = Trim(ReplaceFirst(sql, prefixo, QString()));
    } else if (HasU(antesVirgula, QStringLiteral("CAST"))) {
        saida += antesVirgula;
        sql = virgula > 0 ? Trim(From(sql, virgula)) : QString();
    } else if (fecha > 0 && fecha < branco) {
        saida += QStringLiteral("cast(") + Copy(sql, 1, fecha - 1) + comoVarchar;
        sql = Trim(From(sql, fecha));
    } else if (sql.startsWith(u'\'')) {
        const int fimLiteral = int(sql.indexOf(u'\'', 1)) + 1;
        const int tam = fimLiteral > 0 ? fimLiteral : int(sql.size());
        saida += QStringLiteral("cast(") + Copy(sql, 1, tam) + comoVarchar;
        sql = Trim(From(sql, tam + 1));
    } else {
        saida += QStringLiteral("cast(") + Copy(sql, 1, branco - 1) + comoVarchar;
        sql = Trim(From(sql, branco));
    }
    return saida + sql;
}

// Concatenation: "||" becomes "+" with its operands cast to varchar(1000).
QString Concatenacao(QString sql)
{
    if (!Has(sql, QStringLiteral("||")))
        return sql;
    QString saida;
    while (Has(sql, QStringLiteral("||"))) {
        const int pb = Pos(QStringLiteral("||"), sql);
        QString left = Trim(Copy(sql, 1, pb - 1));
        while (Has(left, QStringLiteral("( ")))
            left = ReplaceAll(left, QStringLiteral("( "), QStringLiteral("("));
        sql = Trim(From(sql, pb + 2));
        PalavrasDoOperando(left, saida);
        UltimaPalavraDoOperando(left, saida);
    }
    return UltimoOperando(sql, saida);
}

// Oracle types and functions get their SQL Server names.
QString TiposEFuncoes(QString sql)
{
    static const std::array<std::pair<const char *, const char *>, 8> trocas = {{
        {" DATE ", " DATETIME "},
        {" DATE)", " DATETIME)"},
        {"CURRENT_DATE", "CURRENT_TIMESTAMP"},
        {" NUMBER ", " NUMERIC "},
        {" NUMBER)", " NUMERIC)"},
        {" NUMBER(", " NUMERIC("},
        {" SUBSTR(", " SUBSTRING( "},
        {" SUBSTR ", " SUBSTRING  "},
    }};
    for (const auto &[de, para] : trocas)
        sql = ReplaceAll(sql, QString::fromLatin1(de), QString::fromLatin1(para));
    for (const char *antes : {"(", "||", "+"}) {
        const QString a = QString::fromLatin1(antes);
        sql = ReplaceAll(sql, a + QStringLiteral("SUBSTR("), a + QStringLiteral("SUBSTRING("));
        sql = ReplaceAll(sql, a + QStringLiteral("SUBSTR "), a + QStringLiteral("SUBSTRING "));
    }
    return ReplaceAll(sql, QStringLiteral("||"), QStringLiteral("+"));
}

} // namespace

QString MontaSubSelectPreco(const QString &PColuna, const QString &PAlias, int PRevenda)
{
    const QString q = PAlias.isEmpty() ? QStringLiteral("PEC_ITEM_ESTOQUE.") : PAlias + QStringLiteral(".");
    return QStringLiteral(" coalesce((select PRECO            from PEC_TABELA_PRECO_ITEM ZZY                 inner join "
                          "PEC_PARAMETRO PPZ on                           (PPZ.EMPRESA = ZZY.EMPRESA                        and "
                          "PPZ.REVENDA = ") +
           QString::number(PRevenda) + QStringLiteral("                       and PPZ.") + PColuna + QStringLiteral(" = ZZY.TABELA") +
           QStringLiteral(")") + QStringLiteral("           where ZZY.EMPRESA      = ") + q + QStringLiteral("EMPRESA") +
           QStringLiteral("             and ZZY.ITEM_ESTOQUE = ") + q + QStringLiteral("ITEM_ESTOQUE),") + q + PColuna +
           QStringLiteral(") ") + PColuna;
}

namespace {

// The price rewrite of one column C (step 6 of ColunasPrecoNoCodigo below).
void ReescreveColunaPreco(QString &sql, const QString &c, int PRevenda)
{
    const bool garantia = c == QLatin1String("PRECO_GARANTIA");

    // 6.1 Qualified references, with the alias of the first one.
    const QString entrada = garantia ? QStringLiteral(".PRECO_GARANTIA,") : QStringLiteral(".") + c;
    if (Has(sql, entrada)) {
        const int p = Pos(QStringLiteral(".") + c, sql);
        const int inicio = p - 4 < 1 ? 1 : p - 4;
        QString alias = Trim(Copy(sql, inicio, p - inicio));
        while (!alias.isEmpty() && (alias.contains(u' ') || alias.contains(u'(')))
            alias.remove(0, 1);
        const QString expr = MontaSubSelectPreco(c, alias, PRevenda);
        if (garantia) {
            sql = ReplaceAll(sql, alias + QStringLiteral(".PRECO_GARANTIA "), expr + QStringLiteral("XXX "));
            sql = ReplaceAll(sql, alias + QStringLiteral(".PRECO_GARANTIA,"), expr + QStringLiteral("XXX,"));
        } else {
            sql = ReplaceAll(sql, alias + QStringLiteral(".") + c, expr + QStringLiteral("XXX"));
        }
    }

    // 6.2 Unqualified references, unless the qualified one just rewritten
    // is followed by the column's own name as its alias.
    const QString marcador = QStringLiteral(" ") + c + QStringLiteral("XXX");
    const int pm = Pos(marcador, sql);
    const QString seguinte =
        pm > 0 ? Trim(Copy(sql, pm + int(marcador.size()), c == QLatin1String("PRECO_PUBLICO_ATUAL") ? 100 : 30)) : QString();
    if ((Has(sql, QStringLiteral(" ") + c + QStringLiteral(" ")) || Has(sql, QStringLiteral(" ") + c + QStringLiteral(","))) &&
        (pm == 0 || !seguinte.startsWith(c))) {
        const QString expr = MontaSubSelectPreco(c, QString(), PRevenda);
        sql = ReplaceAll(sql, QStringLiteral(" ") + c + QStringLiteral(" "), expr + QStringLiteral("XXX "));
        sql = ReplaceAll(sql, QStringLiteral(" ") + c + QStringLiteral(","), expr + QStringLiteral("XXX,"));
    }

    // 6.3 In the select list the expression keeps the column's name as its
    // alias; elsewhere it stands alone.
    while (Has(sql, marcador)) {
        const int pmk = Pos(marcador, sql);
        const QString prox = Trim(Copy(sql, pmk + int(marcador.size()), 30));
        if (prox.startsWith(u',') || StartsWithU(prox, QStringLiteral("FROM")))
            sql = ReplaceFirst(sql, c + QStringLiteral("XXX"), c);
        else
            sql = ReplaceFirst(sql, c + QStringLiteral("XXX"), QString());
    }
}

// SubstituiColunasPreco on a statement whose literals and comments are hidden.
QString ColunasPrecoNoCodigo(const QString &PSQL, int PRevenda, bool PForcaPreco)
{
    static const QStringList colunas = {QStringLiteral("PRECO_PUBLICO_ATUAL"), QStringLiteral("PRECO_GARANTIA"),
                                        QStringLiteral("PRECO_ALTERNATIVO"), QStringLiteral("PRECO_A_VISTA")};

    // 1. The last GROUP BY clause is never rewritten.
    QString sql = PSQL;
    QString tail;
    const int g = int(Upper(sql).lastIndexOf(QStringLiteral(" GROUP BY"))) + 1;
    if (g > 0) {
        tail = From(sql, g + 1);
        sql = Copy(sql, 1, g);
    }

    // 2. Only statements on the stock items, without parameters unless forced,
    // and not reading the price table themselves (or rewritten already).
    if (!Has(sql, QStringLiteral(" PEC_ITEM_ESTOQUE")) || (Has(sql, QStringLiteral(":")) && !PForcaPreco) ||
        Has(sql, QStringLiteral(" PEC_TABELA_PRECO_ITEM PTP ")) || Has(sql, QStringLiteral(" PEC_TABELA_PRECO_ITEM ZZY ")))
        return PSQL;

    // 3. Line breaks.
    sql = ReplaceAll(sql, QStringLiteral("\n\r"), QStringLiteral(" "));
    sql = ReplaceAll(sql, QStringLiteral("\r\n"), QStringLiteral(" "));

    // 4. One blank before the column names.
    while (HasU(sql, QStringLiteral("  PRECO_PUBLICO_ATUAL")) || HasU(sql, QStringLiteral("  PRECO_GARANTIA ")) ||
           HasU(sql, QStringLiteral("  PRECO_ALTERNATIVO ")) || HasU(sql, QStringLiteral("  PRECO_A_VISTA "))) {
        for (const QString &c : colunas)
            sql = ReplaceAll(sql, QStringLiteral("  ") + c, QStringLiteral(" ") + c);
    }

    // 5. A column name used as the alias of a parenthesised expression is
    // protected from the rewrite.
    for (const QString &c : colunas)
        sql = ReplaceAll(sql, QStringLiteral(")") + c, QStringLiteral(") ") + c);
    for (const QString &c : colunas)
        sql = ReplaceAll(sql, QStringLiteral(") ") + c, QStringLiteral(") $$$") + c);

    // 6. Each column in turn.
    for (const QString &c : colunas)
        ReescreveColunaPreco(sql, c, PRevenda);

    // 7. The protected aliases come back.
    for (const QString &c : colunas)
        sql = ReplaceAll(sql, QStringLiteral(") $$$") + c, QStringLiteral(") ") + c);

    return sql + tail;
}

// The Oracle/Firebird dialect becomes SQL Server's: aggregate spacing, ON
// conditions, aggregates over sub-selects, line breaks, concatenation, types
// and functions, in that order.
QString DialetoSQLServer(QString sql)
{
    sql = EspacamentoAgregados(sql);
    sql = ParentesesOn(sql);
    sql = AgregadosSobreSubSelect(sql);
    sql = QuebrasParaBrancos(sql);
    sql = Concatenacao(sql);
    sql = TiposEFuncoes(sql);
    return Trim(sql);
}

} // namespace

QString SubstituiColunasPreco(const QString &PSQL, int PRevenda, bool PForcaPreco)
{
    const TTextoProtegido protegido(PSQL);
    if (!protegido.Valido())
        return PSQL;
    QString sql = ColunasPrecoNoCodigo(protegido.Texto(), PRevenda, PForcaPreco);
    return protegido.Restaura(sql) ? sql : PSQL;
}

namespace {

// A statement the adapter gives back as it is, told without reading it:
// outside SQL Server only the price rewrite changes a text, and it needs
// " PEC_ITEM_ESTOQUE" (ColunasPrecoNoCodigo, step 2), which hiding the
// literals and comments cannot bring in. A private-use character could be
// taken for a hidden stretch: such a text takes the whole road.
bool AdaptacaoNadaMuda(const QString &PSQL, const QString &PBancoDados)
{
    if (TipoBancoDeTexto(PBancoDados) == TTipoBanco::SqlServer || PSQL.contains(QLatin1String(" PEC_ITEM_ESTOQUE")))
        return false;
    for (const QChar c : PSQL)
        if (c.unicode() >= 0xE000 && c.unicode() < 0xF900)
            return false;
    return true;
}

} // namespace

QString AdaptaSQLBanco(const QString &PSQL, const QString &PBancoDados, int PRevenda, bool PForcaPreco)
{
    if (AdaptacaoNadaMuda(PSQL, PBancoDados))
        return PSQL;
    const TTextoProtegido protegido(PSQL);
    if (!protegido.Valido())
        return PSQL;
    QString sql = ColunasPrecoNoCodigo(protegido.Texto(), PRevenda, PForcaPreco);
    if (TipoBancoDeTexto(PBancoDados) == TTipoBanco::SqlServer)
        sql = DialetoSQLServer(sql);
    // A statement that the rules would cut through a literal runs as it was
    // written: the database rejects it rather than running a changed value.
    return protegido.Restaura(sql) ? sql : PSQL;
}
