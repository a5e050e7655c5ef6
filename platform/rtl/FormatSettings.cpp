/*
 * Builds the Brazilian Portuguese month and day names and holds one process-wide FormatSettings,
 * created from them on first use, that callers read and change through DefaultFormatSettings().
 * FormatSettingsOverride lets a scope change those defaults for a while: it takes m_saved from the
 * defaults when built and assigns it back when destroyed.
 */
#include "platform/rtl/FormatSettings.h"

namespace rtl {

FormatSettings FormatSettings::Brazilian()
{
    // Only the name lists are set; every other member keeps its value from default construction.
    FormatSettings fs;
    fs.ShortMonthNames = {QStringLiteral("jan"), QStringLiteral("fev"), QStringLiteral("mar"),
                          QStringLiteral("abr"), QStringLiteral("mai"), QStringLiteral("jun"),
                          QStringLiteral("jul"), QStringLiteral("ago"), QStringLiteral("set"),
                          QStringLiteral("out"), QStringLiteral("nov"), QStringLiteral("dez")};
    fs.LongMonthNames = {QStringLiteral("janeiro"), QStringLiteral("fevereiro"),
                         QStringLiteral("março"), QStringLiteral("abril"),
                         QStringLiteral("maio"), QStringLiteral("junho"),
                         QStringLiteral("julho"), QStringLiteral("agosto"),
                         QStringLiteral("setembro"), QStringLiteral("outubro"),
                         QStringLiteral("novembro"), QStringLiteral("dezembro")};
    // Day lists start with Sunday, the same order as DayOfWeek's 1 = Sunday.
    fs.ShortDayNames = {QStringLiteral("dom"), QStringLiteral("seg"), QStringLiteral("ter"),
                        QStringLiteral("qua"), QStringLiteral("qui"), QStringLiteral("sex"),
                        QStringLiteral("sáb")};
    fs.LongDayNames = {QStringLiteral("domingo"), QStringLiteral("segunda-feira"),
                       QStringLiteral("terça-feira"), QStringLiteral("quarta-feira"),
                       QStringLiteral("quinta-feira"), QStringLiteral("sexta-feira"),
                       QStringLiteral("sábado")};
    return fs;
}

FormatSettings &DefaultFormatSettings()
{
    // The static is built once, on the first call, and later changes made through the returned
    // reference last for the whole process.
    static FormatSettings settings = FormatSettings::Brazilian();
    return settings;
}

FormatSettingsOverride::FormatSettingsOverride() : m_saved(DefaultFormatSettings()) {}

FormatSettingsOverride::~FormatSettingsOverride()
{
    // Restoring in the destructor undoes changes even when the scope is left by an exception.
    DefaultFormatSettings() = m_saved;
}

} // namespace rtl
