// A combo box of 100,000 choices: opening its drop-down (rebuilding the rows, laying out and
// painting the list) and narrowing it by a search text (filtering and painting the rows in view).
// Printed: the median time of each and its ratio to filtering the same strings in a plain loop,
// measured in the same run.

#include "BenchReport.h"
#include "components/KELMCombobox/KELMCombobox.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int Choices = 100000;

QStringList& Strings() {
    static QStringList List = [] {
        QStringList L;
        L.reserve(Choices);
        for (int I = 0; I < Choices; ++I)
            L << QStringLiteral("SYM%1.x").arg(I, 6, 10, QLatin1Char('0'));
        return L;
    }();
    return List;
}

std::unique_ptr<TKELMCombobox>& Combo() {
    static std::unique_ptr<TKELMCombobox> C = [] {
        auto P = std::make_unique<TKELMCombobox>();
        P->SetItems(Strings());
        P->Filter().SetVisible(true);
        P->show();
        return P;
    }();
    return C;
}

void Paint(QWidget* W) {
    static QImage Canvas(400, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter P(&Canvas);
    W->render(&P);
}

void BM_OpenList(benchmark::State& State) {
    auto& C = Combo();
    for (auto _ : State) {
        C->DropDown();
        Paint(C->ListBox());
        C->CloseUp();
    }
}

void BM_SearchList(benchmark::State& State) {
    auto& C = Combo();
    C->DropDown();
    for (auto _ : State) {
        C->ApplyFilter(QStringLiteral("9999"));
        Paint(C->ListBox());
        C->ApplyFilter(QStringLiteral("12"));
        Paint(C->ListBox());
    }
    C->CloseUp();
}

// The baseline: the same two searches over the same strings in a plain loop.
void BM_Baseline_PlainFilter(benchmark::State& State) {
    const QStringList& L = Strings();
    for (auto _ : State) {
        std::vector<int> Hits;
        for (const QString& S : {QStringLiteral("9999"), QStringLiteral("12")})
            for (int I = 0; I < L.size(); ++I)
                if (L.at(I).contains(S, Qt::CaseInsensitive))
                    Hits.push_back(I);
        benchmark::DoNotOptimize(Hits.data());
    }
}

void Setup(benchmark::internal::Benchmark* B) {
    B->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_OpenList)->Apply(Setup);
BENCHMARK(BM_SearchList)->Apply(Setup);
BENCHMARK(BM_Baseline_PlainFilter)->Apply(Setup);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int AppArgc = 1;
    QApplication App(AppArgc, argv);
    benchmark::Initialize(&argc, argv);
    TMedianReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    const double Base = Reporter.Times["BM_Baseline_PlainFilter"];
    std::printf(
        "\n100,000 choices (median), as a ratio to filtering the strings in a plain loop (%.3f ms):\n", Base);
    for (const char* Name : {"BM_OpenList", "BM_SearchList"}) {
        const double Time = Reporter.Times[Name];
        if (Time > 0 && Base > 0)
            std::printf("%-16s %9.3f ms, %6.2f x\n", Name, Time, Time / Base);
    }
    Combo().reset();
    return 0;
}
