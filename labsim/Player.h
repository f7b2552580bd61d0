// Plays a script against the real laboratory: one command per line, on a
// virtual clock, printing what happens as JSON lines.
#pragma once

#include "app/SolubilityForm.h"
#include "labsim/ItemNames.h"
#include "labsim/Output.h"
#include "platform/Controls.h"
#include "platform/Forms.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace labsim {

class Player {
public:
    explicit Player(Output& out);
    ~Player(); // closes the laboratory silently
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // One line of a script; number counts lines from 1, blank ones included.
    void Execute(std::string_view line, LineNumber number);

    // What a test may look at between lines: the bench (null before the
    // start), the names, what the host heard, the mouse buttons held.
    TScrollBox* CurrentBench() const { return form_ != nullptr ? form_->ScrollBox : nullptr; }
    TSolubilityForm* CurrentForm() const { return form_; }
    const ItemNames& Names() const { return *names_; }
    const LabHost& Host() const { return host_; }
    TShiftState HeldButtons() const { return held_; }

    // Limits that keep every script finite and every picture of sane size.
    static constexpr std::int64_t Reach = 1'000'000;      // coordinates, offsets, scroll positions
    static constexpr std::int64_t LongestWait = 3'600'000; // one hour of virtual time per wait
    static constexpr std::int64_t LargestBench = 4096;
    static constexpr std::int64_t MostTimers = 1'000'000;
    static constexpr int GlideStep = 4;   // pixels per mouse move of click, drag and leftmove
    static constexpr int MostGlideSteps = 250;

private:
    struct Args {
        std::vector<std::string_view> Words; // the command itself first
        std::string_view Rest;               // the line after the command word, trimmed
    };
    struct Command {
        const char* Name;
        const char* Usage;
        void (Player::*Run)(const Args&);
    };
    static const Command Commands[];

    void Start(const Args&);
    void Call(const Args&);
    void Press(const Args&);
    void Move(const Args&);
    void Release(const Args&);
    void Key(const Args&);
    void Click(const Args&);
    void Drag(const Args&);
    void LeftMove(const Args&);
    void Wait(const Args&);
    void Scroll(const Args&);
    void Resize(const Args&);
    void HideResource(const Args&);
    void TimerLimit(const Args&);
    void State(const Args&);
    void Item(const Args&);
    void Pixel(const Args&);
    void Snapshot(const Args&);
    void Save(const Args&);
    void Load(const Args&);
    void Replay(const Args&);
    void WriteNotebook(const Args&);
    void Graph(const Args&);

    std::string FileArg(const Args& args) const;
    std::string ReadBenchFile(const std::string& path);
    void StartLab();
    TSolubilityForm& Form();
    TScrollBox& Bench();
    TControl& ItemArg(std::string_view word);
    void NameNewItems();
    void Paint();
    void SizeBench(int width, int height);

    void Down(TMouseButton button, TPoint at);
    void Up(TMouseButton button, TPoint at);
    void Glide(TPoint from, TPoint to);
    void RequireMouseFree() const;
    TPoint Grip(const TControl& item);
    static TPoint Centre(const TControl& control);
    static TPoint Offset(TPoint at, std::int64_t dx, std::int64_t dy);

    Output& out_;
    LabHost host_;
    const Command* current_ = nullptr;
    std::unique_ptr<TApplication> application_;
    TSolubilityForm* form_ = nullptr;
    std::unique_ptr<ItemNames> names_;
    TShiftState held_ = 0; // mouse buttons down
};

} // namespace labsim
