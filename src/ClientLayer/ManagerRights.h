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

// The rights message of the server (message 36) carries one Boolean per value 1 to 18; each
// value grants or withdraws these right numbers (value 1 covers four; 2 to 4 are not in number
// order). Empty outside 1 to 18.
constexpr int RightsMessageValueCount = 18;
inline TRights RightsOfMessageValue(int Value) {
    static const TRights Table[RightsMessageValueCount + 1] = {
        {},
        MakeRights({207, 208, 209, 210}),
        MakeRights({201}), // create accounts
        MakeRights({203}), // in-out money
        MakeRights({202}), // modify accounts
        MakeRights({204}), // trade
        MakeRights({205}),
        MakeRights({206}), // coverage
        MakeRights({211}), // modify operations
        MakeRights({212}), // administrator
        MakeRights({213}), // modify symbols
        MakeRights({214}), // delete accounts
        MakeRights({215}), // modify deposit operations
        MakeRights({216}), // delete deposit operations
        MakeRights({217}), // add operations
        MakeRights({218}), // delete operations
        MakeRights({219}), // export to HTML/XLSX
        MakeRights({220}), // contacts of accounts
        MakeRights({221}), // add quotes
    };
    return Value >= 1 && Value <= RightsMessageValueCount ? Table[Value] : TRights();
}

class TAccess {
public:
    void AddRight(const TRights& Right) { Rights |= Right; }
    void DelRight(const TRights& Right) { Rights &= ~Right; }
    bool IsInRights(std::uint8_t Access) const { return Rights.test(Access); }
    // One value of the rights message: its rights are added when granted, removed otherwise.
    void ApplyRightsMessageValue(int Value, bool Granted) {
        if (Granted)
            AddRight(RightsOfMessageValue(Value));
        else
            DelRight(RightsOfMessageValue(Value));
    }

    TRights Rights;
};

// The manager ID that the console treats as the super manager (not a right number).
constexpr int SuperManagerID = 99;
