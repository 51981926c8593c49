// The exercise in the headless main window, as the program runs it:
// - the frame time while a bubble flies: one update pass of the control tree
//   and one render pass, on one core. The device draws only what changed
//   since the frame before, so each timed frame comes a frame's time
//   (13 ms, on the platform clock, driven here) after the last, as at the
//   display's rate: the bubble has moved. Between timed frames, untimed, a
//   whole loop pass (messages, timers: the next bubble's launch) at the
//   same time, which draws nothing new;
// - the time from a click posted at a bubble's centre to the end of the loop
//   pass whose frame first shows the burst's first stage. The burst's first
//   stage is due 40 ms after the pop by design; the rest is the program's.
#include <benchmark/benchmark.h>

#include "app/App.h"
#include "app/exercise/Bubble.h"
#include "app/exercise/description.h"
#include "bench/support/quick.h"
#include "platform/clock.h"
#include "platform/kernel32.h"
#include "platform/user32.h"

#include <cstdlib>
#include <string>

namespace {

double Seconds()
{
    LARGE_INTEGER now;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The application with a run in progress that does not end while measured.
App& RunningExercise()
{
    static App* app = nullptr;
    if (app)
        return *app;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    char folder[] = "/tmp/kvarlop-bench-XXXXXX";
    if (const char* made = mkdtemp(folder))
        setenv("XDG_DATA_HOME", made, 1);
    app = &IMApp<App>::Instance(exercise::kInstanceName, 0);
    app->bubbleCount = 1000000;
    app->initialSpeed = app->finalSpeed = 10;
    app->StartWithPupil(L"", nullptr);
    // Esc skips the instruction: the run starts.
    PostMessageW(IMWindow::Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
    for (int i = 0; i < 5 || !app->exerciseDialog; ++i)
        IMWindow::RunPass(app->mainWindow);
    return *app;
}

void Pass(App& app)
{
    IMWindow::RunPass(app.mainWindow);
}

bool CentreOnScreen(App& app, POINT* centre)
{
    if (!app.bubble || app.bubble->IsPlaying())
        return false;
    RECT r;
    app.bubble->GetRect(&r);
    *centre = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return centre->x >= 60 && centre->x < 740 && centre->y >= 60 && centre->y < 540;
}

RECT BubbleRect(App& app)
{
    RECT r{0, 0, 0, 0};
    if (app.bubble)
        app.bubble->GetRect(&r);
    return r;
}

void BM_FrameWhileABubbleFlies(benchmark::State& state)
{
    App& app = RunningExercise();
    IMWindow* window = app.mainWindow;
    const IMEvent update(window, IMEVENT_UPDATE);
    platform::clock::Drive();
    double moved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Pass(app);
        const RECT before = BubbleRect(app);
        platform::clock::AdvanceMs(13);
        state.ResumeTiming();
        window->OnUpdate(update);
        window->SetDirty(true);
        window->Render();
        state.PauseTiming();
        const RECT after = BubbleRect(app);
        moved += before.left != after.left || before.top != after.top;
        state.ResumeTiming();
    }
    platform::clock::Release();
    // The share of the timed frames in which the bubble had moved.
    state.counters["moved"] = benchmark::Counter(moved, benchmark::Counter::kAvgIterations);
}

void BM_ClickToFirstBurstFrame(benchmark::State& state)
{
    App& app = RunningExercise();
    const HWND hwnd = IMWindow::Handle();
    for (auto _ : state) {
        POINT centre{0, 0};
        const double waitStart = Seconds();
        while (!CentreOnScreen(app, &centre) && Seconds() - waitStart < 10.0)
            Pass(app);
        PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(centre.x, centre.y));
        Pass(app);
        const int popped = app.run.poppedCount;
        const double start = Seconds();
        PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
        PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(centre.x, centre.y));
        Bubble* bubble = nullptr;
        while (Seconds() - start < 2.0) {
            Pass(app);
            bubble = app.bubble;
            if (app.run.poppedCount > popped && bubble && bubble->GetFrame() >= 1)
                break;
        }
        state.SetIterationTime(Seconds() - start);
        if (app.run.poppedCount == popped)
            state.SkipWithError("the click popped nothing");
    }
}
} // namespace

int main(int argc, char** argv)
{
    benchsupport::InitializeBenchmarks(&argc, argv);
    auto* frame =
        benchmark::RegisterBenchmark("BM_FrameWhileABubbleFlies", BM_FrameWhileABubbleFlies)
            ->Unit(benchmark::kMillisecond);
    if (!benchsupport::Quick())
        frame->MinTime(2.0);
    benchmark::RegisterBenchmark("BM_ClickToFirstBurstFrame", BM_ClickToFirstBurstFrame)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(benchsupport::Iterations(30));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
