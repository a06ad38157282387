/*
 * Runs the modal dialog that adds or edits one auto-trading entry. Both constructors store the
 * starting values first and then call CreateControls, which builds, wires and fills the controls.
 * AccountID, PathToFile and Coefficient hold the opening values while the user edits, and
 * CheckEntry compares the typed values with them to tell an edit from a new entry. OKBtnClick
 * overwrites the three only after CheckEntry returns an empty string, so after Cancel they still
 * hold what the form was opened with. ChooseFile and ShowRefusal are replaceable hooks for the
 * parts that open other windows.
 */
#include "trading/copytrading/forms/NewAccountWithAutoTradingForm.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/TranslateLang.h"
#include "connections/windows/SystemMessage.h"
#include "platform/Desktop.h"
#include "platform/widgets/WindowPlacement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QToolButton>

#include <climits>
#include <exception>

namespace {

constexpr int cRefusalMs = 2000;

// A valid account number: digits only, 1 to 2147483647.
bool ParseAccountID(const QString& Text, int& ID) {
    // 2147483647 has ten digits, so longer text cannot be a valid number. Ten digits can still be
    // too large: 9999999999 fits the 64-bit value read below and is then refused by the INT_MAX
    // test, before the cast to int could change it.
    if (Text.isEmpty() || Text.size() > 10) {
        return false;
    }
    bool Ok = false;
    const qlonglong Value = Text.toLongLong(&Ok);
    if (!Ok || Value < 1 || Value > INT_MAX) {
        return false;
    }
    // ID is written only on success; on a refusal the caller's variable keeps its value.
    ID = int(Value);
    return true;
}

} // namespace

// AccountID stays -1 and Coefficient 0 here. CheckEntry relies on both: no entry of the list is
// skipped as the one being edited, and no coefficient counts as changed.
TNewAccountWithAutoTradingForm::TNewAccountWithAutoTradingForm(QWidget* Owner,
                                                               const TAccountsAutoTradingSettings& AccountsPathsToFiles,
                                                               TMayHoldPositions MayHoldPositions)
    : QDialog(Owner), FFormCaption(cDFGAddDataFeed), FAccountsAutoTradingSettings(AccountsPathsToFiles),
      FMayHoldPositions(std::move(MayHoldPositions)) {
    CreateControls();
}

// The three values must be in the members before CreateControls runs, because it fills the fields
// from them.
TNewAccountWithAutoTradingForm::TNewAccountWithAutoTradingForm(QWidget* Owner, int IDOfAccount,
                                                               const QString& PathToFileWithPositions,
                                                               int VolumeCoefficient,
                                                               const TAccountsAutoTradingSettings& AccountsPathsToFiles,
                                                               TMayHoldPositions MayHoldPositions)
    : QDialog(Owner), AccountID(IDOfAccount), PathToFile(PathToFileWithPositions), Coefficient(VolumeCoefficient),
      FFormCaption(cDFGEditDataFeed), FAccountsAutoTradingSettings(AccountsPathsToFiles),
      FMayHoldPositions(std::move(MayHoldPositions)) {
    CreateControls();
}

// The order matters: the controls have to exist before they are connected and before InitLang sets
// their texts, and OK is disabled last so that filling the fields cannot leave it enabled.
void TNewAccountWithAutoTradingForm::CreateControls() {
    setObjectName(QStringLiteral("NewAccountWithAutoTradingForm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(350, 159);
    setModal(true);

    AccountIDLbl = new QLabel(this);
    AccountIDLbl->setObjectName(QStringLiteral("AccountIDLbl"));
    AccountIDLbl->setGeometry(12, 14, 150, 20);
    AccountIDEdt = new QLineEdit(this);
    AccountIDEdt->setObjectName(QStringLiteral("AccountIDEdt"));
    AccountIDEdt->setGeometry(12, 34, 150, 24);
    // Digits only, no more than an account number has.
    AccountIDEdt->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), AccountIDEdt));

    CoefficientLbl = new QLabel(this);
    CoefficientLbl->setObjectName(QStringLiteral("CoefficientLbl"));
    CoefficientLbl->setGeometry(188, 14, 150, 20);
    CoefficientSpEdt = new QSpinBox(this);
    CoefficientSpEdt->setObjectName(QStringLiteral("CoefficientSpEdt"));
    CoefficientSpEdt->setGeometry(188, 34, 150, 24);
    CoefficientSpEdt->setRange(1, 100);
    CoefficientSpEdt->setSingleStep(1);
    CoefficientSpEdt->setValue(1);

    PathToFileWithPositionsLbl = new QLabel(this);
    PathToFileWithPositionsLbl->setObjectName(QStringLiteral("PathToFileWithPositionsLbl"));
    PathToFileWithPositionsLbl->setGeometry(12, 64, 326, 20);
    PathToFileWithPositionsEdt = new QLineEdit(this);
    PathToFileWithPositionsEdt->setObjectName(QStringLiteral("PathToFileWithPositionsEdt"));
    PathToFileWithPositionsEdt->setGeometry(12, 84, 296, 24);
    PathToFileWithPositionsEdt->setReadOnly(true);
    OpenSpdBtn = new QToolButton(this);
    OpenSpdBtn->setObjectName(QStringLiteral("OpenSpdBtn"));
    OpenSpdBtn->setGeometry(312, 84, 26, 24);
    OpenSpdBtn->setText(QStringLiteral("..."));

    OKBtn = new QPushButton(this);
    OKBtn->setDefault(true);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(182, 122, 75, 26);
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(263, 122, 75, 26);

    // Both hooks get their defaults during construction, so a replacement has to be assigned after
    // the constructor has returned.
    ChooseFile = [this](const QString& StartFolder) {
        return Desktop::OpenFileName(this, QString(), StartFolder,
                                     QStringLiteral("Text file with positions (*.txt)"));
    };
    ShowRefusal = [this](const QString& Text) {
        new TSystemMessageForm(this, Text, false, QImage(), true, cRefusalMs, false, false);
    };

    // textEdited fires only for the user's typing, so the setText below does not count as an edit.
    // valueChanged also fires when the program sets the value, which is why the spin box is filled
    // with its signals blocked.
    connect(AccountIDEdt, &QLineEdit::textEdited, this, [this] { FieldChanged(); });
    connect(CoefficientSpEdt, &QSpinBox::valueChanged, this, [this] { FieldChanged(); });
    connect(OpenSpdBtn, &QToolButton::clicked, this, [this] { OpenSpdBtnClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });

    InitLang();
    // For a new entry the field stays empty instead of showing -1.
    if (AccountID > 0) {
        AccountIDEdt->setText(QString::number(AccountID));
    }
    PathToFileWithPositionsEdt->setText(PathToFile);
    {
        const QSignalBlocker Block(CoefficientSpEdt);
        // A coefficient outside the range is shown as 1 while the member keeps its value. An entry
        // opened with 250 shows 1, and CheckEntry then sees a change from 250 to 1.
        CoefficientSpEdt->setValue(Coefficient >= 1 && Coefficient <= 100 ? Coefficient : 1);
    }
    // Nothing has been edited yet; FieldChanged or a chosen file enables the button.
    OKBtn->setEnabled(false);
    PlaceOnShow(this);
}

void TNewAccountWithAutoTradingForm::InitLang() {
    setWindowTitle(FFormCaption + QLatin1Char(' ') + cCSFAccountWithAutoTrading);
    AccountIDLbl->setText(cCSFAccountNumber);
    CoefficientLbl->setText(cCSFCoefficient);
    PathToFileWithPositionsLbl->setText(cCSFPathToFileWithPositions);
    OpenSpdBtn->setToolTip(QStringLiteral("Select file"));
    OKBtn->setText(QStringLiteral("OK"));
    CancelBtn->setText(CNMRcansel);
}

// The spin box cannot go above 100, so every edit enables OK, even one that restores the old
// value. Whether the values are usable is decided by CheckEntry when OK is clicked.
void TNewAccountWithAutoTradingForm::FieldChanged() {
    OKBtn->setEnabled(CoefficientSpEdt->value() <= 100);
}

void TNewAccountWithAutoTradingForm::OpenSpdBtnClick() {
    try {
        QString Folder = QFileInfo(PathToFileWithPositionsEdt->text()).absolutePath();
        // An empty field is tested by its text, because QDir takes an empty path as the current
        // folder, which would pass the existence test.
        if (PathToFileWithPositionsEdt->text().isEmpty() || !QDir(Folder).exists()) {
            Folder = QDir(DataFolder()).filePath(QStringLiteral("AutoTrading"));
            // mkpath also creates missing parent folders and does no harm when the folder is
            // already there.
            QDir().mkpath(Folder);
        }
        // An unset hook counts as a cancelled dialog: the path and the state of OK stay as they
        // were.
        const QString Chosen = ChooseFile ? ChooseFile(Folder) : QString();
        if (!Chosen.isEmpty()) {
            // CheckEntry compares paths as plain text, so the spelling stored here matters: on
            // Windows C:/a.txt and C:\a.txt would count as two files. No signal of this field is
            // connected, so OK is enabled by hand.
            PathToFileWithPositionsEdt->setText(QDir::toNativeSeparators(Chosen));
            OKBtn->setEnabled(true);
        }
    } catch (const std::exception& E) {
        // The exception ends here as a log entry, since Qt does not support exceptions leaving a
        // slot.
        LogMessage(QStringLiteral("Error wile trying to open file with positions: ") + QString::fromUtf8(E.what()),
                   QStringLiteral("Error"));
    }
}

// The tests run from the field values through clashes with other entries to the coefficient, and
// the first that fails gives the text. Nothing is changed, so it can be called at any time.
QString TNewAccountWithAutoTradingForm::CheckEntry() const {
    int ID = 0;
    const QString Path = PathToFileWithPositionsEdt->text();
    const int K = CoefficientSpEdt->value();
    if (!ParseAccountID(AccountIDEdt->text(), ID) || Path.isEmpty() || K < 1 || K > 100) {
        return cMFInvalidParameter;
    }
    // The entry being edited is the one opened with AccountID, whatever ID is typed now.
    for (const TAccountAutoTradingSettings& Other : FAccountsAutoTradingSettings) {
        if (AccountID > 0 && Other.AccountID == AccountID) {
            continue;
        }
        // One match is enough: an account has one entry, and a file serves one account.
        if (Other.AccountID == ID || Other.PathToFile == Path) {
            return cMFInvalidParameter;
        }
    }
    // A new coefficient would scale copies that are already open; so would one for another account.
    const bool CoefficientChanges = Coefficient != 0 && K != Coefficient;
    // With account 5 at coefficient 2, changing to account 7 and coefficient 3 asks about 7 and
    // then about 5. Changing the account but keeping 2 asks about neither. Without a callback this
    // test is skipped.
    if (CoefficientChanges && FMayHoldPositions &&
        (FMayHoldPositions(ID) || (AccountID > 0 && ID != AccountID && FMayHoldPositions(AccountID)))) {
        return cCSFCoefficientEditError;
    }
    return QString();
}

void TNewAccountWithAutoTradingForm::OKBtnClick() {
    const QString Refusal = CheckEntry();
    if (!Refusal.isEmpty()) {
        // The dialog stays open with the typed values, and the result members are untouched.
        if (ShowRefusal) {
            ShowRefusal(Refusal);
        }
        return;
    }
    // toInt needs no check of its own because CheckEntry has just parsed the same text. The
    // members are set before accept, so that whoever reacts to the accepted dialog reads the new
    // values.
    AccountID = AccountIDEdt->text().toInt();
    PathToFile = PathToFileWithPositionsEdt->text();
    Coefficient = CoefficientSpEdt->value();
    accept();
}
