// Every Greek text the Qt host itself shows the pupil, in one place.
#pragma once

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
inline constexpr const char* CannotRead = "Δεν μπόρεσα να διαβάσω το αρχείο.";
inline constexpr const char* CannotWrite = "Δεν μπόρεσα να αποθηκεύσω το πείραμα σε αυτό το αρχείο.";

// Screen readers: the bench, and what an item is while it is being poured
// (the items' own descriptions come from the laboratory).
inline constexpr const char* BenchName = "Πάγκος εργαστηρίου";
inline constexpr const char* PickedUp = "Σηκωμένο για άδειασμα";
inline constexpr const char* PourHere = "Εδώ θα αδειάσει";
// The tool panel's and the bench's hint for the keyboard.
inline constexpr const char* KeysHint = "F1: βοήθεια για το πληκτρολόγιο";
// The materials menu, as the button that opens it.
inline constexpr const char* MaterialsMenu = "Υλικά εργαστηρίου";

} // namespace texts
