/*
 * Writes the active view of a grid bar's grid to a spreadsheet, CSV or HTML file, flattens the
 * master and detail levels into single-line rows, and collapses or expands a view's rows behind a
 * cancellable progress panel. Each Exporta* entry shows a wait cursor and asks NomeArquivo for a
 * name, taken from the grid, the bar, a global export folder or the executable's folder, with a
 * save dialog when the bar's language is 2. It then calls its Gera* method, which builds a source
 * with MontaFonte, writes it with an Escreve* writer, and reports or opens the result. Two
 * process-wide hooks, set through DefineAbreArquivo and DefineDiretorioExecutavel, replace the
 * desktop's opening of files and the executable's folder. While a table view is written, its cell
 * auto-height is forced on and restored afterwards.
 */
#include "components/ExportacaoGrid.h"

#include "components/ExportacaoGridArquivos.h"
#include "components/ExportacaoGridFonte.h"
#include "components/TrabalhoCancelavel.h"
#include "components/cxDBGridBrevik.h"
#include "framework/UVariaveis.h"
#include "platform/data/DBClient.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/CursorEspera.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPersistentModelIndex>
#include <QScopeGuard>
#include <QTreeView>
#include <QUrl>

#include <memory>
#include <vector>

namespace {

using namespace exportacao;

// ---------------------------------------------------------------------------
// Hooks

TExportacaoGrid::TAbreArquivo &AbreArquivoInstalado()
{
    // Empty until DefineAbreArquivo installs a function; while it is empty, AbreArquivo uses the
    // desktop service instead.
    static TExportacaoGrid::TAbreArquivo abre;
    return abre;
}

QString &PastaExecutavelInstalada()
{
    // Empty means DiretorioExecutavel falls back to the application's own folder.
    static QString pasta;
    return pasta;
}

// Opens a written file with the desktop's program for it; when none opens
// it, the user is told where the file is.
void AbreArquivo(const QString &arquivo)
{
    // The installed hook takes the place of the desktop; a false from either one ends in the
    // message below, so the user still learns the path.
    const bool aberto = AbreArquivoInstalado()
                            ? AbreArquivoInstalado()(arquivo)
                            // The desktop's default program for the file; no shell in between.
                            : QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(arquivo).absoluteFilePath()));
    if (!aberto)
        ui::MessageDlg(QStringLiteral("Arquivo [") + arquivo + QStringLiteral("] gerado com sucesso!"),
                       ui::mtInformation, ui::mbOK);
}

// The file an export wrote, opened when the bar asks for it; empty when none
// was written.
QString Entrega(const TcxDBGridPanelBrevik &barra, const QString &nome)
{
    // A writer that produced nothing leaves no file, so nothing is opened and the caller gets an
    // empty name.
    if (!QFileInfo::exists(nome))
        return QString();
    if (barra.AbrirArquivoExportado)
        AbreArquivo(nome);
    return nome;
}

// Every ".xlsx" or ".xls" of the file name (any case) becomes ".csv"; the
// folders keep theirs.
QString TrocaXlsPorCsv(const QString &nome)
{
    // The cut falls just after the last '/', or at 0 when there is none (-1 + 1). For
    // "/tmp/a.XLSX", corte is 5 and only "a.XLSX" is changed, giving "/tmp/a.csv". ".xlsx" is
    // replaced first, because doing ".xls" first would turn ".xlsx" into ".csvx".
    const int corte = int(nome.lastIndexOf(u'/')) + 1;
    const QString arquivo = rtl::ReplaceText(nome.mid(corte), QStringLiteral(".xlsx"), QStringLiteral(".csv"));
    return nome.left(corte) + rtl::ReplaceText(arquivo, QStringLiteral(".xls"), QStringLiteral(".csv"));
}

// A copy of a dataset's structure and rows, read without moving its cursor.
std::unique_ptr<TClientDataSet> CopiaRegistros(TDataSet *origem)
{
    // Values are read by row and column index through ValueAt, so the source's current record and
    // its filters stay as they were.
    auto copia = std::make_unique<TClientDataSet>();
    for (const TField *f : origem->Fields()) {
        TFieldDef &d = copia->FieldDefs().Add(f->FieldName(), f->DataType(), f->Size());
        d.Precision = f->Precision();
    }
    copia->CreateDataSet();
    // The appended rows are kept as plain data, with no change log.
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
    // A declared list such as "EMPRESA; CODIGO;" gives ["EMPRESA", "CODIGO"]; empty and blank
    // entries are dropped.
    const QString declarados = mestre->property("KeyFieldNames").toString();
    QStringList campos;
    for (const QString &c : declarados.split(u';', Qt::SkipEmptyParts))
        if (!c.trimmed().isEmpty())
            campos << c.trimmed();
    // The dataset's pfInKey fields are used only when the view declares no keys.
    if (campos.isEmpty() && mestre->DataSet())
        for (const TField *f : mestre->DataSet()->Fields())
            if (f->ProviderFlags().testFlag(pfInKey))
                campos << f->FieldName();
    return campos;
}

} // namespace

// ---------------------------------------------------------------------------
// Hooks

IExportacaoGrade *ExportacaoGradeEmbutida()
{
    // One exporter for the whole process, built on the first call.
    static TExportacaoGrid e;
    return &e;
}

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
    // Language 2 selects the Spanish names and the save dialog; any other value keeps the
    // Portuguese names and shows no dialog.
    const bool es = barra.Idioma() == 2;
    const QString base = es ? QStringLiteral("ArchivoExportación") : QStringLiteral("ArquivoExportação");
    QString padrao;
    switch (tipo) {
    case TTipoArquivoExportacao::Planilha:
        // Only the plain spreadsheet gets a timestamp in its default name; single-line and HTML
        // exports use the same default name every time.
        padrao = base + u'_' + rtl::FormatDateTime(QStringLiteral("yymmddhhnnssz"), rtl::Now()) +
                 QStringLiteral(".xlsx");
        break;
    case TTipoArquivoExportacao::PlanilhaLinhaUnica:
        padrao = base + QStringLiteral(".xlsx");
        break;
    case TTipoArquivoExportacao::HTML:
        padrao = base + QStringLiteral(".html");
        break;
    }
    const bool html = tipo == TTipoArquivoExportacao::HTML;
    TcxDBGridBrevik *grade = barra.cxDBGridBrevik();
    const QString daGrade = grade ? (html ? grade->ArqHTMLExporta() : grade->ArqExcelExporta()) : QString();
    const QString daBarra = html ? barra.ArqHTMLExporta : barra.ArqExcelExporta;
    // Order of preference: the grid's file name, then the bar's, then the default name in the
    // executable's folder.
    QString nome = !daGrade.isEmpty() ? daGrade : !daBarra.isEmpty() ? daBarra : NaPasta(DiretorioExecutavel(), padrao);
    nome.replace(u'\\', u'/');
    // A global export folder replaces the chosen name with the default name in that folder, for
    // every kind except the single-line spreadsheet.
    if (tipo != TTipoArquivoExportacao::PlanilhaLinhaUnica && !DirArquivosExportacaoGlobal.isEmpty())
        nome = NaPasta(DirArquivosExportacaoGlobal, padrao);
    // A name without an existing folder goes to the executable's folder.
    const qsizetype barraPos = nome.lastIndexOf(u'/');
    // barraPos 0 is a file at the root, so "/" is checked; a bare name with no '/' also goes to
    // the executable's folder.
    if (barraPos < 0 || !QFileInfo(barraPos == 0 ? QStringLiteral("/") : nome.left(barraPos)).isDir())
        nome = NaPasta(DiretorioExecutavel(), padrao);
    if (es) {
        ui::FileRequest pedido;
        pedido.kind = ui::FileDialogKind::SaveFileName;
        pedido.caption = html ? QStringLiteral("Exportación de Archivo HTML") : QStringLiteral("Exportación de Archivo XLS");
        pedido.path = nome;
        pedido.filter = html ? QStringLiteral("Archivo HTML (*.html);;Otros (*)")
                             : QStringLiteral("Archivo XLSX (*.xlsx);;Otros (*)");
        // A cancelled dialog or an empty path keeps the name built above, and the export still
        // goes ahead with it. A name typed without a suffix gets the kind's extension.
        if (ui::DialogService().ExecuteFile(pedido) && !pedido.path.isEmpty()) {
            nome = pedido.path;
            if (QFileInfo(nome).suffix().isEmpty())
                nome += html ? QStringLiteral(".html") : QStringLiteral(".xlsx");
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
    // A table view counts its view rows, a chart view counts the records of its active dataset,
    // and any other view counts 0.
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
    // The wait cursor lasts until the method returns.
    const ui::TCursorEspera espera;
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
    // The view's own auto-height is saved before it is forced on; the guard restores it if writing
    // throws.
    const bool autoAltura = tabela && tabela->CellAutoHeight();
    if (tabela)
        tabela->SetCellAutoHeight(true);
    auto volta = qScopeGuard([&]() {
        if (tabela)
            tabela->SetCellAutoHeight(autoAltura);
    });

    // A table view with more than LimiteLinhasPlanilha rows goes to CSV. Views that are neither
    // tables nor charts always go to CSV, and chart views never do.
    const bool csv = tabela ? LinhasDaVisao(view) > LimiteLinhasPlanilha : !qobject_cast<TcxGridDBChartView *>(view);
    QString nome = arquivo;
    nome.replace(u'\\', u'/');
    if (csv) {
        ui::MessageDlg(QStringLiteral("Quantidade de registros excede o limite de 65.536 para exportação em XLS. "
                                      "O arquivo de exportação será gerado em CSV."),
                       ui::mtWarning, ui::mbOK);
        // After TrocaXlsPorCsv, ChangeFileExt makes sure the name ends in ".csv" even when it had
        // another extension.
        nome = rtl::ChangeFileExt(TrocaXlsPorCsv(nome), QStringLiteral(".csv"));
        GravaCSV(view, nome);
    } else {
        // The file holds the 2007+ workbook format: its name says so, or the
        // spreadsheet program warns at every opening and other readers refuse it.
        nome = rtl::ChangeFileExt(nome, QStringLiteral(".xlsx"));
        GravaPlanilha(view, nome, barra.NomeAbaExcel);
    }
    // The setting is restored here, before any message box or opening of the file, and the guard
    // is dismissed so it is not restored twice.
    volta.dismiss();
    if (tabela)
        tabela->SetCellAutoHeight(autoAltura);

    // A failed write leaves no file, so the result is empty and nothing is shown.
    if (!QFileInfo::exists(nome))
        return QString();
    // A CSV always gets the success message and is never opened, even when AbrirArquivoExportado
    // is set.
    if (csv) {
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
    const ui::TCursorEspera espera;
    const QString nome = NomeArquivo(barra, TTipoArquivoExportacao::PlanilhaLinhaUnica);
    GeraExcelLinhaUnica(barra, nome);
}

namespace {

// Flat structure: every field of every view with data, by name, the first
// occurrence giving type and size.
void MontaEstruturaPlana(const QList<TcxGridDBTableView *> &tabelas, TClientDataSet &plano)
{
    for (TcxGridDBTableView *t : tabelas) {
        // Views without an active dataset are left out. A field name seen in several levels
        // becomes one column, typed by the first view that has it.
        if (!t->DataSet() || !t->DataSet()->Active())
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
}

// The filter of the detail records of the master's current record.
QString FiltroDetalhe(TDataSet &mestre, const QStringList &chaves)
{
    QStringList condicoes;
    for (const QString &chave : chaves) {
        const TField *f = mestre.FieldByName(chave);
        const TFieldType t = f->DataType();
        const bool texto = t == ftString || t == ftFixedChar || t == ftWideString || t == ftFixedWideChar;
        // Text keys are quoted with rtl::QuotedStr and other keys go in as AsString, for example
        // "EMPRESA = 1 AND SERIE = 'A'".
        condicoes << chave + QStringLiteral(" = ") + (texto ? rtl::QuotedStr(f->AsString()) : f->AsString());
    }
    return condicoes.join(QStringLiteral(" AND "));
}

// One flat row per master record and detail record (a master without
// details gives one row of its own), each with the master's fields first.
void PreenchePlano(TClientDataSet &plano, TDataSet &mestre, const std::vector<std::unique_ptr<TClientDataSet>> &detalhes,
                   const QStringList &chaves)
{
    // Only fields that exist in the flat set are copied. A detail field with the same name as a
    // master field overwrites the master's value in that row.
    auto copiaCampos = [&plano](TDataSet *de) {
        for (const TField *f : de->Fields())
            if (TField *destino = plano.FindField(f->FieldName()))
                destino->SetValue(f->Value());
    };
    auto acrescenta = [&](TDataSet *detalhe) {
        plano.Append();
        copiaCampos(&mestre);
        if (detalhe)
            copiaCampos(detalhe);
        plano.Post();
    };
    // Each detail is filtered on its own for each master record, so the rows are not a cross
    // product. A master with two rows in detail A and none in B gives three rows: two with A's
    // fields and one with the master's fields only.
    for (mestre.First(); !mestre.Eof(); mestre.Next()) {
        if (detalhes.empty()) {
            acrescenta(nullptr);
            continue;
        }
        const QString filtro = FiltroDetalhe(mestre, chaves);
        for (const auto &det : detalhes) {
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
}

// A view over the flat rows with every column of the source views.
void MontaColunasPlanas(TcxGridDBTableView *view, const QList<TcxGridDBTableView *> &tabelas)
{
    int n = 0;
    for (TcxGridDBTableView *t : tabelas) {
        for (int i = 0; i < t->ColumnCount(); ++i) {
            TcxGridDBColumn *origem = t->Columns(i);
            // Columns are numbered col1, col2 and so on across all views, so their names stay
            // unique; each finds its data in the flat set by field name.
            TcxGridDBColumn *c = view->CreateColumn(QStringLiteral("col%1").arg(++n));
            c->SetCaption(origem->Caption());
            c->SetFieldName(origem->FieldName());
            c->SetVisible(origem->Visible());
            c->SetWidth(origem->Width());
        }
    }
}

} // namespace

QString TExportacaoGrid::GeraExcelLinhaUnica(TcxDBGridPanelBrevik &barra, const QString &arquivo)
{
    TcxDBGridBrevik *grade = barra.cxDBGridBrevik();
    // A grid with no levels produces nothing.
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
    // Level 0 is the master. If it is not a table view, or has no active data, nothing is written.
    auto *mestre = qobject_cast<TcxGridDBTableView *>(grade->Levels(0)->GridView());
    if (!mestre || !comDados(mestre))
        return QString();

    TClientDataSet plano;
    MontaEstruturaPlana(tabelas, plano);
    const QStringList chaves = CamposChave(mestre);
    // The master and the details are copied so that the filtering below changes only the copies,
    // never the grid's own datasets.
    auto copiaMestre = CopiaRegistros(mestre->DataSet());
    std::vector<std::unique_ptr<TClientDataSet>> detalhes;
    for (TcxGridDBTableView *t : tabelas) {
        if (t == mestre || !comDados(t))
            continue;
        // Keys are needed only when some detail view has data. Without them the export throws
        // before writing, and the guard still restores auto-height.
        if (chaves.isEmpty())
            throw rtl::Exception(QStringLiteral("Campos chave da visão mestre não definidos para a exportação em "
                                                "linha única."));
        detalhes.push_back(CopiaRegistros(t->DataSet()));
    }
    PreenchePlano(plano, *copiaMestre, detalhes, chaves);

    // A grid of one view over the flat rows.
    TcxDBGridBrevik temporaria(nullptr, QStringLiteral("cxGridLinhaUnica"));
    TcxGridDBTableView *view = temporaria.CreateTableView(QStringLiteral("cxGridLinhaUnicaView"));
    temporaria.CreateLevel(QStringLiteral("cxGridLinhaUnicaLevel"), view);
    MontaColunasPlanas(view, tabelas);
    // The flat view gets the auto-height the active view had before it was forced on.
    view->SetCellAutoHeight(autoAltura);
    view->SetDataSet(&plano);

    // The result is always ".xlsx": unlike GeraArquivoExcel, there is no switch to CSV for large
    // row counts.
    const QString nome = rtl::ChangeFileExt(QString(arquivo).replace(u'\\', u'/'), QStringLiteral(".xlsx"));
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
    const ui::TCursorEspera espera;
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
    // The page title is the bar's TituloRelatorio, or the view's name when that is empty.
    EscreveHTML(MontaFonte(view, true), nome, barra.TituloRelatorio.isEmpty() ? view->Name() : barra.TituloRelatorio);
    return Entrega(barra, nome);
}

// ---------------------------------------------------------------------------
// Row by row collapse and expand

namespace {

// Expanded descendants are collapsed deepest first and idx last, so children are closed too rather
// than just hidden under a collapsed parent.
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
    // The two %s are filled by rtl::Format with the step number and n - 1.
    const QString progresso = es ? QStringLiteral("Acción %s de %s") : QStringLiteral("Ação %s de %s");

    // The cancel flag from any earlier run is cleared before this one starts.
    barra.SetCancelado(false);
    QTreeView *arvore = tabela->TreeView();
    QLabel *painel = barra.PanelMensagem();
    arvore->setUpdatesEnabled(false);
    // Screen updates stay off during the work. The guard turns them back on and clears and hides
    // the panel on every exit, including a "no" to the confirmation.
    auto fim = qScopeGuard([&]() {
        arvore->setUpdatesEnabled(true);
        painel->clear();
        painel->hide();
    });

    // The rows of the view data when the work starts.
    std::vector<Linha> linhas;
    // Persistent indexes keep pointing at their rows while expanding and collapsing change the
    // tree.
    QList<QPersistentModelIndex> indices;
    PercorreGrupos(tabela, QModelIndex(), 0, linhas, &indices);
    const int n = int(indices.size());
    // The question is asked only when n - 1 exceeds 50: 52 indexes ask first, 51 go straight on.
    if (n - 1 > 50 && ui::MessageDlg(confirmacao, ui::mtConfirmation, ui::mbYes | ui::mbNo) != ui::mrYes)
        return;

    // The panel's click cancels: only it takes input while the rows change.
    TTrabalhoCancelavel trabalho(painel);
    for (int i = 0; i < n; ++i) {
        // The panel is stretched over the whole bar at each step. Bombeia lets events run, so a
        // click can set Cancelado, which is checked after the step.
        painel->setGeometry(0, 0, barra.width(), barra.height());
        painel->setText(rtl::Format(progresso, {QString::number(i), QString::number(n - 1)}));
        painel->show();
        painel->raise();
        trabalho.Bombeia();
        const QModelIndex idx = indices.at(i);
        // An index whose row has disappeared is no longer valid and is skipped.
        if (idx.isValid()) {
            if (expandir) {
                // A row already expanded is left as it is; expandRecursively opens a closed row
                // together with all its descendants.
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
