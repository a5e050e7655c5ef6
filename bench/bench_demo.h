#pragma once
// What the benchmarks that run on a working copy of the demo database share:
// the failure exit, the median of a run's times, the command line (--demo,
// --trabalho, then options of their own and Google Benchmark's), the copy of
// demo.fdb they work on and the program's session on it.
#include "bench_opcoes.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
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
    QString demo;          // server folder holding demo.fdb
    QString trabalho;      // folder of the working copies
    TLinhaComando linha;   // the benchmark's own options
};

// The command line (bench_opcoes.h) with --demo <pasta> (else
// DMS_BENCH_DEMO) and --trabalho <pasta> (else <temp>/<pastaPadrao>) before
// the benchmark's own options of `uso`. A demo folder without demo.fdb ends
// the run with the way to make one.
inline TArgumentos LeArgumentos(int argc, char **argv, const QString &pastaPadrao, TUso uso)
{
    const QString padrao = QDir::tempPath() + QLatin1Char('/') + pastaPadrao;
    uso.opcoes.insert(uso.opcoes.begin(),
                      {{QStringLiteral("--demo"), QStringLiteral("<pasta>"),
                        QStringLiteral("pasta do servidor com o demo.fdb (db/demo/make-demo <pasta>);"
                                       " sem ela, a de DMS_BENCH_DEMO")},
                       {QStringLiteral("--trabalho"), QStringLiteral("<pasta>"),
                        QStringLiteral("pasta das cópias de trabalho (padrão: ") + padrao + u')'}});
    TArgumentos r{QString(), QString(), LeLinhaComando(argc, argv, uso)};
    r.demo = r.linha.Valor(QStringLiteral("--demo"), qEnvironmentVariable("DMS_BENCH_DEMO"));
    r.trabalho = r.linha.Valor(QStringLiteral("--trabalho"), padrao);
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

// The session the program would have on a working copy: the context of kind
// "INTERBASE" on `arquivo` for company 1, dealership 1, and the connection
// module, opened when `abre`. A benchmark's session derives from it and adds
// its settings and modules; they are freed before the connection.
struct SessaoDemo
{
    explicit SessaoDemo(const QString &arquivo, bool abre = true)
    {
        Aplicacao = &aplicacao;
        aplicacao.SetBancoDados(QStringLiteral("INTERBASE"));
        aplicacao.SetDataBase(arquivo);
        aplicacao.SetEmpresa(1);
        aplicacao.SetRevenda(1);
        conexao = std::make_unique<TdmConexao>();
        dmConexao = conexao.get();
        conexao->AtribuiConexao();
        if (abre)
            conexao->SQLConnection->Open();
    }
    ~SessaoDemo()
    {
        conexao.reset();
        dmConexao = nullptr;
        Aplicacao = nullptr;
    }
    SessaoDemo(const SessaoDemo &) = delete;
    SessaoDemo &operator=(const SessaoDemo &) = delete;

    TAplicacao aplicacao;
    std::unique_ptr<TdmConexao> conexao;
};

} // namespace bench
