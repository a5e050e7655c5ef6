#include "components/ExportacaoGrid.h"

#include "components/cxDBGridBrevik.h"
#include "components/cxGridViews.h"
#include "framework/UVariaveis.h"
#include "platform/data/DBClient.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAction>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <QScopeGuard>
#include <QTreeView>
#include <QUrl>

#include <xlsxwriter.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Hooks

TExportacaoGrid::TAbreArquivo &AbreArquivoInstalado()
{
    static TExportacaoGrid::TAbreArquivo abre;
    return abre;
}

QString &PastaExecutavelInstalada()
{
    static QString pasta;
    return pasta;
}

void AbreArquivo(const QString &arquivo)
{
    if (AbreArquivoInstalado()) {
        AbreArquivoInstalado()(arquivo);
        return;
    }
    // The desktop's default program for the file; no shell in between.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(arquivo).absoluteFilePath()));
}

// Hourglass while a file is written; the bar restores the cursor on errors too.
struct CursorEspera
{
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera()
    {
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
};

// ---------------------------------------------------------------------------
// What a view shows: its visible columns and the rows of its view data.

enum class TipoCelula { Texto, Memo, Numero, Data, Hora, DataHora, Logico, Binario };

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

// Which fields give their text by the plain rules below: no text event, no
// display mask, no currency, the general number format at 15 digits, the
// short date "dd/mm/yyyy".
Rapido RapidoDoCampo(const TField *f)
{
    if (f->OnGetText || !f->DisplayFormat().isEmpty())
        return Rapido::Nenhum;
    switch (f->DataType()) {
    case ftFloat:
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
        const rtl::FormatSettings &fs = rtl::DefaultFormatSettings();
        return fs.ShortDateFormat == QLatin1String("dd/mm/yyyy") && fs.DateSeparator == u'/' ? Rapido::Data
                                                                                           : Rapido::Nenhum;
    }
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
bool RealRapido(double v, char *saida, int &tamanho)
{
    if (!std::isfinite(v))
        return false;
    if (v == 0) {
        saida[0] = '0';
        tamanho = 1;
        return true;
    }
    const double a = std::fabs(v);
    if (a < 1e-4 || a >= 1e15)
        return false;
    static const double potencias[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    static const quint64 inteiras[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    for (int k = 0; k <= 6; ++k) {
        const double escalado = a * potencias[k];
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
        int casas = k;
        while (casas > 0 && fracao % 10 == 0) {
            fracao /= 10;
            --casas;
        }
        if (casas > 0) {
            *p++ = ',';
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

// The grid text of a value of a fast column into `saida` (ASCII); false when
// the value needs the field's own formatting.
bool TextoRapido(Rapido r, const QVariant &v, char *saida, int &tamanho)
{
    switch (r) {
    case Rapido::Real:
        return v.typeId() == QMetaType::Double && RealRapido(v.toDouble(), saida, tamanho);
    case Rapido::Inteiro: {
        if (v.typeId() != QMetaType::Int && v.typeId() != QMetaType::LongLong)
            return false;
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

Coluna ColunaDoCampo(TDataSet *ds, const QString &titulo, const QString &nomeCampo, int largura)
{
    Coluna c;
    c.titulo = titulo;
    c.largura = largura;
    if (ds && !nomeCampo.isEmpty()) {
        if (const TField *f = ds->FindField(nomeCampo)) {
            c.field = f;
            c.campo = f->Index();
            c.tipo = TipoDoCampo(f->DataType());
            c.rapido = RapidoDoCampo(f);
        }
    }
    return c;
}

// Group rows and the rows of expanded groups, depth first, as the grid shows
// them; group footers only when asked (the print shows them, the files not).
void PercorreGrupos(TcxGridDBTableView *tabela, const QModelIndex &pai, int nivel, std::vector<Linha> &linhas,
                    QList<QPersistentModelIndex> *indices, bool rodapesGrupo = false)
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

// `totais`: with the view's footer and group footers (print, spreadsheet and
// HTML; the CSV holds the rows only).
Fonte MontaFonte(TcxCustomGridView *view, bool totais = false)
{
    Fonte f;
    if (auto *tabela = qobject_cast<TcxGridDBTableView *>(view)) {
        f.ds = tabela->DataSet();
        f.autoAltura = tabela->CellAutoHeight();
        const bool ativo = f.ds && f.ds->Active();
        for (int i = 0; i < tabela->ColumnCount(); ++i) {
            TcxGridDBColumn *c = tabela->Columns(i);
            if (c->Visible()) {
                f.colunas.push_back(ColunaDoCampo(ativo ? f.ds : nullptr, c->Caption(), c->FieldName(), c->Width()));
                f.colunas.back().indiceView = i;
            }
        }
        if (!ativo || tabela->ColumnCount() == 0)
            return f;
        if (totais && tabela->Footer())
            for (const Coluna &c : f.colunas)
                f.rodape << tabela->TextoRodape(c.indiceView);
        if (tabela->GroupedColumnCount() > 0) {
            PercorreGrupos(tabela, QModelIndex(), 0, f.linhas, nullptr, totais);
        } else {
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

bool PareceFormula(const QString &s)
{
    if (s.isEmpty())
        return false;
    const QChar c = s.front();
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

bool ColunaDeTexto(const Coluna &c)
{
    return c.campo < 0 || c.tipo == TipoCelula::Texto || c.tipo == TipoCelula::Memo;
}

// ---------------------------------------------------------------------------
// windows-1252, the code page a Brazilian spreadsheet expects of a CSV file.

char ByteWindows1252(char16_t u)
{
    static const char16_t especiais[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return char(u);
    for (int i = 0; i < 32; ++i)
        if (especiais[i] != 0 && especiais[i] == u)
            return char(0x80 + i);
    return '?';
}

// One CSV value: between double quotes, quotes doubled, formula-like texts
// kept as text by a leading apostrophe.
void AcrescentaValorCSV(QByteArray &buf, const QString &valor, bool texto)
{
    // Written straight into the buffer: at most two bytes per character.
    const qsizetype n = valor.size();
    const qsizetype inicio = buf.size();
    buf.resize(inicio + 3 + 2 * n);
    char *p = buf.data() + inicio;
    *p++ = '"';
    if (texto && PareceFormula(valor))
        *p++ = '\'';
    const char16_t *s = reinterpret_cast<const char16_t *>(valor.utf16());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = s[i];
        if (u == u'"') {
            *p++ = '"';
            *p++ = '"';
        } else if (u < 0x80) {
            *p++ = char(u);
        } else {
            *p++ = ByteWindows1252(u);
        }
    }
    *p++ = '"';
    buf.resize(p - buf.constData());
}

class ArquivoSaida
{
public:
    explicit ArquivoSaida(const QString &nome)
        : m_arquivo(nome)
    {
        if (!m_arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo [%1]: %2")
                                     .arg(nome, m_arquivo.errorString()));
        m_buf.reserve(kBloco + 4096);
    }
    QByteArray &Buffer() { return m_buf; }
    void Descarrega(bool sempre = false)
    {
        if (m_buf.size() < kBloco && !sempre)
            return;
        if (m_arquivo.write(m_buf) != m_buf.size())
            Falha();
        m_buf.clear();
    }
    void Fecha()
    {
        Descarrega(true);
        if (!m_arquivo.flush())
            Falha();
        m_arquivo.close();
    }

private:
    [[noreturn]] void Falha()
    {
        const QString msg = QStringLiteral("Não foi possível gravar o arquivo [%1]: %2")
                                .arg(m_arquivo.fileName(), m_arquivo.errorString());
        m_arquivo.close();
        QFile::remove(m_arquivo.fileName());
        throw rtl::Exception(msg);
    }
    static constexpr int kBloco = 1 << 20;
    QFile m_arquivo;
    QByteArray m_buf;
};

// ---------------------------------------------------------------------------
// Spreadsheet number formats from the fields' display masks.

// Delphi's FormatFloat masks use the spreadsheet's own codes (0 # . , ; E+);
// only literals in single quotes need double quotes.
QString MascaraNumero(const QString &delphi)
{
    QString r;
    bool emAspas = false;
    for (const QChar c : delphi) {
        if (c == u'\'') {
            r += u'"';
            emAspas = !emAspas;
        } else {
            r += c;
        }
    }
    return r;
}

// FormatDateTime masks: minutes are "n" in Delphi and "m" after hours in the
// spreadsheet; "c" is the whole date and time.
QString MascaraData(const QString &delphi)
{
    QString r;
    for (qsizetype i = 0; i < delphi.size(); ++i) {
        const QChar c = delphi.at(i);
        if (c == u'"' || c == u'\'') {
            const qsizetype fim = delphi.indexOf(c, i + 1);
            const QString lit = delphi.mid(i + 1, fim < 0 ? -1 : fim - i - 1);
            r += u'"' + lit + u'"';
            i = fim < 0 ? delphi.size() : fim;
        } else if (c == u'n' || c == u'N') {
            r += u'm';
        } else if (c == u'z' || c == u'Z') {
            r += u'0';
        } else if ((c == u'c' || c == u'C')) {
            r += QStringLiteral("dd/mm/yyyy hh:mm:ss");
        } else {
            r += c;
        }
    }
    return r;
}

QString MascaraPlanilha(const Coluna &c)
{
    if (!c.field)
        return QString();
    const QString mascara = c.field->DisplayFormat();
    switch (c.tipo) {
    case TipoCelula::Numero: {
        if (!mascara.isEmpty())
            return MascaraNumero(mascara);
        bool moeda = c.field->DataType() == ftCurrency;
        if (auto *fl = dynamic_cast<const TFloatField *>(c.field))
            moeda = moeda || fl->Currency();
        if (auto *bcd = dynamic_cast<const TBCDField *>(c.field))
            moeda = moeda || bcd->Currency();
        if (moeda)
            return QStringLiteral("\"R$ \"#,##0.00;-\"R$ \"#,##0.00");
        return QString();
    }
    case TipoCelula::Data:
        return mascara.isEmpty() ? QStringLiteral("dd/mm/yyyy") : MascaraData(mascara);
    case TipoCelula::Hora:
        return mascara.isEmpty() ? QStringLiteral("hh:mm:ss") : MascaraData(mascara);
    case TipoCelula::DataHora:
        return mascara.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:mm:ss") : MascaraData(mascara);
    default:
        return QString();
    }
}

// Days since 30/12/1899 (the spreadsheet's serial date after February 1900);
// false for dates the serial cannot hold.
bool SerialData(const QVariant &v, TipoCelula tipo, double &serial)
{
    static const QDate base(1899, 12, 30);
    static const QDate minimo(1900, 3, 1);
    if (tipo == TipoCelula::Hora) {
        const QTime t = v.toTime();
        if (!t.isValid())
            return false;
        serial = t.msecsSinceStartOfDay() / 86400000.0;
        return true;
    }
    QDate d;
    QTime t;
    if (v.typeId() == QMetaType::QDate) {
        d = v.toDate();
    } else {
        const QDateTime dt = v.toDateTime();
        d = dt.date();
        t = dt.time();
    }
    if (!d.isValid() || d < minimo)
        return false;
    serial = double(base.daysTo(d)) + (t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : 0.0);
    return true;
}

[[noreturn]] void FalhaPlanilha(const QString &arquivo, lxw_error e)
{
    throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo [%1]: %2")
                             .arg(arquivo, QString::fromUtf8(lxw_strerror(e))));
}

void EscrevePlanilha(const Fonte &f, const QString &arquivo, const QString &aba)
{
    const QByteArray caminho = QFile::encodeName(arquivo);
    lxw_workbook_options opcoes{};
    // Rows are written in order: the worksheet goes to disk as it grows.
    opcoes.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(caminho.constData(), &opcoes);
    if (!wb)
        throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo [%1].").arg(arquivo));
    const QByteArray abaUtf8 = aba.toUtf8();
    if (!aba.isEmpty()) {
        const lxw_error e = workbook_validate_sheet_name(wb, abaUtf8.constData());
        if (e != LXW_NO_ERROR) {
            lxw_workbook_free(wb);
            throw rtl::Exception(QStringLiteral("Nome de aba inválido [%1]: %2")
                                     .arg(aba, QString::fromUtf8(lxw_strerror(e))));
        }
    }
    lxw_worksheet *ws = workbook_add_worksheet(wb, aba.isEmpty() ? nullptr : abaUtf8.constData());
    if (!ws) {
        lxw_workbook_free(wb);
        throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo [%1].").arg(arquivo));
    }

    lxw_format *negrito = workbook_add_format(wb);
    format_set_bold(negrito);
    std::map<QString, lxw_format *> formatos;
    std::vector<lxw_format *> formatoColuna(f.colunas.size(), nullptr);
    for (size_t c = 0; c < f.colunas.size(); ++c) {
        const QString mascara = MascaraPlanilha(f.colunas[c]);
        if (!mascara.isEmpty()) {
            auto it = formatos.find(mascara);
            if (it == formatos.end()) {
                lxw_format *fmt = workbook_add_format(wb);
                format_set_num_format(fmt, mascara.toUtf8().constData());
                it = formatos.emplace(mascara, fmt).first;
            }
            formatoColuna[c] = it->second;
        }
        if (f.autoAltura && ColunaDeTexto(f.colunas[c]) && !formatoColuna[c]) {
            static const QString quebra = QStringLiteral("\x01wrap");
            auto it = formatos.find(quebra);
            if (it == formatos.end()) {
                lxw_format *fmt = workbook_add_format(wb);
                format_set_text_wrap(fmt);
                it = formatos.emplace(quebra, fmt).first;
            }
            formatoColuna[c] = it->second;
        }
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), qMax(8.0, f.colunas[c].largura / 7.0), nullptr);
    }

    lxw_error e = LXW_NO_ERROR;
    auto confere = [&](lxw_error r) {
        if (r != LXW_NO_ERROR && e == LXW_NO_ERROR)
            e = r;
    };
    auto escreveTexto = [&](lxw_row_t r, lxw_col_t c, const QString &s, lxw_format *fmt) {
        // A cell holds at most 32,767 characters.
        const QByteArray u = (s.size() > 32767 ? s.left(32767) : s).toUtf8();
        confere(worksheet_write_string(ws, r, c, u.constData(), fmt));
    };

    for (size_t c = 0; c < f.colunas.size(); ++c)
        escreveTexto(0, lxw_col_t(c), f.colunas[c].titulo, negrito);

    // Totals (group footers, the view's footer) go as the grid shows them.
    auto escreveTotais = [&](lxw_row_t linha, const QStringList &textos) {
        for (size_t c = 0; c < f.colunas.size(); ++c)
            if (const QString t = textos.value(int(c)).replace(u'\n', u' '); !t.isEmpty())
                escreveTexto(linha, lxw_col_t(c), t, negrito);
    };
    lxw_row_t r = 1;
    for (const Linha &l : f.linhas) {
        if (l.rodapeGrupo) {
            QStringList textos;
            for (size_t c = 0; c < f.colunas.size(); ++c)
                textos << f.Texto(l, c);
            escreveTotais(r, textos);
            ++r;
            continue;
        }
        if (l.registro < 0) {
            escreveTexto(r, 0, l.grupo, negrito);
            ++r;
            continue;
        }
        for (size_t c = 0; c < f.colunas.size(); ++c) {
            const Coluna &col = f.colunas[c];
            if (col.campo < 0)
                continue;
            const QVariant v = f.ds->ValueAt(l.registro, col.campo);
            if (IsNullValue(v))
                continue;
            switch (col.tipo) {
            case TipoCelula::Numero:
                // A spreadsheet has no cell for NaN or infinity: their text then.
                if (std::isfinite(v.toDouble()))
                    confere(worksheet_write_number(ws, r, lxw_col_t(c), v.toDouble(), formatoColuna[c]));
                else
                    escreveTexto(r, lxw_col_t(c), f.ds->DisplayTextAt(l.registro, col.campo), nullptr);
                break;
            case TipoCelula::Data:
            case TipoCelula::Hora:
            case TipoCelula::DataHora: {
                double serial = 0;
                if (SerialData(v, col.tipo, serial))
                    confere(worksheet_write_number(ws, r, lxw_col_t(c), serial, formatoColuna[c]));
                else
                    escreveTexto(r, lxw_col_t(c), f.ds->DisplayTextAt(l.registro, col.campo), nullptr);
                break;
            }
            case TipoCelula::Logico:
                confere(worksheet_write_boolean(ws, r, lxw_col_t(c), v.toBool(), nullptr));
                break;
            case TipoCelula::Memo:
                escreveTexto(r, lxw_col_t(c), v.toString(), formatoColuna[c]);
                break;
            default:
                escreveTexto(r, lxw_col_t(c), f.ds->DisplayTextAt(l.registro, col.campo), formatoColuna[c]);
                break;
            }
        }
        ++r;
    }
    if (!f.rodape.isEmpty())
        escreveTotais(r, f.rodape);
    const lxw_error fecha = workbook_close(wb);
    if (fecha != LXW_NO_ERROR) {
        QFile::remove(arquivo);
        FalhaPlanilha(arquivo, fecha);
    }
    if (e != LXW_NO_ERROR) {
        QFile::remove(arquivo);
        FalhaPlanilha(arquivo, e);
    }
}

void EscreveCSV(const Fonte &f, const QString &arquivo)
{
    ArquivoSaida saida(arquivo);
    QByteArray &buf = saida.Buffer();
    for (size_t c = 0; c < f.colunas.size(); ++c) {
        if (c > 0)
            buf += ';';
        AcrescentaValorCSV(buf, f.colunas[c].titulo, true);
    }
    buf += "\r\n";
    for (const Linha &l : f.linhas) {
        for (size_t c = 0; c < f.colunas.size(); ++c) {
            if (c > 0)
                buf += ';';
            const Coluna &col = f.colunas[c];
            if (l.registro >= 0 && col.rapido != Rapido::Nenhum) {
                const QVariant v = f.ds->ValueAt(l.registro, col.campo);
                if (IsNullValue(v)) {
                    buf += "\"\"";
                    continue;
                }
                if (col.rapido == Rapido::Texto && v.typeId() == QMetaType::QString) {
                    AcrescentaValorCSV(buf, v.toString(), true);
                    continue;
                }
                char texto[32];
                int tamanho = 0;
                if (TextoRapido(col.rapido, v, texto, tamanho)) {
                    buf += '"';
                    buf.append(texto, tamanho);
                    buf += '"';
                    continue;
                }
            }
            AcrescentaValorCSV(buf, f.Texto(l, c), l.registro < 0 || ColunaDeTexto(col));
        }
        buf += "\r\n";
        saida.Descarrega();
    }
    saida.Fecha();
}

void EscreveHTML(const Fonte &f, const QString &arquivo, const QString &titulo)
{
    ArquivoSaida saida(arquivo);
    QByteArray &buf = saida.Buffer();
    buf += "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>";
    buf += titulo.toHtmlEscaped().toUtf8();
    buf += "</title>\r\n<style>\r\n"
           "table { border-collapse: collapse; font-family: Tahoma, sans-serif; font-size: 8pt; }\r\n"
           "th, td { border: 1px solid #a0a0a0; padding: 2px 4px; }\r\n"
           "th { background: #d4d0c8; }\r\n"
           "td.n { text-align: right; }\r\n"
           "tr.g td { background: #e8e8e8; font-weight: bold; }\r\n"
           "tr.t td { background: #d4d0c8; }\r\n"
           "</style>\r\n</head>\r\n<body>\r\n<table>\r\n<thead>\r\n<tr>";
    for (const Coluna &c : f.colunas) {
        buf += "<th>";
        buf += c.titulo.toHtmlEscaped().toUtf8();
        buf += "</th>";
    }
    buf += "</tr>\r\n</thead>\r\n<tbody>\r\n";
    const QByteArray span = QByteArray::number(qMax<qsizetype>(1, qsizetype(f.colunas.size())));
    // A totals row: group footer or the view's footer.
    auto totais = [&](const QStringList &textos) {
        buf += "<tr class=\"t\">";
        for (size_t c = 0; c < f.colunas.size(); ++c) {
            buf += f.colunas[c].tipo == TipoCelula::Numero ? "<td class=\"n\">" : "<td>";
            buf += textos.value(int(c)).toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")).toUtf8();
            buf += "</td>";
        }
        buf += "</tr>\r\n";
    };
    for (const Linha &l : f.linhas) {
        if (l.rodapeGrupo) {
            QStringList textos;
            for (size_t c = 0; c < f.colunas.size(); ++c)
                textos << f.Texto(l, c);
            totais(textos);
            continue;
        }
        if (l.registro < 0) {
            buf += "<tr class=\"g\"><td colspan=\"" + span + "\">";
            buf += l.grupo.toHtmlEscaped().toUtf8();
            buf += "</td></tr>\r\n";
            continue;
        }
        buf += "<tr>";
        for (size_t c = 0; c < f.colunas.size(); ++c) {
            buf += f.colunas[c].tipo == TipoCelula::Numero ? "<td class=\"n\">" : "<td>";
            buf += f.Texto(l, c).toHtmlEscaped().toUtf8();
            buf += "</td>";
        }
        buf += "</tr>\r\n";
        saida.Descarrega();
    }
    if (!f.rodape.isEmpty())
        totais(f.rodape);
    buf += "</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n";
    saida.Fecha();
}

QString NaPasta(QString pasta, const QString &nome)
{
    pasta.replace(u'\\', u'/');
    while (pasta.size() > 1 && pasta.endsWith(u'/'))
        pasta.chop(1);
    return pasta + u'/' + nome;
}

// The file an export wrote, opened when the bar asks for it; empty when none
// was written.
QString Entrega(const TcxDBGridPanelBrevik &barra, const QString &nome)
{
    if (!QFileInfo::exists(nome))
        return QString();
    if (barra.AbrirArquivoExportado)
        AbreArquivo(nome);
    return nome;
}

// Every ".xls" of the file name (any case) becomes ".csv"; the folders keep theirs.
QString TrocaXlsPorCsv(const QString &nome)
{
    const int corte = int(nome.lastIndexOf(u'/')) + 1;
    return nome.left(corte) + rtl::ReplaceText(nome.mid(corte), QStringLiteral(".xls"), QStringLiteral(".csv"));
}

// A copy of a dataset's structure and rows, read without moving its cursor.
std::unique_ptr<TClientDataSet> CopiaRegistros(TDataSet *origem)
{
    auto copia = std::make_unique<TClientDataSet>();
    for (const TField *f : origem->Fields()) {
        TFieldDef &d = copia->FieldDefs().Add(f->FieldName(), f->DataType(), f->Size());
        d.Precision = f->Precision();
    }
    copia->CreateDataSet();
    copia->SetLogChanges(false);
    const int n = origem->RecordCount();
    const int campos = origem->FieldCount();
    for (int r = 0; r < n; ++r) {
        QVariantList valores;
        valores.reserve(campos);
        for (int c = 0; c < campos; ++c)
            valores << origem->ValueAt(r, c);
        copia->AppendRecord(valores);
    }
    copia->First();
    return copia;
}

// Key fields of the master view: its "KeyFieldNames" (";"-separated, as the
// data controller of the original grid held them), else the key fields of
// its dataset (provider flag pfInKey).
QStringList CamposChave(TcxGridDBTableView *mestre)
{
    const QString declarados = mestre->property("KeyFieldNames").toString();
    QStringList campos;
    for (const QString &c : declarados.split(u';', Qt::SkipEmptyParts))
        if (!c.trimmed().isEmpty())
            campos << c.trimmed();
    if (campos.isEmpty() && mestre->DataSet())
        for (const TField *f : mestre->DataSet()->Fields())
            if (f->ProviderFlags().testFlag(pfInKey))
                campos << f->FieldName();
    return campos;
}

} // namespace

// ---------------------------------------------------------------------------
// Hooks

void TExportacaoGrid::DefineAbreArquivo(TAbreArquivo abre)
{
    AbreArquivoInstalado() = std::move(abre);
}

void TExportacaoGrid::DefineDiretorioExecutavel(const QString &pasta)
{
    PastaExecutavelInstalada() = pasta;
}

QString TExportacaoGrid::DiretorioExecutavel()
{
    return PastaExecutavelInstalada().isEmpty() ? QCoreApplication::applicationDirPath() : PastaExecutavelInstalada();
}

// ---------------------------------------------------------------------------
// File names

QString TExportacaoGrid::NomeArquivo(TcxDBGridPanelBrevik &barra, TTipoArquivoExportacao tipo)
{
    const bool es = barra.Idioma() == 2;
    const QString base = es ? QStringLiteral("ArchivoExportación") : QStringLiteral("ArquivoExportação");
    QString padrao;
    switch (tipo) {
    case TTipoArquivoExportacao::Planilha:
        padrao = base + u'_' + rtl::FormatDateTime(QStringLiteral("yymmddhhnnssz"), rtl::Now()) +
                 QStringLiteral(".xls");
        break;
    case TTipoArquivoExportacao::PlanilhaLinhaUnica:
        padrao = base + QStringLiteral(".xls");
        break;
    case TTipoArquivoExportacao::HTML:
        padrao = base + QStringLiteral(".html");
        break;
    }
    const bool html = tipo == TTipoArquivoExportacao::HTML;
    TcxDBGridBrevik *grade = barra.cxDBGridBrevik();
    const QString daGrade = grade ? (html ? grade->ArqHTMLExporta() : grade->ArqExcelExporta()) : QString();
    const QString daBarra = html ? barra.ArqHTMLExporta : barra.ArqExcelExporta;
    QString nome = !daGrade.isEmpty() ? daGrade : !daBarra.isEmpty() ? daBarra : NaPasta(DiretorioExecutavel(), padrao);
    nome.replace(u'\\', u'/');
    if (tipo != TTipoArquivoExportacao::PlanilhaLinhaUnica && !DirArquivosExportacaoGlobal.isEmpty())
        nome = NaPasta(DirArquivosExportacaoGlobal, padrao);
    // A name without an existing folder goes to the executable's folder.
    const qsizetype barraPos = nome.lastIndexOf(u'/');
    if (barraPos < 0 || !QFileInfo(barraPos == 0 ? QStringLiteral("/") : nome.left(barraPos)).isDir())
        nome = NaPasta(DiretorioExecutavel(), padrao);
    if (es) {
        ui::FileRequest pedido;
        pedido.kind = ui::FileDialogKind::SaveFileName;
        pedido.caption = html ? QStringLiteral("Exportación de Archivo HTML") : QStringLiteral("Exportación de Archivo XLS");
        pedido.path = nome;
        pedido.filter = html ? QStringLiteral("Archivo HTML (*.html);;Otros (*)")
                             : QStringLiteral("Archivo XLS (*.xls);;Otros (*)");
        if (ui::DialogService().ExecuteFile(pedido) && !pedido.path.isEmpty()) {
            nome = pedido.path;
            if (QFileInfo(nome).suffix().isEmpty())
                nome += html ? QStringLiteral(".html") : QStringLiteral(".xls");
        }
    }
    return nome;
}

// ---------------------------------------------------------------------------
// Plain writers

void TExportacaoGrid::GravaPlanilha(TcxCustomGridView *view, const QString &arquivo, const QString &aba)
{
    EscrevePlanilha(MontaFonte(view, true), arquivo, aba);
}

void TExportacaoGrid::GravaCSV(TcxCustomGridView *view, const QString &arquivo)
{
    EscreveCSV(MontaFonte(view), arquivo);
}

void TExportacaoGrid::GravaHTML(TcxCustomGridView *view, const QString &arquivo)
{
    EscreveHTML(MontaFonte(view, true), arquivo, view ? view->Name() : QString());
}

int TExportacaoGrid::LinhasDaVisao(TcxCustomGridView *view)
{
    if (auto *tabela = qobject_cast<TcxGridDBTableView *>(view))
        return tabela->ViewRowCount();
    if (auto *grafico = qobject_cast<TcxGridDBChartView *>(view))
        return grafico->DataSet() && grafico->DataSet()->Active() ? grafico->DataSet()->RecordCount() : 0;
    return 0;
}

// ---------------------------------------------------------------------------
// Spreadsheet

void TExportacaoGrid::ExportaExcel(TcxDBGridPanelBrevik &barra)
{
    if (!barra.cxDBGridBrevik())
        return;
    CursorEspera espera;
    const QString nome = NomeArquivo(barra, TTipoArquivoExportacao::Planilha);
    GeraArquivoExcel(barra, nome);
}

QString TExportacaoGrid::GeraArquivoExcel(TcxDBGridPanelBrevik &barra, const QString &arquivo)
{
    TcxDBGridBrevik *grade = barra.cxDBGridBrevik();
    TcxCustomGridView *view = grade ? grade->ActiveView() : nullptr;
    if (!view)
        return QString();
    auto *tabela = qobject_cast<TcxGridDBTableView *>(view);
    const bool autoAltura = tabela && tabela->CellAutoHeight();
    if (tabela)
        tabela->SetCellAutoHeight(true);
    auto volta = qScopeGuard([&]() {
        if (tabela)
            tabela->SetCellAutoHeight(autoAltura);
    });

    const bool csv = tabela ? LinhasDaVisao(view) > LimiteLinhasPlanilha : !qobject_cast<TcxGridDBChartView *>(view);
    QString nome = arquivo;
    nome.replace(u'\\', u'/');
    if (csv) {
        ui::MessageDlg(QStringLiteral("Quantidade de registros excede o limite de 65.536 para exportação em XLS. "
                                      "O arquivo de exportação será gerado em CSV."),
                       ui::mtWarning, ui::mbOK);
        nome = rtl::ChangeFileExt(TrocaXlsPorCsv(nome), QStringLiteral(".csv"));
        GravaCSV(view, nome);
    } else {
        nome = rtl::ChangeFileExt(nome, QStringLiteral(".xls"));
        GravaPlanilha(view, nome, barra.NomeAbaExcel);
    }
    volta.dismiss();
    if (tabela)
        tabela->SetCellAutoHeight(autoAltura);

    if (!QFileInfo::exists(nome))
        return QString();
    if (csv) {
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        ui::MessageDlg(QStringLiteral("Arquivo [") + nome + QStringLiteral("] gerado com sucesso!"), ui::mtInformation,
                       ui::mbOK);
    } else if (barra.AbrirArquivoExportado) {
        AbreArquivo(nome);
    }
    return nome;
}

// ---------------------------------------------------------------------------
// Single line: master and detail rows flattened

void TExportacaoGrid::ExportaExcelLinhaUnica(TcxDBGridPanelBrevik &barra)
{
    if (!barra.cxDBGridBrevik())
        return;
    CursorEspera espera;
    const QString nome = NomeArquivo(barra, TTipoArquivoExportacao::PlanilhaLinhaUnica);
    GeraExcelLinhaUnica(barra, nome);
}

QString TExportacaoGrid::GeraExcelLinhaUnica(TcxDBGridPanelBrevik &barra, const QString &arquivo)
{
    TcxDBGridBrevik *grade = barra.cxDBGridBrevik();
    if (!grade || grade->LevelCount() == 0)
        return QString();
    auto *ativa = qobject_cast<TcxGridDBTableView *>(grade->ActiveView());
    const bool autoAltura = ativa && ativa->CellAutoHeight();
    if (ativa)
        ativa->SetCellAutoHeight(true);
    // The source view gets its own setting back afterwards.
    auto volta = qScopeGuard([&]() {
        if (ativa)
            ativa->SetCellAutoHeight(autoAltura);
    });

    QList<TcxGridDBTableView *> tabelas;
    for (int i = 0; i < grade->LevelCount(); ++i)
        if (auto *t = qobject_cast<TcxGridDBTableView *>(grade->Levels(i)->GridView()))
            tabelas << t;
    auto comDados = [](TcxGridDBTableView *t) { return t->DataSet() && t->DataSet()->Active(); };
    auto *mestre = qobject_cast<TcxGridDBTableView *>(grade->Levels(0)->GridView());
    if (!mestre || !comDados(mestre))
        return QString();

    // Flat structure: every field of every view with data, by name, the first
    // occurrence giving type and size.
    TClientDataSet plano;
    for (TcxGridDBTableView *t : tabelas) {
        if (!comDados(t))
            continue;
        for (const TField *f : t->DataSet()->Fields()) {
            if (plano.FieldDefs().IndexOf(f->FieldName()) >= 0)
                continue;
            TFieldDef &d = plano.FieldDefs().Add(f->FieldName(), f->DataType(), f->Size());
            d.Precision = f->Precision();
        }
    }
    plano.CreateDataSet();
    plano.SetLogChanges(false);

    const QStringList chaves = CamposChave(mestre);
    auto copiaMestre = CopiaRegistros(mestre->DataSet());
    std::vector<std::unique_ptr<TClientDataSet>> detalhes;
    for (TcxGridDBTableView *t : tabelas) {
        if (t == mestre || !comDados(t))
            continue;
        if (chaves.isEmpty())
            throw rtl::Exception(QStringLiteral("Campos chave da visão mestre não definidos para a exportação em "
                                                "linha única."));
        detalhes.push_back(CopiaRegistros(t->DataSet()));
    }

    auto copiaCampos = [&plano](TDataSet *de) {
        for (const TField *f : de->Fields())
            if (TField *destino = plano.FindField(f->FieldName()))
                destino->SetValue(f->Value());
    };
    // One flat row: the master record's fields, then the detail record's.
    auto acrescenta = [&](TDataSet *detalhe) {
        plano.Append();
        copiaCampos(copiaMestre.get());
        if (detalhe)
            copiaCampos(detalhe);
        plano.Post();
    };
    for (copiaMestre->First(); !copiaMestre->Eof(); copiaMestre->Next()) {
        if (detalhes.empty()) {
            acrescenta(nullptr);
            continue;
        }
        QStringList condicoes;
        for (const QString &chave : chaves) {
            const TField *f = copiaMestre->FieldByName(chave);
            const TFieldType t = f->DataType();
            const bool texto = t == ftString || t == ftFixedChar || t == ftWideString || t == ftFixedWideChar;
            condicoes << chave + QStringLiteral(" = ") + (texto ? rtl::QuotedStr(f->AsString()) : f->AsString());
        }
        const QString filtro = condicoes.join(QStringLiteral(" AND "));
        for (auto &det : detalhes) {
            det->SetFiltered(false);
            det->SetFilter(filtro);
            det->SetFiltered(true);
            if (det->IsEmpty()) {
                acrescenta(nullptr);
                continue;
            }
            for (det->First(); !det->Eof(); det->Next())
                acrescenta(det.get());
        }
    }
    plano.First();

    // A grid of one view over the flat rows, with every column of the source views.
    TcxDBGridBrevik temporaria(nullptr, QStringLiteral("cxGridLinhaUnica"));
    TcxGridDBTableView *view = temporaria.CreateTableView(QStringLiteral("cxGridLinhaUnicaView"));
    temporaria.CreateLevel(QStringLiteral("cxGridLinhaUnicaLevel"), view);
    int n = 0;
    for (TcxGridDBTableView *t : tabelas) {
        for (int i = 0; i < t->ColumnCount(); ++i) {
            TcxGridDBColumn *origem = t->Columns(i);
            TcxGridDBColumn *c = view->CreateColumn(QStringLiteral("col%1").arg(++n));
            c->SetCaption(origem->Caption());
            c->SetFieldName(origem->FieldName());
            c->SetVisible(origem->Visible());
            c->SetWidth(origem->Width());
        }
    }
    view->SetCellAutoHeight(autoAltura);
    view->SetDataSet(&plano);

    const QString nome = rtl::ChangeFileExt(QString(arquivo).replace(u'\\', u'/'), QStringLiteral(".xls"));
    GravaPlanilha(view, nome, QString());
    view->SetDataSet(nullptr);
    return Entrega(barra, nome);
}

// ---------------------------------------------------------------------------
// HTML

void TExportacaoGrid::ExportaHTML(TcxDBGridPanelBrevik &barra)
{
    if (!barra.cxDBGridBrevik())
        return;
    CursorEspera espera;
    const QString nome = NomeArquivo(barra, TTipoArquivoExportacao::HTML);
    GeraArquivoHTML(barra, nome);
}

QString TExportacaoGrid::GeraArquivoHTML(TcxDBGridPanelBrevik &barra, const QString &arquivo)
{
    TcxDBGridBrevik *grade = barra.cxDBGridBrevik();
    TcxCustomGridView *view = grade ? grade->ActiveView() : nullptr;
    if (!view)
        return QString();
    const QString nome = rtl::ChangeFileExt(QString(arquivo).replace(u'\\', u'/'), QStringLiteral(".html"));
    EscreveHTML(MontaFonte(view, true), nome, barra.TituloRelatorio.isEmpty() ? view->Name() : barra.TituloRelatorio);
    return Entrega(barra, nome);
}

// ---------------------------------------------------------------------------
// Row by row collapse and expand

namespace {

void ColapsaComFilhos(QTreeView *arvore, const QModelIndex &idx)
{
    const QAbstractItemModel *m = idx.model();
    const int n = m->rowCount(idx);
    for (int i = 0; i < n; ++i) {
        const QModelIndex filho = m->index(i, 0, idx);
        if (arvore->isExpanded(filho))
            ColapsaComFilhos(arvore, filho);
    }
    arvore->collapse(idx);
}

} // namespace

void TExportacaoGrid::AgrupaExpandeLinhas(TcxDBGridPanelBrevik &barra, bool expandir)
{
    TcxDBGridBrevik *grade = barra.cxDBGridBrevik();
    if (!grade)
        return;
    auto *tabela = qobject_cast<TcxGridDBTableView *>(grade->ActiveView());
    if (!tabela)
        return;
    const bool es = barra.Idioma() == 2;
    const QString confirmacao = es ? QStringLiteral("¡Esta operación puede ser demorada!\n¿Desea proseguir?")
                                   : QStringLiteral("Esta operação pode ser demorada!\nDeseja Prosseguir?");
    const QString progresso = es ? QStringLiteral("Acción %s de %s") : QStringLiteral("Ação %s de %s");

    barra.SetCancelado(false);
    QTreeView *arvore = tabela->TreeView();
    QLabel *painel = barra.PanelMensagem();
    arvore->setUpdatesEnabled(false);
    auto fim = qScopeGuard([&]() {
        arvore->setUpdatesEnabled(true);
        painel->clear();
        painel->hide();
        QCoreApplication::processEvents();
    });

    // The rows of the view data when the work starts.
    std::vector<Linha> linhas;
    QList<QPersistentModelIndex> indices;
    PercorreGrupos(tabela, QModelIndex(), 0, linhas, &indices);
    const int n = int(indices.size());
    if (n - 1 > 50 && ui::MessageDlg(confirmacao, ui::mtConfirmation, ui::mbYes | ui::mbNo) != ui::mrYes)
        return;

    for (int i = 0; i < n; ++i) {
        painel->setGeometry(0, 0, barra.width(), barra.height());
        painel->setText(rtl::Format(progresso, {QString::number(i), QString::number(n - 1)}));
        painel->show();
        painel->raise();
        QCoreApplication::processEvents();
        const QModelIndex idx = indices.at(i);
        if (idx.isValid()) {
            if (expandir) {
                if (!arvore->isExpanded(idx))
                    arvore->expandRecursively(idx);
            } else if (arvore->isExpanded(idx)) {
                ColapsaComFilhos(arvore, idx);
            }
        }
        if (barra.Cancelado())
            break;
    }
}

// ---------------------------------------------------------------------------
// Print

namespace {

// Logo bitmap of the page header: the property holds the picture's bytes
// (one character per byte), or the same bytes in base 64.
QImage ImagemLogotipo(const QString &logo)
{
    if (logo.isEmpty())
        return QImage();
    QImage img = QImage::fromData(logo.toLatin1());
    if (img.isNull())
        img = QImage::fromData(QByteArray::fromBase64(logo.toLatin1()));
    return img;
}

QFont FonteRelatorio(double pixels, bool negrito = false)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(qMax(4, qRound(pixels)));
    f.setBold(negrito);
    return f;
}

constexpr double kMmParaPontos = 72.0 / 25.4;

} // namespace

void TExportacaoGrid::DesenhaRelatorio(TcxDBGridPanelBrevik &barra, QPrinter &impressora)
{
    TcxDBGridBrevik *grade = barra.cxDBGridBrevik();
    TcxCustomGridView *view = grade ? grade->ActiveView() : nullptr;
    const bool es = barra.Idioma() == 2;

    QPainter p;
    if (!p.begin(&impressora))
        throw rtl::Exception(QStringLiteral("Não foi possível iniciar a impressão."));
    // Everything below is measured in points from the paper's corner.
    const double escala = impressora.resolution() / 72.0;
    p.scale(escala, escala);
    const QRectF papel = impressora.paperRect(QPrinter::Point);
    const double largura = papel.width();
    const double altura = papel.height();
    const double margem = 12.7 * kMmParaPontos;
    const double util = largura - 2 * margem;
    // The page header starts 2500 thousandths of a millimetre below the edge.
    const double topoCabecalho = 2.5 * kMmParaPontos;
    const double fimCorpo = altura - margem;

    const QFont fonteCab = FonteRelatorio(9);
    const QFont fonteTitulo = FonteRelatorio(10, true);
    const QFontMetricsF fmCab(fonteCab);
    const double lhCab = fmCab.lineSpacing();
    const QString dataHora = rtl::FormatDateTime(rtl::DefaultFormatSettings().ShortDateFormat + u' ' +
                                                     rtl::DefaultFormatSettings().ShortTimeFormat,
                                                 rtl::Now());
    const QImage logo = es ? QImage() : ImagemLogotipo(barra.LogoTipo);
    const double inicioCorpo = topoCabecalho + 3 * lhCab + 8;

    auto desenhaCabecalho = [&](int pagina) {
        p.setPen(Qt::black);
        p.setFont(fonteCab);
        double x = margem;
        if (!logo.isNull()) {
            const double h = 3 * lhCab;
            const double w = h * logo.width() / qMax(1, logo.height());
            p.drawImage(QRectF(x, topoCabecalho, w, h), logo);
            x += w + 4;
        }
        const QStringList esquerda =
            es ? QStringList{QStringLiteral("Empresa:  ") + barra.DescEmpresa, QStringLiteral("Sucursal: ") + barra.DescRevenda}
               : QStringList{QStringLiteral("Empresa: ") + barra.DescEmpresa, QStringLiteral("Revenda: ") + barra.DescRevenda};
        for (int i = 0; i < esquerda.size(); ++i)
            p.drawText(QRectF(x, topoCabecalho + i * lhCab, util / 3, lhCab), Qt::AlignLeft | Qt::AlignVCenter,
                       esquerda[i]);
        // Centre: two empty lines, then the title.
        p.setFont(fonteTitulo);
        p.drawText(QRectF(margem, topoCabecalho + 2 * lhCab, util, lhCab + 2), Qt::AlignHCenter | Qt::AlignVCenter,
                   barra.TituloRelatorio);
        p.setFont(fonteCab);
        p.drawText(QRectF(margem, topoCabecalho, util, lhCab), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Página: ") + QString::number(pagina));
        p.drawText(QRectF(margem, topoCabecalho + lhCab, util, lhCab), Qt::AlignRight | Qt::AlignVCenter,
                   (es ? QStringLiteral(" Fecha: ") : QStringLiteral("  Data: ")) + dataHora);
        // Page footer, right part: the user.
        if (!barra.NomeUsuario.isEmpty())
            p.drawText(QRectF(margem, fimCorpo + 4, util, lhCab), Qt::AlignRight | Qt::AlignVCenter, barra.NomeUsuario);
    };

    int pagina = 1;
    desenhaCabecalho(pagina);

    // A chart prints as it is drawn, fitted into the page body.
    if (auto *grafico = qobject_cast<TcxGridDBChartView *>(view)) {
        QWidget *site = grafico->Site();
        if (site->width() < 50 || site->height() < 50)
            site->resize(800, 500);
        QPixmap imagem = site->grab();
        const QSizeF cabe = QSizeF(imagem.size()).scaled(QSizeF(util, fimCorpo - inicioCorpo), Qt::KeepAspectRatio);
        p.drawPixmap(QRectF(QPointF(margem, inicioCorpo), cabe), imagem, QRectF(imagem.rect()));
        p.end();
        return;
    }

    const Fonte f = MontaFonte(view, true);
    const auto *tabela = qobject_cast<TcxGridDBTableView *>(view);

    // Column widths: screen pixels to points; the automatic width fills the
    // page; a wider grid is narrowed to the page, and with the shrink option
    // the letters shrink with it.
    std::vector<double> larguras;
    double total = 0;
    for (const Coluna &c : f.colunas) {
        larguras.push_back(qMax(8, c.largura) * 0.75);
        total += larguras.back();
    }
    double fatorFonte = 1.0;
    if (total > 0 && (barra.AjustarAPagina || total > util)) {
        const double fator = util / total;
        if (barra.EncolherAPagina && !barra.AjustarAPagina && fator < 1.0)
            fatorFonte = fator;
        for (double &w : larguras)
            w *= fator;
    }
    const QFont fonteCorpo = FonteRelatorio(8 * fatorFonte);
    const QFont fonteNegrito = FonteRelatorio(8 * fatorFonte, true);
    const QFontMetricsF fm(fonteCorpo);
    const double alturaLinha = fm.lineSpacing() + 4;
    const QPen linhaGrade(QColor(0xa0, 0xa0, 0xa0), 0.5);

    double y = inicioCorpo;
    auto desenhaTitulos = [&]() {
        if (!barra.ImprimirHeaders)
            return;
        p.setFont(fonteNegrito);
        double x = margem;
        for (size_t c = 0; c < f.colunas.size(); ++c) {
            const QRectF r(x, y, larguras[c], alturaLinha);
            p.fillRect(r, QColor(0xd4, 0xd0, 0xc8));
            p.setPen(linhaGrade);
            p.drawRect(r);
            p.setPen(Qt::black);
            p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       fm.elidedText(f.colunas[c].titulo, Qt::ElideRight, qMax(0.0, larguras[c] - 4)));
            x += larguras[c];
        }
        y += alturaLinha;
    };
    bool linhaNaPagina = false;
    auto novaPagina = [&]() {
        impressora.newPage();
        desenhaCabecalho(++pagina);
        y = inicioCorpo;
        linhaNaPagina = false;
        desenhaTitulos();
    };

    // The view's caption: the level's caption when one was given.
    if (barra.ImprimirCaption && grade) {
        if (TcxGridLevel *nivel = grade->LevelOf(view); nivel && nivel->Caption() != nivel->objectName()) {
            p.setFont(fonteNegrito);
            p.setPen(Qt::black);
            p.drawText(QRectF(margem, y, util, alturaLinha), Qt::AlignLeft | Qt::AlignVCenter, nivel->Caption());
            y += alturaLinha;
        }
    }
    desenhaTitulos();

    const bool autoAltura = tabela && tabela->CellAutoHeight();
    // Footer cells (group footers and the view's footer) in the footer colour.
    const QColor corRodape = [&]() {
        const TcxStyle *s = tabela ? tabela->StyleFooter() : nullptr;
        return s && s->Color() != cx::clDefault ? cx::ParaQColor(s->Color()) : QColor(0xd4, 0xd0, 0xc8);
    }();
    auto desenhaTotais = [&](const QStringList &textos) {
        p.setFont(fonteCorpo);
        double x = margem;
        for (size_t c = 0; c < f.colunas.size(); ++c) {
            const QRectF r(x, y, larguras[c], alturaLinha);
            p.fillRect(r, corRodape);
            p.setPen(linhaGrade);
            p.drawRect(r);
            p.setPen(Qt::black);
            const QString texto = textos.value(int(c)).replace(u'\n', QStringLiteral("  "));
            const Qt::Alignment alinha =
                (f.colunas[c].tipo == TipoCelula::Numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            p.drawText(r.adjusted(2, 0, -2, 0), alinha, fm.elidedText(texto, Qt::ElideRight, qMax(0.0, larguras[c] - 4)));
            x += larguras[c];
        }
        y += alturaLinha;
    };
    for (const Linha &l : f.linhas) {
        if (l.rodapeGrupo) {
            if (!barra.ImprimirGroupFooters)
                continue;
            if (y + alturaLinha > fimCorpo && linhaNaPagina)
                novaPagina();
            QStringList textos;
            for (size_t c = 0; c < f.colunas.size(); ++c)
                textos << f.Texto(l, c);
            desenhaTotais(textos);
            linhaNaPagina = true;
            continue;
        }
        if (l.registro < 0) {
            if (barra.ImprimirUmGrupoPorPagina && l.nivel == 0 && linhaNaPagina)
                novaPagina();
            if (y + alturaLinha > fimCorpo && linhaNaPagina)
                novaPagina();
            const QRectF r(margem, y, std::accumulate(larguras.begin(), larguras.end(), 0.0), alturaLinha);
            p.fillRect(r, QColor(0xe8, 0xe8, 0xe8));
            p.setPen(linhaGrade);
            p.drawRect(r);
            p.setPen(Qt::black);
            p.setFont(fonteNegrito);
            p.drawText(r.adjusted(2 + 8 * l.nivel, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, l.grupo);
            y += alturaLinha;
            linhaNaPagina = true;
            continue;
        }
        QStringList textos;
        double h = alturaLinha;
        for (size_t c = 0; c < f.colunas.size(); ++c) {
            textos << f.Texto(l, c);
            if (autoAltura && !textos.back().isEmpty()) {
                const QRectF caixa = fm.boundingRect(QRectF(0, 0, qMax(1.0, larguras[c] - 4), 1e6),
                                                     Qt::TextWordWrap, textos.back());
                h = qMax(h, caixa.height() + 4);
            }
        }
        if (y + h > fimCorpo && linhaNaPagina)
            novaPagina();
        p.setFont(fonteCorpo);
        double x = margem;
        for (size_t c = 0; c < f.colunas.size(); ++c) {
            const QRectF r(x, y, larguras[c], h);
            p.setPen(linhaGrade);
            p.drawRect(r);
            p.setPen(Qt::black);
            const Qt::Alignment alinha =
                (f.colunas[c].tipo == TipoCelula::Numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            if (autoAltura)
                p.drawText(r.adjusted(2, 0, -2, 0), int(alinha) | Qt::TextWordWrap, textos[int(c)]);
            else
                p.drawText(r.adjusted(2, 0, -2, 0), alinha,
                           fm.elidedText(textos[int(c)], Qt::ElideRight, qMax(0.0, larguras[c] - 4)));
            x += larguras[c];
        }
        y += h;
        linhaNaPagina = true;
    }

    // The view's footer once, after the last row (not repeated on every page).
    if (barra.ImprimirFooters && !f.rodape.isEmpty()) {
        if (y + alturaLinha > fimCorpo && linhaNaPagina)
            novaPagina();
        desenhaTotais(f.rodape);
    }
    // The filter bar: the filter the rows are under, when there is one.
    if (barra.ImprimirFilterBar && f.ds && f.ds->Filtered() && !f.ds->Filter().trimmed().isEmpty()) {
        if (y + alturaLinha > fimCorpo)
            novaPagina();
        p.setFont(fonteCorpo);
        p.setPen(Qt::black);
        p.drawText(QRectF(margem, y, util, alturaLinha), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Filtro: ") + f.ds->Filter());
        y += alturaLinha;
    }
    // Report footnotes, left aligned, after the rows.
    if (!barra.TextoFootNotes.isEmpty()) {
        p.setFont(fonteCorpo);
        const QRectF caixa = fm.boundingRect(QRectF(0, 0, util, 1e6), Qt::TextWordWrap, barra.TextoFootNotes);
        if (y + 6 + caixa.height() > fimCorpo)
            novaPagina();
        p.setPen(Qt::black);
        p.drawText(QRectF(margem, y + 6, util, caixa.height() + 2), Qt::AlignLeft | Qt::TextWordWrap,
                   barra.TextoFootNotes);
    }
    p.end();
}

namespace {

void PreparaImpressora(QPrinter &impressora, const TcxDBGridPanelBrevik &barra)
{
    impressora.setFullPage(true);
    if (impressora.outputFormat() == QPrinter::PdfFormat)
        impressora.setPageSize(QPageSize(QPageSize::A4));
    impressora.setPageOrientation(barra.RelOrientacao == PSPaisagem ? QPageLayout::Landscape
                                                                    : QPageLayout::Portrait);
}

// The print to a PDF file, from the preview's toolbar.
void ImprimePDF(TcxDBGridPanelBrevik &barra, const QPrinter &modelo)
{
    QString arquivo = ui::DialogService().SaveFileName(
        QStringLiteral("Exportar PDF"), NaPasta(TExportacaoGrid::DiretorioExecutavel(), QStringLiteral("Relatorio.pdf")),
        QStringLiteral("PDF (*.pdf)"));
    if (arquivo.isEmpty())
        return;
    if (QFileInfo(arquivo).suffix().isEmpty())
        arquivo += QStringLiteral(".pdf");
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(arquivo);
    pdf.setFullPage(true);
    pdf.setPageLayout(modelo.pageLayout());
    pdf.setDocName(barra.TituloRelatorio);
    TExportacaoGrid::DesenhaRelatorio(barra, pdf);
    if (!QFileInfo::exists(arquivo))
        throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo [%1].").arg(arquivo));
}

} // namespace

void TExportacaoGrid::Imprimir(TcxDBGridPanelBrevik &barra)
{
    if (!barra.cxDBGridBrevik())
        return;
    QPrinter impressora(QPrinter::HighResolution);
    PreparaImpressora(impressora, barra);
    impressora.setDocName(barra.TituloRelatorio);
    QPrintPreviewDialog previa(&impressora, barra.window());
    previa.setObjectName(QStringLiteral("dlgVisualizaImpressao"));
    previa.setWindowTitle(barra.Idioma() == 2 ? QStringLiteral("Vista previa de impresión")
                                             : QStringLiteral("Visualização de impressão"));
    QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa, [&barra](QPrinter *destino) {
        ui::ReportExceptions([&]() { DesenhaRelatorio(barra, *destino); });
    });
    if (auto *ferramentas = previa.findChild<QToolBar *>()) {
        ferramentas->addSeparator();
        QAction *pdf = ferramentas->addAction(QStringLiteral("Exportar PDF"));
        pdf->setObjectName(QStringLiteral("actExportarPDF"));
        QObject::connect(pdf, &QAction::triggered, &previa, [&barra, &impressora]() {
            ui::ReportExceptions([&]() { ImprimePDF(barra, impressora); });
        });
    }
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    ui::ShowModal(previa);
}
