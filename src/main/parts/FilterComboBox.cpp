#include "main/parts/FilterComboBox.h"

#include <QAbstractItemView>

#include <algorithm>

TFilterComboBox::TFilterComboBox(QWidget* Parent) : QComboBox(Parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

void TFilterComboBox::showPopup() {
    if (OnDropDown)
        OnDropDown();
    FDropped = true;
    // A group with a long description is still read in full in the list.
    int Longest = 0;
    for (int I = 0; I < count(); ++I)
        Longest = std::max(Longest, fontMetrics().horizontalAdvance(itemText(I)));
    view()->setMinimumWidth(Longest + 32);
    QComboBox::showPopup();
}

void TFilterComboBox::hidePopup() {
    QComboBox::hidePopup();
    // Qt may hide a list that never opened; the close-up belongs to a drop-down only.
    if (!FDropped)
        return;
    FDropped = false;
    if (OnCloseUp)
        OnCloseUp();
}
