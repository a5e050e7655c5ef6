// The companion libraries on a dealership's database, which has only the
// DMS's tables: the costing-formula titles of vehicle 55 on entry 1001
// (FATOPERACAO 88) with the default accounting and vehicle libraries, on a
// test database without each of this program's own tables and columns, and
// with them; the accounting setting off and on; the finance library's cash and
// bank postings without their table; and db/upgrade/bibliotecas.sql, which
// adds them to such a database.
#include "fin_tributo_apoio.h"
#include "platform/companion/TaviraFinanceiro01.h"
#include "platform/companion/TaviraIntegracaoContabil01.h"
#include "server/udmGeralServer.h"
#include "support/CaminhosTeste.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

class ModuloFormulaPropria : public ModuloTributo
{
public:
    using TdmIntegracaoFinanceiraServer::PegaInformacaoFormula;
};

const QString kSemRefCruzada = QString::fromUtf8(
    "mtError#$#Integração contábil indisponível: a tabela CTB_REFCRUZADA não existe neste banco "
    "(db/upgrade/bibliotecas.sql). Título não gerado.");
const QString kSemTipoLancamento = QString::fromUtf8(
    "mtError#$#Integração contábil indisponível: a tabela CTB_LANCAMENTO não tem a coluna "
    "TIPO_LANCAMENTO neste banco (db/upgrade/bibliotecas.sql). Lançamento contábil não gerado.");
const QString kSemBonus = QString::fromUtf8(
    "Bônus do veículo indisponível: a tabela VEI_BONUS_VEICULO não existe neste banco "
    "(db/upgrade/bibliotecas.sql). Títulos do bônus não gerados.");

// What one run of the formula titles left inside its transaction, before the
// caller commits or rolls back.
struct Escrito
{
    int titulos = 0;      // FIN_TITULO rows
    int bonus = 0;        // of them, the bonus title (120.00)
    int lancamentos = 0;  // CTB_LANCAMENTO rows
    int numeradores = 0;  // GER_NUMERADOR counters of CTB_REFCRUZADA and CTB_LANCAMENTO
};

struct Caso
{
    const char *nome;
    const char *estrutura;  // run on the database before the session reads it; empty: none
    bool lancamentos;       // conexao.dat's [LANCAMENTOS_CONTABEIS]=S
    bool erro;              // the module's failure flag (the caller rolls back)
    QStringList mensagens;
    QString excecao;
    Escrito escrito;
};

class TabelasProprias : public TitulosTributo, public ::testing::WithParamInterface<Caso>
{
protected:
    void SetUp() override
    {
        TitulosTributo::SetUp();
        // The default accounting library, not the recording fake.
        InstalaTaviraIntegracaoContabil01(nullptr);
        db.load({
            "insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
            " TIPO_TRANSACAO, CONTADOR, VEICULO) values (1, 1, 1001, '1', 'E01', 1, 55)",
            // No bonus group of its own: the library hands out every group.
            "insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, FORMULA, MODELO, DTA_VENDA)"
            " values (1, 55, '9BWZZZ377VT004251', 7, 300, '2026-03-20')",
            "insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI) values (1, '9BWZZZ377VT004251')",
            // Line 1: a payable of 150.00 to client 800; line 2: the manufacturer's
            // bonus of the vehicle, group A of two communiqués (100.00 and 20.00).
            "insert into VEI_FORMULA_LINHA (EMPRESA, FORMULA, LINHA_FORMULA, TIPO_TRANSACAO, GERAR_TITULO,"
            " TIPO_VALOR, TIPO_VECTO, DIAS_VECTO, INCIDENCIA, TITULO_INDIVIDUAL_BONUS,"
            " EXCLUI_TITULO_NA_DEVOLUCAO) values (1, 7, 1, 'E', 'P', 'H', 'S', 10, 'V', 'N', 'S')",
            "insert into VEI_FORMULA_LINHA (EMPRESA, FORMULA, LINHA_FORMULA, TIPO_TRANSACAO, GERAR_TITULO,"
            " TIPO_VALOR, TIPO_VECTO, DIAS_VECTO, INCIDENCIA, TITULO_INDIVIDUAL_BONUS,"
            " EXCLUI_TITULO_NA_DEVOLUCAO) values (1, 7, 2, 'E', 'P', 'H', 'S', 10, 'U', 'S', 'S')",
            "insert into VEI_VEICULO_CUSTEIO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, CLIENTE_FI,"
            " VAL_HISTORICO, VAL_PRESENTE) values (1, 55, 7, 1, 800, 150.00, 0)",
            "insert into VEI_VEICULO_CUSTEIO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, CLIENTE_FI,"
            " VAL_HISTORICO, VAL_PRESENTE) values (1, 55, 7, 2, 800, 1.00, 0)",
            "insert into VEI_BONUS_VEICULO (EMPRESA, VEICULO, ORDEM, GRUPO, REFERENCIA, VALOR)"
            " values (1, 55, 1, 'A', 'C1', 100.00)",
            "insert into VEI_BONUS_VEICULO (EMPRESA, VEICULO, ORDEM, GRUPO, REFERENCIA, VALOR)"
            " values (1, 55, 2, 'A', 'C2', 20.00)",
        });
        auto *f = new ModuloFormulaPropria;
        modulo.reset(f);
        m = f;
        mf = f;
    }

    // Counted on the session's connection, inside its open transaction.
    int ContaNaTransacao(const QString &sql) { return conexao->ExecutaSQLInteger(sql); }

    Escrito OQueFoiEscrito()
    {
        Escrito e;
        e.titulos = ContaNaTransacao("select count(*) from FIN_TITULO");
        e.bonus = ContaNaTransacao("select count(*) from FIN_TITULO where VAL_TITULO = 120.00");
        e.lancamentos = ContaNaTransacao("select count(*) from CTB_LANCAMENTO");
        e.numeradores = ContaNaTransacao(
            "select count(*) from GER_NUMERADOR where TABELA in ('CTB_REFCRUZADA', 'CTB_LANCAMENTO')");
        return e;
    }

    ModuloFormulaPropria *mf = nullptr;
};

TEST_P(TabelasProprias, FormulaDoVeiculoRecusaSemAsTabelasDasBibliotecas)
{
    const Caso &c = GetParam();
    if (*c.estrutura)
        db.exec(QString::fromUtf8(c.estrutura));
    aplicacao.SetLancamentosContabeis(c.lancamentos);

    // As the invoice's run calls it, inside the posting's transaction.
    ASSERT_TRUE(conexao->IniciaTransacao());
    ASSERT_TRUE(m->CarregaInformacaoNota(1, 1, 88, QString()));
    m->DataAtual = rtl::EncodeDate(2026, 3, 4);
    m->ParcelasProcessadas = 1;
    m->NotaFiscalFatura = QLatin1Char('S');
    QString excecao;
    try {
        mf->PegaInformacaoFormula(1, 1, 88, "INTERBASE", Compartilhada(), &callback);
    } catch (const std::exception &e) {
        excecao = QString::fromUtf8(e.what());
    }
    const Escrito e = OQueFoiEscrito();
    const bool falhou = m->Erro || !excecao.isEmpty();
    ASSERT_TRUE(falhou ? conexao->RollbackTransacao() : conexao->ComitaTransacao());

    EXPECT_EQ(m->Erro, c.erro);
    EXPECT_EQ(mensagens, c.mensagens);
    EXPECT_EQ(excecao, c.excecao);
    // -1: whatever the lines before the refused one wrote.
    if (c.escrito.titulos >= 0) {
        EXPECT_EQ(e.titulos, c.escrito.titulos);
    }
    EXPECT_EQ(e.bonus, c.escrito.bonus);
    EXPECT_EQ(e.lancamentos, c.escrito.lancamentos);
    if (c.escrito.numeradores >= 0) {
        EXPECT_EQ(e.numeradores, c.escrito.numeradores);
    }
    // What stays once the caller decided.
    EXPECT_EQ(Conta("select count(*) from FIN_TITULO"), falhou ? 0 : c.escrito.titulos);
}

const Caso kCasos[] = {
    // Both titles take a cross reference (one set of inputs: one number).
    {"com as tabelas, lançamentos desligados: nenhum lançamento, os títulos sim", "", false, false, {}, {},
     {2, 1, 0, 1}},
    {"com as tabelas, lançamentos ligados: um lançamento por título", "", true, false, {}, {}, {2, 1, 2, 2}},
    // The first title is refused before anything is written; the second too,
    // and the user reads the cause once.
    {"sem CTB_REFCRUZADA", "drop table CTB_REFCRUZADA", false, true, {kSemRefCruzada}, {}, {0, 0, 0, 0}},
    {"sem CTB_REFCRUZADA, lançamentos ligados", "drop table CTB_REFCRUZADA", true, true, {kSemRefCruzada}, {},
     {0, 0, 0, 0}},
    // The titles went in before their postings were refused: the caller's
    // rollback takes them; no entry and no entry number.
    {"sem CTB_LANCAMENTO.TIPO_LANCAMENTO, lançamentos ligados", "alter table CTB_LANCAMENTO drop TIPO_LANCAMENTO",
     true, true, {kSemTipoLancamento}, {}, {2, 1, 0, 1}},
    {"sem CTB_LANCAMENTO.TIPO_LANCAMENTO, lançamentos desligados: nada a lançar",
     "alter table CTB_LANCAMENTO drop TIPO_LANCAMENTO", false, false, {}, {}, {2, 1, 0, 1}},
    // No bonus title; the posting stops with the library's error.
    {"sem VEI_BONUS_VEICULO", "drop table VEI_BONUS_VEICULO", false, false, {}, kSemBonus, {-1, 0, 0, -1}},
};

std::string NomeDoCaso(const ::testing::TestParamInfo<Caso> &info)
{
    return "caso" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Casos, TabelasProprias, ::testing::ValuesIn(kCasos), NomeDoCaso);

// ---- the finance library's cash and bank postings --------------------------------------

using CaixaBancos = SessaoFinanceira;

TEST_F(CaixaBancos, SemATabelaRecusaSemEscreverEAvisaUmaVezPorTransacao)
{
    db.exec("drop table FIN_LANCA_CAIXA_BANCOS");
    DLL_AtualizaTAplicacaoFinanceiro01(ContextoTavira(), Compartilhada(), 0);
    const auto lanca = [this] {
        return DLL_LancaCaixaBancos(Compartilhada(), 1, 1, 2, 555, 556, 3, "INTERBASE", "N", "10/03/2025",
                                    &callback, 4, 1001, "01", "CR", 0);
    };
    const QString aviso = QString::fromUtf8(
        "mtError#$#Lançamento de caixa e bancos indisponível: a tabela FIN_LANCA_CAIXA_BANCOS não existe "
        "neste banco (db/upgrade/bibliotecas.sql). Lançamento não gerado.");
    ASSERT_TRUE(conexao->IniciaTransacao());
    EXPECT_FALSE(lanca());
    EXPECT_FALSE(lanca());
    ASSERT_TRUE(conexao->RollbackTransacao());
    EXPECT_EQ(mensagens, QStringList({aviso}));
    // Another posting: told again.
    EXPECT_FALSE(lanca());
    EXPECT_EQ(mensagens, QStringList({aviso, aviso}));
}

// ---- db/upgrade/bibliotecas.sql ----------------------------------------------------------

// The statements of an isql script: "SET TERM" changes the terminator;
// comment lines and COMMIT (each statement here commits at once) are left out.
QStringList ComandosIsql(const QString &Script)
{
    QStringList comandos;
    QString terminador = QStringLiteral(";");
    QString atual;
    const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*(\\S+)\\s*$"),
                                     QRegularExpression::CaseInsensitiveOption);
    for (const QString &linha : Script.split(QLatin1Char('\n'))) {
        const QString limpa = linha.trimmed();
        if (atual.trimmed().isEmpty() && (limpa.isEmpty() || limpa.startsWith(QLatin1String("--"))))
            continue;
        const auto termo = setTerm.match(limpa);
        if (atual.trimmed().isEmpty() && termo.hasMatch()) {
            terminador = termo.captured(1);
            continue;
        }
        atual += linha + QLatin1Char('\n');
        if (limpa.endsWith(terminador)) {
            QString comando = atual.trimmed();
            comando.chop(terminador.size());
            if (comando.trimmed().compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) != 0)
                comandos << comando.trimmed();
            atual.clear();
        }
    }
    EXPECT_TRUE(atual.trimmed().isEmpty()) << atual.toStdString();
    return comandos;
}

// Name, type, size, scale, precision and NOT NULL of every column of a
// table, then its primary key.
QStringList Estrutura(TestDatabase &db, const QString &tabela)
{
    QStringList r;
    QSqlQuery q(db.database());
    EXPECT_TRUE(q.exec("select trim(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, f.RDB$FIELD_LENGTH,"
                       " coalesce(f.RDB$FIELD_SCALE, 0), coalesce(f.RDB$FIELD_PRECISION, 0),"
                       " coalesce(rf.RDB$NULL_FLAG, 0)"
                       " from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
                       " where rf.RDB$RELATION_NAME = '" + tabela + "' order by 1"));
    while (q.next())
        r << QStringList({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                          q.value(3).toString(), q.value(4).toString(), q.value(5).toString()})
                 .join(' ');
    EXPECT_TRUE(q.exec("select trim(s.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS c"
                       " join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME"
                       " where c.RDB$RELATION_NAME = '" + tabela + "' and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"
                       " order by s.RDB$FIELD_POSITION"));
    QStringList chave;
    while (q.next())
        chave << q.value(0).toString();
    r << "PK " + chave.join(',');
    return r;
}

TEST(ScriptBibliotecas, CriaNoBancoDaRevendaOQueOEsquemaTemEPodeRodarDeNovo)
{
    QFile arquivo(caminhos::PastaFontes() + "/db/upgrade/bibliotecas.sql");
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QStringList comandos = ComandosIsql(QString::fromUtf8(arquivo.readAll()));
    ASSERT_EQ(comandos.size(), 4);

    TestDatabase db;
    const QStringList tabelas{"CTB_REFCRUZADA", "CTB_LANCAMENTO", "VEI_BONUS_VEICULO", "FIN_LANCA_CAIXA_BANCOS"};
    QList<QStringList> esquema;
    for (const QString &t : tabelas)
        esquema << Estrutura(db, t);
    // A dealership's database: the DMS's ledger without our two columns, none
    // of our tables.
    db.load({"drop table CTB_REFCRUZADA", "drop table VEI_BONUS_VEICULO", "drop table FIN_LANCA_CAIXA_BANCOS",
             "alter table CTB_LANCAMENTO drop TIPO_LANCAMENTO, drop USUARIO"});
    EXPECT_EQ(Estrutura(db, "CTB_REFCRUZADA"), QStringList({"PK "}));
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        db.load(comandos);
        for (int i = 0; i < tabelas.size(); ++i)
            EXPECT_EQ(Estrutura(db, tabelas[i]), esquema[i]) << tabelas[i].toStdString();
    }
    // The ledger's rows stay.
    db.exec("insert into CTB_LANCAMENTO (EMPRESA, REVENDA, ANO_MES, LANCAMENTO) values (1, 1, 202503, 1)");
    db.load(comandos);
    EXPECT_EQ(db.scalar("select count(*) from CTB_LANCAMENTO").toInt(), 1);
}

} // namespace
