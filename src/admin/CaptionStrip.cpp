/*
 * Builds the shared parts of border-less dialogs: AddCaptionStrip first creates the form's column
 * layout with the title strip, then AddButtonBar puts a bar into such a column, and
 * AddDialogButtons fills that bar's row. The widgets get Qt parents, so the form frees them.
 */
#include "admin/CaptionStrip.h"

#include "windows/MainButtonEnter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TCaptionStrip AddCaptionStrip(QWidget* Form, const QString& PanelName) {
    TCaptionStrip S;
    S.Column = new QVBoxLayout(Form);
    S.Column->setContentsMargins(1, 1, 1, 1);
    S.Column->setSpacing(0);
    S.Panel = new QWidget(Form);
    S.Panel->setObjectName(PanelName);
    S.Panel->setFixedHeight(32);
    S.Row = new QHBoxLayout(S.Panel);
    S.Row->setContentsMargins(12, 0, 4, 0);
    S.Caption = new QLabel(S.Panel);
    S.Caption->setObjectName(QStringLiteral("FormCaption"));
    S.Caption->setStyleSheet(QStringLiteral("font-weight:bold;color:#272944;"));
    // The title takes all spare width, which pushes whatever follows it to the right end.
    S.Row->addWidget(S.Caption, 1);
    S.Close = new QToolButton(S.Panel);
    S.Close->setObjectName(QStringLiteral("BtnClose"));
    S.Close->setText(QStringLiteral("\u2715"));
    S.Close->setAutoRaise(true);
    S.Row->addWidget(S.Close);
    S.Column->addWidget(S.Panel);
    return S;
}

QHBoxLayout* AddButtonBar(QWidget* Form, QVBoxLayout* Column, const QString& PanelName) {
    auto* Bar = new QWidget(Form);
    if (!PanelName.isEmpty())
        Bar->setObjectName(PanelName);
    auto* Row = new QHBoxLayout(Bar);
    Row->setContentsMargins(16, 6, 16, 12);
    Column->addWidget(Bar);
    return Row;
}

// Each new button is written to the caller's pointer, so those pointers must outlive the call. The
// order of the list is the order on screen, and the first entry gets the Enter key.
void AddDialogButtons(QWidget* Form, QHBoxLayout* Row,
                      std::initializer_list<std::pair<QPushButton**, const char*>> Buttons, int MinWidth) {
    // The stretch must come before the buttons to keep them at the right.
    Row->addStretch(1);
    bool First = true;
    for (const auto& [Button, Name] : Buttons) {
        *Button = new QPushButton(Form);
        (*Button)->setObjectName(QLatin1String(Name));
        (*Button)->setMinimumWidth(MinWidth);
        // Enter in a field presses the dialog's own action (it does nothing while that is greyed).
        if (First)
            PressMainButtonOnEnter(Form, *Button);
        First = false;
        Row->addWidget(*Button);
    }
}
