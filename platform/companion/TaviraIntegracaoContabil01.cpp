/*
 * Provides the default accounting-integration service and a process-wide switch between it and an
 * installed replacement. The DLL_ entry points forward to whatever TaviraIntegracaoContabil01()
 * returns at the moment of the call. The context call stores the connection, clock, database kind,
 * posting switch and message sender in the default object, and the two later calls read them, so
 * it must come first for them to have a connection to fall back on. Both writers check the
 * catalogue for their table through TemTabela first. They then draw a counter and insert a row
 * inside NumaTransacao.
 */
#include "platform/companion/TaviraIntegracaoContabil01.h"

#include "platform/companion/ComandosBiblioteca.h"
#include "platform/companion/TabelasBiblioteca.h"
#include "platform/companion/TaviraGeral01.h"

#include <QDebug>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace {

using biblioteca::Executa;
using biblioteca::Nulo;
using biblioteca::NumaTransacao;

// Null until InstalaTaviraIntegracaoContabil01 sets it. The object is not owned here, so whoever
// installs it must keep it alive while it stays installed.
ITaviraIntegracaoContabil01 *gInstaladaIntegracaoContabil01 = nullptr;

void RegistraFalha(const QString &Rotina, const QString &Texto)
{
    // The noquote stream writes the texts without surrounding quotes, prefixed by the library name
    // and the routine.
    qWarning().noquote() << QStringLiteral("TaviraIntegracaoContabil01: ") + Rotina
                                + QStringLiteral(": ") + Texto;
}

// A text of the cross-reference key: trimmed, and "-" for an empty one, so
// that the key never holds an empty text (a null on Oracle).
QString TextoChave(const QString &Texto)
{
    const QString t = Texto.trimmed();
    // Example: "  " becomes "-" and " NF " becomes "NF". A blank input and an empty one therefore
    // select the same row.
    return t.isEmpty() ? QStringLiteral("-") : t;
}

// The table and the ten columns that FaltaNoBanco checks before BuscaRefCruzada reads or writes
// anything.
const biblioteca::TTabelaExigida kRefCruzada{
    QStringLiteral("CTB_REFCRUZADA"),
    true,
    {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("CAIXA"), QStringLiteral("BANCO"),
     QStringLiteral("ORIGEM"), QStringLiteral("TIPO"), QStringLiteral("EVENTO"), QStringLiteral("TIPO_COBRANCA"),
     QStringLiteral("PAGAR_RECEBER"), QStringLiteral("REFCRUZADA")},
    {}};

// The ledger is the DMS's; the kind and the user of an entry are this
// program's own columns.
const biblioteca::TTabelaExigida kLancamento{
    QStringLiteral("CTB_LANCAMENTO"),
    false,
    {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("ANO_MES"), QStringLiteral("LANCAMENTO"),
     QStringLiteral("OPERACAO"), QStringLiteral("REVENDA_OPERACAO"), QStringLiteral("DOCUMENTO"),
     QStringLiteral("ORIGEM"), QStringLiteral("VAL_LANCAMENTO"), QStringLiteral("HIS_COMPLEMENTAR")},
    {QStringLiteral("TIPO_LANCAMENTO"), QStringLiteral("USUARIO")}};

} // namespace

// A catalogue read that throws is only logged, with no callback message. A real absence is logged
// and is also sent as an mtError message, but only when both the sender and the callback are set
// and PrimeiraRecusaNaTransacao lets it through.
bool TTaviraIntegracaoContabil01Padrao::TemTabela(TSQLConnection &Conexao,
                                                  const biblioteca::TTabelaExigida &Exigida,
                                                  const QString &Rotina, const QString &Consequencia,
                                                  TDBXCallback *cbPfMensagem)
{
    QString falta;
    try {
        falta = biblioteca::FaltaNoBanco(Conexao, Exigida);
    } catch (const std::exception &e) {
        RegistraFalha(Rotina, QString::fromUtf8(e.what()));
        return false;
    }
    if (falta.isEmpty())
        return true;
    const QString texto = QStringLiteral("Integração contábil indisponível: ") + falta +
                          QStringLiteral(". ") + Consequencia;
    RegistraFalha(Rotina, texto);
    if (FEnviaMensagem && cbPfMensagem && biblioteca::PrimeiraRecusaNaTransacao(Conexao, texto))
        FEnviaMensagem(cbPfMensagem, QStringLiteral("mtError#$#") + texto);
    return false;
}

// Overwrites all five fields on every call, and the session id is ignored. The connection is held
// in a QPointer, so it reads as null once that connection object is destroyed.
void TTaviraIntegracaoContabil01Padrao::AtualizaTAplicacaoIntegracaoContabil01(
    const TContextoTavira &Aplicacao, TSQLConnection *Conexao, int)
{
    FConexao = Conexao;
    FDataHora = Aplicacao.DataHora;
    FBancoDados = Aplicacao.BancoDados;
    FLancamentosContabeis = Aplicacao.LancamentosContabeis;
    FEnviaMensagem = Aplicacao.EnviaMensagem;
}

// Answers the number stored for the nine-part key and creates it on first use. The outs are reset
// first so that every failure path leaves dealership 0 and an empty text. The flag and the session
// id are ignored.
int TTaviraIntegracaoContabil01Padrao::BuscaRefCruzada(
    int Empresa, int Revenda, int Caixa, int Banco, int Origem, const QString &Tipo,
    const QString &Evento, const QString &TipoCobranca, int &RevendaRefCruzada,
    QString &RefCruzada, TDBXCallback *cbPfMensagem, bool, const QString &PagarReceber, int)
{
    RevendaRefCruzada = 0;
    RefCruzada.clear();
    if (!FConexao) {
        RegistraFalha(QStringLiteral("BuscaRefCruzada"),
                      QStringLiteral("nenhuma conexão foi informada."));
        return -1;
    }
    TSQLConnection &con = *FConexao;
    // Checked before the transaction starts, so a missing table writes nothing and draws no
    // counter.
    if (!TemTabela(con, kRefCruzada, QStringLiteral("BuscaRefCruzada"),
                   QStringLiteral("Título não gerado."), cbPfMensagem))
        return -1;
    const QString condicao =
        QStringLiteral(" where EMPRESA = ? and REVENDA = ? and CAIXA = ? and BANCO = ?"
                       " and ORIGEM = ? and TIPO = ? and EVENTO = ? and TIPO_COBRANCA = ?"
                       " and PAGAR_RECEBER = ?");
    // The order matches the nine placeholders of condicao and the first nine insert columns. The
    // drawn number is appended later as the tenth value.
    const QVariantList chave{Empresa,
                             Revenda,
                             Caixa,
                             Banco,
                             Origem,
                             TextoChave(Tipo),
                             TextoChave(Evento),
                             TextoChave(TipoCobranca),
                             TextoChave(PagarReceber)};
    // Answers -1 when no row matches. Any stored value of 0 or more counts as found.
    auto existente = [&]() -> qint64 {
        biblioteca::TConsulta q =
            Executa(con, QStringLiteral("select REFCRUZADA from CTB_REFCRUZADA") + condicao, chave);
        return q.next() ? q.value(0).toLongLong() : -1;
    };
    qint64 numero = -1;
    try {
        // The lookup, the draw and the insert run in one transaction, so a counter draw and its
        // row are kept or undone together.
        NumaTransacao(con, [&] {
            numero = existente();
            if (numero >= 0)
                return;
            numero = SorteiaNumeradorGeral(con, TipoBancoDeTexto(FBancoDados), Empresa, Revenda,
                                           QStringLiteral("CTB_REFCRUZADA"),
                                           QStringLiteral("REFCRUZADA"), 1);
            QVariantList valores = chave;
            valores << numero;
            try {
                Executa(con,
                        QStringLiteral("insert into CTB_REFCRUZADA (EMPRESA, REVENDA, CAIXA, BANCO,"
                                       " ORIGEM, TIPO, EVENTO, TIPO_COBRANCA, PAGAR_RECEBER,"
                                       " REFCRUZADA) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        valores);
            } catch (const EDatabaseError &) {
                // Another session stored the same set first: its number holds.
                numero = existente();
                // A row that still cannot be read means the insert failed for some other reason.
                // The error is then rethrown and the transaction fails.
                if (numero < 0)
                    throw;
            }
        });
    } catch (const std::exception &e) {
        // Every failure caught here ends in -1, with the outs as they were reset above.
        RegistraFalha(QStringLiteral("BuscaRefCruzada"), QString::fromUtf8(e.what()));
        return -1;
    }
    RevendaRefCruzada = Revenda;
    RefCruzada = QString::number(numero);
    // Example: a stored 57 gives a return of 57, RefCruzada "57" and RevendaRefCruzada equal to
    // Revenda. The return is narrowed to int, while the text keeps the full qint64.
    return int(numero);
}

// Writes one ledger row, with its value summed from FIN_TITULO. The second operation, the null
// text, the zero, the number and the session id are ignored.
bool TTaviraIntegracaoContabil01Padrao::LancaContabilidade(
    const QString &Tipo, TSQLConnection *Conexao, int Empresa, int Revenda, int Operacao, int,
    int Usuario, TDBXCallback *cbPfMensagem, const QString &, rtl::TDateTime Data, int,
    const QString &Duplicata, int, const QString &Documento, int)
{
    // The ledger is the dealership's, kept by its own account rules: an entry
    // of this library's making goes there only when the installation asks.
    if (!FLancamentosContabeis)
        return true;
    const QString rotina = QStringLiteral("LancaContabilidade");
    // An explicit connection takes precedence over the context's. The context's connection reads
    // as null if it was destroyed.
    TSQLConnection *con = Conexao ? Conexao : FConexao.data();
    if (!con) {
        RegistraFalha(rotina, QStringLiteral("nenhuma conexão foi informada."));
        return false;
    }
    if (!TemTabela(*con, kLancamento, rotina, QStringLiteral("Lançamento contábil não gerado."),
                   cbPfMensagem))
        return false;
    const QString documento = Documento.trimmed();
    const QString duplicata = Duplicata.trimmed();
    qint64 numeroDocumento = 0;
    // The trimmed document must parse as a whole number: "123" gives 123, while "12A" answers
    // false before any transaction. An empty document means no TITULO filter and a null DOCUMENTO.
    if (!documento.isEmpty()) {
        bool ok = false;
        numeroDocumento = documento.toLongLong(&ok);
        if (!ok) {
            RegistraFalha(rotina, QStringLiteral("documento inválido: ") + Documento);
            return false;
        }
    }
    // A date of 0 takes the context clock's date, or rtl::Date() when the context gave no clock.
    const rtl::TDateTime dia =
        Data != 0 ? Data : (FDataHora ? FDataHora(false, false) : rtl::Date());
    // Packs the date as yyyymm: month 3 of year Y becomes Y * 100 + 3, so the months sort
    // correctly as integers.
    const int anoMes = rtl::YearOf(dia) * 100 + rtl::MonthOf(dia);
    try {
        NumaTransacao(*con, [&] {
            // The TITULO and DUPLICATA filters are added only for values that were given, keeping
            // the placeholders and valores in the same order.
            QString soma = QStringLiteral("select sum(VAL_TITULO) from FIN_TITULO"
                                          " where EMPRESA = ? and REVENDA = ? and OPERACAO = ?");
            QVariantList valores{Empresa, Revenda, Operacao};
            if (!documento.isEmpty()) {
                soma += QStringLiteral(" and TITULO = ?");
                valores << numeroDocumento;
            }
            if (!duplicata.isEmpty()) {
                soma += QStringLiteral(" and DUPLICATA = ?");
                valores << duplicata;
            }
            biblioteca::TConsulta q = Executa(*con, soma, valores);
            // A sum over no rows comes back null and becomes 0. Any other sum is rounded to cents:
            // 12.3456 becomes 1234.56, rounds to 1235, and ends as 12.35.
            const double valor =
                (q.next() && !q.value(0).isNull()) ? std::round(q.value(0).toDouble() * 100) / 100
                                                   : 0.0;
            const int lancamento = SorteiaNumeradorGeral(
                *con, TipoBancoDeTexto(FBancoDados), Empresa, Revenda,
                QStringLiteral("CTB_LANCAMENTO"), QStringLiteral("LANCAMENTO"), 1);
            // ORIGEM is fixed at 'T'. HIS_COMPLEMENTAR joins the kind and the installment with a
            // blank and trims the result, so kind "NF" stores "NF" alone and "NF 2" with
            // installment "2".
            Executa(*con,
                    QStringLiteral("insert into CTB_LANCAMENTO (EMPRESA, REVENDA, ANO_MES,"
                                   " LANCAMENTO, OPERACAO, REVENDA_OPERACAO, DOCUMENTO, ORIGEM,"
                                   " VAL_LANCAMENTO, HIS_COMPLEMENTAR, TIPO_LANCAMENTO, USUARIO)"
                                   " values (?, ?, ?, ?, ?, ?, ?, 'T', ?, ?, ?, ?)"),
                    {Empresa, Revenda, anoMes, lancamento, Operacao, Revenda,
                     documento.isEmpty() ? Nulo(QMetaType::LongLong) : QVariant(numeroDocumento),
                     valor, (Tipo.trimmed() + QLatin1Char(' ') + duplicata).trimmed(),
                     Tipo.trimmed(), Usuario});
        });
    } catch (const std::exception &e) {
        RegistraFalha(rotina, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

// Built on first use and kept until the program exits. This is the fallback whenever nothing is
// installed.
TTaviraIntegracaoContabil01Padrao &TaviraIntegracaoContabil01Padrao()
{
    static TTaviraIntegracaoContabil01Padrao padrao;
    return padrao;
}

ITaviraIntegracaoContabil01 &TaviraIntegracaoContabil01()
{
    // Read on every call, so an installation takes effect at the very next DLL_ call. While a
    // replacement is installed, the default's fields are not updated.
    return gInstaladaIntegracaoContabil01 ? *gInstaladaIntegracaoContabil01 : TaviraIntegracaoContabil01Padrao();
}

void InstalaTaviraIntegracaoContabil01(ITaviraIntegracaoContabil01 *Implementacao)
{
    // Passing null returns to the default. The previous pointer is only dropped, never deleted
    // here.
    gInstaladaIntegracaoContabil01 = Implementacao;
}

void DLL_AtualizaTAplicacaoIntegracaoContabil01(const TContextoTavira &Aplicacao,
                                                TSQLConnection *Conexao, int IDSessao)
{
    // The context reaches only the implementation that is current now. A replacement installed
    // later must receive its own context call.
    TaviraIntegracaoContabil01().AtualizaTAplicacaoIntegracaoContabil01(Aplicacao, Conexao,
                                                                         IDSessao);
}

int DLL_BuscaRefCruzada(int Empresa, int Revenda, int Caixa, int Banco, int Origem,
                        const QString &Tipo, const QString &Evento, const QString &TipoCobranca,
                        int &RevendaRefCruzada, QString &RefCruzada, TDBXCallback *cbPfMensagem,
                        bool Flag, const QString &PagarReceber, int IDSessao)
{
    return TaviraIntegracaoContabil01().BuscaRefCruzada(
        Empresa, Revenda, Caixa, Banco, Origem, Tipo, Evento, TipoCobranca, RevendaRefCruzada,
        RefCruzada, cbPfMensagem, Flag, PagarReceber, IDSessao);
}

bool DLL_LancaContabilidade(const QString &Tipo, TSQLConnection *Conexao, int Empresa,
                            int Revenda, int Operacao, int OperacaoSegunda, int Usuario,
                            TDBXCallback *cbPfMensagem, const QString &Nulo, rtl::TDateTime Data,
                            int Zero, const QString &Duplicata, int Numero,
                            const QString &Documento, int IDSessao)
{
    // The Nulo here is the text parameter and does not refer to biblioteca::Nulo.
    return TaviraIntegracaoContabil01().LancaContabilidade(
        Tipo, Conexao, Empresa, Revenda, Operacao, OperacaoSegunda, Usuario, cbPfMensagem, Nulo,
        Data, Zero, Duplicata, Numero, Documento, IDSessao);
}
