// The frame shared by the client modules and their server twins.
#include "framework/ModuloDados.h"
#include "framework/BrevikUtilsSQL.h"
#include "framework/ReconcileError.h"
#include "framework/UAplicacao.h"
#include "platform/data/SqlTrechos.h"
#include "platform/rtl/Strings.h"

namespace {

// Each lambda reads the global Aplicacao when it is called, not when the context is built, so a
// missing session gives an empty database kind and dealership 0 instead of failing.
TContextoModulos ContextoPadrao()
{
    TContextoModulos c;
    c.BancoDados = [] { return Aplicacao ? Aplicacao->BancoDados() : QString(); };
    c.Revenda = [] { return Aplicacao ? Aplicacao->Revenda() : 0; };
    c.AdaptaSQL = [](const QString &sql, const QString &banco, int revenda, bool forca) {
        return AdaptaSQLBanco(sql, banco, revenda, forca);
    };
    return c;
}

} // namespace

TContextoModulos &ContextoModulos()
{
    // Function-local static built on first use. Tests may overwrite its members, and
    // RestauraContextoModulos assigns a fresh default over it.
    static TContextoModulos contexto = ContextoPadrao();
    return contexto;
}

void RestauraContextoModulos()
{
    ContextoModulos() = ContextoPadrao();
}

// ---------------------------------------------------------------------------
// Client binding
// ---------------------------------------------------------------------------
QString NomeProvedorPadrao(const QString &nomeDataSet, const QString &prefixo, Qt::CaseSensitivity cs)
{
    // indexOf finds the first occurrence anywhere in the name, not only at its start. For example,
    // "cdsClientes" with "cds" gives "dspClientes", and "sdsXcdsY" with "cds" gives "sdsXdspY".
    const int i = int(nomeDataSet.indexOf(prefixo, 0, cs));
    if (i < 0)
        return nomeDataSet;
    return nomeDataSet.left(i) + QStringLiteral("dsp") + nomeDataSet.mid(i + prefixo.size());
}

TDataSetProvider *VinculaProvedor(TCustomClientDataSet *ds, QObject *servidor, Qt::CaseSensitivity cs,
                                  TSQLConnection *conexao)
{
    // The remote server is cleared before the provider is set, so the provider found below is the
    // dataset's only link to the twin.
    ds->SetRemoteServer(nullptr);
    TDataSetProvider *provedor = nullptr;
    // The TSQLDataSetKovra case is tested first. These datasets are named sdsX, so they need the
    // "sds" prefix and the connection, which the generic branch gives neither.
    if (auto *kovra = qobject_cast<TSQLDataSetKovra *>(ds)) {
        kovra->SetSQLConnection(conexao);
        // The provider is set even when the look-up answers nullptr.
        provedor = FindProvider(servidor, NomeProvedorPadrao(ds->objectName(), QStringLiteral("sds"), cs));
        kovra->SetProvider(provedor);
        kovra->SetTecnologia(tClientServer);
    } else {
        provedor = FindProvider(servidor, NomeProvedorPadrao(ds->objectName(), QStringLiteral("cds"), cs));
        ds->SetProvider(provedor);
    }
    return provedor;
}

// ---------------------------------------------------------------------------
// Standard client-dataset handlers
// ---------------------------------------------------------------------------
void PadraoAfterPost(TDataSet *DataSet)
{
    // A non-client dataset is ignored. ApplyUpdates(-1) answers the error count, and any count
    // above zero means a row was refused, so the dataset re-enters edit state.
    auto *cds = qobject_cast<TCustomClientDataSet *>(DataSet);
    if (!cds)
        return;
    // A refused row stays in the form for correction.
    if (cds->ApplyUpdates(-1) > 0)
        cds->Edit();
}

void PadraoAfterDelete(TDataSet *DataSet)
{
    // CancelUpdates discards the change log, so a delete the server refused brings the row back
    // into the client dataset.
    auto *cds = qobject_cast<TCustomClientDataSet *>(DataSet);
    if (!cds)
        return;
    // A refused delete brings the row back.
    if (cds->ApplyUpdates(-1) > 0)
        cds->CancelUpdates();
}

void PadraoAfterCancel(TDataSet *DataSet)
{
    auto *cds = qobject_cast<TCustomClientDataSet *>(DataSet);
    // With ChangeCount zero there is nothing to undo, so no CancelUpdates call is made.
    if (cds && cds->ChangeCount() > 0)
        cds->CancelUpdates();
}

void PadraoReconcileError(TCustomClientDataSet *DataSet, EReconcileError &E, TUpdateKind UpdateKind,
                          TReconcileAction &Action)
{
    // The action chosen in the dialog is written back through the Action reference.
    Action = ExibeErroReconciliacao(DataSet, UpdateKind, E);
}

void LigaEventosPadrao(TCustomClientDataSet *DataSet, bool gravacao)
{
    // Read-only datasets (gravacao false) get only the reconcile handler. Any handlers already
    // assigned to these events are overwritten.
    if (gravacao) {
        DataSet->AfterPost = PadraoAfterPost;
        DataSet->AfterDelete = PadraoAfterDelete;
        DataSet->AfterCancel = PadraoAfterCancel;
    }
    DataSet->OnReconcileError = PadraoReconcileError;
}

// ---------------------------------------------------------------------------
// SQL hook
// ---------------------------------------------------------------------------
TRegrasServidor RegrasConexaoServer()
{
    // Field order is Forma, ArmazenaComandos, PreAdaptaComandos.
    return {TFormaGancho::InlineEmSubSelect, false, false};
}

TRegrasServidor RegrasGeralServer()
{
    return {TFormaGancho::InlineEmSubSelect, true, true};
}

TRegrasServidor RegrasGeralBDServer()
{
    return {TFormaGancho::InlineSempre, false, true};
}

TRegrasServidor RegrasConexaoCliente()
{
    return {TFormaGancho::InlineSempre, false, false};
}

bool TemSubSelect(const QString &textoTrabalho)
{
    // The test works on an upper-cased copy, so "select" and "Select" count as well. Example: in
    // "SELECT A FROM (SELECT B)" the second SELECT lies past the first one's start plus 6, so the
    // answer is true; a text with a single SELECT answers false.
    const QString upper = textoTrabalho.toUpper();
    const int primeiro = rtl::Pos(QStringLiteral("SELECT"), upper);
    const QString resto = rtl::Copy(upper, primeiro + 6);
    return rtl::Pos(QStringLiteral("SELECT"), resto) > 1;
}

QString LiteralParametro(const QString &texto)
{
    // Embedded quotes are doubled so that a value cannot end the literal.
    return rtl::QuotedStr(texto);
}

namespace {

// The end (0-based, exclusive) of the quoted value that starts at `open`,
// skipping doubled quotes; the end of the text when it does not close.
int FimDoLiteral(const QString &s, int open)
{
    // Example: for s = "'it''s' x" and open 0, the doubled quote at indices 3 and 4 is skipped to
    // index 5. The quote at index 6 is followed by a blank, so the answer is 7.
    int i = open + 1;
    while (i < s.size()) {
        if (s[i] == u'\'') {
            if (i + 1 < s.size() && s[i + 1] == u'\'')  {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return int(s.size());
}

// The parameters that get a value (a non-empty text), found by name in any
// case; the first of a name wins.
struct TValoresParametros
{
    // These are pointers into the TParams passed to InlineParametros, in parameter order, so they
    // are only valid during that call. Acha scans linearly, and for a duplicate name the earlier
    // parameter wins.
    QList<const TParam *> comValor;

    const TParam *Acha(QStringView nome) const
    {
        for (const TParam *p : comValor)
            if (QStringView(p->Name()).compare(nome, Qt::CaseInsensitive) == 0)
                return p;
        return nullptr;
    }
};

// The comment marker is what ReInlina later looks for to find the value that follows it.
QString Marcador(const TParam &p) { return QStringLiteral("/*") + p.Name() + QStringLiteral("*/"); }

// First open: each ":Name" of the code followed by a blank or ")" becomes the
// marker and the quoted value. Markers are found once, in the original text,
// so a value that holds ":Other" or a quote is never read as statement text.
QString InlinaMarcadores(const QString &texto, const TValoresParametros &valores)
{
    // The output is built from slices of the original text. copiado is the end of what has been
    // copied so far. A marker that is skipped leaves copiado alone, so it is copied verbatim with
    // the next slice.
    QString saida;
    int copiado = 0;
    for (const TSqlParamMarker &m : FindSqlParamMarkers(texto)) {
        const int depois = m.Position + m.Length;
        // The end of the text also counts as a terminator. A marker followed by anything else,
        // such as a comma, stays a ":Name" parameter.
        const bool terminado = depois >= texto.size() || texto[depois] == u' ' || texto[depois] == u')';
        const TParam *p = terminado ? valores.Acha(m.Name) : nullptr;
        if (!p)
            continue;
        saida += QStringView(texto).mid(copiado, m.Position - copiado);
        saida += Marcador(*p) + LiteralParametro(p->Text());
        copiado = depois;
    }
    saida += QStringView(texto).mid(copiado);
    // The replacement always searched the text with one more blank appended
    // and kept it: one blank per inlined parameter (form B leaves it untrimmed).
    saida += QString(valores.comValor.size(), u' ');
    return saida;
}

// A later open of a statement inlined before (no ":" left in its code): the
// old value that follows each marker comment gives way to the new one.
QString ReInlina(const QString &texto, const TValoresParametros &valores)
{
    // Only comment segments that exactly name a parameter with a value are rewritten. Segments
    // starting before copiado lie inside an old value already consumed, and segments shorter than
    // 4 characters cannot hold both delimiters.
    QString saida;
    int copiado = 0;
    const int n = int(texto.size());
    for (const TTrechoSQL &t : TrechosSQL(texto)) {
        if (t.Tipo != TTipoTrecho::Comentario || t.Inicio < copiado || t.Tamanho < 4)
            continue;
        const QStringView comentario = QStringView(texto).mid(t.Inicio, t.Tamanho);
        if (!comentario.startsWith(u"/*") || !comentario.endsWith(u"*/"))
            continue;
        const TParam *p = valores.Acha(comentario.mid(2, comentario.size() - 4));
        if (!p)
            continue;
        const int depois = t.Inicio + t.Tamanho;
        const int branco = int(texto.indexOf(u' ', depois));
        QString novo = Marcador(*p) + LiteralParametro(p->Text());
        // With no blank after the marker, everything to the end of the text is taken as the old
        // value, and the new value gets no trailing blank.
        int fim = n;
        if (branco >= 0) {
            // An unquoted old value ends at the first blank; a quoted one at
            // its closing quote (doubled quotes stay inside).
            const int abre = int(texto.indexOf(u'\'', depois));
            fim = abre < 0 || abre > branco ? branco + 1 : FimDoLiteral(texto, abre);
            novo += u' ';
        }
        saida += QStringView(texto).mid(copiado, t.Inicio - copiado);
        saida += novo;
        copiado = fim;
    }
    saida += QStringView(texto).mid(copiado);
    return saida;
}

} // namespace

int InlineParametros(QString &textoTrabalho, const TParams &params)
{
    // Parameters with an empty text are never inlined and keep their ":Name" in the text.
    TValoresParametros valores;
    for (int p = 0; p < params.Count(); ++p)
        if (!params[p].Text().isEmpty())
            valores.comValor << &params[p];
    // With no valued parameter the text is left untouched and 0 is answered.
    if (valores.comValor.isEmpty())
        return 0;
    // A ":" still in the code means this is the first open of the statement. Otherwise the markers
    // from an earlier inline are re-filled.
    textoTrabalho = TemDoisPontosNoCodigo(textoTrabalho) ? InlinaMarcadores(textoTrabalho, valores)
                                                          : ReInlina(textoTrabalho, valores);
    // The count answered is the number of parameters with a value, whichever path ran, not the
    // number of markers replaced.
    return int(valores.comValor.size());
}

namespace {

// The dataset's last adaptation outside SQL Server: kind, dealership, text.
constexpr char kUltimaAdaptacao[] = "dms_ultimaAdaptacao";

} // namespace

void GanchoSQL(TSQLDataSet *DataSet, const TRegrasServidor &regras, TClientDataSet *armazem)
{
    TContextoModulos &ctx = ContextoModulos();
    // Session values are read on every open, so a change of database or dealership takes effect at
    // the next open.
    const QString banco = ctx.BancoDados ? ctx.BancoDados() : QString();
    const int revenda = ctx.Revenda ? ctx.Revenda() : 0;
    const QString comando = DataSet->CommandText();
    if (TipoBancoDeTexto(banco) != TTipoBanco::SqlServer) {
        // Outside SQL Server the adapter leaves a text it adapted as it is:
        // a dataset opened again on the text of its last open, for the same
        // kind and dealership, keeps it without adapting it again.
        const QVariant ultima = DataSet->property(kUltimaAdaptacao);
        // A missing property yields an empty list, so the first open always adapts.
        const QStringList feita = ultima.toStringList();
        const QString revendaTexto = QString::number(revenda);
        if (feita.size() == 3 && feita.at(0) == banco && feita.at(1) == revendaTexto && feita.at(2) == comando)
            return;
        const QString adaptado = ctx.AdaptaSQL(comando, banco, revenda, false);
        DataSet->SetCommandText(adaptado);
        DataSet->setProperty(kUltimaAdaptacao, QStringList{banco, revendaTexto, adaptado});
        return;
    }
    // The store keeps the statement as designed, before any inlining. Statements of 20000
    // characters or more are skipped, since the COMANDO field is 20000 wide.
    if (regras.Forma == TFormaGancho::InlineEmSubSelect && regras.ArmazenaComandos && armazem
        && DataSet->Params().Count() > 0 && comando.size() < 20000) {
        // The statement with its parameters, restored after close.
        const QString nome = DataSet->objectName();
        // FindKey searches on the active IDX_SDS index. An existing row is edited rather than
        // appended, keeping one row per dataset name.
        if (armazem->FindKey({nome}))
            armazem->Edit();
        else
            armazem->Append();
        armazem->FieldByName(QStringLiteral("SDS"))->SetAsString(nome);
        armazem->FieldByName(QStringLiteral("COMANDO"))->SetAsString(comando);
        armazem->Post();
    }
    QString trabalho = QuebrasParaBrancos(comando);
    // The extra blank means a parameter at the very end is followed by a blank, which the
    // terminator test in InlinaMarcadores requires.
    trabalho += u' ';
    // This is captured before Params().Clear(), because the later decision needs to know whether
    // the statement had parameters at all.
    const bool tinhaParametros = DataSet->Params().Count() > 0;
    int inlinedCount = 0;
    if (regras.Forma == TFormaGancho::InlineSempre || TemSubSelect(trabalho))
        inlinedCount = InlineParametros(trabalho, DataSet->Params());
    // Once values are written into the text, the parameter list is emptied so the driver is not
    // asked to bind them.
    if (inlinedCount > 0)
        DataSet->Params().Clear();
    // InlineSempre sends the adapted text on every open, with its trailing blanks untrimmed.
    if (regras.Forma == TFormaGancho::InlineSempre) {
        DataSet->SetCommandText(ctx.AdaptaSQL(trabalho, banco, revenda, false));
        return;
    }
    // A statement that kept its parameters, having no sub-select, keeps its CommandText unchanged
    // so the driver prepares them. Only an inlined or parameter-less text is adapted and trimmed.
    if (inlinedCount > 0 || !tinhaParametros)
        DataSet->SetCommandText(ctx.AdaptaSQL(trabalho, banco, revenda, false).trimmed());
}

// ---------------------------------------------------------------------------
// Server module frame
// ---------------------------------------------------------------------------
TModuloServidor::TModuloServidor(QObject *AOwner, const TRegrasServidor &regras)
    : QObject(AOwner), FRegras(regras)
{
}

TModuloServidor::~TModuloServidor()
{
    // Only handlers this module installed are cleared. A dataset that had its own BeforeOpen or
    // AfterClose has a false flag, so its handler stays. A destroyed dataset shows as a null
    // QPointer.
    for (const TGancho &g : std::as_const(FGanchos)) {
        if (!g.DataSet)
            continue;
        if (g.BeforeOpen)
            g.DataSet->BeforeOpen = nullptr;
        if (g.AfterClose)
            g.DataSet->AfterClose = nullptr;
    }
}

void TModuloServidor::CriaArmazemComandos()
{
    // Repeated calls keep the first store.
    if (cdsComandosds)
        return;
    cdsComandosds = new TClientDataSet(this);
    cdsComandosds->setObjectName(QStringLiteral("cdsComandosds"));
    cdsComandosds->FieldDefs().Add(QStringLiteral("SDS"), ftString, 50);
    cdsComandosds->FieldDefs().Add(QStringLiteral("COMANDO"), ftString, 20000);
    cdsComandosds->CreateDataSet();
    // Change logging is off, so posted rows are kept as data rather than pending updates.
    cdsComandosds->SetLogChanges(false);
    // The primary unique index allows one row per dataset name. Setting it active is what lets
    // FindKey look up by SDS.
    cdsComandosds->AddIndex(QStringLiteral("IDX_SDS"), QStringLiteral("SDS"),
                            TIndexOptions(ixPrimary) | ixUnique);
    cdsComandosds->SetIndexName(QStringLiteral("IDX_SDS"));
}

void TModuloServidor::VinculaDataSets(TSQLConnection *conexao)
{
    FConexao = conexao;
    if (FRegras.ArmazenaComandos)
        CriaArmazemComandos();
    TContextoModulos &ctx = ContextoModulos();
    for (TSQLDataSet *ds : findChildren<TSQLDataSet *>(QString(), Qt::FindDirectChildrenOnly)) {
        // BeforeOpen is taken only when the dataset has none. AfterClose is taken only when it has
        // none and the rules keep a store, since it only restores from the store.
        TGancho gancho{ds, !ds->BeforeOpen, FRegras.ArmazenaComandos && !ds->AfterClose};
        if (gancho.BeforeOpen)
            ds->BeforeOpen = [this](TDataSet *d) { sdsPadraoBeforeOpen(d); };
        if (gancho.AfterClose)
            ds->AfterClose = [this](TDataSet *d) { sdsPadraoAfterClose(d); };
        // Datasets that got no handler are not recorded, so the destructor never touches them.
        if (gancho.BeforeOpen || gancho.AfterClose)
            FGanchos << gancho;
        ds->SetGetMetadata(false);
        ds->SetSQLConnection(conexao);
        const QString comando = ds->CommandText();
        // contains looks at the whole text, so a ":" inside a literal also triggers the
        // pre-adaptation. This call passes forca true, unlike the hook.
        if (FRegras.PreAdaptaComandos && !comando.isEmpty() && comando.contains(u':'))
            ds->SetCommandText(ctx.AdaptaSQL(comando, ctx.BancoDados ? ctx.BancoDados() : QString(),
                                             ctx.Revenda ? ctx.Revenda() : 0, true));
    }
}

void TModuloServidor::sdsPadraoBeforeOpen(TDataSet *DataSet)
{
    // cdsComandosds is null when the rules keep no store, and GanchoSQL then skips storing.
    if (auto *sds = qobject_cast<TSQLDataSet *>(DataSet))
        GanchoSQL(sds, FRegras, cdsComandosds);
}

void TModuloServidor::sdsPadraoAfterClose(TDataSet *DataSet)
{
    auto *sds = qobject_cast<TSQLDataSet *>(DataSet);
    // With no store, an inactive store, or an empty store, the closed dataset keeps whatever text
    // the hook left it.
    if (!sds || !cdsComandosds || !cdsComandosds->Active() || cdsComandosds->RecordCount() == 0)
        return;
    // Restoring the designed text puts ":Name" back in the code, so the next open takes the
    // first-open inline path with fresh values.
    if (cdsComandosds->FindKey({sds->objectName()}))
        sds->SetCommandText(cdsComandosds->FieldByName(QStringLiteral("COMANDO"))->AsString());
}

void TModuloServidor::sdsPadraoAfterOpen(TDataSet *DataSet)
{
    // Setting only pfInUpdate also clears any pfInWhere or pfInKey a field had.
    for (TField *f : DataSet->Fields())
        f->SetProviderFlags(pfInUpdate);
}

void TModuloServidor::MarcaCamposChave(TDataSet *DataSet, const QStringList &chaves, bool chavesOpcionais,
                                       const QStringList &naoGravados)
{
    // Every field is reset first, so only the listed keys carry pfInWhere and pfInKey afterwards.
    sdsPadraoAfterOpen(DataSet);
    for (const QString &k : chaves) {
        TField *f = chavesOpcionais ? DataSet->FindField(k) : DataSet->FieldByName(k);
        if (f)
            f->SetProviderFlags(TProviderFlags(pfInUpdate) | pfInWhere | pfInKey);
    }
    // This runs last, so a field named in both lists ends with no flags at all.
    for (const QString &n : naoGravados)
        if (TField *f = DataSet->FindField(n))
            f->SetProviderFlags({});
}

void TModuloServidor::FechaSdsPadrao(const QString &pNomeSds)
{
    // The comparison ignores case, and only the first match is closed.
    for (TSQLDataSet *ds : findChildren<TSQLDataSet *>(QString(), Qt::FindDirectChildrenOnly))
        if (ds->objectName().compare(pNomeSds, Qt::CaseInsensitive) == 0) {
            ds->Close();
            return;
        }
}

// ---------------------------------------------------------------------------
// Client module frame
// ---------------------------------------------------------------------------
TModuloCliente::TModuloCliente(QObject *AOwner, Qt::CaseSensitivity sensibilidade)
    : QObject(AOwner), FSensibilidade(sensibilidade)
{
}

void TModuloCliente::VinculaClientes()
{
    // The twin and connection are fetched once and used for every child.
    QObject *servidor = ServidorAtual();
    TSQLConnection *conexao = ConexaoCompartilhada();
    for (TCustomClientDataSet *ds : findChildren<TCustomClientDataSet *>(QString(), Qt::FindDirectChildrenOnly)) {
        VinculaProvedor(ds, servidor, FSensibilidade, conexao);
        // A BeforeOpen assigned by the module itself is kept, and the provider look-up is then not
        // repeated before opens.
        if (!ds->BeforeOpen)
            ds->BeforeOpen = [this](TDataSet *d) { cdsPadraoBeforeOpen(d); };
    }
}

void TModuloCliente::cdsPadraoBeforeOpen(TDataSet *DataSet)
{
    // Only the provider is looked up again; the connection and remote server set at binding stay.
    // A twin without that provider leaves the dataset with nullptr.
    auto *cds = qobject_cast<TCustomClientDataSet *>(DataSet);
    if (!cds)
        return;
    QObject *servidor = ServidorAtual();
    const bool kovra = qobject_cast<TSQLDataSetKovra *>(cds) != nullptr;
    const QString nome = NomeProvedorPadrao(cds->objectName(), kovra ? QStringLiteral("sds") : QStringLiteral("cds"),
                                            FSensibilidade);
    cds->SetProvider(FindProvider(servidor, nome));
}
