// The margin and profit sums of accounts and filters, checked value for value against a plain
// account-by-account computation (the way the sums were taken before they shared the symbol facts of
// a pass): the same grouping of names without regard to case, the same order of the names, the same
// carrying and rounding.

#include "model/Structure.h"
#include "model/nlSymbolsList.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

using namespace Structure;

namespace {

double CarryTo15Digits(double Value) {
    if (Value == 0 || !std::isfinite(Value)) {
        return Value;
    }
    char Buf[32];
    const auto End = std::to_chars(Buf, Buf + sizeof Buf, Value, std::chars_format::scientific, 14);
    double Carried = Value;
    std::from_chars(Buf, End.ptr, Carried);
    return Carried;
}

// One account's margin, symbol by symbol name as the server list knows it at the time of the call.
double PlainMargin(const TPositions& Positions) {
    struct TSides {
        QString Name;
        double Buy = 0;
        double Sell = 0;
    };
    std::vector<TSides> Sums;
    for (int I = 0; I < Positions.Count(); ++I) {
        const TPosition* P = Positions.At(I);
        const TSymbol* S = P->Symbol.get();
        const QString Name = S ? S->SymbolName() : QString();
        auto It = std::find_if(Sums.begin(), Sums.end(), [&](const TSides& X) {
            return X.Name.compare(Name, Qt::CaseInsensitive) == 0;
        });
        if (It == Sums.end()) {
            It = Sums.insert(Sums.end(), TSides{Name});
        }
        if (P->PositionType == 105) {
            It->Buy = CarryTo15Digits(It->Buy + P->Margin);
        } else if (P->PositionType == 104) {
            It->Sell = CarryTo15Digits(It->Sell + P->Margin);
        }
    }
    std::sort(Sums.begin(), Sums.end(), [](const TSides& A, const TSides& B) {
        return A.Name.compare(B.Name, Qt::CaseInsensitive) < 0;
    });
    const auto List = nlSymbolsList::SymbolsList();
    long double Total = 0;
    for (const TSides& X : Sums) {
        const nlSymbolsList::TSymbol* Server = List ? List->GetFI(X.Name) : nullptr;
        switch (Server ? Server->CoverageMarginStrategy : cmsOff) {
        case cmsOff:
            Total += (long double)X.Buy + X.Sell;
            break;
        case cmsMax:
            Total += X.Buy > X.Sell ? X.Buy : X.Sell;
            break;
        case cms10PercentageOfMin: {
            const long double Larger = X.Buy > X.Sell ? X.Buy : X.Sell;
            const long double Smaller = X.Buy >= X.Sell ? X.Sell : X.Buy;
            Total += Larger - 0.9L * Smaller;
            break;
        }
        default:
            break;
        }
    }
    return double(RoundCentsEven(Total));
}

bool SameBits(double A, double B) {
    return std::memcmp(&A, &B, sizeof A) == 0;
}

// Accounts holding random positions in symbols whose names repeat but for case, one the server
// list does not know, and none at all; margins with many decimals so that carrying matters.
class MarginSums : public ::testing::Test {
protected:
    void SetUp() override {
        FList = std::make_shared<nlSymbolsList::TSymbolsList>();
        for (int I = 0; I < 6; ++I) {
            nlSymbolsList::TSymbol* S = FList->AddSymbol(QStringLiteral("SYM%1").arg(I));
            S->ContractSize = 100000;
            S->CoverageMarginStrategy = Unit_QueryTypes::TSymbolCoverageMarginStrategy(I % 3);
        }
        // The lower-case twin of SYM1 is a server symbol of its own with another strategy.
        FList->AddSymbol(QStringLiteral("sym1"))->CoverageMarginStrategy = cmsOff;
        nlSymbolsList::SetSymbolsList(FList);
        const QStringList Names = {QStringLiteral("SYM0"), QStringLiteral("SYM1"), QStringLiteral("sym1"),
                                   QStringLiteral("Sym2"), QStringLiteral("SYM3"), QStringLiteral("SYM4"),
                                   QStringLiteral("SYM5"), QStringLiteral("OTHER"), QStringLiteral("sym0")};
        for (const QString& Name : Names) {
            auto* S = new TSymbol;
            S->SetSymbolName(Name);
            S->SetDigits(5);
            Data.Symbols()->Add(S);
        }
        QRandomGenerator Random(62);
        int PositionID = 1;
        for (int A = 1; A <= 3000; ++A) {
            TTrader* T = Data.MainFilter()->AddTrader(A);
            const int Count = int(Random.bounded(9));
            for (int P = 0; P < Count; ++P) {
                auto* Position = new TPosition(PositionID++);
                Position->Client = T;
                const int Pick = int(Random.bounded(Names.size() + 1));
                Position->Symbol = Pick < Names.size() ? Data.Symbols()->At(Pick) : nullptr;
                const uint8_t Sides[] = {104, 105, 105, 104, 100};
                Position->PositionType = Sides[Random.bounded(5)];
                Position->Margin = double(Random.bounded(10000000)) / 1000.0 + 0.005 * Random.bounded(3);
                T->Positions->IsPositionAdded(Position);
            }
        }
    }
    void TearDown() override { nlSymbolsList::SetSymbolsList(nullptr); }

    // Every account's margin and the filter's sum equal the plain computation bit for bit.
    void ExpectSameAsPlain(const char* When) {
        TMainFilter* Main = Data.MainFilter();
        double Sum = 0;
        int Differ = 0;
        for (int I = 0; I < Main->Count(); ++I) {
            const TTrader* T = Main->GetTrader(I);
            const double Plain = PlainMargin(*T->Positions);
            Differ += SameBits(T->Positions->Margin(), Plain) ? 0 : 1;
            Sum += Plain;
        }
        EXPECT_EQ(Differ, 0) << When;
        EXPECT_TRUE(SameBits(Main->Pladge(), Sum)) << When << ": " << Main->Pladge() << " against " << Sum;
    }

    TData Data;
    std::shared_ptr<nlSymbolsList::TSymbolsList> FList;
};

} // namespace

TEST_F(MarginSums, AccountsAndFilterMatchThePlainSumAcrossPassesThatChangeSymbols) {
    ExpectSameAsPlain("first pass");
    ExpectSameAsPlain("second pass over the same model");
    // Between passes a strategy changes, a symbol is renamed into another's case-insensitive name
    // and one is freed: nothing of the previous pass may linger.
    FList->GetFI(QStringLiteral("SYM2"))->CoverageMarginStrategy = cmsMax;
    Data.Symbols()->At(4)->SetSymbolName(QStringLiteral("sym5"));
    Data.Symbols()->DeleteSymbolByName(QStringLiteral("OTHER"));
    ExpectSameAsPlain("after the symbols changed");
}
