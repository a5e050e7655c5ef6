/*
 * Implements the connection module. The constructor builds the connection, the SQL monitor, the
 * client datasets and the timers. AtribuiConexao reads the session context into a TDadosConexao,
 * applies the driver set-up from ConfiguracoesDriver to SQLConnection, and calls CriaServidor,
 * which makes a new TdmConexaoServer current and binds the client datasets. Most operations reach
 * that module through ServidorObrigatorio, so one of these two must have run before them.
 * RetornaDataset builds caller-owned client datasets from cdsConsulta's provider, and their post
 * and delete handlers send each change straight back through ApplyUpdatesMem.
 */
#include "framework/udmConexao.h"

#include "framework/BrevikUtilsTexto.h"
#include "framework/UAplicacao.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"

#include <QTimer>

// The process-wide instance. The destructor resets it to null only when it points at the module
// being destroyed.
TdmConexao *dmConexao = nullptr;

namespace {

// Key name used when a temporary dataset carries only a table aggregate. An empty key leaves the
// server's apply in its where-all mode instead of switching it to key-only.
const QString NomeAgregadoVazio;

} // namespace

std::vector<TConfiguracaoDriver> ConfiguracoesDriver(const TDadosConexao &Dados)
{
    // The caller hands the setting trimmed, in capitals (AtribuiConexao): any
    // other text names no kind and gets no set-up.
    const TTipoBanco tipo = TipoBancoDeTexto(Dados.BancoDados);
    if (Dados.BancoDados != TextoTipoBanco(tipo))
        return {};
    std::vector<TConfiguracaoDriver> configuracoes;
    // The list holds at most one entry. The kind's dialect may also give no set-up, and then
    // AtribuiConexao changes no driver setting on the connection.
    if (auto c = DialetoBanco(tipo).ConfiguracaoDriver(Dados))
        configuracoes.push_back(std::move(*c));
    return configuracoes;
}

// ---------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------
TdmConexao::TdmConexao(QObject *AOwner)
    : TModuloCliente(AOwner, Qt::CaseSensitive)
{
    setObjectName(QStringLiteral("dmConexao"));

    // Owned by this module and handed to every server module CriaServidor makes, so all of them
    // run SQL on this one connection.
    SQLConnection = new TSQLConnection(this);
    SQLConnection->setObjectName(QStringLiteral("SQLConnection"));
    // With the prompt off, opening the connection never waits for a login dialog.
    SQLConnection->SetLoginPrompt(false);
    SQLConnection->AfterConnect = [this](QObject *) { SQLConnectionAfterConnect(); };

    SQLMonitor1 = new TSQLMonitor(this);
    SQLMonitor1->setObjectName(QStringLiteral("SQLMonitor1"));
    SQLMonitor1->OnLogTrace = [this](QObject *s, const TDBXTraceInfo &t) { SQLMonitor1LogTrace(s, t); };

    // Creates a client dataset owned by this module. An empty provider name sets no provider,
    // which is how cdsServidores is made.
    auto cliente = [this](const QString &nome, const QString &provedor) {
        auto *cds = new TClientDataSet(this);
        cds->setObjectName(nome);
        if (!provedor.isEmpty())
            cds->SetProviderName(provedor);
        return cds;
    };
    cdsAux = cliente(QStringLiteral("cdsAux"), QStringLiteral("dspAux"));
    cdsConsulta = cliente(QStringLiteral("cdsConsulta"), QStringLiteral("dspConsulta"));
    cdsServidores = cliente(QStringLiteral("cdsServidores"), QString());
    // sdsTransacao and cdsTransacao both name the provider "dspTransacao", which each server
    // module creates under that object name.
    sdsTransacao = new TSQLDataSetKovra(this);
    sdsTransacao->setObjectName(QStringLiteral("sdsTransacao"));
    sdsTransacao->SetProviderName(QStringLiteral("dspTransacao"));
    cdsTransacao = cliente(QStringLiteral("cdsTransacao"), QStringLiteral("dspTransacao"));

    tmrMemoria = new QTimer(this);
    tmrMemoria->setObjectName(QStringLiteral("tmrMemoria"));
    // 150000 ms is 150 seconds between memory checks.
    tmrMemoria->setInterval(150000);
    connect(tmrMemoria, &QTimer::timeout, this, [this] {
        // An exception thrown by the check is reported through the UI helper instead of escaping
        // the timer's event handler.
        ui::ReportExceptions([this] { tmrMemoriaTimer(); });
    });
    tmrMemoria->start();

    tmrDatasnap = new QTimer(this);
    tmrDatasnap->setObjectName(QStringLiteral("tmrDatasnap"));
    // 60000 ms, but nothing starts this timer.
    tmrDatasnap->setInterval(60000);
}

TdmConexao::~TdmConexao()
{
    // The server modules go first: their destruction still uses the
    // connection (session row removal, closing their datasets).
    // Deleting a child takes it out of children(): walk a copy of the list.
    const QObjectList filhos = children();
    for (QObject *c : filhos)
        if (auto *s = qobject_cast<TdmConexaoServer *>(c))
            delete s;
    // Another module may have taken the global since, so it is cleared only when it still points
    // here.
    if (dmConexao == this)
        dmConexao = nullptr;
}

void TdmConexao::AtribuiConexao()
{
    if (SQLConnection->Connected())
        return;

    SQLConnection->SetLoadParamsOnConnect(false);
    SQLConnection->SetLoginPrompt(false);

    // Without a session context the fields keep their defaults and reach ConfiguracoesDriver as
    // they are.
    TDadosConexao dados;
    if (Aplicacao) {
        // The trimmed text is written back into the context, so later readers and the exact
        // comparison in ConfiguracoesDriver both see it without padding.
        Aplicacao->SetBancoDados(rtl::Trim(Aplicacao->BancoDados()));
        dados.BancoDados = Aplicacao->BancoDados();
        dados.DriverBanco = Aplicacao->DriverBanco();
        dados.DataBase = Aplicacao->DataBase();
        dados.UsuarioOracle = Aplicacao->UsuarioOracle();
        dados.SenhadoBanco = Aplicacao->SenhadoBanco();
        dados.UsuarioPadraoFirebird = Aplicacao->UsuarioPadraoFirebird();
        dados.Espelhado = Aplicacao->Espelhado();
    }

    // Runs at most once, because ConfiguracoesDriver yields at most one set-up. Params is replaced
    // as a whole, not merged.
    for (const TConfiguracaoDriver &c : ConfiguracoesDriver(dados)) {
        SQLConnection->SetDriverName(c.DriverName);
        SQLConnection->SetConnectionName(c.ConnectionName);
        SQLConnection->SetGetDriverFunc(c.GetDriverFunc);
        SQLConnection->SetLibraryName(c.LibraryName);
        SQLConnection->SetVendorLib(c.VendorLib);
        SQLConnection->Params() = c.Params;
        // Firebird through QIBASE (a database file on the embedded engine or
        // "host:/path" on a server); the other kinds through ODBC.
        SQLConnection->SetQtDriver(DialetoBanco(dados.BancoDados).DriverQt);
    }

    // Each call that gets this far creates another server module. Earlier ones stay children of
    // this module until its destructor deletes them.
    CriaServidor();
}

void TdmConexao::CriaServidor()
{
    // The new module becomes a child of this one and shares SQLConnection. FServidor is a
    // QPointer, so it reads null if that module is deleted elsewhere.
    FServidor = new TdmConexaoServer(this, SQLConnection);
    VinculaClientes();
}

TdmConexaoServer *TdmConexao::ServidorObrigatorio() const
{
    // Raises through DatabaseError, so a forwarded call never reaches a null module.
    if (!FServidor)
        DatabaseError(QStringLiteral("Módulo servidor da conexão não criado."), this);
    return FServidor;
}

// ---------------------------------------------------------------------------
// Forwarded operations
// ---------------------------------------------------------------------------
QString TdmConexao::ExecutaSQLString(const QString &sPfComando)
{
    // Every forward of this kind raises when no server module exists. Failures inside the module
    // follow its own rules: '' or -1 for value queries, false for the others.
    return ServidorObrigatorio()->ExecutaSQLString(sPfComando);
}

int TdmConexao::ExecutaSQLInteger(const QString &sPfComando)
{
    return ServidorObrigatorio()->ExecutaSQLInteger(sPfComando);
}

double TdmConexao::ExecutaSQLFloat(const QString &sPfComando)
{
    return ServidorObrigatorio()->ExecutaSQLFloat(sPfComando);
}

bool TdmConexao::ExecutaDML(const QString &sPfComando, bool pClonaConexao)
{
    return ServidorObrigatorio()->ExecutaDML(sPfComando, pClonaConexao);
}

bool TdmConexao::ExecutaDMLParam(TSQLDataSet *sdsPfDataset)
{
    return ServidorObrigatorio()->ExecutaDMLParam(sdsPfDataset);
}

bool TdmConexao::ExecutaDireto(const QString &sPfComando)
{
    return ServidorObrigatorio()->ExecutaDireto(sPfComando);
}

bool TdmConexao::IniciaTransacao()
{
    return ServidorObrigatorio()->IniciaTransacao();
}

bool TdmConexao::ComitaTransacao()
{
    return ServidorObrigatorio()->ComitaTransacao();
}

bool TdmConexao::RollbackTransacao()
{
    return ServidorObrigatorio()->RollbackTransacao();
}

void TdmConexao::FechaSds(const QString &pNomeSds)
{
    ServidorObrigatorio()->FechaSds(pNomeSds);
}

void TdmConexao::GravaBanco(const QString &pJson)
{
    ServidorObrigatorio()->GravaBanco(pJson);
}

QString TdmConexao::GetMensagemErro() const
{
    // Answers an empty text instead of raising, so error displays work even before any server
    // module exists.
    return FServidor ? FServidor->GetMensagemErro() : QString();
}

void TdmConexao::SetMensagemErro(const QString &sPfMensagemErro)
{
    ServidorObrigatorio()->SetMensagemErro(sPfMensagemErro);
}

void TdmConexao::RemoveSessaoAtiva()
{
    ServidorObrigatorio()->RemoveSessaoAtiva();
}

double TdmConexao::RetornaIDSessaoUsuario() const
{
    // Answers -1 when there is no server module.
    return FServidor ? FServidor->RetornaIDSessaoUsuario() : -1;
}

bool TdmConexao::EmTransacao() const
{
    // Asks the connection itself, so a transaction begun through any server module counts.
    return SQLConnection->InTransaction();
}

// ---------------------------------------------------------------------------
// Queries into client datasets
// ---------------------------------------------------------------------------
std::unique_ptr<TClientDataSet> TdmConexao::ConsultaParaDataset(const QString &sPfComando,
                                                                const QString &pTabela,
                                                                const QString &pChave)
{
    // Closed so that the new command text takes effect for the provider.
    cdsConsulta->Close();
    cdsConsulta->SetCommandText(sPfComando);
    // The provider's records go straight into the new dataset: opening
    // cdsConsulta and copying its data out would build every record once
    // more, and a packet between them every value once more. Its BeforeOpen
    // binds the provider of the current server module, as an open would.
    if (cdsConsulta->BeforeOpen)
        cdsConsulta->BeforeOpen(cdsConsulta);
    TDataSetProvider *provedor = cdsConsulta->Provider();
    if (!provedor)
        DatabaseError(QStringLiteral("Missing data provider or data packet"), cdsConsulta);

    // Made without an owner: the returned unique_ptr is its only owner.
    auto novo = std::make_unique<TClientDataSet>();
    // Reconcile errors and cancels go to the module's standard handlers, whether or not a table is
    // given.
    novo->OnReconcileError = [this](TCustomClientDataSet *d, EReconcileError &e, TUpdateKind k,
                                    TReconcileAction &a) { cdsPadraoReconcileError(d, e, k, a); };
    novo->AfterCancel = [this](TDataSet *d) { cdsPadraoAfterCancel(d); };
    // Without a table no write-back handlers are set, and edits stay in the dataset's change log.
    if (!pTabela.isEmpty()) {
        novo->AfterPost = [this](TDataSet *d) { cdsTempAfterPost(d); };
        novo->AfterDelete = [this](TDataSet *d) { cdsTempAfterDelete(d); };
        // The table and the key travel with the dataset as the names of its
        // first two aggregates (inactive, invisible: storage only).
        TAggregate &tabela = novo->Aggregates().Add();
        tabela.AggregateName = pTabela;
        if (!pChave.isEmpty()) {
            TAggregate &chave = novo->Aggregates().Add();
            chave.AggregateName = pChave;
        }
    }
    // Records are fetched with cdsConsulta's command and parameters, but cdsConsulta itself is
    // never opened.
    provedor->GetRecordsInto(*novo, cdsConsulta->CommandText(), &cdsConsulta->Params());
    return novo;
}

bool TdmConexao::RetornaDataset(std::unique_ptr<TClientDataSet> &PfcdsTemp,
                                const QString &sPfComando, const QString &pTabela,
                                const QString &pChave)
{
    QString mensagem;
    try {
        // The key names are handed over before the query, so the server's after-open handler can
        // mark those fields as key fields for later key-only updates.
        if (!pChave.isEmpty())
            ServidorObrigatorio()->SetChaveSdsConsulta(pChave);
        // The assignment happens only after the query succeeds. A failure therefore leaves the
        // caller's pointer untouched; a success frees the dataset it held before.
        PfcdsTemp = ConsultaParaDataset(sPfComando, pTabela, pChave);
        return true;
    } catch (const std::exception &e) {
        // The message is kept both for the retry test and for the caller.
        mensagem = MensagemExcecao(e);
    }

    // A server dataset left open by an interrupted call: close it and try
    // once more.
    if (mensagem.toUpper().contains(QStringLiteral("OPEN DATASET"))) {
        try {
            // The key is set again because the server's after-open handler clears it after each
            // use.
            if (!pChave.isEmpty())
                ServidorObrigatorio()->SetChaveSdsConsulta(pChave);
            // Closes the server dataset named "sdsConsulta" and the client side before the second
            // attempt.
            ServidorObrigatorio()->FechaSds(QStringLiteral("sdsConsulta"));
            cdsConsulta->Close();
            PfcdsTemp = ConsultaParaDataset(sPfComando, pTabela, pChave);
            return true;
        } catch (const std::exception &e) {
            mensagem = MensagemExcecao(e);
        }
    }

    // A failure while closing is swallowed, so the message kept from the query is the one the
    // caller sees.
    try {
        cdsConsulta->Close();
    } catch (...) {
    }
    // The message is stored only when a server module exists. Without one, the caller gets false
    // with no message.
    if (FServidor)
        FServidor->SetMensagemErro(mensagem);
    return false;
}

void TdmConexao::cdsTempAfterPost(TDataSet *DataSet)
{
    auto *cds = qobject_cast<TClientDataSet *>(DataSet);
    if (!cds || cds->Aggregates().Count() == 0)
        return;
    // The table name is read from aggregate 0 and the key from aggregate 1, both set by
    // ConsultaParaDataset.
    const QString tabela = cds->Aggregates()[0].AggregateName;
    const QString chave = cds->Aggregates().Count() > 1 ? cds->Aggregates()[1].AggregateName
                                                        : NomeAgregadoVazio;
    // A limit of 0 makes any refused row a failure. On failure the posted row is put back into
    // edit so the user can correct it and post again.
    if (!ApplyUpdatesMem(cds, tabela, 0, chave))
        cds->Edit();
}

void TdmConexao::cdsTempAfterDelete(TDataSet *DataSet)
{
    auto *cds = qobject_cast<TClientDataSet *>(DataSet);
    if (!cds || cds->Aggregates().Count() == 0)
        return;
    const QString tabela = cds->Aggregates()[0].AggregateName;
    const QString chave = cds->Aggregates().Count() > 1 ? cds->Aggregates()[1].AggregateName
                                                        : NomeAgregadoVazio;
    // CancelUpdates discards every pending change of the dataset, which brings a refused deleted
    // row back.
    if (!ApplyUpdatesMem(cds, tabela, 0, chave))
        cds->CancelUpdates();
}

bool TdmConexao::ApplyUpdatesMem(TClientDataSet *pCds, const QString &pTabela, int pMaxErro,
                                 const QString &pChave)
{
    // Answers true without contacting the server when there is nothing to send, so a dataset with
    // no changes needs no server module.
    if (!pCds || pCds->ChangeCount() == 0)
        return true;
    const bool resultado =
        ServidorObrigatorio()->ApplyUpdatesMem(pCds->Delta(), pTabela, pMaxErro, pChave);
    // The log is merged only on success, so after a failure the same changes are still pending and
    // will be sent again.
    if (resultado)
        pCds->MergeChangeLog();
    return resultado;
}

void TdmConexao::GravaBanco(const QString &pJson, TClientDataSet *pDataset)
{
    // Raises before anything is read or written.
    if (!pDataset)
        DatabaseError(QStringLiteral("Dataset não informado."), this);
    TdmConexaoServer *servidor = ServidorObrigatorio();
    // Raises on malformed JSON or a missing "tabela" member.
    const TGravacaoJSON g = LeGravacaoJSON(pJson);

    const QStringList colunas = servidor->RetornaColunasTabela(g.Tabela);
    if (colunas.isEmpty())
        DatabaseError(QStringLiteral("Tabela [%1] não encontrada no banco de dados.").arg(g.Tabela));
    auto nomeCatalogo = [&](const QString &nome) { return NomeColunaCatalogo(colunas, nome, g.Tabela); };
    // Called only as a check: the first member that is not a column raises before any row is
    // written.
    for (const QString &campo : g.Campos)
        nomeCatalogo(campo);

    // A non-blank "where" member lists the key columns; otherwise the table's primary key is used.
    const QString listaChaves =
        g.Where.trimmed().isEmpty() ? RetornaChavePrimaria(g.Tabela) : g.Where;
    const QStringList chaves = ListaChavesGravacao(listaChaves);
    for (const QString &chave : chaves)
        nomeCatalogo(chave);

    pDataset->Close();
    // The table name is upper-cased as written in the JSON, after the catalogue has already
    // confirmed that the table exists.
    QString comando = QStringLiteral("select * from ") + rtl::Trim(g.Tabela).toUpper();
    pDataset->Params().Clear();

    // Key condition from the first row's members that are key columns; each
    // parameter takes the member's kind of value.
    QString condicao;
    QStringList camposChave;
    if (!g.Linhas.empty()) {
        // The key condition is built from the first row only. For example, a first row {"id": 7,
        // "nome": "A"} with primary key ID gives " where  ID = :ID" with an ftInteger parameter. A
        // later row that lacks the member binds null for it.
        for (const auto &[nome, valor] : g.Linhas.front()) {
            const QString coluna = nomeCatalogo(nome);
            if (!chaves.contains(coluna.toUpper()))
                continue;
            condicao += (condicao.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" and ")) + coluna
                      + QStringLiteral(" = :") + coluna;
            TFieldType tipo = ftString;
            switch (valor.typeId()) {
            case QMetaType::Int: tipo = ftInteger; break;
            case QMetaType::LongLong: tipo = ftLargeint; break;
            case QMetaType::Double: tipo = ftFloat; break;
            case QMetaType::Bool: tipo = ftBoolean; break;
            default: tipo = ftString; break;
            }
            pDataset->Params().CreateParam(tipo, coluna, ptInput);
            camposChave << coluna;
        }
    }
    // With no key member the condition "1 = 0" matches nothing. Every "E" row is then appended,
    // and any other action deletes nothing.
    comando += condicao.isEmpty() ? QStringLiteral(" where 1 = 0") : QStringLiteral(" where ") + condicao;
    pDataset->SetCommandText(comando);

    for (const auto &linha : g.Linhas) {
        // Reopened for each row, with that row's key values as parameters.
        pDataset->Close();
        AtribuiChavesGravacao(pDataset, camposChave, linha);
        pDataset->Open();
        // Acao "E" edits the matching row or appends one when none matches.
        if (g.Acao == QLatin1String("E")) {
            if (pDataset->IsEmpty())
                pDataset->Append();
            else
                pDataset->Edit();
            // Date-kind fields take text through ValorDataHoraGravacao. Every other value goes to
            // SetValue unchanged, including numbers written as text.
            for (const auto &[nome, v] : linha) {
                TField *campo = pDataset->FieldByName(nomeCatalogo(nome));
                TDateTime dt = 0;
                if (IsNullValue(v))
                    campo->Clear();
                else if ((campo->DataType() == ftDate || campo->DataType() == ftTime
                          || campo->DataType() == ftDateTime || campo->DataType() == ftTimeStamp)
                         && ValorDataHoraGravacao(v, dt))
                    campo->SetAsDateTime(dt);
                else
                    campo->SetValue(v);
            }
            // Any after-post handler of the caller's dataset runs here, once for each row.
            pDataset->Post();
        } else if (!pDataset->IsEmpty()) {
            // Any action other than "E" deletes only the first matching row, and nothing when no
            // row matches.
            pDataset->Delete();
        }
    }
}

QString TdmConexao::RetornaChavePrimaria(const QString &Tabela)
{
    return ServidorObrigatorio()->RetornaChavePrimaria(Tabela);
}

bool TdmConexao::PovoaColunaDataset(TClientDataSet *pCds, const QString &pColuna,
                                    const QString &pSQL, const QString &pSeparador)
{
    try {
        // A stack dataset on the server module's dspExecutaDMLParamDS provider, which accepts
        // command text.
        TClientDataSet temp(this);
        temp.SetProvider(ServidorObrigatorio()->dspExecutaDMLParamDS);
        temp.SetCommandText(pSQL);
        // ParseSQL creates one parameter for each ":name" in pSQL.
        temp.Params().ParseSQL(pSQL, true);

        for (pCds->First(); !pCds->Eof(); pCds->Next()) {
            temp.SetProvider(ServidorObrigatorio()->dspExecutaDMLParamDS);
            // A parameter with no same-named field in pCds keeps the value it had for the previous
            // row.
            for (int i = 0; i < temp.Params().Count(); ++i) {
                TParam &p = temp.Params()[i];
                if (TField *f = pCds->FindField(p.Name()))
                    p.SetValue(f->Value());
            }
            temp.Open();
            QStringList partes;
            // Only the first column is used. With the separator ", " and result rows "A" and "B",
            // the column becomes "A, B"; with no result rows it becomes an empty text.
            for (temp.First(); !temp.Eof(); temp.Next())
                partes << temp.Fields()[0]->AsString();
            // Each row is posted on its own, so pCds's own post handlers run once per row.
            pCds->Edit();
            pCds->FieldByName(pColuna)->SetAsString(partes.join(pSeparador));
            pCds->Post();
            temp.Close();
        }
        return true;
    } catch (const std::exception &e) {
        if (FServidor)
            FServidor->SetMensagemErro(MensagemExcecao(e));
        return false;
    }
}

void TdmConexao::TratarTransacao(const QString &PTipo, bool PEmTransacao)
{
    // The caller's surrounding transaction is left alone: none of the three codes acts.
    if (PEmTransacao)
        return;
    if (PTipo == QLatin1String("I")) {
        // A failed begin leaves its message in the server module. Codes other than I, C and R do
        // nothing.
        IniciaTransacao();
    } else if (PTipo == QLatin1String("C")) {
        // A failed commit has already been rolled back by the server module;
        // the user must know that the work was not saved.
        if (!ComitaTransacao())
            ui::MessageDlg(QStringLiteral("Erro ao confirmar a transação - ") + GetMensagemErro(),
                           ui::mtError, ui::mbOK);
    } else if (PTipo == QLatin1String("R")) {
        RollbackTransacao();
    }
}

void TdmConexao::HabilitaMonitor(bool pAtivar)
{
    if (pAtivar) {
        SQLMonitor1->SetSQLConnection(SQLConnection);
        SQLMonitor1->SetActive(true);
    } else {
        // The monitor is switched off before it is detached from the connection.
        SQLMonitor1->SetActive(false);
        SQLMonitor1->SetSQLConnection(nullptr);
    }
    SQLMonitor1->TraceList().clear();
    FArquivoMonitor.Reinicia();
}

void TdmConexao::sdsPadraoBeforeOpen(TDataSet *DataSet)
{
    // Only SQL datasets get the hook; any other dataset passes through unchanged.
    if (auto *sds = qobject_cast<TSQLDataSet *>(DataSet))
        GanchoSQL(sds, RegrasConexaoCliente(), nullptr);
}

void TdmConexao::SQLConnectionAfterConnect()
{
    LiberaMemoria();
    if (!Aplicacao)
        return;
    // Each database kind's dialect gives its own command; kinds without one give an empty text and
    // nothing runs.
    const QString idioma = DialetoBanco(Aplicacao->TipoBanco()).ComandoIdioma;
    // Runs through the server module on the shared connection, so one must exist before the
    // connection opens. A failure only leaves its message there and does not undo the connect.
    if (!idioma.isEmpty())
        ExecutaDML(idioma, false);
}

void TdmConexao::tmrMemoriaTimer()
{
    // Stopping and restarting makes the interval count from the end of the check, so slow checks
    // never pile up.
    tmrMemoria->stop();
    // 120000 KiB is about 117 MiB.
    if (MemoriaUsadaKB() > 120000)
        LiberaMemoria();
    tmrMemoria->start();
}
