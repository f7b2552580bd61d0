// A seeded random-input test of the whole laboratory: everything a pupil and
// a teacher can do, played in-process through labsim's player, with the
// invariants of the whole bench checked after every action. A failure names
// the seed and the step and prints a short labsim script that shows it.
//
// ORVENTILA_RANDOM_SEED picks the seed (otherwise a new one every run) and
// ORVENTILA_RANDOM_ACTIONS the number of actions (50,000 by default;
// scripts/soak.sh runs a million).
#include "app/SolubilityForm.h"
#include "app/Texts.h"
#include "app/WasteBox.h"
#include "containers/Bottles.h"
#include "containers/Boxes.h"
#include "InProcess.h"
#include "platform/Resources.h"
#include "tools/Cylinder.h"
#include "tools/Paper.h"
#include "tools/Rod.h"
#include "tools/WritingTools.h"
#include "tube/Tube.h"
#include "tube/TubeSources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const Creations[] = {
    "CMTubeClick",   "CMCylinder10mlClick", "CMRodClick",    "CMWaterClick", "CMEthanolClick",
    "CMNaClClick",   "CMSugarClick",        "CMIodineClick", "CMCuSO4Click", "CMChalcClick",
    "CMPaperClick",  "CMPenClick",          "CMMarkerClick",
};

// Each message box a missing picture explains, with the pictures that explain it.
struct PictureMessage {
    const char* Text;
    std::vector<std::string> Pictures;
};
const PictureMessage PictureMessages[] = {
    {"Tube image not loaded", {"Tube_Up", "Tube_Down"}},
    {"NaCl box image not loaded", {"NaClBox_Up", "NaClBox_Down"}},
    {"Sugar box image not loaded", {"SugarBox_Up", "SugarBox_Down"}},
    {"Iodine box image not loaded", {"IodineBox_Up", "IodineBox_Down"}},
    {"Copper Sulfate box image not loaded", {"CuSO4Box_Up", "CuSO4Box_Down"}},
    {"Chalc box image not loaded", {"ChalcBox_Up", "ChalcBox_Down"}},
    {"Water bottle image not loaded", {"WaterBottle_Up", "WaterBottle_Down"}},
    {"Ethanol bottle image not loaded", {"EthanolBottle_Up", "EthanolBottle_Down"}},
    {"Cylinder10ml image not loaded", {"Cylinder10ml_Up", "Cylinder10ml_Down"}},
    {"Rod image not loaded", {"ROD"}},
    {"Paper image not loaded", {"PAPER"}},
    {"Pen image not loaded", {"PEN"}},
    {"Marker image not loaded", {"MARKER"}},
    {"WasteBox image not loaded", {"WASTEBOX2"}},
};

// What kind of item a control is, for the record of what the actions reached.
std::string Kind(const TControl* c)
{
    if (dynamic_cast<const TTube*>(c)) return "tube";
    if (dynamic_cast<const TReagentBox*>(c)) return "box";
    if (dynamic_cast<const TLiquidBottle*>(c)) return "bottle";
    if (dynamic_cast<const TCylinder10ml*>(c)) return "cylinder";
    if (dynamic_cast<const TRod*>(c)) return "rod";
    if (dynamic_cast<const TPaper*>(c)) return "strip";
    if (dynamic_cast<const TPen*>(c)) return "pen";
    if (dynamic_cast<const TMarker*>(c)) return "marker";
    return c->ClassName();
}

// Every interaction of the laboratory, as a receiver and what it took in:
// the random actions must reach each of them.
const char* const Interactions[] = {
    "tube takes box",        "tube takes bottle", "tube takes cylinder", "tube takes rod",
    "tube takes strip",      "cylinder takes bottle", "cylinder takes cylinder", "strip takes pen",
    "strip takes marker",    "tube dissolves",        "keys pick up",
};

// A laboratory that checks itself after each line.
class Lab : public InProcessLab {
public:
    // The first invariant that does not hold, or nothing. Adds the
    // interactions running now to reached.
    std::optional<std::string> Check(std::set<std::string>& reached);

private:
    std::string Name(const TControl* c) const
    {
        const auto name = Player().Names().NameOf(c);
        return (name ? *name : std::string("an unnamed item")) + " (" + c->ClassName() + ")";
    }
    std::optional<std::string> CheckMessages();

    std::size_t messagesSeen_ = 0;
};

std::optional<std::string> Lab::Check(std::set<std::string>& reached)
{
    const TScrollBox* bench = Player().CurrentBench();
    if (bench == nullptr) return std::nullopt; // not started yet
    const std::vector<TControl*>& list = bench->ControlList();
    const auto onBench = [&](const TControl* c) { return std::find(list.begin(), list.end(), c) != list.end(); };
    const bool leftHeld = (Player().HeldButtons() & ssLeft) != 0;
    int bins = 0;
    bool pouring = false;
    // The sounds of the pours and fills that run.
    std::set<std::string> running;
    for (const TControl* c : list) {
        if (dynamic_cast<const TWastesBox*>(c) != nullptr) ++bins;
        if (const auto* control = dynamic_cast<const TLabControl*>(c); control != nullptr && control->Moving && !leftHeld)
            return Name(c) + " is Moving while the left button is up";
        const auto* item = dynamic_cast<const TLabItem*>(c);
        if (item == nullptr) continue;
        if (const TLabItem* partner = item->Partner; partner != nullptr) {
            if (!onBench(partner)) return Name(c) + "'s Partner is not on the bench";
            const auto* tube = dynamic_cast<const TTube*>(partner);
            const bool standsInTube = tube != nullptr && tube->Paper.get() == item;
            if (partner->Partner.get() != item && !standsInTube)
                return Name(c) + "'s Partner " + Name(partner) + " is not linked back to it";
            // The source's side names the receiver.
            if (!standsInTube && (dynamic_cast<const TTube*>(c) || dynamic_cast<const TCylinder10ml*>(c) ||
                                  dynamic_cast<const TPaper*>(c)))
                reached.insert(Kind(c) + " takes " + Kind(partner));
        }
        const auto* vessel = dynamic_cast<const TLabVessel*>(c);
        Extended most = 0;
        if (const auto* tube = dynamic_cast<const TTube*>(c)) {
            most = TTube::Capacity;
            if (const TPaper* strip = tube->Paper; strip != nullptr) {
                if (!onBench(strip)) return Name(c) + "'s Paper is not on the bench";
                if (strip->Partner.get() != tube) return Name(c) + "'s Paper " + Name(strip) + " is not linked back to it";
            }
            if (tube->Paper != nullptr) reached.insert("tube takes strip");
            if (!tube->Settled) reached.insert("tube dissolves");
            if (tube->Liquid < 0 || tube->Solid < 0) return Name(c) + " holds a negative Liquid or Solid";
            if (tube->Amount != tube->Liquid + tube->Solid) return Name(c) + "'s Amount is not Liquid + Solid";
            if (tube->Solid > tube->SolidTotal) return Name(c) + " holds more solid than was ever poured in";
            if (tube->Settled && tube->CanDissolve()) return Name(c) + " is settled with solid that could still dissolve";
            if (tube->PourTimer != nullptr && tube->Partner == nullptr && tube->Settled && tube->Paper == nullptr)
                return Name(c) + " keeps its timer while it neither pours, dissolves nor holds a strip";
            if (const auto source = PourSourceOf(tube->Partner.get())) {
                pouring = true;
                // A source dropped on a tube whose contents have no row for it
                // (poured into an empty tube that was never filled) pours in silence.
                if (source->Addition && TubeContents::Accepts(*source->Addition, tube->Material.Code))
                    running.insert(source->PoursSolid() ? PourSolidSound : PourLiquidSound);
            }
        } else if (const auto* cylinder = dynamic_cast<const TCylinder10ml*>(c)) {
            most = TCylinder10ml::Capacity;
            const bool filling = cylinder->Partner != nullptr && cylinder->PourMode == 2;
            if (cylinder->FillTimer != nullptr && !filling) return Name(c) + " keeps its timer while it does not fill";
            pouring = pouring || filling;
            if (filling) running.insert(PourLiquidSound);
        } else if (const auto* container = dynamic_cast<const TReagentContainer*>(c)) {
            most = dynamic_cast<const TReagentBox*>(c) != nullptr ? TReagentBox::FullAmount : TLiquidBottle::FullAmount;
            if (container->Down != (container->Partner != nullptr))
                return Name(c) + (container->Down ? " is tilted with no partner" : " pours upright");
        }
        if (vessel != nullptr && (vessel->Amount < 0 || vessel->Amount > most))
            return Name(c) + " holds " + std::to_string(static_cast<double>(vessel->Amount)) + ", outside 0 to " +
                   std::to_string(static_cast<int>(most));
    }
    if (bins != 1) return "the bench holds " + std::to_string(bins) + " waste bins";
    // The keyboard: its focus on an item of this bench; a pick-up only with
    // items to take it, as the bench's own drag; no button left held.
    if (const auto* form = dynamic_cast<const TSolubilityForm*>(bench->Owner())) {
        const TBenchKeys& keys = form->BenchKeys;
        if (keys.Focused() != nullptr && !onBench(keys.Focused())) return "the keyboard's focus is not on the bench";
        if (const TControl* picked = keys.PickedUp()) {
            reached.insert("keys pick up");
            if (keys.Targets().empty()) return Name(picked) + " is picked up with nothing to take it";
            if (bench->DragSource() != picked) return Name(picked) + " is picked up but not dragged";
            for (const TControl* target : keys.Targets())
                if (!onBench(target)) return "a target of the keyboard's pour is not on the bench";
            if (!bench->OnHostMouse) return "a pick-up does not watch the mouse";
        } else if (bench->OnHostMouse) {
            return "the mouse is held back with nothing picked up";
        }
        const TShiftState keyboard = keys.PickedUp() != nullptr ? ssRight : 0;
        if (bench->Buttons() != (Player().HeldButtons() | keyboard))
            return "the bench holds buttons " + std::to_string(bench->Buttons()) + " that neither the mouse nor a pick-up holds";
    }
    const std::string& sound = Player().Host().CurrentSound;
    // A pour set up without a timer leaves its sound running by design.
    // The sound plays exactly while a pour or fill runs, and it is one of
    // theirs. A pour set up without a timer leaves its sound running by design.
    if (!sound.empty() && !pouring && !TimerLimit) return "the sound " + sound + " plays while nothing pours or fills";
    if (!TimerLimit && (running.empty() ? !sound.empty() : !running.contains(sound)))
        return "the sound \"" + sound + "\" plays while other pours run";
    return CheckMessages();
}

std::optional<std::string> Lab::CheckMessages()
{
    const std::vector<std::string>& messages = Player().Host().Messages;
    for (; messagesSeen_ < messages.size(); ++messagesSeen_) {
        const std::string& text = messages[messagesSeen_];
        if (text == "No more Timers" && TimerLimit) continue;
        if (text == apptexts::KeyHelp) continue;
        const auto explained = std::find_if(std::begin(PictureMessages), std::end(PictureMessages), [&](const auto& m) {
            return text == m.Text && std::any_of(m.Pictures.begin(), m.Pictures.end(),
                                                 [&](const std::string& p) { return Hidden.contains(p); });
        });
        if (explained == std::end(PictureMessages)) return "a message box nothing explains: \"" + text + "\"";
    }
    return std::nullopt;
}

// Draws the next action from what the bench shows now, as a labsim line.
class Actions {
public:
    explicit Actions(std::uint64_t seed) : random_(seed) {}

    // The first lines of a laboratory: now and then a start without a picture
    // or with few timers.
    std::vector<std::string> Opening()
    {
        std::vector<std::string> lines;
        if (Chance(3)) lines.push_back("hide-resource " + Picture());
        if (Chance(3)) lines.push_back("timer-limit " + std::to_string(Int(0, 3)));
        lines.push_back("start");
        return lines;
    }

    std::string Next(const labsim::Player& player)
    {
        const TScrollBox& bench = *player.CurrentBench();
        if (!queue_.empty()) {
            std::string line = std::move(queue_.front());
            queue_.pop_front();
            if (line == MoveNewest) return MoveNewestItem(player, bench);
            return line;
        }
        const TShiftState held = player.HeldButtons();
        if (held != 0 && Chance(80)) return WhileHeld(player, bench, held);
        const int pick = Int(0, 999);
        if (pick < 110) return Create();
        if (held != 0 || pick >= 800) return Rest(player, bench, held);
        const auto item = GripItem(player, bench);
        if (!item) return Create();
        if (pick < 230) return "leftmove " + *item + " " + Offset();
        if (pick < 360) return "drag " + *item + " " + Target(player, bench);
        if (pick < 480) return Experiment(player, bench);
        if (pick < 580) return "click " + *item;
        if (pick < 640) return Escape(player, bench, *item);
        if (pick < 700) return TwoButtons(player, bench, *item);
        if (pick < 740) return "press " + std::string(Pick({"left", "right", "middle", "middle"})) + " " + At(player, bench);
        if (pick < 760) return KeyboardPour();
        return Key();
    }

private:
    static constexpr const char* MoveNewest = "<move the newest item>";

    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    bool Chance(int percent) { return Int(0, 99) < percent; }
    const char* Pick(std::initializer_list<const char*> from) { return from.begin()[Int(0, int(from.size()) - 1)]; }
    static std::string Point(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
    std::string Offset() { return Chance(10) ? Point(Int(-600, 600), Int(-600, 600)) : Point(Int(-150, 150), Int(-150, 150)); }

    std::string Picture()
    {
        const std::vector<std::string> names = TResourceRegistry::Instance().Names();
        return names[static_cast<std::size_t>(Int(0, static_cast<int>(names.size()) - 1))];
    }

    std::string Create()
    {
        if (Chance(85)) queue_.push_back(MoveNewest);
        return std::string("call ") + Creations[Int(0, static_cast<int>(std::size(Creations)) - 1)];
    }

    // A new item stands at (1, 1) in front of everything: move it away.
    std::string MoveNewestItem(const labsim::Player& player, const TScrollBox& bench)
    {
        const auto& list = bench.ControlList();
        const auto name = list.empty() ? std::nullopt : player.Names().NameOf(list.back());
        if (!name || list.back()->Left() != 1 || list.back()->Top() != 1 || player.HeldButtons() != 0) return "wait 0";
        return "leftmove " + *name + " " + Point(Int(0, 420), Int(0, 260));
    }

    // Items a hand can take hold of: shown at their centre.
    std::vector<const TControl*> Grippable(const TScrollBox& bench) const
    {
        std::vector<const TControl*> items;
        for (const TControl* c : bench.ControlList()) {
            const int x = c->Left() + c->Width() / 2;
            const int y = c->Top() + c->Height() / 2;
            if (c->Visible() && bench.ControlAt(x, y) == c) items.push_back(c);
        }
        return items;
    }
    std::optional<std::string> GripItem(const labsim::Player& player, const TScrollBox& bench)
    {
        const auto items = Grippable(bench);
        if (items.empty()) return std::nullopt;
        return player.Names().NameOf(items[static_cast<std::size_t>(Int(0, static_cast<int>(items.size()) - 1))]);
    }
    // An item on the bench, hidden ones included, by name.
    std::optional<std::string> AnyItem(const labsim::Player& player, const TScrollBox& bench)
    {
        const auto& list = bench.ControlList();
        if (list.empty()) return std::nullopt;
        return player.Names().NameOf(list[static_cast<std::size_t>(Int(0, static_cast<int>(list.size()) - 1))]);
    }
    // Where a hand goes: mostly over an item, sometimes anywhere.
    std::string At(const labsim::Player& player, const TScrollBox& bench)
    {
        const auto items = Grippable(bench);
        if (!items.empty() && Chance(75)) {
            const TControl* c = items[static_cast<std::size_t>(Int(0, static_cast<int>(items.size()) - 1))];
            return Point(c->Left() + Int(0, std::max(0, c->Width() - 1)), c->Top() + Int(0, std::max(0, c->Height() - 1)));
        }
        (void)player;
        return Point(Int(-20, bench.ClientAreaWidth() + 20), Int(-20, bench.ClientAreaHeight() + 20));
    }
    std::string Target(const labsim::Player& player, const TScrollBox& bench)
    {
        if (Chance(15)) return "bin";
        if (Chance(20)) return Point(Int(-20, bench.ClientAreaWidth() + 20), Int(-20, bench.ClientAreaHeight() + 20));
        const auto item = AnyItem(player, bench);
        return item ? *item : "bin";
    }

    // What a pupil does on purpose: something a tube, cylinder or strip
    // takes dragged onto it, mostly stopped by a click on it after a while.
    std::string Experiment(const labsim::Player& player, const TScrollBox& bench)
    {
        static const std::pair<const char*, std::set<std::string>> Takes[] = {
            {"tube", {"box", "bottle", "cylinder", "rod", "strip"}},
            {"cylinder", {"bottle", "cylinder"}},
            {"strip", {"pen", "marker"}},
        };
        std::vector<std::pair<const TControl*, const TControl*>> pairs; // receiver, source
        const auto items = Grippable(bench);
        for (const TControl* receiver : bench.ControlList()) {
            if (!receiver->Visible()) continue;
            for (const auto& [kind, sources] : Takes) {
                if (Kind(receiver) != kind) continue;
                for (const TControl* source : items)
                    if (source != receiver && sources.contains(Kind(source))) pairs.emplace_back(receiver, source);
            }
        }
        if (pairs.empty()) return Create();
        const auto [receiver, source] = pairs[static_cast<std::size_t>(Int(0, static_cast<int>(pairs.size()) - 1))];
        const std::string to = *player.Names().NameOf(receiver);
        if (Chance(70)) {
            queue_.push_back("wait " + std::to_string(Int(0, 3000)));
            queue_.push_back("click " + to);
        }
        return "drag " + *player.Names().NameOf(source) + " " + to;
    }

    // A drag taken past its threshold to somewhere, then Escape.
    std::string Escape(const labsim::Player& player, const TScrollBox& bench, const std::string& item)
    {
        const TControl* source = player.Names().Find(item);
        const int x = source->Left() + source->Width() / 2;
        const int y = source->Top() + source->Height() / 2;
        const std::string to = At(player, bench);
        queue_.push_back("move " + Point(x + 8, y));
        queue_.push_back("move " + to);
        queue_.push_back("key escape");
        queue_.push_back("release right " + to);
        return "press right " + Point(x, y);
    }
    // Left and right held together over an item, moved, let go in either order.
    std::string TwoButtons(const labsim::Player& player, const TScrollBox& bench, const std::string& item)
    {
        const TControl* c = player.Names().Find(item);
        const std::string at = Point(c->Left() + c->Width() / 2, c->Top() + c->Height() / 2);
        const bool rightFirst = Chance(50);
        queue_.push_back(std::string("press ") + (rightFirst ? "left " : "right ") + at);
        queue_.push_back("move " + At(player, bench));
        if (Chance(50)) queue_.push_back("move " + at);
        const bool leftUpFirst = Chance(50);
        queue_.push_back(std::string("release ") + (leftUpFirst ? "left " : "right ") + at);
        queue_.push_back(std::string("release ") + (leftUpFirst ? "right " : "left ") + at);
        queue_.push_back("move " + At(player, bench));
        return std::string("press ") + (rightFirst ? "right " : "left ") + at;
    }
    // Any key, mostly those that walk and pick up.
    std::string Key()
    {
        const char* key = Pick({"tab", "tab", "tab", "left", "right", "up", "down", "enter", "space", "space",
                                "escape", "delete", "f1"});
        return std::string("key ") + key + (Chance(25) ? " shift" : "");
    }
    // A pour by keys: to an item, picked up, to a target, dropped or put back.
    std::string KeyboardPour()
    {
        for (int i = Int(0, 4); i > 0; --i) queue_.push_back("key tab");
        queue_.push_back("key space");
        for (int i = Int(0, 3); i > 0; --i) queue_.push_back(Chance(80) ? "key tab" : "key tab shift");
        queue_.push_back(Chance(75) ? "key enter" : "key escape");
        return "key tab";
    }
    std::string WhileHeld(const labsim::Player& player, const TScrollBox& bench, TShiftState held)
    {
        const int pick = Int(0, 99);
        if (pick < 5) return Key();
        if (pick < 45) return "move " + At(player, bench);
        if (pick < 55) return "key escape";
        if (pick < 65) {
            const char* button = Pick({"left", "right", "middle"});
            const bool down = (held & (button[0] == 'l' ? ssLeft : button[0] == 'r' ? ssRight : ssMiddle)) != 0;
            if (!down) return std::string("press ") + button + " " + At(player, bench);
        }
        if (pick < 70) return "wait " + std::to_string(Int(0, 300));
        std::vector<const char*> down;
        if (held & ssLeft) down.push_back("left");
        if (held & ssRight) down.push_back("right");
        if (held & ssMiddle) down.push_back("middle");
        return std::string("release ") + down[static_cast<std::size_t>(Int(0, static_cast<int>(down.size()) - 1))] + " " +
               At(player, bench);
    }
    // Time, the view, the world around, and a look now and then.
    std::string Rest(const labsim::Player& player, const TScrollBox& bench, TShiftState held)
    {
        const int pick = Int(0, 999);
        if (pick < 650) return "wait " + std::to_string(Chance(70) ? Int(0, 500) : Int(0, 5000));
        if (pick < 730) return "scroll " + Point(Int(-50, 700), Int(-50, 700));
        if (pick < 790) {
            if (Chance(30)) return "resize 499 348";
            return "resize " + Point(Int(0, 900), Int(0, 700));
        }
        if (pick < 850 && held == 0) return "call CleanSBClick";
        if (pick < 870) return "hide-resource " + Picture();
        if (pick < 890) return "timer-limit " + std::to_string(Int(0, 6));
        if (pick < 915 && held == 0) {
            // Saved and opened again, the bench must go on as it was.
            queue_.push_back("load " + BenchFile());
            return "save " + BenchFile();
        }
        if (pick < 930) return "state";
        const auto item = AnyItem(player, bench);
        if (pick < 970 && item) return "item " + *item;
        if (item) return "pixel " + *item + " " + Point(Int(-5, 150), Int(-5, 150));
        return "wait 100";
    }

    static const std::string& BenchFile()
    {
        static const std::string path = testing::TempDir() + "random-input.orventila";
        return path;
    }

    std::mt19937_64 random_;
    std::deque<std::string> queue_; // lines that must follow the last one
};

// Plays lines in a fresh laboratory: the step whose check failed and why.
struct Fault {
    std::size_t Step = 0;
    std::string What;
};
std::optional<Fault> Replay(const std::vector<std::string>& lines)
{
    Lab lab;
    std::set<std::string> reached;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lab.Run(lines[i]);
        if (auto what = lab.Check(reached)) return Fault{i, *what};
    }
    return std::nullopt;
}

// A fault's kind: its text without the numbers, which name items and amounts.
std::string KindOf(const std::string& fault)
{
    std::string kind;
    for (const char c : fault)
        if (c < '0' || c > '9') kind += c;
    return kind;
}

// Fewer lines that still break the same invariant (delta debugging), within
// a bounded number of replays.
std::vector<std::string> Shorten(std::vector<std::string> lines, const std::string& fault)
{
    int replays = 0;
    std::size_t parts = 2;
    while (lines.size() >= 2 && replays < 3000) {
        const std::size_t chunk = (lines.size() + parts - 1) / parts;
        bool shortened = false;
        for (std::size_t start = 0; start < lines.size() && replays < 3000; start += chunk) {
            std::vector<std::string> without(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(start));
            without.insert(without.end(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(start + chunk, lines.size())),
                           lines.end());
            ++replays;
            if (const auto again = Replay(without); again && KindOf(again->What) == KindOf(fault)) {
                without.resize(again->Step + 1);
                lines = std::move(without);
                parts = std::max<std::size_t>(parts - 1, 2);
                shortened = true;
                break;
            }
        }
        if (shortened) continue;
        if (chunk == 1) break;
        parts = std::min(parts * 2, lines.size());
    }
    return lines;
}

std::uint64_t EnvNumber(const char* name, std::uint64_t otherwise)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : otherwise;
}

TEST(RandomInputTest, EveryInvariantHoldsAfterEveryAction)
{
    const std::uint64_t seed = EnvNumber("ORVENTILA_RANDOM_SEED", std::random_device{}());
    const std::uint64_t actions = EnvNumber("ORVENTILA_RANDOM_ACTIONS", 50'000);
    std::printf("random input: seed %llu, %llu actions (ORVENTILA_RANDOM_SEED=%llu repeats it)\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(actions),
                static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    RecordProperty("seed", std::to_string(seed));
    const auto started = std::chrono::steady_clock::now();
    Actions draw(seed);
    std::mt19937_64 lengths(seed ^ 0x9E3779B97F4A7C15ull);
    std::uint64_t done = 0;
    int laboratories = 0;
    std::set<std::string> reached;
    while (done < actions) {
        // Laboratories of a few hundred actions: a fault shows in a short script.
        const std::uint64_t length = std::uniform_int_distribution<std::uint64_t>(50, 600)(lengths);
        ++laboratories;
        Lab lab;
        std::vector<std::string> lines;
        const auto play = [&](std::string line) {
            lines.push_back(std::move(line));
            lab.Run(lines.back());
            ++done;
            return lab.Check(reached);
        };
        std::optional<std::string> fault;
        for (std::string& line : draw.Opening())
            if (!fault) fault = play(std::move(line));
        for (std::uint64_t i = 0; !fault && i < length && done < actions; ++i) fault = play(draw.Next(lab.Player()));
        if (!fault) continue;
        std::string script;
        for (const std::string& line : Shorten(lines, *fault)) script += line + "\n";
        FAIL() << "seed " << seed << ", action " << done << " (line " << lines.size() << " of laboratory "
               << laboratories << "): " << *fault << "\nA labsim script that shows it:\n"
               << script;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("random input: %llu actions in %d laboratories, %.2f s, no fault\n",
                static_cast<unsigned long long>(done), laboratories, seconds);
    RecordProperty("seconds", std::to_string(seconds));
    // A short run (under valgrind, say) may miss one; the default never does.
    for (const char* interaction : Interactions) {
        if (reached.contains(interaction)) continue;
        if (actions >= 50'000) ADD_FAILURE() << "the random actions never reached: " << interaction;
        else std::printf("random input: never reached: %s\n", interaction);
    }
}

} // namespace
