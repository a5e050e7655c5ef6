#pragma once
// The command line of every benchmark program: its own options, its
// positional arguments and Google Benchmark's options (--benchmark_*, --v).
// It is read first, before the program writes anything: before its work
// folders and databases, and before the Qt application (which may make its
// runtime folder), so Qt's own options are not taken; its environment
// variables (QT_QPA_PLATFORM...) are. --help (or -h) prints the usage on
// stdout and ends with 0; an option the program does not know, one without
// its value, a stray argument or a Google Benchmark option that library does
// not know print the usage on stderr and end with 2.
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace bench {

struct TOpcao
{
    QString nome;       // "--itens"
    QString valor;      // the name of its value ("<N>"); empty for a flag
    QString descricao;
};

struct TUso
{
    TUso(QString resumo_, std::vector<TOpcao> opcoes_ = {})
        : resumo(std::move(resumo_))
        , opcoes(std::move(opcoes_))
    {
    }
    QString resumo;               // what the program measures
    std::vector<TOpcao> opcoes;   // its own options
    QString posicionais;          // e.g. "[linhas]"; empty: none taken
    bool googleBenchmark = true;  // takes --benchmark_* (and runs Google Benchmark)
};

class TLinhaComando
{
public:
    bool Tem(const QString &opcao) const { return m_valores.count(opcao) > 0; }
    QString Valor(const QString &opcao, const QString &padrao = QString()) const
    {
        const auto it = m_valores.find(opcao);
        return it == m_valores.end() ? padrao : it->second;
    }
    // A whole number of at least `minimo`; anything else is a usage error.
    int Inteiro(const QString &texto, const QString &onde, int minimo) const
    {
        bool ok = false;
        const int n = texto.toInt(&ok);
        if (!ok || n < minimo)
            Erro(QStringLiteral("%1 pede um número inteiro a partir de %2, não \"%3\"")
                     .arg(onde, QString::number(minimo), texto));
        return n;
    }
    int Inteiro(const QString &opcao, int padrao, int minimo) const
    {
        return Tem(opcao) ? Inteiro(Valor(opcao), opcao, minimo) : padrao;
    }
    const QStringList &Posicionais() const { return m_posicionais; }

    // The usage, then on stderr the error, ending with 2.
    [[noreturn]] void Erro(const QString &texto) const
    {
        std::fprintf(stderr, "%s: %s\n\n", qPrintable(m_programa), qPrintable(texto));
        ImprimeUso(stderr);
        std::exit(2);
    }

private:
    friend TLinhaComando LeLinhaComando(int argc, char **argv, const TUso &uso);
    TLinhaComando(QString programa, TUso uso)
        : m_programa(std::move(programa))
        , m_uso(std::move(uso))
    {
    }

    void ImprimeUso(std::FILE *saida) const
    {
        QString linha = QStringLiteral("uso: ") + m_programa;
        for (const TOpcao &o : m_uso.opcoes)
            linha += QStringLiteral(" [") + NomeComValor(o) + u']';
        if (!m_uso.posicionais.isEmpty())
            linha += u' ' + m_uso.posicionais;
        if (m_uso.googleBenchmark)
            linha += QStringLiteral(" [--benchmark_...]");
        std::fprintf(saida, "%s\n\n%s\n\n", qPrintable(linha), qPrintable(m_uso.resumo));
        for (const TOpcao &o : m_uso.opcoes)
            std::fprintf(saida, "  %-20s %s\n", qPrintable(NomeComValor(o)), qPrintable(o.descricao));
        if (m_uso.googleBenchmark)
            std::fprintf(saida, "  %-20s %s\n", "--benchmark_...", "opções do Google Benchmark (listadas em --help)");
        std::fprintf(saida, "  %-20s %s\n", "--help", "mostra este texto");
        std::fflush(saida);
    }
    static QString NomeComValor(const TOpcao &o)
    {
        return o.valor.isEmpty() ? o.nome : o.nome + u' ' + o.valor;
    }

    QString m_programa;
    TUso m_uso;
    std::map<QString, QString> m_valores;
    QStringList m_posicionais;
};

// Reads the whole command line (after Qt took its own options out of it).
// Google Benchmark reads its options here too (benchmark::Initialize), so the
// program only registers and runs its benchmarks afterwards.
inline TLinhaComando LeLinhaComando(int argc, char **argv, const TUso &uso)
{
    TLinhaComando r(QFileInfo(QString::fromLocal8Bit(argv[0])).fileName(), uso);
    std::vector<char *> benchmark{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            r.ImprimeUso(stdout);
            if (uso.googleBenchmark) {
                std::printf("\nOpções do Google Benchmark:\n");
                std::fflush(stdout);
                benchmark::PrintDefaultHelp();
            }
            std::exit(0);
        }
        if (uso.googleBenchmark
            && (a.startsWith(QLatin1String("--benchmark_")) || a == QLatin1String("--v")
                || a.startsWith(QLatin1String("--v=")))) {
            benchmark.push_back(argv[i]);
            continue;
        }
        if (!a.startsWith(u'-') || a == QLatin1String("-")) {
            if (uso.posicionais.isEmpty())
                r.Erro(QStringLiteral("argumento inesperado \"%1\"").arg(a));
            r.m_posicionais << a;
            continue;
        }
        // --opcao valor or --opcao=valor
        const qsizetype igual = a.indexOf(u'=');
        const QString nome = igual < 0 ? a : a.left(igual);
        const TOpcao *opcao = nullptr;
        for (const TOpcao &o : uso.opcoes)
            if (nome == o.nome)
                opcao = &o;
        if (!opcao)
            r.Erro(QStringLiteral("opção desconhecida \"%1\"").arg(a));
        if (opcao->valor.isEmpty()) {
            if (igual >= 0)
                r.Erro(QStringLiteral("a opção %1 não leva valor").arg(nome));
            r.m_valores[nome] = QString();
        } else if (igual >= 0) {
            r.m_valores[nome] = a.mid(igual + 1);
        } else if (i + 1 < argc) {
            r.m_valores[nome] = QString::fromLocal8Bit(argv[++i]);
        } else {
            r.Erro(QStringLiteral("a opção %1 pede %2").arg(nome, opcao->valor));
        }
    }
    if (uso.googleBenchmark) {
        int n = int(benchmark.size());
        benchmark.push_back(nullptr);
        benchmark::Initialize(&n, benchmark.data());
        if (n > 1)
            r.Erro(QStringLiteral("opção do Google Benchmark desconhecida \"%1\"").arg(QString::fromLocal8Bit(benchmark[1])));
    }
    return r;
}

} // namespace bench
