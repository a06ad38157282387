#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>

// The rights of the logged-in manager: a set of right numbers 0..255. The rights message of the
// server fills it; the main window and the dialogs ask it before they offer an action.
using TRights = std::bitset<256>;

inline TRights MakeRights(std::initializer_list<std::uint8_t> Numbers) {
    TRights Set;
    for (std::uint8_t N : Numbers) {
        Set.set(N);
    }
    return Set;
}

class TAccess {
public:
    void AddRight(const TRights& Right) { Rights |= Right; }
    void DelRight(const TRights& Right) { Rights &= ~Right; }
    bool IsInRights(std::uint8_t Access) const { return Rights.test(Access); }

    TRights Rights;
};

// The manager ID that the console treats as the super manager (not a right number).
constexpr int SuperManagerID = 99;
