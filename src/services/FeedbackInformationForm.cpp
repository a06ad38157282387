/*
 * Lets the user write a message with a subject and attached pictures, and sends it through a
 * Telegram bot. FeedbackRules holds the checks and the message layout, TFilePicturePnl shows one
 * attachment, and TInfoMessageForm reports refusals and results. Files are read off the main
 * thread and come back through AttachRead; sending runs on FWorker and comes back through
 * DoShowSentResult. The placeholders are real text in the edit boxes, so the code compares against
 * them before it enables, clears or sends anything. Closing the window cancels and joins a running
 * send before the attachments are deleted.
 */
#include "services/FeedbackInformationForm.h"
#include "platform/Desktop.h"
#include "platform/FileRead.h"
#include "platform/MainThreadCall.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "services/TelegramBot.h"
#include "windows/MainButtonEnter.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>

// Becomes null by itself when the window is destroyed, so ShowFeedbackInformationForm then creates
// a new one.
QPointer<TFeedbackInformationForm> FeedbackInformationForm;

namespace {

const char* const cPlaceholderColor = "#A3A3A3";
const char* const cTextColor = "#222222";

QString SendStyle() {
    return QStringLiteral("QPushButton{background:#268ED9;border:1px solid #268ED9;color:white;border-radius:2px;}"
                          "QPushButton:hover{background:#52A5E0;border-color:#52A5E0;}"
                          "QPushButton:pressed{background:#68B1E5;border-color:#68B1E5;color:#D1E8F7;}"
                          "QPushButton:disabled{background:#CCCCCC;border-color:#CCCCCC;color:white;}");
}

QString CancelStyle() {
    return QStringLiteral("QPushButton{background:white;border:1px solid #C9C0B5;color:#222222;border-radius:2px;}"
                          "QPushButton:hover{background:#F5F3F1;border-color:#C4BAAE;}"
                          "QPushButton:pressed{background:#FBFAF9;border-color:#C7BEB2;color:#787878;}"
                          "QPushButton:disabled{color:#A3A3A3;}");
}

// The information (0) and success (1) pictures.
QPixmap InfoPicture(int Kind) {
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(Kind == 1 ? QColor(0x3C, 0xA5, 0x5C) : QColor(0x26, 0x8E, 0xD9));
    g.drawEllipse(1, 1, 30, 30);
    g.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (Kind == 1) {
        QPainterPath tick;
        tick.moveTo(9, 16);
        tick.lineTo(14, 21);
        tick.lineTo(23, 11);
        g.setBrush(Qt::NoBrush);
        g.drawPath(tick);
    } else {
        g.drawPoint(16, 9);
        g.drawLine(16, 14, 16, 23);
    }
    return p;
}

// Accepts both separators: in "C:\a/b.png" they stand at 2 and 4, so the name starts at 5. With no
// separator both searches give -1 and the whole string is returned.
QString FileNameOf(const QString& Path) {
    const qsizetype cut = std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\')));
    return Path.mid(cut + 1);
}

} // namespace

// --- The rules ---

namespace FeedbackRules {

// Tests for the placeholder, not for an empty box. The first two lines are joined without a
// separator, and value() supplies an empty string for a line that does not exist.
bool IsMessageEmpty(const QStringList& Lines) {
    return (Lines.value(0) + Lines.value(1)).trimmed() == cFBPlaceholder;
}

// A single line needs at least three characters: "ok" is refused and "yes" passes. Two or more
// lines pass whatever their length.
bool IsSendAllowed(const QStringList& Lines) {
    return Lines.size() >= 2 || (Lines.size() == 1 && Lines[0].size() > 2);
}

// Returns the refusal text, or an empty string when the file is accepted. Total is the size
// already attached, without this file. Both limits are inclusive, so a file of exactly
// cMaxFileSize passes.
QString CheckAttachment(const QString& FileName, qint64 Size, qint64 Total) {
    const QString name = FileNameOf(FileName);
    // Only the part after the last dot counts, in lower case: "photo.final.PNG" gives "png". A
    // name without a dot gives an empty extension, which is not in the list.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    static const QStringList Allowed = {"jpg", "png", "jpeg", "bmp", "gif"};
    if (!Allowed.contains(extension))
        return cFBFormatFileNotSupported;
    // A negative size is how AttachRead reports a file that could not be read.
    if (Size < 0)
        return cFBFileBusy;
    if (Size > cMaxFileSize)
        return cFBMaxFileSize;
    if (Total + Size > cMaxTotalSize)
        return cFBMaxFilesSize;
    return {};
}

// A name of 25 characters becomes its first 20 and three dots, 23 in all; one of exactly 20 stays
// whole.
QString ShortName(const QString& Name) {
    return Name.size() > 20 ? Name.left(20) + QStringLiteral("...") : Name;
}

// Puts the sender's details first, then a blank line, then the subject if there is one, then the
// body. A subject that is blank or still the placeholder adds no line.
QStringList ComposeMessage(const TFeedbackContext& C, const QString& Subject, const QStringList& Body) {
    QStringList lines = {C.TerminalName, cFixVersion + QStringLiteral(": ") + C.Version, C.CompanyName};
    if (C.HasServer)
        lines << cPFServer + QStringLiteral(": ") + C.ServerName + QLatin1Char('(') + C.ServerHost + QLatin1Char(')');
    lines << cLPFLOgin + QStringLiteral(": ") + QString::number(C.ManagerID) << QString();
    const QString subject = Subject.trimmed();
    if (!subject.isEmpty() && Subject != cFBRequestSubject)
        lines << Subject;
    return lines + Body;
}

} // namespace FeedbackRules

// --- TInfoMessageForm ---

TInfoMessageForm::TInfoMessageForm(QWidget* AOwner) : TSimpleWindow(AOwner) {
    setObjectName(QStringLiteral("InfoMessageForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(328, 151);
    setStyleSheet(QStringLiteral("TInfoMessageForm{background:white;}"));
    TopPnl = new QWidget(this);
    TopPnl->setObjectName(QStringLiteral("HeaderPnl"));
    TopPnl->setGeometry(0, 0, 328, 30);
    TopPnl->setStyleSheet(QStringLiteral("background:#F2F4F7;"));
    TitleLbl = new QLabel(TopPnl);
    TitleLbl->setGeometry(12, 0, 300, 30);
    TitleLbl->setStyleSheet(QStringLiteral("font-weight:bold;color:#222222;"));
    Image = new QLabel(this);
    Image->setGeometry(16, 46, 32, 32);
    MessageLbl = new QLabel(this);
    MessageLbl->setObjectName(QStringLiteral("MessageLbl"));
    MessageLbl->setGeometry(60, 40, 252, 60);
    MessageLbl->setWordWrap(true);
    MessageLbl->setTextFormat(Qt::PlainText);
    MessageLbl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    CloseBtn = new QPushButton(this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setGeometry(216, 111, 96, 28);
    CloseBtn->setStyleSheet(SendStyle());
    CloseBtn->setCursor(Qt::PointingHandCursor);
    // The lambda reads Timer when the button is clicked, so it does not matter that the timer is
    // created only below.
    connect(CloseBtn, &QPushButton::clicked, this, [this] {
        Timer->stop();
        close();
    });
    Timer = new QTimer(this);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTick(); });
    // Held as a replaceable function; TimerTick treats an empty one as a button that is not
    // pressed.
    IsLeftButtonDown = [] { return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton); };
}

// Blocks in exec() until the user or the timer closes the window, so the caller's next line runs
// only afterwards. The timer has to be started before exec() for that reason.
void TInfoMessageForm::ShowMessage(const QString& InfoMessage, bool IsStatus) {
    EnsureConstructed();
    MessageLbl->setText(InfoMessage);
    TitleLbl->setText(cMFInfoSymbols);
    CloseBtn->setText(cWCTTradePositionsFormClose);
    CloseBtn->setToolTip(cWCTTradePositionsFormClose);
    FPicture = IsStatus ? 1 : 0;
    Image->setPixmap(InfoPicture(FPicture));
    Timer->start(AutoCloseMs);
    exec();
}

// The timer repeats, so returning early leaves it running and the question is asked again after
// another full AutoCloseMs.
void TInfoMessageForm::TimerTick() {
    // Held down on the window: wait for the next tick.
    if (IsLeftButtonDown && IsLeftButtonDown())
        return;
    Timer->stop();
    close();
}

// --- TFilePicturePnl ---

TFilePicturePnl::TFilePicturePnl(QWidget* Parent, int Slot, const QString& FileName, const QByteArray& Bytes)
    : QWidget(Parent), AttachNumber(Slot), AttachFileName(FileName) {
    setObjectName(QStringLiteral("FilePicturePnl%1").arg(Slot));
    setFixedSize(72, 65);
    AttachPictureImage = new QLabel(this);
    AttachPictureImage->setGeometry(18, 6, 36, 32);
    AttachPictureImage->setScaledContents(true);
    // The picture from the bytes read off the main thread: the file itself is not opened here.
    auto* source = new QBuffer(AttachPictureImage);
    source->setData(Bytes);
    source->open(QIODevice::ReadOnly);
    QImageReader reader(source);
    // The format comes from the content, not from the file name, so an animated gif named .png
    // still plays.
    if (reader.format() == "gif" && reader.supportsAnimation()) {
        // The reader may have moved the position while it probed the format, and the movie has to
        // start at the first byte.
        source->seek(0);
        auto* movie = new QMovie(source, QByteArray(), AttachPictureImage);
        if (!movie->isValid())
            throw std::runtime_error("the picture cannot be read");
        AttachPictureImage->setMovie(movie);
        movie->start();
    } else {
        const QImage image = reader.read();
        if (image.isNull())
            throw std::runtime_error("the picture cannot be read");
        // Stretched to exactly 36 by 32; the proportions of the picture are not kept.
        AttachPictureImage->setPixmap(QPixmap::fromImage(image.scaled(36, 32)));
    }
    FShownName = FileNameOf(FileName);
    AttachmentLbl = new QLabel(this);
    AttachmentLbl->setGeometry(2, 44, 68, 18);
    QFont font(QStringLiteral("Roboto"));
    font.setPointSize(8);
    AttachmentLbl->setFont(font);
    AttachmentLbl->setText(QFontMetrics(font).elidedText(FShownName, Qt::ElideRight, 68));
    AttachmentLbl->setToolTip(FileName);
    const qsizetype blank = FShownName.indexOf(QLatin1Char(' '));
    // The first space decides: in "presentation 1.png" it is at index 12, so the name is aligned
    // left. A space before index 12, or none at all (-1), centres it.
    AttachmentLbl->setAlignment((blank >= 12 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
    RemoveAttachBtn = new QToolButton(this);
    RemoveAttachBtn->setObjectName(QStringLiteral("RemoveAttachBtn"));
    RemoveAttachBtn->setGeometry(54, 2, 16, 16);
    RemoveAttachBtn->setText(QStringLiteral("\u00D7"));
    RemoveAttachBtn->setCursor(Qt::PointingHandCursor);
    RemoveAttachBtn->setStyleSheet(QStringLiteral(
        "QToolButton{border:none;border-radius:8px;background:#C9C0B5;color:white;font-weight:bold;}"
        "QToolButton:hover{background:#268ED9;}"));
    // The 1-based position of the tile, read at each click. PlaceTiles rewrites it when the tiles
    // move up.
    RemoveAttachBtn->setProperty("Tag", Slot);
    setStyleSheet(QStringLiteral("TFilePicturePnl{background:#F2F4F7;}"));
    // Without this attribute a plain QWidget subclass does not paint the background given by its
    // style sheet.
    setAttribute(Qt::WA_StyledBackground);
}

// --- TFeedbackInformationForm ---

TFeedbackInformationForm::TFeedbackInformationForm(QWidget* AOwner, std::function<TFeedbackContext()> Context)
    : TSimpleWindow(AOwner), FContext(std::move(Context)) {
    setObjectName(QStringLiteral("FeedbackInformationForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(524, 363);
    setStyleSheet(QStringLiteral("TFeedbackInformationForm{background:white;}"));

    FormCaptionPnl = new QWidget(this);
    FormCaptionPnl->setObjectName(QStringLiteral("FormCaptionPnl"));
    FormCaptionPnl->setGeometry(0, 0, 524, 30);
    FormCaptionPnl->setStyleSheet(QStringLiteral("background:#F2F4F7;"));
    FBFormCaption = new QLabel(FormCaptionPnl);
    FBFormCaption->setObjectName(QStringLiteral("FBFormCaption"));
    FBFormCaption->setGeometry(16, 0, 440, 30);
    FBFormCaption->setStyleSheet(QStringLiteral("font-weight:bold;color:#222222;"));
    XCloseBtn = new QToolButton(FormCaptionPnl);
    XCloseBtn->setObjectName(QStringLiteral("XCloseBtn"));
    XCloseBtn->setGeometry(492, 3, 24, 24);
    XCloseBtn->setText(QStringLiteral("\u2715"));
    XCloseBtn->setAutoRaise(true);
    XCloseBtn->setCursor(Qt::PointingHandCursor);
    connect(XCloseBtn, &QToolButton::clicked, this, [this] { close(); });

    TopicBorder = new QWidget(this);
    TopicBorder->setObjectName(QStringLiteral("TopicBorder"));
    TopicBorder->setGeometry(16, 44, 492, 30);
    TopicBorder->setStyleSheet(QStringLiteral("QWidget#TopicBorder{border:1px solid #C9C0B5;}"));
    TopicEdt = new QLineEdit(TopicBorder);
    TopicEdt->setObjectName(QStringLiteral("TopicEdt"));
    TopicEdt->setGeometry(1, 1, 490, 28);
    TopicEdt->setFrame(false);
    TopicEdt->setMaxLength(100);
    // The focus events of both edit boxes reach eventFilter this way, which removes and restores
    // the placeholders.
    TopicEdt->installEventFilter(this);

    MessageBorder = new QWidget(this);
    MessageBorder->setObjectName(QStringLiteral("MessageBorder"));
    MessageBorder->setGeometry(16, 84, 492, 150);
    MessageBorder->setStyleSheet(QStringLiteral("QWidget#MessageBorder{border:1px solid #C9C0B5;}"));
    MessageBody = new QTextEdit(MessageBorder);
    MessageBody->setObjectName(QStringLiteral("MessageBody"));
    MessageBody->setGeometry(1, 1, 490, 148);
    MessageBody->setFrameShape(QFrame::NoFrame);
    MessageBody->setAcceptRichText(false);
    MessageBody->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MessageBody->installEventFilter(this);
    connect(MessageBody, &QTextEdit::textChanged, this, [this] { MessageChanged(); });

    AttachFilesPnl = new QWidget(this);
    AttachFilesPnl->setObjectName(QStringLiteral("AttachFilesPnl"));
    AttachFilesPnl->setGeometry(16, 242, 492, 66);
    AttachFileBtn = new QToolButton(AttachFilesPnl);
    AttachFileBtn->setObjectName(QStringLiteral("AttachFileBtn"));
    AttachFileBtn->setGeometry(0, 17, 32, 32);
    AttachFileBtn->setText(QStringLiteral("+"));
    AttachFileBtn->setCursor(Qt::PointingHandCursor);
    AttachFileBtn->setStyleSheet(QStringLiteral(
        "QToolButton{border:1px solid #C9C0B5;background:white;color:#268ED9;font-size:18px;}"
        "QToolButton:hover{background:#F5F3F1;}QToolButton:pressed{background:#D1E8F7;}"
        "QToolButton:disabled{color:#CCCCCC;border-color:#CCCCCC;}"));
    connect(AttachFileBtn, &QToolButton::clicked, this, [this] { AttachFileBtnClick(); });

    SizeLimitCaption = new QLabel(this);
    SizeLimitCaption->setObjectName(QStringLiteral("SizeLimitCaption"));
    SizeLimitCaption->setGeometry(16, 308, 492, 16);
    QFont small = SizeLimitCaption->font();
    small.setPointSize(8);
    SizeLimitCaption->setFont(small);
    SizeLimitCaption->setStyleSheet(QStringLiteral("color:#757575;"));

    BottomBtnPanel = new QWidget(this);
    BottomBtnPanel->setObjectName(QStringLiteral("BottomBtnPanel"));
    BottomBtnPanel->setGeometry(0, 327, 524, 36);
    SendBtn = new QPushButton(BottomBtnPanel);
    SendBtn->setObjectName(QStringLiteral("SendBtn"));
    SendBtn->setGeometry(308, 2, 96, 28);
    SendBtn->setStyleSheet(SendStyle());
    SendBtn->setCursor(Qt::PointingHandCursor);
    connect(SendBtn, &QPushButton::clicked, this, [this] { SendTeleBotMessagesBtnClick(); });
    // Enter in the topic sends; the message keeps its new lines.
    PressMainButtonOnEnter(this, SendBtn);
    CancelBtn = new QPushButton(BottomBtnPanel);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(412, 2, 96, 28);
    CancelBtn->setStyleSheet(CancelStyle());
    CancelBtn->setCursor(Qt::PointingHandCursor);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { close(); });

    SetCaptionStrip(FormCaptionPnl);
    // Replaceable; an empty function turns attaching off. The filter names the same five
    // extensions as CheckAttachment, which still tests the chosen name itself.
    ChooseFile = [this] {
        return Desktop::OpenFileName(this, QString(), QString(),
                                     QStringLiteral("Files (*.png *.gif *.bmp *.jpg *.jpeg)"));
    };
    // Has to come last, because it writes to widgets created throughout the constructor and puts
    // both placeholders in place.
    InitLang(true, true);
}

// Destroying a std::thread that is still joinable ends the program, so the worker is joined here.
// The child widgets that StopSending enables again still exist at this point.
TFeedbackInformationForm::~TFeedbackInformationForm() {
    StopSending();
}

// Renews the captions. Each flag set to true also overwrites its edit box with the placeholder, so
// a call that must keep the user's text passes false.
void TFeedbackInformationForm::InitLang(bool IsMessageTextExist, bool IsMessageTopicTextFeedBack) {
    setWindowTitle(cAlgoFeedBack);
    FBFormCaption->setText(cAlgoFeedBack);
    SendBtn->setText(cFBSubmit);
    CancelBtn->setText(cCancel);
    AttachFileBtn->setToolTip(cFBAttachFile);
    SizeLimitCaption->setText(cFBMaxFilesSize);
    if (IsMessageTextExist)
        SetPlaceholder();
    if (IsMessageTopicTextFeedBack) {
        TopicEdt->setText(cFBRequestSubject);
        TopicEdt->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(cPlaceholderColor)));
    }
    if (MessageIsPlaceholder())
        SendBtn->setEnabled(false);
    ColorSend();
}

// Returns true when the lines differ from the placeholder, the opposite of what IsMessageEmpty
// returns.
bool TFeedbackInformationForm::IsPlaceholderEqual(const QStringList& MessageBodyLines) const {
    return !FeedbackRules::IsMessageEmpty(MessageBodyLines);
}

// An empty box gives an empty list; split() alone would give a list with one empty string, and
// lines.isEmpty() would never be true.
QStringList TFeedbackInformationForm::MessageLines() const {
    const QString text = MessageBody->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

bool TFeedbackInformationForm::MessageIsPlaceholder() const {
    return FeedbackRules::IsMessageEmpty(MessageLines());
}

bool TFeedbackInformationForm::SubjectIsPlaceholder() const {
    return TopicEdt->text() == cFBRequestSubject;
}

void TFeedbackInformationForm::SetPlaceholder() {
    // The flag makes MessageChanged ignore the change made here, which is why the Send button is
    // disabled by hand below.
    FSettingText = true;
    // The colour is set first, since the text put in next takes the current character format.
    MessageBody->setTextColor(QColor(QLatin1String(cPlaceholderColor)));
    MessageBody->setPlainText(cFBPlaceholder);
    FSettingText = false;
    SendBtn->setEnabled(false);
    ColorSend();
}

void TFeedbackInformationForm::ColorSend() {
    // The style sheet colours the button by its state; the cursor tells whether it can be clicked.
    SendBtn->setCursor(SendBtn->isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Runs after each change of the text, cuts it to 500 characters and then decides whether it can be
// sent. Changes made by the window itself are skipped through FSettingText.
void TFeedbackInformationForm::MessageChanged() {
    if (FSettingText)
        return;
    QString text = MessageBody->toPlainText();
    if (text.size() > 500) {
        // Replacing the text emits textChanged again; without the flag this method would call
        // itself.
        FSettingText = true;
        MessageBody->setPlainText(text.left(500));
        // setPlainText puts the cursor at the start, so it is moved back to where typing goes on.
        MessageBody->moveCursor(QTextCursor::End);
        FSettingText = false;
    }
    // Read again from the box, because the text may just have been cut.
    const QStringList lines = MessageLines();
    if (lines.isEmpty() || MessageIsPlaceholder())
        SendBtn->setEnabled(false);
    else
        SendBtn->setEnabled(FeedbackRules::IsSendAllowed(lines));
    ColorSend();
}

// Clears the box only while it holds the placeholder, so coming back to a message already begun
// keeps it.
void TFeedbackInformationForm::MessageEnter() {
    if (!MessageIsPlaceholder())
        return;
    FSettingText = true;
    MessageBody->clear();
    MessageBody->setTextColor(QColor(QLatin1String(cTextColor)));
    FSettingText = false;
}

void TFeedbackInformationForm::MessageLeave() {
    const QStringList lines = MessageLines();
    // Only a box without any text gets the placeholder back. A lone line break makes two empty
    // lines and stays as it is.
    if (lines.value(0).isEmpty() && lines.size() <= 1)
        SetPlaceholder();
}

void TFeedbackInformationForm::TopicEnter() {
    if (!SubjectIsPlaceholder())
        return;
    TopicEdt->clear();
    TopicEdt->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(cTextColor)));
}

void TFeedbackInformationForm::TopicLeave() {
    if (!TopicEdt->text().isEmpty())
        return;
    TopicEdt->setText(cFBRequestSubject);
    TopicEdt->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(cPlaceholderColor)));
}

// Only reacts to the focus change and passes the event on to the base class, so the edit box still
// handles it.
bool TFeedbackInformationForm::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::FocusIn) {
        if (Watched == MessageBody)
            MessageEnter();
        else if (Watched == TopicEdt)
            TopicEnter();
    } else if (Event->type() == QEvent::FocusOut) {
        if (Watched == MessageBody)
            MessageLeave();
        else if (Watched == TopicEdt)
            TopicLeave();
    }
    return TSimpleWindow::eventFilter(Watched, Event);
}

void TFeedbackInformationForm::changeEvent(QEvent* Event) {
    TSimpleWindow::changeEvent(Event);
    // Changes while the window is hidden are ignored, so opening and closing do not touch the
    // texts here.
    if (Event->type() != QEvent::ActivationChange || !isVisible())
        return;
    if (isActiveWindow()) {
        // Focus goes to a button, not to an edit box, so activating the window does not remove a
        // placeholder.
        CancelBtn->setFocus();
        return;
    }
    // Noted before the placeholders return. Focus then leaves the edit box, so the restored text
    // stays until the user enters the box again.
    const bool holdsFocus = focusWidget() == MessageBody || focusWidget() == TopicEdt;
    MessageLeave();
    TopicLeave();
    if (holdsFocus)
        CancelBtn->setFocus();
}

void TFeedbackInformationForm::showEvent(QShowEvent* Event) {
    TSimpleWindow::showEvent(Event);
    // A spontaneous event comes from the window system, for example on restoring a minimised
    // window; resetting then would wipe a message being written.
    if (!Event->spontaneous())
        FormShow();
}

// Starts each opening with an empty form: placeholders in both boxes, no attachments, a total of 0
// and Send disabled.
void TFeedbackInformationForm::FormShow() {
    if (!FInfo)
        FInfo = new TInfoMessageForm(this);
    SetPlaceholder();
    TopicEdt->setText(cFBRequestSubject);
    TopicEdt->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(cPlaceholderColor)));
    qDeleteAll(FAttaches);
    // qDeleteAll frees the tiles but leaves their pointers in the list, so the list is cleared
    // right after it.
    FAttaches.clear();
    FTotalSize = 0;
    AttachFileBtn->setEnabled(true);
    SendBtn->setEnabled(false);
    // Both flags are false because the placeholders are already set above; only the captions are
    // renewed.
    InitLang(false, false);
    CancelBtn->setFocus();
}

void TFeedbackInformationForm::closeEvent(QCloseEvent* Event) {
    FormClose();
    TSimpleWindow::closeEvent(Event);
}

void TFeedbackInformationForm::FormClose() {
    // Comes before the tiles are deleted, because StopSending enables the controls again and walks
    // FAttaches to do so.
    StopSending();
    FSettingText = true;
    MessageBody->clear();
    FSettingText = false;
    qDeleteAll(FAttaches);
    FAttaches.clear();
    FTotalSize = 0;
}

// Returns only after the message has been closed, as ShowMessage blocks.
void TFeedbackInformationForm::ShowInfo(const QString& Text, bool IsStatus) {
    if (!FInfo)
        FInfo = new TInfoMessageForm(this);
    FInfo->ShowMessage(Text, IsStatus);
}

void TFeedbackInformationForm::AttachFileBtnClick() {
    // FReading allows one read at a time, so the count and the total cannot change under a second
    // file.
    if (FAttaches.size() >= FeedbackRules::cMaxFiles || !ChooseFile || FReading)
        return;
    const QString file = ChooseFile();
    if (file.isEmpty())
        return;
    // A kind the window does not take is refused before anything of it is read.
    const QString kind = FeedbackRules::CheckAttachment(file, 0, 0);
    if (!kind.isEmpty()) {
        ShowInfo(kind, false);
        return;
    }
    // Read off the main thread, within a bound: a file whose read never ends (a pipe, a stalled
    // share) is refused once the bound passed, and the window goes on meanwhile.
    FReading = true;
    AttachFileBtn->setEnabled(false);
    FileRead::ReadLater(file, FeedbackRules::cMaxFileSize, AttachReadBoundMs(), this,
                        [this, file](const FileRead::TFileRead& read) { AttachRead(file, read); });
}

// Returns a reference, so the bound of 10000 ms can be changed; the static value is shared by all
// windows.
int& TFeedbackInformationForm::AttachReadBoundMs() {
    static int Bound = 10000;
    return Bound;
}

// Runs when the read has ended, well or badly, and opens the way for the next file before anything
// else. The tile, the total and the list change only after all checks have passed.
void TFeedbackInformationForm::AttachRead(const QString& file, const FileRead::TFileRead& read) {
    FReading = false;
    AttachFileBtn->setEnabled(FAttaches.size() < FeedbackRules::cMaxFiles);
    // Turns the outcome into a size CheckAttachment understands: one byte over the limit for a
    // file that is too large, -1 for any other failure.
    const qint64 size = read.Ok()                              ? read.Bytes.size()
                        : read.Failure == FileRead::rfTooLarge ? FeedbackRules::cMaxFileSize + 1
                                                               : -1;
    QString refusal = FeedbackRules::CheckAttachment(file, size, FTotalSize);
    if (!refusal.isEmpty()) {
        // Why it could not be read, beside the refusal.
        if (size < 0 && !read.Error.isEmpty())
            refusal += QStringLiteral(" (") + read.Error + QLatin1Char(')');
        ShowInfo(refusal, false);
        return;
    }
    if (FAttaches.size() >= FeedbackRules::cMaxFiles)
        return;
    TFilePicturePnl* tile = nullptr;
    try {
        tile = new TFilePicturePnl(AttachFilesPnl, int(FAttaches.size()) + 1, file, read.Bytes);
    } catch (const std::exception&) {
        ShowInfo(cFBFormatFileNotSupported, false);
        return;
    }
    // Reached only when the tile could show the picture; a tile that threw has added nothing to
    // the total or the list.
    Desktop::FileUsed(file);
    tile->setProperty("Size", size);
    FTotalSize += size;
    FAttaches << tile;
    // The position is looked up at the click instead of being captured, because removing an
    // earlier tile changes it.
    connect(tile->RemoveAttachBtn, &QToolButton::clicked, this,
            [this, tile] { RemoveAttachClick(tile->RemoveAttachBtn->property("Tag").toInt()); });
    PlaceTiles();
    tile->show();
    AttachFileBtn->setEnabled(FAttaches.size() < FeedbackRules::cMaxFiles);
}

// Slot counts from 1 and a value outside the list is ignored. Removing slot 2 of 3 takes index 1,
// and the third tile becomes slot 2.
void TFeedbackInformationForm::RemoveAttachClick(int Slot) {
    if (Slot < 1 || Slot > FAttaches.size())
        return;
    TFilePicturePnl* tile = FAttaches.takeAt(Slot - 1);
    // The size counted when it was attached: the file may have changed since.
    FTotalSize -= tile->property("Size").toLongLong();
    delete tile;
    PlaceTiles();
    AttachFileBtn->setEnabled(true);
}

void TFeedbackInformationForm::PlaceTiles() {
    for (int i = 0; i < FAttaches.size(); ++i) {
        TFilePicturePnl* tile = FAttaches[i];
        tile->AttachNumber = i + 1;
        tile->RemoveAttachBtn->setProperty("Tag", i + 1);
        // A tile is 72 wide with a gap of 4, and the first starts at 40, right of the attach
        // button. The sixth would end at 40 + 5 * 76 + 72 = 492, the width of the panel.
        tile->move(40 + i * 76, 0);
    }
}

// Enabling does not simply switch everything on: Send still needs a sendable message and the
// attach button a free place. The message box becomes read-only instead of disabled.
void TFeedbackInformationForm::SetEnableControls(bool IsEnabled) {
    MessageBody->setReadOnly(!IsEnabled);
    SendBtn->setEnabled(IsEnabled && !MessageIsPlaceholder() && FeedbackRules::IsSendAllowed(MessageLines()));
    CancelBtn->setEnabled(IsEnabled);
    AttachFileBtn->setEnabled(IsEnabled && FAttaches.size() < FeedbackRules::cMaxFiles);
    TopicEdt->setEnabled(IsEnabled);
    for (TFilePicturePnl* tile : FAttaches)
        tile->RemoveAttachBtn->setEnabled(IsEnabled);
    ColorSend();
}

void TFeedbackInformationForm::SendTeleBotMessagesBtnClick() {
    if (Sending() || !SendBtn->isEnabled())
        return;
    SetEnableControls(false);
    // Each override needs exactly one restore. Either DoShowSentResult or StopSending makes it,
    // whichever joins the worker.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SentResult = cFBSentFailed;
    const TFeedbackContext context = FContext ? FContext() : TFeedbackContext{};
    // Everything the worker needs is copied here: the tiles may go while it runs.
    const QStringList lines = FeedbackRules::ComposeMessage(context, SubjectIsPlaceholder() ? QString() : TopicEdt->text(),
                                                            MessageLines());
    QList<QPair<QString, QString>> files; // path, shown name
    for (const TFilePicturePnl* tile : FAttaches)
        files.append({tile->AttachFileName, tile->ShownName()});
    const QString caption = cLPFLOgin + QStringLiteral(": ") + QString::number(context.ManagerID) + QLatin1Char(' ') +
                            cCFServer + QStringLiteral(": ") + context.ServerName;
    const QString failed = cFBSentFailed;
    const QString fileFailed = cFBFileSentFailed;
    const QString tryAgain = cFBTryAgain;
    TTelegramBotOptions options = BotOptions ? BotOptions() : TTelegramBotOptions{};
    // A new flag for each send, shared with the HTTP options; StopSending raises it to break off
    // the transfer.
    FCancel = std::make_shared<std::atomic<bool>>(false);
    options.Http.Cancel = FCancel;
    // The number of this send. StopSending raises the counter, so a result already queued no
    // longer matches and is dropped.
    const int sending = ++FSending;
    FWorker = std::thread([this, sending, context, lines, files, caption, failed, fileFailed, tryAgain, options] {
        bool ok = false;
        QString result = failed;
        try {
            TTelegramBot bot(context.Token, context.ChatID, options);
            bot.SendStrings(lines, ok);
            // The files follow the text in order and the first failure ends the loop. If the text
            // itself failed, the loop stops at once and the general failure text remains.
            for (const auto& [path, shown] : files) {
                if (!ok)
                    break;
                bot.SendFile(QStringLiteral("document"), path, caption, ok);
                // The %s in the caption becomes the short name in brackets, so the user learns
                // which file stopped the sending.
                if (!ok)
                    result = QString(fileFailed).replace(QStringLiteral("%s"),
                                                         QLatin1Char('[') + FeedbackRules::ShortName(shown) +
                                                             QLatin1Char(']')) +
                             QLatin1Char(' ') + tryAgain;
            }
        } catch (const std::exception& e) {
            // An exception leaving the thread function would end the program, so it is logged here
            // and reported as a failed send.
            ok = false;
            LogError(QStringLiteral("TFeedbackInformationForm.SendTeleBotMessagesBtnClick: ") +
                     QString::fromUtf8(e.what()));
        }
        // The window outlives the worker (it joins it before it goes), so the result may be queued to it.
        PostToContext(this, [this, sending, ok, result] {
            // Compared when the queued call runs, not when it is posted, so a send stopped in
            // between shows no result.
            if (sending == FSending)
                DoShowSentResult(ok, result);
        });
    });
}

// Does nothing when no worker is left to join. Otherwise it blocks until the worker has ended,
// then restores the cursor and the controls, since DoShowSentResult will not run for this send.
void TFeedbackInformationForm::StopSending() {
    if (!FWorker.joinable())
        return;
    ++FSending; // its result is no longer wanted
    if (FCancel)
        FCancel->store(true);
    // The cancel flag is raised before this wait; otherwise the join could last as long as the
    // whole transfer.
    FWorker.join();
    QApplication::restoreOverrideCursor();
    SetEnableControls(true);
}

void TFeedbackInformationForm::DoShowSentResult(bool Success, const QString& Result) {
    // The worker has already posted its result and is about to end, so the wait is short. After
    // the join, the close() below finds nothing to stop and does not restore the cursor a second
    // time.
    if (FWorker.joinable())
        FWorker.join();
    QApplication::restoreOverrideCursor();
    SentResult = Success ? cFBSentSuccess : Result;
    SetEnableControls(true);
    // Success closes the window before the message appears. After a failure it stays open with the
    // text and the attachments, so the user can send again.
    if (Success)
        close();
    ShowInfo(SentResult, Success);
    // Called only once the message window has been closed, because ShowInfo blocks.
    if (OnSentResult)
        OnSentResult();
}

// While the window exists it is reused, and Owner and Context of a later call are not applied.
// Showing a visible window again sends no show event, so a message being written is kept.
TFeedbackInformationForm* ShowFeedbackInformationForm(QWidget* Owner, std::function<TFeedbackContext()> Context) {
    if (!FeedbackInformationForm)
        FeedbackInformationForm = new TFeedbackInformationForm(Owner, std::move(Context));
    FeedbackInformationForm->show();
    FeedbackInformationForm->raise();
    FeedbackInformationForm->activateWindow();
    return FeedbackInformationForm;
}
