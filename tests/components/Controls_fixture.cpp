/*
 * Gives the control tests one application object, a pointer position they set by hand and pictures
 * to draw or save. SetUp routes cursor queries and beeps to the fixture's own fields, and the
 * pointer methods set the cursor field before sending events, so a handler asking for the position
 * during an event gets the matching one. TearDown removes the hooks.
 */
#include "Controls_fixture.h"
#include "TestPaths.h"

#include "platform/widgets/PlatformHooks.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

namespace {

// Built on first use and never deleted, so all tests share it. Argc and Argv are static because
// QApplication keeps references to them for its whole life.
QApplication& App() {
    static int Argc = 1;
    static char Name[] = "controls_test";
    static char* Argv[] = {Name, nullptr};
    static QApplication* Instance = new QApplication(Argc, Argv);
    return *Instance;
}

} // namespace

void ControlsTest::SetUp() {
    App();
    SetCursorPosHook([this] { return FCursor; });
    SetBeepHook([this] { ++FBeeps; });
}

void ControlsTest::TearDown() {
    // The hooks capture this, so they must be gone before the fixture object is destroyed.
    SetCursorPosHook({});
    SetBeepHook({});
    SetWindowFromPointHook({});
}

void ControlsTest::MovePointer(QWidget* Widget, QPoint Pos) {
    // Enter, leave and move are sent directly: the offscreen platform does not track a pointer
    // across widgets and pop-up windows reliably.
    FCursor = Widget->mapToGlobal(Pos);
    // Enter goes out only when the widget changes; repeated moves over one widget send just the
    // move. FUnderPointer is a QPointer, so a widget deleted meanwhile reads as null and gets no
    // Leave.
    if (FUnderPointer != Widget) {
        if (FUnderPointer) {
            QEvent Leave(QEvent::Leave);
            QApplication::sendEvent(FUnderPointer, &Leave);
        }
        FUnderPointer = Widget;
        const QPointF Local(Pos);
        QEnterEvent Enter(Local, Local, QPointF(FCursor));
        QApplication::sendEvent(Widget, &Enter);
    }
    QMouseEvent Move(QEvent::MouseMove, QPointF(Pos), QPointF(FCursor), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Widget, &Move);
    QApplication::processEvents();
}

void ControlsTest::PointerAway(QWidget* Widget) {
    FCursor = QPoint(-1000, -1000);
    // Forgetting the widget makes the next MovePointer send Enter again, even to the same one.
    FUnderPointer = nullptr;
    QEvent Leave(QEvent::Leave);
    QApplication::sendEvent(Widget, &Leave);
}

void ControlsTest::Click(QWidget* Widget, QPoint Pos, Qt::KeyboardModifiers Modifiers) {
    FCursor = Widget->mapToGlobal(Pos);
    QTest::mouseClick(Widget, Qt::LeftButton, Modifiers, Pos);
    QApplication::processEvents();
}

void ControlsTest::SavePicture(QWidget* Widget, const QString& Name) {
    const QString Folder = TestPaths::Artifacts() + QStringLiteral("/controls");
    QDir().mkpath(Folder);
    const QImage Image = Widget->grab().toImage();
    ASSERT_FALSE(Image.isNull()) << Name.toStdString();
    ASSERT_TRUE(Image.save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png"))) << Name.toStdString();
}

QImage ControlsTest::Stroke(int Size, const QColor& Color, qreal Width, const QPolygonF& Points) {
    QImage Image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before painting.
    Image.fill(Qt::transparent);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QPen(Color, Width));
    P.drawPolyline(Points);
    return Image;
}

QImage ControlsTest::Glyph(int Kind, bool Checked, int Look) {
    QImage Image(14, 14, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    const QColor Accent = Look == 3   ? QColor(0xC4, 0xCD, 0xD4)
                          : Look == 2 ? QColor(0x1E, 0x6F, 0xB0)
                                      : QColor(0x26, 0x8E, 0xD9);
    // Hover changes only the edge, which a checked glyph does not use, so checked looks 0 and 1
    // come out the same.
    const QColor Edge = Look == 1   ? QColor(0x26, 0x8E, 0xD9)
                        : Look == 3 ? QColor(0xE1, 0xE6, 0xEA)
                                    : QColor(0xB5, 0xC0, 0xC9);
    if (Kind == 1) {
        P.setPen(QPen(Checked ? Accent : Edge, 1.2));
        P.setBrush(Look == 2 ? QColor(0xF1, 0xF3, 0xF5) : Qt::white);
        // The 1.2 pen reaches 0.6 beyond the rectangle, from 0.4 to 13.6, so it fits in 14 pixels.
        P.drawEllipse(QRectF(1, 1, 12, 12));
        if (Checked) {
            P.setPen(Qt::NoPen);
            P.setBrush(Accent);
            P.drawEllipse(QRectF(4, 4, 6, 6));
        }
    } else {
        P.setPen(QPen(Checked ? Accent : Edge, 1.2));
        P.setBrush(Checked ? Accent : (Look == 2 ? QColor(0xF1, 0xF3, 0xF5) : QColor(Qt::white)));
        P.drawRoundedRect(QRectF(1, 1, 12, 12), 2, 2);
        if (Checked) {
            P.setPen(QPen(Qt::white, 1.8));
            P.drawPolyline(QPolygonF({QPointF(3.5, 7), QPointF(6, 9.5), QPointF(10.5, 4.5)}));
        }
    }
    return Image;
}
