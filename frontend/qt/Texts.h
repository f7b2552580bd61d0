// Every Greek text the Qt host itself shows the pupil, in one place.
#pragma once

#include "document/Texts.h"

namespace texts {

// The menu of the bench-file button.
inline constexpr const char* OpenEntry = "Άνοιγμα…";
inline constexpr const char* SaveEntry = "Αποθήκευση";
inline constexpr const char* SaveAsEntry = "Αποθήκευση ως…";

// The file dialogs.
inline constexpr const char* OpenCaption = "Άνοιγμα πειράματος";
inline constexpr const char* SaveCaption = "Αποθήκευση πειράματος";
inline constexpr const char* FileFilter = "Πειράματα Ορβεντίλα (*.orventila)";

// When a file cannot be used; the bench stays as it was.
// (The bench files' own table has them.)
inline constexpr const char* CannotRead = document::texts::CannotRead;
inline constexpr const char* CannotWrite = document::texts::CannotWrite;

// Screen readers: the bench, and what an item is while it is being poured
// (the items' own descriptions come from the laboratory).
inline constexpr const char* BenchName = "Πάγκος εργαστηρίου";
inline constexpr const char* PickedUp = "Σηκωμένο για άδειασμα";
inline constexpr const char* PourHere = "Εδώ θα αδειάσει";
// The tool panel's and the bench's hint for the keyboard.
inline constexpr const char* KeysHint = "F1: βοήθεια για το πληκτρολόγιο";
// The materials menu, as the button that opens it.
inline constexpr const char* MaterialsMenu = "Υλικά εργαστηρίου";

// The lab notebook's window.
inline constexpr const char* NotebookCaption = "Τετράδιο εργαστηρίου";
inline constexpr const char* NotebookLines = "Τι έγινε στον πάγκο";
inline constexpr const char* NotebookTube = "Γράφημα για:";
inline constexpr const char* NotebookNoTube = "Δεν υπάρχει ακόμα σωλήνας με γράφημα.";
inline constexpr const char* ExportCsv = "Πίνακας (CSV)";
inline constexpr const char* ExportHtml = "Σελίδα για εκτύπωση";
inline constexpr const char* ExportPng = "Γράφημα (PNG)";
inline constexpr const char* CsvFilter = "Πίνακες CSV (*.csv)";
inline constexpr const char* HtmlFilter = "Ιστοσελίδες (*.html)";
inline constexpr const char* PngFilter = "Εικόνες PNG (*.png)";
inline constexpr const char* CsvName = "τετράδιο.csv";
inline constexpr const char* HtmlName = "τετράδιο.html";
inline constexpr const char* PngName = "γράφημα.png";

// The replay's bar: the core's table has its texts (document/Texts.h).

} // namespace texts
