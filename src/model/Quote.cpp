/*
 * Turns price quotes into byte blocks and back, and frames them for a connection. SendQuote takes
 * its block from QuoteStreamCopy, which returns a ready one or has QuoteStreamFill write it;
 * FromQuoteBlock reads the same fields in the same order. Prices pass through PriceToInt and
 * IntToPrice, which share Scale, so both directions use the same power of ten. A block does not
 * say which optional fields it holds, so writer and reader must be given the same flags.
 */
#include "model/Quote.h"

#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/LogUnit.h"

#include <QDateTime>
#include <QtEndian>

#include <cfenv>
#include <cmath>
#include <limits>

namespace {

// 10^Digits in single precision, as the wire format was defined with it.
long double Scale(int Digits) {
    const long double Exact = std::pow(10.0L, Digits);
    // From 39 digits on the power exceeds the float range, and converting it would be undefined.
    // With infinity instead, PriceToInt runs into its range check and IntToPrice gives 0.
    if (Exact > std::numeric_limits<float>::max())
        return std::numeric_limits<long double>::infinity();
    // The detour through float matters from 10^11 on, which single precision cannot hold exactly;
    // smaller whole powers come out unchanged.
    return static_cast<long double>(static_cast<float>(Exact));
}

const long double cMinimalPrice = 0.0001L; // compared in extended precision

template <typename T> void AppendLE(QByteArray& Out, T Value) {
    const T LE = qToLittleEndian(Value);
    Out.append(reinterpret_cast<const char*>(&LE), sizeof(T));
}

template <typename T> void AppendBE(QByteArray& Out, T Value) {
    const T BE = qToBigEndian(Value);
    Out.append(reinterpret_cast<const char*>(&BE), sizeof(T));
}

// A bounded little-endian reader over one block.
class TBlockReader {
public:
    // Keeps a reference to Data, so the block must outlive the reader. A read that fails leaves
    // the position where it was.
    explicit TBlockReader(const QByteArray& Data) : FData(Data) {}
    template <typename T> bool Read(T& Value) {
        if (FData.size() - FPos < static_cast<qsizetype>(sizeof(T)))
            return false;
        Value = qFromLittleEndian<T>(FData.constData() + FPos);
        FPos += sizeof(T);
        return true;
    }
    bool ReadUtf16(qsizetype Units, QString& Text) {
        // Halving the bytes left, rather than doubling Units, cannot overflow and ignores an odd
        // last byte.
        if (Units < 0 || (FData.size() - FPos) / 2 < Units)
            return false;
        Text.resize(Units);
        for (qsizetype I = 0; I < Units; ++I)
            Text[I] = QChar(qFromLittleEndian<quint16>(FData.constData() + FPos + 2 * I));
        FPos += 2 * Units;
        return true;
    }
    bool AtEnd() const { return FPos == FData.size(); }

private:
    const QByteArray& FData;
    qsizetype FPos = 0;
};

} // namespace

std::int32_t PriceToInt(const QString&, double Price, int Digits) {
    const long double Scaled = static_cast<long double>(Price) * Scale(Digits);
    // nearbyint follows the current rounding mode, which is to nearest with ties to even.
    const long double Rounded = std::nearbyintl(Scaled);
    // Written as a negated "in range" test so that NaN, which fails every comparison, lands here
    // too. The check must come before the cast, which is undefined for values that do not fit.
    // With 5 digits a price of 30000 scales to 3000000000 and is returned as 2147483647.
    if (!(Rounded >= std::numeric_limits<std::int32_t>::min() &&
          Rounded <= std::numeric_limits<std::int32_t>::max())) {
        LogError(QStringLiteral("PriceToInt"),
                 QStringLiteral("price %1 with %2 digits does not fit 32 bits").arg(Price).arg(Digits));
        if (std::isnan(Rounded))
            return 0;
        return Rounded > 0 ? std::numeric_limits<std::int32_t>::max()
                           : std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(Rounded);
}

double IntToPrice(const QString&, std::int32_t Value, int Digits) {
    return static_cast<double>(static_cast<long double>(Value) / Scale(Digits));
}

TDateTime NowAsDateTime() {
    return DateTimeUnit::NowDateTime();
}

TKELMQuote::TKELMQuote(const QString& ASymbolName, double Bid, double Ask, int ADigits, bool AIsExchange)
    : SymbolName(ASymbolName), FBid(Bid), FAsk(Ask), QuoteTime(-1), Digits(ADigits), IsExchange(AIsExchange) {
    // NaN needs its own test because it is not less than the minimum. Digits and IsExchange stay
    // as given in the error quote, and the longer constructors still set their time and priority
    // on it.
    if (static_cast<long double>(Bid) < cMinimalPrice || static_cast<long double>(Ask) < cMinimalPrice ||
        std::isnan(Bid) || std::isnan(Ask)) {
        bHasErrorCreation = true;
        SymbolName = QStringLiteral("USDUSD");
        FBid = 1;
        FAsk = 1;
    }
}

TKELMQuote::TKELMQuote(const QString& ASymbolName, double Bid, double Ask, TDateTime Time, int ADigits,
                       bool AIsExchange)
    : TKELMQuote(ASymbolName, Bid, Ask, ADigits, AIsExchange) {
    QuoteTime = Time;
}

TKELMQuote::TKELMQuote(const QString& ASymbolName, double Bid, double Ask, TDateTime Time, int Priority,
                       int ADigits, bool AIsExchange)
    : TKELMQuote(ASymbolName, Bid, Ask, Time, ADigits, AIsExchange) {
    iPriority = Priority;
}

TKELMQuote TKELMQuote::Copy() const {
    TKELMQuote Result = *this;
    Result.Volume = 0;
    return Result;
}

TKELMQuote TKELMQuote::CopyWithVolume() const {
    return *this;
}

std::int32_t TKELMQuote::ToIntBid() const {
    return PriceToInt(SymbolName, FBid, Digits);
}

std::int32_t TKELMQuote::ToIntAsk() const {
    return PriceToInt(SymbolName, FAsk, Digits);
}

// Writes the 16-bit name length in UTF-16 units, the name, bid, ask and digits, then the chosen
// optional fields, all little-endian. "EURUSD" takes 2 + 12 + 4 + 4 + 4 = 26 bytes, and 44 with
// time (8), priority (2) and number (8). Changing the order or a width here needs the same change
// in FromQuoteBlock.
void TKELMQuote::QuoteStreamFill(QByteArray* QuoteStream, bool SendTime, bool SendPriority,
                                 bool SendNumber) const {
    if (!QuoteStream)
        return;
    QByteArray& Out = *QuoteStream;
    // The name length travels as 16 bits; a longer name cannot be sent whole.
    const qsizetype Length = std::min<qsizetype>(SymbolName.size(), std::numeric_limits<std::int16_t>::max());
    AppendLE<std::int16_t>(Out, static_cast<std::int16_t>(Length));
    for (qsizetype I = 0; I < Length; ++I)
        AppendLE<quint16>(Out, SymbolName.at(I).unicode());
    AppendLE<std::int32_t>(Out, ToIntBid());
    AppendLE<std::int32_t>(Out, ToIntAsk());
    AppendLE<std::int32_t>(Out, Digits);
    if (SendTime)
        AppendLE<double>(Out, QuoteTime);
    // Only the low 16 bits of the priority travel: 70000 arrives as 4464.
    if (SendPriority)
        AppendLE<std::int16_t>(Out, static_cast<std::int16_t>(iPriority & 0xFFFF));
    if (SendNumber)
        AppendLE<std::int64_t>(Out, iNumber);
}

// The Send flags count only when the block is built here; a given stream is taken as already
// filled, in whatever layout it was made with.
QByteArray TKELMQuote::QuoteStreamCopy(const QByteArray* QuoteStream, bool IsCreateQuoteStream, bool SendTime,
                                       bool SendPriority, bool SendNumber) const {
    if (!QuoteStream) {
        QByteArray Block;
        QuoteStreamFill(&Block, SendTime, SendPriority, SendNumber);
        return Block;
    }
    if (IsCreateQuoteStream)
        return QByteArray(QuoteStream->constData(), QuoteStream->size()); // a private deep copy
    return *QuoteStream;
}

void TKELMQuote::SendQuote(TQuoteConnection& Connection, bool SendTime, bool SendPriority, bool SendNumber,
                           bool IsUseBeginEndWork, const QByteArray* QuoteMemoryStream,
                           bool IsCreateQuoteStream) const {
    struct TWorkScope {
        TQuoteConnection& C;
        bool Active;
        ~TWorkScope() {
            if (Active)
                C.EndWork();
        }
    };
    if (IsUseBeginEndWork)
        Connection.BeginWork();
    // Set up only after BeginWork has returned, so EndWork is not called for a BeginWork that
    // threw. From here on EndWork runs on every way out, including the rethrow below.
    TWorkScope Scope{Connection, IsUseBeginEndWork};
    try {
        // The block is built before the head because the head carries its size. The 26-byte block
        // above makes a frame of 4 + 8 + 26 = 38 bytes.
        const QByteArray Block =
            QuoteStreamCopy(QuoteMemoryStream, IsCreateQuoteStream, SendTime, SendPriority, SendNumber);
        QByteArray Head;
        AppendBE<std::int32_t>(Head, cQuoteMessageCode);
        AppendBE<std::int64_t>(Head, static_cast<std::int64_t>(Block.size()));
        Connection.Write(Head);
        Connection.Write(Block);
    } catch (const std::exception& E) {
        LogMessage(QStringLiteral("exception while sending quote ") + QString::fromUtf8(E.what()),
                   QStringLiteral("Error"), 1);
        throw;
    }
}

bool TKELMQuote::IsOld(int AllowedDelay) const {
    return IsOld(AllowedDelay, NowAsDateTime());
}

bool TKELMQuote::IsOld(int AllowedDelay, TDateTime Now) const {
    if (IsExchange)
        return false;
    const long double Ms = std::fabs(static_cast<long double>(Now) - QuoteTime) * DateTimeUnit::cMSecsPerDay;
    // Whole milliseconds are compared, and reaching the limit already counts as old: with a limit
    // of 50, a distance of 49.7 ms is not old and 50 ms is. The small addition lets a product just
    // under a whole number, such as 49.9999995, count as 50.
    return std::floor(Ms + 1e-6L) >= AllowedDelay;
}

std::optional<TKELMQuote> TKELMQuote::FromQuoteBlock(const QByteArray& Block,
                                                     const TQuoteBlockLayout& Layout) {
    TBlockReader R(Block);
    std::int16_t Length = 0;
    QString Name;
    std::int32_t Bid = 0, Ask = 0, QuoteDigits = 0;
    // A negative name length is caught by ReadUtf16, and a zero length gives an empty name.
    if (!R.Read(Length) || !R.ReadUtf16(Length, Name) || !R.Read(Bid) || !R.Read(Ask) || !R.Read(QuoteDigits))
        return std::nullopt;
    double Time = -1;
    std::uint16_t Priority = 0;
    std::int64_t Number = 0;
    if (Layout.SendTime && !R.Read(Time))
        return std::nullopt;
    if (Layout.SendPriority && !R.Read(Priority))
        return std::nullopt;
    if (Layout.SendNumber && !R.Read(Number))
        return std::nullopt;
    // Bytes left over mean that the layout does not match: a block sent with the time but read
    // without it has 8 too many.
    if (!R.AtEnd())
        return std::nullopt;
    const double BidPrice = IntToPrice(Name, Bid, QuoteDigits);
    const double AskPrice = IntToPrice(Name, Ask, QuoteDigits);
    if (!std::isfinite(BidPrice) || !std::isfinite(AskPrice))
        return std::nullopt; // 10^Digits is 0 in single precision: no price to build
    // The exchange flag is not part of the block, so the quote is always made as a non-exchange
    // one and IsOld judges it by its time. A price under the minimum still yields a quote, the
    // error one: a bid of 9 with 5 digits is 0.00009, so callers need to look at bHasErrorCreation
    // as well.
    TKELMQuote Quote = Layout.SendTime ? TKELMQuote(Name, BidPrice, AskPrice, Time, QuoteDigits, false)
                                       : TKELMQuote(Name, BidPrice, AskPrice, QuoteDigits, false);
    Quote.iPriority = Priority; // the low half only; the high half stays 0
    Quote.iNumber = Number;
    return Quote;
}
