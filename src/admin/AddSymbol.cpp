/*
 * Builds and runs the dialog that adds a symbol or edits an existing one, and sends the result to
 * the server. FOriginal, the snapshot of the loaded symbol, separates the two uses: when it is
 * empty the dialog adds, otherwise it changes. The constructor fills the lists, connects the
 * signals and loads the symbol through SetSymbolName; from then on each change goes through
 * UpdateButton, which holds the main button off until the fields are complete and something
 * differs. A click reads the controls into a TSymbolParams with ReadParams, resolves the group,
 * checks both currencies and sends the request through FWait. The redundant server list may still
 * be on its way when the dialog opens, and FWaitingForServers holds saving back until it arrives
 * or the wait ends.
 */
#include "admin/AddSymbol.h"
#include "admin/EditorFrame.h"
#include "admin/EditorWait.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/ManagerRights.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/TranslateLang.h"
#include "ClientLayer/all_codes_Unit.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "components/KELMHint/FieldReason.h"
#include "model/Structure.h"
#include "model/nlSymbolGroups.h"
#include "model/nlSymbolsList.h"
#include "platform/Desktop.h"
#include "windows/MainButtonEnter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

// The window ShowAddSymbol made last. QPointer turns null by itself when the window is destroyed,
// for example together with its owner, so no stale pointer remains.
QPointer<TAddSymbol> AddSymbolForm;

using Unit_QueryTypes::TSymbolParams;

namespace {

constexpr int cNoticeMs = 1000;
// The QLineEdit selector keeps the border on the field itself; a bare rule would also reach the
// field's tool tip.
const char* const cErrorStyle = "QLineEdit{border:1px solid #d9534f;}";

// The minimum lots the server holds, smallest first; the smallest shows as a blank item.
constexpr TPositionStep cLots[] = {ps0_001, ps0_01, ps0_1, ps1, ps10, ps100, ps1000};

// Shows a lot step with just the decimals it needs.
QString LotText(TPositionStep Step) {
    if (Step == ps0_001)
        return QStringLiteral(" ");
    const double Value = PositionStepToValue(Step);
    // The thresholds lie between the steps, so they don't depend on an exact double: 0.01 is below
    // 0.05 and gets two decimals, 0.1 is below 0.5 and gets one, 1 and above get none.
    const int Decimals = Value < 0.05 ? 2 : Value < 0.5 ? 1 : 0;
    return QLocale().toString(Value, 'f', Decimals);
}

// Reads a number in the user's locale or with a point; false when it is none or out of range.
bool ReadNumber(const QLineEdit* Edit, double Min, double Max, double& Value) {
    const QString Text = Edit->text().trimmed();
    bool Ok = false;
    // The user's locale goes first because NumberText writes in it. Under a locale with a decimal
    // comma "12,5" is read here, while "12.5" is refused and then read by the C locale.
    Value = QLocale().toDouble(Text, &Ok);
    if (!Ok)
        Value = QLocale::c().toDouble(Text, &Ok);
    // Qt also converts "inf" and "nan", so finiteness is tested besides the range. Value has been
    // written even when the result is false; callers must go by the result.
    return Ok && std::isfinite(Value) && Value >= Min && Value <= Max;
}

// Reads a whole number within Min..Max; on failure Value keeps what it had.
bool ReadInt(const QLineEdit* Edit, qint64 Min, qint64 Max, std::int32_t& Value) {
    bool Ok = false;
    // Parsed in 64 bits because a field of ten digits can exceed 32: "3000000000" converts here
    // and is then refused by the range instead of wrapping.
    const qint64 V = Edit->text().trimmed().toLongLong(&Ok);
    if (!Ok || V < Min || V > Max)
        return false;
    // The cast loses nothing only as long as the callers' Min and Max lie within 32 bits, as they
    // do in ReadParams.
    Value = std::int32_t(V);
    return true;
}

// Writes in the locale that ReadNumber tries first, so the text, group separators included, reads
// back as the number shown.
QString NumberText(double Value, int Decimals) {
    return QLocale().toString(Value, 'f', Decimals);
}

// Swaps and commission are amounts to the cent, read as every money field reads them.
constexpr int cAmountDecimals = 2;

// Signed tells whether a minus is accepted. A false result can mean unreadable text or a value out
// of range; AmountRefusal tells of the first only.
bool ReadAmount(const QLineEdit* Edit, bool Signed, double Min, double Max, double& Value) {
    const MoneyFormat::TTypedAmount A = MoneyFormat::ReadTyped(Edit->text().trimmed(), cAmountDecimals, Signed);
    Value = A.Value;
    return A.Ok && Value >= Min && Value <= Max;
}

} // namespace

// The order matters: the lists are filled before the symbol is loaded, since loading selects items
// in them, and the signals are connected before it too, so loaded texts are checked like typed
// ones.
TAddSymbol::TAddSymbol(QWidget* AOwner, IMainForm& Main, const QString& SymbolName)
    : TServerMessageDependingWindow(AOwner), FMain(Main),
      FWait(new TEditorWait(this, Main, WindowClassOf<TAddSymbol>())) {
    FWait->SetAsked(cRWAskedSymbol);
    // The buttons are created further down; the lambda captures this and so reads the pointers
    // when it runs, not now.
    FWait->SetCloseControls([this] { return QList<QWidget*>{BtnClose, CancelFormBtn}; });
    setObjectName(QStringLiteral("AddSymbol"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("TAddSymbol{background:white;}"));
    auto* Column = new QVBoxLayout(this);
    Column->setContentsMargins(1, 1, 1, 1);
    Column->setSpacing(0);
    CaptionPnl = new QWidget(this);
    CaptionPnl->setObjectName(QStringLiteral("CaptionPnl"));
    CaptionPnl->setFixedHeight(32);
    auto* H = new QHBoxLayout(CaptionPnl);
    H->setContentsMargins(12, 0, 4, 0);
    FormCaption = new QLabel(CaptionPnl);
    FormCaption->setObjectName(QStringLiteral("FormCaption"));
    FormCaption->setStyleSheet(QStringLiteral("font-weight:bold;color:#272944;"));
    H->addWidget(FormCaption, 1);
    ShowReferenceBtn = new QPushButton(QStringLiteral("?"), CaptionPnl);
    ShowReferenceBtn->setObjectName(QStringLiteral("ShowReferenceBtn"));
    ShowReferenceBtn->setFixedWidth(28);
    H->addWidget(ShowReferenceBtn);
    BtnClose = new QToolButton(CaptionPnl);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setText(QStringLiteral("\u2715"));
    BtnClose->setAutoRaise(true);
    H->addWidget(BtnClose);
    Column->addWidget(CaptionPnl);

    auto* Body = new QWidget(this);
    auto* BodyRow = new QHBoxLayout(Body);
    BodyRow->setContentsMargins(12, 12, 12, 8);
    ListGroupSymbol = new QListWidget(Body);
    ListGroupSymbol->setObjectName(QStringLiteral("ListGroupSymbol"));
    ListGroupSymbol->setFixedWidth(150);
    BodyRow->addWidget(ListGroupSymbol);
    Panels = new QStackedWidget(Body);
    BodyRow->addWidget(Panels, 1);
    Column->addWidget(Body, 1);

    // Makes one page of the stack. The QFormLayout set here is what Row casts the page's layout
    // to.
    auto MakePanel = [this](const QString& Name) {
        auto* P = new QWidget(Panels);
        P->setObjectName(Name);
        auto* F = new QFormLayout(P);
        F->setContentsMargins(12, 0, 0, 0);
        F->setVerticalSpacing(8);
        F->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        Panels->addWidget(P);
        return P;
    };
    // The pages take indexes 0, 1 and 2 in this order. The rows of ListGroupSymbol must follow it,
    // and CreateSymbolBtnClick selects row 2 to show the conditions.
    BasePnl = MakePanel(QStringLiteral("BasePnl"));
    CFDCalculationPnl = MakePanel(QStringLiteral("CFDCalculationPnl"));
    CFDConditionsPnl = MakePanel(QStringLiteral("CFDConditionsPnl"));

    // MaxLength 0 leaves Qt's own limit and an empty Pattern leaves the field without a validator.
    // A validator restricts typing only: setText gets past it, so ReadParams checks the ranges
    // again.
    auto Edit = [](QWidget* Panel, const QString& Name, int MaxLength, const QString& Pattern = QString()) {
        auto* E = new QLineEdit(Panel);
        E->setObjectName(Name);
        if (MaxLength > 0)
            E->setMaxLength(MaxLength);
        if (!Pattern.isEmpty())
            E->setValidator(new QRegularExpressionValidator(QRegularExpression(Pattern), E));
        return E;
    };
    auto Combo = [](QWidget* Panel, const QString& Name) {
        auto* C = new QComboBox(Panel);
        C->setObjectName(Name);
        return C;
    };
    const QString Unsigned = QStringLiteral("[0-9]{0,10}");
    const QString Signed = QStringLiteral("-?[0-9]{0,10}");
    SymbolNameEdit = Edit(BasePnl, QStringLiteral("SymbolNameEdit"), 12);
    SymbolGroupNameLst = Combo(BasePnl, QStringLiteral("SymbolGroupNameLst"));
    SymbolDescriptionEdit = Edit(BasePnl, QStringLiteral("SymbolDescriptionEdit"), 100);
    SymbolAssetEdit = Edit(BasePnl, QStringLiteral("SymbolAssetEdit"), 12);
    SymbolPrecisionEdit = Edit(BasePnl, QStringLiteral("SymbolPrecisionEdit"), 1, QStringLiteral("[0-7]?"));
    QuotesFeedEdit = Edit(BasePnl, QStringLiteral("QuotesFeedEdit"), 255);
    EtalonServerEnableEdit = Combo(BasePnl, QStringLiteral("EtalonServerEnableEdit"));
    SymbolTypeCalcEdit = Combo(CFDCalculationPnl, QStringLiteral("SymbolTypeCalcEdit"));
    SymbolTypeSpreadEdit = Combo(CFDCalculationPnl, QStringLiteral("SymbolTypeSpreadEdit"));
    // Up to five digits and one decimal, matching the single decimal with which SetSymbolName
    // shows the margin.
    MarginEdit =
        Edit(CFDCalculationPnl, QStringLiteral("MarginEdit"), 0, QStringLiteral("[0-9]{0,5}([.,][0-9]?)?"));
    HedgeMarginEdit = Combo(CFDCalculationPnl, QStringLiteral("HedgeMarginEdit"));
    ContractSizeEdit = Edit(CFDCalculationPnl, QStringLiteral("ContractSizeEdit"), 7, Unsigned);
    CurrencyMarginEdit = Edit(CFDCalculationPnl, QStringLiteral("CurrencyMarginEdit"), 12);
    CurrencyProfitEdit = Edit(CFDCalculationPnl, QStringLiteral("CurrencyProfitEdit"), 12);
    TradeAllowCbb = Combo(CFDCalculationPnl, QStringLiteral("TradeAllowCbb"));
    MarkupBidEdit = Edit(CFDConditionsPnl, QStringLiteral("MarkupBidEdit"), 11, Signed);
    MarkupAskEdit = Edit(CFDConditionsPnl, QStringLiteral("MarkupAskEdit"), 11, Signed);
    SwapShortEdit = Edit(CFDConditionsPnl, QStringLiteral("SwapShortEdit"), 0);
    SwapLongEdit = Edit(CFDConditionsPnl, QStringLiteral("SwapLongEdit"), 0);
    CommissionEdit = Edit(CFDConditionsPnl, QStringLiteral("CommissionEdit"), 12);
    // The swaps and the commission take every key as it comes, as every money field does: what
    // cannot be read is told on the field, never dropped nor guessed.
    GapLevelEdit = Edit(CFDConditionsPnl, QStringLiteral("GapLevelEdit"), 10, Unsigned);
    StopLevelEdit = Edit(CFDConditionsPnl, QStringLiteral("StopLevelEdit"), 10, Unsigned);
    DelayEdit = Edit(CFDConditionsPnl, QStringLiteral("DelayEdit"), 6, Unsigned);
    MinLotCbb = Combo(CFDConditionsPnl, QStringLiteral("MinLotCbb"));

    // Adds a captioned field to a page. Label hands the caption out for rows that are hidden
    // later, as hiding the field alone would leave its caption standing.
    auto Row = [](QWidget* Panel, const QString& Caption, QWidget* Field, QLabel** Label = nullptr) {
        auto* L = new QLabel(Caption + QLatin1Char(':'), Panel);
        static_cast<QFormLayout*>(Panel->layout())->addRow(L, Field);
        if (Label)
            *Label = L;
    };
    Row(BasePnl, cWCTClientsPositionsSymbol, SymbolNameEdit);
    Row(BasePnl, cSOSymbolGroup, SymbolGroupNameLst);
    Row(BasePnl, cSODescription, SymbolDescriptionEdit);
    Row(BasePnl, cWCTAsset, SymbolAssetEdit);
    Row(BasePnl, cSODigits, SymbolPrecisionEdit);
    Row(BasePnl, cFixQuotesFeedPackage, QuotesFeedEdit, &QuotesFeedLbl);
    Row(BasePnl, cFixRedundantServer, EtalonServerEnableEdit, &EtalonServerLbl);
    Row(CFDCalculationPnl, cSOCalculationType, SymbolTypeCalcEdit);
    Row(CFDCalculationPnl, cSOSpreadType, SymbolTypeSpreadEdit);
    Row(CFDCalculationPnl, cMCPMargin + QStringLiteral(" (%)"), MarginEdit);
    Row(CFDCalculationPnl, cSOSumHedgeMargin, HedgeMarginEdit);
    Row(CFDCalculationPnl, cSOContractSize, ContractSizeEdit);
    Row(CFDCalculationPnl, cSOMarginCurrency, CurrencyMarginEdit);
    Row(CFDCalculationPnl, cSOCurrency, CurrencyProfitEdit);
    Row(CFDCalculationPnl, cMFAllowTrading, TradeAllowCbb);
    Row(CFDConditionsPnl, cASBidMarkup, MarkupBidEdit);
    Row(CFDConditionsPnl, cASAskMarkup, MarkupAskEdit);
    Row(CFDConditionsPnl, cWCTQuoteSvopShort, SwapShortEdit);
    Row(CFDConditionsPnl, cWCTQuoteSvopLong, SwapLongEdit);
    Row(CFDConditionsPnl, cWCTTradePositionsFormCommission, CommissionEdit);
    Row(CFDConditionsPnl, cWCTQuoteGaplevel, GapLevelEdit);
    Row(CFDConditionsPnl, cWCTQuoteStopLevel, StopLevelEdit);
    Row(CFDConditionsPnl, cASDelay, DelayEdit);
    Row(CFDConditionsPnl, cAGMinimumLot, MinLotCbb);

    auto* Bottom = new QWidget(this);
    Bottom->setObjectName(QStringLiteral("BottomPnl"));
    auto* B = new QHBoxLayout(Bottom);
    B->setContentsMargins(12, 6, 12, 12);
    B->addStretch(1);
    CreateSymbolBtn = new QPushButton(Bottom);
    PressMainButtonOnEnter(this, CreateSymbolBtn);
    CreateSymbolBtn->setObjectName(QStringLiteral("CreateSymbolBtn"));
    CancelFormBtn = new QPushButton(Bottom);
    CancelFormBtn->setObjectName(QStringLiteral("CancelFormBtn"));
    for (QPushButton* Button : {CreateSymbolBtn, CancelFormBtn}) {
        Button->setMinimumWidth(90);
        B->addWidget(Button);
    }
    Column->addWidget(Bottom);
    SetCaptionStrip(CaptionPnl);

    // Opening: the lists in their order, the quotes feed preset, then the symbol.
    QuotesFeedEdit->setText(QStringLiteral("Extra quotes feed"));
    // The step itself is the item's data; ReadParams casts it back, so the text, blank for the
    // smallest lot, is for display only.
    for (TPositionStep Step : cLots)
        MinLotCbb->addItem(LotText(Step), int(Step));
    // The group list is locked while its items are read; without a group list the combo stays
    // empty.
    if (const auto Groups = nlSymbolGroups::SymbolGroups()) {
        Groups->Lock();
        for (const auto& G : Groups->Items())
            SymbolGroupNameLst->addItem(G->Name, G->ID);
        Groups->UnLock();
    }
    FillPrototypeServers();
    // The index is stored as data and cast to TCalculationType by ReadParams, so the names must
    // stand in the order of that enum's values.
    for (int I = 0; I < int(CalculationTypeNames.size()); ++I)
        SymbolTypeCalcEdit->addItem(CalculationTypeNames[size_t(I)], I);
    SymbolTypeSpreadEdit->addItem(cASFixedSpread, 0);
    SymbolTypeSpreadEdit->addItem(cASFloatingSpread, 1);
    HedgeMarginEdit->addItem(QStringLiteral("Off"), int(Unit_QueryTypes::cmsOff));
    HedgeMarginEdit->addItem(QStringLiteral("Max margin"), int(Unit_QueryTypes::cmsMax));
    HedgeMarginEdit->addItem(QStringLiteral("10% of min margin"), int(Unit_QueryTypes::cms10PercentageOfMin));
    // Row 0 allows and row 1 forbids. SetSymbolName and ReadParams go by the row and not by the
    // data, so the order must stay.
    TradeAllowCbb->addItem(cMFAllow, 0);
    TradeAllowCbb->addItem(cMFProhibit, 1);
    // Chooses the first item everywhere, or none in an empty list, and lets each list open without
    // scrolling; max keeps the visible count at one or more.
    for (QComboBox* C : findChildren<QComboBox*>()) {
        C->setCurrentIndex(C->count() > 0 ? 0 : -1);
        C->setMaxVisibleItems(std::max(1, C->count()));
    }
    for (const QString& Caption : {cASBasicParameters, cASCFDCalculation, cASCFDTerms})
        ListGroupSymbol->addItem(Caption);
    ListGroupSymbol->setCurrentRow(0);
    // A new symbol returns early from SetSymbolName without reaching UpdateButton, so the button
    // has to start off here.
    CreateSymbolBtn->setEnabled(false);

    connect(ListGroupSymbol, &QListWidget::currentRowChanged, this, [this](int Row) {
        if (Row >= 0)
            Panels->setCurrentIndex(Row);
    });
    connect(BtnClose, &QToolButton::clicked, this, [this] { close(); });
    connect(CancelFormBtn, &QPushButton::clicked, this, [this] { close(); });
    connect(CreateSymbolBtn, &QPushButton::clicked, this, [this] { CreateSymbolBtnClick(); });
    connect(ShowReferenceBtn, &QPushButton::clicked, this,
            [] { Desktop::OpenHelp(ProgramFolder(), CurrLang, QStringLiteral("/Symbols.htm")); });
    // The asset is optional and so not among RequiredEdits, but it needs the same check and the
    // same update of the button.
    for (QLineEdit* E : RequiredEdits() + QList<QLineEdit*>{SymbolAssetEdit}) {
        connect(E, &QLineEdit::textChanged, this, [this, E] {
            CheckField(E);
            UpdateButton();
        });
        connect(E, &QLineEdit::editingFinished, this, [this, E] { CheckField(E); });
    }
    for (QComboBox* C : findChildren<QComboBox*>())
        connect(C, &QComboBox::currentIndexChanged, this, [this] { UpdateButton(); });

    SetSymbolName(SymbolName);
    // SetSymbolName sets the captions only when it finds the symbol; this call covers adding.
    SetCaptions();
    resize(620, 420);
    // Without the server's list a symbol's redundant server has no name to show: the list is asked
    // for, and saving waits for its answer (bounded; the symbol's own server ID is kept meanwhile).
    if (FMain.Data && FMain.Data->PrototypeServers.empty() && FMain.UserID == SuperManagerID)
        if (TServerRequests* Server = FMain.Server()) {
            // Set before the request goes out, because RefreshOnMessage drops an answer that
            // arrives while the flag is off.
            FWaitingForServers = true;
            Server->GetPrototypeServers(FMain.AnswerHandler());
            // Ends the wait if no answer comes. With this as the context, the timer does nothing
            // once the dialog is destroyed.
            QTimer::singleShot(cServersWaitMs, this, [this] { EndServersWait(); });
            UpdateButton();
        }
}

// Refills the redundant servers and keeps the choice. For example, a symbol on server 7 opened
// before the list came shows "7"; after the refill the item with ID 7 is chosen under its name, or
// "7" is added again if the list lacks it.
void TAddSymbol::FillPrototypeServers() {
    // Read before the clear below, which would lose it. On the first call the combo is empty and
    // the choice is -1, the data of "Off".
    const int Chosen = EtalonServerEnableEdit->count() > 0 ? ChosenPrototypeServerID() : -1;
    // Clearing and refilling would otherwise run UpdateButton on half-filled lists.
    const QSignalBlocker Block(EtalonServerEnableEdit);
    EtalonServerEnableEdit->clear();
    // "Off" must be the first item: ChosenPrototypeServerID takes only rows above 0 for servers.
    EtalonServerEnableEdit->addItem(QStringLiteral("Off"), -1);
    if (FMain.Data)
        for (const Unit_QueryTypes::TPrototypeServer& S : FMain.Data->PrototypeServers)
            EtalonServerEnableEdit->addItem(S.ServerName, S.ID);
    EtalonServerEnableEdit->setMaxVisibleItems(std::max(1, EtalonServerEnableEdit->count()));
    SelectValue(EtalonServerEnableEdit, Chosen);
}

// Reached from both the answer and the timer; whichever comes second finds the flag off and does
// nothing.
void TAddSymbol::EndServersWait() {
    if (!FWaitingForServers)
        return;
    FWaitingForServers = false;
    UpdateButton();
}

void TAddSymbol::RefreshOnMessage(int MessCode) {
    // Only the answer to the request made in the constructor counts. One that comes after the
    // timer has ended the wait leaves the list as it is.
    if (MessCode != 2093 || !FWaitingForServers)
        return;
    // The list is filled first, so that the button is then judged with the final choice in place.
    FillPrototypeServers();
    EndServersWait();
}

// Every line edit but the asset. The order is that of the pages, and with it the order in which
// FirstFieldRefusal finds a reason.
QList<QLineEdit*> TAddSymbol::RequiredEdits() const {
    return {SymbolNameEdit,     SymbolDescriptionEdit, SymbolPrecisionEdit, QuotesFeedEdit,
            MarginEdit,         ContractSizeEdit,      CurrencyMarginEdit,  CurrencyProfitEdit,
            MarkupBidEdit,      MarkupAskEdit,         SwapShortEdit,       SwapLongEdit,
            CommissionEdit,     GapLevelEdit,          StopLevelEdit,       DelayEdit};
}

// Collects what LockForm and UnLockForm switch. Line edits and combos are found by type, so a new
// one is included by itself; a new button has to be added by hand.
QList<QWidget*> TAddSymbol::Controls() const {
    QList<QWidget*> Result;
    for (QLineEdit* E : findChildren<QLineEdit*>())
        Result << E;
    for (QComboBox* C : findChildren<QComboBox*>())
        Result << C;
    Result << ListGroupSymbol << ShowReferenceBtn << CreateSymbolBtn << CancelFormBtn << BtnClose;
    return Result;
}

// Chooses the item whose data is Value. An unknown value, say 9, is added as "9", so ReadParams
// gives 9 back; with no item chosen it would read 0 and the save would change the setting.
void TAddSymbol::SelectValue(QComboBox* Combo, int Value) {
    int At = Combo->findData(Value);
    if (At < 0) {
        // A value this console has no name for stays as it is.
        Combo->addItem(QString::number(Value), Value);
        Combo->setMaxVisibleItems(Combo->count());
        At = Combo->count() - 1;
    }
    Combo->setCurrentIndex(At);
}

// Loads a symbol for editing. While none has been loaded, a name the symbol list does not hold
// leaves FOriginal empty and the dialog goes on adding.
void TAddSymbol::SetSymbolName(const QString& Name) {
    // The same name in any case is not loaded twice, which would overwrite the user's edits. A
    // name set earlier but not found then is tried again.
    if (Name.compare(FSymbolName, Qt::CaseInsensitive) == 0 && (FOriginal || Name.isEmpty()))
        return;
    FSymbolName = Name;
    const Structure::TSymbol* S =
        FMain.Data && FMain.Data->Symbols() && !Name.isEmpty() ? FMain.Data->Symbols()->GetSymbolByName(Name) : nullptr;
    if (!S)
        return;
    TSymbolParams P;
    // The settings and the group name are copied out at once and the symbol pointer is not kept.
    // The name then takes the symbol's own spelling.
    Structure::CopySymbolSettings(*S, P);
    FSymbolName = P.SymbolName;
    FOriginalGroupName = S->SymbolGroupName();

    SymbolNameEdit->setText(P.SymbolName);
    int Group = SymbolGroupNameLst->findText(FOriginalGroupName);
    if (Group < 0) {
        // A group the list does not hold stays the symbol's group.
        if (FOriginalGroupName.isEmpty())
            FOriginalGroupName = QString::number(P.SymbolGroupID);
        // The ID goes along as data for CreateSymbolBtnClick, which falls back on it when the name
        // is not found. A nameless group 12 shows as "12", and FOriginalGroupName becomes "12"
        // too, so IsChanged sees no difference.
        SymbolGroupNameLst->addItem(FOriginalGroupName, P.SymbolGroupID);
        SymbolGroupNameLst->setMaxVisibleItems(SymbolGroupNameLst->count());
        Group = SymbolGroupNameLst->count() - 1;
    }
    SymbolGroupNameLst->setCurrentIndex(Group);
    SymbolDescriptionEdit->setText(P.Description);
    SymbolAssetEdit->setText(P.Asset);
    SymbolPrecisionEdit->setText(QString::number(P.Digits));
    QuotesFeedEdit->setText(P.QuotesFeed);
    SelectValue(EtalonServerEnableEdit, P.PrototypeServerID);
    SelectValue(SymbolTypeCalcEdit, int(P.CalculationTypeID));
    SelectValue(SymbolTypeSpreadEdit, P.SpreadType);
    MarginEdit->setText(NumberText(P.Percentage, 1));
    SelectValue(HedgeMarginEdit, int(P.CoverageMarginStrategy));
    ContractSizeEdit->setText(QString::number(P.ContractSize));
    CurrencyMarginEdit->setText(P.MarginCurrency);
    CurrencyProfitEdit->setText(P.QuoteSymbolCurrency);
    TradeAllowCbb->setCurrentIndex(P.TradeForbidden ? 1 : 0);
    MarkupBidEdit->setText(QString::number(P.SpreadBid));
    MarkupAskEdit->setText(QString::number(P.SpreadAsk));
    SwapShortEdit->setText(MoneyFormat::FormatPlain(P.SwapShort));
    SwapLongEdit->setText(MoneyFormat::FormatPlain(P.SwapLong));
    CommissionEdit->setText(MoneyFormat::FormatPlain(P.Commission));
    GapLevelEdit->setText(QString::number(P.GapLevel));
    StopLevelEdit->setText(QString::number(P.StopLevel));
    DelayEdit->setText(QString::number(P.Delay));
    SelectValue(MinLotCbb, int(P.MinimumLot));
    // The snapshot reads back what the controls show, so an untouched dialog compares equal.
    FOriginal = P;
    // These four are rounded for display: a margin of 33.33 shows as 33.3 and would otherwise
    // count as changed at once. If some shown value does not convert, the raw values stay and
    // IsChanged reports a change.
    if (TSymbolParams Shown; ReadParams(Shown)) {
        FOriginal->Percentage = Shown.Percentage;
        FOriginal->SwapShort = Shown.SwapShort;
        FOriginal->SwapLong = Shown.SwapLong;
        FOriginal->Commission = Shown.Commission;
    }
    // The name identifies the symbol to be changed, so it is fixed while editing; UnLockForm keeps
    // it so.
    SymbolNameEdit->setEnabled(false);
    SetCaptions();
    // The updates during loading ran before the snapshot was ready; this one compares against it.
    UpdateButton();
}

void TAddSymbol::SetCaptions() {
    const QString Caption = FOriginal ? cWNEditSymbol + QLatin1Char(' ') + FSymbolName : QString(cSOAddSymbol);
    FormCaption->setText(Caption);
    setWindowTitle(Caption);
    CreateSymbolBtn->setText(FOriginal ? cATBChange : cATBAdd);
    CancelFormBtn->setText(CNMRcansel);
}

// Holds until the next UnLockForm, which sets the name field from FOriginal alone.
void TAddSymbol::DisableNameEdit() {
    SymbolNameEdit->setEnabled(false);
}

// The reason an amount cannot be read; empty for a readable amount and for the fields that are not
// amounts.
QString TAddSymbol::AmountRefusal(const QLineEdit* Edit) const {
    if (Edit != SwapShortEdit && Edit != SwapLongEdit && Edit != CommissionEdit)
        return QString();
    // The swaps accept a minus, the commission does not, as in ReadParams.
    return MoneyFormat::ReadTyped(Edit->text().trimmed(), cAmountDecimals, Edit != CommissionEdit).Reason;
}

// Why a field holds the button off, or empty when it does not. Ranges are not judged here: a
// margin of "0" passes and is refused by ReadParams on the click.
QString TAddSymbol::FieldRefusal(const QLineEdit* Edit) const {
    // The asset may be left empty, but not filled with blanks alone.
    if (Edit == SymbolAssetEdit)
        return !Edit->text().isEmpty() && IsWhiteSpaceOnly(Edit->text()) ? QString(cMFInvalidValue) : QString();
    if (Edit->text().trimmed().isEmpty())
        return cMFEmptyField;
    return AmountRefusal(Edit);
}

// Marks the field or clears the mark again; an empty refusal removes the tool tip, the reason and
// the border together.
void TAddSymbol::CheckField(QLineEdit* Edit) {
    // The reason beside the field, as every field tells it; its tool tip holds it too.
    const QString Refusal = FieldRefusal(Edit);
    Edit->setToolTip(Refusal);
    TellReason(Edit, Refusal);
    Edit->setProperty("FieldError", !Refusal.isEmpty());
    Edit->setStyleSheet(Refusal.isEmpty() ? QString() : QLatin1String(cErrorStyle));
}

// The first reason in field order, which UpdateButton gives for the whole dialog; empty when no
// field refuses.
QString TAddSymbol::FirstFieldRefusal() const {
    for (const QLineEdit* E : RequiredEdits() + QList<QLineEdit*>{SymbolAssetEdit})
        if (const QString Refusal = FieldRefusal(E); !Refusal.isEmpty())
            return Refusal;
    return QString();
}

bool TAddSymbol::IsComplete() const {
    return FirstFieldRefusal().isEmpty();
}

// Gives -1 both for "Off" in row 0 and for no choice at all.
int TAddSymbol::ChosenPrototypeServerID() const {
    return EtalonServerEnableEdit->currentIndex() > 0 ? EtalonServerEnableEdit->currentData().toInt() : -1;
}

// Compares the controls with the snapshot. The name is left out because it cannot be edited while
// a snapshot exists.
bool TAddSymbol::IsChanged() const {
    if (!FOriginal)
        return true;
    TSymbolParams Now;
    if (!ReadParams(Now))
        return true; // a value that does not convert is a change the save reports
    const TSymbolParams& Was = *FOriginal;
    const int WasServer = Was.PrototypeServerID;
    // ReadParams has already trimmed the description and the feed, so only the old side is
    // trimmed; the currencies and the asset come untrimmed and are trimmed on both sides. The
    // group is compared by its text, as ReadParams does not fill its ID.
    return Now.Description != Was.Description.trimmed() || Now.Digits != Was.Digits ||
           Now.QuotesFeed != Was.QuotesFeed.trimmed() || Now.PrototypeServerID != WasServer ||
           Now.CalculationTypeID != Was.CalculationTypeID || Now.SpreadType != Was.SpreadType ||
           SymbolGroupNameLst->currentText() != FOriginalGroupName || !SameValue(Now.Percentage, Was.Percentage) ||
           Now.CoverageMarginStrategy != Was.CoverageMarginStrategy || Now.ContractSize != Was.ContractSize ||
           Now.MarginCurrency.trimmed() != Was.MarginCurrency.trimmed() ||
           Now.QuoteSymbolCurrency.trimmed() != Was.QuoteSymbolCurrency.trimmed() ||
           Now.TradeForbidden != Was.TradeForbidden || Now.SpreadBid != Was.SpreadBid ||
           Now.SpreadAsk != Was.SpreadAsk || !SameValue(Now.SwapShort, Was.SwapShort) ||
           !SameValue(Now.SwapLong, Was.SwapLong) || !SameValue(Now.Commission, Was.Commission) ||
           Now.GapLevel != Was.GapLevel || Now.StopLevel != Was.StopLevel || Now.Delay != Was.Delay ||
           Now.MinimumLot != Was.MinimumLot || Now.Asset.trimmed() != Was.Asset.trimmed();
}

// Run after each change of a field or combo. While the servers are awaited the button is off
// without a reason, since no field is to blame.
void TAddSymbol::UpdateButton() {
    // Held off by a field, the button says why as the field does.
    HoldOffButton(CreateSymbolBtn, !FWaitingForServers && IsComplete() && IsChanged(),
                  FWaitingForServers ? QString() : FirstFieldRefusal());
}

// Reads the controls into P; false when a number does not convert or is out of range.
// SymbolGroupID is left to CreateSymbolBtnClick, which looks it up under the list's lock.
bool TAddSymbol::ReadParams(TSymbolParams& P) const {
    P = TSymbolParams();
    P.SymbolName = SymbolNameEdit->text().trimmed();
    P.Description = SymbolDescriptionEdit->text().trimmed();
    P.Asset = SymbolAssetEdit->text();
    P.QuotesFeed = QuotesFeedEdit->text().trimmed();
    P.PrototypeServerID = ChosenPrototypeServerID();
    P.CalculationTypeID = TCalculationType(SymbolTypeCalcEdit->currentData().toInt());
    P.SpreadType = SymbolTypeSpreadEdit->currentData().toInt();
    P.CoverageMarginStrategy =
        Unit_QueryTypes::TSymbolCoverageMarginStrategy(HedgeMarginEdit->currentData().toInt());
    P.MarginCurrency = CurrencyMarginEdit->text();
    P.QuoteSymbolCurrency = CurrencyProfitEdit->text();
    P.TradeForbidden = std::uint8_t(TradeAllowCbb->currentIndex() == 1 ? 1 : 0);
    P.MinimumLot = TPositionStep(MinLotCbb->currentData().toInt());
    constexpr qint64 cIntMin = std::numeric_limits<std::int32_t>::min();
    constexpr qint64 cIntMax = std::numeric_limits<std::int32_t>::max();
    // The chain stops at the first number refused and the later ones keep their defaults, so P
    // must not be used after false. A contract size of 2000000 fits the field's seven digits but
    // is above 1000000 and ends here.
    return ReadInt(SymbolPrecisionEdit, 0, 7, P.Digits) && ReadNumber(MarginEdit, 0.1, 10000, P.Percentage) &&
           ReadInt(ContractSizeEdit, 1, 1000000, P.ContractSize) &&
           ReadInt(MarkupBidEdit, cIntMin, cIntMax, P.SpreadBid) &&
           ReadInt(MarkupAskEdit, cIntMin, cIntMax, P.SpreadAsk) &&
           ReadAmount(SwapShortEdit, true, -10000000, 10000000, P.SwapShort) &&
           ReadAmount(SwapLongEdit, true, -10000000, 10000000, P.SwapLong) &&
           ReadAmount(CommissionEdit, false, 0, 10000000, P.Commission) && ReadInt(GapLevelEdit, 0, cIntMax, P.GapLevel) &&
           ReadInt(StopLevelEdit, 0, cIntMax, P.StopLevel) && ReadInt(DelayEdit, 0, 120000, P.Delay);
}

// Checks in steps and sends only when all of them pass: amounts, numbers, group, profit currency,
// margin currency.
void TAddSymbol::CreateSymbolBtnClick() {
    // Keeps a second request from going out while one is outstanding or the servers are awaited.
    if (FWaitingForServers || FWait->Waiting())
        return;
    // An amount that cannot be read one way only says why; nothing is sent.
    for (const auto& [Edit, Caption] : {std::pair{SwapShortEdit, cWCTQuoteSvopShort},
                                        {SwapLongEdit, cWCTQuoteSvopLong},
                                        {CommissionEdit, cWCTTradePositionsFormCommission}})
        if (const QString Refusal = AmountRefusal(Edit); !Refusal.isEmpty()) {
            // Selecting the row brings the conditions page up through currentRowChanged, so the
            // field is visible when it gets the focus.
            ListGroupSymbol->setCurrentRow(2);
            Edit->setFocus();
            FMain.ShowNotice(Caption + QLatin1Char(' ') + Refusal, cNoticeMs, false);
            return;
        }
    TSymbolParams P;
    // Values in a wrong range arrive here, since the button stays enabled for them: IsChanged
    // counts an unreadable set as a change.
    if (!ReadParams(P)) {
        LogMessage(QStringLiteral("Error in TAddSymbol.CreateSymbolBtnClick: a value does not convert"),
                   QStringLiteral("Error"));
        FMain.ShowNotice(cMFInvalidParameter, cNoticeMs, false);
        return;
    }
    // The group list stays locked from here until Finish, so any return added below must call
    // Finish first.
    const auto Groups = nlSymbolGroups::SymbolGroups();
    if (Groups)
        Groups->Lock();
    // Looked up again by name on the click, so the ID is the list's current one and not the one
    // stored when the combo was filled.
    P.SymbolGroupID = Groups ? Groups->GetSymbolGroupID(SymbolGroupNameLst->currentText()) : -1;
    if (P.SymbolGroupID < 0 && SymbolGroupNameLst->currentData().isValid())
        P.SymbolGroupID = SymbolGroupNameLst->currentData().toInt(); // a group the list does not hold
    auto Finish = [&] {
        if (Groups)
            Groups->UnLock();
    };
    const auto List = nlSymbolsList::SymbolsList();
    // Without a symbol list only USD is accepted, in any case and with blanks around it: " usd "
    // passes, "EUR" is refused.
    auto Exists = [&](const QString& Currency) {
        return List ? List->IsCurrencySymbolExists(Currency, P.SymbolName)
                    : Currency.trimmed().compare(QStringLiteral("USD"), Qt::CaseInsensitive) == 0;
    };
    if (!Exists(P.QuoteSymbolCurrency)) {
        Finish();
        FMain.ShowNotice(cMFProfitSymbolNotFound, cNoticeMs, false);
        return;
    }
    if (!Exists(P.MarginCurrency)) {
        Finish();
        FMain.ShowNotice(cMFMarginSymbolNotFound, cNoticeMs, false);
        return;
    }
    if (TServerRequests* Server = FMain.Server()) {
        // The code given to Begin and the request sent below both follow FOriginal and must stay
        // paired: 1070 with the change, 1041 with the adding. Without a server nothing begins and
        // nothing is sent.
        const TRequestAnswerHandler Answer = FWait->Begin(FOriginal ? 1070 : 1041, FMain.AnswerHandler());
        if (FOriginal)
            Server->Broker_ChangeSymbol(P, Answer, mptHigh, 1);
        else
            Server->Broker_AddSymbol(P, Answer, mptHigh, 1);
    }
    Finish();
}

void TAddSymbol::LockForm() {
    SetControlsEnabled(Controls(), false);
}

void TAddSymbol::UnLockForm() {
    // Enables every control, including two that may have to stay off, so the name field and the
    // button are corrected after it and not before.
    SetControlsEnabled(Controls(), true);
    SymbolNameEdit->setEnabled(!FOriginal);
    UpdateButton();
}

// Only the super manager sees the quotes feed and the redundant server. For others the feed is
// still a required field, which the text preset in the constructor fills for a new symbol.
void TAddSymbol::showEvent(QShowEvent* Event) {
    TServerMessageDependingWindow::showEvent(Event);
    const bool Super = FMain.UserID == SuperManagerID;
    for (QWidget* W : std::initializer_list<QWidget*>{QuotesFeedLbl, QuotesFeedEdit, EtalonServerLbl,
                                                      EtalonServerEnableEdit})
        W->setVisible(Super);
    // The button is off whenever the window appears; the next change of a field or a choice, or
    // the end of the servers wait, judges it anew.
    CreateSymbolBtn->setEnabled(false);
}

void TAddSymbol::keyPressEvent(QKeyEvent* Event) {
    // Escape goes through the same close() as BtnClose and CancelFormBtn; other keys are left to
    // the base class.
    if (Event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TServerMessageDependingWindow::keyPressEvent(Event);
}

// Opens the dialog and returns only when it is closed; an empty SymbolName opens it for adding.
void ShowAddSymbol(QWidget* Owner, IMainForm& Main, const QString& SymbolName) {
    // One window at a time: the previous one is destroyed first. Deleting null, on the first call
    // or after the owner took the window with it, does nothing.
    delete AddSymbolForm.data();
    AddSymbolForm = new TAddSymbol(Owner, Main, SymbolName);
    AddSymbolForm->exec();
}
