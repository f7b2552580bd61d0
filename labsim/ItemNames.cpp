/*
 * Keeps two maps, from control to number and from number to control, so that names can be looked
 * up both ways. Assign enters a control in both and asks to be told of its end; Notification then
 * takes it out of both.
 */
#include "labsim/ItemNames.h"

#include <algorithm>
#include <charconv>

namespace labsim {

std::optional<std::string> ItemNames::NameOf(const TControl* control) const
{
    const auto found = ids_.find(control);
    if (found == ids_.end()) return std::nullopt;
    if (found->second == BinId) return "bin";
    std::string name = "#";
    name += std::to_string(found->second);
    return name;
}

int ItemNames::IdOf(const TControl& control) const
{
    const auto found = ids_.find(&control);
    return found == ids_.end() ? BinId : found->second;
}

TControl* ItemNames::Find(const std::string& name) const
{
    int id = BinId;
    if (name != "bin") {
        // Refuses "#0" and "#01", so that a control answers to one spelling only. The parser below
        // accepts a minus sign, hence the test of id as well.
        if (name.size() < 2 || name[0] != '#' || name[1] == '0') return nullptr;
        const char* end = name.data() + name.size();
        const auto [rest, error] = std::from_chars(name.data() + 1, end, id);
        if (error != std::errc() || rest != end || id <= 0) return nullptr;
    }
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

void ItemNames::Adopt(TControl* control, int id)
{
    if (control->ClassName() == "TWastesBox") id = BinId;
    // The number passes to the new control; its former holder loses its name.
    if (const auto taken = controls_.find(id); taken != controls_.end()) {
        ids_.erase(taken->second);
        controls_.erase(taken);
    }
    lastId_ = std::max(lastId_, id);
    Assign(control, id);
}

void ItemNames::Assign(TControl* control, int id)
{
    ids_[control] = id;
    controls_[id] = control;
    FreeNotification(control);
}

void ItemNames::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // The component is going away, so its address serves only as a key.
    const auto found = ids_.find(AComponent);
    if (found == ids_.end()) return;
    controls_.erase(found->second);
    ids_.erase(found);
}

} // namespace labsim
