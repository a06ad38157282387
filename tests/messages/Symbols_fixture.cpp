/*
 * Builds message 17 as one flat run of values: a count, then the values of each symbol record
 * straight after one another, with nothing between them, so the length of a record alone tells
 * where the next one starts.
 */
#include "messages/Symbols_fixture.h"

#include "messages/Messages_fixture.h"

QVariantList SymbolListRecord(const QString& Name, bool WithPrototypeServer, int Digits,
                              const QString& QuoteSymbolName, int SymbolGroupID) {
    QVariantList Values{Name,
                        QuoteSymbolName,
                        qint32(1),
                        QStringLiteral("USD"),
                        Name + QStringLiteral(" description"),
                        qint32(2),
                        qint32(3),
                        qint32(0),
                        -1.5,
                        0.5,
                        qint32(1000),
                        qint32(10),
                        qint32(Digits),
                        qint32(20),
                        qint32(0),
                        qint32(0),
                        QStringLiteral("EURUSD"),
                        QStringLiteral("EUR"),
                        qint32(100000),
                        100.0,
                        qint32(1),
                        qint32(SymbolGroupID),
                        7.0,
                        false,
                        QStringLiteral("feed"),
                        QStringLiteral("asset"),
                        qint32(1)};
    // Goes last, so the first 27 values stand in the same places in both layouts.
    if (WithPrototypeServer) {
        Values << QStringLiteral("42");
    }
    return Values;
}

std::unique_ptr<TBaseMessage> SymbolListMessage(const QStringList& Names, bool WithPrototypeServer) {
    QVariantList Values{qint32(Names.size())};
    for (const QString& Name : Names) {
        // Appends the record's elements, not a nested list: two names in the older layout give 1 +
        // 2 * 27 = 55 values, in the newer one 57.
        Values << SymbolListRecord(Name, WithPrototypeServer);
    }
    return MakeMessage(17, Values);
}
