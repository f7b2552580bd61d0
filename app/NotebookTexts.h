// The lab notebook's Greek texts, in one place. In a pattern {item} is the
// item's short name, {other} the other item's, {ml} millilitres ("5,0"),
// {nom} {gen} {all} the substance as "νερό", "νερού", "όλο το νερό".
#pragma once

#include "app/Notebook.h"

#include <cstdint>

namespace notebook_texts {

struct TKindText {
    TNoteKind Kind;
    const char* Word;    // stable, for files
    const char* Pattern; // the line without its time
    const char* Column;  // the kind as a heading or a CSV cell, in Greek
};

inline constexpr TKindText Kinds[] = {
    {TNoteKind::Made, "made", "{item}: ήρθε στον πάγκο", "νέο αντικείμενο"},
    {TNoteKind::ThrownAway, "thrown-away", "{item}: πετάχτηκε στον κάδο", "στον κάδο"},
    {TNoteKind::Cleaned, "cleaned", "Ο πάγκος καθαρίστηκε", "καθάρισμα"},
    {TNoteKind::Opened, "opened", "Άνοιξε αρχείο πειράματος", "άνοιγμα αρχείου"},
    {TNoteKind::PourStarted, "pour-started", "{item}: αρχίζει να πέφτει {nom} από «{other}»", "αρχή προσθήκης"},
    {TNoteKind::PourEnded, "pour-ended", "{item}: προστέθηκε {nom}, {ml} ml", "τέλος προσθήκης"},
    {TNoteKind::FillStarted, "fill-started", "{item}: αρχίζει να γεμίζει με {nom} από «{other}»", "αρχή γεμίσματος"},
    {TNoteKind::FillEnded, "fill-ended", "{item}: μπήκε {nom}, {ml} ml", "τέλος γεμίσματος"},
    {TNoteKind::StirStarted, "stir-started", "{item}: ανακατεύεται με «{other}»", "αρχή ανακατέματος"},
    {TNoteKind::StirEnded, "stir-ended", "{item}: σταμάτησε το ανακάτεμα", "τέλος ανακατέματος"},
    {TNoteKind::Marked, "marked", "{item}: σημάδι με μελάνι από «{other}»", "σημάδι"},
    {TNoteKind::InkTest, "ink-test", "{item}: μπήκε το «{other}»· {result}", "δοκιμή μελανιού"},
    {TNoteKind::Dissolved, "dissolved", "{item}: διαλύθηκε {all}", "διάλυση"},
    {TNoteKind::Saturated, "saturated", "{item}: το διάλυμα κορέστηκε· {ml} ml {gen} έμειναν αδιάλυτα", "κορεσμός"},
};

// The pure substances by code (mcWater = 1 ...).
struct TSubstanceText {
    std::uint8_t Code;
    const char* Nominative;
    const char* Genitive;
    const char* All;
};
inline constexpr TSubstanceText Substances[] = {
    {1, "νερό", "νερού", "όλο το νερό"},
    {2, "αιθανόλη", "αιθανόλης", "όλη η αιθανόλη"},
    {3, "ιώδιο", "ιωδίου", "όλο το ιώδιο"},
    {4, "αλάτι", "αλατιού", "όλο το αλάτι"},
    {5, "ζάχαρη", "ζάχαρης", "όλη η ζάχαρη"},
    {6, "γαλαζόπετρα", "γαλαζόπετρας", "όλη η γαλαζόπετρα"},
    {7, "κιμωλία", "κιμωλίας", "όλη η κιμωλία"},
};

// What a paper strip's ink did, by the tube's contents code after it went in;
// Code 0: the strip had no ink; 0xFF: anything else.
struct TInkText {
    std::uint8_t Code;
    const char* Result;
};
inline constexpr TInkText InkResults[] = {
    {20, "το μελάνι του στυλό απλώθηκε στο νερό"},
    {21, "το μελάνι του στυλό απλώθηκε στην αιθανόλη"},
    {22, "το μελάνι του μαρκαδόρου απλώθηκε στο νερό"},
    {23, "το μελάνι του μαρκαδόρου απλώθηκε στην αιθανόλη"},
    {10, "ο σωλήνας είναι άδειος· το μελάνι μένει στο χαρτί"},
    {11, "ο σωλήνας είναι άδειος· το μελάνι μένει στο χαρτί"},
    {0, "το χαρτί δεν έχει μελάνι· τίποτα δεν άλλαξε"},
    {0xFF, "τίποτα δεν άλλαξε"},
};

// The graph's legend and axes.
inline constexpr const char* GraphLiquid = "υγρό";
inline constexpr const char* GraphSolid = "αδιάλυτο στερεό";
inline constexpr const char* GraphDissolved = "διαλυμένο στερεό";
inline constexpr const char* GraphTime = "χρόνος (λεπτά:δευτερόλεπτα)";
inline constexpr const char* GraphMl = "ml";

// The printable page and the CSV heading.
inline constexpr const char* PageTitle = "Τετράδιο εργαστηρίου";
inline constexpr const char* PageEvents = "Τι έγινε";
inline constexpr const char* PageGraphs = "Γραφήματα";
inline constexpr const char* PageBench = "Ο πάγκος στο τέλος";
inline constexpr const char* CsvHeading[] = {"χρόνος", "δευτερόλεπτα", "αντικείμενο", "συμβάν", "άλλο αντικείμενο",
                                              "ουσία", "ml", "κείμενο"};
inline constexpr const char* PageTime = "χρόνος";
inline constexpr const char* PageWhat = "τι έγινε";

} // namespace notebook_texts
