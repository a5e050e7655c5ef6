#pragma once
// The errors of the dataset layer: EDatabaseError for every failure of a
// dataset, EReconcileError for a row a provider could not apply.

#include "platform/rtl/Exceptions.h"

#include <QString>

class QObject;

// Errors of the dataset layer ("Field 'X' not found", "Dataset not in edit or
// insert mode", database errors passed through...).
class EDatabaseError : public rtl::Exception
{
public:
    using rtl::Exception::Exception;
};

// A row the provider could not apply. Context holds extra text of the
// failure (empty for most); ErrorCode the engine's code when known.
class EReconcileError : public EDatabaseError
{
public:
    EReconcileError(const QString &message, const QString &context = {}, int errorCode = 0,
                    int previousError = 0)
        : EDatabaseError(message), m_context(context), m_errorCode(errorCode),
          m_previousError(previousError) {}
    const QString &Context() const { return m_context; }
    int ErrorCode() const { return m_errorCode; }
    int PreviousError() const { return m_previousError; }

private:
    QString m_context;
    int m_errorCode;
    int m_previousError;
};

// Raises EDatabaseError with the message; when a component is given its name
// prefixes the text as Delphi does ("cdsEmpresa: Field 'X' not found").
[[noreturn]] void DatabaseError(const QString &message, const QObject *component = nullptr);
