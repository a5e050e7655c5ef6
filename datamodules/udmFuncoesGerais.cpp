/*
 * Writes the change audit of the maintained registers and forwards the general-functions calls.
 * GravaLogCadastros turns each data field's old and new value into text through
 * TextoValorAuditoria, then filters and masks them. On the first field that survives it draws a
 * number and inserts the header, and each later surviving field becomes an item row under that
 * number. The SMS routines and the error-log insert pass their arguments straight on.
 */
#include "datamodules/udmFuncoesGerais.h"

#include "datamodules/udmGeral.h"
#include "datamodules/udmGeralCallback.h"
#include "framework/BrevikUtilsDatas.h"
#include "framework/MsgErro.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/data/DB.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"
#include "server/udmFuncoesGeraisServer.h"

#include <QCoreApplication>

// Set by FuncoesGerais and cleared only by the destructor of the object it points to, so it does
// not dangle after that object is deleted.
TdmFuncoesGerais *dmFuncoesGerais = nullptr;

namespace {

// Longest value text an item row takes (GER_LOG_CADASTROS_ITENS columns).
constexpr int kTamanhoMaximoValor = 400;

// Columns that hold stored passwords: the audit shows that they changed,
// never what they hold.
bool ColunaDeSenha(const QString &campo)
{
    static const QStringList colunas = {
        QStringLiteral("SENHA"),           QStringLiteral("SENHA_EMAIL"),
        QStringLiteral("SENHA_SMS"),       QStringLiteral("NFE_SENHA_EMAIL"),
        QStringLiteral("NFS_SENHA_EMAIL"),
    };
    // The name is trimmed and upper-cased before matching, so case and surrounding blanks do not
    // matter.
    return colunas.contains(campo.trimmed().toUpper());
}

QString Mascara(const QString &valor)
{
    // Empty stays empty, so the row still shows a password being set or cleared. The equality test
    // in GravaLogCadastros runs before masking, because any two non-empty values print alike.
    return valor.isEmpty() ? valor : QStringLiteral("********");
}

// Draws the next LOG_CADASTROS under company 1, dealership 1 with increment 1, whatever company
// the header row itself records.
int NumeroCabecalho()
{
    const QString tabela = QStringLiteral("GER_LOG_CADASTROS");
    const QString campo = QStringLiteral("LOG_CADASTROS");
    // Inside the caller's transaction the number belongs to its unit of work.
    if (dmConexao->EmTransacao())
        return dmGeral->BuscaProximoNumeroTran(dmConexao->SQLConnection, 1, 1, tabela, campo, 1);
    return dmGeral->BuscaProximoNumero(1, 1, tabela, campo, 1);
}

QString SQLCabecalho(int numero, int empresa, int revenda, const QString &tipo,
                     const QString &tabela)
{
    const QString momento =
        DataHoraPSql(Aplicacao->BancoDados(), dmGeral->DataHoraBD(false, true));
    // The user is always the session's; only company and dealership come from the caller.
    return QStringLiteral("insert into GER_LOG_CADASTROS (LOG_CADASTROS, EMPRESA, REVENDA, "
                          "USUARIO, DTA_ALTERACAO, TIPO_ALTERACAO, TABELA) values (")
           + QStringList{QString::number(numero), QString::number(empresa),
                         QString::number(revenda), QString::number(Aplicacao->Usuario()),
                         momento, rtl::QuotedStr(tipo), rtl::QuotedStr(tabela)}
                 .join(QStringLiteral(", "))
           + QStringLiteral(")");
}

QString SQLItem(int numero, const QString &campo, const QString &anterior, const QString &atual,
                const QString &chave)
{
    return QStringLiteral("insert into GER_LOG_CADASTROS_ITENS (LOG_CADASTROS, CAMPO, "
                          "VALOR_ANTERIOR, VALOR_ATUAL, CONTEUDO_CHAVE) values (")
           + QStringList{QString::number(numero), rtl::QuotedStr(campo),
                         rtl::QuotedStr(anterior), rtl::QuotedStr(atual), rtl::QuotedStr(chave)}
                 .join(QStringLiteral(", "))
           + QStringLiteral(")");
}

} // namespace

// Null, invalid and unassigned values give the empty string, so an unfilled field equals a cleared
// one in GravaLogCadastros. Other kinds go through the rtl formatters, and booleans become
// "True"/"False".
QString TextoValorAuditoria(const QVariant &Valor)
{
    if (!Valor.isValid() || Valor.isNull() || IsUnassigned(Valor))
        return QString();
    switch (Valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return rtl::FloatToStr(Valor.toDouble());
    case QMetaType::QDateTime:
        return rtl::DateTimeToStr(rtl::QDateTimeToDateTime(Valor.toDateTime()));
    case QMetaType::QDate:
        return rtl::DateToStr(rtl::QDateTimeToDateTime(Valor.toDate().startOfDay()));
    case QMetaType::QTime:
        // A bare time is put on the zero day of the TDateTime scale, so the converted value
        // carries only the time fraction.
        return rtl::TimeToStr(rtl::QDateTimeToDateTime(QDateTime(QDate(1899, 12, 30), Valor.toTime())));
    case QMetaType::Bool:
        return Valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return Valor.toString();
    }
}

TdmFuncoesGerais::TdmFuncoesGerais(QObject *AOwner) : QObject(AOwner)
{
    setObjectName(QStringLiteral("dmFuncoesGerais"));
}

TdmFuncoesGerais::~TdmFuncoesGerais()
{
    // Clears the global only when it points here, so deleting another instance leaves the
    // process's module in place.
    if (dmFuncoesGerais == this)
        dmFuncoesGerais = nullptr;
}

TdmFuncoesGerais *FuncoesGerais()
{
    // Parented to the application object, which deletes it. With no application object it lives
    // until the process ends.
    if (!dmFuncoesGerais)
        dmFuncoesGerais = new TdmFuncoesGerais(QCoreApplication::instance());
    return dmFuncoesGerais;
}

void TdmFuncoesGerais::GravaLogCadastros(TDataSet *DataSet, const QString &Tabela,
                                         const QString &ConteudoChave,
                                         const QString &TipoAlteracao, int Empresa, int Revenda)
{
    // -1 picks the session's company or dealership; any other value, 0 included, is written as
    // given.
    const int empresa = Empresa == -1 ? Aplicacao->Empresa() : Empresa;
    const int revenda = Revenda == -1 ? Aplicacao->Revenda() : Revenda;
    const bool exclusao = TipoAlteracao == QLatin1String("E");
    const bool insercao = TipoAlteracao == QLatin1String("I");
    const bool atendimento = Tabela == QLatin1String("OFI_ATENDIMENTO");
    int numero = 0;
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TField *campo = DataSet->Fields()[i];
        if (campo->FieldKind() != fkData)
            continue;
        QString anterior = TextoValorAuditoria(campo->OldValue());
        QString atual = TextoValorAuditoria(campo->Value());
        if (exclusao)
            atual.clear();
        // On insert there is no previous value. For OFI_ATENDIMENTO only DEPARTAMENTO keeps its
        // new value. Elsewhere the new value is kept only while numero is 0, so every field after
        // the first logged one compares empty to empty and is skipped. Example: fields A empty, B
        // "X", C "Y" log one item, B.
        if (insercao) {
            anterior.clear();
            if (atendimento ? campo->FieldName() != QLatin1String("DEPARTAMENTO") : numero != 0)
                atual.clear();
        }
        // Values over 400 characters are skipped rather than cut, as are unchanged ones, and
        // neither draws a number.
        if (anterior.size() > kTamanhoMaximoValor || atual.size() > kTamanhoMaximoValor
            || anterior == atual)
            continue;
        if (ColunaDeSenha(campo->FieldName())) {
            anterior = Mascara(anterior);
            atual = Mascara(atual);
        }
        if (numero == 0) {
            numero = NumeroCabecalho();
            // A failed insert is logged by the connection module; the items
            // still go in under the number (a post is never refused here).
            dmConexao->ExecutaDML(SQLCabecalho(numero, empresa, revenda, TipoAlteracao, Tabela));
        }
        dmConexao->ExecutaDML(SQLItem(numero, campo->FieldName(), anterior, atual, ConteudoChave));
    }
}

bool TdmFuncoesGerais::InsereLogErro(int Usuario, const QString &Formulario,
                                     const QString &EMessage, const QString &SQL,
                                     const QString &Mensagem, int Empresa, int Revenda,
                                     const QString &KovraDMS)
{
    // The leading :: calls the free function of framework/MsgErro.h, not this member.
    return ::InsereLogErro(Usuario, Formulario, EMessage, SQL, Mensagem, Empresa, Revenda, KovraDMS);
}

void TdmFuncoesGerais::BuscaEmpresasDestino(int PEmpresa, QList<int> &Lista)
{
    // Cleared first, so every early return leaves an empty list instead of the caller's old
    // contents.
    Lista.clear();
    if (!Aplicacao || !Aplicacao->LojaDPK() || !dmConexao)
        return;
    const QString destino = dmConexao->ExecutaSQLString(
        QStringLiteral("select EMPRESAS_DESTINO from GER_EMPRESA where EMPRESA = ")
        + QString::number(PEmpresa) + QStringLiteral(" and EMPRESA_MASTER = 'S'"));
    if (destino.isEmpty())
        return;
    // Each piece is trimmed and parsed, and a non-number keeps its place as 0. So "3, x,5," gives
    // 3, 0, 5, 0.
    for (const QString &peca : destino.split(QLatin1Char(','))) {
        bool ok = false;
        const int n = peca.trimmed().toInt(&ok);
        Lista << (ok ? n : 0);
    }
}

bool TdmFuncoesGerais::ClienteAceitaSMS(int Cliente, int &PaisCelular, int &DDDCelular,
                                        int &Celular)
{
    // Each call reaches the server module through FuncoesGeraisServer(); the by-reference phone
    // parts pass straight through.
    return FuncoesGeraisServer().ClienteAceitaSMS(Cliente, PaisCelular, DDDCelular, Celular);
}

bool TdmFuncoesGerais::PermiteSMSEvento(int Empresa, int Revenda, const QString &Evento,
                                        const QString &TiposOS)
{
    return FuncoesGeraisServer().PermiteSMSEvento(Empresa, Revenda, Evento, TiposOS);
}

bool TdmFuncoesGerais::UtilizaMensagemSMS(int Empresa, int Revenda)
{
    return FuncoesGeraisServer().UtilizaMensagemSMS(Empresa, Revenda);
}

bool TdmFuncoesGerais::GeraMensagemSMS(int Cliente, int PaisCelular, int DDDCelular, int Celular,
                                       const QString &TipoSMS, const QString &Valor,
                                       bool Confirmar, const QString &TiposOS, int NroOS,
                                       int Contato, int EmpresaProposta, int RevendaProposta,
                                       int Proposta, int TipoRevisaoServico,
                                       const QString &Chassi, const QString &CampanhaRecall)
{
    // The callback pointer is read at each call, never kept.
    return FuncoesGeraisServer().GeraMensagemSMS(
        Cliente, PaisCelular, DDDCelular, Celular, TipoSMS, Valor, Confirmar,
        CallbackMensagemGeral.get(), TiposOS, NroOS, Contato, EmpresaProposta, RevendaProposta,
        Proposta, TipoRevisaoServico, Chassi, CampanhaRecall);
}
