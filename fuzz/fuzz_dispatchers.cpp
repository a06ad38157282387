// Feeds random value lists to both dispatchers against the recording main window: messages of every
// code of the message table (and the codes the dispatcher reads itself), answers of every request of
// the request table and of the other handled requests, with random verdicts, answers present or not,
// and random window, paging and account state. Nothing may crash, read past a message's end or leak;
// re-issues that the dispatcher schedules are run too.
#include "messages/Messages_fixture.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// One byte cursor drives the whole run: it first fills the fixture's window, paging and account
// state, then picks each step's kind, its code and the values it carries. The steps share one
// fixture, so state left by an earlier message or answer is still there for later ones. A step
// either sends a message, gives an answer to a request, or runs the clock's scheduled work. State
// must be set before the first step, and the clock is run once more at the end.
class TInput {
public:
    // Keeps only a pointer into the caller's buffer, so the buffer must outlive this object.
    TInput(const std::uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
    bool Empty() const { return FPos >= FSize; }
    // Past the end this gives zeros instead of failing, so a draw begun on the last bytes still
    // completes and the same input always replays the same way.
    std::uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    bool Bool() { return Byte() & 1; }
    // Copies byte by byte through memcpy, which needs no alignment of the input. Every bit pattern
    // can come out, so a double may be NaN or infinite.
    template <class T> T Raw() {
        T Value{};
        std::uint8_t Bytes[sizeof(T)] = {};
        for (auto& B : Bytes) {
            B = Byte();
        }
        std::memcpy(&Value, Bytes, sizeof(T));
        return Value;
    }
    // Small numbers are likelier to hit IDs, codes and counts that mean something.
    qint32 Int() { return Bool() ? qint32(Byte() % 16) - 2 : Raw<qint32>(); }
    QString Text() {
        const int Length = Byte() % 12;
        QString Result;
        const bool Digits = Bool();
        for (int I = 0; I < Length; ++I) {
            const std::uint8_t B = Byte();
            // Outside digit mode a byte divisible by 3 is kept as its own character, so control
            // characters and NUL occur. 27 stays character 27, while 28 gives 'c' (28 % 26 = 2).
            Result += Digits ? QChar(u'0' + B % 10) : QChar(char16_t(B % 3 == 0 ? B : u'a' + B % 26));
        }
        return Result;
    }
    // One byte chooses, so only the first 256 items of an array can be reached.
    template <class T, size_t N> const T& Pick(const T (&Items)[N]) { return Items[Byte() % N]; }

private:
    const std::uint8_t* FData;
    size_t FSize;
    size_t FPos = 0;
};

// Makes 0 to 39 values whose types are drawn independently of the code they are sent with, so
// wrong types, short lists and overlong lists all occur. Once the input runs out, the remaining
// values are 16-bit zeros.
QVariantList Values(TInput& In) {
    QVariantList Result;
    const int Count = In.Byte() % 40;
    for (int I = 0; I < Count; ++I) {
        switch (In.Byte() % 9) {
        case 0:
            Result << In.Raw<qint16>();
            break;
        case 1:
            Result << In.Int();
            break;
        case 2:
            Result << In.Raw<double>();
            break;
        case 3:
            Result << DateTimeVariant(In.Raw<double>());
            break;
        case 4:
            Result << In.Bool();
            break;
        case 5:
            Result << quint8(In.Byte());
            break;
        case 6:
            Result << In.Raw<quint32>();
            break;
        case 7:
            Result << In.Raw<qint64>();
            break;
        default:
            Result << In.Text();
            break;
        }
    }
    return Result;
}

// Requests the answer handler knows besides the table's rows.
const int OtherRequests[] = {1000, 1001, 1002, 1031, 1032, 1033, 1034, 1035, 1036, 1039, 1040,
                             1041, 1042, 1043, 1044, 1045, 1046, 1047, 1049, 1050, 1051, 1058,
                             1062, 1063, 1066, 1067, 1070, 1075, 1078, 1082, 1083, 1084, 1085,
                             1086, 1089, 1090, 1091, 1099, 1109, 1110, 1118, 1119, 1145, 1150,
                             2001, 2003, 2008, 2025, 2027, 2060, 2068, 2077, 2091, 2092, 1100};
// Messages the dispatcher reads itself.
const int OtherMessages[] = {28, 29, 43, 78, 152, 154, 999};

// Holds addresses, so building the array reads none of the strings. The order decides which input
// byte sets which window; moving an entry changes what a saved input does.
const QString* const Windows[] = {
    &WindowClass::TNewOrderForm,
    &WindowClass::TChangePendingOrderForm,
    &WindowClass::TClosePositionFrm,
    &WindowClass::TNewChangePositionForm,
    &WindowClass::TDeleteOrderMessageForm,
    &WindowClass::TBuyOptionFrm,
    &WindowClass::TRecoverPositionsForm,
    &WindowClass::TNewAccountForm,
    &WindowClass::TDepositOperationsForm,
    &WindowClass::TNewBrokerForm,
    &WindowClass::TAddSymbol,
    &WindowClass::TDeleteAccountMessageForm,
};

// Draws bytes in a fixed order, so a new draw in the middle shifts the meaning of all later bytes
// in saved inputs. IDs mostly come from 0 to 7, so that traders, positions and windows often share
// one.
void SetUpState(TInput& In, TDispatcherFixture& F) {
    TRecordingMainForm& Main = F.Main;
    Main.LocalPagination = In.Bool();
    Main.IsGetAllDataForManager = In.Bool();
    Main.UseOptions = In.Bool();
    Main.UseOnlyOptions = In.Bool();
    Main.Access.Rights.set(206, In.Bool());
    Main.Reconnect = In.Bool();
    Main.HasServer = In.Byte() % 4 != 0;
    Main.HasServerPaginator = In.Bool();
    Main.SortFinished = In.Bool();
    Main.PreloaderShown = In.Bool();
    Main.AutomaticallyLoadPage = In.Bool();
    Main.QuestionAnswer = In.Bool();
    Main.UserID = In.Byte() % 8;
    Main.ServerName = In.Bool() ? QStringLiteral("a") : QString();
    for (const QString* Window : Windows) {
        // A window enters at most one of the three sets, and only a showing one gets a trader ID.
        // A remainder of 0 leaves it out of all of them.
        switch (In.Byte() % 4) {
        case 1:
            Main.OpenWindows.insert(*Window);
            break;
        case 2:
            Main.ShowingWindows.insert(*Window);
            Main.TraderIDs[*Window] = In.Byte() % 8;
            break;
        case 3:
            Main.Locked.insert(*Window);
            break;
        default:
            break;
        }
    }
    Main.ChangePositionID = In.Int();
    Main.ClosePositionFrmID = In.Int();
    // INT_MIN lies outside the drawn IDs 0 to 7, so it matches none of the traders added below.
    Main.ChangePendingOrderTraderID = In.Bool() ? In.Byte() % 8 : INT_MIN;
    Main.NewGroupFormGroupID = In.Bool() ? In.Byte() % 8 : INT_MIN;
    const int Traders = In.Byte() % 6;
    for (int I = 0; I < Traders; ++I) {
        // IDs may repeat among the up to five traders.
        Structure::TTrader* Trader = F.AddTrader(In.Byte() % 8);
        Trader->TradePermission = In.Bool();
        if (In.Bool()) {
            // The list takes the position only when it holds none of that ID yet.
            auto Position = std::make_unique<Structure::TPosition>(In.Byte() % 8);
            if (Trader->Positions->IsPositionAdded(Position.get())) {
                Position.release();
            }
        }
    }
    const int IDs = In.Byte() % 4;
    for (int I = 0; I < IDs; ++I) {
        Main.TradersIDs.push_back(In.Byte() % 8);
    }
    if (In.Bool()) {
        Main.OwnData.Groups()->Add(new Structure::TGroup(In.Byte() % 8));
    }
    if (In.Bool()) {
        Main.OwnData.Brokers()->Add(new Structure::TBroker(In.Byte() % 8));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    TInput In(Data, Size);
    TDispatcherFixture F;
    F.Main.DeferQuestion = false;
    SetUpState(In, F);
    int MessageRows = 0, RequestRows = 0;
    // The call fills in the row count, which the steps use as a divisor, so it must come before
    // the loop and be above zero.
    const TMessageDecoderEntry* MessageTable = MessageDecoderTable(MessageRows);
    const TRequestAnswerEntry* RequestTable = RequestAnswerTable(RequestRows);
    // At most 24 steps run, which bounds the time one input takes; bytes left after them are
    // ignored.
    for (int Step = 0; Step < 24 && !In.Empty(); ++Step) {
        switch (In.Byte() % 5) {
        case 0: {
            const int Code = MessageTable[In.Byte() % MessageRows].Code;
            F.Message(Code, Values(In));
            break;
        }
        case 1:
            F.Message(In.Pick(OtherMessages), Values(In));
            break;
        case 2:
        case 3: {
            const bool FromTable = In.Bool();
            const int Code =
                FromTable ? RequestTable[In.Byte() % RequestRows].RequestCode : In.Pick(OtherRequests);
            const TRequestAnswerEntry* Row = FindRequestAnswer(Code);
            const std::uint8_t Verdict = In.Byte();
            // Half of the verdict bytes mean success. The others spread over 0 to
            // RequestResultCount + 1, so values past the count are tried too.
            const TRequestResult Result =
                Verdict < 128 ? rrSuccess : TRequestResult(Verdict % (RequestResultCount + 2));
            const QVariantList Request = Values(In);
            const bool WithAnswer = In.Bool();
            // Row is null for a code that the table lacks, so it is tested first. The choosing
            // byte is drawn only when the row names an answer code.
            const int AnswerCode = Row && Row->AnswerCode && In.Bool() ? Row->AnswerCode : In.Byte();
            // Zero stands for no answer here, so a drawn code of 0 becomes 1 when an answer is
            // wanted.
            F.Answer(Code, Request, Result, WithAnswer ? (AnswerCode ? AnswerCode : 1) : 0, Values(In));
            break;
        }
        default:
            // Running the clock between steps lets scheduled work meet half-changed state, not
            // just the final one.
            F.Clock.RunAll();
            break;
        }
    }
    // Runs what the last steps scheduled while the fixture still exists.
    F.Clock.RunAll();
    return 0;
}
