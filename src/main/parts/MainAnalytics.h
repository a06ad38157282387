#pragma once

// TMainAnalytics: the main window's web analytics client and its feedback window.
//
// The outside services that report on the window: the analytics client is made at start when the
// branding file enables it, fed with page views and goals, and freed at close. Main thread only.

#include <QString>

#include <functional>
#include <memory>

class IMainForm;
class IMainWindow;
class TYaMetric;
struct TBrokerSettings;

class TMainAnalytics {
public:
    // What the analytics ask of the shell; every one set.
    struct THooks {
        // The program's version as "major.minor.release" (the feedback window's).
        std::function<QString()> VersionText;
    };

    TMainAnalytics(IMainForm& Main, IMainWindow& Window, THooks Hooks);
    ~TMainAnalytics();

    // Web analytics: queues one hit (referrer page, visit parameters, goal). None until an analytics
    // client exists, and then nothing is sent.
    std::function<void(const QString& RefererPage, const QString& ParamsJsonVisit, const QString& GoalName)>
        YaMetricRealize;
    // Start-up: the analytics client when the branding file enables it with a numeric counter key;
    // it queues the first page view. Freed when the window closes.
    void IsNeedCreateYaMetric(const TBrokerSettings& Settings);
    std::unique_ptr<TYaMetric> YaMetric;
    bool IsCanSendYaMetric();
    // The branding's terminal name: the referrer of the analytics goals.
    QString MetricTerminalName;
    // The visit parameters of an analytics hit, as nested JSON objects; empty when a text is missing.
    static QString InitParamsVisit(const QString& BrokerName, const QString& ErrorName,
                                   const QString& ErrorDescription);
    static QString InitParamsVisit(const QString& TabName, bool IsNext, const QString& CountAccountInPage);
    // The usage event of a tab a user chose ("ClickTab..."), empty for none.
    static QString TabUsageEvent(int Index);

    // The feedback menu item: the feedback window, created once, shown without blocking.
    void FeedBackBtnClick();
    // The window closes: nothing more is sent, the client goes and the feedback window closes.
    void FormCloseQuery();

private:
    IMainForm& FMain;
    IMainWindow& FWindow;
    THooks FHooks;
};
