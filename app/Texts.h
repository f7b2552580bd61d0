// Greek texts that the laboratory itself (not a host) says to the pupil:
// the keyboard's help and the words of the items' spoken descriptions.
#pragma once

namespace apptexts {

// F1, in every host.
inline constexpr const char* KeyHelp =
    "Πληκτρολόγιο\n"
    "Tab, Shift+Tab: το επόμενο ή το προηγούμενο αντικείμενο\n"
    "Βελάκια: μετακίνηση (με Shift πιο γρήγορα)\n"
    "Enter: κλικ στο αντικείμενο (σταματά και ένα άδειασμα)\n"
    "Διάστημα: σήκωσέ το για να το αδειάσεις· μετά Tab για να διαλέξεις πού, "
    "Enter για να το αδειάσεις, Esc για ακύρωση\n"
    "Delete: στον κάδο\n"
    "F1: αυτή η βοήθεια\n"
    "\n"
    "Ποντίκι και αφή\n"
    "Αριστερό κουμπί ή δάχτυλο: μετακίνηση\n"
    "Δεξί κουμπί, ή δάχτυλο που μένει λίγο ακίνητο και μετά σέρνεται: "
    "άδειασμα πάνω σε άλλο αντικείμενο ή στον κάδο";

// How full a bottle or a box is (neuter, as "μπουκάλι" and "κουτί"), from
// empty to full: nothing; under a quarter; under three quarters; less than
// full; full.
inline constexpr const char* Fullness[] = {"άδειο", "σχεδόν άδειο", "μισογεμάτο", "σχεδόν γεμάτο", "γεμάτο"};
// An empty tube or cylinder (masculine, as "σωλήνας" and "κύλινδρος").
inline constexpr const char* EmptyVessel = "άδειος";

// Liquid in whole millilitres: "6 ml", "περίπου 6 ml"; under half a
// millilitre, "λίγες σταγόνες".
inline constexpr const char* About = "περίπου";
inline constexpr const char* FewDrops = "λίγες σταγόνες";
inline constexpr const char* Liquid = "υγρό";

// Solid lying in a tube: up to 1 ml; up to 5 ml; more.
inline constexpr const char* SolidAmount[] = {"λίγο", "αρκετό", "πολύ"};
inline constexpr const char* Solid = "στερεό";
inline constexpr const char* Undissolved = "αδιάλυτο στερεό";
inline constexpr const char* Dissolving = "στερεό που διαλύεται";

// Ink on the paper strip.
inline constexpr const char* PenInk = "με μελάνι από στυλό";
inline constexpr const char* MarkerInk = "με μελάνι από μαρκαδόρο";

// The other item of a running interaction: "μαζί με: Σωλήνας 1".
inline constexpr const char* With = "μαζί με:";

} // namespace apptexts
