#pragma once

#include <QString>

// Whether a new password is acceptable. Normal rule: 8 to 15 characters with a digit, a lower-case and an
// upper-case Latin letter. Strict rule (alone): 10 to 20 characters that also hold a special character.
bool CheckPasswordPolicy(const QString& Password, bool Strict);
