// The administrator's reference pages built alone over the pages' context, with no main window
// behind them: the archived accounts are loaded, ticked and restored through the context's link,
// and what the page asks of the shell (the held refresh queue, the search box's focus) and the
// filter record it is handed (which the profile saves) follow the manager's clicks.

#include "main/Main_fixture.h"
#include "main/PageAlone_fixture.h"
#include "messages/Messages_fixture.h"

#include "ClientLayer/Captions.h"
#include "main/pages/AdminReferencePages.h"
#include "main/pages/PageContext.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Structure;

namespace {

struct TShell : TPageAloneShell {
    TShell() { AllInView = true; }
};
using TWindow = TPageAloneWindow;

class AdminReferencePagesAloneTest : public MainWindowTest {
protected:
    AdminReferencePagesAloneTest()
        : Window(Session), Context(Session, Window, Shell), Page(Context, Filter, Hooks()) {
        // The holders the shell hands over: the tool strip across the top, a page under it.
        auto* Column = new QVBoxLayout(&Window.Widget);
        auto* Strip = new QWidget(&Window.Widget);
        new QHBoxLayout(Strip);
        Column->addWidget(Strip);
        TAdminReferencePages::THolders Holders;
        Holders.ToolStrip = Strip;
        for (QWidget** Holder :
             {&Holders.AdminSymbols, &Holders.SymbolGroups, &Holders.Holidays, &Holders.Groups,
              &Holders.Managers, &Holders.OptionsSettings, &Holders.RestoreAccounts}) {
            *Holder = new QWidget(&Window.Widget);
            new QVBoxLayout(*Holder);
            Column->addWidget(*Holder, 1);
            (*Holder)->setVisible(Holder == &Holders.RestoreAccounts);
        }
        Page.CreateControls(Holders);
        Page.Create({&EditSymbol, &ChangeSymbol, &DeleteSymbol, &EditGroup, &EditBroker, &ModifyHoliday,
                     &ModifySymbolGroup, &ModifyOptionSettings});
        for (QWidget* W : Page.ToolButtons(sRestoreAccounts))
            W->show();
        // The head the shell's grid heads give the archived accounts grid, as far as the page reads it.
        TStringGrid* Grid = Page.RestoreAccountsGrid();
        const QString Heads[] = {QString(),
                                 cWCTOperationNumberOperation,
                                 cWCTAccountListFormFIO,
                                 cWCTAccountListFormEmail,
                                 cDateOfDeletion,
                                 cMGroup,
                                 cWCTAccountListFormCurrencyOfDeposit};
        Grid->SetColCount(7);
        for (int C = 0; C < 7; ++C)
            Grid->SetCells(C, 0, Heads[C]);
        Window.Widget.resize(1000, 500);
        Window.Widget.show();
    }

    TAdminReferencePages::THooks Hooks() {
        TAdminReferencePages::THooks H;
        H.HoldRefresh = [this](bool Hold) { Held << Hold; };
        H.FocusActiveSearchEdit = [this] { ++Focused; };
        return H;
    }

    // What the decoders leave of the server's archive: Petra in a group archived with her, Oskar in
    // a group that is still active.
    void Archive() {
        TGroup* Old = Session.ArchivedGroups.Add(new TGroup(5));
        Old->Name = QStringLiteral("Old Promo");
        Old->DepositCurrency = QStringLiteral("USD");
        TGroup* Live = Session.OwnData.Groups()->Add(new TGroup(1));
        Live->Name = QStringLiteral("Real USD");
        Live->DepositCurrency = QStringLiteral("USD");
        const struct {
            int ID;
            TGroup* Group;
            const char *Name, *Surname;
        } Accounts[] = {{90001, Old, "Petra", "Lind"}, {90002, Live, "Oskar", "Berg"}};
        for (const auto& A : Accounts) {
            TTrader* T = Session.ArchivedTraders.AddTrader(A.ID);
            T->GroupID = A.Group->ID;
            T->Group = A.Group;
            T->Name = QLatin1String(A.Name);
            T->Surname = QLatin1String(A.Surname);
            T->Email = T->Name.toLower() + QStringLiteral("@example.com");
            T->DelDate = 45700;
            Session.StateCheckBoxRestoreAccounts[A.ID] = false;
        }
    }

    int RowOf(int AccountID) const {
        TStringGrid* G = Page.RestoreAccountsGrid();
        for (int R = 1; R < G->RowCount(); ++R)
            if (G->Cells(1, R) == QString::number(AccountID))
                return R;
        return -1;
    }

    // The requests sent, as "code value value ...".
    QStringList Sent() const {
        QStringList Lines;
        for (const auto& M : Session.Requests.Pushed) {
            std::unique_ptr<TBaseMessage> Copy = M->Request()->CopyMessage();
            Copy->AddParametersInList();
            QStringList Line{QString::number(M->Request()->MessageCode)};
            for (const TParameter& P : Copy->ListParameters)
                Line << P.Value.toString();
            Lines << Line.join(QLatin1Char(' '));
        }
        return Lines;
    }

    void ClickCheckBox(int Row) {
        TStringGrid* G = Page.RestoreAccountsGrid();
        QTest::mouseClick(G->viewport(), Qt::LeftButton, {}, G->CellRect(0, Row).center());
    }

    TRecordingMainForm Session;
    TWindow Window;
    TShell Shell;
    TPageContext Context;
    TFilterRestoreAccounts Filter{QString(), true, true, true, true};
    QList<bool> Held;
    int Focused = 0;
    QAction EditSymbol, ChangeSymbol, DeleteSymbol, EditGroup, EditBroker, ModifyHoliday, ModifySymbolGroup,
        ModifyOptionSettings;
    TAdminReferencePages Page;
};

} // namespace

TEST_F(AdminReferencePagesAloneTest, ArchivedAccountsAreLoadedTickedAndRestoredThroughTheContext) {
    Session.OnlineServerStatus = true;
    QTest::mouseClick(Page.RestoreAccountsLoadBtn, Qt::LeftButton);
    EXPECT_EQ(Session.Requests.Codes(), (QList<int>{1148, 1146}));
    EXPECT_FALSE(Page.RestoreAccountsLoadBtn->isEnabled()) << "one load at a time";
    EXPECT_TRUE(Session.IsNeedRefreshGridRestoreAccounts);

    Archive();
    ASSERT_TRUE(Page.RefreshGrid(sRestoreAccounts));
    TStringGrid* G = Page.RestoreAccountsGrid();
    ASSERT_EQ(G->RowCount(), 3);
    const int Petra = RowOf(90001), Oskar = RowOf(90002);
    ASSERT_GT(Petra, 0);
    ASSERT_GT(Oskar, 0);
    SavePicture(&Window.Widget, QStringLiteral("admin-reference-pages-alone"));

    // Offline a tick is taken back, with a notice; online it stays and the button takes it.
    const struct {
        bool Online;
        bool Ticked;
    } Cases[] = {{false, false}, {true, true}};
    for (const auto& C : Cases) {
        Session.OnlineServerStatus = C.Online;
        Session.Calls.clear();
        ClickCheckBox(Petra);
        EXPECT_EQ(G->GetCheckBoxState(0, Petra), C.Ticked) << C.Online;
        EXPECT_EQ(Session.StateCheckBoxRestoreAccounts.value(90001), C.Ticked) << C.Online;
        EXPECT_EQ(Page.RestoreAccountsBtn->isEnabled(), C.Ticked) << C.Online;
        EXPECT_EQ(!Session.CallsOf(QStringLiteral("Notice")).isEmpty(), !C.Online) << C.Online;
    }
    EXPECT_EQ(Page.RestoreAccountsBtn->text(), cRestoreAccount);

    // Petra's archived group goes first; the ticks go with the request.
    QTest::mouseClick(Page.RestoreAccountsBtn, Qt::LeftButton);
    EXPECT_EQ(Session.Requests.Codes(), (QList<int>{1148, 1146, 1149, 1145}));
    EXPECT_EQ(Sent().mid(2), (QStringList{QStringLiteral("1149 1 5"), QStringLiteral("1145 1 90001")}));
    EXPECT_FALSE(Session.StateCheckBoxRestoreAccounts.value(90001, false));

    // Oskar's group is active: the popup item restores his account alone.
    Page.RestoreAccountsRightClick(Oskar);
    ASSERT_TRUE(Page.RestoreAccountsMenuItem->isEnabled());
    Page.RestoreAccountsMenuItem->trigger();
    EXPECT_EQ(Session.Requests.Codes(), (QList<int>{1148, 1146, 1149, 1145, 1145}));
    EXPECT_EQ(Sent().last(), QStringLiteral("1145 1 90002"));

    // A live group holds the ID of Petra's archived group: restoring it would replace that group,
    // so neither it nor she goes, and the manager is told why.
    TGroup* Taken = Session.OwnData.Groups()->Add(new TGroup(5));
    Taken->Name = QStringLiteral("New Promo");
    Session.Calls.clear();
    Session.StateCheckBoxRestoreAccounts[90001] = true;
    Page.RestoreAccountsActExecute();
    EXPECT_EQ(Session.Requests.Codes(), (QList<int>{1148, 1146, 1149, 1145, 1145}));
    const QString Told = Session.CallsOf(QStringLiteral("Notice")).join(QLatin1Char('\n'));
    EXPECT_TRUE(Told.contains(QStringLiteral("90001: the ID 5 of its group \"Old Promo\" is held by the live group \"New Promo\"")))
        << Told.toStdString();
}

TEST_F(AdminReferencePagesAloneTest, TheSearchFieldsAndTheGroupListActOnWhatTheShellHanded) {
    // The fields button shows the handed record's fields ticked; each item switches its field of
    // that record (the profile saves that one) and gives the search box back its focus.
    QTest::mouseClick(Page.RestoreAccountsFilterFieldsBtn, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return Page.RestoreAccountsSearchFilterPopup->isVisible(); }));
    EXPECT_TRUE(Page.RestoreAccountsSearchEmail->isChecked());
    const struct {
        QAction* Item;
        TFilterRestoreAccounts After; // number, full name, email, currency
    } Cases[] = {
        {Page.RestoreAccountsSearchEmail, {QString(), true, true, false, true}},
        {Page.RestoreAccountsSearchNumber, {QString(), false, true, false, true}},
        {Page.RestoreAccountsSearchSelectAll, {QString(), true, true, true, true}},
        {Page.RestoreAccountsSearchSelectNone, {QString(), false, false, false, false}},
    };
    int Focus = 0;
    for (const auto& C : Cases) {
        C.Item->trigger();
        EXPECT_EQ(Filter, C.After) << C.Item->objectName().toStdString();
        EXPECT_EQ(Focused, ++Focus) << C.Item->objectName().toStdString();
    }
    Page.RestoreAccountsSearchFilterPopup->close();

    // With no field chosen, a search shows the fields instead of searching.
    Session.Calls.clear();
    Page.RestoreAccountsSearchBtnClick();
    EXPECT_TRUE(Session.CallsOf(QStringLiteral("RefreshOrAddQueueGrid")).isEmpty());
    EXPECT_TRUE(PumpUntil([&] { return Page.RestoreAccountsSearchFilterPopup->isVisible(); }));
    EXPECT_FALSE(Page.RestoreAccountsSearchEmail->isChecked());
    Page.RestoreAccountsSearchEmail->trigger();
    Page.RestoreAccountsSearchFilterPopup->close();
    Page.RestoreAccountsSearchBtnClick();
    EXPECT_EQ(Session.CallsOf(QStringLiteral("RefreshOrAddQueueGrid")),
              QStringList{QStringLiteral("RefreshOrAddQueueGrid sRestoreAccounts")});

    // The group list holds the refresh queue while it is open and lets it go when it closes; the
    // group chosen, an archived one too, goes into the handed record and into the next load.
    Archive();
    Page.RestoreAccountsFilterGroup->showPopup();
    EXPECT_EQ(Held, QList<bool>{true});
    const QString OldPromo = Session.ArchivedGroups.GetByID(5)->GetCharactersDescription();
    const int Index = Page.RestoreAccountsFilterGroup->findText(OldPromo);
    ASSERT_GT(Index, 0) << OldPromo.toStdString();
    Page.RestoreAccountsFilterGroup->hidePopup();
    EXPECT_EQ(Held, (QList<bool>{true, false}));
    Page.RestoreAccountsFilterGroup->setCurrentIndex(Index);
    Q_EMIT Page.RestoreAccountsFilterGroup->activated(Index);
    EXPECT_EQ(Filter.GroupName, QStringLiteral("Old Promo"));
    QTest::mouseClick(Page.RestoreAccountsLoadBtn, Qt::LeftButton);
    EXPECT_TRUE(Sent().last().startsWith(QStringLiteral("1146 Old Promo")))
        << Sent().join('\n').toStdString();
}
