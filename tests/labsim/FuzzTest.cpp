#include "Labsim.h"
#include "RandomScript.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

// Every line is one of labsim's kinds, and every error names a script line.
void ExpectWellFormed(const LabsimRun& run, int scriptLines)
{
    static const std::set<std::string> kinds = {"created", "event", "error", "state", "item", "pixel"};
    for (const JsonValue& line : run.Lines) {
        ASSERT_FALSE(line.members.empty());
        const std::string& kind = line.members.front().first;
        EXPECT_TRUE(kinds.contains(kind)) << "unexpected line kind " << kind;
        if (kind == "error") {
            const long double number = line["line"].Num();
            EXPECT_GE(number, 1);
            EXPECT_LE(number, scriptLines);
        }
    }
}

} // namespace

TEST(LabsimFuzzTest, RandomScriptsNeverCrashAndPrintOnlyWellFormedLines)
{
    const std::string snapshot = TempPath("fuzz.png");
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const int lines = 1500;
        const LabsimRun run = RunLabsim(RandomScript(seed, lines, snapshot));
        ASSERT_EQ(run.Signal, 0) << "labsim was killed by a signal";
        EXPECT_TRUE(run.ExitCode == 0 || run.ExitCode == 1) << run.ExitCode;
        // Garbage lines are part of every random script.
        EXPECT_EQ(run.ExitCode, run.With("error").empty() ? 0 : 1);
        ExpectWellFormed(run, lines);
    }
    std::remove(snapshot.c_str());
}

TEST(LabsimPerformanceTest, TenThousandRandomLinesInWellUnderASecond)
{
    const std::string snapshot = TempPath("speed.png");
    const int lines = 10'000;
    const LabsimRun run = RunLabsim(RandomScript(4242, lines, snapshot));
    std::remove(snapshot.c_str());
    ASSERT_EQ(run.Signal, 0);
    ExpectWellFormed(run, lines);
    RecordProperty("seconds", std::to_string(run.Seconds));
    std::printf("10,000 random lines: %.3f s\n", run.Seconds);
    // The goal is far below a second in an optimised build; the bound only
    // catches gross slowness, also in unoptimised builds and, more loosely,
    // under the sanitizers, which slow everything several times.
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(run.Seconds, 20.0);
#else
    EXPECT_LT(run.Seconds, 5.0);
#endif
}
