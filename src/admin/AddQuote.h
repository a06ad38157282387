#pragma once

// The add quote dialog: a manager puts a bid and an ask for a symbol into the server's price stream
// by hand (request 1047). Not modal; it stays open after each quote so that several can be added
// in a row, locked while its request is outstanding. It keeps the symbol's name, never the symbol:
// the decoders re-create symbols. Main thread only.

#include "windows/WindowClasses.h"

#include <QPointer>

class IMainForm;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class TEditorWait;
class TKELMSpinEdit;
namespace Structure {
class TSymbol;
}

class TAddQuoteForm : public TServerMessageDependingWindow {
    Q_OBJECT
public:
    TAddQuoteForm(QWidget* AOwner, IMainForm& Main);

    void InitLang();
    // The symbol named by the list: its precision and current prices into the edits.
    void SetPriceParams();
    void ToolNameCmbChange();
    void AddBtnClick();
    void LockForm() override;
    void UnLockForm() override;
    // Refills the list with every symbol and chooses SymbolToSelect when listed, else the first.
    void FillSymbols(const QString& SymbolToSelect);
    QString SymbolName() const { return FSymbolName; }

    QWidget* CaptionPnl = nullptr;
    QLabel* FormCaption = nullptr;
    QToolButton* BtnClose = nullptr;
    QLabel* ToolNameLbl = nullptr;
    QComboBox* ToolNameCmb = nullptr;
    QLabel* BidLbl = nullptr;
    TKELMSpinEdit* BidSpinEdit = nullptr;
    QLabel* AskLbl = nullptr;
    TKELMSpinEdit* AskSpinEdit = nullptr;
    QPushButton* ShowReferenceBtn = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* CloseButton = nullptr;

private:
    Structure::TSymbol* FindSymbol() const;
    QList<QWidget*> Controls() const;
    // A fixed spread moves the ask with the bid.
    void BidChange();
    bool IsFixedSpread() const;
    void RefuseField(QWidget* Field, const QString& Label);

    IMainForm& FMain;
    QString FSymbolName;
    double quoteValue = 0;
    bool FLocked = false;
    TEditorWait* FWait;
};

// The one add quote window; none when it was never opened.
extern QPointer<TAddQuoteForm> AddQuoteForm;
// Creates the window once (owner Owner) and shows it, not modally.
TAddQuoteForm* ShowAddQuoteForm(QWidget* Owner, IMainForm& Main);
