// Key messages at the window: routed down the tree unless a key-down slot
// has taken the press, whose rest is dropped: the characters that follow its
// key-down until another key goes down, its repeats and its release.
#include "framework/window/IMWindow.h"
#include "platform/user32.h"

namespace {

bool IsKeyDown(const IMKeyboardEvent& e)
{
    return e.IsMessage(WM_KEYDOWN) || e.IsMessage(WM_SYSKEYDOWN);
}

bool IsKeyUp(const IMKeyboardEvent& e)
{
    return e.IsMessage(WM_KEYUP) || e.IsMessage(WM_SYSKEYUP);
}

bool IsCharacter(const IMKeyboardEvent& e)
{
    return e.IsMessage(WM_CHAR) || e.IsMessage(WM_SYSCHAR) || e.IsMessage(WM_DEADCHAR);
}

// Bit 30 of a key-down's lParam: the key was already down (auto-repeat).
bool IsRepeat(const IMKeyboardEvent& e)
{
    return (static_cast<DWORD>(e.lParam) & (1u << 30)) != 0;
}

} // namespace

void IMWindow::TakeKeyPress()
{
    if (routingKeyDown)
        keyDownTaken = true;
}

long IMWindow::OnKey(const IMKeyboardEvent& e)
{
    if (IsCharacter(e) && takenCharacters)
        return 0;
    if (takenKey != 0 && e.wParam == takenKey) {
        if (IsKeyUp(e)) {
            takenKey = 0;
            takenCharacters = false;
            return 0;
        }
        if (IsKeyDown(e) && IsRepeat(e))
            return 0;
    }
    if (!IsKeyDown(e))
        return IMDialogBase<IMEmptyView>::OnKey(e);

    // Another key goes down: what it types is its own.
    takenCharacters = false;
    if (e.wParam == takenKey)
        takenKey = 0; // pressed anew, its release was missed
    const bool outerRouting = routingKeyDown;
    const bool outerTaken = keyDownTaken;
    routingKeyDown = true;
    keyDownTaken = false;
    IMControl::OnKey(e);
    const bool taken = keyDownTaken;
    routingKeyDown = outerRouting;
    keyDownTaken = outerTaken;
    if (taken) {
        takenKey = e.wParam;
        takenCharacters = true;
        return 0;
    }
    if (IMControl* child = GetFocusedChild())
        child->OnKey(e);
    return 0;
}
