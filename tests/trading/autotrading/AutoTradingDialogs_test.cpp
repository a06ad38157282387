// The copy-trading account list and its entry editor, offscreen: what OK accepts and refuses, and
// what the list ends with.

#include "ClientLayer/Captions.h"
#include "TestPaths.h"
#include "ClientLayer/ui/GridServices.h"
#include "platform/grid/StringGrid.h"
#include "trading/copytrading/forms/AccountsWithAutoTradingListForm.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Returns void because ASSERT_TRUE needs it; a failed save ends this helper only, and the calling
// test runs on with the failure recorded.
void SavePng(QWidget* Widget, const QString& Name) {
    const QString Folder = TestPaths::Artifacts() + QStringLiteral("/trading");
    // save() does not create directories, so the folder has to exist first.
    QDir().mkpath(Folder);
    ASSERT_TRUE(Widget->grab().save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png")));
}

// Each test calls this before it builds a widget, since widgets need a QApplication and a process
// may hold just one. Later calls return the existing object.
QApplication& App() {
    if (!QApplication::instance()) {
        // QApplication keeps references to the argument count and array for its whole life, so
        // they are static rather than locals of this call.
        static int Argc = 1;
        static char Name[] = "test_trading_autotrading";
        static char* Argv[] = {Name, nullptr};
        new QApplication(Argc, Argv);
        InstallColumnCatalogue(); // the grid's heads, as the program installs them at start
    }
    return *qApp;
}

// The order matters: the editor cases take entry 1001 by index 0 and entry 1002 by index 1, with
// coefficients 2 and 1 as the unchanged values.
const TAccountsAutoTradingSettings cList = {{1001, QStringLiteral("/data/a.txt"), 2},
                                            {1002, QStringLiteral("/data/b.txt"), 1}};

// The editor as the manager fills it: typed ID, chosen file, spun coefficient.
void Fill(TNewAccountWithAutoTradingForm& E, const QString& ID, const QString& Path, int Coefficient) {
    // An edited entry already shows its ID, and typed keys would be added to it.
    E.AccountIDEdt->clear();
    // Key events pass through the field's input limits, which setText() would not apply in the
    // same way.
    QTest::keyClicks(E.AccountIDEdt, ID);
    E.ChooseFile = [Path](const QString&) { return Path; };
    // An empty path skips the choice, so the editor keeps the path it already has.
    if (!Path.isEmpty()) {
        E.OpenSpdBtnClick();
    }
    E.CoefficientSpEdt->setValue(Coefficient);
}

TEST(AutoTradingDialogsTest, TheEditorTakesOnlyAUsableEntry) {
    App();
    // Account 1001 holds positions, 1002 holds none, 1003 is not loaded (it may hold copies).
    const TMayHoldPositions MayHold = [](int ID) { return ID != 1002; };
    // One row is one attempt in a fresh editor. An empty Refusal means that the entry must be
    // accepted; otherwise it is the exact text expected.
    struct TCase {
        const char* Name;
        int EditID; // -1: a new entry
        const char* ID;
        const char* Path;
        int Coefficient;
        QString Refusal;
    };
    // The ID limits are tried from both ends: 0 is refused, and so is 2147483648, one more than a
    // 32-bit int can hold. In the last row the old account 1002 holds nothing, but the new ID 1003
    // may, so changing the coefficient from 1 to 5 is refused because of the new ID.
    const TCase Cases[] = {
        {"a new account", -1, "1005", "/data/e.txt", 1, QString()},
        {"a second entry for an account", -1, "1001", "/data/e.txt", 1, cMFInvalidParameter},
        {"a file another entry uses", -1, "1005", "/data/a.txt", 1, cMFInvalidParameter},
        {"no file", -1, "1005", "", 1, cMFInvalidParameter},
        {"no account", -1, "", "/data/e.txt", 1, cMFInvalidParameter},
        {"account 0", -1, "0", "/data/e.txt", 1, cMFInvalidParameter},
        {"an account number out of range", -1, "2147483648", "/data/e.txt", 1, cMFInvalidParameter},
        {"unchanged", 1001, "1001", "/data/a.txt", 2, QString()},
        {"only the file changes", 1001, "1001", "/data/z.txt", 2, QString()},
        {"changed to the ID of another entry", 1001, "1002", "/data/a.txt", 2, cMFInvalidParameter},
        {"a new coefficient while positions are open", 1001, "1001", "/data/a.txt", 3, cCSFCoefficientEditError},
        {"a new coefficient without positions", 1002, "1002", "/data/b.txt", 5, QString()},
        {"a new coefficient for an account not loaded", 1002, "1003", "/data/b.txt", 5, cCSFCoefficientEditError},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The two modes use different constructors, so the editor is held by pointer and built in
        // the branch below.
        std::unique_ptr<TNewAccountWithAutoTradingForm> E;
        if (C.EditID < 0) {
            E = std::make_unique<TNewAccountWithAutoTradingForm>(nullptr, cList, MayHold);
        } else {
            const auto& A = C.EditID == 1001 ? cList[0] : cList[1];
            E = std::make_unique<TNewAccountWithAutoTradingForm>(nullptr, A.AccountID, A.PathToFile, A.Coefficient,
                                                                 cList, MayHold);
        }
        EXPECT_FALSE(E->OKBtn->isEnabled()); // nothing changed yet
        QStringList Shown;
        // Set before the fields are filled, so a refusal shown at any later point is counted.
        E->ShowRefusal = [&](const QString& Text) { Shown << Text; };
        Fill(*E, QString::fromLatin1(C.ID), QString::fromLatin1(C.Path), C.Coefficient);
        // Calling the handler directly runs the checks whether or not the button is enabled.
        E->OKBtnClick();
        if (C.Refusal.isEmpty()) {
            EXPECT_TRUE(Shown.isEmpty()) << Shown.join(QLatin1Char(',')).toStdString();
            EXPECT_EQ(E->result(), QDialog::Accepted);
            EXPECT_EQ(E->AccountID, QString::fromLatin1(C.ID).toInt());
            EXPECT_EQ(E->PathToFile, QString::fromLatin1(C.Path));
            EXPECT_EQ(E->Coefficient, C.Coefficient);
        } else {
            // Comparing the whole list also proves that the refusal is shown once, not once for
            // each failed check.
            EXPECT_EQ(Shown, QStringList{C.Refusal});
            EXPECT_NE(E->result(), QDialog::Accepted);
        }
    }
}

TEST(AutoTradingDialogsTest, TheFieldsTakeOnlyWhatTheyMayHold) {
    App();
    TNewAccountWithAutoTradingForm E(nullptr, cList, nullptr);
    // The text holds thirteen digits; the letter, the signs and the space are dropped, and so are
    // the last three digits, 123, once ten are in.
    QTest::keyClicks(E.AccountIDEdt, QStringLiteral("12a.3,4-5 67890123"));
    EXPECT_EQ(E.AccountIDEdt->text(), QStringLiteral("1234567890")); // digits, ten at most
    // Typing an ID is enough to enable OK although no file is chosen; the missing file is refused
    // only when OK is handled.
    EXPECT_TRUE(E.OKBtn->isEnabled());
    // The coefficient is held within 1 to 100, so 150 becomes 100 and 0 becomes 1.
    E.CoefficientSpEdt->setValue(150);
    EXPECT_EQ(E.CoefficientSpEdt->value(), 100);
    E.CoefficientSpEdt->setValue(0);
    EXPECT_EQ(E.CoefficientSpEdt->value(), 1);
    EXPECT_TRUE(E.PathToFileWithPositionsEdt->isReadOnly());
    E.ChooseFile = [](const QString&) { return QString(); }; // the dialog cancelled
    E.OpenSpdBtnClick();
    EXPECT_TRUE(E.PathToFileWithPositionsEdt->text().isEmpty());

    TNewAccountWithAutoTradingForm Edit(nullptr, 1001, QStringLiteral("/data/a.txt"), 2, cList, nullptr);
    Edit.show();
    // Lets the pending show and layout events run, so the sizes measured below are the final ones.
    QApplication::processEvents();
    EXPECT_EQ(Edit.windowTitle(), cDFGEditDataFeed + QLatin1Char(' ') + cCSFAccountWithAutoTrading);
    EXPECT_EQ(Edit.AccountIDEdt->text(), QStringLiteral("1001"));
    EXPECT_EQ(Edit.CoefficientSpEdt->value(), 2);
    EXPECT_EQ(Edit.size(), QSize(350, 159));
    // A label narrower than its size hint would cut its caption, for instance after a longer text
    // or another font.
    for (QLabel* L : {Edit.AccountIDLbl, Edit.CoefficientLbl, Edit.PathToFileWithPositionsLbl}) {
        EXPECT_LE(L->sizeHint().width(), L->width()) << L->text().toStdString();
    }
    EXPECT_TRUE(Edit.rect().contains(Edit.CancelBtn->geometry()));
    SavePng(&Edit, QStringLiteral("NewAccountWithAutoTradingForm"));
}

TEST(AutoTradingDialogsTest, TheListAddsEditsAndDeletes) {
    App();
    // The callback reports no positions for any account, so open positions can't be the reason for
    // a refusal here.
    TAccountsWithAutoTradingListForm List(nullptr, {}, [](int) { return false; });
    List.show();
    QApplication::processEvents();
    TStringGrid* Grid = List.AutoTradingDataGrd;
    // The empty row stays when there are no entries, so the count is 2 for none as well as for
    // one; the button states tell the two apart.
    EXPECT_EQ(Grid->RowCount(), 2); // the header and one empty row
    EXPECT_EQ(Grid->Cells(0, 0), cWCTOperationNumberOperation);
    EXPECT_EQ(Grid->Cells(1, 0), cCSFPathToFileWithPositions);
    EXPECT_EQ(Grid->Cells(2, 0), cCSFCoefficient);
    EXPECT_FALSE(List.EditBtn->isEnabled());
    EXPECT_FALSE(List.DeleteBtn->isEnabled());

    // The editor, as the manager fills it in its modal loop.
    QString Id, Path;
    int K = 1;
    bool Ok = true;
    // Stands in for the modal loop, which would block the click. The variables are captured by
    // reference, so the values assigned before each click are the ones the next editor receives.
    List.RunEditor = [&](TNewAccountWithAutoTradingForm& E) {
        Fill(E, Id, Path, K);
        E.ShowRefusal = [](const QString&) {};
        // With Ok false the fields are filled but not confirmed, as when the manager cancels.
        if (Ok) {
            E.OKBtnClick();
        }
        return E.result() == QDialog::Accepted;
    };
    Id = QStringLiteral("1001"), Path = QStringLiteral("/data/a.txt"), K = 3;
    QTest::mouseClick(List.AddBtn, Qt::LeftButton);
    Id = QStringLiteral("1002"), Path = QStringLiteral("/data/b.txt"), K = 1;
    QTest::mouseClick(List.AddBtn, Qt::LeftButton);
    Id = QStringLiteral("1003"), Path = QStringLiteral("/data/a.txt"); // its file is taken: refused
    QTest::mouseClick(List.AddBtn, Qt::LeftButton);
    // The third entry was refused, so two remain. The assertion stops the test here if not,
    // because the code below reads the list by index.
    ASSERT_EQ(List.Accounts().size(), 2u);
    EXPECT_EQ(Grid->RowCount(), 3);
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("3"));
    EXPECT_TRUE(List.EditBtn->isEnabled());
    SavePng(&List, QStringLiteral("AccountsWithAutoTradingListForm"));

    // Edit the second row: its ID and file change.
    Grid->SetRow(2);
    // Grid row 2 is Accounts()[1], since row 0 is the header.
    Id = QStringLiteral("1004"), Path = QStringLiteral("/data/d.txt"), K = 1;
    QTest::mouseClick(List.EditBtn, Qt::LeftButton);
    EXPECT_EQ(List.Accounts()[1].AccountID, 1004);
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("/data/d.txt"));
    // Cancelled: nothing changes.
    Ok = false;
    // Only the ID differs from the stored entry, so a cancelled edit that leaked through would
    // show as 1009.
    Id = QStringLiteral("1009");
    QTest::mouseClick(List.EditBtn, Qt::LeftButton);
    EXPECT_EQ(List.Accounts()[1].AccountID, 1004);

    Grid->SetRow(1);
    QTest::mouseClick(List.DeleteBtn, Qt::LeftButton);
    // Deleting row 1 removes 1001, and 1004 moves up from row 2 to row 1.
    ASSERT_EQ(List.Accounts().size(), 1u);
    EXPECT_EQ(List.Accounts()[0].AccountID, 1004);
    Grid->SetRow(1);
    QTest::mouseClick(List.DeleteBtn, Qt::LeftButton);
    EXPECT_TRUE(List.Accounts().empty());
    EXPECT_EQ(Grid->RowCount(), 2);
    EXPECT_FALSE(List.EditBtn->isEnabled());
    EXPECT_FALSE(List.DeleteBtn->isEnabled());

    EXPECT_EQ(List.size(), QSize(483, 190));
    for (QPushButton* B : {List.AddBtn, List.EditBtn, List.DeleteBtn, List.CloseBtn}) {
        // A button may be up to 10 pixels narrower than its hint: a hint of 85 passes at a width
        // of 75, but not at 74.
        EXPECT_LE(B->sizeHint().width(), B->width() + 10) << B->text().toStdString();
        // mapTo() converts the corner to the form's coordinates, whatever widgets lie between the
        // button and the form.
        EXPECT_TRUE(List.rect().contains(B->mapTo(&List, B->rect().bottomRight())));
    }
    QTest::mouseClick(List.CloseBtn, Qt::LeftButton);
    EXPECT_FALSE(List.isVisible());
}

} // namespace
