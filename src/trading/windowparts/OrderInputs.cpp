#include "trading/windowparts/OrderInputs.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/MoneyFormat.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/login/DialogParts.h"
#include "trading/inputs/PasteGuard.h"
#include "trading/inputs/VolumeKeyFilters.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace {

constexpr double cMaxPricePoints = 999999999;
// Whole digits a volume in lots is typed with.
constexpr int cLotWholeDigits = 3;

// The key rule of a plain volume input: a child of its edit, so it lives as long as the edit.
class TVolumeKeyRule : public QObject {
public:
    TVolumeKeyRule(QLineEdit* Edit, TVolumeKeys Keys) : QObject(Edit), FEdit(Edit), FKeys(std::move(Keys)) {
        Edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Watched != FEdit || Event->type() != QEvent::KeyPress)
            return false;
        return Refused(*static_cast<QKeyEvent*>(Event));
    }

private:
    // True when the key is refused. What passes is typed as it is: a separator is never dropped
    // nor a digit typed over, so the field reads what was typed or says why it cannot.
    bool Refused(const QKeyEvent& Key) {
        if (Key.key() == Qt::Key_Delete) {
            // The caret steps over the separator, and Delete takes the first decimal: a volume never
            // grows a hundredfold by a lost separator.
            TEditState State{FEdit->text(), FEdit->cursorPosition(), 0};
            VolumeKeyFilters::SkipDecimalSeparatorOnDelete(State, VolumeKeyFilters::VirtualKeyDelete);
            if (!FEdit->hasSelectedText())
                FEdit->setCursorPosition(State.SelStart);
            return false;
        }
        const QString Text = Key.text();
        if (Text.size() != 1 || !Text[0].isPrint())
            return false;
        const bool InMoney = FKeys.InMoney();
        const int From = FEdit->hasSelectedText() ? FEdit->selectionStart() : FEdit->cursorPosition();
        QString Typed = FEdit->text();
        Typed.replace(From, int(FEdit->selectedText().size()), Text);
        // An amount counts all its digits, a volume those before its separator.
        if (!InMoney) {
            const qsizetype Point = Typed.indexOf(QLocale().decimalPoint());
            if (Point >= 0)
                Typed.truncate(Point);
        }
        const auto Digits = std::count_if(Typed.cbegin(), Typed.cend(), IsDecimalDigit);
        // An amount takes any other key as it comes: the window reads it as every amount is read and
        // says what is wrong with it.
        if (InMoney && !IsDecimalDigit(Text[0]))
            return false;
        const bool Takes = MoneyFormat::IsTypedAmountKey(Text[0], false) &&
                           !(InMoney && Text[0] == QLatin1Char('0') && From == 0) &&
                           Digits <= (InMoney ? FKeys.AmountDigits : cLotWholeDigits);
        return !Takes;
    }

    QLineEdit* FEdit;
    TVolumeKeys FKeys;
};

} // namespace

TKELMSpinEdit* AddPriceInput(QWidget* Parent, const char* Name, const QRect& At, bool Enabled) {
    auto* S = new TKELMSpinEdit(Parent);
    S->setObjectName(QLatin1String(Name));
    S->setGeometry(At);
    S->SetSpinType(kstFloat);
    S->SetIsShowError(true);
    if (!Enabled)
        S->setEnabled(false);
    return S;
}

QString AmountInputHint(const TKELMSpinEdit* Edit, const QString& Missing) {
    const QString Text = Edit->Text();
    if (std::none_of(Text.cbegin(), Text.cend(), IsDecimalDigit))
        return Missing;
    if (const QString Refusal = Edit->TypedAmountRefusal(); !Refusal.isEmpty())
        return Refusal;
    const TKELMSpinRules& Limits = Edit->Rules();
    const double Value = Edit->FloatValue();
    if (Limits.MinFloat != Limits.MaxFloat && (Value < Limits.MinFloat || Value > Limits.MaxFloat))
        return cMOFInvalidValue;
    return QString();
}

double MaxInputPrice(int Digits) {
    return cMaxPricePoints / std::pow(10.0, Digits);
}

void SetPriceInputFormat(TKELMSpinEdit* Edit, int Digits, int DigitBudget) {
    const double Precision = std::pow(10.0, Digits);
    Edit->SetPrecision(Digits);
    Edit->SetMaxDigitLength(DigitBudget - Digits);
    Edit->ValueConstraints().SetMaxFloat(MaxInputPrice(Digits));
    Edit->SetFloatIncrement(1 / Precision);
}

TKELMCombobox* AddVolumeInput(QWidget* Parent, const char* Name, int X, int Y, int Width) {
    TKELMCombobox* C = MakeCombo(Parent, X, Y, Width);
    C->setObjectName(QLatin1String(Name));
    C->SetStyle(kcsDropDown);
    C->SetEditType(kstFloat);
    C->SetShowError(true);
    return C;
}

QList<double> ReadyVolumes(bool InMoney, int Decimals) {
    QList<double> Volumes;
    if (InMoney) {
        for (int P = 0; P <= 4; ++P)
            for (double M : {1.0, 2.0, 5.0})
                Volumes << M * std::pow(10.0, P);
        Volumes << 100000 << 8000;
    } else {
        for (int P = -Decimals; P <= 2; ++P)
            for (double M : {1.0, 2.0, 5.0})
                Volumes << M * std::pow(10.0, P);
        Volumes << 999;
    }
    std::sort(Volumes.begin(), Volumes.end());
    return Volumes;
}

QDoubleSpinBox* AddPlainPriceInput(QWidget* Parent, const char* Name, const QRect& At) {
    auto* Edit = new QDoubleSpinBox(Parent);
    Edit->setObjectName(QLatin1String(Name));
    Edit->setGeometry(At);
    if (auto* Line = Edit->findChild<QLineEdit*>())
        InstallPriceEditPasteGuard(Line);
    return Edit;
}

void SetPriceInputFormat(QDoubleSpinBox* Edit, int Digits) {
    Edit->setDecimals(Digits);
    Edit->setSingleStep(1 / std::pow(10.0, Digits));
}

QComboBox* MakePlainVolumeInput(QComboBox* Combo, const char* Name, const QRect& At, TVolumeKeys Keys) {
    Combo->setObjectName(QLatin1String(Name));
    Combo->setEditable(true);
    Combo->setInsertPolicy(QComboBox::NoInsert);
    // A typed volume stays as typed: the list never completes "8" into "8000".
    Combo->setCompleter(nullptr);
    if (!At.isNull())
        Combo->setGeometry(At);
    if (Keys.InMoney) {
        QLineEdit* Edit = Combo->lineEdit();
        // An amount brought in goes in as it came, and is read and told as a typed one; a volume in
        // lots takes none.
        new TPasteGuard(Edit, [InMoney = Keys.InMoney](const QString&) { return InMoney(); });
        new TVolumeKeyRule(Edit, std::move(Keys));
        Edit->setContextMenuPolicy(Qt::NoContextMenu);
    }
    return Combo;
}

QComboBox* AddPlainVolumeInput(QWidget* Parent, const char* Name, const QRect& At, TVolumeKeys Keys) {
    return MakePlainVolumeInput(new QComboBox(Parent), Name, At, std::move(Keys));
}
