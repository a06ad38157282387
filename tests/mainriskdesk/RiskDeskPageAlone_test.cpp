// The risk desk page built alone over the pages' context and holders like the coverage tab's, with
// no main window behind it: the deals download's wait ends on its answer, whatever the verdict, or
// on the preloader's time-out; "Choose" opens the period list of the page in view and saving it
// fills that page's record and edit; the deals popup's "Additional parameters" stand before the
// shell's "Auto arrange" at every opening and change the record.

#include "WindowClicks.h"
#include "main/Main_fixture.h"
#include "main/PageAlone_fixture.h"
#include "messages/Messages_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Periods.h"
#include "admin/PeriodDate.h"
#include "admin/PeriodList.h"
#include "main/pages/PageContext.h"
#include "main/pages/RiskDeskPage.h"
#include "main/parts/FilterComboBox.h"
#include "main/parts/WrapRowLayout.h"
#include "platform/grid/StringGrid.h"
#include "platform/widgets/AdvGlowImageButton.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

using TShell = TPageAloneShell;
using TWindow = TPageAloneWindow;

class RiskDeskPageAloneTest : public MainWindowTest {
protected:
    RiskDeskPageAloneTest()
        : Window(Session), Context(Session, Window, Shell),
          Page(Context, {Deals, Accounts, Symbols, GroupByOrder, AdditionalParameters36}, Hooks(),
               &Window.Widget) {
        Session.UseOptions = true;
        // The coverage tab's bar and its sub-pages, as the shell hands them.
        auto* Row = new QHBoxLayout(&Window.Widget);
        auto* Bar = new QWidget(&Window.Widget);
        auto* BarLayout = new QVBoxLayout(Bar);
        for (int I = 0; I < 4; ++I)
            BarLayout->addWidget(new QLabel(QStringLiteral("Coverage %1").arg(I), Bar));
        auto* Right = new QWidget(&Window.Widget);
        auto* Column = new QVBoxLayout(Right);
        TRiskDeskPage::THolders Holders;
        const QString* Captions[] = {&cWCTDeals, &cAccounts, &cRDTools};
        for (std::size_t I = 0; I < Holders.SubPages.size(); ++I) {
            auto& S = Holders.SubPages[I];
            S.Button = new QPushButton(*Captions[I], Bar);
            BarLayout->addWidget(S.Button);
            AddSubPageHolder(S, Right, Column);
        }
        BarLayout->addStretch(1);
        Holders.LabelBar = Bar;
        Holders.LabelAt = 4;
        Row->addWidget(Bar);
        Row->addWidget(Right, 1);
        Page.CreateControls(Holders);
        Page.RiskDeskLabel->setText(cRiskDesk);
        // The deals page is the one shown.
        for (std::size_t I = 1; I < Holders.SubPages.size(); ++I) {
            Holders.SubPages[I].ToolPanel->hide();
            Holders.SubPages[I].Page->hide();
        }
        // The deals grid's popup as the shell's grid menus leave it.
        DealsPopup = new QMenu(&Window.Widget);
        Export = DealsPopup->addAction(QStringLiteral("Export"));
        AutoSize = DealsPopup->addAction(QStringLiteral("Auto arrange"));
        Page.RiskDeskDealsGrd()->PopupMenu = DealsPopup;
        Page.Create({AutoSize, nullptr});
        Window.Widget.resize(1280, 800);
    }
    ~RiskDeskPageAloneTest() override {
        for (QWidget* W : QApplication::topLevelWidgets())
            if (qobject_cast<TPeriodListForm*>(W))
                delete W;
    }

    TRiskDeskPage::THooks Hooks() {
        TRiskDeskPage::THooks H;
        H.IsSubPageChosen = [this](int SubPage) { return SubPage == Chosen; };
        H.BeginSubPageSwitch = [this](int SubPage) { Trace << QStringLiteral("Begin %1").arg(SubPage); };
        H.ShowSubPagePanel = [this](int SubPage) { Trace << QStringLiteral("Show %1").arg(SubPage); };
        H.UpdateAutomaticSort = [](bool) {};
        H.EnterStopRefreshGrid = [] {};
        H.ExitStopRefreshGrid = [] {};
        H.RefreshOnMessage = [this](int Code) { Trace << QStringLiteral("Refresh %1").arg(Code); };
        H.SetStatusPanelText = [](int, const QString&) {};
        H.ShowPreloader = [this](int TimeoutMs, int, std::function<void()> OnTimeout) {
            Trace << QStringLiteral("Preloader %1").arg(TimeoutMs);
            PreloaderTimeout = std::move(OnTimeout);
        };
        H.HidePreloader = [this] { Trace << QStringLiteral("HidePreloader"); };
        H.IsSearchPlaceholderShown = [](const QLineEdit*) { return false; };
        H.ShowSearchPlaceholder = [](QLineEdit*) {};
        H.ClearSearchPlaceholder = [](QLineEdit*) {};
        H.SelectedOptionID = [] { return -1; };
        return H;
    }

    // The period lists open now.
    static QList<TPeriodListForm*> PeriodLists() {
        QList<TPeriodListForm*> Forms;
        for (QWidget* W : QApplication::topLevelWidgets())
            if (auto* F = qobject_cast<TPeriodListForm*>(W); F && F->isVisible())
                Forms << F;
        return Forms;
    }

    TRecordingMainForm Session;
    TWindow Window;
    TShell Shell;
    TPageContext Context;
    TFilterRiskDeskDeals Deals;
    TFilterRiskDeskAccounts Accounts;
    TFilterRiskDeskSymbols Symbols;
    std::array<std::int32_t, 3> GroupByOrder{0, 1, 2};
    std::uint16_t AdditionalParameters36 = 7;
    int Chosen = -1;
    QStringList Trace;
    std::function<void()> PreloaderTimeout;
    TRiskDeskPage Page;
    QMenu* DealsPopup = nullptr;
    QAction *Export = nullptr, *AutoSize = nullptr;
};

} // namespace

TEST_F(RiskDeskPageAloneTest, TheDealsWaitEndsOnItsAnswerWhateverItSaysOrOnTheTimeOut) {
    const QString Main = WindowClass::TMainForm;
    const struct {
        const char* How;
        bool Answered;
        TRequestResult Result;
    } Cases[] = {
        {"success", true, rrSuccess}, {"refusal", true, rrErrorOnServer}, {"silence", false, rrSuccess}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.How);
        Session.Requests.Pushed.clear();
        Trace.clear();
        PreloaderTimeout = nullptr;
        Page.RiskDeskDealsDownloadBtn->click();
        TCallbackedMessage* Request = Session.Requests.Find(1120);
        ASSERT_TRUE(Request);
        // Waiting: one request, the button greyed, the window locked and the preloader bounded.
        EXPECT_EQ(Session.Requests.Pushed.size(), 1u);
        EXPECT_FALSE(Page.RiskDeskDealsDownloadBtn->isEnabled());
        EXPECT_TRUE(Session.Locked.contains(Main));
        EXPECT_EQ(Trace, QStringList{QStringLiteral("Preloader 60000")});
        ASSERT_TRUE(PreloaderTimeout);
        if (C.Answered)
            Request->OnAnswer()(Request->Request(), nullptr, C.Result);
        else
            PreloaderTimeout();
        EXPECT_TRUE(Page.RiskDeskDealsDownloadBtn->isEnabled());
        EXPECT_FALSE(Session.Locked.contains(Main));
        EXPECT_TRUE(Trace.contains(QStringLiteral("HidePreloader")));
    }
    // Without a link nothing is sent and nothing waits.
    Session.HasServer = false;
    Session.Requests.Pushed.clear();
    Trace.clear();
    Page.RiskDeskDealsDownloadBtn->click();
    EXPECT_TRUE(Session.Requests.Pushed.empty());
    EXPECT_TRUE(Page.RiskDeskDealsDownloadBtn->isEnabled());
    EXPECT_TRUE(Trace.isEmpty());
}

TEST_F(RiskDeskPageAloneTest, ChooseOpensThePeriodListOfThePageInViewAndSavingFillsItsRecord) {
    const QStringList Chosen2{QStringLiteral("60"), QStringLiteral("300")};
    const struct {
        int Chosen;
        QStringList* Record;
        QLineEdit* Edit;
        QLineEdit* Other;
    } Cases[] = {
        {TRiskDeskPage::spDeals, &Deals.Period, Page.RiskDeskDealsPeriodEditBtn,
         Page.RiskDeskSymbolsOptionPeriodEditBtn},
        {TRiskDeskPage::spSymbols, &Symbols.SavedPeriod, Page.RiskDeskSymbolsOptionPeriodEditBtn,
         Page.RiskDeskDealsPeriodEditBtn},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Chosen);
        Chosen = C.Chosen;
        Deals.Period.clear();
        Symbols.SavedPeriod.clear();
        Page.RiskDeskDealsPeriodEditBtn->setText(cAllGroup);
        Page.RiskDeskSymbolsOptionPeriodEditBtn->setText(cAllGroup);
        Page.SelectPeriodClick();
        const QList<TPeriodListForm*> Forms = PeriodLists();
        ASSERT_EQ(Forms.size(), 1);
        ASSERT_TRUE(Forms[0]->OnSave);
        Forms[0]->OnSave(cSeveral, Chosen2);
        EXPECT_EQ(*C.Record, Chosen2);
        EXPECT_EQ(C.Edit->text(), cSeveral);
        EXPECT_EQ(C.Other->text(), cAllGroup);
        delete Forms[0];
    }
    // The accounts page has no option period: no list opens.
    Chosen = TRiskDeskPage::spAccounts;
    Page.SelectPeriodClick();
    EXPECT_TRUE(PeriodLists().isEmpty());
}

TEST_F(RiskDeskPageAloneTest, TheDealsPopupsAdditionalParametersStandBeforeAutoArrangeAndChangeTheRecord) {
    auto Params = [this]() -> QMenu* {
        for (QAction* A : DealsPopup->actions())
            if (A->menu() && A->text() == cWCTTradePositionsAdditionalParameters)
                return A->menu();
        return nullptr;
    };
    for (int Opening = 0; Opening < 2; ++Opening) {
        DealsPopup->popup(QPoint(0, 0));
        DealsPopup->hide();
        // Once, after the shell's export item and before its "Auto arrange".
        const QList<QAction*> Items = DealsPopup->actions();
        ASSERT_EQ(Items.size(), 3) << Opening;
        EXPECT_EQ(Items[0], Export);
        ASSERT_TRUE(Params());
        EXPECT_EQ(Items[1], Params()->menuAction());
        EXPECT_EQ(Items[2], AutoSize);
    }
    // Unticking the first parameter takes its bit out of the record and redraws the deals.
    QMenu* Menu = Params();
    Menu->popup(QPoint(0, 0));
    Menu->hide();
    ASSERT_FALSE(Menu->actions().isEmpty());
    EXPECT_TRUE(Menu->actions().first()->isChecked());
    Menu->actions().first()->trigger();
    EXPECT_EQ(AdditionalParameters36, 6);
    EXPECT_EQ(Trace, QStringList{QStringLiteral("Refresh 121")});
    Window.Widget.show();
    Chosen = TRiskDeskPage::spDeals;
    SavePicture(&Window.Widget, QStringLiteral("riskdesk-page-alone"));
}

// The accounts period through the window system, as a manager works it: a choice made with the keys
// in the open list is taken ("Choose" asks for the range), and a list opened and closed with Esc,
// or a "Choose" cancelled, chooses nothing: the item shown before stays, a chosen range as its
// range, and the filter keeps its dates.
TEST_F(RiskDeskPageAloneTest, TheAccountsPeriodKeepsItsItemWhenTheListClosesWithoutAChoice) {
    Chosen = TRiskDeskPage::spAccounts;
    Page.RiskDeskDealsDataCmbx->parentWidget()->hide();
    TFilterComboBox* Combo = Page.RiskDeskAccountsPeriodComboBox;
    Combo->parentWidget()->show();
    Window.Widget.show();
    QApplication::setActiveWindow(&Window.Widget);
    ASSERT_TRUE(PumpUntil([&] { return Combo->isVisible(); }));
    const TDateFilter& Filter = Page.FilterRiskDeskAccounts.SavedDateFilter;
    auto Press = [Combo](Qt::Key Key) { KeyThroughWindow(Combo->view(), Key); };
    // The list opened with a click on the box, its item Index chosen with the keys; "Choose"
    // answered in the range dialog by its OK or Cancel.
    auto ChooseItem = [&](int Index, bool Ok) {
        ClickThroughWindow(Combo);
        ASSERT_TRUE(PumpUntil([&] { return Combo->view()->isVisible(); }));
        Press(Qt::Key_Home);
        for (int I = 0; I < Index; ++I)
            Press(Qt::Key_Down);
        if (Index != cMonthChoose) {
            Press(Qt::Key_Return);
            return;
        }
        ASSERT_TRUE(OnModal(
            "TPeriodDateForm", [&] { Press(Qt::Key_Return); },
            [Ok](QWidget* W) {
                auto* Form = static_cast<TPeriodDateForm*>(W);
                ClickThroughWindow(Ok ? Form->OKBtn : Form->CancelBtn);
            }));
    };
    struct TCase {
        const char* Name;
        int Before;  // the item chosen first (a range through the dialog's OK)
        Qt::Key Key; // in the list opened again; Key_unknown: "Choose" cancelled
        int After;
    };
    const TCase Cases[] = {
        {"a month, then the next one", 1, Qt::Key_Down, 2},
        {"Esc after All", 0, Qt::Key_Escape, 0},
        {"Esc after a month", 2, Qt::Key_Escape, 2},
        {"Esc after a chosen range", cMonthChoose, Qt::Key_Escape, cMonthChoose},
        {"a range, then Choose cancelled", cMonthChoose, Qt::Key_unknown, cMonthChoose},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        ChooseItem(C.Before, true);
        Pump();
        ASSERT_EQ(Combo->currentIndex(), C.Before);
        ASSERT_EQ(Filter.DateComboIndex, C.Before);
        const QString Shown = Combo->currentText();
        const TDateFilter Held = Filter;
        if (C.Before == cMonthChoose) {
            ASSERT_EQ(Shown, TRiskDeskPage::AccountsRangeText(Held));
        }
        QSignalSpy Activated(Combo, &QComboBox::activated);
        if (C.Key == Qt::Key_unknown) {
            ChooseItem(cMonthChoose, false);
        } else {
            ClickThroughWindow(Combo);
            ASSERT_TRUE(PumpUntil([&] { return Combo->view()->isVisible(); }));
            // The list was refilled as it opened: a range is "Choose" again there.
            EXPECT_EQ(Combo->itemText(cMonthChoose), cPDTEnter);
            if (C.Key == Qt::Key_Down) {
                Press(Qt::Key_Down);
                Press(Qt::Key_Return);
            } else {
                Press(C.Key);
            }
        }
        ASSERT_TRUE(PumpUntil([&] { return !Combo->view()->isVisible(); }));
        EXPECT_EQ(Combo->currentIndex(), C.After);
        EXPECT_EQ(Filter.DateComboIndex, C.After);
        if (C.After == C.Before) {
            EXPECT_EQ(Combo->currentText(), Shown);
            EXPECT_EQ(Filter.StartDate, Held.StartDate);
            EXPECT_EQ(Filter.EndDate, Held.EndDate);
        }
        EXPECT_EQ(Activated.count(), C.Key == Qt::Key_Escape ? 0 : 1);
        if (C.After == cMonthChoose && C.Key == Qt::Key_Escape)
            SavePicture(&Window.Widget, QStringLiteral("riskdesk-accounts-range-after-escape"));
    }
}
