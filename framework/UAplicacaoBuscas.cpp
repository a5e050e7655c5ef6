// Dealership, user and policy look-ups of the session context: the user's
// default dealership, the data of the current company and dealership with the
// processing-date checks, the server date, the price policies, dealership
// parameters, the cached switches, the federated-authentication settings, the
// memory report, the web-documents folder and the password-change reminder.
//
// All of them share the connection module's auxiliary dataset cdsAux, closing
// it before and after use, so they must not run while another routine holds it
// open.
#include "framework/UAplicacao.h"
#include "framework/UAplicacaoCache.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsLog.h"
#include "framework/udmConexao.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <unistd.h>

namespace {

const QString MsgSemRevenda = QStringLiteral(
    "[Erro 2009] Nenhuma Revenda vinculada a este usuário. Comunique o administrador do sistema.");

// Every helper here reaches the connection module through this guard, so a missing dmConexao
// surfaces as an rtl::Exception with a readable message instead of a null dereference.
TdmConexao &ConexaoBD()
{
    if (!dmConexao)
        throw rtl::Exception(QStringLiteral("Conexão com o banco de dados não criada."));
    return *dmConexao;
}

// Closes cdsAux, gives it the statement and opens it.
TClientDataSet &AbreAux(const QString &sql)
{
    // The reference handed back is the shared cdsAux itself, not a copy, so the caller owns
    // closing it; every caller in this document closes it on its way out.
    TClientDataSet *cds = ConexaoBD().cdsAux;
    cds->Close();
    cds->SetCommandText(sql);
    cds->Open();
    return *cds;
}

// Reads the current record only, so the caller must have positioned the dataset first, for example
// with Locate.
QString Campo(TDataSet &ds, const QString &nome)
{
    return ds.FieldByName(nome)->AsString();
}

// Flags are stored as the single letter S; the comparison is exact and case-sensitive, so "s",
// "N", an empty text or a null field all give false.
bool CampoS(TDataSet &ds, const QString &nome)
{
    return Campo(ds, nome) == QLatin1String("S");
}

// A temporary dataset through RetornaDataset; its failure is a database error
// and reaches the caller as an exception with the server's message.
std::unique_ptr<TClientDataSet> Consulta(const QString &sql)
{
    // The dataset belongs to the caller through the unique_ptr and is not cdsAux, so it can stay
    // open while cdsAux is reused by other look-ups.
    std::unique_ptr<TClientDataSet> cds;
    // Two failure forms are covered: a false return and a true return with no dataset. Both raise
    // the connection's last error message.
    if (!ConexaoBD().RetornaDataset(cds, sql) || !cds)
        throw rtl::Exception(ConexaoBD().GetMensagemErro());
    return cds;
}

// YYYYMM of a date (year and month through the companion routines).
int AnoMes(TDateTime data)
{
    // The month is zero-padded so the integers sort like months: month 3 of year Y gives Y03, and
    // December of one year (…12) is below January of the next (…01). This lets the callers compare
    // months with plain < and >.
    return (QString::number(Ano(data)) + rtl::FormatFloat(QStringLiteral("00"), Mes(data))).toInt();
}

// The single place where a failed look-up of a "Web" routine is reported:
// logeis.txt when the EIS runs hidden, else the caller's message parameter
// (web front end), else a box.
void ReportaFalha(const TAplicacao &app, const QString &mensagem, bool bLcExibeMsg, bool pKovraDMS,
                  QString &pMensagem, ui::TMsgDlgType tipo)
{
    // With bLcExibeMsg false nothing is written, shown or stored in pMensagem; the caller still
    // returns its own failure result.
    if (!bLcExibeMsg)
        return;
    // The order decides where the text goes: a hidden EIS logs to the file even when pKovraDMS is
    // set, and the dialog appears only when neither applies.
    if (app.OcultoEIS())
        GravaLinhaArquivo(QStringLiteral("logeis.txt"), mensagem);
    else if (pKovraDMS)
        pMensagem = mensagem;
    else
        ui::DialogService().MessageDlg(mensagem, tipo, ui::mbOK);
}

// The database clock on cdsAux, per database kind.
TDateTime RelogioBanco(TTipoBanco tipo)
{
    // The database kind selects the clock statement and whether the clock comes back as text to be
    // parsed or as a date value.
    const TDialetoBanco &dialeto = DialetoBanco(tipo);
    TClientDataSet &cds = AbreAux(dialeto.ComandoRelogio);
    TDateTime valor = 0;
    // An empty result leaves the value at 0 rather than raising.
    if (!cds.IsEmpty())
        valor = dialeto.RelogioEmTexto ? rtl::StrToDateTime(cds.Fields()[0]->AsString())
                                       : cds.Fields()[0]->AsDateTime();
    // Closing here frees cdsAux for the next look-up; BuscaDadosRevendaWeb calls this twice
    // between its other cdsAux users.
    cds.Close();
    return valor;
}

// Whether the processing month is out of the window the closing date and the
// server clock allow (True = invalid). Stores the database clock in DataDB and
// hands back the server day (clock shifted by the dealership's hour
// difference, without time).
bool DataProcessamentoInvalida(TAplicacao &app, int horasDif, TDateTime &diaServidor)
{
    // P is the processing month and E the closing month. S is the month of the shifted server day,
    // and N the month after closing. For a closing in month m: processing m+1 with the server in
    // m+1 passes. Processing m+2 fails on N < P. Processing m-1 fails on P < E. Processing m fails
    // once the server has moved past m.
    const int P = AnoMes(app.DataProcessamento());
    const int E = AnoMes(app.DataEncerramento());

    // The database clock is stored before the exempt-system test below, so DataDB and diaServidor
    // are refreshed for every system, including the exempt ones.
    app.SetDataDB(RelogioBanco(app.TipoBanco()));
    // Hours become minutes before the shift. For example, -3 hours is -180 minutes, which can move
    // a clock shortly after midnight back to the previous day; DateOf then drops the time.
    diaServidor = rtl::DateOf(rtl::IncMinute(app.DataDB(), qint64(horasDif) * 60));
    const int S = AnoMes(diaServidor);
    const int N = AnoMes(rtl::IncMonth(app.DataEncerramento(), 1));

    // These four systems never fail the month check, but they still get the fresh clock and server
    // day computed above.
    const QString sistema = app.Sistema();
    if (sistema == QLatin1String("AFX") || sistema == QLatin1String("PDM")
        || sistema == QLatin1String("NFE") || sistema == QLatin1String("GMA"))
        return false;
    return P < E || S < P || N < P || (S > P && P <= E);
}

} // namespace

// The comparison ignores case, so "abc" matches "ABC". An empty list, or a text not present, gives
// false.
bool ExisteNaLista(const QStringList &ALista, const QString &ATexto)
{
    for (const QString &item : ALista)
        if (item.compare(ATexto, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Default dealership of the user
// ---------------------------------------------------------------------------

bool TAplicacao::BuscaRevendaPadraoUsuario(const QString &EmpresaAutomatico,
                                           const QString &RevendaAutomatico, bool bLcExibeMsg)
{
    // Desktop form: the web flag is off and the message sink is thrown away, so failures go only
    // to the log file or a dialog.
    QString descartada;
    return BuscaRevendaPadraoUsuarioWeb(EmpresaAutomatico, RevendaAutomatico, bLcExibeMsg, false,
                                        descartada);
}

bool TAplicacao::BuscaRevendaPadraoUsuarioWeb(const QString &EmpresaAutomatico,
                                              const QString &RevendaAutomatico, bool bLcExibeMsg,
                                              bool pKovraDMS, QString &pMensagem)
{
    // Stays false unless a company and dealership were actually applied to the session.
    bool resultado = false;
    // All of the user's dealership links are loaded at once. The automatic pair and the default
    // row are then searched inside this one result.
    TClientDataSet &cds =
        AbreAux(QStringLiteral("select EMPRESA, REVENDA, CAIXA, IMPRESSORA, PADRAO  from GER_USUARIO_REVENDA  "
                               "where USUARIO = ")
                + QString::number(Usuario()));
    // On any exception the shared cdsAux is closed before the rethrow, so a failure here does not
    // leave it open for the next routine.
    try {
        if (cds.IsEmpty()) {
            ReportaFalha(*this, MsgSemRevenda, bLcExibeMsg, pKovraDMS, pMensagem, ui::mtError);
        } else if (!EmpresaAutomatico.isEmpty() && !RevendaAutomatico.isEmpty()) {
            const int empresa = rtl::StrToInt(EmpresaAutomatico);
            const int revenda = rtl::StrToInt(RevendaAutomatico);
            // An automatic company and dealership must be one the user is
            // linked to; otherwise the session would move to a dealership
            // the user has no access to.
            if (cds.Locate(QStringLiteral("EMPRESA;REVENDA"), QVariantList{empresa, revenda})) {
                SetEmpresa(empresa);
                SetRevenda(revenda);
                SetCaixaUsuarioRevenda(cds.FieldByName(QStringLiteral("CAIXA"))->AsInteger());
                SetImpressoraUsuarioRomaneio(cds.FieldByName(QStringLiteral("IMPRESSORA"))->AsInteger());
                resultado = true;
            } else {
                ReportaFalha(*this,
                             rtl::Format(QStringLiteral("[Erro 2009] Revenda [%d.%d] não vinculada a este "
                                                        "usuário. Comunique o administrador do sistema."),
                                         {empresa, revenda}),
                             bLcExibeMsg, pKovraDMS, pMensagem, ui::mtError);
            }
        } else {
            // Copies company, dealership, cash register and printer from whatever record the
            // cursor is on.
            auto copia = [&]() {
                SetEmpresa(cds.FieldByName(QStringLiteral("EMPRESA"))->AsInteger());
                SetRevenda(cds.FieldByName(QStringLiteral("REVENDA"))->AsInteger());
                SetCaixaUsuarioRevenda(cds.FieldByName(QStringLiteral("CAIXA"))->AsInteger());
                SetImpressoraUsuarioRomaneio(cds.FieldByName(QStringLiteral("IMPRESSORA"))->AsInteger());
            };
            // The first row is copied before the search so the session always gets some
            // dealership, even when no row is marked as default.
            cds.First();
            copia();
            // The search ignores case, so "s" also counts. For rows (1.1, N) and (1.2, S), 1.1 is
            // copied first and then overwritten by 1.2.
            if (cds.Locate(QStringLiteral("PADRAO"), QStringLiteral("S"), TLocateOptions(loCaseInsensitive)))
                copia();
            // Success here does not depend on finding a default row.
            resultado = true;
        }
    } catch (...) {
        cds.Close();
        throw;
    }
    cds.Close();
    return resultado;
}

// ---------------------------------------------------------------------------
// Federated authentication
// ---------------------------------------------------------------------------

bool TAplicacao::BuscaUsuarioAutenticacaoFederada(const QString &email)
{
    // The -1 user is set first so a lookup that finds nothing, or fails, leaves no earlier user in
    // place.
    SetUsuarioAutenticacaoFederada(TUsuarioAutenticacaoFederada{-1, QString(), QString()});
    // Both sides are upper-cased, with the Brazilian Portuguese locale on the client side, so the
    // e-mail matches regardless of case. QuotedStr wraps the text for the statement.
    TClientDataSet &cds = AbreAux(
        QStringLiteral("select USUARIO, LOGIN, SENHA  from GER_USUARIO  where upper(EMAIL) = ")
        + rtl::QuotedStr(QLocale(QLocale::Portuguese, QLocale::Brazil).toUpper(email)));
    bool achou = false;
    try {
        // Only the record current after Open is read, so if several users share the e-mail, just
        // that one is taken.
        if (!cds.IsEmpty()) {
            TUsuarioAutenticacaoFederada usuario;
            usuario.Usuario = cds.FieldByName(QStringLiteral("USUARIO"))->AsInteger();
            usuario.Login = Campo(cds, QStringLiteral("LOGIN"));
            // The stored password passes through DeCript before it is kept in the session.
            usuario.Passwd = DeCript(Campo(cds, QStringLiteral("SENHA")));
            SetUsuarioAutenticacaoFederada(usuario);
            achou = true;
        }
    } catch (...) {
        cds.Close();
        throw;
    }
    cds.Close();
    return achou;
}

void TAplicacao::CarregaAutenticacaoFederada()
{
    // An older schema without these columns, or no connection at all, leaves
    // the federated authentication off.
    try {
        // The settings are read from company 1 only, whatever company the session is on.
        TClientDataSet &cds = AbreAux(QStringLiteral(
            "select AUTENTICACAO_FEDERADA,        TENANT_ID,        APPLICATION_ID,        "
            "URL_CALLBACK_WEB,        URL_CALLBACK_DESKTOP,        ESCOPO_AUTH_FEDERADA   "
            "from GER_EMPRESA  where EMPRESA = 1"));
        // With no row, each setting becomes an empty text and the feature flag ends up false.
        const bool vazio = cds.IsEmpty();
        auto texto = [&](const char *nome) {
            return vazio ? QString() : Campo(cds, QLatin1String(nome));
        };
        SetUtilizaAutenticacaoFederada(texto("AUTENTICACAO_FEDERADA") == QLatin1String("S"));
        Setscopo(texto("ESCOPO_AUTH_FEDERADA"));
        SetUrl_Callback_Desktop(texto("URL_CALLBACK_DESKTOP"));
        SetUrl_Callback_Web(texto("URL_CALLBACK_WEB"));
        SetTenand_id(texto("TENANT_ID"));
        SetApplication_id(texto("APPLICATION_ID"));
        cds.Close();
    } catch (...) {
        // Every setting is cleared, not just the flag, so no partial values from the try block
        // survive a failure.
        SetUtilizaAutenticacaoFederada(false);
        Setscopo(QString());
        SetUrl_Callback_Desktop(QString());
        SetUrl_Callback_Web(QString());
        SetTenand_id(QString());
        SetApplication_id(QString());
        // Checked directly because the failure may have been the missing connection itself;
        // calling ConexaoBD here would throw again.
        if (dmConexao)
            dmConexao->cdsAux->Close();
    }
}

// ---------------------------------------------------------------------------
// Company and dealership data
// ---------------------------------------------------------------------------

bool TAplicacao::BuscaDadosRevenda(bool bLcExibeMsg)
{
    // Desktop form, like BuscaRevendaPadraoUsuario: no web flag, and the message text is
    // discarded.
    QString descartada;
    return BuscaDadosRevendaWeb(bLcExibeMsg, false, descartada);
}

bool TAplicacao::BuscaDadosRevendaWeb(bool bLcExibeMsg, bool pKovraDMS, QString &pMensagem)
{
    // Only these display values are cleared up front. CNPJ, brand, folders and the other fields
    // set further down keep their previous values when an early check fails.
    SetsPbMsgMeridanWeb(QString());
    SetRazaoSocial(QString());
    SetNomeFantasia(QString());
    SetRevendaRodape(QString());
    SetQtdHorasDifServidor(0);

    // The message is stored in sPbMsgMeridanWeb even when bLcExibeMsg suppresses reporting, so web
    // callers can still read it.
    auto falha = [&](const QString &mensagem, ui::TMsgDlgType tipo) {
        SetsPbMsgMeridanWeb(mensagem);
        ReportaFalha(*this, mensagem, bLcExibeMsg, pKovraDMS, pMensagem, tipo);
        return false;
    };

    // Consulta returns datasets of their own. They stay open while VerificaDataEncerramento, the
    // clock reads and the Verifica calls below take turns on cdsAux.
    std::unique_ptr<TClientDataSet> empresas =
        Consulta(QStringLiteral("select EMPRESA from GER_EMPRESA order by EMPRESA"));
    // Refreshes the closing date of the current company and dealership before the month checks use
    // it. Its result is ignored, so without a parameter row the previous closing date is kept.
    VerificaDataEncerramento();

    if (empresas->IsEmpty())
        return falha(QStringLiteral("[Erro 2005] Nenhuma empresa cadastrada."), ui::mtError);
    if (!empresas->Locate(QStringLiteral("EMPRESA"), Empresa()))
        return falha(rtl::Format(QStringLiteral("[Erro 2006] Empresa não encontrada. Código [%d]"),
                                 {Empresa()}),
                     ui::mtError);

    std::unique_ptr<TClientDataSet> revendas = Consulta(
        QStringLiteral("select REVENDA, RAZAO_SOCIAL, CNPJ, CLIENTE,        REVENDA_MONTADORA, NOME_FANTASIA,"
                       "        USA_NOME_FANTASIA_RODAPE, QDT_HORAS_DIF_SERVIDOR,        MARCA, TIPO_MARCA, "
                       "DIR_ARQUIVOS, DIR_ARQUIVOS_WEB,        DIR_ARQUIVOS_EXPORTACAO, EXTENSAO_RELATORIO,"
                       "        UF, ESTPECAS_ST, IPI_VENDA, USA_PAF_ECF,        HOMOLOGACAO, ID_NO_ICARROS, "
                       "USA_NFCE,        NFCE_ENDERECO, SISTEMA_SAT, URL_KOVRA_DMS,        "
                       "DOWNLOAD_DOC_CNPJ_REVENDA  from GER_REVENDA  where EMPRESA = ")
        + QString::number(Empresa()) + QStringLiteral(" order by REVENDA"));
    TClientDataSet &rev = *revendas;

    if (rev.IsEmpty())
        return falha(QStringLiteral("[Erro 2007] Nenhuma revenda cadastrada."), ui::mtError);

    // The company name is the legal name of dealership 1 of the company, or empty if that
    // dealership does not exist. This Locate moves the cursor.
    SetNomeEmpresa(rev.Locate(QStringLiteral("REVENDA"), 1) ? Campo(rev, QStringLiteral("RAZAO_SOCIAL"))
                                                          : QString());

    // This Locate puts the cursor back on the session's dealership. Every Campo(rev, …) read below
    // depends on it staying there.
    if (!rev.Locate(QStringLiteral("REVENDA"), Revenda()))
        return falha(rtl::Format(QStringLiteral("[Erro 2008] Revenda não encontrada. Código [%d]"),
                                 {Revenda()}),
                     ui::mtError);

    // Moving the processing date away from the server day needs function 247
    // (user 0 holds every function).
    const QString permissao =
        Usuario() == 0 ? QStringLiteral("0")
                       : ConexaoBD().ExecutaSQLString(
                           QStringLiteral(" select USUARIO from GER_FUNCAO_USUARIO  where  USUARIO = ")
                           + QString::number(Usuario()) + QStringLiteral(" and    FUNCAO =  ")
                           + QString::number(247));

    // Read before the date checks because both calls below shift the server clock by it.
    const int horasDif = rev.FieldByName(QStringLiteral("QDT_HORAS_DIF_SERVIDOR"))->AsInteger();
    TDateTime diaServidor = 0;
    // This first call only fills diaServidor and DataDB; its verdict is discarded here and taken
    // from the second call below.
    DataProcessamentoInvalida(*this, horasDif, diaServidor);

    // Without the permission, the processing date must equal the shifted server day exactly, time
    // included.
    if (permissao.isEmpty() && DataProcessamento() != diaServidor)
        return falha(QStringLiteral("[Erro 2454] Usuário não possui permissão para alterar a Data de "
                                    "Processamento.(Função 247)"),
                     ui::mtError);

    // Recomputes from a fresh database clock. The message points the user to the month after the
    // closing date, the latest month the check accepts.
    if (DataProcessamentoInvalida(*this, horasDif, diaServidor))
        return falha(
            QStringLiteral("Mês/Ano da Data de processamento não pode ser superior a dois meses que a data "
                           "de encerramento. ")
                + QStringLiteral("\r\n\r\n")
                + rtl::Format(QStringLiteral("Altere o login para Mês/Ano [%s] e execute a classificação em: "
                                             "[Peças - Gerenciamento do Estoque - Planejamento - "
                                             "Classificação por frequência e valor] selecione as empresas e "
                                             "clique em [Executar]."),
                              {rtl::FormatDateTime(QStringLiteral("mm/yyyy"),
                                                   rtl::IncMonth(DataEncerramento(), 1))}),
            ui::mtWarning);

    SetCNPJ(Campo(rev, QStringLiteral("CNPJ")));
    SetClienteRevenda(rev.FieldByName(QStringLiteral("CLIENTE"))->AsInteger());
    SetRevendaMontadora(Campo(rev, QStringLiteral("REVENDA_MONTADORA")));
    SetRazaoSocial(Campo(rev, QStringLiteral("RAZAO_SOCIAL")));
    SetNomeFantasia(Campo(rev, QStringLiteral("NOME_FANTASIA")));
    // The footer uses the trade name when USA_NOME_FANTASIA_RODAPE is S, and the legal name
    // otherwise.
    SetRevendaRodape(CampoS(rev, QStringLiteral("USA_NOME_FANTASIA_RODAPE")) ? NomeFantasia() : RazaoSocial());
    SetQtdHorasDifServidor(horasDif);
    // Every occurrence of LX in the brand code is replaced. This happens before any brand
    // comparison below, so those comparisons see the replaced code.
    SetMarca(Campo(rev, QStringLiteral("MARCA")).replace(QStringLiteral("LX"), QStringLiteral("TOYO")));
    SetMostrarAGCO(Marca() == QLatin1String("MASS") || Marca() == QLatin1String("FEND")
                   || Marca() == QLatin1String("VALT"));
    SetTipoMarca(Campo(rev, QStringLiteral("TIPO_MARCA")));
    SetDirArquivos(Campo(rev, QStringLiteral("DIR_ARQUIVOS")));
    SetDirArquivosWeb(Campo(rev, QStringLiteral("DIR_ARQUIVOS_WEB")));
    SetDirArquivosExportacao(Campo(rev, QStringLiteral("DIR_ARQUIVOS_EXPORTACAO")));
    // Any non-zero EXTENSAO_RELATORIO selects .pdf; zero or null selects .rpf.
    SetExtensao_agendaProc(rev.FieldByName(QStringLiteral("EXTENSAO_RELATORIO"))->AsInteger() != 0
                               ? QStringLiteral(".pdf")
                               : QStringLiteral(".rpf"));
    SetUFRevenda(Campo(rev, QStringLiteral("UF")));
    SetRegime_Pecas_ST(CampoS(rev, QStringLiteral("ESTPECAS_ST")));
    SetTributa_IPI_Pecas(CampoS(rev, QStringLiteral("IPI_VENDA")));
    SetUsaPAFECF(CampoS(rev, QStringLiteral("USA_PAF_ECF")));
    SetHomologacao(CampoS(rev, QStringLiteral("HOMOLOGACAO")));
    // The integration flag depends only on the id column being non-null, not on its value.
    SetIntegraICarros(!rev.FieldByName(QStringLiteral("ID_NO_ICARROS"))->IsNull());
    // A non-blank URLAzure takes precedence over the dealership's own column.
    if (rtl::Trim(URLAzure()).isEmpty())
        SetURLKovraDMS(Campo(rev, QStringLiteral("URL_KOVRA_DMS")));
    else
        SetURLKovraDMS(URLAzure());
    // The API address is derived from the URL just stored. A URL without that substring is used
    // unchanged.
    SetAPIKovraDMS(QString(URLKovraDMS()).replace(QStringLiteral("KovraDMSPrincipal"), QStringLiteral("KovraDMS")));
    SetDownloadDocCnpjRevenda(CampoS(rev, QStringLiteral("DOWNLOAD_DOC_CNPJ_REVENDA")));
    // These three use cdsAux and the session's company, dealership and user set earlier. The rev
    // cursor is not moved by them.
    VerificaPolitica();
    VerificaParametrosVeiculos();
    VerificaUsaPPSoJSON();
    // Uses the brand and brand type stored above, so it must stay after SetMarca and SetTipoMarca.
    SetMeridanVW((Marca() == QLatin1String("VW") && TipoMarca() == QLatin1String("A"))
                 || Marca() == QLatin1String("AUDI"));
    SetUsaNFCe(CampoS(rev, QStringLiteral("USA_NFCE")));
    SetUrlMidClient(Campo(rev, QStringLiteral("NFCE_ENDERECO")));
    SetSistemaSAT(rev.FieldByName(QStringLiteral("SISTEMA_SAT"))->AsInteger());
    // Only one brand refreshes this flag; for other brands it keeps whatever value it had.
    if (Marca() == QLatin1String("FORD"))
        SetUsa_FordSEIS(VerificaFordSEIS());
    return true;
}

// ---------------------------------------------------------------------------
// Server date, closing date, policies, dealership parameters
// ---------------------------------------------------------------------------

TDateTime TAplicacao::DataServidor()
{
    // Unlike RelogioBanco, this does not apply the dealership's hour difference. An empty result
    // gives 0, and the returned value always has its time removed.
    TDateTime valor = 0;
    const TDialetoBanco &dialeto = DialetoBanco(TipoBanco());
    TClientDataSet &cds = AbreAux(dialeto.ComandoDataServidor);
    if (!cds.IsEmpty())
        valor = dialeto.DataServidorEmTexto ? rtl::StrToDate(cds.Fields()[0]->AsString())
                                            : cds.Fields()[0]->AsDateTime();
    cds.Close();
    return rtl::DateOf(valor);
}

// Returns whether a parameter row exists. Without one, the closing date and the dual-taxation flag
// keep their previous values.
bool TAplicacao::VerificaDataEncerramento()
{
    TClientDataSet &cds = AbreAux(
        QStringLiteral("select DATA_ENCERRAMENTO, PECA_MAIS_DE_UMA_TRIBUTACAO   from PEC_PARAMETRO where EMPRESA = ")
        + QString::number(Empresa()) + QStringLiteral("   and REVENDA = ") + QString::number(Revenda()));
    const bool achou = !cds.IsEmpty();
    if (achou) {
        SetDataEncerramento(cds.FieldByName(QStringLiteral("DATA_ENCERRAMENTO"))->AsDateTime());
        SetBitributacao(CampoS(cds, QStringLiteral("PECA_MAIS_DE_UMA_TRIBUTACAO")));
    }
    cds.Close();
    return achou;
}

bool TAplicacao::VerificaPolitica()
{
    // Both are reset first, so a user without a single policy and a dealership without rates end
    // with policies off.
    SetUsa_Politica_Preco(false);
    SetPolitica_Unica(QString());

    TClientDataSet *cds =
        &AbreAux(QStringLiteral("Select POLITICA_VENDAPC  from GER_USUARIO where USUARIO = ")
                 + QString::number(Usuario()));
    if (!cds->IsEmpty())
        SetPolitica_Unica(Campo(*cds, QStringLiteral("POLITICA_VENDAPC")));
    cds->Close();

    cds = &AbreAux(
        QStringLiteral("SELECT coalesce(PCT_POLITICA_1, 0) PCT_POLITICA_1,  DES_POLITICA_1,        "
                       "coalesce(PCT_POLITICA_2, 0) PCT_POLITICA_2,  DES_POLITICA_2,        "
                       "coalesce(PCT_POLITICA_3, 0) PCT_POLITICA_3,  DES_POLITICA_3,        "
                       "coalesce(PCT_POLITICA_4, 0) PCT_POLITICA_4,  DES_POLITICA_4,         "
                       "coalesce(PCT_POLITICA1_GAR, 0) PCT_POLITICA1_GAR,        "
                       "coalesce(PCT_POLITICA2_GAR, 0) PCT_POLITICA2_GAR,        "
                       "coalesce(PCT_POLITICA3_GAR, 0) PCT_POLITICA3_GAR,        "
                       "coalesce(PCT_POLITICA4_GAR, 0) PCT_POLITICA4_GAR   FROM PEC_PARAMETRO  WHERE EMPRESA = ")
        + QString::number(Empresa()) + QStringLiteral("   AND REVENDA = ") + QString::number(Revenda()));

    // Defaults of zero rates and empty descriptions apply when the dealership has no parameter
    // row; the setters below run either way.
    double pct[4] = {0, 0, 0, 0};
    QString des[4];
    if (!cds->IsEmpty()) {
        bool usa = false;
        // Any of the four plain or warranty rates outside ±0.00001 turns the price policy on. The
        // coalesce in the statement turns null rates into 0.
        for (int i = 0; i < 4; ++i) {
            const QString n = QString::number(i + 1);
            pct[i] = cds->FieldByName(QStringLiteral("PCT_POLITICA_") + n)->AsFloat();
            des[i] = Campo(*cds, QStringLiteral("DES_POLITICA_") + n);
            const double gar = cds->FieldByName(QStringLiteral("PCT_POLITICA") + n + QStringLiteral("_GAR"))->AsFloat();
            // The warranty rate counts only where the plain rate is zero.
            if (pct[i] > 0.00001 || pct[i] < -0.00001)
                usa = true;
            else if (gar > 0.00001 || gar < -0.00001)
                usa = true;
        }
        SetUsa_Politica_Preco(usa);
        // Rates are stored as percentages and kept as fractions: 5 becomes 0.05. The ±0.00001
        // tests above run on the percentages, before this division.
        for (double &p : pct)
            p /= 100;
    }
    cds->Close();

    SetPolitica_1(pct[0]);
    SetPolitica_2(pct[1]);
    SetPolitica_3(pct[2]);
    SetPolitica_4(pct[3]);
    SetDes_Politica_1(des[0]);
    SetDes_Politica_2(des[1]);
    SetDes_Politica_3(des[2]);
    SetDes_Politica_4(des[3]);

    // The current policy is forced to 0 when policies are off or the stored number is outside 1 to
    // 4.
    if (!Usa_Politica_Preco())
        SetPolitica_Atual(0);
    else if (Politica_Atual() < 1 || Politica_Atual() > 4)
        SetPolitica_Atual(0);

    // A non-blank single policy wins when at least one plain rate is positive. For "2" with rates
    // {0, 0.03, 0, 0}, the current policy becomes 2 and policies turn on. The number itself is not
    // checked against 1 to 4 here.
    if (!rtl::Trim(Politica_Unica()).isEmpty()
        && (pct[0] > 0.00001 || pct[1] > 0.00001 || pct[2] > 0.00001 || pct[3] > 0.00001)) {
        SetPolitica_Atual(rtl::StrToInt(Politica_Unica()));
        SetUsa_Politica_Preco(true);
    }
    return true;
}

bool TAplicacao::VerificaUsaPPSoJSON()
{
    // Reset first, so a missing parameter row leaves the switch off; the return reads back the
    // stored value.
    SetUsaPPSoJSON(false);
    TClientDataSet &cds =
        AbreAux(QStringLiteral("select gpp.USA_PPSO_JSON from GER_PARAMETRO_PPS gpp where EMPRESA = ")
                + QString::number(Empresa()) + QStringLiteral(" ") + QStringLiteral("  and REVENDA = ")
                + QString::number(Revenda()));
    if (!cds.IsEmpty())
        SetUsaPPSoJSON(CampoS(cds, QStringLiteral("USA_PPSO_JSON")));
    cds.Close();
    return UsaPPSoJSON();
}

bool TAplicacao::VerificaParametrosVeiculos()
{
    // Both switches are reset, so a dealership without a vehicle parameter row ends with both off.
    // The method returns true in either case.
    SetUsa_Preco_Pacote(false);
    SetUsa_Preco_Edicao(false);
    TClientDataSet &cds = AbreAux(
        QStringLiteral(" select UTILIZA_PRECO_PACOTE, UTILIZA_PRECO_EDICAO    from VEI_PARAMETRO   where EMPRESA = ")
        + QString::number(Empresa()) + QStringLiteral("    and REVENDA = ") + QString::number(Revenda()));
    if (!cds.IsEmpty()) {
        SetUsa_Preco_Pacote(CampoS(cds, QStringLiteral("UTILIZA_PRECO_PACOTE")));
        SetUsa_Preco_Edicao(CampoS(cds, QStringLiteral("UTILIZA_PRECO_EDICAO")));
    }
    cds.Close();
    return true;
}

// ---------------------------------------------------------------------------
// Cached switches and feature projects
// ---------------------------------------------------------------------------

bool TAplicacao::UtilizaAgendaOnline()
{
    const QString nome = QStringLiteral("UtilizaAgendaOnline");
    // A freshly created cell, or one CelulaValida rejects, forces a database read; otherwise the
    // cached answer is returned without a query.
    const bool nova = CriaParametroCache(nome);
    std::shared_ptr<IDataStore> celula = CacheParametros()[QStringLiteral("PGER")][nome];
    if (!nova && CelulaValida(*celula))
        return celula->GetDataAsBoolean();

    // Uses its own dataset through Consulta, so it can run while cdsAux is open elsewhere.
    std::unique_ptr<TClientDataSet> cds =
        Consulta(QStringLiteral("SELECT rn.UTILIZA_AGENDA_ONLINE FROM REN_PARAMETRO rn WHERE rn.EMPRESA = ")
                 + QString::number(Empresa()) + QStringLiteral(" AND rn.REVENDA = ")
                 + QString::number(Revenda()));
    // A missing row counts as false, and that false is cached like any other answer.
    const bool resposta = !cds->IsEmpty() && CampoS(*cds, QStringLiteral("UTILIZA_AGENDA_ONLINE"));
    celula->SetData(resposta);
    return resposta;
}

bool TAplicacao::UtilizaGarantiaRemessaPertencenteTerceiro()
{
    try {
        // The && short-circuits: ParOfi_UtilizaGarRecall is consulted only when the project is
        // active. Any exception from either call becomes false.
        return ProjetoAtivo_GerProjeto(QStringLiteral("P639"), QStringLiteral("ProjetoGarRecallAtivo"), false,
                                       false, QStringLiteral("P"), false)
               && ParOfi_UtilizaGarRecall();
    } catch (...) {
        return false;
    }
}

bool TAplicacao::UtilizaGrupoEconomico()
{
    // Unlike UtilizaLeadsNok, an exception from the project check reaches the caller.
    return ProjetoAtivo_GerProjeto(QStringLiteral("P649"), QString(), false, false, QStringLiteral("P"), false);
}

bool TAplicacao::UtilizaLeadsNok()
{
    try {
        return ProjetoAtivo_GerProjeto(QStringLiteral("P521"), QString(), false, false, QStringLiteral("P"),
                                       false);
    } catch (...) {
        return false;
    }
}

bool TAplicacao::UtilizaServiceBoxPSA()
{
    return ProjetoAtivo_GerProjeto(QStringLiteral("P027"), QString(), false, false, QStringLiteral("P"), false);
}

bool TAplicacao::UtilizaReagendamentoRenault()
{
    // The agenda switch, with its cache and query, is reached only when the project is active.
    return ProjetoAtivo_GerProjeto(QStringLiteral("P519"), QString(), false, false, QStringLiteral("P"), false)
           && UtilizaAgendaOnline();
}

bool TAplicacao::IsHyundai()
{
    // The brand code is compared with each entry of MarcaHyundai, ignoring case.
    return ExisteNaLista(MarcaHyundai(), Marca());
}

bool TAplicacao::AtualizaAplicacaoServer()
{
    return true;
}

// ---------------------------------------------------------------------------
// Memory report
// ---------------------------------------------------------------------------

namespace {

// Values of /proc/meminfo in bytes (0 when missing).
QHash<QString, double> LeMemInfo()
{
    // The key is the text before the colon and the value is the first word after it. A kB unit is
    // multiplied by 1024, so "MemTotal: 16384 kB" gives 16777216. Lines without a unit keep their
    // plain number, and lines without a colon are skipped.
    QHash<QString, double> valores;
    QFile arquivo(QStringLiteral("/proc/meminfo"));
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        return valores;
    const QStringList linhas = QString::fromLatin1(arquivo.readAll()).split(u'\n');
    for (const QString &linha : linhas) {
        const qsizetype dois = linha.indexOf(u':');
        if (dois < 0)
            continue;
        const QStringList partes = linha.mid(dois + 1).simplified().split(u' ');
        double valor = partes.value(0).toDouble();
        if (partes.value(1) == QLatin1String("kB"))
            valor *= 1024;
        valores.insert(linha.left(dois), valor);
    }
    return valores;
}

// Virtual size of this process in bytes.
double TamanhoVirtualProcesso()
{
    // mid(7) skips "VmSize:", and the number is taken as kB: 123456 becomes 126418944 bytes. An
    // unreadable file or a missing line gives 0.
    QFile arquivo(QStringLiteral("/proc/self/status"));
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    const QStringList linhas = QString::fromLatin1(arquivo.readAll()).split(u'\n');
    for (const QString &linha : linhas)
        if (linha.startsWith(QLatin1String("VmSize:")))
            return linha.mid(7).simplified().split(u' ').value(0).toDouble() * 1024;
    return 0;
}

} // namespace

bool TAplicacao::AtualizaMemoriaUsada(bool /*compheap*/)
{
    // The figures of the Windows memory status, taken from Linux: physical
    // memory (MemTotal/MemAvailable), the paging file as the commit limit and
    // what is left of it, and the user address space of the process (47 bits
    // on x86-64) less the process's virtual size.
    const QHash<QString, double> mem = LeMemInfo();
    const double fisicaTotal = mem.value(QStringLiteral("MemTotal"));
    // Falls back to MemFree when MemAvailable is absent; when both are missing, the value is 0.
    const double fisicaLivre = mem.value(QStringLiteral("MemAvailable"), mem.value(QStringLiteral("MemFree")));
    const double paginacaoTotal = mem.value(QStringLiteral("CommitLimit"));
    // Clamped at 0 because Committed_AS can exceed CommitLimit when the kernel overcommits.
    const double paginacaoLivre = qMax(0.0, paginacaoTotal - mem.value(QStringLiteral("Committed_AS")));
    // 2^47 is 140737488355328 bytes.
    const double virtualTotal = double(quint64(1) << 47);
    const double virtualLivre = qMax(0.0, virtualTotal - TamanhoVirtualProcesso());
    // The load is truncated to a whole percent: 16 GiB total with 4 GiB available gives 75. A zero
    // total, as when /proc/meminfo cannot be read, gives 0 and avoids dividing by zero.
    const int carga = fisicaTotal > 0 ? int((fisicaTotal - fisicaLivre) * 100 / fisicaTotal) : 0;

    // Each figure is formatted with no decimals and followed by the word bytes, one per line after
    // the load line.
    auto linha = [](const char *rotulo, double valor) {
        return QStringLiteral("\n") + QLatin1String(rotulo)
               + rtl::Format(QStringLiteral("%.0n"), {valor}) + QStringLiteral(" bytes");
    };
    SetStrMensagem(QStringLiteral("Current memory load: ") + QString::number(carga) + QStringLiteral("%")
                   + linha("Total physical memory: ", fisicaTotal)
                   + linha("Total available physical memory: ", fisicaLivre)
                   + linha("Total paging file size: ", paginacaoTotal)
                   + linha("Total available paging file memory: ", paginacaoLivre)
                   + linha("Total virtual memory: ", virtualTotal)
                   + linha("Total available virtual memory: ", virtualLivre));

    // The log name is set only once, when still empty; a slash is added only if the application
    // folder does not already end with one.
    if (NomeArquivoLog().isEmpty()) {
        const QString pasta = QCoreApplication::applicationDirPath();
        SetNomeArquivoLog(pasta.endsWith(u'\\') || pasta.endsWith(u'/') ? pasta + QStringLiteral("logmemo.txt")
                                                                         : pasta + QStringLiteral("/logmemo.txt"));
    }
    SetPctMemoriaUsada(carga);
    return true;
}

// ---------------------------------------------------------------------------
// Web-documents folder
// ---------------------------------------------------------------------------

QString TAplicacao::VerificaDiretorioWeb()
{
    // The folder texts keep the DMS's Windows separators; the file system
    // gets forward slashes.
    auto local = [](const QString &caminho) { return QString(caminho).replace(u'\\', u'/'); };
    const QString W = DirArquivosWeb();
    const QString D = DirArquivosWebPadrao();
    // The dealership folder is relative to the web root: company 1 and dealership 2 give D +
    // "1.2\". This relative form is what the method returns, so callers must prefix W themselves.
    const QString pastaRevenda =
        D + QString::number(Empresa()) + QStringLiteral(".") + QString::number(Revenda()) + QStringLiteral("\\");
    // The folders are created in order: root, then root+D, then root+dealership, with mkpath
    // adding any missing parents. With W empty, the last two resolve against the current
    // directory.
    for (const QString &pasta : {W, W + D, W + pastaRevenda})
        if (!pasta.isEmpty() && !QDir(local(pasta)).exists())
            QDir().mkpath(local(pasta));
    return pastaRevenda;
}

// ---------------------------------------------------------------------------
// Password-change reminder
// ---------------------------------------------------------------------------

bool TAplicacao::VerificaTrocaSenha()
{
    // The password rules come from dealership 1 of company 1, whatever dealership the session is
    // on.
    TClientDataSet &cds = AbreAux(QStringLiteral(
        "select TROCA_SENHA_PERIODICA, QTDE_DIAS_TROCA_SENHA, QTDE_DIAS_AVISA_TROCA  from GER_REVENDA  "
        "where EMPRESA = 1  and   REVENDA = 1 "));
    const bool vazio = cds.IsEmpty();
    const bool periodica = !vazio && CampoS(cds, QStringLiteral("TROCA_SENHA_PERIODICA"));
    const int dias = vazio ? 0 : cds.FieldByName(QStringLiteral("QTDE_DIAS_TROCA_SENHA"))->AsInteger();
    const int aviso = vazio ? 0 : cds.FieldByName(QStringLiteral("QTDE_DIAS_AVISA_TROCA"))->AsInteger();
    cds.Close();

    // Reset before the early return, so an expired flag from an earlier call is never left set.
    SetUsuarioSenhaExpirada(false);
    // With periodic change off, or no recorded last change, the method returns false and shows
    // nothing.
    if (!periodica || DtaUltTrocaSenha() == 0)
        return false;

    // TDateTime counts days, so adding dias gives the due day. For example, a last change on day d
    // with 30 days is due on d+30.
    const TDateTime vencimento = DtaUltTrocaSenha() + dias;
    const TDateTime hoje = DataServidor();
    const QString quebra = QStringLiteral("\r\n");
    // Expiry is compared against the date-only server day, so a password due today counts as
    // expired all day.
    if (hoje >= vencimento) {
        SetUsuarioSenhaExpirada(true);
        const int resposta = ui::DialogService().MessageDlg(
            QStringLiteral("Sua Senha expirou.") + quebra + QStringLiteral("Deseja alterá-la agora?"), ui::mtWarning,
            ui::mbYesNo);
        SetUsuarioTrocaSenha(resposta == ui::mrYes);
        return true;
    }

    // With aviso 5 and a server day of d+27 against a due day of d+30, faltam is 3, which is
    // within the warning window, so the dialog appears.
    const int faltam = rtl::DaysBetween(hoje, vencimento);
    if (faltam > aviso)
        return false;
    const int resposta = ui::DialogService().MessageDlg(
        rtl::Format(QStringLiteral("Sua Senha expira em [%s] dias."), {QString::number(faltam)}) + quebra
            + QStringLiteral("Deseja alterá-la agora?"),
        ui::mtConfirmation, ui::mbYesNo);
    SetUsuarioTrocaSenha(resposta == ui::mrYes);
    // True means a dialog was shown; the user's answer is left in UsuarioTrocaSenha.
    return true;
}
