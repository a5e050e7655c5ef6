/*
 * Implements the in-process server module, which runs SQL on a shared connection it is given,
 * together with the JSON-write helpers that the client module also uses. The constructor builds
 * named SQL datasets, most of them paired with a provider, and binds them to the connection
 * through SetaConexao. Value queries, statements and transactions report failure through their
 * return values and keep the text in sPvMensagemErro. Three fields carry state between calls:
 * tPbTD from begin to commit or rollback, sPvTabela from ApplyUpdatesMem to the provider's
 * table-name handler, and sPvChave from SetChaveSdsConsulta to the next open of sdsConsulta.
 * GravaBanco parses with LeGravacaoJSON, checks every name against RetornaColunasTabela, and
 * writes row by row through cdsAux1.
 */
#include "framework/udmConexaoServer.h"
#include "framework/UAplicacaoWeb.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/LeituraJSON.h"
#include "framework/MsgErro.h"
#include "framework/UAplicacao.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <memory>

namespace {

TTipoBanco BancoDadosAtual()
{
    // Without a session context the undefined kind is used, and its dialect supplies the catalogue
    // commands.
    return Aplicacao ? Aplicacao->TipoBanco() : TTipoBanco::Indefinido;
}

QVariant ValorJSON(const nlohmann::ordered_json &v)
{
    if (v.is_null())
        return QVariant();
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_boolean())
        return v.get<bool>();
    // Integers that fit an int become int, and larger ones become qint64: 42 gives an int,
    // 3000000000 gives a qint64. An unsigned value above the qint64 range raises.
    if (v.is_number_integer() || v.is_number_unsigned()) {
        qint64 n = 0;
        if (!InteiroJSON(v, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), n))
            throw rtl::Exception(QStringLiteral("JSON inválido: o número %1 não cabe em um campo.")
                                     .arg(QString::fromStdString(v.dump())));
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return int(n);
        return n;
    }
    if (v.is_number_float())
        return v.get<double>();
    // Arrays and objects are kept as their compact JSON text.
    return QString::fromStdString(v.dump());
}

QString MembroTexto(const nlohmann::ordered_json &obj, const char *nome)
{
    auto it = obj.find(nome);
    // A missing or null member gives an empty text. Numbers and booleans give their JSON text, so
    // 5 becomes "5".
    if (it == obj.end() || it->is_null())
        return QString();
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

bool EhCampoDataHora(TFieldType t)
{
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}

// A JSON value into a field of the same name: dates written as text are read
// in the year-first form of the JSON, numbers written as text with a point.
void AtribuiValorCampo(TField *campo, const QVariant &valor)
{
    if (IsNullValue(valor)) {
        campo->Clear();
        return;
    }
    // Only text values are converted. Numbers, booleans and JSON texts of other kinds go to
    // SetValue as they are.
    if (valor.typeId() == QMetaType::QString) {
        const QString texto = valor.toString();
        if (EhCampoDataHora(campo->DataType())) {
            TDateTime dt = 0;
            // The year-first JSON form is tried first, then the rtl's default date settings.
            if (ValorDataHoraGravacao(valor, dt) || rtl::TryStrToDateTime(texto, dt)) {
                campo->SetAsDateTime(dt);
                return;
            }
        } else if (EhCampoNumerico(campo->DataType())) {
            bool ok = false;
            // The C locale reads "12.5" whatever the system locale is. Text that does not parse,
            // such as "12,5", falls through to SetValue unchanged.
            const double d = QLocale::c().toDouble(rtl::Trim(texto), &ok);
            if (ok) {
                campo->SetValue(d);
                return;
            }
        }
    }
    campo->SetValue(valor);
}

// A condition no row meets, so a dataset opened with it has its columns and no rows.
const QString SemChave = QStringLiteral(" where 1 = 0");

} // namespace

// ---------------------------------------------------------------------------
// JSON request of GravaBanco
// ---------------------------------------------------------------------------
TGravacaoJSON LeGravacaoJSON(const QString &pJson)
{
    nlohmann::ordered_json doc;
    try {
        const QByteArray utf8 = pJson.toUtf8();
        // The text is handed to the parser as UTF-8.
        doc = LeJSONLimitado(utf8.toStdString());
    } catch (const nlohmann::json::exception &e) {
        // Parser errors are turned into rtl::Exception with the "JSON inválido" prefix, so callers
        // catch one kind of error.
        throw rtl::Exception(QStringLiteral("JSON inválido: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!doc.is_object())
        throw rtl::Exception(QStringLiteral("JSON inválido: esperado um objeto."));

    TGravacaoJSON g;
    g.Tabela = rtl::Trim(MembroTexto(doc, "tabela"));
    if (g.Tabela.isEmpty())
        throw rtl::Exception(QStringLiteral("JSON inválido: \"tabela\" não informada."));
    // "where" and "acao" are optional and come back empty when missing or null.
    g.Where = MembroTexto(doc, "where");
    g.Acao = MembroTexto(doc, "acao");

    auto linhas = doc.find("dataset");
    // A missing or null "dataset" gives no rows, not an error.
    if (linhas != doc.end() && !linhas->is_null()) {
        if (!linhas->is_array())
            throw rtl::Exception(QStringLiteral("JSON inválido: \"dataset\" deve ser uma lista."));
        for (const auto &obj : *linhas) {
            if (!obj.is_object())
                throw rtl::Exception(
                    QStringLiteral("JSON inválido: cada linha de \"dataset\" deve ser um objeto."));
            std::vector<std::pair<QString, QVariant>> linha;
            // Members keep their order and spelling within each row.
            for (auto it = obj.begin(); it != obj.end(); ++it) {
                const QString nome = QString::fromStdString(it.key());
                linha.emplace_back(nome, ValorJSON(it.value()));
                // Campos collects distinct names across all rows, ignoring case and keeping the
                // first spelling. Rows {"Id":1} and {"ID":2,"Nome":"x"} give Campos Id, Nome.
                bool existe = false;
                for (const QString &c : g.Campos)
                    existe = existe || c.compare(nome, Qt::CaseInsensitive) == 0;
                if (!existe)
                    g.Campos << nome;
            }
            g.Linhas.push_back(std::move(linha));
        }
    }
    return g;
}

QStringList ListaChavesGravacao(const QString &Chaves)
{
    QStringList lista;
    // Commas, whitespace and double quotes all separate names, so "\"ID\", empresa" gives ID and
    // EMPRESA.
    static const QRegularExpression separadores(QStringLiteral("[,\\s\"]+"));
    for (const QString &parte : Chaves.split(separadores, Qt::SkipEmptyParts)) {
        // Upper-cased, so callers compare them with upper-cased catalogue names.
        const QString nome = rtl::Trim(parte).toUpper();
        if (!nome.isEmpty())
            lista << nome;
    }
    return lista;
}

bool ValorDataHoraGravacao(const QVariant &Valor, TDateTime &DataHora)
{
    // Only non-null text can be a date. Other kinds answer false and are written as they are.
    if (IsNullValue(Valor) || Valor.typeId() != QMetaType::QString)
        return false;
    const QString texto = rtl::Trim(Valor.toString());
    if (texto.isEmpty())
        return false;
    // Brazilian settings with a year-first short date and "-" as separator, which reads the
    // "yyyy-mm-dd" form, with or without a time.
    rtl::FormatSettings fs = rtl::FormatSettings::Brazilian();
    fs.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    fs.DateSeparator = u'-';
    TDateTime dt = 0;
    bool ok = rtl::TryStrToDateTime(texto, dt, fs);
    if (!ok) {
        // Falls back to ISO 8601, first with milliseconds and then without. The result is
        // converted to local time, so a stated offset is honoured.
        QDateTime iso = QDateTime::fromString(texto, Qt::ISODateWithMs);
        if (!iso.isValid())
            iso = QDateTime::fromString(texto, Qt::ISODate);
        if (iso.isValid()) {
            dt = rtl::QDateTimeToDateTime(iso.toLocalTime());
            ok = true;
        }
    }
    // A result of 10 or less, such as a time of day with no date, is refused.
    if (!ok || dt <= 10)
        return false;
    DataHora = dt;
    return true;
}

// ---------------------------------------------------------------------------
// Creation and destruction
// ---------------------------------------------------------------------------
TSQLDataSet *TdmConexaoServer::CriaSds(const QString &Nome, const QString &Comando)
{
    // Owned by the module and named, so it can be found by object name.
    auto *ds = new TSQLDataSet(this);
    ds->setObjectName(Nome);
    ds->SetMaxBlobSize(-1);
    // An empty command leaves the statement for callers to set.
    if (!Comando.isEmpty())
        ds->SetCommandText(Comando);
    return ds;
}

TDataSetProvider *TdmConexaoServer::CriaDsp(const QString &Nome, TSQLDataSet *DataSet,
                                            TProviderOptions Opcoes, TUpdateMode Modo)
{
    // Owned by the module and bound to the given dataset, with the given options and update mode.
    auto *p = new TDataSetProvider(this);
    p->setObjectName(Nome);
    p->SetDataSet(DataSet);
    p->SetOptions(Opcoes);
    p->SetUpdateMode(Modo);
    return p;
}

TdmConexaoServer::TdmConexaoServer(QObject *AOwner, TSQLConnection *Conexao)
    : TModuloServidor(AOwner, RegrasConexaoServer())
{
    setObjectName(QStringLiteral("dmConexaoServer"));
    // The connection is used but not owned by this module.
    sqlCon = Conexao;

    // Datasets without a designed statement that serve the interface
    // components, the connection module and this module.
    const TProviderOptions texto(poAllowCommandText);
    // Each entry holds references to two member pointers, so the loop fills the members
    // themselves. "Aux1" gives sdsAux1 and dspAux1.
    struct Par { TSQLDataSet *&sds; TDataSetProvider *&dsp; const char *stem; };
    Par pares[] = {
        {sdsSelRegistro, dspSelRegistro, "SelRegistro"},
        {sdsEditSelRegistro, dspEditSelRegistro, "EditSelRegistro"},
        {sdsBuscaUmRegistro, dspBuscaUmRegistro, "BuscaUmRegistro"},
        {sdsBuscaInativo, dspBuscaInativo, "BuscaInativo"},
        {sdsTipoTela, dspTipoTela, "TipoTela"},
        {sdsDBGridBrevik, dspDBGridBrevik, "DBGridBrevik"},
        {sdsDBGridPanelBrevik, dspDBGridPanelBrevik, "DBGridPanelBrevik"},
        {sdsConfigGrade, dspConfigGrade, "ConfigGrade"},
        {sdsConfigGradeAux, dspConfigGradeAux, "ConfigGradeAux"},
        {sdsFileTextCam, dspFileTextCam, "FileTextCam"},
        {sdsTransacao, dspTransacao, "Transacao"},
        {sdsGravaRegistro, dspGravaRegistro, "GravaRegistro"},
        {sdsAux1, dspAux1, "Aux1"},
    };
    for (Par &p : pares) {
        const QString stem = QString::fromLatin1(p.stem);
        p.sds = CriaSds(QStringLiteral("sds") + stem);
        p.dsp = CriaDsp(QStringLiteral("dsp") + stem, p.sds, texto);
    }

    // A fixed statement, which clients may still replace because the provider allows command text.
    sdsAux = CriaSds(QStringLiteral("sdsAux"),
                     QStringLiteral("select EMPRESA from GER_EMPRESA where EMPRESA = 0"));
    dspAux = CriaDsp(QStringLiteral("dspAux"), sdsAux, texto);

    sdsConsulta = CriaSds(QStringLiteral("sdsConsulta"));
    sdsConsulta->AfterOpen = [this](TDataSet *d) { sdsConsultaAfterOpen(d); };
    // Besides taking command text, it keeps the server's row order.
    dspConsulta = CriaDsp(QStringLiteral("dspConsulta"), sdsConsulta,
                          TProviderOptions(poAllowCommandText) | poRetainServerOrder);

    sdsFileTextReg = CriaSds(QStringLiteral("sdsFileTextReg"),
                             QStringLiteral("select * from GER_REGISTRO_CAPA where PROCESSO = :Processo"));
    // No options: clients cannot replace this statement.
    dspFileTextReg = CriaDsp(QStringLiteral("dspFileTextReg"), sdsFileTextReg, {});

    sdsExecutaDMLParamDS = CriaSds(QStringLiteral("sdsExecutaDMLParamDS"));
    dspExecutaDMLParamDS = CriaDsp(QStringLiteral("dspExecutaDMLParamDS"), sdsExecutaDMLParamDS, texto);
    // After each execute the dataset's parameters are cleared.
    dspExecutaDMLParamDS->AfterExecute = [this](QObject *s, QVariant &o) {
        dspExecutaDMLParamDSAfterExecute(s, o);
    };

    dspGravaRegistro->OnGetTableName = [this](QObject *s, TDataSet *d, QString &t) {
        dspGravaRegistroGetTableName(s, d, t);
    };
    // Where-all is the resting mode; ApplyUpdatesMem switches to key-only only for the duration of
    // one call.
    dspGravaRegistro->SetUpdateMode(upWhereAll);

    sdsAgenda = CriaSds(QStringLiteral("sdsAgenda"),
                        QStringLiteral("SELECT * FROM GER_AGENDAMENTO WHERE MENU = :Menu"));
    sdsAgenda->AfterOpen = [this](TDataSet *d) { sdsAgendaAfterOpen(d); };
    // Both agenda providers update by key; the after-open handler marks MENU and CONTADOR as key
    // fields.
    dspAgenda = CriaDsp(QStringLiteral("dspAgenda"), sdsAgenda, {}, upWhereKeyOnly);

    sdsAgendaProc = CriaSds(QStringLiteral("sdsAgendaProc"),
                            QStringLiteral("SELECT * FROM GER_AGENDAMENTO WHERE MENU = :Menu AND "
                                           "CONTADOR = :Contador order by FREQUENCIA"));
    sdsAgendaProc->AfterOpen = [this](TDataSet *d) { sdsAgendaAfterOpen(d); };
    dspAgendaProc = CriaDsp(QStringLiteral("dspAgendaProc"), sdsAgendaProc, {}, upWhereKeyOnly);

    sdsEmailSMS = CriaSds(QStringLiteral("sdsEmailSMS"));
    // Quote characters are used around names in the statements this provider builds.
    dspEmailSMS = CriaDsp(QStringLiteral("dspEmailSMS"), sdsEmailSMS,
                          TProviderOptions(poAllowCommandText) | poUseQuoteChar, upWhereKeyOnly);

    sdsRevendaAtual = CriaSds(QStringLiteral("sdsRevendaAtual"),
                              QStringLiteral("select * from GER_REVENDA where EMPRESA = :Empresa and "
                                             "REVENDA = :Revenda"));
    dspRevendaAtual = CriaDsp(QStringLiteral("dspRevendaAtual"), sdsRevendaAtual, {});

    // These four have no provider. The value queries, statements and catalogue look-ups use them
    // directly.
    sdsExecutaSQL = CriaSds(QStringLiteral("sdsExecutaSQL"));
    sdsExecutaDML = CriaSds(QStringLiteral("sdsExecutaDML"));
    sdsConsultaLoc = CriaSds(QStringLiteral("sdsConsultaLoc"));
    sdsConsultaExt = CriaSds(QStringLiteral("sdsConsultaExt"));

    cdsAux1 = new TClientDataSet(this);
    cdsAux1->setObjectName(QStringLiteral("cdsAux1"));
    // The writable client dataset that GravaBanco writes through.
    cdsAux1->SetProvider(dspAux1);
    LigaEventosPadrao(cdsAux1);

    SQLMonitor1 = new TSQLMonitor(this);
    SQLMonitor1->setObjectName(QStringLiteral("SQLMonitor1"));
    SQLMonitor1->OnLogTrace = [this](QObject *s, const TDBXTraceInfo &t) { SQLMonitor1LogTrace(s, t); };

    // The session keep-alive runs only once a session is registered; the
    // memory timer of this module has nothing to do (the client module trims).
    tmrSessoes = new QTimer(this);
    tmrSessoes->setObjectName(QStringLiteral("tmrSessoes"));
    tmrSessoes->setInterval(300000);
    connect(tmrSessoes, &QTimer::timeout, this,
            [this] { ui::ReportExceptions([this] { tmrSessoesTimer(); }); });
    tmrMemoria = new QTimer(this);
    tmrMemoria->setObjectName(QStringLiteral("tmrMemoria"));
    tmrMemoria->setInterval(150000);
    // Unlike the session timer, its handler is called without the exception reporter.
    connect(tmrMemoria, &QTimer::timeout, this, [this] { tmrMemoriaTimer(); });
    tmrMemoria->start();

    // Runs last, so every dataset created above exists when the datasets are bound to the
    // connection.
    SetaConexao(Aplicacao);
}

TdmConexaoServer::~TdmConexaoServer()
{
    try {
        // The session row is removed first, while the datasets can still run SQL. Any failure is
        // swallowed so that destruction goes on.
        RemoveSessaoAtiva();
    } catch (...) {
    }
    for (QObject *c : children())
        if (auto *ds = qobject_cast<TSQLDataSet *>(c)) {
            try {
                // Each active SQL dataset is closed on its own, so one failing close does not stop
                // the others.
                if (ds->Active())
                    ds->Close();
            } catch (...) {
            }
        }
}

void TdmConexaoServer::SetaConexao(TAplicacao *)
{
    // The argument is ignored. Session and user ids return to -1, and a pending consulta key is
    // dropped.
    idUsuario = -1;
    idSessaoAtiva = -1;
    sPvChave.clear();
    VinculaDataSets(sqlCon);
}

// ---------------------------------------------------------------------------
// Value queries
// ---------------------------------------------------------------------------
TdmConexaoServer::TResultadoValor
TdmConexaoServer::ConsultaValor(const QString &sPfComando, const QString &Rotina,
                                const std::function<void(TField *)> &ler)
{
    try {
        sdsExecutaSQL->Close();
        // Rebound on every call, so the query always runs on the current connection.
        sdsExecutaSQL->SetSQLConnection(sqlCon);
        sdsExecutaSQL->SetCommandText(sPfComando);
        sdsExecutaSQL->Open();
        TResultadoValor r = TResultadoValor::SemLinha;
        // An empty result or one without columns answers SemLinha and never calls ler.
        if (!sdsExecutaSQL->IsEmpty() && sdsExecutaSQL->FieldCount() > 0) {
            sdsExecutaSQL->First();
            // ler sees only the first field of the first row.
            ler(sdsExecutaSQL->Fields()[0]);
            r = TResultadoValor::Valor;
        }
        sdsExecutaSQL->Close();
        return r;
    } catch (const std::exception &e) {
        sPvMensagemErro = MensagemExcecao(e);
        // The failure is logged with the routine's name, through the same dataset.
        GravaLogErroExecucao(sdsExecutaSQL, sqlCon, sPfComando, Rotina, sPvMensagemErro);
        return TResultadoValor::Falha;
    }
}

QString TdmConexaoServer::ExecutaSQLString(const QString &sPfComando)
{
    QString valor;
    const auto r = ConsultaValor(sPfComando, QStringLiteral("ExecutaSQLString"), [&](TField *f) {
        valor = f->IsNull() ? QString() : f->AsString();
    });
    // Null, no row and failure all answer an empty text.
    return r == TResultadoValor::Valor ? valor : QString();
}

int TdmConexaoServer::ExecutaSQLInteger(const QString &sPfComando)
{
    int valor = 0;
    const auto r = ConsultaValor(sPfComando, QStringLiteral("ExecutaSQLInteger"), [&](TField *f) {
        valor = f->IsNull() ? 0 : f->AsInteger();
    });
    // A null value gives 0; no row or a failure gives -1.
    return r == TResultadoValor::Valor ? valor : -1;
}

double TdmConexaoServer::ExecutaSQLFloat(const QString &sPfComando)
{
    double valor = 0;
    const auto r = ConsultaValor(sPfComando, QStringLiteral("ExecutaSQLFloat"), [&](TField *f) {
        valor = f->IsNull() ? 0.0 : f->AsFloat();
    });
    // The same rule as the integer query: 0 for null, -1 for no row or a failure.
    return r == TResultadoValor::Valor ? valor : -1;
}

void TdmConexaoServer::GravaLogErroExecucao(TSQLDataSet *DataSet, TSQLConnection *Conexao,
                                            const QString &Comando, const QString &Rotina,
                                            const QString &Mensagem)
{
    try {
        if (!Aplicacao)
            return;
        // The timestamp literal is written in the form of the session's database kind.
        const QString literal =
            DataHoraPSql(Aplicacao->BancoDados(), Aplicacao->DataHora(false, true));
        const QString insert =
            SQLLogErroExecucao(Aplicacao->Usuario(), literal, Mensagem, Comando, Rotina,
                               Aplicacao->Empresa(), Aplicacao->Revenda());
        // The dataset that just failed is reused for the insert, rebound to the connection the
        // failing command ran on.
        DataSet->Close();
        DataSet->SetSQLConnection(Conexao);
        DataSet->SetCommandText(insert);
        DataSet->ExecSQL();
    } catch (...) {
        // The log row is best effort: the caller already has its failure.
    }
}

// ---------------------------------------------------------------------------
// Statements
// ---------------------------------------------------------------------------
bool TdmConexaoServer::ExecutaDML(const QString &sPfComando, bool pClonaConexao)
{
    TSQLConnection *conexao = sqlCon;
    std::unique_ptr<TSQLConnection> clone;
    // With the flag set, the statement runs on a separate connection cloned from the shared one
    // and opened here.
    if (pClonaConexao) {
        try {
            if (!sqlCon)
                DatabaseError(QStringLiteral("Conexão não atribuída."), this);
            clone.reset(sqlCon->CloneConnection(nullptr));
            clone->Open();
            conexao = clone.get();
        } catch (const std::exception &e) {
            sPvMensagemErro = QStringLiteral("Erro ao buscar/clonar a conexão - ") + MensagemExcecao(e);
            // When cloning or opening fails, the statement never runs and no log row is written.
            return false;
        }
    }

    bool resultado = true;
    try {
        sdsExecutaDML->Close();
        sdsExecutaDML->SetSQLConnection(conexao);
        sdsExecutaDML->SetCommandText(sPfComando);
        sdsExecutaDML->ExecSQL();
    } catch (const std::exception &e) {
        resultado = false;
        sPvMensagemErro = MensagemExcecao(e);
        // The log row is written through the same connection the statement ran on.
        GravaLogErroExecucao(sdsExecutaDML, conexao, sPfComando, QStringLiteral("ExecutaDML"),
                             sPvMensagemErro);
    }

    if (clone) {
        // The dataset is rebound to the shared connection before the clone is freed, so it never
        // points at a closed clone.
        sdsExecutaDML->SetSQLConnection(sqlCon);
        try {
            clone->Close();
            clone.reset();
        } catch (const std::exception &e) {
            // A failure while freeing the clone makes the call answer false, even when the
            // statement succeeded.
            resultado = false;
            sPvMensagemErro = QStringLiteral("Erro ao liberar a conexão - ") + MensagemExcecao(e);
        }
    }
    return resultado;
}

bool TdmConexaoServer::ExecutaDMLParam(TSQLDataSet *sdsPfDataset)
{
    try {
        if (!sdsPfDataset)
            DatabaseError(QStringLiteral("Dataset não informado."), this);
        // The caller's dataset is rebound to the shared connection and stays bound to it. A
        // failure here writes no log row.
        sdsPfDataset->SetSQLConnection(sqlCon);
        sdsPfDataset->ExecSQL();
        return true;
    } catch (const std::exception &e) {
        sPvMensagemErro = MensagemExcecao(e);
        return false;
    }
}

bool TdmConexaoServer::ExecutaDireto(const QString &sPfComando)
{
    try {
        if (!sqlCon)
            DatabaseError(QStringLiteral("Conexão não atribuída."), this);
        // Runs the text on the connection without a dataset. A failure keeps the message and
        // writes no log row.
        sqlCon->ExecuteDirect(sPfComando);
        return true;
    } catch (const std::exception &e) {
        sPvMensagemErro = MensagemExcecao(e);
        return false;
    }
}

// ---------------------------------------------------------------------------
// Transaction
// ---------------------------------------------------------------------------
bool TdmConexaoServer::IniciaTransacao()
{
    try {
        if (!sqlCon)
            DatabaseError(QStringLiteral("Conexão não atribuída."), this);
        // A second begin would leave the first transaction without an owner
        // (its work neither committed nor rolled back by anyone): refuse it.
        if (tPbTD || sqlCon->InTransaction())
            DatabaseError(QStringLiteral("Já existe uma transação aberta nesta conexão."), this);
        // Read-committed isolation. The handle stays in tPbTD until commit or rollback frees it.
        tPbTD = sqlCon->BeginTransaction(ReadCommitted);
        return true;
    } catch (const std::exception &e) {
        sPvMensagemErro = MensagemExcecao(e);
        return false;
    }
}

bool TdmConexaoServer::ComitaTransacao()
{
    try {
        if (!tPbTD)
            DatabaseError(QStringLiteral("Não há transação aberta."), this);
        sqlCon->CommitFreeAndNil(tPbTD);
        return true;
    } catch (const std::exception &e) {
        // The message is captured before the rollback, which may overwrite sPvMensagemErro, so the
        // caller sees why the commit failed.
        const QString mensagem = MensagemExcecao(e);
        // A handle that is still set means the commit failed before freeing it, so the work is
        // rolled back.
        if (tPbTD)
            RollbackTransacao();
        sPvMensagemErro = mensagem;
        return false;
    }
}

bool TdmConexaoServer::RollbackTransacao()
{
    try {
        if (!tPbTD)
            DatabaseError(QStringLiteral("Não há transação aberta."), this);
        // Without an open transaction this answers false with a message instead of acting.
        sqlCon->RollbackFreeAndNil(tPbTD);
        return true;
    } catch (const std::exception &e) {
        sPvMensagemErro = MensagemExcecao(e);
        return false;
    }
}

bool TdmConexaoServer::EmTransacao() const
{
    // False when no connection is assigned.
    return sqlCon && sqlCon->InTransaction();
}

// ---------------------------------------------------------------------------
// Changes of client datasets
// ---------------------------------------------------------------------------
bool TdmConexaoServer::ApplyUpdatesMem(const DataPacket &pDelta, const QString &pTabela,
                                       int pMaxErro, const QString &pChave)
{
    bool resultado = true;
    try {
        if (!pChave.isEmpty())
            dspGravaRegistro->SetUpdateMode(upWhereKeyOnly);
        sdsGravaRegistro->Close();
        TClientDataSet temp(this);
        temp.SetProvider(dspGravaRegistro);
        // The statement "select 1 from T where 1 = 0" prepares the provider for that table without
        // fetching any rows.
        temp.SetCommandText(QStringLiteral("select 1 from ") + pTabela + SemChave);
        sPvTabela = pTabela;
        temp.Open();
        // The table-name handler clears sPvTabela after each answer, so the name is set again
        // after the open for the apply to use.
        sPvTabela = pTabela;
        // With pMaxErro 0, one refused row gives false; with 2, two refused rows still give true;
        // with -1, one refused row gives false.
        const TApplyResult r = dspGravaRegistro->ApplyUpdates(pDelta, pMaxErro);
        // A negative limit is the "no limit" of the apply; it still reports
        // any refused row as a failure of the call.
        if (r.ErrorCount > std::max(pMaxErro, 0))
            resultado = false;
        temp.Close();
    } catch (const std::exception &e) {
        sPvMensagemErro = MensagemExcecao(e);
        resultado = false;
    }
    // The table and the where-all mode are restored after success and after an exception alike.
    sPvTabela.clear();
    dspGravaRegistro->SetUpdateMode(upWhereAll);
    return resultado;
}

void TdmConexaoServer::dspGravaRegistroGetTableName(QObject *, TDataSet *, QString &TableName)
{
    // The stored name is used only when the provider has not resolved a table itself. It is
    // cleared after one use.
    if (TableName.isEmpty())
        TableName = sPvTabela;
    sPvTabela.clear();
}

void AtribuiChavesGravacao(TClientDataSet *DataSet, const QStringList &CamposChave,
                           const std::vector<std::pair<QString, QVariant>> &Linha)
{
    // For each key column, the last member of the row with that name, ignoring case, is used. A
    // missing member binds null. Date text is bound as a date and time.
    for (const QString &campoChave : CamposChave) {
        QVariant valor;
        for (const auto &[nome, v] : Linha)
            if (nome.compare(campoChave, Qt::CaseInsensitive) == 0)
                valor = v;
        TParam &p = DataSet->ParamByName(campoChave);
        TDateTime dt = 0;
        if (ValorDataHoraGravacao(valor, dt))
            p.SetAsDateTime(dt);
        else
            p.SetValue(valor);
    }
}

QString NomeColunaCatalogo(const QStringList &Colunas, const QString &Nome, const QString &Tabela)
{
    // Answers the catalogue's spelling, so " nome" gives "NOME" when the catalogue holds NOME. A
    // name the catalogue lacks raises.
    const QString procurado = rtl::Trim(Nome);
    for (const QString &c : Colunas)
        if (c.compare(procurado, Qt::CaseInsensitive) == 0)
            return c;
    DatabaseError(QStringLiteral("Coluna [%1] não existe na tabela [%2].").arg(procurado, Tabela));
}

void TdmConexaoServer::GravaBanco(const QString &pJson)
{
    const TGravacaoJSON g = LeGravacaoJSON(pJson);

    // Names that reach the statement come from the catalogue, never from the
    // JSON text: the table, the key columns and the members must all exist.
    const QStringList colunas = RetornaColunasTabela(g.Tabela);
    // An empty column list means the table is not in the catalogue.
    if (colunas.isEmpty())
        DatabaseError(QStringLiteral("Tabela [%1] não encontrada no banco de dados.").arg(g.Tabela));
    QStringList camposCatalogo;
    // Checks every member of every row and raises before anything is written.
    for (const QString &campo : g.Campos)
        camposCatalogo << NomeColunaCatalogo(colunas, campo, g.Tabela);

    const QString listaChaves = g.Where.trimmed().isEmpty() ? RetornaChavePrimaria(g.Tabela) : g.Where;
    const QStringList chaves = ListaChavesGravacao(listaChaves);
    for (const QString &chave : chaves)
        NomeColunaCatalogo(colunas, chave, g.Tabela);

    // Key condition from the row fields that are key columns.
    QString condicao;
    QStringList camposChave;
    // Keys come from the members of all rows, not only the first. With key ID and members Id and
    // Nome, the condition is " ID = :ID".
    for (const QString &campo : camposCatalogo) {
        if (!chaves.contains(campo.toUpper()))
            continue;
        condicao += (condicao.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" and ")) + campo
                  + QStringLiteral(" = :") + campo;
        camposChave << campo;
    }

    cdsAux1->Close();
    QString comando = QStringLiteral("select * from ") + g.Tabela.toUpper();
    // With no key member, "1 = 0" matches nothing, so every "E" row is appended.
    comando += condicao.isEmpty() ? SemChave : QStringLiteral(" where ") + condicao;
    sdsAux1->SetCommandText(comando);
    cdsAux1->Params().Clear();
    if (!condicao.isEmpty())
        cdsAux1->FetchParams();

    for (const auto &linha : g.Linhas) {
        cdsAux1->Close();
        // Each row reopens the dataset with its own key values.
        AtribuiChavesGravacao(cdsAux1, camposChave, linha);
        cdsAux1->Open();
        if (g.Acao == QLatin1String("E")) {
            if (cdsAux1->IsEmpty())
                cdsAux1->Append();
            else
                cdsAux1->Edit();
            for (const auto &[nome, v] : linha)
                AtribuiValorCampo(cdsAux1->FieldByName(NomeColunaCatalogo(colunas, nome, g.Tabela)), v);
            cdsAux1->Post();
        } else if (!cdsAux1->IsEmpty()) {
            // Any action other than "E" deletes the first matching row, or nothing when none
            // matches.
            cdsAux1->Delete();
        }
    }
    // Left closed, so the next request starts from a clean dataset.
    cdsAux1->Close();
}

// ---------------------------------------------------------------------------
// Catalogue
// ---------------------------------------------------------------------------
QString TdmConexaoServer::RetornaChavePrimaria(const QString &Tabela)
{
    // The statement comes from the dialect of the session's database kind. Errors here are not
    // caught and reach the caller.
    const QString comando = DialetoBanco(BancoDadosAtual()).ComandoChavePrimaria(Tabela);

    sdsConsultaLoc->Close();
    sdsConsultaLoc->SetCommandText(comando);
    sdsConsultaLoc->Open();
    QStringList colunas;
    for (sdsConsultaLoc->First(); !sdsConsultaLoc->Eof(); sdsConsultaLoc->Next())
        colunas << rtl::Trim(sdsConsultaLoc->FieldByName(QStringLiteral("COLUMN_NAME"))->AsString());
    sdsConsultaLoc->Close();
    return colunas.join(QLatin1Char(','));
}

QStringList TdmConexaoServer::RetornaColunasTabela(const QString &Tabela)
{
    const TDialetoBanco &dialeto = DialetoBanco(BancoDadosAtual());
    const QString comando = dialeto.ComandoColunasTabela;
    // Upper-cased only when the dialect keeps table names in capitals.
    const QString nome = dialeto.NomeTabelaMaiusculo ? rtl::Trim(Tabela).toUpper() : rtl::Trim(Tabela);

    sdsConsultaLoc->Close();
    sdsConsultaLoc->SetCommandText(comando);
    sdsConsultaLoc->ParamByName(QStringLiteral("TABELA")).SetAsString(nome);
    sdsConsultaLoc->Open();
    QStringList colunas;
    for (sdsConsultaLoc->First(); !sdsConsultaLoc->Eof(); sdsConsultaLoc->Next())
        colunas << rtl::Trim(sdsConsultaLoc->Fields()[0]->AsString());
    sdsConsultaLoc->Close();
    return colunas;
}

// ---------------------------------------------------------------------------
// Misc
// ---------------------------------------------------------------------------
void TdmConexaoServer::FechaSds(const QString &pNomeSds)
{
    FechaSdsPadrao(pNomeSds);
}

void TdmConexaoServer::SetChaveSdsConsulta(const QString &pChave)
{
    // Used by the next open of sdsConsulta only; the after-open handler clears it.
    sPvChave = pChave;
}

void TdmConexaoServer::sdsConsultaAfterOpen(TDataSet *DataSet)
{
    if (sPvChave.isEmpty())
        return;
    // Split on ';'. Names with no matching field are skipped, and the others are marked for
    // update, where and key.
    const QStringList partes = rtl::Trim(sPvChave).split(QLatin1Char(';'));
    for (const QString &parte : partes)
        if (TField *f = DataSet->FindField(parte))
            f->SetProviderFlags(TProviderFlags(pfInUpdate) | pfInWhere | pfInKey);
    sPvChave.clear();
}

void TdmConexaoServer::sdsAgendaAfterOpen(TDataSet *DataSet)
{
    // Marks MENU and CONTADOR so the key-only providers of both agenda datasets can find rows.
    MarcaCamposChave(DataSet, {QStringLiteral("MENU"), QStringLiteral("CONTADOR")}, true);
}

void TdmConexaoServer::dspExecutaDMLParamDSAfterExecute(QObject *, QVariant &)
{
    // Cleared so the next statement starts from an empty parameter list.
    sdsExecutaDMLParamDS->Params().Clear();
}

QString TdmConexaoServer::RetornaIDBD()
{
    // Goes through the value query, so a failure answers an empty text with the message kept.
    return ExecutaSQLString(DialetoBanco(BancoDadosAtual()).ComandoIDConexao);
}

double TdmConexaoServer::RetornaIDGeralBD()
{
    // A failure answers -1, as with every float value query.
    return ExecutaSQLFloat(DialetoBanco(BancoDadosAtual()).ComandoIDGeral);
}

QString TdmConexaoServer::ConsultaValorLocal(const QString &Comando)
{
    try {
        // Uses its own dataset without metadata, leaving sdsExecutaSQL untouched. Empty results
        // and failures both give an empty text, and a failure writes no log row.
        TSQLDataSet temp;
        temp.SetSQLConnection(sqlCon);
        temp.SetGetMetadata(false);
        temp.SetCommandText(Comando);
        temp.Open();
        const QString valor = temp.IsEmpty() ? QString() : temp.Fields()[0]->AsString();
        temp.Close();
        return valor;
    } catch (const std::exception &e) {
        sPvMensagemErro = MensagemExcecao(e);
        return QString();
    }
}

int TdmConexaoServer::ShowModalKovra()
{
    return ShowModalWeb(this);
}
