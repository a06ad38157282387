#pragma once

// What the login request tells the server about this machine: the operating system, the user's
// language, the time zone, the screen size and the program's version, each from a replaceable source.

#include <QString>

#include <functional>

// The facts behind the operating-system text. MajorVersion < 0: the older form without numbers.
struct TOSVersionFacts {
    bool Available = false; // false: the source could not be read; the text stays empty
    QString ProductName;
    int MajorVersion = -1;
    int MinorVersion = 0;
    QString CurrentVersion; // the older form's version text
    QString BuildNumber;
};

// "Name: <product> Version: <major>.<minor>.<build> Build: <build>", or in the older form
// "Name: <product> Version: <version> Build: <build> " (with the trailing blank).
QString FormatOSVersionText(const TOSVersionFacts& Facts);
TOSVersionFacts CurrentOSVersionFacts();
QString GetOSVersionText();

// The user's interface language by name, for instance "English (United States)".
QString GetOSLanguageName();

// "GMT" for offset 0, else "GMT+hh" / "GMT-hh", with ":mm" only when the minutes are not zero.
QString TimeZoneAbbreviation(int OffsetFromUtcSeconds);
QString CurrentTimeZoneAbbreviation();

// Where the login values that only the desktop layers know come from. The window layer sets the
// screen size; tests replace any of them.
struct TLoginEnvironment {
    std::function<QString()> FileVersion;    // four numbers joined by "."
    std::function<QString()> OSVersionText;  // GetOSVersionText
    std::function<QString()> ScreenSize;     // "<width> x <height>" of the primary screen
    std::function<QString()> OSLanguageName; // GetOSLanguageName
    std::function<QString()> TimeZone;       // CurrentTimeZoneAbbreviation
};
TLoginEnvironment DefaultLoginEnvironment();
void SetLoginEnvironment(const TLoginEnvironment& Environment);
TLoginEnvironment LoginEnvironment();
QString ScreenSizeText(int Width, int Height);
