#include "Controls_fixture.h"

#include "components/KELMEditButton/KELMEditButton.h"
#include "components/KELMHint/KELMHint.h"
#include "platform/widgets/AdvGlowImageButton.h"
#include "platform/widgets/ImageList.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

namespace {

// A login-like dialog: a password field with its eye button, and a second field.
struct EditDialog {
    explicit EditDialog(int Images = 8) : List(14, 14) {
        Window.resize(240, 110);
        Edit = new TKELMEditButton(&Window);
        Edit->setGeometry(20, 20, 180, 40);
        Other = new QLineEdit(&Window);
        Other->setGeometry(20, 70, 180, 24);
        for (int I = 0; I < Images; ++I)
            List.Add(ControlsTest::Glyph(I % 2, I >= 4, I % 4));
        Edit->SetIconImages(&List);
        Window.show();
        QApplication::setActiveWindow(&Window);
        QTest::qWaitForWindowExposed(&Window);
        Other->setFocus();
    }
    QWidget Window;
    TKELMEditButton* Edit;
    QLineEdit* Other;
    TImageList List;
};

} // namespace

using EditButtonTest = ControlsTest;

TEST_F(EditButtonTest, FixedHeightButtonBesideTheText) {
    EditDialog D;
    EXPECT_EQ(D.Edit->height(), 28);
    EXPECT_EQ(D.Edit->Button()->geometry(), QRect(180 - 4 - 20, 4, 20, 20));
    EXPECT_LE(D.Edit->EditText()->geometry().right(), D.Edit->Button()->x());
    D.Edit->SetEmptyText(QStringLiteral("Manager ID"));
    D.Edit->SetEmptyTextColor(0xA0A0A0);
    SavePicture(&D.Window, QStringLiteral("editbutton_placeholder"));
    D.Edit->SetShowButton(false);
    EXPECT_TRUE(D.Edit->Button()->isVisible());
}

TEST_F(EditButtonTest, PasswordImagesAndMargins) {
    EditDialog D;
    const QRect Plain = D.Edit->EditText()->geometry();
    D.Edit->SetEditType(kstPassword);
    EXPECT_EQ(D.Edit->Button()->ImageIndex(), 4);
    EXPECT_EQ(D.Edit->EditText()->echoMode(), QLineEdit::Password);
    D.Edit->SetEditType(kstFloat); // leaves the field masked
    EXPECT_EQ(D.Edit->EditText()->echoMode(), QLineEdit::Password);
    D.Edit->SetEditType(kstString);
    EXPECT_EQ(D.Edit->EditText()->geometry(), Plain);
    D.Edit->SetEditType(kstPassword);
    D.Edit->SetText(QStringLiteral("secret"));
    MovePointer(D.Edit->Button(), QPoint(5, 5));
    EXPECT_EQ(D.Edit->Button()->ImageIndex(), 5);
    SavePicture(&D.Window, QStringLiteral("editbutton_password_hover"));
    int Clicks = 0;
    D.Edit->OnButtonClick = [&](QWidget*) { ++Clicks; };
    Click(D.Edit->Button(), QPoint(5, 5));
    EXPECT_EQ(Clicks, 1);
    D.Edit->SetCanClickButton(false);
    Click(D.Edit->Button(), QPoint(5, 5));
    EXPECT_EQ(Clicks, 1);
    D.Edit->setEnabled(false);
    EXPECT_EQ(D.Edit->Button()->ImageIndex(), 7);
    D.Edit->repaint();
    SavePicture(&D.Window, QStringLiteral("editbutton_disabled"));
}

TEST_F(EditButtonTest, FourImagesOnlyForAPasswordField) {
    EditDialog D(4);
    D.Edit->SetEditType(kstPassword);
    EXPECT_EQ(D.Edit->Button()->ImageIndex(), 0);
    D.Edit->setEnabled(false);
    EXPECT_EQ(D.Edit->Button()->ImageIndex(), 3);
}

TEST_F(EditButtonTest, ErrorWinsOverFocusAndShowsTheReason) {
    EditDialog D;
    D.Edit->SetHint(QStringLiteral("Invalid manager ID"));
    D.Edit->SetIsHasError(true);
    D.Edit->SetFocus();
    D.Edit->repaint();
    EXPECT_EQ(D.Edit->ComponentState(), kcsError);
    PointerAway(D.Edit);
    MovePointer(D.Edit, QPoint(10, 10));
    ASSERT_TRUE(D.Edit->KELMHint()->isVisible());
    EXPECT_TRUE(D.Edit->KELMHint()->IsError());
    SavePicture(&D.Window, QStringLiteral("editbutton_error"));
    bool HiddenBeforeChange = false;
    D.Edit->OnChange = [&](TKELMEditButton*) { HiddenBeforeChange = !D.Edit->KELMHint()->isVisible(); };
    QTest::keyClicks(D.Edit->EditText(), QStringLiteral("7"));
    EXPECT_TRUE(HiddenBeforeChange);
    D.Edit->SetHint(QString());
    PointerAway(D.Edit);
    MovePointer(D.Edit, QPoint(10, 10));
    EXPECT_FALSE(D.Edit->KELMHint()->isVisible());
}

TEST_F(EditButtonTest, PasteGuardHoldsMaxLength) {
    EditDialog D;
    D.Edit->SetMaxLength(4);
    D.Edit->SetFocus();
    int Asked = 0;
    D.Edit->OnClipboardPaste = [&](QWidget*, const QString&, bool&) { ++Asked; };
    QGuiApplication::clipboard()->setText(QStringLiteral("12345"));
    QTest::keyClick(D.Edit->EditText(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(D.Edit->Text(), QString());
    EXPECT_EQ(Asked, 0);
    QGuiApplication::clipboard()->setText(QStringLiteral("1234"));
    QTest::keyClick(D.Edit->EditText(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(D.Edit->Text(), QStringLiteral("1234"));
    EXPECT_EQ(Asked, 1);
}
