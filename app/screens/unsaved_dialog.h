// What a close says when the results could not be saved: a veil over every
// screen, as the exit dialog lays, with a framed panel that says what failed
// and why, and the buttons Save As, Close (the program ends without the
// results) and Cancel (back to where the close was asked for). The builder
// makes the controls; the shell binds what the buttons do.
#pragma once

#include "app/screens/results_screen.h"

namespace screens {

const int kUnsavedPanelWidth = 600;
const int kUnsavedPanelHeight = 166;

struct UnsavedDialog {
    Dialog* veil = nullptr;
    Button* saveAs = nullptr;
    Button* close = nullptr;
    Button* cancel = nullptr;
};

// A veil of width x height under the parent at the exit dialog's depth,
// its panel centred, saying the failure of `text`. The panel lies at the
// veil's own depth 0, so that a dialog made in the veil later (Save As)
// lies over it.
UnsavedDialog BuildUnsavedDialog(Dialog* parent, int width, int height,
                                 const ResultsScreenText& text);

} // namespace screens
