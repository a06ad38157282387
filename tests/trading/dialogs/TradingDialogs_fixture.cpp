/*
 * Drives the trading dialogs against one test main window and an in-memory model. What the message
 * code asks of the main window is forwarded to TradingDialogHooks or answered by walking the
 * windows that Owner holds, and some calls are also noted in Calls. Server traffic comes in the
 * other way: Answer and Push feed it to a request's own handler or to Messages. The test
 * constructor publishes symbol groups, symbols and option settings through namespace-level setters
 * and fills Data; its destructor withdraws what it published.
 */
#include "trading/dialogs/TradingDialogs_fixture.h"
#include "TestPaths.h"

#include "model/nlHolidaysList.h"
#include "model/nlSymbolGroups.h"
#include "trading/windows/ChangePendingOrder.h"
#include "trading/windows/ChangePosition.h"
#include "trading/windows/ClosePosition.h"
#include "trading/windows/DeleteOrderMessage.h"
#include "trading/windows/NewPendingOrder.h"
#include "trading/windows/TradingDialogHooks.h"
#include "trading/windows/clBuyOption.h"

#include <QApplication>
#include <QDir>

using namespace Structure;

// As the first base of TDialogMain this runs before the Owner widget is built, and Qt does not
// allow a widget without an application object.
TApplicationFirst::TApplicationFirst() {
    if (!QApplication::instance()) {
        // QApplication keeps a reference to Argc and uses Argv for its whole life, so both must
        // outlast this constructor.
        static int Argc = 1;
        static char Name[] = "test_trading_dialogs";
        static char* Argv[] = {Name, nullptr};
        // Nothing deletes it: the next fixture in the process finds it through instance() and uses
        // it again.
        new QApplication(Argc, Argv);
    }
}

TDialogMain::TDialogMain() {
    SetMainWindow(this);
    OnlineServerStatus = true;
    // Messages is a member, so it is already built when this body runs.
    Handler = Messages.AnswerHandler();
}

std::vector<IServerMessageWindow*> TDialogMain::ServerMessageWindows() {
    return ServerMessageWindowsOf(&Owner);
}

// IsWindowOpen answers through this as well, so a window that exists but is hidden counts as not
// open.
bool TDialogMain::IsWindowShowing(const QString& WindowClass) {
    for (const QPointer<TSimpleWindow>& W : OwnedWindows(&Owner))
        if (W && W->ClassName() == WindowClass && W->isVisible())
            return true;
    return false;
}

void TDialogMain::CloseWindow(const QString& WindowClass) {
    // Noted before the search, so the call is on record even when no window of that class exists.
    Calls << QStringLiteral("CloseWindow ") + WindowClass;
    // Goes on after a match, so hidden windows and several of one class are closed too. A close
    // may delete a window; its QPointer then turns null and the check skips it.
    for (const QPointer<TSimpleWindow>& W : OwnedWindows(&Owner))
        if (W && W->ClassName() == WindowClass)
            W->close();
}

int TDialogMain::WindowTraderID(const QString& WindowClass) {
    // -1 stands for no value from the hooks.
    return TradingDialogHooks::WindowTraderID(WindowClass).value_or(-1);
}

QString TDialogMain::MainButtonText(const QString& WindowClass) {
    // The test is on the optional, not on the text: an empty caption from the hooks is returned as
    // it is, and only a missing one falls back to the recording form.
    if (const std::optional<QString> Text = TradingDialogHooks::MainButtonText(WindowClass))
        return *Text;
    return TRecordingMainForm::MainButtonText(WindowClass);
}

void TDialogMain::UnLockForm(const QString& WindowClass) {
    TRecordingMainForm::UnLockForm(WindowClass);
    TradingDialogHooks::UnLockForm(WindowClass);
}

bool TDialogMain::IsChangePendingOrderFormShowing(int TraderID, int OrderID) {
    // The leading :: picks the free function. Without it the name would find this member, which
    // would call itself without end. The same holds for IsChangePendingOrderExecuting below.
    return ::IsChangePendingOrderFormShowing(TraderID, OrderID);
}

bool TDialogMain::IsChangePendingOrderExecuting() {
    return ::IsChangePendingOrderExecuting();
}

void TDialogMain::ChangePendingOrderCloseAndMessage(const QString& MessageText) {
    TradingDialogHooks::ChangePendingOrderCloseAndMessage(MessageText);
}

bool TDialogMain::IsRefreshedOnPendingOrdersServerMessage() {
    return TradingDialogHooks::IsRefreshedOnPendingOrdersServerMessage();
}

bool TDialogMain::IsRefreshedOnPendingOrderServerMessage() {
    return TradingDialogHooks::IsRefreshedOnPendingOrderServerMessage();
}

void TDialogMain::ChangePendingOrderRefreshOnPositionsServerMessage() {
    TradingDialogHooks::ChangePendingOrderRefreshOnPositionsServerMessage();
}

void TDialogMain::ChangePendingOrderRefreshOnLostPendingOrderReference() {
    TradingDialogHooks::ChangePendingOrderRefreshOnLostPendingOrderReference();
}

void TDialogMain::ChangePositionMainBtnChangeActive() {
    Calls << QStringLiteral("ChangePositionMainBtnChangeActive");
    TradingDialogHooks::ChangePositionMainBtnChangeActive();
}

bool TDialogMain::ChangePositionValues(int& PositionID, double& TakeProfit, double& StopLoss) {
    return TradingDialogHooks::ChangePositionValues(PositionID, TakeProfit, StopLoss);
}

void TDialogMain::ChangePositionCheckNeedToCloseFormAndShowMessage() {
    TradingDialogHooks::ChangePositionCheckNeedToCloseFormAndShowMessage();
}

void TDialogMain::ChangePositionCloseFormPositionClosed() {
    TradingDialogHooks::ChangePositionCloseFormPositionClosed();
}

void TDialogMain::SetStatus(const QString& WindowClass, const QString& Status) {
    TradingDialogHooks::SetStatus(WindowClass, Status);
}

int TDialogMain::ClosePositionID() {
    return TradingDialogHooks::ClosePositionID();
}

void TDialogMain::ClosePositionShowMessageAndClose(double ClosePrice, bool IsClosePosition) {
    TradingDialogHooks::ClosePositionShowMessageAndClose(ClosePrice, IsClosePosition);
}

int TDialogMain::DeleteOrderID() {
    return TradingDialogHooks::DeleteOrderID();
}

void TDialogMain::DeleteOrderNeedToCloseFormAndShowMessage() {
    TradingDialogHooks::DeleteOrderNeedToCloseFormAndShowMessage();
}

void TDialogMain::DeleteOrderShowSMFormOrderPositionAndClose(int PositionID) {
    TradingDialogHooks::DeleteOrderShowSMFormOrderPositionAndClose(PositionID);
}

void TDialogMain::BuyOptionSetTerminalOffline(bool Value) {
    TradingDialogHooks::BuyOptionSetTerminalOffline(Value);
}

void TDialogMain::BuyOptionUpdateSymbolsCmb() {
    TradingDialogHooks::BuyOptionUpdateSymbolsCmb();
}

void TDialogMain::TradeListsChanged(int TraderID, TTradeList Listed) {
    // The hooks take the model as an argument, so the recording form's own Data goes along, the
    // same object the test fills.
    TradingDialogHooks::TradeListsChanged(TraderID, Listed, Data);
}

void TDialogMain::TradeListsReloaded() {
    TradingDialogHooks::TradeListsReloaded(Data, LocalPagination);
}

void TDialogMain::TradeDeferredResult(int RequestCode, TRequestResult Result) {
    TradingDialogHooks::TradeDeferredResult(RequestCode, Result);
}

// A request without a handler of its own goes to Messages with a null reply, so only the result
// code reaches that path. The cast is there because Last() gives tests a const request, while
// delivering needs a mutable one.
void TDialogMain::Answer(const TCallbackedMessage& Request, TRequestResult Result) {
    // Through the handler the request was sent with, as the link delivers it: the window that sent
    // it hears its own answer there.
    if (Request.OnAnswer())
        const_cast<TCallbackedMessage&>(Request).Deliver(WireOf(Result));
    else
        Messages.OnServerAnswer(Request.Request(), nullptr, Result);
}

void TDialogMain::Push(int Code, const QVariantList& Values) {
    // The message stays owned here and is released when Push returns; the dispatcher is only lent
    // the pointer.
    auto Message = MakeMessage(Code, Values);
    Messages.OnServerMessage(nullptr, Message.get());
}

TDialogMain::~TDialogMain() {
    // The body runs before the members are destroyed, so the registration is gone while Owner,
    // Registry and Messages still exist.
    SetMainWindow(nullptr);
}

// The server time set here counts days from 30 December 1899 with the time of day as the fraction:
// 4 March 2024 at noon is 45355.5.
TradingDialogsTest::TradingDialogsTest() {
    // Every symbol trades around the clock, every day.
    auto SymbolGroup = std::make_shared<TSymbolGroup>();
    SymbolGroup->ID = 1;
    SymbolGroup->Name = QStringLiteral("All");
    // Seven groups of five numbers: the day, then the start and end as hour and minute. So
    // 1;0;0;23;59 opens day 1 from 00:00 to 23:59.
    SymbolGroup->ParseTradeMode(QStringLiteral("1;0;0;23;59;2;0;0;23;59;3;0;0;23;59;4;0;0;23;59;5;0;0;23;59;"
                                               "6;0;0;23;59;7;0;0;23;59;"));
    auto Groups = std::make_shared<TSymbolGroups>();
    Groups->Add(SymbolGroup);
    nlSymbolGroups::SetSymbolGroups(Groups);
    nlSymbolsList::SetSymbolsList(ServerSymbols);
    nlOptionSettingsList::SetOptionsSettingsList(Settings);
    // Monday 4 March 2024, 12:00: far from the end of a session.
    Main.ServerTime = QDate(2024, 3, 4).toJulianDay() - QDate(1899, 12, 30).toJulianDay() + 0.5;

    // Listed under its ID, as the decoders find it.
    Group = Data.Groups()->Add(new TGroup(1));
    Group->Name = QStringLiteral("Options");
    Group->DepositCurrency = QStringLiteral("USD");
    Group->PositionStep = ps0_01;
    // The three levels must rise inside the minimum and maximum: 10, then 100, 200, 500, then
    // 1000.
    Group->MinOptionSumm = 10;
    Group->MaxOptionSumm = 1000;
    Group->OptionSummLevel1 = 100;
    Group->OptionSummLevel2 = 200;
    Group->OptionSummLevel3 = 500;
    Trader = Data.MainFilter()->AddTrader(cAccount);
    // The pointer and the ID are both set and must name the same group, since a reader may go by
    // either.
    Trader->Group = Group;
    Trader->GroupID = Group->ID;
    Trader->Leverage = 100;
    Trader->CurrentSums.SumInput = 5000;
    Trader->TradePermission = true;
    Trader->OrderLevel = 100;
    // At five digits a point is 0.00001, so the spread of 0.0002 is 20 points and the stop level
    // of 10 is 0.0001.
    Euro = AddSymbol(QStringLiteral("EURUSD"), 1.2, 1.2002, 5, 10);
}

TradingDialogsTest::~TradingDialogsTest() {
    // The windows go with their owner, before the lists they read.
    for (QObject* Child : Main.Owner.children())
        if (auto* W = qobject_cast<QWidget*>(Child))
            delete W;
    // Withdrawn in the reverse order of publishing. Otherwise the next test in the process would
    // still find this test's lists.
    nlOptionSettingsList::SetOptionsSettingsList(nullptr);
    nlSymbolsList::SetSymbolsList(nullptr);
    nlSymbolGroups::SetSymbolGroups(nullptr);
}

// A symbol is entered twice, in the model with its quotes and in the server's list with its group.
// The returned pointer belongs to the model's entry.
TSymbol* TradingDialogsTest::AddSymbol(const QString& Name, double Bid, double Ask, int Digits,
                                       int StopLevel) {
    auto* Made = new TSymbol(Name);
    Made->SetSymbolName(Name);
    TSymbol* S = Data.Symbols()->Add(Made);
    S->CalculationTypeID = ctForex;
    S->SetContractSize(100000);
    S->Percentage = 100;
    S->SetDigits(Digits);
    S->SetBid(Bid);
    S->SetAsk(Ask);
    S->SetTime(1);
    S->StopLevel = StopLevel;
    S->Use = true;
    S->Description = Name + QStringLiteral(" description");
    nlSymbolsList::TSymbol* Listed = ServerSymbols->AddSymbol(Name);
    // Must match the ID of the group made in the constructor, whose trade mode gives the symbol
    // its sessions.
    Listed->SymbolGroupID = 1;
    return S;
}

void TradingDialogsTest::AddSetting(int ID, const QString& Name, const QString& SymbolName, TOptionType Type,
                                    QList<TOptionSettingParams> Rows) {
    TOptionSettings S;
    S.ID = ID;
    S.Name = Name;
    S.SymbolName = SymbolName;
    S.OptionType = Type;
    S.IsUseSetting = true;
    S.IsShowOption = true;
    S.OptionSettingsParams = std::move(Rows);
    // Settings is the list object the constructor has already handed to SetOptionsSettingsList, so
    // a test can add settings after the fixture is up.
    Settings->Add(S);
}

void TradingDialogsTest::SavePicture(QWidget* Widget, const QString& Name) {
    const QString Folder = TestPaths::Artifacts() + QStringLiteral("/trading");
    // Saving does not create folders, so without this the first picture of a fresh run would fail.
    // An existing folder is fine.
    QDir().mkpath(Folder);
    // A failed ASSERT returns from this function only: the test is marked as failed, but its body
    // goes on after the call.
    ASSERT_TRUE(Widget->grab().save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png")));
}
