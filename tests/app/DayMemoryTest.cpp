// A school day at the bench: cycles of a tube, a bottle, five pours and a
// cleaning, autosaved as the hosts do. What the program holds may grow by
// the notebook's record and no more: nothing kept per cleaning, no copy of
// the whole bench's text beside it. Every allocation of this test program
// is counted to see it.
#include "app/SolubilityForm.h"
#include "document/BenchFileMenu.h"
#include "platform/Host.h"
#include "platform/Timers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace {

// Bytes allocated through new and not yet deleted; a header before each
// block keeps its size.
std::atomic<long long> liveBytes{0};
constexpr std::size_t HeaderSize = alignof(std::max_align_t);

void* Allocate(std::size_t size)
{
    auto* block = static_cast<unsigned char*>(std::malloc(size + HeaderSize));
    if (block == nullptr) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    liveBytes += static_cast<long long>(size);
    return block + HeaderSize;
}

void Free(void* p) noexcept
{
    if (p == nullptr) return;
    auto* block = static_cast<unsigned char*>(p) - HeaderSize;
    liveBytes -= static_cast<long long>(*reinterpret_cast<std::size_t*>(block));
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
// The standard library takes its temporary buffers through these; a
// sanitizer's own would not carry the header that Free reads.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }

namespace {

// Says nothing and keeps no record of what it played or showed.
class QuietHost : public HeadlessHost {
public:
    void ShowMessage(const std::string&) override {}
    void PlaySound(const char*, unsigned) override {}
};

// Writes the autosave nowhere, keeping only how long it was.
class SizeOnlyFiles : public document::TBenchFileHost {
public:
    std::size_t Written = 0;
    std::string AskForFileName(TPurpose, const std::string&) override { return {}; }
    void ShowFilesMenu() override {}
    void ShowMessage(const std::string&) override {}
    void ShowCard(const std::string&, const std::string&) override {}
    bool ReadFile(const std::string&, std::size_t, std::string&) override { return false; }
    bool WriteFile(const std::string&, const std::string& text) override
    {
        Written = text.size();
        return true;
    }
    bool FileExists(const std::string&) override { return false; }
    void RemoveFile(const std::string&) override {}
    std::string AbsolutePath(const std::string& path) override { return path; }
};

class DayMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCurrentHost(&host_);
        TTimerService::Instance().Reset();
        form_ = std::make_unique<TSolubilityForm>(nullptr);
        form_->Loaded();
        form_->DoShow();
        menu_ = std::make_unique<document::TBenchFileMenu>(*form_, files_, "/autosave.orventila");
        menu_->Start({});
    }
    void TearDown() override
    {
        menu_.reset();
        form_.reset();
        SetCurrentHost(nullptr);
    }

    TScrollBox& Bench() const { return *form_->ScrollBox; }
    // The time passes in ticks, with a look for the autosave after each
    // half second, as the hosts look.
    void Wait(int ms)
    {
        for (int passed = 0; passed < ms; passed += 100) {
            TTimerService::Instance().Advance(100);
            if ((passed + 100) % 500 == 0) menu_->Autosave();
        }
        menu_->Autosave();
    }
    // Press, moves in 4-pixel steps, release, as a hand would drag.
    void Drag(TMouseButton button, int fromX, int fromY, int toX, int toY)
    {
        const TShiftState held = button == mbRight ? ssRight : ssLeft;
        Bench().MouseDown(button, held, fromX, fromY);
        const int steps = std::max(1, std::max(std::abs(toX - fromX), std::abs(toY - fromY)) / 4);
        for (int i = 1; i <= steps; ++i)
            Bench().MouseMove(held, fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
        Bench().MouseUp(button, 0, toX, toY);
    }
    // A tube, the water bottle moved beside it, five pours, a cleaning.
    void Cycle()
    {
        form_->CMTubeClick(nullptr);
        form_->CMWaterClick(nullptr);
        Drag(mbLeft, 43, 70, 243, 70);
        for (int i = 0; i < 5; ++i) {
            Drag(mbRight, 243, 70, 12, 50);
            Wait(100);
            Drag(mbLeft, 12, 50, 12, 50);
            Wait(50);
        }
        form_->CleanSB->Click();
        Wait(50);
    }
    // What the notebook's record takes as text, in a bench file.
    std::size_t RecordText() const
    {
        const TNotebook::TSaved saved = form_->Notebook.Save();
        std::size_t size = saved.Script.size();
        for (const TNoteLine& line : saved.Lines) size += line.Item.size() + line.Other.size() + line.Text.size();
        return size;
    }

    QuietHost host_;
    SizeOnlyFiles files_;
    std::unique_ptr<TSolubilityForm> form_;
    std::unique_ptr<document::TBenchFileMenu> menu_;
};

TEST_F(DayMemory, ManyCyclesOfPoursAndCleaningsGrowByLittleMoreThanTheRecord)
{
    // A few cycles first: what is made once is not growth.
    for (int i = 0; i < 3; ++i) Cycle();
    const long long heldBefore = liveBytes;
    const std::size_t recordBefore = RecordText();
    const std::size_t fileBefore = files_.Written;
    constexpr int Cycles = 30;
    for (int i = 0; i < Cycles; ++i) Cycle();
    const long long grown = liveBytes - heldBefore;
    const auto recorded = static_cast<long long>(RecordText() - recordBefore);
    ASSERT_GT(files_.Written, fileBefore) << "the autosave was written as the record grew";
    ASSERT_GT(recorded, Cycles * 2000) << "the record holds each cycle's lines and actions";
    // The record's lines are each a few strings in a growing vector: about
    // twice their text at most. Anything kept per cleaning or a copy of the
    // bench file would take as much again.
    EXPECT_LT(grown, 2 * recorded) << "grew by " << grown << " bytes for " << recorded << " bytes of record over "
                                   << Cycles << " cycles";
}

} // namespace
