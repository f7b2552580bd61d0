// Scenarios of the measuring and writing tools through the real labsim program.
#include "Labsim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

long double Num(const JsonValue& v) { return v.Num(); }
std::string Str(const JsonValue& v) { return v.text; }

// Collects the answers of the item commands in script order. The tests pick them by index, so
// adding or removing an item line in a script shifts the indexes after it.
std::vector<JsonValue> Items(const LabsimRun& run)
{
    std::vector<JsonValue> items;
    for (const JsonValue& line : run.With("item")) items.push_back(line["item"]);
    return items;
}

} // namespace

// Takes one portion of water through two pours. The first is ended by a click on the cylinder, the
// second ends by itself when the cylinder is empty. The item lines between them catch the states
// on the way.
TEST(LabsimToolsTest, ACylinderIsFilledFromABottleAndPouredIntoATube)
{
    const LabsimRun run = RunLabsim(
        "call CMCylinder10mlClick\n"
        "call CMWaterClick\n"
        "leftmove #2 150 0\n"
        "drag #2 #1\n"
        "wait 1000\n"
        "item #1\n"
        "click #1\n"
        "item #2\n"
        "call CMTubeClick\n"
        "leftmove #3 250 120\n"
        "drag #1 #3\n"
        "wait 300\n"
        "item #1\n"
        "wait 2000\n"
        "item #1\n"
        "item #3\n");
    ASSERT_EQ(run.ExitCode, 0) << run.Out;
    const std::vector<JsonValue> items = Items(run);
    ASSERT_EQ(items.size(), 5u) << run.Out;

    const JsonValue& filling = items[0];
    EXPECT_EQ(Num(filling["PourMode"]), 2);
    EXPECT_EQ(Num(filling["Amount"]), 5);
    EXPECT_EQ(Str(filling["Partner"]), "#2");
    EXPECT_EQ(Str(filling["Hint"]), "Νερό");
    EXPECT_TRUE(filling["Timer"].boolean);
    EXPECT_EQ(Num(filling["Material"]["Code"]), 1);

    const JsonValue& bottle = items[1];
    // What the bottle lost is what the cylinder holds: 245 + 5 = 250.
    EXPECT_EQ(Num(bottle["Amount"]), 245);
    EXPECT_FALSE(bottle["Down"].boolean);
    EXPECT_EQ(Num(bottle["Left"]), 151);

    const JsonValue& pouring = items[2];
    EXPECT_TRUE(pouring["Down"].boolean);
    EXPECT_EQ(Num(pouring["PourMode"]), 5);
    EXPECT_EQ(Num(pouring["Width"]), 115);
    EXPECT_EQ(Str(pouring["Partner"]), "#3");
    // 0.75 has gone after 300 ms, which makes 2.5 a second. All 5 need 2000 ms at that rate, so
    // the further wait of 2000 is long enough. 4.25 has an exact binary form, so comparing for
    // equality works.
    EXPECT_EQ(Num(pouring["Amount"]), 4.25L);
    // 251 + 12 - 5 = 258 across and 121 - 47 - 1 = 73 down, both counted from the tube's corner at
    // 251, 121.
    EXPECT_EQ(Num(pouring["Left"]), 251 + 24 / 2 - 5);
    EXPECT_EQ(Num(pouring["Top"]), 121 - 47 - 1);

    const JsonValue& home = items[3];
    // No click came before this: running empty was enough to set the cylinder upright and to clear
    // its partner and its hint.
    EXPECT_FALSE(home["Down"].boolean);
    EXPECT_EQ(Num(home["PourMode"]), 0);
    EXPECT_EQ(Num(home["Amount"]), 0);
    EXPECT_FALSE(home["ShowHint"].boolean);
    EXPECT_TRUE(home["Partner"].IsNull());

    const JsonValue& tube = items[4];
    EXPECT_EQ(Num(tube["Liquid"]), 5);
    EXPECT_EQ(Num(tube["Material"]["Code"]), 1);

    // The liquid sound ran twice: the fill and the pour, each stopped.
    std::vector<std::string> sounds;
    // A stop is a sound event with a null file, kept here as an empty string so that the list
    // shows starts and stops in their order.
    for (const JsonValue& e : run.With("event"))
        if (Str(e["event"]) == "sound") sounds.push_back(e["file"].IsNull() ? "" : Str(e["file"]));
    EXPECT_EQ(sounds, (std::vector<std::string>{"pourliq.wav", "", "pourliq.wav", ""}));
}

// Water and salt go in first, each pour ended by a click on the tube before the next drag. The rod
// is read straight after its drag, before any time passes, which gives the starting point for the
// later positions.
TEST(LabsimToolsTest, ARodStirsInASaltSolutionUntilTheTubeIsClicked)
{
    const LabsimRun run = RunLabsim(
        "call CMTubeClick\n"
        "leftmove #1 250 150\n"
        "call CMWaterClick\n"
        "leftmove #2 60 0\n"
        "drag #2 #1\n"
        "wait 2000\n"
        "click #1\n"
        "call CMNaClClick\n"
        "leftmove #3 340 0\n"
        "drag #3 #1\n"
        "wait 1000\n"
        "click #1\n"
        "call CMRodClick\n"
        "leftmove #4 120 0\n"
        "drag #4 #1\n"
        "item #4\n"
        "wait 200\n"
        "item #4\n"
        "wait 200\n"
        "item #4\n"
        "item #1\n"
        "state\n"
        "click #1\n"
        "item #4\n");
    ASSERT_EQ(run.ExitCode, 0) << run.Out;
    // The rod stands behind everything else while it stirs.
    const JsonValue state = run.Only("state");
    const JsonValue& bench = state["items"];
    ASSERT_FALSE(bench.items.empty());
    EXPECT_EQ(Str(bench.items.front()["id"]), "#4");
    const std::vector<JsonValue> items = Items(run);
    ASSERT_EQ(items.size(), 5u) << run.Out;
    const JsonValue& placed = items[0];
    EXPECT_TRUE(placed["Stirring"].boolean);
    EXPECT_EQ(Str(placed["Partner"]), "#1");
    // The division drops the half: (24 - 7) / 2 is 8, so Left is 251 + 8 + 3 = 262. Top is 151 +
    // 137 - 250 - 5 = 33.
    EXPECT_EQ(Num(placed["Left"]), 251 + (24 - 7) / 2 + 3);
    EXPECT_EQ(Num(placed["Top"]), 151 + 137 - 250 - 5);
    // Four ticks: four pixels to the left at the same height; eight: back.
    EXPECT_EQ(Num(items[1]["Left"]), Num(placed["Left"]) - 4);
    EXPECT_EQ(Num(items[1]["Top"]), Num(placed["Top"]));
    // The step starts at 1 and goes up by one each 50 ms tick: 5 after four ticks, and 1 again
    // after eight, when the cycle is complete.
    EXPECT_EQ(Num(items[1]["StirStep"]), 5);
    EXPECT_EQ(Num(items[2]["Left"]), Num(placed["Left"]));
    EXPECT_EQ(Num(items[2]["StirStep"]), 1);
    EXPECT_EQ(Num(items[3]["Material"]["Code"]), 8);
    EXPECT_EQ(Str(items[3]["Hint"]), "Νερό, Χλωριούχο νάτριο");
    const JsonValue& home = items[4];
    EXPECT_FALSE(home["Stirring"].boolean);
    EXPECT_TRUE(home["Partner"].IsNull());
    // The click on the tube sends the rod back to where it was before the drag, 1 + 120 = 121, not
    // to where it was created.
    EXPECT_EQ(Num(home["Left"]), 121);
    EXPECT_EQ(Num(home["Top"]), 1);
}

// The strip is written on, dipped and taken out again, so its ink has to survive each step. The
// bottle, #4, is dragged from the spot where it was made, since the other items have been moved
// away from there.
TEST(LabsimToolsTest, AFullInkTestFromPenToStripToTubeAndBack)
{
    const LabsimRun run = RunLabsim(
        "call CMPaperClick\n"
        "leftmove #1 200 20\n"
        "call CMPenClick\n"
        "leftmove #2 60 0\n"
        "drag #2 #1\n"
        "item #2\n"
        "wait 200\n"
        "item #2\n"
        "click #2\n"
        "item #2\n"
        "call CMTubeClick\n"
        "leftmove #3 300 150\n"
        "call CMWaterClick\n"
        "drag #4 #3\n"
        "wait 1000\n"
        "click #3\n"
        "drag #1 #3\n"
        "item #1\n"
        "item #3\n"
        "click #3\n"
        "item #1\n"
        "pixel #1 5 65\n"
        "state\n");
    ASSERT_EQ(run.ExitCode, 0) << run.Out;
    const std::vector<JsonValue> items = Items(run);
    ASSERT_EQ(items.size(), 6u) << run.Out;
    const JsonValue& writing = items[0];
    EXPECT_TRUE(writing["Writing"].boolean);
    EXPECT_EQ(Str(writing["Partner"]), "#1");
    // 5 + 201 - 1 = 205. Four ticks later the pen is 4 pixels further left, at 201.
    EXPECT_EQ(Num(writing["Left"]), 10 / 2 + 201 - 1);
    // The point 110 below the pen's top meets the strip 65 below the strip's own top, so the pen's
    // Top is 86 - 110 = -24, above the bench.
    EXPECT_EQ(Num(writing["Top"]) + 110, 21 + 65);
    EXPECT_EQ(Num(items[1]["Left"]), Num(writing["Left"]) - 4);
    const JsonValue& penHome = items[2];
    EXPECT_FALSE(penHome["Writing"].boolean);
    EXPECT_EQ(Num(penHome["Left"]), 61);
    EXPECT_EQ(Num(penHome["Top"]), 1);

    const JsonValue& inTube = items[3];
    // While dipped, the strip is a hidden item that still exists: it names the tube as its
    // partner, and the tube names it as its paper.
    EXPECT_FALSE(inTube["Visible"].boolean);
    EXPECT_TRUE(inTube["HasPenInk"].boolean);
    EXPECT_EQ(Str(inTube["Partner"]), "#3");
    EXPECT_EQ(Num(items[4]["Material"]["Code"]), 20);
    EXPECT_EQ(Str(items[4]["Paper"]), "#1");

    const JsonValue& back = items[5];
    EXPECT_TRUE(back["Visible"].boolean);
    EXPECT_TRUE(back["Partner"].IsNull());
    // Clicking the tube returns the strip to the place it had before the drag: 1 + 200 and 1 + 20.
    EXPECT_EQ(Num(back["Left"]), 201);
    EXPECT_EQ(Num(back["Top"]), 21);
    // Column 5, row 65 of the strip is where the pen was set down, so the dot is looked for where
    // it was written.
    EXPECT_EQ(Str(run.Only("pixel")), "0xFF0000"); // the blue dot
    // In front of everything.
    const JsonValue state = run.Only("state");
    const JsonValue& all = state["items"];
    ASSERT_FALSE(all.items.empty());
    EXPECT_EQ(Str(all.items.back()["id"]), "#1");
}
