// Text at the size of the title screen's description: a 430-character
// Russian text at 18 pixels, word-wrapped in 593 pixels.
//
// BM_FirstLayout makes every glyph from nothing (fonts, outlines, AGG,
// textures) and lays the text out; BM_LayoutFromCache does the same while
// the glyph textures are already in the table; BM_CachedRedraw draws the
// laid-out text again, a whole frame each iteration (clear, the text,
// present). The device draws only what changed between presented frames,
// so the text moves a pixel to and fro from frame to frame: its box is
// drawn every time.
//
// Quick mode (bench/support/quick.h): each benchmark briefly, once.
#include "bench/support/quick.h"
#include "bench/support/scenes.h"
#include "framework/render/IMResourceManager.h"
#include "framework/text/IMTextView.h"
#include "framework/window/IMWindow.h"
#include "platform/d3d9.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

const wchar_t kDescription[] =
    L"Тренажер развивает точность и быстроту движений мышью. По экрану плывут мыльные "
    L"пузыри разного размера: каждый нужно успеть лопнуть щелчком левой кнопки, пока он не "
    L"улетел за край экрана. С каждым новым пузырём задание становится сложнее: пузыри "
    L"уменьшаются и летят всё быстрее. В конце упражнения программа покажет, сколько пузырей "
    L"ты пропустил, сколько раз промахнулся и за какое время в среднем успевал поймать пузырь. "
    L"Удачи!!";

std::unique_ptr<IMTextView> Description()
{
    struct View : IMTextView {};
    std::unique_ptr<IMTextView> view(new View());
    view->SetRect(RECT{100, 200, 693, 436});
    view->wordWrap = true;
    const int height = 18;
    const DWORD colour = 0xFF072134u;
    view->SetFormat(&colour, nullptr, nullptr, nullptr, &height, nullptr, nullptr);
    return view;
}

void BM_FirstLayout(benchmark::State& state)
{
    IMResourceManager& manager = *IMResourceManager::Instance();
    for (auto _ : state) {
        state.PauseTiming();
        // Nothing cached: no font, no outline, no glyph texture.
        manager.fonts.reset();
        std::unique_ptr<IMTextView> view = Description();
        state.ResumeTiming();
        view->SetText(kDescription);
        benchmark::DoNotOptimize(view->GetGlyphCount());
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    state.counters["glyphs"] = static_cast<double>(std::wstring(kDescription).size());
}

void BM_LayoutFromCache(benchmark::State& state)
{
    std::unique_ptr<IMTextView> holder = Description();
    holder->SetText(kDescription);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<IMTextView> view = Description();
        state.ResumeTiming();
        view->SetText(kDescription);
        benchmark::DoNotOptimize(view->GetGlyphCount());
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}

void BM_CachedRedraw(benchmark::State& state)
{
    IMResourceManager& manager = *IMResourceManager::Instance();
    IDirect3DDevice9* device = manager.Device();
    std::unique_ptr<IMTextView> view = Description();
    view->SetText(kDescription);
    int frame = 0;
    double share = 0;
    for (auto _ : state) {
        manager.originX = frame++ % 2;
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
        device->BeginScene();
        view->Draw();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        share += benchsupport::FrameShare(benchsupport::ChangedBox());
    }
    manager.originX = 0;
    state.counters["lines"] = static_cast<double>(view->GetLineStarts().size());
    state.counters["drawn_share"] = benchmark::Counter(share, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_FirstLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutFromCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedRedraw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const RECT rect{0, 0, 800, 600};
    IMWindow* window = IMWindow::Create(nullptr, &rect, L"Text benchmark", false, nullptr);
    // Frames stay in the device; what it drew of each is noted.
    benchsupport::InstallChangeCapture();
    benchsupport::InitializeBenchmarks(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete window;
    return 0;
}
