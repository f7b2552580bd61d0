#include "labsim/ScriptReader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace labsim {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t Chunk = 64 * 1024;

} // namespace

void ScriptReader::Fill()
{
    buffer_.erase(0, start_);
    start_ = 0;
    const std::size_t had = buffer_.size();
    buffer_.resize(had + Chunk);
    ssize_t got = 0;
    do {
        got = ::read(fd_, buffer_.data() + had, Chunk);
    } while (got < 0 && errno == EINTR);
    buffer_.resize(had + static_cast<std::size_t>(got > 0 ? got : 0));
    if (got < 0) failure_ = std::strerror(errno);
    ended_ = got <= 0;
}

bool ScriptReader::Next(std::string& line)
{
    if (first_) {
        // At a terminal a short first line must not wait for the next.
        while (buffer_.size() < ByteOrderMark.size() && buffer_.find('\n') == std::string::npos && !ended_) Fill();
        if (std::string_view(buffer_).starts_with(ByteOrderMark)) start_ = ByteOrderMark.size();
        first_ = false;
    }
    for (;;) {
        const std::size_t newline = buffer_.find('\n', start_ + scanned_);
        const std::size_t length = (newline == std::string::npos ? buffer_.size() : newline) - start_;
        if (length > LongestLine) {
            failure_ = "longer than " + std::to_string(LongestLine) + " bytes";
            return false;
        }
        // A last line without its newline is whole at the real end, not when
        // reading failed in the middle of it.
        if (newline != std::string::npos || (ended_ && failure_.empty() && length > 0)) {
            line.assign(buffer_, start_, length);
            start_ += length + (newline != std::string::npos ? 1 : 0);
            scanned_ = 0;
            return true;
        }
        if (ended_) return false;
        scanned_ = length;
        Fill();
    }
}

} // namespace labsim
