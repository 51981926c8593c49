/*
 * Builds the results page and its save notice. BuildResultsScreen lays out fixed lines and
 * buttons, greys Print or Save As when they cannot act, and adds a dark-red notice line only when
 * a save failed or a file was left alone. SaveNoticeText words that notice and fits each file path
 * to the width by measuring candidate strings in the line itself. ShowWrapped then sizes the line
 * to the height of its wrapped text.
 */
#include "app/screens/results_screen.h"

#include "platform/codepage.h"

#include <new>

namespace screens {

namespace {

const DWORD kGreyed = 0xFF808080u;
// Dark red, like the failure lines of the Save As and printer dialogs.
const DWORD kFailureColour = 0xFFB01818u;
// The notice's place: under the pupil's name, above "Статистика:", as wide
// as the screen's margins allow.
const int kNoticeLeft = 30;
const int kNoticeTop = 400;
const int kNoticeHeight = 14;

void Grey(Button* button)
{
    if (!button)
        return;
    button->Disable();
    button->colour = kGreyed;
    button->SetDirty(true);
}

// The width of one line of text in the line's face and size.
int Measure(IMStaticText* line, const std::wstring& text)
{
    // Measuring changes the line's text and turns wrapping off, so the line must be given its
    // final text and wrap setting afterwards, as ShowWrapped does.
    line->wordWrap = false;
    line->IMTextView::SetText(text);
    RECT extent;
    line->GetSourceRect(&extent);
    return extent.right - extent.left;
}

// before + "path" + after, the path shortened in its middle with "…" until
// the whole fits the width (its end, the file's name, is kept longest).
std::wstring Fitted(IMStaticText* line, const std::wstring& before, const std::wstring& path,
                    const std::wstring& after, int width)
{
    const std::wstring shown = platform::PathForDisplay(path);
    auto with = [&](size_t keep) {
        if (keep >= shown.size())
            return before + L"\"" + shown + L"\"" + after;
        // A third of the kept characters come from the path's start and the rest from its end:
        // keeping 9 shows the first 3 and the last 6 around the ellipsis.
        const size_t head = keep / 3;
        const size_t tail = keep - head;
        return before + L"\"" + shown.substr(0, head) + L"…" + shown.substr(shown.size() - tail) +
               L"\"" + after;
    };
    if (Measure(line, with(shown.size())) <= width)
        return with(shown.size());
    // The longest shortening that fits.
    size_t low = 0, high = shown.size();
    // Binary search on the count kept: low only rises to counts that measured as fitting, high
    // only falls to counts that did not, so the loop ends with the largest fitting count it found,
    // or 0.
    while (low + 1 < high) {
        const size_t middle = (low + high) / 2;
        if (Measure(line, with(middle)) <= width)
            low = middle;
        else
            high = middle;
    }
    return with(low);
}

} // namespace

std::wstring SaveNoticeText(IMStaticText* line, const ResultsScreenText& text, int width)
{
    // The first line ends with its line break, which takes room on the line
    // as well: it is measured with it.
    std::wstring first, second;
    const workbook::SaveFailure& failure = text.saveFailure;
    const workbook::SaveFailure& aside = text.leftAlone;
    // A failed save of the results outranks a file left alone, so only one case is worded; with
    // neither error both lines stay empty.
    if (failure.error != 0) {
        const std::wstring reason = workbook::SaveFailureWords(failure) + L".\n";
        // The failure's own location comes first, then the results' usual path; with neither, the
        // notice names no place.
        const std::wstring where =
            failure.where.empty() ? text.path : platform::PathToWide(failure.where);
        const std::wstring whose = text.earlierRuns ? L"Результаты прежних запусков не сохранены"
                                                    : L"Результаты не сохранены";
        if (where.empty()) {
            first = whose + L": " + reason;
        } else {
            const wchar_t* what =
                failure.step == workbook::SaveStep::MakeFolder ? L" в папку " : L" в файл ";
            first = Fitted(line, whose + what, where, L": " + reason, width);
        }
        second = L"Сохранить их в другом месте можно кнопкой «Сохранить как».";
    } else if (aside.error != 0) {
        first = Fitted(line, L"Файл ", platform::PathToWide(aside.where),
                       L" не изменён: " + workbook::SaveFailureWords(aside) + L".\n", width);
        second = Fitted(line, L"Результаты сохранены в файл ", text.path, L".", width);
    }
    return first + second;
}

TextLine* AddNoticeLine(Dialog* dialog)
{
    TextLine* line = new (std::nothrow) TextLine(dialog, 0);
    if (line) {
        line->SetHeight(kNoticeHeight);
        line->SetTextColor(kFailureColour);
    }
    return line;
}

void ShowWrapped(IMStaticText* line, const std::wstring& text, int left, int top, int width)
{
    if (!line)
        return;
    if (text.empty()) {
        line->IMTextView::SetText(std::wstring());
        line->Hide();
        return;
    }
    line->IMTextView::SetText(text);
    line->wordWrap = true;
    // Given one pixel of height so that Layout wraps the text to the width; the rect then grows to
    // the laid-out height.
    line->SetRect(RECT{left, top, left + width, top + 1});
    line->Layout(0);
    RECT extent;
    line->GetSourceRect(&extent);
    line->SetRect(RECT{left, top, left + width, top + (extent.bottom - extent.top)});
    line->Show();
    line->SetDirty(true);
}

void ShowSaveNotice(IMStaticText* line, const ResultsScreenText& text)
{
    if (!line)
        return;
    auto* parent = line->GetParent();
    // The notice spans the parent's width less a margin on each side: an 800-pixel parent gives
    // 800 - 60 = 740.
    const int width = (parent ? parent->GetWidth() : 800) - 2 * kNoticeLeft;
    ShowWrapped(line, SaveNoticeText(line, text, width), kNoticeLeft, kNoticeTop, width);
}

ResultsScreen BuildResultsScreen(Dialog* window, const ResultsScreenText& text, bool printable,
                                 bool savable)
{
    ResultsScreen screen;
    Dialog* dialog = new Dialog(window, nullptr, 0);
    screen.dialog = dialog;

    AddBackground(dialog);
    AddCourseHeading(dialog);
    AddCentredLine(dialog, L"ЗАДАНИЕ ВЫПОЛНЕНО", 24, false, 150);
    AddField(dialog, L"Номер ЦОР:", text.number, 250);
    AddField(dialog, L"Название:", text.title, 300);
    AddField(dialog, L"Ученик:", text.pupil, 350);
    AddTextLine(dialog, L"Статистика:", 18, true, 30, 465);
    if (text.saveFailure.error != 0 || text.leftAlone.error != 0) {
        TextLine* line = AddNoticeLine(dialog);
        ShowSaveNotice(line, text);
        screen.saveFailureLine = line;
    }

    screen.print = AddSkinButton(dialog, L"PrintButton", 30, 490);
    screen.saveAs = AddSkinButton(dialog, L"SaveAsButton", 128, 490);
    if (!printable)
        Grey(screen.print);
    if (!savable)
        Grey(screen.saveAs);
    screen.retry = AddSkinButton(dialog, L"RetryButton", 535, 490);
    screen.close = AddSkinButton(dialog, L"CloseButton", 660, 490);
    screen.exit = AddExitButton(dialog);
    return screen;
}

} // namespace screens
