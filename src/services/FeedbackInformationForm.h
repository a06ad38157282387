#pragma once

// The feedback window: a subject, a message and up to five pictures for support, sent through the
// chat-bot client on a worker thread of its own (the window is disabled meanwhile; closing it
// cancels the sending and waits for the worker). Results and refusals show in the small
// information window, which closes itself. Main thread only.

#include "platform/FileRead.h"
#include "windows/WindowClasses.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QTimer;
class QToolButton;
struct TTelegramBotOptions;

// What a sending needs from the rest of the console, taken when Send is clicked.
struct TFeedbackContext {
    QString Token, ChatID;    // the server's main settings
    QString TerminalName;     // the branding file
    QString CompanyName;
    QString Version;          // first three version numbers joined by "."
    bool HasServer = false;   // a connection object exists
    QString ServerName, ServerHost;
    int ManagerID = 0;
};

// The window's rules, apart from the widgets.
namespace FeedbackRules {
constexpr int cMaxFiles = 5;
constexpr qint64 cMaxFileSize = 10485760;      // a file of this size passes, one byte more does not
constexpr qint64 cMaxTotalSize = 10485759;     // all files together
// The message counts as empty: its first two lines, joined and trimmed, are the placeholder.
bool IsMessageEmpty(const QStringList& Lines);
// Send is enabled: two or more lines, or one longer than 2 characters.
bool IsSendAllowed(const QStringList& Lines);
// The refusal of a file (its name, size -1 when unreadable, the total so far); empty: accepted.
QString CheckAttachment(const QString& FileName, qint64 Size, qint64 Total);
// A file name as a failure report shows it: 20 characters and "..." when longer.
QString ShortName(const QString& Name);
// The lines of the chat message.
QStringList ComposeMessage(const TFeedbackContext& Context, const QString& Subject, const QStringList& Body);
} // namespace FeedbackRules

// The small information window: a title, a word-wrapped text, a picture (information or success)
// and Close; it closes itself after AutoCloseMs unless the left mouse button is held at the tick.
class TInfoMessageForm : public TSimpleWindow {
    Q_OBJECT
public:
    explicit TInfoMessageForm(QWidget* AOwner);
    // Shows the text modally (IsStatus: the success picture).
    void ShowMessage(const QString& InfoMessage, bool IsStatus);
    void TimerTick();

    int AutoCloseMs = 5000;
    // Whether the left mouse button is down (tests replace it).
    std::function<bool()> IsLeftButtonDown;
    int Picture() const { return FPicture; }

    QWidget* TopPnl = nullptr;
    QLabel* TitleLbl = nullptr;
    QLabel* MessageLbl = nullptr;
    QLabel* Image = nullptr;
    QPushButton* CloseBtn = nullptr;
    QTimer* Timer = nullptr;

private:
    int FPicture = 0;
};

// One attachment: a preview, the file name and a remove cross.
class TFilePicturePnl : public QWidget {
    Q_OBJECT
public:
    // The picture of the file, from its bytes as read; throws when they are no picture.
    TFilePicturePnl(QWidget* Parent, int Slot, const QString& FileName, const QByteArray& Bytes);
    QLabel* AttachPictureImage = nullptr;
    QLabel* AttachmentLbl = nullptr;
    QToolButton* RemoveAttachBtn = nullptr;
    int AttachNumber = 0;
    QString AttachFileName;
    QString AttachFileType = QStringLiteral("document");
    QString ShownName() const { return FShownName; }

private:
    QString FShownName;
};

class TFeedbackInformationForm : public TSimpleWindow {
    Q_OBJECT
public:
    TFeedbackInformationForm(QWidget* AOwner, std::function<TFeedbackContext()> Context);
    ~TFeedbackInformationForm() override;

    void InitLang(bool IsMessageTextExist, bool IsMessageTopicTextFeedBack);
    // True when the text differs from the message placeholder.
    bool IsPlaceholderEqual(const QStringList& MessageBodyLines) const;
    void SetPlaceholder();
    void AttachFileBtnClick();
    void RemoveAttachClick(int Slot);
    void SendTeleBotMessagesBtnClick();
    void SetEnableControls(bool IsEnabled);
    bool MessageIsPlaceholder() const;
    bool SubjectIsPlaceholder() const;
    QStringList MessageLines() const;

    // The picture dialog (tests replace it): the chosen file, empty when cancelled.
    std::function<QString()> ChooseFile;
    // Where the chat bot is (tests give a loopback address and a CA file).
    std::function<TTelegramBotOptions()> BotOptions;
    // Runs after each sending's result is shown (tests wait for it).
    std::function<void()> OnSentResult;

    int AttachCount() const { return FAttaches.size(); }
    qint64 TotalSize() const { return FTotalSize; }
    TFilePicturePnl* Attachment(int Slot) const { return FAttaches.value(Slot - 1); }
    bool Sending() const { return FWorker.joinable(); }
    // A file chosen to attach is being read.
    bool Reading() const { return FReading; }
    // How long reading a file to attach may take.
    static int& AttachReadBoundMs();
    TInfoMessageForm* InfoForm() const { return FInfo; }
    QString SentResult;

    QWidget* FormCaptionPnl = nullptr;
    QLabel* FBFormCaption = nullptr;
    QToolButton* XCloseBtn = nullptr;
    QWidget* TopicBorder = nullptr;
    QLineEdit* TopicEdt = nullptr;
    QWidget* MessageBorder = nullptr;
    QTextEdit* MessageBody = nullptr;
    QWidget* AttachFilesPnl = nullptr;
    QToolButton* AttachFileBtn = nullptr;
    QLabel* SizeLimitCaption = nullptr;
    QWidget* BottomBtnPanel = nullptr;
    QPushButton* SendBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void FormShow();
    void FormClose();
    void StopSending();
    void DoShowSentResult(bool Success, const QString& Result);
    void MessageChanged();
    void MessageEnter();
    void MessageLeave();
    void TopicEnter();
    void TopicLeave();
    void ColorSend();
    void PlaceTiles();
    void ShowInfo(const QString& Text, bool IsStatus);
    // The file chosen to attach was read, or could not be.
    void AttachRead(const QString& FileName, const FileRead::TFileRead& Read);

    std::function<TFeedbackContext()> FContext;
    QList<TFilePicturePnl*> FAttaches;
    qint64 FTotalSize = 0;
    QPointer<TInfoMessageForm> FInfo;
    std::thread FWorker;
    std::shared_ptr<std::atomic<bool>> FCancel;
    int FSending = 0; // the sending whose result is awaited; results of older ones are dropped
    bool FSettingText = false;
    bool FReading = false;
};

// The one feedback window, created on first use and owned by the main window.
extern QPointer<TFeedbackInformationForm> FeedbackInformationForm;
// Creates it once (owner: Owner) and shows it without blocking.
TFeedbackInformationForm* ShowFeedbackInformationForm(QWidget* Owner, std::function<TFeedbackContext()> Context);
