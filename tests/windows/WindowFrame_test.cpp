// The frame of windows without a system frame: the line round the window, the caption strip with
// the title that drags the window, the content moved below a strip made by the frame, and the
// strip staying usable while the window locks its controls.

#include "windows/Windows_fixture.h"

#include "windows/WindowClasses.h"
#include "windows/WindowFrame.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

namespace {

// A border-less window of 300 x 200 with a label at (10, 10) and a panel at the bottom; with
// OwnStrip its own caption panel (named as the window layouts name it) lies along the top.
class TPlainWindow : public TSimpleWindow {
public:
    TPlainWindow(bool OwnStrip, const QString& Title) : TSimpleWindow(nullptr) {
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        setFixedSize(300, 200);
        setWindowTitle(Title);
        QPalette Pal = palette();
        Pal.setColor(QPalette::Window, Qt::white);
        setPalette(Pal);
        setAutoFillBackground(true);
        if (OwnStrip) {
            Caption = new QWidget(this);
            Caption->setObjectName(QStringLiteral("CaptionPnl"));
            Caption->setGeometry(0, 0, 300, 32);
            new QLabel(Title, Caption);
        }
        Content = new QLabel(QStringLiteral("Content"), this);
        Content->move(10, OwnStrip ? 40 : 10);
        Bottom = new QWidget(this);
        Bottom->setGeometry(0, 160, 300, 40);
    }
    void LockForm() override {
        for (QWidget* W : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            W->setEnabled(false);
    }
    QWidget* Caption = nullptr;
    QLabel* Content = nullptr;
    QWidget* Bottom = nullptr;
};

class WindowFrameTest : public WindowsTest {
protected:
    static void Show(QWidget* W) {
        W->move(200, 150);
        W->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(W));
    }
    // Presses the left button at At on Strip, moves it by Delta and lets go.
    static void Drag(QWidget* Strip, QPoint At, QPoint Delta) {
        const QPoint Global = Strip->mapToGlobal(At);
        QMouseEvent Press(QEvent::MouseButtonPress, QPointF(At), QPointF(Global), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(Strip, &Press);
        QMouseEvent Move(QEvent::MouseMove, QPointF(At + Delta), QPointF(Global + Delta), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Strip, &Move);
        QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(At + Delta), QPointF(Global + Delta),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Strip, &Release);
    }
};

TEST_F(WindowFrameTest, AWindowWithoutItsOwnStripGetsOneAboveItsContent) {
    TPlainWindow W(false, QStringLiteral("Options"));
    Show(&W);
    TWindowFrame* Frame = TWindowFrame::Of(&W);
    ASSERT_TRUE(Frame);
    EXPECT_TRUE(Frame->OwnsStrip());
    const int H = TWindowFrame::CaptionHeight;
    EXPECT_EQ(TWindowFrame::ClientTop(&W), H);
    // The content keeps its place below the strip; the window grew by the strip.
    EXPECT_EQ(W.size(), QSize(300, 200 + H));
    EXPECT_EQ(W.Content->pos(), QPoint(10, 10 + H));
    EXPECT_EQ(W.Bottom->geometry(), QRect(0, 160 + H, 300, 40));
    EXPECT_EQ(Frame->CaptionStrip()->geometry(), QRect(0, 0, 300, H));
    EXPECT_EQ(Frame->CaptionLabel()->text(), QStringLiteral("Options"));
    EXPECT_TRUE(Frame->CloseButton()->isVisible());
    EXPECT_GT(Frame->CloseButton()->x(), Frame->CaptionLabel()->x());
    // The line runs round the whole window, over everything in it, also what is added later.
    EXPECT_EQ(Frame->Border()->geometry(), W.rect());
    EXPECT_TRUE(Frame->Border()->testAttribute(Qt::WA_TransparentForMouseEvents));
    auto* Late = new QWidget(&W);
    Late->show();
    EXPECT_EQ(W.children().last(), Frame->Border());
    SavePicture(&W, QStringLiteral("frame_own_strip"));

    // A new title reaches the strip; a long one is cut with an ellipsis and shown whole as hint.
    W.setWindowTitle(QStringLiteral("Proxy"));
    EXPECT_EQ(Frame->CaptionLabel()->text(), QStringLiteral("Proxy"));
    const QString Long = QStringLiteral("A caption far too long for a window of three hundred pixels, cut");
    W.setWindowTitle(Long);
    EXPECT_TRUE(Frame->CaptionLabel()->text().endsWith(QChar(0x2026)));
    EXPECT_LE(Frame->CaptionLabel()->fontMetrics().horizontalAdvance(Frame->CaptionLabel()->text()),
              Frame->CaptionLabel()->width());
    EXPECT_EQ(Frame->CaptionLabel()->toolTip(), Long);
    SavePicture(&W, QStringLiteral("frame_long_title"));

    // Dragging the strip (or its title) moves the window by as much.
    const QPoint Before = W.pos();
    Drag(Frame->CaptionStrip(), QPoint(60, 12), QPoint(35, 20));
    EXPECT_EQ(W.pos(), Before + QPoint(35, 20));
    Drag(Frame->CaptionLabel(), QPoint(5, 5), QPoint(-10, 4));
    EXPECT_EQ(W.pos(), Before + QPoint(25, 24));
    // A move without the button pressed moves nothing.
    QMouseEvent Hover(QEvent::MouseMove, QPointF(70, 10), QPointF(W.mapToGlobal(QPoint(70, 10))), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Frame->CaptionStrip(), &Hover);
    EXPECT_EQ(W.pos(), Before + QPoint(25, 24));

    // Locking the content leaves the strip and its close cross usable.
    W.LockForm();
    EXPECT_FALSE(W.Content->isEnabled());
    EXPECT_TRUE(Frame->CaptionStrip()->isEnabled());
    EXPECT_TRUE(Frame->CloseButton()->isEnabled());
    QTest::mouseClick(Frame->CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(W.isVisible());
}

TEST_F(WindowFrameTest, AWindowWithItsOwnStripKeepsItsLayout) {
    TPlainWindow W(true, QStringLiteral("Sign in"));
    Show(&W);
    TWindowFrame* Frame = TWindowFrame::Of(&W);
    ASSERT_TRUE(Frame);
    EXPECT_FALSE(Frame->OwnsStrip());
    EXPECT_EQ(Frame->CaptionStrip(), W.Caption);
    EXPECT_FALSE(Frame->CaptionLabel());
    EXPECT_EQ(TWindowFrame::ClientTop(&W), 0);
    EXPECT_EQ(W.size(), QSize(300, 200));
    EXPECT_EQ(W.Content->pos(), QPoint(10, 40));
    EXPECT_EQ(Frame->Border()->geometry(), W.rect());
    SavePicture(&W, QStringLiteral("frame_window_strip"));
    const QPoint Before = W.pos();
    Drag(W.Caption, QPoint(150, 10), QPoint(-40, 30));
    EXPECT_EQ(W.pos(), Before + QPoint(-40, 30));
    // The right button drags nothing.
    const QPoint Global = W.Caption->mapToGlobal(QPoint(150, 10));
    QMouseEvent Press(QEvent::MouseButtonPress, QPointF(150, 10), QPointF(Global), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(W.Caption, &Press);
    QMouseEvent Move(QEvent::MouseMove, QPointF(170, 10), QPointF(Global + QPoint(20, 0)), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(W.Caption, &Move);
    EXPECT_EQ(W.pos(), Before + QPoint(-40, 30));
}

TEST_F(WindowFrameTest, WindowsWithASystemFrameGetNone) {
    TPlainWindow W(false, QStringLiteral("Framed"));
    W.setWindowFlags(Qt::Dialog);
    Show(&W);
    EXPECT_FALSE(TWindowFrame::Of(&W));
    EXPECT_EQ(TWindowFrame::ClientTop(&W), 0);
    EXPECT_EQ(W.size(), QSize(300, 200));
    // Installing twice gives the first frame.
    QWidget Plain;
    TWindowFrame* First = TWindowFrame::Install(&Plain);
    EXPECT_EQ(TWindowFrame::Install(&Plain), First);
}

} // namespace
