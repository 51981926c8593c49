/*
 * Prints through the print service by drawing each document with cairo into a PDF held in memory,
 * then handing that PDF to the job when the document ends. StartDoc opens a job and makes a PDF
 * stream surface whose output Write appends to pdf_. It also sets up a context that draws in
 * device pixels, clipped to the printable area. StartPage and EndPage mark pages, and Text draws
 * glyph runs with faces cached per font file. EndDoc closes the surface and then either sends the
 * PDF or cancels the job. Calls must come in the order StartDoc, pages, EndDoc, and the destructor
 * cancels a job still open.
 */
#include "platform/gdi32/printer_device.h"

#include "platform/codepage.h"
#include "platform/gdi32.h"
#include "platform/winspool/last_error.h"
#include "platform/winspool/print_libraries.h"

#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace platform::gdi {

namespace {

// Loaded by StartDoc before a document is begun: every call below comes after.
const winspool::CairoCalls& Lib()
{
    return *winspool::Cairo();
}

constexpr double kHundredthsOfMmPerInch = 2540.0;
constexpr double kPointsPerInch = 72.0;

// Rounds to the nearest device pixel: 2540 hundredths of a millimetre is one inch, so it gives
// kDotsPerInch pixels.
int ToPixels(int hundredthsOfMm)
{
    return static_cast<int>(
        std::lround(hundredthsOfMm * PrinterDevice::kDotsPerInch / kHundredthsOfMmPerInch));
}

// Not rounded: 2540 hundredths (one inch) gives 72 points, and an A4 width of 21000 gives about
// 595.28 points.
double ToPoints(int hundredthsOfMm)
{
    return hundredthsOfMm * kPointsPerInch / kHundredthsOfMmPerInch;
}

// One line on standard error, prefixed by the program's name and the quoted queue, such as name:
// printer "q": what: why.
void Report(const std::string& queue, const std::string& what, const std::string& why)
{
    std::fprintf(stderr, "%s: printer \"%s\": %s: %s\n", program_invocation_short_name,
                 queue.c_str(), what.c_str(), why.c_str());
}

// The character a glyph stands for in the document's text; controls and
// values that are no characters become the replacement character.
std::string TextOf(wchar_t c)
{
    const auto code = static_cast<uint32_t>(c);
    // Below U+0020, surrogate halves and values above U+10FFFF become U+FFFD, so each glyph always
    // maps to one valid character; a tab (0x09) becomes U+FFFD.
    if (code < 0x20 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) c = 0xFFFD;
    return WideToUtf8(std::wstring(1, c));
}

} // namespace

PrinterDevice::PrinterDevice(std::string queue, const winspool::Paper& paper)
    : queue_(std::move(queue)),
      paper_(paper)
{
    // The printable area is the paper less both margins, converted from hundredths of a millimetre
    // to device pixels; the clip in StartDoc uses this size.
    width_ = ToPixels(paper.width - paper.left - paper.right);
    height_ = ToPixels(paper.length - paper.top - paper.bottom);
}

PrinterDevice::~PrinterDevice()
{
    // A document still open is torn down before its job is cancelled, so no half-made PDF is sent.
    if (inDocument_) {
        CloseDocument();
        winspool::CancelJob(queue_, jobId_);
    }
    // The cache owns every face FaceFor made, and they are destroyed only here.
    for (auto& face : faces_)
        Lib().cairo_font_face_destroy(face.second);
}

cairo_status_t PrinterDevice::Write(void* self, const unsigned char* data, unsigned int length)
{
    // Cairo calls this with each piece of PDF output; self is the device passed in StartDoc, and
    // every write reports success.
    static_cast<PrinterDevice*>(self)->pdf_.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

int PrinterDevice::StartDoc(const std::wstring& title)
{
    // A second StartDoc while a document is open fails and leaves the open document as it is.
    if (inDocument_) return SP_ERROR;
    title_ = WideToUtf8(title);
    // Checked before a job is opened, so a missing library leaves no job behind on the print
    // service.
    if (!winspool::Cairo()) {
        Report(queue_, "no document can be made", "the cairo library cannot be loaded");
        SetLastError(ERROR_GEN_FAILURE);
        return SP_ERROR;
    }
    winspool::Failure failure;
    if (!winspool::StartJob(queue_, title_, &jobId_, &failure)) {
        Report(queue_, "the print service refused the job", failure.text);
        SetLastError(winspool::ErrorOf(failure));
        return SP_ERROR;
    }
    // Drops any bytes left from an earlier document before the new surface starts writing.
    pdf_.clear();
    // The surface is the whole sheet in points, while all drawing below is in device pixels
    // shifted by the margins.
    surface_ = Lib().cairo_pdf_surface_create_for_stream(
        &PrinterDevice::Write, this, ToPoints(paper_.width), ToPoints(paper_.length));
    Lib().cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, title_.c_str());
    cairo_ = Lib().cairo_create(surface_);
    // Device pixels from the printable area's top left corner; nothing is
    // drawn outside that area.
    const double scale = kPointsPerInch / kDotsPerInch;
    // After this scale, one unit is one device pixel (72 / kDotsPerInch points), so the
    // translation below is given in pixels.
    Lib().cairo_scale(cairo_, scale, scale);
    Lib().cairo_translate(cairo_, ToPixels(paper_.left), ToPixels(paper_.top));
    Lib().cairo_rectangle(cairo_, 0, 0, width_, height_);
    Lib().cairo_clip(cairo_);
    Lib().cairo_set_source_rgb(cairo_, 0, 0, 0);
    inDocument_ = true;
    inPage_ = false;
    // On success the job id is returned.
    return jobId_;
}

int PrinterDevice::StartPage()
{
    // No cairo call is made here: the page's drawing simply starts on the current cairo page.
    if (!inDocument_) return SP_ERROR;
    inPage_ = true;
    return 1;
}

int PrinterDevice::EndPage()
{
    if (!inDocument_ || !inPage_) return SP_ERROR;
    // Emits the current page into the PDF, and later drawing goes to a new page.
    Lib().cairo_show_page(cairo_);
    inPage_ = false;
    return 1;
}

void PrinterDevice::CloseDocument()
{
    // The context is destroyed before the surface is finished; finishing flushes the last PDF
    // bytes into pdf_ through Write.
    Lib().cairo_destroy(cairo_);
    cairo_ = nullptr;
    Lib().cairo_surface_finish(surface_);
    Lib().cairo_surface_destroy(surface_);
    surface_ = nullptr;
    inDocument_ = false;
    inPage_ = false;
}

int PrinterDevice::EndDoc()
{
    if (!inDocument_) return SP_ERROR;
    // A page left open is ended first, so its drawing is part of the PDF.
    if (inPage_) EndPage();
    // The status is read before CloseDocument, because the surface is destroyed there.
    const cairo_status_t status = Lib().cairo_surface_status(surface_);
    CloseDocument();
    winspool::Failure failure;
    if (status != CAIRO_STATUS_SUCCESS) {
        Report(queue_, "the document could not be made", Lib().cairo_status_to_string(status));
        winspool::CancelJob(queue_, jobId_);
        // Cairo running out of memory becomes ERROR_NOT_ENOUGH_MEMORY, and any other cairo error
        // becomes ERROR_GEN_FAILURE.
        SetLastError(status == CAIRO_STATUS_NO_MEMORY ? ERROR_NOT_ENOUGH_MEMORY
                                                      : ERROR_GEN_FAILURE);
    } else if (!winspool::SendDocument(queue_, jobId_, title_, pdf_, &failure)) {
        Report(queue_, "the print service refused the document", failure.text);
        SetLastError(winspool::ErrorOf(failure));
    } else {
        // The PDF buffer is emptied on every path out, whether the document was sent or not.
        pdf_.clear();
        return 1;
    }
    pdf_.clear();
    return SP_ERROR;
}

cairo_font_face_t* PrinterDevice::FaceFor(const FaceFile& file)
{
    // Keyed by FaceFile, so one face is made per font file and reused by every later run.
    auto found = faces_.find(file);
    if (found != faces_.end()) return found->second;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.path.c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, file.index);
    // The pattern names the font file and the face index within it.
    cairo_font_face_t* face = Lib().cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    faces_.emplace(file, face);
    return face;
}

bool PrinterDevice::Text(int x, int baseline, const std::vector<PrintGlyph>& glyphs, double emWidth,
                         double emHeight)
{
    // Outside a page nothing is drawn and the call fails.
    if (!inPage_) return false;
    cairo_font_options_t* options = Lib().cairo_font_options_create();
    // Hinting is off, so glyphs keep the exact positions and unhinted outlines given by the
    // caller.
    Lib().cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    Lib().cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    Lib().cairo_set_font_options(cairo_, options);
    Lib().cairo_font_options_destroy(options);
    cairo_matrix_t em;
    // Font matrix making one em emWidth by emHeight device pixels.
    Lib().cairo_matrix_init_scale(&em, emWidth, emHeight);

    // Each run of characters from one face is shown with its text, one
    // character to a glyph, so that the text can be found and copied in the
    // document.
    double penX = x;
    size_t start = 0;
    while (start < glyphs.size()) {
        size_t end = start + 1;
        // Extends the run while the font file is unchanged; files A A B A give three runs, of
        // lengths 2, 1 and 1.
        while (end < glyphs.size() && glyphs[end].file == glyphs[start].file)
            ++end;
        std::vector<cairo_glyph_t> shown;
        std::vector<cairo_text_cluster_t> clusters;
        std::string utf8;
        for (size_t i = start; i < end; ++i) {
            // The pen starts at x and moves by each glyph's advance, carrying across runs so runs
            // follow each other on the line.
            shown.push_back(cairo_glyph_t{glyphs[i].index, penX, static_cast<double>(baseline)});
            const std::string bytes = TextOf(glyphs[i].character);
            utf8 += bytes;
            // Each cluster is one glyph with the UTF-8 bytes of its one character: 1 byte for 'a',
            // 3 for U+FFFD.
            clusters.push_back(cairo_text_cluster_t{static_cast<int>(bytes.size()), 1});
            penX += glyphs[i].advance;
        }
        Lib().cairo_set_font_face(cairo_, FaceFor(glyphs[start].file));
        Lib().cairo_set_font_matrix(cairo_, &em);
        Lib().cairo_show_text_glyphs(cairo_, utf8.data(), static_cast<int>(utf8.size()),
                                     shown.data(), static_cast<int>(shown.size()), clusters.data(),
                                     static_cast<int>(clusters.size()),
                                     cairo_text_cluster_flags_t(0));
        start = end;
    }
    // Any cairo error during the runs makes the result false, since the context's status stays in
    // error once set.
    return Lib().cairo_status(cairo_) == CAIRO_STATUS_SUCCESS;
}

} // namespace platform::gdi
