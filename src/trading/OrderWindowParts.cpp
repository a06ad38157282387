/*
 * Lays out the shared parts of order windows at fixed coordinates and keeps the rules by which
 * such a window closes. The close cross, the cancel button and Escape go through Form->close(), so
 * a window that hands its close event to CloseUnlessLocked decides in one place whether it may go.
 * The mark on a wrong input is an overlay child that ShowInputCheck creates at the first error and
 * afterwards shows or hides.
 */
#include "trading/OrderWindowParts.h"

#include "components/KELMButton/KELMButton.h"
#include "connections/login/DialogParts.h"
#include "windows/WindowClasses.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {

constexpr int cCloseSize = 26;

// The red frame over an input in error. A child of the input drawn above its parts, so the input
// keeps its own look (a style sheet border would restyle its buttons); the pointer goes through.
class TInputErrorFrame : public QWidget {
public:
    explicit TInputErrorFrame(QWidget* Input) : QWidget(Input) {
        setObjectName(Name());
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(Input->rect());
        // A child gets no event when its parent is resized, so the frame has to watch the parent.
        Input->installEventFilter(this);
    }
    static QString Name() { return QStringLiteral("InputErrorFrame"); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        // A child added later is stacked above the frame, hence the raise as well as the new
        // geometry.
        if (Event->type() == QEvent::Resize || Event->type() == QEvent::ChildAdded) {
            setGeometry(parentWidget()->rect());
            raise();
        }
        return QWidget::eventFilter(Watched, Event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter P(this);
        P.setPen(QPen(QColor(0xDD, 0x3C, 0x46), 1));
        // A one-pixel pen draws one pixel past the rectangle's width and height. For an input 100
        // wide the adjusted rectangle puts the right edge at x = 99, the last visible column.
        P.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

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
    // The form's width is read once, so Form needs its final width before this call. With a Height
    // of 40 the cross starts at y = (40 - 26) / 2 = 7.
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

void ShowInputCheck(QWidget* Input, const QString& Hint) {
    const bool Error = !Hint.isEmpty();
    if (Input->toolTip() != Hint)
        Input->setToolTip(Hint);
    // The hint is updated before this test, as the reason may change while the input stays in
    // error. A property not yet set reads as false.
    if (Input->property("error").toBool() == Error)
        return;
    Input->setProperty("error", Error);
    QWidget* Frame = Input->findChild<QWidget*>(TInputErrorFrame::Name(), Qt::FindDirectChildrenOnly);
    if (!Frame && Error)
        Frame = new TInputErrorFrame(Input);
    if (Frame)
        Frame->setVisible(Error);
}

void CloseUnlessLocked(QWidget* Form, QCloseEvent* Event, bool Locked) {
    if (Locked) {
        Event->ignore();
        return;
    }
    Event->accept();
    // The form is still handling its own close event here, so deletion waits for the event loop.
    Form->deleteLater();
}

bool CloseOnEscape(QWidget* Form, const QKeyEvent* Event) {
    if (Event->key() != Qt::Key_Escape)
        return false;
    Form->close();
    return true;
}
