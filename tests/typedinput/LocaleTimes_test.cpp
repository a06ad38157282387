// The times of day the console shows in the locale the program started under (the program runs once
// per locale): the server's time in the status bar, two digits a field, and the backup times of the
// server's main settings in the locale's long time. A backup time is edited in its mask's 24-hour
// form and shown again in the locale's; a time no form reads is refused and nothing is sent.

#include "typedinput/TypedInput_fixture.h"

#include "ClientLayer/Captions.h"
#include "connections/windows/SystemMessage.h"
#include "main/pages/AdminServerPages.h"
#include "main/parts/MainStatusBar.h"
#include "main/parts/SubPageBars.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"
#include "platform/widgets/AdvOfficeStatusBar.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTest>

#include <cmath>

namespace {

class LocaleTimesTest : public TypedInputTest {};

struct TRow {
    const char* Locale;
    const char* StatusBar;  // 14:40:29 in the status bar
    const char* BackupTime; // 14:40:29 in the main settings
    const char* Typed;      // 09:05:07 typed into the row's mask, as the row then shows it
};
const TRow cRows[] = {
    {"C", "14:40:29", "14:40:29", "09:05:07"},
    {"en_US", "02:40:29 PM", "2:40:29 PM", "9:05:07 AM"},
    {"de_DE", "14:40:29", "14:40:29", "09:05:07"},
    {"fr_FR", "14:40:29", "14:40:29", "09:05:07"},
};

const TRow* RowOfStartLocale() {
    for (const TRow& Row : cRows)
        if (StartLocale() == QLatin1String(Row.Locale))
            return &Row;
    return nullptr;
}

int RowOf(TStringGrid* Grid, const QString& Caption) {
    for (int R = 1; R < Grid->RowCount(); ++R)
        if (Grid->Cells(0, R) == Caption)
            return R;
    return -1;
}

// The seconds of the day of a date-time.
int SecondsOfDay(TDateTime Value) {
    return int(std::lround((Value - std::floor(Value)) * 86400.0)) % 86400;
}

} // namespace

TEST_P(LocaleTimesTest, TheServersTimeAndTheBackupTimesAreInTheLocalesLongTime) {
    const TRow* Row = RowOfStartLocale();
    if (!Row)
        GTEST_SKIP() << "no row for " << StartLocale().toStdString();
    ASSERT_TRUE(LoginToDemo());
    const int Afternoon = 14 * 3600 + 40 * 60 + 29, Morning = 9 * 3600 + 5 * 60 + 7;

    // The status bar: the server's time as the quotes bring it, its panel as wide as the text.
    auto& Session = Main->Session();
    const TDateTime Day = std::floor(Session.ServerTime);
    Session.ServerTime = Day + Afternoon / 86400.0;
    Session.SavedServerTime = Day;
    Main->StatusBar->UpdateStatusBarServerTime();
    EXPECT_EQ(Main->StatusBar->StatusPanelText(2), QLatin1String(Row->StatusBar));
    Main->StatusBar->ResizeStatusBar();
    TAdvOfficeStatusBar* Bar = Main->StatusBar->MainStatusBar;
    EXPECT_GE(Bar->Panels()[2].Width,
              QFontMetrics(Bar->font()).horizontalAdvance(QLatin1String(Row->StatusBar)));

    // The main settings page of the administrator tab, its backup times in the afternoon.
    auto& Settings = Session.Data->ServerMainSettingsInfo;
    ASSERT_TRUE(PumpUntil([&] { return !Settings.ServerName.isEmpty(); }));
    Settings.DBBackupTime = std::floor(Settings.DBBackupTime) + Afternoon / 86400.0;
    Settings.QuotesSaveTime = std::floor(Settings.QuotesSaveTime) + Afternoon / 86400.0;
    QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {}, Main->BookmarksTabSet->tabRect(6).center());
    QTest::mouseClick(Main->SubPageBars->SubPageButton(QStringLiteral("MainSettingsButtonPnl")),
                      Qt::LeftButton);
    TStringGrid* Grid = Main->ServerPages->MainSettingsGrid();
    const int Reset = RowOf(Grid, cMSGDBBackupTime), Quotes = RowOf(Grid, cMSGTimeBackupQuotesDB);
    ASSERT_GT(Reset, 0);
    ASSERT_GT(Quotes, 0);
    ASSERT_TRUE(Rebuild([&] { return Grid->Cells(1, Reset) == QLatin1String(Row->BackupTime); }))
        << Grid->Cells(1, Reset).toStdString();
    EXPECT_EQ(Grid->Cells(1, Quotes), QLatin1String(Row->BackupTime));
    Grid->scrollTo(Grid->model()->index(Reset - 1, 1), QAbstractItemView::PositionAtCenter);
    Pump();
    SaveShot(Main.get(), QStringLiteral("main-settings-backup-time-") + StartLocale());

    struct TCase {
        const char* Name;
        const char* Typed; // into the mask, key by key
        bool Sent;
    };
    const TCase Cases[] = {
        {"no hour of a day", "250000", false},
        {"a morning", "090507", true},
    };
    const int Apply = Grid->RowCount() - 1;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The editor starts from the time its mask holds; the keys go in as typed.
        Grid->SetRow(Reset);
        Grid->SetCol(1);
        Grid->ShowInplaceEdit(1, Reset);
        const QPointer<QLineEdit> Editor = qobject_cast<QLineEdit*>(Grid->indexWidget(Grid->currentIndex()));
        ASSERT_TRUE(Editor);
        EXPECT_EQ(Editor->text(), QStringLiteral("14:40:29"));
        Editor->setFocus();
        Editor->selectAll();
        QTest::keyClick(Editor, Qt::Key_Home);
        QTest::keyClicks(Editor, QLatin1String(C.Typed));
        QTest::keyClick(Editor, Qt::Key_Return);
        Pump();
        const int Before = Sent(1056).size();
        Grid->scrollTo(Grid->model()->index(Apply - 1, 1));
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {},
                          Grid->CellRect(1, Apply).topLeft() + QPoint(10, 8));
        if (!C.Sent) {
            Pump(300);
            for (QWidget* W : QApplication::topLevelWidgets())
                if (auto* Notice = qobject_cast<TSystemMessageForm*>(W); Notice && Notice->isVisible())
                    Notice->close();
            EXPECT_TRUE(Trace.contains(QStringLiteral("Notice: ") + cLSWrongFormat + QStringLiteral(": ") +
                                       cMSGDBBackupTime));
            EXPECT_EQ(Sent(1056).size(), Before);
            EXPECT_EQ(SecondsOfDay(Settings.DBBackupTime), Afternoon);
            Grid->SetCells(1, Reset, QLatin1String(Row->BackupTime));
            continue;
        }
        // The server holds what was typed, and it is shown in the locale's long time again.
        ASSERT_TRUE(PumpUntil([&] { return SecondsOfDay(Settings.DBBackupTime) == Morning; }));
        EXPECT_EQ(Sent(1056).size(), Before + 1);
        EXPECT_EQ(SecondsOfDay(Settings.QuotesSaveTime), Afternoon);
        ASSERT_TRUE(Rebuild([&] { return Grid->Cells(1, Reset) == QLatin1String(Row->Typed); }))
            << Grid->Cells(1, Reset).toStdString();
        EXPECT_EQ(Grid->Cells(1, Quotes), QLatin1String(Row->BackupTime));
    }
}

INSTANTIATE_TEST_SUITE_P(Paging, LocaleTimesTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Local"); });
