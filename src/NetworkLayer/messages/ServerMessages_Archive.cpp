// Archived and restored accounts and groups: a page of archived accounts (131), archived groups
// (135), accounts restored (130) and groups restored (134). The main window keeps the archived ones
// apart from the live model (ArchivedTraders, ArchivedGroups).

#include "NetworkLayer/messages/DecodeRecords.h"
#include "NetworkLayer/messages/ServerMessages.h"

#include "ClientLayer/Captions.h"

using namespace MessageValues;
using DecodeRecords::CheckRecord;
using DecodeRecords::ForEachNewRecord;
using DecodeRecords::IsRepeated;
using Structure::TGroup;
using Structure::TTrader;

// Reads one page in two passes: the first only checks, the second fills ArchivedTraders, so a page
// that fails a check leaves the archive, the check boxes and the grid untouched. Value 0 is the
// account count, value 1 the last-page flag, and records start at value 2.
void TServerMessages::MesArchivedAccounts(TBaseMessage& Mess) {
    static constexpr TValueKind Header[] = {vkInteger, vkBoolean};
    static constexpr TValueKind Kinds[] = {vkInteger, vkText, vkText, vkText, vkText, vkDouble, vkText};
    constexpr int cRecord = 8; // the last value is not read
    const QString Decoder = QStringLiteral("MesArchivedAccounts");
    if (!CheckRecord(Decoder, QStringLiteral("header"), Mess, 0, Header)) {
        return;
    }
    // The whole page is checked first: a count larger than the records sent changes nothing.
    const int N = AsInteger(Mess, 0);
    // The + 1 lets the final record come without its unread eighth value. Two accounts need at
    // least 2 + 15 = 17 values: (17 - 2 + 1) / 8 = 2, while 16 values give 15 / 8 = 1 and the page
    // is refused. Bounding N here also keeps R * cRecord within the message.
    bool Whole = N >= 0 && N <= (ValueCount(Mess) - 2 + 1) / cRecord;
    for (int R = 0; Whole && R < N; ++R) {
        Whole = CheckRecord(Decoder, QStringLiteral("account"), Mess, 2 + R * cRecord, Kinds);
    }
    if (!Whole) {
        DecodeRecords::LogBadMessage(Decoder, Mess, QStringLiteral("%1 accounts announced").arg(N));
        return;
    }
    const bool IsLastPage = AsBoolean(Mess, 1);
    // The check boxes belong to the page just received, so the old states go and each account on
    // it starts unticked.
    FMain.StateCheckBoxRestoreAccounts.clear();
    QSet<int> Seen;
    for (int R = 0; R < N; ++R) {
        const int P = 2 + R * cRecord;
        const int ID = AsInteger(Mess, P);
        // A repeated ID is skipped before AddTrader, so the later record does not overwrite the
        // earlier one.
        if (IsRepeated(Decoder, Mess, Seen, ID)) {
            continue;
        }
        TTrader* T = FMain.ArchivedTraders.AddTrader(ID);
        FMain.StateCheckBoxRestoreAccounts[ID] = false;
        T->Name = AsText(Mess, P + 1);
        T->Patronymic = AsText(Mess, P + 2);
        T->Surname = AsText(Mess, P + 3);
        T->Email = AsText(Mess, P + 4);
        T->DelDate = AsDouble(Mess, P + 5);
        const QString GroupName = AsText(Mess, P + 6);
        // The record names its group by text only. A live group is preferred and the archived ones
        // are tried next; if neither has the name, the account's group fields are not set here.
        TGroup* Group = Data().Groups()->GetByName(GroupName);
        if (!Group) {
            Group = FMain.ArchivedGroups.GetByName(GroupName);
        }
        if (Group) {
            T->Group = Group;
            T->GroupID = Group->ID;
        }
    }
    // Pages in between do not redraw the grid unless a refresh was asked for. The request is
    // cleared before refreshing, so it serves one page only.
    if (FMain.IsNeedRefreshGridRestoreAccounts || IsLastPage) {
        FMain.IsNeedRefreshGridRestoreAccounts = false;
        FMain.RefreshGrid(sRestoreAccounts);
    }
    if (IsLastPage) {
        FMain.EnableRestoreAccountsLoadBtn();
    }
}

// There is no header: group records start at value 0. Each group is stored under its ID as text,
// the same key MesRestoredGroups uses to take it out again.
void TServerMessages::MesArchivedGroups(TBaseMessage& Mess) {
    static constexpr TValueKind Kinds[] = {vkInteger, vkText, vkBoolean, vkDouble, vkText, vkBoolean};
    const QString Decoder = QStringLiteral("MesArchivedGroups");
    ForEachNewRecord(Decoder, QStringLiteral("group"), Mess, 0, Kinds, [&](int P) {
        const int ID = AsInteger(Mess, P);
        auto Group = std::make_unique<TGroup>(ID);
        Group->Name = AsText(Mess, P + 1);
        Group->Deleted = AsBoolean(Mess, P + 2);
        Group->DelDate = AsDouble(Mess, P + 3);
        Group->DepositCurrency = AsText(Mess, P + 4);
        Group->TradingInMoney = AsBoolean(Mess, P + 5);
        FMain.ArchivedGroups.AddOwned(QString::number(ID), std::move(Group));
    });
}

// ReadAccountList runs first and yields the IDs it read; sorting and linking to groups and deals
// follow, so they work on the model as it stands after the read. The grid refresh and pagination
// check at the end run with or without an error text.
void TServerMessages::MesRestoredAccounts(TBaseMessage& Mess) {
    const QList<int> Restored = ReadAccountList(Mess);
    Data().MainFilter()->Sort();
    FMain.AllLinkTraderGroup(true);
    FMain.AllLinkTraderDeals();

    // A value 0 that is absent or not text counts as no error.
    const QString ErrorText = CanRead(Mess, 0, vkText) ? AsText(Mess, 0) : QString();
    if (!ErrorText.isEmpty()) {
        IDialogs& Dialogs = FMain.Dialogs();
        // An open memo form gets the text appended, so earlier messages stay visible;
        // MesRestoredGroups closes the form and shows a new one instead.
        if (Dialogs.IsMemoMessageFormOpen()) {
            Dialogs.MemoMessageAppend(ErrorText);
        } else {
            Dialogs.ShowMemoMessage(
                [] {
                    return std::pair(cRestoreAccounts, cFailedToRestoreOneOrMoreAccounts + QLatin1Char(':'));
                },
                ErrorText);
        }
    } else {
        // Only the accounts whose records were read leave the archive.
        for (int ID : Restored) {
            // The counter moves with the archive, one step per ID: three restored accounts raise
            // TradersCount by three.
            FMain.ArchivedTraders.Delete(ID);
            ++Data().TradersCount;
        }
    }
    FMain.RefreshOrAddQueueGrid(sRestoreAccounts);
    FMain.CheckPaginationMode();
}

// Value 0 is an error text and group records start at value 1. A non-empty text ends the method
// before a group is read, so both group lists stay as they were.
void TServerMessages::MesRestoredGroups(TBaseMessage& Mess) {
    const QString Decoder = QStringLiteral("MesRestoredGroups");
    static constexpr TValueKind Header[] = {vkText};
    if (!CheckRecord(Decoder, QStringLiteral("header"), Mess, 0, Header)) {
        return;
    }
    const QString ErrorText = AsText(Mess, 0);
    if (!ErrorText.isEmpty()) {
        IDialogs& Dialogs = FMain.Dialogs();
        if (Dialogs.IsMemoMessageFormOpen()) {
            Dialogs.MemoMessageClose();
        }
        Dialogs.ShowMemoMessage(
            [] { return std::pair(cRestoreGroups, cFailedToRestoreOneOrMoreGroups + QLatin1Char(':')); },
            ErrorText);
        return;
    }
    ForEachNewRecord(Decoder, QStringLiteral("group"), Mess, 1, cGroupKinds, [&](int P) {
        const int ID = AsInteger(Mess, P);
        auto Group = std::make_unique<TGroup>(ID);
        // Filling the group must come before AddOwned, because the move hands the object over and
        // leaves Group null. The later lines therefore use the local ID.
        ReadGroupRecord(Mess, P, glTrustFirst, *Group);
        GiveGroupToAdministrators(ID);
        Data().Groups()->AddOwned(QString::number(ID), std::move(Group));
        // The archived entry goes only after the new object is in the live list.
        FMain.ArchivedGroups.DeleteFromObjectListByID(QString::number(ID));
    });
}
