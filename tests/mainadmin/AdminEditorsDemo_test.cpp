// The group, manager and option settings editors opened from the main window logged in at the demo
// peer: what each creates and changes arrives at the peer, and what the window does not show stays
// as it was there (a group's option sums and a lot step its list does not offer, a manager's
// password and e-mail right).

#include "mainaccounts/MainAccounts_fixture.h"

#include "admin/NewBroker.h"
#include "admin/NewGroup.h"
#include "admin/OptionSettingsOperations.h"
#include "components/KELMMemoEdit/KELMMemoEdit.h"
#include "main/parts/MainControls.h"
#include "main/pages/AdminReferencePages.h"

#include "ClientLayer/all_codes_Unit.h"
#include "model/Structure.h"
#include "model/nlOptionSettingsList.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

class MainAdminEditorsTest : public MainAccountsTest {
protected:
    bool OnModal(const char* Class, const std::function<void()>& Open, const std::function<void(QWidget*)>& Check,
                 const QString& Picture) {
        return MainAccountsTest::OnModal(Class, Open, Check, QStringLiteral("admin-") + Picture);
    }
    // Clicks Button and waits until the window it belongs to has closed.
    bool SaveAndWaitForClose(QWidget* Window, QPushButton* Button) {
        QPointer<QWidget> Guard = Window;
        QTest::mouseClick(Button, Qt::LeftButton);
        return PumpUntil([&] { return Guard.isNull() || !Guard->isVisible(); }, std::chrono::seconds(30));
    }
    static void ClickPicture(QTreeWidget* Tree, int Row) {
        const QRect R = Tree->visualItemRect(Tree->topLevelItem(Row));
        QTest::mouseClick(Tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(R.left() + 8, R.center().y()));
    }
    void Trigger(const char* Action) {
        QAction* A = Main->Controls->ActionByName(QLatin1String(Action));
        ASSERT_TRUE(A) << Action;
        A->trigger();
    }
};

TEST_F(MainAdminEditorsTest, AGroupIsCreatedAndChangedWithItsOptionSumsKept) {
    ASSERT_TRUE(LoginToDemo());
    auto* NewGroupBtn = Main->findChild<QPushButton*>(QStringLiteral("NewGroupBtn"));
    ASSERT_TRUE(NewGroupBtn);
    bool Created = false;
    EXPECT_TRUE(OnModal(
        "TNewGroupForm", [&] { NewGroupBtn->click(); },
        [&](QWidget* W) {
            auto* Form = static_cast<TNewGroupForm*>(W);
            Form->GroupNameEdt->setText(QStringLiteral("E2E group"));
            Form->GroupDescriptionEdt->SetText(QStringLiteral("made by the walk"));
            Created = SaveAndWaitForClose(Form, Form->CreateGroupBtn);
        },
        QStringLiteral("new-group")));
    ASSERT_TRUE(Created) << Trace.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(
        PumpUntil([&] { return Main->Session().Data->Groups()->GetByName(QStringLiteral("E2E group")); }));

    // A group the peer holds with option sums of its own.
    const int GroupID = Peer->WithData([](TDemoDataSet& D) { return D.Groups.front().ID; });
    const auto Sums = [&] {
        return Peer->WithData([&](TDemoDataSet& D) {
            const TDemoGroup* G = D.FindGroup(GroupID);
            return QList<int>{G->MinOptionSum, G->MaxOptionSum, G->OptionLevel1, G->OptionLevel2, G->OptionLevel3,
                              int(G->OptionEqualityPrices)};
        });
    };
    const QList<int> Before = Sums();
    ASSERT_TRUE(PumpUntil([&] { return Main->Session().Data->Groups()->GetByID(GroupID); }));
    Main->AdminReferencePages->FCurrentGroupID = GroupID;
    bool Changed = false;
    EXPECT_TRUE(OnModal(
        "TNewGroupForm", [&] { Trigger("AEditGroup"); },
        [&](QWidget* W) {
            auto* Form = static_cast<TNewGroupForm*>(W);
            EXPECT_EQ(Form->GroupID(), GroupID);
            Form->GroupDescriptionEdt->SetText(QStringLiteral("changed by the walk"));
            Changed = SaveAndWaitForClose(Form, Form->CreateGroupBtn);
        },
        QStringLiteral("change-group")));
    ASSERT_TRUE(Changed);
    EXPECT_TRUE(PumpUntil([&] {
        return Peer->WithData([&](TDemoDataSet& D) { return D.FindGroup(GroupID)->Description; }) ==
               QLatin1String("changed by the walk");
    }));
    EXPECT_EQ(Sums(), Before);
}

TEST_F(MainAdminEditorsTest, AGroupsLotStepTheListDoesNotOfferStaysAsItWas) {
    BeforePeerStart = [](TDemoPeer& P) {
        P.WithData([](TDemoDataSet& D) { D.Groups.front().PositionStep = int(ps0_001); });
    };
    ASSERT_TRUE(LoginToDemo());
    const int GroupID = Peer->WithData([](TDemoDataSet& D) { return D.Groups.front().ID; });
    ASSERT_TRUE(PumpUntil([&] { return Main->Session().Data->Groups()->GetByID(GroupID); }));
    Main->AdminReferencePages->FCurrentGroupID = GroupID;
    bool Changed = false;
    EXPECT_TRUE(OnModal(
        "TNewGroupForm", [&] { Trigger("AEditGroup"); },
        [&](QWidget* W) {
            auto* Form = static_cast<TNewGroupForm*>(W);
            EXPECT_EQ(Form->ListMinValues->currentText(), QLocale().toString(0.001, 'g', 6));
            EXPECT_FALSE(Form->CreateGroupBtn->isEnabled()) << "nothing changed yet";
            Form->GroupDescriptionEdt->SetText(QStringLiteral("only the description"));
            Changed = SaveAndWaitForClose(Form, Form->CreateGroupBtn);
        },
        QStringLiteral("change-group-unlisted-step")));
    ASSERT_TRUE(Changed);
    ASSERT_TRUE(PumpUntil([&] {
        return Peer->WithData([&](TDemoDataSet& D) { return D.FindGroup(GroupID)->Description; }) ==
               QLatin1String("only the description");
    }));
    EXPECT_EQ(Peer->WithData([&](TDemoDataSet& D) { return D.FindGroup(GroupID)->PositionStep; }),
              int(ps0_001));
}

TEST_F(MainAdminEditorsTest, AManagerIsCreatedAndChangedWithGroupsKeepingPasswordAndMailRight) {
    ASSERT_TRUE(LoginToDemo());
    auto* NewBrokerBtn = Main->findChild<QPushButton*>(QStringLiteral("NewBrokerBtn"));
    ASSERT_TRUE(NewBrokerBtn);
    bool Created = false;
    EXPECT_TRUE(OnModal(
        "TNewBrokerForm", [&] { NewBrokerBtn->click(); },
        [&](QWidget* W) {
            auto* Form = static_cast<TNewBrokerForm*>(W);
            Form->NameEdt->setText(QStringLiteral("E2E manager"));
            Form->PasswordEdit->setText(QStringLiteral("Abcdef#123"));
            ClickPicture(Form->BrokerRightsTrv, 0);
            ClickPicture(Form->BrokerRightsTrv, 4);
            ClickPicture(Form->BrokerGroupsTrv, 0);
            Created = SaveAndWaitForClose(Form, Form->SaveButton);
        },
        QStringLiteral("new-manager")));
    ASSERT_TRUE(Created) << Trace.join(QLatin1Char('\n')).toStdString();
    struct TSeen {
        int ID = 0;
        QString Password;
        bool Mail = true;
        QList<int> Groups;
    };
    auto AtPeer = [&] {
        return Peer->WithData([](TDemoDataSet& D) {
            TSeen Seen;
            for (const TDemoManager& M : D.Managers)
                if (M.Name == QLatin1String("E2E manager"))
                    Seen = {M.ID, M.Password, M.Has(drRight205), M.GroupIDs};
            return Seen;
        });
    };
    const TSeen New = AtPeer();
    ASSERT_GT(New.ID, 0);
    EXPECT_TRUE(New.Mail) << "a new login has the e-mail right";
    EXPECT_EQ(New.Groups.size(), 1);
    ASSERT_TRUE(PumpUntil([&] { return Main->Session().Data->Brokers()->GetByID(New.ID); }));

    Main->AdminReferencePages->CurrentBrokerID = New.ID;
    bool Changed = false;
    EXPECT_TRUE(OnModal(
        "TNewBrokerForm", [&] { Trigger("AEditBroker"); },
        [&](QWidget* W) {
            auto* Form = static_cast<TNewBrokerForm*>(W);
            EXPECT_EQ(Form->BrokerID(), New.ID);
            ClickPicture(Form->BrokerGroupsTrv, 1);
            Changed = SaveAndWaitForClose(Form, Form->SaveButton);
        },
        QStringLiteral("edit-manager")));
    ASSERT_TRUE(Changed) << Trace.join(QLatin1Char('\n')).toStdString();
    const TSeen After = AtPeer();
    EXPECT_EQ(New.Password, QStringLiteral("Abcdef#123"));
    EXPECT_EQ(After.Password, QStringLiteral("Abcdef#123"))
        << PeerLog().filter(QStringLiteral("108")).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(After.Mail) << "a change keeps it";
    EXPECT_EQ(After.Groups.size(), 2);
    EXPECT_GE(RequestsOf(1089), 1);
}

TEST_F(MainAdminEditorsTest, OptionSettingsAreCreatedWithPeriodRowsAndChangedKeepingTheRows) {
    ASSERT_TRUE(LoginToDemo());
    auto* NewBtn = Main->findChild<QPushButton*>(QStringLiteral("NewOptionSettingsBtn"));
    ASSERT_TRUE(NewBtn);
    bool Created = false;
    EXPECT_TRUE(OnModal(
        "TOptionSettingsOperationsFrm", [&] { NewBtn->click(); },
        [&](QWidget* W) {
            auto* Form = static_cast<TOptionSettingsOperationsFrm*>(W);
            Form->NameEdt->setText(QStringLiteral("E2E option"));
            Form->WriteRow(-1, {0, 300, 80, 0, 0, 0});
            Form->WriteRow(-1, {0, 60, 75, 0, 30, 10});
            Created = SaveAndWaitForClose(Form, Form->OperationBtn);
        },
        QStringLiteral("new-option-settings")));
    ASSERT_TRUE(Created) << Trace.join(QLatin1Char('\n')).toStdString();
    auto Payouts = [&] {
        return Peer->WithData([](TDemoDataSet& D) {
            QList<int> Values;
            for (const TDemoOptionSetting& S : D.OptionSettings)
                if (S.Name == QLatin1String("E2E option"))
                    for (const TDemoOptionSetting::TRow& R : S.Rows)
                        Values << R.Payout;
            std::sort(Values.begin(), Values.end());
            return Values;
        });
    };
    ASSERT_EQ(Payouts(), (QList<int>{75, 80}));
    qint64 ID = -1;
    ASSERT_TRUE(PumpUntil([&] {
        const auto List = nlOptionSettingsList::OptionsSettingsList();
        ID = List ? List->ByName(QStringLiteral("E2E option"), otExpress).ID : -1;
        return ID >= 0;
    }));
    Main->AdminReferencePages->CurrentOptionSettingsID = ID;
    bool Changed = false;
    EXPECT_TRUE(OnModal(
        "TOptionSettingsOperationsFrm", [&] { Trigger("ModifyOptionSettingsAct"); },
        [&](QWidget* W) {
            auto* Form = static_cast<TOptionSettingsOperationsFrm*>(W);
            ASSERT_EQ(Form->Rows().size(), 2u);
            TOptionSettingsOperationsFrm::TRow Row = Form->Rows()[1];
            Row.PayoutPercentage = 85;
            Form->WriteRow(1, Row);
            Changed = SaveAndWaitForClose(Form, Form->OperationBtn);
        },
        QStringLiteral("change-option-settings")));
    ASSERT_TRUE(Changed);
    EXPECT_EQ(Payouts(), (QList<int>{75, 85})) << PeerLog().filter(QStringLiteral("100")).join(QLatin1Char('\n')).toStdString();
}

} // namespace
