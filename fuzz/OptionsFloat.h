#pragma once

// Shared by the options fuzz targets: floating values do not write back digit for digit.
#include "ClientLayer/EnvirenmentSettings_V2.h"

inline bool HasFloat(const TSimpleOption& Node) {
    if (auto* O = dynamic_cast<const TOption*>(&Node)) {
        const int Type = O->Value().metaType().id();
        if (Type == QMetaType::Double || Type == QMetaType::Float)
            return true;
    }
    for (int I = 0; I < Node.ChildCount(); ++I)
        if (HasFloat(*Node.Child(I)))
            return true;
    return false;
}
