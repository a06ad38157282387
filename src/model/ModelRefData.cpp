#include "model/ModelRefData.h"

namespace Structure {

bool ServerSymbolQuote(const QString&, int&, double&) {
    return false;
}
bool ServerSymbolDigits(const QString&, int&) {
    return false;
}
int ServerSymbolIndex(const QString&) {
    return -1;
}
TSymbolCoverageMarginStrategy ServerCoverageMarginStrategy(const QString&,
                                                           TSymbolCoverageMarginStrategy Default) {
    return Default;
}
bool ServerSymbolTradeTime(const QString&, TDateTime) {
    return false;
}
::TSymbolGroup* SymbolGroupByID(int) {
    return nullptr;
}
QString SymbolGroupNameByID(int, bool* Known) {
    if (Known) {
        *Known = false;
    }
    return QString();
}

} // namespace Structure
