// The recording's lines kept end to end: after every step of a seeded random
// run, the same lines and text as a plain list of strings.
#include "app/TextLines.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>

namespace {

std::string Joined(const std::deque<std::string>& lines, bool withBack)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (withBack || i + 1 < lines.size()) text += lines[i] + "\n";
    return text;
}

TEST(TextLines, AnyRunOfAddsChangesOfTheLastLineAndClearsKeepsTheLinesInOrder)
{
    std::mt19937 random(20260103);
    TTextLines lines;
    std::deque<std::string> model;
    for (int step = 0; step < 20000; ++step) {
        const unsigned what = random() % 100;
        // Mostly short lines, now and then one longer than a block.
        const std::size_t length = random() % 50 == 0 ? TTextLines::BlockSize + random() % 100 : random() % 30;
        const std::string line(length, static_cast<char>('a' + random() % 26));
        if (what < 70 || model.empty()) {
            lines.Add(line);
            model.push_back(line);
        } else if (what < 98) {
            // Also the last line itself, a little longer: as a wait grows.
            const std::string changed = random() % 2 == 0 ? line : std::string(lines.Back()) + "9";
            lines.SetBack(changed);
            model.back() = changed;
        } else {
            lines.Clear();
            model.clear();
        }
        ASSERT_EQ(lines.Empty(), model.empty()) << "step " << step;
        if (!model.empty()) {
            ASSERT_EQ(lines.Back(), model.back()) << "step " << step;
        }
        ASSERT_EQ(lines.TextSize(), Joined(model, true).size()) << "step " << step;
        if (step % 97 == 0) {
            std::string all = "before\n";
            lines.AppendTo(all);
            ASSERT_EQ(all, "before\n" + Joined(model, true)) << "step " << step;
            std::string most;
            lines.AppendTo(most, false);
            ASSERT_EQ(most, Joined(model, false)) << "step " << step;
        }
    }
}

} // namespace
