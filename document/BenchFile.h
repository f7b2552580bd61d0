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
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace document {

inline constexpr const char* FormatName = "orventila-bench";
inline constexpr int FormatVersion = 1;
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

std::string SaveBench(const TSolubilityForm& form, const TCard& card = {}, const TItemIds& ids = {});

struct TLoaded {
    TCard Card;
    // The new bench's controls with their numbers in the file.
    std::vector<std::pair<int, TControl*>> Items;
};

struct TLoadError {
    std::string Message; // for the pupil, in Greek
    std::string Detail;  // what exactly, in English, for logs and tests
};

// Replaces the form's bench with the file's, or leaves it and says why.
std::variant<TLoaded, TLoadError> LoadBench(TSolubilityForm& form, std::string_view text);

} // namespace document
