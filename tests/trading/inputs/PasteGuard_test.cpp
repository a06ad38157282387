// The paste guard of price edits, offscreen: every way Qt pastes into the edit is refused for a text
// that is no price and allowed for one.

#include "trading/inputs/PasteGuard.h"
#include "TestPaths.h"

#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "model/Structure.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

namespace {

// The fixture and the plain test at the end both come through here and share one application, made
// on the first call and never deleted. Argc and Argv are static because QApplication goes on using
// them.
QApplication& App() {
    static int Argc = 1;
    static char Name[] = "test_trading_inputs";
    static char* Argv[] = {Name, nullptr};
    static QApplication* Instance = new QApplication(Argc, Argv);
    return *Instance;
}

// Counts the releases that get as far as the edit's own handler; one stopped on the way leaves the
// count unchanged.
class TCountingEdit : public QLineEdit {
public:
    int Releases = 0;

protected:
    void mouseReleaseEvent(QMouseEvent* Event) override {
        ++Releases;
        QLineEdit::mouseReleaseEvent(Event);
    }
};

class PasteGuardTest : public ::testing::Test {
protected:
    PasteGuardTest() {
        Edit.resize(160, 24);
        Edit.setText("1.5");
        Edit.show();
        // The C locale fixes the dot as decimal separator, so 2.25 reads the same whatever the
        // machine's settings.
        InstallPriceEditPasteGuard(&Edit, QLocale::c());
    }
    void SetClipboard(const QString& Text) { QApplication::clipboard()->setText(Text); }
    QMenu* OpenContextMenu() {
        QContextMenuEvent Event(QContextMenuEvent::Mouse, QPoint(5, 5), Edit.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&Edit, &Event);
        // The event does not hand back the menu, so it is looked up among the top-level widgets.
        // The first visible one wins, so a test must close its menu before it opens another.
        for (QWidget* W : QApplication::topLevelWidgets()) {
            if (auto* Menu = qobject_cast<QMenu*>(W); Menu && Menu->isVisible()) {
                return Menu;
            }
        }
        return nullptr;
    }
    static QAction* PasteAction(QMenu* Menu) {
        for (QAction* A : Menu->actions()) {
            // The line edit's menu shows the shortcut after the caption, so the action is found by
            // that ending, such as Ctrl+V, and not by a word that changes with the language.
            if (A->text().endsWith(QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText))) {
                return A;
            }
        }
        return nullptr;
    }
    // The drop is sent whatever became of the enter event, so a refusal has to hold at the drop
    // itself.
    void Drop(const QString& Text) {
        QMimeData Data;
        Data.setText(Text);
        QDragEnterEvent Enter(QPoint(5, 5), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Edit, &Enter);
        QDropEvent DropEvent(QPointF(5, 5), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Edit, &DropEvent);
    }

    // Members are built in the order of declaration, so this must stay above Edit. The comma drops
    // the result of App() and leaves a bool to store.
    bool AppReady = (App(), true); // before any widget
    TCountingEdit Edit;
};

TEST_F(PasteGuardTest, ShortcutsPasteOnlyAPrice) {
    for (auto [Key, Mods] : {std::pair{Qt::Key_V, Qt::ControlModifier}, std::pair{Qt::Key_Insert, Qt::ShiftModifier}}) {
        Edit.setText("1.5");
        // Selected once for all three pastes: a refused paste leaves the selection alone, so the
        // accepted one replaces 1.5 instead of being added to it.
        Edit.selectAll();
        // Eight digits are refused, while the seven of 9999999 below are accepted.
        SetClipboard("12345678");
        QTest::keyClick(&Edit, Key, Mods);
        EXPECT_EQ(Edit.text(), "1.5");
        // Begins with a valid price, so it shows that the whole text is judged and not just its
        // leading number.
        SetClipboard("2.25abc");
        QTest::keyClick(&Edit, Key, Mods);
        EXPECT_EQ(Edit.text(), "1.5");
        SetClipboard("9999999");
        QTest::keyClick(&Edit, Key, Mods);
        EXPECT_EQ(Edit.text(), "9999999");
    }
}

TEST_F(PasteGuardTest, TheContextMenusPasteIsOffForANonPrice) {
    Edit.selectAll();
    SetClipboard("-1");
    QMenu* Menu = OpenContextMenu();
    ASSERT_NE(Menu, nullptr);
    QAction* Paste = PasteAction(Menu);
    ASSERT_NE(Paste, nullptr);
    EXPECT_FALSE(Paste->isEnabled());
    QDir().mkpath(TestPaths::Artifacts() + QStringLiteral("/trading"));
    Menu->grab().save(TestPaths::Artifacts() + QStringLiteral("/trading/paste_guard_menu.png"));
    // Even when triggered, nothing is pasted.
    Paste->trigger();
    EXPECT_EQ(Edit.text(), "1.5");
    Menu->close();

    SetClipboard("42");
    Menu = OpenContextMenu();
    ASSERT_NE(Menu, nullptr);
    Paste = PasteAction(Menu);
    ASSERT_NE(Paste, nullptr);
    EXPECT_TRUE(Paste->isEnabled());
    // The clipboard changed while the menu was open: judged again when chosen.
    SetClipboard("abc");
    Paste->trigger();
    EXPECT_EQ(Edit.text(), "1.5");
    SetClipboard("42");
    // With everything selected the paste replaces the text and gives 42; at a bare cursor it would
    // be joined to 1.5.
    Edit.selectAll();
    Paste->trigger();
    EXPECT_EQ(Edit.text(), "42");
    Menu->close();
}

TEST_F(PasteGuardTest, DropsOnlyAPrice) {
    // Emptied first, so that an accepted drop leaves exactly the dropped text wherever in the edit
    // it lands.
    Edit.setText("");
    Drop("price");
    EXPECT_EQ(Edit.text(), "");
    Drop("12345678");
    EXPECT_EQ(Edit.text(), "");
    Drop("1.25");
    EXPECT_EQ(Edit.text(), "1.25");
}

TEST_F(PasteGuardTest, TheMiddleButtonPastesOnlyAPrice) {
    // The selection clipboard holds no price (offscreen it holds nothing): the release never reaches
    // the edit, so it cannot paste.
    QMouseEvent Middle(QEvent::MouseButtonRelease, QPointF(5, 5), Edit.mapToGlobal(QPointF(5, 5)), Qt::MiddleButton,
                       Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&Edit, &Middle);
    EXPECT_EQ(Edit.Releases, 0);
    // The counterpart: a left release does arrive, so the zero above comes from the guard and not
    // from a counter that never moves.
    QMouseEvent Left(QEvent::MouseButtonRelease, QPointF(5, 5), Edit.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&Edit, &Left);
    EXPECT_EQ(Edit.Releases, 1);
}

TEST(SpinEditPrecisionTest, DecimalsAndIncrementFromTheSymbol) {
    // There is no fixture here to make the application, so it must exist before the spin edit is
    // built.
    App();
    TKELMSpinEdit Spin;
    Structure::TSymbol Symbol;
    Symbol.SetDigits(3);
    SetSpinEditPrecision(&Spin, &Symbol);
    EXPECT_EQ(Spin.Rules().Precision, 3);
    // Three digits give a step of 0.001, which has no exact binary form, hence the tolerance.
    EXPECT_NEAR(Spin.Rules().FloatIncrement, 0.001, 1e-9);
    // The guard goes on the spin edit's own line edit.
    InstallPriceEditPasteGuard(&Spin, QLocale::c());
    Spin.EditText()->setText("7");
    // With the 7 selected, a paste let through would replace it with x, so the unchanged text
    // proves the refusal.
    Spin.EditText()->selectAll();
    QApplication::clipboard()->setText("x");
    QTest::keyClick(Spin.EditText(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Spin.EditText()->text(), "7");
}

} // namespace
