/*
 * Lets the user pick one of three data-processing modes with hand-drawn radio markers and passes
 * the choice to a callback. Each non-spontaneous show runs Prepare, which renews the texts, lays
 * out the window and starts from the mode ModeInForce reports. Mouse events on the rows then go
 * through eventFilter, which steps each row's Image number through its plain, hot and pressed
 * looks and updates FSelectedPaginationType on a completed click. AfterRelease compares that
 * choice with the mode in force to decide whether Save is available, and SaveBtnClick closes the
 * dialog before it calls OnSave.
 */
#include "admin/DataProcessingMessage.h"

#include "ClientLayer/Captions.h"
#include "platform/widgets/WindowPlacement.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

QPointer<TDataProcessingMessageForm> DataProcessingMessageForm;

namespace {

constexpr int cWidth = 456;

// The six pictures of a mode marker, drawn once: a ring, filled when on, tinted when hot or pressed.
QIcon MarkerIcon(int Image) {
    // The number combines two facts: adding 4 means on, and the remainder is the look. Image 6 is
    // therefore on and hot, 1 is off and pressed, and 3 is not used. The event filter relies on
    // these distances when it adds or subtracts 1, 2 or 4.
    const bool On = Image >= 4;
    const int Look = On ? Image - 4 : Image; // 0 plain, 1 pressed, 2 hot
    QPixmap P(16, 16);
    // A new pixmap has undefined content, so without this fill the corners around the ring could
    // show garbage.
    P.fill(Qt::transparent);
    QPainter G(&P);
    G.setRenderHint(QPainter::Antialiasing);
    const QColor Ring = Look == 0 ? QColor(0x9A, 0xA5, 0xB1) : QColor(0x4C, 0x84, 0xE1);
    G.setPen(QPen(Ring, 1.4));
    // Hot and pressed share the blue ring; the tinted inside is what tells pressed from hot.
    G.setBrush(Look == 1 ? QColor(0xD1, 0xE7, 0xF7) : QColor(Qt::white));
    G.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    if (On) {
        G.setPen(Qt::NoPen);
        G.setBrush(QColor(0x4C, 0x84, 0xE1));
        G.drawEllipse(QRectF(4.5, 4.5, 7, 7));
    }
    return QIcon(P);
}

const QString cSaveLook = QStringLiteral(
    "QPushButton{background:#4C84E1;color:white;border:1px solid #4C84E1;border-radius:4px;font-size:10pt;}"
    "QPushButton:hover{background:#52A5E0;border-color:#52A5E0;}"
    "QPushButton:pressed{background:#68B1E5;color:#D1E7F7;border-color:#68B1E5;}"
    "QPushButton:disabled{background:#D1D1D1;color:white;border-color:#D1D1D1;}");
const QString cCancelLook = QStringLiteral(
    "QPushButton{background:#FFFFFF;color:#222222;border:1px solid #C9C0B5;border-radius:4px;font-size:10pt;}"
    "QPushButton:hover{background:#F5F3F1;border-color:#C4BAAE;}"
    "QPushButton:pressed{background:#FBFAF9;color:#787878;border-color:#C7BEB2;}");

} // namespace

// Only creates and styles the widgets. Sizes and positions come from LayOut when the dialog is
// shown, because they depend on the texts.
TDataProcessingMessageForm::TDataProcessingMessageForm(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("DataProcessingMessageForm"));
    // These selectors match the class name and the object names set below, so renaming either
    // silently loses the style.
    setStyleSheet(QStringLiteral("TDataProcessingMessageForm{background:#EEF0F3;border:1px solid #C8CFD8;}"
                                 "QWidget#TopInfoPanel,QWidget#BottomBtnPanel{background:white;border-radius:5px;}"));
    HeaderPnl = new QWidget(this);
    HeaderPnl->setObjectName(QStringLiteral("HeaderPnl"));
    HeaderPnl->setStyleSheet(QStringLiteral("background:white;"));
    SettingLbl = new QLabel(HeaderPnl);
    SettingLbl->setObjectName(QStringLiteral("SettingLbl"));
    SettingLbl->setStyleSheet(QStringLiteral("color:#272944;font-size:10pt;"));
    CloseFormBtn = new QToolButton(HeaderPnl);
    CloseFormBtn->setObjectName(QStringLiteral("CloseFormBtn"));
    CloseFormBtn->setText(QStringLiteral("\u2715"));
    CloseFormBtn->setAutoRaise(true);
    TopInfoPanel = new QWidget(this);
    TopInfoPanel->setObjectName(QStringLiteral("TopInfoPanel"));
    ChoosingMethodLbl = new QLabel(TopInfoPanel);
    ChoosingMethodLbl->setObjectName(QStringLiteral("ChoosingMethodLbl"));
    ChoosingMethodLbl->setStyleSheet(QStringLiteral("color:black;font-size:9pt;"));
    const char* const Names[] = {"Client", "Server", "Auto"};
    // Runs parallel to Names: both must keep the same order, or a row gets the object names of
    // another.
    TModeRow* Rows[] = {&ClientRow, &ServerRow, &AutoRow};
    for (int I = 0; I < 3; ++I) {
        TModeRow& R = *Rows[I];
        const QString Name = QLatin1String(Names[I]);
        R.Panel = new QWidget(TopInfoPanel);
        R.Panel->setObjectName(Name + QStringLiteral("Panel"));
        R.Marker = new QToolButton(R.Panel);
        R.Marker->setObjectName(Name + QStringLiteral("MarkerBtn"));
        R.Marker->setAutoRaise(true);
        R.Marker->setGeometry(0, 0, 16, 16);
        R.Marker->setIconSize(QSize(16, 16));
        R.Marker->setStyleSheet(QStringLiteral("border:none;"));
        R.Label = new QLabel(R.Panel);
        R.Label->setObjectName(Name + QStringLiteral("RbLbl"));
        R.Label->setStyleSheet(QStringLiteral("color:black;font-size:9pt;"));
        R.Description = new QLabel(TopInfoPanel);
        R.Description->setObjectName(Name + QStringLiteral("DescriptionLbl"));
        R.Description->setWordWrap(true);
        R.Description->setStyleSheet(QStringLiteral("color:#808080;font-size:8pt;"));
        // A mouse event goes to the innermost widget under the cursor, so the marker and the label
        // need the filter as well as the panel around them. The description has none, and a click
        // on it selects nothing.
        for (QObject* O : {static_cast<QObject*>(R.Panel), static_cast<QObject*>(R.Marker),
                           static_cast<QObject*>(R.Label)})
            O->installEventFilter(this);
        R.Panel->setAttribute(Qt::WA_Hover);
        SetImage(R, 0);
    }
    BottomBtnPanel = new QWidget(this);
    BottomBtnPanel->setObjectName(QStringLiteral("BottomBtnPanel"));
    SaveBtn = new QPushButton(BottomBtnPanel);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    SaveBtn->setStyleSheet(cSaveLook);
    CancelBtn = new QPushButton(BottomBtnPanel);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setStyleSheet(cCancelLook);
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(CloseFormBtn, &QToolButton::clicked, this, [this] { CancelBtnClick(); });
    HeaderPnl->installEventFilter(this);
    SettingLbl->installEventFilter(this);
    InitLang();
}

// Runs in the constructor and again on every Prepare, so changed captions appear at the next
// opening. It sets texts only; LayOut has to follow, because widths and heights are measured from
// them.
void TDataProcessingMessageForm::InitLang() {
    SettingLbl->setText(cDPMSettings);
    setWindowTitle(cDPMSettings);
    ChoosingMethodLbl->setText(cDPMSelectMethod);
    ClientRow.Label->setText(cDPMOnClient);
    ClientRow.Description->setText(cDPMOnClientDescription);
    ServerRow.Label->setText(cDPMOnServer);
    ServerRow.Description->setText(cDPMOnServerDescription);
    AutoRow.Label->setText(cDPMOnAuto);
    AutoRow.Description->setText(cDPMAutoDescription);
    SaveBtn->setText(cDPMSave);
    CancelBtn->setText(cCancel);
}

void TDataProcessingMessageForm::LayOut() {
    HeaderPnl->setGeometry(0, 0, cWidth, 33);
    SettingLbl->setGeometry(13, 9, 300, 16);
    CloseFormBtn->setGeometry(cWidth - 30, 5, 24, 24);
    ChoosingMethodLbl->setGeometry(12, 13, 420, 14);
    int Top = 36;
    // Each row starts where the previous description ends. With Top at 36 the description begins
    // at 36 + 16 + 5 = 57; if it is 26 high its bottom() is 82, and the next row starts at 82 + 1
    // + 19 = 102.
    for (TModeRow* R : {&ClientRow, &ServerRow, &AutoRow}) {
        R->Label->adjustSize();
        R->Label->move(24, 1);
        // The label starts at 24 inside the panel, and 16 + 8 makes the same 24, so the panel ends
        // exactly at the label's right edge and the clickable area covers marker and text.
        R->Panel->setGeometry(12, Top, 16 + R->Label->width() + 8, 16);
        R->Description->setGeometry(36, Top + 16 + 5, 400, R->Description->heightForWidth(400));
        Top = R->Description->geometry().bottom() + 1 + 19;
    }
    // The client description sits right under its row.
    const int InfoHeight = AutoRow.Description->geometry().bottom() + 1 + 21;
    TopInfoPanel->setGeometry(6, 38, cWidth - 12, InfoHeight);
    const int ButtonsTop = TopInfoPanel->geometry().bottom() + 1 + 1;
    BottomBtnPanel->setGeometry(6, ButtonsTop, cWidth - 12, 52);
    const int Inner = BottomBtnPanel->width();
    // A caption 70 wide gives a button of 102, while one of 50 would give 82 and is raised to 90.
    // The widths must be final before the two moves below, which count back from the right edge.
    for (QPushButton* B : {SaveBtn, CancelBtn})
        B->setFixedSize(qMax(90, B->fontMetrics().horizontalAdvance(B->text()) + 32), 28);
    CancelBtn->move(Inner - CancelBtn->width() - 6, 12);
    SaveBtn->move(Inner - CancelBtn->width() - SaveBtn->width() - 12, 12);
    // The 59 is the gap of 1 above the button panel, its height of 52 and a margin of 6 below.
    setFixedSize(cWidth, 38 + InfoHeight + 59);
}

// The order matters: texts first, then the layout measured from them, and the placement last, when
// the window has its final size. Without a ModeInForce callback the dialog starts from ptAuto.
void TDataProcessingMessageForm::Prepare() {
    InitLang();
    LayOut();
    FSelectedPaginationType = ModeInForce ? ModeInForce() : ptAuto;
    for (TPaginationType Mode : {ptLocal, ptServer, ptAuto})
        SetImage(Row(Mode), Mode == FSelectedPaginationType ? 4 : 0);
    // The choice equals the mode in force at this point, so there is nothing to save yet.
    SaveBtn->setEnabled(false);
    PlaceWindow(this);
}

void TDataProcessingMessageForm::showEvent(QShowEvent* Event) {
    // A spontaneous show comes from the window system, for instance on restoring a minimized
    // window. Preparing again then would throw away a choice not yet saved.
    if (!Event->spontaneous())
        Prepare();
    QDialog::showEvent(Event);
}

TDataProcessingMessageForm::TModeRow& TDataProcessingMessageForm::Row(TPaginationType Mode) {
    // A value other than ptLocal or ptServer falls to the automatic row, so callers must rule out
    // the -1 from ModeOf first, as eventFilter does.
    return Mode == ptLocal ? ClientRow : Mode == ptServer ? ServerRow : AutoRow;
}

TPaginationType TDataProcessingMessageForm::ModeOf(const QObject* Control) const {
    for (const auto& [Mode, R] : {std::pair{ptLocal, &ClientRow}, {ptServer, &ServerRow}, {ptAuto, &AutoRow}})
        if (Control == R->Panel || Control == R->Marker || Control == R->Label)
            return Mode;
    // Stands for a control that belongs to no row; it equals none of the three modes.
    return TPaginationType(-1);
}

int TDataProcessingMessageForm::MarkerImage(TPaginationType Mode) const {
    // Row returns a modifiable reference and is not const. The cast is used for reading only.
    return const_cast<TDataProcessingMessageForm*>(this)->Row(Mode).Image;
}

// Sets the number and the icon together. The event filter decides by the number, so changing only
// one of them would make the marker react differently from how it looks.
void TDataProcessingMessageForm::SetImage(TModeRow& R, int Image) {
    R.Image = Image;
    R.Marker->setIcon(MarkerIcon(Image));
}

void TDataProcessingMessageForm::AfterRelease() {
    // Picking another mode enables Save, and going back to the one in force disables it again.
    // Without ModeInForce Save stays disabled.
    const bool Changed = ModeInForce && FSelectedPaginationType != ModeInForce();
    SaveBtn->setEnabled(Changed);
}

bool TDataProcessingMessageForm::eventFilter(QObject* Watched, QEvent* Event) {
    // The header drags the window.
    if (Watched == HeaderPnl || Watched == SettingLbl) {
        // Keeps the distance from the window's corner to the cursor between the press and the
        // moves that follow. With the window at 100,100 and a press at 130,110 it is 30,10, so a
        // move to 150,120 puts the window at 120,110.
        static QPoint From;
        if (Event->type() == QEvent::MouseButtonPress) {
            auto* M = static_cast<QMouseEvent*>(Event);
            if (M->button() != Qt::RightButton)
                From = M->globalPosition().toPoint() - frameGeometry().topLeft();
        } else if (Event->type() == QEvent::MouseMove) {
            auto* M = static_cast<QMouseEvent*>(Event);
            if (M->buttons() & ~Qt::RightButton)
                move(M->globalPosition().toPoint() - From);
        }
        return QDialog::eventFilter(Watched, Event);
    }
    const TPaginationType Mode = ModeOf(Watched);
    if (Mode != ptLocal && Mode != ptServer && Mode != ptAuto)
        return QDialog::eventFilter(Watched, Event);
    TModeRow& R = Row(Mode);
    switch (Event->type()) {
    case QEvent::Enter:
        // Only the plain looks turn hot: 0 becomes 2 and 4 becomes 6. A pressed marker keeps its
        // look while the cursor enters or leaves, so the release can still recognise it.
        if (R.Image == 0 || R.Image == 4)
            SetImage(R, R.Image + 2);
        break;
    case QEvent::Leave:
        if (R.Image == 2 || R.Image == 6)
            SetImage(R, R.Image - 2);
        break;
    case QEvent::MouseButtonPress:
        // From hot, pressed is one step down (2 to 1, 6 to 5); from plain it is one step up (0 to
        // 1, 4 to 5). The second case covers a press that arrives without an Enter before it.
        if (R.Image == 2 || R.Image == 6)
            SetImage(R, R.Image - 1);
        else if (R.Image == 0 || R.Image == 4)
            SetImage(R, R.Image + 1);
        // The press ends here, so the marker's own tool button handling does not run beside this
        // one.
        return true;
    case QEvent::MouseButtonRelease: {
        auto* M = static_cast<QMouseEvent*>(Event);
        // The position is relative to the widget that got the event, so it is mapped to the panel.
        // A press on the marker may then be released over the label and still count, while a
        // release outside the row cancels it.
        const QPoint InPanel = static_cast<QWidget*>(Watched)->mapTo(R.Panel, M->position().toPoint());
        if (R.Image == 1) {
            if (InPanel.x() >= 0 && InPanel.x() <= R.Panel->width() && InPanel.y() >= 0 &&
                InPanel.y() <= R.Panel->height()) {
                // All three rows are cleared before the clicked one is set, so exactly one is on.
                // It gets 6 and not 4 because the cursor is still over it.
                for (TPaginationType Other : {ptLocal, ptServer, ptAuto})
                    SetImage(Row(Other), 0);
                SetImage(R, 6);
                FSelectedPaginationType = Mode;
            } else {
                SetImage(R, 0);
            }
        } else if (R.Image == 5) {
            // A row that is already on stays on; a click cannot leave the dialog without a
            // selected mode.
            SetImage(R, 6);
        }
        AfterRelease();
        return true;
    }
    default:
        break;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TDataProcessingMessageForm::SaveBtnClick() {
    const TPaginationType Mode = FSelectedPaginationType;
    // The mode is copied before closing, so nothing that runs during accept() can alter what is
    // handed on. OnSave is called with the dialog already closed, and if it is unset the choice is
    // dropped.
    accept();
    if (OnSave)
        OnSave(Mode);
}
