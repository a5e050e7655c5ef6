/*
 * Runs SQL statements on Firebird through prepared statements kept per statement text, binding the
 * literal values of a statement's shape (or values given apart) to the "?" parameters. Executa and
 * ExecutaComValores look up the entry in a most-recent-first list indexed by a hash, prepare it
 * when it has no query, and hand the run query back shared with the caller; any case they cannot
 * serve returns Literal so the caller runs the text itself. For shapes, the engine's description
 * of each parameter, fetched through the client library right after preparation, decides through
 * ValoresParaParametros whether each value can go bound. Entries go when a transaction ends
 * (FimDaTransacao), when the limit is passed (Reduz) or all at once (Limpa).
 */
#include "platform/data/CacheComandos.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlResult>
#include <cstring>
#include <dlfcn.h>
#include <ibase.h>
#include <vector>

namespace {

using DescreveEntrada = ISC_STATUS (*)(ISC_STATUS *, isc_stmt_handle *, unsigned short, XSQLDA *);

// isc_dsql_describe_bind of the client library the Qt driver loaded.
DescreveEntrada FuncaoDescreveEntrada()
{
    // Looked up once per process and kept; null when no loaded object exports the function, and
    // DescreveParametros then answers false.
    static const DescreveEntrada f = [] {
        // RTLD_NOLOAD only finds a library already in the process, so no second client library is
        // loaded here; the versioned name is tried first.
        void *lib = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD);
        if (!lib)
            lib = dlopen("libfbclient.so", RTLD_NOW | RTLD_NOLOAD);
        void *sym = lib ? dlsym(lib, "isc_dsql_describe_bind") : nullptr;
        if (!sym)
            sym = dlsym(RTLD_DEFAULT, "isc_dsql_describe_bind");
        return reinterpret_cast<DescreveEntrada>(sym);
    }();
    return f;
}

// The types the engine gave the "?"s of the statement prepared in `q`.
bool DescreveParametros(const QSqlQuery &q, int n, QVector<TTipoParametro> &tipos)
{
    const DescreveEntrada descreve = FuncaoDescreveEntrada();
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    // The handle is copied raw below, so its stored size must match isc_stmt_handle exactly;
    // otherwise the parameters are not described.
    if (!descreve || !h.isValid() || h.metaType().sizeOf() != int(sizeof(isc_stmt_handle)))
        return false;
    isc_stmt_handle stmt = 0;
    std::memcpy(&stmt, h.constData(), sizeof stmt);
    if (!stmt)
        return false;
    // The descriptor area needs room for at least one variable, even for a statement without "?".
    const int vagas = n > 0 ? n : 1;
    std::vector<char> memoria(XSQLDA_LENGTH(vagas));
    auto *da = reinterpret_cast<XSQLDA *>(memoria.data());
    da->version = SQLDA_VERSION1;
    da->sqln = short(vagas);
    da->sqld = 0;
    ISC_STATUS_ARRAY status{};
    descreve(status, &stmt, SQL_DIALECT_V6, da);
    // A status vector holding 1 and then a nonzero code is the client library's error signal.
    if (status[0] == 1 && status[1] != 0)
        return false;
    // A count other than the shape's number of literals means the values could not be paired with
    // the parameters.
    if (da->sqld != n)
        return false;
    tipos.clear();
    for (int i = 0; i < n; ++i) {
        const XSQLVAR &v = da->sqlvar[i];
        // The low bit of sqltype only tells whether null is allowed; it is cleared so the type
        // compares with the SQL_ constants.
        tipos.push_back({v.sqltype & ~1, v.sqlscale, v.sqllen, v.sqlsubtype});
    }
    return true;
}

// Bytes per character of the character sets a text parameter may come in.
int BytesPorCaractere(int conjunto)
{
    switch (conjunto) {
    case 4:  // UTF8
        return 4;
    case 3:  // UNICODE_FSS
        return 3;
    default:
        return 0;
    }
}

bool Texto(const TValorForma &v, const TTipoParametro &t, QVariant &valor)
{
    // Any character set other than these two gives 0, and such text parameters are refused, so
    // their statements run as text.
    const int porCaractere = BytesPorCaractere(t.SubTipo & 0xFF);
    // Only a quoted value goes to a text parameter; an embedded NUL or broken UTF-16 could not
    // reach the engine as its literal would.
    if (v.Tipo != TTipoValorForma::Cadeia || porCaractere == 0 || v.Valor.contains(QChar(0))
        || !v.Valor.isValidUtf16())
        return false;
    const QByteArray utf8 = v.Valor.toUtf8();
    const qsizetype caracteres = v.Valor.toUcs4().size();
    // Both limits hold: for a UTF8 column of Tamanho 40 bytes, at most 40 bytes and 40 / 4 = 10
    // characters.
    if (utf8.size() > t.Tamanho || caracteres > t.Tamanho / porCaractere)
        return false;
    valor = v.Valor;
    return true;
}

// A number in digits: its integer digits and its decimals, without the zeros
// that say nothing.
bool Digitos(const QString &numero, QString &inteiro, QString &decimais)
{
    const qsizetype ponto = numero.indexOf(u'.');
    inteiro = ponto < 0 ? numero : numero.left(ponto);
    decimais = ponto < 0 ? QString() : numero.mid(ponto + 1);
    // Non-ASCII digits that isDigit accepts are refused, as is a sign, so a negative number fails
    // here and runs as text.
    for (const QChar c : inteiro + decimais)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    // For "007.50" this leaves inteiro "7" and decimais "5"; "0" leaves both empty.
    while (inteiro.startsWith(u'0'))
        inteiro.remove(0, 1);
    while (decimais.endsWith(u'0'))
        decimais.chop(1);
    return true;
}

// A quoted text the engine would read as a number: digits alone, which any
// reading takes for the same whole number.
bool TextoDeDigitos(const QString &texto)
{
    // Up to 18 digits the value fits a qint64 whatever the digits are.
    if (texto.isEmpty() || texto.size() > 18)
        return false;
    for (const QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool Numero(const TValorForma &v, const TTipoParametro &t, QVariant &valor)
{
    QString inteiro, decimais;
    // A quoted text counts as a number only when it is all digits; any other quoted value goes no
    // further.
    const bool digitos = v.Tipo == TTipoValorForma::Numero || TextoDeDigitos(v.Valor);
    if (!digitos || !Digitos(v.Valor, inteiro, decimais))
        return false;
    switch (t.Tipo) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const int escala = -t.Escala;
        // A positive scale, decimals the column would cut, or more than 15 digits in all refuses
        // the value.
        if (escala < 0 || decimais.size() > escala || inteiro.size() + escala > 15)
            return false;
        // The number as the column keeps it, in units of its last decimal.
        const qint64 unidades = (inteiro + decimais.leftJustified(escala, u'0')).toLongLong();
        // The limit applies to the scaled units: for a scale of 2, "12.5" pads decimais to "50",
        // gives 1250 units and binds 1250 / 100 = 12.5.
        const qint64 maximo = t.Tipo == SQL_SHORT ? 32767 : t.Tipo == SQL_LONG ? 2147483647 : (qint64(1) << 52);
        if (unidades > maximo)
            return false;
        if (escala == 0) {
            valor = QVariant(qlonglong(unidades));
        } else {
            // The driver scales it back and rounds to the unit: below 2^52
            // units that is the same number.
            double potencia = 1;
            for (int i = 0; i < escala; ++i)
                potencia *= 10;
            valor = QVariant(double(unidades) / potencia);
        }
        return true;
    }
    // Up to 7 digits fit a float exactly and up to 15 a double, so the bound number is the
    // literal's.
    case SQL_FLOAT:
    case SQL_DOUBLE:
        // Only whole numbers are the same double however they are read.
        if (!decimais.isEmpty() || inteiro.size() > (t.Tipo == SQL_FLOAT ? 7 : 15))
            return false;
        // An all-zero number leaves inteiro empty and binds 0.
        valor = QVariant(inteiro.isEmpty() ? 0.0 : inteiro.toDouble());
        return true;
    default:
        return false;
    }
}

bool Momento(const TValorForma &v, const TTipoParametro &t, QVariant &valor)
{
    // Accepts "YYYY-MM-DD", optionally followed by hours and minutes, seconds, and up to three
    // fraction digits.
    static const QRegularExpression forma(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?: (\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3}))?)?)?$"));
    if (v.Tipo != TTipoValorForma::Cadeia)
        return false;
    const auto m = forma.match(v.Valor);
    if (!m.hasMatch())
        return false;
    const QDate dia(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // QDate rejects impossible days, such as the 31st of a 30-day month, so they stay literal;
    // years before 1 are refused too.
    if (!dia.isValid() || dia.year() < 1)
        return false;
    const bool comHora = m.hasCaptured(4);
    if (t.Tipo == SQL_TYPE_DATE) {
        // A DATE parameter takes only a bare date; the time part would be lost, so the literal
        // runs instead.
        if (comHora)
            return false;
        valor = QVariant(dia);
        return true;
    }
    if (t.Tipo != SQL_TIMESTAMP)
        return false;
    QTime hora(0, 0);
    if (comHora) {
        // The fraction is padded on the right to milliseconds: ".5" gives 500 and ".05" gives 50.
        const int ms = m.hasCaptured(7) ? m.captured(7).leftJustified(3, u'0').toInt() : 0;
        hora = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.hasCaptured(6) ? m.captured(6).toInt() : 0, ms);
        if (!hora.isValid())
            return false;
    }
    // UTC: a moment the local clock skips (a change to summer time) keeps its
    // hour; the driver writes the date and the time as they are.
    valor = QVariant(QDateTime(dia, hora, Qt::UTC));
    return true;
}

} // namespace

bool ValoresParaParametros(const TFormaSQL &forma, const QVector<TTipoParametro> &tipos, QVariantList &valores)
{
    valores.clear();
    // Every parameter needs a value and every value a parameter.
    if (tipos.size() != forma.Valores.size())
        return false;
    for (int i = 0; i < tipos.size(); ++i) {
        const TValorForma &v = forma.Valores[i];
        const TTipoParametro &t = tipos[i];
        QVariant valor;
        bool ok = false;
        switch (t.Tipo) {
        case SQL_TEXT:
        case SQL_VARYING:
            ok = Texto(v, t, valor);
            break;
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            ok = Numero(v, t, valor);
            break;
        case SQL_TYPE_DATE:
        case SQL_TIMESTAMP:
            ok = Momento(v, t, valor);
            break;
        default:
            break;
        }
        // One value that cannot go bound makes the whole statement run as its text; the partial
        // list is not used by Executa.
        if (!ok)
            return false;
        valores << valor;
    }
    return true;
}

// The limit is at least 1, so the entry Entrada has just put first is never the one Reduz drops.
TCacheComandos::TCacheComandos(int limite) : m_limite(limite > 0 ? limite : 1) {}

TCacheComandos::~TCacheComandos()
{
    Limpa();
}

void TCacheComandos::Limpa()
{
    m_indice.clear();
    m_lista.clear();
}

void TCacheComandos::FimDaTransacao()
{
    // Refused entries survive the end of a transaction, so a shape the engine would not prepare is
    // not tried again.
    for (auto it = m_lista.begin(); it != m_lista.end();) {
        if (it->Recusada) {
            ++it;
            continue;
        }
        // The index entry goes first, while the iterator still points at the entry's key.
        m_indice.remove(it->Forma);
        it = m_lista.erase(it);
    }
}

void TCacheComandos::SetLimite(int limite)
{
    m_limite = limite > 0 ? limite : 1;
    Reduz();
}

void TCacheComandos::Reduz()
{
    // The least recently used entries sit at the back.
    while (int(m_lista.size()) > m_limite) {
        m_indice.remove(m_lista.back().Forma);
        m_lista.pop_back();
    }
}

TCacheComandos::TEntrada &TCacheComandos::Entrada(const QString &forma)
{
    const auto it = m_indice.find(forma);
    if (it != m_indice.end()) {
        // splice moves the node without copying it, so the iterators held in m_indice stay valid.
        m_lista.splice(m_lista.begin(), m_lista, it.value());
        return m_lista.front();
    }
    m_lista.push_front(TEntrada{forma, nullptr, nullptr, {}, false, 0});
    m_indice.insert(forma, m_lista.begin());
    // May drop the back entry when the list was full; the new entry stays first.
    Reduz();
    return m_lista.front();
}

TCacheComandos::TResultado TCacheComandos::Executa(const QSqlDatabase &db, const QString &sql, quint64 transacao,
                                                   bool emTransacao, std::shared_ptr<QSqlQuery> &consulta,
                                                   QSqlError &erro)
{
    // Outside a transaction the driver runs a statement in one of its own,
    // which a prepared query would keep open (seeing the data of its start).
    if (!emTransacao)
        return TResultado::Literal;
    TFormaSQL forma;
    if (!FormaDoComando(sql, forma))
        return TResultado::Literal;
    TEntrada &e = Entrada(forma.Texto);
    // A refused shape, or one whose last query a caller still holds, is not run as a shape.
    if (e.Recusada || EmUso(e, transacao))
        return TResultado::Literal;
    if (!e.Consulta) {
        if (!Prepara(e, db, forma.Texto, transacao))
            return TResultado::Literal;
        // The types are fetched only right after preparation and serve every later run of that
        // preparation; when they cannot be described the shape is refused for good.
        if (!DescreveParametros(*e.Consulta, int(forma.Valores.size()), e.Tipos)) {
            Solta(e);
            e.Recusada = true;
            return TResultado::Literal;
        }
    }
    QVariantList valores;
    // The entry stays prepared, so a later statement of the same shape whose values fit can still
    // use it.
    if (!ValoresParaParametros(forma, e.Tipos, valores))
        return TResultado::Literal;
    return Roda(e, valores, consulta, erro);
}

TCacheComandos::TResultado TCacheComandos::ExecutaComValores(const QSqlDatabase &db, const QString &texto,
                                                             const QVariantList &valores, quint64 transacao,
                                                             bool emTransacao,
                                                             std::shared_ptr<QSqlQuery> &consulta, QSqlError &erro)
{
    if (!emTransacao)
        return TResultado::Literal;
    // Kept apart from the shapes: a shape's entry holds the types of its
    // literals, which these do not need.
    TEntrada &e = Entrada(QChar(1) + texto);
    if (e.Recusada || EmUso(e, transacao))
        return TResultado::Literal;
    // No parameter description is fetched on this road: the values are bound as given.
    if (!e.Consulta && !Prepara(e, db, texto, transacao))
        return TResultado::Literal;
    return Roda(e, valores, consulta, erro);
}

void TCacheComandos::Solta(TEntrada &e)
{
    e.Consulta.reset();
    e.Descricao.reset();
}

std::shared_ptr<TDescricaoConsulta> *TCacheComandos::Descricao(const QSqlQuery *consulta)
{
    // The entry run last stands first.
    if (!consulta || m_lista.empty() || m_lista.front().Consulta.get() != consulta)
        return nullptr;
    return &m_lista.front().Descricao;
}

bool TCacheComandos::EmUso(TEntrada &e, quint64 transacao)
{
    // A statement prepared in a transaction that ended is prepared again.
    if (e.Consulta && e.Transacao != transacao)
        Solta(e);
    // The cache holds one reference; a count above 1 means a caller still holds the query Roda
    // handed out, and running it again would change that caller's result.
    return e.Consulta && e.Consulta.use_count() > 1;
}

bool TCacheComandos::Prepara(TEntrada &e, const QSqlDatabase &db, const QString &texto, quint64 transacao)
{
    auto q = std::make_shared<QSqlQuery>(db);
    q->setForwardOnly(true);
    // Counted before the attempt, so a failed preparation counts too.
    ++m_preparos;
    // The old query is dropped before preparing, so a failure leaves the entry with no query.
    Solta(e);
    if (!q->prepare(texto)) {
        e.Recusada = true;
        return false;
    }
    e.Consulta = std::move(q);
    e.Transacao = transacao;
    return true;
}

TCacheComandos::TResultado TCacheComandos::Roda(TEntrada &e, const QVariantList &valores,
                                                std::shared_ptr<QSqlQuery> &consulta, QSqlError &erro)
{
    // Values bind by position, 0 for the first "?".
    for (int i = 0; i < valores.size(); ++i)
        e.Consulta->bindValue(i, valores[i]);
    if (!e.Consulta->exec()) {
        erro = e.Consulta->lastError();
        // The statement's state after a failure is not known: prepare it again.
        Solta(e);
        return TResultado::Falhou;
    }
    ++m_execucoes;
    // The caller now shares the query, which keeps EmUso true for this entry until the caller lets
    // it go.
    consulta = e.Consulta;
    return TResultado::Executado;
}
