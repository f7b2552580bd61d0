// At rest, nothing runs: once the bench stops changing, no live timer is
// awake, though the laboratory keeps the rod's, a writing tool's and a
// strip's tube's timers; a bench file with such timers opened rests too.
#include "InProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct RestCase {
    const char* Name;
    std::string Script;
    std::vector<const char*> Kept; // items whose timer is kept, resting
};

const std::string PouredTube = "call CMTubeClick\nleftmove #1 100 150\ncall CMWaterClick\nleftmove #2 250 0\n"
                               "drag #2 #1\nwait 1000\nclick #1\n";

std::vector<RestCase> Cases()
{
    return {
        {"the rod after stirring", PouredTube + "call CMRodClick\nleftmove #3 400 20\ndrag #3 #1\nwait 700\nclick #1\n",
         {"#3"}},
        {"the rod stirring salt water that settled",
         "call CMTubeClick\nleftmove #1 100 150\ncall CMNaClClick\nleftmove #2 250 0\ndrag #2 #1\nwait 500\nclick #1\n"
         "call CMWaterClick\nleftmove #3 250 0\ndrag #3 #1\nwait 500\nclick #1\n"
         "call CMRodClick\nleftmove #4 400 20\ndrag #4 #1\nwait 20000\nclick #1\n",
         {"#4"}},
        {"a strip in a tube", PouredTube + "call CMPaperClick\nleftmove #3 300 0\ndrag #3 #1\nwait 700\n", {"#1"}},
        {"a strip in an empty tube", "call CMTubeClick\nleftmove #1 100 150\ncall CMPaperClick\nleftmove #2 300 0\ndrag #2 #1\n",
         {"#1"}},
        {"a pen after writing",
         "call CMPaperClick\nleftmove #1 200 100\ncall CMPenClick\nleftmove #2 400 20\ndrag #2 #1\nwait 700\nclick #2\n",
         {"#2"}},
        {"a marker after writing",
         "call CMPaperClick\nleftmove #1 200 100\ncall CMMarkerClick\nleftmove #2 400 20\ndrag #2 #1\nwait 700\nclick #2\n",
         {"#2"}},
    };
}

TTimer* KeptTimer(const InProcessLab& lab, const char* name)
{
    TControl* c = lab.Find(name);
    if (c == nullptr) return nullptr;
    for (int i = 0; i < c->ComponentCount(); ++i)
        if (auto* timer = dynamic_cast<TTimer*>(c->Components(i))) return timer;
    return nullptr;
}

TEST(RestTest, OnceNothingChangesNoTimerIsAwakeThoughTheKeptOnesLive)
{
    const std::string file = testing::TempDir() + "rest.orventila";
    for (const RestCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        InProcessLab lab;
        lab.RunScript("start\n" + c.Script + "wait 200\n");
        for (const char* kept : c.Kept) EXPECT_NE(KeptTimer(lab, kept), nullptr) << kept;
        EXPECT_FALSE(TTimerService::Instance().NextDue().has_value());
        // A file of that bench, opened, rests after at most a tick of each timer.
        lab.Run("save " + file);
        lab.Run("load " + file);
        lab.Run("wait 200");
        for (const char* kept : c.Kept) EXPECT_NE(KeptTimer(lab, kept), nullptr) << kept;
        EXPECT_FALSE(TTimerService::Instance().NextDue().has_value());
    }
    std::remove(file.c_str());
}

} // namespace
