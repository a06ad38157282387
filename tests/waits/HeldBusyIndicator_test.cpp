// A window held while the server holds its request, when the link then goes: the reconnect's busy
// indicator over the main window stands clear of the held window's fields and buttons, as notices
// do, so the manager still reads what the window holds and reaches its Cancel.

#include "WaitsSession_fixture.h"

#include "TestPaths.h"

#include "admin/DepositOperations.h"
#include "main/parts/MainConnection.h"
#include "main/parts/MainControls.h"
#include "main/parts/MainMenus.h"
#include "trading/windows/NewOrder.h"

#include "ClientLayer/Captions.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/windows/BrandedPreloader.h"
#include "windows/HeldRequests.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

class HeldBusyIndicatorTest : public WaitsSessionTest {
protected:
    // The fields and buttons of Window the manager reads and presses, on the screen.
    static QList<std::pair<QString, QRect>> Controls(const QWidget* Window) {
        QList<std::pair<QString, QRect>> Rects;
        for (const QWidget* W : Window->findChildren<QWidget*>())
            if (W->isVisible() &&
                (W->focusPolicy() != Qt::NoFocus || qobject_cast<const QAbstractButton*>(W) ||
                 qobject_cast<const QLineEdit*>(W) || qobject_cast<const QAbstractSpinBox*>(W) ||
                 qobject_cast<const QComboBox*>(W) || qobject_cast<const QPlainTextEdit*>(W) ||
                 W->inherits("TKELMCombobox") || W->inherits("TKELMButton") || W->inherits("TKELMSpinEdit")))
                Rects << std::pair{W->objectName(), QRect(W->mapToGlobal(QPoint(0, 0)), W->size())};
        return Rects;
    }
    // What the screen shows of the main window, Held over it and the indicator over both.
    void SaveScreen(QWidget* Held, const QString& Name) {
        QImage Screen(1280, 800, QImage::Format_ARGB32);
        Screen.fill(Qt::darkGray);
        QPainter P(&Screen);
        for (QWidget* W :
             {static_cast<QWidget*>(Main.get()), Held, static_cast<QWidget*>(BrandedPreloader.data())})
            P.drawPixmap(W->geometry().topLeft(), W->grab());
        P.end();
        const QString Folder = TestPaths::Artifacts() + QStringLiteral("/main");
        QDir().mkpath(Folder);
        ASSERT_TRUE(Screen.save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png")));
    }
    // Window is held on its request (Send pressed, the server answered 176), then the link goes:
    // once the reconnect's indicator shows, it covers none of the window's controls.
    void HeldWhileReconnecting(QWidget* Window, QWidget* Send, int Code, const QString& Name) {
        Peer->RefuseRequests(Code, ResultCodeToWire(rrQueryProcessing), 1);
        QTest::mouseClick(Send, Qt::LeftButton, {}, Send->rect().center());
        ASSERT_TRUE(PumpUntil([&] { return IsWindowHeld(Window); }));
        // Logged in as after the login dialog: the console reconnects by itself when the link goes.
        IMainForm& S = Main->Session();
        S.UserID = TDemoDataSet::cSuperManager;
        S.UserPassword = TDemoDataSet::cPassword;
        S.Reconnect = true;
        S.ServerAddressList = QStringList{QStringLiteral("127.0.0.1:%1").arg(Peer->Port())};
        Peer->DropLinks();
        // The reconnect waits with its indicator, which shows after its delay.
        ASSERT_TRUE(PumpUntil([] { return !BrandedPreloader.isNull(); }));
        Clock->Advance(1000);
        ASSERT_TRUE(PumpUntil([] { return BrandedPreloader && BrandedPreloader->isVisible(); }));
        ASSERT_TRUE(Window->isVisible());
        const QRect Indicator = BrandedPreloader->frameGeometry();
        EXPECT_TRUE(Main->frameGeometry().contains(Indicator)) << "the indicator stays on the main window";
        for (const auto& [Control, Rect] : Controls(Window))
            EXPECT_FALSE(Indicator.intersects(Rect)) << Control.toStdString();
        SaveScreen(Window, Name);
    }
};

TEST_P(HeldBusyIndicatorTest, TheReconnectsIndicatorCoversNoFieldOfAHeldWindow) {
    {
        SCOPED_TRACE("new order");
        ASSERT_TRUE(Session());
        THeldRequests::Instance().Clear();
        Main->Controls->ActionByName(QStringLiteral("ANewMarketOrder"))->trigger();
        QPointer<TNewOrderForm> W = NewOrder::Instance();
        ASSERT_TRUE(W);
        W->VolumeOrder->SetText(QStringLiteral("0.10"));
        ASSERT_TRUE(WaitEnabled(W->OpenOrderBtn));
        HeldWhileReconnecting(W, W->OpenOrderBtn, 1066, QStringLiteral("held-new-order-reconnecting"));
        EXPECT_EQ(W->Status().toLower(), cRWWaitingForLink.toLower());
        W->close();
    }
    {
        SCOPED_TRACE("deposit");
        ASSERT_TRUE(Session());
        THeldRequests::Instance().Clear();
        Main->PageContext().SetCurrentTraderID(AccountID);
        ASSERT_TRUE(OnModal(
            "TDepositOperationsForm", [&] { Main->Menus->AInoutDeposit->trigger(); },
            [&](QWidget* Shown) {
                auto* D = static_cast<TDepositOperationsForm*>(Shown);
                D->SumEdt->SetText(QStringLiteral("50"));
                D->CommentMem->setPlainText(QStringLiteral("wire in"));
                ASSERT_TRUE(WaitEnabled(D->AddBtn));
                HeldWhileReconnecting(D, D->AddBtn, 1063, QStringLiteral("held-deposit-reconnecting"));
                // Its button says so whole, beside the others.
                EXPECT_EQ(D->AddBtn->text(), cRWWaitingForLink);
                EXPECT_LE(D->AddBtn->fontMetrics().horizontalAdvance(cRWWaitingForLink), D->AddBtn->width());
                EXPECT_FALSE(D->AddBtn->geometry().intersects(D->OutputBtn->geometry()));
            }));
    }
    THeldRequests::Instance().Clear();
}

INSTANTIATE_TEST_SUITE_P(Local, HeldBusyIndicatorTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Paging"); });

} // namespace
