// The close position window's profit preview, its quotes, status and locking.

#include "trading/windows/ClosePosition.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/MoneyFormat.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "model/Structure.h"
#include "trading/rules/NewOrderChecks.h"
#include "trading/rules/TradeFunction.h"
#include "trading/rules/TradeHost.h"
#include "trading/rules/TradeRequests.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "trading/windows/DialogTexts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>
#include <cfenv>
#include <cmath>

using namespace Structure;

namespace {

const QColor cProfitUp(29, 201, 100), cProfitDown(221, 60, 70);

} // namespace

// --- Profit preview ---

double TClosePositionFrm::GetCloseVolume() const {
    // Lots are taken as entered. An amount of money is converted to lots at the position's open
    // price, not at the current quote.
    const double Value = VolumeValue();
    if (!FIsTradingInMoney)
        return Value;
    const TPosition* P = Position();
    const TGroup* G = P && P->Client ? P->Client->Group.get() : nullptr;
    return TradeFunction::GetPositionVolumeByAmount(P, G, Value, P ? P->OpenPrice : 0);
}

double TClosePositionFrm::CalcCloseProfit(bool ForPart) const {
    const TPosition* P = Position();
    if (!P)
        return 0;
    if (!ForPart)
        return ClosePosition::RoundCents(P->Profit());
    const TSymbol* S = P->Symbol.get();
    if (!S)
        return 0;
    // A sell is closed by buying, so it takes Ask, and a buy takes Bid. With Bid 1.1000 and Ask
    // 1.1002 a sell is previewed at 1.1002, unless the price box is enabled and its value is used.
    const double ClosePrice = PriceOrder->isEnabled()
                                  ? PriceOrder->value()
                                  : (P->PositionType == TradeFunction::cSideSell ? S->Ask() : S->Bid());
    return ClosePosition::CalcCloseProfit(*P, GetCloseVolume(), ClosePrice);
}

// None is kept apart from 0, which may be a real result. A missing position or symbol still gives
// 0 through CalcCloseProfit.
std::optional<double> TClosePositionFrm::ExpectedCloseProfit() const {
    // An emptied price box reads 0: no result at a price of 0.
    if (PriceOrder->isEnabled() && (!(PriceOrder->value() > 0) || PriceOrder->text().trimmed().isEmpty()))
        return std::nullopt;
    return CalcCloseProfit(true);
}

void TClosePositionFrm::RefreshProfit() {
    const QString Profit = ClosePosition::FormatMoney(CalcCloseProfit(false), FCurrency, QLocale());
    if (ProfitValueLbl->text() != Profit)
        ProfitValueLbl->setText(Profit);
    // Must come before the test below, which reads the visibility set here.
    UpdateCalcProfitVisibility();
    // Visibility is asked relative to this window, so the answer also holds before the window
    // itself is shown.
    if (CalcProfitValue->isVisibleTo(this)) {
        // Dereferencing is sound because the label is visible only when ExpectedCloseProfit has a
        // value, and nothing changes the inputs in between.
        const double Expected = *ExpectedCloseProfit();
        const QString Text = ClosePosition::FormatMoney(Expected, FCurrency, QLocale());
        if (CalcProfitValue->text() != Text) {
            QPalette Palette = CalcProfitValue->palette();
            // A result of exactly 0 takes the profit colour.
            Palette.setColor(QPalette::WindowText, Expected < 0 ? cProfitDown : cProfitUp);
            CalcProfitValue->setPalette(Palette);
            CalcProfitValue->setText(Text);
        }
    }
    AlignProfitRow();
}

// Centres the labels as one row, sizing them to their texts first. With widths 40, 60, 16 and 50
// in a panel of 300, the row is 40+2+60+8+16+50 = 176 wide and starts at 62; the labels land at
// 62, 104, 168 and 188, ending at 238.
void TClosePositionFrm::AlignProfitRow() {
    QLabel* Row[] = {ProfitLbl, ProfitValueLbl, IconProfit, CalcProfitValue};
    for (QLabel* L : Row)
        L->adjustSize();
    const bool WithExpected = CalcProfitValue->isVisibleTo(this);
    int Width = ProfitLbl->width() + 2 + ProfitValueLbl->width();
    // The 8 is the sum of the last two entries of Gaps; change them together or the row goes off
    // centre. Hidden labels are still moved but not counted.
    if (WithExpected)
        Width += 8 + IconProfit->width() + CalcProfitValue->width();
    int Left = (ProfitPnl->width() - Width) / 2;
    const int Gaps[] = {2, 4, 4};
    for (int I = 0; I < 4; ++I) {
        QLabel* L = Row[I];
        L->move(Left, (ProfitPnl->height() - L->height()) / 2);
        Left += L->width() + (I < 3 ? Gaps[I] : 0);
    }
}

// --- Quotes, status and the end ---

void TClosePositionFrm::RefreshOnQuote(const QString& SymbolName) {
    // A locked window keeps the figures it had when the wait began.
    if (FLocked || FMain.LockedWindows().IsLocked(ClassName()))
        return;
    if (!FMain.Data || !FMain.Data->Symbols())
        return;
    const TSymbol* Quoted = FMain.Data->Symbols()->GetSymbolByName(SymbolName);
    const TPosition* P = Position();
    if (!Quoted || !P || !P->Symbol.get() || P->Symbol->SymbolName() != FSymbolName)
        return;
    // A quote of another known symbol still refreshes the profit below, but only the position's
    // own symbol rewrites the current price.
    if (SymbolName == FSymbolName) {
        const TSymbol* S = P->Symbol.get();
        const double Price = P->PositionType == TradeFunction::cSideSell ? S->Ask() : S->Bid();
        CarrentPriceValueLbl->setText(FormatFixed(Price, S->Digits()));
    }
    RefreshProfit();
}

// The status has no label of its own: it is the close button's caption, which UnLockForm sets
// back.
void TClosePositionFrm::SetStatus(const QString& Status) {
    if (ClosePositionBtn->text() != Status)
        ClosePositionBtn->setText(Status);
}

QString TClosePositionFrm::Status() const {
    return ClosePositionBtn->text();
}

void TClosePositionFrm::LockForm() {
    FLocked = true;
    // Both states must be read before the loop disables everything. A second lock without an
    // unlock between would record both boxes as disabled.
    FIsEnabledVolume = VolumeOrder->isEnabled();
    FIsEnabledPrice = PriceOrder->isEnabled();
    for (QWidget* W : findChildren<QWidget*>())
        W->setEnabled(false);
}

// Enables every child, then gives the two inputs their states from LockForm. FLocked is cleared
// first because UpdateCloseButton does no checks while it is set.
void TClosePositionFrm::UnLockForm() {
    FLocked = false;
    SetStatus(cClPFClose);
    for (QWidget* W : findChildren<QWidget*>())
        W->setEnabled(true);
    VolumeOrder->setEnabled(FIsEnabledVolume);
    PriceOrder->setEnabled(FIsEnabledPrice);
    // Comes last, since the loop has enabled the close button regardless of what the inputs hold.
    UpdateCloseButton();
}

bool TClosePositionFrm::IsVolumeInvalid(const TPosition& P, double Value) const {
    // Empty text is invalid even when the box is disabled.
    if (VolumeOrder->currentText().trimmed().isEmpty())
        return true;
    const double Held = std::fabs(P.Volume);
    // Closing the whole position skips the step check, so a held 0.015 can be closed in full even
    // where the step is 0.01.
    if (!VolumeOrder->isEnabled() || TradeFunction::IsSameValue(Value, Held))
        return false;
    const TPositionStep Step = TradeFunction::GetTradePositionStep(P.Client, P.Symbol.get());
    // A part must fit the step for this client and symbol and stay within the held volume.
    return !IsValidVolume(Step, 999.99, Value) || (Value > Held && !TradeFunction::IsSameValue(Value, Held));
}
