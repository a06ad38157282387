#pragma once

#include "ClientLayer/DateTimeUnit.h"

#include <functional>

namespace Structure {

// The model's "now" (local time as a day count since 30 December 1899). Option expiry and the
// early-closing checks read it; tests replace it.
using TModelClock = std::function<TDateTime()>;

TDateTime ModelNow();
// An empty function restores the system clock.
void SetModelClock(TModelClock Clock);

// Local wall-clock time as a day count.
TDateTime SystemNow();

} // namespace Structure
