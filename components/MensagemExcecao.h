#pragma once
// The text shown for an exception caught around a user action: our own
// exceptions carry their Portuguese message, anything else gives what().
#include "platform/rtl/Exceptions.h"

#include <QString>
#include <exception>

inline QString MensagemExcecao(const std::exception &e)
{
    if (const auto *r = dynamic_cast<const rtl::Exception *>(&e))
        return r->Message();
    return QString::fromUtf8(e.what());
}
