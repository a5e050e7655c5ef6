/*
 * Turns a SELECT, INSERT, UPDATE or DELETE written with literal values into a shape with "?" for
 * some literals, turns a shape back into a statement, and recognizes metadata statements by their
 * first word. Tokens reads the code stretches of TrechosSQL into words (upper-cased), numbers,
 * operators and punctuation, with each literal or quoted identifier as one token. TLeitor walks
 * those tokens once with a stack of frames, one for the statement and one per open parenthesis,
 * and lists the literals that stand in a column comparison, a VALUES list or a top-level SET.
 * FormaDoComando cuts those literals out; ComandoDaForma writes them back in order.
 */
#include "platform/data/FormaSQL.h"
#include "platform/data/SqlTrechos.h"

#include <QSet>

namespace {

// NumeroExpoente is a number with an exponent part; Le takes only Numero and Cadeia as parameters,
// so "1E3" always stays in the text.
enum class TTipoToken { Palavra, Identificador, Cadeia, Numero, NumeroExpoente, Operador, Abre, Fecha, Virgula, Ponto };

// Inicio and Tamanho index the whole statement, not the stretch; Texto is empty for Cadeia and
// Identificador, whose text is read back from the statement by position.
struct TToken
{
    TTipoToken Tipo;
    int Inicio;
    int Tamanho;
    QString Texto;  // a word in capitals; an operator as written
};

// Characters that may continue a name, so a name with "$" or "_" stays one word.
bool CaractereDePalavra(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The tokens of a code stretch; false on what the reader does not take.
bool LeCodigo(const QString &sql, int inicio, int fim, QVector<TToken> &tokens)
{
    // Two-character operators read as one token; any other operator character is a token of its
    // own, so "=<" gives "=" and "<".
    static const QSet<QString> duplos = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                         QStringLiteral("!="), QStringLiteral("^="), QStringLiteral("~="),
                                         QStringLiteral("!<"), QStringLiteral("!>"), QStringLiteral("^<"),
                                         QStringLiteral("^>"), QStringLiteral("||")};
    int i = inicio;
    while (i < fim) {
        const QChar c = sql[i];
        // A null QChar past the stretch's end, so a "." closing the stretch is never taken as the
        // start of a number.
        const QChar prox = i + 1 < fim ? sql[i + 1] : QChar();
        if (c.isSpace()) {
            ++i;
        } else if (c.isDigit() || (c == u'.' && prox.isDigit())) {
            // A number glued to what stands before it ("X.5", "\"T\"1") is
            // no number the reader is sure of.
            if (i > 0 && (CaractereDePalavra(sql[i - 1]) || sql[i - 1] == u'"' || sql[i - 1] == u'.'))
                return false;
            // Digits, an optional "." with more digits, then an exponent only when at least one
            // digit follows "E" and its optional sign: "1.5E-3" is one NumeroExpoente of six
            // characters.
            int j = i;
            while (j < fim && sql[j].isDigit())
                ++j;
            if (j < fim && sql[j] == u'.') {
                ++j;
                while (j < fim && sql[j].isDigit())
                    ++j;
            }
            TTipoToken tipo = TTipoToken::Numero;
            if (j < fim && (sql[j] == u'e' || sql[j] == u'E')) {
                int k = j + 1;
                if (k < fim && (sql[k] == u'+' || sql[k] == u'-'))
                    ++k;
                if (k < fim && sql[k].isDigit()) {
                    while (k < fim && sql[k].isDigit())
                        ++k;
                    j = k;
                    tipo = TTipoToken::NumeroExpoente;
                }
            }
            // A number running into a word or another dot ("12AB", "1.2.3", or "1E" whose exponent
            // had no digits) makes the whole text unreadable.
            if (j < fim && (CaractereDePalavra(sql[j]) || sql[j] == u'.'))
                return false;
            tokens.push_back({tipo, i, j - i, sql.mid(i, j - i)});
            i = j;
        } else if (CaractereDePalavra(c)) {
            int j = i;
            while (j < fim && CaractereDePalavra(sql[j]))
                ++j;
            // Upper-cased so that every later keyword test ignores the case the statement was
            // written in.
            tokens.push_back({TTipoToken::Palavra, i, j - i, sql.mid(i, j - i).toUpper()});
            i = j;
        } else if (c == u'?' || c == u':' || c == u';') {
            // "?" and ":" are the caller's own parameters, ";" a second statement; none of them
            // can be shaped for sure.
            return false;
        } else if (c == u'(' || c == u')' || c == u',' || c == u'.') {
            const TTipoToken tipo = c == u'(' ? TTipoToken::Abre
                                    : c == u')' ? TTipoToken::Fecha
                                    : c == u',' ? TTipoToken::Virgula
                                                : TTipoToken::Ponto;
            // A lone "." (no digit after it) is a Ponto joining the parts of a qualified name.
            tokens.push_back({tipo, i, 1, QString(c)});
            ++i;
        } else {
            const QString par = sql.mid(i, 2);
            // The pair is taken only when both characters are inside this stretch, since mid(i, 2)
            // may reach the first character of the next one.
            const int n = i + 1 < fim && duplos.contains(par) ? 2 : 1;
            tokens.push_back({TTipoToken::Operador, i, n, sql.mid(i, n)});
            i += n;
        }
    }
    return true;
}

// Fails on any stretch that never closes; comments are dropped, and each literal or quoted
// identifier becomes one token whose text stays in the statement.
bool Tokens(const QString &sql, QVector<TToken> &tokens)
{
    for (const TTrechoSQL &t : TrechosSQL(sql)) {
        if (!t.Fechado)
            return false;
        switch (t.Tipo) {
        case TTipoTrecho::Codigo:
            if (!LeCodigo(sql, t.Inicio, t.Inicio + t.Tamanho, tokens))
                return false;
            break;
        case TTipoTrecho::Literal:
            // An introducer or a prefix glued to the quote (_UTF8'x', X'0A',
            // q'{...}') makes another kind of literal.
            if (t.Inicio > 0 && CaractereDePalavra(sql[t.Inicio - 1]))
                return false;
            tokens.push_back({TTipoToken::Cadeia, t.Inicio, t.Tamanho, QString()});
            break;
        case TTipoTrecho::Identificador:
            tokens.push_back({TTipoToken::Identificador, t.Inicio, t.Tamanho, QString()});
            break;
        case TTipoTrecho::Comentario:
            break;
        }
    }
    return true;
}

// Only a bare word matches, never a quoted identifier, so "WHERE" written in double quotes is
// never read as a keyword.
bool Palavra(const TToken *t, const QSet<QString> &palavras)
{
    return t && t->Tipo == TTipoToken::Palavra && palavras.contains(t->Texto);
}

bool Palavra(const TToken *t, const QString &palavra)
{
    return t && t->Tipo == TTipoToken::Palavra && t->Texto == palavra;
}

// Words never taken for a column name by NomeSimples, so "WHERE X = 1" never treats WHERE as the
// column before X.
const QSet<QString> &PalavrasReservadas()
{
    static const QSet<QString> r = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"), QStringLiteral("AND"),
        QStringLiteral("OR"), QStringLiteral("NOT"), QStringLiteral("NULL"), QStringLiteral("IS"),
        QStringLiteral("IN"), QStringLiteral("LIKE"), QStringLiteral("BETWEEN"), QStringLiteral("EXISTS"),
        QStringLiteral("CASE"), QStringLiteral("WHEN"), QStringLiteral("THEN"), QStringLiteral("ELSE"),
        QStringLiteral("END"), QStringLiteral("AS"), QStringLiteral("ON"), QStringLiteral("JOIN"),
        QStringLiteral("INNER"), QStringLiteral("LEFT"), QStringLiteral("RIGHT"), QStringLiteral("FULL"),
        QStringLiteral("OUTER"), QStringLiteral("CROSS"), QStringLiteral("NATURAL"), QStringLiteral("GROUP"),
        QStringLiteral("ORDER"), QStringLiteral("BY"), QStringLiteral("HAVING"), QStringLiteral("UNION"),
        QStringLiteral("ALL"), QStringLiteral("DISTINCT"), QStringLiteral("FIRST"), QStringLiteral("SKIP"),
        QStringLiteral("ROWS"), QStringLiteral("SET"), QStringLiteral("VALUES"), QStringLiteral("INSERT"),
        QStringLiteral("INTO"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("RETURNING"),
        QStringLiteral("CURRENT_DATE"), QStringLiteral("CURRENT_TIME"), QStringLiteral("CURRENT_TIMESTAMP"),
        QStringLiteral("CURRENT_USER"), QStringLiteral("CURRENT_ROLE"), QStringLiteral("CURRENT_CONNECTION"),
        QStringLiteral("CURRENT_TRANSACTION"), QStringLiteral("LOCALTIME"), QStringLiteral("LOCALTIMESTAMP"),
        QStringLiteral("USER"), QStringLiteral("TRUE"), QStringLiteral("FALSE"), QStringLiteral("UNKNOWN"),
        QStringLiteral("DATE"), QStringLiteral("TIME"), QStringLiteral("TIMESTAMP"), QStringLiteral("CAST"),
        QStringLiteral("SOME"), QStringLiteral("ANY"), QStringLiteral("CONTAINING"), QStringLiteral("STARTING"),
        QStringLiteral("WITH"), QStringLiteral("PLAN"), QStringLiteral("FOR"), QStringLiteral("COLLATE"),
        QStringLiteral("ESCAPE"), QStringLiteral("ROW_COUNT"), QStringLiteral("SQLCODE"), QStringLiteral("GDSCODE"),
        QStringLiteral("DEFAULT"), QStringLiteral("SIMILAR"), QStringLiteral("DISTINCT"), QStringLiteral("ROW"),
    };
    return r;
}

// Where a comparison may begin and end.
const QSet<QString> &InicioDeCondicao()
{
    // Tokens that may stand right before a comparison; InicioOk also accepts "(".
    static const QSet<QString> r = {QStringLiteral("WHERE"), QStringLiteral("ON"), QStringLiteral("AND"),
                                    QStringLiteral("OR"), QStringLiteral("NOT")};
    return r;
}

// Words that may follow a comparison; FimOk also accepts ")" and the end of the tokens.
const QSet<QString> &FimDeCondicao()
{
    static const QSet<QString> r = {
        QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("ORDER"), QStringLiteral("GROUP"),
        QStringLiteral("HAVING"), QStringLiteral("UNION"), QStringLiteral("PLAN"), QStringLiteral("ROWS"),
        QStringLiteral("FOR"), QStringLiteral("RETURNING"), QStringLiteral("WHERE"), QStringLiteral("INNER"),
        QStringLiteral("LEFT"), QStringLiteral("RIGHT"), QStringLiteral("FULL"), QStringLiteral("JOIN"),
        QStringLiteral("CROSS"), QStringLiteral("NATURAL")};
    return r;
}

// Only these operators; LIKE, IN and BETWEEN are words and "||" is concatenation, so none of them
// makes a comparison.
bool Comparacao(const TToken *t)
{
    static const QSet<QString> ops = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("!="),
                                      QStringLiteral("<"),  QStringLiteral(">"),  QStringLiteral("<="),
                                      QStringLiteral(">="), QStringLiteral("^="), QStringLiteral("~="),
                                      QStringLiteral("!<"), QStringLiteral("!>"), QStringLiteral("^<"),
                                      QStringLiteral("^>")};
    return t && t->Tipo == TTipoToken::Operador && ops.contains(t->Texto);
}

bool NomeSimples(const TToken *t)
{
    return t
           && (t->Tipo == TTipoToken::Identificador
               || (t->Tipo == TTipoToken::Palavra && !PalavrasReservadas().contains(t->Texto)));
}

// Lista is a select list, Condicao a WHERE or ON, Atribuicao the SET of the outer statement, Outra
// anything else (FROM, VALUES, ORDER and so on).
enum class TClausula { Nenhuma, Lista, Condicao, Atribuicao, Outra };
// Comando is the statement or a sub-select, Grupo a parenthesized condition, Valores the list
// after VALUES, Fechada any other parenthesis (function arguments, IN lists, arithmetic), where no
// literal is taken.
enum class TMoldura { Comando, Grupo, Valores, Fechada };

struct TQuadro
{
    TMoldura Moldura;
    TClausula Clausula;
    bool Proibido;  // no literal of this level or below becomes a parameter
    int Casos = 0;  // CASE ... END open at this level
    // Whether a parenthesis opened at this level may take parameters: not under a forbidden frame,
    // not inside a CASE, not in a select list.
    bool Livre() const { return !Proibido && Casos == 0 && Clausula != TClausula::Lista; }
};

// Keeps a reference to the tokens, so it must not outlive the vector it was built on.
class TLeitor
{
public:
    explicit TLeitor(const QVector<TToken> &t) : m_t(t) {}

    // Null outside the tokens, so every look before the first or after the last token reads as
    // absent.
    const TToken *Em(int i) const { return i >= 0 && i < m_t.size() ? &m_t[i] : nullptr; }

    // The first token of the column name that ends at `fim` ("A.X", "X",
    // "\"A\".\"X\""), or -1.
    int InicioDaColuna(int fim) const
    {
        int i = fim;
        if (!NomeSimples(Em(i)))
            return -1;
        int partes = 1;
        // Walks back over at most three dotted parts: for "A.B.C.D" ending at D it stops at B, and
        // the caller then sees a Ponto before it and rejects the comparison.
        while (Em(i - 1) && Em(i - 1)->Tipo == TTipoToken::Ponto && NomeSimples(Em(i - 2)) && partes < 3) {
            i -= 2;
            ++partes;
        }
        return i;
    }

    // The last token of the column name that begins at `inicio`, or -1.
    int FimDaColuna(int inicio) const
    {
        int i = inicio;
        if (!NomeSimples(Em(i)))
            return -1;
        int partes = 1;
        // The forward mirror of InicioDaColuna, also limited to three parts.
        while (Em(i + 1) && Em(i + 1)->Tipo == TTipoToken::Ponto && NomeSimples(Em(i + 2)) && partes < 3) {
            i += 2;
            ++partes;
        }
        return i;
    }

    bool InicioOk(int i) const
    {
        const TToken *t = Em(i);
        return t && (t->Tipo == TTipoToken::Abre || Palavra(t, InicioDeCondicao()));
    }

    bool FimOk(int i) const
    {
        const TToken *t = Em(i);
        return !t || t->Tipo == TTipoToken::Fecha || Palavra(t, FimDeCondicao());
    }

    // "coluna op literal" or "literal op coluna", alone between the words
    // that join conditions.
    bool ComparadoComColuna(int i) const
    {
        // Literal on the right: in "WHERE A.X = 1 AND", the "=" comes before and AND after, the
        // column starts at A and WHERE precedes it. In "WHERE A + B = 1" the column found is B,
        // preceded by "+", so 1 stays.
        if (Comparacao(Em(i - 1)) && FimOk(i + 1)) {
            const int c = InicioDaColuna(i - 2);
            if (c >= 0 && InicioOk(c - 1))
                return true;
        }
        // Literal on the left, as in "('S' = P.ATIVO)": the opening "(" before it, then the column
        // and a ")" or joining word after.
        if (Comparacao(Em(i + 1)) && InicioOk(i - 1)) {
            const int c = FimDaColuna(i + 2);
            if (c >= 0 && FimOk(c + 1))
                return true;
        }
        return false;
    }

    // A value standing alone between "(" or "," and "," or ")"; in "VALUES (1, -2)" the 2 follows
    // a "-" operator and stays in the text.
    bool ValorDaLista(int i) const
    {
        const TToken *a = Em(i - 1);
        const TToken *d = Em(i + 1);
        return a && d && (a->Tipo == TTipoToken::Abre || a->Tipo == TTipoToken::Virgula)
               && (d->Tipo == TTipoToken::Fecha || d->Tipo == TTipoToken::Virgula);
    }

    // "SET QTD = 2.5 WHERE": the "=" before, a column after SET or a comma, and after the literal
    // a comma, WHERE, RETURNING or the end; "SET A = 1 + B" has "+" after and keeps its 1.
    bool ValorAtribuido(int i) const
    {
        const TToken *igual = Em(i - 1);
        if (!igual || igual->Tipo != TTipoToken::Operador || igual->Texto != QStringLiteral("="))
            return false;
        const int c = InicioDaColuna(i - 2);
        if (c < 0)
            return false;
        const TToken *antes = Em(c - 1);
        if (!(Palavra(antes, QStringLiteral("SET")) || (antes && antes->Tipo == TTipoToken::Virgula)))
            return false;
        const TToken *depois = Em(i + 1);
        return !depois || depois->Tipo == TTipoToken::Virgula || Palavra(depois, QStringLiteral("WHERE"))
               || Palavra(depois, QStringLiteral("RETURNING"));
    }

    // The tokens that become parameters; false when the text does not pair.
    bool Le(QVector<int> &parametros)
    {
        // The bottom frame is the statement itself; Le fails when a ")" would pop it or when
        // frames are still open at the end.
        QVector<TQuadro> pilha{{TMoldura::Comando, TClausula::Nenhuma, false}};
        bool valoresAVista = false;
        for (int i = 0; i < m_t.size(); ++i) {
            const TToken &t = m_t[i];
            // The reference is read only before this step's push or pop, which may move the
            // stack's elements.
            TQuadro &q = pilha.last();
            switch (t.Tipo) {
            case TTipoToken::Palavra:
                // CASE and END are counted per frame; an END without an open CASE leaves the count
                // at zero.
                if (t.Texto == QStringLiteral("CASE")) {
                    ++q.Casos;
                } else if (t.Texto == QStringLiteral("END")) {
                    if (q.Casos > 0)
                        --q.Casos;
                } else if (q.Moldura == TMoldura::Comando) {
                    // VALUES counts only when the very next token is "("; any other word clears
                    // it, and so does every "(".
                    valoresAVista = t.Texto == QStringLiteral("VALUES");
                    if (t.Texto == QStringLiteral("SELECT"))
                        q.Clausula = TClausula::Lista;
                    else if (t.Texto == QStringLiteral("WHERE") || t.Texto == QStringLiteral("ON"))
                        q.Clausula = TClausula::Condicao;
                    else if (t.Texto == QStringLiteral("SET") && pilha.size() == 1)
                        q.Clausula = TClausula::Atribuicao;
                    else if (t.Texto == QStringLiteral("FROM") || t.Texto == QStringLiteral("VALUES")
                             || (FimDeCondicao().contains(t.Texto) && t.Texto != QStringLiteral("AND")
                                 && t.Texto != QStringLiteral("OR")))
                        q.Clausula = TClausula::Outra;
                }
                break;
            case TTipoToken::Abre: {
                const TToken *antes = Em(i - 1);
                const TToken *depois = Em(i + 1);
                // Taken from the frame being left, before the push: a group inside a CASE or a
                // forbidden frame is forbidden too.
                const bool proibido = !q.Livre();
                // A sub-select is a statement of its own wherever it stands:
                // its conditions compare its columns as the outer ones do.
                if (Palavra(depois, QStringLiteral("SELECT")))
                    pilha.push_back({TMoldura::Comando, TClausula::Nenhuma, false});
                else if (valoresAVista && Palavra(antes, QStringLiteral("VALUES")) && q.Moldura == TMoldura::Comando)
                    pilha.push_back({TMoldura::Valores, TClausula::Nenhuma, proibido});
                else if (q.Clausula == TClausula::Condicao && InicioOk(i - 1))
                    pilha.push_back({TMoldura::Grupo, TClausula::Condicao, proibido});
                else
                    pilha.push_back({TMoldura::Fechada, TClausula::Outra, true});
                valoresAVista = false;
                break;
            }
            case TTipoToken::Fecha:
                // A ")" with only the statement frame left does not pair.
                if (pilha.size() == 1)
                    return false;
                pilha.pop_back();
                break;
            case TTipoToken::Cadeia:
            case TTipoToken::Numero:
                // Nothing inside a forbidden frame or an open CASE is taken.
                if (q.Proibido || q.Casos > 0)
                    break;
                if ((q.Moldura == TMoldura::Comando || q.Moldura == TMoldura::Grupo)
                    && q.Clausula == TClausula::Condicao && ComparadoComColuna(i))
                    parametros << i;
                else if (q.Moldura == TMoldura::Valores && ValorDaLista(i))
                    parametros << i;
                else if (q.Moldura == TMoldura::Comando && pilha.size() == 1 && q.Clausula == TClausula::Atribuicao
                         && ValorAtribuido(i))
                    parametros << i;
                break;
            default:
                break;
            }
        }
        // Every parenthesis opened was closed.
        return pilha.size() == 1;
    }

private:
    const QVector<TToken> &m_t;
};

// Drops the outer quotes and reads each doubled quote as one: "'O''B'" gives "O'B".
QString ValorDaCadeia(const QString &literal)
{
    QString v = literal.mid(1, literal.size() - 2);
    v.replace(QStringLiteral("''"), QStringLiteral("'"));
    return v;
}

} // namespace

// forma is reset first, so a false return leaves it empty. "select * from T where A = 1" gives the
// text "select * from T where A = ?" and one Numero value "1".
bool FormaDoComando(const QString &sql, TFormaSQL &forma)
{
    forma = TFormaSQL();
    QVector<TToken> tokens;
    // A statement must open with a bare word; the word then has to be one of the four below.
    if (!Tokens(sql, tokens) || tokens.isEmpty() || tokens.first().Tipo != TTipoToken::Palavra)
        return false;
    const QString &primeira = tokens.first().Texto;
    if (primeira != QStringLiteral("SELECT") && primeira != QStringLiteral("INSERT")
        && primeira != QStringLiteral("UPDATE") && primeira != QStringLiteral("DELETE"))
        return false;
    QVector<int> parametros;
    TLeitor leitor(tokens);
    if (!leitor.Le(parametros))
        return false;
    forma.Consulta = primeira == QStringLiteral("SELECT");
    int ultimo = 0;
    // The indexes come in token order, so the text between literals is copied once, left to right.
    for (int p : parametros) {
        const TToken &t = tokens[p];
        TValorForma v;
        v.Inicio = t.Inicio;
        v.Tamanho = t.Tamanho;
        if (t.Tipo == TTipoToken::Cadeia) {
            v.Tipo = TTipoValorForma::Cadeia;
            v.Valor = ValorDaCadeia(sql.mid(t.Inicio, t.Tamanho));
        } else {
            v.Tipo = TTipoValorForma::Numero;
            // The digits as written, sign excluded, since a sign is a separate operator token.
            v.Valor = t.Texto;
        }
        forma.Texto += QStringView(sql).mid(ultimo, t.Inicio - ultimo);
        forma.Texto += u'?';
        ultimo = t.Inicio + t.Tamanho;
        forma.Valores << v;
    }
    forma.Texto += QStringView(sql).mid(ultimo);
    return true;
}

// Only "?" in code stretches is replaced, so one inside a literal or comment stays; a "?" beyond
// the last value stays as well. "N = ? and S = ?" with 1 and "O'B" gives "N = 1 and S = 'O''B'".
QString ComandoDaForma(const TFormaSQL &forma)
{
    QString r;
    int ultimo = 0;
    int n = 0;
    for (const TTrechoSQL &t : TrechosSQL(forma.Texto)) {
        if (t.Tipo != TTipoTrecho::Codigo)
            continue;
        for (int i = t.Inicio; i < t.Inicio + t.Tamanho; ++i) {
            if (forma.Texto[i] != u'?' || n >= forma.Valores.size())
                continue;
            r += QStringView(forma.Texto).mid(ultimo, i - ultimo);
            const TValorForma &v = forma.Valores[n++];
            if (v.Tipo == TTipoValorForma::Cadeia)
                r += u'\'' + QString(v.Valor).replace(u'\'', QStringLiteral("''")) + u'\'';
            else
                r += v.Valor;
            ultimo = i + 1;
        }
    }
    r += QStringView(forma.Texto).mid(ultimo);
    return r;
}

bool AlteraMetadados(const QString &sql)
{
    static const QSet<QString> ddl = {QStringLiteral("CREATE"),  QStringLiteral("ALTER"),  QStringLiteral("DROP"),
                                      QStringLiteral("RECREATE"), QStringLiteral("DECLARE"), QStringLiteral("COMMENT"),
                                      QStringLiteral("GRANT"),   QStringLiteral("REVOKE")};
    // A statement that opens with a word, after blanks, is told by that word
    // without reading the rest of it: no quote or comment comes before it.
    qsizetype inicio = 0;
    while (inicio < sql.size() && sql[inicio].isSpace())
        ++inicio;
    if (inicio < sql.size() && CaractereDePalavra(sql[inicio])) {
        qsizetype fim = inicio;
        while (fim < sql.size() && CaractereDePalavra(sql[fim]))
            ++fim;
        return ddl.contains(QStringView(sql).mid(inicio, fim - inicio).toString().toUpper());
    }
    // Reached when the text opens with a quote, a comment or another non-word character: comments
    // are skipped, and a literal or quoted identifier before any code means no metadata statement.
    for (const TTrechoSQL &t : TrechosSQL(sql)) {
        if (t.Tipo == TTipoTrecho::Comentario)
            continue;
        if (t.Tipo != TTipoTrecho::Codigo)
            return false;
        const QStringView codigo = QStringView(sql).mid(t.Inicio, t.Tamanho).trimmed();
        // A code stretch of only blanks between two comments says nothing yet.
        if (codigo.isEmpty())
            continue;
        int fim = 0;
        while (fim < codigo.size() && CaractereDePalavra(codigo[fim]))
            ++fim;
        return ddl.contains(codigo.left(fim).toString().toUpper());
    }
    return false;
}
