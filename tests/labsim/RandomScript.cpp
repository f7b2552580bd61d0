/*
 * Builds a labsim script from a seed, one weighted random command at a time. RandomScript asks one
 * Generator for each line, and the choices depend on what earlier lines did: the generator counts
 * the items it has created, remembers the buttons it has pressed, and can hold back a line that
 * must come next. Its lines therefore have to be run in the order they were made, since an item
 * name such as #3 stands for the third creating call. Some lines are malformed or name absent
 * items on purpose.
 */
#include "RandomScript.h"

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const Operations[] = {
    "CMTubeClick",  "CMCylinder10mlClick", "CMRodClick",  "CMWaterClick", "CMEthanolClick",
    "CMNaClClick",  "CMSugarClick",        "CMIodineClick", "CMCuSO4Click", "CMChalcClick",
    "CMPaperClick", "CMPenClick",          "CMMarkerClick",
};
const char* const Pictures[] = {"Tube_Up", "NaClBox_Up", "NaClBox_Down", "WaterBottle_Down", "Cylinder10ml_Up",
                                "ROD", "PAPER", "WASTEBOX2", "NoSuchPicture"};
// The repeated names are weights: left and right each come up 2 times in 6, middle and the invalid
// "sideways" once.
const char* const Buttons[] = {"left", "right", "middle", "left", "right", "sideways"};
const char* const Garbage[] = {"", "   ", "# a comment", "frobnicate", "press", "press left", "move 1",
                               "wait", "wait -1", "wait 99999999999999999999999", "drag", "drag #1",
                               "call", "call Nothing", "item", "item #0", "item #-1", "item nobody",
                               "pixel", "key", "key enter", "resize -5 -5", "resize 100000 10",
                               "scroll 2147483648 0", "leftmove #1 x y", "\t\tstate extra",
                               "snapshot", "timer-limit -3", "\xFF\xFE garbage \x01", "start"};

class Generator {
public:
    Generator(unsigned seed, const std::string& snapshotFile) : random_(seed), snapshotFile_(snapshotFile) {}

    // Returns one line without its newline. A line waiting in next_ goes first, then a held button
    // may claim the turn, and otherwise a number from 0 to 999 picks the command. Each threshold
    // minus the one before it is a share in thousandths: 330 - 120 = 210, so 21% are drags.
    std::string Line()
    {
        if (!next_.empty()) return std::exchange(next_, std::string());
        // A hand that holds a button mostly moves on and lets go soon.
        if (!held_.empty() && Chance(70)) return Chance(50) ? "move " + Point() : Release();
        const int pick = Int(0, 999);
        if (pick < 120) return Create();
        if (pick < 330) return "drag " + Item() + " " + Target();
        if (pick < 480) return "leftmove " + Item() + " " + std::to_string(Int(-120, 120)) + " " + std::to_string(Int(-120, 120));
        if (pick < 560) return "click " + Item();
        if (pick < 680) return "wait " + std::to_string(Chance(5) ? Int(0, 20000) : Int(0, 400));
        if (pick < 760) return Raw();
        if (pick < 790) return "state";
        if (pick < 820) return "item " + Item();
        if (pick < 850) return "pixel " + Item() + " " + std::to_string(Int(-5, 150)) + " " + std::to_string(Int(-5, 150));
        if (pick < 870) return "scroll " + std::to_string(Int(-50, 600)) + " " + std::to_string(Int(-50, 600));
        if (pick < 880) return "resize " + std::to_string(Int(0, 900)) + " " + std::to_string(Int(0, 700));
        if (pick < 890) {
            oldest_ = created_ + 1; // cleaning takes every item away
            return "call CleanSBClick";
        }
        if (pick < 895) return "hide-resource " + Pick(Pictures);
        if (pick < 900) return "timer-limit " + std::to_string(Int(0, 6));
        if (pick < 903 && !snapshotFile_.empty()) return "snapshot " + snapshotFile_;
        // With an empty snapshotFile_, picks 900 to 902 fall through to here as well, so no file
        // name is ever invented.
        if (pick < 906) return "snapshot /nonexistent-dir/x.png";
        return Pick(Garbage);
    }

private:
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    bool Chance(int percent) { return Int(0, 99) < percent; }
    template <std::size_t N>
    std::string Pick(const char* const (&from)[N])
    {
        return from[static_cast<std::size_t>(Int(0, static_cast<int>(N) - 1))];
    }

    // The count goes up before next_ is built, so the follow-up names the item this call makes.
    std::string Create()
    {
        ++created_;
        // New items appear on top of each other; most are moved out of the way.
        if (Chance(70)) {
            next_ = "leftmove #" + std::to_string(created_) + " " + std::to_string(Int(20, 400)) + " " +
                    std::to_string(Int(20, 250));
        }
        return std::string("call ") + Pick(Operations);
    }
    // With created_ at 7 and oldest_ at 1 this gives #3 to #7. Right after a cleaning oldest_ is
    // 8, so it gives #8, which no item bears until the next creating call.
    std::string Item()
    {
        if (Chance(10)) return "bin";
        if (Chance(3)) return "#" + std::to_string(created_ + 5);
        // Recent items: older ones are more likely gone.
        return "#" + std::to_string(std::max(oldest_, created_ - Int(0, 4)));
    }
    std::string Target()
    {
        if (Chance(15)) return "bin";
        if (Chance(25)) return std::to_string(Int(-20, 520)) + " " + std::to_string(Int(-20, 370));
        return Item();
    }
    std::string Point() { return std::to_string(Int(-10, 510)) + " " + std::to_string(Int(-10, 360)); }
    std::string Raw()
    {
        switch (Int(0, 4)) {
        case 0: {
            const std::string button = Pick(Buttons);
            held_.push_back(button);
            return "press " + button + " " + Point();
        }
        case 1: return Release();
        case 2: return "key escape";
        default: return "move " + Point();
        }
    }
    // Mostly releases the newest held button. Otherwise the button is random and held_ stays as it
    // was, so a release may name a button that is not down.
    std::string Release()
    {
        std::string button = Pick(Buttons);
        if (!held_.empty() && Chance(90)) {
            button = held_.back();
            held_.pop_back();
        }
        return "release " + button + " " + Point();
    }

    std::mt19937 random_;
    std::string snapshotFile_;
    int created_ = 0;
    int oldest_ = 1; // the oldest item that may still be on the bench
    std::vector<std::string> held_;
    std::string next_; // a line that must follow the last one
};

} // namespace

std::string RandomScript(unsigned seed, int lines, const std::string& snapshotFile)
{
    Generator generator(seed, snapshotFile);
    std::string script;
    // A held back line counts towards lines too, and one still waiting at the end is dropped. Zero
    // or fewer lines give an empty script.
    for (int i = 0; i < lines; ++i) script += generator.Line() + "\n";
    return script;
}
