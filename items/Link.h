// A non-owning link from one component to another (an item's Partner, the
// tube's Paper). It asks for a free notification whenever it is set, and the
// holder's Notification calls Forget, so the link never outlives its target.
// Every change of the link is told as a change of the holder (ItemChanges.h).
#pragma once

#include "items/ItemChanges.h"
#include "platform/Classes.h"

template <class T>
class TItemLink {
public:
    explicit TItemLink(TComponent* holder) : holder_(holder) {}
    TItemLink(const TItemLink&) = delete;
    TItemLink& operator=(const TItemLink&) = delete;

    TItemLink& operator=(T* target)
    {
        // Notifications are never removed: the other side may still link
        // back to the holder and needs to hear of its end.
        if (target == target_) return *this;
        if (target != nullptr) holder_->FreeNotification(target);
        target_ = target;
        item_changes::Tell(holder_);
        return *this;
    }

    T* get() const { return target_; }
    operator T*() const { return target_; }
    T* operator->() const { return target_; }

    // For the holder's Notification: drops the target if it is the one going.
    void Forget(const TComponent* gone)
    {
        if (target_ == nullptr || static_cast<const TComponent*>(target_) != gone) return;
        target_ = nullptr;
        item_changes::Tell(holder_);
    }

private:
    TComponent* holder_;
    T* target_ = nullptr;
};
