// Seeded random pupils at a bench of tubes and everything that goes into
// them: drags from anything onto anything, clicks, moves and waits, with
// the tube's invariants checked after every step.
#include "tests/tube/TubeFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>

namespace {

class RandomPourTest : public TubeFixture {
protected:
    struct Tracked {
        TControl* Item;
        std::unique_ptr<TDeathWatch> Watch;
    };

    template <class T>
    T* Track(T* item)
    {
        items_.push_back({item, std::make_unique<TDeathWatch>(item)});
        return item;
    }

    std::vector<TControl*> Alive() const
    {
        std::vector<TControl*> alive;
        for (const Tracked& t : items_)
            if (!t.Watch->Gone) alive.push_back(t.Item);
        return alive;
    }

    void Populate()
    {
        PutBin();
        for (int i = 0; i < 3; ++i) Track(PutTube(120 + 60 * i, 180));
        int x = 1;
        for (const SourceKind& kind : Boxes()) {
            Track(PutSource(kind, -1, x, 1));
            x += 40;
        }
        Track(PutSource(WaterBottle, -1, 1, 60));
        Track(PutSource(EthanolBottle, -1, 60, 60));
        Track(PutSource(WaterCylinder, 4, 360, 10));
        Track(Put<TRod>(420, 10));
        auto* strip = Track(Put<TPaper>(440, 10));
        strip->HasMarkerInk = true;
        Track(Put<TPaper>(455, 10));
    }

    // Every link leads to a live item on the bench, and back where it is mutual.
    std::string CheckInvariants() const
    {
        std::ostringstream why;
        int pours = 0;
        for (TControl* c : Alive()) {
            auto* item = dynamic_cast<TLabItem*>(c);
            if (item == nullptr) continue;
            if (item->Partner != nullptr) {
                TLabItem* other = item->Partner;
                const bool tubeSide = dynamic_cast<TTube*>(item) != nullptr;
                // A tube and its source or rod point at each other.
                if (tubeSide && other->Partner != item) why << "tube's partner does not point back; ";
                if (!tubeSide && dynamic_cast<TTube*>(other) != nullptr && other->Partner != item &&
                    static_cast<TTube*>(other)->Paper != item)
                    why << "an item's tube does not hold it; ";
            }
            if (item->Moving) why << "an item moves with no button held; ";
            auto* tube = dynamic_cast<TTube*>(c);
            if (tube == nullptr) {
                if (auto* vessel = dynamic_cast<TLabVessel*>(c)) {
                    const bool linked = vessel->Partner != nullptr;
                    if (vessel->Amount < 0) why << "a source below empty; ";
                    if (vessel->Down && !linked) why << "a free source stays tilted; ";
                }
                // A cylinder filling from a bottle or another cylinder plays a sound too.
                if (auto* cylinder = dynamic_cast<TCylinder10ml*>(c); cylinder && cylinder->PourMode == 2 && cylinder->Partner)
                    ++pours;
                continue;
            }
            if (tube->Amount < 0 || tube->Amount > 30) why << "tube amount " << static_cast<double>(tube->Amount) << "; ";
            if (tube->Liquid < 0 || tube->Solid < 0) why << "negative liquid or solid; ";
            if (tube->Solid > tube->SolidTotal + 1e-9L) why << "more solid than was poured; ";
            // Liquid + Solid may stand a little above Amount (and so above 30):
            // a last bite counts whole and a saturated tube keeps its excess.
            if (tube->Amount > tube->Liquid + tube->Solid + 1e-9L && tube->Amount != 30)
                why << "amount above liquid and solid; ";
            const bool pouring = tube->Partner != nullptr && PourSourceFor(tube->Partner);
            pours += pouring;
            // The timer lives while a pour, a dissolve or a strip needs it; a
            // rod may keep an idle one until the click that sends it home.
            const bool needed = pouring || !tube->Settled || tube->Paper != nullptr;
            const bool allowed = needed || tube->Partner != nullptr;
            if (needed && tube->PourTimer == nullptr) why << "no timer while needed; ";
            if (!allowed && tube->PourTimer != nullptr) why << "a timer with nothing to do; ";
            if (!tube->Settled) {
                const int code = tube->Material.Code;
                if (code != 8 && code != 12 && code != 15 && code != 16) why << "unsettled code " << code << "; ";
            }
            if (tube->Paper != nullptr) {
                if (tube->Paper->Visible()) why << "a strip in a tube shows; ";
                if (tube->Paper->Partner != tube) why << "a strip in a tube points elsewhere; ";
            }
        }
        if (pours == 0 && !host.CurrentSound.empty()) why << "sound " << host.CurrentSound << " with no pour; ";
        return why.str();
    }

    static bool PourSourceFor(TLabItem* item)
    {
        return dynamic_cast<TReagentContainer*>(item) != nullptr || dynamic_cast<TCylinder10ml*>(item) != nullptr;
    }

    std::vector<Tracked> items_;
};

TEST_F(RandomPourTest, InvariantsHoldWhateverThePupilDoes)
{
    for (unsigned seed = 1; seed <= 15; ++seed) {
        Populate();
        std::mt19937 random(seed);
        const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        for (int step = 0; step < 300; ++step) {
            const std::vector<TControl*> alive = Alive();
            TControl* a = alive[static_cast<std::size_t>(pick(static_cast<int>(alive.size())))];
            TControl* b = alive[static_cast<std::size_t>(pick(static_cast<int>(alive.size())))];
            std::string action;
            switch (pick(5)) {
            case 0:
            case 1:
                action = "drag onto another";
                DragOnto(*a, *b);
                break;
            case 2:
                action = "click";
                LeftClick(*a);
                break;
            case 3: {
                action = "left move";
                const int dx = pick(81) - 40, dy = pick(81) - 40;
                Drag(mbLeft, CentreX(*a), CentreY(*a), CentreX(*a) + dx, CentreY(*a) + dy);
                break;
            }
            default:
                action = "wait";
                TTimerService::Instance().Advance(pick(2000));
                break;
            }
            const std::string broken = CheckInvariants();
            ASSERT_EQ(broken, "") << "seed " << seed << ", step " << step << " (" << action << ")";
        }
        // A fresh bench for the next seed.
        items_.clear();
        delete bench;
        host = HeadlessHost{};
        TTimerService::Instance().Reset();
        bench = new TScrollBox(nullptr);
        bench->SetBounds(0, 0, 499, 348);
    }
}

} // namespace
