#pragma once

// Texts of the close position window and the deletion confirmation that have no caption key:
// always English, like the fixed texts of the caption table.

#include <QString>

inline const QString cFixSpecifyVolume = QStringLiteral("Specify the volume");
inline const QString cFixSpecifyAmount = QStringLiteral("Specify the amount");
inline const QString cFixSpecifyPrice = QStringLiteral("Specify the price");
