#pragma once

// Typed-character filters of the editors' edits: the filter sees the edit's text and caret and may
// turn the character into #0, which drops the key. Control keys and shortcuts pass untouched.

#include "ClientLayer/KelmTypes.h"

#include <functional>

class QLineEdit;

using TCharFilter = std::function<void(const TEditState& Edit, QChar& Key)>;

// The filter lives as long as the edit.
void InstallCharFilter(QLineEdit* Edit, TCharFilter Filter);
