// The current language's text in every control of the main window.

#include "main/parts/MainMenus.h"
#include "main/parts/SubPageBars.h"
#include "main/pages/AccountPages.h"
#include "main/pages/PositionsPane.h"
#include "MainHeads_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "main/parts/GridHeadTable.h"
#include "main/parts/MainCaptionTable.h"
#include "main/parts/MainControls.h"
#include "platform/grid/StringGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>

namespace {

// The text a control shows, whatever kind it is.
QString ShownText(QObject* Control) {
    // Kinds are tried in turn and the first match wins. In an action's text or a menu's title a
    // doubled ampersand stands for one literal ampersand, so it is folded back before the
    // comparison: "Profit && Loss" is compared as "Profit & Loss".
    if (auto* A = qobject_cast<QAction*>(Control))
        return A->text().replace(QLatin1String("&&"), QLatin1String("&"));
    if (auto* M = qobject_cast<QMenu*>(Control))
        return M->title().replace(QLatin1String("&&"), QLatin1String("&"));
    if (auto* P = qobject_cast<TPageButton*>(Control))
        return P->Caption();
    if (auto* L = qobject_cast<QLabel*>(Control))
        return L->text();
    if (auto* B = qobject_cast<QAbstractButton*>(Control))
        return B->text();
    if (auto* E = qobject_cast<QLineEdit*>(Control))
        return E->placeholderText();
    // Also reached with a null pointer, since qobject_cast of null gives null. The text fits none
    // of the captions expected here, so a missing or unexpected object shows up as a failed
    // comparison.
    return QStringLiteral("<not a control>");
}

} // namespace

// Gives the tests a suite name of their own on top of the fixture. Each test gets a new fixture
// object, and with it a new window and temporary folder.
class InitLang : public MainHeadsTest {};

TEST_F(InitLang, EveryControlTakesTheNewLanguage) {
    // Every key translated to a text that shows the key.
    QList<std::pair<QString, QString>> Pairs;
    // The key itself becomes the text, so cMGroup is shown as "[cMGroup]". The brackets tell a
    // loaded text from a built-in one, and the name tells which key a control took.
    for (std::size_t I = 0; I < CaptionKeyCount(); ++I) {
        const QString Key = QLatin1String(CaptionKeys()[I].Key);
        Pairs.append({Key, QStringLiteral("[%1]").arg(Key)});
    }
    // The file has to exist before SwitchLanguage loads it. The rights are also given before the
    // switch, so the captioning done there already sees right 202.
    WriteLanguage(QStringLiteral("ru"), Pairs);
    GiveRights(1, {202});
    SwitchLanguage(QStringLiteral("ru"));

    QStringList Captioned;
    for (const TControlCaption& Entry : ControlCaptionTable()) {
        // One name may belong to several objects at any depth of the window, and each of them has
        // to carry the caption.
        const QList<QObject*> Controls = Main->findChildren<QObject*>(QLatin1String(Entry.Name));
        for (QObject* Control : Controls) {
            EXPECT_EQ(ShownText(Control), *Entry.Caption) << Entry.Name;
            // Without this check a control and its caption that both stayed in English would still
            // be equal and pass.
            EXPECT_TRUE(Entry.Caption->startsWith(u'[')) << Entry.Name;
        }
        // A table entry without a control is no failure, but its name stays out of the list. The
        // reverse checks below therefore rest on controls that were really found and compared.
        if (!Controls.isEmpty())
            Captioned << QLatin1String(Entry.Name);
    }
    // Every action, menu item and sub-page button the window builds is among them.
    for (const TPopupItem& Item : PopupItemTable())
        if (Item.Kind != pkSeparator && QLatin1String(Item.Name) != QLatin1String("AEditClient")) {
            // Separators have no text to compare. AEditClient is left out because its text depends
            // on the rights; it is compared on its own further down.
            EXPECT_TRUE(Captioned.contains(QLatin1String(Item.Name))) << Item.Name;
        }
    // The reverse direction: a named action of the window that the caption table does not know
    // fails here. Actions that open a submenu, and those whose parent is not the window itself,
    // are passed over.
    for (QAction* A : Main->findChildren<QAction*>())
        if (!A->objectName().isEmpty() && !A->isSeparator() && !A->menu() && A->parent() == Main.get() &&
            A != Main->Menus->AEditClient &&
            A != Main->Menus->ANewPendingOrder) { // captioned by their own rules
            EXPECT_TRUE(Captioned.contains(A->objectName())) << A->objectName().toStdString();
        }
    for (TPageButton* B : Main->findChildren<TPageButton*>())
        if (B != Main->SubPageBars->AdminCoveragePositionsButtonPnl) {
            EXPECT_TRUE(Captioned.contains(B->objectName())) << B->objectName().toStdString();
        }
    // The one button left out of the loop is compared with the caption variable directly, as that
    // variable stands after the switch.
    EXPECT_EQ(Main->SubPageBars->AdminCoveragePositionsButtonPnl->Caption(), cLBlPositions);
    // The column menus and their items.
    for (const TGridHead& Head : GridHeadTable()) {
        // A grid head may leave either menu name null, so each is tested before it is turned into
        // a string and looked up.
        if (Head.AutoSizeItem) {
            EXPECT_EQ(ShownText(Main->findChild<QAction*>(QLatin1String(Head.AutoSizeItem))), "[CoAutoSize]");
        }
        if (Head.ColumnsItem) {
            EXPECT_EQ(ShownText(Main->Controls->MenuByName(QLatin1String(Head.ColumnsItem))),
                      "[cPPCColumns]");
        }
    }
    // Cells takes the column first and then the row; row 0 holds the headings.
    EXPECT_EQ(Main->AccountPages->TradeGrid->Cells(1, 0), "[cMGroup]");
    // The edit-or-view action follows the right and the language.
    EXPECT_EQ(Main->Menus->AEditClient->text(), "[cWNDNEdit]");
    // Tabs: "Online" in every language.
    EXPECT_EQ(Main->BookmarksTabSet->tabText(0), "[cTabRegistration]");
    EXPECT_EQ(Main->BookmarksTabSet->tabText(1), "Online");
    EXPECT_EQ(Main->BookmarksTabSet->tabText(6), "[cTabAdministrator]");
    // Language names stay their own.
    EXPECT_EQ(Main->Menus->EnglishLangMI->text(), "English");

    // And back to English.
    SwitchLanguage(QStringLiteral("en"));
    // The test writes no file for "en", so these texts show that the bracketed captions do not
    // linger once English is chosen again.
    EXPECT_EQ(Main->BookmarksTabSet->tabText(0), "Registrations");
    EXPECT_EQ(Main->AccountPages->TradeGrid->Cells(1, 0), "Group");
    EXPECT_EQ(ShownText(Main->findChild<QAction*>(QStringLiteral("ExportToHTMLTradeMI"))), "Export to HTML");
}

TEST_F(InitLang, TheMainWindowInTwoLanguages) {
    // Only some of the keys get a German text. The ones asserted below must be among them:
    // cWCTOperationDepositOutputMoney for the grid heading, cAccounts for the tab and cBTNRequest
    // for the button.
    WriteLanguage(QStringLiteral("de"), {{"cTabRegistration", "Registrierungen"},
                                         {"cAccounts", "Konten"},
                                         {"cTabReports", "Berichte"},
                                         {"cQSSymbols", "Symbole"},
                                         {"cTabRiskManagement", "Risikomanagement"},
                                         {"cTabAdministrator", "Verwaltung"},
                                         {"cMGroup", "Gruppe"},
                                         {"cWCTOperationNumberOperation", "Nummer"},
                                         {"cWCTAccountListFormFIO", "Name"},
                                         {"cWCTOperationDepositInputMoney", "Einzahlung"},
                                         {"cWCTOperationDepositOutputMoney", "Auszahlung"},
                                         {"cNTCInOut", "Saldo Ein/Aus"},
                                         {"cWCTDeals", "Geschäfte"},
                                         {"cNTCMarginLevel", "Marginniveau"},
                                         {"cWCTTradePositionsFormProfitByPosition", "Gewinn"},
                                         {"cWCTAccountListFormEquity", "Eigenkapital"},
                                         {"cWCTClientsPositionsSymbol", "Symbol"},
                                         {"cWCTOperationOperationType", "Typ"},
                                         {"cWCTTradePositionsFormVolume", "Volumen"},
                                         {"cWCTOperationOpenDate", "Eröffnet am"},
                                         {"cWCTOperationOpenPrice", "Eröffnungskurs"},
                                         {"cWCTTradePositionsFormCurrentPrice", "Aktueller Kurs"},
                                         {"cBTNRequest", "Anfordern"},
                                         {"cMOFNewOrder", "Neue Order"},
                                         {"cLBlPositions", "Positionen"},
                                         {"cEnterTheKeyword", "Suchbegriff eingeben"},
                                         {"cSPAccounts", "Konten gesamt"},
                                         {"cMFRefreshPagination", "Aktualisieren"}});
    GiveRights(99, {201, 202, 204, 206, 212, 214, 219});
    Main->show();
    Main->SetActiveTab(2);
    Main->ViewTab(2, false);
    Main->AutoSizeActiveGrid();
    // Each grid is sized with the identifier of its own head: sTrade for the accounts, sPositions
    // for the positions pane.
    for (TStringGrid* G : {Main->AccountPages->TradeGrid, Main->PositionsPane->Grid()})
        AutoSizeGridColumns(G, G == Main->AccountPages->TradeGrid ? sTrade : sPositions);
    // Pending layout and paint events are handled first, so that the picture shows the settled
    // window.
    Pump();
    SavePicture(Main.get(), QStringLiteral("main_accounts_en"));
    // The English heading is checked before the switch, so the German one found in the same cell
    // afterwards proves a change.
    EXPECT_EQ(Main->AccountPages->TradeGrid->Cells(6, 0), "Withdraw");

    SwitchLanguage(QStringLiteral("de"));
    // Sized again because the headings have changed length: "Withdraw" has eight letters,
    // "Auszahlung" ten.
    for (TStringGrid* G : {Main->AccountPages->TradeGrid, Main->PositionsPane->Grid()})
        AutoSizeGridColumns(G, G == Main->AccountPages->TradeGrid ? sTrade : sPositions);
    Pump();
    SavePicture(Main.get(), QStringLiteral("main_accounts_de"));
    EXPECT_EQ(Main->AccountPages->TradeGrid->Cells(6, 0), "Auszahlung");
    EXPECT_EQ(Main->BookmarksTabSet->tabText(2), "Konten");
    EXPECT_EQ(Main->findChild<QAbstractButton*>(QStringLiteral("TradeDowloadBtn"))->text(), "Anfordern");

    // The administrator's managers page, in German.
    Main->SetActiveTab(6);
    Main->ViewTab(6, false);
    // Calls the click handler directly with the button found by name, so no mouse event and no
    // button position are needed.
    Main->SubPageBars->SubPageButtonClick(
        Main->SubPageBars->SubPageButton(QStringLiteral("ManagersButtonPnl")));
    Pump();
    SavePicture(Main.get(), QStringLiteral("main_managers_de"));
}
