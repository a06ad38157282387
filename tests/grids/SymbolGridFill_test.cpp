// The symbol grids' row writers and quote updaters against a small model: quote times in the
// user's separators, the account-currency pseudo symbol, hidden and missing columns, and the rows
// a quote reaches.

#include "Grids_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "grids/SymbolGridFill.h"
#include "model/Structure.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace Structure;

namespace {

// 5 March 2025, as a TDateTime.
constexpr TDateTime cDay = 45721;

// Fixture for the tests below. It holds three symbols at list positions 0 to 2 and a grid whose
// row 0 carries the column captions, so the symbol at position N belongs in row N + 1. Tests
// change the process-wide default locale, and the fixture puts it back when it is destroyed.
class SymbolGridFillTest : public TGridsApplication, public ::testing::Test {
protected:
    SymbolGridFillTest() {
        for (const char* Name : {"EURUSD", "USDUSD", "XAUUSD"}) {
            auto* S = Data.Symbols()->Add(new TSymbol);
            S->SetSymbolName(QLatin1String(Name));
            S->Description = QStringLiteral("About ") + QLatin1String(Name);
            S->SetDigits(2);
            S->SetLastQuote(1.5, 1.75);
        }
        // Position 2 is XAUUSD, which is why the font checks look at row 3.
        Data.Symbols()->At(2)->TradeForbidden = true;
        Head({cWCTClientsPositionsSymbol, cWCTQuoteName, cWCTQuoteBid, cWCTQuoteAsk, cWCTQuoteTime});
        Grid.resize(600, 300);
    }
    // Saved is default-constructed before any test body runs, so it holds the locale that was the
    // default until then. Without this, a German case would leak its separators into later tests.
    ~SymbolGridFillTest() override { QLocale::setDefault(Saved); }

    // Cuts the grid back to its head row and names the columns. At() finds columns by these
    // captions, so a caption left out here stands for a column the user does not have.
    void Head(const QStringList& Captions) {
        Grid.SetRowCount(1);
        Grid.SetAllColCount(int(Captions.size()));
        for (int C = 0; C < Captions.size(); ++C)
            Grid.SetCells(C, 0, Captions[C]);
    }
    QString At(const QString& Caption, int Row) { return Grid.Cells(GetColumnIndexByCaption(&Grid, Caption), Row); }

    QLocale Saved;
    TData Data;
    TStringGrid Grid;
};

// The default locale supplies the separators but not the order: 5 March stays day first even for
// the United States. Seconds are cut, not rounded (56.789 shows as 56), a whole day shows no time,
// and 0 shows a time without a date.
TEST_F(SymbolGridFillTest, QuoteTimesUseTheUsersSeparatorsAndLeaveOutMidnight) {
    struct TCase {
        QLocale::Language Language;
        QLocale::Territory Territory;
        TDateTime Time;
        const char* Shown;
    } const Cases[] = {
        {QLocale::German, QLocale::Germany, cDay + (12 * 3600 + 34 * 60 + 56.789) / 86400.0, "05.03.2025 12:34:56"},
        {QLocale::German, QLocale::Germany, cDay, "05.03.2025"},
        {QLocale::English, QLocale::UnitedStates, cDay + 0.75, "05/03/2025 18:00:00"},
        {QLocale::German, QLocale::Germany, 0, "00:00:00"},
    };
    for (const TCase& C : Cases) {
        // FormatQuoteTime gets no locale argument, so the default must be set before the call.
        QLocale::setDefault(QLocale(C.Language, C.Territory));
        EXPECT_EQ(FormatQuoteTime(C.Time), QLatin1String(C.Shown)) << C.Shown;
        TDateTime Back = -1;
        if (C.Time != 0) {
            ASSERT_TRUE(ReadQuoteTime(FormatQuoteTime(C.Time), Back)) << C.Shown;
            // The text has lost the fraction of a second, so reading 12:34:56 back gives a time
            // 0.789 s too early; hence a tolerance of one second.
            EXPECT_NEAR(Back, C.Time, DateTimeUnit::cOneSecond) << C.Shown;
        } else {
            // The time alone is no date: it sorts as 0.
            EXPECT_FALSE(ReadQuoteTime(FormatQuoteTime(C.Time), Back));
        }
    }
}

TEST_F(SymbolGridFillTest, TheSymbolsTabLeavesThePseudoSymbolOutAndMarksWhatMayNotBeTraded) {
    for (int I = 0; I < Data.Symbols()->Count(); ++I)
        DrawSymbolsGrid(&Grid, *Data.Symbols(), Data.Symbols()->At(I)->SymbolName());
    // The head plus three symbols: the row of the skipped symbol is still counted, which keeps
    // XAUUSD in row 3.
    ASSERT_EQ(Grid.RowCount(), 4);
    EXPECT_EQ(At(cWCTClientsPositionsSymbol, 1), QStringLiteral("EURUSD"));
    EXPECT_TRUE(At(cWCTClientsPositionsSymbol, 2).isEmpty()); // USDUSD's row stays empty
    EXPECT_EQ(At(cWCTClientsPositionsSymbol, 3), QStringLiteral("XAUUSD"));
    // Grid coordinates are column first, then row: this is the name column of XAUUSD, and the next
    // check is the same column of EURUSD.
    EXPECT_EQ(Grid.FontColors(1, 3), ColorFromTColor(cTradeForbiddenFontColor));
    EXPECT_NE(Grid.FontColors(1, 1), ColorFromTColor(cTradeForbiddenFontColor));
    int Image = -1;
    EXPECT_TRUE(Grid.GetImageIdx(0, 1, Image));
    EXPECT_EQ(Image, cImageDirectionUp);
    // The search fill's writer shows the pseudo symbol like any other.
    DrawSymbolLine(&Grid, Data.Symbols()->At(1), 2, TSymbolColumnIndexes::Find(&Grid), QString());
    EXPECT_EQ(At(cWCTClientsPositionsSymbol, 2), QStringLiteral("USDUSD"));
}

TEST_F(SymbolGridFillTest, HiddenAndMissingColumns) {
    // The index is taken before hiding, so the hidden cells can be read directly by position.
    const int Bid = GetColumnIndexByCaption(&Grid, cWCTQuoteBid);
    Grid.HideColumn(Bid);
    TSymbol* Euro = Data.Symbols()->At(0);
    DrawSymbolsGrid(&Grid, *Data.Symbols(), QStringLiteral("EURUSD"));
    EXPECT_TRUE(Grid.Cells(Bid, 1).isEmpty()) << "the full fill leaves a hidden column alone";
    // The quote differs from the 1.5 and 1.75 of the fixture, so the ask check below proves that
    // the update ran although the bid cell stayed empty.
    Euro->SetLastQuote(1.6, 1.8);
    RefreshSymbolsGridOnQuote(Euro, &Grid);
    EXPECT_TRUE(Grid.Cells(Bid, 1).isEmpty()) << "so does the quote";
    EXPECT_EQ(At(cWCTQuoteAsk, 1), Euro->FormattedAsk().Value);
    DrawSymbolLine(&Grid, Euro, 1, TSymbolColumnIndexes::Find(&Grid), QString());
    EXPECT_EQ(Grid.Cells(Bid, 1), Euro->FormattedBid().Value) << "the search fill writes it";

    // Without a Symbol column: no image, no grey font, and the quote reads column 0 for the name.
    Head({cWCTQuoteName, cWCTQuoteBid});
    // The new head has columns 0 and 1, so the bid is now in column 1, clear of the hidden index
    // 2. XAUUSD is drawn because it is the forbidden symbol, whose font would otherwise change.
    DrawSymbolsGrid(&Grid, *Data.Symbols(), QStringLiteral("XAUUSD"));
    int Image = -1;
    EXPECT_FALSE(Grid.GetImageIdx(0, 3, Image));
    EXPECT_NE(Grid.FontColors(0, 3), ColorFromTColor(cTradeForbiddenFontColor));
    // The quote finds its row by the text in column 0, so the symbol name is put there by hand.
    Grid.SetCells(0, 1, QStringLiteral("EURUSD"));
    Euro->SetLastQuote(1.9, 2.0);
    RefreshSymbolsGridOnQuote(Euro, &Grid);
    EXPECT_EQ(Grid.Cells(1, 1), Euro->FormattedBid().Value);
}

// Prices to their symbol's digits and swaps to the cent at any size, in a dot and a comma locale.
TEST_F(SymbolGridFillTest, LargePricesAndSwapsKeepEveryDigit) {
    // Prices follow Digits, while swaps keep two decimals whatever Digits is: with 5 digits a swap
    // of 0.5 still shows as 0.50. The German cases expect a decimal comma and no thousands
    // separators.
    struct TCase {
        int Digits;
        double Bid, Ask, Swap;
        const char *Locale, *ShownBid, *ShownAsk, *ShownSwap;
    } const Cases[] = {
        {2, 123456789.99, 123456790.01, 123456789.99, "C", "123456789.99", "123456790.01", "123456789.99"},
        {2, 10000000000.01, 10000000000.03, -10000000000.01, "C", "10000000000.01", "10000000000.03",
         "-10000000000.01"},
        {5, 12345678.12345, 12345678.12355, 0.5, "C", "12345678.12345", "12345678.12355", "0.50"},
        {3, 999999999.999, 1000000000.001, 999.99, "de_DE", "999999999,999", "1000000000,001", "999,99"},
        {2, 10000000000.01, 10000000000.03, 1000, "de_DE", "10000000000,01", "10000000000,03", "1000,00"},
    };
    Head({cWCTClientsPositionsSymbol, cWCTQuoteBid, cWCTQuoteAsk, cWCTQuoteSvopLong, cWCTQuoteSvopShort});
    TSymbol* Euro = Data.Symbols()->At(0);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.ShownBid);
        QLocale::setDefault(QLocale(QLatin1String(C.Locale)));
        Euro->SetDigits(C.Digits);
        Euro->SetLastQuote(C.Bid, C.Ask);
        Euro->SwapLong = C.Swap;
        Euro->SwapShort = -C.Swap;
        // Back to the head row alone, so that every case fills the grid anew.
        Grid.SetRowCount(1);
        DrawSymbolsGrid(&Grid, *Data.Symbols(), QStringLiteral("EURUSD"));
        EXPECT_EQ(At(cWCTQuoteBid, 1), QLatin1String(C.ShownBid));
        EXPECT_EQ(At(cWCTQuoteAsk, 1), QLatin1String(C.ShownAsk));
        EXPECT_EQ(At(cWCTQuoteSvopLong, 1), QLatin1String(C.ShownSwap));
        const QString Swap = QLatin1String(C.ShownSwap);
        // SwapShort is the negated SwapLong, so its text is derived from the long one: 0.50 gains
        // a minus, and -10000000000.01 loses its first character.
        EXPECT_EQ(At(cWCTQuoteSvopShort, 1), C.Swap < 0 ? Swap.mid(1) : QStringLiteral("-") + Swap);
    }
}

TEST_F(SymbolGridFillTest, AQuoteReachesTheRowsInViewAndTenMore) {
    // Many rows of one name: a quote writes the first one in the window only.
    Grid.resize(600, 120);
    Grid.show();
    Grid.SetRowCount(200);
    // Filler names keep other rows from matching, so a written bid can come only from the rows set
    // below.
    for (int R = 1; R < 200; ++R)
        Grid.SetCells(0, R, QStringLiteral("OTHER"));
    const int Visible = Grid.VisibleRowCount();
    ASSERT_GT(Visible, 0);
    // The last row a quote may reach. With top row 1 and 4 visible rows it would be row 15, and
    // row 16 must stay untouched.
    const int Inside = Grid.TopRow() + Visible + 10;
    Grid.SetCells(0, Inside, QStringLiteral("EURUSD"));
    Grid.SetCells(0, Inside + 1, QStringLiteral("EURUSD"));
    Grid.SetCells(0, 150, QStringLiteral("XAUUSD"));
    TSymbol* Euro = Data.Symbols()->At(0);
    RefreshSymbolsGridOnQuote(Euro, &Grid);
    EXPECT_EQ(At(cWCTQuoteBid, Inside), Euro->FormattedBid().Value);
    EXPECT_TRUE(At(cWCTQuoteBid, Inside + 1).isEmpty());
    RefreshSymbolsGridOnQuote(Data.Symbols()->At(2), &Grid);
    EXPECT_TRUE(At(cWCTQuoteBid, 150).isEmpty()) << "below the window it waits for a full fill";
}

TEST_F(SymbolGridFillTest, CoveragePairsSortByTheUncoveredPart) {
    struct TCase {
        const char* Cell;
        double Key;
    } const Cases[] = {{"10.00 / 4.00", 6}, {"7.00 / 2.00", 5}, {"5.00 / 0.004", 4.996}, {"-", 0}, {"3 / x", 0}};
    // The cells are written with a decimal point, so the test fixes a locale that reads them that
    // way.
    QLocale::setDefault(QLocale::c());
    for (const TCase& C : Cases)
        EXPECT_NEAR(HedgePairKey(QLatin1String(C.Cell)), C.Key, 1e-9) << C.Cell;
}

} // namespace
