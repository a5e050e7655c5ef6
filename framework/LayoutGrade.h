// The per-user column layout of a data grid in GER_USUARIO_GRID: one row per
// user, screen unit, grid and column (field, position, width, frozen flag,
// title). Both writers of that table share this unit: the data grid
// TDBGridBrevik (components/DBGridBrevik) for its own layouts and the general
// module's LeGrid, SalvaGrid and RemoveGrid (datamodules/udmGeralGrid.cpp).
// The grid is reached through ILayoutGrade, which TDBGrid implements, so that
// the modules below the component set need not know it.
//
// Statements are built as text, every text value through rtl::QuotedStr.
#pragma once

#include "platform/rtl/Exceptions.h"

#include <QString>
#include <vector>

class TDataSet;
class TSQLConnection;
class TSQLDataSet;

// What the layout routines need of a grid; columns by position from 0.
class ILayoutGrade
{
public:
    virtual ~ILayoutGrade() = default;
    virtual QString NomeGradeLayout() const = 0;
    virtual int ColunasLayout() const = 0;
    virtual QString CampoColunaLayout(int i) const = 0;
    virtual QString TituloColunaLayout(int i) const = 0;
    virtual void SetTituloColunaLayout(int i, const QString &titulo) = 0;
    virtual int LarguraColunaLayout(int i) const = 0;
    virtual void SetLarguraColunaLayout(int i, int largura) = 0;
    virtual void MoveColunaLayout(int de, int para) = 0;
    // Frozen grid columns, the row indicator included; 0 for a grid that
    // does not keep frozen columns in its layout (its rows say FIXO 'N').
    virtual int FixasLayout() const = 0;
    // Applied only by grids that keep frozen columns.
    virtual void SetFixasLayout(int fixas) = 0;
};

// One row of the table.
struct TLinhaLayoutGrade
{
    QString campo;   // NOME_CAMPO, upper case
    int posicao = 0; // POSICAO
    int largura = 0; // LARGURA
    QString fixo;    // FIXO, "S" or "N"
    QString titulo;  // TITULO_CAMPO
    bool operator==(const TLinhaLayoutGrade &) const = default;
};

// The layout of one grid: (USUARIO, NOME_UNIT, NOME_GRID), names upper-cased.
struct TChaveLayoutGrade
{
    TChaveLayoutGrade(int usuario, const QString &unit, const QString &grid)
        : usuario(usuario), unit(unit.toUpper()), grid(grid.toUpper())
    {
    }
    int usuario;
    QString unit;
    QString grid;
};

// A write that failed: the delete (`exclusao`) or an insert, with its statement.
class TFalhaLayoutGrade : public rtl::Exception
{
public:
    TFalhaLayoutGrade(const QString &mensagem, bool exclusao, const QString &sql)
        : rtl::Exception(mensagem), exclusao(exclusao), sql(sql)
    {
    }
    bool exclusao;
    QString sql;
};

namespace layoutgrade {

// The sort mark the data grid appends to the sorted column's title; never saved.
inline const QString kMarcaOrdem = QStringLiteral("[*]");

// Every grid of one user and unit (NOME_GRID tells them apart).
QString SQLLeituraUnit(int usuario, const QString &unit);
// The rows of one grid.
QString SQLLeituraGrade(const TChaveLayoutGrade &chave);
QString SQLExclusao(const TChaveLayoutGrade &chave);
QString SQLInsercao(const TChaveLayoutGrade &chave, const TLinhaLayoutGrade &linha);

// The grid's current layout: FIXO 'S' for the first FixasLayout() - 1
// columns; titles without "[*]", cut to `tamanhoTitulo` characters when it
// is above 0 (a longer title would make the insert, and so the save, fail).
std::vector<TLinhaLayoutGrade> LinhasDaGrade(const ILayoutGrade &grade, int tamanhoTitulo);

// The rows of the dataset from its current filter, first to last.
std::vector<TLinhaLayoutGrade> LinhasDoDataSet(TDataSet *ds);

// Applies saved rows, in the order given: title (unless blank, or a DEMANDA_
// field of the grid GRIDDEMANDA), width, and position when below the column
// count; then, when any row says FIXO 'S', that many frozen data columns. A
// row whose field the grid lacks only counts for FIXO.
void Aplica(ILayoutGrade &grade, const std::vector<TLinhaLayoutGrade> &linhas);

// Characters TITULO_CAMPO holds on this connection.
int TamanhoTitulo(TSQLConnection *conexao);

// Deletes the layout, then inserts `linhas`, in one transaction on
// `conexao` through `sds`; any failure rolls back (the previous layout stays
// whole) and raises TFalhaLayoutGrade. False, writing nothing, while the
// connection is inside a transaction someone else began: the layout may not
// commit or roll back work that is not its own.
bool Grava(TSQLConnection *conexao, TSQLDataSet *sds, const TChaveLayoutGrade &chave,
           const std::vector<TLinhaLayoutGrade> &linhas);

// Deletes the layout (in the caller's transaction, if any); raises
// TFalhaLayoutGrade.
void Remove(TSQLDataSet *sds, const TChaveLayoutGrade &chave);

} // namespace layoutgrade
