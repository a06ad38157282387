/*
 * Resets the process-wide numeric locale; a later setlocale can change it again.
 */
#include "platform/NumericLocale.h"

#include <clocale>

void KeepCNumericLocale() {
    std::setlocale(LC_NUMERIC, "C");
}
