/*
 * Shows one open position of an account for editing and turns on its main button once a valid edit
 * differs from the record. An edit runs its field's handler, which checks the input, renews the
 * previews that depend on it and ends in UpdateButton, where IsModified compares the fields with
 * the position looked up again by its number. FUpdating silences these handlers while code writes
 * to the fields, so it must be set around a fill and cleared afterwards. After a request, FWait
 * and FOutcome decide between a return to editing, a held button and closing with a notice.
 */
#include "trading/windows/ChangePosition.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/all_codes_Unit.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCalendarPicker/DateTimeInput.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMHint/FieldReason.h"
#include "components/KELMRadioButton/KELMRadioButton.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/login/DialogParts.h"
#include "model/KelmFunctions_Model.h"
#include "model/Structure.h"
#include "trading/rules/NewOrderChecks.h"
#include "trading/rules/TradeFunction.h"
#include "trading/rules/TradeHost.h"
#include "trading/rules/TradeMoney.h"
#include "trading/windowparts/ChangeStops.h"
#include "trading/windowparts/OrderInputs.h"
#include "trading/windowparts/OrderWait.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "trading/windowparts/TradeOutcome.h"
#include "windows/HeldRequests.h"
#include "windows/RequestWait.h"

#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QTimeEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>

using TradeMoney::MoneyText;
using TradeMoney::ShowCheck;
using namespace Structure;
using namespace StopsCalculator;
using TradeFunction::IsSameValue;

// A QPointer turns null by itself when the window is destroyed, so a plain test of it tells
// whether a window exists, however that window came to be closed.
QPointer<TNewChangePositionForm> NewChangePositionForm;

namespace {

constexpr int cWidth = 492, cHeight = 469;
using NewOrderChecks::cMaxLots;
using NewOrderChecks::cMaxMoney;
// Three columns with gaps of 12: 12 + 148 + 12 = 172, 172 + 148 + 12 = 332, and the last ends at
// 332 + 148 = 480, which leaves 12 of the width of 492. Change one of these numbers and the others
// must follow.
constexpr int cLeft = 12, cMiddle = 172, cRight = 332, cField = 148;

// The short date format of the user's locale, its year in four digits as the picker keeps it.
QString ShortDateFormat() {
    return DateTimeInput::LocaleDateFormat();
}

// Gives an invalid QDateTime for a value without a valid date or with a negative time of day, so
// callers that may meet such a value test isValid() first.
QDateTime FromDateTime(TDateTime Value) {
    const QDate Date = DateTimeUnit::DateOfDateTime(Value);
    const qint64 MSecs = DateTimeUnit::MSecsOfDay(Value);
    if (!Date.isValid() || MSecs < 0)
        return QDateTime();
    // A full 86400000 ms is no valid QTime, so the count is capped at 23:59:59.999 of the same
    // day.
    return QDateTime(Date, QTime::fromMSecsSinceStartOfDay(int(std::min<qint64>(MSecs, 86399999))));
}

// An amount of the position as the account's records hold it: to the cent, or with the decimals it
// has beyond them, never rounded away.
QString RecordAmountText(double Value) {
    constexpr int cMostDecimals = 8;
    // Takes the first number of decimals whose text reads back as the same value: -8.5 settles at
    // two as "-8.50", while 1.234 would read back as 1.23 and goes on to three. A value that fails
    // from two to seven decimals is written with eight.
    for (int Decimals = 2; Decimals < cMostDecimals; ++Decimals) {
        const QString Text = MoneyFormat::FormatDigits(Value, Decimals);
        if (IsSameValue(MoneyFormat::ReadTyped(Text, Decimals, true).Value, Value))
            return Text;
    }
    return MoneyFormat::FormatDigits(Value, cMostDecimals);
}

// A picker's check: the red frame, and the reason in the balloon every field tells it in (its tool
// tip, which the balloon keeps silent, holds it too).
void ShowPlainCheck(QWidget* Control, const QString& Hint) {
    // An empty hint clears the frame, the tool tip and the balloon, so a check must call this when
    // it passes too, or the old mark stays.
    Control->setStyleSheet(Hint.isEmpty() ? QString() : QStringLiteral("border:1px solid #DA3B45;"));
    Control->setToolTip(Hint);
    TellReason(Control, Hint);
}

} // namespace

TNewChangePositionForm::TNewChangePositionForm(QWidget* AOwner, IMainForm& Main,
                                               std::unique_ptr<ITradeHost> Host, int TraderID, int PositionID)
    : TChangeWindow(Main, std::move(Host), TraderID, QSize(cWidth, cHeight), AOwner),
      FPositionID(PositionID) {
    setObjectName(QStringLiteral("NewChangePositionForm"));
    // The callbacks use FOutcome, which is created only further down. They read the member when
    // they run, so no wait may begin before the constructor has set it.
    FWait = AddOrderWait(
        this,
        [this] {
            return QList<QWidget*>{CloseBtn, CancelBtn};
        },
        [this](const QString& Reason, bool TimedOut) {
            // Refused, or no word of it in time: back to editing with the reason; nothing is sent
            // again. Without a word, the account's positions tell the outcome, now or once the link
            // is back.
            MainBtnChangeActive();
            // A refusal is a final answer, so there is no outcome left to look for. After a
            // time-out the change may still have been made: when WaitEnded takes the matter over,
            // the message below is skipped.
            if (!TimedOut)
                FOutcome->Forget();
            else if (FOutcome->WaitEnded(Reason, false))
                return;
            TellWaitEnded(FMain, {ChangePositionBtn}, Reason, TimedOut);
        },
        [this] { FOutcome->Answered(); });
    FWait->SetAsked(cRWAskedPosition);
    FOutcome = new TTradeOutcome(this, *FHost, FTraderID);
    FOutcome->Find = [this](bool Whole) { return ListedOutcome(Whole); };
    // FExecuting is cleared and the wait finished before close(), because closeEvent passes
    // through CloseUnlessLocked. The notice goes to the main form, as this window is closing.
    FOutcome->Close = [this](const QString& Notice) {
        FExecuting = false;
        FWait->Finish();
        TRequestWait::SwallowClicks();
        close();
        FMain.ShowNotice(Notice, 3000, false);
    };
    FOutcome->Orphan = [this] {
        // This check may run when the window is gone, so it captures the account, the position
        // number and the sent values by value and not this. SentChange() is read when Orphan is
        // called, not when the check runs. An account missing from the data gives an empty notice.
        return TTradeOutcome::TListedCheck(
            [TraderID = FTraderID, PositionID = FPositionID, Sent = SentChange()](const Structure::TData& Data, bool Whole) {
                const TTrader* T = DataTrader(Data, TraderID);
                return T ? Outcome(T, PositionID, Sent, Whole) : QString();
            });
    };
    FOutcome->Request = [this] {
        return std::pair{1125, HeldFixedText({{QStringLiteral("position"), QString::number(FPositionID)}})};
    };
    // While the outcome is held the button carries the status text, and UpdateButton keeps it off
    // because it asks IsHeld(). On release the normal caption returns and the fields are judged
    // afresh.
    FOutcome->Hold = [this](bool Held, const QString& Status) {
        SetMainButtonText(Held ? Status : cMCPModify);
        UpdateButton();
    };
    // The symbol and side are set before the controls are built, captioned and filled. The
    // position is looked up again for the fill below, and a null result skips that step.
    if (const TPosition* P = Position())
        SetItemSymbol(P->SymbolName(), P->PositionType == TradeFunction::cSideBuy);
    CreateControls();
    // The server's day is the picker's latest: a later day typed is refused on the picker itself.
    TDateFieldHold::FollowServerDay(OpenDatePicker, [Session = &Main] { return OpenDateClock(*Session); });
    // Filling sets the fields one after another. Without the flag the first SetText would run the
    // checks and previews against fields that are still empty.
    FUpdating = true;
    InitLang();
    if (const TPosition* P = Position())
        FillFromPosition(*P);
    FUpdating = false;
    RefreshOnQuote(FSymbolName);
    // Right after the fill the fields show the position's own values, so there is nothing to send
    // until the first edit.
    ChangePositionBtn->setEnabled(false);
}

TNewChangePositionForm::~TNewChangePositionForm() = default;

// --- controls ---

void TNewChangePositionForm::CreateControls() {
    PaintOrderBackground(this);

    const TOrderCaption Strip =
        AddOrderCaption(this, QStringLiteral("HeaderPnl"), 32, 200, QStringLiteral("HeaderChangePositionLbl"),
                        QStringLiteral("CloseBtn"));
    HeaderPnl = Strip.Panel;
    HeaderChangePositionLbl = Strip.Caption;
    CloseBtn = Strip.Close;
    HeaderPositionNumberLbl = PlaceLabel(HeaderPnl, "HeaderPositionNumberLbl", QRect(212, 0, 200, 32),
                                         QColor(0x75, 0x75, 0x75), 13);

    SymbolLbl = PlaceLabel(this, "SymbolLbl", QRect(cLeft, 40, 150, 20), QColor(0x19, 0x19, 0x19), 14, true);
    TypePositionLbl =
        PlaceLabel(this, "TypePositionLbl", QRect(cMiddle, 40, 150, 20), QColor(0x47, 0x47, 0x47), 13, true);

    auto Caption = [this](const char* Name, int X, int Y) {
        return PlaceLabel(this, Name, QRect(X, Y, cField, 16));
    };
    auto Spin = [this](const char* Name, int X, int Y) {
        return AddPriceInput(this, Name, QRect(X, Y, cField, 28));
    };
    VolumeLbl = Caption("VolumeLbl", cLeft, 66);
    VolumeCmbBox = AddVolumeInput(this, "VolumeCmbBox", cLeft, 84, cField);
    // Runs on typing and on a choice from the list. The volume feeds the margin, the lots shown in
    // money mode and the profit, so all of these are renewed before the button is judged.
    VolumeCmbBox->OnChange = [this](QObject*) {
        if (FUpdating)
            return;
        CheckVolume();
        ShowMarginPreview();
        RefreshOnQuote(FSymbolName);
        ShowCalcVolume();
        ShowProfitPreview();
        UpdateButton();
    };
    // The items are rebuilt at each opening, from the precision and the maximum that hold at that
    // moment.
    VolumeCmbBox->OnDropDown = [this](QObject*) { FillVolumeList(); };
    CalcVolumeLbl =
        PlaceLabel(this, "CalcVolumeLbl", QRect(cLeft, 116, cField + 10, 16), QColor(0x75, 0x75, 0x75), 11);
    // Stays hidden when trading in lots; FillFromPosition shows it in money mode, where the lots
    // have to be worked out from the amount.
    CalcVolumeLbl->setVisible(false);

    OpenPriceLbl = Caption("OpenPriceLbl", cMiddle, 66);
    OpenPriceSpinEdit = Spin("OpenPriceSpinEdit", cMiddle, 84);
    // The stops get the open price through Context, so they are recounted here. In money mode
    // VolumeLots() converts with this price too, which is why the margin and lots previews follow
    // a price edit.
    OpenPriceSpinEdit->OnChange = [this](TKELMSpinEdit*) {
        if (FUpdating)
            return;
        CheckOpenPrice();
        Stops->Recount();
        ShowProfitPreview();
        ShowMarginPreview();
        ShowCalcVolume();
        UpdateButton();
    };

    MarginPnl = new QWidget(this);
    MarginPnl->setObjectName(QStringLiteral("MarginPnl"));
    MarginPnl->setGeometry(cRight, 66, cWidth - cRight - 12, 46);
    MarginNameLbl = PlaceLabel(MarginPnl, "MarginNameLbl", QRect(0, 0, 148, 16));
    MarginLbl = PlaceLabel(MarginPnl, "MarginLbl", QRect(0, 22, 148, 18), QColor(0x19, 0x19, 0x19), 12, true);
    MarginCheck = MakeCheckBox(this, cRight, 160);
    MarginCheck->setObjectName(QStringLiteral("MarginCheck"));
    MarginCheck->setFixedWidth(cWidth - cRight - 12);
    MarginCheck->OnClick = [this](QWidget*) { ShowMarginPreview(); };
    ChangeMarginLbl = new QLabel(this);
    ChangeMarginLbl->setObjectName(QStringLiteral("ChangeMarginLbl"));
    ChangeMarginLbl->setTextFormat(Qt::RichText);
    ChangeMarginLbl->setGeometry(cRight, 210, cWidth - cRight - 12, 20);
    ChangeMarginLbl->setVisible(false);

    OpenDateLbl = Caption("OpenDateLbl", cLeft, 138);
    OpenDatePicker = new TDateTimeInputOf<QDateEdit>(this);
    OpenDatePicker->setObjectName(QStringLiteral("OpenDatePicker"));
    OpenDatePicker->setGeometry(cLeft, 156, cField, 28);
    OpenDatePicker->setCalendarPopup(true);
    OpenDatePicker->setDisplayFormat(ShortDateFormat());
    OpenDatePicker->setMinimumDate(QDate(1900, 1, 1));
    // The time is checked again after a date edit because its upper limit applies on the server's
    // own day only: 23:00 may be fine for yesterday and too late for today.
    connect(OpenDatePicker, &QDateEdit::dateChanged, this, [this] {
        if (FUpdating)
            return;
        CheckDate();
        CheckTime();
        UpdateButton();
    });
    OpenTimeLbl = Caption("OpenTimeLbl", cMiddle, 138);
    OpenTimeSpinEdit = new TDateTimeInputOf<QTimeEdit>(this);
    OpenTimeSpinEdit->setObjectName(QStringLiteral("OpenTimeSpinEdit"));
    OpenTimeSpinEdit->setGeometry(cMiddle, 156, cField, 28);
    OpenTimeSpinEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    connect(OpenTimeSpinEdit, &QTimeEdit::timeChanged, this, [this] {
        if (FUpdating)
            return;
        CheckTime();
        UpdateButton();
    });
    // A typed text the picker refuses changes no date, yet the button must hear of it.
    FDates.Watch({OpenDatePicker, OpenTimeSpinEdit}, [this] {
        if (FUpdating)
            return;
        CheckDate();
        CheckTime();
        UpdateButton();
    });

    SwapLbl = Caption("SwapLbl", cLeft, 192);
    SwapSpinEdit = Spin("SwapSpinEdit", cLeft, 210);
    CommissionLbl = Caption("CommissionLbl", cMiddle, 192);
    CommissionSpinEdit = Spin("CommissionSpinEdit", cMiddle, 210);
    for (TKELMSpinEdit* E : {SwapSpinEdit, CommissionSpinEdit}) {
        E->SetPrecision(2);
        // Money: read as typed, to the cent, or refused with its reason. A commission is charged
        // (negative) as often as it is paid, and so is a swap: both take a minus.
        E->SetTypedAmount(2);
        E->SetSigned(true);
        E->ValueConstraints().SetMinFloat(-cMaxMoney);
        E->ValueConstraints().SetMaxFloat(cMaxMoney);
        // One handler serves both fields, so E is captured by value: it is the loop's variable and
        // is gone when the handler runs. The stops are refreshed because Context hands them the
        // swap and the commission.
        E->OnChange = [this, E](TKELMSpinEdit*) {
            if (FUpdating)
                return;
            if (E == SwapSpinEdit)
                CheckSwap();
            else
                CheckCommission();
            Stops->Refresh();
            ShowProfitPreview();
            UpdateButton();
        };
    }

    Stops = new TChangeStops(this, TChangeStops::srPosition, 250, cLeft, 252, 228);
    Stops->Currency = FCurrency;
    // Called whenever the stops need their surroundings, so it reads the fields at that moment and
    // nothing has to be pushed to the stops beforehand.
    Stops->Context = [this] {
        NewOrderChecks::TOrderContext O =
            StopsContext(NewOrderChecks::otPosition, OpenPriceSpinEdit->FloatValue(), VolumeLots());
        // The position's money results count its commission and swap as typed; a text that does
        // not read counts as the position's own.
        TStopsCalculator& C = O.Calc;
        const TPosition* P = Position();
        // The condition groups as (no refusal or no position) ? typed : recorded. With the
        // position gone there is no record to fall back on, so the typed value is taken even if it
        // is refused, and P is not dereferenced.
        C.Commission = CommissionHint().isEmpty() || !P ? CommissionValue() : P->Commission;
        C.Swap = SwapHint().isEmpty() || !P ? SwapValue() : P->Swap;
        C.RoundProfitPrice = false;
        return O;
    };
    Stops->OnChanged = [this] { UpdateButton(); };

    ProfitNameLbl = PlaceLabel(this, "ProfitNameLbl", QRect(cLeft, 384, 60, 20));
    ProfitLbl = new QLabel(this);
    ProfitLbl->setObjectName(QStringLiteral("ProfitLbl"));
    ProfitLbl->setTextFormat(Qt::RichText);
    ProfitLbl->setGeometry(72, 384, 150, 20);
    ChangeProfitLbl = new QLabel(this);
    ChangeProfitLbl->setObjectName(QStringLiteral("ChangeProfitLbl"));
    ChangeProfitLbl->setTextFormat(Qt::RichText);
    ChangeProfitLbl->setGeometry(230, 384, 250, 20);
    ChangeProfitLbl->setVisible(false);

    CurrentPriceNameLbl = PlaceLabel(this, "CurrentPriceNameLbl", QRect(cLeft, 430, 100, 20));
    CurrentPriceLbl =
        PlaceLabel(this, "CurrentPriceLbl", QRect(112, 430, 110, 20), QColor(0x19, 0x19, 0x19), 13, true);
    const TOrderButtons Buttons = AddOrderButtons(
        this, QStringLiteral("ChangePositionBtn"), QRect(252, 422, 110, 34), QStringLiteral("CancelBtn"),
        QRect(370, 422, 110, 34), [this] { ChangePositionBtnClick(); });
    ChangePositionBtn = Buttons.Main;
    CancelBtn = Buttons.Cancel;
}

void TNewChangePositionForm::InitLang() {
    HeaderChangePositionLbl->setText(cMCPChangePositions);
    HeaderPositionNumberLbl->setText(QStringLiteral("#") + QString::number(FPositionID));
    // The number stands right behind the caption, whose width changes with the language: a caption
    // 120 pixels wide puts it at 12 + 120 + 6 = 138. It has to be moved again whenever the
    // caption's text is set.
    HeaderPositionNumberLbl->move(
        12 + HeaderChangePositionLbl->fontMetrics().horizontalAdvance(cMCPChangePositions) + 6, 0);
    VolumeLbl->setText(FIsTradingInMoney ? QStringLiteral("%1 (%2)").arg(cWCTAmount, FCurrency)
                                         : cMCPVolumeLot);
    MarginNameLbl->setText((FIsTradingInMoney ? cWCTTradePositionsFormVolume : cMCPMargin) +
                           QLatin1Char(':'));
    OpenPriceLbl->setText(cMCPOpenPrice);
    OpenDateLbl->setText(cMCPOpenDate);
    // The open date's own refusals, in the language now chosen.
    TDateFieldHold::SetRefusalTexts(OpenDatePicker, {cMCPIncorrectDate, cMCPAvailableDates});
    OpenTimeLbl->setText(cMCPOpenTime);
    // Without a currency the unit is left out altogether, so the captions don't end in empty
    // brackets.
    const QString Unit =
        FCurrency.isEmpty() ? QString() : QStringLiteral(" (") + FCurrency + QLatin1Char(')');
    SwapLbl->setText(cWCTTradePositionsFormSwap + Unit);
    CommissionLbl->setText(cMCPCommission + Unit);
    CurrentPriceNameLbl->setText(cMCPCurrentPrice + QLatin1Char(':'));
    ProfitNameLbl->setText(cMCPProfit + QLatin1Char(':'));
    ChangePositionBtn->SetText(cMCPModify);
    CancelBtn->SetText(cCancel);
    MarginCheck->SetCaption(cMCPAdjustMargin);
    ShowSideCaption(TypePositionLbl, FKoefOperationTrade > 0 ? cMOFBuy : cMOFSell, FKoefOperationTrade > 0);
    Stops->InitLang();
}

// --- lookups ---

TPosition* TNewChangePositionForm::Position() const {
    // Looked up by number on each call, as the account's lists can change while the window is
    // open. Test the result for null and don't keep the pointer between events.
    return ChangeWindow::Position(Trader(), FPositionID);
}

// A buy is closed at the bid and a sell at the ask. The result is 0 while the symbol is not there,
// so a caller has to treat 0 as no price.
double TNewChangePositionForm::ClosePrice() const {
    const TSymbol* S = Symbol();
    return S ? (FKoefOperationTrade > 0 ? S->Bid() : S->Ask()) : 0;
}

// The volume in lots whichever way the account trades. In money mode the field holds an amount,
// which is converted with the open price as typed; without the position, the account or its group
// the result is 0.
double TNewChangePositionForm::VolumeLots() const {
    const double Volume = VolumeCmbBox->FloatValue();
    if (!FIsTradingInMoney)
        return Volume;
    const TPosition* P = Position();
    const TTrader* T = Trader();
    if (!P || !T || !T->Group.get())
        return 0;
    const double Lots =
        TradeFunction::GetPositionVolumeByAmount(P, T->Group.get(), Volume, OpenPriceSpinEdit->FloatValue());
    // An infinite or NaN result becomes 0, so that it doesn't spread through the stops' context
    // and the previews.
    return std::isfinite(Lots) ? Lots : 0;
}

// --- filling ---

void TNewChangePositionForm::FillFromPosition(const TPosition& P) {
    const TSymbol* S = Symbol();
    SymbolLbl->setText(FSymbolName);
    const TTrader* T = Trader();
    // Without the account or the symbol the step falls back to 0.01 lots. The step sets both the
    // decimals of the field and the smallest valid volume.
    const TPositionStep Step = T && S ? TradeFunction::GetTradePositionStep(T, S) : ps0_01;
    const int Precision = FIsTradingInMoney ? 0 : PositionStepDigits(Step, 2);
    VolumeCmbBox->SetPrecision(Precision);
    VolumeCmbBox->SetTypedAmount(FIsTradingInMoney ? 0 : -1);
    VolumeCmbBox->SetMaxDigitLength(FIsTradingInMoney ? 8 : 3);
    VolumeCmbBox->ValueConstraints().SetMinFloat(0);
    VolumeCmbBox->ValueConstraints().SetMinValidFloat(FIsTradingInMoney ? 1 : PositionStepToValue(Step));
    VolumeCmbBox->ValueConstraints().SetMaxFloat(FIsTradingInMoney ? cMaxMoney : cMaxLots);
    FMaxVolume = FIsTradingInMoney ? cMaxMoney : cMaxLots;
    // In money mode the limit is the margin of the largest volume permitted for this side, cut
    // down to whole units because the field has no decimals: 12345.67 gives 12345. A margin that
    // is zero, negative or not finite leaves cMaxMoney in force.
    if (FIsTradingInMoney && T && S) {
        const double Lots = std::min(cMaxLots, TradeFunction::MaxVolumeOnType(T, S, P.PositionType));
        const double Money = std::floor(TradeFunction::GetMargin(S, T, P.PositionType, Lots));
        if (std::isfinite(Money) && Money > 0)
            FMaxVolume = std::min(Money, cMaxMoney);
    }
    VolumeCmbBox->ValueConstraints().SetMaxValidFloat(FMaxVolume);
    // Needs the precision and FMaxVolume set above: the items are formatted with the one and, in
    // money mode, include the other.
    FillVolumeList();
    MarginLbl->setText(MoneyText(P.Margin, FCurrency));
    // In money mode the edited amount is the margin itself, so the separate margin panel and its
    // check box have no use and the calculated lots are shown instead.
    if (FIsTradingInMoney) {
        VolumeCmbBox->SetText(FormatFixed(P.Margin, 0));
        MarginPnl->setVisible(false);
        MarginCheck->setVisible(false);
        ChangeMarginLbl->setVisible(false);
        CalcVolumeLbl->setVisible(true);
    } else {
        VolumeCmbBox->SetText(FormatFixed(P.Volume, Precision));
    }
    const QDateTime Open = FromDateTime(P.OpenDate);
    OpenDatePicker->setDate(Open.date());
    OpenTimeSpinEdit->setTime(Open.time());
    SetPriceInputFormat(OpenPriceSpinEdit, FDigits, 11);
    OpenPriceSpinEdit->SetText(FormatFixed(P.OpenPrice, FDigits));
    // The position's own swap and commission, negative or beyond what a manager may type, are
    // shown as held and go out as held while they are left so.
    FFilledCommission = {RecordAmountText(P.Commission), P.Commission};
    FFilledSwap = {RecordAmountText(P.Swap), P.Swap};
    CommissionSpinEdit->SetText(FFilledCommission.Text);
    SwapSpinEdit->SetText(FFilledSwap.Text);
    MarginCheck->SetChecked(false);
    MarginCheck->setEnabled(false);
    // Comes after the volume, open price, swap and commission, because Context reads those fields
    // when the stops are worked out.
    Stops->Load(P.TP, P.SL);
    ShowCalcVolume();
}

void TNewChangePositionForm::FillVolumeList() {
    QList<double> Values;
    if (FIsTradingInMoney) {
        // Gives 1, 10 and so on up to 100000, then 2 and 5 times 1 to 10000, with 8000 and the
        // position's own limit added. The order is put right by the sort below.
        for (int I = 0; I <= 5; ++I)
            Values << std::pow(10.0, I);
        for (int I = 0; I <= 4; ++I)
            Values << 2 * std::pow(10.0, I) << 5 * std::pow(10.0, I);
        Values << 8000 << FMaxVolume;
    } else {
        const int Precision = VolumeCmbBox->Precision();
        // With two decimals this runs from 0.01, 0.02 and 0.05 up to 100, 200 and 500. With none
        // it starts at 1, so no item is finer than the field can show.
        for (int I = -Precision; I <= 2; ++I)
            Values << std::pow(10.0, I) << 2 * std::pow(10.0, I) << 5 * std::pow(10.0, I);
        Values << 999;
    }
    std::sort(Values.begin(), Values.end());
    QStringList Items;
    // Duplicates are dropped by their text, after formatting: a money limit of 5000 equals a
    // standard item and must appear once.
    for (double V : Values) {
        const QString Text = FormatFixed(V, VolumeCmbBox->Precision());
        if (!Items.contains(Text))
            Items << Text;
    }
    const QString Current = VolumeCmbBox->Text();
    // The earlier state is put back rather than false, because FillFromPosition calls this in the
    // middle of its own fill. Clearing the flag here would wake the handlers for the fields still
    // to come.
    const bool Updating = FUpdating;
    FUpdating = true;
    VolumeCmbBox->SetItems(Items);
    VolumeCmbBox->SetText(Current);
    FUpdating = Updating;
}

// --- checks ---

QString TNewChangePositionForm::VolumeHint() const {
    // The reasons are tried in order and the first is returned: a text the field itself refuses,
    // then an empty or zero volume, then one above the limit. It changes nothing on screen.
    const double V = VolumeCmbBox->FloatValue();
    if (const QString Refusal = VolumeCmbBox->TypedAmountRefusal(); !Refusal.isEmpty())
        return Refusal;
    if (VolumeCmbBox->Text().trimmed().isEmpty() || std::fabs(V) <= 1e-12)
        return FIsTradingInMoney ? cMOFSpecifyAmount : cMOFSpecifyVolume;
    // The limit itself has to pass, and the second test keeps a tiny floating-point excess over
    // FMaxVolume from being refused.
    if (V > FMaxVolume && !IsSameValue(V, FMaxVolume))
        return (FIsTradingInMoney ? cMOFAvailableAmount : cMOFAvailableVolume) + QLatin1Char(' ') +
               FormatGeneral(FMaxVolume);
    return QString();
}

// A price is demanded only while its field can be edited; a disabled field passes even when it is
// empty.
QString TNewChangePositionForm::OpenPriceHint() const {
    return OpenPriceSpinEdit->isEnabled() &&
                   (OpenPriceSpinEdit->Text().trimmed().isEmpty() || OpenPriceSpinEdit->FloatValue() == 0)
               ? cMOFSpecifyPrice
               : QString();
}

// Tells whether the field still holds the amount the window put there. Before the fill the stored
// text is empty and the answer is false, and a text that doesn't read as a number counts as
// changed.
bool TNewChangePositionForm::IsAsFilled(const TKELMSpinEdit* Edit, const TFilledAmount& Filled) {
    if (Filled.Text.isEmpty())
        return false;
    if (Edit->Text() == Filled.Text)
        return true;
    // Typed again as it reads ("-8.5" for "-8.50"), it is the same amount.
    const std::optional<double> Typed = Edit->ReadFloat();
    return Typed && IsSameValue(*Typed, Filled.Value);
}

// While untouched, the swap is returned from the record and not read back from the field, so the
// limits and the cents that bind typed amounts don't alter it. CommissionValue works the same way.
double TNewChangePositionForm::SwapValue() const {
    return IsAsFilled(SwapSpinEdit, FFilledSwap) ? FFilledSwap.Value : SwapSpinEdit->FloatValue();
}

double TNewChangePositionForm::CommissionValue() const {
    return IsAsFilled(CommissionSpinEdit, FFilledCommission) ? FFilledCommission.Value
                                                             : CommissionSpinEdit->FloatValue();
}

// An untouched amount is accepted without a check, as the record may hold one that would be
// refused if typed. The check applies from the first real change.
QString TNewChangePositionForm::SwapHint() const {
    return IsAsFilled(SwapSpinEdit, FFilledSwap) ? QString() : AmountInputHint(SwapSpinEdit, cMCPSpecifySwap);
}

QString TNewChangePositionForm::CommissionHint() const {
    return IsAsFilled(CommissionSpinEdit, FFilledCommission)
               ? QString()
               : AmountInputHint(CommissionSpinEdit, cMCPSpecifyCommission);
}

// Answers from the hints alone, so it can be asked without drawing or clearing a mark on a field,
// unlike the Check methods. The dates and the stops play no part in it.
bool TNewChangePositionForm::CountsRead() const {
    return VolumeHint().isEmpty() && OpenPriceHint().isEmpty() && SwapHint().isEmpty() &&
           CommissionHint().isEmpty();
}

// Like the other Check methods it both judges and draws: the field's mark is set or cleared on
// each call, and true means there is no reason against the input.
bool TNewChangePositionForm::CheckVolume() {
    const QString Hint = VolumeHint();
    ShowCheck(VolumeCmbBox, Hint);
    return Hint.isEmpty();
}

bool TNewChangePositionForm::CheckOpenPrice() {
    const QString Hint = OpenPriceHint();
    ShowCheck(OpenPriceSpinEdit, Hint);
    return Hint.isEmpty();
}

// The picker's latest day, CheckDate and CheckTime all take the clock from here, so they can't
// disagree about which day the server has.
double TNewChangePositionForm::OpenDateClock(const IMainForm& Main) {
    return Main.ServerTime;
}

// Accepts dates from 1 January 1900 up to the server's day, that day included. If the server's day
// isn't known, the upper limit is dropped. FDateHint is emptied first, and a refusal by the picker
// returns before ShowPlainCheck so that the picker's own message isn't wiped.
bool TNewChangePositionForm::CheckDate() {
    const QDate Server = TDateFieldHold::ServerDay(OpenDateClock(FMain));
    const QDate Date = OpenDatePicker->date();
    FDateHint.clear();
    // A typed date the picker refused is told on the picker itself; nothing goes out meanwhile.
    if (TDateFieldHold::Refused(OpenDatePicker))
        return false;
    if (!Date.isValid() || Date < QDate(1900, 1, 1))
        FDateHint = cMCPIncorrectDate;
    else if (Server.isValid() && Date > Server)
        FDateHint =
            NewOrderChecks::FormatS(cMCPAvailableDates, {QLocale().toString(Server, ShortDateFormat())});
    ShowPlainCheck(OpenDatePicker, FDateHint);
    return FDateHint.isEmpty();
}

// Limits the time on the server's current day only: at 14:30:00 an entry of 14:30:01 is refused
// for today and accepted for yesterday. A clock of zero or less sets no limit.
bool TNewChangePositionForm::CheckTime() {
    const double Clock = OpenDateClock(FMain);
    const QDateTime Server = Clock > 0 ? FromDateTime(Clock) : QDateTime();
    FTimeHint.clear();
    if (TDateFieldHold::Refused(OpenTimeSpinEdit))
        return false;
    if (Server.isValid() && OpenDatePicker->date() == Server.date() &&
        OpenTimeSpinEdit->time() > Server.time())
        FTimeHint = TDateFieldHold::TimeAvailableUpTo(OpenTimeSpinEdit, Server.time());
    ShowPlainCheck(OpenTimeSpinEdit, FTimeHint);
    return FTimeHint.isEmpty();
}

bool TNewChangePositionForm::CheckSwap() {
    const QString Hint = SwapHint();
    ShowCheck(SwapSpinEdit, Hint);
    return Hint.isEmpty();
}

bool TNewChangePositionForm::CheckCommission() {
    const QString Hint = CommissionHint();
    ShowCheck(CommissionSpinEdit, Hint);
    return Hint.isEmpty();
}

double TNewChangePositionForm::EnteredOpenDate() const {
    return DateTimeUnit::ToDateTime(QDateTime(OpenDatePicker->date(), OpenTimeSpinEdit->time()));
}

// Besides answering, it redraws the marks of all the fields, since it runs the checks. False means
// that the position is gone, that something is refused or that nothing differs.
bool TNewChangePositionForm::IsModified() {
    const TPosition* P = Position();
    if (!P)
        return false;
    // The single & is deliberate: && would stop at the first failure and leave the later fields
    // with outdated marks.
    const bool Valid = CheckVolume() & CheckOpenPrice() & CheckDate() & CheckTime() & CheckSwap() &
                       CheckCommission() & Stops->Check();
    if (!Valid)
        return false;
    const double Volume = VolumeCmbBox->FloatValue();
    if (!IsSameValue(Volume, FIsTradingInMoney ? P->Margin : P->Volume))
        return true;
    if (!IsSameValue(OpenPriceSpinEdit->FloatValue(), P->OpenPrice))
        return true;
    const QDateTime Open = FromDateTime(P->OpenDate);
    if (OpenDatePicker->date() != Open.date())
        return true;
    // The picker works in whole seconds while the recorded time can carry milliseconds. Comparing
    // the texts keeps 10:15:30.250 from looking changed next to 10:15:30.
    if (OpenTimeSpinEdit->time().toString(QStringLiteral("HH:mm:ss")) !=
        Open.time().toString(QStringLiteral("HH:mm:ss")))
        return true;
    if (FormatFixed(SwapValue(), 2) != FormatFixed(P->Swap, 2))
        return true;
    if (!IsSameValue(CommissionValue(), P->Commission))
        return true;
    return Stops->IsModified(P->TP, P->SL);
}

void TNewChangePositionForm::UpdateButton() {
    if (FUpdating)
        return;
    // Evaluated before the other conditions, so the marks on the fields stay current even while a
    // request keeps the button off.
    const bool Modified = IsModified();
    // A request under way keeps the button off until its answer or the positions message.
    HoldOffButton(ChangePositionBtn, Modified && !FExecuting && !(FOutcome && FOutcome->IsHeld()),
                  FirstRefusal({VolumeCmbBox, OpenPriceSpinEdit, OpenDatePicker, OpenTimeSpinEdit, SwapSpinEdit,
                                CommissionSpinEdit, Stops->TakeProfitEdit, Stops->StopLossEdit}));
}

void TNewChangePositionForm::closeEvent(QCloseEvent* Event) {
    CloseUnlessLocked(this, Event, false);
}

TNewChangePositionForm* ShowChangePositionForm(QWidget* Owner, IMainForm& Main,
                                               std::unique_ptr<ITradeHost> Host, int TraderID,
                                               int PositionID) {
    if (NewChangePositionForm) {
        NewChangePositionForm->close();
        // Closing can be declined by closeEvent or can leave the object alive until later, so the
        // old window is deleted outright before the new one is built. If close() has already
        // destroyed it, data() is null and the delete does nothing.
        delete NewChangePositionForm.data();
    }
    // Nothing to change: no window (and so nothing can be sent for a missing position).
    if (!ChangeWindow::Position(ChangeWindow::Trader(Host.get(), TraderID), PositionID))
        return nullptr;
    // The host is only borrowed for the lookup above and is handed over here. On the early return
    // it is destroyed with the parameter, and a window that was open before has been closed even
    // so.
    return ChangeWindow::ShowOnce(
        NewChangePositionForm,
        new TNewChangePositionForm(Owner, Main, std::move(Host), TraderID, PositionID));
}
