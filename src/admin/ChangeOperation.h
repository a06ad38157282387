#pragma once

// The closed-trade editor: adds a closed trade to an account's history (request 1118) or changes
// one (1045): symbol, side, volume or amount, margin, times, prices, conversion prices, stops, bonus,
// swap, commission, profit and close type, with a calculated profit beside the typed one. What the
// editor cannot offer (a close type outside its list, a volume finer or larger than a new trade may
// have) is kept as the trade holds it. One request per save, the window locked until the answer;
// a refusal or no answer within the wait's bound gives it back with the reason. A save the server
// holds (EditorWait.h) ends on its deferred result or on its trade listed for the account as sent.
// Main thread only.

#include "ClientLayer/KelmTypes.h"
#include "admin/EditorFrame.h"
#include "model/Unit_QueryTypes.h"
#include "windows/WindowClasses.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <optional>

class IMainForm;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class TKELMSpinEdit;
class TEditorWait;
namespace Structure {
class TDeal;
class TSymbol;
class TTrader;
} // namespace Structure

class TChangeOperationForm : public TServerMessageDependingWindow {
    Q_OBJECT
public:
    TChangeOperationForm(QWidget* AOwner, IMainForm& Main, const TDealParams& DealParams);

    int OperationID() const { return FOperationID; }
    int TraderID() const { return FTraderID; }
    bool IsTradingInMoney() const { return FIsTradingInMoney; }

    void RefreshOnMessage(int messCode) override;
    void LockForm() override;
    void UnLockForm() override;
    void SymbolCmbChange();
    void ChangeBtnClick();
    // The calculated profit (shown only with a known symbol); computes only once shown.
    void CalcRecommendedProfit();
    double VolumeAmount() const { return FVolumeAmount; }

    QLabel *SymbolLbl = nullptr, *TypeLbl = nullptr, *VolumeLbl = nullptr, *MarginLbl = nullptr,
           *OpenDateLbl = nullptr, *OpenTimeLbl = nullptr, *ClosingDateLbl = nullptr, *ClosingTimeLbl = nullptr,
           *OpenPriceLbl = nullptr, *ClosePriceLbl = nullptr, *TakeProfitLbl = nullptr, *StopLossLbl = nullptr,
           *QuoteClosePriceLbl = nullptr, *DepositClosePriceLbl = nullptr, *SwapLbl = nullptr,
           *CommissionLbl = nullptr, *ProfitLbl = nullptr, *BonusLbl = nullptr, *TypeOfClosureLbl = nullptr,
           *RecommendedProfitLbl = nullptr;
    QComboBox *SymbolCmb = nullptr, *TypeCmb = nullptr, *TypeOfClosureCmb = nullptr;
    QLineEdit *VolumeEdt = nullptr, *RecommendedProfitEdt = nullptr;
    TKELMSpinEdit *MarginEdt = nullptr, *OpenPriceFse = nullptr, *ClosePriceFse = nullptr, *TakeProfitFse = nullptr,
                  *StopLossFse = nullptr, *QuoteClosePriceFse = nullptr, *DepositClosePriceFse = nullptr,
                  *SwapEdt = nullptr, *CommissionEdt = nullptr, *ProfitFSE = nullptr, *BonusFSE = nullptr;
    QDateEdit *OpenDateDtp = nullptr, *ClosingDateDtp = nullptr;
    QTimeEdit *OpenTimeDtp = nullptr, *ClosingTimeDtp = nullptr;
    QPushButton *ChangeBtn = nullptr, *CloseBtn = nullptr;

    // A click on an empty take profit or stop loss fills in the known symbol's bid.
    void StopFieldClick(TKELMSpinEdit* Field);

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void InstallKeyHandling();
    void ResolveSymbol();
    void InitLang();
    void Changed(bool Recalculate);
    void CheckAmounts();
    void Refuse(QWidget* Field, const QLabel* Label);
    QList<QWidget*> Controls() const;
    Structure::TTrader* Trader() const;
    Structure::TSymbol* Symbol() const;

    IMainForm& FMain;
    int FOperationID = -1;
    int FTraderID = -1;
    TEditorWait* FWait;
    QString FSymbolName; // the last symbol resolved; empty when the name is unknown
    bool FIsTradingInMoney = false;
    int FPrecision = 2;
    double FVolumeAmount = 0;
    double FOpenPriceOfNotExistedSymbol = 0, FClosePriceOfNotExistedSymbol = 0;
    bool FIsCanCalcRecommendProfit = false;
    bool FFilling = false;
    TEditorMainButton FChange;
    double OldVolume = 0, OldMargin = 0, OldOpenPrice = 0;
    // The volume text the trade opened with: saved unchanged, it passes whatever a new volume must.
    QString FOldVolumeText;
    // The number fields of a trade as read (their text and the trade's value): a field the manager
    // did not change is sent as it was read, not as its field rounds it (the amount of a money
    // account shows no decimals). An amount typed again as it reads ("0" for "0.00") is unchanged.
    struct TReadField {
        QString Text;
        double Value = 0;
        std::optional<double> Shown; // what the text read as an amount
    };
    QHash<const TKELMSpinEdit*, TReadField> FRead;
    bool IsAsRead(const TKELMSpinEdit* Field) const;
    double SentValue(const TKELMSpinEdit* Field) const;
    // The last save as sent, and the account's deals that already listed it then: one that lists
    // it afterwards is its outcome (a held save ends on it).
    Unit_QueryTypes::TOperation FSent;
    QSet<int> FListedBefore;
    bool ListsSent(const Structure::TDeal& Deal) const { return ListsSent(Deal, FTraderID, FSent); }
    bool IsSentListed() const;
    static bool ListsSent(const Structure::TDeal& Deal, int TraderID, const Unit_QueryTypes::TOperation& Sent);
    static bool SentListed(const Structure::TData& Data, int TraderID, const Unit_QueryTypes::TOperation& Sent,
                           const QSet<int>& Before);
};

// The one closed-trade editor; none when it is closed.
extern QPointer<TChangeOperationForm> ChangeOperationForm;

// Creates the editor over Owner and shows it modally (without blocking the caller). A new trade
// (OperationID -1) starts from its symbol combo's choice.
TChangeOperationForm* ShowChangeOperationForm(QWidget* Owner, IMainForm& Main, const TDealParams& DealParams);
// The parameters of a new trade for the account: side "Buy", both times ServerTime, conversion
// prices 1.
TDealParams NewOperationParams(int TraderID, TDateTime ServerTime);
