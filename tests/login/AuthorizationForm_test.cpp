// The login dialog offscreen: its fields and saved logins, the remember-password box, the errors of
// each field, auto-login, and the refusals of the demo peer (wrong password, forbidden address).

#include "NoticeChecks.h"
#include "TextWaysIn.h"
#include "login/Login_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/KelmTypes.h"
#include "NetworkLayer/Unit_Server.h"
#include "NetworkLayer/cipher/CipherClasses.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMContextMenu/KELMContextMenu.h"
#include "components/KELMEditButton/KELMEditButton.h"
#include "components/KELMHint/KELMHint.h"
#include "components/KELMRadioButton/KELMRadioButton.h"
#include "connections/Connections.h"
#include "connections/PasswordKey.h"
#include "connections/login/AuthorizationForm.h"
#include "connections/login/ProxyForm.h"
#include "platform/widgets/AdvGlowImageButton.h"
#include "windows/WindowFrame.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

namespace {

// The main window of these tests: the login main window, whose login outcomes reach the login
// module as the real main window passes them on.
class TDialogMainForm : public TLoginMainForm {
public:
    TDialogMainForm() {
        OnConnectToServer = [this] {
            ++AfterConnectSteps;
            if (Link && Link->Connected())
                Link->Authorize(UserID, UserPassword, Messages.AnswerHandler());
            else
                ::OnConnectionFailed(cseNoResponseFromServer);
        };
        OnConnectToServerAndAuthorize = [this](const TConnectingSettings& Settings) {
            if (ConnectionsStore)
                ConnectionsStore->CurrentConnectingSettings = Settings;
            UserID = Settings.ManagerID;
            UserPassword = Settings.Password;
            ServerAddressList = QStringList{Settings.Server.GetServerAddressText()};
            StartThread();
        };
    }
    void OnAuthorizationFailed(TConnectingSettingsError Error) override {
        TRecordingMainForm::OnAuthorizationFailed(Error);
        ::OnAuthorizationFailed(Error);
    }
    void CloseAuthorizationForm() override {
        TRecordingMainForm::CloseAuthorizationForm();
        ::CloseAuthorizationForm();
    }
};

class LoginDialogTest : public ConnectingTest {
protected:
    void SetUp() override {
        ConnectingTest::SetUp();
        Main.reset();
        Dialog = std::make_unique<TDialogMainForm>();
        Main.reset(Dialog.get()); // the base fixture's waits and tear-down use it
        InitPasswordCipherKey(Cypher, nullptr);
        Dialog->ConnectionsStore = &Store;
        Dialog->Cypher = &Cypher;
        SetAuthorizationMainForm(Dialog.get(), nullptr);
    }
    void TearDown() override {
        if (TAuthorizationForm* F = AuthorizationForm())
            delete F;
        SetAuthorizationMainForm(nullptr, nullptr);
        Main.release();
        Dialog.reset();
        ConnectingTest::TearDown();
    }
    // A saved login, as a successful login leaves it.
    void Save(const QString& Address, int ID, const QString& Name, const QString& Password,
              bool Keep = true) {
        Store.CurrentConnectingSettings =
            Store.GetConnectingSettings(Address, QString::number(ID), Keep, Password);
        ASSERT_EQ(Store.CurrentConnectingSettings.Error, cseNone);
        Store.AfterReceivingServerName(Name);
    }
    QString PeerAddress() const { return QStringLiteral("127.0.0.1:%1").arg(Port); }
    // The login window as start-up opens it.
    TAuthorizationForm* Open(const QString& Key = QString()) {
        ShowAuthorization(Key, false);
        TAuthorizationForm* F = AuthorizationForm();
        EXPECT_TRUE(F);
        if (F) {
            QApplication::setActiveWindow(F);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(F));
        }
        return F;
    }
    static void Type(TKELMEditButton* Field, const QString& Text) { TypeInto(Field, Text); }
    static void Picture(QWidget* W, const QString& Name) { SaveLoginPicture(W, Name); }
    // The list's captions, sorted (logins saved within one second have no fixed order).
    static QStringList Captions(TAuthorizationForm* F) {
        QStringList R;
        for (int Row = 0; Row < F->ConnectionsList->count(); ++Row)
            R << F->ConnectionsList->Caption(Row);
        R.sort();
        return R;
    }
    int Attempts() const { return int(Dialog->CallsOf("ConnectToServerAndAuthorize").size()); }

    std::unique_ptr<TDialogMainForm> Dialog;
    TKelmRijndael Cypher;
    TConnections Store{&Cypher};
};

TEST_F(LoginDialogTest, ShowsTheSavedLoginsAndTheLastOne) {
    Save("10.0.0.1:8901", 5, "Main", "Secret1");
    Save(PeerAddress(), 99, "Demo", "demo");
    TAuthorizationForm* F = Open(QStringLiteral("Demo - 99"));
    ASSERT_TRUE(F);
    EXPECT_EQ(F->size(), QSize(570, 428));
    EXPECT_EQ(F->IDEdit->geometry(), QRect(52, 96, 228, 28));
    EXPECT_EQ(F->PasswordEdit->geometry(), QRect(52, 158, 228, 28));
    EXPECT_EQ(F->ServerList->geometry(), QRect(52, 256, 228, 28));
    EXPECT_EQ(F->AuthorizationBtn->geometry(), QRect(52, 318, 228, 32));
    EXPECT_EQ(F->CaptionLbl->text(), QStringLiteral("Sign in to the KELM Manager"));
    EXPECT_EQ(F->AuthorizationBtn->ButtonSettings().Text(), QStringLiteral("Sign in"));
    // Each item the key above the address.
    EXPECT_EQ(Captions(F), (QStringList{"<font>Demo - 99</font>", "<font>Main - 5</font>"}));
    const int Demo = F->ConnectionsList->Caption(0).contains("Demo") ? 0 : 1;
    EXPECT_EQ(F->ConnectionsList->item(Demo)->data(TConnectionsListBox::NotesRole).toString(),
              "<font>" + PeerAddress() + "</font>");
    EXPECT_FALSE(F->NoConnectionsPnl->isVisible());
    // The last login fills the form, its password deciphered and masked.
    EXPECT_EQ(F->IDEdit->Text(), QStringLiteral("99"));
    EXPECT_EQ(F->PasswordEdit->Text(), QStringLiteral("demo"));
    EXPECT_EQ(F->PasswordEdit->EditType(), kstPassword);
    EXPECT_EQ(F->ServerList->Text(), PeerAddress());
    EXPECT_TRUE(F->SavePasswordCheck->Checked());
    EXPECT_TRUE(F->AuthorizationBtn->isEnabled());
    Picture(F, QStringLiteral("login_saved_connections"));

    // Another item fills the form from it.
    F->ConnectionsList->SelectRow(1 - Demo);
    EXPECT_EQ(F->IDEdit->Text(), QStringLiteral("5"));
    EXPECT_EQ(F->PasswordEdit->Text(), QStringLiteral("Secret1"));
    EXPECT_EQ(F->ServerList->Text(), QStringLiteral("10.0.0.1:8901"));

    // The eye shows the password and hides it again.
    QTest::mouseClick(F->PasswordEdit->Button(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(F->PasswordEdit->EditType(), kstString);
    Picture(F, QStringLiteral("login_password_shown"));
    QTest::mouseClick(F->PasswordEdit->Button(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(F->PasswordEdit->EditType(), kstPassword);
}

TEST_F(LoginDialogTest, WithoutSavedLoginsTheFormIsEmpty) {
    TAuthorizationForm* F = Open();
    ASSERT_TRUE(F);
    EXPECT_TRUE(F->NoConnectionsPnl->isVisible());
    EXPECT_FALSE(F->ConnectionsList->isVisible());
    EXPECT_EQ(F->NoConnectionLbl->text(), QStringLiteral("No saved connections"));
    EXPECT_TRUE(F->IDEdit->Text().isEmpty());
    EXPECT_TRUE(F->SavePasswordCheck->Checked());
    EXPECT_FALSE(F->AuthorizationBtn->isEnabled());
    EXPECT_TRUE(F->IDEdit->EditText()->hasFocus());
    Picture(F, QStringLiteral("login_empty"));
}

TEST_F(LoginDialogTest, ManagerIdTakesDigitsOnly) {
    TAuthorizationForm* F = Open();
    ASSERT_TRUE(F);
    Type(F->IDEdit, QStringLiteral("1a2b"));
    EXPECT_EQ(F->IDEdit->Text(), QStringLiteral("12"));
    Type(F->IDEdit, QStringLiteral("345"));
    EXPECT_EQ(F->IDEdit->Text(), QStringLiteral("1234")); // four digits at most
    for (const auto& [Pasted, Result] : {std::pair{"12a", ""}, std::pair{"123", "123"}}) {
        F->IDEdit->SetText(QString());
        QApplication::clipboard()->setText(QString::fromLatin1(Pasted));
        F->IDEdit->EditText()->setFocus();
        // As the desktop sends it: Ctrl+V carries its control character.
        QTest::sendKeyEvent(QTest::Click, F->IDEdit->EditText(), Qt::Key_V, QChar(0x16), Qt::ControlModifier);
        EXPECT_EQ(F->IDEdit->Text(), QString::fromLatin1(Result)) << Pasted;
    }
}

// The ID is read as 0 to 9 only, however it comes in: a digit of another script (Arabic-Indic,
// full-width) would pass as a digit and be refused at the login. Typed, each key is taken or not;
// pasted or dropped, the text is taken whole or not at all.
TEST_F(LoginDialogTest, ManagerIdTakesTheDigitsZeroToNineOnlyEveryWayIn) {
    TAuthorizationForm* F = Open();
    ASSERT_TRUE(F);
    const struct {
        QString Text;
        QString Typed;  // after typing it key by key
        QString Pasted; // after any other way in
    } Rows[] = {
        {QStringLiteral("1234"), QStringLiteral("1234"), QStringLiteral("1234")},
        {QStringLiteral("\u0661\u0662\u0663"), QString(), QString()},        // Arabic-Indic 123
        {QStringLiteral("1\u0662\u06F33"), QStringLiteral("13"), QString()}, // with Eastern ones
        {QStringLiteral("\uFF17\uFF18"), QString(), QString()},              // full-width 78
        {QStringLiteral("12a"), QStringLiteral("12"), QString()},
    };
    for (const auto& Row : Rows)
        for (const TWayIn Way : AllWaysIn()) {
            SCOPED_TRACE(Row.Text.toStdString() + " " + WayName(Way));
            F->IDEdit->SetText(QString());
            if (!BringIn(F->IDEdit->EditText(), Row.Text, Way))
                continue; // the way does not exist here
            const QString Expected = Way == wiType ? Row.Typed : Row.Pasted;
            // Whether a text of digits arrives by a shortcut depends on how the harness spells the
            // key; what never arrives is a digit of another script.
            if (Way == wiType || Expected.isEmpty())
                EXPECT_EQ(F->IDEdit->Text(), Expected);
            else
                EXPECT_TRUE(F->IDEdit->Text().isEmpty() || IsDecimalDigits(F->IDEdit->Text()));
        }
}

// Input refused before anything is sent: the error under the right field.
struct TFieldError {
    const char* Name;
    const char* ID;
    const char* Password;
    const char* Server;
    bool OnServer;      // the server field is in error, else the ID and password fields
    const char* Text;   // in the error panel; "" : no panel
    bool ButtonEnabled; // afterwards
};

class LoginFieldErrorTest : public LoginDialogTest, public ::testing::WithParamInterface<TFieldError> {};

TEST_P(LoginFieldErrorTest, ShowsTheErrorOnItsField) {
    const TFieldError& C = GetParam();
    TAuthorizationForm* F = Open();
    ASSERT_TRUE(F);
    Type(F->IDEdit, QString::fromLatin1(C.ID));
    Type(F->PasswordEdit, QString::fromLatin1(C.Password));
    Type(F->ServerList, QString::fromLatin1(C.Server));
    ASSERT_TRUE(F->AuthorizationBtn->isEnabled());
    QTest::keyClick(F->ServerList->EditText(), Qt::Key_Return);
    EXPECT_EQ(Attempts(), 0);
    EXPECT_EQ(F->ServerList->IsHasError(), C.OnServer);
    EXPECT_EQ(F->IDEdit->IsHasError(), !C.OnServer);
    EXPECT_EQ(F->PasswordEdit->IsHasError(), !C.OnServer);
    EXPECT_EQ(F->ErrorPnl->isVisible(), *C.Text != 0);
    EXPECT_EQ(F->ErrorLbl->text(), QString::fromUtf8(C.Text));
    const TKELMEditButton* Field = C.OnServer ? F->ServerList : F->PasswordEdit;
    if (*C.Text) {
        EXPECT_EQ(F->ErrorPnl->y(), Field->geometry().bottom() + 5);
    }
    EXPECT_EQ(F->AuthorizationBtn->isEnabled(), C.ButtonEnabled);
    EXPECT_FALSE(F->IsConnecting());
    Picture(F, QStringLiteral("login_error_") + C.Name);
    // Leaving the error panel moves its text into the hints of the fields in error.
    if (*C.Text) {
        F->IDEdit->EditText()->setFocus();
        QApplication::processEvents();
        EXPECT_FALSE(F->ErrorPnl->isVisible());
        EXPECT_EQ(Field->Hint(), QString::fromUtf8(C.Text));
    }
    // Editing a field leaves the error state.
    F->IDEdit->EditText()->setFocus();
    QTest::keyClick(F->IDEdit->EditText(), Qt::Key_Backspace);
    EXPECT_FALSE(F->ServerList->IsHasError() || F->IDEdit->IsHasError());
    EXPECT_TRUE(F->AuthorizationBtn->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Login, LoginFieldErrorTest,
    ::testing::Values(
        TFieldError{"OtherScheme", "99", "demo", "ftp://127.0.0.1:4901", true, "Invalid server", false},
        TFieldError{"BadHost", "99", "demo", "local_host:4901", true, "Invalid server", false},
        TFieldError{"NoPort", "99", "demo", "127.0.0.1", true, "Server's port not specified", false},
        TFieldError{"ManagerIDOutOfRange", "9999", "demo", "127.0.0.1:4901", false,
                    "Invalid manager ID or password", false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(LoginDialogTest, AnErrorFollowsTheLanguageAndTheFeedbackCommandTheSettings) {
    TAuthorizationForm* F = Open();
    ASSERT_TRUE(F);
    Dialog->Data->ServerMainSettingsInfo.TelegramBotToken = QStringLiteral("token");
    F->DisplayError(cseWrongPassword);
    EXPECT_TRUE(Dialog->Called("Disable FeedBackMI")); // no chat id
    Dialog->Data->ServerMainSettingsInfo.TelegramChannelID = QStringLiteral("42");
    F->DisplayError(cseIPForbidden);
    EXPECT_TRUE(Dialog->Called("Enable FeedBackMI"));
    const QString English = cSMTIPForbidden;
    cSMTIPForbidden = QStringLiteral("IP-Adresse gesperrt");
    F->InitLang();
    EXPECT_EQ(F->ErrorLbl->text(), cSMTIPForbidden);
    // Once moved into the hints, a new language reaches the hints.
    F->ErrorPnlExit();
    cSMTIPForbidden = English;
    F->InitLang();
    EXPECT_EQ(F->IDEdit->Hint(), English);
    EXPECT_EQ(F->PasswordEdit->Hint(), English);
}

TEST_F(LoginDialogTest, WithoutAPasswordNothingIsSent) {
    TAuthorizationForm* F = Open();
    ASSERT_TRUE(F);
    Type(F->IDEdit, QStringLiteral("12"));
    Type(F->ServerList, PeerAddress());
    EXPECT_FALSE(F->AuthorizationBtn->isEnabled());
    QTest::keyClick(F->IDEdit->EditText(), Qt::Key_Return);
    F->ConnectionsList->itemDoubleClicked(nullptr);
    EXPECT_EQ(Attempts(), 0);
}

// The demo peer's refusals reach the dialog through the dispatchers; the dialog stays usable.
struct TRefusal {
    const char* Name;
    const char* Password;
    TRequestResult Scripted; // the peer refuses the login with this result; rrSuccess: its own verdict
    const char* Text;
    bool OnLogin; // the ID and password are marked; else the server field, and "Sign in" stays live
};

class LoginRefusalTest : public LoginDialogTest, public ::testing::WithParamInterface<TRefusal> {};

TEST_P(LoginRefusalTest, ShowsTheRefusalAndStaysUsable) {
    const TRefusal& C = GetParam();
    if (C.Scripted != rrSuccess)
        Peer->Server().SetScript(2001, [Result = C.Scripted](TPeerSession&, const TBaseMessage&) {
            TPeerReply Reply;
            Reply.Result = WireOf(Result);
            return Reply;
        });
    TAuthorizationForm* F = Open();
    ASSERT_TRUE(F);
    Type(F->IDEdit, QStringLiteral("99"));
    Type(F->PasswordEdit, QString::fromLatin1(C.Password));
    Type(F->ServerList, PeerAddress());
    // Two clicks in a row start one attempt.
    F->AuthorizationBtnClick();
    F->AuthorizationBtnClick();
    EXPECT_TRUE(F->IsConnecting());
    EXPECT_EQ(F->AuthorizationBtn->ButtonSettings().Text(), QStringLiteral("Connecting..."));
    EXPECT_TRUE(Dialog->Called("Lock TAuthorizationForm"));
    Picture(F, QStringLiteral("login_connecting"));
    ASSERT_TRUE(PumpUntil([&] { return !F->IsConnecting(); }, 20000));
    EXPECT_EQ(Attempts(), 1);
    EXPECT_EQ(AuthorizationForm(), F);
    EXPECT_TRUE(Dialog->Called("Unlock TAuthorizationForm"));
    EXPECT_EQ(F->ErrorLbl->text(), QString::fromUtf8(C.Text));
    EXPECT_TRUE(F->ErrorPnl->isVisible());
    EXPECT_EQ(F->IDEdit->IsHasError(), C.OnLogin);
    EXPECT_EQ(F->PasswordEdit->IsHasError(), C.OnLogin);
    EXPECT_EQ(F->ServerList->IsHasError(), !C.OnLogin);
    EXPECT_EQ(F->ErrorPnl->y(), (C.OnLogin ? F->PasswordEdit : F->ServerList)->geometry().bottom() + 5);
    EXPECT_EQ(F->AuthorizationBtn->isEnabled(), !C.OnLogin);
    EXPECT_TRUE(Dialog->Called("StopReconnect"));
    // The console tries no more by itself: the manager does, from the dialog.
    EXPECT_FALSE(Dialog->Reconnect);
    // The save-password box stays in sight clear of the error and can be changed meanwhile.
    EXPECT_TRUE(F->SavePasswordCheck->isVisible());
    EXPECT_FALSE(F->SavePasswordCheck->geometry().intersects(F->ErrorPnl->geometry()));
    if (C.OnLogin) {
        EXPECT_LT(F->SavePasswordCheck->geometry().bottom(), F->ServerLbl->y());
    }
    Picture(F, QStringLiteral("login_refused_") + C.Name);
    const bool Ticked = F->SavePasswordCheck->Checked();
    F->SavePasswordCheck->SetChecked(!Ticked);
    EXPECT_EQ(F->SavePasswordCheck->Checked(), !Ticked);
    F->ErrorPnlExit();
    EXPECT_EQ(F->SavePasswordCheck->y(), 198);
    if (!C.OnLogin) {
        // The same login goes out again as it stands.
        Peer->Server().SetScript(2001, nullptr);
        F->AuthorizationBtnClick();
        ASSERT_TRUE(PumpUntil([] { return !AuthorizationForm(); }, 20000));
        EXPECT_EQ(Attempts(), 2);
        return;
    }
    // A corrected password goes out as a new attempt.
    F->PasswordEdit->SetText(QString());
    Type(F->PasswordEdit, QStringLiteral("demo"));
    EXPECT_TRUE(F->AuthorizationBtn->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Login, LoginRefusalTest,
    ::testing::Values(TRefusal{"WrongPassword", "wrong", rrSuccess, "Invalid manager ID or password", true},
                      TRefusal{"IPForbidden", "demo", rrIpForbidden, "Your IP address is blacklisted", true},
                      // A first login while the server holds a link of the manager: its own words.
                      TRefusal{"AlreadyAuthorized", "demo", rrAlreadyAuthorized, "Already authorized", false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(LoginDialogTest, ASuccessfulLoginClosesTheDialog) {
    TAuthorizationForm* F = Open();
    ASSERT_TRUE(F);
    Type(F->IDEdit, QStringLiteral("99"));
    Type(F->PasswordEdit, QStringLiteral("demo"));
    Type(F->ServerList, PeerAddress());
    QTest::mouseClick(F->SavePasswordCheck, Qt::LeftButton, {}, QPoint(7, 7)); // not to be saved
    EXPECT_FALSE(F->SavePasswordCheck->Checked());
    QTest::keyClick(F->PasswordEdit->EditText(), Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return !AuthorizationForm(); }, 20000));
    EXPECT_EQ(Attempts(), 1);
    EXPECT_FALSE(Store.CurrentConnectingSettings.IsAllowSavePassword);
    EXPECT_EQ(Peer->LoggedInSessions(), 1);
}

TEST_F(LoginDialogTest, AutoLoginWithTheLastSavedLogin) {
    Save(PeerAddress(), 99, "Demo", "demo");
    ShowAuthorization(Store.LastConnectionKey.ToString(), true);
    EXPECT_FALSE(AuthorizationForm());
    EXPECT_EQ(Attempts(), 1);
    EXPECT_TRUE(OpenLoginOnFailure());
    ASSERT_TRUE(PumpUntil([&] { return Peer->LoggedInSessions() == 1; }, 20000));
    EXPECT_FALSE(AuthorizationForm());
}

TEST_F(LoginDialogTest, AutoLoginThatFailsOpensTheDialogWithTheError) {
    Save("127.0.0.1:1", 99, "Gone", "demo");
    ShowAuthorization(QStringLiteral("Gone - 99"), true);
    ASSERT_TRUE(PumpUntil([&] { return AuthorizationForm() != nullptr; }, 20000));
    TAuthorizationForm* F = AuthorizationForm();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(F));
    EXPECT_FALSE(OpenLoginOnFailure());
    EXPECT_EQ(F->ErrorLbl->text(), QStringLiteral("No response from the server"));
    EXPECT_TRUE(F->ServerList->IsHasError());
    EXPECT_TRUE(F->AuthorizationBtn->isEnabled()); // may be tried again at once
    EXPECT_EQ(F->IDEdit->Text(), QStringLiteral("99"));
    Picture(F, QStringLiteral("login_no_response"));
}

// A login refused after a reconnect while a modal window is open (a trading window the server's
// request holds): the dialog it opens takes the clicks and keys, and the held window is still there.
TEST_F(LoginDialogTest, ALoginRefusedBehindAModalWindowOpensAboveIt) {
    Save(PeerAddress(), 5, "Main", "Secret1");
    QWidget Held;
    Held.setWindowModality(Qt::ApplicationModal);
    Held.resize(300, 200);
    Held.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Held));
    ASSERT_EQ(QApplication::activeModalWidget(), &Held);
    OnAuthorizationFailed(cseNoResponseFromServer);
    ASSERT_TRUE(PumpUntil([&] { return AuthorizationForm() != nullptr; }, 20000));
    TAuthorizationForm* F = AuthorizationForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(F));
    EXPECT_EQ(QApplication::activeModalWidget(), F) << "the held window keeps the login from the manager";
    EXPECT_TRUE(Held.isVisible());
    F->close();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), &Held);
}

TEST_F(LoginDialogTest, AutoLoginNeedsASavedPassword) {
    Save(PeerAddress(), 99, "Demo", "demo", false);
    ShowAuthorization(QStringLiteral("Demo - 99"), true);
    EXPECT_EQ(Attempts(), 0);
    TAuthorizationForm* F = AuthorizationForm();
    ASSERT_TRUE(F);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(F));
    EXPECT_EQ(F->IDEdit->Text(), QStringLiteral("99"));
    EXPECT_FALSE(F->SavePasswordCheck->Checked());
    EXPECT_TRUE(F->PasswordEdit->EditText()->hasFocus());
}

TEST_F(LoginDialogTest, SearchFiltersAndHighlights) {
    Save("10.0.0.1:8901", 5, "Main", "x");
    Save("10.0.0.2:8901", 7, "Demo", "x");
    Save("10.0.0.3:8901", 8, "Desk", "x");
    TAuthorizationForm* F = Open();
    ASSERT_TRUE(F);
    Type(F->SearchConnectionEdit, QStringLiteral("d"));
    EXPECT_EQ(F->ConnectionsList->count(), 3); // one character: no filter
    EXPECT_FALSE(F->ConnectionsList->Caption(0).contains("color"));
    Type(F->SearchConnectionEdit, QStringLiteral("E"));
    EXPECT_EQ(Captions(F), (QStringList{"<font><font color=\"#4C84E1\">De</font>mo - 7</font>",
                                        "<font><font color=\"#4C84E1\">De</font>sk - 8</font>"}));
    Picture(F, QStringLiteral("login_search"));
    F->SearchConnectionEdit->SetText(QStringLiteral("zz"));
    EXPECT_EQ(F->ConnectionsList->count(), 0);
    EXPECT_EQ(F->NoConnectionLbl->text(), QStringLiteral("No connections found"));
}

TEST_F(LoginDialogTest, DeletingTheOnlyLoginClearsTheForm) {
    Save(PeerAddress(), 99, "Demo", "demo");
    TAuthorizationForm* F = Open(QStringLiteral("Demo - 99"));
    ASSERT_TRUE(F);
    F->ConnectionsList->SelectRow(0);
    F->ConnectionsMenuPopup();
    EXPECT_TRUE(F->ConnectionsMenu->Items().last().Enabled);
    F->DeleteConnection();
    EXPECT_TRUE(Store.IsEmpty());
    EXPECT_TRUE(F->NoConnectionsPnl->isVisible());
    EXPECT_EQ(F->NoConnectionLbl->text(), QStringLiteral("No saved connections"));
    EXPECT_TRUE(F->IDEdit->Text().isEmpty());
    EXPECT_TRUE(F->PasswordEdit->Text().isEmpty());
    F->ConnectionsMenuPopup();
    EXPECT_FALSE(F->ConnectionsMenu->Items().last().Enabled);
    EXPECT_EQ(F->ConnectionsMenu->Items().last().ImageIndex, 2);
}

TEST_F(LoginDialogTest, SortingByDateTwiceFlipsItsIcon) {
    Save("10.0.0.1:8901", 5, "Main", "x");
    TAuthorizationForm* F = Open();
    ASSERT_TRUE(F);
    QList<int> Icons;
    for (int I = 0; I < 2; ++I) {
        F->SortConnectionByDate();
        F->ConnectionsMenuPopup();
        Icons << F->ConnectionsMenu->Items()[1].ImageIndex;
    }
    EXPECT_EQ(Icons, (QList<int>{4, 3}));
}

TEST_F(LoginDialogTest, TheCurrentConnectionIsMarkedWhileOnline) {
    Save("10.0.0.1:8901", 5, "Main", "x");
    Save("10.0.0.2:8901", 7, "Demo", "x");
    TAuthorizationForm* F = Open();
    ASSERT_TRUE(F);
    Store.CurrentConnectingSettings = Store.GetConnectingSettings(QStringLiteral("Main - 5"));
    Dialog->OnlineServerStatus = true;
    F->ColorCurrentConnection();
    EXPECT_EQ(Captions(F), (QStringList{"<b><font color=\"#4C84E1\"><font>Main - 5</font></font></b>",
                                        "<font>Demo - 7</font>"}));
    Picture(F, QStringLiteral("login_online"));
    Dialog->OnlineServerStatus = false;
    F->ColorCurrentConnection();
    EXPECT_EQ(Captions(F), (QStringList{"<font>Demo - 7</font>", "<font>Main - 5</font>"}));
}

TEST_F(LoginDialogTest, TheCaptionPanelFramesAndMovesTheWindow) {
    TAuthorizationForm* F = Open();
    ASSERT_TRUE(F);
    const TWindowFrame* Frame = TWindowFrame::Of(F);
    ASSERT_TRUE(Frame);
    EXPECT_EQ(Frame->CaptionStrip(), F->CaptionPnl);
    EXPECT_EQ(Frame->Border()->geometry(), F->rect());
    EXPECT_EQ(F->size(), QSize(570, 428)); // its own strip: nothing added
    EXPECT_EQ(F->CaptionLbl->text(), QStringLiteral("Sign in to the KELM Manager"));
    const QPoint Before = F->pos();
    const QPoint At(200, 12), Global = F->CaptionPnl->mapToGlobal(At);
    QMouseEvent Press(QEvent::MouseButtonPress, QPointF(At), QPointF(Global), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(F->CaptionPnl, &Press);
    QMouseEvent Move(QEvent::MouseMove, QPointF(At + QPoint(30, 15)), QPointF(Global + QPoint(30, 15)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(F->CaptionPnl, &Move);
    QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(At + QPoint(30, 15)),
                        QPointF(Global + QPoint(30, 15)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(F->CaptionPnl, &Release);
    EXPECT_EQ(F->pos(), Before + QPoint(30, 15));
    // Locked while connecting, the caption still moves the window.
    F->LockForm();
    EXPECT_TRUE(F->CaptionPnl->isEnabled());
    EXPECT_FALSE(F->IDEdit->isEnabled());
    Picture(F, QStringLiteral("login_frame"));
}

// The proxy refused the login: its two-line notice under the server field. The manager changes the
// proxy in its settings meanwhile, which moves the notice into the server field's red tip; the tip
// then stands clear of Sign in and of every field and caption of the dialog, so that the first press
// on Sign in tries the login again.
TEST_F(LoginDialogTest, AProxyRefusalsTipLeavesSignInToTheFirstPress) {
    TOptionsSection Profile;
    Profile.SetCaption(QStringLiteral("UserProfile"));
    TOptionsSection* Proxy = Profile.AddOptionsSection(QStringLiteral("ProxySettings"));
    Proxy->AddOption(QStringLiteral("Use"), true);
    Proxy->AddOption(QStringLiteral("Address"), QStringLiteral("proxy.example.com:1080"));
    Proxy->AddOption(QStringLiteral("Username"), QStringLiteral("bob"));
    Proxy->AddOption(QStringLiteral("Password"), QStringLiteral("pw"));
    Proxy->AddOption(QStringLiteral("Type"), 0);
    Dialog->Profile = &Profile;
    // The attempt stays open: the test looks only at whether one starts.
    Dialog->OnConnectToServerAndAuthorize = [](const TConnectingSettings&) {};
    TAuthorizationForm* F = Open();
    ASSERT_TRUE(F);
    Type(F->IDEdit, QStringLiteral("99"));
    Type(F->PasswordEdit, QStringLiteral("demo"));
    Type(F->ServerList, PeerAddress());
    F->DisplayError(cseProxyRefusedCredentials);
    ASSERT_TRUE(F->ErrorPnl->isVisible());
    ASSERT_GT(F->ErrorPnl->height(), 26) << "a notice of one line";
    ASSERT_TRUE(F->AuthorizationBtn->isEnabled());
    const QString Told = F->ErrorLbl->text();
    Picture(F, QStringLiteral("login_proxy_refused"));

    // The proxy's settings take the focus from the notice; another address is saved.
    TProxyForm* Settings = CreateProxyForm(*Dialog, F);
    Settings->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Settings));
    QApplication::setActiveWindow(Settings);
    Settings->ServerAddressEdt->SetFocus();
    QApplication::processEvents();
    Settings->ServerAddressEdt->SetText(QStringLiteral("proxy2.example.com:1080"));
    Settings->SaveBtn->Click();
    Settings->close(); // it frees itself
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_FALSE(F->ErrorPnl->isVisible());
    EXPECT_EQ(F->ServerList->Hint(), Told);

    // Back in the dialog, the pointer over the server field shows the tip.
    QApplication::setActiveWindow(F);
    F->ServerList->SetFocus();
    QApplication::processEvents();
    const QPointF Inside(10, 10);
    QEnterEvent Enter(Inside, Inside, QPointF(F->ServerList->mapToGlobal(QPoint(10, 10))));
    QApplication::sendEvent(F->ServerList, &Enter);
    QApplication::processEvents();
    TKELMHint* Tip = F->ServerList->KELMHint();
    ASSERT_TRUE(Tip->isVisible());
    EXPECT_TRUE(Tip->IsError());
    EXPECT_EQ(Tip->HintText(), Told);
    const QRect At = Tip->frameGeometry();
    EXPECT_TRUE(F->screen()->availableGeometry().contains(At));
    EXPECT_FALSE(At.intersects(QRect(F->ServerList->mapToGlobal(QPoint(0, 0)), F->ServerList->size())));
    for (const TWindowPart& Part : WindowParts(F))
        if (Part.Widget != F->ServerList && !F->ServerList->isAncestorOf(Part.Widget)) {
            EXPECT_FALSE(At.intersects(Part.Area)) << "covers " << Part.Name.toStdString();
        }
    Picture(F, QStringLiteral("login_proxy_refusal_tip"));
    // The first press on Sign in goes to Sign in, and tries the login.
    EXPECT_TRUE(PressAtMiddleReaches(F->AuthorizationBtn));
    ASSERT_EQ(Attempts(), 0);
    TClickSequence(F->AuthorizationBtn->mapToGlobal(F->AuthorizationBtn->rect().center())).Click(0);
    QApplication::processEvents();
    EXPECT_EQ(Attempts(), 1);
    Dialog->Profile = nullptr;
}

TEST_F(LoginDialogTest, ReleasedWithoutAnOutcomeTheManagerMayRetryAtOnce) {
    // The attempt stays open: no connection thread answers it.
    Dialog->OnConnectToServerAndAuthorize = [](const TConnectingSettings&) {};
    TAuthorizationForm* F = Open();
    ASSERT_TRUE(F);
    Type(F->IDEdit, QStringLiteral("99"));
    Type(F->PasswordEdit, QStringLiteral("demo"));
    Type(F->ServerList, PeerAddress());
    F->AuthorizationBtnClick();
    ASSERT_TRUE(F->IsConnecting());
    F->LockForm();
    // The link dropped: the registry lets every window go, no error follows.
    Dialog->UnlockAll();
    F->UnLockForm();
    QApplication::processEvents();
    EXPECT_FALSE(F->IsConnecting());
    EXPECT_EQ(F->AuthorizationBtn->ButtonSettings().Text(), QStringLiteral("Sign in"));
    EXPECT_TRUE(F->AuthorizationBtn->isEnabled());
    F->AuthorizationBtnClick();
    EXPECT_EQ(Attempts(), 2);
    // A release followed at once by the refusal shows the refusal.
    Dialog->UnlockAll();
    F->UnLockForm();
    OnAuthorizationFailed(cseWrongPassword);
    QApplication::processEvents();
    EXPECT_EQ(F->LastError(), cseWrongPassword);
    EXPECT_TRUE(F->ErrorPnl->isVisible());
}

TEST_F(LoginDialogTest, TheServerGivenAtStartFillsTheServerField) {
    Save("10.0.0.1:8901", 5, "Main", "Secret1");
    SetStartingServerAddress(PeerAddress());
    // The last login is on another server: no automatic login there, the given server is shown.
    ShowAuthorization(QStringLiteral("Main - 5"), true);
    EXPECT_EQ(Attempts(), 0);
    TAuthorizationForm* F = AuthorizationForm();
    ASSERT_TRUE(F);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(F));
    EXPECT_EQ(F->ServerList->Text(), PeerAddress());
    EXPECT_TRUE(F->IDEdit->Text().isEmpty());
    EXPECT_TRUE(F->PasswordEdit->Text().isEmpty());
    EXPECT_TRUE(F->SavePasswordCheck->Checked());
    Picture(F, QStringLiteral("login_given_server"));
    // Only once: the next opening shows the last login again.
    ShowAuthorization(QStringLiteral("Main - 5"), false);
    ASSERT_TRUE(AuthorizationForm());
    EXPECT_EQ(AuthorizationForm()->ServerList->Text(), QStringLiteral("10.0.0.1:8901"));
    // The last login on the given server still logs in by itself.
    delete AuthorizationForm();
    Save(PeerAddress(), 99, "Demo", "demo");
    SetStartingServerAddress(QStringLiteral(" ") + PeerAddress());
    ShowAuthorization(QStringLiteral("Demo - 99"), true);
    EXPECT_EQ(Attempts(), 1);
    EXPECT_FALSE(AuthorizationForm());
}

TEST_F(LoginDialogTest, ASavedPasswordOutlivesASignOutAndARestart) {
    Save("10.0.0.1:8901", 5, "Main", "Secret1", false); // not to be saved
    Save(PeerAddress(), 99, "Demo", "demo");             // saved; the current login
    Store.AfterSignOut(QStringLiteral("Demo"));
    // Nothing reconnects and the next start does not log in by itself...
    EXPECT_TRUE(Store.CurrentConnectingSettings.Password.isEmpty());
    EXPECT_FALSE(Store.IsAllowAutoConnection);
    EXPECT_EQ(Store.LastConnectionKey.ToString(), QStringLiteral("Demo - 99"));
    // ...but the login window offers the saved password, the box still ticked.
    TAuthorizationForm* F = Open(QStringLiteral("Demo - 99"));
    ASSERT_TRUE(F);
    EXPECT_EQ(F->PasswordEdit->Text(), QStringLiteral("demo"));
    EXPECT_TRUE(F->SavePasswordCheck->Checked());
    EXPECT_TRUE(F->AuthorizationBtn->isEnabled());
    Picture(F, QStringLiteral("login_after_sign_out"));
    delete F;
    // A restart reads the same profile (and, the key being the same, the same password).
    TOptionsSection Profile;
    Store.Save(Profile);
    TConnections Again(&Cypher);
    Again.Load(Profile);
    EXPECT_FALSE(Again.IsAllowAutoConnection);
    const TConnectingSettings Demo = Again.GetConnectingSettings(QStringLiteral("Demo - 99"));
    EXPECT_EQ(Demo.Password, QStringLiteral("demo"));
    EXPECT_TRUE(Demo.IsValidToConnect());
    // A login the manager did not save stays without a password after its sign-out.
    Store.CurrentConnectingSettings = Store.GetConnectingSettings(QStringLiteral("10.0.0.1:8901"),
                                                                  QStringLiteral("5"), false,
                                                                  QStringLiteral("Secret1"));
    Store.AfterSignOut(QStringLiteral("Main"));
    EXPECT_TRUE(Store.GetConnectionByKeyString(QStringLiteral("Main - 5")).Password.isEmpty());
}

} // namespace
