// The administrator's reference pages and its archived accounts page on the main window logged in
// at the demo peer: each page lists the peer's entries, a delete asks first and sends its request
// for the chosen row only when confirmed, a double click opens the editor with the chosen entry, and
// archived accounts are loaded and restored with their archived group first.

#include "mainaccounts/MainAccounts_fixture.h"

#include "admin/HolidayOperations.h"
#include "admin/NewBroker.h"
#include "admin/NewGroup.h"
#include "admin/SymbolGroupOperations.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "grids/AdminGridFill.h"
#include "main/parts/MainControls.h"
#include "main/parts/MainStatusBar.h"
#include "main/parts/SubPageBars.h"
#include "main/pages/AdminReferencePages.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace {

class AdminReferencePagesTest : public MainAccountsTest {
protected:
    AdminReferencePagesTest() {
        // A symbol group no symbol uses, so that one can be deleted.
        BeforePeerStart = [](TDemoPeer& P) {
            P.WithData([](TDemoDataSet& D) {
                D.SymbolGroups.push_back({77,
                                          QStringLiteral("Unused"),
                                          QStringLiteral("No symbols"),
                                          QStringLiteral("2;0;0;23;59;"),
                                          {}});
            });
        };
    }
    // Shows the administrator page of that button and waits until its grid holds Rows data rows.
    TStringGrid* ShowPage(const char* Button, const char* Grid, int Rows) {
        QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {},
                          Main->BookmarksTabSet->tabRect(6).center());
        QTest::mouseClick(Main->SubPageBars->SubPageButton(QLatin1String(Button)), Qt::LeftButton);
        TStringGrid* G = Main->Controls->GridByName(QLatin1String(Grid));
        if (!G || !Rebuild(G, [&] { return G->RowCount() == Rows + 1 && !G->Cells(1, 1).isEmpty(); }))
            return nullptr;
        return G;
    }
    // The server's list may come after a rebuild: the refresh clock moves on until Done holds.
    bool RebuildUntil(const std::function<bool()>& Done) {
        for (int Tick = 0; Tick < 30; ++Tick) {
            Clock->Advance(1100);
            if (PumpUntil([&] { return Done() && !Main->StatusBar->IsPreloaderShown(); },
                          std::chrono::milliseconds(500)))
                return true;
        }
        return false;
    }
    static int RowOf(TStringGrid* Grid, const QString& Caption, const QString& Text) {
        const int C = GetColumnIndexByCaption(Grid, Caption);
        for (int R = 1; R < Grid->RowCount(); ++R)
            if (Grid->Cells(C, R) == Text)
                return R;
        return -1;
    }
    static QStringList Column(TStringGrid* Grid, const QString& Caption) {
        QStringList Texts;
        const int C = GetColumnIndexByCaption(Grid, Caption);
        for (int R = 1; R < Grid->RowCount(); ++R)
            Texts << Grid->Cells(C, R);
        Texts.sort();
        return Texts;
    }
    // A left click on the row, as a manager chooses it.
    static void Choose(TStringGrid* Grid, int Row) {
        Grid->scrollTo(Grid->model()->index(Row - 1, 1));
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->CellRect(1, Row).center());
    }
    QStringList RequestLines(int Code) {
        return PeerLog().filter(QRegularExpression(QStringLiteral("^%1 ").arg(Code)));
    }
    bool OnModal(const char* Class, const std::function<void()>& Open, const std::function<void(QWidget*)>& Check,
                 const QString& Picture) {
        return MainAccountsTest::OnModal(Class, Open, Check, QStringLiteral("adminpages-") + Picture);
    }
};

TEST_F(AdminReferencePagesTest, EachPageListsThePeersEntries) {
    ASSERT_TRUE(LoginToDemo());
    const QStringList Groups = {QStringLiteral("Demo USD"), QStringLiteral("Money USD"),
                                QStringLiteral("Real EUR"), QStringLiteral("Real USD")};
    struct TCase {
        const char* Button;
        const char* Grid;
        QStringList Names;
    } Cases[] = {
        {"GroupsButtonPnl", "BrokerAllGroupGrid", Groups},
        {"ManagersButtonPnl",
         "BrokersGrid",
         {QStringLiteral("Desk Manager"), QStringLiteral("Super Manager")}},
        {"HolidaysButtonPnl", "HolidaysGrd", {QStringLiteral("New Year"), QStringLiteral("Spring Holiday")}},
        {"SymbolGroupsButtonPnl",
         "SymbolGroupsGrd",
         {QStringLiteral("CFD"), QStringLiteral("Forex"), QStringLiteral("Metals"),
          QStringLiteral("Unused")}},
        {"OptionsSettingsButtonPnl",
         "OptionsSettingsGrd",
         {QStringLiteral("Classic XAUUSD"), QStringLiteral("Express EURUSD")}},
    };
    for (const TCase& C : Cases) {
        TStringGrid* G = ShowPage(C.Button, C.Grid, int(C.Names.size()));
        ASSERT_TRUE(G) << C.Button;
        EXPECT_EQ(Column(G, cWCTQuoteName), C.Names) << C.Button;
        SaveShot(Main->AdministratorPanel, QStringLiteral("admin-page-") + QLatin1String(C.Grid));
    }
    // The holiday both the forex and the CFD groups list.
    TStringGrid* Holidays = Main->Controls->GridByName(QStringLiteral("HolidaysGrd"));
    ShowPage("HolidaysButtonPnl", "HolidaysGrd", 2);
    const int NewYear = RowOf(Holidays, cWCTQuoteName, QStringLiteral("New Year"));
    ASSERT_GT(NewYear, 0);
    EXPECT_EQ(Holidays->Cells(GetColumnIndexByCaption(Holidays, cGGGroups), NewYear),
              QStringLiteral("Forex;CFD;Metals;"));
    EXPECT_EQ(AdminRowID(Holidays, NewYear), 1);
}

TEST_F(AdminReferencePagesTest, ADeletionAsksFirstAndSendsTheChosenEntryOnlyWhenConfirmed) {
    ASSERT_TRUE(LoginToDemo());
    struct TCase {
        const char* Button;
        const char* Grid;
        int Rows;
        QString Name; // the row chosen, by its "Name"
        const char* Item;
        QString Question;
        int Code;
        QString Values; // what the peer logs of the request
    } Cases[] = {
        {"HolidaysButtonPnl", "HolidaysGrd", 2, QStringLiteral("Spring Holiday"), "DeleteHolidayMI",
         cHGDeleteHoliday + QStringLiteral(" #Spring Holiday?"), 1031, QStringLiteral("[2]")},
        {"SymbolGroupsButtonPnl", "SymbolGroupsGrd", 4, QStringLiteral("Unused"), "DeleteSymbolGroupMI",
         cSMDeleteSymbolGroup + QStringLiteral("?"), 1036, QStringLiteral("[77]")},
        {"OptionsSettingsButtonPnl", "OptionsSettingsGrd", 2, QStringLiteral("Classic XAUUSD"),
         "DeleteOptionSettingsMI", cOSGDeleteOptionSettings + QStringLiteral(" #Classic XAUUSD?"), 1000,
         QStringLiteral("[2]")},
        {"ManagersButtonPnl", "BrokersGrid", 2, QStringLiteral("Desk Manager"), "DeletebrokerBrokersMenuItem",
         cSMDelBroker + QStringLiteral("?"), 1085,
         QStringLiteral("[%1]").arg(TDemoDataSet::cOrdinaryManager)},
    };
    QStringList Asked;
    bool Confirm = false;
    Main->AdminReferencePages->Ask = [&](const QString& Text) {
        Asked << Text;
        return Confirm;
    };
    for (const TCase& C : Cases) {
        TStringGrid* G = ShowPage(C.Button, C.Grid, C.Rows);
        ASSERT_TRUE(G) << C.Item;
        const int Row = RowOf(G, cWCTQuoteName, C.Name);
        ASSERT_GT(Row, 0) << C.Item;
        Choose(G, Row);
        QAction* Item = Main->Controls->ActionByName(QLatin1String(C.Item));
        ASSERT_TRUE(Item) << C.Item;
        for (bool Answer : {false, true}) {
            Asked.clear();
            Confirm = Answer;
            Item->setEnabled(true);
            Item->trigger();
            EXPECT_EQ(Asked, QStringList{C.Question}) << C.Item;
            if (Answer) {
                EXPECT_TRUE(PumpUntil([&] { return !RequestLines(C.Code).isEmpty(); })) << C.Item;
                // The entry goes from the list when the server's list comes.
                EXPECT_TRUE(RebuildUntil([&] { return RowOf(G, cWCTQuoteName, C.Name) < 0; }))
                    << C.Item << " " << RequestLines(C.Code).join(QLatin1Char('\n')).toStdString();
            } else {
                PumpUntil([] { return false; }, std::chrono::milliseconds(300));
            }
        }
        const QStringList Lines = RequestLines(C.Code);
        ASSERT_EQ(Lines.size(), 1) << C.Item << ": one request, for the confirmation only";
        EXPECT_TRUE(Lines[0].startsWith(QString::number(C.Code) + QLatin1Char(' ') + C.Values))
            << Lines[0].toStdString();
    }
}

TEST_F(AdminReferencePagesTest, ASymbolGroupInUseIsNotDeleted) {
    ASSERT_TRUE(LoginToDemo());
    Main->AdminReferencePages->Ask = [](const QString&) { return true; };
    TStringGrid* G = ShowPage("SymbolGroupsButtonPnl", "SymbolGroupsGrd", 4);
    ASSERT_TRUE(G);
    Choose(G, RowOf(G, cWCTQuoteName, QStringLiteral("Forex")));
    Main->Controls->ActionByName(QStringLiteral("DeleteSymbolGroupMI"))->trigger();
    EXPECT_TRUE(Trace.contains(QStringLiteral("Notice: ") + cMFSymbolGroupIsUsed) ||
                Main->Trace.contains(QStringLiteral("Notice: ") + cMFSymbolGroupIsUsed));
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(RequestsOf(1036), 0);
    EXPECT_TRUE(Main->Controls->ActionByName(QStringLiteral("DeleteSymbolGroupMI"))->isEnabled());
}

TEST_F(AdminReferencePagesTest, ADoubleClickOpensTheEditorOfTheChosenEntry) {
    ASSERT_TRUE(LoginToDemo());
    struct TCase {
        const char* Button;
        const char* Grid;
        int Rows;
        QString Name;
        const char* Class;
        std::function<void(QWidget*)> Check;
    } Cases[] = {
        {"GroupsButtonPnl", "BrokerAllGroupGrid", 4, QStringLiteral("Real EUR"), "TNewGroupForm",
         [](QWidget* W) { EXPECT_EQ(static_cast<TNewGroupForm*>(W)->GroupID(), 3); }},
        {"ManagersButtonPnl", "BrokersGrid", 2, QStringLiteral("Desk Manager"), "TNewBrokerForm",
         [](QWidget* W) {
             EXPECT_EQ(static_cast<TNewBrokerForm*>(W)->BrokerID(), TDemoDataSet::cOrdinaryManager);
         }},
        {"HolidaysButtonPnl", "HolidaysGrd", 2, QStringLiteral("Spring Holiday"), "THolidayOperationsFrm",
         [](QWidget* W) { EXPECT_EQ(static_cast<THolidayOperationsFrm*>(W)->HolidayID(), 2); }},
        {"SymbolGroupsButtonPnl", "SymbolGroupsGrd", 4, QStringLiteral("Metals"), "TSymbolGroupOperationsFrm",
         [](QWidget* W) {
             EXPECT_EQ(static_cast<TSymbolGroupOperationsFrm*>(W)->NameEdit->text(),
                       QStringLiteral("Metals"));
         }},
    };
    for (const TCase& C : Cases) {
        TStringGrid* G = ShowPage(C.Button, C.Grid, C.Rows);
        ASSERT_TRUE(G) << C.Class;
        const int Row = RowOf(G, cWCTQuoteName, C.Name);
        ASSERT_GT(Row, 0);
        G->scrollTo(G->model()->index(Row - 1, 1));
        const QPoint At = G->CellRect(1, Row).center();
        EXPECT_TRUE(OnModal(
            C.Class, [&] { QTest::mouseDClick(G->viewport(), Qt::LeftButton, {}, At); }, C.Check,
            QString::fromLatin1(C.Class)))
            << C.Class;
    }
}

TEST_F(AdminReferencePagesTest, AGroupRowWhoseFirstCellIsNoNumberChoosesNoGroup) {
    ASSERT_TRUE(LoginToDemo());
    TStringGrid* G = ShowPage("GroupsButtonPnl", "BrokerAllGroupGrid", 4);
    ASSERT_TRUE(G);
    Main->AdminReferencePages->SelectGroupRow(RowOf(G, cWCTQuoteName, QStringLiteral("Real EUR")));
    EXPECT_EQ(Main->AdminReferencePages->FCurrentGroupID, 3);
    const int Row = RowOf(G, cWCTQuoteName, QStringLiteral("Demo USD"));
    G->SetCells(0, Row, QStringLiteral("x2"));
    Main->AdminReferencePages->SelectGroupRow(Row);
    EXPECT_EQ(Main->AdminReferencePages->FCurrentGroupID, 3);
}

TEST_F(AdminReferencePagesTest, ArchivedAccountsAreLoadedAndRestoredWithTheirArchivedGroupFirst) {
    ASSERT_TRUE(LoginToDemo());
    QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {}, Main->BookmarksTabSet->tabRect(6).center());
    QTest::mouseClick(Main->SubPageBars->SubPageButton(QStringLiteral("RestoreAccountsButtonPnl")),
                      Qt::LeftButton);
    EXPECT_EQ(RequestsOf(1146), 0) << "choosing the page loads nothing";
    TAdminReferencePages& Page = *Main->AdminReferencePages;
    EXPECT_FALSE(Page.RestoreAccountsBtn->isEnabled());
    ASSERT_TRUE(Main->AdminReferencePages->RestoreAccountsLoadBtn->isVisible());
    QTest::mouseClick(Main->AdminReferencePages->RestoreAccountsLoadBtn, Qt::LeftButton);
    TStringGrid* G = Page.RestoreAccountsGrid();
    ASSERT_TRUE(Rebuild(G, [&] { return G->RowCount() == 3 && !G->Cells(1, 1).isEmpty(); }));
    EXPECT_EQ(RequestsOf(1148), 1);
    EXPECT_EQ(RequestsOf(1146), 1);
    SaveShot(Main->AdministratorPanel, QStringLiteral("admin-archived-accounts"));

    // Petra's group was archived with her: it comes back first.
    const int Petra = RowOf(G, cWCTOperationNumberOperation, QStringLiteral("90001"));
    ASSERT_GT(Petra, 0);
    ClickCheckBox(G, Petra);
    EXPECT_TRUE(Page.RestoreAccountsBtn->isEnabled());
    EXPECT_EQ(Page.RestoreAccountsBtn->text(), cRestoreAccount);
    QTest::mouseClick(Page.RestoreAccountsBtn, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return RequestsOf(1145) == 1; }));
    QStringList Order;
    for (const QString& Line : PeerLog())
        if (Line.startsWith(QStringLiteral("1149 ")) || Line.startsWith(QStringLiteral("1145 ")))
            Order << Line.section(QLatin1String(" ->"), 0, 0);
    EXPECT_EQ(Order, (QStringList{QStringLiteral("1149 [1, 5]"), QStringLiteral("1145 [1, 90001]")}));
    EXPECT_TRUE(Main->Session().StateCheckBoxRestoreAccounts.isEmpty() ||
                !Main->Session().StateCheckBoxRestoreAccounts.value(90001));
    EXPECT_TRUE(
        RebuildUntil([&] { return RowOf(G, cWCTOperationNumberOperation, QStringLiteral("90001")) < 0; }));

    // Oskar's group is active: the popup restores his account alone, read from his row's number
    // wherever the manager moved that column.
    G->MoveColumn(GetColumnIndexByCaption(G, cWCTOperationNumberOperation), 3);
    ASSERT_EQ(GetColumnIndexByCaption(G, cWCTOperationNumberOperation), 3);
    const int Oskar = RowOf(G, cWCTOperationNumberOperation, QStringLiteral("90002"));
    ASSERT_GT(Oskar, 0);
    Page.RestoreAccountsRightClick(0);
    QAction* Item = Main->Controls->ActionByName(QStringLiteral("RestoreAccountsMenuItem"));
    EXPECT_FALSE(Item->isEnabled()) << "the header row has no account";
    Page.RestoreAccountsRightClick(Oskar);
    EXPECT_TRUE(Item->isEnabled());
    Item->trigger();
    ASSERT_TRUE(PumpUntil([&] { return RequestsOf(1145) == 2; }));
    EXPECT_EQ(RequestsOf(1149), 1);
    EXPECT_TRUE(RequestLines(1145).last().startsWith(QStringLiteral("1145 [1, 90002]")));
}

// A group made after the archive was loaded never takes the archived group's ID (5): Petra's group
// comes back under its own ID and the new group stays as it is. Signing out forgets the archive.
TEST_F(AdminReferencePagesTest, ANewGroupNeverTakesAnArchivedGroupsIDAndSignOutForgetsTheArchive) {
    ASSERT_TRUE(LoginToDemo());
    QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {}, Main->BookmarksTabSet->tabRect(6).center());
    QTest::mouseClick(Main->SubPageBars->SubPageButton(QStringLiteral("RestoreAccountsButtonPnl")),
                      Qt::LeftButton);
    TAdminReferencePages& Page = *Main->AdminReferencePages;
    QTest::mouseClick(Main->AdminReferencePages->RestoreAccountsLoadBtn, Qt::LeftButton);
    TStringGrid* G = Page.RestoreAccountsGrid();
    ASSERT_TRUE(Rebuild(G, [&] { return G->RowCount() == 3 && !G->Cells(1, 1).isEmpty(); }));

    Unit_QueryTypes::TGroupRecord Group;
    Group.Name = QStringLiteral("Fresh USD");
    Group.Description = QStringLiteral("made after the archive");
    Group.DepositCurrency = QStringLiteral("USD");
    Main->Session().Server()->Broker_CreateGroup(Group, Main->Session().AnswerHandler(), mptHigh, 1);
    ASSERT_TRUE(
        PumpUntil([&] { return Main->Session().Data->Groups()->GetByName(QStringLiteral("Fresh USD")); }));
    const int Fresh = Main->Session().Data->Groups()->GetByName(QStringLiteral("Fresh USD"))->ID;
    EXPECT_NE(Fresh, 5);
    Main->Session().AllLinkTraderGroup(true);

    const int GroupCol = GetColumnIndexByCaption(G, cMGroup);
    ASSERT_TRUE(RebuildUntil([&] {
        const int Row = RowOf(G, cWCTOperationNumberOperation, QStringLiteral("90001"));
        return Row > 0 && G->Cells(GroupCol, Row).startsWith(QStringLiteral("Old Promo"));
    })) << G->Cells(GroupCol, RowOf(G, cWCTOperationNumberOperation, QStringLiteral("90001"))).toStdString();
    ClickCheckBox(G, RowOf(G, cWCTOperationNumberOperation, QStringLiteral("90001")));
    QTest::mouseClick(Page.RestoreAccountsBtn, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return RequestsOf(1145) == 1; }));
    ASSERT_EQ(RequestLines(1149).size(), 1);
    EXPECT_TRUE(RequestLines(1149).first().startsWith(QStringLiteral("1149 [1, 5]")));
    ASSERT_TRUE(PumpUntil([&] {
        const Structure::TGroup* Old = Main->Session().Data->Groups()->GetByID(5);
        return Old && Old->Name == QStringLiteral("Old Promo");
    }));
    Peer->WithData([&](TDemoDataSet& D) {
        const TDemoGroup* Kept = D.FindGroup(Fresh);
        ASSERT_TRUE(Kept);
        EXPECT_EQ(Kept->Name, QStringLiteral("Fresh USD"));
        ASSERT_TRUE(D.FindAccount(90001));
        EXPECT_EQ(D.FindAccount(90001)->GroupID, 5);
    });

    // Oskar is still archived; after signing out nothing of the archive is shown or kept.
    ASSERT_GT(Main->Session().ArchivedTraders.Count(), 0);
    Main->ADisconnectExecute();
    Main->Session().CloseAuthorizationForm();
    EXPECT_EQ(Main->Session().ArchivedTraders.Count(), 0);
    EXPECT_EQ(Main->Session().ArchivedGroups.Count(), 0);
    EXPECT_TRUE(Main->Session().StateCheckBoxRestoreAccounts.isEmpty());
    EXPECT_LT(RowOf(G, cWCTOperationNumberOperation, QStringLiteral("90002")), 0);
}

} // namespace

namespace {

class AdminSymbolDeletionTest : public AdminReferencePagesTest {
protected:
    // A symbol some account trades (Held) and one no account holds a position or order in, with
    // option settings when WithOptions.
    QString Symbol(bool Held, bool WithOptions = false) {
        return Peer->WithData([&](TDemoDataSet& D) {
            QSet<QString> Used;
            for (const TDemoAccount& A : D.Accounts) {
                for (const TDemoPosition& P : A.Positions)
                    Used << P.Symbol;
                for (const TDemoOrder& O : A.Orders)
                    Used << O.Symbol;
            }
            QSet<QString> Optioned;
            for (const TDemoOptionSetting& S : D.OptionSettings)
                Optioned << S.Symbol;
            for (const TDemoSymbol& S : D.Symbols)
                if (Used.contains(S.Name) == Held && (Held || Optioned.contains(S.Name) == WithOptions))
                    return S.Name;
            return QString();
        });
    }
    // Makes the symbol current as a click on its row of the administrator's symbols grid does.
    void ChooseSymbol(TStringGrid* G, const QString& Name) {
        const int Row = RowOf(G, cWCTClientsPositionsSymbol, Name);
        ASSERT_GT(Row, 0) << Name.toStdString();
        Choose(G, Row);
        ASSERT_EQ(Main->Session().SelectedSymbol(), Name);
    }
};

TEST_F(AdminSymbolDeletionTest, AHeldSymbolIsRefusedAndAnOptionedOneIsNamedSo) {
    ASSERT_TRUE(LoginToDemo());
    const QString Held = Symbol(true), Optioned = Symbol(false, true), Free = Symbol(false, false);
    ASSERT_FALSE(Held.isEmpty());
    QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {}, Main->BookmarksTabSet->tabRect(6).center());
    QTest::mouseClick(Main->SubPageBars->SubPageButton(QStringLiteral("AdminSymbolsButtonPnl")),
                      Qt::LeftButton);
    TStringGrid* G = Main->Controls->GridByName(QStringLiteral("AdminSymbolsGrid"));
    ASSERT_TRUE(Rebuild(G, [&] { return G->RowCount() > 2; }));
    QStringList Asked;
    Main->AdminReferencePages->Ask = [&](const QString& Text) {
        Asked << Text;
        return false;
    };
    QAction* Delete = Main->Controls->ActionByName(QStringLiteral("ADeleteSymbol"));
    ASSERT_TRUE(Delete);

    ChooseSymbol(G, Held);
    // The refusal is a modal notice that hides itself on the window's clock: closed here.
    QTimer Closer;
    QObject::connect(&Closer, &QTimer::timeout, [] {
        if (QWidget* W = QApplication::activeModalWidget(); W && W->inherits("TSystemMessageForm"))
            W->close();
    });
    Closer.start(100);
    Delete->trigger();
    Closer.stop();
    EXPECT_TRUE(Asked.isEmpty()) << "a symbol in use is not even asked about";
    EXPECT_TRUE(Main->Trace.contains(QStringLiteral("Notice: ") + cSMImpossibleDeleteSymbol +
                                     QStringLiteral(" #") + Held));
    struct TCase {
        QString Name;
        QString Extra;
    } Cases[] = {{Optioned, QStringLiteral("\r") + cSMDeleteSymbol2}, {Free, QString()}};
    for (const TCase& C : Cases) {
        if (C.Name.isEmpty())
            continue;
        Asked.clear();
        ChooseSymbol(G, C.Name);
        Delete->trigger();
        const QString Expected = cSMDeleteSymbol + QLatin1Char(' ') + C.Name + QLatin1Char('?') +
                                 (Main->Session().UseOptions ? C.Extra : QString());
        EXPECT_EQ(Asked, QStringList{Expected});
    }
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(RequestsOf(1040), 0);

    // Confirmed: one request, and the symbol actions wait for its answer.
    if (!Free.isEmpty()) {
        Main->AdminReferencePages->Ask = [](const QString&) { return true; };
        ChooseSymbol(G, Free);
        Delete->trigger();
        EXPECT_FALSE(Delete->isEnabled());
        ASSERT_TRUE(PumpUntil([&] { return RequestsOf(1040) == 1 && Delete->isEnabled(); }));
        EXPECT_TRUE(RebuildUntil([&] { return RowOf(G, cWCTClientsPositionsSymbol, Free) < 0; }));
    }
}

// The count beside the symbols page's buttons follows its grid at every rebuild, not only when the
// page is chosen: a symbol deleted while the page is in view leaves the count with the row.
TEST_F(AdminSymbolDeletionTest, TheCountFollowsTheGridWhileThePageIsInView) {
    // A symbol no account trades and no option setting names, beside the peer's own.
    BeforePeerStart = [Base = BeforePeerStart](TDemoPeer& P) {
        Base(P);
        P.WithData([](TDemoDataSet& D) {
            TDemoSymbol Spare = D.Symbols.front();
            Spare.Name = QStringLiteral("SPAREUSD");
            Spare.Description = QStringLiteral("Traded by nobody");
            D.Symbols.push_back(Spare);
        });
    };
    ASSERT_TRUE(LoginToDemo());
    const QString Free = QStringLiteral("SPAREUSD");
    QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {}, Main->BookmarksTabSet->tabRect(6).center());
    QTest::mouseClick(Main->SubPageBars->SubPageButton(QStringLiteral("AdminSymbolsButtonPnl")),
                      Qt::LeftButton);
    TStringGrid* G = Main->Controls->GridByName(QStringLiteral("AdminSymbolsGrid"));
    ASSERT_TRUE(Rebuild(G, [&] { return G->RowCount() > 2; }));
    QLabel* Count = Main->AdminReferencePages->AdminSymbolsCountLbl;
    auto Total = [](int N) { return cMFTotal + QStringLiteral(": ") + QString::number(N); };
    const int Before = G->RowCount() - 1;
    EXPECT_EQ(Count->text(), Total(Before));
    EXPECT_TRUE(Count->isVisible());

    Main->AdminReferencePages->Ask = [](const QString&) { return true; };
    ChooseSymbol(G, Free);
    Main->Controls->ActionByName(QStringLiteral("ADeleteSymbol"))->trigger();
    ASSERT_TRUE(RebuildUntil([&] { return RowOf(G, cWCTClientsPositionsSymbol, Free) < 0; }));
    EXPECT_EQ(G->RowCount() - 1, Before - 1);
    EXPECT_EQ(Count->text(), Total(Before - 1));
    SavePicture(Main.get(), QStringLiteral("adminpages-symbols-count"));
}

TEST_F(AdminReferencePagesTest, SymbolsAreEditedFromTheGridOnlyWhileTheArchiveIsAvailable) {
    ASSERT_TRUE(LoginToDemo());
    TStringGrid* G = nullptr;
    QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {}, Main->BookmarksTabSet->tabRect(6).center());
    QTest::mouseClick(Main->SubPageBars->SubPageButton(QStringLiteral("AdminSymbolsButtonPnl")),
                      Qt::LeftButton);
    G = Main->Controls->GridByName(QStringLiteral("AdminSymbolsGrid"));
    ASSERT_TRUE(Rebuild(G, [&] { return G->RowCount() > 2; }));
    const QPoint At = G->CellRect(1, 1).center();
    Main->Session().Data->ServerMonitorInfo.QuoteArchiveState = QStringLiteral("False");
    QTest::mouseDClick(G->viewport(), Qt::LeftButton, {}, At);
    PumpUntil([] { return QApplication::activeModalWidget() != nullptr; }, std::chrono::milliseconds(500));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no editor while the archive reloads";
    Main->AdminReferencePages->AdminSymbolsPopupPopup();
    EXPECT_FALSE(Main->AdminReferencePages->EditSymbolAdminSymbolsMI->isEnabled());

    Main->Session().Data->ServerMonitorInfo.QuoteArchiveState = QStringLiteral("True");
    Main->AdminReferencePages->AdminSymbolsPopupPopup();
    EXPECT_TRUE(Main->AdminReferencePages->EditSymbolAdminSymbolsMI->isEnabled());
    EXPECT_TRUE(OnModal(
        "TAddSymbol", [&] { QTest::mouseDClick(G->viewport(), Qt::LeftButton, {}, At); }, [](QWidget*) {},
        QStringLiteral("edit-symbol")));
}

TEST_F(AdminReferencePagesTest, TheQuestionsReadRightToLeftInArabic) {
    ASSERT_TRUE(LoginToDemo());
    QStringList Asked;
    Main->AdminReferencePages->Ask = [&](const QString& Text) {
        Asked << Text;
        return false;
    };
    const QString Before = CurrLang;
    CurrLang = QStringLiteral("ar");
    struct TCase {
        const char* Button;
        const char* Grid;
        int Rows;
        QString Name;
        const char* Item;
        QString Question;
    } Cases[] = {
        {"HolidaysButtonPnl", "HolidaysGrd", 2, QStringLiteral("Spring Holiday"), "DeleteHolidayMI",
         QStringLiteral("?Spring Holiday# ") + cHGDeleteHoliday},
        {"OptionsSettingsButtonPnl", "OptionsSettingsGrd", 2, QStringLiteral("Classic XAUUSD"),
         "DeleteOptionSettingsMI", QStringLiteral("?Classic XAUUSD# ") + cOSGDeleteOptionSettings},
        {"ManagersButtonPnl", "BrokersGrid", 2, QStringLiteral("Desk Manager"), "DeletebrokerBrokersMenuItem",
         cSMDelBroker + QStringLiteral("?")},
    };
    for (const TCase& C : Cases) {
        TStringGrid* G = ShowPage(C.Button, C.Grid, C.Rows);
        ASSERT_TRUE(G) << C.Item;
        Choose(G, RowOf(G, cWCTQuoteName, C.Name));
        Asked.clear();
        Main->Controls->ActionByName(QLatin1String(C.Item))->trigger();
        EXPECT_EQ(Asked, QStringList{C.Question}) << C.Item;
    }
    CurrLang = Before;
}

} // namespace
