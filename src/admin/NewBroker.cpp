/*
 * Builds the manager editor, keeps its two tick trees and turns them into a create or a change
 * request. InitLang fills both trees from the model; a click goes through eventFilter to
 * ToggleNode, and ApplyAdministratorRule then adjusts the groups. The ticks live in the tree items
 * themselves, so SaveButtonClick reads them from there, checks the input and writes the result to
 * one parameter record shared by all these windows. The wait helper wraps the answer handler
 * before a request is sent. Whoever rebuilds the group nodes must apply the administrator rule
 * again afterwards.
 */
#include "admin/NewBroker.h"
#include "admin/EditorFrame.h"
#include "admin/EditorWait.h"

#include "admin/EditorKeyFilter.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/PasswordPolicy.h"
#include "ClientLayer/all_codes_Unit.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

QPointer<TNewBrokerForm> NewBrokerForm;

namespace {

using Unit_QueryTypes::TBrokerParams;

// One instance for every save of every manager window; the answer handler reads its BrokerID.
std::optional<TBrokerParams>& SharedParams() {
    // Built empty on first use and filled by the first save that passes its checks. Nothing here
    // resets it, so it outlives the window that filled it, and an answer can still be matched
    // after that window is gone.
    static std::optional<TBrokerParams> Params;
    return Params;
}

constexpr int cSuperManagerID = 99;
// Qt::UserRole itself holds the node's index in the rights tree, so the picture and the group ID
// take the next two roles.
constexpr int cPictureRole = Qt::UserRole + 1;
constexpr int cGroupIDRole = Qt::UserRole + 2;

// Ties one rights node to the manager's flag it is read from and the request field it is written
// to. Member pointers let InitLang and SaveButtonClick handle all rights in one loop each.
struct TRightNode {
    // An address, not a copy: InitLang reads the caption in the current language each time, and
    // the table does not depend on the captions being set up before it.
    const QString* Caption;
    bool Structure::TBroker::*Flag;
    bool TBrokerParams::*Param;
};

// The row number is the node number, so the order is fixed by the header's constants: row 14 must
// stay IP control and row 17 administration. A new right needs its row here and a higher
// cRightCount; a count without a row would leave a null caption that InitLang dereferences.
const TRightNode cRights[TNewBrokerForm::cRightCount] = {
    {&cRULbase, &Structure::TBroker::AllowObserverGroup, &TBrokerParams::bObserve},
    {&cRULcreateaccount, &Structure::TBroker::AllowCreateTraderAcccount, &TBrokerParams::bCreateAccount},
    {&cRULeditaccount, &Structure::TBroker::AllowChangeAccount, &TBrokerParams::bChangeAccount},
    {&cRULDeleteAccount, &Structure::TBroker::AllowDeleteAccount, &TBrokerParams::bDeleteAccount},
    {&cMFTrade, &Structure::TBroker::AllowTrade, &TBrokerParams::bTrade},
    {&cRULinoutmany, &Structure::TBroker::AllowInOutMoney, &TBrokerParams::bInOutMoney},
    {&cRUChangeDepositOperation, &Structure::TBroker::AllowChangeDepositOperation,
     &TBrokerParams::bChangeDepositOperation},
    {&cRUDeleteDepositOperation, &Structure::TBroker::AllowDeleteDepositOperation,
     &TBrokerParams::bDeleteDepositOperation},
    {&cRULCoverage, &Structure::TBroker::AllowUseHedge, &TBrokerParams::bHedge},
    {&cRULChangeSymbols, &Structure::TBroker::AllowChangeSymbols, &TBrokerParams::bChangeSymbols},
    {&cRULAddOperation, &Structure::TBroker::AllowAddOperation, &TBrokerParams::bAddOperation},
    {&cRULChangeOperation, &Structure::TBroker::AllowChangeOperation, &TBrokerParams::bChangeOperation},
    {&cRULDeleteOperation, &Structure::TBroker::AllowDeleteOperation, &TBrokerParams::bDeleteOperation},
    {&cRULAddQuotes, &Structure::TBroker::AllowAddQuote, &TBrokerParams::bAddQuote},
    {&cRULIPControl, &Structure::TBroker::IPControl, &TBrokerParams::bIPControl},
    {&cOFExportToHTMLXLSX, &Structure::TBroker::AllowExportToHTML, &TBrokerParams::bExportToHTML},
    {&cRULShowContacts, &Structure::TBroker::AllowShowContacts, &TBrokerParams::bShowContacts},
    {&cRULAdministration, &Structure::TBroker::AllowAdministration, &TBrokerParams::bAdministration},
};

// Only text for the tooltip and the refusal notice. CheckPasswordPolicy decides what is accepted,
// so changing this list changes no rule.
const QString cPasswordSpecials = QStringLiteral(" ! @ # $ % = { } ; : ( ) - / [ _ ] \\");

// The node pictures: an empty box (1) and a ticked one (2).
QIcon PictureIcon(int Picture) {
    // Drawn once, on the first call. A static inside the function rather than a global, because a
    // QPixmap needs the running GUI application.
    static const QIcon Icons[2] = {[] {
                                       QPixmap P(14, 14);
                                       P.fill(Qt::transparent);
                                       QPainter G(&P);
                                       G.setPen(QColor(0x80, 0x86, 0x90));
                                       G.drawRect(1, 1, 11, 11);
                                       return QIcon(P);
                                   }(),
                                   [] {
                                       QPixmap P(14, 14);
                                       P.fill(Qt::transparent);
                                       QPainter G(&P);
                                       G.setRenderHint(QPainter::Antialiasing);
                                       G.setPen(QColor(0x2a, 0x6e, 0xbb));
                                       G.setBrush(QColor(0x2a, 0x6e, 0xbb));
                                       G.drawRoundedRect(QRectF(1, 1, 11, 11), 2, 2);
                                       G.setPen(QPen(Qt::white, 2));
                                       G.drawPolyline(QPolygonF{QPointF(3.5, 7), QPointF(6, 9.5), QPointF(10.5, 4)});
                                       return QIcon(P);
                                   }()};
    // Any value but 2 gives the empty box, so a node without a picture value looks not granted.
    return Icons[Picture == 2 ? 1 : 0];
}

// Selection and focus are off because a node here is only a tick box: presses are taken by the
// form's event filter, not by the tree.
QTreeWidget* PictureTree(const QString& Name, QWidget* Parent) {
    auto* Tree = new QTreeWidget(Parent);
    Tree->setObjectName(Name);
    Tree->setHeaderHidden(true);
    Tree->setRootIsDecorated(false);
    Tree->setColumnCount(1);
    Tree->setSelectionMode(QAbstractItemView::NoSelection);
    Tree->setFocusPolicy(Qt::NoFocus);
    Tree->setIconSize(QSize(14, 14));
    return Tree;
}

} // namespace

// The pointer stays valid once given, since the record is created once and then reused, but a
// later save from any window overwrites what it points to.
const Unit_QueryTypes::TBrokerParams* NewBrokerParams() {
    return SharedParams() ? &*SharedParams() : nullptr;
}

TNewBrokerForm::TNewBrokerForm(QWidget* AOwner, IMainForm& Main, int BrokerID)
    : TServerMessageDependingWindow(AOwner), FMain(Main), FBrokerID(BrokerID),
      FWait(new TEditorWait(this, Main, WindowClassOf<TNewBrokerForm>())) {
    FWait->SetAsked(cRWAskedManager);
    setObjectName(QStringLiteral("NewBrokerForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    TEditorFrame Frame = TEditorFrame::Plain(this, FWait, QMargins(14, 12, 14, 12));
    QVBoxLayout* Column = Frame.Column;
    auto* Top = new QGridLayout;
    NameLabel = new QLabel(this);
    NameEdt = new QLineEdit(this);
    NameEdt->setObjectName(QStringLiteral("NameEdt"));
    InstallCharFilter(NameEdt, FilterQuoteKey);
    PasswordLabel = new QLabel(this);
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setMaxLength(20);
    ChangePasswordButton = new QPushButton(this);
    ChangePasswordButton->setObjectName(QStringLiteral("ChangePasswordButton"));
    Top->addWidget(NameLabel, 0, 0);
    Top->addWidget(NameEdt, 0, 1);
    Top->addWidget(PasswordLabel, 1, 0);
    Top->addWidget(PasswordEdit, 1, 1);
    // Shares its cell with the password field. Only one of the two is ever shown: a new login
    // hides the button, an existing one hides the field.
    Top->addWidget(ChangePasswordButton, 1, 1, Qt::AlignLeft);
    Top->setColumnStretch(1, 1);
    Column->addLayout(Top);
    auto* Trees = new QGridLayout;
    RightsLbl = new QLabel(this);
    BrokerRightsTrv = PictureTree(QStringLiteral("BrokerRightsTrv"), this);
    GroupsLbl = new QLabel(this);
    BrokerGroupsTrv = PictureTree(QStringLiteral("BrokerGroupsTrv"), this);
    BrokerRightsTrv->setMinimumSize(230, 380);
    BrokerGroupsTrv->setMinimumSize(200, 380);
    Trees->addWidget(RightsLbl, 0, 0);
    Trees->addWidget(GroupsLbl, 0, 1);
    Trees->addWidget(BrokerRightsTrv, 1, 0);
    Trees->addWidget(BrokerGroupsTrv, 1, 1);
    Column->addLayout(Trees, 1);
    Frame.AddButtons({{&SaveButton, "SaveButton"}, {&CloseButton, "CloseButton"}});
    // The nodes are made bare, with just their index; InitLang adds caption, picture and flags.
    // They are never rebuilt, unlike the group nodes.
    for (int Node = 0; Node < cRightCount; ++Node) {
        auto* Item = new QTreeWidgetItem(BrokerRightsTrv);
        Item->setData(0, Qt::UserRole, Node);
    }
    // The filter sits on the viewports because a scroll area receives its mouse events there, not
    // on the tree widget itself.
    BrokerRightsTrv->viewport()->installEventFilter(this);
    BrokerGroupsTrv->viewport()->installEventFilter(this);

    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
    connect(ChangePasswordButton, &QPushButton::clicked, this, [this] { ChangePasswordButtonClick(); });
    connect(NameEdt, &QLineEdit::textChanged, this, [this] { SaveButton->setEnabled(true); });
    connect(PasswordEdit, &QLineEdit::textChanged, this, [this] { SaveButton->setEnabled(true); });

    if (IsNewLogin()) {
        ChangePasswordButton->hide();
        SaveButton->setEnabled(true);
    } else {
        if (const Structure::TBroker* B = Broker())
            NameEdt->setText(B->name);
        PasswordEdit->clear();
        PasswordEdit->hide();
        // Must come after the name is set: setText fires textChanged, whose handler above enables
        // Save. The other way round, an untouched manager would open with Save enabled.
        SaveButton->setEnabled(false);
    }
    InitLang();
    // Needs the group nodes that InitLang has just built. For a manager who is already an
    // administrator it ticks them all and greys the tree.
    ApplyAdministratorRule(BrokerRightsTrv->topLevelItem(cAdministratorNode));
    resize(520, 520);
}

Structure::TBroker* TNewBrokerForm::Broker() const {
    // Null for a new login and while there is no data or no manager list. Callers check the
    // result, since the edited manager can also vanish from the list while the window is open.
    return !IsNewLogin() && FMain.Data && FMain.Data->Brokers() ? FMain.Data->Brokers()->GetByID(FBrokerID) : nullptr;
}

bool TNewBrokerForm::IsCheckBrokerRights() const {
    // False while the link is down, even for one's own login; SaveButtonClick then stops at the
    // missing connection instead.
    return FMain.IsOnlineServerStatus() && !IsNewLogin() && FBrokerID == FMain.UserID;
}

int TNewBrokerForm::Picture(const QTreeWidgetItem* Node) {
    // 0 means no node or no picture yet. Callers compare with 2, so 0 counts as not granted.
    return Node ? Node->data(0, cPictureRole).toInt() : 0;
}

void TNewBrokerForm::SetPicture(QTreeWidgetItem* Node, int Value) {
    // The role is the value that Picture reads back and the icon only shows it, so both must
    // change together.
    Node->setData(0, cPictureRole, Value);
    Node->setIcon(0, PictureIcon(Value));
}

// Serves the first fill as well as every later refresh of captions and rights. It does not apply
// the administrator rule; the constructor and CheckBrokerRight do so right after it, which also
// ticks groups that were just added.
void TNewBrokerForm::InitLang() {
    BrokerRightsTrv->setEnabled(!IsCheckBrokerRights());
    const Structure::TBroker* Own =
        FMain.Data && FMain.Data->Brokers() ? FMain.Data->Brokers()->GetByID(FMain.UserID) : nullptr;
    const bool Limited = FMain.UserID != cSuperManagerID && Own;
    const Structure::TBroker* Edited = Broker();
    // Once shown, the ticks are the manager's: a new language or new rights of his own (they come
    // again after every login) change the captions and what he may tick, not what he ticked.
    const bool Ticked = FTicksShown;
    FTicksShown = true;
    // Saved before the tree is cleared below, and by group ID rather than by position, because the
    // new list may be longer or in another order. On the first fill it stays empty and the model
    // decides.
    QHash<int, int> GroupTicks;
    for (int I = 0; Ticked && I < BrokerGroupsTrv->topLevelItemCount(); ++I)
        GroupTicks.insert(BrokerGroupsTrv->topLevelItem(I)->data(0, cGroupIDRole).toInt(),
                          Picture(BrokerGroupsTrv->topLevelItem(I)));
    for (int Node = 0; Node < cRightCount; ++Node) {
        QTreeWidgetItem* Item = BrokerRightsTrv->topLevelItem(Node);
        Item->setText(0, *cRights[Node].Caption);
        if (!Ticked)
            SetPicture(Item, Edited && Edited->*cRights[Node].Flag ? 2 : 1);
        // Nobody grants a right he lacks himself; IP control is not a right of that kind.
        const bool Enabled = !Limited || Node == cIPControlNode || Own->*cRights[Node].Flag;
        // Greying a node leaves its tick alone. If the logged-in manager may not trade but the
        // edited one may, node 4 stays ticked and greyed, and a save sends that right unchanged.
        Item->setFlags(Enabled ? Qt::ItemIsEnabled : Qt::NoItemFlags);
    }
    const QString Caption = IsNewLogin() ? cNewBroker
                                         : cEditBroker + QStringLiteral(" - ") +
                                               QString::number(Edited ? Edited->BrokerId : FBrokerID);
    setWindowTitle(Caption);
    NameLabel->setText(cAFFName + QLatin1Char(':'));
    PasswordLabel->setText(cLPFPAss + QLatin1Char(':'));
    ChangePasswordButton->setText(cATBChange);
    RightsLbl->setText(cRULRights);
    GroupsLbl->setText(cGFCaption);
    SaveButton->setText(cMFSave);
    CloseButton->setText(cWCTTradePositionsFormClose);
    PasswordEdit->setToolTip(cCPFPassFirstPart + QChar(13) + cCPFPassSecondPart + QChar(13) + cCPFPassThirdPart +
                             QLatin1Char(':') + cPasswordSpecials);
    // Deletes the group nodes, so no pointer to one may be kept across a call to InitLang.
    BrokerGroupsTrv->clear();
    if (FMain.Data && FMain.Data->Groups())
        for (int GroupID : GetSortedGroupIDs(*FMain.Data->Groups())) {
            const Structure::TGroup* Group = FMain.Data->Groups()->GetByID(GroupID);
            auto* Item = new QTreeWidgetItem(BrokerGroupsTrv);
            Item->setText(0, Group ? Group->Name : QString::number(GroupID));
            Item->setData(0, cGroupIDRole, GroupID);
            // A remembered tick wins over the model. If group 7 was ticked by hand and a reload
            // brings group 5, 7 keeps picture 2, while 5 is not in the hash and takes what the
            // manager's record says.
            SetPicture(Item, GroupTicks.value(GroupID, Edited && Edited->IsUseGroup(GroupID) ? 2 : 1));
        }
}

void TNewBrokerForm::CheckBrokerRight() {
    // A new login's Save stays as it is: what was typed can still be sent (and not while it waits).
    if (!IsNewLogin())
        SaveButton->setEnabled(FBrokerID != FMain.UserID && !FWait->Waiting());
    InitLang();
    ApplyAdministratorRule(BrokerRightsTrv->topLevelItem(cAdministratorNode));
}

// Takes any node and acts only on the administrator node of the rights tree, so ToggleNode can
// pass every rights node without checking which one it is.
void TNewBrokerForm::ApplyAdministratorRule(QTreeWidgetItem* Node) {
    if (!Node || Node->data(0, Qt::UserRole).toInt() != cAdministratorNode ||
        Node->treeWidget() != BrokerRightsTrv)
        return;
    // An administrator sees every group.
    if (Picture(Node) == 2) {
        for (int I = 0; I < BrokerGroupsTrv->topLevelItemCount(); ++I)
            SetPicture(BrokerGroupsTrv->topLevelItem(I), 2);
        BrokerGroupsTrv->setEnabled(false);
    } else {
        // Unticking only unlocks the groups; the earlier choice does not come back. With groups 1
        // and 3 of four ticked, ticking and unticking the administrator right leaves all four
        // ticked.
        BrokerGroupsTrv->setEnabled(true);
    }
}

void TNewBrokerForm::ToggleNode(QTreeWidgetItem* Node) {
    // A greyed right keeps its picture here, which is what stops a manager from granting a right
    // he lacks.
    if (Node->flags() & Qt::ItemIsEnabled)
        SetPicture(Node, Picture(Node) == 2 ? 1 : 2);
    SaveButton->setEnabled(true);
    if (Node->treeWidget() == BrokerRightsTrv)
        ApplyAdministratorRule(Node);
}

// Swallows every mouse press on either tree, hit or miss, so the tree's own press handling never
// runs. Other events and other objects go on to the base class.
bool TNewBrokerForm::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::MouseButtonPress &&
        (Watched == BrokerRightsTrv->viewport() || Watched == BrokerGroupsTrv->viewport())) {
        QTreeWidget* Tree = Watched == BrokerRightsTrv->viewport() ? BrokerRightsTrv : BrokerGroupsTrv;
        // A greyed tree (the window waits for its answer, or the rule fixes it) changes nothing.
        if (!Tree->isEnabled())
            return true;
        const QPoint At = static_cast<QMouseEvent*>(Event)->position().toPoint();
        if (QTreeWidgetItem* Node = Tree->itemAt(At)) {
            // Only the picture toggles, not the text.
            const QRect Row = Tree->visualItemRect(Node);
            // The picture's width of 14 plus a margin of 8: in a row that starts at 0, a press at
            // x = 21 toggles and one at x = 22 does not.
            if (At.x() < Row.left() + Tree->iconSize().width() + 8)
                ToggleNode(Node);
        }
        return true;
    }
    return TServerMessageDependingWindow::eventFilter(Watched, Event);
}

// Lets the notices reuse the translated field caption: "Name:" on the label becomes "Name" in the
// message. The label is not changed.
QString TNewBrokerForm::LabelWithoutColon(const QLabel* Label) const {
    QString Text = Label->text();
    if (Text.endsWith(QLatin1Char(':')))
        Text.chop(1);
    return Text;
}

void TNewBrokerForm::Notice(const QString& Text, int Ms) {
    FMain.ShowNotice(Text, Ms, false);
}

// Each check returns before the shared record is touched, so a refused save leaves the parameters
// of the last sent one as they were.
void TNewBrokerForm::SaveButtonClick() {
    if (FWait->Waiting())
        return;
    const QString Name = NameEdt->text();
    if (Name.isEmpty()) {
        Notice(LabelWithoutColon(NameLabel) + QLatin1Char(' ') + cWCTAccountListFormError, 1000);
        NameEdt->setFocus();
        return;
    }
    // isVisibleTo tells whether the field itself was hidden, whatever the state of the window. For
    // an existing manager it is hidden, so the empty field is not held against the policy.
    if (PasswordEdit->isVisibleTo(this) && !CheckPasswordPolicy(PasswordEdit->text(), true)) {
        Notice(cCPFPassFirstPart + QLatin1Char(' ') + cCPFPassSecondPart + QChar(13) + cCPFPassThirdPart +
                   QLatin1Char(':') + cPasswordSpecials,
               5000);
        PasswordEdit->setFocus();
        return;
    }
    if (IsFirstCharBlankOrQuote(Name)) {
        Notice(cMFInvalidValue + QLatin1Char(' ') + LabelWithoutColon(NameLabel), 1000);
        NameEdt->setFocus();
        return;
    }
    // Blanks at the end are cut rather than refused: "Ann " goes out as "Ann". A name that is all
    // blanks or ends in a quote is refused.
    const QString Trimmed = Name.trimmed();
    if (Trimmed.isEmpty() || Trimmed.back() == QLatin1Char(' ') || Trimmed.back() == QLatin1Char('\'')) {
        Notice(cWCTFieldName, 1000);
        NameEdt->setFocus();
        return;
    }
    const Structure::TBroker* Edited = Broker();
    // Beyond this point a change has a record, which the e-mail right and the request below read.
    if (!IsNewLogin() && !Edited)
        return;
    TServerRequests* Server = FMain.Server();
    if (!Server || !FMain.IsOnlineServerStatus()) {
        Notice(cSMSNoConnections, 2000);
        return;
    }
    // The disabled Save button is not enough: typing in the name field or unlocking the form
    // enables it again, so the rule is enforced here.
    if (!IsNewLogin() && FBrokerID == FMain.UserID) {
        // Nobody changes his own login here.
        Notice(cMFOperationForbidden, 2000);
        return;
    }
    // Created once and then reused, so a field that the lines below do not assign keeps its value
    // from the save before.
    if (!SharedParams())
        SharedParams().emplace();
    TBrokerParams& P = *SharedParams();
    P.Name = Trimmed;
    // A change leaves the password alone: the change-password window sets it.
    P.Password = IsNewLogin() ? PasswordEdit->text().trimmed() : QString();
    // Greyed nodes are read like the others. For example, picture 2 on node 4 sets bTrade to true,
    // and picture 1 or 0 sets it to false.
    for (int Node = 0; Node < cRightCount; ++Node)
        P.*cRights[Node].Param = Picture(BrokerRightsTrv->topLevelItem(Node)) == 2;
    // The e-mail right has no node: a new login gets it, a change keeps what the manager has.
    P.bEMail = IsNewLogin() || (Edited && Edited->AllowSendMail);
    // Rebuilt at each save. A new login sends this list with its request; the change request
    // carries no groups, so for a change the list waits for the step after the answer.
    FBrokerGroupsList.clear();
    for (int I = 0; I < BrokerGroupsTrv->topLevelItemCount(); ++I)
        if (Picture(BrokerGroupsTrv->topLevelItem(I)) == 2)
            FBrokerGroupsList.push_back(BrokerGroupsTrv->topLevelItem(I)->data(0, cGroupIDRole).toInt());
    // Set before the request goes out, so it is in place when the answer comes. 0 stands for a new
    // login, whose groups travel with the request.
    FMain.BrokerForChangingGroups = IsNewLogin() ? 0 : FBrokerID;
    // A change that the server accepted goes on with the manager's groups: the window waits on.
    const TRequestAnswerHandler Answer = FWait->Begin(IsNewLogin() ? 1084 : 1086, FMain.AnswerHandler());
    if (IsNewLogin()) {
        P.BrokerID = 0;
        Server->Broker_CreateBroker(P, QList<int>(FBrokerGroupsList.begin(), FBrokerGroupsList.end()), Answer,
                                    mptHigh, 1);
    } else {
        P.BrokerID = Edited->BrokerId;
        Server->Broker_ChangeBrokerData(Edited->BrokerId, P, Answer, mptHigh, 1);
    }
}

void TNewBrokerForm::ChangePasswordButtonClick() {
    const Structure::TBroker* Edited = Broker();
    // Does nothing for a new login, for a manager no longer in the list, or when no callback was
    // set.
    if (Edited && OnChangePassword)
        OnChangePassword(Edited->BrokerId, Edited->Password);
}

// The close button is locked too, so it cannot dismiss the window while the form is locked.
void TNewBrokerForm::LockForm() {
    for (QWidget* W : std::initializer_list<QWidget*>{NameEdt, PasswordEdit, ChangePasswordButton, BrokerRightsTrv,
                                                       BrokerGroupsTrv, SaveButton, CloseButton})
        W->setEnabled(false);
}

void TNewBrokerForm::UnLockForm() {
    // Enables everything first and then takes back what the rules forbid. In the reverse order
    // this loop would reopen one's own rights and an administrator's group tree.
    for (QWidget* W : std::initializer_list<QWidget*>{NameEdt, PasswordEdit, ChangePasswordButton, BrokerRightsTrv,
                                                       BrokerGroupsTrv, SaveButton, CloseButton})
        W->setEnabled(true);
    // Still nobody edits his own rights, and an administrator still sees every group.
    BrokerRightsTrv->setEnabled(!IsCheckBrokerRights());
    ApplyAdministratorRule(BrokerRightsTrv->topLevelItem(cAdministratorNode));
}

void ShowNewBrokerForm(QWidget* Owner, IMainForm& Main, int BrokerID,
                       std::function<void(int BrokerID, const QString& Password)> OnChangePassword) {
    NewBrokerForm = new TNewBrokerForm(Owner, Main, BrokerID);
    // Must be set before exec, which returns only when the window has closed. By then the window
    // may have deleted itself, so nothing may use it after that call.
    NewBrokerForm->OnChangePassword = std::move(OnChangePassword);
    NewBrokerForm->exec();
}
