// Print of the bar's grid: the report drawn on a printer (the preview, the
// PDF and a real printer all take it) and the preview with its PDF button.
// The drawing is TRelatorioGrade, one member per step, on the page layout of
// LayoutImpressao; a large grid shows its progress in a dialog whose button
// cancels the drawing.
#include "components/ExportacaoGridImpressao.h"
#include "components/SlotProtegido.h"
#include "components/ExportacaoGrid.h"

#include "components/ExportacaoGridFonte.h"
#include "components/TrabalhoCancelavel.h"
#include "components/cxDBGridBrevik.h"
#include "framework/UVariaveis.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QToolBar>

#include <functional>
#include <memory>
#include <vector>

using namespace exportacao;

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
constexpr double kMargem = 12.7 * kMmParaPontos;
// Letters of the table (before its scale) and the space beside each text.
constexpr double kLetraCorpo = 8;
constexpr double kFolga = 2;
// Rows from which the drawing shows its progress and can be cancelled.
constexpr size_t kLinhasComProgresso = 2000;

double LarguraUtil(const QPrinter &impressora)
{
    return impressora.paperRect(QPrinter::Point).width() - 2 * kMargem;
}

QString TextoCelulaImpressa(const Fonte &f, const Linha &l, size_t c)
{
    return f.Texto(l, c).replace(u'\n', QStringLiteral("  "));
}

// The layout of the view's rows `f` on a page `util` points wide, texts
// measured on `dispositivo` (see ExportacaoGridImpressao.h).
TLayoutImpressao MontaLayout(const TcxDBGridPanelBrevik &barra, const Fonte &f, double util,
                             QPaintDevice *dispositivo)
{
    TLayoutImpressao lay;
    lay.larguraUtil = util;
    lay.folga = kFolga;
    lay.fonte = FonteRelatorio(kLetraCorpo);
    lay.fonteNegrito = FonteRelatorio(kLetraCorpo, true);
    const QFontMetricsF fm(lay.fonte, dispositivo), fmNegrito(lay.fonteNegrito, dispositivo);
    // One point more than the text, for the rounding of the glyphs' positions.
    auto precisa = [&](const QFontMetricsF &m, const QString &t) {
        return t.isEmpty() ? 0.0 : m.horizontalAdvance(t) + 2 * kFolga + 1;
    };

    std::vector<double> natural(f.colunas.size(), 2 * kFolga + 1);
    for (size_t c = 0; c < f.colunas.size(); ++c) {
        TLayoutImpressao::Coluna col;
        col.titulo = f.colunas[c].titulo;
        col.numero = f.colunas[c].tipo == TipoCelula::Numero;
        lay.colunas.push_back(col);
        if (barra.ImprimirHeaders)
            natural[c] = qMax(natural[c], precisa(fmNegrito, col.titulo));
    }
    lay.textos.reserve(f.linhas.size());
    for (const Linha &l : f.linhas) {
        QStringList textos;
        if (!l.rodapeGrupo && l.registro < 0) {
            textos << l.grupo;
        } else {
            const bool mede = !l.rodapeGrupo || barra.ImprimirGroupFooters;
            for (size_t c = 0; c < f.colunas.size(); ++c) {
                textos << TextoCelulaImpressa(f, l, c);
                if (mede)
                    natural[c] = qMax(natural[c], precisa(fm, textos.back()));
            }
        }
        lay.textos.push_back(std::move(textos));
    }
    if (barra.ImprimirFooters && !f.rodape.isEmpty()) {
        for (size_t c = 0; c < f.colunas.size(); ++c) {
            lay.rodape << QString(f.rodape.value(int(c))).replace(u'\n', QStringLiteral("  "));
            natural[c] = qMax(natural[c], precisa(fm, lay.rodape.back()));
        }
    }

    double total = 0;
    for (size_t c = 0; c < f.colunas.size(); ++c) {
        // The grid's width is in screen pixels (96 to the inch).
        lay.colunas[c].largura =
            barra.AjustarAPagina ? natural[c] : qMax(natural[c], qMax(8, f.colunas[c].largura) * 0.75);
        total += lay.colunas[c].largura;
    }
    if (total <= 0)
        return lay;
    if (barra.AjustarAPagina && total < util) {
        const double sobra = util - total;
        for (TLayoutImpressao::Coluna &c : lay.colunas)
            c.largura += sobra * c.largura / total;
    } else if (total > util) {
        lay.escala = util / total;
    }
    return lay;
}

// The report of one grid view on one printer. Everything is measured in
// points from the paper's corner.
class TRelatorioGrade
{
public:
    TRelatorioGrade(TcxDBGridPanelBrevik &barra, QPrinter &impressora);
    void Desenha();

private:
    void MedePagina();
    void DesenhaCabecalho();
    void DesenhaGrafico(TcxGridDBChartView *grafico);
    void MedeColunas();
    void DesenhaTitulos();
    void DesenhaLegendaNivel();
    void NovaPagina();
    void CabeAte(double altura);
    void DesenhaTotais(const QStringList &textos);
    void DesenhaRodapeGrupo(const QStringList &textos);
    void DesenhaGrupo(const Linha &l);
    void DesenhaLinha(const QStringList &textos);
    void DesenhaRodapeVisao();
    void DesenhaFiltro();
    void DesenhaNotas();
    bool MostraProgresso(size_t feitas);
    // Table cells: `x` and `w` in the table's own units, on the row at m_y.
    void Celula(double x, double w, double h, const QString &texto, Qt::Alignment alinha,
                const QColor &fundo = QColor());
    void NaLinha(double h, const std::function<void()> &desenha);

    TcxDBGridPanelBrevik &m_barra;
    QPrinter &m_impressora;
    TcxDBGridBrevik *m_grade;
    TcxCustomGridView *m_view;
    const TcxGridDBTableView *m_tabela;
    bool m_es;
    QPainter m_p;

    // Page: margins, header and body.
    double m_margem = 0, m_util = 0, m_topoCabecalho = 0, m_fimCorpo = 0, m_inicioCorpo = 0, m_lhCab = 0;
    QFont m_fonteCab, m_fonteTitulo;
    QString m_dataHora;
    QImage m_logo;
    int m_pagina = 1;

    // Body: the view's columns and rows, their layout and fonts; heights in
    // the table's units (times m_lay.escala on the page).
    Fonte m_f;
    TLayoutImpressao m_lay;
    double m_larguraTabela = 0;
    std::unique_ptr<QFontMetricsF> m_fm;
    double m_alturaLinha = 0;
    QPen m_linhaGrade{QColor(0xa0, 0xa0, 0xa0), 0.5};
    QColor m_corRodape;
    double m_y = 0;
    bool m_linhaNaPagina = false;

    std::unique_ptr<QProgressDialog> m_progresso;
    std::unique_ptr<TTrabalhoCancelavel> m_trabalho;
};

TRelatorioGrade::TRelatorioGrade(TcxDBGridPanelBrevik &barra, QPrinter &impressora)
    : m_barra(barra)
    , m_impressora(impressora)
    , m_grade(barra.cxDBGridBrevik())
    , m_view(m_grade ? m_grade->ActiveView() : nullptr)
    , m_tabela(qobject_cast<const TcxGridDBTableView *>(m_view))
    , m_es(barra.Idioma() == 2)
{
}

void TRelatorioGrade::Desenha()
{
    if (!m_p.begin(&m_impressora))
        throw rtl::Exception(QStringLiteral("Não foi possível iniciar a impressão."));
    const double escala = m_impressora.resolution() / 72.0;
    m_p.scale(escala, escala);
    MedePagina();
    DesenhaCabecalho();
    if (auto *grafico = qobject_cast<TcxGridDBChartView *>(m_view)) {
        DesenhaGrafico(grafico);
        m_p.end();
        return;
    }
    m_f = MontaFonte(m_view, true);
    MedeColunas();
    DesenhaLegendaNivel();
    DesenhaTitulos();
    for (size_t i = 0; i < m_f.linhas.size(); ++i) {
        const Linha &l = m_f.linhas[i];
        if (l.rodapeGrupo)
            DesenhaRodapeGrupo(m_lay.textos[i]);
        else if (l.registro < 0)
            DesenhaGrupo(l);
        else
            DesenhaLinha(m_lay.textos[i]);
        if (i % 200 == 0 && m_f.linhas.size() >= kLinhasComProgresso && MostraProgresso(i)) {
            m_p.end();
            rtl::Abort();
        }
    }
    DesenhaRodapeVisao();
    DesenhaFiltro();
    DesenhaNotas();
    m_p.end();
}

void TRelatorioGrade::MedePagina()
{
    const QRectF papel = m_impressora.paperRect(QPrinter::Point);
    m_margem = kMargem;
    m_util = LarguraUtil(m_impressora);
    // The page header starts 2500 thousandths of a millimetre below the edge.
    m_topoCabecalho = 2.5 * kMmParaPontos;
    m_fimCorpo = papel.height() - m_margem;
    m_fonteCab = FonteRelatorio(9);
    m_fonteTitulo = FonteRelatorio(10, true);
    m_lhCab = QFontMetricsF(m_fonteCab).lineSpacing();
    m_inicioCorpo = m_topoCabecalho + 3 * m_lhCab + 8;
    const rtl::FormatSettings &fs = rtl::DefaultFormatSettings();
    m_dataHora = rtl::FormatDateTime(fs.ShortDateFormat + u' ' + fs.ShortTimeFormat, rtl::Now());
    m_logo = m_es ? QImage() : ImagemLogotipo(m_barra.LogoTipo);
}

// Page header (logo, company and dealership, title, page and date) and the
// user in the page footer.
void TRelatorioGrade::DesenhaCabecalho()
{
    m_p.setPen(Qt::black);
    m_p.setFont(m_fonteCab);
    double x = m_margem;
    if (!m_logo.isNull()) {
        const double h = 3 * m_lhCab;
        const double w = h * m_logo.width() / qMax(1, m_logo.height());
        m_p.drawImage(QRectF(x, m_topoCabecalho, w, h), m_logo);
        x += w + 4;
    }
    const TCabecalhoImpressao cabecalho = CabecalhoImpressao(m_barra);
    const QStringList direita{QStringLiteral("Página: ") + QString::number(m_pagina),
                              (m_es ? QStringLiteral(" Fecha: ") : QStringLiteral("  Data: ")) + m_dataHora};
    // The company and dealership lines take the width the page and date
    // leave them: a dealership's trade name is printed whole.
    const QFontMetricsF fmCab(m_fonteCab, m_p.device());
    const double larguraDireita =
        qMax(fmCab.horizontalAdvance(direita.value(0)), fmCab.horizontalAdvance(direita.value(1))) + 8;
    const double larguraEsquerda = qMax(m_util / 3, m_margem + m_util - larguraDireita - x);
    const QStringList &esquerda = cabecalho.esquerda;
    for (int i = 0; i < esquerda.size(); ++i)
        m_p.drawText(QRectF(x, m_topoCabecalho + i * m_lhCab, larguraEsquerda, m_lhCab),
                     Qt::AlignLeft | Qt::AlignVCenter, esquerda[i]);
    // Centre: two empty lines, then the title.
    m_p.setFont(m_fonteTitulo);
    m_p.drawText(QRectF(m_margem, m_topoCabecalho + 2 * m_lhCab, m_util, m_lhCab + 2),
                 Qt::AlignHCenter | Qt::AlignVCenter, cabecalho.titulo);
    m_p.setFont(m_fonteCab);
    for (int i = 0; i < direita.size(); ++i)
        m_p.drawText(QRectF(m_margem, m_topoCabecalho + i * m_lhCab, m_util, m_lhCab),
                     Qt::AlignRight | Qt::AlignVCenter, direita[i]);
    if (!m_barra.NomeUsuario.isEmpty())
        m_p.drawText(QRectF(m_margem, m_fimCorpo + 4, m_util, m_lhCab), Qt::AlignRight | Qt::AlignVCenter,
                     m_barra.NomeUsuario);
}

// A chart prints as it is drawn, fitted into the page body.
void TRelatorioGrade::DesenhaGrafico(TcxGridDBChartView *grafico)
{
    QWidget *site = grafico->Site();
    if (site->width() < 50 || site->height() < 50)
        site->resize(800, 500);
    const QPixmap imagem = site->grab();
    const QSizeF cabe =
        QSizeF(imagem.size()).scaled(QSizeF(m_util, m_fimCorpo - m_inicioCorpo), Qt::KeepAspectRatio);
    m_p.drawPixmap(QRectF(QPointF(m_margem, m_inicioCorpo), cabe), imagem, QRectF(imagem.rect()));
}

// The columns' widths and the table's scale (LayoutImpressao).
void TRelatorioGrade::MedeColunas()
{
    m_lay = MontaLayout(m_barra, m_f, m_util, &m_impressora);
    m_larguraTabela = m_lay.LarguraTabela();
    m_fm = std::make_unique<QFontMetricsF>(m_lay.fonte, &m_impressora);
    m_alturaLinha = m_fm->lineSpacing() + 4;
    m_y = m_inicioCorpo;
    // Footer cells (group footers and the view's footer) in the footer colour.
    const TcxStyle *s = m_tabela ? m_tabela->StyleFooter() : nullptr;
    m_corRodape = s && s->Color() != cx::clDefault ? cx::ParaQColor(s->Color()) : QColor(0xd4, 0xd0, 0xc8);
}

// Draws a piece of the table `h` high (table units) at m_y, in the table's
// coordinates: x from its left edge, y from the row's top, at its scale.
void TRelatorioGrade::NaLinha(double h, const std::function<void()> &desenha)
{
    m_p.save();
    m_p.translate(m_margem, m_y);
    m_p.scale(m_lay.escala, m_lay.escala);
    desenha();
    m_p.restore();
    m_y += h * m_lay.escala;
}

// One bordered cell with its text on one line; the layout made it wide
// enough, the ellipsis is only a guard.
void TRelatorioGrade::Celula(double x, double w, double h, const QString &texto, Qt::Alignment alinha,
                             const QColor &fundo)
{
    const QRectF r(x, 0, w, h);
    if (fundo.isValid())
        m_p.fillRect(r, fundo);
    m_p.setPen(m_linhaGrade);
    m_p.drawRect(r);
    m_p.setPen(Qt::black);
    m_p.drawText(r.adjusted(m_lay.folga, 0, -m_lay.folga, 0), alinha | Qt::AlignVCenter,
                 m_fm->elidedText(texto, Qt::ElideRight, qMax(0.0, w - 2 * m_lay.folga + 1)));
}

void TRelatorioGrade::DesenhaTitulos()
{
    if (!m_barra.ImprimirHeaders)
        return;
    NaLinha(m_alturaLinha, [&] {
        m_p.setFont(m_lay.fonteNegrito);
        double x = 0;
        for (const TLayoutImpressao::Coluna &c : m_lay.colunas) {
            Celula(x, c.largura, m_alturaLinha, c.titulo, Qt::AlignLeft, QColor(0xd4, 0xd0, 0xc8));
            x += c.largura;
        }
    });
}

// The view's caption: the level's caption when one was given.
void TRelatorioGrade::DesenhaLegendaNivel()
{
    if (!m_barra.ImprimirCaption || !m_grade)
        return;
    TcxGridLevel *nivel = m_grade->LevelOf(m_view);
    if (!nivel || nivel->Caption() == nivel->objectName())
        return;
    m_p.setFont(m_lay.fonteNegrito);
    m_p.setPen(Qt::black);
    m_p.drawText(QRectF(m_margem, m_y, m_util, m_alturaLinha), Qt::AlignLeft | Qt::AlignVCenter, nivel->Caption());
    m_y += m_alturaLinha;
}

void TRelatorioGrade::NovaPagina()
{
    m_impressora.newPage();
    ++m_pagina;
    DesenhaCabecalho();
    m_y = m_inicioCorpo;
    m_linhaNaPagina = false;
    DesenhaTitulos();
}

// A new page when `altura` more (table units) does not fit under the rows of
// this page.
void TRelatorioGrade::CabeAte(double altura)
{
    if (m_y + altura * m_lay.escala > m_fimCorpo && m_linhaNaPagina)
        NovaPagina();
}

void TRelatorioGrade::DesenhaTotais(const QStringList &textos)
{
    NaLinha(m_alturaLinha, [&] {
        m_p.setFont(m_lay.fonte);
        double x = 0;
        for (size_t c = 0; c < m_lay.colunas.size(); ++c) {
            const TLayoutImpressao::Coluna &col = m_lay.colunas[c];
            Celula(x, col.largura, m_alturaLinha, textos.value(int(c)), col.numero ? Qt::AlignRight : Qt::AlignLeft,
                   m_corRodape);
            x += col.largura;
        }
    });
    m_linhaNaPagina = true;
}

void TRelatorioGrade::DesenhaRodapeGrupo(const QStringList &textos)
{
    if (!m_barra.ImprimirGroupFooters)
        return;
    CabeAte(m_alturaLinha);
    DesenhaTotais(textos);
}

void TRelatorioGrade::DesenhaGrupo(const Linha &l)
{
    if (m_barra.ImprimirUmGrupoPorPagina && l.nivel == 0 && m_linhaNaPagina)
        NovaPagina();
    CabeAte(m_alturaLinha);
    NaLinha(m_alturaLinha, [&] {
        const QRectF r(0, 0, m_larguraTabela, m_alturaLinha);
        m_p.fillRect(r, QColor(0xe8, 0xe8, 0xe8));
        m_p.setPen(m_linhaGrade);
        m_p.drawRect(r);
        m_p.setPen(Qt::black);
        m_p.setFont(m_lay.fonteNegrito);
        m_p.drawText(r.adjusted(m_lay.folga + 8 * l.nivel, 0, -m_lay.folga, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     l.grupo);
    });
    m_linhaNaPagina = true;
}

// A record row; with automatic height its texts wrap and the row grows.
void TRelatorioGrade::DesenhaLinha(const QStringList &textos)
{
    const bool autoAltura = m_tabela && m_tabela->CellAutoHeight();
    double h = m_alturaLinha;
    if (autoAltura)
        for (size_t c = 0; c < m_lay.colunas.size(); ++c)
            if (!textos[int(c)].isEmpty()) {
                const QRectF caixa =
                    m_fm->boundingRect(QRectF(0, 0, qMax(1.0, m_lay.colunas[c].largura - 2 * m_lay.folga), 1e6),
                                       Qt::TextWordWrap, textos[int(c)]);
                h = qMax(h, caixa.height() + 4);
            }
    CabeAte(h);
    NaLinha(h, [&] {
        m_p.setFont(m_lay.fonte);
        double x = 0;
        for (size_t c = 0; c < m_lay.colunas.size(); ++c) {
            const TLayoutImpressao::Coluna &col = m_lay.colunas[c];
            const Qt::Alignment alinha = col.numero ? Qt::AlignRight : Qt::AlignLeft;
            if (autoAltura) {
                const QRectF r(x, 0, col.largura, h);
                m_p.setPen(m_linhaGrade);
                m_p.drawRect(r);
                m_p.setPen(Qt::black);
                m_p.drawText(r.adjusted(m_lay.folga, 0, -m_lay.folga, 0),
                             int(alinha | Qt::AlignVCenter) | Qt::TextWordWrap, textos[int(c)]);
            } else {
                Celula(x, col.largura, h, textos[int(c)], alinha);
            }
            x += col.largura;
        }
    });
    m_linhaNaPagina = true;
}

// The view's footer once, after the last row (not repeated on every page).
void TRelatorioGrade::DesenhaRodapeVisao()
{
    if (m_lay.rodape.isEmpty())
        return;
    CabeAte(m_alturaLinha);
    DesenhaTotais(m_lay.rodape);
}

// The filter bar: the filter the rows are under, when there is one.
void TRelatorioGrade::DesenhaFiltro()
{
    if (!m_barra.ImprimirFilterBar || !m_f.ds || !m_f.ds->Filtered() || m_f.ds->Filter().trimmed().isEmpty())
        return;
    if (m_y + m_alturaLinha > m_fimCorpo)
        NovaPagina();
    m_p.setFont(m_lay.fonte);
    m_p.setPen(Qt::black);
    m_p.drawText(QRectF(m_margem, m_y, m_util, m_alturaLinha), Qt::AlignLeft | Qt::AlignVCenter,
                 QStringLiteral("Filtro: ") + m_f.ds->Filter());
    m_y += m_alturaLinha;
}

// Report footnotes, left aligned, after the rows.
void TRelatorioGrade::DesenhaNotas()
{
    if (m_barra.TextoFootNotes.isEmpty())
        return;
    m_p.setFont(m_lay.fonte);
    const QRectF caixa = m_fm->boundingRect(QRectF(0, 0, m_util, 1e6), Qt::TextWordWrap, m_barra.TextoFootNotes);
    if (m_y + 6 + caixa.height() > m_fimCorpo)
        NovaPagina();
    m_p.setPen(Qt::black);
    m_p.drawText(QRectF(m_margem, m_y + 6, m_util, caixa.height() + 2), Qt::AlignLeft | Qt::TextWordWrap,
                 m_barra.TextoFootNotes);
}

// Progress of a large grid's drawing, in a dialog over the window that asked
// for the print (the preview while it is open); true when cancelled.
bool TRelatorioGrade::MostraProgresso(size_t feitas)
{
    if (!m_progresso) {
        QWidget *dono = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : m_barra.window();
        m_progresso = std::make_unique<QProgressDialog>(dono);
        m_progresso->setObjectName(QStringLiteral("dlgProgressoImpressao"));
        m_progresso->setWindowModality(Qt::NonModal);
        m_progresso->setWindowTitle(m_es ? QStringLiteral("Impresión") : QStringLiteral("Impressão"));
        m_progresso->setCancelButtonText(m_es ? QStringLiteral("Cancelar") : QStringLiteral("Cancelar"));
        m_progresso->setMinimumDuration(0);
        m_progresso->setRange(0, int(m_f.linhas.size()));
        m_trabalho = std::make_unique<TTrabalhoCancelavel>(m_progresso.get());
    }
    m_progresso->setLabelText((m_es ? QStringLiteral("Preparando la página %1...")
                                    : QStringLiteral("Preparando a página %1..."))
                                  .arg(m_pagina));
    m_progresso->setValue(int(feitas));
    m_trabalho->Bombeia();
    return m_progresso->wasCanceled();
}

void PreparaImpressora(QPrinter &impressora, const TcxDBGridPanelBrevik &barra)
{
    impressora.setFullPage(true);
    if (impressora.outputFormat() == QPrinter::PdfFormat)
        impressora.setPageSize(QPageSize(QPageSize::A4));
    impressora.setPageOrientation(barra.RelOrientacao == PSPaisagem ? QPageLayout::Landscape
                                                                    : QPageLayout::Portrait);
}

// A title as the name of a file, without its extension: no path separator
// (the month of "Divergências de Custo - 03/2025" would otherwise name a
// folder), none of the characters a Windows share refuses, no control
// character, no trailing dot or blank; with ".pdf" at most the 255 bytes
// Linux allows.
QString NomeArquivoDoTitulo(const QString &titulo)
{
    static const QString kProibidos = QStringLiteral("\\/:*?\"<>|");
    QString nome = titulo;
    for (QChar &c : nome)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || kProibidos.contains(c))
            c = u'-';
    nome = nome.trimmed();
    while (nome.endsWith(u'.') || nome.endsWith(u' '))
        nome.chop(1);
    if (nome.isEmpty())
        nome = QStringLiteral("Relatorio");
    while (nome.toUtf8().size() > 251) {
        nome.chop(1);
        if (!nome.isEmpty() && nome.back().isHighSurrogate())
            nome.chop(1);
    }
    return nome;
}

// The folder of a proposed PDF: the exports' own (the session's export
// folder when it exists, else the executable's), or the home folder when
// that one cannot be written.
QString PastaPDFProposta()
{
    QString exportacao = DirArquivosExportacaoGlobal;
    exportacao.replace(u'\\', u'/');
    for (const QString &pasta : {exportacao, TExportacaoGrid::DiretorioExecutavel()}) {
        const QFileInfo info(pasta);
        if (!pasta.isEmpty() && info.isDir())
            return info.isWritable() ? pasta : QDir::homePath();
    }
    return QDir::homePath();
}

// The print to a PDF file, from the preview's toolbar.
void ImprimePDF(TcxDBGridPanelBrevik &barra, const QPrinter &modelo)
{
    QString arquivo = ui::DialogService().SaveFileName(QStringLiteral("Exportar PDF"), ArquivoPDFProposto(barra),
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

double TLayoutImpressao::LarguraTabela() const
{
    double total = 0;
    for (const Coluna &c : colunas)
        total += c.largura;
    return total;
}

TCabecalhoImpressao CabecalhoImpressao(const TcxDBGridPanelBrevik &barra)
{
    TCabecalhoImpressao c;
    if (barra.Idioma() == 2)
        c.esquerda = QStringList{QStringLiteral("Empresa:  ") + barra.DescEmpresa,
                                 QStringLiteral("Sucursal: ") + barra.DescRevenda};
    else
        c.esquerda = QStringList{QStringLiteral("Empresa: ") + barra.DescEmpresa,
                                 QStringLiteral("Revenda: ") + barra.DescRevenda};
    c.titulo = barra.TituloRelatorio;
    return c;
}

QString ArquivoPDFProposto(const TcxDBGridPanelBrevik &barra)
{
    return NaPasta(PastaPDFProposta(), NomeArquivoDoTitulo(barra.TituloRelatorio) + QStringLiteral(".pdf"));
}

TLayoutImpressao LayoutImpressao(TcxDBGridPanelBrevik &barra, QPrinter &impressora)
{
    TcxDBGridBrevik *grade = barra.cxDBGridBrevik();
    TcxCustomGridView *view = grade ? grade->ActiveView() : nullptr;
    TLayoutImpressao lay;
    if (view && !qobject_cast<TcxGridDBChartView *>(view))
        lay = MontaLayout(barra, MontaFonte(view, true), LarguraUtil(impressora), &impressora);
    lay.cabecalho = CabecalhoImpressao(barra);
    return lay;
}

void TExportacaoGrid::DesenhaRelatorio(TcxDBGridPanelBrevik &barra, QPrinter &impressora)
{
    TRelatorioGrade(barra, impressora).Desenha();
}

void TExportacaoGrid::Imprimir(TcxDBGridPanelBrevik &barra)
{
    if (!barra.cxDBGridBrevik())
        return;
    QPrinter impressora(QPrinter::HighResolution);
    PreparaImpressora(impressora, barra);
    // Qt's print dialog proposes, for a print to a file, the printer's file
    // or else the document's name in the current or home folder, where a
    // title such as "... - 03/2025" names a folder that does not exist. A
    // machine without printers prints to a file: it gets the proposed file.
    // With printers, the printer stays the destination (a file name would
    // take its place) and the document's name carries no separator.
    if (impressora.outputFormat() == QPrinter::PdfFormat) {
        impressora.setOutputFileName(ArquivoPDFProposto(barra));
        impressora.setDocName(barra.TituloRelatorio);
    } else {
        impressora.setDocName(NomeArquivoDoTitulo(barra.TituloRelatorio));
    }
    QPrintPreviewDialog previa(&impressora, barra.window());
    previa.setObjectName(QStringLiteral("dlgVisualizaImpressao"));
    previa.setWindowTitle(barra.Idioma() == 2 ? QStringLiteral("Vista previa de impresión")
                                             : QStringLiteral("Visualização de impressão"));
    QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa, Protegido([&barra](QPrinter *destino) {
        ui::ReportExceptions([&]() { DesenhaRelatorio(barra, *destino); });
    }));
    if (auto *ferramentas = previa.findChild<QToolBar *>()) {
        ferramentas->addSeparator();
        QAction *pdf = ferramentas->addAction(QStringLiteral("Exportar PDF"));
        pdf->setObjectName(QStringLiteral("actExportarPDF"));
        QObject::connect(pdf, &QAction::triggered, &previa, Protegido([&barra, &impressora]() {
            ui::ReportExceptions([&]() { ImprimePDF(barra, impressora); });
        }));
    }
    ui::ShowModal(previa);
}
