#pragma once

// The data-processing mode dialog: how the console handles the account tables, "Client" (local
// paging), "Server" (server paging) or "Automatic" (by the number of accounts). Borderless, modal,
// created once by the main window and reused; Save hands the chosen mode to the main window, which
// applies and saves it. Main thread only.

#include "ClientLayer/all_codes_Unit.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

class TDataProcessingMessageForm : public QDialog {
    Q_OBJECT
public:
    explicit TDataProcessingMessageForm(QWidget* AOwner);

    // The mode in force when the dialog opens.
    std::function<TPaginationType()> ModeInForce;
    // Applies and saves the chosen mode.
    std::function<void(TPaginationType Mode)> OnSave;

    void InitLang();
    // Lays the rows out and starts from the mode in force.
    void Prepare();
    void SaveBtnClick();
    void CancelBtnClick() { reject(); }
    TPaginationType SelectedPaginationType() const { return FSelectedPaginationType; }
    // The marker image of a mode's row: 0 off, 1 off pressed, 2 off hot, 4 on, 5 on pressed, 6 on hot.
    int MarkerImage(TPaginationType Mode) const;

    struct TModeRow {
        QWidget* Panel = nullptr;
        QToolButton* Marker = nullptr;
        QLabel* Label = nullptr;
        QLabel* Description = nullptr;
        int Image = 0;
    };
    QWidget* HeaderPnl = nullptr;
    QLabel* SettingLbl = nullptr;
    QToolButton* CloseFormBtn = nullptr;
    QWidget* TopInfoPanel = nullptr;
    QLabel* ChoosingMethodLbl = nullptr;
    TModeRow ClientRow, ServerRow, AutoRow;
    QWidget* BottomBtnPanel = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TModeRow& Row(TPaginationType Mode);
    TPaginationType ModeOf(const QObject* Control) const;
    void SetImage(TModeRow& Row, int Image);
    void AfterRelease();
    void LayOut();

    TPaginationType FSelectedPaginationType = ptAuto;
};

extern QPointer<TDataProcessingMessageForm> DataProcessingMessageForm;
