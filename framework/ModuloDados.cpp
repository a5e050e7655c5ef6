// The frame shared by the client modules and their server twins.
#include "framework/ModuloDados.h"
#include "framework/BrevikUtilsSQL.h"
#include "framework/ReconcileError.h"
#include "framework/UAplicacao.h"
#include "platform/rtl/Strings.h"

namespace {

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
    const int i = int(nomeDataSet.indexOf(prefixo, 0, cs));
    if (i < 0)
        return nomeDataSet;
    return nomeDataSet.left(i) + QStringLiteral("dsp") + nomeDataSet.mid(i + prefixo.size());
}

TDataSetProvider *VinculaProvedor(TCustomClientDataSet *ds, QObject *servidor, Qt::CaseSensitivity cs,
                                  TSQLConnection *conexao)
{
    ds->SetRemoteServer(nullptr);
    TDataSetProvider *provedor = nullptr;
    if (auto *kovra = qobject_cast<TSQLDataSetKovra *>(ds)) {
        kovra->SetSQLConnection(conexao);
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
    auto *cds = qobject_cast<TCustomClientDataSet *>(DataSet);
    if (!cds)
        return;
    // A refused row stays in the form for correction.
    if (cds->ApplyUpdates(-1) > 0)
        cds->Edit();
}

void PadraoAfterDelete(TDataSet *DataSet)
{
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
    if (cds && cds->ChangeCount() > 0)
        cds->CancelUpdates();
}

void PadraoReconcileError(TCustomClientDataSet *DataSet, EReconcileError &E, TUpdateKind UpdateKind,
                          TReconcileAction &Action)
{
    Action = ExibeErroReconciliacao(DataSet, UpdateKind, E);
}

void LigaEventosPadrao(TCustomClientDataSet *DataSet, bool gravacao)
{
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
// skipping doubled quotes; -1 when it does not close.
int FimDoLiteral(const QString &s, int open)
{
    int i = open + 1;
    while (i < s.size()) {
        if (s[i] == u'\'') {
            if (i + 1 < s.size() && s[i + 1] == u'\'') {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return -1;
}

} // namespace

int InlineParametros(QString &textoTrabalho, const TParams &params)
{
    int inlinedCount = 0;
    for (int p = 0; p < params.Count(); ++p) {
        const TParam &param = params[p];
        const QString texto = param.Text();
        if (texto.isEmpty())
            continue;
        const QString literal = LiteralParametro(texto);
        const QString marcador = QStringLiteral("/*") + param.Name() + QStringLiteral("*/");
        if (textoTrabalho.contains(u':')) {
            textoTrabalho = rtl::StringReplace(textoTrabalho + u' ', u':' + param.Name() + u' ',
                                               marcador + literal + u' ',
                                               rtl::TReplaceFlags(rtl::rfReplaceAll) | rtl::rfIgnoreCase);
            textoTrabalho = rtl::StringReplace(textoTrabalho, u':' + param.Name() + u')',
                                               marcador + literal + u')',
                                               rtl::TReplaceFlags(rtl::rfReplaceAll) | rtl::rfIgnoreCase);
        } else {
            // Inlined by an earlier open: replace the old value after the marker.
            const int pos = int(textoTrabalho.indexOf(marcador, 0, Qt::CaseInsensitive));
            if (pos >= 0) {
                const int depois = pos + int(marcador.size());
                const int branco = int(textoTrabalho.indexOf(u' ', depois));
                QString antigo;
                QString novo;
                if (branco < 0) {
                    antigo = textoTrabalho.mid(pos);
                    novo = marcador + literal;
                } else {
                    const QString ateBranco = textoTrabalho.mid(pos, branco - pos + 1);
                    if (!ateBranco.contains(u'\'')) {
                        antigo = ateBranco;
                    } else {
                        const int abre = int(textoTrabalho.indexOf(u'\'', depois));
                        const int fim = FimDoLiteral(textoTrabalho, abre);
                        antigo = fim < 0 ? textoTrabalho.mid(pos) : textoTrabalho.mid(pos, fim - pos);
                    }
                    novo = marcador + literal + u' ';
                }
                textoTrabalho = rtl::StringReplace(textoTrabalho, antigo, novo,
                                                   rtl::TReplaceFlags(rtl::rfReplaceAll) | rtl::rfIgnoreCase);
            }
        }
        ++inlinedCount;
    }
    return inlinedCount;
}

void GanchoSQL(TSQLDataSet *DataSet, const TRegrasServidor &regras, TClientDataSet *armazem)
{
    TContextoModulos &ctx = ContextoModulos();
    const QString banco = ctx.BancoDados ? ctx.BancoDados() : QString();
    const int revenda = ctx.Revenda ? ctx.Revenda() : 0;
    const QString comando = DataSet->CommandText();
    if (TipoBancoDeTexto(banco) != TTipoBanco::SqlServer) {
        DataSet->SetCommandText(ctx.AdaptaSQL(comando, banco, revenda, false));
        return;
    }
    if (regras.Forma == TFormaGancho::InlineEmSubSelect && regras.ArmazenaComandos && armazem
        && DataSet->Params().Count() > 0 && comando.size() < 20000) {
        // The statement with its parameters, restored after close.
        const QString nome = DataSet->objectName();
        if (armazem->FindKey({nome}))
            armazem->Edit();
        else
            armazem->Append();
        armazem->FieldByName(QStringLiteral("SDS"))->SetAsString(nome);
        armazem->FieldByName(QStringLiteral("COMANDO"))->SetAsString(comando);
        armazem->Post();
    }
    QString trabalho = comando;
    trabalho.replace(u'\n', u' ');
    trabalho += u' ';
    const bool tinhaParametros = DataSet->Params().Count() > 0;
    int inlinedCount = 0;
    if (regras.Forma == TFormaGancho::InlineSempre || TemSubSelect(trabalho))
        inlinedCount = InlineParametros(trabalho, DataSet->Params());
    if (inlinedCount > 0)
        DataSet->Params().Clear();
    if (regras.Forma == TFormaGancho::InlineSempre) {
        DataSet->SetCommandText(ctx.AdaptaSQL(trabalho, banco, revenda, false));
        return;
    }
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

TModuloServidor::~TModuloServidor() = default;

void TModuloServidor::CriaArmazemComandos()
{
    if (cdsComandosds)
        return;
    cdsComandosds = new TClientDataSet(this);
    cdsComandosds->setObjectName(QStringLiteral("cdsComandosds"));
    cdsComandosds->FieldDefs().Add(QStringLiteral("SDS"), ftString, 50);
    cdsComandosds->FieldDefs().Add(QStringLiteral("COMANDO"), ftString, 20000);
    cdsComandosds->CreateDataSet();
    cdsComandosds->SetLogChanges(false);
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
        if (!ds->BeforeOpen)
            ds->BeforeOpen = [this](TDataSet *d) { sdsPadraoBeforeOpen(d); };
        if (FRegras.ArmazenaComandos && !ds->AfterClose)
            ds->AfterClose = [this](TDataSet *d) { sdsPadraoAfterClose(d); };
        ds->SetGetMetadata(false);
        ds->SetSQLConnection(conexao);
        const QString comando = ds->CommandText();
        if (FRegras.PreAdaptaComandos && !comando.isEmpty() && comando.contains(u':'))
            ds->SetCommandText(ctx.AdaptaSQL(comando, ctx.BancoDados ? ctx.BancoDados() : QString(),
                                             ctx.Revenda ? ctx.Revenda() : 0, true));
    }
}

void TModuloServidor::sdsPadraoBeforeOpen(TDataSet *DataSet)
{
    if (auto *sds = qobject_cast<TSQLDataSet *>(DataSet))
        GanchoSQL(sds, FRegras, cdsComandosds);
}

void TModuloServidor::sdsPadraoAfterClose(TDataSet *DataSet)
{
    auto *sds = qobject_cast<TSQLDataSet *>(DataSet);
    if (!sds || !cdsComandosds || !cdsComandosds->Active() || cdsComandosds->RecordCount() == 0)
        return;
    if (cdsComandosds->FindKey({sds->objectName()}))
        sds->SetCommandText(cdsComandosds->FieldByName(QStringLiteral("COMANDO"))->AsString());
}

void TModuloServidor::sdsPadraoAfterOpen(TDataSet *DataSet)
{
    for (TField *f : DataSet->Fields())
        f->SetProviderFlags(pfInUpdate);
}

void TModuloServidor::MarcaCamposChave(TDataSet *DataSet, const QStringList &chaves, bool chavesOpcionais,
                                       const QStringList &naoGravados)
{
    sdsPadraoAfterOpen(DataSet);
    for (const QString &k : chaves) {
        TField *f = chavesOpcionais ? DataSet->FindField(k) : DataSet->FieldByName(k);
        if (f)
            f->SetProviderFlags(TProviderFlags(pfInUpdate) | pfInWhere | pfInKey);
    }
    for (const QString &n : naoGravados)
        if (TField *f = DataSet->FindField(n))
            f->SetProviderFlags({});
}

void TModuloServidor::FechaSdsPadrao(const QString &pNomeSds)
{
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
    QObject *servidor = ServidorAtual();
    TSQLConnection *conexao = ConexaoCompartilhada();
    for (TCustomClientDataSet *ds : findChildren<TCustomClientDataSet *>(QString(), Qt::FindDirectChildrenOnly)) {
        VinculaProvedor(ds, servidor, FSensibilidade, conexao);
        if (!ds->BeforeOpen)
            ds->BeforeOpen = [this](TDataSet *d) { cdsPadraoBeforeOpen(d); };
    }
}

void TModuloCliente::cdsPadraoBeforeOpen(TDataSet *DataSet)
{
    auto *cds = qobject_cast<TCustomClientDataSet *>(DataSet);
    if (!cds)
        return;
    QObject *servidor = ServidorAtual();
    const bool kovra = qobject_cast<TSQLDataSetKovra *>(cds) != nullptr;
    const QString nome = NomeProvedorPadrao(cds->objectName(), kovra ? QStringLiteral("sds") : QStringLiteral("cds"),
                                            FSensibilidade);
    cds->SetProvider(FindProvider(servidor, nome));
}
