// Every date field of the program, typed key by key through the window system in the locale the
// program started under, in every form a manager of that locale writes: the request the demo peer
// logs carries the date meant, or nothing is sent and the field says why. While a field shows its
// refusal, what the window sends from it is off (the rest of the window is not), and a press that
// comes straight after the typing, before the field lost its focus, sends nothing either.

#include "TestPaths.h"
#include "TextWaysIn.h"
#include "WindowClicks.h"
#include "typedinput/TypedInput_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "NetworkLayer/unit_Messaging.h"
#include "admin/ChangeOperation.h"
#include "admin/HolidayOperations.h"
#include "admin/ModifyDeposit.h"
#include "admin/ModifyOptionDeal.h"
#include "admin/UpdateArchive.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCalendarPicker/DateFieldHold.h"
#include "components/KELMHint/KELMHint.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "main/MainForm.h"
#include "main/pages/TradeActions.h"
#include "model/ModelClock.h"
#include "trading/windows/ChangePosition.h"
#include "trading/windows/RecoverPositions.h"

#include <QCheckBox>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPair>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>

#include <functional>
#include <optional>
#include <vector>

namespace {

// A date field of a window: the picker, the picker the window reads the other end of its range
// from (none for a lone date), whether it begins the range, and where the request carries it.
struct TDateField {
    const char* Name;
    std::function<QDateTimeEdit*(QWidget*)> Picker;
    std::function<QDateTimeEdit*(QWidget*)> Partner;
    bool Begins = true;
    int At = 0; // the date's place among the logged request's values
};

class TypedDatesTest;

// A window with date fields: how it opens and is made ready to send, what sends, and its request.
struct TDateWindow {
    const char* Name;
    int Code;
    // Windows with a loop of their own are driven from within it.
    const char* OwnLoop = nullptr;
    // The window stays open after a send: the rows run in one window.
    bool StaysOpen = false;
    // Enter in a field presses the button the rows send with.
    bool EnterSends = true;
    std::function<QWidget*(TypedDatesTest&)> Open;
    // Fills what the send needs, so that the button is live before the date is typed.
    std::function<void(TypedDatesTest&, QWidget*)> Ready;
    std::function<QWidget*(QWidget*)> Button;
    // A control of the window that sends nothing from the dates: it stays live.
    std::function<QWidget*(QWidget*)> Other;
    std::function<QWidget*()> Shown;
    std::vector<TDateField> Fields;
    // The window gives its date field's refusals its own texts, as they stand.
    bool OwnTexts = false;
    // The clock whose day ends the window's dates, as the window reads it (none: no such end).
    std::function<double(IMainForm&)> ServerClock;
};

// The server's time message carried on by the local clock, and the latest quote's or server
// message's time.
double TimeMessageClock(IMainForm& Main) {
    return Main.ServerTimeNow();
}
double QuoteClock(IMainForm& Main) {
    return Main.ServerTime;
}

// What a date field of Win says of Text refused for Reason: the window's own text, or the reason
// and the text refused (the reason alone for an emptied field).
QString Said(const TDateWindow& Win, const QString& Reason, const QString& Text) {
    const QString Typed = Text.trimmed();
    if (!Win.OwnTexts)
        return Typed.isEmpty() ? Reason : Reason + QStringLiteral(": ") + Typed;
    // Whatever makes a text no day the field takes, the window says so in one text.
    const bool NoDay = Reason == cLSWrongFormat || Reason == cMCPIncorrectDate || Reason == cMFInvalidValue;
    return NoDay ? cMCPIncorrectDate : Reason;
}

template <class TWindow> TWindow* As(QWidget* W) {
    return static_cast<TWindow*>(W);
}

// The module's window while it shows; none when it is gone or hidden.
template <class TWindow> std::function<QWidget*()> ShownOf(const QPointer<TWindow>& Slot) {
    return [&Slot]() -> QWidget* { return Slot && Slot->isVisible() ? Slot.data() : nullptr; };
}

// 5 November 2026, or the date a row means, as it reaches the wire: the day, and the time typed after
// it where the field has one.
QString OnTheWire(const QDate& Day, bool WithTime) {
    return Day.toString(Qt::ISODate) + (WithTime ? QStringLiteral(" 10:00") : QString());
}

bool HasTime(const QDateTimeEdit* Field) {
    return Field->displayFormat().contains(QLatin1Char('H'));
}

class TypedDatesTest : public TypedInputTest {
protected:
    // A row of the table: a text as a manager of the locale types it (none: the field's own display
    // form), the date meant, or the reason the field refuses it.
    struct TRow {
        const char* Locale;
        const char* Typed;
        QDate Meant;
        QString Reason = {};
        // No date can become it: typed, its keys are dropped; brought whole, it is refused at once.
        bool Garbage = false;
    };
    static std::vector<TRow> Rows();
    // For every way text arrives: a date in another of the locale's forms, a day that does not
    // exist, and a text no date can become.
    static std::vector<TRow> WayRows();

    static std::vector<TDateWindow> Windows();
    static const TDateWindow& Window(const char* Name);

    bool WithWindow(const TDateWindow& Win, const std::function<void(QWidget*)>& Body) {
        return TypedInputTest::WithWindow(*this, Win, Body);
    }
    // The text a row types into the field.
    static QString Typed(const TRow& Row, const QDateTimeEdit* Field) {
        if (!Row.Typed)
            return QLocale().toString(QDateTime(Row.Meant, QTime(10, 0)), Field->displayFormat());
        return QString::fromUtf8(Row.Typed) + (HasTime(Field) ? QStringLiteral(" 10:00") : QString());
    }
    // The other end of the range lies beyond every date a row means.
    void Around(QWidget* W, const TDateField& F) {
        if (!F.Partner)
            return;
        const QDate Server = DateTimeUnit::DateOfDateTime(Main->Session().ServerTime);
        F.Partner(W)->setDate(F.Begins ? Server : QDate(2000, 1, 1));
    }
    // One row typed into one field, sent with a click straight after the typing: the date meant is
    // on the wire, or nothing is sent and the field keeps the text with the reason.
    // Way: the text brought into the emptied field that way; none: typed over the field's text.
    void TypeAndSend(const TDateWindow& Win, const TDateField& F, const TRow& Row, QWidget* W,
                     std::optional<TWayIn> Way = std::nullopt) {
        QDateTimeEdit* Field = F.Picker(W);
        QWidget* Button = Win.Button(W);
        Around(W, F);
        const QString Text = Typed(Row, Field);
        // The window may be gone once its request went out.
        const bool WithTime = HasTime(Field);
        SCOPED_TRACE(std::string(Win.Name) + " " + F.Name + " <- " + (Way ? WayName(*Way) : "typed over") +
                     " " + Text.toStdString());
        ASSERT_TRUE(PumpUntil([&] { return Button->isEnabled(); })) << "not ready to send: " << Hints(W);
        const int Before = int(Sent(Win.Code).size());
        if (!Way)
            TypeOver(Field, Text);
        else if (!BringIn(Field->findChild<QLineEdit*>(), Text, *Way))
            return;
        const QPointer<QDateTimeEdit> Alive = Field;
        ClickThroughWindow(Button);
        if (Row.Reason.isEmpty()) {
            ASSERT_TRUE(PumpUntil([&] { return Sent(Win.Code).size() == Before + 1; }))
                << "nothing sent: " << Hints(W);
            const QString Wire = Sent(Win.Code).last().value(F.At);
            EXPECT_TRUE(Wire.startsWith(OnTheWire(Row.Meant, WithTime))) << Wire.toStdString();
            if (!Win.StaysOpen) {
                EXPECT_TRUE(PumpUntil([&] { return !Win.Shown(); }))
                    << "the window stays after its success: " << Trace.join(QLatin1Char('\n')).toStdString();
            }
            return;
        }
        Pump(150);
        EXPECT_EQ(Sent(Win.Code).size(), Before) << "sent what the field refuses";
        ASSERT_TRUE(Alive) << "the window went with a request";
        EXPECT_TRUE(TDateFieldHold::Refused(Field));
        if (Row.Garbage) {
            EXPECT_TRUE(Field->toolTip().startsWith(Said(Win, Row.Reason, {})))
                << Field->toolTip().toStdString();
        } else {
            EXPECT_EQ(Field->toolTip(), Said(Win, Row.Reason, Text));
            EXPECT_EQ(Field->text(), Text) << "the refused text stays in view";
        }
        EXPECT_FALSE(Button->isEnabled());
        if (FPictures++ == 0)
            SaveWithHint(W, QStringLiteral("typed-dates-") + QString::fromLatin1(Win.Name));
        if (Win.StaysOpen) {
            // Given back with Esc, the field reads again and the button comes back.
            ClickThroughWindow(Field, QPoint(12, Field->height() / 2));
            KeyThroughWindow(Field, Qt::Key_Escape);
            EXPECT_FALSE(TDateFieldHold::Refused(Field));
            EXPECT_TRUE(PumpUntil([&] { return Button->isEnabled(); }));
        }
    }
    // Every row of the locale in every date field of the window, typed; with Ways, the rows for the
    // ways text arrives brought in each of them.
    void RunTable(const char* Name, bool Ways = false) {
        const TDateWindow& Win = Window(Name);
        ASSERT_TRUE(LogIn());
        int Count = 0;
        std::vector<std::function<void(QWidget*)>> Cases;
        for (const TDateField& F : Win.Fields)
            for (const std::optional<TWayIn> Way :
                 Ways ? std::vector<std::optional<TWayIn>>(AllWaysIn().begin(), AllWaysIn().end())
                      : std::vector<std::optional<TWayIn>>{std::nullopt})
                for (const TRow& Row : Ways ? WayRows() : Rows())
                    if (StartLocale() == QLatin1String(Row.Locale)) {
                        ++Count;
                        Cases.push_back(
                            [this, &Win, &F, Row, Way](QWidget* W) { TypeAndSend(Win, F, Row, W, Way); });
                    }
        ASSERT_GT(Count, 0) << "no rows for " << StartLocale().toStdString();
        if (Win.StaysOpen) {
            ASSERT_TRUE(WithWindow(Win, [&](QWidget* W) {
                for (const auto& Case : Cases)
                    Case(W);
            }));
            return;
        }
        for (const auto& Case : Cases)
            ASSERT_TRUE(WithWindow(Win, Case)) << Win.Name << " did not open";
    }

    // The window as the screen shows it: the hint of its refused field over it.
    void SaveWithHint(QWidget* W, const QString& Name) {
        QApplication::processEvents();
        QRect Area = W->frameGeometry();
        QList<QWidget*> Tips;
        for (QWidget* Top : QApplication::topLevelWidgets())
            if (Top->isVisible() && qobject_cast<TKELMHint*>(Top)) {
                Tips << Top;
                Area = Area.united(Top->geometry());
            }
        QImage Image(Area.size(), QImage::Format_ARGB32);
        Image.fill(Qt::white);
        QPainter Paint(&Image);
        Paint.drawPixmap(W->geometry().topLeft() - Area.topLeft(), W->grab());
        for (QWidget* Tip : Tips)
            Paint.drawPixmap(Tip->geometry().topLeft() - Area.topLeft(), Tip->grab());
        Paint.end();
        const QString Folder = TestPaths::Artifacts() + QStringLiteral("/main");
        QDir().mkpath(Folder);
        EXPECT_TRUE(Image.save(Folder + QLatin1Char('/') + Name + QLatin1Char('-') + StartLocale() +
                               QStringLiteral(".png")));
    }

    // A day that does not exist, as a manager of the locale writes it.
    static QString NoSuchDay() {
        for (const TRow& Row : Rows())
            if (StartLocale() == QLatin1String(Row.Locale) && Row.Reason == cMCPIncorrectDate)
                return QString::fromUtf8(Row.Typed);
        ADD_FAILURE() << "no such row for " << StartLocale().toStdString();
        return {};
    }
    // What a picker shows of Value in its own spelling.
    static QString OwnSpelling(const QDateTimeEdit* Field, const QDateTime& Value) {
        return Field->locale().toString(Value, Field->displayFormat());
    }
    // The fields, lists, boxes and buttons of a window a manager can use now, which a notice must
    // leave readable, but Field, on the screen.
    static QList<QPair<QString, QRect>> OtherFields(QWidget* W, const QWidget* Field) {
        QList<QPair<QString, QRect>> Found;
        for (QWidget* In : W->findChildren<QWidget*>()) {
            const bool IsField = qobject_cast<QAbstractSpinBox*>(In) || qobject_cast<QLineEdit*>(In) ||
                                 qobject_cast<QComboBox*>(In) || qobject_cast<QPlainTextEdit*>(In) ||
                                 qobject_cast<QAbstractItemView*>(In) || qobject_cast<QAbstractButton*>(In) ||
                                 In->inherits("TAdvCustomGlowButton") || In->inherits("TKELMButton");
            if (IsField && In->isVisible() && In->isEnabled() && In != Field && !Field->isAncestorOf(In))
                Found.append({In->objectName().isEmpty() ? QString::fromLatin1(In->metaObject()->className())
                                                         : In->objectName(),
                              QRect(In->mapToGlobal(QPoint(0, 0)), In->size())});
        }
        return Found;
    }
    // The refused field's balloon.
    static QWidget* Notice() {
        for (QWidget* Top : QApplication::topLevelWidgets())
            if (Top->isVisible() && qobject_cast<TKELMHint*>(Top))
                return Top;
        return nullptr;
    }

    int FPictures = 0;
};

std::vector<TypedDatesTest::TRow> TypedDatesTest::Rows() {
    const QDate Nov5(2026, 11, 5);
    return {
        // C and C.UTF-8: the short date is "d MMM yyyy", the long one names the month in full.
        {"C", nullptr, Nov5},
        {"C", "5 Nov 2026", Nov5},
        {"C", "5 Nov 26", Nov5},
        {"C", "5 November 2026", Nov5},
        {"C", "2026-11-05", Nov5},
        {"C", "2026.11.05", Nov5},
        {"C", "30 Feb 2026", {}, cMCPIncorrectDate},
        // The American form is none of the C locale's.
        {"C", "Nov 5, 2026", {}, cLSWrongFormat},
        {"en_US", nullptr, Nov5},
        {"en_US", "11/5/2026", Nov5},
        {"en_US", "11/5/26", Nov5},
        {"en_US", "Nov 5, 2026", Nov5},
        {"en_US", "November 5, 2026", Nov5},
        {"en_US", "2026-11-05", Nov5},
        {"en_US", "2026.11.05", Nov5},
        {"en_US", "2/30/2026", {}, cMCPIncorrectDate},
        // What a French manager means by it is another day.
        {"en_US", "05/11/2026", QDate(2026, 5, 11)},
        {"de_DE", nullptr, Nov5},
        {"de_DE", "05.11.2026", Nov5},
        {"de_DE", "05.11.26", Nov5},
        {"de_DE", "5. Nov. 2026", Nov5},
        {"de_DE", "5. November 2026", Nov5},
        {"de_DE", "2026-11-05", Nov5},
        {"de_DE", "2026.11.05", Nov5},
        {"de_DE", "30.02.2026", {}, cMCPIncorrectDate},
        // The German short form in a year-first field: never a year read first.
        {"de_DE", "06.11.26", QDate(2026, 11, 6)},
        {"de_DE", "26.11.06", QDate(2006, 11, 26)},
        {"fr_FR", nullptr, Nov5},
        {"fr_FR", "05/11/2026", Nov5},
        {"fr_FR", "05/11/26", Nov5},
        {"fr_FR", "5 nov. 2026", Nov5},
        {"fr_FR", "5 novembre 2026", Nov5},
        {"fr_FR", "2026-11-05", Nov5},
        {"fr_FR", "2026.11.05", Nov5},
        {"fr_FR", "30/02/2026", {}, cMCPIncorrectDate},
        {"fr_FR", "15 févr. 2026", QDate(2026, 2, 15)},
        // What an American manager means by it is another day.
        {"fr_FR", "11/05/2026", QDate(2026, 5, 11)},
    };
}

std::vector<TypedDatesTest::TRow> TypedDatesTest::WayRows() {
    const QDate Nov5(2026, 11, 5);
    return {
        {"C", "5 Nov 26", Nov5},
        {"C", "30 Feb 2026", {}, cMCPIncorrectDate},
        {"C", "x!?", {}, cLSWrongFormat, true},
        {"en_US", "11/5/26", Nov5},
        {"en_US", "2/30/2026", {}, cMCPIncorrectDate},
        {"en_US", "x!?", {}, cLSWrongFormat, true},
        {"de_DE", "5.11.26", Nov5},
        {"de_DE", "30.02.2026", {}, cMCPIncorrectDate},
        {"de_DE", "x!?", {}, cLSWrongFormat, true},
        {"fr_FR", "5 nov. 2026", Nov5},
        {"fr_FR", "30/02/2026", {}, cMCPIncorrectDate},
        {"fr_FR", "x!?", {}, cLSWrongFormat, true},
    };
}

std::vector<TDateWindow> TypedDatesTest::Windows() {
    using T = TypedDatesTest;
    const auto Date = [](auto Member) {
        return [Member](QWidget* W) -> QDateTimeEdit* { return Member(W); };
    };
    std::vector<TDateWindow> List;
    {
        TDateWindow& W = List.emplace_back();
        W.Name = "archive";
        W.Code = 1115;
        W.OwnLoop = "TUpdateArchiveFrm";
        W.StaysOpen = true;
        // Enter presses its main button, Update, not the Clear these rows send with.
        W.EnterSends = false;
        W.Open = [](T& F) -> QWidget* {
            ShowUpdateArchive(F.Main.get(), F.Main->Session(),
                              {[&F] { return F.Main->IsReloadArchiveFromFile; },
                               [&F](bool Value) { F.Main->IsReloadArchiveFromFile = Value; }});
            return nullptr;
        };
        W.Ready = [](T&, QWidget* Window) {
            auto* A = As<TUpdateArchiveFrm>(Window);
            const QList<QTreeWidgetItem*> Found =
                A->SymbolsCtv->findItems(QStringLiteral("EURUSD"), Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(Found.size(), 1);
            Found[0]->setCheckState(0, Qt::Checked);
            A->PeriodsOcg[TUpdateArchiveFrm::piM1]->setChecked(true);
        };
        W.Button = [](QWidget* Window) -> QWidget* { return As<TUpdateArchiveFrm>(Window)->ClearBtn; };
        W.Other = [](QWidget* Window) -> QWidget* { return As<TUpdateArchiveFrm>(Window)->AllCheckBtn; };
        W.Shown = ShownOf(UpdateArchiveFrm);
        const auto Start = Date([](QWidget* X) { return As<TUpdateArchiveFrm>(X)->StartDateDtp; });
        const auto End = Date([](QWidget* X) { return As<TUpdateArchiveFrm>(X)->EndDateDtp; });
        W.Fields = {{"start", Start, End, true, 0}, {"finish", End, Start, false, 1}};
    }
    {
        TDateWindow& W = List.emplace_back();
        W.Name = "holiday";
        W.Code = 1033;
        W.OwnLoop = "THolidayOperationsFrm";
        W.Open = [](T& F) -> QWidget* {
            ShowHolidayOperations(F.Main.get(), F.Main->Session(), -1);
            return nullptr;
        };
        W.Ready = [](T&, QWidget* Window) {
            auto* H = As<THolidayOperationsFrm>(Window);
            H->NameEdit->setText(QStringLiteral("Typed day"));
            H->GroupsCtv->topLevelItem(0)->setCheckState(0, Qt::Checked);
        };
        W.Button = [](QWidget* Window) -> QWidget* {
            return As<THolidayOperationsFrm>(Window)->OperationBtn;
        };
        W.Other = [](QWidget* Window) -> QWidget* {
            return As<THolidayOperationsFrm>(Window)->CheckAllGroupBtn;
        };
        W.Shown = ShownOf(HolidayOperationsFrm);
        const auto Start = Date([](QWidget* X) { return As<THolidayOperationsFrm>(X)->StartDateDtp; });
        const auto End = Date([](QWidget* X) { return As<THolidayOperationsFrm>(X)->EndDateDtp; });
        W.Fields = {{"start", Start, End, true, 1}, {"end", End, Start, false, 2}};
    }
    {
        TDateWindow& W = List.emplace_back();
        W.Name = "deposit";
        W.Code = 1044;
        W.Open = [](T& F) -> QWidget* {
            const auto [Account, Deposit] = F.LoadedDeposit();
            return Deposit > 0 ? ShowModifyDepositForm(F.Main.get(), F.Main->Session(), Deposit, Account)
                               : nullptr;
        };
        W.Ready = [](T&, QWidget* Window) {
            auto* D = As<TModifyDepositForm>(Window);
            D->SumEdt->SetText(QStringLiteral("-16"));
            D->CommentMem->setPlainText(QStringLiteral("dated as typed"));
        };
        W.Button = [](QWidget* Window) -> QWidget* { return As<TModifyDepositForm>(Window)->ModifyBtn; };
        W.Other = [](QWidget* Window) -> QWidget* { return As<TModifyDepositForm>(Window)->CloseBtn; };
        W.Shown = ShownOf(ModifyDepositForm);
        const auto Operation = Date([](QWidget* X) { return As<TModifyDepositForm>(X)->OperationDateDtp; });
        W.Fields = {{"operation", Operation, {}, true, 4}};
        W.ServerClock = TimeMessageClock;
    }
    {
        TDateWindow& W = List.emplace_back();
        W.Name = "closed-trade";
        W.Code = 1118;
        W.Open = [](T& F) -> QWidget* {
            return ShowChangeOperationForm(F.Main.get(), F.Main->Session(),
                                           NewOperationParams(F.AccountID, F.Main->Session().ServerTime));
        };
        W.Ready = [](T&, QWidget* Window) {
            auto* C = As<TChangeOperationForm>(Window);
            C->SymbolCmb->setCurrentIndex(std::max(0, C->SymbolCmb->findText(QStringLiteral("EURUSD"))));
            C->VolumeEdt->setText(QStringLiteral("0.1"));
            C->MarginEdt->SetFloatValue(100);
        };
        W.Button = [](QWidget* Window) -> QWidget* { return As<TChangeOperationForm>(Window)->ChangeBtn; };
        W.Other = [](QWidget* Window) -> QWidget* { return As<TChangeOperationForm>(Window)->CloseBtn; };
        W.Shown = ShownOf(ChangeOperationForm);
        const auto Open = Date([](QWidget* X) { return As<TChangeOperationForm>(X)->OpenDateDtp; });
        const auto Close = Date([](QWidget* X) { return As<TChangeOperationForm>(X)->ClosingDateDtp; });
        W.Fields = {{"open", Open, Close, true, 3}, {"close", Close, Open, false, 4}};
        W.ServerClock = TimeMessageClock;
    }
    {
        TDateWindow& W = List.emplace_back();
        W.Name = "option-deal";
        W.Code = 1119;
        W.Open = [](T& F) -> QWidget* {
            return ShowModifyOptionDealForm(F.Main.get(), F.Main->Session(), -1, F.AccountID);
        };
        W.Ready = [](T&, QWidget* Window) {
            auto* O = As<TModifyOptionDealFrm>(Window);
            O->OpenPriceSEdt->SetFloatValue(1.1);
            O->ClosePriceSEdt->SetFloatValue(1.2);
            O->PayoutEdt->SetFloatValue(150);
        };
        W.Button = [](QWidget* Window) -> QWidget* { return As<TModifyOptionDealFrm>(Window)->ChangeBtn; };
        W.Other = [](QWidget* Window) -> QWidget* { return As<TModifyOptionDealFrm>(Window)->CloseBtn; };
        W.Shown = ShownOf(ModifyOptionDealFrm);
        const auto Open = Date([](QWidget* X) { return As<TModifyOptionDealFrm>(X)->OpenDateDtp; });
        const auto Close = Date([](QWidget* X) { return As<TModifyOptionDealFrm>(X)->ClosingDateDtp; });
        W.Fields = {{"open", Open, Close, true, 6}, {"close", Close, Open, false, 8}};
    }
    {
        TDateWindow& W = List.emplace_back();
        W.Name = "recovery";
        W.Code = 1046;
        W.Open = [](T& F) -> QWidget* {
            F.Main->TradeActions->ARecoverAssetsExecute();
            return RecoverPositionsForm.data();
        };
        W.Ready = [](T&, QWidget*) {};
        W.Button = [](QWidget* Window) -> QWidget* { return As<TRecoverPositionsForm>(Window)->RecoverBtn; };
        W.Other = [](QWidget* Window) -> QWidget* { return As<TRecoverPositionsForm>(Window)->CloseBtn; };
        W.Shown = ShownOf(RecoverPositionsForm);
        const auto Start = Date([](QWidget* X) { return As<TRecoverPositionsForm>(X)->StartDateDtp; });
        const auto Finish = Date([](QWidget* X) { return As<TRecoverPositionsForm>(X)->FinishDateDtp; });
        W.Fields = {{"start", Start, Finish, true, 0}, {"finish", Finish, Start, false, 1}};
    }
    {
        TDateWindow& W = List.emplace_back();
        W.Name = "change-position";
        W.Code = 1125;
        W.Open = [](T& F) -> QWidget* { return F.Open(); };
        // A change besides the date: Modify is live before the date is typed.
        W.Ready = [](T&, QWidget* Window) {
            TKELMSpinEdit* Commission = As<TNewChangePositionForm>(Window)->CommissionSpinEdit;
            Commission->SetText(QLocale().toString(Commission->FloatValue() + 0.25, 'f', 2));
        };
        W.Button = [](QWidget* Window) -> QWidget* {
            return As<TNewChangePositionForm>(Window)->ChangePositionBtn;
        };
        W.Other = [](QWidget* Window) -> QWidget* { return As<TNewChangePositionForm>(Window)->CancelBtn; };
        W.Shown = ShownOf(NewChangePositionForm);
        const auto Open = Date([](QWidget* X) { return As<TNewChangePositionForm>(X)->OpenDatePicker; });
        W.Fields = {{"open", Open, {}, true, 6}};
        W.OwnTexts = true;
        W.ServerClock = QuoteClock;
    }
    return List;
}

const TDateWindow& TypedDatesTest::Window(const char* Name) {
    static const std::vector<TDateWindow> List = Windows();
    for (const TDateWindow& W : List)
        if (QLatin1String(W.Name) == QLatin1String(Name))
            return W;
    ADD_FAILURE() << "no window " << Name;
    return List.front();
}

} // namespace

// The table: every row of the locale in every date field of each window.
TEST_P(TypedDatesTest, Archive) {
    RunTable("archive");
}
TEST_P(TypedDatesTest, Holiday) {
    RunTable("holiday");
}
TEST_P(TypedDatesTest, Deposit) {
    RunTable("deposit");
}
TEST_P(TypedDatesTest, ClosedTrade) {
    RunTable("closed-trade");
}
TEST_P(TypedDatesTest, OptionDeal) {
    RunTable("option-deal");
}
TEST_P(TypedDatesTest, Recovery) {
    RunTable("recovery");
}
TEST_P(TypedDatesTest, ChangePosition) {
    RunTable("change-position");
}

// The same fields with text brought every way the desktop brings it (typed, Ctrl+V, Shift+Insert,
// the menu's Paste, the middle button where the platform keeps an X selection, a drop), the button
// pressed straight after.
TEST_P(TypedDatesTest, ArchiveEveryWayIn) {
    RunTable("archive", true);
}
TEST_P(TypedDatesTest, HolidayEveryWayIn) {
    RunTable("holiday", true);
}
TEST_P(TypedDatesTest, DepositEveryWayIn) {
    RunTable("deposit", true);
}
TEST_P(TypedDatesTest, ClosedTradeEveryWayIn) {
    RunTable("closed-trade", true);
}
TEST_P(TypedDatesTest, OptionDealEveryWayIn) {
    RunTable("option-deal", true);
}
TEST_P(TypedDatesTest, RecoveryEveryWayIn) {
    RunTable("recovery", true);
}
TEST_P(TypedDatesTest, ChangePositionEveryWayIn) {
    RunTable("change-position", true);
}

// Esc after a refused text, whatever the refusal (no date, a day that does not exist, a day after
// the field's latest, one before its earliest), gives back the date the field held before, pressed
// in the field or in another control of the window, and closes nothing; the next Esc closes the
// window.
TEST_P(TypedDatesTest, EscGivesTheLastDateBackWhateverTheRefusalAndClosesTheWindowOnlyAfter) {
    ASSERT_TRUE(LogIn());
    const QDate Server = DateTimeUnit::DateOfDateTime(Main->Session().ServerTime);
    const QString NoDay = NoSuchDay();
    enum TRefusal { rNoDate, rNoSuchDay, rAfterLatest, rBeforeEarliest };
    const char* const Names[] = {"no date", "no such day", "after the latest", "before the earliest"};
    for (const TDateWindow& Win : Windows())
        for (const TDateField& F : Win.Fields)
            for (const TRefusal Refusal : {rNoDate, rNoSuchDay, rAfterLatest, rBeforeEarliest})
                // Esc in another control: once a window is enough.
                for (const bool Elsewhere : {false, true}) {
                    if (Elsewhere && (&F != &Win.Fields.front() || Refusal != rNoSuchDay))
                        continue;
                    if (Refusal == rAfterLatest && !Win.ServerClock)
                        continue;
                    bool Skipped = false;
                    const bool Shown = WithWindow(Win, [&](QWidget* W) {
                        QDateTimeEdit* Field = F.Picker(W);
                        if (Refusal == rBeforeEarliest && Field->minimumDate() < QDate(1800, 1, 1)) {
                            Skipped = true;
                            return;
                        }
                        const QString Time = HasTime(Field) ? QStringLiteral(" 10:00") : QString();
                        QString Text;
                        switch (Refusal) {
                        case rNoDate: Text = QStringLiteral("2026-11") + Time; break;
                        case rNoSuchDay: Text = NoDay + Time; break;
                        case rAfterLatest:
                            Text = OwnSpelling(Field, QDateTime(Server.addMonths(1), QTime(10, 0)));
                            break;
                        case rBeforeEarliest:
                            Text = OwnSpelling(Field, QDateTime(Field->minimumDate().addDays(-1), QTime(10, 0)));
                            break;
                        }
                        SCOPED_TRACE(std::string(Win.Name) + " " + F.Name + " <- " + Text.toStdString() + " (" +
                                     Names[Refusal] + (Elsewhere ? "), Esc elsewhere" : "), Esc in the field"));
                        Around(W, F);
                        const QDateTime Before = Field->dateTime();
                        const QString BeforeText = Field->text();
                        TypeOver(Field, Text);
                        // Read as Enter reads it: the button it presses sends nothing.
                        KeyThroughWindow(Field, Qt::Key_Return);
                        ASSERT_TRUE(PumpUntil([&] { return TDateFieldHold::Refused(Field); }))
                            << "not refused: " << Hints(W);
                        EXPECT_EQ(Field->text(), Text);
                        if (Elsewhere) {
                            // Into another date or time field of the window (a list field would
                            // open its list, which Esc closes first).
                            QWidget* Other = nullptr;
                            for (QAbstractSpinBox* In : W->findChildren<QAbstractSpinBox*>())
                                if (!Other && In->isVisible() && In->isEnabled() && In != Field)
                                    Other = In;
                            ASSERT_TRUE(Other);
                            ClickThroughWindow(Other, QPoint(8, Other->height() / 2));
                            ASSERT_TRUE(PumpUntil([&] { return !Field->hasFocus(); })) << "still in the field";
                            EXPECT_TRUE(TDateFieldHold::Refused(Field));
                        }
                        KeyThroughWindow(Field, Qt::Key_Escape);
                        Pump(50);
                        ASSERT_TRUE(Win.Shown()) << "Esc closed the window over a refused text";
                        EXPECT_FALSE(TDateFieldHold::Refused(Field));
                        EXPECT_EQ(Field->dateTime(), Before);
                        EXPECT_EQ(Field->text(), BeforeText);
                        // Nothing refused now: Esc closes the window.
                        KeyThroughWindow(Field, Qt::Key_Escape);
                        EXPECT_TRUE(PumpUntil([&] { return !Win.Shown(); })) << "the second Esc kept the window";
                    });
                    if (!Skipped) {
                        ASSERT_TRUE(Shown) << Win.Name << " did not open";
                    }
                }
}

// A refusal's notice covers none of its window's other fields, nor the refused text itself, in
// every window with two date or time fields or more, for each of them; Esc then gives the field
// back.
TEST_P(TypedDatesTest, ARefusalNoticeLeavesEveryOtherFieldInView) {
    ASSERT_TRUE(LogIn());
    const QString NoDay = NoSuchDay();
    for (const TDateWindow& Win : Windows()) {
        const bool Shown = WithWindow(Win, [&](QWidget* W) {
            const QList<QDateTimeEdit*> Pickers = W->findChildren<QDateTimeEdit*>();
            if (Pickers.size() < 2)
                return;
            for (QDateTimeEdit* Field : Pickers) {
                if (!Field->isVisible() || !Field->isEnabled())
                    continue;
                const bool HasDate = Field->displayFormat().contains(QLatin1Char('d'));
                const QString Text = HasDate ? NoDay + (HasTime(Field) ? QStringLiteral(" 10:00") : QString())
                                             : QStringLiteral("25:00");
                SCOPED_TRACE(std::string(Win.Name) + " " + Field->objectName().toStdString() + " <- " +
                             Text.toStdString());
                TypeOver(Field, Text);
                // The balloon shows from Enter's press.
                QTest::keyPress(W->windowHandle(), Qt::Key_Return);
                ASSERT_TRUE(PumpUntil([&] { return TDateFieldHold::Refused(Field) && Notice(); }))
                    << "no notice: " << Hints(W);
                const QRect At = Notice()->frameGeometry();
                EXPECT_FALSE(At.intersects(QRect(Field->mapToGlobal(QPoint(0, 0)), Field->size())))
                    << "over its own text";
                for (const auto& [Name, Other] : OtherFields(W, Field))
                    EXPECT_FALSE(At.intersects(Other)) << "over " << Name.toStdString();
                SaveWithHint(W, QStringLiteral("refusal-notice-%1-%2")
                                    .arg(QString::fromLatin1(Win.Name), Field->objectName()));
                QTest::keyRelease(W->windowHandle(), Qt::Key_Return);
                KeyThroughWindow(Field, Qt::Key_Escape);
                ASSERT_FALSE(TDateFieldHold::Refused(Field));
            }
        });
        ASSERT_TRUE(Shown) << Win.Name << " did not open";
    }
}

// In the editors whose dates end by the server's day, a later day (a two-digit year read decades
// ahead among them) is refused on its field naming that day, and nothing is sent.
TEST_P(TypedDatesTest, ADayAfterTheServersIsRefusedNamingIt) {
    ASSERT_TRUE(LogIn());
    for (const char* Name : {"deposit", "closed-trade", "change-position"}) {
        const TDateWindow& Win = Window(Name);
        const TDateField& F = Win.Fields.front();
        ASSERT_TRUE(WithWindow(Win, [&](QWidget* W) {
            const QString Format = F.Picker(W)->displayFormat();
            const QDate Server = DateTimeUnit::DateOfDateTime(Win.ServerClock(Main->Session()));
            QString Reason = cMCPAvailableDates;
            Reason.replace(QStringLiteral("%s"), QLocale().toString(QDateTime(Server, QTime(0, 0)), Format));
            const QByteArray Locale = StartLocale().toLatin1();
            TypeAndSend(Win, F, {Locale.constData(), nullptr, Server.addYears(20), Reason}, W);
        })) << Name << " did not open";
    }
}

// A refused date holds back what its window sends from it, and only that: Enter straight after the
// typing sends nothing, the button is off and the field says why while the rest of the window stays
// live. Mended, the field takes the date, the button comes back and the press sends the mended date.
TEST_P(TypedDatesTest, ARefusedDateHoldsBackWhatIsSentFromItAndNothingElse) {
    ASSERT_TRUE(LogIn());
    const QDate Mended(2026, 11, 5);
    for (const TDateWindow& Win : Windows())
        for (const TDateField& F : Win.Fields) {
            const bool Shown = WithWindow(Win, [&](QWidget* W) {
                QDateTimeEdit* Field = F.Picker(W);
                QWidget* Button = Win.Button(W);
                const QString Time = HasTime(Field) ? QStringLiteral(" 10:00") : QString();
                const QString Refused = QStringLiteral("2026-02-30") + Time;
                SCOPED_TRACE(std::string(Win.Name) + " " + F.Name + " <- " + Refused.toStdString());
                Around(W, F);
                ASSERT_TRUE(PumpUntil([&] { return Button->isEnabled(); }))
                    << "not ready to send: " << Hints(W);
                const int Before = int(Sent(Win.Code).size());
                TypeOver(Field, Refused);
                KeyThroughWindow(Field, Qt::Key_Return);
                Pump(150);
                EXPECT_EQ(Sent(Win.Code).size(), Before) << "Enter sent what the field refuses";
                EXPECT_EQ(Field->toolTip(), Said(Win, cMCPIncorrectDate, Refused));
                EXPECT_FALSE(Button->isEnabled());
                EXPECT_TRUE(Win.Other(W)->isEnabled()) << "held back besides what is sent from the date";
                if (&F == &Win.Fields.front())
                    SaveWithHint(W, QStringLiteral("typed-dates-held-") + QString::fromLatin1(Win.Name));
                // A click on the greyed button sends nothing either.
                ClickThroughWindow(Button);
                Pump(150);
                EXPECT_EQ(Sent(Win.Code).size(), Before);

                TypeOver(Field, Mended.toString(Qt::ISODate) + Time);
                // Enter may send at once, and the window go with its answer; where Enter presses
                // another button than the row's, Tab reads the date instead.
                const QPointer<QDateTimeEdit> Mending = Field;
                KeyThroughWindow(Field, Win.EnterSends ? Qt::Key_Return : Qt::Key_Tab);
                EXPECT_TRUE(!Mending || !TDateFieldHold::Refused(Mending));
                if (!Win.EnterSends) {
                    ASSERT_TRUE(PumpUntil([&] { return Button->isEnabled(); })) << Hints(W);
                    ClickThroughWindow(Button);
                }
                ASSERT_TRUE(PumpUntil([&] { return Sent(Win.Code).size() == Before + 1; }))
                    << "the mended date was not sent: " << Hints(W);
                EXPECT_TRUE(Sent(Win.Code).last().value(F.At).startsWith(OnTheWire(Mended, !Time.isEmpty())))
                    << Sent(Win.Code).last().join(", ").toStdString();
            });
            ASSERT_TRUE(Shown) << Win.Name << " did not open";
        }
}

// Every date field says why it refuses a text: the change window's open date in its own texts as
// they stand ("Incorrect date" for whatever is no day it takes, the server's day for a later one),
// the other editors with the reason and the text refused, an emptied field with the reason alone.
TEST_P(TypedDatesTest, EveryDateFieldSaysWhyItRefusesInItsWindowsWords) {
    ASSERT_TRUE(LogIn());
    enum TKind { kEmptied, kNoDate, kBeforeEarliest, kAfterLatest };
    const char* const Names[] = {"emptied", "no date", "before the earliest", "after the latest"};
    for (const TDateWindow& Win : Windows())
        for (const TDateField& F : Win.Fields)
            for (const TKind Kind : {kEmptied, kNoDate, kBeforeEarliest, kAfterLatest}) {
                if (Kind == kAfterLatest && !Win.ServerClock)
                    continue;
                bool Skipped = false;
                const bool Shown = WithWindow(Win, [&](QWidget* W) {
                    QDateTimeEdit* Field = F.Picker(W);
                    // Only a field with an earliest of its own has a day before it to type.
                    if (Kind == kBeforeEarliest && Field->minimumDate() < QDate(1800, 1, 1)) {
                        Skipped = true;
                        return;
                    }
                    const QString Time = HasTime(Field) ? QStringLiteral(" 10:00") : QString();
                    const QDate Server = Win.ServerClock
                                             ? DateTimeUnit::DateOfDateTime(Win.ServerClock(Main->Session()))
                                             : QDate();
                    const QString Latest = OwnSpelling(Field, QDateTime(Server, QTime(0, 0)));
                    QString Text, Expected;
                    switch (Kind) {
                    case kEmptied:
                        Expected = Win.OwnTexts ? cMCPIncorrectDate : cLSWrongFormat;
                        break;
                    case kNoDate:
                        Text = QStringLiteral("2026-11") + Time;
                        Expected =
                            Win.OwnTexts ? cMCPIncorrectDate : cLSWrongFormat + QStringLiteral(": ") + Text;
                        break;
                    case kBeforeEarliest:
                        Text = OwnSpelling(Field, QDateTime(Field->minimumDate().addDays(-1), QTime(10, 0)));
                        Expected =
                            Win.OwnTexts ? cMCPIncorrectDate : cMFInvalidValue + QStringLiteral(": ") + Text;
                        break;
                    case kAfterLatest:
                        Text = OwnSpelling(Field, QDateTime(Server.addMonths(1), QTime(10, 0)));
                        Expected = QString(cMCPAvailableDates).replace(QStringLiteral("%s"), Latest) +
                                   (Win.OwnTexts ? QString() : QStringLiteral(": ") + Text);
                        break;
                    }
                    SCOPED_TRACE(std::string(Win.Name) + " " + F.Name + " <- \"" + Text.toStdString() +
                                 "\" (" + Names[Kind] + ")");
                    Around(W, F);
                    TypeOver(Field, Text);
                    if (Kind == kEmptied)
                        KeyThroughWindow(Field, Qt::Key_Delete);
                    ASSERT_EQ(Field->text(), Text);
                    KeyThroughWindow(Field, Qt::Key_Return);
                    ASSERT_TRUE(PumpUntil([&] { return TDateFieldHold::Refused(Field); })) << Hints(W);
                    EXPECT_EQ(Field->toolTip(), Expected);
                    KeyThroughWindow(Field, Qt::Key_Escape);
                    EXPECT_FALSE(TDateFieldHold::Refused(Field));
                });
                if (!Skipped) {
                    ASSERT_TRUE(Shown) << Win.Name << " did not open";
                }
            }
}

// The editors whose dates end by the server's day each read it off one clock of their own: the
// deposit and closed-trade editors the server's time message carried on by the local clock, the
// position change window the latest quote's or server message's time. With the two clocks a day
// apart (the time message a day ahead of the quotes, then a day behind them), each field takes its
// clock's day and refuses the day after it, naming its clock's day; the position change window's
// checks take what its picker takes, and the press sends it.
TEST_P(TypedDatesTest, EveryEditorEndsByTheServersDayOnItsOwnClock) {
    ASSERT_TRUE(LogIn());
    for (const int Ahead : {1, -1}) {
        const double Told = Structure::ModelNow() + Ahead;
        TBaseMessage Time(11, {DateTimeVariant(Told)});
        Main->ServerMess->messServerTime(Time);
        // A quote stamped by the desktop's clock moves the console's ServerTime as the quote batch
        // does: the time message's day is still the one it told.
        Main->Session().ServerTime = Structure::ModelNow();
        ASSERT_NE(DateTimeUnit::DateOfDateTime(TimeMessageClock(Main->Session())),
                  DateTimeUnit::DateOfDateTime(QuoteClock(Main->Session())));
        for (const TDateWindow& Win : Windows()) {
            if (!Win.ServerClock)
                continue;
            const TDateField& F = Win.Fields.front();
            const QDate Server = DateTimeUnit::DateOfDateTime(Win.ServerClock(Main->Session()));
            SCOPED_TRACE(std::string(Win.Name) +
                         (Ahead > 0 ? ", the time message a day ahead" : ", the time message a day behind"));
            ASSERT_TRUE(WithWindow(
                Win,
                [&](QWidget* W) {
                    QDateTimeEdit* Field = F.Picker(W);
                    const auto Type = [&](const QDate& Day) {
                        const QString Text = OwnSpelling(Field, QDateTime(Day, QTime(10, 0)));
                        TypeOver(Field, Text);
                        KeyThroughWindow(Field, Qt::Key_Tab);
                        return Text;
                    };
                    const QString Later = Type(Server.addDays(1));
                    ASSERT_TRUE(PumpUntil([&] { return TDateFieldHold::Refused(Field); })) << Hints(W);
                    const QString Reason = QString(cMCPAvailableDates)
                                               .replace(QStringLiteral("%s"),
                                                        OwnSpelling(Field, QDateTime(Server, QTime(0, 0))));
                    EXPECT_EQ(Field->toolTip(), Said(Win, Reason, Later));
                    KeyThroughWindow(Field, Qt::Key_Escape);
                    Type(Server);
                    EXPECT_FALSE(TDateFieldHold::Refused(Field)) << Hints(W);
                    EXPECT_EQ(Field->date(), Server);
                    if (QLatin1String(Win.Name) != QLatin1String("change-position"))
                        return;
                    // Its own check of the date takes the day too (it says nothing on the field), and
                    // at the day's first second the press sends it.
                    auto* Change = As<TNewChangePositionForm>(W);
                    EXPECT_EQ(Field->toolTip(), QString()) << Hints(W);
                    Change->OpenTimeSpinEdit->setTime(QTime(0, 0));
                    QWidget* Button = Win.Button(W);
                    ASSERT_TRUE(PumpUntil([&] { return Button->isEnabled(); })) << Hints(W);
                    const int Before = int(Sent(Win.Code).size());
                    ClickThroughWindow(Button);
                    ASSERT_TRUE(PumpUntil([&] { return Sent(Win.Code).size() == Before + 1; }))
                        << "nothing sent: " << Hints(W);
                    EXPECT_TRUE(Sent(Win.Code).last().value(F.At).startsWith(OnTheWire(Server, false)))
                        << Sent(Win.Code).last().join(", ").toStdString();
                }))
                << Win.Name << " did not open";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paging, TypedDatesTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Local"); });
