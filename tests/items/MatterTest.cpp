/*
 * Checks the substance table behind PureSubstance, which turns a code into a full record by value.
 * Codes 1 to 7 give substances, and the codes on either side give the empty record.
 */
#include "items/Matter.h"

#include <gtest/gtest.h>

TEST(MatterTest, TheEmptyRecordIsAllZeroAndEmpty)
{
    const TMatterial empty;
    EXPECT_EQ(empty.Code, 0);
    EXPECT_EQ(empty.Phase, phNone);
    EXPECT_EQ(empty.Color, 0u);
    EXPECT_TRUE(empty.Name.empty());
    EXPECT_EQ(PureSubstance(0), empty);
    // One past the last code, 7: an unknown code yields the empty record, not an error.
    EXPECT_EQ(PureSubstance(8), empty);
}

TEST(MatterTest, TheSevenPureSubstances)
{
    struct Row {
        std::uint8_t Code;
        std::uint8_t Phase;
        TColor Color;
        const char* Name;
    };
    const Row rows[] = {
        {1, 2, 0xFFFFFF, "Νερό"},
        {2, 2, 0xFFFFFF, "Αιθανόλη (οινόπνευμα)"},
        {3, 3, RGB(80, 50, 50), "Ιώδιο"},
        {4, 3, 0xFFFFFF, "Χλωριούχο νάτριο (αλάτι)"},
        {5, 3, 0xFFFFFF, "Ζάχαρη"},
        {6, 3, 0xFF0000, "Θειικός χαλκός (γαλαζόπετρα)"},
        {7, 3, 0xFFFFFF, "Κιμωλία"},
    };
    for (const Row& r : rows) {
        const TMatterial m = PureSubstance(r.Code);
        EXPECT_EQ(m.Code, r.Code);
        // The cast makes a failure print the number; a uint8_t would stream as a character.
        EXPECT_EQ(m.Phase, r.Phase) << int(r.Code);
        EXPECT_EQ(m.Color, r.Color) << int(r.Code);
        EXPECT_EQ(m.Name, r.Name);
    }
}

TEST(MatterTest, IodineIsDarkReddishBrownAndCopperSulphateBlue)
{
    const TColor iodine = PureSubstance(mcIodine).Color;
    EXPECT_EQ(GetRValue(iodine), 80);
    EXPECT_EQ(GetGValue(iodine), 50);
    EXPECT_EQ(GetBValue(iodine), 50);
    const TColor copper = PureSubstance(mcCuSO4).Color;
    EXPECT_EQ(GetBValue(copper), 255);
    EXPECT_EQ(GetRValue(copper), 0);
}

TEST(MatterTest, CopiesAreIndependentValues)
{
    TMatterial ethanol = PureSubstance(mcEthanol);
    TMatterial copy = ethanol;
    EXPECT_EQ(copy, ethanol);
    // Changing the source after the copy would expose a shared name buffer.
    ethanol.Name += "!";
    ethanol.Code = 9;
    EXPECT_EQ(copy.Name, "Αιθανόλη (οινόπνευμα)");
    EXPECT_EQ(copy.Code, mcEthanol);
    copy = TMatterial{};
    EXPECT_EQ(copy, TMatterial{});
}
