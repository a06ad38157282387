/*
 * Closes one open position of an account, whole or in part, with or without a price typed by the
 * dealer, and shows the profit of the close beforehand. The constructor builds the controls and
 * SetUp takes limits and formats from the position; after that the input handlers recheck the
 * fields and redraw the profit. ClosePositionBtnClick validates, locks the window's class and
 * sends one request. Its end comes as a close result, a new listing, a refusal or a time-out, and
 * FOwn keeps what was asked and what came back until the two can be told together. The position is
 * looked up by ID at each use, because the listing may drop it at any moment.
 */
#include "trading/windows/ClosePosition.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/MoneyFormat.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "model/Structure.h"
#include "trading/rules/NewOrderChecks.h"
#include "trading/rules/TradeFunction.h"
#include "trading/rules/TradeHost.h"
#include "trading/rules/TradeRequests.h"
#include "trading/windowparts/OrderInputs.h"
#include "trading/windowparts/OrderWait.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "trading/windowparts/TradeOutcome.h"
#include "windows/HeldRequests.h"
#include "trading/windows/DialogTexts.h"
#include "windows/MainButtonEnter.h"
#include "windows/RequestWait.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <utility>

using namespace Structure;

// A QPointer turns null by itself when the window is destroyed, so it must be tested before each
// use.
QPointer<TClosePositionFrm> ClosePositionFrm;

namespace {

constexpr int cClientWidth = 376, cClientHeight = 326;
constexpr int cNoticeMs = 3000;
constexpr int cInvalidValueMs = 2000;
// The account's listing follows a close result at once; without it by then, the close is told as
// asked.
constexpr int cListingAfterResultMs = 5000;
// The right asked of the dealer's access before a close is sent.
constexpr std::uint8_t cTradeRight = 204;

bool ParseNumber(QString Text, double& Value) {
    NormalizeDecimalSeparators(Text);
    bool Ok = false;
    Value = QLocale().toDouble(Text.trimmed(), &Ok);
    return Ok && std::isfinite(Value);
}

// The side's picture: a small triangle, up for a buy and down for a sell.
QPixmap SidePicture(bool Buy) {
    QPixmap Picture(16, 16);
    // A new QPixmap holds undefined pixels; without the fill they would show around the triangle.
    Picture.fill(Qt::transparent);
    QPainter P(&Picture);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(Qt::NoPen);
    P.setBrush(Buy ? QColor(21, 101, 192) : QColor(221, 60, 70));
    const QPolygonF Up({QPointF(8, 2), QPointF(15, 13), QPointF(1, 13)});
    const QPolygonF Down({QPointF(1, 3), QPointF(15, 3), QPointF(8, 14)});
    P.drawPolygon(Buy ? Up : Down);
    return Picture;
}

QString PositionText(int ID) {
    return QStringLiteral("#") + QString::number(ID);
}

} // namespace

namespace ClosePosition {

// Rounds halves to the even cent whatever rounding mode the thread is in, and puts that mode back
// afterwards. So 0.125 becomes 12.5, then 12, then 0.12, while 0.375 becomes 0.38. A value that
// isn't finite gives 0.
double RoundCents(double Value) {
    const int Mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double R = std::nearbyint(Value * 100) / 100;
    std::fesetround(Mode);
    return std::isfinite(R) ? R : 0;
}

// The profit of closing Volume lots out of the position at ClosePrice. It gives 0 when the symbol
// or group is missing or the volume isn't finite, and a held volume of 0 is refused because it
// divides below.
double CalcCloseProfit(const TPosition& Position, double Volume, double ClosePrice) {
    const TSymbol* S = Position.Symbol.get();
    const TGroup* G = Position.Client ? Position.Client->Group.get() : nullptr;
    const double Held = std::fabs(Position.Volume);
    if (!S || !G || Held == 0 || !std::isfinite(Volume))
        return 0;
    // The swap and the commission are charged by this share. Closing 0.3 of 1.0 lots with a swap
    // of -10 and a commission of 5 counts -3 of swap and takes off 1.50.
    const double Share = Volume / Held;
    double QuotePrice = 1, DepositPrice = 1;
    int QuoteLocation = 1;
    GetPricesByPositionType(S, G->DepositSymbol.get(), Position.PositionType, QuotePrice, DepositPrice,
                            QuoteLocation);
    const double Result =
        CalcProfit(S->SymbolName(), QuoteLocation, G->DepositLocation, Position.OpenContractSize,
                   Position.Swap * Share, ClosePrice, Position.OpenPrice, Volume, Position.PositionType,
                   DepositPrice, QuotePrice) -
        Share * Position.Commission;
    return RoundCents(Result);
}

// The sign is taken from the value as passed, not from its rounded text: -0.001 would read
// "-0.00". After RoundCents it is a zero and shows without a minus.
QString FormatMoney(double Value, const QString& Currency, const QLocale& Locale) {
    const QString Amount = Locale.toString(std::fabs(Value), 'f', 2);
    QString Text = (Value < 0 ? QStringLiteral("-") : QString()) + Amount;
    if (!Currency.isEmpty())
        Text += QLatin1Char(' ') + Currency;
    return Text;
}

} // namespace ClosePosition

// Wires the wait and the outcome first, then makes the controls, and fills them from the position
// last. The callbacks hold this and read the members when they are called, so none of them may run
// before the controls exist.
TClosePositionFrm::TClosePositionFrm(QWidget* AOwner, IMainForm& Main, std::unique_ptr<ITradeHost> Host,
                                     int TraderID, int PositionID)
    : TQuotesDependingWindow(AOwner), FMain(Main), FHost(std::move(Host)),
      FOwn(PositionID, [this](double Value) { return VolumeText(Value); }), FTraderID(TraderID),
      FPositionID(PositionID) {
    setObjectName(QStringLiteral("ClosePositionFrm"));
    FWait = AddOrderWait(
        this,
        [this] {
            // These buttons are made further down; the list is put together on each call and not
            // here.
            return QList<QWidget*>{BtnClose, CancelFormBtn};
        },
        [this](const QString& Reason, bool TimedOut) { RequestReleased(Reason, TimedOut); },
        [this] {
            // RequestReleased passes this flag on when the wait times out, so it can tell a
            // request that got some answer from one that got none.
            FAnswered = true;
            FOutcome->Answered();
        });
    FWait->SetAsked(cRWAskedPosition);
    FOutcome = new TTradeOutcome(this, *FHost, FTraderID);
    FOutcome->Find = [this](bool Whole) {
        return FOwn.Found(FMain.Data ? FMain.Data->PositionByID(FPositionID) : nullptr, Whole);
    };
    // Made for the time after the window is gone: it captures a detached copy of FOwn and the ID,
    // and takes the data as an argument. Capturing this here would leave a dangling pointer.
    FOutcome->Orphan = [this] {
        return TTradeOutcome::TListedCheck([Own = FOwn.Detached(), ID = FPositionID](const Structure::TData& Data, bool Whole) {
            return Own.Found(Data.PositionByID(ID), Whole);
        });
    };
    // The result is dropped first, so the timer started in ShowMessageAndClose finds nothing to
    // tell a second time. The class must be unlocked before close(), as closeEvent refuses to
    // close a locked window.
    FOutcome->Close = [this](const QString& Notice) {
        FOwn.DropResult();
        FWait->Finish();
        FMain.LockedWindows().Unlock(ClassName());
        TRequestWait::SwallowClicks();
        FMain.ShowNotice(Notice, cNoticeMs, false);
        close();
    };
    // The number must stay the one the click waits for, and the position field picks out this
    // window's request.
    FOutcome->Request = [this] {
        return std::pair{1039, HeldFixedText({{QStringLiteral("position"), QString::number(FPositionID)}})};
    };
    FOutcome->Hold = [this](bool Held, const QString& Status) {
        SetStatus(Held ? Status : cClPFClose);
        UpdateCloseButton();
    };
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("TClosePositionFrm{background:white;}"
                                 "QWidget#FormCaptionPnl{background:#E9EDF2;}"
                                 "QWidget#ProfitPnl{background:#F5F7FA;}"));
    setFixedSize(cClientWidth, cClientHeight);
    auto MakeLabel = [](QWidget* Parent, const char* Name) {
        auto* L = new QLabel(Parent);
        L->setObjectName(QLatin1String(Name));
        return L;
    };

    const TPlainCaption Caption = AddPlainCaption(this, "FormCaptionPnl", 30, "FormCaption", "BtnClose");
    FormCaptionPnl = Caption.Panel;
    FormCaption = Caption.Caption;
    BtnClose = Caption.Close;

    SymbolNameLbl = MakeLabel(this, "SymbolNameLbl");
    SymbolNameLbl->setGeometry(16, 40, 150, 24);
    SymbolNameLbl->setStyleSheet(QStringLiteral("font-weight:bold;font-size:14px;"));
    IconType = MakeLabel(this, "IconType");
    IconType->setGeometry(cClientWidth - 110, 44, 16, 16);
    CaptionTypeLbl = MakeLabel(this, "CaptionTypeLbl");
    CaptionTypeLbl->setGeometry(cClientWidth - 88, 40, 76, 24);
    CaptionTypeLbl->setStyleSheet(QStringLiteral("font-weight:bold;"));

    VarOfCloseLbl = MakeLabel(this, "VarOfCloseLbl");
    VarOfCloseLbl->setGeometry(16, 76, 130, 20);
    FullCloseRb = new QRadioButton(this);
    FullCloseRb->setObjectName(QStringLiteral("FullCloseRb"));
    FullCloseRb->setGeometry(150, 76, 100, 20);
    PartCloseRb = new QRadioButton(this);
    PartCloseRb->setObjectName(QStringLiteral("PartCloseRb"));
    PartCloseRb->setGeometry(255, 76, 110, 20);
    VolumeLbl = MakeLabel(this, "VolumeLbl");
    VolumeLbl->setGeometry(16, 108, 130, 24);
    VolumeOrder = AddPlainVolumeInput(this, "VolumeOrder", QRect(150, 108, 120, 24));
    ResidualPositionLbl = MakeLabel(this, "ResidualPositionLbl");
    ResidualPositionLbl->setGeometry(276, 108, 96, 24);
    ResidualPositionLbl->setStyleSheet(QStringLiteral("color:#52606D;"));
    CloseByPriceCheck = new QCheckBox(this);
    CloseByPriceCheck->setObjectName(QStringLiteral("CloseByPriceCheck"));
    CloseByPriceCheck->setGeometry(16, 144, 134, 24);
    PriceOrder = AddPlainPriceInput(this, "PriceOrder", QRect(150, 144, 120, 24));
    // 0 reads empty: no price typed.
    PriceOrder->setSpecialValueText(QStringLiteral(" "));

    ProfitPnl = new QWidget(this);
    ProfitPnl->setObjectName(QStringLiteral("ProfitPnl"));
    ProfitPnl->setAttribute(Qt::WA_StyledBackground);
    ProfitPnl->setGeometry(0, 186, cClientWidth, 40);
    // The labels of the profit row get no geometry here; AlignProfitRow sees to the row once the
    // window is shown.
    ProfitLbl = MakeLabel(ProfitPnl, "ProfitLbl");
    ProfitValueLbl = MakeLabel(ProfitPnl, "ProfitValueLbl");
    ProfitValueLbl->setStyleSheet(QStringLiteral("font-weight:bold;"));
    IconProfit = MakeLabel(ProfitPnl, "IconProfit");
    IconProfit->setText(QStringLiteral("\u2192"));
    CalcProfitValue = MakeLabel(ProfitPnl, "CalcProfitValue");
    CalcProfitValue->setStyleSheet(QStringLiteral("font-weight:bold;"));

    CurrentPriceLbl = MakeLabel(this, "CurrentPriceLbl");
    CurrentPriceLbl->setGeometry(16, 240, 110, 24);
    CarrentPriceValueLbl = MakeLabel(this, "CarrentPriceValueLbl");
    CarrentPriceValueLbl->setGeometry(130, 240, 130, 24);
    CarrentPriceValueLbl->setStyleSheet(QStringLiteral("font-weight:bold;"));
    ClosePositionBtn = AddPlainActionButton(this, "ClosePositionBtn", QRect(16, 278, 200, 34), "#1565C0", "#A9BCD0");
    CancelFormBtn = new QPushButton(this);
    CancelFormBtn->setObjectName(QStringLiteral("CancelFormBtn"));
    CancelFormBtn->setGeometry(226, 278, 134, 34);

    PressMainButtonOnEnter(this, ClosePositionBtn);
    // The clicked signal comes from the dealer alone and not from setChecked, so the constructor
    // calls these handlers itself at the end.
    connect(FullCloseRb, &QRadioButton::clicked, this, [this] { FullCloseRbClick(); });
    connect(PartCloseRb, &QRadioButton::clicked, this, [this] { PartCloseRbClick(); });
    // This signal also comes when the program writes the text, and FUpdating keeps such writes
    // from being handled as typing.
    connect(VolumeOrder, &QComboBox::currentTextChanged, this, [this] {
        if (!FUpdating)
            VolumeOrderChange();
    });
    connect(PriceOrder, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!FUpdating)
            PriceOrderChange();
    });
    // An emptied box changes its editor's text alone: the spin box tells nothing until it loses focus.
    if (QLineEdit* Edit = PriceOrder->findChild<QLineEdit*>())
        connect(Edit, &QLineEdit::textChanged, this, [this] {
            if (!FUpdating)
                PriceOrderChange();
        });
    connect(CloseByPriceCheck, &QCheckBox::clicked, this, [this] { CloseByPriceCheckClick(); });
    connect(ClosePositionBtn, &QPushButton::clicked, this, [this] { ClosePositionBtnClick(); });
    connect(CancelFormBtn, &QPushButton::clicked, this, [this] { close(); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { close(); });

    FullCloseRb->setChecked(true);
    CloseByPriceCheck->setChecked(false);
    // If the position is already gone SetUp is skipped, and the limits and formats stay at their
    // initial values.
    if (const TPosition* P = Position())
        SetUp(*P);
    FillVolumeList();
    PriceOrder->setEnabled(false);
    FUpdating = true;
    PriceOrder->setValue(0);
    FUpdating = false;
    // Run by hand to bring the volume field, the remainder and the button in line with the preset
    // full close.
    FullCloseRbClick();
    InitLang();
    CloseByPriceCheckClick();
    // Shows the price and the profit at once instead of leaving them empty until the next quote,
    // which may be long in coming on a quiet symbol.
    if (const TPosition* P = Position(); P && P->Symbol.get())
        RefreshOnQuote(FSymbolName);
}

TClosePositionFrm::~TClosePositionFrm() = default;

// --- Lookups ---

TTrader* TClosePositionFrm::Trader() const {
    return FMain.Data ? FMain.Data->MainFilter()->GetTraderByID(FTraderID) : nullptr;
}

// Null when the account, its list or the position is missing; callers look it up anew and test it
// each time.
TPosition* TClosePositionFrm::Position() const {
    const TTrader* T = Trader();
    return T && T->Positions ? T->Positions->ByID(FPositionID) : nullptr;
}

// In lots an unreadable text gives 0, the same as a typed 0. The click handler therefore parses
// the field itself, where it must tell the two apart.
double TClosePositionFrm::VolumeValue() const {
    double Value = 0;
    if (FIsTradingInMoney)
        return MoneyFormat::ReadTyped(VolumeOrder->currentText(), FPrecision).Value;
    return ParseNumber(VolumeOrder->currentText(), Value) ? Value : 0;
}

// --- Set-up ---

void TClosePositionFrm::SetUp(const TPosition& P) {
    const TTrader* T = P.Client;
    const TSymbol* S = P.Symbol.get();
    FIsTradingInMoney = TradeFunction::IsTraderTradingInMoney(T);
    FCurrency = T && T->Group.get() ? T->Group->DepositCurrency : QString();
    const double Held = std::fabs(P.Volume);
    // These limits serve a group that trades in money: whole amounts from 1 to 10000000. For lots
    // they are replaced below.
    FPrecision = 0;
    FMinFloat = 1;
    FMaxFloat = 10000000;
    FMaxDigitLength = 8;
    TPositionStep Step = ps1;
    if (FIsTradingInMoney) {
        FCheckMinValidValue = false;
    } else {
        FMaxDigitLength = 3;
        FMaxFloat = 999;
        if (T) {
            // The held volume is passed in with the account's rules, and the step sets the
            // decimals and limits: ps0_01 allows 0.01 to 999.99, ps0_1 allows 0.1 to 999.9, and
            // any other step is treated as whole lots.
            Step = TradeFunction::GetVolumePositionStep(T, S, Held);
            if (Step == ps0_01) {
                FPrecision = 2;
                FMinFloat = 0.01;
                FMaxFloat = 999.99;
            } else if (Step == ps0_1) {
                FPrecision = 1;
                FMinFloat = 0.1;
                FMaxFloat = 999.9;
            } else {
                Step = ps1;
            }
        }
        // A volume finer than the account may trade can only be closed whole.
        if (PositionStepDigits(TradeFunction::GetTradePositionStep(T, S), 0) < FPrecision) {
            PartCloseRb->setEnabled(false);
            FMaxFloat = Held;
        }
    }
    FSymbolName = S ? S->SymbolName() : QString();
    SymbolNameLbl->setText(FSymbolName);
    const bool Buy = P.PositionType == TradeFunction::cSideBuy;
    CaptionTypeLbl->setText(Buy ? cMOFBuy : cMOFSell);
    IconType->setPixmap(SidePicture(Buy));
    if (FIsTradingInMoney) {
        // In a money group the position's margin plays the part of the volume: it is the whole
        // amount and the most that can be closed.
        FTotal = P.Margin;
        FMaxValidFloat = P.Margin;
    } else {
        FTotal = Held;
        FMaxValidFloat = Held;
        FMinValidFloat = PositionStepToValue(Step);
    }
    // Needs FPrecision and FTotal, so it comes after the step has been settled.
    SetVolumeText(FTotal);
    FPriceDigits = S ? S->Digits() : 0;
    // The format comes before the range, because QDoubleSpinBox rounds its limits to the decimals
    // it has at that moment.
    SetPriceInputFormat(PriceOrder, FPriceDigits);
    PriceOrder->setRange(0, MaxInputPrice(FPriceDigits));
}

// Writes the value with the field's decimals, without group separators, and reads it back. If
// rounding changed it, the full value is written instead: an amount of 1234.56 at 0 decimals would
// read 1235, so FormatGeneral takes over.
QString TClosePositionFrm::VolumeText(double Value) const {
    QString Text = QLocale().toString(Value, 'f', FPrecision);
    Text.remove(QLocale().groupSeparator());
    double Back = 0;
    if (!ParseNumber(Text, Back) || !TradeFunction::IsSameValue(Back, Value))
        Text = FormatGeneral(Value);
    return Text;
}

void TClosePositionFrm::SetVolumeText(double Value) {
    // The former state is restored rather than set to false, so a caller that already holds
    // FUpdating keeps its guard after this returns.
    const bool Was = FUpdating;
    FUpdating = true;
    VolumeOrder->setEditText(VolumeText(Value));
    FUpdating = Was;
}

void TClosePositionFrm::InitLang() {
    const QString Caption = NewOrderChecks::FormatS(cClPFcaption, {PositionText(FPositionID)});
    FormCaption->setText(Caption);
    setWindowTitle(Caption);
    CurrentPriceLbl->setText(cWCTTradePositionsFormCurrentPrice + QLatin1Char(':'));
    VarOfCloseLbl->setText(cClPFTypeclose);
    FullCloseRb->setText(cClPFAllclose);
    PartCloseRb->setText(cClPFNOtAllClose);
    VolumeLbl->setText(FIsTradingInMoney
                           ? NewOrderChecks::FormatS(QStringLiteral("%s (%s)"), {cWCTAmount, FCurrency})
                           : cMCPVolumeLot);
    CloseByPriceCheck->setText(cClPFCloseByPrice);
    ProfitLbl->setText(cWCTTradePositionsFormProfitByPosition + QLatin1Char(':'));
    // While a request is outstanding the button shows its status, and a change of language must
    // not overwrite it.
    if (!FLocked)
        ClosePositionBtn->setText(cClPFClose);
    CancelFormBtn->setText(CNMRcansel);
    UpdateRemainLabel();
    RefreshProfit();
}

// --- Handlers ---

void TClosePositionFrm::FullCloseRbClick() {
    // The field is disabled and shows the whole amount. FTotal dates from SetUp, so it serves the
    // display; the click reads the position again for what is sent.
    VolumeOrder->setEnabled(false);
    ResidualPositionLbl->hide();
    SetVolumeText(FTotal);
    UpdateCalcProfitVisibility();
    RefreshProfit();
    UpdateCloseButton();
}

void TClosePositionFrm::PartCloseRbClick() {
    VolumeOrder->setEnabled(true);
    VolumeOrder->setFocus();
    ResidualPositionLbl->show();
    UpdateRemainLabel();
    UpdateCalcProfitVisibility();
    RefreshProfit();
    UpdateCloseButton();
}

// SetVolumeText holds FUpdating and doesn't end up here, which keeps a handler that writes the
// field from calling itself.
void TClosePositionFrm::VolumeOrderChange() {
    CheckVolume();
    UpdateCalcProfitVisibility();
    RefreshProfit();
    UpdateRemainLabel();
    UpdateCloseButton();
}

void TClosePositionFrm::PriceOrderChange() {
    CheckPrice();
    RefreshProfit();
    UpdateCloseButton();
}

// Ticking fills in a price to start from, unticking puts 0 back, which shows as an empty field.
// The field is enabled before GetDefaultClosePrice is asked, since that function keeps a price
// already in an enabled field.
void TClosePositionFrm::CloseByPriceCheckClick() {
    const bool Checked = CloseByPriceCheck->isChecked();
    PriceOrder->setEnabled(Checked);
    UpdateCalcProfitVisibility();
    const bool Was = FUpdating;
    // Held while the value is set, so PriceOrderChange doesn't run halfway; the check, the profit
    // and the button follow once, below.
    FUpdating = true;
    if (Checked) {
        PriceOrder->setValue(GetDefaultClosePrice());
        PriceOrder->setFocus();
        // Puts the cursor after the last digit with nothing selected, so the first key typed
        // doesn't wipe the price.
        if (QLineEdit* Edit = PriceOrder->findChild<QLineEdit*>())
            Edit->end(false);
    } else {
        PriceOrder->setValue(0);
    }
    FUpdating = Was;
    CheckPrice();
    RefreshProfit();
    UpdateCloseButton();
}

// A price already in the enabled field wins. Otherwise a sell closes at the ask and the rest at
// the bid: with 1.10000 and 1.10020 quoted, a buy starts from 1.10000 and a sell from 1.10020.
// Without a symbol it is 0.
double TClosePositionFrm::GetDefaultClosePrice() const {
    if (PriceOrder->isEnabled() && PriceOrder->value() != 0)
        return PriceOrder->value();
    const TPosition* P = Position();
    const TSymbol* S = P ? P->Symbol.get() : nullptr;
    if (!S)
        return 0;
    return P->PositionType == TradeFunction::cSideSell ? S->Ask() : S->Bid();
}

// Every check comes before the lock, so a refusal leaves the window as it was, unless the position
// is gone and the window closes. Nothing is locked or recorded until the volume is accepted.
void TClosePositionFrm::ClosePositionBtnClick() {
    ILockedWindows& Locked = FMain.LockedWindows();
    // One request at a time.
    if (FLocked || Locked.IsLocked(ClassName()))
        return;
    if (!FMain.Access.IsInRights(cTradeRight)) {
        FMain.ShowNotice(cMOFNotRightTrade, cNoticeMs, false);
        return;
    }
    if (!FMain.IsOnlineServerStatus()) {
        FMain.ShowNotice(cMCPNoConnectToServer, cNoticeMs, false);
        return;
    }
    // An earlier close's outcome listed now closes the window; one still to come holds it.
    if (!FOutcome->MaySend())
        return;
    const TTrader* T = Trader();
    const TPosition* P = Position();
    // Position() can fail although the window was opened for an existing one, as the listing may
    // have removed it since.
    if (!T || !T->Group.get() || !P) {
        FMain.ShowNotice(NewOrderChecks::FormatS(cMCPPositionNotFound, {PositionText(FPositionID)}),
                         cNoticeMs, false);
        close();
        return;
    }
    double Value = 0;
    bool Parsed = false;
    if (FIsTradingInMoney) {
        // An amount goes through ReadTyped and not ParseNumber, the same way VolumeValue reads it
        // for the preview.
        const MoneyFormat::TTypedAmount A = MoneyFormat::ReadTyped(VolumeOrder->currentText(), FPrecision);
        Parsed = A.Ok;
        Value = A.Value;
    } else {
        Parsed = ParseNumber(VolumeOrder->currentText(), Value);
    }
    const double Held = std::fabs(P->Volume);
    double Volume = 0;
    if (!FIsTradingInMoney) {
        // In lots the text must read and pass even for a full close, although the volume sent is
        // then the held one.
        if (!Parsed || IsVolumeInvalid(*P, Value)) {
            FMain.ShowNotice(cMOFInvalidValue, cInvalidValueMs, true);
            return;
        }
        // A full close takes what the account holds now.
        Volume = FullCloseRb->isChecked() ? Held : Value;
    } else {
        // A full close reads no field: it takes the position's whole amount, cents and all.
        const bool AmountValid = FullCloseRb->isChecked() || (Parsed && Value >= 0 && Value <= P->Margin);
        if (!AmountValid) {
            FMain.ShowNotice(cMOFInvalidValue, cInvalidValueMs, true);
            return;
        }
        // A group that trades in money closes by amount: the server turns it into lots. A full close
        // takes the position's whole amount as it stands now.
        Volume = FullCloseRb->isChecked() ? P->Margin : Value;
        // The range test above lets 0 through, so a typed 0 is refused here. The negated form also
        // refuses an undefined number and a margin of 0 on a full close.
        if (!(Volume > 0)) {
            FMain.ShowNotice(cMOFInvalidValue, cInvalidValueMs, true);
            return;
        }
    }
    // -1 tells the request that the dealer asked for no price; a field left at 0 is not used for
    // that.
    const double Price = CloseByPriceCheck->isChecked() ? PriceOrder->value() : -1;
    // Locked before sending: from now on a second click returns at the top and closeEvent keeps
    // the window open.
    Locked.Lock(ClassName());
    SetStatus(cMOFExecution.toUpper());
    FAnswered = false;
    FPositionGone = false;
    // Records the volume and margin held before the close, since afterwards the listing shows only
    // what is left. It must come before the request, as the answer is judged against it.
    FOwn.Sent(PartCloseRb->isChecked(), FIsTradingInMoney, Held, P->Margin);
    TWaitingTradeHost Own(*FHost, *FWait, 1039);
    // Nothing went out on failure, so the wait and the lock are undone and FOutcome isn't told of
    // a request. Skipping the unlock would leave a window that can't be closed.
    if (!TradeRequests::SendClosePosition(Own, FTraderID, FPositionID, false, Volume, Price, ClassName())) {
        FWait->Cancel();
        Locked.Unlock(ClassName());
        return;
    }
    FOutcome->Sent();
}

// Reached from a listing, a release, a result or the timer, each time with a close result at hand.
// The text is taken into a local first, before Conclude closes the window.
void TClosePositionFrm::TellClosed() {
    const QString Text = FOwn.TakeNotice(Position(), FPriceDigits);
    FOutcome->Concluded();
    Conclude(Text);
}

void TClosePositionFrm::ListsChanged(int TraderID) {
    // A listing alone isn't enough: without the close result the price is unknown. A TraderID of
    // -1 stands for all accounts and so concerns this one too.
    if (FOwn.HasResult() && (TraderID == FTraderID || TraderID == -1) && FOwn.Listed(Position()))
        TellClosed();
}

void TClosePositionFrm::RequestReleased(const QString& Reason, bool TimedOut) {
    // Its close result came: the close is told, with what the account lists by now.
    if (FOwn.HasResult()) {
        TellClosed();
        return;
    }
    // Refused, or no word of it in time: back to editing with the reason; nothing is sent again.
    FMain.LockedWindows().Unlock(ClassName());
    // Asked after the unlock, so the form is released here only if it is still locked.
    if (FLocked)
        UnLockForm();
    if (!TimedOut) {
        // A refusal settles the request, so no outcome is looked for later; only a time-out leaves
        // it open.
        FOutcome->Forget();
        // Refused, and the position gone meanwhile: someone else's doing.
        if (FPositionGone) {
            ShowMessageAndClose(-1, false);
            return;
        }
    } else if (FOutcome->WaitEnded(Reason, FAnswered)) {
        // No word of it: the account's positions tell the outcome, now or once the link is back.
        return;
    }
    // Reached by a refusal whose position is still there, and by a time-out that FOutcome didn't
    // take over.
    TellWaitEnded(FMain, {ClosePositionBtn}, Reason, TimedOut);
    // The position is gone: there is nothing left to close.
    if (FPositionGone)
        close();
}

// Serves two kinds of news. With IsClosePosition set it is this close's result and ClosePrice
// counts; otherwise the position was changed or removed and the price is ignored.
void TClosePositionFrm::ShowMessageAndClose(double ClosePrice, bool IsClosePosition) {
    if (IsClosePosition) {
        // The result gives the price; what was closed the account's listing tells, which may come
        // after it.
        FOwn.Closed(ClosePrice);
        // If the listing already shows the close it is told at once. If not, ListsChanged tells it
        // when the listing comes, or the timer does after cListingAfterResultMs.
        if (FOwn.Listed(Position()))
            TellClosed();
        else
            QTimer::singleShot(cListingAfterResultMs, this, [this] {
                // Tested again because the listing may have told the close meanwhile. The timer is
                // bound to this window, so it doesn't fire once the window is destroyed.
                if (FOwn.HasResult())
                    TellClosed();
            });
        return;
    }
    // Its position removed by the listing after its close result.
    if (FOwn.HasResult()) {
        TellClosed();
        return;
    }
    // Decides between two notices at the end: a position still in the data was modified, a missing
    // one wasn't found.
    const bool Held = FMain.Data && FMain.Data->PositionByID(FPositionID);
    // After its wait ended the close looks for its outcome in the account's listing.
    if (FOutcome->IsWatching())
        return;
    // The flag is read by RequestReleased, which ends the window if the request is refused or
    // times out with the position gone.
    if (!Held && FWait->IsWaiting()) {
        // The listing may come before this close's result: the result tells the price, and only
        // without one (or this close's success) by the bound is the position someone else's.
        FPositionGone = true;
        return;
    }
    Conclude(NewOrderChecks::FormatS(Held ? cMCPPositionWasModified : cMCPPositionNotFound,
                                     {PositionText(FPositionID)}));
}

void TClosePositionFrm::Conclude(const QString& Text) {
    // Only this window's wait ends: other windows keep theirs.
    FOutcome->Forget();
    // The wait and the lock must both end before close(): closeEvent ignores the request while the
    // class is locked, and the window would stay with no answer to come.
    FWait->Finish();
    FMain.LockedWindows().Unlock(ClassName());
    TRequestWait::SwallowClicks();
    FMain.ShowNotice(Text, cNoticeMs, false);
    close();
}

void TClosePositionFrm::showEvent(QShowEvent* Event) {
    // The base class goes first, so the row is aligned on a window already prepared for showing.
    TQuotesDependingWindow::showEvent(Event);
    AlignProfitRow();
}

void TClosePositionFrm::closeEvent(QCloseEvent* Event) {
    // Not while the request is outstanding: its answer or its position's news ends the wait (a
    // registry that drops the class to close the window lets it go).
    CloseUnlessLocked(this, Event, FMain.LockedWindows().IsLocked(ClassName()),
                      [&] { TQuotesDependingWindow::closeEvent(Event); });
}

TClosePositionFrm* ShowClosePositionForm(QWidget* Owner, IMainForm& Main, std::unique_ptr<ITradeHost> Host,
                                         int TraderID, int PositionID) {
    // A window still waiting for its request is left alone and none is opened; an idle one makes
    // room for the new one.
    if (!DropIdleWindow(ClosePositionFrm, Main.LockedWindows()))
        return nullptr;
    const TTrader* T = Main.Data ? Main.Data->MainFilter()->GetTraderByID(TraderID) : nullptr;
    // Checked before anything is made, so a position closed in the meantime doesn't bring up an
    // empty window.
    if (!T || !T->Positions || !T->Positions->ByID(PositionID))
        return nullptr;
    ShowMadeWindow(
        [&] {
            // The global pointer is set as the window is made, so news that arrives while it is
            // being shown already finds it. Host is moved from here, so this may run only once.
            return ClosePositionFrm = new TClosePositionFrm(Owner, Main, std::move(Host), TraderID, PositionID);
        },
        true, "ShowClosePositionForm");
    // Read from the global pointer after the showing: it is null if the window has been destroyed
    // by then, where a plain pointer would dangle.
    return ClosePositionFrm;
}
