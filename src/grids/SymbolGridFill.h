#pragma once

// The symbol grids of the main window: the symbols tab's grid (live bid, ask, spread and quote time
// with the symbol settings), the administrator's symbols grid (the settings only) and the coverage
// symbols grid (each symbol with its coverage instrument and the volumes and profit of the
// accounts' positions beside those of the coverage positions). Row writers and the two quote
// updaters; they neither sort nor page, and never change the model. Every routine finds its columns
// by caption, so a column the head lacks is simply not written. Main thread only.

#include "ClientLayer/DateTimeUnit.h"
#include "platform/grid/StringGrid.h"

#include <QString>

namespace Structure {
class TData;
class TSymbol;
class TSymbols;
} // namespace Structure

// Image indexes of the grids' image list: the last move of a symbol's price.
inline constexpr int cImageDirectionUp = 23, cImageDirectionDown = 22, cImageDirectionNone = 98;
// Row font of a symbol that may not be traded (0x00BBGGRR).
inline constexpr quint32 cTradeForbiddenFontColor = 0x00808080;
// The account-currency pseudo symbol: the symbols tab and the coverage grid leave its row empty.
inline const QString cAccountCurrencySymbol = QStringLiteral("USDUSD");

struct TSymbolColumnIndexes {
    int Symbol = -1, Name = -1, Bid = -1, Ask = -1, Spread = -1, Time = -1, SwapLong = -1, SwapShort = -1,
        CalculationType = -1, Digits = -1, GapLevel = -1, StopLevel = -1, Delay = -1;
    static TSymbolColumnIndexes Find(TStringGrid* Grid);
};

struct TAdminSymbolColumnIndexes {
    int Symbol = -1, Description = -1, CalculationType = -1, SpreadBid = -1, QuotesFeed = -1, SpreadAsk = -1,
        StopLevel = -1, GapLevel = -1, SwapLong = -1, SwapShort = -1, SymbolGroup = -1, TradeForbidden = -1;
    static TAdminSymbolColumnIndexes Find(TStringGrid* Grid);
};

// --- quote times ---

// The patterns a quote time is written and read with: "dd.MM.yyyy" and "HH:mm:ss" with the user's
// date and time separators.
struct TQuoteTimeFormatSettings {
    QString DateFormat;
    QString TimeFormat;
};
TQuoteTimeFormatSettings GetQuoteTimeFormatSettings();
// Time 0: midnight in the locale's long time format, no date. Otherwise the date and the time, the
// time left out at exactly midnight.
QString FormatQuoteTime(TDateTime Time);
// A text FormatQuoteTime wrote, back as a date-time; false when it does not read as one.
bool ReadQuoteTime(const QString& Text, TDateTime& Time);

// --- the symbols tab and the administrator's symbols page ---

// Writes the symbol of that name at the row of its place in the symbol list (the grid's rows set to
// the list's length + 1 on every call). "USDUSD" and a name not in the list write nothing.
void DrawSymbolsGrid(TStringGrid* Grid, const Structure::TSymbols& Symbols, const QString& SymbolName);
// The search fills' writers: one symbol at Row, SearchText (upper case, or empty) highlighted in the
// name and the description. Every column with an index is written, hidden ones too.
void DrawSymbolLine(TStringGrid* Grid, Structure::TSymbol* Symbol, int Row, const TSymbolColumnIndexes& Indexes,
                    const QString& SearchText);
// The same for the administrator's grid; hidden columns are left alone.
void DrawAdminSymbolLine(TStringGrid* Grid, Structure::TSymbol* Symbol, int Row,
                         const TAdminSymbolColumnIndexes& Indexes, const QString& SearchText);
// Bid, Ask and Time of the symbol's first row within the rows in view plus 10.
void RefreshSymbolsGridOnQuote(Structure::TSymbol* Symbol, TStringGrid* Grid);

// --- the coverage symbols grid ---

struct THedgeSymbolsContext {
    const Structure::TData* Data = nullptr;
    // The text of the grid's search edit: its placeholder means no search, and each symbol goes to
    // the row of its place in the symbol list.
    QString SearchEditText;
    // The coverage group filter: empty for every group.
    QString GroupName;
};

// One symbol with its coverage instrument and the sums of the main filter's accounts (the group
// filter applied, money-trading groups left out). Without a coverage instrument, and for "USDUSD",
// the row stays empty.
void DrawHedgeSymbolsGrid(TStringGrid* Grid, Structure::TSymbol* Symbol, int Row, const QString& SearchText,
                          const THedgeSymbolsContext& Context);
// After a batch of quotes: the profit cell of every row within the rows in view plus 10, from the
// same sums and with the same filters as DrawHedgeSymbolsGrid. The whole batch at once, since a
// cross symbol's profit moves with the quotes of its conversion symbols too.
void RefreshHedgeSymbolsGridOnQuote(TStringGrid* Grid, const THedgeSymbolsContext& Context);
// The key a "client / covered" cell sorts by: the first number less the second, 0 when either
// does not read as a number.
double HedgePairKey(const QString& Text);
