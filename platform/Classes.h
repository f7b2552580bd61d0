// Objects, components with ownership, free notification and messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
    // The class's own name ("TTube"), for tools that show objects.
    virtual std::string ClassName() const;
};

enum TOperation { opInsert, opRemove };

struct TMessage {
    unsigned Msg = 0;
    std::intptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

// An owner destroys what it owns, last created first. A component being
// destroyed leaves its owner's list and tells every component that asked for
// a free notification (Notification with opRemove), so non-owning links can
// be cleared before they dangle.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_[static_cast<std::size_t>(index)]; }

    std::string Name;

    // Both directions: each is told when the other goes.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);

    // Delivered synchronously to Dispatch; the result is the message's Result.
    std::intptr_t Perform(unsigned Msg, std::intptr_t WParam = 0, std::intptr_t LParam = 0);

    void Free() { delete this; }

protected:
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    // Message handler: classes that handle a message override it and pass
    // the others on to the base class.
    virtual void Dispatch(TMessage& Message);

private:
    void InsertComponent(TComponent* c);
    void RemoveComponent(TComponent* c);

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    bool destroying_ = false;
};
