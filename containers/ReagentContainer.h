// What the reagent boxes and the bottles share: a supply that a receiver
// tilts and draws from. They never start a transfer themselves, refuse
// anything dragged over them and take no drops.
#pragma once

#include "items/LabItem.h"

// The values that tell the named classes of a family apart.
struct TContainerTraits {
    TPictureNames Pictures;
    const char* Hint;
};

class TReagentContainer : public TLabVessel {
public:
    // Which of the two stream shapes the next tilted frame shows: 1 or 2.
    int DropPhase = 1;
    // What a new one holds, and the most it ever holds.
    Extended Full() const { return full_; }

    void VisitFields(TFieldVisitor& v) override;
    const char* FieldsProblem() const override;
    void FieldsLoaded() override { LoadDownPicture(); }

protected:
    TReagentContainer(TComponent* AOwner, const TContainerTraits& traits, Extended amount);

    // Upright again, back home, unlinked; Amount, hint and DropPhase stay.
    void ResetMessage() override;

private:
    const TContainerTraits traits_;
    const Extended full_; // what a new one holds, and the most it ever holds
};
