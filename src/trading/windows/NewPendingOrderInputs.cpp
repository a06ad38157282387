// The new pending order window's handlers of its inputs: the kind tabs, the symbol, the open price,
// the volume and the stops' check boxes.

#include "trading/windows/NewPendingOrder.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/MoneyFormat.h"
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

QString Separator() {
    return QLocale().decimalPoint();
}

} // namespace

// --- Handlers ---

void TNewPendingOrderForm::TypeTabChange() {
    if (FUpdating)
        return;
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
    FNeedRecalcPrice = true;
    SetPricePrecision();
    FUpdating = true;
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
    FPlacingVolumeHint.clear();
    // An empty amount stays empty: a leading zero could not be typed after.
    if (VolumeCmb->currentText().isEmpty() && !TradeFunction::IsTraderTradingInMoney(Trader())) {
        FUpdating = true;
        VolumeCmb->setEditText(QStringLiteral("0") + Separator() + QStringLiteral("00"));
        FUpdating = false;
    }
    CheckTrade();
}

void TNewPendingOrderForm::VolumeCmbDropDown() {
    const bool Was = FUpdating;
    FUpdating = true;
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
    FRestrictionState = RestState;
    const bool ReadOnly = RestState == rsNoRestriction;
    for (QAbstractSpinBox* E : std::initializer_list<QAbstractSpinBox*>{
             TakeProfitByPriceSEdt, StopLossByPriceSEdt, TakeProfitByPipsSEdt, StopLossByPipsSEdt})
        E->setReadOnly(ReadOnly);
    const bool Prices = RestState == rsPrice;
    TakeProfitByPriceSEdt->setVisible(Prices);
    StopLossByPriceSEdt->setVisible(Prices);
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
        const int Pips = S->StopLevel * FLevelStop;
        TakeProfitByPipsSEdt->setValue(Pips);
        StopLossByPipsSEdt->setValue(Pips);
    }
    FUpdating = false;
    if (FRestrictionState != rsPips)
        SetCheckBox(rsPips);
    else
        AdvChckBxPips->setChecked(true), CheckTrade();
}

void TNewPendingOrderForm::AdvChckBxPriceClick() {
    if (FRestrictionState != rsPrice)
        SetCheckBox(rsPrice);
    else
        AdvChckBxPrice->setChecked(true);
}
