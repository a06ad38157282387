// The symbol group and holiday editors offscreen over the recording main window: the trading-hours
// text and its checks, the cell edits, name clashes refused without touching other windows, and a
// holiday that stays safe when the server replaces the holiday table under the open window.

#include "ForgetSent.h"
#include "admin/HolidayOperations.h"
#include "TestPaths.h"
#include "admin/SymbolGroupOperations.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "messages/Messages_fixture.h"
#include "model/nlHolidaysList.h"
#include "model/nlSymbolGroups.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace SymbolGroupOperations;

// The constructor creates the one QApplication and later cases find it already there. It has to
// run before any QWidget is built, which is why it is a base class of the fixture and not a
// member.
struct TApplicationFirst {
    TApplicationFirst() {
        if (!QApplication::instance()) {
            // QApplication keeps a reference to the count and the pointer to the arguments for its
            // whole life, so these are static and outlive the constructor.
            static int Argc = 1;
            static char Name[] = "test_admin";
            static char* Argv[] = {Name, nullptr};
            new QApplication(Argc, Argv);
        }
    }
};

// ASSERT_TRUE returns from the function it stands in, so a picture that can't be written fails the
// case but the caller carries on with its next step.
void SavePng(QWidget* Widget, const QString& Name) {
    const QString Folder = TestPaths::Artifacts() + QStringLiteral("/admin");
    QDir().mkpath(Folder);
    ASSERT_TRUE(Widget->grab().save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png")));
}

// Day numbers start at 1 for Sunday, so 2 is Monday and lands at index 1. Days not named stay null
// strings, and a number outside 1 to 7 would index past the list.
QStringList Days(std::initializer_list<std::pair<int, QString>> Set) {
    QStringList Result(7);
    for (const auto& [Day, Text] : Set)
        Result[Day - 1] = Text;
    return Result;
}

TEST(TradeHours, TheTextHasSevenDaysOfFiveNumbers) {
    EXPECT_EQ(TradeModeText(QStringList(7), QStringList(7)),
              QStringLiteral("1;0;0;0;0;2;0;0;0;0;3;0;0;0;0;4;0;0;0;0;5;0;0;0;0;6;0;0;0;0;7;0;0;0;0;"));
    // Hours and minutes are written as plain numbers: 09:00 to 18:30 on day 2 gives 2;9;0;18;30;
    // without leading zeros.
    EXPECT_EQ(TradeModeText(Days({{2, QStringLiteral("09:00")}}), Days({{2, QStringLiteral("18:30")}})),
              QStringLiteral("1;0;0;0;0;2;9;0;18;30;3;0;0;0;0;4;0;0;0;0;5;0;0;0;0;6;0;0;0;0;7;0;0;0;0;"));
}

// The result is the number of the offending day, counted from 1, or 0 when the whole week is
// valid. Equal times pass only as 00:00 to 00:00; 10:00 to 10:00 is refused like a close before
// the open.
TEST(TradeHours, InvalidDays) {
    const struct {
        QString Open, Close;
        int Invalid;
    } Cases[] = {
        {QString(), QString(), 0},
        {QStringLiteral("09:00"), QStringLiteral("18:30"), 0},
        {QStringLiteral("00:00"), QStringLiteral("00:00"), 0},
        {QStringLiteral("10:00"), QStringLiteral("10:00"), 3},
        {QStringLiteral("18:00"), QStringLiteral("09:00"), 3},
        {QString(), QStringLiteral("18:00"), 3}, // only a close time
        {QStringLiteral("09:00"), QString(), 3},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(InvalidTradeDay(Days({{3, C.Open}}), Days({{3, C.Close}})), C.Invalid)
            << C.Open.toStdString() << "-" << C.Close.toStdString();
}

// The text is rewritten in place only on success: 9:5 becomes 09:05 and a blank mask becomes
// 00:00, while a refused text comes back as it was typed.
TEST(TradeHours, CellsAreNormalised) {
    const struct {
        QString In, Out;
        bool Ok;
    } Cases[] = {
        {QStringLiteral("9:5"), QStringLiteral("09:05"), true},
        {QStringLiteral("  :  "), QStringLiteral("00:00"), true},
        {QStringLiteral("18:30"), QStringLiteral("18:30"), true},
        {QStringLiteral("ab:cd"), QStringLiteral("ab:cd"), false},
        // Three digits are no minutes, not the last two of them.
        {QStringLiteral("12:345"), QStringLiteral("12:345"), false},
        {QStringLiteral("1230"), QStringLiteral("1230"), false},
    };
    for (const auto& C : Cases) {
        QString Text = C.In;
        int H = 0, M = 0;
        EXPECT_EQ(GetHourAndMinuteFromCell(Text, H, M), C.Ok) << C.In.toStdString();
        EXPECT_EQ(Text, C.Out);
    }
    // An empty cell is valid here. The first entry spells out std::pair because the bare braces
    // after it take their type from it.
    for (const auto& [Text, Valid] :
         {std::pair{"", true}, {"23:59", true}, {"25:99", false}, {"12:60", false}, {"12:345", false}})
        EXPECT_EQ(IsValidTimeCell(QLatin1String(Text)), Valid) << Text;
}

// Each case starts from the same tables: holiday 5, and groups 1 to 3 of which only the first two
// hold it. The application base is built before the members, so the Owner widget can be created.
class Editors : public ::testing::Test, public TApplicationFirst {
protected:
    Editors() {
        Holiday = std::make_shared<THoliday>();
        Holiday->SetID(5);
        Holiday->SetName(QStringLiteral("New year"));
        Holiday->SetStartDate(DateTimeUnit::ToDateTime(QDateTime(QDate(2025, 12, 31), QTime(18, 0))));
        Holiday->SetEndDate(DateTimeUnit::ToDateTime(QDateTime(QDate(2026, 1, 2), QTime(0, 0))));
        auto Table = std::make_shared<THolidaysDictionary>();
        Table->Add(Holiday);
        nlHolidaysList::SetHolidaysDictionary(Table);
        auto Groups = std::make_shared<TSymbolGroups>();
        for (const auto& [ID, Name] : {std::pair{1, QStringLiteral("Forex")}, {2, QStringLiteral("Metals")},
                                       {3, QStringLiteral("Shares")}}) {
            auto G = std::make_shared<TSymbolGroup>();
            G->ID = ID;
            G->Name = Name;
            G->Description = Name + QStringLiteral(" pairs");
            // Only day 2 is given, so each group trades on Monday from 9:00 to 18:30 and the cases
            // expect zeros for the other days.
            G->ParseTradeMode(QStringLiteral("2;9;0;18;30;"));
            // Shares stays without the holiday, so the holiday window has a group that it must
            // leave unticked.
            if (ID != 3)
                G->Holidays << Holiday;
            Groups->Add(G);
        }
        nlSymbolGroups::SetSymbolGroups(Groups);
        Main.OnlineServerStatus = true;
        Owner.resize(800, 600);
    }
    // The windows go first, while the tables, Owner and Main they were opened with still exist. A
    // case that opened only one window leaves the other pointer null, and deleting null does
    // nothing.
    ~Editors() override {
        delete SymbolGroupOperationsFrm.data();
        delete HolidayOperationsFrm.data();
        nlSymbolGroups::SetSymbolGroups(nullptr);
        nlHolidaysList::SetHolidaysDictionary(nullptr);
    }
    // The parameters are listed on a copy, so the recorded request stays as it was sent. Without a
    // request of this code the list is empty, so callers check its size or read with value()
    // before they trust an index.
    QVariantList Values(int Code) const {
        QVariantList Result;
        if (TCallbackedMessage* M = Main.Requests.Find(Code)) {
            std::unique_ptr<TBaseMessage> Copy = M->Request()->CopyMessage();
            Copy->AddParametersInList();
            for (const TParameter& P : Copy->ListParameters)
                Result << P.Value;
        }
        return Result;
    }
    // Callers assign the new window to its global pointer in the argument itself; that pointer is
    // what the fixture's destructor deletes. Pending events are processed so that the window is
    // shown before the case looks at it.
    template <class T> T* Show(QPointer<T>& Form) {
        Form->show();
        QApplication::processEvents();
        return Form.data();
    }

    TRecordingMainForm Main;
    QWidget Owner;
    // This is a reference of the fixture's own, besides the one handed to the table; a case that
    // needs the old holiday to go away must reset it.
    std::shared_ptr<THoliday> Holiday;
};

TEST_F(Editors, AGroupOpensWithItsHoursAndKeepsOrRefusesNames) {
    auto* F = Show(SymbolGroupOperationsFrm = new TSymbolGroupOperationsFrm(&Owner, Main, 2));
    EXPECT_EQ(F->windowTitle(), cSGOModifySymbolGroup);
    EXPECT_TRUE(F->OperationBtn->isEnabled());
    // Rows and lists count days from 0, so index 1 is day 2 of the trade text, Monday. In the grid
    // column 1 is the open time and column 2 the close time.
    EXPECT_EQ(F->OpenTimes()[1], QStringLiteral("09:00"));
    EXPECT_EQ(F->CloseTimes()[1], QStringLiteral("18:30"));
    // An hour of 25 or three digits of minutes put the cell back, and the notice names the cell.
    const QString MondayOpen = QStringLiteral("Notice 1000: ") + cMFInvalidParameter + QStringLiteral(": ") +
                               cSGOMonday + QStringLiteral(", ") + cSGOOpenTime;
    for (const QString& Bad : {QStringLiteral("25:00"), QStringLiteral("12:345")}) {
        Main.Calls.clear();
        F->TradeModeGrd->item(1, 1)->setText(Bad);
        EXPECT_EQ(F->OpenTimes()[1], QStringLiteral("09:00")) << Bad.toStdString();
        EXPECT_TRUE(Main.Called(MondayOpen)) << Main.Calls.join('|').toStdString();
    }
    // A cell that escaped the check is refused at saving, named, and nothing goes.
    F->TradeModeGrd->blockSignals(true);
    F->TradeModeGrd->item(6, 2)->setText(QStringLiteral("25:99"));
    F->TradeModeGrd->blockSignals(false);
    Main.Calls.clear();
    F->OperationBtnClick();
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 1000: ") + cMFInvalidParameter + QStringLiteral(": ") +
                            cSGOSaturday + QStringLiteral(", ") + cSGOCloseTime))
        << Main.Calls.join('|').toStdString();
    // The refused save also moves the cursor to the bad cell, Saturday's close time.
    EXPECT_EQ(F->TradeModeGrd->currentRow(), 6);
    EXPECT_EQ(F->TradeModeGrd->currentColumn(), 2);
    EXPECT_FALSE(Main.Requests.Find(1035));
    // The bad Saturday cell is emptied, or it would stop the later saves too; an empty day is sent
    // as 6;0;0;0;0.
    F->TradeModeGrd->item(6, 2)->setText(QString());
    F->TradeModeGrd->item(3, 1)->setText(QStringLiteral("8:0"));
    EXPECT_EQ(F->OpenTimes()[3], QStringLiteral("08:00"));
    F->TradeModeGrd->item(3, 2)->setText(QStringLiteral("17:00"));
    SavePng(F, QStringLiteral("symbol-group-change"));
    // Another group's name in other letters is refused here: nothing locked, no other window freed.
    F->NameEdit->setText(QStringLiteral("FOREX"));
    F->OperationBtnClick();
    EXPECT_FALSE(Main.Requests.Find(1035));
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 5000: ") + cMFSymbolGroupAlreadyExists));
    // The calls were last cleared before the refused Saturday save, so these two checks cover both
    // refused clicks.
    EXPECT_FALSE(Main.Called(QStringLiteral("UnlockAll")));
    EXPECT_TRUE(Main.CallsOf(QStringLiteral("Lock ")).isEmpty());
    // This matches the edited group's own name, Metals, in other letters, so it is no clash and
    // the change goes out.
    F->NameEdit->setText(QStringLiteral("metals"));
    F->OperationBtnClick();
    const QVariantList V = Values(1035);
    // The size is asserted because the indexing below would run past the end of an empty list.
    ASSERT_EQ(V.size(), 4);
    EXPECT_EQ(V[0].toInt(), 2);
    EXPECT_EQ(V[1].toString(), QStringLiteral("metals"));
    EXPECT_EQ(V[3].toString(),
              QStringLiteral("1;0;0;0;0;2;9;0;18;30;3;0;0;0;0;4;8;0;17;0;5;0;0;0;0;6;0;0;0;0;7;0;0;0;0;"));
    EXPECT_TRUE(Main.Called(QStringLiteral("Lock TSymbolGroupOperationsFrm")));
}

TEST_F(Editors, ANewGroupChecksItsFieldsAndHoursFirst) {
    auto* F = Show(SymbolGroupOperationsFrm = new TSymbolGroupOperationsFrm(&Owner, Main));
    EXPECT_EQ(F->windowTitle(), cSGOAddSymbolGroup);
    EXPECT_FALSE(F->OperationBtn->isEnabled());
    // The button is disabled, so the handler is called directly to reach its own check of the
    // empty fields.
    F->OperationBtnClick();
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 1000: ") + cMFEmptyField));
    EXPECT_EQ(F->focusWidget(), F->DescriptionEdit);
    F->NameEdit->setText(QStringLiteral("Indices"));
    F->DescriptionEdit->setText(QStringLiteral("Stock indices"));
    // Only a close time on Friday: a field error, not a closed day.
    F->TradeModeGrd->item(5, 2)->setText(QStringLiteral("20:00"));
    F->OperationBtnClick();
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 1000: ") + cMFInvalidParameter));
    EXPECT_FALSE(Main.Requests.Find(1034));
    F->TradeModeGrd->item(5, 1)->setText(QStringLiteral("08:00"));
    F->OperationBtnClick();
    // A new group has no ID in front, so the hours are at index 2 and not 3 as in the change
    // request. Friday is row 5 and therefore day 6: 6;8;0;20;0.
    EXPECT_EQ(Values(1034).value(2).toString(),
              QStringLiteral("1;0;0;0;0;2;0;0;0;0;3;0;0;0;0;4;0;0;0;0;5;0;0;0;0;6;8;0;20;0;7;0;0;0;0;"));
    // Offline nothing goes.
    Main.OnlineServerStatus = false;
    // The request sent above would still be found under 1034, so it is dropped before the offline
    // click is judged.
    ForgetSent(Main.Requests);
    F->OperationBtnClick();
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 5000: ") + cCUTnoConnectToServer));
    EXPECT_FALSE(Main.Requests.Find(1034));
}

TEST_F(Editors, AHolidayTicksItsGroupsAndStaysSafeWhenTheTableIsReplaced) {
    auto* F = Show(HolidayOperationsFrm = new THolidayOperationsFrm(&Owner, Main, 5));
    EXPECT_EQ(F->windowTitle(), cHGModifyHoliday);
    EXPECT_EQ(F->NameEdit->text(), QStringLiteral("New year"));
    EXPECT_EQ(F->CheckedGroups(), (QStringList{QStringLiteral("Forex"), QStringLiteral("Metals")}));
    EXPECT_EQ(F->StartTimeDtp->time(), QTime(18, 0));
    SavePng(F, QStringLiteral("holiday-change"));
    // The server replaces the holidays and the groups; Metals is gone.
    Holiday.reset();
    auto Table = std::make_shared<THolidaysDictionary>();
    // The replacement has the same ID but no name or dates, so it differs from what the open
    // window was filled with.
    auto Again = std::make_shared<THoliday>();
    Again->SetID(5);
    Table->Add(Again);
    nlHolidaysList::SetHolidaysDictionary(Table);
    auto Groups = std::make_shared<TSymbolGroups>();
    auto Forex = std::make_shared<TSymbolGroup>();
    Forex->ID = 1;
    Forex->Name = QStringLiteral("Forex");
    Groups->Add(Forex);
    nlSymbolGroups::SetSymbolGroups(Groups);
    F->NameEdit->setText(QStringLiteral("New year 2026"));
    F->OperationBtnClick();
    const QVariantList V = Values(1032);
    ASSERT_EQ(V.size(), 6);
    EXPECT_EQ(V[0].toInt(), 5);
    EXPECT_EQ(V[1].toString(), QStringLiteral("New year 2026"));
    // The count of groups comes before their IDs. Metals was ticked but no longer exists, so the
    // request carries one group, Forex with ID 1.
    EXPECT_EQ(V[4].toInt(), 1);
    EXPECT_EQ(V[5].toInt(), 1);
}

TEST_F(Editors, ANewHolidayNeedsAPeriodAndMayHaveNoGroup) {
    auto* F = Show(HolidayOperationsFrm = new THolidayOperationsFrm(&Owner, Main));
    EXPECT_EQ(F->windowTitle(), cHGAddHoliday);
    EXPECT_EQ(F->CheckedGroups(), QStringList());
    F->NameEdit->setText(QStringLiteral("Bank holiday"));
    F->OperationBtnClick();
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 1000: ") + cMFInvalidParameter));
    EXPECT_EQ(F->focusWidget(), F->EndTimeDtp);
    // The untouched period was refused with the focus on the end time; an end one day after the
    // start is accepted.
    F->EndDateDtp->setDate(F->StartDateDtp->date().addDays(1));
    F->OperationBtnClick();
    const QVariantList V = Values(1033);
    // With no group ticked the list ends at the count, 0: name, start, end and count make four
    // values.
    ASSERT_EQ(V.size(), 4);
    EXPECT_EQ(V[3].toInt(), 0);
    // The dates travel as numbers that count days, so one day more is a difference of 1.0.
    EXPECT_DOUBLE_EQ(V[2].toDouble() - V[1].toDouble(), 1.0);
}

// Neither table holds ID 77, so both calls leave their window pointer null and each gives one
// notice.
TEST_F(Editors, AnUnknownHolidayOrGroupIsRefused) {
    ShowHolidayOperations(&Owner, Main, 77);
    EXPECT_FALSE(HolidayOperationsFrm);
    ShowSymbolGroupOperations(&Owner, Main, 77);
    EXPECT_FALSE(SymbolGroupOperationsFrm);
    EXPECT_EQ(Main.CallsOf(QStringLiteral("Notice 5000: ")).size(), 2);
}

} // namespace
