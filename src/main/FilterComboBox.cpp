#include "main/FilterComboBox.h"

TFilterComboBox::TFilterComboBox(QWidget* Parent) : QComboBox(Parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

void TFilterComboBox::showPopup() {
    if (OnDropDown)
        OnDropDown();
    FDropped = true;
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
