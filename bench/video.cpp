// The video view on the five praise clips, and in the same run ffmpeg's own
// Theora decoder on the same bytes.
//
// Measured here: every frame decoded and converted into its frame texture
// (the view's SetFrame, as the player calls it: decoding, conversion, the
// texture's lock and its pixel copy), the decoding with the conversion into
// memory alone, and the conversion alone. Against them, `ffmpeg -benchmark`
// doing the same work: decoding the clip and converting every frame to
// 32-bit BGRA (`-pix_fmt bgra`, swscale's nearest chroma with `-sws_flags
// neighbor`, as ours does not interpolate chroma either), one thread for the
// decoder and one for the filters, 20 times in one process so that its
// start-up counts little. The comparison uses processor time (ours of this
// thread, ffmpeg's user time), the best of a few runs, so a loaded machine
// disturbs it little. The targets: under 1 ms a 320 x 240 frame, decoding
// and conversion at most 1.5 times ffmpeg's.
//
// Quick mode (bench/support/quick.h): every clip once, each pass once.
#include "bench/support/cpu_time.h"
#include "bench/support/quick.h"
#include "framework/video/IMTheoraView.h"
#include "framework/video/IMYuvConvert.h"
#include "framework/window/IMWindow.h"
#include "platform/kernel32_resource.h"
#include "platform/present.h"
#include "platform/user32.h"

#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

const char* const kClips[] = {"bravo_video", "gotovo_video", "molodec_video", "otlichno_video",
                              "ura_video"};
// Passes over a clip in a timed run, and timed runs: fewer in quick mode.
int Loops()
{
    return benchsupport::Quick() ? 1 : 20;
}
int Runs(int full)
{
    return benchsupport::Quick() ? 1 : full;
}

struct Clip {
    const unsigned char* data = nullptr;
    size_t size = 0;
};

Clip FindClip(const char* name)
{
    Clip clip;
    platform::FindEmbeddedBlob(name, &clip.data, &clip.size);
    return clip;
}

// Plays the clip through the view once; returns the number of frames.
int PlayThrough(const Clip& clip)
{
    IMTheoraView view;
    view.Open(clip.data, static_cast<int>(clip.size));
    int frame = 1;
    while (frame <= view.GetLastFrame())
        view.SetFrame(frame++);
    return view.GetLastFrame() + 1;
}

// Decodes every frame through the same decoder interface and converts it
// into memory of the frame texture's shape; returns the number of frames.
int DecodeToMemory(const Clip& clip, std::vector<unsigned char>* image)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(clip.size));
    std::copy(clip.data, clip.data + clip.size, buffer);
    ogg_sync_wrote(&sync, static_cast<long>(clip.size));
    theora_info info;
    theora_comment comment;
    theora_state state;
    theora_info_init(&info);
    theora_comment_init(&comment);
    ogg_stream_state stream;
    bool streamMade = false;
    bool decoding = false;
    int headers = 0;
    int frames = 0;
    ogg_page page;
    ogg_packet packet;
    while (ogg_sync_pageout(&sync, &page) > 0) {
        if (!streamMade) {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            streamMade = true;
        }
        ogg_stream_pagein(&stream, &page);
        while (ogg_stream_packetout(&stream, &packet) > 0) {
            if (headers < 3) {
                theora_decode_header(&info, &comment, &packet);
                if (++headers == 3)
                    decoding = theora_decode_init(&state, &info) == 0;
                continue;
            }
            if (!decoding)
                continue;
            yuv_buffer yuv;
            theora_decode_packetin(&state, &packet);
            theora_decode_YUVout(&state, &yuv);
            const IMYuvPlanes planes{yuv.y,         yuv.u,       yuv.v,       yuv.y_stride,
                                     yuv.uv_stride, yuv.y_width, yuv.y_height};
            IMConvertYuvToBgrx(planes, image->data(), 512 * 4, 512, 256);
            ++frames;
        }
    }
    if (decoding)
        theora_clear(&state);
    if (streamMade)
        ogg_stream_clear(&stream);
    theora_comment_clear(&comment);
    theora_info_clear(&info);
    ogg_sync_clear(&sync);
    return frames;
}

using benchsupport::ThreadCpuSeconds;

void BM_PlayThroughView(benchmark::State& state, const char* name)
{
    const Clip clip = FindClip(name);
    int frames = 0;
    for (auto _ : state)
        frames = PlayThrough(clip);
    state.counters["frames"] = frames;
    state.counters["per_frame"] = benchmark::Counter(
        frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ConvertFrame(benchmark::State& state)
{
    std::vector<unsigned char> y(320 * 240), u(160 * 120), v(160 * 120);
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = static_cast<unsigned char>(i * 7);
    for (size_t i = 0; i < u.size(); ++i) {
        u[i] = static_cast<unsigned char>(i * 3);
        v[i] = static_cast<unsigned char>(i * 5);
    }
    const IMYuvPlanes planes{y.data(), u.data(), v.data(), 320, 160, 320, 240};
    std::vector<unsigned char> texture(512 * 4 * 256);
    for (auto _ : state) {
        IMConvertYuvToBgrx(planes, texture.data(), 512 * 4, 512, 256);
        benchmark::DoNotOptimize(texture.data());
    }
}

// Processor seconds per frame of `pass` (which returns its frame count),
// the best of a few timed runs of Loops() passes.
template <class Pass>
double SecondsPerFrame(Pass pass, int* frames)
{
    double best = 1e9;
    for (int run = 0; run < Runs(5); ++run) {
        const double start = ThreadCpuSeconds();
        for (int i = 0; i < Loops(); ++i)
            *frames = pass();
        best = std::min(best, (ThreadCpuSeconds() - start) / (Loops() * *frames));
    }
    return best;
}

// ffmpeg's user time for decoding the file Loops() times and converting
// every frame to BGRA, the best of a few runs; negative when ffmpeg cannot
// be run.
double FfmpegSeconds(const std::string& path)
{
    const std::string command =
        "ffmpeg -nostdin -hide_banner -benchmark -threads 1 -filter_threads 1 -stream_loop " +
        std::to_string(Loops() - 1) + " -i '" + path +
        "' -an -pix_fmt bgra -sws_flags neighbor -f null - 2>&1";
    double best = -1;
    for (int run = 0; run < Runs(3); ++run) {
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return -1;
        char line[512];
        double seconds = -1;
        while (std::fgets(line, sizeof line, pipe)) {
            double utime = 0;
            if (std::sscanf(line, "bench: utime=%lfs", &utime) == 1)
                seconds = utime;
        }
        if (pclose(pipe) != 0 || seconds < 0)
            return -1;
        best = best < 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

void CompareWithFfmpeg()
{
    std::printf("\nms per frame (processor time)\n%-16s %6s %8s %15s %15s %7s %7s\n", "clip",
                "frames", "view", "decode+convert", "ffmpeg (same)", "ratio", "target");
    std::vector<unsigned char> image(512 * 4 * 256);
    for (const char* name : kClips) {
        const Clip clip = FindClip(name);
        char path[] = "/tmp/kvarlop_clip_XXXXXX";
        const int fd = mkstemp(path);
        const bool written =
            fd >= 0 && write(fd, clip.data, clip.size) == static_cast<ssize_t>(clip.size);
        if (fd >= 0)
            close(fd);
        int frames = 0;
        const double view = SecondsPerFrame([&] { return PlayThrough(clip); }, &frames);
        const double memory =
            SecondsPerFrame([&] { return DecodeToMemory(clip, &image); }, &frames);
        const double ffmpeg = written ? FfmpegSeconds(path) / (Loops() * frames) : -1;
        unlink(path);
        if (ffmpeg <= 0) {
            std::printf("%-16s %6d %8.3f %15.3f %15s\n", name, frames, view * 1e3, memory * 1e3,
                        "(no ffmpeg)");
            continue;
        }
        const bool met = view < 1e-3 && memory <= 1.5 * ffmpeg;
        std::printf("%-16s %6d %8.3f %15.3f %15.3f %7.2f %7s\n", name, frames, view * 1e3,
                    memory * 1e3, ffmpeg * 1e3, memory / ffmpeg, met ? "met" : "MISSED");
    }
    std::printf("ratio: decode+convert over ffmpeg decoding and converting to bgra, one thread\n"
                "(-threads 1 -filter_threads 1 -pix_fmt bgra -sws_flags neighbor -f null);\n"
                "view: also the texture's lock and copy\n");
}

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The frame textures live in the window's device; nothing is presented.
    const RECT rect{0, 0, 800, 600};
    IMWindow* window = IMWindow::Create(nullptr, &rect, L"Video benchmark", false, nullptr);
    platform::SetPresentFunction(nullptr);

    for (const char* name : kClips)
        benchmark::RegisterBenchmark((std::string("PlayThroughView/") + name).c_str(),
                                     BM_PlayThroughView, name)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ConvertFrame/320x240", BM_ConvertFrame)
        ->Unit(benchmark::kMicrosecond);
    benchsupport::InitializeBenchmarks(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    CompareWithFfmpeg();
    delete window;
    return 0;
}
