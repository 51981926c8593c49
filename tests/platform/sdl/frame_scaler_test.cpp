/*
 * Tests FrameScaler, which resamples a frame of 32-bit pixels, given with its width, height and
 * byte pitch, into a destination of another size and pitch. A flat colour must come out flat at
 * every size, a same-size call must copy exactly and leave the destination's row padding
 * untouched, and an upscale must keep its corners and blend between neighbouring samples. The AVX2
 * path must produce the same bytes as the plain path. After a full Scale of an old frame,
 * ScaleChanged on a changed block must leave the output identical to scaling the new frame whole,
 * with or without per-row spans.
 */
#include "platform/sdl/frame_scaler.h"
#include "platform/sdl/frame_scaler_kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using platform::FrameScaler;

namespace {

// Byte c of a pixel, counting 0 as the lowest byte. The frames built below put alpha in byte 3,
// red in byte 2 and blue in byte 0.
uint8_t Channel(uint32_t pixel, int c)
{
    return static_cast<uint8_t>(pixel >> (8 * c));
}

} // namespace

// The sizes cover upscaling, downscaling, a 1001 x 3 output that squeezes 600 rows into 3, and 1 x
// 1. Any weights that do not sum to exactly one, or any rounding drift, would change a flat pixel.
TEST(FrameScaler, AFlatFrameStaysFlatAtEverySizeWithoutOverflow)
{
    // White with full alpha: the largest products the weighting makes.
    for (uint32_t colour : {0xFFFFFFFFu, 0x80402010u}) {
        const std::vector<uint32_t> source(800 * 600, colour);
        for (auto size :
             {std::pair<int, int>{1440, 1080}, {1280, 960}, {640, 480}, {1001, 3}, {1, 1}}) {
            FrameScaler scaler;
            // The output starts at 0, so a pixel left unwritten also fails the check.
            std::vector<uint32_t> out(static_cast<size_t>(size.first) * size.second, 0);
            // Pitches are in bytes, 4 per pixel; here rows have no padding, so the pitch is width
            // * 4.
            scaler.Scale(source.data(), 800, 600, 800 * 4, out.data(), size.first, size.second,
                         size.first * 4);
            for (uint32_t p : out)
                ASSERT_EQ(p, colour) << size.first << " x " << size.second;
        }
    }
}

TEST(FrameScaler, SameSizeIsAnExactCopyAndPitchesAreKept)
{
    // Rows padded on both sides; the padding of the destination is left alone.
    const int w = 5, h = 3, sourcePitch = 7, destinationPitch = 9;
    // Pitches of 7 and 9 pixels become byte pitches of 28 and 36. The fill value marks the
    // destination cells that Scale must not touch.
    std::vector<uint32_t> source(sourcePitch * h), out(destinationPitch * h, 0xDEADBEEFu);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint32_t>(i * 0x01020304u);
    FrameScaler scaler;
    scaler.Scale(source.data(), w, h, sourcePitch * 4, out.data(), w, h, destinationPitch * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < destinationPitch; ++x)
            EXPECT_EQ(out[y * destinationPitch + x],
                      x < w ? source[y * sourcePitch + x] : 0xDEADBEEFu);

    std::vector<uint32_t> wide(destinationPitch * 6, 0xDEADBEEFu);
    // Upscaling to 8 x 6 writes only columns 0 to 7. Column 8 lies inside the 9-pixel pitch, so it
    // must keep the fill in all six rows.
    scaler.Scale(source.data(), w, h, sourcePitch * 4, wide.data(), 8, 6, destinationPitch * 4);
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(wide[y * destinationPitch + 8], 0xDEADBEEFu);
}

TEST(FrameScaler, UpscalingKeepsCornersAndBlendsBetweenSamples)
{
    // A 4 x 2 frame in a buffer of exactly its size: reading past a row or
    // the last row shows under the address sanitizer.
    const int w = 4, h = 2;
    std::vector<uint32_t> source(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            source[y * w + x] = 0xFF000000u | (x * 80u) << 16 | (y * 200u);
    const int ow = 16, oh = 8;
    std::vector<uint32_t> out(ow * oh);
    FrameScaler scaler;
    scaler.Scale(source.data(), w, h, w * 4, out.data(), ow, oh, ow * 4);

    // Each output corner equals the matching source corner, so no weight falls on samples outside
    // the frame.
    EXPECT_EQ(out[0], source[0]);
    EXPECT_EQ(out[ow - 1], source[w - 1]);
    EXPECT_EQ(out[(oh - 1) * ow], source[(h - 1) * w]);
    EXPECT_EQ(out[oh * ow - 1], source[h * w - 1]);
    for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
            const uint32_t p = out[y * ow + x];
            EXPECT_EQ(Channel(p, 3), 0xFF);
            // Red rises across, blue down; each within the samples it lies between.
            if (x > 0) {
                EXPECT_GE(Channel(p, 2), Channel(out[y * ow + x - 1], 2));
            }
            if (y > 0) {
                EXPECT_GE(Channel(p, 0), Channel(out[(y - 1) * ow + x], 0));
            }
            // 240 is the largest red in the source (3 * 80), so blending never overshoots.
            EXPECT_LE(Channel(p, 2), 240);
        }
    }
    // Output column 6 has its centre at source 1.125 (6.5 / 4 - 0.5): 80 + 0.125 * 80.
    EXPECT_NEAR(Channel(out[6], 2), 90, 1);
    // Output row 3 at source 0.375: 0.375 * 200.
    EXPECT_NEAR(Channel(out[3 * ow], 0), 75, 1);
}

// Each size is scaled twice, once with AVX2 allowed and once with it disallowed, and the two
// outputs must match exactly. Widths such as 1013, 803 and 7 are not multiples of eight, so
// leftover columns are covered.
TEST(FrameScaler, WideKernelsGiveTheBytesOfThePlainOnes)
{
    if (!platform::HasAvx2())
        GTEST_SKIP() << "no AVX2 here";
    // A fixed seed makes any failing frame repeat from run to run.
    std::mt19937 random(5);
    std::vector<uint32_t> source(800 * 600);
    for (uint32_t& p : source)
        p = random();
    for (auto size : {std::pair<int, int>{1440, 1080}, {1013, 777}, {803, 601}, {7, 5}}) {
        std::vector<uint32_t> wide(size_t(size.first) * size.second), plain(wide.size());
        FrameScaler a, b;
        a.Scale(source.data(), 800, 600, 800 * 4, wide.data(), size.first, size.second,
                size.first * 4);
        // The plain path is switched off only around b's call and switched back on before the
        // assertion, so a failed size does not leave it disallowed for later tests.
        platform::AllowAvx2(false);
        b.Scale(source.data(), 800, 600, 800 * 4, plain.data(), size.first, size.second,
                size.first * 4);
        platform::AllowAvx2(true);
        ASSERT_TRUE(wide == plain) << size.first << " x " << size.second;
    }
}

TEST(FrameScaler, ScalingOnlyTheChangedPartGivesTheWholeScaleAroundIt)
{
    // A 40 x 40 block changes exactly; the output pixels that blend it with
    // the unchanged rows and columns round it, above and left as much as
    // below and right, must change with it.
    std::mt19937 random(11);
    std::vector<uint32_t> before(800 * 600);
    for (uint32_t& p : before)
        p = random();
    for (auto size : {std::pair<int, int>{1440, 1080}, {1013, 777}, {640, 480}}) {
        for (int at : {300, 333}) {
            std::vector<uint32_t> after = before;
            // The four values are left x, top y, right x and bottom y, with the right and bottom
            // edges exclusive. For at = 300 the block is columns 300 to 339 and rows 200 to 239.
            // At 333 the block is not aligned to the 300 case, which moves which output pixels
            // straddle its edges.
            const int changed[4] = {at, at - 100, at + 40, at - 60};
            // Each source row has two entries, the start and end column of its change; rows
            // outside the block stay 0, 0.
            std::vector<int32_t> spans(2 * 600, 0);
            for (int y = changed[1]; y < changed[3]; ++y) {
                spans[2 * size_t(y)] = changed[0];
                spans[2 * size_t(y) + 1] = changed[2];
                for (int x = changed[0]; x < changed[2]; ++x)
                    after[size_t(y) * 800 + size_t(x)] = ~before[size_t(y) * 800 + size_t(x)];
            }
            const size_t pixels = size_t(size.first) * size.second;
            std::vector<uint32_t> whole(pixels);
            FrameScaler reference;
            // The reference is the new frame scaled in full, the result the partial update must
            // reproduce.
            reference.Scale(after.data(), 800, 600, 800 * 4, whole.data(), size.first,
                            size.second, size.first * 4);
            for (bool narrowed : {false, true}) {
                std::vector<uint32_t> part(pixels);
                FrameScaler scaler;
                // The scaler first sees the old frame in full. ScaleChanged must then rewrite
                // every output pixel that depends on the block, and every other pixel must already
                // be correct.
                scaler.Scale(before.data(), 800, 600, 800 * 4, part.data(), size.first,
                             size.second, size.first * 4);
                int written[4];
                scaler.ScaleChanged(after.data(), 800, 600, 800 * 4, part.data(), size.first,
                                    size.second, size.first * 4, changed, written,
                                    narrowed ? spans.data() : nullptr);
                size_t stale = 0;
                for (size_t i = 0; i < pixels; ++i)
                    stale += part[i] != whole[i];
                EXPECT_EQ(stale, 0u) << size.first << " x " << size.second << ", block at "
                                     << at << (narrowed ? ", row by row" : "");
            }
        }
    }
}
