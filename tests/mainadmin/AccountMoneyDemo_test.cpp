// The account editor, the deposit operations window and the coverage dialog from the main window,
// logged in at the demo peer: an account is created once however fast the manager clicks, an
// account's own leverage survives an edit, money goes in and out with its type and the server's
// date, is changed and deleted, and the coverage dialog leaves the account's other settings; the
// masked e-mail of a manager without the contacts right leaves the stored one, allowing trade after
// a deposit keeps the group, and a spent-bonus operation is not sent for a change. Money typed key by
// key in the console's locales, into the deposit window and the symbol editor's swaps and
// commission, reaches the server to the cent or is refused with its reason.

#include "main/parts/MainMenus.h"
#include "mainaccounts/MainAccounts_fixture.h"

#include "admin/AddSymbol.h"
#include "admin/ChangeOperation.h"
#include "admin/ClientHedgeForm.h"
#include "admin/DepositOperations.h"
#include "admin/ModifyDeposit.h"
#include "admin/NewAccount.h"
#include "main/parts/MainControls.h"

#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/MoneyFormat.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/windows/SystemMessage.h"
#include "platform/widgets/AdvGlowImageButton.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Gives the tests both ends of a change: the demo peer's stored accounts, read through WithData,
// and the main window driven by clicks, with a poller for its modal messages. A test that needs
// special starting data sets BeforePeerStart ahead of LoginToDemo, then finds the same account
// again through FirstAccountID.
class AccountMoneyDemoTest : public MainAccountsTest {
protected:
    // The peer's copy of an account, read under its lock.
    TDemoAccount PeerAccount(int ID) {
        // The lambda returns the account by value, so the caller holds a snapshot that stays valid
        // after the lock is released. It does not follow later changes, which is why the waits
        // below call PeerAccount again on each pass.
        return Peer->WithData([ID](TDemoDataSet& D) {
            for (const TDemoAccount& A : D.Accounts)
                if (A.ID == ID)
                    return A;
            // An unknown ID, such as the -1 that FirstAccountID gives for an empty peer, yields a
            // default-built account and no failure.
            return TDemoAccount{};
        });
    }
    int FirstAccountID() {
        // This is the account that the BeforePeerStart hooks reach with D.Accounts.front(), so
        // what they set there can be checked under this ID after the login.
        return Peer->WithData([](TDemoDataSet& D) { return D.Accounts.empty() ? -1 : D.Accounts.front().ID; });
    }
    // From now on every question of the main window is answered Yes and every modal notice is
    // clicked away (the fixture's manual clock holds their own timers).
    void AnswerYes() {
        // The window owns the timer, so polling goes on until the window is destroyed. One call
        // per test is enough; a second would add another poller.
        auto* Poll = new QTimer(Main.get());
        // A timer is used because a modal window can hold up the test's own code in a nested event
        // loop, and Qt timers still fire there.
        QObject::connect(Poll, &QTimer::timeout, [] {
            // The cast gives null when no modal window is open or when it is of another class, so
            // editors and dialogs under test are left alone.
            if (auto* Q = qobject_cast<TSystemMessageForm*>(QApplication::activeModalWidget())) {
                // A message without a visible OK button is closed instead of clicked, so it cannot
                // block the test. Each tick deals with one window; stacked messages go one after
                // another.
                if (Q->OKBtn() && Q->OKBtn()->isVisible())
                    QTest::mouseClick(Q->OKBtn(), Qt::LeftButton);
                else
                    Q->close();
            }
        });
        Poll->start(20);
    }
};

TEST_F(AccountMoneyDemoTest, AnAccountIsCreatedOnceAndAnEditKeepsItsLeverage) {
    // The leverage is set on the peer before the login, so the console loads 300 with the account
    // and the second half of the test can see whether an edit keeps it.
    BeforePeerStart = [](TDemoPeer& P) {
        P.WithData([](TDemoDataSet& D) { D.Accounts.front().Leverage = 300; });
    };
    ASSERT_TRUE(LoginToDemo());
    AnswerYes();
    const int Before = Main->Session().Data->MainFilter()->Count();
    Main->Menus->ANewAccount->trigger();
    ASSERT_TRUE(NewAccountForm);
    TNewAccountForm* F = NewAccountForm;
    F->NameEdit->SetText(QStringLiteral("Walter"));
    F->SurnameEdit->SetText(QStringLiteral("Quick"));
    F->CountryEdit->SetText(QStringLiteral("Malta"));
    F->EmailEdit->SetText(QStringLiteral("walter@example.com"));
    F->PasswordEdit->SetText(QStringLiteral("Double12Click"));
    ASSERT_TRUE(F->MainBtn->isEnabled());
    SaveShot(F, QStringLiteral("account-new"));
    // A fast double click and an edit while the answer is on its way.
    QTest::mouseClick(F->MainBtn, Qt::LeftButton);
    // Changing a field between the clicks makes the second one carry different data. The form must
    // still hold it back while the first request is unanswered, even though its content is no
    // longer what was sent.
    F->NameEdit->SetText(QStringLiteral("Walt"));
    QTest::mouseClick(F->MainBtn, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return Main->Session().Data->MainFilter()->Count() == Before + 1; }));
    // The form may be hidden or destroyed once it is answered, so the wait accepts both and reads
    // the global pointer afresh. F must not be used again until it is reassigned below.
    PumpUntil([&] { return !NewAccountForm || !NewAccountForm->isVisible(); });
    // Creation is checked on both sides: one request in the log and one stored account. The count
    // goes by surname because the first name was changed between the two clicks.
    EXPECT_EQ(RequestsOf(1078), 1);
    const int Created = Peer->WithData([](TDemoDataSet& D) {
        return int(std::count_if(D.Accounts.begin(), D.Accounts.end(),
                                 [](const TDemoAccount& A) { return A.Surname == QLatin1String("Quick"); }));
    });
    EXPECT_EQ(Created, 1);

    const int ID = FirstAccountID();
    ASSERT_TRUE(Main->Session().Data->MainFilter()->GetTraderByID(ID));
    ASSERT_EQ(Main->Session().Data->MainFilter()->GetTraderByID(ID)->Leverage, 300);
    // The menu action takes its account from the page context, so the current trader has to be set
    // before the trigger.
    Main->PageContext().SetCurrentTraderID(ID);
    Main->Menus->AEditClient->trigger();
    ASSERT_TRUE(NewAccountForm && NewAccountForm->isVisible());
    F = NewAccountForm;
    EXPECT_EQ(F->LiverangeCbb->currentText(), "1:300");
    // An untouched editor has nothing to save. The city typed next is the only change, so a
    // different leverage afterwards could only come from the save itself.
    EXPECT_FALSE(F->MainBtn->isEnabled());
    F->CityEdit->SetText(QStringLiteral("Valletta"));
    SaveShot(F, QStringLiteral("account-edit"));
    QTest::mouseClick(F->MainBtn, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return PeerAccount(ID).City == QLatin1String("Valletta"); }));
    EXPECT_EQ(PeerAccount(ID).Leverage, 300);
}

TEST_F(AccountMoneyDemoTest, MoneyGoesInAndOutIsChangedAndDeleted) {
    ASSERT_TRUE(LoginToDemo());
    AnswerYes();
    const int ID = FirstAccountID();
    ASSERT_TRUE(Main->Session().Data->MainFilter()->GetTraderByID(ID));
    Main->PageContext().SetCurrentTraderID(ID);
    Main->Menus->AInoutDeposit->trigger();
    ASSERT_TRUE(DepositOperationsForm && DepositOperationsForm->isVisible());
    TDepositOperationsForm* F = DepositOperationsForm;
    // The account may already have operations, so the counts are relative: Stored + 1 after the
    // money in, Stored + 2 after the money out, and Stored + 1 again after the deletion.
    const int Stored = int(PeerAccount(ID).Deposits.size());
    const double Input = Main->Session().Data->MainFilter()->GetTraderByID(ID)->CurrentSums.SumInput;
    F->SumEdt->SetText(QStringLiteral("500"));
    F->StatusCmb->setCurrentIndex(1);
    F->CommentMem->setPlainText(QStringLiteral("wire in"));
    QTest::mouseClick(F->AddBtn, Qt::LeftButton);
    // The peer can hold the operation before the form has handled the answer. Waiting for the lock
    // to go as well makes sure the form accepts the next operation.
    ASSERT_TRUE(PumpUntil([&] { return int(PeerAccount(ID).Deposits.size()) == Stored + 1 && !F->IsLocked(); }));
    // The new operation is read from the back of the list, which relies on the peer appending
    // operations in the order they arrive.
    TDemoDeposit In = PeerAccount(ID).Deposits.back();
    EXPECT_DOUBLE_EQ(In.Amount, 500);
    EXPECT_EQ(In.Status, 1) << "transfer";
    // The difference is kept in seconds and scaled to date units: a difference of 7200 puts the
    // expected date two hours ahead of the local clock. The comparison below allows a minute
    // either way for the time the test takes.
    const double ServerNow =
        DateTimeUnit::NowDateTime() + Main->Session().DifferenceServerAndLocalTime * DateTimeUnit::cOneSecond;
    EXPECT_NEAR(In.Date, ServerNow, 60 * DateTimeUnit::cOneSecond) << "dated by the server's clock";
    // The accounts grid's sums follow.
    EXPECT_TRUE(PumpUntil([&] {
        // The trader is looked up on each pass, so no pointer is kept across an update of the
        // list. The small slack absorbs rounding in the floating-point sum.
        return Main->Session().Data->MainFilter()->GetTraderByID(ID)->CurrentSums.SumInput >=
               Input + 500 - 1e-6;
    }));

    F->SumEdt->SetText(QStringLiteral("100"));
    F->StatusCmb->setCurrentIndex(0);
    F->CommentMem->setPlainText(QStringLiteral("wire out"));
    // The amount is typed without a sign; the button decides the direction, so 100 has to be
    // stored as -100.
    QTest::mouseClick(F->OutputBtn, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return int(PeerAccount(ID).Deposits.size()) == Stored + 2 && !F->IsLocked(); }));
    const TDemoDeposit Out = PeerAccount(ID).Deposits.back();
    EXPECT_DOUBLE_EQ(Out.Amount, -100);
    EXPECT_EQ(Out.Status, 0);
    // Row 0 is the header, so Stored + 2 operations need Stored + 3 rows: with 4 earlier
    // operations the grid must reach 7.
    ASSERT_TRUE(PumpUntil([&] { return F->DepositGrd->RowCount() >= Stored + 3; }));
    SaveShot(F, QStringLiteral("deposit-operations"));

    // Change the withdrawal: its type stays.
    int Row = 1;
    // The operation is found by the ID in the first column, not by its position, so the test does
    // not depend on the grid's sort order. If it is missing, Row ends at RowCount and the
    // assertion below stops the test before a wrong row is selected.
    while (Row < F->DepositGrd->RowCount() && F->DepositGrd->Cells(0, Row) != QString::number(Out.ID))
        ++Row;
    ASSERT_LT(Row, F->DepositGrd->RowCount());
    F->DepositGrd->SetRow(Row);
    ASSERT_EQ(F->SelectedOperationID(), Out.ID);
    ASSERT_TRUE(Main->Controls->ActionByName(QStringLiteral("ChangeDepositAct"))->isEnabled());
    Main->Controls->ActionByName(QStringLiteral("ChangeDepositAct"))->trigger();
    ASSERT_TRUE(ModifyDepositForm && ModifyDepositForm->isVisible());
    // This editor takes the signed amount, unlike the deposit window: a withdrawal raised to 120
    // is typed as -120.
    ModifyDepositForm->SumEdt->SetText(QStringLiteral("-120"));
    ASSERT_TRUE(ModifyDepositForm->ModifyBtn->isEnabled());
    SaveShot(ModifyDepositForm, QStringLiteral("deposit-editor"));
    QTest::mouseClick(ModifyDepositForm->ModifyBtn, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] {
        for (const TDemoDeposit& D : PeerAccount(ID).Deposits)
            if (D.ID == Out.ID)
                return D.Amount == -120;
        return false;
    }));
    // Only the amount was edited, so the type and the comment must come back as they were first
    // sent.
    for (const TDemoDeposit& D : PeerAccount(ID).Deposits)
        if (D.ID == Out.ID) {
            EXPECT_EQ(D.Status, 0);
            EXPECT_EQ(D.Comment, "wire out");
        }
    PumpUntil([&] { return !ModifyDepositForm || !ModifyDepositForm->isVisible(); });

    // Delete it.
    ASSERT_TRUE(PumpUntil([&] { return F->DepositGrd->RowCount() >= Stored + 3; }));
    // The search starts over because the grid may have been filled again after the change, and the
    // old row number could then point at another operation.
    Row = 1;
    while (Row < F->DepositGrd->RowCount() && F->DepositGrd->Cells(0, Row) != QString::number(Out.ID))
        ++Row;
    ASSERT_LT(Row, F->DepositGrd->RowCount());
    F->DepositGrd->SetRow(Row);
    Main->Controls->ActionByName(QStringLiteral("DeleteDepositAct"))->trigger();
    EXPECT_TRUE(PumpUntil([&] { return int(PeerAccount(ID).Deposits.size()) == Stored + 1; }));
    F->close();
}

namespace {

// The values of the last logged request of one code.
QStringList LastLogged(const QStringList& Log, int Code) {
    // The space and bracket belong to the prefix, so a shorter code cannot match a longer one. For
    // 1063 the prefix is 6 characters; in "1063 [7, 1, 25.5]" the closing bracket is at index 16,
    // so 10 characters are cut out and split into three values. A comma with a space inside a text
    // value would shift the positions after it.
    const QString Head = QString::number(Code) + QStringLiteral(" [");
    // The search runs from the newest line backwards, and the index is signed so that the loop can
    // end below zero. With no match the list is empty, and value() on it gives an empty string
    // that reads as 0.
    for (qsizetype I = Log.size() - 1; I >= 0; --I)
        if (Log[I].startsWith(Head))
            return Log[I].mid(Head.size(), Log[I].indexOf(QLatin1Char(']')) - Head.size()).split(QStringLiteral(", "));
    return {};
}

// Every money field is typed these texts in these locales.
const char* const cTypedLocales[] = {"en_US", "de_DE", "fr_FR", "C"};
// The texts mix point and comma as decimal and grouping signs. Taking the comma in 25,50 for a
// grouping sign would give 2550, the hundredfold error the tests watch for. Four locales and six
// texts make 24 passes.
const char* const cTypedAmounts[] = {"25.50", "25,50", "1,000.25", "1.000,25", "0.01", "2500,50"};

} // namespace

// A deposit typed key by key in the console's locales: the sum reaches the server to the cent, or the
// field says why it takes it not and nothing is sent; nothing is ever sent a hundred times too large.
TEST_F(AccountMoneyDemoTest, ADepositTypedInAnyLocaleIsSentToTheCentOrRefusedWithItsReason) {
    ASSERT_TRUE(LoginToDemo());
    AnswerYes();
    const int ID = FirstAccountID();
    Main->PageContext().SetCurrentTraderID(ID);
    // A default-constructed QLocale copies the default in force now, so it must be taken before
    // the loop changes it. It is put back at the end because the default is shared by the whole
    // process.
    const QLocale Was;
    for (const char* Name : cTypedLocales) {
        // The locale is switched before the window is opened, and the window is closed at the end
        // of each round, so each locale starts with a newly opened one.
        QLocale::setDefault(QLocale(QLatin1String(Name)));
        Main->Menus->AInoutDeposit->trigger();
        ASSERT_TRUE(DepositOperationsForm && DepositOperationsForm->isVisible());
        TDepositOperationsForm* F = DepositOperationsForm;
        F->StatusCmb->setCurrentIndex(1);
        F->CommentMem->setPlainText(QStringLiteral("typed"));
        for (const char* Text : cTypedAmounts) {
            SCOPED_TRACE(std::string(Text) + " in " + Name);
            // The expectation comes from the same reader under the same default locale, so no
            // table of valid texts is needed: the form has to agree with ReadTyped on the value
            // and on the reason.
            const MoneyFormat::TTypedAmount Expected = MoneyFormat::ReadTyped(QLatin1String(Text), 2);
            const int Sent = RequestsOf(1063);
            F->SumEdt->SetText(QString());
            F->SumEdt->EditText()->setFocus();
            // Key events pass through the field's own input handling one character at a time,
            // which SetText would skip. The field is emptied first so that nothing of the previous
            // text is left.
            QTest::keyClicks(F->SumEdt->EditText(), QLatin1String(Text));
            EXPECT_EQ(F->SumEdt->Text(), QLatin1String(Text)) << "every key kept";
            if (!Expected.Ok) {
                EXPECT_FALSE(F->AddBtn->isEnabled());
                EXPECT_EQ(F->SumEdt->Hint(), Expected.Reason);
                EXPECT_TRUE(F->SumEdt->IsHasError());
                // The disabled button is clicked all the same, and events are pumped before
                // counting, so that a request sent by mistake would have a chance to reach the
                // log.
                QTest::mouseClick(F->AddBtn, Qt::LeftButton);
                Pump();
                EXPECT_EQ(RequestsOf(1063), Sent);
                continue;
            }
            ASSERT_TRUE(F->AddBtn->isEnabled());
            EXPECT_TRUE(F->SumEdt->Hint().isEmpty());
            QTest::mouseClick(F->AddBtn, Qt::LeftButton);
            ASSERT_TRUE(PumpUntil([&] { return RequestsOf(1063) == Sent + 1 && !F->IsLocked(); }));
            EXPECT_DOUBLE_EQ(LastLogged(PeerLog(), 1063).value(2).toDouble(), Expected.Value);
        }
        F->close();
        Pump();
    }
    QLocale::setDefault(Was);
    // Each locale read at least one of the texts to the cent.
    EXPECT_GE(RequestsOf(1063), 4);
}

// The symbol editor's swaps and commission, typed key by key in the same locales: a change goes out
// with the amounts to the cent, or each field says why it cannot read its amount and nothing is sent.
TEST_F(AccountMoneyDemoTest, ASymbolsSwapsAndCommissionTypedInAnyLocaleAreSentToTheCentOrRefused) {
    ASSERT_TRUE(LoginToDemo());
    const QString Name = Peer->WithData([](TDemoDataSet& D) { return D.Symbols.front().Name; });
    // Where the amounts stand among the values of a symbol change.
    constexpr int cSwapLongAt = 6, cSwapShortAt = 7, cCommissionAt = 18;
    const QLocale Was;
    // The number goes into the description and grows with each pass, so no two passes type the
    // same one.
    int Edits = 0;
    for (const char* Locale : cTypedLocales) {
        QLocale::setDefault(QLocale(QLatin1String(Locale)));
        for (const char* Text : cTypedAmounts) {
            SCOPED_TRACE(std::string(Text) + " in " + Locale);
            const MoneyFormat::TTypedAmount Expected = MoneyFormat::ReadTyped(QLatin1String(Text), 2);
            const int Sent = RequestsOf(1070);
            bool Shown = false;
            EXPECT_TRUE(OnModal(
                "TAddSymbol", [&] { ShowAddSymbol(Main.get(), Main->Session(), Name); },
                [&](QWidget* W) {
                    // A failed ASSERT in this lambda leaves only the lambda, not the test. The
                    // flag, set first and checked after OnModal, shows whether the dialog came up
                    // at all.
                    Shown = true;
                    auto* F = static_cast<TAddSymbol*>(W);
                    ASSERT_TRUE(PumpUntil([&] { return !F->IsWaitingForServers(); }));
                    // Another description each time, so that a change is there to send.
                    F->SymbolDescriptionEdit->setText(QStringLiteral("Typed %1").arg(++Edits));
                    F->ListGroupSymbol->setCurrentRow(2);
                    // All three fields get the same text, so one expected value serves for each of
                    // them in the request. The reason goes to the tool tip and the error mark to a
                    // property, and both must agree with ReadTyped for accepted texts too.
                    for (QLineEdit* E : {F->SwapShortEdit, F->SwapLongEdit, F->CommissionEdit}) {
                        E->clear();
                        E->setFocus();
                        QTest::keyClicks(E, QLatin1String(Text));
                        EXPECT_EQ(E->text().toStdString(), Text) << "every key kept";
                        EXPECT_EQ(E->toolTip().toStdString(), Expected.Reason.toStdString());
                        EXPECT_EQ(E->property("FieldError").toBool(), !Expected.Ok);
                    }
                    // The dialog may be destroyed when it closes. The guarded pointer then turns
                    // null, so the checks after the click do not touch a dead widget.
                    QPointer<QWidget> Guard = W;
                    QTest::mouseClick(F->CreateSymbolBtn, Qt::LeftButton);
                    if (Expected.Ok) {
                        EXPECT_TRUE(PumpUntil([&] { return !Guard || !Guard->isVisible(); }))
                            << "closed by its answer";
                        return;
                    }
                    Pump(200);
                    EXPECT_TRUE(Guard && Guard->isVisible());
                },
                QString()));
            ASSERT_TRUE(Shown);
            if (!Expected.Ok) {
                EXPECT_EQ(RequestsOf(1070), Sent) << "nothing sent";
                continue;
            }
            ASSERT_TRUE(PumpUntil([&] { return RequestsOf(1070) == Sent + 1; }));
            const QStringList Values = LastLogged(PeerLog(), 1070);
            // The positions count from zero, so these are the seventh, eighth and nineteenth
            // values of the request.
            for (const int At : {cSwapLongAt, cSwapShortAt, cCommissionAt})
                EXPECT_DOUBLE_EQ(Values.value(At).toDouble(), Expected.Value) << At;
        }
    }
    QLocale::setDefault(Was);
    // Each locale read at least one of the texts to the cent.
    EXPECT_GE(RequestsOf(1070), 4);
}

// The closed-trade editor's commission and profit, typed key by key in the same locales: the change
// goes out with both to the cent, or the editor says why and sends nothing.
TEST_F(AccountMoneyDemoTest, AClosedTradesCommissionAndProfitTypedInAnyLocaleAreSentToTheCentOrRefused) {
    ASSERT_TRUE(LoginToDemo());
    // The first deal with a volume and both prices above zero is taken. An OperationID of 0 marks
    // that none has been found yet, so later matches are skipped without leaving the loops.
    // Commission and profit are not copied, since the test types them.
    const TDealParams Deal = Peer->WithData([](TDemoDataSet& D) {
        TDealParams P;
        for (const TDemoAccount& A : D.Accounts)
            for (const TDemoDeal& E : A.Deals)
                if (P.OperationID == 0 && E.Volume > 0 && E.OpenPrice > 0 && E.ClosePrice > 0) {
                    P.OperationID = E.ID;
                    P.TraderID = E.AccountID;
                    P.SymbolName = E.Symbol;
                    P.OperationType = E.OperationType;
                    P.Volume = E.Volume;
                    P.Margin = E.Margin;
                    P.OpenDateTime = E.OpenDate;
                    P.CloseDateTime = E.CloseDate;
                    P.OpenPrice = E.OpenPrice;
                    P.ClosePrice = E.ClosePrice;
                    P.QuoteClosePrice = E.QuoteClosePrice;
                    P.DepositClosePrice = E.DepositClosePrice;
                    P.TypeOfClosure = E.TypeOfClosure;
                    P.Swap = E.Swap;
                }
        return P;
    });
    ASSERT_GT(Deal.OperationID, 0);
    // Where the amounts stand among the values of a closed-trade change.
    constexpr int cProfitAt = 12, cCommissionAt = 13;
    const QLocale Was;
    for (const char* Locale : cTypedLocales) {
        QLocale::setDefault(QLocale(QLatin1String(Locale)));
        for (const char* Text : cTypedAmounts) {
            SCOPED_TRACE(std::string(Text) + " in " + Locale);
            const MoneyFormat::TTypedAmount Expected = MoneyFormat::ReadTyped(QLatin1String(Text), 2);
            const int Sent = RequestsOf(1045);
            // The form is held by a guarded pointer because an accepted change must destroy it:
            // the wait below asks for the pointer to be null, not just for a hidden window.
            QPointer<TChangeOperationForm> F = ShowChangeOperationForm(Main.get(), Main->Session(), Deal);
            ASSERT_TRUE(F);
            for (TKELMSpinEdit* E : {F->CommissionEdt, F->ProfitFSE}) {
                E->SetText(QString());
                E->EditText()->setFocus();
                QTest::keyClicks(E->EditText(), QLatin1String(Text));
                EXPECT_EQ(E->Text(), QLatin1String(Text)) << "every key kept";
                EXPECT_EQ(E->TypedAmountRefusal(), Expected.Reason);
            }
            F->ChangeBtn->click();
            if (!Expected.Ok) {
                Pump(200);
                EXPECT_EQ(RequestsOf(1045), Sent) << "nothing sent";
                ASSERT_TRUE(F && F->isVisible());
                // A refused form stays open, so the test closes it and pumps events before the
                // next pass opens another.
                F->close();
                Pump();
                continue;
            }
            ASSERT_TRUE(PumpUntil([&] { return RequestsOf(1045) == Sent + 1 && !F; })) << "closed by its answer";
            const QStringList Values = LastLogged(PeerLog(), 1045);
            EXPECT_DOUBLE_EQ(Values.value(cProfitAt).toDouble(), Expected.Value);
            EXPECT_DOUBLE_EQ(Values.value(cCommissionAt).toDouble(), Expected.Value);
        }
    }
    QLocale::setDefault(Was);
    EXPECT_GE(RequestsOf(1045), 4);
}

TEST_F(AccountMoneyDemoTest, TheCoverageDialogKeepsTheAccountsOtherSettings) {
    BeforePeerStart = [](TDemoPeer& P) {
        P.WithData([](TDemoDataSet& D) {
            // These settings are given values other than false or zero, so a coverage change that
            // sent blanks for them would be noticed. The group keeps its own value, which is read
            // after the login.
            TDemoAccount& A = D.Accounts.front();
            A.SpendBonuses = true;
            A.ShowBonuses = true;
            A.TradeWithRobots = 2;
            A.AllowAuthorizationMobileApp = 1;
            A.HedgeStrategyID = 1;
        });
    };
    ASSERT_TRUE(LoginToDemo());
    AnswerYes();
    const int ID = FirstAccountID();
    const int Group = PeerAccount(ID).GroupID;
    ASSERT_TRUE(OpenTab(5));
    Main->PageContext().SetCurrentTraderID(ID);
    Main->Controls->ActionByName(QStringLiteral("AChangeStrategy"))->trigger();
    ASSERT_TRUE(EditClientHedgeForm && EditClientHedgeForm->isVisible());
    // Strategy 1 stands at index 0 of the list, so choosing index 1 below has to store strategy 2.
    EXPECT_EQ(EditClientHedgeForm->StrategyCmb->currentIndex(), 0);
    EditClientHedgeForm->DelayEdt->setText(QStringLiteral("250"));
    EditClientHedgeForm->StrategyCmb->setCurrentIndex(1);
    SaveShot(EditClientHedgeForm, QStringLiteral("coverage-account"));
    QTest::mouseClick(EditClientHedgeForm->ChangeBtn, Qt::LeftButton);
    // The new delay shows that the change has arrived. The other settings are then compared in a
    // single snapshot taken after it.
    ASSERT_TRUE(PumpUntil([&] { return PeerAccount(ID).Delay == 250; }));
    const TDemoAccount A = PeerAccount(ID);
    EXPECT_EQ(A.HedgeStrategyID, 2);
    EXPECT_TRUE(A.SpendBonuses);
    EXPECT_TRUE(A.ShowBonuses);
    EXPECT_EQ(A.TradeWithRobots, 2);
    EXPECT_EQ(A.AllowAuthorizationMobileApp, 1);
    EXPECT_EQ(A.GroupID, Group);
}

TEST_F(AccountMoneyDemoTest, WithoutTheContactsRightTheStoredAddressStaysAsItWas) {
    // The manager may do everything but see the accounts' contacts: the server masks them.
    BeforePeerStart = [](TDemoPeer& P) {
        P.WithData(
            [](TDemoDataSet& D) { D.FindManager(TDemoDataSet::cSuperManager)->Rights[drRight220] = false; });
    };
    ASSERT_TRUE(LoginToDemo());
    AnswerYes();
    const int ID = FirstAccountID();
    const QString Stored = PeerAccount(ID).Email;
    // The stored address must be a real one, or finding it unchanged later would prove little.
    ASSERT_TRUE(Stored.contains(QLatin1Char('@')));
    ASSERT_TRUE(Main->Session().Data->MainFilter()->GetTraderByID(ID));
    // The console itself holds only the mask, so an editor that sent its copy back as the new
    // address would overwrite the stored one.
    EXPECT_EQ(Main->Session().Data->MainFilter()->GetTraderByID(ID)->Email, TDemoDataSet::cMaskedEmail);

    // The account editor.
    Main->PageContext().SetCurrentTraderID(ID);
    Main->Menus->AEditClient->trigger();
    ASSERT_TRUE(NewAccountForm && NewAccountForm->isVisible());
    TNewAccountForm* F = NewAccountForm;
    EXPECT_FALSE(F->EmailEdit->isEnabled());
    F->CityEdit->SetText(QStringLiteral("Sliema"));
    SaveShot(F, QStringLiteral("account-edit-masked-email"));
    QTest::mouseClick(F->MainBtn, Qt::LeftButton);
    // The city is the sign that the save was applied; only then does an unchanged e-mail mean
    // anything.
    ASSERT_TRUE(PumpUntil([&] { return PeerAccount(ID).City == QLatin1String("Sliema"); }));
    EXPECT_EQ(PeerAccount(ID).Email, Stored);
    PumpUntil([&] { return !NewAccountForm || !NewAccountForm->isVisible(); });

    // The account coverage window.
    ASSERT_TRUE(OpenTab(5));
    Main->PageContext().SetCurrentTraderID(ID);
    Main->Controls->ActionByName(QStringLiteral("AChangeStrategy"))->trigger();
    ASSERT_TRUE(EditClientHedgeForm && EditClientHedgeForm->isVisible());
    // The coverage window saves the same account by another route, so the address is checked
    // again, with the delay as the sign of arrival.
    EditClientHedgeForm->DelayEdt->setText(QStringLiteral("333"));
    QTest::mouseClick(EditClientHedgeForm->ChangeBtn, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return PeerAccount(ID).Delay == 333; }));
    EXPECT_EQ(PeerAccount(ID).Email, Stored);
}

TEST_F(AccountMoneyDemoTest, AllowingTradeAfterADepositKeepsTheGroup) {
    BeforePeerStart = [](TDemoPeer& P) {
        // Trade is forbidden at the start, so the permission seen later can only come from the
        // answer given after the deposit.
        P.WithData([](TDemoDataSet& D) { D.Accounts.front().TradePermission = false; });
    };
    ASSERT_TRUE(LoginToDemo());
    AnswerYes(); // the question after the deposit is answered Yes
    const int ID = FirstAccountID();
    const int Group = PeerAccount(ID).GroupID;
    ASSERT_TRUE(Main->Session().Data->MainFilter()->GetTraderByID(ID));
    Main->PageContext().SetCurrentTraderID(ID);
    Main->Menus->AInoutDeposit->trigger();
    ASSERT_TRUE(DepositOperationsForm && DepositOperationsForm->isVisible());
    TDepositOperationsForm* F = DepositOperationsForm;
    F->SumEdt->SetText(QStringLiteral("50"));
    F->CommentMem->setPlainText(QStringLiteral("first money"));
    QTest::mouseClick(F->AddBtn, Qt::LeftButton);
    // The peer writes its log line after it applies the request.
    auto Sent1062 = [&] { return PeerLog().filter(QRegularExpression(QStringLiteral("^1062 \\["))); };
    ASSERT_TRUE(PumpUntil([&] { return PeerAccount(ID).TradePermission && !Sent1062().isEmpty(); }));
    EXPECT_EQ(PeerAccount(ID).GroupID, Group);
    const QStringList Sent = Sent1062();
    ASSERT_EQ(Sent.size(), 1);
    // The group is the fourth value from the end (then bonuses shown, robots, mobile login).
    const QString Values = Sent[0].section(QLatin1Char('['), 1).section(QStringLiteral("] ->"), 0, 0);
    const QStringList V = Values.split(QStringLiteral(", "));
    // The minimum length keeps the index below in range: with 25 values the group is at index 21.
    // It is sent as 0 while the stored group stays the same, so 0 here leaves the group alone.
    ASSERT_GE(V.size(), 25);
    EXPECT_EQ(V[V.size() - 4], QStringLiteral("0")) << Sent[0].toStdString();
    F->close();
}

TEST_F(AccountMoneyDemoTest, ASpentBonusOperationIsNotSentForAChange) {
    BeforePeerStart = [](TDemoPeer& P) {
        P.WithData([](TDemoDataSet& D) {
            // No ID is set here, so the test later finds the operation by its type, 3, in the
            // peer's copy.
            TDemoDeposit Spent;
            Spent.Date = D.Accounts.front().RegistrationDate + 1;
            Spent.Amount = -5;
            Spent.Comment = QStringLiteral("spent");
            Spent.Manager = QStringLiteral("Super Manager");
            Spent.Status = 3; // spent bonuses
            D.AddDeposit(D.Accounts.front(), Spent);
        });
    };
    ASSERT_TRUE(LoginToDemo());
    AnswerYes();
    const int ID = FirstAccountID();
    int SpentID = -1;
    for (const TDemoDeposit& D : PeerAccount(ID).Deposits)
        if (D.Status == 3)
            SpentID = D.ID;
    ASSERT_GE(SpentID, 0);
    Main->PageContext().SetCurrentTraderID(ID);
    Main->Menus->AInoutDeposit->trigger();
    ASSERT_TRUE(DepositOperationsForm && DepositOperationsForm->isVisible());
    TDepositOperationsForm* F = DepositOperationsForm;
    // Row is declared outside the lambda and captured by reference, so the row found by the
    // successful pass is still there for SetRow.
    int Row = 0;
    ASSERT_TRUE(PumpUntil([&] {
        for (Row = 1; Row < F->DepositGrd->RowCount(); ++Row)
            if (F->DepositGrd->Cells(0, Row) == QString::number(SpentID))
                return true;
        return false;
    }));
    F->DepositGrd->SetRow(Row);
    Main->Controls->ActionByName(QStringLiteral("ChangeDepositAct"))->trigger();
    ASSERT_TRUE(ModifyDepositForm && ModifyDepositForm->isVisible());
    // A changed amount enables the button, so the refusal has to come from handling the click and
    // not from a disabled button.
    ModifyDepositForm->SumEdt->SetText(QStringLiteral("-6"));
    ASSERT_TRUE(ModifyDepositForm->ModifyBtn->isEnabled());
    SaveShot(ModifyDepositForm, QStringLiteral("deposit-editor-spent-bonuses"));
    QTest::mouseClick(ModifyDepositForm->ModifyBtn, Qt::LeftButton);
    // The form is checked as soon as the click returns. A notice shown in the meantime is clicked
    // away by the poller from AnswerYes, so it cannot hold up the test.
    EXPECT_TRUE(ModifyDepositForm && ModifyDepositForm->isVisible()) << "refused, still open";
    EXPECT_TRUE(ModifyDepositForm->ModifyBtn->isEnabled()) << "not waiting for anything";
    EXPECT_EQ(RequestsOf(1044), 0);
    // The peer's copy must still have the seeded -5, not the -6 typed into the editor.
    for (const TDemoDeposit& D : PeerAccount(ID).Deposits) {
        if (D.ID == SpentID) {
            EXPECT_DOUBLE_EQ(D.Amount, -5);
        }
    }
    ModifyDepositForm->close();
    F->close();
}

} // namespace
