/*
 * Builds the export source of a grid view and holds the rules its writers share. MontaFonte lists
 * the visible columns, or a chart's category and series, through ColunaDoCampo, which gives each
 * column a cell kind (TipoDoCampo) and a fast text path (RapidoDoCampo). It then lists the rows in
 * display order, walking the group tree when the view is grouped. The CSV writer later asks
 * TextoRapido for the plain texts, so those values skip the run time's formatting, and asks
 * PareceFormula and ColunaDeTexto which values need the apostrophe guard.
 */
#include "components/ExportacaoGridFonte.h"

#include "components/cxGridChartView.h"
#include "components/cxGridViews.h"
#include "platform/rtl/FormatSettings.h"

#include <QDate>
#include <QTreeView>
#include <charconv>
#include <cmath>
#include <cstring>

namespace exportacao {

// Only the listed types get a kind of their own; every other type, string types included, falls to
// Texto, whose cells hold the field's display text.
TipoCelula TipoDoCampo(TFieldType t)
{
    switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return TipoCelula::Numero;
    case ftDate:
        return TipoCelula::Data;
    case ftTime:
        return TipoCelula::Hora;
    case ftDateTime:
    case ftTimeStamp:
        return TipoCelula::DataHora;
    case ftBoolean:
        return TipoCelula::Logico;
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
        return TipoCelula::Memo;
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
    case ftParadoxOle:
    case ftDBaseOle:
        return TipoCelula::Binario;
    default:
        return TipoCelula::Texto;
    }
}

// Which fields give their text by the plain rules below: no text event, no
// display mask, no currency, the general number format at 15 digits, the
// short date "dd/mm/yyyy".
Rapido RapidoDoCampo(const TField *f)
{
    // A text event or a display mask can make the grid's text differ from the plain rules, so such
    // a field always goes through the run time's formatting.
    if (f->OnGetText || !f->DisplayFormat().isEmpty())
        return Rapido::Nenhum;
    switch (f->DataType()) {
    case ftFloat:
        // Only a non-currency float whose precision is unset (0 or less) or at least 15 qualifies,
        // because RealRapido always writes up to 15 significant digits.
        if (auto *fl = dynamic_cast<const TFloatField *>(f); fl && !fl->Currency() &&
                                                              (fl->Precision() <= 0 || fl->Precision() >= 15))
            return Rapido::Real;
        return Rapido::Nenhum;
    case ftBCD:
    case ftFMTBcd:
        if (auto *bcd = dynamic_cast<const TBCDField *>(f); bcd && !bcd->Currency())
            return Rapido::Real;
        return Rapido::Nenhum;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return Rapido::Inteiro;
    case ftDate: {
        // The fast date text is fixed as "dd/mm/yyyy", so it is used only while the default
        // settings produce exactly that.
        const rtl::FormatSettings &fs = rtl::DefaultFormatSettings();
        return fs.ShortDateFormat == QLatin1String("dd/mm/yyyy") && fs.DateSeparator == u'/' ? Rapido::Data
                                                                                           : Rapido::Nenhum;
    }
    // Texto lets the CSV writer take the value's own string when the value holds a QString,
    // skipping the display text.
    case ftString:
    case ftFixedChar:
    case ftWideString:
        return Rapido::Texto;
    default:
        return Rapido::Nenhum;
    }
}

// The general format of a number (15 significant digits, decimal comma,
// trailing zeros dropped) for the values that have at most 15 digits and
// six decimals and lie between 0,0001 and 10^15: such a double is the
// nearest one to its short decimal, which is then also its 15-digit
// rounding. False for anything else (the run time formats those).
static bool RealRapido(double v, char *saida, int &tamanho)
{
    if (!std::isfinite(v))
        return false;
    if (v == 0) {
        saida[0] = '0';
        tamanho = 1;
        return true;
    }
    const double a = std::fabs(v);
    // Values outside this range could need an exponent or more than six decimals, so they fall
    // back to the run time.
    if (a < 1e-4 || a >= 1e15)
        return false;
    static const double potencias[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    static const quint64 inteiras[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    // Tries 0 to 6 decimals and keeps the first scale whose rounded integer divides back to
    // exactly `a`. For 1.25: 1 and 12 (12.5 rounds to even) do not match, but 125 / 100 == 1.25,
    // so k = 2 and the text is "1,25".
    for (int k = 0; k <= 6; ++k) {
        const double escalado = a * potencias[k];
        // At 9e14 or more the scaled value could exceed 15 digits, so the short form no longer
        // holds and the run time takes over.
        if (escalado >= 9e14)
            return false;
        const double m = std::nearbyint(escalado);
        if (m / potencias[k] != a)
            continue;
        const quint64 mi = quint64(m);
        quint64 inteira = mi / inteiras[k];
        quint64 fracao = mi % inteiras[k];
        char *p = saida;
        if (v < 0)
            *p++ = '-';
        char digitos[24];
        int n = 0;
        do {
            digitos[n++] = char('0' + inteira % 10);
            inteira /= 10;
        } while (inteira > 0);
        while (n > 0)
            *p++ = digitos[--n];
        // Drops the fraction's trailing zeros. When none are left, no comma is written, so 3.0
        // gives "3".
        int casas = k;
        while (casas > 0 && fracao % 10 == 0) {
            fracao /= 10;
            --casas;
        }
        if (casas > 0) {
            *p++ = ',';
            // Fills the fraction from the right across exactly `casas` places, so leading zeros
            // are kept: 0.05 gives inteira 0, fracao 5 and casas 2, which becomes "0,05".
            for (int i = casas - 1; i >= 0; --i) {
                p[i] = char('0' + fracao % 10);
                fracao /= 10;
            }
            p += casas;
        }
        tamanho = int(p - saida);
        return true;
    }
    return false;
}

bool TextoRapido(Rapido r, const QVariant &v, char *saida, int &tamanho)
{
    switch (r) {
    case Rapido::Real:
        // A value of any other type, or a number RealRapido refuses, returns false, and the caller
        // then uses the grid's text.
        return v.typeId() == QMetaType::Double && RealRapido(v.toDouble(), saida, tamanho);
    case Rapido::Inteiro: {
        if (v.typeId() != QMetaType::Int && v.typeId() != QMetaType::LongLong)
            return false;
        // The callers' buffer holds 32 bytes, and the longest 64-bit integer with its sign is 20
        // characters.
        const auto res = std::to_chars(saida, saida + 24, v.toLongLong());
        tamanho = int(res.ptr - saida);
        return true;
    }
    case Rapido::Data: {
        if (v.typeId() != QMetaType::QDate)
            return false;
        const QDate d = v.toDate();
        int ano = 0, mes = 0, dia = 0;
        d.getDate(&ano, &mes, &dia);
        // The fixed ten-character layout has room for four-digit years only; other years take the
        // run time's text.
        if (!d.isValid() || ano < 1000 || ano > 9999)
            return false;
        const char texto[10] = {char('0' + dia / 10), char('0' + dia % 10), '/', char('0' + mes / 10),
                                char('0' + mes % 10), '/', char('0' + ano / 1000), char('0' + ano / 100 % 10),
                                char('0' + ano / 10 % 10), char('0' + ano % 10)};
        std::memcpy(saida, texto, 10);
        tamanho = 10;
        return true;
    }
    default:
        return false;
    }
}

// Without a dataset, or when the field name is not found, the column carries only its title and
// width, and the writers then fall back to the grid's text.
Coluna ColunaDoCampo(TDataSet *ds, const QString &titulo, const QString &nomeCampo, int largura)
{
    Coluna c;
    c.titulo = titulo;
    c.largura = largura;
    if (ds && !nomeCampo.isEmpty()) {
        if (const TField *f = ds->FindField(nomeCampo)) {
            c.field = f;
            // The field's index is the column number that ValueAt and DisplayTextAt read.
            c.campo = f->Index();
            c.tipo = TipoDoCampo(f->DataType());
            c.rapido = RapidoDoCampo(f);
        }
    }
    return c;
}

// Walks the model depth-first, in display order. Group footers are kept only when `rodapesGrupo`
// is set, and they carry the texts of every model column. A group row is followed by its children
// only when the tree shows it expanded. `indices`, when given, receives every group and data row
// but never a footer.
void PercorreGrupos(TcxGridDBTableView *tabela, const QModelIndex &pai, int nivel, std::vector<Linha> &linhas,
                    QList<QPersistentModelIndex> *indices, bool rodapesGrupo)
{
    TcxGridDataModel *modelo = tabela->Model();
    QTreeView *arvore = tabela->TreeView();
    const int n = modelo->rowCount(pai);
    for (int i = 0; i < n; ++i) {
        const QModelIndex idx = modelo->index(i, 0, pai);
        if (modelo->EhRodapeGrupo(idx)) {
            if (!rodapesGrupo)
                continue;
            Linha l;
            l.nivel = nivel;
            l.rodapeGrupo = true;
            for (int c = 0; c < modelo->columnCount(); ++c)
                l.textos << modelo->data(idx.siblingAtColumn(c), Qt::DisplayRole).toString();
            linhas.push_back(l);
            continue;
        }
        if (indices)
            indices->append(QPersistentModelIndex(idx));
        if (modelo->EhGrupo(idx)) {
            Linha l;
            l.nivel = nivel;
            l.grupo = modelo->data(idx, Qt::DisplayRole).toString();
            linhas.push_back(l);
            if (arvore->isExpanded(idx))
                PercorreGrupos(tabela, idx, nivel + 1, linhas, indices, rodapesGrupo);
        } else {
            Linha l;
            l.registro = modelo->Registro(idx);
            l.nivel = nivel;
            linhas.push_back(l);
        }
    }
}

// Views that are neither a table nor a chart give an empty source.
Fonte MontaFonte(TcxCustomGridView *view, bool totais)
{
    Fonte f;
    if (auto *tabela = qobject_cast<TcxGridDBTableView *>(view)) {
        f.ds = tabela->DataSet();
        f.autoAltura = tabela->CellAutoHeight();
        const bool ativo = f.ds && f.ds->Active();
        for (int i = 0; i < tabela->ColumnCount(); ++i) {
            TcxGridDBColumn *c = tabela->Columns(i);
            if (c->Visible()) {
                // With the dataset closed, the columns are still listed with their titles but
                // without fields, so the file gets headers and no rows.
                f.colunas.push_back(ColunaDoCampo(ativo ? f.ds : nullptr, c->Caption(), c->FieldName(), c->Width()));
                f.colunas.back().indiceView = i;
            }
        }
        if (!ativo || tabela->ColumnCount() == 0)
            return f;
        // One footer text per exported column, in the order of the visible columns, looked up by
        // each column's position in the view.
        if (totais && tabela->Footer())
            for (const Coluna &c : f.colunas)
                f.rodape << tabela->TextoRodape(c.indiceView);
        if (tabela->GroupedColumnCount() > 0) {
            // Group footers are included only when totals were asked for, the same flag that adds
            // the view's footer.
            PercorreGrupos(tabela, QModelIndex(), 0, f.linhas, nullptr, totais);
        } else {
            // Without grouping, the model's top-level rows already give the records in display
            // order.
            TcxGridDataModel *modelo = tabela->Model();
            const int n = modelo->rowCount();
            f.linhas.reserve(size_t(n));
            for (int i = 0; i < n; ++i) {
                Linha l;
                l.registro = modelo->Registro(modelo->index(i, 0));
                f.linhas.push_back(l);
            }
        }
    } else if (auto *grafico = qobject_cast<TcxGridDBChartView *>(view)) {
        // A chart's data: the category and each visible series, one row per record.
        f.ds = grafico->DataSet();
        const bool ativo = f.ds && f.ds->Active();
        if (!grafico->CategoriesFieldName().isEmpty()) {
            const TField *cat = ativo ? f.ds->FindField(grafico->CategoriesFieldName()) : nullptr;
            f.colunas.push_back(ColunaDoCampo(ativo ? f.ds : nullptr,
                                              cat ? cat->DisplayLabel() : grafico->CategoriesFieldName(),
                                              grafico->CategoriesFieldName(), 100));
        }
        for (int i = 0; i < grafico->SeriesCount(); ++i) {
            TcxGridDBChartSeries *s = grafico->Series(i);
            if (s->Visible())
                f.colunas.push_back(ColunaDoCampo(ativo ? f.ds : nullptr, s->Caption(), s->FieldName(), 80));
        }
        if (ativo) {
            // Chart rows are the record numbers 0 to RecordCount - 1, in the dataset's order.
            const int n = f.ds->RecordCount();
            f.linhas.reserve(size_t(n));
            for (int i = 0; i < n; ++i) {
                Linha l;
                l.registro = i;
                f.linhas.push_back(l);
            }
        }
    }
    return f;
}

// A plain number with its sign ("-10", "+3,5", "-1.234,56"): a spreadsheet
// reads it as a number, never as a formula, so it needs no guard.
static bool NumeroSimples(const QString &s)
{
    // Called only with a non-empty string. The first digit must also be ASCII, because isDigit
    // also accepts digits of other scripts.
    qsizetype i = s.front() == u'+' || s.front() == u'-' ? 1 : 0;
    if (i >= s.size() || !s.at(i).isDigit() || s.at(i).unicode() > 0x7F)
        return false;
    // "-1.234,56" passes, while "-1+1" fails at the '+' and "-" alone fails above, so only these
    // get a leading sign with no guard.
    for (; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (!(c >= u'0' && c <= u'9') && c != u',' && c != u'.')
            return false;
    }
    return true;
}

// A spreadsheet reading a CSV value skips its leading blanks and line
// breaks before it looks for a formula's sign: " =1+1" and "\n=1+1" are
// formulas as much as "=1+1".
bool PareceFormula(const QString &s)
{
    if (s.isEmpty())
        return false;
    // A leading tab or carriage return counts as a formula before any blanks are skipped, so such
    // texts always get the apostrophe.
    if (s.front() == u'\t' || s.front() == u'\r')
        return true;
    qsizetype i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    if (i == s.size())
        return false;
    const QChar c = s.at(i);
    // A signed plain number such as "-10" keeps its sign unguarded, so a spreadsheet still reads
    // it as a number.
    if ((c == u'+' || c == u'-') && NumeroSimples(s.sliced(i)))
        return false;
    return c == u'=' || c == u'+' || c == u'-' || c == u'@';
}

bool ColunaDeTexto(const Coluna &c)
{
    // A column without a field counts as text, so its values get the formula guard and, with
    // automatic row height, wrapped cells.
    return c.campo < 0 || c.tipo == TipoCelula::Texto || c.tipo == TipoCelula::Memo;
}

QString NaPasta(QString pasta, const QString &nome)
{
    // Backslashes become slashes, and trailing slashes are dropped unless the folder is a single
    // character: "C:\Exp\" with "a.csv" gives "C:/Exp/a.csv".
    pasta.replace(u'\\', u'/');
    while (pasta.size() > 1 && pasta.endsWith(u'/'))
        pasta.chop(1);
    return pasta + u'/' + nome;
}

} // namespace exportacao
