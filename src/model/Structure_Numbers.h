#pragma once

// The roundings of the model's money and points, and the number texts it shows them with.

#include "ClientLayer/all_codes_Unit.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <type_traits>

namespace Structure {

// The number texts of the model are the foundation's.
using ::FormatFixed;
using ::FormatGeneral;

// Halves to even (the rounding of the platform's Round).
int RoundHalfEven(double Value);
// Money to cents, halves to even (balance, margin).
inline long double RoundCentsEven(long double Value);
// Money to cents, halves away from zero (profit sums).
inline long double RoundCentsAway(long double Value);
// The same roundings computed in F (double or long double). They round the exact value of the
// argument, so they give the same cents whatever the width of F.
template <class F> F RoundCentsEvenIn(F Value);
template <class F> F RoundCentsAwayIn(F Value);
// RoundCentsAway of a value below 2^44 in magnitude (a bound the caller keeps, so that nothing here
// compares in long double for it), as a double, with no call on its way: for loops that keep their
// sums in registers. False, and Rounded untouched, where the cents lie on a half; RoundCentsAway
// takes those.
inline bool RoundCentsAwaySmall(long double Value, double& Rounded);

// Nearest integer, halves to even, in the precision of F: adding and taking away 1.5 * 2^(digits-1)
// leaves the default rounding of the FPU to do the work; cheaper than the library call on hot sums.
// The constant follows the width of F, so that no bit of X below the unit is lost on the way; the sum
// lies where the unit is 1 whatever the sign of X, so no branch on the sign (sums of either sign
// mispredict it), and the constant is even, so ties go where they go for X.
template <class F> constexpr F cRintShift = F(1) / std::numeric_limits<F>::epsilon(); // 2^(digits-1)

// RintIn where |X| < cRintShift<F> / 2.
template <class F> [[gnu::always_inline]] inline F RintNear(F X) {
    constexpr F Shift = cRintShift<F>;
    const F S = Shift + Shift / 2;
    // Where a narrower type is computed in a wider one, the sum must be stored to be rounded to F;
    // elsewhere the store only stalls the hot sums.
    if constexpr (std::is_same_v<F, long double> || FLT_EVAL_METHOD == 0) {
        const F T = X + S;
        return T - S;
    } else {
        volatile F T = X + S;
        return T - S;
    }
}

template <class F> [[gnu::always_inline]] inline F RintIn(F X) {
    if (!(std::fabs(X) < cRintShift<F> / 2)) {
        return std::nearbyint(X);
    }
    return RintNear(X);
}

namespace Detail {
// A product P = Value * 100 that landed on a half, settled by the part of the product that the
// rounding lost. Out of line: it is rare, and the hot sums keep their registers without it.
template <class F> [[gnu::noinline]] F SettleHalf(F Value, F P, F R, bool HalvesAway) {
    const F Lost = std::fma(Value, F(100), -P);
    if (Lost > 0 || (Lost == 0 && HalvesAway && P > 0)) {
        return P + F(0.5);
    }
    if (Lost < 0 || (Lost == 0 && HalvesAway && P < 0)) {
        return P - F(0.5);
    }
    return R;
}

// Value * 100 to an integer, decided on the exact product: the rounded product of a narrow F can land
// on a half (or next to one) that the exact product is not at.
template <class F> [[gnu::always_inline]] inline F CentsIn(F Value, bool HalvesAway) {
    const F P = Value * F(100);
    const F R = RintIn(P);
    const F D = P - R;
    if (D == F(0.5) || D == F(-0.5)) [[unlikely]] {
        return SettleHalf(Value, P, R, HalvesAway);
    }
    return R;
}
} // namespace Detail

template <class F> inline F RoundCentsEvenIn(F Value) {
    return Detail::CentsIn(Value, false) / F(100);
}

template <class F> inline F RoundCentsAwayIn(F Value) {
    return Detail::CentsIn(Value, true) / F(100);
}

// Inline: the hot sums pass a long double in registers instead of through memory.
inline long double RoundCentsEven(long double Value) {
    return RoundCentsEvenIn(Value);
}

inline long double RoundCentsAway(long double Value) {
    return RoundCentsAwayIn(Value);
}

inline bool RoundCentsAwaySmall(long double Value, double& Rounded) {
    const long double P = Value * 100.0L;
    const long double R = RintNear(P);
    if (std::fabs(P - R) == 0.5L) {
        return false;
    }
    // R is an integer below 2^51, so a double. Its quotient by 100 rounded once to a double is the
    // double that the quotient rounded to a long double rounds to: k / 25 never lies near enough a
    // double's half-way point for that (its binary digits repeat with runs of at most four equal
    // digits), and the division by 4 is exact.
    Rounded = double(R) / 100.0;
    return true;
}

} // namespace Structure
