#pragma once

// The symbol editor: adds a trading symbol (request 1041) or changes one (request 1070). Modal,
// locked while its request is outstanding and closed by the answer handler on success. It keeps
// the symbol's name and a snapshot of the values it loaded, never the model symbol: the decoders
// re-create symbols. Every value the server can hold is offered; a value the lists do not know
// (a newer server's calculation type, say) gets an item of its own so saving keeps it.
// Main thread only.

#include "model/Unit_QueryTypes.h"
#include "windows/WindowClasses.h"

#include <QPointer>

#include <optional>

class IMainForm;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TEditorWait;

class TAddSymbol : public TServerMessageDependingWindow {
    Q_OBJECT
public:
    // An empty name opens a new symbol; otherwise the named symbol is loaded.
    TAddSymbol(QWidget* AOwner, IMainForm& Main, const QString& SymbolName);

    // Loads the symbol of that name (case ignored) when it differs from the one loaded.
    void SetSymbolName(const QString& Name);
    QString SymbolName() const { return FSymbolName; }
    // A symbol was found and is being changed.
    bool EditsExisting() const { return FOriginal.has_value(); }
    void DisableNameEdit();

    void CreateSymbolBtnClick();
    // The prototype-server list's answer (2093) fills the redundant-server list.
    void RefreshOnMessage(int MessCode) override;
    // Saving waits until the prototype-server list is known, or until the wait's bound.
    bool IsWaitingForServers() const { return FWaitingForServers; }
    static constexpr int cServersWaitMs = 10000;
    void LockForm() override;
    void UnLockForm() override;

    // Every required edit holds text and the asset is not blanks only.
    bool IsComplete() const;
    // Some value differs from the loaded symbol (always true for a new symbol).
    bool IsChanged() const;
    // The request record as the controls give it; false when a number does not convert.
    bool ReadParams(Unit_QueryTypes::TSymbolParams& Params) const;

    QWidget* CaptionPnl = nullptr;
    QLabel* FormCaption = nullptr;
    QToolButton* BtnClose = nullptr;
    QListWidget* ListGroupSymbol = nullptr;
    QStackedWidget* Panels = nullptr;
    QWidget* BasePnl = nullptr;
    QWidget* CFDCalculationPnl = nullptr;
    QWidget* CFDConditionsPnl = nullptr;
    QLineEdit* SymbolNameEdit = nullptr;
    QComboBox* SymbolGroupNameLst = nullptr;
    QLineEdit* SymbolDescriptionEdit = nullptr;
    QLineEdit* SymbolAssetEdit = nullptr;
    QLineEdit* SymbolPrecisionEdit = nullptr;
    QLabel* QuotesFeedLbl = nullptr;
    QLineEdit* QuotesFeedEdit = nullptr;
    QLabel* EtalonServerLbl = nullptr;
    QComboBox* EtalonServerEnableEdit = nullptr;
    QComboBox* SymbolTypeCalcEdit = nullptr;
    QComboBox* SymbolTypeSpreadEdit = nullptr;
    QLineEdit* MarginEdit = nullptr;
    QComboBox* HedgeMarginEdit = nullptr;
    QLineEdit* ContractSizeEdit = nullptr;
    QLineEdit* CurrencyMarginEdit = nullptr;
    QLineEdit* CurrencyProfitEdit = nullptr;
    QComboBox* TradeAllowCbb = nullptr;
    QLineEdit* MarkupBidEdit = nullptr;
    QLineEdit* MarkupAskEdit = nullptr;
    QLineEdit* SwapShortEdit = nullptr;
    QLineEdit* SwapLongEdit = nullptr;
    QLineEdit* CommissionEdit = nullptr;
    QLineEdit* GapLevelEdit = nullptr;
    QLineEdit* StopLevelEdit = nullptr;
    QLineEdit* DelayEdit = nullptr;
    QComboBox* MinLotCbb = nullptr;
    QPushButton* ShowReferenceBtn = nullptr;
    QPushButton* CreateSymbolBtn = nullptr;
    QPushButton* CancelFormBtn = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    // The sixteen edits that must not be empty.
    QList<QLineEdit*> RequiredEdits() const;
    QList<QWidget*> Controls() const;
    void SetCaptions();
    void UpdateButton();
    void CheckField(QLineEdit* Edit);
    // Why the amount typed into a money edit (swaps, commission) cannot be read; empty when it
    // can, or for any other edit.
    QString AmountRefusal(const QLineEdit* Edit) const;
    // Why Edit refuses its text (empty, blanks only, an amount that does not read); empty when not.
    QString FieldRefusal(const QLineEdit* Edit) const;
    QString FirstFieldRefusal() const;
    // Selects the item holding Value, adding one when none does.
    static void SelectValue(QComboBox* Combo, int Value);
    // The prototype server ID of the redundant-server list's choice; -1 for "Off".
    int ChosenPrototypeServerID() const;
    // "Off" and the server's prototype servers, the choice kept by its ID.
    void FillPrototypeServers();
    void EndServersWait();

    IMainForm& FMain;
    QString FSymbolName;
    // The values of the symbol being changed as they were loaded; none for a new symbol.
    std::optional<Unit_QueryTypes::TSymbolParams> FOriginal;
    QString FOriginalGroupName;
    bool FWaitingForServers = false;
    TEditorWait* FWait;
};

// The open symbol editor; none when none is open.
extern QPointer<TAddSymbol> AddSymbolForm;
// Frees a window left from before, creates the editor (owner Owner) and shows it modally.
void ShowAddSymbol(QWidget* Owner, IMainForm& Main, const QString& SymbolName);
