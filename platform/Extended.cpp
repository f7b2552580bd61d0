/*
 * Converts decimal text to the software extended format as if rounded once, and gives values back
 * as the host's long double or to a stream. FromDecimal lets strtold round the text first; only
 * when that result lies exactly halfway between two neighbours does CompareDecimal run. It turns
 * text and binary value into big integers and reports on which side of the tie the text lies.
 */
#include "platform/Extended.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <vector>

namespace {

// Nonnegative integers of any size, 32 bits a word, lowest first: just
// enough to compare a decimal text with a binary value exactly.
using Big = std::vector<std::uint32_t>;

// Computes x * factor + addend in place. The 64-bit sum cannot overflow, since (2^32-1)^2 +
// (2^32-1) is below 2^64. An empty x is zero and stays empty until a carry is left over.
void MultiplyAdd(Big& x, std::uint32_t factor, std::uint32_t addend)
{
    std::uint64_t carry = addend;
    for (std::uint32_t& word : x) {
        const std::uint64_t t = std::uint64_t{word} * factor + carry;
        word = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    if (carry != 0) x.push_back(static_cast<std::uint32_t>(carry));
}

void MultiplyByPowerOfTen(Big& x, int power)
{
    for (; power >= 9; power -= 9) MultiplyAdd(x, 1'000'000'000, 0);
    for (; power > 0; --power) MultiplyAdd(x, 10, 0);
}

void ShiftLeft(Big& x, int bits)
{
    // Whole words first, then the rest as a factor: 70 bits insert two zero words and multiply by
    // 64.
    x.insert(x.begin(), static_cast<std::size_t>(bits / 32), 0);
    if (bits % 32 != 0) MultiplyAdd(x, 1u << (bits % 32), 0);
}

// Takes copies because it trims zero words at the top; without that, the sizes could not decide.
int Compare(Big a, Big b)
{
    while (!a.empty() && a.back() == 0) a.pop_back();
    while (!b.empty() && b.back() == 0) b.pop_back();
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

} // namespace

int TSoftExtended::CompareDecimal(const char* text, u128 significand, int exponent)
{
    // [sign] digits [. digits] [e [sign] digits]; anything else (hexadecimal,
    // inf, nan) leaves the wide value's word standing.
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    // The sign is skipped because the significand passed in is a magnitude too.
    if (*p == '+' || *p == '-') ++p;
    Big decimal;
    long scale = 0;
    bool digits = false;
    bool point = false;
    for (;; ++p) {
        if (*p == '.' && !point) {
            point = true;
        } else if (std::isdigit(static_cast<unsigned char>(*p))) {
            digits = true;
            MultiplyAdd(decimal, 10, static_cast<std::uint32_t>(*p - '0'));
            // "12.50" becomes 1250 with scale -2.
            if (point) --scale;
        } else {
            break;
        }
    }
    if (!digits) return 0;
    if (*p == 'e' || *p == 'E') {
        char* end = nullptr;
        // A tie lies inside the format's range, so a larger exponent never gets here.
        const long e = std::strtol(p + 1, &end, 10);
        if (end != p + 1) scale += std::max(-100'000L, std::min(e, 100'000L));
    }
    Big binary;
    for (; significand != 0; significand >>= 32) binary.push_back(static_cast<std::uint32_t>(significand));
    // Negative powers multiply the other side, so nothing is divided or rounded. For 0.5 against 1
    // * 2^-1, binary becomes 10 and decimal 5 shifted by one, also 10.
    if (scale >= 0) MultiplyByPowerOfTen(decimal, static_cast<int>(scale));
    else MultiplyByPowerOfTen(binary, static_cast<int>(-scale));
    if (exponent >= 0) ShiftLeft(binary, exponent);
    else ShiftLeft(decimal, -exponent);
    return Compare(decimal, binary);
}

TSoftExtended TSoftExtended::FromDecimal(const char* text)
{
    static_assert(std::numeric_limits<long double>::digits >= 64,
                  "a host long double narrower than the format would round the text twice");
    return FromDecimal(text, std::strtold(text, nullptr));
}

TSoftExtended::operator long double() const
{
    const long double sign = Negative() ? -1.0L : 1.0L;
    if (IsNaN()) return std::copysign(std::numeric_limits<long double>::quiet_NaN(), sign);
    if (!IsFinite()) return sign * std::numeric_limits<long double>::infinity();
    const int biased = se_ & MaxExponent;
    // Denormals use the scale of biased exponent 1. For 1.0, 2^63 is scaled by 2^-63.
    return sign * std::ldexp(static_cast<long double>(sig_), (biased == 0 ? 1 : biased) - Bias - 63);
}

std::ostream& operator<<(std::ostream& out, TSoftExtended x)
{
    return out << static_cast<long double>(x);
}
