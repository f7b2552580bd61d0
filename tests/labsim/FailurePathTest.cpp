// The two failures the laboratory knows, for every class they can reach:
// each picture hidden in turn, at creation or when the item tilts, and no
// timer to be had. The item says so once, in its own words, and works on.
#include "InProcess.h"
#include "JsonValue.h"
#include "labsim/ItemJson.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One item's fields as labsim prints them.
JsonValue Fields(const InProcessLab& lab, const std::string& name)
{
    const TControl* c = lab.Find(name);
    if (c == nullptr) {
        ADD_FAILURE() << "no " << name << " on the bench";
        return {};
    }
    return *ParseJson(labsim::ItemJson(*c, lab.Player().Names()));
}

long double Number(const InProcessLab& lab, const std::string& name, const std::string& field)
{
    return Fields(lab, name)[field].Num();
}

bool Flag(const InProcessLab& lab, const std::string& name, const std::string& field)
{
    return Fields(lab, name)[field].boolean;
}

// A tube at (201, 1) and, dragged onto it and left to pour for a second,
// the item a creation operation makes.
std::string PourIntoTube(const std::string& create)
{
    return "call CMTubeClick\nleftmove #1 200 0\ncall " + create + "\ndrag #2 #1\nwait 1000\n";
}

// A tube took something from #2 and #2 gave it.
void Poured(const InProcessLab& lab)
{
    EXPECT_GT(Number(lab, "#1", "Amount"), 0);
    EXPECT_TRUE(Flag(lab, "#2", "Down"));
    EXPECT_EQ(Fields(lab, "#2")["Partner"].text, "#1");
}

const std::string WaterInCylinder = "call CMCylinder10mlClick\nleftmove #1 200 0\ncall CMWaterClick\ndrag #2 #1\nwait 1000\n";
// A strip at (101, 1) and a pen or marker written with on it.
std::string WriteOnStrip(const std::string& create)
{
    return "call CMPaperClick\nleftmove #1 100 0\ncall " + create + "\nleftmove #2 250 0\ndrag #2 #1\nwait 1000\n";
}
// A tube with water, the pour ended, and the rod dropped in.
const std::string RodInTube =
    "call CMTubeClick\nleftmove #1 200 0\ncall CMWaterClick\ndrag #2 #1\nwait 1000\nclick #1\n"
    "call CMRodClick\nleftmove #3 100 0\ndrag #3 #1\nwait 1000\n";
// A cylinder with water poured into a tube.
const std::string CylinderIntoTube =
    "call CMTubeClick\nleftmove #1 300 0\ncall CMCylinder10mlClick\nleftmove #2 150 0\ncall CMWaterClick\n"
    "drag #3 #2\nwait 1000\nclick #2\ndrag #2 #1\nwait 1000\n";

struct Case {
    const char* Picture;
    const char* Message;
    std::string Script;
    const char* Item; // the one that lost its picture
    std::function<void(const InProcessLab&)> Works;
};

std::vector<Case> Cases()
{
    const auto written = [](const char* ink) {
        return [ink](const InProcessLab& lab) {
            EXPECT_TRUE(Flag(lab, "#1", ink));
            EXPECT_EQ(Fields(lab, "#2")["Partner"].text, "#1");
        };
    };
    std::vector<Case> cases = {
        {"Tube_Up", "Tube image not loaded", PourIntoTube("CMWaterClick"), "#1", Poured},
        {"Cylinder10ml_Up", "Cylinder10ml image not loaded", WaterInCylinder, "#1",
         [](const InProcessLab& lab) { EXPECT_GT(Number(lab, "#1", "Amount"), 0); }},
        {"Cylinder10ml_Down", "Cylinder10ml image not loaded", CylinderIntoTube, "#2",
         [](const InProcessLab& lab) {
             EXPECT_GT(Number(lab, "#1", "Liquid"), 0);
             EXPECT_TRUE(Flag(lab, "#2", "Down"));
         }},
        {"ROD", "Rod image not loaded", RodInTube, "#3",
         [](const InProcessLab& lab) {
             EXPECT_TRUE(Flag(lab, "#3", "Stirring"));
             EXPECT_EQ(Fields(lab, "#3")["Partner"].text, "#1");
         }},
        {"PAPER", "Paper image not loaded", WriteOnStrip("CMPenClick"), "#1", written("HasPenInk")},
        {"PEN", "Pen image not loaded", WriteOnStrip("CMPenClick"), "#2", written("HasPenInk")},
        {"MARKER", "Marker image not loaded", WriteOnStrip("CMMarkerClick"), "#2", written("HasMarkerInk")},
        {"WASTEBOX2", "WasteBox image not loaded", "start\ncall CMNaClClick\ndrag #1 bin\n", "bin",
         [](const InProcessLab& lab) { EXPECT_EQ(lab.Find("#1"), nullptr) << "thrown away all the same"; }},
    };
    // Boxes and bottles lose their picture at creation or when they tilt.
    const struct {
        const char* Create;
        const char* Up;
        const char* Down;
        const char* Message;
    } reagents[] = {
        {"CMNaClClick", "NaClBox_Up", "NaClBox_Down", "NaCl box image not loaded"},
        {"CMSugarClick", "SugarBox_Up", "SugarBox_Down", "Sugar box image not loaded"},
        {"CMIodineClick", "IodineBox_Up", "IodineBox_Down", "Iodine box image not loaded"},
        {"CMCuSO4Click", "CuSO4Box_Up", "CuSO4Box_Down", "Copper Sulfate box image not loaded"},
        {"CMChalcClick", "ChalcBox_Up", "ChalcBox_Down", "Chalc box image not loaded"},
        {"CMWaterClick", "WaterBottle_Up", "WaterBottle_Down", "Water bottle image not loaded"},
        {"CMEthanolClick", "EthanolBottle_Up", "EthanolBottle_Down", "Ethanol bottle image not loaded"},
    };
    for (const auto& r : reagents) {
        for (const char* picture : {r.Up, r.Down}) cases.push_back({picture, r.Message, PourIntoTube(r.Create), "#2", Poured});
    }
    return cases;
}

TEST(FailurePathTest, EveryPictureHiddenInTurnIsSaidOnceAndTheItemWorksAsASquare)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.Picture);
        InProcessLab lab;
        lab.Run(std::string("hide-resource ") + c.Picture);
        lab.RunScript(c.Script);
        EXPECT_EQ(lab.Player().Host().Messages, std::vector<std::string>{c.Message});
        if (const TControl* item = lab.Find(c.Item)) {
            EXPECT_EQ(item->Width(), 64);
            EXPECT_EQ(item->Height(), 64);
        } else {
            ADD_FAILURE() << c.Item << " is not on the bench";
        }
        c.Works(lab);
    }
}

// Every class that owns a timer, with none to be had when it needs one: the
// interaction is set up, says "No more Timers" once, and does not advance.
TEST(FailurePathTest, NoTimerForAnyClassThatOwnsOne)
{
    const struct {
        const char* Name;
        std::string Script; // "timer-limit 0" comes where the timer is needed
        std::function<void(const InProcessLab&)> Stands;
    } cases[] = {
        {"tube", "call CMTubeClick\nleftmove #1 200 0\ncall CMWaterClick\ntimer-limit 0\ndrag #2 #1\nwait 1000\n",
         [](const InProcessLab& lab) {
             EXPECT_EQ(Number(lab, "#1", "Amount"), 0);
             EXPECT_TRUE(Flag(lab, "#2", "Down"));
             EXPECT_EQ(Number(lab, "#2", "Amount"), 250);
         }},
        {"cylinder", "call CMCylinder10mlClick\nleftmove #1 200 0\ncall CMWaterClick\ntimer-limit 0\ndrag #2 #1\nwait 1000\n",
         [](const InProcessLab& lab) {
             EXPECT_EQ(Number(lab, "#1", "Amount"), 0);
             EXPECT_EQ(Fields(lab, "#1")["Partner"].text, "#2");
         }},
        {"rod",
         "call CMTubeClick\nleftmove #1 200 0\ncall CMWaterClick\ndrag #2 #1\nwait 1000\nclick #1\n"
         "call CMRodClick\nleftmove #3 100 0\ntimer-limit 0\ndrag #3 #1\nwait 1000\n",
         [](const InProcessLab& lab) {
             EXPECT_EQ(Fields(lab, "#3")["Partner"].text, "#1");
             EXPECT_EQ(Number(lab, "#3", "StirStep"), 1) << "the rod stands still";
         }},
        {"pen", "call CMPaperClick\nleftmove #1 100 0\ncall CMPenClick\nleftmove #2 250 0\ntimer-limit 0\ndrag #2 #1\nwait 1000\n",
         [](const InProcessLab& lab) {
             EXPECT_TRUE(Flag(lab, "#1", "HasPenInk")) << "the dot is made all the same";
             EXPECT_EQ(Number(lab, "#2", "WriteStep"), 1);
         }},
        {"marker",
         "call CMPaperClick\nleftmove #1 100 0\ncall CMMarkerClick\nleftmove #2 250 0\ntimer-limit 0\ndrag #2 #1\nwait 1000\n",
         [](const InProcessLab& lab) {
             EXPECT_TRUE(Flag(lab, "#1", "HasMarkerInk"));
             EXPECT_EQ(Number(lab, "#2", "WriteStep"), 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        InProcessLab lab;
        lab.RunScript(c.Script);
        EXPECT_EQ(lab.Player().Host().Messages, std::vector<std::string>{"No more Timers"});
        c.Stands(lab);
    }
}

} // namespace
