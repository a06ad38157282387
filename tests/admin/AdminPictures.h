/*
 * Composes one PNG from a window and the hint balloons shown for its controls. Balloons are
 * top-level widgets of their own, so a grab of the window alone would leave them out.
 */
#pragma once

// The administration windows' pictures under artifacts/admin/.

#include "TestPaths.h"
#include "components/KELMHint/KELMHint.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

// The window as the screen shows it, with the balloons of its controls over it.
inline void SavePngWithBalloons(QWidget* Window, const QString& Name) {
    QApplication::processEvents();
    QRect Area = Window->frameGeometry();
    QList<QWidget*> Balloons;
    for (QWidget* Top : QApplication::topLevelWidgets())
        if (auto* Hint = qobject_cast<TKELMHint*>(Top);
            Hint && Hint->isVisible() && Hint->parentWidget() && Hint->parentWidget()->window() == Window) {
            Balloons << Hint;
            // The area grows to take in balloons that stick out past the window; everything is
            // then drawn relative to its top left corner.
            Area |= Hint->frameGeometry();
        }
    QImage Picture(Area.size(), QImage::Format_ARGB32_Premultiplied);
    Picture.fill(Qt::white);
    {
        // The inner scope ends the painter before the picture is saved.
        QPainter P(&Picture);
        P.drawPixmap(Window->geometry().topLeft() - Area.topLeft(), Window->grab());
        for (QWidget* B : std::as_const(Balloons))
            P.drawPixmap(B->geometry().topLeft() - Area.topLeft(), B->grab());
    }
    const QString Folder = TestPaths::Artifacts() + QStringLiteral("/admin");
    QDir().mkpath(Folder);
    ASSERT_TRUE(Picture.save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png")));
}
