// A filter's drop-down refills itself as it opens: Escape chooses nothing, so the value shown before
// the list opened stays, and no choice reaches the filter; a row chosen is taken.

#include "main/Main_fixture.h"
#include "main/parts/FilterComboBox.h"

#include "ClientLayer/ui/CommonFunctions_Combos.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using FilterComboBoxTest = MainWindowTest;

TEST_F(FilterComboBoxTest, EscapeInTheListLeavesTheValueAndARowChosenIsTaken) {
    struct TCase {
        const char* Name;
        const char* Before; // empty: nothing chosen yet
        Qt::Key Key;        // in the open list
        const char* After;
        bool Chosen;
    };
    const TCase Cases[] = {
        {"escape with nothing chosen", "", Qt::Key_Escape, "", false},
        {"escape after a choice", "12", Qt::Key_Escape, "12", false},
        {"a row chosen with the keys", "", Qt::Key_Return, "5", true},
        {"the next row chosen", "5", Qt::Key_Down, "10", true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QWidget Page;
        auto* Combo = new TFilterComboBox(&Page);
        Combo->OnDropDown = [Combo] { FillTradeConditionsCombo(Combo); };
        FillTradeConditionsCombo(Combo);
        Combo->setCurrentIndex(Combo->findText(QLatin1String(Case.Before)));
        Page.show();
        QApplication::setActiveWindow(&Page);
        Combo->setFocus();
        QSignalSpy Activated(Combo, &QComboBox::activated);
        Combo->showPopup();
        Pump();
        QWidget* List = Combo->view();
        ASSERT_TRUE(List->isVisible());
        if (Case.Key == Qt::Key_Down) {
            QTest::keyClick(List, Qt::Key_Down);
            QTest::keyClick(List, Qt::Key_Return);
        } else {
            QTest::keyClick(List, Case.Key);
        }
        Pump();
        EXPECT_FALSE(List->isVisible());
        EXPECT_EQ(Combo->currentText(), QLatin1String(Case.After));
        EXPECT_EQ(Activated.count(), Case.Chosen ? 1 : 0);
    }
}
