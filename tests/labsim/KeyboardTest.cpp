// The keyboard's gestures are the mouse's: a pour or a throw by keys prints
// the same events and leaves the same bench, to the pixel, as by the mouse.
#include "Labsim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SameCase {
    const char* Name;
    const char* Receiver; // made first, as #1, left of the source
    const char* Source;   // #2
    const char* Mouse;    // what the hand does
    const char* Keys;     // what the keyboard does for it
};

std::ostream& operator<<(std::ostream& os, const SameCase& c)
{
    return os << c.Name;
}

// Tab, Tab reaches the source (the receiver stands left of it); Space picks
// it up with the receiver chosen first, Tab would go on to the bin.
const SameCase Cases[] = {
    {"WaterIntoTube", "CMTubeClick", "CMWaterClick", "drag #2 #1", "key tab\nkey tab\nkey space\nkey enter"},
    {"SaltIntoTube", "CMTubeClick", "CMNaClClick", "drag #2 #1", "key tab\nkey tab\nkey space\nkey space"},
    {"EthanolIntoCylinder", "CMCylinder10mlClick", "CMEthanolClick", "drag #2 #1", "key tab\nkey tab\nkey space\nkey enter"},
    {"PenOnStrip", "CMPaperClick", "CMPenClick", "drag #2 #1", "key tab\nkey tab\nkey space\nkey enter"},
    {"BottleIntoTheBin", "CMTubeClick", "CMWaterClick", "drag #2 bin", "key tab\nkey tab\nkey space\nkey tab\nkey enter"},
    {"DeleteIsTheBin", "CMTubeClick", "CMWaterClick", "drag #2 bin", "key tab\nkey tab\nkey delete"},
    {"MoveByArrows", "CMTubeClick", "CMWaterClick", "leftmove #2 -20 4",
     "key tab\nkey tab\nkey left shift\nkey left\nkey down"},
    {"ClickStopsAPour", "CMTubeClick", "CMWaterClick", "drag #2 #1\nwait 700\nclick #1",
     "key tab\nkey tab\nkey space\nkey enter\nwait 700\nkey tab shift\nkey enter"},
};

std::string Script(const SameCase& c, const char* gesture, const std::string& snapshot)
{
    return std::string("call ") + c.Receiver + "\nleftmove #1 80 150\ncall " + c.Source +
           "\nleftmove #2 250 90\n" + gesture + "\nwait 2000\nkey escape\nstate\nsnapshot " + snapshot + "\n";
}

class KeysAsMouse : public ::testing::TestWithParam<SameCase> {};

TEST_P(KeysAsMouse, SameEventsSameBenchSamePicture)
{
    const SameCase& c = GetParam();
    const std::string mousePicture = TempPath(std::string(c.Name) + "-mouse.png");
    const std::string keysPicture = TempPath(std::string(c.Name) + "-keys.png");
    const LabsimRun mouse = RunLabsim(Script(c, c.Mouse, mousePicture));
    const LabsimRun keys = RunLabsim(Script(c, c.Keys, keysPicture));
    ASSERT_EQ(mouse.ExitCode, 0) << mouse.Out;
    ASSERT_EQ(keys.ExitCode, 0) << keys.Out;
    EXPECT_EQ(keys.Out, mouse.Out);
    EXPECT_TRUE(ReadFile(keysPicture) == ReadFile(mousePicture)) << "the pictures differ";
}

INSTANTIATE_TEST_SUITE_P(Table, KeysAsMouse, ::testing::ValuesIn(Cases),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST(Keyboard, StateShowsFocusPickUpAndTargets)
{
    const LabsimRun run = RunLabsim("call CMTubeClick\nleftmove #1 80 150\ncall CMWaterClick\nleftmove #2 250 90\n"
                                    "state\nkey tab\nkey tab\nkey space\nstate\nkey tab\nstate\nkey escape\nstate\n");
    ASSERT_EQ(run.ExitCode, 0) << run.Out;
    const auto states = run.With("state");
    ASSERT_EQ(states.size(), 4u);
    EXPECT_FALSE(states[0]["state"].Has("keyboard")) << "no keyboard field before a key";
    // focus, picked, target (empty: null), and the targets.
    const auto expect = [&](std::size_t i, const char* focus, const char* picked, const char* target,
                            std::vector<std::string> targets) {
        const JsonValue& k = states[i]["state"]["keyboard"];
        const auto id = [](const JsonValue& v) { return v.IsNull() ? std::string() : v.text; };
        EXPECT_EQ(id(k["focus"]), focus) << i;
        EXPECT_EQ(id(k["picked"]), picked) << i;
        EXPECT_EQ(id(k["target"]), target) << i;
        std::vector<std::string> listed;
        for (const JsonValue& t : k["targets"].items) listed.push_back(t.text);
        EXPECT_EQ(listed, targets) << i;
    };
    expect(1, "#2", "#2", "#1", {"#1", "bin"});
    expect(2, "#2", "#2", "bin", {"#1", "bin"});
    expect(3, "#2", "", "", {});
}

TEST(Keyboard, UnknownKeyIsAnError)
{
    const LabsimRun run = RunLabsim("key home\nkey tab twice\n");
    EXPECT_EQ(run.ExitCode, 1);
    const auto errors = run.With("error");
    ASSERT_EQ(errors.size(), 2u);
}

} // namespace
