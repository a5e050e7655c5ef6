/*
 * A selection dialog that lists the records of the in-memory dataset cdsConsRegistro in a grid
 * with an always-visible find panel. It serves to pick one record or, with SelecaoMultipla, to
 * tick several in the Sel check column. The caller defines fields with CriaCampos and grid columns
 * with CriaCamposGrid, creates the dataset with CriaDataSet or CriaIndice, fills it, and may tick
 * stored keys with SelecionaRegistros; FormShow then shows or hides the selection controls.
 * VerificaColunaInativo rewrites a lookup statement with the inactive filter when the current menu
 * is a maintenance screen, probing through sdsBuscaInativo. FinalizaSelecao closes the dataset and
 * clears the lists for the next use.
 */
#include "components/FindRegistro.h"

#include "components/FiltroInativo.h"
#include "components/SlotProtegido.h"
#include "framework/BrevikUtilsCadeias.h"
#include "framework/UVariaveis.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

const QString kCampoSel = QStringLiteral("Sel");

// A part of a key as written in a selection list: a part between single
// quotes is a quoted literal ('D''ÁVILA' reads D'ÁVILA); any other part loses
// its quotes.
QString ParteDaChave(const QString &Parte)
{
    // Example: "'D''ÁVILA'" gives D'ÁVILA, "12" gives 12, and an unquoted "O'NEIL" gives ONEIL.
    const QString p = Parte.trimmed();
    if (p.size() >= 2 && p.startsWith(u'\'') && p.endsWith(u'\''))
        return p.mid(1, p.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return QString(p).remove(u'\'');
}

} // namespace

TfrmFindRegistro::TfrmFindRegistro(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmFindRegistro"));
    setWindowTitle(QStringLiteral("Selecione um registro"));
    resize(411, 431);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    pnlConsulta = new QWidget(this);
    pnlConsulta->setObjectName(QStringLiteral("pnlConsulta"));
    auto *layConsulta = new QVBoxLayout(pnlConsulta);
    layConsulta->setContentsMargins(0, 0, 0, 0);
    cxdbgrdcnpConsulta = new TcxDBGridBrevik(pnlConsulta, QStringLiteral("cxdbgrdcnpConsulta"));
    cxdbgrdcnpConsulta->SetUsuario(0);
    cxdbgrdcnpConsulta->SetContador(0);
    cxdbgrdcnpConsulta->SetIdioma(1);
    // A list built by the caller: no saved layout to restore.
    cxdbgrdcnpConsulta->RestauraConfig = false;
    layConsulta->addWidget(cxdbgrdcnpConsulta);
    lay->addWidget(pnlConsulta, 1);

    auto *v = cxgrdbtblvwConsulta = cxdbgrdcnpConsulta->CreateTableView(QStringLiteral("cxgrdbtblvwConsulta"));
    cxgrdlvlConsulta = cxdbgrdcnpConsulta->CreateLevel(QStringLiteral("cxgrdlvlConsulta"), v);
    // The find panel filters 500 ms after typing stops, ignoring case; MarcaTodos reads this
    // filter so that it ticks only the visible records.
    v->SetFindPanelAlways(true);
    v->SetFindDelay(500);
    v->SetFindExtendedSyntax(true);
    v->SetFindShowFindButton(false);
    v->SetFindMRUItemsListCount(1);
    v->SetFilterCaseInsensitive(true);
    v->SetDataCaseInsensitive(true);
    v->SetIncSearch(true);
    v->SetColumnFiltering(false);
    // Editable for the check column alone (CriaCampos makes the others read-only).
    v->SetEditing(true);
    v->SetInserting(false);
    v->SetDeleting(false);
    v->SetCancelOnExit(false);
    v->SetGroupByBox(false);
    v->SetIndicator(true);
    v->SetStyleContent(cxdbgrdcnpConsulta->cxEstiloLinha);
    v->SetStyleContentOdd(cxdbgrdcnpConsulta->cxEstiloNormal);
    v->SetStyleFooter(cxdbgrdcnpConsulta->cxEstiloTotalTitulo);
    v->SetStyleGroup(cxdbgrdcnpConsulta->cxEstiloGrupo);
    v->SetStyleHeader(cxdbgrdcnpConsulta->cxEstiloTitulo);

    // The check column is bound to the Sel field, which CriaCampos adds first under multiple
    // selection; a tick is posted at once through cxgrdbtblvwConsultaColumn1PropertiesChange.
    columnCheck = v->CreateColumn(QStringLiteral("columnCheck"));
    columnCheck->SetCaption(QStringLiteral("Sel."));
    columnCheck->SetFieldName(kCampoSel);
    columnCheck->SetCheckBox(true);
    columnCheck->SetWidth(29);
    columnCheck->OnPropertiesChange = [this](TcxGridDBColumn *) { cxgrdbtblvwConsultaColumn1PropertiesChange(); };

    pnlProcura = new QWidget(this);
    pnlProcura->setObjectName(QStringLiteral("pnlProcura"));
    auto *layProcura = new QHBoxLayout(pnlProcura);
    layProcura->setContentsMargins(4, 4, 4, 4);
    auto botao = [this, layProcura](const char *nome, const QString &texto, const QString &dica) {
        auto *b = new QPushButton(texto, pnlProcura);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        // Not auto-default, so giving a button focus does not make Enter press it.
        b->setAutoDefault(false);
        layProcura->addWidget(b);
        return b;
    };
    btnMarcaTodos = botao("btnMarcaTodos", QStringLiteral("&Todos"), QStringLiteral("Marca Todos os Itens"));
    btnNenhum = botao("btnNenhum", QStringLiteral("&Nenhum"), QStringLiteral("Desmarca Todos os Itens"));
    layProcura->addStretch(1);
    btnOk = botao("btnOk", QStringLiteral("OK"), QString());
    btnCancel = botao("btnCancel", QStringLiteral("Cancelar"), QString());
    lay->addWidget(pnlProcura);
    barMsg = new QStatusBar(this);
    barMsg->setObjectName(QStringLiteral("barMsg"));
    lay->addWidget(barMsg);

    cdsConsRegistro = new TClientDataSet(this);
    cdsConsRegistro->setObjectName(QStringLiteral("cdsConsRegistro"));
    sdsBuscaInativo = new TSQLDataSet(this);
    sdsBuscaInativo->setObjectName(QStringLiteral("sdsBuscaInativo"));
    sdsBuscaInativo->SetGetMetadata(false);
    sdsBuscaInativo->SetMaxBlobSize(-1);
    cdsBuscaInativo = new TClientDataSet(this);
    cdsBuscaInativo->setObjectName(QStringLiteral("cdsBuscaInativo"));
    cdsBuscaInativo->SetProviderName(QStringLiteral("dspBuscaInativo"));

    connect(btnMarcaTodos, &QPushButton::clicked, this, Protegido([this]() { btnMarcaTodosClick(); }));
    connect(btnNenhum, &QPushButton::clicked, this, Protegido([this]() { btnNenhumClick(); }));
    connect(btnOk, &QPushButton::clicked, this, [this]() { done(QDialog::Accepted); });
    connect(btnCancel, &QPushButton::clicked, this, [this]() { done(QDialog::Rejected); });

    // FormCreate attaches the view to cdsConsRegistro and resets every option to its default
    // (single selection, CLIENTSERVER). The caller therefore sets SelecaoMultipla and the other
    // options after construction and before CriaCampos.
    FormCreate();
}

TfrmFindRegistro::~TfrmFindRegistro()
{
    // The view reads the dataset while it goes away.
    cxgrdbtblvwConsulta->SetDataSet(nullptr);
}

void TfrmFindRegistro::FormCreate()
{
    cdsConsRegistro->Close();
    cdsConsRegistro->FieldDefs().Clear();
    cxgrdbtblvwConsulta->SetDataSet(cdsConsRegistro);
    LstCampos.clear();
    LstCamposDetalhe.clear();
    LstNomeCol.clear();
    VAbrirOrdenada = false;
    SelecaoMultipla = false;
    EscolhaSelecao = false;
    Tecnologia = QStringLiteral("CLIENTSERVER");
    BancoDados.clear();
    LinhaSELECT.clear();
    LinhaSELECT_Detalhe.clear();
    LinhaJOIN.clear();
    LinhaORDEM.clear();
}

void TfrmFindRegistro::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::ReportExceptions([this]() { FormShow(); });
}

// Escape is "&Nenhum" (the form's cancel key), as the dialog has always had it.
void TfrmFindRegistro::keyPressEvent(QKeyEvent *event)
{
    // Escape never reaches QDialog, so it does not close the dialog; in single selection, where
    // the button is hidden, it does nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!btnNenhum->isHidden())
            btnNenhum->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmFindRegistro::FormShow()
{
    // Column field names are read at show time, after the caller has made its columns with
    // CriaCamposGrid.
    LstNomeCol.clear();
    for (int i = 0; i < cxgrdbtblvwConsulta->ColumnCount(); ++i)
        LstNomeCol << cxgrdbtblvwConsulta->Columns(i)->FieldName();
    // VAbrirOrdenada orders the rows by the dataset's first field.
    if (VAbrirOrdenada && cdsConsRegistro->FieldCount() > 0)
        cdsConsRegistro->SetIndexFieldNames(cdsConsRegistro->Fields()[0]->FieldName());
    btnMarcaTodos->setVisible(SelecaoMultipla);
    btnNenhum->setVisible(SelecaoMultipla);
    columnCheck->SetVisible(SelecaoMultipla);
    if (cdsConsRegistro->Active())
        cdsConsRegistro->First();
}

void TfrmFindRegistro::CriaCamposGrid(const QString &TituloCampo, int Index)
{
    if (TituloCampo.isEmpty())
        return;
    // The field name is the caption without accents, so it matches a field made by CriaCampos
    // under that name. Index + 1 keeps position 0 for the check column, and an empty caption makes
    // no column.
    const QString campo = RemoveAcentos(TituloCampo);
    auto *col = cxgrdbtblvwConsulta->CreateColumn(QStringLiteral("cxgrdbtblvwConsulta") + campo);
    col->SetCaption(TituloCampo);
    col->SetFieldName(campo);
    col->SetIndex(Index + 1);
}

void TfrmFindRegistro::CriaCampos(const QString &TNome, TFieldType TTipo, int TTamanho, const QString &TCampoSQL)
{
    auto &defs = cdsConsRegistro->FieldDefs();
    // Sel is added only as the first definition, so SelecaoMultipla and EscolhaSelecao must
    // already be set when CriaCampos is first called.
    if (defs.Count() == 0 && SelecaoMultipla && !EscolhaSelecao)
        defs.Add(kCampoSel, ftBoolean);
    // A size is given only to text types; every other type takes 0.
    const bool texto = TTipo == ftString || TTipo == ftWideString || TTipo == ftFixedChar || TTipo == ftFixedWideChar;
    defs.Add(TNome, TTipo, texto ? TTamanho : 0);
    // LstCampos keeps "name;SQL field" pairs, only for fields that name an SQL field.
    if (!TCampoSQL.isEmpty())
        LstCampos << TNome + u';' + TCampoSQL;
    // Runs on every call so the rule covers all columns made so far: only the check column is
    // editable, and only under multiple selection.
    for (int i = 0; i < cxgrdbtblvwConsulta->ColumnCount(); ++i) {
        auto *col = cxgrdbtblvwConsulta->Columns(i);
        col->SetEditing(col == columnCheck && SelecaoMultipla);
    }
}

void TfrmFindRegistro::CriaDataSet()
{
    // Needs the field definitions made by CriaCampos; the key list and the stored selection start
    // empty for the new data.
    cdsConsRegistro->CreateDataSet();
    ListaCamposChave.clear();
    SelecaoString.clear();
}

void TfrmFindRegistro::CriaIndice(const QString &TIndice)
{
    // Every old index is dropped so that idxPrimario can be added again on a new key. When the
    // dataset is not open it is created here, which also clears ListaCamposChave and
    // SelecaoString.
    const QVector<TIndexDef> antigos = cdsConsRegistro->IndexDefs();
    for (const TIndexDef &d : antigos)
        cdsConsRegistro->DeleteIndex(d.Name);
    cdsConsRegistro->AddIndex(QStringLiteral("idxPrimario"), TIndice, ixPrimary | ixUnique);
    if (!cdsConsRegistro->Active())
        CriaDataSet();
    cdsConsRegistro->SetIndexName(QStringLiteral("idxPrimario"));
    vIndice = TIndice;
}

void TfrmFindRegistro::SelecionaRegistros(const QString &RegSelecionados)
{
    // "-1" reuses the stored SelecaoString. A leading or trailing comma is removed, and the list
    // without it becomes the stored selection.
    QString lista = RegSelecionados == QLatin1String("-1") ? SelecaoString : RegSelecionados;
    if (lista.isEmpty())
        return;
    if (lista.startsWith(u',')) {
        lista.remove(0, 1);
        SelecaoString = lista;
    }
    if (lista.endsWith(u',')) {
        lista.chop(1);
        SelecaoString = lista;
    }
    // Each key is split at '.' into parts, compared in order with the fields of ListaCamposChave;
    // the field text loses its dots, as a dot in the list separates parts. Example: "1.'A',2.'B'"
    // with key fields CODIGO and SERIE ticks the records (1, A) and (2, B).
    QList<QStringList> chaves;
    for (QString chave : lista.split(u',')) {
        chave = chave.remove(u'"').trimmed();
        QStringList partes;
        for (const QString &parte : chave.split(u'.'))
            partes << ParteDaChave(QString(parte).remove(u'"'));
        chaves << partes;
    }
    QVector<TField *> campos;
    for (const QString &nome : std::as_const(ListaCamposChave))
        campos << cdsConsRegistro->FieldByName(nome);
    TField *sel = cdsConsRegistro->FieldByName(kCampoSel);
    cdsConsRegistro->First();
    while (!cdsConsRegistro->Eof()) {
        for (const QStringList &partes : std::as_const(chaves)) {
            // With no key fields nothing matches. Ticks are only set, never cleared, so earlier
            // ticks stay.
            bool confere = !campos.isEmpty();
            for (int j = 0; j < campos.size() && confere; ++j)
                confere = QString(campos[j]->AsString()).remove(u'.') == partes.value(j);
            if (confere) {
                cdsConsRegistro->Edit();
                sel->SetAsBoolean(true);
                cdsConsRegistro->Post();
            }
        }
        cdsConsRegistro->Next();
    }
    cdsConsRegistro->First();
}

bool TfrmFindRegistro::VerificaTipoTelaManutencao()
{
    // The MOBILE technology never filters; otherwise the filter applies only when the GER_MENU row
    // of MenuAtual has TIPO_TELA 'M'.
    if (Tecnologia == QLatin1String("MOBILE"))
        return false;
    sdsBuscaInativo->Close();
    sdsBuscaInativo->SetCommandText(QStringLiteral(" select TIPO_TELA  from GER_MENU   where MENU = ")
                                    + QString::number(MenuAtual));
    sdsBuscaInativo->Open();
    const bool manutencao = !sdsBuscaInativo->IsEmpty()
                            && sdsBuscaInativo->FieldByName(QStringLiteral("TIPO_TELA"))->AsString() == u'M';
    sdsBuscaInativo->Close();
    return manutencao;
}

QString TfrmFindRegistro::BancoDaConexao() const
{
    const TSQLConnection *c = sdsBuscaInativo->SQLConnection();
    if (!c)
        return QString();
    // A connection opened by the program itself names no dbExpress driver.
    if (c->DriverName().isEmpty() && c->IsFirebird())
        return QStringLiteral("Firebird");
    return c->DriverName();
}

QString TfrmFindRegistro::VerificaColunaInativo(const QString &pCommandText)
{
    if (!VerificaTipoTelaManutencao())
        return pCommandText;
    // BancoDados, when the caller has set it, overrides the kind read from the connection.
    const QString banco = BancoDados.isEmpty() ? BancoDaConexao() : BancoDados;
    return AdicionaFiltroInativo(pCommandText, banco, TOpcoesFiltroInativo{}, [this](const QString &sonda) {
        // Each probe reuses sdsBuscaInativo and closes it again, so no result stays open between
        // tables; its errors reach the caller.
        sdsBuscaInativo->Close();
        sdsBuscaInativo->SetCommandText(sonda);
        sdsBuscaInativo->Open();
        const bool achou = !sdsBuscaInativo->IsEmpty();
        sdsBuscaInativo->Close();
        return achou;
    });
}

void TfrmFindRegistro::FinalizaSelecao()
{
    // The view is detached before the close and attached again afterwards, so it is never bound to
    // the dataset while it closes; the next use starts from empty field lists.
    cxgrdbtblvwConsulta->SetDataSet(nullptr);
    cdsConsRegistro->Close();
    cxgrdbtblvwConsulta->SetDataSet(cdsConsRegistro);
    LstNomeCol.clear();
    LstCampos.clear();
    LstCamposDetalhe.clear();
}

void TfrmFindRegistro::MarcaTodos(bool marcado)
{
    TcxGridDBTableView *v = cxgrdbtblvwConsulta;
    // A text typed but not yet applied is what the user sees filtered next.
    if (v->FindPanelText() != v->FindFilterText())
        v->ApplyFindFilter();
    TField *sel = cdsConsRegistro->FieldByName(kCampoSel);
    auto marca = [&]() {
        cdsConsRegistro->Edit();
        sel->SetAsBoolean(marcado);
        cdsConsRegistro->Post();
    };
    // With a find filter only the filtered records change. FilteredRecordIndexes are zero-based
    // and SetRecNo is one-based, hence r + 1: indexes {0, 4} mark records 1 and 5.
    if (!v->FindFilterText().isEmpty()) {
        const QVector<int> registros = v->FilteredRecordIndexes();
        // The view is detached while posting so it does not follow each change, and is attached
        // again once the cursor is back on the first record.
        v->SetDataSet(nullptr);
        for (int r : registros) {
            cdsConsRegistro->SetRecNo(r + 1);
            marca();
        }
        cdsConsRegistro->First();
        v->SetDataSet(cdsConsRegistro);
        return;
    }
    v->SetDataSet(nullptr);
    // Both branches leave the cursor on the first record: ticking walks from the last record back
    // to Bof, and unticking walks from the first to Eof and then returns.
    if (marcado) {
        cdsConsRegistro->Last();
        while (!cdsConsRegistro->Bof()) {
            marca();
            cdsConsRegistro->Prior();
        }
    } else {
        cdsConsRegistro->First();
        while (!cdsConsRegistro->Eof()) {
            marca();
            cdsConsRegistro->Next();
        }
        cdsConsRegistro->First();
    }
    v->SetDataSet(cdsConsRegistro);
}

void TfrmFindRegistro::btnMarcaTodosClick()
{
    MarcaTodos(true);
}

void TfrmFindRegistro::btnNenhumClick()
{
    MarcaTodos(false);
}

void TfrmFindRegistro::cxgrdbtblvwConsultaColumn1PropertiesChange()
{
    // Posts the pending tick at once, so the Sel value is in the dataset before the cursor moves
    // or the dialog closes.
    if (cdsConsRegistro->State() == dsEdit || cdsConsRegistro->State() == dsInsert)
        cdsConsRegistro->Post();
}
