// Bench files through the real labsim program: a bench saved at any moment
// and opened again goes on exactly as if the pupil had never left, and a
// file that is not a good bench file leaves the bench as it was.
#include "InProcess.h"
#include "Labsim.h"
#include "RandomScript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

struct CutResult {
    bool Compared = false; // false when the cut fell where a file cannot be saved (a button held)
    std::string SavedFile; // the bench file's text
};

// Plays the script whole, and again saved and loaded before line `cut`
// (0-based); everything printed and pictured after the cut must be the same.
// Snapshots go to files of their own per run, named by their line. Both runs
// start with a state line: labsim makes the laboratory at the first line
// that needs it, and a save would otherwise make it earlier than the
// comments in the whole run (before a picture hidden at the start, say).
CutResult CheckCut(const std::vector<std::string>& script, std::size_t cut, const std::string& snapshotMark,
                   const std::string& where)
{
    const std::string dir = TempPath("cut");
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/bench.orventila";
    const auto build = [&](const std::string& run, const std::string& first, const std::string& second) {
        std::vector<std::string> lines{"state"};
        lines.insert(lines.end(), script.begin(), script.begin() + static_cast<long>(cut));
        lines.push_back(first);
        lines.push_back(second);
        lines.insert(lines.end(), script.begin() + static_cast<long>(cut), script.end());
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (!snapshotMark.empty() && lines[i] == "snapshot " + snapshotMark)
                lines[i] = "snapshot " + dir + "/" + run + "-" + std::to_string(i) + ".png";
        return Join(lines);
    };
    // The whole run has two comment lines where the other saves and loads,
    // so that both count their lines alike.
    const LabsimRun whole = RunLabsim(build("whole", "# here", "# and here"));
    const LabsimRun cutRun = RunLabsim(build("cut", "save " + file, "load " + file));
    const std::vector<std::string> a = SplitLines(whole.Out);
    const std::vector<std::string> b = SplitLines(cutRun.Out);
    const std::string loadLine = "\"line\":" + std::to_string(cut + 3) + "}";
    for (const std::string& line : b)
        if (line.find(loadLine) != std::string::npos && line.find("mouse button is held") != std::string::npos) return {};
    std::size_t loadedAt = b.size();
    for (std::size_t i = 0; i < b.size(); ++i)
        if (b[i].starts_with("{\"loaded\":")) loadedAt = i;
    EXPECT_LT(loadedAt, b.size()) << where << ": the bench was not loaded\n" << cutRun.Out;
    if (loadedAt == b.size()) return {};
    const std::size_t after = b.size() - loadedAt - 1;
    EXPECT_GE(a.size(), after) << where;
    if (a.size() < after) return {};
    const std::size_t before = a.size() - after;
    for (std::size_t i = 0; i < before && i < loadedAt; ++i) EXPECT_EQ(a[i], b[i]) << where << ", line " << i;
    for (std::size_t i = 0; i < after; ++i)
        EXPECT_EQ(a[before + i], b[loadedAt + 1 + i]) << where << ", output line " << before + i << " after the cut";
    EXPECT_EQ(whole.ExitCode, cutRun.ExitCode) << where;
    for (std::size_t i = cut + 3; i < script.size() + 3; ++i) {
        const std::string shotA = dir + "/whole-" + std::to_string(i) + ".png";
        const std::string shotB = dir + "/cut-" + std::to_string(i) + ".png";
        if (!std::filesystem::exists(shotA)) continue;
        EXPECT_TRUE(ReadFile(shotA) == ReadFile(shotB)) << where << ": the snapshot of script line " << i - 2 << " differs";
    }
    CutResult result{true, ReadFile(file)};
    std::filesystem::remove_all(dir);
    return result;
}

// Every kind of link and every class, with a cut before each line.
TEST(BenchFileTest, EveryLinkSavedAtEveryLineGoesOnExactly)
{
    const std::vector<std::vector<std::string>> scenarios{
        // A box pouring salt into water, dissolving after it went home.
        {"call CMTubeClick", "leftmove #1 200 150", "call CMWaterClick", "drag #2 #1", "wait 700", "click #1",
         "call CMNaClClick", "leftmove #3 300 200", "drag #3 #1", "wait 1250", "snapshot SHOT", "click #1", "wait 800",
         "snapshot SHOT", "wait 3000", "state"},
        // A cylinder filled from a bottle, then poured into a tube.
        {"call CMCylinder10mlClick", "leftmove #1 150 150", "call CMEthanolClick", "drag #2 #1", "wait 650",
         "snapshot SHOT", "click #1", "call CMTubeClick", "leftmove #3 350 120", "drag #1 #3", "wait 430",
         "snapshot SHOT", "wait 2000", "state"},
        // One cylinder filling another, while a rod stirs sugar in water.
        {"call CMCylinder10mlClick", "leftmove #1 100 150", "call CMCylinder10mlClick", "leftmove #2 250 150",
         "call CMWaterClick", "drag #3 #1", "wait 1000", "click #1", "drag #1 #2", "call CMTubeClick",
         "leftmove #4 400 100", "call CMSugarClick", "drag #5 #4", "wait 500", "click #4", "drag #3 #4", "wait 500",
         "click #4", "call CMRodClick", "leftmove #6 50 200", "drag #6 #4", "wait 275", "snapshot SHOT", "click #4",
         "wait 120", "state"},
        // The ink test: a pen and a marker on strips, a strip in a tube of water.
        {"call CMPaperClick", "leftmove #1 100 100", "call CMPenClick", "drag #2 #1", "wait 330", "snapshot SHOT",
         "click #2", "call CMPaperClick", "leftmove #3 200 100", "call CMMarkerClick", "drag #4 #3", "wait 170",
         "call CMTubeClick", "leftmove #5 300 120", "call CMWaterClick", "drag #6 #5", "wait 1500", "click #5",
         "drag #1 #5", "wait 260", "snapshot SHOT", "click #5", "wait 100", "state"},
        // A scrolled bench with a tube thrown away and every box out.
        {"call CMIodineClick", "call CMCuSO4Click", "call CMChalcClick", "call CMSugarClick", "leftmove #1 600 400",
         "call CMTubeClick", "drag #5 bin", "scroll 120 80", "snapshot SHOT", "call CMTubeClick", "leftmove #6 40 40",
         "drag #2 #6", "wait 420", "state"},
    };
    std::set<std::string> classes;
    for (std::size_t s = 0; s < scenarios.size(); ++s) {
        for (std::size_t cut = 0; cut <= scenarios[s].size(); ++cut) {
            const CutResult result =
                CheckCut(scenarios[s], cut, "SHOT", "scenario " + std::to_string(s) + " cut before line " + std::to_string(cut + 1));
            ASSERT_TRUE(result.Compared) << "scenario " << s << " cut " << cut;
            for (const char* name : {"TTube", "TCylinder10ml", "TRod", "TWaterBottle", "TEthanolBottle", "TNaClBox",
                                     "TSugarBox", "TIodineBox", "TCuSO4Box", "TChalcBox", "TPaper", "TPen", "TMarker",
                                     "TWastesBox"})
                if (result.SavedFile.find(std::string("\"class\":\"") + name + "\"") != std::string::npos)
                    classes.insert(name);
        }
    }
    EXPECT_EQ(classes.size(), 14u);
}

// Random scripts, each cut at a random line, with a seed that is printed.
TEST(BenchFileTest, RandomScriptsSavedAtARandomLineGoOnExactly)
{
    const char* fixed = std::getenv("ORVENTILA_BENCHFILE_SEED");
    const unsigned seed = fixed != nullptr ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
    std::printf("bench files: seed %u (ORVENTILA_BENCHFILE_SEED=%u repeats it)\n", seed, seed);
    std::mt19937 random(seed);
    int compared = 0;
    constexpr int Scripts = 40;
    for (int n = 0; n < Scripts; ++n) {
        const unsigned scriptSeed = random();
        std::vector<std::string> script = SplitLines(RandomScript(scriptSeed, 300, "SHOT"));
        // Pictures hidden before the cut would make the loaded items say so
        // once more, and a limit on timers would meet the loaded bench's
        // timers beside the old bench's; the cut comes before the first.
        std::size_t last = script.size();
        for (std::size_t i = 0; i < script.size(); ++i)
            if (script[i].starts_with("hide-resource") || script[i].starts_with("timer-limit")) {
                last = i;
                break;
            }
        const std::size_t cut = std::uniform_int_distribution<std::size_t>(0, last)(random);
        if (CheckCut(script, cut, "SHOT", "script seed " + std::to_string(scriptSeed) + " cut before line " + std::to_string(cut + 1))
                .Compared)
            ++compared;
    }
    // A cut with a button held cannot save; most cuts must have been tried.
    EXPECT_GE(compared, Scripts / 2);
}

// Files that are not good bench files: each gives its error line and leaves
// the bench exactly as it was.
TEST(BenchFileTest, ABadFileLeavesTheBenchAsItWas)
{
    const std::string good = R"({"format":"orventila-bench","version":1,"items":[{"id":1,"class":"TTube","Left":10,"Top":10}]})";
    struct Case {
        const char* Name;
        std::string Text;
        const char* Says;
    };
    const Case cases[] = {
        {"empty", "", "the text ends"},
        {"not JSON", "hello", "not a value"},
        {"truncated", good.substr(0, good.size() / 2), "line 1"},
        {"another format", R"({"format":"something","version":1,"items":[]})", "format"},
        {"a newer version", R"({"format":"orventila-bench","version":3,"items":[]})", "version 3"},
        {"no items", R"({"format":"orventila-bench","version":1})", "items"},
        {"an unknown class", R"({"format":"orventila-bench","version":1,"items":[{"id":1,"class":"TBurner"}]})", "TBurner"},
        {"a link to nothing",
         R"({"format":"orventila-bench","version":1,"items":[{"id":1,"class":"TTube","fields":{"Partner":7}}]})",
         "not there"},
        {"a link of the wrong kind",
         R"({"format":"orventila-bench","version":1,"items":[{"id":1,"class":"TTube","fields":{"Paper":2}},{"id":2,"class":"TRod"}]})",
         "wrong kind"},
        {"too much in a tube",
         R"({"format":"orventila-bench","version":1,"items":[{"id":1,"class":"TTube","fields":{"Liquid":31}}]})",
         "more than the tube holds"},
        {"a negative amount",
         R"({"format":"orventila-bench","version":1,"items":[{"id":1,"class":"TNaClBox","fields":{"Amount":-1}}]})",
         "out of range"},
        {"an unknown field",
         R"({"format":"orventila-bench","version":1,"items":[{"id":1,"class":"TTube","fields":{"Volume":1}}]})",
         "unknown field"},
        {"a position far away", R"({"format":"orventila-bench","version":1,"items":[{"id":1,"class":"TRod","Left":1e9}]})",
         "Left"},
        {"a link one way only",
         R"({"format":"orventila-bench","version":1,"items":[{"id":1,"class":"TTube","fields":{"Partner":2}},{"id":2,"class":"TRod"}]})",
         "does not name it back"},
        {"two items with one id",
         R"({"format":"orventila-bench","version":1,"items":[{"id":1,"class":"TRod"},{"id":1,"class":"TPen"}]})", "twice"},
        {"two bins",
         R"({"format":"orventila-bench","version":1,"items":[{"id":1,"class":"TWastesBox"},{"id":2,"class":"TWastesBox"}]})",
         "two waste bins"},
        {"a picture of the wrong size",
         R"({"format":"orventila-bench","version":1,"items":[{"id":1,"class":"TRod","surface":"2x2:FFFFFF*4"}]})",
         "surface"},
        {"not UTF-8", "{\"format\":\"orventila-bench\",\"version\":1,\"card\":{\"title\":\"\xFF\"},\"items\":[]}", "UTF-8"},
        {"nested too deeply", std::string(100, '[') + std::string(100, ']'), "deeply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = TempPath("bad.orventila");
        std::ofstream(file, std::ios::binary) << c.Text;
        const LabsimRun run = RunLabsim("call CMTubeClick\nleftmove #1 200 150\ncall CMWaterClick\ndrag #2 #1\nwait 300\nstate\nload " + file +
                                        "\nstate\nwait 200\nitem #1\n");
        EXPECT_EQ(run.ExitCode, 1);
        const auto errors = run.With("error");
        ASSERT_EQ(errors.size(), 1u) << run.Out;
        EXPECT_NE(errors[0]["error"].text.find(c.Says), std::string::npos) << errors[0]["error"].text;
        std::vector<std::string> states;
        for (const std::string& line : SplitLines(run.Out))
            if (line.starts_with("{\"state\"")) states.push_back(line);
        ASSERT_EQ(states.size(), 2u);
        EXPECT_EQ(states[0], states[1]);
        // The pour goes on.
        EXPECT_EQ(run.With("item")[0]["item"]["Amount"].Num(), 2.5);
    }
}

// Saved benches with random bytes changed, cut short or doubled: a file the
// laboratory refuses leaves the bench exactly as it was, and one it takes
// is a bench that works on (the sanitizers watch the rest).
TEST(BenchFileTest, MutatedFilesAreRefusedCleanlyOrWorkOn)
{
    const char* fixed = std::getenv("ORVENTILA_BENCHFILE_SEED");
    const unsigned seed = fixed != nullptr ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
    std::printf("mutated bench files: seed %u (ORVENTILA_BENCHFILE_SEED=%u repeats it)\n", seed, seed);
    std::mt19937 random(seed);
    const std::string saved = TempPath("saved.orventila");
    const std::string mutated = TempPath("mutated.orventila");
    const std::string again = TempPath("again.orventila");
    int refused = 0;
    int taken = 0;
    for (int n = 0; n < 12; ++n) {
        InProcessLab lab;
        const unsigned scriptSeed = random();
        SCOPED_TRACE("script seed " + std::to_string(scriptSeed));
        for (const std::string& line : SplitLines(RandomScript(scriptSeed, 150, "")))
            if (!line.starts_with("resize") && !line.starts_with("hide-resource") && !line.starts_with("timer-limit"))
                lab.Run(line);
        for (const char* button : {"left", "right", "middle"}) lab.Run(std::string("release ") + button + " 0 0");
        lab.Run("save " + saved);
        const std::string original = ReadFile(saved);
        ASSERT_FALSE(original.empty());
        for (int m = 0; m < 25; ++m) {
            std::string text = original;
            const auto at = [&] { return std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(random); };
            switch (std::uniform_int_distribution<int>(0, 3)(random)) {
            case 0: // bytes changed
                for (int k = std::uniform_int_distribution<int>(1, 4)(random); k > 0; --k)
                    text[at()] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
                break;
            case 1: text.resize(at()); break;
            case 2: { // a digit changed: still JSON, other numbers
                const std::size_t i = text.find_first_of("0123456789", at());
                if (i != std::string::npos) text[i] = static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(random));
                break;
            }
            default: { // a piece doubled
                const std::size_t from = at();
                text.insert(at(), text.substr(from, std::uniform_int_distribution<std::size_t>(1, 40)(random)));
            }
            }
            std::ofstream(mutated, std::ios::binary | std::ios::trunc) << text;
            const TScrollBox* before = lab.Player().CurrentBench();
            lab.Run("load " + mutated);
            if (lab.Player().CurrentBench() == before) {
                ++refused;
                lab.Run("save " + again);
                ASSERT_TRUE(ReadFile(again) == ReadFile(saved)) << "a refused file changed the bench";
                continue;
            }
            ++taken;
            // Whatever it says, the bench works on (in a window of the same
            // size, which a file does not hold).
            for (const std::string& line : SplitLines(RandomScript(random(), 40, "")))
                if (!line.starts_with("resize") && !line.starts_with("hide-resource") && !line.starts_with("timer-limit"))
                    lab.Run(line);
            for (const char* button : {"left", "right", "middle"}) lab.Run(std::string("release ") + button + " 0 0");
            lab.Run("load " + saved);
        }
    }
    std::printf("mutated bench files: %d refused, %d taken\n", refused, taken);
    EXPECT_GT(refused, 0);
}

// A teacher's card: a title, an instruction and items placed by hand, the
// strip and pen included, with only the fields that matter written.
TEST(BenchFileTest, ATeachersCardOpensWithItsTitleAndItems)
{
    const std::string file = TempPath("card.orventila");
    std::ofstream(file, std::ios::binary) << R"({
  "format": "orventila-bench", "version": 1,
  "card": {"title": "Το μελάνι", "instruction": "Βάλε τη λωρίδα στο νερό."},
  "items": [
    {"id": 1, "class": "TTube", "Left": 100, "Top": 100, "Hint": "Νερό", "ShowHint": true,
     "fields": {"Material": {"Code": 1, "Phase": 0, "Color": "0xFFFFFF", "Name": ""}, "Liquid": 10, "PourMode": 2}},
    {"id": 2, "class": "TPaper", "Left": 200, "Top": 40, "fields": {"HasPenInk": true}},
    {"id": 3, "class": "TPen", "Left": 300, "Top": 40}
  ]
})";
    const LabsimRun run = RunLabsim("load " + file + "\nitem #1\ndrag #2 #1\nwait 100\nitem #1\ncall CMTubeClick\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    EXPECT_EQ(run.With("loaded")[0]["title"].text, "Το μελάνι");
    EXPECT_EQ(run.With("loaded")[0]["instruction"].text, "Βάλε τη λωρίδα στο νερό.");
    const JsonValue tube = run.With("item")[0]["item"];
    EXPECT_EQ(tube["Amount"].Num(), 10);
    EXPECT_TRUE(tube["Settled"].boolean);
    // The pen's ink meets the water: code 20.
    EXPECT_EQ(run.With("item")[1]["item"]["Material"]["Code"].Num(), 20);
    // A bin was put where it belongs, and new items are named after the file's.
    EXPECT_EQ(run.With("created").back()["created"].text, "#4");
}

TEST(BenchFileTest, TheExampleCardOpens)
{
    const LabsimRun run = RunLabsim(std::string("load ") + ORVENTILA_SOURCE_DIR + "/examples/solids-in-water.orventila\nstate\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    EXPECT_EQ(run.With("loaded")[0]["title"].text, "Ποιο στερεό διαλύεται στο νερό;");
    EXPECT_EQ(run.Only("state")["items"].items.size(), 11u);
}

} // namespace
