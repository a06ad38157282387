// What the administrator's server pages send for each action on their grids, over a link that
// records the requests: a valid change goes out once, an invalid one or a question answered "No"
// sends nothing.

#include "main/Main_fixture.h"

#include "main/parts/MainGridHeads.h"
#include "main/pages/AdminServerPages.h"

#include "ClientLayer/Captions.h"
#include "connections/windows/SystemMessage.h"
#include "grids/ServerGridFill.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QApplication>
#include <QTimer>

namespace {

// Drives the pages through their own click handlers, cell by cell, and compares the request codes
// that reach the link. The constructor fills the session's model with one record per list, and
// Reset redraws the grids from it and then clears the codes, so a case starts without the edits of
// the one before. AnswerQuestions has to run before the action, because a modal question holds the
// action up until the timer closes it. The second test looks at the model as well: a refused set
// of settings must leave the record as it was.
class AdminServerRequestsTest : public MainWindowTest {
protected:
    AdminServerRequestsTest() {
        Create();
        Main->GridHeads->GridHead();
        Main->show(); // questions are asked over a window on screen
        Link = AttachLink();
        Main->Session().SetOnlineStatus();
        Structure::TData& D = *Main->Session().Data;
        // With one record in each list, row 0 is the head, row 1 the record and row 2 the add row.
        // The cases use these row numbers directly, so a second range, feed or prototype here
        // would shift them.
        D.IPDiapasons = {{5, QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.9")}};
        D.DataFeeds = {{QStringLiteral("Feed-A"), QStringLiteral("10.1.0.1"), 7001, QStringLiteral("Main")}};
        D.PrototypeServers = {{8, QStringLiteral("Main"), QStringLiteral("10.2.0.1:4902")}};
        D.ServerMainSettingsInfo.ServerName = QStringLiteral("Demo");
        D.ServerMainSettingsInfo.QuotesSaveDay = 1;
        D.ServerMonitorInfo.QuoteArchiveState = QStringLiteral("True");
        D.JournalFilesInfo = {{QStringLiteral("journal01.03.25.txt"), 100, Structure::jsDownload, 0}};
        // A plain pointer into an object that Main owns; it is valid only while Main lives.
        Pages = Main->ServerPages.get();
    }
    // The grids drawn from the model again, the requests so far forgotten.
    void Reset() {
        for (TGridType T : {sIPAccess, sDataFeeds, sPrototypeServers, sMonitor, sJournal})
            Pages->RefreshGrid(T);
        Pages->RefreshMainSettingsGridHead();
        Pages->RefreshGrid(sMainSettings);
        Pump(20);
        // Cleared after the pump, so that anything sent while the redraw settles is not counted
        // for the next case.
        Link->Codes.clear();
    }
    // Every question or notice that opens is answered so.
    void AnswerQuestions(bool Yes) {
        // A modal question runs its own event loop inside the action, so code after the action
        // could not answer it. The timer still fires in that loop and closes whichever question is
        // active, looking again every 10 ms.
        auto* Poll = new QTimer(Main.get());
        QObject::connect(Poll, &QTimer::timeout, Poll, [Yes] {
            if (auto* Q = qobject_cast<TSystemMessageForm*>(QApplication::activeModalWidget()))
                Q->done(Yes ? TSystemMessageForm::mrOk : TSystemMessageForm::mrNo);
        });
        Poll->start(10);
        FPoll = Poll;
    }
    // Call once after each AnswerQuestions. A timer left running would go on answering with the
    // earlier case's Yes. Deleting it also takes it off Main's children, so Main does not delete
    // it again.
    void StopAnswering() { delete FPoll; }
    // Finds a row by the exact text in column 0, starting below the head row. Returns -1 when no
    // row has the caption.
    static int RowOf(TStringGrid* Grid, const QString& Caption) {
        for (int R = 1; R < Grid->RowCount(); ++R)
            if (Grid->Cells(0, R) == Caption)
                return R;
        return -1;
    }

    TFakeLink* Link = nullptr;
    TAdminServerPages* Pages = nullptr;
    QTimer* FPoll = nullptr;
};

TEST_F(AdminServerRequestsTest, EachActionSendsItsRequestOnlyWhenValidAndConfirmed) {
    using TGridCells = std::function<void(TAdminServerPages&)>;
    // The same cell is clicked twice with different effect: in row 1, column 3 first opens the row
    // for editing, then submits it. The add row is opened through column 0 instead.
    auto IP = [](int Row, const char* First, const char* Last, int ClickCol) -> TGridCells {
        return [=](TAdminServerPages& P) {
            TStringGrid* G = P.IPAccessGrid();
            if (Row == 2)
                P.IPAccessGridClickCell(2, 0); // the add row
            else
                P.IPAccessGridClickCell(Row, 3); // "Edit"
            G->HideInplaceEdit();
            G->SetCells(1, Row, QLatin1String(First));
            G->SetCells(2, Row, QLatin1String(Last));
            P.IPAccessGridClickCell(Row, ClickCol);
        };
    };
    auto Feed = [](int Row, const char* Address) -> TGridCells {
        return [=](TAdminServerPages& P) {
            TStringGrid* G = P.DataFeedsGrid();
            P.DataFeedsGridClickCell(Row, Row == 2 ? 0 : 3);
            G->HideInplaceEdit();
            G->SetCells(1, Row, QLatin1String(Address));
            P.DataFeedsGridClickCell(Row, 3);
        };
    };
    // The buttons sit one column further left than in the other two grids: 2 edits and submits, 3
    // deletes. "Main" is refused in row 2 because row 1 has it, yet accepted in row 1, where the
    // only match is the row itself.
    auto Prototype = [](int Row, const char* Name, const char* Address) -> TGridCells {
        return [=](TAdminServerPages& P) {
            TStringGrid* G = P.PrototypeServersGrid();
            P.PrototypeServersGridClickCell(Row, Row == 2 ? 0 : 2);
            G->HideInplaceEdit();
            G->SetCells(0, Row, QLatin1String(Name));
            G->SetCells(1, Row, QLatin1String(Address));
            P.PrototypeServersGridClickCell(Row, 2);
        };
    };
    // The caption is passed by address and read when the step runs, so it must outlive the table
    // of cases.
    auto Setting = [this](const QString* Caption, const char* Text) -> TGridCells {
        return [=](TAdminServerPages& P) {
            TStringGrid* G = P.MainSettingsGrid();
            G->SetCells(1, RowOf(G, *Caption), QLatin1String(Text));
            P.ApplyMainSettings();
        };
    };
    auto Monitor = [this](const QString* Caption) -> TGridCells {
        return [=](TAdminServerPages& P) { P.MonitorGridButtonClick(1, RowOf(P.MonitorGrid(), *Caption)); };
    };
    struct TCase {
        const char* Name;
        TGridCells Act;
        bool Yes; // the answer to a question
        // The whole list expected, in order: a request sent twice fails the case as surely as a
        // missing one, and an empty list means nothing may be sent.
        std::vector<int> Codes;
    } const Cases[] = {
        {"range added", IP(2, "10.0.0.20", "10.0.0.30", 3), true, {1049}},
        {"range with an octal part", IP(2, "010.0.0.1", "10.0.0.30", 3), true, {}},
        {"range running downwards", IP(2, "10.0.0.30", "10.0.0.20", 3), true, {}},
        {"range changed", IP(1, "10.0.0.1", "10.0.0.99", 3), true, {1050}},
        {"range deleted", [](TAdminServerPages& P) { P.IPAccessGridClickCell(1, 4); }, true, {1051}},
        {"range kept", [](TAdminServerPages& P) { P.IPAccessGridClickCell(1, 4); }, false, {}},
        {"feed added", Feed(2, "10.1.0.2:7002"), true, {1053}},
        {"feed by host name", Feed(2, "feed.example.com:7002"), true, {}},
        {"feed without a port", Feed(2, "10.1.0.2"), true, {}},
        {"feed changed", Feed(1, "10.1.0.3:7003"), true, {1054}},
        {"feed deleted", [](TAdminServerPages& P) { P.DataFeedsGridClickCell(1, 4); }, true, {1055}},
        {"feed kept", [](TAdminServerPages& P) { P.DataFeedsGridClickCell(1, 4); }, false, {}},
        {"prototype added", Prototype(2, "Backup", "10.2.0.2:4903"), true, {2090}},
        {"prototype with a taken name", Prototype(2, "Main", "10.2.0.2:4903"), true, {}},
        {"prototype changed keeping its name", Prototype(1, "Main", "10.2.0.9:4902"), true, {2091}},
        {"prototype deleted", [](TAdminServerPages& P) { P.PrototypeServersGridClickCell(1, 3); }, true, {2092}},
        {"prototype kept", [](TAdminServerPages& P) { P.PrototypeServersGridClickCell(1, 3); }, false, {}},
        {"settings applied", Setting(&cMSGCloseMarketDelay, "30"), true, {1056}},
        {"settings with a bad number", Setting(&cMSGCloseMarketDelay, "3O"), true, {}},
        {"archive reloaded", Monitor(&cMGReloadArchive), true, {1106}},
        {"server restarted", Monitor(&cMSGRestartServer), true, {1057}},
        {"server not restarted", Monitor(&cMSGRestartServer), false, {}},
        {"journal downloaded", [](TAdminServerPages& P) { P.DownloadJournalFile(0); }, true, {1037}},
        {"journal not downloaded", [](TAdminServerPages& P) { P.DownloadJournalFile(0); }, false, {}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Reset();
        AnswerQuestions(C.Yes);
        C.Act(*Pages);
        // Leaves time for requests sent after the action returns, while the timer can still answer
        // a late question.
        Pump(150);
        StopAnswering();
        EXPECT_EQ(std::vector<int>(Link->Codes.begin(), Link->Codes.end()), C.Codes);
        // Reset redraws cells but does not ask for the grids to be enabled, so a grid that one
        // case leaves disabled is restored here for the next.
        for (TStringGrid* G : {Pages->IPAccessGrid(), Pages->DataFeedsGrid(), Pages->PrototypeServersGrid()})
            G->setEnabled(true);
    }
}

TEST_F(AdminServerRequestsTest, AnInvalidSettingChangesNothingOfTheRecord) {
    Reset();
    // A copy, not a reference; a reference would follow the record and the comparison below could
    // never fail.
    const Unit_QueryTypes::TServerMainSettingsInfo Before = Main->Session().Data->ServerMainSettingsInfo;
    TStringGrid* G = Pages->MainSettingsGrid();
    // A valid row above an invalid one: neither reaches the record.
    G->SetCells(1, RowOf(G, cMSGCloseMarketDelay), QStringLiteral("45"));
    // A lone minus sign is no port number, so this row fails after the valid 45 above it has been
    // entered.
    G->SetCells(1, RowOf(G, cMSGEMailPort), QStringLiteral("-"));
    Pages->ApplyMainSettings();
    EXPECT_TRUE(Link->Codes.isEmpty());
    // Would fail if rows were written to the record one at a time as they passed, since the 45
    // would already be stored when the port is refused.
    EXPECT_EQ(Main->Session().Data->ServerMainSettingsInfo.CloseMarketQuoteDelay,
              Before.CloseMarketQuoteDelay);
    // The notice has to name the setting at fault, not only say that a format is wrong.
    EXPECT_TRUE(Trace.contains(QStringLiteral("Notice: ") + cLSWrongFormat + QStringLiteral(": ") + cMSGEMailPort));
}

} // namespace
