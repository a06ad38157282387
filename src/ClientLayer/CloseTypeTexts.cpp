/*
 * Turns server codes into texts of the current language, and close-type texts back into codes.
 * Both close-type directions go through one switch that yields the address of a caption, so they
 * agree whatever the language. Group-operation errors have a switch of their own.
 */
#include "ClientLayer/CloseTypeTexts.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmFunctions.h"

namespace {

// The stop-out text is the same in every language.
const QString StopOutText = QStringLiteral("Stop out");

// Read at call time: the captions change with the language.
const QString* CloseTypeCaption(int Code) {
    switch (Code) {
    case 210:
        return &cOS_ClosedByClient;
    case 211:
        return &StopOutText;
    case 212:
        return &cOS_ClosedDate;
    case 213:
        return &cOS_ClosedByPendingOrder;
    case 214:
        return &cWCTTradePositionsFormTP;
    case 215:
        return &cWCTTradePositionsFormSL;
    case 216:
        return &cOS_BalanceMarginCall;
    case 217:
        return &cOS_ClosedBySLAfterTheGap;
    case 218:
        return &cOS_ClosedByTPAfterTheGap;
    case 219:
        return &cOS_ClosedByRobot;
    default:
        return nullptr;
    }
}

} // namespace

void CloseTypeText(int Code, QString& Text) {
    if (const QString* T = CloseTypeCaption(Code))
        Text = *T;
}

int CloseTypeFromText(const QString& Text) {
    // CloseTypeCaption's result is used without a null test, so each code within these bounds
    // needs its case there. If two captions read the same, the lower code wins.
    for (int Code = 210; Code <= 219; ++Code)
        if (*CloseTypeCaption(Code) == Text)
            return Code;
    return 0;
}

QString GroupOperationErrorText(int Code) {
    // Higher bits are ignored: 0x0102 gives the text of 2.
    switch (Code & 0xFF) {
    case 2:
        return cMFCurrenciesNotMatch;
    case 3:
        return cMFDemoLiveNotMatch;
    case 4:
        return cMFTradingNotMatch;
    case 5:
        return cMFNoAccessRights;
    case 6:
        return cMFAccountNotfound;
    case 7:
        return cMFOperationForbidden;
    case 8:
        return cMFErrorOnServer;
    case 9:
        return cSMTErrorGroupStep;
    case 10:
        return cMFThereCoveredPositions;
    default:
        return QString();
    }
}
