#pragma once

// TFilterComboBox: a drop-down list of a page's filter bar that tells when it opens and closes.
//
// The handlers must know when the list opens (to refill it and hold the grid rebuilds) and when it
// closes again, which a plain combo box does not report.

#include <QComboBox>

#include <functional>

class TFilterComboBox : public QComboBox {
public:
    explicit TFilterComboBox(QWidget* Parent = nullptr);
    // Runs before the list opens (it may refill the items) and after it has closed.
    std::function<void()> OnDropDown;
    std::function<void()> OnCloseUp;

    void showPopup() override;
    void hidePopup() override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool FDropped = false;
    bool FEscaped = false;
    int FBeforeIndex = -1;
    QString FBeforeText;
};
