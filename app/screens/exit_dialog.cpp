/*
 * Builds the exit dialog's controls. AddVeil lays a translucent black dialog over the parent at
 * the exit dialog's depth. BuildExitDialog centres a panel inside it with three skin buttons, and
 * AddFrame edges that panel with four stretched black pictures. When a step fails, the fields made
 * so far stay set and the rest stay null, so callers check each one before binding it.
 */
#include "app/screens/exit_dialog.h"

namespace screens {

namespace {

// The caret skin is one opaque black column: stretched, a plain black fill.
const wchar_t kBlack[] = L"EditBarKaretka";

} // namespace

Dialog* AddVeil(Dialog* parent, int width, int height)
{
    Dialog* veil = Dialog::Create(parent, 0, 0, width, height, kExitDialogDepth);
    if (!veil)
        return nullptr;
    if (Picture* fill = AddStretchedPicture(veil, kBlack, 0, 0, width, height)) {
        // Black at alpha 75 of 255: the screens below stay visible, darkened.
        fill->colour = 0x4B000096;
        fill->SetDirty(true);
    }
    return veil;
}

void AddFrame(Dialog* panel, int width, int height)
{
    AddStretchedPicture(panel, kBlack, 0, 0, 1, height);
    AddStretchedPicture(panel, kBlack, 0, 0, width, 1);
    AddStretchedPicture(panel, kBlack, width - 1, 0, 1, height);
    AddStretchedPicture(panel, kBlack, 0, height - 1, width, 1);
}

ExitDialog BuildExitDialog(Dialog* parent, int width, int height)
{
    ExitDialog dialog;
    Dialog* veil = AddVeil(parent, width, height);
    if (!veil)
        return dialog;
    dialog.veil = veil;

    // The panel is made as large as the veil, then shrunk to its centred rect. With an 800 x 600
    // veil, left is (800 - 136) / 2 = 332 and top is (600 - 200) / 2 = 200.
    Dialog* panel = Dialog::Create(veil, 0, 0, width, height, 1);
    if (!panel)
        return dialog;
    const int left = (width - kPanelWidth) / 2;
    const int top = (height - kPanelHeight) / 2;
    panel->SetRect(RECT{left, top, left + kPanelWidth, top + kPanelHeight});
    dialog.panel = panel;
    if (Picture* background = Picture::Create(panel, 0, 0, L"DefaultBackGround", 0, 0xFFFFFFFF))
        background->SetRect(RECT{0, -100, kPanelWidth, 300});
    dialog.retry = AddSkinButton(panel, L"RetryButton", 10, 20);
    dialog.close = AddSkinButton(panel, L"CloseButton", 10, 80);
    dialog.cancel = AddSkinButton(panel, L"CancelButton", 10, 140);
    AddFrame(panel, kPanelWidth, kPanelHeight);
    return dialog;
}

} // namespace screens
