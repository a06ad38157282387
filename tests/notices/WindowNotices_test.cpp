// On the manager's 1280 x 800 screen, a notice told while a trading window is open (through the
// main window's notices, as the windows' waits and outcomes tell theirs) covers none of the window's
// buttons, fields and captions and stays whole on the screen; a press at the middle of what it would
// have covered where notices used to open (centred on the main window) reaches that control through
// the window system, and so does a press on the button the manager pressed last.
//
// One table of (window, notice, what has the focus): with a button in focus the notice is the
// window's, with a field in focus it is the field's. The notice covers none of the main window's
// fields either (its keyword, its filters' lists, its page bar), under either paging.

#include "waits/WaitsSession_fixture.h"
#include "NoticeChecks.h"

#include "TestPaths.h"
#include "WindowClicks.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "admin/DepositOperations.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCalendarPicker/DateFieldHold.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMHint/FieldReason.h"
#include "components/KELMHint/KELMHint.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/windows/SystemMessage.h"
#include "main/pages/PositionsPane.h"
#include "main/parts/MainControls.h"
#include "main/parts/MainMenus.h"
#include "model/Structure.h"
#include "platform/widgets/WindowPlacement.h"
#include "trading/rules/NewOrderChecks.h"
#include "trading/windows/ChangePendingOrder.h"
#include "trading/windows/ChangePosition.h"
#include "trading/windows/ClosePosition.h"
#include "trading/windows/NewOrder.h"
#include "trading/windows/NewPendingOrder.h"
#include "trading/windows/clBuyOption.h"
#include "windows/RequestWait.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <QLabel>
#include <QDir>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <functional>

namespace {

class WindowNoticesTest : public WaitsSessionTest {
protected:
    // The screen as the manager sees it: the main window, the windows over it, the notices on top.
    void SaveScreen(const QString& Name) {
        QImage Image(1280, 800, QImage::Format_RGB32);
        Image.fill(Qt::white);
        QPainter Paint(&Image);
        Paint.drawPixmap(Main->geometry().topLeft(), Main->grab());
        for (const bool OnTop : {false, true})
            for (QWidget* W : QApplication::topLevelWidgets())
                if (W != Main.get() && W->isVisible() &&
                    (W->windowFlags().testFlag(Qt::WindowStaysOnTopHint) || W->windowType() == Qt::ToolTip) ==
                        OnTop)
                    Paint.drawPixmap(W->geometry().topLeft(), W->grab());
        Paint.end();
        const QString Folder = TestPaths::Artifacts() + QStringLiteral("/notices");
        QDir().mkpath(Folder);
        ASSERT_TRUE(Image.save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png")));
    }
};

using T = WindowNoticesTest;

struct TNoticeRow {
    const char* Name;
    // Shows the window ready to send (none when it did not come).
    std::function<QWidget*(T&)> Open;
    // What the manager pressed or typed in last: it has the focus as the notice comes.
    std::function<QWidget*(QWidget*)> Focus;
    std::function<QString()> Text;
    int Ms;
};

QString InProgress() {
    return cSMTQueryProcessing;
}
QString NotHeldAfterReconnect() {
    return NewOrderChecks::FormatS(cRWNotHeldAfterReconnect, {cRWAskedOption});
}

QWidget* OpenBuyOption(T& F) {
    TradeAroundTheClock();
    F.Pane().BuyOptionItem->trigger();
    TBuyOptionFrm* W = BuyOptionFrm;
    return W && F.WaitEnabled(W->HighBtn) ? W : nullptr;
}

QWidget* OpenChangePosition(T& F) {
    F.Pane().Openers.ChangePositionOrOrder(F.AccountID, F.FirstPosition(QStringLiteral("EURUSD")), false);
    TNewChangePositionForm* W = NewChangePositionForm;
    return W && W->isVisible() ? W : nullptr;
}

QWidget* OpenChangePendingOrder(T& F) {
    F.Pane().Openers.ChangePositionOrOrder(F.AccountID, F.FirstOrder(QStringLiteral("EURUSD")), true);
    TChangePendingOrderForm* W = ChangePendingOrderForm;
    return W && W->isVisible() ? W : nullptr;
}

QWidget* OpenNewOrder(T& F) {
    F.Main->Controls->ActionByName(QStringLiteral("ANewMarketOrder"))->trigger();
    TNewOrderForm* W = NewOrder::Instance();
    if (!W)
        return nullptr;
    W->VolumeOrder->SetText(QStringLiteral("0.10"));
    return F.WaitEnabled(W->OpenOrderBtn) ? W : nullptr;
}

QWidget* OpenNewPendingOrder(T& F) {
    F.Main->Menus->ANewPendingOrder->trigger();
    TNewPendingOrderForm* W = NewPendingOrderForm;
    return W && W->isVisible() ? W : nullptr;
}

// The account's money window, a withdrawal typed: its deferred refusal comes as a notice.
QWidget* OpenDepositOperations(T& F) {
    F.Main->Menus->AInoutDeposit->trigger();
    TDepositOperationsForm* W = DepositOperationsForm;
    if (!W || !W->isVisible())
        return nullptr;
    W->SumEdt->SetText(QStringLiteral("100"));
    return F.WaitEnabled(W->OutputBtn) ? W : nullptr;
}

QString NotEnoughMoney() {
    return cOS_ErrorDeposit;
}

QWidget* OpenClosePosition(T& F) {
    F.Pane().Openers.CloseOrder(F.AccountID, F.FirstPosition(QStringLiteral("GBPUSD")), false);
    TClosePositionFrm* W = ClosePositionFrm;
    return W && W->isVisible() ? W : nullptr;
}

template <typename Form, typename Member>
std::function<QWidget*(QWidget*)> FocusOn(Member Form::*Control) {
    return [Control](QWidget* W) -> QWidget* { return static_cast<Form*>(W)->*Control; };
}

const TNoticeRow Rows[] = {
    {"buy-option-high-not-held-after-reconnecting", OpenBuyOption, FocusOn(&TBuyOptionFrm::HighBtn),
     NotHeldAfterReconnect, TradeWaitNoticeMs(true)},
    {"buy-option-low-already-in-progress", OpenBuyOption, FocusOn(&TBuyOptionFrm::LowBtn), InProgress, 5000},
    {"buy-option-sum-already-in-progress", OpenBuyOption, FocusOn(&TBuyOptionFrm::SumCmb), InProgress, 5000},
    {"change-position-already-in-progress", OpenChangePosition,
     FocusOn(&TNewChangePositionForm::ChangePositionBtn), InProgress, 5000},
    {"change-pending-order-already-in-progress", OpenChangePendingOrder,
     FocusOn(&TChangePendingOrderForm::ChangeOrderBtn), InProgress, 5000},
    {"new-order-already-in-progress", OpenNewOrder, FocusOn(&TNewOrderForm::OpenOrderBtn), InProgress, 5000},
    {"new-pending-order-already-in-progress", OpenNewPendingOrder, FocusOn(&TNewPendingOrderForm::SetButton),
     InProgress, 5000},
    {"close-position-already-in-progress", OpenClosePosition, FocusOn(&TClosePositionFrm::ClosePositionBtn),
     InProgress, 5000},
    {"withdrawal-not-enough-money", OpenDepositOperations, FocusOn(&TDepositOperationsForm::OutputBtn),
     NotEnoughMoney, 1000},
};

// The main window's fields as the manager sees them: what he types or chooses in, its grids aside.
QList<TWindowPart> MainWindowFields(QWidget* Main) {
    QList<TWindowPart> Fields;
    for (const TWindowPart& Part : WindowParts(Main))
        if (!qobject_cast<QLabel*>(Part.Widget) && !qobject_cast<QAbstractButton*>(Part.Widget) &&
            !Part.Widget->inherits("TKELMButton") && !Part.Widget->inherits("TAdvCustomGlowButton"))
            Fields << Part;
    return Fields;
}

TSystemMessageForm* ShownNotice(const QString& Text) {
    for (QWidget* W : QApplication::topLevelWidgets())
        if (auto* Notice = qobject_cast<TSystemMessageForm*>(W);
            Notice && Notice->isVisible() && Notice->Label1()->text() == Text)
            return Notice;
    return nullptr;
}

bool NoNoticeShown() {
    for (QWidget* W : QApplication::topLevelWidgets())
        if (qobject_cast<TSystemMessageForm*>(W) && W->isVisible())
            return false;
    return true;
}

} // namespace

TEST_P(WindowNoticesTest, ANoticeCoversNothingOfItsWindowAndEveryPressReachesItsControl) {
    ASSERT_TRUE(Session());
    const QRect Screen(0, 0, 1280, 800);
    ASSERT_EQ(Main->screen()->availableGeometry(), Screen) << "the manager's screen";
    for (const TNoticeRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        QPointer<QWidget> W = Row.Open(*this);
        ASSERT_TRUE(W) << "the window did not open";
        QApplication::setActiveWindow(W);
        QWidget* Focus = Row.Focus(W);
        Focus->setFocus(Qt::MouseFocusReason);
        Pump(50);
        const QString Text = Row.Text();
        Main->Session().ShowNotice(Text, Row.Ms, false);
        ASSERT_TRUE(PumpUntil([&] { return ShownNotice(Text) != nullptr; }));
        Pump(50); // a field's notice moves to its field once the call has returned
        QPointer<TSystemMessageForm> Notice = ShownNotice(Text);
        ASSERT_TRUE(Notice);
        const QRect Frame = Notice->frameGeometry();
        EXPECT_TRUE(Screen.contains(Frame)) << Frame.x() << "," << Frame.y() << " " << Frame.width() << "x"
                                            << Frame.height();
        const QList<TWindowPart> Parts = WindowParts(W);
        ASSERT_FALSE(Parts.isEmpty());
        for (const TWindowPart& Part : Parts)
            EXPECT_FALSE(Frame.intersects(Part.Area)) << "covers " << Part.Name.toStdString();
        const QList<TWindowPart> MainFields = MainWindowFields(Main.get());
        ASSERT_FALSE(MainFields.isEmpty());
        for (const TWindowPart& Part : MainFields)
            EXPECT_FALSE(Frame.intersects(Part.Area)) << "covers the main window's " << Part.Name.toStdString();
        SaveScreen(QString::fromLatin1(Row.Name));

        // Where the notice used to open: centred on the main window. What it covered there is the
        // manager's to press.
        const QRect Centred(PlacedFrameAt(Main->frameGeometry(), Frame.size(), AvailableArea(Main.get())),
                            Frame.size());
        QList<QWidget*> Pressed{Focus};
        for (const TWindowPart& Part : Parts)
            if (Part.Area.intersects(Centred) && !Pressed.contains(Part.Widget))
                Pressed << Part.Widget;
        for (QWidget* Control : Pressed)
            EXPECT_TRUE(PressAtMiddleReaches(Control))
                << "a press on " << Control->metaObject()->className() << " " << Control->objectName().toStdString()
                << " lands elsewhere";
        ASSERT_TRUE(Notice) << "a press on the window closed the notice";

        // The next row starts with no window and no notice.
        W->close();
        Clock->Advance(TSystemMessageForm::cLongestNoticeMs + Row.Ms);
        EXPECT_TRUE(PumpUntil(NoNoticeShown));
        EXPECT_TRUE(PumpUntil([&] { return !W || !W->isVisible(); }));
    }
}

// The position change window on the manager's screen: a time after the server's on its day and a
// day after the server's, typed, are told in a balloon from the moment they are typed, before the
// field is left; the balloon stands whole on the screen, its text within it, clear of its field.
TEST_P(WindowNoticesTest, TheChangeWindowsDateAndTimeBalloonsStandWholeOnTheScreen) {
    ASSERT_TRUE(Session());
    const QRect Screen(0, 0, 1280, 800);
    ASSERT_EQ(Main->screen()->availableGeometry(), Screen) << "the manager's screen";
    QPointer<QWidget> Opened = OpenChangePosition(*this);
    ASSERT_TRUE(Opened) << "the window did not open";
    auto* W = static_cast<TNewChangePositionForm*>(Opened.data());
    QApplication::setActiveWindow(W);
    // The window's server clock: the time of the latest quote or server message.
    const double Clock = Main->Session().ServerTime;
    const QDateTime Server(DateTimeUnit::DateOfDateTime(Clock),
                           QTime::fromMSecsSinceStartOfDay(int(DateTimeUnit::MSecsOfDay(Clock) % 86400000)));
    ASSERT_TRUE(Server.isValid());
    if (Server.time() > QTime(23, 58))
        GTEST_SKIP() << "no later time left on the server's day";
    const auto Typed = [&](QDateTimeEdit* Field, const QString& Text, const QString& Reason, const char* Shot) {
        SCOPED_TRACE(Text.toStdString());
        Field->setFocus();
        KeyThroughWindow(Field, Qt::Key_A, Qt::ControlModifier);
        TypeThroughWindow(Field, Text);
        ASSERT_TRUE(Field->hasFocus()) << "still typing";
        EXPECT_FALSE(W->ChangePositionBtn->isEnabled());
        ASSERT_TRUE(PumpUntil([&] { return ShownReason(W, Reason) != nullptr; })) << "no balloon";
        const TKELMHint* Balloon = ShownReason(W, Reason);
        const QRect Frame = Balloon->frameGeometry();
        EXPECT_TRUE(Screen.contains(Frame)) << Frame.x() << "," << Frame.y() << " " << Frame.width() << "x"
                                            << Frame.height();
        EXPECT_FALSE(Frame.intersects(QRect(Field->mapToGlobal(QPoint(0, 0)), Field->size())));
        // The whole text within the balloon, as its label lays it out.
        const QLabel* Label = Balloon->Label();
        EXPECT_EQ(Label->text(), Reason);
        EXPECT_GE(Label->height(), Label->heightForWidth(Label->width())) << "the text is cut";
        EXPECT_GE(Balloon->Container()->geometry().bottom(), Label->geometry().bottom());
        EXPECT_GE(Label->width(), Label->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")))
            << "too narrow for its words";
        const QRect Shown(Label->mapToGlobal(QPoint(0, 0)), Label->size());
        EXPECT_TRUE(Frame.contains(Shown)) << "the text runs out of the balloon";
        SaveScreen(QString::fromLatin1(Shot));
    };
    W->OpenDatePicker->setDate(Server.date());
    const QTime Later = Server.time().addSecs(60);
    Typed(W->OpenTimeSpinEdit, QLocale().toString(Later, W->OpenTimeSpinEdit->displayFormat()),
          TDateFieldHold::TimeAvailableUpTo(W->OpenTimeSpinEdit, Server.time()), "change-position-later-time");
    KeyThroughWindow(W->OpenTimeSpinEdit, Qt::Key_Escape);
    W->OpenTimeSpinEdit->setTime(QTime(0, 0));
    const QString Day = QLocale().toString(Server.date(), W->OpenDatePicker->displayFormat());
    Typed(W->OpenDatePicker, QLocale().toString(Server.date().addDays(1), W->OpenDatePicker->displayFormat()),
          QString(cMCPAvailableDates).replace(QStringLiteral("%s"), Day), "change-position-later-day");
    KeyThroughWindow(W->OpenDatePicker, Qt::Key_Escape);
    W->close();
}

INSTANTIATE_TEST_SUITE_P(Paging, WindowNoticesTest, ::testing::Values(true, false),
                         [](const auto& Info) { return std::string(Info.param ? "LocalPaging" : "ServerPaging"); });
