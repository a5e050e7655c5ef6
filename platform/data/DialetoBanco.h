#pragma once
// The database kinds this system runs on, and what differs between them.
//
// The kind is read once from the "[BANCODADOS]" setting (INTERBASE,
// SQLSERVER, ORACLE, DB2) into a TTipoBanco; code compares that type, never
// the text. Everything that changes with the kind (literals, session and
// version queries, the driver set-up, catalogue queries, the brand condition)
// is a member of the kind's TDialetoBanco, one table entry per kind in
// DialetoBanco.cpp. A new per-kind statement is a new member there, not an
// if on the kind at its caller.
//
// Lives in platform/data because the connection itself (SqlExpr) and the
// companion routines (TaviraUtils01) need it as much as the framework does.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

// Indefinido: no setting, or a text that is none of the four. It keeps the
// fallbacks each routine has always had for such a text (no driver set-up,
// Firebird literals, SQL Server's session id); see its table entry.
enum class TTipoBanco { Firebird, SqlServer, Oracle, DB2, Indefinido };

// The kind a "[BANCODADOS]" text names, blanks around it and case ignored.
TTipoBanco TipoBancoDeTexto(const QString &Texto);
// The setting's text of a kind ("" for Indefinido).
QString TextoTipoBanco(TTipoBanco Tipo);

// The driver set-up of one database kind, as AtribuiConexao writes it into the
// connection. The parameter list holds the password: it is handed to the
// driver only and must never be logged or shown.
struct TConfiguracaoDriver
{
    QString DriverName;
    QString ConnectionName;
    QString GetDriverFunc;
    QString LibraryName;
    QString VendorLib;
    QStringList Params;
};

// The connection settings of the session context that the set-up reads.
struct TDadosConexao
{
    QString BancoDados;        // "ORACLE", "SQLSERVER", "INTERBASE", "DB2" (trimmed)
    QString DriverBanco;       // driver library chosen by the connection check
    QString DataBase;
    QString UsuarioOracle;
    QString SenhadoBanco;
    bool UsuarioPadraoFirebird = false;
    QString Espelhado;
};

// Passwords of the Firebird user "sysdba" that the DMS has always used
// ("pinheiral" for the default user set-up, "vurzel" otherwise); an
// installation replaces them with the environment variables
// DMS_SENHA_FIREBIRD and DMS_SENHA_FIREBIRD_ALTERNATIVA.
QString SenhaFirebirdPadrao();
QString SenhaFirebirdAlternativa();

// How one statement updates rows of a table from another row it joins:
// UPDATE ... FROM a derived table (SQL Server's form), an update of an inline
// join view (Oracle), or MERGE (Firebird has neither of the others).
enum class TFormaAtualizacaoJuncao { UpdateFrom, VisaoJuncao, Merge };

// A number text as the engine is to compute with it: unchanged.
QString NumeroComoEsta(const QString &Numero);

struct TDialetoBanco
{
    TTipoBanco Tipo;
    // The Qt driver the connection goes through.
    QString DriverQt;

    // Literals of a day (midnight), of a moment to the second, and of the last
    // instant of a day the column type can hold (so "<= end of day" takes
    // every row of that day).
    QString (*DataPSql)(const QDate &Dia);
    QString (*DataHoraPSql)(const QDate &Dia, const QTime &Hora);
    QString (*FimDoDiaPSql)(const QDate &Dia);

    // The session's connection id: text (RetornaIDBD) and number
    // (RetornaIDGeralBD).
    QString ComandoIDConexao;
    QString ComandoIDGeral;
    // The server's major version, read after connecting ("" = not read).
    QString ComandoVersao;
    // Run after every connect so the server speaks Brazilian Portuguese
    // (dates, messages); "" = nothing to run.
    QString ComandoIdioma;
    // The database clock; with RelogioEmTexto the server answers day-first
    // text (dd/mm/yyyy hh:nn:ss) instead of a timestamp.
    QString ComandoRelogio;
    bool RelogioEmTexto;
    // The server's day; with DataServidorEmTexto as dd/mm/yyyy text.
    QString ComandoDataServidor;
    bool DataServidorEmTexto;

    // The primary-key columns of a table, in key order, as COLUMN_NAME
    // ("" = the kind has no such query). Tabela is quoted here.
    QString (*ComandoChavePrimaria)(const QString &Tabela);
    // The columns of a table in their order, the name in the parameter
    // :TABELA, upper-cased first when NomeTabelaMaiusculo.
    QString ComandoColunasTabela;
    bool NomeTabelaMaiusculo;

    // " AND (...)" keeping rows whose comma list MARCA holds the brand;
    // MarcaQuotada is the literal ',<brand>,' already quoted.
    QString (*CondicaoMarca)(const QString &MarcaQuotada);

    // Driver libraries tried by the connection check, first and second
    // ("" = leave the library as it is).
    QString DriverBancoPrincipal;
    QString DriverBancoAlternativo;
    // The dbExpress-style set-up of the connection; none for Indefinido.
    std::optional<TConfiguracaoDriver> (*ConfiguracaoDriver)(const TDadosConexao &Dados);
    // One row (NOME_CAMPO) when the table has the column, none otherwise; both
    // names are quoted here. Null for the kinds that have no such query (DB2).
    QString (*ComandoColunaExiste)(const QString &Tabela, const QString &Coluna);

    // One statement that runs Atualizacao ("update T set C = C + n"), whose
    // rows Condicao (" where ...") picks, and answers the value Coluna had
    // before (Incremento is n as text): as a result row, or, with
    // ContadorEmParametro, in the out parameter :ANTERIOR.
    QString (*AvancaContador)(const QString &Atualizacao, const QString &Coluna,
                              const QString &Incremento, const QString &Condicao);
    bool ContadorEmParametro;
    TFormaAtualizacaoJuncao AtualizacaoJuncao = TFormaAtualizacaoJuncao::UpdateFrom;
    // A computed number text (digits, ".", maybe an exponent) as a literal
    // that arithmetic in a statement takes in double precision. Firebird
    // multiplies exact literals as scaled 64-bit integers: "66.6666666666667"
    // times "150.00" overflows there ("Integer overflow"), so its form adds
    // "e0"; the other kinds widen exact numbers themselves and keep the text.
    QString (*NumeroFlutuantePSql)(const QString &Numero) = NumeroComoEsta;
    // The head of an expression that appends a text to a column on a new line:
    // the column (null as empty), CR LF and the concatenation, to be followed
    // by the quoted text (" COALESCE(HISTORICO, '') || ASCII_CHAR(13) ||
    // ASCII_CHAR(10) || " on Firebird).
    QString (*ColunaComQuebraLinha)(const QString &Coluna) = nullptr;
};

const TDialetoBanco &DialetoBanco(TTipoBanco Tipo);
inline const TDialetoBanco &DialetoBanco(const QString &TextoBancoDados)
{
    return DialetoBanco(TipoBancoDeTexto(TextoBancoDados));
}

// The day (midnight) of a date-and-time expression, so that two moments of one
// day compare equal: "cast(x as date)", Oracle "trunc(x)" (its CAST to DATE
// keeps the time), DB2 "date(x)".
QString DiaDoMomentoSql(TTipoBanco Tipo, const QString &Expressao);
