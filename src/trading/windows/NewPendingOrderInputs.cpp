// The new pending order window's inputs: the symbol with its kind and the saved settings, and the
// handlers of the kind tabs, the symbol, the open price, the volume and the stops' check boxes.

#include "trading/windows/NewPendingOrder.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "NetworkLayer/Unit_Server.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "connections/UserProfile.h"
#include "grids/PositionGridFill.h"
#include "grids/ReportGridFill.h"
#include "model/Structure.h"
#include "trading/inputs/PasteGuard.h"
#include "trading/inputs/PriceInputFilters.h"
#include "trading/inputs/VolumeKeyFilters.h"
#include "trading/rules/LastOrderParams.h"
#include "trading/rules/NewOrderChecks.h"
#include "trading/rules/TradeFunction.h"
#include "trading/rules/TradeHost.h"
#include "trading/rules/TradeRequests.h"
#include "trading/windowparts/OrderInputs.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "windows/DropDownComboBox.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>

#include <cmath>

namespace {

// Kinds and sides of the four tabs.
constexpr std::uint8_t cKinds[] = {100, 101, 102, 103};
// Both arrays are indexed by the tab: tab 1 gives kind 101 with side 104. IsBuy() tests the side
// for 105, so tabs 0 and 2 are the buys. PriceRefusal switches on the same tab order, so a moved
// tab has to be changed there too.
constexpr std::uint8_t cSides[] = {105, 104, 105, 104};

// Volumes are read back with QLocale, so the default texts are built with the same decimal sign:
// "1.00" or "1,00".
QString Separator() {
    return QLocale().decimalPoint();
}

} // namespace

// --- The symbol, its kind and the saved settings ---

void TNewPendingOrderForm::SetPricePrecision() {
    const Structure::TSymbol* S = Symbol();
    if (!S)
        return;
    // The earlier flag is put back, not cleared: UpdateSymbolsCmb calls this while it holds
    // FUpdating itself.
    const bool Was = FUpdating;
    FUpdating = true;
    for (QDoubleSpinBox* E : {OpenPriceSEdt, TakeProfitByPriceSEdt, StopLossByPriceSEdt})
        SetPriceInputFormat(E, S->Digits());
    FUpdating = Was;
}

// Fills the symbol list, settles on one symbol, then rebuilds what depends on it: number format,
// volumes, saved settings, open price and stops. FSymbolName has to be set before these steps,
// since they look the symbol up by it.
void TNewPendingOrderForm::UpdateSymbolsCmb(const QString& SymbolName) {
    FUpdating = true;
    if (FMain.Data)
        FillSymbolCombo(SymbolCmb, *FMain.Data, false);
    const Structure::TSymbol* Given =
        SymbolName.isEmpty() || !FMain.Data ? nullptr : FMain.Data->Symbols()->GetSymbolByName(SymbolName);
    int Index = -1;
    if (Given && IsSymbolTradable(Given, false))
        Index = SymbolCmb->findData(Given->SymbolName());
    // An empty, unknown or untradable name leaves -1 here: the row the list already stands on is
    // taken, else the first. An empty list keeps -1 and the window has no symbol.
    if (Index < 0 && SymbolCmb->count() > 0)
        Index = SymbolCmb->currentIndex() >= 0 ? SymbolCmb->currentIndex() : 0;
    SymbolCmb->setCurrentIndex(Index);
    FSymbolName = Index >= 0 ? SymbolCmb->itemData(Index).toString() : QString();
    if (FSymbolName.isEmpty() && Index >= 0)
        FSymbolName = SymbolCmb->itemText(Index);
    SetPricePrecision();
    // Starting values only: ViewPanel below sets both again from the selected tab.
    FTypeOrder = 100;
    FOrderOperation = 105;
    if (const Structure::TSymbol* S = Symbol())
        Lblfullnamequotes->setText(S->Description);
    WriteMarketLabels();
    VolumeCmbDropDown();
    ApplySettings();
    // ApplySettings lowers the flag on each of its ways out, so it is raised again for the changes
    // below.
    FUpdating = true;
    ViewPanel();
    const bool HasSymbol = Symbol() != nullptr;
    for (QWidget* W :
         std::initializer_list<QWidget*>{AdvChckBxNo, AdvChckBxPips, AdvChckBxPrice, TakeProfitByPipsSEdt,
                                         StopLossByPipsSEdt, TakeProfitLbl, StopLossLbl})
        W->setEnabled(HasSymbol);
    OpenPriceSEdt->setValue(HasSymbol ? DefaultOpenPrice() : 0);
    // The field already holds the default price; with the flag down, the closing
    // OpenPriceSEdtChange keeps it and only refreshes the labels and the check.
    FNeedRecalcPrice = false;
    FUpdating = false;
    SetCheckBox(rsNoRestriction);
    OpenPriceSEdtChange();
}

void TNewPendingOrderForm::ApplySettings() {
    const QString Sep = Separator();
    FUpdating = true;
    TUserProfileState* State = FMain.ProfileState();
    if (State && !State->CommonSettings) {
        State->CommonSettings = std::make_unique<TOptionsSection>();
        State->CommonSettings->SetCaption(QStringLiteral("CommonSettings"));
    }
    // The manager's stop-level multiplier holds in every mode; 3 only when none is set.
    FLevelStop = 3;
    // The option counts from zero: 0 gives 1 and 4 gives 5. A negative number or a text that is no
    // number gives 1.
    if (State && State->CommonSettings)
        if (const TOption* Level = State->CommonSettings->FindOption(QStringLiteral("LevelStop")))
            FLevelStop = std::max(1, Level->Value().toInt() + 1);
    const Structure::TSymbol* S = Symbol();
    // Without a symbol the multiplier is still set, but price and volume stay as they are.
    if (!S) {
        FUpdating = false;
        return;
    }
    OpenPriceSEdt->setValue(DefaultOpenPrice());
    QString Volume = QStringLiteral("1") + Sep + QStringLiteral("00");
    const Structure::TTrader* T = Trader();
    // An amount is a whole number; the saved volumes are lots and stay out of it.
    const bool InMoney = TradeFunction::IsTraderTradingInMoney(T);
    // "1" is the smallest amount IsAmount accepts.
    if (InMoney)
        Volume = QStringLiteral("1");
    // The volume options come from ProFile(), while LevelStop above was read from ProfileState():
    // two separate sources with a section of the same name.
    const TOptionsSection* Saved =
        FMain.ProFile() ? FMain.ProFile()->FindOptionsSection(QStringLiteral("CommonSettings")) : nullptr;
    if (T && Saved && !InMoney) {
        if (const TOption* SetVolume = Saved->FindOption(QStringLiteral("setvolume"))) {
            const int Mode = SetVolume->Value().toInt();
            const TPositionStep Step = TradeFunction::GetTradePositionStep(T, S);
            // A missing option reads as empty text; the separators are normalized so that QLocale
            // can parse the number below.
            auto Read = [&](const char* Key) {
                const TOption* O = Saved->FindOption(QLatin1String(Key));
                QString Text = O ? O->Value().toString() : QString();
                NormalizeDecimalSeparators(Text);
                return Text;
            };
            // Mode 0 takes the last volume, or one step of the account (0.01, 0.1 or 1) when that
            // is empty or zero. Modes 1 and 2 take the fixed volume; another mode keeps 1.00.
            if (Mode == 0) {
                Volume = Read("setlastvolume");
                if (Volume.isEmpty() || Volume == QStringLiteral("0") + Sep + QStringLiteral("00"))
                    Volume = Step == ps0_01  ? QStringLiteral("0") + Sep + QStringLiteral("01")
                             : Step == ps0_1 ? QStringLiteral("0") + Sep + QStringLiteral("1")
                                             : QStringLiteral("1");
            } else if (Mode == 1 || Mode == 2) {
                Volume = Read("setvolumeval");
            }
            bool Ok = false;
            const double Value = TradeFunction::RoundVolumeToStep(
                Step, TradeFunction::IsTraderTradingInMoney(T), QLocale().toDouble(Volume, &Ok));
            // Text that does not parse is shown as 0 with two decimals, which VolumeRefusal then
            // refuses.
            Volume = QLocale().toString(Ok ? Value : 0, 'f', 2);
            const Structure::TPosition* Last = TradeFunction::FindLastSymbolPosition(T, S);
            // The margin is tested with the rounded volume set against the symbol's last position.
            // If it does not suffice, the list is rebuilt and its last entry is taken instead of
            // the saved volume.
            if (TradeFunction::IsMarginLevelSufficient(T, S, Last,
                                                       TradeFunction::GetOppositeSignedVolume(Last, Value))) {
                VolumeCmb->setEditText(Volume);
            } else {
                VolumeCmbDropDown();
                VolumeCmb->setCurrentIndex(VolumeCmb->count() - 1);
            }
            // No check runs on this way out; UpdateSymbolsCmb makes it at its end.
            FUpdating = false;
            return;
        }
    }
    // Clearing also empties the edit text, so the default is written after it.
    VolumeCmb->clear();
    VolumeCmb->setEditText(Volume);
    FUpdating = false;
    VolumeCmbChange();
}

void TNewPendingOrderForm::ViewPanel() {
    // With no tab selected the index is -1, which would read outside the arrays; the first tab
    // stands in.
    const int Tab = std::max(0, TypeTab->currentIndex());
    const bool Was = FUpdating;
    FUpdating = true;
    if (Symbol()) {
        WriteMarketLabels();
        OpenPriceSEdt->setValue(DefaultOpenPrice());
    }
    FTypeOrder = cKinds[Tab];
    FOrderOperation = cSides[Tab];
    PlacePictureLabels();
    FUpdating = Was;
}

// --- Handlers ---

void TNewPendingOrderForm::TypeTabChange() {
    if (FUpdating)
        return;
    // The price is replaced by the new tab's default first, so the check that follows judges it by
    // that tab's rule.
    ViewPanel();
    OpenPriceSEdtChange();
}

void TNewPendingOrderForm::SymbolCmbChange() {
    const int Index = SymbolCmb->currentIndex();
    FSymbolName = Index >= 0 ? SymbolCmb->itemData(Index).toString() : QString();
    if (FSymbolName.isEmpty() && Index >= 0)
        FSymbolName = SymbolCmb->itemText(Index);
    if (const Structure::TSymbol* S = Symbol())
        Lblfullnamequotes->setText(S->Description);
    WriteMarketLabels();
    // Makes OpenPriceSEdtChange below replace the previous symbol's price. The field gets the new
    // symbol's number format before that price is written.
    FNeedRecalcPrice = true;
    SetPricePrecision();
    FUpdating = true;
    // Stops typed as prices belong to the previous symbol and are dropped; stops in points are
    // kept.
    TakeProfitByPriceSEdt->setValue(0);
    StopLossByPriceSEdt->setValue(0);
    FUpdating = false;
    OpenPriceSEdtChange();
}

void TNewPendingOrderForm::OpenPriceSEdtChange() {
    if (!Symbol()) {
        CheckTrade();
        return;
    }
    // The flag works once. A negative price also returns to the default, while 0 stays and is
    // refused by PriceRefusal.
    if (FNeedRecalcPrice || OpenPriceSEdt->value() < 0) {
        FUpdating = true;
        OpenPriceSEdt->setValue(DefaultOpenPrice());
        FUpdating = false;
        FNeedRecalcPrice = false;
    }
    LblbuylimO->setText(OpenPriceSEdt->text());
    LblSellLimO->setText(OpenPriceSEdt->text());
    PlacePictureLabels();
    CheckTrade();
}

void TNewPendingOrderForm::VolumeCmbChange() {
    // An emptied volume stays empty: its field says that a volume is wanted.
    CheckTrade();
}

void TNewPendingOrderForm::VolumeCmbDropDown() {
    const bool Was = FUpdating;
    FUpdating = true;
    // Read before clear(), which empties it. The text is selected again only if the new list holds
    // it; otherwise the first entry is.
    const QString Text = VolumeCmb->currentText();
    VolumeCmb->clear();
    if (TradeFunction::IsTraderTradingInMoney(Trader())) {
        QStringList Amounts;
        for (double Amount : ReadyVolumes(true, 0))
            Amounts << QString::number(Amount);
        VolumeCmb->addItems(Amounts);
    } else if (FMain.Data) {
        VolumeCmb->addItems(TradeFunction::FillVolumeList(*FMain.Data, FSymbolName, FClientID, 0, true));
    }
    const int Index = VolumeCmb->findText(Text);
    VolumeCmb->setCurrentIndex(Index >= 0 ? Index : 0);
    FUpdating = Was;
}

void TNewPendingOrderForm::SetCheckBox(TRestrictionState RestState) {
    const bool Was = FUpdating;
    FUpdating = true;
    for (QCheckBox* Box : {AdvChckBxNo, AdvChckBxPips, AdvChckBxPrice})
        Box->setChecked(false);
    // Set before the closing CheckTrade, because StopPrices and StopRefusals choose the points or
    // the price fields by it.
    FRestrictionState = RestState;
    const bool ReadOnly = RestState == rsNoRestriction;
    for (QAbstractSpinBox* E : std::initializer_list<QAbstractSpinBox*>{
             TakeProfitByPriceSEdt, StopLossByPriceSEdt, TakeProfitByPipsSEdt, StopLossByPipsSEdt})
        E->setReadOnly(ReadOnly);
    const bool Prices = RestState == rsPrice;
    TakeProfitByPriceSEdt->setVisible(Prices);
    StopLossByPriceSEdt->setVisible(Prices);
    // The points fields also show when there are no stops, read-only and at 0.
    TakeProfitByPipsSEdt->setVisible(!Prices);
    StopLossByPipsSEdt->setVisible(!Prices);
    switch (RestState) {
    case rsNoRestriction:
        AdvChckBxNo->setChecked(true);
        TakeProfitByPipsSEdt->setValue(0);
        StopLossByPipsSEdt->setValue(0);
        TakeProfitByPriceSEdt->setValue(0);
        StopLossByPriceSEdt->setValue(0);
        break;
    case rsPips:
        // The points are not reset here: AdvChckBxPipsClick fills them before it calls this.
        AdvChckBxPips->setChecked(true);
        break;
    case rsPrice:
        AdvChckBxPrice->setChecked(true);
        TakeProfitByPriceSEdt->setValue(0);
        StopLossByPriceSEdt->setValue(0);
        break;
    }
    FUpdating = Was;
    CheckTrade();
}

void TNewPendingOrderForm::AdvChckBxNoClick() {
    // A click on the ticked box would untick it, so it is ticked again: one of the three stays
    // chosen.
    if (FRestrictionState != rsNoRestriction)
        SetCheckBox(rsNoRestriction);
    else
        AdvChckBxNo->setChecked(true);
}

void TNewPendingOrderForm::AdvChckBxPipsClick() {
    FUpdating = true;
    TakeProfitByPriceSEdt->setValue(0);
    StopLossByPriceSEdt->setValue(0);
    if (const Structure::TSymbol* S = Symbol()) {
        TakeProfitByPipsSEdt->setReadOnly(false);
        StopLossByPipsSEdt->setReadOnly(false);
        // With a stop level of 20 and a multiplier of 3 both stops start at 60, above the 20 that
        // StopRefusals refuses. A stop level of 0 gives 0, which means no stop.
        const int Pips = S->StopLevel * FLevelStop;
        TakeProfitByPipsSEdt->setValue(Pips);
        StopLossByPipsSEdt->setValue(Pips);
    }
    FUpdating = false;
    // A repeated click still restores the proposed points, but skips SetCheckBox and so has to run
    // the check itself.
    if (FRestrictionState != rsPips)
        SetCheckBox(rsPips);
    else
        AdvChckBxPips->setChecked(true), CheckTrade();
}

void TNewPendingOrderForm::AdvChckBxPriceClick() {
    // SetCheckBox zeroes the price stops, so a repeated click must not reach it: the typed prices
    // stay.
    if (FRestrictionState != rsPrice)
        SetCheckBox(rsPrice);
    else
        AdvChckBxPrice->setChecked(true);
}
