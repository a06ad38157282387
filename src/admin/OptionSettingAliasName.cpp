/*
 * Builds the modal dialog that edits the four option type names and sends them to the server in
 * one request. The fields start from the shared OptionTypeNames array, a text change re-runs the
 * check behind the change button, and a press hands the trimmed names to
 * Manager_ChangeOptionAliasName together with the handler that FWait supplies. LockForm and
 * UnLockForm switch the controls off and on around the wait, and the module pointer stops a second
 * copy from opening.
 */
#include "admin/OptionSettingAliasName.h"
#include "admin/CaptionStrip.h"
#include "admin/EditorWait.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/all_codes_Unit.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<TOptionSettingAliasNameFrm> OptionSettingAliasNameFrm;

TOptionSettingAliasNameFrm::TOptionSettingAliasNameFrm(QWidget* AOwner, IMainForm& Main)
    : TServerMessageDependingWindow(AOwner), FMain(Main),
      FWait(new TEditorWait(this, Main, WindowClassOf<TOptionSettingAliasNameFrm>())) {
    FWait->SetAsked(cRWAskedOptionNames);
    FWait->SetCloseControls([this] { return QList<QWidget*>{CloseButton}; });
    // The answer handler closes the window on success; one left open is given back.
    FWait->OnSuccess = [this] { FWait->Release(QString()); };
    setObjectName(QStringLiteral("OptionSettingAliasNameFrm"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* Column = new QVBoxLayout(this);
    Column->setContentsMargins(16, 14, 16, 12);
    auto* Form = new QFormLayout;
    const char* const Names[] = {"ExpressEdt", "ClassicEdt", "OneTouchEdt", "RangeEdt"};
    const char* const Labels[] = {"Express:", "Classic:", "OneTouch:", "Range:"};
    // Pointers to the member pointers, so one loop can create and store the widgets. The three
    // arrays share the order of Edits(), which InitForm and ChangeNameBtnClick index by number.
    QLineEdit** Fields[] = {&ExpressEdt, &ClassicEdt, &OneTouchEdt, &RangeEdt};
    for (int I = 0; I < 4; ++I) {
        *Fields[I] = new QLineEdit(this);
        (*Fields[I])->setObjectName(QLatin1String(Names[I]));
        (*Fields[I])->setMaxLength(255);
        (*Fields[I])->setMinimumWidth(200);
        Form->addRow(QLatin1String(Labels[I]), *Fields[I]);
        connect(*Fields[I], &QLineEdit::textChanged, this, [this] { EditChange(); });
    }
    Column->addLayout(Form);
    auto* Buttons = new QHBoxLayout;
    AddDialogButtons(this, Buttons, {{&ChangeNameBtn, "ChangeNameBtn"}, {&CloseButton, "CloseButton"}});
    Column->addLayout(Buttons);
    connect(ChangeNameBtn, &QPushButton::clicked, this, [this] { ChangeNameBtnClick(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
    // Must follow the creation of the buttons: setting a text fires textChanged, and EditChange
    // then uses ChangeNameBtn.
    InitForm();
    InitLang();
    // Comes last, because filling the fields has just enabled the button through EditChange. The
    // user has to edit something first.
    ChangeNameBtn->setEnabled(false);
}

void TOptionSettingAliasNameFrm::InitForm() {
    for (int I = 0; I < 4; ++I)
        Edits()[I]->setText(OptionTypeNames[std::size_t(I)]);
}

void TOptionSettingAliasNameFrm::InitLang() {
    setWindowTitle(cOSGOptionsType);
    ChangeNameBtn->setText(cATBChange);
    CloseButton->setText(cCDClose);
}

void TOptionSettingAliasNameFrm::EditChange() {
    bool All = true;
    for (QLineEdit* E : Edits())
        All = All && !E->text().trimmed().isEmpty();
    ChangeNameBtn->setEnabled(All);
}

void TOptionSettingAliasNameFrm::ChangeNameBtnClick() {
    if (FWait->Waiting())
        return;
    // Checked before FWait->Begin, so no wait starts for a request that cannot be sent.
    TServerRequests* Server = FMain.Server();
    if (!Server || !FMain.IsOnlineServerStatus()) {
        FMain.ShowNotice(cMCPNoConnectToServer, 3000, false);
        return;
    }
    TOptionTypeArray Names;
    for (int I = 0; I < 4; ++I)
        Names[std::size_t(I)] = Edits()[I]->text().trimmed();
    // The answer closes the window, or gives it back with the names kept.
    Server->Manager_ChangeOptionAliasName(Names, FWait->Begin(2068, FMain.AnswerHandler()), mptHigh, 1);
}

void TOptionSettingAliasNameFrm::LockForm() {
    for (QWidget* W : {static_cast<QWidget*>(ChangeNameBtn), static_cast<QWidget*>(CloseButton)})
        W->setEnabled(false);
    for (QLineEdit* E : Edits())
        E->setEnabled(false);
}

// The change button is left to EditChange, so it comes back only if all four names hold more than
// blanks.
void TOptionSettingAliasNameFrm::UnLockForm() {
    CloseButton->setEnabled(true);
    for (QLineEdit* E : Edits())
        E->setEnabled(true);
    EditChange();
}

// A second call while the window is open does nothing. The QPointer turns null when the closed
// window is destroyed, which lets the next call through.
void ShowOptionSettingAliasNameFrm(QWidget* Owner, IMainForm& Main) {
    if (OptionSettingAliasNameFrm)
        return;
    OptionSettingAliasNameFrm = new TOptionSettingAliasNameFrm(Owner, Main);
    OptionSettingAliasNameFrm->exec();
}
