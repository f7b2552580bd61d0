/*
 * Collects JSON lines in memory and writes them to the file in blocks, while LabHost adds the
 * laboratory's messages and sounds to the same stream in the order they happen.
 */
#include "labsim/Output.h"

#include "document/JsonWriter.h"

#include <cerrno>

namespace labsim {

using namespace document;

void Output::Line(const std::string& json)
{
    if (Muted) return;
    buffer_ += json;
    buffer_ += '\n';
    if (buffer_.size() >= 1 << 16) Flush();
}

void Output::Error(const std::string& what, LineNumber line)
{
    // Set before Line is called, so an error counts even while the output is muted.
    hadError_ = true;
    Line(JsonObject().String("error", what).Number("line", line).Text());
}

void Output::Flush()
{
    // Cleared so that an older errno is not taken for this write's; EIO stands in when a failure
    // sets none. The first error is kept, and the buffer is emptied either way.
    errno = 0;
    const bool written = std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size();
    if ((!written || std::fflush(file_) != 0) && writeError_ == 0) writeError_ = errno != 0 ? errno : EIO;
    buffer_.clear();
}

void LabHost::ShowMessage(const std::string& text)
{
    HeadlessHost::ShowMessage(text);
    out_.Line(JsonObject().String("event", "message").String("text", text).Text());
}

void LabHost::PlaySound(const char* name, unsigned flags)
{
    HeadlessHost::PlaySound(name, flags);
    JsonObject event;
    event.String("event", "sound");
    if (name != nullptr) event.String("file", name);
    else event.Null("file");
    out_.Line(event.Number("flags", flags).Text());
}

int LabHost::OuterWidth(int clientWidth) { return clientWidth + 2 * GetSystemMetrics(SM_CXFRAME); }

int LabHost::OuterHeight(int clientHeight)
{
    return clientHeight + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
}

} // namespace labsim
