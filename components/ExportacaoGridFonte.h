// What an export or a print takes from a grid view (internal to the grid's
// export units: ExportacaoGrid, ExportacaoGridArquivos, ExportacaoGridImpressao):
// the visible columns with their fields, and the rows of the view data as the
// grid shows them (group rows, rows of expanded groups, records in display
// order), plus the plain texts of values a large CSV writes without asking
// the field for them.
#pragma once

#include "platform/data/DB.h"

#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <vector>

class TcxCustomGridView;
class TcxGridDBTableView;

namespace exportacao {

enum class TipoCelula { Texto, Memo, Numero, Data, Hora, DataHora, Logico, Binario };

TipoCelula TipoDoCampo(TFieldType t);

// Values whose grid text can be written without building it first (the
// CSV of a large view): the text is the one the field gives, see TextoRapido.
enum class Rapido { Nenhum, Real, Inteiro, Data, Texto };

struct Coluna
{
    QString titulo;
    int campo = -1; // index in the dataset's fields; -1 = no field
    const TField *field = nullptr;
    TipoCelula tipo = TipoCelula::Texto;
    Rapido rapido = Rapido::Nenhum;
    int largura = 64; // screen pixels
    int indiceView = -1; // the view's column it comes from (table views)
};

struct Linha
{
    int registro = -1; // -1: group row or group footer
    int nivel = 0;
    QString grupo;     // text of a group row
    bool rodapeGrupo = false; // a group's footer: its totals per view column
    QStringList textos;
};

struct Fonte
{
    TDataSet *ds = nullptr;
    std::vector<Coluna> colunas;
    std::vector<Linha> linhas;
    bool autoAltura = false;
    QStringList rodape; // the view's footer, per column of `colunas` (empty: no footer)

    QString Texto(const Linha &l, size_t c) const
    {
        if (l.rodapeGrupo)
            return l.textos.value(colunas[c].indiceView);
        if (l.registro < 0)
            return c == 0 ? l.grupo : QString();
        const Coluna &col = colunas[c];
        if (col.campo < 0)
            return QString();
        if (col.tipo == TipoCelula::Memo) {
            // Memo texts themselves, not the grid's "(MEMO)" marker.
            const QVariant v = ds->ValueAt(l.registro, col.campo);
            return IsNullValue(v) ? QString() : v.toString();
        }
        return ds->DisplayTextAt(l.registro, col.campo);
    }
};

Rapido RapidoDoCampo(const TField *f);
// The grid text of a value of a fast column into `saida` (ASCII, at most 24
// characters); false when the value needs the field's own formatting.
bool TextoRapido(Rapido r, const QVariant &v, char *saida, int &tamanho);
Coluna ColunaDoCampo(TDataSet *ds, const QString &titulo, const QString &nomeCampo, int largura);
// Group rows and the rows of expanded groups, depth first, as the grid shows
// them; group footers only when asked (the print shows them, the files not).
// `indices` (optional) receives the model index of every group and record row.
void PercorreGrupos(TcxGridDBTableView *tabela, const QModelIndex &pai, int nivel, std::vector<Linha> &linhas,
                    QList<QPersistentModelIndex> *indices, bool rodapesGrupo = false);
// `totais`: with the view's footer and group footers (print, spreadsheet and
// HTML; the CSV holds the rows only).
Fonte MontaFonte(TcxCustomGridView *view, bool totais = false);
// A text a spreadsheet would take for a formula.
bool PareceFormula(const QString &s);
bool ColunaDeTexto(const Coluna &c);
// `nome` in folder `pasta` ("\" read as "/").
QString NaPasta(QString pasta, const QString &nome);

} // namespace exportacao
