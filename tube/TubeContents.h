// What a test tube can hold and what every addition turns it into: the
// contents codes, the transition tables of each kind of source, the paper
// strip's ink rule, the dissolving pairs and the drawing colours of mixtures.
// Constant data only; the tube applies it.
#pragma once

#include "platform/Types.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace TubeContents {

// What a source pours: one of the five solids or one of the two solvents.
// A cylinder pours water or ethanol according to its own code.
enum class TAddition : std::uint8_t { NaCl, Sugar, Iodine, CuSO4, Chalc, Water, Ethanol };

// The kinds of contents and of transfer, as PourMode holds them.
inline constexpr std::uint8_t pmNothing = 0;
inline constexpr std::uint8_t pmSolid = 1;
inline constexpr std::uint8_t pmLiquid = 2;
inline constexpr std::uint8_t pmMixture = 7;

// Contents codes the tube names itself (1 to 7 are the pure substances).
inline constexpr std::uint8_t ccEmpty = 0;
inline constexpr std::uint8_t ccLastCode = 23;

inline constexpr std::uint8_t NoCode = 0xFF;

// One row: contents From[0] or From[1] become To, with its colour, mode and
// hint; Unsettle marks every addition to a dissolving pair, the first meeting
// of a soluble solid and its solvent and each later pour of either, so that
// what the addition brings goes on dissolving after the source has gone.
struct TTransition {
    std::array<std::uint8_t, 2> From;
    std::uint8_t To;
    TColor Color;
    std::uint8_t PourMode;
    const char* Hint;
    bool Unsettle = false;
};

inline constexpr TColor IodineBrown = RGB(80, 50, 50);

// clang-format off
inline constexpr TTransition NaClRows[] = {
    {{0, 4},       4,  clWhite, pmSolid,   "Χλωριούχο νάτριο"},
    {{1, NoCode},  8,  clWhite, pmMixture, "Νερό, Χλωριούχο νάτριο", true},
    {{2, 9},       9,  clWhite, pmMixture, "Αιθανόλη, Χλωριούχο νάτριο"},
    {{8, NoCode},  8,  clWhite, pmMixture, "Νερό, Χλωριούχο νάτριο", true},
};
inline constexpr TTransition SugarRows[] = {
    {{0, 5},       5,  clWhite, pmSolid,   "Ζάχαρη"},
    {{1, NoCode},  12, clWhite, pmMixture, "Νερό, Ζάχαρη", true},
    {{2, 13},      13, clWhite, pmMixture, "Αιθανόλη, Ζάχαρη"},
    {{12, NoCode}, 12, clWhite, pmMixture, "Νερό, Ζάχαρη", true},
};
inline constexpr TTransition IodineRows[] = {
    {{0, 3},       3,  IodineBrown, pmSolid,   "Ιώδιο"},
    {{1, 14},      14, IodineBrown, pmMixture, "Νερό, Ιώδιο"},
    {{2, NoCode},  15, IodineBrown, pmMixture, "Αιθανόλη, Ιώδιο", true},
    {{15, NoCode}, 15, IodineBrown, pmMixture, "Αιθανόλη, Ιώδιο", true},
};
inline constexpr TTransition CuSO4Rows[] = {
    {{0, NoCode},  6,  clBlue, pmSolid,   "Θειικός χαλκός"},
    {{6, NoCode},  6,  clBlue, pmSolid,   "Θειικός χάλκός"},
    {{1, NoCode},  16, clBlue, pmMixture, "Νερό, Θειικός χαλκός", true},
    {{2, 17},      17, clBlue, pmMixture, "Αιθανόλη, Θειικός χαλκός"},
    {{16, NoCode}, 16, clBlue, pmMixture, "Νερό, Θειικός χαλκός", true},
};
inline constexpr TTransition ChalcRows[] = {
    {{0, 7},       7,  clWhite, pmSolid,   "Θρυμματισμένη κιμωλία"},
    {{1, NoCode},  18, clWhite, pmMixture, "Νερό, Θρυμματισμένη κιμωλία"},
    {{2, NoCode},  19, clWhite, pmMixture, "Αιθανόλη, Θρυμματισμένη κιμωλία"},
    {{18, NoCode}, 18, clWhite, pmMixture, "Νερό, Κιμωλία"},
    {{19, NoCode}, 19, clWhite, pmMixture, "Αιθανόλη, Κιμωλία"},
};
inline constexpr TTransition WaterRows[] = {
    {{0, 1},       1,  clWhite,  pmLiquid,  "Νερό"},
    {{3, 14},      14, clMaroon, pmMixture, "Νερό, Ιώδιο"},
    {{4, NoCode},  8,  clWhite,  pmMixture, "Νερό, Χλωριούχο νάτριο", true},
    {{8, NoCode},  8,  clWhite,  pmMixture, "Νερό, Χλωριούχο νάτριο", true},
    {{5, NoCode},  12, clWhite,  pmMixture, "Νερό, Ζάχαρη", true},
    {{12, NoCode}, 12, clWhite,  pmMixture, "Νερό, Ζάχαρη", true},
    {{6, NoCode},  16, clBlue,   pmMixture, "Νερό, Θειικός χαλκός", true},
    {{16, NoCode}, 16, clBlue,   pmMixture, "Νερό, Θειικός χαλκός", true},
    {{7, NoCode},  18, clWhite,  pmMixture, "Νερό, Θρυματισμένη κιμωλία"},
    {{18, NoCode}, 18, clWhite,  pmMixture, "Νερό, Κιμωλία"},
    {{10, 20},     20, clWhite,  pmLiquid,  "Νερό, Μελάνι από στυλό"},
    {{11, 22},     22, clWhite,  pmLiquid,  "Νερό, Μελάνι από μαρκαδόρο"},
};
inline constexpr TTransition EthanolRows[] = {
    {{0, 2},       2,  clWhite,  pmLiquid,  "Αιθανόλη"},
    {{3, NoCode},  15, clMaroon, pmMixture, "Αιθανόλη, Ιώδιο", true},
    {{15, NoCode}, 15, clMaroon, pmMixture, "Αιθανόλη, Ιώδιο", true},
    {{4, 9},       9,  clWhite,  pmMixture, "Αιθανόλη, Χλωριούχο νάτριο"},
    {{5, 13},      13, clWhite,  pmMixture, "Αιθανόλη, Ζάχαρη"},
    {{6, 17},      17, clBlue,   pmMixture, "Αιθανόλη, Θειικός χαλκός"},
    {{7, NoCode},  19, clWhite,  pmMixture, "Αιθανόλη, Θρυμματισμένη κιμωλία"},
    {{19, NoCode}, 19, clWhite,  pmMixture, "Αιθανόλη, Κιμωλία"},
    {{10, 21},     21, clWhite,  pmLiquid,  "Αιθανόλη, Μελάνι από στυλό"},
    {{11, 23},     23, clWhite,  pmLiquid,  "Αιθανόλη, Μελάνι από μαρκαδόρο"},
};
// clang-format on

// The table of an addition, in the order of TAddition.
inline constexpr std::array<std::span<const TTransition>, 7> Transitions{
    NaClRows, SugarRows, IodineRows, CuSO4Rows, ChalcRows, WaterRows, EthanolRows};

// The row that applies to contents `code`, if any.
constexpr const TTransition* FindTransition(TAddition addition, std::uint8_t code)
{
    for (const TTransition& row : Transitions[static_cast<std::size_t>(addition)])
        if (row.From[0] == code || row.From[1] == code) return &row;
    return nullptr;
}

// A tube that holds something takes a source exactly when its contents have
// a row for what the source pours (code 0 never holds anything).
constexpr bool Accepts(TAddition addition, std::uint8_t code)
{
    return code != ccEmpty && FindTransition(addition, code) != nullptr;
}

// The code of a tube after a paper strip is put in: the pen's ink is tested
// first; a strip without ink, or other contents, changes nothing.
constexpr std::uint8_t CodeWithPaper(std::uint8_t code, bool hasPenInk, bool hasMarkerInk)
{
    struct TInkRow {
        std::uint8_t Code, Pen, Marker;
    };
    constexpr TInkRow rows[] = {{0, 10, 11}, {1, 20, 22}, {2, 21, 23}};
    for (const TInkRow& row : rows) {
        if (row.Code != code) continue;
        if (hasPenInk) return row.Pen;
        if (hasMarkerInk) return row.Marker;
    }
    return code;
}

// The contents a paper strip may be put into.
constexpr bool TakesPaper(std::uint8_t code)
{
    return code <= 2;
}

// The four pairs that dissolve: S grams of solid per 100 ml of solvent, and
// the solid's density in g/ml.
struct TSaturation {
    std::uint8_t Code;
    Extended S;
    Extended Density;
};
inline constexpr TSaturation Saturations[] = {
    {8, 36, 2.16L},
    {12, 100, 1.58L},
    {16, 32, 2.3L},
    {15, 20, 4.9L},
};

constexpr std::optional<TSaturation> SaturationOf(std::uint8_t code)
{
    for (const TSaturation& row : Saturations)
        if (row.Code == code) return row;
    return std::nullopt;
}

// Colours of a mixture's undissolved solid and of its solution.
struct TMixtureColours {
    TColor Solid;
    TColor Solution;
};
constexpr TMixtureColours MixtureColours(std::uint8_t code)
{
    switch (code) {
    case 14:
    case 15: return {IodineBrown, RGB(160, 32, 0)};
    case 16: return {RGB(0, 0, 128), RGB(64, 64, 255)};
    case 17: return {RGB(0, 0, 128), clWhite};
    default: return {RGB(242, 242, 242), clWhite};
    }
}

} // namespace TubeContents
