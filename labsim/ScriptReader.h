// Reads a script line by line from a file descriptor. An end that comes
// early (a read error, a line too long to be a command) is told apart from
// the script's real end.
#pragma once

#include <cstddef>
#include <string>

namespace labsim {

class ScriptReader {
public:
    // No command comes near this; a longer line means the file is no script
    // (or endless, as /dev/zero), and reading it whole could exhaust memory.
    static constexpr std::size_t LongestLine = 64 * 1024;

    explicit ScriptReader(int fd) : fd_(fd) {}

    // The next line without its newline (a leading UTF-8 byte-order mark, as
    // Windows editors save it, is no part of the first). False at the end or
    // when reading failed.
    bool Next(std::string& line);
    // Why reading stopped before the end; empty after a real end.
    const std::string& Failure() const { return failure_; }

private:
    void Fill();

    int fd_;
    std::string buffer_;
    std::size_t start_ = 0;   // where the unread part of buffer_ begins
    std::size_t scanned_ = 0; // how far from start_ there is surely no newline
    bool first_ = true;
    bool ended_ = false;
    std::string failure_;
};

} // namespace labsim
