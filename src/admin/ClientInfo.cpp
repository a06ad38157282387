/*
 * Shows the logged-in manager's name and ID, the rights held and the visible account groups in a
 * fixed-size modal window. The constructor creates the permanent widgets and hands over to
 * FormCreate, which sets the texts through InitLang, adds one label per right and group, and then
 * places everything from top to bottom by hand. The two label lists double as row counters: their
 * sizes give the position of the next row and the height of its container. With no positive UserID
 * both lists stay empty and only the headings and the Close button carry text.
 */
#include "admin/ClientInfo.h"

#include "ClientLayer/Captions.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "model/Structure.h"
#include "platform/widgets/WindowPlacement.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {

constexpr int cLeft = 16, cIndent = 15, cGap = 5;
constexpr int cWidth = 340, cRightsTop = 40, cGroupsHeight = 150;

} // namespace

// The order here is the order on screen and does not follow the numbers. FormCreate narrows each
// number to eight bits for the rights check, so an entry must not exceed 255.
QList<std::pair<int, QString>> TClientInfoForm::RightsTable() {
    return {{204, cMFTrade},
            {201, cRULcreateaccount},
            {202, cRULeditaccount},
            {214, cRULDeleteAccount},
            {203, cRULinoutmany},
            {215, cRUChangeDepositOperation},
            {216, cRUDeleteDepositOperation},
            {206, cRULCoverage},
            {213, cRULChangeSymbols},
            {217, cRULAddOperation},
            {211, cRULChangeOperation},
            {218, cRULDeleteOperation},
            {221, cRULAddQuotes},
            {219, cOFExportToHTMLXLSX},
            {212, cRULAdministration}};
}

TClientInfoForm::TClientInfoForm(QWidget* AOwner, IMainForm& Main)
    : QDialog(AOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), FMain(Main) {
    PlaceOnShow(this);
    setObjectName(QStringLiteral("ClientInfoForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    NameLbl = new QLabel(this);
    NameLbl->setObjectName(QStringLiteral("NameLbl"));
    BrokerNameLbl = new QLabel(this);
    BrokerNameLbl->setObjectName(QStringLiteral("BrokerNameLbl"));
    BrokerNameLbl->setStyleSheet(QStringLiteral("font-weight:bold;"));
    InfoPnl = new QWidget(this);
    InfoPnl->setObjectName(QStringLiteral("InfoPnl"));
    RightsLbl = new QLabel(InfoPnl);
    RightsLbl->setObjectName(QStringLiteral("RightsLbl"));
    GroupsLbl = new QLabel(this);
    GroupsLbl->setObjectName(QStringLiteral("GroupsLbl"));
    GroupsScrollBox = new QScrollArea(this);
    GroupsScrollBox->setObjectName(QStringLiteral("GroupsScrollBox"));
    GroupsScrollBox->setFrameShape(QFrame::NoFrame);
    // Created without a parent because setWidget makes the scroll area its owner. The area does
    // not resize its content by default, so FormCreate has to give this widget its size.
    GroupsContent = new QWidget;
    GroupsScrollBox->setWidget(GroupsContent);
    CloseBtn = new QPushButton(this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    FormCreate();
}

void TClientInfoForm::InitLang() {
    setWindowTitle(cMAFAccountInformation);
    CloseBtn->setText(cWCTTradePositionsFormClose);
    // In Arabic the label stands to the right of the name, so its colon goes in front, on the side
    // facing the name.
    NameLbl->setText(CurrLang == QLatin1String("ar") ? QLatin1Char(':') + cWCTAccountListFormName
                                                     : cWCTAccountListFormName + QLatin1Char(':'));
    RightsLbl->setText(cRULRights + QLatin1Char(':'));
    GroupsLbl->setText(cGFCaption + QLatin1Char(':'));
    // Labels without a layout keep their old size when the text changes. FormCreate reads these
    // sizes to place the neighbours, so they must be right before it goes on.
    for (QLabel* L : {NameLbl, RightsLbl, GroupsLbl})
        L->adjustSize();
}

void TClientInfoForm::FormCreate() {
    InitLang();
    // Row height follows the font, so larger system fonts spread the rows instead of clipping
    // them.
    const int LineHeight = fontMetrics().height() + 2;
    NameLbl->move(cLeft, 12);
    int Bottom = cRightsTop;
    if (FMain.UserID > 0) {
        BrokerNameLbl->setText(QLatin1Char(' ') + FMain.BrokerName);
        BrokerNameLbl->adjustSize();
        if (CurrLang == QLatin1String("ar")) {
            BrokerNameLbl->move(cLeft, 12);
            // Arabic swaps the pair: the name is placed at the margin and the label directly after
            // it. This needs the name's final width, hence the adjustSize before.
            NameLbl->move(BrokerNameLbl->geometry().right() + 1, 12);
        } else {
            BrokerNameLbl->move(NameLbl->geometry().right() + 1, 12);
        }
        // The ID is appended to the title InitLang has just set. Calling InitLang again later
        // would drop it.
        setWindowTitle(windowTitle() + QStringLiteral(" - ") + QString::number(FMain.UserID));
        // Every right held is listed (a manager with only some rights still sees them).
        for (const auto& [Right, Caption] : RightsTable()) {
            if (!FMain.Access.IsInRights(std::uint8_t(Right)))
                continue;
            auto* L = new QLabel(Caption, InfoPnl);
            L->setObjectName(QStringLiteral("Right%1Lbl").arg(Right));
            // The list size before the append is the row number, and the extra first row leaves
            // space for the heading. With a line height of 16 the rows start at 21, 42 and 63.
            L->setGeometry(cIndent, LineHeight + cGap + int(FRightsLabelsList.size()) * (LineHeight + cGap),
                           cWidth - cLeft - cIndent, LineHeight);
            FRightsLabelsList << L;
        }
        if (FMain.Data && FMain.Data->Groups()) {
            const Structure::TGroups& Groups = *FMain.Data->Groups();
            for (int I = 0; I < Groups.Count(); ++I) {
                const Structure::TGroup* G = Groups.At(I);
                if (!G)
                    continue;
                auto* L = new QLabel(G->Name, GroupsContent);
                // Placed by the number of labels made so far and not by I, so a skipped null group
                // leaves no gap.
                L->setGeometry(cIndent, int(FGroupsLabelsList.size()) * (LineHeight + cGap),
                               cWidth - 2 * cLeft - cIndent - 20, LineHeight);
                FGroupsLabelsList << L;
            }
        }
    }
    RightsLbl->move(0, 0);
    InfoPnl->setGeometry(cLeft, cRightsTop,
                         cWidth - cLeft, LineHeight + cGap + int(FRightsLabelsList.size()) * (LineHeight + cGap));
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height.
    Bottom = InfoPnl->geometry().bottom() + 10;
    GroupsLbl->move(cLeft, Bottom);
    Bottom += GroupsLbl->height() + cGap;
    // Content taller than the box's 150 scrolls. At a line height of 16 each group takes 21, so
    // seven groups need 147 and fit, while eight need 168.
    GroupsContent->resize(cWidth - 2 * cLeft - 20, int(FGroupsLabelsList.size()) * (LineHeight + cGap));
    GroupsScrollBox->setGeometry(cLeft, Bottom, cWidth - 2 * cLeft, cGroupsHeight);
    Bottom += cGroupsHeight + 12;
    CloseBtn->setGeometry(cWidth - cLeft - 75, Bottom, 75, 26);
    setFixedSize(cWidth, Bottom + 26 + 12);
}

void ShowClientInfoForm(QWidget* Owner, IMainForm& Main) {
    auto* Form = new TClientInfoForm(Owner, Main);
    // exec() returns after the window is closed, and WA_DeleteOnClose has freed the form by then,
    // so Form must not be used after this call.
    Form->exec();
}
