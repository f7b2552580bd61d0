// Tells a widget (or any other holder) when a platform component it shows is
// destroyed, so that it never touches it afterwards.
#pragma once

#include "platform/Classes.h"

#include <functional>
#include <utility>

class ComponentWatch : public TComponent {
public:
    explicit ComponentWatch(std::function<void(TComponent*)> gone) : TComponent(nullptr), gone_(std::move(gone)) {}

    void Watch(TComponent* c)
    {
        if (c != nullptr) c->FreeNotification(this);
    }
    void Unwatch(TComponent* c)
    {
        if (c != nullptr) c->RemoveFreeNotification(this);
    }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove) gone_(AComponent);
    }

private:
    std::function<void(TComponent*)> gone_;
};
