#include "platform/companion/TabelasBiblioteca.h"

#include "platform/data/CacheComandos.h"
#include "platform/data/ColunasFirebird.h"
#include "platform/data/SqlExpr.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSet>

namespace biblioteca {

namespace {

QStringList Ausentes(const QSet<QString> &Catalogo, const QStringList &Colunas)
{
    QStringList faltam;
    for (const QString &c : Colunas)
        if (!Catalogo.contains(c.toUpper()))
            faltam << c.toUpper();
    return faltam;
}

QString TextoColunas(const QString &Tabela, const QStringList &Faltam)
{
    return QStringLiteral("a tabela ") + Tabela +
           (Faltam.size() == 1 ? QStringLiteral(" não tem a coluna ") : QStringLiteral(" não tem as colunas ")) +
           Faltam.join(QStringLiteral(", ")) + QStringLiteral(" neste banco");
}

QString ComScript(const QString &Texto)
{
    return Texto + QStringLiteral(" (") + kScriptTabelasProprias + QLatin1Char(')');
}

// The refusals already shown on a connection: the transaction they were shown
// in and their texts. The connection is watched: another one made later at the
// same address starts afresh.
struct TRecusasDaConexao
{
    QPointer<TSQLConnection> Conexao;
    quint64 Transacao = 0;
    QSet<QString> Textos;
};

struct TRecusasMostradas
{
    QMutex trava;
    QHash<const TSQLConnection *, TRecusasDaConexao> porConexao;
};

TRecusasMostradas &RecusasMostradas()
{
    static TRecusasMostradas r;
    return r;
}

} // namespace

QString FaltaNoBanco(TSQLConnection &Conexao, const TTabelaExigida &Exigida)
{
    const QString tabela = Exigida.Tabela.toUpper();
    const QSet<QString> colunas = ColunasDoCatalogo(Conexao, tabela);
    if (colunas.isEmpty()) {
        const QString texto = QStringLiteral("a tabela ") + tabela + QStringLiteral(" não existe neste banco");
        return Exigida.Propria ? ComScript(texto) : texto;
    }
    const QStringList faltam = Ausentes(colunas, Exigida.Colunas);
    if (!faltam.isEmpty())
        return Exigida.Propria ? ComScript(TextoColunas(tabela, faltam)) : TextoColunas(tabela, faltam);
    const QStringList proprias = Ausentes(colunas, Exigida.ColunasProprias);
    if (!proprias.isEmpty())
        return ComScript(TextoColunas(tabela, proprias));
    return QString();
}

bool PrimeiraRecusaNaTransacao(TSQLConnection &Conexao, const QString &Texto)
{
    // The transactions are told apart by a number that changes whenever one
    // begins or ends, which only a Firebird connection keeps (its cache of
    // statements, made here when the connection has none yet).
    if (!Conexao.InTransaction() || !Conexao.IsFirebird() || Conexao.Emprestada())
        return true;
    ComandosDaConexao(Conexao);
    const quint64 transacao = GeracaoTransacao(Conexao);
    TRecusasMostradas &r = RecusasMostradas();
    QMutexLocker trava(&r.trava);
    TRecusasDaConexao &mostradas = r.porConexao[&Conexao];
    if (mostradas.Conexao != &Conexao || mostradas.Transacao != transacao) {
        mostradas.Conexao = &Conexao;
        mostradas.Transacao = transacao;
        mostradas.Textos.clear();
    }
    if (mostradas.Textos.contains(Texto))
        return false;
    mostradas.Textos.insert(Texto);
    return true;
}

} // namespace biblioteca
