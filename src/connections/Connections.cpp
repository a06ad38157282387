/*
 * Keeps the saved manager logins and the servers they refer to, loads and saves both through the
 * profile's option tree, and turns what the user typed or picked into settings for a connection.
 * Logins live in a dictionary keyed by server name and manager ID; a sorted array of copies is
 * derived from it for display and saving, so each change to the dictionary must be followed by
 * RebuildConnectionsArray. Servers are loaded before logins because a login is accepted only if
 * its server is known. After a connection, the name reported by the server is fed back, which may
 * rename a server and move its logins to new keys.
 */
#include "connections/Connections.h"

#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/LogUnit.h"
#include "connections/PasswordKey.h"

#include <QLocale>
#include <QSet>

#include <algorithm>

namespace {

// These names are the storage format of the profile: after a change here, data saved under the old
// name is no longer found.
const QString sServersSettings = QStringLiteral("ServersSettings");
const QString sClientsConnected = QStringLiteral("ClientsConnected");
const QString sSettingsSortConnections = QStringLiteral("SettingsSortConnections");
const QString sLastConnectedClient = QStringLiteral("LastConnectedClient");
const QString sLastConnectedServer = QStringLiteral("LastConnectedServer");
const QString sAllowAutoConnection = QStringLiteral("AllowAutoConnection");

// The date part follows the user's locale, so a text saved under one locale may not parse under
// another. LoadConnections has a substitute date for that case.
QString ConnectionDateTimeFormat() {
    return QLocale().dateFormat(QLocale::ShortFormat) + QStringLiteral(" HH:mm:ss");
}

// Integers are taken directly and other types through their text. The whole text must be a number:
// " 15 " gives 15, "15a" gives nothing.
std::optional<int> IntegerFromVariant(const QVariant& Value) {
    if (Value.typeId() == QMetaType::Int || Value.typeId() == QMetaType::LongLong)
        return int(Value.toLongLong());
    bool Ok = false;
    const int R = Value.toString().trimmed().toInt(&Ok);
    if (!Ok)
        return std::nullopt;
    return R;
}

// The value of the first option of a section (the options without caption of the server list).
QVariant FirstChildValue(const TOptionsSection* Section) {
    // A missing section and an empty one both give an invalid QVariant, which callers see as an
    // empty text or as no boolean.
    if (!Section)
        return {};
    auto* O = Section->GetFirstChildOption<TOption>();
    return O ? O->Value() : QVariant();
}

} // namespace

QString ConnectionDateTimeToText(const QDateTime& Value) {
    return QLocale().toString(Value, ConnectionDateTimeFormat());
}

QDateTime ConnectionDateTimeFromText(const QString& Text) {
    QDateTime R = QLocale().toDateTime(Text, ConnectionDateTimeFormat());
    // Second try with the locale's plain short format, for texts that do not match the format with
    // seconds. The result may still be invalid, so callers must check it.
    if (!R.isValid())
        R = QLocale().toDateTime(Text, QLocale::ShortFormat);
    return R;
}

// --- TListSettingsConnection ---

void TListSettingsConnection::Update(const TSettingsConnection& SettingConnection) {
    // The record's own name is the key, so it must be set before the call. An entry under exactly
    // the same name is replaced; one that differs in letter case is not.
    FSettingsConnections.insert(SettingConnection.ServerName, SettingConnection);
}

// Returns the stored spelling, which callers need for exact lookups and for login keys: "demo"
// finds "Demo". An exact match goes first, so it wins over an entry that differs in case. Empty
// means not found.
QString TListSettingsConnection::FindServerName(const QString& Name) const {
    if (FSettingsConnections.contains(Name))
        return Name;
    for (auto It = FSettingsConnections.cbegin(); It != FSettingsConnections.cend(); ++It)
        if (It.key().compare(Name, Qt::CaseInsensitive) == 0)
            return It.key();
    return {};
}

// The text must equal the stored host, port and ID in their joined form, letter case included.
QString TListSettingsConnection::FindServerNameByAddress(const QString& AddressText) const {
    for (auto It = FSettingsConnections.cbegin(); It != FSettingsConnections.cend(); ++It)
        if (It.value().GetServerAddressText() == AddressText)
            return It.key();
    return {};
}

void TListSettingsConnection::LoadServers(const TOptionsSection* Section, bool DefaultIsQBXSSL) {
    if (!Section)
        return;
    for (int I = 0; I < Section->ChildCount(); ++I) {
        auto* Server = dynamic_cast<TOptionsSection*>(Section->Child(I));
        if (!Server)
            continue;
        const QString Address =
            FirstChildValue(Server->FindOptionsSection(QStringLiteral("Addresses"))).toString();
        if (Address.isEmpty() || Server->Caption().isEmpty()) {
            LogError(
                QStringLiteral("Profile: server \"%1\" without an address skipped").arg(Server->Caption()));
            continue;
        }
        TSettingsConnection S;
        S.SetServerAddress(Address);
        S.ServerName = Server->Caption();
        // Two different fallbacks: without the section the caller's default applies, while a
        // section with an unreadable value counts as true.
        if (const TOptionsSection* SSL = Server->FindOptionsSection(QStringLiteral("IsQBXSSL")))
            S.IsQBXSSL = BooleanFromVariant(FirstChildValue(SSL)).value_or(true);
        else
            S.IsQBXSSL = DefaultIsQBXSSL;
        // Drops an entry whose name differs only in case, so the later one wins: "Demo" followed
        // by "DEMO" leaves just "DEMO". Update alone would keep both.
        const QString Same = FindServerName(S.ServerName);
        if (!Same.isEmpty())
            FSettingsConnections.remove(Same);
        Update(S);
    }
}

void TListSettingsConnection::SaveServers(TOptionsSection& Profile,
                                          const QStringList& UsedServerNames) const {
    // An empty list leaves the profile's server section as it is.
    if (FSettingsConnections.isEmpty())
        return;
    TOptionsSection* Section = ReplaceSection(Profile, sServersSettings);
    for (auto It = FSettingsConnections.cbegin(); It != FSettingsConnections.cend(); ++It) {
        // A server that no saved login uses is not written, so it is gone after the next load.
        if (!UsedServerNames.contains(It.key(), Qt::CaseInsensitive))
            continue;
        TOptionsSection* Server = Section->AddOptionsSection(It.key());
        // The value goes into an option without a caption inside its own section, the layout that
        // FirstChildValue reads back in LoadServers.
        Server->AddOptionsSection(QStringLiteral("Addresses"))
            ->AddOption(QString(), It.value().GetServerAddressText());
        Server->AddOptionsSection(QStringLiteral("IsQBXSSL"))->AddOption(QString(), It.value().IsQBXSSL);
    }
}

void TListSettingsConnection::RenameServer(const QString& OldName, const QString& NewName) {
    auto It = FSettingsConnections.find(OldName);
    if (It == FSettingsConnections.end())
        return;
    // Copied before the erase, which destroys the stored record.
    TSettingsConnection S = It.value();
    FSettingsConnections.erase(It);
    S.ServerName = NewName;
    // An entry already under the new name is replaced: the server has told us its name.
    Update(S);
}

// --- TConnections ---

void TConnections::Load(const TOptionsSection& Profile) {
    LoadConnections(Profile);
    LoadLastConnection(Profile);
    LoadSortSettings(Profile);
    RebuildConnectionsArray();
}

void TConnections::Save(TOptionsSection& Profile) {
    SaveConnections(Profile);
    SaveLastConnection(Profile);
    SaveSortSettings(Profile);
}

void TConnections::LoadConnections(const TOptionsSection& Profile) {
    ListSettingsConnection.LoadServers(Profile.FindOptionsSection(sServersSettings), DefaultIsQBXSSL);
    const TOptionsSection* Clients = Profile.FindOptionsSection(sClientsConnected);
    if (!Clients)
        return;
    // Tracks the newest login, so that LastConnectionKey has a value even when the profile does
    // not name the last one.
    QDateTime Latest;
    for (int I = 0; I < Clients->ChildCount(); ++I) {
        auto* Entry = dynamic_cast<TOptionsSection*>(Clients->Child(I));
        if (!Entry)
            continue;
        TConnection C;
        QVariant V;
        std::optional<int> ID;
        if (Entry->TryToGetOption(QStringLiteral("ManagerID"), V) &&
            Entry->FindOption(QStringLiteral("ManagerID")))
            ID = IntegerFromVariant(V);
        // The caption is a second choice because SaveConnections may have changed it to keep
        // captions unique: manager 15 can be stored under "150".
        if (!ID)
            ID = IntegerFromVariant(Entry->Caption());
        const TOption* Server = Entry->FindOption(QStringLiteral("Server"));
        const TOption* Password = Entry->FindOption(QStringLiteral("Password"));
        // An empty password is accepted, since that is how a login without a saved one is written;
        // the option itself must be present.
        if (!ID || *ID < 0 || !Server || !Password) {
            LogError(
                QStringLiteral("Profile: saved login \"%1\" is incomplete, skipped").arg(Entry->Caption()));
            continue;
        }
        // Takes over the server list's spelling, so that the login's key and later exact lookups
        // agree with it.
        const QString Name = ListSettingsConnection.FindServerName(Server->Value().toString());
        if (Name.isEmpty()) {
            LogError(QStringLiteral("Profile: saved login \"%1\" names an unknown server, skipped")
                         .arg(Entry->Caption()));
            continue;
        }
        C.ManagerID = *ID;
        C.ServerName = Name;
        C.Password = Password->Value().toString();
        if (const TOption* When = Entry->FindOption(QStringLiteral("ConnectionDateTime")))
            C.ConnectionDateTime = ConnectionDateTimeFromText(When->Value().toString());
        // Without a readable date the login counts as made at midnight today, which gives it a
        // defined place in the date order.
        if (!C.ConnectionDateTime.isValid())
            C.ConnectionDateTime = QDateTime(QDate::currentDate(), QTime(0, 0));
        FDictionaryConnections.insert(C.StringKey(), C);
        // With equal times the later entry in the profile wins. LoadLastConnection runs afterwards
        // and can replace this choice.
        if (!Latest.isValid() || C.ConnectionDateTime >= Latest) {
            Latest = C.ConnectionDateTime;
            LastConnectionKey = C.ConnectionToKey();
        }
    }
}

void TConnections::LoadLastConnection(const TOptionsSection& Profile) {
    const TOption* Client = Profile.FindOption(sLastConnectedClient);
    IsAllowAutoConnection = false;
    // Without this option the newest login found by LoadConnections stays selected, but automatic
    // connection is off.
    if (!Client)
        return;
    TConnectionKey Key;
    Key.ManagerID = IntegerFromVariant(Client->Value()).value_or(-1);
    if (Key.ManagerID >= 0)
        if (const TOption* Server = Profile.FindOption(sLastConnectedServer)) {
            Key.ServerName = Server->Value().toString().left(MaxConnectionKeyLength);
            // An unknown server gives an empty name here, which makes the key invalid and fails
            // the checks below.
            if (Key.IsValid())
                Key.ServerName = ListSettingsConnection.FindServerName(Key.ServerName);
        }
    // The key must belong to a saved login; otherwise it is reset. The reset key still replaces
    // the one chosen by date, so a bad entry means no last login.
    if (Key.IsValid() && !FDictionaryConnections.contains(Key.ToString()))
        Key.AssignDefaultValues();
    LastConnectionKey = Key;
    if (Key.IsValid()) {
        IsAllowAutoConnection = true;
        // Reached only with a valid last login. If the option is missing or unreadable, automatic
        // connection stays on.
        if (const TOption* Auto = Profile.FindOption(sAllowAutoConnection))
            IsAllowAutoConnection = BooleanFromVariant(Auto->Value()).value_or(true);
    }
}

void TConnections::LoadSortSettings(const TOptionsSection& Profile) {
    // Set first, because Read leaves a field alone when its option is missing or bad. The result
    // is then newest first.
    FSortDirection = sdDESC;
    FSortField = sfConnectionDate;
    LastSortDirectionByName = sdDESC;
    LastSortDirectionByDate = sdDESC;
    const TOptionsSection* Sort = Profile.FindOptionsSection(sSettingsSortConnections);
    if (!Sort)
        return;
    auto Read = [Sort](const QString& Caption, auto& Field) {
        if (const TOption* O = Sort->FindOption(Caption)) {
            const std::optional<int> V = IntegerFromVariant(O->Value());
            // Other numbers would become enum values outside the two stored choices, so a 2, for
            // instance, leaves the default in place.
            if (V && (*V == 0 || *V == 1))
                Field = std::remove_reference_t<decltype(Field)>(*V);
        }
    };
    Read(QStringLiteral("DirectionSort"), FSortDirection);
    Read(QStringLiteral("FieldSort"), FSortField);
    Read(QStringLiteral("LastSortDirectionByName"), LastSortDirectionByName);
    Read(QStringLiteral("LastSortDirectionByDate"), LastSortDirectionByDate);
}

void TConnections::SaveConnections(TOptionsSection& Profile) {
    TOptionsSection* Clients = ReplaceSection(Profile, sClientsConnected);
    QSet<qint64> Used;
    QStringList UsedServers;
    for (const TConnectionEntry& E : std::as_const(FArrayConnections)) {
        const TConnection& C = E.second;
        qint64 Number = C.ManagerID;
        // One manager ID can occur on several servers, but each section needs its own caption.
        // Three logins of manager 15 get 15, 150 and 151. The 64-bit type keeps the multiplication
        // by ten from overflowing, and the true ID is stored as an option below.
        for (qint64 N = qint64(C.ManagerID) * 10; Used.contains(Number); ++N)
            Number = N;
        Used.insert(Number);
        TOptionsSection* Entry = Clients->AddOptionsSection(QString::number(Number));
        Entry->AddOption(QStringLiteral("ManagerID"), QString::number(C.ManagerID));
        Entry->AddOption(QStringLiteral("Server"), C.ServerName);
        Entry->AddOption(QStringLiteral("Password"), C.Password);
        Entry->AddOption(QStringLiteral("ConnectionDateTime"),
                         ConnectionDateTimeToText(C.ConnectionDateTime));
        if (!UsedServers.contains(C.ServerName, Qt::CaseInsensitive))
            UsedServers.append(C.ServerName);
    }
    // Comes after the loop because the list of servers in use is complete only then.
    ListSettingsConnection.SaveServers(Profile, UsedServers);
}

void TConnections::SaveLastConnection(TOptionsSection& Profile) const {
    // An invalid key overwrites options that exist but adds none. This clears an old last login
    // from the profile: the default ID of -1 is read back as no login.
    const bool Add = LastConnectionKey.IsValid();
    auto Write = [&](const QString& Caption, const QVariant& Value) {
        if (Add || Profile.FindOption(Caption))
            SetOrAddOption(Profile, Caption, Value);
    };
    Write(sLastConnectedClient, QString::number(LastConnectionKey.ManagerID));
    Write(sLastConnectedServer, LastConnectionKey.ServerName);
    Write(sAllowAutoConnection, IsAllowAutoConnection);
}

void TConnections::SaveSortSettings(TOptionsSection& Profile) const {
    TOptionsSection* Sort = ReplaceSection(Profile, sSettingsSortConnections);
    Sort->AddOption(QStringLiteral("DirectionSort"), int(FSortDirection));
    Sort->AddOption(QStringLiteral("FieldSort"), int(FSortField));
    Sort->AddOption(QStringLiteral("LastSortDirectionByName"), int(LastSortDirectionByName));
    Sort->AddOption(QStringLiteral("LastSortDirectionByDate"), int(LastSortDirectionByDate));
}

// Checks the manager ID, then the server, then the password, and stops at the first failure. After
// a bad ID or address the server fields are still at their defaults. An empty password is reported
// too, but with server and manager filled in, so the caller has just the password to ask for.
TConnectingSettings TConnections::GetConnectingSettings(const QString& ServerText, const QString& ManagerText,
                                                        bool IsSavePassword,
                                                        const QString& PasswordText) const {
    TConnectingSettings R;
    bool Ok = false;
    int ID = ManagerText.toInt(&Ok);
    if (!Ok)
        ID = -1;
    // The accepted IDs are 0 to 9996. Text that is no number became -1 above and is refused here
    // as well.
    if (ID < 0 || ID > 9996) {
        R.Error = cseInvalidManagerID;
        return R;
    }
    TSettingsConnection Settings;
    QString Text = ServerText.left(MaxConnectionKeyLength);
    // Strips spaces and control characters from both ends, so that a pasted name or address still
    // matches. Those inside the text stay.
    while (!Text.isEmpty() && Text.front().unicode() <= 0x20)
        Text.remove(0, 1);
    while (!Text.isEmpty() && Text.back().unicode() <= 0x20)
        Text.chop(1);
    // A known name goes before reading the text as an address, so a saved server is used without
    // checking its address again.
    const QString Name = ListSettingsConnection.FindServerName(Text);
    if (!Name.isEmpty()) {
        Settings = ListSettingsConnection.GetSettings(Name);
    } else {
        R.Error = CheckServerAddress(Text);
        if (R.Error != cseNone)
            return R;
        Settings.SetServerAddress(Text);
        // An address with an ID may belong to a saved server; its record then supplies the name
        // and the other settings. Otherwise the name stays empty, which AfterReceivingServerName
        // takes as a server not yet named.
        if (!Settings.QBXServerID.isEmpty()) {
            const QString ByAddress = ListSettingsConnection.FindServerNameByAddress(Text);
            if (!ByAddress.isEmpty())
                Settings = ListSettingsConnection.GetSettings(ByAddress);
        }
    }
    // Applies to saved servers too: one without an ID connects with the flag off whatever its
    // record says. Settings is a copy, so the stored record keeps its value.
    if (Text.contains(QLatin1String("http://")) || Settings.QBXServerID.isEmpty())
        Settings.IsQBXSSL = false;
    R.Server = Settings;
    R.ManagerID = ID;
    R.Password = PasswordText;
    R.IsAllowSavePassword = IsSavePassword;
    if (PasswordText.isEmpty()) {
        R.Error = cseEmptyPassword;
        R.IsAllowSavePassword = false;
    }
    return R;
}

TConnectingSettings TConnections::GetConnectingSettings(const QString& ConnectionKeyString) const {
    const TConnection C = GetConnectionByKeyString(ConnectionKeyString);
    // An unknown key yields a default record with manager -1, so this check also tells whether the
    // login was found.
    if (C.IsValidConnection()) {
        QString Password;
        // A password that does not decipher with this machine's key counts as not saved.
        if (!C.Password.isEmpty() && FPasswordCypher)
            Password = DecipherSavedPassword(*FPasswordCypher, C.Password);
        return GetConnectingSettings(C.ServerName, QString::number(C.ManagerID), true, Password);
    }
    // The key is not saved but may still name a server: "Demo - 15" gives its settings with
    // cseEmptyPassword. Without a manager number the ID is -1 and the result is
    // cseInvalidManagerID.
    TConnectionKey Key;
    Key.Assign(ConnectionKeyString);
    return GetConnectingSettings(Key.ServerName, QString::number(Key.ManagerID), true, QString());
}

TConnection TConnections::GetConnectionByKeyString(const QString& ConnectionKeyString) const {
    return FDictionaryConnections.value(ConnectionKeyString);
}

TSettingsConnection TConnections::GetSettingsServer(const QString& ServerName) const {
    if (ServerName.isEmpty() || !ListSettingsConnection.Contains(ServerName))
        return {};
    return ListSettingsConnection.GetSettings(ServerName);
}

void TConnections::Delete(std::int32_t ManagerID, const QString& ServerName) {
    // The name must be spelled as in the saved key. The server itself stays in the list, but
    // SaveServers leaves it out once no login uses it.
    FDictionaryConnections.remove(MakeConnectionKeyString(ServerName, ManagerID));
    RebuildConnectionsArray();
}

// Records a successful login under the name the server reported. CurrentConnectingSettings must
// still describe that connection, since server, manager and password are taken from it.
void TConnections::AfterReceivingServerName(const QString& ServerName) {
    TSettingsConnection Settings = CurrentConnectingSettings.Server;
    Settings.ServerName = ServerName;
    QString Old = CurrentConnectingSettings.Server.ServerName;
    if (Old.isEmpty()) {
        // The user connected by address. An entry whose name differs only in case is renamed
        // first, which moves its logins along; then the settings just used are stored under the
        // reported name.
        Old = ListSettingsConnection.FindServerName(ServerName);
        if (!Old.isEmpty() && Old != ServerName)
            RenameServer(Old, ServerName);
        ListSettingsConnection.Update(Settings);
    } else if (Old != ServerName) {
        // The server now goes by another name. Its stored settings move to that name unchanged.
        RenameServer(Old, ServerName);
    }
    // Stays empty when saving is not allowed. As the insert below replaces the whole login, this
    // also removes a password saved earlier.
    QString Password;
    if (CurrentConnectingSettings.IsAllowSavePassword && FPasswordCypher)
        Password = EncipherSavedPassword(*FPasswordCypher, CurrentConnectingSettings.Password);
    TConnection C;
    C.ManagerID = CurrentConnectingSettings.ManagerID;
    C.ServerName = ServerName;
    C.Password = Password;
    C.ConnectionDateTime = QDateTime::currentDateTime();
    FDictionaryConnections.insert(C.StringKey(), C);
    LastConnectionKey.Assign(C.ManagerID, ServerName);
    IsAllowAutoConnection = true;
    RebuildConnectionsArray();
}

void TConnections::AfterSignOut(const QString& ServerName) {
    const QString Key = MakeConnectionKeyString(ServerName, CurrentConnectingSettings.ManagerID);
    // Read before the call below, which stores the login again with an empty password.
    const QString Saved = FDictionaryConnections.value(Key).Password;
    CurrentConnectingSettings.Password.clear();
    CurrentConnectingSettings.IsAllowSavePassword = false;
    AfterReceivingServerName(ServerName);
    if (!Saved.isEmpty()) {
        // Puts the enciphered password back as it was. The array holds copies made before this, so
        // it must be rebuilt once more.
        const auto It = FDictionaryConnections.find(Key);
        if (It != FDictionaryConnections.end())
            It->Password = Saved;
        RebuildConnectionsArray();
    }
    // Must come last, because AfterReceivingServerName turns automatic connection on.
    IsAllowAutoConnection = false;
}

void TConnections::RenameServer(const QString& OldName, const QString& NewName) {
    ListSettingsConnection.RenameServer(OldName, NewName);
    // The server name is part of each login's key, so a rename means removing and inserting again.
    // The logins are collected first, so that the dictionary gets no new entries while it is being
    // walked.
    QList<TConnection> Moved;
    for (auto It = FDictionaryConnections.begin(); It != FDictionaryConnections.end();) {
        if (It.value().ServerName == OldName) {
            Moved.append(It.value());
            It = FDictionaryConnections.erase(It);
        } else {
            ++It;
        }
    }
    // A login already saved under the new key keeps the later of the two.
    for (TConnection C : std::as_const(Moved)) {
        C.ServerName = NewName;
        const auto Existing = FDictionaryConnections.constFind(C.StringKey());
        if (Existing == FDictionaryConnections.cend() || Existing->ConnectionDateTime < C.ConnectionDateTime)
            FDictionaryConnections.insert(C.StringKey(), C);
    }
    // Without this the last login would point to a key that no longer exists.
    if (LastConnectionKey.ServerName == OldName)
        LastConnectionKey.ServerName = NewName;
    RebuildConnectionsArray();
}

void TConnections::SetSortDirection(TSortDirection Value) {
    if (Value == FSortDirection)
        return;
    FSortDirection = Value;
    RebuildConnectionsArray();
}

void TConnections::SetSortField(TSortField Value) {
    if (Value == FSortField)
        return;
    FSortField = Value;
    RebuildConnectionsArray();
}

// Fills the array anew from the dictionary. Its entries are copies, so a change to one of them
// does not reach the saved login.
void TConnections::RebuildConnectionsArray() {
    FArrayConnections.clear();
    for (auto It = FDictionaryConnections.cbegin(); It != FDictionaryConnections.cend(); ++It)
        FArrayConnections.append({It.key(), It.value()});
    const bool Asc = FSortDirection == sdASC;
    if (FSortField == sfServerName) {
        std::sort(FArrayConnections.begin(), FArrayConnections.end(),
                  [Asc](const TConnectionEntry& A, const TConnectionEntry& B) {
                      int C = A.second.ServerName.compare(B.second.ServerName, Qt::CaseInsensitive);
                      // Logins on one server are ordered by manager ID. The difference of the two
                      // comparisons gives -1, 0 or 1 without the overflow a plain subtraction
                      // could cause: 7 against 9 gives 0 - 1 = -1.
                      if (C == 0)
                          C = (A.second.ManagerID > B.second.ManagerID) -
                              (A.second.ManagerID < B.second.ManagerID);
                      // Both directions compare strictly, as std::sort requires: equal entries
                      // must give false either way.
                      return Asc ? C < 0 : C > 0;
                  });
    } else {
        // Logins with the same time may come out in either order, since std::sort is not stable.
        std::sort(FArrayConnections.begin(), FArrayConnections.end(),
                  [Asc](const TConnectionEntry& A, const TConnectionEntry& B) {
                      return Asc ? A.second.ConnectionDateTime < B.second.ConnectionDateTime
                                 : A.second.ConnectionDateTime > B.second.ConnectionDateTime;
                  });
    }
}
