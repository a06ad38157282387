#include "main/parts/FilterComboBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QSignalBlocker>

#include <algorithm>

TFilterComboBox::TFilterComboBox(QWidget* Parent) : QComboBox(Parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Ahead of the list's own handling, which closes it on Escape.
    view()->installEventFilter(this);
    if (QWidget* Popup = view()->parentWidget())
        Popup->installEventFilter(this);
}

void TFilterComboBox::showPopup() {
    FBeforeIndex = currentIndex();
    FBeforeText = currentText();
    FEscaped = false;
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
    if (FEscaped) {
        // Escape chooses nothing: the value shown before the list was refilled stays. An item the
        // refill wrote anew (a chosen range is "Choose" again in the list) is the refill's own
        // choice, which its owner shows as before once the list has closed.
        FEscaped = false;
        const QSignalBlocker Quiet(this);
        const int Before = FBeforeIndex < 0 ? -1 : findText(FBeforeText, Qt::MatchExactly);
        if (Before >= 0 || FBeforeIndex < 0)
            setCurrentIndex(Before);
    }
    if (OnCloseUp)
        OnCloseUp();
}

bool TFilterComboBox::eventFilter(QObject* Watched, QEvent* Event) {
    const bool List = Watched == view() || Watched == view()->parentWidget();
    if (List && (Event->type() == QEvent::KeyPress || Event->type() == QEvent::ShortcutOverride) &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape)
        FEscaped = true;
    return QComboBox::eventFilter(Watched, Event);
}
