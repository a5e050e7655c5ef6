#include "components/ExportacaoGridArquivos.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Windows1252.h"

#include <QDate>
#include <QFile>
#include <QSaveFile>
#include <QTime>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace exportacao {

namespace {

// ---------------------------------------------------------------------------
// windows-1252, the code page a Brazilian spreadsheet expects of a CSV file.

// What became of a value appended to a CSV line: short of written, the
// buffer is left unusable.
enum class ValorCSV
{
    Escrito,
    ForaDaCodificacao, // a character windows-1252 lacks: the file goes again in UTF-8
    ComNulo,           // a NUL, which no CSV reader takes as a character
};

// One CSV value: between double quotes, quotes doubled, formula-like texts
// kept as text by a leading apostrophe.
ValorCSV AcrescentaValorCSV(QByteArray &buf, const QString &valor, bool texto, bool utf8)
{
    if (utf8) {
        if (valor.contains(QChar(0)))
            return ValorCSV::ComNulo;
        buf += '"';
        if (texto && PareceFormula(valor))
            buf += '\'';
        buf += valor.toUtf8().replace('"', "\"\"");
        buf += '"';
        return ValorCSV::Escrito;
    }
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
            if (u == 0)
                return ValorCSV::ComNulo;
            *p++ = char(u);
        } else if (const int b = rtl::ByteWindows1252(u); b >= 0) {
            *p++ = char(b);
        } else {
            return ValorCSV::ForaDaCodificacao;
        }
    }
    *p++ = '"';
    buf.resize(p - buf.constData());
    return ValorCSV::Escrito;
}

// A text file written whole or not at all: the rows go to a temporary file
// beside it, which takes the file's name only at Fecha. A file left before
// that (an error, a value refused, a rewrite in another code page) is
// dropped, and a file of the same name already there stays as it was.
class ArquivoSaida
{
public:
    explicit ArquivoSaida(const QString &nome)
        : m_arquivo(nome)
    {
        if (!m_arquivo.open(QIODevice::WriteOnly))
            Falha();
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
        if (!m_arquivo.commit())
            Falha();
    }

private:
    [[noreturn]] void Falha()
    {
        const QString msg = QStringLiteral("Não foi possível gravar o arquivo [%1]: %2")
                                .arg(m_arquivo.fileName(), m_arquivo.errorString());
        m_arquivo.cancelWriting();
        throw rtl::Exception(msg);
    }
    static constexpr int kBloco = 1 << 20;
    QSaveFile m_arquivo;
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

// "_xHHHH_" at `i` of `s`: what a spreadsheet reader decodes as the UTF-16
// unit HHHH.
bool EscapePlanilha(const QString &s, qsizetype i)
{
    if (i + 7 > s.size() || s.at(i) != u'_' || (s.at(i + 1) != u'x' && s.at(i + 1) != u'X') || s.at(i + 6) != u'_')
        return false;
    for (qsizetype k = i + 2; k < i + 6; ++k) {
        const char16_t c = s.at(k).unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

// A cell's text as libxlsxwriter takes it: UTF-8 ended by a NUL. Readers
// decode "_xHHHH_" as the UTF-16 unit HHHH, the way a workbook carries the
// characters XML cannot hold. The library writes 0x01 to 0x1F (but tab and
// line feed) that way itself; a NUL would end its string, and U+FFFE, U+FFFF
// and a surrogate without its pair would go out raw and spoil the sheet's
// XML, so these are escaped here. The underscore of a literal "_xHHHH_" is
// escaped ("_x005F_"), so the text reads back as typed.
// A cell holds at most 32,767 characters, and the library counts its string,
// escapes included, against the same limit: the text is cut on a whole
// character before either count would pass it.
QByteArray TextoCelula(const QString &s)
{
    constexpr qsizetype kMaximo = 32767;
    const auto especial = [](QChar c) {
        const char16_t u = c.unicode();
        return u == 0 || u == u'_' || QChar::isSurrogate(u) || u >= 0xFFFE;
    };
    if (s.size() <= kMaximo && std::none_of(s.cbegin(), s.cend(), especial))
        return s.toUtf8();
    QString r;
    r.reserve(qMin(s.size(), kMaximo) + 14);
    qsizetype celula = 0;     // UTF-16 units the reader gets back
    qsizetype biblioteca = 0; // characters the library counts
    for (qsizetype i = 0; i < s.size();) {
        const char16_t u = s.at(i).unicode();
        qsizetype unidades = 1; // of `s`
        QString escape;
        if (QChar::isHighSurrogate(u) && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            unidades = 2;
        else if (u == 0 || QChar::isSurrogate(u) || u >= 0xFFFE)
            escape = QStringLiteral("_x") + QString::number(u, 16).toUpper().rightJustified(4, u'0') + u'_';
        else if (u == u'_' && EscapePlanilha(s, i))
            escape = QStringLiteral("_x005F_");
        const qsizetype contados = escape.isEmpty() ? 1 : escape.size();
        if (celula + unidades > kMaximo || biblioteca + contados > kMaximo)
            break;
        if (escape.isEmpty())
            r.append(s.constData() + i, unidades);
        else
            r.append(escape);
        celula += unidades;
        biblioteca += contados;
        i += unidades;
    }
    return r.toUtf8();
}

// False for an integer beyond +-2^53, which a spreadsheet's number (a double)
// would round.
bool InteiroExato(const QVariant &v)
{
    constexpr qlonglong limite = qlonglong(1) << 53;
    if (v.typeId() == QMetaType::LongLong)
        return v.toLongLong() >= -limite && v.toLongLong() <= limite;
    if (v.typeId() == QMetaType::ULongLong)
        return v.toULongLong() <= quint64(limite);
    return true;
}

[[noreturn]] void FalhaPlanilha(const QString &arquivo, lxw_error e)
{
    throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo [%1]: %2")
                             .arg(arquivo, QString::fromUtf8(lxw_strerror(e))));
}

// The workbook of one view, row after row: opened, its column formats set,
// the titles, the rows and the footer written, then closed (and removed when
// any cell failed).
class TEscritaPlanilha
{
public:
    TEscritaPlanilha(const Fonte &f, const QString &arquivo)
        : m_f(f)
        , m_arquivo(arquivo)
    {
    }
    ~TEscritaPlanilha()
    {
        if (m_wb)
            lxw_workbook_free(m_wb);
    }
    void Abre(const QString &aba);
    void MontaFormatos();
    void EscreveTitulos();
    void EscreveTotais(const QStringList &textos);
    void EscreveLinha(const Linha &l);
    void Fecha();

private:
    void Confere(lxw_error r)
    {
        if (r != LXW_NO_ERROR && m_erro == LXW_NO_ERROR)
            m_erro = r;
    }
    void EscreveTexto(lxw_col_t c, const QString &s, lxw_format *fmt)
    {
        const QByteArray u = TextoCelula(s);
        Confere(worksheet_write_string(m_ws, m_linha, c, u.constData(), fmt));
    }
    lxw_format *Formato(const QString &chave, const std::function<void(lxw_format *)> &prepara);
    void EscreveValor(const Linha &l, size_t c);

    const Fonte &m_f;
    QString m_arquivo;
    lxw_workbook *m_wb = nullptr;
    lxw_worksheet *m_ws = nullptr;
    lxw_format *m_negrito = nullptr;
    std::map<QString, lxw_format *> m_formatos;
    std::vector<lxw_format *> m_formatoColuna;
    lxw_error m_erro = LXW_NO_ERROR;
    lxw_row_t m_linha = 0;
};

void TEscritaPlanilha::Abre(const QString &aba)
{
    const QByteArray caminho = QFile::encodeName(m_arquivo);
    lxw_workbook_options opcoes{};
    // Rows are written in order: the worksheet goes to disk as it grows.
    opcoes.constant_memory = LXW_TRUE;
    m_wb = workbook_new_opt(caminho.constData(), &opcoes);
    if (!m_wb)
        throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo [%1].").arg(m_arquivo));
    const QByteArray abaUtf8 = aba.toUtf8();
    if (!aba.isEmpty()) {
        const lxw_error e = workbook_validate_sheet_name(m_wb, abaUtf8.constData());
        if (e != LXW_NO_ERROR)
            throw rtl::Exception(QStringLiteral("Nome de aba inválido [%1]: %2")
                                     .arg(aba, QString::fromUtf8(lxw_strerror(e))));
    }
    m_ws = workbook_add_worksheet(m_wb, aba.isEmpty() ? nullptr : abaUtf8.constData());
    if (!m_ws)
        throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo [%1].").arg(m_arquivo));
}

lxw_format *TEscritaPlanilha::Formato(const QString &chave, const std::function<void(lxw_format *)> &prepara)
{
    auto it = m_formatos.find(chave);
    if (it == m_formatos.end()) {
        lxw_format *fmt = workbook_add_format(m_wb);
        prepara(fmt);
        it = m_formatos.emplace(chave, fmt).first;
    }
    return it->second;
}

// The number formats of the columns (from the fields' masks), the wrapped
// texts of a grid with automatic row height, and the widths.
void TEscritaPlanilha::MontaFormatos()
{
    m_negrito = workbook_add_format(m_wb);
    format_set_bold(m_negrito);
    m_formatoColuna.assign(m_f.colunas.size(), nullptr);
    for (size_t c = 0; c < m_f.colunas.size(); ++c) {
        const QString mascara = MascaraPlanilha(m_f.colunas[c]);
        if (!mascara.isEmpty())
            m_formatoColuna[c] = Formato(mascara, [&](lxw_format *fmt) {
                format_set_num_format(fmt, mascara.toUtf8().constData());
            });
        if (m_f.autoAltura && ColunaDeTexto(m_f.colunas[c]) && !m_formatoColuna[c])
            m_formatoColuna[c] = Formato(QStringLiteral("\x01wrap"), [](lxw_format *fmt) { format_set_text_wrap(fmt); });
        worksheet_set_column(m_ws, lxw_col_t(c), lxw_col_t(c), qMax(8.0, m_f.colunas[c].largura / 7.0), nullptr);
    }
}

void TEscritaPlanilha::EscreveTitulos()
{
    for (size_t c = 0; c < m_f.colunas.size(); ++c)
        EscreveTexto(lxw_col_t(c), m_f.colunas[c].titulo, m_negrito);
    ++m_linha;
}

// Totals (group footers, the view's footer) go as the grid shows them.
void TEscritaPlanilha::EscreveTotais(const QStringList &textos)
{
    for (size_t c = 0; c < m_f.colunas.size(); ++c)
        if (const QString t = textos.value(int(c)).replace(u'\n', u' '); !t.isEmpty())
            EscreveTexto(lxw_col_t(c), t, m_negrito);
    ++m_linha;
}

void TEscritaPlanilha::EscreveLinha(const Linha &l)
{
    if (l.rodapeGrupo) {
        QStringList textos;
        for (size_t c = 0; c < m_f.colunas.size(); ++c)
            textos << m_f.Texto(l, c);
        EscreveTotais(textos);
        return;
    }
    if (l.registro < 0)
        EscreveTexto(0, l.grupo, m_negrito);
    else
        for (size_t c = 0; c < m_f.colunas.size(); ++c)
            EscreveValor(l, c);
    ++m_linha;
}

// One cell of a record, of the kind of its field.
void TEscritaPlanilha::EscreveValor(const Linha &l, size_t c)
{
    const Coluna &col = m_f.colunas[c];
    if (col.campo < 0)
        return;
    const QVariant v = m_f.ds->ValueAt(l.registro, col.campo);
    if (IsNullValue(v))
        return;
    const lxw_col_t coluna = lxw_col_t(c);
    switch (col.tipo) {
    case TipoCelula::Numero:
        // A spreadsheet has no cell for NaN or infinity, and its numbers
        // hold integers exactly up to 2^53 only: their text then.
        if (std::isfinite(v.toDouble()) && InteiroExato(v))
            Confere(worksheet_write_number(m_ws, m_linha, coluna, v.toDouble(), m_formatoColuna[c]));
        else
            EscreveTexto(coluna, m_f.ds->DisplayTextAt(l.registro, col.campo), nullptr);
        break;
    case TipoCelula::Data:
    case TipoCelula::Hora:
    case TipoCelula::DataHora: {
        double serial = 0;
        if (SerialData(v, col.tipo, serial))
            Confere(worksheet_write_number(m_ws, m_linha, coluna, serial, m_formatoColuna[c]));
        else
            EscreveTexto(coluna, m_f.ds->DisplayTextAt(l.registro, col.campo), nullptr);
        break;
    }
    case TipoCelula::Logico:
        Confere(worksheet_write_boolean(m_ws, m_linha, coluna, v.toBool(), nullptr));
        break;
    case TipoCelula::Memo:
        EscreveTexto(coluna, v.toString(), m_formatoColuna[c]);
        break;
    default:
        EscreveTexto(coluna, m_f.ds->DisplayTextAt(l.registro, col.campo), m_formatoColuna[c]);
        break;
    }
}

void TEscritaPlanilha::Fecha()
{
    const lxw_error fecha = workbook_close(m_wb);
    m_wb = nullptr;
    if (fecha != LXW_NO_ERROR || m_erro != LXW_NO_ERROR) {
        QFile::remove(m_arquivo);
        FalhaPlanilha(m_arquivo, fecha != LXW_NO_ERROR ? fecha : m_erro);
    }
}

} // namespace

void EscrevePlanilha(const Fonte &f, const QString &arquivo, const QString &aba)
{
    TEscritaPlanilha escrita(f, arquivo);
    escrita.Abre(aba);
    escrita.MontaFormatos();
    escrita.EscreveTitulos();
    for (const Linha &l : f.linhas)
        escrita.EscreveLinha(l);
    if (!f.rodape.isEmpty())
        escrita.EscreveTotais(f.rodape);
    escrita.Fecha();
}

namespace {

// A value with a NUL ends the export: the file would hold it, but readers stop
// at it and lose the rest of the value or of the file.
void ConfereValorCSV(ValorCSV r, const QString &arquivo, const QString &coluna, qsizetype linha)
{
    if (r == ValorCSV::ComNulo)
        throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo [%1]: o texto da coluna [%2] na linha"
                                            " %3 tem um caractere nulo, que um arquivo CSV não guarda.")
                                 .arg(arquivo, coluna, QString::number(linha)));
}

// One row of the CSV file (`numero`: its line in the file); false at a
// character windows-1252 lacks.
bool AcrescentaLinhaCSV(QByteArray &buf, const Fonte &f, const Linha &l, bool utf8, const QString &arquivo,
                        qsizetype numero)
{
    for (size_t c = 0; c < f.colunas.size(); ++c) {
        if (c > 0)
            buf += ';';
        const Coluna &col = f.colunas[c];
        ValorCSV r = ValorCSV::Escrito;
        if (l.registro >= 0 && col.rapido != Rapido::Nenhum) {
            const QVariant v = f.ds->ValueAt(l.registro, col.campo);
            if (IsNullValue(v)) {
                buf += "\"\"";
                continue;
            }
            if (col.rapido == Rapido::Texto && v.typeId() == QMetaType::QString) {
                r = AcrescentaValorCSV(buf, v.toString(), true, utf8);
                ConfereValorCSV(r, arquivo, col.titulo, numero);
                if (r != ValorCSV::Escrito)
                    return false;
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
        r = AcrescentaValorCSV(buf, f.Texto(l, c), l.registro < 0 || ColunaDeTexto(col), utf8);
        ConfereValorCSV(r, arquivo, col.titulo, numero);
        if (r != ValorCSV::Escrito)
            return false;
    }
    buf += "\r\n";
    return true;
}

// The whole file in one code page; false (and no file) when windows-1252 was
// asked for and a text does not fit in it.
bool EscreveCSVNaCodificacao(const Fonte &f, const QString &arquivo, bool utf8)
{
    ArquivoSaida saida(arquivo);
    QByteArray &buf = saida.Buffer();
    if (utf8)
        buf += "\xEF\xBB\xBF"; // the byte-order mark tells the spreadsheet the file is UTF-8
    for (size_t c = 0; c < f.colunas.size(); ++c) {
        if (c > 0)
            buf += ';';
        const ValorCSV r = AcrescentaValorCSV(buf, f.colunas[c].titulo, true, utf8);
        ConfereValorCSV(r, arquivo, f.colunas[c].titulo, 1);
        if (r != ValorCSV::Escrito)
            return false;
    }
    buf += "\r\n";
    qsizetype numero = 1;
    for (const Linha &l : f.linhas) {
        if (!AcrescentaLinhaCSV(buf, f, l, utf8, arquivo, ++numero))
            return false;
        saida.Descarrega();
    }
    saida.Fecha();
    return true;
}

} // namespace

// windows-1252, the code page a Brazilian spreadsheet expects of a CSV file,
// when every text fits in it; otherwise UTF-8 with a byte-order mark, so that
// no character is lost.
void EscreveCSV(const Fonte &f, const QString &arquivo)
{
    if (!EscreveCSVNaCodificacao(f, arquivo, false))
        EscreveCSVNaCodificacao(f, arquivo, true);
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
            buf += l.grupo.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")).toUtf8();
            buf += "</td></tr>\r\n";
            continue;
        }
        buf += "<tr>";
        for (size_t c = 0; c < f.colunas.size(); ++c) {
            buf += f.colunas[c].tipo == TipoCelula::Numero ? "<td class=\"n\">" : "<td>";
            buf += f.Texto(l, c).toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")).toUtf8();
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

} // namespace exportacao
