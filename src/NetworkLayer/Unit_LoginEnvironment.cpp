/*
 * Gathers the texts that describe this machine and program, and keeps the table of functions that
 * supply them. The table starts with the defaults on first use; SetLoginEnvironment replaces it
 * whole and LoginEnvironment hands out a copy, both under one mutex. Formatting is kept apart from
 * reading the system, so each format can be run on given facts.
 */
#include "NetworkLayer/Unit_LoginEnvironment.h"
#include "platform/NeverDestroyed.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QSysInfo>
#include <QVersionNumber>

#include <cstdlib>
#include <mutex>

QString FormatOSVersionText(const TOSVersionFacts& Facts) {
    if (!Facts.Available)
        return QString();
    QString result = QStringLiteral("Name: ") + Facts.ProductName + QStringLiteral(" ");
    // With major 22, minor 4 and build "6.8.0" this gives "Version: 22.4.6.8.0 Build: 6.8.0 "
    // without the last blank: the build text stands in both places.
    if (Facts.MajorVersion >= 0)
        result += QStringLiteral("Version: %1.%2.%3")
                      .arg(Facts.MajorVersion)
                      .arg(Facts.MinorVersion)
                      .arg(Facts.BuildNumber) +
                  QStringLiteral(" ") + QStringLiteral("Build: ") + Facts.BuildNumber;
    else
        result += QStringLiteral("Version: %1 Build: %2").arg(Facts.CurrentVersion, Facts.BuildNumber) +
                  QStringLiteral(" ");
    return result;
}

TOSVersionFacts CurrentOSVersionFacts() {
    // The product name and version of the distribution, the kernel's release as the build.
    TOSVersionFacts f;
    f.ProductName = QSysInfo::prettyProductName();
    f.Available = !f.ProductName.isEmpty();
    const QVersionNumber v = QVersionNumber::fromString(QSysInfo::productVersion());
    f.BuildNumber = QSysInfo::kernelVersion();
    f.CurrentVersion = QSysInfo::productVersion();
    // A version text that does not start with a number leaves MajorVersion at -1, which makes
    // FormatOSVersionText choose the older form with CurrentVersion.
    if (!v.isNull()) {
        f.MajorVersion = v.majorVersion();
        f.MinorVersion = v.minorVersion();
    }
    return f;
}

QString GetOSVersionText() {
    return FormatOSVersionText(CurrentOSVersionFacts());
}

QString GetOSLanguageName() {
    const QLocale l = QLocale::system();
    return QLocale::languageToString(l.language()) + QStringLiteral(" (") +
           QLocale::territoryToString(l.territory()) + QStringLiteral(")");
}

QString TimeZoneAbbreviation(int OffsetFromUtcSeconds) {
    if (OffsetFromUtcSeconds == 0)
        return QStringLiteral("GMT");
    // Works on whole minutes without the sign, which is taken from the offset itself: 19800 gives
    // 330 minutes and "GMT+05:30", -10800 gives 180 minutes and "GMT-03".
    const int total = std::abs(OffsetFromUtcSeconds) / 60;
    QString result = QStringLiteral("GMT") +
                     (OffsetFromUtcSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
                     QStringLiteral("%1").arg(total / 60, 2, 10, QLatin1Char('0'));
    if (total % 60 != 0)
        result += QStringLiteral(":%1").arg(total % 60, 2, 10, QLatin1Char('0'));
    return result;
}

QString CurrentTimeZoneAbbreviation() {
    // The offset is the one in force at this moment, so daylight saving time changes the result.
    return TimeZoneAbbreviation(QDateTime::currentDateTime().offsetFromUtc());
}

QString ScreenSizeText(int Width, int Height) {
    return QString::number(Width) + QStringLiteral(" x ") + QString::number(Height);
}

namespace {
std::mutex EnvironmentGuard;
// Shared by threads: never destroyed (see platform/NeverDestroyed.h).
TLoginEnvironment& EnvironmentRef() {
    // The caller must hold EnvironmentGuard for as long as it uses the reference.
    static TLoginEnvironment& e = NeverDestroyed<TLoginEnvironment>(DefaultLoginEnvironment());
    return e;
}

QString ProgramFileVersion() {
    QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.mid(0, 4).join(QLatin1Char('.'));
}
} // namespace

TLoginEnvironment DefaultLoginEnvironment() {
    TLoginEnvironment e;
    e.FileVersion = &ProgramFileVersion;
    e.OSVersionText = &GetOSVersionText;
    e.ScreenSize = [] { return ScreenSizeText(0, 0); }; // until the window layer tells
    e.OSLanguageName = &GetOSLanguageName;
    e.TimeZone = &CurrentTimeZoneAbbreviation;
    return e;
}

void SetLoginEnvironment(const TLoginEnvironment& Environment) {
    std::lock_guard<std::mutex> hold(EnvironmentGuard);
    EnvironmentRef() = Environment;
}

TLoginEnvironment LoginEnvironment() {
    std::lock_guard<std::mutex> hold(EnvironmentGuard);
    // The copy is made under the lock and its functions run after it is released, so a slow source
    // holds up no other thread.
    return EnvironmentRef();
}
