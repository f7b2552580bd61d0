// The program started towards a display that is not there.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

// Runs the real program in a shell under chosen display variables and checks its exit code and
// standard error. Start first unsets the variables inherited from the test's own session, so that
// only those of the case decide, then reads the pipe to its end before pclose collects the status.
struct Started {
    int ExitCode = -1;
    std::string Err;
};

Started Start(const std::string& environment)
{
    // The order of the redirections matters: standard error takes over the pipe before standard
    // output is sent to /dev/null, so Err holds errors alone.
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + environment + " '" ORVENTILA_PROGRAM "' 2>&1 >/dev/null";
    Started run;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.Err += buffer;
    const int status = pclose(pipe);
    // ExitCode stays -1 when the program was ended by a signal, so a crash cannot pass for an exit
    // with 1.
    if (WIFEXITED(status)) run.ExitCode = WEXITSTATUS(status);
    return run;
}

TEST(ProgramStart, ADisplayThatCannotBeOpenedIsNamedOnOneLineOfItsOwn)
{
    struct Case {
        const char* Environment;
        const char* Line;
    };
    const Case cases[] = {
        {"DISPLAY=:987", "orventila: cannot open the display \":987\"\n"},
        {"WAYLAND_DISPLAY=no-such-wayland", "orventila: cannot open the display \"no-such-wayland\"\n"},
        {"QT_QPA_PLATFORM=xcb", "orventila: cannot open the display (none named) with the Qt platform \"xcb\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Environment);
        const Started run = Start(c.Environment);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err, c.Line);
    }
}

// A display that works is not blamed for a platform plugin that is missing.
TEST(ProgramStart, AMissingPlatformPluginIsToldInQtsOwnWords)
{
    for (const char* environment : {"QT_QPA_PLATFORM=no-such-platform", "DISPLAY=:987 QT_QPA_PLATFORM=no-such-platform"}) {
        SCOPED_TRACE(environment);
        const Started run = Start(environment);
        EXPECT_EQ(run.ExitCode, 1);
        // rfind from position 0 can match only at the start, so nothing may be written before this
        // line.
        EXPECT_EQ(run.Err.rfind("orventila: Qt could not load its platform plugin; Qt said:\n", 0), 0u) << run.Err;
        EXPECT_NE(run.Err.find("Could not find the Qt platform plugin \"no-such-platform\""), std::string::npos) << run.Err;
        EXPECT_EQ(run.Err.find("cannot open the display"), std::string::npos) << run.Err;
    }
}

} // namespace
