/*
 * Builds the SQL text for GER_USUARIO_GRID and moves layout rows between a grid and that table.
 * LinhasDaGrade and LinhasDoDataSet turn a live grid or a read dataset into TLinhaLayoutGrade
 * rows, and Aplica puts such rows back onto a grid. Grava replaces a stored layout inside its own
 * transaction: it deletes, then inserts each row, all through Executa. Executa closes the dataset
 * before and after each statement and wraps a failure in TFalhaLayoutGrade together with the
 * statement.
 */
#include "framework/LayoutGrade.h"

#include "platform/data/DBDataSet.h"
#include "platform/data/DBFields.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Strings.h"

#include <QSqlField>
#include <QSqlRecord>

namespace layoutgrade {

namespace {

// TITULO_CAMPO as db/schema declares it, for a driver that does not tell
// the column's size.
constexpr int kTamanhoTituloPadrao = 60;

// The text ends at "USUARIO = ", so every caller must append the user number first.
const QString kSelecao = QStringLiteral(
    " select NOME_CAMPO,              NOME_GRID,               TITULO_CAMPO,            LARGURA,  "
    "               POSICAO,                 FIXO                from GER_USUARIO_GRID   where USUARIO   = ");

// The dataset is closed again on failure so it is not left open. Errors that do not derive from
// std::exception pass through without wrapping and without that Close.
void Executa(TSQLDataSet *sds, const QString &sql, bool exclusao)
{
    try {
        sds->Close();
        sds->SetCommandText(sql);
        sds->ExecSQL(false);
    } catch (const std::exception &e) {
        sds->Close();
        throw TFalhaLayoutGrade(QString::fromUtf8(e.what()), exclusao, sql);
    }
    sds->Close();
}

} // namespace

QString SQLLeituraUnit(int usuario, const QString &unit)
{
    // The unit is upper-cased here because this function takes a plain string rather than a key.
    // User 7 with unit ufrmPedido appends 7 and the quoted UFRMPEDIDO.
    return kSelecao + QString::number(usuario) + QStringLiteral("    and NOME_UNIT = ") +
           rtl::QuotedStr(unit.toUpper()) + QStringLiteral(" ");
}

QString SQLLeituraGrade(const TChaveLayoutGrade &chave)
{
    return SQLLeituraUnit(chave.usuario, chave.unit) + QStringLiteral("   and NOME_GRID = ") +
           rtl::QuotedStr(chave.grid) + QStringLiteral(" ");
}

QString SQLExclusao(const TChaveLayoutGrade &chave)
{
    return QStringLiteral("DELETE FROM GER_USUARIO_GRID  WHERE USUARIO = ") + QString::number(chave.usuario) +
           QStringLiteral("   AND NOME_UNIT = ") + rtl::QuotedStr(chave.unit) +
           QStringLiteral("    AND NOME_GRID = ") + rtl::QuotedStr(chave.grid) + QStringLiteral(" ");
}

QString SQLInsercao(const TChaveLayoutGrade &chave, const TLinhaLayoutGrade &l)
{
    return QStringLiteral("INSERT INTO GER_USUARIO_GRID  (USUARIO, NOME_UNIT, NOME_GRID,   NOME_CAMPO, POSICAO, "
                          "LARGURA, FIXO, TITULO_CAMPO)  VALUES (") +
           QString::number(chave.usuario) + QStringLiteral(", ") + rtl::QuotedStr(chave.unit) +
           QStringLiteral(", ") + rtl::QuotedStr(chave.grid) + QStringLiteral(", ") + rtl::QuotedStr(l.campo) +
           QStringLiteral(", ") + QString::number(l.posicao) + QStringLiteral(", ") + QString::number(l.largura) +
           QStringLiteral(", ") + rtl::QuotedStr(l.fixo) + QStringLiteral(", ") + rtl::QuotedStr(l.titulo) +
           QStringLiteral(")");
}

std::vector<TLinhaLayoutGrade> LinhasDaGrade(const ILayoutGrade &grade, int tamanhoTitulo)
{
    const int fixas = grade.FixasLayout();
    std::vector<TLinhaLayoutGrade> linhas;
    for (int p = 0; p < grade.ColunasLayout(); ++p) {
        QString titulo = grade.TituloColunaLayout(p);
        // The sort mark is removed before the cut, so it neither uses up title length nor leaves a
        // partial "[*]" behind.
        titulo.remove(kMarcaOrdem);
        if (tamanhoTitulo > 0)
            titulo = titulo.left(tamanhoTitulo);
        // FIXO is 'S' only when p + 2 <= fixas. With FixasLayout 3, columns 0 and 1 get 'S' and
        // column 2 gets 'N'; with 0 or 1, every column gets 'N'.
        linhas.push_back({grade.CampoColunaLayout(p).toUpper(), p, grade.LarguraColunaLayout(p),
                          fixas > 1 && p + 2 <= fixas ? QStringLiteral("S") : QStringLiteral("N"), titulo});
    }
    return linhas;
}

std::vector<TLinhaLayoutGrade> LinhasDoDataSet(TDataSet *ds)
{
    std::vector<TLinhaLayoutGrade> linhas;
    TField *campo = ds->FieldByName(QStringLiteral("NOME_CAMPO"));
    TField *posicao = ds->FieldByName(QStringLiteral("POSICAO"));
    TField *largura = ds->FieldByName(QStringLiteral("LARGURA"));
    TField *fixo = ds->FieldByName(QStringLiteral("FIXO"));
    TField *titulo = ds->FieldByName(QStringLiteral("TITULO_CAMPO"));
    // Each field is looked up once, before the loop. The loop moves the dataset's cursor, which
    // ends at Eof. FIXO is trimmed so that a padded value still equals "S" in Aplica.
    for (ds->First(); !ds->Eof(); ds->Next())
        linhas.push_back({campo->AsString().toUpper(), posicao->AsInteger(), largura->AsInteger(),
                          rtl::Trim(fixo->AsString()), titulo->AsString()});
    return linhas;
}

void Aplica(ILayoutGrade &grade, const std::vector<TLinhaLayoutGrade> &linhas)
{
    const bool gradeDemanda = rtl::Trim(grade.NomeGradeLayout()).toUpper() == QLatin1String("GRIDDEMANDA");
    int fixas = 0;
    for (const TLinhaLayoutGrade &l : linhas) {
        // Each row searches the grid as earlier rows have left it, because every move shifts other
        // columns.
        for (int i = 0; i < grade.ColunasLayout(); ++i) {
            if (grade.CampoColunaLayout(i).toUpper() != l.campo)
                continue;
            if (!rtl::Trim(l.titulo).isEmpty() && !(gradeDemanda && l.campo.contains(QLatin1String("DEMANDA_"))))
                grade.SetTituloColunaLayout(i, l.titulo);
            grade.SetLarguraColunaLayout(i, l.largura);
            // A position past the last column (saved when the grid had more
            // columns) leaves the column where it is.
            if (l.posicao >= 0 && l.posicao < grade.ColunasLayout())
                grade.MoveColunaLayout(i, l.posicao);
            // Only the first column with that field is changed.
            break;
        }
        if (l.fixo == QLatin1String("S"))
            ++fixas;
    }
    // The +1 restores the row indicator that LinhasDaGrade left out: two 'S' rows give
    // SetFixasLayout(3). With no 'S' rows, the frozen columns are left as they are.
    if (fixas > 0)
        grade.SetFixasLayout(fixas + 1);
}

int TamanhoTitulo(TSQLConnection *conexao)
{
    const QSqlRecord r = conexao->Database().record(QStringLiteral("GER_USUARIO_GRID"));
    const int n = r.field(QStringLiteral("TITULO_CAMPO")).length();
    // A driver that reports no size gives 0 or a negative length, so the default is used instead.
    return n > 0 ? n : kTamanhoTituloPadrao;
}

bool Grava(TSQLConnection *conexao, TSQLDataSet *sds, const TChaveLayoutGrade &chave,
           const std::vector<TLinhaLayoutGrade> &linhas)
{
    if (conexao->InTransaction())
        return false;
    TDBXTransaction *transacao = conexao->BeginTransaction(ReadCommitted);
    try {
        Executa(sds, SQLExclusao(chave), true);
        for (const TLinhaLayoutGrade &l : linhas)
            Executa(sds, SQLInsercao(chave, l), false);
        // An empty linhas still commits the delete, leaving the grid with no stored layout, and
        // Grava returns true.
        conexao->CommitFreeAndNil(transacao);
    } catch (...) {
        // The rollback runs only while the connection still reports a transaction. The exception
        // is then rethrown unchanged.
        if (transacao && conexao->InTransaction())
            conexao->RollbackFreeAndNil(transacao);
        throw;
    }
    return true;
}

void Remove(TSQLDataSet *sds, const TChaveLayoutGrade &chave)
{
    Executa(sds, SQLExclusao(chave), true);
}

} // namespace layoutgrade
