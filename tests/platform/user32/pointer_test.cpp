// The pointer's position, its visibility counter and the mouse messages of a
// full-screen window, headless.
#include "test_window.h"

#include "platform/kernel32.h"
#include "platform/sdl/letterbox.h"
#include "support/kept_pointer_count.h"

#include <chrono>
#include <thread>

using namespace platform_test;

TEST_F(WindowTest, SetCursorPosMovesThePointerWhereGetCursorPosFindsIt)
{
    ASSERT_TRUE(SetCursorPos(123, 45));
    POINT p{};
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 123);
    EXPECT_EQ(p.y, 45);
    // Moving the real pointer comes back as a move to the same place.
    for (const MSG& m : Only(PumpAll(), {WM_MOUSEMOVE})) {
        EXPECT_EQ(GET_X_LPARAM(m.lParam), 123);
        EXPECT_EQ(GET_Y_LPARAM(m.lParam), 45);
    }
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 123);
    EXPECT_EQ(p.y, 45);
}

TEST_F(WindowTest, AFullScreenPointerStaysOnTheScreen)
{
    // The full-screen area is 800 x 600: x = -40 clamps to 0, and y = 5000 clamps to 599, the last
    // row.
    SetCursorPos(-40, 5000);
    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 599);
}

TEST_F(WindowTest, MotionIsMappedFromWindowPixelsToTheClientArea)
{
    int w = 0, h = 0;
    SDL_GetWindowSize(SDL_GetWindowFromID(platform::SdlWindowIdOf(hwnd_)), &w, &h);
    // The letterbox places the 800 x 600 client area inside the real window size, and
    // ClientToOutput gives the window pixel under client point 700, 20. A motion event at that
    // pixel must come back as client coordinates, both in the message and in GetCursorPos.
    platform::Letterbox box = platform::ComputeLetterbox(w, h, 800, 600);
    POINT target = platform::ClientToOutput(box, 800, 600, POINT{700, 20});

    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = platform::SdlWindowIdOf(hwnd_);
    e.motion.x = target.x;
    e.motion.y = target.y;
    Push(e);
    auto moves = Only(PumpAll(), {WM_MOUSEMOVE});
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 700);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 20);
    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 700);
    EXPECT_EQ(p.y, 20);
}

TEST_F(WindowTest, ThePointerLeavingTheWindowEndsTheWaitForInput)
{
    // It makes no message, but what the next pass finds changes: whether
    // it came before the wait or during it, the wait ends.
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    leave.window.windowID = platform::SdlWindowIdOf(hwnd_);
    // In pass 0 the event is queued before the wait starts. In pass 1 another thread pushes it 20
    // ms into the wait. Returning in under 6000 ms of the 8000 ms timeout shows that the event,
    // not the timeout, ended the wait.
    for (int during = 0; during < 2; ++during) {
        if (!during)
            Push(leave);
        // A thread is started in both passes but pushes only in pass 1. It is joined before the
        // next pass, so pass 1 never overlaps pass 0.
        std::thread pusher([&] {
            if (during) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                Push(leave);
            }
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 8000, QS_ALLINPUT), WAIT_OBJECT_0)
            << during;
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 6000)
            << during;
        pusher.join();
    }
}

TEST_F(WindowTest, ADoubleClickReachesTheProcedure)
{
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    // Two press and release pairs: the second press arrives as WM_LBUTTONDBLCLK, which gives one
    // down, one double-click and two ups.
    for (int i = 0; i < 2; ++i) {
        Push(press);
        Push(release);
    }
    PumpAll();
    // Pushed events are stamped with the time of pushing: well within the double-click time.
    EXPECT_EQ(CountReceived(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(CountReceived(WM_LBUTTONDBLCLK), 1);
    EXPECT_EQ(CountReceived(WM_LBUTTONUP), 2);
}

TEST_F(WindowTest, ShowCursorKeepsWindowsDisplayCounter)
{
    testing_support::KeptPointerCount kept;
    // Found gives the counter's value at the start, which may not be 0. Each ShowCursor call
    // returns the counter after adding or removing one.
    const int start = kept.Found();
    EXPECT_EQ(ShowCursor(TRUE), start + 1);
    EXPECT_EQ(ShowCursor(FALSE), start);
    // Down to -1 and below: hidden until it is back at 0.
    int count = start;
    // Counting down from any start ends at exactly -1, the first value at which the pointer is
    // hidden.
    while (count >= 0)
        count = ShowCursor(FALSE);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    // At -1 the pointer is still hidden. Only reaching 0 shows it again.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(WindowTest, SendMessageCallsTheProcedureAtOnce)
{
    // The procedure runs before SendMessageW returns, so ProcLog already holds the call and
    // nothing was queued for PeekMessageW to find.
    EXPECT_EQ(SendMessageW(hwnd_, WM_USER + 7, 1, 2), 0);
    ASSERT_EQ(ProcLog().size(), 1u);
    EXPECT_EQ(ProcLog()[0].message, static_cast<UINT>(WM_USER + 7));
    EXPECT_EQ(ProcLog()[0].wParam, 1u);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER + 7, WM_USER + 7, PM_REMOVE));
}
