/*
 * Rounds a double to an int, ties to even, clamping at INT_MIN and INT_MAX: 2.5 gives 2.
 */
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

} // namespace Structure
