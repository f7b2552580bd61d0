// Scripted scenarios through the real labsim program.
#include "Labsim.h"
#include "PngRead.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string Str(const JsonValue& v) { return v.text; }
long double Num(const JsonValue& v) { return v.Num(); }

// The state printed last.
JsonValue LastState(const LabsimRun& run)
{
    const auto states = run.With("state");
    if (states.empty()) {
        // ASSERT macros return without a value, so they cannot be used in this function. The
        // failure is recorded here and an empty value goes back to the caller, which runs on.
        ADD_FAILURE() << "no state in:\n" << run.Out;
        return {};
    }
    return states.back()["state"];
}

// Keeps the order of the state's list, which runs from the rearmost item to the frontmost, so
// comparing with an expected list checks the stacking too. An item without a name shows up as
// "null" instead of vanishing from the list.
std::vector<std::string> Ids(const JsonValue& state)
{
    std::vector<std::string> ids;
    for (const JsonValue& item : state["items"].items) ids.push_back(item["id"].IsNull() ? "null" : item["id"].text);
    return ids;
}

void ExpectCreated(const JsonValue& line, const std::string& id, const std::string& className)
{
    EXPECT_EQ(Str(line["created"]), id);
    EXPECT_EQ(Str(line["class"]), className);
}

} // namespace

// The script has no start line: the state command alone is enough to bring up the laboratory with
// its bin.
TEST(LabsimScenarioTest, StartShowsAnEmptyBenchWithTheBinInItsLowerRightCorner)
{
    const LabsimRun run = RunLabsim("state\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    const JsonValue state = LastState(run);
    ASSERT_EQ(Ids(state), std::vector<std::string>{"bin"});
    const JsonValue& bin = state["items"][0];
    EXPECT_EQ(Str(bin["class"]), "TWastesBox");
    EXPECT_EQ(Num(bin["Width"]), 100);
    EXPECT_EQ(Num(bin["Height"]), 120);
    // The bench is 499 by 348 and the bin 100 by 120, so its top left corner is at 399, 228. Other
    // tests here rely on these numbers.
    EXPECT_EQ(Num(bin["Left"]), 499 - 100);
    EXPECT_EQ(Num(bin["Top"]), 348 - 120);
    EXPECT_EQ(Str(bin["Hint"]), "Κάδος απορριμάτων");
    EXPECT_TRUE(bin["ShowHint"].boolean);
    EXPECT_TRUE(bin["Partner"].IsNull());
    EXPECT_TRUE(state["sound"].IsNull());
    EXPECT_TRUE(state["messages"].items.empty());
}

// Follows one box through its life. The item command is given three times but answers twice,
// because the last one comes after the box was thrown away.
TEST(LabsimScenarioTest, AnItemIsCreatedMovedAndThrownAway)
{
    const LabsimRun run = RunLabsim(
        "call CMNaClClick\n"
        "item #1\n"
        "leftmove #1 100 50\n"
        "item #1\n"
        "drag #1 bin\n"
        "state\n"
        "item #1\n");
    const auto created = run.With("created");
    ASSERT_EQ(created.size(), 1u) << run.Out;
    ExpectCreated(created[0], "#1", "TNaClBox");

    const auto items = run.With("item");
    ASSERT_EQ(items.size(), 2u) << run.Out;
    const JsonValue& fresh = items[0]["item"];
    EXPECT_EQ(Str(fresh["id"]), "#1");
    EXPECT_EQ(Num(fresh["Left"]), 1);
    EXPECT_EQ(Num(fresh["Top"]), 1);
    EXPECT_EQ(Num(fresh["Width"]), 77);
    EXPECT_EQ(Num(fresh["Height"]), 58);
    EXPECT_TRUE(fresh["Visible"].boolean);
    EXPECT_EQ(Str(fresh["Hint"]), "Χλωριούχο νάτριο (αλάτι)");
    EXPECT_FALSE(fresh["Down"].boolean);
    const JsonValue& material = fresh["Material"];
    EXPECT_EQ(Num(material["Code"]), 4);
    EXPECT_EQ(Num(material["Phase"]), 3);
    EXPECT_EQ(Str(material["Color"]), "0xFFFFFF");
    EXPECT_EQ(Str(material["Name"]), "Χλωριούχο νάτριο (αλάτι)");

    const JsonValue& moved = items[1]["item"];
    // leftmove takes a distance, not a position: 1 + 100 = 101 and 1 + 50 = 51.
    EXPECT_EQ(Num(moved["Left"]), 101);
    EXPECT_EQ(Num(moved["Top"]), 51);
    EXPECT_FALSE(moved["Moving"].boolean);

    // Thrown into the bin: gone from the bench, and its name with it.
    EXPECT_EQ(Ids(LastState(run)), std::vector<std::string>{"bin"});
    const auto errors = run.With("error");
    ASSERT_EQ(errors.size(), 1u) << run.Out;
    // The seventh line is the last "item #1". That single error is also what turns the exit code
    // to 1, although the script ran to its end.
    EXPECT_EQ(Num(errors[0]["line"]), 7);
    EXPECT_EQ(run.ExitCode, 1);
}

// Drags the bottle with raw mouse commands instead of drag, so that a snapshot can be taken while
// the button is still down. The point 449, 288 is the middle of the bin: 399 + 50 and 228 + 60.
TEST(LabsimScenarioTest, TheBinsLidOpensOverItAndClosesOnTheDrop)
{
    const std::string closed = TempPath("closed.png");
    const std::string open = TempPath("open.png");
    const std::string after = TempPath("after.png");
    const LabsimRun run = RunLabsim(
        "call CMWaterClick\n"
        "snapshot " + closed + "\n"
        "press right 43 72\n"
        "move 60 90\n"
        "move 449 288\n"
        "snapshot " + open + "\n"
        "release right 449 288\n"
        "snapshot " + after + "\n"
        "state\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    EXPECT_EQ(Ids(LastState(run)), std::vector<std::string>{"bin"});

    // Returns the 100 by 120 pixels where the bin stands and deletes the file, so each path can be
    // read once. Without a picture the area is empty. Two empty areas would compare equal, which
    // is why the failure is recorded here.
    const auto binArea = [](const std::string& path) {
        const auto image = ReadStoredPng(ReadFile(path), nullptr);
        std::remove(path.c_str());
        std::vector<std::uint32_t> area;
        if (!image) {
            ADD_FAILURE() << "no picture in " << path;
            return area;
        }
        for (int y = 228; y < 348; ++y)
            for (int x = 399; x < 499; ++x) area.push_back(image->Pixels[static_cast<std::size_t>(y * image->Width + x)]);
        return area;
    };
    const auto lidClosed = binArea(closed);
    const auto lidOpen = binArea(open);
    const auto lidAfter = binArea(after);
    // The lid is compared with its own earlier look, so the test needs no stored picture of the
    // bin. The bottle must be gone from this area after the drop for the last comparison to hold.
    EXPECT_NE(lidOpen, lidClosed);
    EXPECT_EQ(lidAfter, lidClosed);
}

// The box is first moved to 701. Being 77 wide it reaches to 778, well past the 499 of the bench,
// which leaves room to scroll by 100.
TEST(LabsimScenarioTest, ScrollingMovesTheItemsAndResizingLeavesThemWhereTheyAre)
{
    const std::string path = TempPath("view.png");
    const LabsimRun run = RunLabsim(
        "call CMNaClClick\n"
        "leftmove #1 700 0\n"
        "scroll 100 0\n"
        "call CMSugarClick\n"
        "resize 600 400\n"
        "state\n"
        "snapshot " + path + "\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    const JsonValue state = LastState(run);
    ASSERT_EQ(Ids(state), (std::vector<std::string>{"bin", "#1", "#2"}));
    // Client coordinates of the visible area: scrolling by 100 moved the
    // first two left; the one made afterwards sits at the visible top left.
    EXPECT_EQ(Num((*FindItem(state, "bin"))["Left"]), 399 - 100);
    // The box was at 1 + 700 = 701 before scrolling and is at 601 after it.
    EXPECT_EQ(Num((*FindItem(state, "#1"))["Left"]), 701 - 100);
    EXPECT_EQ(Num((*FindItem(state, "#2"))["Left"]), 1);
    // Still 348 - 120, from the old height. Had the bin followed the new height of 400, it would
    // be at 280.
    EXPECT_EQ(Num((*FindItem(state, "bin"))["Top"]), 228);

    const auto image = ReadStoredPng(ReadFile(path), nullptr);
    std::remove(path.c_str());
    ASSERT_TRUE(image.has_value());
    // The content is wider than the bench, so a horizontal scroll bar (16
    // pixels on the headless host) takes its room from the visible area.
    EXPECT_EQ(image->Width, 600);
    // 400 - 16 = 384 rows remain. The width stays at the full 600, so no vertical bar takes room.
    EXPECT_EQ(image->Height, 400 - 16);
}

// The resize comes before the cleaning so that the place of the new bin tells which size it was
// put in by. The number of the item made last shows whether counting started over.
TEST(LabsimScenarioTest, CleaningReplacesTheBenchAndNamesGoOn)
{
    const LabsimRun run = RunLabsim(
        "call CMNaClClick\n"
        "call CMWaterClick\n"
        "resize 600 400\n"
        "call CleanSBClick\n"
        "state\n"
        "item #1\n"
        "call CMSugarClick\n"
        "state\n");
    const auto created = run.With("created");
    ASSERT_EQ(created.size(), 3u) << run.Out;
    // Two items came before the cleaning, so the next is #3 even though the bench was empty again.
    ExpectCreated(created[2], "#3", "TSugarBox");

    const auto states = run.With("state");
    ASSERT_EQ(states.size(), 2u);
    const JsonValue& cleaned = states[0]["state"];
    ASSERT_EQ(Ids(cleaned), std::vector<std::string>{"bin"});
    // The new bin stands in the corner of the bench at its new size.
    EXPECT_EQ(Num(cleaned["items"][0]["Left"]), 600 - 100);
    EXPECT_EQ(Num(cleaned["items"][0]["Top"]), 400 - 120);
    EXPECT_EQ(Ids(states[1]["state"]), (std::vector<std::string>{"bin", "#3"}));

    // Cleaning stops every sound.
    const auto events = run.With("event");
    ASSERT_FALSE(events.empty());
    // The last event of the whole run is checked, so this also requires that making the sugar box
    // afterwards causes no event.
    EXPECT_EQ(Str(events.back()["event"]), "sound");
    EXPECT_TRUE(events.back()["file"].IsNull());
    EXPECT_EQ(Num(events.back()["flags"]), 0);

    const auto errors = run.With("error");
    ASSERT_EQ(errors.size(), 1u) << run.Out;
    EXPECT_EQ(Num(errors[0]["line"]), 6); // #1 went with the old bench
}

// A missing picture is no script error: the exit code stays 0 and the item exists, 64 by 64. The
// picture has to be hidden before the item is made. For the bin that means before start, and its
// corner is then worked out from the smaller size: 499 - 64 = 435 and 348 - 64 = 284.
TEST(LabsimScenarioTest, AHiddenPictureIsReportedAndTheItemIsAPlainSquare)
{
    const struct {
        const char* script;
        const char* message;
        const char* id;
        int left, top;
    } cases[] = {
        {"hide-resource NaClBox_Up\ncall CMNaClClick\nstate\n", "NaCl box image not loaded", "#1", 1, 1},
        // hide-resource does not start the laboratory, so it can prepare the start.
        {"hide-resource WASTEBOX2\nstart\nstate\n", "WasteBox image not loaded", "bin", 499 - 64, 348 - 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const LabsimRun run = RunLabsim(c.script);
        EXPECT_EQ(run.ExitCode, 0) << run.Out;
        // The message box comes first, from inside the constructor.
        ASSERT_FALSE(run.Lines.empty());
        EXPECT_EQ(Str(run.Lines[0]["event"]), "message");
        EXPECT_EQ(Str(run.Lines[0]["text"]), c.message);
        const JsonValue state = LastState(run);
        const JsonValue* item = FindItem(state, c.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(Num((*item)["Width"]), 64);
        EXPECT_EQ(Num((*item)["Height"]), 64);
        EXPECT_EQ(Num((*item)["Left"]), c.left);
        EXPECT_EQ(Num((*item)["Top"]), c.top);
        // Exactly one message: it is printed as an event when it appears and also kept in the
        // state.
        ASSERT_EQ(state["messages"].items.size(), 1u);
        EXPECT_EQ(Str(state["messages"][0]), c.message);
    }
}

// Each entry must give exactly one error, because the errors are matched to the entries by
// position. An entry that succeeded, or that gave two errors, would shift those after it.
TEST(LabsimScenarioTest, BadLinesAreReportedWithTheirNumbersAndTheScriptGoesOn)
{
    // Entries depend on the lines put before them. "start" fails because the laboratory is already
    // running, and "click #1" because the second sugar box was made on the same spot and covers
    // the first. "item #01" shows that names are compared as text: #1 exists, #01 does not.
    const struct {
        const char* line;
        const char* error; // a part of the message
    } bad[] = {
        {"frobnicate", "unknown command"},
        {"press left 10", "expected: press BUTTON X Y"},
        {"press sideways 1 2", "unknown mouse button"},
        {"move 1 x", "not a number"},
        {"move 1 99999999999999999999999", "out of range"},
        {"call CMNothingClick", "unknown operation"},
        {"item #99", "no item \"#99\""},
        {"item #01", "no item"},
        {"drag bin #42", "no item \"#42\""},
        {"wait -5", "out of range"},
        {"key hyperspace", "unknown key"},
        {"release left 1 1", "not down"},
        {"hide-resource NoSuchPicture", "no picture named"},
        {"snapshot /nonexistent-directory/x.png", "cannot write"},
        {"pixel bin 5000 5000", "not on the visible bench"},
        {"resize -1 100", "out of range"},
        {"start", "already started"},
        {"click #1", "#1 does not show at its centre: #2 lies over it"},
        {"state now", "expected: state"},
    };
    std::string script = "# bad lines, one by one\n\nstart\ncall CMSugarClick\ncall CMSugarClick\n";
    // The comment and the blank line count as lines too, so five lines come before the first bad
    // one. Change this number together with the start of the script.
    const int first = 6;
    for (const auto& b : bad) script += std::string(b.line) + "\n";
    script += "state\n";
    const LabsimRun run = RunLabsim(script);
    EXPECT_EQ(run.ExitCode, 1);
    const auto errors = run.With("error");
    ASSERT_EQ(errors.size(), std::size(bad)) << run.Out;
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        EXPECT_EQ(Num(errors[i]["line"]), first + static_cast<int>(i)) << bad[i].line;
        EXPECT_NE(Str(errors[i]["error"]).find(bad[i].error), std::string::npos)
            << bad[i].line << " gave: " << Str(errors[i]["error"]);
    }
    // The closing state line still answers, and "state now" printed no state besides its error.
    EXPECT_EQ(run.With("state").size(), 1u);
}

// Names must not depend on addresses: an item table keyed by pointer could otherwise hand a new
// box the name of a dead one.
TEST(LabsimScenarioTest, NamesOfThrownAwayItemsAreNeverReused)
{
    // Each box is thrown away before the next is made, so the allocator may
    // well put the next one at the same address.
    std::string script;
    for (int i = 1; i <= 5; ++i) script += "call CMSugarClick\ndrag #" + std::to_string(i) + " bin\n";
    script += "state\nitem #5\n";
    const LabsimRun run = RunLabsim(script);
    const auto created = run.With("created");
    ASSERT_EQ(created.size(), 5u) << run.Out;
    for (std::size_t i = 0; i < created.size(); ++i) EXPECT_EQ(Str(created[i]["created"]), "#" + std::to_string(i + 1));
    EXPECT_EQ(Ids(LastState(run)), std::vector<std::string>{"bin"});
    // Only the final "item #5" fails. The five drags each found their box, so every name was valid
    // while its box lived.
    EXPECT_EQ(run.With("error").size(), 1u) << run.Out;
}

// The cleaning destroys the bottle while the mouse still drags it. The moves, the release and the
// key that follow must not reach the destroyed item.
TEST(LabsimScenarioTest, CleaningInTheMiddleOfADragIsHarmless)
{
    const LabsimRun run = RunLabsim(
        "call CMWaterClick\n"
        "press right 40 70\n"
        "move 60 90\n"
        "move 200 200\n"
        "call CleanSBClick\n"
        "move 300 250\n"
        "release right 300 250\n"
        "key escape\n"
        "call CMChalcClick\n"
        "state\n");
    EXPECT_EQ(run.Signal, 0);
    // Releasing a button that is not down is an error, so a clean exit also shows that the right
    // button still counted as pressed after the cleaning.
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    EXPECT_EQ(Ids(LastState(run)), (std::vector<std::string>{"bin", "#2"}));
}

// Checks two ways of reading the bench against each other: the pixel command and the snapshot
// file. Nothing changes the bench between the snapshot and the pixel lines, so they must agree.
TEST(LabsimScenarioTest, TheSnapshotIsTheComposedBench)
{
    const std::string path = TempPath("bench.png");
    const LabsimRun run = RunLabsim(
        "call CMCuSO4Click\n"
        "leftmove #1 30 20\n"
        "snapshot " + path + "\n"
        "pixel #1 0 0\n"
        "pixel #1 38 40\n"
        "pixel bin 50 60\n"
        "pixel bin -300 -200\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    std::string why;
    const auto image = ReadStoredPng(ReadFile(path), &why);
    std::remove(path.c_str());
    ASSERT_TRUE(image.has_value()) << why;
    EXPECT_EQ(image->Width, 499);
    EXPECT_EQ(image->Height, 348);
    const auto pixels = run.With("pixel");
    ASSERT_EQ(pixels.size(), 4u) << run.Out;
    // The same four points in bench coordinates. pixel counts from the item's top left corner: the
    // box is at 1 + 30 = 31 and 1 + 20 = 21, the bin at 399, 228. The last point lies outside the
    // bin, at 399 - 300 = 99 and 228 - 200 = 28, and is still valid because it is on the bench.
    const struct {
        int x, y;
    } at[] = {{31, 21}, {31 + 38, 21 + 40}, {399 + 50, 228 + 60}, {99, 28}};
    for (std::size_t i = 0; i < std::size(at); ++i) {
        char expected[16];
        // Rows are stored one after another, 499 pixels each, so the point 31, 21 is at 21 * 499 +
        // 31 = 10510.
        std::snprintf(expected, sizeof expected, "0x%06X", image->Pixels[static_cast<std::size_t>(at[i].y * 499 + at[i].x)]);
        EXPECT_EQ(Str(pixels[i]["pixel"]), expected) << at[i].x << ", " << at[i].y;
    }
    // The box's drawing is not all white.
    bool drawn = false;
    // The comparison above would also pass if both ways gave a blank bench, so at least one pixel
    // in the box's 77 by 58 area must differ from white.
    for (int y = 21; y < 21 + 58; ++y)
        for (int x = 31; x < 31 + 77; ++x) drawn = drawn || image->Pixels[static_cast<std::size_t>(y * 499 + x)] != 0xFFFFFF;
    EXPECT_TRUE(drawn);
}

TEST(LabsimScenarioTest, StandardInputWorksLikeAFile)
{
    const LabsimRun run = RunLabsim("call CMIodineClick\nitem bin\n", ScriptFrom::StandardInput);
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    EXPECT_EQ(run.With("created").size(), 1u);
    EXPECT_EQ(run.With("item").size(), 1u);
}

// Errors found before any script line is read still come out as ordinary error lines, so a caller
// has one format to parse.
TEST(LabsimScenarioTest, AMissingScriptIsAnError)
{
    const LabsimRun missing = RunLabsimArgs("/nonexistent-directory/script.lab");
    EXPECT_EQ(missing.ExitCode, 1);
    ASSERT_EQ(missing.Lines.size(), 1u) << missing.Out;
    EXPECT_EQ(Num(missing.Lines[0]["line"]), 0);

    const LabsimRun extra = RunLabsimArgs("a b");
    EXPECT_EQ(extra.ExitCode, 1);
    EXPECT_EQ(extra.With("error").size(), 1u);
}
