/*
 * Checks two widgets: a message window that lists lines under a label, and a status bar that
 * paints over its border and separators. The window deletes itself after closing, so the tests
 * hold it in a QPointer, deliver the deferred delete by hand and expect the pointer to be null.
 * The status bar is judged by its pixels: it is rendered into an image and single points are
 * compared with the styler's colours.
 */
#include "Controls_fixture.h"

#include "components/KELMButton/KELMButton.h"
#include "components/KELMMemoMessage/AdvStatusBarWithoutBorder.h"
#include "components/KELMMemoMessage/MemoMessageForm.h"
#include "platform/widgets/PlatformHooks.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

using MemoMessageTest = ControlsTest;

namespace {
// The window's caption and label, as the console hands them in.
TMemoMessageForm::TTexts Texts(const QString& Label) {
    // Label is captured by copy, because the window may call this after the reference passed in
    // has ended.
    return [Label] { return std::pair(QStringLiteral("Restore"), Label); };
}
} // namespace

TEST_F(MemoMessageTest, WidthFollowsTheLabelAndButtonSetsTheHeight) {
    QWidget Main;
    Main.resize(600, 400);
    Main.show();
    struct Case {
        QString Label;
        bool Button;
        int Height;
        const char* Name;
    } Cases[] = {
        {QStringLiteral("Accounts not restored:"), true, 261, "memo_short_label"},
        {QStringLiteral("The following accounts could not be restored from the archive:"), true, 261,
         "memo_long_label"},
        {QStringLiteral("Accounts not restored:"), false, 227, "memo_no_button"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The last two arguments are the auto-hide switch, off here, and its delay in
        // milliseconds.
        QPointer<TMemoMessageForm> Form = new TMemoMessageForm(
            &Main, Texts(C.Label), QStringLiteral("1001\r\n1002\r\n1003"), C.Button, false, 3000);
        Form->show();
        // The label's width plus 24 pixels, but at least 280: a label of 100 gives 280, one of 300
        // gives 324.
        const int Expected = std::max(Form->LabelMessageCaption()->width() + 2 * 8 + 8, 280);
        EXPECT_EQ(Form->width(), Expected);
        EXPECT_EQ(Form->height(), C.Height);
        EXPECT_EQ(Form->PanelGroupBottom()->isVisible(), C.Button);
        EXPECT_TRUE(Form->RichEditText()->isReadOnly());
        if (C.Button) {
            EXPECT_EQ(Form->BtnClose()->Caption().Text(), QStringLiteral("Close"));
            EXPECT_GE(Form->BtnClose()->width(), 75);
            // The button's right edge stays 4 pixels inside the window, however wide the label
            // makes it.
            EXPECT_EQ(Form->BtnClose()->x() + Form->BtnClose()->width() + 4, Form->width());
        }
        SavePicture(Form, QString::fromLatin1(C.Name));
        Form->close();
        QApplication::processEvents();
        // The deletion is a posted event that processEvents() doesn't deliver here, so it is sent
        // explicitly before the pointer is checked.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(Form.isNull());
    }
}

TEST_F(MemoMessageTest, AppendsLinesShowsMarkupAsTextAndCloseFreesIt) {
    QWidget Main;
    QPointer<TMemoMessageForm> Form = new TMemoMessageForm(&Main, Texts(QStringLiteral("Accounts:")),
                                                           QStringLiteral("<b>1001</b>"), true, false, 3000);
    Form->show();
    // Appended text starts a new line, and the tags of the first one stay visible as typed.
    Form->AppendText(QStringLiteral("1002"));
    EXPECT_EQ(Form->RichEditText()->toPlainText(), QStringLiteral("<b>1001</b>\n1002"));
    Click(Form->BtnClose());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Form.isNull());
}

TEST_F(MemoMessageTest, AutoHideClosesAfterItsDelay) {
    TManualClock Clock;
    // There is no parent that could delete the window, so the pointer turns null through the
    // auto-hide alone. The clock is moved by hand to 2999, where the window must still show, and
    // then to exactly 3000.
    QPointer<TMemoMessageForm> Form = new TMemoMessageForm(nullptr, Texts(QStringLiteral("Accounts:")),
                                                           QStringLiteral("1001"), false, true, 3000);
    Form->show();
    Clock.Advance(2999);
    EXPECT_TRUE(Form->isVisible());
    Clock.Advance(1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Form.isNull());
}

TEST_F(MemoMessageTest, StatusBarLosesBorderOnlyInWhiteStyleAndSeparatorsAlways) {
    struct Case {
        TOfficeStatusBarStyle Style;
        bool BorderGone;
        const char* Name;
    } Cases[] = {{psOffice2013White, true, "statusbar_white"}, {psOffice2007Luna, false, "statusbar_luna"}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Declared before the bar, which is given its address, so that it is destroyed after the
        // bar.
        TAdvOfficeStatusBarOfficeStyler Styler;
        Styler.Style = C.Style;
        Styler.PanelAppearanceLight.Color = 0xFAFAFA;
        Styler.BorderColor = 0x808080;
        TAdvStatusBarWithoutBorder Bar;
        Bar.resize(400, 22);
        Bar.Panels() = {{QStringLiteral("Connected"), 120},
                        {QStringLiteral("12:00:01"), 100},
                        {QStringLiteral("In 12 KB / Out 3 KB"), 180}};
        Bar.SetStyler(&Styler);
        const QImage Image = Bar.grab().toImage();
        const QColor Light = ToQColor(0xFAFAFA);
        const QColor Border = ToQColor(0x808080);
        // A point on the top edge, away from the separators. It must be the panel colour or the
        // border colour, so any third colour fails one of the two checks.
        EXPECT_EQ(Image.pixelColor(200, 0) == Light, C.BorderGone);
        EXPECT_EQ(Image.pixelColor(200, 0) == Border, !C.BorderGone);
        // The separators at the second and third panels' left edges are painted over.
        EXPECT_EQ(Image.pixelColor(120, 11), Light);
        // The second separator lies at 120 + 100 + 1.
        EXPECT_EQ(Image.pixelColor(221, 11), Light);
        SavePicture(&Bar, QString::fromLatin1(C.Name));
    }
}

TEST_F(MemoMessageTest, MainWindowStyleIsOneFlatWhiteSurface) {
    TAdvStatusBarWithoutBorder Bar;
    Bar.resize(300, 22);
    Bar.Panels() = {{QStringLiteral("Connected"), 120}, {QStringLiteral("12:00:01"), 100}};
    Bar.SetStyler(TAdvStatusBarWithoutBorder::Office2013WhiteStyler());
    // Stops the test if the shared styler isn't the white one, since the pixel checks below would
    // then say nothing about this style.
    ASSERT_EQ(Bar.Styler()->Style, psOffice2013White);
    const QImage Image = Bar.grab().toImage();
    // Left, top, right and bottom edge of the 300 by 22 bar, then the separator behind the first
    // panel.
    for (const QPoint P : {QPoint(0, 12), QPoint(150, 0), QPoint(299, 12), QPoint(150, 21), QPoint(120, 12)})
        EXPECT_EQ(Image.pixelColor(P), QColor(Qt::white)) << P.x() << "," << P.y();
    SavePicture(&Bar, QStringLiteral("statusbar_main"));
}
