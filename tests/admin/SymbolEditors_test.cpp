// The symbol editor offscreen over the recording main window: the button follows completeness and
// change, stock symbols and lots of 10 to 1000 survive a save, values the lists do not know are kept,
// missing conversion symbols stop the save.

#include "admin/AddSymbol.h"
#include "TestPaths.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/all_codes_Unit.h"
#include "messages/Messages_fixture.h"
#include "model/Structure.h"
#include "model/nlSymbolGroups.h"
#include "model/nlSymbolsList.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the symbol editor against a recording main window and checks when its button is enabled and
// which values a save sends. The fixture publishes symbol groups and a server symbol list globally
// and stores one stock symbol, ACME, in the main window's data. Open shows the editor, for a new
// symbol when the name is empty and otherwise for the stored one; tests then edit its fields, call
// the save handler directly and read the recorded request back through Values. A test that needs
// other stored data changes it before Open, because the editor fills its fields from it there.
struct TApplicationFirst {
    TApplicationFirst() {
        if (!QApplication::instance()) {
            static int Argc = 1;
            static char Name[] = "test_admin";
            static char* Argv[] = {Name, nullptr};
            new QApplication(Argc, Argv);
        }
    }
};

void SavePng(QWidget* Widget, const QString& Name) {
    const QString Folder = TestPaths::Artifacts() + QStringLiteral("/admin");
    QDir().mkpath(Folder);
    ASSERT_TRUE(Widget->grab().save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png")));
}

// Selects the item whose data is Value.
void Choose(QComboBox* Combo, int Value) {
    // findData gives -1 for a value the combo lacks, and index -1 clears the selection, so a
    // missing item cannot pass for the previous choice.
    Combo->setCurrentIndex(Combo->findData(Value));
}

// The groups and the symbol list are process-wide, so the constructor sets them and the destructor
// resets them; otherwise one test's data would leak into the next.
class SymbolEditor : public ::testing::Test, public TApplicationFirst {
protected:
    SymbolEditor() {
        auto Groups = std::make_shared<TSymbolGroups>();
        // The first element spells out std::pair so that the element type can be deduced; the
        // second, in bare braces, is converted to it.
        for (const auto& [ID, Name] : {std::pair{1, QStringLiteral("Forex")}, {2, QStringLiteral("Shares")}}) {
            auto G = std::make_shared<TSymbolGroup>();
            G->ID = ID;
            G->Name = Name;
            Groups->Add(G);
        }
        nlSymbolGroups::SetSymbolGroups(Groups);
        auto List = std::make_shared<nlSymbolsList::TSymbolsList>();
        // The only symbol in the list. It joins EUR and USD, ACME's profit and margin currencies,
        // so an ordinary save finds its conversion, while JPY or CHF finds none.
        List->AddSymbol(QStringLiteral("EURUSD"));
        nlSymbolsList::SetSymbolsList(List);
        Main.OwnData.PrototypeServers = {{7, QStringLiteral("Backup"), QStringLiteral("10.0.0.2:443")}};
        // With this user the feed and redundant server edits are in play; the last test switches
        // to 5 and expects them hidden.
        Main.UserID = 99;
        // The fields get distinct, mostly non-zero values, so that a value lost or swapped on the
        // way through the editor shows up in the checks. Undo steps and expected request values
        // below repeat these numbers and must change with them.
        auto* Stock = new Structure::TSymbol;
        Stock->SetSymbolName(QStringLiteral("ACME"));
        Stock->SetDigits(2);
        Stock->SetContractSize(1);
        Stock->Description = QStringLiteral("Acme shares");
        Stock->Asset = QStringLiteral("ACME");
        Stock->QuotesFeed = QStringLiteral("Feed-A");
        Stock->PrototypeServerID = 7;
        Stock->CalculationTypeID = ctStock;
        Stock->SpreadType = 1;
        Stock->Percentage = 20;
        Stock->CoverageMarginStrategy = Unit_QueryTypes::cmsMax;
        Stock->MarginCurrency = QStringLiteral("USD");
        Stock->QuoteSymbolCurrency = QStringLiteral("EUR");
        Stock->TradeForbidden = true;
        Stock->SpreadBid = -3;
        Stock->SpreadAsk = 4;
        Stock->SwapShort = -1.25;
        Stock->SwapLong = 0.5;
        Stock->Commission = 2;
        Stock->GapLevel = 10;
        Stock->StopLevel = 20;
        Stock->Delay = 500;
        Stock->MinimumLot = ps10;
        // The second group added above, so it sits at index 1 of the editor's group combo, under
        // the name Shares.
        Stock->SymbolGroupID = 2;
        Main.OwnData.Symbols()->Add(Stock);
        Owner.resize(800, 600);
    }
    ~SymbolEditor() override {
        // The body of a destructor runs before the members go, so the form is deleted while Main
        // and Owner still exist and the global lists are still set. Deleting null is harmless if
        // no editor was opened.
        delete Form;
        nlSymbolGroups::SetSymbolGroups(nullptr);
        nlSymbolsList::SetSymbolsList(nullptr);
    }
    // Keeps only the latest form and does not delete an earlier one, so a test that opens several
    // must delete Form and null it in between.
    TAddSymbol* Open(const QString& Name) {
        Form = new TAddSymbol(&Owner, Main, Name);
        Form->show();
        QApplication::processEvents();
        return Form;
    }
    // Gives the parameters of the recorded request with this code in the order they are sent, or
    // an empty list if there was none. Tests therefore assert the size before indexing.
    QVariantList Values(int Code) const {
        QVariantList Result;
        if (TCallbackedMessage* M = Main.Requests.Find(Code)) {
            // The parameters are listed on a copy, so the recorded request stays as it was and can
            // be read again.
            std::unique_ptr<TBaseMessage> Copy = M->Request()->CopyMessage();
            Copy->AddParametersInList();
            for (const TParameter& P : Copy->ListParameters)
                Result << P.Value;
        }
        return Result;
    }

    TRecordingMainForm Main;
    QWidget Owner;
    TAddSymbol* Form = nullptr;
};

TEST_F(SymbolEditor, ANewSymbolIsSentOnceCompleteWithEveryTypeAndLotTheServerHolds) {
    TAddSymbol* F = Open(QString());
    EXPECT_EQ(F->windowTitle(), cSOAddSymbol);
    EXPECT_TRUE(F->SymbolNameEdit->isEnabled());
    EXPECT_FALSE(F->CreateSymbolBtn->isEnabled());
    // Stock and the lots of 10 to 1000 are offered.
    EXPECT_GE(F->SymbolTypeCalcEdit->findData(int(ctStock)), 0);
    for (TPositionStep Lot : {ps10, ps100, ps1000})
        EXPECT_GE(F->MinLotCbb->findData(int(Lot)), 0) << int(Lot);
    // The first entry is a single blank, so the combo can stand at no particular lot.
    EXPECT_EQ(F->MinLotCbb->itemText(0), QStringLiteral(" "));
    // Exactly the edits a new symbol requires. Adding another required field to the editor means
    // adding it here, or the button stays disabled after the loop.
    const std::pair<QLineEdit*, QString> Fill[] = {
        {F->SymbolNameEdit, QStringLiteral("XYZ")},   {F->SymbolDescriptionEdit, QStringLiteral("Xyz Inc")},
        {F->SymbolPrecisionEdit, QStringLiteral("3")}, {F->MarginEdit, QStringLiteral("50")},
        {F->ContractSizeEdit, QStringLiteral("100")}, {F->CurrencyMarginEdit, QStringLiteral("USD")},
        {F->CurrencyProfitEdit, QStringLiteral("EUR")}, {F->MarkupBidEdit, QStringLiteral("0")},
        {F->MarkupAskEdit, QStringLiteral("0")},      {F->SwapShortEdit, QStringLiteral("0")},
        {F->SwapLongEdit, QStringLiteral("0")},       {F->CommissionEdit, QStringLiteral("1.5")},
        {F->GapLevelEdit, QStringLiteral("0")},       {F->StopLevelEdit, QStringLiteral("0")},
        {F->DelayEdit, QStringLiteral("0")}};
    for (const auto& [Edit, Text] : Fill) {
        // Checked before each edit is filled: after fourteen of the fifteen the empty delay alone
        // must still hold the button back.
        EXPECT_FALSE(F->CreateSymbolBtn->isEnabled()) << Edit->objectName().toStdString();
        Edit->setText(Text);
    }
    EXPECT_TRUE(F->CreateSymbolBtn->isEnabled());
    // An asset of blanks only is an error; an empty one is not.
    F->SymbolAssetEdit->setText(QStringLiteral("  "));
    EXPECT_FALSE(F->CreateSymbolBtn->isEnabled());
    EXPECT_TRUE(F->SymbolAssetEdit->property("FieldError").toBool());
    F->SymbolAssetEdit->clear();
    EXPECT_TRUE(F->CreateSymbolBtn->isEnabled());
    Choose(F->SymbolTypeCalcEdit, int(ctStock));
    Choose(F->MinLotCbb, int(ps1000));
    // Index 1 is Shares with ID 2, and index 1 of the server combo below is Backup with ID 7. The
    // request must carry these IDs, not the indexes.
    F->SymbolGroupNameLst->setCurrentIndex(1);
    F->EtalonServerEnableEdit->setCurrentIndex(1);
    F->ListGroupSymbol->setCurrentRow(1);
    EXPECT_EQ(F->Panels->currentWidget(), F->CFDCalculationPnl);
    SavePng(F, QStringLiteral("symbol-new"));
    F->CreateSymbolBtnClick();
    // A new symbol is recorded under 1041, a change to an existing one under 1070, both with 24
    // values.
    const QVariantList V = Values(1041);
    ASSERT_EQ(V.size(), 24);
    EXPECT_EQ(V[0].toString(), QStringLiteral("XYZ"));
    EXPECT_EQ(V[12].toInt(), int(ctStock));
    EXPECT_EQ(V[17].toInt(), 2);
    EXPECT_DOUBLE_EQ(V[18].toDouble(), 1.5);
    EXPECT_EQ(V[21].toInt(), 7);
    EXPECT_EQ(V[23].toInt(), int(ps1000));
    // Sending locks the form by this name; a save that is refused must not, as the conversion test
    // checks.
    EXPECT_TRUE(Main.Locked.contains(QStringLiteral("TAddSymbol")));
}

TEST_F(SymbolEditor, AChangeEnablesTheButtonOnlyWhileAValueDiffers) {
    // Lower case on purpose: the lookup must still find ACME, and the title shows the stored name.
    TAddSymbol* F = Open(QStringLiteral("acme"));
    EXPECT_EQ(F->windowTitle(), cWNEditSymbol + QStringLiteral(" ACME"));
    EXPECT_FALSE(F->SymbolNameEdit->isEnabled());
    EXPECT_EQ(F->SymbolTypeCalcEdit->currentData().toInt(), int(ctStock));
    EXPECT_EQ(F->MinLotCbb->currentData().toInt(), int(ps10));
    EXPECT_EQ(F->SymbolGroupNameLst->currentText(), QStringLiteral("Shares"));
    EXPECT_EQ(F->EtalonServerEnableEdit->currentText(), QStringLiteral("Backup"));
    // Filling the edits while opening must not itself count as a change.
    EXPECT_FALSE(F->IsChanged());
    SavePng(F, QStringLiteral("symbol-change"));
    // Each pair moves one field off its stored value and back. Some undo texts differ from the
    // stored form on purpose: "Acme shares " has a trailing blank and swap long returns as "0.50"
    // for 0.5, so the comparison has to ignore outer blanks and compare numbers by value.
    const struct {
        const char* Name;
        std::function<void()> Change, Undo;
    } Cases[] = {
        {"description", [&] { F->SymbolDescriptionEdit->setText(QStringLiteral("Other")); },
         [&] { F->SymbolDescriptionEdit->setText(QStringLiteral("Acme shares ")); }},
        {"digits", [&] { F->SymbolPrecisionEdit->setText(QStringLiteral("3")); },
         [&] { F->SymbolPrecisionEdit->setText(QStringLiteral("2")); }},
        {"quotes feed", [&] { F->QuotesFeedEdit->setText(QStringLiteral("Feed-B")); },
         [&] { F->QuotesFeedEdit->setText(QStringLiteral("Feed-A")); }},
        {"redundant server", [&] { F->EtalonServerEnableEdit->setCurrentIndex(0); },
         [&] { F->EtalonServerEnableEdit->setCurrentIndex(1); }},
        {"calculation type", [&] { Choose(F->SymbolTypeCalcEdit, int(ctCFD)); },
         [&] { Choose(F->SymbolTypeCalcEdit, int(ctStock)); }},
        {"spread type", [&] { F->SymbolTypeSpreadEdit->setCurrentIndex(0); },
         [&] { F->SymbolTypeSpreadEdit->setCurrentIndex(1); }},
        {"group", [&] { F->SymbolGroupNameLst->setCurrentIndex(0); },
         [&] { F->SymbolGroupNameLst->setCurrentIndex(1); }},
        {"margin", [&] { F->MarginEdit->setText(QStringLiteral("20.5")); },
         [&] { F->MarginEdit->setText(QStringLiteral("20")); }},
        {"hedged margin", [&] { F->HedgeMarginEdit->setCurrentIndex(0); },
         [&] { F->HedgeMarginEdit->setCurrentIndex(1); }},
        {"contract size", [&] { F->ContractSizeEdit->setText(QStringLiteral("10")); },
         [&] { F->ContractSizeEdit->setText(QStringLiteral("1")); }},
        {"margin currency", [&] { F->CurrencyMarginEdit->setText(QStringLiteral("EUR")); },
         [&] { F->CurrencyMarginEdit->setText(QStringLiteral("USD")); }},
        {"profit currency", [&] { F->CurrencyProfitEdit->setText(QStringLiteral("USD")); },
         [&] { F->CurrencyProfitEdit->setText(QStringLiteral("EUR")); }},
        {"trading allowed", [&] { F->TradeAllowCbb->setCurrentIndex(0); },
         [&] { F->TradeAllowCbb->setCurrentIndex(1); }},
        {"bid markup", [&] { F->MarkupBidEdit->setText(QStringLiteral("3")); },
         [&] { F->MarkupBidEdit->setText(QStringLiteral("-3")); }},
        {"ask markup", [&] { F->MarkupAskEdit->setText(QStringLiteral("5")); },
         [&] { F->MarkupAskEdit->setText(QStringLiteral("4")); }},
        {"swap short", [&] { F->SwapShortEdit->setText(QStringLiteral("-1.24")); },
         [&] { F->SwapShortEdit->setText(QStringLiteral("-1.25")); }},
        {"swap long", [&] { F->SwapLongEdit->setText(QStringLiteral("0.51")); },
         [&] { F->SwapLongEdit->setText(QStringLiteral("0.50")); }},
        {"commission", [&] { F->CommissionEdit->setText(QStringLiteral("3")); },
         [&] { F->CommissionEdit->setText(QStringLiteral("2")); }},
        {"gap level", [&] { F->GapLevelEdit->setText(QStringLiteral("11")); },
         [&] { F->GapLevelEdit->setText(QStringLiteral("10")); }},
        {"stop level", [&] { F->StopLevelEdit->setText(QStringLiteral("21")); },
         [&] { F->StopLevelEdit->setText(QStringLiteral("20")); }},
        {"delay", [&] { F->DelayEdit->setText(QStringLiteral("0")); },
         [&] { F->DelayEdit->setText(QStringLiteral("500")); }},
        {"minimum lot", [&] { Choose(F->MinLotCbb, int(ps100)); }, [&] { Choose(F->MinLotCbb, int(ps10)); }},
        {"asset", [&] { F->SymbolAssetEdit->setText(QStringLiteral("ACM")); },
         [&] { F->SymbolAssetEdit->setText(QStringLiteral("ACME")); }},
    };
    // Every case must end unchanged, because a difference left behind would keep the button
    // enabled and hide a field that later cases fail to notice.
    for (const auto& C : Cases) {
        C.Change();
        EXPECT_TRUE(F->CreateSymbolBtn->isEnabled()) << C.Name;
        C.Undo();
        EXPECT_FALSE(F->CreateSymbolBtn->isEnabled()) << C.Name;
    }
    // Emptying a required edit disables it whatever else changed.
    F->SymbolDescriptionEdit->setText(QStringLiteral("Other"));
    // The description already differs, so only the empty delay can be what disables the button.
    F->DelayEdit->clear();
    EXPECT_FALSE(F->CreateSymbolBtn->isEnabled());
    EXPECT_TRUE(F->DelayEdit->property("FieldError").toBool());
}

TEST_F(SymbolEditor, AChangeKeepsStockTheLotAndValuesTheListsDoNotName) {
    Structure::TSymbol* S = Main.OwnData.Symbols()->GetSymbolByName(QStringLiteral("ACME"));
    // A strategy the combo has no name for. The editor has to show it as the plain number 9 and
    // send 9 back.
    S->CoverageMarginStrategy = Unit_QueryTypes::TSymbolCoverageMarginStrategy(9);
    TAddSymbol* F = Open(QStringLiteral("ACME"));
    EXPECT_EQ(F->HedgeMarginEdit->currentText(), QStringLiteral("9"));
    F->SymbolDescriptionEdit->setText(QStringLiteral("Acme Corp"));
    ASSERT_TRUE(F->CreateSymbolBtn->isEnabled());
    F->CreateSymbolBtnClick();
    const QVariantList V = Values(1070);
    ASSERT_EQ(V.size(), 24);
    EXPECT_EQ(V[0].toString(), QStringLiteral("ACME"));
    EXPECT_EQ(V[2].toString(), QStringLiteral("Acme Corp"));
    // Only the description was edited, yet the request carries the whole symbol, so the untouched
    // values must come through the edits unaltered.
    EXPECT_EQ(V[3].toInt(), -3);
    EXPECT_DOUBLE_EQ(V[7].toDouble(), -1.25);
    EXPECT_EQ(V[8].toInt(), 500);
    EXPECT_EQ(V[12].toInt(), int(ctStock));
    EXPECT_EQ(V[16].toInt(), 9);
    EXPECT_EQ(V[19].toInt(), 1);
    EXPECT_EQ(V[23].toInt(), int(ps10));
}

TEST_F(SymbolEditor, AGroupTheListDoesNotHoldAndAnUnknownServerAreKept) {
    Structure::TSymbol* S = Main.OwnData.Symbols()->GetSymbolByName(QStringLiteral("ACME"));
    S->SymbolGroupID = 5; // a group the list does not hold
    // The fixture's server list holds only ID 7, so 12 has no name to show and appears as its
    // number.
    S->PrototypeServerID = 12;
    TAddSymbol* F = Open(QStringLiteral("ACME"));
    EXPECT_EQ(F->SymbolGroupNameLst->currentText(), QStringLiteral("5"));
    EXPECT_EQ(F->EtalonServerEnableEdit->currentText(), QStringLiteral("12"));
    // Showing an unlisted group and server must not register as an edit.
    EXPECT_FALSE(F->CreateSymbolBtn->isEnabled()) << "nothing changed";
    F->SymbolDescriptionEdit->setText(QStringLiteral("Acme Corp"));
    ASSERT_TRUE(F->CreateSymbolBtn->isEnabled());
    F->CreateSymbolBtnClick();
    const QVariantList V = Values(1070);
    ASSERT_EQ(V.size(), 24);
    EXPECT_EQ(V[17].toInt(), 5) << "the symbol's group";
    EXPECT_EQ(V[21].toInt(), 12) << "the symbol's redundant server";
}

TEST_F(SymbolEditor, TheServerListIsLoadedBeforeTheEditorCanSave) {
    // With no servers loaded, opening the editor has to ask for them, recorded under 2093.
    Main.OwnData.PrototypeServers.clear();
    TAddSymbol* F = Open(QStringLiteral("ACME"));
    EXPECT_TRUE(Main.Requests.Find(2093)) << "the list is asked for";
    EXPECT_TRUE(F->IsWaitingForServers());
    EXPECT_EQ(F->EtalonServerEnableEdit->currentText(), QStringLiteral("7"))
        << "the symbol's server by its ID";
    // A genuine change to a complete symbol, so waiting for the servers is the only reason left
    // for a disabled button.
    F->SymbolDescriptionEdit->setText(QStringLiteral("Acme Corp"));
    EXPECT_FALSE(F->CreateSymbolBtn->isEnabled()) << "waiting for the list";
    // Calling the handler directly goes past the disabled button and shows that the handler itself
    // refuses to send while waiting.
    F->CreateSymbolBtnClick();
    EXPECT_FALSE(Main.Requests.Find(1070));
    // The list arrives.
    Main.OwnData.PrototypeServers = {{7, QStringLiteral("Backup"), QStringLiteral("10.0.0.2:443")}};
    // The data has to be in place before this call, since the editor refills its combo from it.
    // The description typed meanwhile must survive, which the enabled button confirms.
    F->RefreshOnMessage(2093);
    EXPECT_FALSE(F->IsWaitingForServers());
    EXPECT_EQ(F->EtalonServerEnableEdit->currentText(), QStringLiteral("Backup"));
    ASSERT_TRUE(F->CreateSymbolBtn->isEnabled());
    F->CreateSymbolBtnClick();
    // value() gives an invalid variant for a missing index, so a short or absent request reads as
    // 0 and fails the check instead of reading out of range.
    EXPECT_EQ(Values(1070).value(21).toInt(), 7);
}

TEST_F(SymbolEditor, MissingConversionSymbolsStopTheSave) {
    const struct {
        QString Profit, Margin, Notice;
    } Cases[] = {
        {QStringLiteral("JPY"), QStringLiteral("USD"), cMFProfitSymbolNotFound},
        {QStringLiteral("EUR"), QStringLiteral("CHF"), cMFMarginSymbolNotFound},
    };
    // Each case breaks one side only: JPY has no symbol for the profit while USD is fine for the
    // margin, then EUR is fine and CHF is not, so each notice is tied to its own currency.
    for (const auto& C : Cases) {
        TAddSymbol* F = Open(QStringLiteral("ACME"));
        F->CurrencyProfitEdit->setText(C.Profit);
        F->CurrencyMarginEdit->setText(C.Margin);
        F->CreateSymbolBtnClick();
        EXPECT_FALSE(Main.Requests.Find(1070)) << C.Profit.toStdString();
        EXPECT_TRUE(Main.Called(QStringLiteral("Notice 1000: ") + C.Notice)) << Main.Calls.join('\n').toStdString();
        EXPECT_FALSE(Main.Locked.contains(QStringLiteral("TAddSymbol")));
        delete Form;
        // Keeps the fixture's destructor from deleting the same form again.
        Form = nullptr;
    }
}

TEST_F(SymbolEditor, OnlyTheSuperManagerSeesTheFeedAndTheRedundantServer) {
    // Set before Open, so the editor is built for this user.
    Main.UserID = 5;
    TAddSymbol* F = Open(QString());
    EXPECT_FALSE(F->QuotesFeedEdit->isVisible());
    EXPECT_FALSE(F->EtalonServerEnableEdit->isVisible());
    F->LockForm();
    EXPECT_FALSE(F->SymbolDescriptionEdit->isEnabled());
    F->UnLockForm();
    // For a new symbol the name must be editable again after unlocking.
    EXPECT_TRUE(F->SymbolNameEdit->isEnabled());
}

} // namespace
