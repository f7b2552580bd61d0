// Every field of a lab item, by name, for whoever needs them without knowing
// the item's class: labsim and the page print them, the bench file writes
// them and reads them back. Each class lists its fields once, here.
#pragma once

#include "items/Link.h"
#include "platform/Controls.h"
#include "platform/Types.h"

#include <cstdint>
#include <functional>

struct TMatterial;
class TTimer;

// Visits the fields by reference. A reading visitor (a printer) must leave
// them as they are; the bench loader writes them.
class TFieldVisitor {
public:
    virtual ~TFieldVisitor() = default;
    virtual void Field(const char* name, bool& value) = 0;
    virtual void Field(const char* name, int& value) = 0;
    virtual void Field(const char* name, std::uint8_t& value) = 0; // a small number
    virtual void Field(const char* name, Extended& value) = 0;
    virtual void Field(const char* name, TMatterial& value) = 0;
    // A value that follows from others: shown, never written.
    virtual void Shown(const char* name, bool value) = 0;
    // A non-owning link to another item: its target, and how to set it (false
    // when the target is of the wrong class).
    virtual void Link(const char* name, TControl* target, const std::function<bool(TControl*)>& set) = 0;
    // A timer the item owns, or nil; make gives the item its timer as the
    // item itself would.
    virtual void Timer(const char* name, TTimer*& timer, const std::function<void()>& make) = 0;
};

// Implemented by every lab item class and the waste bin.
class TInspectable {
public:
    virtual ~TInspectable() = default;
    // The class's own fields (Down, Amount, Partner, ...), not the control's
    // Left/Top/Width/Height/Visible/Hint/ShowHint, which tools read directly.
    virtual void VisitFields(TFieldVisitor& v) = 0;
    // For a reader holding a const item: the visitor must only read.
    void InspectFields(TFieldVisitor& v) const { const_cast<TInspectable*>(this)->VisitFields(v); }
    // What is wrong with fields the bench loader has written (a quantity
    // beyond the vessel, an unknown code), or nothing.
    virtual const char* FieldsProblem() const { return nullptr; }
    // After the bench loader has written every field: whatever the item
    // keeps that follows from them (the picture for Down, a strip's dot).
    virtual void FieldsLoaded() {}
};

// A link field, type-checked when it is set.
template <class T>
void VisitLink(TFieldVisitor& v, const char* name, TItemLink<T>& link)
{
    v.Link(name, link.get(), [&link](TControl* target) {
        if (target == nullptr) {
            link = nullptr;
            return true;
        }
        T* typed = dynamic_cast<T*>(target);
        if (typed == nullptr) return false;
        link = typed;
        return true;
    });
}
