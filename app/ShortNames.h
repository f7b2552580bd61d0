// Short, stable names of the items on a bench, for the notebook and for
// screen readers: "Σωλήνας 1", "Κύλινδρος 2". Numbered per kind in order of
// arrival on the bench, never reused while the bench lives; the bin is
// "Κάδος" without a number. A name goes with its control (free notification).
#pragma once

#include "platform/Classes.h"
#include "platform/Controls.h"

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

class TShortNames : public TComponent {
public:
    TShortNames() : TComponent(nullptr) {}

    // Names every child of bench that has no name yet, back to front.
    void NameNewChildren(const TScrollBox& bench);
    // Gives control a number of its own kind, from a bench file; later
    // names of that kind come after the highest.
    void Adopt(TControl& control, int number);
    // Forgets every name and restarts the numbers: a new bench.
    void Clear();

    // "Σωλήνας 1"; "Κάδος" for the bin; empty for a control without a name.
    std::string NameOf(const TControl& control) const;
    // The number in the name; 0 for the bin and for a control without one.
    int NumberOf(const TControl& control) const;

    // The word before the number for a bench class ("TTube" -> "Σωλήνας");
    // empty for a class that is not one.
    static std::string_view KindWord(std::string_view className);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void Assign(TControl& control, int number);

    std::unordered_map<const TComponent*, int> numbers_;
    std::map<std::string, int, std::less<>> last_; // highest number given, per class
};
