// dms_driver: opens the modules as the program does (the main form's start-up
// from the configuration files next to the given program folder) and runs one
// named action, so that a test can run several real processes against one
// database. Unattended: every box is written to standard error ("dms_driver
// caixa: ...") and answered with its default.
//
//   dms_driver PASTA [--aguarda ARQUIVO] ACAO ARGUMENTOS...
//
// PASTA holds meridan.ini (the server folder, whose conexao.dat names the
// database). --aguarda waits (at most 60 s) for ARQUIVO to exist before the
// action, so that processes started one after the other act together.
//
//   conecta                                start-up only; prints "conectado"
//   verifica EMPRESA REVENDA MM/AAAA TIPO  the check of the main form (TIPO 0
//                                          quantities, 1 cost): types it,
//                                          presses "Executar", prints the
//                                          column names, then one line per row
//                                          (values separated by ";")
//   carga N MARCA EMPRESA REVENDA MM/AAAA  N rows of GER_LOG_ERRO through the
//                                          error-log insert (EMESSAGE "MARCA
//                                          i"), and both check statements
//                                          after every 10 rows, each of which
//                                          must give the rows it gave first;
//                                          prints "linhas N" at the end
//   numera N TABELA CAMPO                  N numbers of the general counter
//                                          through the general module, one
//                                          per line
//   consolida NUMERO DD/MM/AAAA [DENTRO SEGUE]
//                                          the incoming-invoice validation
//                                          with consolidation of invoice
//                                          NUMERO (company and dealership 1,
//                                          series '1', type 'E01', counter
//                                          1) on that processing date, with
//                                          the postings the general modules
//                                          install; each message on a line
//                                          "mensagem: ...", then
//                                          "resultado: consolidada" or
//                                          "resultado: recusada". With
//                                          DENTRO and SEGUE, the stock
//                                          posting (inside the transaction)
//                                          first creates DENTRO and waits
//                                          for SEGUE
//   cancela NUMERO DD/MM/AAAA              the cancellation of that invoice
//                                          as a cancelling workstation runs
//                                          it: in one transaction, the
//                                          header taken first (a header
//                                          another workstation holds is
//                                          waited for, then refused as in
//                                          use), then the stock posting and
//                                          the financial integration in
//                                          mode "C"; messages and
//                                          "resultado: cancelada" or
//                                          "resultado: recusada"
//
// Exit status: 0 done, 1 the action failed (the reason on standard error),
// 2 the start-up failed (its box on standard error), 3 wrong arguments.
#include "check/ComandosVerificacao.h"
#include "datamodules/PostagensNotaEntradaModulos.h"
#include "framework/BrevikUtilsCallback.h"
#include "platform/data/DBClient.h"
#include "platform/data/DBErrors.h"
#include "platform/data/SqlExpr.h"
#include "server/ValidacaoNotaEntrada.h"
#include "server/udmGeralServer.h"
#include "check/Principal.h"
#include "datamodules/udmGeral.h"
#include "framework/MsgErro.h"
#include "framework/TerminaAplicacao.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ScriptedDialogService.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QFile>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

void Escreve(FILE *saida, const QString &texto)
{
    std::fprintf(saida, "%s\n", texto.toUtf8().constData());
    std::fflush(saida);
}

class TDialogosDriver : public ui::ScriptedDialogService
{
public:
    int ExecuteMessage(const ui::MessageRequest &request) override
    {
        Caixa(request.text);
        return ScriptedDialogService::ExecuteMessage(request);
    }
    void ExecuteShowMessage(const QString &text) override
    {
        Caixa(text);
        ScriptedDialogService::ExecuteShowMessage(text);
    }
    void ExecuteShowException(const QString &text) override
    {
        Caixa(text);
        ScriptedDialogService::ExecuteShowException(text);
    }
    int ExecuteModal(QDialog &dialog) override
    {
        Caixa(dialog.objectName());
        return ScriptedDialogService::ExecuteModal(dialog);
    }
private:
    static void Caixa(QString texto)
    {
        texto.replace(u'\n', u' ');
        Escreve(stderr, QStringLiteral("dms_driver caixa: ") + texto);
    }
};

[[noreturn]] void Falha(const QString &texto)
{
    throw std::runtime_error(texto.toStdString());
}

int Inteiro(const QString &texto)
{
    bool ok = false;
    const int v = texto.toInt(&ok);
    if (!ok)
        Falha(QStringLiteral("not a number: %1").arg(texto));
    return v;
}

QDate Mes(const QString &texto)
{
    const QDate d = QDate::fromString(QStringLiteral("01/") + texto, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        Falha(QStringLiteral("not a month (MM/AAAA): %1").arg(texto));
    return d;
}

template <typename T>
T *Controle(TfrmPrincipal &frm, const char *nome)
{
    T *c = frm.findChild<T *>(QLatin1String(nome));
    if (!c)
        Falha(QStringLiteral("the main form has no %1").arg(QLatin1String(nome)));
    return c;
}

void Aguarda(const QString &arquivo)
{
    QDeadlineTimer limite(60000);
    while (!QFileInfo::exists(arquivo)) {
        if (limite.hasExpired())
            Falha(QStringLiteral("%1 did not appear").arg(arquivo));
        QThread::msleep(10);
    }
}

// The check as a user runs it: the choice typed into the form's controls,
// "Executar" pressed, the event loop run until the check is over.
int Verifica(TfrmPrincipal &frm, const QStringList &a)
{
    if (a.size() != 4)
        return 3;
    Controle<QLineEdit>(frm, "edtEmpresa")->setText(a[0]);
    Controle<QLineEdit>(frm, "edtRevenda")->setText(a[1]);
    Controle<QDateEdit>(frm, "dtpMesAnterior")->setDate(Mes(a[2]));
    Controle<QRadioButton>(frm, Inteiro(a[3]) == 1 ? "rgTipo1" : "rgTipo0")->setChecked(true);
    Controle<QCheckBox>(frm, "chkSalvarSQL")->setChecked(false);
    Controle<QPushButton>(frm, "btnExecutar")->click();
    QDeadlineTimer limite(300000);
    while (frm.VerificacaoEmAndamento()) {
        if (limite.hasExpired())
            Falha(QStringLiteral("the check did not end"));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    TClientDataSet *r = frm.ResultadoConsulta();
    if (!r)
        return 0;  // no result: its box says why
    QStringList colunas;
    for (int i = 0; i < r->FieldCount(); ++i)
        colunas << r->Fields().Fields(i)->FieldName();
    Escreve(stdout, colunas.join(u';'));
    for (r->First(); !r->Eof(); r->Next()) {
        QStringList valores;
        for (int i = 0; i < r->FieldCount(); ++i)
            valores << r->Fields().Fields(i)->AsString();
        Escreve(stdout, valores.join(u';'));
    }
    return 0;
}

// The rows each check statement gives now (-1 when it failed).
int LinhasVerificacao(TTipoVerificacao tipo, const QString &empresa, const QString &revenda, const QDate &mes)
{
    const TDateTime anterior = rtl::EncodeDate(mes.year(), mes.month(), 15);
    const QString comando = MontaSQLVerificacao(
        tipo, MontaValoresVerificacao(empresa, revenda, Aplicacao->BancoDados(), anterior, rtl::IncMonth(anterior, 1)));
    std::unique_ptr<TClientDataSet> resultado;
    if (!dmConexao->RetornaDataset(resultado, comando))
        Falha(QStringLiteral("the check failed: %1").arg(dmConexao->GetMensagemErro()));
    return resultado->RecordCount();
}

int Carga(const QStringList &a)
{
    if (a.size() != 5)
        return 3;
    const int n = Inteiro(a[0]);
    const QString marca = a[1];
    const QDate mes = Mes(a[4]);
    const int quantidades = LinhasVerificacao(TTipoVerificacao::Quantidades, a[2], a[3], mes);
    const int custo = LinhasVerificacao(TTipoVerificacao::Custo, a[2], a[3], mes);
    for (int i = 1; i <= n; ++i) {
        if (!InsereLogErro(0, QStringLiteral("dms_driver"), marca + u' ' + QString::number(i), QString(),
                           marca, 1, 1, QStringLiteral("N")))
            Falha(QStringLiteral("row %1 was not written: %2").arg(i).arg(dmConexao->GetMensagemErro()));
        if (i % 10 == 0) {
            const int q = LinhasVerificacao(TTipoVerificacao::Quantidades, a[2], a[3], mes);
            const int c = LinhasVerificacao(TTipoVerificacao::Custo, a[2], a[3], mes);
            if (q != quantidades || c != custo)
                Falha(QStringLiteral("the check changed under load: %1/%2 rows, first %3/%4")
                          .arg(q).arg(c).arg(quantidades).arg(custo));
        }
    }
    Escreve(stdout, QStringLiteral("linhas %1").arg(n));
    return 0;
}

int Numera(const QStringList &a)
{
    if (a.size() != 3)
        return 3;
    const int n = Inteiro(a[0]);
    for (int i = 0; i < n; ++i) {
        const int numero = dmGeral->BuscaProximoNumero(1, 1, a[1], a[2], 1);
        if (numero <= 0)
            Falha(QStringLiteral("no number drawn (%1)").arg(numero));
        Escreve(stdout, QString::number(numero));
    }
    return 0;
}

// Writes every message of the operation on standard output and answers
// yes.
class TMensagensDriver : public TDBXCallback
{
public:
    TJSONValue Execute(const TJSONValue &Arg) override
    {
        Escreve(stdout, QStringLiteral("mensagem: ")
                            + QString::fromStdString(Arg.is_string() ? Arg.get<std::string>() : Arg.dump())
                                  .replace(u'\n', u' ')
                                  .replace(u'\r', u' '));
        return true;
    }
};

// The postings of the general modules, the stock posting held at its start
// (inside the consolidation's transaction) until the test lets it go on.
class TPostagensRetidas : public TPostagensNotaEntradaModulos
{
public:
    TPostagensRetidas(QString dentro, QString segue) : m_dentro(std::move(dentro)), m_segue(std::move(segue)) {}
    int TransacionaNota(TSQLConnection *Conexao, int Empresa, int Revenda, double NumeroNotaFiscal,
                        const QString &SerieNotaFiscal, const QString &TipoTransacao, int Contador,
                        const QString &BancoDados, const QString &Acao, const QString &DataHoraOperacao,
                        TDBXCallback *cbPfMensagem, const QString &Origem, bool AtualizaPertenceTerceiros) override
    {
        QFile f(m_dentro);
        if (f.open(QIODevice::WriteOnly))
            f.close();
        Aguarda(m_segue);
        return TPostagensNotaEntradaModulos::TransacionaNota(Conexao, Empresa, Revenda, NumeroNotaFiscal,
                                                            SerieNotaFiscal, TipoTransacao, Contador, BancoDados,
                                                            Acao, DataHoraOperacao, cbPfMensagem, Origem,
                                                            AtualizaPertenceTerceiros);
    }

private:
    QString m_dentro;
    QString m_segue;
};

void SessaoDaNota(const QString &data)
{
    const QDate d = QDate::fromString(data, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        Falha(QStringLiteral("not a date (DD/MM/AAAA): %1").arg(data));
    Aplicacao->SetEmpresa(1);
    Aplicacao->SetRevenda(1);
    Aplicacao->SetUFRevenda(QStringLiteral("SP"));
    Aplicacao->SetDataProcessamento(rtl::EncodeDate(d.year(), d.month(), d.day()));
}

QString ChaveNota(int numero)
{
    return QStringLiteral(" where EMPRESA = 1 and REVENDA = 1 and NUMERO_NOTA_FISCAL = %1"
                          " and SERIE_NOTA_FISCAL = '1' and TIPO_TRANSACAO = 'E01' and CONTADOR = 1")
        .arg(numero);
}

int Consolida(const QStringList &a)
{
    if (a.size() != 2 && a.size() != 4)
        return 3;
    const int numero = Inteiro(a[0]);
    SessaoDaNota(a[1]);
    TdmGeralServer *servidor = dmGeral->Servidor();
    if (a.size() == 4)
        servidor->SetPostagensNotaEntrada(std::make_shared<TPostagensRetidas>(a[2], a[3]));
    TClientDataSet chave;
    chave.FieldDefs().Add(QStringLiteral("EMPRESA"), ftInteger);
    chave.FieldDefs().Add(QStringLiteral("REVENDA"), ftInteger);
    chave.FieldDefs().Add(QStringLiteral("NUMERO_NOTA_FISCAL"), ftFloat);
    chave.FieldDefs().Add(QStringLiteral("SERIE_NOTA_FISCAL"), ftString, 5);
    chave.FieldDefs().Add(QStringLiteral("TIPO_TRANSACAO"), ftString, 5);
    chave.FieldDefs().Add(QStringLiteral("CONTADOR"), ftInteger);
    chave.CreateDataSet();
    chave.AppendRecord({1, 1, double(numero), QStringLiteral("1"), QStringLiteral("E01"), 1});
    DataPacket nota = chave.Data();
    DataPacket di;
    TMensagensDriver mensagens;
    bool erro = false;
    const bool fim = servidor->ValidaItensNotaEntrada(nota, di, true, false, false, false, false, 0, 0, false,
                                                      false, 0, false, false, false, false, false, false, false,
                                                      false, erro, &mensagens, false, false, 0);
    Escreve(stdout, fim && !erro ? QStringLiteral("resultado: consolidada") : QStringLiteral("resultado: recusada"));
    return 0;
}

int Cancela(const QStringList &a)
{
    if (a.size() != 2)
        return 3;
    const int numero = Inteiro(a[0]);
    SessaoDaNota(a[1]);
    TMensagensDriver mensagens;
    IPostagensNotaEntrada *postagens = dmGeral->Servidor()->PostagensNotaEntrada();
    TSQLConnection *conexao = dmConexao->SQLConnection;
    const auto recusa = [&](const QString &texto) {
        if (dmConexao->EmTransacao())
            dmConexao->RollbackTransacao();
        if (!texto.isEmpty())
            mensagens.Execute(TJSONValue(texto.toStdString()));
        Escreve(stdout, QStringLiteral("resultado: recusada"));
        return 0;
    };
    if (!dmConexao->IniciaTransacao())
        Falha(dmConexao->GetMensagemErro());
    // The header's row is taken whatever its status, as the consolidation's
    // status statement takes it: a workstation that holds it (consolidating
    // or cancelling) makes this one wait for it and then meet the conflict.
    // Filtered by status, the statement would read the last committed row,
    // pass over the held one and never meet the other workstation.
    TSQLDataSet q;
    q.SetSQLConnection(conexao);
    try {
        q.SetCommandText(QStringLiteral("update FAT_MOVIMENTO_CAPA set STATUS = STATUS") + ChaveNota(numero));
        q.ExecSQL(true);
    } catch (const EDatabaseError &e) {
        if (!TValidacaoNotaEntrada::EhConflito(e.Message()))
            throw;
        return recusa(QStringLiteral("mtError#$#Nota fiscal em uso em outra estação: cancelamento não efetuado. ")
                      + e.Message().simplified());
    }
    q.SetCommandText(QStringLiteral("select STATUS, FATOPERACAO from FAT_MOVIMENTO_CAPA") + ChaveNota(numero));
    q.Open();
    int fatOperacao = 0;
    const bool consolidada = !q.Eof() && q.FieldByName(QStringLiteral("STATUS"))->AsString().trimmed() == u'F';
    if (consolidada)
        fatOperacao = q.FieldByName(QStringLiteral("FATOPERACAO"))->AsInteger();
    q.Close();
    if (!consolidada)
        return recusa(QStringLiteral("mtError#$#Nota fiscal não consolidada: cancelamento não efetuado."));
    const QString bancoDados = Aplicacao->BancoDados();
    if (postagens->TransacionaNota(conexao, 1, 1, numero, QStringLiteral("1"), QStringLiteral("E01"), 1,
                                   bancoDados, QStringLiteral("C"), dmGeral->Servidor()->DataHoraBD(false, true),
                                   &mensagens, QStringLiteral("null"), true)
        != 0)
        return recusa(postagens->MensagemErroEstoque());
    if (!postagens->IntegraFinanceiro(conexao, 1, 1, fatOperacao, bancoDados, QStringLiteral("S"),
                                      QStringLiteral("C"), rtl::DateTimeToStr(Aplicacao->DataProcessamento()),
                                      &mensagens, Aplicacao->Usuario(), QString(), QString(), -1))
        return recusa(QString());
    if (!dmConexao->ComitaTransacao())
        return recusa(dmConexao->GetMensagemErro());
    Escreve(stdout, QStringLiteral("resultado: cancelada"));
    return 0;
}

int Executa(QStringList argumentos)
{
    if (argumentos.size() < 2)
        return 3;
    const QString pasta = argumentos.takeFirst();
    QString espera;
    if (argumentos.first() == QLatin1String("--aguarda") && argumentos.size() >= 3) {
        argumentos.takeFirst();
        espera = argumentos.takeFirst();
    }
    const QString acao = argumentos.takeFirst();

    // Nothing may quit the event loop under the action: a start-up that
    // asks to end is read from ApplicationTerminated().
    SetAcaoTerminar([] {});
    QObject donos;
    TOpcoesPrincipal opcoes;
    opcoes.DonoModulos = &donos;
    opcoes.DiretorioPrograma = pasta;
    int resultado = 0;
    {
        TfrmPrincipal frm(nullptr, opcoes);
        if (ApplicationTerminated() || !dmConexao || !dmConexao->SQLConnection->Connected()) {
            resultado = 2;
        } else {
            frm.show();
            if (!espera.isEmpty())
                Aguarda(espera);
            if (acao == QLatin1String("conecta"))
                Escreve(stdout, QStringLiteral("conectado"));
            else if (acao == QLatin1String("verifica"))
                resultado = Verifica(frm, argumentos);
            else if (acao == QLatin1String("carga"))
                resultado = Carga(argumentos);
            else if (acao == QLatin1String("numera"))
                resultado = Numera(argumentos);
            else if (acao == QLatin1String("consolida"))
                resultado = Consolida(argumentos);
            else if (acao == QLatin1String("cancela"))
                resultado = Cancela(argumentos);
            else
                resultado = 3;
        }
    }
    LiberaModulos();
    return resultado;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto dialogos = std::make_shared<TDialogosDriver>();
    ui::SetDialogService(dialogos);
    QStringList argumentos = app.arguments();
    argumentos.removeFirst();
    int resultado = 1;
    try {
        resultado = Executa(argumentos);
    } catch (const std::exception &e) {
        Escreve(stderr, QStringLiteral("dms_driver: ") + QString::fromUtf8(e.what()));
        resultado = 1;
    }
    if (resultado == 3)
        Escreve(stderr, QStringLiteral("dms_driver: wrong arguments (see tests/driver/main.cpp)"));
    return resultado;
}
