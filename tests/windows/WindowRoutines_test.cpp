#include "Windows_fixture.h"

#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/windows/CommonFunctions_Windows.h"
#include "connections/windows/KelmFunctions_Windows.h"
#include "connections/windows/SystemMessage.h"
#include "platform/widgets/AdvSmoothPanel.h"
#include "platform/widgets/PlatformHooks.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

class WindowRoutinesTest : public WindowsTest {
protected:
    WindowRoutinesTest() { Main.Widget.show(); }

    // The open message windows' texts.
    static QStringList Notices() {
        QStringList Result;
        for (QWidget* W : QApplication::topLevelWidgets())
            if (auto* F = qobject_cast<TSystemMessageForm*>(W); F && F->isVisible())
                Result << F->Label1()->text();
        return Result;
    }

    TFakeMainWindow Main;
};

} // namespace

TEST_F(WindowRoutinesTest, TheWidestLabelOfAWindow) {
    QWidget Window;
    EXPECT_EQ(GetMaxLabelWidth(&Window), 0);
    auto* Panel = new QWidget(&Window);
    (new QLabel(&Window))->resize(50, 20);
    (new QLabel(Panel))->resize(120, 20); // labels on panels count too
    (new QLineEdit(&Window))->resize(300, 20);
    EXPECT_EQ(GetMaxLabelWidth(&Window), 120);
}

TEST_F(WindowRoutinesTest, EmptyEditsAreReportedAndFocused) {
    TManualClock Clock;
    QWidget Panel(&Main.Widget);
    auto* Filled = new QLineEdit(QStringLiteral("EURUSD"), &Panel);
    auto* Asset = new QLineEdit(&Panel);
    Asset->setObjectName(QStringLiteral("AssetEdt"));
    auto* Hidden = new QLineEdit(&Panel);
    Hidden->hide();
    Panel.show();
    EXPECT_TRUE(CheckEditsNotEmpty(&Panel));
    EXPECT_TRUE(Notices().isEmpty());

    auto* Blank = new QLineEdit(QStringLiteral("   "), &Panel);
    Blank->show();
    EXPECT_FALSE(CheckEditsNotEmpty(&Panel));
    EXPECT_EQ(Notices(), QStringList({"Empty field"}));
    EXPECT_EQ(Panel.focusWidget(), Blank);
    Clock.Advance(1000);
    Pump();
    EXPECT_TRUE(Notices().isEmpty());
    Q_UNUSED(Filled);
}

TEST_F(WindowRoutinesTest, TheConnectionCheckTellsWhenTheLinkIsDown) {
    TManualClock Clock;
    Main.Connected = true;
    EXPECT_TRUE(CheckServerConnected());
    EXPECT_TRUE(Notices().isEmpty());
    Main.Connected = false;
    EXPECT_FALSE(CheckServerConnected());
    EXPECT_EQ(Notices(), QStringList({"Connection to the server is missing"}));
    Clock.Advance(3000);
    Pump();
    EXPECT_TRUE(Notices().isEmpty());
}

TEST_F(WindowRoutinesTest, TheDecimalKeyFilter) {
    const QLocale Dot(QLocale::C), Comma(QLocale::German);
    struct Case {
        const char* Text;
        int Caret;
        char Key;
        int N;
        const QLocale* Locale;
        bool Allowed;
    } Cases[] = {
        {"12", 2, '\b', 2, &Dot, true},    {"12", 2, '\x03', 2, &Dot, true},
        {"12", 2, '5', 2, &Dot, true},     {"12.3", 4, '4', 2, &Dot, true},
        {"12.34", 5, '5', 2, &Dot, false}, {"12.34", 0, '5', 2, &Dot, false}, // wherever the caret stands
        {"12", 2, '.', 2, &Dot, true},     {"", 0, '.', 2, &Dot, false},
        {"12", 2, ',', 2, &Dot, false},   // not the locale's separator
        {"12.3", 4, '.', 2, &Dot, false}, // a second separator, whatever the locale
        {"12", 2, ',', 2, &Comma, true},   {"12,3", 4, ',', 2, &Comma, false},
        {"12", 0, '-', 2, &Dot, true},     {"12", 2, '-', 2, &Dot, false},  // only in front
        {"-12", 0, '-', 2, &Dot, false},   {"-12", 0, '7', 2, &Dot, false}, // before the sign
        {"-12", 1, '7', 2, &Dot, true},    {"12", 2, 'a', 2, &Dot, false},
        {"12", 2, ' ', 2, &Dot, false},
    };
    TKELMSpinEdit Spin;
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Text) + " key " + C.Key);
        Spin.SetText(QString::fromLatin1(C.Text));
        Spin.SetSelStart(C.Caret);
        QChar Key = QLatin1Char(C.Key);
        FilterSpinEditDecimalKey(&Spin, C.N, Key, *C.Locale);
        EXPECT_EQ(!Key.isNull(), C.Allowed);
        if (C.Allowed) {
            EXPECT_EQ(Key, QLatin1Char(C.Key));
        }
    }
}

TEST_F(WindowRoutinesTest, PastingCutsTheClipboardToTheDecimals) {
    const QLocale Dot(QLocale::C);
    TKELMSpinEdit Spin;
    struct Case {
        QString Clipboard;
        bool Allowed;
        QString After;
    } Cases[] = {
        {QStringLiteral("1.23456"), true, QStringLiteral("1.23")},
        {QStringLiteral("7.5"), true, QStringLiteral("7.5")},
        {QStringLiteral("42"), true, QStringLiteral("42")},
        {QStringLiteral("4x2"), false, QStringLiteral("4x2")},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Clipboard.toStdString());
        Spin.SetText(QStringLiteral("9.99"));
        QGuiApplication::clipboard()->setText(C.Clipboard);
        QChar Key(22);
        FilterSpinEditDecimalKey(&Spin, 2, Key, Dot);
        EXPECT_EQ(!Key.isNull(), C.Allowed);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), C.After);
        EXPECT_EQ(Spin.Text(), C.Allowed ? QString() : QStringLiteral("9.99")); // the paste replaces it
    }
}

TEST_F(WindowRoutinesTest, TheReportPeriodCombo) {
    TKELMCombobox Combo;
    Combo.AddItem(QStringLiteral("old"));
    FillReportPeriodCombo(&Combo);
    EXPECT_EQ(Combo.Items(),
              QStringList({"Today", "Last week", "Last month", "Last 3 months", "All operations", "Choose"}));
    EXPECT_EQ(Combo.ItemIndex(), 0);
}

TEST_F(WindowRoutinesTest, PanelsAreSelectedAndFilled) {
    QWidget Parent;
    TAdvSmoothPanel* Panels[3] = {new TAdvSmoothPanel(&Parent), new TAdvSmoothPanel(&Parent),
                                  new TAdvSmoothPanel(&Parent)};
    TGDIPFill Normal, Selected;
    Normal.SetColor(0x00FFFFFF);
    Selected.SetColor(0x00D98E26);
    TAdvSmoothPanel* Current = nullptr;
    SelectPanel(Panels[1], Normal, Selected, Current);
    EXPECT_EQ(Current, Panels[1]);
    EXPECT_EQ(Panels[1]->Tag(), 1);
    EXPECT_EQ(Panels[1]->Fill().Color(), 0x00D98E26u);
    SelectPanel(Panels[2], Normal, Selected, Current);
    EXPECT_EQ(Panels[1]->Tag(), 0);
    EXPECT_EQ(Panels[1]->Fill().Color(), 0x00FFFFFFu);
    EXPECT_EQ(Panels[2]->Tag(), 1);

    SetPanelFillColor(Panels[0], 0x00123456);
    const TGDIPFill& F = Panels[0]->Fill();
    EXPECT_EQ(std::vector<TColor>({F.Color(), F.ColorTo(), F.ColorMirror(), F.ColorMirrorTo()}),
              std::vector<TColor>(4, 0x00123456));
}

TEST_F(WindowRoutinesTest, RestoringAMinimisedWindow) {
    struct Case {
        Qt::WindowStates Before;
        bool UsePlacement;
        Qt::WindowStates After;
    } Cases[] = {
        {Qt::WindowMinimized, false, Qt::WindowNoState},
        {Qt::WindowMinimized | Qt::WindowMaximized, true, Qt::WindowMaximized},
        {Qt::WindowMinimized | Qt::WindowMaximized, false, Qt::WindowNoState},
    };
    for (const Case& C : Cases) {
        QWidget Window;
        Window.show();
        Window.setWindowState(C.Before);
        EXPECT_TRUE(RestoreWindow(&Window, C.UsePlacement));
        EXPECT_EQ(Window.windowState(), C.After);
    }
    EXPECT_FALSE(ExtendFrameIntoClient(&Main.Widget)); // left to the window manager
}
