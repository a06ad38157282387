/*
 * Assembles an editor window from top to bottom and ties its closing controls to the editor's
 * wait. Framed or Plain comes first and creates the column, then AddFieldBody and AddButtons
 * append to it. The frame object is a short-lived helper: the widgets belong to the form, so the
 * callbacks capture widget pointers and not the frame. TEditorMainButton separately works out when
 * an editor's main button is live.
 */
#include "admin/EditorFrame.h"

#include "components/KELMHint/FieldReason.h"

#include "admin/CaptionStrip.h"
#include "admin/EditorWait.h"
#include "windows/WindowClasses.h"

#include <QAbstractSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

TEditorFrame TEditorFrame::Framed(TSimpleWindow* Form, TEditorWait* Wait, const QString& CaptionPanelName) {
    TEditorFrame F(Form, Wait);
    Form->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Styled by the editor's own class, so that the white reaches none of its fields.
    Form->setStyleSheet(QLatin1String(Form->metaObject()->className()) +
                        QStringLiteral("{background:white;}"));
    const TCaptionStrip Strip = AddCaptionStrip(Form, CaptionPanelName);
    F.Column = Strip.Column;
    F.CaptionPanel = Strip.Panel;
    F.Caption = Strip.Caption;
    F.Close = Strip.Close;
    Form->SetCaptionStrip(F.CaptionPanel);
    QObject::connect(F.Close, &QToolButton::clicked, Form, [Form] { Form->close(); });
    if (Wait) {
        QToolButton* Close = F.Close;
        // Until a Cancel button is set, the cross is the only closing control handed to the wait.
        Wait->SetCloseControls([Close] { return QList<QWidget*>{Close}; });
    }
    return F;
}

TEditorFrame TEditorFrame::Plain(QWidget* Form, TEditorWait* Wait, const QMargins& Margins) {
    TEditorFrame F(Form, Wait);
    F.Column = new QVBoxLayout(Form);
    F.Column->setContentsMargins(Margins);
    return F;
}

QGridLayout* TEditorFrame::AddFieldBody(const QMargins& Margins, int VerticalSpacing) {
    Body = new QWidget(Form);
    auto* G = new QGridLayout(Body);
    G->setContentsMargins(Margins);
    G->setVerticalSpacing(VerticalSpacing);
    Column->addWidget(Body);
    return G;
}

QHBoxLayout* TEditorFrame::AddButtons(TButtons Buttons, const QString& BarName, int MinWidth) {
    QHBoxLayout* Row = nullptr;
    // A caption panel exists only in a framed editor, so its absence marks a plain one, whose row
    // goes straight into the column.
    if (CaptionPanel) {
        Row = AddButtonBar(Form, Column, BarName);
    } else {
        Row = new QHBoxLayout;
        Column->addLayout(Row);
    }
    AddDialogButtons(Form, Row, Buttons, MinWidth);
    if (Buttons.size() > 0) {
        // The buttons exist only after AddDialogButtons has filled the pointers. A single button
        // counts as Cancel, and the wait then gets no main button.
        SetCancel(*std::prev(Buttons.end())->first);
        if (FWait && Buttons.size() > 1)
            FWait->SetMainButton(*Buttons.begin()->first);
    }
    return Row;
}

void TEditorFrame::SetCancel(QPushButton* Cancel) {
    QWidget* Window = Form;
    QObject::connect(Cancel, &QPushButton::clicked, Window, [Window] { Window->close(); });
    if (FWait) {
        QToolButton* Cross = Close;
        // Names the cross again beside Cancel, so that both are in the list; a plain editor has no
        // cross.
        FWait->SetCloseControls([Cross, Cancel] {
            QList<QWidget*> Controls;
            if (Cross)
                Controls << Cross;
            Controls << Cancel;
            return Controls;
        });
    }
}

void TEditorFrame::SetCaption(const QString& Text) const {
    if (Caption)
        Caption->setText(Text);
    Form->setWindowTitle(Text);
}

void SetControlsEnabled(const QList<QWidget*>& Controls, bool Enabled) {
    for (QWidget* W : Controls)
        W->setEnabled(Enabled);
}

void SetFieldErrorLook(QWidget* Field, bool Error) {
    // A spin box's own frame is what shows: its inner line has none.
    const bool Spin = qobject_cast<QAbstractSpinBox*>(Field);
    // Clearing the mark empties the field's own style sheet, so any other style set directly on
    // the field is lost.
    Field->setStyleSheet(!Error ? QString()
                         : Spin ? QStringLiteral("QAbstractSpinBox{border:1px solid #E0393E;background:#FFF0F0;}")
                                : QStringLiteral("QLineEdit{border:1px solid #E0393E;background:#FFF0F0;}"));
}

void TEditorMainButton::Setup(QPushButton* Button, std::initializer_list<QDateTimeEdit*> Dates) {
    FButton = Button;
    // The callback keeps this object's address, so the object must not be copied or moved
    // elsewhere after Setup.
    FDates.Watch(Dates, [this] { Show(); });
    Show();
}

void TEditorMainButton::SetChanged(bool Changed) {
    FChanged = Changed;
    Show();
}

// Locking leaves the button as the editor's lock set it, since Show does nothing then. Unlocking
// works its state out afresh, so call it after the controls are turned back on.
void TEditorMainButton::SetLocked(bool Locked) {
    FLocked = Locked;
    Show();
}

void TEditorMainButton::SetRefusal(const QString& Reason) {
    if (Reason == FRefusal)
        return;
    FRefusal = Reason;
    Show();
}

// The button is live when something changed, no date is refused and no refusal reason is set.
// Changes made during a lock are kept in the fields and take effect at the unlock.
void TEditorMainButton::Show() {
    if (FButton && !FLocked)
        HoldOffButton(FButton, FChanged && !FDates.Refused() && FRefusal.isEmpty(), FRefusal);
}
