// Two real processes on one server database, each with the program's
// modules: error-log rows written while the check runs, and document numbers
// drawn from one counter (the two-process form of the numbering test of
// tests/datamodules/gen_numeracao_test.cpp, which runs two connections of
// one process on the embedded engine).
#include "servidor_apoio.h"

#include "check/check_cenario.h"

#include <QSet>

using namespace servidor;

namespace {

// Starts one driver per argument list, all waiting for one file, then
// creates it so that they act at the same time; collects them all.
std::vector<Saida> Juntos(const Instalacao &inst, const std::vector<QStringList> &acoes)
{
    const QString largada = inst.dir.path() + QStringLiteral("/largada");
    std::vector<std::unique_ptr<QProcess>> processos;
    for (const QStringList &a : acoes) {
        processos.push_back(std::make_unique<QProcess>());
        IniciaDriver(*processos.back(), inst, QStringList{QStringLiteral("--aguarda"), largada} + a);
    }
    Instalacao::Grava(largada, "1");
    std::vector<Saida> r;
    for (auto &p : processos)
        r.push_back(Colhe(*p, p->waitForFinished(180000), "dms_driver"));
    return r;
}

void TerminaramBem(const std::vector<Saida> &saidas)
{
    for (const Saida &s : saidas) {
        EXPECT_TRUE(s.terminou);
        EXPECT_EQ(s.codigo, 0) << s.erros.toStdString();
        EXPECT_EQ(s.caixas, QStringList()) << s.erros.toStdString();
    }
}

} // namespace

TEST(ServidorConcorrencia, TwoProcessesWriteErrorRowsWhileTheCheckRuns)
{
    TestDatabase db(ServidorFirebird::Compartilhado());
    cenario::Carrega(db);
    db.exec(QStringLiteral("insert into GER_DBVERSAO (VERSAO) values ('1.0')"));
    Instalacao inst(db.databaseName());

    const int n = 200;
    const std::vector<Saida> saidas = Juntos(
        inst, {{QStringLiteral("carga"), QString::number(n), QStringLiteral("A"), QStringLiteral("1"),
                QStringLiteral("1"), QStringLiteral("03/2025")},
               {QStringLiteral("carga"), QString::number(n), QStringLiteral("B"), QStringLiteral("1"),
                QStringLiteral("1"), QStringLiteral("03/2025")}});
    TerminaramBem(saidas);
    for (const char *marca : {"A", "B"}) {
        SCOPED_TRACE(marca);
        const QString filtro = QStringLiteral(" from GER_LOG_ERRO where FORMULARIO = 'dms_driver' and MENSAGEM = '%1'")
                                   .arg(QLatin1String(marca));
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*)") + filtro).toInt(), n);
        EXPECT_EQ(db.scalar(QStringLiteral("select count(distinct EMESSAGE)") + filtro).toInt(), n);
    }
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from GER_LOG_ERRO")).toInt(), 2 * n);
}

TEST(ServidorConcorrencia, TwoProcessesNeverDrawTheSameNumber)
{
    TestDatabase db(ServidorFirebird::Compartilhado());
    cenario::Carrega(db);
    db.exec(QStringLiteral("insert into GER_DBVERSAO (VERSAO) values ('1.0')"));
    Instalacao inst(db.databaseName());

    const int n = 200;
    const QStringList numera = {QStringLiteral("numera"), QString::number(n), QStringLiteral("CAC_CONTATO"),
                                QStringLiteral("CONTATO")};
    const std::vector<Saida> saidas = Juntos(inst, {numera, numera});
    TerminaramBem(saidas);
    QList<int> todos;
    for (const Saida &s : saidas)
        for (const QString &linha : s.saida.split(u'\n', Qt::SkipEmptyParts))
            todos << linha.toInt();
    EXPECT_EQ(todos.size(), 2 * n);
    EXPECT_EQ(QSet<int>(todos.begin(), todos.end()).size(), 2 * n);
    EXPECT_EQ(*std::min_element(todos.begin(), todos.end()), 1);
    EXPECT_EQ(*std::max_element(todos.begin(), todos.end()), 2 * n);
}
