// The names a script uses for the controls on the bench: "#1", "#2", ... in
// order of creation, never reused, and "bin" for the current waste bin.
// A name is dropped the moment its control is destroyed (free notification),
// so no name ever leads to a freed control, and a control made later at a
// recycled address gets a name of its own.
#pragma once

#include "platform/Classes.h"
#include "platform/Controls.h"

#include <optional>
#include <string>
#include <unordered_map>

namespace labsim {

class ItemNames : public TComponent {
public:
    ItemNames() : TComponent(nullptr) {}

    static constexpr int BinId = 0;

    // Names every child of the bench that has no name yet, back to front;
    // onNamed runs for each one named "#N".
    template <class OnNamed>
    void NameNewChildren(const TScrollBox& bench, OnNamed onNamed);

    // Names a control brought back from a bench file by its number there:
    // "#N", or "bin" for the waste bin; later names come after the highest.
    void Adopt(TControl* control, int id);

    // A control's number in a bench file: N for "#N", BinId for the bin and
    // for a control without a name.
    int IdOf(const TControl& control) const;

    // "#N", "bin", or nothing for a control without a name.
    std::optional<std::string> NameOf(const TControl* control) const;
    // The control a script name designates, or null (unknown, or gone).
    TControl* Find(const std::string& name) const;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void Assign(TControl* control, int id);

    int lastId_ = 0;
    std::unordered_map<const TComponent*, int> ids_;
    std::unordered_map<int, TControl*> controls_;
};

template <class OnNamed>
void ItemNames::NameNewChildren(const TScrollBox& bench, OnNamed onNamed)
{
    const std::vector<TControl*> children = bench.ControlList();
    for (TControl* child : children) {
        if (ids_.contains(child)) continue;
        if (!controls_.contains(BinId) && child->ClassName() == "TWastesBox") {
            Assign(child, BinId);
            continue;
        }
        Assign(child, ++lastId_);
        onNamed(child);
    }
}

} // namespace labsim
