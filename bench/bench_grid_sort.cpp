// A string grid set up as the risk desk's (SetupGridSorting, a merged totals row last) sorted by a
// date column (the grids' own form with seconds) and by an amount column (MoneyFormat's texts,
// every third with its currency after it), 10,000 and 100,000 rows, under C, en_US, de_DE and
// fi_FI. Each sort flips the direction, so every run reorders every row. Printed: the time of one
// sort, goals at most 20 ms at 10,000 rows and 250 ms at 100,000; beside it the ratio to
// std::stable_sort of the same values already read into a vector, measured in the same run.

#include "BenchReport.h"

#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "platform/grid/StringGrid.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const Locales[] = {"C", "en_US", "de_DE", "fi_FI"};
const int Sizes[] = {10000, 100000};
constexpr int cDateColumnID = 17; // Open date
constexpr int cAmountColumnID = 1;

struct TBenchCase {
    std::unique_ptr<TStringGrid> Grid;
    std::vector<double> Dates, Amounts;
};

// A grid of Rows shuffled rows and its totals row, in Locale.
TBenchCase MakeCase(const char* Locale, int Rows) {
    QLocale::setDefault(QLocale(QLatin1String(Locale)));
    TBenchCase Case;
    Case.Grid = std::make_unique<TStringGrid>();
    TStringGrid& Grid = *Case.Grid;
    Grid.SetAllColCount(3);
    Grid.SetRowCount(Rows + 2);
    Grid.SetCells(0, 0, QStringLiteral("Open date"));
    Grid.SetObjects(0, 0, cDateColumnID);
    Grid.SetCells(1, 0, QStringLiteral("Sum"));
    Grid.SetObjects(1, 0, cAmountColumnID);
    Grid.SetCells(2, 0, QStringLiteral("Deal"));
    std::mt19937 Random(7);
    for (int Row = 1; Row <= Rows; ++Row) {
        const double Date = 45000.0 + double(Random() % 100000000) / 100000.0;
        const double Amount = (double(Random() % 200000000) - 100000000.0) / 100.0;
        Case.Dates.push_back(Date);
        Case.Amounts.push_back(Amount);
        Grid.SetCells(0, Row, GridDateTimeText(Date, false, true));
        Grid.SetCells(1, Row, MoneyFormat::Format(Amount) + (Row % 3 == 0 ? QStringLiteral(" EUR") : QString()));
        Grid.SetCells(2, Row, QString::number(Row));
    }
    Grid.SetCells(0, Rows + 1, QStringLiteral("Total"));
    MergeTotalsRow(&Grid);
    SetupGridSorting(&Grid);
    return Case;
}

std::map<std::string, TBenchCase>& Cases() {
    static std::map<std::string, TBenchCase> All;
    return All;
}

std::string CaseName(const char* Locale, int Rows) {
    return std::string(Locale) + "/" + std::to_string(Rows);
}

void SortGrid(benchmark::State& State, const char* Locale, int Rows, int ColumnID) {
    QLocale::setDefault(QLocale(QLatin1String(Locale)));
    TStringGrid& Grid = *Cases()[CaseName(Locale, Rows)].Grid;
    const int Col = ColumnID == cDateColumnID ? 0 : 1;
    for (auto _ : State) {
        Grid.SetSortIndicator(Col, Grid.SortSettings.Column == Col && Grid.SortSettings.Direction == sdAscending
                                       ? sdDescending
                                       : sdAscending);
        Grid.QSort();
    }
}

void Baseline(benchmark::State& State, const char* Locale, int Rows) {
    const std::vector<double>& Values = Cases()[CaseName(Locale, Rows)].Dates;
    for (auto _ : State) {
        std::vector<double> Keys = Values;
        std::stable_sort(Keys.begin(), Keys.end());
        benchmark::DoNotOptimize(Keys.data());
    }
}

// Whether the grid's column stands in the order of Values, the totals row last.
bool InOrder(const TStringGrid& Grid, int Col, const std::vector<double>& Values, bool Dates) {
    const TGridSortKeyReader Reader;
    double Last = -1e300;
    for (int Row = 1; Row < Grid.RowCount() - 1; ++Row) {
        const TGridSortKey Key = Dates ? Reader.DateTime(Grid.Cells(Col, Row)) : Reader.Number(Grid.Cells(Col, Row));
        if (Key.IsText || Key.Number < Last)
            return false;
        Last = Key.Number;
    }
    return Grid.Cells(0, Grid.RowCount() - 1) == QLatin1String("Total") && int(Values.size()) == Grid.RowCount() - 2;
}

} // namespace

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    for (const char* Locale : Locales)
        for (const int Rows : Sizes)
            Cases()[CaseName(Locale, Rows)] = MakeCase(Locale, Rows);
    // Every sort must give the order of the values, or the figures would time wrong work.
    for (const char* Locale : Locales) {
        QLocale::setDefault(QLocale(QLatin1String(Locale)));
        TBenchCase& Case = Cases()[CaseName(Locale, 10000)];
        for (const int Col : {0, 1}) {
            Case.Grid->SetSortIndicator(Col, sdAscending);
            Case.Grid->QSort();
            if (!InOrder(*Case.Grid, Col, Col == 0 ? Case.Dates : Case.Amounts, Col == 0)) {
                std::fprintf(stderr, "%s: column %d is out of order after the sort\n", Locale, Col);
                Cases().clear();
                return 1;
            }
        }
    }
    for (const char* Locale : Locales)
        for (const int Rows : Sizes) {
            const std::string Name = CaseName(Locale, Rows);
            for (const auto& [Kind, ID] : {std::pair{"date", cDateColumnID}, {"amount", cAmountColumnID}})
                benchmark::RegisterBenchmark(("BM_GridSort/" + std::string(Kind) + "/" + Name).c_str(), SortGrid,
                                             Locale, Rows, ID)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(4)
                    ->Repetitions(5)
                    ->ReportAggregatesOnly(true);
            benchmark::RegisterBenchmark(("BM_Baseline_StableSort/" + Name).c_str(), Baseline, Locale, Rows)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(4)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
        }
    TMedianReporter Reporter;
    RunInterleaved(argc, argv, Reporter);
    for (const char* Locale : Locales)
        for (const int Rows : Sizes) {
            const std::string Name = CaseName(Locale, Rows);
            const double Base = Reporter.Times["BM_Baseline_StableSort/" + Name];
            for (const char* Kind : {"date", "amount"}) {
                const double Time = Reporter.Times["BM_GridSort/" + std::string(Kind) + "/" + Name];
                if (Time <= 0)
                    continue;
                const std::string Figure = std::string("sort by ") + Kind + ", " + Name + " rows";
                PrintGoal(Figure.c_str(), Time, " ms", Rows <= 10000 ? 20.0 : 250.0);
                if (Base > 0)
                    std::printf("  %.1fx std::stable_sort of the values read once\n", Time / Base);
            }
        }
    // The grids go before the application does.
    Cases().clear();
    return 0;
}
