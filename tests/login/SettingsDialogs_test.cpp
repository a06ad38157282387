// The change-password, proxy and common settings dialogs offscreen: their field rules, what they
// send, and what they store in the profile.

#include "WindowClicks.h"
#include "login/Login_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMEditButton/KELMEditButton.h"
#include "components/KELMRadioButton/KELMRadioButton.h"
#include "connections/Connections.h"
#include "connections/login/ChangePasswordForm.h"
#include "connections/login/CommonSettingsForm.h"
#include "connections/login/ProxyForm.h"
#include "windows/WindowFrame.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QTabBar>
#include <QTest>

#include <functional>

namespace {

// The recording main window with a profile, its main-window part and a valid last login.
class SettingsTest : public ::testing::Test {
protected:
    // The C locale fixes the decimal point, on which expected texts such as "1.00" depend. Main
    // gets pointers to the fixture's own Profile and State, so a test can read what a dialog
    // stored straight from those members.
    void SetUp() override {
        LoginApp();
        QLocale::setDefault(QLocale::c());
        Profile.SetCaption(QStringLiteral("UserProfile"));
        Store.LastConnectionKey.Assign(99, QStringLiteral("Demo"));
        State.Connections = &Store;
        Main.Profile = &Profile;
        Main.State = &State;
    }
    // Waits until the window is exposed, because visibility, geometry and pictures are checked on
    // a form that is really shown. It uses EXPECT since a function that returns a value cannot
    // contain a fatal ASSERT.
    template <class TForm> TForm* Shown(TForm* Form) {
        Form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
        return Form;
    }
    static void Type(TKELMEditButton* Field, const QString& Text) { TypeInto(Field, Text); }
    static void Picture(QWidget* W, const QString& Name) { SaveLoginPicture(W, Name); }
    // Border-less, with the line round it and a caption strip that shows Title.
    static void ExpectFramed(QWidget* W, const QString& Title) {
        EXPECT_TRUE(W->windowFlags() & Qt::FramelessWindowHint);
        const TWindowFrame* Frame = TWindowFrame::Of(W);
        // A fatal failure here leaves just this helper; the calling test goes on with its next
        // line.
        ASSERT_TRUE(Frame);
        EXPECT_EQ(Frame->Border()->geometry(), W->rect());
        EXPECT_EQ(Frame->CaptionStrip()->geometry(), QRect(0, 0, W->width(), TWindowFrame::CaptionHeight));
        EXPECT_EQ(Frame->CaptionLabel()->text(), Title);
    }
    // A missing section and a missing option both give an invalid QVariant, so isValid() tells
    // "not stored" from "stored as an empty text".
    QVariant Value(const char* Section, const char* Key) const {
        const TOptionsSection* S = Profile.FindOptionsSection(QString::fromLatin1(Section));
        const TOption* O = S ? S->FindOption(QString::fromLatin1(Key)) : nullptr;
        return O ? O->Value() : QVariant();
    }

    TRecordingMainForm Main;
    TOptionsSection Profile;
    TConnections Store;
    TUserProfileState State;
};

// --- Change password ---

struct TPasswordLayout {
    // Becomes the last part of the test's name and of its picture's file name.
    const char* Name;
    bool Investor;
    bool Manager;
    // Height without the caption strip; the test subtracts TWindowFrame::CaptionHeight from the
    // form's height before comparing.
    int Height;
    // The most characters the new-password field takes, while MinLength is the fewest the form
    // asks for.
    int MaxLength;
    int MinLength;
};

class PasswordLayoutTest : public SettingsTest, public ::testing::WithParamInterface<TPasswordLayout> {};

TEST_P(PasswordLayoutTest, FollowsTheKindOfLogin) {
    const TPasswordLayout& C = GetParam();
    // The kind of login decides the size and the choices. The account row expects a visible list
    // of two password kinds in a 330-pixel form; the manager row expects one hidden kind in a
    // 380-pixel form.
    auto* F =
        Shown(CreateChangePasswordForm(Main, nullptr, 7, QStringLiteral("Old1pass"), C.Investor, C.Manager));
    EXPECT_EQ(ChangePasswordForm(), F);
    // The client area below the caption strip of the window's own frame.
    ExpectFramed(F, QStringLiteral("Change password"));
    EXPECT_EQ(F->height() - TWindowFrame::CaptionHeight, C.Height);
    EXPECT_EQ(F->width(), C.Manager ? 380 : 330);
    EXPECT_EQ(F->PassTypeCmb->isVisible(), C.Investor);
    EXPECT_EQ(F->PassTypeCmb->Items().size(), C.Investor ? 2 : 1);
    // The old password was passed in when the form was created, so its field stays hidden, yet the
    // value still goes out with the request.
    EXPECT_FALSE(F->OldPasswordEdt->isVisible());
    EXPECT_EQ(F->NewPasswordEdt->MaxLength(), C.MaxLength);
    EXPECT_EQ(F->MinLength(), C.MinLength);
    EXPECT_FALSE(F->AdvGlwBtnEdit->isEnabled());
    EXPECT_EQ(F->windowTitle(), QStringLiteral("Change password"));
    // The labels end 3 pixels before the send button's left edge, the inputs start there.
    EXPECT_EQ(F->LblNewPass->geometry().right() + 1 + 3, F->AdvGlwBtnEdit->x());
    EXPECT_EQ(F->NewPasswordEdt->x(), F->AdvGlwBtnEdit->x());
    // The topmost hint must not be cut off at the upper edge, and the last input may reach less
    // than 4 pixels into the button panel.
    EXPECT_GE(F->LblPassMust3->geometry().top(), 0);
    EXPECT_LT(F->RepeatPasswordEdt->geometry().bottom(), F->ControlPnlG->y() + 4);
    Picture(F, QStringLiteral("password_") + C.Name);
    F->close();
    QApplication::processEvents();
    // The accessor that returned this form must return null once it is closed and the pending
    // events have run.
    EXPECT_FALSE(ChangePasswordForm());
}

INSTANTIATE_TEST_SUITE_P(Password, PasswordLayoutTest,
                         ::testing::Values(TPasswordLayout{"Account", true, false, 250, 15, 8},
                                           TPasswordLayout{"Manager", false, true, 201, 20, 10}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(SettingsTest, ManagerPasswordNeedsTenCharactersAndASymbol) {
    auto* F = Shown(CreateChangePasswordForm(Main, nullptr, 7, QStringLiteral("Old1pass#x"), false, true));
    // This text lacks a symbol as well as a tenth character, so the single "#" typed later meets
    // both rules at once.
    Type(F->NewPasswordEdt, QStringLiteral("Abcdefgh1"));
    Type(F->RepeatPasswordEdt, QStringLiteral("Abcdefgh1"));
    EXPECT_FALSE(F->AdvGlwBtnEdit->isEnabled()); // nine characters
    EXPECT_EQ(F->PassIcon(), TChangePasswordForm::piError);
    // Typing adds to what the field holds: "Abcdefgh1" becomes "Abcdefgh1#". Both fields need the
    // key, otherwise they would differ and the icon would stay at the error.
    Type(F->NewPasswordEdt, QStringLiteral("#"));
    Type(F->RepeatPasswordEdt, QStringLiteral("#"));
    EXPECT_TRUE(F->AdvGlwBtnEdit->isEnabled());
    EXPECT_EQ(F->PassIcon(), TChangePasswordForm::piAccepted);
    Picture(F, QStringLiteral("password_accepted"));
    F->AdvGlwBtnEditClick();
    const TCallbackedMessage* Sent = Main.Requests.Find(2003);
    ASSERT_TRUE(Sent);
    const auto& V = Sent->Request()->ListParameters;
    // The order is part of the request: the login's number, the old password, the new password and
    // the investor flag.
    ASSERT_EQ(V.size(), 4);
    EXPECT_EQ(V[0].Value.toInt(), 7);
    EXPECT_EQ(V[1].Value.toString(), QStringLiteral("Old1pass#x"));
    EXPECT_EQ(V[2].Value.toString(), QStringLiteral("Abcdefgh1#"));
    EXPECT_FALSE(V[3].Value.toBool());
    EXPECT_EQ(Sent->Priority, mptHigh);
    // One try: a refusal comes back to the manager, it does not go out again by itself.
    EXPECT_EQ(Sent->RepeatCount(), 1);
    EXPECT_TRUE(Main.Called("Lock TChangePasswordForm"));
    // The registry's lock disables everything until the answer.
    F->LockForm();
    EXPECT_FALSE(F->NewPasswordEdt->isEnabled());
    // Unlocking brings the send button back as enabled, because the two matching passwords are
    // still in the fields.
    F->UnLockForm();
    EXPECT_TRUE(F->AdvGlwBtnEdit->isEnabled());
    F->close();
}

TEST_F(SettingsTest, AccountPasswordPolicyAndConfirmation) {
    auto* F = Shown(CreateChangePasswordForm(Main, nullptr, 1001, QStringLiteral("pw1001"), true, false));
    // Eight characters without a digit: accepted as typed, refused on sending.
    Type(F->NewPasswordEdt, QStringLiteral("Abcdefgh"));
    // The icon and the button follow length and matching while typing; the missing digit is not
    // noticed until the handler runs.
    Type(F->RepeatPasswordEdt, QStringLiteral("Abcdefgh"));
    EXPECT_EQ(F->PassIcon(), TChangePasswordForm::piAccepted);
    EXPECT_TRUE(F->AdvGlwBtnEdit->isEnabled());
    F->AdvGlwBtnEditClick();
    EXPECT_TRUE(Main.Called("Notice 5000: The password must be at least 8 characters long and  contain upper "
                            "and lower latin characters and \rat least 1 figure."))
        << Main.Calls.join('\n').toStdString();
    // An empty queue shows that the refusal came before a request was made, not after.
    EXPECT_TRUE(Main.Requests.Pushed.empty());
    // A valid password with a different confirmation: Enter says so and sends nothing.
    F->NewPasswordEdt->SetText(QStringLiteral("Abcdefg1"));
    F->RepeatPasswordEdt->SetText(QStringLiteral("Abcdefg2"));
    EXPECT_EQ(F->PassIcon(), TChangePasswordForm::piError);
    EXPECT_FALSE(F->AdvGlwBtnEdit->isEnabled());
    // The disabled button could not be clicked, so the key goes to the confirmation field, where
    // Enter still has to explain the mismatch.
    F->RepeatPasswordEdt->EditText()->setFocus();
    QTest::keyClick(F->RepeatPasswordEdt->EditText(), Qt::Key_Return);
    EXPECT_TRUE(Main.Called("Notice 3000: Passwords do not match"));
    EXPECT_TRUE(Main.Requests.Pushed.empty());
    // The investor password of the account.
    F->RepeatPasswordEdt->SetText(QStringLiteral("Abcdefg1"));
    // Item 1 is the investor password, which sets the last request parameter to true. The two
    // refusals before pushed nothing, so the request found below can only come from this Enter.
    F->PassTypeCmb->SetItemIndex(1);
    QTest::keyClick(F->RepeatPasswordEdt->EditText(), Qt::Key_Return);
    ASSERT_TRUE(Main.Requests.Find(2003));
    EXPECT_TRUE(Main.Requests.Find(2003)->Request()->ListParameters[3].Value.toBool());
    // Sixteen characters do not fit.
    F->NewPasswordEdt->SetText(QString());
    // Eight letters and eight digits are typed into the emptied field; at a limit of 15 the final
    // "8" is dropped.
    Type(F->NewPasswordEdt, QStringLiteral("Abcdefgh12345678"));
    EXPECT_EQ(F->NewPasswordEdt->Text().size(), 15);
    F->close();
}

// --- Proxy ---

struct TProxyCase {
    const char* Name;
    const char* Address;
    // True when the save is expected to go through; false expects the format notice and no stored
    // address.
    bool Stored;
};

class ProxyAddressTest : public SettingsTest, public ::testing::WithParamInterface<TProxyCase> {};

TEST_P(ProxyAddressTest, StoresOnlyHostAndIntegerPort) {
    const TProxyCase& C = GetParam();
    auto* F = Shown(CreateProxyForm(Main, nullptr));
    Type(F->ServerAddressEdt, QString::fromLatin1(C.Address));
    Type(F->UsernameEdt, QStringLiteral("bob"));
    Type(F->PasswordEdt, QStringLiteral("s3cret"));
    // Item 3 is HTTP in the list, and the stored type is that same index.
    F->SocksTypeCmb->SetItemIndex(3);
    F->SaveBtnClick();
    // The notice and the stored value exclude each other, so both are compared with the one flag:
    // a refused address must leave no option behind.
    EXPECT_EQ(Value("ProxySettings", "Address").isValid(), C.Stored);
    EXPECT_EQ(Main.Called("Notice 2000: Invalid format server address"), !C.Stored);
    if (C.Stored) {
        EXPECT_EQ(Value("ProxySettings", "Address").toString(), QString::fromLatin1(C.Address));
        EXPECT_EQ(Value("ProxySettings", "Username").toString(), QStringLiteral("bob"));
        EXPECT_EQ(Value("ProxySettings", "Password").toString(), QStringLiteral("s3cret"));
        EXPECT_EQ(Value("ProxySettings", "Type").toInt(), 3);
        EXPECT_TRUE(F->isVisible()); // the dialog stays open
    } else {
        // After a refusal the focus goes back to the address, ready to be corrected.
        EXPECT_TRUE(F->ServerAddressEdt->EditText()->hasFocus());
    }
    F->close();
}

// The port has to parse as an integer but is not held to a range: "80x" is refused, while 99999 is
// stored as typed.
INSTANTIATE_TEST_SUITE_P(Proxy, ProxyAddressTest,
                         ::testing::Values(TProxyCase{"NoPort", "10.0.0.9", false},
                                           TProxyCase{"PortNotANumber", "10.0.0.9:80x", false},
                                           TProxyCase{"PortOutOfRange", "10.0.0.9:99999", true},
                                           TProxyCase{"Plain", "proxy.example:1080", true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(SettingsTest, ProxyDialogReadsTheProfileAndAddsAMissingSection) {
    auto* Empty = Shown(CreateProxyForm(Main, nullptr));
    ExpectFramed(Empty, QStringLiteral("Proxy"));
    EXPECT_EQ(Empty->ContentPnl->y(), 4 + TWindowFrame::CaptionHeight);
    // Opening the dialog is enough to create the section; nothing has been saved at this point.
    EXPECT_TRUE(Profile.FindOptionsSection(QStringLiteral("ProxySettings")));
    EXPECT_TRUE(Empty->ServerAddressEdt->Text().isEmpty());
    EXPECT_EQ(Empty->SocksTypeCmb->ItemIndex(), 0);
    // The order matters beyond the display, since the profile stores the index: a stored 2 means
    // SOCKS4.
    EXPECT_EQ(Empty->SocksTypeCmb->Items(), (QStringList{"SOCKS5", "SOCKS4A", "SOCKS4", "HTTP"}));
    Picture(Empty, QStringLiteral("proxy_empty"));
    Empty->close();
    // Fetched from the profile after the first dialog created it. The options added here are what
    // the second dialog has to read.
    TOptionsSection* S = Profile.FindOptionsSection(QStringLiteral("ProxySettings"));
    S->AddOption(QStringLiteral("Address"), QStringLiteral("10.1.1.1:3128"));
    S->AddOption(QStringLiteral("Type"), 2);
    S->AddOption(QStringLiteral("Password"), QStringLiteral("pw"));
    auto* F = Shown(CreateProxyForm(Main, nullptr));
    EXPECT_EQ(F->ServerAddressEdt->Text(), QStringLiteral("10.1.1.1:3128"));
    EXPECT_EQ(F->SocksTypeCmb->ItemIndex(), 2);
    EXPECT_EQ(F->PasswordEdt->Text(), QStringLiteral("pw"));
    EXPECT_EQ(F->PasswordEdt->EditText()->echoMode(), QLineEdit::Normal);
    // No Username option was added, and a missing option shows as an empty field.
    EXPECT_TRUE(F->UsernameEdt->Text().isEmpty());
    F->close();
}

TEST_F(SettingsTest, ProxyButtonsWidenWithTheirCaptions) {
    const QString Saved = cMFSave;
    // The caption is a global that the form reads while it is built, so it is changed just before
    // and restored right after, ahead of the checks, to keep the long text out of other tests.
    cMFSave = QStringLiteral("Save the proxy settings now");
    auto* F = Shown(CreateProxyForm(Main, nullptr));
    cMFSave = Saved;
    EXPECT_GT(F->SaveBtn->width(), 75);
    EXPECT_EQ(F->CloseBtn->width(), F->SaveBtn->width());
    EXPECT_EQ(F->SocksTypeCmb->width(), F->SaveBtn->width());
    // The form grows by as much as the button does beyond its 75 pixels: a button of 175 pixels
    // makes a form of 300 + 175 - 75 = 400.
    EXPECT_EQ(F->width(), 300 + F->SaveBtn->width() - 75);
    F->close();
}

TEST(ProxyProfile, SettingsForTheConnection) {
    // A bare section is enough here, as the conversion needs neither a dialog nor the main window.
    TOptionsSection S;
    S.AddOption(QStringLiteral("Use"), true);
    EXPECT_FALSE(ProxySettingsFromProfile(&S)); // nothing more than the switch
    S.AddOption(QStringLiteral("Address"), QStringLiteral("10.1.1.1:3128"));
    S.AddOption(QStringLiteral("Username"), QStringLiteral("bob"));
    S.AddOption(QStringLiteral("Password"), QStringLiteral("pw"));
    S.AddOption(QStringLiteral("Type"), 0);
    // Every kind but SOCKS 4 carries the user name and password.
    const struct {
        // The index as the dialog stores it, paired with the kind that the connection should use.
        int Type;
        TProxyKind Kind;
        bool Credentials;
    } Cases[] = {
        {0, pkSocks5, true},
        {1, pkSocks4A, true},
        {2, pkSocks4, false},
        {3, pkHttpConnect, true},
    };
    for (const auto& C : Cases) {
        // One section is changed in place, so the passes differ in nothing but the type, and a
        // lost user name can only be due to the kind.
        S.FindOption(QStringLiteral("Type"))->SetValue(C.Type);
        const std::optional<TProxySettings> P = ProxySettingsFromProfile(&S);
        ASSERT_TRUE(P) << C.Type;
        EXPECT_EQ(P->Kind, C.Kind) << C.Type;
        EXPECT_EQ(P->Host, QStringLiteral("10.1.1.1"));
        EXPECT_EQ(P->Port, 3128);
        EXPECT_EQ(P->UserName, C.Credentials ? QStringLiteral("bob") : QString()) << C.Type;
        EXPECT_EQ(P->Password, C.Credentials ? QStringLiteral("pw") : QString()) << C.Type;
    }
    // The switch wins over complete settings: with the address and the rest still present, no
    // proxy is returned.
    S.FindOption(QStringLiteral("Use"))->SetValue(false);
    EXPECT_FALSE(ProxySettingsFromProfile(&S));
}

// --- Common settings ---

TEST_F(SettingsTest, CommonSettingsDefaultsWithoutTheSection) {
    auto* F = Shown(new TCommonSettingsForm(Main, nullptr));
    ExpectFramed(F, QStringLiteral("Options"));
    EXPECT_EQ(F->size(), QSize(316, 175 + TWindowFrame::CaptionHeight));
    // Without a tab argument the dialog opens on the trading page, which has index 1.
    EXPECT_EQ(F->CommonSettingsTbs->currentIndex(), 1);
    EXPECT_TRUE(F->TradingPanel->isVisible());
    EXPECT_FALSE(F->ConnectPanel->isVisible());
    EXPECT_FALSE(F->CommonSettingsTbs->isTabVisible(3));
    EXPECT_EQ(F->VolumeCmb->ItemIndex(), 0);
    EXPECT_EQ(F->VolumeValueCmb->Text(), QStringLiteral("1.00"));
    // The value can be edited in volume mode 1 alone among those tested; modes 0 and 2 leave it
    // disabled.
    EXPECT_FALSE(F->VolumeValueCmb->isEnabled());
    EXPECT_TRUE(F->AdvChckBxAutomat->Checked());
    EXPECT_EQ(F->StopLevelCmb->Text(), QStringLiteral("3"));
    // Nothing has been changed yet, so there is nothing to save.
    EXPECT_FALSE(F->SaveBtn->isEnabled());
    Picture(F, QStringLiteral("common_trade"));
    F->CommonSettingsTbs->setCurrentIndex(0);
    EXPECT_TRUE(F->ConnectPanel->isVisible());
    EXPECT_FALSE(F->UseDDE->isVisible());
    Picture(F, QStringLiteral("common_connection"));
    F->close();
}

TEST_F(SettingsTest, CommonSettingsWithTheSectionButNoVolumeMode) {
    Profile.AddOptionsSection(QStringLiteral("CommonSettings"))->AddOption(QStringLiteral("LevelStop"), 5);
    auto* F = Shown(new TCommonSettingsForm(Main, nullptr));
    // A section without a volume mode gives item 2, whereas a missing section gives item 0. The
    // two cases are different defaults and must not be merged.
    EXPECT_EQ(F->VolumeCmb->ItemIndex(), 2);
    EXPECT_FALSE(F->VolumeValueCmb->isEnabled());
    // The profile keeps the item's index, not the number shown: index 5 is the item "6".
    EXPECT_EQ(F->StopLevelCmb->Text(), QStringLiteral("6"));
    F->close();
}

TEST_F(SettingsTest, SavingStoresTheSettingsAndAppliesThem) {
    // Stands for what the manager enters in the account editor; the edit click below picks it up
    // and the save has to carry it into State.
    Main.EditedAccounts = {TAccountAutoTradingSettings{1001, QStringLiteral("/tmp/pos.txt"), 2}};
    auto* F = Shown(new TCommonSettingsForm(Main, nullptr));
    // Mode 1 makes the value field live, and this first change also enables the save button.
    F->VolumeCmb->SetItemIndex(1);
    EXPECT_TRUE(F->VolumeValueCmb->isEnabled());
    EXPECT_TRUE(F->SaveBtn->isEnabled());
    // Typed with one decimal on purpose: saving rewrites the field as "2.50" and stores that text,
    // not the one typed.
    F->VolumeValueCmb->SetText(QStringLiteral("2.5"));
    F->StopLevelCmb->SetItemIndex(4);
    F->UseProxy->SetChecked(true);
    F->UseAutoTradingChckBx->SetChecked(true);
    F->EditAccountWithAutoTradingListClick();
    F->SaveBtnClick();
    EXPECT_FALSE(F->SaveBtn->isEnabled());
    EXPECT_EQ(F->VolumeValueCmb->Text(), QStringLiteral("2.50"));
    // The main window's common settings, and the profile's.
    ASSERT_TRUE(State.CommonSettings);
    EXPECT_EQ(State.CommonSettings->Caption(), QStringLiteral("CommonSettings"));
    EXPECT_EQ(Value("CommonSettings", "setvolume").toInt(), 1);
    EXPECT_EQ(Value("CommonSettings", "setvolumeval").toString(), QStringLiteral("2.50"));
    EXPECT_EQ(Value("CommonSettings", "setlastvolume").toString(), QStringLiteral("2.50"));
    EXPECT_EQ(Value("CommonSettings", "LevelStop").toInt(), 4);
    // Not touched in this test, so this shows that defaults are written too, not just what was
    // changed.
    EXPECT_TRUE(Value("CommonSettings", "Automat").toBool());
    // One save spreads over several profile sections: the proxy switch and the paging choice each
    // have a section of their own.
    EXPECT_TRUE(Value("ProxySettings", "Use").toBool());
    EXPECT_TRUE(Value("PaginationTypeSettings", "UseLocalPagination").toBool());
    // Auto trading starts, with the edited accounts.
    EXPECT_TRUE(Main.Called("StartAutoTrading"));
    EXPECT_TRUE(Main.AutoTradingEnabled);
    EXPECT_TRUE(State.UseAutoTrading);
    ASSERT_EQ(State.AutoTradingAccounts.size(), 1);
    EXPECT_EQ(State.AutoTradingAccounts[0].AccountID, 1001);
    // The paging switch runs on every save, online flag true when the mode stayed.
    EXPECT_TRUE(Main.Called("ChangePagination 1 1"));
    // Saving again while it runs refreshes it; switched off it stops.
    F->SaveBtnClick();
    // Auto trading was already on, so the second save refreshes it instead of starting it again.
    // The handler is called directly, because the first save left the button disabled.
    EXPECT_TRUE(Main.Called("RefreshAutoTrading"));
    F->UseAutoTradingChckBx->SetChecked(false);
    F->SaveBtnClick();
    EXPECT_TRUE(Main.Called("StopAutoTrading"));
    EXPECT_FALSE(Main.AutoTradingEnabled);
    F->close();
}

TEST_F(SettingsTest, AVolumeThatIsNoNumberIsNotSaved) {
    TOptionsSection* Common = Profile.AddOptionsSection(QStringLiteral("CommonSettings"));
    // Custom volume mode is stored beforehand so that the value field counts when saving.
    Common->AddOption(QStringLiteral("setvolume"), 1);
    auto* F = Shown(new TCommonSettingsForm(Main, nullptr));
    F->VolumeValueCmb->SetText(QStringLiteral("1.2.3"));
    F->SaveBtnClick();
    EXPECT_TRUE(F->VolumeValueCmb->IsHasError());
    // One bad value stops the whole save: no common settings reach the main window, and the paging
    // switch, which otherwise runs on a save, is not called.
    EXPECT_FALSE(State.CommonSettings);
    EXPECT_FALSE(Main.Called("ChangePagination 1 1"));
    // Empty takes the drop-down's first item.
    F->VolumeValueCmb->OnDropDown(F->VolumeValueCmb);
    F->VolumeValueCmb->SetText(QString());
    F->SaveBtnClick();
    EXPECT_EQ(Value("CommonSettings", "setvolumeval").toString(), QStringLiteral("1.00"));
    F->close();
}

TEST_F(SettingsTest, SwitchingToServerPagingOffline) {
    auto* F = Shown(new TCommonSettingsForm(Main, nullptr, 2)); // the auto-trading tab alone
    // The third constructor argument is the index of the tab to open; the trading tab is then
    // hidden.
    EXPECT_EQ(F->CommonSettingsTbs->currentIndex(), 2);
    EXPECT_FALSE(F->CommonSettingsTbs->isTabVisible(1));
    EXPECT_TRUE(F->AutoTradingPnl->isVisible());
    Picture(F, QStringLiteral("common_auto_trading"));
    F->UseServerPagination->SetChecked(true);
    F->SaveBtnClick();
    // The main window and the shared state each hold the paging mode, and both have to follow the
    // save.
    EXPECT_FALSE(Main.LocalPagination);
    EXPECT_FALSE(State.UseLocalPagination);
    // The first 0 is server paging and the second is the online flag, which is false here because
    // the mode has changed; an unchanged local mode gives "1 1".
    EXPECT_TRUE(Main.Called("ChangePagination 0 0")) << Main.Calls.join('\n').toStdString();
    F->close();
}

} // namespace

// --- Enter ---

namespace {

// Declared ahead because the two types need each other: the table row's functions take the
// fixture, and the fixture takes the row as its parameter.
class EnterInSettingsTest;

// One field of a settings dialog and what the manager does in it before Enter.
struct TEnterInField {
    const char* Name;
    // Opens the dialog on the fixture's profile and main window.
    std::function<QWidget*(EnterInSettingsTest&)> Open;
    // The button and the field are looked up through functions because the table is built before a
    // dialog exists.
    std::function<TKELMButton*(QWidget*)> Button;
    std::function<QWidget*(QWidget*)> Field;
    // Clicks and keys that leave the main button live and the focus in the field.
    std::function<void(QWidget* Field)> Act;
    // What the one press did.
    std::function<void(EnterInSettingsTest&, QWidget*)> Check;
};

// The members are public because the table outside the class takes pointers to them.
class EnterInSettingsTest : public SettingsTest, public ::testing::WithParamInterface<TEnterInField> {
public:
    QWidget* OpenCommon() {
        // The custom volume: its value field is live.
        Profile.AddOptionsSection(QStringLiteral("CommonSettings"))
            ->AddOption(QStringLiteral("setvolume"), 1);
        return Shown(new TCommonSettingsForm(Main, nullptr));
    }
    QWidget* OpenProxy() {
        auto* F = Shown(CreateProxyForm(Main, nullptr));
        // A valid address is filled in first, so Enter in the other proxy fields leads to a save
        // and not to the format notice.
        F->ServerAddressEdt->SetText(QStringLiteral("proxy.example:1080"));
        return F;
    }
    QWidget* OpenPassword() {
        auto* F = Shown(CreateChangePasswordForm(Main, nullptr, 1001, QStringLiteral("pw1001"), true, false));
        // Both fields start valid and equal, so the send button is live before the row's own
        // action begins.
        F->NewPasswordEdt->SetText(QStringLiteral("Abcdefg1"));
        F->RepeatPasswordEdt->SetText(QStringLiteral("Abcdefg1"));
        return F;
    }

    void CommonSaved(QWidget*) {
        // A save makes one ChangePagination call, so counting those lines counts the saves; a
        // second press would give 2.
        EXPECT_EQ(Main.Calls.filter(QStringLiteral("ChangePagination")).size(), 1) << "saved once";
        EXPECT_TRUE(State.CommonSettings);
    }
    void ProxySaved(QWidget* W) {
        // The cast relies on the table: a row with this check has to open the dialog through
        // OpenProxy. Comparing with the fields themselves lets the four proxy rows share the
        // check.
        auto* F = static_cast<TProxyForm*>(W);
        EXPECT_EQ(Value("ProxySettings", "Address").toString(), F->ServerAddressEdt->Text());
        EXPECT_EQ(Value("ProxySettings", "Type").toInt(), F->SocksTypeCmb->ItemIndex());
        EXPECT_EQ(Value("ProxySettings", "Username").toString(), F->UsernameEdt->Text());
        EXPECT_EQ(Value("ProxySettings", "Password").toString(), F->PasswordEdt->Text());
    }
    void PasswordSent(QWidget* W) {
        auto* F = static_cast<TChangePasswordForm*>(W);
        ASSERT_EQ(Main.Requests.Pushed.size(), 1u) << "sent once";
        const auto* Sent = Main.Requests.Find(2003);
        ASSERT_TRUE(Sent);
        // Compares the flag with the chosen kind, so the check fits the row that picks item 1 as
        // well as those that leave the list alone.
        EXPECT_EQ(Sent->Request()->ListParameters[3].Value.toBool(), F->PassTypeCmb->ItemIndex() == 1);
    }
};

// GoogleTest finds this by argument type when it prints a parameter; without it a failure would
// show the row's raw bytes.
void PrintTo(const TEnterInField& Field, std::ostream* Out) {
    *Out << Field.Name;
}

bool HasFocus(QWidget* Field) {
    // These fields are made of several widgets and the focus may sit in an inner edit, so a
    // focused descendant counts too. Without a focused widget the result is false.
    QWidget* Focus = QApplication::focusWidget();
    return Focus && (Focus == Field || Field->isAncestorOf(Focus));
}

// A list's row chosen with the mouse: its value opens the list, the row's click chooses and closes it.
void ChooseRow(QWidget* Field, int Row) {
    auto* Combo = static_cast<TKELMCombobox*>(Field);
    // A box that shows its value as static text is opened by clicking that text, otherwise by its
    // button. The cast gives both branches one pointer type.
    QWidget* Opener = Combo->StaticText()->isVisible() ? static_cast<QWidget*>(Combo->StaticText())
                                                       : Combo->ButtonOpenList();
    ASSERT_TRUE(Opener->isVisible());
    ClickThroughWindow(Opener);
    // The list opens and closes through events, so both changes are waited for; a row clicked too
    // early would have no list under it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Combo->IsDroppedDown(); }));
    QListView* List = Combo->ListBox();
    // visualRect is in the viewport's coordinates, so the click has to go to the viewport and not
    // to the list itself.
    ClickThroughWindow(List->viewport(), List->visualRect(List->model()->index(Row, 0)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Combo->IsDroppedDown(); }));
    EXPECT_EQ(Combo->ItemIndex(), Row);
}

// A typed value: a click into the field's text, Home, the keys.
void TypeInCombo(QWidget* Field, const QString& Keys) {
    auto* Combo = static_cast<TKELMCombobox*>(Field);
    ClickThroughWindow(Combo->Edit());
    // Home removes a selection that the click may have made, so the keys go in front of the old
    // text instead of replacing it: "5" before "1.00" gives "51.00".
    KeyThroughWindow(Combo, Qt::Key_Home);
    TypeThroughWindow(Combo, Keys);
}

void TypeInEdit(QWidget* Field, const QString& Keys) {
    auto* Edit = static_cast<TKELMEditButton*>(Field);
    ClickThroughWindow(Edit->EditText());
    // Puts the cursor at the end without selecting, so the keys extend the text: "1" turns port
    // 1080 into 10801, which is still an integer. With empty Keys the click alone remains, which
    // keeps the two passwords equal.
    Edit->EditText()->end(false);
    TypeThroughWindow(Edit, Keys);
}

// Turns a member pointer into a lookup on an open dialog. TForm must be the type that the row's
// Open creates, since the cast is not checked.
template <class TForm> std::function<TKELMButton*(QWidget*)> ButtonOf(TKELMButton* TForm::*Member) {
    return [Member](QWidget* W) { return static_cast<TForm*>(W)->*Member; };
}
template <class TForm, class TField> std::function<QWidget*(QWidget*)> FieldOf(TField* TForm::*Member) {
    // Unlike ButtonOf, this converts the result to QWidget*, so combo boxes and edits fit one
    // column of the table.
    return [Member](QWidget* W) { return static_cast<QWidget*>(static_cast<TForm*>(W)->*Member); };
}

// A new row must leave its dialog in a state that can be saved or sent, because the test requires
// a live button before Enter. Its Open, member pointers and Check must belong to the same dialog.
const TEnterInField cEnterFields[] = {
    {"CommonVolumeMode", &EnterInSettingsTest::OpenCommon, ButtonOf(&TCommonSettingsForm::SaveBtn),
     FieldOf(&TCommonSettingsForm::VolumeCmb), [](QWidget* Field) { ChooseRow(Field, 2); },
     &EnterInSettingsTest::CommonSaved},
    {"CommonVolume", &EnterInSettingsTest::OpenCommon, ButtonOf(&TCommonSettingsForm::SaveBtn),
     FieldOf(&TCommonSettingsForm::VolumeValueCmb),
     [](QWidget* Field) { TypeInCombo(Field, QStringLiteral("5")); }, &EnterInSettingsTest::CommonSaved},
    {"CommonStopLevelTyped", &EnterInSettingsTest::OpenCommon, ButtonOf(&TCommonSettingsForm::SaveBtn),
     FieldOf(&TCommonSettingsForm::StopLevelCmb),
     [](QWidget* Field) { TypeInCombo(Field, QStringLiteral("7")); }, &EnterInSettingsTest::CommonSaved},
    {"CommonStopLevelChosen", &EnterInSettingsTest::OpenCommon, ButtonOf(&TCommonSettingsForm::SaveBtn),
     FieldOf(&TCommonSettingsForm::StopLevelCmb), [](QWidget* Field) { ChooseRow(Field, 5); },
     &EnterInSettingsTest::CommonSaved},
    {"ProxyAddress", &EnterInSettingsTest::OpenProxy, ButtonOf(&TProxyForm::SaveBtn),
     FieldOf(&TProxyForm::ServerAddressEdt), [](QWidget* Field) { TypeInEdit(Field, QStringLiteral("1")); },
     &EnterInSettingsTest::ProxySaved},
    {"ProxySocksType", &EnterInSettingsTest::OpenProxy, ButtonOf(&TProxyForm::SaveBtn),
     FieldOf(&TProxyForm::SocksTypeCmb), [](QWidget* Field) { ChooseRow(Field, 3); },
     &EnterInSettingsTest::ProxySaved},
    {"ProxyUser", &EnterInSettingsTest::OpenProxy, ButtonOf(&TProxyForm::SaveBtn),
     FieldOf(&TProxyForm::UsernameEdt), [](QWidget* Field) { TypeInEdit(Field, QStringLiteral("ann")); },
     &EnterInSettingsTest::ProxySaved},
    {"ProxyPassword", &EnterInSettingsTest::OpenProxy, ButtonOf(&TProxyForm::SaveBtn),
     FieldOf(&TProxyForm::PasswordEdt), [](QWidget* Field) { TypeInEdit(Field, QStringLiteral("s3cret")); },
     &EnterInSettingsTest::ProxySaved},
    {"PasswordKind", &EnterInSettingsTest::OpenPassword, ButtonOf(&TChangePasswordForm::AdvGlwBtnEdit),
     FieldOf(&TChangePasswordForm::PassTypeCmb), [](QWidget* Field) { ChooseRow(Field, 1); },
     &EnterInSettingsTest::PasswordSent},
    {"PasswordNew", &EnterInSettingsTest::OpenPassword, ButtonOf(&TChangePasswordForm::AdvGlwBtnEdit),
     FieldOf(&TChangePasswordForm::NewPasswordEdt), [](QWidget* Field) { TypeInEdit(Field, QString()); },
     &EnterInSettingsTest::PasswordSent},
    {"PasswordConfirmation", &EnterInSettingsTest::OpenPassword,
     ButtonOf(&TChangePasswordForm::AdvGlwBtnEdit), FieldOf(&TChangePasswordForm::RepeatPasswordEdt),
     [](QWidget* Field) { TypeInEdit(Field, QString()); }, &EnterInSettingsTest::PasswordSent},
};

} // namespace

// Enter in any field of a settings dialog, a list included, presses the dialog's main button once,
// as in every other window, and the focus stays where the manager left it.
TEST_P(EnterInSettingsTest, PressesTheMainButtonOnce) {
    const TEnterInField& C = GetParam();
    QWidget* W = C.Open(*this);
    ASSERT_TRUE(W);
    W->activateWindow();
    // Keyboard focus belongs to the active window, so the clicks and keys below wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(W));
    TKELMButton* Button = C.Button(W);
    QWidget* Field = C.Field(W);
    int Presses = 0;
    // The old handler is copied into the lambda before the assignment replaces it. Calling it
    // after counting keeps the real save or send working, which C.Check depends on.
    Button->OnClick = [&Presses, Click = Button->OnClick](TAdvSmoothPanel* Sender) {
        ++Presses;
        Click(Sender);
    };
    C.Act(Field);
    // An ASSERT inside ChooseRow leaves that helper alone, so the test has to stop here itself.
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Button->isEnabled()) << "what was done leaves the button live";
    ASSERT_TRUE(HasFocus(Field)) << "the focus is in the field";
    // Choosing a row or typing must not press the button, or the count after Enter would prove
    // nothing.
    EXPECT_EQ(Presses, 0);
    // The key goes in through the window, not straight to the button or the field, so the focus
    // decides who gets it, as it does for a user.
    KeyThroughWindow(W, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Presses, 1);
    EXPECT_TRUE(HasFocus(Field)) << "Enter does not move on like Tab";
    C.Check(*this, W);
    Picture(W, QStringLiteral("enter_") + QLatin1String(C.Name));
    W->close();
}

// The names become parts of test names, so they have to be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Fields, EnterInSettingsTest, ::testing::ValuesIn(cEnterFields),
                         [](const ::testing::TestParamInfo<TEnterInField>& I) { return I.param.Name; });
