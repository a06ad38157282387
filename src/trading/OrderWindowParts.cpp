#include "trading/OrderWindowParts.h"

#include "components/KELMButton/KELMButton.h"
#include "connections/login/DialogParts.h"
#include "windows/WindowClasses.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace {

constexpr int cCloseSize = 26;

} // namespace

TOrderCaption AddOrderCaption(TSimpleWindow* Form, const QString& PanelName, int Height, int CaptionWidth,
                              const QString& CaptionName, const QString& CloseName) {
    TOrderCaption S;
    S.Panel = new QWidget(Form);
    S.Panel->setObjectName(PanelName);
    S.Panel->setGeometry(0, 0, Form->width(), Height);
    S.Panel->setAutoFillBackground(true);
    S.Panel->setStyleSheet(QStringLiteral("#%1 { background: white; }").arg(PanelName));
    S.Caption = MakeLabel(S.Panel, 12, 0, QColor(0x19, 0x19, 0x19), 13, true);
    S.Caption->setObjectName(CaptionName);
    S.Caption->setGeometry(12, 0, CaptionWidth, Height);
    S.Close = new QToolButton(S.Panel);
    S.Close->setObjectName(CloseName);
    S.Close->setText(QStringLiteral("\u2715"));
    S.Close->setAutoRaise(true);
    S.Close->setGeometry(Form->width() - Height, (Height - cCloseSize) / 2, cCloseSize, cCloseSize);
    QObject::connect(S.Close, &QToolButton::clicked, Form, [Form] { Form->close(); });
    Form->SetCaptionStrip(S.Panel);
    return S;
}

TOrderButtons AddOrderButtons(QWidget* Form, const QString& MainName, const QRect& MainAt,
                              const QString& CancelName, const QRect& CancelAt, std::function<void()> Click) {
    TOrderButtons B;
    B.Main = MakeButton(Form, true);
    B.Main->setObjectName(MainName);
    B.Main->setGeometry(MainAt);
    B.Main->OnClick = [Click](TAdvSmoothPanel*) { Click(); };
    B.Cancel = MakeButton(Form, false);
    B.Cancel->setObjectName(CancelName);
    B.Cancel->setGeometry(CancelAt);
    B.Cancel->OnClick = [Form](TAdvSmoothPanel*) { Form->close(); };
    for (TKELMButton* Button : {B.Main, B.Cancel})
        Button->Caption().SetLocation(cpCenterCenter);
    return B;
}

void CloseUnlessLocked(QWidget* Form, QCloseEvent* Event, bool Locked) {
    if (Locked) {
        Event->ignore();
        return;
    }
    Event->accept();
    Form->deleteLater();
}

bool CloseOnEscape(QWidget* Form, const QKeyEvent* Event) {
    if (Event->key() != Qt::Key_Escape)
        return false;
    Form->close();
    return true;
}
