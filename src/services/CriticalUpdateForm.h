#pragma once

// The critical update window (TCriticalUpdateForm): tells the manager that the console must be
// updated before it connects and offers "Update now" or "Work offline"; during the download it
// shows the progress and offers "Cancel update". Closing it in any way refuses (and stops a
// download under way). Main thread only; the update client's worker reads the answer through the
// shared TCriticalAnswer, never through the window.

#include <QDialog>
#include <QPointer>

#include <atomic>
#include <memory>

class QLabel;
class QProgressBar;
class TAdvGlowButton;

// The window's answer as the worker polls it (written on the main thread).
struct TCriticalAnswer {
    std::atomic<bool> UserAnswered{false};
    std::atomic<bool> DoUpdate{false};
    // The window was closed (by the manager or by the program).
    std::atomic<bool> Closed{false};
};

class TCriticalUpdateForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int cClientWidth = 300;
    static constexpr int cClientHeight = 124;

    // CriticalUpdateForm: the critical mode (the only one the program uses); Version is unused.
    TCriticalUpdateForm(QWidget* Owner, bool CriticalUpdateForm, const QString& Version,
                        std::shared_ptr<TCriticalAnswer> Answer = std::make_shared<TCriticalAnswer>());
    ~TCriticalUpdateForm() override;

    void Initlang();
    void OKBtnClick();
    void CancelBtnClick();
    // The download's progress (the main window's progress handler): shows the window when hidden,
    // keeps OK disabled and moves the bar. Total 0 shows an empty bar.
    void SetProgress(qint64 Total, qint64 Counted);

    bool UserAnswered() const { return FAnswer->UserAnswered; }
    bool DoUpdate() const { return FAnswer->DoUpdate; }
    const std::shared_ptr<TCriticalAnswer>& Answer() const { return FAnswer; }

    QWidget* AdvPanel1 = nullptr;
    QLabel* lblupdate1 = nullptr;
    QLabel* lblupdate2 = nullptr;
    QProgressBar* AdvProgressBar1 = nullptr;
    QWidget* AdvPanelGroup1 = nullptr;
    TAdvGlowButton* OKBtn = nullptr;
    TAdvGlowButton* CancelBtn = nullptr;

protected:
    void closeEvent(QCloseEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

public Q_SLOTS:
    void reject() override;

private:
    void FormClose();

    std::shared_ptr<TCriticalAnswer> FAnswer;
};

// The one critical update window; none when it is closed.
extern QPointer<TCriticalUpdateForm> CriticalUpdateForm;

// Creates the window over Owner (centred on it), keeps it in CriticalUpdateForm and shows it
// without blocking. A window still open is closed first.
TCriticalUpdateForm* ShowCriticalUpdateForm(QWidget* Owner, std::shared_ptr<TCriticalAnswer> Answer);
// Closes and frees the window (the program's own close: counts as a refusal when not yet answered).
void CloseCriticalUpdateForm();
