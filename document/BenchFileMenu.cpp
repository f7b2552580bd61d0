/*
 * Moves the bench between the form and files: BenchText turns the form into text for the host to
 * write, and Load hands text the host has read to LoadBench. Two pieces of state steer this:
 * currentFile_ decides whether saving asks for a name, and autosaved_ decides whether an autosave
 * writes at all. Start should run before the first Autosave, because it records what the untouched
 * bench looks like. Once the form is gone form_ is null, and loading, writing and autosaving
 * return early.
 */
#include "document/BenchFileMenu.h"

#include "document/Texts.h"

#include <cstdio>
#include <functional>
#include <string_view>
#include <utility>
#include <variant>

namespace document {

std::string TBenchFileMenu::NewFileName()
{
    return std::string("πείραμα") + FileExtension;
}

TBenchFileMenu::TKept TBenchFileMenu::TKept::Of(const std::string& text)
{
    return {text.size(), std::hash<std::string_view>{}(text)};
}

TBenchFileMenu::TBenchFileMenu(TSolubilityForm& form, TBenchFileHost& host, std::string autosaveFile)
    : form_(&form), host_(host), watch_([this](TComponent* gone) {
          // The form may be destroyed first; a null form_ keeps the destructor from touching its
          // handlers.
          if (gone == form_) form_ = nullptr;
      }),
      autosaveFile_(std::move(autosaveFile))
{
    watch_.Watch(form_);
    form_->OnFilesMenu = [this] { host_.ShowFilesMenu(); };
    // The earlier handler is kept before it is replaced and runs first on a click, so Cleaned
    // takes its fingerprint from the bench after that handler has run.
    cleanClick_ = form_->CleanSB->OnClick;
    form_->CleanSB->OnClick = [this](TObject* sender) {
        if (cleanClick_) cleanClick_(sender);
        Cleaned();
    };
}

// Both handlers capture this, so neither may stay on a form that outlives the menu.
TBenchFileMenu::~TBenchFileMenu()
{
    if (form_ == nullptr) return;
    watch_.Unwatch(form_);
    form_->OnFilesMenu = nullptr;
    form_->CleanSB->OnClick = cleanClick_;
}

std::string TBenchFileMenu::BenchText() const
{
    if (form_ == nullptr) return {};
    // Items keep what they drew: painted first, the text does not change
    // later by the painting alone.
    form_->ScrollBox->Update();
    return SaveBench(*form_, card_);
}

void TBenchFileMenu::Choose(TEntry entry)
{
    switch (entry) {
    case TEntry::Open: {
        const std::string path = host_.AskForFileName(TBenchFileHost::TPurpose::Open, currentFile_);
        if (!path.empty()) Open(path);
        break;
    }
    case TEntry::Save: Save(); break;
    case TEntry::SaveAs: SaveAs(); break;
    }
}

// The menu's own state changes only after LoadBench succeeds, so a failed load keeps the old card,
// file name and fingerprint. Failures of an autosave are never shown to the pupil.
bool TBenchFileMenu::Load(const std::string& path, bool fromAutosave)
{
    if (form_ == nullptr) return false;
    std::string bytes;
    if (!host_.ReadFile(path, LargestFile, bytes)) {
        if (!fromAutosave) host_.ShowMessage(texts::CannotRead);
        return false;
    }
    const auto result = LoadBench(*form_, bytes);
    if (const auto* error = std::get_if<TLoadError>(&result)) {
        if (fromAutosave)
            std::fprintf(stderr, "orventila: the autosaved bench %s is not usable (%s); starting fresh\n", path.c_str(),
                         error->Detail.c_str());
        else
            host_.ShowMessage(error->Message);
        return false;
    }
    const auto& loaded = std::get<TLoaded>(result);
    card_ = loaded.Card;
    if (fromAutosave) {
        // Fingerprinted as it would be written now, so the next Autosave does not rewrite an
        // unchanged bench. currentFile_ is left alone: a restored bench has no file name yet, and
        // Save asks for one.
        autosaved_ = TKept::Of(BenchText());
        return true;
    }
    currentFile_ = host_.AbsolutePath(path);
    // The opened bench is the one to bring back after a crash.
    autosaved_.reset();
    if (!card_.Empty()) host_.ShowCard(card_.Title, card_.Instruction);
    host_.Opened(loaded);
    return true;
}

bool TBenchFileMenu::Open(const std::string& path)
{
    return Load(path, false);
}

bool TBenchFileMenu::SaveTo(const std::string& path)
{
    if (form_ == nullptr) return false;
    if (!host_.WriteFile(path, BenchText())) {
        host_.ShowMessage(texts::CannotWrite);
        return false;
    }
    // Set only after the write succeeded: a failed save under a new name leaves Save pointing at
    // the former file.
    currentFile_ = host_.AbsolutePath(path);
    return true;
}

bool TBenchFileMenu::Save()
{
    return currentFile_.empty() ? SaveAs() : SaveTo(currentFile_);
}

bool TBenchFileMenu::SaveAs()
{
    const std::string path =
        host_.AskForFileName(TBenchFileHost::TPurpose::Save, currentFile_.empty() ? NewFileName() : currentFile_);
    return !path.empty() && SaveTo(path);
}

void TBenchFileMenu::Start(const std::string& file)
{
    if (form_ == nullptr) return;
    // Without this, autosaved_ would be empty and the first Autosave would write a bench nobody
    // has touched.
    autosaved_ = TKept::Of(BenchText());
    if (!file.empty()) {
        // A file named at the start wins over the autosave even when it fails to open.
        Open(file);
        return;
    }
    if (autosaveFile_.empty() || !host_.FileExists(autosaveFile_)) return;
    if (!Load(autosaveFile_, true)) host_.RemoveFile(autosaveFile_);
}

void TBenchFileMenu::Autosave()
{
    if (form_ == nullptr || autosaveFile_.empty()) return;
    const std::string text = BenchText();
    const TKept kept = TKept::Of(text);
    // An empty autosaved_, as after opening a file, equals no fingerprint, so the next call
    // writes.
    if (kept == autosaved_) return;
    if (!host_.WriteFile(autosaveFile_, text)) return; // tried again at the next change
    autosaved_ = kept;
}

void TBenchFileMenu::ForgetAutosave()
{
    if (!autosaveFile_.empty()) host_.RemoveFile(autosaveFile_);
    // Taken after the removal, so the bench as it stands does not bring the file back; only a
    // later change does.
    autosaved_ = TKept::Of(BenchText());
}

void TBenchFileMenu::Cleaned()
{
    // A fresh bench: no card, and save asks for a name again.
    card_ = {};
    currentFile_.clear();
    ForgetAutosave();
}

void TBenchFileMenu::Closed()
{
    // The path is cleared last, since the removal needs it; with it empty, later Autosave calls do
    // nothing.
    ForgetAutosave();
    autosaveFile_.clear();
}

} // namespace document
