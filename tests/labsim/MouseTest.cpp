// The mouse as a new user handles it: buttons held together, a middle
// button pressed by mistake.
#include "Labsim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

JsonValue LastItem(const LabsimRun& run)
{
    const auto items = run.With("item");
    if (items.empty()) {
        ADD_FAILURE() << "no item in:\n" << run.Out;
        return {};
    }
    return items.back()["item"];
}

} // namespace

// The box is held with the left button while the right button drags it
// about and lets go; the left release then ends the move, and the box no
// longer follows a mouse with no button held.
TEST(LabsimMouseTest, TheLeftReleaseAfterARightDragEndsTheMove)
{
    const LabsimRun run = RunLabsim(
        "call CMNaClClick\n"
        "press left 39 30\n"
        "press right 39 30\n"
        "move 60 50\n"
        "move 39 30\n"
        "release right 39 30\n"
        "release left 39 30\n"
        "item #1\n"
        "move 45 35\n"
        "move 60 45\n"
        "item #1\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    const auto items = run.With("item");
    ASSERT_EQ(items.size(), 2u) << run.Out;
    for (const JsonValue& line : items) {
        const JsonValue& box = line["item"];
        EXPECT_FALSE(box["Moving"].boolean) << run.Out;
        EXPECT_EQ(box["Left"].Num(), 1);
        EXPECT_EQ(box["Top"].Num(), 1);
    }
}

// A left release that ends the right drag ends the left move too.
TEST(LabsimMouseTest, TheLeftReleaseThatEndsARightDragEndsTheMove)
{
    const LabsimRun run = RunLabsim(
        "call CMNaClClick\n"
        "press left 39 30\n"
        "press right 39 30\n"
        "move 60 50\n"
        "move 200 100\n"
        "release left 200 100\n"
        "release right 200 100\n"
        "move 250 150\n"
        "item #1\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    const JsonValue box = LastItem(run);
    EXPECT_FALSE(box["Moving"].boolean) << run.Out;
    // The release came where the mouse was: the grabbed point follows it once.
    EXPECT_EQ(box["Left"].Num(), 1 + 200 - 39);
    EXPECT_EQ(box["Top"].Num(), 1 + 100 - 30);
}

// A held middle button captures nothing: the left press reaches the item
// under the pointer.
TEST(LabsimMouseTest, AMiddlePressLeavesTheLeftPressToTheItemUnderThePointer)
{
    const LabsimRun run = RunLabsim(
        "call CMNaClClick\n"
        "call CMSugarClick\n"
        "leftmove #2 200 0\n"
        "press middle 39 30\n"
        "press left 239 30\n"
        "move 250 60\n"
        "release left 250 60\n"
        "release middle 39 30\n"
        "item #1\n"
        "item #2\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    const auto items = run.With("item");
    ASSERT_EQ(items.size(), 2u) << run.Out;
    const JsonValue& salt = items[0]["item"];
    const JsonValue& sugar = items[1]["item"];
    EXPECT_EQ(salt["Left"].Num(), 1);
    EXPECT_EQ(salt["Top"].Num(), 1);
    EXPECT_FALSE(salt["Moving"].boolean);
    EXPECT_EQ(sugar["Left"].Num(), 201 + 11);
    EXPECT_EQ(sugar["Top"].Num(), 1 + 30);
    EXPECT_FALSE(sugar["Moving"].boolean);
}
