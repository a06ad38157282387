#pragma once

// The account deletion confirmation: asks before one account or a set of ticked accounts is
// deleted and sends the deletion. One account: request 1075, the window waits with its delete button
// disabled (Cancel usable) until the answer handler closes it. A set: request 1164, the window is
// locked in the locked-window registry until the result message closes it. Either wait is bounded:
// a refusal or no answer in time gives the window back with the reason. Main thread only.

#include "windows/WindowClasses.h"

#include <QList>
#include <QPoint>
#include <QPointer>

#include <functional>

class IMainForm;
class QLabel;
class QPushButton;
class QWidget;
class TEditorWait;

namespace Structure {
class TTrader;
}

class TDeleteAccountMessageForm : public TSimpleWindow {
    Q_OBJECT
public:
    // One account.
    TDeleteAccountMessageForm(QWidget* AOwner, IMainForm& Main, int TraderID);
    // A set of accounts: the texts as the caller words them ("&nbsp;" in CaptionMessage is a
    // no-break space).
    TDeleteAccountMessageForm(QWidget* AOwner, IMainForm& Main, const QString& Caption,
                              const QString& CaptionMessage, const QString& Description,
                              const QString& RestoredDescription, const QList<int>& AccountIDsArray);

    void DeleteAccountBtnClick();
    void CancelBtnClick() { close(); }
    void LockForm() override;
    void UnLockForm() override;

    // Shows the main window's busy indicator while a set is deleted (a time-out notice after 60 s),
    // and hides it when the window no longer waits for the result.
    std::function<void()> ShowBusy;
    std::function<void()> HideBusy;
    TEditorWait* Wait() const { return FWait; }

    bool IsGroupOperation() const { return FIsGroupOperation; }
    int TraderID() const { return FTraderID; }
    const QList<int>& AccountIDs() const { return FAccountIDsArray; }

    QWidget* HeaderPanel = nullptr;
    QLabel* HeaderDeleteAccountLbl = nullptr;
    QWidget* AccountMessagePnl = nullptr;
    QLabel* DeleteMessageLbl = nullptr;
    QLabel* DeleteAccountDescriptionLbl = nullptr;
    QLabel* DeleteAccountRestoredDescriptionLbl = nullptr;
    QWidget* BottomBtnPanel = nullptr;
    QPushButton* DeleteAccountBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void CreateControls(int Width);
    // Stacks the labels with the gaps given and sizes the window to them.
    void LayOut(int QuestionGap, int RestoreGap, int PanelEnd);

    IMainForm& FMain;
    Structure::TTrader* FTrader = nullptr;
    int FTraderID = -1;
    bool FIsGroupOperation = false;
    QList<int> FAccountIDsArray;
    QPoint FDragFrom;
    TEditorWait* FWait;
};

// The one confirmation window; none when it is closed.
extern QPointer<TDeleteAccountMessageForm> DeleteAccountMessageForm;
