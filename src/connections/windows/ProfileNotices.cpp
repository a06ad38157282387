#include "connections/windows/ProfileNotices.h"

#include "connections/windows/SystemMessage.h"

#include <QEvent>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

// The message window shows its text as it is: a long text goes into lines of a readable width,
// broken between words, never inside a quoted name (a file's path).
QString InLines(const QString& Text) {
    constexpr int cLineLength = 90;
    QStringList Words;
    QString Word;
    bool Quoted = false;
    for (QChar C : Text) {
        if (C == QLatin1Char('"'))
            Quoted = !Quoted;
        if (C == QLatin1Char(' ') && !Quoted) {
            Words << Word;
            Word.clear();
        } else {
            Word += C;
        }
    }
    Words << Word;
    QString Out = Words.takeFirst();
    qsizetype Line = Out.size();
    for (const QString& W : Words) {
        const bool Break = Line + 1 + W.size() > cLineLength;
        Out += Break ? QLatin1Char('\n') : QLatin1Char(' ');
        Line = Break ? W.size() : Line + 1 + W.size();
        Out += W;
    }
    return Out;
}

} // namespace

TProfileNotices::TProfileNotices(QWidget* MainWindow) : FMain(MainWindow) {
    if (FMain) {
        FMainShown = FMain->isVisible();
        FMain->installEventFilter(this);
    }
}

void TProfileNotices::Tell(const QString& Told) {
    if (FQuiet)
        return;
    const QString Text = InLines(Told);
    if (FMain && FMain->isVisible()) {
        // Modal and closed by a click: the manager reads it before going on.
        auto Notice =
            std::make_unique<TSystemMessageForm>(FMain.data(), Text, false, QImage(), false, 0, true, false);
    } else if (FMain && !FMainShown) {
        FWaiting << Told;
    } else {
        // The console is closing: no window of it is left in view.
        auto Notice =
            std::make_unique<TSystemMessageForm>(nullptr, Text, false, QImage(), false, 0, true, false);
        Notice->ExecOnScreen();
    }
}

bool TProfileNotices::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == FMain && Event->type() == QEvent::Show && !FMainShown) {
        FMainShown = true;
        // After the main window has been laid out and painted: the notice stands over it.
        QTimer::singleShot(0, this, [this] { ShowWaiting(); });
    }
    return QObject::eventFilter(Watched, Event);
}

void TProfileNotices::ShowWaiting() {
    if (FWaiting.isEmpty())
        return;
    const QStringList Texts = FWaiting;
    FWaiting.clear();
    for (const QString& Text : Texts)
        Tell(Text);
}
