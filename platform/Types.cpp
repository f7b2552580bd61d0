/*
 * Does the rectangle arithmetic, keeps a region as disjoint rectangles, and converts numbers
 * independently of the host's locale. TRegion builds on IntersectRect and UnionRect, which turn
 * empty results into the all-zero rectangle. ExtendedFromText holds a TCNumbers while it parses;
 * that object swaps the thread's locale and puts it back.
 */
#include "platform/Types.h"

#include <locale.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

TRect IntersectRect(const TRect& a, const TRect& b)
{
    // Rectangles that are apart or only touch give crossed or equal edges, which the next line
    // turns into the zero rectangle.
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    return r.IsEmpty() ? TRect{} : r;
}

TRect UnionRect(const TRect& a, const TRect& b)
{
    if (a.IsEmpty()) return b.IsEmpty() ? TRect{} : b;
    if (b.IsEmpty()) return a;
    return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                 std::max(a.Bottom, b.Bottom)};
}

void TRegion::Add(const TRect& r)
{
    if (r.IsEmpty()) return;
    bool overlaps = false;
    for (const TRect& e : rects_) {
        const TRect common = IntersectRect(e, r);
        // One older rectangle already covers r whole. Cover by several together is not noticed and
        // goes through the splitting below.
        if (common == r) return;
        overlaps = overlaps || !common.IsEmpty();
    }
    if (!overlaps && rects_.size() < Limit) {
        rects_.push_back(r);
        return;
    }
    // Each older rectangle keeps its parts above, below, left and right of r.
    std::vector<TRect>& kept = scratch_;
    kept.clear();
    for (const TRect& e : rects_) {
        if (IntersectRect(e, r).IsEmpty()) {
            kept.push_back(e);
            continue;
        }
        const int top = std::max(e.Top, r.Top);
        const int bottom = std::min(e.Bottom, r.Bottom);
        // For e = (0,0,10,10) and r = (4,4,20,6) the pieces are (0,0,10,4), (0,6,10,10) and
        // (0,4,4,6); the right one, (20,4,10,6), is empty and dropped. The side pieces span only
        // top to bottom, so no two pieces overlap.
        const TRect pieces[] = {{e.Left, e.Top, e.Right, top},
                                {e.Left, bottom, e.Right, e.Bottom},
                                {e.Left, top, std::min(e.Right, r.Left), bottom},
                                {std::max(e.Left, r.Right), top, e.Right, bottom}};
        for (const TRect& p : pieces)
            if (!p.IsEmpty()) kept.push_back(p);
    }
    kept.push_back(r);
    if (kept.size() > Limit) {
        TRect all{};
        for (const TRect& k : kept) all = UnionRect(all, k);
        kept.assign(1, all);
    }
    // Swapping keeps both buffers allocated for the next call.
    rects_.swap(kept);
}

TRect TRegion::Bounds() const
{
    TRect all{};
    for (const TRect& r : rects_) all = UnionRect(all, r);
    return all;
}

TRegion TRegion::Clipped(const TRect& clip) const
{
    TRegion out;
    for (const TRect& r : rects_) {
        const TRect c = IntersectRect(r, clip);
        // Parts of disjoint rectangles are disjoint and no more numerous, so Add is not needed.
        if (!c.IsEmpty()) out.rects_.push_back(c);
    }
    return out;
}

// A quantity of 5 with step 2 is 2.5 and gives 2; a quantity of 7 is 3.5 and gives 4.
int RoundLevel(Extended quantity, Extended step)
{
    // The software type converts to long double exactly.
    return static_cast<int>(std::nearbyint(static_cast<long double>(quantity / step)));
}

#ifdef _WIN32
// Windows has no uselocale: this thread gets a locale of its own, set to "C"
// while the outermost object lives, and then back to what it was.
namespace {
thread_local int numbersDepth = 0;
thread_local int numbersConfig = 0;
thread_local std::string numbersLocale;
} // namespace

TCNumbers::TCNumbers() : previous_(nullptr)
{
    if (numbersDepth++ > 0) return;
    numbersConfig = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    const char* now = std::setlocale(LC_ALL, nullptr);
    // Copied, because a later setlocale may overwrite the string it returned.
    numbersLocale = now != nullptr ? now : "C";
    if (numbersLocale != "C") std::setlocale(LC_ALL, "C");
}

TCNumbers::~TCNumbers()
{
    if (--numbersDepth > 0) return;
    // The old locale is set before the thread gives up its own, so that the global one is not
    // touched.
    if (numbersLocale != "C") std::setlocale(LC_ALL, numbersLocale.c_str());
    if (numbersConfig > 0) _configthreadlocale(numbersConfig);
}
#else
TCNumbers::TCNumbers()
{
    // Made once and kept for the whole run. If it cannot be made, previous_ stays null and the
    // destructor changes nothing.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    previous_ = c != locale_t{} ? uselocale(c) : nullptr;
}

TCNumbers::~TCNumbers()
{
    if (previous_ != nullptr) uselocale(static_cast<locale_t>(previous_));
}
#endif

Extended ExtendedFromText(const char* text)
{
    // Must outlive the conversion, since strtold takes its decimal point from the current locale.
    const TCNumbers numbers;
    if constexpr (SoftExtended) return static_cast<Extended>(TSoftExtended::FromDecimal(text));
    else return static_cast<Extended>(std::strtold(text, nullptr));
}
