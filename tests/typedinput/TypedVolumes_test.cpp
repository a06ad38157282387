// A volume typed key by key through the window system into every volume field, under the locale the
// program started with (the program runs once per locale): the field holds what was typed and the
// window reads that number, or it says why it cannot. A separator typed is never dropped, a digit
// never typed over, and a volume never grows a hundredfold on the way.

#include "WindowClicks.h"
#include "typedinput/TypedInput_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "connections/UserProfile.h"
#include "connections/login/CommonSettingsForm.h"
#include "main/MainForm.h"
#include "main/pages/PositionsPane.h"
#include "main/parts/MainControls.h"
#include "main/parts/MainMenus.h"
#include "trading/windows/ChangePendingOrder.h"
#include "trading/windows/ChangePosition.h"
#include "trading/windows/ClosePosition.h"
#include "trading/windows/NewOrder.h"
#include "trading/windows/NewPendingOrder.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include <optional>
#include <vector>

namespace {

class TypedVolumesTest;

template <class TWindow> TWindow* As(QWidget* W) {
    return static_cast<TWindow*>(W);
}

QString Number(double Value) {
    return QLocale().toString(Value, 'f', 2);
}

// A volume field of a window: how the window opens and shows 1 in it, the field's edit line, the
// number the window reads from it and what it says about it.
struct TVolumeField {
    const char* Name;
    const char* OwnLoop = nullptr;
    std::function<QWidget*(TypedVolumesTest&)> Open;
    std::function<void(TypedVolumesTest&, QWidget*)> Ready;
    std::function<bool()> Shown;
    std::function<QLineEdit*(QWidget*)> Edit;
    std::function<double(TypedVolumesTest&, QWidget*)> Value;
    std::function<QString(QWidget*)> Said;
    // The window's main button, off while the field refuses (none: the window has no such button).
    std::function<QWidget*(QWidget*)> Button;
};

template <class TWindow> std::function<bool()> ShownOf(const QPointer<TWindow>& Slot) {
    return [&Slot] { return Slot && Slot->isVisible(); };
}

// The order windows' filled volume inputs: the window reads the field's value.
template <class TWindow> TVolumeField Filled(const char* Name, TKELMCombobox* TWindow::*Field) {
    TVolumeField F;
    F.Name = Name;
    F.Ready = [Field](TypedVolumesTest&, QWidget* W) { (As<TWindow>(W)->*Field)->SetText(Number(1)); };
    F.Edit = [Field](QWidget* W) { return (As<TWindow>(W)->*Field)->Edit(); };
    F.Value = [Field](TypedVolumesTest&, QWidget* W) { return (As<TWindow>(W)->*Field)->FloatValue(); };
    F.Said = [Field](QWidget* W) { return (As<TWindow>(W)->*Field)->Hint(); };
    return F;
}

class TypedVolumesTest : public TypedInputTest {
public:
    using PositionsPaneTest::AccountID;
    using PositionsPaneTest::Main;
    using PositionsPaneTest::Pane;
    using TypedInputTest::Open;
    using TypedInputTest::PositionID;

    int FirstOrder() {
        int ID = -1;
        PumpUntil([&] {
            const Structure::TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
            for (int I = 0; T && I < T->PendingOrders->Count() && ID < 0; ++I)
                ID = T->PendingOrders->Pattern(I)->ID();
            return ID >= 0;
        });
        return ID;
    }
    // The volume the options window stored with its last save; empty when none.
    QString SavedVolume() {
        const TUserProfileState* State = Main->Session().ProfileState();
        const TOption* Saved = State && State->CommonSettings
                                   ? State->CommonSettings->FindOption(QStringLiteral("setvolumeval"))
                                   : nullptr;
        return Saved ? Saved->Value().toString() : QString();
    }

    static std::vector<TVolumeField> Fields() {
        using T = TypedVolumesTest;
        std::vector<TVolumeField> List;
        {
            TVolumeField& F = List.emplace_back();
            F.Name = "options";
            F.OwnLoop = "TCommonSettingsForm";
            F.Open = [](T& Test) -> QWidget* {
                Test.Main->Menus->NCommonSettins->trigger();
                return nullptr;
            };
            F.Ready = [](T&, QWidget* W) {
                auto* Form = As<TCommonSettingsForm>(W);
                Form->VolumeCmb->SetItemIndex(1); // a volume of the manager's own
                Form->VolumeValueCmb->SetText(Number(1));
            };
            F.Shown = [] { return false; };
            F.Edit = [](QWidget* W) { return As<TCommonSettingsForm>(W)->VolumeValueCmb->Edit(); };
            // What is saved, read back.
            F.Value = [](T& Test, QWidget* W) {
                ClickThroughWindow(As<TCommonSettingsForm>(W)->SaveBtn);
                Test.Pump();
                return QLocale().toDouble(Test.SavedVolume());
            };
            F.Said = [](QWidget* W) { return As<TCommonSettingsForm>(W)->VolumeValueCmb->toolTip(); };
        }
        {
            TVolumeField& F = List.emplace_back();
            F.Name = "new-pending-order";
            F.Open = [](T& Test) -> QWidget* {
                Test.Main->Menus->ANewPendingOrder->trigger();
                return NewPendingOrderForm.data();
            };
            F.Ready = [](T&, QWidget* W) {
                As<TNewPendingOrderForm>(W)->TypeTab->setCurrentIndex(3);
                As<TNewPendingOrderForm>(W)->VolumeCmb->setEditText(Number(1));
            };
            F.Shown = ShownOf(NewPendingOrderForm);
            F.Edit = [](QWidget* W) { return As<TNewPendingOrderForm>(W)->VolumeCmb->lineEdit(); };
            // What is placed: the order's volume.
            F.Value = [](T& Test, QWidget* W) {
                const int Before = int(Test.Sent(1067).size());
                ClickThroughWindow(As<TNewPendingOrderForm>(W)->SetButton);
                if (!Test.PumpUntil([&] { return Test.Sent(1067).size() > Before; }))
                    return -1.0;
                // The order placed closes the window.
                Test.PumpUntil([] { return !NewPendingOrderForm || !NewPendingOrderForm->isVisible(); });
                return Test.Sent(1067).last().value(3).toDouble();
            };
            F.Said = [](QWidget* W) { return As<TNewPendingOrderForm>(W)->VolumeCmb->toolTip(); };
            F.Button = [](QWidget* W) -> QWidget* { return As<TNewPendingOrderForm>(W)->SetButton; };
        }
        {
            TVolumeField& F = List.emplace_back();
            F = Filled("new-order", &TNewOrderForm::VolumeOrder);
            F.Open = [](T& Test) -> QWidget* {
                Test.Main->Controls->ActionByName(QStringLiteral("ANewMarketOrder"))->trigger();
                return NewOrder::Instance();
            };
            F.Shown = [] { return NewOrder::Instance() && NewOrder::Instance()->isVisible(); };
        }
        {
            TVolumeField& F = List.emplace_back();
            F = Filled("change-position", &TNewChangePositionForm::VolumeCmbBox);
            F.Open = [](T& Test) -> QWidget* { return Test.Open(); };
            F.Shown = ShownOf(NewChangePositionForm);
        }
        {
            TVolumeField& F = List.emplace_back();
            F = Filled("change-pending-order", &TChangePendingOrderForm::VolumeOrder);
            F.Open = [](T& Test) -> QWidget* {
                Test.Pane().Openers.ChangePositionOrOrder(Test.AccountID, Test.FirstOrder(), true);
                return ChangePendingOrderForm.data();
            };
            F.Shown = ShownOf(ChangePendingOrderForm);
        }
        {
            TVolumeField& F = List.emplace_back();
            F.Name = "close-position";
            F.Open = [](T& Test) -> QWidget* {
                Test.Pane().Openers.CloseOrder(Test.AccountID, Test.PositionID(), false);
                return ClosePositionFrm.data();
            };
            F.Ready = [](T&, QWidget* W) {
                ClickThroughWindow(As<TClosePositionFrm>(W)->PartCloseRb);
                As<TClosePositionFrm>(W)->VolumeOrder->setEditText(Number(1));
            };
            F.Shown = ShownOf(ClosePositionFrm);
            F.Edit = [](QWidget* W) { return As<TClosePositionFrm>(W)->VolumeOrder->lineEdit(); };
            F.Value = [](T&, QWidget* W) { return As<TClosePositionFrm>(W)->VolumeValue(); };
            F.Said = [](QWidget* W) { return As<TClosePositionFrm>(W)->VolumeOrder->toolTip(); };
        }
        return List;
    }
};

// Keys as a manager presses them: "<End>", "<BS*6>" (six Backspaces), "<Home>", "<Del>", "<Ctrl+A>";
// every other character is typed.
void PressKeys(QLineEdit* Edit, const QString& Keys) {
    ClickThroughWindow(Edit, QPoint(4, Edit->height() / 2));
    for (qsizetype I = 0; I < Keys.size(); ++I) {
        if (Keys.at(I) != u'<') {
            TypeThroughWindow(Edit, QString(Keys.at(I)));
            continue;
        }
        const qsizetype End = Keys.indexOf(u'>', I);
        const QStringList Key = Keys.mid(I + 1, End - I - 1).split(u'*');
        I = End;
        const int Times = Key.size() > 1 ? Key.at(1).toInt() : 1;
        const QString Name = Key.at(0);
        for (int N = 0; N < Times; ++N) {
            if (Name == QLatin1String("Ctrl+A"))
                KeyThroughWindow(Edit, Qt::Key_A, Qt::ControlModifier);
            else
                KeyThroughWindow(Edit, Name == QLatin1String("End")    ? Qt::Key_End
                                       : Name == QLatin1String("Home") ? Qt::Key_Home
                                       : Name == QLatin1String("Del")  ? Qt::Key_Delete
                                                                       : Qt::Key_Backspace);
        }
    }
}

TEST_P(TypedVolumesTest, AVolumeTypedIsTheVolumeReadOrRefusedWithItsReason) {
    // Each field starts at 1 with the locale's separator. A row's locale is the one the program
    // started with; "all" rows run under every locale with its own separator written as "~".
    struct TRow {
        const char* Locale;
        const char* Field; // null: every field
        const char* Keys;
        std::optional<double> Read;  // what the window reads; none: refused, or not asked
        QString Reason;              // why it is refused
        const char* Shows = nullptr; // the field's text afterwards, when asked
    };
    const QString Decimals = QStringLiteral("At most 2 decimals");
    const QString OneSeparator = QStringLiteral("Type one decimal separator only");
    const QString CentsAfterComma = QStringLiteral("Type the cents after \",\"");
    const TRow Rows[] = {
        // The demo account trades in steps of 0.1: the order windows' own volumes take one decimal.
        {"all", "options", "<End><BS*6>1~05", 1.05, {}},
        {"all", "options", "<Ctrl+A>2~07", 2.07, {}},
        {"all", "close-position", "<End><BS*6>1~05", 1.05, {}},
        {"all", "close-position", "<Ctrl+A>2~07", 2.07, {}},
        // A volume between two of the account's steps is refused before Place is pressed.
        {"all", "new-pending-order", "<End><BS*6>1~05", std::nullopt, cSMSInvalidVolume, "1~05"},
        {"all", "new-pending-order", "<Ctrl+A>2~07", std::nullopt, cSMSInvalidVolume, "2~07"},
        {"all", "new-pending-order", "<Ctrl+A>2~7", 2.7, {}},
        // An emptied volume stays empty and says so.
        {"all", "new-pending-order", "<Ctrl+A><BS>", std::nullopt, cMOFSpecifyVolume, ""},
        {"all", "new-order", "<End><BS*6>1~5", 1.5, {}},
        {"all", "new-order", "<Ctrl+A>2~7", 2.7, {}},
        {"all", "change-position", "<End><BS*6>1~5", 1.5, {}},
        {"all", "change-position", "<Ctrl+A>2~7", 2.7, {}},
        {"all", "change-pending-order", "<End><BS*6>1~5", 1.5, {}},
        {"all", "change-pending-order", "<Ctrl+A>2~7", 2.7, {}},
        // A second separator is kept and refused, never dropped: "1.05" stays no 105.
        {"all", "options", "<Home><Del>1~05", std::nullopt, OneSeparator},
        {"all", "new-pending-order", "<Home><Del>1~05", std::nullopt, OneSeparator},
        {"all", "options", "<Ctrl+A>1~055", std::nullopt, Decimals},
        {"all", "new-pending-order", "<Ctrl+A>1~055", std::nullopt, Decimals},
        // A whole part of more digits than the field takes: the digit is refused.
        {"all", "options", "<Ctrl+A>1234567", 12345, {}, "12345"},
        // Where "." groups, a dot before two digits is no separator of cents.
        {"de_DE", "options", "<Ctrl+A>1.05", std::nullopt, CentsAfterComma},
        {"de_DE", "new-pending-order", "<Ctrl+A>1.05", std::nullopt, CentsAfterComma},
        {"en_US", "options", "<Ctrl+A>1.05", 1.05, {}},
    };
    ASSERT_TRUE(LogIn());
    const QString S = QLocale().decimalPoint();
    int Checked = 0;
    for (const TVolumeField& F : Fields())
        for (const TRow& Row : Rows) {
            if ((Row.Field && QLatin1String(Row.Field) != QLatin1String(F.Name)) ||
                (QLatin1String(Row.Locale) != QLatin1String("all") &&
                 StartLocale() != QLatin1String(Row.Locale)))
                continue;
            const QString Keys = QString::fromLatin1(Row.Keys).replace(u'~', S);
            SCOPED_TRACE(std::string(F.Name) + " <- " + Keys.toStdString() + " under " +
                         StartLocale().toStdString());
            ASSERT_TRUE(
                WithWindow(*this, F,
                           [&](QWidget* W) {
                               QLineEdit* Edit = F.Edit(W);
                               PressKeys(Edit, Keys);
                               Pump();
                               if (Row.Shows) {
                                   EXPECT_EQ(Edit->text(), QString::fromLatin1(Row.Shows).replace(u'~', S));
                               }
                               if (!Row.Reason.isEmpty()) {
                                   // Kept as typed, and the field says why it is no volume.
                                   EXPECT_TRUE(Edit->text().contains(Keys.mid(Keys.lastIndexOf(u'>') + 1)))
                                       << Edit->text().toStdString();
                                   EXPECT_EQ(F.Said(W), Row.Reason);
                                   if (F.Button) {
                                       EXPECT_FALSE(F.Button(W)->isEnabled())
                                           << "live while the field refuses";
                                   }
                               } else if (Row.Read) {
                                   EXPECT_NEAR(F.Value(*this, W), *Row.Read, 1e-9)
                                       << Edit->text().toStdString() << " " << F.Said(W).toStdString();
                               }
                               ++Checked;
                           }))
                << F.Name << " did not open";
        }
    EXPECT_GT(Checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Paging, TypedVolumesTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Server"); });

} // namespace
