// One frame of the program's screens, built with the real controls in the
// real window: the window's update pass and its render pass (clear, paint
// down the tree, every quad through the resource manager and the software
// device, present). Against it, the same quads composited with pixman
// (OVER; bilinear where the quad shrinks its picture, nearest otherwise;
// the tint as a solid mask, or a coloured tint as a solid source through a
// white glyph). Prints each scene's ratio to pixman.
//
// Scenes: the exercise (the background "102" and one bubble "103" stretched
// to 512 × 471), the instruction (the background, eleven translucent
// 276 × 256 bubbles at 0xA5FFFFFF, the mouse and the pointer) and a text
// screen (the background and 400 glyph-sized 10 × 18 pictures tinted as text,
// with a 128-pixel bubble over them).
//
// Every timed frame moves, as the program's do: the window draws only what
// changed between presented frames, and a frame that repeats the last costs
// it next to nothing. Two kinds of frame:
// - moving: a bubble (the exercise's, the instruction's first, the one over
//   the text) moves a few pixels a frame; the device draws the box that
//   changed, and pixman redraws the same box, frame by frame (clipped to it:
//   the background and every quad that reaches into it);
// - whole: besides, the background moves a pixel to and fro, so that every
//   frame changes whole; both draw every quad over the whole frame.
// What a plain renderer would do in the moving case, drawing the whole
// frame, is pixman's column of the whole case.
//
// KVARLOP_BENCH_FRAMES=<folder> also saves each scene's frame from both.
#include "bench/support/scenes.h"
#include "framework/controls/IMStaticPictureBase.h"
#include "framework/render/IMResourceManager.h"
#include "framework/window/IMWindow.h"
#include "platform/d3d9.h"
#include "platform/present.h"
#include "platform/user32.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

typedef IMStaticPictureBase<IMTextureView> Picture;

// --- the window -----------------------------------------------------------

class Screen {
public:
    // shown false: presented frames stay in the device, so the frame costs
    // what the framework and the device do; shown true: they also go to the
    // window through SDL (headless, a software GL renderer).
    explicit Screen(bool shown)
    {
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        const RECT rect{0, 0, 800, 600};
        window = IMWindow::Create(nullptr, &rect, L"Render benchmark", false, nullptr);
        saved = platform::GetPresentFunction();
        if (!shown)
            benchsupport::InstallChangeCapture();
    }

    ~Screen()
    {
        pictures.clear();
        platform::SetPresentFunction(saved);
        delete window;
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    Picture* Add(int x, int y, const std::wstring& name, DWORD colour = 0xFFFFFFFF)
    {
        Picture* p = Picture::Create(window, x, y, name, 0, colour);
        pictures.push_back(p);
        return p;
    }

    // Joins the pictures to the window and draws once.
    void Settle()
    {
        for (Picture* p : pictures) {
            RECT r;
            placed.push_back(*p->GetRect(&r));
        }
        window->OnUpdate(IMEvent(window, IMEVENT_UPDATE));
        window->SetDirty(true);
        window->Render();
    }

    // Moves the pictures to where they are in frame `frame`: the bubble
    // `moving`, and in a whole change the background (picture 0).
    void Place(int frame, bool whole)
    {
        pictures[0]->SetRect(
            Moved(placed[0], whole ? benchsupport::BackgroundOffset(frame) : 0, 0));
        const POINT bubble = benchsupport::BubbleOffset(frame);
        pictures[moving]->SetRect(Moved(placed[moving], bubble.x, bubble.y));
    }

    // One frame as the main loop makes it: the update pass, then the render
    // pass.
    void Frame()
    {
        window->OnUpdate(IMEvent(window, IMEVENT_UPDATE));
        window->SetDirty(true);
        window->Render();
    }

    static RECT Moved(const RECT& r, int dx, int dy)
    {
        return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    }

    platform::d3d9test::Frame Shown()
    {
        return platform::d3d9test::LastPresentedFrame(IMResourceManager::Instance()->Device());
    }

    IMWindow* window = nullptr;
    std::vector<Picture*> pictures;
    // Each picture's place before it moves; the moving bubble.
    std::vector<RECT> placed;
    size_t moving = 1;

private:
    platform::PresentFunction saved = nullptr;
};

// The glyph pictures, white with their coverage in alpha.
void RegisterGlyphs()
{
    IMResourceManager& manager = *IMResourceManager::Instance();
    for (int g = 0; g < benchsupport::kGlyphKinds; ++g) {
        const std::wstring name = L"bench glyph " + std::to_wstring(g);
        const int id = manager.CreateEmptyTexture(name, benchsupport::kGlyphWidth,
                                                  benchsupport::kGlyphHeight, D3DFMT_A8R8G8B8);
        const std::vector<uint8_t> cover = benchsupport::GlyphCoverage(g);
        manager.FillTexture(id, [&cover](unsigned char* bits, int pitch, int) {
            for (int y = 0; y < benchsupport::kGlyphHeight; ++y)
                for (int x = 0; x < benchsupport::kGlyphWidth; ++x) {
                    const uint32_t a = cover[y * benchsupport::kGlyphWidth + x];
                    *reinterpret_cast<uint32_t*>(bits + y * pitch + x * 4) = a << 24 | 0xFFFFFF;
                }
        });
    }
}

using benchsupport::kSceneNames;

void BuildScene(Screen& screen, int which)
{
    screen.Add(0, 0, L"102");
    if (which == 0) {
        Picture* bubble = screen.Add(150, 60, L"103");
        bubble->SetSize(512, 471);
        bubble->hitThreshold = 1;
    } else if (which == 1) {
        for (const POINT& p : benchsupport::kInstructionBubbles) {
            Picture* bubble = screen.Add(p.x, p.y, L"103", 0xA5FFFFFF);
            bubble->SetSize(276, 256);
        }
        screen.Add(451, 347, L"PrintButton");
        screen.Add(470, 380, L"ExitButton");
    } else {
        RegisterGlyphs();
        for (int i = 0; i < benchsupport::kTextGlyphs; ++i) {
            const POINT at = benchsupport::TextGlyphAt(i);
            screen.Add(at.x, at.y,
                       L"bench glyph " + std::to_wstring(benchsupport::TextGlyphKind(i)),
                       0xFF072134);
        }
        const RECT& b = benchsupport::kTextBubble;
        screen.moving = screen.pictures.size();
        screen.Add(b.left, b.top, L"103")->SetSize(b.right - b.left, b.bottom - b.top);
    }
    screen.Settle();
}

// --- pixman ---------------------------------------------------------------

// The pictures of a screen as pixman draws them.
class PixmanScene {
public:
    explicit PixmanScene(const Screen& screen) : target(800 * 600)
    {
        dest = pixman_image_create_bits(PIXMAN_a8r8g8b8, 800, 600, target.data(), 800 * 4);
        IMResourceManager& manager = *IMResourceManager::Instance();
        for (Picture* p : screen.pictures) {
            Quad q;
            p->GetRect(&q.dest);
            p->GetSourceRect(&q.source);
            q.colour = p->colour;
            q.image = ImageOf(manager, p->GetTextureId());
            if (q.colour != 0xFFFFFFFF && !solids.count(q.colour))
                solids[q.colour] = benchsupport::TintImage(q.colour);
            quads.push_back(q);
        }
        placed = quads;
        moving = screen.moving;
    }

    ~PixmanScene()
    {
        for (auto& s : solids)
            pixman_image_unref(s.second);
        for (auto& i : images)
            pixman_image_unref(i.second);
        pixman_image_unref(dest);
    }

    PixmanScene(const PixmanScene&) = delete;
    PixmanScene& operator=(const PixmanScene&) = delete;

    // Moves the quads as Screen::Place moves the pictures.
    void Place(int frame, bool whole)
    {
        quads[0].dest =
            Screen::Moved(placed[0].dest, whole ? benchsupport::BackgroundOffset(frame) : 0, 0);
        const POINT bubble = benchsupport::BubbleOffset(frame);
        quads[moving].dest = Screen::Moved(placed[moving].dest, bubble.x, bubble.y);
    }

    // Draws the frame inside `box` alone (clipped to it), as the device
    // draws the box that changed.
    void Frame(const RECT& box)
    {
        const int bx0 = std::max<int>(box.left, 0), by0 = std::max<int>(box.top, 0);
        const int bx1 = std::min<int>(box.right, 800), by1 = std::min<int>(box.bottom, 600);
        if (bx0 >= bx1 || by0 >= by1)
            return;
        pixman_region32_t clip;
        pixman_region32_init_rect(&clip, bx0, by0, unsigned(bx1 - bx0), unsigned(by1 - by0));
        pixman_image_set_clip_region32(dest, &clip);
        pixman_region32_fini(&clip);
        pixman_fill(target.data(), 800, 32, bx0, by0, bx1 - bx0, by1 - by0, 0xFF000000);
        for (const Quad& q : quads) {
            const int dw = q.dest.right - q.dest.left, dh = q.dest.bottom - q.dest.top;
            const int sw = q.source.right - q.source.left, sh = q.source.bottom - q.source.top;
            // The part of the destination in the box.
            const int x0 = std::max<int>(q.dest.left, bx0), y0 = std::max<int>(q.dest.top, by0);
            const int x1 = std::min<int>(q.dest.right, bx1), y1 = std::min<int>(q.dest.bottom, by1);
            if (x0 >= x1 || y0 >= y1)
                continue;
            pixman_transform_t t;
            pixman_transform_init_scale(&t, pixman_double_to_fixed(double(sw) / dw),
                                        pixman_double_to_fixed(double(sh) / dh));
            pixman_image_set_transform(q.image, &t);
            const bool minified = sw > dw || sh > dh;
            pixman_image_set_filter(
                q.image, minified ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
            const int sx = x0 - q.dest.left, sy = y0 - q.dest.top;
            if (q.colour == 0xFFFFFFFF)
                pixman_image_composite32(PIXMAN_OP_OVER, q.image, nullptr, dest, sx, sy, 0, 0, x0,
                                         y0, x1 - x0, y1 - y0);
            else if ((q.colour & 0xFFFFFF) == 0xFFFFFF)
                pixman_image_composite32(PIXMAN_OP_OVER, q.image, solids[q.colour], dest, sx, sy, 0,
                                         0, x0, y0, x1 - x0, y1 - y0);
            else
                pixman_image_composite32(PIXMAN_OP_OVER, solids[q.colour], q.image, dest, 0, 0, sx,
                                         sy, x0, y0, x1 - x0, y1 - y0);
        }
    }

    platform::d3d9test::Frame Shown() { return {800, 600, target}; }

private:
    struct Quad {
        pixman_image_t* image;
        RECT dest, source;
        uint32_t colour;
    };

    // The picture's pixel copy, premultiplied (as pixman works); an opaque
    // picture is given as such. A texture keeps no copy of its pixels until
    // one is needed: it is taken here as the program takes it.
    pixman_image_t* ImageOf(IMResourceManager& manager, int id)
    {
        manager.TakePixelCopy(id);
        const IMTextureRecord& record = *manager.GetTextureRecord(id);
        const auto known = images.find(&record);
        if (known != images.end())
            return known->second;
        const int w = record.imageRect.right, h = record.imageRect.bottom;
        std::vector<uint32_t> pre(static_cast<size_t>(w) * h);
        bool opaque = true;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t c;
                std::memcpy(&c, &record.pixels[static_cast<size_t>(y) * record.pitch + x * 4], 4);
                opaque &= c >> 24 == 255;
                pre[static_cast<size_t>(y) * w + x] = benchsupport::Premultiplied(c);
            }
        pixels.push_back(std::move(pre));
        pixman_image_t* image = pixman_image_create_bits(opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8,
                                                         w, h, pixels.back().data(), w * 4);
        images[&record] = image;
        return image;
    }

    std::vector<uint32_t> target;
    pixman_image_t* dest;
    std::vector<std::vector<uint32_t>> pixels;
    std::map<const IMTextureRecord*, pixman_image_t*> images;
    std::map<uint32_t, pixman_image_t*> solids;
    std::vector<Quad> quads;
    std::vector<Quad> placed;
    size_t moving = 1;
};

// --- benchmarks -----------------------------------------------------------

const char* const kKinds[2] = {"moving", "whole"};

// The mean share of the frame the window's device drew, by scene and kind.
std::map<std::string, double> gShares;

void SaveFrame(const platform::d3d9test::Frame& frame, int scene, bool whole, const char* kind)
{
    if (const char* folder = std::getenv("KVARLOP_BENCH_FRAMES"))
        platform::d3d9test::SavePng(frame, std::string(folder) + "/render_" + kSceneNames[scene] +
                                               "_" + kKinds[whole] + "_" + kind + ".png");
}

void RunFrames(benchmark::State& state, bool shown)
{
    const int scene = static_cast<int>(state.range(0));
    const bool whole = state.range(1) != 0;
    Screen screen(shown);
    // Frame 0 is the one BuildScene drew.
    BuildScene(screen, scene);
    int frame = 1;
    double share = 0;
    for (auto _ : state) {
        screen.Place(frame++, whole);
        screen.Frame();
        benchmark::ClobberMemory();
        share += benchsupport::FrameShare(benchsupport::ChangedBox());
    }
    if (!shown)
        state.counters["drawn_share"] =
            benchmark::Counter(share, benchmark::Counter::kAvgIterations);
    state.SetLabel(std::string(kSceneNames[scene]) + " " + kKinds[whole]);
    // Reading the frame back makes the device keep a second buffer: only
    // when the frames are asked for, and after the timing.
    if (!shown && std::getenv("KVARLOP_BENCH_FRAMES"))
        SaveFrame(screen.Shown(), scene, whole, "window");
}

void BM_Frame(benchmark::State& state)
{
    RunFrames(state, false);
}
void BM_FrameShown(benchmark::State& state)
{
    RunFrames(state, true);
}

void BM_Pixman(benchmark::State& state)
{
    const int scene = static_cast<int>(state.range(0));
    const bool whole = state.range(1) != 0;
    Screen screen(false);
    BuildScene(screen, scene);
    // The boxes the window's device draws in the frames of one period of
    // the motion, for pixman to draw the same.
    std::vector<RECT> boxes(benchsupport::kMotionPeriod);
    double share = 0;
    for (int frame = 0; frame < 2 * benchsupport::kMotionPeriod; ++frame) {
        screen.Place(frame, whole);
        screen.Frame();
        if (frame >= benchsupport::kMotionPeriod) {
            boxes[frame % benchsupport::kMotionPeriod] = benchsupport::ChangedBox();
            share += benchsupport::FrameShare(benchsupport::ChangedBox());
        }
    }
    gShares[std::string(kSceneNames[scene]) + "/" + kKinds[whole]] =
        share / benchsupport::kMotionPeriod;
    PixmanScene pixman(screen);
    int frame = 0;
    pixman.Place(frame++, whole);
    pixman.Frame(RECT{0, 0, 800, 600});
    for (auto _ : state) {
        pixman.Place(frame, whole);
        pixman.Frame(boxes[frame % benchsupport::kMotionPeriod]);
        ++frame;
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(kSceneNames[scene]) + " " + kKinds[whole]);
    SaveFrame(pixman.Shown(), scene, whole, "pixman");
}

BENCHMARK(BM_Frame)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pixman)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameShown)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

class RatioReporter : public benchsupport::BestTimes {
public:
    void PrintRatios() const override
    {
        std::printf("\nbest of the rounds, ms of processor time per frame\n"
                    "moving: a bubble moves 3 px across and 2 down a frame; the window's device\n"
                    "draws the box that changed (drawn: its mean share of the frame) and pixman\n"
                    "redraws the same boxes; a plain renderer drawing the whole frame costs\n"
                    "about what pixman's whole frame does.\n"
                    "scene        drawn  window  pixman, same boxes  window/pixman  "
                    "pixman, whole frame  window shown through SDL\n");
        for (int i = 0; i < 3; ++i) {
            const double* w = Best(Name("BM_Frame", i, 0));
            const double* p = Best(Name("BM_Pixman", i, 0));
            const double* f = Best(Name("BM_Pixman", i, 1));
            const double* s = Best(Name("BM_FrameShown", i, 0));
            const auto share = gShares.find(std::string(kSceneNames[i]) + "/moving");
            if (!w || !p)
                continue;
            std::printf("%-12s %4.1f%%  %6.3f  %18.3f  %13.2f  %19.3f  %24.3f\n", kSceneNames[i],
                        share == gShares.end() ? 0.0 : 100 * share->second, *w, *p, *w / *p,
                        f ? *f : 0.0, s ? *s : 0.0);
        }
        std::printf(
            "\nwhole: the background also moves a pixel to and fro, every frame changes\n"
            "whole; both draw every quad over the whole frame.\n"
            "scene        drawn  window  pixman  window/pixman  window shown through SDL\n");
        for (int i = 0; i < 3; ++i) {
            const double* w = Best(Name("BM_Frame", i, 1));
            const double* p = Best(Name("BM_Pixman", i, 1));
            const double* s = Best(Name("BM_FrameShown", i, 1));
            const auto share = gShares.find(std::string(kSceneNames[i]) + "/whole");
            if (!w || !p)
                continue;
            std::printf("%-12s %4.0f%%  %6.3f  %6.3f  %13.2f  %24.3f\n", kSceneNames[i],
                        share == gShares.end() ? 0.0 : 100 * share->second, *w, *p, *w / *p,
                        s ? *s : 0.0);
        }
    }

private:
    static std::string Name(const char* benchmark, int scene, int whole)
    {
        return std::string(benchmark) + "/" + std::to_string(scene) + "/" + std::to_string(whole);
    }
};

} // namespace

int main(int argc, char** argv)
{
    // The window is made headless unless a display is asked for.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    RatioReporter reporter;
    benchsupport::RunInRounds(argc, argv, 5, reporter);
    return 0;
}
