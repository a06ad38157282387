/*
 * Checks the bar of page buttons under a grid, from the labels it shows to what each click does.
 * BuildPageLabels is tested alone as a plain function, then PageBarForm puts a real bar in a 640
 * wide window. Set changes the page count and current page by code, and the tests then read the
 * buttons' captions, colours and enabled state. Clicks go through the buttons, and the form's
 * Pages list records each page reported by OnPageChanged, so both wanted and unwanted changes show
 * up.
 */
#include "Controls_fixture.h"

#include "components/KELMPaginationControl/KELMPaginationControl.h"

#include <QTest>

namespace {

QString Joined(const QStringList& Labels) {
    return Labels.join(QLatin1Char(' '));
}

// Both ends are included: Range(4, 6) gives "4 5 6".
QString Range(int From, int To) {
    QStringList Labels;
    for (int Page = From; Page <= To; ++Page)
        Labels << QString::number(Page);
    return Joined(Labels);
}

// The bar as the main window sets it up under its paged grids.
struct PageBarForm {
    PageBarForm() {
        Window.resize(640, 40);
        Bar = new TKELMNavigation(&Window);
        Bar->setGeometry(0, 6, 300, 28);
        SetPageBarLook(Bar);
        Bar->SetPageCount(1);
        Bar->SetCurrentPage(1);
        Bar->SetAutoHide(true);
        Bar->Loaded();
        // Attached after the set-up calls and Loaded, so the list starts empty and holds only
        // changes reported later.
        Bar->OnPageChanged = [this](QObject*) { Pages << Bar->CurrentPage(); };
        Window.show();
    }
    // The count and the page are set first, as the last call brings the arrows in line with them.
    // The parameter Pages hides the member of that name, so the record of reported pages is not
    // touched here.
    void Set(int Pages, int Page) {
        Bar->SetPageCount(Pages);
        Bar->SetCurrentPage(Page);
        Bar->ChangeNavigationEnableState();
    }
    QString Captions() const {
        QStringList Labels;
        for (TAdvSmoothPanel* Button : Bar->NumberButtons())
            Labels << Button->Caption().Text();
        return Joined(Labels);
    }
    // Returns the first match, so "..." finds the left gap when there are two. Null means the
    // label is not on the bar at the moment; the tests ask only for labels the current page range
    // shows.
    TAdvSmoothPanel* ButtonOf(const QString& Label) const {
        for (TAdvSmoothPanel* Button : Bar->NumberButtons())
            if (Button->Caption().Text() == Label)
                return Button;
        return nullptr;
    }
    QWidget Window;
    TKELMNavigation* Bar;
    QList<int> Pages;
};

} // namespace

// Gaps and end pages take up buttons too: with 11 buttons and page 25 of 50, 1, a gap, 22 to 28, a
// gap and 50 make 11. Up to page 6 the left gap is missing and 1 to 9 stand in a row; from page 45
// of 50 the right one is missing. With 10 buttons the middle has six places, three before the
// current page and two after it: 22 to 27.
TEST(PageLabels, GapsAroundTheCurrentPage) {
    struct Case {
        int Max, Pages, Page;
        QString Expected;
    } Cases[] = {
        {11, 12, 1, Range(1, 9) + " ... 12"},
        {11, 12, 6, Range(1, 9) + " ... 12"},
        {11, 12, 7, "1 ... " + Range(4, 12)},
        {11, 12, 12, "1 ... " + Range(4, 12)},
        {11, 50, 25, "1 ... " + Range(22, 28) + " ... 50"},
        {11, 50, 44, "1 ... " + Range(41, 47) + " ... 50"},
        {11, 50, 45, "1 ... " + Range(42, 50)},
        {11, 50, 6, Range(1, 9) + " ... 50"},
        {11, 50, 7, "1 ... " + Range(4, 10) + " ... 50"},
        {10, 50, 25, "1 ... " + Range(22, 27) + " ... 50"},
        {11, 5, 3, Range(1, 5)},
        {11, 0, 0, ""},
        // Fewer than five buttons cannot hold two gaps: five are used.
        {3, 50, 25, "1 ... 25 ... 50"},
        // A page outside the range is labelled as the nearest valid one.
        {11, 50, 0, Range(1, 9) + " ... 50"},
        {11, 50, 99, "1 ... " + Range(42, 50)},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(Joined(BuildPageLabels(C.Max, C.Pages, C.Page)), C.Expected)
            << C.Max << " " << C.Pages << " " << C.Page;
}

using PageBarTest = ControlsTest;

TEST_F(PageBarTest, ButtonsForOneFiveTwelveAndAThousandPages) {
    PageBarForm F;
    EXPECT_FALSE(F.Bar->isVisible()); // one page: hidden
    F.Set(5, 1);
    EXPECT_TRUE(F.Bar->isVisible());
    EXPECT_EQ(F.Captions(), Range(1, 5));
    EXPECT_FALSE(F.Bar->PrevButton()->isEnabled());
    EXPECT_TRUE(F.Bar->NextButton()->isEnabled());
    // One pixel and 24 for each of the five numbers, then 1 + 2 and two arrows of 24, which gives
    // 176. Centred in 640 the bar starts at 232.
    EXPECT_EQ(F.Bar->width(), 5 * 1 + 5 * 24 + 1 + 2 + 2 * 24);
    EXPECT_EQ(F.Bar->x(), (640 - F.Bar->width()) / 2);
    SavePicture(F.Bar, QStringLiteral("pagebar_5_pages"));

    F.Set(12, 7);
    EXPECT_EQ(F.Captions(), "1 ... " + Range(4, 12));
    EXPECT_EQ(F.ButtonOf(QStringLiteral("7"))->Fill().Color(), 0xBCEFFEu);
    // Index 0 is page 1, so the gap is the second button; it must be disabled as it leads to no
    // page.
    EXPECT_FALSE(F.Bar->NumberButtons().at(1)->isEnabled()); // the gap
    SavePicture(F.Bar, QStringLiteral("pagebar_12_pages"));

    F.Set(1000, 500);
    EXPECT_EQ(F.Captions(), "1 ... " + Range(497, 503) + " ... 1000");
    // Three- and four-digit pages get wider buttons, and the bar stays centred.
    EXPECT_EQ(F.ButtonOf(QStringLiteral("500"))->width(), 24 + 8);
    EXPECT_EQ(F.ButtonOf(QStringLiteral("1000"))->width(), 24 + 14);
    EXPECT_EQ(F.Bar->x(), (640 - F.Bar->width()) / 2);
    SavePicture(F.Bar, QStringLiteral("pagebar_1000_pages"));

    F.Set(1, 1);
    EXPECT_FALSE(F.Bar->isVisible());
}

// From page 1 the clicks lead to 5, 6, 7 and 12; Next on the last page does nothing, then Previous
// gives 11, the first button 1, and Previous there does nothing again. The recorded list therefore
// has six entries for eight clicks made after page 5 and 6 are reached or refused alike.
TEST_F(PageBarTest, EachClickGoesToItsPage) {
    PageBarForm F;
    F.Set(12, 1);
    Click(F.ButtonOf(QStringLiteral("5")));
    EXPECT_EQ(F.Bar->CurrentPage(), 5);
    Click(F.Bar->NextButton());
    Click(F.Bar->NextButton());
    EXPECT_EQ(F.Bar->CurrentPage(), 7);
    EXPECT_EQ(F.Captions(), "1 ... " + Range(4, 12));
    Click(F.ButtonOf(QStringLiteral("12")));
    EXPECT_FALSE(F.Bar->NextButton()->isEnabled());
    Click(F.Bar->NextButton());
    Click(F.Bar->PrevButton());
    Click(F.ButtonOf(QStringLiteral("1")));
    Click(F.Bar->PrevButton()); // at page 1: nothing
    EXPECT_EQ(F.Pages, (QList<int>{5, 6, 7, 12, 11, 1}));
    SavePicture(F.Bar, QStringLiteral("pagebar_after_clicks"));

    // The current page's button, a gap and any click while a page loads change nothing.
    Click(F.ButtonOf(QStringLiteral("1")));
    Click(F.ButtonOf(QStringLiteral("...")));
    // Blocks changes of page while the buttons stay on the bar, so the next two clicks must add
    // nothing to the six recorded pages.
    F.Bar->SetIsCanChangePage(false);
    Click(F.ButtonOf(QStringLiteral("3")));
    Click(F.Bar->NextButton());
    EXPECT_EQ(F.Pages.size(), 6);
    EXPECT_EQ(F.Bar->CurrentPage(), 1);
}

TEST_F(PageBarTest, ZeroPagesDrawAndClickSafely) {
    PageBarForm F;
    // With AutoHide on, the bar was hidden at one page, so it is switched off and the bar shown by
    // hand before the count drops to 0.
    F.Bar->SetAutoHide(false);
    F.Bar->show();
    F.Set(0, 0);
    EXPECT_TRUE(F.Bar->NumberButtons().isEmpty());
    EXPECT_FALSE(F.Bar->PrevButton()->isEnabled());
    EXPECT_FALSE(F.Bar->NextButton()->isEnabled());
    // Click() is called directly because a disabled widget gets no mouse events. That way the
    // click code itself has to cope with having no pages.
    F.Bar->PrevButton()->Click();
    F.Bar->NextButton()->Click();
    EXPECT_EQ(F.Bar->CurrentPage(), 0);
    EXPECT_TRUE(F.Pages.isEmpty());
    SavePicture(F.Bar, QStringLiteral("pagebar_0_pages"));
}

// For page 25 of 50 the gaps are at index 1 and 9. Enabling the bar again must bring the numbers
// back but leave both gaps disabled, and the current page must keep its own fill throughout the
// disabled state.
TEST_F(PageBarTest, DisablingKeepsGapsDisabledAndReselectsCurrent) {
    PageBarForm F;
    F.Set(50, 25);
    F.Bar->setEnabled(false);
    EXPECT_EQ(F.ButtonOf(QStringLiteral("25"))->Fill().Color(), 0xBCEFFEu);
    EXPECT_EQ(F.ButtonOf(QStringLiteral("24"))->Caption().ColorStart(), 0xAEB6BAu);
    SavePicture(F.Bar, QStringLiteral("pagebar_disabled"));
    F.Bar->setEnabled(true);
    EXPECT_TRUE(F.ButtonOf(QStringLiteral("24"))->isEnabled());
    EXPECT_FALSE(F.Bar->NumberButtons().at(1)->isEnabled());
    EXPECT_FALSE(F.Bar->NumberButtons().at(9)->isEnabled());
    EXPECT_EQ(F.ButtonOf(QStringLiteral("25"))->Caption().ColorStart(), clBlack);
}

// A number changes its fill under the pointer and returns to the normal one when the pointer moves
// on. The current page keeps its selected fill even while pointed at.
TEST_F(PageBarTest, PointerLooksOnNumbersButNotTheCurrentPage) {
    PageBarForm F;
    F.Set(12, 2);
    MovePointer(F.ButtonOf(QStringLiteral("4")), QPoint(5, 5));
    EXPECT_EQ(F.ButtonOf(QStringLiteral("4"))->Fill().Color(), 0xC3D5DAu);
    SavePicture(F.Bar, QStringLiteral("pagebar_hover"));
    MovePointer(F.ButtonOf(QStringLiteral("2")), QPoint(5, 5));
    EXPECT_EQ(F.ButtonOf(QStringLiteral("4"))->Fill().Color(), 0xD8E9ECu);
    EXPECT_EQ(F.ButtonOf(QStringLiteral("2"))->Fill().Color(), 0xBCEFFEu);
}
