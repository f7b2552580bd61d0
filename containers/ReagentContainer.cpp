/*
 * Sets up, saves, checks and resets the supply that boxes and bottles share. The constructor fills
 * it to full_, VisitFields hands its state to a file writer or reader, and FieldsProblem judges
 * what was read.
 */
#include "containers/ReagentContainer.h"

TReagentContainer::TReagentContainer(TComponent* AOwner, const TContainerTraits& traits, Extended amount)
    : TLabVessel(AOwner, traits.Pictures, ReagentMouseRules), traits_(traits), full_(amount)
{
    Amount = amount;
    SetHint(traits_.Hint);
    SetShowHint(true);
}

const char* TReagentContainer::FieldsProblem() const
{
    if (Amount > full_) return "more than it holds when full";
    if (DropPhase != 1 && DropPhase != 2) return "an unknown DropPhase";
    if (Material.Code > mcChalc) return "an unknown substance";
    return nullptr;
}

void TReagentContainer::VisitFields(TFieldVisitor& v)
{
    // These names are the keys in a bench file; a renamed one makes the loader refuse files saved
    // before.
    v.Field("Down", Down);
    v.Field("Material", Material);
    v.Field("Amount", Amount);
    v.Field("DropPhase", DropPhase);
    v.Field("GrabX", GrabX);
    v.Field("GrabY", GrabY);
    v.Field("Moving", Moving);
    VisitLink(v, "Partner", Partner);
    v.Field("HomeLeft", HomeLeft);
    v.Field("HomeTop", HomeTop);
}

void TReagentContainer::ResetMessage()
{
    SetDown(false);
    ReturnHome();
    Partner = nullptr;
}
