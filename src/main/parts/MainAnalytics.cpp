// The web analytics client and the feedback window of the main window.

#include "main/parts/MainAnalytics.h"

#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/Unit_Server.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "connections/BrokerSettings.h"
#include "connections/UserProfile.h"
#include "model/Structure.h"
#include "services/FeedbackInformationForm.h"
#include "services/YaMetric.h"
#include "windows/WindowClasses.h"

#include <iterator>
#include <stdexcept>

TMainAnalytics::TMainAnalytics(IMainForm& Main, IMainWindow& Window, THooks Hooks)
    : FMain(Main), FWindow(Window), FHooks(std::move(Hooks)) {}

// Defined here, where TYaMetric is a complete type; the header only forward-declares it, and a
// unique_ptr cannot destroy an incomplete type.
TMainAnalytics::~TMainAnalytics() = default;

// YaMetricRealize is set only once a client has been built and is cleared at close, so testing the
// function also tells whether a client is there.
bool TMainAnalytics::IsCanSendYaMetric() {
    return bool(YaMetricRealize) && FWindow.IsServerConnected();
}

// Builds the objects from the inside out, each Pair becoming the value of the one around it:
// "Demo", "Login" and "Timeout" give
// {"BrokerName":{"Demo":{"ErrorName":{"Login":{"ErrorDescription":"Timeout"}}}}}. The broker and
// error names thus serve as keys, which is why an empty one yields no parameters at all.
QString TMainAnalytics::InitParamsVisit(const QString& BrokerName, const QString& ErrorName,
                                        const QString& ErrorDescription) {
    if (BrokerName.isEmpty() || ErrorName.isEmpty() || ErrorDescription.isEmpty())
        return QString();
    // Only the key is quoted here. The value goes in as it is, since it may be a nested object, so
    // a plain text must be quoted by the caller.
    auto Pair = [](const QString& Key, const QString& Value) {
        return WrapInBraces(WrapInQuotes(Key) + QLatin1Char(':') + Value);
    };
    return Pair(QStringLiteral("BrokerName"),
                Pair(BrokerName, Pair(QStringLiteral("ErrorName"),
                                      Pair(ErrorName, Pair(QStringLiteral("ErrorDescription"),
                                                           WrapInQuotes(ErrorDescription))))));
}

// Turning forward from the tab "Online" with "25" accounts gives {"Next":{"Online":"25"}}. Only an
// empty tab name stops it; an empty count is still written, as an empty text.
QString TMainAnalytics::InitParamsVisit(const QString& TabName, bool IsNext,
                                        const QString& CountAccountInPage) {
    if (TabName.isEmpty())
        return QString();
    auto Pair = [](const QString& Key, const QString& Value) {
        return WrapInBraces(WrapInQuotes(Key) + QLatin1Char(':') + Value);
    };
    return Pair(IsNext ? QStringLiteral("Next") : QStringLiteral("Prev"),
                Pair(TabName, WrapInQuotes(CountAccountInPage)));
}

// The array position is the tab index, so the order of the names must follow the order of the
// tabs: 0 gives ClickTabRegistrations, 6 ClickTabAdministrator, and -1 or 7 an empty string.
QString TMainAnalytics::TabUsageEvent(int Index) {
    static const char* const Events[] = {"ClickTabRegistrations", "ClickTabOnline",  "ClickTabAccounts",
                                         "ClickTabReports",       "ClickTabSymbols", "ClickTabRiskManagement",
                                         "ClickTabAdministrator"};
    return Index >= 0 && Index < int(std::size(Events)) ? QLatin1String(Events[Index]) : QString();
}

// Does nothing while a client exists, so repeated calls keep the first one. An exception is logged
// and goes no further, so start-up continues without analytics.
void TMainAnalytics::IsNeedCreateYaMetric(const TBrokerSettings& Settings) {
    // No counter in the branding file is a normal state: the analytics stay off, and nothing is logged.
    if (!Settings.EnableMetric || YaMetric || Settings.MetricApiKey.isEmpty())
        return;
    try {
        bool Ok = false;
        // The whole key must be a decimal number: "12345" passes, while "12a" clears Ok and ends
        // in the catch below.
        const qint64 Counter = Settings.MetricApiKey.toLongLong(&Ok);
        if (!Ok)
            throw std::invalid_argument(
                QStringLiteral("'%1' is not a valid integer value").arg(Settings.MetricApiKey).toStdString());
        // The visitor identifier of the profile, made now when it has none and kept for the next run.
        TUserProfileState& ProfileState = *FMain.ProfileState();
        if (ProfileState.MetricClientID.isEmpty()) {
            LoadMetricSettings(*FWindow.ProFile(), ProfileState);
            SaveMetricSettings(*FWindow.ProFile(), ProfileState);
        }
        TYaMetricOptions Options;
        Options.TerminalName = Settings.About.TerminalName;
        MetricTerminalName = Settings.About.TerminalName;
        YaMetric = std::make_unique<TYaMetric>(Counter, ProfileState.MetricClientID, 0,
                                               QStringLiteral("utf-8"), std::move(Options));
        // Set only after the client was built, so a constructor that throws leaves the function
        // empty. It captures this rather than the client and looks the client up at each call, so
        // a copy of the function called after the client is freed does nothing.
        YaMetricRealize = [this](const QString& RefererPage, const QString& ParamsJsonVisit,
                                 const QString& GoalName) {
            if (!YaMetric)
                return;
            TYaMetricData Data;
            Data.Init(RefererPage, ParamsJsonVisit, GoalName);
            YaMetric->Realize(Data);
        };
        YaMetricRealize(QStringLiteral("localhost"), QString(), QString());
    } catch (const std::exception& E) {
        LogError(QStringLiteral("Exception in TYaMetrika.Create: ") + QString::fromUtf8(E.what()));
    }
}

// The window gets a function instead of ready values: the context is put together whenever that
// function is called, from the model, branding and connection of that moment.
void TMainAnalytics::FeedBackBtnClick() {
    ShowFeedbackInformationForm(FWindow.MainWindowWidget(), [this] {
        TFeedbackContext C;
        if (FMain.Data) {
            C.Token = FMain.Data->ServerMainSettingsInfo.TelegramBotToken;
            C.ChatID = FMain.Data->ServerMainSettingsInfo.TelegramChannelID;
        }
        C.TerminalName = BrokerSettings().About.TerminalName;
        C.CompanyName = BrokerSettings().About.CompanyName;
        C.Version = FHooks.VersionText();
        // The local shared pointer keeps the connection object alive until its host has been read,
        // even if the session drops it meanwhile.
        const std::shared_ptr<TServerInterAction> Server = FMain.Connection();
        C.HasServer = Server != nullptr;
        C.ServerName = FMain.ServerName;
        if (Server)
            C.ServerHost = Server->GetHost();
        C.ManagerID = FMain.UserID;
        return C;
    });
}

// The function goes before the client it uses, which also makes IsCanSendYaMetric false from here
// on.
void TMainAnalytics::FormCloseQuery() {
    YaMetricRealize = nullptr;
    YaMetric.reset();
    if (FeedbackInformationForm)
        FeedbackInformationForm->close();
}
