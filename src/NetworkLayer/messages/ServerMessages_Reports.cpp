// The account report, in chained parts (56, 149) or as one server page (146), and the group
// report (54).

#include "NetworkLayer/messages/DecodeRecords.h"
#include "NetworkLayer/messages/ServerMessages.h"

#include "NetworkLayer/Unit_ServerRequests.h"

using namespace MessageValues;
using DecodeRecords::ForEachRecord;

namespace {

// Fields 1 to 7 of an account-report record, from position P.
void ReadReportSums(const TBaseMessage& Mess, int P, Structure::TReportSums& S) {
    // Position P itself holds the account ID, which the callers read themselves, so the sums start
    // one value later. Both report messages lay these seven values out alike; a change of order
    // here changes both.
    S.SumInput = AsDouble(Mess, P + 1);
    S.SumOutput = AsDouble(Mess, P + 2);
    S.SumInputBonus = AsDouble(Mess, P + 3);
    S.SumOutputBonus = AsDouble(Mess, P + 4);
    S.SumSpendBonus = AsDouble(Mess, P + 5);
    S.SumHistory = AsDouble(Mess, P + 6);
    S.SumDealsVolume = AsDouble(Mess, P + 7);
}

} // namespace

// Works as a loop over messages: each part adds its accounts and then asks for the next one, until
// a part ends the report. The accounts add up across the parts, and nothing here clears what
// earlier parts brought.
void TServerMessages::messAccountsSums(TBaseMessage& Mess) {
    // The ID and seven sums make records of 8 values from position 1, so a part with two accounts
    // has them at 1 and 9.
    static const TValueKind Kinds[] = {vkInteger, vkDouble, vkDouble, vkDouble,
                                       vkDouble,  vkDouble, vkDouble, vkDouble};
    const Structure::TMainFilter* Main = Data().MainFilter();
    const bool AllRead = ForEachRecord(QStringLiteral("messAccountsSums"), QStringLiteral("account"), Mess, 1,
                                       Kinds, [&](int P) {
                                           const int ID = AsInteger(Mess, P);
                                           Data().AddAccountReport(ID);
                                           // Counted even when the main filter has no trader with
                                           // this ID: the account was still sent, and the next
                                           // request continues from this count. In that case just
                                           // the sums are dropped.
                                           ++FMain.AccountsReportCount;
                                           if (Structure::TTrader* Trader = Main->GetTraderByID(ID)) {
                                               ReadReportSums(Mess, P, Trader->ReportSums);
                                           }
                                       });
    TServerRequests* Server = FMain.Server();
    // A part with no account ends the report. So does a bad one: the next part is asked for by the
    // number of accounts held, which a skipped record would put out of step.
    if (ValueCount(Mess) < 2 || !AllRead || !Server) {
        FMain.IsAccountReportsLoaded = true;
        FMain.SetControlEnabled(mcReportAccountDownloadButton, true);
        FMain.ChangeStateComponent(mcReportAccountDownloadButton);
        FMain.SignLoaderStartStop(false);
        FMain.SetLockMainContent(false);
        FMain.LockedWindows().Unlock(WindowClass::TMainForm);
        FMain.RefreshOrAddQueueGrid(sReportAccount);
        return;
    }
    // A group name that is not found gives null, and the request below then carries 0 as the group
    // ID.
    const Structure::TGroup* Group = Data().Groups()->GetByName(FMain.FilterReportAccount.GroupName);
    // With local pagination the grid is shown from the first part on, while the remaining parts
    // are still being asked for. The content lock and the main form's lock stay until the last
    // part.
    if (FMain.LocalPagination) {
        FMain.HidePreloader();
        FMain.SignLoaderStartStop(true);
        FMain.IsAccountReportsLoaded = true;
        FMain.RefreshOrAddQueueGrid(sReportAccount);
    }
    // The count runs over all parts so far: after parts of 100 and 50 accounts it is 150. The
    // group and dates are taken from the filter again for each part, so they have to stay the same
    // while a report is loading.
    Server->Broker_GetPartAccountsSumsReport(
        Group ? Group->ID : 0, FMain.FilterReportAccount.DateFilter.StartDate,
        FMain.FilterReportAccount.DateFilter.EndDate, FMain.AccountsReportCount, AnswerHandler(), mptHigh, 1);
}

// Unlike the chained parts, this message replaces the accounts held: traders and reports are
// cleared and filled again from this one page.
void TServerMessages::messPaginationAccountsSums(TBaseMessage& Mess) {
    // Tested before anything is cleared, so a message of another page load leaves the present page
    // and its paginator untouched.
    if (IsOtherPageLoad(Mess)) {
        return;
    }
    const QString Decoder = QStringLiteral("messPaginationAccountsSums");
    IServerPaginator* Paginator = FMain.ServerPaginator();
    static const TValueKind Header[] = {vkInteger, vkInteger};
    if (!DecodeRecords::CheckRecord(Decoder, QStringLiteral("header"), Mess, 1, Header)) {
        // The page stays as it was, but its load ends.
        if (Paginator) {
            Paginator->EndLoad(Mess.PageLoad);
        }
        return;
    }
    Structure::TMainFilter* Main = Data().MainFilter();
    // Cleared after the header has been checked, because from here on the old page is gone.
    Main->Clear();
    Data().ClearAccountsReports();
    const int FullCount = AsInteger(Mess, 1);
    const int Page = AsInteger(Mess, 2);
    // Counts the records that were read, not those sent, so that the paginator's record count
    // agrees with the traders added.
    int Accounts = 0;
    // Twelve values a record after the two header values: accounts start at 3, 15, 27 and so on.
    static const TValueKind Kinds[] = {vkInteger, vkDouble, vkDouble,  vkDouble, vkDouble, vkDouble,
                                       vkDouble,  vkDouble, vkInteger, vkText,   vkText,   vkText};
    ForEachRecord(Decoder, QStringLiteral("account"), Mess, 3, Kinds, [&](int P) {
        const int ID = AsInteger(Mess, P);
        // The filter has just been emptied, so traders are created here rather than looked up as
        // in messAccountsSums.
        Structure::TTrader* Trader = Main->AddTrader(ID);
        ++Accounts;
        Data().AddAccountReport(ID);
        ReadReportSums(Mess, P, Trader->ReportSums);
        Trader->GroupID = AsInteger(Mess, P + 8);
        Trader->Name = AsText(Mess, P + 9);
        Trader->Surname = AsText(Mess, P + 10);
        Trader->Patronymic = AsText(Mess, P + 11);
    });
    // Runs once after the loop, when the traders of the page have their GroupID.
    FMain.AllLinkTraderGroup(false);
    FMain.RefreshOrAddQueueGrid(sReportAccount);
    // The page is filled and shown without a paginator too; just the counts and the end of the
    // load need one.
    if (Paginator) {
        Paginator->SetFullRecordsCount(sReportAccount, FullCount);
        Paginator->SetRecordsCount(sReportAccount, Accounts);
        Paginator->SetCurrentPage(sReportAccount, Page);
        Paginator->EndLoad(Mess.PageLoad);
    }
}

void TServerMessages::messGroupsSums(TBaseMessage& Mess) {
    // Nine values a record, so groups start at 1, 10, 19 and so on.
    static const TValueKind Kinds[] = {vkInteger, vkDouble, vkDouble, vkDouble, vkDouble,
                                       vkDouble,  vkDouble, vkDouble, vkDouble};
    ForEachRecord(QStringLiteral("messGroupsSums"), QStringLiteral("group"), Mess, 1, Kinds, [&](int P) {
        Structure::TGroup* G = Data().Groups()->GetByID(AsInteger(Mess, P));
        // The message updates groups the client already holds. An unknown ID is passed over and
        // creates nothing.
        if (!G) {
            return;
        }
        G->SumInput = AsDouble(Mess, P + 1);
        G->SumOutput = AsDouble(Mess, P + 2);
        G->SumInputBonus = AsDouble(Mess, P + 3);
        G->SumOutputBonus = AsDouble(Mess, P + 4);
        G->SumSpendBonus = AsDouble(Mess, P + 5);
        // Calculated here and not sent, so it must follow the two sums it uses: 500 in and 200 out
        // give 300. The message goes on with SumHistory at P + 6.
        G->InOut = G->SumInput - G->SumOutput;
        G->SumHistory = AsDouble(Mess, P + 6);
        G->SumHedgeHistory = AsDouble(Mess, P + 7);
        G->SumBalanceStar = AsDouble(Mess, P + 8);
    });
    FMain.HidePreloader();
}
