#pragma once

// What a window sends from its date and time pickers waits for them. While one of the pickers shows
// a refusal, the buttons that send what depends on it stay off: the window asks Refused() where it
// sets them, and is told whenever a refusal shows or goes. A press reads what is being typed before
// it reads the pickers (Commit), so a click or Enter that comes before the picker lost its focus
// never sends the value a refused text left standing. Main thread only.

#include <QList>
#include <QPointer>

#include <functional>
#include <initializer_list>

class QDate;
class QDateTime;
class QDateTimeEdit;
class QString;
class QTime;
namespace DateTimeInput {
struct TRefusalTexts;
}

class TDateFieldHold {
public:
    TDateFieldHold() = default;
    TDateFieldHold(const TDateFieldHold&) = delete;
    TDateFieldHold& operator=(const TDateFieldHold&) = delete;
    // The pickers are told to forget the window: none tells a window that is going.
    ~TDateFieldHold();

    // Watches Fields (the program's own pickers); Changed runs whenever a refusal shows on one of
    // them or goes, and the window sets its buttons there.
    void Watch(std::initializer_list<QDateTimeEdit*> Fields, std::function<void()> Changed);
    // One of the pickers shows a refusal.
    bool Refused() const;
    static bool Refused(const QDateTimeEdit* Field);
    // What is being typed in the pickers read now; true when none of them refuses.
    bool Commit() const;
    // The latest value the window takes from Field (the server's day, say): a later one typed is
    // refused on the field naming it.
    static void SetLatest(QDateTimeEdit* Field, const QDateTime& Latest);
    // The editors of what the server dates end by the server's day: the day of ServerNow (the
    // server's clock, IMainForm::ServerTimeNow) on each field; no bound while it is 0 (not known).
    static void SetLatestServerDay(std::initializer_list<QDateTimeEdit*> Fields, double ServerNow);
    // The same read off ServerClock (the window's own reading of the server's time) whenever the
    // field reads a date, so that the field and the window's checks of that clock agree.
    static void FollowServerDay(QDateTimeEdit* Field, std::function<double()> ServerClock);
    // The server's day of a reading of its clock; none while it is 0 (not known).
    static QDate ServerDay(double ServerNow);
    // The texts the window's own rules give Field's refusals, used as they stand (see
    // DateTimeInput::TRefusalTexts).
    static void SetRefusalTexts(QDateTimeEdit* Field, const DateTimeInput::TRefusalTexts& Texts);
    // The refusal of a time of the server's day after Latest, Latest written as Field shows times.
    static QString TimeAvailableUpTo(const QDateTimeEdit* Field, const QTime& Latest);

private:
    QList<QPointer<QDateTimeEdit>> FFields;
};
