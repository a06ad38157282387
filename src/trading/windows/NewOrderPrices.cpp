// The new order window's prices: the default price, the price's description, the colour and
// caption of the open button, the status and the labels the quotes refresh.

#include "trading/windowparts/ChangeStops.h"
#include "trading/windows/NewOrder.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/all_codes_Unit.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMRadioButton/KELMRadioButton.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/UserProfile.h"
#include "connections/login/DialogParts.h"
#include "model/CommonFunctions_Model.h"
#include "model/KelmFunctions_Model.h"
#include "model/Structure.h"
#include "trading/rules/TradeFunction.h"
#include "trading/rules/TradeHost.h"
#include "trading/rules/TradeMoney.h"
#include "trading/windows/NewOrderSideTab.h"
#include "trading/windowparts/OrderWindowParts.h"

#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <cmath>

using TradeMoney::MoneyText;
using namespace Structure;
using namespace StopsCalculator;
using namespace NewOrderChecks;

namespace {

// Upper bound of a default pending price, counted in points; SetDefaultPrice divides it by the
// symbol's precision, so at a precision of 100000 the price stops at 9999.99999.
constexpr double cMaxPoints = 999999999;

// Colours as the controls take them (0xBBGGRR).
constexpr TColor tcSell = 0x463CDD, tcSellHover = 0x6B63E4, tcSellPressed = 0x7E77E7;
// Red is the low byte: 0x64C91D is red 1D, green C9, blue 64, a green.
constexpr TColor tcBuy = 0x64C91D, tcBuyHover = 0x83D44A, tcBuyPressed = 0x93D961;

// Border, both gradient ends and their mirrors get one colour, so each state shows as a flat fill.
// The button isn't repainted here; the caller does that with update().
void PaintButton(TKELMButton* B, TColor Normal, TColor Hover, TColor Pressed) {
    auto Fill = [](TKELMButtonFill& F, TColor C) {
        F.SetBorderColor(C);
        F.SetColor(C);
        F.SetColorTo(C);
        F.SetColorMirror(C);
        F.SetColorMirrorTo(C);
        F.SetFontColor(clWhite);
    };
    Fill(B->ButtonSettings().FillDefault(), Normal);
    Fill(B->ButtonSettings().FillHover(), Hover);
    Fill(B->ButtonSettings().FillPressed(), Pressed);
}

} // namespace

// --- prices and captions ---

void TNewOrderForm::SetDefaultPrice() {
    // The earlier value is put back at the end rather than false, so a caller that had already
    // raised the flag still finds it raised.
    const bool Updating = FUpdating;
    FUpdating = true;
    // A market order, or a window with no symbol, leaves the field empty.
    PriceOrder->SetText(QString());
    const TSymbol* S = Symbol();
    if (S && FOrderType != otPosition) {
        // A symbol without a positive precision counts as 1, which keeps the divisions below from
        // dividing by zero.
        const double P = S->Precision() > 0 ? S->Precision() : 1;
        const double Market = FOperationTrade == otBuy ? S->Ask() : S->Bid();
        double Price = Market;
        // Koef is 1 for a buy and -1 for a sell, so a positive shift puts a buy below Ask and a
        // sell above Bid, both limits. With a shift of 0.0050, Ask 1.1000 gives 1.0950 and Bid
        // 1.0998 gives 1.1048. The result never falls below one point.
        if (FOrderType == otPendingOrder)
            Price = std::clamp(Market - Koef() * FShiftPrice, 1 / P, cMaxPoints / P);
        PriceOrder->SetText(FormatFixed(Price, S->Digits()));
    }
    FUpdating = Updating;
}

void TNewOrderForm::UpdatePriceDescription() {
    const TSymbol* S = Symbol();
    if (FOrderType != otPendingOrder || !S) {
        PriceDescriptionLbl->clear();
        return;
    }
    const double Price = PriceOrder->FloatValue();
    // A sell is measured against Bid, a buy against Ask, with the meanings reversed: at Bid 1.2000
    // a sell at 1.2050 is a limit and at 1.1950 a stop. This is display only; the kind that is
    // sent comes from PendingKind at sending time.
    if (FOperationTrade == otSell)
        PriceDescriptionLbl->setText(Price > S->Bid()   ? cMOFSellLimit
                                     : Price < S->Bid() ? cMOFSellStop
                                                        : cMOFSell);
    else
        PriceDescriptionLbl->setText(Price > S->Ask()   ? cMOFBuyStop
                                     : Price < S->Ask() ? cMOFBuyLimit
                                                        : cMOFBuy);
}

void TNewOrderForm::UpdateOpenButton() {
    // A request in any state outranks the order type, so FRequest must be back at rsNone before
    // this call, or the execution caption stays.
    if (FRequest != rsNone) {
        OpenOrderBtn->SetText(cMOFExecution.toUpper());
    } else if (FOrderType == otPendingOrder) {
        OpenOrderBtn->SetText(cMOFPlace.toUpper());
    } else {
        OpenOrderBtn->SetText(FOperationTrade == otSell ? cMOFDoSell.toUpper() : cMOFDoBuy.toUpper());
    }
    // The colour follows the side even while a request is running.
    if (FOperationTrade == otSell)
        PaintButton(OpenOrderBtn, tcSell, tcSellHover, tcSellPressed);
    else
        PaintButton(OpenOrderBtn, tcBuy, tcBuyHover, tcBuyPressed);
    OpenOrderBtn->update();
}

// The caption doubles as state, since IsExecuting reads it back. The text lasts until the next
// SetStatus or UpdateOpenButton.
void TNewOrderForm::SetStatus(const QString& Status) {
    OpenOrderBtn->SetText(Status);
    OpenOrderBtn->update();
}

QString TNewOrderForm::Status() const {
    return OpenOrderBtn->ButtonSettings().Text();
}

// A hidden window never counts as executing, whatever its caption says.
bool TNewOrderForm::IsExecuting() const {
    return isVisible() && Status().compare(cMOFExecution.toUpper(), Qt::CaseInsensitive) == 0;
}

void TNewOrderForm::UpdateLabels() {
    const TSymbol* S = Symbol();
    const TTrader* T = Trader();
    if (!S || !T)
        return;
    const double Lots = GetVolumeLots();
    if (!FIsTradingInMoney) {
        const double Margin = TradeFunction::GetMargin(S, T, Side(), Lots);
        DescriptionMarginLbl->setText(cMCPMargin + QStringLiteral(": ") + MoneyText(Margin, FCurrency));
    } else {
        // In money mode the typed amount itself goes in, and the label shows the volume it buys
        // instead of the margin.
        const double Units = TradeFunction::GetVolumeByMargin(S, T, Side(), VolumeOrder->FloatValue());
        DescriptionMarginLbl->setText(cWCTTradePositionsFormVolume + QStringLiteral(": ") +
                                      FloatToStrSignificant(2, Units) + QLatin1Char(' ') + S->Asset);
    }
    // The full text becomes a tooltip only when the label is too narrow for it; otherwise an
    // earlier tooltip is cleared.
    const QFontMetrics M(DescriptionMarginLbl->font());
    DescriptionMarginLbl->setToolTip(M.horizontalAdvance(DescriptionMarginLbl->text()) >
                                             DescriptionMarginLbl->width()
                                         ? DescriptionMarginLbl->text()
                                         : QString());
    QString Pip = cMOFPipValue + QStringLiteral(": ") +
                  FloatToStrSignificant(2, TradeFunction::GetPointValue(S, T, Side(), Lots, 0));
    if (!FCurrency.isEmpty())
        Pip += QLatin1Char(' ') + FCurrency;
    DescriptionPipLbl->setText(Pip);
}

// While the window is locked, as it is from the click on, quotes change nothing shown here.
void TNewOrderForm::RefreshOnQuote(const QString& SymbolName) {
    if (IsLocked() || SymbolName != FSymbolName || !Trader())
        return;
    const TSymbol* S = Symbol();
    if (!S)
        return;
    UpdateLabels();
    BuyTabPnl->Price->setText(FormatFixed(S->Ask(), S->Digits()));
    SellTabPnl->Price->setText(FormatFixed(S->Bid(), S->Digits()));
    SetVolumeUpperBound();
    CheckVolume();
    ValidateOrder();
    Stops->Refresh();
    // A quote alone can change the kind: a buy at 1.0950 is a limit at Ask 1.1000 and a stop once
    // Ask falls to 1.0940.
    UpdatePriceDescription();
}
