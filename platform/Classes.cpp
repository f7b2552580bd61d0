/*
 * Keeps the ownership and free-notification links between components consistent as they come and
 * go, and gives objects a readable class name and synchronous messages. A constructor enters the
 * component in its owner's list; the destructor first tells its notification partners, then
 * deletes what it owns, then leaves its own owner. Notification links are stored on both sides, so
 * whichever partner goes first can remove itself from the other.
 */
#include "platform/Classes.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

std::string TObject::ClassName() const
{
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
    const std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                           std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // The class's own name, without its namespaces (template arguments kept whole).
    if (name.find('<') == std::string::npos) {
        // For "ns::TTube" rfind gives 2, and erasing 4 characters leaves "TTube".
        const std::size_t colons = name.rfind("::");
        if (colons != std::string::npos) name.erase(0, colons + 2);
    }
    return name;
}

namespace {

void Erase(std::vector<TComponent*>& list, TComponent* c)
{
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
}

} // namespace

TComponent::TComponent(TComponent* AOwner)
{
    if (AOwner != nullptr) AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    destroying_ = true;
    // Tell those who asked, one at a time: a handler may free further components.
    while (!freeNotifies_.empty()) {
        TComponent* other = freeNotifies_.back();
        freeNotifies_.pop_back();
        // Unlinked on both sides before the call, so a handler that deletes other does not come
        // back to this one.
        Erase(other->freeNotifies_, this);
        other->Notification(this, opRemove);
    }
    // Last created first.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        components_.pop_back();
        // With no owner, the child's destructor skips RemoveComponent on the list being emptied
        // here.
        c->owner_ = nullptr;
        delete c;
    }
    if (owner_ != nullptr) owner_->RemoveComponent(this);
}

void TComponent::InsertComponent(TComponent* c)
{
    c->owner_ = this;
    components_.push_back(c);
}

void TComponent::RemoveComponent(TComponent* c)
{
    Erase(components_, c);
    c->owner_ = nullptr;
    // The derived part of c is already destroyed when its destructor leads here: handlers may
    // compare the pointer, not use it as its former class.
    if (!destroying_) Notification(c, opRemove);
}

void TComponent::FreeNotification(TComponent* other)
{
    if (other == nullptr || other == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), other) == freeNotifies_.end())
        freeNotifies_.push_back(other);
    if (std::find(other->freeNotifies_.begin(), other->freeNotifies_.end(), this) == other->freeNotifies_.end())
        other->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* other)
{
    if (other == nullptr) return;
    Erase(freeNotifies_, other);
    Erase(other->freeNotifies_, this);
}

std::intptr_t TComponent::Perform(unsigned Msg, std::intptr_t WParam, std::intptr_t LParam)
{
    TMessage message{Msg, WParam, LParam, 0};
    Dispatch(message);
    return message.Result;
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation)
{
    if (Operation == opRemove) Erase(freeNotifies_, AComponent);
}

void TComponent::Dispatch(TMessage& /*Message*/) {}
