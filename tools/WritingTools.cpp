/*
 * Sets up the pen and marker as wiggling tools with their own picture, ink and inset, which move
 * only on a paper strip.
 */
#include "tools/WritingTools.h"

#include "tools/Paper.h"

namespace {

constexpr TWritingTraits PenTraits{{"PEN", "Pen image not loaded"}, TInk::Pen, 1};
constexpr TWritingTraits MarkerTraits{{"MARKER", "Marker image not loaded"}, TInk::Marker, 5};

} // namespace

TWritingTool::TWritingTool(TComponent* AOwner, const TWritingTraits& traits)
    : TWiggleTool(AOwner, traits.Wiggle, "Writing", "WriteStep"), traits_(traits)
{
}

bool TWritingTool::MovesWith(const TLabItem* partner) const
{
    return dynamic_cast<const TPaper*>(partner) != nullptr;
}

bool TWritingTool::LeftPressWhenEngaged()
{
    if (Partner == nullptr) return false;
    // The strip is reachable only until the reset clears Partner; a strip left linked would refuse
    // every further tool.
    if (auto* strip = dynamic_cast<TPaper*>(Partner.get())) strip->Partner = nullptr;
    Perform(WM_USER, 0, 0);
    return true;
}

TPen::TPen(TComponent* AOwner) : TWritingTool(AOwner, PenTraits) {}
TMarker::TMarker(TComponent* AOwner) : TWritingTool(AOwner, MarkerTraits) {}
