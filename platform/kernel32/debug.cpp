// Debug output goes to the sink a test has installed, as a debugger would
// show it, and to the standard error stream as UTF-8 only when
// KVARLOP_DEBUG_LOG asks for it: a program started from a terminal says
// nothing there that is meant for a debugger.
#include "platform/codepage.h"
#include "platform/kernel32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

using Sink = std::function<void(const std::wstring&)>;

std::mutex& SinkMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

std::shared_ptr<Sink>& SinkSlot()
{
    static std::shared_ptr<Sink>* sink = new std::shared_ptr<Sink>;
    return *sink;
}

} // namespace

void OutputDebugStringW(LPCWSTR text)
{
    if (text == nullptr) return;
    std::wstring wide(text);
    if (platform::DebugLogWanted()) {
        std::string utf8 = platform::WideToUtf8(wide);
        std::fwrite(utf8.data(), 1, utf8.size(), stderr);
        std::fflush(stderr);
    }

    std::shared_ptr<Sink> sink;
    {
        std::lock_guard<std::mutex> lock(SinkMutex());
        sink = SinkSlot();
    }
    // Called outside the lock, so a sink may itself write debug output.
    if (sink && *sink) (*sink)(wide);
}

namespace platform {

bool DebugLogWanted()
{
    // Read at every call, so that a test may set it; the lines are few.
    const char* wanted = std::getenv("KVARLOP_DEBUG_LOG");
    return wanted && *wanted && std::strcmp(wanted, "0") != 0;
}

void SetDebugOutputSink(std::function<void(const std::wstring&)> sink)
{
    std::shared_ptr<Sink> next;
    if (sink) next = std::make_shared<Sink>(std::move(sink));
    std::lock_guard<std::mutex> lock(SinkMutex());
    SinkSlot() = std::move(next);
}

} // namespace platform
