#include "model/Structure_Numbers.h"

#include <climits>
#include <cmath>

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
// Nearest integer, halves to even, in extended precision (adding and taking away 2^63 leaves the
// default rounding of the FPU to do the work; cheaper than the library call on hot sums).
long double RintExtended(long double X) {
    if (!(std::fabs(X) < 0x1p62L)) {
        return std::nearbyintl(X);
    }
    const long double Shift = X >= 0 ? 0x1p63L : -0x1p63L;
    volatile long double T = X + Shift;
    return T - Shift;
}
} // namespace

long double RoundCentsEven(long double Value) {
    return RintExtended(Value * 100.0L) * 0.01L;
}

long double RoundCentsAway(long double Value) {
    const long double F = 0.01L;
    if (Value >= 0) {
        return std::truncl(Value / F + 0.5L) * F;
    }
    return std::truncl(Value / F - 0.5L) * F;
}

} // namespace Structure
