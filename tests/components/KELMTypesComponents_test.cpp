/*
 * Checks the settings and helpers that input controls share for their look: state colours, value
 * limits, the hint font, fill colours, shortened captions and the small markup. Settings objects
 * announce changes through an OnChange callback, and the tests count those calls, since a missing
 * or extra one means a stale or needless repaint. TLookPanel closes the loop for the colours: a
 * change or a direct call runs Refresh, which picks the state and then takes that state's colours.
 */
#include "Controls_fixture.h"

#include "components/KELMTypesComponents/KELMTypesComponents.h"
#include "platform/widgets/AdvSmoothPanel.h"
#include "platform/widgets/HTMLText.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>

namespace {

// An input control as the later controls build it: a smooth panel around a line edit, looking
// up its state and colours on every change.
class TLookPanel : public TAdvSmoothPanel {
public:
    // The line edit is a child of the panel and is deleted with it. The callback is set after Edit
    // exists, because Refresh uses Edit; the last call gives the panel its first colours.
    TLookPanel() {
        resize(200, 28);
        Fill().SetRounding(3);
        Edit = new QLineEdit(this);
        Edit->setFrame(false);
        Edit->setGeometry(6, 4, 188, 20);
        Edit->setText(QStringLiteral("1.25"));
        Appearance.OnChange = [this] { Refresh(); };
        Refresh();
    }
    // Error and Hover are plain fields and focus is read at the moment of the call, so after
    // changing one of them the caller has to run Refresh itself.
    void Refresh() {
        State = ChooseComponentState(isEnabled(), Error, Edit->hasFocus(), Hover);
        Fill().SetBorderColor(Appearance.BorderColorOf(State));
        SetFillColors(*this, Appearance.BackgroundColorOf(State));
        QPalette Palette = Edit->palette();
        // The line edit paints its own background, so it needs the panel's colour as its palette
        // base or it would stand out as a box.
        Palette.setColor(QPalette::Base, ToQColor(Appearance.BackgroundColorOf(State)));
        Edit->setPalette(Palette);
    }
    TKELMAppearance Appearance;
    QLineEdit* Edit;
    bool Error = false;
    bool Hover = false;
    TKELMComponentState State = kcsDefault;
};

} // namespace

using AppearanceTest = ControlsTest;

TEST_F(AppearanceTest, LookStateFollowsPriorityAndTakesThatStatesColours) {
    // Each row also sets flags of lower rank, which proves the order disabled, error, active,
    // hover, default. Colours are written blue, green, red: 0x463CDD is red DD, green 3C, blue 46.
    struct Case {
        bool Enabled, Error, Active, Hover;
        TKELMComponentState Expected;
        TColor Border, Background;
        const char* Name;
    } Cases[] = {
        {false, true, true, true, kcsDisabled, 0xE1E6EA, 0xFFFFFF, "look_disabled"},
        {true, true, true, true, kcsError, 0x463CDD, 0xFFFFFF, "look_error"},
        {true, false, true, true, kcsActive, 0xD98E26, 0xFFFFFF, "look_active"},
        {true, false, false, true, kcsHover, 0xC1CAD1, 0xFAFAFA, "look_hover"},
        {true, false, false, false, kcsDefault, 0xC4CDD4, 0xFFFFFF, "look_default"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        QWidget Window;
        Window.resize(220, 40);
        // Takes the focus in the rows that aren't active; otherwise the panel's edit could receive
        // it and change the state.
        QLineEdit Other(&Window);
        Other.setGeometry(0, 0, 1, 1);
        // Handed to Window as its parent, which deletes it at the end of the row.
        auto* Panel = new TLookPanel();
        Panel->setParent(&Window);
        Panel->move(10, 6);
        Window.show();
        Window.activateWindow();
        // A widget reports focus only in an active window, so without this wait the active row
        // could see hasFocus() as false.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
        (C.Active ? static_cast<QWidget*>(Panel->Edit) : &Other)->setFocus();
        Panel->setEnabled(C.Enabled);
        Panel->Error = C.Error;
        Panel->Hover = C.Hover;
        Panel->Refresh();
        EXPECT_EQ(Panel->State, C.Expected);
        EXPECT_EQ(Panel->Fill().BorderColor(), C.Border);
        EXPECT_EQ(Panel->Fill().Color(), C.Background);
        EXPECT_EQ(Panel->Fill().ColorMirrorTo(), C.Background);
        SavePicture(Panel, QString::fromLatin1(C.Name));
    }
}

TEST_F(AppearanceTest, SettersReportOnlyChangedValues) {
    TKELMAppearance A;
    int Changes = 0;
    A.OnChange = [&] { ++Changes; };
    A.SetBorderColor(A.BorderColor());
    EXPECT_EQ(Changes, 0);
    A.SetBorderColor(0x123456);
    EXPECT_EQ(Changes, 1);

    TKELMAppearance Same, TwoOff;
    Same.SetBorderColor(0x123456);
    // Both hold the same border colour and defaults elsewhere, so nothing is reported.
    A.Assign(Same);
    EXPECT_EQ(Changes, 1);
    TwoOff.SetFontColor(0x010101);
    TwoOff.SetErrorBackgroundColor(0x020202);
    A.Assign(TwoOff);
    EXPECT_EQ(Changes, 1 + 3); // BorderColor back to default, plus the two that differ
}

TEST_F(AppearanceTest, ConstraintsIgnoreForeignIndicesAndAssignToNotifiesOnce) {
    TValueConstraints From, To;
    int Changes = 0;
    To.OnChange = [&] { ++Changes; };
    To.SetIntegerLimit(4, 7); // a float index
    To.SetFloatLimit(3, 1.5); // an integer index
    To.SetIntegerLimit(-1, 7);
    EXPECT_EQ(Changes, 0);
    // Unlike Assign above, AssignTo reports even when both sides hold the same values, and then
    // once for the whole copy: the two limits changed below also give a single call.
    From.AssignTo(To);
    EXPECT_EQ(Changes, 1);
    From.SetMaxInteger(10);
    From.SetMaxValidFloat(2.5);
    From.AssignTo(To);
    EXPECT_EQ(Changes, 2);
    EXPECT_EQ(To.MaxInteger(), 10);
    EXPECT_DOUBLE_EQ(To.MaxValidFloat(), 2.5);
}

TEST_F(AppearanceTest, HintFontMustBeInstalled) {
    TKELMHintAppearance Hint;
    int Changes = 0;
    Hint.OnChange = [&] { ++Changes; };
    const QString Before = Hint.Font().family();
    Hint.SetFont(QFont(QStringLiteral("No Such Face 42")));
    EXPECT_EQ(Hint.Font().family(), Before);
    EXPECT_EQ(Changes, 0);
    // Needs DejaVu Sans on the test machine, since a face that isn't installed is ignored without
    // a report.
    Hint.SetFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    EXPECT_EQ(Hint.Font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(Changes, 1);
}

TEST_F(AppearanceTest, ColorToHtmlHexSwapsToRedGreenBlue) {
    // The lowest byte is red: D9, 8E, 26 is written out as 26, 8E, D9.
    EXPECT_EQ(ColorToHtmlHex(0xD98E26), QStringLiteral("#268ED9"));
    EXPECT_EQ(ColorToHtmlHex(0xFFFFFF), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(ColorToHtmlHex(0), QStringLiteral("#000000"));
    EXPECT_EQ(ColorToHtmlHex(0x0A0B0C), QStringLiteral("#0C0B0A"));
}

TEST_F(AppearanceTest, SetFillColorsTouchesOnlyWhatDiffers) {
    TAdvSmoothPanel Panel;
    int Changes = 0;
    Panel.Fill().OnChange = [&] { ++Changes; };
    // The fill's own colour is passed, so the two reports come from the mirror colours alone. The
    // second call finds all of them equal and must stay silent.
    SetFillColors(Panel, Panel.Fill().Color());
    EXPECT_EQ(Changes, 2); // the mirror colours start as clNone
    Changes = 0;
    SetFillColors(Panel, Panel.Fill().Color());
    SetFillOpacities(Panel, 255);
    EXPECT_EQ(Changes, 0);
}

TEST_F(AppearanceTest, ShorteningStopsAtTheEmptyText) {
    const QFontMetrics Metrics(QFont(QStringLiteral("DejaVu Sans"), 9));
    const QString Long = QStringLiteral("EURUSD.pro  Euro versus US dollar");
    const QString Short = ShortenTextToWidth(Long, Metrics, 80);
    EXPECT_TRUE(Short.endsWith(QStringLiteral("...")));
    EXPECT_LT(Metrics.horizontalAdvance(Short), 80);
    // Too narrow for anything: the loop ends at the empty text instead of running on.
    EXPECT_EQ(ShortenTextToWidth(Long, Metrics, 0), QStringLiteral("..."));
    // An empty text gets no dots, whereas a text cut down to nothing does.
    EXPECT_EQ(ShortenTextToWidth(QString(), Metrics, 0), QString());
    // Blanks at the cut are trimmed before the dots.
    EXPECT_FALSE(ShortenTextToWidth(QStringLiteral("EURUSD.pro          x"), Metrics,
                                    Metrics.horizontalAdvance(QStringLiteral("EURUSD.pro   ...")))
                     .contains(QStringLiteral(" ...")));
}

TEST_F(AppearanceTest, MarkupKeepsToItsSmallTagSet) {
    const QList<THTMLRun> Runs =
        ParseHTML(QStringLiteral("<b><font color=\"#4C84E1\">Demo</font></b> - 1001<br>x &lt;y&gt;"));
    // Stops before the indexing below if the count is off. The line break is a run of its own,
    // which makes four with the bold text, the plain text and the last line.
    ASSERT_EQ(Runs.size(), 4);
    EXPECT_TRUE(Runs[0].Bold);
    EXPECT_EQ(Runs[0].Color, QColor(0x4C, 0x84, 0xE1));
    EXPECT_EQ(Runs[0].Text, QStringLiteral("Demo"));
    EXPECT_EQ(Runs[1].Text, QStringLiteral(" - 1001"));
    EXPECT_TRUE(Runs[2].LineBreak);
    EXPECT_EQ(Runs[3].Text, QStringLiteral("x <y>"));

    // Anything outside the set shows as the characters it is made of.
    const QString Hostile = QStringLiteral("<img src=x><a href='y'>z</a><font color=red>");
    EXPECT_EQ(HTMLPlainText(Hostile), Hostile);
    // Escaped text from the server comes back exactly as it was written.
    const QString Server = QStringLiteral("Real <b>& \"Demo\"</font>");
    EXPECT_EQ(HTMLPlainText(EscapeHTML(Server)), Server);
    // A single run shows that none of the escaped characters was taken for a tag.
    EXPECT_EQ(ParseHTML(EscapeHTML(Server)).size(), 1);
}
