/*
 * Lets the user pick a symbol and type a bid and an ask, and sends them to the server as a new
 * quote in points. ShowAddQuoteForm keeps one form and refills it on later calls. Choosing a
 * symbol loads its current prices; with spread type 0 the ask is derived from the bid and cannot
 * be edited. AddBtnClick normalises and checks the input, then sends it with the answer handler
 * from FWait, whose waiting state blocks a second send. SetPriceParams stores FSymbolName, from
 * which FindSymbol serves the other methods.
 */
#include "admin/AddQuote.h"
#include "admin/EditorWait.h"

#include "admin/EditorFrame.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/TranslateLang.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "model/Structure.h"
#include "platform/Desktop.h"
#include "trading/rules/TradeFunction.h"
#include "trading/inputs/PasteGuard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

// Becomes null by itself when the form is destroyed, so the next ShowAddQuoteForm builds a new
// one.
QPointer<TAddQuoteForm> AddQuoteForm;

namespace {

// Bounds what the price fields accept. The point limit in AddBtnClick is still needed: at 1000
// points per unit this price would be 9999999000 points, more than 32 bits can hold.
constexpr double cMaxPrice = 9999999;
constexpr int cNoticeMs = 1000;

} // namespace

TAddQuoteForm::TAddQuoteForm(QWidget* AOwner, IMainForm& Main)
    : TServerMessageDependingWindow(AOwner), FMain(Main),
      FWait(new TEditorWait(this, Main, WindowClassOf<TAddQuoteForm>())) {
    FWait->SetAsked(cRWAskedQuote);
    setObjectName(QStringLiteral("AddQuoteForm"));
    // The window stays open for the next quote.
    FWait->OnSuccess = [this] { FWait->Release(QString()); };
    TEditorFrame Frame = TEditorFrame::Framed(this, FWait);
    setFixedWidth(300);
    CaptionPnl = Frame.CaptionPanel;
    FormCaption = Frame.Caption;
    BtnClose = Frame.Close;
    QGridLayout* G = Frame.AddFieldBody(QMargins(16, 12, 16, 8), 10);
    QWidget* Body = Frame.Body;
    ToolNameLbl = new QLabel(Body);
    ToolNameCmb = new QComboBox(Body);
    ToolNameCmb->setObjectName(QStringLiteral("ToolNameCmb"));
    BidLbl = new QLabel(Body);
    BidSpinEdit = new TKELMSpinEdit(Body);
    BidSpinEdit->setObjectName(QStringLiteral("BidSpinEdit"));
    AskLbl = new QLabel(Body);
    AskSpinEdit = new TKELMSpinEdit(Body);
    AskSpinEdit->setObjectName(QStringLiteral("AskSpinEdit"));
    for (TKELMSpinEdit* E : {BidSpinEdit, AskSpinEdit}) {
        E->SetSpinType(kstFloat);
        E->ValueConstraints().SetMinFloat(0);
        E->ValueConstraints().SetMaxFloat(cMaxPrice);
        E->SetIsCheckMinValue(true);
        E->SetIsCheckMaxValue(true);
        InstallPriceEditPasteGuard(E);
        E->setFixedHeight(TKELMSpinEdit::FixedHeight);
    }
    G->addWidget(ToolNameLbl, 0, 0);
    G->addWidget(ToolNameCmb, 0, 1);
    G->addWidget(BidLbl, 1, 0);
    G->addWidget(BidSpinEdit, 1, 1);
    G->addWidget(AskLbl, 2, 0);
    G->addWidget(AskSpinEdit, 2, 1);
    G->setColumnStretch(1, 1);
    ShowReferenceBtn = new QPushButton(QStringLiteral("?"), this);
    ShowReferenceBtn->setObjectName(QStringLiteral("ShowReferenceBtn"));
    ShowReferenceBtn->setFixedWidth(28);
    Frame.AddButtons({{&AddBtn, "AddBtn"}, {&CloseButton, "CloseButton"}}, QStringLiteral("BottomPnl"))
        ->insertWidget(0, ShowReferenceBtn);

    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(ShowReferenceBtn, &QPushButton::clicked, this,
            [] { Desktop::OpenHelp(ProgramFolder(), CurrLang, QStringLiteral("/Symbols__Add_quote.htm")); });
    connect(ToolNameCmb, &QComboBox::currentIndexChanged, this, [this] { ToolNameCmbChange(); });
    BidSpinEdit->OnChange = [this](TKELMSpinEdit*) { BidChange(); };

    InitLang();
    FillSymbols(FMain.SelectedSymbol());
    // Hidden before adjustSize(), so that the window is sized without the ask row.
    if (FMain.UseOptions && FMain.UseOnlyOptions) {
        AskLbl->hide();
        AskSpinEdit->hide();
    }
    adjustSize();
}

void TAddQuoteForm::InitLang() {
    FormCaption->setText(cAQFCaption);
    setWindowTitle(cAQFCaption);
    ToolNameLbl->setText(cWCTClientsPositionsSymbol + QLatin1Char(':'));
    BidLbl->setText(cWCTQuoteBid + QLatin1Char(':'));
    AskLbl->setText(cWCTQuoteAsk + QLatin1Char(':'));
    AddBtn->setText(cDFGAddDataFeed);
    CloseButton->setText(cWCTTradePositionsFormClose);
}

// Looks the symbol up by name at each call, so the form holds no pointer across changes of the
// symbol list. Null without data, a symbol list or a name; callers test the result.
Structure::TSymbol* TAddQuoteForm::FindSymbol() const {
    return FMain.Data && FMain.Data->Symbols() && !FSymbolName.isEmpty()
               ? FMain.Data->Symbols()->GetSymbolByName(FSymbolName)
               : nullptr;
}

bool TAddQuoteForm::IsFixedSpread() const {
    const Structure::TSymbol* S = FindSymbol();
    return S && S->SpreadType == 0;
}

void TAddQuoteForm::FillSymbols(const QString& SymbolToSelect) {
    {
        // Refilling would fire currentIndexChanged for passing selections. Signals are blocked and
        // ToolNameCmbChange is called once at the end, which also covers an index that ends up
        // unchanged.
        const QSignalBlocker Block(ToolNameCmb);
        ToolNameCmb->clear();
        if (FMain.Data)
            FillSymbolCombo(ToolNameCmb, *FMain.Data, true);
        const int At = ToolNameCmb->findText(SymbolToSelect);
        // A symbol not in the list falls back to the first entry; an empty list gets -1, no
        // selection.
        ToolNameCmb->setCurrentIndex(At >= 0 ? At : (ToolNameCmb->count() > 0 ? 0 : -1));
    }
    ToolNameCmbChange();
}

void TAddQuoteForm::SetPriceParams() {
    FSymbolName = ToolNameCmb->currentText();
    const Structure::TSymbol* S = FindSymbol();
    if (!S)
        return;
    SetSpinEditPrecision(BidSpinEdit, S);
    SetSpinEditPrecision(AskSpinEdit, S);
    BidSpinEdit->SetFloatValue(S->Bid());
    // Set after the bid, so that the symbol's own ask stands even if setting the bid runs
    // BidChange.
    AskSpinEdit->SetFloatValue(S->Ask());
}

void TAddQuoteForm::ToolNameCmbChange() {
    SetPriceParams();
    const Structure::TSymbol* S = FindSymbol();
    // FLocked is tested because ShowAddQuoteForm can refill the form while it is locked, and that
    // must not enable the ask.
    AskSpinEdit->setEnabled(!FLocked && S && S->SpreadType != 0);
}

void TAddQuoteForm::BidChange() {
    const Structure::TSymbol* S = FindSymbol();
    if (!S || S->SpreadType != 0)
        return;
    const double Step = AskSpinEdit->Rules().FloatIncrement;
    const double Bid = BidSpinEdit->FloatValue();
    // With a bid of 1.1000, SpreadBid -1, SpreadAsk 2 and a step of 0.0001 the ask becomes 1.1003.
    // With equal spreads there would be no gap, so the ask is put one step above the bid, at
    // 1.1001.
    double Ask = Bid + (S->SpreadAsk - S->SpreadBid) * Step;
    if (Bid >= Ask)
        Ask = Bid + Step;
    AskSpinEdit->SetFloatValue(Ask);
}

void TAddQuoteForm::RefuseField(QWidget* Field, const QString& Label) {
    FMain.ShowNotice(cMFInvalidValue + QLatin1Char(' ') + Label, cNoticeMs, false);
    Field->setFocus();
}

void TAddQuoteForm::AddBtnClick() {
    if (FWait->Waiting())
        return;
    const Structure::TSymbol* S = FindSymbol();
    TServerRequests* Server = FMain.Server();
    if (!S)
        return;
    // A point or a comma both mean the decimal separator.
    const QLocale Locale;
    QString Text = BidSpinEdit->Text().trimmed();
    const QString Separator = Locale.decimalPoint();
    // With a point as separator "1,25" becomes "1.25". Just the first of each sign is replaced, so
    // "1,234.5" turns into "1.234.5", which is no number and is refused below.
    for (const QChar C : {QLatin1Char(','), QLatin1Char('.')}) {
        const qsizetype At = Text.indexOf(C);
        if (At >= 0)
            Text.replace(At, 1, Separator);
    }
    BidSpinEdit->SetText(Text);
    bool IsNumber = false;
    quoteValue = Locale.toDouble(Text, &IsNumber);
    if (!IsNumber) {
        FMain.ShowNotice(cAQFPriceNotNumber, cNoticeMs, false);
        BidSpinEdit->SetFocus();
        return;
    }
    const double Bid = BidSpinEdit->FloatValue();
    const double Ask = AskSpinEdit->FloatValue();
    // The server takes prices as 32-bit points: a price it cannot hold is refused here.
    constexpr std::int64_t cMaxPoints = std::numeric_limits<std::int32_t>::max();
    // Each side's spread is taken out of its points: with SpreadBid -1 and SpreadAsk 2, prices of
    // 11000 and 11003 points both give 11001.
    const std::int64_t BidPoints = TradeFunction::PriceToPoints(S, Bid) - S->SpreadBid;
    const std::int64_t AskPoints = TradeFunction::PriceToPoints(S, Ask) - S->SpreadAsk;
    if (Bid <= 0 || BidPoints > cMaxPoints || BidPoints <= 0) {
        RefuseField(BidSpinEdit, cWCTQuoteBid);
        return;
    }
    // An ask equal to the bid passes; a hidden ask field is not checked.
    if (!AskSpinEdit->isHidden() && (Ask < Bid || AskPoints > cMaxPoints || AskPoints <= 0)) {
        RefuseField(AskSpinEdit, cWCTQuoteAsk);
        return;
    }
    // Tested after the fields, so that input errors are reported even without a server object.
    // Begin() is reached after the checks, so a refused quote starts no wait.
    if (!Server)
        return;
    Server->Broker_AddQuote(FSymbolName, int(BidPoints), int(AskPoints),
                            FWait->Begin(1047, FMain.AnswerHandler()), mptHigh, 1);
}

QList<QWidget*> TAddQuoteForm::Controls() const {
    return {ToolNameCmb, BidSpinEdit, AskSpinEdit, ShowReferenceBtn, AddBtn, CloseButton, BtnClose};
}

void TAddQuoteForm::LockForm() {
    FLocked = true;
    SetControlsEnabled(Controls(), false);
}

void TAddQuoteForm::UnLockForm() {
    FLocked = false;
    SetControlsEnabled(Controls(), true);
    // The call above enables the ask as well, so its own rule has to be applied again afterwards.
    const Structure::TSymbol* S = FindSymbol();
    AskSpinEdit->setEnabled(S && S->SpreadType != 0);
}

TAddQuoteForm* ShowAddQuoteForm(QWidget* Owner, IMainForm& Main) {
    // On an existing form the refill selects the main window's current symbol, and that symbol's
    // prices replace typed ones.
    if (!AddQuoteForm)
        AddQuoteForm = new TAddQuoteForm(Owner, Main);
    else
        AddQuoteForm->FillSymbols(Main.SelectedSymbol());
    AddQuoteForm->show();
    AddQuoteForm->raise();
    AddQuoteForm->activateWindow();
    return AddQuoteForm;
}
