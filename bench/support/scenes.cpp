/*
 * Builds the scenes the render benchmarks share and gathers their timings: fixed bubble places, a
 * back-and-forth motion, glyph coverage from seeded strokes, premultiplied pixels and solid pixman
 * tints. A present hook notes each frame's changed box. RunInRounds runs Google Benchmark with a
 * BestTimes reporter, which keeps the lowest CPU time per run name; its ratios are printed once
 * all rounds end.
 */
#include "bench/support/scenes.h"

#include "bench/support/quick.h"
#include "platform/present.h"

#include <cmath>
#include <cstring>
#include <random>

namespace benchsupport {

const char* const kSceneNames[3] = {"exercise", "instruction", "text"};

const POINT kInstructionBubbles[11] = {{20, 10},   {280, 0},   {520, 20},  {-60, 200},
                                       {150, 170}, {400, 190}, {600, 230}, {40, 380},
                                       {280, 200}, {330, 360}, {560, 400}};

POINT BubbleOffset(int frame)
{
    // k rises from 0 to 40 and falls back, a triangle wave: frame 10 gives (30, 20), frame 50
    // gives k 30 and (90, 60), and frame 80 is back at (0, 0).
    const int t = frame % kMotionPeriod;
    const int k = t < kMotionPeriod / 2 ? t : kMotionPeriod - t;
    return POINT{3 * k, 2 * k};
}

namespace {

RECT changed{0, 0, 800, 600};

void CaptureChange(HWND, const uint32_t*, int width, int height, int,
                   const platform::PresentChange& change)
{
    // A present that gives no change box counts as its whole frame.
    changed = change.changed ? *change.changed : RECT{0, 0, width, height};
}

} // namespace

void InstallChangeCapture()
{
    platform::SetPresentFunction(CaptureChange);
}

RECT ChangedBox()
{
    return changed;
}

double FrameShare(const RECT& box)
{
    if (box.left >= box.right || box.top >= box.bottom)
        return 0;
    return double(box.right - box.left) * double(box.bottom - box.top) / (800.0 * 600.0);
}

POINT TextGlyphAt(int i)
{
    // Twenty glyphs to a row, 12 pixels apart, rows 24 apart, odd rows shifted 3 right: glyph 25
    // goes to (40 + 60 + 3, 64) = (103, 64).
    return POINT{40 + (i % 20) * 12 + (i / 20 % 2) * 3, 40 + (i / 20) * 24};
}

std::vector<uint8_t> GlyphCoverage(int kind)
{
    std::mt19937 rng(kind);
    // Stroke ends fall between 1 and limit − 1, inside the glyph; the seed makes each kind the
    // same on every call.
    const auto coord = [&](int limit) { return 1.0 + (rng() % 1000) / 1000.0 * (limit - 2); };
    double strokes[3][4];
    for (auto& st : strokes)
        st[0] = coord(kGlyphWidth), st[1] = coord(kGlyphHeight), st[2] = coord(kGlyphWidth),
        st[3] = coord(kGlyphHeight);
    std::vector<uint8_t> alpha(kGlyphWidth * kGlyphHeight);
    for (int y = 0; y < kGlyphHeight; ++y)
        for (int x = 0; x < kGlyphWidth; ++x) {
            double cover = 0;
            for (const auto& st : strokes) {
                // Distance from the pixel centre to the segment.
                const double px = x + 0.5 - st[0], py = y + 0.5 - st[1];
                const double dx = st[2] - st[0], dy = st[3] - st[1];
                // t clamps the projection onto the segment's ends; the tiny addend keeps a
                // zero-length stroke from dividing by zero.
                const double t = std::fmax(
                    0.0, std::fmin(1.0, (px * dx + py * dy) / (dx * dx + dy * dy + 1e-9)));
                const double d = std::hypot(px - t * dx, py - t * dy);
                // Full coverage within 0.3 pixel of a stroke, fading linearly to none at 1.3;
                // overlapping strokes take the strongest.
                cover = std::fmax(cover, std::fmin(1.0, std::fmax(0.0, 1.3 - d)));
            }
            alpha[y * kGlyphWidth + x] = static_cast<uint8_t>(cover * 255 + 0.5);
        }
    return alpha;
}

uint32_t Premultiplied(uint32_t argb)
{
    const uint32_t a = argb >> 24;
    uint32_t out = a << 24;
    for (int s = 0; s < 24; s += 8)
        out |= (((argb >> s) & 255) * a + 127) / 255 << s;
    return out;
}

pixman_image_t* TintImage(uint32_t colour)
{
    const uint32_t a = colour >> 24;
    // Channels widen from 8 to 16 bits by 257, premultiplied by alpha: 0xA5FFFFFF gives 165 × 257
    // in every channel.
    const auto w = [a](uint32_t v) { return static_cast<uint16_t>((v & 255) * a * 257 / 255); };
    pixman_color_t solid = {w(colour >> 16), w(colour >> 8), w(colour),
                            static_cast<uint16_t>(a * 257)};
    return pixman_image_create_solid_fill(&solid);
}

void BestTimes::ReportRuns(const std::vector<Run>& runs)
{
    // Console output goes on as usual; only iterations without error, not aggregates, update the
    // best times.
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
        if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
            const std::string name = r.run_name.str();
            const double t = r.GetAdjustedCPUTime();
            const auto it = times.find(name);
            if (it == times.end() || t < it->second)
                times[name] = t;
        }
}

const double* BestTimes::Best(const std::string& name) const
{
    const auto it = times.find(name);
    return it == times.end() ? nullptr : &it->second;
}

void RunInRounds(int argc, char** argv, int rounds, BestTimes& reporter)
{
    if (TakeQuickFlag(&argc, argv))
        rounds = 1;
    std::vector<char*> args(argv, argv + argc);
    bool repetitions = false;
    for (char* a : args)
        repetitions |= std::strncmp(a, "--benchmark_repetitions", 23) == 0;
    std::string roundsArg = "--benchmark_repetitions=" + std::to_string(rounds);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char reportAggregates[] = "--benchmark_report_aggregates_only=false";
    static char shortTime[] = "--benchmark_min_time=0.0001";
    if (!repetitions) {
        args.push_back(&roundsArg[0]);
        args.push_back(interleave);
        args.push_back(reportAggregates);
    }
    if (Quick())
        args.push_back(shortTime);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
}

} // namespace benchsupport
