#pragma once

// The one small message window of the console: notices that close themselves after a time and
// yes/no questions. Creating the window shows it: a modal one runs its modal loop inside the
// constructor, so the caller reads ModalResult() once the constructor has returned.
//
// The message is shown as plain text: server and manager texts never become markup. The window
// is a tool window kept on top and centred on its owner (the main window as a rule); it is only
// shown while its owner is visible (ExecOnScreen: alone). Main thread only.

#include <QDialog>
#include <QImage>
#include <QList>
#include <QRect>
#include <QPointer>
#include <QStringList>

class QLabel;
class QWidget;
class TAdvGlowButton;
class TTimer;

class TSystemMessageForm : public QDialog {
    Q_OBJECT
public:
    // Results a caller sees: the left button, the right button, any other ending.
    static constexpr int mrOk = 1;
    static constexpr int mrNo = 7;
    static constexpr int mrCancel = 2;
    // The time of a modeless notice without buttons that was given none: one that never closes
    // itself stays over the console unseen behind other windows, and every later notice stands
    // below it.
    static constexpr int cLongestNoticeMs = 5000;

    // The question: modal, both buttons with the given texts. The caller frees the window.
    TSystemMessageForm(QWidget* AOwner, const QString& MessageText, const QString& TextOK,
                       const QString& TextCancel);
    // The notice. btnshow: the "Yes" and "No" bar ("Update now" and "Close" with crit); Picture:
    // replaces the default picture when not null; AutoHide: close after HideDelay ms; ShowModal:
    // modal (the owner frees it), else modeless (it frees itself when closed). A modeless notice
    // without buttons always closes itself: without a time of its own, after cLongestNoticeMs.
    TSystemMessageForm(QWidget* AOwner, const QString& MessageText, bool btnshow, const QImage& Picture,
                       bool AutoHide, int HideDelay, bool ShowModal, bool crit);

    void InitLang();
    // Shows a modal notice made without an owner in view (none of the console's windows is left at
    // its close): centred on the screen, closed by a click.
    void ExecOnScreen();
    // 0 when the window was never shown.
    int ModalResult() const { return result(); }

    QLabel* Label1() const { return FLabel1; }
    QLabel* Image1() const { return FImage1; }
    QWidget* AdvPanel1() const { return FAdvPanel1; }
    QWidget* ControlPnlG() const { return FControlPnlG; }
    TAdvGlowButton* OKBtn() const { return FOKBtn; }
    TAdvGlowButton* CancelBtn() const { return FCancelBtn; }
    TTimer* Timer1() const { return FTimer1; }
    bool IsShowModal() const { return FShowModal; }

    // The picture shown when the caller gives none: a page with a warning triangle, 48 x 48.
    static QImage DefaultPicture();
    // The picture of a success notice, shown instead of the warning: a green disc with a tick.
    static QImage SuccessPicture();
    // The captions of the notices that tell the manager his request was done: the picture of
    // every notice is decided here, whichever window shows it. "%s" stands for a value.
    static QStringList SuccessCaptions();
    // The text is one of those notices, its values filled in.
    static bool IsSuccessText(const QString& Text);

    // A notice about a field: it stands below the field (beside, above or further down where the
    // screen ends or a button stands) so that the field and every button of its window stay in
    // view, and stays until the field changes or loses the focus; it goes at once when the field
    // goes or is hidden.
    void AnchorToField(QWidget* Field);
    QWidget* AnchoredField() const { return FField; }

public Q_SLOTS:
    void reject() override;

private Q_SLOTS:
    void FieldChanged();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    TSystemMessageForm(QWidget* AOwner, const QString& MessageText);
    void OKBtnClick();
    void CancelBtnClick();
    void FormClick();
    void Timer1Timer();
    void WithButtons();
    void WithoutButtons();
    void LayOutButtons();
    void LayOut();
    void FitWidthToText();
    void ShowCentred(bool Modal);

    QWidget* FOwner;
    QWidget* FMainFormTopPnl;
    QWidget* FAdvPanel1;
    QLabel* FImage1;
    QLabel* FLabel1;
    QWidget* FControlPnlG;
    TAdvGlowButton* FOKBtn;
    TAdvGlowButton* FCancelBtn;
    TTimer* FTimer1 = nullptr;
    bool FShowModal = false;
    QPointer<QWidget> FField;
    bool FFieldChanged = false;
    bool FCountKeys = false;
    bool FTimePassed = false;
};

// The window whose answer a caller wants to read (callers store it here).
extern QPointer<TSystemMessageForm> SystemMessageForm;

// A notice without buttons and without picture that closes itself after HideDelay ms: the usual
// call of the console. Returns the window (gone once a modeless one has closed).
TSystemMessageForm* ShowSystemMessage(QWidget* Owner, const QString& Text, int HideDelay, bool Modal = false);

// The frames of the notices shown now and of the busy indicator, Except's left out.
QList<QRect> ShownNoticeFrames(const QWidget* Except);
// Where a window of Frame goes to cover none of Taken: where it is, else just below or above them,
// inside Room (none: anywhere).
QPoint ClearOfFrames(const QRect& Frame, const QList<QRect>& Taken, const QRect& Room);

// The field a notice shown now is about: the input that has the focus in the window the manager
// works in (the modal window, else the active one, else Main), not a button; in Main only a grid
// cell's open editor counts.
QWidget* FieldInFocus(const QWidget* Main);
