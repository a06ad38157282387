#pragma once

// The symbol coverage dialog: a symbol's coverage name, coverage swaps, coverage stop level and
// whether coverage is allowed (request 1099). It keeps the symbol's name, never the symbol. A field
// that is not a number is marked and named to the manager; nothing is sent then. Main thread only.

#include "windows/WindowClasses.h"

#include <QPointer>

class IMainForm;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TEditorWait;

class TEditHedgeSymbolForm : public TServerMessageDependingWindow {
    Q_OBJECT
public:
    TEditHedgeSymbolForm(QWidget* AOwner, IMainForm& Main, const QString& SymbolName);

    // Shows the coverage settings of the symbol chosen in SymbolCmb; ChangeBtn off.
    void ShowSymbol();
    void ChangeBtnClick();
    void RefreshOnMessage(int MessCode) override;
    void LockForm() override;
    void UnLockForm() override;
    // The field marked as not a number; none when all are numbers.
    QLineEdit* ErrorField() const { return FErrorField; }

    QWidget* CaptionPnl = nullptr;
    QLabel* FormCaption = nullptr;
    QToolButton* BtnClose = nullptr;
    QComboBox* SymbolCmb = nullptr;
    QLineEdit* CoverageNameEdt = nullptr;
    QLineEdit* SwapShortEdt = nullptr;
    QLineEdit* SwapLongEdt = nullptr;
    QLineEdit* CoverageStopLevelEdt = nullptr;
    QComboBox* CoverageAllowedCmb = nullptr;
    QPushButton* ChangeBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void MarkError(QLineEdit* Field, const QString& Caption);
    void ClearError();
    QList<QWidget*> Controls() const;

    IMainForm& FMain;
    QLineEdit* FErrorField = nullptr;
    bool FFilling = false;
    TEditorWait* FWait;
};

// The open symbol coverage dialog; none when closed.
extern QPointer<TEditHedgeSymbolForm> EditHedgeSymbolForm;
// Opens the dialog (owner Owner, modal) for the symbol.
TEditHedgeSymbolForm* ShowEditHedgeSymbolForm(QWidget* Owner, IMainForm& Main, const QString& SymbolName);
