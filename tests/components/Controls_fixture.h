#pragma once

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QPolygonF>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

// Shared by the control tests: a QApplication, a pointer the tests move themselves (the
// cursor hook follows it), a beep counter, and the PNG of each checked state under artifacts/.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Moves the pointer over Widget at Pos and sends the move; the cursor hook reports it.
    void MovePointer(QWidget* Widget, QPoint Pos);
    // The pointer leaves Widget for a point outside every window.
    void PointerAway(QWidget* Widget);
    void Click(QWidget* Widget, QPoint Pos = QPoint(5, 5), Qt::KeyboardModifiers Modifiers = Qt::NoModifier);

public:
    // Saves Widget's picture as artifacts/controls/<Name>.png.
    static void SavePicture(QWidget* Widget, const QString& Name);
    // One of the 14 x 14 glyph pictures the dialogs give the radio button: Kind 0 check box, 1
    // radio; Checked; Look 0 normal, 1 hover, 2 pressed, 3 disabled.
    static QImage Glyph(int Kind, bool Checked, int Look);
    // A small transparent picture with one stroked line through Points (arrows, chevrons).
    static QImage Stroke(int Size, const QColor& Color, qreal Width, const QPolygonF& Points);

protected:
    QPoint FCursor{-1000, -1000};
    QPointer<QWidget> FUnderPointer;
    int FBeeps = 0;
};
