/*
 * Builds the general server module from the catalogue, binds it to the shared connection and
 * serves the frame calls made on it. The constructor first creates the SQL data sets, providers
 * and client datasets, then SetaConexao binds them and resets the module's caches; that order
 * matters because SetaConexao reads cdsDefault. CriaComponentes fills FChaves, which MarcaChaves
 * reads each time a registered data set opens. InicializaDLLs stores the session id that later
 * library calls and the final DSServerModuleDestroy pass back to the companion libraries.
 * One-value queries run only for SELECT or WITH text, on a throw-away data set.
 */
#include "server/udmGeralServer.h"
#include "framework/UAplicacaoWeb.h"

#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/companion/TaviraGeral01.h"
#include "platform/companion/TaviraPecas01.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "server/CatalogoGeral.h"
#include "server/ComponentesCatalogo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include <cmath>
#include <memory>

// Cleared by the destructor only while it still points at the instance being destroyed.
TdmGeralServer *dmGeralServer = nullptr;

TContextoTavira ContextoTavira()
{
    TContextoTavira ctx;
    // Aplicacao is checked when the library calls the clock, not when the context is built, so a
    // context built without a session still answers rtl::Now.
    ctx.DataHora = [](bool DataBanco, bool FusoHorario) {
        return Aplicacao ? Aplicacao->DataHora(DataBanco, FusoHorario) : rtl::Now();
    };
    // Without a session the company, dealership, user, database and accounting fields keep their
    // default values.
    if (Aplicacao) {
        ctx.Empresa = Aplicacao->Empresa();
        ctx.Revenda = Aplicacao->Revenda();
        ctx.Usuario = Aplicacao->Usuario();
        ctx.BancoDados = Aplicacao->BancoDados();
        ctx.LancamentosContabeis = Aplicacao->LancamentosContabeis();
    }
    // A null callback drops the text silently; otherwise the text goes as one JSON string value.
    ctx.EnviaMensagem = [](TDBXCallback *Callback, const QString &Texto) {
        if (Callback)
            Callback->Execute(TJSONValue(Texto.toStdString()));
    };
    return ctx;
}

TSQLConnection *ConexaoCompartilhada()
{
    return dmConexao ? dmConexao->SQLConnection : nullptr;
}

namespace {

// Id of the server session bound to the calling thread: none in this process.
int IDSessaoAtual()
{
    // Always 0, so iPvIDSessao and every library call in this process use session 0.
    return 0;
}

// A statement SelQueryStr/SelQueryInt may run: a query, nothing else.
bool EhConsulta(const QString &pCmd)
{
    const QString t = pCmd.trimmed().toUpper();
    // The word must be followed by the end of the text or by a character that is neither a letter,
    // a digit nor '_'. For example " select 1" and "WITH" pass, while "SELECTED" and "WITH_X"
    // fail.
    auto comeca = [&t](const QString &palavra) {
        return t.startsWith(palavra)
               && (t.size() == palavra.size() || !(t.at(palavra.size()).isLetterOrNumber()
                                                   || t.at(palavra.size()) == QLatin1Char('_')));
    };
    return comeca(QStringLiteral("SELECT")) || comeca(QStringLiteral("WITH"));
}

} // namespace

TdmGeralServer::TdmGeralServer(QObject *AOwner) : TModuloServidor(AOwner, RegrasGeralServer())
{
    setObjectName(QStringLiteral("dmGeralServer"));
    // Components are created before binding, because SetaConexao sets a parameter of cdsDefault.
    CriaComponentes();
    SetaConexao(Aplicacao);
}

TdmGeralServer::~TdmGeralServer()
{
    // Finalises the libraries with the id stored by InicializaDLLs, which is 0 if they were never
    // initialised.
    DSServerModuleDestroy();
    if (dmGeralServer == this)
        dmGeralServer = nullptr;
}

void TdmGeralServer::CriaComponentes()
{
    // SQL data sets and providers, in catalogue order.
    for (const TProvedorCatalogo &p : ProvedoresServidor(TModuloCatalogo::mcGeral)) {
        TSQLDataSet *sds = CriaProvedorCatalogo(this, p);
        // Only catalogue entries with an AoAbrir handler get key marking; the key is the
        // upper-case name, so MarcaChaves finds it in any letter case.
        if (!p.AoAbrir.isEmpty()) {
            TChaves c;
            c.Chaves = NomesCampos(p.Chaves, &c.Opcionais);
            bool dummy = false;
            // The optional flag of the never-written list is not kept.
            c.NaoGravados = NomesCampos(p.NaoGravados, &dummy);
            FChaves.insert(p.DataSet.toUpper(), c);
            sds->AfterOpen = [this](TDataSet *ds) { MarcaChaves(ds); };
        }
    }
    CriaDataSetsSemProvedor(this, TModuloCatalogo::mcGeralServer);
    // sdsConsulta also serves the module's own look-ups.
    sdsConsulta = SqlDataSet(QStringLiteral("sdsConsulta"));
    sdsConsultaLoc = SqlDataSet(QStringLiteral("sdsConsultaLoc"));
    sdsConsultaLoc1 = SqlDataSet(QStringLiteral("sdsConsultaLoc1"));
    sdsNumerador = SqlDataSet(QStringLiteral("sdsNumerador"));
    sdsMenu = SqlDataSet(QStringLiteral("sdsMenu"));

    // The module's own client datasets, bound to providers of the module.
    for (const TEntradaCatalogo &e : CatalogoGeral()) {
        // Only this module's entries whose names start with "cds" become client datasets here,
        // each tied to the provider named in its entry.
        if (e.Modulo != TModuloCatalogo::mcGeralServer)
            continue;
        const QString nome = QString::fromUtf8(e.DataSet);
        if (!nome.startsWith(QStringLiteral("cds")))
            continue;
        TClientDataSet *cds = CriaClienteCatalogo(this, e);
        cds->SetProvider(FindProvider(this, QString::fromUtf8(e.Provedor)));
        // The second argument is false only for cdsValorPorNCM.
        LigaEventosPadrao(cds, nome != QStringLiteral("cdsValorPorNCM"));
    }
    cdsDefault = ClientDataSet(QStringLiteral("cdsDefault"));
    cdsPermissaoMenuA = ClientDataSet(QStringLiteral("cdsPermissaoMenuA"));
    cdsPermissaoFuncao = ClientDataSet(QStringLiteral("cdsPermissaoFuncao"));
    cdsNota = ClientDataSet(QStringLiteral("cdsNota"));
    cdsItens = ClientDataSet(QStringLiteral("cdsItens"));
    cdsMovtoImpostos = ClientDataSet(QStringLiteral("cdsMovtoImpostos"));
    cdsValorPorNCM = ClientDataSet(QStringLiteral("cdsValorPorNCM"));
}

TSQLDataSet *TdmGeralServer::SqlDataSet(const QString &nome) const
{
    return FilhoPorNome<TSQLDataSet>(this, nome);
}

TDataSetProvider *TdmGeralServer::Provedor(const QString &nome) const
{
    return FindProvider(this, nome);
}

TClientDataSet *TdmGeralServer::ClientDataSet(const QString &nome) const
{
    return FilhoPorNome<TClientDataSet>(this, nome);
}

void TdmGeralServer::SetaConexao(QObject *)
{
    // The resets force later cache checks to reload. With EmpresaA and RevendaA at -1, the first
    // fidelity cache load never matches a real company; with the previous promotion values at -1
    // and 0, the first promotion lookup also differs.
    iPvUsuarioFuncao = 0;
    // Statement store, hooks, metadata off, connection, pre-adaptation.
    VinculaDataSets(ConexaoCompartilhada());

    FsPbDepartamentoPromocao.clear();
    FAtendeLigacao = false;
    // CONTADOR1 is retyped as BCD only when cdsDefault and that parameter both exist.
    if (cdsDefault)
        if (TParam *p = cdsDefault->Params().FindParam(QStringLiteral("CONTADOR1")))
            p->SetDataType(ftBCD);
    EmpresaA = -1;
    RevendaA = -1;
    sPvPromocoes.clear();
    iPvEmpresaPromocaoAnt = -1;
    iPvRevendaPromocaoAnt = -1;
    tLcDataPromocaoAnt = 0;
    sPvDepartamentoPromocaoAnt.clear();
}

void TdmGeralServer::MarcaChaves(TDataSet *DataSet)
{
    const auto it = FChaves.constFind(DataSet->objectName().toUpper());
    // A data set without catalogue keys falls back to the standard AfterOpen handling.
    if (it == FChaves.constEnd()) {
        sdsPadraoAfterOpen(DataSet);
        return;
    }
    MarcaCamposChave(DataSet, it->Chaves, it->Opcionais, it->NaoGravados);
}

void TdmGeralServer::sdsMenuAfterOpen(TDataSet *DataSet)
{
    MarcaChaves(DataSet);
}

void TdmGeralServer::SetsdsMenuAfterOpen(bool pbNulo)
{
    // Does nothing when the catalogue created no sdsMenu.
    if (!sdsMenu)
        return;
    if (pbNulo)
        sdsMenu->AfterOpen = nullptr;
    else
        sdsMenu->AfterOpen = [this](TDataSet *ds) { sdsMenuAfterOpen(ds); };
}

// ---------------------------------------------------------------------------
// Companion libraries
// ---------------------------------------------------------------------------
bool TdmGeralServer::CriadmServer(QString &pVersaoDll)
{
    QString texto;
    const bool ok = InicializaDLLs(texto);
    QString versao;
    // The TaviraGeral01 version is read even when initialisation failed, so pVersaoDll is filled
    // on every path.
    DLL_VersaoGeral01(versao);
    pVersaoDll = versao + texto;
    return ok;
}

bool TdmGeralServer::InicializaDLLs(QString &Texto)
{
    Texto.clear();
    iPvIDSessao = IDSessaoAtual();
    const QString versaoBD = Aplicacao ? Aplicacao->VersaoBD() : QString();
    // When TaviraGeral01 refuses, the call returns false with an empty Texto and TaviraPecas01 is
    // never tried.
    if (!DLL_InicializaGeral01(versaoBD, iPvIDSessao))
        return false;
    const bool ok = DLL_InicializaPecas01(versaoBD, iPvIDSessao);
    if (!ok) {
        QString versao;
        DLL_VersaoPecas01(versao);
        Texto = QStringLiteral(" e TaviraPecas01.dll ") + versao;
    }
    return ok;
}

void TdmGeralServer::DSServerModuleDestroy()
{
    // One protected block: a failing first finalisation skips the second.
    try {
        DLL_FinalizaGeral01(iPvIDSessao);
        DLL_FinalizaPecas01(iPvIDSessao);
    } catch (...) {
    }
}

double TdmGeralServer::MovimentaItem(TSQLConnection *PConexao, int PEmpresa, int PRevenda,
                                     int Codigo_Interno, const QString &PCampo,
                                     const QString &Opcao, double Quantidade, bool UsaTransacao)
{
    // The library gets the session context and the shared connection first, while the movement
    // itself runs on PConexao.
    DLL_AtualizaTAplicacaoPecas01(ContextoTavira(), ConexaoCompartilhada(), iPvIDSessao);
    return DLL_MovimentaItemCon(PConexao, PEmpresa, PRevenda, Codigo_Interno, PCampo, Opcao,
                                Quantidade, UsaTransacao);
}

// ---------------------------------------------------------------------------
// Database date and clock
// ---------------------------------------------------------------------------
QString TdmGeralServer::DataBD()
{
    rtl::TDateTime dia = 0;
    sdsConsultaLoc1->Close();
    // With no session the Indefinido dialect supplies the command.
    const TDialetoBanco &dialeto = DialetoBanco(Aplicacao ? Aplicacao->TipoBanco() : TTipoBanco::Indefinido);
    sdsConsultaLoc1->SetCommandText(dialeto.ComandoDataServidor);
    sdsConsultaLoc1->Open();
    // The text answer is rounded to a whole day and the date-time answer is truncated, so a value
    // of 45000.75 becomes 45000, midnight of that day.
    if (dialeto.DataServidorEmTexto)
        dia = std::round(rtl::StrToDate(sdsConsultaLoc1->Fields()[0]->AsString()));
    else
        dia = std::trunc(sdsConsultaLoc1->Fields()[0]->AsDateTime());
    sdsConsultaLoc1->Close();
    return rtl::DateTimeToStr(dia);
}

QString TdmGeralServer::DataHoraBD(bool DataBanco, bool FusoHorario)
{
    // The context is refreshed before each clock read, so the library sees the current session.
    DLL_AtualizaTAplicacaoGeral01(ContextoTavira(), ConexaoCompartilhada(), iPvIDSessao);
    return rtl::DateTimeToStr(DLL_DataHoraBD(DataBanco, FusoHorario, iPvIDSessao));
}

// ---------------------------------------------------------------------------
// One-value queries
// ---------------------------------------------------------------------------
// Runs a one-value query and hands its first field to `le` when the first
// row has one that is not blank. Anything but a query is not run.
template <class F>
void TdmGeralServer::PrimeiroValor(const QString &pCmd, F le)
{
    // For text that is not a query, `le` is never called, so the caller's default stays in place.
    if (!EhConsulta(pCmd))
        return;
    // No hooks: the text is sent as it is.
    std::unique_ptr<TSQLDataSet> sds(new TSQLDataSet(this));
    sds->SetSQLConnection(ConexaoCompartilhada());
    sds->SetGetMetadata(false);
    sds->SetCommandText(pCmd);
    sds->Open();
    // A blank first field counts as no row: a value of "   " makes SelQueryInt return -1, not 0.
    if (!sds->IsEmpty() && sds->FieldCount() > 0
        && !sds->Fields()[0]->AsString().trimmed().isEmpty())
        le(sds->Fields()[0]);
    sds->Close();
}

QString TdmGeralServer::SelQueryStr(const QString &pCmd)
{
    QString resposta;
    PrimeiroValor(pCmd, [&resposta](TField *f) { resposta = f->AsString(); });
    return resposta;
}

int TdmGeralServer::SelQueryInt(const QString &pCmd)
{
    // -1 stands for no row, a blank value, or text that is not a query.
    int resposta = -1;
    PrimeiroValor(pCmd, [&resposta](TField *f) { resposta = f->AsInteger(); });
    return resposta;
}

// ---------------------------------------------------------------------------
// Libraries beside the program
// ---------------------------------------------------------------------------
QString TdmGeralServer::ListaDLL()
{
    QString pasta = DiretorioDLL.isEmpty() ? QCoreApplication::applicationDirPath() : DiretorioDLL;
    // Ensures names can be appended directly to the folder.
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    QString resultado = QStringLiteral("DLL pasta Client ") + pasta + QLatin1Char('\n');
    QDir dir(pasta);
    if (!dir.exists())
        return resultado;
    const QFileInfoList entradas = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &e : entradas) {
        const QString nome = e.fileName();
        // Names starting with a dot are skipped, even though Hidden is listed.
        if (nome.startsWith(QLatin1Char('.')))
            continue;
        const int ponto = nome.lastIndexOf(QLatin1Char('.'));
        // The extension is taken from the last dot and compared in upper case, so "a.Dll" matches
        // while "x.dll.bak" and names without a dot do not.
        const QString ext = ponto >= 0 ? nome.mid(ponto).toUpper() : QString();
        if (ext != QStringLiteral(".DLL") && ext != QStringLiteral(".BPL"))
            continue;
        // The file system's UTC time, written as it is (no zone adjustment).
        const QDateTime utc = e.lastModified().toUTC();
        // Dropping the zone keeps the UTC clock reading, so the listed time is not shifted to
        // local time.
        const QDateTime semZona(utc.date(), utc.time());
        resultado += nome + QLatin1Char('|') + rtl::DateTimeToStr(rtl::QDateTimeToDateTime(semZona))
                     + QLatin1Char('\n');
    }
    return resultado;
}

// ---------------------------------------------------------------------------
// Error record and small setters
// ---------------------------------------------------------------------------
void TdmGeralServer::MensagemErro(const QString &PForm, const QString &PMens, const QString &PSQL,
                                  const QString &PEmesage, int PUsuario, int PEmpresa,
                                  int PRevenda, const QString &, TDBXCallback *cbPfMensagem)
{
    // The numbers are also written as strings, so all seven members are JSON strings; the
    // date-time argument is ignored.
    TJSONValue registro = TJSONValue::object();
    registro["PForm"] = PForm.toStdString();
    registro["PMens"] = PMens.toStdString();
    registro["PSQL"] = PSQL.toStdString();
    registro["PEmesage"] = PEmesage.toStdString();
    registro["PUsuario"] = QString::number(PUsuario).toStdString();
    registro["PEmpresa"] = QString::number(PEmpresa).toStdString();
    registro["PRevenda"] = QString::number(PRevenda).toStdString();
    // Without a callback the record is built but not sent.
    if (cbPfMensagem)
        cbPfMensagem->Execute(registro);
}

void TdmGeralServer::SetaNroCampanha(int NroCampanha, const QString &TipoCampanha)
{
    Nro_Campanha = NroCampanha;
    Tipo_Campanha = TipoCampanha;
}

void TdmGeralServer::SetaLigacaoTelefonica(int DDD, int Numero)
{
    FDDDLigacaoTelefonica = DDD;
    FNroLigacaoTelefonica = Numero;
}

int TdmGeralServer::ShowModalKovra()
{
    // Blocks until the web front end answers.
    return ShowModalWeb(this);
}
