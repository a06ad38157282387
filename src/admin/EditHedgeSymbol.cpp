/*
 * Shows a symbol's stored coverage settings for editing and sends the changed set to the server.
 * ShowSymbol copies the settings into the fields, an edit turns ChangeBtn on, and ChangeBtnClick
 * parses the fields, locks the window and sends the request. FFilling is raised while code writes
 * to the fields, so that the change handlers do not take this for the manager's edit. FWait tracks
 * the request, and ShowEditHedgeSymbolForm keeps the current dialog in EditHedgeSymbolForm.
 */
#include "admin/EditHedgeSymbol.h"
#include "admin/EditorWait.h"

#include "admin/EditorFrame.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// A QPointer turns null by itself when the window is destroyed, so the test in
// ShowEditHedgeSymbolForm never meets a dangling pointer.
QPointer<TEditHedgeSymbolForm> EditHedgeSymbolForm;

TEditHedgeSymbolForm::TEditHedgeSymbolForm(QWidget* AOwner, IMainForm& Main, const QString& SymbolName)
    : TServerMessageDependingWindow(AOwner), FMain(Main),
      FWait(new TEditorWait(this, Main, WindowClassOf<TEditHedgeSymbolForm>())) {
    FWait->SetAsked(cRWAskedCoverage);
    setObjectName(QStringLiteral("EditHedgeSymbolForm"));
    TEditorFrame Frame = TEditorFrame::Framed(this, FWait);
    CaptionPnl = Frame.CaptionPanel;
    FormCaption = Frame.Caption;
    BtnClose = Frame.Close;
    Frame.SetCaption(cWNEditSymbol);

    QGridLayout* G = Frame.AddFieldBody();
    QWidget* Body = Frame.Body;
    SymbolCmb = new QComboBox(Body);
    SymbolCmb->setObjectName(QStringLiteral("SymbolCmb"));
    CoverageNameEdt = new QLineEdit(Body);
    CoverageNameEdt->setObjectName(QStringLiteral("CoverageNameEdt"));
    SwapShortEdt = new QLineEdit(Body);
    SwapShortEdt->setObjectName(QStringLiteral("SwapShortEdt"));
    SwapLongEdt = new QLineEdit(Body);
    SwapLongEdt->setObjectName(QStringLiteral("SwapLongEdt"));
    CoverageStopLevelEdt = new QLineEdit(Body);
    CoverageStopLevelEdt->setObjectName(QStringLiteral("CoverageStopLevelEdt"));
    CoverageAllowedCmb = new QComboBox(Body);
    CoverageAllowedCmb->setObjectName(QStringLiteral("CoverageAllowedCmb"));
    FillNoYesCombo(CoverageAllowedCmb);
    // The order of this table is the order of the grid's rows: the loop below gives each pair the
    // next row.
    const std::pair<const QString&, QWidget*> Rows[] = {
        {cWCTQuoteDesignation, SymbolCmb},         {cWCTCoverageName, CoverageNameEdt},
        {cWCTQuoteSvopShort, SwapShortEdt},        {cWCTQuoteSvopLong, SwapLongEdt},
        {cWCTCoverageStopLevel, CoverageStopLevelEdt}, {cWCTCoverageAllowed, CoverageAllowedCmb},
    };
    int Widest = 0;
    int Row = 0;
    for (const auto& [Caption, Field] : Rows) {
        auto* Label = new QLabel(Caption + QLatin1Char(':'), Body);
        Widest = std::max(Widest, Label->sizeHint().width());
        G->addWidget(Label, Row, 0);
        G->addWidget(Field, Row, 1);
        ++Row;
    }
    G->setColumnStretch(1, 1);
    // Creates both buttons through the addresses of the members, so their texts can be set only
    // after it. Being last in the list, CloseBtn is wired to close the window.
    Frame.AddButtons({{&ChangeBtn, "ChangeBtn"}, {&CloseBtn, "CloseBtn"}});
    ChangeBtn->setText(cWCTTradePositionsFormChange);
    CloseBtn->setText(cWCTTradePositionsFormClose);
    // The widest label and room for the fields.
    setFixedWidth(std::max(Widest + 157 + 32, 300));

    // A name without coverage settings is not added: the list then starts empty and the fields
    // blank.
    if (FMain.Data && FMain.Data->HedgeTools()->GetHedgeToolByName(SymbolName)) {
        SymbolCmb->addItem(SymbolName, SymbolName);
        SymbolCmb->setCurrentIndex(0);
    }
    // The selection signal is not connected yet, so the first symbol has to be shown by hand.
    ShowSymbol();
    SymbolCmb->installEventFilter(this);
    CoverageAllowedCmb->installEventFilter(this);

    connect(ChangeBtn, &QPushButton::clicked, this, [this] { ChangeBtnClick(); });
    connect(SymbolCmb, &QComboBox::currentIndexChanged, this, [this] { ShowSymbol(); });
    for (QLineEdit* E : {CoverageNameEdt, SwapShortEdt, SwapLongEdt, CoverageStopLevelEdt})
        connect(E, &QLineEdit::textChanged, this, [this] {
            // ShowSymbol also sets these texts; without the test, showing a symbol would turn
            // ChangeBtn on with nothing edited.
            if (!FFilling) {
                ClearError();
                ChangeBtn->setEnabled(true);
            }
        });
    connect(CoverageAllowedCmb, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling)
            ChangeBtn->setEnabled(true);
    });
    adjustSize();
}

// Refills a list just before the combo box handles the press itself. The event is passed on to the
// base class, so the press still opens the list or moves in it.
bool TEditHedgeSymbolForm::eventFilter(QObject* Watched, QEvent* Event) {
    // The lists are refilled as they drop down.
    if (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::KeyPress) {
        FFilling = true;
        if (Watched == SymbolCmb && FMain.Data) {
            const QString Current = SymbolCmb->currentText();
            // With signals on, the refill would run ShowSymbol and overwrite what the manager has
            // typed with the stored settings.
            const QSignalBlocker Block(SymbolCmb);
            FillSymbolCombo(SymbolCmb, *FMain.Data, false);
            // The symbol is found again by its text, since its index may differ in the refilled
            // list.
            const int At = SymbolCmb->findText(Current);
            if (At >= 0)
                SymbolCmb->setCurrentIndex(At);
        } else if (Watched == CoverageAllowedCmb) {
            const QSignalBlocker Block(CoverageAllowedCmb);
            FillNoYesCombo(CoverageAllowedCmb);
        }
        FFilling = false;
    }
    return TServerMessageDependingWindow::eventFilter(Watched, Event);
}

void TEditHedgeSymbolForm::ShowSymbol() {
    FFilling = true;
    ClearError();
    const Structure::THedgeTool* Tool =
        FMain.Data ? FMain.Data->HedgeTools()->GetHedgeToolByName(SymbolCmb->currentText()) : nullptr;
    // A symbol without coverage settings shows empty fields and "No".
    const QLocale Locale;
    CoverageNameEdt->setText(Tool ? Tool->HedgeName : QString());
    // Written in the user's locale because ChangeBtnClick reads it back in the same one: 0.25
    // shows as "0,25" under a decimal comma and parses to 0.25 again.
    SwapShortEdt->setText(Tool ? Locale.toString(double(Tool->SvopShort), 'g', 15) : QString());
    SwapLongEdt->setText(Tool ? Locale.toString(double(Tool->SvopLong), 'g', 15) : QString());
    CoverageStopLevelEdt->setText(Tool ? QString::number(Tool->Points) : QString());
    // Index 1 means allowed and index 0 not allowed; ChangeBtnClick relies on the same order when
    // it reads the list.
    CoverageAllowedCmb->setCurrentIndex(Tool && Tool->HedgeAllowed ? 1 : 0);
    ChangeBtn->setEnabled(false);
    FFilling = false;
}

// Remembers the field so that ClearError can take the mark off again. One field is marked at a
// time, as ChangeBtnClick stops at the first one that fails.
void TEditHedgeSymbolForm::MarkError(QLineEdit* Field, const QString& Caption) {
    FErrorField = Field;
    SetFieldErrorLook(Field, true);
    Field->setFocus();
    FMain.ShowNotice(cMFInvalidValue + QLatin1Char(' ') + Caption, 1000, false);
}

void TEditHedgeSymbolForm::ClearError() {
    if (FErrorField)
        SetFieldErrorLook(FErrorField, false);
    FErrorField = nullptr;
}

// Reads the fields in a fixed order, the long swap before the short one, and leaves at the first
// that does not parse, before anything is locked or sent.
void TEditHedgeSymbolForm::ChangeBtnClick() {
    if (FWait->Waiting())
        return;
    ClearError();
    Unit_QueryTypes::TSymbolHedgeParams P;
    P.SymbolName = SymbolCmb->currentText();
    P.SymbolHedgeName = CoverageNameEdt->text();
    const QLocale Locale;
    bool Ok = false;
    // Empty text does not parse either, so a symbol shown with blank fields cannot be sent until
    // its numbers are filled in.
    P.SvopLong = Locale.toDouble(SwapLongEdt->text().trimmed(), &Ok);
    if (!Ok)
        return MarkError(SwapLongEdt, cWCTQuoteSvopLong);
    P.SvopShort = Locale.toDouble(SwapShortEdt->text().trimmed(), &Ok);
    if (!Ok)
        return MarkError(SwapShortEdt, cWCTQuoteSvopShort);
    // Takes whole numbers only: "15" passes, "1.5" is refused.
    P.Points = CoverageStopLevelEdt->text().trimmed().toInt(&Ok);
    if (!Ok)
        return MarkError(CoverageStopLevelEdt, cWCTCoverageStopLevel);
    P.HedgeAllowed = CoverageAllowedCmb->currentIndex() == 1;
    // Tested before the lock: with no server or no symbol chosen, the window stays usable instead
    // of waiting for an answer to a request that was not sent.
    TServerRequests* Server = FMain.Server();
    if (!Server || P.SymbolName.isEmpty())
        return;
    LockForm();
    Server->Broker_ChangeSymbolHedgeParams(P, FWait->Begin(1099, FMain.AnswerHandler()), mptHigh, 1);
}

// Handles message 1070 when no request of this window is pending: the main window's record of the
// lock is dropped and the controls come back on.
void TEditHedgeSymbolForm::RefreshOnMessage(int MessCode) {
    // A symbol's change answered is no verdict on this window's own request.
    if (MessCode == 1070 && !FWait->Waiting()) {
        FMain.LockedWindows().Unlock(ClassName());
        UnLockForm();
        // Has to follow UnLockForm, which turns ChangeBtn on along with the other controls.
        ChangeBtn->setEnabled(false);
    }
}

// Holds both ways of closing as well, so LockForm turns off CloseBtn and the caption's cross too.
QList<QWidget*> TEditHedgeSymbolForm::Controls() const {
    return {SymbolCmb, CoverageNameEdt, SwapShortEdt, SwapLongEdt, CoverageStopLevelEdt,
            CoverageAllowedCmb, ChangeBtn, CloseBtn, BtnClose};
}

void TEditHedgeSymbolForm::LockForm() {
    SetControlsEnabled(Controls(), false);
}

void TEditHedgeSymbolForm::UnLockForm() {
    SetControlsEnabled(Controls(), true);
}

// A visible dialog that is still locked is returned as it is, even when SymbolName differs, so its
// pending request keeps its window. Any other old dialog is deleted, unsaved edits included, and a
// new one is built.
TEditHedgeSymbolForm* ShowEditHedgeSymbolForm(QWidget* Owner, IMainForm& Main, const QString& SymbolName) {
    if (EditHedgeSymbolForm) {
        if (EditHedgeSymbolForm->isVisible() && Main.LockedWindows().IsLocked(EditHedgeSymbolForm->ClassName()))
            return EditHedgeSymbolForm;
        delete EditHedgeSymbolForm.data();
    }
    auto* Form = new TEditHedgeSymbolForm(Owner, Main, SymbolName);
    EditHedgeSymbolForm = Form;
    // Set before show, because Qt does not apply a changed modality to a window already on screen.
    Form->setWindowModality(Qt::ApplicationModal);
    Form->show();
    return Form;
}
