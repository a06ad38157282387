#pragma once

// The option deal editor: adds an option deal to an account (request 1119) or changes one (1110).
// It keeps the deal's and the account's IDs; a deal that is gone from the model is never changed:
// the editor closes with a notice instead. One request per save, the window locked until the
// answer; a refusal or no answer within the wait's bound gives it back with the reason. Main
// thread only.

#include "ClientLayer/DateTimeUnit.h"
#include "admin/EditorFrame.h"
#include "windows/WindowClasses.h"

#include <QPointer>

class IMainForm;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTimeEdit;
class TKELMSpinEdit;
class TEditorWait;
struct TOptionDeal;

class TModifyOptionDealFrm : public TServerMessageDependingWindow {
    Q_OBJECT
public:
    // OptionDealID -1: a new deal.
    TModifyOptionDealFrm(QWidget* AOwner, IMainForm& Main, int OptionDealID, int TraderID);

    int OptionDealID() const { return FOptionDealID; }
    int TraderID() const { return FTraderID; }
    // The deal asked for is not in the model (a change of a deal deleted meanwhile).
    bool IsDealMissing() const { return FDealMissing; }

    void RefreshOnMessage(int messCode) override;
    void LockForm() override;
    void UnLockForm() override;
    void ChangeBtnClick();
    // The option or symbol combo changed: the setting's symbol with its bid.
    void OptionCmbChange();
    void OptionTypeCmbChange();
    // Nothing counts as changed: the button stays off until the next change.
    void SetUnchanged() { FChange.SetChanged(false); }
    // The record the fields hold (the save builds it after the empty-field checks).
    TOptionDeal Deal() const;

    QLabel *OptionLbl = nullptr, *SymbolLbl = nullptr, *OptionTypeLbl = nullptr, *OptionDirectionLbl = nullptr,
           *OpenDateLbl = nullptr, *OpenTimeLbl = nullptr, *ClosingDateLbl = nullptr, *ClosingTimeLbl = nullptr,
           *OpenPriceLbl = nullptr, *ClosePriceLbl = nullptr, *TopBorderLbl = nullptr, *BottomBorderLbl = nullptr,
           *SumLbl = nullptr, *PayoutLbl = nullptr;
    QComboBox *OptionCmb = nullptr, *SymbolCmb = nullptr, *OptionTypeCmb = nullptr, *OptionDirectionCmb = nullptr;
    QDateEdit *OpenDateDtp = nullptr, *ClosingDateDtp = nullptr;
    QTimeEdit *OpenTimeDtp = nullptr, *ClosingTimeDtp = nullptr;
    TKELMSpinEdit *OpenPriceSEdt = nullptr, *ClosePriceSEdt = nullptr, *TopBorderPriceSEdt = nullptr,
                  *BottomBorderPriceSEdt = nullptr, *SumSEdt = nullptr, *PayoutEdt = nullptr;
    QCheckBox* IsEarlyClosingChb = nullptr;
    QPushButton *ChangeBtn = nullptr, *CloseBtn = nullptr;

private:
    void InstallKeyHandling();
    void FillFields();
    // The selected setting's symbol: the prices' decimals and, when asked, its bid into both.
    void ApplySettingSymbol(bool WithBid);
    void InitLang();
    void Refuse(QWidget* Field, const QLabel* Label);
    void Changed();
    QList<QWidget*> Controls() const;

    IMainForm& FMain;
    int FOptionDealID = -1;
    int FTraderID = -1;
    TEditorWait* FWait;
    bool FDealMissing = false;
    bool FFilling = false;
    TEditorMainButton FChange;
    // The text of a price field before the last key: a key or paste above the largest price goes
    // back to it.
    QString SavePrice;
};

// The one option deal editor; none when it is closed.
extern QPointer<TModifyOptionDealFrm> ModifyOptionDealFrm;

// Creates the editor over Owner and shows it modally (without blocking the caller). A change of a
// deal the model no longer holds shows a notice and opens nothing (nullptr).
TModifyOptionDealFrm* ShowModifyOptionDealForm(QWidget* Owner, IMainForm& Main, int OptionDealID, int TraderID);
