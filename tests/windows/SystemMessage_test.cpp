/*
 * Exercises the message window in its two lives. A modal window runs its own loop inside the
 * constructor, so a test queues its clicks first and reads ModalResult once the constructor
 * returns. A modeless notice returns at once and later frees itself, which the tests observe
 * through a QPointer turning null. Time is moved by hand with TManualClock, and Pump is called
 * before checking that a notice is gone. Later tests anchor a notice to an input field, where a
 * change in the field or the loss of focus ends it instead of the delay. The last test checks
 * which texts get the success sign and which the warning.
 */
#include "Windows_fixture.h"

#include "ClientLayer/Captions.h"
#include "components/KELMCalendarPicker/DateTimeInput.h"
#include "connections/windows/SystemMessage.h"
#include "platform/widgets/AdvGlowImageButton.h"
#include "platform/widgets/NoticePlacement.h"
#include "platform/widgets/PlatformHooks.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

class SystemMessageTest : public WindowsTest {
protected:
    // The owner must be visible: under a hidden owner the window is not shown and a question
    // returns at once with result 0.
    SystemMessageTest() { Owner.show(); }

    // Runs Action inside the modal loop the constructor is about to enter.
    static void InModalLoop(std::function<void(TSystemMessageForm&)> Action) {
        // A zero timer fires only when an event loop runs. It is therefore queued before the form
        // is constructed and runs inside the constructor's loop. Action is copied into the lambda
        // because this function has returned by then.
        QTimer::singleShot(0, [Action] {
            auto* Form = qobject_cast<TSystemMessageForm*>(QApplication::activeModalWidget());
            // ASSERT_TRUE returns from this lambda only, not from the test; it keeps Action from
            // getting a null form.
            ASSERT_TRUE(Form);
            Action(*Form);
        });
    }
    static void ClickOn(QWidget* W) { QTest::mouseClick(W, Qt::LeftButton, {}, QPoint(5, 5)); }

    TFakeMainWindow Main;
    // Bound to a member of Main, so Main has to stay declared before it.
    QWidget& Owner = Main.Widget;
};

} // namespace

TEST_F(SystemMessageTest, ANoticeClosesItselfAfterEachDelay) {
    // Each delay is checked on both sides of its limit: for 1000 the notice is still visible at
    // 999 ms and gone at 1000 ms.
    for (int Delay : {1000, 2000, 3000, 4000, 5000}) {
        SCOPED_TRACE(Delay);
        TManualClock Clock;
        QPointer<TSystemMessageForm> Form = ShowSystemMessage(&Owner, QStringLiteral("Invalid value"), Delay);
        ASSERT_TRUE(Form);
        EXPECT_TRUE(Form->isVisible());
        EXPECT_FALSE(Form->isModal());
        EXPECT_FALSE(Form->ControlPnlG()->isVisible());
        EXPECT_EQ(Form->height(), 86);
        EXPECT_EQ(Form->Label1()->x(), 65);
        // The 83 pixels are the 65 to the left of the label plus 18 to its right, so a label 100
        // pixels wide gives a window of 183.
        EXPECT_EQ(Form->width(), Form->Label1()->width() + 83);
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("Information"));
        if (Delay == 3000)
            SavePicture(Form, QStringLiteral("message_notice"));
        // Stops one millisecond short, so that a notice closing too early fails here and not at
        // the next step.
        Clock.Advance(Delay - 1);
        EXPECT_TRUE(Form->isVisible());
        Clock.Advance(1);
        Pump();
        EXPECT_TRUE(Form.isNull()); // a modeless notice frees itself
    }
}

TEST_F(SystemMessageTest, AModalNoticeReturnsCancelWhenItsTimerCloses) {
    TManualClock Clock;
    bool StillOpen = false;
    // The constructor below blocks until the window closes, so the clock has to be advanced from
    // inside its loop. Capturing locals by reference works because they outlive that loop.
    InModalLoop([&](TSystemMessageForm& F) {
        Clock.Advance(1999);
        StillOpen = F.isVisible();
        Clock.Advance(1);
    });
    // The arguments after the text are buttons, picture, auto-hide, delay, modal and update offer.
    // This modal window lives on the stack and is still there after closing, so its result can be
    // read.
    TSystemMessageForm Form(&Owner, QStringLiteral("Position closed"), false, QImage(), true, 2000, true,
                            false);
    EXPECT_TRUE(StillOpen);
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(Form.ModalResult(), TSystemMessageForm::mrCancel);
}

// Yes gives 1, No gives 7 and closing the window without a button gives 2, so callers can tell a
// refusal from a dismissal.
TEST_F(SystemMessageTest, QuestionsAnswerYesNoOrCancel) {
    struct Case {
        const char* Name;
        std::function<void(TSystemMessageForm&)> Answer;
        int Result;
    } Cases[] = {
        {"yes", [](TSystemMessageForm& F) { ClickOn(F.OKBtn()); }, 1},
        {"no", [](TSystemMessageForm& F) { ClickOn(F.CancelBtn()); }, 7},
        {"close box", [](TSystemMessageForm& F) { F.close(); }, 2},
        // A click on the text does nothing while the buttons are shown.
        {"text then no",
         [](TSystemMessageForm& F) {
             ClickOn(F.Label1());
             ClickOn(F.Image1());
             ClickOn(F.CancelBtn());
         },
         7},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Focus is recorded inside the loop, while the window is still open, and checked after the
        // constructor has returned.
        bool Focused = false;
        InModalLoop([&](TSystemMessageForm& F) {
            Focused = F.focusWidget() == F.OKBtn();
            // The picture has to be taken before the answer, which closes the window.
            if (QString::fromLatin1(C.Name) == "yes")
                SavePicture(&F, QStringLiteral("message_question"));
            C.Answer(F);
        });
        // The form with two captions is the question: it runs modally without a flag, as
        // IsShowModal confirms below.
        TSystemMessageForm Form(&Owner, QStringLiteral("Download file journal_20261212.log?"), CWCtYes,
                                CWCtNO);
        EXPECT_EQ(Form.ModalResult(), C.Result);
        EXPECT_TRUE(Form.IsShowModal());
        EXPECT_TRUE(Focused);
    }
}

TEST_F(SystemMessageTest, AModalNoticeWithButtonsIsReadThroughTheModuleVariable) {
    InModalLoop([](TSystemMessageForm& F) {
        EXPECT_EQ(F.OKBtn()->Caption(), QStringLiteral("Yes"));
        // A delay of 3000 is passed, but auto-hide is false and buttons are shown, so the timer
        // stays off and the window waits for an answer.
        EXPECT_EQ(F.Timer1()->Enabled(), false);
        ClickOn(F.OKBtn());
    });
    // The assignment happens only after the constructor returns, so inside the loop the window is
    // reached through F. Afterwards the variable still points to the closed window and its result
    // can be read.
    SystemMessageForm = new TSystemMessageForm(&Owner, QStringLiteral("Delete the symbol EURUSD?"), true,
                                               QImage(), false, 3000, true, false);
    EXPECT_EQ(SystemMessageForm->ModalResult(), 1);
    // With its row of buttons the window is 103 pixels high, against 86 for a one-line notice
    // without them.
    EXPECT_EQ(SystemMessageForm->height(), 103);
    // Closing does not free a modal window, unlike a modeless notice, so whoever created it has to
    // delete it.
    delete SystemMessageForm.data();
}

TEST_F(SystemMessageTest, AClickAnywhereClosesANoticeWithoutButtons) {
    // QPointer turns null when its object is destroyed, which makes the self-deletion visible
    // without touching freed memory.
    QPointer<TSystemMessageForm> Forms[3];
    for (auto& F : Forms)
        F = new TSystemMessageForm(&Owner, QStringLiteral("Connection to the server is missing"), false,
                                   QImage(), false, 3000, false, false);
    // The three clicks land on the label, the picture and the bare panel, since each of them has
    // to pass the click on to the window.
    ClickOn(Forms[0]->Label1());
    ClickOn(Forms[1]->Image1());
    QTest::mouseClick(Forms[2]->AdvPanel1(), Qt::LeftButton, {}, QPoint(200, 70));
    Pump();
    for (auto& F : Forms)
        EXPECT_TRUE(F.isNull());

    // Without a click and without a time of its own it still goes: one that stayed would stand over
    // the console and every later notice below it.
    for (const auto& [AutoHide, Delay] : {std::pair(false, 1000), std::pair(true, 0), std::pair(false, 0)}) {
        SCOPED_TRACE(Delay);
        TManualClock Clock;
        QPointer<TSystemMessageForm> Unclicked = new TSystemMessageForm(
            &Owner, QStringLiteral("Position 7 not found"), false, QImage(), AutoHide, Delay, false, false);
        Clock.Advance(TSystemMessageForm::cLongestNoticeMs - 1);
        Pump();
        ASSERT_FALSE(Unclicked.isNull());
        EXPECT_TRUE(Unclicked->isVisible());
        Clock.Advance(1);
        Pump();
        EXPECT_TRUE(Unclicked.isNull());
    }
}

TEST_F(SystemMessageTest, ButtonsKeepTheirRoomAndTheWindowFitsThem) {
    InModalLoop([](TSystemMessageForm& F) {
        EXPECT_EQ(F.OKBtn()->width(), 75);
        EXPECT_EQ(F.CancelBtn()->width(), 75);
        EXPECT_EQ(F.width(), 177);
        // Worked out from the right edge: No starts at 177 - 75 - 2 = 100, and Yes at 100 - 75 - 5
        // = 20. The 2 is the right margin and the 5 the gap between the buttons.
        EXPECT_EQ(F.CancelBtn()->x(), 177 - 75 - 2);
        EXPECT_EQ(F.OKBtn()->x(), F.CancelBtn()->x() - 75 - 5);
        SavePicture(&F, QStringLiteral("message_short_question"));
        // Closing ends the modal loop; without it the constructor below would not return.
        F.close();
    });
    TSystemMessageForm Short(&Owner, QStringLiteral("Ok?"), CWCtYes, CWCtNO);

    // A translated caption wider than a 75-pixel button gets the room its text needs.
    const QString Long = QStringLiteral("Confirm the deletion now");
    InModalLoop([&](TSystemMessageForm& F) {
        const int Text = QFontMetrics(F.OKBtn()->font()).horizontalAdvance(Long);
        // Guards the test itself: a text narrower than 75 pixels would fit the standard button and
        // prove nothing about widening.
        EXPECT_GE(Text, 75);
        // The button is its text plus 20 pixels. A text of 150 gives a button of 170, and the
        // window then needs at least 170 + 75 + 7 = 252, where 7 is the gap of 5 and the margin of
        // 2.
        EXPECT_EQ(F.OKBtn()->width(), Text + 20);
        EXPECT_GE(F.width(), F.OKBtn()->width() + F.CancelBtn()->width() + 7);
        // Buttons are placed from the right, so a window that had not grown would push this one
        // past the left edge.
        EXPECT_GE(F.OKBtn()->x(), 0);
        SavePicture(&F, QStringLiteral("message_long_caption"));
        F.close();
    });
    TSystemMessageForm Wide(&Owner, QStringLiteral("Ok?"), Long, CWCtNO);
}

TEST_F(SystemMessageTest, TheUpdateOfferNeedsButtons) {
    // The last argument asks for the update offer while the buttons are off. The offer's captions
    // are then not applied and the button keeps its usual "Yes".
    QPointer<TSystemMessageForm> NoButtons = new TSystemMessageForm(
        &Owner, QStringLiteral("A new version is available"), false, QImage(), false, 0, false, true);
    EXPECT_FALSE(NoButtons->ControlPnlG()->isVisible());
    EXPECT_EQ(NoButtons->OKBtn()->Caption(), QStringLiteral("Yes"));
    NoButtons->close();

    InModalLoop([](TSystemMessageForm& F) {
        EXPECT_EQ(F.OKBtn()->Caption(), QStringLiteral("Update now"));
        EXPECT_EQ(F.CancelBtn()->Caption(), QStringLiteral("Close"));
        EXPECT_GE(F.OKBtn()->width(), 75);
        // Strictly wider than the text itself, so the caption does not touch the button's edges.
        EXPECT_GT(F.OKBtn()->width(), QFontMetrics(F.OKBtn()->font()).horizontalAdvance(cSMNow));
        SavePicture(&F, QStringLiteral("message_update_offer"));
        ClickOn(F.CancelBtn());
    });
    TSystemMessageForm Offer(&Owner, QStringLiteral("A new version is available"), true, QImage(), false, 0,
                             true, true);
    // "Close" is the second button, so it answers 7 like "No", not the 2 that closing the window
    // gives.
    EXPECT_EQ(Offer.ModalResult(), 7);
}

TEST_F(SystemMessageTest, AHiddenOwnerShowsNothing) {
    Owner.hide();
    // No action is queued here because no modal loop starts: the constructor returns at once. The
    // result 0 differs from all three answers 1, 7 and 2.
    TSystemMessageForm Question(&Owner, QStringLiteral("Download file?"), CWCtYes, CWCtNO);
    EXPECT_EQ(Question.ModalResult(), 0); // callers read it as "No"
    EXPECT_FALSE(Question.isVisible());

    TManualClock Clock;
    // The notice is created but stays invisible. Its timer still runs, so it is freed after its
    // 1000 ms like a visible one.
    QPointer<TSystemMessageForm> Notice = ShowSystemMessage(&Owner, QStringLiteral("Saved"), 1000);
    EXPECT_FALSE(Notice->isVisible());
    Clock.Advance(1000);
    Pump();
    EXPECT_TRUE(Notice.isNull());
}

TEST_F(SystemMessageTest, ServerTextIsShownAsText) {
    const QString Text = QStringLiteral("Group <b>VIP</b> & <img src=x> deleted");
    QPointer<TSystemMessageForm> Form = ShowSystemMessage(&Owner, Text, 3000);
    // By default a QLabel guesses the format and would render text like this as markup, so the
    // format has to be set to plain text explicitly.
    EXPECT_EQ(Form->Label1()->textFormat(), Qt::PlainText);
    EXPECT_EQ(Form->Label1()->text(), Text);
    SavePicture(Form, QStringLiteral("message_markup_as_text"));
    Form->close();

    // A message of several lines gets the height it needs.
    Form = ShowSystemMessage(&Owner, QStringLiteral("Line one\nLine two\nLine three\nLine four"), 3000);
    // The window has to reach at least to the label's lower edge, otherwise the last lines would
    // be cut off.
    EXPECT_GE(Form->height(), Form->Label1()->y() + Form->Label1()->height());
    SavePicture(Form, QStringLiteral("message_several_lines"));
    Form->close();
}

// A notice about an editor's field: it leaves the field, every other field and every button of the
// editor in view (below the field, or beside, above or further down where the screen ends or a
// button or field stands, else beside the editor) and goes as soon as the field changes or loses the
// focus, not before.
TEST_F(SystemMessageTest, ANoticeAboutAFieldStandsClearOfItAndItsButtonsAndGoesWhenTheFieldChanges) {
    struct TCase {
        const char* Name;
        // A value of -1 puts the field at the foot of an editor that stands at the bottom of the
        // screen.
        int FieldTop;      // the field's place in the editor, whose top is 100 pixels down the screen
        bool ButtonBelow;  // a button right under the field
        bool FieldsAround; // other fields right under, above and beside the field
        int ChangeAtMs;    // when the manager types into the field (-1: never)
        int LeaveAtMs;     // when the manager moves to the other field (-1: never)
        int GoneAtMs;      // when the notice is gone (-1: still there at 10 s)
    };
    // Every notice here is given 1000 ms, but once anchored it no longer obeys that time. A field
    // changed at 4000 ms keeps its notice until 4000, and an untouched one keeps it past 10 s.
    const TCase Cases[] = {
        {"changed-before-the-time", 40, false, false, 300, -1, 300},
        {"changed-after-the-time", 40, false, false, 4000, -1, 4000},
        {"never-changed", 40, false, false, -1, -1, -1},
        {"left-for-another-field", 40, false, false, -1, 2000, 2000},
        {"field-at-the-screen-bottom", -1, false, false, 1500, -1, 1500},
        {"a-button-under-the-field", 40, true, false, -1, -1, -1},
        {"fields-all-around", 40, false, true, -1, -1, -1},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TManualClock Clock;
        QDialog Editor(&Owner);
        // Qt ignores a change of modality while a window is visible, so this is set before show().
        Editor.setWindowModality(Qt::ApplicationModal);
        const QRect Screen = Owner.screen()->availableGeometry();
        auto* Other = new QLineEdit(&Editor);
        Other->setGeometry(10, 10, 160, 22);
        auto* Field = new QLineEdit(&Editor);
        Editor.resize(300, 200);
        // At the bottom: the editor's lower edge on the screen's, the field at the editor's foot.
        const bool AtBottom = Case.FieldTop < 0;
        // On a screen whose last row is 767 the editor starts at 567, and the field takes rows 737
        // to 758, frame aside. Nine rows remain below it, too few for a notice 86 pixels high, so
        // the notice has to go elsewhere.
        Editor.move(Screen.left() + 100, AtBottom ? Screen.bottom() - 200 : Screen.top() + 100);
        Field->setGeometry(10, AtBottom ? 170 : Case.FieldTop, 160, 22);
        QPushButton* Add = nullptr;
        if (Case.ButtonBelow) {
            Add = new QPushButton(QStringLiteral("Add"), &Editor);
            // With the field at 40 to 61 the button starts at 66, which leaves four free rows, so
            // a notice placed directly below would cover it.
            Add->setGeometry(10, Case.FieldTop + 26, 160, 26);
        }
        // With the field at 40 the others start at 66 below it, 14 above it and 174 across, and a
        // large one fills rows 92 to 191. No gap inside the editor can hold the notice.
        if (Case.FieldsAround)
            for (const QRect& At :
                 {QRect(10, Case.FieldTop + 26, 160, 22), QRect(10, Case.FieldTop - 26, 160, 22),
                  QRect(174, Case.FieldTop, 120, 22), QRect(10, Case.FieldTop + 52, 280, 100)})
                (new QLineEdit(&Editor))->setGeometry(At);
        Editor.show();
        // Qt gives the keyboard focus only within the active window, so the editor is activated
        // before the field asks for the focus.
        QApplication::setActiveWindow(&Editor);
        Field->setFocus();
        Pump();
        // The field is found although it belongs to the editor and not to Owner itself. Without
        // this precondition the notice would be anchored to something else and the checks below
        // would mean nothing.
        ASSERT_EQ(FieldInFocus(&Owner), Field);

        QPointer<TSystemMessageForm> Notice =
            ShowSystemMessage(&Owner, QStringLiteral("Invalid value in field Price"), 1000);
        // Anchoring comes after showing: the notice already exists and is then placed in relation
        // to the field.
        Notice->AnchorToField(FieldInFocus(&Owner));
        Pump();
        const QRect FieldRect = ControlArea(Field);
        EXPECT_FALSE(Notice->frameGeometry().intersects(FieldRect));
        EXPECT_FALSE(Notice->geometry().intersects(FieldRect));
        EXPECT_TRUE(Screen.contains(Notice->geometry())) << Notice->geometry().y();
        // Checks each visible child of the editor, so a control added to a case is covered without
        // further code.
        for (const QWidget* Else : Editor.findChildren<QWidget*>()) {
            if (Else != Field && Else->isVisible()) {
                // The notice is a window of its own with screen coordinates, so the child's
                // rectangle is mapped to the screen before the two are compared.
                EXPECT_FALSE(
                    Notice->frameGeometry().intersects(QRect(Else->mapToGlobal(QPoint(0, 0)), Else->size())))
                    << Else->metaObject()->className() << " covered";
            }
        }
        // Directly below is expected only where nothing stands in the way; the other cases just
        // require that nothing is covered.
        if (!Add && !AtBottom && !Case.FieldsAround) {
            EXPECT_GT(Notice->y(), FieldRect.bottom()); // below the field, where the eye goes next
        }
        // The manager's typing elsewhere changes nothing.
        Other->setText(QStringLiteral("x"));
        // Builds the moments to look at: around the nominal 1000 ms, at the event, one millisecond
        // before the expected end, and at 10 s. A change at 4000 gives 999, 1000, 3999, 4000 and
        // 10000. The -1 entries, and the -2 they lead to, are left out.
        std::vector<int> Moments = {999, 1000, 10000};
        for (const int At : {Case.ChangeAtMs, Case.LeaveAtMs, Case.GoneAtMs - 1})
            if (At >= 0)
                Moments.push_back(At);
        // Sorting keeps the clock moving forward, and std::unique removes only neighbouring
        // duplicates, so it has to come second.
        std::sort(Moments.begin(), Moments.end());
        Moments.erase(std::unique(Moments.begin(), Moments.end()), Moments.end());
        int Now = 0;
        for (const int At : Moments) {
            // Advance takes a step and not a time of day: going from 1000 to 3999 passes 2999.
            Clock.Advance(At - Now);
            Now = At;
            Pump();
            // The event is applied before the check at the end of the pass, so at 4000 the notice
            // is already expected to be gone.
            if (At == Case.ChangeAtMs || At == Case.LeaveAtMs) {
                ASSERT_FALSE(Notice.isNull()) << "gone before the field changed or lost the focus";
                if (At == Case.ChangeAtMs)
                    Field->setText(QStringLiteral("1.25"));
                else {
                    QApplication::setActiveWindow(&Editor);
                    Other->setFocus(Qt::TabFocusReason);
                }
                Pump();
            }
            // A case with -1 is not expected to end at any moment; in the others the notice stays
            // gone from GoneAtMs on.
            const bool Gone = Case.GoneAtMs >= 0 && Now >= Case.GoneAtMs;
            EXPECT_EQ(Notice.isNull(), Gone) << Now;
        }
        // Only the cases in which nobody changed or left the field get here.
        if (!Notice.isNull()) {
            SavePicture(&Editor, QStringLiteral("field_notice_editor"));
            // The field going takes its notice with it.
            Editor.hide();
            Field->hide();
            Pump();
            EXPECT_TRUE(Notice.isNull());
        }
    }
}

// A date box reads what is typed into it only once the typing is done: its notice goes with the
// first key typed, not when the date is read (or never, when the typing is refused).
TEST_F(SystemMessageTest, ADateBoxsNoticeGoesWithWhatIsTypedIntoIt) {
    QDialog Editor(&Owner);
    Editor.setWindowModality(Qt::ApplicationModal);
    auto* Date = new TDateTimeInputOf<QDateEdit>(&Editor);
    Date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    Date->setDate(QDate(2026, 11, 20));
    Date->setGeometry(10, 10, 160, 22);
    Editor.resize(300, 200);
    Editor.show();
    QApplication::setActiveWindow(&Editor);
    Date->setFocus();
    Pump();
    QPointer<TSystemMessageForm> Notice =
        ShowSystemMessage(&Owner, QStringLiteral("Open date: Invalid parameter"), 1000);
    Notice->AnchorToField(FieldInFocus(&Owner));
    Pump();
    ASSERT_FALSE(Notice.isNull());
    // The anchor is the date box as a whole, not the line edit inside it.
    ASSERT_EQ(Notice->AnchoredField(), Date);
    // A key press that alters no text, so the notice cannot simply end on any key. It also selects
    // the old date, which the next keys replace.
    QTest::keyClick(Date, Qt::Key_A, Qt::ControlModifier);
    Pump();
    EXPECT_FALSE(Notice.isNull()) << "a selection changes nothing";
    // The format wants four digits for the year and only two are typed, so the entry is still
    // unfinished when the notice has to go.
    QTest::keyClicks(Date, QStringLiteral("17.11.26"));
    Pump();
    EXPECT_TRUE(Notice.isNull());
}

// A field has one notice however often its fault is told; a grid's notice goes once a cell of it is
// typed right (the keys go to the cell's editor, never to the grid).
TEST_F(SystemMessageTest, AFieldHasOneNoticeAndAGridsGoesWithTheFixedCell) {
    QDialog Editor(&Owner);
    auto* Field = new QLineEdit(&Editor);
    Field->setGeometry(10, 10, 160, 22);
    auto* Grid = new QTableWidget(3, 2, &Editor);
    Grid->setGeometry(10, 50, 260, 120);
    Grid->setItem(1, 1, new QTableWidgetItem(QStringLiteral("25:00")));
    Editor.resize(300, 200);
    Editor.show();
    QApplication::setActiveWindow(&Editor);
    Field->setFocus();
    Pump();
    // Tells a fault the way a window does: show the notice, anchor it, let events run. The
    // returned QPointer lets the test see whether that notice is still alive.
    auto Told = [this](QWidget* At) {
        QPointer<TSystemMessageForm> N =
            ShowSystemMessage(&Owner, QStringLiteral("Margin: Invalid parameter"), 1000);
        N->AnchorToField(At);
        Pump();
        return N;
    };
    // Counts the visible message windows of the whole application, so a leftover from either
    // control would show up; each match adds 1.
    auto Shown = [] {
        int Count = 0;
        for (QWidget* W : QApplication::topLevelWidgets())
            Count += qobject_cast<TSystemMessageForm*>(W) && W->isVisible();
        return Count;
    };
    QPointer<TSystemMessageForm> First = Told(Field);
    QPointer<TSystemMessageForm> Second = Told(Field);
    // The first notice may be either freed already or just hidden; both count as replaced.
    EXPECT_TRUE(First.isNull() || !First->isVisible());
    ASSERT_FALSE(Second.isNull());
    EXPECT_EQ(Shown(), 1);
    Field->setText(QStringLiteral("1.25"));
    Pump();
    EXPECT_EQ(Shown(), 0);

    Grid->setFocus();
    Grid->setCurrentCell(1, 1);
    QPointer<TSystemMessageForm> Cell = Told(Grid);
    // Opening the cell's editor moves the focus from the grid to a child of it, which must not
    // count as leaving the field.
    Grid->editItem(Grid->item(1, 1));
    Pump();
    // Item views create their cell editors as children of the viewport, so the search starts
    // there.
    auto* CellEditor = Grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(CellEditor, nullptr);
    EXPECT_FALSE(Cell.isNull()) << "the cell's editor is still the grid";
    CellEditor->selectAll();
    QTest::keyClicks(CellEditor, QStringLiteral("22:00"));
    // Return commits the text to the item; until then the cell still holds "25:00".
    QTest::keyClick(CellEditor, Qt::Key_Return);
    Pump();
    EXPECT_EQ(Grid->item(1, 1)->text(), QStringLiteral("22:00"));
    EXPECT_EQ(Shown(), 0);
}

// Every window's success notice, as the window fills it in, shows the success sign; a notice that
// tells of something else (a refusal, the order filled instead of deleted, another user's change)
// the warning. The windows' own tests check which text each one shows.
TEST_F(SystemMessageTest, EveryWindowsSuccessNoticeCarriesTheSuccessSign) {
    // The two reference pictures have to differ, otherwise each comparison below would pass with
    // either sign.
    const QImage Success = TSystemMessageForm::SuccessPicture();
    const QImage Warning = TSystemMessageForm::DefaultPicture();
    ASSERT_NE(Success, Warning);
    // Each value replaces the first "%s" still left, so 0.05 and 0.1 go into the first and second
    // place. The caption needs a "%s" for every value. It is taken by value, which leaves the
    // shared caption unchanged.
    auto Fill = [](QString Caption, const QStringList& Values) {
        for (const QString& Value : Values)
            Caption.replace(Caption.indexOf(QLatin1String("%s")), 2, Value);
        return Caption;
    };
    struct TCase {
        const char* Window;
        QString Text;
        bool IsSuccess;
    };
    // The whole text decides, not just its beginning. A success caption followed by ". " and
    // cRWAnswerLost still counts as success, while one followed by " twice" or filled with an
    // empty value gets the warning.
    const std::vector<TCase> Cases = {
        {"deposit, editors, recovery", cSMSSuccess, true},
        {"archived accounts", cAccountsAndOperationHistoryRestored, true},
        {"delete accounts", cMFSuccessfullyDeletedAccounts, true},
        {"move accounts", cMFAccountsHaveSuccessTransfer, true},
        {"new order, market", Fill(cMOFPositionOpenedByPrice, {QStringLiteral("1.20034")}), true},
        {"new order, pending", cMOFOrderPlacedSuccessfully, true},
        {"new pending order filled at once", Fill(cMOFPositionOpenedByPrice, {QStringLiteral("98")}), true},
        {"change pending order", cMPFOrderChangedSuccessfully, true},
        {"change position", cMCPPositionChangedSuccsess, true},
        {"close position", Fill(cMCFullClosePositionMessage, {QStringLiteral("1.10450")}), true},
        {"close part of a position", Fill(cMCPartClosePositionMessage, {QStringLiteral("1.10450")}), true},
        {"delete order", cFixOrderDeleted, true},
        {"close told from the positions after a lost link",
         cMCFullClosePositionDone + QStringLiteral(". ") + cRWAnswerLost, true},
        {"part close told after a lost listing", cMCPartClosePositionDone, true},
        {"option bought after a lost link", cBOOptionBought + QStringLiteral(". ") + cRWAnswerLost, true},
        {"market order filled at another volume",
         Fill(cMOFPositionOpenedByPrice, {QStringLiteral("1.2")}) + QStringLiteral(". ") +
             Fill(cMOFVolumeFilled, {QStringLiteral("0.05"), QStringLiteral("0.1")}),
         true},
        {"a listed position that may be another party's",
         cRWAnswerLost + QLatin1Char(' ') +
             Fill(cRWMayBeOutcome, {QStringLiteral("position #6001 (EURUSD Buy 0.1 at 1.2)"), cRWAskedOrder}),
         false},
        {"delete order, filled instead",
         Fill(cMPFOrderPosition, {QStringLiteral("701"), QStringLiteral("900")}), false},
        {"change pending order, deleted by another", Fill(cMPFOrderDeleted, {QStringLiteral("900")}), false},
        {"close position, changed by another", Fill(cMCPPositionWasModified, {QStringLiteral("6093")}),
         false},
        {"refusal", cMOFOrderNotExecuted, false},
        {"field check", QStringLiteral("Invalid value"), false},
        {"a success text with more after it", cSMSSuccess + QStringLiteral(" twice"), false},
        {"a success caption with its value missing", Fill(cMOFPositionOpenedByPrice, {QString()}), false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Window);
        QPointer<TSystemMessageForm> Form = ShowSystemMessage(&Owner, Case.Text, 1000);
        ASSERT_TRUE(Form);
        const QImage& Sign = Case.IsSuccess ? Success : Warning;
        // A picture that has been through a pixmap may come back in another pixel format, and
        // QImage treats different formats as unequal, so it is converted first.
        EXPECT_EQ(Form->Image1()->pixmap().toImage().convertToFormat(Sign.format()), Sign)
            << Case.Text.toStdString();
        if (Case.Text == cMOFOrderPlacedSuccessfully)
            SavePicture(Form, QStringLiteral("message_success"));
        Form->close();
        Pump();
    }

    // A translated caption is recognised in its new words, the English one no longer.
    const QString English = cMOFPositionOpenedByPrice;
    cMOFPositionOpenedByPrice = QStringLiteral("Позиция открыта по цене %s");
    // The caption is replaced while the program runs, so the recognition has to use its current
    // value and not a list prepared once.
    EXPECT_TRUE(TSystemMessageForm::IsSuccessText(QStringLiteral("Позиция открыта по цене 1.2")));
    EXPECT_FALSE(TSystemMessageForm::IsSuccessText(Fill(English, {QStringLiteral("1.2")})));
    cMOFPositionOpenedByPrice = English;
}
