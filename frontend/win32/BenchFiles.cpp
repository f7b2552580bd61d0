#include "frontend/win32/BenchFiles.h"

#include "frontend/qt/Texts.h"
#include "frontend/win32/Support.h"

#include <cstdio>
#include <cwchar>
#include <string_view>
#include <utility>
#include <variant>

namespace {

std::wstring Absolute(const std::wstring& path)
{
    const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring out(n, L'\0');
    const DWORD got = GetFullPathNameW(path.c_str(), n, out.data(), nullptr);
    if (got == 0 || got >= n) return path;
    out.resize(got);
    return out;
}

} // namespace

BenchFiles::BenchFiles(TSolubilityForm& form, Services services, std::wstring autosaveFile)
    : form_(&form), services_(std::move(services)), watch_([this](TComponent* gone) {
          if (gone == form_) form_ = nullptr;
      }),
      autosaveFile_(std::move(autosaveFile))
{
    watch_.Watch(form_);
    form_->OnFilesMenu = [this] { ShowMenu(); };
    cleanClick_ = form_->CleanSB->OnClick;
    form_->CleanSB->OnClick = [this](TObject* sender) {
        if (cleanClick_) cleanClick_(sender);
        Cleaned();
    };
}

BenchFiles::~BenchFiles()
{
    if (form_ == nullptr) return;
    watch_.Unwatch(form_);
    form_->OnFilesMenu = nullptr;
    form_->CleanSB->OnClick = cleanClick_;
}

std::wstring BenchFiles::UsersAutosaveFile()
{
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || *local == L'\0') return {};
    return std::wstring(local) + L"\\Orventila\\autosave" + win32::Widen(document::FileExtension);
}

std::string BenchFiles::BenchText() const
{
    if (form_ == nullptr) return {};
    // Items keep what they drew: painted first, the text does not change
    // later by the painting alone.
    form_->ScrollBox->Update();
    return document::SaveBench(*form_, card_);
}

void BenchFiles::ShowMenu()
{
    if (!services_.ChooseFromMenu) return;
    switch (services_.ChooseFromMenu()) {
    case 0: {
        const std::wstring path = services_.AskForFile(Purpose::Open, currentFile_);
        if (!path.empty()) Open(path);
        break;
    }
    case 1: Save(); break;
    case 2: SaveAs(); break;
    default: break;
    }
}

bool BenchFiles::Load(const std::wstring& path, bool fromAutosave)
{
    if (form_ == nullptr) return false;
    std::string bytes;
    if (!win32::ReadBounded(path, document::LargestFile, bytes)) {
        if (!fromAutosave) services_.ShowMessage(texts::CannotRead);
        return false;
    }
    const auto result = document::LoadBench(*form_, bytes);
    if (const auto* error = std::get_if<document::TLoadError>(&result)) {
        if (fromAutosave)
            std::fprintf(stderr, "orventila: the autosaved bench %s is not usable (%s); starting fresh\n",
                         win32::Narrow(path).c_str(), error->Detail.c_str());
        else
            services_.ShowMessage(error->Message);
        return false;
    }
    card_ = std::get<document::TLoaded>(result).Card;
    if (fromAutosave) {
        autosaved_ = BenchText();
        return true;
    }
    currentFile_ = Absolute(path);
    // The opened bench is the one to bring back after a crash.
    autosaved_.clear();
    if (!card_.Empty()) services_.ShowCard(card_.Title, card_.Instruction);
    return true;
}

bool BenchFiles::Open(const std::wstring& path)
{
    return Load(path, false);
}

bool BenchFiles::SaveTo(const std::wstring& path)
{
    if (form_ == nullptr) return false;
    if (!win32::WriteAtomically(path, BenchText())) {
        services_.ShowMessage(texts::CannotWrite);
        return false;
    }
    currentFile_ = Absolute(path);
    return true;
}

bool BenchFiles::Save()
{
    return currentFile_.empty() ? SaveAs() : SaveTo(currentFile_);
}

bool BenchFiles::SaveAs()
{
    const std::wstring suggested =
        currentFile_.empty() ? L"πείραμα" + win32::Widen(document::FileExtension) : currentFile_;
    const std::wstring path = services_.AskForFile(Purpose::Save, suggested);
    return !path.empty() && SaveTo(path);
}

void BenchFiles::Start(const std::wstring& file)
{
    if (form_ == nullptr) return;
    autosaved_ = BenchText();
    if (!file.empty()) {
        Open(file);
        return;
    }
    if (autosaveFile_.empty() || GetFileAttributesW(autosaveFile_.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    if (!Load(autosaveFile_, true)) DeleteFileW(autosaveFile_.c_str());
}

void BenchFiles::Autosave()
{
    if (form_ == nullptr || autosaveFile_.empty()) return;
    std::string text = BenchText();
    if (text == autosaved_) return;
    if (!win32::WriteAtomically(autosaveFile_, text)) return; // tried again at the next change
    autosaved_ = std::move(text);
}

void BenchFiles::ForgetAutosave()
{
    if (!autosaveFile_.empty()) DeleteFileW(autosaveFile_.c_str());
    autosaved_ = BenchText();
}

void BenchFiles::Cleaned()
{
    // A fresh bench: no card, and save asks for a name again.
    card_ = {};
    currentFile_.clear();
    ForgetAutosave();
}

void BenchFiles::Closed()
{
    ForgetAutosave();
    autosaveFile_.clear();
}
