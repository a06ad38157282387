// An amount of money typed key by key through the window system into every money field of the
// trading, money and administration windows, or brought in whole (pasted, dropped, the middle
// button), under the locale the program started with (the program runs once per locale): the request
// the demo peer logs carries the amount typed, or nothing is sent and the window says why. A group
// separator counts as the locale writes it; a separator typed is never dropped, so "1,000.50" never
// goes out as 1.00 nor as 100050; a letter or a minus a field takes not is told, never dropped. An
// amount the account's records hold (a negative commission) is shown and sent as held while left so.

#include "TextWaysIn.h"
#include "WindowClicks.h"
#include "typedinput/TypedInput_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/MoneyFormat.h"
#include "admin/AddSymbol.h"
#include "admin/ChangeOperation.h"
#include "admin/DepositOperations.h"
#include "admin/ModifyDeposit.h"
#include "admin/ModifyOptionDeal.h"
#include "admin/NewAccount.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMHint/FieldReason.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMRadioButton/KELMRadioButton.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/windows/SystemMessage.h"
#include "main/MainForm.h"
#include "main/pages/PositionsPane.h"
#include "main/parts/MainControls.h"
#include "main/parts/MainMenus.h"
#include "model/Structure.h"
#include "model/Structure_Data.h"
#include "model/nlSymbolGroups.h"
#include "trading/rules/StopsCalculator.h"
#include "trading/windowparts/ChangeStops.h"
#include "trading/windows/ChangePendingOrder.h"
#include "trading/windows/ChangePosition.h"
#include "trading/windows/ClosePosition.h"
#include "trading/windows/NewOrder.h"
#include "trading/windows/NewPendingOrder.h"
#include "trading/windows/clBuyOption.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>

#include <cmath>
#include <optional>
#include <vector>

namespace {

class TypedAmountsTest;

template <class TWindow> TWindow* As(QWidget* W) {
    return static_cast<TWindow*>(W);
}

template <class TWindow> std::function<bool()> ShownOf(const QPointer<TWindow>& Slot) {
    return [&Slot] { return Slot && Slot->isVisible(); };
}

// A money field of a window: how the window opens and is made ready to send, the field's edit line,
// the window's main button, and where the request carries the amount.
struct TAmountField {
    const char* Name;
    // The kinds of rows it takes, blank-separated: "cents" for two decimals, "whole" for whole
    // amounts, "signed" or "unsigned", "any" for any field, "record" for a field showing an amount of
    // the account's records, else the field's own name.
    const char* Kind = "cents";
    // The field is one of an account that trades in money.
    bool Money = false;
    int Code = 0;
    int At = 0; // the amount's place among the logged request's values
    // The rows of these kinds (blank-separated, "any" for all) a window tells only when its button is
    // pressed (the option deal editor's amounts, a closed trade's zero margin); every other refusal
    // shows on the field itself, the main button off meanwhile.
    const char* AtPress = "";
    const char* OwnLoop = nullptr;
    std::function<QWidget*(TypedAmountsTest&)> Open;
    std::function<void(TypedAmountsTest&, QWidget*)> Ready = [](TypedAmountsTest&, QWidget*) {};
    std::function<bool()> Shown;
    std::function<QLineEdit*(QWidget*)> Edit;
    std::function<QWidget*(QWidget*)> Button;
    // What the field says of its text.
    std::function<QString(QWidget*)> Said;
    // What goes on the wire for an amount (a stop given as money goes out as its price).
    std::function<double(QWidget*, double)> OnWire = [](QWidget*, double Amount) { return Amount; };
    // The window is through with its request: gone, or given back to the manager.
    std::function<bool(QWidget*)> Settled = [](QWidget*) { return false; };
    // A field of the "record" kind: the amount the record holds, and a change of another field that
    // lets the window send.
    std::function<double(TypedAmountsTest&, QWidget*)> Record;
    std::function<void(QWidget*)> Nudge;

    bool Takes(const char* RowKind) const {
        return QString::fromLatin1(Kind).split(u' ').contains(QLatin1String(RowKind));
    }
    bool TellsAtPress(const char* RowKind) const {
        const QStringList Kinds = QString::fromLatin1(AtPress).split(u' ');
        return Kinds.contains(QLatin1String("any")) || Kinds.contains(QLatin1String(RowKind));
    }
};

class TypedAmountsTest : public TypedInputTest {
public:
    using PositionsPaneTest::AccountID;
    using PositionsPaneTest::Main;
    using PositionsPaneTest::Pane;
    using TypedInputTest::Open;

    // The account's first position in Symbol.
    int PositionOf(const char* Symbol) {
        const Structure::TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
        for (int I = 0; T && I < T->Positions->Count(); ++I)
            if (T->Positions->Pattern(I)->SymbolName() == QLatin1String(Symbol))
                return T->Positions->Pattern(I)->ID();
        return -1;
    }
    int FirstOrder() {
        const Structure::TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
        return T && T->PendingOrders->Count() > 0 ? T->PendingOrders->Pattern(0)->ID() : -1;
    }
    QDate ServerDay() const { return DateTimeUnit::DateOfDateTime(Main->Session().ServerTime); }
    // The last notice the window showed.
    QString LastNotice() const {
        for (qsizetype I = Trace.size() - 1; I >= 0; --I)
            if (Trace.at(I).startsWith(QLatin1String("Notice: ")))
                return Trace.at(I).mid(8);
        return {};
    }

    static std::vector<TAmountField> Fields();
    void RunTable(bool Money);

    // The account's records as the peer holds them: its GBPUSD position's commission and swap and a
    // closed trade, both charged (negative).
    static constexpr double cPositionCommission = -8.5, cPositionSwap = -1.25, cTradeCommission = -3.4;
    TDealParams FTrade;
    // The balance operation the deposit editor opened.
    int FDeposit = -1;

private:
    // Brings Typed into the field (typed key by key, or the Way given; false where the way does not
    // exist here) and presses the window's button.
    bool TypeAndSend(const TAmountField& F, const char* RowKind, const QString& Typed,
                     const std::optional<double>& Value, const QString& Reason, std::optional<TWayIn> Way,
                     QWidget* W);
    QStringList FPictured;
};

// The change window's take profit ticked and given as money.
void TakeProfitByMoney(QWidget* W) {
    TChangeStops* Stops = As<TNewChangePositionForm>(W)->Stops;
    if (!Stops->TPCheck->Checked())
        ClickThroughWindow(Stops->TPCheck);
    Stops->ByProfitMI->trigger();
}

std::vector<TAmountField> TypedAmountsTest::Fields() {
    using T = TypedAmountsTest;
    std::vector<TAmountField> List;
    // The change position window: the swap, the commission and a take profit given as money.
    const auto ChangePosition = [&List](const char* Name, const char* Kind, int At) -> TAmountField& {
        TAmountField& F = List.emplace_back();
        F.Name = Name;
        F.Kind = Kind;
        F.Code = 1125;
        F.At = At;
        F.Open = [](T& Test) -> QWidget* { return Test.Open(); };
        F.Shown = ShownOf(NewChangePositionForm);
        F.Button = [](QWidget* W) -> QWidget* { return As<TNewChangePositionForm>(W)->ChangePositionBtn; };
        F.Settled = [](QWidget*) { return NewChangePositionForm.isNull(); };
        return F;
    };
    {
        TAmountField& F = ChangePosition("swap", "swap signed any record", 8);
        F.Edit = [](QWidget* W) -> QLineEdit* {
            return As<TNewChangePositionForm>(W)->SwapSpinEdit->EditText();
        };
        F.Said = [](QWidget* W) { return SaidOn(As<TNewChangePositionForm>(W)->SwapSpinEdit); };
        F.Record = [](T&, QWidget* W) { return As<TNewChangePositionForm>(W)->Position()->Swap; };
        // The open price a point up: the commission stays as the position holds it.
        F.Nudge = [](QWidget* W) {
            TKELMSpinEdit* Price = As<TNewChangePositionForm>(W)->OpenPriceSpinEdit;
            Price->SetText(MoneyFormat::FormatDigits(Price->FloatValue() + 0.00001, 5));
        };
    }
    {
        // Charged: the position's own commission is negative.
        TAmountField& F = ChangePosition("commission", "cents signed any record", 7);
        F.Edit = [](QWidget* W) -> QLineEdit* {
            return As<TNewChangePositionForm>(W)->CommissionSpinEdit->EditText();
        };
        F.Said = [](QWidget* W) { return SaidOn(As<TNewChangePositionForm>(W)->CommissionSpinEdit); };
        F.Record = [](T&, QWidget* W) { return As<TNewChangePositionForm>(W)->Position()->Commission; };
        // The swap alone changed: the commission goes out as the position holds it.
        F.Nudge = [](QWidget* W) {
            TypeOver(As<TNewChangePositionForm>(W)->SwapSpinEdit->EditText(), QStringLiteral("-2"));
        };
    }
    {
        TAmountField& F = ChangePosition("take-profit-by-money", "cents", 2);
        F.Ready = [](T&, QWidget* W) { TakeProfitByMoney(W); };
        F.Edit = [](QWidget* W) -> QLineEdit* {
            return As<TNewChangePositionForm>(W)->Stops->TakeProfitEdit->EditText();
        };
        F.Said = [](QWidget* W) { return SaidOn(As<TNewChangePositionForm>(W)->Stops->TakeProfitEdit); };
        F.OnWire = [](QWidget* W, double Amount) {
            const StopsCalculator::TStopsCalculator C = As<TNewChangePositionForm>(W)->Stops->Context().Calc;
            return StopsCalculator::RoundTo(
                C.Convert(StopsCalculator::ccProfitToPrice, Amount, StopsCalculator::skTakeProfit), C.Digits);
        };
    }
    {
        TAmountField& F = List.emplace_back();
        F.Name = "deposit";
        F.Kind = "cents unsigned any";
        F.Code = 1063;
        F.At = 2;
        F.Open = [](T& Test) -> QWidget* {
            Test.Main->Menus->AInoutDeposit->trigger();
            return DepositOperationsForm.data();
        };
        F.Ready = [](T&, QWidget* W) {
            As<TDepositOperationsForm>(W)->StatusCmb->setCurrentIndex(1);
            As<TDepositOperationsForm>(W)->CommentMem->setPlainText(QStringLiteral("typed"));
        };
        F.Shown = ShownOf(DepositOperationsForm);
        F.Edit = [](QWidget* W) -> QLineEdit* { return As<TDepositOperationsForm>(W)->SumEdt->EditText(); };
        F.Button = [](QWidget* W) -> QWidget* { return As<TDepositOperationsForm>(W)->AddBtn; };
        F.Said = [](QWidget* W) { return SaidOn(As<TDepositOperationsForm>(W)->SumEdt); };
        F.Settled = [](QWidget* W) { return !As<TDepositOperationsForm>(W)->IsLocked(); };
    }
    {
        TAmountField& F = List.emplace_back();
        // Before the editors change the account's history and balance operations: the option is
        // bought with the money the deposits above put in.
        F.Name = "buy-option-sum";
        F.Kind = "whole unsigned any";
        F.Code = 2060;
        F.At = 3;
        F.Open = [](T& Test) -> QWidget* {
            // Every symbol trades around the clock: the option's period ends in trading time.
            const auto Groups = nlSymbolGroups::SymbolGroups();
            for (int I = 0; Groups && I < Groups->Count(); ++I)
                Groups->GetItem(I)->ParseTradeMode(QStringLiteral(
                    "1;0;0;23;59;2;0;0;23;59;3;0;0;23;59;4;0;0;23;59;5;0;0;23;59;6;0;0;23;59;7;0;0;23;59;"));
            Test.Pane().BuyOptionItem->trigger();
            return BuyOptionFrm.data();
        };
        F.Shown = ShownOf(BuyOptionFrm);
        F.Edit = [](QWidget* W) { return As<TBuyOptionFrm>(W)->SumCmb->lineEdit(); };
        F.Button = [](QWidget* W) -> QWidget* { return As<TBuyOptionFrm>(W)->HighBtn; };
        F.Said = [](QWidget* W) { return As<TBuyOptionFrm>(W)->SumCmb->toolTip(); };
        F.Settled = [](QWidget*) { return BuyOptionFrm.isNull(); };
    }

    {
        // A balance operation changed: a withdrawal is held and shown negative.
        TAmountField& F = List.emplace_back();
        F.Name = "deposit-editor";
        F.Kind = "cents signed any record nonzero";
        F.Code = 1044;
        F.At = 2;
        F.Open = [](T& Test) -> QWidget* {
            const auto [Account, Deposit] = Test.LoadedDeposit();
            Test.FDeposit = Deposit;
            return Deposit > 0
                       ? ShowModifyDepositForm(Test.Main.get(), Test.Main->Session(), Deposit, Account)
                       : nullptr;
        };
        F.Shown = ShownOf(ModifyDepositForm);
        F.Edit = [](QWidget* W) -> QLineEdit* { return As<TModifyDepositForm>(W)->SumEdt->EditText(); };
        F.Button = [](QWidget* W) -> QWidget* { return As<TModifyDepositForm>(W)->ModifyBtn; };
        F.Said = [](QWidget* W) { return SaidOn(As<TModifyDepositForm>(W)->SumEdt); };
        F.Settled = [](QWidget*) { return !ModifyDepositForm || !ModifyDepositForm->isVisible(); };
        F.Record = [](T& Test, QWidget*) {
            const Structure::TDeposit* D = Test.Main->Session().Data->DepositByID(Test.FDeposit);
            return D ? D->Equity : std::nan("");
        };
        F.Nudge = [](QWidget* W) {
            As<TModifyDepositForm>(W)->CommentMem->appendPlainText(QStringLiteral("!"));
        };
    }
    // The closed-trade editor: a new trade of yesterday in EURUSD.
    const auto ClosedTrade = [&List](const char* Name, const char* Kind, int At) -> TAmountField& {
        TAmountField& F = List.emplace_back();
        F.Name = Name;
        F.Kind = Kind;
        F.Code = 1118;
        F.At = At;
        F.Open = [](T& Test) -> QWidget* {
            return ShowChangeOperationForm(
                Test.Main.get(), Test.Main->Session(),
                NewOperationParams(Test.AccountID, Test.Main->Session().ServerTime));
        };
        F.Ready = [](T& Test, QWidget* W) {
            auto* C = As<TChangeOperationForm>(W);
            C->SymbolCmb->setCurrentIndex(std::max(0, C->SymbolCmb->findText(QStringLiteral("EURUSD"))));
            C->VolumeEdt->setText(QStringLiteral("0.1"));
            C->MarginEdt->SetFloatValue(100);
            C->OpenDateDtp->setDate(Test.ServerDay().addDays(-1));
            C->ClosingDateDtp->setDate(Test.ServerDay());
        };
        F.Shown = ShownOf(ChangeOperationForm);
        F.Button = [](QWidget* W) -> QWidget* { return As<TChangeOperationForm>(W)->ChangeBtn; };
        F.Settled = [](QWidget*) { return !ChangeOperationForm || !ChangeOperationForm->isVisible(); };
        return F;
    };
    {
        TAmountField& F = ClosedTrade("closed-trade-margin", "cents unsigned any new-margin", 16);
        F.AtPress = "new-margin";
        F.Edit = [](QWidget* W) -> QLineEdit* { return As<TChangeOperationForm>(W)->MarginEdt->EditText(); };
    }
    ClosedTrade("closed-trade-swap", "closed-trade-swap", 9).Edit = [](QWidget* W) -> QLineEdit* {
        return As<TChangeOperationForm>(W)->SwapEdt->EditText();
    };
    for (const char* Name : {"closed-trade-commission", "closed-trade-profit"}) {
        TAmountField& F = ClosedTrade(Name, "cents signed", Name[13] == 'c' ? 13 : 12);
        F.Edit = [Commission = Name[13] == 'c'](QWidget* W) -> QLineEdit* {
            auto* C = As<TChangeOperationForm>(W);
            return (Commission ? C->CommissionEdt : C->ProfitFSE)->EditText();
        };
    }
    // A trade of the account's history, recorded with no margin and a charged commission.
    const auto RecordedTrade = [&ClosedTrade](const char* Name, const char* Kind, int At) -> TAmountField& {
        TAmountField& F = ClosedTrade(Name, Kind, At);
        F.Code = 1045;
        F.Open = [](T& Test) -> QWidget* {
            return ShowChangeOperationForm(Test.Main.get(), Test.Main->Session(), Test.FTrade);
        };
        F.Ready = [](T&, QWidget*) {};
        F.Record = [](T& Test, QWidget*) { return Test.FTrade.Commission; };
        F.Nudge = [](QWidget* W) {
            QComboBox* Close = As<TChangeOperationForm>(W)->TypeOfClosureCmb;
            Close->setCurrentIndex((Close->currentIndex() + 1) % Close->count());
        };
        return F;
    };
    RecordedTrade("recorded-trade-margin", "recorded-margin", 17).Edit = [](QWidget* W) -> QLineEdit* {
        return As<TChangeOperationForm>(W)->MarginEdt->EditText();
    };
    RecordedTrade("recorded-trade-commission", "cents signed record", 13).Edit =
        [](QWidget* W) -> QLineEdit* { return As<TChangeOperationForm>(W)->CommissionEdt->EditText(); };
    {
        TAmountField& F = List.emplace_back();
        F.Name = "option-deal-sum";
        F.Kind = "whole unsigned any";
        F.Code = 1119;
        F.At = 9;
        F.AtPress = "any";
        F.Open = [](T& Test) -> QWidget* {
            return ShowModifyOptionDealForm(Test.Main.get(), Test.Main->Session(), -1, Test.AccountID);
        };
        F.Ready = [](T& Test, QWidget* W) {
            auto* O = As<TModifyOptionDealFrm>(W);
            O->OpenPriceSEdt->SetFloatValue(1.1);
            O->ClosePriceSEdt->SetFloatValue(1.2);
            O->PayoutEdt->SetFloatValue(150);
            O->OpenDateDtp->setDate(Test.ServerDay().addDays(-1));
        };
        F.Shown = ShownOf(ModifyOptionDealFrm);
        F.Edit = [](QWidget* W) -> QLineEdit* { return As<TModifyOptionDealFrm>(W)->SumSEdt->EditText(); };
        F.Button = [](QWidget* W) -> QWidget* { return As<TModifyOptionDealFrm>(W)->ChangeBtn; };
        F.Settled = [](QWidget*) { return !ModifyOptionDealFrm || !ModifyOptionDealFrm->isVisible(); };
        // The payout, of the same deal.
        const TAmountField Sum = F;
        TAmountField& Payout = List.emplace_back(Sum);
        Payout.Name = "option-deal-payout";
        Payout.Kind = "cents unsigned";
        Payout.At = 10;
        Payout.Ready = [](T& Test, QWidget* W) {
            auto* O = As<TModifyOptionDealFrm>(W);
            O->OpenPriceSEdt->SetFloatValue(1.1);
            O->ClosePriceSEdt->SetFloatValue(1.2);
            O->SumSEdt->SetIntValue(10);
            O->OpenDateDtp->setDate(Test.ServerDay().addDays(-1));
        };
        Payout.Edit = [](QWidget* W) -> QLineEdit* {
            return As<TModifyOptionDealFrm>(W)->PayoutEdt->EditText();
        };
    }
    // The symbol editor's swap and commission, of EURUSD.
    for (const char* Name : {"symbol-swap-long", "symbol-commission"}) {
        const bool Swap = Name[7] == 's';
        TAmountField& F = List.emplace_back();
        F.Name = Name;
        F.Kind = Swap ? "cents signed any" : "cents unsigned any";
        F.Code = 1070;
        F.At = Swap ? 6 : 18;
        F.OwnLoop = "TAddSymbol";
        F.Open = [](T& Test) -> QWidget* {
            ShowAddSymbol(Test.Main.get(), Test.Main->Session(), QStringLiteral("EURUSD"));
            return nullptr;
        };
        F.Ready = [](T&, QWidget* W) { As<TAddSymbol>(W)->ListGroupSymbol->setCurrentRow(2); };
        F.Shown = ShownOf(AddSymbolForm);
        F.Edit = [Swap](QWidget* W) {
            return Swap ? As<TAddSymbol>(W)->SwapLongEdit : As<TAddSymbol>(W)->CommissionEdit;
        };
        F.Button = [](QWidget* W) -> QWidget* { return As<TAddSymbol>(W)->CreateSymbolBtn; };
        F.Settled = [](QWidget*) { return !AddSymbolForm || !AddSymbolForm->isVisible(); };
    }
    {
        // The account editor's minimum deposit, in whole units; last, as the account's minimum
        // deposit changed holds back the option purchase.
        TAmountField& F = List.emplace_back();
        F.Name = "account-min-deposit";
        F.Kind = "whole unsigned any required";
        F.Code = 1062;
        F.At = 16;
        F.Open = [](T& Test) -> QWidget* {
            // The account as the peer holds it after the last change: an editor open when the
            // account's data comes would close as changed by another.
            const int Held = Test.Peer->WithData(
                [&](TDemoDataSet& D) { return D.FindAccount(Test.AccountID)->MinDeposit; });
            Test.PumpUntil([&] {
                const Structure::TTrader* A =
                    Test.Main->Session().Data->MainFilter()->GetTraderByID(Test.AccountID);
                return A && A->MinDeposit == Held;
            });
            Test.Main->PageContext().SetCurrentTraderID(Test.AccountID);
            Test.Main->Menus->AEditClient->trigger();
            return NewAccountForm.data();
        };
        F.Shown = ShownOf(NewAccountForm);
        F.Edit = [](QWidget* W) -> QLineEdit* { return As<TNewAccountForm>(W)->MinDepositEdit->EditText(); };
        F.Button = [](QWidget* W) -> QWidget* { return As<TNewAccountForm>(W)->MainBtn; };
        F.Said = [](QWidget* W) { return SaidOn(As<TNewAccountForm>(W)->MinDepositEdit); };
        F.Settled = [](QWidget*) { return !NewAccountForm || !NewAccountForm->isVisible(); };
        // The account's required texts and its e-mail, emptied or malformed, in the same editor.
        const TAmountField MinDeposit = F;
        const std::pair<const char*, TKELMSpinEdit* TNewAccountForm::*> Texts[] = {
            {"account-name", &TNewAccountForm::NameEdit},
            {"account-surname", &TNewAccountForm::SurnameEdit},
            {"account-country", &TNewAccountForm::CountryEdit},
            {"account-email", &TNewAccountForm::EmailEdit}};
        for (const auto& [Name, Member] : Texts) {
            TAmountField& Text = List.emplace_back(MinDeposit);
            Text.Name = Name;
            Text.Kind = Member == &TNewAccountForm::EmailEdit ? "email" : "required";
            Text.Edit = [Member](QWidget* W) -> QLineEdit* { return (As<TNewAccountForm>(W)->*Member)->EditText(); };
            Text.Said = [Member](QWidget* W) { return SaidOn(As<TNewAccountForm>(W)->*Member); };
        }
    }
    // An account that trades in money: the amounts of the order windows, whole. The changes come
    // first, while the account's free margin is as the fixture left it.
    {
        TAmountField& F = ChangePosition("change-position-amount", "whole unsigned any", 4);
        F.Money = true;
        F.Edit = [](QWidget* W) { return As<TNewChangePositionForm>(W)->VolumeCmbBox->Edit(); };
        F.Said = [](QWidget* W) { return SaidOn(As<TNewChangePositionForm>(W)->VolumeCmbBox); };
    }
    {
        TAmountField& F = List.emplace_back();
        F.Name = "change-pending-order-amount";
        F.Kind = "whole unsigned any";
        F.Money = true;
        F.Code = 2008;
        F.At = 4;
        F.Open = [](T& Test) -> QWidget* {
            Test.Pane().Openers.ChangePositionOrOrder(Test.AccountID, Test.FirstOrder(), true);
            return ChangePendingOrderForm.data();
        };
        F.Shown = ShownOf(ChangePendingOrderForm);
        F.Edit = [](QWidget* W) { return As<TChangePendingOrderForm>(W)->VolumeOrder->Edit(); };
        F.Button = [](QWidget* W) -> QWidget* { return As<TChangePendingOrderForm>(W)->ChangeOrderBtn; };
        F.Said = [](QWidget* W) { return SaidOn(As<TChangePendingOrderForm>(W)->VolumeOrder); };
        F.Settled = [](QWidget*) { return ChangePendingOrderForm.isNull(); };
    }
    {
        TAmountField& F = List.emplace_back();
        F.Name = "new-order-amount";
        F.Kind = "whole unsigned any";
        F.Money = true;
        F.Code = 1066;
        F.At = 3;
        F.Open = [](T& Test) -> QWidget* {
            Test.Main->Controls->ActionByName(QStringLiteral("ANewMarketOrder"))->trigger();
            return NewOrder::Instance();
        };
        F.Shown = [] { return NewOrder::Instance() && NewOrder::Instance()->isVisible(); };
        F.Edit = [](QWidget* W) { return As<TNewOrderForm>(W)->VolumeOrder->Edit(); };
        F.Button = [](QWidget* W) -> QWidget* { return As<TNewOrderForm>(W)->OpenOrderBtn; };
        F.Said = [](QWidget* W) { return SaidOn(As<TNewOrderForm>(W)->VolumeOrder); };
        F.Settled = [](QWidget*) { return !NewOrder::Instance(); };
    }
    {
        TAmountField& F = List.emplace_back();
        F.Name = "new-pending-order-amount";
        F.Kind = "whole unsigned any";
        F.Money = true;
        F.Code = 1067;
        F.At = 3;
        F.Open = [](T& Test) -> QWidget* {
            Test.Main->Menus->ANewPendingOrder->trigger();
            return NewPendingOrderForm.data();
        };
        F.Ready = [](T&, QWidget* W) { As<TNewPendingOrderForm>(W)->TypeTab->setCurrentIndex(3); };
        F.Shown = ShownOf(NewPendingOrderForm);
        F.Edit = [](QWidget* W) { return As<TNewPendingOrderForm>(W)->VolumeCmb->lineEdit(); };
        F.Button = [](QWidget* W) -> QWidget* { return As<TNewPendingOrderForm>(W)->SetButton; };
        F.Said = [](QWidget* W) { return As<TNewPendingOrderForm>(W)->VolumeCmb->toolTip(); };
        F.Settled = [](QWidget*) { return NewPendingOrderForm.isNull(); };
    }
    {
        // The EURUSD position bought: its amount is above a thousand.
        TAmountField& F = List.emplace_back();
        F.Name = "close-position-amount";
        F.Kind = "whole unsigned any";
        F.Money = true;
        F.Code = 1039;
        F.At = 2;
        F.Open = [](T& Test) -> QWidget* {
            Test.Pane().Openers.CloseOrder(Test.AccountID, Test.PositionOf("EURUSD"), false);
            return ClosePositionFrm.data();
        };
        F.Ready = [](T&, QWidget* W) { ClickThroughWindow(As<TClosePositionFrm>(W)->PartCloseRb); };
        F.Shown = ShownOf(ClosePositionFrm);
        F.Edit = [](QWidget* W) { return As<TClosePositionFrm>(W)->VolumeOrder->lineEdit(); };
        F.Button = [](QWidget* W) -> QWidget* { return As<TClosePositionFrm>(W)->ClosePositionBtn; };
        F.Said = [](QWidget* W) { return As<TClosePositionFrm>(W)->VolumeOrder->toolTip(); };
        F.Settled = [](QWidget*) { return ClosePositionFrm.isNull(); };
    }
    return List;
}

bool TypedAmountsTest::TypeAndSend(const TAmountField& F, const char* RowKind, const QString& Typed,
                                   const std::optional<double>& Value, const QString& Reason,
                                   std::optional<TWayIn> Way, QWidget* W) {
    QLineEdit* Edit = F.Edit(W);
    QWidget* Button = F.Button(W);
    const int Before = int(Sent(F.Code).size());
    const QString Shown = Edit->text();
    std::optional<double> Expected = Value;
    if (Typed.isNull()) {
        // The record's own amount left as shown, something else changed.
        F.Nudge(W);
        Pump();
        EXPECT_EQ(Edit->text(), Shown) << "the record's amount stays as shown";
        SaveShot(W, QStringLiteral("typed-amount-as-held-%1-%2").arg(QLatin1String(F.Name), StartLocale()));
        Expected = F.Record(*this, W);
    } else {
        if (!Way)
            TypeOver(Edit, Typed);
        else if (!BringIn(Edit, Typed, *Way))
            return false;
        Pump();
        EXPECT_EQ(Edit->text(), Typed) << "every key kept";
    }
    if (Expected) {
        const double Wire = F.OnWire(W, *Expected);
        if (!PumpUntil([&] { return Button->isEnabled(); })) {
            ADD_FAILURE() << "not ready to send: " << Hints(W);
            return true;
        }
        const QPointer<QWidget> Alive = W;
        ClickThroughWindow(Button);
        if (!PumpUntil([&] { return Sent(F.Code).size() == Before + 1; })) {
            ADD_FAILURE() << "nothing sent: " << (Alive ? Hints(Alive) : std::string()) << " "
                          << LastNotice().toStdString();
            return true;
        }
        EXPECT_NEAR(Sent(F.Code).last().value(F.At).toDouble(), Wire, 1e-9)
            << Sent(F.Code).last().join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(PumpUntil([&] { return !Alive || F.Settled(Alive); }));
        return true;
    }
    if (F.TellsAtPress(RowKind)) {
        // The editor says it when its button is pressed: the field's caption and why.
        ClickThroughWindow(Button);
        Pump(150);
        EXPECT_TRUE(LastNotice().endsWith(QLatin1Char(' ') + Reason)) << LastNotice().toStdString();
    } else {
        EXPECT_EQ(F.Said ? F.Said(W) : SaidOn(Edit), Reason);
        // Shown at once beside the field, however the text came, once: not a balloon and a tip;
        // and it stays there with the pointer gone elsewhere, until the text is mended.
        for (const bool PointerAway : {false, true}) {
            if (PointerAway) {
                QTest::mouseMove(W->windowHandle(), QPoint(W->width() - 2, 2));
                Pump(50);
            }
            const QList<QRect> Shown = ShownReasons(W, Reason);
            EXPECT_EQ(Shown.size(), 1) << "the reason shows once, beside the field"
                                       << (PointerAway ? ", the pointer away: " : ": ") << Hints(W);
            if (Shown.size() == 1)
                ExpectBeside(W, Edit, Shown.front());
        }
        EXPECT_FALSE(Button->isEnabled()) << "the main button stays off while the field refuses";
        EXPECT_EQ(ToldReason(Button), Reason) << "the main button held off says why";
        // Each field's first refusal, as the manager sees it.
        if (!FPictured.contains(QLatin1String(F.Name))) {
            FPictured << QLatin1String(F.Name);
            SaveWithNotices(
                W, QStringLiteral("typed-amount-refused-%1-%2").arg(QLatin1String(F.Name), StartLocale()));
        }
        ClickThroughWindow(Button);
        Pump(150);
    }
    EXPECT_EQ(Sent(F.Code).size(), Before) << "sent what the field refuses";
    return true;
}

void TypedAmountsTest::RunTable(bool Money) {
    // A row's locale is the one the program started with ("all": every locale). "~" is the locale's
    // decimal separator, "^" its group separator (a plain space where it groups with a blank).
    struct TRow {
        const char* Locale;
        const char* Kind; // the rows of a kind of field, or of one field by name
        const char* Typed;
        std::optional<double> Value; // on the wire; none: refused
        QString Reason = {};
        std::optional<TWayIn> Way = {}; // how it comes; none: typed key by key over the field
    };
    const QString OneSeparator = QStringLiteral("Type one decimal separator only");
    const QString NotAnAmount = QStringLiteral("Not an amount"),
                  NoMinus = QStringLiteral("No negative amounts");
    const QString WholeOnly = QStringLiteral("Whole amounts only");
    const QString EmptyField = cMFEmptyField, SpecifyAmount = cMOFSpecifyAmount,
                  NoEmail = cWCTAccountListFormErrormail;
    const TRow Rows[] = {
        // The record's own amount, left as shown, goes out as held (first, while the amounts are the
        // records' own).
        {"all", "record", nullptr, std::nullopt},
        {"all", "cents", "1^000~50", 1000.5},
        {"all", "cents", "2500~5", 2500.5},
        {"all", "cents", "1~000~50", std::nullopt, OneSeparator},
        {"all", "cents", "25~505", std::nullopt, QStringLiteral("At most 2 decimals")},
        {"all", "whole", "1^000", 1000},
        {"all", "whole", "12~5", std::nullopt, WholeOnly},
        // A field of whole amounts given separators and cents: refused, never joined.
        {"all", "whole", "1^000~50", std::nullopt, WholeOnly},
        {"all", "whole", "1~0~0", std::nullopt, OneSeparator},
        // The swap is signed; a separator of another locale says where the cents go, unless the
        // locale does not group with it.
        {"all", "swap", "1^000~50", 1000.5},
        {"all", "swap", "-1^000~5", -1000.5},
        {"all", "swap", "1~000~50", std::nullopt, OneSeparator},
        {"C", "swap", "25,50", std::nullopt, QStringLiteral("Type the cents after \".\"")},
        {"en_US", "swap", "25,50", std::nullopt, QStringLiteral("Type the cents after \".\"")},
        {"de_DE", "swap", "25.50", std::nullopt, QStringLiteral("Type the cents after \",\"")},
        {"de_DE", "swap", "1,000.50", std::nullopt, QStringLiteral("Type the cents after \",\"")},
        {"fr_FR", "swap", "25.50", 25.5},
        // The closed trade's swap takes five decimals.
        {"all", "closed-trade-swap", "-1^000~12345", -1000.12345},
        {"all", "closed-trade-swap", "1~123456", std::nullopt, QStringLiteral("At most 5 decimals")},
        // A letter stays where it was typed or brought, and is told; so is a minus where the field
        // takes none. A signed field takes a minus typed first.
        {"all", "any", "12a~5", std::nullopt, NotAnAmount},
        {"all", "any", "12a~5", std::nullopt, NotAnAmount, wiCtrlV},
        {"all", "any", "12a~5", std::nullopt, NotAnAmount, wiMenuPaste},
        {"all", "any", "1~5~5", std::nullopt, OneSeparator},
        {"all", "unsigned", "-5", std::nullopt, NoMinus},
        {"all", "unsigned", "-0", std::nullopt, NoMinus, wiMiddle},
        {"all", "unsigned", "-0", std::nullopt, NoMinus, wiDrop},
        {"all", "signed", "-25~5", -25.5},
        {"all", "signed", "-12a", std::nullopt, NotAnAmount, wiShiftInsert},
        // A new trade takes no zero margin however it is written; a trade recorded with none keeps
        // it however it is written.
        {"all", "new-margin", "0", std::nullopt, QStringLiteral("Invalid parameter")},
        {"all", "new-margin", "0~00", std::nullopt, QStringLiteral("Invalid parameter")},
        {"all", "recorded-margin", "0", 0.0},
        {"all", "recorded-margin", "0~00", 0.0},
        // An emptied field, a sum of nothing and an address that is none say so on the field.
        {"all", "required", "", std::nullopt, EmptyField, wiType},
        {"all", "nonzero", "0", std::nullopt, SpecifyAmount},
        {"all", "nonzero", "", std::nullopt, SpecifyAmount, wiType},
        {"all", "email", "a@b", std::nullopt, NoEmail},
        {"all", "email", "a@b", std::nullopt, NoEmail, wiCtrlV},
        {"all", "email", "a@b", std::nullopt, NoEmail, wiShiftInsert},
        {"all", "email", "a@b", std::nullopt, NoEmail, wiMenuPaste},
        {"all", "email", "a@b", std::nullopt, NoEmail, wiMiddle},
        {"all", "email", "a@b", std::nullopt, NoEmail, wiDrop},
    };
    MoneyGroup = Money;
    MoreData = [this](TDemoDataSet& D) {
        TDemoAccount& A = D.Accounts.front();
        for (TDemoPosition& P : A.Positions)
            if (P.Symbol == QLatin1String("GBPUSD")) {
                P.Commission = cPositionCommission;
                P.Swap = cPositionSwap;
            }
        const TDemoSymbol& Euro = *D.FindSymbol(QStringLiteral("EURUSD"));
        TDemoDeal Deal;
        Deal.Symbol = Euro.Name;
        Deal.OperationType = QStringLiteral("Buy");
        Deal.Volume = 0.5;
        Deal.OpenDate = D.StartTime() - 3;
        Deal.CloseDate = D.StartTime() - 2;
        Deal.OpenPrice = Euro.Bid - 0.0020;
        Deal.ClosePrice = Euro.Bid;
        Deal.Profit = 100;
        Deal.Commission = cTradeCommission;
        Deal.TypeOfClosure = 210;
        const TDemoDeal& Added = D.AddDeal(A, Deal);
        FTrade.OperationID = Added.ID;
        FTrade.TraderID = A.ID;
        FTrade.SymbolName = Added.Symbol;
        FTrade.OperationType = Added.OperationType;
        FTrade.Volume = Added.Volume;
        FTrade.Margin = Added.Margin;
        FTrade.OpenDateTime = Added.OpenDate;
        FTrade.CloseDateTime = Added.CloseDate;
        FTrade.OpenPrice = Added.OpenPrice;
        FTrade.ClosePrice = Added.ClosePrice;
        FTrade.QuoteClosePrice = Added.QuoteClosePrice;
        FTrade.DepositClosePrice = Added.DepositClosePrice;
        FTrade.TypeOfClosure = Added.TypeOfClosure;
        FTrade.Commission = Added.Commission;
        FTrade.Profit = Added.Profit;
    };
    ASSERT_TRUE(LogIn());
    // A modal notice (the deposit's success) closes itself by the console's clock, which the test
    // holds still: it is closed as soon as it shows.
    auto* Notices = new QTimer(Main.get());
    QObject::connect(Notices, &QTimer::timeout, [] {
        if (auto* Notice = qobject_cast<TSystemMessageForm*>(QApplication::activeModalWidget()))
            Notice->close();
    });
    Notices->start(20);
    const QString Point = QLocale().decimalPoint();
    const QString Group =
        QLocale().groupSeparator().trimmed().isEmpty() ? QStringLiteral(" ") : QLocale().groupSeparator();
    int Checked = 0;
    for (const TAmountField& F : Fields()) {
        if (F.Money != Money)
            continue;
        for (const TRow& Row : Rows) {
            if (!F.Takes(Row.Kind) || (QLatin1String(Row.Locale) != QLatin1String("all") &&
                                       StartLocale() != QLatin1String(Row.Locale)))
                continue;
            const QString Typed = Row.Typed
                                      ? QString::fromUtf8(Row.Typed).replace(u'~', Point).replace(u'^', Group)
                                      : QString();
            SCOPED_TRACE(std::string(F.Name) + " <- " + (Row.Typed ? Typed.toStdString() : "as shown") +
                         (Row.Way ? " by " + WayName(*Row.Way) : std::string()) + " under " +
                         StartLocale().toStdString());
            ASSERT_TRUE(WithWindow(*this, F,
                                   [&](QWidget* W) {
                                       if (TypeAndSend(F, Row.Kind, Typed, Row.Value, Row.Reason, Row.Way, W))
                                           ++Checked;
                                   }))
                << F.Name << " did not open";
        }
    }
    EXPECT_GT(Checked, 0);
}

TEST_P(TypedAmountsTest, AnAmountTypedIsTheAmountSentOrRefusedWithItsReason) {
    RunTable(false);
}

TEST_P(TypedAmountsTest, AnAmountOfAnAccountTradingInMoneyIsTheAmountSentOrRefusedWithItsReason) {
    RunTable(true);
}

INSTANTIATE_TEST_SUITE_P(Paging, TypedAmountsTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Local"); });

} // namespace
