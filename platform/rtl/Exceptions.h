#pragma once
// Exception classes of the run time. Code ported from the Delphi units raises
// and catches these by the same names (Exception, EConvertError, EAbort), so a
// handler written as "on E: EConvertError" maps to catch (rtl::EConvertError&).
#include <QByteArray>
#include <QString>
#include <exception>

namespace rtl {

// Base of every exception the system raises on purpose. The message is kept
// as QString (Portuguese texts); what() returns it in UTF-8.
class Exception : public std::exception
{
public:
    explicit Exception(QString message);
    const QString &Message() const noexcept { return m_message; }
    void SetMessage(const QString &message);
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A text that is not a valid number/date/time, an invalid date encode, a
// Format() argument that does not fit its directive.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// The "silent" exception: unwinds the current operation without any message.
// ui::ReportExceptions swallows it without showing a dialog.
class EAbort : public Exception
{
public:
    using Exception::Exception;
};

// Raises EAbort ("Operation aborted").
[[noreturn]] void Abort();

} // namespace rtl

// The one way to turn a caught exception into the text shown or logged: our
// own exceptions give their Portuguese message, other standard ones what(),
// anything else "Erro desconhecido". Lives here, below every layer, so that
// the guards, the error boxes and the text log all say the same thing.
QString MensagemExcecao(const std::exception &e);
QString MensagemExcecao(const std::exception_ptr &e);
