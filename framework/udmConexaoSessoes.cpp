// TdmConexaoServer and TdmConexao: the registered user session
// (GER_SESSAO_USUARIO), its keep-alive timer, the purge of expired sessions
// shared by every process on the database, and the trace handlers of the two
// modules' SQL monitors.
//
// Every statement runs through ExecutaDML / ExecutaSQLString on the module's
// own connection (never a clone), so a failure answers false or '' and
// writes its GER_LOG_ERRO row while the remaining steps go on.
#include "framework/udmConexaoServer.h"
#include "framework/udmConexao.h"

#include "framework/MonitorSQL.h"
#include "framework/UAplicacao.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <cmath>

namespace {

// Sessions of the DMS's main application: removal takes them along when the
// user has no other session of the other applications.
const QString AplicacaoPrincipal = QStringLiteral("KovraDMSPrincipal");

// Oracle has its own clock arithmetic; every other kind runs the dateadd form
// (Firebird, SQL Server).
bool BancoOracle()
{
    return Aplicacao && Aplicacao->TipoBanco() == TTipoBanco::Oracle;
}

QString ValidadeInclusao()
{
    return BancoOracle() ? QStringLiteral("SYSDATE + (1/24/60*30), ")
                         : QStringLiteral("dateadd(minute,30,current_timestamp), ");
}

QString ValidadeRenovacao()
{
    return BancoOracle() ? QStringLiteral("SYSDATE + (1/24/60*30) ")
                         : QStringLiteral("dateadd(minute,30,CURRENT_TIMESTAMP) ");
}

QString AgoraBanco()
{
    return BancoOracle() ? QStringLiteral("SYSDATE") : QStringLiteral("CURRENT_TIMESTAMP");
}

const QString ConsultaCarimboLimpeza =
    QStringLiteral("select ULTIMA_ATUALIZACAO_SESSAO  from GER_EMPRESA  where EMPRESA = 1");

QString CarimbaLimpeza()
{
    return QStringLiteral("update GER_EMPRESA  set ULTIMA_ATUALIZACAO_SESSAO = ") + AgoraBanco()
         + QStringLiteral("  where EMPRESA = 1");
}

QString InsereSessao(qint64 id, int usuario, const QString &aplicativo, int empresa, int revenda,
                     qint64 idBanco)
{
    return QStringLiteral("insert into GER_SESSAO_USUARIO       (ID, USUARIO, DTA_VALIDADE, "
                          "NOME_APLICATIVO, EMPRESA, REVENDA, ID_BANCO) values (")
         + QString::number(id) + QStringLiteral(" , ") + QString::number(usuario)
         + QStringLiteral(", ") + ValidadeInclusao() + rtl::QuotedStr(aplicativo)
         + QStringLiteral(", ") + QString::number(empresa) + QStringLiteral(", ")
         + QString::number(revenda) + QStringLiteral(", ") + QString::number(idBanco)
         + QStringLiteral(")");
}

// The purge stamp of company 1 is due when it is missing or older than 20
// minutes by this machine's clock.
bool LimpezaVencida(TField *carimbo)
{
    if (!carimbo || carimbo->IsNull())
        return true;
    return rtl::Now() - 20.0 / (24 * 60) > carimbo->AsDateTime();
}

} // namespace

bool MontaIDSessao(const QString &IDBanco, int Aleatorio, qint64 &ID)
{
    const QString sessao = rtl::Trim(IDBanco);
    if (sessao.isEmpty() || Aleatorio < 0)
        return false;
    for (const QChar c : sessao)
        if (c < u'0' || c > u'9')
            return false;
    bool ok = false;
    const qint64 id = (sessao + QStringLiteral("000") + QString::number(Aleatorio)).toLongLong(&ok);
    if (!ok)
        return false;
    ID = id;
    return true;
}

void TdmConexaoServer::IncluiSessaoUsuario(int Usuario, const QString &pExeName)
{
    try {
        if (idSessaoAtiva > 0)
            RemoveSessaoAtiva();

        // Without the database session's id the row would carry only the
        // random part and could take another process's id: register nothing
        // (the failed query has written its error row).
        qint64 id = -1;
        if (!MontaIDSessao(RetornaIDBD(), rtl::Random(10000), id)) {
            idSessaoAtiva = -1;
            idUsuario = -1;
        } else {
            idSessaoAtiva = id;
            idUsuario = Usuario;
            // A row left behind under the same id goes first.
            RemoveSessaoAtiva();
            const qint64 idBanco = std::llround(RetornaIDGeralBD());
            ExecutaDML(InsereSessao(id, Usuario, pExeName, Aplicacao ? Aplicacao->Empresa() : 0,
                                    Aplicacao ? Aplicacao->Revenda() : 0, idBanco),
                       false);
        }
    } catch (...) {
        AtualizaTimerSessoes();
        throw;
    }
    AtualizaTimerSessoes();
}

void TdmConexaoServer::AtualizaTimerSessoes()
{
    try {
        if (idSessaoAtiva > 0) {
            if (!tmrSessoes->isActive())
                tmrSessoes->start();
        } else {
            tmrSessoes->stop();
        }
    } catch (...) {
    }
}

void TdmConexaoServer::RemoveSessaoAtiva()
{
    if (idSessaoAtiva < 0 || !sqlCon || sqlCon->InTransaction())
        return;
    const QString id = QString::number(idSessaoAtiva);
    const QString usuario =
        ConsultaValorLocal(QStringLiteral("select USUARIO from GER_SESSAO_USUARIO where ID = ") + id);
    if (usuario.isEmpty())
        return;
    int usuarioNum = 0;
    if (!rtl::TryStrToInt(rtl::Trim(usuario), usuarioNum))
        return;
    const QString contagem = ConsultaValorLocal(
        QStringLiteral("select count(USUARIO) CONTADOR from GER_SESSAO_USUARIO where USUARIO = ")
        + QString::number(usuarioNum) + QStringLiteral(" and NOME_APLICATIVO <> ")
        + rtl::QuotedStr(AplicacaoPrincipal));
    int outras = 0;
    // An unreadable count removes only the own row.
    const bool contou = rtl::TryStrToInt(rtl::Trim(contagem), outras);
    QString comando;
    if (contou && outras < 2)
        comando = QStringLiteral("delete from GER_SESSAO_USUARIO  where ID = ") + id
                + QStringLiteral(" or ID in (select ID from GER_SESSAO_USUARIO")
                + QStringLiteral("           where USUARIO = ") + QString::number(usuarioNum)
                + QStringLiteral("           and NOME_APLICATIVO = ")
                + rtl::QuotedStr(AplicacaoPrincipal) + QStringLiteral(")");
    else
        comando = QStringLiteral("delete from GER_SESSAO_USUARIO  where ID = ") + id;
    ExecutaDML(comando, false);
}

void TdmConexaoServer::RemoveSessoesExpiradas()
{
    if (EmTransacao())
        return;
    ExecutaDML(QStringLiteral("delete from GER_SESSAO_USUARIO  where DTA_VALIDADE < ") + AgoraBanco(),
               false);
}

void TdmConexaoServer::tmrSessoesTimer()
{
    // The connection lent to a worker (a long check runs on it): this turn is
    // skipped, the next one renews the session.
    if (sqlCon && sqlCon->Emprestada())
        return;
    // Work of the caller's open transaction must not be mixed with this.
    if (EmTransacao())
        return;

    sdsConsultaLoc->Close();
    sdsConsultaLoc->SetCommandText(ConsultaCarimboLimpeza);
    sdsConsultaLoc->Open();
    const bool vencida =
        sdsConsultaLoc->IsEmpty() || LimpezaVencida(sdsConsultaLoc->Fields()[0]);
    if (vencida) {
        ExecutaDML(CarimbaLimpeza(), false);
        RemoveSessoesExpiradas();
    }
    sdsConsultaLoc->Close();

    if (idSessaoAtiva > 0)
        ExecutaDML(QStringLiteral("update GER_SESSAO_USUARIO   set DTA_VALIDADE = ")
                       + ValidadeRenovacao() + QStringLiteral("where ID = ")
                       + QString::number(idSessaoAtiva),
                   false);
}

void TdmConexaoServer::SQLMonitor1LogTrace(QObject *, const TDBXTraceInfo &)
{
    // The server session of the calling thread: always 0 in this process.
    const int idSessaoServidor = 0;
    TrataLinhaMonitor(*SQLMonitor1, FArquivoMonitor,
                      PastaMonitor() + QStringLiteral("/Monitor") + QString::number(idSessaoServidor)
                          + QStringLiteral(".txt"));
}

// ---------------------------------------------------------------------------
// The connection module's side
// ---------------------------------------------------------------------------
void TdmConexao::IncluiSessaoUsuario(int Usuario)
{
    ServidorObrigatorio()->IncluiSessaoUsuario(
        Usuario, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

void TdmConexao::SQLMonitor1LogTrace(QObject *, const TDBXTraceInfo &)
{
    TrataLinhaMonitor(*SQLMonitor1, FArquivoMonitor, PastaMonitor() + QStringLiteral("/monitor.txt"));
}
