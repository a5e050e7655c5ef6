// Print of the bar's grid: the report drawn on a printer (the preview, the
// PDF and a real printer all take it) and the preview with its PDF button.
// The drawing is TRelatorioGrade, one member per step; a large grid shows its
// progress in a dialog whose button cancels the drawing.
#include "components/SlotProtegido.h"
#include "components/ExportacaoGrid.h"

#include "components/ExportacaoGridFonte.h"
#include "components/TrabalhoCancelavel.h"
#include "components/cxDBGridBrevik.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QToolBar>

#include <memory>
#include <numeric>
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
// Rows from which the drawing shows its progress and can be cancelled.
constexpr size_t kLinhasComProgresso = 2000;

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
    void DesenhaRodapeGrupo(const Linha &l);
    void DesenhaGrupo(const Linha &l);
    void DesenhaLinha(const Linha &l);
    void DesenhaRodapeVisao();
    void DesenhaFiltro();
    void DesenhaNotas();
    bool MostraProgresso(size_t feitas);
    void Celula(const QRectF &r, const QString &texto, Qt::Alignment alinha, const QColor &fundo = QColor());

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

    // Body: the view's columns and rows, their widths and fonts.
    Fonte m_f;
    std::vector<double> m_larguras;
    QFont m_fonteCorpo, m_fonteNegrito;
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
            DesenhaRodapeGrupo(l);
        else if (l.registro < 0)
            DesenhaGrupo(l);
        else
            DesenhaLinha(l);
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
    m_margem = 12.7 * kMmParaPontos;
    m_util = papel.width() - 2 * m_margem;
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
    const QStringList esquerda =
        m_es ? QStringList{QStringLiteral("Empresa:  ") + m_barra.DescEmpresa,
                           QStringLiteral("Sucursal: ") + m_barra.DescRevenda}
             : QStringList{QStringLiteral("Empresa: ") + m_barra.DescEmpresa,
                           QStringLiteral("Revenda: ") + m_barra.DescRevenda};
    for (int i = 0; i < esquerda.size(); ++i)
        m_p.drawText(QRectF(x, m_topoCabecalho + i * m_lhCab, m_util / 3, m_lhCab), Qt::AlignLeft | Qt::AlignVCenter,
                     esquerda[i]);
    // Centre: two empty lines, then the title.
    m_p.setFont(m_fonteTitulo);
    m_p.drawText(QRectF(m_margem, m_topoCabecalho + 2 * m_lhCab, m_util, m_lhCab + 2),
                 Qt::AlignHCenter | Qt::AlignVCenter, m_barra.TituloRelatorio);
    m_p.setFont(m_fonteCab);
    m_p.drawText(QRectF(m_margem, m_topoCabecalho, m_util, m_lhCab), Qt::AlignRight | Qt::AlignVCenter,
                 QStringLiteral("Página: ") + QString::number(m_pagina));
    m_p.drawText(QRectF(m_margem, m_topoCabecalho + m_lhCab, m_util, m_lhCab), Qt::AlignRight | Qt::AlignVCenter,
                 (m_es ? QStringLiteral(" Fecha: ") : QStringLiteral("  Data: ")) + m_dataHora);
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

// Column widths: screen pixels to points; the automatic width fills the page;
// a wider grid is narrowed to the page, and with the shrink option the
// letters shrink with it.
void TRelatorioGrade::MedeColunas()
{
    double total = 0;
    for (const Coluna &c : m_f.colunas) {
        m_larguras.push_back(qMax(8, c.largura) * 0.75);
        total += m_larguras.back();
    }
    double fatorFonte = 1.0;
    if (total > 0 && (m_barra.AjustarAPagina || total > m_util)) {
        const double fator = m_util / total;
        if (m_barra.EncolherAPagina && !m_barra.AjustarAPagina && fator < 1.0)
            fatorFonte = fator;
        for (double &w : m_larguras)
            w *= fator;
    }
    m_fonteCorpo = FonteRelatorio(8 * fatorFonte);
    m_fonteNegrito = FonteRelatorio(8 * fatorFonte, true);
    m_fm = std::make_unique<QFontMetricsF>(m_fonteCorpo);
    m_alturaLinha = m_fm->lineSpacing() + 4;
    m_y = m_inicioCorpo;
    // Footer cells (group footers and the view's footer) in the footer colour.
    const TcxStyle *s = m_tabela ? m_tabela->StyleFooter() : nullptr;
    m_corRodape = s && s->Color() != cx::clDefault ? cx::ParaQColor(s->Color()) : QColor(0xd4, 0xd0, 0xc8);
}

// One bordered cell with its text on one line, cut with an ellipsis.
void TRelatorioGrade::Celula(const QRectF &r, const QString &texto, Qt::Alignment alinha, const QColor &fundo)
{
    if (fundo.isValid())
        m_p.fillRect(r, fundo);
    m_p.setPen(m_linhaGrade);
    m_p.drawRect(r);
    m_p.setPen(Qt::black);
    m_p.drawText(r.adjusted(2, 0, -2, 0), alinha | Qt::AlignVCenter,
                 m_fm->elidedText(texto, Qt::ElideRight, qMax(0.0, r.width() - 4)));
}

void TRelatorioGrade::DesenhaTitulos()
{
    if (!m_barra.ImprimirHeaders)
        return;
    m_p.setFont(m_fonteNegrito);
    double x = m_margem;
    for (size_t c = 0; c < m_f.colunas.size(); ++c) {
        Celula(QRectF(x, m_y, m_larguras[c], m_alturaLinha), m_f.colunas[c].titulo, Qt::AlignLeft,
               QColor(0xd4, 0xd0, 0xc8));
        x += m_larguras[c];
    }
    m_y += m_alturaLinha;
}

// The view's caption: the level's caption when one was given.
void TRelatorioGrade::DesenhaLegendaNivel()
{
    if (!m_barra.ImprimirCaption || !m_grade)
        return;
    TcxGridLevel *nivel = m_grade->LevelOf(m_view);
    if (!nivel || nivel->Caption() == nivel->objectName())
        return;
    m_p.setFont(m_fonteNegrito);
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

// A new page when `altura` more does not fit under the rows of this page.
void TRelatorioGrade::CabeAte(double altura)
{
    if (m_y + altura > m_fimCorpo && m_linhaNaPagina)
        NovaPagina();
}

void TRelatorioGrade::DesenhaTotais(const QStringList &textos)
{
    m_p.setFont(m_fonteCorpo);
    double x = m_margem;
    for (size_t c = 0; c < m_f.colunas.size(); ++c) {
        const Qt::Alignment alinha = m_f.colunas[c].tipo == TipoCelula::Numero ? Qt::AlignRight : Qt::AlignLeft;
        Celula(QRectF(x, m_y, m_larguras[c], m_alturaLinha), textos.value(int(c)).replace(u'\n', QStringLiteral("  ")),
               alinha, m_corRodape);
        x += m_larguras[c];
    }
    m_y += m_alturaLinha;
    m_linhaNaPagina = true;
}

void TRelatorioGrade::DesenhaRodapeGrupo(const Linha &l)
{
    if (!m_barra.ImprimirGroupFooters)
        return;
    CabeAte(m_alturaLinha);
    QStringList textos;
    for (size_t c = 0; c < m_f.colunas.size(); ++c)
        textos << m_f.Texto(l, c);
    DesenhaTotais(textos);
}

void TRelatorioGrade::DesenhaGrupo(const Linha &l)
{
    if (m_barra.ImprimirUmGrupoPorPagina && l.nivel == 0 && m_linhaNaPagina)
        NovaPagina();
    CabeAte(m_alturaLinha);
    const QRectF r(m_margem, m_y, std::accumulate(m_larguras.begin(), m_larguras.end(), 0.0), m_alturaLinha);
    m_p.fillRect(r, QColor(0xe8, 0xe8, 0xe8));
    m_p.setPen(m_linhaGrade);
    m_p.drawRect(r);
    m_p.setPen(Qt::black);
    m_p.setFont(m_fonteNegrito);
    m_p.drawText(r.adjusted(2 + 8 * l.nivel, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, l.grupo);
    m_y += m_alturaLinha;
    m_linhaNaPagina = true;
}

// A record row; with automatic height its texts wrap and the row grows.
void TRelatorioGrade::DesenhaLinha(const Linha &l)
{
    const bool autoAltura = m_tabela && m_tabela->CellAutoHeight();
    QStringList textos;
    double h = m_alturaLinha;
    for (size_t c = 0; c < m_f.colunas.size(); ++c) {
        textos << m_f.Texto(l, c);
        if (autoAltura && !textos.back().isEmpty()) {
            const QRectF caixa = m_fm->boundingRect(QRectF(0, 0, qMax(1.0, m_larguras[c] - 4), 1e6),
                                                    Qt::TextWordWrap, textos.back());
            h = qMax(h, caixa.height() + 4);
        }
    }
    CabeAte(h);
    m_p.setFont(m_fonteCorpo);
    double x = m_margem;
    for (size_t c = 0; c < m_f.colunas.size(); ++c) {
        const QRectF r(x, m_y, m_larguras[c], h);
        const Qt::Alignment alinha = m_f.colunas[c].tipo == TipoCelula::Numero ? Qt::AlignRight : Qt::AlignLeft;
        if (autoAltura) {
            m_p.setPen(m_linhaGrade);
            m_p.drawRect(r);
            m_p.setPen(Qt::black);
            m_p.drawText(r.adjusted(2, 0, -2, 0), int(alinha | Qt::AlignVCenter) | Qt::TextWordWrap, textos[int(c)]);
        } else {
            Celula(r, textos[int(c)], alinha);
        }
        x += m_larguras[c];
    }
    m_y += h;
    m_linhaNaPagina = true;
}

// The view's footer once, after the last row (not repeated on every page).
void TRelatorioGrade::DesenhaRodapeVisao()
{
    if (!m_barra.ImprimirFooters || m_f.rodape.isEmpty())
        return;
    CabeAte(m_alturaLinha);
    DesenhaTotais(m_f.rodape);
}

// The filter bar: the filter the rows are under, when there is one.
void TRelatorioGrade::DesenhaFiltro()
{
    if (!m_barra.ImprimirFilterBar || !m_f.ds || !m_f.ds->Filtered() || m_f.ds->Filter().trimmed().isEmpty())
        return;
    if (m_y + m_alturaLinha > m_fimCorpo)
        NovaPagina();
    m_p.setFont(m_fonteCorpo);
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
    m_p.setFont(m_fonteCorpo);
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

// The print to a PDF file, from the preview's toolbar.
void ImprimePDF(TcxDBGridPanelBrevik &barra, const QPrinter &modelo)
{
    QString arquivo = ui::DialogService().SaveFileName(
        QStringLiteral("Exportar PDF"),
        NaPasta(TExportacaoGrid::DiretorioExecutavel(), QStringLiteral("Relatorio.pdf")),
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
    impressora.setDocName(barra.TituloRelatorio);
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
