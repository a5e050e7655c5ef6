/*
 * Extends the data grid with a selection column, zebra rows, sorting by title clicks and a
 * per-user column layout. The SEL field is toggled by a click or set for every record at once, and
 * is painted as one of two images. A title click on any column but SEL turns sorting on; each
 * later mouse-up on a title sorts by that column and moves the "[*]" mark to it. The layout
 * (caption, width, position and frozen state of each column) lives in GER_USUARIO_GRID, keyed by
 * user, form and grid name. It is read at the first painting and rewritten at every mouse-up;
 * Shift+R deletes it and Shift+E exports the records to a semicolon-separated text file.
 */
#include "components/DBGridBrevik.h"

#include "components/BuscaDirExp.h"
#include "components/cxGridDataSetAcesso.h"
#include "framework/BrevikUtilsLog.h"
#include "framework/UVariaveis.h"
#include "platform/data/DBClient.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/CursorEspera.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <algorithm>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSqlField>
#include <QSqlRecord>

namespace {

// Appended to the caption of the sorted column; it is stripped from every caption before a new
// sort and before a caption is saved.
const QString kMarcaOrdem = QStringLiteral("[*]");
// Field name of the selection column, compared in upper case.
const QString kCampoSelecao = QStringLiteral("SEL");
// TITULO_CAMPO as db/schema declares it, for a connection whose driver does
// not tell the column's size.
constexpr int kTamanhoTituloPadrao = 60;

// A text of the export file: the separator is dropped and a line break would
// split the row, so each one becomes a blank.
QString TextoExportacao(QString texto)
{
    const auto especial = [](QChar c) {
        return c == QLatin1Char(';') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    // A text without a separator or line break comes back untouched.
    if (std::none_of(texto.cbegin(), texto.cend(), especial))
        return texto;
    texto.remove(QLatin1Char(';'));
    // The pair is replaced first, so "a\r\nb" becomes "a b" with one blank, not two.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    texto.replace(QLatin1Char('\r'), QLatin1Char(' '));
    texto.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return texto;
}

} // namespace

TDBGridBrevik::TDBGridBrevik(QWidget *owner)
    : TDBGrid(owner),
      fTecnologia(TecnologiaGlobal),
      sdsAAux(new TSQLDataSet(this)),
      fcdsDBGridBrevik(new TClientDataSet(this))
{
    sdsAAux->setObjectName(QStringLiteral("sdsAAux"));
    sdsAAux->SetGetMetadata(false);
    // Titles typed by the user may hold ":"; the statements carry no parameters.
    sdsAAux->SetParamCheck(false);
    fcdsDBGridBrevik->setObjectName(QStringLiteral("fcdsDBGridBrevik"));
    fcdsDBGridBrevik->SetProviderName(QStringLiteral("dspDBGridBrevik"));
    fRemoteServer = RemoteServerGlobal;
    fConexaoServerClient = ConexaoServerClientGlobal;
}

TDBGridBrevik::~TDBGridBrevik() = default;

// The cached title size belongs to the old connection; zero makes TamanhoTitulo ask the new one.
void TDBGridBrevik::SetSQLConnection(TSQLConnection *c)
{
    fSQLConnection = c;
    sdsAAux->SetSQLConnection(c);
    m_tamanhoTitulo = 0;
}

QString TDBGridBrevik::Msg(const char *pt, const char *es) const
{
    // Spanish text when fIdioma is 2; Portuguese for any other value.
    return QString::fromUtf8(fIdioma == 2 ? es : pt);
}

bool TDBGridBrevik::ColunaSelecao(const TColumn *Column) const
{
    // The column counts as the selection column only with selection mode on, an image list to draw
    // with, and a field named SEL in any case.
    return fGridSelecao && fImageListSelecao && Column && Column->FieldName().toUpper() == kCampoSelecao;
}

bool TDBGridBrevik::CaminhoRemoto() const
{
    // Exact, case-sensitive match.
    return fTecnologia == QLatin1String("DATASNAP");
}

QString TDBGridBrevik::NomeFormDono() const
{
    // An explicit form name wins; otherwise the window's object name is the NOME_UNIT key of the
    // saved layout, and a grid that is itself a window has none.
    if (!fNomeFormPai.isEmpty())
        return fNomeFormPai;
    // The form the grid stands on is the window its widget tree ends in, even
    // when that form is owned by another one.
    const QWidget *form = window();
    return form == this ? QString() : form->objectName();
}

// ---------------------------------------------------------------------------
// Selection column

void TDBGridBrevik::MarcarTodos()
{
    MarcaTodos(true);
}

void TDBGridBrevik::DesMarcarTodos()
{
    MarcaTodos(false);
}

void TDBGridBrevik::MarcaTodos(bool valor)
{
    TDataSet *ds = DataSet();
    // Nothing happens with selection mode off, or when the dataset is inactive or empty.
    if (!fGridSelecao || !cxdados::Ativo(ds) || ds->IsEmpty())
        return;
    const int recNo = ds->RecNo();
    // Detached, the grid does not repaint at every record; whatever happens,
    // it gets its source back.
    DataSourceAux = DataSource();
    SetDataSource(nullptr);
    const auto religa = qScopeGuard([&]() {
        SetDataSource(DataSourceAux);
        DataSourceAux = nullptr;
    });
    // Guards run in reverse order: a failed Post first cancels the open edit, then the grid gets
    // its source back. On failure, the record position is not restored.
    const auto volta = qScopeGuard([&]() {
        if (ds->State() == dsEdit)
            ds->Cancel();
    });
    ds->First();
    while (!ds->Eof()) {
        ds->Edit();
        ds->FieldByName(kCampoSelecao)->SetAsBoolean(valor);
        ds->Post();
        ds->Next();
    }
    ds->SetRecNo(recNo);
}

void TDBGridBrevik::CellClick(TColumn *Column)
{
    TDataSet *ds = DataSet();
    if (ColunaSelecao(Column) && cxdados::Ativo(ds) && !ds->IsEmpty()) {
        ds->Edit();
        TField *sel = ds->FieldByName(kCampoSelecao);
        // Toggles SEL on the current record only; the base click handling still runs afterwards.
        sel->SetAsBoolean(!sel->AsBoolean());
        ds->Post();
    }
    TDBGrid::CellClick(Column);
}

// ---------------------------------------------------------------------------
// Painting

void TDBGridBrevik::DrawColumnCell(const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State)
{
    // FixedCols counts one column beyond the frozen data columns (RestauraColunas sets fixas + 1),
    // so the frozen columns here get only the default drawing.
    if (DataCol < FixedCols() - 1) {
        DefaultDrawColumnCell(Rect, DataCol, Column, State);
        return;
    }
    TDataSet *ds = DataSet();
    if (fZebrar && qobject_cast<TCustomClientDataSet *>(ds) && RecNoPintado() % 2 == 0 && !(State & gdSelected)) {
        // The colour constant holds red in its lowest byte, green in the next and blue in the
        // third.
        Canvas().BrushColor = QColor(kCorZebra & 0xFF, (kCorZebra >> 8) & 0xFF, (kCorZebra >> 16) & 0xFF);
        DefaultDrawColumnCell(Rect, DataCol, Column, State);
    }
    if (ColunaSelecao(Column)) {
        if (State & gdSelected)
            Canvas().BrushColor = Qt::white;
        Canvas().FillRect(Rect);
        Column->Title().SetCaption(QString());
        if (cxdados::Ativo(ds) && !ds->IsEmpty()) {
            // RecNoPintado is one-based, so the value is read at one position less; image 1 means
            // marked and 0 unmarked.
            const bool marcado = cxdados::Valor(ds, RecNoPintado() - 1, Column->FieldName()).toBool();
            fImageListSelecao->Draw(*Canvas().Painter, Rect.left() + 10, Rect.top() + 1, marcado ? 1 : 0);
        }
    }
    TDBGrid::DrawColumnCell(Rect, DataCol, Column, State);
}

void TDBGridBrevik::DrawCell(int ACol, int ARow, const QRect &ARect, TGridDrawState AState)
{
    TDBGrid::DrawCell(ACol, ARow, ARect, AState);
    // Grid column 0 has no entry in Columns, so the title of frozen column ACol is Columns()[ACol
    // - 1], redrawn after the base drawing.
    if (ARow == 0 && ACol >= 1 && ACol < FixedCols() && ACol <= Columns().Count()) {
        Canvas().FillRect(ARect);
        EscreveTitulo(ARect, Columns()[ACol - 1]);
    }
}

void TDBGridBrevik::EscreveTitulo(const QRect &Rect, TColumn *Column)
{
    // The text is inset two pixels unless the title's alignment says otherwise.
    int x = Rect.left() + 2;
    switch (Column->Title().Alignment()) {
    case taRightJustify: x = Rect.left(); break;
    case taCenter: x = Rect.left() + Rect.width() / 2; break;
    default: break;
    }
    Canvas().TextOut(x, Rect.top() + 2, Column->Title().Caption());
}

// The saved layout is applied at the first painting. It is read before any
// cell is drawn, because it moves and resizes the columns being painted. The
// layout counts as applied once read, even when the read failed: the failure
// is reported once, after the painting, instead of at every repaint.
void TDBGridBrevik::AntesDePintar()
{
    if (!fGravarEstado || estado_gravado)
        return;
    if (NomeFormDono().isEmpty())
        return;  // not on a form yet: read at a later painting
    try {
        LeEstado();
    } catch (const std::exception &e) {
        estado_gravado = true;
        const QString texto = MensagemExcecao(e);
        // The message text is copied into the lambda because the exception ends with the catch
        // block; the queued call reports it after the paint.
        QMetaObject::invokeMethod(
            this, [texto]() { ui::ReportExceptions([&]() { throw rtl::Exception(texto); }); },
            Qt::QueuedConnection);
    }
}

// ---------------------------------------------------------------------------
// Sorting, freezing, titles

void TDBGridBrevik::TitleClick(TColumn *Column)
{
    // Only turns sorting on; the sort itself happens in MouseUp once the click ends.
    if (Column && Column->FieldName() != kCampoSelecao)
        bPvOrdenacaoAtiva = true;
    TDBGrid::TitleClick(Column);
}

void TDBGridBrevik::OrdenaColuna(TColumn *Column)
{
    TDataSet *ds = DataSet();
    auto *cds = qobject_cast<TCustomClientDataSet *>(ds);
    TField *campo = Column && cds ? cds->FindField(Column->FieldName()) : nullptr;
    if (!campo || campo->Calculated())
        return;  // nothing is sorted, so the mark stays where the order is
    // A leading field that names no field of the dataset (a list of fields)
    // would make a key the dataset refuses: the clicked column sorts alone.
    const QString fixa = fCamposOrdenacaoFixa.trimmed();
    // With fCamposOrdenacaoFixa set to FILIAL and the NOME column clicked, the key is
    // "FILIAL;NOME_ORD" when NOME_ORD exists, "FILIAL;_ORDEMLINHA;NOME" when _ORDEMLINHA exists,
    // and "FILIAL;NOME" otherwise.
    const QString prefixo = !fixa.isEmpty() && cds->FindField(fixa) ? fixa + QLatin1Char(';') : QString();
    for (int i = 0; i < Columns().Count(); ++i) {
        QString titulo = Columns()[i]->Title().Caption();
        const int p = titulo.indexOf(kMarcaOrdem);
        // Only the first mark in a caption is removed; clicking the same column again gives the
        // same key, and its mark comes back once.
        if (p >= 0)
            Columns()[i]->Title().SetCaption(titulo.remove(p, kMarcaOrdem.size()));
    }
    const QString nome = Column->FieldName();
    QString chave;
    if (cds->FindField(nome + QStringLiteral("_ORD")))
        chave = prefixo + nome + QStringLiteral("_ORD");
    else if (cds->FindField(QStringLiteral("_ORDEMLINHA")))
        chave = prefixo + QStringLiteral("_ORDEMLINHA;") + nome;
    else
        chave = prefixo + nome;
    cds->SetIndexFieldNames(chave);
    Column->Title().SetCaption(Column->Title().Caption() + kMarcaOrdem);
}

void TDBGridBrevik::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    const TGridCoord celula = MouseCoord(X, Y);
    const bool colunaDados = celula.X >= 1 && celula.X <= Columns().Count();
    if (Button == Qt::RightButton) {
        if (celula.Y == 0 && celula.X >= 0) {
            if (Shift & Qt::ControlModifier) {
                // Ctrl+right-click on title column X freezes the data columns up to and including
                // it; on column 0 the value becomes 1 and nothing stays frozen.
                SetFixedCols(celula.X + 1);
                viewport()->update();
            } else if (colunaDados) {
                TColumn *coluna = Columns()[celula.X - 1];
                QString titulo = coluna->Title().Caption();
                // The caption changes only when the user confirms the query.
                if (ui::InputQuery(Msg("Rótulo da Coluna", "Rótulo de la Columna"),
                                   Msg("Informe o Rótulo da Coluna", "Informe el Rótulo de la Columna"), titulo))
                    coluna->Title().SetCaption(titulo);
            }
        }
    } else {
        const int fixas = FixedCols();
        TDBGrid::MouseUp(Button, Shift, X, Y);
        // The frozen count is put back, so the base handling of the click cannot change it.
        SetFixedCols(fixas);
    }
    // Right clicks on a title sort too, once sorting is on.
    if (fOrdenar && bPvOrdenacaoAtiva && celula.Y == 0 && colunaDados)
        OrdenaColuna(Columns()[celula.X - 1]);
    // Every mouse-up saves, which also records widths and moves ended by the drag.
    if (fGravarEstado)
        GravaEstado();
}

void TDBGridBrevik::ColWidthsChanged()
{
    // The new widths are saved at the mouse-up that ends the drag.
    TDBGrid::ColWidthsChanged();
}

void TDBGridBrevik::ColumnMoved(int FromIndex, int ToIndex)
{
    // The new order is saved at the mouse-up that ends the drag.
    TDBGrid::ColumnMoved(FromIndex, ToIndex);
}

void TDBGridBrevik::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    if (Key == Qt::Key_Shift)
        fTeclaShiftPressionada = true;
    // The Shift flag is kept from the Shift key itself, because the modifiers passed along may not
    // show it.
    if (fTeclaShiftPressionada || (Shift & Qt::ShiftModifier)) {
        if (Key == Qt::Key_R) {
            // Zeroing the key keeps the base grid from handling it.
            Key = 0;
            ExcluiEstado();
        } else if (Key == Qt::Key_E) {
            Key = 0;
            ExportToTxt();
        }
    }
    if (Key != 0)
        TDBGrid::KeyDown(Key, Shift);
}

void TDBGridBrevik::KeyUp(int &Key, Qt::KeyboardModifiers Shift)
{
    if (Key == Qt::Key_Shift)
        fTeclaShiftPressionada = false;
    TDBGrid::KeyUp(Key, Shift);
}

// ---------------------------------------------------------------------------
// Saved layout

void TDBGridBrevik::LeEstado()
{
    if (!fGravarEstado)
        return;
    estado_gravado = true;
    RestauraColunas();
}

void TDBGridBrevik::RestauraColunas()
{
    // The remote read through "dspDBGridBrevik" needs a remote server, which
    // this program does not have.
    if ((CaminhoRemoto() && fRemoteServer) || !fSQLConnection)
        return;
    const QString nomeGrid = objectName().toUpper();
    sdsAAux->Close();
    sdsAAux->SetCommandText(QStringLiteral("SELECT * FROM GER_USUARIO_GRID WHERE USUARIO = ") +
                            QString::number(Usuario) + QStringLiteral(" AND NOME_UNIT = ") +
                            rtl::QuotedStr(NomeFormDono().toUpper()) + QStringLiteral(" AND NOME_GRID = ") +
                            rtl::QuotedStr(nomeGrid));
    sdsAAux->Open();
    const auto fecha = qScopeGuard([this]() { sdsAAux->Close(); });
    // In GRIDDEMANDA, fields whose names contain DEMANDA_ keep their own titles.
    const bool gradeDemanda = nomeGrid == QLatin1String("GRIDDEMANDA");
    int fixas = 0;
    for (sdsAAux->First(); !sdsAAux->Eof(); sdsAAux->Next()) {
        const QString campo = sdsAAux->FieldByName(QStringLiteral("NOME_CAMPO"))->AsString().toUpper();
        for (int i = 0; i < Columns().Count(); ++i) {
            TColumn *coluna = Columns()[i];
            if (coluna->FieldName().toUpper() != campo)
                continue;
            const QString titulo = sdsAAux->FieldByName(QStringLiteral("TITULO_CAMPO"))->AsString();
            // A blank saved title leaves the current caption.
            if (!rtl::Trim(titulo).isEmpty() && !(gradeDemanda && campo.contains(QLatin1String("DEMANDA_"))))
                coluna->Title().SetCaption(titulo);
            coluna->SetWidth(sdsAAux->FieldByName(QStringLiteral("LARGURA"))->AsInteger());
            // A position past the last column (a layout saved when the grid
            // had more columns) leaves the column where it is.
            const int posicao = sdsAAux->FieldByName(QStringLiteral("POSICAO"))->AsInteger();
            if (posicao >= 0 && posicao < Columns().Count())
                coluna->SetIndex(posicao);
            break;
        }
        // Counted for every row, even one whose field matches no column; two rows with S give
        // SetFixedCols(3).
        if (rtl::Trim(sdsAAux->FieldByName(QStringLiteral("FIXO"))->AsString()) == QLatin1String("S"))
            ++fixas;
    }
    // SetFixedCols keeps at least one column scrolling, however many rows
    // say FIXO.
    if (fixas > 0)
        SetFixedCols(fixas + 1);
}

void TDBGridBrevik::GravaEstado()
{
    if (!fGravarEstado)
        return;
    // Every mouse-up saves: a failed save is written to the text log rather
    // than shown at each click; the previous layout stays whole.
    try {
        SalvaColunas();
    } catch (const std::exception &e) {
        GravaLog(PastaLog() + QStringLiteral("/logeis.txt"),
                 QStringLiteral("DBGridBrevik ") + objectName() + QStringLiteral(": "), MensagemExcecao(e));
    }
}

void TDBGridBrevik::ExecutaComando(const QString &sql)
{
    // Closed first so the shared dataset can take a new statement after a read.
    sdsAAux->Close();
    sdsAAux->SetCommandText(sql);
    sdsAAux->ExecSQL();
}

void TDBGridBrevik::ExcluiEstado()
{
    if (CaminhoRemoto() || !fSQLConnection)
        return;  // the remote delete goes through the DataSnap client (not built)
    // Removes every row of this user, form and grid; SalvaColunas rewrites them inside its
    // transaction, while Shift+R calls it alone.
    ExecutaComando(QStringLiteral("DELETE FROM GER_USUARIO_GRID WHERE USUARIO = ") + QString::number(Usuario) +
                   QStringLiteral(" AND NOME_UNIT = ") + rtl::QuotedStr(NomeFormDono().toUpper()) +
                   QStringLiteral(" AND NOME_GRID = ") + rtl::QuotedStr(objectName().toUpper()));
}

int TDBGridBrevik::TamanhoTitulo()
{
    if (m_tamanhoTitulo <= 0) {
        const QSqlRecord r = fSQLConnection->Database().record(QStringLiteral("GER_USUARIO_GRID"));
        const int n = r.field(QStringLiteral("TITULO_CAMPO")).length();
        // The driver's column size is used when it knows one; zero or less falls back to the
        // declared size.
        m_tamanhoTitulo = n > 0 ? n : kTamanhoTituloPadrao;
    }
    return m_tamanhoTitulo;
}

QString TDBGridBrevik::ComandoInsere(int i, const QString &nomeForm) const
{
    const TColumn *coluna = Columns()[i];
    QString titulo = coluna->Title().Caption();
    titulo.remove(kMarcaOrdem);
    // SalvaColunas sets m_tamanhoTitulo beforehand; left(0) would save every title empty.
    titulo = titulo.left(m_tamanhoTitulo);
    // With FixedCols at 3, the columns at positions 0 and 1 are saved as frozen.
    const QString fixo = i < FixedCols() - 1 ? QStringLiteral("S") : QStringLiteral("N");
    return QStringLiteral("INSERT INTO GER_USUARIO_GRID  (USUARIO, NOME_UNIT, NOME_GRID,   NOME_CAMPO, POSICAO, "
                          "LARGURA, FIXO, TITULO_CAMPO)  VALUES (") +
           QString::number(Usuario) + QStringLiteral(", ") + rtl::QuotedStr(nomeForm.toUpper()) +
           QStringLiteral(", ") + rtl::QuotedStr(objectName().toUpper()) + QStringLiteral(", ") +
           rtl::QuotedStr(coluna->FieldName().toUpper()) + QStringLiteral(", ") + QString::number(i) +
           QStringLiteral(", ") + QString::number(coluna->Width()) + QStringLiteral(", ") + rtl::QuotedStr(fixo) +
           QStringLiteral(", ") + rtl::QuotedStr(titulo) + QStringLiteral(")");
}

void TDBGridBrevik::SalvaColunas()
{
    const QString nomeForm = NomeFormDono();
    if (rtl::Trim(nomeForm).isEmpty() || CaminhoRemoto() || !fSQLConnection)
        return;
    // Inside someone else's transaction the grid may neither commit nor roll
    // back: the layout waits for the next mouse-up.
    if (fSQLConnection->InTransaction())
        return;
    // Must come before the inserts: ComandoInsere only reads the cached size.
    TamanhoTitulo();
    TDBXTransaction *transacao = fSQLConnection->BeginTransaction(ReadCommitted);
    try {
        ExcluiEstado();
        for (int i = 0; i < Columns().Count(); ++i)
            ExecutaComando(ComandoInsere(i, nomeForm));
        fSQLConnection->CommitFreeAndNil(transacao);
    } catch (...) {
        // The error is rethrown after the rollback so GravaEstado can log it.
        if (transacao && fSQLConnection->InTransaction())
            fSQLConnection->RollbackFreeAndNil(transacao);
        throw;
    }
}

// ---------------------------------------------------------------------------
// Text export

void TDBGridBrevik::ExportToTxt()
{
    TDataSet *ds = DataSet();
    // There is nothing to export from an inactive or empty dataset.
    if (!cxdados::Ativo(ds) || ds->IsEmpty())
        return;
    ui::TCursorEspera espera;
    TBuscaDirExp dialogo(this);
    dialogo.resize(dialogo.width(), 150);
    dialogo.bPbForcarCSV = true;
    dialogo.iPbIdioma = fIdioma;
    int resultado;
    {
        // The wait cursor stays for the whole export, but the dialog and each message show the
        // normal one.
        ui::TCursorNormal normal;
        resultado = ui::ShowModal(dialogo);
    }
    if (resultado != ui::mrOk)
        return;
    const QString arquivo = dialogo.edtArquivo->text();
    if (arquivo.isEmpty()) {
        ui::TCursorNormal normal;
        ui::MessageDlg(Msg("Campo requerido não informado: [Diretorio/Nome do arquivo de exportação]",
                           "Campo necesario no informado: [Directorio/Nombre del archivo de exportación]"),
                       ui::mtWarning, ui::mbOK);
        return;
    }
    const bool visivel = isVisible();
    try {
        // The grid is hidden while the file is written and shown again on both the failure and the
        // success path.
        if (visivel)
            hide();
        EscreveArquivo(arquivo);
    } catch (const std::exception &e) {
        GravaLog(PastaLog() + QStringLiteral("/logeis.txt"), QStringLiteral("DBGridBrevik ExportToTxt: "),
                 MensagemExcecao(e));
        if (visivel)
            show();
        ui::TCursorNormal normal;
        ui::MessageDlg(Msg("Não foi possível gerar o arquivo de exportação!",
                           "¡No fue posible generar el archivo de exportación!"),
                       ui::mtError, ui::mbOK);
        return;
    }
    if (visivel)
        show();
    ui::TCursorNormal normal;
    ui::MessageDlg(fIdioma == 2 ? QStringLiteral("Archivo Texto [") + arquivo + QStringLiteral("] generado.")
                                : QStringLiteral("Arquivo Texto [") + arquivo + QStringLiteral("] gerado."),
                   ui::mtInformation, ui::mbOK);
}

// The records are read by position, so the dataset's cursor (and the record
// the user is on) never moves.
void TDBGridBrevik::EscreveArquivo(const QString &arquivo)
{
    TDataSet *ds = DataSet();
    QFile f(arquivo);
    // Truncate makes a new export replace an existing file instead of appending to it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw rtl::Exception(QStringLiteral("[Erro 2001] Não foi possível abrir o arquivo [%1].").arg(arquivo));
    const QString fimLinha = QStringLiteral("\r\n");
    QStringList titulos;
    for (int i = 0; i < Columns().Count(); ++i)
        titulos << TextoExportacao(Columns()[i]->Title().Caption());
    // Each column's field, looked up once.
    struct Saida
    {
        const TField *campo;
        int indice;
        bool selecao;
    };
    QVector<Saida> saidas;
    for (int i = 0; i < Columns().Count(); ++i) {
        const TColumn *coluna = Columns()[i];
        const TField *campo = coluna->FieldName().trimmed().isEmpty() ? nullptr : ds->FindField(coluna->FieldName());
        // A column with a blank field name, or naming no field, exports empty values on every row.
        saidas.push_back({campo, campo ? campo->Index() : -1, ColunaSelecao(coluna)});
    }
    QByteArray bloco = TextoWindows1252(titulos.join(QLatin1Char(';')) + fimLinha);
    QStringList valores;
    for (int r = 0; r < ds->RecordCount(); ++r) {
        valores.clear();
        for (const Saida &s : saidas) {
            const TField *campo = s.campo;
            const QVariant valor = campo ? ds->ValueAt(r, s.indice) : QVariant();
            if (!campo || valor.isNull()) {
                valores << QString();
            } else if (s.selecao) {
                // The selection column exports X for a marked record and nothing otherwise.
                valores << (valor.toBool() ? QStringLiteral("X") : QString());
            } else {
                QString texto;
                try {
                    texto = campo->ValueToString(valor);
                } catch (const std::exception &) {
                    // A value the field cannot format falls back to the variant's own text.
                    texto = valor.toString();
                }
                valores << TextoExportacao(texto);
            }
        }
        bloco += TextoWindows1252(valores.join(QLatin1Char(';')) + fimLinha);
        // The text is written in blocks of just over 65536 bytes, so a large grid is never held
        // whole in memory.
        if (bloco.size() > (1 << 16)) {
            if (f.write(bloco) != bloco.size())
                throw rtl::Exception(f.errorString());
            bloco.clear();
        }
    }
    // The last block and the flush are checked too; a short write throws with the file's error
    // text.
    if (f.write(bloco) != bloco.size() || !f.flush())
        throw rtl::Exception(f.errorString());
}
