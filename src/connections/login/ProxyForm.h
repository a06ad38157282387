#pragma once

// The proxy settings dialog: the proxy's address with port, user name, password and kind, kept in
// the profile section "ProxySettings" (whether the proxy is used is the common settings' switch).
// Main thread only.

#include <QDialog>
#include <QPointer>

class IMainForm;
class QLabel;
class TKELMButton;
class TKELMCombobox;
class TKELMEditButton;
class TOptionsSection;

class TProxyForm : public QDialog {
    Q_OBJECT
public:
    // Reads "ProxySettings" of the main window's profile, adding the section when missing.
    TProxyForm(IMainForm& Main, QWidget* Owner);
    ~TProxyForm() override;

    void InitLang();
    // Stores the four options when the address is host ":" integer port; else a notice and the
    // address field takes the focus. The dialog stays open.
    void SaveBtnClick();

    QWidget* MainFormTopPnl;
    QWidget* ContentPnl;
    QLabel* ServerLbl;
    TKELMEditButton* ServerAddressEdt;
    TKELMCombobox* SocksTypeCmb;
    QLabel* LoginLbl;
    TKELMEditButton* UsernameEdt;
    QLabel* PasswordLbl;
    TKELMEditButton* PasswordEdt;
    TKELMButton* SaveBtn;
    TKELMButton* CloseBtn;

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void FitButtons();
    void WrongAddress();

    IMainForm& FMain;
    TOptionsSection* FSection = nullptr;
    int FDesignWidth;
};

// The module's single instance, kept by the common settings dialog that opens it.
TProxyForm* ProxyForm();
TProxyForm* CreateProxyForm(IMainForm& Main, QWidget* Owner);
