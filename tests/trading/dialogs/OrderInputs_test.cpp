// The plain volume input the pending and option windows share: its key rule, typed key by key into
// a bare widget.

#include "trading/dialogs/TradingDialogs_fixture.h"

#include "trading/windowparts/OrderInputs.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

class OrderInputsTest : public ::testing::Test {
protected:
    OrderInputsTest() { QLocale::setDefault(QLocale::c()); }
    ~OrderInputsTest() override { QLocale::setDefault(FWas); }

    // An amount input of at most Digits digits.
    QComboBox* AmountInput(int Digits) {
        TVolumeKeys Keys;
        Keys.InMoney = [] { return true; };
        Keys.AmountDigits = Digits;
        QComboBox* Combo = AddPlainVolumeInput(&FForm, "Volume", QRect(0, 0, 120, 24), std::move(Keys));
        return Combo;
    }

    TApplicationFirst FApp;
    QLocale FWas;
    QWidget FForm;
};

} // namespace

TEST_F(OrderInputsTest, AnAmountTakesEveryKeyWithoutALeadingZeroUpToItsDigits) {
    struct TCase {
        const char* Typed;
        int Caret; // where the last key goes; -1: at the end
        const char* Kept;
    };
    const TCase Cases[] = {
        {"0a1-2.3", -1, "a1-2.3"}, // a leading zero is refused; letters, a sign and a separator are kept
        {"12345", -1, "1234"},   // four digits at most
        {"12.345", -1, "12.34"}, // the separator is no digit, the decimals are
        {"120", 0, "12"},        // a zero typed at the start
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Typed);
        QComboBox* Combo = AmountInput(4);
        QLineEdit* Edit = Combo->lineEdit();
        const QString Typed = QString::fromLatin1(C.Typed);
        QTest::keyClicks(Edit, C.Caret < 0 ? Typed : Typed.left(Typed.size() - 1));
        if (C.Caret >= 0) {
            Edit->setCursorPosition(C.Caret);
            QTest::keyClicks(Edit, Typed.right(1));
        }
        EXPECT_EQ(Combo->currentText(), QString::fromLatin1(C.Kept));
        delete Combo;
    }
}

TEST_F(OrderInputsTest, DeleteBeforeTheSeparatorTakesTheFirstDecimalAndAPasteGoesInAsItCame) {
    QComboBox* Combo = AmountInput(8);
    QLineEdit* Edit = Combo->lineEdit();
    QTest::keyClicks(Edit, QStringLiteral("1.50"));
    Edit->setCursorPosition(1);
    QTest::keyClick(Edit, Qt::Key_Delete);
    EXPECT_EQ(Combo->currentText(), QStringLiteral("1.0"));
    Edit->setCursorPosition(0);
    QTest::keyClick(Edit, Qt::Key_Delete);
    EXPECT_EQ(Combo->currentText(), QStringLiteral(".0"));
    // An amount pasted goes in as it came, to be read as a typed one; a volume in lots takes none.
    QApplication::clipboard()->setText(QStringLiteral("7a"));
    Edit->clear();
    QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Combo->currentText(), QStringLiteral("7a"));
    TVolumeKeys Lots;
    Lots.InMoney = [] { return false; };
    QComboBox* Volume = AddPlainVolumeInput(&FForm, "Lots", QRect(0, 30, 120, 24), std::move(Lots));
    QTest::keyClick(Volume->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(Volume->currentText().isEmpty());
}

// Backspace in a volume in lots takes the character before the caret, as in any text field: the
// caret never jumps the separator to take a digit the manager did not point at, and what is left
// is read as it stands.
TEST_F(OrderInputsTest, BackspaceInALotVolumeTakesTheCharacterBeforeTheCaret) {
    struct TCase {
        const char* Locale;
        const char* Text;
        int Caret;
        const char* Kept;
    };
    const TCase Cases[] = {
        {"C", "1.00", 2, "100"},
        {"C", "12.50", 3, "1250"},
        {"C", "12.50", 5, "12.5"},
        {"de_DE", "1,00", 2, "100"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        QLocale::setDefault(QLocale(QString::fromLatin1(C.Locale)));
        TVolumeKeys Keys;
        Keys.InMoney = [] { return false; };
        QComboBox* Combo = AddPlainVolumeInput(&FForm, "Volume", QRect(0, 0, 120, 24), std::move(Keys));
        QLineEdit* Edit = Combo->lineEdit();
        Edit->setText(QString::fromLatin1(C.Text));
        Edit->setCursorPosition(C.Caret);
        QTest::keyClick(Edit, Qt::Key_Backspace);
        EXPECT_EQ(Combo->currentText(), QString::fromLatin1(C.Kept));
        delete Combo;
    }
}
