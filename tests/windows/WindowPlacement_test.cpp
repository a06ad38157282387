// Where a window opens: centred on its owner and kept inside the available area of the owner's
// screen, its top left corner (caption and close box) in view when it is larger than the area.

#include "Windows_fixture.h"

#include "platform/widgets/WindowPlacement.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdlib>

TEST(WindowPlacement, CentredOnTheOwnerAndKeptInsideTheArea) {
    const QRect Area(0, 0, 1280, 800);
    struct TCase {
        const char* Name;
        QRect Owner;
        QSize Frame;
        QPoint At;
    };
    const TCase Cases[] = {
        {"centred", {0, 0, 1280, 800}, {400, 300}, {440, 250}},
        {"owner-at-the-right-edge", {1000, 100, 400, 300}, {500, 200}, {780, 150}},
        {"owner-below-the-bottom", {100, 700, 400, 400}, {300, 500}, {150, 300}},
        {"owner-off-to-the-top-left", {-500, -400, 300, 200}, {200, 100}, {0, 0}},
        {"taller-than-the-area", {0, 0, 1280, 800}, {600, 900}, {340, 0}},
        {"wider-than-the-area", {0, 0, 1280, 800}, {1400, 300}, {0, 250}},
        {"no-owner", {}, {400, 200}, {440, 300}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(PlacedFrameAt(C.Owner, C.Frame, Area), C.At);
    }
    // An area that does not start at the origin (a second screen, a panel on the left).
    EXPECT_EQ(PlacedFrameAt({1280, 0, 200, 200}, {300, 300}, {1280, 30, 1024, 738}), QPoint(1280, 30));
}

// A real window: shown centred on its owner, and a window taller than the screen is made as tall as
// the screen's area with its buttons inside it.
class WindowPlacementTest : public WindowsTest {};

TEST_F(WindowPlacementTest, AWindowOpensWholeOnItsScreen) {
    TFakeMainWindow Main;
    const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
    Main.Widget.setGeometry(Area.left() + 20, Area.top() + 10, Area.width() / 2, Area.height() / 2);
    Main.Widget.show();
    for (const int Height : {300, Area.height() + 300}) {
        SCOPED_TRACE(Height);
        TSimpleWindow W(&Main.Widget);
        W.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        auto* Column = new QVBoxLayout(&W);
        auto* Body = new QWidget(&W);
        Body->setMinimumSize(200, 50);
        Column->addWidget(Body, 1);
        auto* Button = new QPushButton(QStringLiteral("OK"), &W);
        Column->addWidget(Button);
        W.resize(400, Height);
        W.show();
        QApplication::processEvents();
        EXPECT_TRUE(Area.contains(W.frameGeometry())) << W.frameGeometry().y() << " " << W.frameGeometry().height();
        EXPECT_TRUE(Area.contains(QRect(Button->mapToGlobal(QPoint(0, 0)), Button->size())));
        if (Height < Area.height()) {
            EXPECT_LE(std::abs(W.frameGeometry().center().x() - Main.Widget.frameGeometry().center().x()), 1);
        }
        W.close();
    }
}
