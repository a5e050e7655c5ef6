// Shared pieces of the data grid tests: a form "frmTeste" holding the grid
// "dbgItens" over a small client dataset, for user 7, with the columns
// CODIGO (width 60), NOME (title "Nome[*]") and VALOR and two frozen grid
// columns; clicks and keys on the real widgets; the saved layout rows.
#pragma once

#include "grid_apoio.h"

#include "components/DBGridBrevik.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace dbgridteste {

// CODIGO, NOME, VALOR (and the extra fields asked for, of type string unless
// named SEL, which is Boolean) with one row per name.
inline std::unique_ptr<TClientDataSet> CriaItens(const QStringList &nomes, const QStringList &extras = {})
{
    auto cds = std::make_unique<TClientDataSet>();
    cds->setObjectName(QStringLiteral("cdsItens"));
    cds->FieldDefs().Add(QStringLiteral("CODIGO"), ftInteger);
    cds->FieldDefs().Add(QStringLiteral("NOME"), ftString, 40);
    cds->FieldDefs().Add(QStringLiteral("VALOR"), ftFloat);
    for (const QString &e : extras)
        if (e == QLatin1String("SEL"))
            cds->FieldDefs().Add(e, ftBoolean);
        else
            cds->FieldDefs().Add(e, ftString, 20);
    cds->CreateDataSet();
    for (int i = 0; i < nomes.size(); ++i) {
        QVariantList linha{i + 1, nomes[i], 10.5 * (nomes.size() - i)};
        for (const QString &e : extras)
            linha << (e == QLatin1String("SEL") ? QVariant(false)
                                                : QVariant(QStringLiteral("%1").arg(nomes.size() - i)));
        cds->AppendRecord(linha);
    }
    cds->First();
    return cds;
}

struct FormItens
{
    std::unique_ptr<QWidget> form;
    TDataSource *fonte = nullptr;
    TDBGridBrevik *grid = nullptr;

    // `campos` lists the columns in design order; CODIGO gets width 60 and
    // NOME the title "Nome[*]".
    FormItens(TDataSet *ds, TSQLConnection *conexao, const QString &nomeForm = QStringLiteral("frmTeste"),
              const QStringList &campos = {QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("VALOR")},
              QWidget *dono = nullptr)
        : form(dono ? std::make_unique<QWidget>(dono, Qt::Window) : std::make_unique<QWidget>())
    {
        form->setObjectName(nomeForm);
        form->resize(560, 300);
        fonte = new TDataSource(form.get());
        fonte->SetDataSet(ds);
        grid = new TDBGridBrevik(form.get());
        grid->setObjectName(QStringLiteral("dbgItens"));
        grid->setGeometry(0, 0, 560, 300);
        grid->SetDataSource(fonte);
        for (const QString &campo : campos) {
            TColumn *c = grid->Columns().Add();
            c->SetFieldName(campo);
            if (campo == QLatin1String("CODIGO"))
                c->SetWidth(60);
            if (campo == QLatin1String("NOME"))
                c->Title().SetCaption(QStringLiteral("Nome[*]"));
        }
        grid->SetFixedCols(2);
        grid->Usuario = 7;
        grid->SetSQLConnection(conexao);
    }
    ~FormItens()
    {
        // The dataset of a test may die before the form.
        grid->SetDataSource(nullptr);
    }

    // Shows the form and paints the grid (the saved layout is read then).
    QImage Pinta()
    {
        form->show();
        QApplication::processEvents();
        QImage imagem = grid->grab().toImage();
        QApplication::processEvents();
        return imagem;
    }

    QStringList Campos() const
    {
        QStringList r;
        for (int i = 0; i < grid->Columns().Count(); ++i)
            r << grid->Columns()[i]->FieldName();
        return r;
    }
    TColumn *Coluna(const QString &campo) const
    {
        for (int i = 0; i < grid->Columns().Count(); ++i)
            if (grid->Columns()[i]->FieldName() == campo)
                return grid->Columns()[i];
        return nullptr;
    }

    // A click on grid cell (col, row) of the real widget under it.
    void Clica(int col, int row, Qt::MouseButton botao = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const QRect r = grid->CellRect(col, row);
        ASSERT_TRUE(r.isValid()) << "cell " << col << "," << row << " not shown";
        const QPoint p = r.center();
        QWidget *w = grid->childAt(p);
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, botao, mods, w->mapFrom(grid, p));
    }
    void Tecla(int tecla, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(grid, Qt::Key(tecla), mods);
    }
};

// One saved layout row, as read back from GER_USUARIO_GRID.
struct LinhaLayout
{
    int usuario;
    QString unit, grid, campo;
    int posicao, largura;
    QString fixo, titulo;
    bool operator==(const LinhaLayout &) const = default;
};

inline std::ostream &operator<<(std::ostream &os, const LinhaLayout &l)
{
    return os << "(" << l.usuario << ", " << l.unit.toStdString() << ", " << l.grid.toStdString() << ", "
              << l.campo.toStdString() << ", " << l.posicao << ", " << l.largura << ", " << l.fixo.toStdString()
              << ", " << l.titulo.toStdString() << ")";
}

inline std::vector<LinhaLayout> LeLinhas(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO, POSICAO, LARGURA, FIXO, "
                               "TITULO_CAMPO from GER_USUARIO_GRID order by NOME_UNIT, NOME_GRID, POSICAO")))
        ADD_FAILURE() << q.lastError().text().toStdString();
    std::vector<LinhaLayout> r;
    while (q.next())
        r.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toInt(), q.value(5).toInt(), q.value(6).toString().trimmed(), q.value(7).toString()});
    return r;
}

inline void InsereLinha(TestDatabase &db, const QString &campo, int posicao, int largura, const QString &fixo,
                        const QString &titulo, const QString &grid = QStringLiteral("DBGITENS"), int usuario = 7)
{
    db.exec(QStringLiteral("insert into GER_USUARIO_GRID (USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO, POSICAO, "
                           "LARGURA, FIXO, TITULO_CAMPO) values (%1, 'FRMTESTE', '%2', '%3', %4, %5, '%6', '%7')")
                .arg(usuario)
                .arg(grid, campo)
                .arg(posicao)
                .arg(largura)
                .arg(fixo, titulo));
}

class ComBanco : public gridteste::ComDialogos
{
protected:
    gridteste::Banco banco;
};

} // namespace dbgridteste
