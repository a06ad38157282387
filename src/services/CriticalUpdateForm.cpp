/*
 * Asks the user whether to update now or work offline, and later shows the download's progress in
 * the same window. The buttons, the closing paths and the destructor write their outcome into the
 * shared TCriticalAnswer, which another thread can poll without touching a widget. "Update now"
 * leaves the window open with a changed Cancel caption, while each way of closing ends in
 * FormClose, which turns the answer into a refusal. ShowCriticalUpdateForm and
 * CloseCriticalUpdateForm keep one window at a time in the global pointer.
 */
#include "services/CriticalUpdateForm.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/KelmTypes_Widgets.h"
#include "platform/widgets/AdvGlowImageButton.h"
#include "windows/WindowFrame.h"
#include "platform/widgets/WindowPlacement.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>

#include <algorithm>

QPointer<TCriticalUpdateForm> CriticalUpdateForm;

namespace {

// The client area is 300 by 124, so the upper panel gets 124 - 40 = 84 pixels of height and a
// label 300 - 2 * 10 = 280 of width.
constexpr int cMargin = 10;
constexpr int cButtonBarHeight = 40;
constexpr int cButtonWidth = 90;

QLabel* MakeLabel(QWidget* Parent, const char* Name, int Top) {
    auto* L = new QLabel(Parent);
    L->setObjectName(QString::fromLatin1(Name));
    L->setAlignment(Qt::AlignCenter);
    L->setGeometry(cMargin, Top, TCriticalUpdateForm::cClientWidth - 2 * cMargin, 18);
    return L;
}

TAdvGlowButton* MakeButton(QWidget* Parent, const char* Name, int Tag) {
    auto* B = new TAdvGlowButton(Parent);
    B->setObjectName(QString::fromLatin1(Name));
    B->setGeometry(0, 8, cButtonWidth, 25);
    SetControlTag(B, Tag);
    return B;
}

} // namespace

// Inside the constructor the bool parameter hides the global pointer of the same name. Answer must
// not be null, because its fields are written without a check.
TCriticalUpdateForm::TCriticalUpdateForm(QWidget* Owner, bool CriticalUpdateForm, const QString& Version,
                                         std::shared_ptr<TCriticalAnswer> Answer)
    : QDialog(Owner, Qt::Dialog | Qt::FramelessWindowHint), FAnswer(std::move(Answer)) {
    Q_UNUSED(Version);
    setObjectName(QStringLiteral("TCriticalUpdateForm"));
    setFixedSize(cClientWidth, cClientHeight);
    AdvPanel1 = new QWidget(this);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    AdvPanel1->setGeometry(0, 0, cClientWidth, cClientHeight - cButtonBarHeight);
    lblupdate1 = MakeLabel(AdvPanel1, "lblupdate1", 12);
    lblupdate2 = MakeLabel(AdvPanel1, "lblupdate2", 32);
    AdvProgressBar1 = new QProgressBar(AdvPanel1);
    AdvProgressBar1->setObjectName(QStringLiteral("AdvProgressBar1"));
    AdvProgressBar1->setGeometry(2 * cMargin, 60, cClientWidth - 4 * cMargin, 14);
    AdvProgressBar1->setTextVisible(false);
    AdvProgressBar1->setRange(0, 100);
    AdvProgressBar1->setValue(0);

    AdvPanelGroup1 = new QWidget(this);
    AdvPanelGroup1->setObjectName(QStringLiteral("AdvPanelGroup1"));
    AdvPanelGroup1->setGeometry(0, cClientHeight - cButtonBarHeight, cClientWidth, cButtonBarHeight);
    AdvPanelGroup1->setAutoFillBackground(true);
    QPalette P = AdvPanelGroup1->palette();
    P.setColor(QPalette::Window, QColor(0xF2, 0xF2, 0xF2));
    AdvPanelGroup1->setPalette(P);
    // From the right edge in Tag order: the refusal rightmost, "Update now" before it.
    CancelBtn = MakeButton(AdvPanelGroup1, "CancelBtn", 0);
    OKBtn = MakeButton(AdvPanelGroup1, "OKBtn", 1);
    OKBtn->SetDefault(true);
    OKBtn->OnClick = [this](QWidget*) { OKBtnClick(); };
    CancelBtn->OnClick = [this](QWidget*) { CancelBtnClick(); };

    // The form's creation: both answers open.
    FAnswer->UserAnswered = false;
    FAnswer->DoUpdate = false;
    FAnswer->Closed = false;
    // Follows the reset of the answer, because the caption of CancelBtn depends on DoUpdate.
    Initlang();
    AdvPanel1->setVisible(CriticalUpdateForm);
    OKBtn->setVisible(CriticalUpdateForm);
    TWindowFrame::Install(this);
}

// A window deleted without being closed, for example together with its owner, still leaves a
// refusal for whoever polls the answer.
TCriticalUpdateForm::~TCriticalUpdateForm() {
    FormClose();
}

// Sets the full captions again before eliding, so a repeated call never shortens a text that was
// already cut.
void TCriticalUpdateForm::Initlang() {
    setWindowTitle(cMFInfoSymbols);
    lblupdate1->setText(cSMPromtCriticalPath1);
    lblupdate2->setText(cSMPromtCriticalPath2);
    OKBtn->SetCaption(cSMNow);
    CancelBtn->SetCaption(FAnswer->DoUpdate ? cSMCancelUpdate : cSMWorkOffline);
    // Long translations keep to the window: the labels are elided.
    for (QLabel* L : {lblupdate1, lblupdate2})
        L->setText(L->fontMetrics().elidedText(L->text(), Qt::ElideRight, L->width()));
    ResizeMenuButton(AdvPanelGroup1, true, false, cButtonWidth);
}

// DoUpdate is stored before UserAnswered, so a thread that sees the question answered also sees
// the consent.
void TCriticalUpdateForm::OKBtnClick() {
    FAnswer->DoUpdate = true;
    FAnswer->UserAnswered = true;
    OKBtn->setEnabled(false);
    Initlang();
}

void TCriticalUpdateForm::CancelBtnClick() {
    close();
}

void TCriticalUpdateForm::SetProgress(qint64 Total, qint64 Counted) {
    if (!isVisible())
        show();
    OKBtn->setEnabled(false);
    // The bar counts in per mille: a total beyond an int still moves it, a total of 0 leaves it empty.
    AdvProgressBar1->setRange(0, 1000);
    // Counted 1500000000 of Total 3000000000 gives 500, half of the bar. The clamp holds the value
    // at 1000 when Counted runs past Total.
    AdvProgressBar1->setValue(Total > 0 ? int(std::clamp<qint64>(Counted * 1000 / Total, 0, 1000)) : 0);
}

// Can run several times for one window, from closeEvent, reject and the destructor; it stores
// constants, so repeats change nothing.
void TCriticalUpdateForm::FormClose() {
    FAnswer->UserAnswered = true;
    FAnswer->DoUpdate = false;
    FAnswer->Closed = true;
}

void TCriticalUpdateForm::closeEvent(QCloseEvent* Event) {
    FormClose();
    QDialog::closeEvent(Event);
}

void TCriticalUpdateForm::reject() {
    // Escape and the frame's cross close the window as "Work offline" does.
    FormClose();
    QDialog::reject();
}

void TCriticalUpdateForm::showEvent(QShowEvent* Event) {
    // Centred on the owner, else on the screen.
    if (!Event->spontaneous())
        PlaceWindow(this);
    QDialog::showEvent(Event);
}

TCriticalUpdateForm* ShowCriticalUpdateForm(QWidget* Owner, std::shared_ptr<TCriticalAnswer> Answer) {
    // The old window writes its refusal before the new constructor resets the answer, so passing
    // the same Answer object again starts with a clear one.
    CloseCriticalUpdateForm();
    CriticalUpdateForm = new TCriticalUpdateForm(Owner, true, QString(), std::move(Answer));
    CriticalUpdateForm->setModal(false);
    CriticalUpdateForm->show();
    CriticalUpdateForm->raise();
    CriticalUpdateForm->activateWindow();
    return CriticalUpdateForm;
}

void CloseCriticalUpdateForm() {
    if (!CriticalUpdateForm)
        return;
    TCriticalUpdateForm* Form = CriticalUpdateForm;
    // Cleared before close(), so code that runs during the closing already finds no current
    // window.
    CriticalUpdateForm = nullptr;
    Form->close();
    delete Form;
}
