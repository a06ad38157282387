#pragma once

// The close position window: closes one open position of an account in full or in part, at the
// market or at a price the manager types (request 1039). It previews the position's profit and the
// expected result of the chosen close, and waits locked while the request is outstanding. Its own
// position's close result (message 78) or its removal ends the wait; a refusal returns it to
// editing. Accounts whose group trades in money enter an amount in place of lots.
//
// The window keeps the account and position IDs and looks the position up on every use: the
// decoders re-create positions, so a pointer would not survive a positions message. Main thread only.

#include "trading/windowparts/CloseOutcome.h"
#include "trading/windowparts/OrderWindowNames.h"
#include "windows/WindowClasses.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

namespace ClosePosition {

// The ready-made volumes (lots) or amounts (money) not above Total, written with Precision decimals,
// and Total itself in the shortest notation when it is not among them.
QStringList VolumeList(bool IsTradingInMoney, int Precision, double Total, const QLocale& Locale);

// Half to even at cents; 0 for what is not finite.
double RoundCents(double Value);

// The result of closing Volume of the position at ClosePrice, in the deposit currency, rounded to
// cents (half to even): its share of the swap and the commission counts. 0 for a position without
// volume, symbol or group.
double CalcCloseProfit(const Structure::TPosition& Position, double Volume, double ClosePrice);

// "%m" of a deposit currency: two decimals with group separators, a space and the currency.
QString FormatMoney(double Value, const QString& Currency, const QLocale& Locale);

} // namespace ClosePosition

class TTradeOutcome;

class TClosePositionFrm : public TQuotesDependingWindow {
    Q_OBJECT
public:
    TClosePositionFrm(QWidget* AOwner, IMainForm& Main, std::unique_ptr<ITradeHost> Host, int TraderID,
                      int PositionID);
    ~TClosePositionFrm() override;

    int PositionID() const { return FPositionID; }
    int TraderID() const { return FTraderID; }
    bool IsTradingInMoney() const { return FIsTradingInMoney; }
    // The position by ID in its account; none once it is gone.
    Structure::TPosition* Position() const;

    void InitLang();
    void SetStatus(const QString& Status);
    QString Status() const;
    // The final notice (the close result, or the position modified or gone), then the window closes.
    // A position gone while the close waits keeps the window waiting for the close's result: the
    // account's listing may come first. Without that result or the close's success by the bound,
    // the position is told not found. The close result is told once the account lists the close
    // (at once when it did already): a position still listed is a part close, with what is left.
    void ShowMessageAndClose(double ClosePrice, bool IsClosePosition);
    void RefreshOnQuote(const QString& SymbolName) override;
    void LockForm() override;
    void UnLockForm() override;
    // The wait for this window's request ended without success (refusal or time-out).
    void RequestReleased(const QString& Reason, bool TimedOut);
    // The account's positions were listed (-1: every account's): a close result waiting for the
    // listing after it is told.
    void ListsChanged(int TraderID);

    // --- Handlers ---
    void FullCloseRbClick();
    void PartCloseRbClick();
    void VolumeOrderChange();
    void PriceOrderChange();
    void CloseByPriceCheckClick();
    void ClosePositionBtnClick();

    // --- Checks and the preview ---
    bool CheckVolume();
    bool CheckPrice();
    void UpdateCloseButton();
    // Without ForPart the position's profit; with it the expected result of the chosen close.
    double CalcCloseProfit(bool ForPart) const;
    // The expected result of the chosen close; none while the price box holds no price.
    std::optional<double> ExpectedCloseProfit() const;
    // The lots the chosen close takes.
    double GetCloseVolume() const;
    double GetDefaultClosePrice() const;
    // Volume in lot mode, margin in money mode, as set up.
    double Total() const { return FTotal; }
    double VolumeValue() const;

    int Precision() const { return FPrecision; }
    double MinValidFloat() const { return FMinValidFloat; }
    double MaxValidFloat() const { return FMaxValidFloat; }
    double MaxFloat() const { return FMaxFloat; }
    bool VolumeHasError() const { return FVolumeError; }
    QString VolumeHint() const { return FVolumeHint; }
    bool PriceHasError() const { return FPriceError; }
    QString PriceHint() const { return FPriceHint; }

    QWidget* FormCaptionPnl = nullptr;
    QLabel* FormCaption = nullptr;
    QPushButton* BtnClose = nullptr;
    QLabel* SymbolNameLbl = nullptr;
    QLabel* CaptionTypeLbl = nullptr;
    QLabel* IconType = nullptr;
    QLabel* VarOfCloseLbl = nullptr;
    QRadioButton* FullCloseRb = nullptr;
    QRadioButton* PartCloseRb = nullptr;
    QLabel* VolumeLbl = nullptr;
    QComboBox* VolumeOrder = nullptr;
    QCheckBox* CloseByPriceCheck = nullptr;
    QDoubleSpinBox* PriceOrder = nullptr;
    QLabel* ResidualPositionLbl = nullptr;
    QWidget* ProfitPnl = nullptr;
    QLabel* ProfitLbl = nullptr;
    QLabel* ProfitValueLbl = nullptr;
    QLabel* IconProfit = nullptr;
    QLabel* CalcProfitValue = nullptr;
    QLabel* CurrentPriceLbl = nullptr;
    QLabel* CarrentPriceValueLbl = nullptr;
    QPushButton* ClosePositionBtn = nullptr;
    QPushButton* CancelFormBtn = nullptr;

protected:
    void closeEvent(QCloseEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void SetUp(const Structure::TPosition& P);
    void FillVolumeList();
    void SetVolumeText(double Value);
    void UpdateRemainLabel();
    void UpdateCalcProfitVisibility();
    void RefreshProfit();
    void AlignProfitRow();
    void SetInputError(QWidget* Input, bool& Error, QString& Hint, const QString& Text);
    bool IsVolumeInvalid(const Structure::TPosition& P, double Value) const;
    Structure::TTrader* Trader() const;

    IMainForm& FMain;
    std::unique_ptr<ITradeHost> FHost;
    // The wait for the close request's own verdict.
    TRequestWait* FWait = nullptr;
    // The request's success came; the account's listing has dropped the position while it waited.
    bool FAnswered = false;
    bool FPositionGone = false;
    // Its outcome looked for once its wait ended without it.
    TTradeOutcome* FOutcome = nullptr;
    // What the close asked, its result and what the account lists of it.
    TCloseOutcome FOwn;
    // Tells the close at its result's price as the account lists it, and closes.
    void TellClosed();
    void Conclude(const QString& Notice);
    // A volume or amount as the volume input shows it.
    QString VolumeText(double Value) const;
    int FTraderID = -1;
    int FPositionID = -1;
    QString FSymbolName;
    QString FCurrency;
    bool FIsTradingInMoney = false;
    bool FIsEnabledVolume = false;
    bool FIsEnabledPrice = false;
    bool FLocked = false;
    bool FUpdating = false;
    double FTotal = 0;
    int FPrecision = 0;
    double FMinFloat = 1;
    double FMaxFloat = 10000000;
    double FMinValidFloat = 0;
    double FMaxValidFloat = 0;
    int FMaxDigitLength = 8;
    bool FCheckMinValidValue = true;
    bool FVolumeError = false;
    QString FVolumeHint;
    bool FPriceError = false;
    QString FPriceHint;
    int FPriceDigits = 0;
};

// The one window; none when it is closed.
extern QPointer<TClosePositionFrm> ClosePositionFrm;

// Opens the window for the account's position (application-modal, not blocking); a window left
// from before that waits for nothing goes first. None without the account or the position, or while
// another close waits for its answer.
TClosePositionFrm* ShowClosePositionForm(QWidget* Owner, IMainForm& Main, std::unique_ptr<ITradeHost> Host,
                                         int TraderID, int PositionID);
