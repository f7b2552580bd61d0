// Lets tools (labsim, tests) read every field of a lab item without knowing
// its class: each item class lists its own fields, by their names.
#pragma once

#include "platform/Controls.h"
#include "platform/Types.h"

#include <string>

struct TMatterial;
class TTimer;

class TFieldVisitor {
public:
    virtual ~TFieldVisitor() = default;
    virtual void Field(const char* name, bool value) = 0;
    virtual void Field(const char* name, int value) = 0;
    virtual void Field(const char* name, Extended value) = 0;
    virtual void Colour(const char* name, TColor value) = 0;
    virtual void Field(const char* name, const std::string& value) = 0;
    virtual void Field(const char* name, const TMatterial& value) = 0;
    // A non-owning link to another item; null prints as none.
    virtual void Link(const char* name, const TControl* value) = 0;
};

// Implemented by every lab item class and the waste bin.
class TInspectable {
public:
    virtual ~TInspectable() = default;
    // The class's own fields (Down, Amount, Partner, ...), not the control's
    // Left/Top/Width/Height/Visible/Hint/ShowHint, which tools read directly.
    virtual void InspectFields(TFieldVisitor& v) const = 0;
};

// An owned timer shows as "Timer": whether it exists now.
inline void InspectTimer(TFieldVisitor& v, const TTimer* timer)
{
    v.Field("Timer", timer != nullptr);
}
