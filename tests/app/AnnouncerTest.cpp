/*
 * Tests the announcer by feeding it texts and asking Due at chosen times, with no real clock. A
 * table of short timelines fixes the joining and the gap, a second test ties NextAt to Due, and a
 * third plays random timelines as a host would. Time is a plain number of milliseconds that must
 * not run backwards within a timeline.
 */
#include "app/Announcer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// A host's timeline: texts added and Due asked at given times.
struct TStep {
    // Used only when asking Due; for an added text it just shows the reader the moment meant.
    std::int64_t At;
    const char* Add;       // null: ask Due
    const char* Expected;  // for Due: what is said; null: nothing
};

struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
};

TEST(Announcer, SaysTextsOfOneMomentTogetherAndNoMoreThanOnceASecond)
{
    // Steps run in order. In the case about where the gap starts, "a" is added at 0 but said at
    // 700, so "b" is silent at 1000 and said at 1700.
    const TCase cases[] = {
        {"nothing waiting says nothing", {{0, nullptr, nullptr}, {5000, nullptr, nullptr}}},
        {"a first text is said at once", {{10, "a", nullptr}, {10, nullptr, "a"}, {11, nullptr, nullptr}}},
        {"texts of one moment are one announcement", {{0, "a", nullptr}, {0, "b", nullptr}, {0, nullptr, "a. b"}}},
        {"a text within the gap waits for it",
         {{0, "a", nullptr}, {0, nullptr, "a"}, {300, "b", nullptr}, {300, nullptr, nullptr}, {999, nullptr, nullptr},
          {1000, nullptr, "b"}}},
        {"texts that wait are joined in order",
         {{0, "a", nullptr}, {0, nullptr, "a"}, {200, "b", nullptr}, {400, "c", nullptr}, {1200, nullptr, "b. c"}}},
        {"after a quiet while a text is said at once",
         {{0, "a", nullptr}, {0, nullptr, "a"}, {4000, "b", nullptr}, {4000, nullptr, "b"}}},
        {"the gap runs from the announcement, not from the text",
         {{0, "a", nullptr}, {700, nullptr, "a"}, {1000, "b", nullptr}, {1000, nullptr, nullptr},
          {1700, nullptr, "b"}}},
        {"an empty text is no announcement", {{0, "", nullptr}, {0, nullptr, nullptr}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new announcer for each case, so no gap or waiting text carries over.
        TAnnouncer announcer;
        for (const TStep& step : c.Steps) {
            if (step.Add != nullptr) {
                announcer.Add(step.Add);
                continue;
            }
            const auto said = announcer.Due(step.At);
            if (step.Expected == nullptr)
                EXPECT_FALSE(said.has_value()) << "at " << step.At << ": " << said.value_or("");
            else
                EXPECT_EQ(said.value_or("<nothing>"), step.Expected) << "at " << step.At;
        }
    }
}

TEST(Announcer, NextAtIsWhenDueSpeaks)
{
    TAnnouncer announcer;
    EXPECT_FALSE(announcer.NextAt(0).has_value());
    announcer.Add("a");
    // With nothing said before, there is no gap to wait for, and the answer is the time passed in.
    EXPECT_EQ(announcer.NextAt(50), 50);
    ASSERT_TRUE(announcer.Due(50));
    announcer.Add("b");
    // Spoken at 50, so the next may come at 50 + 1000 = 1050, although the text was there at 60.
    EXPECT_EQ(announcer.NextAt(60), 1050);
    // One millisecond early must say nothing and also keep the text, which the next line expects.
    EXPECT_FALSE(announcer.Due(1049));
    EXPECT_EQ(announcer.Due(1050).value_or(""), "b");
    announcer.Add("c");
    announcer.Clear();
    // At 5000 the gap is long over, so only the cleared text can explain an empty answer.
    EXPECT_FALSE(announcer.NextAt(5000).has_value());
}

// A host that asks whenever NextAt says, with texts at random moments: every
// text is said once, in order, and announcements keep the gap.
TEST(Announcer, RandomTimelinesLoseNothingAndNeverFlood)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        TAnnouncer announcer;
        std::vector<std::string> added;
        std::string heard;
        std::int64_t now = 0;
        std::optional<std::int64_t> last;
        const auto ask = [&](std::int64_t at) {
            if (const auto said = announcer.Due(at)) {
                // The first announcement has no earlier one to keep a distance from.
                if (last) {
                    EXPECT_GE(at - *last, TAnnouncer::Gap);
                }
                last = at;
                // Joined with the separator the announcer itself uses, so the result does not
                // depend on how texts were grouped.
                heard += heard.empty() ? *said : ". " + *said;
            }
        };
        for (int i = 0; i < 200; ++i) {
            // The range reaches from 0, texts of the same moment, to beyond the gap, so both
            // joined and single announcements can occur.
            const std::int64_t next = now + std::uniform_int_distribution<int>(0, 1500)(random);
            // The host's timer fires when it was asked to, before the next text.
            while (const auto at = announcer.NextAt(now)) {
                // Equality does not break: an announcement due at the very moment of the next text
                // is made before that text is added.
                if (*at > next) break;
                now = *at;
                ask(now);
            }
            now = next;
            added.push_back("t" + std::to_string(i));
            announcer.Add(added.back());
            // Half the time the host also asks without regard to NextAt, which must not shorten
            // the gap.
            if (random() % 2 == 0) ask(now);
        }
        // Texts still waiting after the last step are drained, or they would look lost in the
        // comparison. The loop ends only if Due speaks at the time NextAt gave.
        while (const auto at = announcer.NextAt(now)) {
            now = *at;
            ask(now);
        }
        std::string all;
        for (const std::string& text : added) all += all.empty() ? text : ". " + text;
        // One comparison catches a lost, repeated or reordered text.
        EXPECT_EQ(heard, all);
    }
}

} // namespace
