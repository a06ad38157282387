#pragma once

// The delete confirmation: a modal question with a red "Delete" button and an optional timer that
// closes it unanswered. The caller reads the result: 1 for "Delete", 7 for "Cancel", anything else
// when it was closed otherwise (the timer among them). Main thread only.

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

class TDeleteMessageForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int mrOk = 1, mrNo = 7;

    TDeleteMessageForm(QWidget* AOwner, const QString& CaptionText, const QString& CaptionMessageText,
                       const QString& MessageText, bool AutoClose, int CloseDelay);

    QLabel* CaptionMessageLabel = nullptr;
    QLabel* MessageLabel = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QTimer* AutoCloseTimer = nullptr;
};

// Builds the confirmation, shows it modally and returns its result.
int AskDeleteMessage(QWidget* Owner, const QString& CaptionText, const QString& CaptionMessageText,
                     const QString& MessageText, bool AutoClose, int CloseDelay);
