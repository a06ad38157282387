/*
 * Copies model records into the cells of the administrator tab's grids. A fill sizes the grid
 * first, then walks its entries with a row counter that starts at 1, below the header; the row is
 * moved on once it is written, so a skipped entry leaves no gap. Symbol groups, holidays and
 * option settings store their ID as the object of column 0, where AdminRowID reads it back, while
 * an archived account is read back from the text of its number column. The symbol group list is
 * walked under its own lock, and the archived accounts pass the search filter before the grid is
 * sized.
 */
#include "grids/AdminGridFill.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/all_codes_Unit.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "grids/AccountGridFill.h"
#include "model/Structure.h"
#include "model/nlHolidaysList.h"
#include "model/nlOptionSettingsList.h"
#include "model/nlSymbolGroups.h"

#include <QLocale>

#include <algorithm>

using namespace Structure;

namespace {

// Hands out a reference to the caption itself. Both captions must stay objects of the same string
// type: otherwise the conditional would build a temporary and the reference would dangle.
const QString& YesNo(bool Value) {
    return Value ? CWCtYes : CWCtNO;
}

// A negative column is what the caption lookup gives for a column the grid lacks.
void SetIf(TStringGrid* Grid, int ACol, int ARow, const QString& Text) {
    if (ACol >= 0)
        Grid->SetCells(ACol, ARow, Text);
}

// A fresh grid of Count entries: cleared, one row per entry and at least one data row.
void PrepareRows(TStringGrid* Grid, int Count) {
    Grid->ClearNormalCells();
    // One row more than the entries, for the header: 3 entries give 4 rows. With 0 entries max(2,
    // 1) gives 2, so an empty data row stays under the header.
    Grid->SetRowCount(std::max(2, Count + 1));
}

// Under the symbol group list's lock; released whatever the body does.
template <class F> void WithSymbolGroupsLocked(const TSymbolGroups* Groups, F&& Body) {
    // Taken before the try block, so a Lock that throws is not answered by an UnLock.
    Groups->Lock();
    try {
        Body();
    } catch (...) {
        Groups->UnLock();
        // The error goes on to the caller once the lock is released.
        throw;
    }
    Groups->UnLock();
}

} // namespace

// --- account groups ---

void DrawBrokerAllGroupGrid(TStringGrid* Grid, const TGroup& Group, int& Row, bool ServerTradeInMoney) {
    SetIf(Grid, GetColumnIndexByCaption(Grid, QStringLiteral("ID")), Row, QString::number(Group.ID));
    if (const int C = GetColumnIndexByCaption(Grid, cWCTQuoteName); C >= 0) {
        Grid->SetCells(C, Row, Group.Name);
        AddTradeModeImage(Grid, C, Row, ServerTradeInMoney, Group.TradingInMoney);
    }
    SetIf(Grid, GetColumnIndexByCaption(Grid, cWCTAccountListFormCurrencyOfDeposit), Row,
          Group.DepositCurrency);
    SetIf(Grid, GetColumnIndexByCaption(Grid, cLSDescription), Row, Group.Description);
    SetIf(Grid, GetColumnIndexByCaption(Grid, cNGAccountType), Row, Group.GroupIsDemo ? cGGDemo : cGGLive);
    // Row is the caller's counter, so consecutive calls fill consecutive rows.
    ++Row;
}

void FillBrokerAllGroupGrid(TStringGrid* Grid, const TGroups& Groups, bool ServerTradeInMoney) {
    Grid->BeginUpdate();
    PrepareRows(Grid, Groups.Count());
    int Row = 1;
    // An ID that finds no group uses up no row; the grid was sized from Count, so such a gap shows
    // as an empty row at the end, not in the middle.
    for (int ID : GetSortedGroupIDs(Groups))
        if (const TGroup* Group = Groups.GetByID(ID))
            DrawBrokerAllGroupGrid(Grid, *Group, Row, ServerTradeInMoney);
    Grid->EndUpdate();
    // Sorting needs the finished texts, so it comes after the rows. A negative sort column means
    // none is chosen, and the order of GetSortedGroupIDs stays.
    if (Grid->SortSettings.Column >= 0)
        Grid->QSort();
}

// --- managers ---

void DrawBrokersGrid(TStringGrid* Grid, const TBroker& B, int& Row) {
    // Looks the column up on each call and sets the alignment together with the text, so a caption
    // the head lacks costs a lookup and writes nothing.
    auto Write = [&](const QString& Caption, const QString& Text) {
        if (const int C = GetColumnIndexByCaption(Grid, Caption); C >= 0) {
            Grid->SetCells(C, Row, Text);
            Grid->SetAlignments(C, Row, Qt::AlignLeft | Qt::AlignVCenter);
        }
    };
    // The date part of 0 is "no date".
    auto DateOrEmpty = [](TDateTime Value, bool Empty) {
        // The cast drops the time of day: 0.75 becomes 0 and shows as empty, while 45000.5 becomes
        // 45000 and is formatted with its time.
        return Empty || int(Value) == 0 ? QString() : GridDateTimeText(Value);
    };
    Write(cWCTOperationNumberOperation, QString::number(B.BrokerId));
    Write(cWCTQuoteName, B.name);
    Write(cRULcreateaccount, YesNo(B.AllowCreateTraderAcccount));
    Write(cRULeditaccount, YesNo(B.AllowChangeAccount));
    Write(cRULCoverage, YesNo(B.AllowUseHedge));
    Write(cRULbase, YesNo(B.AllowObserverGroup));
    Write(cRULinoutmany, YesNo(B.AllowInOutMoney));
    Write(cRULChangeOperation, YesNo(B.AllowChangeOperation));
    Write(cRULAddQuotes, YesNo(B.AllowAddQuote));
    Write(cRULAdministration, YesNo(B.AllowAdministration));
    Write(cRULChangeSymbols, YesNo(B.AllowChangeSymbols));
    Write(cMFTrade, YesNo(B.AllowTrade));
    Write(cRULIPControl, YesNo(B.IPControl));
    Write(cCIFDateRegistration, GridDateTimeText(B.RegistryDate));
    Write(cRULDeleteAccount, YesNo(B.AllowDeleteAccount));
    Write(cRUChangeDepositOperation, YesNo(B.AllowChangeDepositOperation));
    Write(cRUDeleteDepositOperation, YesNo(B.AllowDeleteDepositOperation));
    Write(cRULAddOperation, YesNo(B.AllowAddOperation));
    Write(cRULDeleteOperation, YesNo(B.AllowDeleteOperation));
    Write(cOFExportToHTMLXLSX, YesNo(B.AllowExportToHTML));
    Write(cRULShowContacts, YesNo(B.AllowShowContacts));
    Write(cWCTTraderAuthorizationDate, DateOrEmpty(B.AuthorizationDate, false));
    // A manager who is online shows no logout date, whatever date the record still holds from an
    // earlier session.
    Write(cWCTTraderLogoutDate, DateOrEmpty(B.LogoutDate, B.IsOnline));
    if (const int C = GetColumnIndexByCaption(Grid, cIAGLastIP); C >= 0) {
        Write(cIAGLastIP, B.IP);
        // The colour is written in both cases. If it were set just for managers online, redrawing
        // the row of one who has logged out would leave the online colour in place.
        Grid->SetFontColors(C, Row, B.IsOnline ? ColorFromTColor(cAdminOnlineFontColor) : QColor());
    }
    ++Row;
}

void FillBrokersGrid(TStringGrid* Grid, const TBrokers& Brokers) {
    Grid->BeginUpdate();
    Grid->ClearNormalCells();
    // Sized without PrepareRows, so an empty list leaves the header row alone.
    Grid->SetRowCount(Brokers.Count() + 1);
    int Row = 1;
    for (int I = 0; I < Brokers.Count(); ++I)
        if (const TBroker* B = Brokers.GetPattern(I))
            DrawBrokersGrid(Grid, *B, Row);
    Grid->EndUpdate();
}

// --- symbol groups, holidays, option settings ---

void DrawSymbolGroupsGrid(TStringGrid* Grid, const TSymbolGroups* Groups) {
    // A null list counts as empty: the old rows are still cleared before the return below.
    PrepareRows(Grid, Groups ? Groups->Count() : 0);
    if (!Groups)
        return;
    const int Description = GetColumnIndexByCaption(Grid, cLSDescription);
    const int Name = GetColumnIndexByCaption(Grid, cWCTQuoteName);
    // The columns are looked up before this point, so the lock is held just for the walk over the
    // groups.
    WithSymbolGroupsLocked(Groups, [&] {
        int Row = 1;
        for (const std::shared_ptr<TSymbolGroup>& G : Groups->Items()) {
            // The grid was sized from a count read before the lock was taken. Groups added in
            // between are left out here instead of being written past the last row.
            if (Row >= Grid->RowCount())
                break;
            SetIf(Grid, Name, Row, G->Name);
            SetIf(Grid, Description, Row, G->Description);
            // The row's identity for AdminRowID, independent of which columns the head has.
            Grid->SetObjects(0, Row, qint64(G->ID));
            ++Row;
        }
    });
}

void DrawHolidaysGrid(TStringGrid* Grid, const THolidaysDictionary* Holidays, const TSymbolGroups* Groups) {
    QList<std::shared_ptr<THoliday>> List =
        Holidays ? Holidays->Values() : QList<std::shared_ptr<THoliday>>();
    PrepareRows(Grid, int(List.size()));
    // Sorts the local list of shared pointers; the dictionary keeps its own order.
    std::sort(List.begin(), List.end(), [](const auto& A, const auto& B) { return A->ID() < B->ID(); });
    const int Name = GetColumnIndexByCaption(Grid, cWCTQuoteName);
    const int Start = GetColumnIndexByCaption(Grid, cHGStartDate);
    const int End = GetColumnIndexByCaption(Grid, cHGEndDate);
    const int GroupsCol = GetColumnIndexByCaption(Grid, cGGGroups);
    int Row = 1;
    for (const std::shared_ptr<THoliday>& H : List) {
        SetIf(Grid, Name, Row, H->Name());
        SetIf(Grid, Start, Row, GridDateTimeText(H->StartDate()));
        SetIf(Grid, End, Row, GridDateTimeText(H->EndDate()));
        // Collects the names of the groups that list this holiday, each followed by a semicolon,
        // the last one too: groups A and B give "A;B;". Without a group list the cell is written
        // empty.
        QString Names;
        if (Groups)
            WithSymbolGroupsLocked(Groups, [&] {
                // The lock is taken once per holiday and released before the cell is written.
                // Holidays are compared by ID, so a group may hold another object for the same
                // holiday; null entries are passed over.
                for (const std::shared_ptr<TSymbolGroup>& G : Groups->Items())
                    if (std::any_of(G->Holidays.begin(), G->Holidays.end(),
                                    [&](const auto& Held) { return Held && Held->ID() == H->ID(); }))
                        Names += G->Name + QLatin1Char(';');
            });
        SetIf(Grid, GroupsCol, Row, Names);
        Grid->SetObjects(0, Row, qint64(H->ID()));
        ++Row;
    }
}

void DrawOptionsSettingsGrid(TStringGrid* Grid, TOptionsSettingsList* Settings) {
    const QList<TOptionSettings> List =
        Settings ? Settings->GetAllOptionsSettings(false) : QList<TOptionSettings>();
    PrepareRows(Grid, int(List.size()));
    // The order here must match that of Texts below, as the two arrays are read with the same
    // index.
    const int Columns[] = {ColumnByHeader(Grid, cWCTQuoteName), ColumnByHeader(Grid, cTOSymbolName),
                           ColumnByHeader(Grid, cQASType), ColumnByHeader(Grid, cWCTQuoteStatus)};
    int Row = 1;
    for (const TOptionSettings& S : List) {
        // The type is checked against the table of names before it is used as an index; a value
        // outside it shows an empty text.
        const int Type = int(S.OptionType);
        const QString Texts[] = {
            S.Name, S.SymbolName,
            Type >= 0 && Type < int(OptionTypeNames.size()) ? OptionTypeNames[size_t(Type)] : QString(),
            S.IsUseSetting ? cOPSOptionsSettingUse : cOPSOptionsSettingNotUse};
        for (int I = 0; I < 4; ++I) {
            SetIf(Grid, Columns[I], Row, Texts[I]);
            // SetIf guards just the text, so the column has to be checked again before its font is
            // set.
            if (!S.IsUseSetting && Columns[I] >= 0)
                Grid->SetFontColors(Columns[I], Row, ColorFromTColor(cAdminGreyFontColor));
        }
        Grid->SetObjects(0, Row, qint64(S.ID));
        ++Row;
    }
}

qint64 AdminRowID(const TStringGrid* Grid, int Row) {
    // Row 0 is the header and carries no entry.
    if (!Grid || Row < 1 || Row >= Grid->RowCount())
        return -1;
    const QVariant Object = Grid->Objects(0, Row);
    bool Ok = false;
    const qint64 ID = Object.toLongLong(&Ok);
    // An empty data row has no object, so it is refused here, as is a stored ID of 0 or less.
    // Callers can therefore take -1 as the one sign of "no entry".
    return Object.isValid() && Ok && ID > 0 ? ID : -1;
}

// --- archived accounts ---

bool IsRestoreSearchActive(const QString& SearchText) {
    return !SearchText.isEmpty() && SearchText != cEnterTheKeyword;
}

// Tries the switched-on fields in turn and stops at the first that contains the text: "12" finds
// account 4125. With a search active and no field switched on, no account matches.
bool IsArchivedTraderMatch(const TTrader& Trader, const QString& SearchText,
                           const TFilterRestoreAccounts& Filter) {
    if (!IsRestoreSearchActive(SearchText))
        return true;
    const QLocale Locale;
    // Both sides are lowered with the same locale, which makes the comparison case-insensitive.
    const QString Text = Locale.toLower(SearchText);
    auto Holds = [&](const QString& Field) { return Locale.toLower(Field).contains(Text); };
    if (Filter.AccountNumber && Holds(QString::number(Trader.ID())))
        return true;
    if (Filter.FullName && Holds(Trader.FIO()))
        return true;
    if (Filter.Email && Holds(Trader.Email))
        return true;
    // An account without a group has no deposit currency to search and cannot match here.
    if (Filter.Currency)
        if (const TGroup* G = Trader.Group.get(); G && Holds(G->DepositCurrency))
            return true;
    return false;
}

// The result points at the filter's own accounts, in its order. Use it before that filter changes.
// A null filter gives an empty list.
QVector<const TTrader*> GetMatchingArchivedTraders(const TRestoreAccountsContext& Context) {
    QVector<const TTrader*> Result;
    if (!Context.Traders)
        return Result;
    for (int I = 0; I < Context.Traders->Count(); ++I)
        if (const TTrader* T = Context.Traders->GetTrader(I);
            T && IsArchivedTraderMatch(*T, Context.SearchText, Context.Filter))
            Result.append(T);
    return Result;
}

namespace {

// Column places looked up once per fill; a negative one marks a column the grid lacks.
struct TRestoreColumns {
    int Number, Name, Email, Deleted, Group, Currency;
};

void DrawRestoreAccountLine(TStringGrid* Grid, const TTrader& T, int& Row, const TRestoreColumns& C,
                            const TRestoreAccountsContext& Context) {
    const bool Ticked = Context.CheckBoxes && Context.CheckBoxes->value(T.ID(), false);
    Grid->AddCheckBox(0, Row, Ticked);
    Grid->SetAlignments(0, Row, Qt::AlignCenter);
    const bool Search = IsRestoreSearchActive(Context.SearchText);
    // Highlights appear just in fields the filter searches, so they show why the row was found and
    // not chance hits elsewhere.
    auto Write = [&](int Col, const QString& Text, bool Highlight) {
        if (Col < 0)
            return;
        Grid->SetCells(Col, Row, Text);
        if (Search && Highlight)
            for (const THighlight& H : AddSearchHighlight(Context.SearchText, Text, false, false, false))
                Grid->AddHighlight(Col, Row, H);
    };
    const TGroup* Group = T.Group.get();
    if (Group && C.Group >= 0) {
        QString Text = Group->Name;
        // A deleted group is still named, followed by its deletion date in the locale's short
        // form.
        if (Group->Deleted)
            Text += QLatin1Char(' ') +
                    QLocale().toString(DateTimeUnit::DateOfDateTime(Group->DelDate), QLocale::ShortFormat);
        Grid->SetCells(C.Group, Row, Text);
        AddTradeModeImage(Grid, C.Group, Row, Context.ServerTradeInMoney, Group->TradingInMoney);
    }
    Write(C.Number, QString::number(T.ID()), Context.Filter.AccountNumber);
    Write(C.Name, T.FIO(), Context.Filter.FullName);
    Write(C.Email, T.Email, Context.Filter.Email);
    Write(C.Deleted, GridDateTimeText(T.DelDate), false);
    if (Group)
        Write(C.Currency, Group->DepositCurrency, Context.Filter.Currency);
    ++Row;
}

} // namespace

void DrawRestoreAccountsGrid(TStringGrid* Grid, const TRestoreAccountsContext& Context) {
    const QVector<const TTrader*> Matches = GetMatchingArchivedTraders(Context);
    Grid->SetRowCount(int(Matches.size()) + 1);
    if (Matches.isEmpty()) {
        // Without a match one data row is kept, and it must be emptied because the resize is not
        // relied on to drop an earlier fill's texts.
        Grid->SetRowCount(2);
        Grid->ClearRow(1);
    }
    const TRestoreColumns C{GetColumnIndexByCaption(Grid, cWCTOperationNumberOperation),
                            GetColumnIndexByCaption(Grid, cWCTAccountListFormFIO),
                            GetColumnIndexByCaption(Grid, cWCTAccountListFormEmail),
                            GetColumnIndexByCaption(Grid, cDateOfDeletion),
                            GetColumnIndexByCaption(Grid, cMGroup),
                            GetColumnIndexByCaption(Grid, cWCTAccountListFormCurrencyOfDeposit)};
    Grid->SetAlignments(0, 0, Qt::AlignCenter);
    if (Matches.isEmpty()) {
        Grid->RemoveCheckBox(0, 0);
    } else {
        // The header's tick is read before the box is added again, so a new search keeps "select
        // all" as it was; a header without a box starts unticked.
        const bool State = Grid->HasCheckBox(0, 0) && Grid->GetCheckBoxState(0, 0);
        Grid->AddCheckBox(0, 0, State);
    }
    Grid->BeginUpdate();
    // An error while a row is written must still end the update, so that BeginUpdate keeps its
    // pair.
    try {
        int Row = 1;
        for (const TTrader* T : Matches) {
            // Rows are reused between fills, and the line writer leaves the group and currency
            // cells alone for an account without a group. Clearing first keeps another account's
            // values from showing there.
            Grid->ClearRow(Row);
            DrawRestoreAccountLine(Grid, *T, Row, C, Context);
        }
        if (Grid->SortSettings.Column >= 0)
            Grid->QSort();
    } catch (...) {
        Grid->EndUpdate();
        throw;
    }
    Grid->EndUpdate();
}

// On a row out of range AccountID is left as it was; on a text that is no integer it becomes 0.
// Read it just when the result is true.
bool RestoreRowAccount(TStringGrid* Grid, int Row, int& AccountID) {
    if (!Grid || Row < 1 || Row >= Grid->RowCount())
        return false;
    bool Ok = false;
    AccountID = Grid->Cells(GetColumnIndexByCaption(Grid, cWCTOperationNumberOperation), Row).toInt(&Ok);
    return Ok;
}
