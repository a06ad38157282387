#pragma once

// The main window logged in to the demo peer under the locale the program started in (the program
// runs once per locale), the peer writing its request log: what a manager types, key by key through
// the window system, is checked against the requests the peer logged.

#include "mainpositions/PositionsPane_fixture.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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
    // What the window's fields say is wrong.
    static std::string Hints(QWidget* W);
    // Sends the change window's change and waits for the request to be logged.
    bool Send(TNewChangePositionForm* W, int Before);
    void Close();

    QTemporaryDir Folder;
};
