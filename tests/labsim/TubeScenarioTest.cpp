// Whole pours into test tubes through the real labsim program.
#include "Labsim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Picks the body of one item line; index counts the script's item commands in the order they ran,
// from 0. A missing line is recorded together with the whole output and gives an empty value.
// ADD_FAILURE does not end the test, so the checks after it still run.
JsonValue ItemLine(const LabsimRun& run, std::size_t index)
{
    const auto items = run.With("item");
    if (index >= items.size()) {
        ADD_FAILURE() << "no item line " << index << " in:\n" << run.Out;
        return {};
    }
    return items[index]["item"];
}

// Boils the event lines down to strings that can be compared in order: "pourliq.wav/9" is a file
// with its flags, and "stop" is a sound event whose file is null. Events of other kinds are
// skipped.
std::vector<std::string> SoundEvents(const LabsimRun& run)
{
    std::vector<std::string> sounds;
    for (const JsonValue& line : run.With("event")) {
        if (line["event"].text != "sound") continue;
        sounds.push_back(line["file"].IsNull() ? "stop" : line["file"].text + "/" + std::to_string(static_cast<int>(line["flags"].Num())));
    }
    return sounds;
}

} // namespace

TEST(LabsimTubeTest, WaterIsPouredUntilTheTubeIsClickedAndShowsItsSurface)
{
    // Objects are numbered as they are created, so #1 is the tube and #2 the water bottle. Of the
    // four item commands, indexes 0 and 3 below are the bottle, 1 and 2 the tube.
    const LabsimRun run = RunLabsim(R"(call CMTubeClick
leftmove #1 200 150
call CMWaterClick
drag #2 #1
item #2
wait 1000
item #1
pixel #1 10 112
click #1
item #1
item #2
)");
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    EXPECT_EQ(run.With("created")[0]["class"].text, "TTube");
    EXPECT_EQ(SoundEvents(run), (std::vector<std::string>{"pourliq.wav/9", "stop"}));

    const JsonValue tilted = ItemLine(run, 0);
    EXPECT_TRUE(tilted["Down"].boolean);
    EXPECT_EQ(tilted["Left"].Num(), 201 + 12 - 5);
    // Top + Height comes to 150, so the tilted bottle ends just above row 151.
    EXPECT_EQ(tilted["Top"].Num(), 151 - tilted["Height"].Num() - 1);
    EXPECT_EQ(tilted["Partner"].text, "#1");

    const JsonValue pouring = ItemLine(run, 1);
    EXPECT_EQ(pouring["class"].text, "TTube");
    EXPECT_EQ(pouring["Amount"].Num(), 5);
    EXPECT_EQ(pouring["Liquid"].Num(), 5);
    EXPECT_EQ(pouring["Solid"].Num(), 0);
    EXPECT_EQ(pouring["SolidTotal"].Num(), 0);
    EXPECT_EQ(pouring["PourMode"].Num(), 2);
    EXPECT_TRUE(pouring["Settled"].boolean);
    EXPECT_EQ(pouring["Hint"].text, "Νερό");
    EXPECT_TRUE(pouring["ShowHint"].boolean);
    EXPECT_EQ(pouring["Partner"].text, "#2");
    EXPECT_TRUE(pouring["Paper"].IsNull());
    EXPECT_TRUE(pouring["Timer"].boolean);
    EXPECT_EQ(pouring["Material"]["Code"].Num(), 1);
    // 5 ml is level 20: the black surface on row 112.
    EXPECT_EQ(run.With("pixel")[0]["pixel"].text, "0x000000");

    const JsonValue after = ItemLine(run, 2);
    EXPECT_TRUE(after["Partner"].IsNull());
    EXPECT_FALSE(after["Timer"].boolean);
    const JsonValue home = ItemLine(run, 3);
    EXPECT_FALSE(home["Down"].boolean);
    EXPECT_EQ(home["Left"].Num(), 1);
    EXPECT_EQ(home["Top"].Num(), 1);
    // These 245 and the 5 the tube held before the click add up to 250: what the tube gains the
    // bottle loses.
    EXPECT_EQ(home["Amount"].Num(), 245);
}

TEST(LabsimTubeTest, SaltDissolvesAfterTheWaterBottleHasGoneHome)
{
    // Per wait of 1000 the salt runs at 1 ml and the water at 5 ml, so 3000 give 3 ml of salt and
    // 2000 give 10 ml of water. The first item command comes right after the click, while the salt
    // is still dissolving; the second comes 5000 later, when it has settled.
    const LabsimRun run = RunLabsim(R"(call CMTubeClick
leftmove #1 200 150
call CMNaClClick
drag #2 #1
wait 3000
click #1
leftmove #2 0 250
call CMWaterClick
drag #3 #1
wait 2000
click #1
item #1
wait 5000
item #1
pixel #1 10 87
)");
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    const JsonValue dissolving = ItemLine(run, 0);
    EXPECT_EQ(dissolving["Material"]["Code"].Num(), 8);
    EXPECT_EQ(dissolving["Hint"].text, "Νερό, Χλωριούχο νάτριο");
    EXPECT_EQ(dissolving["PourMode"].Num(), 7);
    EXPECT_EQ(dissolving["Liquid"].Num(), 10);
    EXPECT_FALSE(dissolving["Settled"].boolean);
    EXPECT_TRUE(dissolving["Timer"].boolean);
    EXPECT_LT(dissolving["Solid"].Num(), 3);

    // 10 ml of water hold 3.6 g of the 6.48 g: 2.88 g stay, as 1.33 ml.
    const JsonValue settled = ItemLine(run, 1);
    EXPECT_NEAR(static_cast<double>(settled["Solid"].Num()), 2.88 / 2.16, 1e-12);
    EXPECT_TRUE(settled["Settled"].boolean);
    EXPECT_FALSE(settled["Timer"].boolean);
    // SolidTotal also counts the dissolved part: it stays at 3 ml, which is 3 * 2.16 = 6.48 g,
    // while Solid falls to 1.33.
    EXPECT_NEAR(static_cast<double>(settled["SolidTotal"].Num()), 3, 1e-9);
    // Solid level 5 under 40 levels of solution: the surface on row 87.
    EXPECT_EQ(run.With("pixel")[0]["pixel"].text, "0x000000");
    // Box sound, stop at the click, bottle sound, stop at the click; settling
    // has no sound to stop.
    EXPECT_EQ(SoundEvents(run), (std::vector<std::string>{"poursol.wav/9", "stop", "pourliq.wav/9", "stop"}));
}

TEST(LabsimTubeTest, TwoTubesPourAtOnce)
{
    const LabsimRun run = RunLabsim(R"(call CMTubeClick
leftmove #1 120 150
call CMTubeClick
leftmove #2 300 150
call CMSugarClick
drag #3 #1
call CMEthanolClick
drag #4 #2
wait 500
item #1
item #2
state
)");
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    const JsonValue first = ItemLine(run, 0);
    const JsonValue second = ItemLine(run, 1);
    EXPECT_NEAR(static_cast<double>(first["Solid"].Num()), 0.5, 1e-12);
    EXPECT_EQ(first["Hint"].text, "Ζάχαρη");
    EXPECT_EQ(second["Liquid"].Num(), 2.5);
    EXPECT_EQ(second["Hint"].text, "Αιθανόλη");
    EXPECT_TRUE(first["Timer"].boolean);
    EXPECT_TRUE(second["Timer"].boolean);
    // The state holds one sound, that of the pour started last, though both tubes are still
    // filling.
    EXPECT_EQ(run.With("state").back()["state"]["sound"].text, "pourliq.wav");
}

TEST(LabsimTubeTest, WithoutTimersAPourStartsItsSoundAndAClickEndsIt)
{
    const LabsimRun run = RunLabsim(R"(timer-limit 0
call CMTubeClick
leftmove #1 200 150
call CMWaterClick
drag #2 #1
wait 1000
item #1
click #1
state
)");
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    // With no timer to drive it, the pour moves nothing during the wait.
    EXPECT_EQ(ItemLine(run, 0)["Amount"].Num(), 0);
    const JsonValue state = run.With("state").back()["state"];
    EXPECT_TRUE(state["sound"].IsNull());
    // This has to be an ASSERT, as the next line reads the first message.
    ASSERT_EQ(state["messages"].items.size(), 1u);
    EXPECT_EQ(state["messages"][0].text, "No more Timers");
}

TEST(LabsimTubeTest, ASaturatedSolutionWithARodInItStaysPut)
{
    // The copper sulphate settles at its excess while the rod stirs; the
    // tube's timer goes on until the click, and nothing may change meanwhile.
    const LabsimRun run = RunLabsim(R"(call CMTubeClick
leftmove #1 300 0
call CMWaterClick
drag #2 #1
wait 1500
click #1
call CMCuSO4Click
drag #3 #1
wait 1400
click #1
call CMRodClick
leftmove #4 150 0
drag #4 #1
wait 3000
item #1
wait 30000
item #1
)");
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    const JsonValue settled = ItemLine(run, 0);
    const JsonValue later = ItemLine(run, 1);
    EXPECT_TRUE(settled["Settled"].boolean);
    EXPECT_EQ(settled["Partner"].text, "#4");
    // Compared exactly and not with a tolerance: a timer step that shifts even the last digit
    // counts as a change.
    EXPECT_EQ(later["Amount"].Num(), settled["Amount"].Num());
    EXPECT_EQ(later["Solid"].Num(), settled["Solid"].Num());
    // Two empty tubes would pass the equalities above, so the amount must also be above zero.
    EXPECT_GT(later["Amount"].Num(), 0);
}
