// A form that can live inside another window instead of as a window of its own.
#pragma once

#include "platform/Forms.h"

#include <stdexcept>

// Raised by an operation that a class declares but does not implement.
class EAbstractError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class TChildForm : public TForm {
public:
    explicit TChildForm(TComponent* AOwner);

    bool Embedded = false;
    TWinControl* EmbedParent = nullptr; // not owned

    void Loaded() override;
    void CreateParams(TCreateParams& Params) override;

    // Hooks for an embedding host. Nothing in the laboratory calls them; the
    // first has no implementation of its own and raises when called.
    virtual void EmbeddedActivate();
    virtual bool EmbeddedCanClose() { return true; }
};
