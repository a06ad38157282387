#pragma once

// The main window logged in to the demo peer under the locale the program started in (the program
// runs once per locale), the peer writing its request log: what a manager types, key by key through
// the window system, is checked against the requests the peer logged.

#include "mainpositions/PositionsPane_fixture.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <string>

class TNewChangePositionForm;
class QWidget;

// Readable failures.
inline void PrintTo(const QString& Text, std::ostream* Out) {
    *Out << '"' << Text.toStdString() << '"';
}

// The locale the program started under, as rows name it ("C" for C and C.UTF-8).
QString StartLocale();

class TypedInputTest : public PositionsPaneTest {
protected:
    void SetUp() override;
    // The requests of that code the peer logged, each as its values.
    QList<QStringList> Sent(int Code) const;
    QList<QStringList> Sent() const { return Sent(1125); }

    // A position whose stops the window takes as they are.
    int PositionID();
    // The change window for that position, shown and active.
    TNewChangePositionForm* Open();
    // A click into the field through the window, then Ctrl+A and the text, key by key.
    static void TypeOver(QWidget* Field, const QString& Text, bool SelectAll = true);
    // What a field says is wrong, in its balloon or its tool tip; empty when it takes its text.
    static QString SaidOn(QWidget* Field);
    // What the window's fields say is wrong.
    static std::string Hints(QWidget* W);
    // Where Reason shows on the screen about a control of W: every balloon and tool tip showing it.
    static QList<QRect> ShownReasons(const QWidget* W, const QString& Reason);
    // The balloon showing Reason stands in line with Field (under, over or beside it) and over none
    // of W's buttons nor Field itself; a failure names what it covers.
    static void ExpectBeside(const QWidget* W, const QWidget* Field, const QRect& Shown);
    // W as the manager sees it, the balloons and tips shown about it with it.
    void SaveWithNotices(QWidget* W, const QString& Name);
    // Sends the change window's change and waits for the request to be logged.
    bool Send(TNewChangePositionForm* W, int Before);
    void Close();

    // Logged in to the demo broker with the account picked, its EURUSD quoted and options on.
    bool LogIn() {
        if (!LoginToDemo() || !PickAccount(AccountID) || !QuoteOf(QStringLiteral("EURUSD")))
            return false;
        Main->Session().UseOptions = true;
        return true;
    }
    // Opens Win (a table's window: its Open, Ready, Shown and OwnLoop), makes it ready and runs Body
    // while it shows; false when it did not show. Test is the test the table's hooks take.
    template <class TTest, class TWindow>
    bool WithWindow(TTest& Test, const TWindow& Win, const std::function<void(QWidget*)>& Body) {
        const auto Run = [&](QWidget* W) {
            W->activateWindow();
            QApplication::setActiveWindow(W);
            Win.Ready(Test, W);
            Body(W);
        };
        if (Win.OwnLoop)
            return OnModal(
                Win.OwnLoop, [&] { Win.Open(Test); }, Run);
        QPointer<QWidget> W = Win.Open(Test);
        if (!W)
            return false;
        Run(W);
        if (W && W->isVisible())
            W->close();
        PumpUntil([&] { return !Win.Shown(); });
        return true;
    }

    QTemporaryDir Folder;
};
