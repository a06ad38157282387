#include "model/Structure_Numbers.h"

#include <climits>
#include <cmath>
#include <limits>

namespace Structure {

int RoundHalfEven(double Value) {
    const double R = std::nearbyint(Value);
    if (R >= double(INT_MAX)) {
        return INT_MAX;
    }
    if (R <= double(INT_MIN)) {
        return INT_MIN;
    }
    return int(R);
}

namespace {

template <class F> constexpr F Pow2(int N) {
    F R = 1;
    for (; N > 0; --N) {
        R *= 2;
    }
    return R;
}

// Nearest integer, halves to even, in the precision of F: adding and taking away 2^(digits-1) leaves
// the default rounding of the FPU to do the work; cheaper than the library call on hot sums. The
// constant follows the width of F, so that no bit of X below the unit is lost on the way.
template <class F> F RintIn(F X) {
    constexpr F Shift = Pow2<F>(std::numeric_limits<F>::digits - 1);
    if (!(std::fabs(X) < Shift / 2)) {
        return std::nearbyint(X);
    }
    const F S = X >= 0 ? Shift : -Shift;
    volatile F T = X + S;
    return T - S;
}

// Value * 100 to an integer, decided on the exact product: the rounded product of a narrow F can land
// on a half (or next to one) that the exact product is not at, so a half is settled by the part of the
// product that the rounding lost.
template <class F> F CentsIn(F Value, bool HalvesAway) {
    const F P = Value * F(100);
    F R = RintIn(P);
    const F D = P - R;
    if (D == F(0.5) || D == F(-0.5)) {
        const F Lost = std::fma(Value, F(100), -P);
        if (Lost > 0 || (Lost == 0 && HalvesAway && P > 0)) {
            R = P + F(0.5);
        } else if (Lost < 0 || (Lost == 0 && HalvesAway && P < 0)) {
            R = P - F(0.5);
        }
    }
    return R;
}

} // namespace

template <class F> F RoundCentsEvenIn(F Value) {
    return CentsIn(Value, false) / F(100);
}

template <class F> F RoundCentsAwayIn(F Value) {
    return CentsIn(Value, true) / F(100);
}

template double RoundCentsEvenIn(double);
template long double RoundCentsEvenIn(long double);
template double RoundCentsAwayIn(double);
template long double RoundCentsAwayIn(long double);

long double RoundCentsEven(long double Value) {
    return RoundCentsEvenIn(Value);
}

long double RoundCentsAway(long double Value) {
    return RoundCentsAwayIn(Value);
}

} // namespace Structure
