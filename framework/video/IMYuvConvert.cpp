#include "framework/video/IMYuvConvert.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

int Saturate16(int value)
{
    return std::min(32767, std::max(-32768, value));
}

unsigned char Clamp8(int value)
{
    return static_cast<unsigned char>(std::min(255, std::max(0, value)));
}

// One pixel from its samples, with the 16-bit saturation of every sum.
void ConvertPixel(int y, int u, int v, unsigned char* out)
{
    const int luma = (y - 16) * 74;
    const int cb = u - 128;
    const int cr = v - 128;
    const int red = Saturate16(luma + 102 * cr);
    const int green = Saturate16(Saturate16(luma - 25 * cb) - 52 * cr);
    const int blue = Saturate16(luma + 129 * cb);
    out[0] = Clamp8(blue >> 6);
    out[1] = Clamp8(green >> 6);
    out[2] = Clamp8(red >> 6);
    out[3] = 0;
}

const unsigned char* Row(const unsigned char* plane, int stride, int row)
{
    return plane + static_cast<std::ptrdiff_t>(stride) * row;
}

unsigned char* Row(unsigned char* bits, int pitch, int row)
{
    return bits + static_cast<std::ptrdiff_t>(pitch) * row;
}

// The chroma row of a luma row, and the chroma column of a luma column.
int ChromaRow(const IMYuvPlanes& p, int row)
{
    return (row + (p.chromaPhaseY & p.chromaShiftY)) >> p.chromaShiftY;
}

// Pixels [from, to) of one row, a pixel at a time.
void ConvertRowScalar(const IMYuvPlanes& p, unsigned char* bits, int pitch, int row, int from,
                      int to)
{
    const unsigned char* y = Row(p.y, p.yStride, row);
    const unsigned char* u = Row(p.u, p.uvStride, ChromaRow(p, row));
    const unsigned char* v = Row(p.v, p.uvStride, ChromaRow(p, row));
    unsigned char* out = Row(bits, pitch, row);
    const int sx = p.chromaShiftX;
    const int phase = p.chromaPhaseX & sx;
    for (int x = from; x < to; ++x)
        ConvertPixel(y[x], u[(x + phase) >> sx], v[(x + phase) >> sx], out + 4 * x);
}

// How eight pixels take their chroma across: a sample each, a sample for
// each two (the first pair starting at the first pixel), or a sample for
// each two with the first pixel the second of its pair (an odd phase).
enum class Across { Full, Halved, HalvedOdd };

#if defined(__SSE2__)

struct Chroma {
    __m128i red;   // 102 V'
    __m128i green; // 25 U' and 52 V', subtracted in that order
    __m128i green2;
    __m128i blue; // 129 U'
};

// Eight pixels of one row from their luma bytes and the shared chroma terms.
void StoreEight(const unsigned char* y, const Chroma& c, unsigned char* out)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i luma = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y)), zero);
    luma = _mm_mullo_epi16(_mm_sub_epi16(luma, _mm_set1_epi16(16)), _mm_set1_epi16(74));

    const __m128i red = _mm_srai_epi16(_mm_adds_epi16(luma, c.red), 6);
    const __m128i green =
        _mm_srai_epi16(_mm_subs_epi16(_mm_subs_epi16(luma, c.green), c.green2), 6);
    const __m128i blue = _mm_srai_epi16(_mm_adds_epi16(luma, c.blue), 6);

    const __m128i b8 = _mm_packus_epi16(blue, zero);
    const __m128i g8 = _mm_packus_epi16(green, zero);
    const __m128i r8 = _mm_packus_epi16(red, zero);
    const __m128i bg = _mm_unpacklo_epi8(b8, g8);
    const __m128i r0 = _mm_unpacklo_epi8(r8, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(bg, r0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(bg, r0));
}

// The chroma of eight pixels as 16-bit terms: four samples each doubled to
// serve two pixels (halved across; five, the first and last serving one
// pixel each, at an odd phase), or eight samples of a pixel each.
template <Across kAcross>
Chroma LoadChroma(const unsigned char* u, const unsigned char* v)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i cu;
    __m128i cv;
    if (kAcross == Across::Halved) {
        int32_t u4;
        int32_t v4;
        std::copy(u, u + 4, reinterpret_cast<unsigned char*>(&u4));
        std::copy(v, v + 4, reinterpret_cast<unsigned char*>(&v4));
        cu = _mm_cvtsi32_si128(u4);
        cv = _mm_cvtsi32_si128(v4);
        cu = _mm_unpacklo_epi8(cu, cu);
        cv = _mm_unpacklo_epi8(cv, cv);
    } else if (kAcross == Across::HalvedOdd) {
        // Only the five samples the pixels take are read.
        uint32_t u4;
        uint32_t v4;
        std::memcpy(&u4, u, 4);
        std::memcpy(&v4, v, 4);
        cu = _mm_set_epi64x(0, static_cast<int64_t>(u4 | uint64_t{u[4]} << 32));
        cv = _mm_set_epi64x(0, static_cast<int64_t>(v4 | uint64_t{v[4]} << 32));
        cu = _mm_srli_si128(_mm_unpacklo_epi8(cu, cu), 1);
        cv = _mm_srli_si128(_mm_unpacklo_epi8(cv, cv), 1);
    } else {
        cu = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(u));
        cv = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v));
    }
    cu = _mm_unpacklo_epi8(cu, zero);
    cv = _mm_unpacklo_epi8(cv, zero);
    cu = _mm_sub_epi16(cu, _mm_set1_epi16(128));
    cv = _mm_sub_epi16(cv, _mm_set1_epi16(128));
    Chroma c;
    c.red = _mm_mullo_epi16(cv, _mm_set1_epi16(102));
    c.green = _mm_mullo_epi16(cu, _mm_set1_epi16(25));
    c.green2 = _mm_mullo_epi16(cv, _mm_set1_epi16(52));
    c.blue = _mm_mullo_epi16(cu, _mm_set1_epi16(129));
    return c;
}

#endif

// Rows [0, rows), pixels [0, wide) eight at a time and the rest of each row
// a pixel at a time.
template <Across kAcross>
void ConvertRows(const IMYuvPlanes& p, unsigned char* bits, int pitch, int width, int rows,
                 int wide)
{
    [[maybe_unused]] const int sx = p.chromaShiftX;
    // Two rows share their chroma row when it is halved down and the pair
    // starts a chroma sample; at an odd phase each row loads its own.
    [[maybe_unused]] const bool shared = p.chromaShiftY == 1 && p.chromaPhaseY == 0;
    for (int row = 0; row < rows; row += 2) {
        const bool pair = row + 1 < rows;
#if defined(__SSE2__)
        const unsigned char* y0 = Row(p.y, p.yStride, row);
        const unsigned char* y1 = Row(p.y, p.yStride, row + 1);
        const unsigned char* u0 = Row(p.u, p.uvStride, ChromaRow(p, row));
        const unsigned char* v0 = Row(p.v, p.uvStride, ChromaRow(p, row));
        const unsigned char* u1 = Row(p.u, p.uvStride, ChromaRow(p, row + 1));
        const unsigned char* v1 = Row(p.v, p.uvStride, ChromaRow(p, row + 1));
        unsigned char* out0 = Row(bits, pitch, row);
        unsigned char* out1 = Row(bits, pitch, row + 1);
        for (int x = 0; x < wide; x += 8) {
            // An odd phase starts the group's samples one pixel further on.
            const int c = kAcross == Across::HalvedOdd ? x >> 1 : x >> sx;
            const Chroma chroma = LoadChroma<kAcross>(u0 + c, v0 + c);
            StoreEight(y0 + x, chroma, out0 + 4 * x);
            if (!pair)
                continue;
            if (shared)
                StoreEight(y1 + x, chroma, out1 + 4 * x);
            else
                StoreEight(y1 + x, LoadChroma<kAcross>(u1 + c, v1 + c), out1 + 4 * x);
        }
#endif
        ConvertRowScalar(p, bits, pitch, row, wide, width);
        if (pair)
            ConvertRowScalar(p, bits, pitch, row + 1, wide, width);
    }
}

void Convert(const IMYuvPlanes& p, unsigned char* bits, int pitch, int maxWidth, int maxRows,
             bool fast)
{
    if (!p.y || !p.u || !p.v || !bits)
        return;
    const int sx = p.chromaShiftX;
    const int sy = p.chromaShiftY;
    if ((sx != 0 && sx != 1) || (sy != 0 && sy != 1))
        return;
    if ((p.chromaPhaseX != 0 && p.chromaPhaseX != 1) ||
        (p.chromaPhaseY != 0 && p.chromaPhaseY != 1))
        return;
    const int width = std::min(p.width, maxWidth);
    const int rows = std::min(p.height, maxRows);
    if (width <= 0 || rows <= 0)
        return;
#if defined(__SSE2__)
    const int wide = fast ? width / 8 * 8 : 0;
#else
    (void)fast;
    const int wide = 0;
#endif
    if (sx == 0)
        ConvertRows<Across::Full>(p, bits, pitch, width, rows, wide);
    else if (p.chromaPhaseX == 0)
        ConvertRows<Across::Halved>(p, bits, pitch, width, rows, wide);
    else
        ConvertRows<Across::HalvedOdd>(p, bits, pitch, width, rows, wide);
}

} // namespace

void IMConvertYuvToBgrx(const IMYuvPlanes& planes, unsigned char* bits, int pitch, int maxWidth,
                        int maxRows)
{
    Convert(planes, bits, pitch, maxWidth, maxRows, true);
}

void IMConvertYuvToBgrxScalar(const IMYuvPlanes& planes, unsigned char* bits, int pitch,
                              int maxWidth, int maxRows)
{
    Convert(planes, bits, pitch, maxWidth, maxRows, false);
}
