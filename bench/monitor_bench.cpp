// The SQL monitor's file during a long trace: TArquivoMonitor (append the new
// line, as the trace handler saves after each statement) against saving the
// whole trace list each time, and against the bare append of one line with
// QFile. Each run traces the same lines into its own file and checks that
// the files end up equal; the ratios are printed.
//
//   build/bench/monitor_bench [lines]      (default 5000)
#include "bench_opcoes.h"
#include "framework/BrevikUtilsLog.h"
#include "framework/MonitorSQL.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

QString Linha(int i)
{
    return QStringLiteral("13/12/2026 10:30:15 -  select EMPRESA, REVENDA, ITEM from "
                          "PEC_ITEM_ESTOQUE where EMPRESA = 1 and ITEM = %1")
        .arg(i);
}

// Milliseconds to trace `n` lines, calling `salva` after each one.
qint64 Mede(int n, const std::function<void(const QStringList &)> &salva)
{
    QStringList lista;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i) {
        lista << Linha(i);
        salva(lista);
    }
    return t.elapsed();
}

QByteArray Conteudo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    bench::TUso uso{QStringLiteral("Arquivo do monitor de SQL num rastreio longo: acrescentar a linha nova contra"
                                   " regravar a lista inteira e contra o acréscimo puro com QFile; [linhas]: quantas"
                                   " linhas rastrear (padrão: 5000).")};
    uso.posicionais = QStringLiteral("[linhas]");
    uso.googleBenchmark = false;
    const bench::TLinhaComando linha = bench::LeLinhaComando(argc, argv, uso);
    QCoreApplication app(argc, argv);
    if (linha.Posicionais().size() > 1)
        linha.Erro(QStringLiteral("argumento inesperado \"%1\"").arg(linha.Posicionais().at(1)));
    const int n = linha.Posicionais().isEmpty()
                      ? 5000
                      : linha.Inteiro(linha.Posicionais().first(), QStringLiteral("linhas"), 1);
    QTemporaryDir pasta;
    const QString anexa = pasta.filePath(QStringLiteral("anexa.txt"));
    const QString reescreve = pasta.filePath(QStringLiteral("reescreve.txt"));
    const QString cru = pasta.filePath(QStringLiteral("cru.txt"));

    TArquivoMonitor arquivo;
    const qint64 tAnexa = Mede(n, [&](const QStringList &l) { arquivo.Salva(l, anexa); });

    const qint64 tReescreve = Mede(n, [&](const QStringList &l) {
        QFile f(reescreve);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        for (const QString &s : l)
            f.write(TextoWindows1252(s + QStringLiteral("\r\n")));
    });

    const qint64 tCru = Mede(n, [&](const QStringList &l) {
        QFile f(cru);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            std::abort();
        f.write(TextoWindows1252(l.last() + QStringLiteral("\r\n")));
    });

    const QByteArray esperado = Conteudo(reescreve);
    if (Conteudo(anexa) != esperado || Conteudo(cru) != esperado) {
        std::fprintf(stderr, "files differ\n");
        return 1;
    }
    std::printf("%d lines: append %lld ms, rewrite %lld ms, bare append %lld ms\n", n,
                (long long)tAnexa, (long long)tReescreve, (long long)tCru);
    std::printf("rewrite / append = %.1f; append / bare append = %.2f\n",
                double(tReescreve) / std::max<qint64>(tAnexa, 1),
                double(tAnexa) / std::max<qint64>(tCru, 1));
    return 0;
}
