/*
 * Builds a modal yes/no question and turns the way it ends into an integer. The constructor lays
 * out two plain-text labels and two buttons, then sets a fixed width before the height is fitted.
 * Each button and the single-shot timer end the dialog through done() with its own code, and
 * AskDeleteMessage runs the dialog, passes that code back and disposes of the window.
 */
#include "admin/DeleteMessage.h"

#include "ClientLayer/Captions.h"
#include "platform/widgets/WindowPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TDeleteMessageForm::TDeleteMessageForm(QWidget* AOwner, const QString& CaptionText,
                                       const QString& CaptionMessageText, const QString& MessageText,
                                       bool AutoClose, int CloseDelay)
    : QDialog(AOwner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    PlaceOnShow(this);
    setObjectName(QStringLiteral("DeleteMessageForm"));
    setWindowTitle(CaptionText);
    auto* Column = new QVBoxLayout(this);
    Column->setContentsMargins(12, 12, 12, 10);
    Column->setSpacing(8);
    CaptionMessageLabel = new QLabel(CaptionMessageText, this);
    CaptionMessageLabel->setObjectName(QStringLiteral("CaptionMessageLabel"));
    CaptionMessageLabel->setStyleSheet(QStringLiteral("font-weight:bold;"));
    CaptionMessageLabel->setTextFormat(Qt::PlainText);
    MessageLabel = new QLabel(MessageText, this);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    MessageLabel->setWordWrap(true);
    MessageLabel->setTextFormat(Qt::PlainText);
    Column->addWidget(CaptionMessageLabel);
    Column->addWidget(MessageLabel, 1);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    DeleteButton = new QPushButton(cDMDelete, this);
    DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
    DeleteButton->setStyleSheet(QStringLiteral(
        "QPushButton{background:#EF4444;color:white;border:1px solid #CA2A2A;padding:4px 12px;border-radius:3px;}"));
    CancelButton = new QPushButton(cDMCancel, this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    for (QPushButton* B : {DeleteButton, CancelButton}) {
        B->setMinimumWidth(75);
        Buttons->addWidget(B);
    }
    Column->addLayout(Buttons);
    connect(DeleteButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrNo); });
    AutoCloseTimer = new QTimer(this);
    AutoCloseTimer->setSingleShot(true);
    // The interval is set even when AutoClose is false; the timer then simply isn't started. Its
    // code, Rejected, is 0, so a caller can tell it from both buttons.
    AutoCloseTimer->setInterval(CloseDelay);
    connect(AutoCloseTimer, &QTimer::timeout, this, [this] { done(QDialog::Rejected); });
    if (AutoClose)
        AutoCloseTimer->start();
    // As wide as the wider label; the explanation wraps within it.
    const int Width = qMax(CaptionMessageLabel->sizeHint().width(), 340) + 24;
    // The 24 covers the left and right margins of 12 each: a caption 400 wide gives 424, and one
    // 200 wide gives 340 + 24 = 364. The width must be fixed before adjustSize, because the height
    // of the wrapped text depends on it.
    setFixedWidth(qMax(Width, DeleteButton->minimumWidth() + CancelButton->minimumWidth() + 27));
    adjustSize();
}

int AskDeleteMessage(QWidget* Owner, const QString& CaptionText, const QString& CaptionMessageText,
                     const QString& MessageText, bool AutoClose, int CloseDelay) {
    // exec runs a nested event loop in which the owner may be destroyed and take this child with
    // it. The QPointer is then null and the delete below does nothing, instead of freeing the
    // dialog twice.
    QPointer<TDeleteMessageForm> Form =
        new TDeleteMessageForm(Owner, CaptionText, CaptionMessageText, MessageText, AutoClose, CloseDelay);
    const int Result = Form->exec();
    delete Form.data();
    return Result;
}
