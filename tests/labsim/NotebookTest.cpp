// The lab notebook: its words for each kind of event, one start and one end
// per pour, exports, the file format's new version, and replays that end
// in the very bench that was recorded.
#include "InProcess.h"
#include "Labsim.h"
#include "RandomScript.h"

#include "app/InputWords.h"
#include "app/NotebookGraph.h"
#include "app/SolubilityForm.h"
#include "document/BenchFile.h"
#include "document/NotebookExport.h"
#include "document/Replay.h"
#include "items/ItemChanges.h"
#include "platform/ComponentWatch.h"
#include "tools/Cylinder.h"
#include "tools/Paper.h"
#include "tools/Rod.h"
#include "tube/Tube.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

TSolubilityForm& FormOf(const InProcessLab& lab)
{
    TSolubilityForm* form = lab.Player().CurrentForm();
    if (form == nullptr) throw std::runtime_error("the laboratory has not started");
    return *form;
}

std::vector<std::string> Texts(const InProcessLab& lab)
{
    std::vector<std::string> texts;
    for (const TNoteLine& line : FormOf(lab).Notebook.Lines()) texts.push_back(line.Text);
    return texts;
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A random session of the pupil's: the generator's lines without those that
// change the world around the laboratory (hidden pictures, a timer limit)
// or write files.
std::string PupilScript(unsigned seed, int lines)
{
    std::istringstream all(RandomScript(seed, lines, ""));
    std::string script;
    for (std::string line; std::getline(all, line);) {
        if (line.starts_with("hide-resource") || line.starts_with("timer-limit") || line.starts_with("snapshot")) continue;
        script += line + "\n";
    }
    return script;
}

// ---- Words ----

struct WordingCase {
    const char* Name;
    const char* Script;
    std::vector<std::string> Lines; // the notebook's lines with their times, in order
};

class NotebookWording : public ::testing::TestWithParam<WordingCase> {};

TEST_P(NotebookWording, EachKindOfEventIsOneLineInGreek)
{
    const WordingCase& c = GetParam();
    InProcessLab lab;
    lab.RunScript(c.Script);
    std::vector<std::string> lines;
    for (const TNoteLine& line : FormOf(lab).Notebook.Lines()) lines.push_back(LineText(line));
    EXPECT_EQ(lines, c.Lines);
}

const char* const WaterThenSalt = R"(call CMTubeClick
leftmove #1 200 100
call CMWaterClick
leftmove #2 50 150
drag #2 #1
wait 1000
click #1
call CMNaClClick
leftmove #3 300 150
)";

INSTANTIATE_TEST_SUITE_P(
    Kinds, NotebookWording,
    ::testing::Values(
        WordingCase{"PourAndDissolveAll",
                    "call CMTubeClick\nleftmove #1 200 100\ncall CMWaterClick\nleftmove #2 50 150\ndrag #2 #1\n"
                    "wait 1000\nclick #1\ncall CMNaClClick\nleftmove #3 300 150\ndrag #3 #1\nwait 300\nclick #1\n"
                    "wait 5000\n",
                    {"00:00 Σωλήνας 1: ήρθε στον πάγκο", "00:00 Μπουκάλι νερού 1: ήρθε στον πάγκο",
                     "00:00 Σωλήνας 1: αρχίζει να πέφτει νερό από «Μπουκάλι νερού 1»",
                     "00:01 Σωλήνας 1: προστέθηκε νερό, 5,0 ml", "00:01 Κουτί αλατιού 1: ήρθε στον πάγκο",
                     "00:01 Σωλήνας 1: αρχίζει να πέφτει αλάτι από «Κουτί αλατιού 1»",
                     "00:01 Σωλήνας 1: προστέθηκε αλάτι, 0,3 ml", "00:01 Σωλήνας 1: διαλύθηκε όλο το αλάτι"}},
        // 1 ml of water holds 0.36 g of salt, 0.17 ml; 0.83 ml stays.
        WordingCase{"Saturation",
                    "call CMTubeClick\nleftmove #1 200 100\ncall CMWaterClick\nleftmove #2 50 150\ndrag #2 #1\n"
                    "wait 200\nclick #1\ncall CMNaClClick\nleftmove #3 300 150\ndrag #3 #1\nwait 1000\nclick #1\n"
                    "wait 65000\n",
                    {"00:00 Σωλήνας 1: ήρθε στον πάγκο", "00:00 Μπουκάλι νερού 1: ήρθε στον πάγκο",
                     "00:00 Σωλήνας 1: αρχίζει να πέφτει νερό από «Μπουκάλι νερού 1»",
                     "00:00 Σωλήνας 1: προστέθηκε νερό, 1,0 ml", "00:00 Κουτί αλατιού 1: ήρθε στον πάγκο",
                     "00:00 Σωλήνας 1: αρχίζει να πέφτει αλάτι από «Κουτί αλατιού 1»",
                     "00:01 Σωλήνας 1: προστέθηκε αλάτι, 1,0 ml",
                     "00:01 Σωλήνας 1: το διάλυμα κορέστηκε· 0,8 ml αλατιού έμειναν αδιάλυτα"}},
        WordingCase{"FillAndStir",
                    "call CMCylinder10mlClick\nleftmove #1 350 20\ncall CMEthanolClick\nleftmove #2 50 150\n"
                    "drag #2 #1\nwait 600\nclick #1\ncall CMTubeClick\nleftmove #3 200 100\ndrag #2 #3\nwait 100\n"
                    "click #3\ncall CMRodClick\nleftmove #4 420 150\ndrag #4 #3\nwait 2500\nclick #3\n",
                    {"00:00 Κύλινδρος 1: ήρθε στον πάγκο", "00:00 Μπουκάλι αιθανόλης 1: ήρθε στον πάγκο",
                     "00:00 Κύλινδρος 1: αρχίζει να γεμίζει με αιθανόλη από «Μπουκάλι αιθανόλης 1»",
                     "00:00 Κύλινδρος 1: μπήκε αιθανόλη, 3,0 ml", "00:00 Σωλήνας 1: ήρθε στον πάγκο",
                     "00:00 Σωλήνας 1: αρχίζει να πέφτει αιθανόλη από «Μπουκάλι αιθανόλης 1»",
                     "00:00 Σωλήνας 1: προστέθηκε αιθανόλη, 0,5 ml", "00:00 Ράβδος 1: ήρθε στον πάγκο",
                     "00:00 Σωλήνας 1: ανακατεύεται με «Ράβδος 1»", "00:03 Σωλήνας 1: σταμάτησε το ανακάτεμα"}},
        WordingCase{"MarkAndInkTest",
                    "call CMPaperClick\nleftmove #1 100 150\ncall CMPenClick\nleftmove #2 300 200\ndrag #2 #1\n"
                    "wait 3000\ncall CMTubeClick\nleftmove #3 200 60\ncall CMWaterClick\nleftmove #4 400 150\n"
                    "drag #4 #3\nwait 500\nclick #3\nleftmove #2 100 0\ndrag #1 #3\n",
                    {"00:00 Χαρτί 1: ήρθε στον πάγκο", "00:00 Στυλό 1: ήρθε στον πάγκο",
                     "00:00 Χαρτί 1: σημάδι με μελάνι από «Στυλό 1»", "00:03 Σωλήνας 1: ήρθε στον πάγκο",
                     "00:03 Μπουκάλι νερού 1: ήρθε στον πάγκο",
                     "00:03 Σωλήνας 1: αρχίζει να πέφτει νερό από «Μπουκάλι νερού 1»",
                     "00:03 Σωλήνας 1: προστέθηκε νερό, 2,5 ml",
                     "00:03 Σωλήνας 1: μπήκε το «Χαρτί 1»· το μελάνι του στυλό απλώθηκε στο νερό"}},
        WordingCase{"ThrownAwayAndCleaned",
                    "call CMTubeClick\nleftmove #1 200 100\nwait 62000\ndrag #1 bin\ncall CMRodClick\n"
                    "call CleanSBClick\ncall CMTubeClick\n",
                    {"00:00 Σωλήνας 1: ήρθε στον πάγκο", "01:02 Σωλήνας 1: πετάχτηκε στον κάδο",
                     "01:02 Ράβδος 1: ήρθε στον πάγκο", "01:02 Ο πάγκος καθαρίστηκε",
                     "01:02 Σωλήνας 1: ήρθε στον πάγκο"}}),
    [](const ::testing::TestParamInfo<WordingCase>& param) { return param.param.Name; });

TEST(NotebookTest, AnOldFileOpensWithAFreshNotebookThatSaysSo)
{
    const std::string path = TempPath("v1.orventila");
    WriteText(path, R"({"format":"orventila-bench","version":1,"items":[{"id":1,"class":"TTube","Left":10,"Top":10},)"
                    R"({"id":2,"class":"TTube","Left":90,"Top":10}]})");
    InProcessLab lab;
    lab.Run("call CMRodClick");
    lab.Run("wait 5000");
    lab.Run("load " + path);
    std::vector<std::string> lines;
    for (const TNoteLine& line : FormOf(lab).Notebook.Lines()) lines.push_back(LineText(line));
    EXPECT_EQ(lines, std::vector<std::string>{"00:00 Άνοιξε αρχείο πειράματος"});
    // Named as they come in the file; the next tube after them.
    lab.Run("call CMTubeClick");
    EXPECT_EQ(Texts(lab).back(), "Σωλήνας 3: ήρθε στον πάγκο");
}

// ---- One start and one end per pour ----

TEST(NotebookTest, EveryPourHasOneStartAndOneEndAndTheAmountsAddUp)
{
    int pours = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        InProcessLab lab;
        lab.RunScript(PupilScript(seed, 400));
        // Let go of everything; every pour then ends by itself.
        lab.RunScript("key escape\nrelease left 0 0\nrelease right 0 0\nrelease middle 0 0\nwait 90000\n");
        const TSolubilityForm& form = FormOf(lab);
        const std::vector<TNoteLine>& lines = form.Notebook.Lines();

        // What each tube on the bench took in, by the notebook, since the last cleaning.
        std::map<std::string, double> poured;
        for (const TNoteLine& line : lines) {
            if (line.Kind == TNoteKind::Cleaned) poured.clear();
            if (line.Kind == TNoteKind::PourEnded) poured[line.Item] += line.Amount.value_or(-1000);
        }
        for (const TControl* c : form.ScrollBox->ControlList()) {
            const auto* tube = dynamic_cast<const TTube*>(c);
            if (tube == nullptr) continue;
            const std::string name = form.ShortNames.NameOf(*tube);
            EXPECT_EQ(dynamic_cast<const TLabVessel*>(tube->Partner.get()), nullptr) << name << " still pours";
            EXPECT_NEAR(poured[name], static_cast<double>(tube->Liquid + tube->SolidTotal), 1e-6) << name;
        }

        lab.Run("call CleanSBClick");
        std::map<std::string, int> open; // receiver -> running pours or fills
        int starts = 0;
        for (const TNoteLine& line : FormOf(lab).Notebook.Lines()) {
            const bool start = line.Kind == TNoteKind::PourStarted || line.Kind == TNoteKind::FillStarted;
            const bool end = line.Kind == TNoteKind::PourEnded || line.Kind == TNoteKind::FillEnded;
            if (start) {
                ++starts;
                EXPECT_EQ(open[line.Item]++, 0) << LineText(line) << ": a second start";
            }
            if (end) {
                EXPECT_EQ(open[line.Item]--, 1) << LineText(line) << ": an end without a start";
                EXPECT_GE(line.Amount.value_or(-1), 0) << LineText(line);
            }
        }
        for (const auto& [item, count] : open) EXPECT_EQ(count, 0) << item;
        pours += starts;
    }
}

// A cleaning ends the running pours and fills in the order their
// receivers came to the bench, wherever the allocator put them. Blocks of a
// receiver's size, freed in a shuffled order just before the receivers are
// made, give the later ones lower addresses in some set-ups.
struct CutOffCase {
    const char* Name;
    std::vector<const char*> Receivers; // the operations that make them, in order
    unsigned Seed;                      // how the freed blocks are shuffled
};

class NotebookCutOff : public ::testing::TestWithParam<CutOffCase> {};

std::size_t SizeOfItemMadeBy(const std::string& operation)
{
    return operation == "CMCylinder10mlClick" ? sizeof(TCylinder10ml) : sizeof(TTube);
}

TEST_P(NotebookCutOff, EndsInTheOrderTheReceiversCame)
{
    const CutOffCase& c = GetParam();
    const std::size_t n = c.Receivers.size();
    InProcessLab lab;
    lab.Run("start");
    // Freed blocks stay apart: each is followed by one that is kept.
    std::vector<void*> blocks;
    std::vector<std::unique_ptr<char[]>> kept;
    for (std::size_t i = 0; i < 2 * n; ++i) {
        blocks.push_back(::operator new(SizeOfItemMadeBy(c.Receivers[i % n])));
        kept.push_back(std::make_unique<char[]>(24));
    }
    std::shuffle(blocks.begin(), blocks.end(), std::mt19937(c.Seed));
    for (void* b : blocks) ::operator delete(b);
    // Made side by side; then a bottle on each, the last first.
    for (std::size_t i = 0; i < n; ++i) {
        lab.Run(std::string("call ") + c.Receivers[i]);
        lab.Run("leftmove #" + std::to_string(i + 1) + " " + std::to_string(20 + 110 * static_cast<int>(i)) + " 150");
    }
    for (std::size_t i = n, bottle = n + 1; i-- > 0; ++bottle) {
        lab.Run("call CMWaterClick");
        lab.Run("leftmove #" + std::to_string(bottle) + " 40 20");
        lab.Run("drag #" + std::to_string(bottle) + " #" + std::to_string(i + 1));
        lab.Run("wait 100");
    }
    lab.Run("call CleanSBClick");

    std::vector<std::string> started, ended;
    for (const TNoteLine& line : FormOf(lab).Notebook.Lines()) {
        if (line.Kind == TNoteKind::PourStarted || line.Kind == TNoteKind::FillStarted) started.push_back(line.Item);
        if (line.Kind == TNoteKind::PourEnded || line.Kind == TNoteKind::FillEnded) ended.push_back(line.Item);
    }
    ASSERT_EQ(started.size(), n) << "every receiver has its link before the cleaning";
    std::vector<std::string> arrival(started.rbegin(), started.rend());
    EXPECT_EQ(ended, arrival);
    EXPECT_EQ(FormOf(lab).Notebook.Lines().back().Kind, TNoteKind::Cleaned);
}

INSTANTIATE_TEST_SUITE_P(
    SetUps, NotebookCutOff,
    ::testing::Values(CutOffCase{"TwoTubes", {"CMTubeClick", "CMTubeClick"}, 1},
                      CutOffCase{"ThreeTubes", {"CMTubeClick", "CMTubeClick", "CMTubeClick"}, 2},
                      CutOffCase{"FourTubes", {"CMTubeClick", "CMTubeClick", "CMTubeClick", "CMTubeClick"}, 3},
                      CutOffCase{"TubesAndACylinder", {"CMTubeClick", "CMCylinder10mlClick", "CMTubeClick"}, 4},
                      CutOffCase{"CylinderFirst", {"CMCylinder10mlClick", "CMTubeClick", "CMTubeClick", "CMTubeClick"}, 5},
                      CutOffCase{"FourTubesAgain", {"CMTubeClick", "CMTubeClick", "CMTubeClick", "CMTubeClick"}, 9}),
    [](const ::testing::TestParamInfo<CutOffCase>& param) { return param.param.Name; });

// The notebook looks again only at what changed: an item that came, went or
// got its name between two looks must still be told, once.
TEST(NotebookTest, EveryItemOnTheBenchIsToldToHaveComeOnceAndNoneThatStays)
{
    int checked = 0;
    for (unsigned seed = 20; seed <= 31; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        InProcessLab lab;
        lab.RunScript(PupilScript(seed, 500));
        const TSolubilityForm& form = FormOf(lab);
        // Names start again with each bench, so counted per bench.
        std::map<std::string, int> made, gone;
        bool fresh = true; // no cleaning or opening: every item came by a line
        const auto check = [&] {
            for (const auto& [name, count] : made) EXPECT_EQ(count, 1) << name;
            for (const auto& [name, count] : gone) EXPECT_EQ(count, 1) << name;
        };
        for (const TNoteLine& line : form.Notebook.Lines()) {
            if (line.Kind == TNoteKind::Cleaned || line.Kind == TNoteKind::Opened) {
                check();
                made.clear();
                gone.clear();
                fresh = false;
            }
            if (line.Kind == TNoteKind::Made) ++made[line.Item];
            if (line.Kind == TNoteKind::ThrownAway) ++gone[line.Item];
        }
        check();
        if (!fresh) continue;
        ++checked;
        for (const TControl* c : form.ScrollBox->ControlList()) {
            const std::string name = form.ShortNames.NameOf(*c);
            if (name.empty() || c->ClassName() == "TWastesBox") continue;
            EXPECT_EQ(made[name], 1) << name << " is on the bench";
            EXPECT_EQ(gone[name], 0) << name << " is on the bench";
        }
    }
    EXPECT_GT(checked, 0);
}

// ---- Looking only at what told of a change ----

// What the notebook reads of an item, as text: two texts differ exactly when
// the notebook could see a difference.
std::string ReadState(const TControl& c)
{
    std::ostringstream out;
    out << std::hexfloat;
    if (const auto* item = dynamic_cast<const TLabItem*>(&c)) out << "partner " << item->Partner.get();
    if (const auto* tube = dynamic_cast<const TTube*>(&c))
        out << " paper " << tube->Paper.get() << " code " << int{tube->Material.Code} << " liquid " << tube->Liquid
            << " solid " << tube->Solid << " total " << tube->SolidTotal;
    if (const auto* cylinder = dynamic_cast<const TCylinder10ml*>(&c))
        out << " fills " << (cylinder->Partner != nullptr && cylinder->PourMode != 5);
    if (const auto* strip = dynamic_cast<const TPaper*>(&c)) out << " ink " << strip->HasPenInk << strip->HasMarkerInk;
    return out.str();
}

// The items told of a change while it lives.
struct ToldItems {
    std::set<const TComponent*> Items;
    int Token = item_changes::Watch([this](const TComponent* item) { Items.insert(item); });
    ToldItems() = default;
    ToldItems(const ToldItems&) = delete;
    ToldItems& operator=(const ToldItems&) = delete;
    ~ToldItems() { item_changes::Unwatch(Token); }
};

// The notebook looks again only at the items that told of a change: every
// change it could read must be told by the item that changed, whatever
// changed it (a pour's tick, a drop, a click, a partner thrown away).
TEST(NotebookTest, EveryChangeTheNotebookReadsIsToldByTheItem)
{
    int changes = 0;
    for (unsigned seed = 60; seed <= 71; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        InProcessLab lab;
        ToldItems toldItems;
        std::set<const TComponent*>& told = toldItems.Items;
        std::set<const TComponent*> gone;
        ComponentWatch watch([&gone](TComponent* c) { gone.insert(c); });
        std::istringstream script(PupilScript(seed, 1500));
        for (std::string line; std::getline(script, line);) {
            std::map<const TControl*, std::string> before;
            if (const TSolubilityForm* form = lab.Player().CurrentForm(); form != nullptr && form->ScrollBox != nullptr)
                for (const TControl* c : form->ScrollBox->ControlList()) {
                    before[c] = ReadState(*c);
                    watch.Watch(const_cast<TControl*>(c));
                }
            told.clear();
            gone.clear();
            lab.Run(line);
            const TSolubilityForm* form = lab.Player().CurrentForm();
            if (form == nullptr || form->ScrollBox == nullptr) continue;
            for (const TControl* c : form->ScrollBox->ControlList()) {
                const auto was = before.find(c);
                // New, or a new item where a destroyed one was.
                if (was == before.end() || gone.contains(c) || was->second == ReadState(*c)) continue;
                ++changes;
                EXPECT_TRUE(told.contains(c)) << line << ": " << form->ShortNames.NameOf(*c) << " changed from "
                                              << was->second << " to " << ReadState(*c) << " without a word";
            }
        }
    }
    EXPECT_GT(changes, 100);
}

// Which of the bench's items the notebook's words disagree with: a tube's
// last sample is not what it holds, a pour or fill runs that the notebook
// does not count as running (or the other way round), a stir likewise, a
// strip with ink was never said to be marked. Empty when none.
std::string Disagreements(const TSolubilityForm& form)
{
    const TNotebook& book = form.Notebook;
    std::set<std::string> marked, poured, stirred;
    for (const TNoteLine& line : book.Lines()) {
        // Names start again with each bench.
        if (line.Kind == TNoteKind::Cleaned || line.Kind == TNoteKind::Opened) {
            marked.clear();
            poured.clear();
            stirred.clear();
        }
        if (line.Kind == TNoteKind::Marked) marked.insert(line.Item);
        if (line.Kind == TNoteKind::PourStarted || line.Kind == TNoteKind::FillStarted) poured.insert(line.Item);
        if (line.Kind == TNoteKind::PourEnded || line.Kind == TNoteKind::FillEnded) poured.erase(line.Item);
        if (line.Kind == TNoteKind::StirStarted) stirred.insert(line.Item);
        if (line.Kind == TNoteKind::StirEnded) stirred.erase(line.Item);
    }
    std::string wrong;
    const auto expect = [&wrong](bool agrees, const std::string& name, const char* what) {
        if (!agrees) wrong += name + ": " + what + "; ";
    };
    for (const TControl* c : form.ScrollBox->ControlList()) {
        const std::string name = form.ShortNames.NameOf(*c);
        if (name.empty()) continue;
        const bool counted = poured.contains(name);
        if (const auto* tube = dynamic_cast<const TTube*>(c)) {
            const std::vector<TTubeSample>& samples = book.SamplesOf(name);
            expect(!samples.empty() && samples.back().Liquid == static_cast<double>(tube->Liquid) &&
                       samples.back().Solid == static_cast<double>(tube->Solid) &&
                       samples.back().Dissolved == static_cast<double>(tube->SolidTotal - tube->Solid),
                   name, "the last sample is not what it holds");
            expect(counted == (dynamic_cast<const TLabVessel*>(tube->Partner.get()) != nullptr), name, "pouring");
            expect(stirred.contains(name) == (dynamic_cast<const TRod*>(tube->Partner.get()) != nullptr), name,
                   "stirring");
        } else if (const auto* cylinder = dynamic_cast<const TCylinder10ml*>(c)) {
            expect(counted == (cylinder->Partner != nullptr && cylinder->PourMode != 5), name, "filling");
        } else if (const auto* strip = dynamic_cast<const TPaper*>(c)) {
            expect(marked.contains(name) == (strip->HasPenInk || strip->HasMarkerInk), name, "marked");
        }
    }
    return wrong;
}

TEST(NotebookTest, AfterEveryLineTheNotebookAgreesWithEveryItemOnTheBench)
{
    for (unsigned seed = 40; seed <= 51; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        InProcessLab lab;
        std::istringstream script(PupilScript(seed, 1500));
        int number = 0;
        for (std::string line; std::getline(script, line);) {
            lab.Run(line);
            ++number;
            const TSolubilityForm* form = lab.Player().CurrentForm();
            if (form == nullptr || form->ScrollBox == nullptr) continue;
            ASSERT_EQ(Disagreements(*form), "") << "after line " << number << ": " << line;
        }
    }
}

// ---- Replay ----

struct TEndState {
    std::string File;
    std::vector<TColor> Pixels;
};

// Where two texts part, with a little of each around it.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    if (at == a.size() && at == b.size()) return {};
    const std::size_t from = at > 150 ? at - 150 : 0;
    return "at byte " + std::to_string(at) + ":\n  " + a.substr(from, 300) + "\n  " + b.substr(from, 300);
}

TEndState EndState(InProcessLab& lab, const std::string& path)
{
    lab.Run("save " + path);
    TScrollBox& bench = *FormOf(lab).ScrollBox;
    bench.Update();
    return {ReadFile(path), bench.Image().Pixels()};
}

TEST(NotebookTest, AReplayEndsInTheRecordedBenchByteForByte)
{
    for (unsigned seed = 100; seed < 108; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string recorded = TempPath("recorded-" + std::to_string(seed) + ".orventila");
        TEndState original;
        {
            InProcessLab lab;
            lab.RunScript(PupilScript(seed, 300));
            lab.Run("wait 700");
            original = EndState(lab, recorded);
        }
        TEndState replayed;
        {
            InProcessLab lab;
            lab.Run("replay " + recorded);
            replayed = EndState(lab, TempPath("replayed.orventila"));
        }
        EXPECT_EQ(FirstDifference(original.File, replayed.File), "");
        EXPECT_TRUE(replayed.Pixels == original.Pixels) << "the snapshots differ";
    }
}

// A session that opens a file midway is recorded from that file's bench;
// after a save and an opening the recording goes on, and still replays.
TEST(NotebookTest, ARecordingGoesOnAcrossSaveAndOpen)
{
    const std::string card = TempPath("card.orventila");
    const std::string middle = TempPath("middle.orventila");
    const std::string last = TempPath("last.orventila");
    WriteText(card, R"({"format":"orventila-bench","version":1,"items":[{"id":1,"class":"TTube","Left":200,"Top":100},)"
                    R"({"id":2,"class":"TWaterBottle","Left":40,"Top":150,"fields":{"Amount":250,"Material":)"
                    R"({"Code":1,"Phase":2,"Color":"0xFFFFFF","Name":"Νερό"}}}]})");
    TEndState original;
    {
        InProcessLab lab;
        lab.RunScript("call CMRodClick\nwait 1234\nload " + card + "\nwait 300\ndrag #2 #1\nwait 450\nsave " + middle + "\n");
    }
    {
        InProcessLab lab;
        lab.RunScript("wait 999\nload " + middle + "\nwait 800\nclick #1\ncall CMTubeClick\nwait 100\n");
        EXPECT_EQ(Texts(lab).back(), "Σωλήνας 2: ήρθε στον πάγκο");
        original = EndState(lab, last);
    }
    TEndState replayed;
    {
        InProcessLab lab;
        lab.Run("replay " + last);
        replayed = EndState(lab, TempPath("replayed-last.orventila"));
    }
    EXPECT_EQ(FirstDifference(original.File, replayed.File), "");
    EXPECT_TRUE(replayed.Pixels == original.Pixels);
}

// ---- Keys ----

// A tube (#1, centre 212 168) right of a water bottle (#2, centre 82 221);
// Tab reaches the bottle first, then the tube, then the bin.
std::string TubeAndBottleCard()
{
    const std::string card = TempPath("keys-card.orventila");
    WriteText(card, R"({"format":"orventila-bench","version":1,"items":[{"id":1,"class":"TTube","Left":200,"Top":100},)"
                    R"({"id":2,"class":"TWaterBottle","Left":40,"Top":150,"fields":{"Amount":250,"Material":)"
                    R"({"Code":1,"Phase":2,"Color":"0xFFFFFF","Name":"Νερό"}}}]})");
    return card;
}

struct KeysRecordCase {
    const char* Name;
    const char* Session;  // played on the card's bench
    const char* Recorded; // the recording after the first line's view
};

std::ostream& operator<<(std::ostream& os, const KeysRecordCase& c)
{
    return os << c.Name;
}

const KeysRecordCase KeysRecordCases[] = {
    // Tab, Space and Enter pour the bottle into the tube: keys, not the
    // right drag the keyboard makes of them.
    {"APourByKeys", "key tab\nkey tab shift\nkey tab\nkey space\nwait 300\nkey enter\nwait 50\n",
     "key tab\nkey tab shift\nkey tab\nkey space\nwait 300\nkey enter\nwait 50\n"},
    {"ArrowsDeleteAndHelp", "key tab\nkey right shift\nkey down\nkey delete\nkey f1\nkey escape\n",
     "key tab\nkey right shift\nkey down\nkey delete\nkey f1\nkey escape\n"},
    // Keys while the hand drags: each key once, the hand's moves as they came.
    {"KeysDuringAMouseDrag",
     "press right 82 221\nmove 120 200\nmove 212 168\nkey tab\nkey space\nkey escape\nmove 215 170\nrelease right 215 170\n",
     "press right 82 221\nmove 120 200\nmove 212 168\nkey tab\nkey space\nkey escape\nmove 215 170\nrelease right 215 170\n"},
    // The hand's press puts the picked-up bottle back (the keyboard's release
    // is not the hand's) and drags it itself; the move before it never
    // reached the bench.
    {"AMouseDragDuringAPickUp",
     "key tab\nkey space\nmove 100 100\npress right 82 221\nmove 150 200\nmove 212 168\nrelease right 212 168\n",
     "key tab\nkey space\npress right 82 221\nmove 150 200\nmove 212 168\nrelease right 212 168\n"},
};

class KeysRecorded : public ::testing::TestWithParam<KeysRecordCase> {};

TEST_P(KeysRecorded, AsKeysAndNotAsTheirGestures)
{
    const KeysRecordCase& c = GetParam();
    InProcessLab lab;
    lab.Run("load " + TubeAndBottleCard());
    lab.RunScript(c.Session);
    const std::string script = FormOf(lab).Notebook.Script();
    // The first action brings the recorded view to the bench's size.
    const std::string view = "resize 499 348\n";
    ASSERT_TRUE(script.starts_with(view)) << script;
    EXPECT_EQ(script.substr(view.size()), c.Recorded);
}

INSTANTIATE_TEST_SUITE_P(Table, KeysRecorded, ::testing::ValuesIn(KeysRecordCases),
                         [](const auto& param) { return std::string(param.param.Name); });

// A bench as labsim leaves it: the bench file, the state line (the keyboard's
// focus, pick-up and target with it) and the picture, focus mark and all.
struct TLabsimEnd {
    std::string Path; // the bench file
    std::string File;
    std::string State;
    std::string Picture;
    std::string Out;
};

TLabsimEnd LabsimEnd(const std::string& script, const std::string& tag)
{
    const std::string file = TempPath(tag + ".orventila");
    const std::string picture = TempPath(tag + ".png");
    const LabsimRun run = RunLabsim(script + "save " + file + "\nstate\nsnapshot " + picture + "\n");
    TLabsimEnd end;
    end.Path = file;
    end.Out = run.Out;
    std::istringstream lines(run.Out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("{\"state\":")) end.State = line;
    end.File = ReadFile(file);
    end.Picture = ReadFile(picture);
    return end;
}

// Records script (its bench file at its end), replays that file in a fresh
// labsim and expects the very same end; returns the recorded end.
TLabsimEnd ExpectReplayedAlike(const std::string& script, const std::string& tag)
{
    const TLabsimEnd recorded = LabsimEnd(script, tag + "-recorded");
    const TLabsimEnd replayed = LabsimEnd("replay " + recorded.Path + "\n", tag + "-replayed");
    EXPECT_FALSE(recorded.State.empty()) << recorded.Out;
    EXPECT_EQ(FirstDifference(recorded.State, replayed.State), "");
    EXPECT_EQ(FirstDifference(recorded.File, replayed.File), "");
    EXPECT_TRUE(recorded.Picture == replayed.Picture) << "the snapshots differ";
    return recorded;
}

// A recording replayed in a window of another size: the replay makes its
// first bench at the recorded size (a new laboratory's bench places its
// bin from the size it is made at), so that it ends in the same bench
// file, state and PNG.
TEST(NotebookTest, AReplayInAWindowOfAnotherSizeEndsInTheRecordedBench)
{
    for (unsigned seed = 40; seed < 42; ++seed) {
        const std::string tag = "sized-" + std::to_string(seed);
        const TLabsimEnd recorded = LabsimEnd("call CMRodClick\ncall CMTubeClick\ncall CMWaterClick\nwait 250\n" +
                                                  PupilScript(seed, 80) + "wait 300\n",
                                              tag + "-recorded");
        ASSERT_FALSE(recorded.State.empty()) << recorded.Out;
        const struct {
            int Width;
            int Height;
        } sizes[] = {{700, 450}, {380, 300}, {1000, 640}};
        for (const auto& size : sizes) {
            const std::string other = std::to_string(size.Width) + "x" + std::to_string(size.Height);
            SCOPED_TRACE(tag + " in " + other);
            const TLabsimEnd replayed =
                LabsimEnd("resize " + std::to_string(size.Width) + " " + std::to_string(size.Height) + "\nreplay " +
                              recorded.Path + "\n",
                          tag + "-in-" + other);
            ASSERT_EQ(replayed.Out.find("\"error\""), std::string::npos) << replayed.Out;
            EXPECT_EQ(FirstDifference(recorded.State, replayed.State), "");
            EXPECT_EQ(FirstDifference(recorded.File, replayed.File), "");
            EXPECT_TRUE(recorded.Picture == replayed.Picture) << "the PNGs differ";
        }
    }
}

TEST_P(KeysRecorded, AndReplayedToTheSameBenchAndKeyboard)
{
    const KeysRecordCase& c = GetParam();
    const TLabsimEnd end =
        ExpectReplayedAlike("load " + TubeAndBottleCard() + "\n" + c.Session + "wait 700\n", c.Name);
    EXPECT_NE(end.File.find("key "), std::string::npos) << "the recording holds the keys";
}

// The cases above really pour (the drag during a pick-up is the hand's).
TEST(NotebookKeysTest, APickUpGivesWayToTheHandsDragWhichPours)
{
    InProcessLab lab;
    lab.Run("load " + TubeAndBottleCard());
    lab.RunScript(KeysRecordCases[3].Session);
    lab.Run("wait 300");
    const TSolubilityForm& form = FormOf(lab);
    EXPECT_EQ(form.BenchKeys.PickedUp(), nullptr);
    EXPECT_EQ(form.BenchKeys.Focused(), lab.Find("#2"));
    const std::vector<std::string> texts = Texts(lab);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Σωλήνας 1: αρχίζει να πέφτει νερό από «Μπουκάλι νερού 1»"),
              texts.end());
}

// A random session with keys among the hand's actions: any key of the
// table, with shift or not; Tab, Space and Enter more often, so that items
// get focused, picked up and poured.
std::string PupilKeysScript(unsigned seed, int lines)
{
    std::mt19937 random(seed);
    const auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
    const std::span<const TKeyWord> keys = KeyWords();
    const std::string_view often[] = {"tab", "space", "enter"};
    std::istringstream pupil(PupilScript(seed, lines));
    const auto key = [&] {
        const std::string_view name = chance(50)
                                          ? often[std::uniform_int_distribution<std::size_t>(0, 2)(random)]
                                          : keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(random)].Name;
        return "key " + std::string(name) + (chance(25) ? " shift\n" : "\n");
    };
    std::string script;
    for (std::string line; std::getline(pupil, line);) {
        while (chance(30)) script += key();
        script += line + "\n";
    }
    // The hand's next action puts a picked-up item back: the session ends
    // with the hand free and the keys alone, mostly picking something up.
    script += "release left 0 0\nrelease right 0 0\nrelease middle 0 0\n";
    for (int i = 0; i < 3; ++i) script += key();
    return script + "key tab\nkey space\n";
}

TEST(NotebookKeysTest, RandomSessionsWithKeysReplayToTheSameBenchAndKeyboard)
{
    int focused = 0;
    int picked = 0;
    for (unsigned seed = 200; seed < 210; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string session = PupilKeysScript(seed, 250);
        const TLabsimEnd end = ExpectReplayedAlike(session + "wait 700\n", "random-keys-" + std::to_string(seed));
        focused += end.State.find("\"keyboard\":{\"focus\":\"") != std::string::npos;
        picked += end.State.find("\"picked\":\"") != std::string::npos;

        // Every key the session pressed is in the recording once, as a key.
        InProcessLab lab;
        lab.RunScript(session);
        std::size_t pressed = 0;
        std::istringstream lines(session);
        for (std::string line; std::getline(lines, line);) {
            const std::string_view name = std::string_view(line).substr(std::min<std::size_t>(4, line.size()));
            const std::string_view bare = name.substr(0, name.find(' '));
            pressed += line.starts_with("key ") && KeyNamed(bare) &&
                       (name == bare || name.substr(bare.size()) == " shift");
        }
        std::size_t recorded = 0;
        std::istringstream script(FormOf(lab).Notebook.Script());
        for (std::string line; std::getline(script, line);) recorded += line.starts_with("key ");
        EXPECT_EQ(recorded, pressed);
    }
    // The sessions end with a focus, and now and then with an item picked up.
    EXPECT_GE(focused, 3);
    EXPECT_GE(picked, 1);
}

// After a file is opened the keyboard starts afresh (no focus); a replay of
// the recording that goes on across it must not move what was focused.
TEST(NotebookKeysTest, TheKeyboardStartsAfreshAfterAnOpeningInTheReplayToo)
{
    const std::string middle = TempPath("keys-middle.orventila");
    {
        InProcessLab lab;
        lab.RunScript("load " + TubeAndBottleCard() + "\nkey tab\nkey space\nwait 200\nsave " + middle + "\n");
        ASSERT_EQ(FormOf(lab).BenchKeys.PickedUp(), lab.Find("#2"));
    }
    // Live, the arrows find no focus; Tab, Space and Enter pour the bottle
    // into the tube. (A replay still holding the bottle would drop it into
    // the bin with them.)
    const TLabsimEnd end = ExpectReplayedAlike(
        "load " + middle + "\nkey right shift\nkey down\nwait 100\nkey tab\nkey space\nkey enter\nwait 400\n",
        "keys-after-open");
    EXPECT_NE(end.State.find("\"keyboard\":{\"focus\":\"#2\",\"picked\":null"), std::string::npos) << end.State;
    EXPECT_NE(end.File.find("αρχίζει να πέφτει νερό"), std::string::npos) << "the bottle poured";
}

// What a replay reads of a key line: the key, its shift, its moment; a key
// line the recorder never writes makes the recording damaged.
TEST(ReplayParseTest, KeysAsTheRecorderWritesThemAndNoOtherKeyLine)
{
    const auto parsed = document::TReplay::Parse("start\nkey tab\nwait 40\nkey left shift\nkey escape\n"
                                                 "wait 5\nkey f1\nkey delete shift\n");
    const auto* actions = std::get_if<std::vector<document::TReplay::TAction>>(&parsed);
    ASSERT_NE(actions, nullptr) << std::get<std::string>(parsed);
    struct Expected {
        std::int64_t At;
        TKey Key;
        TShiftState Shift;
    };
    const Expected expected[] = {
        {0, TKey::Tab, 0}, {40, TKey::Left, ssShift}, {40, TKey::Escape, 0}, {45, TKey::F1, 0}, {45, TKey::Delete, ssShift},
    };
    ASSERT_EQ(actions->size(), std::size(expected) + 1) << "and the end's mark";
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((*actions)[i].Kind, document::TReplay::TAction::TKind::Key);
        EXPECT_EQ((*actions)[i].At, expected[i].At);
        EXPECT_EQ((*actions)[i].Key, expected[i].Key);
        EXPECT_EQ((*actions)[i].Shift, expected[i].Shift);
    }
    for (const char* line : {"key", "key hyperspace", "key Tab", "key tab ctrl", "key tab shift shift", "key shift"}) {
        const auto refused = document::TReplay::Parse(std::string("start\n") + line + "\n");
        ASSERT_TRUE(std::holds_alternative<std::string>(refused)) << line;
        EXPECT_EQ(std::get<std::string>(refused), std::string("line 2 cannot be replayed: ") + line);
    }
}

TEST(NotebookTest, ABrokenRecordingIsRefusedAndTheBenchStays)
{
    const std::string path = TempPath("broken.orventila");
    WriteText(path, R"({"format":"orventila-bench","version":2,"items":[],"recording":{"start":null,)"
                    R"("script":"start\nwait 10\nload /etc/passwd\n"}})");
    const auto recording = document::RecordingOf(ReadFile(path));
    ASSERT_TRUE(std::holds_alternative<std::optional<document::TRecording>>(recording));
    InProcessLab lab;
    lab.Run("call CMTubeClick");
    lab.Run("replay " + path);
    EXPECT_EQ(Texts(lab), std::vector<std::string>{"Σωλήνας 1: ήρθε στον πάγκο"});
}

// ---- The file format ----

TEST(NotebookTest, VersionTwoKeepsTheNotebookAndTheNames)
{
    const std::string path = TempPath("names.orventila");
    std::vector<std::string> before;
    {
        InProcessLab lab;
        lab.RunScript("call CMTubeClick\ncall CMTubeClick\nleftmove #2 100 100\ncall CMTubeClick\n"
                      "leftmove #3 200 100\ndrag #1 bin\nsave " + path);
        before = Texts(lab);
    }
    const std::string text = ReadFile(path);
    EXPECT_NE(text.find("\"version\":2"), std::string::npos);
    InProcessLab lab;
    lab.Run("load " + path);
    EXPECT_EQ(Texts(lab), before) << "the notebook goes on as it was";
    std::vector<std::string> names;
    for (const TControl* c : FormOf(lab).ScrollBox->ControlList()) names.push_back(FormOf(lab).ShortNames.NameOf(*c));
    EXPECT_EQ(names, (std::vector<std::string>{"Κάδος", "Σωλήνας 2", "Σωλήνας 3"}));
    lab.Run("call CMTubeClick");
    EXPECT_EQ(Texts(lab).back(), "Σωλήνας 4: ήρθε στον πάγκο");
}

TEST(NotebookTest, ADamagedNotebookLeavesTheBench)
{
    const char* const damaged[] = {
        R"({"format":"orventila-bench","version":2,"items":[],"notebook":{"clock":5,"lines":[{"time":9,"kind":"made","item":"x","text":"x"}],"samples":[],"pours":[],"dissolving":[]}})",
        R"({"format":"orventila-bench","version":2,"items":[],"notebook":{"clock":5,"lines":[{"time":1,"kind":"exploded","item":"x","text":"x"}],"samples":[],"pours":[],"dissolving":[]}})",
        R"({"format":"orventila-bench","version":2,"items":[],"notebook":{"clock":5,"lines":[],"samples":[{"tube":"a","points":[[1,2]]}],"pours":[],"dissolving":[]}})",
        R"({"format":"orventila-bench","version":2,"items":[],"recording":{"start":null,"script":7}})",
        R"({"format":"orventila-bench","version":1,"items":[],"notebook":{"clock":0,"lines":[],"samples":[],"pours":[],"dissolving":[]}})",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        InProcessLab lab;
        lab.Run("call CMTubeClick");
        const auto result = document::LoadBench(FormOf(lab), text);
        EXPECT_TRUE(std::holds_alternative<document::TLoadError>(result));
        EXPECT_EQ(Texts(lab), std::vector<std::string>{"Σωλήνας 1: ήρθε στον πάγκο"});
    }
}

// ---- Exports ----

TEST(NotebookCsvTest, FieldsComeBackWhateverTheyHold)
{
    TNoteLine tricky;
    tricky.Time = 65'432;
    tricky.Kind = TNoteKind::PourEnded;
    tricky.Item = "Σωλήνας \"1\"";
    tricky.Other = "a, b";
    tricky.Substance = 4;
    tricky.Amount = 0.25;
    tricky.Text = "γραμμή 1\r\nγραμμή 2, με \"εισαγωγικά\"";
    TNoteLine plain;
    plain.Kind = TNoteKind::Cleaned;
    plain.Text = "Ο πάγκος καθαρίστηκε";
    const std::string csv = document::NotebookCsv({tricky, plain});
    EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBF")) << "Excel reads the Greek as UTF-8 only after a byte order mark";
    const auto records = document::ParseCsv(csv);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], (std::vector<std::string>{"χρόνος", "δευτερόλεπτα", "αντικείμενο", "συμβάν", "άλλο αντικείμενο",
                                                     "ουσία", "ml", "κείμενο"}));
    EXPECT_EQ(records[1], (std::vector<std::string>{"01:05", "65.4", "Σωλήνας \"1\"", "τέλος προσθήκης", "a, b", "αλάτι",
                                                     "0.250", "γραμμή 1\r\nγραμμή 2, με \"εισαγωγικά\""}));
    EXPECT_EQ(records[2], (std::vector<std::string>{"00:00", "0.0", "", "καθάρισμα", "", "", "", "Ο πάγκος καθαρίστηκε"}));
}

TEST(NotebookCsvTest, ParsesQuotedCommasAndEmptyFields)
{
    const auto records = document::ParseCsv("a,\"b,c\",,\"d\"\"e\"\r\n\"\",x\n");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], (std::vector<std::string>{"a", "b,c", "", "d\"e"}));
    EXPECT_EQ(records[1], (std::vector<std::string>{"", "x"}));
}

TEST(NotebookExportTest, LabsimWritesTheCsvThePageAndAGraph)
{
    const std::string csv = TempPath("lesson.csv");
    const std::string html = TempPath("lesson.html");
    const std::string png = TempPath("tube.png");
    const LabsimRun run = RunLabsim(std::string(WaterThenSalt) + "drag #3 #1\nwait 300\nclick #1\nwait 3000\nnotebook " +
                                    csv + "\nnotebook " + html + "\ngraph #1 " + png + "\ngraph #2 " + png +
                                    "\nnotebook " + TempPath("lesson.txt") + "\n");
    EXPECT_EQ(run.ExitCode, 1) << "two lines are wrong: a bottle has no graph, a .txt is no notebook";
    EXPECT_EQ(run.With("error").size(), 2u);
    const auto records = document::ParseCsv(ReadFile(csv));
    ASSERT_EQ(records.size(), 9u);
    EXPECT_EQ(records.back().back(), "Σωλήνας 1: διαλύθηκε όλο το αλάτι");
    const std::string page = ReadFile(html);
    EXPECT_NE(page.find("<td>Σωλήνας 1: προστέθηκε νερό, 5,0 ml</td>"), std::string::npos);
    EXPECT_NE(page.find("alt=\"Σωλήνας 1\""), std::string::npos) << "the tube's graph";
    EXPECT_NE(page.find("alt=\"Ο πάγκος στο τέλος\""), std::string::npos) << "the bench";
    EXPECT_TRUE(ReadFile(png).starts_with("\x89PNG"));
}

// ---- The graph ----

TEST(NotebookGraphTest, EachSeriesIsDrawnInItsColourWhereItsValuesAre)
{
    // Liquid rises to 10 ml; the solid stays at 0 until it comes in at 5 s.
    const std::vector<TTubeSample> samples{{0, 0, 0, 0}, {1000, 10, 0, 0}, {5000, 10, 2, 1}};
    TBitmap graph;
    DrawTubeGraph(graph, samples, 10'000);
    ASSERT_EQ(graph.Width(), GraphWidth);
    ASSERT_EQ(graph.Height(), GraphHeight);
    // Inside the plot, below the legend and above the zero line.
    const auto count = [&](TColor colour, int x0, int x1) {
        int n = 0;
        for (int y = 60; y < graph.Height() - 35; ++y)
            for (int x = x0; x < x1; ++x) n += graph.Pixel(x, y) == colour;
        return n;
    };
    const TColor liquid = RGB(0, 70, 220);
    const TColor dissolved = RGB(0, 150, 60);
    // The liquid's level line runs across the right half; dissolved solid
    // only after 5 s, which is the middle of the time axis.
    EXPECT_GT(count(liquid, graph.Width() / 2, graph.Width() - 20), 100);
    const int plotLeft = 36 * 2;
    EXPECT_GT(count(dissolved, graph.Width() / 2 + 10, graph.Width() - 20), 100);
    EXPECT_EQ(count(dissolved, plotLeft + 4, graph.Width() / 2 - 30), 0) << "nothing dissolved before 5 s";
}

TEST(NotebookGraphTest, TextWidthCountsCharactersNotBytes)
{
    EXPECT_EQ(GraphTextWidth("υγρό"), GraphTextWidth("abcd"));
    EXPECT_EQ(GraphTextWidth("\xFF\xFE"), GraphTextWidth("ab")) << "broken bytes take a place each";
}

} // namespace
