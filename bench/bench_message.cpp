// A message of 10,000 account records of 39 values each (390,000 values): build, compress and
// encipher it, then inflate, decipher and decode it. Prints the receive path's time as a ratio to a
// raw zlib inflate of the same bytes measured in the same run.
#include "BenchReport.h"

#include "NetworkLayer/cipher/CipherClasses.h"
#include "NetworkLayer/unit_Messaging.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <zlib.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Records = 10000;
constexpr int AccountCode = 34; // in the enciphered set

QVariantList AccountValues() {
    static const char* Names[] = {"John Smith", "Maria Ivanova", "Chen Wei", "Ahmed Hassan", "Olga Petrova"};
    static const char* Groups[] = {"demo-usd", "real-eur", "vip", "standard", "pro-ecn"};
    static const char* Countries[] = {"Germany", "Russia", "China", "Egypt", "Mongolia"};
    QVariantList V;
    V.reserve(Records * 39);
    for (int I = 0; I < Records; ++I) {
        const int K = I % 5;
        V << QVariant(100000 + I)                                         // account ID
          << QVariant(QString::fromLatin1(Names[K]) + QString::number(I)) // name
          << QVariant(QString::fromLatin1(Groups[K]))                     // group
          << QVariant(QStringLiteral("user%1@example.com").arg(I))        // e-mail
          << QVariant(QString::fromLatin1(Countries[K]))                  // country
          << QVariant(QStringLiteral("City %1").arg(I % 97))              // city
          << QVariant(QStringLiteral("Main street %1, flat %2").arg(I % 300).arg(I % 40))
          << QVariant(QStringLiteral("+49 30 %1").arg(1000000 + I)) // phone
          << QVariant(QString())                                    // comment, mostly empty
          << QVariant(QStringLiteral("ID%1").arg(I * 7))            // document
          << QVariant(qint32(K + 1))                                // group ID
          << QVariant(qint32(100))                                  // leverage
          << QVariant(qint32(I % 3))                                // status
          << QVariant(qint32(0)) << QVariant(qint32(I % 11));       // agent, broker
        for (int D = 0; D < 12; ++D)
            V << QVariant(1000.0 * K + I * 0.37 + D); // balance, credit, equity ...
        V << DateTimeVariant(45000.0 + I / 1000.0) << DateTimeVariant(45100.5 + I / 2000.0)
          << DateTimeVariant(45200.25); // registration, last login, update
        V << QVariant(I % 2 == 0) << QVariant(true) << QVariant(false) << QVariant(I % 7 == 0); // flags
        V << QVariant::fromValue(quint8(K)) << QVariant::fromValue(quint8(2));          // type, rights
        V << QVariant(qint64(5000000000LL + I)) << QVariant::fromValue(qint16(I % 100)) // login ID, digits
          << QVariant(quint32(I * 3u));                                                 // colour
    }
    return V;
}

struct TFixture {
    TKelmRijndael Cipher;
    QByteArray Compressed; // the body as it arrives: deflated, value block enciphered
    qsizetype InflatedSize = 0;
    int Values = 0;
    TFixture() {
        Cipher.SetKeySize(ks128);
        Cipher.SetKey(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"));
        TBaseMessage M(AccountCode, AccountValues());
        Values = int(M.ListParameters.size());
        int64_t Length = 0;
        Compressed = M.GenerateMessage(Length, &Cipher);
        QByteArray Copy = Compressed;
        DecompressStream(Copy);
        InflatedSize = Copy.size();
    }
};

TFixture& Fixture() {
    static TFixture F;
    return F;
}

void BM_BuildCompressEncipher(benchmark::State& State) {
    const QVariantList Values = AccountValues();
    auto& F = Fixture();
    for (auto _ : State) {
        TBaseMessage M(AccountCode, Values);
        int64_t Length = 0;
        benchmark::DoNotOptimize(M.GenerateMessage(Length, &F.Cipher));
    }
}

void BM_RawInflate(benchmark::State& State) {
    auto& F = Fixture();
    for (auto _ : State) {
        QByteArray Out(F.InflatedSize, Qt::Uninitialized);
        uLongf Size = uLongf(Out.size());
        if (uncompress(reinterpret_cast<Bytef*>(Out.data()), &Size,
                       reinterpret_cast<const Bytef*>(F.Compressed.constData()),
                       uLong(F.Compressed.size())) != Z_OK)
            State.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(Out.data());
        State.PauseTiming();
        Out = QByteArray();
        State.ResumeTiming();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * F.InflatedSize);
}

void BM_InflateDecipherDecode(benchmark::State& State) {
    auto& F = Fixture();
    for (auto _ : State) {
        QByteArray Body = F.Compressed;
        DecompressStream(Body);
        auto M = std::make_unique<TBaseMessage>(AccountCode, Body, &F.Cipher);
        if (M->IsWrong() || M->ListParameters.size() != F.Values)
            State.SkipWithError("decode failed");
        benchmark::DoNotOptimize(M->ListParameters.data());
        // Freeing the message and the body is not part of the receive path's cost.
        State.PauseTiming();
        M.reset();
        Body = QByteArray();
        State.ResumeTiming();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * F.InflatedSize);
}

} // namespace

BENCHMARK(BM_BuildCompressEncipher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawInflate)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_InflateDecipherDecode)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    // glibc moves its mmap threshold and trims the heap as large blocks come and go, so without
    // fixed settings each benchmark's page faults depend on which one ran before it.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    std::vector<char*> Args(argv, argv + argc);
    char Interleave[] = "--benchmark_enable_random_interleaving=true";
    Args.push_back(Interleave);
    int Count = int(Args.size());
    benchmark::Initialize(&Count, Args.data());
    auto& F = Fixture();
    std::printf("message: %d values, body %lld bytes compressed, %lld inflated\n", F.Values,
                static_cast<long long>(F.Compressed.size()), static_cast<long long>(F.InflatedSize));
    TMedianReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    const double Raw = Reporter.Times["BM_RawInflate"];
    const double Receive = Reporter.Times["BM_InflateDecipherDecode"];
    if (Raw > 0 && Receive > 0)
        PrintGoal("inflate + decipher + decode / raw inflate (medians)", Receive / Raw, "x", 1.3);
    // On a busy machine real time waits for the processor; the processor time shows the work alone.
    const double RawCpu = Reporter.CpuTimes["BM_RawInflate"];
    const double ReceiveCpu = Reporter.CpuTimes["BM_InflateDecipherDecode"];
    if (RawCpu > 0 && ReceiveCpu > 0)
        std::printf("the same in processor time: %.2fx\n", ReceiveCpu / RawCpu);
    benchmark::Shutdown();
    return 0;
}
