// TdmGeralServer: e-mail with the session dealership's mail settings and the
// HTML body with the dealership's logo.
#include "server/udmGeralServer.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsLog.h"
#include "framework/MsgErro.h"
#include "framework/UAplicacao.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Exceptions.h"
#include "server/EmailKovra.h"

#include <QRegularExpression>
#include <QScopeGuard>

namespace {

// Subject of the user message written after a failed send, prefix of the error-log text, and the
// failure text when the sender gives no message of its own.
const QString kAssuntoFalha = QStringLiteral("Erro ao enviar e-mail");

// The mail settings of the dealership's GER_REVENDA row. The flags count only
// as the exact upper-case "S".
struct TConfiguracaoEmail
{
    QString Usuario;
    QString Senha;
    QString Servidor;
    int Porta = 0;
    bool UtilizaSSL = false;
    bool RequerTLS = false;
    bool Office365 = false;
    // LeConfiguracao also restores this 10 whenever the stored value is zero or negative.
    int TempoLimite = 10;  // seconds
    QString EmailAgenda;
};

// True only when the trimmed text of the column is exactly "S": " S " counts, while "s" and "Sim"
// do not.
bool Sim(TSQLDataSet *sds, const char *campo)
{
    return sds->FieldByName(QString::fromLatin1(campo))->AsString().trimmed() == QLatin1String("S");
}

QString TextoDoCampo(TSQLDataSet *sds, const char *campo)
{
    return sds->FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
}

// Reads the current row of the dataset. Only the password is decrypted, and the host and agenda
// address are trimmed while the user name is kept as stored.
TConfiguracaoEmail LeConfiguracao(TSQLDataSet *sds)
{
    TConfiguracaoEmail c;
    // User and password go to the login as stored.
    c.Usuario = sds->FieldByName(QStringLiteral("USUARIO_EMAIL"))->AsString();
    c.Senha = DeCript(sds->FieldByName(QStringLiteral("SENHA_EMAIL"))->AsString());
    c.Servidor = TextoDoCampo(sds, "HOST_EMAIL");
    c.Porta = sds->FieldByName(QStringLiteral("PORT_EMAIL"))->AsInteger();
    c.UtilizaSSL = Sim(sds, "UTILIZA_SSL_EMAIL");
    c.RequerTLS = Sim(sds, "REQUER_TLS_EMAIL");
    c.Office365 = Sim(sds, "UTILIZA_OFFICE_365");
    const int tempo = sds->FieldByName(QStringLiteral("READTIMEOUT"))->AsInteger();
    // A READTIMEOUT of 0 or -5 gives 10 seconds; 30 stays 30.
    c.TempoLimite = tempo > 0 ? tempo : 10;
    c.EmailAgenda = TextoDoCampo(sds, "EMAIL_AGENDA");
    return c;
}

// The lines of a text as a string list takes them: CR LF, LF or CR end a
// line; a break at the very end adds no empty line.
QStringList Linhas(const QString &texto)
{
    // The alternation tries CR LF first, so "a\r\nb" splits into two lines and not three with an
    // empty one between.
    QStringList linhas = texto.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // "a\nb\n" splits into "a", "b", "" and the last is dropped; "" alone stays one empty line,
    // and "\n" becomes a single empty line.
    if (linhas.size() > 1 && linhas.back().isEmpty())
        linhas.removeLast();
    return linhas;
}

} // namespace

// Each call builds a new sender owned by the caller; EnviaEmail makes one per message and frees it
// on return.
std::unique_ptr<TEmailKovraObject> TdmGeralServer::CriaEmailKovra()
{
    return std::make_unique<TEmailKovraObject>();
}

// Only a space starts a new word: "jOÃO da SILVA" becomes "João Da Silva", while "ana-maria"
// becomes "Ana-maria".
QString TdmGeralServer::CapitalizaNome(const QString &pNome)
{
    QString nome = pNome;
    for (qsizetype i = 0; i < nome.size(); ++i)
        nome[i] = i == 0 || nome.at(i - 1) == QLatin1Char(' ') ? nome.at(i).toUpper() : nome.at(i).toLower();
    return nome;
}

QString TdmGeralServer::StreamParaBase64(const QByteArray &pStream)
{
    return QString::fromLatin1(net::Base64MIME(pStream));
}

// Sends with the mail settings of the session's GER_REVENDA row. Once the select has opened, a
// failed or refused send is caught and reported, to the return user's messages or to the error
// log, instead of being thrown.
void TdmGeralServer::EnviaEmail(const QString &pAssunto, const QString &pMensagem, const QString &pDestinatario,
                                const QString &pAnexo, const QString &pEmailResposta, const QString &pEmailCopia,
                                const QString &pNomeConsultor)
{
    const std::unique_ptr<TEmailKovraObject> email = CriaEmailKovra();
    TSQLDataSet *sdsAux = SqlDataSet(QStringLiteral("sdsAux"));
    sdsAux->Close();
    sdsAux->SetCommandText(QStringLiteral(" select GRE.*               from GER_REVENDA GRE"
                                          "                                 where GRE.EMPRESA = ") +
                           QString::number(Aplicacao->Empresa()) + QStringLiteral("    and GRE.REVENDA = ") +
                           QString::number(Aplicacao->Revenda()));
    sdsAux->Open();  // a failing select reaches the caller
    // Runs on every exit, including the early return after a successful send, so the member
    // message never carries recipients, copies or attachments into the next call.
    const auto limpa = qScopeGuard([&] {
        IdMsg.Clear();
        sdsAux->Close();
    });

    // -1 stands for no return user: with no row, or with USUARIO_RETORNO null, the report goes to
    // the error log instead.
    int usuarioRetorno = -1;
    QString senha;
    QString falha;
    try {
        if (!sdsAux->IsEmpty() && !sdsAux->FieldByName(QStringLiteral("USUARIO_RETORNO"))->IsNull())
            usuarioRetorno = sdsAux->FieldByName(QStringLiteral("USUARIO_RETORNO"))->AsInteger();
        const TConfiguracaoEmail c = LeConfiguracao(sdsAux);
        // Kept outside the try so the password can be masked in the failure text even when the
        // exception came after it was read.
        senha = c.Senha;

        IdMsg.AdicionaTexto(QStringLiteral("text/html"), QStringLiteral("UTF-8"), pMensagem);
        IdMsg.Body = Linhas(pMensagem);
        // The address is always EMAIL_AGENDA; a consultant name only replaces the display name,
        // and it is capitalised first.
        IdMsg.From = {c.EmailAgenda, c.EmailAgenda};
        if (!pNomeConsultor.isEmpty())
            IdMsg.From = {CapitalizaNome(pNomeConsultor), c.EmailAgenda};
        // Without a reply address, replies go back to the agenda address.
        IdMsg.ReplyTo = net::LeListaEnderecos(pEmailResposta.isEmpty() ? c.EmailAgenda : pEmailResposta);
        if (!pEmailCopia.isEmpty())
            IdMsg.BccList = net::LeListaEnderecos(pEmailCopia);
        IdMsg.Subject = pAssunto;
        IdMsg.Recipients = net::LeListaEnderecos(pDestinatario);
        IdMsg.ContentType = QStringLiteral("multipart/mixed");
        if (!pAnexo.trimmed().isEmpty())
            IdMsg.AdicionaAnexo(pAnexo);

        // The Office 365 path takes the session's company, dealership and API key and ignores the
        // SSL and TLS flags; the other path uses both flags.
        const bool enviado =
            c.Office365 ? email->Enviar365(c.Servidor, c.Usuario, c.Senha, c.Porta, IdMsg, c.TempoLimite,
                                           Aplicacao->Empresa(), Aplicacao->Revenda(), Aplicacao->APIKovraDMS())
                        : email->Enviar(c.Servidor, c.Usuario, c.Senha, c.Porta, c.UtilizaSSL, IdMsg, c.TempoLimite,
                                        c.RequerTLS);
        if (enviado)
            return;
        // A refused send used to go unreported: the e-mail was lost silently.
        falha = email->MensagemErro.isEmpty() ? kAssuntoFalha : email->MensagemErro;
    } catch (...) {
        falha = MensagemExcecao(std::current_exception());
    }
    // An empty password is skipped; otherwise every copy of it in the text becomes "***".
    if (!senha.isEmpty())
        falha.replace(senha, QStringLiteral("***"));

    const QString relato = falha + QStringLiteral("\r\nAssunto: ") + pAssunto + QStringLiteral("\r\nDestinatários: ") +
                           pDestinatario;
    try {
        // A known return user gets the report as a message; otherwise it goes to the error log
        // under the session user.
        if (usuarioRetorno >= 0)
            GravaMensagem(0, usuarioRetorno, kAssuntoFalha, relato);
        else
            InsereLogErro(Aplicacao->Usuario(), QStringLiteral("TdmGeralServer"), falha, QString(),
                          kAssuntoFalha + QStringLiteral(": ") + pAssunto + QStringLiteral(" para ") + pDestinatario,
                          Aplicacao->Empresa(), Aplicacao->Revenda(), QStringLiteral("N"));
    } catch (...) {
        // Last resort when the report itself throws: the report and that second exception go to
        // Log.txt in the log folder.
        GravaLog(PastaLog() + QStringLiteral("/Log.txt"), QStringLiteral("EnviaEmail: ") + relato + QStringLiteral(" - "),
                 MensagemExcecao(std::current_exception()));
    }
}

// Uses the given company and dealership, not the session's. With no row the logo is empty and the
// image source holds only the data prefix.
QString TdmGeralServer::RetornaLogoCorpoEmail(int pEmpresa, int pRevenda, const QString &pConteudo)
{
    QByteArray logo;
    sdsConsulta->Close();
    sdsConsulta->SetCommandText(QStringLiteral("select LOGOMARCA  FROM GER_REVENDA  WHERE EMPRESA = ") +
                                QString::number(pEmpresa) + QStringLiteral("   AND REVENDA = ") +
                                QString::number(pRevenda));
    {
        // Closes the query even when Open or the read of the logo throws.
        const auto fecha = qScopeGuard([this] { sdsConsulta->Close(); });
        sdsConsulta->Open();
        if (!sdsConsulta->IsEmpty())
            logo = sdsConsulta->FieldByName(QStringLiteral("LOGOMARCA"))->AsBytes();
    }
    return QStringLiteral("<html><body>") + pConteudo + QStringLiteral("<h1> </h1>") + QStringLiteral("<img src=") +
           QLatin1Char('"') + QStringLiteral("data:image/jpeg;base64, ") + StreamParaBase64(logo) + QLatin1Char('"') +
           QLatin1Char('>') + QStringLiteral("</body></html>");
}
