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

} // namespace texts
