#pragma once
// What the benchmarks that run on a working copy of the demo database share:
// the failure exit, the median of a run's times, the command line (--demo,
// --trabalho, options of their own, the rest for Google Benchmark) and the
// copy of demo.fdb they work on.
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace bench {

[[noreturn]] inline void Falha(const QString &texto)
{
    std::fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
    std::exit(2);
}

inline double Mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct TArgumentos
{
    QString demo;                 // server folder holding demo.fdb
    QString trabalho;             // folder of the working copies
    std::vector<char *> resto;    // what Google Benchmark reads
};

// --demo <pasta> (else DMS_BENCH_DEMO) and --trabalho <pasta> (else
// <temp>/<pastaPadrao>). `outra` takes an option of the benchmark's own and
// answers how many arguments it used: 0 (not its own), 1 (a flag) or 2 (the
// option and its value; `valor` is null when there is none). A demo folder
// without demo.fdb ends the run with the way to make one.
inline TArgumentos LeArgumentos(int argc, char **argv, const QString &pastaPadrao,
                                const std::function<int(const QString &opcao, const char *valor)> &outra = {})
{
    TArgumentos r{qEnvironmentVariable("DMS_BENCH_DEMO"), QDir::tempPath() + QLatin1Char('/') + pastaPadrao,
                  {argv[0]}};
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        const char *valor = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == QLatin1String("--demo") && valor) {
            r.demo = QString::fromLocal8Bit(valor);
            ++i;
        } else if (a == QLatin1String("--trabalho") && valor) {
            r.trabalho = QString::fromLocal8Bit(valor);
            ++i;
        } else if (const int usados = outra ? outra(a, valor) : 0; usados > 0) {
            i += usados - 1;
        } else {
            r.resto.push_back(argv[i]);
        }
    }
    if (r.demo.isEmpty() || !QFile::exists(r.demo + QStringLiteral("/demo.fdb")))
        Falha(QStringLiteral("informe --demo <pasta do servidor> com o demo.fdb (db/demo/make-demo <pasta>)"));
    return r;
}

// A fresh copy of the demo's demo.fdb as <trabalho>/<nome>, writable.
inline QString CopiaDemo(const TArgumentos &args, const QString &nome)
{
    QDir().mkpath(args.trabalho);
    const QString arquivo = args.trabalho + QLatin1Char('/') + nome;
    QFile::remove(arquivo);
    if (!QFile::copy(args.demo + QStringLiteral("/demo.fdb"), arquivo))
        Falha(QStringLiteral("não consegui copiar o demo para %1").arg(arquivo));
    QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner);
    return arquivo;
}

} // namespace bench
