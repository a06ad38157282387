#pragma once

#include <QHash>

// The set of message codes whose value block travels enciphered (both directions). A code is
// tested by its low 16 bits taken as an unsigned number.
class TRequestMessageCodeSet {
public:
    void AddCode(int Code);
    bool ContainsCode(int Code) const;

private:
    QHash<int, bool> FCodeDictionary;
};

// Adds the 29 enciphered codes; a failure is logged and the codes added before it stay.
void FillEncryptedRequestMessageCodeSet(TRequestMessageCodeSet& Set);

// The process-wide set, filled on first use (before any connection can ask) and read-only after.
const TRequestMessageCodeSet& EncryptedRequestMessageCodeSet();

inline bool IsEncryptedMessageCode(int Code) {
    return EncryptedRequestMessageCodeSet().ContainsCode(Code);
}
