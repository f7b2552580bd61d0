// The material record carried by boxes, bottles, the cylinder and the tube,
// and the seven pure substances of the laboratory.
#pragma once

#include "platform/Types.h"

#include <array>
#include <cstdint>
#include <string>

// Phases of a record; no other value is used.
constexpr std::uint8_t phNone = 0;
constexpr std::uint8_t phLiquid = 2;
constexpr std::uint8_t phSolid = 3;

// Codes of the pure substances. The tube's mixing rules and the cylinder's
// filling test compare them as numbers, so the numbering is fixed.
constexpr std::uint8_t mcNone = 0;
constexpr std::uint8_t mcWater = 1;
constexpr std::uint8_t mcEthanol = 2;
constexpr std::uint8_t mcIodine = 3;
constexpr std::uint8_t mcNaCl = 4;
constexpr std::uint8_t mcSugar = 5;
constexpr std::uint8_t mcCuSO4 = 6;
constexpr std::uint8_t mcChalc = 7;

// Value semantics: copying copies every field, the name included. The
// default record (all zero, empty name) stands for nothing held.
struct TMatterial {
    std::uint8_t Code = 0;
    std::uint8_t Phase = 0;
    TColor Color = 0;
    std::string Name;

    friend bool operator==(const TMatterial&, const TMatterial&) = default;
};

struct TPureSubstance {
    std::uint8_t Code;
    std::uint8_t Phase;
    TColor Color;
    const char* Name;
};

// In code order: entry i holds code i + 1.
inline constexpr std::array<TPureSubstance, 7> PureSubstances{{
    {mcWater, phLiquid, 0xFFFFFF, "Νερό"},
    {mcEthanol, phLiquid, 0xFFFFFF, "Αιθανόλη (οινόπνευμα)"},
    {mcIodine, phSolid, RGB(80, 50, 50), "Ιώδιο"},
    {mcNaCl, phSolid, 0xFFFFFF, "Χλωριούχο νάτριο (αλάτι)"},
    {mcSugar, phSolid, 0xFFFFFF, "Ζάχαρη"},
    {mcCuSO4, phSolid, 0xFF0000, "Θειικός χαλκός (γαλαζόπετρα)"},
    {mcChalc, phSolid, 0xFFFFFF, "Κιμωλία"},
}};

// The record of pure substance `code` (1 to 7); the empty record otherwise.
inline TMatterial PureSubstance(std::uint8_t code)
{
    if (code < 1 || code > PureSubstances.size()) return {};
    const TPureSubstance& s = PureSubstances[code - 1u];
    return TMatterial{s.Code, s.Phase, s.Color, s.Name};
}
