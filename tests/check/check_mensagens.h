#pragma once
// What the window answers when a check finds nothing to list.
#include <QString>

inline const QString kSemDivergencias = QStringLiteral("Não há divergências no período informado!");
