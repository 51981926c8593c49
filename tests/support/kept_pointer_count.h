// The pointer's display count (ShowCursor's counter) belongs to the process,
// not to the window or the application: a test that shows or hides the
// pointer, or ends an application (which hides it), puts it back as it found
// it, so that the next test sees the count a program starts with.
#pragma once

#include "platform/user32.h"

namespace testing_support {

// The count as it stands, left unchanged.
inline int PointerCount()
{
    ShowCursor(TRUE);
    return ShowCursor(FALSE);
}

// Keeps the count found at construction and puts it back at destruction.
class KeptPointerCount {
public:
    KeptPointerCount() : found(PointerCount()) {}
    ~KeptPointerCount()
    {
        for (int count = PointerCount(); count < found; ++count)
            ShowCursor(TRUE);
        for (int count = PointerCount(); count > found; --count)
            ShowCursor(FALSE);
    }
    KeptPointerCount(const KeptPointerCount&) = delete;
    KeptPointerCount& operator=(const KeptPointerCount&) = delete;

    int Found() const { return found; }

private:
    const int found;
};

} // namespace testing_support
