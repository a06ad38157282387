#include "typedinput/TypedInput_fixture.h"

#include "WindowClicks.h"

#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "main/pages/PositionsPane.h"
#include "model/Structure.h"
#include "trading/windows/ChangePosition.h"

#include <QApplication>
#include <QLocale>

QString StartLocale() {
    return QLocale().name();
}

void TypedInputTest::SetUp() {
    PositionsPaneTest::SetUp();
    PeerLogFile = Folder.filePath(QStringLiteral("peer.log"));
}

QList<QStringList> TypedInputTest::Sent(int Code) const {
    return LoggedRequests(PeerLogFile, Code);
}

int TypedInputTest::PositionID() {
    const Structure::TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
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
    ClickThroughWindow(Field, QPoint(12, Field->height() / 2));
    if (SelectAll)
        KeyThroughWindow(Field, Qt::Key_A, Qt::ControlModifier);
    TypeThroughWindow(Field, Text);
}

QString TypedInputTest::SaidOn(QWidget* Field) {
    // The console's own inputs tell a reason in their balloon, the others in a tool tip.
    for (QWidget* In = Field; In && !In->isWindow(); In = In->parentWidget()) {
        if (auto* Spin = qobject_cast<TKELMSpinEdit*>(In))
            return Spin->IsHasError() ? Spin->Hint() : QString();
        if (auto* Combo = qobject_cast<TKELMCombobox*>(In))
            return Combo->IsHasError() ? Combo->Hint() : QString();
    }
    return Field->toolTip();
}

std::string TypedInputTest::Hints(QWidget* W) {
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
    return PumpUntil([&] { return Sent().size() == Before + 1 && NewChangePositionForm.isNull(); });
}

void TypedInputTest::Close() {
    if (TNewChangePositionForm* W = NewChangePositionForm)
        W->close();
    PumpUntil([] { return NewChangePositionForm.isNull(); });
}
