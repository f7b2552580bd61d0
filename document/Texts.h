// What the pupil reads about bench files and their replay, in one table so a teacher can
// review the wording. %s stands for the detail the message names.
#pragma once

namespace document::texts {

inline constexpr const char* NotABenchFile = "Αυτό το αρχείο δεν είναι πάγκος της Ορβεντίλας.";
inline constexpr const char* Damaged = "Το αρχείο του πάγκου είναι χαλασμένο (%s).";
inline constexpr const char* TooNew = "Το αρχείο φτιάχτηκε με νεότερη έκδοση της Ορβεντίλας. Ενημέρωσε το πρόγραμμα για να το ανοίξεις.";
inline constexpr const char* TooLarge = "Το αρχείο είναι πολύ μεγάλο για πάγκο.";
inline constexpr const char* NotText = "Το αρχείο δεν είναι κείμενο UTF-8.";
inline constexpr const char* UnknownItem = "Το αρχείο έχει ένα αντικείμενο που η Ορβεντίλα δεν γνωρίζει (%s).";
inline constexpr const char* BadValue = "Το αρχείο έχει λάθος τιμή (%s).";
inline constexpr const char* BadLink = "Το αρχείο συνδέει ένα αντικείμενο με άλλο που δεν υπάρχει (%s).";

// When the host cannot read or write the file at all.
inline constexpr const char* CannotRead = "Δεν μπόρεσα να διαβάσω το αρχείο.";
inline constexpr const char* CannotWrite = "Δεν μπόρεσα να αποθηκεύσω το πείραμα σε αυτό το αρχείο.";

// A file with a recording of what a pupil did: the bar that offers and
// follows its replay, the same in every desktop host.
inline constexpr const char* ReplayCaption = "Επανάληψη πειράματος";
inline constexpr const char* ReplayQuestion = "Το αρχείο κρατά τι έκανε ο μαθητής. Να το δεις να ξαναγίνεται;";
inline constexpr const char* ReplayRealSpeed = "Με κανονική ταχύτητα";
inline constexpr const char* ReplayFaster = "Τέσσερις φορές πιο γρήγορα";
inline constexpr const char* ReplayNo = "Όχι";
inline constexpr const char* ReplayRunning = "Επανάληψη σε εξέλιξη…";
inline constexpr const char* ReplayDone = "Η επανάληψη τελείωσε.";
inline constexpr const char* ReplayStop = "Σταμάτημα";

} // namespace document::texts
