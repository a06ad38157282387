/*
 * Builds the one-line texts that show extra parameters of positions, pending orders, option deals
 * and option positions, runs the tick menus that choose those parameters, and reads take profit
 * and stop loss back out of such a text. One number ties it together: a parameter's place in its
 * caption table is also its bit in the flag set and the data of its menu item. A menu is built
 * first, then ticked from a set; a click goes through the toggle functions, which change the set
 * the text builders take as Flags. The extractors rely on the exact "caption: value" form the
 * builders write.
 */
#include "ClientLayer/ui/KelmFunctions_AdditionalParams.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmFunctions.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/all_codes_Unit.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"

#include <QAction>
#include <QDateTime>
#include <QLocale>
#include <QMenu>

#include <cmath>

namespace {

// The order must match the ap... bit numbers, since the same index picks the caption, the flag bit
// and the menu item. Pointers are stored, so each lookup reads the caption's present text and
// nothing is copied at start-up.
const QString* const ParamCaptions[cAdditionalParamCount] = {&cWCTTradePositionsFormMarginByPosition,
                                                             &cWCTTradePositionsFormVolume,
                                                             &cWCTTradePositionsFormTP,
                                                             &cWCTTradePositionsFormSL,
                                                             &cWCTTradePositionsFormSwap,
                                                             &cWCTTradePositionsFormCommission,
                                                             &cOPSTopBorder,
                                                             &cOPSBottomBorder,
                                                             &cOPGPayout,
                                                             &cOPGOptionExpiration};
// These indexes form a numbering of their own: the top border is 0 here but 6 in the table above,
// so sets and indexes of the two kinds cannot be exchanged.
const QString* const RiskDeskCaptions[cRiskDeskParamCount] = {&cOPSTopBorder, &cOPSBottomBorder,
                                                              &cOPSInterval};

const QString cSeparator = QStringLiteral("/ ");

// "<caption>: <value>" and, unless Last, a trailing blank; joined to Text by "/ ".
void AddPart(QString& Text, const QString& Caption, const QString& Value, bool TrailingBlank = true) {
    // The separator has no leading blank because the part before it normally ends in one: parts A
    // with 1 and B with 2 give "A: 1 / B: 2 ".
    if (!Text.isEmpty())
        Text += cSeparator;
    Text += Caption + QStringLiteral(": ") + Value;
    if (TrailingBlank)
        Text += QLatin1Char(' ');
}

bool Has(std::uint16_t Flags, int Bit) {
    return (Flags >> Bit) & 1u;
}

// The power of ten in single precision, as the borders are placed.
double SinglePow10(int Exponent) {
    // The float result is widened afterwards, so 10 to the power -5 carries single precision
    // rounding; computing in double would shift the last digits of the borders.
    return double(std::pow(10.0f, float(Exponent)));
}

// The whole seconds from From to To; 0 once To has passed.
std::uint32_t SecondsLeft(TDateTime From, TDateTime To) {
    // Date values count days, hence 86400. The small addition keeps a difference of 29.9999999
    // seconds, a rounding leftover of 30, from being floored to 29. The upper cap keeps the cast
    // within 32 bits.
    const double Seconds = std::floor((To - From) * 86400.0 + 1e-6);
    return Seconds > 0 ? std::uint32_t(std::min(Seconds, 4294967295.0)) : 0u;
}

// "dd.mm.yyyy hh:nn", as the grids write it.
QString ExpiryText(TDateTime Value) {
    return GridDateTimeText(Value);
}

// Gives -1 for a null item, for data that is no number and for an index outside the table, so
// separators and foreign items in the same menu are passed over.
int ItemIndex(const QAction* Item, int Count) {
    if (!Item)
        return -1;
    bool Ok = false;
    const int Index = Item->data().toInt(&Ok);
    return Ok && Index >= 0 && Index < Count ? Index : -1;
}

QAction* AddItem(QMenu* Menu, const QString& Caption, int Index,
                 const std::function<void(QAction*)>& OnClick) {
    // Qt takes a single ampersand in an action's text as a shortcut mark; doubled, it is shown as
    // a character.
    QAction* Item = Menu->addAction(QString(Caption).replace(QLatin1Char('&'), QLatin1String("&&")));
    Item->setCheckable(true);
    Item->setData(Index);
    // The item is also the connection's context, so the handler goes away with it. Undoing the
    // tick emits no triggered signal and so cannot re-enter here; if OnClick does not toggle the
    // item, the click leaves its tick unchanged.
    QObject::connect(Item, &QAction::triggered, Item, [Item, OnClick](bool Checked) {
        // The toggle reads the tick as it stood before the click.
        Item->setChecked(!Checked);
        if (OnClick)
            OnClick(Item);
    });
    return Item;
}

// The set changes only where tick and bit agree, while the tick flips either way, so afterwards
// both agree even if they did not before. With set 5 and a ticked item of index 2, the bit is 4,
// the set becomes 1 and the tick goes. An unticked item whose bit is already set only gains its
// tick. Count must not exceed the bits of TSet.
template <class TSet> bool Toggle(QAction* Item, TSet& Set, int Count) {
    const int Index = ItemIndex(Item, Count);
    if (Index < 0)
        return false;
    const TSet Bit = TSet(1u << Index);
    const bool InSet = (Set & Bit) != 0;
    if (Item->isChecked() && InSet)
        Set = TSet(Set & ~Bit);
    else if (!Item->isChecked() && !InSet)
        Set = TSet(Set | Bit);
    Item->setChecked(!Item->isChecked());
    return true;
}

} // namespace

QString AdditionalParamName(int Index) {
    return Index >= 0 && Index < cAdditionalParamCount ? *ParamCaptions[Index] : QString();
}

QString RiskDeskParamName(int Index) {
    return Index >= 0 && Index < cRiskDeskParamCount ? *RiskDeskCaptions[Index] : QString();
}

// An unknown caption also gives 0, the index of the first parameter, so the result alone does not
// prove a match.
int AdditionalParamIndex(const QString& Caption) {
    for (int I = 0; I < cAdditionalParamCount; ++I)
        if (*ParamCaptions[I] == Caption)
            return I;
    return 0;
}

int RiskDeskParamIndex(const QString& Caption) {
    for (int I = 0; I < cRiskDeskParamCount; ++I)
        if (*RiskDeskCaptions[I] == Caption)
            return I;
    return 0;
}

QString PositionAdditionalParamsText(const Structure::TPosition& Position, std::uint16_t Flags) {
    QString Text;
    const Structure::TGroup* Group = Position.Client ? Position.Client->Group.get() : nullptr;
    const Structure::TSymbol* Symbol = Position.Symbol.get();
    // Volume and margin exclude each other: a group trading in money can show only volume, the
    // others only margin. A position without client or group is handled as not trading in money.
    if (Group && Group->TradingInMoney) {
        if (Has(Flags, Structure::apVolume)) {
            // Without a symbol the contract size stored in the position is used and no asset name
            // follows. A size of 100000 and a volume of 0.1 give an amount of 10000.
            const int ContractSize = Symbol ? Symbol->ContractSize() : Position.OpenContractSize;
            AddPart(Text, AdditionalParamName(Structure::apVolume),
                    FloatToStrSignificant(2, double(ContractSize) * Position.Volume) + QLatin1Char(' ') +
                        (Symbol ? Symbol->Asset : QString()));
        }
    } else if (Has(Flags, Structure::apMargin)) {
        AddPart(Text, AdditionalParamName(Structure::apMargin), Position.FormattedPledge());
    }
    if (Has(Flags, Structure::apTakeProfit) && Position.TP != 0)
        AddPart(Text, AdditionalParamName(Structure::apTakeProfit), Position.FormattedTP());
    // A trailing stop of zero or more marks the stop as trailing; the "TS: " written here is what
    // ExtractStopLoss looks for.
    if (Has(Flags, Structure::apStopLoss) && Position.SL != 0)
        AddPart(Text, AdditionalParamName(Structure::apStopLoss),
                (Position.TrailingStop >= 0 ? QStringLiteral("TS: ") : QString()) + Position.FormattedSL());
    if (Has(Flags, Structure::apSwap))
        AddPart(Text, AdditionalParamName(Structure::apSwap), MoneyFormat::FormatPlain(Position.Swap));
    if (Has(Flags, Structure::apCommission))
        AddPart(Text, AdditionalParamName(Structure::apCommission),
                MoneyFormat::FormatPlain(Position.Commission), false);
    return Text;
}

// Only the take profit and stop loss bits count here. The take profit keeps its trailing blank for
// the separator, and the final trim removes whatever blank is left at the end.
QString PendingOrderAdditionalParamsText(const Structure::TPendingOrder& Order, std::uint16_t Flags) {
    QString TakeProfit, StopLoss;
    if (Has(Flags, Structure::apTakeProfit) && Order.TP != 0)
        TakeProfit = AdditionalParamName(Structure::apTakeProfit) + QStringLiteral(": ") +
                     Order.FormattedTP() + QLatin1Char(' ');
    if (Has(Flags, Structure::apStopLoss) && Order.SL != 0)
        StopLoss = AdditionalParamName(Structure::apStopLoss) + QStringLiteral(": ") +
                   (Order.TrailingStop >= 0 ? QStringLiteral("TS: ") + Order.FormattedSL() + QLatin1Char(' ')
                                            : Order.FormattedSL());
    QString Text = TakeProfit;
    if (!StopLoss.isEmpty())
        Text += (Text.isEmpty() ? QString() : cSeparator) + StopLoss;
    return Text.trimmed();
}

// Flags uses the risk desk numbering, bits 0 to 2, not the ap... bits.
QString OptionDealAdditionalParamsText(const TOptionDeal& Deal, std::uint8_t Flags) {
    QString Text;
    if (Has(Flags, 0) && Deal.TopBorderPrice != 0)
        AddPart(Text, RiskDeskParamName(0), MoneyFormat::FormatDigits(Deal.TopBorderPrice, 4));
    if (Has(Flags, 1) && Deal.BottomBorderPrice != 0)
        AddPart(Text, RiskDeskParamName(1), MoneyFormat::FormatDigits(Deal.BottomBorderPrice, 4));
    // The interval is a price distance: for one touch, from the open price to the border that is
    // set, the top one first; for a range, half its width. Borders 1.1050 and 1.1010 give 0.0020.
    // Other option types keep 0 and show no interval.
    double Interval = 0;
    if (Deal.OptionType == otOneTouch)
        Interval = Deal.TopBorderPrice != 0 ? Deal.TopBorderPrice - Deal.OpenPrice
                                            : Deal.OpenPrice - Deal.BottomBorderPrice;
    else if (Deal.OptionType == otRange)
        Interval = (Deal.TopBorderPrice - Deal.BottomBorderPrice) / 2;
    if (Has(Flags, 2) && Interval != 0)
        AddPart(Text, RiskDeskParamName(2), MoneyFormat::FormatDigits(Interval, 4));
    return Text;
}

QString OptionPositionAdditionalParamsText(const TOptionPosition& Position, TOptionExpirySwitches Switches,
                                           std::uint16_t Flags, const Structure::TSymbol* Symbol,
                                           TDateTime ServerTime) {
    QString Text;
    if (Has(Flags, Structure::apMargin))
        AddPart(Text, AdditionalParamName(Structure::apMargin), QString::number(Position.InvestmentSum));
    if (Position.OptionType == otOneTouch || Position.OptionType == otRange) {
        const int Digits = Symbol ? Symbol->Digits() : 0;
        // The position's interval is in units of the last price digit: 50 with 5 digits is 0.0005,
        // so an open price of 1.1000 has borders at 1.1005 and 1.0995. Without a symbol it counts
        // as whole price units.
        const double I = Position.Interval * SinglePow10(-Digits);
        auto Border = [&](int Bit, double Price) {
            // A border at or below zero is written as a bare 0: open price 30 less an interval of
            // 50 would otherwise show -20.
            if (Price <= 0) {
                if (!Text.isEmpty())
                    Text += cSeparator;
                Text += AdditionalParamName(Bit) + QStringLiteral(": 0 ");
            } else {
                AddPart(Text, AdditionalParamName(Bit), MoneyFormat::FormatDigits(Price, Digits));
            }
        };
        // A range has both borders; one touch has only the one lying in its direction.
        const bool Range = Position.OptionType == otRange;
        if (Has(Flags, Structure::apTopBorder) && (Range || Position.Direction == odTop))
            Border(Structure::apTopBorder, Position.OpenPrice + I);
        if (Has(Flags, Structure::apBottomBorder) && (Range || Position.Direction == odBottom))
            Border(Structure::apBottomBorder, Position.OpenPrice - I);
    }
    if (Has(Flags, Structure::apPayout))
        AddPart(Text, AdditionalParamName(Structure::apPayout),
                MoneyFormat::FormatPlain(Position.Payout(-1)));
    // Remaining time wins over the expiry date when both switches are on; with both off the part
    // is left out despite its flag. It starts with "Rem: " or "Exp: " instead of a caption from
    // the table.
    if (Has(Flags, Structure::apOptionExpiration)) {
        QString Expiry;
        if (Switches.ShowRemainingTime)
            Expiry =
                QStringLiteral("Rem: ") + SecondsToDaysTimeText(SecondsLeft(ServerTime, Position.ExpiryDate));
        else if (Switches.ShowExpiryDate)
            Expiry = QStringLiteral("Exp: ") + ExpiryText(Position.ExpiryDate);
        if (!Expiry.isEmpty())
            Text += (Text.isEmpty() ? QString() : cSeparator) + Expiry;
    }
    return Text;
}

// Items are appended to what the menu already holds, so a second call on the same menu would
// double them. Without options the loop stops before the first border parameter. Volume and margin
// are both created, with one hidden according to the trading mode.
void BuildAdditionalParamsMenu(QMenu* Menu, bool TradingInMoney, bool UseOptions,
                               const std::function<void(QAction*)>& OnClick) {
    if (!Menu)
        return;
    const int Count = UseOptions ? cAdditionalParamCount : Structure::apTopBorder;
    for (int I = 0; I < Count; ++I) {
        QAction* Item = AddItem(Menu, AdditionalParamName(I), I, OnClick);
        if (I == Structure::apVolume)
            Item->setVisible(TradingInMoney);
        else if (I == Structure::apMargin)
            Item->setVisible(!TradingInMoney);
    }
}

void BuildRiskDeskParamsMenu(QMenu* Menu, const std::function<void(QAction*)>& OnClick) {
    if (!Menu)
        return;
    for (int I = 0; I < cRiskDeskParamCount; ++I)
        AddItem(Menu, RiskDeskParamName(I), I, OnClick);
}

void CheckAdditionalParamsMenu(QMenu* Menu, std::uint16_t Set) {
    if (!Menu)
        return;
    // Hidden items keep their tick as it is. Setting a tick by code does not emit triggered, so
    // OnClick is not called.
    for (QAction* Item : Menu->actions())
        if (const int Index = ItemIndex(Item, cAdditionalParamCount); Index >= 0 && Item->isVisible())
            Item->setChecked(Has(Set, Index));
}

void CheckRiskDeskParamsMenu(QMenu* Menu, std::uint8_t Set) {
    if (!Menu)
        return;
    for (QAction* Item : Menu->actions())
        if (const int Index = ItemIndex(Item, cRiskDeskParamCount); Index >= 0)
            Item->setChecked(Has(Set, Index));
}

bool ToggleAdditionalParam(QAction* Item, std::uint16_t& Set) {
    return Toggle(Item, Set, cAdditionalParamCount);
}

bool ToggleRiskDeskParam(QAction* Item, std::uint8_t& Set) {
    return Toggle(Item, Set, cRiskDeskParamCount);
}

// Takes the text from the end of the first Prefix found up to the next blank, or to the end. The
// result 0 stands for a missing or empty prefix, an empty value and an unreadable one alike; only
// the last is logged.
double ExtractValueAfterPrefix(const QString& Text, const QString& Prefix) {
    const qsizetype At = Prefix.isEmpty() ? -1 : Text.indexOf(Prefix);
    if (At < 0)
        return 0;
    const qsizetype From = At + Prefix.size();
    qsizetype To = Text.indexOf(QLatin1Char(' '), From);
    if (To < 0)
        To = Text.size();
    const QString Value = Text.mid(From, To - From);
    if (Value.isEmpty())
        return 0;
    bool Ok = false;
    // The default locale decides the decimal separator, so the text must have been written with
    // the same one.
    const double Result = QLocale().toDouble(Value, &Ok);
    if (!Ok) {
        LogInfo(QStringLiteral("Error in ExtractValueAfterPrefix: '") + Value +
                QStringLiteral("' is not a valid floating point value"));
        return 0;
    }
    return Result;
}

double ExtractTakeProfit(const QString& Text) {
    return ExtractValueAfterPrefix(Text, AdditionalParamName(Structure::apTakeProfit) + QStringLiteral(": "));
}

// The trailing form is tried first, because in "SL: TS: 1.1" the plain prefix alone would pick up
// "TS:" as the value and log an error. For "SL: 1.1" the first search finds nothing, returns 0
// silently, and the plain prefix yields 1.1.
double ExtractStopLoss(const QString& Text) {
    const QString Prefix = AdditionalParamName(Structure::apStopLoss) + QStringLiteral(": ");
    const double Trailing = ExtractValueAfterPrefix(Text, Prefix + QStringLiteral("TS: "));
    return Trailing != 0 ? Trailing : ExtractValueAfterPrefix(Text, Prefix);
}
