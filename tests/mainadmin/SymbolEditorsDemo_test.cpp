// The symbol, symbol group and holiday editors and the quote history import from the main window,
// logged in at the demo peer: a stock symbol with a lot of 10 added and changed keeps both; a
// group's hours changed; a holiday added and changed while the server replaces the holiday table;
// a folder of quote files imported, the reload sent once, after the last answer; a symbol of a group
// the list does not hold keeps its group and its redundant server through a change.

#include "WindowClicks.h"
#include "mainaccounts/MainAccounts_fixture.h"

#include "admin/AddSymbol.h"
#include "admin/HolidayOperations.h"
#include "admin/SymbolGroupOperations.h"
#include "admin/UpdateArchive.h"
#include "main/parts/MainControls.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/all_codes_Unit.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "model/Structure.h"
#include "model/nlHolidaysList.h"
#include "model/nlSymbolGroups.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <tuple>

namespace {

// Editor tests that drive real dialogs. A dialog is opened through OnModal and filled and clicked
// in the check callback, and for the editors ClosedByAnswer then waits for it to go away. The
// results are read after that, from the model or from the peer, again by pumping until they
// arrive.
class SymbolEditorsDemoTest : public MainAccountsTest {
protected:
    // Hides the base OnModal to put "admin-" before the picture name, so "symbol-add" is saved as
    // "admin-symbol-add".
    bool OnModal(const char* Class, const std::function<void()>& Open, const std::function<void(QWidget*)>& Check,
                 const QString& Picture) {
        return MainAccountsTest::OnModal(Class, Open, Check, QStringLiteral("admin-") + Picture);
    }
    // True once the dialog is hidden or destroyed, false if it is still visible after 30 seconds.
    // The QPointer turns null when the dialog is deleted, so a dialog that frees itself on closing
    // is not read through a dangling pointer.
    bool ClosedByAnswer(QWidget* W) {
        QPointer<QWidget> Guard = W;
        return PumpUntil([&] { return !Guard || !Guard->isVisible(); }, std::chrono::seconds(30));
    }
};

TEST_F(SymbolEditorsDemoTest, AStockSymbolWithALotOfTenIsAddedAndChangedKeepingBoth) {
    ASSERT_TRUE(LoginToDemo());
    // A failing ASSERT in the callback returns from that lambda only, not from the test. The flag
    // then stays false, and the ASSERT_TRUE after OnModal ends the test.
    bool Added = false;
    EXPECT_TRUE(OnModal(
        "TAddSymbol", [&] { Main->Controls->ActionByName(QStringLiteral("ANewSymbol"))->trigger(); },
        [&](QWidget* W) {
            auto* F = static_cast<TAddSymbol*>(W);
            ASSERT_TRUE(PumpUntil([&] { return !F->IsWaitingForServers(); })) << "the prototype servers";
            F->SymbolNameEdit->setText(QStringLiteral("ACME"));
            F->SymbolDescriptionEdit->setText(QStringLiteral("Acme shares"));
            F->SymbolPrecisionEdit->setText(QStringLiteral("2"));
            F->MarginEdit->setText(QStringLiteral("20"));
            F->ContractSizeEdit->setText(QStringLiteral("1"));
            F->CurrencyMarginEdit->setText(QStringLiteral("USD"));
            F->CurrencyProfitEdit->setText(QStringLiteral("USD"));
            for (QLineEdit* E : {F->MarkupBidEdit, F->MarkupAskEdit, F->SwapShortEdit, F->SwapLongEdit,
                                 F->CommissionEdit, F->GapLevelEdit, F->StopLevelEdit, F->DelayEdit})
                E->setText(QStringLiteral("0"));
            // Both lists are set by the stored value and not by position, so the order of the
            // items may change. A value the list lacks gives index -1, which clears the choice.
            F->SymbolTypeCalcEdit->setCurrentIndex(F->SymbolTypeCalcEdit->findData(int(ctStock)));
            F->MinLotCbb->setCurrentIndex(F->MinLotCbb->findData(int(ps10)));
            ASSERT_TRUE(F->CreateSymbolBtn->isEnabled());
            QTest::mouseClick(F->CreateSymbolBtn, Qt::LeftButton);
            Added = ClosedByAnswer(W);
        },
        QStringLiteral("symbol-add")));
    ASSERT_TRUE(Added) << PeerLog().filter(QStringLiteral("1041")).join('\n').toStdString();
    // A lambda and not a pointer kept in a variable: the symbol is looked up in the model again on
    // each use, so the checks after the change do not rest on an object from before it.
    auto Symbol = [&] { return Main->Session().Data->Symbols()->GetSymbolByName(QStringLiteral("ACME")); };
    // The dialog closing does not by itself show that the model holds the new symbol, hence a wait
    // of its own before the first dereference.
    ASSERT_TRUE(PumpUntil([&] { return Symbol() != nullptr; }));
    EXPECT_EQ(Symbol()->CalculationTypeID, ctStock);
    EXPECT_EQ(Symbol()->MinimumLot, ps10);
    bool Changed = false;
    EXPECT_TRUE(OnModal(
        "TAddSymbol", [&] { ShowAddSymbol(Main.get(), Main->Session(), QStringLiteral("ACME")); },
        [&](QWidget* W) {
            auto* F = static_cast<TAddSymbol*>(W);
            ASSERT_TRUE(PumpUntil([&] { return !F->IsWaitingForServers(); }));
            // The reopened editor has to show the lot of 10 before anything is edited; otherwise
            // the change could send back another lot.
            EXPECT_EQ(F->MinLotCbb->currentData().toInt(), int(ps10));
            F->SymbolDescriptionEdit->setText(QStringLiteral("Acme Corporation"));
            QTest::mouseClick(F->CreateSymbolBtn, Qt::LeftButton);
            Changed = ClosedByAnswer(W);
        },
        QStringLiteral("symbol-change")));
    ASSERT_TRUE(Changed);
    // The symbol had ctStock and ps10 before the change too. Without waiting for the new
    // description, the two checks below could pass on the old state and prove nothing.
    ASSERT_TRUE(PumpUntil([&] { return Symbol() && Symbol()->Description == QLatin1String("Acme Corporation"); }));
    EXPECT_EQ(Symbol()->CalculationTypeID, ctStock);
    EXPECT_EQ(Symbol()->MinimumLot, ps10);
}

TEST_F(SymbolEditorsDemoTest, AChangeKeepsTheGroupAndTheRedundantServerItRead) {
    // A symbol of a group the list does not hold; the prototype-server list is not loaded at login.
    QString Name;
    // Assigned before LoginToDemo, so that the data the console reads at login already has the
    // symbol in group 77. Name is filled by this callback and is empty until it has run.
    BeforePeerStart = [&](TDemoPeer& P) {
        P.WithData([&](TDemoDataSet& D) {
            TDemoSymbol& S = D.Symbols.front();
            S.SymbolGroupID = 77;
            S.PrototypeServerID = D.PrototypeServers.front().ID;
            Name = S.Name;
        });
    };
    ASSERT_TRUE(LoginToDemo());
    // The server has the group: it came after the console's list did.
    Peer->WithData([](TDemoDataSet& D) { D.SymbolGroups.push_back({77, QStringLiteral("Late"), {}, {}, {}}); });
    // A precondition: with the servers already in the model, the request counted in the editor
    // below would not be needed.
    ASSERT_TRUE(Main->Session().Data->PrototypeServers.empty());
    // Copies the three values out while inside WithData, so no pointer into the peer's data
    // outlives the callback. The order is description, group, server, which the std::get indexes
    // below rely on.
    const auto AtPeer = [&] {
        return Peer->WithData([&](TDemoDataSet& D) {
            const TDemoSymbol* S = D.FindSymbol(Name);
            return std::tuple{S->Description, S->SymbolGroupID, S->PrototypeServerID};
        });
    };
    const int Server = std::get<2>(AtPeer());
    bool Changed = false;
    EXPECT_TRUE(OnModal(
        "TAddSymbol", [&] { ShowAddSymbol(Main.get(), Main->Session(), Name); },
        [&](QWidget* W) {
            auto* F = static_cast<TAddSymbol*>(W);
            // With no group of that ID in the list, the editor shows the bare number as the text,
            // which keeps the ID from being replaced by some listed group.
            EXPECT_EQ(F->SymbolGroupNameLst->currentText(), QStringLiteral("77"));
            ASSERT_TRUE(PumpUntil([&] { return !F->IsWaitingForServers(); }));
            EXPECT_GE(RequestsOf(2093), 1) << "the list is loaded for the editor";
            EXPECT_EQ(F->EtalonServerEnableEdit->currentData().toInt(), Server);
            // Checked after the server list has arrived: filling the list must not count as an
            // edit. The button comes alive only with the new description two lines below.
            EXPECT_FALSE(F->CreateSymbolBtn->isEnabled()) << "nothing changed";
            F->SymbolDescriptionEdit->setText(QStringLiteral("Only the description"));
            ASSERT_TRUE(F->CreateSymbolBtn->isEnabled());
            QTest::mouseClick(F->CreateSymbolBtn, Qt::LeftButton);
            Changed = ClosedByAnswer(W);
        },
        QStringLiteral("symbol-change-unlisted-group")));
    ASSERT_TRUE(Changed);
    // Read at the peer and not in the console's model, as the point is what the change request
    // carried. Once the description is there, the group and the server of the same request can be
    // compared.
    ASSERT_TRUE(PumpUntil([&] { return std::get<0>(AtPeer()) == QLatin1String("Only the description"); }));
    EXPECT_EQ(std::get<1>(AtPeer()), 77);
    EXPECT_EQ(std::get<2>(AtPeer()), Server);
}

TEST_F(SymbolEditorsDemoTest, AGroupsHoursAreChanged) {
    ASSERT_TRUE(LoginToDemo());
    const auto Groups = nlSymbolGroups::SymbolGroups();
    ASSERT_TRUE(Groups && Groups->Count() > 0);
    // The ID is kept and not the group object; the check after saving fetches the list again and
    // finds the group by this number.
    const int ID = Groups->GetItem(0)->ID;
    bool Saved = false;
    EXPECT_TRUE(OnModal(
        "TSymbolGroupOperationsFrm", [&] { ShowSymbolGroupOperations(Main.get(), Main->Session(), ID); },
        [&](QWidget* W) {
            auto* F = static_cast<TSymbolGroupOperationsFrm*>(W);
            // Column 1 takes the start and column 2 the end. Row 1 of the grid is the entry read
            // back below as TradeMode[2], so the two indexes differ by one.
            F->TradeModeGrd->item(1, 1)->setText(QStringLiteral("07:15"));
            F->TradeModeGrd->item(1, 2)->setText(QStringLiteral("19:45"));
            QTest::mouseClick(F->OperationBtn, Qt::LeftButton);
            Saved = ClosedByAnswer(W);
        },
        QStringLiteral("symbol-group-hours")));
    ASSERT_TRUE(Saved);
    ASSERT_TRUE(PumpUntil([&] {
        const auto Now = nlSymbolGroups::SymbolGroups();
        const auto G = Now ? Now->GetSymbolGroup(std::int32_t(ID)) : nullptr;
        // StartTime is a fraction of a day, so times 1440 it is in minutes: 07:15 is 435 minutes,
        // stored as about 0.30208. The tolerance of 0.01 minute absorbs floating-point rounding.
        return G && std::abs(G->TradeMode[2].StartTime * 1440 - (7 * 60 + 15)) < 0.01;
    }));
}

TEST_F(SymbolEditorsDemoTest, AHolidayIsAddedAndChangedWhileTheTableIsReplaced) {
    ASSERT_TRUE(LoginToDemo());
    // Fetches the current table on each call, so it keeps working after the table is replaced.
    // Gives -1 when there is no table or no holiday of that name, which is why the waits below
    // test for an ID of 0 or more.
    auto Find = [](const QString& Name) {
        const auto Table = nlHolidaysList::HolidaysDictionary();
        if (Table)
            for (const auto& H : Table->Values())
                if (H->Name() == Name)
                    return H->ID();
        return -1;
    };
    bool Added = false;
    // The ID -1 opens the editor for a new holiday; the second dialog below passes the ID found.
    EXPECT_TRUE(OnModal(
        "THolidayOperationsFrm", [&] { ShowHolidayOperations(Main.get(), Main->Session(), -1); },
        [&](QWidget* W) {
            auto* F = static_cast<THolidayOperationsFrm*>(W);
            F->NameEdit->setText(QStringLiteral("Founders day"));
            F->EndDateDtp->setDate(F->StartDateDtp->date().addDays(1));
            F->GroupsCtv->topLevelItem(0)->setCheckState(0, Qt::Checked);
            QTest::mouseClick(F->OperationBtn, Qt::LeftButton);
            Added = ClosedByAnswer(W);
        },
        QStringLiteral("holiday-add")));
    ASSERT_TRUE(Added);
    // The holiday, then the groups that hold it.
    ASSERT_TRUE(PumpUntil([&] { return Find(QStringLiteral("Founders day")) >= 0; }));
    const int ID = Find(QStringLiteral("Founders day"));
    // The change dialog is expected to open with one group ticked, so the link from group to
    // holiday must have arrived first; the holiday being in the table is not enough.
    ASSERT_TRUE(PumpUntil([&] {
        const auto Groups = nlSymbolGroups::SymbolGroups();
        if (Groups)
            for (const auto& G : Groups->Items())
                for (const auto& H : G->Holidays)
                    if (H && H->ID() == ID)
                        return true;
        return false;
    }));
    bool Changed = false;
    EXPECT_TRUE(OnModal(
        "THolidayOperationsFrm", [&] { ShowHolidayOperations(Main.get(), Main->Session(), ID); },
        [&](QWidget* W) {
            auto* F = static_cast<THolidayOperationsFrm*>(W);
            // One group, the one ticked when the holiday was added.
            EXPECT_EQ(F->CheckedGroups().size(), 1);
            // The table is replaced, as a holidays message does: every holiday a new object, the
            // old ones freed.
            auto Table = std::make_shared<THolidaysDictionary>();
            for (const auto& H : nlHolidaysList::HolidaysDictionary()->Values()) {
                auto Copy = std::make_shared<THoliday>();
                Copy->SetID(H->ID());
                Copy->SetName(H->Name());
                Copy->SetStartDate(H->StartDate());
                Copy->SetEndDate(H->EndDate());
                Table->Add(Copy);
            }
            // Done while the dialog is open and before it is edited: a dialog that held on to the
            // old holiday object, and not to its ID, would fail from here on.
            nlHolidaysList::SetHolidaysDictionary(Table);
            F->NameEdit->clear();
            // Typed by key because setText does not emit QLineEdit's textEdited signal, while key
            // presses do, as a user's typing would.
            QTest::keyClicks(F->NameEdit, QStringLiteral("Founders week"));
            EXPECT_TRUE(F->OperationBtn->isEnabled());
            QTest::mouseClick(F->OperationBtn, Qt::LeftButton);
            Changed = ClosedByAnswer(W);
        },
        QStringLiteral("holiday-change")));
    ASSERT_TRUE(Changed);
    // The new name has to come under the old ID, which shows the holiday was changed and not added
    // a second time.
    EXPECT_TRUE(PumpUntil([&] { return Find(QStringLiteral("Founders week")) == ID; }));
}

TEST_F(SymbolEditorsDemoTest, AFolderOfQuoteFilesIsImportedAndReloadedOnceAfterTheLastAnswer) {
    ASSERT_TRUE(LoginToDemo());
    QTemporaryDir Dir;
    // The file is closed, and so flushed, when F leaves the lambda; the import therefore finds
    // complete files.
    auto Write = [&](const QString& Name, const QByteArray& Text) {
        QFile F(Dir.filePath(Name));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Text);
    };
    // The digits after the symbol are the period in minutes: 60, 1 and 15 go with the H1, M1 and
    // M15 boxes below. One extension is in capitals, to show that its case does not matter.
    Write(QStringLiteral("EURUSD60.csv"), "2024.03.06,10:00,1.08000,1.08100,1.07900,1.08050,120\n"
                                          "2024.03.06,11:00,1.08050,1.08200,1.08000,1.08150,80\n");
    Write(QStringLiteral("EURUSD1.CSV"), "2024.03.06,10:01,1.08000,1.08100,1.07900,1.08050,12\n");
    // A file with no readable bar: it must be reported in the log and send nothing, so three files
    // give two 1114 requests.
    Write(QStringLiteral("EURUSD15.csv"), "not a bar\n");
    bool Done = false;
    EXPECT_TRUE(OnModal(
        "TUpdateArchiveFrm",
        [&] { ShowArchiveWindow(); },
        [&](QWidget* W) {
            auto* F = static_cast<TUpdateArchiveFrm*>(W);
            ImportFromFolder(F, Dir.path());
            F->TimeDifferenceChb->click();
            F->TimeDifferenceSEdt->setValue(1);
            F->UpdateD1ByH1Chb->click();
            // A click toggles, so this counts on both boxes starting unticked. H1 is not clicked
            // here, yet is expected to be ticked below.
            for (int Item : {TUpdateArchiveFrm::piM1, TUpdateArchiveFrm::piM15})
                F->PeriodsOcg[Item]->click();
            // The search is recursive because symbols may sit below other items of the tree. The
            // size check guards Found[0].
            const QList<QTreeWidgetItem*> Found = F->SymbolsCtv->findItems(QStringLiteral("EURUSD"), Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(Found.size(), 1);
            Found[0]->setCheckState(0, Qt::Checked);
            EXPECT_TRUE(F->D1FromH1());
            EXPECT_TRUE(F->PeriodsOcg[TUpdateArchiveFrm::piH1]->isChecked());
            QTest::mouseClick(F->UpdateBtn, Qt::LeftButton);
            Done = PumpUntil([&] { return F->UpdateBtn->isEnabled() && !F->IsFileImportRunning(); },
                             std::chrono::seconds(30));
            SavePicture(F, QStringLiteral("admin-update-archive-done"));
            const QString Log = F->LogMessageMmo->toPlainText();
            // Two files imported and one reload finished, with the third file leaving only its
            // format message.
            EXPECT_EQ(Log.count(cUAFArchiveHasBeenImported), 2) << Log.toStdString();
            EXPECT_EQ(Log.count(cUAFUpdated), 1) << Log.toStdString();
            EXPECT_TRUE(Log.contains(cQDInvalidDataFormat)) << Log.toStdString();
        },
        QStringLiteral("update-archive")));
    ASSERT_TRUE(Done);
    // Waiting for the reload first makes the count of 1114 final, as the reload is sent after the
    // files' answers.
    EXPECT_TRUE(PumpUntil([&] { return RequestsOf(1113) == 1; }));
    EXPECT_EQ(RequestsOf(1114), 2);
    // The reload follows the files.
    const QStringList Log = PeerLog();
    // The expression has to match a whole log entry, so the entry must begin with the code. A code
    // that is absent gives -1, and a missing reload would fail the comparison.
    EXPECT_GT(Log.lastIndexOf(QRegularExpression(QStringLiteral("1113 .*"))),
              Log.lastIndexOf(QRegularExpression(QStringLiteral("1114 .*"))));
    EXPECT_FALSE(Main->IsReloadArchiveFromFile);
}

} // namespace

// The archive window's dates typed key by key through the window: a date that does not exist is
// refused on its field, which keeps its date; the field typed right again loses its frame and reason.
TEST_F(SymbolEditorsDemoTest, TheArchivesDatesTypedRightAgainLoseTheirRefusal) {
    ASSERT_TRUE(LoginToDemo());
    EXPECT_TRUE(OnModal(
        "TUpdateArchiveFrm",
        [&] { ShowArchiveWindow(); },
        [&](QWidget* W) {
            auto* F = static_cast<TUpdateArchiveFrm*>(W);
            const QDateTime Kept(QDate(2024, 3, 7), QTime(0, 0));
            F->EndDateDtp->setDateTime(Kept);
            // Clicks near the field's left edge, in window coordinates, so that Qt itself routes
            // the event to the field. Ctrl+A makes the typed text replace the old date, and Tab
            // leaves the field, which ends the editing.
            auto Type = [F](const QString& Text) {
                QWidget* Field = F->EndDateDtp;
                QTest::mouseClick(F->windowHandle(), Qt::LeftButton, {},
                                  Field->mapTo(F, QPoint(12, Field->height() / 2)));
                KeyThroughWindow(Field, Qt::Key_A, Qt::ControlModifier);
                TypeThroughWindow(Field, Text);
                KeyThroughWindow(Field, Qt::Key_Tab);
                QApplication::processEvents();
            };
            struct TStep {
                const char* Typed;
                QDateTime After;
                bool Refused;
            };
            // The order matters, as a refused date leaves the one from the step before. 30
            // February keeps 7 March; 29 February exists in 2024 and is taken; month 13 then keeps
            // 29 February 12:30 and not the first date. Each accepted date follows a refused one,
            // so it also shows the refusal being cleared.
            const TStep Steps[] = {
                {"2024.02.30 00:00", Kept, true},
                {"2024.02.29 12:30", QDateTime(QDate(2024, 2, 29), QTime(12, 30)), false},
                {"2024.13.01 00:00", QDateTime(QDate(2024, 2, 29), QTime(12, 30)), true},
                {"2024.03.07 00:00", Kept, false},
            };
            for (const TStep& S : Steps) {
                SCOPED_TRACE(S.Typed);
                Type(QLatin1String(S.Typed));
                EXPECT_EQ(F->EndDateDtp->dateTime(), S.After);
                // A property never set reads as false, so the check also holds for a field that
                // has not been marked at all.
                EXPECT_EQ(F->EndDateDtp->property("HasError").toBool(), S.Refused);
                EXPECT_EQ(F->EndDateDtp->toolTip().isEmpty(), !S.Refused)
                    << F->EndDateDtp->toolTip().toStdString();
                EXPECT_EQ(F->EndDateDtp->styleSheet().contains(QLatin1String("border")), S.Refused);
            }
            F->close();
        },
        QStringLiteral("update-archive-typed")));
}
