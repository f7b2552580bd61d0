/*
 * Builds one line of text for an item: its name, then what it holds, then the partner it is
 * working with. DescribeItem picks the name and asks Contents, which tells the item's kind by
 * dynamic_cast and words its amounts with the small helpers above it. Join puts the pieces
 * together at each level and leaves out empty ones, so a missing piece leaves no stray separator.
 */
#include "app/Describe.h"

#include "app/Texts.h"
#include "containers/ReagentContainer.h"
#include "tools/Cylinder.h"
#include "tools/Paper.h"
#include "tube/Tube.h"

#include <vector>

namespace {

// Whole millilitres, "about" when rounded.
std::string Millilitres(Extended ml)
{
    const int whole = RoundLevel(ml, 1);
    // An amount that rounds to nothing is still there, so it is not given as 0 ml.
    if (whole == 0) return apptexts::FewDrops;
    std::string text = std::to_string(whole) + " ml";
    // When whole is 6, exactly 6 stays bare and 6.3 gets the About word in front.
    return Extended(whole) == ml ? text : std::string(apptexts::About) + " " + text;
}

const char* FullnessWord(Extended amount, Extended full)
{
    if (amount <= 0) return apptexts::Fullness[0];
    // Compares quarters by multiplying, so full is never divided. With full at 40, 9 gives word 1,
    // 10 gives word 2, 30 gives word 3, and 40 or more gives word 4.
    if (amount * 4 < full) return apptexts::Fullness[1];
    if (amount * 4 < full * 3) return apptexts::Fullness[2];
    if (amount < full) return apptexts::Fullness[3];
    return apptexts::Fullness[4];
}

const char* SolidWord(Extended ml)
{
    if (ml <= 1) return apptexts::SolidAmount[0];
    if (ml <= 5) return apptexts::SolidAmount[1];
    return apptexts::SolidAmount[2];
}

std::string Join(const std::vector<std::string>& parts, const char* separator)
{
    std::string text;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!text.empty()) text += separator;
        text += part;
    }
    return text;
}

std::string TubeContents(const TTube& tube)
{
    // Returns before the tooltip is used, so an empty tube is described by that word alone.
    if (tube.Amount <= 0) return apptexts::EmptyVessel;
    std::vector<std::string> amounts;
    if (tube.Liquid > 0) amounts.push_back(Millilitres(tube.Liquid) + " " + apptexts::Liquid);
    if (tube.Solid > 0) {
        // Solid without liquid is just solid; with liquid, Settled decides between undissolved and
        // still dissolving.
        const char* what = tube.Liquid <= 0 ? apptexts::Solid : tube.Settled ? apptexts::Undissolved : apptexts::Dissolving;
        amounts.push_back(std::string(SolidWord(tube.Solid)) + " " + what);
    }
    return Join({tube.Hint(), Join(amounts, ", ")}, " — ");
}

// What the item holds, or empty for an item that holds nothing.
std::string Contents(const TControl& item)
{
    if (const auto* tube = dynamic_cast<const TTube*>(&item)) return TubeContents(*tube);
    if (const auto* cylinder = dynamic_cast<const TCylinder10ml*>(&item)) {
        if (cylinder->Amount <= 0) return apptexts::EmptyVessel;
        return Join({cylinder->Hint(), Millilitres(cylinder->Amount)}, " — ");
    }
    if (const auto* container = dynamic_cast<const TReagentContainer*>(&item))
        return Join({container->Hint(), FullnessWord(container->Amount, container->Full())}, " — ");
    if (const auto* paper = dynamic_cast<const TPaper*>(&item)) {
        return Join({paper->HasPenInk ? apptexts::PenInk : "", paper->HasMarkerInk ? apptexts::MarkerInk : ""}, ", ");
    }
    return {};
}

} // namespace

std::string DescribeItem(const TControl& item, const TShortNames& names)
{
    std::string name = names.NameOf(item);
    // The short name comes first, then the word for the class, and the tooltip only if both are
    // empty.
    if (name.empty()) name = TShortNames::KindWord(item.ClassName());
    if (name.empty()) name = item.Hint();
    std::string partner;
    if (const auto* labItem = dynamic_cast<const TLabItem*>(&item); labItem != nullptr && labItem->Partner != nullptr) {
        const std::string other = names.NameOf(*labItem->Partner);
        // A partner without a short name is left out rather than mentioned namelessly.
        if (!other.empty()) partner = std::string(apptexts::With) + " " + other;
    }
    const std::string details = Join({Contents(item), partner}, " · ");
    return details.empty() ? name : name + ": " + details;
}
