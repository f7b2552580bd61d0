// The words of keys and mouse buttons: what the recorder writes for any key
// or button must read back as the same one, or a recording would not play.
#include "app/InputWords.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(InputWords, EveryKeyHasItsOwnWordThatReadsBack)
{
    std::set<std::string_view> seen;
    // Walks the enum by number, so Tab must stay its first key and F1 its last, with no gaps
    // between.
    for (int k = static_cast<int>(TKey::Tab); k <= static_cast<int>(TKey::F1); ++k) {
        const auto key = static_cast<TKey>(k);
        const std::string_view word = KeyWord(key);
        SCOPED_TRACE(std::string(word));
        EXPECT_FALSE(word.empty()) << "key " << k << " has no word";
        EXPECT_EQ(word.find(' '), std::string_view::npos) << "a script line splits at spaces";
        // insert reports false when the word was already there.
        EXPECT_TRUE(seen.insert(word).second) << "two keys share a word";
        EXPECT_EQ(KeyNamed(word), key);
    }
    // Equal counts mean the table has no word beyond the keys walked above.
    EXPECT_EQ(KeyWords().size(), seen.size());
}

TEST(InputWords, UnknownWordsAreNoKeyAndNoButton)
{
    // Words must match exactly: another case, a trailing space or a near miss such as f2 gives
    // nothing.
    for (const char* word : {"", "Tab", "TAB", "tab ", "f2", "esc", "shift", "left-"}) {
        EXPECT_FALSE(KeyNamed(word)) << word;
        EXPECT_FALSE(ButtonNamed(word)) << word;
    }
}

TEST(InputWords, ButtonsReadBack)
{
    for (const TMouseButton button : {mbLeft, mbRight, mbMiddle}) EXPECT_EQ(ButtonNamed(ButtonWord(button)), button);
    EXPECT_EQ(ButtonWord(mbRight), "right");
    EXPECT_EQ(ButtonWord(mbMiddle), "middle");
}

TEST(InputWords, AValueOutsideTheTablesHasNoWord)
{
    // A value one past the last gives an empty word, which the first test relies on to spot a key
    // without one.
    EXPECT_EQ(KeyWord(static_cast<TKey>(static_cast<int>(TKey::F1) + 1)), "");
    EXPECT_EQ(ButtonWord(static_cast<TMouseButton>(static_cast<int>(mbMiddle) + 1)), "");
}

TEST(InputWords, TheListNamesEveryKeyInOrder)
{
    EXPECT_EQ(KeyWordList(), "tab, left, right, up, down, enter, space, escape, delete or f1");
}

} // namespace
