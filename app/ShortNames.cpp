/*
 * Gives bench controls a word by class and a running number, kept by control address. Numbers come
 * from a counter per class that outlives the controls, while the free notification drops the entry
 * of a control being destroyed. With tubes 1 and 2, deleting 2 makes the next tube 3.
 */
#include "app/ShortNames.h"

#include "platform/Bench.h"

#include <algorithm>

namespace {

const struct {
    std::string_view ClassName;
    std::string_view Word;
} Kinds[] = {
    {"TTube", "Σωλήνας"},
    {"TCylinder10ml", "Κύλινδρος"},
    {"TRod", "Ράβδος"},
    {"TWaterBottle", "Μπουκάλι νερού"},
    {"TEthanolBottle", "Μπουκάλι αιθανόλης"},
    {"TNaClBox", "Κουτί αλατιού"},
    {"TSugarBox", "Κουτί ζάχαρης"},
    {"TIodineBox", "Κουτί ιωδίου"},
    {"TCuSO4Box", "Κουτί γαλαζόπετρας"},
    {"TChalcBox", "Κουτί κιμωλίας"},
    {"TPaper", "Χαρτί"},
    {"TPen", "Στυλό"},
    {"TMarker", "Μαρκαδόρος"},
    {"TWastesBox", "Κάδος"},
};

bool IsBin(const TControl& control) { return control.ClassName() == "TWastesBox"; }

} // namespace

std::string_view TShortNames::KindWord(std::string_view className)
{
    for (const auto& kind : Kinds)
        if (kind.ClassName == className) return kind.Word;
    return {};
}

void TShortNames::NameNewChildren(const TScrollBox& bench)
{
    for (TControl* child : bench.ControlList()) {
        // Classes without a word get no name and use up no number.
        if (numbers_.contains(child) || KindWord(child->ClassName()).empty()) continue;
        if (IsBin(*child)) {
            Assign(*child, 0);
            continue;
        }
        int& last = last_[child->ClassName()];
        Assign(*child, ++last);
    }
}

void TShortNames::Adopt(TControl& control, int number)
{
    if (IsBin(control)) number = 0;
    int& last = last_[control.ClassName()];
    // Adopting 5 makes the next new one 6; adopting 2 after that leaves the counter at 5.
    last = std::max(last, number);
    Assign(control, number);
}

void TShortNames::Clear()
{
    // Must come before numbers_ is emptied, as the entries are the list of controls still being
    // watched.
    for (const auto& [component, number] : numbers_) RemoveFreeNotification(const_cast<TComponent*>(component));
    numbers_.clear();
    last_.clear();
}

std::string TShortNames::NameOf(const TControl& control) const
{
    const auto found = numbers_.find(&control);
    if (found == numbers_.end()) return {};
    // A number of 0 leaves the word alone, as for the bin.
    std::string name(KindWord(control.ClassName()));
    if (found->second > 0) name += " " + std::to_string(found->second);
    return name;
}

int TShortNames::NumberOf(const TControl& control) const
{
    const auto found = numbers_.find(&control);
    return found == numbers_.end() ? 0 : found->second;
}

void TShortNames::Assign(TControl& control, int number)
{
    numbers_[&control] = number;
    FreeNotification(&control);
}

void TShortNames::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // Without this, a new control at the same address would pass for one already named.
    if (Operation == opRemove) numbers_.erase(AComponent);
}
