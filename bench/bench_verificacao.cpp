// Speed and memory of the stock-composition check.
//
//   bench_verificacao --demo <server folder of the demo> [--trabalho <folder>]
//                     [--reutiliza] [google benchmark options]
//
// --reutiliza keeps the databases a previous run left in the work folder.
//
// The demo database (db/demo/make-demo <folder>) is copied into the work
// folder, and a copy ten times larger is made from it: every stock item, its
// dealership rows, opening balances and invoice lines are repeated under nine
// further item numbers, each with invoices of its own, so every table the
// check reads grows tenfold and each planted discrepancy appears ten times.
// A third database holds 100,000 items of one dealership with a negative
// opening balance, so the quantity check lists 100,000 rows.
//
// For each database and kind of check it reports:
//   Programa/...  the main form's time from the click on "Executar" to the
//                 grid painted with the rows (statement and dataset on the
//                 check's worker thread, then columns, best fit, painting),
//                 the connection already open;
//   Consulta/...  the bare statement over the same in-process connection,
//                 its rows fetched and dropped;
//   Conjunto/...  the statement into a client dataset, without the form;
//   Intercalado/... the program and the bare statement in alternating
//                 rounds on one form and connection, with the median of
//                 their ratio round by round;
//   Isql/...      isql-fb running the same statement text (as the SQL log
//                 writes it) on the same database, wall time of the process,
//                 with the engine's own elapsed time as counter "motor_ms";
//   Memoria100k   what the process holds after the 100,000-row check, over
//                 what it held just before the click (resident set, MB), and
//                 the peak during the check; "retido_anon_MB" counts only
//                 the process's own memory, without the pages of program and
//                 library code the first check reads in.
// At the end it prints, per database and kind, the median of Programa over
// the median of Consulta of this run: the program's cost over the bare
// statement; then the same from the alternating rounds. The engine runs
// embedded, one process at a time per database: the form's connection is
// closed before isql-fb opens the file.
#include "check/ComandosVerificacao.h"
#include "check/Principal.h"
#include "framework/BrevikUtilsTexto.h"
#include "framework/TerminaAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/ScriptedDialogService.h"
#include "support/TestDatabase.h"
#include "bench_demo.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTreeView>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

QString g_trabalho;

// Iteration times (ms) of each benchmark of a database and kind, for the
// ratio of the program over the bare statement printed at the end.
std::map<QString, std::vector<double>> g_tempos;

struct TBanco
{
    QString nome;
    QString arquivo;   // the database file
    QString programa;  // folder with meridan.ini
};

QString Chave(const TBanco &banco, int tipo)
{
    return banco.nome + (tipo == 1 ? QStringLiteral("/Custo") : QStringLiteral("/Quantidades"));
}

void Anota(const char *grupo, const TBanco &banco, int tipo, double ms)
{
    g_tempos[QLatin1String(grupo) + u'|' + Chave(banco, tipo)].push_back(ms);
}

// CPU time of the whole process (every thread, the embedded engine's too),
// in ms: on a machine shared with other work it varies far less than the
// wall time.
double CpuProcessoMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

using bench::Mediana;

// Program over bare statement, per database and kind (medians of the
// iterations of this run).
void ImprimeRazoes()
{
    std::printf("\nPrograma / Consulta (medianas desta execução; tempo decorrido e CPU do processo):\n");
    for (const auto &[chave, tempos] : g_tempos) {
        if (!chave.startsWith(QLatin1String("Programa|")))
            continue;
        const QString alvo = chave.mid(9);
        const auto consulta = g_tempos.find(QStringLiteral("Consulta|") + alvo);
        const auto cpuP = g_tempos.find(QStringLiteral("ProgramaCPU|") + alvo);
        const auto cpuC = g_tempos.find(QStringLiteral("ConsultaCPU|") + alvo);
        if (consulta == g_tempos.end() || cpuP == g_tempos.end() || cpuC == g_tempos.end())
            continue;
        const double p = Mediana(tempos), c = Mediana(consulta->second);
        const double pc = Mediana(cpuP->second), cc = Mediana(cpuC->second);
        std::printf("  %-24s programa %8.1f ms  consulta %8.1f ms  razão %.2fx | CPU %8.1f / %8.1f ms  razão %.2fx\n",
                    qPrintable(alvo), p, c, c > 0 ? p / c : 0.0, pc, cc, cc > 0 ? pc / cc : 0.0);
    }
    bool titulo = false;
    for (const auto &[chave, razoes] : g_tempos) {
        if (!chave.startsWith(QLatin1String("IntercaladoRazao|")))
            continue;
        const QString alvo = chave.mid(17);
        if (!titulo) {
            std::printf("\nRodadas intercaladas (programa e consulta alternados na mesma conexão; medianas):\n");
            titulo = true;
        }
        std::printf("  %-24s programa %8.1f ms  consulta %8.1f ms  razão por rodada %.2fx (%zu rodadas, de %.2fx a %.2fx)\n",
                    qPrintable(alvo), Mediana(g_tempos[QStringLiteral("IntercaladoPrograma|") + alvo]),
                    Mediana(g_tempos[QStringLiteral("IntercaladoConsulta|") + alvo]), Mediana(razoes), razoes.size(),
                    *std::min_element(razoes.begin(), razoes.end()), *std::max_element(razoes.begin(), razoes.end()));
    }
}

[[noreturn]] void Falha(const QString &texto)
{
    std::fprintf(stderr, "bench_verificacao: %s\n", qPrintable(texto));
    std::exit(2);
}

// Writes meridan.ini and conexao.dat that point the form at `arquivo`.
TBanco Configura(const QString &nome, const QString &arquivo)
{
    TBanco b{nome, arquivo, g_trabalho + QLatin1Char('/') + nome + QStringLiteral("/bin")};
    const QString servidor = g_trabalho + QLatin1Char('/') + nome + QStringLiteral("/servidor");
    QDir().mkpath(b.programa);
    QDir().mkpath(servidor);
    QFile ini(b.programa + QStringLiteral("/meridan.ini"));
    QFile dat(servidor + QStringLiteral("/conexao.dat"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate) || !dat.open(QIODevice::WriteOnly | QIODevice::Truncate))
        Falha(QStringLiteral("não consegui gravar a configuração em %1").arg(g_trabalho));
    ini.write(servidor.toLocal8Bit() + "\r\n");
    dat.write("[BANCODADOS]=INTERBASE\r\n[DATABASE]=" + arquivo.toLocal8Bit() + "\r\n");
    return b;
}

// A connection of the bench's own, for preparing a database.
class Conexao
{
public:
    explicit Conexao(const QString &arquivo)
        : m_nome(QStringLiteral("bench-") + QFileInfo(arquivo).fileName())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_nome);
        db.setDatabaseName(arquivo);
        db.setUserName(TestDatabase::userName());
        db.setPassword(TestDatabase::password());
        db.setConnectOptions(TestDatabase::connectOptions());
        if (!db.open())
            Falha(db.lastError().text());
    }
    ~Conexao()
    {
        QSqlDatabase::database(m_nome, false).close();
        QSqlDatabase::removeDatabase(m_nome);
    }
    void Exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_nome));
        if (!q.exec(sql))
            Falha(q.lastError().text() + QStringLiteral("\n") + sql.left(300));
    }
    QStringList Colunas(const QString &tabela)
    {
        QSqlQuery q(QSqlDatabase::database(m_nome));
        if (!q.exec(QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = '%1' "
                                   "order by RDB$FIELD_POSITION")
                        .arg(tabela)))
            Falha(q.lastError().text());
        QStringList c;
        while (q.next())
            c << q.value(0).toString();
        return c;
    }

private:
    QString m_nome;
};

void Copia(const QString &origem, const QString &destino)
{
    QFile::remove(destino);
    if (!QFile::copy(origem, destino))
        Falha(QStringLiteral("não consegui copiar %1 para %2").arg(origem, destino));
    QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

// The tenfold copy of the demo.
void AmpliaDezVezes(const QString &arquivo)
{
    Conexao c(arquivo);
    // Rows of the original demo only: item numbers and invoice numbers of the
    // copies are far above the demo's.
    const QString item = QStringLiteral("ITEM_ESTOQUE + %1 * 1000000");
    const QString nota = QStringLiteral("NUMERO_NOTA_FISCAL + %1 * 1000000000");
    const QString operacao = QStringLiteral("FATOPERACAO + %1 * 100000000");
    const QString original = QStringLiteral("FATOPERACAO_ORIGINAL + %1 * 100000000");
    const struct {
        const char *tabela;
        QMap<QString, QString> deslocamentos;
        const char *originais;
    } tabelas[] = {
        {"PEC_ITEM_ESTOQUE", {{"ITEM_ESTOQUE", item}}, "ITEM_ESTOQUE < 1000000"},
        {"PEC_ITEM_REVENDA", {{"ITEM_ESTOQUE", item}}, "ITEM_ESTOQUE < 1000000"},
        {"PEC_ESTOQUEINICIAL", {{"ITEM_ESTOQUE", item}}, "ITEM_ESTOQUE < 1000000"},
        {"FAT_MOVIMENTO_CAPA",
         {{"NUMERO_NOTA_FISCAL", nota}, {"FATOPERACAO", operacao}, {"FATOPERACAO_ORIGINAL", original}},
         "NUMERO_NOTA_FISCAL < 1000000000"},
        {"FAT_MOVIMENTO_ITEM", {{"NUMERO_NOTA_FISCAL", nota}, {"ITEM_ESTOQUE", item}}, "NUMERO_NOTA_FISCAL < 1000000000"},
    };
    for (const auto &t : tabelas) {
        const QString tabela = QLatin1String(t.tabela);
        const QStringList colunas = c.Colunas(tabela);
        for (int k = 1; k <= 9; ++k) {
            QStringList valores;
            for (const QString &col : colunas)
                valores << (t.deslocamentos.contains(col) ? QString(t.deslocamentos.value(col)).arg(k) : col);
            c.Exec(QStringLiteral("insert into %1 (%2) select %3 from %1 where %4")
                       .arg(tabela, colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", ")),
                            QLatin1String(t.originais)));
        }
    }
}

// 100,000 items of company 1, dealership 1, each with a negative opening
// balance in March 2025: the quantity check of that month lists them all.
void CriaCemMil(const QString &arquivo)
{
    QFile::remove(arquivo);
    TestDatabase::createFromSchema(arquivo);
    Conexao c(arquivo);
    c.Exec(QStringLiteral("insert into GER_DBVERSAO (VERSAO) values ('1.0')"));
    c.Exec(QStringLiteral("insert into GER_EMPRESA (EMPRESA) values (1)"));
    c.Exec(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA) values (1, 1)"));
    c.Exec(QStringLiteral(
        "execute block as declare i integer = 1; begin while (i <= 100000) do begin "
        "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (1, :i, 'PECA-' || lpad(:i, 8, '0')); "
        "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL) values (1, 1, :i, -1); "
        "insert into PEC_ESTOQUEINICIAL (EMPRESA, REVENDA, ANO, MES, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE) "
        "values (1, 1, 2025, 3, :i, -1, -10.5); i = i + 1; end end"));
}

// ---------------------------------------------------------------------------
// The form
// ---------------------------------------------------------------------------
// Counts the paints a widget receives while it lives.
class TContaPinturas : public QObject
{
public:
    explicit TContaPinturas(QObject *alvo) : m_alvo(alvo) { alvo->installEventFilter(this); }
    ~TContaPinturas() override { m_alvo->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++n;
        return false;
    }
    int n = 0;

private:
    QObject *m_alvo;
};

class Form
{
public:
    explicit Form(const TBanco &banco)
    {
        ui::SetDialogService(m_dialogs);
        SetAcaoTerminar([] {});
        TOpcoesPrincipal opcoes;
        opcoes.DonoModulos = &m_donos;
        opcoes.DiretorioPrograma = banco.programa;
        frm = std::make_unique<TfrmPrincipal>(nullptr, opcoes);
        frm->show();
        if (!m_dialogs->Calls().empty() || ApplicationTerminated())
            Falha(QStringLiteral("o programa não abriu %1: %2").arg(banco.arquivo, m_dialogs->Messages().join(QLatin1Char('|'))));
    }
    ~Form()
    {
        frm.reset();
        LiberaModulos();
        SetAcaoTerminar({});
        ReiniciaTerminacao();
        ui::SetDialogService(nullptr);
    }
    void Prepara(int tipo, const QDate &mes)
    {
        m_dialogs->Clear();
        auto *pgc = frm->findChild<QTabWidget *>(QStringLiteral("pgcGeral"));
        pgc->setCurrentWidget(frm->findChild<QWidget *>(QStringLiteral("tstSelecao")));
        frm->findChild<QLineEdit *>(QStringLiteral("edtEmpresa"))->setText(QStringLiteral("1"));
        frm->findChild<QLineEdit *>(QStringLiteral("edtRevenda"))->setText(QStringLiteral("1"));
        frm->findChild<QDateEdit *>(QStringLiteral("dtpMesAnterior"))->setDate(mes);
        frm->findChild<QRadioButton *>(tipo == 1 ? QStringLiteral("rgTipo1") : QStringLiteral("rgTipo0"))->setChecked(true);
        frm->findChild<QCheckBox *>(QStringLiteral("chkSalvarSQL"))->setChecked(false);
    }
    // The click and the painted grid.
    void Executa()
    {
        TContaPinturas pinturas(frm->gdrResultado->TreeView()->viewport());
        frm->findChild<QPushButton *>(QStringLiteral("btnExecutar"))->click();
        // The statement runs on a worker; the form's loop hands its result
        // to the grid.
        while (frm->VerificacaoEmAndamento())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Laying out and painting the result are posted events: one more
        // turn of the loop paints the grid once, as the program's own loop
        // does (a forced repaint before it would paint the window twice).
        QCoreApplication::processEvents();
        if (frm->gdrResultado->RecordCount() > 0 && pinturas.n == 0)
            Falha(QStringLiteral("o resultado não foi pintado"));
    }
    int Linhas()
    {
        if (!m_dialogs->Calls().empty())
            Falha(m_dialogs->Messages().join(QLatin1Char('|')));
        return frm->gdrResultado->RecordCount();
    }

    std::unique_ptr<TfrmPrincipal> frm;

private:
    QObject m_donos;
    std::shared_ptr<ui::ScriptedDialogService> m_dialogs = std::make_shared<ui::ScriptedDialogService>();
};

QString Comando(int tipo, const QDate &mes)
{
    const TDateTime d = rtl::QDateToDateTime(mes);
    return MontaSQLVerificacao(tipo == 1 ? TTipoVerificacao::Custo : TTipoVerificacao::Quantidades,
                               MontaValoresVerificacao(QStringLiteral("1"), QStringLiteral("1"),
                                                       TextoTipoBanco(TTipoBanco::Firebird), d, rtl::IncMonth(d, 1)));
}

// One click of the form, to the painted grid (ms); the process's CPU time in
// `cpu`.
double TempoPrograma(Form &form, int tipo, const QDate &mes, double &cpu)
{
    form.Prepara(tipo, mes);
    QElapsedTimer t;
    const double cpu0 = CpuProcessoMs();
    t.start();
    form.Executa();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    cpu = CpuProcessoMs() - cpu0;
    return ms;
}

// The bare statement over the program's own connection (Qt's Firebird
// driver, rows read and dropped): the engine's time inside this process.
double TempoConsulta(const QString &sql, int &linhas, double &cpu)
{
    QElapsedTimer t;
    const double cpu0 = CpuProcessoMs();
    t.start();
    QSqlQuery q(dmConexao->SQLConnection->Database());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        Falha(q.lastError().text());
    linhas = 0;
    while (q.next())
        ++linhas;
    const double ms = double(t.nsecsElapsed()) / 1e6;
    cpu = CpuProcessoMs() - cpu0;
    return ms;
}

void Programa(benchmark::State &state, TBanco banco, int tipo, QDate mes)
{
    Form form(banco);
    int linhas = 0;
    for (auto _ : state) {
        double cpu = 0;
        const double ms = TempoPrograma(form, tipo, mes, cpu);
        state.SetIterationTime(ms / 1e3);
        Anota("Programa", banco, tipo, ms);
        Anota("ProgramaCPU", banco, tipo, cpu);
        linhas = form.Linhas();
    }
    state.counters["linhas"] = linhas;
}

void Consulta(benchmark::State &state, TBanco banco, int tipo, QDate mes)
{
    Form form(banco);
    const QString sql = Comando(tipo, mes);
    int linhas = 0;
    for (auto _ : state) {
        double cpu = 0;
        const double ms = TempoConsulta(sql, linhas, cpu);
        state.SetIterationTime(ms / 1e3);
        Anota("Consulta", banco, tipo, ms);
        Anota("ConsultaCPU", banco, tipo, cpu);
    }
    state.counters["linhas"] = linhas;
}

// The program and the bare statement in alternating rounds on one form and
// connection, each round in the other order: the engine's own time drifts
// from run to run (its cache, the process's memory) by more than the program
// adds to it, so the two are compared round by round. The iteration time is
// the program's.
void Intercalado(benchmark::State &state, TBanco banco, int tipo, QDate mes)
{
    Form form(banco);
    const QString sql = Comando(tipo, mes);
    int rodada = 0, linhas = 0;
    for (auto _ : state) {
        double p = 0, c = 0, cpu = 0;
        int lidas = 0;
        if (rodada++ % 2 == 0) {
            c = TempoConsulta(sql, lidas, cpu);
            p = TempoPrograma(form, tipo, mes, cpu);
        } else {
            p = TempoPrograma(form, tipo, mes, cpu);
            c = TempoConsulta(sql, lidas, cpu);
        }
        linhas = form.Linhas();
        if (linhas != lidas)
            Falha(QStringLiteral("o programa mostrou %1 linhas, o comando leu %2").arg(linhas).arg(lidas));
        state.SetIterationTime(p / 1e3);
        Anota("IntercaladoPrograma", banco, tipo, p);
        Anota("IntercaladoConsulta", banco, tipo, c);
        Anota("IntercaladoRazao", banco, tipo, p / c);
    }
    state.counters["linhas"] = linhas;
}

// The statement through the connection module into a client dataset, with
// no form around it: the share of the data layer in the program's time.
void Conjunto(benchmark::State &state, TBanco banco, int tipo, QDate mes)
{
    Form form(banco);
    const QString sql = Comando(tipo, mes);
    int linhas = 0;
    for (auto _ : state) {
        std::unique_ptr<TClientDataSet> cds;
        QElapsedTimer t;
        t.start();
        if (!dmConexao->RetornaDataset(cds, sql))
            Falha(dmConexao->GetMensagemErro());
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        linhas = cds->RecordCount();
    }
    state.counters["linhas"] = linhas;
}

void Isql(benchmark::State &state, TBanco banco, int tipo, QDate mes)
{
    const QString entrada = g_trabalho + QStringLiteral("/comando-%1-%2.sql").arg(banco.nome).arg(tipo);
    {
        QFile f(entrada);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            Falha(entrada);
        f.write("set stats on;\n" + RemoveEspacosDuplos(Comando(tipo, mes), true).toUtf8() + ";\n");
    }
    static const QRegularExpression reTempo(QStringLiteral("Elapsed time\\s*=\\s*([0-9.]+)"));
    double motor = 0;
    for (auto _ : state) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), TestDatabase::userName(),
                                            QStringLiteral("-password"), TestDatabase::password(),
                                            QStringLiteral("-i"), entrada, banco.arquivo});
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            Falha(QStringLiteral("isql-fb: ") + QString::fromUtf8(p.readAll()).right(500));
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        const QString saida = QString::fromUtf8(p.readAll());
        const auto m = reTempo.match(saida);
        if (!m.hasMatch() || saida.contains(QStringLiteral("Statement failed")))
            Falha(QStringLiteral("isql-fb: ") + saida.right(500));
        motor = m.captured(1).toDouble() * 1000;
    }
    state.counters["motor_ms"] = motor;
}

qint64 StatusKiB(const char *campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linha : f.readAll().split('\n'))
        if (linha.startsWith(campo))
            return linha.mid(qstrlen(campo)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void ZeraPico()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5"); // the peak resident set starts again from here
}

void Memoria100k(benchmark::State &state, TBanco banco)
{
    Form form(banco);
    // What the embedded engine itself keeps after running the statement once
    // (page cache, sort space): the statement alone, its rows read and
    // dropped one by one, over the program's connection.
    malloc_trim(0);
    const qint64 inicio = StatusKiB("VmRSS:");
    {
        QSqlQuery q(dmConexao->SQLConnection->Database());
        q.setForwardOnly(true);
        if (!q.exec(Comando(0, QDate(2025, 3, 1))))
            Falha(q.lastError().text());
        while (q.next()) {
        }
    }
    malloc_trim(0);
    const double motor = (StatusKiB("VmRSS:") - inicio) / 1024.0;

    // The result dataset alone, as the connection module hands it over.
    double conjunto = 0;
    {
        const qint64 antes = StatusKiB("VmRSS:");
        std::unique_ptr<TClientDataSet> cds;
        if (!dmConexao->RetornaDataset(cds, Comando(0, QDate(2025, 3, 1))))
            Falha(dmConexao->GetMensagemErro());
        malloc_trim(0);
        conjunto = (StatusKiB("VmRSS:") - antes) / 1024.0;
    }
    malloc_trim(0);

    double retido = 0, pico = 0, aposTrim = 0, anonimo = 0;
    int linhas = 0;
    for (auto _ : state) {
        form.Prepara(0, QDate(2025, 3, 1));
        malloc_trim(0);
        const qint64 antes = StatusKiB("VmRSS:");
        const qint64 antesAnon = StatusKiB("RssAnon:");
        ZeraPico();
        QElapsedTimer t;
        t.start();
        form.Executa();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        linhas = form.Linhas();
        retido = (StatusKiB("VmRSS:") - antes) / 1024.0;
        anonimo = (StatusKiB("RssAnon:") - antesAnon) / 1024.0;
        pico = (StatusKiB("VmHWM:") - antes) / 1024.0;
        malloc_trim(0);
        aposTrim = (StatusKiB("VmRSS:") - antes) / 1024.0;
    }
    state.counters["linhas"] = linhas;
    state.counters["motor_MB"] = motor;
    state.counters["conjunto_MB"] = conjunto;
    state.counters["retido_MB"] = retido;
    state.counters["retido_anon_MB"] = anonimo;
    state.counters["retido_apos_trim_MB"] = aposTrim;
    state.counters["pico_MB"] = pico;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bench::TArgumentos args = bench::LeArgumentos(
        argc, argv, QStringLiteral("stoqval-bench"),
        {QStringLiteral("Velocidade e memória da verificação da composição do estoque: o programa, o comando"
                        " sozinho, o conjunto de dados e o isql-fb sobre o demo, uma cópia dez vezes maior e"
                        " um banco de 100.000 itens."),
         {{QStringLiteral("--reutiliza"), QString(),
           QStringLiteral("usa os bancos que uma execução anterior deixou na pasta de trabalho")}}});
    QApplication app(argc, argv);
    const QString demo = args.demo;
    const bool reutiliza = args.linha.Tem(QStringLiteral("--reutiliza"));
    g_trabalho = args.trabalho;
    TestDatabase::prepareEmbeddedEngine();
    QDir().mkpath(g_trabalho);

    const QString arqDemo = g_trabalho + QStringLiteral("/demo.fdb");
    const QString arqGrande = g_trabalho + QStringLiteral("/demo-10x.fdb");
    const QString arqCemMil = g_trabalho + QStringLiteral("/cem-mil.fdb");
    if (!reutiliza || !QFile::exists(arqDemo) || !QFile::exists(arqGrande) || !QFile::exists(arqCemMil)) {
        std::fprintf(stderr, "Preparando os bancos em %s...\n", qPrintable(g_trabalho));
        Copia(demo + QStringLiteral("/demo.fdb"), arqDemo);
        Copia(arqDemo, arqGrande);
        AmpliaDezVezes(arqGrande);
        CriaCemMil(arqCemMil);
    }

    const TBanco bancos[] = {Configura(QStringLiteral("demo"), arqDemo), Configura(QStringLiteral("demo-10x"), arqGrande)};
    // Months of the demo with planted discrepancies of each kind.
    const QDate mes(2025, 3, 1);
    for (const TBanco &b : bancos) {
        for (int tipo : {0, 1}) {
            const QDate mes = tipo == 1 ? QDate(2025, 1, 1) : QDate(2025, 3, 1);
            const QString sufixo = b.nome + (tipo == 1 ? QStringLiteral("/Custo") : QStringLiteral("/Quantidades"));
            benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Isql/") + sufixo), Isql, b, tipo, mes)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
            benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Programa/") + sufixo), Programa, b, tipo, mes)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
            benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Consulta/") + sufixo), Consulta, b, tipo, mes)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
            benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Conjunto/") + sufixo), Conjunto, b, tipo, mes)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
            benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Intercalado/") + sufixo), Intercalado, b, tipo, mes)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(7);
        }
    }
    const TBanco cemMil = Configura(QStringLiteral("cem-mil"), arqCemMil);
    benchmark::RegisterBenchmark("Isql/cem-mil/Quantidades", Isql, cemMil, 0, mes)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("Programa/cem-mil/Quantidades", Programa, cemMil, 0, mes)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("Consulta/cem-mil/Quantidades", Consulta, cemMil, 0, mes)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("Conjunto/cem-mil/Quantidades", Conjunto, cemMil, 0, mes)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("Intercalado/cem-mil/Quantidades", Intercalado, cemMil, 0, mes)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(9);
    benchmark::RegisterBenchmark("Memoria100k", Memoria100k, cemMil)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ImprimeRazoes();
    return 0;
}
