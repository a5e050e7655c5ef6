/*
 * Implements the rtl exceptions, which keep a UTF-8 copy of their message for what(), and turns
 * any caught exception into display text.
 */
#include "platform/rtl/Exceptions.h"

namespace rtl {

// m_message is declared before m_utf8, so it is already filled when m_utf8 is built from it.
Exception::Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

void Exception::SetMessage(const QString &message)
{
    m_message = message;
    m_utf8 = m_message.toUtf8();
}

void Abort()
{
    throw EAbort(QStringLiteral("Operation aborted"));
}

} // namespace rtl

QString MensagemExcecao(const std::exception &e)
{
    if (const auto *r = dynamic_cast<const rtl::Exception *>(&e))
        return r->Message();
    return QString::fromUtf8(e.what());
}

QString MensagemExcecao(const std::exception_ptr &e)
{
    // A null pointer gives an empty string.
    if (!e)
        return {};
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &x) {
        return MensagemExcecao(x);
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}
