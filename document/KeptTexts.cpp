/*
 * Turns pictures and tube samples into JSON text and keeps each result beside the data it came
 * from, so unchanged data costs a comparison instead of an encoding. Asking for a text marks its
 * entry, and Sweep erases unmarked entries and clears the remaining marks. A save therefore has to
 * ask for everything it uses before sweeping. The returned references point into the kept entries
 * and are good only until the entry is changed or swept.
 */
#include "document/KeptTexts.h"

#include "document/JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace document {

// Runs go on across row ends. A 2 by 2 picture with two pixels of 0x0000FF above two undrawn ones
// gives "2x2:0000FF*2,-*2".
std::string EncodeRuns(int width, int height, const TColor* pixels, const unsigned char* drawn)
{
    std::string out = std::to_string(width) + "x" + std::to_string(height) + ":";
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    out.reserve(out.size() + n / 4);
    const auto same = [&](std::size_t a, std::size_t b) {
        const bool shownA = drawn == nullptr || drawn[a] != 0;
        const bool shownB = drawn == nullptr || drawn[b] != 0;
        // Undrawn pixels match whatever colours they hold, so leftovers beneath them do not split
        // a run.
        return shownA == shownB && (!shownA || pixels[a] == pixels[b]);
    };
    // Written digit by digit: formatting each run with printf was most of an autosave.
    static constexpr char Hex[] = "0123456789ABCDEF";
    // Room for the longest piece: a comma, six hex digits, a star and the 20 digits of the largest
    // 64-bit count make 28.
    char piece[32];
    for (std::size_t i = 0; i < n;) {
        std::size_t run = 1;
        while (i + run < n && same(i, i + run)) ++run;
        const bool shown = drawn == nullptr || drawn[i] != 0;
        char* end = piece;
        if (i > 0) *end++ = ',';
        if (shown) {
            const auto colour = static_cast<unsigned>(pixels[i] & 0xFFFFFF);
            // Highest digit first: shift 20 picks the top four of the 24 bits, shift 0 the lowest.
            for (int shift = 20; shift >= 0; shift -= 4) *end++ = Hex[(colour >> shift) & 0xF];
        } else {
            *end++ = '-';
        }
        if (run > 1) {
            *end++ = '*';
            end = std::to_chars(end, piece + sizeof piece, run).ptr;
        }
        out.append(piece, end);
        i += run;
    }
    return out;
}

// For example, 0.1 becomes 0.10000000000000001, while 1 stays 1.
std::string RealText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

const std::string& TPictureTexts::Text(const void* key, int width, int height, const TColor* pixels,
                                       const unsigned char* drawn)
{
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Drawn everywhere reads as a bitmap: a vessel's surface is its buffer.
    if (drawn != nullptr && std::all_of(drawn, drawn + n, [](unsigned char d) { return d != 0; })) drawn = nullptr;
    const auto same = [&](const TKept& kept) {
        // The sizes are compared too, because 2 by 3 and 3 by 2 pictures can hold the same pixels
        // in the same order.
        return kept.Width == width && kept.Height == height && kept.Drawn.empty() == (drawn == nullptr) &&
               std::equal(pixels, pixels + n, kept.Pixels.begin(), kept.Pixels.end()) &&
               (drawn == nullptr || std::equal(drawn, drawn + n, kept.Drawn.begin(), kept.Drawn.end()));
    };
    // A new key gets an entry with an empty Text, which marks it as not encoded yet.
    TKept& kept = kept_[key];
    kept.Asked = true;
    if (!kept.Text.empty() && same(kept)) return kept.Text;
    kept.Width = width;
    kept.Height = height;
    kept.Pixels.assign(pixels, pixels + n);
    if (drawn == nullptr) kept.Drawn.clear();
    else kept.Drawn.assign(drawn, drawn + n);
    // The same pixels under another key.
    for (const auto& [other, text] : kept_)
        if (other != key && !text.Text.empty() && same(text)) return kept.Text = text.Text;
    // Reached only when no other entry holds the same picture. The text is kept already quoted,
    // ready to go into the file.
    kept.Text = JsonString(EncodeRuns(width, height, pixels, drawn));
    return kept.Text;
}

namespace {

// The same bits: -0 and 0 print differently.
bool Same(const TTubeSample& a, const TTubeSample& b)
{
    // Comparing bits also lets a NaN match itself, which == would not.
    const auto same = [](const double& x, const double& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    return a.Time == b.Time && same(a.Liquid, b.Liquid) && same(a.Solid, b.Solid) && same(a.Dissolved, b.Dissolved);
}

template <class Kept>
void SweepKept(Kept& kept)
{
    for (auto it = kept.begin(); it != kept.end();) {
        if (it->second.Asked) {
            // Cleared for the next round: an entry survives the next sweep only if it is asked for
            // again.
            it->second.Asked = false;
            ++it;
        } else {
            // erase gives the following entry; the erased iterator could not be advanced.
            it = kept.erase(it);
        }
    }
}

} // namespace

void TPictureTexts::Sweep()
{
    SweepKept(kept_);
}

void TSampleTexts::Sweep()
{
    SweepKept(kept_);
}

const std::string& TSampleTexts::Points(const std::string& tube, const std::vector<TTubeSample>& samples)
{
    TKept& kept = kept_[tube];
    kept.Asked = true;
    // Anything but new samples after the kept ones: printed anew.
    const bool grown = kept.Samples.size() <= samples.size() && !kept.Text.empty() &&
                       std::equal(kept.Samples.begin(), kept.Samples.end(), samples.begin(), Same);
    // A new tube, a shortened list or an altered earlier sample all start again from an empty
    // array.
    if (!grown) {
        kept.Samples.clear();
        kept.Text = "[]";
    }
    // Takes off the closing bracket so that points can be appended: "[[0,1,0,0]]" with a new
    // sample at time 5 becomes "[[0,1,0,0],[5,2,0,0]]". With nothing new, the bracket is simply
    // put back.
    kept.Text.pop_back();
    for (std::size_t i = kept.Samples.size(); i < samples.size(); ++i) {
        const TTubeSample& p = samples[i];
        // i counts from the start of the whole list, so only the very first sample goes without a
        // comma.
        if (i > 0) kept.Text += ",";
        kept.Text += "[" + std::to_string(p.Time) + "," + RealText(p.Liquid) + "," + RealText(p.Solid) + "," +
                     RealText(p.Dissolved) + "]";
    }
    kept.Text += "]";
    // Samples must match what Text holds, or the next call would skip or repeat points.
    kept.Samples.insert(kept.Samples.end(), samples.begin() + static_cast<std::ptrdiff_t>(kept.Samples.size()),
                        samples.end());
    return kept.Text;
}

} // namespace document
