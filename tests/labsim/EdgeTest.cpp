// labsim at its edges: what it is given to read, where its output goes, and
// how far it counts.
#include "Labsim.h"
#include "labsim/Player.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

// Checks labsim where its input, output and counters reach their limits. Most tests run the built
// program and compare its exit code and printed text, while the last drives a Player in this
// process, since a script with billions of lines is impractical. RunRedirected writes a script to
// a temporary file, runs it through a shell and returns what came down the pipe in a Finished.
struct Finished {
    int ExitCode = -1;
    std::string Err; // standard error; standard output goes where the command says
};

// Runs labsim through the shell with a redirection of its standard output.
Finished RunRedirected(const std::string& script, const std::string& redirection)
{
    const std::string path = TempPath("edge.lab");
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(script.data(), 1, script.size(), file);
        std::fclose(file);
    }
    // The shell applies redirections from left to right: 2>&1 first points standard error at the
    // pipe, then standard output alone moves away. In the other order both would go to /dev/full
    // and Err would stay empty.
    const std::string command = "'" LABSIM_BINARY "' '" + path + "' 2>&1 " + redirection;
    Finished run;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.Err.append(buffer, got);
    const int status = pclose(pipe);
    if (WIFEXITED(status)) run.ExitCode = WEXITSTATUS(status);
    std::remove(path.c_str());
    return run;
}

// False for every stat failure, not just a missing file; a link whose target is gone also counts
// as absent.
bool Exists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

} // namespace

TEST(LabsimEdgeTest, AFolderIsAScriptThatCannotBeRead)
{
    const LabsimRun run = RunLabsimArgs("'" + testing::TempDir() + "'");
    EXPECT_EQ(run.ExitCode, 1);
    ASSERT_EQ(run.Lines.size(), 1u) << run.Out;
    EXPECT_EQ(run.Lines[0]["error"].text, "cannot read the script " + testing::TempDir());
    // Script lines count from 1, so 0 marks an error that belongs to none of them.
    EXPECT_EQ(run.Lines[0]["line"].Num(), 0);
}

TEST(LabsimEdgeTest, OutputThatCannotBeWrittenIsSaidOnStandardErrorAndFails)
{
    struct Case {
        const char* Name;
        const char* Redirection;
        const char* Reason;
    };
    const Case cases[] = {
        {"a full device", "> /dev/full", "No space left on device"},
        {"standard output closed", ">&-", "Bad file descriptor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Finished run = RunRedirected("call CMWaterClick\nstate\n", c.Redirection);
        EXPECT_EQ(run.ExitCode, 2);
        // Comparing the whole text also proves that the failure is reported once, although the
        // script has two commands.
        EXPECT_EQ(run.Err, std::string("labsim: cannot write the output: ") + c.Reason + "\n");
    }
    // Nothing to say is nothing to fail at.
    EXPECT_EQ(RunRedirected("# quiet\n", "> /dev/full").ExitCode, 0);
}

TEST(LabsimEdgeTest, ASnapshotNameWithANulByteIsRefused)
{
    const std::string cut = TempPath("cut");
    // The NUL is added as a one-character string because a literal holding it would end there when
    // appended.
    const LabsimRun run = RunLabsim("snapshot " + cut + std::string(1, '\0') + ".png\nstate\n");
    EXPECT_EQ(run.ExitCode, 1);
    const auto errors = run.With("error");
    ASSERT_EQ(errors.size(), 1u) << run.Out;
    EXPECT_EQ(errors[0]["error"].text, "the file name holds a NUL byte");
    EXPECT_EQ(errors[0]["line"].Num(), 1);
    EXPECT_FALSE(Exists(cut)) << "written to the name cut at the NUL";
    EXPECT_EQ(run.With("state").size(), 1u);
}

TEST(LabsimEdgeTest, LineNumbersPastTwoToTheThirtyOneArePrintedWhole)
{
    const std::string path = TempPath("lines.json");
    FILE* file = std::fopen(path.c_str(), "w+b");
    ASSERT_NE(file, nullptr);
    {
        labsim::Output out(file);
        labsim::Player player(out);
        // 2^32 + 5 is 4294967301; cut to 32 bits it would print as 5.
        player.Execute("frobnicate", (labsim::LineNumber{1} << 32) + 5);
        // 2^31 is one more than a signed 32-bit integer holds, so it would typically turn negative
        // there.
        player.Execute("wait -1", labsim::LineNumber{1} << 31);
    }
    std::fclose(file);
    EXPECT_EQ(ReadFile(path), "{\"error\":\"unknown command \\\"frobnicate\\\"\",\"line\":4294967301}\n"
                              "{\"error\":\"number out of range: -1 (from 0 to 3600000)\",\"line\":2147483648}\n");
    std::remove(path.c_str());
}
