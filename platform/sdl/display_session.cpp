/*
 * Judges from environment values, and from the video driver SDL chose, whether a graphical session
 * exists, and reports on standard error when none does. A headless driver (offscreen or dummy, in
 * any letter case) counts as unasked unless it appears in the comma-separated list the user
 * requested.
 */
#include "platform/sdl/display_session.h"

#include <cstdio>
#include <errno.h>
#include <string>
#include <strings.h>

namespace platform {

namespace {

bool Named(const char* value)
{
    return value != nullptr && value[0] != '\0';
}

bool IsHeadless(const std::string& driver)
{
    return strcasecmp(driver.c_str(), "offscreen") == 0 || strcasecmp(driver.c_str(), "dummy") == 0;
}

} // namespace

bool NamesDisplayOrDriver(const char* display, const char* waylandDisplay, const char* videoDriver)
{
    return Named(display) || Named(waylandDisplay) || Named(videoDriver);
}

bool IsUnaskedHeadlessDriver(const char* chosen, const char* requested)
{
    if (chosen == nullptr || !IsHeadless(chosen)) return false;
    const std::string list = requested ? requested : "";
    size_t start = 0;
    // Uses <= so the last item is compared too, including an empty one after a trailing comma; a
    // null request is the list "", which never matches a driver name.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        // For chosen "dummy", the request "x11,DUMMY" returns false, while "x11" returns true.
        if (strcasecmp(list.substr(start, end - start).c_str(), chosen) == 0) return false;
        start = end + 1;
    }
    return true;
}

void ReportNoGraphicalSession()
{
    std::fprintf(stderr,
                 "%s: needs a graphical session: no X11 or Wayland display was found "
                 "(DISPLAY and WAYLAND_DISPLAY are unset or cannot be opened)\n",
                 program_invocation_short_name);
}

} // namespace platform
