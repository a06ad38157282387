#pragma once

#include <QComboBox>

#include <functional>

// A combo box that fills its list again each time it drops down: for lists whose items follow
// settings that can change while the window is open.
class TDropDownComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override {
        if (OnDropDown)
            OnDropDown();
        QComboBox::showPopup();
    }
};
