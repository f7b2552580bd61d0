// What a tube takes, what every addition makes of its contents, the ink
// rule and dissolving.
#include "tests/tube/TubeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Holds the tube's contents rules as tables and checks the tube against them, code by code from 0
// to 23. Each addition pairs a source with the codes that accept it and with rows giving the new
// code, colour, pour mode, hint and settled state. AcceptsSource is checked against the lists and
// SetUpContents against the rows, and codes without a row must stay untouched. The second half
// sets up a tube by hand or by a pour and advances its timer to follow Solid, Amount and Settled
// until the solid is gone or the liquid is saturated.
constexpr TColor Iodine = RGB(80, 50, 50);
// Red is in the lowest byte of a TColor, so 0x000080 is a dark red and 0xFF0000 is blue.
constexpr TColor Maroon = 0x000080;
constexpr TColor Blue = 0xFF0000;
constexpr TColor White = 0xFFFFFF;

// One addition as the laboratory's tables give it: a source, the codes
// that accept it in a non-empty tube, and every row of its transitions.
struct Row {
    // The codes before the addition that share this result. Code 0 stands for the empty tube.
    std::vector<int> From;
    int To;
    TColor Color;
    // In these tables it is 1 for a dry solid, 2 for a solvent alone or with ink, and 7 for a
    // solvent together with a solid.
    int Mode;
    const char* Hint;
    // True in the rows that end in code 8, 12, 15 or 16, the four mixtures that dissolve.
    bool Unsettle = false;
};
struct Addition {
    SourceKind Kind;
    // Code 0 is in none of these lists although it has rows, because an empty tube is accepted
    // without consulting them.
    std::vector<int> Accepting;
    std::vector<Row> Rows;
};

const std::vector<int> WaterList{1, 3, 4, 5, 6, 7, 8, 10, 11, 12, 14, 16, 18, 20, 22};
const std::vector<int> EthanolList{2, 3, 4, 5, 6, 7, 9, 10, 11, 13, 15, 17, 19, 21, 23};

// A row depends on the code before the addition and on what is added, not just on the result. Code
// 14 is reached from both sides: water poured onto iodine gives Maroon, while iodine poured into
// water gives the Iodine colour. Hints differ in the same way, so rows with the same result cannot
// simply be merged.
const std::vector<Row> WaterRows{
    {{0, 1}, 1, White, 2, "Νερό"},
    {{3, 14}, 14, Maroon, 7, "Νερό, Ιώδιο"},
    {{4}, 8, White, 7, "Νερό, Χλωριούχο νάτριο", true},
    {{8}, 8, White, 7, "Νερό, Χλωριούχο νάτριο", true},
    {{5}, 12, White, 7, "Νερό, Ζάχαρη", true},
    {{12}, 12, White, 7, "Νερό, Ζάχαρη", true},
    {{6}, 16, Blue, 7, "Νερό, Θειικός χαλκός", true},
    {{16}, 16, Blue, 7, "Νερό, Θειικός χαλκός", true},
    {{7}, 18, White, 7, "Νερό, Θρυματισμένη κιμωλία"},
    {{18}, 18, White, 7, "Νερό, Κιμωλία"},
    {{10, 20}, 20, White, 2, "Νερό, Μελάνι από στυλό"},
    {{11, 22}, 22, White, 2, "Νερό, Μελάνι από μαρκαδόρο"},
};
const std::vector<Row> EthanolRows{
    {{0, 2}, 2, White, 2, "Αιθανόλη"},
    {{3}, 15, Maroon, 7, "Αιθανόλη, Ιώδιο", true},
    {{15}, 15, Maroon, 7, "Αιθανόλη, Ιώδιο", true},
    {{4, 9}, 9, White, 7, "Αιθανόλη, Χλωριούχο νάτριο"},
    {{5, 13}, 13, White, 7, "Αιθανόλη, Ζάχαρη"},
    {{6, 17}, 17, Blue, 7, "Αιθανόλη, Θειικός χαλκός"},
    {{7}, 19, White, 7, "Αιθανόλη, Θρυμματισμένη κιμωλία"},
    {{19}, 19, White, 7, "Αιθανόλη, Κιμωλία"},
    {{10, 21}, 21, White, 2, "Αιθανόλη, Μελάνι από στυλό"},
    {{11, 23}, 23, White, 2, "Αιθανόλη, Μελάνι από μαρκαδόρο"},
};

const std::vector<Addition>& Additions()
{
    static const std::vector<Addition> additions{
        {Boxes()[0],
         {1, 2, 4, 8, 9},
         {{{0, 4}, 4, White, 1, "Χλωριούχο νάτριο"},
          {{1}, 8, White, 7, "Νερό, Χλωριούχο νάτριο", true},
          {{2, 9}, 9, White, 7, "Αιθανόλη, Χλωριούχο νάτριο"},
          {{8}, 8, White, 7, "Νερό, Χλωριούχο νάτριο", true}}},
        {Boxes()[1],
         {1, 2, 5, 12, 13},
         {{{0, 5}, 5, White, 1, "Ζάχαρη"},
          {{1}, 12, White, 7, "Νερό, Ζάχαρη", true},
          {{2, 13}, 13, White, 7, "Αιθανόλη, Ζάχαρη"},
          {{12}, 12, White, 7, "Νερό, Ζάχαρη", true}}},
        {Boxes()[2],
         {1, 2, 3, 14, 15},
         {{{0, 3}, 3, Iodine, 1, "Ιώδιο"},
          {{1, 14}, 14, Iodine, 7, "Νερό, Ιώδιο"},
          {{2}, 15, Iodine, 7, "Αιθανόλη, Ιώδιο", true},
          {{15}, 15, Iodine, 7, "Αιθανόλη, Ιώδιο", true}}},
        {Boxes()[3],
         {1, 2, 6, 16, 17},
         {{{0}, 6, Blue, 1, "Θειικός χαλκός"},
          {{6}, 6, Blue, 1, "Θειικός χάλκός"},
          {{1}, 16, Blue, 7, "Νερό, Θειικός χαλκός", true},
          {{2, 17}, 17, Blue, 7, "Αιθανόλη, Θειικός χαλκός"},
          {{16}, 16, Blue, 7, "Νερό, Θειικός χαλκός", true}}},
        {Boxes()[4],
         {1, 2, 7, 18, 19},
         {{{0, 7}, 7, White, 1, "Θρυμματισμένη κιμωλία"},
          {{1}, 18, White, 7, "Νερό, Θρυμματισμένη κιμωλία"},
          {{2}, 19, White, 7, "Αιθανόλη, Θρυμματισμένη κιμωλία"},
          {{18}, 18, White, 7, "Νερό, Κιμωλία"},
          {{19}, 19, White, 7, "Αιθανόλη, Κιμωλία"}}},
        {WaterBottle, WaterList, WaterRows},
        {EthanolBottle, EthanolList, EthanolRows},
        // A cylinder is judged by what it holds, not by its class.
        {WaterCylinder, WaterList, WaterRows},
        {EthanolCylinder, EthanolList, EthanolRows},
    };
    return additions;
}

class ContentsTest : public TubeFixture {};

TEST_F(ContentsTest, ANewTubeIsEmptySettledAndWithoutTooltip)
{
    TTube* tube = PutTube();
    EXPECT_EQ(tube->Material, TMatterial{});
    EXPECT_EQ(tube->Amount, 0);
    EXPECT_EQ(tube->Liquid, 0);
    EXPECT_EQ(tube->Solid, 0);
    EXPECT_EQ(tube->SolidTotal, 0);
    EXPECT_EQ(tube->PourMode, 0);
    EXPECT_TRUE(tube->Settled);
    EXPECT_FALSE(tube->ShowHint());
    EXPECT_EQ(tube->Hint(), "");
    EXPECT_EQ(tube->PourTimer, nullptr);
    EXPECT_EQ(tube->Paper, nullptr);
    EXPECT_EQ(tube->Width(), 24);
    EXPECT_EQ(tube->Height(), 137);
}

TEST_F(ContentsTest, EveryRowOfEveryAdditionSetsCodeColourModeHintAndSettled)
{
    for (const Addition& addition : Additions()) {
        for (const Row& row : addition.Rows) {
            for (int from : row.From) {
                SCOPED_TRACE(addition.Kind.Name + " onto code " + std::to_string(from));
                TTube* tube = PutTube();
                tube->Material.Code = static_cast<std::uint8_t>(from);
                // This colour and the hint below occur in no row, so a value that SetUpContents
                // fails to write is caught.
                tube->Material.Color = 0x123456;
                tube->SetHint("before");
                TLabVessel* source = PutSource(addition.Kind);
                // Called directly and not through a drag, so neither the acceptance check nor the
                // amounts play a part.
                tube->SetUpContents(source);
                EXPECT_EQ(tube->Material.Code, row.To);
                EXPECT_EQ(tube->Material.Color, row.Color);
                EXPECT_EQ(tube->PourMode, row.Mode);
                EXPECT_EQ(tube->Hint(), row.Hint);
                EXPECT_EQ(tube->Settled, !row.Unsettle);
                // The record's other fields stay empty.
                EXPECT_EQ(tube->Material.Phase, 0);
                EXPECT_EQ(tube->Material.Name, "");
                delete tube;
                delete source;
            }
        }
    }
}

TEST_F(ContentsTest, CodesWithoutARowChangeNothing)
{
    for (const Addition& addition : Additions()) {
        std::set<int> listed;
        // Collects the starting codes that have a row; the loop below tries the rest, up to 23,
        // the highest code in the tables.
        for (const Row& row : addition.Rows) listed.insert(row.From.begin(), row.From.end());
        for (int code = 0; code <= 23; ++code) {
            if (listed.count(code) != 0) continue;
            SCOPED_TRACE(addition.Kind.Name + " onto code " + std::to_string(code));
            TTube* tube = PutTube();
            tube->Material.Code = static_cast<std::uint8_t>(code);
            tube->Material.Color = 0x123456;
            tube->PourMode = 2;
            // A new tube is settled, so the flag is turned off to expose an unwanted write of
            // true.
            tube->Settled = false;
            tube->SetHint("before");
            TLabVessel* source = PutSource(addition.Kind);
            tube->Partner = source;
            tube->SetUpContents(source);
            EXPECT_EQ(tube->Material.Code, code);
            EXPECT_EQ(tube->Material.Color, 0x123456u);
            EXPECT_EQ(tube->PourMode, 2);
            EXPECT_EQ(tube->Hint(), "before");
            EXPECT_FALSE(tube->Settled);
            // Partner is already set as it would be in a pour, yet a combination without a row
            // must start no sound either.
            EXPECT_TRUE(host.Sounds.empty());
            delete tube;
            delete source;
        }
    }
}

TEST_F(ContentsTest, ANonEmptyTubeTakesASourceExactlyWhenItsCodeIsListed)
{
    for (const Addition& addition : Additions()) {
        for (int code = 0; code <= 23; ++code) {
            SCOPED_TRACE(addition.Kind.Name + " onto code " + std::to_string(code));
            TTube* tube = PutTube();
            // The tube must hold something here, because the accepting list counts only for a
            // non-empty tube.
            Fill(*tube, static_cast<std::uint8_t>(code), 2, 0, 1);
            TLabVessel* source = PutSource(addition.Kind);
            const bool listed = std::count(addition.Accepting.begin(), addition.Accepting.end(), code) != 0;
            EXPECT_EQ(tube->AcceptsSource(source), listed);
            // Empty, the list is skipped.
            tube->SetAmount(0);
            // Only the amount has changed; the old code is still there and no longer matters.
            EXPECT_TRUE(tube->AcceptsSource(source));
            delete tube;
            delete source;
        }
    }
}

TEST_F(ContentsTest, ACylinderHoldingNeitherSolventIsRefusedAndChangesNothing)
{
    for (std::uint8_t code : {0, 3, 4, 7}) {
        TTube* tube = PutTube();
        Fill(*tube, mcWater, 2, 0, 1);
        TLabVessel* cylinder = PutSource(WaterCylinder);
        // The object is still the cylinder made for water; changing its code alone must be enough
        // to have it refused.
        cylinder->Material.Code = code;
        EXPECT_FALSE(tube->AcceptsSource(cylinder));
        // SetUpContents is called in spite of the refusal, to show that it changes nothing by
        // itself for such a source.
        tube->SetUpContents(cylinder);
        EXPECT_EQ(tube->Material.Code, mcWater);
        delete tube;
        delete cylinder;
    }
}

TEST_F(ContentsTest, HintsAlongTheirPaths)
{
    struct Path {
        std::vector<const SourceKind*> Pours;
        std::vector<std::string> Hints;
    };
    const std::vector<Path> paths{
        {{&Boxes()[4], &WaterBottle, &WaterBottle},
         {"Θρυμματισμένη κιμωλία", "Νερό, Θρυματισμένη κιμωλία", "Νερό, Κιμωλία"}},
        {{&WaterBottle, &Boxes()[4], &Boxes()[4]}, {"Νερό", "Νερό, Θρυμματισμένη κιμωλία", "Νερό, Κιμωλία"}},
        {{&EthanolBottle, &Boxes()[4], &EthanolBottle},
         {"Αιθανόλη", "Αιθανόλη, Θρυμματισμένη κιμωλία", "Αιθανόλη, Κιμωλία"}},
        {{&Boxes()[3], &Boxes()[3], &Boxes()[3]}, {"Θειικός χαλκός", "Θειικός χάλκός", "Θειικός χάλκός"}},
    };
    for (const Path& path : paths) {
        TTube* tube = PutTube();
        for (std::size_t i = 0; i < path.Pours.size(); ++i) {
            TLabVessel* source = PutSource(*path.Pours[i]);
            // The same tube goes through all the pours, so each hint depends on the code the
            // previous pour left. In the first path the codes run 7, 18, 18: the last two pours
            // end in the same code but give different hints, since one starts from 7 and the other
            // from 18.
            tube->SetUpContents(source);
            EXPECT_EQ(tube->Hint(), path.Hints[i]) << "pour " << i;
            delete source;
        }
        delete tube;
    }
}

TEST_F(ContentsTest, APaperStripBringsItsInkIntoPureSolventsAndEmptyTubes)
{
    struct Case {
        int Code;
        bool Pen, Marker;
        int Expected;
    };
    // With both inks on the strip the pen's wins: codes 0, 1 and 2 become 10, 20 and 21, just as
    // with the pen alone. A strip without ink leaves the code as it was.
    const Case cases[] = {
        {0, true, false, 10}, {0, false, true, 11}, {0, false, false, 0},  {0, true, true, 10},
        {1, true, false, 20}, {1, false, true, 22}, {1, false, false, 1},  {1, true, true, 20},
        {2, true, false, 21}, {2, false, true, 23}, {2, false, false, 2},  {2, true, true, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.Code));
        TTube* tube = PutTube();
        Fill(*tube, static_cast<std::uint8_t>(c.Code), c.Code == 0 ? 0 : 2, 0, c.Code == 0 ? 0 : 5);
        tube->SetHint("kept");
        auto* strip = Put<TPaper>(300, 10);
        strip->HasPenInk = c.Pen;
        strip->HasMarkerInk = c.Marker;
        DragOnto(*strip, *tube);
        EXPECT_EQ(tube->Paper, strip);
        EXPECT_EQ(tube->Material.Code, c.Expected);
        // The strip changes only the code; the hint and the pour mode keep their values, even
        // where the solvent now holds ink.
        EXPECT_EQ(tube->Hint(), "kept");
        EXPECT_EQ(tube->PourMode, c.Code == 0 ? 0 : 2);
        delete tube;
        delete strip;
    }
}

// Runs the tube's own timer until it is gone or `limit` ticks have passed.
int TicksUntilTimerGone(TTube& tube, int limit)
{
    // Counts from 1, so the result is the number of ticks used; -1 means the timer outlived the
    // limit. The tube must set PourTimer to null when it is done.
    for (int n = 1; n <= limit; ++n) {
        TTimerService::Instance().Advance(100);
        if (tube.PourTimer == nullptr) return n;
    }
    return -1;
}

// A tube of code 8 left to dissolve on its own.
TTube* Dissolving(TTube* tube, Extended liquid, Extended solid)
{
    tube->Material.Code = 8;
    tube->PourMode = 7;
    tube->Liquid = liquid;
    tube->Solid = solid;
    tube->SolidTotal = solid;
    // Amount has to be the sum of the two parts from the start, because the tests check that it
    // falls together with Solid.
    tube->Amount = liquid + solid;
    tube->Settled = false;
    // The timer is started by hand since there is no pour to start it, and last, once the state it
    // works on is complete.
    tube->StartTimer();
    return tube;
}

TEST_F(ContentsTest, SaltDissolvesCompletelyInTwentyTicksAndTheTimerGoes)
{
    TTube* tube = Dissolving(PutTube(), 10, 0.98L);
    Extended solid = 0.98L;
    // Nineteen bites of 0.05 take 0.95 and leave 0.03. Saturation plays no part: 0.98 ml of salt
    // weighs about 2.1 g and 10 ml of water hold 3.6 g.
    for (int n = 1; n <= 19; ++n) {
        Ticks(1);
        // Repeats the subtraction step by step in the same type, so the exact comparison sees the
        // same rounding; 0.98 - n * 0.05 could differ in the last digits.
        solid -= 0.05L;
        ASSERT_EQ(tube->Solid, solid) << "tick " << n;
        // Amount loses exactly what dissolved.
        ASSERT_EQ(tube->Amount, 10 + solid) << "tick " << n;
        ASSERT_NE(tube->PourTimer, nullptr);
        ASSERT_FALSE(tube->Settled);
    }
    // The last bite finds 0.03 and takes only that.
    Ticks(1);
    EXPECT_EQ(tube->Solid, 0);
    EXPECT_EQ(tube->Amount, 10);
    EXPECT_TRUE(tube->Settled);
    EXPECT_EQ(tube->PourTimer, nullptr);
    // The timer is destroyed and not just idle, so the service has none left.
    EXPECT_EQ(TTimerService::Instance().LiveCount(), 0);
}

TEST_F(ContentsTest, ASaturatedSolutionKeepsExactlyTheExcessUndissolved)
{
    TTube* tube = Dissolving(PutTube(), 1, 1);
    // The salt weighs 2.16 g and 1 ml of water holds 0.36 g, so 1.8 g, or about 0.833 ml, must
    // remain. Three bites leave 0.85 and the fourth would leave 0.80, below that limit, so the
    // tube stops at the fourth tick with Solid set to the limit.
    EXPECT_EQ(TicksUntilTimerGone(*tube, 50), 4);
    const Extended excess = 1 * 2.16L - 1 * 1.0L * 36 / 100;
    // Compared exactly, so the order of the operations in `excess` matters; rearranging them may
    // change the last digits.
    EXPECT_EQ(tube->Solid, excess / 2.16L);
    EXPECT_NEAR(static_cast<double>(tube->Solid), 1.8 / 2.16, 1e-15);
    // Amount moves with Solid, the last bite's overshoot given back.
    EXPECT_EQ(tube->Amount, 1 + excess / 2.16L);
    EXPECT_TRUE(tube->Settled);
}

// 0.3 less six bites leaves 7e-21 in extended arithmetic: that residue is
// dissolved with the sixth bite instead of costing a seventh, and Amount
// still adds up.
TEST_F(ContentsTest, ARoundingResidueIsDissolvedWithTheLastBite)
{
    TTube* tube = Dissolving(PutTube(), 5, 0.3L);
    EXPECT_EQ(TicksUntilTimerGone(*tube, 50), 6);
    EXPECT_EQ(tube->Solid, 0);
    EXPECT_EQ(tube->Amount, 5);
    EXPECT_TRUE(tube->Settled);
}

TEST_F(ContentsTest, ABiteThatLeavesExactlyNothingSettlesTheTube)
{
    TTube* tube = Dissolving(PutTube(), 10, 0.05L);
    // The only bite is exactly as large as the solid, and the tube must settle in that same tick
    // without waiting for another.
    Ticks(1);
    EXPECT_EQ(tube->Solid, 0);
    EXPECT_TRUE(tube->Settled);
    EXPECT_EQ(tube->PourTimer, nullptr);
}

TEST_F(ContentsTest, OnlyTheFourPairsDissolve)
{
    for (int code = 0; code <= 23; ++code) {
        TTube* tube = PutTube();
        tube->Material.Code = static_cast<std::uint8_t>(code);
        // There is enough liquid that none of the four pairs saturates in one step. The tightest
        // is code 15, where 20 ml hold 4 g of the 4.9 g present, so a full bite of 0.05 is still
        // taken.
        tube->Liquid = 20;
        tube->Solid = 1;
        tube->SolidTotal = 1;
        tube->Amount = 21;
        // One step is run directly, so the result does not depend on a timer.
        tube->DissolveStep();
        const bool dissolves = code == 8 || code == 12 || code == 15 || code == 16;
        EXPECT_EQ(tube->Solid, dissolves ? 1 - 0.05L : 1) << "code " << code;
        delete tube;
    }
}

TEST_F(ContentsTest, EachPairStopsAtItsOwnSaturation)
{
    struct Pair {
        int Code;
        // S is how many grams 100 g of the liquid can hold, and Rho turns the solid's volume into
        // its mass.
        Extended S, Rho;
    };
    for (const Pair& p : {Pair{8, 36, 2.16L}, Pair{12, 100, 1.58L}, Pair{16, 32, 2.3L}, Pair{15, 20, 4.9L}}) {
        TTube* tube = Dissolving(PutTube(), 2, 3);
        // Dissolving sets code 8 and starts the timer, but no time passes before the code is
        // replaced, so each bite already follows this pair.
        tube->Material.Code = static_cast<std::uint8_t>(p.Code);
        ASSERT_GT(TicksUntilTimerGone(*tube, 200), 0) << "code " << p.Code;
        // For code 12 the solid weighs 3 * 1.58 = 4.74 g and 2 ml hold 2 g, which leaves 2.74 g,
        // or about 1.73 ml, undissolved.
        const Extended excess = 3 * p.Rho - 2 * 1.0L * p.S / 100;
        EXPECT_EQ(tube->Solid, excess / p.Rho) << "code " << p.Code;
        delete tube;
    }
}

TEST_F(ContentsTest, MoreSaltIntoASettledSolutionGoesOnDissolvingAfterThePour)
{
    TTube* tube = PutTube();
    Fill(*tube, 8, 7, 0, 10);
    TLabVessel* box = PutSource(Boxes()[0], 0.25L);
    DragOnto(*box, *tube);
    ASSERT_EQ(tube->Partner, box);
    // The tube was settled until now; adding salt to code 8 makes it unsettled again.
    EXPECT_FALSE(tube->Settled);
    Ticks(3);
    // The box is empty and home; what it brought still waits to dissolve.
    EXPECT_EQ(tube->Partner, nullptr);
    // The end of a pour must not take the timer away while the tube is unsettled, or the rest of
    // the salt would never dissolve.
    EXPECT_NE(tube->PourTimer, nullptr);
    EXPECT_FALSE(tube->Settled);
    // At 0.05 a bite, 0.25 needs about five ticks, so ten are enough.
    Ticks(10);
    // 10 ml of water hold 3.6 g, far more than 0.25 ml of salt.
    EXPECT_EQ(tube->PourTimer, nullptr);
    EXPECT_TRUE(tube->Settled);
    EXPECT_EQ(tube->Solid, 0);
    EXPECT_EQ(tube->Amount, tube->Liquid);
    // SolidTotal keeps counting what was poured in and does not fall as the solid dissolves. It is
    // compared with a tolerance because the salt arrives in several portions.
    EXPECT_NEAR(static_cast<double>(tube->SolidTotal), 0.25, 1e-12);
}

} // namespace
