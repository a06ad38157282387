#pragma once

// The base classes every window of the console except the main window derives from, and what they
// need of the main window.
//
// The base tells which services a window takes: locking while a request of its own is outstanding
// (through the main window's locked-window registry), the manager's rights, its size, position,
// caption and grid layout kept in the user profile, server-message refresh and quote refresh.
//
// Windows are addressed by class name (the registries, the dispatchers' WindowClass names): every
// window class carries Q_OBJECT and its meta-object class name is its window class.
//
// C++ runs no derived code inside a base constructor, so the steps the original ran at the end of
// its constructor (starting locked when the class is locked, the class template, centring on the
// owner) run in AfterConstruction: at the first polish of the window (before it is first shown, or
// when the event loop next runs, whichever comes first), or earlier when the window loads a layout.
// A constructor that polishes its window early (adjustSize, ensurePolished) runs them there, so it
// creates its controls and grids first.

#include "NetworkLayer/messages/ServerMessagesLink.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <stdexcept>

class TOptionsSection;
class TStringGrid;

namespace Structure {
class TSymbol;
}

// What the windows need of the main window. The main window implements it and registers itself
// with SetMainWindow; tests register a fake. LockedWindows has the signature of IMainForm's, so the
// main window overrides both with one method. Main thread only.
class IMainWindow {
public:
    virtual ~IMainWindow() = default;
    // The main window's widget: the owner of every window and the geometry they centre on.
    virtual QWidget* MainWindowWidget() = 0;
    virtual ILockedWindows& LockedWindows() = 0;
    // The loaded user profile (the options tree's root, caption "UserProfile"); none before.
    virtual TOptionsSection* ProFile() = 0;
    // The main window has a connection object and it is connected.
    virtual bool IsServerConnected() = 0;
};

// The registered main window; none before it registers and after it unregisters (nullptr).
IMainWindow* MainWindow();
void SetMainWindow(IMainWindow* Value);
// Owner is the registered main window's widget.
bool IsMainWindow(const QObject* Owner);

// Where a window finds its class's default caption: the captions module's table unless a test
// installs another lookup (nullptr restores the table).
using TWindowCaptionByClass = std::function<void(const QString& ClassName, QString& Caption)>;
void SetWindowCaptionByClass(TWindowCaptionByClass Lookup);

class EWindowClassesError : public std::runtime_error {
public:
    explicit EWindowClassesError(const QString& Message) : std::runtime_error(Message.toStdString()) {}
};

// "Window settings load failed" in the current language.
class ELoadingSettings : public EWindowClassesError {
public:
    ELoadingSettings();
};

enum TWindowState : std::uint8_t { wsNormal, wsMinimized, wsMaximized };

// The record with which the main window opens an order window for a symbol, an account and a price.
struct TOrderParameters {
    Structure::TSymbol* Symbol = nullptr; // not owned; may be none
    int TraderID = 0;
    int OrderIndex = 0; // the main window's current order index at opening
    std::uint8_t OrderType = 100;
    double MarketDepthPrice = 0;

    static TOrderParameters Init(Structure::TSymbol* ASymbol, int ATraderID, int AOrderIndex);
};

class TSimpleWindow : public QDialog {
    Q_OBJECT
public:
    // Every window is owned by the main window. AutoTab has no effect.
    explicit TSimpleWindow(QWidget* AOwner, bool AutoTab = false);
    ~TSimpleWindow() override;

    // The window is being destroyed: its own parts are gone when QDialog hides it last, so what
    // watches its hide (a held request's window left to the record) reads nothing of it then.
    static bool IsGoing(const QObject* Window);

    // The window class: the meta-object class name.
    QString ClassName() const;

    // Does nothing; the main window and the dialogs read TAccess where they need it.
    virtual void ApplyRights(const TAccess& Access) {}
    // A window that sends requests disables its controls while one is outstanding and enables
    // them again; the others keep these empty. Called by the locked-window registry.
    virtual void LockForm() {}
    virtual void UnLockForm() {}

    TWindowState LastWindowState() const { return FLastWindowState; }

    // Runs the creation steps once (see the file comment); later calls do nothing.
    void EnsureConstructed();

    // A window without a system frame gets the frame of WindowFrame.h when it is constructed;
    // Strip is its own caption panel. Without one, a direct child named CaptionPnl,
    // FormCaptionPnl, HeaderPnl or HeaderPanel serves, else the frame makes a strip.
    void SetCaptionStrip(QWidget* Strip) { FCaptionStrip = Strip; }

protected:
    virtual void AfterConstruction();
    bool event(QEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    // Centred on the owner and kept on its screen (WindowPlacement.h).
    void showEvent(QShowEvent* Event) override;

    bool FWriteWindowState = true;
    TWindowState FLastWindowState = wsNormal;

private:
    void TrackWindowState();
    void InstallFrame();
    bool FConstructed = false;
    QWidget* FCaptionStrip = nullptr;
};

// A window whose size, position, caption and grid layouts the profile can keep.
class TSettingsDependingWindow : public TSimpleWindow {
    Q_OBJECT
public:
    explicit TSettingsDependingWindow(QWidget* AOwner, bool AutoTab = false);

    // Writes the layout into Section (a detached section, then discarded, when none). Never
    // raises: a failure ends the save and what was written stays, so a layout is complete only in
    // a fresh section.
    virtual void SaveSettings(TOptionsSection* OptionSection);
    // Reads a layout; nothing without a section. Raises ELoadingSettings when it is incomplete.
    virtual void LoadSettings(TOptionsSection* OptionSection);
    // The layout as the template of the window's class in Profile's "WindowsTamplates".
    virtual void SaveTamplate(TOptionsSection* Profile);
    // Raises ELoadingSettings without a main-window profile or a "WindowsTamplates" section.
    virtual void LoadTamplate(TOptionsSection* Profile);

    void Close() { close(); }
    void SetUserCaption(const QString& Value);
    const QString& UserCaption() const { return FUserCaption; }
    int Id() const { return FId; }

protected:
    void AfterConstruction() override;

    int FId = -1;
    QString FUserCaption;

private:
    void SaveGrid(TOptionsSection& Section, TStringGrid& Grid);
    void LoadGrid(const TOptionsSection& Section, TStringGrid& Grid);
};

// A window told the code of every server message and finished request.
class TServerMessageDependingWindow : public TSettingsDependingWindow, public IServerMessageWindow {
    Q_OBJECT
public:
    explicit TServerMessageDependingWindow(QWidget* AOwner, bool AutoTab = false)
        : TSettingsDependingWindow(AOwner, AutoTab) {}
    // Empty by default; windows refresh or close themselves here.
    void RefreshOnMessage(int messCode) override {}
};

// A settings-depending window that needs no server messages (the login window among them).
class TServerUndependingWindow : public TSettingsDependingWindow {
    Q_OBJECT
public:
    explicit TServerUndependingWindow(QWidget* AOwner) : TSettingsDependingWindow(AOwner, false) {}
};

// A window told when quotes were applied.
class TQuotesDependingWindow : public TServerMessageDependingWindow {
    Q_OBJECT
public:
    explicit TQuotesDependingWindow(QWidget* AOwner, bool AutoTab = false)
        : TServerMessageDependingWindow(AOwner, AutoTab) {}
    virtual void RefreshOnQuote(const QString& SymbolName) = 0;
};

// An order window: the main window opens it for a symbol, an account and a price.
class TNewOrderWindow : public TQuotesDependingWindow {
    Q_OBJECT
public:
    TNewOrderWindow(QWidget* AOwner, const TOrderParameters& OrderParameters, bool IsUseManagerPrice)
        : TQuotesDependingWindow(AOwner) {}
};

// The window class name of a window type, for the registries.
template <class TWindow> QString WindowClassOf() {
    return QString::fromLatin1(TWindow::staticMetaObject.className());
}
