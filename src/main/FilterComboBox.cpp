#include "main/FilterComboBox.h"

#include <QAbstractItemView>

TFilterComboBox::TFilterComboBox(QWidget* Parent) : QComboBox(Parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

void TFilterComboBox::showPopup() {
    if (OnDropDown)
        OnDropDown();
    FDropped = true;
    // A group with a long description is still read in full in the list.
    view()->setMinimumWidth(view()->sizeHintForColumn(0) + 24);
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
