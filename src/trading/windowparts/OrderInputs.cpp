#include "trading/windowparts/OrderInputs.h"

#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/login/DialogParts.h"

#include <cmath>

namespace {

constexpr double cMaxPricePoints = 999999999;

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

void SetPriceInputFormat(TKELMSpinEdit* Edit, int Digits, int DigitBudget) {
    const double Precision = std::pow(10.0, Digits);
    Edit->SetPrecision(Digits);
    Edit->SetMaxDigitLength(DigitBudget - Digits);
    Edit->ValueConstraints().SetMaxFloat(cMaxPricePoints / Precision);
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
