// Bench files: the whole bench as a versioned JSON text, written and read
// back through the fields each item class lists, so that a bench opened
// from a file goes on exactly as if the pupil had never left. The same file
// is a teacher's experiment card: a title and an instruction for the pupil,
// and any of the bench's classes placed, the strip, pen and marker included.
//
// Reading checks everything before the bench is touched: a file that is not
// a bench file, is damaged, too new or too large leaves the pupil's bench as
// it was and says why, in Greek.
#pragma once

#include "app/SolubilityForm.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace document {

inline constexpr const char* FormatName = "orventila-bench";
// Version 2 adds the lab notebook, the recording of the pupil's actions and
// each item's short-name number; version 1 files open as before, with a new
// notebook.
inline constexpr int FormatVersion = 2;
inline constexpr const char* FileExtension = ".orventila";
// Far beyond any bench a pupil makes (a hundred items take about 200 kB).
inline constexpr std::size_t LargestFile = 16u << 20;
inline constexpr std::size_t MostItems = 5000;

struct TCard {
    std::string Title;
    std::string Instruction;
    bool Empty() const { return Title.empty() && Instruction.empty(); }
};

// A host's number for each control of the bench (the waste bin included),
// unique; by default the place in the bench's list.
using TItemIds = std::function<int(const TControl&)>;

// The whole bench with its notebook and recording.
std::string SaveBench(const TSolubilityForm& form, const TCard& card = {}, const TItemIds& ids = {});

// The pupil's actions kept in a file: the bench they start from (a bench
// file's text; empty: a new laboratory) and the labsim script.
struct TRecording {
    std::string Start;
    std::string Script;
};

struct TLoaded {
    TCard Card;
    // The new bench's controls with their numbers in the file.
    std::vector<std::pair<int, TControl*>> Items;
    // The file's recording, when it holds any action of the pupil's: a host
    // offers to replay it (document/Replay.h).
    std::optional<TRecording> Recording;
};

struct TLoadError {
    std::string Message; // for the pupil, in Greek
    std::string Detail;  // what exactly, in English, for logs and tests
};

// The recording a bench file holds, read without touching any bench;
// nothing when it holds none.
std::variant<std::optional<TRecording>, TLoadError> RecordingOf(std::string_view text);

// Replaces the form's bench with the file's, or leaves it and says why.
std::variant<TLoaded, TLoadError> LoadBench(TSolubilityForm& form, std::string_view text);

} // namespace document
