// The feedback window and the information window offscreen: the rules of the Send button, the
// placeholders, the attachment checks and tiles, the composed message, and sending against a
// recording HTTPS server: success closes the window, a failed second upload is reported by name,
// and closing the window during a sending ends it at once.

#include "services/FeedbackInformationForm.h"
#include "TestPaths.h"

#include "ClientLayer/Captions.h"
#include "HttpRecorder_fixture.h"
#include "Services_fixture.h"
#include "platform/HttpsStub.h"
#include "services/TelegramBot.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace FeedbackRules;

namespace {

// A base class of the window fixture, because bases are constructed before members: the fixture
// holds a QWidget by value, and a widget needs an existing QApplication.
struct TApplicationFirst {
    TApplicationFirst() {
        // A process may have only one application object, so one that exists already is kept. The
        // new one is never deleted and serves the later tests as well.
        if (!QApplication::instance()) {
            // QApplication keeps referring to the argument count and array for its whole life, so
            // these must be static and not locals that end with the constructor.
            static int Argc = 1;
            static char Name[] = "test_services";
            static char* Argv[] = {Name, nullptr};
            new QApplication(Argc, Argv);
        }
    }
};

// A picture that cannot be saved fails the test but does not stop it. The folder is made first,
// since saving does not create it.
void SavePng(QWidget* Widget, const QString& Name) {
    const QString Folder = TestPaths::Artifacts() + QStringLiteral("/services");
    QDir().mkpath(Folder);
    EXPECT_TRUE(Widget->grab().save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png")));
}

TFeedbackContext Context() {
    TFeedbackContext C;
    // The word in this token is what the sending test searches the log for, so the two have to
    // change together.
    C.Token = QStringLiteral("42:SECRET");
    C.ChatID = QStringLiteral("-100");
    C.TerminalName = QStringLiteral("KELM Manager");
    C.CompanyName = QStringLiteral("KELM Exchange");
    C.Version = QStringLiteral("1.2.3");
    // Decides whether the composed message has its Server line. The Login line comes from
    // ManagerID and stays either way.
    C.HasServer = true;
    C.ServerName = QStringLiteral("KELM Demo");
    C.ServerHost = QStringLiteral("10.0.0.5");
    C.ManagerID = 99;
    return C;
}

} // namespace

TEST(FeedbackRules, SendButtonAndPlaceholder) {
    // A single line needs three characters, and blanks count: "ab" is refused, "abc" and three
    // spaces pass. Two lines pass even when both are empty, while no line at all is refused.
    const struct {
        QStringList Lines;
        bool Allowed;
    } Cases[] = {
        {{}, false}, {{"ab"}, false}, {{"abc"}, true}, {{"", ""}, true}, {{"a", "b"}, true}, {{"   "}, true},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(IsSendAllowed(C.Lines), C.Allowed) << C.Lines.join('|').toStdString();
    EXPECT_TRUE(IsMessageEmpty({cFBPlaceholder}));
    // Blanks before the placeholder and an empty line after it still make no message, but a
    // further line with text does.
    EXPECT_TRUE(IsMessageEmpty({QStringLiteral("  ") + cFBPlaceholder, QString()}));
    EXPECT_FALSE(IsMessageEmpty({cFBPlaceholder, QStringLiteral("more")}));
    EXPECT_FALSE(IsMessageEmpty({QStringLiteral("hello")}));
}

TEST(FeedbackRules, AttachmentChecksInTheirOrder) {
    const qint64 MiB = 1024 * 1024;
    // The checks run in the order type, readable, single size, total. A size of -1 stands for a
    // file that could not be read, and an empty Refusal means that the file is accepted. The
    // single limit of 10485760 bytes may be reached, but the total must stay below it: with 8 MiB
    // attached, 3 MiB more is refused, while 2 MiB less one byte gives 10485759 and passes.
    const struct {
        const char* File;
        qint64 Size, Total;
        QString Refusal;
    } Cases[] = {
        {"a.png", 10, 0, QString()},
        {"C:\\pics\\A.JPEG", 10, 0, QString()},
        {"b.GiF", 10, 0, QString()},
        {"c.txt", 10, 0, cFBFormatFileNotSupported},
        {"png", 10, 0, cFBFormatFileNotSupported},
        {"d.bmp.exe", -1, 0, cFBFormatFileNotSupported}, // the type first
        {"e.jpg", -1, 0, cFBFileBusy},
        {"f.jpg", 10485761, 0, cFBMaxFileSize},
        // Passes the single-file check, not the total.
        {"g.jpg", 10485760, 0, cFBMaxFilesSize},
        {"h.jpg", 10485759, 0, QString()},
        {"i.jpg", 3 * MiB, 4 * 2 * MiB, cFBMaxFilesSize},
        {"j.jpg", 2 * MiB - 1, 4 * 2 * MiB, QString()},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(CheckAttachment(QString::fromLatin1(C.File), C.Size, C.Total), C.Refusal) << C.File;
    // Names longer than 20 characters are cut: these 25 letters keep the first 20 and get three
    // dots. A name of exactly 20 is left alone.
    EXPECT_EQ(ShortName(QStringLiteral("abcdefghijklmnopqrstuvwxy")), QStringLiteral("abcdefghijklmnopqrst..."));
    EXPECT_EQ(ShortName(QStringLiteral("abcdefghijklmnopqrst")), QStringLiteral("abcdefghijklmnopqrst"));
}

TEST(FeedbackRules, TheComposedMessage) {
    const QStringList Body = {QStringLiteral("a"), QStringLiteral("b c")};
    // The header lines come first, then one empty line, then the subject if there is one, then the
    // body. Without a subject nothing is put in its place.
    EXPECT_EQ(ComposeMessage(Context(), QString(), Body),
              (QStringList{"KELM Manager", "Version: 1.2.3", "KELM Exchange", "Server: KELM Demo(10.0.0.5)",
                           "Login: 99", "", "a", "b c"}));
    TFeedbackContext Offline = Context();
    // Only the Server line goes, which leaves four header lines before the empty one.
    Offline.HasServer = false;
    EXPECT_EQ(ComposeMessage(Offline, QStringLiteral("Quotes"), Body),
              (QStringList{"KELM Manager", "Version: 1.2.3", "KELM Exchange", "Login: 99", "", "Quotes", "a", "b c"}));
    // The placeholder subject is no subject.
    EXPECT_EQ(ComposeMessage(Context(), cFBRequestSubject, Body).size(), 8);
}

namespace {

// Each test gets a fresh form whose outside contacts are replaced by callbacks: the file dialog,
// the mouse button state and, in the sending tests, the bot's address. Form and tests share the
// main thread, so results arrive only while a wait runs the event loop.
class FeedbackWindowTest : public ::testing::Test, public TApplicationFirst {
protected:
    // One set of certificates serves the whole suite. The tests that send start their own server
    // with it, and Options names its CA file to the client.
    static void SetUpTestSuite() { Certs = new kelm_test::TTestCerts; }
    static void TearDownTestSuite() { delete Certs; }
    FeedbackWindowTest() {
        Owner.resize(1000, 700);
        Owner.show();
        Form = new TFeedbackInformationForm(&Owner, [] { return Context(); });
        // Stands in for the file dialog: each call takes the next path from Files, and an empty
        // string means that nothing was chosen.
        Form->ChooseFile = [this] { return Files.isEmpty() ? QString() : Files.takeFirst(); };
        Form->show();
        QApplication::processEvents();
        // The information window holds up its caller until it closes, so it must close itself
        // quickly here. It also stays open while the left button is down, hence the fixed false
        // below.
        Form->InfoForm()->AutoCloseMs = 30;
        Form->InfoForm()->IsLeftButtonDown = [] { return false; };
    }
    // The destructor's body runs before the members are destroyed, so the form goes while its
    // owner widget and the Files list used by its callback still exist.
    ~FeedbackWindowTest() override { delete Form; }
    // A small picture file of that name.
    QString Picture(const QString& Name, QColor Colour = Qt::darkCyan) {
        QImage I(40, 30, QImage::Format_RGB32);
        I.fill(Colour);
        const QString Path = Dir.filePath(Name);
        // The format is given explicitly, so the content is PNG whatever the name ends with. A
        // test that needs a real BMP or JPEG has to save the picture again.
        EXPECT_TRUE(I.save(Path, "PNG"));
        return Path;
    }
    // Chooses the file; its read runs off the main thread, and the tile or the refusal follows.
    void Attach(const QString& Path) {
        // The path has to be queued before the click handler runs, because the handler asks
        // ChooseFile for it.
        Files << Path;
        Form->AttachFileBtnClick();
        QElapsedTimer Clock;
        Clock.start();
        // qWait runs the event loop, through which the finished read is delivered. After 20
        // seconds the wait just ends, and the caller's checks on the count or the message show the
        // failure.
        while (Form->Reading() && Clock.elapsed() < 20000)
            QTest::qWait(5);
    }
    // The text the information window showed for the next action.
    QString InfoAfter(const std::function<void()>& Action) {
        Action();
        // The label keeps its text after the window has closed itself, so it can be read once the
        // action is over.
        return Form->InfoForm()->MessageLbl->text();
    }
    // The click gives the field the focus, which removes the placeholder. Without it the keys
    // would be added to the placeholder text. A text edit takes mouse events on its viewport, not
    // on its frame.
    void Type(const QString& Text) {
        QTest::mouseClick(Form->MessageBody->viewport(), Qt::LeftButton);
        QTest::keyClicks(Form->MessageBody, Text);
    }
    TTelegramBotOptions Options(int Port) {
        TTelegramBotOptions O;
        O.BaseUrl = QStringLiteral("https://localhost:%1").arg(Port);
        O.Http.CAFile = Certs->CAFile();
        O.Http.Resolve << QStringLiteral("localhost:%1:127.0.0.1").arg(Port);
        return O;
    }
    // Waits up to 1000 times 10 ms, about ten seconds. The handler is set after the click on Send,
    // so this relies on the result coming through the event loop and not within the click.
    bool WaitForResult() {
        bool Done = false;
        Form->OnSentResult = [&] { Done = true; };
        for (int I = 0; I < 1000 && !Done; ++I)
            QTest::qWait(10);
        return Done;
    }

    // Static because it is created before the first fixture object and outlives the last one.
    static kelm_test::TTestCerts* Certs;
    QWidget Owner;
    QTemporaryDir Dir;
    QStringList Files;
    TFeedbackInformationForm* Form = nullptr;
};
kelm_test::TTestCerts* FeedbackWindowTest::Certs = nullptr;

} // namespace

TEST_F(FeedbackWindowTest, OpensEmptyWithPlaceholdersAndSendFollowsTheMessage) {
    EXPECT_EQ(Form->size(), QSize(524, 363));
    EXPECT_EQ(Form->FBFormCaption->text(), QStringLiteral("FeedBack"));
    EXPECT_EQ(Form->SendBtn->text(), QStringLiteral("Send"));
    EXPECT_EQ(Form->CancelBtn->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(Form->MessageBody->toPlainText(), cFBPlaceholder);
    EXPECT_EQ(Form->TopicEdt->text(), QStringLiteral("Subject"));
    EXPECT_FALSE(Form->SendBtn->isEnabled());
    EXPECT_TRUE(Form->AttachFileBtn->isEnabled());
    EXPECT_EQ(Form->AttachCount(), 0);
    // No text is cut: the limit note fits its label.
    EXPECT_LE(Form->SizeLimitCaption->fontMetrics().horizontalAdvance(Form->SizeLimitCaption->text()),
              Form->SizeLimitCaption->width());
    SavePng(Form, QStringLiteral("feedback-empty"));

    Type(QStringLiteral("ab"));
    EXPECT_EQ(Form->MessageBody->toPlainText(), QStringLiteral("ab")); // the placeholder went on entering
    EXPECT_FALSE(Form->SendBtn->isEnabled());
    // The third character is the one that enables the button.
    QTest::keyClicks(Form->MessageBody, QStringLiteral("c"));
    EXPECT_TRUE(Form->SendBtn->isEnabled());
    // Leaving an empty message brings the placeholder back.
    Form->MessageBody->clear();
    // Clicking the subject takes the focus from the message, and this change brings the
    // placeholder back. The click on the message further down does the same for the subject.
    QTest::mouseClick(Form->TopicEdt, Qt::LeftButton);
    EXPECT_TRUE(Form->TopicEdt->text().isEmpty()); // "Subject" went on entering
    EXPECT_EQ(Form->MessageBody->toPlainText(), cFBPlaceholder);
    EXPECT_FALSE(Form->SendBtn->isEnabled());
    QTest::mouseClick(Form->MessageBody->viewport(), Qt::LeftButton);
    EXPECT_EQ(Form->TopicEdt->text(), QStringLiteral("Subject"));
    // 600 characters are typed and 500 stay, so the limit already holds during typing.
    QTest::keyClicks(Form->MessageBody, QString(600, QLatin1Char('x')));
    EXPECT_EQ(Form->MessageBody->toPlainText().size(), 500);
}

TEST_F(FeedbackWindowTest, AttachmentsUpToFiveRemovedAndRenumbered) {
    // This file is never created. It is still refused for its type and not as unreadable, because
    // the name is checked before the file is touched.
    EXPECT_EQ(InfoAfter([&] { Attach(Dir.filePath(QStringLiteral("notes.txt"))); }), cFBFormatFileNotSupported);
    // A file that cannot be read says why beside the refusal; a pipe is never read, so nothing waits.
    const QString Pipe = Dir.filePath(QStringLiteral("pipe.png"));
    // Opening a pipe for reading normally blocks until someone writes to it, and nobody does here.
    // If the form tried to read it, Attach would use up its whole wait.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Pipe).constData(), 0600), 0);
    const struct {
        QString Path, Why;
    } Unreadable[] = {{Dir.filePath(QStringLiteral("missing.png")), QStringLiteral("the file is not there")},
                      {Pipe, QStringLiteral("it is a named pipe, not a file")}};
    for (const auto& U : Unreadable)
        EXPECT_EQ(InfoAfter([&] { Attach(U.Path); }),
                  cFBFileBusy + QStringLiteral(" (") + U.Why + QLatin1Char(')'));
    SavePng(Form->InfoForm(), QStringLiteral("information-refusal"));
    EXPECT_EQ(Form->InfoForm()->Picture(), 0);
    {
        // The block closes the file, so its bytes are on disk before Attach reads them.
        QFile F(Dir.filePath(QStringLiteral("broken.png")));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("not a picture");
    }
    // The name passes the type check, but the content cannot be decoded as a picture, which gives
    // the same refusal.
    EXPECT_EQ(InfoAfter([&] { Attach(Dir.filePath(QStringLiteral("broken.png"))); }), cFBFormatFileNotSupported);
    EXPECT_EQ(Form->AttachCount(), 0);
    EXPECT_EQ(Form->TotalSize(), 0);

    QStringList Paths;
    const QStringList Names = {"one.png", "two.png", "a long picture name.png", "four.bmp", "five.jpg"};
    for (const QString& N : Names) {
        QString P = Picture(N);
        // Picture wrote PNG data under these names. Loading it and saving it again without a
        // format lets the suffix decide, so the file becomes a real BMP or JPEG.
        if (N.endsWith(QLatin1String(".bmp")) || N.endsWith(QLatin1String(".jpg"))) {
            QImage I(P);
            P = Dir.filePath(N);
            ASSERT_TRUE(I.save(P));
        }
        Paths << P;
        Attach(P);
    }
    ASSERT_EQ(Form->AttachCount(), 5);
    EXPECT_FALSE(Form->AttachFileBtn->isEnabled());
    qint64 Total = 0;
    // The expected total is taken from the files on disk, so it does not depend on how well the
    // pictures compress.
    for (const QString& P : Paths)
        Total += QFileInfo(P).size();
    EXPECT_EQ(Form->TotalSize(), Total);
    // Attachments are numbered from 1 and the list from 0, so number 3 is Paths[2]. Its name has
    // 23 characters, more than ShortName keeps, while the tooltip holds the full path.
    EXPECT_EQ(Form->Attachment(3)->AttachmentLbl->toolTip(), Paths[2]);
    for (int S = 1; S <= 5; ++S)
        EXPECT_EQ(Form->Attachment(S)->size(), QSize(72, 65));
    SavePng(Form, QStringLiteral("feedback-five-attachments"));

    QTest::mouseClick(Form->Attachment(2)->RemoveAttachBtn, Qt::LeftButton);
    ASSERT_EQ(Form->AttachCount(), 4);
    EXPECT_TRUE(Form->AttachFileBtn->isEnabled());
    EXPECT_EQ(Form->TotalSize(), Total - QFileInfo(Paths[1]).size());
    // The tiles after the removed one move up, and their number, the button's Tag and the position
    // have to change together. The left edges are 40, 116, 192 and 268: a tile is 72 wide and 4
    // are left between two.
    for (int S = 1; S <= 4; ++S) {
        EXPECT_EQ(Form->Attachment(S)->AttachNumber, S);
        EXPECT_EQ(Form->Attachment(S)->RemoveAttachBtn->property("Tag").toInt(), S);
        EXPECT_EQ(Form->Attachment(S)->x(), 40 + (S - 1) * 76);
    }
    // The former third picture is now the second.
    EXPECT_EQ(Form->Attachment(2)->AttachFileName, Paths[2]);
}

TEST_F(FeedbackWindowTest, InformationWindowWaitsWhileTheButtonIsHeld) {
    TInfoMessageForm* Info = Form->InfoForm();
    bool Held = true;
    Info->IsLeftButtonDown = [&] { return Held; };
    Info->AutoCloseMs = 20;
    int Ticks = 0;
    QTimer Probe;
    // ShowMessage returns only when the window has closed, so the button has to be released from a
    // timer that fires during the call. Ticks count only while the window is visible.
    QObject::connect(&Probe, &QTimer::timeout, [&] {
        if (!Info->isVisible())
            return;
        // Five ticks of 20 ms are about 100 ms, several times the 20 ms after which the window
        // would otherwise have closed. If Held were never cleared, ShowMessage would not return.
        if (++Ticks == 5) {
            EXPECT_TRUE(Info->isVisible()); // held: still open after several ticks
            SavePng(Info, QStringLiteral("information-success"));
            Held = false;
        }
    });
    Probe.start(20);
    Info->ShowMessage(cFBSentSuccess, true);
    EXPECT_GE(Ticks, 5);
    EXPECT_FALSE(Info->isVisible());
    // Success shows picture 1, a refusal picture 0.
    EXPECT_EQ(Info->Picture(), 1);
    EXPECT_EQ(Info->TitleLbl->text(), QStringLiteral("Information"));
    EXPECT_EQ(Info->CloseBtn->text(), QStringLiteral("Close"));
    EXPECT_EQ(Info->size(), QSize(328, 151));
}

TEST_F(FeedbackWindowTest, ASuccessfulSendingClosesTheWindow) {
    THttpRecorder Bot(Certs->Cert(), Certs->Key());
    Bot.SetReply(200, R"({"ok":true})");
    Form->BotOptions = [&] { return Options(Bot.Port()); };
    Attach(Picture(QStringLiteral("shot.png")));
    Type(QStringLiteral("a"));
    // The Return key makes a second line, which appears in the request as the line feed %0A
    // between "a" and "b+c".
    QTest::keyClick(Form->MessageBody, Qt::Key_Return);
    QTest::keyClicks(Form->MessageBody, QStringLiteral("b c"));
    // Created before the click so that the lines logged during the sending can be searched for the
    // token.
    TLogLines Log;
    QTest::mouseClick(Form->SendBtn, Qt::LeftButton);
    EXPECT_FALSE(Form->SendBtn->isEnabled()); // disabled while it sends
    EXPECT_FALSE(Form->CancelBtn->isEnabled());
    ASSERT_TRUE(WaitForResult());
    // The text message comes first, then one upload for the one attachment.
    ASSERT_EQ(Bot.Requests().size(), 2);
    EXPECT_TRUE(Bot.Requests()[0].RequestLine.endsWith(
        "&text=KELM+Manager%0AVersion%3A+1.2.3%0AKELM+Exchange%0AServer%3A+KELM+Demo(10.0.0.5)%0ALogin%3A+99%0A%0Aa%0Ab+c HTTP/1.1"))
        << Bot.Requests()[0].RequestLine.toStdString();
    // The caption of the upload has the header on a single line, separated by blanks where the
    // text message has line feeds.
    EXPECT_TRUE(Bot.Requests()[1].Body.contains("Login: 99 Server: KELM Demo"));
    EXPECT_EQ(Form->SentResult, cFBSentSuccess);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Form->InfoForm()->MessageLbl->text(), cFBSentSuccess);
    for (const QString& L : Log.Lines())
        EXPECT_FALSE(L.contains(QStringLiteral("SECRET"))) << L.toStdString();
}

TEST_F(FeedbackWindowTest, AFailedSecondUploadIsReportedByName) {
    THttpRecorder Bot(Certs->Cert(), Certs->Key());
    int Uploads = 0;
    Bot.SetScript([&](const TRecordedRequest& R) {
        // Only POST requests are counted. The text message is not one, so the second POST is the
        // second file.
        if (R.RequestLine.startsWith("POST") && ++Uploads == 2)
            return TRecordedReply{400, R"({"ok":false})"};
        return TRecordedReply{200, R"({"ok":true})"};
    });
    Form->BotOptions = [&] { return Options(Bot.Port()); };
    Attach(Picture(QStringLiteral("first.png")));
    Attach(Picture(QStringLiteral("a_very_long_name_of_25.png")));
    Attach(Picture(QStringLiteral("third.png")));
    Type(QStringLiteral("the quotes stop"));
    QTest::mouseClick(Form->SendBtn, Qt::LeftButton);
    ASSERT_TRUE(WaitForResult());
    EXPECT_EQ(Bot.Requests().size(), 3); // text, first, second; the third is not tried
    // The report shows the name as ShortName cuts it, after 20 characters.
    EXPECT_EQ(Form->SentResult, QStringLiteral("Failed to send file [a_very_long_name_of_...]. Try again."));
    EXPECT_EQ(Form->InfoForm()->MessageLbl->text(), Form->SentResult);
    // The window keeps its content for another try.
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->AttachCount(), 3);
    EXPECT_EQ(Form->MessageBody->toPlainText(), QStringLiteral("the quotes stop"));
    // Send has to be usable again, since the next step clicks it without touching the content.
    EXPECT_TRUE(Form->SendBtn->isEnabled());

    // A failed text message sends no attachment.
    Bot.SetReply(500, "{}");
    QTest::mouseClick(Form->SendBtn, Qt::LeftButton);
    ASSERT_TRUE(WaitForResult());
    // Three requests from the first try and one from this one: the text failed, so none of the
    // three files was sent.
    EXPECT_EQ(Bot.Requests().size(), 4);
    EXPECT_EQ(Form->SentResult, cFBSentFailed);
}

TEST_F(FeedbackWindowTest, ClosingDuringASendingEndsItAtOnce) {
    kelm_test::TSilentListener Silent;
    Form->BotOptions = [&] {
        TTelegramBotOptions O = Options(Silent.Port());
        // With timeouts of 30 seconds, an end within the three seconds allowed below can come only
        // from the cancelling, not from a timeout.
        O.Http.ConnectTimeoutMs = O.Http.ReadTimeoutMs = 30000;
        return O;
    };
    Type(QStringLiteral("hello"));
    QTest::mouseClick(Form->SendBtn, Qt::LeftButton);
    // Makes sure that a sending is really running. Otherwise closing the window would prove
    // nothing.
    ASSERT_TRUE(Form->Sending());
    const auto Start = std::chrono::steady_clock::now();
    Form->close();
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(3));
    // No events run between close and this check, so close itself has to end the sending before it
    // returns.
    EXPECT_FALSE(Form->Sending());
    // Gives a result that is still queued the chance to show up, so that the next check can catch
    // it.
    QTest::qWait(50);
    EXPECT_FALSE(Form->InfoForm()->isVisible()); // the cancelled result is not shown
    // A wait cursor left on the application's stack would stay for all windows, so the cancelled
    // path has to restore it as well.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
