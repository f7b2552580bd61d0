// Where labsim's JSON lines go, and the host that turns the laboratory's
// message boxes and sounds into event lines as they happen.
#pragma once

#include "platform/Host.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace labsim {

// Script lines are counted in a type that no script can overflow.
using LineNumber = std::int64_t;

class Output {
public:
    explicit Output(std::FILE* file) : file_(file) {}
    ~Output() { Flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void Line(const std::string& json);
    void Error(const std::string& what, LineNumber line);
    bool HadError() const { return hadError_; }
    void Flush();
    // The errno of the first write that failed, 0 while all went out.
    int WriteError() const { return writeError_; }

    // Nothing is written while muted (the teardown after the script).
    bool Muted = false;

private:
    std::FILE* file_;
    std::string buffer_;
    bool hadError_ = false;
    int writeError_ = 0;
};

// A headless host: records like HeadlessHost (fixed system metrics
// included) and prints message boxes and sounds as they happen.
class LabHost : public HeadlessHost {
public:
    explicit LabHost(Output& out) : out_(out) {}

    void ShowMessage(const std::string& text) override;
    void PlaySound(const char* name, unsigned flags) override;

    // The outer size of a window with this client size.
    int OuterWidth(int clientWidth);
    int OuterHeight(int clientHeight);

private:
    Output& out_;
};

} // namespace labsim
