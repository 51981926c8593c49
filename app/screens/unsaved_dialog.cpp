/*
 * Builds the unsaved-results dialog from the exit dialog's parts. A veil holds a centred 600 x 166
 * panel, which shows the save notice wrapped to the panel's width and a line on what Close and
 * Cancel do. Three buttons and a frame complete it. Fields stay null past the first step that
 * fails.
 */
#include "app/screens/unsaved_dialog.h"

#include "app/screens/exit_dialog.h"

namespace screens {

namespace {

const int kMargin = 20;
const int kButtonsTop = 100;

} // namespace

UnsavedDialog BuildUnsavedDialog(Dialog* parent, int width, int height,
                                 const ResultsScreenText& text)
{
    UnsavedDialog dialog;
    Dialog* veil = AddVeil(parent, width, height);
    if (!veil)
        return dialog;
    dialog.veil = veil;

    const int w = kUnsavedPanelWidth;
    const int h = kUnsavedPanelHeight;
    Dialog* panel = Dialog::Create(veil, 0, 0, width, height, 0);
    if (!panel)
        return dialog;
    const int left = (width - w) / 2;
    const int top = (height - h) / 2;
    panel->SetRect(RECT{left, top, left + w, top + h});
    if (Picture* background = Picture::Create(panel, 0, 0, L"DefaultBackGround", 0, 0xFFFFFFFF))
        background->SetRect(RECT{0, -100, w, h + 100});

    if (TextLine* line = AddNoticeLine(panel)) {
        const int textWidth = w - 2 * kMargin;
        ShowWrapped(line,
                    SaveNoticeText(line, text, textWidth) +
                        L"\nКнопка «Закрыть» завершит программу без них, «Отмена» вернёт к работе.",
                    kMargin, kMargin, textWidth);
    }

    // Save As, Close and Cancel, spread evenly across the panel.
    const int saveAsWidth = 148, closeWidth = 111, cancelWidth = 111;
    // The leftover width is split into four equal gaps: before, between and after the buttons.
    // (600 - 148 - 111 - 111) / 4 = 57 puts the buttons at x 57, 262 and 430.
    const int gap = (w - saveAsWidth - closeWidth - cancelWidth) / 4;
    dialog.saveAs = AddSkinButton(panel, L"SaveAsButton", gap, kButtonsTop);
    dialog.close = AddSkinButton(panel, L"CloseButton", 2 * gap + saveAsWidth, kButtonsTop);
    dialog.cancel =
        AddSkinButton(panel, L"CancelButton", 3 * gap + saveAsWidth + closeWidth, kButtonsTop);

    AddFrame(panel, w, h);
    return dialog;
}

} // namespace screens
