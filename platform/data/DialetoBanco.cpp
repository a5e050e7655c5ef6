/*
 * Builds the per-kind SQL dialect table and the lookups that pick an entry by database kind or by
 * its setting text. Each kDialetos entry pairs fixed query strings with function pointers or
 * capture-less lambdas that assemble SQL text for date literals, catalogue queries, brand filters,
 * counters and line-break appends, plus the driver set-up builder. TipoBancoDeTexto and
 * TextoTipoBanco translate between setting text and kind through kTextosTipo. DialetoBanco returns
 * the entry for a kind and falls back to the last one. Everything here only builds text and
 * constant tables; nothing runs a statement.
 */
#include "platform/data/DialetoBanco.h"

#include "platform/rtl/Strings.h"

#include <iterator>

namespace {

// Four-digit year, two-digit month and day joined by hyphens, the form every ISO-based literal
// below embeds.
QString Iso(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// 24-hour clock to whole seconds; milliseconds are dropped, so literals built from it never carry
// fractions.
QString Hora(const QTime &t)
{
    return t.toString(QStringLiteral("HH:mm:ss"));
}

// An unset variable and one set to empty text both yield the default, since qEnvironmentVariable
// returns an empty string for either.
QString EnvOuPadrao(const char *nome, const char *padrao)
{
    const QString valor = qEnvironmentVariable(nome);
    return valor.isEmpty() ? QString::fromLatin1(padrao) : valor;
}

// ---- Firebird -------------------------------------------------------------

const QString kTextoFirebird = QStringLiteral("INTERBASE");

// Always yields a set-up; UsuarioPadraoFirebird picks which password goes into Params, and
// DataBase is copied unaltered from the settings.
std::optional<TConfiguracaoDriver> DriverFirebird(const TDadosConexao &Dados)
{
    TConfiguracaoDriver c{QStringLiteral("Firebird"), QStringLiteral("FBConnection"),
                          QStringLiteral("getSQLDriverINTERBASE"), QStringLiteral("dbxfb.dll"),
                          QStringLiteral("fbclient.dll"), {}};
    c.Params = {QStringLiteral("EnableBCD=False"), QStringLiteral("BlobSize=-1"),
                QStringLiteral("CommitRetain=False"), QStringLiteral("LocaleCode=0000"),
                QStringLiteral("RoleName=RoleName"), QStringLiteral("IsolationLevel=ReadCommited"),
                QStringLiteral("WaitOnLocks=True"), QStringLiteral("SQLDialect=3"),
                QStringLiteral("VendorLib=fbclient.dll"), QStringLiteral("DataBase=") + Dados.DataBase,
                QStringLiteral("User_Name=sysdba"),
                QStringLiteral("Password=")
                    + (Dados.UsuarioPadraoFirebird ? SenhaFirebirdPadrao() : SenhaFirebirdAlternativa())};
    return c;
}

// Relation names are trimmed and upper-cased before quoting to match how Firebird stores them, and
// the fixed-width catalogue column is trimmed on the way out.
QString ChavePrimariaFirebird(const QString &Tabela)
{
    return QStringLiteral("select trim(SEG.RDB$FIELD_NAME) COLUMN_NAME from "
                          "RDB$RELATION_CONSTRAINTS RC inner join RDB$INDEX_SEGMENTS SEG on "
                          "SEG.RDB$INDEX_NAME = RC.RDB$INDEX_NAME where RC.RDB$RELATION_NAME = ")
           + rtl::QuotedStr(rtl::Trim(Tabela).toUpper())
           + QStringLiteral(" and RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' order by "
                            "SEG.RDB$FIELD_POSITION");
}

const QString kIdConexaoFirebird = QStringLiteral("SELECT CURRENT_CONNECTION SID FROM RDB$DATABASE");
// :TABELA is bound by the caller; this entry's NomeTabelaMaiusculo is true, so the name arrives
// upper-cased.
const QString kColunasFirebird = QStringLiteral(
    "select trim(RDB$FIELD_NAME) COLUMN_NAME from RDB$RELATION_FIELDS "
    "where RDB$RELATION_NAME = :TABELA order by RDB$FIELD_POSITION");

// Both names are quoted as given, with no trimming or case change, unlike the primary-key query
// above.
QString ColunaExisteFirebird(const QString &Tabela, const QString &Coluna)
{
    return QStringLiteral(" select r.rdb$field_name nome_campo    from rdb$relation_fields r       join rdb$fields f on "
                          "f.rdb$field_name = r.rdb$field_source       join rdb$types t  on f.rdb$field_type = "
                          "t.rdb$type          where r.rdb$relation_name = ")
           + rtl::QuotedStr(Tabela)
           + QStringLiteral(" and   t.rdb$field_name = 'RDB$FIELD_TYPE'                      and   r.rdb$field_name = ")
           + rtl::QuotedStr(Coluna);
}

// The clock and the day of Firebird and DB2 come back as timestamps.
const QString kRelogioTimestamp =
    QStringLiteral("SELECT CURRENT_TIMESTAMP Campo1 from GER_DBVERSAO where VERSAO is not null");
// Shared by every entry except Oracle, the only one whose DataServidorEmTexto is true.
const QString kDiaTimestamp = QStringLiteral(
    "SELECT cast(CURRENT_TIMESTAMP as date) Campo1 from GER_DBVERSAO where VERSAO is not null");

// ---- SQL Server -----------------------------------------------------------

const QString kTextoSqlServer = QStringLiteral("SQLSERVER");

// The driver library chosen by the connection check selects the parameter set; any other library
// name, empty included, takes the second branch.
std::optional<TConfiguracaoDriver> DriverSqlServer(const TDadosConexao &Dados)
{
    TConfiguracaoDriver c;
    if (Dados.DriverBanco == QLatin1String("dbexpsda40.dll"))
        c = {QStringLiteral("DevartSQLServer"), QStringLiteral("Devart SQL Server"),
             QStringLiteral("getSQLDriverSQLServer"), QStringLiteral("dbexpsda40.dll"),
             QStringLiteral("sqloledb.dll"), {}};
    else
        c = {QStringLiteral("MSSQL"), QStringLiteral("MSSQLConnection"), QStringLiteral("getSQLDriverMSSQL"),
             QStringLiteral("dbxmss.dll"), QStringLiteral("sqlncli10.dll"), {}};
    // [DATABASE] is "host:database" for SQL Server.
    const int p = Dados.DataBase.indexOf(QLatin1Char(':'));
    // Only the first colon splits: "srv:base" gives host "srv" and name "base", "a:b:c" gives "a"
    // and "b:c", and text without a colon leaves HostName empty and uses the whole text as the
    // name.
    const QString host = p < 0 ? QString() : Dados.DataBase.left(p);
    const QString nome = p < 0 ? Dados.DataBase : Dados.DataBase.mid(p + 1);
    c.Params = {QStringLiteral("EnableBCD=False"), QStringLiteral("BlobSize=-1"), QStringLiteral("HostName=") + host,
                QStringLiteral("DataBase=") + nome};
    // A configured mirror server reaches the driver through the custom connection string as the
    // failover partner.
    if (!Dados.Espelhado.isEmpty())
        c.Params << QStringLiteral("Custom String=FailoverPartner=") + Dados.Espelhado;
    c.Params << QStringLiteral("User_Name=Brevik") << QStringLiteral("Password=") + Dados.SenhadoBanco
             << QStringLiteral("ErrorResourceFile=") << QStringLiteral("LocaleCode=0000")
             << QStringLiteral("MSSQL TransIsolation=ReadCommited") << QStringLiteral("OS Authentication=False");
    return c;
}

// Restricted to the dbo schema, so a same-named table in another schema yields no row.
QString ColunaExisteSqlServer(const QString &Tabela, const QString &Coluna)
{
    return QStringLiteral(" select column_name nome_campo   from INFORMATION_SCHEMA.COLUMNS   where table_name = ")
           + rtl::QuotedStr(Tabela) + QStringLiteral("   and table_schema = 'dbo'    and column_name = ")
           + rtl::QuotedStr(Coluna);
}

// OBJECTPROPERTY tests each constraint for primary-key status, and ORDINAL_POSITION keeps the
// columns in key order.
QString ChavePrimariaSqlServer(const QString &Tabela)
{
    return QStringLiteral("select COLUMN_NAME from INFORMATION_SCHEMA.KEY_COLUMN_USAGE where "
                          "OBJECTPROPERTY(OBJECT_ID(CONSTRAINT_SCHEMA + '.' + "
                          "QUOTENAME(CONSTRAINT_NAME)), 'IsPrimaryKey') = 1 and TABLE_NAME = ")
           + rtl::QuotedStr(Tabela) + QStringLiteral(" order by ORDINAL_POSITION");
}

const QString kIdConexaoSqlServer = QStringLiteral("SELECT @@SPID SID");

// ---- Oracle ---------------------------------------------------------------

const QString kTextoOracle = QStringLiteral("ORACLE");

// As for SQL Server, only the exact alternative library name selects the first set-up. The user
// here comes from UsuarioOracle, while the other kinds use a fixed user.
std::optional<TConfiguracaoDriver> DriverOracle(const TDadosConexao &Dados)
{
    TConfiguracaoDriver c;
    if (Dados.DriverBanco == QLatin1String("dbexpoda40.dll"))
        c = {QStringLiteral("DevartOracle"), QStringLiteral("Devart Oracle"), QStringLiteral("getSQLDriverORA"),
             QStringLiteral("dbexpoda40.dll"), QStringLiteral("oci.dll"), {}};
    else
        c = {kTextoOracle, kTextoOracle, QStringLiteral("getSQLDriverORACLE"), QStringLiteral("dbxora.dll"),
             QStringLiteral("OCI.DLL"), {}};
    c.Params = {QStringLiteral("EnableBCD=False"), QStringLiteral("BlobSize=-1"),
                QStringLiteral("Oracle TransIsolation=ReadCommited"), QStringLiteral("DataBase=") + Dados.DataBase,
                QStringLiteral("User_Name=") + Dados.UsuarioOracle, QStringLiteral("Password=") + Dados.SenhadoBanco,
                QStringLiteral("UseUnicode=True"), QStringLiteral("CharLength=1"),
                QStringLiteral("TrimFixedChar=True")};
    return c;
}

// TO_DATE with an explicit mask makes the literal independent of the session's date format.
QString DataHoraOracle(const QDate &d, const QTime &t)
{
    return QStringLiteral("TO_DATE('%1 %2', 'YYYY-MM-DD HH24:MI:SS')").arg(Iso(d), Hora(t));
}

// user_tab_columns lists only tables owned by the connected user.
QString ColunaExisteOracle(const QString &Tabela, const QString &Coluna)
{
    return QStringLiteral(" select column_name nome_campo    from user_tab_columns   where table_name =   ")
           + rtl::QuotedStr(Tabela) + QStringLiteral("   and column_name = ") + rtl::QuotedStr(Coluna);
}

// CONSTRAINT_TYPE 'P' marks the primary key, and POSITION orders its columns.
QString ChavePrimariaOracle(const QString &Tabela)
{
    return QStringLiteral("select ACC.COLUMN_NAME from USER_CONS_COLUMNS ACC      inner join "
                          "USER_CONSTRAINTS ACO on          (ACC.TABLE_NAME = ACO.TABLE_NAME  "
                          "     and ACC.CONSTRAINT_NAME = ACO.CONSTRAINT_NAME) where "
                          "ACO.TABLE_NAME = ")
           + rtl::QuotedStr(Tabela) + QStringLiteral(" and ACO.CONSTRAINT_TYPE = 'P'")
           + QStringLiteral(" order by POSITION");
}

// Oracle and SQL Server answer the clock as day-first text, read with the
// process's (Brazilian) date and time format.
const QString kRelogioOracle = QStringLiteral("select TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') from DUAL");
// Style 103 gives dd/mm/yyyy and style 108 hh:mi:ss; joined by a space they form the day-first
// text that this entry's RelogioEmTexto announces.
const QString kRelogioSqlServer =
    QStringLiteral("SELECT convert(varchar, CURRENT_TIMESTAMP, 103) + ' ' + "
                   "convert(varchar, CURRENT_TIMESTAMP, 108) Campo1 from GER_DBVERSAO "
                   "where VERSAO is not null");

// ---- DB2 ------------------------------------------------------------------

const QString kTextoDB2 = QStringLiteral("DB2");

// Always yields a set-up; only DataBase and the password are taken from the settings.
std::optional<TConfiguracaoDriver> DriverDB2(const TDadosConexao &Dados)
{
    TConfiguracaoDriver c{QStringLiteral("DB2"), QStringLiteral("DB2"), QStringLiteral("getSQLDriverDB2"),
                          QStringLiteral("dbexpdb2.dll"), QStringLiteral("db2cli.DLL"), {}};
    c.Params = {QStringLiteral("EnableBCD=False"), QStringLiteral("BlobSize=-1"), QStringLiteral("LocaleCode=0000"),
                QStringLiteral("DB2 TransIsolation=ReadCommited"), QStringLiteral("DataBase=") + Dados.DataBase,
                QStringLiteral("User_Name=Brevik"), QStringLiteral("Password=") + Dados.SenhadoBanco};
    return c;
}

// ---- shared ---------------------------------------------------------------

QString DataCast(const QDate &d)
{
    // Standard CAST from ISO text, used by the Firebird and Indefinido entries.
    return QStringLiteral("CAST('%1' AS DATE)").arg(Iso(d));
}

QString DataHoraCast(const QDate &d, const QTime &t)
{
    return QStringLiteral("CAST('%1 %2' AS TIMESTAMP)").arg(Iso(d), Hora(t));
}

// Firebird's TIMESTAMP keeps 1/10000 s.
QString FimDoDiaCast(const QDate &d)
{
    // The last instant the column can hold, so a "<= end of day" filter keeps rows in that day's
    // final fraction of a second, which a whole-second bound would miss.
    return QStringLiteral("CAST('%1 23:59:59.9999' AS TIMESTAMP)").arg(Iso(d));
}

// Wrapping MARCA in commas makes the quoted ',brand,' match whole list items only: with MARCA
// "A,BB" the text searched is ",A,BB,", where ",B," is not found and ",BB," is.
QString MarcaCharIndex(const QString &m)
{
    return QStringLiteral(" AND (CHARINDEX(") + m + QStringLiteral(", ',' + MARCA + ',') > 0)");
}

// Indefinido's builder; an empty optional marks "no set-up" instead of a default-filled one.
std::optional<TConfiguracaoDriver> SemDriver(const TDadosConexao &)
{
    return std::nullopt;
}

// Empty text is the member's signal that the kind has no primary-key query.
QString SemChavePrimaria(const QString &)
{
    return {};
}

// The condition comes before RETURNING old.<column>, so the single UPDATE hands back the
// pre-increment value as a result row, and the increment text is not needed.
QString ContadorReturning(const QString &a, const QString &c, const QString &, const QString &w)
{
    return a + w + QStringLiteral(" returning old.") + c;
}

// A text in exponent form already is a double-precision literal.
QString NumeroFlutuanteFirebird(const QString &n)
{
    // "66.6666666666667" becomes "66.6666666666667e0", a double literal, while "1.5E3" is returned
    // unchanged.
    if (n.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return n;
    return n + QStringLiteral("e0");
}

// Each head ends in the concatenation operator so the caller can append the quoted text; mapping a
// null column to empty keeps the whole result from becoming null.
QString QuebraLinhaFirebird(const QString &c)
{
    return QStringLiteral(" COALESCE(") + c + QStringLiteral(", '') || ASCII_CHAR(13) || ASCII_CHAR(10) || ");
}
// SQL Server joins text with + and writes the control characters with CHAR.
QString QuebraLinhaSqlServer(const QString &c)
{
    return QStringLiteral(" ISNULL(") + c + QStringLiteral(", '') + CHAR(13) + CHAR(10) + ");
}
// NVL takes COALESCE's role and CHR gives the control characters.
QString QuebraLinhaOracle(const QString &c)
{
    return QStringLiteral(" NVL(") + c + QStringLiteral(", '') || CHR(13) || CHR(10) || ");
}
QString QuebraLinhaDB2(const QString &c)
{
    return QStringLiteral(" COALESCE(") + c + QStringLiteral(", '') || CHR(13) || CHR(10) || ");
}

// This is aggregate initialisation, so each entry must follow TDialetoBanco's member order
// exactly; swapping two members of the same type (two QStrings, two bools) still compiles and
// assigns wrongly. Indefinido must stay last, because DialetoBanco falls back to the final
// element.
const TDialetoBanco kDialetos[] = {
    {TTipoBanco::Firebird, QStringLiteral("QIBASE"), DataCast, DataHoraCast, FimDoDiaCast, kIdConexaoFirebird,
     kIdConexaoFirebird, QString(), QString(), kRelogioTimestamp, false, kDiaTimestamp, false,
     ChavePrimariaFirebird, kColunasFirebird, true,
     // Firebird has no CHARINDEX.
     [](const QString &m) { return QStringLiteral(" AND (POSITION(") + m + QStringLiteral(" IN ',' || MARCA || ',') > 0)"); },
     QStringLiteral("dbexpida40.dll"), QStringLiteral("dbxint30.dll"), DriverFirebird, ColunaExisteFirebird,
     ContadorReturning, false, TFormaAtualizacaoJuncao::Merge, NumeroFlutuanteFirebird, QuebraLinhaFirebird},
    {TTipoBanco::SqlServer, QStringLiteral("QODBC"),
     [](const QDate &d) { return QStringLiteral("CONVERT(DATETIME, '%1', 112)").arg(d.toString(QStringLiteral("yyyyMMdd"))); },
     [](const QDate &d, const QTime &t) { return QStringLiteral("CONVERT(DATETIME, '%1 %2', 120)").arg(Iso(d), Hora(t)); },
     // DATETIME keeps 1/300 s.
     [](const QDate &d) { return QStringLiteral("CONVERT(DATETIME, '%1 23:59:59.997', 121)").arg(Iso(d)); },
     kIdConexaoSqlServer, kIdConexaoSqlServer, QStringLiteral("select SERVERPROPERTY('productversion') VERSAO"),
     QStringLiteral("SET LANGUAGE 'Brazilian'"), kRelogioSqlServer, true, kDiaTimestamp, false,
     ChavePrimariaSqlServer,
     QStringLiteral("select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS where "
                    "TABLE_NAME = :TABELA order by ORDINAL_POSITION"),
     false, MarcaCharIndex, QStringLiteral("dbexpsda40.dll"), QStringLiteral("dbxmss30.dll"), DriverSqlServer,
     ColunaExisteSqlServer,
     [](const QString &a, const QString &c, const QString &, const QString &w) {
         // OUTPUT belongs between SET and WHERE, so it goes after the assignment and before the
         // condition; deleted.<column> returns the pre-update value as a row.
         return a + QStringLiteral(" output deleted.") + c + w;
     },
     false, TFormaAtualizacaoJuncao::UpdateFrom, NumeroComoEsta, QuebraLinhaSqlServer},
    {TTipoBanco::Oracle, QStringLiteral("QODBC"),
     [](const QDate &d) { return QStringLiteral("TO_DATE('%1', 'YYYY-MM-DD')").arg(Iso(d)); }, DataHoraOracle,
     // DATE keeps whole seconds.
     [](const QDate &d) { return DataHoraOracle(d, QTime(23, 59, 59)); },
     QStringLiteral("SELECT DISTINCT SID FROM V$MYSTAT"),
     QStringLiteral("select AUDSID from GV$SESSION where AUDSID = userenv('sessionid')"),
     QStringLiteral("select substr(VERSION,1,2) VERSAO from v$instance"), QString(), kRelogioOracle, true,
     QStringLiteral("select TO_CHAR(SYSDATE, 'DD/MM/RRRR') from DUAL"), true, ChavePrimariaOracle,
     QStringLiteral("select COLUMN_NAME from USER_TAB_COLUMNS where TABLE_NAME = "
                    ":TABELA order by COLUMN_ID"),
     true,
     [](const QString &m) { return QStringLiteral(" AND (INSTR(',' || MARCA || ',', ") + m + QStringLiteral(") > 0)"); },
     QStringLiteral("dbexpoda40.dll"), QStringLiteral("dbxora30.dll"), DriverOracle, ColunaExisteOracle,
     // A plain UPDATE hands no row back through ODBC: the value comes out in a parameter.
     [](const QString &a, const QString &c, const QString &n, const QString &w) {
         // RETURNING gives the new value, so the increment is subtracted: column C with increment
         // 5 ends in "returning C - 5 into :ANTERIOR", which yields C before the update.
         return a + w + QStringLiteral(" returning %1 - %2 into :ANTERIOR").arg(c, n);
     },
     true, TFormaAtualizacaoJuncao::VisaoJuncao, NumeroComoEsta, QuebraLinhaOracle},
    {TTipoBanco::DB2, QStringLiteral("QODBC"),
     [](const QDate &d) { return QStringLiteral("DATE('%1')").arg(Iso(d)); },
     [](const QDate &d, const QTime &t) {
         // DB2's timestamp text puts a hyphen between date and time and dots inside the time.
         return QStringLiteral("TIMESTAMP('%1-%2')").arg(Iso(d), t.toString(QStringLiteral("HH.mm.ss")));
     },
     [](const QDate &d) { return QStringLiteral("TIMESTAMP('%1-23.59.59.999999')").arg(Iso(d)); },
     // DB2 has never had a session query of its own here.
     kIdConexaoSqlServer, kIdConexaoSqlServer, QString(), QString(), kRelogioTimestamp, false, kDiaTimestamp, false,
     SemChavePrimaria,
     QStringLiteral("select COLNAME COLUMN_NAME from SYSCAT.COLUMNS where TABNAME = "
                    ":TABELA order by COLNO"),
     true, MarcaCharIndex, QString(), QString(), DriverDB2, nullptr,
     [](const QString &a, const QString &c, const QString &, const QString &w) {
         // Selecting from OLD TABLE of the update turns the statement into a query whose row holds
         // the column's value before the change.
         return QStringLiteral("select %1 from old table (").arg(c) + a + w + QStringLiteral(")");
     },
     false, TFormaAtualizacaoJuncao::UpdateFrom, NumeroComoEsta, QuebraLinhaDB2},
    // A text that names no kind: Firebird's literals and catalogue, SQL
    // Server's session query and brand condition, no driver set-up, as the
    // routines have always fallen back.
    {TTipoBanco::Indefinido, QStringLiteral("QODBC"), DataCast, DataHoraCast, FimDoDiaCast, kIdConexaoSqlServer,
     kIdConexaoSqlServer, QString(), QString(), kRelogioTimestamp, false, kDiaTimestamp, false, SemChavePrimaria,
     kColunasFirebird, true, MarcaCharIndex, QString(), QString(), SemDriver, nullptr, ContadorReturning, false,
     TFormaAtualizacaoJuncao::UpdateFrom, NumeroComoEsta, QuebraLinhaSqlServer},
};

// The text of each kind in "[BANCODADOS]", read and written through one table.
struct TTextoTipo
{
    // Binds to the file-level constants defined earlier in this file, which are initialised first
    // and live for the whole program.
    const QString &Texto;
    TTipoBanco Tipo;
};
// Indefinido has no row, so unknown text and the Indefinido kind both fall through to the lookup
// functions' defaults.
const TTextoTipo kTextosTipo[] = {
    {kTextoFirebird, TTipoBanco::Firebird},
    {kTextoSqlServer, TTipoBanco::SqlServer},
    {kTextoOracle, TTipoBanco::Oracle},
    {kTextoDB2, TTipoBanco::DB2},
};

} // namespace

// Trimming and upper-casing come before the exact match: " sqlserver " gives SqlServer, while "SQL
// SERVER" or "FIREBIRD" gives Indefinido.
TTipoBanco TipoBancoDeTexto(const QString &Texto)
{
    const QString t = Texto.trimmed().toUpper();
    for (const TTextoTipo &k : kTextosTipo)
        if (t == k.Texto)
            return k.Tipo;
    return TTipoBanco::Indefinido;
}

// Inverse of TipoBancoDeTexto for the four named kinds; Indefinido is not in the table and gets
// empty text.
QString TextoTipoBanco(TTipoBanco Tipo)
{
    for (const TTextoTipo &k : kTextosTipo)
        if (k.Tipo == Tipo)
            return k.Texto;
    return {};
}

const TDialetoBanco &DialetoBanco(TTipoBanco Tipo)
{
    for (const TDialetoBanco &d : kDialetos)
        if (d.Tipo == Tipo)
            return d;
    // Every enumerator has an entry, so this line is reached only for a value outside the enum.
    return kDialetos[std::size(kDialetos) - 1];
}

// Identity form for kinds that widen exact literals on their own, and the member's default.
QString NumeroComoEsta(const QString &Numero)
{
    return Numero;
}

// Returns the environment override, or the built-in default when the variable is unset or empty.
QString SenhaFirebirdPadrao()
{
    return EnvOuPadrao("DMS_SENHA_FIREBIRD", "pinheiral");
}

QString SenhaFirebirdAlternativa()
{
    return EnvOuPadrao("DMS_SENHA_FIREBIRD_ALTERNATIVA", "vurzel");
}

// Oracle's DATE keeps the time of day, so trunc is needed there; DB2 uses date(), and every other
// kind, Indefinido included, takes the standard cast.
QString DiaDoMomentoSql(TTipoBanco Tipo, const QString &Expressao)
{
    switch (Tipo) {
    case TTipoBanco::Oracle:
        return QStringLiteral("trunc(%1)").arg(Expressao);
    case TTipoBanco::DB2:
        return QStringLiteral("date(%1)").arg(Expressao);
    default:
        return QStringLiteral("cast(%1 as date)").arg(Expressao);
    }
}
