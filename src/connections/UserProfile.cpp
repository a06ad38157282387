/*
 * Reads the user's profile into an options tree, spreads it over the program's state and writes it
 * back. LoadProfile fills the tree and runs one loader for each group of settings; SaveProfile has
 * the savers update the tree before it goes to disk. The language and server address live in the
 * globals CurrLang and ServerIP, and LoadProfile does not call their loaders. The saved logins
 * have to load before the common settings, which depend on a valid last login. A damaged file
 * without a backup is remembered in UnreadProfile, and SaveProfile refuses to overwrite it.
 */
#include "connections/UserProfile.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/LogUnit.h"
#include "connections/Connections.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>

#include <algorithm>
#include <climits>


namespace {

const QString sSettingsLang = QStringLiteral("SettingsLang");
const QString sSettingsServerIP = QStringLiteral("SettingsServerIP");
const QString sMetricSettings = QStringLiteral("MetricSettings");
const QString sCommonSettings = QStringLiteral("CommonSettings");
const QString sAutoTradingSettings = QStringLiteral("AutoTradingSettings");
const QString sAccountsPaths = QStringLiteral("AccountsPathsToFileWithPositions");
const QString sPaginationTypeSettings = QStringLiteral("PaginationTypeSettings");
const QString sLastParamsNewOrder = QStringLiteral("LastParamsNewOrder");
const QString sSaveDialogs = QStringLiteral("SaveDialogs");
const QString sLastFolder = QStringLiteral("LastFolder");

// Longest text taken from a profile value.
constexpr int MaxProfileTextLength = 4096;

// Section may be null, so callers can pass the result of FindOptionsSection directly. Default
// stands in only for a missing option; one that is present but empty gives an empty text.
QString OptionText(const TOptionsSection* Section, const QString& Caption, const QString& Default = {}) {
    const TOption* O = Section ? Section->FindOption(Caption) : nullptr;
    return O ? O->Value().toString().left(MaxProfileTextLength) : Default;
}

std::optional<qlonglong> OptionInteger(const TOptionsSection* Section, const QString& Caption) {
    const TOption* O = Section ? Section->FindOption(Caption) : nullptr;
    if (!O)
        return std::nullopt;
    bool Ok = false;
    const qlonglong V = O->Value().toString().trimmed().toLongLong(&Ok);
    if (Ok)
        return V;
    // A whole number may be stored in floating-point form, as SaveAutoTradingSettings does with
    // Coefficient. The fraction is cut off: "5.0" gives 5 and "2.9" gives 2.
    const double D = O->Value().toString().trimmed().toDouble(&Ok);
    // The bounds lie just inside the 64-bit range of about 9.22e18, since casting a double outside
    // it is undefined. They also turn away infinities, and NaN because it fails both comparisons.
    if (Ok && D >= -9.2e18 && D <= 9.2e18)
        return qlonglong(D);
    return std::nullopt;
}

// A missing option and an unreadable one both give nothing, so the callers' value_or covers the
// two cases with one default.
std::optional<bool> OptionBoolean(const TOptionsSection* Section, const QString& Caption) {
    const TOption* O = Section ? Section->FindOption(Caption) : nullptr;
    return O ? BooleanFromVariant(O->Value()) : std::nullopt;
}

// Whatever else the section held is dropped, so this suits only sections with a single option.
void ReplaceWithSingleOption(TOptionsSection& Profile, const QString& Section, const QString& Caption,
                             const QVariant& Value) {
    ReplaceSection(Profile, Section)->AddOption(Caption, Value);
}

// One key of the common settings with two defaults: Read applies when a load finds no stored
// option, Write when a save finds the key neither in memory nor in the profile. An invalid Write
// keeps the key from being written.
struct TCommonDefault {
    const char* Key;
    QVariant Read;
    QVariant Write;
};

// Built at each call because two of the written defaults use the decimal separator of the default
// locale: with a comma, setvolumeval is written as "1,00" and setlastvolume as "1,0". The read
// defaults do not follow the locale.
QList<TCommonDefault> CommonDefaults() {
    const QString Sep = QLocale().decimalPoint();
    return {
        {"setvolumeval", QStringLiteral("1.0"), QStringLiteral("1") + Sep + QStringLiteral("00")},
        {"setdevalvationval", 5, 5},
        {"settoolsval", QStringLiteral("EURUSD"), QStringLiteral("EURUSD")},
        {"setLasttoolsval", QStringLiteral("EURUSD"), QStringLiteral("EURUSD")},
        {"setlastvolume", QStringLiteral("1,0"), QStringLiteral("1") + Sep + QStringLiteral("0")},
        {"setlastdevalvation", 5, 5},
        {"settools", 3, 3},
        {"setvolume", 0, 2},
        {"setdevalvation", 2, 2},
        {"UseUpdate", true, QVariant()}, // never written
        {"Automat", true, true},
        {"LevelStop", 2, 3},
    };
}

// The common settings are tied to a login: until there is a valid last one they are neither loaded
// nor saved.
bool LastLoginIsValid(const TUserProfileState& State) {
    return State.Connections && State.Connections->LastConnectionKey.IsValid();
}

// The loop ends only because a deleted child takes itself out of its parent; otherwise ChildCount
// would not fall. Deleting from the end leaves the indexes of the remaining children unchanged.
void ClearChildren(TOptionsSection& Section) {
    while (Section.ChildCount() > 0)
        delete Section.Child(Section.ChildCount() - 1);
}

// Created at the first call, so its use does not depend on the order in which the program's
// statics are set up.
TProfileNoticeHandler& NoticeHandler() {
    static TProfileNoticeHandler H;
    return H;
}

// The log gets the text in any case, so a notice is not lost when no handler has been set.
void TellManager(const QString& Text) {
    LogError(QStringLiteral("Profile: ") + Text);
    if (NoticeHandler())
        NoticeHandler()(Text);
}

// The canonical path resolves links and dots, so two spellings of one file compare equal when
// SaveProfile checks UnreadProfile. It is empty for a file that does not exist, and the plain
// absolute path is used then.
QString AbsolutePath(const QString& FileName) {
    const QFileInfo Info(FileName);
    const QString Canonical = Info.canonicalFilePath();
    return Canonical.isEmpty() ? Info.absoluteFilePath() : Canonical;
}

// The parts of the profile a manager knows, by the sections that hold them, for a notice of what a
// damaged file cost: a part whose section is missing from what was read was in the part left out,
// or never in the file.
QStringList PartsNotRead(const TOptionsSection& Profile) {
    const struct {
        const char* What;
        QStringList Sections;
    } Parts[] = {
        {"the saved logins", {QStringLiteral("ClientsConnected"), QStringLiteral("ServersSettings")}},
        {"the common settings", {sCommonSettings}},
        {"the copy trading settings", {sAutoTradingSettings}},
        {"the data-processing mode", {sPaginationTypeSettings}},
        {"the language", {sSettingsLang}},
        {"the file dialogs' last folder", {sSaveDialogs}},
    };
    QStringList Missing;
    // One absent section is enough to name a part: the saved logins are listed when either
    // "ClientsConnected" or "ServersSettings" is missing.
    for (const auto& Part : Parts)
        if (std::any_of(Part.Sections.cbegin(), Part.Sections.cend(),
                        [&](const QString& S) { return !Profile.FindOptionsSection(S); }))
            Missing << QLatin1String(Part.What);
    return Missing;
}

// The clause brings its own leading space and is empty when nothing is missing, so the notices can
// place it directly after a word.
QString NotReadClause(const TOptionsSection& Profile) {
    const QStringList Missing = PartsNotRead(Profile);
    return Missing.isEmpty() ? QString()
                             : QStringLiteral(" (not found in what was read: %1)").arg(Missing.join(QStringLiteral(", ")));
}

// An empty file holds nothing to read or to keep.
bool HasProfile(const QString& FileName) {
    const QFileInfo Info(FileName);
    return Info.exists() && Info.size() > 0;
}

} // namespace

// There is one handler for the whole process, and a later call replaces the earlier one.
void SetProfileNoticeHandler(TProfileNoticeHandler Handler) {
    NoticeHandler() = std::move(Handler);
}

TUserProfileState::TUserProfileState() = default;
TUserProfileState::~TUserProfileState() = default;

// A user profile with content wins, then the one beside the program. With neither, the user path
// is returned as the place for the first save. An empty user file counts as absent, whereas the
// file beside the program only has to exist.
QString ProfileFileName(const QString& HomeFolder, const QString& ProgramFolder) {
    const QString User = QDir(HomeFolder).filePath(QStringLiteral("KELM Manager/Config/profile.ini"));
    if (HasProfile(User))
        return User;
    const QString Beside = QDir(ProgramFolder).filePath(QStringLiteral("Config/profile.ini"));
    return QFileInfo::exists(Beside) ? Beside : User;
}

// Fills the tree from the file itself, so LoadSettingsServerIP, which only looks into the tree,
// can follow it. The language is "en" unless a usable one is found.
void LoadSettingsLang(TOptionsSection& Profile, const QString& FileName) {
    CurrLang = QStringLiteral("en");
    if (!QFileInfo::exists(FileName))
        return;
    try {
        ClearChildren(Profile);
        Profile.LoadFromFile(FileName);
    } catch (const std::exception& E) {
        // A failed read is logged and goes no further. The language is then looked for in whatever
        // part of the tree was filled.
        LogError(QStringLiteral("Profile: ") + QString::fromUtf8(E.what()));
    }
    const QString Lang =
        OptionText(Profile.FindOptionsSection(sSettingsLang), QStringLiteral("CurrLang")).trimmed();
    // Only a text of 1 to 16 characters other than "default" replaces the "en" set at the start.
    if (!Lang.isEmpty() && Lang.size() <= 16 && Lang != QLatin1String("default"))
        CurrLang = Lang;
}

// The address comes from the tree and not from the file. FileName only decides whether to look at
// all, so the tree has to be filled before this call.
void LoadSettingsServerIP(const TOptionsSection& Profile, const QString& FileName) {
    ServerIP.clear();
    if (QFileInfo::exists(FileName))
        ServerIP = OptionText(Profile.FindOptionsSection(sSettingsServerIP), QStringLiteral("ServerIP"));
}

void LoadMetricSettings(const TOptionsSection& Profile, TUserProfileState& State) {
    State.MetricClientID =
        OptionText(Profile.FindOptionsSection(sMetricSettings), QStringLiteral("MetricUserAgent"), {})
            .left(64);
    // A missing or blank identifier is replaced by a new one. SaveProfile writes it to the
    // profile, so later starts find the same one.
    if (State.MetricClientID.trimmed().isEmpty())
        State.MetricClientID = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

void LoadCommonSettings(const TOptionsSection& Profile, TUserProfileState& State) {
    // Reads the last login from State.Connections, which therefore has to be loaded first.
    if (!LastLoginIsValid(State))
        return;
    if (!State.CommonSettings) {
        State.CommonSettings = std::make_unique<TOptionsSection>();
        State.CommonSettings->SetCaption(sCommonSettings);
    }
    const TOptionsSection* Stored = Profile.FindOptionsSection(sCommonSettings);
    // Each key of the table ends up in CommonSettings, with the stored value or else the read
    // default, so after this call no key of the table is missing there.
    for (const TCommonDefault& D : CommonDefaults()) {
        const QString Key = QLatin1String(D.Key);
        const TOption* O = Stored ? Stored->FindOption(Key) : nullptr;
        const QVariant Value = O ? O->Value() : D.Read;
        // The option of an earlier load is deleted before the new one is added, which keeps the
        // key single when the profile is loaded again.
        if (TOption* Old = State.CommonSettings->FindOption(Key))
            delete Old;
        State.CommonSettings->AddOption(Key, Value);
        // Both rows set the mode on each load, and "Automat" stands later in the table, so its
        // result is the one that remains.
        if (Key == QLatin1String("UseUpdate"))
            State.UpdateMode = BooleanFromVariant(Value).value_or(true) ? umAuto : umManual;
        else if (Key == QLatin1String("Automat"))
            State.UpdateMode = BooleanFromVariant(Value).value_or(true) ? umAuto : umPrompt;
    }
}

void SaveCommonSettings(TOptionsSection& Profile, const TUserProfileState& State) {
    if (!LastLoginIsValid(State))
        return;
    TOptionsSection* Section = FindOrAddOptionsSection(Profile, sCommonSettings);
    for (const TCommonDefault& D : CommonDefaults()) {
        // A key without a written default is passed over even when CommonSettings holds a loaded
        // value for it.
        if (!D.Write.isValid())
            continue;
        const QString Key = QLatin1String(D.Key);
        // The value in memory comes first, then the one already in the profile, which is left as
        // it is, and the default only when both are missing.
        const TOption* Current = State.CommonSettings ? State.CommonSettings->FindOption(Key) : nullptr;
        if (Current)
            ReplaceOption(*Section, Key, Current->Value());
        else if (!Section->FindOption(Key))
            ReplaceOption(*Section, Key, D.Write);
    }
}

void LoadAutoTradingSettings(const TOptionsSection& Profile, TUserProfileState& State) {
    // Reset before the section is looked for, so accounts of an earlier load do not stay when this
    // profile has none.
    State.AutoTradingAccounts.clear();
    State.UseAutoTrading = false;
    const TOptionsSection* Section = Profile.FindOptionsSection(sAutoTradingSettings);
    if (!Section)
        return;
    State.UseAutoTrading = OptionBoolean(Section, QStringLiteral("UseAutoTrading")).value_or(false);
    const TOptionsSection* Paths = Section->FindOptionsSection(sAccountsPaths);
    if (!Paths)
        return;
    for (int I = 0; I < Paths->ChildCount(); ++I) {
        // The children can be options as well as sections, and only sections describe an account.
        auto* Entry = dynamic_cast<const TOptionsSection*>(Paths->Child(I));
        if (!Entry)
            continue;
        const std::optional<qlonglong> ID = OptionInteger(Entry, QStringLiteral("ID"));
        // An entry needs a number that fits an int and a PathToFile option, though the path itself
        // may be empty. The range is checked before the cast to int further down.
        if (!ID || *ID < INT_MIN || *ID > INT_MAX || !Entry->FindOption(QStringLiteral("PathToFile"))) {
            LogError(QStringLiteral("Profile: automatic-trading entry \"%1\" is incomplete, skipped")
                         .arg(Entry->Caption()));
            continue;
        }
        // Two entries for one account would copy its positions file twice.
        if (std::any_of(State.AutoTradingAccounts.begin(), State.AutoTradingAccounts.end(),
                        [&](const TAccountAutoTradingSettings& Kept) { return Kept.AccountID == *ID; })) {
            LogError(QStringLiteral("Profile: automatic-trading entry \"%1\" repeats account %2, skipped")
                         .arg(Entry->Caption())
                         .arg(*ID));
            continue;
        }
        TAccountAutoTradingSettings A;
        A.AccountID = int(*ID);
        A.PathToFile = OptionText(Entry, QStringLiteral("PathToFile"));
        // A missing or unreadable coefficient does not reject the entry but counts as 1. From the
        // range check, 100 is kept and 101 becomes 1.
        const std::optional<qlonglong> K = OptionInteger(Entry, QStringLiteral("Coefficient"));
        // Out of range the volumes would be scaled by a factor no dialog allows.
        A.Coefficient = K && *K >= 1 && *K <= 100 ? std::uint8_t(*K) : 1;
        State.AutoTradingAccounts.push_back(A);
    }
}

void SaveAutoTradingSettings(TOptionsSection& Profile, const TUserProfileState& State) {
    // The section itself is updated in place, which keeps its other options, while the list of
    // accounts inside is replaced, so accounts removed from State disappear from the profile too.
    TOptionsSection* Section = FindOrAddOptionsSection(Profile, sAutoTradingSettings);
    SetOrAddOption(*Section, QStringLiteral("UseAutoTrading"), State.UseAutoTrading);
    TOptionsSection* Paths = ReplaceSection(*Section, sAccountsPaths);
    for (const TAccountAutoTradingSettings& A : State.AutoTradingAccounts) {
        // The caption is made from the account number, for example "Account1001" for 1001. Loading
        // goes by the ID option and uses the caption only in log messages.
        TOptionsSection* Entry = Paths->AddOptionsSection(QStringLiteral("Account") + QString::number(A.AccountID));
        Entry->AddOption(QStringLiteral("ID"), A.AccountID);
        Entry->AddOption(QStringLiteral("PathToFile"), A.PathToFile);
        Entry->AddOption(QStringLiteral("Coefficient"), double(A.Coefficient));
    }
}

// The two settings fall back differently: UseLocalPagination becomes true when it is missing or
// unreadable, while PaginationType keeps its current value unless a number from ptLocal to ptAuto
// is stored.
void LoadPaginationTypeSettings(const TOptionsSection& Profile, TUserProfileState& State) {
    State.UseLocalPagination = true;
    if (const TOptionsSection* Section = Profile.FindOptionsSection(sPaginationTypeSettings)) {
        State.UseLocalPagination =
            OptionBoolean(Section, QStringLiteral("UseLocalPagination")).value_or(true);
        const std::optional<qlonglong> Type = OptionInteger(Section, QStringLiteral("PaginationType"));
        if (Type && *Type >= ptLocal && *Type <= ptAuto)
            State.PaginationType = TPaginationType(*Type);
    }
}

void SavePaginationTypeSettings(TOptionsSection& Profile, const TUserProfileState& State) {
    // An existing section is updated in place, so other options in it are kept.
    if (TOptionsSection* Section = Profile.FindOptionsSection(sPaginationTypeSettings)) {
        SetOrAddOption(*Section, QStringLiteral("UseLocalPagination"), State.UseLocalPagination);
        SetOrAddOption(*Section, QStringLiteral("PaginationType"), int(State.PaginationType));
        return;
    }
    TOptionsSection* Section = ReplaceSection(Profile, sPaginationTypeSettings);
    Section->AddOption(QStringLiteral("UseLocalPagination"), true);
    Section->AddOption(QStringLiteral("PaginationType"), int(State.PaginationType));
}

void LoadLastParamsNewOrder(const TOptionsSection& Profile, QString& Volume, QString& Symbol,
                            bool IsTradeInMoney) {
    // Cleared first, so a profile without the section gives two empty texts and not the caller's
    // old ones.
    Volume.clear();
    Symbol.clear();
    const TOptionsSection* Section = Profile.FindOptionsSection(sLastParamsNewOrder);
    if (!Section)
        return;
    Symbol = OptionText(Section, QStringLiteral("LastSymbol"));
    // Each trade mode has its own volume key, so an amount of money is not taken for a volume of
    // the other mode.
    Volume = OptionText(Section,
                        IsTradeInMoney ? QStringLiteral("LastVolumeInMoney") : QStringLiteral("LastVolume"));
}

void SaveLastParamsNewOrder(TOptionsSection& Profile, const QString& Volume, const QString& Symbol,
                            bool IsTradeInMoney) {
    // Replacing the section drops the volume of the other mode: after a save in money, only
    // LastVolumeInMoney is left beside the symbol.
    TOptionsSection* Section = ReplaceSection(Profile, sLastParamsNewOrder);
    Section->AddOption(QStringLiteral("LastSymbol"), Symbol);
    Section->AddOption(IsTradeInMoney ? QStringLiteral("LastVolumeInMoney") : QStringLiteral("LastVolume"),
                       Volume);
}

void SaveSettingsLang(TOptionsSection& Profile, const QString& Language) {
    ReplaceWithSingleOption(Profile, sSettingsLang, QStringLiteral("CurrLang"), Language);
}

void SaveSettingsServerIP(TOptionsSection& Profile, const QString& AServerIP) {
    ReplaceWithSingleOption(Profile, sSettingsServerIP, QStringLiteral("ServerIP"), AServerIP);
}

void SaveMetricSettings(TOptionsSection& Profile, const TUserProfileState& State) {
    ReplaceWithSingleOption(Profile, sMetricSettings, QStringLiteral("MetricUserAgent"),
                            State.MetricClientID);
}

void LoadSaveDialogFolder(const TOptionsSection& Profile, TUserProfileState& State) {
    State.SaveDialogFolder = OptionText(Profile.FindOptionsSection(sSaveDialogs), sLastFolder);
}

void SaveSaveDialogFolder(TOptionsSection& Profile, const TUserProfileState& State) {
    ReplaceWithSingleOption(Profile, sSaveDialogs, sLastFolder, State.SaveDialogFolder);
}

// True means that the loaders ran to the end, even on a file read only in part. False means a
// missing or empty file, a damaged one that yielded nothing, or a loader that threw.
bool LoadProfile(TOptionsSection& Profile, const QString& FileName, TUserProfileState& State) {
    // Forgets the mark of an earlier load, which could otherwise block a later save.
    State.UnreadProfile.clear();
    if (!HasProfile(FileName))
        return false;
    ClearChildren(Profile);
    // Stays false when LoadFromFile throws, so an exception and a partial read are handled in the
    // same way below.
    bool Whole = false;
    try {
        Whole = Profile.LoadFromFile(FileName);
    } catch (const std::exception& E) {
        LogError(QStringLiteral("Profile: ") + QString::fromUtf8(E.what()));
    }
    if (!Whole) {
        QString Backup;
        // A copy is attempted only when something was read. Otherwise Backup stays empty, and the
        // file is marked and left alone.
        if (Profile.ChildCount() > 0) {
            try {
                Backup = Profile.KeepFaultyFile();
            } catch (const std::exception& E) {
                LogError(QStringLiteral("Profile: ") + QString::fromUtf8(E.what()));
            }
        }
        // Without a copy the file on disk is the only one that still holds the unread part, so its
        // path is remembered and SaveProfile will not write over it.
        if (Backup.isEmpty()) {
            State.UnreadProfile = AbsolutePath(FileName);
            TellManager(Profile.ChildCount() == 0
                            ? QStringLiteral("The profile \"%1\" could not be read; the console starts "
                                             "with default settings and leaves the file as it is.")
                                  .arg(QDir::toNativeSeparators(FileName))
                            : QStringLiteral("Part of the profile \"%1\" could not be read and was left "
                                             "out%2; the file is left as it is.")
                                  .arg(QDir::toNativeSeparators(FileName), NotReadClause(Profile)));
            // When part of the file was read, loading goes on with that part, although the file
            // stays marked.
            if (Profile.ChildCount() == 0)
                return false;
        } else {
            TellManager(QStringLiteral("Part of the profile \"%1\" could not be read and was left out%2. "
                                       "The file as it was is kept in \"%3\"; the profile is saved again "
                                       "when the console closes.")
                            .arg(QDir::toNativeSeparators(FileName), NotReadClause(Profile),
                                 QDir::toNativeSeparators(Backup)));
        }
    }
    // Connections loads first because LoadCommonSettings returns at once without a valid last
    // login. An exception ends the sequence, and the groups after it keep the values they had.
    try {
        if (State.Connections)
            State.Connections->Load(Profile);
        LoadCommonSettings(Profile, State);
        if (State.LoadGridLayouts)
            State.LoadGridLayouts(Profile);
        if (State.LoadFilters)
            State.LoadFilters(Profile);
        LoadMetricSettings(Profile, State);
        LoadAutoTradingSettings(Profile, State);
        LoadPaginationTypeSettings(Profile, State);
        LoadSaveDialogFolder(Profile, State);
        if (State.Connections && State.Connections->LastConnectionKey.IsValid() && State.ShowLastServer)
            State.ShowLastServer(State.Connections->LastConnectionKey.ServerName);
    } catch (const std::exception& E) {
        LogError(QStringLiteral("Profile: ") + QString::fromUtf8(E.what()));
        return false;
    }
    return true;
}

void SaveProfile(TOptionsSection& Profile, const QString& FileName, TUserProfileState& State) {
    // Both sides are compared in the form AbsolutePath gives. Saving under a different file name
    // is not blocked.
    if (!State.UnreadProfile.isEmpty() && State.UnreadProfile == AbsolutePath(FileName)) {
        const QString Text = QStringLiteral("The settings were not saved: the profile \"%1\" could not be "
                                            "read at start and is left as it is.")
                                 .arg(QDir::toNativeSeparators(FileName));
        TellManager(Text);
        // Thrown before the tree is changed, so a refused save leaves Profile as it was. The
        // caller has to expect this exception as well as those of the write.
        throw EFCreateError(Text);
    }
    Profile.SetCaption(QStringLiteral("UserProfile"));
    SaveSettingsLang(Profile, CurrLang);
    SaveSettingsServerIP(Profile, ServerIP);
    // Without a callback, the tree's own sections for that group are left alone and go back to
    // disk as they are.
    if (State.SaveGridLayouts)
        State.SaveGridLayouts(Profile);
    if (State.SaveFilters)
        State.SaveFilters(Profile);
    SaveMetricSettings(Profile, State);
    // A login can become valid after the load, when LoadCommonSettings had already returned early.
    // The new section is empty, so SaveCommonSettings keeps stored values and writes defaults for
    // the rest.
    if (!State.CommonSettings && LastLoginIsValid(State)) {
        State.CommonSettings = std::make_unique<TOptionsSection>();
        State.CommonSettings->SetCaption(sCommonSettings);
    }
    SaveCommonSettings(Profile, State);
    SaveAutoTradingSettings(Profile, State);
    SavePaginationTypeSettings(Profile, State);
    SaveSaveDialogFolder(Profile, State);
    if (State.Connections)
        State.Connections->Save(Profile);

    try {
        // Before the first save the folder may not exist yet; mkpath creates missing parents too
        // and succeeds when the folder is already there.
        const QString Folder = QFileInfo(FileName).absolutePath();
        if (!QDir().mkpath(Folder))
            throw EFCreateError(QStringLiteral("Cannot create folder \"%1\"").arg(Folder));
        // Set before the write, so that it is in force when SaveToFile runs.
        Profile.SetOwnerOnly(true);
        Profile.SaveToFile(FileName);
    } catch (const EEnvirenmentSettingsException& E) {
        TellManager(QStringLiteral("The settings were not saved to \"%1\": %2")
                        .arg(QDir::toNativeSeparators(FileName), E.Message()));
        // Passed on after the notice, so the caller also learns that the save failed and does not
        // take the settings for stored.
        throw;
    }
}
