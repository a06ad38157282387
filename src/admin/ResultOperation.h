#pragma once

// The result window of an operation on several accounts (deleting them, moving them to another
// group) when at least one account failed: how many were changed out of how many, and the list of
// failures with a button that copies it. Non-modal; frees itself when closed. Main thread only.

#include "windows/WindowClasses.h"

#include <QPointer>

class QLabel;
class TKELMMemoEdit;
class QPushButton;
class QToolButton;

class TResultOperationForm : public TSimpleWindow {
    Q_OBJECT
public:
    TResultOperationForm(QWidget* AOwner, const QString& MessageText, int SuccessCount, int UnsuccessCount);

    void CopyBtnClick();
    void BtnCloseClick() { close(); }
    // The copy button's picture: 0 "Copy", 1 "Copied".
    int CopyImageIndex() const { return FCopyImageIndex; }

    QWidget* HeaderPnl = nullptr;
    QLabel* HeaderLbl = nullptr;
    QToolButton* BtnClose = nullptr;
    QLabel* InfoLbl = nullptr;
    TKELMMemoEdit* ResultMemo = nullptr;
    QToolButton* CopyBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void SetCopyImage(int Index);

    QString FMessage;
    int FSuccessCountAcc = 0;
    int FUnuccessCountAcc = 0;
    int FAllCount = 0;
    int FCopyImageIndex = 0;
};

// Shows the result window (non-modal) over Owner.
TResultOperationForm* ShowResultOperationForm(QWidget* Owner, const QString& MessageText, int SuccessCount,
                                              int UnsuccessCount);
