/*
 * Plays a manager at the change-position window: input goes in as clicks and keys through the
 * window system, and the outcome is read back from the peer's request log and from the fields'
 * error texts. A typical round is Open(), TypeOver(), then either Send() or SaidOn() and Close().
 * Sent() is counted before typing, because Send() judges success by that count. The form itself is
 * reached through the shared pointer NewChangePositionForm, which both Send() and Close() wait to
 * see cleared.
 */
#include "typedinput/TypedInput_fixture.h"

#include "WindowClicks.h"

#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMHint/KELMHint.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "main/pages/PositionsPane.h"
#include "model/Structure.h"
#include "trading/windows/ChangePosition.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPainter>

QString StartLocale() {
    return QLocale().name();
}

void TypedInputTest::SetUp() {
    PositionsPaneTest::SetUp();
    // The log lies in the test's own temporary folder, which is removed with the fixture.
    PeerLogFile = Folder.filePath(QStringLiteral("peer.log"));
}

QList<QStringList> TypedInputTest::Sent(int Code) const {
    return LoggedRequests(PeerLogFile, Code);
}

int TypedInputTest::PositionID() {
    const Structure::TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
    // The first GBPUSD position wins; an unknown account skips the loop and gives -1, as does an
    // account without such a position.
    for (int I = 0; T && I < T->Positions->Count(); ++I)
        if (T->Positions->Pattern(I)->SymbolName() == QLatin1String("GBPUSD"))
            return T->Positions->Pattern(I)->ID();
    return -1;
}

TNewChangePositionForm* TypedInputTest::Open() {
    Pane().Openers.ChangePositionOrOrder(AccountID, PositionID(), false);
    Pump();
    TNewChangePositionForm* W = NewChangePositionForm;
    if (W) {
        W->activateWindow();
        QApplication::setActiveWindow(W);
    }
    return W;
}

void TypedInputTest::TypeOver(QWidget* Field, const QString& Text, bool SelectAll) {
    // The click gives the field the focus the keys need. With an empty Text the whole text is left
    // selected, ready for a Backspace from the caller.
    ClickThroughWindow(Field, QPoint(12, Field->height() / 2));
    if (SelectAll)
        KeyThroughWindow(Field, Qt::Key_A, Qt::ControlModifier);
    TypeThroughWindow(Field, Text);
}

QString TypedInputTest::SaidOn(QWidget* Field) {
    // The console's own inputs tell a reason in their balloon, the others in a tool tip.
    for (QWidget* In = Field; In && !In->isWindow(); In = In->parentWidget()) {
        // The walk starts at Field itself and goes up, so an inner edit line answers with the
        // reason of the control around it. The hint counts only while the control has an error.
        if (auto* Spin = qobject_cast<TKELMSpinEdit*>(In))
            return Spin->IsHasError() ? Spin->Hint() : QString();
        if (auto* Combo = qobject_cast<TKELMCombobox*>(In))
            return Combo->IsHasError() ? Combo->Hint() : QString();
    }
    return Field->toolTip();
}

std::string TypedInputTest::Hints(QWidget* W) {
    // Inner widgets of a spin edit or combobox give their own tool tip here: SaidOn() would climb
    // to the control and repeat its reason for each of them.
    QStringList Said;
    for (QWidget* In : W->findChildren<QWidget*>())
        if (const QString Reason = qobject_cast<TKELMSpinEdit*>(In) || qobject_cast<TKELMCombobox*>(In)
                                       ? SaidOn(In)
                                       : In->toolTip();
            In->isVisible() && !Reason.isEmpty())
            Said << In->objectName() + QStringLiteral(": ") + Reason;
    return Said.join(QStringLiteral("; ")).toStdString();
}

bool TypedInputTest::Send(TNewChangePositionForm* W, int Before) {
    if (!PumpUntil([&] { return W->ChangePositionBtn->isEnabled(); })) {
        ADD_FAILURE() << "the change button stays off: " << Hints(W);
        return false;
    }
    ClickThroughWindow(W->ChangePositionBtn);
    // With Before 2, the log must hold exactly three requests and the form must be gone, both at
    // the same moment.
    return PumpUntil([&] { return Sent().size() == Before + 1 && NewChangePositionForm.isNull(); });
}

void TypedInputTest::Close() {
    if (TNewChangePositionForm* W = NewChangePositionForm)
        W->close();
    // Waiting for the pointer to clear keeps the next Open() from being handed the window that is
    // closing.
    PumpUntil([] { return NewChangePositionForm.isNull(); });
}

QList<QRect> TypedInputTest::ShownReasons(const QWidget* W, const QString& Reason) {
    QList<QRect> Shown;
    for (QWidget* Top : QApplication::topLevelWidgets()) {
        if (!Top->isVisible())
            continue;
        // A balloon is tied to W through its parent. Qt's tool tip class is private, so it is
        // recognised by name and read as the QLabel it derives from.
        if (auto* Hint = qobject_cast<TKELMHint*>(Top);
            Hint && Hint->HintText() == Reason && Hint->parentWidget() && Hint->parentWidget()->window() == W)
            Shown << Hint->frameGeometry();
        else if (Top->inherits("QTipLabel") && qobject_cast<QLabel*>(Top)->text() == Reason)
            Shown << Top->frameGeometry();
    }
    return Shown;
}

void TypedInputTest::ExpectBeside(const QWidget* W, const QWidget* Field, const QRect& Shown) {
    // The field as it shows: its edit line's framed control.
    const QWidget* Framed = Field;
    // There is no break, so the outermost matching control below W is the one measured.
    for (const QWidget* P = Field->parentWidget(); P && P != W; P = P->parentWidget())
        if (qobject_cast<const TKELMSpinEdit*>(P) || qobject_cast<const TKELMCombobox*>(P) ||
            qobject_cast<const QComboBox*>(P))
            Framed = P;
    // Screen coordinates, to match the frame rectangles ShownReasons() returns.
    const QRect Own(Framed->mapToGlobal(QPoint(0, 0)), Framed->size());
    EXPECT_FALSE(Shown.intersects(Own)) << "the reason covers its own field";
    // Where it stands is the placement routine's (under, over or beside the field, else wherever the
    // window and the other windows' controls leave it clear): it covers no control, which is what
    // a press needs.
    for (const QWidget* B : W->findChildren<QWidget*>()) {
        const bool Button = qobject_cast<const QAbstractButton*>(B) || B->inherits("TAdvCustomGlowButton") ||
                            B->inherits("TKELMButton");
        if (Button && B->isVisible() && !B->isAncestorOf(Field) &&
            Shown.intersects(QRect(B->mapToGlobal(QPoint(0, 0)), B->size())))
            ADD_FAILURE() << "the reason lies over the button " << B->objectName().toStdString();
    }
}

void TypedInputTest::SaveWithNotices(QWidget* W, const QString& Name) {
    Pump();
    QList<QWidget*> Shown;
    QRect Area = W->frameGeometry();
    for (QWidget* Top : QApplication::topLevelWidgets())
        if (Top != W && Top->isVisible() && (qobject_cast<TKELMHint*>(Top) || Top->inherits("QTipLabel")) &&
            (!Top->parentWidget() || Top->parentWidget()->window() == W)) {
            Shown << Top;
            // Notices may reach beyond the window, so the picture grows to take them in.
            Area |= Top->frameGeometry();
        }
    QImage Picture(Area.size(), QImage::Format_ARGB32_Premultiplied);
    Picture.fill(Qt::white);
    {
        // The block ends the painter before the image is converted below.
        QPainter P(&Picture);
        // grab() leaves out the title bar, hence geometry() and not the frame. With the frame at
        // (100,100), the content at (100,130) and a balloon at (80,90), Area starts at (80,90) and
        // the content is drawn at (20,40).
        P.drawPixmap(W->geometry().topLeft() - Area.topLeft(), W->grab());
        for (QWidget* Top : std::as_const(Shown))
            P.drawPixmap(Top->geometry().topLeft() - Area.topLeft(), Top->grab());
    }
    // Through a widget that shows the picture, as every picture of the suite is saved.
    QLabel Holder;
    Holder.setPixmap(QPixmap::fromImage(Picture));
    Holder.resize(Picture.size());
    SaveShot(&Holder, Name);
}
