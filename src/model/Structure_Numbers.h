#pragma once

// The roundings of the model's money and points, and the number texts it shows them with.

#include "ClientLayer/all_codes_Unit.h"

namespace Structure {

// The number texts of the model are the foundation's.
using ::FormatFixed;
using ::FormatGeneral;

// Halves to even (the rounding of the platform's Round).
int RoundHalfEven(double Value);
// Money to cents, halves to even (balance, margin).
long double RoundCentsEven(long double Value);
// Money to cents, halves away from zero (profit sums).
long double RoundCentsAway(long double Value);
// The same roundings computed in F (double or long double). They round the exact value of the
// argument, so they give the same cents whatever the width of F.
template <class F> F RoundCentsEvenIn(F Value);
template <class F> F RoundCentsAwayIn(F Value);

} // namespace Structure
