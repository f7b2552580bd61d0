// Whole experiments whose chemistry must come out right: leftover solid that
// more solvent dissolves, amounts that always add up, residues no pupil could
// pour, and the sound of every pour that still runs.
#include "Labsim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Amount is Liquid + Solid to the last bit, and nothing exceeds the tube.
void ExpectAddsUp(const JsonValue& tube)
{
    EXPECT_EQ(tube["Amount"].Num(), tube["Liquid"].Num() + tube["Solid"].Num()) << tube["id"].text;
    EXPECT_LE(tube["Amount"].Num(), 30) << tube["id"].text;
    EXPECT_LE(tube["Liquid"].Num(), 30) << tube["id"].text;
}

} // namespace

// Salt saturates a little water; more water must take up the leftover salt,
// after the bottle has gone home.
TEST(LabsimChemistryTest, MoreWaterDissolvesTheSaltLeftAtTheBottom)
{
    const LabsimRun run = RunLabsim(R"(call CMTubeClick
leftmove #1 200 150
call CMNaClClick
leftmove #2 300 200
call CMWaterClick
leftmove #3 100 200
drag #2 #1
wait 3000
click #1
drag #3 #1
wait 200
click #1
wait 10000
item #1
drag #3 #1
wait 4000
click #1
wait 60000
item #1
)");
    ASSERT_EQ(run.ExitCode, 0) << run.Out;
    const JsonValue saturated = run.With("item")[0]["item"];
    EXPECT_TRUE(saturated["Settled"].boolean);
    EXPECT_GT(saturated["Solid"].Num(), 0);
    ExpectAddsUp(saturated);

    const JsonValue after = run.With("item")[1]["item"];
    EXPECT_EQ(after["Liquid"].Num(), 21);
    EXPECT_EQ(after["Solid"].Num(), 0);
    EXPECT_TRUE(after["Settled"].boolean);
    EXPECT_FALSE(after["Timer"].boolean);
    ExpectAddsUp(after);
}

// Each of the four dissolving pairs: solid first, a little solvent to
// saturate it, then plenty of solvent; whatever is left dissolves.
TEST(LabsimChemistryTest, EveryDissolvingPairTakesUpItsLeftoverWhenMoreSolventComes)
{
    const struct {
        const char* Solid;
        const char* Solvent;
    } pairs[] = {{"CMNaClClick", "CMWaterClick"},
                 {"CMSugarClick", "CMWaterClick"},
                 {"CMCuSO4Click", "CMWaterClick"},
                 {"CMIodineClick", "CMEthanolClick"}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.Solid);
        const LabsimRun run = RunLabsim(std::string("call CMTubeClick\nleftmove #1 200 150\ncall ") + pair.Solid +
                                        "\nleftmove #2 300 200\ncall " + pair.Solvent +
                                        "\nleftmove #3 100 200\ndrag #2 #1\nwait 1000\nclick #1\n"
                                        "drag #3 #1\nwait 100\nclick #1\nwait 30000\nitem #1\n"
                                        "drag #3 #1\nwait 5000\nclick #1\nwait 60000\nitem #1\n");
        ASSERT_EQ(run.ExitCode, 0) << run.Out;
        const JsonValue saturated = run.With("item")[0]["item"];
        EXPECT_GT(saturated["Solid"].Num(), 0);
        ExpectAddsUp(saturated);
        const JsonValue after = run.With("item")[1]["item"];
        EXPECT_EQ(after["Solid"].Num(), 0);
        EXPECT_TRUE(after["Settled"].boolean);
        EXPECT_FALSE(after["Timer"].boolean);
        ExpectAddsUp(after);
    }
}

// Copper sulphate, water, then the bottle emptied in: the tube is filled to
// 30 ml and no more, and its amounts add up at every look.
TEST(LabsimChemistryTest, AFullSolutionHoldsThirtyMillilitresAndNoMore)
{
    const LabsimRun run = RunLabsim(R"(call CMTubeClick
leftmove #1 100 0
call CMCuSO4Click
leftmove #2 300 20
call CMWaterClick
leftmove #3 200 150
drag #2 #1
wait 300
click #1
drag #3 #1
wait 1000
click #1
item #1
drag #3 #1
wait 60000
item #1
item #3
)");
    ASSERT_EQ(run.ExitCode, 0) << run.Out;
    for (std::size_t i = 0; i < 2; ++i) ExpectAddsUp(run.With("item")[i]["item"]);
    const JsonValue full = run.With("item")[1]["item"];
    EXPECT_EQ(full["Amount"].Num(), 30);
    EXPECT_EQ(full["Solid"].Num(), 0);
    EXPECT_EQ(full["Liquid"].Num(), 30);
    // The bottle gave exactly the room the tube had.
    EXPECT_EQ(run.With("item")[2]["item"]["Amount"].Num(), 250 - 5 - 25);
}

// Two tubes filled to 30 ml each from one box of 60 leave the box exactly
// empty: no tooltip, and a third tube refuses it.
TEST(LabsimChemistryTest, TwoFullTubesEmptyTheBoxExactly)
{
    const LabsimRun run = RunLabsim(R"(call CMTubeClick
leftmove #1 100 150
call CMTubeClick
leftmove #2 200 150
call CMTubeClick
leftmove #3 300 150
call CMIodineClick
leftmove #4 0 250
drag #4 #1
wait 31000
drag #4 #2
wait 31000
item #4
drag #4 #3
wait 1000
item #3
)");
    ASSERT_EQ(run.ExitCode, 0) << run.Out;
    const JsonValue box = run.With("item")[0]["item"];
    EXPECT_EQ(box["Amount"].Num(), 0);
    EXPECT_FALSE(box["ShowHint"].boolean);
    const JsonValue third = run.With("item")[1]["item"];
    EXPECT_EQ(third["Amount"].Num(), 0);
    EXPECT_EQ(third["Hint"].text, "");
    EXPECT_TRUE(third["Partner"].IsNull());
}

// While a box pours into one tube and a bottle into another, the end of
// either leaves the other one's sound playing.
TEST(LabsimChemistryTest, TheSoundFollowsThePourThatStillRuns)
{
    const LabsimRun run = RunLabsim(R"(call CMTubeClick
leftmove #1 100 150
call CMTubeClick
leftmove #2 250 150
call CMSugarClick
leftmove #3 0 250
call CMWaterClick
leftmove #4 300 250
drag #3 #1
drag #4 #2
wait 500
state
click #2
state
wait 500
state
click #1
state
)");
    ASSERT_EQ(run.ExitCode, 0) << run.Out;
    const auto states = run.With("state");
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[0]["state"]["sound"].text, "pourliq.wav");
    EXPECT_EQ(states[1]["state"]["sound"].text, "poursol.wav");
    EXPECT_EQ(states[2]["state"]["sound"].text, "poursol.wav");
    EXPECT_TRUE(states[3]["state"]["sound"].IsNull());
}

// A cylinder that held ethanol, emptied, then filled with water from
// another cylinder names water; empty, it names nothing.
TEST(LabsimChemistryTest, TheCylindersTooltipNamesWhatItHolds)
{
    const LabsimRun run = RunLabsim(R"(call CMCylinder10mlClick
leftmove #1 100 150
call CMCylinder10mlClick
leftmove #2 250 150
call CMEthanolClick
leftmove #3 0 250
call CMWaterClick
leftmove #4 350 250
call CMTubeClick
leftmove #5 400 50
drag #3 #1
wait 1000
click #1
drag #1 #5
wait 10000
item #1
drag #4 #2
wait 1000
click #2
drag #2 #1
wait 1000
item #1
call CMCylinder10mlClick
leftmove #6 150 0
drag #4 #6
wait 50
click #6
item #6
)");
    ASSERT_EQ(run.ExitCode, 0) << run.Out;
    const auto items = run.With("item");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]["item"]["Amount"].Num(), 0);
    EXPECT_FALSE(items[0]["item"]["ShowHint"].boolean);
    EXPECT_EQ(items[1]["item"]["Hint"].text, "Νερό");
    EXPECT_TRUE(items[1]["item"]["ShowHint"].boolean);
    // A fill stopped before its first step holds nothing and says nothing.
    EXPECT_EQ(items[2]["item"]["Amount"].Num(), 0);
    EXPECT_FALSE(items[2]["item"]["ShowHint"].boolean);
}
