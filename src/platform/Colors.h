#pragma once

#include <cstdint>

// A colour as forms and profiles store it: $00BBGGRR, red in the lowest byte. clNone stands for
// "no colour"; the grid and the widgets share these so that one file may include both.
using TColor = std::uint32_t;

inline constexpr TColor clNone = 0x1FFFFFFF;
