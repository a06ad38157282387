/*
 * Replaces the two remembered order inputs in the common settings, creating that section on first
 * use, and passes the section on to a profile if the caller has one.
 */
#include "trading/rules/LastOrderParams.h"

#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "connections/UserProfile.h"

namespace TradeFunction {

void SaveLastVolumeAndSymbol(TUserProfileState& State, TOptionsSection* Profile, const QString& Volume,
                             const QString& SymbolName) {
    if (!State.CommonSettings) {
        State.CommonSettings = std::make_unique<TOptionsSection>();
        State.CommonSettings->SetCaption(QStringLiteral("CommonSettings"));
    }
    TOptionsSection& Common = *State.CommonSettings;
    // Deleting a null pointer does nothing, so a name not stored yet needs no check.
    delete Common.FindOption(QStringLiteral("setlastvolume"));
    delete Common.FindOption(QStringLiteral("setLasttoolsval"));
    Common.AddOption(QStringLiteral("setlastvolume"), Volume);
    Common.AddOption(QStringLiteral("setLasttoolsval"), SymbolName);
    if (Profile) {
        SaveCommonSettings(*Profile, State);
    }
}

} // namespace TradeFunction
