/*
 * Implements the date, number, SQL-literal and scrambling helpers over Qt types. A TDateTime
 * becomes a QDate by whole days from 30/12/1899 and a QTime by its fraction, and comes back
 * through DeData, so every date function converts both ways through ParaData and DeData. SQL
 * literals are left to DialetoBanco for each database kind. Cript and DeCript XOR the UTF-8 bytes
 * with a key stream of SHA-256 blocks over the instance key and a counter. The DLL_ wrappers fetch
 * the implementation from an atomic pointer on every call, falling back to a default built on
 * first use.
 */
#include "platform/companion/TaviraUtils01.h"

#include "platform/data/DialetoBanco.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTime>

#include <atomic>
#include <cmath>

namespace {

using TDateTime = tavira_utils01::TDateTime;

// Built-in starting value of the scrambling key; DMS_CHAVE_CRIPT or
// DefineChaveCript replace it.
const char *const kChavePadrao = "Tavira-Utils01/Chave-Padrao";

// The zero of TDateTime: 1 is 31/12/1899 and -1 is 29/12/1899.
const QDate kDataBase(1899, 12, 30);

// Whole day of a TDateTime; negative values count back from the base date
// with the time as a positive fraction (the run time's convention), so the
// day is the integer part, not the floor.
QDate ParaData(TDateTime d)
{
    return kDataBase.addDays(static_cast<qint64>(std::trunc(d)));
}

TDateTime DeData(const QDate &d)
{
    // Always a whole number, so the result is at midnight; PrimeiroDiaTdt and UltimoDiaTdt rely on
    // this.
    return static_cast<TDateTime>(kDataBase.daysTo(d));
}

// Time of day, rounded to the millisecond.
QTime ParaHora(TDateTime d)
{
    // fabs keeps the fraction positive for negative dates: -1.25 gives 0.25, 06:00.
    double frac = std::fabs(d - std::trunc(d));
    qint64 ms = std::llround(frac * 86400000.0);
    // A fraction just below 1 can round to a full day (0.9999999999 gives 86400000 ms), which
    // QTime does not accept, so it is held at 23:59:59.999.
    if (ms >= 86400000)
        ms = 86399999;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

[[noreturn]] void ErroAnoMes(const QString &texto)
{
    throw rtl::EConvertError(QStringLiteral("'%1' não é um ano e mês (aaaamm) válido").arg(texto));
}

bool LeAnoMes(const QString &texto, int &ano, int &mes)
{
    // Exactly six digits, blanks around allowed: '202403' reads 2024 and 3, while '20243' or
    // '2024-03' does not match.
    static const QRegularExpression re(QStringLiteral(R"(^\s*(\d{4})(\d{2})\s*$)"));
    const auto m = re.match(texto);
    if (!m.hasMatch())
        return false;
    ano = m.captured(1).toInt();
    mes = m.captured(2).toInt();
    // Year 0000 or month 00 or 13 fails here, so the callers raise instead of building an invalid
    // QDate.
    return ano >= 1 && mes >= 1 && mes <= 12;
}

QByteArray FluxoChave(const QString &chave, int tamanho)
{
    QByteArray fluxo;
    const QByteArray base = chave.toUtf8();
    // Each block hashes the key bytes followed by a big-endian 4-byte counter, giving 32 bytes; 40
    // bytes of text take blocks 0 and 1, cut to 40.
    for (quint32 bloco = 0; fluxo.size() < tamanho; ++bloco) {
        QCryptographicHash h(QCryptographicHash::Sha256);
        h.addData(base);
        const char contador[4] = {char(bloco >> 24), char(bloco >> 16), char(bloco >> 8), char(bloco)};
        h.addData(QByteArrayView(contador, 4));
        fluxo += h.result();
    }
    fluxo.truncate(tamanho);
    return fluxo;
}

// Loads and stores are atomic, so a reader on another thread sees either the old pointer or the
// new one.
std::atomic<ITaviraUtils01 *> gImplementacao{nullptr};

} // namespace

TTaviraUtils01Padrao::TTaviraUtils01Padrao()
{
    // An unset variable gives an empty text, which DefineChaveCript turns into the built-in key.
    DefineChaveCript(qEnvironmentVariable("DMS_CHAVE_CRIPT"));
}

void TTaviraUtils01Padrao::DefineChaveCript(const QString &Chave)
{
    sPvChave = Chave.isEmpty() ? QString::fromLatin1(kChavePadrao) : Chave;
}

QString TTaviraUtils01Padrao::DataPSql(const QString &BancoDados, TDateTime Data)
{
    return DialetoBanco(BancoDados).DataPSql(ParaData(Data));
}

QString TTaviraUtils01Padrao::DataHoraPSql(const QString &BancoDados, TDateTime DataHora)
{
    return DialetoBanco(BancoDados).DataHoraPSql(ParaData(DataHora), ParaHora(DataHora));
}

TDateTime TTaviraUtils01Padrao::PrimeiroDiaTdt(TDateTime Data)
{
    const QDate d = ParaData(Data);
    return DeData(QDate(d.year(), d.month(), 1));
}

TDateTime TTaviraUtils01Padrao::UltimoDiaTdt(TDateTime Data)
{
    const QDate d = ParaData(Data);
    return DeData(QDate(d.year(), d.month(), d.daysInMonth()));
}

QString TTaviraUtils01Padrao::UltimoDiaStr(const QString &Texto)
{
    return rtl::DateToStr(UltimoDiaTdt(rtl::StrToDate(Texto)));
}

TDateTime TTaviraUtils01Padrao::SomaMes(TDateTime Data, int Meses)
{
    const QDate d = ParaData(Data).addMonths(Meses); // clamps to the month's last day
    // For a day before the base date the time is subtracted, so it stays a positive fraction: day
    // -2 at 06:00 gives -2.25.
    const double hora = std::fabs(Data - std::trunc(Data));
    const double dia = DeData(d);
    return dia < 0 ? dia - hora : dia + hora;
}

QString TTaviraUtils01Padrao::SomaMesAnoMes(const QString &AnoMes, int Meses)
{
    int ano = 0, mes = 0;
    if (!LeAnoMes(AnoMes, ano, mes))
        ErroAnoMes(AnoMes);
    // Starting from day 1 avoids clamping to the month's end: '202311' plus 3 gives '202402'.
    const QDate d = QDate(ano, mes, 1).addMonths(Meses);
    return d.toString(QStringLiteral("yyyyMM"));
}

TDateTime TTaviraUtils01Padrao::AmPData(const QString &Texto)
{
    int ano = 0, mes = 0;
    if (!LeAnoMes(Texto, ano, mes))
        ErroAnoMes(Texto);
    return DeData(QDate(ano, mes, 1));
}

int TTaviraUtils01Padrao::DmaPAmd(const QString &Texto)
{
    TDateTime data = 0;
    if (!rtl::TryStrToDateTime(Texto, data))
        return 0;
    const QDate d = ParaData(data);
    // '15/03/2024 10:30' gives 2024*10000 + 3*100 + 15 = 20240315; ParaData drops the time.
    return d.year() * 10000 + d.month() * 100 + d.day();
}

QString TTaviraUtils01Padrao::AmPMesAno(const QString &Texto)
{
    const QString t = Texto.trimmed();
    // A text under six characters after trimming comes back untrimmed; a longer one loses
    // everything past the sixth character: '20240315' gives '03/2024'.
    if (t.size() < 6)
        return Texto;
    return t.mid(4, 2) + QLatin1Char('/') + t.left(4);
}

int TTaviraUtils01Padrao::Ano(TDateTime Data)
{
    return ParaData(Data).year();
}

int TTaviraUtils01Padrao::Mes(TDateTime Data)
{
    return ParaData(Data).month();
}

int TTaviraUtils01Padrao::Juliano(TDateTime Data)
{
    // Truncation, as in ParaData, not floor: -1.5 gives -1.
    return static_cast<int>(std::trunc(Data));
}

bool TTaviraUtils01Padrao::IsDate(const QString &Texto)
{
    TDateTime data = 0;
    return rtl::TryStrToDate(Texto, data);
}

bool TTaviraUtils01Padrao::IsNumber(const QString &Texto)
{
    // Only a comma marks decimals: '1.5' fails, while '1,5', ',5', '3,' and '-2e3' match.
    static const QRegularExpression re(QStringLiteral(R"(^\s*[+-]?(\d+(,\d*)?|,\d+)([eE][+-]?\d+)?\s*$)"));
    return re.match(Texto).hasMatch();
}

int TTaviraUtils01Padrao::NumStr(const QString &Texto, QChar Caractere)
{
    // Case-sensitive count of every occurrence; an empty text gives 0.
    return static_cast<int>(Texto.count(Caractere));
}

QString TTaviraUtils01Padrao::Cript(const QString &Texto)
{
    QByteArray dados = Texto.toUtf8();
    const QByteArray fluxo = FluxoChave(sPvChave, dados.size());
    for (qsizetype i = 0; i < dados.size(); ++i)
        dados[i] = char(dados[i] ^ fluxo[i]);
    // Two hex digits per byte: a 2-byte text gives 4 characters.
    return QString::fromLatin1(dados.toHex().toUpper());
}

QString TTaviraUtils01Padrao::DeCript(const QString &Texto)
{
    // Only even-length hexadecimal passes; anything else gives an empty text before decoding, and
    // an empty input matches and also gives an empty text.
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
    if (!hex.match(Texto).hasMatch())
        return QString();
    QByteArray dados = QByteArray::fromHex(Texto.toLatin1());
    const QByteArray fluxo = FluxoChave(sPvChave, dados.size());
    for (qsizetype i = 0; i < dados.size(); ++i)
        dados[i] = char(dados[i] ^ fluxo[i]);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString texto = utf8.decode(dados);
    // Bytes that are not valid UTF-8, as a different key produces, also give an empty text.
    if (utf8.hasError())
        return QString();
    return texto;
}

TTaviraUtils01Padrao &TaviraUtils01Padrao()
{
    static TTaviraUtils01Padrao padrao;
    return padrao;
}

ITaviraUtils01 &TaviraUtils01()
{
    ITaviraUtils01 *impl = gImplementacao.load();
    // Nothing installed means the default implementation.
    return impl ? *impl : TaviraUtils01Padrao();
}

void InstalaTaviraUtils01(ITaviraUtils01 *Implementacao)
{
    gImplementacao.store(Implementacao);
}

QString DLL_DataPSql(const QString &BancoDados, double Data) { return TaviraUtils01().DataPSql(BancoDados, Data); }
QString DLL_DataHoraPSql(const QString &BancoDados, double DataHora) { return TaviraUtils01().DataHoraPSql(BancoDados, DataHora); }
double DLL_PrimeiroDiaTdt(double Data) { return TaviraUtils01().PrimeiroDiaTdt(Data); }
double DLL_UltimoDiaTdt(double Data) { return TaviraUtils01().UltimoDiaTdt(Data); }
QString DLL_UltimoDiaStr(const QString &Texto) { return TaviraUtils01().UltimoDiaStr(Texto); }
double DLL_SomaMes(double Data, int Meses) { return TaviraUtils01().SomaMes(Data, Meses); }
QString DLL_SomaMesAnoMes(const QString &AnoMes, int Meses) { return TaviraUtils01().SomaMesAnoMes(AnoMes, Meses); }
double DLL_AmPData(const QString &Texto) { return TaviraUtils01().AmPData(Texto); }
int DLL_DmaPAmd(const QString &Texto) { return TaviraUtils01().DmaPAmd(Texto); }
QString DLL_AmPMesAno(const QString &Texto) { return TaviraUtils01().AmPMesAno(Texto); }
int DLL_Ano(double Data) { return TaviraUtils01().Ano(Data); }
int DLL_Mes(double Data) { return TaviraUtils01().Mes(Data); }
int DLL_Juliano(double Data) { return TaviraUtils01().Juliano(Data); }
bool DLL_IsDate(const QString &Texto) { return TaviraUtils01().IsDate(Texto); }
bool DLL_IsNumber(const QString &Texto) { return TaviraUtils01().IsNumber(Texto); }
int DLL_NumStr(const QString &Texto, QChar Caractere) { return TaviraUtils01().NumStr(Texto, Caractere); }
QString DLL_Cript(const QString &Texto) { return TaviraUtils01().Cript(Texto); }
QString DLL_DeCript(const QString &Texto) { return TaviraUtils01().DeCript(Texto); }
