// The Windows program's bench files, with the dialogs, menu and message
// boxes answered by the test: save and open again, a card, a bad file, and
// the autosave that outlives a crash but not a cleaning or a closed window.
#include "frontend/win32/BenchFiles.h"
#include "frontend/win32/Support.h"
#include "platform/Host.h"
#include "platform/Timers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Drives BenchFiles against a real form and real files in a temporary folder. The fields answer_
// and choice_ are what the pupil would reply, while asked_, messages_ and cards_ record what the
// program showed.
class BenchFileMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCurrentHost(&host_);
        TTimerService::Instance().Reset();
        app_ = std::make_unique<TApplication>();
        Application = app_.get();
        Application->CreateForm(form_);
        form_->DoShow();
        wchar_t temp[MAX_PATH];
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        // The process id keeps runs at the same time apart. Only the paths are made here, not the
        // folders, so the first write has to create them.
        folder_ = std::wstring(temp) + L"orventila-files-" + std::to_wstring(GetCurrentProcessId());
        autosave_ = folder_ + L"\\kept\\autosave.orventila";
    }
    void TearDown() override
    {
        // BenchFiles was built on *form_, so it goes before the application and its form.
        files_.reset();
        Application = nullptr;
        app_.reset();
        SetCurrentHost(nullptr);
        // RemoveDirectoryW removes only empty folders, hence files first, then the inner folder,
        // then the outer. Deleting a file that a test never wrote simply fails and is ignored.
        for (const std::wstring& f : created_) DeleteFileW(f.c_str());
        DeleteFileW(autosave_.c_str());
        RemoveDirectoryW((folder_ + L"\\kept").c_str());
        RemoveDirectoryW(folder_.c_str());
    }

    // Kept out of SetUp so that a test can put an autosave in place first, or call it twice to
    // play a restart over the same autosave.
    void Make()
    {
        BenchFiles::Services s;
        // The lambdas read the fields when called, so a test can change its reply between clicks
        // without a new Make.
        s.AskForFile = [this](BenchFiles::Purpose purpose, const std::wstring& suggested) {
            asked_.push_back({purpose, suggested});
            return answer_;
        };
        s.ShowMessage = [this](const std::string& text) { messages_.push_back(text); };
        s.ShowCard = [this](const std::string& title, const std::string& instruction) {
            cards_.push_back(title + "|" + instruction);
        };
        s.ChooseFromMenu = [this] { return choice_; };
        files_ = std::make_unique<BenchFiles>(*form_, std::move(s), autosave_);
    }

    // Creates no file, just notes the path so that TearDown deletes whatever is written there.
    std::wstring Path(const wchar_t* name)
    {
        std::wstring path = folder_ + L"\\" + name;
        created_.push_back(path);
        return path;
    }
    std::size_t Items() const { return form_->ScrollBox->ControlList().size(); }
    bool Exists(const std::wstring& path) const { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    HeadlessHost host_;
    std::unique_ptr<TApplication> app_;
    TSolubilityForm* form_ = nullptr;
    std::unique_ptr<BenchFiles> files_;
    std::wstring folder_;
    std::wstring autosave_;
    std::vector<std::wstring> created_;
    std::vector<std::pair<BenchFiles::Purpose, std::wstring>> asked_;
    std::wstring answer_;
    std::vector<std::string> messages_;
    std::vector<std::string> cards_;
    // The menu entry to pick: 0 opens, 1 saves, -1 is a menu dismissed without a choice.
    int choice_ = -1;
};

TEST_F(BenchFileMenu, TheMenuSavesAsUnderAGreekNameAndOpensItAgain)
{
    Make();
    files_->Start(L"");
    form_->CMTubeClick(nullptr);
    form_->CMWaterClick(nullptr);
    const std::size_t items = Items();
    answer_ = Path(L"πείραμα δοκιμής.orventila");
    choice_ = 1; // save: no name yet, so it asks
    form_->FilesSB->Click();
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].first, BenchFiles::Purpose::Save);
    EXPECT_EQ(asked_[0].second, L"πείραμα.orventila");
    ASSERT_TRUE(Exists(answer_));
    // The current file is the path answered, not the name suggested.
    EXPECT_EQ(files_->CurrentFile(), answer_);

    choice_ = 1; // save again: to the same file, without asking
    form_->FilesSB->Click();
    EXPECT_EQ(asked_.size(), 1u);

    form_->CleanSB->Click();
    EXPECT_LT(Items(), items);
    EXPECT_TRUE(files_->CurrentFile().empty());
    choice_ = 0; // open
    // answer_ still holds the path saved above, so the dialog gives back the same file and the
    // item count must return to what it was.
    form_->FilesSB->Click();
    ASSERT_EQ(asked_.size(), 2u);
    EXPECT_EQ(asked_[1].first, BenchFiles::Purpose::Open);
    EXPECT_EQ(Items(), items);
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(cards_.empty());

    choice_ = -1; // dismissed: nothing asked
    form_->FilesSB->Click();
    EXPECT_EQ(asked_.size(), 2u);
}

TEST_F(BenchFileMenu, ACardShowsAndABadFileLeavesTheBenchAsItWas)
{
    Make();
    files_->Start(L"");
    const std::wstring card = Path(L"card.orventila");
    // Written by hand rather than saved by the program, so the card and its empty item list are
    // known exactly.
    ASSERT_TRUE(win32::WriteAtomically(
        card, R"({"format":"orventila-bench","version":1,"card":{"title":"Τίτλος","instruction":"Ρίξε νερό."},"items":[]})"));
    ASSERT_TRUE(files_->Open(card));
    EXPECT_EQ(cards_, std::vector<std::string>{"Τίτλος|Ρίξε νερό."});

    // The card's bench has no items of its own; adding a tube makes a difference that a failed
    // open could lose.
    form_->CMTubeClick(nullptr);
    const std::size_t items = Items();
    const std::wstring bad = Path(L"bad.orventila");
    ASSERT_TRUE(win32::WriteAtomically(bad, "{not json"));
    EXPECT_FALSE(files_->Open(bad));
    EXPECT_FALSE(files_->Open(folder_ + L"\\missing.orventila"));
    // One message for each failure, unreadable text and then a missing file.
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[1], "Δεν μπόρεσα να διαβάσω το αρχείο.");
    EXPECT_EQ(Items(), items);
    // The card stays with the bench it came with.
    EXPECT_EQ(files_->CurrentFile(), card);
}

TEST_F(BenchFileMenu, TheAutosaveFollowsChangesAndComesBackAfterACrash)
{
    Make();
    files_->Start(L"");
    // Called directly, so the test waits for no timer.
    files_->Autosave();
    EXPECT_FALSE(Exists(autosave_)) << "a fresh bench is nothing to keep";
    form_->CMNaClClick(nullptr);
    files_->Autosave();
    ASSERT_TRUE(Exists(autosave_));
    const std::size_t items = Items();

    // A crash: the program is gone without closing its window.
    files_.reset();
    // With no BenchFiles alive, this empties the bench but leaves the autosave on disk. The same
    // click further down, with one alive, deletes it.
    form_->CleanSB->Click();
    Make();
    files_->Start(L"");
    EXPECT_EQ(Items(), items);

    // Cleaning forgets it, and so does closing the window.
    form_->CleanSB->Click();
    EXPECT_FALSE(Exists(autosave_));
    form_->CMNaClClick(nullptr);
    files_->Autosave();
    EXPECT_TRUE(Exists(autosave_));
    // Closed is the orderly end and removes the file; destroying the object, as in the crash
    // above, does not.
    files_->Closed();
    EXPECT_FALSE(Exists(autosave_));
}

TEST_F(BenchFileMenu, ADamagedAutosaveIsThrownAwayAndTheBenchStartsFresh)
{
    // Must come before Start, which is where the autosave is read.
    ASSERT_TRUE(win32::WriteAtomically(autosave_, "damaged"));
    Make();
    // Counted before Start, so anything taken from the damaged file would show as a difference.
    const std::size_t fresh = Items();
    files_->Start(L"");
    EXPECT_EQ(Items(), fresh);
    EXPECT_FALSE(Exists(autosave_));
    EXPECT_TRUE(messages_.empty()) << "the pupil is not troubled with it";
}

} // namespace
