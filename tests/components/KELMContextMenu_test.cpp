/*
 * Drives a context menu through real widgets and checks what it shows, what it runs and where it
 * lands. Most tests build a MenuForm, adjust the menu's items or settings, and then open it with
 * PopupUnderOpener. Synthetic mouse events aimed at item rectangles then reach the list box, and
 * the item callbacks record their indexes in Clicked. Settings and items are changed before the
 * popup call whose result is checked.
 */
#include "Controls_fixture.h"

#include "components/KELMButton/KELMButton.h"
#include "components/KELMContextMenu/KELMContextMenu.h"
#include "platform/widgets/HTMLText.h"

#include <QApplication>
#include <QTest>

namespace {

// The order dialog's order-type chooser: a button that opens the menu under itself.
struct MenuForm {
    MenuForm() : Menu(&Window) {
        Window.resize(420, 320);
        Window.move(100, 100);
        Opener = new TKELMButton(&Window);
        Opener->SetText(QStringLiteral("Order type"));
        Opener->move(20, 20);
        for (const char* Caption : {"Market", "Buy limit", "Sell limit", "-", "Buy stop limit"}) {
            TKELMMenuItem Item;
            Item.Caption = QString::fromLatin1(Caption);
            const int Index = int(Menu.Items().size());
            // Index is the list size before the append, so it equals the item's final position:
            // "Market" records 0 and "Buy stop limit" records 4. The lambda captures this, so a
            // MenuForm must stay at one address.
            Item.OnClick = [this, Index] { Clicked << Index; };
            Menu.Items().append(Item);
        }
        Menu.Items()[4].Enabled = false;
        Menu.OnPopup = [this] { ++Popups; };
        Window.show();
        Window.activateWindow();
        // The focus and active-window checks need a window that is really active. EXPECT is used
        // because the fatal ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
    }
    void PopupUnderOpener() {
        // Popup takes screen coordinates, so the opener's bottom-left corner is mapped from local
        // ones first.
        const QPoint At = Opener->mapToGlobal(QPoint(0, Opener->height()));
        Menu.Popup(At.x(), At.y());
        QApplication::processEvents();
    }
    QWidget* List() const { return Menu.PopupListBox(); }
    // The point is in list box coordinates, so it must be paired with List() as the event target.
    QPoint ItemCentre(int Index) const { return Menu.PopupListBox()->ItemRect(Index).center(); }

    // Window must stay declared before Menu, which receives its address on construction and is
    // destroyed before it. Opener is a child of Window, which deletes it.
    QWidget Window;
    TKELMContextMenu Menu;
    TKELMButton* Opener;
    QList<int> Clicked;
    int Popups = 0;
};

} // namespace

using ContextMenuTest = ControlsTest;

TEST_F(ContextMenuTest, ShowsItsItemsWithoutTakingTheFocus) {
    MenuForm F;
    F.Opener->setFocus();
    F.PopupUnderOpener();
    ASSERT_TRUE(F.Menu.Visible());
    EXPECT_EQ(F.Popups, 1);
    EXPECT_EQ(QApplication::focusWidget(), F.Opener);
    EXPECT_EQ(QApplication::activeWindow(), &F.Window);
    const auto& Items = F.Menu.PopupListBox()->Items();
    ASSERT_EQ(Items.size(), 5);
    EXPECT_EQ(Items[1].NotesText, QStringLiteral("Buy limit"));
    // The "-" caption alone makes this item a separator, and it comes out disabled without the
    // form asking for that.
    EXPECT_TRUE(Items[3].Separator);
    EXPECT_FALSE(Items[3].Enabled);
    EXPECT_FALSE(Items[4].Enabled);
    // Height: spacing, then every item with the spacing after it; the separator counts its line.
    EXPECT_EQ(F.Menu.PopupForm()->height(), 5 + 4 * (22 + 5) + (1 + 5));
    const QPoint Below = F.Opener->mapToGlobal(QPoint(0, F.Opener->height()));
    // The popup leaves a gap of 4 pixels below the requested point.
    EXPECT_EQ(F.Menu.PopupForm()->pos(), Below + QPoint(0, 4));
    SavePicture(F.Menu.PopupForm(), QStringLiteral("menu_open"));

    // The pointer highlights; a click runs the item and closes the list.
    MovePointer(F.List(), F.ItemCentre(1));
    EXPECT_EQ(F.Menu.PopupListBox()->SelectedItemIndex(), 1);
    SavePicture(F.Menu.PopupForm(), QStringLiteral("menu_highlight"));
    Click(F.List(), F.ItemCentre(1));
    EXPECT_EQ(F.Clicked, QList<int>{1});
    EXPECT_FALSE(F.Menu.Visible());
}

TEST_F(ContextMenuTest, DisabledItemsDoNotCloseAndCtrlKeepsItOpen) {
    MenuForm F;
    F.PopupUnderOpener();
    Click(F.List(), F.ItemCentre(4));
    EXPECT_TRUE(F.Menu.Visible());
    EXPECT_TRUE(F.Clicked.isEmpty());
    Click(F.List(), F.ItemCentre(0), Qt::ControlModifier);
    EXPECT_TRUE(F.Menu.Visible());
    EXPECT_EQ(F.Clicked, QList<int>{0});
    // A press elsewhere in the form closes it.
    QTest::mouseClick(&F.Window, Qt::LeftButton, {}, QPoint(300, 250));
    EXPECT_FALSE(F.Menu.Visible());
}

TEST_F(ContextMenuTest, EveryPopupShowsTheWholeCurrentList) {
    MenuForm F;
    F.PopupUnderOpener();
    // The list box and its form are hidden separately, so the next popup has to bring both back.
    F.Menu.PopupListBox()->hide(); // as a cancel notice from another control did
    F.Menu.PopupForm()->hide();
    TKELMMenuItem Extra;
    Extra.Caption = QStringLiteral("Sell stop limit");
    F.Menu.Items().append(Extra);
    F.Menu.MenuSettings().SelectedItemIndex = 1;
    F.PopupUnderOpener();
    EXPECT_TRUE(F.Menu.PopupListBox()->isVisible());
    EXPECT_EQ(F.Menu.PopupListBox()->Items().size(), 6);
    EXPECT_EQ(F.Menu.PopupListBox()->SelectedItemIndex(), 1);
    // The preselection works once: the popup applies index 1 and resets the setting to -1, so the
    // third popup below starts with nothing selected.
    EXPECT_EQ(F.Menu.MenuSettings().SelectedItemIndex, -1);
    SavePicture(F.Menu.PopupForm(), QStringLiteral("menu_preselected"));

    F.Menu.UnSelectedAll();
    EXPECT_EQ(F.Menu.PopupListBox()->SelectedItemIndex(), -1);
    F.Menu.PopupForm()->hide();
    F.PopupUnderOpener();
    EXPECT_EQ(F.Menu.PopupListBox()->SelectedItemIndex(), -1);
    EXPECT_EQ(F.Popups, 3);
}

TEST_F(ContextMenuTest, WidthAndEdgesOfTheOwnerForm) {
    MenuForm F;
    F.Menu.MenuSettings().AutoWidth = false;
    F.Menu.MenuSettings().Width = 180;
    F.Menu.Items()[0].Caption = QStringLiteral("A much longer caption than the width would allow for");
    F.PopupUnderOpener();
    EXPECT_EQ(F.Menu.PopupForm()->width(), 180);
    F.Menu.PopupForm()->hide();

    // Near the right edge the list moves in; near the bottom it opens above the opener.
    F.Menu.MenuSettings().Fill().SetShadowOffset(3);
    // At x 330 a 180 pixel list would reach 510, past the form's width of 420, which forces the
    // shift to the left.
    F.Opener->move(330, 270);
    F.Menu.SetPopupComponent(F.Opener);
    const QRect Form = F.Window.geometry();
    F.PopupUnderOpener();
    const QRect Popup = F.Menu.PopupForm()->geometry();
    // With a width of 420 this gives 420 - 180 - 12 + 3 = 231 pixels from the form's left edge;
    // the 3 is the shadow offset set above.
    EXPECT_EQ(Popup.left(), Form.left() + Form.width() - 180 - 12 + 3);
    const QPoint OpenerTop = F.Opener->mapToGlobal(QPoint(0, 0));
    // The popup's bottom edge ends 1 pixel above the opener, the gap of 4 less the shadow offset
    // of 3.
    EXPECT_EQ(Popup.top(), OpenerTop.y() - Popup.height() - 4 + 3);
}

TEST_F(ContextMenuTest, CaptionMarkupIsTheSmallSetAndServerTextStaysPlain) {
    MenuForm F;
    F.Menu.Items()[0].Caption = QStringLiteral("<b><font color=\"#4C84E1\">Demo</font></b> - 1001");
    F.Menu.Items()[1].Caption = EscapeHTML(QStringLiteral("<b>Real</b> & Co - 7"));
    F.PopupUnderOpener();
    // Escaping keeps the tags as literal characters, so converting back to plain text returns the
    // whole string, including "<b>" and "&".
    EXPECT_EQ(HTMLPlainText(F.Menu.PopupListBox()->Items()[1].NotesText),
              QStringLiteral("<b>Real</b> & Co - 7"));
    SavePicture(F.Menu.PopupForm(), QStringLiteral("menu_markup"));
}

TEST_F(ContextMenuTest, CtrlPicksSeveralItemsOnlyWithMultiSelect) {
    struct Case {
        bool MultiSelect;
        QList<int> Picked;
    };
    // With MultiSelect, clicks on 0, 1 and 2 pick all three and the second click on 1 drops it,
    // leaving 0 and 2. Without it nothing stays picked.
    for (const Case& C : {Case{true, {0, 2}}, Case{false, {}}}) {
        MenuForm F;
        F.Menu.MenuSettings().MultiSelect = C.MultiSelect;
        F.PopupUnderOpener();
        for (int Index : {0, 1, 2})
            Click(F.List(), F.ItemCentre(Index), Qt::ControlModifier);
        Click(F.List(), F.ItemCentre(1), Qt::ControlModifier); // a second Ctrl+click lets it go
        ASSERT_TRUE(F.Menu.Visible()) << C.MultiSelect;
        // Callbacks run on each Ctrl+click in both modes, even on the one that unpicks item 1.
        EXPECT_EQ(F.Clicked, (QList<int>{0, 1, 2, 1})) << C.MultiSelect;
        if (C.MultiSelect)
            SavePicture(F.Menu.PopupForm(), QStringLiteral("menu_multiselect"));
        // The pointer leaving takes only the hover highlight away.
        QEvent Leave(QEvent::Leave);
        QApplication::sendEvent(F.List(), &Leave);
        EXPECT_EQ(F.Menu.PopupListBox()->SelectedItems(), C.Picked) << C.MultiSelect;
        F.Menu.UnSelectedAll();
        EXPECT_TRUE(F.Menu.PopupListBox()->SelectedItems().isEmpty());
    }
}

TEST_F(ContextMenuTest, MenuWithoutOwnerSurvivesOtherWindowsDeactivating) {
    TKELMContextMenu Menu(nullptr);
    TKELMMenuItem Item;
    Item.Caption = QStringLiteral("Market");
    Menu.Items().append(Item);
    Menu.Popup(50, 50);
    ASSERT_TRUE(Menu.Visible());
    // This unrelated window is never shown; sending it the event directly imitates another window
    // losing activation while the ownerless menu is open.
    QWidget Other;
    QEvent Deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&Other, &Deactivate);
    EXPECT_TRUE(Menu.Visible());
}
