/*
 * Rewrites a lookup statement so that tables carrying INATIVO_CONSULTAS leave out rows flagged
 * 'S'. AdicionaFiltroInativo upper-cases the statement outside literals and finds WHERE, GROUP and
 * ORDER with PosicaoForaDeLiterais. It then cuts the statement into head, WHERE part and tail, and
 * reads the FROM list through TabelasDaLista and TabelaDoItem. Each table is probed through the
 * caller's Sonda with the dialect's column query, and only tables the probe confirms add a term.
 * An existing condition with an OR outside parentheses is bracketed by CondicaoEntreParenteses
 * before the terms are appended.
 */
#include "components/FiltroInativo.h"

#include <QStringList>

namespace {

const QString kColunaInativo = QStringLiteral("INATIVO_CONSULTAS");

bool CaractereDeNome(QChar c)
{
    // Characters that may belong to a name, so that the word OR is told apart from a name that
    // contains it, such as COLOR.
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// True when the condition has an OR outside parentheses and literals: joined
// to the filter by AND, only its last branch would be filtered.
bool TemOuForaDeParenteses(const QString &Condicao)
{
    // A quote toggles the literal state, so a doubled quote inside a literal closes and reopens it
    // and the state still ends right. Example: "A = 1 OR B = 2" returns true, while "(A = 1 OR B =
    // 2)" and "NOME = 'X OR Y'" return false.
    int nivel = 0;
    bool literal = false;
    for (int i = 0; i < Condicao.size(); ++i) {
        const QChar c = Condicao[i];
        if (c == u'\'') {
            literal = !literal;
            continue;
        }
        if (literal)
            continue;
        if (c == u'(')
            ++nivel;
        else if (c == u')')
            --nivel;
        else if (nivel == 0 && Condicao.mid(i, 2).compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0
                 && (i == 0 || !CaractereDeNome(Condicao[i - 1]))
                 && (i + 2 >= Condicao.size() || !CaractereDeNome(Condicao[i + 2])))
            return true;
    }
    return false;
}

// " WHERE A = 1 OR B = 2 " -> " WHERE (A = 1 OR B = 2) ": the blanks around
// the condition stay where they were.
QString CondicaoEntreParenteses(const QString &ParteWhere, int PosWhere)
{
    // Five is the length of "WHERE"; the condition is all that follows it, blanks included.
    const int inicio = PosWhere + 5;
    const QString condicao = ParteWhere.mid(inicio);
    if (!TemOuForaDeParenteses(condicao))
        return ParteWhere;
    int a = 0;
    while (a < condicao.size() && condicao[a].isSpace())
        ++a;
    int b = int(condicao.size());
    while (b > a && condicao[b - 1].isSpace())
        --b;
    return ParteWhere.left(inicio) + condicao.left(a) + u'(' + condicao.mid(a, b - a) + u')' + condicao.mid(b);
}

TTabelaComando TabelaDoItem(const QString &Item)
{
    // Splits at the first blank: "CLIENTES C" gives table CLIENTES with alias C, and "CLIENTES"
    // alone gives an empty alias.
    const QString item = Item.trimmed();
    const int branco = int(item.indexOf(u' '));
    if (branco < 0)
        return {item, QString()};
    return {item.left(branco), item.mid(branco + 1).trimmed()};
}

} // namespace

namespace filtroinativo {

QString MaiusculasForaDeLiterais(const QString &Texto)
{
    QString r = Texto;
    bool literal = false;
    for (QChar &c : r) {
        if (c == u'\'')
            literal = !literal;
        else if (!literal)
            c = c.toUpper();
    }
    return r;
}

int PosicaoForaDeLiterais(const QString &Texto, const QString &Palavra, int Inicio)
{
    // Scanning starts at 0 even when Inicio is later, so the literal state at Inicio is known;
    // matches are plain substrings, taken only from Inicio on.
    bool literal = false;
    for (int i = 0; i < Texto.size(); ++i) {
        if (Texto[i] == u'\'') {
            literal = !literal;
            continue;
        }
        if (!literal && i >= Inicio && QStringView(Texto).mid(i, Palavra.size()) == Palavra)
            return i;
    }
    return -1;
}

QVector<TTabelaComando> TabelasDaLista(const QString &Lista, const TOpcoesFiltroInativo &Opcoes)
{
    QVector<TTabelaComando> tabelas;
    int pos = 0;
    // Trace: " A, B UNION SELECT X FROM C" gives A, then B from the item " B UNION SELECT X FROM
    // C", and then, resuming after that FROM, C. The MaximoTabelas limit is checked before each
    // item.
    while (pos < Lista.size()) {
        if (Opcoes.MaximoTabelas > 0 && tabelas.size() >= Opcoes.MaximoTabelas)
            break;
        const int virgula = int(Lista.indexOf(u',', pos));
        const int fim = virgula < 0 ? int(Lista.size()) : virgula;
        QString item = Lista.mid(pos, fim - pos);
        const int uniao = Opcoes.UnionContinuaNoFrom ? PosicaoForaDeLiterais(item, QStringLiteral("UNION")) : -1;
        if (uniao >= 0) {
            // The table before the UNION, then the FROM list of the next SELECT.
            if (!item.left(uniao).trimmed().isEmpty())
                tabelas << TabelaDoItem(item.left(uniao));
            const int from = PosicaoForaDeLiterais(Lista, QStringLiteral("FROM"), pos + uniao);
            if (from < 0)
                break;
            pos = from + 4;
            continue;
        }
        if (!item.trimmed().isEmpty())
            tabelas << TabelaDoItem(item);
        if (virgula < 0)
            break;
        pos = virgula + 1;
    }
    return tabelas;
}

TTipoBanco TipoBancoDaSonda(const QString &BancoDados)
{
    // Driver names are matched here; any other text is left to TipoBancoDeTexto.
    const QString t = BancoDados.trimmed().toUpper();
    if (t == QLatin1String("FIREBIRD") || t == QLatin1String("DEVARTINTERBASE"))
        return TTipoBanco::Firebird;
    if (t == QLatin1String("DEVARTORACLE"))
        return TTipoBanco::Oracle;
    if (t == QLatin1String("MSSQL") || t == QLatin1String("DEVARTSQLSERVER"))
        return TTipoBanco::SqlServer;
    return TipoBancoDeTexto(t);
}

} // namespace filtroinativo

QString AdicionaFiltroInativo(const QString &Comando, const QString &BancoDados,
                              const TOpcoesFiltroInativo &Opcoes, const TSondaColuna &Sonda)
{
    using namespace filtroinativo;
    // Every later position is measured in U and the result is built from U, so the whole statement
    // comes back upper-cased outside literals, even when no term is added.
    const QString U = MaiusculasForaDeLiterais(Comando);
    const int tamanho = int(U.size());
    const int posWhere = PosicaoForaDeLiterais(U, QStringLiteral("WHERE"));
    // GROUP and ORDER after the WHERE (a sub-select of the column list may
    // have an ORDER of its own before it).
    const int aPartir = std::max(posWhere, 0);
    const int posGroup = PosicaoForaDeLiterais(U, QStringLiteral("GROUP"), aPartir);
    const int posOrder = PosicaoForaDeLiterais(U, QStringLiteral("ORDER"), aPartir);
    // The WHERE part ends at GROUP, else at ORDER, else at the end of the statement.
    const int fimWhere = posGroup >= 0 ? posGroup : posOrder >= 0 ? posOrder : tamanho;

    QString abertura;
    int corte;
    // With a WHERE, the terms follow the existing condition joined by AND. Without one, a new
    // WHERE clause is opened before GROUP or ORDER, or at the end (corteNoFim), where a blank is
    // put before it.
    if (posWhere >= 0) {
        abertura = QStringLiteral(" AND ( ");
        corte = std::max(posWhere - 1, 0);
    } else {
        abertura = QStringLiteral("WHERE (");
        corte = fimWhere < tamanho ? std::max(fimWhere - 1, 0) : tamanho;
    }
    const bool corteNoFim = corte >= tamanho;
    const QString cabeca = corteNoFim ? U : U.left(corte + 1);
    QString parteWhere = corteNoFim ? QString() : U.mid(corte, fimWhere - corte);
    const QString cauda = U.mid(fimWhere);

    QVector<TTabelaComando> tabelas;
    const int posFrom = PosicaoForaDeLiterais(U, QStringLiteral("FROM"));
    // The FROM list is taken only up to the cut, so it never reaches into the WHERE condition.
    if (posFrom >= 0 && posFrom + 4 <= corte)
        tabelas = TabelasDaLista(U.mid(posFrom + 4, corte - posFrom - 4), Opcoes);

    // A kind without a catalogue query (DB2) probes nothing and adds no term.
    const auto sondaDoTipo = DialetoBanco(TipoBancoDaSonda(BancoDados)).ComandoColunaExiste;
    QStringList termos;
    // An exception thrown by Sonda stops the rewrite. A table whose probe returns no row adds
    // nothing, and the alias, when there is one, names the column in its term.
    if (sondaDoTipo) {
        for (const TTabelaComando &t : std::as_const(tabelas)) {
            if (t.Tabela.isEmpty() || !Sonda(sondaDoTipo(t.Tabela, kColunaInativo)))
                continue;
            const QString nome = t.Apelido.isEmpty() ? t.Tabela : t.Apelido;
            termos << QStringLiteral("coalesce(") + nome + QStringLiteral(".INATIVO_CONSULTAS,'N') <> 'S') ");
        }
    }
    // No table had the column: the statement comes back only upper-cased.
    if (termos.isEmpty())
        return cabeca + parteWhere + cauda;
    if (posWhere >= 0)
        parteWhere = CondicaoEntreParenteses(parteWhere, posWhere - corte);
    return cabeca + (corteNoFim ? QStringLiteral(" ") : QString()) + parteWhere + abertura
           + termos.join(QStringLiteral(" AND (")) + cauda;
}
