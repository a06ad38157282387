#pragma once

// The About window: the program's branded name and version, the company's name, web site and
// support address and the copyright lines of the branding file; the site and address open in the
// browser and the mail program. A double click with Shift and Ctrl shows a hidden button that
// clears the saved logins, after asking. Modal; frees itself when closed.

#include "connections/BrokerSettings.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    struct TVersion {
        int Major = 0, Minor = 0, Release = 0, Build = 0;
    };
    TAboutForm(QWidget* AOwner, const TAboutInfo& About, const TVersion& Version);

    // The hidden button asks with this (Answer true for yes) before it clears.
    std::function<void(const QString& Question, std::function<void(bool Yes)> Answer)> Ask;
    // Forgets the saved logins (the profile's "ClientsConnected" and "LastConnectedClient").
    std::function<void()> ClearAccounts;

    void CancelBtnClick() { close(); }
    void Button1Click();
    void CompanySiteLblClick();
    void CompanyEmailLblClick();
    void CopyrightsSiteLblClick();

    QLabel* TerminalNameLbl = nullptr;
    QLabel* VersionLbl = nullptr;
    QLabel* CompanyNameLbl = nullptr;
    QLabel* CompanySiteLbl = nullptr;
    QLabel* CompanyEmailLbl = nullptr;
    QLabel* CopyrightsLbl = nullptr;
    QLabel* CopyrightsSiteLbl = nullptr;
    QWidget* AdvPanel1 = nullptr;
    QWidget* ControlPnlG = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* ClearAccountsBtn = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    void FormMouseDown(QMouseEvent* Event);
};

// Opens the window modally over Owner's position (owned by no window, as the original's by the
// application object).
void ShowAboutForm(QWidget* Owner, const TAboutInfo& About, const TAboutForm::TVersion& Version,
                   std::function<void(const QString&, std::function<void(bool)>)> Ask,
                   std::function<void()> ClearAccounts);
