/*
 * Checks a combo box with an edit field, a drop-down list and a search box through key presses,
 * mouse events, pasted text and direct calls. ComboForm supplies a dialog with one such box,
 * counts its OnChange calls and saves pictures that include the open list. Tables of cases mostly
 * build a new form per entry, so text, focus and limits do not carry over. Typed keys, whole texts
 * and assigned values are tested apart, because the field applies different rules to them. The
 * last tests need no form: they check the look records and the path with rounded corners.
 */
#include "Controls_fixture.h"
#include "TestPaths.h"
#include "TextWaysIn.h"

#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMHint/KELMHint.h"
#include "platform/widgets/ImageList.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontDatabase>
#include <QLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

namespace {

// A white dialog with one combo box at a chosen place, set up as the dialogs set it up.
class ComboForm {
public:
    // Shows the window and handles the waiting events before returning, so tests find the box laid
    // out and visible.
    explicit ComboForm(QPoint At = QPoint(20, 20), QSize WindowSize = QSize(320, 260)) {
        Window.resize(WindowSize);
        QPalette White = Window.palette();
        White.setColor(QPalette::Window, Qt::white);
        Window.setPalette(White);
        Window.setAutoFillBackground(true);
        // The window owns the box and deletes it; the pointer in this class does not.
        Combo = new TKELMCombobox(&Window);
        Combo->move(At);
        Combo->SettingList().SetMaxCountVisibleItems(5);
        // The handler holds the address of this form, so Changes counts from construction on,
        // including changes a test makes while setting up.
        Combo->OnChange = [this](QObject*) { ++Changes; };
        Window.show();
        QApplication::processEvents();
    }
    // The dialog together with its open drop-down, for the pictures.
    QImage WithList() {
        // The drop-down is a window of its own and is missing from a grab of the dialog. It is
        // painted in at its place relative to the dialog, and what reaches beyond the dialog's
        // edges is cut off.
        QImage Image = Window.grab().toImage();
        if (Combo->IsDroppedDown()) {
            QPainter P(&Image);
            const QPoint At = Window.mapFromGlobal(Combo->ParentList()->pos());
            P.drawPixmap(At, Combo->ParentList()->grab());
        }
        return Image;
    }
    void Save(const QString& Name) {
        // Creates the folder if it does not exist yet.
        QDir().mkpath(TestPaths::Artifacts() + QStringLiteral("/controls"));
        WithList().save(TestPaths::Artifacts() + QStringLiteral("/controls/") + Name +
                        QStringLiteral(".png"));
    }

    QWidget Window;
    TKELMCombobox* Combo;
    int Changes = 0;
};

// Tests rely on the order, with USDJPY at index 2 and EURGBP at 3, and on the brackets and the
// star, which would have a meaning in a search pattern.
const QStringList Symbols = {"EURUSD", "GBPUSD", "USDJPY", "EURGBP",       "AUDUSD",
                             "USDCHF", "NZDUSD", "XAUUSD", "BRENT (spot)", "US500*"};

// Sends one key click per character. toLatin1 gives 0 for a character outside Latin-1, so this
// serves Latin text only; the events left waiting are handled before it returns.
void Type(QWidget* W, const QString& Text) {
    for (QChar C : Text)
        QTest::keyClick(W, C.toLatin1());
    QApplication::processEvents();
}

} // namespace

class ComboboxTest : public ControlsTest {};

// The box keeps its height of 28 when 50 is asked for, and assigning the text it already holds
// raises no change.
TEST_F(ComboboxTest, FieldKeepsItsHeightAndTextAssignmentRaisesChange) {
    ComboForm F;
    F.Combo->resize(300, 50);
    EXPECT_EQ(F.Combo->height(), 28);
    EXPECT_EQ(F.Combo->ItemIndex(), -1);
    F.Combo->SetText("EURUSD");
    EXPECT_EQ(F.Changes, 2) << "once from the edit, once at the end of the assignment";
    F.Combo->SetText("EURUSD");
    EXPECT_EQ(F.Changes, 2);
    F.Save("combobox_default");
}

// The list style shows its value in a label: Text() returns the whole value while the label ends
// in three dots and the hint carries the full text.
TEST_F(ComboboxTest, ListStyleShortensWideValueAndShowsItWhole) {
    ComboForm F;
    F.Combo->SetItems(Symbols);
    F.Combo->SetStyle(kcsDropDownList);
    const QString Wide = "A very long account group name that does not fit the field at all";
    F.Combo->SetText(Wide);
    EXPECT_EQ(F.Combo->Text(), Wide);
    EXPECT_TRUE(F.Combo->StaticText()->text().endsWith("..."));
    EXPECT_LT(F.Combo->StaticText()->text().size(), Wide.size());
    EXPECT_EQ(F.Combo->Hint(), Wide);
    F.Save("combobox_list_style_shortened");

    // In an error state the hint keeps the reason.
    F.Combo->SetHint("Wrong group");
    F.Combo->SetIsHasError(true);
    // In the error state a new text no longer replaces the hint, so the message set above remains
    // readable.
    F.Combo->SetText(Wide + " 2");
    EXPECT_EQ(F.Combo->Hint(), "Wrong group");
}

// Covers reading and writing numbers by type, and the upper limit applied when the focus leaves
// the field.
TEST_F(ComboboxTest, TypedValuesReadWriteAndClamp) {
    ComboForm F;
    F.Combo->SetIntValue(0);
    EXPECT_EQ(F.Combo->Text(), "") << "a plain-text field shows no 0";
    F.Combo->SetEditType(kstInteger);
    F.Combo->SetIntValue(0);
    EXPECT_EQ(F.Combo->Text(), "0");
    // An assigned text is not held to the rules for typed keys, so letters can stand in an integer
    // field. Reading a number from them falls back to the minimum, here -5.
    F.Combo->SetText("abc");
    F.Combo->ValueConstraints().SetMinInteger(-5);
    EXPECT_EQ(F.Combo->IntValue(), -5) << "an unreadable text gives the minimum";

    F.Combo->SetEditType(kstFloat);
    F.Combo->SetPrecision(2);
    F.Combo->SetFloatValue(1.5);
    EXPECT_EQ(F.Combo->Text(), "1.50");
    // -1 is no count of decimals: 3.14159 comes out rounded to three of them, whereas a precision
    // of 2 padded 1.5 to 1.50.
    F.Combo->SetPrecision(-1);
    F.Combo->SetFloatValue(3.14159);
    EXPECT_EQ(F.Combo->Text(), "3.142");

    // Leaving the field clamps only with the switch on.
    struct Case {
        bool CheckMax;
        QString Expected;
    };
    for (const Case& C : {Case{true, "100"}, Case{false, "250"}}) {
        ComboForm G;
        // Declared after G, so it is destroyed first and leaves the window's children before the
        // window deletes what it still owns. The other line edits on the stack depend on the same
        // order.
        QLineEdit Other(&G.Window);
        Other.show();
        G.Combo->SetEditType(kstInteger);
        G.Combo->ValueConstraints().SetMaxInteger(100);
        G.Combo->SetCheckMaxValue(C.CheckMax);
        G.Combo->SetText("250");
        // The limit is applied when the field loses the focus, so the field must first have it, in
        // an active window.
        G.Window.activateWindow();
        G.Combo->SetFocus();
        Other.setFocus();
        QApplication::processEvents();
        // 250 becomes 100 with the check switched on and stays 250 without it, although the
        // maximum is set both times.
        EXPECT_EQ(G.Combo->Text(), C.Expected);
    }
}

// The valid range only marks a value as wrong; unlike the limits tested above, it leaves the text
// as it is.
TEST_F(ComboboxTest, ValidRangeDecidesTheErrorLook) {
    ComboForm F;
    F.Combo->SetEditType(kstInteger);
    F.Combo->ValueConstraints().SetMinValidInteger(1);
    F.Combo->ValueConstraints().SetMaxValidInteger(10);
    F.Combo->SetCheckMinValidValue(true);
    F.Combo->SetShowError(true);
    // The range is 1 to 10, but a value one step outside it, 0 or 11, still passes; two steps, -1
    // or 12, do not. An empty text counts as out of range.
    for (const auto& [Text, Out] : std::vector<std::pair<QString, bool>>{
             {"0", false}, {"11", false}, {"-1", true}, {"12", true}, {"", true}, {"5", false}}) {
        F.Combo->SetText(Text);
        EXPECT_EQ(F.Combo->IsOutOfValidRange(), Out) << Text.toStdString();
    }
    F.Combo->SetText("12");
    // The state is read after a repaint, here and in the cases below. repaint() paints at once,
    // whereas update() would wait for the event loop.
    F.Combo->repaint();
    EXPECT_EQ(F.Combo->ComponentState(), kcsError);
    F.Save("combobox_error");
    // The text is still 12 and out of range; without ShowError the field keeps its default look
    // all the same.
    F.Combo->SetShowError(false);
    F.Combo->repaint();
    EXPECT_EQ(F.Combo->ComponentState(), kcsDefault);
    F.Combo->setEnabled(false);
    F.Combo->repaint();
    EXPECT_EQ(F.Combo->ComponentState(), kcsDisabled);
    F.Save("combobox_disabled");
}

// Hover and focus change the look only once ShowFocus is set; before that the pointer over the
// field has no effect.
TEST_F(ComboboxTest, FocusAndHoverLooksOnlyWithShowFocus) {
    ComboForm F;
    F.Combo->SetItems(Symbols);
    F.Combo->SetText("EURUSD");
    QLineEdit Other(&F.Window);
    Other.move(20, 100);
    Other.show();
    // Holds the focus elsewhere, so that the first two checks see the pointer alone.
    Other.setFocus();
    MovePointer(F.Combo, QPoint(30, 10));
    F.Combo->repaint();
    EXPECT_EQ(F.Combo->ComponentState(), kcsDefault);
    F.Combo->SetShowFocus(true);
    F.Combo->repaint();
    EXPECT_EQ(F.Combo->ComponentState(), kcsHover);
    F.Save("combobox_hover");
    F.Combo->SetFocus();
    F.Combo->repaint();
    // The pointer is still over the field, so with both present the focused look wins over hover.
    EXPECT_EQ(F.Combo->ComponentState(), kcsActive);
    F.Save("combobox_active");
}

TEST_F(ComboboxTest, ItemsAddDeleteAndClear) {
    ComboForm F;
    F.Combo->AddItems({"A", "B", "B", "C", "b"});
    // Deleting by text removes each equal entry, both B here, and heeds case, so the small b
    // stays.
    F.Combo->DeleteItem(QString("B"));
    EXPECT_EQ(F.Combo->Items(), QStringList({"A", "C", "b"}));
    EXPECT_TRUE(F.Combo->ButtonOpenList()->isVisible());
    // Deleting by number takes the entry at that place: the A goes and the rest move up.
    F.Combo->DeleteItem(0);
    EXPECT_EQ(F.Combo->Items(), QStringList({"C", "b"}));
    EXPECT_EQ(F.Combo->ListModel()->rowCount(), 2);
    F.Combo->Clear();
    EXPECT_TRUE(F.Combo->ButtonOpenList()->isVisible()) << "the button goes only at the next rebuild";
    // Opening rebuilds the rows, and with nothing to list the button disappears.
    F.Combo->DropDown();
    EXPECT_EQ(F.Combo->ListModel()->rowCount(), 0);
    EXPECT_FALSE(F.Combo->ButtonOpenList()->isVisible());
}

// Follows the ways a list opens, closes and makes a choice, and checks which events each of them
// raises.
TEST_F(ComboboxTest, OpensAndClosesByMouseAndKeyboard) {
    ComboForm F;
    F.Combo->SetItems(Symbols);
    F.Combo->SetText("USDJPY");
    int DropDowns = 0, CloseUps = 0, Selected = -1;
    F.Combo->OnDropDown = [&](QObject*) { ++DropDowns; };
    F.Combo->OnCloseUp = [&](QObject*) { ++CloseUps; };
    F.Combo->OnItemChanged = [&](QObject*, int I) { Selected = I; };

    Click(F.Combo->ButtonOpenList());
    ASSERT_TRUE(F.Combo->IsDroppedDown());
    EXPECT_EQ(DropDowns, 1);
    EXPECT_EQ(F.Combo->ItemIndex(), 2) << "the current value is selected";
    F.Save("combobox_open");

    // The release of the click that opened the list chooses nothing.
    QTest::mouseRelease(F.Combo->ListBox()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(F.Combo->IsDroppedDown());

    // Keyboard: Down moves the selection, Enter chooses.
    QTest::keyClick(F.Combo->ListBox(), Qt::Key_Down);
    QTest::keyClick(F.Combo->ListBox(), Qt::Key_Return);
    EXPECT_FALSE(F.Combo->IsDroppedDown());
    EXPECT_EQ(F.Combo->Text(), "EURGBP");
    // The list opened on index 2, so one press of Down leads to 3, EURGBP.
    EXPECT_EQ(Selected, 3);
    EXPECT_EQ(CloseUps, 0) << "a choice is no deactivation";

    // The button closes an open list again.
    Click(F.Combo->ButtonOpenList());
    ASSERT_TRUE(F.Combo->IsDroppedDown());
    F.Combo->ToggleList();
    EXPECT_FALSE(F.Combo->IsDroppedDown());

    // Mouse: press and release on a row chooses it; a drag of 3 pixels does not, 2 still does.
    struct Case {
        int Drag;
        bool Chooses;
    };
    // A release chooses the row only if the pointer has hardly moved since the press: 2 pixels are
    // taken as a click, 3 as a drag.
    for (const Case& C : {Case{3, false}, Case{2, true}}) {
        F.Combo->SetText("EURUSD");
        F.Combo->DropDown();
        QWidget* V = F.Combo->ListBox()->viewport();
        // visualRect gives the row's place within the viewport, which is the widget that receives
        // the mouse events.
        const QRect Row1 = F.Combo->ListBox()->visualRect(F.Combo->ListModel()->index(1));
        const QPoint P = Row1.center();
        QTest::mousePress(V, Qt::LeftButton, {}, P);
        // Built by hand so that the move reports the left button as held down.
        QMouseEvent Move(QEvent::MouseMove, QPointF(P + QPoint(0, C.Drag)), V->mapToGlobal(QPointF(P)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(V, &Move);
        QTest::mouseRelease(V, Qt::LeftButton, {}, P + QPoint(0, C.Drag));
        EXPECT_EQ(F.Combo->Text() == "GBPUSD", C.Chooses) << C.Drag;
        EXPECT_EQ(F.Combo->IsDroppedDown(), !C.Chooses) << C.Drag;
        // Closes the list after a case that chose nothing, so the next one starts from a closed
        // box.
        F.Combo->CloseUp();
    }

    // A press outside the window closes it as a deactivation.
    F.Combo->DropDown();
    F.Combo->ParentList()->hide();
    // The count covers the whole test, so the choices and the calls of ToggleList and CloseUp
    // before this added nothing; only the hidden window counts.
    EXPECT_EQ(CloseUps, 1);
}

TEST_F(ComboboxTest, ListStyleValueClickTogglesTheList) {
    ComboForm F;
    F.Combo->SetItems(Symbols);
    F.Combo->SetStyle(kcsDropDownList);
    F.Combo->SetItemIndex(1);
    EXPECT_EQ(F.Combo->Text(), "GBPUSD");
    // In the list style the label with the value takes the click and opens the list, just as the
    // button does.
    Click(F.Combo->StaticText());
    EXPECT_TRUE(F.Combo->IsDroppedDown());
    F.Combo->ToggleList();
    EXPECT_FALSE(F.Combo->IsDroppedDown());
    F.Save("combobox_list_style");
}

// Types into the search box and checks the rows left, how matches are marked and what a choice
// among them gives.
TEST_F(ComboboxTest, SearchNarrowsLiterallyFromTheSecondCharacter) {
    ComboForm F;
    F.Combo->SetItems(Symbols);
    F.Combo->Filter().SetVisible(true);
    F.Combo->Filter().SetEmptyText("Search");
    QStringList Processed;
    F.Combo->OnFilterProcessed = [&](QObject*, const QString& S) { Processed << S; };
    F.Combo->DropDown();
    auto* Search = F.Combo->Filter().Edit();
    ASSERT_TRUE(Search->isVisible());
    const int All = Symbols.size();

    Type(Search, "e");
    // Every entry is still listed at one character; narrowing starts with the second.
    EXPECT_EQ(F.Combo->ListModel()->rowCount(), All) << "one character changes nothing";
    Type(Search, "u");
    EXPECT_EQ(F.Combo->ListModel()->rowCount(), 2) << "EURUSD, EURGBP";
    // The match ignores case, but the marked part keeps the letters of the entry: typing eu marks
    // EU.
    EXPECT_EQ(F.Combo->RowMarkup(0), "<B><font color=\"#268ED9\">EU</font></b>RUSD");
    F.Save("combobox_search");
    // Deleting from eu would leave one character, which would not narrow anything, so the box is
    // emptied and the full list returns.
    QTest::keyClick(Search, Qt::Key_Backspace);
    EXPECT_EQ(Search->text(), "") << "one character left clears the search";
    EXPECT_EQ(F.Combo->ListModel()->rowCount(), All);

    // Pattern characters are plain characters.
    Type(Search, "(s");
    // As a pattern, an opening bracket without its partner would be invalid; here it simply finds
    // BRENT (spot).
    EXPECT_EQ(F.Combo->ListModel()->rowCount(), 1);
    EXPECT_EQ(F.Combo->RowText(0), "BRENT (spot)");
    Search->clear();
    Type(Search, "0*");
    // Read as a pattern, 0* would match any entry, even without a zero. Taken literally, it is
    // found only in US500*.
    EXPECT_EQ(F.Combo->ListModel()->rowCount(), 1);
    EXPECT_EQ(F.Combo->RowText(0), "US500*");

    // A pasted line break cuts the search text.
    Search->setText("usd\r\nxx");
    // The text ends at the first line break, and what follows it is dropped and not joined on.
    EXPECT_EQ(Search->text(), "usd");

    // Down and Enter choose among the narrowed rows.
    QTest::keyClick(Search, Qt::Key_Down);
    QTest::keyClick(Search, Qt::Key_Return);
    EXPECT_FALSE(F.Combo->IsDroppedDown());
    // The rows containing usd begin with EURUSD and GBPUSD, and Down led to the second of them.
    EXPECT_EQ(F.Combo->Text(), "GBPUSD");
    EXPECT_FALSE(Processed.isEmpty());
}

// The row saying that nothing was found can be chosen neither by key nor by mouse: the list stays
// open and the value is kept.
TEST_F(ComboboxTest, NoMatchShowsPlaceholderThatIsNeverChosen) {
    ComboForm F;
    F.Combo->SetItems(Symbols);
    F.Combo->Filter().SetVisible(true);
    F.Combo->SetAddEmptyValueListItem(true);
    F.Combo->SetEmptyValueListItem("Nothing found");
    F.Combo->SetText("EURUSD");
    F.Combo->DropDown();
    auto* Search = F.Combo->Filter().Edit();
    Type(Search, "qq");
    ASSERT_EQ(F.Combo->ListModel()->rowCount(), 1);
    EXPECT_EQ(F.Combo->RowText(0), "Nothing found");
    F.Save("combobox_search_nothing_found");
    QTest::keyClick(Search, Qt::Key_Down);
    QTest::keyClick(Search, Qt::Key_Return);
    // Repeats the attempt with the mouse on the same row.
    const QPoint P = F.Combo->ListBox()->visualRect(F.Combo->ListModel()->index(0)).center();
    QTest::mousePress(F.Combo->ListBox()->viewport(), Qt::LeftButton, {}, P);
    QTest::mouseRelease(F.Combo->ListBox()->viewport(), Qt::LeftButton, {}, P);
    EXPECT_TRUE(F.Combo->IsDroppedDown());
    EXPECT_EQ(F.Combo->Text(), "EURUSD");

    // With the placeholder switched off, a search without a match leaves the list empty.
    F.Combo->SetAddEmptyValueListItem(false);
    Search->clear();
    Type(Search, "zz");
    EXPECT_EQ(F.Combo->ListModel()->rowCount(), 0);
}

TEST_F(ComboboxTest, HighlightFoldsOnlyLatinLettersAndEscapes) {
    // A TColor holds red in its lowest byte, so 0xD98E26 is written in the markup as #268ED9. The
    // case of the search text does not matter, and the entry's own letters are kept.
    EXPECT_EQ(TKELMCombobox::HighlightMatches("EURUSD", "eur", 0xD98E26),
              "<B><font color=\"#268ED9\">EUR</font></b>USD");
    // The angle bracket is escaped inside the mark, so it appears as a character and does not open
    // a tag.
    EXPECT_EQ(TKELMCombobox::HighlightMatches("a<b", "<", 0), "a<B><font color=\"#000000\">&lt;</font></b>b");
    // Letters outside the Latin alphabet match only in the same case; without a match the text
    // comes back with no markup.
    EXPECT_EQ(TKELMCombobox::HighlightMatches("Ёлка", "ё", 0), "Ёлка");
    // The tags for a line break and a rule each become a new line, the others vanish, and the case
    // of the tag name does not matter.
    EXPECT_EQ(TKELMCombobox::StripTags("<b>A</b><br>B<HR>C"), "A\nB\nC");
}

// Opens the list in the middle of the screen, near its bottom and near its right edge, and checks
// where it is placed against the field.
TEST_F(ComboboxTest, DropDownPlacementNearScreenEdges) {
    const QRect Screen = QApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* Name;
        QPoint WindowAt;
        bool Above;
    };
    for (const Case& C :
         {Case{"middle", QPoint(40, 40), false}, Case{"bottom", QPoint(40, Screen.bottom() - 60), true},
          Case{"right", QPoint(Screen.right() - 200, 40), false}}) {
        // The window is hardly taller than the field, so the list has to open outside it and its
        // place depends on the screen.
        ComboForm F(QPoint(10, 10), QSize(280, 50));
        F.Window.move(C.WindowAt);
        // The move has to take effect before the list opens, because the list is placed by the
        // field's position on the screen.
        QApplication::processEvents();
        F.Combo->SetItems(Symbols);
        F.Combo->DropDown();
        const QRect List = F.Combo->ParentList()->geometry();
        const QRect Field(F.Combo->mapToGlobal(QPoint(0, 0)), F.Combo->size());
        // The list reaches one pixel beyond the field on either side, which makes it 2 wider and
        // puts its left edge at the field's left less 1.
        EXPECT_EQ(List.width(), Field.width() + 2) << C.Name;
        EXPECT_TRUE(Screen.contains(List)) << C.Name;
        if (C.Above) {
            // QRect::bottom() is the last row inside, so adding 1 gives the first row below the
            // list; the other 4 are the gap to the field.
            EXPECT_EQ(List.bottom() + 1 + 4, Field.top()) << C.Name;
        } else {
            EXPECT_EQ(List.top(), Field.bottom() + 1 + 4) << C.Name;
        }
        // Lining up with the field is asked for only where the list then fits on the screen. Near
        // the right edge it is the check that the screen contains the list that counts.
        if (Field.left() - 1 + List.width() <= Screen.right() + 1) {
            EXPECT_EQ(List.left(), Field.left() - 1) << C.Name;
        }
        F.Combo->CloseUp();
    }
}

TEST_F(ComboboxTest, DropDownNeverOutlivesItsCombo) {
    // Created on the heap so that the test can delete the form while its list is open.
    auto* F = new ComboForm;
    F->Combo->SetItems(Symbols);
    F->Combo->DropDown();
    // A QPointer becomes null when its widget is destroyed, so it can tell at the end that the
    // list went with the form.
    QPointer<QWidget> List = F->Combo->ParentList();
    F->Window.hide();
    EXPECT_FALSE(List->isVisible());
    F->Window.show();
    F->Combo->DropDown();
    delete F;
    EXPECT_TRUE(List.isNull());
}

// Checks opening and searching with a long list: the current value is found at the very end and
// the search still works literally.
TEST_F(ComboboxTest, HundredThousandItemsOpenAndSearch) {
    ComboForm F;
    QStringList Many;
    Many.reserve(100000);
    for (int I = 0; I < 100000; ++I)
        Many << QStringLiteral("SYM%1.x").arg(I, 6, 10, QLatin1Char('0'));
    F.Combo->SetItems(Many);
    F.Combo->Filter().SetVisible(true);
    F.Combo->SetText("SYM099999.x");
    F.Combo->DropDown();
    EXPECT_EQ(F.Combo->ItemIndex(), 99999);
    // With equal row heights the view need not measure each row, which matters at this length.
    EXPECT_TRUE(F.Combo->ListBox()->uniformItemSizes());
    Type(F.Combo->Filter().Edit(), "9999");
    // The numbers have six digits and begin with 0. Ten end in 9999 and ten have it one place
    // earlier, and 099999 is in both groups: 10 + 10 - 1 = 19.
    EXPECT_EQ(F.Combo->ListModel()->rowCount(), 19) << "every literal 9999 among the numbers";
    Type(F.Combo->Filter().Edit(), ".");
    // The search is now 9999 followed by a point, which fits only the numbers that end in 9999. As
    // a wildcard the point would let more of them through.
    EXPECT_EQ(F.Combo->ListModel()->rowCount(), 10) << "'.' is no wildcard";
}

TEST_F(ComboboxTest, TypedKeysFollowTheEntryRules) {
    struct Case {
        const char* Name;
        TKELMType Type;
        // A MaxDigits of 0 sets no limit on the number of digits.
        int Precision, MaxDigits;
        bool Signed;
        QString Start, Keys, Expected;
        // How many beeps the keys raise. A refused key does not have to beep: the minus in a text
        // field is dropped in silence.
        int Beeps;
    };
    // The fourth 9 goes beyond three digits and beeps. A minus typed after 999 moves to the front
    // and gives -999. In 1,255 the comma becomes a point and the third decimal is refused, leaving
    // 1.25. With a precision of 0 the point is refused, so 1.5 becomes 15.
    const std::vector<Case> Cases = {
        {"int digits", kstInteger, 0, 3, false, "", "9999", "999", 1},
        {"int signed", kstInteger, 0, 3, true, "", "999-", "-999", 0},
        {"signed minus into an empty field", kstFloat, 2, 0, true, "", "-2.5", "-2.5", 0},
        {"int letter", kstInteger, 0, 0, false, "", "1a2", "12", 1},
        {"int separator", kstInteger, 0, 0, false, "", "1.2", "12", 1},
        {"float two decimals", kstFloat, 2, 0, false, "", "1,255", "1.25", 1},
        {"float one separator", kstFloat, 2, 0, false, "", "1..5", "1.5", 1},
        {"float precision 0", kstFloat, 0, 0, false, "", "1.5", "15", 1},
        {"text minus", kstString, 0, 0, false, "ab", "-", "ab", 0},
        {"text any", kstString, 0, 0, false, "", "a.b", "a.b", 0},
    };
    for (const Case& C : Cases) {
        ComboForm F;
        F.Combo->SetEditType(C.Type);
        F.Combo->SetPrecision(C.Precision);
        F.Combo->SetMaxDigitLength(C.MaxDigits);
        F.Combo->SetSigned(C.Signed);
        F.Combo->SetText(C.Start);
        F.Combo->SetFocus();
        // Reset after the settings are made, so only the beeps of the typed keys count.
        FBeeps = 0;
        Type(F.Combo->Edit(), C.Keys);
        EXPECT_EQ(F.Combo->Text(), C.Expected) << C.Name;
        EXPECT_EQ(FBeeps, C.Beeps) << C.Name;
    }
}

// The caret stands between 1 and 2. The new sign pushes the digits along by one, so it goes from 1
// to 2, and back to 1 when the sign is taken off.
TEST_F(ComboboxTest, SignToggleKeepsTheCaretOnItsCharacter) {
    ComboForm F;
    F.Combo->SetEditType(kstInteger);
    F.Combo->SetSigned(true);
    F.Combo->SetText("123");
    F.Combo->Edit()->setCursorPosition(1);
    QTest::keyClick(F.Combo->Edit(), '-');
    EXPECT_EQ(F.Combo->Text(), "-123");
    EXPECT_EQ(F.Combo->SelStart(), 2);
    QTest::keyClick(F.Combo->Edit(), '-');
    EXPECT_EQ(F.Combo->Text(), "123");
    EXPECT_EQ(F.Combo->SelStart(), 1);
}

// Over the whole text selected by Ctrl+A, a minus starts a negative number and the digits follow it.
TEST_F(ComboboxTest, AMinusOverTheSelectedTextStartsANegativeNumber) {
    struct TCase {
        const char* Start;
        const char* Keys;
        const char* Expected;
    };
    // Without a selection a minus would only change the sign, making 12 into -12; over the
    // selected text it replaces everything and leaves the minus alone. A digit typed over -4
    // replaces the sign too, giving 5 and not -5.
    const TCase Cases[] = {{"-1.98", "-2.5", "-2.5"}, {"12", "-", "-"}, {"12", "-3", "-3"}, {"-4", "5", "5"}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Start);
        ComboForm F;
        F.Combo->SetEditType(kstFloat);
        F.Combo->SetPrecision(2);
        F.Combo->SetSigned(true);
        F.Combo->SetText(QLatin1String(C.Start));
        F.Combo->SetFocus();
        // Selects through the key and not by a call, so the field handles Ctrl+A itself.
        QTest::keyClick(F.Combo->Edit(), Qt::Key_A, Qt::ControlModifier);
        Type(F.Combo->Edit(), QLatin1String(C.Keys));
        EXPECT_EQ(F.Combo->Text(), QLatin1String(C.Expected));
    }
}

// Typing is checked against the limits at each key, and deleting against the number of digits.
TEST_F(ComboboxTest, TypedRangeAndDeletionRules) {
    ComboForm F;
    F.Combo->SetEditType(kstInteger);
    F.Combo->ValueConstraints().SetMinInteger(10);
    F.Combo->ValueConstraints().SetMaxInteger(100);
    Type(F.Combo->Edit(), "5");
    EXPECT_EQ(F.Combo->Text(), "") << "5 lies outside 10..100";
    Type(F.Combo->Edit(), "0");
    // 0 is below the minimum of 10 but is let through while typing.
    EXPECT_EQ(F.Combo->Text(), "0") << "0 always passes while typing";

    for (const auto& [Digits, Allowed] : std::vector<std::pair<int, bool>>{{4, false}, {0, true}}) {
        ComboForm G;
        G.Combo->SetEditType(kstFloat);
        G.Combo->SetPrecision(2);
        G.Combo->SetMaxDigitLength(Digits);
        G.Combo->SetText("123.45");
        // The caret is right behind the point, so Backspace would join the two parts into 12345.
        // Five digits are more than the four allowed and the key has no effect; with 0 there is no
        // limit and the point goes.
        G.Combo->Edit()->setCursorPosition(4);
        QTest::keyClick(G.Combo->Edit(), Qt::Key_Backspace);
        EXPECT_EQ(G.Combo->Text(), Allowed ? "12345" : "123.45") << Digits;
    }
}

TEST_F(ComboboxTest, UpAndDownStepThroughTheChoices) {
    ComboForm F;
    F.Combo->SetItems(Symbols);
    QTest::keyClick(F.Combo->Edit(), Qt::Key_Down);
    EXPECT_EQ(F.Combo->Text(), "EURUSD") << "an unknown value starts at the first choice";
    QTest::keyClick(F.Combo->Edit(), Qt::Key_Down);
    EXPECT_EQ(F.Combo->Text(), "GBPUSD");
    QTest::keyClick(F.Combo->Edit(), Qt::Key_Up);
    // The first Up leads from GBPUSD to EURUSD and the second stays there: stepping does not wrap
    // round to the end of the list.
    QTest::keyClick(F.Combo->Edit(), Qt::Key_Up);
    EXPECT_EQ(F.Combo->Text(), "EURUSD");
    FBeeps = 0;
    QTest::keyClick(F.Combo->Edit(), Qt::Key_Tab);
    EXPECT_EQ(FBeeps, 1);
}

// A pasted text is judged as a whole, so one that breaks the rules leaves the field empty and is
// not cut down to its valid part.
TEST_F(ComboboxTest, PasteFollowsTheValueRules) {
    struct Case {
        const char* Name;
        TKELMType Type;
        bool CheckMax;
        QString Clip, Expected;
    };
    // The maximum of 100 is set in each case but counts only with CheckMax, which refuses 150. For
    // a decimal number the blank is dropped and the comma becomes a point, so 1 000,5 is taken as
    // 1000.5.
    const std::vector<Case> Cases = {
        {"int in range", kstInteger, true, "50", "50"},
        {"int above", kstInteger, true, "150", ""},
        {"int text", kstInteger, false, "12a", ""},
        {"float blanks", kstFloat, false, "1 000,5", "1000.5"},
        {"first line", kstString, false, "abc\r\ndef", "abc"},
    };
    for (const Case& C : Cases) {
        ComboForm F;
        F.Combo->SetEditType(C.Type);
        F.Combo->SetPrecision(2);
        F.Combo->ValueConstraints().SetMaxInteger(100);
        F.Combo->SetCheckMaxValue(C.CheckMax);
        QApplication::clipboard()->setText(C.Clip);
        F.Combo->Edit()->Paste();
        EXPECT_EQ(F.Combo->Text(), C.Expected) << C.Name;
    }
    // In the list style the value can only come from the list, so pasting changes nothing.
    ComboForm L;
    L.Combo->SetStyle(kcsDropDownList);
    QApplication::clipboard()->setText("x");
    L.Combo->Edit()->Paste();
    EXPECT_EQ(L.Combo->Text(), "");
}

// Text arriving whole, whatever brings it (Ctrl+V, Shift+Insert, the X selection, a drop), passes
// the paste rules or changes nothing; the field offers no menu that would go round them.
TEST_F(ComboboxTest, TextArrivingWholeFollowsThePasteRules) {
    struct TCase {
        const char* Brought;
        const char* Expected;
    };
    // 42 is an integer within the maximum. 150 is above it, and a letter or the points of a date
    // make the text unreadable as an integer, so the field stays empty.
    const TCase Cases[] = {{"42", "42"}, {"150", ""}, {"4a", ""}, {"05.11.2026", ""}};
    for (const TWayIn Way : {wiCtrlV, wiShiftInsert, wiMenuPaste, wiMiddle, wiDrop})
        for (const TCase& Case : Cases) {
            SCOPED_TRACE(WayName(Way) + " <- " + Case.Brought);
            ComboForm F;
            F.Combo->SetEditType(kstInteger);
            F.Combo->ValueConstraints().SetMaxInteger(100);
            F.Combo->SetCheckMaxValue(true);
            QApplication::setActiveWindow(&F.Window);
            // Tells whether the text was brought to the field at all. If a way brings nothing, the
            // field must still be empty; the way by menu must find no menu to use.
            const bool Brought = BringIn(F.Combo->Edit(), QString::fromLatin1(Case.Brought), Way);
            if (Way == wiMenuPaste)
                EXPECT_FALSE(Brought) << "a menu showed";
            else
                EXPECT_EQ(F.Combo->Text(), QString::fromLatin1(Brought ? Case.Expected : ""));
        }
}

// An amount field takes a text whatever it holds, however it comes: a letter or a minus it takes not
// stays where it came and the field says why the text is no amount.
TEST_F(ComboboxTest, AnAmountTakesEveryTextAsItComesAndSaysWhyItIsNoAmount) {
    struct TCase {
        const char* Brought;
        const char* Reason; // none: an amount
    };
    // The minus alone decides in -0, although its value is no less than zero. 1200 has no reason
    // and is expected to be a valid amount.
    const TCase Cases[] = {{"12a", "Not an amount"}, {"-0", "No negative amounts"}, {"1200", nullptr}};
    for (const TWayIn Way : AllWaysIn())
        for (const TCase& Case : Cases) {
            SCOPED_TRACE(WayName(Way) + " <- " + Case.Brought);
            ComboForm F;
            F.Combo->SetStyle(kcsDropDown);
            F.Combo->SetEditType(kstFloat);
            F.Combo->SetPrecision(0);
            F.Combo->SetMaxDigitLength(8);
            // Called after the type, precision and number of digits are set; with it the field
            // takes texts that the paste rules above would turn away.
            F.Combo->SetTypedAmount(0);
            QApplication::setActiveWindow(&F.Window);
            const QString Text = QString::fromLatin1(Case.Brought);
            // Where a way brings nothing, the field has to be empty and there is no reason to
            // compare, so the case ends here.
            if (!BringIn(F.Combo->Edit(), Text, Way)) {
                EXPECT_EQ(F.Combo->Text(), QString()) << "nothing came";
                continue;
            }
            EXPECT_EQ(F.Combo->Text(), Text);
            // An empty refusal means that the text is an amount.
            EXPECT_EQ(F.Combo->TypedAmountRefusal(),
                      Case.Reason ? QString::fromLatin1(Case.Reason) : QString());
        }
}

// Goes through the separate settings of the field one after another on the same form, so later
// parts run with the earlier settings still in place.
TEST_F(ComboboxTest, FieldSettingsFontIndentReturnTabButtonAndScroll) {
    ComboForm F;
    QLineEdit Next(&F.Window);
    Next.move(20, 100);
    Next.show();
    F.Combo->SetItems(Symbols);

    // Font: taken into both value displays only when its face is installed.
    const QString Installed = QFontDatabase::families().value(0);
    // Without an installed font family the first font case would prove nothing.
    ASSERT_FALSE(Installed.isEmpty());
    struct FontCase {
        QString Family;
        bool Taken;
    };
    for (const FontCase& C : {FontCase{Installed, true}, FontCase{"No Such Face 7", false}}) {
        QFont Font(C.Family, 13);
        const QFont Before = F.Combo->Font();
        F.Combo->SetFont(Font);
        EXPECT_EQ(F.Combo->Font() == Font, C.Taken) << C.Family.toStdString();
        // The edit and the label must share one font, or the value would change its look with the
        // style.
        EXPECT_EQ(F.Combo->Edit()->font(), F.Combo->StaticText()->font());
        if (!C.Taken) {
            EXPECT_EQ(F.Combo->Font(), Before);
        }
    }
    // Checks that Font() also agrees with the label while the label is the part that shows the
    // value; the style is then set back for the steps below.
    F.Combo->SetStyle(kcsDropDownList);
    EXPECT_EQ(F.Combo->Font(), F.Combo->StaticText()->font());
    F.Combo->SetStyle(kcsDropDown);

    // TextTopIndent: the value's top margin is 7 plus the indent.
    for (int Indent : {0, -2, 3}) {
        // The edit and the label move together: an indent of -2 puts both at 5, and 3 puts them at
        // 10.
        F.Combo->SetTextTopIndent(Indent);
        EXPECT_EQ(F.Combo->TextTopIndent(), Indent);
        EXPECT_EQ(F.Combo->Edit()->y(), 7 + Indent);
        EXPECT_EQ(F.Combo->StaticText()->y(), 7 + Indent);
    }

    // The open-list button's image list and index are set apart.
    TImageList Icons(12, 12);
    Icons.Add(Stroke(12, Qt::black, 1.5, QPolygonF({QPointF(2, 4), QPointF(6, 8), QPointF(10, 4)})));
    Icons.Add(Stroke(12, Qt::red, 1.5, QPolygonF({QPointF(2, 8), QPointF(6, 4), QPointF(10, 8)})));
    EXPECT_EQ(F.Combo->ButtonImageIndex(), -1);
    // Setting the images leaves the index at -1, and setting the index further down leaves the
    // images as they are.
    F.Combo->SetIconImages(&Icons);
    EXPECT_EQ(F.Combo->IconImages(), &Icons);
    EXPECT_EQ(F.Combo->ButtonImageIndex(), -1);
    F.Combo->SetButtonImageIndex(1);
    EXPECT_EQ(F.Combo->ButtonImageIndex(), 1);
    EXPECT_EQ(F.Combo->IconImages(), &Icons);
    F.Save("combobox_button_image");

    // Scroll thumb: defaults, then the gap and opacity reach the list's thumb.
    EXPECT_EQ(F.Combo->ScrollPadding(), 5);
    EXPECT_EQ(F.Combo->ScrollOpacity(), 255);
    F.Combo->SetScrollPadding(9);
    F.Combo->SetScrollOpacity(128);
    // The settings are read back from the style sheet of the list's scroll bar: the padding
    // becomes the margin above and below the thumb, and the opacity the last number of its colour.
    const QString Sheet = F.Combo->ListBox()->verticalScrollBar()->styleSheet();
    EXPECT_TRUE(Sheet.contains("margin:9px 2px 9px 0")) << Sheet.toStdString();
    EXPECT_TRUE(Sheet.contains("rgba(204,195,184,128)")) << Sheet.toStdString();
    F.Combo->SetScrollWidth(3);
    EXPECT_TRUE(F.Combo->ListBox()->verticalScrollBar()->styleSheet().contains(",0)"))
        << "a thumb of 2 pixels is not drawn";

    // ReturnTab: Enter moves the focus on like Tab; off, Enter stays in the field.
    struct EnterCase {
        bool ReturnTab;
        bool MovesOn;
    };
    F.Window.activateWindow();
    for (const EnterCase& C : {EnterCase{true, true}, EnterCase{false, false}}) {
        F.Combo->SetReturnTab(C.ReturnTab);
        F.Combo->SetFocus();
        ASSERT_TRUE(F.Combo->Edit()->hasFocus());
        // With ReturnTab on, Enter passes the focus to the second line edit; off, the key is taken
        // without leaving the field.
        QTest::keyClick(F.Combo->Edit(), Qt::Key_Return);
        EXPECT_EQ(Next.hasFocus(), C.MovesOn) << C.ReturnTab;
        EXPECT_EQ(F.Combo->Edit()->hasFocus(), !C.MovesOn) << C.ReturnTab;
    }
    EXPECT_EQ(F.Combo->Text(), "") << "Enter never reaches the text";
}

// Logs the mouse events raised for the list and follows which rows are reported as selected, apart
// from the value finally chosen.
TEST_F(ComboboxTest, ListRaisesMouseEventsAndItemSelected) {
    ComboForm F;
    F.Combo->SetItems(Symbols);
    F.Combo->SetAddEmptyValueListItem(true);
    F.Combo->SetEmptyValueListItem("Nothing found");
    QStringList Log;
    // Shows whether an event names the list as its sender, which is what the handlers are meant to
    // receive.
    auto Name = [&](QObject* Sender) { return Sender == F.Combo->ListBox() ? QString("list") : QString("?"); };
    F.Combo->OnMouseDown = [&](QObject* S, Qt::MouseButton B, const QPoint&) {
        Log << QString("down %1 %2").arg(Name(S)).arg(int(B));
    };
    F.Combo->OnMouseUp = [&](QObject* S, Qt::MouseButton B, const QPoint&) {
        Log << QString("up %1 %2").arg(Name(S)).arg(int(B));
    };
    int Moves = 0;
    F.Combo->OnMouseMove = [&](QObject* S, Qt::MouseButtons, const QPoint&) { Moves += S == F.Combo->ListBox(); };
    QList<int> Selected;
    F.Combo->OnItemSelected = [&](QObject* S, int Row) {
        EXPECT_EQ(S, F.Combo->ListBox());
        Selected << Row;
    };
    F.Combo->DropDown();
    QWidget* V = F.Combo->ListBox()->viewport();
    const QPoint Row2 = F.Combo->ListBox()->visualRect(F.Combo->ListModel()->index(2)).center();
    MovePointer(V, Row2);
    // At least one move is asked for and no exact number, since the pointer may cause more than
    // one.
    EXPECT_GE(Moves, 1);
    QTest::mousePress(V, Qt::RightButton, {}, Row2);
    QTest::mouseRelease(V, Qt::RightButton, {}, Row2);
    EXPECT_TRUE(Selected.isEmpty()) << "the right button selects nothing";
    QTest::mousePress(V, Qt::LeftButton, {}, Row2);
    // The left press already selects the row; the text of the box follows with the release.
    EXPECT_EQ(Selected, QList<int>{2});
    QTest::mouseRelease(V, Qt::LeftButton, {}, Row2);
    // Qt numbers the left button 1 and the right button 2, so the right click comes first in the
    // log.
    EXPECT_EQ(Log, QStringList({"down list 2", "up list 2", "down list 1", "up list 1"}));
    EXPECT_EQ(F.Combo->Text(), "USDJPY");

    // The keys in the list select too; the placeholder never.
    F.Combo->DropDown();
    Selected.clear();
    QTest::keyClick(F.Combo->ListBox(), Qt::Key_Down);
    // The list opens on the current value, USDJPY at row 2, so Down selects row 3.
    EXPECT_EQ(Selected, QList<int>{3});
    F.Combo->Filter().SetVisible(true);
    F.Combo->DropDown();
    Type(F.Combo->Filter().Edit(), "qq");
    // Makes sure that the single row is the placeholder, so that the missing selection below is
    // not due to an empty list.
    ASSERT_TRUE(F.Combo->ListModel()->IsPlaceholder(0));
    Selected.clear();
    const QPoint Row0 = F.Combo->ListBox()->visualRect(F.Combo->ListModel()->index(0)).center();
    QTest::mousePress(V, Qt::LeftButton, {}, Row0);
    QTest::mouseRelease(V, Qt::LeftButton, {}, Row0);
    EXPECT_TRUE(Selected.isEmpty());
}

// Sets the look of the search box and the list, then checks sizes, the copied picture, the font
// and the colour under the pointer.
TEST_F(ComboboxTest, SearchBoxLook) {
    ComboForm F(QPoint(20, 20), QSize(320, 300));
    F.Combo->SetItems(Symbols);
    F.Combo->SetText("GBPUSD");
    auto& Box = F.Combo->Filter();
    Box.SetVisible(true);
    Box.SetEmptyText("Search symbol");
    Box.SetBackgroundColor(0xF7F4F2);
    Box.SetBackgroundHoverColor(0xFAFAFA);
    Box.SetBorderWidth(1);
    Box.SetLineHeight(2);
    Box.SetRoundingType(rtBoth);
    Box.SetRounding(5);
    TAdvGDIPPicture Magnifier;
    QImage Glass(12, 12, QImage::Format_ARGB32_Premultiplied);
    Glass.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is passed on, since an image should
        // not be used elsewhere while it is being painted on.
        QPainter P(&Glass);
        P.setRenderHint(QPainter::Antialiasing);
        P.setPen(QPen(QColor(0x75, 0x75, 0x75), 1.5));
        P.drawEllipse(QRectF(1, 1, 7, 7));
        P.drawLine(QPointF(7.5, 7.5), QPointF(11, 11));
    }
    Magnifier.SetImage(Glass);
    Box.SetPictureSearch(Magnifier);
    EXPECT_FALSE(Box.PictureSearch().Empty()) << "assigning copies the picture";
    // Clearing the original must leave the box's picture intact, which shows that the two are
    // separate.
    Magnifier.Clear();
    EXPECT_FALSE(Box.PictureSearch().Empty());
    const QString Installed = QFontDatabase::families().value(0);
    Box.SetFont(QFont(Installed, 11));
    // A face that is not installed is ignored, so the box keeps the font set just before.
    Box.SetFont(QFont("No Such Face 7", 11));
    EXPECT_EQ(Box.Font().family(), Installed);
    EXPECT_EQ(Box.Edit()->font().family(), Installed);

    auto& List = F.Combo->SettingList();
    List.SetShadowOffset(3);
    List.SetShadowColor(0xE1E1E1);
    List.SetRoundingType(rtBottom);
    F.Combo->SettingSelectedItem().SetRoundingType(rtLeft);
    F.Combo->DropDown();
    auto* Panel = Box.Container();
    EXPECT_EQ(Panel->height(), 28);
    // 25 pixels on the left leave room for the picture and 2 remain on the right. The edit is 16
    // high in a panel of 28, with 6 above and 6 below.
    EXPECT_EQ(Box.Edit()->geometry(), QRect(25, 6, Panel->width() - 27, 16));
    // The shadow's room lies right and below the rows.
    const QMargins Room = F.Combo->ParentList()->layout()->contentsMargins();
    // One pixel on each side is the frame; the shadow's offset of 3 is added on the right and
    // below, giving 4.
    EXPECT_EQ(Room, QMargins(1, 1, 1 + 3, 1 + 3));

    // Hover: the hover colour only while the pointer is over the box (the edit unfocused).
    Box.Edit()->clearFocus();
    MovePointer(Panel, QPoint(100, 10));
    EXPECT_EQ(Panel->Fill().Color(), 0xFAFAFAu);
    PointerAway(Panel);
    EXPECT_EQ(Panel->Fill().Color(), 0xF7F4F2u);
    Type(Box.Edit(), "us");
    // Eight entries contain us: the seven with USD in them, and US500*.
    EXPECT_EQ(F.Combo->ListModel()->rowCount(), 8);
    Box.Edit()->setFocus();
    F.Save("combobox_search_look");
}

// Copies a record into another one that has a handler, so both the values and the notices can be
// checked.
TEST_F(ComboboxTest, LookRecordsCopyEveryProperty) {
    TSettingList A, B;
    A.SetRoundingType(rtTop);
    A.SetShadowColor(0x123456);
    A.SetShadowType(stSurround);
    A.SetShadowOffset(4);
    int Changes = 0;
    B.OnChange = [&] { ++Changes; };
    B.Assign(A);
    EXPECT_EQ(B.RoundingType(), rtTop);
    EXPECT_EQ(B.ShadowColor(), 0x123456u);
    EXPECT_EQ(B.ShadowType(), stSurround);
    EXPECT_EQ(B.ShadowOffset(), 4);
    // Each of the four properties set in A announces itself; the copy is not gathered into one
    // change.
    EXPECT_EQ(Changes, 4);
    TSettingSelectedItem S, T;
    S.SetRoundingType(rtRight);
    T.Assign(S);
    EXPECT_EQ(T.RoundingType(), rtRight);
    // A new record shows the defaults that apply when a dialog sets nothing.
    EXPECT_EQ(TSettingList().ShadowColor(), 0xF0FFFFu);
    EXPECT_EQ(TSettingList().ShadowType(), stRightBottom);
    EXPECT_EQ(TSettingList().RoundingType(), rtBoth);
}

// Uses no fixture, as the path is plain geometry and needs neither a window nor the clock.
TEST(ComboboxRoundedPath, OnlyTheNamedCornersAreRounded) {
    const QRectF R(0, 0, 40, 20);
    struct Case {
        TFillRoundingType Type;
        bool TopLeft, TopRight, BottomRight, BottomLeft;
    } Cases[] = {{rtNone, false, false, false, false}, {rtTop, true, true, false, false},
                 {rtBottom, false, false, true, true}, {rtBoth, true, true, true, true},
                 {rtLeft, true, false, false, true},   {rtRight, false, true, true, false}};
    for (const Case& C : Cases) {
        // With a radius of 5 the arc's centre lies at (5, 5). The point (0.2, 0.2) is about 6.8
        // away from it and so outside a rounded corner, while a square corner contains it.
        const QPainterPath P = RoundedPath(R, 5, C.Type);
        // A rounded corner leaves its very corner point outside the shape.
        EXPECT_EQ(!P.contains(QPointF(0.2, 0.2)), C.TopLeft) << C.Type;
        EXPECT_EQ(!P.contains(QPointF(39.8, 0.2)), C.TopRight) << C.Type;
        EXPECT_EQ(!P.contains(QPointF(39.8, 19.8)), C.BottomRight) << C.Type;
        EXPECT_EQ(!P.contains(QPointF(0.2, 19.8)), C.BottomLeft) << C.Type;
        // The middle belongs to the shape whichever corners are rounded, so an empty path cannot
        // pass.
        EXPECT_TRUE(P.contains(QPointF(20, 10)));
    }
}
