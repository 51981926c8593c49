// The page shown when a run is over: the course, "ЗАДАНИЕ ВЫПОЛНЕНО", the
// exercise's catalogue number and title, the pupil's name, and the buttons
// Print, Save As, Retry, Close and Exit. The shell builds it and connects
// the buttons to its own operations.
#pragma once

#include "app/screens/screen_parts.h"
#include "framework/workbook/save_failure.h"

#include <string>

namespace screens {

struct ResultsScreenText {
    std::wstring number;
    std::wstring title;
    std::wstring pupil;
    // The results' own file; why the last save of the results failed (error
    // 0 when it succeeded); the file left alone for not being a workbook,
    // and why (error 0 when the results have their usual file).
    std::wstring path;
    workbook::SaveFailure saveFailure;
    workbook::SaveFailure leftAlone;
    // The results that wait are those of earlier runs (this run was
    // nameless and recorded nothing).
    bool earlierRuns = false;
};

struct ResultsScreen {
    Dialog* dialog = nullptr;
    Button* print = nullptr;
    Button* saveAs = nullptr;
    Button* retry = nullptr;
    Button* close = nullptr;
    Button* exit = nullptr;
    // The line that says the results could not be saved, or where they went
    // in place of their usual file; null when there was nothing to say.
    IMStaticText* saveFailureLine = nullptr;
};

// Builds the page as a full-screen child of the window. Print is disabled
// and greyed without this run's workbook, Save As without any results to
// save. Connects nothing.
ResultsScreen BuildResultsScreen(Dialog* window, const ResultsScreenText& text, bool printable,
                                 bool savable);

// What the line below says, in one or two lines of `width` pixels in the
// line's face: what failed, where, why, and that Save As can keep a copy
// elsewhere; or, after a successful save, where the results went in place
// of a file that is not a workbook. Empty when there is nothing to say.
std::wstring SaveNoticeText(IMStaticText* line, const ResultsScreenText& text, int width);

// A line for such a notice in the dialog, in its dark red (not yet shown).
TextLine* AddNoticeLine(Dialog* dialog);
// Shows the text in the line at (left, top), wrapped to the width and as
// tall as its lines; hides the line for an empty text.
void ShowWrapped(IMStaticText* line, const std::wstring& text, int left, int top, int width);

// Makes the line say the notice's text, in lines that fit the screen;
// hidden when there is nothing to say.
void ShowSaveNotice(IMStaticText* line, const ResultsScreenText& text);

} // namespace screens
