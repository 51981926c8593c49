// The window procedure's input road: which messages become events, with
// what codes and positions, and where they arrive in the tree.
#include "support/headless_window.h"
#include "support/probe_control.h"

#include <boost/bind/bind.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace boost::placeholders;
using testing_support::HeadlessWindow;
using testing_support::Probe;
using testing_support::ProbeLog;

namespace {

// Collects one text line per event it is handed, in arrival order, so that each test compares the
// whole sequence of events with a single EXPECT_EQ; both handlers return 0.
struct Trace : boost::signals2::trackable {
    long Mouse(const std::string& who, const IMMouseEvent& e)
    {
        lines.push_back(who + " " + std::to_string(e.code) + " " + std::to_string(e.x) + "," +
                        std::to_string(e.y));
        return 0;
    }
    long Key(const std::string& who, const IMKeyboardEvent& e)
    {
        // Key events are logged with their wParam in place of a position, so F1 reads as 112 and
        // Space as 32.
        lines.push_back(who + " " + std::to_string(e.code) + " " + std::to_string(e.wParam));
        return 0;
    }
    std::vector<std::string> lines;
};

class Input : public ::testing::Test {
protected:
    // The dialog sits at (100, 100) in the window and the probe button at (50, 50) to (150, 100)
    // inside the dialog, so a window point lands on the button when x is 150 to 249 and y is 150
    // to 199.
    Input()
    {
        dialog = IMDialogBase<IMEmptyView>::Create(w.window, 100, 100, 400, 300, 0);
        button = new Probe(dialog, RECT{50, 50, 150, 100}, 0, "button", &log);
        // Pumps the queue so that the new controls are in place before any test posts input.
        w.Pump(2);
    }

    ProbeLog log;
    HeadlessWindow w;
    IMDialogBase<IMEmptyView>* dialog = nullptr;
    Probe* button = nullptr;
    Trace trace;
};

} // namespace

TEST_F(Input, ClickReachesTheControlInItsContainersCoordinates)
{
    button->ConnectClicked(boost::bind(&Trace::Mouse, &trace, "clicked", _1));
    w.window->ConnectMouseButton(boost::bind(&Trace::Mouse, &trace, "window", _1));
    w.Click(170, 160);
    w.Pump(1);
    // The window sees the raw button-down (513) and button-up (514) at window coordinates; the
    // click reaches the button at (170 - 100, 160 - 100) = (70, 60) in the dialog's coordinates.
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"window 513 170,160", "window 514 170,160",
                                                     "clicked 524 70,60"}));
}

TEST_F(Input, RightAndMiddleDoubleClicksAreNotPassedButLeftOnesAre)
{
    button->ConnectMouseButton(boost::bind(&Trace::Mouse, &trace, "button", _1));
    button->DoubleClicked.connect(boost::bind(&Trace::Mouse, &trace, "double", _1));
    // Moves the pointer onto the button first, so the double clicks posted next land on it.
    w.MoveMouse(170, 160);
    w.Post(WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(170, 160));
    w.Post(WM_MBUTTONDBLCLK, MK_MBUTTON, MAKELPARAM(170, 160));
    w.Post(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(170, 160));
    w.Pump(1);
    // Only the left double click (515) arrives, both at the button-event slot and at
    // DoubleClicked; the right and middle ones leave no line.
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"button 515 70,60", "double 515 70,60"}));
}

TEST_F(Input, PointerPositionIsSignedSixteenBit)
{
    w.window->ConnectMouseMoved(boost::bind(&Trace::Mouse, &trace, "moved", _1));
    w.MoveMouse(-5, -20);
    // The low word 0xFFFF has to be read as a signed 16-bit value to give x = -1; read unsigned it
    // would give 65535.
    w.Post(WM_MOUSEMOVE, 0, static_cast<LPARAM>(0x0001FFFFu)); // x = -1, y = 1
    w.Pump(1);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"moved 512 -5,-20", "moved 512 -1,1"}));
}

TEST_F(Input, WheelPassesItsPositionUnchanged)
{
    w.window->ConnectMouseButton(boost::bind(&Trace::Mouse, &trace, "wheel", _1));
    // The high word of wParam carries the wheel delta of 120 and the low word carries the key
    // state.
    w.Post(WM_MOUSEWHEEL, (120u << 16) | MK_LBUTTON, MAKELPARAM(1000, 700));
    w.Pump(1);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"wheel 522 1000,700"}));
    // The MK_LBUTTON bit in the wheel's key state is what makes the window report a button as
    // down.
    EXPECT_TRUE(w.window->IsMouseButtonDown());
}

TEST_F(Input, KeyMessagesReachTheWindowAndTheFocusedChild)
{
    button->SetFocusable(true);
    button->SetFocus(true);
    // The window's focused child is the dialog, the button's container, and not the button itself.
    ASSERT_EQ(w.window->GetFocusedChild(), dialog);
    w.window->ConnectKeyDown(boost::bind(&Trace::Key, &trace, "window down", _1));
    button->ConnectKeyDown(boost::bind(&Trace::Key, &trace, "button down", _1));
    button->ConnectKeyMessage(boost::bind(&Trace::Key, &trace, "button message", _1));

    w.Post(WM_KEYDOWN, VK_F1, 1);
    w.Post(WM_DEADCHAR, '^', 1);
    w.Post(WM_SYSKEYDOWN, VK_F12, 1);
    w.Pump(1);
    // F1 (112) and the system key F12 (123) each reach the window and then the button twice; the
    // dead character posted between them leaves no line.
    EXPECT_EQ(trace.lines,
              (std::vector<std::string>{"window down 256 112", "button down 256 112",
                                        "button message 256 112", "window down 260 123",
                                        "button down 260 123", "button message 260 123"}));
}

// A key-down slot of the window takes Space: the other slots see it taken,
// and neither the key-down, its character, its repeat nor its release reach
// the focused child; a key pressed meanwhile, and a later character, do.
TEST_F(Input, AKeyPressTakenAtTheWindowGoesNoFurther)
{
    button->SetFocusable(true);
    button->SetFocus(true);
    w.window->ConnectKeyDown([this](const IMKeyboardEvent& e) -> long {
        if (e.wParam == VK_SPACE)
            w.window->TakeKeyPress();
        return 0;
    });
    w.window->ConnectKeyDown([this](const IMKeyboardEvent& e) -> long {
        trace.lines.push_back("window down " + std::to_string(e.wParam) +
                              (w.window->KeyPressTaken() ? " taken" : ""));
        return 0;
    });
    button->ConnectKeyMessage(boost::bind(&Trace::Key, &trace, "button", _1));

    w.Post(WM_KEYDOWN, VK_SPACE, 1); // typing a blank
    // Bit 30 of lParam marks this message as an auto-repeat of the Space that is already held.
    w.Post(WM_KEYDOWN, VK_SPACE, 0x40000001);
    w.Post(WM_KEYDOWN, 'A', 1);
    w.Post(WM_KEYUP, 'A', static_cast<LPARAM>(0xC0000001u));
    w.Post(WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0000001u));
    w.Post(WM_CHAR, 'x', 1);
    w.Pump(1);
    // After the first Space, no line is logged for Space at all. 'A' arrives as a key-down, then
    // its character 97, then its release; 'x' arrives as a character.
    EXPECT_EQ(trace.lines,
              (std::vector<std::string>{"window down 32 taken", "window down 65", "button 256 65",
                                        "button 258 97", "button 257 65", "button 258 120"}));
}

TEST_F(Input, TypedTextArrivesAsCharacterMessages)
{
    std::wstring typed;
    w.window->ConnectKeyMessage([&typed](const IMKeyboardEvent& e) -> long {
        if (e.IsMessage(WM_CHAR))
            typed.push_back(static_cast<wchar_t>(e.wParam));
        return 0;
    });
    // Each character of the string, the Cyrillic ones included, has to come through as one WM_CHAR
    // wParam for the comparison below to hold.
    w.TypeText(L"Иван 7");
    w.Pump(1);
    EXPECT_EQ(typed, L"Иван 7");
}

TEST_F(Input, HoverFollowsPostedMoves)
{
    button->ConnectMouseEntered(boost::bind(&Trace::Mouse, &trace, "entered", _1));
    button->ConnectMouseLeft(boost::bind(&Trace::Mouse, &trace, "left", _1));
    w.MoveMouse(170, 160);
    w.MoveMouse(10, 10);
    w.Pump(1);
    // The leave event carries the window point (10, 10) unchanged, not that point in dialog
    // coordinates.
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"entered 523 70,60", "left 675 10,10"}));
}
