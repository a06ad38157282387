/*
 * Runs the login dialog and the sign-in attempts started from it. ShowAuthorization either
 * connects at once with the stored settings or opens the dialog, where a picked saved connection
 * fills the fields and the login button locks the window and hands the settings to
 * StartConnecting. The outcome comes back through OnAuthorizationResult, which shows it in the
 * open dialog or, when there is none, may open a new one. The module's globals tie these steps
 * together, so SetAuthorizationMainForm has to be called first; until then the entry points return
 * without doing anything. Captions in the list are markup and serve as the lookup key too, so they
 * are turned back into plain text before they are used as a key.
 */
#include "connections/login/AuthorizationForm.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/KelmTypes.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMContextMenu/KELMContextMenu.h"
#include "components/KELMEditButton/KELMEditButton.h"
#include "components/KELMRadioButton/KELMRadioButton.h"
#include "connections/Connections.h"
#include "connections/PasswordKey.h"
#include "connections/login/ConnectionThread.h"
#include "connections/login/DialogParts.h"
#include "connections/login/LoginImages.h"
#include "platform/widgets/AdvGlowImageButton.h"
#include "platform/widgets/HTMLText.h"
#include "platform/widgets/ImageList.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Colours of the dialog (#RRGGBB) and the same as TColor ($00BBGGRR) for the controls.
const QColor cAccent(0x4C, 0x84, 0xE1);
constexpr TColor tcAccent = tcDialogAccent;
constexpr TColor tcWhite = 0xFFFFFF;
// An opening tag only: whoever puts it before a text has to add the closing tag after it.
const QString cAccentFont = QStringLiteral("<font color=\"#4C84E1\">");

// The module's state.
IMainForm* gMain = nullptr;
// Turns null by itself when the owner is destroyed, so a dialog opened later gets no parent rather
// than a dangling one.
QPointer<QWidget> gOwner;
// The dialog now open, or null. It is cleared as soon as the window closes, ahead of the deferred
// deletion, so a result that comes in between is not sent to a closed window.
QPointer<TAuthorizationForm> gForm;
// True while a failure should open the dialog if none is there. StartConnecting and
// OnAuthorizationFailed set it; a handled result clears it.
bool gOpenLoginOnFailure = false;
// Waits for the next ShowAuthorization, which takes it and leaves it empty.
QString gStartingServerAddress;

// A plain panel with a fill and rounded corners on the chosen side.
class TRoundPanel : public QWidget {
public:
    // Names the side that keeps its round corners; the opposite side is squared off, so that two
    // panels can stand edge to edge.
    enum TCorners { rcNone, rcLeft, rcRight, rcAll };
    TRoundPanel(QWidget* Parent, QColor Fill, TCorners Corners = rcNone)
        : QWidget(Parent), FFill(Fill), FCorners(Corners) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter P(this);
        P.setRenderHint(QPainter::Antialiasing);
        P.setPen(Qt::NoPen);
        P.setBrush(FFill);
        const QRectF R = rect();
        if (FCorners == rcNone) {
            P.drawRect(R);
            return;
        }
        // The shape is a rounded rectangle with a plain one laid over the half to be squared. For
        // a panel 226 wide with rcLeft, the added part runs from x 113 to 226 and covers both
        // right corners.
        const qreal Radius = 4;
        QPainterPath Path;
        Path.addRoundedRect(R, Radius, Radius);
        // Square off the side that meets its neighbour.
        if (FCorners == rcLeft)
            Path.addRect(R.adjusted(R.width() / 2, 0, 0, 0));
        else if (FCorners == rcRight)
            Path.addRect(R.adjusted(0, 0, -R.width() / 2, 0));
        // The two figures overlap. Under the default odd-even rule the overlap would be left
        // unpainted; winding fill joins them into one area.
        Path.setFillRule(Qt::WindingFill);
        P.drawPath(Path.simplified());
    }

private:
    QColor FFill;
    TCorners FCorners;
};

// Paints the saved connections: the key above, the address below, the selected row filled.
class TConnectionsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Both texts come from the item as markup and are drawn by PaintHTML. The painter is shared
    // with the other rows, hence the save and restore around the changes.
    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
        P->save();
        if (Option.state & QStyle::State_Selected)
            P->fillRect(Option.rect, QColor(0xEE, 0xEE, 0xEE));
        QFont Caption(QStringLiteral("Arial"));
        Caption.setPixelSize(13);
        QFont Notes(QStringLiteral("Arial"));
        Notes.setPixelSize(11);
        const QPoint Left = Option.rect.topLeft() + QPoint(8, 2);
        PaintHTML(*P, Left, Index.data(TConnectionsListBox::CaptionRole).toString(), Caption,
                  QColor(0x47, 0x47, 0x47));
        PaintHTML(*P, Left + QPoint(0, 15), Index.data(TConnectionsListBox::NotesRole).toString(), Notes,
                  QColor(0x8C, 0x8C, 0x8C));
        P->restore();
    }
    // The same size for every row: the list is set to uniform item sizes and relies on it. The
    // height holds the caption at 2 and the address 15 below it.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(200, 31); }
};

// Counts Backspace, Tab and Enter among others, so the ID field's key filter lets them through
// while it drops other characters that are not digits.
bool IsControlText(const QChar C) {
    return C.unicode() < 32 || C.unicode() == 127;
}

// The search text without surrounding blanks and control characters.
QString TrimSearch(const QString& Text) {
    // B and E close in from both ends on the part to keep. Blanks inside the text stay, and a text
    // of blanks alone ends with B equal to E and gives an empty string.
    int B = 0, E = int(Text.size());
    while (B < E && (Text[B].isSpace() || IsControlText(Text[B])))
        ++B;
    while (E > B && (Text[E - 1].isSpace() || IsControlText(Text[E - 1])))
        --E;
    return Text.mid(B, E - B);
}

// Row captions are compared as whole strings, markup included, so a caption to look for has to go
// through the same wrapper as the stored one.
QString Wrap(const QString& Markup) {
    return QStringLiteral("<font>") + Markup + QStringLiteral("</font>");
}

} // namespace

// --- Module routines ---

void SetAuthorizationMainForm(IMainForm* Main, QWidget* Owner) {
    // Neither object is owned here. Main is a plain pointer and must stay alive for as long as
    // these routines may be called.
    gMain = Main;
    gOwner = Owner;
}

TAuthorizationForm* AuthorizationForm() {
    return gForm.data();
}

bool OpenLoginOnFailure() {
    return gOpenLoginOnFailure;
}

namespace {

void CloseLoginWindow() {
    if (!gMain)
        return;
    // gForm is read again after this call, because the registry may have closed the dialog
    // already.
    gMain->LockedWindows().CloseForm(WindowClass::TAuthorizationForm);
    // The registry closes the windows the main window owns; ours is closed directly when it
    // did not (it is this module's own window).
    if (TAuthorizationForm* Form = gForm.data())
        Form->close();
}

// Callers check gMain first. The window deletes itself on closing, so nobody frees the pointer
// made here.
void OpenLoginWindow(const TConnectingSettings& Settings, bool ShowError) {
    auto* Form = new TAuthorizationForm(*gMain, gOwner);
    gForm = Form;
    // Both starting values have to be in place before show(), since the first show event reads
    // them to fill the fields.
    Form->FStartingConnectingSettings = Settings;
    Form->FStartingShowError = ShowError;
    // A modal window open meanwhile (a trading window held while the server holds its request) must
    // not keep the manager from signing in again: the login goes above it.
    if (QApplication::activeModalWidget())
        Form->setWindowModality(Qt::ApplicationModal);
    Form->show();
}

} // namespace

void StartConnecting(const TConnectingSettings& ConnectingSettings) {
    if (!gMain)
        return;
    // Set before the call, so that a failure reported while the call is still running already
    // finds it.
    gOpenLoginOnFailure = true;
    gMain->ConnectToServerAndAuthorize(ConnectingSettings);
}

void SetStartingServerAddress(const QString& Address) {
    gStartingServerAddress = Address.trimmed();
}

// An open dialog is closed first, so one at most exists. Settings that are not valid to connect
// lead to the dialog even when AutoConnect is asked for, with no error shown.
void ShowAuthorization(const QString& ConnectionKeyString, bool AutoConnect) {
    if (!gMain || !gMain->Connections())
        return;
    CloseLoginWindow();
    TConnectingSettings Settings = gMain->Connections()->GetConnectingSettings(ConnectionKeyString);
    // An address given at start wins over a last login on another server, once.
    if (const QString Address = std::exchange(gStartingServerAddress, QString()); !Address.isEmpty()) {
        // The address is compared in its normalised form, as GetServerAddressText gives it. If it
        // is the stored server, the last login stays in use and AutoConnect keeps its value.
        TSettingsConnection Given;
        Given.SetServerAddress(Address);
        if (Given.GetServerAddressText() != Settings.Server.GetServerAddressText()) {
            // For another server the stored login is reset to defaults before the given server is
            // put in, and the dialog opens instead of an automatic attempt, so the manager enters
            // the login for that server.
            Settings.AssignDefaultValues();
            Settings.Server = Given;
            AutoConnect = false;
        }
    }
    if (AutoConnect && Settings.IsValidToConnect())
        StartConnecting(Settings);
    else
        OpenLoginWindow(Settings, false);
}

void OnAuthorizationResult(TConnectingSettingsError Error) {
    if (!gMain || !gMain->Connections())
        return;
    TConnections& Connections = *gMain->Connections();
    // Stored before the branches below: a dialog opened from these settings takes the error to
    // display from them.
    Connections.CurrentConnectingSettings.Error = Error;
    if (TAuthorizationForm* Form = gForm.data()) {
        // An open dialog that is not connecting ignores the result, so an outcome belonging to no
        // attempt of its own does not disturb what is being typed.
        if (Form->IsConnecting()) {
            // The release comes before the error. Unlocking enables the fields and recomputes the
            // login button, and DisplayError must have the last word on that button.
            gMain->LockedWindows().Unlock(WindowClass::TAuthorizationForm);
            Form->DisplayError(Error);
        }
    } else if (gOpenLoginOnFailure) {
        // Reached when the login was started without a dialog, or when the dialog was closed while
        // its attempt was still running.
        OpenLoginWindow(Connections.CurrentConnectingSettings, true);
    }
    // One result uses the flag up, whichever branch was taken.
    gOpenLoginOnFailure = false;
}

void OnAuthorizationFailed(TConnectingSettingsError Error) {
    // A login the console sent by itself (after a reconnect) has no window to tell its refusal in:
    // one opens with it.
    if (!gForm)
        gOpenLoginOnFailure = true;
    OnAuthorizationResult(Error);
}

// Unlike OnAuthorizationFailed, this does not set gOpenLoginOnFailure: with no dialog open, a
// broken connection brings one up only if a started login is still waiting for its result.
void OnConnectionFailed(TConnectingSettingsError Error) {
    OnAuthorizationResult(Error);
}

void CloseAuthorizationForm() {
    CloseLoginWindow();
}

// The command needs both values of the server's settings; with one of them empty it stays
// disabled. Before the main window has its data, the command is left as it is.
void UpdateFeedbackCommand() {
    if (!gMain || !gMain->Data)
        return;
    const auto& Settings = gMain->Data->ServerMainSettingsInfo;
    gMain->SetFeedBackMIEnabled(!Settings.TelegramBotToken.isEmpty() &&
                                !Settings.TelegramChannelID.isEmpty());
}

// The search runs on the raw text and each piece is escaped afterwards, so a match cannot fall
// inside an escaped character. For "Demo - 12" and the search "MO" the pieces are "De", the
// coloured "mo" and " - 12", with the text's own letter case kept. The early return for an empty
// search also keeps the loop from matching at the same place without end.
QString HighlightText(const QString& Text, const QString& Search) {
    if (Search.isEmpty())
        return EscapeHTML(Text);
    QString Result;
    int From = 0;
    for (;;) {
        const int At = int(Text.indexOf(Search, From, Qt::CaseInsensitive));
        if (At < 0)
            break;
        Result += EscapeHTML(Text.mid(From, At - From)) + cAccentFont +
                  EscapeHTML(Text.mid(At, Search.size())) + QStringLiteral("</font>");
        From = At + int(Search.size());
    }
    return Result + EscapeHTML(Text.mid(From));
}

// --- The list ---

TConnectionsListBox::TConnectionsListBox(QWidget* Parent) : QListWidget(Parent) {
    setItemDelegate(new TConnectionsDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list may measure one row and use that size for the rest, which holds as long as the
    // delegate's size does not depend on the item.
    setUniformItemSizes(true);
    // A click in the list leaves the keyboard focus where it was, in one of the fields.
    setFocusPolicy(Qt::NoFocus);
}

void TConnectionsListBox::AddItem(const QString& Caption, const QString& Notes) {
    // Created with the list as parent, the item is appended at the end and owned by the list.
    auto* Item = new QListWidgetItem(this);
    Item->setData(CaptionRole, Caption);
    Item->setData(NotesRole, Notes);
}

// A row outside the list gives an empty string; SetCaption ignores such a row.
QString TConnectionsListBox::Caption(int Row) const {
    const QListWidgetItem* I = item(Row);
    return I ? I->data(CaptionRole).toString() : QString();
}

void TConnectionsListBox::SetCaption(int Row, const QString& Caption) {
    if (QListWidgetItem* I = item(Row))
        I->setData(CaptionRole, Caption);
}

// Gives -1 when nothing is selected, the same value SelectRow takes to clear the selection.
int TConnectionsListBox::SelectedRow() const {
    const QList<QListWidgetItem*> Selected = selectedItems();
    return Selected.isEmpty() ? -1 : row(Selected.first());
}

void TConnectionsListBox::SelectRow(int Row) {
    // The current item is dropped together with the selection. The change still reaches
    // ConnectionsListItemSelected, which returns on a negative row and so leaves the fields as
    // they are.
    if (Row < 0) {
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    setCurrentRow(Row, QItemSelectionModel::ClearAndSelect);
}

void TConnectionsListBox::mousePressEvent(QMouseEvent* Event) {
    if (OnMouseDown)
        OnMouseDown(Event->button(), Event->position().toPoint());
    // A right-button press selects the row under the pointer, so the menu acts on it.
    if (Event->button() == Qt::RightButton) {
        // A press below the last row hits no index and keeps the earlier selection, which the menu
        // then acts on. The press is not passed to the base class.
        const QModelIndex At = indexAt(Event->position().toPoint());
        if (At.isValid())
            SelectRow(At.row());
        Event->accept();
        return;
    }
    QListWidget::mousePressEvent(Event);
}

// --- The window ---

TAuthorizationForm::TAuthorizationForm(IMainForm& Main, QWidget* Owner)
    : TServerUndependingWindow(Owner), FMain(Main) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Closing the window also destroys it, later from the event loop. Anything that keeps a
    // pointer to it has to cope with that, as gForm does.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(WindowClass::TAuthorizationForm);
    QFont Arial(QStringLiteral("Arial"));
    Arial.setPixelSize(12);
    setFont(Arial);
    setFixedSize(570, 428);
    FStartingConnectingSettings.AssignDefaultValues();

    CaptionPnl = new TRoundPanel(this, Qt::white);
    CaptionPnl->setGeometry(0, 0, 570, 32);
    CaptionLbl = MakeLabel(CaptionPnl, 10, 9, QColor(0x47, 0x47, 0x47), 13, true);
    BtnClose = new TKELMButton(CaptionPnl);
    BtnClose->SetAutoWidthFromText(false);
    BtnClose->SetAutoHeightFromText(false);
    BtnClose->setGeometry(543, 6, 20, 20);
    // The border is white in each state, so it does not show against the white caption panel when
    // the pointer enters or presses the button.
    for (TKELMButtonFill* Fill :
         {&BtnClose->ButtonSettings().FillDefault(), &BtnClose->ButtonSettings().FillHover(),
          &BtnClose->ButtonSettings().FillPressed(), &BtnClose->ButtonSettings().FillDisabled()})
        Fill->SetBorderColor(tcWhite);
    BtnClose->Fill().SetBorderColor(tcWhite);
    BtnClose->SetText(QStringLiteral("\u2715"));
    BtnClose->OnClick = [this](TAdvSmoothPanel*) { close(); };

    MainPnl = new TRoundPanel(this, QColor(0xE5, 0xDE, 0xCD));
    MainPnl->setGeometry(0, 32, 570, 396);

    // The list side.
    ServersPnl = new TRoundPanel(MainPnl, Qt::white, TRoundPanel::rcLeft);
    ServersPnl->setGeometry(6, 6, 226, 384);
    ConnectionsLbl = MakeLabel(ServersPnl, 10, 14, QColor(0x47, 0x47, 0x47), 13, true);
    AddConnectionBtn = new TKELMButton(ServersPnl);
    AddConnectionBtn->SetAutoWidthFromText(false);
    AddConnectionBtn->SetAutoHeightFromText(false);
    AddConnectionBtn->setGeometry(196, 9, 24, 24);
    AddConnectionBtn->ButtonSettings().FillDefault().SetBorderColor(tcAccent);
    AddConnectionBtn->ButtonSettings().FillDefault().SetFontColor(tcAccent);
    AddConnectionBtn->SetText(QStringLiteral("+"));
    AddConnectionBtn->OnClick = [this](TAdvSmoothPanel*) { AddConnection(); };
    SearchConnectionEdit = MakeEdit(ServersPnl, 6, 39, 214, true);
    SearchConnectionEdit->SetMaxLength(100);
    SearchConnectionEdit->SetIconImages(&SearchImages());
    SearchConnectionEdit->SetButtonAlign(alLeft);
    SearchConnectionEdit->SetCanClickButton(false);
    // Rebuilding the list loses the selection, so the row that matches the fields is looked up
    // again among those the search has left.
    SearchConnectionEdit->OnChange = [this](TKELMEditButton*) {
        FillConnectionsList();
        SelectCurrentInput();
    };
    NoConnectionsPnl = new TRoundPanel(ServersPnl, Qt::white);
    NoConnectionsPnl->setGeometry(7, 73, 212, 305);
    NoConnectionLbl = MakeLabel(NoConnectionsPnl, 0, 120, QColor(0x8C, 0x8C, 0x8C), 11);
    NoConnectionLbl->setAlignment(Qt::AlignHCenter);
    NoConnectionLbl->setGeometry(0, 120, 212, 20);
    ConnectionsList = new TConnectionsListBox(ServersPnl);
    ConnectionsList->setGeometry(6, 68, 214, 310);
    // Selection changes made while the list is being rebuilt are ignored; otherwise they could
    // overwrite what the manager has typed.
    connect(ConnectionsList, &QListWidget::itemSelectionChanged, this, [this] {
        if (!FFilling)
            ConnectionsListItemSelected(ConnectionsList->SelectedRow());
    });
    connect(ConnectionsList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* Item) { ConnectionsListDblClick(ConnectionsList->row(Item)); });
    ConnectionsList->setContextMenuPolicy(Qt::CustomContextMenu);
    // ConnectionsMenu is created further down in this constructor; the handler reads the member
    // when the menu is asked for. The position is relative to the viewport and has to be mapped
    // from there.
    connect(ConnectionsList, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        const QPoint Global = ConnectionsList->viewport()->mapToGlobal(At);
        ConnectionsMenu->Popup(Global.x(), Global.y());
    });

    // The form side.
    DataAccountPnl = new TRoundPanel(MainPnl, Qt::white, TRoundPanel::rcRight);
    DataAccountPnl->setGeometry(232, 6, 332, 384);
    LogoImage = MakeLabel(DataAccountPnl, 83, 25, cAccent, 20, true);
    LogoImage->setGeometry(52, 25, 228, 27);
    LogoImage->setAlignment(Qt::AlignCenter);
    LogoImage->setText(QStringLiteral("KELM Manager"));
    IDLbl = MakeLabel(DataAccountPnl, 52, 76, QColor(0x75, 0x75, 0x75));
    PasswordLbl = MakeLabel(DataAccountPnl, 52, 138, QColor(0x75, 0x75, 0x75));
    ServerLbl = MakeLabel(DataAccountPnl, 52, 236, QColor(0x75, 0x75, 0x75));
    IDEdit = MakeEdit(DataAccountPnl, 52, 96, 228);
    // Four digits at most, so 9999 is the highest ID that can be typed.
    IDEdit->SetMaxLength(4);
    IDEdit->SetEditType(kstInteger); // its validator takes 0 to 9 only, however the text comes in
    PasswordEdit = MakeEdit(DataAccountPnl, 52, 158, 228, true);
    PasswordEdit->SetMaxLength(100);
    PasswordEdit->SetIconImages(&PasswordEyeImages());
    PasswordEdit->SetEditType(kstPassword);
    SavePasswordCheck = MakeCheckBox(DataAccountPnl, 49, 198);
    SavePasswordCheck->resize(228, 14); // fits between the error panel and the server label
    // The box's home position. ShowErrorPanel moves the box out of the panel's way and needs this
    // value to put it back; FLoginButtonTop does the same for the button.
    FSavePasswordTop = SavePasswordCheck->y();
    // Changing the box means the form no longer shows the saved connection as stored, so the row
    // is deselected; the field texts stay.
    SavePasswordCheck->OnClick = [this](QWidget*) { DeselectList(); };
    ServerList = MakeEdit(DataAccountPnl, 52, 256, 228);
    ErrorPnl = new TRoundPanel(DataAccountPnl, QColor(0xFC, 0xEC, 0xED), TRoundPanel::rcAll);
    ErrorPnl->setGeometry(52, 288, 228, 26);
    // The panel must be able to take the focus: losing it is one of the two events by which
    // eventFilter puts the message away.
    ErrorPnl->setFocusPolicy(Qt::StrongFocus);
    ErrorPnl->setVisible(false);
    ErrorPnl->installEventFilter(this);
    ErrorLbl = MakeLabel(ErrorPnl, 8, 6, QColor(0xDD, 0x3C, 0x46), 11);
    ErrorLbl->setGeometry(8, 0, 212, 26);
    ErrorLbl->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    ErrorLbl->setWordWrap(true);
    AuthorizationBtn = MakeButton(DataAccountPnl, true);
    AuthorizationBtn->setGeometry(52, 318, 228, 32);
    FLoginButtonTop = AuthorizationBtn->y();
    AuthorizationBtn->OnClick = [this](TAdvSmoothPanel*) { AuthorizationBtnClick(); };

    ConnectionsMenu = new TKELMContextMenu(this);
    ConnectionsMenu->SetImages(&ConnectionMenuImages());
    ConnectionsMenu->OnPopup = [this] { ConnectionsMenuPopup(); };

    // Field handlers.
    // The ID is read as 0 to 9 only: a digit of another script would be refused at the login.
    IDEdit->OnKeyPress = [](QWidget*, QChar& Key) {
        if (!IsDecimalDigit(Key) && !IsControlText(Key))
            Key = QChar(0);
    };
    IDEdit->OnClipboardPaste = [](QWidget*, const QString& Text, bool& Allow) {
        // A paste is taken whole or refused whole: "12" goes in, "12a" changes nothing.
        if (!Text.isEmpty() && !IsDecimalDigits(Text))
            Allow = false;
    };
    // Keys pressed in the ID or password field drop the list selection, keys in the server field
    // do not. Each change of text in any of the three clears a shown error and recomputes the
    // login button.
    for (TKELMEditButton* Field : {IDEdit, PasswordEdit, ServerList}) {
        Field->OnChange = [this](TKELMEditButton*) { FieldEdited(); };
        Field->OnKeyDown = [this, Field](QWidget*, int& Key, Qt::KeyboardModifiers) {
            if (Field != ServerList)
                DeselectList();
            FieldKeyDown(Key);
        };
    }
    PasswordEdit->OnButtonClick = [this](QWidget*) {
        // Switches between hidden and readable text. FillFields and ClearFields go back to hidden,
        // so a password filled in later is not left readable.
        PasswordEdit->SetEditType(PasswordEdit->EditType() == kstPassword ? kstString : kstPassword);
    };

    // The caption panel drags the window (the window framework's frame).
    SetCaptionStrip(CaptionPnl);
    // Has to come after the child widgets are created, as later ones would not be watched.
    // ErrorPnl already has this filter; Qt does not add the same filter to an object twice.
    InstallMouseDownHook(this);
    InitLang();
}

TAuthorizationForm::~TAuthorizationForm() {
    // Deletion comes some time after closing, and a newer dialog may be in gForm by then; it must
    // not be cleared by the old one.
    if (gForm == this)
        gForm = nullptr;
}

void TAuthorizationForm::InstallMouseDownHook(QWidget* Widget) {
    // children() gives direct children only, so the method calls itself for each widget to reach
    // the nested panels and fields.
    for (QObject* Child : Widget->children())
        if (auto* W = qobject_cast<QWidget*>(Child)) {
            W->installEventFilter(this);
            InstallMouseDownHook(W);
        }
}

// The event is only observed here and then goes on to the base class, so the click that puts an
// error away still does its normal work on the widget it hit.
bool TAuthorizationForm::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::MouseButtonPress) {
        // Every press first moves a shown error into the fields' hints.
        ErrorPnlExit();
    } else if (Event->type() == QEvent::FocusOut && Watched == ErrorPnl) {
        ErrorPnlExit();
    }
    return TServerUndependingWindow::eventFilter(Watched, Event);
}

// Can be called again at any time: texts that depend on state, such as the login button's caption
// and the note for an empty list, are chosen anew from the current state.
void TAuthorizationForm::InitLang() {
    CaptionLbl->setText(cMAFCaption);
    CaptionLbl->adjustSize();
    ConnectionsLbl->setText(cMAFConnections);
    ConnectionsLbl->adjustSize();
    AddConnectionBtn->setToolTip(cMAFAddConnection);
    SearchConnectionEdit->SetEmptyText(cEFSearch);
    IDLbl->setText(cMAFManagerID);
    IDLbl->adjustSize();
    PasswordLbl->setText(cLPFPAss);
    PasswordLbl->adjustSize();
    ServerLbl->setText(cPFServer);
    ServerLbl->adjustSize();
    SavePasswordCheck->SetCaption(cModileSavePassword);
    TConnections* Connections = FMain.Connections();
    // Tells an empty store from a search that found nothing.
    NoConnectionLbl->setText(Connections && Connections->IsEmpty() ? cMAFNoConnections
                                                                   : cMAFNoConnectionsFound);
    AuthorizationBtn->SetText(FIsConnecting ? cMAFConnecting : cBTNConnect);
    // The error on display, in the new language.
    if (FLastError != 0) {
        // The text is made again from the stored code rather than from the label. It goes where
        // the error is now: the panel if that is visible, otherwise the hints of the fields marked
        // with the error.
        const QString Text = ErrorText(TConnectingSettingsError(FLastError));
        if (ErrorPnl->isVisible()) {
            SetErrorPanelText(Text);
            // Called although the panel is already visible, because the new text may have changed
            // its height and the controls around it have to be placed again.
            ShowErrorPanel(true);
        } else if (ServerList->IsHasError())
            ServerList->SetHint(Text);
        else
            for (TKELMEditButton* Field : {IDEdit, PasswordEdit})
                if (Field->IsHasError())
                    Field->SetHint(Text);
    }
}

// Disabling a panel disables what lies in it, so direct children are enough. The caption panel is
// left out: the window can still be dragged and closed during an attempt.
void TAuthorizationForm::LockForm() {
    for (QObject* Child : children())
        if (auto* W = qobject_cast<QWidget*>(Child); W && W != CaptionPnl)
            W->setEnabled(false);
}

void TAuthorizationForm::UnLockForm() {
    for (QObject* Child : children())
        if (auto* W = qobject_cast<QWidget*>(Child))
            W->setEnabled(true);
    // The button's state follows the field contents, not the plain release done above.
    UpdateLoginButton();
    // Released without an outcome shown (the link dropped, a refusal the dialog has no text for):
    // once the release's own handling is done, the manager may try again at once. An outcome
    // reported right after the release has ended the attempt by then.
    if (FIsConnecting)
        QTimer::singleShot(0, this, [this] {
            // Asked again when the timer fires: an outcome may have ended the attempt meanwhile,
            // or the window may be locked again. With the window as the timer's context, nothing
            // runs once it is destroyed.
            if (FIsConnecting && !FMain.LockedWindows().IsLocked(WindowClass::TAuthorizationForm))
                SetConnecting(false);
        });
}

void TAuthorizationForm::showEvent(QShowEvent* Event) {
    TServerUndependingWindow::showEvent(Event);
    // A window can be shown more than once; filling it again would wipe what was entered.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TAuthorizationForm::closeEvent(QCloseEvent* Event) {
    // Closing during an attempt must give up the lock, or the registry would keep one for a window
    // that is gone.
    if (FMain.LockedWindows().IsLocked(WindowClass::TAuthorizationForm))
        FMain.LockedWindows().Unlock(WindowClass::TAuthorizationForm);
    if (gForm == this)
        gForm = nullptr;
    TServerUndependingWindow::closeEvent(Event);
}

// The order matters. The starting settings go into the fields before SelectCurrentInput, which
// builds its search key from them; a matching row then fills the form from the saved connection.
// The error comes last, since a field change would clear it.
void TAuthorizationForm::FormShow() {
    ClearError();
    InitLang();
    ClearFields();
    FillConnectionsList();
    ServerList->SetText(QString());
    FillFromSettings(FStartingConnectingSettings);
    SelectCurrentInput();
    UpdateLoginButton();
    if (FStartingShowError) {
        DisplayError(FStartingConnectingSettings.Error);
    } else if (IDEdit->Text().isEmpty()) {
        IDEdit->SetFocus();
    } else if (!SavePasswordCheck->Checked()) {
        // The ID is known but its password was not saved, so typing can start there. With both
        // present the focus is left alone.
        PasswordEdit->SetFocus();
    }
}

// Resetting the code as well as the marks keeps InitLang from bringing the old message back in
// another language. Hiding the panel also returns the moved controls to their places.
void TAuthorizationForm::ClearError() {
    FLastError = 0;
    for (TKELMEditButton* Field : {IDEdit, PasswordEdit, ServerList}) {
        Field->SetHint(QString());
        Field->SetIsHasError(false);
    }
    ShowErrorPanel(false);
}

void TAuthorizationForm::ShowErrorPanel(bool Value) {
    ErrorPnl->setVisible(Value);
    if (Value)
        ErrorPnl->raise();
    // Under the password field the panel takes the save-password box's place: the box moves
    // below the panel meanwhile, visible and usable.
    QRect Home = SavePasswordCheck->geometry();
    // Overlap is tested against the box's home position, not its present one. After a first move
    // the box no longer touches the panel, and a second call would otherwise put it back
    // underneath.
    Home.moveTop(FSavePasswordTop);
    const bool Covered = Value && ErrorPnl->geometry().intersects(Home);
    SavePasswordCheck->move(SavePasswordCheck->x(),
                            Covered ? ErrorPnl->geometry().bottom() + 1 + 4 : FSavePasswordTop);
    // A notice of more than one line under the server field moves the login button down.
    const int Below = ErrorPnl->geometry().bottom() + 1 + 4;
    AuthorizationBtn->move(
        AuthorizationBtn->x(),
        Value && ErrorPnl->y() > ServerList->y() && Below > FLoginButtonTop ? Below : FLoginButtonTop);
}

// A proxy refusal names the proxy's host and port and tells whether a user name was set, all read
// from the profile at that moment. Without usable proxy settings, the general message for the code
// is used.
QString TAuthorizationForm::ErrorText(TConnectingSettingsError Error) const {
    if (Error != cseProxyRefusedCredentials)
        return TConnectingSettings::ErrorToMessage(Error);
    const TOptionsSection* Section =
        FMain.ProFile() ? FMain.ProFile()->FindOptionsSection(QStringLiteral("ProxySettings")) : nullptr;
    const std::optional<TProxySettings> Proxy = ProxySettingsFromProfile(Section);
    if (!Proxy)
        return TConnectingSettings::ErrorToMessage(Error);
    return ProxyRefusalMessage(Proxy->Host + QLatin1Char(':') + QString::number(Proxy->Port),
                               !Proxy->UserName.isEmpty());
}

// The wrapped text decides the height, with 8 for margins and 26 as the least: a text 13 high
// gives 26, one 28 high gives 36. Call it before ShowErrorPanel, which places the other controls
// by this height.
void TAuthorizationForm::SetErrorPanelText(const QString& Text) {
    ErrorLbl->setText(Text);
    const int Height = std::max(26, ErrorLbl->heightForWidth(ErrorLbl->width()) + 8);
    ErrorPnl->resize(ErrorPnl->width(), Height);
    ErrorLbl->resize(ErrorLbl->width(), Height);
}

void TAuthorizationForm::ErrorPnlExit() {
    if (!ErrorPnl->isVisible())
        return;
    // The message is copied to the hints before the label is emptied. The fields keep their error
    // marks and FLastError its code, so the error stays readable and translatable until an edit
    // clears it.
    for (TKELMEditButton* Field : {IDEdit, PasswordEdit, ServerList})
        if (Field->IsHasError())
            Field->SetHint(ErrorLbl->text());
    ErrorLbl->clear();
    ShowErrorPanel(false);
}

// Errors on the login mark the ID and password together, and the ID stands for both.
TKELMEditButton* TAuthorizationForm::FieldInError() const {
    return ServerList->IsHasError() ? ServerList : IDEdit;
}

// ClearError has to run first, as it resets FLastError and the marks set below. The login button
// stays disabled until a field is edited, except for the errors that let the same login be tried
// again.
void TAuthorizationForm::DisplayError(TConnectingSettingsError Error) {
    ClearError();
    FLastError = Error;
    SetConnecting(false);
    AuthorizationBtn->setEnabled(false);
    // The test covers a range of codes, so it depends on the order of the enumeration: a code
    // placed between these two counts as an error of the login, the others as errors of the
    // server.
    const bool OnLogin =
        Error == cseEmptyPassword || (Error >= cseInvalidManagerID && Error <= cseIPForbidden);
    if (OnLogin) {
        IDEdit->SetIsHasError(true);
        PasswordEdit->SetIsHasError(true);
        ErrorPnl->move(ErrorPnl->x(), PasswordEdit->geometry().bottom() + 1 + 4);
    } else {
        ServerList->SetIsHasError(true);
        ErrorPnl->move(ErrorPnl->x(), ServerList->geometry().bottom() + 1 + 4);
        // Nothing to mend in the window's fields: the same login may be tried again.
        if (Error == cseNoResponseFromServer || Error == cseProxyRefusedCredentials ||
            Error == cseAlreadyAuthorized)
            AuthorizationBtn->setEnabled(true);
    }
    // The panel takes the focus over below if there is a text; for an error without one, the focus
    // stays in this field.
    FieldInError()->SetFocus();
    const QString Text = ErrorText(Error);
    SetErrorPanelText(Text);
    if (!Text.isEmpty()) {
        ShowErrorPanel(true);
        ErrorPnl->setFocus();
        // Reconnecting is stopped only when a message is shown, so that the manager can read and
        // answer it.
        FMain.StopReconnect();
    }
    UpdateFeedbackCommand();
}

// Checks that the fields are filled, not that they make sense; AuthorizationBtnClick judges the
// contents.
void TAuthorizationForm::UpdateLoginButton() {
    AuthorizationBtn->setEnabled(!IDEdit->Text().isEmpty() && !PasswordEdit->Text().isEmpty() &&
                                 !ServerList->Text().isEmpty());
}

void TAuthorizationForm::ClearFields() {
    IDEdit->SetText(QString());
    PasswordEdit->SetText(QString());
    PasswordEdit->SetEditType(kstPassword);
    SavePasswordCheck->SetChecked(true);
    ServerList->SetText(QString());
}

void TAuthorizationForm::FillFields(int ManagerID, const QString& Address, bool SavePassword,
                                    const QString& Password) {
    // -1 stands for no ID and leaves the field empty; 12 is shown as "12".
    IDEdit->SetText(ManagerID == -1 ? QString() : QString::number(ManagerID));
    PasswordEdit->SetText(Password);
    PasswordEdit->SetEditType(kstPassword);
    PasswordEdit->SetButtonImageIndex(4);
    // An empty address keeps the text already in the field. Callers that want it gone clear it
    // themselves, as FormShow and DeleteConnection do.
    if (!Address.isEmpty())
        ServerList->SetText(Address);
    SavePasswordCheck->SetChecked(SavePassword);
}

QString TAuthorizationForm::AddressText(const TSettingsConnection& Server) const {
    const QString Address = Server.GetServerAddressText();
    // The scheme is put in front only for a server with a QBXServerID. An empty address is
    // returned as it is, so callers can still test for it and no bare scheme appears.
    if (Server.QBXServerID.isEmpty() || Address.isEmpty())
        return Address;
    return (Server.IsQBXSSL ? QStringLiteral("https://") : QStringLiteral("http://")) + Address;
}

void TAuthorizationForm::FillFromSettings(const TConnectingSettings& Settings) {
    FillFields(Settings.ManagerID, AddressText(Settings.Server), Settings.IsAllowSavePassword,
               Settings.Password);
}

void TAuthorizationForm::ConnectionsListItemSelected(int Row) {
    TConnections* Connections = FMain.Connections();
    if (Row < 0 || !Connections)
        return;
    // Highlighting and colouring are stripped first: the store knows the connection by its plain
    // key.
    const QString Key = HTMLPlainText(ConnectionsList->Caption(Row));
    const TConnection Connection = Connections->GetConnectionByKeyString(Key);
    QString Password;
    if (!Connection.Password.isEmpty() && FMain.PasswordCypher()) {
        bool Ok = false;
        Password = DecipherSavedPassword(*FMain.PasswordCypher(), Connection.Password, &Ok);
        if (!Ok) // saved under another key: as not saved
            Password.clear();
    }
    const TSettingsConnection Server = Connections->GetSettingsServer(Connection.ServerName);
    // The save-password box follows the result: ticked when a password could be read, cleared when
    // none was saved or it could not be deciphered.
    FillFields(Connection.ManagerID, AddressText(Server), !Password.isEmpty(), Password);
}

QString TAuthorizationForm::SearchText() const {
    const QString Text = TrimSearch(SearchConnectionEdit->Text());
    // A single character counts as no search: "a" shows the whole list, "ab" filters it.
    return Text.size() == 1 ? QString() : Text;
}

// Builds the rows in the store's own order. A connection stays if the search occurs in its key or
// in its address, in any letter case, and the match is coloured in both texts.
void TAuthorizationForm::FillConnectionsList() {
    TConnections* Connections = FMain.Connections();
    const QString Search = SearchText();
    FFilling = true;
    ConnectionsList->clear();
    if (Connections) {
        for (const TConnectionEntry& Entry : Connections->ArrayConnections()) {
            const TConnection& Connection = Entry.second;
            const QString Key = Connection.StringKey();
            const QString Notes = AddressText(Connections->GetSettingsServer(Connection.ServerName));
            if (!Search.isEmpty() && !Key.contains(Search, Qt::CaseInsensitive) &&
                !Notes.contains(Search, Qt::CaseInsensitive))
                continue;
            // A connection whose key or server address is empty is left out of the list.
            if (Key.isEmpty() || Notes.isEmpty())
                continue;
            ConnectionsList->AddItem(Wrap(HighlightText(Key, Search)), Wrap(HighlightText(Notes, Search)));
        }
        // While the server is online the first row is drawn bold in the accent colour. Going
        // through plain text drops its search highlight first.
        if (FMain.IsOnlineServerStatus() && ConnectionsList->count() > 0)
            ConnectionsList->SetCaption(0, QStringLiteral("<b>") + cAccentFont +
                                               EscapeHTML(HTMLPlainText(ConnectionsList->Caption(0))) +
                                               QStringLiteral("</font></b>"));
    }
    FFilling = false;
    // Either the list or the note for an empty list is visible, not both.
    NoConnectionsPnl->setVisible(ConnectionsList->count() == 0);
    ConnectionsList->setVisible(ConnectionsList->count() > 0);
}

void TAuthorizationForm::SelectConnectionByKey(const QString& Key) {
    // Key must already be markup, with the same search highlighted as in the rows, because whole
    // captions are compared. Without a match the selection stays as it was.
    const QString Caption = Wrap(Key);
    for (int Row = 0; Row < ConnectionsList->count(); ++Row)
        if (ConnectionsList->Caption(Row).compare(Caption, Qt::CaseInsensitive) == 0) {
            ConnectionsList->SelectRow(Row); // fills the form
            return;
        }
}

void TAuthorizationForm::SelectCurrentInput() {
    // Makes the caption a row would have for the entered data: server, " - " and ID, highlighted
    // with the current search.
    SelectConnectionByKey(
        HighlightText(ServerList->Text() + QStringLiteral(" - ") + IDEdit->Text(), SearchText()));
}

// Changes just the flag and the button's caption; locking and releasing the window is left to the
// callers.
void TAuthorizationForm::SetConnecting(bool Value) {
    FIsConnecting = Value;
    AuthorizationBtn->SetText(Value ? cMAFConnecting : cBTNConnect);
}

void TAuthorizationForm::FieldEdited() {
    ClearError();
    UpdateLoginButton();
}

void TAuthorizationForm::FieldKeyDown(int& Key) {
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return;
    if (AuthorizationBtn->isEnabled())
        AuthorizationBtnClick();
    // Enter is used up here even when the button is disabled, so it gets no further handling.
    Key = 0;
}

void TAuthorizationForm::DeselectList() {
    ConnectionsList->SelectRow(-1);
}

void TAuthorizationForm::AuthorizationBtnClick() {
    // One attempt at a time, whatever the registry does with the window meanwhile.
    if (FIsConnecting)
        return;
    TConnections* Connections = FMain.Connections();
    if (!Connections)
        return;
    const QString Server = ServerList->Text();
    const int Scheme = int(Server.indexOf(QStringLiteral("://")));
    if (Scheme >= 0) {
        const QString Prefix = Server.left(Scheme + 3);
        if (Prefix != QLatin1String("http://") && Prefix != QLatin1String("https://")) {
            DisplayError(cseInvalidAddress);
            return;
        }
    }
    const TConnectingSettings Settings = Connections->GetConnectingSettings(
        Server, IDEdit->Text(), SavePasswordCheck->Checked(), PasswordEdit->Text());
    if (!Settings.IsValidToConnect()) {
        DisplayError(Settings.Error);
        return;
    }
    // Lock and flag come before StartConnecting: a result that arrives during that call is shown
    // only if the dialog already counts as connecting.
    FMain.LockedWindows().Lock(WindowClass::TAuthorizationForm);
    SetConnecting(true);
    StartConnecting(Settings);
}

void TAuthorizationForm::ConnectionsListDblClick(int Row) {
    if (Row < 0)
        return;
    // The click has already filled the form from the row. If the button is disabled for want of a
    // password, the focus goes to that field instead.
    if (AuthorizationBtn->isEnabled())
        AuthorizationBtnClick();
    else if (PasswordEdit->Text().isEmpty())
        PasswordEdit->SetFocus();
}

// Prepares an empty form and stores nothing. The fields are cleared before the focus moves to the
// ID, the first one to fill.
void TAuthorizationForm::AddConnection() {
    ClearFields();
    DeselectList();
    UpdateLoginButton();
    IDEdit->SetFocus();
}

void TAuthorizationForm::DeleteConnection() {
    TConnections* Connections = FMain.Connections();
    const int Row = ConnectionsList->SelectedRow();
    if (!Connections || Row < 0)
        return;
    TConnectionKey Key;
    // The key is taken from the caption before the rebuild below, after which the same row number
    // means another connection.
    Key.Assign(HTMLPlainText(ConnectionsList->Caption(Row)));
    Connections->Delete(Key.ManagerID, Key.ServerName);
    FillConnectionsList();
    // Emptied because filling the form from a connection without an address would leave the
    // deleted one's server standing.
    ServerList->SetText(QString());
    const int Count = ConnectionsList->count();
    if (Count == 0) {
        AddConnection();
        // Updates the note for the empty list, which may now have to say that no connections are
        // saved at all.
        InitLang();
        return;
    }
    // The row that moved up is selected, or the new last one. Of three rows, deleting row 1
    // selects row 1 again; deleting row 2 leaves two rows and selects row 1.
    ConnectionsList->SelectRow(Row < Count ? Row : Count - 1);
}

void TAuthorizationForm::SortConnectionByDate() {
    // The direction is passed by reference and lives in the connections object, so it outlasts
    // this window.
    if (TConnections* Connections = FMain.Connections())
        SortConnections(sfConnectionDate, Connections->LastSortDirectionByDate);
}

void TAuthorizationForm::SortConnectionByName() {
    if (TConnections* Connections = FMain.Connections())
        SortConnections(sfServerName, Connections->LastSortDirectionByName);
}

// Callers have checked that the connections exist. LastDirection is changed in place: after sdASC
// the same command sorts by sdDESC, and the next time by sdASC again.
void TAuthorizationForm::SortConnections(TSortField Field, TSortDirection& LastDirection) {
    // Each command flips its own last direction.
    LastDirection = LastDirection == sdASC ? sdDESC : sdASC;
    FMain.Connections()->SetSortDirection(LastDirection);
    FMain.Connections()->SetSortField(Field);
    FillConnectionsList();
    SelectCurrentInput();
}

// The items are made anew each time the menu opens, since the icons, the texts and the delete
// command depend on the selection, the sorting and the language.
void TAuthorizationForm::ConnectionsMenuPopup() {
    TConnections* Connections = FMain.Connections();
    const bool CanDelete = ConnectionsList->SelectedRow() >= 0;
    int DateImage = 3, NameImage = 6;
    if (Connections) {
        const bool ByDate = Connections->SortField() == sfConnectionDate;
        const bool Ascending = Connections->SortDirection() == sdASC;
        // The icon follows the direction last used for this field, or the present order if that is
        // ascending on this field. Anything not sorted by date counts as sorted by name.
        if (Connections->LastSortDirectionByDate == sdASC || (ByDate && Ascending))
            DateImage = 4;
        if (Connections->LastSortDirectionByName == sdASC || (!ByDate && Ascending))
            NameImage = 5;
    }
    QList<TKELMMenuItem>& Items = ConnectionsMenu->Items();
    Items.clear();
    Items << TKELMMenuItem{cAccentFont + EscapeHTML(cMAFAddConnection) + QStringLiteral("</font>"), true, 0,
                           [this] { AddConnection(); }};
    Items << TKELMMenuItem{EscapeHTML(cMAFSortByDate), true, DateImage, [this] { SortConnectionByDate(); }};
    Items << TKELMMenuItem{EscapeHTML(cMAFSortByName), true, NameImage, [this] { SortConnectionByName(); }};
    Items << TKELMMenuItem{QStringLiteral("-"), true, -1, {}};
    // With no row selected the command is shown grey and disabled.
    Items << TKELMMenuItem{QStringLiteral("<font color=\"%1\">").arg(CanDelete ? "#DD3C46" : "#A3A3A3") +
                               EscapeHTML(cMAFDeleteConnection) + QStringLiteral("</font>"),
                           CanDelete, CanDelete ? 1 : 2, [this] { DeleteConnection(); }};
}

void TAuthorizationForm::ColorCurrentConnection() {
    TConnections* Connections = FMain.Connections();
    if (!Connections)
        return;
    const TConnectingSettings& Current = Connections->CurrentConnectingSettings;
    const QString Caption =
        Wrap(EscapeHTML(MakeConnectionKeyString(Current.Server.ServerName, Current.ManagerID)));
    int Found = -1;
    for (int Row = 0; Row < ConnectionsList->count(); ++Row) {
        // Compared before the next statement rewrites the caption. The first match counts.
        if (Found < 0 && ConnectionsList->Caption(Row).compare(Caption, Qt::CaseInsensitive) == 0)
            Found = Row;
        // Each row goes back to its plain form, which removes earlier bold, colour and
        // highlighting. If the server is offline, no row is marked afterwards.
        ConnectionsList->SetCaption(Row, Wrap(EscapeHTML(HTMLPlainText(ConnectionsList->Caption(Row)))));
    }
    if (Found >= 0 && FMain.IsOnlineServerStatus())
        ConnectionsList->SetCaption(Found, QStringLiteral("<b>") + cAccentFont +
                                               ConnectionsList->Caption(Found) +
                                               QStringLiteral("</font></b>"));
}
