// What a manager types into the change-position window, key by key through the window system, in
// the locale the program started under (the program runs once per locale): a date typed whole in the
// locale's form or the documents' year-first form, and signed amounts typed over a selection or
// into an empty field. What was typed is what the peer's request log holds, or the field tells why
// it takes the text not and nothing is sent.

#include "WindowClicks.h"
#include "typedinput/TypedInput_fixture.h"

#include "ClientLayer/Captions.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "main/pages/PositionsPane.h"
#include "model/Structure.h"
#include "trading/windows/ChangePosition.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <optional>

// Every form of a whole date a manager of the locale writes reaches the server as that day and year;
// what is no date is refused on the picker with the window's reason, and nothing is sent.
TEST_P(TypedInputTest, AWholeDateTypedIsTheDateSentOrRefusedOnThePicker) {
    struct TRow {
        const char* Locale;
        const char* Typed;
        const char* Sent; // the day on the wire; null: refused
    };
    const TRow Rows[] = {
        {"C", "05 Apr 2025", "2025-04-05"},
        {"C", "10 Mar 2025", "2025-03-10"},
        {"C", "2025.04.17", "2025-04-17"},
        {"C", "30 Feb 2025", nullptr},
        {"C", "Mar 10 2025", nullptr},
        {"de_DE", "05.11.2026", "2026-11-05"},
        {"de_DE", "2025.03.10", "2025-03-10"},
        {"de_DE", "05.11.26", "2026-11-05"},
        {"de_DE", "30.02.2025", nullptr},
        {"de_DE", "5.11", nullptr},
        {"en_US", "11/5/2026", "2026-11-05"},
        {"en_US", "2025.03.10", "2025-03-10"},
        {"en_US", "11/05/26", "2026-11-05"},
        {"en_US", "2/30/2025", nullptr},
        {"fr_FR", "05/11/2026", "2026-11-05"},
        {"fr_FR", "2025.03.10", "2025-03-10"},
        {"fr_FR", "05/11/26", "2026-11-05"},
        {"fr_FR", "30/02/2025", nullptr},
    };
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    int Picture = 0, Rows_ = 0;
    for (const TRow& Row : Rows) {
        if (StartLocale() != QLatin1String(Row.Locale))
            continue;
        ++Rows_;
        const QString Typed = QString::fromLatin1(Row.Typed);
        SCOPED_TRACE(Typed.toStdString() + " under " + StartLocale().toStdString());
        TNewChangePositionForm* W = Open();
        ASSERT_NE(W, nullptr);
        const QDate Before = W->OpenDatePicker->date();
        const int Count = Sent().size();
        TypeOver(W->OpenDatePicker, Typed);
        KeyThroughWindow(W, Qt::Key_Tab);
        Pump();
        if (Row.Sent) {
            EXPECT_EQ(W->OpenDatePicker->date(), QDate::fromString(QLatin1String(Row.Sent), Qt::ISODate));
            EXPECT_TRUE(W->OpenDatePicker->toolTip().isEmpty()) << W->OpenDatePicker->toolTip().toStdString();
            // The picker shows the year it keeps.
            EXPECT_TRUE(W->OpenDatePicker->text().contains(QLatin1String(Row.Sent).left(4)))
                << W->OpenDatePicker->text().toStdString();
            ASSERT_TRUE(Send(W, Count)) << W->OpenDatePicker->toolTip().toStdString();
            EXPECT_TRUE(Sent().last().value(6).startsWith(QLatin1String(Row.Sent)))
                << Sent().last().join(", ").toStdString();
        } else {
            EXPECT_EQ(W->OpenDatePicker->date(), Before) << "a refused text changes nothing";
            // The window's own word for whatever is no day its open date takes.
            EXPECT_EQ(W->OpenDatePicker->toolTip(), cMCPIncorrectDate);
            EXPECT_TRUE(W->OpenDatePicker->property("HasError").toBool());
            if (Picture++ == 0)
                SaveShot(W, QStringLiteral("typed-date-refused-") + StartLocale());
            ClickThroughWindow(W->ChangePositionBtn);
            Pump();
            EXPECT_EQ(Sent().size(), Count) << "nothing sent";
            // Typed again as a date, the field loses its frame and reason.
            TypeOver(W->OpenDatePicker,
                     QLocale().toString(Before.addDays(-3), W->OpenDatePicker->displayFormat()));
            KeyThroughWindow(W, Qt::Key_Tab);
            Pump();
            EXPECT_FALSE(W->OpenDatePicker->property("HasError").toBool());
            EXPECT_TRUE(W->OpenDatePicker->toolTip().isEmpty());
            EXPECT_EQ(W->OpenDatePicker->date(), Before.addDays(-3));
            Close();
        }
    }
    if (Rows_ == 0)
        GTEST_SKIP() << "no rows for " << StartLocale().toStdString();
}

// The open time typed whole is the time sent; a time of day that does not exist is refused on the
// field, whatever the locale.
TEST_P(TypedInputTest, ATimeTypedIsTheTimeSentOrRefusedOnThePicker) {
    struct TRow {
        const char* Typed;
        const char* Sent; // the time on the wire; null: refused
        QString Reason;
    };
    const TRow Rows[] = {
        {"07:05:09", " 07:05:09", {}},
        {"7:6:10", " 07:06:10", {}},
        {"24:00:00", nullptr, cMFInvalidValue},
        {"2025.03.10", nullptr, cLSWrongFormat},
    };
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    for (const TRow& Row : Rows) {
        const QString Typed = QString::fromLatin1(Row.Typed);
        SCOPED_TRACE(Typed.toStdString() + " under " + StartLocale().toStdString());
        TNewChangePositionForm* W = Open();
        ASSERT_NE(W, nullptr);
        const QTime Before = W->OpenTimeSpinEdit->time();
        const int Count = Sent().size();
        TypeOver(W->OpenTimeSpinEdit, Typed);
        KeyThroughWindow(W, Qt::Key_Tab);
        Pump();
        if (Row.Sent) {
            ASSERT_TRUE(Send(W, Count));
            EXPECT_TRUE(Sent().last().value(6).contains(QLatin1String(Row.Sent)))
                << Sent().last().join(", ").toStdString();
        } else {
            EXPECT_EQ(W->OpenTimeSpinEdit->time(), Before);
            EXPECT_TRUE(W->OpenTimeSpinEdit->toolTip().startsWith(Row.Reason + QStringLiteral(": ")))
                << W->OpenTimeSpinEdit->toolTip().toStdString();
            ClickThroughWindow(W->ChangePositionBtn);
            Pump();
            EXPECT_EQ(Sent().size(), Count) << "nothing sent";
            Close();
        }
    }
}

// The swap is signed: a minus typed over a selection or into an empty field starts a negative
// number; with nothing selected it turns the sign. Ctrl+A then typing replaces the whole text. "~" is
// the locale's decimal separator.
TEST_P(TypedInputTest, SignedAmountsAreSentAsTyped) {
    enum TField { fSwap, fCommission };
    enum TStart { sSelectAll, sEmpty, sEnd };
    struct TRow {
        TField Field;
        TStart Start;
        const char* Typed;
        double Sent;
    };
    const TRow Rows[] = {
        {fSwap, sSelectAll, "-1~98", -1.98},
        {fSwap, sSelectAll, "-2~5", -2.5},
        {fSwap, sEmpty, "-4~2", -4.2},
        {fSwap, sSelectAll, "7~25", 7.25},
        {fSwap, sEnd, "-", -7.25},
        {fSwap, sEnd, "-", 7.25},
        {fCommission, sSelectAll, "3~75", 3.75},
        {fCommission, sEmpty, "12", 12},
    };
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    for (const TRow& Row : Rows) {
        const QString Typed = QString::fromLatin1(Row.Typed).replace(u'~', QLocale().decimalPoint());
        SCOPED_TRACE(Typed.toStdString() + " under " + StartLocale().toStdString());
        TNewChangePositionForm* W = Open();
        ASSERT_NE(W, nullptr);
        TKELMSpinEdit* Field = Row.Field == fSwap ? W->SwapSpinEdit : W->CommissionSpinEdit;
        const int Count = Sent().size();
        QLineEdit* Edit = Field->EditText();
        if (Row.Start == sEmpty) {
            TypeOver(Edit, QString());
            KeyThroughWindow(Edit, Qt::Key_Backspace);
            ASSERT_TRUE(Field->Text().isEmpty());
            TypeThroughWindow(Edit, Typed);
        } else if (Row.Start == sEnd) {
            TypeOver(Edit, QString(), false);
            KeyThroughWindow(Edit, Qt::Key_End);
            TypeThroughWindow(Edit, Typed);
        } else {
            TypeOver(Edit, Typed);
        }
        ASSERT_TRUE(Send(W, Count)) << Field->Text().toStdString();
        const int At = Row.Field == fSwap ? 8 : 7;
        EXPECT_DOUBLE_EQ(Sent().last().value(At).toDouble(), Row.Sent)
            << Sent().last().join(", ").toStdString();
    }
}

// The profit preview counts the swap as typed, and nothing while its text does not read: a lone
// minus is no number, never the lowest swap the field allows; Modify stays off meanwhile.
TEST_P(TypedInputTest, TheProfitPreviewCountsOnlyASwapThatReads) {
    struct TRow {
        QString Typed;
        std::optional<double> Swap; // none: refused
    };
    const QString Point = QLocale().decimalPoint();
    const TRow Rows[] = {
        {QStringLiteral("-"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("-3") + Point + QStringLiteral("5"), -3.5},
        {QStringLiteral("12"), 12},
    };
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    for (const TRow& Row : Rows) {
        SCOPED_TRACE("swap \"" + Row.Typed.toStdString() + "\" under " + StartLocale().toStdString());
        TNewChangePositionForm* W = Open();
        ASSERT_NE(W, nullptr);
        const Structure::TPosition* P = W->Position();
        ASSERT_NE(P, nullptr);
        const double Profit = P->Profit(), Swap = P->Swap;
        QLineEdit* Edit = W->SwapSpinEdit->EditText();
        TypeOver(Edit, Row.Typed);
        if (Row.Typed.isEmpty())
            KeyThroughWindow(Edit, Qt::Key_Backspace);
        Pump();
        if (!Row.Swap) {
            EXPECT_EQ(SaidOn(W->SwapSpinEdit), cMCPSpecifySwap);
            EXPECT_FALSE(W->NewProfit().has_value());
            EXPECT_FALSE(W->ChangeProfitLbl->isVisible()) << W->ChangeProfitLbl->text().toStdString();
            EXPECT_FALSE(W->ChangePositionBtn->isEnabled());
        } else {
            ASSERT_TRUE(W->NewProfit().has_value());
            // Only the swap changed: the profit moves by the swap's change, to the cent.
            EXPECT_NEAR(*W->NewProfit(), Profit - Swap + *Row.Swap, 0.011);
            EXPECT_TRUE(W->ChangeProfitLbl->isVisible());
        }
        Close();
    }
}

INSTANTIATE_TEST_SUITE_P(Paging, TypedInputTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Local"); });
