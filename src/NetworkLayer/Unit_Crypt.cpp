/*
 * Builds one process-wide set of message codes on first use and answers whether a code is in it.
 * The first call of EncryptedRequestMessageCodeSet fills a local set and keeps it for good; later
 * calls only read it, so lookups need no lock.
 */
#include "NetworkLayer/Unit_Crypt.h"
#include "platform/NeverDestroyed.h"

#include "ClientLayer/LogUnit.h"

#include <exception>

void TRequestMessageCodeSet::AddCode(int Code) {
    FCodeDictionary.insert(int(quint16(Code)), true);
}

bool TRequestMessageCodeSet::ContainsCode(int Code) const {
    return FCodeDictionary.contains(int(quint16(Code)));
}

void FillEncryptedRequestMessageCodeSet(TRequestMessageCodeSet& Set) {
    static const int Codes[] = {16, 18, 19, 20, 25, 26, 31, 32, 33, 34,  35,  36,  37,  49, 50,
                                51, 52, 53, 54, 56, 65, 68, 69, 78, 130, 131, 134, 135, 149};
    try {
        for (int Code : Codes)
            Set.AddCode(Code);
    } catch (const std::exception& E) {
        // The exception ends here, so the static set still counts as built and later calls do not
        // try again.
        LogMessage(QStringLiteral("Exception in FillEncryptedRequestMessageCodeSet: ") +
                       QString::fromUtf8(E.what()),
                   QStringLiteral("Error"), 1);
    }
}

const TRequestMessageCodeSet& EncryptedRequestMessageCodeSet() {
    // Read by the request thread: never destroyed (see platform/NeverDestroyed.h).
    static const TRequestMessageCodeSet& Set = NeverDestroyed<const TRequestMessageCodeSet>([] {
        TRequestMessageCodeSet S;
        FillEncryptedRequestMessageCodeSet(S);
        return S;
    }());
    return Set;
}
