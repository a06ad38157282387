/*
 * Writes trading symbols and their quotes into string grids: the symbols tab, the administrator's
 * symbols page and the coverage symbols grid. Columns are found by caption, and a negative index
 * means that the grid lacks the column, whose cell is then skipped. The draw functions write a
 * row's texts with their alignment and, where needed, colour and highlights. The quote refreshers
 * replace only cell texts, and only near the rows in view. They recognise a row by the name in its
 * symbol cell, so a row must have been drawn before a quote can reach it.
 */
#include "grids/SymbolGridFill.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/all_codes_Unit.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "grids/AccountGridFill.h"
#include "model/Structure.h"

#include <QDateTime>
#include <QLocale>

using namespace Structure;

namespace {

const Qt::Alignment cLeft = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::Alignment cRight = Qt::AlignRight | Qt::AlignVCenter;

int Column(TStringGrid* Grid, const QString& Caption) {
    return GetColumnIndexByCaption(Grid, Caption);
}

// The index is tested first, so IsHiddenColumn is never asked about a missing column.
bool ColumnShown(TStringGrid* Grid, int ACol) {
    return ACol >= 0 && !Grid->IsHiddenColumn(ACol);
}

void Write(TStringGrid* Grid, int ACol, int ARow, Qt::Alignment Alignment, const QString& Text) {
    Grid->SetAlignments(ACol, ARow, Alignment);
    Grid->SetCells(ACol, ARow, Text);
}

// Old highlights are cleared before the new ones are added; otherwise a row reused for another
// symbol or search text would keep marks that belong to the former text.
void WriteHighlighted(TStringGrid* Grid, int ACol, int ARow, const QString& Text, const QVector<THighlight>& Ranges) {
    Write(Grid, ACol, ARow, cLeft, Text);
    Grid->ClearHighlights(ACol, ARow);
    for (const THighlight& Range : Ranges)
        Grid->AddHighlight(ACol, ARow, Range);
}

QString Fixed2(double Value) {
    return MoneyFormat::FormatPlain(Value);
}

int DirectionImage(TToolDirection Direction) {
    switch (Direction) {
    case tdUp:
        return cImageDirectionUp;
    case tdDown:
        return cImageDirectionDown;
    default:
        return cImageDirectionNone;
    }
}

// The rows the quote updaters look at: the rows in view and ten more, never past the last row.
void RefreshWindow(TStringGrid* Grid, int& First, int& Last) {
    // Starting at 1 at the lowest keeps the head row out.
    First = std::max(1, Grid->TopRow());
    // With top row 5, 20 visible rows and 100 rows in all, the window is 5 to 35; with 30 rows in
    // all it ends at 29. A grid with nothing but its head gives 1 to 0, so the callers' loops do
    // not run.
    Last = std::min(First + Grid->VisibleRowCount() + 10, Grid->RowCount() - 1);
}

// The first row in the refresh window whose symbol cell reads Name; -1 when none does.
int RowInWindow(TStringGrid* Grid, const QString& Name) {
    // Without a column of that caption, the first column is taken to hold the symbol names.
    int SymbolCol = Column(Grid, cWCTClientsPositionsSymbol);
    if (SymbolCol < 0)
        SymbolCol = 0;
    int First = 0, Last = 0;
    RefreshWindow(Grid, First, Last);
    for (int R = First; R <= Last; ++R)
        if (Grid->Cells(SymbolCol, R) == Name)
            return R;
    return -1;
}

// HedgePairKey takes this text apart at the slash, so a change of the separator has to be made in
// both places.
QString Pair(double A, double B) {
    return Fixed2(A) + QStringLiteral(" / ") + Fixed2(B);
}

} // namespace

// Looks the columns up once, so that a caller can draw many rows without searching the captions
// for each. The result must be fetched again after columns are moved or captions change.
TSymbolColumnIndexes TSymbolColumnIndexes::Find(TStringGrid* Grid) {
    TSymbolColumnIndexes I;
    I.Symbol = Column(Grid, cWCTClientsPositionsSymbol);
    I.Name = Column(Grid, cWCTQuoteName);
    I.Bid = Column(Grid, cWCTQuoteBid);
    I.Ask = Column(Grid, cWCTQuoteAsk);
    I.Spread = Column(Grid, cWCTQuoteSpread);
    I.Time = Column(Grid, cWCTQuoteTime);
    I.SwapLong = Column(Grid, cWCTQuoteSvopLong);
    I.SwapShort = Column(Grid, cWCTQuoteSvopShort);
    I.CalculationType = Column(Grid, cWCTQuoteCalculationType);
    I.Digits = Column(Grid, cWCTQuoteDigits);
    I.GapLevel = Column(Grid, cWCTQuoteGaplevel);
    I.StopLevel = Column(Grid, cWCTQuoteStopLevel);
    I.Delay = Column(Grid, cWCTAccountListFormDelay);
    return I;
}

// Whether a column is hidden plays no part here; DrawAdminSymbolLine tests that at each write.
TAdminSymbolColumnIndexes TAdminSymbolColumnIndexes::Find(TStringGrid* Grid) {
    TAdminSymbolColumnIndexes I;
    I.Symbol = Column(Grid, cWCTClientsPositionsSymbol);
    I.Description = Column(Grid, cLSDescription);
    I.CalculationType = Column(Grid, cWCTQuoteCalculationType);
    I.SpreadBid = Column(Grid, cWCTQuoteSpreadBid);
    I.QuotesFeed = Column(Grid, cWCTQuotesFeed);
    I.SpreadAsk = Column(Grid, cWCTQuoteSpreadAsk);
    I.StopLevel = Column(Grid, cWCTQuoteStopLevel);
    I.GapLevel = Column(Grid, cWCTQuoteGaplevel);
    I.SwapLong = Column(Grid, cWCTQuoteSvopLong);
    I.SwapShort = Column(Grid, cWCTQuoteSvopShort);
    I.SymbolGroup = Column(Grid, cSOSymbolGroup);
    I.TradeForbidden = Column(Grid, cSOTradeForbidden);
    return I;
}

// --- quote times ---

TQuoteTimeFormatSettings GetQuoteTimeFormatSettings() {
    // Only the separators follow the user's locale, while the order of day, month and year stays
    // fixed. With a slash and a colon the formats are dd/MM/yyyy and HH:mm:ss. FormatQuoteTime and
    // ReadQuoteTime share these formats, so text written by one can be read by the other.
    const QLocale Locale;
    const QChar Date = PatternSeparator(Locale.dateFormat(QLocale::ShortFormat), QLatin1Char('.'));
    const QChar Time = LocaleTimeSeparator(Locale);
    TQuoteTimeFormatSettings F;
    F.DateFormat = QStringLiteral("dd.MM.yyyy").replace(QLatin1Char('.'), Date);
    F.TimeFormat = QStringLiteral("HH:mm:ss").replace(QLatin1Char(':'), Time);
    return F;
}

QString FormatQuoteTime(TDateTime Time) {
    // A zero time is shown as midnight in the long time format, without a date.
    if (Time == 0)
        return QTime(0, 0).toString(GetShortFormatSettings(true).LongTimeFormat);
    const QDate Date = DateTimeUnit::DateOfDateTime(Time);
    // A value that yields no valid date gives an empty text.
    if (!Date.isValid())
        return QString();
    const TQuoteTimeFormatSettings F = GetQuoteTimeFormatSettings();
    // The remainder keeps the value below a full day: 86400000 would become 0, whereas QTime has
    // no time of day for it.
    const qint64 MSecs = DateTimeUnit::MSecsOfDay(Time) % DateTimeUnit::cMSecsPerDay;
    // At exactly midnight the date stands alone, a form that ReadQuoteTime accepts too.
    if (DateTimeUnit::TimeOfDay(Time) == 0)
        return Date.toString(F.DateFormat);
    // Whole seconds: the milliseconds are cut, not rounded.
    return Date.toString(F.DateFormat) + QLatin1Char(' ') +
           QTime::fromMSecsSinceStartOfDay(int(MSecs / 1000 * 1000)).toString(F.TimeFormat);
}

// Tries date with time first, then the date alone, which counts as midnight. On false, Time is
// left unchanged.
bool ReadQuoteTime(const QString& Text, TDateTime& Time) {
    const TQuoteTimeFormatSettings F = GetQuoteTimeFormatSettings();
    const QString Trimmed = Text.trimmed();
    QDateTime D = QDateTime::fromString(Trimmed, F.DateFormat + QLatin1Char(' ') + F.TimeFormat);
    if (!D.isValid()) {
        const QDate Day = QDate::fromString(Trimmed, F.DateFormat);
        if (!Day.isValid())
            return false;
        D = QDateTime(Day, QTime(0, 0));
    }
    Time = DateTimeUnit::ToDateTime(D);
    return true;
}

// --- the symbols tab and the administrator's symbols page ---

void DrawSymbolsGrid(TStringGrid* Grid, const TSymbols& Symbols, const QString& SymbolName) {
    // Draws one symbol, the one named, in the row that its place in the list gives. The account
    // currency symbol gets no drawing at all.
    if (!Grid || SymbolName == cAccountCurrencySymbol)
        return;
    // The row count follows the list even when the name is not found; in that case the function
    // ends below without writing a cell.
    Grid->SetRowCount(Symbols.Count() + 1);
    const int Index = Symbols.GetIndex(SymbolName);
    TSymbol* Symbol = Symbols.At(Index);
    if (!Symbol)
        return;
    // Row 0 is the head, so the symbol at index 0 goes into row 1.
    const int Row = Index + 1;
    // The symbol's own column is written even when hidden: the quote updater finds rows by it.
    if (const int C = Column(Grid, cWCTClientsPositionsSymbol); C >= 0) {
        Write(Grid, C, Row, cLeft, Symbol->SymbolName());
        Grid->AddImageIdx(C, Row, DirectionImage(Symbol->Direction()), haBeforeText, vaTop);
        if (Symbol->TradeForbidden)
            Grid->SetRowFontColor(Row, ColorFromTColor(cTradeForbiddenFontColor));
    }
    // Each caption is paired with a function and not with a finished text, so a value is formatted
    // only once its column proves to be shown. The functions refer to Symbol and run within this
    // call.
    const std::pair<const QString*, std::function<std::pair<Qt::Alignment, QString>()>> Cells[] = {
        {&cWCTQuoteName, [&] { return std::pair{cLeft, Symbol->Description}; }},
        {&cWCTQuoteBid, [&] { return std::pair{cRight, Symbol->FormattedBid().Value}; }},
        {&cWCTQuoteAsk, [&] { return std::pair{cRight, Symbol->FormattedAsk().Value}; }},
        {&cWCTQuoteSpread, [&] { return std::pair{cRight, QString::number(Symbol->Spread())}; }},
        {&cWCTQuoteTime, [&] { return std::pair{cLeft, FormatQuoteTime(Symbol->Time())}; }},
        {&cWCTQuoteSvopLong, [&] { return std::pair{cRight, Fixed2(Symbol->SwapLong)}; }},
        {&cWCTQuoteSvopShort, [&] { return std::pair{cRight, Fixed2(Symbol->SwapShort)}; }},
        {&cWCTQuoteCalculationType, [&] { return std::pair{cLeft, Symbol->CalculationType()}; }},
        {&cWCTQuoteDigits, [&] { return std::pair{cRight, QString::number(Symbol->Digits())}; }},
        {&cWCTQuoteGaplevel, [&] { return std::pair{cRight, FormatGeneral(Symbol->GapLevel)}; }},
        {&cWCTQuoteStopLevel, [&] { return std::pair{cRight, QString::number(Symbol->StopLevel)}; }},
        {&cWCTAccountListFormDelay, [&] { return std::pair{cRight, QString::number(Symbol->Delay)}; }},
    };
    // The symbol column is missing from this table because it was written above, under a looser
    // test.
    for (const auto& [Caption, Text] : Cells)
        if (const int C = Column(Grid, *Caption); ColumnShown(Grid, C)) {
            const auto [Alignment, Value] = Text();
            Write(Grid, C, Row, Alignment, Value);
        }
}

// The caller picks the row and passes the indexes from TSymbolColumnIndexes::Find, so this also
// serves filtered lists, where the row does not match the place in the symbol list.
void DrawSymbolLine(TStringGrid* Grid, TSymbol* Symbol, int Row, const TSymbolColumnIndexes& I,
                    const QString& SearchText) {
    if (!Grid || !Symbol)
        return;
    if (Symbol->TradeForbidden)
        Grid->SetRowFontColor(Row, ColorFromTColor(cTradeForbiddenFontColor));
    // Tests only whether the column exists, so hidden columns are written as well, unlike in
    // DrawAdminSymbolLine.
    auto Put = [&](int ACol, Qt::Alignment Alignment, const QString& Text) {
        if (ACol >= 0)
            Write(Grid, ACol, Row, Alignment, Text);
    };
    // The symbol and the description are the two cells in which the search text is marked; the
    // cells below are written plain.
    if (I.Symbol >= 0)
        WriteHighlighted(Grid, I.Symbol, Row, Symbol->SymbolName(),
                         AddSubstringHighlight(SearchText, Symbol->SymbolName()));
    if (I.Name >= 0)
        WriteHighlighted(Grid, I.Name, Row, Symbol->Description, AddSubstringHighlight(SearchText, Symbol->Description));
    Put(I.Bid, cRight, Symbol->FormattedBid().Value);
    Put(I.Ask, cRight, Symbol->FormattedAsk().Value);
    Put(I.Spread, cRight, QString::number(Symbol->Spread()));
    Put(I.Time, cLeft, FormatQuoteTime(Symbol->Time()));
    Put(I.SwapLong, cRight, Fixed2(Symbol->SwapLong));
    Put(I.SwapShort, cRight, Fixed2(Symbol->SwapShort));
    Put(I.CalculationType, cLeft, Symbol->CalculationType());
    Put(I.Digits, cRight, QString::number(Symbol->Digits()));
    Put(I.GapLevel, cRight, FormatGeneral(Symbol->GapLevel));
    Put(I.StopLevel, cRight, QString::number(Symbol->StopLevel));
    Put(I.Delay, cRight, QString::number(Symbol->Delay));
}

// Works like DrawSymbolLine but for the administrator's columns, with the row and the indexes
// again supplied by the caller.
void DrawAdminSymbolLine(TStringGrid* Grid, TSymbol* Symbol, int Row, const TAdminSymbolColumnIndexes& I,
                         const QString& SearchText) {
    if (!Grid || !Symbol)
        return;
    if (Symbol->TradeForbidden)
        Grid->SetRowFontColor(Row, ColorFromTColor(cTradeForbiddenFontColor));
    // Hidden columns are skipped here, so after a column is made visible its rows have to be drawn
    // again to fill it.
    auto Put = [&](int ACol, Qt::Alignment Alignment, const QString& Text) {
        if (ColumnShown(Grid, ACol))
            Write(Grid, ACol, Row, Alignment, Text);
    };
    if (ColumnShown(Grid, I.Symbol))
        WriteHighlighted(Grid, I.Symbol, Row, Symbol->SymbolName(),
                         AddSubstringHighlight(SearchText, Symbol->SymbolName()));
    if (ColumnShown(Grid, I.Description))
        WriteHighlighted(Grid, I.Description, Row, Symbol->Description,
                         AddSubstringHighlight(SearchText, Symbol->Description));
    Put(I.CalculationType, cLeft, Symbol->CalculationType());
    Put(I.SpreadBid, cRight, QString::number(Symbol->SpreadBid));
    Put(I.QuotesFeed, cLeft, Symbol->QuotesFeed);
    Put(I.SpreadAsk, cRight, QString::number(Symbol->SpreadAsk));
    Put(I.StopLevel, cRight, QString::number(Symbol->StopLevel));
    Put(I.GapLevel, cRight, FormatGeneral(Symbol->GapLevel));
    // The swaps go through FormatGeneral here but through Fixed2 on the symbols tab, so the same
    // value may read differently in the two grids.
    Put(I.SwapLong, cRight, FormatGeneral(Symbol->SwapLong));
    Put(I.SwapShort, cRight, FormatGeneral(Symbol->SwapShort));
    Put(I.SymbolGroup, cLeft, Symbol->SymbolGroupName());
    Put(I.TradeForbidden, cLeft, Symbol->TradeForbidden ? CWCtYes : CWCtNO);
}

// Brings the bid, ask and time cells up to date after a quote. A row outside the refresh window
// keeps its old text until it is drawn again or a later quote finds it in the window.
void RefreshSymbolsGridOnQuote(TSymbol* Symbol, TStringGrid* Grid) {
    if (!Symbol || !Grid)
        return;
    const int Row = RowInWindow(Grid, Symbol->SymbolName());
    if (Row < 0)
        return;
    // Opened only after the early returns, so that each BeginUpdate meets its EndUpdate.
    Grid->BeginUpdate();
    // SetCells changes the text alone; the alignment given by the full draw stays.
    if (const int C = Column(Grid, cWCTQuoteBid); ColumnShown(Grid, C))
        Grid->SetCells(C, Row, Symbol->FormattedBid().Value);
    if (const int C = Column(Grid, cWCTQuoteAsk); ColumnShown(Grid, C))
        Grid->SetCells(C, Row, Symbol->FormattedAsk().Value);
    if (const int C = Column(Grid, cWCTQuoteTime); ColumnShown(Grid, C))
        Grid->SetCells(C, Row, FormatQuoteTime(Symbol->Time()));
    Grid->EndUpdate();
}

// --- the coverage symbols grid ---

void DrawHedgeSymbolsGrid(TStringGrid* Grid, TSymbol* Symbol, int Row, const QString& SearchText,
                          const THedgeSymbolsContext& Context) {
    if (!Grid || !Symbol || !Context.Data)
        return;
    const TData& Data = *Context.Data;
    // Any text other than the placeholder counts as a search, an empty one included. In a search
    // the caller decides the row and the row count; otherwise both come from the symbol list.
    const bool Searching = Context.SearchEditText != cFindSymbolPlaceHolder;
    if (!Searching) {
        // At least two rows, so an empty list still leaves one blank row under the head.
        Grid->SetRowCount(std::max(Data.Symbols()->Count() + 1, 2));
        // An index of -1 turns into row 0, which the test of Row below rejects, so the head is not
        // overwritten.
        Row = Data.Symbols()->GetIndex(Symbol->SymbolName()) + 1;
    }
    // Name, swaps and permission come from the hedge tool of the same name, so a symbol without
    // one gets no cells and its row stays as it was.
    const THedgeTool* Tool = Data.HedgeTools()->GetHedgeToolByName(Symbol->SymbolName());
    if (!Tool || Row < 1 || Symbol->SymbolName() == cAccountCurrencySymbol)
        return;
    // Outside a search the caller's text is replaced by an empty one, whatever SearchText holds.
    const QString Search = Searching ? SearchText : QString();
    if (const int C = Column(Grid, cWCTClientsPositionsSymbol); ColumnShown(Grid, C))
        WriteHighlighted(Grid, C, Row, Symbol->SymbolName(),
                         AddSearchHighlight(Search, Symbol->SymbolName(), false, false, false));
    if (const int C = Column(Grid, cWCTCoverageName); ColumnShown(Grid, C))
        WriteHighlighted(Grid, C, Row, Tool->HedgeName, AddSearchHighlight(Search, Tool->HedgeName, false, false, false));
    if (const int C = Column(Grid, cWCTQuoteSvopLong); ColumnShown(Grid, C))
        Write(Grid, C, Row, cRight, Fixed2(double(Tool->SvopLong)));
    if (const int C = Column(Grid, cWCTQuoteSvopShort); ColumnShown(Grid, C))
        Write(Grid, C, Row, cRight, Fixed2(double(Tool->SvopShort)));
    if (const int C = Column(Grid, cWCTCoverageAllowed); ColumnShown(Grid, C))
        Write(Grid, C, Row, cLeft, Tool->HedgeAllowed ? CWCtYes : CWCtNO);

    // The sums cover the group named in the context. One result feeds the four cells below, so
    // their figures belong together.
    const THedgeSymbolTotals T = Data.MainFilter()->HedgeSymbolSums().Totals(
        *Symbol, THedgeSymbolFilter::ByName(*Data.Groups(), Context.GroupName));
    // Each cell shows the clients' figure and then the covered one. With buys of 5 (covered 2) and
    // sells of 3 (covered 1), the net cell pairs 5 - 3 = 2 with 2 - 1 = 1.
    const std::pair<const QString*, QString> Sums[] = {
        {&cHSTBuyPosition, Pair(T.BuyVolume, T.CoveredBuyVolume)},
        {&cHSTSellPosition, Pair(T.SellVolume, T.CoveredSellVolume)},
        {&cHSTNetPosition, Pair(T.BuyVolume - T.SellVolume, T.CoveredBuyVolume - T.CoveredSellVolume)},
        {&cHSTProfitPosition, Pair(T.Profit, T.CoveredProfit)}};
    for (const auto& [Caption, Text] : Sums)
        if (const int C = Column(Grid, *Caption); ColumnShown(Grid, C))
            Write(Grid, C, Row, cRight, Text);
}

// Recomputes the profit pairs for the rows in the refresh window, whichever symbol the quote was
// for.
void RefreshHedgeSymbolsGridOnQuote(TStringGrid* Grid, const THedgeSymbolsContext& Context) {
    if (!Grid || !Context.Data)
        return;
    const int C = Column(Grid, cHSTProfitPosition);
    // Without a visible profit column there is nothing to update, so the sums are not computed.
    if (!ColumnShown(Grid, C))
        return;
    const TData& Data = *Context.Data;
    int SymbolCol = Column(Grid, cWCTClientsPositionsSymbol);
    if (SymbolCol < 0)
        SymbolCol = 0;
    // Built once before the loop, since the group is the same for each row.
    const THedgeSymbolFilter Filter = THedgeSymbolFilter::ByName(*Data.Groups(), Context.GroupName);
    int First = 0, Last = 0;
    RefreshWindow(Grid, First, Last);
    Grid->BeginUpdate();
    for (int R = First; R <= Last; ++R) {
        const TSymbol* Symbol = Data.Symbols()->GetSymbolByName(Grid->Cells(SymbolCol, R));
        // An empty profit cell marks a row that DrawHedgeSymbolsGrid has not filled, for instance
        // a symbol without a hedge tool; it stays empty. Rows whose name matches no symbol are
        // passed over too.
        if (!Symbol || Grid->Cells(C, R).isEmpty())
            continue;
        const THedgeSymbolTotals T = Data.MainFilter()->HedgeSymbolSums().Totals(*Symbol, Filter);
        Grid->SetCells(C, R, Pair(T.Profit, T.CoveredProfit));
    }
    Grid->EndUpdate();
}

// Turns the text made by Pair into one number for comparing rows: first figure minus second. Where
// the locale writes a decimal point, "12.50 / 4.00" gives 8.5.
double HedgePairKey(const QString& Text) {
    const qsizetype Slash = Text.indexOf(QLatin1Char('/'));
    // A text without a slash, such as an empty cell, counts as 0 and so ranks between losses and
    // gains.
    if (Slash < 0)
        return 0;
    const QLocale Locale;
    bool FirstOk = false, SecondOk = false;
    // Read by the default locale's rules, after trimming the blanks that Pair puts around the
    // slash.
    const double First = Locale.toDouble(Text.left(Slash).trimmed(), &FirstOk);
    const double Second = Locale.toDouble(Text.mid(Slash + 1).trimmed(), &SecondOk);
    // If either half is no number the key is 0, so half a pair never counts as a value.
    return FirstOk && SecondOk ? First - Second : 0;
}
