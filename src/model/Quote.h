#pragma once

#include "ClientLayer/all_codes_Unit.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

// Prices cross the wire as 32-bit integers: price times 10^Digits, halves to even.
// The symbol name is accepted for the callers' convenience and not used.
std::int32_t PriceToInt(const QString& SymbolName, double Price, int Digits);
double IntToPrice(const QString& SymbolName, std::int32_t Value, int Digits);

// What a quote block carries besides name, prices and digits; both sides agree on it beforehand.
struct TQuoteBlockLayout {
    bool SendTime = false;
    bool SendPriority = false;
    bool SendNumber = false;
};

// Where SendQuote writes a quote frame; a write failure is reported by an exception.
class TQuoteConnection {
public:
    virtual ~TQuoteConnection() = default;
    virtual void Write(const QByteArray& Bytes) = 0;
    virtual void BeginWork() {}
    virtual void EndWork() {}
};

// One price quote of one symbol. A plain value: every consumer keeps its own copy.
class TKELMQuote {
public:
    // Bid or ask below 0.0001 gives the error quote: "USDUSD", bid = ask = 1, bHasErrorCreation.
    TKELMQuote(const QString& ASymbolName, double Bid, double Ask, int ADigits, bool AIsExchange);
    TKELMQuote(const QString& ASymbolName, double Bid, double Ask, TDateTime Time, int ADigits,
               bool AIsExchange);
    TKELMQuote(const QString& ASymbolName, double Bid, double Ask, TDateTime Time, int Priority, int ADigits,
               bool AIsExchange);

    bool bHasErrorCreation = false;
    QString SymbolName;
    double FBid = 0;
    double FAsk = 0;
    TDateTime QuoteTime = -1;
    std::int32_t iPriority = 0;
    std::int64_t iNumber = 0;
    std::int32_t Volume = 0;
    std::int32_t Digits = 0;
    bool IsExchange = false;

    // Copy leaves Volume 0; CopyWithVolume keeps it.
    TKELMQuote Copy() const;
    TKELMQuote CopyWithVolume() const;

    std::int32_t ToIntBid() const;
    std::int32_t ToIntAsk() const;

    // Appends the quote block to Stream (no stream: nothing).
    void QuoteStreamFill(QByteArray* QuoteStream, bool SendTime, bool SendPriority, bool SendNumber) const;
    // No stream: this quote's block; a stream and IsCreateQuoteStream: a copy of it; otherwise the
    // stream's own content (the caller's stream is never changed).
    QByteArray QuoteStreamCopy(const QByteArray* QuoteStream, bool IsCreateQuoteStream, bool SendTime,
                               bool SendPriority, bool SendNumber) const;
    // Writes one quote frame: code 14 (32-bit) and the block length (64-bit), both big-endian, then
    // the block. Failures are passed on to the caller.
    void SendQuote(TQuoteConnection& Connection, bool SendTime, bool SendPriority, bool SendNumber,
                   bool IsUseBeginEndWork, const QByteArray* QuoteMemoryStream,
                   bool IsCreateQuoteStream) const;

    // Never for an exchange quote; otherwise whether the quote's time lies AllowedDelay ms or more
    // from now in either direction (a quote without time is always old).
    bool IsOld(int AllowedDelay) const;
    bool IsOld(int AllowedDelay, TDateTime Now) const;

    // Reads one block as written by QuoteStreamFill with the given layout. Nothing for a block that
    // is cut short, carries a negative name length or has bytes left over.
    static std::optional<TKELMQuote> FromQuoteBlock(const QByteArray& Block, const TQuoteBlockLayout& Layout);

private:
    int Delay = 50; // kept for the record layout; nothing reads it
};

// The message code of a quote frame.
constexpr std::int32_t cQuoteMessageCode = 14;

// The local clock as a TDateTime.
TDateTime NowAsDateTime();
