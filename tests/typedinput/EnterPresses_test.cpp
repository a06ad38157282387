// Enter presses the main button of every window that has one, from every kind of field, straight
// after the typing and before the field was left: a line, a number, a volume picked or typed, a date
// typed in the locale's short form and a time. The request the demo peer logs is checked: sent once,
// carrying what was typed where a row says where; or, for a text the window refuses, nothing is sent
// and the refusal is shown. The program runs once per locale the desktop may start it with.

#include "TestPaths.h"
#include "WindowClicks.h"
#include "typedinput/TypedInput_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "admin/ChangeOperation.h"
#include "admin/HolidayOperations.h"
#include "admin/ModifyDeposit.h"
#include "admin/ModifyOptionDeal.h"
#include "admin/NewGroup.h"
#include "admin/UpdateArchive.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCalendarPicker/DateFieldHold.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMMemoEdit/KELMMemoEdit.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/windows/SystemMessage.h"
#include "main/MainForm.h"
#include "main/pages/PositionsPane.h"
#include "main/pages/TradeActions.h"
#include "main/parts/MainControls.h"
#include "main/parts/MainMenus.h"
#include "model/Structure.h"
#include "trading/windows/ChangePendingOrder.h"
#include "trading/windows/ChangePosition.h"
#include "trading/windows/ClosePosition.h"
#include "trading/windows/NewOrder.h"
#include "trading/windows/NewPendingOrder.h"
#include "trading/windows/RecoverPositions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Runs one table of windows through a single routine. Windows() builds a TEnterWindow row per
// window, with callbacks that open it, prepare it and find its button and fields; RunWindow logs
// in, picks a row by name and hands each of its fields to WithWindow, whose body is TypeAndEnter.
// That step judges the outcome by two growing logs, the sent requests of the row's code and the
// trace, so it notes their sizes before it types. The last test takes the closed-trade row but
// drives the window by hand. The fixture is declared ahead because the row callbacks take a
// reference to it.
class EnterPressesTest;

// An unchecked cast: nothing verifies that W really is a TWindow, so a row must name the class of
// the window its own Open shows. A wrong class here is undefined behaviour, not a null result.
template <class TWindow> TWindow* As(QWidget* W) {
    return static_cast<TWindow*>(W);
}

// The day every date row types, and how a manager of the start locale writes it in short.
const QDate cDay(2026, 11, 5);
// Formats with the default QLocale at the moment of the call, so the text follows the locale of
// the run: 11/5/26 for US English, the day first for British English. Day 5 and month 11 can both
// pass for a month, so a field that swaps them yields 2026-05-11, a valid date which the check of
// the request then catches.
QString ShortDay(bool WithTime) {
    return QLocale().toString(cDay, QLocale::ShortFormat) + (WithTime ? QStringLiteral(" 10:00") : QString());
}
// Gives fixed decimals with the locale's own decimal sign: Number(0.1, 2) is 0.10 in English and
// 0,10 in German, as a manager there would type it.
QString Number(double Value, int Decimals) {
    return QLocale().toString(Value, 'f', Decimals);
}

// One field of a window: what is typed into it and, where checked, the value of the logged request
// at At that must start with Wire.
struct TEnterField {
    // Rows fill this struct by position, so the order of the members matters: a refused row has to
    // write -1 and {} for At and Wire to reach Refused.
    const char* Name;
    // Finds the field in the window it is given, because the window is opened again for each field
    // and no widget pointer can be kept in the table.
    std::function<QWidget*(QWidget*)> Field;
    // Called just before the typing with the live window, so a row may type back what the field
    // already shows or work out a value from it.
    std::function<QString(QWidget*)> Typed;
    // Minus one leaves the content of the request unchecked; only the number of requests sent then
    // counts.
    int At = -1;
    // Called only when At is zero or more. A row that sets At must supply it, since calling an
    // empty std::function throws.
    std::function<QString()> Wire = {};
    // The window refuses what is typed: nothing is sent, the refusal is shown.
    bool Refused = false;
};

// A window with a main button: how it opens and is made ready to send, its button and request.
struct TEnterWindow {
    // The key RunWindow searches by, also printed in the failure trace, so it must be unique: the
    // first match wins.
    const char* Name;
    // Selects this window's requests in the log; requests with other codes do not affect the
    // counts.
    int Code;
    // Windows with a loop of their own are driven from within it.
    const char* OwnLoop = nullptr;
    // Returns the opened window, or null for a row with OwnLoop, where the window is reached while
    // the opening call is still running.
    std::function<QWidget*(EnterPressesTest&)> Open;
    // Brings the window to a state where its button is enabled; TypeAndEnter waits for that and
    // fails the field if it does not come.
    std::function<void(EnterPressesTest&, QWidget*)> Ready;
    std::function<QWidget*(QWidget*)> Button;
    std::function<bool()> Shown;
    std::vector<TEnterField> Fields;
};

// The callback keeps a reference to the slot, not a copy of its present value, so it sees a window
// opened long after the table was built. Pass only a slot that outlives the table, such as the
// windows' global pointers; a local or temporary would dangle. A QPointer turns null when its
// window is deleted, which the first test covers.
template <class TWindow> std::function<bool()> ShownOf(const QPointer<TWindow>& Slot) {
    return [&Slot] { return Slot && Slot->isVisible(); };
}

// The fixture's inherited helpers are made public here, because the table's callbacks work on it
// from outside through an EnterPressesTest reference.
class EnterPressesTest : public TypedInputTest {
public:
    using PositionsPaneTest::AccountID;
    using PositionsPaneTest::LoadedDeposit;
    using PositionsPaneTest::Main;
    using PositionsPaneTest::Pane;
    using PositionsPaneTest::PumpUntil;
    using TypedInputTest::Open;
    using TypedInputTest::PositionID;

    // The rows' relative dates count from the server's clock and not the machine's, so "two days
    // ago" means the same to the window and to the test.
    QDate ServerDay() const { return DateTimeUnit::DateOfDateTime(Main->Session().ServerTime); }
    // Waits for the account's pending orders to arrive and returns the ID of the first one in the
    // symbol, in list order. Gives -1 if none turns up before the wait ends.
    int FirstOrder(const QString& Symbol) {
        int ID = -1;
        PumpUntil([&] {
            // The trader is looked up afresh at each poll, as it may not be loaded yet; a null one
            // just means another round. The loop stops at the first match because ID is then no
            // longer negative.
            const Structure::TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
            for (int I = 0; T && I < T->PendingOrders->Count() && ID < 0; ++I)
                if (T->PendingOrders->Pattern(I)->SymbolName() == Symbol)
                    ID = T->PendingOrders->Pattern(I)->ID();
            return ID >= 0;
        });
        return ID;
    }

protected:
    static std::vector<TEnterWindow> Windows();

    // Hides the base version and passes the fixture as its own type, which the row callbacks need.
    // A false result is what RunWindow reports as a window that did not open.
    bool WithWindow(const TEnterWindow& Win, const std::function<void(QWidget*)>& Body) {
        return TypedInputTest::WithWindow(*this, Win, Body);
    }
    // The notices told since trace line From.
    QStringList Told(qsizetype From) const {
        QStringList Notices;
        // Starts at the trace size noted before the action, so notices from earlier fields or from
        // making the window ready do not count. The prefix cut off below is eight characters long,
        // its trailing space included.
        for (qsizetype I = From; I < Trace.size(); ++I)
            if (Trace[I].startsWith(QStringLiteral("Notice: ")))
                Notices << Trace[I].mid(8);
        return Notices;
    }

    // One field of the window typed into, then Enter at once through the window system.
    void TypeAndEnter(const TEnterWindow& Win, const TEnterField& F, QWidget* W) {
        // An ASSERT that fails in this method leaves only this method: the loop in RunWindow still
        // goes on to the window's next field.
        QWidget* Field = F.Field(W);
        QWidget* Button = Win.Button(W);
        // Read before the typing, since a row may derive the text from what the field holds now.
        const QString Text = F.Typed(W);
        SCOPED_TRACE(std::string(Win.Name) + " " + F.Name + " <- " + Text.toStdString());
        // Without this wait a button still disabled would look like an Enter that did nothing;
        // here it fails with its own message and the window's hints.
        ASSERT_TRUE(PumpUntil([&] { return Button->isEnabled(); })) << "not ready to send: " << Hints(W);
        // The log also holds what earlier fields of the same window sent, so the checks compare
        // with this count and not with zero or one.
        const int Before = int(Sent(Win.Code).size());
        const qsizetype From = Trace.size();
        TypeOver(Field, Text);
        // A successful Enter may close and delete the window. The guarded pointer turns null then,
        // so the checks below can ask about the window without touching a dead one.
        const QPointer<QWidget> Window = W;
        KeyThroughWindow(Field, Qt::Key_Return);
        if (F.Refused) {
            // That nothing is sent cannot be waited for as an event, so events are run for a fixed
            // while before the count is compared.
            Pump(300);
            EXPECT_EQ(Sent(Win.Code).size(), Before) << "sent what the window refuses";
            EXPECT_TRUE(Window && Window->isVisible()) << "the window went";
            // Either form of refusal will do: a notice told since the Enter, or a reason shown on
            // the field itself.
            EXPECT_TRUE(!Told(From).isEmpty() || !SaidOn(Field).isEmpty()) << "refused without a word";
            return;
        }
        // Accepts more than one request on purpose: a double send must pass this wait and be
        // reported by the exact comparison after the pause, with the message that fits it.
        ASSERT_TRUE(PumpUntil([&] { return Sent(Win.Code).size() >= Before + 1; }))
            << "Enter sent nothing: " << (Window ? Hints(Window) : std::string()) << " "
            << Told(From).join(QStringLiteral("; ")).toStdString();
        // A second request would come at once after the first.
        Pump(200);
        EXPECT_EQ(Sent(Win.Code).size(), Before + 1) << "sent more than once";
        if (F.At >= 0) {
            // Only the start is compared, because the value may carry more than the row cares
            // about: 2026-11-05 also matches that day followed by a time, whatever the time is.
            const QString Wire = Sent(Win.Code).last().value(F.At);
            EXPECT_TRUE(Wire.startsWith(F.Wire()))
                << Wire.toStdString() << ", meant " << F.Wire().toStdString();
        }
    }

    // Logs in once for the whole row, then opens the window anew for each field, so no field
    // starts from what the one before it left typed.
    void RunWindow(const char* Name) {
        ASSERT_TRUE(LogIn());
        const std::vector<TEnterWindow> List = Windows();
        // The names are C strings; wrapping them compares their text, where a plain == would
        // compare pointers.
        const auto Win = std::find_if(List.begin(), List.end(), [Name](const TEnterWindow& W) {
            return QLatin1String(W.Name) == QLatin1String(Name);
        });
        // Checked before Win is dereferenced, so a misspelt name fails with that name.
        ASSERT_NE(Win, List.end()) << Name;
        // A window that does not open ends the run for this row: its remaining fields are not
        // tried.
        for (const TEnterField& F : Win->Fields)
            ASSERT_TRUE(WithWindow(*Win, [&](QWidget* W) { TypeAndEnter(*Win, F, W); }))
                << Name << " did not open";
    }
};

// What the tests type: a date in the locale's short form, a number in its decimals.
std::function<QString(QWidget*)> TypedDay(bool WithTime = false) {
    // The day is formatted when the callback runs, not when the table is built. WithTime is
    // copied, as the parameter is gone by then.
    return [WithTime](QWidget*) { return ShortDay(WithTime); };
}
// What goes out must not depend on the locale: however the day was typed, the request is expected
// to hold it in ISO form, 2026-11-05.
std::function<QString()> WireDay() {
    return [] { return cDay.toString(Qt::ISODate); };
}

// Builds the table afresh on each call. The callbacks hold copies or references to global slots
// and nothing local to this method, so they stay valid after it returns.
std::vector<TEnterWindow> EnterPressesTest::Windows() {
    using T = EnterPressesTest;
    std::vector<TEnterWindow> List;
    {
        // W refers into the vector and the next emplace_back may move the elements. Each row
        // therefore has a block of its own, which ends before another row is added.
        TEnterWindow& W = List.emplace_back();
        W.Name = "new-order";
        W.Code = 1066;
        W.Open = [](T& F) -> QWidget* {
            F.Main->Controls->ActionByName(QStringLiteral("ANewMarketOrder"))->trigger();
            return NewOrder::Instance();
        };
        // A valid volume that differs from the ones typed later: the button is live before the
        // typing, and 0.20 is a real change from 0.10.
        W.Ready = [](T&, QWidget* X) { As<TNewOrderForm>(X)->VolumeOrder->SetText(Number(0.1, 2)); };
        W.Button = [](QWidget* X) -> QWidget* { return As<TNewOrderForm>(X)->OpenOrderBtn; };
        W.Shown = [] { return NewOrder::Instance() && NewOrder::Instance()->isVisible(); };
        const auto Volume = [](QWidget* X) -> QWidget* { return As<TNewOrderForm>(X)->VolumeOrder; };
        // The second row types zero into the same field and expects a refusal, so it leaves the
        // request unchecked and sets the last member.
        W.Fields = {{"volume", Volume, [](QWidget*) { return Number(0.2, 2); }},
                    {"volume-zero", Volume, [](QWidget*) { return Number(0, 2); }, -1, {}, true}};
    }
    {
        TEnterWindow& W = List.emplace_back();
        W.Name = "change-position";
        W.Code = 1125;
        W.Open = [](T& F) -> QWidget* { return F.Open(); };
        // A change besides the field typed: Modify is live before the typing.
        W.Ready = [](T&, QWidget* X) {
            TKELMSpinEdit* Commission = As<TNewChangePositionForm>(X)->CommissionSpinEdit;
            // Added to the present value and not set outright, so it is a change whatever the
            // position's commission is. The volume row depends on it, as it types back the volume
            // already shown.
            Commission->SetText(QLocale().toString(Commission->FloatValue() + 0.25, 'f', 2));
        };
        W.Button = [](QWidget* X) -> QWidget* { return As<TNewChangePositionForm>(X)->ChangePositionBtn; };
        W.Shown = ShownOf(NewChangePositionForm);
        // The last row types 30 February, a day no calendar has, and must send nothing. The
        // open-date row is the one that checks the request, at value 6.
        W.Fields = {
            {"open-date",
             [](QWidget* X) -> QWidget* { return As<TNewChangePositionForm>(X)->OpenDatePicker; }, TypedDay(),
             6, WireDay()},
            {"open-time",
             [](QWidget* X) -> QWidget* { return As<TNewChangePositionForm>(X)->OpenTimeSpinEdit; },
             [](QWidget*) { return QStringLiteral("09:30:00"); }},
            {"swap", [](QWidget* X) -> QWidget* { return As<TNewChangePositionForm>(X)->SwapSpinEdit; },
             [](QWidget*) { return Number(-1.5, 2); }},
            {"volume", [](QWidget* X) -> QWidget* { return As<TNewChangePositionForm>(X)->VolumeCmbBox; },
             [](QWidget* X) { return As<TNewChangePositionForm>(X)->VolumeCmbBox->Text(); }},
            {"open-date-impossible",
             [](QWidget* X) -> QWidget* { return As<TNewChangePositionForm>(X)->OpenDatePicker; },
             [](QWidget*) { return QStringLiteral("2026-02-30"); },
             -1,
             {},
             true},
        };
    }
    {
        TEnterWindow& W = List.emplace_back();
        W.Name = "change-pending-order";
        W.Code = 2008;
        W.Open = [](T& F) -> QWidget* {
            F.Pane().Openers.ChangePositionOrOrder(F.AccountID, F.FirstOrder(QStringLiteral("EURUSD")), true);
            return ChangePendingOrderForm.data();
        };
        // Points nearer the market than the order stands: a change the rules take, and Change live.
        const auto Nearer = [](QWidget* X, int Points) {
            // Turns points into price by the field's precision: with 5 decimals, 10 points are 10
            // / 100000 = 0.0001, so 1.10000 becomes 1.09990. Subtracting brings the price nearer
            // only for an order that stands above the market.
            TKELMSpinEdit* P = As<TChangePendingOrderForm>(X)->PriceOrder;
            const int Digits = P->Rules().Precision;
            return Number(P->FloatValue() - Points / std::pow(10.0, Digits), Digits);
        };
        // Nearer is captured by copy because it is local to this block. It reads the field each
        // time, so once Ready has moved the price by 10 points, the typed text lies 10 further on,
        // 20 from where the order stood.
        W.Ready = [Nearer](T&, QWidget* X) {
            As<TChangePendingOrderForm>(X)->PriceOrder->SetText(Nearer(X, 10));
        };
        W.Button = [](QWidget* X) -> QWidget* { return As<TChangePendingOrderForm>(X)->ChangeOrderBtn; };
        W.Shown = ShownOf(ChangePendingOrderForm);
        W.Fields = {{"price",
                     [](QWidget* X) -> QWidget* { return As<TChangePendingOrderForm>(X)->PriceOrder; },
                     [Nearer](QWidget* X) { return Nearer(X, 10); }}};
    }
    {
        TEnterWindow& W = List.emplace_back();
        W.Name = "new-pending-order";
        W.Code = 1067;
        W.Open = [](T& F) -> QWidget* {
            F.Main->Menus->ANewPendingOrder->trigger();
            return NewPendingOrderForm.data();
        };
        W.Ready = [](T&, QWidget* X) { As<TNewPendingOrderForm>(X)->TypeTab->setCurrentIndex(3); };
        W.Button = [](QWidget* X) -> QWidget* { return As<TNewPendingOrderForm>(X)->SetButton; };
        W.Shown = ShownOf(NewPendingOrderForm);
        // The price and volume the window proposes, typed again.
        W.Fields = {{"price",
                     [](QWidget* X) -> QWidget* { return As<TNewPendingOrderForm>(X)->OpenPriceSEdt; },
                     [](QWidget* X) { return As<TNewPendingOrderForm>(X)->OpenPriceSEdt->text(); }},
                    {"volume", [](QWidget* X) -> QWidget* { return As<TNewPendingOrderForm>(X)->VolumeCmb; },
                     [](QWidget* X) { return As<TNewPendingOrderForm>(X)->VolumeCmb->currentText(); }}};
    }
    {
        TEnterWindow& W = List.emplace_back();
        W.Name = "close-position";
        W.Code = 1039;
        W.Open = [](T& F) -> QWidget* {
            F.Pane().Openers.CloseOrder(F.AccountID, F.PositionID(), false);
            return ClosePositionFrm.data();
        };
        // A click through the window also emits clicked, which setChecked would not, so the window
        // reacts as it does to a manager.
        W.Ready = [](T&, QWidget* X) { ClickThroughWindow(As<TClosePositionFrm>(X)->PartCloseRb); };
        W.Button = [](QWidget* X) -> QWidget* { return As<TClosePositionFrm>(X)->ClosePositionBtn; };
        W.Shown = ShownOf(ClosePositionFrm);
        W.Fields = {{"volume", [](QWidget* X) -> QWidget* { return As<TClosePositionFrm>(X)->VolumeOrder; },
                     [](QWidget* X) { return As<TClosePositionFrm>(X)->VolumeOrder->currentText(); }}};
    }
    {
        TEnterWindow& W = List.emplace_back();
        W.Name = "recovery";
        W.Code = 1046;
        W.Open = [](T& F) -> QWidget* {
            F.Main->TradeActions->ARecoverAssetsExecute();
            return RecoverPositionsForm.data();
        };
        // Nothing to prepare: the button has to become enabled by itself, or the wait in
        // TypeAndEnter fails.
        W.Ready = [](T&, QWidget*) {};
        W.Button = [](QWidget* X) -> QWidget* { return As<TRecoverPositionsForm>(X)->RecoverBtn; };
        W.Shown = ShownOf(RecoverPositionsForm);
        W.Fields = {{"start",
                     [](QWidget* X) -> QWidget* { return As<TRecoverPositionsForm>(X)->StartDateDtp; },
                     TypedDay(), 0, WireDay()}};
    }
    {
        TEnterWindow& W = List.emplace_back();
        W.Name = "holiday";
        W.Code = 1033;
        W.OwnLoop = "THolidayOperationsFrm";
        W.Open = [](T& F) -> QWidget* {
            // The window lives inside this call, so there is nothing left to return after it;
            // OwnLoop names the class by which it is driven meanwhile.
            ShowHolidayOperations(F.Main.get(), F.Main->Session(), -1);
            return nullptr;
        };
        W.Ready = [](T& F, QWidget* X) {
            auto* H = As<THolidayOperationsFrm>(X);
            H->NameEdit->setText(QStringLiteral("Entered day"));
            // Start and end are set in order, ten days apart and ending on the server's day. The
            // first group is ticked next, which needs at least one group in the tree.
            H->StartDateDtp->setDate(F.ServerDay().addDays(-10));
            H->EndDateDtp->setDate(F.ServerDay());
            H->GroupsCtv->topLevelItem(0)->setCheckState(0, Qt::Checked);
        };
        W.Button = [](QWidget* X) -> QWidget* { return As<THolidayOperationsFrm>(X)->OperationBtn; };
        W.Shown = ShownOf(HolidayOperationsFrm);
        W.Fields = {{"name", [](QWidget* X) -> QWidget* { return As<THolidayOperationsFrm>(X)->NameEdit; },
                     [](QWidget*) { return QStringLiteral("Day of Enter"); }, 0,
                     [] { return QStringLiteral("Day of Enter"); }},
                    {"start",
                     [](QWidget* X) -> QWidget* { return As<THolidayOperationsFrm>(X)->StartDateDtp; },
                     TypedDay(), 1, WireDay()}};
    }
    {
        TEnterWindow& W = List.emplace_back();
        W.Name = "deposit";
        W.Code = 1044;
        W.Open = [](T& F) -> QWidget* {
            const auto [Account, Deposit] = F.LoadedDeposit();
            // Without a loaded deposit there is nothing to edit, so no window is opened and null
            // is returned.
            return Deposit > 0 ? ShowModifyDepositForm(F.Main.get(), F.Main->Session(), Deposit, Account)
                               : nullptr;
        };
        W.Ready = [](T&, QWidget* X) {
            auto* D = As<TModifyDepositForm>(X);
            // Differs from the -17.25 typed later, so the sum row makes a change of its own.
            D->SumEdt->SetText(QStringLiteral("-16"));
            D->CommentMem->setPlainText(QStringLiteral("entered"));
        };
        W.Button = [](QWidget* X) -> QWidget* { return As<TModifyDepositForm>(X)->ModifyBtn; };
        W.Shown = ShownOf(ModifyDepositForm);
        W.Fields = {
            {"sum", [](QWidget* X) -> QWidget* { return As<TModifyDepositForm>(X)->SumEdt; },
             [](QWidget*) { return Number(-17.25, 2); }},
            {"date", [](QWidget* X) -> QWidget* { return As<TModifyDepositForm>(X)->OperationDateDtp; },
             TypedDay(), 4, WireDay()},
            {"time", [](QWidget* X) -> QWidget* { return As<TModifyDepositForm>(X)->OperationTimeDtp; },
             [](QWidget*) { return QStringLiteral("10:30:15"); }}};
    }
    {
        TEnterWindow& W = List.emplace_back();
        W.Name = "closed-trade";
        W.Code = 1118;
        W.Open = [](T& F) -> QWidget* {
            return ShowChangeOperationForm(F.Main.get(), F.Main->Session(),
                                           NewOperationParams(F.AccountID, F.Main->Session().ServerTime));
        };
        W.Ready = [](T& F, QWidget* X) {
            auto* C = As<TChangeOperationForm>(X);
            // findText gives -1 when the symbol is missing, and index -1 would clear the choice;
            // max falls back to the first symbol instead.
            C->SymbolCmb->setCurrentIndex(std::max(0, C->SymbolCmb->findText(QStringLiteral("EURUSD"))));
            C->VolumeEdt->setText(QStringLiteral("0.1"));
            C->MarginEdt->SetFloatValue(100);
            // The open date stays a day before the close date, since the editor refuses the
            // reverse order.
            C->OpenDateDtp->setDate(F.ServerDay().addDays(-2));
            C->ClosingDateDtp->setDate(F.ServerDay().addDays(-1));
        };
        W.Button = [](QWidget* X) -> QWidget* { return As<TChangeOperationForm>(X)->ChangeBtn; };
        W.Shown = ShownOf(ChangeOperationForm);
        W.Fields = {{"volume", [](QWidget* X) -> QWidget* { return As<TChangeOperationForm>(X)->VolumeEdt; },
                     [](QWidget*) { return Number(0.3, 2); }},
                    {"open-date",
                     [](QWidget* X) -> QWidget* { return As<TChangeOperationForm>(X)->OpenDateDtp; },
                     TypedDay(), 3, WireDay()},
                    {"swap", [](QWidget* X) -> QWidget* { return As<TChangeOperationForm>(X)->SwapEdt; },
                     [](QWidget*) { return Number(-2.5, 2); }}};
    }
    {
        TEnterWindow& W = List.emplace_back();
        W.Name = "option-deal";
        W.Code = 1119;
        W.Open = [](T& F) -> QWidget* {
            return ShowModifyOptionDealForm(F.Main.get(), F.Main->Session(), -1, F.AccountID);
        };
        W.Ready = [](T& F, QWidget* X) {
            auto* O = As<TModifyOptionDealFrm>(X);
            // Prices, payout and dates are filled so that the deal can be sent before a field is
            // typed; the payout row then types 160 over this 150.
            O->OpenPriceSEdt->SetFloatValue(1.1);
            O->ClosePriceSEdt->SetFloatValue(1.2);
            O->PayoutEdt->SetFloatValue(150);
            O->OpenDateDtp->setDate(F.ServerDay().addDays(-2));
            O->ClosingDateDtp->setDate(F.ServerDay().addDays(-1));
        };
        W.Button = [](QWidget* X) -> QWidget* { return As<TModifyOptionDealFrm>(X)->ChangeBtn; };
        W.Shown = ShownOf(ModifyOptionDealFrm);
        W.Fields = {{"open-date",
                     [](QWidget* X) -> QWidget* { return As<TModifyOptionDealFrm>(X)->OpenDateDtp; },
                     TypedDay(), 6, WireDay()},
                    {"payout", [](QWidget* X) -> QWidget* { return As<TModifyOptionDealFrm>(X)->PayoutEdt; },
                     [](QWidget*) { return Number(160, 2); }}};
    }
    {
        TEnterWindow& W = List.emplace_back();
        W.Name = "new-group";
        W.Code = 1082;
        W.OwnLoop = "TNewGroupForm";
        W.Open = [](T& F) -> QWidget* {
            ShowNewGroupForm(F.Main.get(), F.Main->Session(), -1);
            return nullptr;
        };
        W.Ready = [](T&, QWidget* X) {
            As<TNewGroupForm>(X)->GroupNameEdt->setText(QStringLiteral("Entered group"));
            As<TNewGroupForm>(X)->GroupDescriptionEdt->SetText(QStringLiteral("made by Enter"));
        };
        W.Button = [](QWidget* X) -> QWidget* { return As<TNewGroupForm>(X)->CreateGroupBtn; };
        W.Shown = ShownOf(NewGroupForm);
        W.Fields = {{"name", [](QWidget* X) -> QWidget* { return As<TNewGroupForm>(X)->GroupNameEdt; },
                     [](QWidget*) { return QStringLiteral("Group of Enter"); }}};
    }
    {
        TEnterWindow& W = List.emplace_back();
        W.Name = "archive";
        W.Code = 1116;
        W.OwnLoop = "TUpdateArchiveFrm";
        W.Open = [](T& F) -> QWidget* {
            // The window gets a getter and a setter for the main form's flag, both reaching it
            // through the fixture, which outlives the call.
            ShowUpdateArchive(F.Main.get(), F.Main->Session(),
                              {[&F] { return F.Main->IsReloadArchiveFromFile; },
                               [&F](bool Value) { F.Main->IsReloadArchiveFromFile = Value; }});
            return nullptr;
        };
        W.Ready = [](T& F, QWidget* X) {
            auto* A = As<TUpdateArchiveFrm>(X);
            A->LoadTypeCmb->setCurrentIndex(1);
            A->ServerEdt->setText(QStringLiteral("10.1.1.1:443"));
            A->EndDateDtp->setDate(F.ServerDay());
            // Symbols may be nested under other items, so the search goes through all levels and
            // takes the exact name only.
            const QList<QTreeWidgetItem*> Found =
                A->SymbolsCtv->findItems(QStringLiteral("EURUSD"), Qt::MatchExactly | Qt::MatchRecursive);
            // Guards Found[0]. A failure leaves only this callback, so the period below stays
            // unticked as well.
            ASSERT_EQ(Found.size(), 1);
            Found[0]->setCheckState(0, Qt::Checked);
            A->PeriodsOcg[TUpdateArchiveFrm::piM1]->setChecked(true);
        };
        W.Button = [](QWidget* X) -> QWidget* { return As<TUpdateArchiveFrm>(X)->UpdateBtn; };
        W.Shown = ShownOf(UpdateArchiveFrm);
        // The start is typed with a time, yet only its date is checked. The server row types a
        // host with its port and expects the value to begin with the host.
        W.Fields = {{"start", [](QWidget* X) -> QWidget* { return As<TUpdateArchiveFrm>(X)->StartDateDtp; },
                     TypedDay(true), 2, WireDay()},
                    {"server", [](QWidget* X) -> QWidget* { return As<TUpdateArchiveFrm>(X)->ServerEdt; },
                     [](QWidget*) { return QStringLiteral("10.2.2.2:443"); }, 0,
                     [] { return QStringLiteral("10.2.2.2"); }}};
    }
    return List;
}

} // namespace

// Each window has a test of its own, with a fresh fixture and login, so a failure in one does not
// stop the others.
TEST_P(EnterPressesTest, NewOrder) {
    RunWindow("new-order");
}
TEST_P(EnterPressesTest, ChangePosition) {
    RunWindow("change-position");
}
TEST_P(EnterPressesTest, ChangePendingOrder) {
    RunWindow("change-pending-order");
}
TEST_P(EnterPressesTest, NewPendingOrder) {
    RunWindow("new-pending-order");
}
TEST_P(EnterPressesTest, ClosePosition) {
    RunWindow("close-position");
}
TEST_P(EnterPressesTest, Recovery) {
    RunWindow("recovery");
}
TEST_P(EnterPressesTest, Holiday) {
    RunWindow("holiday");
}
TEST_P(EnterPressesTest, Deposit) {
    RunWindow("deposit");
}
TEST_P(EnterPressesTest, ClosedTrade) {
    RunWindow("closed-trade");
}
TEST_P(EnterPressesTest, OptionDeal) {
    RunWindow("option-deal");
}
TEST_P(EnterPressesTest, NewGroup) {
    RunWindow("new-group");
}
TEST_P(EnterPressesTest, Archive) {
    RunWindow("archive");
}

// The closed-trade editor refuses an open date after the close date: its notice stands clear of every
// other field and button, so the click meant for the close date reaches it; the notice goes once the
// open date is typed again, and the mended date goes out with Enter.
TEST_P(EnterPressesTest, TheClosedTradeEditorsDateNoticeCoversNothingAndGoesWithTheMend) {
    ASSERT_TRUE(LogIn());
    // Kept in a variable because Win refers into it; searching a temporary list would leave Win
    // dangling.
    const std::vector<TEnterWindow> List = Windows();
    const TEnterWindow& Win = *std::find_if(List.begin(), List.end(), [](const TEnterWindow& W) {
        return QLatin1String(W.Name) == QLatin1String("closed-trade");
    });
    ASSERT_TRUE(WithWindow(Win, [&](QWidget* W) {
        auto* C = As<TChangeOperationForm>(W);
        const int Before = int(Sent(Win.Code).size());
        C->OpenDateDtp->setDate(ServerDay());
        // Three days before the open date, which makes the pair invalid. The day typed later as
        // the mend, cDay, must not lie after this date, or the editor would refuse it again.
        C->ClosingDateDtp->setDate(ServerDay().addDays(-3));
        const qsizetype From = Trace.size();
        ClickThroughWindow(C->OpenDateDtp, QPoint(12, C->OpenDateDtp->height() / 2));
        KeyThroughWindow(C->OpenDateDtp, Qt::Key_Return);
        TSystemMessageForm* Notice = nullptr;
        // Notices are top-level windows, so all of them are searched at each poll. Only a visible
        // one tied to a field counts; a notice without an anchor is passed over.
        ASSERT_TRUE(PumpUntil([&] {
            for (QWidget* Top : QApplication::topLevelWidgets())
                if (auto* N = qobject_cast<TSystemMessageForm*>(Top);
                    N && N->isVisible() && N->AnchoredField())
                    Notice = N;
            return Notice != nullptr;
        })) << Told(From).join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(Sent(Win.Code).size(), Before);
        EXPECT_EQ(Notice->AnchoredField(), C->OpenDateDtp);
        // The expected text is built from the window's own label and the caption constant, so it
        // holds in every language the run uses.
        EXPECT_TRUE(Told(From).contains(C->OpenDateLbl->text() + QLatin1Char(' ') + cMFInvalidParameter))
            << Told(From).join(QStringLiteral("; ")).toStdString();
        // Passed over are hidden widgets, those that cannot take focus, the date field itself, the
        // parts inside it and the containers around it, which may lie under the notice without any
        // harm to a click.
        for (QWidget* Else : C->findChildren<QWidget*>()) {
            if (Else->isVisible() && Else != C->OpenDateDtp && !Else->isAncestorOf(C->OpenDateDtp) &&
                !C->OpenDateDtp->isAncestorOf(Else) && Else->focusPolicy() != Qt::NoFocus) {
                // Both rectangles are in screen coordinates: frameGeometry of a top-level window
                // is already, and the other widget's corner is mapped to them.
                EXPECT_FALSE(
                    Notice->frameGeometry().intersects(QRect(Else->mapToGlobal(QPoint(0, 0)), Else->size())))
                    << Else->objectName().toStdString() << " covered";
            }
        }
        {
            // The screen as the manager sees it: the editor with its notice.
            QApplication::processEvents();
            // The smallest screen rectangle that holds both windows. Taking its corner off each
            // position moves them into the picture: an editor at x 300 in an area from x 280 is
            // drawn at x 20.
            const QRect Area = C->frameGeometry().united(Notice->frameGeometry());
            QImage Image(Area.size(), QImage::Format_ARGB32);
            // A new QImage holds undefined pixels, and the two grabs do not cover the window
            // frames or the gaps between them.
            Image.fill(Qt::white);
            QPainter Paint(&Image);
            Paint.drawPixmap(C->geometry().topLeft() - Area.topLeft(), C->grab());
            Paint.drawPixmap(Notice->geometry().topLeft() - Area.topLeft(), Notice->grab());
            // The painter has to let go of the image before it is saved.
            Paint.end();
            const QString Folder = TestPaths::Artifacts() + QStringLiteral("/main");
            QDir().mkpath(Folder);
            // The locale is part of the name, so the runs for different locales do not overwrite
            // each other's picture.
            EXPECT_TRUE(Image.save(Folder + QStringLiteral("/enter-closed-trade-notice-") + StartLocale() +
                                   QStringLiteral(".png")));
        }
        // The click meant for the close date reaches it while the notice shows.
        const QPointer<TSystemMessageForm> Shown = Notice;
        ClickThroughWindow(C->ClosingDateDtp, QPoint(12, C->ClosingDateDtp->height() / 2));
        EXPECT_EQ(C->focusWidget(), C->ClosingDateDtp) << "the click did not reach the close date";
        // The open date typed again: the notice goes (if the click did not take it) and Enter sends.
        TypeOver(C->OpenDateDtp, ShortDay(false));
        // The notice may be hidden or deleted when it goes. The guarded pointer lets both count,
        // and keeps the second test off a deleted window.
        EXPECT_TRUE(PumpUntil([&] { return Shown.isNull() || !Shown->isVisible(); })) << "the notice stays";
        KeyThroughWindow(C->OpenDateDtp, Qt::Key_Return);
        // The refused Enter added nothing to the log, so exactly one more than at the start means
        // that only the mended date was sent.
        ASSERT_TRUE(PumpUntil([&] { return Sent(Win.Code).size() == Before + 1; })) << Hints(W);
        EXPECT_TRUE(Sent(Win.Code).last().value(3).startsWith(cDay.toString(Qt::ISODate)));
    }));
}

// The fixture takes a bool parameter and is run with true alone; the name function makes the tests
// end in Local instead of an index.
INSTANTIATE_TEST_SUITE_P(Paging, EnterPressesTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Local"); });
