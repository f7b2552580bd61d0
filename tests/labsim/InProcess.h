// labsim's player in this process: a fresh laboratory that plays script
// lines, for tests that look at the items themselves between lines.
#pragma once

#include "labsim/Player.h"
#include "platform/Resources.h"
#include "platform/Timers.h"

#include <cstdio>
#include <optional>
#include <set>
#include <sstream>
#include <string>

class InProcessLab {
public:
    InProcessLab() : out_(sink_.File), player_((ResetWorld(), out_)) {}
    ~InProcessLab()
    {
        player_.reset();
        ResetWorld();
    }
    InProcessLab(const InProcessLab&) = delete;
    InProcessLab& operator=(const InProcessLab&) = delete;

    // Plays one line; what it prints goes nowhere.
    void Run(const std::string& line)
    {
        std::istringstream words(line);
        std::string command;
        std::string argument;
        words >> command >> argument;
        if (command == "hide-resource") Hidden.insert(argument);
        if (command == "timer-limit") TimerLimit = true;
        player_->Execute(line, ++number_);
    }
    void RunScript(const std::string& script)
    {
        std::istringstream lines(script);
        for (std::string line; std::getline(lines, line);) Run(line);
    }

    const labsim::Player& Player() const { return *player_; }
    // The control a script name designates on the bench, or null.
    TControl* Find(const std::string& name) const
    {
        TControl* c = player_->Names().Find(name);
        const TScrollBox* bench = player_->CurrentBench();
        return c != nullptr && bench != nullptr && c->Parent() == bench ? c : nullptr;
    }

    // What the lines played so far changed around the laboratory.
    std::set<std::string> Hidden;
    bool TimerLimit = false;

private:
    // Hidden pictures and the timer limit belong to the process.
    static void ResetWorld()
    {
        TResourceRegistry::Instance().UnhideAll();
        TTimerService::Instance().Reset();
    }

    struct Sink {
        std::FILE* File = std::fopen("/dev/null", "w");
        ~Sink() { std::fclose(File); }
    } sink_;
    labsim::Output out_;
    std::optional<labsim::Player> player_;
    labsim::LineNumber number_ = 0;
};
