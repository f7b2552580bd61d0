// x87's 80-bit extended format in software: a sign, a 15-bit exponent and a
// 64-bit significand with its integer bit, every result rounded to nearest
// with halves to even, as the x87 unit does at its default precision.
// The laboratory's quantities use it on hosts whose long double is another
// format (WebAssembly's is IEEE binary128), so that every host computes the
// same bits; on x86-64 the alias in Types.h is the hardware type.
#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <utility>

class TSoftExtended {
public:
    __extension__ typedef unsigned __int128 u128;
    static constexpr int Bias = 16383;
    static constexpr std::uint16_t MaxExponent = 0x7FFF;
    static constexpr std::uint64_t IntegerBit = 1ull << 63;

    constexpr TSoftExtended() = default;
    template <std::integral I>
    constexpr TSoftExtended(I value)
    {
        const bool negative = value < 0;
        const std::uint64_t magnitude =
            negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        *this = Round(negative, 0, magnitude);
    }
    // Constants are written as long double literals: correctly rounded from
    // the host's long double (exact when it is x87's format).
    constexpr TSoftExtended(long double value);

    // The format's two fields, as x87 stores them (bytes 8-9 and 0-7).
    static constexpr TSoftExtended FromBits(std::uint16_t signExponent, std::uint64_t significand)
    {
        TSoftExtended x;
        x.se_ = signExponent;
        x.sig_ = significand;
        return x;
    }
    constexpr std::uint16_t SignExponent() const { return se_; }
    constexpr std::uint64_t Significand() const { return sig_; }

    // value = significand * 2^exponent rounded to the format: exact integer
    // arithmetic in, one rounding out. A jammed last bit stands for nonzero
    // bits below it; then the significand must hold at least 66 bits.
    // *tie tells whether the value lay exactly halfway between two neighbours.
    static constexpr TSoftExtended Round(bool negative, int exponent, u128 significand, bool* tie = nullptr)
    {
        if (tie != nullptr) *tie = false;
        if (significand == 0) return Zero(negative);
        const int shift = LeadingZeros(significand);
        significand <<= shift;
        int biased = exponent - shift + 127 + Bias;
        if (biased < 1) {
            // Below the normal range the significand loses bits, at the scale of biased exponent 1.
            const int s = 1 - biased;
            significand = s >= 128 ? u128{1} : (significand >> s) | u128{(significand << (128 - s)) != 0};
            biased = 1;
        }
        std::uint64_t kept = static_cast<std::uint64_t>(significand >> 64);
        const std::uint64_t rest = static_cast<std::uint64_t>(significand);
        if (tie != nullptr) *tie = rest == IntegerBit;
        if (rest > IntegerBit || (rest == IntegerBit && (kept & 1) != 0)) {
            if (++kept == 0) {
                kept = IntegerBit;
                ++biased;
            }
        }
        if (biased >= MaxExponent) return Infinity(negative);
        if ((kept & IntegerBit) == 0) biased = 0; // a denormal
        return FromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | biased), kept);
    }

    // Any binary floating type, correctly rounded; nudge (+1 or -1) moves
    // the magnitude a hair up or down first, *tie as for Round.
    template <class F>
    static constexpr TSoftExtended FromFloat(F value, int nudge = 0, bool* tie = nullptr)
    {
        if (tie != nullptr) *tie = false;
        if (value != value) return DefaultNaN();
        const bool negative = value < 0 || (value == 0 && __builtin_copysignl(1.0L, static_cast<long double>(value)) < 0);
        if (value == 0) return Zero(negative);
        if (value - value != 0) return Infinity(negative);
        int exponent = 0;
        const u128 significand = Split(negative ? -value : value, exponent);
        return Round(negative, exponent, significand + static_cast<u128>(nudge), tie);
    }

    // The decimal text (as strtold reads it) correctly rounded to the format.
    static TSoftExtended FromDecimal(const char* text);
    // The same, given the text's value correctly rounded to a wider binary
    // format: only where that value lies exactly halfway does the text decide.
    template <class F>
    static TSoftExtended FromDecimal(const char* text, F wide)
    {
        bool tie = false;
        const TSoftExtended nearest = FromFloat(wide, 0, &tie);
        if (!tie) return nearest;
        int exponent = 0;
        const u128 significand = Split(wide < 0 ? -wide : wide, exponent);
        const int side = CompareDecimal(text, significand, exponent);
        return side == 0 ? nearest : FromFloat(wide, side);
    }

    // The host's long double holding the same value (exact where long double
    // has at least 64 significant bits and 15 exponent bits).
    explicit operator long double() const;
    explicit operator double() const { return static_cast<double>(static_cast<long double>(*this)); }
    template <std::integral I>
    explicit constexpr operator I() const // toward zero, as a cast does
    {
        const int biased = se_ & MaxExponent;
        const int shift = Bias + 63 - (biased == 0 ? 1 : biased);
        const std::uint64_t whole = shift >= 64 ? 0 : shift <= 0 ? sig_ << -shift : sig_ >> shift;
        return static_cast<I>(Negative() ? 0 - whole : whole);
    }

    constexpr bool Negative() const { return (se_ & 0x8000) != 0; }
    constexpr bool IsNaN() const { return (se_ & MaxExponent) == MaxExponent && (sig_ << 1) != 0; }
    constexpr bool IsFinite() const { return (se_ & MaxExponent) != MaxExponent; }

    friend constexpr TSoftExtended operator-(TSoftExtended a)
    {
        return FromBits(static_cast<std::uint16_t>(a.se_ ^ 0x8000), a.sig_);
    }

    friend constexpr TSoftExtended operator+(TSoftExtended a, TSoftExtended b)
    {
        if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
        if (!a.IsFinite() || !b.IsFinite()) {
            if (a.IsFinite()) return b;
            return b.IsFinite() || a.Negative() == b.Negative() ? a : DefaultNaN();
        }
        if (a.IsZero() && b.IsZero()) return Zero(a.Negative() && b.Negative());
        if (b.IsZero()) return a;
        if (a.IsZero()) return b;
        if (Magnitude(a) < Magnitude(b)) std::swap(a, b);
        const int ea = a.Exponent();
        const int distance = ea - b.Exponent();
        const u128 big = u128{a.Normalised()} << 63;
        u128 small = u128{b.Normalised()} << 63;
        // Bits shifted out are jammed into the last one: with 63 spare bits
        // below the significands that is enough for the rounding.
        small = distance >= 128 ? u128{1} : distance == 0 ? small : (small >> distance) | u128{(small << (128 - distance)) != 0};
        const u128 sum = a.Negative() == b.Negative() ? big + small : big - small;
        if (sum == 0) return Zero(false);
        return Round(a.Negative(), ea - 63, sum);
    }
    friend constexpr TSoftExtended operator-(TSoftExtended a, TSoftExtended b)
    {
        if (b.IsNaN()) return PropagateNaN(a, b); // keeps its sign
        return a + -b;
    }
    friend constexpr TSoftExtended operator*(TSoftExtended a, TSoftExtended b)
    {
        if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
        const bool negative = a.Negative() != b.Negative();
        if (!a.IsFinite() || !b.IsFinite()) return a.IsZero() || b.IsZero() ? DefaultNaN() : Infinity(negative);
        if (a.IsZero() || b.IsZero()) return Zero(negative);
        return Round(negative, a.Exponent() + b.Exponent(), u128{a.Normalised()} * b.Normalised());
    }
    friend constexpr TSoftExtended operator/(TSoftExtended a, TSoftExtended b)
    {
        if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
        const bool negative = a.Negative() != b.Negative();
        if (!a.IsFinite()) return b.IsFinite() ? Infinity(negative) : DefaultNaN();
        if (!b.IsFinite()) return Zero(negative);
        if (b.IsZero()) return a.IsZero() ? DefaultNaN() : Infinity(negative);
        if (a.IsZero()) return Zero(negative);
        // 66 quotient bits and a jammed remainder.
        const std::uint64_t divisor = b.Normalised();
        const u128 dividend = u128{a.Normalised()} << 64;
        const u128 quotient = dividend / divisor;
        const u128 remainder = (dividend % divisor) << 2;
        const u128 bits = quotient << 2 | remainder / divisor | u128{remainder % divisor != 0};
        return Round(negative, a.Exponent() - b.Exponent() - 66, bits);
    }

    friend constexpr TSoftExtended& operator+=(TSoftExtended& a, TSoftExtended b) { return a = a + b; }
    friend constexpr TSoftExtended& operator-=(TSoftExtended& a, TSoftExtended b) { return a = a - b; }
    friend constexpr TSoftExtended& operator*=(TSoftExtended& a, TSoftExtended b) { return a = a * b; }
    friend constexpr TSoftExtended& operator/=(TSoftExtended& a, TSoftExtended b) { return a = a / b; }

    friend constexpr bool operator==(TSoftExtended a, TSoftExtended b) { return (a <=> b) == 0; }
    friend constexpr std::partial_ordering operator<=>(TSoftExtended a, TSoftExtended b)
    {
        if (a.IsNaN() || b.IsNaN()) return std::partial_ordering::unordered;
        if (a.IsZero() && b.IsZero()) return std::partial_ordering::equivalent;
        if (a.Negative() != b.Negative()) return a.Negative() ? std::partial_ordering::less : std::partial_ordering::greater;
        return a.Negative() ? Magnitude(b) <=> Magnitude(a) : Magnitude(a) <=> Magnitude(b);
    }

private:
    std::uint64_t sig_ = 0;
    std::uint16_t se_ = 0;

    static constexpr int LeadingZeros(u128 x)
    {
        const auto high = static_cast<std::uint64_t>(x >> 64);
        return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(x));
    }
    static constexpr TSoftExtended Zero(bool negative) { return FromBits(negative ? 0x8000 : 0, 0); }
    static constexpr TSoftExtended Infinity(bool negative)
    {
        return FromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | MaxExponent), IntegerBit);
    }
    // x87's "indefinite", the result of an invalid operation.
    static constexpr TSoftExtended DefaultNaN() { return FromBits(0xFFFF, 0xC000000000000000ull); }
    // x87's choice: the operand NaN with the larger significand (the positive
    // one of two alike), made quiet.
    static constexpr TSoftExtended PropagateNaN(TSoftExtended a, TSoftExtended b)
    {
        const auto rank = [](TSoftExtended x) { return x.IsNaN() ? u128{x.sig_ << 1} << 1 | !x.Negative() : 0; };
        const TSoftExtended n = rank(a) >= rank(b) ? a : b;
        return FromBits(n.se_, n.sig_ | IntegerBit >> 1);
    }
    constexpr bool IsZero() const { return (se_ & MaxExponent) == 0 && sig_ == 0; }
    constexpr u128 Magnitude() const { return u128{static_cast<std::uint16_t>(se_ & MaxExponent)} << 64 | sig_; }
    static constexpr u128 Magnitude(TSoftExtended x) { return x.Magnitude(); }
    // A finite nonzero value as Normalised() * 2^Exponent(), the integer bit set.
    constexpr std::uint64_t Normalised() const { return sig_ << std::countl_zero(sig_); }
    constexpr int Exponent() const
    {
        const int biased = se_ & MaxExponent;
        return (biased == 0 ? 1 : biased) - Bias - 63 - std::countl_zero(sig_);
    }
    // A positive finite value as significand * 2^exponent, the significand's
    // top bit set and anything below its 128 bits jammed into the last one.
    // Scaling by powers of two is exact in any binary format.
    template <class F>
    static constexpr u128 Split(F value, int& exponent)
    {
        F two63 = 1;
        for (int i = 0; i < 63; ++i) two63 *= 2;
        F powers[14] = {2}; // 2^(2^i)
        for (int i = 1; i < 14; ++i) powers[i] = powers[i - 1] * powers[i - 1];
        exponent = 0;
        for (int i = 13; i >= 0; --i) {
            while (value >= two63 * powers[i]) {
                value /= powers[i];
                exponent += 1 << i;
            }
            while (value < two63 / powers[i]) {
                value *= powers[i];
                exponent -= 1 << i;
            }
        }
        while (value < two63) {
            value *= 2;
            --exponent;
        }
        // In [2^63, 2^64) now: the integer part, the next 64 bits (all a binary128 has), the rest.
        const auto high = static_cast<std::uint64_t>(value);
        const F fraction = (value - static_cast<F>(high)) * two63 * 2;
        const auto low = static_cast<std::uint64_t>(fraction);
        exponent -= 64;
        return u128{high} << 64 | low | u128{fraction != static_cast<F>(low)};
    }
    // The sign of |text| - significand * 2^exponent, computed exactly.
    static int CompareDecimal(const char* text, u128 significand, int exponent);
};

// Out of the class, where clang can instantiate FromFloat for constants.
constexpr TSoftExtended::TSoftExtended(long double value) : TSoftExtended(FromFloat(value)) {}

std::ostream& operator<<(std::ostream& out, TSoftExtended x);
