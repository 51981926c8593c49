/*
 * Keeps quick mode in one file-wide flag: TakeQuickFlag sets it from the environment or the
 * command line, Quick reads it, and InitializeBenchmarks takes the flag first, then passes the
 * remaining arguments to Google Benchmark with short-run options added in quick mode.
 */
#include "bench/support/quick.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace benchsupport {

namespace {

bool quick = false;

} // namespace

bool TakeQuickFlag(int* argc, char** argv)
{
    if (const char* env = std::getenv("KVARLOP_BENCH_QUICK"); env && *env == '1')
        quick = true;
    int kept = 0;
    for (int i = 0; i < *argc; ++i) {
        // argv[0] is never dropped, and the other arguments keep their order; e.g. {prog, --quick,
        // x} becomes {prog, x} with argc 2.
        if (i > 0 && std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
            continue;
        }
        argv[kept++] = argv[i];
    }
    if (kept < *argc)
        argv[kept] = nullptr;
    *argc = kept;
    return quick;
}

bool Quick()
{
    return quick;
}

void InitializeBenchmarks(int* argc, char** argv)
{
    TakeQuickFlag(argc, argv);
    std::vector<char*> args(argv, argv + *argc);
    static char shortTime[] = "--benchmark_min_time=0.0001";
    static char once[] = "--benchmark_repetitions=1";
    if (quick) {
        args.push_back(shortTime);
        args.push_back(once);
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    benchmark::ReportUnrecognizedArguments(count, args.data());
}

} // namespace benchsupport
