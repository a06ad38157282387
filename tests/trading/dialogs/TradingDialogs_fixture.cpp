#include "trading/dialogs/TradingDialogs_fixture.h"

#include "model/nlHolidaysList.h"
#include "model/nlSymbolGroups.h"
#include "trading/dialogs/ChangePendingOrder.h"
#include "trading/dialogs/ChangePosition.h"
#include "trading/dialogs/ClosePosition.h"
#include "trading/dialogs/DeleteOrderMessage.h"
#include "trading/dialogs/NewPendingOrder.h"
#include "trading/dialogs/clBuyOption.h"

#include <QApplication>
#include <QDir>

using namespace Structure;

TApplicationFirst::TApplicationFirst() {
    if (!QApplication::instance()) {
        static int Argc = 1;
        static char Name[] = "test_trading_dialogs";
        static char* Argv[] = {Name, nullptr};
        new QApplication(Argc, Argv);
    }
}

TDialogMain::TDialogMain() {
    SetMainWindow(this);
    OnlineServerStatus = true;
    Handler = Messages.AnswerHandler();
}

std::vector<IServerMessageWindow*> TDialogMain::ServerMessageWindows() {
    return ServerMessageWindowsOf(&Owner);
}

bool TDialogMain::IsWindowShowing(const QString& WindowClass) {
    for (const QPointer<TSimpleWindow>& W : OwnedWindows(&Owner))
        if (W && W->ClassName() == WindowClass && W->isVisible())
            return true;
    return false;
}

void TDialogMain::CloseWindow(const QString& WindowClass) {
    Calls << QStringLiteral("CloseWindow ") + WindowClass;
    for (const QPointer<TSimpleWindow>& W : OwnedWindows(&Owner))
        if (W && W->ClassName() == WindowClass)
            W->close();
}

int TDialogMain::WindowTraderID(const QString& WindowClass) {
    if (WindowClass == WindowClass::TBuyOptionFrm)
        return BuyOptionFrm ? BuyOptionFrm->TraderID() : -1;
    if (WindowClass == WindowClass::TNewPendingOrderForm)
        return NewPendingOrderForm ? NewPendingOrderForm->ClientID() : -1;
    if (WindowClass == WindowClass::TNewChangePositionForm)
        return NewChangePositionForm ? NewChangePositionForm->TraderID() : -1;
    if (WindowClass == WindowClass::TChangePendingOrderForm)
        return ChangePendingOrderForm ? ChangePendingOrderForm->TraderID() : -1;
    if (WindowClass == WindowClass::TClosePositionFrm)
        return ClosePositionFrm ? ClosePositionFrm->TraderID() : -1;
    if (WindowClass == WindowClass::TDeleteOrderMessageForm)
        return DeleteOrderMessageForm ? DeleteOrderMessageForm->TraderID() : -1;
    return -1;
}

QString TDialogMain::MainButtonText(const QString& WindowClass) {
    if (WindowClass == WindowClass::TNewChangePositionForm && NewChangePositionForm)
        return NewChangePositionForm->MainButtonText();
    if (WindowClass == WindowClass::TChangePendingOrderForm && ChangePendingOrderForm)
        return ChangePendingOrderForm->MainButtonText();
    if (WindowClass == WindowClass::TClosePositionFrm)
        return ClosePositionFrm ? ClosePositionFrm->Status() : QString();
    if (WindowClass == WindowClass::TDeleteOrderMessageForm)
        return DeleteOrderMessageForm ? DeleteOrderMessageForm->Status() : QString();
    return TRecordingMainForm::MainButtonText(WindowClass);
}

void TDialogMain::UnLockForm(const QString& WindowClass) {
    TRecordingMainForm::UnLockForm(WindowClass);
    if (WindowClass == WindowClass::TChangePendingOrderForm && ChangePendingOrderForm)
        ChangePendingOrderForm->UnLockForm();
    else if (WindowClass == WindowClass::TDeleteOrderMessageForm && DeleteOrderMessageForm)
        DeleteOrderMessageForm->UnLockForm();
}

bool TDialogMain::IsChangePendingOrderFormShowing(int TraderID, int OrderID) {
    return ::IsChangePendingOrderFormShowing(TraderID, OrderID);
}

bool TDialogMain::IsChangePendingOrderExecuting() {
    return ::IsChangePendingOrderExecuting();
}

void TDialogMain::ChangePendingOrderCloseAndMessage(const QString& MessageText) {
    if (ChangePendingOrderForm)
        ChangePendingOrderForm->CloseAndMessage(MessageText);
}

bool TDialogMain::IsRefreshedOnPendingOrdersServerMessage() {
    return ChangePendingOrderForm && ChangePendingOrderForm->IsRefreshedOnPendingOrdersServerMessage();
}

bool TDialogMain::IsRefreshedOnPendingOrderServerMessage() {
    return ChangePendingOrderForm && ChangePendingOrderForm->IsRefreshedOnPendingOrderServerMessage();
}

void TDialogMain::ChangePendingOrderRefreshOnPositionsServerMessage() {
    if (ChangePendingOrderForm)
        ChangePendingOrderForm->RefreshOnPositionsServerMessage();
}

void TDialogMain::ChangePendingOrderRefreshOnLostPendingOrderReference() {
    if (ChangePendingOrderForm)
        ChangePendingOrderForm->RefreshOnLostPendingOrderReference();
}

void TDialogMain::ChangePositionMainBtnChangeActive() {
    Calls << QStringLiteral("ChangePositionMainBtnChangeActive");
    if (NewChangePositionForm)
        NewChangePositionForm->MainBtnChangeActive();
}

bool TDialogMain::ChangePositionValues(int& PositionID, double& TakeProfit, double& StopLoss) {
    if (!NewChangePositionForm)
        return false;
    PositionID = NewChangePositionForm->PositionID();
    TakeProfit = NewChangePositionForm->SentTakeProfit();
    StopLoss = NewChangePositionForm->SentStopLoss();
    return true;
}

void TDialogMain::ChangePositionCheckNeedToCloseFormAndShowMessage() {
    if (NewChangePositionForm)
        NewChangePositionForm->CheckNeedToCloseFormAndShowMessage();
}

void TDialogMain::ChangePositionCloseFormPositionClosed() {
    if (NewChangePositionForm)
        NewChangePositionForm->CloseFormPositionClosed();
}

void TDialogMain::SetStatus(const QString& WindowClass, const QString& Status) {
    if (WindowClass == WindowClass::TBuyOptionFrm && BuyOptionFrm)
        BuyOptionFrm->ShowQueryStatus(Status);
    else if (WindowClass == WindowClass::TClosePositionFrm && ClosePositionFrm)
        ClosePositionFrm->SetStatus(Status);
}

int TDialogMain::ClosePositionID() {
    return ClosePositionFrm && ClosePositionFrm->isVisible() ? ClosePositionFrm->PositionID() : -1;
}

void TDialogMain::ClosePositionShowMessageAndClose(double ClosePrice, bool IsClosePosition) {
    if (ClosePositionFrm)
        ClosePositionFrm->ShowMessageAndClose(ClosePrice, IsClosePosition);
}

int TDialogMain::DeleteOrderID() {
    return DeleteOrderMessageForm && DeleteOrderMessageForm->isVisible() ? DeleteOrderMessageForm->OrderID() : -1;
}

void TDialogMain::DeleteOrderNeedToCloseFormAndShowMessage() {
    if (DeleteOrderMessageForm && DeleteOrderMessageForm->isVisible())
        DeleteOrderMessageForm->NeedToCloseFormAndShowMessage();
}

void TDialogMain::DeleteOrderShowSMFormOrderPositionAndClose(int PositionID) {
    if (DeleteOrderMessageForm && DeleteOrderMessageForm->isVisible())
        DeleteOrderMessageForm->ShowSMFormOrderPositionAndClose(PositionID);
}

void TDialogMain::BuyOptionSetTerminalOffline(bool Value) {
    if (BuyOptionFrm)
        BuyOptionFrm->SetTerminalOffline(Value);
}

void TDialogMain::BuyOptionUpdateSymbolsCmb() {
    if (BuyOptionFrm)
        BuyOptionFrm->UpdateSymbolsCmb();
}

void TDialogMain::Answer(const TCallbackedMessage& Request, TRequestResult Result) {
    Messages.OnServerAnswer(Request.Request(), nullptr, Result);
}

void TDialogMain::Push(int Code, const QVariantList& Values) {
    auto Message = MakeMessage(Code, Values);
    Messages.OnServerMessage(nullptr, Message.get());
}

TDialogMain::~TDialogMain() {
    SetMainWindow(nullptr);
}

TradingDialogsTest::TradingDialogsTest() {
    // Every symbol trades around the clock, every day.
    auto SymbolGroup = std::make_shared<TSymbolGroup>();
    SymbolGroup->ID = 1;
    SymbolGroup->Name = QStringLiteral("All");
    SymbolGroup->ParseTradeMode(QStringLiteral("1;0;0;23;59;2;0;0;23;59;3;0;0;23;59;4;0;0;23;59;5;0;0;23;59;"
                                               "6;0;0;23;59;7;0;0;23;59;"));
    auto Groups = std::make_shared<TSymbolGroups>();
    Groups->Add(SymbolGroup);
    nlSymbolGroups::SetSymbolGroups(Groups);
    nlSymbolsList::SetSymbolsList(ServerSymbols);
    nlOptionSettingsList::SetOptionsSettingsList(Settings);
    // Monday 4 March 2024, 12:00: far from the end of a session.
    Main.ServerTime = QDate(2024, 3, 4).toJulianDay() - QDate(1899, 12, 30).toJulianDay() + 0.5;

    Group = Data.Groups()->Add(new TGroup);
    Group->ID = 1;
    Group->Name = QStringLiteral("Options");
    Group->DepositCurrency = QStringLiteral("USD");
    Group->PositionStep = ps0_01;
    Group->MinOptionSumm = 10;
    Group->MaxOptionSumm = 1000;
    Group->OptionSummLevel1 = 100;
    Group->OptionSummLevel2 = 200;
    Group->OptionSummLevel3 = 500;
    Trader = Data.MainFilter()->AddTrader(cAccount);
    Trader->Group = Group;
    Trader->GroupID = Group->ID;
    Trader->Leverage = 100;
    Trader->CurrentSums.SumInput = 5000;
    Trader->TradePermission = true;
    Trader->OrderLevel = 100;
    Euro = AddSymbol(QStringLiteral("EURUSD"), 1.2, 1.2002, 5, 10);
}

TradingDialogsTest::~TradingDialogsTest() {
    // The windows go with their owner, before the lists they read.
    for (QObject* Child : Main.Owner.children())
        if (auto* W = qobject_cast<QWidget*>(Child))
            delete W;
    nlOptionSettingsList::SetOptionsSettingsList(nullptr);
    nlSymbolsList::SetSymbolsList(nullptr);
    nlSymbolGroups::SetSymbolGroups(nullptr);
}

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
    Settings->Add(S);
}

void TradingDialogsTest::SavePicture(QWidget* Widget, const QString& Name) {
    const QString Folder = QStringLiteral(KELM_ARTIFACTS) + QStringLiteral("/trading");
    QDir().mkpath(Folder);
    ASSERT_TRUE(Widget->grab().save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png")));
}
