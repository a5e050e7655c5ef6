/*
 * Exposes the general library's entry points as DLL_ functions resolved at each call, either to an
 * installed implementation or to one static default. The default remembers session ids, copies the
 * context and connection from AtualizaTAplicacaoGeral01, and answers the date and time from the
 * context's clock or the local clock. It numbers records through SorteiaNumeradorGeral, which
 * keeps one GER_NUMERADOR row per company, dealership, table and field. When a first number is
 * needed, it is seeded from the highest value already in the named table's column, read only after
 * both names pass an identifier check and the catalogue lists the column.
 */
#include "platform/companion/TaviraGeral01.h"

#include "platform/companion/ComandosBiblioteca.h"
#include "platform/companion/Numerador.h"
#include "platform/data/DBErrors.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Strings.h"

#include <QSqlQuery>
#include <QVariant>
#include "platform/rtl/Clock.h"

namespace {
ITaviraGeral01 *gInstaladaGeral01 = nullptr;
}

bool TTaviraGeral01Padrao::InicializaGeral01(const QString &, int IDSessao)
{
    // Every database version is accepted: the start-up hands an empty one.
    sPvSessoes.insert(IDSessao);
    return true;
}

void TTaviraGeral01Padrao::VersaoGeral01(QString &Versao)
{
    Versao = QStringLiteral("1.0.0.0");
}

void TTaviraGeral01Padrao::FinalizaGeral01(int IDSessao)
{
    sPvSessoes.remove(IDSessao);
}

void TTaviraGeral01Padrao::AtualizaTAplicacaoGeral01(const TContextoTavira &Aplicacao,
                                                     TSQLConnection *Conexao, int)
{
    // The context is copied as a whole. The connection is kept for BuscaProximoNumero, which has
    // no connection argument of its own.
    FContexto = Aplicacao;
    FConexao = Conexao;
}

rtl::TDateTime TTaviraGeral01Padrao::DataHoraBD(bool DataBanco, bool FusoHorario, int)
{
    // The context's clock receives both flags unchanged. Without one, the local current time is
    // answered and the flags have no effect.
    if (FContexto.DataHora)
        return FContexto.DataHora(DataBanco, FusoHorario);
    return rtl::Now();
}

namespace {

// Whether the catalogue lists the column in the table (names compared as the
// catalogue stores them: upper case on Firebird, Oracle and DB2).
bool CatalogoTemColuna(TSQLConnection &Conexao, TTipoBanco Tipo, const QString &Tabela,
                       const QString &Coluna)
{
    // The dialect supplies the catalogue query with a :TABELA placeholder, filled with the quoted
    // table name, upper-cased where the dialect stores names that way. A query that cannot run
    // counts as "column absent", which makes PrimeiroValor fall back to 1.
    const TDialetoBanco &d = DialetoBanco(Tipo);
    biblioteca::TConsulta q;
    QString comando = d.ComandoColunasTabela;
    comando.replace(QStringLiteral(":TABELA"),
                    rtl::QuotedStr(d.NomeTabelaMaiusculo ? Tabela.toUpper() : Tabela));
    if (!biblioteca::Roda(Conexao, q, comando))
        return false;
    // The first column of each catalogue row is taken as a column name, compared trimmed and
    // case-insensitively, so "valor " matches VALOR.
    while (q.next())
        if (q.value(0).toString().trimmed().compare(Coluna.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A name the catalogue listed is still written only when it is a plain
// identifier, so no text of the caller reaches the statement unquoted.
bool Identificador(const QString &nome)
{
    // A name is accepted only if it has 1 to 63 characters, starts with an ASCII letter, and
    // otherwise holds ASCII letters, digits, '_' or '$'. "FIN_TITULO" passes; "1X", "A B" and
    // "X;Y" fail.
    if (nome.isEmpty() || nome.size() > 63 || !(nome.at(0).isLetter() && nome.at(0).unicode() < 128))
        return false;
    for (QChar c : nome)
        if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'))))
            return false;
    return true;
}

qint64 PrimeiroValor(TSQLConnection &Conexao, TTipoBanco Tipo, const QString &Tabela,
                     const QString &Campo)
{
    const QString tabela = Tabela.trimmed(), campo = Campo.trimmed();
    // Any failed check gives 1 rather than an error, so an unknown table or field starts its
    // counter at 1.
    if (!Identificador(tabela) || !Identificador(campo)
        || !CatalogoTemColuna(Conexao, Tipo, tabela, campo))
        return 1;
    biblioteca::TConsulta q;
    // Table and column names cannot be bound as parameters, so they are pasted into the text; that
    // is why both were checked first. An empty table gives a null max, which toLongLong reads as
    // 0, so the answer is 1.
    if (!biblioteca::Roda(Conexao, q, QStringLiteral("select max(%1) from %2").arg(campo, tabela)) || !q.next())
        return 1;
    return q.value(0).toLongLong() + 1;
}

} // namespace

int SorteiaNumeradorGeral(TSQLConnection &Conexao, TTipoBanco Tipo, int Empresa, int Revenda,
                          const QString &Tabela, const QString &Campo, int Incremento)
{
    // Numbers are formatted and the texts quoted with QuotedStr. TABELA holds the table name and
    // NUMERADOR the field name, the same pairing the insert below writes.
    const QString condicao =
        QStringLiteral(" where EMPRESA = %1 and REVENDA = %2 and TABELA = %3 and NUMERADOR = %4")
            .arg(QString::number(Empresa), QString::number(Revenda), rtl::QuotedStr(Tabela),
                 rtl::QuotedStr(Campo));
    return int(SorteiaContador(Conexao, Tipo, QStringLiteral("GER_NUMERADOR"),
                               QStringLiteral("PROXIMO_NUMERO"), Incremento, condicao, [&] {
                                   TPrimeiroNumero p;
                                   p.Numero = PrimeiroValor(Conexao, Tipo, Tabela, Campo);
                                   p.Insercao =
                                       QStringLiteral("insert into GER_NUMERADOR (EMPRESA, REVENDA, "
                                                      "NUMERADOR, TABELA, PROXIMO_NUMERO) values "
                                                      "(%1, %2, %3, %4, %5)")
                                           .arg(QString::number(Empresa), QString::number(Revenda),
                                                rtl::QuotedStr(Campo), rtl::QuotedStr(Tabela),
                                                QString::number(p.Numero + Incremento));
                                   return p;
                               }));
}

// The interface's own numbering calls the default instance, so an implementation that reaches this
// body numbers with the default's stored connection, not its own state.
int ITaviraGeral01::BuscaProximoNumero(int Empresa, int Revenda, const QString &Tabela,
                                       const QString &Campo, TDBXCallback *cbPfMensagem,
                                       int Incremento, const QString &BancoDados,
                                       int VersaoSQLServer, int IDSessao)
{
    return TaviraGeral01Padrao().BuscaProximoNumero(Empresa, Revenda, Tabela, Campo, cbPfMensagem,
                                                    Incremento, BancoDados, VersaoSQLServer,
                                                    IDSessao);
}

int ITaviraGeral01::BuscaProximoNumeroTran(TSQLConnection *Conexao, int Empresa, int Revenda,
                                           const QString &Tabela, const QString &Campo,
                                           int Incremento, const QString &BancoDados,
                                           int VersaoSQLServer, int IDSessao)
{
    return TaviraGeral01Padrao().BuscaProximoNumeroTran(Conexao, Empresa, Revenda, Tabela, Campo,
                                                        Incremento, BancoDados, VersaoSQLServer,
                                                        IDSessao);
}

int TTaviraGeral01Padrao::BuscaProximoNumero(int Empresa, int Revenda, const QString &Tabela,
                                             const QString &Campo, TDBXCallback *, int Incremento,
                                             const QString &BancoDados, int, int)
{
    // AtualizaTAplicacaoGeral01 must have supplied a connection first. The callback and the SQL
    // Server version are not used.
    if (!FConexao)
        throw EDatabaseError(QStringLiteral("TaviraGeral01: nenhuma conexão foi informada."));
    // TipoBancoDeTexto picks the catalogue dialect from the BancoDados text, which decides both
    // the column query and the upper-casing of the table name.
    return SorteiaNumeradorGeral(*FConexao, TipoBancoDeTexto(BancoDados), Empresa, Revenda,
                                 Tabela, Campo, Incremento);
}

int TTaviraGeral01Padrao::BuscaProximoNumeroTran(TSQLConnection *Conexao, int Empresa,
                                                 int Revenda, const QString &Tabela,
                                                 const QString &Campo, int Incremento,
                                                 const QString &BancoDados, int, int)
{
    // This variant uses only the connection passed in and ignores the stored one, even when the
    // stored one is set.
    if (!Conexao)
        throw EDatabaseError(QStringLiteral("TaviraGeral01: nenhuma conexão foi informada."));
    return SorteiaNumeradorGeral(*Conexao, TipoBancoDeTexto(BancoDados), Empresa, Revenda, Tabela,
                                 Campo, Incremento);
}

TTaviraGeral01Padrao &TaviraGeral01Padrao()
{
    // Created on first use. Its context, connection and session set are shared across every
    // session id.
    static TTaviraGeral01Padrao padrao;
    return padrao;
}

ITaviraGeral01 &TaviraGeral01()
{
    return gInstaladaGeral01 ? *gInstaladaGeral01 : TaviraGeral01Padrao();
}

void InstalaTaviraGeral01(ITaviraGeral01 *Implementacao)
{
    gInstaladaGeral01 = Implementacao;
}

// Each DLL_ function asks TaviraGeral01 again, so installing or clearing an implementation affects
// the very next call.
bool DLL_InicializaGeral01(const QString &VersaoBD, int IDSessao)
{
    return TaviraGeral01().InicializaGeral01(VersaoBD, IDSessao);
}

void DLL_VersaoGeral01(QString &Versao)
{
    TaviraGeral01().VersaoGeral01(Versao);
}

void DLL_FinalizaGeral01(int IDSessao)
{
    TaviraGeral01().FinalizaGeral01(IDSessao);
}

void DLL_AtualizaTAplicacaoGeral01(const TContextoTavira &Aplicacao, TSQLConnection *Conexao,
                                   int IDSessao)
{
    TaviraGeral01().AtualizaTAplicacaoGeral01(Aplicacao, Conexao, IDSessao);
}

rtl::TDateTime DLL_DataHoraBD(bool DataBanco, bool FusoHorario, int IDSessao)
{
    return TaviraGeral01().DataHoraBD(DataBanco, FusoHorario, IDSessao);
}

int DLL_BuscaProximoNumero(int Empresa, int Revenda, const QString &Tabela, const QString &Campo,
                           TDBXCallback *cbPfMensagem, int Incremento, const QString &BancoDados,
                           int VersaoSQLServer, int IDSessao)
{
    return TaviraGeral01().BuscaProximoNumero(Empresa, Revenda, Tabela, Campo, cbPfMensagem,
                                              Incremento, BancoDados, VersaoSQLServer, IDSessao);
}

int DLL_BuscaProximoNumeroTran(TSQLConnection *Conexao, int Empresa, int Revenda,
                               const QString &Tabela, const QString &Campo, int Incremento,
                               const QString &BancoDados, int VersaoSQLServer, int IDSessao)
{
    return TaviraGeral01().BuscaProximoNumeroTran(Conexao, Empresa, Revenda, Tabela, Campo,
                                                  Incremento, BancoDados, VersaoSQLServer,
                                                  IDSessao);
}
