// Filter expressions as client datasets accept them:
//   EMPRESA = 1 and (NOME like 'A%' or [DATA CAD] >= '01/02/2024')
//   CODIGO <> NULL, not (FLAG = 'S'), TIPO in ('A', 'B'), upper(NOME) = 'X'
#include "platform/data/DBFilter.h"
#include "platform/rtl/Conversions.h"
#include <QRegularExpression>
#include <algorithm>

namespace dbfilter {

// Node kinds: Or, And and Not combine boolean children; Cmp, IsNull, IsNotNull, Like and In test
// operand children; Field, Literal, Null and Func are operands that Eval turns into values.
enum class Kind { Or, And, Not, Cmp, IsNull, IsNotNull, Like, In, Field, Literal, Null, Func };

// One node of the parsed filter; which members matter depends on kind. For Or/And, kids holds one
// child per term. Not and Func have one child. Cmp and Like hold left then right. In holds the
// tested operand first, then each list item.
struct Node
{
    Kind kind = Kind::Literal;
    QString op;             // comparison operator, or function name
    QString name;           // field name
    QVariant value;         // literal
    // True only for quoted literals and function results; Compare uses it to decide which side may
    // carry a trailing '*' prefix pattern.
    bool stringLiteral = false;
    bool negate = false;    // NOT LIKE / NOT IN
    std::vector<std::shared_ptr<Node>> kids;
    // LIKE: the pattern compiled once (it is usually a literal).
    mutable QString likePattern;
    // These cache members are mutable so Evaluate can cache on a const Node. The cached expression
    // is rebuilt whenever the pattern text or the case option differs from the previous call.
    mutable bool likeCaseIns = false;
    mutable QRegularExpression likeRe;
};

namespace {

// End doubles as the default type and the end-of-input marker.
struct Token
{
    enum Type { End, Name, String, Number, Op, LParen, RParen, Comma } type = End;
    QString text;
};

// Cuts the filter text into tokens on demand: each Next skips whitespace and reads one token
// starting at m_i. Every syntax error goes through Fail as an EDatabaseError.
class Lexer
{
public:
    explicit Lexer(const QString &s) : m_s(s) {}
    Token Next()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
        Token t;
        // At the end of input an End token is returned, and later calls keep returning End, which
        // the parser relies on to stop.
        if (m_i >= m_s.size())
            return t;
        const QChar c = m_s[m_i];
        // Single or double quotes both open a string. The same quote doubled inside stands for one
        // quote character, so 'O''Brien' yields O'Brien.
        if (c == u'\'' || c == u'"') {
            const QChar q = c;
            ++m_i;
            QString out;
            while (true) {
                if (m_i >= m_s.size())
                    Fail(QStringLiteral("Unterminated string"));
                if (m_s[m_i] == q) {
                    if (m_i + 1 < m_s.size() && m_s[m_i + 1] == q) {
                        out += q;
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    break;
                }
                out += m_s[m_i++];
            }
            t.type = Token::String;
            t.text = out;
            return t;
        }
        // Brackets let names hold spaces, e.g. [DATA CAD] gives the name "DATA CAD". The first ']'
        // always ends the name.
        if (c == u'[') {
            const int end = m_s.indexOf(u']', m_i);
            if (end < 0)
                Fail(QStringLiteral("Missing ]"));
            t.type = Token::Name;
            t.text = m_s.mid(m_i + 1, end - m_i - 1);
            m_i = end + 1;
            return t;
        }
        // A number starts with a digit, or with a dot followed by a digit. The run then takes
        // every digit and dot that follows.
        if (c.isDigit() || (c == u'.' && m_i + 1 < m_s.size() && m_s[m_i + 1].isDigit())) {
            int j = m_i;
            while (j < m_s.size() && (m_s[j].isDigit() || m_s[j] == u'.'))
                ++j;
            t.type = Token::Number;
            t.text = m_s.mid(m_i, j - m_i);
            m_i = j;
            return t;
        }
        // Dots are allowed inside names, so T.NOME stays one token. Keywords such as and, or and
        // not also come out as Name tokens; the parser tells them apart with IsWord.
        if (c.isLetter() || c == u'_') {
            int j = m_i;
            while (j < m_s.size() && (m_s[j].isLetterOrNumber() || m_s[j] == u'_' || m_s[j] == u'.'))
                ++j;
            t.type = Token::Name;
            t.text = m_s.mid(m_i, j - m_i);
            m_i = j;
            return t;
        }
        if (c == u'(') {
            ++m_i;
            t.type = Token::LParen;
            return t;
        }
        if (c == u')') {
            ++m_i;
            t.type = Token::RParen;
            return t;
        }
        if (c == u',') {
            ++m_i;
            t.type = Token::Comma;
            return t;
        }
        // Two-character operators are tried before their one-character prefixes, so "<>" is not
        // read as "<" followed by ">". '-' and '+' are tokens only so ParseOperand can sign a
        // number.
        static const char *ops[] = {"<>", "<=", ">=", "=", "<", ">", "-", "+"};
        for (const char *op : ops) {
            const QString o = QString::fromLatin1(op);
            if (m_s.mid(m_i, o.size()) == o) {
                m_i += int(o.size());
                t.type = Token::Op;
                t.text = o;
                return t;
            }
        }
        Fail(QStringLiteral("Unexpected character '%1'").arg(c));
    }
    [[noreturn]] void Fail(const QString &why) const
    {
        throw EDatabaseError(QStringLiteral("Error in filter expression: %1").arg(why));
    }

private:
    QString m_s;
    int m_i = 0;
};

// Recursive descent with one token of lookahead in m_tok. Precedence runs from loosest to
// tightest: OR, AND, NOT, comparison, operand. The constructor reads the first token, so every
// Parse method starts with m_tok on its first token.
class Parser
{
public:
    explicit Parser(const QString &s) : m_lex(s) { Advance(); }

    std::shared_ptr<Node> ParseAll()
    {
        auto n = ParseOr();
        // Leftover tokens after a complete expression, such as a stray ')' or "A = B = C"'s second
        // '=', are an error rather than being ignored.
        if (m_tok.type != Token::End)
            m_lex.Fail(QStringLiteral("Unexpected '%1'").arg(m_tok.text));
        return n;
    }

private:
    void Advance() { m_tok = m_lex.Next(); }
    // Keywords match without case and only against Name tokens, so a quoted 'or' stays a string
    // literal.
    bool IsWord(const char *w) const
    {
        return m_tok.type == Token::Name
            && m_tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }

    // Parentheses, NOT and function calls nest by recursion (here and in
    // Evaluate); deeper than this the filter is refused with a clear error
    // before the stack runs out. No hand-written filter comes near it.
    static constexpr int kMaxAninhamento = 200;
    // Guard object: it raises the depth count on entry and lowers it when the scope ends,
    // including when an exception unwinds through it.
    struct Nivel
    {
        explicit Nivel(Parser &p) : m_p(p)
        {
            if (++m_p.m_nivel > kMaxAninhamento)
                m_p.m_lex.Fail(QStringLiteral("nested deeper than %1 levels").arg(kMaxAninhamento));
        }
        ~Nivel() { --m_p.m_nivel; }
        Parser &m_p;
    };

    // A run of OR (or AND) terms is one node with a child per term, so a
    // long list of conditions does not nest.
    std::shared_ptr<Node> ParseOr()
    {
        auto left = ParseAnd();
        // A single term comes back as-is, with no Or node wrapped around it.
        if (!IsWord("or"))
            return left;
        auto n = std::make_shared<Node>();
        n->kind = Kind::Or;
        // For example, "A=1 or B=2 or C=3" yields one Or node with three kids.
        n->kids = {left};
        while (IsWord("or")) {
            Advance();
            n->kids.push_back(ParseAnd());
        }
        return n;
    }
    std::shared_ptr<Node> ParseAnd()
    {
        auto left = ParseNot();
        if (!IsWord("and"))
            return left;
        auto n = std::make_shared<Node>();
        n->kind = Kind::And;
        n->kids = {left};
        while (IsWord("and")) {
            Advance();
            n->kids.push_back(ParseNot());
        }
        return n;
    }
    std::shared_ptr<Node> ParseNot()
    {
        if (IsWord("not")) {
            // Guarded because ParseNot calls itself once per NOT, so "not not not X" nests three
            // levels.
            const Nivel nivel(*this);
            Advance();
            auto n = std::make_shared<Node>();
            n->kind = Kind::Not;
            n->kids = {ParseNot()};
            return n;
        }
        return ParseCmp();
    }
    std::shared_ptr<Node> ParseCmp()
    {
        auto left = ParseOperand();
        // '-' and '+' are excluded because they only sign numbers. One comparison per term is
        // taken.
        if (m_tok.type == Token::Op && m_tok.text != u"-" && m_tok.text != u"+") {
            const QString op = m_tok.text;
            Advance();
            auto n = std::make_shared<Node>();
            n->kind = Kind::Cmp;
            n->op = op;
            n->kids = {left, ParseOperand()};
            return n;
        }
        if (IsWord("is")) {
            Advance();
            bool neg = false;
            if (IsWord("not")) {
                neg = true;
                Advance();
            }
            if (!IsWord("null"))
                m_lex.Fail(QStringLiteral("NULL expected"));
            Advance();
            auto n = std::make_shared<Node>();
            n->kind = neg ? Kind::IsNotNull : Kind::IsNull;
            n->kids = {left};
            return n;
        }
        // A NOT here belongs to NOT LIKE or NOT IN. A NOT before the left operand was already
        // consumed by ParseNot.
        bool neg = false;
        if (IsWord("not")) {
            neg = true;
            Advance();
        }
        if (IsWord("like")) {
            Advance();
            auto n = std::make_shared<Node>();
            n->kind = Kind::Like;
            n->negate = neg;
            n->kids = {left, ParseOperand()};
            return n;
        }
        if (IsWord("in")) {
            Advance();
            if (m_tok.type != Token::LParen)
                m_lex.Fail(QStringLiteral("( expected"));
            Advance();
            auto n = std::make_shared<Node>();
            n->kind = Kind::In;
            n->negate = neg;
            n->kids = {left};
            // The list needs at least one item, so "TIPO in ()" fails with "operand expected".
            while (true) {
                n->kids.push_back(ParseOperand());
                if (m_tok.type == Token::Comma) {
                    Advance();
                    continue;
                }
                break;
            }
            if (m_tok.type != Token::RParen)
                m_lex.Fail(QStringLiteral(") expected"));
            Advance();
            return n;
        }
        if (neg)
            m_lex.Fail(QStringLiteral("LIKE or IN expected"));
        // A bare operand, such as a boolean field, is judged later by Evaluate's default branch.
        return left;
    }
    std::shared_ptr<Node> ParseOperand()
    {
        auto n = std::make_shared<Node>();
        switch (m_tok.type) {
        // Parentheses produce no node of their own; the inner expression is returned directly.
        case Token::LParen: {
            const Nivel nivel(*this);
            Advance();
            auto inner = ParseOr();
            if (m_tok.type != Token::RParen)
                m_lex.Fail(QStringLiteral(") expected"));
            Advance();
            return inner;
        }
        case Token::String:
            n->kind = Kind::Literal;
            n->value = m_tok.text;
            n->stringLiteral = true;
            Advance();
            return n;
        case Token::Number:
            n->kind = Kind::Literal;
            // Number literals are held as double whatever their form, so 1 and 1.0 compare the
            // same.
            n->value = m_tok.text.toDouble();
            Advance();
            return n;
        case Token::Op:
            // A sign is accepted only directly before a number, so "-A" fails with "number
            // expected".
            if (m_tok.text == u"-" || m_tok.text == u"+") {
                const bool minus = m_tok.text == u"-";
                Advance();
                if (m_tok.type != Token::Number)
                    m_lex.Fail(QStringLiteral("number expected"));
                n->kind = Kind::Literal;
                n->value = (minus ? -1 : 1) * m_tok.text.toDouble();
                Advance();
                return n;
            }
            break;
        case Token::Name: {
            // null, true and false are taken as keywords before a name can be a field reference.
            if (IsWord("null")) {
                n->kind = Kind::Null;
                Advance();
                return n;
            }
            if (IsWord("true") || IsWord("false")) {
                n->kind = Kind::Literal;
                n->value = IsWord("true");
                Advance();
                return n;
            }
            const QString name = m_tok.text;
            Advance();
            // A name followed by '(' is a function call taking exactly one argument, parsed as a
            // full expression. The name is upper-cased so Eval can match it, and unknown functions
            // fail only when evaluated.
            if (m_tok.type == Token::LParen) {
                const Nivel nivel(*this);
                Advance();
                n->kind = Kind::Func;
                n->op = name.toUpper();
                n->kids = {ParseOr()};
                if (m_tok.type != Token::RParen)
                    m_lex.Fail(QStringLiteral(") expected"));
                Advance();
                return n;
            }
            // Whether the field exists is checked only at evaluation, through the reader.
            n->kind = Kind::Field;
            n->name = name;
            return n;
        }
        default:
            break;
        }
        m_lex.Fail(QStringLiteral("operand expected"));
    }

    Lexer m_lex;
    Token m_tok;
    int m_nivel = 0;
};

// An evaluated operand. field is the source field, or null for literals and functions, so text
// comparisons can use that field's own ValueToString formatting.
struct Val
{
    QVariant v;
    TField *field = nullptr;
    bool stringLiteral = false;
};

// Evaluates only operand kinds; a boolean node reaching here falls to default and throws.
Val Eval(const Node &n, const FieldReader &reader)
{
    Val r;
    switch (n.kind) {
    case Kind::Literal:
        r.v = n.value;
        r.stringLiteral = n.stringLiteral;
        return r;
    case Kind::Null:
        return r;
    case Kind::Field:
        // The reader returns false for an unknown name; otherwise it fills the value and the field
        // it came from.
        if (!reader(n.name, r.v, r.field))
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(n.name));
        return r;
    case Kind::Func: {
        Val a = Eval(*n.kids[0], reader);
        // A null argument passes through unchanged, so upper(NOME) of a null NOME stays null.
        if (IsNullValue(a.v))
            return a;
        QString s = a.field ? a.field->ValueToString(a.v) : a.v.toString();
        if (n.op == u"UPPER")
            r.v = s.toUpper();
        else if (n.op == u"LOWER")
            r.v = s.toLower();
        else if (n.op == u"TRIM")
            r.v = s.trimmed();
        else
            throw EDatabaseError(QStringLiteral("Error in filter expression: unknown function %1").arg(n.op));
        // The function result is treated like a quoted literal in Compare, including the
        // trailing-'*' prefix rule.
        r.stringLiteral = true;
        return r;
    }
    default:
        throw EDatabaseError(QStringLiteral("Error in filter expression"));
    }
}

bool IsDateKind(const QVariant &v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QDate || id == QMetaType::QDateTime || id == QMetaType::QTime;
}

// Strings are tried as a plain number, then with rtl::TryStrToFloat, then as a date-time. That is
// how '01/02/2024' compared with a date field becomes a TDateTime day count. Dates become
// TDateTime days and booleans become 1 or 0.
double AsNumber(const Val &x)
{
    const QVariant &v = x.v;
    const int id = v.metaType().id();
    if (id == QMetaType::QString) {
        bool ok = false;
        QString s = v.toString().trimmed();
        double d = s.toDouble(&ok);
        if (ok)
            return d;
        double r = 0;
        if (rtl::TryStrToFloat(s, r))
            return r;
        TDateTime dt = 0;
        if (rtl::TryStrToDateTime(s, dt))
            return dt;
        throw EDatabaseError(QStringLiteral("'%1' is not a valid value in a filter").arg(s));
    }
    if (id == QMetaType::QDate)
        return rtl::QDateToDateTime(v.toDate());
    if (id == QMetaType::QDateTime)
        return rtl::QDateTimeToDateTime(v.toDateTime());
    if (id == QMetaType::QTime)
        return rtl::QTimeToDateTime(v.toTime());
    if (id == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    return v.toDouble();
}

// Booleans and date kinds count as numeric, so they are compared through AsNumber rather than as
// text.
bool IsNumericKind(const Val &x)
{
    const int id = x.v.metaType().id();
    return id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::Double
        || id == QMetaType::UInt || id == QMetaType::ULongLong || id == QMetaType::Float
        || id == QMetaType::Bool || IsDateKind(x.v);
}

// <0, 0, >0; partial marks a prefix match for "=".
int Compare(const Val &a, const Val &b, TFilterOptions opts, bool &prefixEqual)
{
    prefixEqual = false;
    // If either side is numeric, both sides go through AsNumber, so EMPRESA = '1' compares 1 with
    // 1. A string that no route can convert throws.
    if (IsNumericKind(a) || IsNumericKind(b)) {
        const double x = AsNumber(a), y = AsNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    QString x = a.field ? a.field->ValueToString(a.v) : a.v.toString();
    QString y = b.field ? b.field->ValueToString(b.v) : b.v.toString();
    const Qt::CaseSensitivity cs = opts.testFlag(foCaseInsensitive) ? Qt::CaseInsensitive
                                                                    : Qt::CaseSensitive;
    // Unless foNoPartialCompare is set, a quoted literal ending in '*' matches any text starting
    // with the rest, on either side. For example, NOME = 'AB*' sets prefixEqual for "ABC". The
    // ordering result is still returned separately.
    if (!opts.testFlag(foNoPartialCompare)) {
        if (b.stringLiteral && y.endsWith(u'*')) {
            prefixEqual = x.startsWith(y.left(y.size() - 1), cs);
        } else if (a.stringLiteral && x.endsWith(u'*')) {
            prefixEqual = y.startsWith(x.left(x.size() - 1), cs);
        }
    }
    return x.compare(y, cs);
}

// Translates a LIKE pattern: '%' becomes ".*", '_' becomes ".", and every other character is
// escaped. The expression is anchored, so 'A%' matches "ABC" but not "XABC".
QRegularExpression LikeExpression(const QString &pattern, bool caseIns)
{
    QString rx;
    for (QChar c : pattern) {
        if (c == u'%')
            rx += QStringLiteral(".*");
        else if (c == u'_')
            rx += u'.';
        else
            rx += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(rx),
                              caseIns ? QRegularExpression::CaseInsensitiveOption
                                      : QRegularExpression::NoPatternOption);
}

} // namespace

// Builds the tree for a filter text; any syntax error throws EDatabaseError before evaluation.
std::shared_ptr<Node> Parse(const QString &text)
{
    Parser p(text);
    return p.ParseAll();
}

// Decides one row. The reader supplies field values, and nulls make tests false except where the
// NULL literal or IS NULL asks for them.
bool Evaluate(const Node &n, const FieldReader &reader, TFilterOptions opts)
{
    switch (n.kind) {
    case Kind::Or:
        // any_of and all_of stop early, so later terms are not evaluated, and a missing field in
        // them raises no error for that row.
        return std::any_of(n.kids.begin(), n.kids.end(), [&](const auto &k) { return Evaluate(*k, reader, opts); });
    case Kind::And:
        return std::all_of(n.kids.begin(), n.kids.end(), [&](const auto &k) { return Evaluate(*k, reader, opts); });
    case Kind::Not:
        return !Evaluate(*n.kids[0], reader, opts);
    case Kind::IsNull:
    case Kind::IsNotNull: {
        const bool isNull = IsNullValue(Eval(*n.kids[0], reader).v);
        return n.kind == Kind::IsNull ? isNull : !isNull;
    }
    case Kind::Cmp: {
        const Val a = Eval(*n.kids[0], reader);
        const Val b = Eval(*n.kids[1], reader);
        // Comparison with the NULL literal: "=" is true only when both sides are null, and "<>"
        // when either side has a value; other operators give false. For example, CODIGO <> NULL
        // holds for rows where CODIGO is filled.
        const bool nullLit = n.kids[0]->kind == Kind::Null || n.kids[1]->kind == Kind::Null;
        if (nullLit) {
            const bool bothNull = IsNullValue(a.v) && IsNullValue(b.v);
            if (n.op == u"=")
                return bothNull;
            if (n.op == u"<>")
                return !bothNull;
            return false;
        }
        // Any other comparison with a null side is false, "<>" included.
        if (IsNullValue(a.v) || IsNullValue(b.v))
            return false;
        bool prefix = false;
        const int c = Compare(a, b, opts, prefix);
        // A prefix match counts as equality for "=" and "<>" only; the ordering operators use just
        // the comparison result.
        if (n.op == u"=")
            return c == 0 || prefix;
        if (n.op == u"<>")
            return !(c == 0 || prefix);
        if (n.op == u"<")
            return c < 0;
        if (n.op == u">")
            return c > 0;
        if (n.op == u"<=")
            return c <= 0;
        if (n.op == u">=")
            return c >= 0;
        return false;
    }
    case Kind::Like: {
        const Val a = Eval(*n.kids[0], reader);
        const Val b = Eval(*n.kids[1], reader);
        if (IsNullValue(a.v) || IsNullValue(b.v))
            return false;
        const QString text = a.field ? a.field->ValueToString(a.v) : a.v.toString();
        // The pattern is taken with a plain toString, not formatted through a field.
        const QString pattern = b.v.toString();
        const bool caseIns = opts.testFlag(foCaseInsensitive);
        // The empty-pattern test catches the first call, when the default-constructed expression
        // has not been built yet.
        if (!n.likeRe.isValid() || n.likePattern != pattern || n.likeCaseIns != caseIns
            || n.likeRe.pattern().isEmpty()) {
            n.likeRe = LikeExpression(pattern, caseIns);
            n.likePattern = pattern;
            n.likeCaseIns = caseIns;
        }
        const bool m = n.likeRe.match(text).hasMatch();
        return n.negate ? !m : m;
    }
    case Kind::In: {
        const Val a = Eval(*n.kids[0], reader);
        bool found = false;
        if (!IsNullValue(a.v)) {
            // The tested value is compared with partial compare off, so '*' in list items is
            // literal. Null items are skipped and the loop stops at the first match. A null tested
            // value counts as not found, so NOT IN is then true.
            for (size_t i = 1; i < n.kids.size() && !found; ++i) {
                const Val b = Eval(*n.kids[i], reader);
                if (IsNullValue(b.v))
                    continue;
                bool prefix = false;
                found = Compare(a, b, opts | foNoPartialCompare, prefix) == 0;
            }
        }
        return n.negate ? !found : found;
    }
    default: {
        // A bare operand, such as a boolean field, decides the row through QVariant::toBool, and
        // null counts as false.
        const Val v = Eval(n, reader);
        if (IsNullValue(v.v))
            return false;
        return v.v.toBool();
    }
    }
}

} // namespace dbfilter
