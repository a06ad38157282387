#pragma once

// The memory of the last volume and symbol of a new order, kept in the main window's common
// settings and saved into the profile.

#include <QString>

struct TUserProfileState;
class TOptionsSection;

namespace TradeFunction {

// "setlastvolume" := Volume and "setLasttoolsval" := SymbolName in the common settings (the section
// is made when missing); then the common settings are written into Profile when there is one.
void SaveLastVolumeAndSymbol(TUserProfileState& State, TOptionsSection* Profile, const QString& Volume,
                             const QString& SymbolName);

} // namespace TradeFunction
