// The file button's menu as every host has it, with the host's dialogs,
// boxes and files played by the test: what is asked, what is said, what is
// written and what is kept for after a crash.
#include "app/SolubilityForm.h"
#include "document/BenchFileMenu.h"
#include "document/Texts.h"
#include "platform/Host.h"
#include "platform/Timers.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using document::TBenchFileHost;
using document::TBenchFileMenu;

// Files in memory; a path is absolute when it starts with '/'.
class FakeHost : public TBenchFileHost {
public:
    // Keys are paths exactly as the menu passed them: a relative name and its absolute form are
    // two separate entries, which the first save test relies on.
    std::map<std::string, std::string> Files;
    bool WritesFail = false;
    // One answer serves both the open and the save dialog and stays until changed; an empty string
    // plays a cancelled dialog.
    std::string Answer; // what the dialog gives back
    std::vector<std::pair<TPurpose, std::string>> Asked;
    std::vector<std::string> Said; // messages, cards ("card Title|Instruction") and opened files, in order
    int MenusShown = 0;
    // Counts successful writes only. Tests also put entries straight into Files, which leaves this
    // count alone.
    int Writes = 0;

    std::string AskForFileName(TPurpose purpose, const std::string& suggested) override
    {
        Asked.emplace_back(purpose, suggested);
        return Answer;
    }
    void ShowFilesMenu() override { ++MenusShown; }
    void ShowMessage(const std::string& text) override { Said.push_back(text); }
    void ShowCard(const std::string& title, const std::string& instruction) override
    {
        Said.push_back("card " + title + "|" + instruction);
    }
    // Hands over at most limit + 1 bytes, so a caller can tell a file over the limit from one that
    // just fits. A missing path returns false and leaves bytes untouched.
    bool ReadFile(const std::string& path, std::size_t limit, std::string& bytes) override
    {
        const auto f = Files.find(path);
        if (f == Files.end()) return false;
        bytes = f->second.substr(0, limit + 1);
        return true;
    }
    // A failing write returns before anything is counted or stored, so an earlier text under the
    // same path survives.
    bool WriteFile(const std::string& path, const std::string& text) override
    {
        if (WritesFail) return false;
        ++Writes;
        Files[path] = text;
        return true;
    }
    bool FileExists(const std::string& path) override { return Files.count(path) != 0; }
    void RemoveFile(const std::string& path) override { Files.erase(path); }
    // "lesson.orventila" becomes "/work/lesson.orventila", while "/first.orventila" is returned
    // unchanged. An empty path reads the string's terminating zero and gives "/work/".
    std::string AbsolutePath(const std::string& path) override { return path[0] == '/' ? path : "/work/" + path; }
    void Opened(const document::TLoaded& loaded) override
    {
        Said.push_back("opened " + std::to_string(loaded.Items.size()));
    }
};

constexpr const char* Autosave = "/data/autosave.orventila";

class BenchFileMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host must be current before the form is built, and the timer service is one instance
        // shared by the whole process, so what an earlier test left there is cleared first.
        SetCurrentHost(&headless_);
        TTimerService::Instance().Reset();
        form_ = std::make_unique<TSolubilityForm>(nullptr);
        form_->Loaded();
        form_->DoShow();
        menu_ = std::make_unique<TBenchFileMenu>(*form_, host_, Autosave);
    }
    // Takes things down in reverse: the menu refers to the form, and the headless host stays
    // current until the form is gone.
    void TearDown() override
    {
        menu_.reset();
        form_.reset();
        SetCurrentHost(nullptr);
    }
    std::size_t Items() const { return form_->ScrollBox->ControlList().size(); }
    // The saved text is the tests' measure of a bench: two benches count as the same when their
    // texts are equal.
    std::string Bench() const
    {
        form_->ScrollBox->Update();
        return document::SaveBench(*form_);
    }

    HeadlessHost headless_;
    FakeHost host_;
    std::unique_ptr<TSolubilityForm> form_;
    std::unique_ptr<TBenchFileMenu> menu_;
};

TEST_F(BenchFileMenuTest, TheFileButtonAsksTheHostForItsMenu)
{
    form_->FilesSB->Click();
    EXPECT_EQ(host_.MenusShown, 1);
    // Destroying the menu must unhook it from the button, or the second click would call into a
    // dead object. The host outlives the menu, so its count can still be read.
    menu_.reset();
    form_->FilesSB->Click();
    EXPECT_EQ(host_.MenusShown, 1) << "a menu gone leaves the button alone";
}

TEST_F(BenchFileMenuTest, SavingAsksOnceThenWritesToTheSameFileAndCancellingWritesNothing)
{
    form_->CMTubeClick(nullptr);
    host_.Answer.clear(); // cancelled
    EXPECT_FALSE(menu_->Save());
    ASSERT_EQ(host_.Asked.size(), 1u);
    // With no current file the dialog starts from a default name. The cancel makes Save return
    // false.
    EXPECT_EQ(host_.Asked[0], std::make_pair(TBenchFileHost::TPurpose::Save, std::string("πείραμα.orventila")));
    EXPECT_TRUE(host_.Files.empty());
    EXPECT_TRUE(menu_->CurrentFile().empty());

    host_.Answer = "lesson.orventila";
    menu_->Choose(TBenchFileMenu::TEntry::Save);
    // The answer is written under the name as given, but remembered as an absolute path. The next
    // save therefore goes to "/work/lesson.orventila", a second entry in the fake's map.
    EXPECT_EQ(menu_->CurrentFile(), "/work/lesson.orventila");
    EXPECT_EQ(host_.Files.at("lesson.orventila"), Bench());

    form_->CMWaterClick(nullptr);
    menu_->Choose(TBenchFileMenu::TEntry::Save);
    // The two questions so far are the cancelled one and the one answered with a name; this save
    // adds none.
    EXPECT_EQ(host_.Asked.size(), 2u) << "a bench with a file is saved without asking";
    EXPECT_EQ(host_.Files.at("/work/lesson.orventila"), Bench());

    host_.Answer = "/elsewhere.orventila";
    menu_->Choose(TBenchFileMenu::TEntry::SaveAs);
    ASSERT_EQ(host_.Asked.size(), 3u);
    EXPECT_EQ(host_.Asked[2].second, "/work/lesson.orventila") << "save as starts at the current file";
    EXPECT_EQ(menu_->CurrentFile(), "/elsewhere.orventila");
    EXPECT_TRUE(host_.Said.empty());
}

TEST_F(BenchFileMenuTest, AFailedWriteIsToldAndTheCurrentFileStays)
{
    host_.Answer = "/first.orventila";
    ASSERT_TRUE(menu_->SaveAs());
    host_.WritesFail = true;
    host_.Answer = "/second.orventila";
    EXPECT_FALSE(menu_->SaveAs());
    // Save still has "/first.orventila" as its file, so it fails on the write and not on a
    // cancelled dialog. Each failed attempt gives its own message, hence two.
    EXPECT_FALSE(menu_->Save());
    EXPECT_EQ(host_.Said, (std::vector<std::string>{document::texts::CannotWrite, document::texts::CannotWrite}));
    EXPECT_EQ(menu_->CurrentFile(), "/first.orventila");
}

TEST_F(BenchFileMenuTest, OpeningShowsTheCardThenTellsTheHostAndBadFilesLeaveTheBench)
{
    form_->CMTubeClick(nullptr);
    form_->CMWaterClick(nullptr);
    // Taken before any file is opened, so the end of the test can compare the reopened bench with
    // it.
    const std::string saved = Bench();
    host_.Files["/two.orventila"] = saved;
    host_.Files["/card.orventila"] =
        R"({"format":"orventila-bench","version":1,"card":{"title":"Τίτλος","instruction":"Ρίξε νερό."},"items":[]})";
    host_.Files["/bad.orventila"] = "{not json";

    host_.Answer = "/card.orventila";
    menu_->Choose(TBenchFileMenu::TEntry::Open);
    EXPECT_EQ(host_.Asked.back(), std::make_pair(TBenchFileHost::TPurpose::Open, std::string()));
    // The order matters: the card is shown before the host hears of the opening. The file's item
    // list is empty, hence "opened 0".
    EXPECT_EQ(host_.Said, (std::vector<std::string>{"card Τίτλος|Ρίξε νερό.", "opened 0"}));
    EXPECT_EQ(menu_->CurrentFile(), "/card.orventila");

    // Counted after the card file replaced the bench; both failed opens below must leave this
    // number as it is.
    const std::size_t items = Items();
    host_.Said.clear();
    EXPECT_FALSE(menu_->Open("/bad.orventila"));
    EXPECT_FALSE(menu_->Open("/missing.orventila"));
    ASSERT_EQ(host_.Said.size(), 2u);
    // Two kinds of failure are told apart: bytes that were read but do not parse get their own
    // message, while a file that cannot be read gets the general one.
    EXPECT_NE(host_.Said[0], document::texts::CannotRead) << "a damaged file says what is wrong with it";
    EXPECT_EQ(host_.Said[1], document::texts::CannotRead);
    EXPECT_EQ(Items(), items);
    EXPECT_EQ(menu_->CurrentFile(), "/card.orventila");

    host_.Said.clear();
    host_.Answer.clear(); // open cancelled
    menu_->Choose(TBenchFileMenu::TEntry::Open);
    EXPECT_EQ(host_.Asked.back().second, "/card.orventila") << "open starts at the current file";
    EXPECT_TRUE(host_.Said.empty());

    ASSERT_TRUE(menu_->Open("/two.orventila"));
    // Three items: the tube and the bottle from the clicks, and the one already on a fresh bench.
    EXPECT_EQ(host_.Said, std::vector<std::string>{"opened 3"}) << "no card: none shown";
    EXPECT_EQ(Bench(), saved);
}

TEST_F(BenchFileMenuTest, TheAutosaveIsWrittenOnlyAfterAChangeAndTriedAgainAfterAFailure)
{
    menu_->Start("");
    menu_->Autosave();
    EXPECT_EQ(host_.Writes, 0) << "a fresh bench is nothing to keep";

    form_->CMNaClClick(nullptr);
    host_.WritesFail = true;
    // The failed attempt must not mark the change as kept. Otherwise the next call would find
    // nothing to do and the salt would be missing after a crash.
    menu_->Autosave();
    EXPECT_FALSE(host_.FileExists(Autosave));
    host_.WritesFail = false;
    menu_->Autosave();
    EXPECT_EQ(host_.Files[Autosave], Bench()) << "a failed autosave is written at the next look";
    menu_->Autosave();
    EXPECT_EQ(host_.Writes, 1) << "nothing changed: nothing written";

    // An opened file is kept at the next look, even unchanged since.
    host_.Files["/two.orventila"] = host_.Files[Autosave];
    // The file's text equals the autosave already stored, so the second write comes from the
    // opening itself and not from a difference in content.
    ASSERT_TRUE(menu_->Open("/two.orventila"));
    menu_->Autosave();
    EXPECT_EQ(host_.Writes, 2);
}

TEST_F(BenchFileMenuTest, AfterACrashTheAutosaveComesBackWithoutItsCardOrFile)
{
    form_->CMTubeClick(nullptr);
    form_->CMSugarClick(nullptr);
    const std::string kept = Bench();
    host_.Files[Autosave] = kept;
    form_->CleanSB->Click(); // forgets the autosave: put it back as a crash would leave it
    host_.Files[Autosave] = kept;
    // Makes sure the cleaned bench really differs, so that the match after Start can only come
    // from reading the autosave.
    ASSERT_NE(Bench(), kept);

    menu_->Start("");
    EXPECT_EQ(Bench(), kept);
    // With no current file, the next Save asks for a name instead of writing over the autosave.
    EXPECT_TRUE(menu_->CurrentFile().empty());
    EXPECT_TRUE(host_.Said.empty()) << "no card, no message, nothing opened";
    menu_->Autosave();
    EXPECT_EQ(host_.Writes, 0) << "the bench just read back is not written again";
}

TEST_F(BenchFileMenuTest, ADamagedAutosaveIsRemovedSilentlyAndAFileNamedAtStartWins)
{
    host_.Files[Autosave] = "damaged";
    const std::size_t fresh = Items();
    menu_->Start("");
    // An autosave that cannot be parsed leaves the fresh bench in place. It is also deleted, so it
    // is not met again at the next start.
    EXPECT_EQ(Items(), fresh);
    EXPECT_FALSE(host_.FileExists(Autosave));
    EXPECT_TRUE(host_.Said.empty());

    form_->CMTubeClick(nullptr);
    host_.Files["/given.orventila"] = Bench();
    form_->CleanSB->Click();
    // Placed after the clean click, because cleaning removes the autosave. Start then has both a
    // named file and an autosave to choose from.
    host_.Files[Autosave] = "whatever was kept";
    menu_->Start("/given.orventila");
    EXPECT_EQ(menu_->CurrentFile(), "/given.orventila");
    EXPECT_EQ(Bench(), host_.Files["/given.orventila"]);
}

TEST_F(BenchFileMenuTest, CleaningForgetsTheFileTheCardAndTheAutosaveAndClosingStopsIt)
{
    const std::size_t fresh = Items();
    host_.Files["/card.orventila"] =
        R"({"format":"orventila-bench","version":1,"card":{"title":"Τίτλος","instruction":"Ρίξε νερό."},"items":[]})";
    ASSERT_TRUE(menu_->Open("/card.orventila"));
    form_->CMTubeClick(nullptr);
    menu_->Autosave();
    ASSERT_TRUE(host_.FileExists(Autosave));

    form_->CleanSB->Click();
    EXPECT_EQ(Items(), fresh) << "the clean button still cleans";
    EXPECT_FALSE(host_.FileExists(Autosave));
    EXPECT_TRUE(menu_->CurrentFile().empty());
    host_.Answer = "/after.orventila";
    // The current file was forgotten, so Save asks again and takes the new answer.
    ASSERT_TRUE(menu_->Save());
    // The title can only come from the opened card, so its absence from the saved text shows that
    // the card was dropped too.
    EXPECT_EQ(host_.Files["/after.orventila"].find("Τίτλος"), std::string::npos) << "the card went with the bench";

    form_->CMTubeClick(nullptr);
    menu_->Closed();
    EXPECT_FALSE(host_.FileExists(Autosave));
    // A change after Closed would normally be due for writing, so this checks that Autosave has
    // stopped for good.
    form_->CMWaterClick(nullptr);
    menu_->Autosave();
    EXPECT_FALSE(host_.FileExists(Autosave)) << "a closed window keeps nothing for the next start";
}

TEST_F(BenchFileMenuTest, GoneTheMenuTheCleanButtonIsItsOwnAndGoneTheFormTheMenuDoesNothing)
{
    form_->CMTubeClick(nullptr);
    menu_->Autosave();
    menu_.reset();
    form_->CleanSB->Click();
    EXPECT_TRUE(host_.FileExists(Autosave)) << "a menu gone removes nothing";

    menu_ = std::make_unique<TBenchFileMenu>(*form_, host_, Autosave);
    // The form goes first here, the reverse of TearDown, so each call below meets a menu without a
    // bench.
    form_.reset();
    EXPECT_FALSE(menu_->HasBench());
    // A usable name is ready, so a Save that went ahead would leave a file behind; the check on
    // "/late.orventila" would catch it.
    host_.Answer = "/late.orventila";
    EXPECT_FALSE(menu_->Save());
    EXPECT_FALSE(menu_->Open("/late.orventila"));
    menu_->Autosave();
    menu_->Start("");
    EXPECT_FALSE(host_.FileExists("/late.orventila"));
    menu_.reset(); // touches no form
}

} // namespace
