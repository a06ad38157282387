/*
 * Builds the rows of two grids from an account in the model. The current positions grid holds one
 * packed key per row; when it needs a row's cells it calls back with the key, the object is looked
 * up again by ID, and the cells are written on the spot. Context must therefore be set before
 * Fill, while a later quote only updates the near-price marks and repaints the rows in view. Those
 * marks live in the shared list NearOpenPriceMarks, and each fill remembers its entries so it can
 * withdraw them. The hedge grid instead stores its texts and is rewritten cell by cell.
 */
#include "grids/PositionGridFill.h"

#include "grids/RiskDeskGridFill.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/all_codes_Unit.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "grids/AccountGridFill.h"
#include "grids/GridCells.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"
#include "model/nlOptionSettingsList.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

using Structure::TPendingOrder;
using Structure::TPosition;
using Structure::TSymbol;
using Structure::TTrader;

namespace {

// A row key packs three values: the ID in bits 0 to 31, the kind in bits 32 and 33, and this
// group-head flag in bit 34. The flag says how a row is shown, not which object it is, so lookups
// mask it out. A fifth kind would run into this bit.
constexpr qint64 cHeadBit = qint64(1) << 34;
// A hint-coloured row (the desktop's tooltip background) and a window-coloured one.
const QColor cInfoColor(0xFF, 0xFF, 0xE1);
const QColor cWindowColor(Qt::white);

using GridCells::CellAt;
using GridCells::ColourRow;
using GridCells::DateTimeWithSeconds;
using GridCells::OptionDirectionImage;
using GridCells::Put;
using GridCells::PutProfit;
using GridCells::PutWithImage;

// Tries the user's locale first and the C locale only when that fails. With a decimal comma,
// "1,2345" is read by the first attempt. Callers must test the result before they use Value.
bool ReadPrice(const QString& Text, double& Value) {
    bool Ok = false;
    Value = QLocale().toDouble(Text.trimmed(), &Ok);
    if (!Ok) {
        // Prices are written with the user's separator; a text from elsewhere may carry a point.
        Value = QLocale::c().toDouble(Text.trimmed(), &Ok);
    }
    return Ok;
}

// The mark key joins ID and type code, so number 42 of type 104 gives "42_104". Positions and
// pending orders share this one form, and UpdateMarks has to allow for two objects with the same
// key.
QString MarkKey(int ID, int TypeCode) {
    return QString::number(ID) + QLatin1Char('_') + QString::number(TypeCode);
}

// --- images ---

QPixmap NewImage() {
    // A new QPixmap has undefined contents, so it is cleared to transparent before anything is
    // drawn on it.
    QPixmap P(16, 16);
    P.fill(Qt::transparent);
    return P;
}

// One colour gives the whole picture: the outline uses it as it is and the body a lighter shade,
// so the normal, hot and disabled pencils differ in this argument alone.
QPixmap PencilImage(const QColor& Color) {
    QPixmap P = NewImage();
    QPainter G(&P);
    G.setRenderHint(QPainter::Antialiasing);
    G.setPen(QPen(Color, 1.4));
    G.setBrush(Color.lighter(150));
    QPainterPath Body;
    Body.moveTo(3, 13);
    Body.lineTo(4, 9.5);
    Body.lineTo(11, 2.5);
    Body.lineTo(13.5, 5);
    Body.lineTo(6.5, 12);
    Body.closeSubpath();
    G.drawPath(Body);
    G.drawLine(QPointF(9.5, 4), QPointF(12, 6.5));
    return P;
}

QPixmap CrossImage(const QColor& Color) {
    QPixmap P = NewImage();
    QPainter G(&P);
    G.setRenderHint(QPainter::Antialiasing);
    G.setPen(QPen(Color, 2.2, Qt::SolidLine, Qt::RoundCap));
    G.drawLine(QPointF(4, 4), QPointF(12, 12));
    G.drawLine(QPointF(12, 4), QPointF(4, 12));
    return P;
}

// A triangle pointing up or down, with a bar above (Top) or below (Bottom) when asked.
QPixmap ArrowImage(const QColor& Color, bool Up, int Bar = 0) {
    QPixmap P = NewImage();
    QPainter G(&P);
    G.setRenderHint(QPainter::Antialiasing);
    G.setPen(Qt::NoPen);
    G.setBrush(Color);
    // The tip and the base swap ends with the direction: up runs from y 3 down to a base at 12,
    // down from y 13 up to a base at 4. That leaves free the strip beyond the tip, where the bar
    // goes: y 1 for a positive Bar, y 14 for a negative one.
    const QPointF Tip = Up ? QPointF(8, 3) : QPointF(8, 13);
    const double Base = Up ? 12 : 4;
    G.drawPolygon(QPolygonF{Tip, QPointF(3, Base), QPointF(13, Base)});
    if (Bar != 0)
        G.drawRect(QRectF(2, Bar > 0 ? 1 : 14, 12, 1.5));
    return P;
}

// Two small triangles pointing away from each other (Outside) or towards each other.
QPixmap PairImage(const QColor& Color, bool Outside) {
    QPixmap P = NewImage();
    QPainter G(&P);
    G.setRenderHint(QPainter::Antialiasing);
    G.setPen(Qt::NoPen);
    G.setBrush(Color);
    if (Outside) {
        G.drawPolygon(QPolygonF{QPointF(8, 1), QPointF(4, 6), QPointF(12, 6)});
        G.drawPolygon(QPolygonF{QPointF(8, 15), QPointF(4, 10), QPointF(12, 10)});
    } else {
        G.drawPolygon(QPolygonF{QPointF(8, 7), QPointF(4, 2), QPointF(12, 2)});
        G.drawPolygon(QPolygonF{QPointF(8, 9), QPointF(4, 14), QPointF(12, 14)});
    }
    return P;
}

// A side's triangle with a small letter mark: "L" for a limit order, "S" for a stop order.
QPixmap OrderKindImage(const QColor& Color, bool Up, QChar Mark) {
    // ArrowImage has finished its own painter by the time it returns, so a second one can be
    // opened on the pixmap to add the letter.
    QPixmap P = ArrowImage(Color, Up);
    QPainter G(&P);
    QFont Font;
    Font.setPixelSize(7);
    Font.setBold(true);
    G.setFont(Font);
    G.setPen(Qt::white);
    // The letter's box sits lower in an upward triangle (top at 5) than in a downward one (top at
    // 3), which keeps the letter in the wide part near the base.
    G.drawText(QRectF(0, Up ? 5 : 3, 16, 8), Qt::AlignCenter, QString(Mark));
    return P;
}

} // namespace

QColor PositionBandColor(int ARow) {
    return ARow % 2 ? cInfoColor : cWindowColor;
}

// Index 5 has no case of its own: it and every value outside 0 to 4 give the pair pointing at each
// other.
QPixmap OptionDirectionPicture(int Index, const QColor& Color) {
    switch (Index) {
    case 0:
        return ArrowImage(Color, true);
    case 1:
        return ArrowImage(Color, false);
    case 2:
        return ArrowImage(Color, true, 1);
    case 3:
        return ArrowImage(Color, false, -1);
    case 4:
        return PairImage(Color, true);
    default:
        return PairImage(Color, false);
    }
}

QVector<QPixmap> PositionGridImages() {
    // Cells refer to images by fixed position, so the list has its full size from the start and
    // unused places keep a null pixmap. A new image index must stay below 150.
    QVector<QPixmap> Images(150);
    const QColor Action(0x44, 0x5A, 0x78), Hot(0x00, 0x78, 0xD7), Disabled(0xC0, 0xC4, 0xCA);
    const QColor Close(0xC6, 0x28, 0x28), Buy(0x12, 0x7E, 0x40), Sell(0xCB, 0x23, 0x2C);
    Images[cImageModify] = PencilImage(Action);
    Images[cImageClose] = CrossImage(Close);
    Images[cImageModifyHot] = PencilImage(Hot);
    Images[cImageCloseHot] = CrossImage(Close.darker(130));
    Images[cImageModifyDisabled] = PencilImage(Disabled);
    Images[cImageCloseDisabled] = CrossImage(Disabled);
    // Even steps take the buy colour and odd ones the sell colour. Step 0 fills 125 with a
    // buy-coloured up arrow and step 3 fills 128 with a sell-coloured down arrow to a bar. The
    // order of the cImageOption constants must match the cases of OptionDirectionPicture.
    for (int I = 0; I < 6; ++I)
        Images[cImageOptionHigh + I] = OptionDirectionPicture(I, I % 2 ? Sell : Buy);
    Images[142] = OrderKindImage(Buy, true, QLatin1Char('S'));
    Images[143] = OrderKindImage(Sell, false, QLatin1Char('S'));
    Images[144] = OrderKindImage(Buy, true, QLatin1Char('L'));
    Images[145] = OrderKindImage(Sell, false, QLatin1Char('L'));
    Images[146] = ArrowImage(Buy, true);
    Images[147] = ArrowImage(Sell, false);
    // The risk desk's deals: a won and a lost deal; an even one keeps the place blank, so that
    // the numbers stand in line.
    Images[cImageDealWin] = ArrowImage(Buy, true);
    Images[cImageDealLoss] = ArrowImage(Sell, false);
    Images[cImageDealEven] = QPixmap(Images[cImageDealWin].size());
    Images[cImageDealEven].fill(Qt::transparent);
    return Images;
}

// --- row keys ---

qint64 PositionRowKey(TPositionRowKind Kind, int ID, bool GroupHead) {
    // The ID goes through quint32 so that a negative one is not sign-extended over the kind and
    // head bits. Pending order 7 as a group head gives bit 34, plus 1 in the kind bits, plus 7.
    return (GroupHead ? cHeadBit : 0) | (qint64(Kind) << 32) | qint64(quint32(ID));
}

TPositionRow DecodePositionRowKey(qint64 Key) {
    TPositionRow Row;
    // A negative key stands for no row and decodes to a position with ID -1. PositionRowKey cannot
    // produce one, as its highest bit in use is 34.
    if (Key < 0)
        return {prPosition, -1, false};
    Row.Kind = TPositionRowKind((Key >> 32) & 3);
    // The way back through quint32 restores a negative ID exactly.
    Row.ID = int(quint32(Key & 0xFFFFFFFF));
    Row.GroupHead = (Key & cHeadBit) != 0;
    return Row;
}

// Columns are matched by caption text, so the indexes hold only while the grid's head stays as it
// is. Call this again after columns or captions change.
void TCurrentPositionsGridIndexes::Init(TStringGrid* Grid) {
    Symbol = GetColumnIndexByCaption(Grid, cWCTClientsPositionsSymbol);
    Number = GetColumnIndexByCaption(Grid, cWCTOperationNumberOperation);
    Type = GetColumnIndexByCaption(Grid, cWCTOperationOperationType);
    Volume = GetColumnIndexByCaption(Grid, cWCTTradePositionsFormVolume);
    Amount = GetColumnIndexByCaption(Grid, cWCTAmount);
    OpenDate = GetColumnIndexByCaption(Grid, cWCTOperationOpenDate);
    OpenPrice = GetColumnIndexByCaption(Grid, cWCTOperationOpenPrice);
    AdditionalParameters = GetColumnIndexByCaption(Grid, cWCTTradePositionsAdditionalParameters);
    CurrentPrice = GetColumnIndexByCaption(Grid, cWCTTradePositionsFormCurrentPrice);
    Profit = GetColumnIndexByCaption(Grid, cWCTTradePositionsFormProfitByPosition);
    Modify = GetColumnIndexByCaption(Grid, cWCTTradePositionsFormChange);
    Close = GetColumnIndexByCaption(Grid, cWCTTradePositionsFormClose);
    Account = GetColumnIndexByCaption(Grid, cWCTTradePositionsFormAccountNumber);
}

// --- stop-level marking ---

bool IsPendingOrderTypeText(const QString& Text) {
    // The match is exact and against the captions as they stand now, so a text written under
    // another language's captions is not recognised.
    for (const QString* Caption : {&cWCTBuyLimit, &cWCTSellLimit, &cWCTBuyStop, &cWCTSellStop, &cMOFBuyLimit,
                                   &cMOFBuyStop, &cMOFSellLimit, &cMOFSellStop})
        if (Text == *Caption)
            return true;
    return false;
}

bool IsNeedToChangeCellColor(const QString& AdditionalParameters, const QString& CurrentPrice, double Band) {
    // The price cell may hold "TS: " in front of the price, and everything through those four
    // characters is dropped: "TS: 1.2345" is read as 1.2345.
    QString PriceText = CurrentPrice;
    if (const qsizetype At = PriceText.indexOf(QStringLiteral("TS: ")); At >= 0)
        PriceText = PriceText.mid(At + 4);
    double Price = 0;
    if (!ReadPrice(PriceText, Price)) {
        LogInfo(QStringLiteral("Error in IsNeedToChangeCellColor: '") + PriceText +
                QStringLiteral("' is not a valid floating point value"));
        return false;
    }
    // The price has been read by now, so an unreadable one is logged even for a row without
    // additional parameters.
    if (AdditionalParameters.isEmpty())
        return false;
    const double TakeProfit = ExtractTakeProfit(AdditionalParameters);
    const double StopLoss = ExtractStopLoss(AdditionalParameters);
    // At most the band, within the rounding of the two prices' texts.
    const double Limit = Band * (1 + 1e-9);
    // A level of zero or below counts as not set and never matches. With a band of 0.0010 and a
    // price of 1.1010, a take profit of 1.1020 is exactly on the edge; the tiny widening of Limit
    // keeps it inside despite binary rounding.
    return (TakeProfit > 0 && std::fabs(Price - TakeProfit) <= Limit) ||
           (StopLoss > 0 && std::fabs(Price - StopLoss) <= Limit);
}

void MarkStopLevelCells(QVector<TGridCell>& Cells, const TCurrentPositionsGridIndexes& I,
                        const TSymbol* Symbol, std::optional<bool> IsPendingOrder) {
    const TGridCell* Open = CellAt(Cells, I.OpenPrice);
    const TGridCell* Current = CellAt(Cells, I.CurrentPrice);
    // Without a symbol there is no band, and without both price texts nothing to compare, so the
    // row stays unmarked and nothing is logged.
    if (!Symbol || !Open || !Current || Open->Text.isEmpty() || Current->Text.isEmpty())
        return;
    const TGridCell* Type = CellAt(Cells, I.Type);
    // The Type cell is needed only when the caller has not said what the row is.
    if (!IsPendingOrder && !Type)
        return;
    // StopLevel is in points, and this turns it into a price distance: 5 digits and a level of 20
    // give 0.00001 * 20 = 0.0002.
    const double Band = std::pow(10.0, -Symbol->Digits()) * Symbol->StopLevel;
    const bool Pending = IsPendingOrder ? *IsPendingOrder : IsPendingOrderTypeText(Type->Text);
    const QColor Mark = ColorFromTColor(cStopLevelCellColor);
    if (Pending) {
        // With that band of 0.0002, an open price of 1.10000 is marked at a current price of
        // 1.10019 but not at 1.10020, since the edge itself is outside for a pending order.
        double OpenPrice = 0, Price = 0;
        if (!ReadPrice(Open->Text, OpenPrice) || !ReadPrice(Current->Text, Price)) {
            LogInfo(QStringLiteral("Error in MarkStopLevelCells: a price of the row is not a number"));
            return;
        }
        // Less than the band, within the rounding of the two prices' texts.
        if (std::fabs(Price - OpenPrice) < Band * (1 - 1e-9))
            Cells[I.OpenPrice].Color = Mark;
    } else if (TGridCell* Parameters = CellAt(Cells, I.AdditionalParameters);
               Parameters && IsNeedToChangeCellColor(Parameters->Text, Current->Text, Band)) {
        Parameters->Color = Mark;
    }
}

void PaintOverCells(TStringGrid* Grid, const QColor& Color, int Row, const TSymbol* Symbol) {
    if (!Grid || Row < 1 || Row >= Grid->RowCount())
        return;
    // The row is coloured before its cells are copied, so the copies start from the new colour and
    // any later difference can only be the mark.
    PaintRowExceptButtons(Grid, Row, Color);
    TCurrentPositionsGridIndexes I;
    I.Init(Grid);
    // Marking works on a cell vector, as in row-source mode, so a stored row is copied out,
    // marked, and only the changed colours are written back.
    QVector<TGridCell> Cells(Grid->AllColCount());
    for (int C = 0; C < Cells.size(); ++C)
        Cells[C] = Grid->Cell(C, Row);
    // The row's kind is not passed, so the text of its Type column decides between the pending
    // order rule and the take profit and stop loss rule.
    MarkStopLevelCells(Cells, I, Symbol);
    for (const int C : {I.OpenPrice, I.AdditionalParameters})
        if (C >= 0 && Cells[C].Color != Grid->Colors(C, Row))
            Grid->SetColors(C, Row, Cells[C].Color);
    SetRowActionImages(Grid, true, Row);
}

// --- the current positions grid ---

TPositionsGridFill::TPositionsGridFill(TStringGrid* Grid) : FGrid(Grid) {
    // The row source captures this object, so the fill must stay at one address while it is
    // connected; the deleted copy operations and the destructor see to that.
    FGrid->SetImages(PositionGridImages());
    FGrid->SetRowSource(
        [this](qint64 Key, int ARow, QVector<TGridCell>& Cells) { FormatRow(Key, ARow, Cells); });
}

TPositionsGridFill::~TPositionsGridFill() {
    DropMarks();
    // A grid that outlives the fill formats no more rows through it.
    if (FGrid)
        FGrid->SetRowSource({});
}

TTrader* TPositionsGridFill::Account() const {
    // The account is looked up by ID on each call and not kept, so callers must expect null after
    // the account has gone or before Context is set.
    return Context.Data && Context.TraderID >= 0 ? Context.Data->MainFilter()->GetTraderByID(Context.TraderID)
                                                 : nullptr;
}

int TPositionsGridFill::Fill() {
    // The columns must be known before the new keys reach the grid, because formatting a row
    // writes through FIndexes.
    FIndexes.Init(FGrid);
    QVector<qint64> Keys;
    const TTrader* T = Account();
    if (T && T->Positions) {
        // Each list once, by symbol name, in list order.
        QHash<QString, QVector<int>> Positions, Orders;
        T->Positions->ForEach([&](const TPosition* P) { Positions[P->SymbolName()].append(P->ID()); });
        T->PendingOrders->ForEach([&](const TPendingOrder* O) { Orders[O->SymbolName()].append(O->ID()); });
        const Structure::TSymbols* Symbols = Context.Data->Symbols();
        // The model's symbols set the row order, and the loop ends as soon as both hashes are
        // empty. Entries whose symbol name is not among the model's symbols get no row.
        for (int S = 0; S < Symbols->Count() && (!Positions.isEmpty() || !Orders.isEmpty()); ++S) {
            const QString Name = Symbols->At(S)->SymbolName();
            // Taking the entry out of the hash is what lets the loop end early and keeps a
            // repeated symbol name from listing the same IDs twice.
            const QVector<int> OnSymbol = Positions.take(Name);
            const QVector<int> OrdersOnSymbol = Orders.take(Name);
            // One flag serves positions and orders together. With positions 11 and 12 and order 7
            // on a symbol, only 11 becomes the head row; with order 7 alone, Head is still true
            // when its turn comes and 7 is the head.
            bool Head = true;
            for (const int ID : OnSymbol)
                Keys.append(PositionRowKey(prPosition, ID, std::exchange(Head, false)));
            DrawPendingOrdersOfSymbol(OrdersOnSymbol, Head, Keys);
        }
    }
    if (T) {
        if (const auto Settings = nlOptionSettingsList::OptionsSettingsList()) {
            struct TOption {
                int ID;
                QString SettingName;
                TOptionType Type;
            };
            std::vector<TOption> Options;
            // One item at a time under the array's own lock: copies, never addresses.
            for (int N = 0, Count = T->OptionPositions->Length(); N < Count; ++N) {
                // The lock is released between items, so the array can change after Count was
                // read; each item is therefore tested for null before it is copied.
                T->OptionPositions->Lock();
                if (const TOptionPosition* O = T->OptionPositions->GetItem(N))
                    Options.push_back({O->ID, O->SettingName, O->OptionType});
                T->OptionPositions->UnLock();
            }
            for (const TOptionSettings& Setting : Settings->GetAllOptionsSettings(false)) {
                // A group is one pair of setting name and option type, so two settings of the same
                // name but different types each get a head row. An option that matches no setting
                // gets no row.
                bool Head = true;
                for (const TOption& O : Options)
                    if (O.SettingName == Setting.Name && O.Type == Setting.OptionType)
                        Keys.append(PositionRowKey(prOptionPosition, O.ID, std::exchange(Head, false)));
            }
        }
    }
    // The lookup is rebuilt from nothing with the head flag removed. Key index 0 is grid row 1,
    // because row 0 holds the captions.
    FRows.clear();
    for (int R = 0; R < Keys.size(); ++R)
        FRows.insert(Keys[R] & ~cHeadBit, R + 1);
    // The count is taken before the keys are moved into the grid.
    const int Count = int(Keys.size());
    FGrid->SetRowKeys(std::move(Keys));
    // A null argument means every order of the account, so marks left from an earlier account or
    // from vanished orders go as well.
    UpdateMarks(nullptr);
    return Count;
}

void TPositionsGridFill::DrawPendingOrdersOfSymbol(const QVector<int>& OrderIDs, bool& Head,
                                                   QVector<qint64>& Keys) {
    for (const int ID : OrderIDs)
        Keys.append(PositionRowKey(prPendingOrder, ID, std::exchange(Head, false)));
}

void TPositionsGridFill::SortRows(int ACol, bool Descending) {
    // A copy is sorted, and key R belongs to grid row R + 1 throughout.
    QVector<qint64> Keys = FGrid->RowKeys();
    if (ACol < 0 || ACol >= FGrid->AllColCount() || Keys.size() < 2)
        return;
    // Each row becomes a head so that it shows its symbol or setting name wherever it lands, and
    // so that sorting by the Symbol column compares real names instead of blanks.
    for (qint64& Key : Keys)
        Key |= cHeadBit;
    // The grid needs the changed keys before the loop below reads its cells, since those texts are
    // formatted from the grid's own keys.
    FGrid->SetRowKeys(Keys);
    struct TEntry {
        qint64 Key;
        QString Text;
        double Number;
        bool IsNumber;
    };
    std::vector<TEntry> Entries;
    Entries.reserve(size_t(Keys.size()));
    const QLocale Locale;
    for (int R = 0; R < Keys.size(); ++R) {
        const QString Text = FGrid->Cells(ACol, R + 1).trimmed();
        bool Ok = false;
        double Number = Locale.toDouble(Text, &Ok);
        if (!Ok) // "1.00 Lot", "12.5 USD": the number before its unit
            Number = Locale.toDouble(Text.section(QLatin1Char(' '), 0, 0), &Ok);
        Entries.push_back({Keys[R], Text, Number, Ok});
    }
    // Two numbers are compared by value, so "9.00 Lot" comes before "10.00 Lot", which a text
    // comparison would reverse. All other pairs are compared as text without regard to case.
    std::stable_sort(Entries.begin(), Entries.end(), [Descending](const TEntry& A, const TEntry& B) {
        int C = 0;
        if (A.IsNumber && B.IsNumber)
            C = A.Number < B.Number ? -1 : A.Number > B.Number ? 1 : 0;
        else
            C = A.Text.compare(B.Text, Qt::CaseInsensitive);
        // Descending tests for greater instead of reversing the sorted list; with the stable sort,
        // equal rows keep their order in both directions.
        return Descending ? C > 0 : C < 0;
    });
    FRows.clear();
    for (int R = 0; R < Keys.size(); ++R) {
        Keys[R] = Entries[size_t(R)].Key;
        FRows.insert(Keys[R] & ~cHeadBit, R + 1);
    }
    FGrid->SetRowKeys(std::move(Keys));
}

int TPositionsGridFill::RowOf(TPositionRowKind Kind, int ID) const {
    // FRows is keyed without the head flag, so the caller need not know whether the row leads its
    // group.
    return FRows.value(PositionRowKey(Kind, ID, false), -1);
}

bool TPositionsGridFill::RefreshOnQuote(const QSet<QString>& Symbols) {
    // A row count below 2 means there is only the caption row.
    if (Symbols.isEmpty() || FGrid->RowCount() < 2)
        return false;
    const TTrader* T = Account();
    if (!T)
        return false;
    // The head may have been rebuilt since the fill (a language change, the server's settings).
    FIndexes.Init(FGrid);
    // This call comes first because it also updates the marks. The tests after it only look for
    // another reason to repaint and are skipped once one is found.
    bool Affected = UpdateMarks(&Symbols);
    // A quote of a conversion or deposit symbol moves the profits without a quote of their own.
    Affected = Affected || T->IsMovedByQuotes(Symbols);
    if (!Affected)
        for (auto It = Symbols.cbegin(); !Affected && It != Symbols.cend(); ++It)
            Affected = T->OptionPositions->IsContainsSymbol(*It);
    if (Affected)
        FGrid->RefreshVisibleRows();
    return Affected;
}

bool TPositionsGridFill::UpdateMarks(const QSet<QString>* Symbols) {
    const TTrader* T = Account();
    // Only keys in the shared list can be far and still listed; none listed: nothing to remove.
    const QSet<QString> Listed(NearOpenPriceMarks.cbegin(), NearOpenPriceMarks.cend());
    // Everything is collected first and applied at the end: Within holds the keys that are near
    // now with their symbols, Remove the candidates to drop.
    QHash<QString, QString> Within;
    QStringList Remove;
    bool Any = false;
    auto Consider = [&](int ID, int TypeCode, const TSymbol* S, int Points, const QString& SymbolName) {
        if (Symbols && !Symbols->contains(SymbolName))
            return;
        Any = true;
        // The edge counts as near: at a stop level of 20, 20 points is near and 21 is not. An
        // object without a symbol is never near.
        const bool Near = S && Points <= S->StopLevel;
        if (!Near && Listed.isEmpty())
            return;
        // The key text is built only when it can matter, which spares the string work for far
        // orders on every quote while the shared list is empty.
        const QString Key = MarkKey(ID, TypeCode);
        if (Near)
            Within.insert(Key, SymbolName);
        else if (Listed.contains(Key))
            Remove << Key;
    };
    if (T && T->Positions)
        T->Positions->ForEach([&](const TPosition* P) {
            Consider(P->ID(), P->PositionType, P->Symbol.get(), P->PointsBeforeOpen(), P->SymbolName());
        });
    if (T)
        T->PendingOrders->ForEach([&](const TPendingOrder* O) {
            Consider(O->ID(), O->OrderKind(), O->Symbol.get(), O->PointsBeforeOpen(), O->SymbolName());
        });
    // Marks of ours whose order is no longer near, or gone, leave the list.
    for (auto It = FMarks.cbegin(); It != FMarks.cend(); ++It)
        if ((!Symbols || Symbols->contains(It.value())) && !Within.contains(It.key()))
            Remove << It.key();
    // A key two objects share (a stop-limit order and a position of one number) stays while
    // either of them is near.
    for (const QString& Key : Remove) {
        // Removal waits until all objects have been seen and the walk over FMarks is over, as it
        // changes that hash. A key may be in Remove twice; the second pass finds nothing.
        if (Within.contains(Key))
            continue;
        NearOpenPriceMarks.removeAll(Key);
        FMarks.remove(Key);
    }
    for (auto It = Within.cbegin(); It != Within.cend(); ++It) {
        // Listed is a snapshot from the start, yet it can still be relied on here: no key in
        // Within was removed above, so a listed one is still present and is not appended again.
        if (!Listed.contains(It.key()))
            NearOpenPriceMarks.append(It.key());
        FMarks.insert(It.key(), It.value());
    }
    return Any;
}

void TPositionsGridFill::DropMarks() {
    // Only keys recorded in FMarks are withdrawn; other entries of the shared list stay.
    for (auto It = FMarks.cbegin(); It != FMarks.cend(); ++It)
        NearOpenPriceMarks.removeAll(It.key());
    FMarks.clear();
}

void TPositionsGridFill::FormatRow(qint64 Key, int ARow, QVector<TGridCell>& Cells) {
    const TPositionRow Row = DecodePositionRowKey(Key);
    // A row the grid asks for is painted: it is written whole or left empty, never in part.
    try {
        const TTrader* T = Account();
        // With the account gone, the cells are left as they were passed in.
        if (!T)
            return;
        switch (Row.Kind) {
        case prPosition:
            FormatPosition(*T, Row.ID, Row.GroupHead, ARow, Cells);
            break;
        case prPendingOrder:
            FormatPendingOrder(*T, Row.ID, Row.GroupHead, ARow, Cells);
            break;
        case prOptionPosition:
            FormatOptionPosition(*T, Row.ID, Row.GroupHead, ARow, Cells);
            break;
        }
    } catch (const std::exception& E) {
        // The exception may have struck halfway through the row, so the cells already written are
        // reset before it is logged.
        Cells.fill(TGridCell());
        LogError(QStringLiteral("DrawCurrentPositionsGrid"),
                 QStringLiteral("row %1: ").arg(Row.ID) + QString::fromUtf8(E.what()));
    }
}

void PutActionImages(QVector<TGridCell>& Cells, int ARow, QPoint HotCell, int ModifyColumn, bool ModifyLive,
                     int CloseColumn, bool CloseLive) {
    // A column the grid lacks yields no cell and is skipped. This local Put hides the GridCells
    // function of the same name.
    auto Put = [&](int ACol, bool Live, int Normal, int Hot, int Disabled) {
        TGridCell* Cell = CellAt(Cells, ACol);
        if (!Cell)
            return;
        // Being dead is tested first, so a disabled action stays grey even under the mouse.
        // HotCell is given as column, then row.
        Cell->ImageIndex = !Live ? Disabled : HotCell == QPoint(ACol, ARow) ? Hot : Normal;
        Cell->ImageHAlign = haCenter;
        Cell->ImageVAlign = vaCenter;
        Cell->Alignment = Qt::AlignHCenter;
    };
    Put(ModifyColumn, ModifyLive, cImageModify, cImageModifyHot, cImageModifyDisabled);
    Put(CloseColumn, CloseLive, cImageClose, cImageCloseHot, cImageCloseDisabled);
}

// The member hides the free function of the same name, so the call needs the leading scope
// operator; without it the member would be looked up instead.
void TPositionsGridFill::PutActionImages(QVector<TGridCell>& Cells, int ARow, bool ModifyLive,
                                         bool CloseLive) const {
    ::PutActionImages(Cells, ARow, Context.HotCell, FIndexes.Modify, ModifyLive, FIndexes.Close, CloseLive);
}

void TPositionsGridFill::FormatPosition(const TTrader& Account, int ID, bool Head, int ARow,
                                        QVector<TGridCell>& Cells) {
    // The position may have been removed since the key was made; the row then stays empty until
    // the next Fill.
    const TPosition* P = Account.Positions ? Account.Positions->ByID(ID) : nullptr;
    if (!P)
        return;
    const TCurrentPositionsGridIndexes& I = FIndexes;
    const TSymbol* S = P->Symbol.get();
    const Qt::Alignment R = Qt::AlignRight;
    if (Head)
        Put(Cells, I.Symbol, P->SymbolName());
    // The cell's Object carries the numeric type code next to the visible ID.
    if (TGridCell* Number = Put(Cells, I.Number, QString::number(P->ID())))
        Number->Object = int(P->PositionType);
    int Image = -1;
    QString Caption;
    GetDirectionView(P->PositionType, Image, Caption);
    PutWithImage(Cells, I.Type, Caption, Image);
    Put(Cells, I.Volume, MoneyText(std::fabs(P->Volume)) + QLatin1Char(' ') + cOFLot, R);
    Put(Cells, I.Amount, FormatFixed(std::fabs(P->Margin), 0), R);
    Put(Cells, I.OpenDate, GridDateTimeText(P->OpenDate));
    Put(Cells, I.OpenPrice, P->FormattedOpenPrice(), R);
    Put(Cells, I.AdditionalParameters, PositionAdditionalParamsText(*P, Context.AdditionalParams));
    if (S)
        Put(Cells, I.CurrentPrice, P->PositionType == 105 ? S->FormattedBid().Value : S->FormattedAsk().Value,
            R);
    // Both switches on: the points win, as they are written last.
    QString ProfitText;
    if (Context.ProfitInMoney)
        ProfitText = P->FormattedProfit();
    if (Context.ProfitInPips)
        ProfitText = P->FormattedPips();
    // The number passed along follows the text: pips when pips are shown, otherwise the money
    // profit. With both switches off the text is empty.
    PutProfit(Cells, I.Profit, ProfitText, Context.ProfitInPips ? P->Pips() : P->Profit(),
              Context.ProfitInMoney);
    const bool Near = S && P->PointsBeforeOpen() <= S->StopLevel;
    // The row colour is applied before the stop-level mark, so that the mark ends up on its cell.
    // The whole row depends on the distance to the open price; the cell mark of a position depends
    // on its take profit and stop loss.
    ColourRow(Cells, Near ? ColorFromTColor(cStopLevelRowColor) : PositionBandColor(ARow), I.Modify, I.Close);
    // Passing false settles that this is a position, so the Type text is not consulted.
    MarkStopLevelCells(Cells, I, S, false);
    PutActionImages(Cells, ARow, Context.CanModify, Context.CanClose);
}

void TPositionsGridFill::FormatPendingOrder(const TTrader& Account, int ID, bool Head, int ARow,
                                            QVector<TGridCell>& Cells) {
    const TPendingOrder* O = Account.PendingOrders->ByID(ID);
    if (!O)
        return;
    const TCurrentPositionsGridIndexes& I = FIndexes;
    const TSymbol* S = O->Symbol.get();
    const Qt::Alignment R = Qt::AlignRight;
    if (Head)
        Put(Cells, I.Symbol, O->SymbolName());
    if (TGridCell* Number = Put(Cells, I.Number, QString::number(O->ID())))
        Number->Object = int(O->OrderKind());
    int Image = -1;
    QString Caption;
    GetPendingOrderTypeView(O->OrderKind(), Image, Caption);
    PutWithImage(Cells, I.Type, Caption, Image);
    Put(Cells, I.Volume, O->FormattedVolume() + QLatin1Char(' ') + cOFLot, R);
    Put(Cells, I.Amount, FormatFixed(std::fabs(O->Amount), 0), R);
    Put(Cells, I.OpenDate, GridDateTimeText(O->OpenDate));
    Put(Cells, I.OpenPrice, O->FormattedOpenPrice(), R);
    Put(Cells, I.AdditionalParameters, PendingOrderAdditionalParamsText(*O, Context.AdditionalParams));
    if (S) {
        // Even codes from 100 to 104 show the ask and odd ones from 101 to 105 the bid; any other
        // kind leaves the current price empty.
        switch (O->OrderKind()) {
        case 100:
        case 102:
        case 104:
            Put(Cells, I.CurrentPrice, S->FormattedAsk().Value, R);
            break;
        case 101:
        case 103:
        case 105:
            Put(Cells, I.CurrentPrice, S->FormattedBid().Value, R);
            break;
        default:
            break;
        }
    }
    // This test includes the edge, while the open price mark below does not: exactly at the stop
    // level the row is coloured but its open price cell is not marked.
    const bool Near = S && O->PointsBeforeOpen() <= S->StopLevel;
    ColourRow(Cells, Near ? ColorFromTColor(cStopLevelRowColor) : PositionBandColor(ARow), I.Modify, I.Close);
    // The stop-limit kinds share their codes with the two sides: the row's kind tells them apart.
    MarkStopLevelCells(Cells, I, S, true);
    PutActionImages(Cells, ARow, Context.CanModify, Context.CanClose);
}

void TPositionsGridFill::FormatOptionPosition(const TTrader& Account, int ID, bool Head, int ARow,
                                              QVector<TGridCell>& Cells) {
    // A copy: the array may grow or shrink while the row is shown.
    TOptionPosition O = Account.OptionPositions->ByID(ID);
    // ByID returns an object by value, so a miss cannot show as null; the ID is compared instead.
    // ID -1 is refused even if the returned object carries -1 too.
    if (O.ID != ID || ID == -1)
        return;
    // Whether equal open and current prices pay the investment back is the group's choice.
    if (const Structure::TGroup* Group = Account.Group.get())
        O.OptionEqualityPrices = Group->OptionEqualityPrices;
    const TCurrentPositionsGridIndexes& I = FIndexes;
    // The option holds only its symbol's name. If the model does not know the name, both price
    // cells stay empty, as the open price needs the symbol's digits.
    const TSymbol* S = Context.Data ? Context.Data->Symbols()->ByName(O.SymbolName) : nullptr;
    const Qt::Alignment R = Qt::AlignRight;
    // The Symbol cell names the option position by its ID; its users look it up again.
    if (TGridCell* Symbol = Put(Cells, I.Symbol, Head ? O.SettingName : QString()))
        Symbol->Object = O.ID;
    Put(Cells, I.Number, QString::number(O.ID));
    // The remainder keeps the index inside the caption table whatever value the type holds.
    PutWithImage(Cells, I.Type, OptionTypeKeys[size_t(O.OptionType) % OptionTypeKeys.size()],
                 OptionDirectionImage(O.Direction));
    const Structure::TGroup* Group = Account.Group.get();
    Put(Cells, I.Volume,
        QString::number(O.InvestmentSum) + QLatin1Char(' ') + (Group ? Group->DepositCurrency : QString()),
        R);
    Put(Cells, I.OpenDate, DateTimeWithSeconds(O.OpenDate));
    if (S) {
        Put(Cells, I.OpenPrice, FormatFixed(O.OpenPrice, S->Digits()), R);
        Put(Cells, I.CurrentPrice, S->FormattedBid().Value, R);
    }
    Put(Cells, I.AdditionalParameters,
        OptionPositionAdditionalParamsText(O, Context.Expiry, Context.AdditionalParams, S,
                                           Context.ServerTime));
    // The profit is computed after the group's equal-price setting was copied into O above; asked
    // earlier, it would use the value the option came with.
    const double Profit = O.Profit(-1);
    PutProfit(Cells, I.Profit, MoneyText(Profit), Profit, Context.ProfitInMoney);
    // An option is never modified; its close is refused early and after its stop time.
    bool CloseLive = Context.CanCloseOption;
    int CloseObject = cOptionClosable;
    if (O.IsEarlyClosingForbidden(Context.ServerTime)) {
        // A stop time later than the server time gives 10, early closing forbidden; one equal to
        // or before it gives 36, past the stop time.
        CloseObject =
            O.GetStopTime() > Context.ServerTime ? cOptionCloseForbidden : cOptionCloseAfterStopTime;
        CloseLive = false;
    }
    PutActionImages(Cells, ARow, false, CloseLive);
    if (TGridCell* Close = CellAt(Cells, I.Close))
        Close->Object = CloseObject;
}

// --- the hedge assets grid ---

void DrawHedgeAssetsGrid(TStringGrid* Grid, const TTrader* Account, bool ProfitInMoney, bool ProfitInPips) {
    if (!Grid)
        return;
    Grid->BeginUpdate();
    // Old contents are cleared first, so an account that does not qualify leaves the captions and
    // one blank row.
    Grid->ClearNormalCells();
    Grid->SetRowCount(2);
    const Structure::TGroup* Group = Account ? Account->Group.get() : nullptr;
    if (Group && !Group->TradingInMoney) {
        const int Count = Account->HedgePositions->Count();
        // At least two rows are kept, so an account with no coverage positions still has a blank
        // row under the captions.
        Grid->SetRowCount(std::max(Count + 1, 2));
        // Columns are looked up once per draw and not per row; one that is missing gives -1, which
        // Write skips.
        auto Column = [Grid](const QString& Caption) { return GetColumnIndexByCaption(Grid, Caption); };
        const int Number = Column(cWCTOperationNumberOperation), Coverage = Column(cHSTPositionIDInMT),
                  Symbol = Column(cWCTClientsPositionsSymbol), Type = Column(cWCTOperationOperationType),
                  Date = Column(cEDDate), OpenPrice = Column(cWCTOperationOpenPrice),
                  Volume = Column(cWCTTradePositionsFormVolume),
                  Profit = Column(cWCTTradePositionsFormProfitByPosition),
                  Current = Column(cWCTTradePositionsFormCurrentPrice);
        for (int N = 0; N < Count; ++N) {
            const Structure::TCoveragePosition* P = Account->HedgePositions->Pattern(N);
            const int Row = N + 1;
            auto Write = [&](int ACol, const QString& Text, Qt::Alignment Alignment) {
                if (ACol < 0)
                    return;
                Grid->SetCells(ACol, Row, Text);
                Grid->SetAlignments(ACol, Row, Alignment);
            };
            const TSymbol* S = P->Symbol.get();
            Write(Number, QString::number(P->IDInKELM), Qt::AlignLeft);
            Write(Coverage, P->IDInMT, Qt::AlignLeft);
            Write(Symbol, P->SymbolName(), Qt::AlignLeft);
            int Image = -1;
            QString Caption;
            GetDirectionView(P->PositionType, Image, Caption);
            Write(Type, Caption, Qt::AlignLeft);
            // The image bypasses Write, so it needs its own test for a missing column.
            if (Type >= 0)
                Grid->AddImageIdx(Type, Row, Image, haBeforeText);
            Write(Date, DateTimeWithSeconds(P->OpenDate), Qt::AlignLeft);
            Write(OpenPrice, P->FormattedOpenPrice(), Qt::AlignRight);
            Write(Volume, MoneyText(std::fabs(P->Volume)), Qt::AlignRight);
            QString ProfitText;
            if (ProfitInMoney)
                ProfitText = P->FormattedProfit();
            // With both switches on, the pips replace the money text, the same rule as in the
            // positions grid.
            if (ProfitInPips)
                ProfitText = P->FormattedPips();
            Write(Profit, ProfitText, Qt::AlignRight);
            if (S)
                Write(Current, P->PositionType == 104 ? S->FormattedAsk().Value : S->FormattedBid().Value,
                      Qt::AlignRight);
        }
    }
    Grid->EndUpdate();
}

int RefreshHedgeAssetsGridOnQuote(TStringGrid* Grid, const TTrader* Account, const QString& SymbolName,
                                  bool ProfitInMoney, bool ProfitInPips) {
    if (!Grid || !Account)
        return 0;
    const Structure::TGroup* Group = Account->Group.get();
    if (!Group || Group->TradingInMoney)
        return 0;
    auto Column = [Grid](const QString& Caption) { return GetColumnIndexByCaption(Grid, Caption); };
    const int Symbol = Column(cWCTClientsPositionsSymbol), Coverage = Column(cHSTPositionIDInMT),
              Profit = Column(cWCTTradePositionsFormProfitByPosition),
              Current = Column(cWCTTradePositionsFormCurrentPrice);
    // Rows are recognised by these two columns, so without either of them no row can be matched.
    if (Symbol < 0 || Coverage < 0)
        return 0;
    // The caption row is never touched, even if the grid reports 0 as its top row.
    const int Top = std::max(1, Grid->TopRow());
    // From a top row of 1 with 20 visible rows the range ends at 31, or at the grid's last row if
    // that comes first.
    const int Last = std::min(Grid->TopRow() + Grid->VisibleRowCount() + 10, Grid->RowCount() - 1);
    int Written = 0;
    Grid->BeginUpdate();
    for (int Row = Top; Row <= Last; ++Row) {
        if (Grid->Cells(Symbol, Row) != SymbolName || Grid->Cells(Coverage, Row).isEmpty())
            continue;
        // The position is found by the coverage number in the row, not by the row's place, because
        // the account's list may have changed since the grid was drawn.
        const int Index = Account->GetHedgePositionIndexByIDInMT(Grid->Cells(Coverage, Row));
        const Structure::TCoveragePosition* P =
            Index >= 0 ? Account->HedgePositions->Pattern(Index) : nullptr;
        if (!P)
            continue;
        auto Write = [&](int ACol, const QString& Text) {
            // Hidden columns are skipped here, unlike in the full draw, so their texts keep the
            // values of the last draw.
            if (ACol < 0 || Grid->IsHiddenColumn(ACol))
                return;
            Grid->SetCells(ACol, Row, Text);
            Grid->SetAlignments(ACol, Row, Qt::AlignRight);
        };
        if (const TSymbol* S = P->Symbol.get())
            Write(Current, P->PositionType == 104 ? S->FormattedAsk().Value : S->FormattedBid().Value);
        // Pips are written after money and so win when both switches are on. With both off, the
        // profit cell keeps its old text.
        if (ProfitInMoney)
            Write(Profit, P->FormattedProfit());
        if (ProfitInPips)
            Write(Profit, P->FormattedPips());
        // Counts the rows matched to a position, even if its price and profit columns are hidden
        // or missing.
        ++Written;
    }
    Grid->EndUpdate();
    return Written;
}
