// What belongs to the whole test program rather than to one test: the
// pointer's display count, the environment, the current folder and whether
// the clock is driven. Each test must leave them as it found them, or the
// tests after it would see a program in another state than the one a
// program starts in, and pass or fail by the order they run in. A test that
// leaves any of them changed fails here, whatever runs after it, and the
// state is put back for the next test.
#include "platform/clock.h"
#include "support/kept_pointer_count.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

extern char** environ;

namespace {

std::vector<std::string> Environment()
{
    std::vector<std::string> variables;
    for (char** v = environ; v && *v; ++v)
        variables.push_back(*v);
    return variables;
}

std::string CurrentFolder()
{
    std::vector<char> buffer(4096);
    return ::getcwd(buffer.data(), buffer.size()) ? std::string(buffer.data()) : std::string();
}

void RestoreEnvironment(const std::vector<std::string>& variables)
{
    const std::vector<std::string> now = Environment();
    for (const std::string& v : now)
        ::unsetenv(v.substr(0, v.find('=')).c_str());
    for (const std::string& v : variables) {
        const std::string::size_type equals = v.find('=');
        ::setenv(v.substr(0, equals).c_str(), v.substr(equals + 1).c_str(), 1);
    }
}

class KeptProcessState : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        pointer = testing_support::PointerCount();
        environment = Environment();
        folder = CurrentFolder();
        driven = platform::clock::Driven();
    }

    // Called before the result is printed, with the test still current.
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        const int pointerNow = testing_support::PointerCount();
        EXPECT_EQ(pointer, pointerNow) << "the test left the pointer's display count changed";
        for (int count = pointerNow; count < pointer; ++count)
            ShowCursor(TRUE);
        for (int count = pointerNow; count > pointer; --count)
            ShowCursor(FALSE);
        if (Environment() != environment) {
            ADD_FAILURE() << "the test left the environment changed";
            RestoreEnvironment(environment);
        }
        EXPECT_EQ(folder, CurrentFolder()) << "the test left the current folder changed";
        if (CurrentFolder() != folder && ::chdir(folder.c_str()) != 0)
            ADD_FAILURE() << "cannot go back to " << folder;
        if (platform::clock::Driven() != driven) {
            ADD_FAILURE() << "the test left the clock driven or released";
            // Driven again, it is driven from this thread, which runs the
            // tests and the environments that drive the clock for a whole
            // test program.
            if (driven)
                platform::clock::Drive();
            else
                platform::clock::Release();
        }
    }

private:
    int pointer = 0;
    std::vector<std::string> environment;
    std::string folder;
    bool driven = false;
};

const bool kRegistered =
    (::testing::UnitTest::GetInstance()->listeners().Append(new KeptProcessState), true);

} // namespace
