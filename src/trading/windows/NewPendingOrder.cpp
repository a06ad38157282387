/*
 * Builds the window in which a pending order is set up, and keeps its captions, picture and button
 * in step with quotes and with the request it sends. The constructor creates the inputs, ties
 * their signals to handlers, hooks up the wait and the outcome tracking, and only then fills in
 * captions and symbols. The index of the chosen tab drives the rest: which market price applies,
 * where the default open price lies and how the picture is drawn. Account and symbol are looked up
 * by number and name when needed, so the lookups can come back null. FUpdating mutes the input
 * handlers while code writes values, and FLocked and FWaiting belong to a request under way.
 */
#include "trading/windows/NewPendingOrder.h"
#include "components/KELMButton/KELMButton.h"
#include "trading/windowparts/AccountListing.h"
#include "trading/windowparts/TradeOutcome.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "NetworkLayer/Unit_Server.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "connections/UserProfile.h"
#include "grids/PositionGridFill.h"
#include "grids/ReportGridFill.h"
#include "model/Structure.h"
#include "trading/inputs/PasteGuard.h"
#include "trading/inputs/PriceInputFilters.h"
#include "trading/inputs/VolumeKeyFilters.h"
#include "trading/rules/LastOrderParams.h"
#include "trading/rules/NewOrderChecks.h"
#include "trading/rules/TradeFunction.h"
#include "trading/rules/TradeHost.h"
#include "trading/rules/TradeRequests.h"
#include "trading/windowparts/OrderInputs.h"
#include "trading/windowparts/OrderWait.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "windows/DropDownComboBox.h"
#include "windows/MainButtonEnter.h"
#include "windows/RequestWait.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabBar>

#include <cmath>

// The QPointer turns null by itself when the window is destroyed, so it can be tested at any time
// to learn whether one is open.
QPointer<TNewPendingOrderForm> NewPendingOrderForm;

namespace {

constexpr int cClientWidth = 325, cClientHeight = 331;
constexpr double cMaxOpenPrice = 9999999;

// A stop spin edit whose up and down arrows may be taken over by the window.
template <class TBase> class TStopSpin : public TBase {
public:
    using TBase::TBase;
    // Arrow buttons, arrow keys and the wheel all end in stepBy, so one hook catches them all.
    // Without a hook, or when it returns false, the normal step is made.
    std::function<bool(int Steps)> OnStep; // true: handled
    void stepBy(int Steps) override {
        if (OnStep && OnStep(Steps))
            return;
        TBase::stepBy(Steps);
    }
};

constexpr int cAmountDigits = 8;

// The picture of the active kind: the market's level (blue), the order's level (orange) and the
// price running from the market to the order's level, where a limit turns back and a stop goes on.
// The two price labels sit on their levels; the "kind" property holds the tab shown.
class TKindPicture : public QWidget {
public:
    using QWidget::QWidget;
    // Both labels are children of the picture and are set by PlacePictureLabels. Until then they
    // are null and only the frame is painted.
    QLabel* Market = nullptr;
    QLabel* Order = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter P(this);
        P.setRenderHint(QPainter::Antialiasing);
        P.fillRect(rect(), QColor(0xF2, 0xF4, 0xF7));
        P.setPen(QColor(0xC8, 0xCF, 0xD8));
        P.drawRect(rect().adjusted(0, 0, -1, -1));
        // isHidden tells whether a label was hidden on purpose, whatever the state of the window
        // around it.
        if (!Market || !Order || Market->isHidden() || Order->isHidden())
            return;
        const int Kind = property("kind").toInt();
        // The levels are taken from the labels' positions, three pixels below each, so moving a
        // label moves its line and the price path too.
        const double MarketY = Market->geometry().bottom() + 3;
        const double OrderY = Order->geometry().bottom() + 3;
        const QColor MarketColor(0x15, 0x65, 0xC0), OrderColor(0xE6, 0x51, 0x00);
        P.setPen(QPen(MarketColor, 1, Qt::DashLine));
        P.drawLine(QPointF(4, MarketY), QPointF(width() - 4, MarketY));
        P.setPen(QPen(OrderColor, 1, Qt::DashLine));
        P.drawLine(QPointF(4, OrderY), QPointF(width() - 4, OrderY));
        // Kinds 0 and 1 are limits: the price reaches the level and turns back.
        const bool Limit = Kind < 2;
        // Y grows downwards, so 1 means the order lies below the market. On tab 0 the order is
        // below, and the path ends 24 pixels back up from it. On tab 2 it is above (-1), and the
        // path goes on 24 pixels further up.
        const double Toward = OrderY > MarketY ? 1 : -1;
        const QPointF Start(10, MarketY), Touch(width() * 0.55, OrderY);
        const QPointF End(width() - 12, Limit ? OrderY - Toward * 24 : OrderY + Toward * 24);
        P.setPen(QPen(QColor(0x52, 0x60, 0x6D), 1.6));
        // The middle point is moved 6 pixels away from the order's side, which gives the path a
        // bend instead of a straight line.
        const QPointF Mid = (Start + Touch) / 2 + QPointF(0, -Toward * 6);
        P.drawPolyline(QPolygonF{Start, Mid, Touch, End});
        // The arrow head's base lies 8 pixels to the left of the tip and 6 pixels back against the
        // last move, so the head points the way the price is going. The base is 6 pixels tall.
        const QPointF Back = End - QPointF(8, Limit ? -Toward * 6 : Toward * 6);
        P.setBrush(QColor(0x52, 0x60, 0x6D));
        const QPointF Side(0, 3);
        P.drawPolygon(QPolygonF{End, Back + Side, Back - Side});
    }
};

} // namespace

TNewPendingOrderForm::TNewPendingOrderForm(QWidget* AOwner, IMainForm& Main, std::unique_ptr<ITradeHost> Host,
                                           const TOrderParameters& OrderParameters, bool IsUseManagerPrice)
    : TNewOrderWindow(AOwner, OrderParameters, IsUseManagerPrice), FMain(Main), FHost(std::move(Host)) {
    setObjectName(QStringLiteral("NewPendingOrderForm"));
    // The callbacks use FOutcome, which is created only further down. They read the member when
    // they run, so that is sound as long as no request starts before the constructor ends.
    FWait = AddOrderWait(
        this, {}, [this](const QString& Reason, bool TimedOut) { RequestReleased(Reason, TimedOut); },
        [this] {
            FOutcome->Answered();
            // Its order may be listed already (the listing and the answer travel apart).
            if (const QString Notice = ListedOutcome(); !Notice.isEmpty())
                CloseWithNotice(Notice);
        });
    FWait->SetAsked(cRWAskedOrder);
    FListing = new TAccountListing(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("TNewPendingOrderForm{background:white;}"));
    setFixedSize(cClientWidth, cClientHeight);
    TypeTab = new QTabBar(this);
    TypeTab->setObjectName(QStringLiteral("TypeTab"));
    TypeTab->setExpanding(true);
    TypeTab->setDrawBase(false);
    // Each kind's tab carries its picture, as the grids mark the order kinds.
    const QVector<QPixmap> Images = PositionGridImages();
    // Four tabs share the window's width: small pictures and paddings, no scrolling.
    TypeTab->setIconSize(QSize(12, 12));
    TypeTab->setUsesScrollButtons(false);
    TypeTab->setStyleSheet(
        QStringLiteral("QTabBar::tab{padding:4px 2px;margin:0px;background:#E9EDF2;"
                       "border-bottom:2px solid #E9EDF2;}"
                       "QTabBar::tab:selected{background:white;border-bottom-color:#1565C0;}"));
    QFont TabFont = TypeTab->font();
    TabFont.setPixelSize(11);
    TypeTab->setFont(TabFont);
    // The order of the tabs is a contract: 0 buy limit, 1 sell limit, 2 buy stop, 3 sell stop.
    // DefaultOpenPrice, WriteMarketLabels, PlacePictureLabels and the captions in InitLang all
    // rely on these indexes.
    for (int Image : {cImageBuyLimit, cImageSellLimit, cImageBuyStop, cImageSellStop})
        TypeTab->addTab(QIcon(Images.value(Image)), QString());
    TypeTab->setGeometry(0, 0, cClientWidth, 28);

    // Labels are made without text; InitLang and the price writers fill them in.
    auto MakeLabel = [this](const char* Name, QWidget* Parent = nullptr) {
        auto* L = new QLabel(Parent ? Parent : this);
        L->setObjectName(QLatin1String(Name));
        return L;
    };
    // Left: the inputs; right: the picture of the order's side of the market.
    SymbolLbl = MakeLabel("SymbolLbl");
    SymbolLbl->setGeometry(10, 38, 120, 18);
    SymbolCmb = new QComboBox(this);
    SymbolCmb->setObjectName(QStringLiteral("SymbolCmb"));
    SymbolCmb->setGeometry(10, 56, 130, 24);
    Lblfullnamequotes = MakeLabel("Lblfullnamequotes");
    Lblfullnamequotes->setGeometry(10, 82, 190, 16);
    Lblfullnamequotes->setStyleSheet(QStringLiteral("color:#52606D;"));
    VolumeLbl = MakeLabel("VolumeLbl");
    VolumeLbl->setGeometry(10, 102, 120, 18);
    auto* Volumes = new TDropDownComboBox(this);
    // The list is the volumes the account and symbol allow now.
    Volumes->OnDropDown = [this] { VolumeCmbDropDown(); };
    TVolumeKeys Keys;
    // Asked through a callback, so the key filter follows the account's present mode instead of
    // the one found at creation.
    Keys.InMoney = [this] { return TradeFunction::IsTraderTradingInMoney(Trader()); };
    Keys.AmountDigits = cAmountDigits;
    VolumeCmb = MakePlainVolumeInput(Volumes, "VolumeCmb", QRect(10, 120, 130, 24), std::move(Keys));
    PriceLbl = MakeLabel("PriceLbl");
    PriceLbl->setGeometry(10, 148, 120, 18);
    OpenPriceSEdt = AddPlainPriceInput(this, "OpenPriceSEdt", QRect(10, 166, 130, 24));
    OpenPriceSEdt->setRange(-1, cMaxOpenPrice);
    // With tracking on, valueChanged comes with each key typed, so the window follows the price
    // before the input loses focus.
    OpenPriceSEdt->setKeyboardTracking(true);

    auto* Picture = new TKindPicture(this);
    // PlacePictureLabels casts this member back to TKindPicture, so it must never point to another
    // kind of widget.
    PicturePnl = Picture;
    PicturePnl->setObjectName(QStringLiteral("PicturePnl"));
    PicturePnl->setGeometry(205, 38, 110, 160);
    // The labels ending in R show the market's price in blue and those ending in O the order's
    // price in orange. One pair serves the two buy tabs and the other the two sell tabs.
    LblbuylimR = MakeLabel("LblbuylimR", PicturePnl);
    LblSellLimR = MakeLabel("LblSellLimR", PicturePnl);
    LblbuylimO = MakeLabel("LblbuylimO", PicturePnl);
    LblSellLimO = MakeLabel("LblSellLimO", PicturePnl);
    for (QLabel* L : {LblbuylimR, LblSellLimR})
        L->setStyleSheet(QStringLiteral("color:#1565C0;font-weight:bold;"));
    for (QLabel* L : {LblbuylimO, LblSellLimO})
        L->setStyleSheet(QStringLiteral("color:#E65100;font-weight:bold;"));

    ConfinesLbl = MakeLabel("ConfinesLbl");
    ConfinesLbl->setGeometry(10, 204, 60, 20);
    // The three boxes get no place here, because their widths depend on the captions; InitLang
    // lines them up.
    AdvChckBxNo = new QCheckBox(this);
    AdvChckBxNo->setObjectName(QStringLiteral("AdvChckBxNo"));
    AdvChckBxPips = new QCheckBox(this);
    AdvChckBxPips->setObjectName(QStringLiteral("AdvChckBxPips"));
    AdvChckBxPrice = new QCheckBox(this);
    AdvChckBxPrice->setObjectName(QStringLiteral("AdvChckBxPrice"));
    TakeProfitLbl = MakeLabel("TakeProfitLbl");
    TakeProfitLbl->setGeometry(10, 230, 140, 18);
    StopLossLbl = MakeLabel("StopLossLbl");
    StopLossLbl->setGeometry(165, 230, 140, 18);
    // The price edits and the points edits made below take up the same two places, so only one
    // kind should be visible at a time.
    auto MakePriceStop = [this](const char* Name, int Left) {
        auto* E = new TStopSpin<QDoubleSpinBox>(this);
        E->setObjectName(QLatin1String(Name));
        E->setRange(0, cMaxStopPrice);
        E->setGeometry(Left, 248, 150, 24);
        return E;
    };
    auto MakePipsStop = [this](const char* Name, int Left) {
        auto* E = new TStopSpin<QSpinBox>(this);
        E->setObjectName(QLatin1String(Name));
        // The minimum has to be 0 for the blank below to work: Qt shows the special text only at
        // the minimum. It is a space because an empty string turns the special text off.
        E->setRange(0, 2147483647);
        // Without a stop (0) the edit reads empty.
        E->setSpecialValueText(QStringLiteral(" "));
        E->setGeometry(Left, 248, 150, 24);
        return E;
    };
    // The locals keep the TStopSpin type, which the OnStep hooks below need.
    auto* TPPrice = MakePriceStop("TakeProfitByPriceSEdt", 10);
    auto* SLPrice = MakePriceStop("StopLossByPriceSEdt", 165);
    auto* TPPips = MakePipsStop("TakeProfitByPipsSEdt", 10);
    auto* SLPips = MakePipsStop("StopLossByPipsSEdt", 165);
    TakeProfitByPriceSEdt = TPPrice;
    StopLossByPriceSEdt = SLPrice;
    TakeProfitByPipsSEdt = TPPips;
    StopLossByPipsSEdt = SLPips;
    // An empty price jumps a few stop levels away from the open price instead of one increment.
    for (auto* E : {TPPrice, SLPrice})
        E->OnStep = [this, E](int Steps) {
            const Structure::TSymbol* S = Symbol();
            // A value above one step counts as a stop already set and is moved in the normal way;
            // so is one without a symbol to measure by.
            if (!S || E->value() > E->singleStep())
                return false;
            // With a stop level of 10, FLevelStop of 2 and a Precision of 10000 the jump is 0.002.
            // From an open price of 1.1000 a step up gives 1.1020 and a step down 1.0980. Only the
            // sign of Steps counts, and the result is kept from going below 0.
            const double Jump = TradeFunction::GetStopLevel(S) * FLevelStop / double(S->Precision());
            E->setValue(std::max(0.0, OpenPriceSEdt->value() + (Steps > 0 ? Jump : -Jump)));
            return true;
        };
    // A step on an empty or read-only pips edit switches to stops in points.
    for (auto* E : {TPPips, SLPips})
        E->OnStep = [this, E](int) {
            // The step that switches the mode is used up by the switch and does not change the
            // number.
            if (E->isReadOnly()) {
                SetCheckBox(rsPips);
                return true;
            }
            // Goes through the same handler as a click on the box. Once stops are in points, an
            // edit at 0 is left to step normally.
            if (E->value() == 0 && FRestrictionState != rsPips) {
                AdvChckBxPipsClick();
                return true;
            }
            return false;
        };
    for (QSpinBox* E : {static_cast<QSpinBox*>(TPPips), static_cast<QSpinBox*>(SLPips)})
        E->installEventFilter(this);

    SetButton = AddPlainActionButton(
        this, "SetButton", QRect(cClientWidth - 130, cClientHeight - 44, 120, 32), "#1565C0", "#A9BCD0");

    // Connected only now, because QTabBar reports a new current tab when the first one is added,
    // and TypeTabChange would then run before the inputs exist.
    connect(TypeTab, &QTabBar::currentChanged, this, [this] { TypeTabChange(); });
    // This and the next input handlers stay quiet under FUpdating, so a list or value written by
    // code is not taken for the user's choice.
    connect(SymbolCmb, &QComboBox::currentIndexChanged, this, [this] {
        if (!FUpdating)
            SymbolCmbChange();
    });
    connect(VolumeCmb, &QComboBox::currentTextChanged, this, [this] {
        if (!FUpdating)
            VolumeCmbChange();
    });
    connect(OpenPriceSEdt, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!FUpdating)
            OpenPriceSEdtChange();
    });
    // A changed stop leads only to a new check; unlike the open price it has no handler of its
    // own.
    for (QDoubleSpinBox* E : {TakeProfitByPriceSEdt, StopLossByPriceSEdt})
        connect(E, &QDoubleSpinBox::valueChanged, this, [this] {
            if (!FUpdating)
                CheckTrade();
        });
    for (QSpinBox* E : {TakeProfitByPipsSEdt, StopLossByPipsSEdt})
        connect(E, &QSpinBox::valueChanged, this, [this] {
            if (!FUpdating)
                CheckTrade();
        });
    PressMainButtonOnEnter(this, SetButton);
    // The clicked signal comes from the user and not from setChecked, so code can tick and clear
    // the boxes without starting these handlers again.
    connect(AdvChckBxNo, &QCheckBox::clicked, this, [this] { AdvChckBxNoClick(); });
    connect(AdvChckBxPips, &QCheckBox::clicked, this, [this] { AdvChckBxPipsClick(); });
    connect(AdvChckBxPrice, &QCheckBox::clicked, this, [this] { AdvChckBxPriceClick(); });
    connect(SetButton, &QPushButton::clicked, this, [this] { SetButtonClick(); });
    // The paste guard belongs on the line edit inside each spin box, since that is the widget that
    // receives pasted text.
    for (QLineEdit* Edit :
         {TakeProfitByPriceSEdt->findChild<QLineEdit*>(), StopLossByPriceSEdt->findChild<QLineEdit*>()})
        if (Edit)
            InstallPriceEditPasteGuard(Edit);

    TypeTab->setCurrentIndex(0);
    // Has to be set before anything below looks up the account, as Trader() searches by this
    // number.
    FClientID = OrderParameters.TraderID;
    // Takes the host by reference, so the window must be given a real host, and FHost has to last
    // as long as FOutcome uses it.
    FOutcome = new TTradeOutcome(this, *FHost, FClientID);
    FOutcome->Find = [this](bool) { return ListedOutcome(); };
    FOutcome->Close = [this](const QString& Notice) { CloseWithNotice(Notice); };
    // The check returned here carries its own copies of FOwn and the account number and does not
    // touch the window, so it can still be run after the window is gone.
    FOutcome->Orphan = [this] {
        return TTradeOutcome::TListedCheck([Own = FOwn, TraderID = ClientID()](const Structure::TData& Data, bool) {
            return Own.OwnListed(DataTrader(Data, TraderID), true);
        });
    };
    // While held, the button shows the status in place of its caption. When the hold ends the
    // caption comes back, and CheckTrade decides anew whether the button may be pressed.
    FOutcome->Hold = [this](bool Held, const QString& Status) {
        SetWholeText(SetButton, Held ? Status : cNPFPut);
        CheckTrade();
    };
    // What the account holds before the window sends is never its own.
    FOwn.Observe(Trader());
    // Nothing is noted while a request is under way: an order that arrives then may be the
    // window's own, and noting it as held before would hide it from ListedOutcome.
    FOutcome->Observe = [this] {
        if (!FWaiting)
            FOwn.Observe(Trader());
    };
    // The text is put together when asked for, from what the inputs hold at that moment.
    FOutcome->Request = [this] {
        return std::pair{1067, OrderFixedText(FSymbolName, FOrderOperation, VolumeValue(), OpenPriceSEdt->value())};
    };
    FOutcome->MayBe = [this] { return FOwn.MayBe(Trader(), true, cRWAskedOrder); };
    // Comes after FOutcome is made, since InitLang asks it whether the button's text may be
    // written.
    InitLang();
    FNeedRecalcPrice = true;
    UpdateSymbolsCmb(OrderParameters.Symbol ? OrderParameters.Symbol->SymbolName() : QString());
    OpenPriceSEdt->setFocus();
}

TNewPendingOrderForm::~TNewPendingOrderForm() = default;

// --- Lookups ---

Structure::TTrader* TNewPendingOrderForm::Trader() const {
    // Looked up at each call instead of being kept, because the account can go away while the
    // window is open; callers have to expect null.
    return FMain.Data ? FMain.Data->MainFilter()->GetTraderByID(FClientID) : nullptr;
}

Structure::TSymbol* TNewPendingOrderForm::Symbol() const {
    // An empty name, missing data and missing symbols all count as no symbol chosen.
    if (FSymbolName.isEmpty() || !FMain.Data || !FMain.Data->Symbols())
        return nullptr;
    return FMain.Data->Symbols()->GetSymbolByName(FSymbolName);
}

// Money is read without decimals and lots with up to two. The result also carries Ok, so a caller
// that must tell an unreadable text from a number should use this.
MoneyFormat::TTypedAmount TNewPendingOrderForm::TypedVolume() const {
    return MoneyFormat::ReadTyped(VolumeCmb->currentText(),
                                  TradeFunction::IsTraderTradingInMoney(Trader()) ? 0 : 2);
}

// Drops the Ok flag of TypedVolume and gives the bare number.
double TNewPendingOrderForm::VolumeValue() const {
    return TypedVolume().Value;
}

// Proposes a price at a distance from the market on the side the chosen kind needs; 0 means none
// could be worked out.
double TNewPendingOrderForm::DefaultOpenPrice() const {
    const Structure::TSymbol* S = Symbol();
    if (!S || S->Precision() <= 0)
        return 0;
    // A stop level of 0 counts as 1, so the proposed price never sits on the market itself.
    const int L = S->StopLevel > 0 ? S->StopLevel : 1;
    // With a level of 10, a Precision of 10000 and FLevelStop of 2, K is 0.002. At an Ask of
    // 1.1000 a buy limit starts at 1.0980 and a buy stop at 1.1020. The cast to double keeps the
    // division from being cut to a whole number.
    const double K = double(L) / S->Precision() * FLevelStop;
    switch (TypeTab->currentIndex()) {
    case 0:
        return S->Ask() - K;
    case 1:
        return S->Bid() + K;
    case 2:
        return S->Ask() + K;
    default:
        return S->Bid() - K;
    }
}

// --- Building ---

void TNewPendingOrderForm::InitLang() {
    setWindowTitle(cMFNewPendingOrder + QStringLiteral(" - ") + QString::number(FClientID));
    // While the outcome holds the button it shows a status, which a new set of captions must not
    // overwrite.
    if (!FOutcome || !FOutcome->IsHeld())
        SetButton->setText(cNPFPut);
    ConfinesLbl->setText(cNMOFconfines + QLatin1Char(':'));
    TakeProfitLbl->setText(cWCTTradePositionsFormTP + QLatin1Char(':'));
    StopLossLbl->setText(cWCTTradePositionsFormSL + QLatin1Char(':'));
    SymbolLbl->setText(cWCTClientsPositionsSymbol + QLatin1Char(':'));
    const Structure::TTrader* T = Trader();
    // An account trading in money types an amount, so the label names the currency of its group as
    // well.
    if (TradeFunction::IsTraderTradingInMoney(T))
        VolumeLbl->setText(QStringLiteral("%1 (%2):").arg(cWCTAmount, T->Group->DepositCurrency));
    else
        VolumeLbl->setText(cWCTTradePositionsFormVolume + QLatin1Char(':'));
    PriceLbl->setText(cWCTTradePositionsFormOpenPrice + QLatin1Char(':'));
    AdvChckBxNo->setText(CWCtNO);
    AdvChckBxPips->setText(cNMOFInPips);
    AdvChckBxPrice->setText(cNMOFInMoney);
    // Must stay in the order in which the constructor added the tabs.
    const QString Tabs[] = {cWCTBuyLimit, cWCTSellLimit, cWCTBuyStop, cWCTSellStop};
    for (int I = 0; I < 4; ++I)
        TypeTab->setTabText(I, Tabs[I]);
    // SetConstraint: each box as wide as its caption plus 20, lined up after the label.
    ConfinesLbl->adjustSize();
    int Left = ConfinesLbl->x() + ConfinesLbl->width() + 10;
    for (QCheckBox* Box : {AdvChckBxNo, AdvChckBxPips, AdvChckBxPrice}) {
        // The width is the caption's plus 26, and 10 pixels are left between the boxes: a caption
        // of 30 pixels makes a box of 56, and the next one starts 66 further right.
        const int Width = QFontMetrics(Box->font()).horizontalAdvance(Box->text()) + 20 + 6;
        Box->setGeometry(Left, 204, Width, 20);
        Left += Width + 10;
    }
}

void TNewPendingOrderForm::WriteMarketLabels() {
    const Structure::TSymbol* S = Symbol();
    if (!S)
        return;
    // The buy kinds, tabs 0 and 2, are measured against Ask and the sell kinds against Bid.
    const bool Buy = TypeTab->currentIndex() == 0 || TypeTab->currentIndex() == 2;
    const QString Price = QString::number(Buy ? S->Ask() : S->Bid(), 'f', S->Digits());
    // Both market labels get the text, as only the one for the current tab is shown. They are
    // placed again afterwards because a new price can be wider or narrower.
    LblbuylimR->setText(Price);
    LblSellLimR->setText(Price);
    PlacePictureLabels();
}

void TNewPendingOrderForm::PlacePictureLabels() {
    // The order price on its side of the market: limits below a buy's and above a sell's market,
    // stops the other way round.
    struct TPlace {
        QLabel* Market;
        int MarketTop;
        QLabel* Order;
        int OrderTop;
    };
    // One row for each tab, with tops counted inside PicturePnl, where a larger top is a lower
    // price. On tab 0 the market is at 45 and the order at 113, so a buy limit is drawn below the
    // market.
    const TPlace Places[] = {{LblbuylimR, 45, LblbuylimO, 113},
                             {LblSellLimR, 109, LblSellLimO, 44},
                             {LblbuylimR, 112, LblbuylimO, 44},
                             {LblSellLimR, 44, LblSellLimO, 114}};
    // QTabBar gives -1 when it has no current tab; that is treated as the first row.
    const int Tab = std::max(0, TypeTab->currentIndex());
    // The pairs are shared between tabs, so all four are hidden first and just the two in use are
    // shown again.
    for (QLabel* L : {LblbuylimR, LblSellLimR, LblbuylimO, LblSellLimO})
        L->hide();
    const TPlace& P = Places[Tab];
    for (auto [Label, Top] : {std::pair{P.Market, P.MarketTop}, std::pair{P.Order, P.OrderTop}}) {
        // The size has to be fitted before centring: a label 50 wide in the panel of 110 goes to x
        // = 30.
        Label->adjustSize();
        Label->move((PicturePnl->width() - Label->width()) / 2, Top);
        Label->show();
    }
    auto* Picture = static_cast<TKindPicture*>(PicturePnl);
    // Hands the picture the two labels it takes its levels from; together with the "kind" property
    // these are all paintEvent knows of the order.
    Picture->Market = P.Market;
    Picture->Order = P.Order;
    Picture->setProperty("kind", Tab);
    Picture->update();
}

void TNewPendingOrderForm::RefreshOnQuote(const QString& SymbolName) {
    // Quotes of other symbols are ignored, and nothing is refreshed while the symbol list is open.
    // The first quote after it closes brings the labels up to date, since they are written from
    // the symbol's current prices.
    if (SymbolName != FSymbolName || SymbolCmb->view()->isVisible())
        return;
    WriteMarketLabels();
    // The market has moved, so a price or stop that was far enough away before may not be now.
    CheckTrade();
}

void TNewPendingOrderForm::LockForm() {
    // The flag is kept beside the disabled controls so that other code can ask about the lock
    // without looking at widgets.
    FLocked = true;
    SetControlsEnabled(this, false);
}

void TNewPendingOrderForm::UnLockForm() {
    // Both flags are cleared before CheckTrade runs, so it judges the window as free again.
    // Clearing FWaiting also lets the outcome's Observe hook take note of the account's holdings
    // once more.
    FLocked = false;
    FWaiting = false;
    SetControlsEnabled(this, true);
    // The call above enables everything, so the boxes for the stops are switched off again when
    // there is no symbol to set stops for.
    if (!Symbol())
        for (QWidget* W : std::initializer_list<QWidget*>{AdvChckBxNo, AdvChckBxPips, AdvChckBxPrice})
            W->setEnabled(false);
    // Comes last, so whatever it switches off is not enabled again by the steps above.
    CheckTrade();
}

bool TNewPendingOrderForm::eventFilter(QObject* Watched, QEvent* Event) {
    if ((Watched == TakeProfitByPipsSEdt || Watched == StopLossByPipsSEdt) &&
        Event->type() == QEvent::MouseButtonPress) {
        // A click on a read-only pips edit switches to stops in points.
        if (static_cast<QSpinBox*>(Watched)->isReadOnly() && Symbol())
            SetCheckBox(rsPips);
    }
    return TNewOrderWindow::eventFilter(Watched, Event);
}

void TNewPendingOrderForm::showEvent(QShowEvent* Event) {
    TNewOrderWindow::showEvent(Event);
    // Prices and the account may have changed between the making of the window and its showing, so
    // the inputs are judged again.
    CheckTrade();
}

// The base class's closing is passed as a callback, so it is left to CloseUnlessLocked whether it
// runs at all.
void TNewPendingOrderForm::closeEvent(QCloseEvent* Event) {
    // Not while the request is outstanding: its answer or the order's arrival ends the wait.
    CloseUnlessLocked(this, Event, FMain.LockedWindows().IsLocked(ClassName()),
                      [&] { TNewOrderWindow::closeEvent(Event); });
}

TNewPendingOrderForm* ShowNewPendingOrderForm(QWidget* Owner, IMainForm& Main,
                                              std::unique_ptr<ITradeHost> Host, int TraderID,
                                              const QString& SymbolName) {
    // Only one such window exists at a time. An open one is brought forward and returned as it is:
    // the account and symbol asked for are not applied to it, and the new Host is dropped.
    if (FocusOpenWindow(NewPendingOrderForm))
        return NewPendingOrderForm;
    // Null tells the caller that no window was made, because the account is not known.
    if (!Main.Data || !Main.Data->MainFilter()->GetTraderByID(TraderID))
        return nullptr;
    ShowMadeWindow(
        [&] {
            // A missing symbol is allowed; the constructor then starts with an empty symbol name.
            Structure::TSymbol* Symbol =
                SymbolName.isEmpty() ? nullptr : Main.Data->Symbols()->GetSymbolByName(SymbolName);
            const TOrderParameters Params = TOrderParameters::Init(Symbol, TraderID, -1);
            // The global pointer is set inside the callback, as soon as the constructor is done,
            // and the Host passes to the window here.
            return NewPendingOrderForm = new TNewPendingOrderForm(Owner, Main, std::move(Host), Params, true);
        },
        false, "ShowNewOrderForm");
    // Read from the global pointer rather than from a local one, so the caller gets null if the
    // window is already gone.
    return NewPendingOrderForm;
}
