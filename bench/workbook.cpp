// The results workbook of a school year: 30 pupils with 100 runs each
// (about 18,000 rows). Measures opening it, adding one run's rows and saving
// it, and refusing hostile files; then the peak memory (VmHWM) of each
// operation alone: each is done once in a process of its own, started
// after the files are made, beside the peak of the same process doing
// nothing (its floor: the libraries and the program).
//
// Quick mode (bench/support/quick.h): a small workbook, each benchmark once.
#include "bench/support/quick.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "framework/workbook/workbook.h"
#include "platform/codepage.h"

namespace {

int gPupils = 30;
int gRuns = 100;

std::string gFolder;

std::wstring PupilName(int i)
{
    return L"Ученик номер " + std::to_wstring(i + 1);
}

std::wstring WorkbookPath()
{
    return platform::Utf8ToWide(gFolder + u8"/07342 Тренажер «Кварлоп».xls");
}

// The rows one run of the exercise writes.
void AddRun(IMWorkbook& book, int run)
{
    book.AddRow(L"Время начала работы с упражнением", L"07-March-2011 09:05", L"String");
    book.AddRow(L"Количество пропущенных пузырей", std::to_wstring(run % 7), L"Number");
    book.AddRow(L"Количество промахов", std::to_wstring(run % 5), L"Number");
    book.AddRow(L"Среднее время полета пузыря, мс", std::to_wstring(1500 + run), L"Number");
    book.AddRow(L"Количество дополнительных вызовов инструкций", L"0", L"Number");
    book.AddRow(L"Общее время работы с упражнением. с.", std::to_wstring(60 + run), L"Number");
    book.AddEmptyRow();
}

void BuildSchoolYear()
{
    for (int pupil = 0; pupil < gPupils; ++pupil) {
        IMWorkbook book(WorkbookPath(), PupilName(pupil));
        for (int run = 0; run < gRuns; ++run)
            AddRun(book, run);
        if (!book.Save())
            std::abort();
    }
}

long PeakKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

void Report(benchmark::State& state)
{
    state.counters["file_MB"] =
        std::filesystem::file_size(platform::WidePathToUtf8(WorkbookPath())) / (1024.0 * 1024.0);
}

void BM_Open(benchmark::State& state)
{
    for (auto _ : state) {
        IMWorkbook book(WorkbookPath(), PupilName(gPupils / 2));
        benchmark::DoNotOptimize(book.Sheet());
    }
    Report(state);
}

void BM_AddRun(benchmark::State& state)
{
    IMWorkbook book(WorkbookPath(), PupilName(gPupils / 2));
    int run = 0;
    for (auto _ : state)
        AddRun(book, run++);
}

void BM_Save(benchmark::State& state)
{
    IMWorkbook book(WorkbookPath(), PupilName(gPupils / 2));
    std::wstring copy = platform::Utf8ToWide(gFolder + "/copy.xls");
    for (auto _ : state)
        if (!book.Save(copy))
            state.SkipWithError("save failed");
    Report(state);
}

// What the program does at the end of a run: open, add the run, save.
void BM_OpenAddSave(benchmark::State& state)
{
    const std::wstring scratch = platform::Utf8ToWide(gFolder + "/cycle.xls");
    std::filesystem::copy_file(platform::WidePathToUtf8(WorkbookPath()),
                               platform::WidePathToUtf8(scratch),
                               std::filesystem::copy_options::overwrite_existing);
    int run = 0;
    for (auto _ : state) {
        IMWorkbook book(scratch, PupilName(run % gPupils));
        AddRun(book, run++);
        if (!book.Save())
            state.SkipWithError("save failed");
    }
    Report(state);
}

// Hostile or absurd files are refused within a second, under 64 MB plus 24
// times their size: 150 KB of text behind three levels of entities that
// would expand it a thousandfold, and a 120 MB file.
void Refuse(benchmark::State& state, const std::string& name)
{
    const std::wstring path = platform::Utf8ToWide(gFolder + "/" + name);
    for (auto _ : state) {
        IMWorkbook book(path, L"П");
        if (book.GetFileName() == path)
            state.SkipWithError("the file was used");
    }
    state.counters["file_MB"] =
        std::filesystem::file_size(platform::WidePathToUtf8(path)) / (1024.0 * 1024.0);
}

void BM_RefuseNestedEntities(benchmark::State& state)
{
    Refuse(state, "entities.xls");
}

void BM_RefuseHugeFile(benchmark::State& state)
{
    Refuse(state, "huge.xls");
}

void MakeHostileFiles()
{
    std::ofstream entities(gFolder + "/entities.xls", std::ios::binary);
    entities << "<!DOCTYPE Workbook [<!ENTITY a \"" << std::string(150 << 10, 'x') << "\">";
    for (char level : {'b', 'c', 'd'}) {
        entities << "<!ENTITY " << level << " \"";
        for (int i = 0; i < 10; ++i)
            entities << '&' << char(level - 1) << ';';
        entities << "\">";
    }
    entities << "]><Workbook>&d;</Workbook>";
    std::ofstream(gFolder + "/huge.xls").close();
    std::filesystem::resize_file(gFolder + "/huge.xls", std::uintmax_t(120) << 20);
}

void RegisterBenchmarks()
{
    benchmark::RegisterBenchmark("BM_RefuseNestedEntities", BM_RefuseNestedEntities)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RefuseHugeFile", BM_RefuseHugeFile)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Open", BM_Open)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Save", BM_Save)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_OpenAddSave", BM_OpenAddSave)->Unit(benchmark::kMillisecond);
    // Last, and a year's worth of runs at most: the rows it adds stay in memory.
    benchmark::RegisterBenchmark("BM_AddRun", BM_AddRun)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(benchsupport::Iterations(gRuns));
}

// --- peak memory of one operation -----------------------------------------

const char* const kOperations[] = {
    "nothing", "open", "save a copy", "open, add, save", "refuse entities", "refuse huge file"};

// Does operation `which` of kOperations once; false when it went wrong.
bool DoOperation(int which)
{
    const std::wstring pupil = PupilName(gPupils / 2);
    switch (which) {
    case 0:
        return true;
    case 1: {
        IMWorkbook book(WorkbookPath(), pupil);
        return book.Sheet() != nullptr;
    }
    case 2: {
        IMWorkbook book(WorkbookPath(), pupil);
        return book.Save(platform::Utf8ToWide(gFolder + "/peak-copy.xls"));
    }
    case 3: {
        const std::string scratch = gFolder + "/peak-cycle.xls";
        std::filesystem::copy_file(platform::WidePathToUtf8(WorkbookPath()), scratch,
                                   std::filesystem::copy_options::overwrite_existing);
        IMWorkbook book(platform::Utf8ToWide(scratch), pupil);
        AddRun(book, 0);
        return book.Save();
    }
    default: {
        const std::wstring path =
            platform::Utf8ToWide(gFolder + (which == 4 ? "/entities.xls" : "/huge.xls"));
        IMWorkbook book(path, L"П");
        return book.GetFileName() != path;
    }
    }
}

// The peak of a process of this program that does operation `which` alone,
// in kilobytes; negative when it failed.
long PeakOfOperation(int which)
{
    const std::string command = "'/proc/" + std::to_string(getpid()) + "/exe' --peak " +
                                std::to_string(which) + " '" + gFolder + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    long peak = -1;
    if (std::fscanf(pipe, "%ld", &peak) != 1)
        peak = -1;
    return pclose(pipe) == 0 ? peak : -1;
}

// False when an operation failed.
bool ReportPeaks()
{
    std::printf("\npeak memory (VmHWM) of a process doing one operation once, MB\n"
                "%-18s %8s  %16s  %10s\n",
                "operation", "peak", "doing nothing", "difference");
    const long floor = PeakOfOperation(0);
    bool ok = floor >= 0;
    for (int which = 1; which < int(std::size(kOperations)); ++which) {
        const long peak = PeakOfOperation(which);
        if (peak < 0 || floor < 0) {
            std::printf("%-18s %8s\n", kOperations[which], "(failed)");
            ok = false;
            continue;
        }
        std::printf("%-18s %8.1f  %16.1f  %10.1f\n", kOperations[which], peak / 1024.0,
                    floor / 1024.0, (peak - floor) / 1024.0);
    }
    std::printf("file: %.1f MB, %d pupils with %d runs each\n",
                std::filesystem::file_size(platform::WidePathToUtf8(WorkbookPath())) /
                    (1024.0 * 1024.0),
                gPupils, gRuns);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // A process that measures one operation: --peak <operation> <folder>.
    if (argc == 4 && std::strcmp(argv[1], "--peak") == 0) {
        gFolder = argv[3];
        if (!DoOperation(std::atoi(argv[2])))
            return 1;
        std::printf("%ld\n", PeakKilobytes());
        return 0;
    }
    benchsupport::InitializeBenchmarks(&argc, argv);
    if (benchsupport::Quick()) {
        gPupils = 3;
        gRuns = 10;
    }
    char pattern[] = "/tmp/kvarlop-bench-workbook-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    gFolder = pattern;
    BuildSchoolYear();
    MakeHostileFiles();

    RegisterBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const bool ok = ReportPeaks();

    std::error_code ec;
    std::filesystem::remove_all(gFolder, ec);
    return ok ? 0 : 1;
}
