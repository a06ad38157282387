#pragma once

// The login dialog (TAuthorizationForm) and the routines through which the program starts a
// connection and reports its outcome. Main thread only.

#include "connections/ConnectionRecords.h"
#include "connections/Connections.h"
#include "windows/WindowClasses.h"

#include <QListWidget>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

class IMainForm;
class QLabel;
class TKELMButton;
class TKELMContextMenu;
class TKELMEditButton;
class TKELMRadioButton;

// --- Module routines ---

// The main window the module works for and the owner of its window (set once at start-up; a
// null main window makes every routine do nothing).
void SetAuthorizationMainForm(IMainForm* Main, QWidget* Owner);
// Sets OpenLoginOnFailure and has the main window connect and log in with the settings.
void StartConnecting(const TConnectingSettings& ConnectingSettings);
// Closes an open login window; with AutoConnect and valid settings for the key logs in at once,
// otherwise opens the login window with them.
void ShowAuthorization(const QString& ConnectionKeyString, bool AutoConnect);
// The server address given at start (--server HOST:PORT): the next ShowAuthorization opens the
// login window with it in the server field, unless the last login is on that very server.
void SetStartingServerAddress(const QString& Address);
// Records the outcome of an attempt and shows it in the login window (opening one when the
// attempt was started without a window and failed).
void OnAuthorizationResult(TConnectingSettingsError Error);
// Login refusals (wrong password, forbidden address, any other refusal of the server): told in the
// login window, which opens with it when none is open (the login after a reconnect has none).
void OnAuthorizationFailed(TConnectingSettingsError Error);
// Connection failures (no response, bad socket settings).
void OnConnectionFailed(TConnectingSettingsError Error);
// Closes the login window after a successful login.
void CloseAuthorizationForm();
// The feedback command is enabled exactly when the server's main settings hold a chat-bot token
// and a chat id.
void UpdateFeedbackCommand();

class TAuthorizationForm;
// The module's single window; null when none is open.
TAuthorizationForm* AuthorizationForm();
// Whether a start without a window reopens it on failure.
bool OpenLoginOnFailure();

// Highlights every case-insensitive occurrence of Search in Text with the accent font; both
// returned as markup with the text escaped. An empty Search returns the escaped text.
QString HighlightText(const QString& Text, const QString& Search);

// --- The window ---

// The saved-connections list: a caption and a note per item, both in the small markup.
class TConnectionsListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TConnectionsListBox(QWidget* Parent = nullptr);
    static constexpr int CaptionRole = Qt::UserRole;
    static constexpr int NotesRole = Qt::UserRole + 1;
    void AddItem(const QString& Caption, const QString& Notes);
    QString Caption(int Row) const;
    void SetCaption(int Row, const QString& Caption);
    int SelectedRow() const;
    void SelectRow(int Row); // -1: none
    std::function<void(Qt::MouseButton, const QPoint&)> OnMouseDown;

protected:
    void mousePressEvent(QMouseEvent* Event) override;
};

class TAuthorizationForm : public TServerUndependingWindow {
    Q_OBJECT
public:
    TAuthorizationForm(IMainForm& Main, QWidget* Owner);
    ~TAuthorizationForm() override;

    // What the window shows when it opens, and whether it shows the settings' error at once.
    TConnectingSettings FStartingConnectingSettings;
    bool FStartingShowError = false;

    void InitLang();
    // Called by the locked-window registry: everything but the caption strip and its close button.
    void LockForm() override;
    void UnLockForm() override;
    // Marks the current connection in the list (bold, accent) while the console is online.
    void ColorCurrentConnection();
    void DisplayError(TConnectingSettingsError Error);

    bool IsConnecting() const { return FIsConnecting; }
    TConnectingSettingsError LastError() const { return TConnectingSettingsError(FLastError); }

    // Controls (the tests drive them).
    QWidget* CaptionPnl;
    QLabel* CaptionLbl;
    TKELMButton* BtnClose;
    QWidget* MainPnl;
    QWidget* ServersPnl;
    QLabel* ConnectionsLbl;
    TKELMButton* AddConnectionBtn;
    TKELMEditButton* SearchConnectionEdit;
    QWidget* NoConnectionsPnl;
    QLabel* NoConnectionLbl;
    TConnectionsListBox* ConnectionsList;
    QWidget* DataAccountPnl;
    QLabel* LogoImage;
    QLabel* IDLbl;
    QLabel* PasswordLbl;
    QLabel* ServerLbl;
    TKELMEditButton* IDEdit;
    TKELMEditButton* PasswordEdit;
    TKELMRadioButton* SavePasswordCheck;
    TKELMEditButton* ServerList;
    QWidget* ErrorPnl;
    QLabel* ErrorLbl;
    TKELMButton* AuthorizationBtn;
    TKELMContextMenu* ConnectionsMenu;

    // The menu commands and the login click, as their controls run them.
    void AuthorizationBtnClick();
    void AddConnection();
    void DeleteConnection();
    void SortConnectionByDate();
    void SortConnectionByName();
    void ConnectionsMenuPopup();
    void ErrorPnlExit();

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FormShow();
    void ClearError();
    void ShowErrorPanel(bool Value);
    // The error's text; a proxy's refusal names the profile's proxy.
    QString ErrorText(TConnectingSettingsError Error) const;
    // Sets the error panel's text, the panel as high as the text's lines.
    void SetErrorPanelText(const QString& Text);
    void UpdateLoginButton();
    void ClearFields();
    void FillFields(int ManagerID, const QString& Address, bool SavePassword, const QString& Password);
    void FillFromSettings(const TConnectingSettings& Settings);
    void FillConnectionsList();
    void SelectConnectionByKey(const QString& Key);
    void SelectCurrentInput();
    void SetConnecting(bool Value);
    void SortConnections(TSortField Field, TSortDirection& LastDirection);
    void ConnectionsListItemSelected(int Row);
    void ConnectionsListDblClick(int Row);
    void FieldEdited();
    void FieldKeyDown(int& Key);
    void DeselectList();
    QString SearchText() const;
    QString AddressText(const TSettingsConnection& Server) const;
    TKELMEditButton* FieldInError() const;
    void InstallMouseDownHook(QWidget* Widget);

    IMainForm& FMain;
    std::uint8_t FLastError = 0;
    bool FIsConnecting = false;
    bool FFilling = false; // the list is being refilled: selections are not the user's
    bool FShown = false;
    int FSavePasswordTop = 0;
    int FLoginButtonTop = 0;
};
