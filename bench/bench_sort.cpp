// Sorting 100,000 accounts by a text member (e-mail, in the locale without case) and by a floating
// member (registration date) the way a grid sort does it: the keys and IDs read from the accounts,
// the stable sort of the keys, the IDs in sorted order. Each is printed as a ratio to
// std::stable_sort of the same keys already in a vector, compared the same way, measured in the
// same run. Goals: texts at most 1.5, floats at most 1.0.

#include "BenchReport.h"

#include "grids/KELMStructureArray.h"
#include "model/Structure.h"

#include <QCollator>
#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace Structure;

namespace {

constexpr int AccountCount = 100000;

struct TBenchAccounts {
    TData Data;
    std::vector<TTrader*> Accounts;
    std::vector<QString> Emails;
    std::vector<double> Dates;

    TBenchAccounts() {
        std::mt19937 Random(1);
        const char* Words[] = {"anna", "Boris", "clara", "Dmitri", "elena", "Fyodor", "galina", "Igor"};
        for (int ID = 1; ID <= AccountCount; ++ID) {
            TTrader* T = Data.MainFilter()->AddTrader(ID);
            // Many shared prefixes and case differences, some exact duplicates.
            T->Email = QStringLiteral("%1.%2@example.org")
                           .arg(QLatin1String(Words[Random() % 8]))
                           .arg(Random() % 50000);
            T->RegistrationDate = 40000.0 + double(Random() % 5000000) / 1000.0;
            Accounts.push_back(T);
            Emails.push_back(T->Email);
            Dates.push_back(T->RegistrationDate);
        }
    }
};

TBenchAccounts& Bench() {
    static TBenchAccounts Accounts;
    return Accounts;
}

std::vector<int> SortedIDs(const char* Field) {
    const TSortSnapshot Snapshot = TakeSortSnapshot(Bench().Accounts, QString::fromLatin1(Field), QString());
    const std::vector<int> Order = SortSnapshot(Snapshot, true);
    std::vector<int> IDs;
    IDs.reserve(Order.size());
    for (int Index : Order) {
        IDs.push_back(Snapshot.IDs[std::size_t(Index)]);
    }
    return IDs;
}

void BM_SortAccounts_Text(benchmark::State& State) {
    for (auto _ : State) {
        benchmark::DoNotOptimize(SortedIDs("Email"));
    }
}

void BM_Baseline_StableSortTexts(benchmark::State& State) {
    QCollator Collator{QLocale()};
    Collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (auto _ : State) {
        std::vector<QString> Keys = Bench().Emails;
        std::stable_sort(Keys.begin(), Keys.end(),
                         [&](const QString& L, const QString& R) { return Collator.compare(L, R) < 0; });
        benchmark::DoNotOptimize(Keys.data());
    }
}

void BM_SortAccounts_Float(benchmark::State& State) {
    for (auto _ : State) {
        benchmark::DoNotOptimize(SortedIDs("RegistrationDate"));
    }
}

void BM_Baseline_StableSortFloats(benchmark::State& State) {
    for (auto _ : State) {
        std::vector<double> Keys = Bench().Dates;
        std::stable_sort(Keys.begin(), Keys.end());
        benchmark::DoNotOptimize(Keys.data());
    }
}

void Runs(benchmark::internal::Benchmark* B) {
    B->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(7)->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK(BM_SortAccounts_Text)->Apply(Runs);
BENCHMARK(BM_Baseline_StableSortTexts)->Apply(Runs);
BENCHMARK(BM_SortAccounts_Float)->Apply(Runs);
BENCHMARK(BM_Baseline_StableSortFloats)->Apply(Runs);

int main(int argc, char** argv) {
    QCoreApplication App(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Both sides must produce the same order, or the ratio would compare different work.
    {
        QCollator Collator{QLocale()};
        Collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QString> Expected = Bench().Emails;
        std::stable_sort(Expected.begin(), Expected.end(),
                         [&](const QString& L, const QString& R) { return Collator.compare(L, R) < 0; });
        std::vector<QString> Got;
        for (int ID : SortedIDs("Email")) {
            Got.push_back(Bench().Emails[std::size_t(ID - 1)]);
        }
        if (Got != Expected) {
            std::fprintf(stderr, "the account sort and the baseline disagree\n");
            return 1;
        }
    }
    TMedianReporter Reporter;
    RunInterleaved(argc, argv, Reporter);
    const auto Ratio = [&](const char* Figure, const char* Name, const char* Baseline, double Goal) {
        const double Time = Reporter.Times[Name];
        const double Base = Reporter.Times[Baseline];
        if (Time > 0 && Base > 0) {
            PrintGoal(Figure, Time / Base, "x", Goal);
        }
    };
    Ratio("sort of texts / std::stable_sort", "BM_SortAccounts_Text", "BM_Baseline_StableSortTexts", 1.5);
    Ratio("sort of floats / std::stable_sort", "BM_SortAccounts_Float", "BM_Baseline_StableSortFloats", 1.0);
    return 0;
}
