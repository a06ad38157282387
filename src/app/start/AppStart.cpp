/*
 * Turns the argument list into start options, and spreads one branding record over the window, the
 * connection settings and the menu button. Parsing touches only its own result, so it can run
 * before an application object exists. Applying the branding needs a QApplication for the pictures
 * and a built main window, because it reaches into the window's session and menus.
 */
#include "app/start/AppStart.h"

#include "ClientLayer/RealIPUnit.h"
#include "connections/login/AuthorizationForm.h"
#include "connections/login/ConnectionThread.h"
#include "main/MainForm.h"
#include "main/parts/MainMenus.h"

#include <QApplication>
#include <QBitmap>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolButton>

namespace {

// An empty path stays empty and still means no picture; joined to the folder it would name the
// folder itself.
QString Resolved(const QString& Path, const QString& ProgramFolder) {
    if (Path.isEmpty() || QFileInfo(Path).isAbsolute())
        return Path;
    return QDir(ProgramFolder).filePath(Path);
}

} // namespace

TStartArguments ParseStartArguments(const QStringList& Arguments) {
    TStartArguments R;
    if (Arguments.size() == 1 && !Arguments.front().startsWith(QLatin1String("--"))) {
        R.LanguageOnly = true;
        R.LanguageId = Arguments.front();
        return R;
    }
    // Unknown arguments are skipped, the last server given wins, and a closing "--server" with no
    // value is ignored.
    for (int I = 0; I < Arguments.size(); ++I) {
        const QString& A = Arguments[I];
        if (A == QLatin1String("--server") && I + 1 < Arguments.size())
            R.Server = Arguments[++I].trimmed();
        else if (A.startsWith(QLatin1String("--server=")))
            R.Server = A.mid(9).trimmed();
    }
    return R;
}

void ApplyBranding(TMainForm& Main, const TBrokerSettings& Settings, const QString& ProgramFolder) {
    TBrokerSettings S = Settings;
    S.About.Icon = Resolved(S.About.Icon, ProgramFolder);
    for (QString& Picture : S.MenuPictures)
        Picture = Resolved(Picture, ProgramFolder);
    SetBrokerSettings(S);

    Main.setWindowTitle(S.About.TerminalName);
    // A missing or unreadable icon file leaves the present icons alone.
    if (!S.About.Icon.isEmpty() && QFileInfo(S.About.Icon).isFile()) {
        const QIcon Icon(S.About.Icon);
        if (!Icon.isNull()) {
            Main.setWindowIcon(Icon);
            QApplication::setWindowIcon(Icon);
        }
    }
    UpdateQBXSettings([&](TQBXSettings& Q) { Q.IsQBXSSL = S.IsQBXSSL; });
    // Read, changed and written back whole, so the other fields of the configuration keep their
    // values.
    TRealIPConfig PublicAddress = RealIPConfig();
    PublicAddress.URL1 = S.RealIPURL1;
    PublicAddress.URL2 = S.RealIPURL2;
    SetRealIPConfig(PublicAddress);
    if (TConnections* Connections = Main.Session().Connections())
        Connections->DefaultIsQBXSSL = S.IsQBXSSL;

    // Normal, hot and disabled pictures; magenta is see-through.
    static constexpr QIcon::Mode Modes[] = {QIcon::Normal, QIcon::Active, QIcon::Disabled};
    QIcon Pictures;
    // ListIndex picks the entry in Modes, so it must stay within 0 to 2.
    const bool Loaded = LoadMenuPictures(S.MenuPictures, [&](const QString& FileName, int ListIndex) {
        const QImage Image(FileName);
        if (Image.isNull())
            return false;
        QPixmap Picture = QPixmap::fromImage(Image);
        Picture.setMask(Picture.createMaskFromColor(QColor(0xFF, 0x00, 0xFF), Qt::MaskInColor));
        Pictures.addPixmap(Picture, Modes[ListIndex]);
        return true;
    });
    // A failed load gives an empty icon, not a partly filled one.
    Main.Menus->AppMenuPicture = Loaded && !Pictures.isNull() ? Pictures : QIcon();
    if (!Main.Menus->AppMenuPicture.isNull()) // drawn at the picture's own size, as the image list holds it
        Main.Menus->AdvAppMenu->setIconSize(
            Main.Menus->AppMenuPicture.availableSizes().value(0, QSize(16, 16)));
    Main.Menus->ResetAppMenuPictures();
}
