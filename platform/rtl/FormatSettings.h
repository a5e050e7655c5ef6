#pragma once
// Format settings used by every conversion routine of the run time. They are
// fixed to the Brazilian settings whatever the machine locale is, so that the
// texts written into SQL, files and screens never depend on the host.
#include <QChar>
#include <QString>
#include <array>

namespace rtl {

struct FormatSettings
{
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = u'.';
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QChar ListSeparator = u';';
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QString CurrencyString = QStringLiteral("R$");
    int CurrencyFormat = 2;     // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int NegCurrFormat = 9;      // 9 "-$ 1" (Windows numbering)
    int CurrencyDecimals = 2;
    // Two-digit years are placed within this many years before the current
    // year (0 = always the current century).
    int TwoDigitYearCenturyWindow = 50;
    std::array<QString, 12> ShortMonthNames;  // "jan" .. "dez"
    std::array<QString, 12> LongMonthNames;   // "janeiro" .. "dezembro"
    std::array<QString, 7> ShortDayNames;     // "dom" .. "sáb" (Sunday first)
    std::array<QString, 7> LongDayNames;      // "domingo" .. "sábado"

    // The Brazilian settings (the defaults above plus the pt-BR names).
    static FormatSettings Brazilian();
};

// The process-wide settings used by every routine that takes no explicit
// settings. They start as FormatSettings::Brazilian(); code that must change
// them for the length of a call (e.g. the short date format to "yyyy-mm-dd")
// uses FormatSettingsOverride so that they come back also on exceptions.
FormatSettings &DefaultFormatSettings();

class FormatSettingsOverride
{
public:
    FormatSettingsOverride();   // saves the current process settings
    ~FormatSettingsOverride();  // restores them
    FormatSettings &Settings() { return DefaultFormatSettings(); }
    FormatSettingsOverride(const FormatSettingsOverride &) = delete;
    FormatSettingsOverride &operator=(const FormatSettingsOverride &) = delete;

private:
    FormatSettings m_saved;
};

} // namespace rtl
