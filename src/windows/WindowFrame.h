#pragma once

// The frame of a window that has no system frame: a 1-pixel line round the window and a caption
// strip that moves the window when dragged, so the window stands out from the one below it on
// any desktop (with or without a window manager's decorations and shadows).
//
// A window either brings its own caption strip (a panel along its top edge) or gets one here: a
// white strip with the window's title and a close cross, put above the content, which moves down
// by the strip's height while the window grows by it. The strip and the line belong to the frame,
// not to the content: they stay usable while the window locks its controls.

#include <QObject>
#include <QPoint>
#include <QPointer>

class QFont;
class QLabel;
class QString;
class QWidget;

class TWindowFrame : public QObject {
    Q_OBJECT
public:
    static constexpr int CaptionHeight = 30;

    // Gives Window (a top-level window) its frame once; later calls return the first frame.
    // Strip: the window's own caption panel, or none for a strip made here.
    static TWindowFrame* Install(QWidget* Window, QWidget* Strip = nullptr);
    // The frame of Window, or none.
    static TWindowFrame* Of(const QWidget* Window);
    // Where a window's content starts: the height of a strip made here, else 0.
    static int ClientTop(const QWidget* Window);
    // The window width at which a strip made here shows Title whole.
    static int WidthForTitle(const QString& Title);

    QWidget* Window() const { return FWindow; }
    // The strip that drags the window (made here or the window's own).
    QWidget* CaptionStrip() const { return FStrip; }
    // The title and the close cross of a strip made here; none for the window's own strip.
    QLabel* CaptionLabel() const { return FTitle; }
    QWidget* CloseButton() const { return FClose; }
    // The line round the window.
    QWidget* Border() const { return FBorder; }
    bool OwnsStrip() const { return FOwnStrip; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TWindowFrame(QWidget* Window, QWidget* Strip);
    void MakeStrip();
    void Place();
    void UpdateTitle();
    void WatchDrag(QWidget* Widget);

    QPointer<QWidget> FWindow;
    QPointer<QWidget> FStrip;
    QLabel* FTitle = nullptr;
    QWidget* FClose = nullptr;
    QWidget* FBorder = nullptr;
    bool FOwnStrip = false;
    bool FDragging = false;
    QPoint FDragFrom; // the pointer's offset from the window's top left corner
};
