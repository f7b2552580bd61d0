/*
 * Packs lines into blocks and remembers where the last one begins, so that it alone can be read,
 * rewritten or left out.
 */
#include "app/TextLines.h"

#include <algorithm>

void TTextLines::Add(std::string_view line)
{
    // A line never spans two blocks, so that the last one can be changed in place.
    if (blocks_.empty() || blocks_.back().size() + line.size() + 1 > blocks_.back().capacity()) {
        // A line of 10000 bytes gets a block of 10001.
        blocks_.emplace_back().reserve(std::max(BlockSize, line.size() + 1));
    }
    std::string& block = blocks_.back();
    backAt_ = block.size();
    block.append(line).push_back('\n');
    size_ += line.size() + 1;
}

std::string_view TTextLines::Back() const
{
    const std::string& block = blocks_.back();
    // Leaves out the newline: in "ab\ncd\n", size 6 and backAt_ 3 give 2 characters, "cd".
    return std::string_view(block).substr(backAt_, block.size() - backAt_ - 1);
}

void TTextLines::SetBack(std::string_view line)
{
    const std::string next(line); // line may be the old one's text
    std::string& block = blocks_.back();
    // Counts the old newline too.
    size_ -= block.size() - backAt_;
    block.resize(backAt_);
    block.append(next).push_back('\n');
    size_ += next.size() + 1;
}

void TTextLines::Clear()
{
    blocks_.clear();
    backAt_ = 0;
    size_ = 0;
}

void TTextLines::AppendTo(std::string& text, bool withBack) const
{
    if (blocks_.empty()) return;
    text.reserve(text.size() + size_);
    for (std::size_t i = 0; i + 1 < blocks_.size(); ++i) text += blocks_[i];
    const std::string& last = blocks_.back();
    // Stopping at backAt_ drops only the last line, not its block.
    text.append(last, 0, withBack ? last.size() : backAt_);
}
