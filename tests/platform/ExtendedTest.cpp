// The software extended type against the x86-64 hardware's long double, bit
// for bit: arithmetic, comparisons, conversions, and every constant of the
// laboratory's sources read the way the WebAssembly compiler reads it.
#include "platform/Extended.h"
#include "platform/Types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
// MinGW's C library has no strtof128; GCC's libquadmath reads the same texts.
#include <quadmath.h>
#define strtof128 strtoflt128
#endif

namespace {

using u128 = TSoftExtended::u128;

constexpr bool HardwareIsX87 = std::numeric_limits<long double>::digits == 64;

#define REQUIRE_X87()                                                                     \
    if (!HardwareIsX87) {                                                                 \
        GTEST_SKIP() << "the hardware long double is not x87's format";                   \
    }

struct Bits {
    std::uint16_t signExponent;
    std::uint64_t significand;
    friend bool operator==(const Bits&, const Bits&) = default;
};

Bits Of(long double x)
{
    Bits b{};
    std::memcpy(&b.significand, &x, 8);
    std::memcpy(&b.signExponent, reinterpret_cast<const char*>(&x) + 8, 2);
    return b;
}
Bits Of(TSoftExtended x) { return {x.SignExponent(), x.Significand()}; }

long double Hard(Bits b)
{
    long double x = 0;
    std::memcpy(&x, &b.significand, 8);
    std::memcpy(reinterpret_cast<char*>(&x) + 8, &b.signExponent, 2);
    return x;
}
TSoftExtended Soft(Bits b) { return TSoftExtended::FromBits(b.signExponent, b.significand); }

std::string Show(Bits b)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04" PRIx16 ":%016" PRIx64 " (%.21Lg)", b.signExponent, b.significand, Hard(b));
    return text;
}

std::uint64_t EnvNumber(const char* name, std::uint64_t otherwise)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : otherwise;
}

// The quantities the laboratory produces, and random ones around them.
class Quantities {
public:
    explicit Quantities(std::uint64_t seed) : random_(seed)
    {
        for (const long double step : Steps) {
            long double sum = 0;
            for (int k = 1; k <= 600; ++k) {
                sum += step;
                pool_.push_back(sum);         // as a pour adds it up
                pool_.push_back(k * step);    // as a multiple
                pool_.push_back(30 - sum);    // what is left of a tube
            }
        }
    }

    long double Next()
    {
        switch (Pick(10)) {
        case 0: return Random();
        case 1: return Steps[Pick(std::size(Steps))] * static_cast<long double>(Pick(1200));
        case 2: return Tiny[Pick(std::size(Tiny))] * static_cast<long double>(1 + Pick(9));
        default: return pool_[Pick(pool_.size())];
        }
    }

    // Results go back into the pool, so that sums of products and residues of
    // quotients turn up as they do in a tube.
    void Keep(long double x)
    {
        if (x - x != 0) return;
        if (pool_.size() < 100'000) pool_.push_back(x);
        else pool_[Pick(pool_.size())] = x;
    }

    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

    // Any finite value: a random sign, exponent and significand, denormals included.
    long double Random()
    {
        const std::uint64_t bits = random_();
        const bool nearOne = Pick(2) == 0;
        std::uint16_t exponent = nearOne ? static_cast<std::uint16_t>(16383 - 80 + Pick(160))
                                         : static_cast<std::uint16_t>(Pick(0x7FFF));
        const std::uint64_t significand = exponent == 0 ? bits >> 1 : bits | TSoftExtended::IntegerBit;
        if (Pick(2) == 0) exponent |= 0x8000;
        return Hard({exponent, significand});
    }

    static constexpr long double Steps[] = {0.05L, 0.1L, 0.125L, 0.25L, 0.5L, 1.5L, 3.0L, 5.0L,
                                            2.16L, 1.58L, 2.3L, 4.9L, 36, 100, 32, 20, 30, 10, 60, 250};
    static constexpr long double Tiny[] = {7e-21L, 1.6e-34L, 4.5e-16L, 1e-4000L, 0x1p-16445L};

private:
    std::mt19937_64 random_;
    std::vector<long double> pool_;
};

// Prevents the compiler from folding the hardware side.
long double Opaque(long double x)
{
    asm volatile("" : "+m"(x));
    return x;
}

struct Operation {
    const char* name;
    long double (*hard)(long double, long double);
    TSoftExtended (*soft)(TSoftExtended, TSoftExtended);
};

const Operation Operations[] = {
    {"+", [](long double a, long double b) { return a + b; }, [](TSoftExtended a, TSoftExtended b) { return a + b; }},
    {"-", [](long double a, long double b) { return a - b; }, [](TSoftExtended a, TSoftExtended b) { return a - b; }},
    {"*", [](long double a, long double b) { return a * b; }, [](TSoftExtended a, TSoftExtended b) { return a * b; }},
    {"/", [](long double a, long double b) { return a / b; }, [](TSoftExtended a, TSoftExtended b) { return a / b; }},
};

// <, <=, >, >=, ==, != as six bits.
template <class T>
int Comparisons(T a, T b)
{
    return (a < b) | (a <= b) << 1 | (a > b) << 2 | (a >= b) << 3 | (a == b) << 4 | (a != b) << 5;
}

// One operation both ways; a readable failure, or nothing.
std::string Check(const Operation& op, long double a, long double b)
{
    const Bits hard = Of(op.hard(Opaque(a), Opaque(b)));
    const Bits soft = Of(op.soft(Soft(Of(a)), Soft(Of(b))));
    if (hard == soft) return {};
    return Show(Of(a)) + " " + op.name + " " + Show(Of(b)) + ": x87 " + Show(hard) + ", software " + Show(soft);
}

TEST(ExtendedTest, ArithmeticAndComparisonsMatchTheHardwareBitForBit)
{
    REQUIRE_X87();
    const std::uint64_t seed = EnvNumber("ORVENTILA_RANDOM_SEED", std::random_device{}());
    // ORVENTILA_EXTENDED_PAIRS=100000000 for a long run.
    const std::uint64_t pairs = EnvNumber("ORVENTILA_EXTENDED_PAIRS", 500'000);
    std::printf("software extended: seed %" PRIu64 ", %" PRIu64 " pairs (ORVENTILA_RANDOM_SEED repeats it)\n", seed, pairs);
    RecordProperty("seed", std::to_string(seed));
    Quantities quantities(seed);
    std::uint64_t operations = 0;
    std::uint64_t inexact = 0;
    for (std::uint64_t i = 0; i < pairs; ++i) {
        const long double a = quantities.Next();
        const long double b = quantities.Next();
        for (const Operation& op : Operations) {
            const std::string failure = Check(op, a, b);
            ASSERT_EQ(failure, "") << "seed " << seed << ", pair " << i;
            const long double r = op.hard(Opaque(a), Opaque(b));
            quantities.Keep(r);
            ++operations;
            // How often the rounding mattered: the exact result needed more than 64 bits.
            if (op.name[0] == '+' && r - a != b) ++inexact;
        }
        ASSERT_EQ(Comparisons(Soft(Of(a)), Soft(Of(b))), Comparisons(Opaque(a), Opaque(b)))
            << Show(Of(a)) << " against " << Show(Of(b));
        ++operations;
    }
    std::printf("software extended: %" PRIu64 " operations bit-identical, %" PRIu64 " of the additions rounded\n",
                operations, inexact);
    EXPECT_GT(inexact, pairs / 10) << "the values should exercise the rounding";
}

TEST(ExtendedTest, SpecialValuesMatchTheHardware)
{
    REQUIRE_X87();
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double values[] = {0.0L, -0.0L, 1.0L, -1.0L, 0.05L, inf, -inf,
                                  std::numeric_limits<long double>::quiet_NaN(),
                                  -std::numeric_limits<long double>::quiet_NaN(),
                                  Hard({0x7FFF, 0xC000000000000123ull}), // a quiet NaN with a payload
                                  std::numeric_limits<long double>::denorm_min(),
                                  -std::numeric_limits<long double>::denorm_min(),
                                  std::numeric_limits<long double>::min(),
                                  Hard({0x0000, 0x7FFFFFFFFFFFFFFFull}), // the largest denormal
                                  std::numeric_limits<long double>::max(),
                                  -std::numeric_limits<long double>::max(),
                                  std::numeric_limits<long double>::epsilon()};
    for (const long double a : values) {
        for (const long double b : values) {
            for (const Operation& op : Operations) EXPECT_EQ(Check(op, a, b), "");
            EXPECT_EQ(Comparisons(Soft(Of(a)), Soft(Of(b))), Comparisons(a, b)) << Show(Of(a)) << " against " << Show(Of(b));
        }
        EXPECT_EQ(Of(-Soft(Of(a))), Of(-a)) << Show(Of(a));
    }
}

TEST(ExtendedTest, ConversionsMatchTheHardware)
{
    REQUIRE_X87();
    const std::int64_t integers[] = {0, 1, -1, 30, 250, -600, std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max(), std::numeric_limits<std::int64_t>::min(),
                                     std::numeric_limits<std::int64_t>::max()};
    for (const std::int64_t n : integers) EXPECT_EQ(Of(TSoftExtended(n)), Of(static_cast<long double>(n))) << n;
    EXPECT_EQ(Of(TSoftExtended(~0ull)), Of(static_cast<long double>(~0ull)));
    EXPECT_EQ(Of(TSoftExtended(-7)), Of(-7.0L));

    Quantities quantities(EnvNumber("ORVENTILA_RANDOM_SEED", 17));
    for (int i = 0; i < 200'000; ++i) {
        const long double x = i % 2 == 0 ? quantities.Next() : quantities.Random();
        const TSoftExtended s = Soft(Of(x));
        // To the host's long double and back through the generic scaling.
        ASSERT_EQ(Of(static_cast<long double>(s)), Of(x)) << Show(Of(x));
        ASSERT_EQ(Of(TSoftExtended(x)), Of(x)) << Show(Of(x));
        const double d = static_cast<double>(x);
        const double sd = static_cast<double>(s);
        ASSERT_EQ(std::memcmp(&d, &sd, sizeof d), 0) << Show(Of(x));
        if (x > -2e9L && x < 2e9L) {
            ASSERT_EQ(static_cast<int>(s), static_cast<int>(x)) << Show(Of(x));
        }
        if (x > -9e18L && x < 9e18L) {
            ASSERT_EQ(static_cast<long long>(s), static_cast<long long>(x)) << Show(Of(x));
        }
        // From binary128, the wider format WebAssembly's long double has: one
        // rounding, denormals included (libgcc's conversion is the reference).
        const __float128 wide = static_cast<__float128>(x) * (1 + static_cast<__float128>(quantities.Pick(1ull << 50)) * static_cast<__float128>(0x1p-112L));
        ASSERT_EQ(Of(TSoftExtended::FromFloat(wide)), Of(static_cast<long double>(wide))) << Show(Of(x));
    }
}

TEST(ExtendedTest, RoundLevelRoundsHalvesToEven)
{
    const struct {
        long double quantity, step;
        int level;
    } cases[] = {{0.125L, 0.25L, 0}, {0.375L, 0.25L, 2}, {0.625L, 0.25L, 2}, {29.875L, 0.25L, 120},
                 {2.5L, 5.0L, 0}, {7.5L, 5.0L, 2}, {0.3L, 0.25L, 1}, {10, 0.125L, 80}};
    for (const auto& c : cases) {
        EXPECT_EQ(RoundLevel(c.quantity, c.step), c.level) << static_cast<double>(c.quantity);
        EXPECT_EQ(static_cast<int>(std::nearbyint(static_cast<long double>(TSoftExtended(c.quantity) / TSoftExtended(c.step)))), c.level);
    }
}

// Decimal constants: WebAssembly's compiler reads a literal as binary128
// and the software type rounds that to 64 bits; that takes two roundings,
// which can differ from x87's one where the binary128 value lies exactly
// halfway between two 64-bit neighbours. Every literal of the sources must
// give x87's bits.
TEST(ExtendedTest, EveryConstantOfTheSourcesGivesTheHardwareBits)
{
    REQUIRE_X87();
    const std::regex literal(R"((?:^|[^\w.'])((?:\d+\.\d*|\.\d+)(?:[eE][-+]?\d+)?|\d+[eE][-+]?\d+)[lL]\b)");
    std::vector<std::string> found;
    for (const char* folder : {"platform", "items", "containers", "tube", "tools", "app", "labsim", "web"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(ORVENTILA_SOURCE_DIR) / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string source = text.str();
            for (std::sregex_iterator m(source.begin(), source.end(), literal), end; m != end; ++m)
                found.push_back((*m)[1].str());
        }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    ASSERT_GE(found.size(), 10u) << "the sources' constants were not found";
    std::printf("%-12s %-26s %s\n", "constant", "x87", "from binary128");
    for (const std::string& text : found) {
        const Bits hard = Of(std::strtold(text.c_str(), nullptr));
        const __float128 wide = strtof128(text.c_str(), nullptr);
        const Bits soft = Of(TSoftExtended::FromFloat(wide));
        std::printf("%-12s %04" PRIx16 ":%016" PRIx64 "  %04" PRIx16 ":%016" PRIx64 "\n", text.c_str(), hard.signExponent,
                    hard.significand, soft.signExponent, soft.significand);
        EXPECT_EQ(soft, hard) << text;
        EXPECT_EQ(Of(TSoftExtended::FromDecimal(text.c_str(), wide)), hard) << text;
    }
}

// Texts whose binary128 value lies exactly halfway between two 64-bit
// neighbours: only the text itself can tell which way to round.
TEST(ExtendedTest, DecimalTextsRoundOnceEvenWhereBinary128LiesHalfway)
{
    REQUIRE_X87();
#ifdef _WIN32
    // The binary128 hints come from libquadmath there, which does not round
    // these texts a hair beside a midpoint as glibc's strtof128 does.
    GTEST_SKIP() << "needs glibc's strtof128 as the reference";
#endif
    const auto decimal = [](u128 n) {
        std::string s;
        do {
            s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
            n /= 10;
        } while (n != 0);
        return s;
    };
    std::mt19937_64 random(EnvNumber("ORVENTILA_RANDOM_SEED", 5));
    int doubleRoundingWouldErr = 0;
    int checked = 0;
    for (int i = 0; i < 2000; ++i) {
        // A midpoint between two neighbours of 64 bits, as an integer: in
        // [2^64, 2^65) they are even integers, higher up multiples of 2^k.
        const int shift = static_cast<int>(random() % 64);
        const u128 midpoint = ((u128{1} << 64) | (random() | 1)) << shift;
        const std::string whole = decimal(midpoint);
        const std::string below = decimal(midpoint - 1) + ".99999999999999999999999999999999999999";
        const std::string texts[] = {whole, whole + ".0000000000000000000000000000000000000001",
                                     below, "-" + whole + "00000000000000000000000000000000000001e-38",
                                     "-" + below, whole.substr(0, 1) + "." + whole.substr(1) + "e" + std::to_string(whole.size() - 1),
                                     "0." + whole + "000000000000000000000000000000001e" + std::to_string(whole.size())};
        for (const std::string& text : texts) {
            const __float128 wide = strtof128(text.c_str(), nullptr);
            const Bits expected = Of(std::strtold(text.c_str(), nullptr));
            ASSERT_EQ(Of(TSoftExtended::FromDecimal(text.c_str(), wide)), expected) << text;
            doubleRoundingWouldErr += Of(TSoftExtended::FromFloat(wide)) != expected;
            ++checked;
        }
    }
    std::printf("%d texts at a binary128 midpoint, %d of which two roundings would have got wrong\n", checked,
                doubleRoundingWouldErr);
    EXPECT_GT(doubleRoundingWouldErr, checked / 4);
}

} // namespace
