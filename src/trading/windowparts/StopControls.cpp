/*
 * Builds the widgets of a stop input and switches that input between price, points and money. The
 * two Add functions create named child widgets and hand back pointers to them; Qt's parent
 * ownership frees them with Parent. No state is kept here: the mode picked in the menu goes out
 * through a callback, and the caller passes a mode back in to reformat the input.
 */
#include "trading/windowparts/StopControls.h"

#include "components/KELMSpinEdit/KELMSpinEdit.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <cmath>

using namespace StopsCalculator;

namespace {

// Bounds points directly, and prices once scaled down by the symbol's digits.
constexpr double cMaxPoints = 999999999;

} // namespace

TRestrictionsMenu AddRestrictionsMenu(QWidget* Parent, QObject* Receiver, const QRect& Geometry,
                                      std::function<void(TRestrictionsType)> Pick,
                                      std::function<bool()> ProfitAvailable) {
    TRestrictionsMenu M;
    M.Button = new QToolButton(Parent);
    M.Button->setObjectName(QStringLiteral("RestrictionsBtn"));
    M.Button->setGeometry(Geometry);
    M.Button->setAutoRaise(true);
    M.Button->setPopupMode(QToolButton::InstantPopup);
    M.Button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    M.Menu = new QMenu(Parent);
    M.Menu->setObjectName(QStringLiteral("ListRestrictionsType"));
    // The actions share no exclusive group, so a click toggles only its own check mark; keeping a
    // single mode marked is left to the caller.
    auto Item = [&](const char* Name, TRestrictionsType Type) {
        QAction* A = M.Menu->addAction(QString());
        A->setObjectName(QLatin1String(Name));
        A->setCheckable(true);
        QObject::connect(A, &QAction::triggered, Receiver, [Pick, Type] { Pick(Type); });
        return A;
    };
    M.ByPrice = Item("ByPriceMI", rtPrice);
    M.ByPips = Item("ByPipsMI", rtPips);
    M.ByProfit = Item("ByProfitMI", rtProfit);
    QAction* ByProfit = M.ByProfit;
    // Asked at each opening, so the item follows the current state; ProfitAvailable must be
    // callable.
    QObject::connect(M.Menu, &QMenu::aboutToShow, Receiver,
                     [ByProfit, ProfitAvailable] { ByProfit->setEnabled(ProfitAvailable()); });
    M.Button->setMenu(M.Menu);
    return M;
}

QWidget* AddConversionPanel(QWidget* Parent, const char* Name, const QRect& Geometry, QLabel*& Upper,
                            QLabel*& Lower, const char* UpperName, const char* LowerName) {
    auto* P = new QWidget(Parent);
    P->setObjectName(QLatin1String(Name));
    P->setGeometry(Geometry);
    Upper = new QLabel(P);
    Lower = new QLabel(P);
    Upper->setObjectName(QLatin1String(UpperName));
    Lower->setObjectName(QLatin1String(LowerName));
    // Two lines of 18 pixels: a Geometry lower than 36 cuts off the second.
    Upper->setGeometry(2, 0, Geometry.width() - 2, 18);
    Lower->setGeometry(2, 18, Geometry.width() - 2, 18);
    for (QLabel* L : {Upper, Lower}) {
        L->setTextFormat(Qt::RichText);
        QFont F = L->font();
        F.setPixelSize(11);
        L->setFont(F);
    }
    return P;
}

void SetStopInputFormat(TKELMSpinEdit* Edit, TRestrictionsType Type, int Digits, int DigitBudget,
                        double MaxMoney) {
    int Precision = Digits;
    // Each case sets both limits, the step and the sign, so nothing of the previous mode survives
    // a switch.
    switch (Type) {
    case rtPips:
        Precision = 0;
        Edit->ValueConstraints().SetMinFloat(-cMaxPoints);
        Edit->ValueConstraints().SetMaxFloat(cMaxPoints);
        Edit->SetFloatIncrement(1);
        Edit->SetSigned(true);
        break;
    case rtProfit:
        Precision = 2;
        Edit->ValueConstraints().SetMinFloat(-MaxMoney);
        Edit->ValueConstraints().SetMaxFloat(MaxMoney);
        Edit->SetFloatIncrement(0.01);
        Edit->SetSigned(true);
        break;
    default: {
        // With Digits 5, P is 100000: the highest price is 9999.99999 and the step 0.00001.
        const double P = std::pow(10.0, Digits);
        Edit->ValueConstraints().SetMinFloat(0);
        Edit->ValueConstraints().SetMaxFloat(cMaxPoints / P);
        Edit->SetFloatIncrement(1 / P);
        Edit->SetSigned(false);
        break;
    }
    }
    Edit->SetPrecision(Precision);
    // Decimals come out of the budget: from 10 digits, a 5-digit price leaves 5, money 8 and
    // points all 10.
    Edit->SetMaxDigitLength(DigitBudget - Precision);
    // Money is read as typed, to the cent, or refused with its reason.
    Edit->SetTypedAmount(Type == rtProfit ? 2 : -1);
}
