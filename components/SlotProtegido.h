// Slots and lambdas of the component set connected to signals run inside
// ui::ReportExceptions, the one guard at the event loop: a failure of any
// kind becomes the error box and never leaves through Qt.
//
//   connect(botao, &QToolButton::clicked, this, Protegido([this] { Clica(); }));
//
// The functor takes as many of the signal's arguments as it accepts.
#pragma once

#include "platform/ui/Dialogs.h"

#include <concepts>
#include <utility>

template <typename F>
auto Protegido(F corpo)
{
    return [corpo = std::move(corpo)]<typename... A>(A &&...args) mutable
        requires std::invocable<F &, A...>
    {
        ui::ReportExceptions([&]() { corpo(std::forward<A>(args)...); });
    };
}
