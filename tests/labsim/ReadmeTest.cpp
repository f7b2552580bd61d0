// The worked example in the README is what labsim really prints.
#include "Labsim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text of the next ``` block after `from`, moving `from` past it.
std::string NextBlock(const std::string& text, std::size_t& from)
{
    const std::size_t open = text.find("```\n", from);
    if (open == std::string::npos) return {};
    const std::size_t start = open + 4;
    const std::size_t close = text.find("```", start);
    if (close == std::string::npos) return {};
    from = close + 3;
    return text.substr(start, close - start);
}

} // namespace

TEST(LabsimReadmeTest, TheWorkedExamplePrintsWhatTheReadmeShows)
{
    const std::string readme = ReadFile(ORVENTILA_SOURCE_DIR "/README.md");
    std::size_t at = readme.find("A worked example, `salt.lab`:");
    ASSERT_NE(at, std::string::npos) << "the README has no labsim example";
    const std::string script = NextBlock(readme, at);
    const std::string output = NextBlock(readme, at);
    ASSERT_FALSE(script.empty());
    ASSERT_FALSE(output.empty());
    const LabsimRun run = RunLabsim(script);
    EXPECT_EQ(run.Out, output);
    EXPECT_EQ(run.ExitCode, 1);
}
