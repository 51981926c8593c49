// Decoding pictures into textures: every kind of PNG comes out as four
// bytes per pixel (B, G, R, A) with the right alpha; JPEG is the fallback;
// damaged data fails cleanly.
#include "../render/render_fixture.h"
#include "image_encoding.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>

using testing_support::EncodeCmykJpeg;
using testing_support::EncodeJpeg;
using testing_support::EncodePng;
using testing_support::PngSpec;
using testing_support::RenderTest;

namespace {

class ImageDecoding : public RenderTest {
protected:
    // Registers the bytes; the identifier, or -1 when nothing was made.
    int Decode(const std::vector<unsigned char>& bytes)
    {
        // Each call takes a fresh name from the pre-incremented counter (image1, image2 and so
        // on), so no two decodes in one test share a texture name.
        const int id = manager->CreateTextureFromMemory(
            L"image" + std::to_wstring(++count), bytes.data(), static_cast<unsigned>(bytes.size()));
        // A failed decode shows up as an identifier with no record, so success is judged by asking
        // for the record. The tests only ever compare the result against -1.
        return manager->GetTextureRecord(id) ? id : -1;
    }

    // ARGB of a pixel of the texture, from its pixel copy.
    uint32_t Pixel(int id, int x, int y)
    {
        // The pixel copy has to be taken before the record's pixels are read, and the record is
        // fetched only afterwards so that it holds that copy.
        manager->TakePixelCopy(id);
        const IMTextureRecord* record = manager->GetTextureRecord(id);
        // Rows are pitch bytes apart, which may be more than the width times four. So the row
        // offset uses pitch, while the column offset uses four bytes per pixel.
        const unsigned char* p =
            record->pixels.data() + static_cast<size_t>(y) * record->pitch + x * 4;
        // Bytes are stored B, G, R, A, so p[3] goes to the top byte. The RGBA pixel 10, 20, 30, 40
        // comes back as 0x280A141E.
        return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[1]) << 8 | p[0];
    }

    // Numbers the decodes for the unique texture names. gtest builds a fresh fixture for each
    // test, so the names restart at image1 in every test.
    int count = 0;
};

PngSpec Spec(int width, int height, int colourType, int bitDepth, std::vector<unsigned char> rows)
{
    // Only the size, colour type, depth and rows are set here. Palette, transparency, gamma,
    // background and interlace stay as the struct starts them until a test sets them.
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colourType = colourType;
    spec.bitDepth = bitDepth;
    spec.rows = std::move(rows);
    return spec;
}

// Four palette entries: red, green, blue, white.
std::vector<png_color> Palette()
{
    // Four entries fit 2-bit indices, so the same palette serves the depths 2, 4 and 8.
    return {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
}

} // namespace

TEST_F(ImageDecoding, RgbaKeepsItsAlphaAndRgbBecomesOpaque)
{
    // Samples run R, G, B, A per pixel. The first pixel's alpha of 40 (0x28) must survive in the
    // top byte rather than be forced opaque.
    const int rgba = Decode(
        EncodePng(Spec(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {10, 20, 30, 40, 200, 100, 50, 255})));
    ASSERT_GE(rgba, 0);
    EXPECT_EQ(Pixel(rgba, 0, 0), 0x280A141Eu);
    EXPECT_EQ(Pixel(rgba, 1, 0), 0xFFC86432u);
    const IMTextureRecord* record = manager->GetTextureRecord(rgba);
    // imageRect's right and bottom give the picture's own width and height, here 2 and 1.
    EXPECT_EQ(record->imageRect.right, 2);
    EXPECT_EQ(record->imageRect.bottom, 1);

    // Three pixels a row and two rows: the second row starts at sample 10, so pixel (0, 1) is 10,
    // 11, 12, and every RGB pixel gains alpha 0xFF.
    const int rgb =
        Decode(EncodePng(Spec(3, 2, PNG_COLOR_TYPE_RGB, 8,
                              {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18})));
    ASSERT_GE(rgb, 0);
    EXPECT_EQ(Pixel(rgb, 0, 0), 0xFF010203u);
    EXPECT_EQ(Pixel(rgb, 2, 0), 0xFF070809u);
    EXPECT_EQ(Pixel(rgb, 0, 1), 0xFF0A0B0Cu);
    EXPECT_EQ(Pixel(rgb, 2, 1), 0xFF101112u);
}

TEST_F(ImageDecoding, PaletteImagesWithoutTransparencyComeOutOpaqueAtFourBytesAPixel)
{
    // Depth 1 is left out because its two entries could not index all four palette colours.
    for (int depth : {8, 4, 2}) {
        PngSpec spec = Spec(5, 1, PNG_COLOR_TYPE_PALETTE, depth, {});
        spec.palette = Palette();
        // Indices 0, 1, 2, 3, 0 packed at the bit depth.
        const int indices[5] = {0, 1, 2, 3, 0};
        // Five zero bytes hold five indices at depth 8, the widest depth tried. Lower depths pack
        // into fewer bytes and leave the rest zero.
        spec.rows.assign(5, 0);
        for (int i = 0; i < 5; ++i) {
            // Indices are packed from the high bit. At depth 2, index 3 sits at bit 6 of byte 0
            // with a shift of 8 - 2 - 6 = 0, and index 4 starts byte 1 with a shift of 6.
            const int bit = i * depth;
            spec.rows[static_cast<size_t>(bit / 8)] |=
                static_cast<unsigned char>(indices[i] << (8 - depth - bit % 8));
        }
        const int id = Decode(EncodePng(spec));
        ASSERT_GE(id, 0) << depth;
        EXPECT_EQ(Pixel(id, 0, 0), 0xFFFF0000u) << depth;
        EXPECT_EQ(Pixel(id, 1, 0), 0xFF00FF00u) << depth;
        EXPECT_EQ(Pixel(id, 2, 0), 0xFF0000FFu) << depth;
        EXPECT_EQ(Pixel(id, 3, 0), 0xFFFFFFFFu) << depth;
        EXPECT_EQ(Pixel(id, 4, 0), 0xFFFF0000u) << depth;
    }
}

TEST_F(ImageDecoding, PaletteTransparencyBecomesAlpha)
{
    PngSpec spec = Spec(4, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 3});
    spec.palette = Palette();
    // Entry 0 becomes fully clear and entry 1 half clear (128, so 0x80 in the top byte). Entries 2
    // and 3 have no alpha listed.
    spec.paletteAlpha = {0, 128}; // entries past the list are opaque
    const int id = Decode(EncodePng(spec));
    ASSERT_GE(id, 0);
    EXPECT_EQ(Pixel(id, 0, 0) >> 24, 0u);
    EXPECT_EQ(Pixel(id, 1, 0), 0x8000FF00u);
    EXPECT_EQ(Pixel(id, 2, 0), 0xFF0000FFu);
    EXPECT_EQ(Pixel(id, 3, 0), 0xFFFFFFFFu);
}

TEST_F(ImageDecoding, GreyImagesBecomeOpaqueGreyRgb)
{
    const int grey = Decode(EncodePng(Spec(3, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 0x80, 0xFF})));
    ASSERT_GE(grey, 0);
    EXPECT_EQ(Pixel(grey, 0, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(grey, 1, 0), 0xFF808080u);
    EXPECT_EQ(Pixel(grey, 2, 0), 0xFFFFFFFFu);

    // One bit per pixel: 1, 0, 1 expands to white, black, white.
    const int bits = Decode(EncodePng(Spec(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0})));
    ASSERT_GE(bits, 0);
    EXPECT_EQ(Pixel(bits, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(bits, 1, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(bits, 2, 0), 0xFFFFFFFFu);

    // A transparent grey value is clear.
    PngSpec keyed = Spec(2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x40, 0x41});
    keyed.greyTransparent = true;
    // Only a sample exactly equal to the key 0x40 is cleared; 0x41, one step away, stays opaque.
    keyed.transparentGrey = 0x40;
    const int key = Decode(EncodePng(keyed));
    ASSERT_GE(key, 0);
    EXPECT_EQ(Pixel(key, 0, 0) >> 24, 0u);
    EXPECT_EQ(Pixel(key, 1, 0), 0xFF414141u);
}

TEST_F(ImageDecoding, RgbColourKeyBecomesAlpha)
{
    // Pixels one and three equal the key exactly. Pixel two differs only in its blue of 31 and
    // must stay opaque.
    PngSpec keyed = Spec(3, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 10, 20, 31, 10, 20, 30});
    keyed.colourKeyed = true;
    keyed.colourKey.red = 10;
    keyed.colourKey.green = 20;
    keyed.colourKey.blue = 30;
    const int id = Decode(EncodePng(keyed));
    ASSERT_GE(id, 0);
    EXPECT_EQ(Pixel(id, 0, 0) >> 24, 0u);
    EXPECT_EQ(Pixel(id, 1, 0), 0xFF0A141Fu);
    EXPECT_EQ(Pixel(id, 2, 0) >> 24, 0u);

    // At 16 bits the key is matched before the samples are stripped.
    PngSpec deep = Spec(2, 1, PNG_COLOR_TYPE_RGB, 16, {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 7});
    // The second pixel, 0x0102, 0x0304, 0x0507, shares the high bytes 1, 3, 5 with the key.
    // Matching after stripping would clear it too, yet it must come out as 0xFF010305.
    deep.colourKeyed = true;
    deep.colourKey.red = 0x0102;
    deep.colourKey.green = 0x0304;
    deep.colourKey.blue = 0x0506;
    const int wide = Decode(EncodePng(deep));
    ASSERT_GE(wide, 0);
    EXPECT_EQ(Pixel(wide, 0, 0) >> 24, 0u);
    EXPECT_EQ(Pixel(wide, 1, 0), 0xFF010305u);
}

TEST_F(ImageDecoding, GreyWithAlphaKeepsItsAlpha)
{
    const int id =
        Decode(EncodePng(Spec(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x30, 0x10, 0xC0, 0xFF})));
    ASSERT_GE(id, 0);
    // The grey 0x30 is copied into R, G and B, and its alpha 0x10 goes into the top byte.
    EXPECT_EQ(Pixel(id, 0, 0), 0x10303030u);
    EXPECT_EQ(Pixel(id, 1, 0), 0xFFC0C0C0u);
}

TEST_F(ImageDecoding, SixteenBitSamplesKeepTheirHighByte)
{
    const int rgba = Decode(EncodePng(Spec(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16,
                                           {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x7F, 0xFF})));
    ASSERT_GE(rgba, 0);
    // Each 16-bit sample keeps its first, high byte: 0x1234, 0x5678, 0x9ABC and the alpha 0x7FFF
    // give 0x7F12569A.
    EXPECT_EQ(Pixel(rgba, 0, 0), 0x7F12569Au);
    const int grey = Decode(EncodePng(Spec(1, 1, PNG_COLOR_TYPE_GRAY, 16, {0xAB, 0xCD})));
    ASSERT_GE(grey, 0);
    EXPECT_EQ(Pixel(grey, 0, 0), 0xFFABABABu);
}

TEST_F(ImageDecoding, BackgroundChunkCompositesTheImageOpaque)
{
    PngSpec spec = Spec(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {255, 255, 255, 0, 255, 255, 255, 255});
    // Pixel 0 is white but fully clear, and pixel 1 is opaque white. Against a blue background the
    // clear one turns opaque blue, and both come out with full alpha.
    spec.background = true;
    spec.backgroundColour.red = 0;
    spec.backgroundColour.green = 0;
    spec.backgroundColour.blue = 255;
    const int id = Decode(EncodePng(spec));
    ASSERT_GE(id, 0);
    EXPECT_EQ(Pixel(id, 0, 0), 0xFF0000FFu); // clear: the background colour
    EXPECT_EQ(Pixel(id, 1, 0), 0xFFFFFFFFu);
}

TEST_F(ImageDecoding, GammaChunkCorrectsForTheScreen)
{
    PngSpec linear = Spec(1, 1, PNG_COLOR_TYPE_RGB, 8, {0x80, 0x80, 0x80});
    linear.gamma = 1.0; // linear samples shown on a 2.2 screen come out brighter
    const int id = Decode(EncodePng(linear));
    ASSERT_GE(id, 0);
    // Worked: 0x80 is 128/255, about 0.502. Raised to 1/2.2 that gives about 0.731, and times 255
    // about 186, the value expected within 2.
    const int red = static_cast<int>((Pixel(id, 0, 0) >> 16) & 0xFF);
    EXPECT_NEAR(red, 186, 2);

    PngSpec matched = Spec(1, 1, PNG_COLOR_TYPE_RGB, 8, {0x80, 0x80, 0x80});
    matched.gamma = 1.0 / 2.2; // made for such a screen: unchanged
    const int same = Decode(EncodePng(matched));
    ASSERT_GE(same, 0);
    EXPECT_NEAR(static_cast<int>((Pixel(same, 0, 0) >> 16) & 0xFF), 0x80, 1);
}

TEST_F(ImageDecoding, InterlacedImageDecodesWhole)
{
    // Each pixel's red is its column times 20 and its green its row times 20, with blue fixed at
    // 7. So any pixel the interlace passes put in the wrong place is caught.
    std::vector<unsigned char> rows;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            rows.push_back(static_cast<unsigned char>(x * 20));
            rows.push_back(static_cast<unsigned char>(y * 20));
            rows.push_back(7);
        }
    PngSpec spec = Spec(9, 9, PNG_COLOR_TYPE_RGB, 8, rows);
    // Nine by nine is larger than the 8 by 8 interlace block, so the passes also have to fill a
    // partial block.
    spec.interlaced = true;
    const int id = Decode(EncodePng(spec));
    ASSERT_GE(id, 0);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(Pixel(id, x, y), 0xFF000007u | static_cast<uint32_t>(x * 20) << 16 |
                                           static_cast<uint32_t>(y * 20) << 8);
}

TEST_F(ImageDecoding, DamagedPngFailsWithTheLibraryMessageOnStandardError)
{
    std::vector<unsigned char> bytes = EncodePng(Spec(16, 16, PNG_COLOR_TYPE_RGB, 8, {}));
    // Halving the encoded bytes leaves a file that ends partway through.
    bytes.resize(bytes.size() / 2);
    // The live texture count is read before the decode, to show that the failed decode leaves no
    // texture behind.
    const int textures = platform::d3d9test::CountLiveObjects().textures;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Decode(bytes), -1);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // rfind at position 0 checks that the captured text starts with the prefix. The next line
    // checks that it ends with a newline.
    EXPECT_EQ(errors.rfind("libpng error: ", 0), 0u) << errors;
    EXPECT_EQ(errors.back(), '\n');
    EXPECT_EQ(platform::d3d9test::CountLiveObjects().textures, textures);

    // A changed byte inside the header fails its checksum.
    std::vector<unsigned char> corrupt = EncodePng(Spec(4, 4, PNG_COLOR_TYPE_RGB, 8, {}));
    // Offset 20 falls in the header's height field (8 signature bytes, 4 length, 4 type, then the
    // width at 16), so the stored checksum no longer matches.
    corrupt[20] ^= 0xFF;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Decode(corrupt), -1);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("libpng error: "), std::string::npos);
}

TEST_F(ImageDecoding, ShortFileClaimingAHugeChunkCostsNoMemory)
{
    // A 1 x 1 picture with a chunk after its header that says it holds
    // 2 GiB, though the file ends a few bytes later.
    const std::vector<unsigned char> picture =
        EncodePng(Spec(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}));
    // Eight signature bytes plus the header chunk's 25 (4 length, 4 type, 13 data, 4 checksum).
    // This is where the bogus chunk is spliced in.
    const size_t afterHeader = 8 + 25;
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    // Known ancillary chunk types and one unknown type, zzZz, each tried with the same oversized
    // length.
    for (const char* type :
         {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "eXIf", "iCCP", "zzZz"}) {
        std::vector<unsigned char> bytes(picture.begin(), picture.begin() + afterHeader);
        // Four length bytes claiming just under 2 GiB and four type bytes filled in below, then
        // three data bytes. No checksum follows before the rest of the original file.
        const unsigned char chunk[] = {0x7F, 0xFF, 0xFF, 0xF0, 0, 0, 0, 0, 'a', 0, 'b'};
        bytes.insert(bytes.end(), chunk, chunk + sizeof chunk);
        // The chunk is 11 bytes long, so end minus 7 is its fifth byte, the start of its type
        // field.
        std::copy(type, type + 4, bytes.end() - 7);
        bytes.insert(bytes.end(), picture.begin() + afterHeader, picture.end());
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Decode(bytes), -1) << type;
        ::testing::internal::GetCapturedStderr();
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is the peak resident size in kilobytes on Linux. The bound therefore allows under
    // 256 MiB of growth across all nine decodes, far below the 2 GiB claimed.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256L * 1024) << "peak kB grew";
}

namespace {

uint32_t Crc32(const unsigned char* data, size_t size)
{
    // The register starts at all ones and is inverted at the end, shifted one bit at a time, which
    // is the checksum PNG chunks carry.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// Writes the low `bytes` bytes of value, most significant first: 8192 over four bytes gives 00 00
// 20 00.
void PutBigEndian(unsigned char* at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * (bytes - 1 - i)));
}

} // namespace

TEST_F(ImageDecoding, TinyFilesClaimingHugePicturesAreRefusedBeforeTheirTexture)
{
    // A 1 x 1 PNG whose header (its checksum mended) claims 8192 x 8192.
    std::vector<unsigned char> png = EncodePng(Spec(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}));
    // The width sits at offset 16 and the height at 20, past the 8-byte signature and the chunk's
    // length and type.
    PutBigEndian(&png[16], 8192, 4);
    PutBigEndian(&png[20], 8192, 4);
    // The checksum covers the type and the 13 data bytes, 17 bytes from offset 12, and is stored
    // right after them at offset 29.
    PutBigEndian(&png[29], Crc32(&png[12], 17), 4);
    // An 8 x 8 JPEG whose frame header claims the same.
    std::vector<unsigned char> jpeg =
        EncodeJpeg(8, 8, 3, std::vector<unsigned char>(8 * 8 * 3, 0x55));
    const unsigned char frame[2] = {0xFF, 0xC0};
    const auto sof = std::search(jpeg.begin(), jpeg.end(), frame, frame + 2);
    ASSERT_NE(sof, jpeg.end());
    // After the FF C0 marker come two length bytes and one precision byte, so the height is at the
    // marker plus 5 and the width at plus 7.
    PutBigEndian(&*sof + 5, 8192, 2);
    PutBigEndian(&*sof + 7, 8192, 2);

    // No room for the claimed picture's texture: asking for one would push
    // the textures already made out of video memory.
    const size_t inUse = platform::d3d9test::VideoMemoryInUse();
    // One MiB beyond what is in use cannot hold 8192 by 8192 at four bytes a pixel, which is 256
    // MiB. A texture of the claimed size would therefore exceed the budget.
    platform::d3d9test::SetVideoMemoryBudget(inUse + (1u << 20));
    for (const auto* bytes : {&png, &jpeg}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Decode(*bytes), -1);
        ::testing::internal::GetCapturedStderr();
        // Video memory must be unchanged, which shows the refusal came before any texture was
        // made.
        EXPECT_EQ(platform::d3d9test::VideoMemoryInUse(), inUse) << bytes->size() << " bytes";
    }
    // The budget is lifted again so that the genuine pictures below are not limited by it.
    platform::d3d9test::SetVideoMemoryBudget(SIZE_MAX);

    // Genuine pictures as small as their coding makes them still open: a
    // blank 1-bit PNG (deflate's best ratio) and flat JPEGs with the
    // shortest codes, sequential and progressive.
    const int blank = Decode(EncodePng(Spec(2048, 2048, PNG_COLOR_TYPE_GRAY, 1, {})));
    ASSERT_GE(blank, 0);
    // All-zero 1-bit samples decode to black. The far corner is checked to show that the whole
    // picture was filled.
    EXPECT_EQ(Pixel(blank, 2047, 2047), 0xFF000000u);
    // Released after the check so that the next large texture is not added on top of it.
    manager->ReleaseTexture(blank);
    for (auto coding : {testing_support::JpegCoding::Smallest,
                        testing_support::JpegCoding::SmallestProgressive}) {
        const std::vector<unsigned char> flat =
            EncodeJpeg(1024, 1024, 3, std::vector<unsigned char>(1024 * 1024 * 3, 0x80), coding);
        const int id = Decode(flat);
        ASSERT_GE(id, 0) << flat.size() << " bytes";
        EXPECT_NEAR(static_cast<int>(Pixel(id, 1023, 1023) & 0xFF), 0x80, 2);
        manager->ReleaseTexture(id);
    }
}

TEST_F(ImageDecoding, CmykJpegsComeOutInTheirColours)
{
    // Red, as inks: no cyan, full magenta and yellow, no black.
    const unsigned char red[4] = {0, 255, 255, 0};
    // Dark blue: full cyan and magenta, no yellow, half black.
    const unsigned char navy[4] = {255, 255, 0, 128};
    // Columns 0 to 3 of each row get red and columns 4 to 7 get navy, since i % 8 is the column.
    // When inverted is set, each ink is stored as 255 minus itself.
    auto image = [&](bool inverted) {
        std::vector<unsigned char> pixels;
        for (int i = 0; i < 8 * 8; ++i)
            for (int c = 0; c < 4; ++c) {
                const unsigned char ink = (i % 8 < 4 ? red : navy)[c];
                pixels.push_back(static_cast<unsigned char>(inverted ? 255 - ink : ink));
            }
        return pixels;
    };
    struct Case {
        J_COLOR_SPACE space;
        bool adobe;
    };
    // Files with the Adobe marker hold the inks inverted.
    for (const Case& c : {Case{JCS_CMYK, true}, Case{JCS_YCCK, true}, Case{JCS_CMYK, false}}) {
        // The inks are stored inverted exactly when the Adobe marker is written, so each case
        // should decode to the same colours.
        const int id = Decode(EncodeCmykJpeg(8, 8, c.space, c.adobe, image(c.adobe)));
        ASSERT_GE(id, 0) << c.space;
        // Pixel (1, 4) lies in the red half and pixel (6, 4) in the navy half.
        const uint32_t left = Pixel(id, 1, 4);
        const uint32_t right = Pixel(id, 6, 4);
        EXPECT_EQ(left >> 24, 0xFFu);
        EXPECT_NEAR(static_cast<int>((left >> 16) & 0xFF), 255, 6) << c.space << c.adobe;
        EXPECT_NEAR(static_cast<int>((left >> 8) & 0xFF), 0, 6);
        EXPECT_NEAR(static_cast<int>(left & 0xFF), 0, 6);
        EXPECT_EQ(right >> 24, 0xFFu);
        EXPECT_NEAR(static_cast<int>((right >> 16) & 0xFF), 0, 6) << c.space << c.adobe;
        EXPECT_NEAR(static_cast<int>((right >> 8) & 0xFF), 0, 6);
        // For navy, half black leaves blue at about 255 times (1 - 128/255), which is 127. Full
        // cyan and magenta take red and green to zero.
        EXPECT_NEAR(static_cast<int>(right & 0xFF), 127, 6);
    }
}

TEST_F(ImageDecoding, JpegIsTheFallbackDecoder)
{
    std::vector<unsigned char> rgb;
    // Sixteen by eight pixels of one colour keep the compression loss small, so each channel is
    // checked within 3.
    for (int i = 0; i < 16 * 8; ++i) {
        rgb.push_back(200);
        rgb.push_back(100);
        rgb.push_back(50);
    }
    const int id = Decode(EncodeJpeg(16, 8, 3, rgb));
    ASSERT_GE(id, 0);
    const IMTextureRecord* record = manager->GetTextureRecord(id);
    EXPECT_EQ(record->imageRect.right, 16);
    EXPECT_EQ(record->imageRect.bottom, 8);
    const uint32_t p = Pixel(id, 5, 5);
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 200, 3);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 100, 3);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 50, 3);

    // A grey JPEG is drawn grey, not left blank.
    const int grey = Decode(EncodeJpeg(8, 8, 1, std::vector<unsigned char>(64, 0x90)));
    ASSERT_GE(grey, 0);
    const uint32_t g = Pixel(grey, 3, 3);
    EXPECT_EQ(g >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>(g & 0xFF), 0x90, 2);
    // Red equal to blue shows that the single grey channel was copied into all three colours.
    EXPECT_EQ((g >> 16) & 0xFF, g & 0xFF);
}

TEST_F(ImageDecoding, TruncatedOrForeignDataEndsWithoutAHang)
{
    std::vector<unsigned char> jpeg =
        EncodeJpeg(32, 32, 3, std::vector<unsigned char>(32 * 32 * 3, 0x55));
    jpeg.resize(jpeg.size() / 2);
    ::testing::internal::CaptureStderr();
    const int partial = Decode(jpeg); // what arrived is shown, or nothing: no hang
    ::testing::internal::GetCapturedStderr();
    // A partial decode is allowed, but if it is kept it must have the full width from its header,
    // 32.
    if (partial >= 0) {
        EXPECT_EQ(manager->GetTextureRecord(partial)->imageRect.right, 32);
    }

    const std::vector<unsigned char> text = {'n', 'o', 't', ' ', 'a', 'n',
                                             ' ', 'i', 'm', 'a', 'g', 'e'};
    EXPECT_EQ(Decode(text), -1);
    EXPECT_EQ(Decode({0xFF, 0xD8}), -1); // a JPEG that ends after its first marker
}

TEST_F(ImageDecoding, RefusedImagesSayWhyOnStandardError)
{
    // Captures standard error around one decode that must fail, and returns what was written.
    auto refusal = [&](const std::vector<unsigned char>& bytes) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Decode(bytes), -1);
        return ::testing::internal::GetCapturedStderr();
    };
    // Neither decoder knows it: each says so.
    const std::string text = refusal({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    EXPECT_NE(text.find("libpng error: Not a PNG file"), std::string::npos) << text;
    // Both messages appear, so a failed PNG attempt does not stop the JPEG attempt.
    EXPECT_NE(text.find("libjpeg error: "), std::string::npos) << text;
    // A PNG whose signature is damaged.
    std::vector<unsigned char> png = EncodePng(Spec(4, 4, PNG_COLOR_TYPE_RGB, 8, {}));
    // Byte 1 lies inside the 8-byte signature, so the file is refused as not being a PNG at all.
    png[1] = 'Q';
    EXPECT_NE(refusal(png).find("libpng error: Not a PNG file"), std::string::npos);
    // JPEGs: the library's own complaint, and the decoder's own refusals.
    const std::string cut = refusal({0xFF, 0xD8});
    EXPECT_EQ(cut.rfind("libjpeg error: ", 0), 0u) << cut;
    EXPECT_TRUE(!cut.empty() && cut.back() == '\n') << cut;
    std::vector<unsigned char> claiming =
        EncodeJpeg(8, 8, 3, std::vector<unsigned char>(8 * 8 * 3, 0x55));
    const unsigned char frame[2] = {0xFF, 0xC0};
    const auto sof = std::search(claiming.begin(), claiming.end(), frame, frame + 2);
    ASSERT_NE(sof, claiming.end());
    PutBigEndian(&*sof + 5, 4096, 2);
    PutBigEndian(&*sof + 7, 4096, 2);
    // An 8 by 8 file claiming 4096 by 4096 is refused as too short for its claim, with exactly
    // this one line.
    EXPECT_EQ(refusal(claiming), "libjpeg error: the file is too short for the image it claims\n");

    // A JPEG that opens is left to the JPEG decoder without a word.
    ::testing::internal::CaptureStderr();
    EXPECT_GE(Decode(EncodeJpeg(8, 8, 3, std::vector<unsigned char>(8 * 8 * 3, 0x55))), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(ImageDecoding, ProgressiveJpegOfTooManyScansIsRefused)
{
    std::vector<unsigned char> pixels(16 * 16 * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 7);
    const std::vector<unsigned char> image =
        EncodeJpeg(16, 16, 3, pixels, testing_support::JpegCoding::SmallestProgressive);
    // The last scan (its header to the end-of-image marker) repeated: each
    // repetition refines nothing more, yet costs a pass over the image.
    const unsigned char scan[2] = {0xFF, 0xDA};
    // find_end locates the last FF DA, the header of the final scan.
    const auto last = std::find_end(image.begin(), image.end(), scan, scan + 2);
    ASSERT_NE(last, image.end());
    auto repeated = [&](int times) {
        // Takes everything except the last two bytes, the end-of-image marker. The final scan is
        // then copied `times` more times and the marker put back at the end.
        std::vector<unsigned char> bytes(image.begin(), image.end() - 2);
        for (int i = 0; i < times; ++i)
            bytes.insert(bytes.end(), last, image.end() - 2);
        bytes.insert(bytes.end(), image.end() - 2, image.end());
        return bytes;
    };
    ::testing::internal::CaptureStderr();
    // Six hundred extra scans push the file past the 100-scan limit named in the message.
    EXPECT_EQ(Decode(repeated(600)), -1);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("libjpeg error: the image has more than 100 scans\n"), std::string::npos)
        << errors;
    // Some scans more than the file had are still read.
    ::testing::internal::CaptureStderr();
    // Forty extra scans plus the file's own are expected to stay within the limit and still
    // decode.
    EXPECT_GE(Decode(repeated(40)), 0);
    ::testing::internal::GetCapturedStderr();
}
