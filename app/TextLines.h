// Lines of text kept end to end in blocks of a few KB, for a record that
// grows all day (the notebook's recording gains a line at every move of the
// mouse): a string per line would take three to five times the text, and
// one string for all of it would be copied whole and held at twice its size
// as it grows. Only the last line can change.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TTextLines {
public:
    void Add(std::string_view line);
    // The last line; there must be one.
    std::string_view Back() const;
    void SetBack(std::string_view line);
    bool Empty() const { return blocks_.empty(); }
    void Clear();
    // Appends every line, or all but the last, each followed by "\n".
    void AppendTo(std::string& text, bool withBack = true) const;
    // The bytes AppendTo adds with every line.
    std::size_t TextSize() const { return size_; }

    static constexpr std::size_t BlockSize = 8192;

private:
    std::vector<std::string> blocks_; // whole lines, each ending in '\n'
    std::size_t backAt_ = 0;          // where the last line begins in the last block
    std::size_t size_ = 0;
};
