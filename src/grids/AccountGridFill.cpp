/*
 * Builds the rows of the registration, online and trade grids from accounts, together with the
 * search highlights, profit colours, hints and other small routines those grids use. Each row
 * formatter fills a vector of cells for one account, starting with BeginAccountRow, which refuses
 * an account without a group, and ending with EndAccountRow. The Draw functions copy such a vector
 * into the grid at once, while TAccountGridFill gives the grid account keys and formats a row when
 * the grid asks for it. Fill has to run before rows are asked for, because it sets the column
 * indexes the formatters read and decides whether the last checked key list still holds.
 */
#include "grids/AccountGridFill.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/all_codes_Unit.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "model/FilterSums.h"
#include "grids/GridCells.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes.h"
#include "model/Unit_QueryTypes_Options.h"

#include <QDateTime>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include <exception>

using Structure::TTrader;

// --- search highlight ---

namespace {

THighlight Range(int Start, int Length) {
    THighlight H;
    H.Start = Start;
    H.Length = Length;
    H.Color = ColorFromTColor(cSearchHighlightColor);
    H.Bold = true;
    return H;
}

// Digits and the underscore count as part of a word, so "Ann" does not stand as a word in "Ann_2"
// or "Ann2".
bool IsWordChar(QChar C) {
    return C.isLetterOrNumber() || C == QLatin1Char('_');
}

// The first occurrence of Word standing as a whole word: where Word begins (ends) with a word
// character, the character before (after) it is none.
int WholeWordIndex(const QString& Text, const QString& Word) {
    // Word must not be empty, because front() and back() are read below; AddSearchHighlight
    // returns early on an empty search text. With "an" in "Ivan An" the hit at 2 fails because "v"
    // stands before it, and the next one at 5 is returned.
    for (int From = 0;;) {
        const int I = Text.indexOf(Word, From, Qt::CaseInsensitive);
        if (I < 0)
            return -1;
        const int End = I + int(Word.size());
        // A word that begins with a sign such as "(" needs no boundary on that side. The test for
        // I == 0 comes before Text[I - 1] is read, as the test against the size does for the end.
        const bool StartOk = !IsWordChar(Word.front()) || I == 0 || !IsWordChar(Text[I - 1]);
        const bool EndOk = !IsWordChar(Word.back()) || End >= Text.size() || !IsWordChar(Text[End]);
        if (StartOk && EndOk)
            return I;
        // The search moves on by one character, not by the length of the word, so overlapping hits
        // are tried: "a a" in "xa a a" fails at 1 and is found at 3.
        From = I + 1;
    }
}

} // namespace

// Without exact match (and always for account numbers) the search text is a list of words, and
// the first word that occurs is marked where it first occurs. With exact match a name is marked
// where the whole text stands as a word, any other field only when it equals the text. Matching
// ignores case and treats every character of the search text as itself.
QVector<THighlight> AddSearchHighlight(const QString& SearchText, const QString& CellText, bool IsExactMatch,
                                       bool AlwaysByWords, bool WholeWord) {
    if (SearchText.isEmpty() || CellText.isEmpty())
        return {};
    if (!IsExactMatch || AlwaysByWords) {
        QStringList Words;
        QString Word;
        for (QChar C : SearchText) {
            // Control characters separate words just as spaces do. A separator met while Word is
            // empty adds nothing, so runs of them yield no empty word, which would match at 0 with
            // a length of 0.
            if (C.isSpace() || C.category() == QChar::Other_Control) {
                if (!Word.isEmpty())
                    Words.append(std::exchange(Word, QString()));
            } else {
                Word.append(C);
            }
        }
        if (!Word.isEmpty())
            Words.append(Word);
        // The order of the search words decides, not their place in the cell: "Bob Ann" against
        // "Ann Bob" marks "Bob" at 4.
        for (const QString& W : Words) {
            const int I = CellText.indexOf(W, 0, Qt::CaseInsensitive);
            if (I >= 0)
                return {Range(I, int(W.size()))};
        }
        return {};
    }
    if (WholeWord) {
        const int I = WholeWordIndex(CellText, SearchText);
        return I >= 0 ? QVector<THighlight>{Range(I, int(SearchText.size()))} : QVector<THighlight>{};
    }
    if (CellText.compare(SearchText, Qt::CaseInsensitive) == 0)
        return {Range(0, int(CellText.size()))};
    return {};
}

// Takes the search text as one piece, spaces included, where AddSearchHighlight may split it into
// words.
QVector<THighlight> AddSubstringHighlight(const QString& SearchText, const QString& CellText) {
    if (SearchText.isEmpty())
        return {};
    const int I = CellText.indexOf(SearchText, 0, Qt::CaseInsensitive);
    return I >= 0 ? QVector<THighlight>{Range(I, int(SearchText.size()))} : QVector<THighlight>{};
}

namespace {
// Reads by the default locale, the one the shown texts are written in. Value is overwritten even
// when the text is no number, so callers go by the result.
bool ReadNumber(const QString& Text, double& Value) {
    bool Ok = false;
    Value = QLocale().toDouble(Text, &Ok);
    return Ok;
}
} // namespace

// Negative zero equals 0 and is black as well. NaN fails both comparisons and takes the negative
// colour, which is why ShownProfitFontColor sends values that are not finite through their text
// first.
QColor ProfitFontColor(double Value) {
    return Value == 0 ? QColor(Qt::black)
                      : ColorFromTColor(Value > 0 ? cProfitPositiveColor : cProfitNegativeColor);
}

// Keeps the colour in step with the visible digits: -0.004 shows as zero and is black, while
// -0.006 keeps the negative colour. An invalid QColor comes back when the text has to be read and
// is no number.
QColor ShownProfitFontColor(double Value, const QString& Text) {
    // Two decimals round below half a cent to zero. A value that is not finite, or large enough to
    // be written with an exponent, is read from its text as it shows.
    if (std::isfinite(Value) && std::fabs(Value) < 1e9)
        return ProfitFontColor(std::fabs(Value) < 0.005 ? 0.0 : Value);
    double Shown = 0;
    return ReadNumber(Text, Shown) ? ProfitFontColor(Shown) : QColor();
}

// Without ServerTradeInMoney there is no mode to tell apart, and the image fields of the cell stay
// as they are.
void AddTradeModeImage(TGridCell& Cell, bool ServerTradeInMoney, bool IsTradingInMoney) {
    if (!ServerTradeInMoney)
        return;
    Cell.ImageIndex = IsTradingInMoney ? cImageTradingInMoney : cImageTradingInLots;
    Cell.ImageHAlign = haBeforeText;
    Cell.ImageVAlign = vaTop;
}

void AddTradeModeImage(TStringGrid* Grid, int ACol, int ARow, bool ServerTradeInMoney,
                       bool IsTradingInMoney) {
    if (ServerTradeInMoney)
        Grid->AddImageIdx(ACol, ARow, IsTradingInMoney ? cImageTradingInMoney : cImageTradingInLots,
                          haBeforeText, vaTop);
}

// --- texts ---

QString MoneyText(double Value) {
    return MoneyFormat::FormatPlain(Value);
}

// --- row writers ---

namespace {

using GridCells::Put;
using GridCells::PutSearched;

// A context without Data counts as not trading in money, so a group name can be written without
// the trade mode image.
bool ServerTradesInMoney(const TAccountRowContext& Context) {
    return Context.Data && Context.Data->ServerMainSettingsInfo.TradeInMoney;
}

// The frame every account row shares: the check box of column 0 and the checked-row colour.
const Structure::TGroup* BeginAccountRow(const TTrader* Account, const TAccountRowContext& Context,
                                         QVector<TGridCell>& Cells) {
    if (!Account)
        return nullptr;
    // Null is returned before anything is written, and the formatters pass it on as false. The
    // test for empty Cells protects the access to Cells[0] below.
    const Structure::TGroup* Group = Account->Group.get();
    if (!Group || Cells.isEmpty())
        return nullptr;
    // 2 is a ticked box and 1 an unticked one. An account missing from the map, or a context
    // without a map, gives 1.
    Cells[0].CheckBox = Context.CheckBoxes && Context.CheckBoxes->value(Account->ID(), false) ? 2 : 1;
    Cells[0].Alignment = Qt::AlignCenter;
    return Group;
}

// Called after the columns are put, so the checked colour covers the whole row, column 0 included.
void EndAccountRow(const TTrader* Account, const TAccountRowContext& Context, QVector<TGridCell>& Cells) {
    // Unticked rows keep the grid's band colour.
    if (Context.CheckBoxes && Context.CheckBoxes->value(Account->ID(), false)) {
        const QColor Checked = ColorFromTColor(cCheckedRowColor);
        for (TGridCell& Cell : Cells)
            Cell.Color = Checked;
    }
}

void PutGroup(QVector<TGridCell>& Cells, int Index, const Structure::TGroup* Group,
              const TAccountRowContext& Context) {
    // Put may return null instead of a cell, and the image is added only where there is a cell to
    // carry it.
    if (TGridCell* Cell = Put(Cells, Index, Group->Name))
        AddTradeModeImage(*Cell, ServerTradesInMoney(Context), Group->TradingInMoney);
}

// The whole part of a TDateTime counts days and the fraction is the time of day, so 0.75, a time
// without a day, also counts as no date.
bool IsZeroDate(TDateTime Value) {
    return std::trunc(Value) == 0;
}

} // namespace

// A false result means that Cells was left untouched, since BeginAccountRow refuses an account
// before its first write.
bool FormatRegistrationRow(const TTrader* Account, const TRegistrationGridIndexes& I,
                           const TAccountRowContext& Context, QVector<TGridCell>& Cells) {
    const Structure::TGroup* Group = BeginAccountRow(Account, Context, Cells);
    if (!Group)
        return false;
    const TFilterSearchFields& S = Context.SearchFields;
    PutSearched(Cells, I.NumberIndex, QString::number(Account->ID()), Context, S.IsOnAccountNumber, true,
                false);
    PutGroup(Cells, I.GroupIndex, Group, Context);
    PutSearched(Cells, I.NameIndex, Account->FIO(), Context, S.IsOnFullName, false, true);
    // City and address both follow the IsOnAddress switch, so a search on the address covers the
    // two columns.
    PutSearched(Cells, I.CityIndex, Account->City, Context, S.IsOnAddress, false, false);
    Put(Cells, I.RegistrationDateIndex, GridDateTimeText(Account->RegistrationDate));
    PutSearched(Cells, I.EMailIndex, Account->Email, Context, S.IsOnEmail, false, false);
    PutSearched(Cells, I.AddressIndex, Account->Address, Context, S.IsOnAddress, false, false);
    PutSearched(Cells, I.CommentIndex, Account->Comment, Context, S.IsOnComment, false, false);
    EndAccountRow(Account, Context, Cells);
    return true;
}

bool FormatOnlineRow(const TTrader* Account, const TOnlineGridIndexes& I, const TAccountRowContext& Context,
                     QVector<TGridCell>& Cells) {
    const Structure::TGroup* Group = BeginAccountRow(Account, Context, Cells);
    if (!Group)
        return false;
    const TFilterSearchFields& S = Context.SearchFields;
    PutGroup(Cells, I.GroupIndex, Group, Context);
    PutSearched(Cells, I.NumberIndex, QString::number(Account->ID()), Context, S.IsOnAccountNumber, true,
                false);
    PutSearched(Cells, I.NameIndex, Account->FIO(), Context, S.IsOnFullName, false, true);
    PutSearched(Cells, I.AddressIndex, Account->Address, Context, S.IsOnAddress, false, false);
    PutSearched(Cells, I.EMailIndex, Account->Email, Context, S.IsOnEmail, false, false);
    Put(Cells, I.RegistrationDateIndex, GridDateTimeText(Account->RegistrationDate, true));
    Put(Cells, I.RegistrationIpIndex, Account->RegistrationIP);
    Put(Cells, I.CurrentIpIndex, Unit_QueryTypes::GetFirstIP(Account->IP));
    // These two words are the same in every language.
    if (TGridCell* Cell = Put(Cells, I.OnlineStatusIndex,
                              Account->OnlineStatus() ? QStringLiteral("Online") : QStringLiteral("Offline")))
        Cell->FontColor = ColorFromTColor(Account->OnlineStatus() ? cOnlineFontColor : cOfflineFontColor);
    Put(Cells, I.AuthorizationDateIndex,
        IsZeroDate(Account->AuthorizationDate) ? QString() : GridDateTimeText(Account->AuthorizationDate));
    // The logout date is left blank not only when there is none but also while the account is
    // online, so the row never shows "Online" next to a logout time.
    Put(Cells, I.LogoutDateIndex,
        IsZeroDate(Account->LogoutDate) || Account->OnlineStatus() ? QString()
                                                                   : GridDateTimeText(Account->LogoutDate));
    EndAccountRow(Account, Context, Cells);
    return true;
}

// The texts of the trade rows formatted last, by account, each with the values it was made from
// (compared bit for bit, so that -0 and NaN keep texts of their own). A quote batch moves the
// profits and what follows from them; the deposits, withdrawals, bonuses, deals and leverage keep
// their texts. Forgotten whole when it outgrows a few screens of rows, and when the default locale
// (which the texts are written in) changes.
class TTradeRowTexts {
public:
    // Each value is both an index into the arrays of TRow and a bit number in Made. tcCount has to
    // stay last, and Made, with its 32 bits, limits how many cells can be added.
    enum TCell : std::uint8_t {
        tcDeposit,
        tcWithdraw,
        tcBonus,
        tcSpendBonus,
        tcInOut,
        tcDeals,
        tcMarginLevel,
        tcProfit,
        tcMargin,
        tcFree,
        tcEquity,
        tcPersonalEquity,
        tcLeverage,
        tcOptionDeals,
        tcBalance,
        tcCount
    };
    // For each cell, A and B hold the bit patterns of the doubles its text was made from; a cell
    // made from one value has 0 for B.
    struct TRow {
        std::array<std::uint64_t, tcCount> A{}, B{};
        std::array<QString, tcCount> Texts;
        // One bit for each cell whose text exists. Without it the zeroed A and B of a new row
        // would pass for a finished text of 0.0, whose bits are all zero, and the cell would show
        // an empty string.
        std::uint32_t Made = 0;
    };

    // The reference is good only until the next call, which may clear the hash or make it grow.
    // FormatTradeRow therefore takes it once for each row and does not keep it.
    TRow& RowOf(int ID) {
        if (const QLocale Now; !(Now == FLocale)) {
            FRows.clear();
            FLocale = Now;
        }
        auto It = FRows.find(ID);
        if (It == FRows.end()) {
            // Cleared before the new entry goes in, so the entry returned is never among those
            // dropped: with 512 rows kept, a new account leaves a hash holding just itself.
            if (FRows.size() >= cMaxRows)
                FRows.clear();
            It = FRows.emplace(ID);
        }
        return *It;
    }

private:
    static constexpr qsizetype cMaxRows = 512;
    QLocale FLocale;
    QHash<int, TRow> FRows;
};

namespace {

// The text of a cell made from A and B: the kept one while both are what it was made from.
template <class F>
QString CellText(TTradeRowTexts::TRow* Row, TTradeRowTexts::TCell Cell, double A, double B, F&& Make) {
    // Without a kept row the text is simply made anew on each call.
    if (!Row)
        return Make(A, B);
    const auto BitsA = std::bit_cast<std::uint64_t>(A), BitsB = std::bit_cast<std::uint64_t>(B);
    const std::uint32_t Bit = 1u << Cell;
    // A deposit that is still 100 returns its kept text, while a profit going from 12.5 to 12.6
    // differs in its bits and is written again. Comparing bits also lets an unchanged NaN match
    // itself, which == would not.
    if (!(Row->Made & Bit) || Row->A[Cell] != BitsA || Row->B[Cell] != BitsB) {
        Row->Texts[Cell] = Make(A, B);
        // The values are noted only after Make has returned, so an exception from it leaves the
        // former text and its values matching.
        Row->A[Cell] = BitsA;
        Row->B[Cell] = BitsB;
        Row->Made |= Bit;
    }
    return Row->Texts[Cell];
}

// The unused second parameter gives MoneyCell and FixedCell the two-value form in which CellText
// calls Make.
QString MoneyCell(double Value, double) {
    return MoneyText(Value);
}

QString FixedCell(double Value, double) {
    return FormatFixed(Value, 2);
}

} // namespace

bool FormatTradeRow(const TTrader* Account, const TTradeGridIndexes& I, const TAccountRowContext& Context,
                    QVector<TGridCell>& Cells, TTradeRowTexts* Texts) {
    using C = TTradeRowTexts;
    const Structure::TGroup* Group = BeginAccountRow(Account, Context, Cells);
    if (!Group)
        return false;
    TTradeRowTexts::TRow* Row = Texts ? &Texts->RowOf(Account->ID()) : nullptr;
    const TFilterSearchFields& S = Context.SearchFields;
    const Structure::TAccountSums& Sums = Account->CurrentSums;
    const Qt::Alignment R = Qt::AlignRight;
    // Every value is read whatever the columns; only the texts of the columns shown are made.
    const auto Figure = [&](int Index, C::TCell Cell, double Value, auto Make) -> TGridCell* {
        // A negative index means the column is not shown: no text is made and null is returned, so
        // callers that go on to use the cell must test for it.
        return Index >= 0 ? Put(Cells, Index, CellText(Row, Cell, Value, 0, Make), R) : nullptr;
    };
    PutSearched(Cells, I.NumberIndex, QString::number(Account->ID()), Context, S.IsOnAccountNumber, true,
                false);
    PutSearched(Cells, I.NameIndex, Account->FIO(), Context, S.IsOnFullName, false, true);
    PutGroup(Cells, I.GroupIndex, Group, Context);
    Figure(I.DepositIndex, C::tcDeposit, Sums.SumInput, MoneyCell);
    Figure(I.WithdrawIndex, C::tcWithdraw, Sums.SumOutput, MoneyCell);
    // The bonus text depends on two sums, so both go into the comparison and a change in either
    // one makes the text anew.
    if (I.BonusIndex >= 0)
        Put(Cells, I.BonusIndex,
            CellText(Row, C::tcBonus, Sums.SumInputBonus, Sums.SumOutputBonus,
                     [](double In, double Out) { return MoneyText(In) + QLatin1Char('/') + MoneyText(Out); }),
            R);
    Figure(I.SpendBonusIndex, C::tcSpendBonus, Sums.SumSpendBonus, MoneyCell);
    Figure(I.InOutIndex, C::tcInOut, Account->InOut(), MoneyCell);
    // With UseOptions the deals leave out the option deals; otherwise they are added in: a history
    // of 100 and option deals of 20 show as 100 or 120. The kept text is compared with the
    // resulting sum, so switching UseOptions cannot leave an outdated one.
    Figure(I.DealsIndex, C::tcDeals, Context.UseOptions ? Sums.SumHistory : Sums.SumHistory + Sums.SumOptionDeals,
           MoneyCell);
    // An account without Positions has no level to ask for and gets an empty cell. The text kept
    // for this cell is left alone and is still checked against its value later.
    if (I.MarginLevelIndex >= 0) {
        if (Account->Positions)
            Figure(I.MarginLevelIndex, C::tcMarginLevel, Account->Positions->levelEquity(), FixedCell);
        else
            Put(Cells, I.MarginLevelIndex, QString(), R);
    }
    // The profit by the sign it shows (the trade grid's cell colours): the grid's colour hook sets no pen.
    const double ProfitValue = Account->Profit();
    // The text has to be made before the colour, because ShownProfitFontColor reads it back for
    // very large values and those that are not finite.
    if (TGridCell* Profit = Figure(I.ProfitIndex, C::tcProfit, ProfitValue, FixedCell))
        Profit->FontColor = ShownProfitFontColor(ProfitValue, Profit->Text);
    Figure(I.MarginIndex, C::tcMargin, Account->Margin(), FixedCell);
    Figure(I.FreeIndex, C::tcFree, Account->FreeEquity(), FixedCell);
    Figure(I.EquityIndex, C::tcEquity, Account->Equity(), FixedCell);
    // PersonalEquity is called only when its column is shown, whereas the getters passed straight
    // to Figure run even for hidden columns.
    if (I.PersonalEquityIndex >= 0)
        Figure(I.PersonalEquityIndex, C::tcPersonalEquity, Account->PersonalEquity(), MoneyCell);
    // Leverage travels as a double to fit the kept values and is turned back into an integer for
    // the text, so 100 gives "1:100".
    Figure(I.LeverageIndex, C::tcLeverage, double(Account->Leverage),
           [](double Leverage, double) { return QStringLiteral("1:") + QString::number(int(Leverage)); });
    Figure(I.OptionDealsIndex, C::tcOptionDeals, Sums.SumOptionDeals, MoneyCell);
    Figure(I.Balance, C::tcBalance, Account->InputEquity(), FixedCell);
    EndAccountRow(Account, Context, Cells);
    return true;
}

namespace {

template <class TIndexes>
using TFormat = bool (*)(const TTrader*, const TIndexes&, const TAccountRowContext&, QVector<TGridCell>&);

template <class TIndexes>
void DrawAccountRow(TStringGrid* Grid, const TTrader* Account, int& Row, const TIndexes& Indexes,
                    const TAccountRowContext& Context, TFormat<TIndexes> Format, const QString& Where) {
    // Row 0 is the header and is never written here. A row past the end is ignored too, so the
    // caller must have set the row count beforehand.
    if (!Grid || Row < 1 || Row >= Grid->RowCount())
        return;
    QVector<TGridCell> Cells(Grid->AllColCount());
    try {
        // The cells are built apart from the grid. When the formatter refuses the account or
        // throws, the grid row stays as it was and Row does not advance, so the next account takes
        // that place and no gap appears.
        if (!Format(Account, Indexes, Context, Cells))
            return;
    } catch (const std::exception& E) {
        LogError(Where, QString::fromUtf8(E.what()));
        return;
    }
    for (int ACol = 0; ACol < Cells.size(); ++ACol)
        Grid->SetCell(ACol, Row, Cells[ACol]);
    // Row belongs to the caller and moves on only after a full row was written, so it ends one
    // past the last account drawn.
    ++Row;
}

} // namespace

void DrawRegistrationGrid(TStringGrid* Grid, const TTrader* Account, int& Row,
                          const TRegistrationGridIndexes& Indexes, const TAccountRowContext& Context) {
    DrawAccountRow<TRegistrationGridIndexes>(Grid, Account, Row, Indexes, Context, FormatRegistrationRow,
                                             QStringLiteral("DrawRegistrationGrid"));
}

void DrawOnlineGrid(TStringGrid* Grid, const TTrader* Account, int& Row, const TOnlineGridIndexes& Indexes,
                    const TAccountRowContext& Context) {
    DrawAccountRow<TOnlineGridIndexes>(Grid, Account, Row, Indexes, Context, FormatOnlineRow,
                                       QStringLiteral("DrawOnlineGrid"));
}

void DrawTradeGrid(TStringGrid* Grid, const TTrader* Account, int& Row, const TTradeGridIndexes& Indexes,
                   const TAccountRowContext& Context) {
    // FormatTradeRow has a fifth parameter and does not fit TFormat. The lambda leaves that one to
    // its default, and as it captures nothing it converts to a plain function pointer.
    const TFormat<TTradeGridIndexes> Format = [](const TTrader* A, const TTradeGridIndexes& I,
                                                 const TAccountRowContext& C, QVector<TGridCell>& Cells) {
        return FormatTradeRow(A, I, C, Cells);
    };
    DrawAccountRow<TTradeGridIndexes>(Grid, Account, Row, Indexes, Context, Format,
                                      QStringLiteral("DrawTradeGrid"));
}

// --- TAccountGridFill ---

TAccountGridFill::TAccountGridFill(TStringGrid* Grid, TGridType GridType) : FGrid(Grid), FGridType(GridType) {
    // The callback holds this, so the object must stay where it is and live for as long as the
    // grid may ask it for rows.
    FGrid->SetRowSource(
        [this](qint64 Key, int ARow, QVector<TGridCell>& Cells) { FormatRow(Key, ARow, Cells); });
}

// Key is the account's ID. An account that can no longer be found goes on as null, the formatter
// answers false, and the row is blanked.
void TAccountGridFill::FormatRow(qint64 Key, int, QVector<TGridCell>& Cells) {
    const TTrader* Account = Context.Data ? Context.Data->MainFilter()->GetTraderByID(int(Key)) : nullptr;
    const QString Where = FGridType == sTrade    ? QStringLiteral("DrawTradeGrid")
                          : FGridType == sOnline ? QStringLiteral("DrawOnlineGrid")
                                                 : QStringLiteral("DrawRegistrationGrid");
    // A row the grid asks for is painted: it is written whole or left empty, never in part.
    try {
        bool Written = false;
        if (FGridType == sTrade) {
            // The kept texts are created with the first trade row, so the other grid types never
            // allocate them.
            if (!FTradeTexts)
                FTradeTexts = std::make_unique<TTradeRowTexts>();
            Written = FormatTradeRow(Account, FTrade, Context, Cells, FTradeTexts.get());
        }
        else if (FGridType == sOnline)
            Written = FormatOnlineRow(Account, FOnline, Context, Cells);
        else
            Written = FormatRegistrationRow(Account, FRegistration, Context, Cells);
        if (!Written)
            Cells.fill(TGridCell());
    } catch (const std::exception& E) {
        // The exception may have come after some columns were filled, so the whole row is wiped
        // before the error is logged.
        Cells.fill(TGridCell());
        LogError(Where, QStringLiteral("account %1: ").arg(Key) + QString::fromUtf8(E.what()));
    }
}

namespace {

// Must stay the same test as the one in CheckAccounts. If the two differed, LastCheckStale could
// miss a row that has to appear or ask for a new check on every fill.
bool IsShownAccount(const Structure::TMainFilter* Main, qint64 ID) {
    const TTrader* Account = Main ? Main->GetTraderByID(int(ID)) : nullptr;
    return Account && Account->Group.get();
}

} // namespace

// Defined here because destroying the unique_ptr to TTradeRowTexts needs the complete class, which
// is defined in this file.
TAccountGridFill::~TAccountGridFill() = default;

// Tells whether the key list kept by CheckAccounts can no longer be used for these IDs. Their
// order counts too, since the rows follow it. The cheap comparisons come first, and only when they
// agree are the groups, missing accounts and noted changes gone through.
bool TAccountGridFill::LastCheckStale(const QVector<qint64>& IDs) {
    const Structure::TMainFilter* Main = Context.Data ? Context.Data->MainFilter() : nullptr;
    // Read first, so that what is noted from here on is read by the next fill.
    FNoted.clear();
    // NotesRead is false before the first check, when FNotes does not exist yet, and that alone
    // forces CheckAccounts to run.
    const bool NotesRead = FNotes && FNotes->Read(FNoted);
    // Empty lists are not compared element-wise: one of them may hold no storage.
    const bool SameIDs = IDs.size() == FCheckedIDs.size() && (IDs.isEmpty() || IDs == FCheckedIDs);
    if (!Main || Main != FCheckedMain || !NotesRead || Structure::FreedAccountCount() != FCheckedFreed ||
        !SameIDs)
        return true;
    // The freed count above covers accounts only; these watches tell when a group that rows depend
    // on has gone.
    for (const auto& Alive : FCheckedGroups)
        if (!*Alive)
            return true;
    // An account added since, or given a group.
    for (const qint64 ID : FMissingIDs)
        if (IsShownAccount(Main, ID))
            return true;
    // The accounts whose positions or group link changed: one that lost its group may be a row.
    for (const int ID : FNoted)
        if (!IsShownAccount(Main, ID))
            return true;
    return false;
}

void TAccountGridFill::CheckAccounts(const QVector<qint64>& IDs) {
    const Structure::TMainFilter* Main = Context.Data ? Context.Data->MainFilter() : nullptr;
    if (!FNotes)
        FNotes = std::make_unique<Structure::TAccountSumsNotes>();
    // Restarted before the accounts are looked up, so that a change coming after this point counts
    // against the list built below.
    FNotes->Restart();
    FCheckedMain = Main;
    FCheckedFreed = Structure::FreedAccountCount();
    FCheckedIDs = IDs;
    // The grid may still share the old keys. Changing an implicitly shared vector detaches it, so
    // the grid keeps its rows until Fill hands over the new list.
    FCheckedKeys.clear();
    FCheckedKeys.reserve(IDs.size());
    FMissingIDs.clear();
    FCheckedGroups.clear();
    QSet<const Structure::TGroup*> Groups;
    const Structure::TGroup* LastGroup = nullptr;
    // Splits the IDs in their given order: of 5, 7 and 9, where 7 has no group, the keys become 5
    // and 9, and 7 is remembered as missing so that its later arrival is noticed.
    for (const qint64 ID : IDs) {
        const TTrader* Account = Main ? Main->GetTraderByID(int(ID)) : nullptr;
        const Structure::TGroup* Group = Account ? Account->Group.get() : nullptr;
        if (!Group) {
            FMissingIDs.append(ID);
            continue;
        }
        FCheckedKeys.append(ID);
        // LastGroup spares the set lookup for neighbouring accounts of one group, and the set
        // keeps each group to a single watch: groups A, A, B, A take three lookups and give two
        // watches.
        if (Group != LastGroup) {
            LastGroup = Group;
            if (!Groups.contains(Group)) {
                Groups.insert(Group);
                FCheckedGroups.push_back(Group->LifeToken().Watch());
            }
        }
    }
}

// The column indexes are read from the grid on each fill and before the keys are set, because the
// grid may ask for rows as soon as it has them. The result counts the rows, which can be fewer
// than the IDs.
int TAccountGridFill::Fill(const QVector<qint64>& IDs) {
    if (FGridType == sTrade)
        FTrade.Init(FGrid);
    else if (FGridType == sOnline)
        FOnline.Init(FGrid);
    else
        FRegistration.Init(FGrid);
    if (LastCheckStale(IDs))
        CheckAccounts(IDs);
    // The grid shares the kept keys: nothing is copied.
    FGrid->SetRowKeys(FCheckedKeys);
    return int(FCheckedKeys.size());
}

// Returns true when a refresh was started. Only rows in or near the view are examined, so a quote
// that moves accounts further down does not refresh the grid.
bool TAccountGridFill::RefreshOnQuote(const QSet<QString>& Symbols) {
    if (Symbols.isEmpty() || !Context.Data || FGrid->RowCount() < 2)
        return false;
    const Structure::TMainFilter* Main = Context.Data->MainFilter();
    const int Top = FGrid->TopRow();
    // Ten rows beyond the visible ones are included, up to the last row: with Top 1, 20 visible
    // rows and a RowCount of 100 this is 31, with a RowCount of 15 it is 14.
    const int Last = std::min(Top + FGrid->VisibleRowCount() + 10, FGrid->RowCount() - 1);
    for (int ARow = Top; ARow <= Last; ++ARow) {
        const TTrader* Account = Main->GetTraderByID(int(FGrid->RowKey(ARow)));
        if (!Account)
            continue;
        // Any open option position makes the account count as affected, whichever symbols were
        // quoted.
        bool Affected = Account->OptionPositions->Length() > 0;
        for (auto It = Symbols.cbegin(); !Affected && It != Symbols.cend(); ++It)
            Affected = Account->GetHasPosition(*It);
        // A quote of a conversion or deposit symbol moves the account's profit too.
        Affected = Affected || Account->IsMovedByQuotes(Symbols);
        // One affected row is enough, because the refresh is asked of the grid as a whole; the
        // remaining rows need no test.
        if (Affected) {
            // The account grids' hooks read only the cell and the selection.
            FGrid->RefreshChangedCells();
            return true;
        }
    }
    return false;
}

// --- row colours and small grid routines ---

void SetRowColors(TStringGrid* Grid, int ARow, const QColor& AColor) {
    Grid->SetRowColor(ARow, AColor);
}

// A button column that is not found has a negative index, which matches no ACol, so the row is
// then painted without that exception.
void PaintRowExceptButtons(TStringGrid* Grid, int ARow, const QColor& AColor) {
    const int Modify = GetColumnIndexByCaption(Grid, cWCTTradePositionsFormChange);
    const int Close = GetColumnIndexByCaption(Grid, cWCTTradePositionsFormClose);
    for (int ACol = 0; ACol < Grid->AllColCount(); ++ACol)
        if (ACol != Modify && ACol != Close)
            Grid->SetColors(ACol, ARow, AColor);
}


// Force only skips the check against the row count. The row colour is set in either case, even if
// the profit column is missing or holds no number.
void ColorRowByProfit(TStringGrid* Grid, int ARow, const QColor& AColor, bool ColourProfit, bool Force) {
    if (!Force && ARow >= Grid->RowCount())
        return;
    SetRowColors(Grid, ARow, AColor);
    const int Profit = GetColumnIndexByCaption(Grid, cWCTTradePositionsFormProfitByPosition);
    if (!ColourProfit || Profit < 0)
        return;
    // A text that is no number keeps its font.
    double Value = 0;
    if (!ReadNumber(Grid->Cells(Profit, ARow), Value))
        return;
    Grid->SetFontColors(Profit, ARow, ProfitFontColor(Value));
}

// Changes only what applies: FontColor in the profit column when its text is a number, and Brush
// when the cell is selected. Otherwise both keep the values the caller passed in.
void GetProfitCellColor(TStringGrid* Grid, int ACol, int ARow, bool Selected, QColor& Brush,
                        QColor& FontColor, bool ColourBySign, const QString& ProfitCaption) {
    const QString Caption = ProfitCaption.isEmpty() ? cWCTTradePositionsFormProfitByPosition : ProfitCaption;
    double Value = 0;
    if (ACol == GetColumnIndexByCaption(Grid, Caption) && ReadNumber(Grid->Cells(ACol, ARow), Value)) {
        FontColor = ColourBySign ? ProfitFontColor(Value) : QColor(Qt::black);
    }
    if (Selected)
        Brush = ColorFromTColor(cSelectedCellColor);
}

// Empty when the grid has just its header. The column is checked against the column count before
// the cell is read, for the case that no scrolled column is visible.
QString LastRowStatusText(TStringGrid* Grid) {
    if (Grid->RowCount() < 2)
        return QString();
    const int ACol = FirstVisibleScrolledColumn(Grid);
    return ACol < Grid->AllColCount() ? Grid->Cells(ACol, Grid->RowCount() - 1) : QString();
}

// The trade mode hint appears only while the mouse is over the image: with a cell starting at 100
// and images 16 wide, up to x = 116. Further right Hint is left alone, unless the cell is the
// header's check box.
void CommonGridHint(TStringGrid* Grid, int ARow, int ACol, const QPoint& MousePos, QString& Hint) {
    int Image = -1;
    if (Grid->GetImageIdx(ACol, ARow, Image) &&
        (Image == cImageTradingInLots || Image == cImageTradingInMoney) &&
        MousePos.x() - Grid->CellRect(ACol, ARow).left() <= Grid->ImageListWidth()) {
        Hint = Image == cImageTradingInMoney ? cNGTradingInMoney : cNGTradingInLots;
        return;
    }
    if (ACol == 0 && ARow == 0 && Grid->HasCheckBox(0, 0))
        Hint = cMFSelectAllonPage;
}

// A grid fed by keys is emptied by giving it none. Any other grid keeps the header and one data
// row, which has to be cleared because it would still show its old texts.
void ClearPaginationGrid(TStringGrid* Grid) {
    Grid->BeginUpdate();
    if (Grid->IsRowSource()) {
        Grid->SetRowKeys({});
    } else {
        Grid->SetRowCount(2);
        Grid->ClearRow(1);
    }
    Grid->EndUpdate();
}
