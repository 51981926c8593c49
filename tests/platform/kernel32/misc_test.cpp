// Time, debug output and code page conversions.
#include "platform/kernel32.h"
#include "platform/winmm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// A frequency of 1000000000 ticks per second makes each counter value a count of nanoseconds. Ten
// thousand back-to-back reads must never go backwards. A 15 ms Sleep must read as at least 15 once
// ticks are turned into milliseconds by ticks * 1000 / frequency: 15200000 ticks gives 15.
TEST(PerformanceCounter, IsMonotonicNanoseconds)
{
    LARGE_INTEGER frequency{}, before{}, after{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 1000000000);
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    LONGLONG last = before.QuadPart;
    for (int i = 0; i < 10000; ++i) {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        ASSERT_GE(now.QuadPart, last);
        last = now.QuadPart;
    }
    Sleep(15);
    QueryPerformanceCounter(&after);
    EXPECT_GE((after.QuadPart - before.QuadPart) * 1000 / frequency.QuadPart, 15);
    // A null output pointer makes the call return FALSE.
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

// The counter is read straight after timeGetTime, so its nanoseconds divided by 1000000 and cut to
// a DWORD must equal start or start + 1. The two clocks therefore share an origin to within a
// millisecond.
TEST(MultimediaTimer, CountsMillisecondsLikeTheCounter)
{
    DWORD start = timeGetTime();
    LARGE_INTEGER a{};
    QueryPerformanceCounter(&a);
    Sleep(20);
    DWORD elapsed = timeGetTime() - start; // unsigned: right across the wrap too
    EXPECT_GE(elapsed, 19u);
    // A clock counting in finer units would pass 10000 over a 20 ms sleep; for example, 20 ms in
    // microseconds is 20000.
    EXPECT_LT(elapsed, 10000u);
    EXPECT_EQ(static_cast<DWORD>(a.QuadPart / 1000000) - start <= 1u, true);
}

// Each string reaches the sink as given, including non-ASCII text. A null string produces no call.
// Once the sink is cleared with nullptr, later output is not delivered, which leaves exactly two
// entries.
TEST(DebugOutput, ReachesTheInstalledSinkUntilItIsRemoved)
{
    std::vector<std::wstring> seen;
    platform::SetDebugOutputSink([&](const std::wstring& text) { seen.push_back(text); });
    OutputDebugStringW(L"FPS: 75\n");
    OutputDebugStringW(L" звук играет\n");
    OutputDebugStringW(nullptr);
    platform::SetDebugOutputSink(nullptr);
    OutputDebugStringW(L"not seen\n");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], L"FPS: 75\n");
    EXPECT_EQ(seen[1], L" звук играет\n");
}

// Standard error gets the lines, as UTF-8, only when KVARLOP_DEBUG_LOG asks;
// a sink gets them either way.
TEST(DebugOutput, WritesUtf8ToStandardErrorOnlyWhenAsked)
{
    // The value is copied into previous because a pointer returned by getenv may not stay valid
    // after setenv changes the same variable.
    const char* saved = std::getenv("KVARLOP_DEBUG_LOG");
    const std::string previous = saved ? saved : "";
    std::vector<std::wstring> seen;
    platform::SetDebugOutputSink([&](const std::wstring& text) { seen.push_back(text); });
    // Unset, empty and "0" each count as not asking, so standard error stays empty every time. The
    // sink still receives all three lines.
    for (const char* quiet : {static_cast<const char*>(nullptr), "", "0"}) {
        if (quiet)
            setenv("KVARLOP_DEBUG_LOG", quiet, 1);
        else
            unsetenv("KVARLOP_DEBUG_LOG");
        testing::internal::CaptureStderr();
        OutputDebugStringW(L"FPS: 75\n");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << (quiet ? quiet : "unset");
    }
    setenv("KVARLOP_DEBUG_LOG", "1", 1);
    testing::internal::CaptureStderr();
    OutputDebugStringW(L" звук стой\n");
    // The wide text reaches standard error encoded as UTF-8, byte for byte the same as the u8
    // literal.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(u8" звук стой\n"));
    platform::SetDebugOutputSink(nullptr);
    // The three quiet lines plus the logged one make four, so the variable gates only standard
    // error and never the sink.
    EXPECT_EQ(seen.size(), 4u);

    if (saved)
        setenv("KVARLOP_DEBUG_LOG", previous.c_str(), 1);
    else
        unsetenv("KVARLOP_DEBUG_LOG");
}

// With length -1 the input is read up to its zero byte, and that zero is also converted. The
// std::wstring comparison relies on the converted zero to end wide.
TEST(MultiByteToWideChar, AnsiIsCodePage1251)
{
    const char bytes[] = "\xCA\xE2\xE0\xF0\xEB\xEE\xEF \xAB\xB9\xBB"; // Кварлоп «№»
    wchar_t wide[32];
    int n = MultiByteToWideChar(CP_ACP, 0, bytes, -1, wide, 32);
    ASSERT_EQ(n, 12); // with the terminating zero
    EXPECT_EQ(std::wstring(wide), L"Кварлоп «№»");
    wchar_t one = 0;
    // An explicit length of 1 converts exactly one byte and adds no terminator, so one wide slot
    // is enough.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xFF", 1, &one, 1), 1);
    EXPECT_EQ(one, L'я');
}

TEST(MultiByteToWideChar, MeasuresAndRefusesShortBuffers)
{
    // A null buffer with size 0 only measures: four UTF-8 letters plus the zero give 5.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, u8"Ёжик", -1, nullptr, 0), 5);
    wchar_t small[2];
    // Two slots cannot hold five characters, so nothing is returned and the error is
    // ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, u8"Ёжик", -1, small, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // A source length of 0 is rejected rather than giving an empty result.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "x", 0, small, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Code page 866 yields 0.
    EXPECT_EQ(MultiByteToWideChar(866, 0, "x", 1, small, 2), 0);
}

TEST(MultiByteToWideChar, InvalidUtf8IsReplacedOrRefused)
{
    wchar_t wide[8];
    // Without flags, the lead byte that has no continuation becomes U+FFFD in its place, so 3
    // bytes still give 3 wide characters.
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xC3z", 3, wide, 8), 3);
    EXPECT_EQ(wide[1], L'\xFFFD');
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC3z", 3, wide, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    // A correctly encoded U+FFFD is not an error even with MB_ERR_INVALID_CHARS: one character
    // plus the zero gives 2.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, u8"\uFFFD", -1, wide, 8), 2);
}

TEST(WideCharToMultiByte, AnsiUsesTheDefaultCharacterForWhatItCannotHold)
{
    char bytes[16];
    BOOL usedDefault = FALSE;
    // Code page 1251 has no byte for the third character, so it falls back to '?' when no default
    // character is passed, and usedDefault becomes TRUE.
    int n = WideCharToMultiByte(CP_ACP, 0, L"Я\x4E2D!", 3, bytes, 16, nullptr, &usedDefault);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(std::string(bytes, 3), std::string("\xDF?!"));
    EXPECT_TRUE(usedDefault);
    n = WideCharToMultiByte(CP_ACP, 0, L"\x4E2D", 1, bytes, 16, "#", &usedDefault);
    EXPECT_EQ(bytes[0], '#');
    // The string can be fully represented, so usedDefault goes back to FALSE: the flag is written
    // on every call, not only set.
    n = WideCharToMultiByte(CP_ACP, 0, L"Ok", 2, bytes, 16, nullptr, &usedDefault);
    EXPECT_FALSE(usedDefault);
}

TEST(WideCharToMultiByte, Utf8HasNoDefaultCharacter)
{
    char bytes[16];
    // The two-byte letter plus the zero gives 3 bytes.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"ё", -1, bytes, 16, nullptr, nullptr), 3);
    EXPECT_EQ(std::strcmp(bytes, u8"ё"), 0);
    BOOL used;
    // For UTF-8, passing any usedDefault pointer is refused with ERROR_INVALID_PARAMETER, even
    // though the default character is null.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"ё", -1, bytes, 16, nullptr, &used), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}
